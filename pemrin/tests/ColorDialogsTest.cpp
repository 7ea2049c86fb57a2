// The colour dialogs answered by real presses while their modal loops run, and opened modeless
// for their layout, pre-selection scroll and frames, read from the screen's pixels.
#include "pemrin/ColorDlg.h"
#include "pemrin/ColorDlgIds.h"
#include "pemrin/LargeColorDialog.h"
#include "pemrin/tests/EditTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <memory>

using edittest::ModalScript;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// The visible child of a dialog with an id (a bitmap button covers its hidden placeholder).
HWND VisibleItem(HWND dialog, int id)
{
  // GetDlgItem could return the hidden placeholder with the same ID, so the direct children are
  // walked and hidden ones passed over. IsWindowVisible also looks at the parents, so nothing is
  // found while the dialog itself is hidden.
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::GetDlgCtrlID(c) == id && ::IsWindowVisible(c))
      return c;
  return nullptr;
}

// A child's rectangle in its parent's client coordinates.
CRect InParent(HWND child)
{
  // The rectangle is mapped as two corner points, from the screen (null window) to the parent's
  // client area.
  CRect r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class ColorDialogs : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    // The script is stopped first so that no step can press anything in windows about to go. The
    // screenshot then needs the modeless dialogs still open.
    m_script.Stop();
    Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "Dialog");
    // Windows are destroyed while their objects are still complete; from a base destructor the
    // overrides of the derived dialog would no longer run. A dialog that has already closed has no
    // handle and is skipped.
    for (auto& d : m_modeless)
      if (d->m_hWnd)
        d->DestroyWindow();
    m_modeless.clear();
    DialogFixture::TearDown();
  }
  // Runs the dialog modally while `steps` press its controls; returns its result.
  int Run(CDialog& dialog, std::initializer_list<std::function<void()>> steps)
  {
    // DoModal blocks until the dialog closes, so the script has to be started beforehand; its
    // steps then run inside the modal loop. Locals the steps capture by reference stay alive,
    // since this call returns only after the loop.
    m_script.Run(steps);
    const int result = static_cast<int>(dialog.DoModal());
    EXPECT_FALSE(m_script.GaveUp()) << "the dialog needed cancelling";
    return result;
  }
  // A modeless dialog the fixture owns, created and (with `show`) shown.
  template <class Dlg, class... Args> Dlg& OpenModeless(bool show, Args&&... args)
  {
    auto dialog = std::make_unique<Dlg>(std::forward<Args>(args)...);
    // The reference stays valid after the move and when the vector grows, because only the pointer
    // moves, not the dialog.
    Dlg& d = *dialog;
    m_modeless.push_back(std::move(dialog));
    EXPECT_TRUE(d.Create());
    // Without showing, a test can check the state that exists between creation and the first
    // paint.
    if (show) {
      d.ShowWindow(SW_SHOW);
      dlgtest::Pump();
    }
    return d;
  }
  static void Press(HWND dialog, int id)
  {
    HWND item = VisibleItem(dialog, id);
    // A failed assertion leaves only this function. The press is then missing, and a modal dialog
    // that stays open shows up in Run as a script that gave up.
    ASSERT_TRUE(item) << "control " << id;
    edittest::Press(item);
  }

  ModalScript m_script;
  std::vector<std::unique_ptr<CDialog>> m_modeless;
};

