// The control set's report list on a dialog that supplies its rows: sorting by header clicks with
// the header arrows, the row tags, the search, owner-drawn rows with cell colours and the combo
// arrow, editing text and combo cells in place, the context menu's commands and scroll damping.
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/ControlsTestSupport.h"
#include "pemrin/tests/ListOwnerDlg.h"
#include "platform/gui/Input.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using dlgtest::Pump;
using listtest::CListOwnerDlg;
using listtest::Record;

// Drives the list on a real dialog with injected mouse and key input or direct calls, then
// compares the list's state, the notifications its owner recorded and pixels read from the screen.
// OpenList creates the dialogs, which the fixture owns until TearDown. Sorting moves the rows but
// not the owner's records, so GetItemIndex and GetListIndex translate between the two. Cells and
// header items count from 0, while sort columns count from 1, with a minus sign for descending and
// 0 for no sort. The owner's vectors grow during a test, and posted notifications reach them only
// after Pump.
constexpr COLORREF kArrow = RGB(64, 64, 64); // the sort arrows' colour

// Sorting by each column gives a different order, and none of them is the records' own: by name
// records 0, 2, 1, 4, 3, by tool 0, 2, 3, 1, 4 and by depth 3, 1, 4, 0, 2. A sort by the wrong
// column therefore cannot pass unnoticed.
std::vector<Record> Machines()
{
  return {{L"Dozer 7", L"Blade", L"0.30"},
          {L"Grader 2", L"Ripper", L"0.10"},
          {L"Excavator 4", L"Bucket", L"0.50"},
          {L"Roller 1", L"Drum", L"0.05"},
          {L"Paver 3", L"Screed", L"0.20"}};
}

// Compares texts by their length, then as they are.
int CompareLengths(int, const CString* a, const CString* b)
{
  if (a->GetLength() != b->GetLength())
    return a->GetLength() - b->GetLength();
  // Breaks ties between equal lengths, so "a" comes before "z" whatever order the records were in.
  return wcscmp(a->GetString(), b->GetString());
}

