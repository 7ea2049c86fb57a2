/*
 * Builds bitmap buttons on the fixture's sample dialog, clicks them and reads colours back.
 * FacePixel and DarkPixels look at the bitmap a button holds, while ClientPixel looks at what its
 * window shows, so a drawing fault can be told from a painting fault. Clicks end up in the
 * dialog's clicked list, where a test sees whether a press was delivered, dropped or spent on
 * toggling a lock. Locks and supervisor modes are set on the shared CQuantityUnits instance and
 * not on the button, which has to pick them up itself.
 */
#include "pemrin/ControlFonts.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <memory>

using namespace dlgtest;

namespace {

// RGB() leaves the top byte zero, so this value can't collide with a real colour argument.
constexpr COLORREF kDefault = 0xFFFFFFFF;
constexpr COLORREF kFace = RGB(200, 160, 100);

COLORREF Scaled(double f)
{
  // The casts cut fractions off instead of rounding: at 0.63 the green part is 160 * 0.63 = 100.8
  // and becomes 100. Expected ring colours must match exactly, so rounding here would break the
  // comparisons.
  return RGB(static_cast<int>(200 * f), static_cast<int>(160 * f), static_cast<int>(100 * f));
}
const COLORREF kRing50 = Scaled(0.5);
const COLORREF kRing63 = Scaled(0.63);
const COLORREF kRing76 = RGB(152, 128, 76);
const COLORREF kRing90 = Scaled(0.9);

// A pixel of a button's face bitmap.
COLORREF FacePixel(VU21BitmapButton& b, int x, int y)
{
  return BitmapPixel(b, x, y);
}

// Dark pixels (text) of face rows [top, bottom).
int DarkPixels(VU21BitmapButton& b, int top, int bottom)
{
  // Dark means a channel sum below 120, under 40 per channel on average. The darkest ring of
  // kFace, RGB(100, 80, 50), sums to 230 and so doesn't count as text. The four columns at each
  // side, where the rings run, are skipped as well.
  int n = 0;
  BITMAP bm{};
  b.Bitmap()->GetBitmap(&bm);
  for (int y = top; y < bottom; ++y)
    for (int x = 4; x < bm.bmWidth - 4; ++x) {
      const COLORREF c = FacePixel(b, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 120)
        ++n;
    }
  return n;
}

class BitmapButton : public DialogFixture {
protected:
  // The caller owns the button. Held in a local, it is destroyed when the test body ends, before
  // the fixture's TearDown runs.
  std::unique_ptr<VU21BitmapButton> TextButton(CSampleDlg* d, UINT id, LPCWSTR text, COLORREF face = kFace,
                                               COLORREF background = kDefault, COLORREF border = kDefault)
  {
    auto b = std::make_unique<VU21BitmapButton>(d, id, text, face, background, border, nullptr, kDefault, 1,
                                                false);
    Pump();
    return b;
  }
  static void ClickMiddle(VU21BitmapButton& b)
  {
    CRect r;
    b.GetClientRect(&r);
    Click(b.m_hWnd, r.Width() / 2, r.Height() / 2);
  }
  CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }
};

} // namespace

TEST_F(BitmapButton, TextButtonReplacesItsPlaceholder)
{
  CSampleDlg* d = Open();
  HWND placeholder = ::GetDlgItem(d->m_hWnd, IDC_ACTION);
  CRect before;
  ::GetWindowRect(placeholder, &before);
  auto b = TextButton(d, IDC_ACTION, L"Go");
  ASSERT_TRUE(b->m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(placeholder));
  // The mask drops bits 8 to 15 of the style, so differences in that byte don't fail the test; the
  // other bits must match exactly.
  EXPECT_EQ(b->GetStyle() & 0xFFFF00FF, static_cast<DWORD>(0x5000000B));
  EXPECT_EQ(b->GetDlgCtrlID(), IDC_ACTION);
  CRect after;
  b->GetWindowRect(&after);
  EXPECT_EQ(after, before);
  BITMAP bm{};
  b->Bitmap()->GetBitmap(&bm);
  // The face is two pixels smaller than the window in each direction, which is why other tests
  // take Rect() minus 2 as the bitmap size.
  EXPECT_EQ(bm.bmWidth, before.Width() - 2);
  EXPECT_EQ(bm.bmHeight, before.Height() - 2);
  CString text;
  b->GetWindowText(text);
  EXPECT_EQ(text, L"Go");
}

