// The combo box of the control set: selection by item data, item data of the selection, owner-
// drawn items with one memory context per bitmap, the item-list combo, and the in-place combo's
// end-of-edit notification.
#include "pemrin/tests/ControlsTestSupport.h"

#include "zentha/PlatformInfo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace controlstest;

namespace {

class ComboBox : public ControlsFixture {};

} // namespace

TEST_F(ComboBox, SelectionByItemData)
{
  CControlsDlg* d = OpenControls();
  VU21ComboBox& c = d->combo;
  EXPECT_EQ(c.GetCurSelItemData(), 0xFFFFFFFFu) << "no selection";
  struct Item {
    const wchar_t* text;
    DWORD data;
  };
  for (const Item& i : {Item{L"Blade", 7}, Item{L"Bucket", 5}, Item{L"Ripper", 0}, Item{L"Drum", 5}})
    c.AddString(i.text, 0, i.data);
  EXPECT_EQ(c.GetItemData(2), 0u) << "item data 0 stays 0";

  struct Case {
    DWORD wanted;
    int selected;
  };
  const Case cases[] = {
      {5, 1},  // two items hold 5: the lower index
      {99, 1}, // none holds it: unchanged
      {7, 0},
      {0, 2},
  };
  for (const Case& k : cases) {
    c.SetCurSelByItemData(k.wanted);
    EXPECT_EQ(c.GetCurSel(), k.selected) << k.wanted;
    EXPECT_EQ(c.GetCurSelItemData(), static_cast<DWORD>(c.GetItemData(k.selected)));
  }
}

// The device model cannot be set back once it is a handheld's, so the check runs in a child
// process of the test (started afresh, so that nothing of the tests before it is inherited).
TEST_F(ComboBox, SmallScreenModelsOpenTheListFiveItemsTall)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int model : {6, 13}) {
    SCOPED_TRACE(model);
    EXPECT_EXIT(
        {
          _setHandheldVersion(model);
          CControlsDlg* d = OpenControls([](CControlsDlg& dlg) {
            for (int i = 0; i < 12; ++i)
              dlg.combo.AddString(L"Item", 0, 0);
          });
          CRect client;
          d->combo.GetClientRect(&client);
          const int field = d->combo.GetItemHeight(-1);
          ClickCentre(d->combo.m_hWnd);
          // The combo's height, its list included, is five fields and the selection field.
          CRect dropped;
          d->combo.GetDroppedControlRect(&dropped);
          const int expected = 5 * field + client.Height();
          if (dropped.Height() != expected)
            std::fprintf(stderr, "dropped %d, expected %d\n", dropped.Height(), expected);
          ExitChild(dropped.Height() == expected);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(ComboBox, OwnerDrawnItemsShareOneContextPerBitmap)
{
  CControlsDlg* d = OpenControls();
  VU21ComboBox& c = d->ownerCombo;
  const int edge = ::GetSystemMetrics(SM_CYEDGE);
  EXPECT_EQ(c.AddString(L"Tall", IDB_TALL, 0), 0);
  EXPECT_EQ(c.GetItemHeight(-1), 32 - 2 * edge) << "the first item sizes the selection field";
  c.AddString(L"Keyed", IDB_KEYED, 0);
  c.AddString(L"Tall again", IDB_TALL, 3);
  c.AddString(L"Plain", 0, 0);
  EXPECT_EQ(c.GetItemHeight(-1), 32 - 2 * edge) << "later items leave it";
  EXPECT_EQ(c.BitmapContextCount(), 2);
  EXPECT_EQ(c.GetItemData(2), 3u);

  // The selected item is drawn: the picture's dark blue square, then the text beside it.
  c.SetCurSel(0);
  c.Invalidate();
  Pump();
  RECT r{};
  ::GetClientRect(c.m_hWnd, &r);
  const ScreenReader screen;
  const int middle = r.bottom / 2;
  bool blue = false;
  for (int x = 2; x < 24 && !blue; ++x)
    blue = screen.At(c.m_hWnd, x, middle) == RGB(0, 0, 128);
  EXPECT_TRUE(blue) << "the item's bitmap";
  const COLORREF background = screen.At(c.m_hWnd, 29, 2);
  int text = 0;
  for (int y = 2; y < r.bottom - 2; ++y)
    for (int x = 30; x < 80; ++x)
      text += screen.At(c.m_hWnd, x, y) != background;
  EXPECT_GT(text, 10) << "the item's text beside the bitmap";
}

TEST_F(ComboBox, AFirstItemWhoseBitmapIsMissingLeavesTheFieldHeight)
{
  CControlsDlg* d = OpenControls();
  VU21ComboBox& c = d->ownerCombo;
  const int before = c.GetItemHeight(-1);
  constexpr UINT kNoSuchBitmap = 64999;
  EXPECT_EQ(c.AddString(L"No picture", kNoSuchBitmap, 0), 0);
  EXPECT_EQ(c.GetItemHeight(-1), before);
  RECT r{};
  ::GetWindowRect(c.m_hWnd, &r);
  EXPECT_LT(r.bottom - r.top, 1000) << "the combo keeps a usable size";
}

TEST_F(ComboBox, ItemListComboKeepsItsOwnTexts)
{
  CControlsDlg* d = OpenControls();
  VU21ComboBoxEx& c = d->exCombo;
  EXPECT_EQ(c.m_bItemList, 0);
  c.SetItem(0, L"Front", IDB_TALL, 1);
  c.SetItem(1, L"Rear", 0, 0);
  c.SetItem(0, L"Front left", IDB_TALL, 0); // replaces, adds no item
  EXPECT_EQ(c.m_bItemList, 1);
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetItemHeight(-1), 22);
  EXPECT_EQ(std::wstring(c.GetItemText(0)), L"Front left");
  EXPECT_EQ(std::wstring(c.GetItemText(5)), L"");
  c.SetCurSel(0);
  c.Invalidate();
  Pump();
  c.ResetItemList();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.m_bItemList, 1);
  EXPECT_EQ(std::wstring(c.GetItemText(0)), L"");
}

namespace {

// A dialog that records the end-of-label-edit notifications sent to it.
struct EndEdit {
  int row = -2, column = -2;
  std::wstring text;
  LPARAM selection = -2;
  UINT from = 0;
};

class CCellHost : public dlgtest::CSampleDlg {
public:
  CCellHost() : CSampleDlg(IDD_OTHER) {}
  std::vector<EndEdit> ends;

protected:
  // Control notifications go on to the framework, which reflects the combo's to the combo.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override { return VU21GenericDlg::OnCommand(wParam, lParam); }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
  {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_ENDLABELEDITW)
      ends.push_back(EndEdit{info->item.iItem, info->item.iSubItem,
                             info->item.pszText ? info->item.pszText : L"", info->item.lParam,
                             static_cast<UINT>(info->hdr.idFrom)});
    *pResult = 0;
    return TRUE;
  }
};

} // namespace

