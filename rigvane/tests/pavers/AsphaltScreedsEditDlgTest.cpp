// The asphalt screed list run modally on the headless screen with real clicks and keys: the rows
// in name order with the current screed selected, "New..." and "Edit..." through the screed
// dimensions dialog (a name already in the list replaces that screed, a renamed one leaves its
// old name), "Delete" after its question, and the current name OK hands back.
#include "rigvane/pavers/AsphaltScreedsEditDlg.h"

#include "rigvane/pavers/AsphaltScreedDimensionsDlg.h"
#include "rigvane/tests/pavers/AsphaltDialogsTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace asphaltscreedstest {

using Dlg = CAsphaltScreedsEditDlg;
using Dims = CAsphaltScreedDimensionsDlg;
using dialogtest::kUnset;

class AsphaltScreedsEditDlgTest : public asphaltdlgtest::AsphaltDialogsFixture {
protected:
  static Dlg::Screeds TwoScreeds()
  {
    return {{L"10", DualPaverScreed{L"10", 3.0, 1.5}}, {L"20", DualPaverScreed{L"20", 4.0, 2.5}}};
  }
  INT_PTR Run(Dlg& dlg, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // The rows as "name|width" (metres to three decimals, with the unit).
  static std::vector<std::wstring> Rows(Dlg& dlg)
  {
    std::vector<std::wstring> rows;
    CListCtrl& list = dlg.List();
    for (int i = 0; i < list.GetItemCount(); ++i)
      rows.push_back(std::wstring(list.GetItemText(i, 0).GetString()) + L"|" +
                     list.GetItemText(i, 1).GetString());
    return rows;
  }
  static int Selected(Dlg& dlg) { return dlg.List().GetNextItem(-1, LVNI_SELECTED); }
  static void ClickRow(Dlg& dlg, int row)
  {
    CRect rect;
    ASSERT_TRUE(dlg.List().GetItemRect(row, &rect, LVIR_BOUNDS));
    dlgtest::Click(dlg.List().m_hWnd, rect.left + 10, rect.CenterPoint().y);
  }
  // Fills the dimensions dialog the list opened and presses OK (or Cancel).
  void Enter(Dlg& dlg, const wchar_t* name, const wchar_t* width, bool ok = true)
  {
    HWND dims = Opened(dlg.m_hWnd);
    ASSERT_NE(dims, nullptr);
    shownName = ItemText(dims, Dims::kName);
    shownWidth = ItemText(dims, Dims::kWidth);
    shownSecond = ItemText(dims, Dims::kSecond);
    TypeIn(dims, Dims::kName, name);
    TypeIn(dims, Dims::kWidth, width);
    Press(dims, ok ? Dims::kOk : Dims::kCancel);
  }

  std::wstring shownName, shownWidth, shownSecond;
};

TEST_F(AsphaltScreedsEditDlgTest, TheRowsAreInNameOrderWithTheCurrentScreedSelected)
{
  const struct {
    Dlg::Screeds screeds;
    const wchar_t* current;
    std::vector<std::wstring> rows;
    int selected;
  } cases[] = {
      {TwoScreeds(), L"20", {L"10|3.000m", L"20|4.000m"}, 1},
      {TwoScreeds(), L"absent", {L"10|3.000m", L"20|4.000m"}, 0},
      {{{L"b", {L"b", 2.5, 1.0}}, {L"B", {L"B", 2.25, 1.0}}, {L"a", {L"a", 2.0, 1.0}}},
       L"a",
       {L"B|2.250m", L"a|2.000m", L"b|2.500m"}, // case counts: capitals first
       1},
      {{}, L"10", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.current));
    Dlg dlg(13336, L"", L"", L"", L"");
    dlg.SetScreeds(c.screeds, c.current);
    std::vector<std::wstring> rows;
    int selected = -2;
    bool listFocused = false;
    std::wstring title;
    const INT_PTR result = Run(dlg, {[&] {
                                 rows = Rows(dlg);
                                 selected = Selected(dlg);
                                 listFocused = ::GetFocus() == dlg.List().m_hWnd;
                                 title = Text(dlg.m_hWnd);
                                 ClickOk(dlg);
                               }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, c.selected);
    if (!c.rows.empty()) {
      EXPECT_TRUE(listFocused);
    }
    EXPECT_EQ(title, L"Asphalt Paver Screeds");
    Dlg::Screeds screeds;
    CString current;
    dlg.GetScreeds(screeds, current);
    EXPECT_EQ(screeds.size(), c.screeds.size());
    // OK makes the selected screed the current one; with no row the name stays.
    const std::wstring chosen =
        c.selected < 0 ? c.current : c.rows[c.selected].substr(0, c.rows[c.selected].find(L'|'));
    EXPECT_EQ(current, chosen.c_str());
  }
}

TEST_F(AsphaltScreedsEditDlgTest, EditRenamingOntoAnotherScreedReplacesItAndDropsTheOldName)
{
  Dlg dlg(13336, L"", L"", L"", L"");
  dlg.SetScreeds(TwoScreeds(), L"10");
  std::vector<std::wstring> after;
  const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kEdit); }, [&] { Enter(dlg, L"20", L"5"); },
                                   [&] {
                                     after = Rows(dlg);
                                     ClickOk(dlg);
                                   }});
  EXPECT_EQ(result, IDOK);
  // The dimensions dialog opened on the selected screed.
  EXPECT_EQ(shownName, L"10");
  EXPECT_TRUE(Shows(shownWidth, L"3.000")) << shownWidth;
  EXPECT_TRUE(Shows(shownSecond, L"1.500")) << shownSecond;
  EXPECT_EQ(after, (std::vector<std::wstring>{L"20|5.000m"}));
  Dlg::Screeds screeds;
  CString current;
  dlg.GetScreeds(screeds, current);
  ASSERT_EQ(screeds.size(), 1u);
  EXPECT_EQ(screeds.begin()->first, L"20");
  EXPECT_EQ(screeds.begin()->second.name, L"20");
  EXPECT_DOUBLE_EQ(screeds.begin()->second.width, 5.0);
  // The typed width moved the left width, which held a value, to half of it.
  EXPECT_DOUBLE_EQ(screeds.begin()->second.leftWidth, 2.5);
  EXPECT_EQ(current, L"20");
}

