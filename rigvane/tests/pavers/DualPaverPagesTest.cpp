// The two-sided paver's options page and its setup page list: the pages a sensor and a mount
// point bring, their order, titles, pictures and settings, and the options page's lists; and a
// run through a setup wizard on the headless screen whose machine type hands out the paver's
// options page and pages, filled with real clicks and keys.
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/pavers/WirtgenSPOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLBodyRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dualpaverpagestest {

// The test paver with the dual paver's own page list (the shared test paver lists none).
class PagesPaver : public pavertest::TestPaver {
public:
  using TestPaver::TestPaver;
  // The id comes back as m_titleId of both the options page and the track page; the tests below
  // expect 13265 there, so the two have to change together.
  UINT StringID() const override { return 13265; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override
  {
    // Naming CDualPaver goes past TestPaver's own override, which would hand back none of the
    // pages that the tables below expect.
    CDualPaver::GetSetupPages(pages, sensorId, mount, options);
  }
  using CDualPaver::GetPaverOptionsPage;
};

std::string Narrow(const CString& text)
{
  // The std::string is built before the temporary CStringA is destroyed at the end of the return
  // statement, so the pointer is still valid when it is copied. The text passes through the ANSI
  // code page, which is enough for the ASCII names compared here.
  return CStringA(text).GetString();
}

// A page as the table reads it: its kind, and the settings that tell one from another.
std::string Describe(CRigvanePage* page)
{
  // The casts are tried from top to bottom and the first that succeeds names the page. If one of
  // these dialog classes derives from another, the derived one has to be tested first, or it is
  // described as its base.
  if (auto* p = dynamic_cast<CPaverSlopeOptionsDlg*>(page))
    return "slope " + std::to_string(p->m_titleId);
  if (dynamic_cast<CPaverTrackDlg*>(page))
    return "track";
  if (dynamic_cast<CQuolvernSonicDlg*>(page))
    return "sonic";
  if (dynamic_cast<CWirtgenSPOptionsDlg*>(page))
    return "slipform controller";
  if (dynamic_cast<CLPSCommsLRBtDlg*>(page))
    return "long-range bluetooth";
  // A right-hand sensor page with the name "Implement Right", type "pzGPS", bitmap 13008, inside
  // sign 3 and the secondary flag reads "sensor Implement Right pzGPS 13008 side 3 secondary". The
  // station and secondary words appear when their flags are set, so a wrongly set flag changes the
  // string and fails the comparison.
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
  // A page of a kind not listed above ends here, and so does a null pointer, since dynamic_cast of
  // null gives null. Either shows up in a failed comparison as "?" instead of stopping the test.
  return "?";
}

// Holds a paver over an in-memory machine file and collects the pages it hands out. Tests that
// need a whole list go through List; those that look into a page build the options page themselves
// and put the pages into owned.
class DualPaverPages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The position input and control type are static members of CRigvanePage, so a value set by
    // one test would still be there for the next. They are reset here and again in TearDown.
    CRigvanePage::ResetSharedState();
    made = pavertest::MakePaverFromFile({});
    // The paver is built on the file held by made, so made is filled first. It is also declared
    // before paver, which lets the paver be destroyed ahead of its file.
    paver = std::make_unique<PagesPaver>(L"Paver 4", *made.file);
  }
  void TearDown() override
  {
    // The pages in owned are deleted later, with the fixture itself. Their destructors therefore
    // run when the paver is already gone and must not reach back into it.
    paver.reset();
    CRigvanePage::ResetSharedState();
  }
  // The list for these choices, as descriptions; the pages are the test's to delete.
  std::vector<std::string> List(const CString& sensor, SensorMountPoint mount, bool withOptions,
                                const CString& positionInput, const CString& controlType)
  {
    // Both choices are set before any page is made, because the list depends on them: with GPS on
    // the left, "Kordel" for both gives a list without the track and comms pages, while "Generic"
    // with "Gomaco G+" has both.
    CRigvanePage::m_positionInput = positionInput;
    CRigvanePage::m_controlType = controlType;
    // The options page lives until List returns, while the setup pages live on in owned. Without
    // withOptions the pointer stays null, which GetSetupPages has to accept; the rows without an
    // options page expect no track page.
    std::unique_ptr<CMachineOptionsDlg> options;
    if (withOptions)
      options.reset(paver->GetOptionsPage(sensor, mount));
    // Were this made-up pointer left in the vector, Describe would run a dynamic_cast on it and
    // most likely crash, so a list that is appended to instead of replaced cannot go unnoticed.
    std::vector<CRigvanePage*> pages{reinterpret_cast<CRigvanePage*>(0x1)}; // cleared on entry
    paver->GetSetupPages(pages, sensor, mount, options.get());
    std::vector<std::string> described;
    for (CRigvanePage* page : pages) {
      described.push_back(Describe(page));
      // Ownership is taken page by page, right after the description is made. Several calls of
      // List in one test add up here, so owned counts the pages of all of them.
      owned.emplace_back(page);
    }
    return described;
  }

  pavertest::MadePaver made;
  std::unique_ptr<PagesPaver> paver;
  std::vector<std::unique_ptr<CRigvanePage>> owned;
};