TEST_F(ColorDialogs, APreselectedHueIsScrolledToAndFramedAfterTheFirstPaint)
{
  auto& dialog = OpenModeless<VU21ColorDlg>(false, static_cast<BYTE>(120), VU21ColorDlg::Neither, false);
  VU21ColorDlgPalette* view = dialog.PaletteView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetScrollPosition().y, 0) << "not before the first paint";
  // Cell IDs are 10202 plus the palette index, so index 120 has ID 10322.
  EXPECT_EQ(view->SelectedID(), 10322);
  dialog.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  const int p = view->RowPitch();
  const int c = view->Gap();
  // The view starts at index 9 with ten cells to a row, so 120 falls in row (120 - 9) / 10 = 11.
  // The scroll stops one gap short of eleven row pitches.
  EXPECT_EQ(view->GetScrollPosition().y, 11 * p - c) << "index 120 is in row 11";
  // A row isn't in numeric order: the odd indices fall from 17 to 9 on the left and the even ones
  // rise from 10 to 18 on the right.
  EXPECT_EQ(view->RowIndices(0), (std::vector<int>{17, 15, 13, 11, 9, 10, 12, 14, 16, 18}));
  // 24 rows of ten cover the indices 9 to 248; those below 9 and from 249 on are cells of the
  // dialog itself.
  EXPECT_EQ(view->Rows(), 24);
  EXPECT_EQ(view->NotifyID(), 10322);

  // View cells are children of the palette view, so their rectangles are in its coordinates and
  // move as it scrolls.
  HWND cell = ::GetDlgItem(view->m_hWnd, 10322);
  ASSERT_TRUE(cell);
  const CRect r = InParent(cell);
  CRect client;
  view->GetClientRect(&client);
  EXPECT_TRUE(client.PtInRect(r.CenterPoint())) << "the cell is in sight";
  const qelv_util::ColorPalette palette;
  EXPECT_EQ(dlgtest::ClientPixel(cell, r.Width() / 2, r.Height() / 2), palette[120]);
  // Focus rectangle 4 pixels out, black rings 3 and 2 pixels out.
  const int y = r.top + r.Height() / 2;
  EXPECT_EQ(dlgtest::ClientPixel(view->m_hWnd, r.left - 3, y), kBlack);
  EXPECT_EQ(dlgtest::ClientPixel(view->m_hWnd, r.left - 2, y), kBlack);
  // The right edge is exclusive: the last cell pixel is at right - 1, so right + 1 is two pixels
  // out, matching left - 2.
  EXPECT_EQ(dlgtest::ClientPixel(view->m_hWnd, r.right + 1, y), kBlack);
  EXPECT_EQ(dialog.GetColorIndex(), 120);
}

TEST_F(ColorDialogs, CellsAreLaidOutFromTheDialogWidth)
{
  auto& dialog = OpenModeless<VU21ColorDlg>(true, static_cast<BYTE>(3), VU21ColorDlg::Neither, false);
  CRect window;
  dialog.GetWindowRect(&window);
  const int W = window.Width();
  // Nine columns share the window width, with every division cut off. A width of 480 gives cells
  // of b = 462 / 9 - 1 = 50, a gap of g = 30 / 18 + 1 = 2 and a margin of (480 - 9 * 52) / 2 - 1 =
  // 5, so the ninth cell starts at 5 + 8 * 52 = 421.
  const int b = (W - 18) / 9 - 1;
  const int g = (W - 9 * b) / 18 + 1;
  EXPECT_EQ(dialog.Margin(), (W - 9 * (b + g)) / 2 - 1);
  const CRect first = InParent(::GetDlgItem(dialog.m_hWnd, 10202));
  const CRect ninth = InParent(::GetDlgItem(dialog.m_hWnd, 10210));
  const CRect grey = InParent(::GetDlgItem(dialog.m_hWnd, 10451));
  EXPECT_EQ(first.Width(), b);
  EXPECT_EQ(ninth.left, dialog.Margin() + 8 * (b + g));
  EXPECT_EQ(grey.top, first.bottom + g);
  // The grey row starts one gap down but ends b below the first row, so its cells are shorter by
  // that gap: 48 high where b is 50.
  EXPECT_EQ(grey.bottom, first.bottom + b);
  EXPECT_EQ(dialog.PaletteTop(), grey.bottom + 2 * g);
  EXPECT_EQ(::GetWindowLongW(::GetDlgItem(dialog.m_hWnd, 10205), GWL_STYLE), 0x50021300);
  const qelv_util::ColorPalette palette;
  EXPECT_EQ(dlgtest::ClientPixel(::GetDlgItem(dialog.m_hWnd, 10451), 6, 4), palette[249]);
  // The selected basic cell (index 3) is framed: black rings 1 pixel out and on its edge.
  const CRect sel = InParent(::GetDlgItem(dialog.m_hWnd, 10205));
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, sel.left - 1, sel.top + b / 2), kBlack);
  EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDC_COLOR_SPECIAL)), FALSE) << "neither choice";
  EXPECT_FALSE(VisibleItem(dialog.m_hWnd, IDC_COLOR_BYLAYER));
}

