// The shortcut bar: slot tables of the grid in every direction, and the configuration dialog
// answered by real clicks on its list and toggle while its modal loop runs.
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ShortCutsDlg.h"
#include "pemrin/ShortcutIds.h"
#include "pemrin/tests/EditTestSupport.h"

#include <functional>
#include <memory>

using edittest::ModalScript;

namespace {

// A button's top left corner in its parent's client coordinates, and whether the window is
// visible. The defaulted comparison lets whole layouts be compared as vectors.
struct Slot {
  int x;
  int y;
  bool shown;
  bool operator==(const Slot&) const = default;
};

// Makes a failed comparison readable: a shown slot prints as (100, 0), a hidden one as (100, 0
// hidden).
std::ostream& operator<<(std::ostream& os, const Slot& s)
{
  return os << "(" << s.x << ", " << s.y << (s.shown ? ")" : " hidden)");
}

// The fixture owns the buttons and hands out bare pointers, so the buttons outlive the bars that a
// test builds on its stack.
class ShortcutBar : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    host = Open(IDD_SAMPLE);
  }
  void TearDown() override
  {
    m_script.Stop();
    // The buttons go while their host dialog still exists; the base teardown comes last.
    m_buttons.clear();
    DialogFixture::TearDown();
  }
  VU21BitmapButton* NewButton()
  {
    // Starts at 10 x 10, so a placed button found at 100 x 50 got that size from the layout.
    CRect r(0, 0, 10, 10);
    m_buttons.push_back(std::make_unique<VU21BitmapButton>(host, r));
    return m_buttons.back().get();
  }
  // Where each shortcut's button went.
  static std::vector<Slot> Slots(const CAppShortcutMgr& bar)
  {
    std::vector<Slot> slots;
    for (const CAppShortcut& s : bar) {
      CRect r;
      // The window rectangle is in screen coordinates and has to be mapped to the parent before it
      // can be compared with slots relative to the host.
      s.m_pButton->GetWindowRect(&r);
      s.m_pButton->GetParent()->ScreenToClient(&r);
      slots.push_back(Slot{r.left, r.top, s.m_pButton->IsWindowVisible() != FALSE});
    }
    return slots;
  }

  dlgtest::CSampleDlg* host = nullptr;
  std::vector<std::unique_ptr<VU21BitmapButton>> m_buttons;
  ModalScript m_script;
};

