// The compactor's setup pages in a running setup wizard on the headless screen, driven by real
// clicks and keys: the display page's rows, arrows and scrolling and what it stores; the units
// and extents page's tabs, units and bounds (the on-screen keypad answered as a user would); the
// options page's choices; and the page list the compactor hands the wizard.
#include "rigvane/compactors/AsphaltCompactorPages.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/AsphaltCompactorQuantity.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Display = CAsphaltCompactorDisplayDlg;
using Units = CAsphaltCompactorUnitsAndExtentsDlg;

// The names as the record stores them. The page shows Stiffness as "ICMV" and the others
// unchanged, so tests compare rows with the shown text and stored lists with these names. Seven
// names fill the display page's seven slots exactly, so this list does not scroll.
const std::vector<std::wstring> kSevenNames = {L"Stiffness", L"Temperature", L"Speed",    L"Frequency",
                                               L"Amplitude", L"Direction",   L"PassCount"};

// A record whose button list (or overlay list) holds these names, the given ones ticked.
XMLAsphaltCompactor RecordWith(const std::vector<std::wstring>& names,
                               const std::vector<std::wstring>& ticked = {}, bool overlay = false)
{
  // A ticked name that is not in `names` has no effect, and the entries keep the order of `names`,
  // whatever the order of `ticked`.
  XMLAsphaltCompactor record;
  std::vector<std::pair<CString, bool>> list;
  for (const std::wstring& name : names) {
    bool on = false;
    for (const std::wstring& t : ticked)
      on = on || t == name;
    list.emplace_back(name.c_str(), on);
  }
  // The group that is not under test gets a single ticked Speed entry. It differs from the main
  // list, so a page that wrote into the wrong group would show up in a comparison.
  record.buttonEntries = overlay ? std::vector<std::pair<CString, bool>>{{L"Speed", true}} : list;
  record.overlayEntries = overlay ? list : std::vector<std::pair<CString, bool>>{{L"Speed", true}};
  return record;
}

std::vector<std::wstring> Names(const std::vector<std::pair<CString, bool>>& list)
{
  std::vector<std::wstring> names;
  for (const auto& e : list)
    names.emplace_back(e.first.GetString());
  return names;
}

std::vector<std::wstring> Ticked(const std::vector<std::pair<CString, bool>>& list)
{
  std::vector<std::wstring> names;
  for (const auto& e : list)
    if (e.second)
      names.emplace_back(e.first.GetString());
  return names;
}

// The sensor hub's factory as the system starts it: none made, the default settings. The pages
// make compactors (for the defaults a file lacks), whose reading reaches the factory.
void ResetHubFactory()
{
  if (vendrak::CSensorFactory::HasInstance())
    vendrak::CSensorFactory::DestroyInstance();
  // The settings go in after the old factory is gone, so that the next one made starts from the
  // defaults and not from what an earlier test left.
  vendrak::CSensorFactory::SetInstanceSettings({});
}

// The page under test between two plain pages of a running wizard on a compactor file; the
// wizard's sensor input is chosen before the page is first shown.
class CompactorPageFixture : public sitepagestest::SitePageFixture {
protected:
  void SetUp() override
  {
    ResetHubFactory();
    SitePageFixture::SetUp();
    NewFile();
  }
  // The reset runs before and after each test, since the pages may have made a factory while the
  // wizard ran. The base teardown comes first, so the reset is the last step.
  void TearDown() override
  {
    SitePageFixture::TearDown();
    ResetHubFactory();
  }
  // Leaves a compactor file without a compactor record; a test that needs one calls Store
  // afterwards. Tests that loop over cases call this again in each pass, so that nothing a page
  // wrote in one case reaches the next.
  void NewFile()
  {
    SitePageFixture::NewFile();
    file = MachineFile(CAsphaltCompactor::StaticIdentifier(), L"Rig");
  }
  void OpenWith(const wchar_t* sensorInput)
  {
    // The lambda keeps the pointer and not a copy of the text, so the text must live until Open
    // has run it. The callers pass literals or entries of a case table.
    Open(false, [sensorInput] { CRigvanePage::m_sensorInput = sensorInput; });
  }
  // Takes the page through a real leave and return: Next moves to the plain page at index 2, the
  // shared input changes while the page under test is inactive, and Back shows it again at index
  // 1. The page must then rebuild itself for the new input.
  void ChangeInputAndReturn(const wchar_t* sensorInput)
  {
    Next();
    ASSERT_EQ(Active(), 2);
    CRigvanePage::m_sensorInput = sensorInput;
    Back();
    ASSERT_EQ(Active(), 1);
  }
  void Store(const XMLAsphaltCompactor& record)
  {
    ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(file.get(), record));
  }
  // Reads the record back from the machine file, not from the page. The check is an EXPECT because
  // an ASSERT cannot be used in a function that returns a value; after a failure the caller gets
  // whatever is in `record`.
  XMLAsphaltCompactor Stored()
  {
    XMLAsphaltCompactor record;
    EXPECT_TRUE(AsphaltCompactorXMLHandler::Extract(file.get(), record));
    return record;
  }
  HWND Item(UINT id) const { return ::GetDlgItem(Page(), static_cast<int>(id)); }
  // IsWindowVisible is also false for a null handle and for a control whose parent is hidden. A
  // false result therefore does not prove that the control exists.
  bool Visible(UINT id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
  std::wstring SheetTitle() const { return Text(SheetHwnd()); }
  // Demands a visible control before it clicks, as a user could not press a hidden one. A failed
  // ASSERT ends this helper alone, and the calling test goes on. The pump afterwards lets the
  // messages the click caused be handled before the test looks at the page.
  void Click(UINT id)
  {
    HWND item = Item(id);
    ASSERT_NE(item, nullptr) << "no control " << id;
    ASSERT_TRUE(::IsWindowVisible(item)) << "control " << id << " is hidden";
    sorviktxtest::ClickCentre(item);
    dlgtest::Pump();
  }
};

// ======================================================================================
// Display page
// ======================================================================================

