// The skid steer's options page in a wizard sheet (the model read from and written to the
// propulsion record, the reload after a model change, the "Generic" position input of a file
// without one) and the lists and setup pages the skid steer gives it.
#include "rigvane/smallmachines/SkidSteer.h"
#include "rigvane/smallmachines/SkidSteerOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/dozers/RazorivDlg.h"
#include "rigvane/dozers/RazorivTracksDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skid_steer_pages_test {

using Page = CSkidSteerOptionsDlg;

// The order is kept, so comparing the result also checks the order in which the options are
// offered.
std::vector<std::wstring> Identifiers(const std::vector<MachineOption>& options)
{
  std::vector<std::wstring> names;
  for (const MachineOption& option : options)
    names.emplace_back(option.identifier.GetString());
  return names;
}

class SkidSteerOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    // The page as the skid steer fills it for a GNSS receiver on the head's left.
    CSkidSteer prototype;
    // The base's Fresh runs first, and then its page is replaced by the one the skid steer makes,
    // which the fixture owns from here on. The prototype ends with this method while the page
    // lives on, so the page must not depend on it. The cast is unchecked;
    // TheListsFollowTheSensorTypeAndTheMount confirms the type with a dynamic_cast.
    page.reset(static_cast<Page*>(prototype.GetOptionsPage(L"GPS", SMP_IMPLEMENT_LEFT)));
  }
  // The file's choices and, when given, its propulsion record.
  void Prepare(const wchar_t* positionInput, std::optional<CString> propulsion)
  {
    XMLMachine parameters;
    // The header is read, changed in three fields and written back, so its other fields keep their
    // values. ASSERT macros need a void function, which is why PropulsionType, returning a value,
    // uses EXPECT.
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = positionInput;
    parameters.CurrentControlType = L"None";
    parameters.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
    if (propulsion) {
      XMLPropulsion record;
      record.Type = *propulsion;
      ASSERT_TRUE(file->CreateRecord(record));
    }
  }
  CString PropulsionType()
  {
    XMLPropulsion record;
    EXPECT_TRUE(file->ExtractRecord(record, 0));
    return record.Type;
  }
  std::wstring ModelShown()
  {
    CString text;
    page->ModelCombo().GetWindowText(text);
    return text.GetString();
  }
};

TEST_F(SkidSteerOptionsPage, TheModelFollowsThePropulsionRecord)
{
  // Only "2Track" selects the second model. Every other case, a missing record included, falls
  // back to the first.
  const struct {
    std::optional<CString> propulsion;
    int model;
    const wchar_t* shown;
  } cases[] = {
      {CString(L"2Track"), 1, L"Compact Track Loader"},
      {CString(L"4Track"), 0, L"Skid Steer (Wheeled)"},
      {CString(L"Wheels"), 0, L"Skid Steer (Wheeled)"},
      {std::nullopt, 0, L"Skid Steer (Wheeled)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.propulsion ? CStringA(*c.propulsion).GetString() : "no record");
    Fresh();
    Prepare(L"Generic", c.propulsion);
    Open();
    EXPECT_EQ(page->ModelCombo().GetCurSel(), c.model);
    EXPECT_EQ(ModelShown(), c.shown);
    EXPECT_EQ(dlgtest::ComboItems(page->ModelCombo()),
              (std::vector<std::wstring>{L"Skid Steer (Wheeled)", L"Compact Track Loader"}));
    EXPECT_EQ(TextOf(Page::kModelLabel), L"Model:");
    EXPECT_EQ(TextOf(Page::kPositionInputLabel), L"Position Input :");
    EXPECT_EQ(TextOfSheet(), L"Skid Steer Options");
    EXPECT_FALSE(page->ReloadRequired());
    // Leaving writes the model shown; a file without a record gains one.
    Leave();
    // The record is rewritten from the model shown, not kept as it was: "Wheels" selects model 0
    // and so comes back as "4Track".
    EXPECT_EQ(PropulsionType(), c.model == 1 ? CString(L"2Track") : CString(L"4Track"));
  }
}

TEST_F(SkidSteerOptionsPage, SwitchingTheModelAsksForAReloadUntilItIsSwitchedBack)
{
  Prepare(L"Generic", CString(L"4Track"));
  Open();
  // The model found at opening is the one that later choices are measured against.
  ASSERT_EQ(page->InitialModel(), 0);
  ChooseItem(Page::kModel, 1);
  Leave();
  EXPECT_EQ(PropulsionType(), CString(L"2Track"));
  EXPECT_TRUE(page->ReloadRequired());
  // Back on the page, the first model again: only the base's choices decide.
  Enter();
  // The page now shows 1, but the initial model has to stay 0. If entering the page again took 1
  // as the new starting point, going back to model 0 would ask for a reload that is not needed.
  EXPECT_EQ(page->ModelCombo().GetCurSel(), 1) << "read back from the record";
  ChooseItem(Page::kModel, 0);
  Leave();
  EXPECT_EQ(PropulsionType(), CString(L"4Track"));
  EXPECT_FALSE(page->ReloadRequired());
  // The file keeps one propulsion record.
  XMLPropulsion second;
  // The model was written on two leaves, and index 1 is still empty: the existing record is
  // changed, not joined by another.
  EXPECT_FALSE(file->ExtractRecord(second, 1));
}

TEST_F(SkidSteerOptionsPage, AnEmptyPositionInputIsShownAsTheGenericOne)
{
  Prepare(L"", std::nullopt);
  Open();
  CString shown;
  page->PositionInputCombo().GetWindowText(shown);
  // "Custom" is the text shown for the option whose identifier is "Generic". Leaving the page
  // stores the identifier, so a file that had no position input now names one.
  EXPECT_EQ(shown, CString(L"Custom"));
  Leave();
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Generic"));
}

TEST_F(SkidSteerOptionsPage, TheControlBoxIsOfferedOnceAsASensorInputAndStoredAsChosen)
{
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  parameters.CurrentPositionInput = L"Kordel";
  parameters.CurrentControlType = L"Kordel";
  parameters.CurrentSensorInput = L"Kordel";
  ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  Open();
  // The control box is offered once among the sensor inputs, and chosen as the file has it.
  const std::vector<std::wstring> items = dlgtest::ComboItems(page->AuxiliarySystemCombo());
  // The skid steer's sensor input list holds this box, and its control interface is flagged as a
  // sensor input as well. The count shows that the two together still give one entry. "Hublen" is
  // the shown text, "Kordel" the stored identifier.
  EXPECT_EQ(std::count(items.begin(), items.end(), std::wstring(L"Hublen")), 1);
  CString shown;
  page->AuxiliarySystemCombo().GetWindowText(shown);
  EXPECT_EQ(shown, CString(L"Hublen"));
  Leave();
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentSensorInput, CString(L"Kordel"));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Kordel"));
}

