// The grid surfaces dialog behind Grid > "Grid surfaces...", run modally from the program's own
// template on a headless screen and driven by real clicks: the groups by location, the grids of
// the selected group, renaming, copying, deleting, comparing, the current grid, and what OK and
// Cancel leave in the project.
#include "velmora/dialogs/GridSurfaceComparisonDlg.h"
#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"
#include "velmora/dialogs/GridsDlg.h"

#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "rigvane/site/SiteMachineClient.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/GridSurfacesResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace grids_dialog_test {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

HWND Item(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

void Click(int id)
{
  RECT r{};
  ::GetWindowRect(Item(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A click on a row of a list, with Ctrl held to add it to the selection.
void ClickRow(int list, int row, bool add = false)
{
  RECT r{};
  r.left = LVIR_LABEL;
  ::SendMessageW(Item(list), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{r.left + 5, (r.top + r.bottom) / 2};
  ::ClientToScreen(Item(list), &p);
  if (add)
    platform::gui::InjectKey(VK_CONTROL, true);
  platform::gui::InjectClick(p.x, p.y);
  if (add)
    platform::gui::InjectKey(VK_CONTROL, false);
}

int Rows(int list)
{
  return static_cast<int>(::SendMessageW(Item(list), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring Cell(int list, int row, int column)
{
  wchar_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  ::SendMessageW(Item(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// The row of a list showing `text` in column 0, -1 for none.
int RowOf(int list, const std::wstring& text)
{
  for (int row = 0; row < Rows(list); ++row)
    if (Cell(list, row, 0) == text)
      return row;
  return -1;
}

bool Enabled(int id)
{
  return ::IsWindowEnabled(Item(id)) != FALSE;
}

std::wstring Caption()
{
  wchar_t text[128] = {};
  ::GetWindowTextW(::GetActiveWindow(), text, 128);
  return text;
}

// Which of the comparison page's buttons are enabled, as '1' and '0': Calculate, Export, Swap,
// Clear All, Move Up, Move Down.
std::string PageButtons(CWnd* page)
{
  std::string states;
  for (int id : {IDC_GCMP_CALCULATE, IDC_GCMP_EXPORT, IDC_GCMP_SWAP, IDC_GCMP_CLEAR_ALL, IDC_GCMP_MOVE_UP,
                 IDC_GCMP_MOVE_DOWN}) {
    CWnd* button = page ? page->GetDlgItem(id) : nullptr;
    states += button && button->IsWindowEnabled() ? '1' : '0';
  }
  return states;
}

class GridSurfaces : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1200, 900);
    platform::gui::ResetInputState();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  // A grid at (x, 2000), 2 m cells, 4 x 3, every cell at `elevation`, under the given id (0: the
  // next one from 11 up).
  void AddGrid(const wchar_t* name, double x, float elevation, std::uint64_t created = 1'700'000'000'000ull,
               std::uint16_t id = 0)
  {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(x, 2000.0, 0.0, 2.0, 4, 3);
    grid->SetName(name);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r)
        grid->SetValue(c, r, &elevation, nullptr, nullptr, nullptr, nullptr);
    grid->RestoreTimes(created, 0);
    P().AddGrid(grid, 0xFFFF, 0x200, created, id ? id : static_cast<std::uint16_t>(P().NumberOfGrids() + 11));
  }
  bool Run(UINT command, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(command);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }
  std::vector<std::wstring> GridNames()
  {
    std::vector<std::wstring> names;
    for (std::uint16_t i = 0; i < P().NumberOfGrids(); ++i)
      names.emplace_back(P().Grid(i)->Name().GetString());
    return names;
  }
  // The dialog's object behind the active window.
  static CGridsDlg* Dialog() { return dynamic_cast<CGridsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

  std::unique_ptr<TestDoc> doc;
};


// Three grids, two sharing a layout: two groups, the current grid's group selected with the
// current grid's row; "Compare >>" starts disabled; Cancel leaves the project as it was.
TEST_F(GridSurfaces, OpensWithTheCurrentGridsGroupAndCancelChangesNothing)
{
  AddGrid(L"North", 1000.0, 10.0f);
  AddGrid(L"Shifted", 1500.0, 10.0f);
  AddGrid(L"South", 1000.0, 11.0f);
  P().SetCurrentGridIndex(2);
  std::wstring caption;
  int groups = 0, grids = 0;
  std::wstring shown;
  bool compareEnabled = true, copyEnabled = false;
  int member = -2;
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] {
                                      caption = Caption();
                                      groups = Rows(IDC_GS_GROUPS);
                                      grids = Rows(IDC_GS_GRIDS);
                                      shown = Cell(IDC_GS_GRIDS, 0, 0) + L"," + Cell(IDC_GS_GRIDS, 1, 0);
                                      compareEnabled = Enabled(IDC_GS_COMPARE);
                                      copyEnabled = Enabled(IDC_GS_COPY);
                                      member = Dialog() ? Dialog()->Groups().m_selectedMember : -3;
                                    },
                                    [&] { Click(IDCANCEL); }}));
  EXPECT_EQ(caption, L"Grid Surfaces");
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(grids, 2);
  // Both grids of the selected group are listed (the lower list sorts newest first).
  EXPECT_TRUE(shown == L"North,South" || shown == L"South,North") << shown;
  EXPECT_FALSE(compareEnabled);
  EXPECT_TRUE(copyEnabled);
  EXPECT_EQ(member, 1); // South, the current grid, is the group's second member
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"North", L"Shifted", L"South"}));
  EXPECT_EQ(P().CurrentGridIndex(), 2);
  EXPECT_FALSE(doc->UndoState().enabled);
}

// Two grids of a group selected, North then South: "Compare >>" hands North as From and South as
// To; Calculate gives South's metre of cut over 24 m2; Set current and OK write the grids back
// with only the current one visible, as one undo step.
TEST_F(GridSurfaces, CompareCalculateSetCurrentAndOkWriteTheProject)
{
  AddGrid(L"North", 1000.0, 10.0f);
  AddGrid(L"Shifted", 1500.0, 10.0f);
  AddGrid(L"South", 1000.0, 11.0f);
  P().SetCurrentGridIndex(1);
  std::vector<CGeoSurfaceComparison> comparisons;
  std::wstring from, to;
  bool compareEnabled = false;
  int groupsAfterClick = 0;
  ASSERT_TRUE(Run(ID_GRID_SURFACES,
                  {[&] {
                     // The selected group is Shifted's: go to the other one.
                     const int other = Dialog()->Groups().m_selectedGroup == 0 ? 1 : 0;
                     int row = -1;
                     for (int r = 0; r < Rows(IDC_GS_GROUPS); ++r)
                       if (::SendMessageW(Item(IDC_GS_GROUPS), LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_SELECTED) == 0)
                         row = r;
                     (void)other;
                     ClickRow(IDC_GS_GROUPS, row);
                   },
                   [&] {
                     groupsAfterClick = Rows(IDC_GS_GRIDS);
                     ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"North"));
                   },
                   [&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"South"), true); },
                   [&] {
                     compareEnabled = Enabled(IDC_GS_COMPARE);
                     Click(IDC_GS_COMPARE);
                   },
                   [&] {
                     CGridSurfaceComparisonDlg* page = Dialog()->ComparisonPage();
                     page->Calculate(1.0);
                     comparisons = page->Comparisons();
                     if (!comparisons.empty()) {
                       from = page->GridName(comparisons[0].firstSurfaceId).GetString();
                       to = page->GridName(comparisons[0].secondSurfaceId).GetString();
                     }
                   },
                   [&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"South")); },
                   [&] { Click(IDC_GS_SET_CURRENT); },
                   [&] { Click(IDOK); }}));
  EXPECT_EQ(groupsAfterClick, 2);
  EXPECT_TRUE(compareEnabled);
  ASSERT_EQ(comparisons.size(), 1u);
  EXPECT_EQ(from, L"North");
  EXPECT_EQ(to, L"South");
  EXPECT_NEAR(comparisons[0].comparedArea, 48.0, 1e-9);
  EXPECT_NEAR(comparisons[0].areaBelow, 48.0, 1e-9);
  EXPECT_NEAR(comparisons[0].volumeBelow, 48.0, 1e-6);
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"North", L"Shifted", L"South"}));
  EXPECT_EQ(P().CurrentGridIndex(), 2);
  for (std::uint16_t i = 0; i < 3; ++i)
    EXPECT_EQ(P().Surface(P().ChildSurfaceIndex(geosurf_Grid, i))->Flags(), i == 2 ? 0x100 : 0x200) << i;
  EXPECT_TRUE(doc->UndoState().enabled);
}