TEST_F(BitmapButton, RaisedRingsArePlainRectanglesShadowedRightAndBottom)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_ACTION, L"Go");
  BITMAP bm{};
  b->Bitmap()->GetBitmap(&bm);
  const int w = bm.bmWidth;
  const int h = bm.bmHeight;
  struct Case {
    int x, y;
    COLORREF expected;
    const char* where;
  };
  // The right side darkens outwards from 0.9 in the fourth column to 0.5 in the last, while the
  // left edge has 0.9 outermost. The top-right corner belongs to the dark right side. The edge
  // samples sit at half height or width to stay clear of the corners.
  const Case cases[] = {
      {0, 0, kRing90, "top-left corner: square, lightest ring"},
      {0, h / 2, kRing90, "left edge"},
      {w / 2, 0, kRing90, "top edge"},
      {w - 1, h / 2, kRing50, "right edge, darkest"},
      {w - 2, h / 2, kRing63, "second ring"},
      {w - 3, h / 2, kRing76, "third ring"},
      {w - 4, h / 2, kRing90, "fourth ring"},
      {w / 2, h - 1, kRing50, "bottom edge"},
      {w - 1, h - 1, kRing50, "bottom-right corner: square"},
      {w - 1, 0, kRing50, "top-right corner"},
      {3, 3, kFace, "inside"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FacePixel(*b, c.x, c.y), c.expected) << c.where;
}

TEST_F(BitmapButton, PaintShowsTheFaceStretchedOverTheButton)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_ACTION, L"Go");
  CRect r;
  b->GetClientRect(&r);
  EXPECT_EQ(ClientPixel(b->m_hWnd, 4, 4), kFace);
  // The last client column shows the last bitmap column although the bitmap is narrower, which
  // holds only if the face is stretched and not copied one to one.
  EXPECT_EQ(ClientPixel(b->m_hWnd, r.Width() - 1, r.Height() / 2), kRing50);
  EXPECT_EQ(ClientPixel(b->m_hWnd, 0, r.Height() / 2), kRing90);
}

TEST_F(BitmapButton, KeyColourBorderDrawsNoRingsAndKeyBackgroundShowsTheParent)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_ACTION, L"Go", kFace, V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR);
  EXPECT_EQ(FacePixel(*b, 0, 0), V21_TRANSPARENT_COLOR);
  EXPECT_EQ(FacePixel(*b, 5, 5), V21_TRANSPARENT_COLOR) << "no face either: background with text";
  EXPECT_GT(DarkPixels(*b, 0, b->Rect().Height() - 2), 0) << "the text is drawn";
  const COLORREF seen = ClientPixel(b->m_hWnd, 5, 5);
  EXPECT_NE(seen, V21_TRANSPARENT_COLOR) << "the key colour is see-through";
  // Rect() is in the dialog's client coordinates, so this samples bare dialog background four
  // pixels below the button.
  EXPECT_EQ(seen, ClientPixel(d->m_hWnd, 2, b->Rect().bottom + 4)) << "the dialog shows through";
}

TEST_F(BitmapButton, UpdateDrawsUpToFourLinesInEqualBands)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_WIDE, L"");
  const CRect r = b->Rect();
  // The bands divide the bitmap height, not the window height. A window 82 pixels high gives (82 -
  // 2) / 4 = 20 rows for each line.
  const int band = (r.Height() - 2) / 4;
  b->Update(L"I\r\nI\r\nI\r\nI\r\nWWWW", kFace, kDefault, kDefault, nullptr, 0, TRUE);
  CString text;
  b->GetWindowText(text);
  EXPECT_EQ(text, L"I\r\nI\r\nI\r\nI\r\nWWWW");
  int total = 0;
  for (int k = 0; k < 4; ++k) {
    // One row is left out at both ends of a band, so ink touching a boundary isn't credited to the
    // neighbouring line.
    const int dark = DarkPixels(*b, k * band + 1, (k + 1) * band - 1);
    EXPECT_GT(dark, 0) << "line " << k;
    total += dark;
  }
  // The fifth line is not drawn: each band holds one narrow "I", about the same ink each.
  const int first = DarkPixels(*b, 1, band - 1);
  // With 10 dark pixels in the first band, the four bands together must stay under 50. That
  // tolerates small differences between the narrow letters but not the ink of a wide line.
  EXPECT_LT(total, first * 4 + first) << "no wide fifth line";
}