// One receiver with two antennas brings a second sensor page marked secondary but no further
// receiver settings. Dual pzGPS sensors bring precisions, comms and receiver pages for the right
// side too, yet still a single radio page. Total stations bring an lps page per side, or one
// long-range bluetooth page ahead of both sensors when the position input is "Dostrel-SLR4".
TEST_F(DualPaverPages, EachSensorAndMountBringsItsPagesInOrder)
{
  const struct {
    const char* name;
    const wchar_t* sensor;
    SensorMountPoint mount;
    bool withOptions;
    const wchar_t* positionInput;
    const wchar_t* controlType;
    // Compared as a whole vector, so a missing page, an extra one or two in the wrong order all
    // fail. The order matters because the wizard walks the pages in it.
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
      {"GPS on one receiver with two antennas, the slipform controller: its page after the track page",
       L"GPS",
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       true,
       L"Generic",
       L"Wirtgen SP",
       {"slope 14190", "track", "slipform controller", "sensor Implement Left GPS 13002 side 2",
        "radio Implement Left 13484", "precisions Implement Left 14158", "comms Implement Left 13477",
        "sensor Implement Right GPS 13003 side 3 secondary"}},
      {"total stations on dual sensors, the slipform controller without an options page: its page first",
       L"TotalStation",
       SMP_DUAL_SENSORS,
       false,
       L"Generic",
       L"Wirtgen SP",
       {"slope 14190", "slipform controller", "sensor Implement Left TotalStation 13005 side 2 station",
        "lps Implement Left Implement Left Secondary 14168",
        "sensor Implement Right TotalStation 13006 side 3 station secondary",
        "lps Implement Right Implement Right Secondary 14201"}},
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

// The paver keeps pointers such as m_trackPage to the pages it made last, while the caller owns
// the pages. A second call must therefore not hand out a page that already has an owner, or it
// would be deleted twice.
TEST_F(DualPaverPages, EveryCallMakesItsPagesAnew)
{
  List(L"GPS", SMP_IMPLEMENT_LEFT, true, L"Generic", L"Gomaco G+");
  // The first track page is still alive in owned during the second call, so the new one cannot be
  // given the same address and the inequality below is a sound check.
  CPaverTrackDlg* first = paver->m_trackPage;
  List(L"GPS", SMP_IMPLEMENT_LEFT, true, L"Generic", L"Gomaco G+");
  EXPECT_NE(paver->m_trackPage, first);
  EXPECT_EQ(owned.size(), 12u) << "each call hands out six new pages";
  // Pages not listed are not kept: a list without the sonic page has none.
  EXPECT_EQ(paver->m_quolvernSonicPage, nullptr);
}

// The first flag adds the control type to both the cross slope and main slope lists. The third
// flag leaves those alone, but fills the 2D list and changes the title from 14190 to 14448. The
// lists show the control type "Lyrmek", not the interface name "Lyrmek box".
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
    // The interface has to be on the options page before GetSetupPages is called, since the slope
    // page takes its entries from there. The shared control type is set to the same name, so the
    // interface is the one currently chosen.
    options->AddControlInterface(L"Lyrmek box", c.controlType, c.flag0, false, c.flag2);
    std::vector<CRigvanePage*> pages;
    paver->GetSetupPages(pages, L"GPS", SMP_DUAL_SENSORS, options.get());
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
    CPaverSlopeOptionsDlg* slope = paver->m_slopeOptionsPage;
    ASSERT_NE(slope, nullptr);
    // ASSERT rather than EXPECT, as the checks below read through this pointer. It also shows that
    // the paver's own pointer and the first page handed out are the same object.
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

// With four tracks the layout is 1, 2, 5, 6 and the default dimensions hold 2 for the first two
// legs and -2 for the last two. Without them, the last two places of the layout are 0 and the
// first two legs get 1. The dimensions are pairs, so eight numbers describe four legs.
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
    // The configuration is added under the same control type that was set as current above, and
    // before the pages are made, because the track page takes its layout from the options page at
    // that point.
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

// GPS and pzGPS offer the same position inputs, total stations a different set. "Dual Sensors" is
// offered for a sensor on both sides, with the sensor kind in its text: GPS, pz or LPS. The
// identifier stays the same in all three, and it is the identifier that gets written to the file.
TEST_F(DualPaverPages, TheOptionsPageOffersTheInputsOfTheSensor)
{
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    std::vector<std::string> positions; // identifier = text
    std::vector<std::string> sensors;
    // This is not the same as having a single entry to choose from. GPS on the left is forced,
    // while the total station on the right with a receiver on the left also lists just "None" and
    // is not.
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
  // kNoColour is tried like the two real colours: it has to arrive on the page unchanged and must
  // not be replaced by a default.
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
    // The tests type plain numbers such as 2.5 and compare them with the stored values directly.
    // That holds when the length unit is metres, so the unit is set before any page shows a
    // length.
    CQuantityUnits::Instance()->SetLength(length_Meters);
    made = pavertest::MakePaverFromFile({});
    paver = std::make_unique<PagesPaver>(L"Paver 6", *made.file);
    RegisterTestType();
    // Both hooks ignore the sensor and mount point they are given and always ask for pzGPS on dual
    // sensors. The header written below starts with another sensor and the mount point "Body",
    // which therefore has no influence on the list. They capture this, so the fixture must outlive
    // their use.
    setuptest::TestPages().optionsPage = [this](const CString&, SensorMountPoint) -> CMachineOptionsDlg* {
      // What a paver class adds to the dual paver's page: its control output (with a 2D
      // source) and the combinations.
      CPaverOptionsDlg* page = paver->GetPaverOptionsPage(L"pzGPS", SMP_DUAL_SENSORS);
      // The last argument gives the control output a 2D source. That is why the slope page in the
      // wizard carries the title 14448 and offers "Gomaco G+" in its 2D list.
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
    // The header supplies the choices the wizard opens with. The sensor input starts as "None", so
    // when the test later reads "Dual Sensors" from the document, the options page must have
    // written it.
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Body";
    header.CurrentPositionInput = L"Generic";
    header.CurrentControlType = L"Gomaco G+";
    header.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
  }
  void TearDown() override
  {
    // The base is torn down first because the hooks still refer to the paver; it may go once
    // nothing can call them any more.
    SetupWizardFixture::TearDown();
    paver.reset();
  }
  HWND PageWindow() const { return ActivePage() ? ActivePage()->m_hWnd : nullptr; }
  // Picks an entry of a combo box on the active page by its full text, then pumps messages so that
  // the page has reacted before the caller goes on.
  void Choose(UINT id, const wchar_t* text)
  {
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(PageWindow(), static_cast<int>(id))));
    ASSERT_NE(combo, nullptr);
    // The search starts at the top and matches the whole text. A missing entry gives -1, which the
    // check below reports by name instead of passing it on as a selection.
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << Narrow(text);
    sorviktxtest::Pick(PageWindow(), id, item);
    dlgtest::Pump();
  }
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(PageWindow(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    // The click gives the edit the focus, the old text is then selected in full and deleted, and
    // the new text is typed. The selection matters: without it the typed digits would be mixed
    // with the value the page had filled in.
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }

  pavertest::MadePaver made;
  std::unique_ptr<PagesPaver> paver;
};

// Drives the wizard modelessly, so the test can look at each page between two clicks. The checks
// at the end read the open document; nothing is written to disk here.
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
  // Guards the iterators below. Two pages come before the dual paver's, the first page and the
  // options page, and eleven follow, so positions 2 up to 13 have to exist.
  ASSERT_GE(listed.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(listed.begin() + 2, listed.begin() + 13),
            (std::vector<std::string>{"slope 14448", "track", "sensor Implement Left pzGPS 13007 side 2",
                                      "radio Implement Left 14167", "precisions Implement Left 14166",
                                      "comms Implement Left 14165", "receiver Implement Left 14169",
                                      "sensor Implement Right pzGPS 13008 side 3 secondary",
                                      "precisions Implement Right 14199", "comms Implement Right 14198",
                                      "receiver Implement Right 14202"}));

  ASSERT_NE(dynamic_cast<CPaverSlopeOptionsDlg*>(ActivePage()), nullptr) << "the slope page follows";
  // The slope page opens with the choice just made on the options page, which shows that the value
  // was carried over before the page was filled.
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CPaverSlopeOptionsDlg::kCrossSlope), L"Dual Sensor(pz)");
  Choose(CPaverSlopeOptionsDlg::k2D, L"Gomaco G+");
  PressNext();

  ASSERT_NE(dynamic_cast<CPaverTrackDlg*>(ActivePage()), nullptr) << "the track page follows";
  // The two edits belong to different legs on purpose: the first along edit ends up in
  // Offsets[0].Ahead and the second side edit in Offsets[1].Right, so mixed-up legs or directions
  // would be seen.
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