class ListCtrlTest : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    // The windows go while their dialog objects still exist, and Pump deals with the messages left
    // over before the objects are deleted. A dialog without a window is skipped.
    for (auto& d : m_lists)
      if (d->m_hWnd)
        d->DestroyWindow();
    Pump();
    m_lists.clear();
    VU21ComboBoxInPlace::DeleteInstance();
    DialogFixture::TearDown();
  }

  CListOwnerDlg* OpenList(std::vector<Record> rows = Machines(),
                          const std::function<void(CListOwnerDlg&)>& onInit = {},
                          std::unique_ptr<VU21ListCtrl> list = std::make_unique<VU21ListCtrl>())
  {
    // The fixture owns the dialog. The vector holds pointers, so one returned earlier stays valid
    // when a test opens a second list.
    m_lists.push_back(std::make_unique<CListOwnerDlg>(std::move(rows), std::move(list)));
    CListOwnerDlg* d = m_lists.back().get();
    // Set before Create, so that the hook is in place when the dialog starts up.
    d->onInit = onInit;
    if (!d->Create()) {
      ADD_FAILURE() << "the list dialog was not created";
      return d;
    }
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    // Lets the dialog show and paint itself before the test clicks or reads pixels.
    Pump();
    return d;
  }

  // One shared object, so a test that needs pop-ups on or off sets that itself before it edits.
  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }
  static HWND Header(CListOwnerDlg* d) { return d->list.GetHeaderCtrl()->m_hWnd; }
  // In the header's client coordinates, as ClickHeader and ArrowShape use them with the header's
  // window.
  static RECT HeaderItem(CListOwnerDlg* d, int column)
  {
    RECT r{};
    d->list.GetHeaderCtrl()->GetItemRect(column, &r);
    return r;
  }
  static void ClickHeader(CListOwnerDlg* d, int column)
  {
    const RECT r = HeaderItem(d, column);
    // The middle of the item keeps the click away from the dividers, where a header starts
    // resizing a column.
    dlgtest::Click(Header(d), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static RECT Cell(CListOwnerDlg* d, int row, int column)
  {
    CRect r;
    d->list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
    return r;
  }
  // `dx` moves the click along the cell: a second click elsewhere in it is no double click.
  static void ClickCell(CListOwnerDlg* d, int row, int column, int dx = 0)
  {
    const RECT r = Cell(d, row, column);
    dlgtest::Click(d->list.m_hWnd, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
  }
  // Rows of the sort arrow inside a header item: the width of its first and last row.
  static std::pair<int, int> ArrowShape(CListOwnerDlg* d, int column, int* pixels)
  {
    const RECT r = HeaderItem(d, column);
    // Reads what is on the screen, so callers update the header first; otherwise they would
    // measure the arrow of the sort before.
    controlstest::ScreenReader screen;
    std::vector<int> rows;
    *pixels = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      int n = 0;
      for (int x = r.left; x < r.right; ++x)
        n += screen.At(Header(d), x, y) == kArrow;
      if (n)
        rows.push_back(n);
      *pixels += n;
    }
    // (1, 9) is an arrow pointing up, (9, 1) one pointing down and (0, 0) none. Five rows of 1, 3,
    // 5, 7 and 9 pixels make the 25 that the tests expect.
    return rows.empty() ? std::make_pair(0, 0) : std::make_pair(rows.front(), rows.back());
  }
  static int SortColumn(CListOwnerDlg* d)
  {
    // Returns the signed sort column: 2 for the second column ascending, -2 for it descending.
    int column = 0, key = 0;
    d->list.GetSortParameters(column, key);
    return column;
  }

  std::vector<std::unique_ptr<CListOwnerDlg>> m_lists;
  dlgtest::KeptUnits m_kept;
};

TEST_F(ListCtrlTest, HeaderClicksSortAscendingDescendingAscendingWithTheArrowOnlyThere)
{
  CListOwnerDlg* d = OpenList();
  const std::vector<std::wstring> ascending{L"Blade", L"Bucket", L"Drum", L"Ripper", L"Screed"};
  const std::vector<std::wstring> descending(ascending.rbegin(), ascending.rend());
  struct Step {
    int sortColumn;
    const std::vector<std::wstring>* tools;
    bool up;
  };
  // Clicks on header item 1 sort column 2, and each further click turns the direction round.
  const Step steps[] = {{2, &ascending, true}, {-2, &descending, false}, {2, &ascending, true}};
  for (const Step& s : steps) {
    ClickHeader(d, 1);
    ::UpdateWindow(Header(d));
    EXPECT_EQ(d->Column(2), *s.tools);
    EXPECT_EQ(SortColumn(d), s.sortColumn);
    int pixels = 0;
    const auto [top, bottom] = ArrowShape(d, 1, &pixels);
    EXPECT_EQ(pixels, 25) << "a 9 x 5 triangle";
    EXPECT_EQ(s.up ? top : bottom, 1) << "its point";
    EXPECT_EQ(s.up ? bottom : top, 9) << "its base";
    for (int other : {0, 2}) {
      ArrowShape(d, other, &pixels);
      EXPECT_EQ(pixels, 0) << "no arrow on column " << other + 1;
    }
    // The format is the same after every click, so it does not tell the direction; only the drawn
    // arrow does.
    HDITEM item{};
    item.mask = HDI_FORMAT;
    d->list.GetHeaderCtrl()->GetItem(1, &item);
    EXPECT_EQ(item.fmt, 0x5800);
  }
  EXPECT_EQ(d->columnClicks, (std::vector<int>{1, 1, 1}));
  // The rows map to the records they show, both ways.
  for (int row = 0; row < 5; ++row) {
    // The third click left the rows ascending. Row 1, for example, shows "Bucket", which is record
    // 2, so GetItemIndex(1) is 2 and GetListIndex(2) is 1.
    const int record = d->list.GetItemIndex(row);
    EXPECT_EQ(d->records[static_cast<size_t>(record)][1], ascending[static_cast<size_t>(row)]);
    EXPECT_EQ(d->list.GetListIndex(record), row);
  }
}

TEST_F(ListCtrlTest, RefreshClearsTheSortAndAnEmptyListStillAnswers)
{
  CListOwnerDlg* d = OpenList();
  ClickHeader(d, 0);
  ASSERT_EQ(SortColumn(d), 1);
  std::vector<Record> more = Machines();
  more.push_back({L"Compactor 9", L"Pad", L"0.15"});
  // New records drop the sort made by the click above, and the arrow with it.
  d->SetRecords(more);
  ::UpdateWindow(Header(d));
  // Starts from values that are not the expected ones, so the checks show that both were written.
  // Column 0 with key INT_MAX is the unsorted state.
  int column = -5, key = 0;
  d->list.GetSortParameters(column, key);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(key, INT_MAX);
  int pixels = 0;
  for (int c = 0; c < 3; ++c) {
    ArrowShape(d, c, &pixels);
    EXPECT_EQ(pixels, 0) << c;
  }
  EXPECT_EQ(d->Column(1).back(), L"Compactor 9") << "the records in their own order";
  EXPECT_EQ(d->list.GetItemIndex(5), 5);

  // Sorting by a key other than a column: the generator is asked for the key's texts.
  EXPECT_EQ(d->list.SortItemList(3, 3, 0), 1);
  EXPECT_EQ(d->Column(3).front(), L"0.05");
  d->list.GetSortParameters(column, key);
  // The key is kept with the sort and reported in place of INT_MAX.
  EXPECT_EQ(key, 3);
  // Columns outside the header sort nothing.
  EXPECT_EQ(d->list.SortItemList(0, INT_MAX, 1), 0);
  EXPECT_EQ(d->list.SortItemList(4, INT_MAX, 1), 0);
  EXPECT_EQ(d->list.SortItemList(-4, INT_MAX, 1), 0);

  d->SetRecords({});
  EXPECT_EQ(d->list.RefreshItemList(), 1);
  // Sorting no rows still succeeds and still sets the sort column, which is why the arrow is
  // expected below.
  EXPECT_EQ(d->list.SortItemList(d, 1, INT_MAX), 1);
  ::UpdateWindow(Header(d));
  ArrowShape(d, 0, &pixels);
  EXPECT_EQ(pixels, 25) << "an empty list shows its sort too";
  EXPECT_EQ(d->list.FindItem(L"Dozer", 0, search_Next), -1);
  // Without rows, a negative index, the first row and an unknown record all answer -1.
  EXPECT_EQ(d->list.GetItemIndex(-1), -1);
  EXPECT_EQ(d->list.GetItemIndex(0), -1);
  EXPECT_EQ(d->list.GetListIndex(3), -1);
}

TEST_F(ListCtrlTest, SearchFindsTrimmedTextInAnyCaseAndGoesOnFromTheMatch)
{
  CListOwnerDlg* d = OpenList({{L"xAB", L"", L""}, {L"y", L"", L""}, {L"zab", L"", L""}});
  // The text is trimmed to "ab" and matches inside "xAB" and "zab". Each search starts behind the
  // last match, giving rows 0 and 2 and then, past the end, 0 again.
  EXPECT_EQ(d->list.FindItem(L" ab ", 0, search_Next), 0);
  EXPECT_EQ(d->list.FindItem(L" ab ", 0, search_Next), 2);
  EXPECT_EQ(d->list.FindItem(L" ab ", 0, search_Next), 0);
  EXPECT_EQ(d->list.FindItem(L"Y", 0, search_Next), 1);
  EXPECT_EQ(d->list.FindItem(L"q", 0, search_Next), -1);
  // A failed search goes round all the rows and leaves the position on the last match, row 1, from
  // where the backward searches below set out.
  EXPECT_EQ(d->list.SearchIndex(), 1) << "back where it started";
  EXPECT_EQ(d->list.FindItem(L"   ", 0, search_Next), -1);
  // Backwards from row 1: row 0, then (past the position before row 0) row 2.
  EXPECT_EQ(d->list.FindItem(L"AB", 0, search_Previous), 0);
  EXPECT_EQ(d->list.FindItem(L"AB", 0, search_Previous), 2);
}

TEST_F(ListCtrlTest, TwoListsKeepTheirOwnCompareFunctions)
{
  const std::vector<Record> rows{{L"ccc", L"", L""}, {L"a", L"", L""}, {L"bb", L"", L""}, {L"dddd", L"", L""},
                                 {L"z", L"", L""}};
  CListOwnerDlg* byText = OpenList(rows);
  CListOwnerDlg* byLength = OpenList(rows, [](CListOwnerDlg& d) { d.list.SetCompareFunction(&CompareLengths); });
  // The calls alternate between the lists, so a compare function shared by both would show up as
  // one list sorted by the other's rule.
  ASSERT_EQ(byText->list.SortItemList(byText, 1, INT_MAX), 1);
  ASSERT_EQ(byLength->list.SortItemList(byLength, 1, INT_MAX), 1);
  ASSERT_EQ(byText->list.SortItemList(byText, 1, INT_MAX), 1); // again, after the other list
  // Asking for column 1 again keeps it ascending. The sign passed in sets the direction; turning
  // it round belongs to the header click.
  ASSERT_EQ(byText->list.SortItemList(byText, 1, INT_MAX), 1);
  EXPECT_EQ(byText->Column(1), (std::vector<std::wstring>{L"a", L"bb", L"ccc", L"dddd", L"z"}));
  // By length, "z" comes straight after "a" and before "bb"; by text it comes last.
  EXPECT_EQ(byLength->Column(1), (std::vector<std::wstring>{L"a", L"z", L"bb", L"ccc", L"dddd"}));
}

// Reset on click: a click that asks for the column sorted the other way puts the records back
// in their own order, with no arrow.
TEST_F(ListCtrlTest, ResetOnClickReturnsToTheRecordsOwnOrder)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) { d.list.SetResetOnClick(1); });
  ClickHeader(d, 0);
  ClickHeader(d, 0);
  // The first two clicks still sort, to 1 and then to -1; only the next change of direction
  // resets.
  ASSERT_EQ(SortColumn(d), -1);
  // From -1, asking for 1 is the other way round. The call reports success, but the sort goes to 0
  // and row 0 shows record 0 again.
  EXPECT_EQ(d->list.SortItemList(d, 1, INT_MAX), 1);
  EXPECT_EQ(SortColumn(d), 0);
  EXPECT_EQ(d->Column(1).front(), L"Dozer 7");
  int pixels = 0;
  ::UpdateWindow(Header(d));
  ArrowShape(d, 0, &pixels);
  EXPECT_EQ(pixels, 0);
}