TEST_F(ColorDialogs, CancelGivesBackTheInitialIndexAfterAnyClick)
{
  VU21ColorDlg dialog(57, VU21ColorDlg::Neither, false);
  int afterClick = -1;
  const int result = Run(dialog, {[&] { Press(dialog.m_hWnd, 10202 + 3); },
                                  [&] {
                                    // The index has to be read while the dialog is open, since
                                    // cancelling puts the initial 57 back.
                                    afterClick = dialog.GetColorIndex();
                                    Press(dialog.m_hWnd, IDC_COLOR_CANCEL);
                                  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(afterClick, 3);
  EXPECT_EQ(dialog.GetColorIndex(), 57);
}

TEST_F(ColorDialogs, AViewCellPickedAndConfirmed)
{
  VU21ColorDlg dialog(3, VU21ColorDlg::Neither, false);
  // Press looks only at direct children of the dialog, so a cell of the view is fetched from the
  // view. The lookup sits inside the step because the windows don't exist until DoModal runs.
  // Index 12 lies in the first row and needs no scrolling.
  const int result = Run(dialog, {[&] { edittest::Press(::GetDlgItem(dialog.PaletteView()->m_hWnd, 10202 + 12)); },
                                  [&] { Press(dialog.m_hWnd, IDC_COLOR_OK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetColorIndex(), 12);
  EXPECT_EQ(dialog.GetColor(), qelv_util::ColorPalette()[12]);
}

TEST_F(ColorDialogs, TheExtraChoicesGiveTheKeyColourOrTheComplement)
{
  // Transparent: the key colour whatever cell was picked.
  VU21ColorDlg transparent(RGB(255, 0, 0), true, false, false);
  EXPECT_TRUE(transparent.IsTransparent());
  // The special button closes the dialog with IDOK by itself, and the cell picked just before must
  // not affect the result.
  EXPECT_EQ(Run(transparent, {[&] { Press(transparent.m_hWnd, 10202 + 5); },
                              [&] { Press(transparent.m_hWnd, IDC_COLOR_SPECIAL); }}),
            IDOK);
  EXPECT_EQ(transparent.GetColor(), 0x008080u);

  // Complementary: the contrasting colour of the chosen entry.
  VU21ColorDlg complementary(static_cast<BYTE>(2), VU21ColorDlg::Complementary, false);
  EXPECT_TRUE(complementary.IsComplementary());
  EXPECT_EQ(Run(complementary, {[&] { Press(complementary.m_hWnd, IDC_COLOR_SPECIAL); }}), IDOK);
  // No cell is pressed here, so the chosen entry is still the preselected index 2.
  EXPECT_EQ(complementary.GetColor(), _complementarycolor(qelv_util::ColorPalette()[2]));

  // Both asked for: neither offered.
  VU21ColorDlg both(RGB(255, 0, 0), true, true, false);
  EXPECT_FALSE(both.IsTransparent());
  EXPECT_FALSE(both.IsComplementary());
}

TEST_F(ColorDialogs, ByLayerIsFramedAndGivesTheNearestIndex)
{
  VU21ColorDlg dialog(40, VU21ColorDlg::Neither, true);
  // Set before the dialog runs; the result is later derived from this colour and not from the
  // index 40 passed in.
  dialog.SetByLayerButtonColor(RGB(250, 2, 3));
  bool framed = false;
  const int result = Run(dialog, {[&] {
                                    HWND button = VisibleItem(dialog.m_hWnd, IDC_COLOR_BYLAYER);
                                    ASSERT_TRUE(button);
                                    const CRect r = InParent(button);
                                    // The frame can be read only while the dialog is open, so the
                                    // first step stores the answer and the second press closes it.
                                    framed = dlgtest::ClientPixel(dialog.m_hWnd, r.left - 1, r.top + r.Height() / 2) ==
                                                 kBlack &&
                                             dlgtest::ClientPixel(dialog.m_hWnd, r.left - 2, r.top + r.Height() / 2) ==
                                                 kBlack;
                                  },
                                  [&] { Press(dialog.m_hWnd, IDC_COLOR_BYLAYER); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(framed);
  EXPECT_EQ(dialog.GetColorIndex(), qelv_util::ColorPalette().FindClosestColor(RGB(250, 2, 3)));
}

TEST_F(ColorDialogs, LargeDialogStartsOnTheGivenColourOrBlack)
{
  struct Case {
    COLORREF colour;
    bool transparent;
    int selected;
  };
  // COLORREF holds blue in the high byte, so 0x8080FF is red 255, green 128, blue 128, the first
  // cell. 0x123456 matches no cell and falls back to black at 5. 0xFFFFFFFF selects the special
  // choice only when transparency is offered, otherwise black too.
  for (const Case& c : {Case{0x8080FF, false, 0}, Case{0x123456, false, 5}, Case{0xFFFFFF, false, 47},
                        Case{0xFFFFFFFF, true, CLargeColorDialog::kSpecial},
                        Case{0xFFFFFFFF, false, 5}}) {
    SCOPED_TRACE(c.colour);
    CLargeColorDialog dialog(c.colour, nullptr, 0, c.transparent, false);
    EXPECT_EQ(dialog.Selected(), c.selected);
  }
  EXPECT_EQ(CLargeColorDialog::CellID(9), 10083);
  // IDs don't follow the index by a fixed offset: it is 10074 for cell 9 and 10077 for cell 47, so
  // CellID must be used.
  EXPECT_EQ(CLargeColorDialog::CellID(47), 10124);
  EXPECT_EQ(CLargeColorDialog::CellColor(6 * 3 + 1), 0x40FF00u);

  CLargeColorDialog special(0xFFFFFFFF, nullptr, 0, true, false);
  EXPECT_EQ(Run(special, {[&] { Press(special.m_hWnd, IDC_COLOR_OK); }}), IDOK);
  EXPECT_EQ(special.GetColor(), 0xFFFFFFFFu);
}

TEST_F(ColorDialogs, LargeDialogPressesInsideCellsOnly)
{
  auto& dialog = OpenModeless<CLargeColorDialog>(true, static_cast<COLORREF>(0x123456));
  const CRect cell = dialog.CellRect(10);
  ASSERT_FALSE(cell.IsRectEmpty());
  // The cell's fill, its sunken edge and the frame of the selected black cell.
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y),
            CLargeColorDialog::CellColor(10));
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, cell.left, cell.CenterPoint().y), ::GetSysColor(COLOR_3DDKSHADOW));
  const CRect black = dialog.CellRect(5);
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, black.left - 2, black.CenterPoint().y), kBlack);

  // Cells are drawn areas rather than windows, so clicks go to the dialog. The outermost line of a
  // cell doesn't count: in one spanning x from 100 up to 120, presses at 100 and 119 miss and 101
  // hits.
  dlgtest::Click(dialog.m_hWnd, cell.left, cell.CenterPoint().y);
  EXPECT_EQ(dialog.Selected(), 5) << "a press on the border line selects nothing";
  dlgtest::Click(dialog.m_hWnd, cell.right - 1, cell.top + 3);
  EXPECT_EQ(dialog.Selected(), 5);
  dlgtest::Click(dialog.m_hWnd, cell.left + 1, cell.top + 1);
  EXPECT_EQ(dialog.Selected(), 10);
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, cell.left - 2, cell.CenterPoint().y), kBlack) << "framed now";
  // Moving the selection must also erase the old frame, or two cells would look selected.
  EXPECT_NE(dlgtest::ClientPixel(dialog.m_hWnd, black.left - 2, black.CenterPoint().y), kBlack);
}

} // namespace