TEST_F(AsphaltScreedsEditDlgTest, ARenamedCurrentScreedStaysTheCurrentOne)
{
  // The screed in use renamed to a name of its own: the list keeps it selected under its new
  // name, and OK hands that name back, not the first row's screed.
  Dlg dlg(13336, L"", L"", L"", L"");
  dlg.SetScreeds(TwoScreeds(), L"10");
  std::vector<std::wstring> after;
  int selected = -2;
  const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kEdit); }, [&] { Enter(dlg, L"30", L"5"); },
                                   [&] {
                                     after = Rows(dlg);
                                     selected = Selected(dlg);
                                     ClickOk(dlg);
                                   }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shownName, L"10");
  EXPECT_EQ(after, (std::vector<std::wstring>{L"20|4.000m", L"30|5.000m"}));
  EXPECT_EQ(selected, 1);
  Dlg::Screeds screeds;
  CString current;
  dlg.GetScreeds(screeds, current);
  EXPECT_EQ(screeds.size(), 2u);
  EXPECT_EQ(screeds.count(L"10"), 0u);
  EXPECT_EQ(current, L"30");
}

TEST_F(AsphaltScreedsEditDlgTest, NewWithATakenNameReplacesThatScreed)
{
  const struct {
    const wchar_t* name;
    std::vector<std::wstring> rows;
  } cases[] = {
      {L"20", {L"10|3.000m", L"20|6.000m"}},
      {L"15", {L"10|3.000m", L"15|6.000m", L"20|4.000m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.name));
    Dlg dlg(13336, L"", L"", L"", L"");
    dlg.SetScreeds(TwoScreeds(), L"10");
    std::vector<std::wstring> after;
    int selected = -2;
    const INT_PTR result = Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kNew); }, [&] { Enter(dlg, c.name, L"6"); },
                                     [&] {
                                       after = Rows(dlg);
                                       selected = Selected(dlg);
                                       ClickOk(dlg);
                                     }});
    EXPECT_EQ(result, IDOK);
    // A new screed starts empty.
    EXPECT_EQ(shownName, L"");
    EXPECT_EQ(shownWidth, L"");
    EXPECT_EQ(shownSecond, L"");
    EXPECT_EQ(after, c.rows);
    EXPECT_EQ(selected, 0); // the current screed stays selected
    Dlg::Screeds screeds;
    CString current;
    dlg.GetScreeds(screeds, current);
    EXPECT_DOUBLE_EQ(screeds[c.name].width, 6.0);
    EXPECT_DOUBLE_EQ(screeds[c.name].leftWidth, 3.0); // empty: half the width
    EXPECT_EQ(current, L"10");
  }
}