TEST_F(ListCtrlTest, HitTestFindsTheCellUnderAPoint)
{
  CListOwnerDlg* d = OpenList();
  EXPECT_TRUE(d->list.IsKindOf(RUNTIME_CLASS(VU21ListCtrl)));
  EXPECT_STREQ(d->list.GetRuntimeClass()->m_lpszClassName, "VU21ListCtrl");
  struct Case {
    int x, row, column;
    bool hit;
  };
  const RECT row2 = Cell(d, 2, 0);
  const int y = (row2.top + row2.bottom) / 2;
  // x = 130 is still in the first column and x = 131 already in the second, so the pair pins the
  // exact border. All points lie at mid-height of row 2.
  const Case cases[] = {{5, 2, 0, true}, {130, 2, 0, true}, {131, 2, 1, true}, {300, 2, 2, true},
                        {389, 2, 2, true}};
  for (const Case& c : cases) {
    CPoint p(c.x, y);
    // Values the list would not return, so an output left unwritten fails the checks.
    int row = -9, column = -9;
    EXPECT_EQ(d->list.HitTestEx(p, &row, &column), c.hit) << c.x;
    EXPECT_EQ(row, c.row) << c.x;
    EXPECT_EQ(column, c.column) << c.x;
  }
  // Thirty pixels under the last row there is no item, so the row comes back as -1.
  CPoint below(10, Cell(d, 4, 0).bottom + 30);
  int row = 0, column = 0;
  EXPECT_FALSE(d->list.HitTestEx(below, &row, &column));
  EXPECT_EQ(row, -1);
}

