// The drill head wizard's sheet on the headless screen, driven through its buttons against the
// tilt and distance sensors of the test hub: the page paths of tilting and fixed heads and Back
// along them, the sensor lists (an unrecorded offline sensor left out, a recorded node the bus
// lacks shown by number), the maker's heads that always tilt and extend, the refusals of empty
// values, what Finish leaves in the record, a cleared Extending keeping its choice, and copies
// of a wizard being wizards of their own.
#include "rigvane/drills/DrillHeadWizard.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/setup/RigvanePage.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace drill_head_wizard_test {

using namespace std::chrono_literals;
using Page = CDrillFeederDimensionsDlg;
// Compared with the whole text of the recorded message box, so any change to the page's wording
// has to be made here too.
constexpr const wchar_t* kNullValue = L"Null value not allowed";
// The blank before the exclamation mark belongs to the compared text; tidying it away would fail
// the cases for the two lengths and the pivot offset.
constexpr const wchar_t* kIncomplete = L"Measurement information is not complete !";

// The hub's sensors: UID; node = UID + 10. Two tilt sensors (one offline), one distance sensor.
enum Uid : std::uint8_t { kTilt = 3, kOfflineTilt = 4, kDistance = 5 };
// Node and UID are kept apart so that a mix-up of the two shows in the results: kTilt is UID 3 on
// node 13, kOfflineTilt 4 on 14, kDistance 5 on 15.
int NodeOf(Uid uid)
{
  return uid + 10;
}

// The two shaft offsets differ from each other and from what the tests type, so the Finish test
// can tell the edited X (0.25 becomes 0.5) from the untouched Y (0.75). Lengths and pivot offsets
// keep the record's defaults.
XMLDrillHead Head(const wchar_t* name, WORD flags, int tiltNode)
{
  XMLDrillHead head;
  head.Name = name;
  head.Flags = flags;
  head.TiltSensor.NodeID = static_cast<DWORD>(tiltNode);
  head.ShaftOffsetX = 0.25;
  head.ShaftOffsetY = 0.75;
  return head;
}