TEST_F(BitmapButton, FontSizeSearchStopsAtItsFloor)
{
  CSampleDlg* d = Open();
  struct Case {
    const wchar_t* text;
    bool largest;
    bool smallest;
  };
  const Case cases[] = {
      {L"Go", true, false},
      {L"Configuration of the machine", false, false},
      {L"This text is far too long to fit into a button of this size at any readable size at all", false,
       true},
  };
  for (const Case& c : cases) {
    // The button lives for one pass of the loop, so it is gone before the next case builds another
    // one with the same ID.
    auto b = TextButton(d, IDC_ACTION, c.text);
    if (c.largest)
      EXPECT_EQ(b->FontSize(), _V21ButtonMaxFontSize()) << "fits at once";
    else if (c.smallest)
      EXPECT_EQ(b->FontSize(), VU21BitmapButton::kSmallestFontSize) << "ends at the floor";
    else {
      EXPECT_LT(b->FontSize(), _V21ButtonMaxFontSize());
      EXPECT_GT(b->FontSize(), VU21BitmapButton::kSmallestFontSize);
    }
  }
}

TEST_F(BitmapButton, DoubleClickGivesTwoClicks)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_ACTION, L"Go");
  const CRect r = b->Rect();
  const POINT p = Screen(b->m_hWnd, r.Width() / 2, r.Height() / 2);
  // Both clicks hit the same point before Pump runs, close enough for the system to report the
  // second as a double-click. The button must still turn it into an ordinary click.
  platform::gui::InjectClick(p.x, p.y);
  platform::gui::InjectClick(p.x, p.y);
  Pump();
  EXPECT_EQ(d->clicked, (std::vector<int>{IDC_ACTION, IDC_ACTION}));
}

TEST_F(BitmapButton, LockedButtonIsHiddenAndDropsPressesOutsideSupervisorMode)
{
  CSampleDlg* d = Open();
  Units().LockDialogCtrl(d->m_hWnd, IDC_ACTION);
  auto b = TextButton(d, IDC_ACTION, L"Go");
  EXPECT_TRUE(b->IsSupervisorLocked());
  // A forced repaint makes sure the pixel read next comes from painting in the locked state.
  b->Invalidate();
  Pump();
  EXPECT_NE(ClientPixel(b->m_hWnd, 4, 4), kFace) << "a locked button is not painted";
  ClickMiddle(*b);
  EXPECT_TRUE(d->clicked.empty());

  // The lock stays in the store; the mode alone lets the next press through.
  Units().SetSupervisorModeActive(true);
  ClickMiddle(*b);
  EXPECT_EQ(d->clicked, (std::vector<int>{IDC_ACTION})) << "the supervisor clicks as usual";
}

TEST_F(BitmapButton, ButtonLockdownTogglesTheLockAndDrawsAFlatOutline)
{
  CSampleDlg* d = Open();
  Units().LockDialogCtrl(d->m_hWnd, IDC_ACTION);
  // Lockdown must be active before the button is built, because the flat outline is checked on its
  // first face.
  Units().SetSupervisorButtonLockdownActive(true);
  auto b = TextButton(d, IDC_ACTION, L"Go");
  EXPECT_FALSE(b->IsSupervisorLocked()) << "painted during lockdown";
  const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
  const int w = b->Rect().Width() - 2;
  const int h = b->Rect().Height() - 2;
  EXPECT_EQ(FacePixel(*b, 0, 0), grey);
  EXPECT_EQ(FacePixel(*b, w - 1, h / 2), grey) << "flat: no shadow";
  EXPECT_EQ(FacePixel(*b, 3, 3), kFace);

  // The lock set above is removed by this press, and the second press further down sets it again.
  // Neither one may reach the dialog, so the clicked list is still empty at the end.
  ClickMiddle(*b);
  EXPECT_TRUE(d->clicked.empty()) << "a press toggles the lock instead of clicking";
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, IDC_ACTION));
  EXPECT_EQ(FacePixel(*b, w - 1, h / 2), kRing50) << "raised again once unlocked";

  Units().SetSupervisorModeActive(true);
  ClickMiddle(*b);
  EXPECT_TRUE(Units().IsDialogCtrlLocked(d->m_hWnd, IDC_ACTION));
  EXPECT_EQ(FacePixel(*b, 3, 3), RGB(255, 0, 0)) << "red face in supervisor mode";
  EXPECT_TRUE(d->clicked.empty());
}

TEST_F(BitmapButton, ButtonsWithoutLockPermissionIgnoreTheStore)
{
  CSampleDlg* d = Open();
  d->SetOKCancelButtons(IDOK, IDCANCEL);
  Pump();
  Units().SetSupervisorButtonLockdownActive(true);
  // The same press on a lockable button would have toggled its lock; here it must arrive as a
  // normal click and leave the store alone.
  ClickMiddle(*d->CancelButton());
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, IDCANCEL));
  EXPECT_EQ(d->clicked, (std::vector<int>{IDCANCEL}));
}