TEST_F(ListCtrlTest, ComboCellOpensOnTheSecondClickAndReportsThePick)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) { d.list.SetComboColumn(1, true); });
  d->list.SetFocus();
  ClickCell(d, 2, 1);
  EXPECT_EQ(d->list.GetItemState(2, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  EXPECT_TRUE(d->comboAsks.empty()) << "a first click only selects the row";
  ::UpdateWindow(d->list.m_hWnd);
  // The row is already selected now, so this click opens the choices, and the owner is asked for
  // them once.
  ClickCell(d, 2, 1, 20);
  ASSERT_EQ(d->comboAsks, std::vector<int>{1});
  VU21ComboBoxInPlace* combo = VU21ComboBoxInPlace::GetInstance();
  ASSERT_TRUE(combo->m_hWnd);
  EXPECT_EQ(::GetParent(combo->m_hWnd), d->list.m_hWnd);
  EXPECT_EQ(combo->GetCount(), 3);
  CString current;
  combo->GetWindowText(current);
  EXPECT_EQ(current, L"Bucket") << "the cell's text is selected";
  CRect field, cell(Cell(d, 2, 1));
  combo->GetWindowRect(&field);
  // The combo's position comes in screen coordinates and the cell's in the list's client
  // coordinates, so one is converted before they are compared.
  d->list.ScreenToClient(&field);
  EXPECT_EQ(field.left, cell.left);
  EXPECT_EQ(field.top, cell.top);

  // The list drops under a click on the field; a click on its third entry picks it.
  controlstest::ClickCentre(combo->m_hWnd);
  ASSERT_TRUE(combo->GetDroppedState());
  // Read again because the rectangle was converted to client coordinates above, while the injected
  // click needs screen coordinates.
  combo->GetWindowRect(&field);
  // Two and a half entry heights below the field is the middle of the third entry: with a height
  // of 16, for example, 40 pixels, between 32 and 48.
  platform::gui::InjectClick(field.CenterPoint().x, field.bottom + combo->GetItemHeight(0) * 5 / 2);
  Pump();
  ASSERT_EQ(d->ends.size(), 1u);
  EXPECT_EQ(d->ends[0].listId, static_cast<UINT>(IDC_LIST));
  EXPECT_EQ(d->ends[0].row, 2);
  EXPECT_EQ(d->ends[0].column, 1);
  EXPECT_EQ(d->ends[0].text, L"Ripper");
  // Picking an entry destroys the combo's window, but the shared instance stays and can serve the
  // next cell.
  EXPECT_EQ(combo->m_hWnd, nullptr);

  // A row whose combo cells are plain offers no choices.
  d->list.IgnoreComboColumnRow(3, true);
  EXPECT_FALSE(d->list.IsComboSubItem(3, 1));
  EXPECT_TRUE(d->list.IsComboSubItem(2, 1));
  ClickCell(d, 3, 1);
  ::UpdateWindow(d->list.m_hWnd);
  // Even the second click, which opened the choices in row 2, leaves the count of questions at 1
  // here.
  ClickCell(d, 3, 1, 20);
  EXPECT_EQ(d->comboAsks.size(), 1u);
}

TEST_F(ListCtrlTest, SingleClickDropOpensTheChoicesAtOnce)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) {
    d.list.SetComboColumn(1, true);
    d.list.EnableSingleClickComboDrop(true);
  });
  d->list.SetFocus();
  // One click has to do what the test above does in three: select the row, open the combo and drop
  // its list.
  ClickCell(d, 2, 1);
  ASSERT_EQ(d->comboAsks.size(), 1u);
  VU21ComboBoxInPlace* combo = VU21ComboBoxInPlace::GetInstance();
  ASSERT_TRUE(combo->m_hWnd);
  EXPECT_TRUE(combo->GetDroppedState());
  dlgtest::Key(VK_ESCAPE);
  Pump();
  ASSERT_EQ(d->ends.size(), 1u);
  EXPECT_EQ(d->ends[0].row, 2);
  EXPECT_EQ(d->ends[0].text, L"Bucket") << "closing the list keeps the cell's choice";
}