// Deleting a grid before the current one keeps the same grid current; deleting the only grid of
// a group removes that group's row and nothing else.
TEST_F(GridSurfaces, DeleteKeepsTheCurrentGridAndDropsAnEmptiedGroup)
{
  AddGrid(L"North", 1000.0, 10.0f);
  AddGrid(L"Shifted", 1500.0, 10.0f);
  AddGrid(L"South", 1000.0, 11.0f);
  P().SetCurrentGridIndex(2);
  int groupsAfter = 0;
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] {
                                      // The current grid's group holds North and South; North goes.
                                      ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"North"));
                                    },
                                    [&] { Click(IDC_GS_DELETE); },
                                    [&] {
                                      // Shifted's group now: its only grid goes too.
                                      for (int r = 0; r < Rows(IDC_GS_GROUPS); ++r)
                                        if (::SendMessageW(Item(IDC_GS_GROUPS), LVM_GETITEMSTATE, static_cast<WPARAM>(r),
                                                           LVIS_SELECTED) == 0)
                                          ClickRow(IDC_GS_GROUPS, r);
                                    },
                                    [&] { ClickRow(IDC_GS_GRIDS, 0); },
                                    [&] { Click(IDC_GS_DELETE); },
                                    [&] { groupsAfter = Rows(IDC_GS_GROUPS); },
                                    [&] { Click(IDOK); }}));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], L"Confirm the deletion of this surface ?");
  EXPECT_EQ(groupsAfter, 1);
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"South"}));
  EXPECT_EQ(P().CurrentGridIndex(), 0);
}

