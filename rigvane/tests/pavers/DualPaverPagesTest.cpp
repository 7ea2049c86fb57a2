// The two-sided paver's options page and its setup page list: the pages a sensor and a mount
// point bring, their order, titles, pictures and settings, and the options page's lists; and a
// run through a setup wizard on the headless screen whose machine type hands out the paver's
// options page and pages, filled with real clicks and keys.
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLBodyRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dualpaverpagestest {

// The test paver with the dual paver's own page list (the shared test paver lists none).
class PagesPaver : public pavertest::TestPaver {
public:
  using TestPaver::TestPaver;
  UINT StringID() const override { return 13265; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override
  {
    CDualPaver::GetSetupPages(pages, sensorId, mount, options);
  }
  using CDualPaver::GetPaverOptionsPage;
};

std::string Narrow(const CString& text)
{
  return CStringA(text).GetString();
}

// A page as the table reads it: its kind, and the settings that tell one from another.
std::string Describe(CRigvanePage* page)
{
  if (auto* p = dynamic_cast<CPaverSlopeOptionsDlg*>(page))
    return "slope " + std::to_string(p->m_titleId);
  if (dynamic_cast<CPaverTrackDlg*>(page))
    return "track";
  if (dynamic_cast<CQuolvernSonicDlg*>(page))
    return "sonic";
  if (dynamic_cast<CLPSCommsLRBtDlg*>(page))
    return "long-range bluetooth";
  if (auto* p = dynamic_cast<CGPSImplementDlg*>(page))
    return "sensor " + Narrow(p->m_gpsName) + " " + Narrow(p->m_gpsType) + " " + std::to_string(p->m_bitmapID) +
           " side " + std::to_string(p->m_insideSign) + (p->m_totalStation ? " station" : "") +
           (p->m_secondaryComms ? " secondary" : "");
  if (auto* p = dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio " + Narrow(p->m_gpsName) + " " + std::to_string(p->m_titleID);
  if (auto* p = dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions " + Narrow(p->m_gpsName) + " " + std::to_string(p->m_titleID);
  if (auto* p = dynamic_cast<CGPSCommsDlg*>(page))
    return "comms " + Narrow(p->m_gpsName) + " " + std::to_string(p->m_titleID);
  if (auto* p = dynamic_cast<CSorvikReceiverDlg*>(page))
    return "receiver " + Narrow(p->m_name) + " " + std::to_string(p->m_titleId);
  if (auto* p = dynamic_cast<CLPSCommsDlg*>(page))
    return "lps " + Narrow(p->m_primaryName) + " " + Narrow(p->m_secondaryName) + " " + std::to_string(p->m_titleId);
  return "?";
}

class DualPaverPages : public ::testing::Test {
protected:
  void SetUp() override
  {
    CRigvanePage::ResetSharedState();
    made = pavertest::MakePaverFromFile({});
    paver = std::make_unique<PagesPaver>(L"Paver 4", *made.file);
  }
  void TearDown() override
  {
    paver.reset();
    CRigvanePage::ResetSharedState();
  }
  // The list for these choices, as descriptions; the pages are the test's to delete.
  std::vector<std::string> List(const CString& sensor, SensorMountPoint mount, bool withOptions,
                                const CString& positionInput, const CString& controlType)
  {
    CRigvanePage::m_positionInput = positionInput;
    CRigvanePage::m_controlType = controlType;
    std::unique_ptr<CMachineOptionsDlg> options;
    if (withOptions)
      options.reset(paver->GetOptionsPage(sensor, mount));
    std::vector<CRigvanePage*> pages{reinterpret_cast<CRigvanePage*>(0x1)}; // cleared on entry
    paver->GetSetupPages(pages, sensor, mount, options.get());
    std::vector<std::string> described;
    for (CRigvanePage* page : pages) {
      described.push_back(Describe(page));
      owned.emplace_back(page);
    }
    return described;
  }

  pavertest::MadePaver made;
  std::unique_ptr<PagesPaver> paver;
  std::vector<std::unique_ptr<CRigvanePage>> owned;
};

TEST_F(DualPaverPages, EachSensorAndMountBringsItsPagesInOrder)
{
  const struct {
    const char* name;
    const wchar_t* sensor;
    SensorMountPoint mount;
    bool withOptions;
    const wchar_t* positionInput;
    const wchar_t* controlType;
    std::vector<std::string> pages;
  } cases[] = {
      {"GPS on the left, generic input",
       L"GPS",
       SMP_IMPLEMENT_LEFT,
       true,
       L"Generic",
       L"Gomaco G+",
       {"slope 14190", "track", "sensor Implement Left GPS 13002 side 2", "radio Implement Left 13484",
        "precisions Implement Left 14158", "comms Implement Left 13477"}},
      {"GPS on the left, the control type Kordel: no track page",
       L"GPS",
       SMP_IMPLEMENT_LEFT,
       true,
       L"Kordel",
       L"Kordel",
       {"slope 14190", "sensor Implement Left GPS 13002 side 2", "radio Implement Left 13484",
        "precisions Implement Left 14158"}},
      {"GPS on one receiver with two antennas",
       L"GPS",
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       true,
       L"Generic",
       L"Gomaco G+",
       {"slope 14190", "track", "sensor Implement Left GPS 13002 side 2", "radio Implement Left 13484",
        "precisions Implement Left 14158", "comms Implement Left 13477",
        "sensor Implement Right GPS 13003 side 3 secondary"}},
      {"pzGPS on dual sensors",
       L"pzGPS",
       SMP_DUAL_SENSORS,
       true,
       L"Generic",
       L"Gomaco G+",
       {"slope 14190", "track", "sensor Implement Left pzGPS 13007 side 2", "radio Implement Left 14167",
        "precisions Implement Left 14166", "comms Implement Left 14165", "receiver Implement Left 14169",
        "sensor Implement Right pzGPS 13008 side 3 secondary", "precisions Implement Right 14199",
        "comms Implement Right 14198", "receiver Implement Right 14202"}},
      {"total stations on dual sensors, Tervasc",
       L"TotalStation",
       SMP_DUAL_SENSORS,
       true,
       L"Dostrel-SLR4",
       L"Gomaco G+",
       {"slope 14190", "track", "long-range bluetooth", "sensor Implement Left TotalStation 13005 side 2 station",
        "sensor Implement Right TotalStation 13006 side 3 station secondary"}},
      {"total stations on dual sensors, no Tervasc",
       L"TotalStation",
       SMP_DUAL_SENSORS,
       true,
       L"Generic",
       L"Gomaco G+",
       {"slope 14190", "track", "sensor Implement Left TotalStation 13005 side 2 station",
        "lps Implement Left Implement Left Secondary 14168",
        "sensor Implement Right TotalStation 13006 side 3 station secondary",
        "lps Implement Right Implement Right Secondary 14201"}},
      {"a total station on the right, a receiver on the left",
       L"TotalStation+GPS",
       SMP_IMPLEMENT_RIGHT,
       true,
       L"Generic",
       L"Gomaco G+",
       {"slope 14190", "track", "sensor Implement Right TotalStation 13140 side 3 station",
        "lps Implement Right Implement Right Secondary 14201", "sensor Implement Left GPS 13140 side 3 secondary",
        "radio Implement Left 14167", "precisions Implement Left 14166", "comms Implement Left 14165"}},
      {"no options page",
       L"GPS",
       SMP_IMPLEMENT_LEFT,
       false,
       L"Dostrel-SLR4",
       L"Gomaco G+",
       {"slope 14190", "sensor Implement Left GPS 13002 side 2", "radio Implement Left 13484",
        "precisions Implement Left 14158", "comms Implement Left 13477"}},
      {"Quolvern",
       L"Quolvern",
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       true,
       L"Kordel",
       L"Kordel",
       {"slope 14190", "track", "sonic", "sensor Implement Left GPS 13002 side 2", "radio Implement Left 13484",
        "precisions Implement Left 14158", "sensor Implement Right GPS 13003 side 3 secondary"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(List(c.sensor, c.mount, c.withOptions, c.positionInput, c.controlType), c.pages);
  }
}

TEST_F(DualPaverPages, EveryCallMakesItsPagesAnew)
{
  List(L"GPS", SMP_IMPLEMENT_LEFT, true, L"Generic", L"Gomaco G+");
  CPaverTrackDlg* first = paver->m_trackPage;
  List(L"GPS", SMP_IMPLEMENT_LEFT, true, L"Generic", L"Gomaco G+");
  EXPECT_NE(paver->m_trackPage, first);
  EXPECT_EQ(owned.size(), 12u) << "each call hands out six new pages";
  // Pages not listed are not kept: a list without the sonic page has none.
  EXPECT_EQ(paver->m_quolvernSonicPage, nullptr);
}

TEST_F(DualPaverPages, TheSlopePageTakesTheSensorInputsAndTheControlOutputsEntries)
{
  const struct {
    const wchar_t* controlType;
    bool flag0, flag2;
    UINT title;
    std::vector<std::string> cross, main, twoD;
  } cases[] = {
      {L"Lyrmek", false, false, 14190, {"None", "Dual Sensors"}, {"None"}, {}},
      {L"Lyrmek", true, false, 14190, {"None", "Dual Sensors", "Lyrmek"}, {"None", "Lyrmek"}, {}},
      {L"Lyrmek", false, true, 14448, {"None", "Dual Sensors"}, {"None"}, {"Kordel", "Lyrmek"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag0) + std::to_string(c.flag2));
    CRigvanePage::m_controlType = c.controlType;
    std::unique_ptr<CPaverOptionsDlg> options(paver->GetPaverOptionsPage(L"GPS", SMP_DUAL_SENSORS));
    options->AddControlInterface(L"Lyrmek box", c.controlType, c.flag0, false, c.flag2);
    std::vector<CRigvanePage*> pages;
    paver->GetSetupPages(pages, L"GPS", SMP_DUAL_SENSORS, options.get());
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
    CPaverSlopeOptionsDlg* slope = paver->m_slopeOptionsPage;
    ASSERT_NE(slope, nullptr);
    ASSERT_EQ(pages.front(), slope);
    const auto names = [](const std::vector<CPaverSlopeOptionsDlg::Choice>& list) {
      std::vector<std::string> out;
      for (const auto& choice : list)
        out.push_back(Narrow(choice.name));
      return out;
    };
    EXPECT_EQ(slope->m_titleId, c.title);
    EXPECT_EQ(names(slope->CrossSlopeSensors()), c.cross);
    EXPECT_EQ(names(slope->MainSlopeSensors()), c.main);
    EXPECT_EQ(names(slope->Controls2D()), c.twoD);
  }
}

TEST_F(DualPaverPages, TheTrackLayoutFollowsTheOptionsPagesConfiguration)
{
  const struct {
    bool fourTrack;
    std::array<int, 4> layout;
    std::array<double, 8> dims;
  } cases[] = {
      {true, {1, 2, 5, 6}, {2, 0, 2, 0, -2, 0, -2, 0}},
      {false, {1, 2, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fourTrack);
    CRigvanePage::m_controlType = L"Gomaco G+";
    std::unique_ptr<CPaverOptionsDlg> options(paver->GetPaverOptionsPage(L"GPS", SMP_DUAL_SENSORS));
    options->AddConfiguration(L"Gomaco G+", 0, c.fourTrack, 1);
    std::vector<CRigvanePage*> pages;
    paver->GetSetupPages(pages, L"GPS", SMP_DUAL_SENSORS, options.get());
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
    ASSERT_NE(paver->m_trackPage, nullptr);
    EXPECT_EQ(paver->m_trackPage->TrackLayout(), c.layout);
    EXPECT_EQ(paver->m_trackPage->DefaultDimensions(), c.dims);
    EXPECT_EQ(paver->m_trackPage->m_titleId, 13265u);
    EXPECT_EQ(paver->m_trackPage->m_bitmapId, 0u);
  }
}

TEST_F(DualPaverPages, TheOptionsPageOffersTheInputsOfTheSensor)
{
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    std::vector<std::string> positions; // identifier = text
    std::vector<std::string> sensors;
    bool forced;
  } cases[] = {
      {L"GPS", SMP_IMPLEMENT_LEFT, {"Kordel=Hublen", "Dostrel-SLR4=Farnook (Tervasc)", "Generic=Custom"},
       {"None=Design Slope"}, true},
      {L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, {"Kordel=Hublen", "Dostrel-SLR4=Farnook (Tervasc)", "Generic=Custom"},
       {"None=Design Slope", "Dual Sensors=Dual Sensor(GPS)"}, false},
      {L"pzGPS", SMP_DUAL_SENSORS, {"Kordel=Hublen", "Dostrel-SLR4=Farnook (Tervasc)", "Generic=Custom"},
       {"None=Design Slope", "Dual Sensors=Dual Sensor(pz)"}, false},
      {L"TotalStation", SMP_DUAL_SENSORS,
       {"Hublen-SLR4=Hublen (Tervasc)", "Dostrel-SLR4=Farnook (Tervasc)", "Generic=Hublen"},
       {"None=Design Slope", "Dual Sensors=Dual Sensor(LPS)"}, false},
      {L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT,
       {"Hublen-SLR4=Hublen (Tervasc)", "Dostrel-SLR4=Farnook (Tervasc)", "Generic=Hublen"},
       {"None=Design Slope"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.sensor) + " " + std::to_string(c.mount));
    std::unique_ptr<CPaverOptionsDlg> options(paver->GetPaverOptionsPage(c.sensor, c.mount));
    std::vector<std::string> positions, sensors;
    for (const MachineOption& o : options->PositionInputs())
      positions.push_back(Narrow(o.identifier) + "=" + Narrow(o.text));
    for (const MachineOption& o : options->AuxiliarySystems())
      sensors.push_back(Narrow(o.identifier) + "=" + Narrow(o.text));
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(sensors, c.sensors);
    EXPECT_EQ(options->m_sensorInputForced, c.forced);
    EXPECT_EQ(options->m_titleId, 13265u);
    EXPECT_EQ(options->m_implementName, CString(L"Screed"));
  }
}

TEST_F(DualPaverPages, TheOptionsPageStartsOnTheBodysFillColour)
{
  // The fill colour as the machine has it, and as set after: each page made takes the one of
  // its time, never a colour of its own.
  const COLORREF initial = paver->BodyFillColour();
  std::unique_ptr<CPaverOptionsDlg> first(paver->GetPaverOptionsPage(L"GPS", SMP_IMPLEMENT_LEFT));
  EXPECT_EQ(first->m_bodyColour, initial);
  for (const COLORREF colour : {RGB(12, 34, 56), RGB(240, 175, 0), CPaverOptionsDlg::kNoColour}) {
    SCOPED_TRACE(colour);
    paver->SetBodyFillColour(colour);
    std::unique_ptr<CPaverOptionsDlg> options(paver->GetPaverOptionsPage(L"pzGPS", SMP_DUAL_SENSORS));
    EXPECT_EQ(options->m_bodyColour, colour);
  }
  EXPECT_EQ(first->m_bodyColour, initial) << "a page made earlier keeps its colour";
}

// ======================================================================================
// In a running wizard
// ======================================================================================

class DualPaverWizard : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    made = pavertest::MakePaverFromFile({});
    paver = std::make_unique<PagesPaver>(L"Paver 6", *made.file);
    RegisterTestType();
    setuptest::TestPages().optionsPage = [this](const CString&, SensorMountPoint) -> CMachineOptionsDlg* {
      // What a paver class adds to the dual paver's page: its control output (with a 2D
      // source) and the combinations.
      CPaverOptionsDlg* page = paver->GetPaverOptionsPage(L"pzGPS", SMP_DUAL_SENSORS);
      page->AddControlInterface(L"Gomaco G+", L"Gomaco G+", false, false, true);
      page->AddValidCombination(L"Generic", L"Gomaco G+", L"");
      page->AddValidCombination(L"Generic", L"", L"None");
      page->AddValidCombination(L"Generic", L"", L"Dual Sensors");
      return page;
    };
    setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                               CMachineOptionsDlg* options) {
      paver->GetSetupPages(pages, L"pzGPS", SMP_DUAL_SENSORS, options);
    };
    file = MachineFile(setuptest::CSetupTestMachine::kType, L"Paver 6");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Body";
    header.CurrentPositionInput = L"Generic";
    header.CurrentControlType = L"Gomaco G+";
    header.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
  }
  void TearDown() override
  {
    SetupWizardFixture::TearDown();
    paver.reset();
  }
  HWND PageWindow() const { return ActivePage() ? ActivePage()->m_hWnd : nullptr; }
  void Choose(UINT id, const wchar_t* text)
  {
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(PageWindow(), static_cast<int>(id))));
    ASSERT_NE(combo, nullptr);
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << Narrow(text);
    sorviktxtest::Pick(PageWindow(), id, item);
    dlgtest::Pump();
  }
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(PageWindow(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }

  pavertest::MadePaver made;
  std::unique_ptr<PagesPaver> paver;
};

TEST_F(DualPaverWizard, TheOptionsSlopeAndTrackPagesWriteWhatIsEnteredOnThem)
{
  StartWizard(L"Paver 6", false);
  OpenModeless();
  PressNext();
  ASSERT_NE(dynamic_cast<CPaverOptionsDlg*>(ActivePage()), nullptr) << "the paver's options page";
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Dual Sensor(pz)");
  PressNext();

  // The pages behind the options page are the dual paver's for pzGPS on dual sensors.
  std::vector<std::string> listed;
  for (CRigvanePage* page : CRigvanePage::m_pages)
    listed.push_back(Describe(page));
  ASSERT_GE(listed.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(listed.begin() + 2, listed.begin() + 13),
            (std::vector<std::string>{"slope 14448", "track", "sensor Implement Left pzGPS 13007 side 2",
                                      "radio Implement Left 14167", "precisions Implement Left 14166",
                                      "comms Implement Left 14165", "receiver Implement Left 14169",
                                      "sensor Implement Right pzGPS 13008 side 3 secondary",
                                      "precisions Implement Right 14199", "comms Implement Right 14198",
                                      "receiver Implement Right 14202"}));

  ASSERT_NE(dynamic_cast<CPaverSlopeOptionsDlg*>(ActivePage()), nullptr) << "the slope page follows";
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CPaverSlopeOptionsDlg::kCrossSlope), L"Dual Sensor(pz)");
  Choose(CPaverSlopeOptionsDlg::k2D, L"Gomaco G+");
  PressNext();

  ASSERT_NE(dynamic_cast<CPaverTrackDlg*>(ActivePage()), nullptr) << "the track page follows";
  Enter(CPaverTrackDlg::kAlongEdits[0], L"2.5");
  Enter(CPaverTrackDlg::kSideEdits[1], L"1.25");
  PressNext();
  ASSERT_NE(dynamic_cast<CGPSImplementDlg*>(ActivePage()), nullptr) << "the first sensor page follows";

  XMLMachine header;
  ASSERT_TRUE(file->ExtractMachineParameters(header));
  EXPECT_EQ(header.CurrentControlType, CString(L"Gomaco G+"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"Dual Sensors"));
  XMLPaver paver;
  ASSERT_TRUE(file->ExtractRecord(paver, 0));
  EXPECT_EQ(paver.CrossSlopeSensor, CString(L"Dual Sensors"));
  EXPECT_EQ(paver.LeftMainSlopeSensor, CString(L"None"));
  EXPECT_EQ(paver.Source2D, CString(L"Gomaco G+"));
  XMLPropulsion propulsion;
  ASSERT_TRUE(file->ExtractRecord(propulsion, 0));
  EXPECT_EQ(propulsion.Type, CString(L"4Track"));
  ASSERT_EQ(propulsion.Offsets.size(), 4u);
  EXPECT_EQ(propulsion.Offsets[0].Name, CString(L"Front Left Leg"));
  EXPECT_DOUBLE_EQ(propulsion.Offsets[0].Ahead, 2.5);
  EXPECT_DOUBLE_EQ(propulsion.Offsets[1].Right, 1.25);
  XMLImplement screed;
  screed.Name = L"Screed";
  ASSERT_TRUE(file->ExtractRecord(screed, 0));
  EXPECT_FALSE(screed.ControlAtFront);
}

} // namespace dualpaverpagestest