// ======================================================================================
// The whole run, as the cab runs it: the file read from its folder, the modal sheet clicked
// through to Finish (or Cancel), the file written only when the wizard keeps what its pages wrote
// ======================================================================================

// The simulators' threads wait on this clock for their ticks, which never come: a simulator moves
// only when the test moves it.
class StillClock : public CSensorClock {
public:
  // The simulator is given this same value as its tick length, and that is how Wait tells a tick
  // from other waits. The two must stay equal, otherwise tick waits would time out at once and the
  // simulator would move by itself.
  static constexpr DWORD kTickMs = 778;
  // A tick wait blocks until the event is signalled, so a thread can still be told to stop. A wait
  // of another length just polls the event and reports a timeout if it is not set. Anything but
  // WAIT_OBJECT_0 is returned as a timeout.
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
};

// What is typed on the two sensor pages: the screed's width on the first; each antenna's
// distance inside its edge and behind the screed's edge line.
constexpr double kScreedWidth = 4.5;
// All four distances differ, so a swap of left and right or of inside and behind gives a wrong
// number somewhere. They have to match the texts typed in Steps.
constexpr double kLeftInside = 0.3, kLeftBehind = 0.2, kRightInside = 0.4, kRightBehind = 0.6;
// The first page's text of the location with a sensor on each side.
constexpr UINT kDualSensorsLocationText = 15558;
// The roving horizontal limits typed on the two precisions pages.
constexpr double kLeftRovingLimit = 0.021, kRightRovingLimit = 0.034;