TEST_F(ListCtrlTest, TextCellTakesTypingAndEnterWithPopUpsOff)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) { d.list.SetEditableColumn(2, true); });
  // With pop-ups off, the list edits the cell in a box of its own, placed over the cell.
  Units().EnablePopUps(0);
  d->list.SetFocus();
  d->list.EditSubItemLabel(1, 2);
  CEdit* edit = d->list.GetEditControl();
  ASSERT_NE(edit, nullptr);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, L"0.10");
  CRect box;
  edit->GetWindowRect(&box);
  d->list.ScreenToClient(&box);
  const RECT cell = Cell(d, 1, 2);
  EXPECT_EQ(box.left, cell.left);
  // The box starts one pixel above the cell.
  EXPECT_EQ(box.top, cell.top - 1);
  // Nothing deletes the old text first. The result is exactly "0.25", so the box opens with "0.10"
  // selected and the first character replaces it.
  for (wchar_t c : std::wstring(L"0.25")) {
    platform::gui::InjectChar(c);
  }
  Pump();
  // Enter ends the edit: the owner hears of it once, with the cell and the new text, and the edit
  // control is gone.
  dlgtest::Key(VK_RETURN);
  ASSERT_EQ(d->ends.size(), 1u);
  EXPECT_EQ(d->ends[0].listId, static_cast<UINT>(IDC_LIST));
  EXPECT_EQ(d->ends[0].row, 1);
  EXPECT_EQ(d->ends[0].column, 2);
  EXPECT_FALSE(d->ends[0].cancelled);
  EXPECT_EQ(d->ends[0].text, L"0.25");
  EXPECT_EQ(d->list.GetEditControl(), nullptr);
  EXPECT_EQ(d->records[1][2], L"0.10") << "the owner keeps its data until it takes the text";

  // A column that is not editable cancels the edit at once.
  d->list.EditSubItemLabel(3, 1);
  // No box opens, yet the owner still gets an end notification, marked as cancelled, so it hears
  // of a refused edit too.
  EXPECT_EQ(d->list.GetEditControl(), nullptr);
  ASSERT_EQ(d->ends.size(), 2u);
  EXPECT_TRUE(d->ends[1].cancelled);
  EXPECT_EQ(d->ends[1].column, 1);
}