TEST_F(ShortcutBar, SlotTables)
{
  // Each case fills an area 300 x 100 at (0, 0) with 100 x 50 buttons at a pitch of 100 x 50.
  struct Case {
    const char* what;
    bool leftToRight;
    bool topToBottom;
    bool byRows;
    bool noTopRow;
    std::vector<int> kinds; // 0 visible, 1 visible with a disabled button, 2 not visible
    std::vector<Slot> expected;
  };
  // The area holds 300 / 100 = 3 columns and 100 / 50 = 2 rows. Row-wise, the fourth button
  // therefore wraps to (0, 50); column-wise, the third one starts the next column at (100, 0).
  // Without the top row a column has a single slot left, at y 50, so each button moves on to the
  // next column.
  const Case cases[] = {
      {"row-wise", true, true, true, false, {0, 0, 0, 0}, {{0, 0, true}, {100, 0, true}, {200, 0, true}, {0, 50, true}}},
      {"from the right edge",
       false,
       true,
       true,
       false,
       {0, 0, 0, 0},
       {{200, 0, true}, {100, 0, true}, {0, 0, true}, {200, 50, true}}},
      {"from the bottom edge",
       true,
       false,
       true,
       false,
       {0, 0, 0, 0},
       {{0, 50, true}, {100, 50, true}, {200, 50, true}, {0, 0, true}}},
      {"column-wise", true, true, false, false, {0, 0, 0}, {{0, 0, true}, {0, 50, true}, {100, 0, true}}},
      {"column-wise without the top row",
       true,
       true,
       false,
       true,
       {0, 0, 0},
       {{0, 50, true}, {100, 50, true}, {200, 50, true}}},
      // A disabled button keeps its slot empty; an invisible shortcut gives its slot away.
      {"disabled and invisible",
       true,
       true,
       true,
       false,
       {0, 1, 2, 0},
       {{0, 0, true}, {100, 0, false}, {0, 0, false}, {200, 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAppShortcutMgr bar(host, 0, IDC_WIDE, 100, 50, 100, 50, c.leftToRight, c.topToBottom, c.byRows);
    bar.SetNoTopRow(c.noTopRow);
    for (int kind : c.kinds) {
      VU21BitmapButton* button = NewButton();
      // The button's enabled state and the shortcut's visible flag are separate inputs to the
      // layout. Kind 1 is a visible shortcut with a disabled button: it uses up the slot at (100,
      // 0) but its window is hidden. Kind 2 uses up none, so the last button lands at (200, 0) and
      // not in the next row.
      button->EnableWindow(kind != 1);
      if (kind == 2)
        button->MoveWindow(0, 0, 100, 50); // where an unplaced button stays
      bar.push_back(CAppShortcut(button, L"Shortcut", L"Key", kind != 2, true));
    }
    RECT area{0, 0, 300, 100};
    bar.Move(area);
    EXPECT_EQ(Slots(bar), c.expected);
    for (const CAppShortcut& s : bar) {
      CRect r;
      s.m_pButton->GetWindowRect(&r);
      // A disabled button is checked here too, since its shortcut is still visible: it is given
      // its size although it is not shown.
      if (s.m_bVisible) {
        EXPECT_EQ(r.Width(), 100);
        EXPECT_EQ(r.Height(), 50);
      }
    }
  }
}

TEST_F(ShortcutBar, AnAreaWithoutRoomForAButtonLaysNothingOutOfRange)
{
  // Narrower and lower than one button: no column and no row; the buttons stay at the origin.
  for (bool byRows : {true, false}) {
    SCOPED_TRACE(byRows ? "row-wise" : "column-wise");
    CAppShortcutMgr bar(host, 0, IDC_WIDE, 100, 50, 100, 50, true, true, byRows);
    bar.SetNoTopRow(true);
    bar.push_back(CAppShortcut(NewButton(), L"One", L"One", true, true));
    // The area is 50 x 20 against a pitch of 100 x 50, so no whole column or row fits, and leaving
    // out the top row asks for one row fewer still. The button must nevertheless come out shown at
    // the area's corner (10, 20).
    RECT area{10, 20, 60, 40};
    bar.Move(area);
    EXPECT_EQ(Slots(bar), (std::vector<Slot>{{10, 20, true}}));
  }
}

TEST_F(ShortcutBar, AreaComesFromTheControlAndButtonlessShortcutsAreDropped)
{
  CRect wide;
  host->GetDlgItem(IDC_WIDE)->GetWindowRect(&wide);
  host->ScreenToClient(&wide);
  CAppShortcutMgr bar(host, 0, IDC_WIDE, 40, 30, 44, 34, false, true, true);
  EXPECT_EQ(CRect(bar.Area()), wide);
  // Filling from the right, the first button lies flush with the right edge, so its x is the edge
  // less the button width of 40, not less the pitch of 44. Filling from the top, y is simply the
  // upper edge.
  EXPECT_EQ(bar.XOrigin(), wide.right - 40);
  EXPECT_EQ(bar.YOrigin(), wide.top);
  // A shortcut without a button is not stored, so a loop over the bar such as the one in Slots can
  // use m_pButton without testing it.
  bar.push_back(CAppShortcut());
  EXPECT_TRUE(bar.empty());
  bar.push_back(CAppShortcut(NewButton(), L"Audible guidance", L"Enable/Disable Audible Guidance", true, true));
  ASSERT_EQ(bar.size(), 1u);
  CAppShortcutMgr copy = bar;
  EXPECT_EQ(copy.front().m_strKey, CString(L"Enable/Disable Audible Guidance"));
  EXPECT_EQ(copy.XOrigin(), bar.XOrigin());

  // Update shows and hides without moving.
  bar.front().m_bVisible = false;
  // Changing the flag alone does nothing to the window; Update carries it over to the button.
  bar.Update();
  EXPECT_FALSE(bar.front().m_pButton->IsWindowVisible());
}

TEST_F(ShortcutBar, TheDialogTogglesTheSelectedShortcut)
{
  CAppShortcutMgr bar(host, 0, IDC_WIDE, 40, 30, 44, 34, true, true, true);
  bar.push_back(CAppShortcut(NewButton(), L"Audible guidance", L"Enable/Disable Audible Guidance", true, true));
  // The last argument keeps this shortcut out of the dialog's list. List rows and bar indexes
  // therefore differ: row 1 is bar[2].
  bar.push_back(CAppShortcut(NewButton(), L"Hidden from the list", L"2D3DControl", true, false));
  bar.push_back(CAppShortcut(NewButton(), L"Zero to bucket", L"Zero to bucket", false, true));
  RECT area{0, 0, 300, 100};
  bar.Move(area);

  std::vector<std::wstring> before, afterToggle, afterDouble;
  int selectedAfterToggle = -1;
  // Looked up anew on each call through the active window, because the dialog exists only while
  // the modal call runs. The permanent map returns the list object the dialog itself attached, so
  // the cast fits.
  auto list = [] { return static_cast<CListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(::GetActiveWindow(), IDC_SHORTCUTS_LIST))); };
  // One text per row, the name and the mark column joined by a bar; a check mark stands for a
  // visible shortcut.
  auto marks = [&] {
    std::vector<std::wstring> texts;
    for (int row = 0; row < list()->GetItemCount(); ++row)
      texts.push_back(std::wstring(list()->GetItemText(row, 0).GetString()) + L"|" +
                      list()->GetItemText(row, 1).GetString());
    return texts;
  };
  auto clickRow = [&](int row, bool twice) {
    CRect r;
    list()->GetItemRect(row, &r, LVIR_BOUNDS);
    const POINT p = dlgtest::Screen(list()->m_hWnd, r.left + 10, r.CenterPoint().y);
    platform::gui::InjectClick(p.x, p.y);
    if (twice)
      platform::gui::InjectClick(p.x, p.y);
  };
  // Searches the children by hand because GetDlgItem would return the first one with this id,
  // whether visible or not.
  auto pressToggle = [] {
    for (HWND c = ::GetWindow(::GetActiveWindow(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (::GetDlgCtrlID(c) == IDC_SHORTCUTS_TOGGLE && ::IsWindowVisible(c))
        edittest::Press(c);
  };
  // Row 1 is selected and toggled on, then a double click turns row 0 off without the toggle
  // button, and Enter closes the dialog as OK. The marks are read in the step after each input,
  // not in the one that sends it.
  m_script.Run({[&] {
                  before = marks();
                  clickRow(1, false);
                },
                [&] { pressToggle(); },
                [&] {
                  afterToggle = marks();
                  selectedAfterToggle = list()->GetNextItem(-1, LVNI_SELECTED);
                  clickRow(0, true);
                },
                [&] {
                  afterDouble = marks();
                  platform::gui::InjectKeyPress(VK_RETURN);
                }});
  EXPECT_TRUE(bar.RunModalConfigurationDlg(L"unused"));
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(before, (std::vector<std::wstring>{L"Audible guidance|\u2714", L"Zero to bucket|"}));
  EXPECT_EQ(afterToggle, (std::vector<std::wstring>{L"Audible guidance|\u2714", L"Zero to bucket|\u2714"}));
  EXPECT_EQ(selectedAfterToggle, 1) << "the toggled row stays selected";
  EXPECT_EQ(afterDouble, (std::vector<std::wstring>{L"Audible guidance|", L"Zero to bucket|\u2714"}));
  EXPECT_FALSE(bar[0].m_bVisible);
  EXPECT_TRUE(bar[2].m_bVisible);
  EXPECT_TRUE(bar[2].m_pButton->IsWindowVisible()) << "laid out again after OK";
  EXPECT_FALSE(bar[0].m_pButton->IsWindowVisible());

  // Closed any other way: the toggles stay, the bar is not laid out again.
  m_script.Run({[&] { clickRow(0, false); }, [&] { pressToggle(); },
                [&] { platform::gui::InjectKeyPress(VK_ESCAPE); }});
  EXPECT_FALSE(bar.RunModalConfigurationDlg(L"unused"));
  // The toggle wrote to the bar's shortcut at once, so Escape doesn't take it back. The flag and
  // the button now disagree: the button stays hidden because no layout followed.
  EXPECT_TRUE(bar[0].m_bVisible);
  EXPECT_FALSE(bar[0].m_pButton->IsWindowVisible());
}

// The toggle and a double click act on the highlighted shortcut only: a click below the rows
// leaves none highlighted, though the list still marks the row clicked before, and then neither
// the toggle nor a double click below the rows shows or hides any shortcut.
TEST_F(ShortcutBar, NothingIsToggledWhileNoShortcutIsHighlighted)
{
  auto list = [] {
    return static_cast<CListCtrl*>(
        CWnd::FromHandlePermanent(::GetDlgItem(::GetActiveWindow(), IDC_SHORTCUTS_LIST)));
  };
  auto clickAt = [](HWND window, int x, int y, int times) {
    const POINT p = dlgtest::Screen(window, x, y);
    for (int i = 0; i < times; ++i)
      platform::gui::InjectClick(p.x, p.y);
  };
  auto clickRow = [&](int row) {
    CRect r;
    list()->GetItemRect(row, &r, LVIR_BOUNDS);
    clickAt(list()->m_hWnd, r.left + 10, r.CenterPoint().y, 1);
  };
  // Aims 6 pixels above the lower edge of the list, which must stay clear of rows; with more
  // shortcuts listed the click could hit one.
  auto clickBelowRows = [&](int times) {
    CRect client;
    list()->GetClientRect(&client);
    clickAt(list()->m_hWnd, client.left + 10, client.bottom - 6, times);
  };
  auto pressToggle = [] {
    for (HWND c = ::GetWindow(::GetActiveWindow(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (::GetDlgCtrlID(c) == IDC_SHORTCUTS_TOGGLE && ::IsWindowVisible(c))
        edittest::Press(c);
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"the toggle", pressToggle},
      {"a double click below the rows", [&] { clickBelowRows(2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAppShortcutMgr bar(host, 0, IDC_WIDE, 40, 30, 44, 34, true, true, true);
    bar.push_back(
        CAppShortcut(NewButton(), L"Audible guidance", L"Enable/Disable Audible Guidance", true, true));
    bar.push_back(CAppShortcut(NewButton(), L"Zero to bucket", L"Zero to bucket", false, true));
    RECT area{0, 0, 300, 100};
    bar.Move(area);
    // Neither -2 can come from the list, where -1 means no row, so a step that never ran fails the
    // checks below.
    int highlighted = -2, mark = -2;
    m_script.Run({[&] { clickRow(1); }, [&] { clickBelowRows(1); },
                  [&] {
                    // Selection and selection mark are two different states of the list control.
                    // After the click on empty space the selection is -1 while the mark still says
                    // 1; code that took the mark for the selection would switch on "Zero to
                    // bucket".
                    highlighted = list()->GetNextItem(-1, LVNI_SELECTED);
                    mark = list()->GetSelectionMark();
                    c.act();
                  },
                  [&] { platform::gui::InjectKeyPress(VK_RETURN); }});
    EXPECT_TRUE(bar.RunModalConfigurationDlg(L"unused"));
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_EQ(highlighted, -1);
    EXPECT_EQ(mark, 1) << "the list still marks the row clicked before";
    // Both flags keep their starting values, one on and one off, so a wrong toggle of either row
    // would show.
    EXPECT_TRUE(bar[0].m_bVisible);
    EXPECT_FALSE(bar[1].m_bVisible);
  }
}

} // namespace