// The wizard's test machine type, offering its sensors on both sides of the implement as well.
class DualSensorTestMachine : public setuptest::CSetupTestMachine {
public:
  using CSetupTestMachine::CSetupTestMachine;
  // A bare request, or one without a file, gets a default-made machine; otherwise the machine is
  // made from its name and file.
  static CMachine* Create(const CString& name, CXMLMachineFile* file, bool bare)
  {
    if (bare || !file)
      return new DualSensorTestMachine();
    return new DualSensorTestMachine(name, *file);
  }
  bool SensorDualOK(const CString&) override { return true; }
};

// Adds what a complete run needs to the wizard fixture: a machine file on disk, a script of steps
// for the modal sheet, and the rule for when the file is saved.
class DualPaverWizardRun : public DualPaverWizard {
protected:
  void SetUp() override
  {
    DualPaverWizard::SetUp();
    // Comes after the base SetUp, which registers the plain test type, so that this machine type
    // is in place when the wizard is started.
    CMachineFactory::Instance()->RegisterMachineType(new DualSensorTestMachine(), &DualSensorTestMachine::Create);
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = L"pzGPS";
    header.CurrentMountPoint = L"Dual Sensors";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    path = (dataFolder / "Paver 6.mx3").wstring().c_str();
    ASSERT_TRUE(file->WriteToFile(path, true));
    // The document is dropped and read again from disk, so the run starts from what the file
    // really holds. Reading the header afterwards makes the machine's element current, which the
    // record calls rely on.
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->ReadFromFile(path));
    ASSERT_TRUE(file->ExtractHeader(header, 0));
  }
  // Opened in binary so that no line ends are translated. A file that cannot be opened gives an
  // empty string, which is why the caller checks that its first reading is not empty.
  std::string Bytes() const
  {
    std::ifstream in(std::filesystem::path(std::wstring(path.GetString())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  template <typename Page>
  Page* On()
  {
    return dynamic_cast<Page*>(ActivePage());
  }
  // The edit of this page member, retyped with real keys.
  void Retype(CWnd& edit, const wchar_t* text) { Enter(static_cast<UINT>(edit.GetDlgCtrlID()), text); }
  // The steps of one run from the first page to the completed page, each page checked for its
  // kind and filled; a page of another kind cancels the run, which the test then sees.
  std::vector<std::function<void()>> Steps()
  {
    // Cancelling on a wrong page lets the modal loop end; otherwise RunWizard would go on waiting.
    // The name of the page is kept in missed, since the answer alone does not say where the run
    // went astray.
    const auto expect = [this](bool right, const char* what) {
      if (!right) {
        missed.push_back(what);
        PressCancel();
      }
      return right;
    };
    // The lambdas copy expect instead of referring to it, because it is a local of Steps and the
    // steps run after Steps has returned. There are thirteen, one per page in wizard order; the
    // caller adds the last one to finish or cancel.
    return {
        [=, this] {
          // The sensor on both sides, chosen on the first page.
          if (expect(dynamic_cast<CNameAndTypeDlg*>(ActivePage()) != nullptr, "first")) {
            CString dual;
            dual.LoadString(kDualSensorsLocationText);
            Choose(CNameAndTypeDlg::kLocation, dual);
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CPaverOptionsDlg>() != nullptr, "options")) {
            Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Dual Sensor(pz)");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CPaverSlopeOptionsDlg>() != nullptr, "slope")) {
            Choose(CPaverSlopeOptionsDlg::k2D, L"Gomaco G+");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CPaverTrackDlg>() != nullptr, "track")) {
            Enter(CPaverTrackDlg::kAlongEdits[0], L"2.5");
            PressNext();
          }
        },
        [=, this] {
          auto* page = On<CGPSImplementDlg>();
          // Both sides use the same page class, so the name is checked as well. The screed's width
          // is typed on this page alone; the right-hand page takes just its two distances.
          if (expect(page && page->m_gpsName == L"Implement Left", "left sensor")) {
            Enter(CGPSImplementDlg::kWidth, L"4.5");
            Enter(CGPSImplementDlg::kInside, L"0.3");
            Enter(CGPSImplementDlg::kBehind, L"0.2");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CGNSSRadioDlg>() != nullptr, "radio"))
            PressNext();
        },
        [=, this] {
          auto* page = On<CGPSPrecisionsDlg>();
          if (expect(page && page->m_gpsName == L"Implement Left", "left precisions")) {
            Retype(page->RovingHorizontalEdit(), L"0.021");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CGPSCommsDlg>() != nullptr, "left comms"))
            PressNext();
        },
        [=, this] {
          if (expect(On<CSorvikReceiverDlg>() != nullptr, "left receiver"))
            PressNext();
        },
        [=, this] {
          auto* page = On<CGPSImplementDlg>();
          if (expect(page && page->m_gpsName == L"Implement Right", "right sensor")) {
            Enter(CGPSImplementDlg::kInside, L"0.4");
            Enter(CGPSImplementDlg::kBehind, L"0.6");
            PressNext();
          }
        },
        [=, this] {
          auto* page = On<CGPSPrecisionsDlg>();
          if (expect(page && page->m_gpsName == L"Implement Right", "right precisions")) {
            Retype(page->RovingHorizontalEdit(), L"0.034");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CGPSCommsDlg>() != nullptr, "right comms"))
            PressNext();
        },
        [=, this] {
          if (expect(On<CSorvikReceiverDlg>() != nullptr, "right receiver"))
            PressNext();
        },
    };
  }
  // Runs the modal sheet through `steps`; the file is written, as the cab writes it, only when
  // the wizard's answer keeps what the pages wrote.
  int Run(std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The script is handed over before RunWizard, which does not return until the sheet is closed;
    // nothing after that call could click a button.
    script.Run(steps);
    const int answer = wizard->RunWizard();
    EXPECT_FALSE(script.GaveUp()) << "the script's steps left the wizard open";
    if (answer == IDOK || answer == ID_WIZFINISH) {
      EXPECT_TRUE(file->WriteToFile(path, true));
    }
    return answer;
  }

  // The run through every page to the completed page and Finish, the file written.
  void RunToFinish()
  {
    StartWizard(L"Paver 6", false);
    std::vector<std::function<void()>> steps = Steps();
    steps.push_back([this] {
      if (!dynamic_cast<CCompletedDlg*>(ActivePage()))
        missed.push_back("completed");
      PressFinish();
    });
    // A run cancelled by a wrong page returns another answer and fails here. On the line below,
    // the message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_EQ(Run(steps), ID_WIZFINISH);
    EXPECT_TRUE(missed.empty()) << missed.front();
    CloseWizard();
  }

  CString path;
  std::vector<std::string> missed;
};