TEST_F(ListCtrlTest, WithPopUpsOnTheListsOwnLabelEditGoesOn)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) { d.list.SetEditableColumn(2, true); });
  Units().EnablePopUps(1);
  d->list.SetFocus();
  d->list.EditSubItemLabel(1, 1); // not an editable column, but the list edits its label
  CEdit* edit = d->list.GetEditControl();
  ASSERT_NE(edit, nullptr);
  CString text;
  edit->GetWindowText(text);
  // The box holds the row's label from column 0, although column 1 was asked for.
  EXPECT_EQ(text, L"Grader 2");
  dlgtest::Key(VK_ESCAPE);
  ASSERT_EQ(d->ends.size(), 1u);
  EXPECT_TRUE(d->ends[0].cancelled);
}

TEST_F(ListCtrlTest, ColouredCellShowsItsFillAndComplementaryTextAndTheFocusedComboCellItsArrow)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) {
    d.list.SetComboColumn(1, true);
    // The pair names a record and a column, not a row, so the colour has to follow record 0 when
    // the sort moves it.
    d.coloured = {{0, 1}};
  });
  d->list.SetFocus();
  // Gives row 3 the focus; after the sort below, that same row is expected to show the combo
  // arrow.
  d->list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
  d->list.SortItemList(d, 3, INT_MAX); // record 0 ("0.30") shows in row 3
  ASSERT_EQ(d->list.GetItemIndex(3), 0);
  d->list.Invalidate();
  ::UpdateWindow(d->list.m_hWnd);
  controlstest::ScreenReader screen;
  // Counts exact matches, which suits flat fills and the arrow; text needs the tolerant count
  // below.
  auto count = [&](const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += screen.At(d->list.m_hWnd, x, y) == c;
    return n;
  };
  // Pixels of text: every channel within 60 of the colour (the glyph edges are blended).
  auto near = [&](const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = screen.At(d->list.m_hWnd, x, y);
        n += std::abs(GetRValue(p) - GetRValue(c)) < 60 && std::abs(GetGValue(p) - GetGValue(c)) < 60 &&
             std::abs(GetBValue(p) - GetBValue(c)) < 60;
      }
    return n;
  };
  const RECT tool = Cell(d, 3, 1), depth = Cell(d, 3, 2);
  const int area = (tool.right - tool.left) * (tool.bottom - tool.top);
  // The text covers part of the fill, so more than half of the cell is asked for, not all of it.
  EXPECT_GT(count(tool, d->colour), area / 2) << "the cell's fill";
  EXPECT_GT(near(tool, _complementarycolor(d->colour)), 10) << "its text";
  EXPECT_EQ(_complementarycolor(d->colour), RGB(255, 255, 255));
  // The colour belongs to the one cell and must not run on into the rest of the row.
  EXPECT_EQ(count(depth, d->colour), 0);
  EXPECT_GT(near(depth, ::GetSysColor(COLOR_WINDOWTEXT)), 10) << "the next cell in the row's colour";
  // The focused row's combo cell carries the arrow at the right end of its text box; no other.
  const RECT arrowBox{tool.right - 40, tool.top, tool.right, tool.bottom};
  EXPECT_GT(count(arrowBox, RGB(0, 0, 0)), 15);
  const RECT other = Cell(d, 2, 1);
  // Row 2 is in the same combo column but without the focus, so not one black pixel may stand
  // there.
  EXPECT_EQ(count(RECT{other.right - 40, other.top, other.right, other.bottom}, RGB(0, 0, 0)), 0);
}