TEST_F(BitmapButton, ToggleButtonAlternatesTextsOrPressedLook)
{
  CSampleDlg* d = Open();
  {
    // The last argument picks the style: false swaps the two texts and keeps the button raised,
    // true keeps the first text and shows the state by the rings.
    CToggleButton t(d, IDC_ACTION, L"Off", L"On", false);
    Pump();
    const int w = t.Rect().Width() - 2;
    const int h = t.Rect().Height() - 2;
    CString text;
    ClickMiddle(t);
    EXPECT_EQ(t.GetButtonState(), 1u);
    t.GetWindowText(text);
    EXPECT_EQ(text, L"On");
    // Integer halving agrees with cutting off the 0.5 shade: a face value of 255 gives 127 either
    // way.
    EXPECT_EQ(GetRValue(FacePixel(t, w - 1, h / 2)), GetRValue(::GetSysColor(COLOR_BTNFACE)) / 2)
        << "raised in both states";
    ClickMiddle(t);
    EXPECT_EQ(t.GetButtonState(), 0u);
    t.GetWindowText(text);
    EXPECT_EQ(text, L"Off");
    // Only states 0 and 1 exist, so 2 must leave both the state and the text as they were.
    t.SetButtonState(2, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
    EXPECT_EQ(t.GetButtonState(), 0u);
    t.GetWindowText(text);
    EXPECT_EQ(text, L"Off");
  }
  {
    CToggleButton t(d, IDC_WIDE, L"Auto", L"Manual", true);
    Pump();
    const int w = t.Rect().Width() - 2;
    const int h = t.Rect().Height() - 2;
    // Taken before the toggle, as the reference that the pressed edge must differ from.
    const COLORREF raisedRight = FacePixel(t, w - 1, h / 2);
    t.SimulateToggleButtonClick();
    CString text;
    t.GetWindowText(text);
    EXPECT_EQ(text, L"Auto") << "the pressed look keeps its text";
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The 0.9 shade moves to the right edge when pressed. Each channel is cut off, not rounded:
    // 255 gives 229.
    EXPECT_EQ(FacePixel(t, w - 1, h / 2),
              RGB(static_cast<int>(GetRValue(face) * 0.9), static_cast<int>(GetGValue(face) * 0.9),
                  static_cast<int>(GetBValue(face) * 0.9)))
        << "pressed: lightest ring outermost";
    EXPECT_NE(FacePixel(t, w - 1, h / 2), raisedRight);
  }
}

TEST_F(BitmapButton, DisabledButtonGreysItsText)
{
  CSampleDlg* d = Open();
  auto b = TextButton(d, IDC_ACTION, L"Go");
  const int h = b->Rect().Height() - 2;
  b->EnableBitmapButton(false);
  EXPECT_FALSE(b->IsBitmapButtonEnabled());
  EXPECT_FALSE(b->IsWindowEnabled());
  // Greyed text passes the darkness limit: a grey of 109 per channel sums to 327, well above 120.
  EXPECT_EQ(DarkPixels(*b, 0, h), 0) << "grey text only";
  b->EnableBitmapButton(true);
  EXPECT_TRUE(b->IsWindowEnabled());
  EXPECT_GT(DarkPixels(*b, 0, h), 0) << "black text again";
}

TEST_F(BitmapButton, BitmapButtonTakesItsFaceFromAResource)
{
  CSampleDlg* d = Open();
  const DWORD before = ::GetTickCount();
  VU21BitmapButton b(d, IDC_ACTION, MAKEINTRESOURCE(IDB_KEYED), nullptr, false);
  ASSERT_TRUE(b.m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_ACTION))) << "the placeholder stays";
  BITMAP bm{};
  ASSERT_GT(b.Bitmap()->GetBitmap(&bm), 0);
  // The face keeps the size of the resource bitmap, unlike a text button, whose face follows the
  // window size.
  EXPECT_EQ(bm.bmWidth, 20);
  EXPECT_EQ(bm.bmHeight, 10);
  EXPECT_EQ(FacePixel(b, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(b.BackgroundColor(), VU21GenericDlg::GetBkColor());
  // No press has happened yet, so the start time must already be set by the constructor.
  EXPECT_GE(b.OnLButtonDownStartTime(), before);
  CRect placeholder;
  ::GetWindowRect(::GetDlgItem(d->m_hWnd, IDC_ACTION), &placeholder);
  // GetWindowRect gives screen coordinates, while Rect() is relative to the dialog's client area.
  d->ScreenToClient(&placeholder);
  EXPECT_EQ(b.Rect(), placeholder);
}