TEST_F(DualPaverWizardRun, FinishKeepsWhatThePagesTookAndAMachineOfTheFileTakesTheNewOffsets)
{
  RunToFinish();
  CXMLMachineFile written;
  ASSERT_TRUE(written.ReadFromFile(path));
  XMLMachine header;
  // The record calls below need a current machine element, so this must stay ahead of them.
  ASSERT_TRUE(written.ExtractHeader(header, 0)) << "the machine's element is current from here on";
  ASSERT_EQ(header.CurrentSensorType, CString(L"pzGPS"));
  ASSERT_EQ(header.CurrentMountPoint, CString(L"Dual Sensors"));
  ASSERT_EQ(header.CurrentSensorInput, CString(L"Dual Sensors"));

  // The file as written holds what was typed.
  XMLImplement screed;
  // The name is filled in before the call because the file can hold several implements; it selects
  // the one to read. The GPS records below are selected in the same way by name and type.
  screed.Name = L"Screed";
  ASSERT_TRUE(written.ExtractRecord(screed, 0));
  EXPECT_DOUBLE_EQ(screed.Width, kScreedWidth);
  const auto point = [&](const wchar_t* name) -> const XMLOffset3D* {
    for (const XMLOffset3D& p : screed.PointsOfInterest)
      if (p.Name == name)
        return &p;
    return nullptr;
  };
  const XMLOffset3D* left = point(L"Implement Left");
  const XMLOffset3D* right = point(L"Implement Right");
  ASSERT_TRUE(left && right) << "each side's antenna is a point of its own";
  // Inside the left edge is to the right; inside the right edge to the left.
  EXPECT_DOUBLE_EQ(left->Right, kLeftInside);
  EXPECT_DOUBLE_EQ(left->Ahead, kLeftBehind);
  // The page takes distances inward from each edge as positive numbers, while the file stores an
  // offset to the right. So 0.3 on the left stays 0.3 and 0.4 on the right becomes -0.4. The
  // behind distances keep their sign on both sides.
  EXPECT_DOUBLE_EQ(right->Right, -kRightInside);
  EXPECT_DOUBLE_EQ(right->Ahead, kRightBehind);
  for (const auto& [name, limit] : {std::pair{L"Implement Left", kLeftRovingLimit},
                                    std::pair{L"Implement Right", kRightRovingLimit}}) {
    XMLGPS gps;
    gps.Name = name;
    gps.Type = L"pzGPS";
    ASSERT_TRUE(written.ExtractRecord(gps, 0)) << Narrow(name);
    EXPECT_EQ(gps.Name, CString(name));
    EXPECT_DOUBLE_EQ(gps.MaxRovingHRMS, limit) << Narrow(name);
  }
  XMLPropulsion propulsion;
  ASSERT_TRUE(written.ExtractRecord(propulsion, 0));
  ASSERT_FALSE(propulsion.Offsets.empty());
  EXPECT_DOUBLE_EQ(propulsion.Offsets[0].Ahead, 2.5);

  // A paver made from the file, as the factory makes one: its screed holds each side's antenna
  // where it was typed (height aside: the slant's height depends on the antenna model).
  pavertest::TestPaver machine(L"Paver 6", written);
  machine.UpdateParametersFromXML(written);
  ASSERT_NE(machine.Screed(), nullptr);
  EXPECT_DOUBLE_EQ(machine.Screed()->Width(), kScreedWidth);
  double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
  // The values named H are compared with the distances behind the edge line and those named R with
  // the offsets to the right. The values named A are the heights, checked against the file because
  // no height was typed.
  machine.Screed()->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  EXPECT_DOUBLE_EQ(lH, kLeftBehind);
  EXPECT_DOUBLE_EQ(lR, kLeftInside);
  EXPECT_DOUBLE_EQ(rH, kRightBehind);
  EXPECT_DOUBLE_EQ(rR, -kRightInside);
  EXPECT_DOUBLE_EQ(lA, left->Above);
  EXPECT_DOUBLE_EQ(rA, right->Above);
}