// The entries the context menu shows (id, text, checked), read when it opens.
class CMenuSpyList : public VU21ListCtrl {
public:
  struct Entry {
    UINT id;
    std::wstring text;
    bool checked;
    // Lets whole menus be compared as vectors; GoogleTest calls PrintTo to show the entries when
    // they differ.
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& e, std::ostream* os)
    {
      *os << e.id << ":" << std::string(e.text.begin(), e.text.end()) << (e.checked ? "(checked)" : "");
    }
  };
  std::vector<Entry> shown;

protected:
  // Runs as the menu is about to open, so the entries are recorded even when the next key closes
  // it. Each opening replaces the record of the last.
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL)
  {
    shown.clear();
    for (UINT i = 0; i < pPopupMenu->GetMenuItemCount(); ++i) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
      // TRUE makes i a position. Separators have no id of their own, so going by position reaches
      // them too.
      pPopupMenu->GetMenuItemInfo(i, &info, TRUE);
      // The entries carry a pointer to their text as item data; an entry without one, such as a
      // separator, is recorded as "-".
      const auto* text = reinterpret_cast<const wchar_t*>(info.dwItemData);
      shown.push_back(Entry{info.wID, text ? text : L"-", (info.fState & MFS_CHECKED) != 0});
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuSpyList, VU21ListCtrl)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