TEST_F(ComboBox, InPlaceComboReportsTheEditWithItsCell)
{
  auto* host = new CCellHost;
  m_dialogs.push_back(host);
  ASSERT_TRUE(host->Create());
  host->ShowWindow(SW_SHOW);
  host->SetActiveWindow();
  Pump();
  CStringList choices;
  for (const wchar_t* s : {L"Blade", L"Bucket", L"Ripper"})
    choices.AddTail(s);
  VU21ComboBoxInPlace* combo = VU21ComboBoxInPlace::GetInstance();
  EXPECT_EQ(combo, VU21ComboBoxInPlace::GetInstance()) << "a single instance";

  enum class End { Escape, Return, CloseUp, ClickElsewhere };
  struct Case {
    End how;
    const wchar_t* reported;
  };
  const Case cases[] = {
      {End::Escape, L"Bucket"},        // the text held before the edit
      {End::Return, L"Ripper"},        // the current text
      {End::CloseUp, L"Ripper"},
      {End::ClickElsewhere, L"Ripper"},
  };
  int row = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    host->ends.clear();
    ASSERT_TRUE(combo->ShowComboCtrl(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(170, 4, 236, 100),
                                     host, 77, row, 2, &choices, L"Bucket", -1));
    ASSERT_NE(combo->m_hWnd, nullptr);
    Pump();
    EXPECT_EQ(::GetFocus(), combo->m_hWnd);
    combo->SetCurSel(2); // the user picks Ripper
    switch (c.how) {
    case End::Escape:
      dlgtest::Key(VK_ESCAPE);
      break;
    case End::Return:
      dlgtest::Key(VK_RETURN);
      break;
    case End::CloseUp: {
      // The list opens under a click and closes up on the item picked in it: the third.
      ClickCentre(combo->m_hWnd);
      ASSERT_TRUE(combo->GetDroppedState());
      CRect field;
      combo->GetWindowRect(&field);
      const int item = combo->GetItemHeight(0);
      platform::gui::InjectClick(field.CenterPoint().x, field.bottom + item * 5 / 2);
      break;
    }
    case End::ClickElsewhere:
      ClickCentre(host->GetDlgItem(IDC_ACTION)->m_hWnd);
      break;
    }
    Pump();
    ASSERT_EQ(host->ends.size(), 1u);
    const EndEdit& e = host->ends[0];
    EXPECT_EQ(e.row, row);
    EXPECT_EQ(e.column, 2);
    EXPECT_EQ(e.text, c.reported);
    EXPECT_EQ(e.from, 77u);
    EXPECT_EQ(e.selection, 2);
    EXPECT_EQ(combo->m_hWnd, nullptr) << "the window closes, the instance stays";
    EXPECT_EQ(host->okCalls + host->cancelCalls, 0) << "Return and Escape stay with the combo";
    ++row;
  }

  // With a selection index, Escape restores that entry of the choices.
  host->ends.clear();
  ASSERT_TRUE(combo->ShowComboCtrl(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(170, 4, 236, 100), host,
                                   77, 1, 1, &choices, L"", 0));
  Pump();
  combo->SetCurSel(1);
  dlgtest::Key(VK_ESCAPE);
  Pump();
  ASSERT_EQ(host->ends.size(), 1u);
  EXPECT_EQ(host->ends[0].text, L"Blade");
  VU21ComboBoxInPlace::DeleteInstance();
}
