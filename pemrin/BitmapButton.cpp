/*
 * Draws push buttons from a bitmap kept in memory. Creating or updating a text button renders
 * background, face and caption into that bitmap, and DrawItem later copies it to the screen, so a
 * changed colour shows after the next rendering. Updates, colour setters and painting bracket
 * their work with LockBitmap and UnlockBitmap, and each exit in between has to unlock. The control
 * locks kept by CQuantityUnits change the drawn colours and decide whether a press goes through.
 * The toggle button adds a two-way state that is rendered through the same update path.
 */
#include "pemrin/BitmapButton.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
// Stands for "use the standard colour". RGB leaves the top byte zero, so no colour built with it
// can equal this value.
constexpr COLORREF kDefault = 0xFFFFFFFF;

// The pen colour of a shadow ring: each component of the face colour scaled and truncated.
COLORREF Shade(COLORREF c, double fr, double fg, double fb)
{
  // A component of 255 at 0.9 becomes 229. The factors used stay below 1, so a result cannot leave
  // the byte range.
  return RGB(static_cast<int>(GetRValue(c) * fr), static_cast<int>(GetGValue(c) * fg),
             static_cast<int>(GetBValue(c) * fb));
}

// The rectangle of the parent's control `id` in the parent's client coordinates; empty when
// there is no such control.
CRect ControlRect(CWnd* parent, UINT id)
{
  CRect r(0, 0, 0, 0);
  CWnd* control = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  if (control) {
    control->GetWindowRect(&r);
    parent->ScreenToClient(&r);
  }
  return r;
}

// A text split at each "\r\n" into at most four lines.
std::vector<CString> SplitLines(const CString& text)
{
  std::vector<CString> lines;
  int start = 0;
  // The first pass adds a line even for an empty text, so the result has at least one entry and
  // DrawFaceText can divide by its size. Text after the fourth line is dropped.
  while (lines.size() < 4) {
    const int at = text.Find(L"\r\n", start);
    if (at < 0) {
      lines.push_back(text.Mid(start));
      break;
    }
    lines.push_back(text.Mid(start, at - start));
    start = at + 2;
  }
  return lines;
}

CQuantityUnits* Units()
{
  return CQuantityUnits::Instance();
}

} // namespace

