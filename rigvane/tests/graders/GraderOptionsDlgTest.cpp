// The motor grader's options page in a wizard sheet on the headless screen, with lists a test
// gives it: the older sensor inputs naming the IMU-enhanced box shown and written as "Orvan
// Squared" with the box as control output, the invert boxes shown for the grade-control interface
// only, read from and written into its record (created when missing, left alone otherwise), the
// control box's switch configuration given its default only when unset, and a new machine's
// starting choices.
#include "rigvane/graders/GraderOptionsDlg.h"

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace grader_options_test {

using Page = CGraderOptionsDlg;
using Invert = std::array<bool, 4>;

// Every test here follows one path: the machine file is seeded through Header and the record
// helpers, Open or Enter shows the page, the controls are read or clicked, and Leave makes the
// page write back before the file is read again. The file must be seeded before Open, because the
// page takes its starting states from it.
class GraderOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  // The first text of each entry is what the list shows, the second the name kept in the machine
  // file: "Box with IMU" is written as "Orvan Squared". Tests compare the list with the first and
  // the header with the second.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    page->AddPositionInput(L"Box", L"Kordel");
    page->AddPositionInput(L"Custom", L"Generic");
    page->AddControlInterface(L"No control", L"None", false, false, false);
    page->AddControlInterface(L"Box valves", L"Kordel", false, false, false);
    page->AddControlInterface(L"Grade control", L"Farnook CAT", false, false, false);
    page->AddAuxiliarySystem(L"No sensors", L"None");
    page->AddAuxiliarySystem(L"Box with IMU", L"Orvan Squared");
    page->AddAuxiliarySystem(L"Grade sensors", L"Farnook CAT");
    // The flag is static and outlives a page, so the test that turns it on would otherwise make
    // later ones start as a new machine.
    CRigvanePage::m_newMachine = false;
  }
  // Reads the parameters, changes three names and writes them back, so the other parameters keep
  // their values. A failed ASSERT leaves only this helper; the calling test runs on.
  void Header(const wchar_t* position, const wchar_t* control, const wchar_t* sensor)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = position;
    parameters.CurrentControlType = control;
    parameters.CurrentSensorInput = sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  // Creates the records in the order given, each named after its type, such as "Plain Slope
  // sensor", so different types get different names.
  void SlopeRecords(const std::vector<const wchar_t*>& types)
  {
    for (const wchar_t* type : types) {
      XMLSlopeSensor record;
      record.Name = CString(type) + L" sensor";
      record.Type = type;
      ASSERT_TRUE(file->CreateRecord(record));
    }
  }
  XMLMachine Written()
  {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  // The order is blade cross-slope, blade main-slope, blade rotation, body main-slope; every
  // Invert literal in the tests relies on it. The check state is read whether or not the box is
  // visible.
  Invert Boxes()
  {
    Invert states{};
    const UINT ids[] = {Page::kInvertBladeCrossSlope, Page::kInvertBladeMainSlope, Page::kInvertBladeRotation,
                        Page::kInvertBodyMainSlope};
    for (size_t i = 0; i < states.size(); ++i)
      states[i] = ::SendMessageW(Control(ids[i]), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return states;
  }
  // The label's visibility stands for the group's, and a box that differs from it is reported as a
  // failure without stopping the test.
  bool GroupShown()
  {
    for (UINT id : {Page::kInvertLabel, Page::kInvertBladeCrossSlope, Page::kInvertBladeMainSlope,
                    Page::kInvertBladeRotation, Page::kInvertBodyMainSlope})
      if (Shown(id) != Shown(Page::kInvertLabel))
        ADD_FAILURE() << "the group shows and hides as one: " << id;
    return Shown(Page::kInvertLabel);
  }
  // Clicks 6 pixels from the left edge at half the height, where the check mark is drawn: a box 20
  // high is clicked at (6, 10).
  void ClickBox(UINT id)
  {
    HWND box = Control(id);
    RECT r{};
    ::GetClientRect(box, &r);
    dlgtest::Click(box, 6, (r.bottom - r.top) / 2);
  }
  void Choose(UINT combo, const wchar_t* text)
  {
    // Starting at -1 searches the whole list. A missing text gives CB_ERR, which is negative, so
    // the assertion returns before an invalid index is chosen.
    const int item = static_cast<int>(::SendMessageW(
        Control(combo), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    ChooseItem(combo, item);
  }
};

// The second case puts the IMU type in the second slope record, so looking at the first alone
// would fail. The third expects "None", and so needs a start without the second's records.
TEST_F(GraderOptionsPage, TheIMUEnhancedBoxIsShownAndWrittenAsOrvanSquaredWithTheBox)
{
  const struct {
    const char* what;
    const wchar_t *control, *sensor;
    std::vector<const wchar_t*> slopeTypes;
    const wchar_t *shownSensor, *writtenControl, *writtenSensor;
  } cases[] = {
      {"named in the header",
       L"None",
       L"IMU Enhanced Kordel",
       {},
       L"Box with IMU",
       L"Kordel",
       L"Orvan Squared"},
      {"named by a later slope sensor",
       L"None",
       L"",
       {L"Plain Slope", L"IMU Enhanced Kordel"},
       L"Box with IMU",
       L"Kordel",
       L"Orvan Squared"},
      {"no slope sensor names it", L"None", L"", {L"Plain Slope"}, L"No sensors", L"None", L"None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Header(L"Generic", c.control, c.sensor);
    SlopeRecords(c.slopeTypes);
    Open();
    EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kAuxiliarySystem), c.shownSensor);
    // Checked before Leave: the older name is already replaced when the page opens, not only when
    // it is written.
    EXPECT_EQ(CRigvanePage::m_sensorInput, CString(c.writtenSensor));
    EXPECT_EQ(CRigvanePage::m_controlType, CString(c.writtenControl));
    Leave();
    EXPECT_EQ(Written().CurrentSensorInput, CString(c.writtenSensor));
    EXPECT_EQ(Written().CurrentControlType, CString(c.writtenControl));
    EXPECT_EQ(Written().CurrentPositionInput, CString(L"Generic"));
  }
}

TEST_F(GraderOptionsPage, TheInvertBoxesFollowTheRecordForTheGradeControlInterfaceOnly)
{
  // With the two clicks below, the flags go from 0101 to 0011. Each box has its own pair of before
  // and after states, so two boxes exchanged in reading or writing would show.
  XMLVerevedod stored;
  stored.InvertCrossSlope = false;
  stored.InvertBladeMainSlope = true;
  stored.InvertRotation = false;
  stored.InvertMainSlope = true;
  stored.CrossSlopeOffset = 0.25;
  ASSERT_TRUE(file->CreateRecord(stored));
  Header(L"Generic", L"Farnook CAT", L"Farnook CAT");
  Open();
  EXPECT_TRUE(GroupShown());
  EXPECT_EQ(Boxes(), (Invert{false, true, false, true})) << "the record's flags";
  ClickBox(Page::kInvertBladeRotation);
  ClickBox(Page::kInvertBladeMainSlope);
  EXPECT_EQ(Boxes(), (Invert{false, false, true, true}));
  Leave();
  XMLVerevedod written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_FALSE(written.InvertCrossSlope);
  EXPECT_FALSE(written.InvertBladeMainSlope);
  EXPECT_TRUE(written.InvertRotation);
  EXPECT_TRUE(written.InvertMainSlope);
  EXPECT_DOUBLE_EQ(written.CrossSlopeOffset, 0.25) << "the rest of the record as it was";

  // Another sensor input hides the group; leaving then leaves the record alone.
  Enter();
  Choose(Page::kAuxiliarySystem, L"No sensors");
  EXPECT_FALSE(GroupShown());
  // A cross-slope flag taken from this click would differ from the false written before, and the
  // comparison of whole records below would fail.
  ClickBox(Page::kInvertBladeCrossSlope);
  Leave();
  XMLVerevedod untouched;
  ASSERT_TRUE(file->ExtractRecord(untouched, 0));
  EXPECT_EQ(untouched, written);
}

TEST_F(GraderOptionsPage, LeavingTheGradeControlInterfaceWithoutARecordCreatesOneFromTheBoxes)
{
  // Only the sensor input names the grade-control interface here, and the group still shows with
  // the control output at "None".
  Header(L"Generic", L"None", L"Farnook CAT");
  Open();
  EXPECT_TRUE(GroupShown());
  EXPECT_EQ(Boxes(), (Invert{true, false, false, false})) << "no record: the page's own starting states";
  ClickBox(Page::kInvertBodyMainSlope);
  Leave();
  XMLVerevedod written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  // Only two flags are set, the starting cross-slope and the clicked body main-slope; everything
  // else is compared with the record's defaults.
  XMLVerevedod expected;
  expected.InvertCrossSlope = true;
  expected.InvertMainSlope = true;
  EXPECT_EQ(written, expected) << "a default record with the boxes' states";
  // Compared exactly, because any usual tolerance would accept zero as well.
  EXPECT_EQ(written.BladeMainSlopeOffset, 2e-308);
}

TEST_F(GraderOptionsPage, AnUnsetSwitchConfigurationOfTheBoxGetsItsDefault)
{
  // The largest DWORD counts as unset, while 5 must survive. The header names no Kordel in any of
  // the cases, yet the record is still completed or created.
  const struct {
    const char* what;
    bool recorded;
    DWORD before, after;
  } cases[] = {
      {"no record: created", false, 0, Page::kDefaultSwitchConfiguration},
      {"unset", true, 4294967295u, Page::kDefaultSwitchConfiguration},
      {"set: not rewritten", true, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Header(L"Generic", L"None", L"None");
    if (c.recorded) {
      XMLKordel box;
      box.SwitchConfiguration = c.before;
      ASSERT_TRUE(file->CreateRecord(box));
    }
    Open();
    Leave();
    XMLKordel box;
    ASSERT_TRUE(file->ExtractRecord(box));
    EXPECT_EQ(box.SwitchConfiguration, c.after);
    // Index 1 is the second record: finding one would mean the page had added a record instead of
    // changing the existing one.
    XMLKordel second;
    EXPECT_FALSE(file->ExtractRecord(second, 1)) << "one record";
  }
}

TEST_F(GraderOptionsPage, ANewMachineStartsFromTheBoxWithItsIMU)
{
  Header(L"", L"", L"");
  // Set after the fixture has cleared it and before Open, where the page picks its starting
  // choices; the empty header names none.
  CRigvanePage::m_newMachine = true;
  Open();
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kPositionInput), L"Box");
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kControlInterface), L"Box valves");
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kAuxiliarySystem), L"Box with IMU");
  EXPECT_FALSE(GroupShown());
  EXPECT_EQ(page->m_storedSensorInput, CString(L"Orvan Squared"));
  Leave();
  EXPECT_EQ(Written().CurrentPositionInput, CString(L"Kordel"));
  EXPECT_EQ(Written().CurrentControlType, CString(L"Kordel"));
  EXPECT_EQ(Written().CurrentSensorInput, CString(L"Orvan Squared"));
}

TEST_F(GraderOptionsPage, ShowsItsLabelsAndTitleAndIsCreatableByItsRunTimeClass)
{
  Header(L"Generic", L"None", L"None");
  Open();
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {
      {Page::kPositionInputLabel, L"Position Input :"},
      {Page::kControlOutputLabel, L"Control Output :"},
      {Page::kSensorInputLabel, L"Sensor Input :"},
      {Page::kInvertLabel, L"Invert sensor inputs:"},
      {Page::kInvertBladeCrossSlope, L"Blade cross-slope"},
      {Page::kInvertBladeMainSlope, L"Blade main-slope"},
      {Page::kInvertBladeRotation, L"Blade rotation"},
      {Page::kInvertBodyMainSlope, L"Body main-slope"},
  };
  for (const auto& label : labels)
    EXPECT_EQ(TextOf(label.control), label.text) << label.control;
  EXPECT_EQ(TextOfSheet(), L"Grader Options");
  // CreateObject builds the page through its default constructor and hands over ownership. It
  // gives null on failure, which the cast passes on to the check below.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CGraderOptionsDlg)->CreateObject());
  EXPECT_NE(dynamic_cast<CGraderOptionsDlg*>(made.get()), nullptr);
}

} // namespace grader_options_test