TEST(SkidSteerOptions, TheListsFollowTheSensorTypeAndTheMount)
{
  // The lists are compared in order. "None" comes first for a receiver but second for a total
  // station, and dual sensors offer "Dual Sensors" in the place of "Orvan Squared".
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    std::vector<std::wstring> positions, sensorInputs;
  } cases[] = {
      {L"GPS", SMP_IMPLEMENT_LEFT, {L"Kordel", L"DOSTREL", L"Generic"}, {L"None", L"Orvan Squared", L"Kordel"}},
      {L"GPS",
       SMP_DUAL_SENSORS,
       {L"Kordel", L"DOSTREL", L"Generic"},
       {L"None", L"Dual Sensors", L"Kordel"}},
      {L"TotalStation",
       SMP_IMPLEMENT_LEFT,
       {L"HUBLEN-SLR4", L"DOSTREL-SLR4"},
       {L"Orvan Squared", L"None", L"Kordel"}},
      {L"Quolvern", SMP_IMPLEMENT_LEFT, {L"Kordel", L"DOSTREL", L"Generic"}, {L"None", L"Kordel"}},
  };
  CSkidSteer prototype;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " " << static_cast<int>(c.mount));
    std::unique_ptr<CMachineOptionsDlg> page(prototype.GetOptionsPage(c.sensor, c.mount));
    ASSERT_NE(dynamic_cast<CSkidSteerOptionsDlg*>(page.get()), nullptr);
    EXPECT_EQ(Identifiers(page->PositionInputs()), c.positions);
    EXPECT_EQ(Identifiers(page->AuxiliarySystems()), c.sensorInputs);
    // The size is asserted before the second interface is read by index.
    ASSERT_EQ(page->ControlInterfaces().size(), 2u);
    EXPECT_TRUE(page->ControlInterfaces()[1].flags[0]) << "the control box is a sensor input too";
  }
  std::unique_ptr<CMachineOptionsDlg> pz(prototype.GetOptionsPage(L"pzGPS", SMP_DUAL_SENSORS));
  // The iterators come from separate calls, so AuxiliarySystems has to give the same list each
  // time. The identifier stays "Dual Sensors" for this receiver and only the shown text changes.
  const auto dual = std::find_if(pz->AuxiliarySystems().begin(), pz->AuxiliarySystems().end(),
                                 [](const MachineOption& o) { return o.identifier == L"Dual Sensors"; });
  ASSERT_NE(dual, pz->AuxiliarySystems().end());
  EXPECT_EQ(dual->text, CString(L"Dual Sensor(mm)"));
}