class CompactorDisplayPage : public CompactorPageFixture {
protected:
  // Makes the page for the button group and keeps a pointer to it for direct queries. Tests call
  // it before OpenWith, and again in every pass of a loop that opens a new wizard.
  Display& MakeButtons() { return *(page = &Make<Display>(Display::ButtonDisplayItems)); }
  // The texts of the visible rows in slot order, with "[x]" for a ticked one.
  std::vector<std::wstring> Rows() const
  {
    // Hidden slots are skipped, so a slot that gives way to a scroll arrow drops out of the
    // result. Nine items at the top of the list give six rows, not seven.
    std::vector<std::wstring> rows;
    for (UINT id : Display::kChecks) {
      if (!Visible(id))
        continue;
      const bool ticked = ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
      rows.push_back((ticked ? L"[x] " : L"") + ItemText(id));
    }
    return rows;
  }
  // The visible rows whose two arrows are shown too.
  int RowsWithArrows() const
  {
    // Each slot adds 1 when both its arrows are visible and 0 otherwise. The slot's check box is
    // not looked at, so a test compares the count with the size of Rows().
    int count = 0;
    for (int i = 0; i < Display::kSlots; ++i)
      count +=
          Visible(Display::kUps[static_cast<size_t>(i)]) && Visible(Display::kDowns[static_cast<size_t>(i)]);
    return count;
  }
  Display* page = nullptr;
};

// The record is the same in all four cases and the input alone decides the rows. With "None" or
// "Generic" the Speed row stands alone and unticked, although the record has Temperature and
// Direction ticked.
TEST_F(CompactorDisplayPage, ACompactionSensorListsEveryItemElseTheSpeedAlone)
{
  const struct {
    const wchar_t* sensorInput;
    std::vector<std::wstring> rows;
  } cases[] = {
      {L"Vendrak",
       {L"ICMV", L"[x] Temperature", L"Speed", L"Frequency", L"Amplitude", L"[x] Direction", L"PassCount"}},
      {L"Dostrel-SLR4",
       {L"ICMV", L"[x] Temperature", L"Speed", L"Frequency", L"Amplitude", L"[x] Direction", L"PassCount"}},
      {L"None", {L"Speed"}},
      {L"Generic", {L"Speed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorInput).GetString());
    NewFile();
    Store(RecordWith(kSevenNames, {L"Temperature", L"Direction"}));
    MakeButtons();
    OpenWith(c.sensorInput);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(RowsWithArrows(), static_cast<int>(c.rows.size()));
    // Seven items fit the seven slots, so neither scroll arrow appears and the page does not count
    // as scrolling. An eighth item would change that.
    EXPECT_FALSE(Visible(Display::kScrollUp));
    EXPECT_FALSE(Visible(Display::kScrollDown));
    EXPECT_FALSE(page->Scrolling());
    Close();
  }
}

// Runs the same steps for both display groups. The hidden items keep their place in the stored
// list but lose their ticks: Temperature and Direction go in ticked, and after the click and Next
// the list has Speed ticked and nothing else.
TEST_F(CompactorDisplayPage, WithTheSpeedAloneLeavingStoresEveryOtherItemAsNotShown)
{
  for (const bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "button");
    NewFile();
    const XMLAsphaltCompactor before = RecordWith(kSevenNames, {L"Temperature", L"Direction"}, overlay);
    Store(before);
    page = &Make<Display>(overlay ? Display::OverlayDisplayItems : Display::ButtonDisplayItems);
    OpenWith(L"None");
    ASSERT_EQ(Rows(), std::vector<std::wstring>{L"Speed"});
    // Speed is the third entry of the record but sits in slot 0 here, because the rows that are
    // shown are packed from the first slot.
    Click(Display::kChecks[0]);
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"[x] Speed"});
    Next();
    const XMLAsphaltCompactor stored = Stored();
    const auto& group = overlay ? stored.overlayEntries : stored.buttonEntries;
    const auto& other = overlay ? stored.buttonEntries : stored.overlayEntries;
    EXPECT_EQ(Names(group), kSevenNames) << "the order stays the record's";
    EXPECT_EQ(Ticked(group), std::vector<std::wstring>{L"Speed"});
    EXPECT_EQ(other, overlay ? before.buttonEntries : before.overlayEntries)
        << "the other group is untouched";
    Close();
  }
}

// Follows one order through the page and the file. A tick belongs to its item and not to its slot:
// ICMV starts ticked in slot 0 and is still ticked in slot 1 after the move.
TEST_F(CompactorDisplayPage, TheArrowsMoveItemsWithinTheListAndTheOrderIsStored)
{
  Store(RecordWith(kSevenNames, {L"Stiffness"}));
  MakeButtons();
  OpenWith(L"Vendrak");
  const std::vector<std::wstring> start = Rows();
  // The ends of the list do not wrap round: Up on the first item and Down on the last leave the
  // order as it was.
  Click(Display::kUps[0]);
  EXPECT_EQ(Rows(), start) << "Up on the first item";
  Click(Display::kDowns[6]);
  EXPECT_EQ(Rows(), start) << "Down on the last item";
  Click(Display::kDowns[0]);  // ICMV below Temperature
  Click(Display::kUps[6]);    // PassCount above Direction
  Click(Display::kChecks[3]); // Frequency ticked
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Temperature", L"[x] ICMV", L"Speed", L"[x] Frequency",
                                               L"Amplitude", L"PassCount", L"Direction"}));
  Next();
  const XMLAsphaltCompactor stored = Stored();
  // The file holds the record's names and not the shown texts, so the row "ICMV" must come back as
  // Stiffness.
  EXPECT_EQ(Names(stored.buttonEntries),
            (std::vector<std::wstring>{L"Temperature", L"Stiffness", L"Speed", L"Frequency", L"Amplitude",
                                       L"PassCount", L"Direction"}));
  EXPECT_EQ(Ticked(stored.buttonEntries), (std::vector<std::wstring>{L"Stiffness", L"Frequency"}));
  Back();
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Temperature", L"[x] ICMV", L"Speed", L"[x] Frequency",
                                               L"Amplitude", L"PassCount", L"Direction"}))
      << "shown again from the record";
}