// Joins a live sensor factory, fed by the test hub, to a wizard over a freshly written machine
// file. A test may alter `drill` first; Open then writes it to a new file and shows the wizard,
// and the helpers press, type and read through window handles.
class DrillHeadWizardTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The length unit is shared by the whole process, so the old one is kept for TearDown. In
    // meters a typed "2.75" is stored as 2.75, which the Finish test relies on.
    m_unit = CQuantityUnits::Instance()->Length();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    hub.SetSensor(
        vendrak::SensorInfo(kTilt, true, vendrak::kCapAttitude, "incl", "acs80", true, NodeOf(kTilt)));
    hub.SetSensor(vendrak::SensorInfo(kOfflineTilt, true, vendrak::kCapAttitude, "incl", "acs360", false,
                                      NodeOf(kOfflineTilt)));
    hub.SetSensor(
        vendrak::SensorInfo(kDistance, true, vendrak::kCapDistance, "rod", "wire", true, NodeOf(kDistance)));
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory::Settings settings;
    // Short intervals keep the factory's own waits to milliseconds, so the polling below normally
    // ends long before its 20 second limit.
    settings.tickMs = 1;
    settings.dataSelectMs = 10;
    settings.dataIdleMs = 5;
    settings.connectRetryMs = 5;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, 20s));
    factory->ForceRefreshSensorList();
    // The sensor list arrives asynchronously. A wizard opened before the tilt sensor is online
    // could show node 13 by its bare number instead of as "acs80(13)".
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          auto* sensor = factory->GetInclinometerSensor(kTilt, false);
          return sensor && sensor->IsOnline();
        },
        20s));
    // Hammer occurs twice on purpose: the first has node 13 and the tilting bit, the last node 99
    // and no bits, so picking the wrong one shows at once. Rotary has to stay at index 1, where
    // the sensor list test changes its node.
    drill.Heads = {Head(L"Hammer", 0x0001, NodeOf(kTilt)), Head(L"Rotary", 0x0000, 0),
                   Head(L"Hammer", 0x0000, 99)};
    drill.CurrentHead = L"Hammer";
  }
  // The wizard holds a plain pointer to the factory, so it is closed before the factory is
  // destroyed. The base fixture is taken down last, as it was set up first.
  void TearDown() override
  {
    Close();
    factory.reset();
    CQuantityUnits::Instance()->SetLength(m_unit);
    DialogsFixture::TearDown();
  }
  // Writes `drill` as it stands at the call; later changes to it reach a wizard only through
  // another MakeFile or Open. A failed ASSERT leaves this method alone, and the calling test runs
  // on.
  void MakeFile(const wchar_t* controlType = L"None")
  {
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->NewDocument());
    XMLMachine header;
    header.Name = L"Rig";
    header.Type = L"Drill";
    header.CurrentSensorInput = L"DOSTREL-SLR4";
    header.CurrentControlType = controlType;
    ASSERT_TRUE(file->CreateHeader(header));
    ASSERT_TRUE(file->ModifyRecord(drill, true));
  }
  // The wizard over a file of the fixture's drill record, shown modeless.
  void Open(const wchar_t* name, const wchar_t* controlType = L"None")
  {
    // The old wizard goes first because MakeFile replaces the file it was built from.
    Close();
    MakeFile(controlType);
    wizard = std::make_unique<CDrillHeadWizard>(*file, name);
    Show(*wizard);
  }
  // The factory is handed over before the sheet is created, so it is in place when the pages fill
  // their sensor lists. Create rather than DoModal returns at once, leaving the test to pump the
  // messages itself.
  void Show(CDrillHeadWizard& w)
  {
    w.SetSensorFactory(factory.get());
    ASSERT_TRUE(w.Sheet().Create());
    w.Sheet().ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // The window is destroyed while its C++ object still exists, and the pump lets messages already
  // posted be handled before the wizard is freed. With no wizard, or one without a window, the
  // destroying step is skipped.
  void Close()
  {
    if (wizard && wizard->Sheet().GetSafeHwnd())
      wizard->Sheet().DestroyWindow();
    dlgtest::Pump();
    wizard.reset();
  }
  HWND SheetButton(int id) const { return ::GetDlgItem(wizard->Sheet().m_hWnd, id); }
  // Both tests are needed, since a button the sheet does not offer may be hidden or merely greyed.
  // Visibility also depends on the parent, so the sheet must have been shown.
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  // Rebuilds the PSWIZB mask from what the user could press: on the last page Back (1) and Finish
  // (4) are usable and Next is not, giving 5.
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  // Clicks as a user would, so a button that is not usable fails here instead of being pressed by
  // message. The pump completes the page change before Active is read.
  void Press(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    dialogtest::ClickCentre(SheetButton(id));
    dlgtest::Pump();
  }
  // Page 0 holds the dimensions, 1 the pivot offsets and 2 the shaft offsets.
  int Active() const { return wizard->Sheet().GetActiveIndex(); }
  HWND DimensionsItem(UINT id) const
  {
    return ::GetDlgItem(wizard->Dimensions().m_hWnd, static_cast<int>(id));
  }
  // Types into an edit with keys (the length edits read what was typed when they lose the
  // focus), then moves the focus on.
  void SetText(HWND item, const wchar_t* text)
  {
    ::SetFocus(item);
    dlgtest::Pump();
    ::SendMessageW(item, EM_SETSEL, 0, -1);
    // Everything is selected by now, so one Delete empties the edit; for an empty `text` this is
    // the whole input.
    dlgtest::Key(VK_DELETE);
    if (*text)
      Type(text);
    ::SetFocus(SheetButton(ID_WIZNEXT) ? SheetButton(ID_WIZNEXT) : wizard->Sheet().m_hWnd);
    // Handles whatever the focus change has posted, so the typed value has been taken over before
    // the caller looks at the record or presses a button.
    dlgtest::Pump();
  }
  void Click(HWND item)
  {
    dialogtest::ClickCentre(item);
    dlgtest::Pump();
  }
  static std::vector<std::wstring> Items(VU21ComboBox& list)
  {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetLBText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }
  // No selection gives an empty string, which stays distinct from the "?" entry that stands for no
  // sensor.
  static std::wstring Selected(VU21ComboBox& list)
  {
    const int index = list.GetCurSel();
    if (index < 0)
      return L"";
    CString text;
    list.GetLBText(index, text);
    return text.GetString();
  }
  bool Checked(UINT id) const { return ::SendMessageW(DimensionsItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool Enabled(UINT id) const { return ::IsWindowEnabled(DimensionsItem(id)) != FALSE; }

  // Members are destroyed in reverse order, so even without TearDown the wizard goes before its
  // file and the factory before the hub it is connected to.
  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<vendrak::CSensorFactory> factory;
  XMLDrill drill;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CDrillHeadWizard> wizard;

private:
  units_Length m_unit = length_Meters;
};

} // namespace drill_head_wizard_test

using namespace drill_head_wizard_test;

// Each case walks from the first page with Next until Finish is offered, notes the pages passed,
// then takes one step Back. The fixed head must return to page 0, not to the pivot page it
// skipped.
TEST_F(DrillHeadWizardTest, TiltingAndFixedHeadsTakeTheirPathsAndBackReturnsAlongThem)
{
  struct Case {
    const char* what;
    bool tilting;
    std::vector<int> forward;
    int backFromShaft;
  };
  const Case cases[] = {
      {"a tilting head passes the pivot page", true, {0, 1, 2}, 1},
      {"a fixed head goes straight to the shaft page", false, {0, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(L"Rotary");
    EXPECT_EQ(wizard->Sheet().GetPageCount(), 3);
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT)) << "only Next on the first page";
    // Back does nothing on the first page.
    ::SendMessageW(wizard->Sheet().m_hWnd, PSM_PRESSBUTTON, PSBTN_BACK, 0);
    // PSM_PRESSBUTTON reaches the sheet even though Back is not usable, so this checks the sheet's
    // handling and not just the look of the button.
    dlgtest::Pump();
    EXPECT_EQ(Active(), 0);
    // A click toggles the box, so it is made only when the state differs. Rotary starts with flags
    // 0: the tilting case clicks once, the fixed case not at all.
    if (Checked(Page::kTilting) != c.tilting)
      Click(DimensionsItem(Page::kTilting));
    std::vector<int> pages{Active()};
    // The limit of five pages ends the walk if Finish never appears. The tilting head collects 0,
    // 1, 2 and the fixed one 0, 2.
    while (!(Offered() & PSWIZB_FINISH) && pages.size() < 5) {
      Press(ID_WIZNEXT);
      pages.push_back(Active());
    }
    EXPECT_EQ(pages, c.forward);
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
    Press(ID_WIZBACK);
    EXPECT_EQ(Active(), c.backFromShaft);
  }
}

// An entry is the sensor's type with its node in brackets, or the bare node when the bus does not
// list it. The bus entries come first and an unlisted recorded node last.
TEST_F(DrillHeadWizardTest, TheSensorListsOfferTheBusAndTheRecordedNode)
{
  struct Case {
    const char* what;
    const wchar_t* head; // empty: a new head record
    std::vector<std::wstring> tilt;
    std::wstring tiltSelected;
  };
  const Case cases[] = {
      {"the recorded node online", L"Hammer", {L"?", L"acs80(13)"}, L"acs80(13)"},
      {"no tilt sensor recorded", L"Rotary", {L"?", L"acs80(13)"}, L"?"},
      {"a new head: node -1 by its number", L"", {L"?", L"acs80(13)", L"(-1)"}, L"(-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.head);
    Page& page = wizard->Dimensions();
    EXPECT_EQ(Items(page.TiltList()), c.tilt);
    EXPECT_EQ(Selected(page.TiltList()), c.tiltSelected);
    EXPECT_EQ(Items(page.ExtensionList()), (std::vector<std::wstring>{L"?", L"wire(15)"}));
    // Configure is shown for any choice but "?", which includes a node known by number alone, such
    // as "(-1)".
    EXPECT_EQ(::IsWindowVisible(DimensionsItem(Page::kTiltConfigure)) != FALSE, c.tiltSelected != L"?");
  }
  // A recorded node the bus does not list (the offline sensor 14 is not listed) is offered by
  // its number and selected.
  drill.Heads[1].TiltSensor.NodeID = static_cast<DWORD>(NodeOf(kOfflineTilt));
  // Opening again writes the changed record to a new file; the wizard open until now was built
  // from the old one.
  Open(L"Rotary");
  EXPECT_EQ(Items(wizard->Dimensions().TiltList()), (std::vector<std::wstring>{L"?", L"acs80(13)", L"(14)"}));
  EXPECT_EQ(Selected(wizard->Dimensions().TiltList()), L"(14)");
}

TEST_F(DrillHeadWizardTest, TheMakersHeadsAlwaysTiltAndExtend)
{
  // Rotary's flags are 0, so both ticks can come only from the control type. The boxes are locked
  // while the extension list stays usable, as a sensor still has to be chosen.
  Open(L"Rotary", L"Atlas Copco");
  EXPECT_TRUE(Checked(Page::kTilting));
  EXPECT_TRUE(Checked(Page::kExtending));
  EXPECT_FALSE(Enabled(Page::kTilting));
  EXPECT_FALSE(Enabled(Page::kExtending));
  EXPECT_TRUE(Enabled(Page::kExtensionList));
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1) << "a tilting head";

  // Any other control leaves the record's bits as they are.
  Open(L"Rotary", L"None");
  EXPECT_FALSE(Checked(Page::kTilting));
  EXPECT_FALSE(Checked(Page::kExtending));
  EXPECT_TRUE(Enabled(Page::kTilting));
  EXPECT_FALSE(Enabled(Page::kExtensionList)) << "no extension list without Extending";
}

TEST_F(DrillHeadWizardTest, EmptyValuesKeepThePage)
{
  struct Case {
    const char* what;
    UINT item;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"no name", Page::kName, kNullValue},
      {"no length to the tip", Page::kTipLength, kIncomplete},
      {"no length to the top of frame", Page::kTopLength, kIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(L"Hammer");
    // Drops boxes recorded by an earlier case, so the count of one below covers both leaving the
    // edit and pressing Next: the refusal must be reported once, not twice.
    boxes.clear();
    SetText(DimensionsItem(c.item), L"");
    Press(ID_WIZNEXT);
    EXPECT_EQ(Active(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
  }
  // An emptied pivot offset keeps the pivot page and stores nothing.
  Open(L"Hammer");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  boxes.clear();
  const double before = wizard->Head().TiltPivotOffset;
  // The second offset is emptied while the first gets a valid 0.5. Neither may reach the record,
  // which shows that the page checks both values before it stores either.
  SetText(::GetDlgItem(wizard->PivotOffsets().m_hWnd, CDrillOffsetsPage::kSecond), L"");
  SetText(::GetDlgItem(wizard->PivotOffsets().m_hWnd, CDrillOffsetsPage::kFirst), L"0.5");
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kIncomplete);
  EXPECT_EQ(wizard->Head().TiltPivotOffset, before);
  EXPECT_NE(wizard->Head().TiltPivotOffsetX, 0.5);
}

TEST_F(DrillHeadWizardTest, FinishLeavesTheEditedHeadInTheWizardsRecord)
{
  Open(L"Hammer");
  EXPECT_EQ(wizard->HeadName(), L"Hammer");
  EXPECT_EQ(wizard->Head().TiltSensor.NodeID, static_cast<DWORD>(NodeOf(kTilt)))
      << "the first head of the name";
  ::SetWindowTextW(DimensionsItem(Page::kName), L"Hammer 2");
  SetText(DimensionsItem(Page::kTipLength), L"2.75");
  SetText(DimensionsItem(Page::kTopLength), L"4.5");
  // Extending ticked, its sensor chosen, then cleared again: the choice is kept.
  Click(DimensionsItem(Page::kExtending));
  EXPECT_TRUE(Enabled(Page::kExtensionList));
  VU21ComboBox& extension = wizard->Dimensions().ExtensionList();
  // SetCurSel changes the list without notifying its parent, so the CBN_SELENDOK a user's choice
  // would cause is sent by hand. Index 1 is "wire(15)", after "?".
  extension.SetCurSel(1);
  ::SendMessageW(wizard->Dimensions().m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kExtensionList, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(extension.m_hWnd));
  Click(DimensionsItem(Page::kExtending));
  EXPECT_FALSE(Enabled(Page::kExtensionList));
  EXPECT_EQ(Selected(extension), L"wire(15)");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  SetText(::GetDlgItem(wizard->PivotOffsets().m_hWnd, CDrillOffsetsPage::kFirst), L"0.125");
  SetText(::GetDlgItem(wizard->PivotOffsets().m_hWnd, CDrillOffsetsPage::kSecond), L"0.375");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 2);
  // Only the first shaft offset is typed; the second must come through the page unchanged at 0.75.
  SetText(::GetDlgItem(wizard->ShaftOffsets().m_hWnd, CDrillOffsetsPage::kFirst), L"0.5");
  Press(ID_WIZFINISH);

  const XMLDrillHead& head = wizard->Head();
  EXPECT_EQ(head.Name, L"Hammer 2");
  EXPECT_DOUBLE_EQ(head.HeadPivotToTip, 2.75);
  EXPECT_DOUBLE_EQ(head.HeadPivotToTopOfFrame, 4.5);
  // Bit 0 is tilting and bit 1 extending. Clearing the box removes bit 1, yet the distance
  // sensor's node 15 stays in the record, as checked below.
  EXPECT_EQ(head.Flags, 0x0001) << "tilting, not extending";
  EXPECT_EQ(head.TiltSensor.NodeID, static_cast<DWORD>(NodeOf(kTilt)));
  EXPECT_EQ(head.TiltSensor.Type, L"acs80");
  EXPECT_EQ(head.TiltSensor.Termination, 0u);
  EXPECT_EQ(head.DistanceSensor.NodeID, static_cast<DWORD>(NodeOf(kDistance)));
  EXPECT_DOUBLE_EQ(head.TiltPivotOffsetX, 0.125);
  EXPECT_DOUBLE_EQ(head.TiltPivotOffset, 0.375);
  EXPECT_DOUBLE_EQ(head.ShaftOffsetX, 0.5);
  EXPECT_DOUBLE_EQ(head.ShaftOffsetY, 0.75);
  // The machine file is only read.
  XMLDrill stored;
  // Finish changes the record inside the wizard and nothing else; storing it is left to the code
  // that opened the wizard.
  ASSERT_TRUE(file->ExtractRecord(stored, 0));
  EXPECT_EQ(stored.Heads[0].Name, L"Hammer");
}

TEST_F(DrillHeadWizardTest, ACopyIsAWizardOfItsOwn)
{
  // These wizards are built without being shown, so copying is first tried on sheets that have no
  // windows.
  MakeFile();
  CDrillHeadWizard original(*file, L"Hammer");
  CDrillHeadWizard copy(original);
  EXPECT_EQ(copy.HeadName(), L"Hammer");
  EXPECT_EQ(copy.Head(), original.Head());
  copy.Head().Name = L"Changed";
  copy.Head().TiltSensor.NodeID = 7;
  EXPECT_EQ(original.Head().Name, L"Hammer");
  EXPECT_EQ(original.Head().TiltSensor.NodeID, static_cast<DWORD>(NodeOf(kTilt)));
  EXPECT_NE(&copy.Sheet(), &original.Sheet());
  EXPECT_NE(&copy.Dimensions(), &original.Dimensions());

  // Assigned over: the other's record, new pages; the copy runs on its own.
  CDrillHeadWizard assigned(*file, L"Rotary");
  assigned = copy;
  EXPECT_EQ(assigned.Head().Name, L"Changed");
  wizard = std::make_unique<CDrillHeadWizard>(assigned);
  Show(*wizard);
  EXPECT_EQ(Active(), 0);
  // The changed node has come through a copy, an assignment and a second copy. Node 7 is not on
  // the bus, so it is shown by number, padded to two digits.
  EXPECT_EQ(Selected(wizard->Dimensions().TiltList()), L"(07)");
}

TEST_F(DrillHeadWizardTest, BothSensorListsRecordTheirChoiceUnderTheOneKeyTheLastWinning)
{
  // The placements are static and outlive a wizard, so they are cleared before the test and again
  // at its end to keep other tests independent.
  CRigvanePage::ClearSensorPlacements();
  Open(L"Hammer");
  // Entering runs the tilt handler (node 13), then the extension handler ("?"): the last wins.
  EXPECT_TRUE(CRigvanePage::SensorPlacements(static_cast<DWORD>(NodeOf(kTilt)), false).IsEmpty());
  // Choosing the extension sensor places node 15 under that key, replacing the tilt sensor's.
  Click(DimensionsItem(Page::kExtending));
  VU21ComboBox& extension = wizard->Dimensions().ExtensionList();
  extension.SetCurSel(1);
  ::SendMessageW(wizard->Dimensions().m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kExtensionList, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(extension.m_hWnd));
  EXPECT_FALSE(CRigvanePage::SensorPlacements(static_cast<DWORD>(NodeOf(kDistance)), false).IsEmpty());
  // And the tilt sensor's choice takes the key back.
  VU21ComboBox& tilt = wizard->Dimensions().TiltList();
  ::SendMessageW(wizard->Dimensions().m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kTiltList, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(tilt.m_hWnd));
  // The tilt list already stood on "acs80(13)"; the notification alone, without a new selection,
  // is enough to record the sensor again.
  EXPECT_FALSE(CRigvanePage::SensorPlacements(static_cast<DWORD>(NodeOf(kTilt)), false).IsEmpty());
  EXPECT_TRUE(CRigvanePage::SensorPlacements(static_cast<DWORD>(NodeOf(kDistance)), false).IsEmpty());
  CRigvanePage::ClearSensorPlacements();
}