// Copy keeps the name, joins the selected group as its last member with its Name cell in edit;
// the typed name is taken and OK adds the copy to the project.
TEST_F(GridSurfaces, CopyJoinsTheGroupAndIsRenamedInPlace)
{
  AddGrid(L"North", 1000.0, 10.0f);
  AddGrid(L"Shifted", 1500.0, 10.0f);
  P().SetCurrentGridIndex(0);
  bool editing = false;
  int rows = 0;
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] { ClickRow(IDC_GS_GRIDS, 0); },
                                    [&] { Click(IDC_GS_COPY); },
                                    [&] {
                                      rows = Rows(IDC_GS_GRIDS);
                                      editing = ::SendMessageW(Item(IDC_GS_GRIDS), LVM_GETEDITCONTROL, 0, 0) != 0;
                                      for (const wchar_t* c = L" copy"; *c; ++c)
                                        platform::gui::InjectChar(*c);
                                      platform::gui::InjectKeyPress(VK_RETURN);
                                    },
                                    [&] { Click(IDOK); }}));
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(editing);
  ASSERT_EQ(P().NumberOfGrids(), 3u);
  EXPECT_EQ(GridNames()[0], L"North");
  EXPECT_EQ(GridNames()[1], L"Shifted");
  EXPECT_NE(GridNames()[2].find(L"copy"), std::wstring::npos) << GridNames()[2];
  EXPECT_EQ(P().Grid(2)->DataCount(), P().Grid(0)->DataCount());
}