BEGIN_MESSAGE_MAP(VU21BitmapButton, CBitmapButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// ----- Construction ---------------------------------------------------------------------------

void VU21BitmapButton::InitMembers()
{
  m_toggle = false;
  m_pressedLook = false;
  m_stretching = 0;
  m_enabled = true;
  m_transparencyUpdate = 1;
}

VU21BitmapButton::VU21BitmapButton(CWnd* parent, CRect& rect)
{
  InitMembers();
  m_parent = parent;
  m_rect = rect;
  // The face is two pixels smaller than the control in both directions; ResetButton makes the
  // bitmap at this size.
  m_faceWidth = rect.Width() - 2;
  m_faceHeight = rect.Height() - 2;
  m_radius = _V21ButtonRadius();
  if (parent)
    Create(L"", kButtonStyle, m_rect, parent, 0);
}

VU21BitmapButton::VU21BitmapButton(CWnd* parent, UINT id, LPCWSTR upBitmap, LPCWSTR downBitmap, bool flag)
    : VU21BitmapButton(parent, id, ControlRect(parent, id), upBitmap, downBitmap, flag)
{
}

VU21BitmapButton::VU21BitmapButton(CWnd* parent, UINT id, CRect rect, LPCWSTR upBitmap, LPCWSTR downBitmap,
                                   bool flag)
{
  InitMembers();
  m_parent = parent;
  m_id = id;
  m_flag = flag;
  m_rect = rect;
  m_faceWidth = rect.Width() - 2;
  m_faceHeight = rect.Height() - 2;
  m_radius = _V21ButtonRadius();
  // Colours of a text face given later with Update; the constructors set only the background.
  m_face = ::GetSysColor(COLOR_BTNFACE);
  m_border = ::GetSysColor(COLOR_BTNTEXT);
  m_textColor = ::GetSysColor(COLOR_BTNTEXT);
  m_background = VU21GenericDlg::GetBkColor();
  if (parent)
    Create(L"", kButtonStyle, m_rect, parent, id);
  // A later text Update selects m_font without measuring the text, so a font has to exist even
  // though the button starts with pictures.
  CreateFontW(_V21ButtonMaxFontSize());
  m_fontSize = _V21ButtonMaxFontSize();
  LockBitmap();
  LoadBitmaps(upBitmap, downBitmap);
  UnlockBitmap();
  m_startTime = ::GetTickCount();
}

VU21BitmapButton::VU21BitmapButton(CWnd* parent, UINT id, LPCWSTR text, COLORREF face, COLORREF background,
                                   COLORREF border, HFONT font, COLORREF textColor, int lockAllowed,
                                   bool flag)
{
  // The defaults must be set first: ResetButton draws with the toggle flags and can also return
  // early, leaving them as the final values.
  InitMembers();
  m_flag = flag;
  ResetButton(parent, id, text, face, background, border, font, textColor, lockAllowed);
}

VU21BitmapButton::~VU21BitmapButton()
{
  m_font.DeleteObject();
  m_pen.DeleteObject();
  m_brush.DeleteObject();
  // The group holds plain pointers; the buttons in it are not deleted here.
  m_buttons.RemoveAll();
}

// ----- Colours and locks ----------------------------------------------------------------------

void VU21BitmapButton::ApplyColors(COLORREF face, COLORREF background, COLORREF border, COLORREF textColor)
{
  // Zero is not a default but black, which EnableBitmapButton uses for border and text.
  m_face = face == kDefault ? ::GetSysColor(COLOR_BTNFACE) : face;
  m_background = background == kDefault ? VU21GenericDlg::GetBkColor() : background;
  m_border = border == kDefault ? ::GetSysColor(COLOR_BTNTEXT) : border;
  m_textColor = textColor == kDefault ? ::GetSysColor(COLOR_BTNTEXT) : textColor;
}

bool VU21BitmapButton::IsLockedHere() const
{
  CQuantityUnits* units = Units();
  // True implies that the units object exists, which is why callers use it after this test without
  // checking again.
  return units && m_parent && units->IsDialogCtrlLocked(m_parent->GetSafeHwnd(), m_id);
}

void VU21BitmapButton::DrawingColors(COLORREF& face, COLORREF& border, COLORREF& text) const
{
  face = m_face;
  border = m_border;
  text = m_textColor;
  if (!IsLockedHere())
    return;
  // The lock colours go to the output parameters and not to the members, so the normal colours
  // return when the lock is lifted. In supervisor mode a locked button has a red face, otherwise a
  // grey border and text.
  if (Units()->SupervisorModeActive()) {
    face = RGB(255, 0, 0);
  } else {
    border = ::GetSysColor(COLOR_GRAYTEXT);
    text = ::GetSysColor(COLOR_GRAYTEXT);
  }
}

bool VU21BitmapButton::IsSupervisorLocked()
{
  // Outside the lockdown a locked control answers true here, and DrawItem then paints nothing.
  return IsLockedHere() && !Units()->SupervisorButtonLockdownActive();
}

// ----- Text face ------------------------------------------------------------------------------

bool VU21BitmapButton::CreateButtonWindow(CWnd* parent, UINT id, LPCWSTR text)
{
  // A CWnd can hold one window at a time, so the old one has to go before Create.
  if (m_hWnd)
    DestroyWindow();
  return Create(text, kButtonStyle, m_rect, parent, id) != FALSE;
}

void VU21BitmapButton::CreateFontW(int size)
{
  m_font.DeleteObject();
  _V21CreateButtonFont(m_font, size);
}

void VU21BitmapButton::FitFont(CDC& dc, const CString& text)
{
  // Sizes from the largest down by one point until the text fits with 3 pixels to spare; a text
  // that fits at no size gets the smallest size.
  CFont* previous = dc.GetCurrentFont();
  for (int size = _V21ButtonMaxFontSize();; size -= 10) {
    // Takes m_font out of the device context before CreateFontW deletes it.
    dc.SelectObject(previous);
    CreateFontW(size);
    dc.SelectObject(&m_font);
    m_fontSize = size;
    const CSize extent = dc.GetTextExtent(text);
    // A text measuring 60 by 20 needs a control of at least 63 by 23.
    const bool fits = m_rect.Width() >= extent.cx + 3 && m_rect.Height() >= extent.cy + 3;
    // Stops as well when the next step would fall below the smallest size. The chosen font stays
    // selected for the caller to draw with, and the caller puts the old one back.
    if (fits || size - 10 < kSmallestFontSize)
      break;
  }
}

void VU21BitmapButton::RenderFace(CDC& dc, CPen& pen, CBrush& brush)
{
  // Colours the corners that the rounded face leaves uncovered.
  dc.FillSolidRect(0, 0, m_rect.Width(), m_rect.Height(), m_background);
  if (IsLockedHere()) {
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.RoundRect(0, 0, m_faceWidth, m_faceHeight, m_radius, m_radius);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  } else {
    // The brush must be selected before the rings are drawn, because RoundRect fills its inside
    // with it and so paints the face.
    CBrush* oldBrush = dc.SelectObject(&brush);
    DrawShadowBorder(dc);
    dc.SelectObject(oldBrush);
  }
}

void VU21BitmapButton::ResetButton(CWnd* parent, UINT id, LPCWSTR text, COLORREF face, COLORREF background,
                                   COLORREF border, HFONT font, COLORREF textColor, int lockAllowed)
{
  m_font.DeleteObject();
  m_pen.DeleteObject();
  m_brush.DeleteObject();
  CWnd* placeholder = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  // Without a control of this id the function ends before the window, rectangle or bitmap is
  // touched.
  if (!placeholder)
    return;
  // Caption and rectangle are read before CreateButtonWindow, since on a repeated call the control
  // found can be this button's own window, which is destroyed there.
  CString caption;
  if (text)
    caption = text;
  else
    placeholder->GetWindowText(caption);
  placeholder->ShowWindow(SW_HIDE);
  m_rect = ControlRect(parent, id);
  m_faceWidth = m_rect.Width() - 2;
  m_faceHeight = m_rect.Height() - 2;
  CreateButtonWindow(parent, id, caption);
  m_lockAllowed = lockAllowed;
  // Parent and id must be stored before DrawingColors, whose lock test looks the control up by
  // them.
  m_parent = parent;
  m_id = id;
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_radius = _V21ButtonRadius();
  m_callerFont = font;
  ApplyColors(face, background, border, textColor);
  COLORREF drawFace = 0;
  COLORREF drawBorder = 0;
  COLORREF drawText = 0;
  DrawingColors(drawFace, drawBorder, drawText);
  m_pen.CreatePen(PS_SOLID, 1, drawBorder);
  m_brush.CreateSolidBrush(drawFace);

  CClientDC windowDC(this);
  // The bitmap is made from the window's context because a new memory context is monochrome, and
  // so would be a bitmap compatible with it. A control 2 pixels wide has a face of 0 and gets no
  // bitmap, and DrawItem then draws nothing.
  if (m_faceWidth <= 0 || m_faceHeight <= 0 ||
      !m_bitmap.CreateCompatibleBitmap(&windowDC, m_faceWidth, m_faceHeight))
    return;
  CDC dc;
  dc.CreateCompatibleDC(&windowDC);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(drawText);
  CBitmap* oldBitmap = dc.SelectObject(&m_bitmap);
  CFont* oldFont = dc.GetCurrentFont();
  RenderFace(dc, m_pen, m_brush);
  // A caller's font is used as it is, without fitting, and m_font stays empty in that case.
  if (font)
    dc.SelectObject(CFont::FromHandle(font));
  else
    FitFont(dc, caption);
  CRect faceRect(0, 0, m_faceWidth, m_faceHeight);
  dc.DrawText(caption, &faceRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc.SelectObject(oldFont);
  // A bitmap can be selected into one device context at a time, so it is released here for
  // DrawItem.
  dc.SelectObject(oldBitmap);
}

void VU21BitmapButton::DrawShadowBorder(CDC& dc)
{
  // With this border colour the face is left out too, since the rings are what fill it.
  if (m_border == V21_TRANSPARENT_COLOR)
    return;
  struct Ring {
    COLORREF color;
    int inset;  // from the left and top
    int shrink; // from the right and bottom
  };
  const COLORREF c = m_face;
  const COLORREF s50 = Shade(c, 0.5, 0.5, 0.5);
  const COLORREF s63 = Shade(c, 0.63, 0.63, 0.63);
  const COLORREF s76 = Shade(c, 0.76, 0.8, 0.76);
  const COLORREF s90 = Shade(c, 0.9, 0.9, 0.9);
  // Pressed: inset on all sides, lightest outermost. Raised: anchored at the top-left corner,
  // darkest outermost, so a shadow shows at the right and bottom edges.
  const bool pressed = m_toggle && m_pressedLook;
  // Each ring covers the inside of the one before it and leaves a thin line visible. On a raised
  // face 100 pixels wide, columns 99, 98, 97 and 96 keep the shades from s50 to s90, while at the
  // left and top the last ring covers the others.
  const Ring pressedRings[4] = {{s90, 0, 0}, {s76, 1, 1}, {s63, 2, 2}, {s50, 3, 3}};
  const Ring raisedRings[4] = {{s50, 0, 0}, {s63, 0, 1}, {s76, 0, 2}, {s90, 0, 3}};
  const Ring* rings = pressed ? pressedRings : raisedRings;
  CPen pens[4];
  CPen* previous = dc.GetCurrentPen();
  for (int i = 0; i < 4; ++i) {
    // Each inner ring's corner is one pixel smaller; below 0 it is a square corner.
    const int radius = std::max(0, m_radius - i);
    pens[i].CreatePen(PS_SOLID, 1, rings[i].color);
    dc.SelectObject(&pens[i]);
    dc.RoundRect(rings[i].inset, rings[i].inset, m_faceWidth - rings[i].shrink,
                 m_faceHeight - rings[i].shrink, radius, radius);
  }
  // The old pen goes back before the array is destroyed, as a pen still selected cannot be
  // deleted.
  dc.SelectObject(previous);
}

void VU21BitmapButton::DrawFaceText(CDC& dc, const CString& text)
{
  const DWORD align = GetStyle() & (BS_LEFT | BS_RIGHT);
  // BS_CENTER is both bits together, so it lands in the last case along with a style that sets
  // neither.
  UINT format = align == BS_LEFT ? DT_LEFT : align == BS_RIGHT ? DT_RIGHT : DT_CENTER;
  format |= DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
  if (text.Find(L"\r\n") < 0) {
    CRect face(0, 0, m_faceWidth, m_faceHeight);
    dc.DrawText(text, &face, format);
    return;
  }
  const std::vector<CString> lines = SplitLines(text);
  // A control 62 pixels high with three lines gives bands of 20 pixels, from 0, 20 and 40. Pixels
  // left by the division stay unused at the bottom.
  const int band = (m_rect.Height() - 2) / static_cast<int>(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    CRect r(0, static_cast<int>(k) * band, m_faceWidth, static_cast<int>(k + 1) * band);
    dc.DrawText(lines[k], &r, format);
  }
}

void VU21BitmapButton::Update(LPCWSTR upBitmap, LPCWSTR downBitmap, BOOL redraw)
{
  // LoadBitmaps deletes the bitmaps it replaces, so this must not overlap with a paint that has
  // one selected.
  LockBitmap();
  LoadBitmaps(upBitmap, downBitmap);
  UnlockBitmap();
  if (redraw && m_hWnd)
    InvalidateRect(nullptr, FALSE);
}

void VU21BitmapButton::Update(LPCWSTR text, COLORREF face, COLORREF background, COLORREF border, HFONT font,
                              COLORREF textColor, BOOL redraw)
{
  if (!m_hWnd)
    return;
  const CString caption = text ? CString(text) : CString();
  CClientDC windowDC(this);
  CDC dc;
  dc.CreateCompatibleDC(&windowDC);
  dc.SetBkMode(TRANSPARENT);
  LockBitmap();
  // A null result also serves as the mark that there is nothing to render into; colours, caption
  // and font are still stored.
  CBitmap* oldBitmap = m_bitmap.m_hObject ? dc.SelectObject(&m_bitmap) : nullptr;
  CFont* oldFont = m_font.m_hObject ? dc.SelectObject(&m_font) : dc.GetCurrentFont();
  // Defaults are resolved into the members first, and the lock colours are then derived from them
  // for this drawing.
  ApplyColors(face, background, border, textColor);
  COLORREF drawFace = 0;
  COLORREF drawBorder = 0;
  COLORREF drawText = 0;
  DrawingColors(drawFace, drawBorder, drawText);
  dc.SetTextColor(drawText);
  CBrush brush(drawFace);
  CPen pen(PS_SOLID, 1, drawBorder);
  if (oldBitmap)
    RenderFace(dc, pen, brush);
  // The window text is the stored copy of the caption, read back when enabling or locking redraws
  // the button.
  SetWindowText(caption);
  m_callerFont = font;
  // Without a caller's font the text is drawn in m_font at its existing size.
  if (font)
    dc.SelectObject(CFont::FromHandle(font));
  if (oldBitmap)
    DrawFaceText(dc, caption);
  if (redraw)
    InvalidateRect(nullptr, FALSE);
  // Font and bitmap leave the context before the unlock, so that the next paint can select the
  // bitmap.
  dc.SelectObject(oldFont);
  if (oldBitmap)
    dc.SelectObject(oldBitmap);
  UnlockBitmap();
}

void VU21BitmapButton::UpdateToggelButton(LPCWSTR text, COLORREF face, COLORREF background, COLORREF border,
                                          HFONT font, COLORREF textColor, BOOL redraw, BOOL pressed)
{
  // Both flags are set before Update because the ring drawing reads them. They persist, so a later
  // plain Update, such as after a lock change, keeps the pressed look.
  m_toggle = true;
  m_pressedLook = pressed != FALSE;
  Update(text, face, background, border, font, textColor, redraw);
}

void VU21BitmapButton::EnableBitmapButton(bool enable)
{
  // The flag is recorded even when there is no window to enable or redraw.
  m_enabled = enable;
  if (!m_hWnd)
    return;
  EnableWindow(enable);
  CString text;
  GetWindowText(text);
  if (enable)
    Update(text, kDefault, kDefault, 0, nullptr, 0, TRUE);
  else
    Update(text, kDefault, kDefault, ::GetSysColor(COLOR_GRAYTEXT), nullptr, ::GetSysColor(COLOR_GRAYTEXT),
           TRUE);
}

void VU21BitmapButton::SetBackgroundColor(COLORREF color)
{
  LockBitmap();
  m_background = color;
  UnlockBitmap();
}

void VU21BitmapButton::SetFaceColor(COLORREF color)
{
  // The bitmap keeps its old face until the next rendering, and an Update with the default face
  // replaces this colour.
  LockBitmap();
  m_face = color;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(color);
  UnlockBitmap();
}

// ----- Group ----------------------------------------------------------------------------------

void VU21BitmapButton::AddButton(VU21BitmapButton* button)
{
  m_buttons.Add(button);
  // Brings the button to the front of its siblings without moving or resizing it.
  if (button && button->m_hWnd)
    ::SetWindowPos(button->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void VU21BitmapButton::RemoveAllButtons()
{
  m_buttons.RemoveAll();
}

// ----- Painting and input ---------------------------------------------------------------------

void VU21BitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  // A mere focus change needs no painting, since the face shows no focus mark.
  if (IsSupervisorLocked() || lpDIS->itemAction == ODA_FOCUS || !m_bitmap.m_hObject)
    return;
  LockBitmap();
  CDC* itemDC = CDC::FromHandle(lpDIS->hDC);
  CDC memDC;
  if (!memDC.CreateCompatibleDC(itemDC)) {
    UnlockBitmap();
    return;
  }
  CBitmap* old = memDC.SelectObject(&m_bitmap);
  const CRect item(lpDIS->rcItem);
  CWnd* parent = GetParent();
  // The background goes down first, because pixels of the transparent colour are left out of the
  // copy below.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(VU21GenericDlg)) &&
      m_background == VU21GenericDlg::GetBkColor())
    itemDC->FillSolidRect(&item, m_background);
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  // A pressed button is shown by moving the picture one pixel right and down.
  const int shift = (lpDIS->itemState & ODS_SELECTED) ? 1 : 0;
  _transparentblt(lpDIS->hDC, shift, shift, item.Width(), item.Height(), memDC.m_hDC, 0, 0, bm.bmWidth,
                  bm.bmHeight, V21_TRANSPARENT_COLOR);
  memDC.SelectObject(old);
  UnlockBitmap();
}

BOOL VU21BitmapButton::PreTranslateMessage(MSG* pMsg)
{
  // A double click is two presses.
  if (pMsg->message == WM_LBUTTONDBLCLK && pMsg->hwnd == m_hWnd)
    pMsg->message = WM_LBUTTONDOWN;
  return CBitmapButton::PreTranslateMessage(pMsg);
}

bool VU21BitmapButton::OnVerifyLButtonDown(UINT, CPoint)
{
  // A button that may not be locked accepts the press before the lock state is looked at.
  if (!m_lockAllowed)
    return true;
  CQuantityUnits* units = Units();
  if (!units)
    return true;
  // During the lockdown a press switches this control's lock on or off. The result is false, so
  // the press itself goes no further.
  if (units->SupervisorButtonLockdownActive()) {
    HWND dialog = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    if (units->IsDialogCtrlLocked(dialog, m_id))
      units->UnlockDialogCtrl(dialog, m_id);
    else
      units->LockDialogCtrl(dialog, m_id);
    CString text;
    GetWindowText(text);
    // Passes the stored colours and font back in, so that just the lock colours change in the new
    // rendering.
    Update(text, m_face, m_background, m_border, m_callerFont, m_textColor, TRUE);
    return false;
  }
  // Supervisor mode lets presses through even on a locked control.
  if (units->SupervisorModeActive())
    return true;
  return !IsLockedHere();
}

void VU21BitmapButton::DefaultPress()
{
  // Default repeats the message now being handled. During a simulated click that can be an
  // unrelated one, so it is passed on only if it is a real press on this window.
  const MSG* current = GetCurrentMessage();
  if (current && current->hwnd == m_hWnd && current->message == WM_LBUTTONDOWN)
    Default();
}

void VU21BitmapButton::OnLButtonDown(UINT flags, CPoint point)
{
  if (!OnVerifyLButtonDown(flags, point))
    return;
  ValidateRect(nullptr);
  DefaultPress();
}

// ----- CToggleButton --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToggleButton, VU21BitmapButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CToggleButton::CToggleButton(CWnd* parent, UINT id, CString offText, CString onText, bool pressedLook)
    : VU21BitmapButton(parent, id, nullptr, kDefault, kDefault, kDefault, nullptr, kDefault, 1, false),
      m_offText(offText), m_onText(pressedLook ? offText : onText), m_pressedLookFlag(pressedLook)
{
  // The base constructor took the caption from the existing control; this replaces it with the off
  // text. With pressedLook, both states show that text and the rings alone tell them apart.
  Update(m_offText, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
}

void CToggleButton::SetButtonState(UINT state, COLORREF face, COLORREF background, COLORREF border,
                                   HFONT font, COLORREF textColor, BOOL redraw)
{
  // A state other than 0 or 1 changes neither the face nor m_state.
  if (state == 0)
    UpdateToggelButton(m_offText, face, background, border, font, textColor, redraw, FALSE);
  else if (state == 1)
    UpdateToggelButton(m_onText, face, background, border, font, textColor, redraw, m_pressedLookFlag);
  else
    return;
  m_state = state;
}

void CToggleButton::OnLButtonDown(UINT flags, CPoint point)
{
  if (!OnVerifyLButtonDown(flags, point))
    return;
  // The new state is stored and rendered before the button control handles the press.
  SetButtonState(m_state == 0 ? 1 : 0, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
  DefaultPress();
}

void CToggleButton::SimulateToggleButtonClick()
{
  // Goes through the same lock check as a real press, so a locked button does not switch, and
  // during the lockdown the call changes the lock instead of the state.
  OnLButtonDown(0, CPoint(0, 0));
}