// The wizard writes the sensor family ("pzGPS") as the header's sensor type and the options
// page's choice ("Dual Sensors") as its sensor input: a paver made from the file takes its family
// from the first, builds both receivers and simulates them.
TEST_F(DualPaverWizardRun, AMachineOfTheFinishedFileSimulatesAndDrawsAtTheNewOffsets)
{
  RunToFinish();
  CXMLMachineFile written;
  ASSERT_TRUE(written.ReadFromFile(path));
  XMLMachine header;
  ASSERT_TRUE(written.ExtractHeader(header, 0));
  // A paver made from the file, with its simulator started: the right receiver stands from the
  // left one by the two antennas' offsets across the screed.
  StillClock clock;
  // The clock is declared before the machine and so is destroyed after it, since the simulator's
  // threads wait on it for as long as they run.
  pavertest::TestPaver machine(L"Paver 6", written);
  machine.UpdateParametersFromXML(written);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = StillClock::kTickMs;
  seams.Random = [] { return 0; };
  // The seams are set before the simulator is requested, so that its threads start with the still
  // clock and the constant random source. A constant source keeps the positions repeatable enough
  // for the tolerance of 1e-9.
  machine.SetSimulatorSeams(seams);
  machine.SimulatorRequested();
  auto* primary = dynamic_cast<CGPSSimulator*>(machine.Primary());
  ASSERT_NE(primary, nullptr);
  {
    // One tick of the simulation, which moves the simulator it leads along with it.
    CSingleLock hold(&primary->ThreadSync(), TRUE);
    primary->UpdatePosition();
  }
  CGeoPoint first, second;
  ASSERT_TRUE(machine.Primary()->GetPosition(first));
  ASSERT_TRUE(machine.Secondary()->GetPosition(second));
  const double acrossNorth = kRightBehind - kLeftBehind;
  // The antennas sit inside opposite edges, so both distances come off the width: 4.5 - 0.3 - 0.4
  // = 3.8 to the east. To the north the difference is 0.6 - 0.2 = 0.4.
  const double acrossEast = kScreedWidth - kLeftInside - kRightInside;
  EXPECT_NEAR(second.Northing() - first.Northing(), acrossNorth, 1e-9);
  EXPECT_NEAR(second.Easting() - first.Easting(), acrossEast, 1e-9);

  // The plan window, 20 pixels a metre about the left receiver at (100, 100): both receivers'
  // red crosses at their pixels.
  planwndtest::TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(200, 200, first.Easting(), first.Northing(), 20.0, RGB(0, 0, 0)));
  window.SetMachine(&machine);
  window.DrawMachines();
  // Accepts a red pixel within one pixel of the wanted place in either direction, so that rounding
  // in the drawing code does not decide the result.
  const auto near = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (window.Pixel(x + dx, y + dy) == RGB(255, 0, 0))
          return true;
    return false;
  };
  // At 20 pixels a metre, 3.8 east is 76 pixels and 0.4 north is 8, which puts the right cross at
  // (176, 92). North is subtracted because y grows downwards in the window.
  const int rightX = 100 + static_cast<int>(std::lround(acrossEast * 20.0));
  const int rightY = 100 - static_cast<int>(std::lround(acrossNorth * 20.0));
  for (const auto& [x, y] : {std::pair{100, 100}, std::pair{rightX, rightY}})
    for (int d : {-9, -5, 5, 9}) {
      EXPECT_TRUE(near(x + d, y)) << x << "," << y << " " << d;
      EXPECT_TRUE(near(x, y + d)) << x << "," << y << " " << d;
    }
  // The window lets go of the machine before the simulator is stopped, so it holds no pointer to a
  // machine that is being taken apart.
  window.SetMachine(nullptr);
  machine.StopSimulator();
}

TEST_F(DualPaverWizardRun, CancelAfterEveryPageWasFilledLeavesTheFileByteIdentical)
{
  const std::string before = Bytes();
  ASSERT_FALSE(before.empty());
  StartWizard(L"Paver 6", false);
  std::vector<std::function<void()>> steps = Steps();
  steps.push_back([] { PressCancel(); });
  EXPECT_EQ(Run(steps), IDCANCEL);
  // A wrong page also ends in IDCANCEL, so the answer above cannot tell an early stop from the
  // intended cancel. An empty list here shows that all thirteen pages were reached.
  EXPECT_TRUE(missed.empty()) << missed.front();
  // The pages wrote into the open document as they were left; the file stays as it was.
  XMLPaver paver;
  EXPECT_TRUE(file->ExtractRecord(paver, 0));
  CloseWizard();
  EXPECT_EQ(Bytes(), before);
}

} // namespace dualpaverpagestest