// A project without grids: empty lists, every command disabled, OK leaves it without grids.
TEST_F(GridSurfaces, NoGridsOpenEmpty)
{
  int groups = -1, grids = -1;
  bool anyEnabled = true;
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] {
                                      groups = Rows(IDC_GS_GROUPS);
                                      grids = Rows(IDC_GS_GRIDS);
                                      anyEnabled = Enabled(IDC_GS_COPY) || Enabled(IDC_GS_DELETE) ||
                                                   Enabled(IDC_GS_SET_CURRENT) || Enabled(IDC_GS_COMPARE);
                                    },
                                    [&] { Click(IDC_GS_COPY); }, [&] { Click(IDC_GS_DELETE); },
                                    [&] { Click(IDOK); }}));
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(grids, 0);
  EXPECT_FALSE(anyEnabled);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(P().NumberOfGrids(), 0u);
}

// A pair on the comparison page goes when another group is clicked, and that group's first row
// is selected; sorting by "Created" orders grids a month apart both ways.
TEST_F(GridSurfaces, AnotherGroupEmptiesTheComparisonPageAndCreatedSortsBothWays)
{
  constexpr std::uint64_t kMonth = 30ull * 24 * 3600 * 1000;
  AddGrid(L"Older", 1000.0, 10.0f, 1'700'000'000'000ull);
  AddGrid(L"Newer", 1000.0, 11.0f, 1'700'000'000'000ull + kMonth);
  AddGrid(L"Elsewhere", 1500.0, 10.0f);
  P().SetCurrentGridIndex(0);
  std::wstring firstRow, afterSort, afterSecondSort;
  std::size_t pairsBefore = 0, pairsAfter = 9;
  int selectedRows = 0;
  std::string pageButtonsBefore, pageButtonsAfter;
  auto headerClick = [](int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = Item(IDC_GS_GRIDS);
    click.hdr.idFrom = IDC_GS_GRIDS;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    ::SendMessageW(::GetActiveWindow(), WM_NOTIFY, IDC_GS_GRIDS, reinterpret_cast<LPARAM>(&click));
  };
  ASSERT_TRUE(Run(ID_GRID_SURFACES,
                  {[&] { firstRow = Cell(IDC_GS_GRIDS, 0, 0); },
                   [&] { headerClick(1); },
                   [&] {
                     afterSort = Cell(IDC_GS_GRIDS, 0, 0);
                     headerClick(1);
                   },
                   [&] { afterSecondSort = Cell(IDC_GS_GRIDS, 0, 0); },
                   [&] { ClickRow(IDC_GS_GRIDS, 0); },
                   [&] { ClickRow(IDC_GS_GRIDS, 1, true); },
                   [&] { Click(IDC_GS_COMPARE); },
                   [&] {
                     pairsBefore = Dialog()->ComparisonPage()->Comparisons().size();
                     pageButtonsBefore = PageButtons(Dialog()->ComparisonPage());
                     for (int r = 0; r < Rows(IDC_GS_GROUPS); ++r)
                       if (::SendMessageW(Item(IDC_GS_GROUPS), LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_SELECTED) == 0)
                         ClickRow(IDC_GS_GROUPS, r);
                   },
                   [&] {
                     pairsAfter = Dialog()->ComparisonPage()->Comparisons().size();
                     pageButtonsAfter = PageButtons(Dialog()->ComparisonPage());
                     selectedRows = static_cast<int>(::SendMessageW(Item(IDC_GS_GRIDS), LVM_GETSELECTEDCOUNT, 0, 0));
                     firstRow += L"|" + Cell(IDC_GS_GRIDS, 0, 0);
                   },
                   [&] { Click(IDCANCEL); }}));
  // Newest first at opening; one header click sorts oldest first, the next newest first again.
  EXPECT_EQ(firstRow, L"Newer|Elsewhere");
  EXPECT_NE(afterSort, afterSecondSort);
  EXPECT_TRUE((afterSort == L"Older" && afterSecondSort == L"Newer") ||
              (afterSort == L"Newer" && afterSecondSort == L"Older"))
      << afterSort << " " << afterSecondSort;
  EXPECT_EQ(pairsBefore, 1u);
  EXPECT_EQ(pairsAfter, 0u);
  // Calculate, Export, Swap, Clear All, Move Up, Move Down: a selected single row enables the
  // first four; with no row every one is disabled.
  EXPECT_EQ(pageButtonsBefore, "111100");
  EXPECT_EQ(pageButtonsAfter, "000000");
  EXPECT_EQ(selectedRows, 1);
}