// While the list scrolls, the first slot gives way to the up arrow once the window has left the
// top, and the last slot to the down arrow until it reaches the end. With the window at item 1,
// items 1 to 7 are in it and items 2 to 6 are shown as rows, counted from 0.
TEST_F(CompactorDisplayPage, NineItemsScrollOneAtATimeBetweenTheArrows)
{
  std::vector<std::wstring> nine = kSevenNames;
  nine.insert(nine.end(), {L"Extra1", L"Extra2"}); // names of no quantity show as they are
  Store(RecordWith(nine));
  MakeButtons();
  OpenWith(L"Vendrak");
  ASSERT_TRUE(page->Scrolling());
  const struct {
    std::vector<std::wstring> rows;
    bool up, down;
  } steps[] = {
      {{L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude", L"Direction"}, false, true},
      {{L"Speed", L"Frequency", L"Amplitude", L"Direction", L"PassCount"}, true, true},
      {{L"Frequency", L"Amplitude", L"Direction", L"PassCount", L"Extra1", L"Extra2"}, true, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    if (i > 0)
      Click(Display::kScrollDown);
    EXPECT_EQ(Rows(), steps[i].rows);
    EXPECT_EQ(Visible(Display::kScrollUp), steps[i].up);
    EXPECT_EQ(Visible(Display::kScrollDown), steps[i].down);
  }
  // Two is the furthest the window goes: nine items less seven slots.
  EXPECT_EQ(page->FirstWindowItem(), 2);
  // At the bottom the down arrow is gone; a scroll from code changes nothing.
  page->OnScrollDown();
  dlgtest::Pump();
  EXPECT_EQ(page->FirstWindowItem(), 2);
  EXPECT_EQ(Rows(), steps[2].rows);
  // The rows act on the items they show: the last row's Down does nothing, slot 2's Up moves.
  Click(Display::kDowns[6]);
  // Slot 6 with the window at item 2 stands for item 8, Extra2, the last of the list. A page that
  // used the slot number as the item number would have acted on item 6, PassCount.
  EXPECT_EQ(Rows(), steps[2].rows);
  Click(Display::kChecks[6]);
  EXPECT_EQ(Rows().back(), L"[x] Extra2");
  Click(Display::kScrollUp);
  Click(Display::kScrollUp);
  // The tick just set on Extra2 is not seen here, as that item is outside the window again, so the
  // rows equal those of the first step.
  EXPECT_EQ(Rows(), steps[0].rows);
  EXPECT_EQ(page->FirstWindowItem(), 0);
}

// Covers scroll state that outlives its list. The window has moved to item 1 when the input
// changes; with one row left it must go back to 0, or the Speed row could fall outside it. The
// tick on Speed survives the round trip.
TEST_F(CompactorDisplayPage, BackFromTheHubWithALongListShowsTheSpeedRowAlone)
{
  std::vector<std::wstring> nine = kSevenNames;
  nine.insert(nine.end(), {L"Extra1", L"Extra2"});
  Store(RecordWith(nine, {L"Speed"}));
  MakeButtons();
  OpenWith(L"Vendrak");
  Click(Display::kScrollDown);
  ASSERT_TRUE(Visible(Display::kScrollUp));
  ChangeInputAndReturn(L"None");
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"[x] Speed"});
  EXPECT_FALSE(Visible(Display::kScrollUp));
  EXPECT_FALSE(Visible(Display::kScrollDown));
  EXPECT_FALSE(page->Scrolling());
  EXPECT_EQ(page->FirstWindowItem(), 0);
}

// Checks that a remembered window position is limited again when the list is read anew. Ten items
// allow positions up to 10 - 7 = 3, eight items up to 8 - 7 = 1.
TEST_F(CompactorDisplayPage, AListThatShrinksKeepsTheWindowInsideIt)
{
  std::vector<std::wstring> ten = kSevenNames;
  ten.insert(ten.end(), {L"Extra1", L"Extra2", L"Extra3"});
  Store(RecordWith(ten));
  MakeButtons();
  OpenWith(L"Vendrak");
  for (int i = 0; i < 3; ++i)
    Click(Display::kScrollDown);
  ASSERT_EQ(page->FirstWindowItem(), 3);
  Next();
  std::vector<std::wstring> eight(ten.begin(), ten.begin() + 8);
  // The shorter list is stored after Next because leaving the page writes the page's own ten
  // items; stored earlier, the eight would be overwritten.
  Store(RecordWith(eight));
  Back();
  EXPECT_EQ(page->FirstWindowItem(), 1);
  // Items 2 to 8 in the window: the first under the scroll-up arrow, the last one shown.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Speed", L"Frequency", L"Amplitude", L"Direction",
                                               L"PassCount", L"Extra1"}));
  EXPECT_TRUE(Visible(Display::kScrollUp));
  EXPECT_FALSE(Visible(Display::kScrollDown));
}

// A display page neither invents items nor makes a record, even with a compaction sensor chosen.
// The units page differs: it writes the compactor's defaults into such a file.
TEST_F(CompactorDisplayPage, WithoutARecordTheListStaysAndNothingIsWritten)
{
  MakeButtons();
  OpenWith(L"Vendrak");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(CString(Display::Title(Display::ButtonDisplayItems)), CString(L"Button Display Items"));
  EXPECT_EQ(SheetTitle(), L"Button Display Items");
  // Taken once the page is open, so the comparison covers the leaving step, where a page with a
  // record would store its list.
  const std::string before = Bytes();
  Next();
  EXPECT_EQ(Bytes(), before);
}

// ======================================================================================
// Units and extents page
// ======================================================================================

// A record as the compactor's defaults make it: units of each quantity, bounds of the test's.
XMLAsphaltCompactor UnitsRecord()
{
  XMLAsphaltCompactor record = RecordWith(kSevenNames);
  // The position of a code in `supported` is its position in the units list on the page, so
  // picking entry 1 for stiffness means code 2. Speed's input code 2 is not among its supported
  // codes: its bounds are held in a unit the list does not offer.
  const struct {
    AsphaltCompactorQuantity q;
    std::vector<int> supported;
    int input, display;
  } units[] = {
      {ACQ_STIFFNESS, {3, 2, 4}, 3, 3}, {ACQ_TEMPERATURE, {1, 2}, 1, 1}, {ACQ_SPEED, {1, 3, 4}, 2, 1},
      {ACQ_FREQUENCY, {1, 2}, 1, 1},    {ACQ_AMPLITUDE, {1}, 1, 1},
  };
  for (const auto& u : units) {
    // A reference into the record: bounds, options and names that are not set here keep the values
    // they have in a fresh record.
    XMLAsphaltCompactorQuantity& q = record.quantities[u.q];
    q.supportedUnits = u.supported;
    q.inputUnits = u.input;
    q.displayUnits = u.display;
  }
  return record;
}

