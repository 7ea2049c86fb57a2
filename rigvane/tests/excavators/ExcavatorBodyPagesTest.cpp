// The excavator body plan and profile pages in a running setup wizard: the boom pivot values,
// the compass list (none only on the second control box's machines, a stored serial compass kept
// with its own entry), when the compass record is written and when not (no record for "None",
// none rewritten for a port change of a compass not in use), the Configure button shown for a
// chosen compass and disabled, an empty value keeping the page, and the pages' runtime classes.
#include "pemrin/BitmapButton.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/excavators/ExcavatorBodyPages.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace excavator_body_pages_test {

using Plan = CExcavatorBodyPlanDlg;
using Profile = CExcavatorBodyProfileDlg;

// Each test writes an excavator record to the setup file, opens the wizard on one page, acts
// through window messages, presses Next and reads the file back. The results are judged from the
// stored records, since a value the page shows need not have reached the file.
class ExcavatorBodyPagesTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // The unit setting sits in a singleton, so it is set anew before each test. In metres the
    // stored numbers and the texts in the edits agree digit for digit, so 0.75 in the record can
    // be looked for as "0.75" on the page.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  void TearDown() override
  {
    // The wizard goes first, while what the base fixture set up still stands.
    CloseWizard();
    ExcavatorPagesFixture::TearDown();
  }
  void SetSensorInput(const wchar_t* input)
  {
    XMLMachine header;
    // The whole header is read, one field is changed and everything is written back, so the other
    // machine parameters stay as they were. The ASSERT macros need a function returning void,
    // hence no result here.
    ASSERT_TRUE(File().ExtractMachineParameters(header));
    header.CurrentSensorInput = input;
    ASSERT_TRUE(File().ModifyMachineParameters(header));
  }
  static std::vector<std::wstring> Entries(VU21ComboBox& combo) { return dlgtest::ComboItems(combo); }
  static std::wstring Selection(VU21ComboBox& combo)
  {
    const int at = combo.GetCurSel();
    // GetCurSel gives -1 when nothing is selected. That becomes an empty string and is never used
    // as an index.
    return at < 0 ? std::wstring() : dlgtest::ComboItems(combo)[static_cast<std::size_t>(at)];
  }
  static void Choose(CWnd& page, UINT comboId, int index)
  {
    // CB_SETCURSEL does not notify the parent window, so the CBN_SELENDOK that a user's choice
    // would cause is sent by hand. Without it the list would show the new entry while the page
    // still worked with the old one.
    HWND combo = ::GetDlgItem(page.m_hWnd, static_cast<int>(comboId));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    dlgtest::Pump();
  }
  // IsWindowVisible is true only if the parent windows are visible too, so the answer means
  // something only while the page is the one showing.
  static bool Visible(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  static bool Enabled(CWnd& page, UINT id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  void EmptyEdit(CWnd& page, UINT id)
  {
    HWND edit = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    // The click gives the edit the focus, so the Delete key reaches it. The whole text is selected
    // in between, and one key press then empties the field.
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
  }
  std::optional<XMLTnrCompass> Compass()
  {
    XMLTnrCompass compass;
    // A failed read counts as "no record", which lets a test tell a missing compass from one
    // stored with default values.
    if (!File().ExtractRecord(compass))
      return std::nullopt;
    return compass;
  }
  static XMLTnrCompass StoredCompass(const wchar_t* type, int port, bool inUse)
  {
    XMLTnrCompass compass;
    compass.Type = type;
    compass.ComPortNum = port;
    compass.InUse = inUse;
    // Both flags come from the one argument, so a stored compass is either wholly in use or wholly
    // out of use.
    compass.Enabled = inUse;
    compass.MagGain = 7; // a calibration value the page must keep
    return compass;
  }
};

TEST_F(ExcavatorBodyPagesTest, ThePlanPageShowsAndStoresThePivotAndKeepsTheLaserReceiverIn2DAnd3D)
{
  XMLExcavator excavator;
  // The two values differ in size and sign, so a page that swapped the fields would be noticed.
  excavator.BoomPivotAheadOfCenterOfRotation = 0.75;
  excavator.BoomPivotRightOfCenterOfRotation = -0.25;
  WriteExcavator(excavator);
  Plan* page = OpenOn<Plan>();
  ASSERT_NE(page, nullptr);
  CString text;
  ::GetWindowTextW(::GetDlgItem(page->m_hWnd, Plan::kAhead), text.GetBuffer(64), 64);
  // ReleaseBuffer sets the string's length from the terminator that GetWindowTextW wrote. It has
  // to come before any other use of the string.
  text.ReleaseBuffer();
  // Just the first four characters are compared, so further decimals or a unit after the number do
  // not matter.
  EXPECT_EQ(std::wstring(text.GetString()).substr(0, 4), L"0.75");
  EXPECT_EQ(Entries(page->PortCombo()).size(), 40u);
  EXPECT_EQ(Entries(page->PortCombo()).front(), L"COM1:");
  EXPECT_EQ(Entries(page->PortCombo()).back(), L"COM40:");
  CString label;
  ::GetWindowTextW(::GetDlgItem(page->m_hWnd, Plan::kCompassLabel), label.GetBuffer(64), 64);
  label.ReleaseBuffer();
  EXPECT_EQ(label, CString(L"Compass:"));

  // One of the two values is edited. The other has to come through the edit control and back as
  // 0.75, although nobody touched it.
  HWND right = ::GetDlgItem(page->m_hWnd, Plan::kRight);
  ClickWindow(right);
  ::SendMessageW(right, EM_SETSEL, 0, -1);
  Type(L"1.5");
  PressNext();
  // Landing on the page that follows shows that Next was accepted. The record is read only after
  // that.
  ASSERT_EQ(ActivePage(), after);
  const XMLExcavator stored = ReadExcavator();
  EXPECT_DOUBLE_EQ(stored.BoomPivotAheadOfCenterOfRotation, 0.75);
  EXPECT_DOUBLE_EQ(stored.BoomPivotRightOfCenterOfRotation, 1.5);
  XMLHobrisk laser;
  ASSERT_TRUE(File().ExtractRecord(laser)) << "a missing laser receiver record is created";
  EXPECT_TRUE(laser.Use2DMode);
  EXPECT_TRUE(laser.Use3DMode);
  EXPECT_DOUBLE_EQ(laser.LaserOffsetAbovePivotLine, 0.15);
}

// Which compass entries the page lists and selects, and what the record holds after Next.
TEST_F(ExcavatorBodyPagesTest, TheCompassRecordIsWrittenOnlyWhenTheChoiceChanged)
{
  struct Case {
    const char* what;
    const wchar_t* sensorInput;
    // An empty optional means that the file holds no compass record when the page opens.
    std::optional<XMLTnrCompass> stored;
    std::vector<std::wstring> entries;
    // The selection expected on opening, before the case makes its own choice.
    std::wstring shown;
    int choose; // -1: leave the selection
    std::optional<XMLTnrCompass> expected;
  };
  const std::wstring none = L"None", hub = L"Dostrel/Farnook", serial = L"(Serial port)";
  // A newly created record has port 1 and gain 0, because there was no earlier record to take a
  // port or a calibration from.
  XMLTnrCompass hubOnPort1 = StoredCompass(L"Vendrak", 1, true);
  hubOnPort1.MagGain = 0;
  // The port shown for the stored compass stays selected and is stored with "None".
  const XMLTnrCompass noneAfterHub = StoredCompass(L"", 3, false);
  // The choices index the entries: 0 is "None", 1 the hub's compass. In the fifth case the record
  // starts as Vendrak, port 3, in use. Choosing 0 empties the type and clears both flags, while
  // port 3 and gain 7 remain. In the third case a compass out of use is shown as "None", and its
  // port 5 has to survive Next.
  const Case cases[] = {
      {"\"None\" with no compass record writes none", L"Vendrak", std::nullopt, {none, hub}, none, -1, std::nullopt},
      {"choosing the hub's compass creates the record", L"Vendrak", std::nullopt, {none, hub}, none, 1, hubOnPort1},
      {"a port-only change of a compass not in use rewrites nothing", L"Vendrak",
       StoredCompass(L"Vendrak", 5, false), {none, hub}, none, -1, StoredCompass(L"Vendrak", 5, false)},
      {"a compass in use passed through is kept", L"Vendrak", StoredCompass(L"Vendrak", 3, true), {none, hub}, hub,
       -1, StoredCompass(L"Vendrak", 3, true)},
      {"\"None\" for a compass in use takes it out of use", L"Vendrak", StoredCompass(L"Vendrak", 3, true),
       {none, hub}, hub, 0, noneAfterHub},
      {"the second control box offers no compass", L"Pindlow", std::nullopt, {none}, none, -1, std::nullopt},
      {"a stored serial compass keeps its entry and its record", L"Vendrak", StoredCompass(L"Serial", 4, true),
       {none, hub, serial}, serial, -1, StoredCompass(L"Serial", 4, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new file. A compass record left by the case before would spoil the
    // cases that expect none.
    file.reset();
    WriteExcavator(XMLExcavator{});
    // The input has to be in the header before the page opens, because the compass entries depend
    // on it.
    SetSensorInput(c.sensorInput);
    if (c.stored) {
      ASSERT_TRUE(File().CreateRecord(*c.stored));
    }
    Plan* page = OpenOn<Plan>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Entries(page->CompassCombo()), c.entries);
    EXPECT_EQ(Selection(page->CompassCombo()), c.shown);
    if (c.choose >= 0)
      Choose(*page, Plan::kCompass, c.choose);
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    const std::optional<XMLTnrCompass> compass = Compass();
    // This has to stop the test on a mismatch, since the expected record is dereferenced below
    // whenever one was found.
    ASSERT_EQ(compass.has_value(), c.expected.has_value());
    if (compass) {
      EXPECT_EQ(compass->Type, c.expected->Type);
      EXPECT_EQ(compass->ComPortNum, c.expected->ComPortNum);
      EXPECT_EQ(compass->InUse, c.expected->InUse);
      EXPECT_EQ(compass->Enabled, c.expected->Enabled);
      EXPECT_EQ(compass->MagGain, c.expected->MagGain);
    }
    CloseWizard();
  }
}

TEST_F(ExcavatorBodyPagesTest, ThePortListAndConfigureFollowTheCompassAndConfigureStaysDisabled)
{
  WriteExcavator(XMLExcavator{});
  ASSERT_TRUE(File().CreateRecord(StoredCompass(L"Serial", 4, true)));
  Plan* page = OpenOn<Plan>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Visible(*page, Plan::kPort)) << "a serial compass shows its port";
  // Ports are numbered from 1 and the list from 0, so port 4 is the entry at index 3.
  EXPECT_EQ(Selection(page->PortCombo()), L"COM4:");
  EXPECT_TRUE(Visible(*page, Plan::kConfigure));
  EXPECT_FALSE(Enabled(*page, Plan::kConfigure)) << "nothing to configure yet";
  // The hub's compass needs no serial port, so the port list goes while the Configure button
  // stays.
  Choose(*page, Plan::kCompass, 1); // the hub's compass
  EXPECT_FALSE(Visible(*page, Plan::kPort));
  EXPECT_TRUE(Visible(*page, Plan::kConfigure));
  Choose(*page, Plan::kCompass, 0);
  EXPECT_FALSE(Visible(*page, Plan::kPort));
  EXPECT_FALSE(Visible(*page, Plan::kConfigure)) << "hidden while no compass is chosen";
}

TEST_F(ExcavatorBodyPagesTest, AnEmptyPivotValueKeepsEitherPageWithTheIncompleteMessage)
{
  struct Case {
    bool plan;
    UINT edit;
  } cases[] = {{true, Plan::kAhead}, {true, Plan::kRight}, {false, Profile::kPivotHeight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    file.reset();
    WriteExcavator(XMLExcavator{});
    // The boxes are cleared for each case, so a count of one below means that this Next raised
    // exactly one.
    boxes.clear();
    // The two pages are unrelated types to the conditional operator, and the casts give both
    // branches a common one.
    CWnd* page = c.plan ? static_cast<CWnd*>(OpenOn<Plan>()) : static_cast<CWnd*>(OpenOn<Profile>());
    ASSERT_NE(page, nullptr);
    EmptyEdit(*page, c.edit);
    PressNext();
    // The same page is still active, so Next was refused and not merely accompanied by a message.
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    CloseWizard();
  }
}

TEST_F(ExcavatorBodyPagesTest, TheProfilePageStoresTheBoomPivotHeight)
{
  XMLExcavator excavator;
  excavator.BoomPivotHeightAboveTracks = 1.25;
  WriteExcavator(excavator);
  Profile* page = OpenOn<Profile>();
  ASSERT_NE(page, nullptr);
  HWND edit = ::GetDlgItem(page->m_hWnd, Profile::kPivotHeight);
  CString shown;
  ::GetWindowTextW(edit, shown.GetBuffer(64), 64);
  shown.ReleaseBuffer();
  EXPECT_EQ(std::wstring(shown.GetString()).substr(0, 4), L"1.25");
  ClickWindow(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(L"2.1");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  // 2.1 has no exact binary form, so the comparison allows the few units in the last place that
  // EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(ReadExcavator().BoomPivotHeightAboveTracks, 2.1);
}

TEST(ExcavatorBodyPages, BothPagesAreRuntimeClassesMadeByName)
{
  for (const char* name : {"CExcavatorBodyPlanDlg", "CExcavatorBodyProfileDlg"}) {
    SCOPED_TRACE(name);
    // FromName searches the registered runtime classes by their name string, so renaming a class
    // breaks this lookup without any compile error.
    CRuntimeClass* runtime = CRuntimeClass::FromName(name);
    ASSERT_NE(runtime, nullptr);
    // CreateObject returns null for a class that was not declared for dynamic creation. The object
    // is made without a window, and the smart pointer deletes it.
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
  }
}

} // namespace excavator_body_pages_test