TEST_F(ListCtrlTest, RightClickShowsTheEntriesOfTheMenuFlagsAndSelectAllPostsTheRange)
{
  CListOwnerDlg* d = OpenList(Machines(), {}, std::make_unique<CMenuSpyList>());
  VU21ListCtrl& list = d->list;
  // Valid because OpenList was given a CMenuSpyList to use as the dialog's list.
  auto& spy = static_cast<CMenuSpyList&>(list);
  using Entry = CMenuSpyList::Entry;
  const Entry selectAll{ID_V21LIST_SELECTALL, L"Select All", false};
  const Entry deselectAll{ID_V21LIST_DESELECTALL, L"Deselect All", false};
  const Entry separator{0, L"-", false};
  const Entry ctrl{ID_V21LIST_CTRLSELECT, L"Ctrl + Select", false};
  const Entry shft{ID_V21LIST_SHFTSELECT, L"Shft + Select", false};
  CRect row1, row4;
  list.GetItemRect(1, &row1, LVIR_BOUNDS);
  list.GetItemRect(4, &row4, LVIR_BOUNDS);
  // Right clicks on row 1 (which selects it), or below the rows (which selects none); each at
  // another x, so that two in a row are no double click.
  int x = 40;
  auto rightClick = [&](bool onRow, std::initializer_list<int> keys) {
    x += 7;
    const POINT at = dlgtest::Screen(list.m_hWnd, x, onRow ? row1.CenterPoint().y : row4.bottom + 20);
    platform::gui::InjectMouse(at.x, at.y, platform::gui::MouseEvent::RightDown);
    platform::gui::InjectMouse(at.x, at.y, platform::gui::MouseEvent::RightUp);
    // The keys are injected before Pump, so they are already waiting when the menu is up and
    // nothing has to act while it is open.
    for (int k : keys)
      platform::gui::InjectKeyPress(k);
    Pump();
  };
  struct Case {
    unsigned long flags;
    bool onRow;
    std::vector<Entry> entries;
  };
  // 0x10 gives the Shft entry and 0x80 the Ctrl entry, each alone and without a separator.
  // 0xFFFFFFFF contains all bits of 0xF0, yet its menu lacks "Deselect All": that click falls
  // below the rows, where nothing is selected.
  const Case cases[] = {
      {0x10, true, {shft}},
      {0x80, true, {ctrl}},
      {0xFFFFFFFF, false, {selectAll, separator, ctrl, shft}},
      {0xF0, true, {selectAll, deselectAll, separator, ctrl, shft}},
  };
  for (const Case& c : cases) {
    list.InitialiseContextMenu(c.flags, nullptr);
    // The menu needs a row clicked before it, so each case starts with a left click on row 1.
    dlgtest::Click(list.m_hWnd, 20, row1.CenterPoint().y); // the click record's row
    rightClick(c.onRow, {VK_ESCAPE});
    EXPECT_EQ(spy.shown, c.entries) << std::hex << c.flags;
  }

  // "Ctrl + Select" toggles and is checked the next time; "Select All" posts (0, count - 1).
  rightClick(true, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  // The arrow keys skip the separator: three steps down pass "Select All" and "Deselect All" and
  // land on "Ctrl + Select". In the next menu a single step chooses "Select All".
  EXPECT_TRUE(list.IsCtrlSelectActive());
  rightClick(true, {VK_DOWN, VK_RETURN});
  // Guards the index below: 3 is the entry behind the separator at 2.
  ASSERT_EQ(spy.shown.size(), 5u);
  EXPECT_EQ(spy.shown[3], (Entry{ID_V21LIST_CTRLSELECT, L"Ctrl + Select", true}));
  ASSERT_EQ(d->ranges.size(), 1u);
  EXPECT_EQ(d->ranges[0].first, 0);
  // Five rows, so the range runs from 0 to 4.
  EXPECT_EQ(d->ranges[0].last, 4);
  EXPECT_TRUE(d->ranges[0].select);
  // Each left click was reported with its cell while the menu was on.
  ASSERT_FALSE(d->clicks.empty());
  EXPECT_EQ(d->clicks.back().row, 1);
  EXPECT_EQ(d->clicks.back().subItem, 0);

  // No menu without a clicked row, from the keyboard, or once it is switched off.
  spy.shown.clear();
  // The record was emptied first, so any entry found after this right click would mean that a menu
  // still opened.
  list.DestroyContextMenu();
  rightClick(true, {VK_ESCAPE});
  EXPECT_TRUE(spy.shown.empty());
}

TEST_F(ListCtrlTest, ShiftSelectPostsTheRowsOfTheLastTwoClicksInOrder)
{
  CListOwnerDlg* d = OpenList(Machines(), [](CListOwnerDlg& d) { d.list.InitialiseContextMenu(0xF0, nullptr); });
  ClickCell(d, 3, 0);
  ClickCell(d, 1, 0);
  // Sends the command straight to the list, without the menu. The range is posted to the owner, so
  // it arrives with the Pump below.
  d->list.SendMessage(WM_COMMAND, ID_V21LIST_SHFTSELECT, 0);
  Pump();
  ASSERT_EQ(d->shifts.size(), 1u);
  // The clicks were on row 3 and then row 1; the range comes as 1 to 3, smaller row first.
  EXPECT_EQ(d->shifts[0].first, 1);
  EXPECT_EQ(d->shifts[0].last, 3);
  EXPECT_FALSE(d->shifts[0].select);
  EXPECT_TRUE(d->list.IsShftSelected());
  ClickCell(d, 2, 0); // the next click ends it
  EXPECT_FALSE(d->list.IsShftSelected());
  d->list.SendMessage(WM_COMMAND, ID_V21LIST_DESELECTALL, 0);
  Pump();
  // Deselecting everything is reported with the ranges, marked as not selecting, and not with the
  // shift ranges.
  ASSERT_EQ(d->ranges.size(), 1u);
  EXPECT_FALSE(d->ranges[0].select);
  ASSERT_EQ(d->clicks.size(), 3u);
  EXPECT_EQ(d->clicks[0].row, 3);
}

TEST_F(ListCtrlTest, AHeldScrollArrowMovesTheListOnEverySecondRepeat)
{
  std::vector<Record> many;
  // Far more rows than the list can show, so there is room to scroll.
  for (int i = 0; i < 60; ++i)
    many.push_back({L"Machine " + std::to_wstring(i), L"Blade", L"0.10"});
  CListOwnerDlg* d = OpenList(many);
  std::vector<int> tops;
  for (int repeat = 0; repeat < 4; ++repeat) {
    d->list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    // SendMessage returns once the scroll is handled, so the top row can be read without Pump.
    tops.push_back(d->list.GetTopIndex());
  }
  // The first repeat moves to row 1, the second is swallowed, the third moves to row 2 and the
  // fourth is swallowed.
  EXPECT_EQ(tops, (std::vector<int>{1, 1, 2, 2}));
  d->list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
  EXPECT_EQ(d->list.GetTopIndex(), 1) << "another code moves at once";
}

} // namespace