class CompactorUnitsPage : public CompactorPageFixture {
protected:
  // Stores the record before the wizard opens, because the page takes its quantities from the file
  // when it is shown.
  void OpenUnits(const XMLAsphaltCompactor& record, const wchar_t* sensorInput = L"Vendrak")
  {
    Store(record);
    page = &Make<Units>();
    OpenWith(sensorInput);
  }
  // Reads the captions from the tab control itself and not from the page's data, so a tab that was
  // never inserted would be noticed. The buffer takes up to 63 characters.
  std::vector<std::wstring> Tabs()
  {
    std::vector<std::wstring> tabs;
    for (int i = 0; i < page->Tabs().GetItemCount(); ++i) {
      wchar_t text[64] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      page->Tabs().GetItem(i, &item);
      tabs.emplace_back(text);
    }
    return tabs;
  }
  // Selects tab `index` with a click on it.
  void SelectTab(int index)
  {
    // The click matters: a tab control sends no selection-change notice when code sets the
    // selection, so the page would not refill its controls. The rectangle is in the tab control's
    // own client coordinates, which is why the click goes to that window.
    CRect r;
    ASSERT_TRUE(page->Tabs().GetItemRect(index, &r));
    dlgtest::Click(page->Tabs().m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    dlgtest::Pump();
    ASSERT_EQ(page->Tabs().GetCurSel(), index);
  }
  // A click on the bound button; the keypad it opens is answered with `typed` and OK.
  void EnterBound(UINT button, const wchar_t* typed)
  {
    // The script has to exist before the click. The click opens a modal keypad and does not return
    // until that is closed, so no later line here could answer it.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] { sorviktxtest::KeypadAnswers(typed); }});
    Click(button);
    EXPECT_FALSE(script.GaveUp()) << "no keypad came up";
  }
  XMLAsphaltCompactorQuantity& Current()
  {
    // Returns a reference to the page's live quantity, not a copy, so it shows later changes too.
    // If there is no current quantity the failure is recorded and a blank one is returned, which
    // lets the test run on without using a null pointer.
    XMLAsphaltCompactorQuantity* q = page->CurrentQuantity();
    EXPECT_NE(q, nullptr);
    static XMLAsphaltCompactorQuantity none;
    return q ? *q : none;
  }
  // Reads the box's state whether or not it is visible. The bounds test relies on this when it
  // checks the absolute option on the temperature tab, where that box is hidden.
  bool Checked(UINT id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::vector<std::wstring> ComboEntries() { return dlgtest::ComboItems(page->UnitsCombo()); }

  Units* page = nullptr;
};

// Direction and PassCount never get a tab, unlike on the display page, where they have rows. The
// first tab is selected on opening, hence Stiffness with a sensor and Speed without.
TEST_F(CompactorUnitsPage, OneTabPerQuantityAndTheSpeedAloneWithoutASensor)
{
  const struct {
    const wchar_t* sensorInput;
    std::vector<std::wstring> tabs;
  } cases[] = {
      {L"Vendrak", {L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude"}},
      {L"Dostrel-SLR4", {L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude"}},
      {L"None", {L"Speed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorInput).GetString());
    NewFile();
    OpenUnits(UnitsRecord(), c.sensorInput);
    EXPECT_EQ(Tabs(), c.tabs);
    EXPECT_EQ(page->Quantities().size(), c.tabs.size());
    EXPECT_EQ(Current().xmlName, CString(c.tabs.size() == 1 ? L"Speed" : L"Stiffness"));
    EXPECT_EQ(SheetTitle(), L"Units and Extents");
    Close();
  }
}

// The other four quantities must come through a Speed-only visit unchanged. This differs from the
// display page, which unticks the items it does not show.
TEST_F(CompactorUnitsPage, WithoutASensorLeavingRewritesTheSpeedEntryAlone)
{
  XMLAsphaltCompactor before = UnitsRecord();
  before.quantities[ACQ_SPEED].lowerBound = 1.0;
  OpenUnits(before, L"None");
  sorviktxtest::Pick(Page(), Units::kUnits, 1); // mph
  dlgtest::Pump();
  Click(Units::kLowerEnabled);
  Next();
  XMLAsphaltCompactor expected = before;
  expected.quantities[ACQ_SPEED].displayUnits = UNITS_SPEED_MILES_PER_HOUR;
  expected.quantities[ACQ_SPEED].lowerBoundEnabled = true;
  // Compares the whole record, so a change to another quantity or to either display list would
  // fail here as well. Speed's input units also stay as they were; the pick changed the display
  // units.
  EXPECT_EQ(Stored(), expected);
}

TEST_F(CompactorUnitsPage, ControlsFollowTheSelectedTab)
{
  XMLAsphaltCompactor record = UnitsRecord();
  record.quantities[ACQ_SPEED].useAbsoluteValue = true;
  record.quantities[ACQ_TEMPERATURE].upperBoundEnabled = true;
  OpenUnits(record);
  const struct {
    int tab;
    std::vector<std::wstring> units;
    bool absolute, absoluteTicked, upperTicked;
  } cases[] = {
      {1,
       {AsphaltCompactorQuantityTraits<ACQ_TEMPERATURE>::unitName(UNITS_TEMPERATURE_CELSIUS).GetString(),
        AsphaltCompactorQuantityTraits<ACQ_TEMPERATURE>::unitName(UNITS_TEMPERATURE_FAHRENHEIT).GetString()},
       false,
       false,
       true},
      {2, {}, true, true, false},
      {0, {}, false, false, false},
  };
  // The tabs are visited in the order 1, 2, 0, so each visit must also clear what the one before
  // it showed: the upper tick of Temperature, then the absolute option of Speed. An empty `units`
  // skips the comparison of texts but not that of the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    SelectTab(c.tab);
    if (!c.units.empty()) {
      EXPECT_EQ(ComboEntries(), c.units);
    }
    EXPECT_EQ(ComboEntries().size(), Current().supportedUnits.size());
    EXPECT_TRUE(Visible(Units::kLowerBound));
    EXPECT_TRUE(Visible(Units::kUpperEnabled));
    EXPECT_EQ(Visible(Units::kUseAbsolute), c.absolute);
    EXPECT_EQ(Visible(Units::kAbsoluteLabel), c.absolute);
    if (c.absolute) {
      EXPECT_EQ(Checked(Units::kUseAbsolute), c.absoluteTicked);
    }
    EXPECT_EQ(Checked(Units::kUpperEnabled), c.upperTicked);
  }
}

TEST_F(CompactorUnitsPage, BoundsThatWouldCrossAreUndone)
{
  // Temperature (tab 1) and speed (tab 2, with the absolute option) in units without conversion.
  XMLAsphaltCompactor record = UnitsRecord();
  // Makes Speed's input units equal its display units, so a typed -8 is held as -8 and can be
  // compared directly with the table.
  record.quantities[ACQ_SPEED].inputUnits = 1;
  // A change is kept if the enabled bounds still do not cross, and undone otherwise. With the
  // absolute option, sizes count: -8 under 5 is refused as 8 > 5, while -5 under 8 passes as 5 <
  // 8. Equal bounds pass, and so do crossed ones while either is off. The text "x7" counts as 0,
  // so the lower bound goes from 3 to 0.
  const struct {
    const char* what;
    int tab;
    double lower, upper;
    bool lowerOn, upperOn, absolute;
    UINT act; // a bound button (typed into) or a check box (clicked)
    const wchar_t* typed;
    double expectLower, expectUpper;
    bool expectLowerOn, expectUpperOn, expectAbsolute;
  } cases[] = {
      {"lower 10 over upper 5", 1, 0, 5, true, true, false, Units::kLowerBound, L"10", 0, 5, true, true,
       false},
      {"upper 5 under lower 10", 1, 10, 20, true, true, false, Units::kUpperBound, L"5", 10, 20, true, true,
       false},
      {"equal bounds", 1, 0, 5, true, true, false, Units::kLowerBound, L"5", 5, 5, true, true, false},
      {"enabling the upper over crossed values", 1, 10, 5, true, false, false, Units::kUpperEnabled, nullptr,
       10, 5, true, false, false},
      {"enabling the lower over crossed values", 1, 10, 5, false, true, false, Units::kLowerEnabled, nullptr,
       10, 5, false, true, false},
      {"a bound of a disabled pair", 1, 0, 5, true, false, false, Units::kLowerBound, L"10", 10, 5, true,
       false, false},
      {"-8 under 5 by magnitude", 2, 0, 5, true, true, true, Units::kLowerBound, L"-8", 0, 5, true, true,
       true},
      {"-5 under 8 by magnitude", 2, 0, 8, true, true, true, Units::kLowerBound, L"-5", -5, 8, true, true,
       true},
      {"the absolute option over crossing magnitudes", 2, -8, 5, true, true, false, Units::kUseAbsolute,
       nullptr, -8, 5, true, true, false},
      {"the absolute option over consistent magnitudes", 2, -5, 8, true, true, false, Units::kUseAbsolute,
       nullptr, -5, 8, true, true, true},
      {"a keypad text that is no number", 1, 3, 5, true, true, false, Units::kLowerBound, L"x7", 0, 5, true,
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewFile();
    // The record is shared by the cases, so every field a case depends on is set again here.
    // Values left in the other quantity by earlier cases do not matter, as one tab is tested at a
    // time.
    XMLAsphaltCompactorQuantity& q = record.quantities[c.tab == 1 ? ACQ_TEMPERATURE : ACQ_SPEED];
    q.lowerBound = c.lower;
    q.upperBound = c.upper;
    q.lowerBoundEnabled = c.lowerOn;
    q.upperBoundEnabled = c.upperOn;
    q.useAbsoluteValue = c.absolute;
    OpenUnits(record);
    SelectTab(c.tab);
    const std::wstring lowerCaption = ItemText(Units::kLowerBound);
    // A null `typed` marks a check box. EnterBound would wait for a keypad that a check box does
    // not open.
    if (c.typed)
      EnterBound(c.act, c.typed);
    else
      Click(c.act);
    const XMLAsphaltCompactorQuantity& r = Current();
    EXPECT_DOUBLE_EQ(r.lowerBound, c.expectLower);
    EXPECT_DOUBLE_EQ(r.upperBound, c.expectUpper);
    EXPECT_EQ(r.lowerBoundEnabled, c.expectLowerOn);
    EXPECT_EQ(r.upperBoundEnabled, c.expectUpperOn);
    EXPECT_EQ(r.useAbsoluteValue, c.expectAbsolute);
    EXPECT_EQ(Checked(Units::kLowerEnabled), c.expectLowerOn);
    EXPECT_EQ(Checked(Units::kUpperEnabled), c.expectUpperOn);
    EXPECT_EQ(Checked(Units::kUseAbsolute), c.expectAbsolute);
    if (c.act == Units::kLowerBound && c.expectLower == c.lower) {
      EXPECT_EQ(ItemText(Units::kLowerBound), lowerCaption) << "a refused entry leaves the caption";
    }
    const CString shown =
        c.tab == 1
            ? AsphaltCompactorQuantityTraits<ACQ_TEMPERATURE>::format(UNITS_TEMPERATURE_CELSIUS,
                                                                      c.expectLower, 1)
            : AsphaltCompactorQuantityTraits<ACQ_SPEED>::format(UNITS_SPEED_KM_PER_HOUR, c.expectLower, 1);
    if (c.act == Units::kLowerBound && c.expectLower != c.lower) {
      EXPECT_EQ(ItemText(Units::kLowerBound), std::wstring(shown.GetString()))
          << "an accepted entry is shown";
    }
    // What the page keeps is what it writes.
    Next();
    // `r` still refers to the page's own quantity, so this comparison has to come before Close.
    EXPECT_EQ(Stored().quantities[c.tab == 1 ? ACQ_TEMPERATURE : ACQ_SPEED], r);
    Close();
  }
}

// Tests the rule by itself, with no window or file. Sizes are compared only when the option is
// both allowed and switched on: 5 and -8 are then consistent, since 5 < 8, although by value they
// cross.
TEST(CompactorExtents, InconsistentOnlyWhenBothBoundsAreOnAndCross)
{
  // Each ordering comparison with NaN is false, so a bound that is no number must count as
  // consistent on either side. A rule written as "not (lower <= upper)" would turn these two cases
  // round.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double lower, upper;
    bool lowerOn, upperOn, absoluteAllowed, absolute, inconsistent;
  } cases[] = {
      {10, 5, true, true, false, false, true},
      {10, 5, false, true, false, false, false},
      {10, 5, true, false, false, false, false},
      {5, 5, true, true, false, false, false},
      {-8, 5, true, true, true, true, true},
      {-5, 8, true, true, true, true, false},
      {-8, 5, true, true, true, false, false},
      {-8, 5, true, true, false, true, false}, // no option: by value
      {5, -8, true, true, true, true, false},
      {8, -5, true, true, true, true, true},
      {nan, 5, true, true, false, false, false},
      {5, nan, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    XMLAsphaltCompactorQuantity q;
    // Set for each case; the table says nothing about a quantity that has no bounds.
    q.hasBounds = true;
    q.lowerBound = c.lower;
    q.upperBound = c.upper;
    q.lowerBoundEnabled = c.lowerOn;
    q.upperBoundEnabled = c.upperOn;
    q.hasUseAbsoluteValue = c.absoluteAllowed;
    q.useAbsoluteValue = c.absolute;
    EXPECT_EQ(Units::ExtentsInconsistent(q), c.inconsistent)
        << c.lower << " " << c.upper << " " << c.lowerOn << c.upperOn << c.absoluteAllowed << c.absolute;
  }
}

// For stiffness, the list picks the unit the sensor's numbers are in, not a conversion. Input and
// display change together, so a bound of 40 stays 40 and merely gets the new unit's name.
TEST_F(CompactorUnitsPage, AStiffnessUnitMovesInputAndDisplayTogether)
{
  XMLAsphaltCompactor record = UnitsRecord();
  record.quantities[ACQ_STIFFNESS].lowerBound = 40.0;
  record.quantities[ACQ_STIFFNESS].lowerBoundEnabled = true;
  OpenUnits(record);
  ASSERT_EQ(Current().xmlName, CString(L"Stiffness"));
  sorviktxtest::Pick(Page(), Units::kUnits, 1); // the second supported unit, code 2
  dlgtest::Pump();
  EXPECT_EQ(Current().inputUnits, UNITS_DENSITY_MN_PER_M);
  EXPECT_EQ(Current().displayUnits, UNITS_DENSITY_MN_PER_M);
  EXPECT_DOUBLE_EQ(Current().lowerBound, 40.0) << "the number keeps its value";
  EXPECT_EQ(ItemText(Units::kLowerBound), std::wstring(AsphaltCompactorQuantityTraits<ACQ_STIFFNESS>::format(
                                                           UNITS_DENSITY_MN_PER_M, 40.0, 1)
                                                           .GetString()));
  // Another quantity's units change the display alone.
  SelectTab(1);
  sorviktxtest::Pick(Page(), Units::kUnits, 1); // Fahrenheit
  dlgtest::Pump();
  // The bounds are held in the input units. As these stay Celsius, the temperature limits keep
  // their meaning and are converted for display.
  EXPECT_EQ(Current().inputUnits, UNITS_TEMPERATURE_CELSIUS);
  EXPECT_EQ(Current().displayUnits, UNITS_TEMPERATURE_FAHRENHEIT);
}

TEST_F(CompactorUnitsPage, SpeedBoundsAreShownAndEnteredInTheDisplayUnits)
{
  XMLAsphaltCompactor record = UnitsRecord(); // speed held in m/s, shown in km/h
  record.quantities[ACQ_SPEED].lowerBound = 2.5;
  record.quantities[ACQ_SPEED].upperBound = 10.0;
  OpenUnits(record);
  SelectTab(2);
  using Speed = AsphaltCompactorQuantityTraits<ACQ_SPEED>;
  // The expected texts follow from 1 m/s = 3.6 km/h: 2.5 is shown as 9.0 and 10 as 36.0. The typed
  // 18 goes the other way and is held as 18 / 3.6 = 5, compared with a small tolerance because the
  // division need not be exact.
  EXPECT_EQ(ItemText(Units::kLowerBound),
            std::wstring(Speed::format(UNITS_SPEED_KM_PER_HOUR, 9.0, 1).GetString()));
  EXPECT_EQ(ItemText(Units::kUpperBound),
            std::wstring(Speed::format(UNITS_SPEED_KM_PER_HOUR, 36.0, 1).GetString()));
  EXPECT_EQ(std::wstring(page->CurrentQuantityBase()->LowerBoundText(false).GetString()), L"9.00");
  EnterBound(Units::kUpperBound, L"18");
  EXPECT_NEAR(Current().upperBound, 5.0, 1e-9) << "stored in m/s";
  // In miles an hour the same bound shows converted.
  sorviktxtest::Pick(Page(), Units::kUnits, 1);
  dlgtest::Pump();
  // The expected value, about 11.18, comes from the same conversion the traits offer, so the test
  // checks that the page converts from m/s and not from the km/h shown before.
  double mph = 0.0;
  ASSERT_TRUE(Speed::convert(UNITS_SPEED_M_PER_SECOND, UNITS_SPEED_MILES_PER_HOUR, 5.0, mph));
  EXPECT_EQ(ItemText(Units::kUpperBound),
            std::wstring(Speed::format(UNITS_SPEED_MILES_PER_HOUR, mph, 1).GetString()));
}

// With no supported units and -1 for both codes, the page has nothing to convert with. The stored
// 0.4 is shown as 0.00, yet it must not be replaced by that 0 or by the typed 3.
TEST_F(CompactorUnitsPage, AQuantityWithoutUnitsShowsNoneAndIgnoresEntries)
{
  XMLAsphaltCompactor record = UnitsRecord();
  XMLAsphaltCompactorQuantity& amplitude = record.quantities[ACQ_AMPLITUDE];
  amplitude.supportedUnits.clear();
  amplitude.inputUnits = amplitude.displayUnits = -1;
  amplitude.lowerBound = 0.4;
  OpenUnits(record);
  SelectTab(4);
  EXPECT_EQ(ComboEntries(), std::vector<std::wstring>{L"None"});
  EXPECT_EQ(std::wstring(page->CurrentQuantityBase()->LowerBoundText(false).GetString()), L"0.00")
      << "no units: shown as 0";
  sorviktxtest::Pick(Page(), Units::kUnits, 0);
  dlgtest::Pump();
  EnterBound(Units::kLowerBound, L"3");
  // `amplitude` refers to the test's own record and not to the page's, so it still holds the
  // values from before the entries.
  EXPECT_EQ(Current(), amplitude) << "choosing None and typing change nothing";
}

// Two inputs are in play: the file's header governs the compactor that makes the defaults, and the
// wizard's choice governs which tabs appear. That is why all five tabs show although the header
// says "None".
TEST_F(CompactorUnitsPage, AFileWithoutTheRecordGetsTheCompactorsDefaults)
{
  // The header's sensor input keeps the compactor that writes the defaults off the sensor hub.
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  header.CurrentSensorInput = L"None";
  header.CurrentPositionInput = L"Generic";
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  page = &Make<Units>();
  OpenWith(L"Vendrak");
  EXPECT_EQ(Tabs(),
            (std::vector<std::wstring>{L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude"}));
  // Read while the page is still open, so the defaults are in the file as soon as the page is
  // shown and do not wait for Next. The default button list has six names and no PassCount.
  const XMLAsphaltCompactor stored = Stored();
  EXPECT_EQ(Names(stored.buttonEntries),
            (std::vector<std::wstring>{L"Stiffness", L"Temperature", L"Speed", L"Frequency", L"Amplitude",
                                       L"Direction"}));
  SelectTab(2);
  EXPECT_EQ(Current().displayUnits, UNITS_SPEED_KM_PER_HOUR);
  EXPECT_EQ(ComboEntries().size(), 3u);
}

// ======================================================================================
// Page list and options page
// ======================================================================================

std::vector<std::string> Kinds(const std::vector<CRigvanePage*>& pages)
{
  // A null entry or a page of another type becomes "?", so an unexpected page shows up in a
  // comparison instead of being passed over.
  std::vector<std::string> kinds;
  for (CRigvanePage* p : pages) {
    if (dynamic_cast<CGPSImplementDlg*>(p))
      kinds.push_back("antenna");
    else if (dynamic_cast<CGPSCommsDlg*>(p))
      kinds.push_back("comms");
    else if (dynamic_cast<CGPSPrecisionsDlg*>(p))
      kinds.push_back("precisions");
    else if (dynamic_cast<CGNSSRadioDlg*>(p))
      kinds.push_back("radio");
    else if (dynamic_cast<Units*>(p))
      kinds.push_back("units");
    else if (auto* d = dynamic_cast<Display*>(p))
      kinds.push_back(d->Group() == Display::ButtonDisplayItems ? "buttons" : "overlay");
    else
      kinds.push_back("?");
  }
  return kinds;
}

TEST(CompactorPageList, ByReceiverAndPositionInput)
{
  const CString gps = CGPS::StaticIdentifier();
  const CString codeDifferential = CHalvexCodeDifferentialGPS::StaticIdentifier();
  const CString sbas = CHalvexSBASGPS::StaticIdentifier();
  using K = std::vector<std::string>;
  // These three pages end the list for every receiver and input, so the table below spells out
  // just the pages before them.
  const K tail = {"units", "buttons", "overlay"};
  const auto with = [&](K head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Without an options page the list has the comms page and no radio page. With one, comms appears
  // for "Generic" input. The radio page is there for the plain and code-differential receivers,
  // except with "Vendrak", and not for the SBAS receiver.
  const struct {
    CString sensorId;
    const wchar_t* positionInput;
    bool options;
    K kinds;
  } cases[] = {
      {gps, L"Hublen", false, with({"antenna", "comms", "precisions"})},
      {gps, L"Generic", true, with({"antenna", "comms", "precisions", "radio"})},
      {gps, L"Hublen", true, with({"antenna", "precisions", "radio"})},
      {gps, L"Vendrak", true, with({"antenna", "precisions"})},
      {codeDifferential, L"Dostrel", true, with({"antenna", "precisions", "radio"})},
      {sbas, L"Dostrel", true, with({"antenna", "precisions"})},
      {sbas, L"Generic", true, with({"antenna", "comms", "precisions"})},
  };
  CAsphaltCompactor compactor;
  std::unique_ptr<CMachineOptionsDlg> options(compactor.GetOptionsPage(gps, SMP_BODY));
  ASSERT_NE(dynamic_cast<CAsphaltCompactorOptionsDlg*>(options.get()), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CStringA(c.sensorId).GetString()) + " " + CStringA(c.positionInput).GetString());
    // The position input is shared by all pages, so it is cleared before each case and then set.
    // The reset after the loop keeps the last case's value from reaching later tests.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_positionInput = c.positionInput;
    // The list starts with a leftover null entry. The expected kinds begin with "antenna", so
    // GetSetupPages must replace what it is given and not append to it.
    std::vector<CRigvanePage*> pages{nullptr};
    compactor.GetSetupPages(pages, c.sensorId, SMP_BODY, c.options ? options.get() : nullptr);
    // The caller owns the pages. They are handed to unique_ptrs before the first check that can
    // end the test, so that an early return still frees them.
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(Kinds(pages), c.kinds);
    auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages.front());
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->m_titleID, 13261u);
    EXPECT_EQ(antenna->m_gpsName, CString(L"Body"));
    EXPECT_EQ(antenna->m_gpsType, c.sensorId);
    EXPECT_EQ(antenna->m_mountedOn, CString(L"Body"));
    EXPECT_EQ(antenna->m_implementName, CString(L"Asphalt Compactor Roller"));
    EXPECT_EQ(antenna->m_antennaName, CString(L"Asphalt Compactor Roller"));
    EXPECT_EQ(antenna->m_implementType, CString(L"CompactorDrum"));
    EXPECT_EQ(antenna->m_bitmapID, 13044u);
    EXPECT_EQ(antenna->m_insideLabel, CString(L"Left(2)"));
    EXPECT_EQ(antenna->m_behindLabel, CString(L"Behind(3)"));
    for (CRigvanePage* p : pages) {
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(p)) {
        EXPECT_EQ(radio->m_gpsName, CString(L"Body"));
        EXPECT_EQ(radio->m_gpsType, c.sensorId);
        EXPECT_EQ(radio->m_implementName, CString(L"Asphalt Compactor Roller"));
      }
      if (auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(p)) {
        EXPECT_EQ(precisions->m_gpsName, CString(L"Body"));
        EXPECT_EQ(precisions->m_gpsType, c.sensorId);
      }
    }
  }
  CRigvanePage::ResetSharedState();
}

// The compactor's own options page in a wizard on a compactor file: the first page's Next asks
// the factory for it.
class CompactorOptionsPage : public setuptest::SetupWizardFixture {
protected:
  // Gives the file a receiver type and a mount point but no position or sensor input, so the
  // options page has to choose its own starting values. A failed ASSERT here keeps the test body
  // from running.
  void SetUp() override
  {
    ResetHubFactory();
    SetupWizardFixture::SetUp();
    file = MachineFile(CAsphaltCompactor::StaticIdentifier(), L"Roller 1");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Body";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
  }
  void TearDown() override
  {
    SetupWizardFixture::TearDown();
    ResetHubFactory();
  }
  // The wizard is opened modeless so that control returns to the test, which then drives it. The
  // cast gives null for any other page, and the ASSERT reports this before `page` is used.
  void OpenOnOptions(bool newMachine)
  {
    StartWizard(L"Roller 1", newMachine);
    OpenModeless();
    PressNext();
    page = dynamic_cast<CAsphaltCompactorOptionsDlg*>(ActivePage());
    ASSERT_NE(page, nullptr) << "the second page is the compactor's options page";
  }
  std::wstring Shown(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  void Choose(UINT id, const wchar_t* text)
  {
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    // The whole text has to match. A search by prefix could stop at the wrong entry, as
    // "Dostrel/Farnook" and "Dostrel (UHF/SS)" begin alike.
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sorviktxtest::Pick(page->m_hWnd, id, item);
    dlgtest::Pump();
  }
  XMLMachine Parameters()
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  CAsphaltCompactorOptionsDlg* page = nullptr;
};

TEST_F(CompactorOptionsPage, ANewFileStartsFromTheHubWhereTheListsOfferIt)
{
  OpenOnOptions(true);
  CString title;
  ::GetWindowTextW(SheetWindow(), title.GetBuffer(128), 128);
  // The API call writes straight into the string's buffer; ReleaseBuffer then sets the length from
  // the terminating null.
  title.ReleaseBuffer();
  EXPECT_EQ(title, CString(L"Compacting Roller"));
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, 14533)), L"Position Input :");
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, 14625)), L"Sensor Input :");
  // The position list has no hub: its first entry; with it the hub's sensor input is excluded.
  EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), L"Hublen");
  EXPECT_EQ(dlgtest::ComboItems(page->AuxiliarySystemCombo()),
            (std::vector<std::wstring>{L"None", L"Farnook"}));
  Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel/Farnook");
  // The hub's sensor input is shown by string 13993, the same text as that position input.
  EXPECT_EQ(dlgtest::ComboItems(page->AuxiliarySystemCombo()),
            (std::vector<std::wstring>{L"None", L"Farnook", L"Dostrel/Farnook"}));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CMachineOptionsDlg::kControlInterface)));
}