// F2 on the current grid's row (selected at opening, no click) edits its name, and the typed name
// is the grid's after OK.
TEST_F(GridSurfaces, F2RenamesTheCurrentGridWithoutAClick)
{
  AddGrid(L"North", 1000.0, 10.0f);
  AddGrid(L"South", 1000.0, 11.0f);
  P().SetCurrentGridIndex(0);
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] {
                                      ::SetFocus(Item(IDC_GS_GRIDS));
                                      platform::gui::InjectKeyPress(VK_F2);
                                    },
                                    [&] {
                                      for (const wchar_t* c = L"Pad"; *c; ++c)
                                        platform::gui::InjectChar(*c);
                                      platform::gui::InjectKeyPress(VK_RETURN);
                                    },
                                    [&] { Click(IDOK); }}));
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"Pad", L"South"}));
  EXPECT_EQ(P().CurrentGridIndex(), 0);
}

// F2 on a row reached with an arrow key renames that row's grid, not the grid selected before.
TEST_F(GridSurfaces, F2AfterAnArrowKeyRenamesTheGridOfThatRow)
{
  AddGrid(L"North", 1000.0, 10.0f, 1'700'000'001'000ull);
  AddGrid(L"South", 1000.0, 11.0f, 1'700'000'002'000ull);
  P().SetCurrentGridIndex(0);
  ASSERT_TRUE(Run(ID_GRID_SURFACES, {[&] {
                                       // Newest first: North, the current grid, is the second row.
                                       ::SetFocus(Item(IDC_GS_GRIDS));
                                       platform::gui::InjectKeyPress(VK_UP);
                                       platform::gui::InjectKeyPress(VK_F2);
                                     },
                                     [&] {
                                       for (const wchar_t* c = L"Pad"; *c; ++c)
                                         platform::gui::InjectChar(*c);
                                       platform::gui::InjectKeyPress(VK_RETURN);
                                     },
                                     [&] { Click(IDOK); }}));
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"North", L"Pad"}));
}

// Copy and Set current act on the row the arrow keys moved the selection to, not on the grid
// selected before: Copy copied that other grid and Set current left it current.
TEST_F(GridSurfaces, CopyAndSetCurrentAfterAnArrowKeyTakeTheGridOfThatRow)
{
  struct Case {
    const char* what;
    int button;
    std::vector<std::function<void()>> then;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Copy",
       IDC_GS_COPY,
       {[] { platform::gui::InjectKeyPress(VK_ESCAPE); }},
       [&] {
         EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"North", L"South", L"South"}));
       }},
      {"Set current", IDC_GS_SET_CURRENT, {}, [&] { EXPECT_EQ(P().CurrentGridIndex(), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case on a project of its own.
    doc.reset();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    AddGrid(L"North", 1000.0, 10.0f, 1'700'000'001'000ull);
    AddGrid(L"South", 1000.0, 11.0f, 1'700'000'002'000ull);
    P().SetCurrentGridIndex(0);
    std::vector<std::function<void()>> steps = {[&] {
                                                  // Newest first: North, the current grid, is the
                                                  // second row; South is above it.
                                                  ::SetFocus(Item(IDC_GS_GRIDS));
                                                  platform::gui::InjectKeyPress(VK_UP);
                                                },
                                                [&] { Click(c.button); }};
    steps.insert(steps.end(), c.then.begin(), c.then.end());
    steps.push_back([] { Click(IDOK); });
    ASSERT_TRUE(Run(ID_GRID_SURFACES, steps));
    c.check();
  }
}

// OK with the real-time box cleared ends the selected grid's subscription (its handle becomes 0)
// only when there is a machine-side site client; without one the handle stays as it was.
TEST_F(GridSurfaces, OkEndsTheSelectedGridsSubscriptionOnlyWithASiteClient)
{
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr) << "another test left a site client";
  AddGrid(L"North", 1000.0, 10.0f);
  P().SetCurrentGridIndex(0);
  P().Grid(0)->UserByte() = 7;
  auto clearAndOk = std::vector<std::function<void()>>{
      [&] {
        CButton& box = Dialog()->DisplayPage()->m_realTimeCheck;
        if (box.m_hWnd)
          box.SetCheck(BST_UNCHECKED);
      },
      [&] { Click(IDOK); }};
  ASSERT_TRUE(Run(ID_GRID_SURFACES, clearAndOk));
  EXPECT_EQ(P().Grid(0)->UserByte(), 7);

  CSiteMachineClient::CreateInstance();
  ASSERT_NE(CSiteMachineClient::Instance(), nullptr);
  const bool done = Run(ID_GRID_SURFACES, clearAndOk);
  CSiteMachineClient::DestroyInstance();
  ASSERT_TRUE(done);
  EXPECT_EQ(P().Grid(0)->UserByte(), 0);
}