// The pages the skid steer lists after its options page, deleted when the test ends.
struct ListedPages {
  // GetSetupPages fills the vector with raw pointers. Freeing them in a destructor also covers the
  // early return of a failed ASSERT.
  ~ListedPages()
  {
    for (CRigvanePage* page : pages)
      delete page;
  }
  std::vector<CRigvanePage*> pages;
};

TEST(SkidSteerSetupPages, TheOrvanSquaredSystemsPagesComeFirstAndThePaversPagesAreTheSkidSteers)
{
  const struct {
    const wchar_t* sensor;
    const wchar_t* sensorInput;
    bool razoriv;
    const wchar_t* receiver; // the record the first page edits
  } cases[] = {
      {L"GPS", L"Orvan Squared", true, nullptr},
      {L"TotalStation", L"Orvan Squared", true, L"ebrisk"},
      {L"GPS", L"None", false, nullptr},
  };
  CSkidSteer prototype;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " " << CStringA(c.sensorInput).GetString());
    // The chosen inputs are static members shared by all pages, so each case clears them and sets
    // its own before any page is made. The first and last cases pass the same arguments to the
    // skid steer; only m_sensorInput tells them apart.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_sensorInput = c.sensorInput;
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_controlType = L"None";
    std::unique_ptr<CMachineOptionsDlg> options(prototype.GetOptionsPage(c.sensor, SMP_IMPLEMENT_LEFT));
    // Declared after options and therefore destroyed before it, so the listed pages are deleted
    // while the options page they were made with still exists.
    ListedPages listed;
    prototype.GetSetupPages(listed.pages, c.sensor, SMP_IMPLEMENT_LEFT, options.get());
    ASSERT_GE(listed.pages.size(), 2u);
    auto* razoriv = dynamic_cast<CRazorivDlg*>(listed.pages[0]);
    EXPECT_EQ(razoriv != nullptr, c.razoriv);
    EXPECT_EQ(dynamic_cast<CRazorivTracksDlg*>(listed.pages[1]) != nullptr, c.razoriv);
    if (razoriv && c.receiver) {
      EXPECT_EQ(razoriv->m_receiverName, CString(c.receiver));
    }
    CPaverTrackDlg* track = nullptr;
    CGPSImplementDlg* sensorPage = nullptr;
    // The position of these two pages depends on the case, so the first page of each type is
    // searched for instead of being read by index.
    for (CRigvanePage* page : listed.pages) {
      if (!track)
        track = dynamic_cast<CPaverTrackDlg*>(page);
      if (!sensorPage)
        sensorPage = dynamic_cast<CGPSImplementDlg*>(page);
    }
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->m_titleId, 14533u);
    EXPECT_EQ(track->m_bitmapId, 13415u);
    EXPECT_EQ(track->TrackLayout(), (std::array<int, 4>{6, 5, 0, 0}));
    EXPECT_EQ(track->DefaultDimensions(), (std::array<double, 8>{-2, 0, -2, 0, 0, 0, 0, 0}));
    ASSERT_NE(sensorPage, nullptr);
    EXPECT_EQ(sensorPage->m_titleID, 14533u);
    EXPECT_EQ(sensorPage->m_bitmapID, std::wstring(c.sensor) == L"GPS" ? 13419u : 13421u);
    EXPECT_EQ(sensorPage->m_insideSign, 2);
  }
  // The static members outlive the pages, so they are cleared again for the tests that follow.
  CRigvanePage::ResetSharedState();
}

TEST(SkidSteerSetupPages, OnlyTheOrvanSquaredSystemHidesTheSlopePage)
{
  CSkidSteer prototype;
  CRigvanePage::ResetSharedState();
  for (const wchar_t* input : {L"Orvan Squared", L"None", L"Kordel"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    CRigvanePage::m_sensorInput = input;
    std::unique_ptr<CMachineOptionsDlg> options(prototype.GetOptionsPage(L"GPS", SMP_IMPLEMENT_LEFT));
    EXPECT_EQ(prototype.ShowSlopeControlDlg(L"GPS", SMP_IMPLEMENT_LEFT, options.get()),
              std::wstring(input) != L"Orvan Squared");
    // Without an options page the answer is false for every input, even those for which the slope
    // page is otherwise shown.
    EXPECT_FALSE(prototype.ShowSlopeControlDlg(L"GPS", SMP_IMPLEMENT_LEFT, nullptr));
  }
  CRigvanePage::ResetSharedState();
}

} // namespace skid_steer_pages_test