TEST_F(CompactorOptionsPage, StoredChoicesAreShownAndEmptyOnesStartFromTheHub)
{
  const struct {
    const wchar_t* position;
    const wchar_t* sensor;
    const wchar_t* shownPosition;
    const wchar_t* shownSensor;
  } cases[] = {
      {L"", L"", L"Hublen", L"None"},                    // no hub position input; the hub sensor ruled out
      {L"Dostrel", L"", L"Dostrel/Farnook", L"Dostrel/Farnook"}, // the hub sensor (13993) where offered
      {L"Dostrel", L"Dostrel-SLR4", L"Dostrel/Farnook", L"Farnook"},
      {L"Dostrel-UHF/SS", L"Vendrak", L"Dostrel (UHF/SS)", L"None"}, // ruled out with that input
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.position).GetString() + std::string(" ") + CStringA(c.sensor).GetString());
    // Closes the previous case's wizard before its file is replaced. In the first pass no wizard
    // has been opened yet.
    CloseWizard();
    file = MachineFile(CAsphaltCompactor::StaticIdentifier(), L"Roller 1");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Body";
    header.CurrentPositionInput = c.position;
    header.CurrentSensorInput = c.sensor;
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    OpenOnOptions(false);
    EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), c.shownPosition);
    EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), c.shownSensor);
  }
}