// A deleted grid that held a real-time handle: Cancel brings it back with the handle it had (its
// subscription goes on); OK with a site client removes it (its subscription is ended then, with the
// handle the dialog noted at the deletion) and the grid left in the project takes no handle from it.
// The site client does not serve as-built subscriptions yet, so the test sees the grids and handles
// the dialog leaves, not the requests.
TEST_F(GridSurfaces, OkRemovesADeletedSubscribedGridAndCancelKeepsItsHandle)
{
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr) << "another test left a site client";
  AddGrid(L"Kept", 1000.0, 10.0f);
  AddGrid(L"Gone", 1500.0, 10.0f);
  P().SetCurrentGridIndex(0);
  P().Grid(1)->UserByte() = 7;
  const auto deleteGoneThen = [&](int button) {
    return std::vector<std::function<void()>>{
        [&] {
          // The current grid's group is Kept's: Gone is the only grid of the other one.
          for (int r = 0; r < Rows(IDC_GS_GROUPS); ++r)
            if (::SendMessageW(Item(IDC_GS_GROUPS), LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_SELECTED) == 0)
              ClickRow(IDC_GS_GROUPS, r);
        },
        [&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"Gone")); },
        [&] { Click(IDC_GS_DELETE); },
        [button] { Click(button); }};
  };
  CSiteMachineClient::CreateInstance();
  ASSERT_NE(CSiteMachineClient::Instance(), nullptr);
  const bool cancelled = Run(ID_GRID_SURFACES, deleteGoneThen(IDCANCEL));
  const std::vector<std::wstring> afterCancel = GridNames();
  const int handleAfterCancel = P().NumberOfGrids() == 2 ? P().Grid(1)->UserByte() : -1;
  const bool confirmed = Run(ID_GRID_SURFACES, deleteGoneThen(IDOK));
  CSiteMachineClient::DestroyInstance();
  ASSERT_TRUE(cancelled);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(afterCancel, (std::vector<std::wstring>{L"Kept", L"Gone"}));
  EXPECT_EQ(handleAfterCancel, 7) << "Cancel ended the subscription of a grid it kept";
  ASSERT_EQ(Messages().size(), 2u) << "each delete asks once";
  EXPECT_EQ(GridNames(), (std::vector<std::wstring>{L"Kept"}));
  EXPECT_EQ(P().Grid(0)->UserByte(), 0) << "the grid left took the deleted grid's handle";
  EXPECT_EQ(P().CurrentGridIndex(), 0);
}

