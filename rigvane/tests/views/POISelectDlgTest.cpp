// The point selection dialog on the headless screen with real clicks: the current point is
// selected when the dialog opens, OK takes the clicked row's name, and OK without a selection
// (a current name the list does not hold) keeps the current name.
#include "rigvane/views/POISelectDlg.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;

class POISelectDlgTest : public CustomPagesFixture {
protected:
  void Fill(CPOISelectDlg& dlg, const wchar_t* current)
  {
    for (const wchar_t* name : {L"Left Edge", L"Tip", L"Right Edge"})
      dlg.m_pointsOfInterest.push_back(XMLOffset3D{name, 0, 1.0, 0.0, 0.0});
    dlg.m_selectedName = current;
  }
};

TEST_F(POISelectDlgTest, OpensOnTheCurrentPointAndOkTakesTheClickedOne)
{
  const struct {
    const wchar_t* current;
    int shownSelected; // the row selected on opening, -1 none
    int clicked;       // -1: OK without a click
    int result;
    const wchar_t* chosen;
  } cases[] = {
      {L"Tip", 1, -1, IDOK, L"Tip"},          {L"Tip", 1, 2, IDOK, L"Right Edge"},
      {L"tip", -1, -1, IDOK, L"tip"}, // not in the list: nothing selected, the name kept
      {L"Absent", -1, 0, IDOK, L"Left Edge"}, {L"Tip", 1, 0, IDCANCEL, L"Tip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.current) + L" " + std::to_wstring(c.clicked));
    CPOISelectDlg dlg;
    Fill(dlg, c.current);
    int selected = -2, mark = -2;
    std::vector<std::wstring> rows;
    std::wstring title;
    bool listFocused = false;
    script.Run({[&] {
                  rows = ListTexts(dlg.List());
                  selected = dlg.List().GetNextItem(-1, LVNI_SELECTED);
                  mark = dlg.List().GetSelectionMark();
                  title = DialogsFixture::Text(dlg.m_hWnd);
                  listFocused = ::GetFocus() == dlg.List().m_hWnd;
                  if (c.clicked >= 0)
                    ClickRow(dlg.List(), c.clicked);
                },
                [&] { Press(dlg.m_hWnd, c.result == IDOK ? CPOISelectDlg::kOk : CPOISelectDlg::kCancel); }});
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Left Edge", L"Tip", L"Right Edge"}));
    EXPECT_EQ(title, L"Points of interest");
    EXPECT_EQ(selected, c.shownSelected);
    if (c.shownSelected >= 0) {
      EXPECT_EQ(mark, c.shownSelected);
      EXPECT_TRUE(listFocused) << "the current point's list has the focus";
    }
    EXPECT_EQ(std::wstring(dlg.m_selectedName.GetString()), c.chosen);
  }
}

} // namespace