// Follows a choice on the options page through to the later pages: the shown text is turned into
// the stored name, which goes into the file and into the shared input that the units and display
// pages read. "Farnook" is stored as "Dostrel-SLR4" and brings the full lists; "None" leaves Speed
// alone.
TEST_F(CompactorOptionsPage, TheChosenSensorInputShapesThePagesAfterIt)
{
  const struct {
    const wchar_t* sensorText;
    const wchar_t* stored;
    std::vector<std::wstring> tabs, rows;
  } cases[] = {
      {L"Farnook",
       L"Dostrel-SLR4",
       {L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude"},
       {L"ICMV", L"Temperature", L"Speed", L"Frequency", L"Amplitude", L"Direction"}},
      {L"None", L"None", {L"Speed"}, {L"Speed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorText).GetString());
    CloseWizard();
    file = MachineFile(CAsphaltCompactor::StaticIdentifier(), L"Roller 1");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Body";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    OpenOnOptions(true);
    // The position input goes first because the entries offered for the sensor input depend on it.
    Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel/Farnook");
    Choose(CMachineOptionsDlg::kAuxiliarySystem, c.sensorText);
    PressNext();
    const XMLMachine parameters = Parameters();
    EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Dostrel"));
    EXPECT_EQ(parameters.CurrentSensorInput, CString(c.stored));
    EXPECT_EQ(CRigvanePage::m_sensorInput, CString(c.stored));
    // Skips the first page and the options page, which come before the pages the compactor adds.
    std::vector<CRigvanePage*> after(CRigvanePage::m_pages.begin() + 2, CRigvanePage::m_pages.end());
    if (!after.empty() && !dynamic_cast<CGPSImplementDlg*>(after.front()))
      after.erase(after.begin()); // the completed page, when the list keeps it last
    std::vector<CRigvanePage*> family;
    for (CRigvanePage* p : after)
      if (Kinds({p}).front() != "?")
        family.push_back(p);
    // The indexes 3 and 4 used below rest on this exact order, so a mismatch has to end the test
    // here.
    ASSERT_EQ(Kinds(family),
              (std::vector<std::string>{"antenna", "precisions", "radio", "units", "buttons", "overlay"}));
    // The units page and the button display page as the sheet shows them.
    auto* units = dynamic_cast<Units*>(family[3]);
    auto* buttons = dynamic_cast<Display*>(family[4]);
    // The units page is shown before the display page, as in the wizard. This file starts without
    // a compactor record; the units page writes the defaults, while a display page without a
    // record has no items to list.
    Sheet()->SetActivePage(units);
    dlgtest::Pump();
    ASSERT_EQ(ActivePage(), units);
    std::vector<std::wstring> tabs;
    for (const auto& [key, quantity] : units->Quantities())
      tabs.emplace_back(quantity->Record().displayName.GetString());
    EXPECT_EQ(tabs, c.tabs);
    Sheet()->SetActivePage(buttons);
    dlgtest::Pump();
    ASSERT_EQ(ActivePage(), buttons);
    // The rows come from the default record, so the full list ends with Direction and has no
    // PassCount, unlike the seven-name records of the display page tests.
    std::vector<std::wstring> rows;
    for (const Display::DisplayItem& item : buttons->Items())
      rows.emplace_back(item.text.GetString());
    EXPECT_EQ(rows, c.rows);
  }
}

} // namespace