// Two copies made in the dialog (both without a project id yet) are two grids to the comparison
// page: comparing them pairs both names, and deleting one leaves no pair behind.
TEST_F(GridSurfaces, TwoCopiesCompareAsTwoGrids)
{
  AddGrid(L"North", 1000.0, 10.0f);
  P().SetCurrentGridIndex(0);
  std::wstring from, to;
  std::size_t pairsAfterDelete = 9;
  auto copyAndName = [&](const wchar_t* name) {
    return std::vector<std::function<void()>>{
        [&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"North")); },
        [&] { Click(IDC_GS_COPY); },
        [name] {
          for (const wchar_t* c = name; *c; ++c)
            platform::gui::InjectChar(*c);
          platform::gui::InjectKeyPress(VK_RETURN);
        }};
  };
  std::vector<std::function<void()>> steps = copyAndName(L"One");
  for (auto& step : copyAndName(L"Two"))
    steps.push_back(step);
  steps.push_back([&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"One")); });
  steps.push_back([&] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"Two"), true); });
  steps.push_back([&] { Click(IDC_GS_COMPARE); });
  steps.push_back([&] {
    CGridSurfaceComparisonDlg* page = Dialog()->ComparisonPage();
    if (page->Comparisons().size() == 1) {
      from = page->GridName(page->Comparisons()[0].firstSurfaceId).GetString();
      to = page->GridName(page->Comparisons()[0].secondSurfaceId).GetString();
    }
    ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"Two"));
  });
  steps.push_back([&] { Click(IDC_GS_DELETE); });
  steps.push_back([&] { pairsAfterDelete = Dialog()->ComparisonPage()->Comparisons().size(); });
  steps.push_back([&] { Click(IDCANCEL); });
  ASSERT_TRUE(Run(ID_GRID_SURFACES, steps));
  EXPECT_EQ(from, L"One");
  EXPECT_EQ(to, L"Two");
  EXPECT_EQ(pairsAfterDelete, 0u);
  EXPECT_EQ(P().NumberOfGrids(), 1u);
}

// A copy made in the dialog is a grid of its own to the comparison page even when the project's
// grids have the ids at the top of the range, where the copies' keys are drawn from.
TEST_F(GridSurfaces, ACopyComparesAsItselfBesideGridsWithTheHighestIds)
{
  AddGrid(L"North", 1000.0, 10.0f, 1'700'000'000'000ull, 0xFFFE);
  AddGrid(L"South", 1000.0, 12.0f, 1'700'000'000'000ull, 0xFFFD);
  ASSERT_EQ(P().NumberOfGrids(), 2u);
  ASSERT_EQ(P().Surface(P().ChildSurfaceIndex(geosurf_Grid, 0))->Id(), 0xFFFE);
  ASSERT_EQ(P().Surface(P().ChildSurfaceIndex(geosurf_Grid, 1))->Id(), 0xFFFD);
  P().SetCurrentGridIndex(0);
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  std::size_t grids = 0;
  std::vector<std::function<void()>> steps = {[] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"North")); },
                                              [] { Click(IDC_GS_COPY); },
                                              [] {
                                                for (const wchar_t* c = L"Copy"; *c; ++c)
                                                  platform::gui::InjectChar(*c);
                                                platform::gui::InjectKeyPress(VK_RETURN);
                                              }};
  // The copy is selected second: a click on the selected copy's name would start renaming it.
  for (const wchar_t* other : {L"South", L"North"}) {
    steps.push_back([other] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, other)); });
    steps.push_back([] { ClickRow(IDC_GS_GRIDS, RowOf(IDC_GS_GRIDS, L"Copy"), true); });
    steps.push_back([] { Click(IDC_GS_COMPARE); });
  }
  steps.push_back([&] {
    CGridSurfaceComparisonDlg* page = Dialog()->ComparisonPage();
    for (const CGeoSurfaceComparison& c : page->Comparisons())
      pairs.emplace_back(page->GridName(c.firstSurfaceId).GetString(),
                         page->GridName(c.secondSurfaceId).GetString());
    grids = page->Grids().size();
  });
  steps.push_back([] { Click(IDCANCEL); });
  ASSERT_TRUE(Run(ID_GRID_SURFACES, steps));
  using Pair = std::pair<std::wstring, std::wstring>;
  EXPECT_EQ(pairs, (std::vector<Pair>{{L"South", L"Copy"}, {L"North", L"Copy"}}));
  EXPECT_EQ(grids, 3u);
}

} // namespace grids_dialog_test
