// The dozer production's commands that need no production run: the dozer dimensions dialog over
// the settings' dozer list, and a project grid split by an alignment's centre line from the mine
// menu's "Apply Pivot To Grid".
#include "velmora/dialogs/DozerDimensionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
// Tests the dozer dialogs and the pivot command by working their controls with injected mouse and
// keyboard input on a headless display. WhileModal queues the steps, then opens the window; the
// helpers find controls in whatever window is active, so they work only inside such steps. Values
// read there are kept in locals and checked after the window has closed. The fixtures put units,
// input state and profile values back, since these outlive a single test. The later half adds the
// production's colours, stored in the application profile, and the results dialog, filled from
// grids and dozers made by hand.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

// Its own namespace: the test files are compiled together in batches.
namespace dozer_production_test {
namespace {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

// Looks in the active window, so the result depends on which dialog is up at the moment of the
// call. It is null when that window has no such control.
HWND Item(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

std::wstring TextOf(int id)
{
  // Zeroed so that a failed read gives an empty string. Longer texts are cut at 255 characters.
  wchar_t text[256] = {};
  ::GetWindowTextW(Item(id), text, 256);
  return text;
}

// Clicks the middle of the control in screen coordinates, as a user would, so the control has to
// be visible and uncovered at that point.
void Press(int id)
{
  RECT r{};
  ::GetWindowRect(Item(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The edit's text replaced by typed text.
void Type(int id, const wchar_t* text)
{
  ::SetFocus(Item(id));
  ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
  // The first character replaces the selected text. An empty string would type nothing and leave
  // the old text in place.
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

// An entry of a list chosen with the keyboard: Home, then Down `item` times.
void Choose(int id, int item)
{
  ::SetFocus(Item(id));
  // Home makes the start the first entry whatever was selected before, so `item` counts from zero.
  platform::gui::InjectKeyPress(VK_HOME);
  for (int i = 0; i < item; ++i)
    platform::gui::InjectKeyPress(VK_DOWN);
}

std::vector<std::wstring> ComboEntries(int id)
{
  std::vector<std::wstring> entries;
  const int n = static_cast<int>(::SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // CB_GETLBTEXT is not told the size of the buffer, so entries have to stay below 128
    // characters.
    wchar_t text[128] = {};
    ::SendMessageW(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

int ComboSelection(int id)
{
  // Counts from zero; CB_ERR, which is -1, means that nothing is selected.
  return static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
}

// A dozer record of the settings with the given number, description and six distances.
DozerDimensions Dozer(int number, const wchar_t* description, std::array<double, 6> d, bool active = false)
{
  DozerDimensions record;
  record.number = number;
  record.description = description;
  // In the order of the settings: from the ground, left, right, from the blade, from the rear,
  // height.
  record.dimensions = d;
  record.active = active ? 1 : 0;
  return record;
}

// Gives a test its own settings, so dozers stored in one test do not reach the next. The unit
// settings are shared by the process and are saved and restored around it.
class DozerProductionCommands : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1000, 700);
    platform::gui::ResetInputState();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // Taken before the setters below change the shared units, so that TearDown can put them back.
    saved = CQuantityUnits::LocalInstance();
    units.EnablePopUps(0);
    // The dialogs show and read distances in the current unit. Metres make a typed 2 a stored 2.0
    // and keep the expected texts independent of earlier tests.
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVolume(volume_CubicMeters);
  }
  void TearDown() override
  {
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // Comes after the assignment above, which still reads from this object.
    CQuantityUnits::DestroyLocalInstance(saved);
    DocFixture::TearDown();
  }
  // Runs the steps while the modal window that `open` starts is up.
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The steps have to be handed over first, because `open` does not return until the window has
    // closed.
    script.Run(steps);
    open();
    // Fails the test if the script stopped waiting before its steps were through.
    EXPECT_FALSE(script.GaveUp());
  }
  // Counts exact matches among the recorded messages, so a test can tell a message shown once from
  // one shown twice.
  int Shown(const std::wstring& text) const
  {
    int n = 0;
    for (const std::wstring& m : Messages())
      n += m == text;
    return n;
  }

  CAppSettings settings;
  CQuantityUnits* saved = nullptr;
};

} // namespace

TEST_F(DozerProductionCommands, TheListRunsInIdOrderAndOpensOnTheActiveDozer)
{
  // Stored as 100, 7, 12 and expected as 7, 12, 100. An order by text would put 100 first.
  settings.StoreDozer(Dozer(100, L"D11 north", {1, 1, 1, 1, 4, 3}));
  settings.StoreDozer(Dozer(7, L"D6 spare", {1, 1, 1, 1, 4, 3}));
  settings.StoreDozer(Dozer(12, L"D10 east pit", {1.5, 1.2, 1.8, 2.0, 3.5, 3.2}, true));
  CDozerDimensionsDlg dialog(settings, CQuantityUnits::Instance());
  std::vector<std::wstring> entries;
  int selected = -1;
  std::wstring description, length, width, id;
  // The controls are read in a first step and the dialog is closed in the next, as their contents
  // cannot be read once it has gone.
  WhileModal({[&] {
                entries = ComboEntries(IDC_DD_RADIO_ID);
                selected = ComboSelection(IDC_DD_RADIO_ID);
                description = TextOf(IDC_DD_DESCRIPTION);
                length = TextOf(IDC_DD_LENGTH);
                width = TextOf(IDC_DD_WIDTH);
              },
              [] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], std::wstring(CDozerDimensionsDlg::ItemText(Dozer(7, L"D6 spare", {})).GetString()));
  EXPECT_NE(entries[1].find(L"12 - D10 east pit"), std::wstring::npos);
  EXPECT_NE(entries[2].find(L"100 - D11 north"), std::wstring::npos);
  // Dozer 12 is the second of the three in number order, index 1.
  EXPECT_EQ(selected, 1) << "the active dozer";
  EXPECT_EQ(description, L"D10 east pit");
  EXPECT_EQ(dialog.Current().number, 12);
  // The dialog shows sums of the stored distances: 2.0 + 3.5 = 5.5 for the length and 1.2 + 1.8 =
  // 3 for the width.
  EXPECT_NE(length.find(L"5.5"), std::wstring::npos) << "from the blade plus from the rear: " << std::string(length.begin(), length.end());
  EXPECT_NE(width.find(L"3"), std::wstring::npos) << "left plus right";
}

TEST_F(DozerProductionCommands, ANewDozerIsSavedOnlyWithEveryDistanceAndStoresItsRightSide)
{
  settings.StoreDozer(Dozer(3, L"D8", {1, 1, 1, 1, 4, 3}));
  CDozerDimensionsDlg dialog(settings, CQuantityUnits::Instance());
  // The first OK finds empty fields, so it brings the message and leaves the dialog open for the
  // typing that follows. The second OK stores the dozer and closes it.
  WhileModal({[] { Press(IDC_DD_NEW); },
              [] { Press(IDOK); },  // nothing typed yet: refused
              [] { Type(IDC_DD_DESCRIPTION, L"D9 haul"); }, [] { Type(IDC_DD_FROM_BLADE, L"2"); },
              [] { Type(IDC_DD_FROM_LEFT, L"1.2"); }, [] { Type(IDC_DD_FROM_GROUND, L"3.1"); },
              [] { Type(IDC_DD_LENGTH, L"6"); }, [] { Type(IDC_DD_WIDTH, L"3"); },
              [] { Type(IDC_DD_HEIGHT, L"3.5"); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(Shown(L"Null value not allowed"), 1);
  EXPECT_EQ(Shown(L"Data for Dozer #4 was added !"), 1);
  DozerDimensions stored;
  // The new dozer gets the number after the highest one stored, 3 + 1 = 4.
  ASSERT_TRUE(settings.FindDozerDimensions(4, stored));
  EXPECT_EQ(stored.description, L"D9 haul");
  EXPECT_DOUBLE_EQ(stored.dimensions[0], 3.1);
  EXPECT_DOUBLE_EQ(stored.dimensions[1], 1.2);
  // The dialog takes the full width but the record holds two sides. The margin allows for 3.0 -
  // 1.2 not being exactly 1.8 in binary.
  EXPECT_NEAR(stored.dimensions[2], 1.8, 1e-12) << "width 3.0 less 1.2 from the left";
  EXPECT_DOUBLE_EQ(stored.dimensions[3], 2.0);
  // The length is split in the same way: 6 less 2 from the blade leaves 4 from the rear.
  EXPECT_DOUBLE_EQ(stored.dimensions[4], 4.0);
  EXPECT_DOUBLE_EQ(stored.dimensions[5], 3.5);
}

TEST_F(DozerProductionCommands, NewAndDeleteChangeTheListAtOnceEvenWhenCancelled)
{
  settings.StoreDozer(Dozer(1, L"A", {1, 1, 1, 1, 4, 3}));
  settings.StoreDozer(Dozer(2, L"B", {1, 1, 1, 1, 4, 3}));
  settings.StoreDozer(Dozer(5, L"C", {1, 1, 1, 1, 4, 3}, true));
  CDozerDimensionsDlg dialog(settings, CQuantityUnits::Instance());
  int afterDelete = -1;
  std::vector<std::wstring> left;
  WhileModal({[] { Press(IDC_DD_DELETE); },  // the active, last item
              [&] {
                afterDelete = ComboSelection(IDC_DD_RADIO_ID);
                left = ComboEntries(IDC_DD_RADIO_ID);
              },
              [] { Press(IDC_DD_NEW); }, [] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(left.size(), 2u);
  // The deleted dozer was at index 2 of three, so the selection moves back to index 1, the last of
  // the two left.
  EXPECT_EQ(afterDelete, 1) << "the new last item";
  DozerDimensions found;
  EXPECT_FALSE(settings.FindDozerDimensions(5, found));
  // The new number is 6, not 3: it follows the 5 that was deleted in the same dialog.
  EXPECT_TRUE(settings.FindDozerDimensions(6, found)) << "the new dozer stays although cancelled";
}

TEST_F(DozerProductionCommands, AnEmptyListSaysSoAndStillTakesANewDozer)
{
  CDozerDimensionsDlg dialog(settings, CQuantityUnits::Instance());
  WhileModal({[] { Press(IDC_DD_NEW); }, [] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(Shown(L"No Dozers in Ini file."), 1);
  // The list starts empty and the dialog is cancelled, so the one dozer here was added by New
  // itself.
  EXPECT_EQ(settings.Dozers().size(), 1u);
}

TEST_F(DozerProductionCommands, ADozerSavedAfterItsDeleteComesBackWhole)
{
  settings.StoreDozer(Dozer(9, L"D10", {1.5, 1.2, 1.8, 2.0, 3.5, 3.2}, true));
  CDozerDimensionsDlg dialog(settings, CQuantityUnits::Instance());
  // Deleting the sole dozer leaves its values in the fields, and OK then stores them again.
  WhileModal({[] { Press(IDC_DD_DELETE); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  DozerDimensions found;
  ASSERT_TRUE(settings.FindDozerDimensions(9, found)) << "stored under its own number";
  EXPECT_EQ(found.description, L"D10");
  EXPECT_DOUBLE_EQ(found.dimensions[4], 3.5);
  // Stored once: OK brings the deleted record back without adding a second one.
  EXPECT_EQ(settings.Dozers().size(), 1u);
}

TEST_F(DozerProductionCommands, ApplyPivotToGridSplitsTheChosenGridAndMakesItCurrent)
{
  auto doc = NewDocument(L".ms3");
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = *doc->Project();
  EXPECT_FALSE(doc->Enabled(ID_APPLY_PIVOT_TO_GRID)) << "no grid, no alignment";
  for (const wchar_t* name : {L"Pad", L"Stockpile"}) {
    auto* grid = new CGeoZGrid;
    // Six columns by four rows of 1 m cells, with columns at east 0 ... 5.
    grid->SetGrid(0.0, 0.0, 0.0, 1.0, 6, 4);
    const float z = 5.0f;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j)
        grid->SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
    grid->SetName(CString(name));
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  }
  auto* road = new CGeoRoad;
  // The line starts 10 m south of the grid and runs 30 m north along east 2.5, past all four rows.
  // Columns 0 ... 2 lie on one side of it and 3 ... 5 on the other.
  roadtest::RoadBuilder(*road, -10.0, 2.5, 0.0).Line(30.0);
  road->SetName(CString(L"Haul"));
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  // Sets the starting point for both halves of the test: choosing this grid again must do nothing,
  // and choosing the other one must also change the index.
  project.SetCurrentGridIndex(0);
  project.SetCurrentAlignmentIndex(0);
  ASSERT_TRUE(doc->Enabled(ID_APPLY_PIVOT_TO_GRID));

  // The current grid and alignment chosen: nothing is done.
  WhileModal({[] { Choose(IDC_GT_GRIDS, 0); }, [] { Choose(IDC_GT_PIVOT_LINES, 0); }, [] { Press(IDOK); }},
             [&] { doc->Command(ID_APPLY_PIVOT_TO_GRID); });
  // Pad is the current grid already, so the dialog's OK leaves its flags and the document's
  // modified state alone.
  EXPECT_EQ(project.Grid(0)->GridFlags(0, 0), 0u);
  EXPECT_FALSE(doc->IsModified());

  // The other grid ("Stockpile" sorts after "Pad").
  WhileModal({[] { Choose(IDC_GT_GRIDS, 1); }, [] { Choose(IDC_GT_PIVOT_LINES, 0); }, [] { Press(IDOK); }},
             [&] { doc->Command(ID_APPLY_PIVOT_TO_GRID); });
  EXPECT_EQ(project.CurrentGridIndex(), 1);
  CGeoZGrid& split = *project.Grid(1);
  EXPECT_TRUE(split.GridFlags(0, 0) & kPushCellPivotLine);
  // Compares the two ends with each other, so the test does not fix which side of the line carries
  // the bit.
  EXPECT_NE(split.GridFlags(0, 0) & kPushCellPivotSide, split.GridFlags(5, 0) & kPushCellPivotSide)
      << "the two ends of a row lie on either side of the line at east 2.5";
  // Splitting a grid changes flags; the elevations stay as they were.
  EXPECT_DOUBLE_EQ(split.GridElevation(5, 3), 5.0);
  EXPECT_TRUE(doc->IsModified());
}

// The pivot line applied to a grid is an undo step of its own: Undo takes back only it (the
// change before stays), Redo gives it back, and undoing a later change keeps it.
TEST_F(DozerProductionCommands, ApplyPivotToGridIsAnUndoStepOfItsOwn)
{
  auto doc = NewDocument(L".ms3");
  ASSERT_NE(doc, nullptr);
  CQJ3File& project = *doc->Project();
  for (const wchar_t* name : {L"Pad", L"Stockpile"}) {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(0.0, 0.0, 0.0, 1.0, 6, 4);
    const float z = 5.0f;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j)
        grid->SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
    grid->SetName(CString(name));
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  }
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, -10.0, 2.5, 0.0).Line(30.0);
  road->SetName(CString(L"Haul"));
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentGridIndex(0);
  project.SetCurrentAlignmentIndex(0);
  // Records the two grids and the road as a step of their own. Undoing the pivot must come back to
  // this state and not to the empty project.
  doc->PushUndoState(IDS_UNDO_IMPORT_GRID, IDS_REDO_IMPORT_GRID);
  // Asks the project for the grid on each call instead of holding a pointer to it, because Undo
  // and Redo may put other objects in its place.
  const auto pivoted = [&] { return (project.Grid(1)->GridFlags(0, 0) & kPushCellPivotLine) != 0; };

  WhileModal({[] { Choose(IDC_GT_GRIDS, 1); }, [] { Choose(IDC_GT_PIVOT_LINES, 0); }, [] { Press(IDOK); }},
             [&] { doc->Command(ID_APPLY_PIVOT_TO_GRID); });
  ASSERT_TRUE(pivoted());

  // A later change, undone, goes back to the project as the pivot left it.
  project.Grid(0)->SetName(CString(L"Renamed"));
  // The rename becomes the third step, so the first Undo below must stop at the pivot and the
  // second at the imported grids.
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  doc->Undo();
  ASSERT_EQ(project.NumberOfGrids(), 2);
  EXPECT_TRUE(pivoted()) << "undoing the later change took the pivot line with it";
  EXPECT_EQ(project.CurrentGridIndex(), 1);

  doc->Undo();
  ASSERT_EQ(project.NumberOfGrids(), 2) << "Undo took the grids made before the pivot";
  EXPECT_FALSE(pivoted());
  // The current grid belongs to the step too: Undo returns it from Stockpile to Pad, and Redo
  // moves it forward again.
  EXPECT_EQ(project.CurrentGridIndex(), 0);
  doc->Redo();
  EXPECT_TRUE(pivoted()) << "Redo did not bring the pivot line back";
  EXPECT_EQ(project.CurrentGridIndex(), 1);
}

} // namespace dozer_production_test

// ----- The production's colours and results ------------------------------------------------------

#include "platform/mfc/WinApp.h"
#include "velmora/dialogs/DozerProductionColorsDlg.h"
#include "velmora/dialogs/DozerProductionResultsDlg.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerProductionColors.h"
#include "velmora/tests/PushGridFixture.h"

#include <memory>

namespace dozer_production_test {
namespace {

// Adds an application object, whose profile holds the colours, and clears their section before and
// after a test so that stored values do not leak between tests.
class DozerProductionColours : public DozerProductionCommands {
protected:
  void SetUp() override
  {
    DozerProductionCommands::SetUp();
    app = std::make_unique<CWinAppEx>(TRUE);
    app->SetRegistryKey(L"Halvex");
    // A null entry name deletes the whole section. The registry key has to be set first, as it
    // decides where the profile lives.
    app->WriteProfileString(CDozerProductionColors::kSection, nullptr, nullptr);  // no values left from before
  }
  void TearDown() override
  {
    // Done while the application still exists, since the profile is reached through it.
    app->WriteProfileString(CDozerProductionColors::kSection, nullptr, nullptr);
    app.reset();
    DozerProductionCommands::TearDown();
  }
  std::unique_ptr<CWinAppEx> app;
};

// Returns the texts of one row from left to right, with as many cells as the header has columns.
// Without a header the result is empty.
std::vector<std::wstring> ListRow(int id, int row)
{
  std::vector<std::wstring> cells;
  HWND list = Item(id);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    wchar_t text[64] = {};
    LVITEMW item{};
    // Sub-item 0 is the row's own text; the further columns count from 1.
    item.iSubItem = c;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    cells.emplace_back(text);
  }
  return cells;
}

// Reads the header control directly, so a test can check the columns of a list that has no rows.
std::vector<std::wstring> ListHeadings(int id)
{
  std::vector<std::wstring> headings;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(Item(id), LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    wchar_t text[64] = {};
    HDITEMW item{};
    // Asks for the text alone, and the message fills the buffer given here.
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    headings.emplace_back(text);
  }
  return headings;
}

} // namespace

TEST_F(DozerProductionColours, AnEmptyProfileGivesTheDefaultsAndSavingWritesAllTen)
{
  CDozerProductionColors colours;
  // A value that is not the default, so the check after Load proves that Load replaced it.
  colours[CDozerProductionColors::kCut] = 1;
  ASSERT_TRUE(colours.Load());
  EXPECT_EQ(colours[CDozerProductionColors::kCut], RGB(0, 255, 255));
  EXPECT_EQ(colours[CDozerProductionColors::kBoundary], RGB(255, 0, 128));
  EXPECT_EQ(colours[CDozerProductionColors::kUnknownPoint], RGB(255, 128, 255));
  ASSERT_TRUE(colours.Save());
  for (int c = 0; c < CDozerProductionColors::kColourCount; ++c) {
    const auto colour = static_cast<CDozerProductionColors::Colour>(c);
    // The fallback -1 differs from the default colours, so a value that Save left out fails the
    // comparison.
    EXPECT_EQ(app->GetProfileInt(CDozerProductionColors::kSection, CDozerProductionColors::ValueName(colour), -1),
              static_cast<UINT>(CDozerProductionColors::DefaultColour(colour)))
        << std::wstring(CDozerProductionColors::ValueName(colour)).size();
  }
}

TEST_F(DozerProductionColours, ACellTakesTheColourOfItsFlags)
{
  CDozerProductionColors colours;
  using C = CDozerProductionColors;
  // Indexed by the low four flag bits. Flags 12, the pivot side untouched, take the pivot side's
  // colour, 13 takes the fill rehandle's and 15 the cut's.
  const C::Colour expected[16] = {C::kUnknownPoint, C::kFill, C::kCut, C::kCut, C::kOtherSide, C::kFill,
                                  C::kCutRehandle,  C::kCutRehandle, C::kUnknownPoint, C::kFill, C::kCut,
                                  C::kCut,          C::kPivotSide,   C::kFillRehandle,  C::kCut,  C::kCut};
  // The two higher bits set in each call must not change the colour.
  for (std::uint32_t flags = 0; flags < 16; ++flags)
    EXPECT_EQ(colours.CellColour(flags | 0x30), colours[expected[flags]]) << "flags " << flags;
}

TEST_F(DozerProductionColours, OptionsSavesThePickedColoursOnOkOnly)
{
  auto doc = NewDocument(L".ms3");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->Enabled(ID_PRODUCTION_OPTIONS));
  // Written before the dialog opens, to show that the dialog starts from the profile and not from
  // the defaults.
  app->WriteProfileInt(CDozerProductionColors::kSection, L"Fill Color", 0x123456);
  COLORREF shownFill = 0;
  // The picker's colour as the colour popup sets it: the notification the dialog reads back.
  WhileModal({[&] {
                auto* picker = static_cast<CColourPicker*>(CWnd::FromHandle(Item(IDC_DPC_CUT)));
                shownFill = static_cast<CColourPicker*>(CWnd::FromHandle(Item(IDC_DPC_FILL)))->GetColour();
                picker->SetColour(RGB(1, 2, 3));
              },
              [] { Press(IDOK); }},
             [&] { doc->Command(ID_PRODUCTION_OPTIONS); });
  EXPECT_EQ(shownFill, 0x123456u) << "the stored colour is shown";
  // This local hides the fixture's saved units, which TearDown still restores.
  CDozerProductionColors saved;
  saved.Load();
  EXPECT_EQ(saved[CDozerProductionColors::kCut], RGB(1, 2, 3));
  // The fill was shown but not picked, so OK writes it back unchanged.
  EXPECT_EQ(saved[CDozerProductionColors::kFill], 0x123456u);

  WhileModal({[] { static_cast<CColourPicker*>(CWnd::FromHandle(Item(IDC_DPC_CUT)))->SetColour(RGB(9, 9, 9)); },
              [] { Press(IDCANCEL); }},
             [&] { doc->Command(ID_PRODUCTION_OPTIONS); });
  // Loads again from the profile, so the check sees what is stored and not what the object held
  // before.
  saved.Load();
  EXPECT_EQ(saved[CDozerProductionColors::kCut], RGB(1, 2, 3)) << "Cancel keeps what was saved";
}

TEST_F(DozerProductionCommands, ResultsShowTwoColumnsWithoutAPivotLineAndRoundToWholeUnits)
{
  CGeoZGrid source = pushgridtest::FlatGrid(4, 4, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.PrepareRun(1);
  // Comes after PrepareRun, so it counts as a change of the run. One node a metre down takes part
  // in six triangles of half a square metre: 6 * 0.5 / 3 = 1 m³.
  WritePushCell(grid, 1, 1, 9.0f);
  grid.ComputeTotals();  // one node a metre down: 1 m³ of cut
  settings.StoreDozer(Dozer(4, L"D9 haul", {1, 1, 1, 1, 1, 1}));
  CDozerData dozer(4);
  dozer.LoadDimensions(0.0, settings);
  // Makes the two cells filled below, Cell(0, 0) and Cell(1, 0), whose values the dialog adds up
  // for the dozer's row.
  dozer.ResetCalcData(1, 2);
  dozer.Cell(0, 0).cutOtherSide = 12.4;
  dozer.Cell(1, 0).cutOtherSide = 0.2;
  dozer.Cell(1, 0).fillOtherSide = 12.6;
  CDozerProductionResultsDlg dialog({&grid}, {&dozer}, CQuantityUnits::Instance());
  dialog.m_resultsText = L"/results/North_2026";
  std::vector<std::wstring> headings, gridRow, dozerRow;
  std::wstring results;
  WhileModal({[&] {
                headings = ListHeadings(IDC_DPR_DOZERS);
                gridRow = ListRow(IDC_DPR_GRIDS, 0);
                dozerRow = ListRow(IDC_DPR_DOZERS, 0);
                results = TextOf(IDC_DPR_RESULTS);
              },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(headings, (std::vector<std::wstring>{L"Dozer", L"Cut", L"Fill"}));
  EXPECT_EQ(gridRow, (std::vector<std::wstring>{L"Pad", L"1", L"0"}));
  // The cut is 12.4 + 0.2 = 12.6, shown as 13. Rounding the parts first would give 12 + 0 = 12, so
  // the sum is made before the rounding.
  EXPECT_EQ(dozerRow, (std::vector<std::wstring>{L"D9 haul", L"13", L"13"})) << "12.6 of cut, 12.6 of fill";
  EXPECT_EQ(results, L"/results/North_2026");
}

TEST_F(DozerProductionCommands, OnePivotGridGivesEveryGridFourColumns)
{
  CGeoZGrid plain = pushgridtest::FlatGrid(4, 4, 1.0, 10.0f);
  CGeoZGrid pivoted = pushgridtest::FlatGrid(4, 4, 1.0, 10.0f);
  // Both bits together mark a node on the pivot side of a line, flags 12. The nodes get them
  // before the push grids are made from the sources.
  const std::uint32_t pivot = kPushCellPivotLine | kPushCellPivotSide;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      WritePushCell(pivoted, i, j, 10.0f, &pivot);
  CDozerPushGrid first(plain), second(pivoted);
  for (CDozerPushGrid* grid : {&first, &second}) {
    grid->PrepareRun(1);
    WritePushCell(*grid, 1, 1, 9.0f);
    grid->ComputeTotals();
  }
  // One grid with a pivot line among those passed is enough for four columns.
  EXPECT_TRUE(CDozerProductionResultsDlg::PivotMode({&first, &second}));
  EXPECT_FALSE(CDozerProductionResultsDlg::PivotMode({&first}));
  CDozerProductionResultsDlg dialog({&first, &second}, {}, CQuantityUnits::Instance());
  std::vector<std::wstring> headings, plainRow, pivotRow;
  WhileModal({[&] {
                headings = ListHeadings(IDC_DPR_GRIDS);
                plainRow = ListRow(IDC_DPR_GRIDS, 0);
                pivotRow = ListRow(IDC_DPR_GRIDS, 1);
              },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(headings, (std::vector<std::wstring>{L"Grid", L"Cut", L"Fill Rehandle", L"Fill", L"Cut Rehandle"}));
  // Without a pivot line the cut counts as the other side's. With two columns it stands under
  // "Cut", but here it moves to "Cut Rehandle", the last column.
  EXPECT_EQ(plainRow, (std::vector<std::wstring>{L"Pad", L"0", L"0", L"0", L"1"})) << "its cut on the other side";
  // The same metre of cut on the pivot side appears under "Cut", the first column.
  EXPECT_EQ(pivotRow, (std::vector<std::wstring>{L"Pad", L"1", L"0", L"0", L"0"}));
}

} // namespace dozer_production_test