TEST_F(AsphaltScreedsEditDlgTest, ACancelledEntryChangesNothing)
{
  for (UINT button : {Dlg::kNew, Dlg::kEdit}) {
    SCOPED_TRACE(button);
    Dlg dlg(13336, L"", L"", L"", L"");
    dlg.SetScreeds(TwoScreeds(), L"20");
    std::vector<std::wstring> after;
    Run(dlg, {[&] { Press(dlg.m_hWnd, button); }, [&] { Enter(dlg, L"30", L"9", false); },
              [&] {
                after = Rows(dlg);
                ClickOk(dlg);
              }});
    EXPECT_EQ(after, (std::vector<std::wstring>{L"10|3.000m", L"20|4.000m"}));
  }
}

TEST_F(AsphaltScreedsEditDlgTest, DeleteAsksAndMovesTheSelectionToTheFirstRow)
{
  const struct {
    int answer;
    std::vector<std::wstring> rows;
    int selected;
    const wchar_t* current;
  } cases[] = {
      {IDYES, {L"10|3.000m"}, 0, L"10"},
      {IDNO, {L"10|3.000m", L"20|4.000m"}, 1, L"20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.clear();
    answer = c.answer;
    Dlg dlg(13336, L"", L"", L"", L"");
    dlg.SetScreeds(TwoScreeds(), L"20");
    std::vector<std::wstring> after;
    int selected = -2;
    Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kDelete); },
              [&] {
                after = Rows(dlg);
                selected = Selected(dlg);
                ClickOk(dlg);
              }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Delete Screed.\nAre you sure?");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(after, c.rows);
    EXPECT_EQ(selected, c.selected);
    Dlg::Screeds screeds;
    CString current;
    dlg.GetScreeds(screeds, current);
    EXPECT_EQ(screeds.size(), c.rows.size());
    EXPECT_EQ(current, c.current);
  }
}

// With no row left to select, OK hands back the name handed in, though that screed is gone.
TEST_F(AsphaltScreedsEditDlgTest, OkWithoutASelectionKeepsTheCurrentName)
{
  answer = IDYES;
  Dlg dlg(13336, L"", L"", L"", L"");
  dlg.SetScreeds({{L"10", DualPaverScreed{L"10", 3.0, 1.5}}}, L"10");
  int rows = -1;
  Run(dlg, {[&] { Press(dlg.m_hWnd, Dlg::kDelete); },
            [&] {
              rows = dlg.List().GetItemCount();
              // Nothing to edit or delete: both do nothing.
              Press(dlg.m_hWnd, Dlg::kEdit);
              Press(dlg.m_hWnd, Dlg::kDelete);
            },
            [&] {
              EXPECT_EQ(Opened(dlg.m_hWnd), nullptr);
              ClickOk(dlg);
            }});
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(boxes.size(), 1u);
  Dlg::Screeds screeds{{L"stale", DualPaverScreed{}}};
  CString current;
  dlg.GetScreeds(screeds, current);
  EXPECT_TRUE(screeds.empty());
  EXPECT_EQ(current, L"10");
}

TEST_F(AsphaltScreedsEditDlgTest, AClickedRowBecomesTheCurrentScreedAndTheTextsReachTheDimensions)
{
  Dlg dlg(13336, L"Extensions", L"Extension", L"Span", L"Right");
  dlg.SetScreeds(TwoScreeds(), L"10");
  std::wstring title, widthLabel, secondLabel, column;
  int selected = -1;
  Run(dlg, {[&] {
              ClickRow(dlg, 1);
              selected = Selected(dlg);
              wchar_t text[64] = {};
              LVCOLUMN header{};
              header.mask = LVCF_TEXT;
              header.pszText = text;
              header.cchTextMax = 64;
              dlg.List().GetColumn(1, &header);
              column = text;
              Press(dlg.m_hWnd, Dlg::kEdit);
            },
            [&] {
              HWND dims = Opened(dlg.m_hWnd);
              ASSERT_NE(dims, nullptr);
              title = Text(dims);
              widthLabel = ItemText(dims, Dims::kWidthLabel);
              secondLabel = ItemText(dims, Dims::kSecondLabel);
              shownName = ItemText(dims, Dims::kName);
              Press(dims, Dims::kCancel);
            },
            [&] { ClickOk(dlg); }});
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(column, L"Span");
  EXPECT_EQ(title, L"Extensions");
  EXPECT_EQ(widthLabel, L"Span:");
  EXPECT_EQ(secondLabel, L"Right");
  EXPECT_EQ(shownName, L"20");
  Dlg::Screeds screeds;
  CString current;
  dlg.GetScreeds(screeds, current);
  EXPECT_EQ(current, L"20");
}

} // namespace asphaltscreedstest
