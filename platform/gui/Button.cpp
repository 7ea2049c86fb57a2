// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons.
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/Icon.h"

#include <algorithm>

namespace platform::gui::ctl {
namespace {

// Turns window messages into a check state and a pressed look, and paints from those. Mouse and
// space bar presses both go through Press for the look and end in Click, which updates the
// automatic kinds before the parent hears BN_CLICKED. The kind of button is read from the window
// style on each use, so a style change needs no state of its own here. Paint then hands over to
// one of four painters by kind.
class Button : public Control {
public:
  explicit Button(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  // The kinds are numbers within the mask, not flags, so they must be compared whole:
  // BS_AUTORADIOBUTTON (9) also has the bit of BS_DEFPUSHBUTTON (1).
  DWORD Type() const { return Style() & BS_TYPEMASK; }
  bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
  bool IsCheck() const
  {
    DWORD t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  bool IsPush() const
  {
    return Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON || Type() == BS_PUSHBOX;
  }
  LRESULT DlgCode() const;
  void Press(bool pushed);
  void Click();
  void SetCheck(int state);
  void UncheckGroupSiblings();
  void PaintPush(HDC dc, const RECT& rc);
  void PaintCheck(HDC dc, const RECT& rc);
  void PaintGroup(HDC dc, const RECT& rc);
  void PaintOwner(HDC dc, const RECT& rc);
  bool DrawImage(HDC dc, RECT r, bool pushed);

  int m_check = BST_UNCHECKED;
  // The look, not the press: it goes false while a held mouse button is dragged outside, and a
  // release then makes no click.
  bool m_pushed = false;
  // True from a left press on this button until the release or the loss of capture.
  bool m_tracking = false;
  // Lets a space release count only when the key also went down here and the focus stayed.
  bool m_spaceDown = false;
  // Borrowed: nothing here destroys it, and BM_SETIMAGE gives the previous handle back to the
  // sender.
  HANDLE m_image = nullptr;
  UINT m_imageType = IMAGE_BITMAP;
};

LRESULT Button::DlgCode() const
{
  // The dialog manager uses these codes to move the default button and to handle arrow keys.
  // UncheckGroupSiblings also depends on DLGC_RADIOBUTTON to find the radio buttons of a group.
  switch (Type()) {
  case BS_DEFPUSHBUTTON:
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  case BS_PUSHBUTTON:
  case BS_PUSHBOX:
    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON:
    return DLGC_BUTTON | DLGC_RADIOBUTTON;
  case BS_GROUPBOX:
    return DLGC_STATIC;
  default:
    return DLGC_BUTTON;
  }
}

void Button::Press(bool pushed)
{
  // Mouse moves call this constantly during a press, so an unchanged look must not repaint.
  if (m_pushed == pushed)
    return;
  m_pushed = pushed;
  Redraw();
}

void Button::SetCheck(int state)
{
  if (IsRadio()) {
    // A checked radio button is the one Tab reaches in its group.
    LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
    LONG want = state == BST_CHECKED ? (style | static_cast<LONG>(WS_TABSTOP))
                                     : (style & ~static_cast<LONG>(WS_TABSTOP));
    if (want != style)
      SetWindowLongW(Hwnd(), GWL_STYLE, want);
  }
  // The tab stop above is brought into line even when the check state is the same; only the
  // repaint depends on a change.
  if (m_check != state) {
    m_check = state;
    Redraw();
  }
}

// Unchecks the automatic radio buttons of this one's group (between WS_GROUP marks).
void Button::UncheckGroupSiblings()
{
  HWND parent = Parent();
  if (!parent)
    return;
  HWND start = Hwnd();
  // Goes back to the nearest window marked WS_GROUP, this one included, or to the first sibling if
  // none is marked. With A (marked), B, C and D (marked), a click on C goes back to A, then
  // forward over A and B, skips C and stops at D.
  while (!(GetWindowLongW(start, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(start, GW_HWNDPREV);
    if (!prev)
      break;
    start = prev;
  }
  for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != start && (GetWindowLongW(w, GWL_STYLE) & WS_GROUP))
      break;
    if (w == Hwnd())
      continue;
    // Siblings are known by their answer, not by their class. BM_SETCHECK also takes away their
    // tab stop and sends no BN_CLICKED, so clearing them sets off no further clicks.
    if (SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
      SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Button::Click()
{
  // Kinds without automatic behaviour keep their check state here; the parent decides what the
  // click does to it.
  switch (Type()) {
  case BS_AUTOCHECKBOX:
    SetCheck(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    break;
  case BS_AUTO3STATE:
    // Runs 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    SetCheck((m_check + 1) % 3);
    break;
  case BS_AUTORADIOBUTTON:
    SetCheck(BST_CHECKED);
    UncheckGroupSiblings();
    break;
  default:
    break;
  }
  // Comes last so that a parent asking for BM_GETCHECK in its handler sees the new state.
  NotifyCommand(BN_CLICKED);
}

LRESULT Button::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_NCHITTEST:
    // A group box only frames its controls: the pointer passes through it to whatever lies
    // beneath (the controls it frames, or its parent), whatever the order the controls came in.
    if (Type() == BS_GROUPBOX)
      return HTTRANSPARENT;
    break;
  case WM_GETDLGCODE:
    return DlgCode();
  case WM_LBUTTONDBLCLK:
    // These kinds report the second press as a double click and start no press, so the release
    // that follows is ignored. Other kinds fall through, and two quick clicks on a push button
    // count as two.
    if ((Style() & BS_NOTIFY) || IsRadio() || Type() == BS_OWNERDRAW || Type() == BS_USERBUTTON) {
      NotifyCommand(BN_DOUBLECLICKED);
      return 0;
    }
    [[fallthrough]];
  case WM_LBUTTONDOWN:
    if (Type() == BS_GROUPBOX)
      return 0;
    SetFocus(Hwnd());
    // Capture keeps the moves and the release coming here when the pointer leaves the button,
    // which is what lets a user drag off to cancel.
    SetCapture(Hwnd());
    m_tracking = true;
    Press(true);
    return 0;
  case WM_MOUSEMOVE:
    if (m_tracking && GetCapture() == Hwnd()) {
      RECT rc;
      GetClientRect(Hwnd(), &rc);
      Press(Contains(rc, PointOf(lParam)));
    }
    return 0;
  case WM_LBUTTONUP: {
    if (!m_tracking)
      return 0;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise look like a cancelled
    // press. The pressed look is read before Press(false) wipes it, and Click runs last, when the
    // mouse is already free for whatever the parent opens.
    m_tracking = false;
    bool click = m_pushed;
    Press(false);
    ReleaseCapture();
    if (click)
      Click();
    return 0;
  }
  case WM_CAPTURECHANGED:
    // Another window took the capture in mid-press: the button comes up without a click.
    if (m_tracking) {
      m_tracking = false;
      Press(false);
    }
    return 0;
  case WM_KEYDOWN:
    if (wParam == VK_SPACE && Type() != BS_GROUPBOX) {
      m_spaceDown = true;
      Press(true);
      return 0;
    }
    break;
  case WM_KEYUP:
    if (wParam == VK_SPACE && m_spaceDown) {
      m_spaceDown = false;
      bool click = m_pushed;
      Press(false);
      if (click)
        Click();
      return 0;
    }
    break;
  case WM_CHAR:
    if (Type() == BS_CHECKBOX || Type() == BS_AUTOCHECKBOX) {
      if (wParam == L'+' || wParam == L'=') {
        // Goes through Click so that the parent is notified, and does nothing if the box is
        // already in the state asked for.
        if (m_check != BST_CHECKED)
          Click();
        return 0;
      }
      if (wParam == L'-') {
        if (m_check != BST_UNCHECKED)
          Click();
        return 0;
      }
    }
    break;
  case WM_SETFOCUS:
    Redraw();
    if (Style() & BS_NOTIFY)
      NotifyCommand(BN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    m_spaceDown = false;
    // Leaving with space held cancels the press. A mouse press is left alone, as the capture
    // messages end that one.
    if (m_pushed && !m_tracking)
      Press(false);
    Redraw();
    if (Style() & BS_NOTIFY)
      NotifyCommand(BN_KILLFOCUS);
    return 0;
  case WM_SETTEXT: {
    LRESULT r = DefWindowProcW(Hwnd(), msg, wParam, lParam);
    Redraw();
    return r;
  }
  case BM_GETCHECK:
    return IsCheck() || IsRadio() ? m_check : BST_UNCHECKED;
  case BM_SETCHECK:
    if (IsCheck() || IsRadio()) {
      int state = static_cast<int>(wParam);
      // Two-state kinds have no third state: 2 sent to a BS_AUTOCHECKBOX is stored as 1, sent to a
      // BS_3STATE as 2. Setting the state this way neither notifies the parent nor clears the rest
      // of a radio group.
      if (state == BST_INDETERMINATE && Type() != BS_3STATE && Type() != BS_AUTO3STATE)
        state = BST_CHECKED;
      SetCheck(std::clamp(state, 0, 2));
    }
    return 0;
  case BM_GETSTATE:
    // The check state fills the low two bits, with BST_PUSHED (4) and BST_FOCUS (8) above it:
    // checked, pressed and focused gives 1 + 4 + 8 = 13.
    return (IsCheck() || IsRadio() ? m_check : 0) | (m_pushed ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0);
  case BM_SETSTATE:
    Press(wParam != 0);
    return 0;
  case BM_SETSTYLE: {
    LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
    // The low word holds the button's own styles and is replaced whole; the high word holds the
    // general WS_ styles, such as visibility, and must survive.
    SetWindowLongW(Hwnd(), GWL_STYLE, static_cast<LONG>((style & 0xFFFF0000) | (wParam & 0xFFFF)));
    if (lParam)
      Redraw();
    return 0;
  }
  case BM_CLICK:
    if (Enabled())
      Click();
    return 0;
  case BM_SETIMAGE: {
    HANDLE old = m_image;
    m_imageType = static_cast<UINT>(wParam);
    m_image = reinterpret_cast<HANDLE>(lParam);
    Redraw();
    return reinterpret_cast<LRESULT>(old);
  }
  case BM_GETIMAGE:
    return static_cast<UINT>(wParam) == m_imageType ? reinterpret_cast<LRESULT>(m_image) : 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

bool Button::DrawImage(HDC dc, RECT r, bool pushed)
{
  SIZE size{};
  // An image is drawn only when its type and the matching style bit agree. On false nothing has
  // been drawn, and PaintPush falls back to the text.
  if (m_image && m_imageType == IMAGE_ICON && (Style() & BS_ICON) &&
      platform::gui::GetIconSize(static_cast<HICON>(m_image), size)) {
    // Centred, and moved one pixel right and down when pressed: a 16 wide icon between 3 and 77
    // starts at (80 - 16) / 2 = 32, or 33 pressed.
    int x = (r.left + r.right - size.cx) / 2 + (pushed ? 1 : 0);
    int y = (r.top + r.bottom - size.cy) / 2 + (pushed ? 1 : 0);
    DrawIconEx(dc, x, y, static_cast<HICON>(m_image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return true;
  }
  if (!m_image || m_imageType != IMAGE_BITMAP || !(Style() & BS_BITMAP))
    return false;
  BITMAP bm{};
  if (!GetObjectW(m_image, sizeof(bm), &bm))
    return false;
  int x = (r.left + r.right - bm.bmWidth) / 2 + (pushed ? 1 : 0);
  int y = (r.top + r.bottom - bm.bmHeight) / 2 + (pushed ? 1 : 0);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, m_image);
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before that is deleted, and before it can be selected
  // into another one.
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

void Button::PaintPush(HDC dc, const RECT& rc)
{
  ControlColor(dc, WM_CTLCOLORBTN);
  FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
  RECT r = rc;
  bool isDefault = Type() == BS_DEFPUSHBUTTON;
  // The black frame takes one pixel on each side, and everything drawn after it moves in by as
  // much.
  if (isDefault) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  if (m_pushed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
  }
  RECT text = r;
  InflateRect(&text, -3, -3);
  if (!DrawImage(dc, text, m_pushed)) {
    if (m_pushed)
      OffsetRect(&text, 1, 1);
    UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // DT_VCENTER works only with DT_SINGLELINE, so wrapped text starts at the top.
    if (Style() & BS_MULTILINE)
      fmt = DT_CENTER | DT_WORDBREAK;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the field is compared whole. With neither bit
    // set, a push button's text stays centred.
    if ((Style() & BS_CENTER) == BS_LEFT)
      fmt = (fmt & ~DT_CENTER) | DT_LEFT;
    else if ((Style() & BS_CENTER) == BS_RIGHT)
      fmt = (fmt & ~DT_CENTER) | DT_RIGHT;
    DrawLabel(dc, Font(), Text(), text, fmt, !Enabled(), GetSysColor(COLOR_BTNTEXT));
  }
  if (Focused()) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

void Button::PaintCheck(HDC dc, const RECT& rc)
{
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORSTATIC);
  // Read after ControlColor, so that a text colour set on the DC during that call is the one used.
  COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &rc, bg);
  bool leftText = (Style() & BS_LEFTTEXT) != 0;
  int box = 13;
  int y = (rc.top + rc.bottom - box) / 2;
  // The text starts 4 pixels from the box: in a client area 100 wide, the box covers 0 to 13 and
  // the text starts at 17; with BS_LEFTTEXT the box starts at 87 and the text ends at 83.
  int x = leftText ? rc.right - box : rc.left;
  DrawCheckMark(dc, x, y, m_check, IsRadio(), !Enabled(), m_pushed);
  RECT text = rc;
  if (leftText)
    text.right -= box + 4;
  else
    text.left += box + 4;
  UINT fmt = DT_VCENTER | DT_SINGLELINE;
  if (Style() & BS_MULTILINE)
    fmt = DT_WORDBREAK;
  if ((Style() & BS_CENTER) == BS_RIGHT)
    fmt |= DT_RIGHT;
  else if ((Style() & BS_CENTER) == BS_CENTER)
    fmt |= DT_CENTER;
  std::wstring label = Text();
  DrawLabel(dc, Font(), label, text, fmt, !Enabled(), textColor);
  if (Focused() && !label.empty()) {
    RECT calc = text;
    HGDIOBJ old = SelectObject(dc, Font());
    // Only measures: DT_CALCRECT draws nothing and sets the rectangle to the text's size. The font
    // has to be selected by hand for it.
    DrawTextW(dc, label.c_str(), -1, &calc, fmt | DT_CALCRECT);
    SelectObject(dc, old);
    int h = calc.bottom - calc.top;
    // A single line is drawn centred, so only its measured height is used: 16 in a 20 high client
    // area gives a focus frame from 1 to 19. Wrapped text lies where it was measured.
    RECT f{calc.left - 1, (rc.top + rc.bottom - h) / 2 - 1, calc.right + 1, (rc.top + rc.bottom + h) / 2 + 1};
    if (Style() & BS_MULTILINE)
      f = RECT{calc.left - 1, calc.top - 1, calc.right + 1, calc.bottom + 1};
    IntersectRect(&f, &f, &rc);
    DrawFocusRect(dc, &f);
  }
}

void Button::PaintGroup(HDC dc, const RECT& rc)
{
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORSTATIC);
  COLORREF textColor = GetTextColor(dc);
  int h = FontLineHeight(Font());
  // The top line runs through the middle of the caption: with a line height of 16 it lies 8 pixels
  // down.
  RECT frame{rc.left, rc.top + h / 2, rc.right, rc.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::wstring label = Text();
  if (!label.empty()) {
    int w = TextWidth(Font(), label);
    RECT t{rc.left + 8, rc.top, std::min<int>(rc.left + 12 + w, rc.right), rc.top + h};
    // Wipes the frame line behind the caption, so it must follow DrawEdge. The strip leaves 2
    // pixels on either side of the text. The inside of the box is not filled, as other controls
    // share that area.
    FillRect(dc, &t, bg);
    t.left += 2;
    DrawLabel(dc, Font(), label, t, DT_LEFT | DT_SINGLELINE | DT_TOP, !Enabled(), textColor);
  }
}

void Button::PaintOwner(HDC dc, const RECT& rc)
{
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(Id());
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState =
      (m_pushed ? ODS_SELECTED : 0) | (Focused() ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
  dis.hwndItem = Hwnd();
  dis.hDC = dc;
  dis.rcItem = rc;
  ControlColor(dc, WM_CTLCOLORBTN);
  SelectObject(dc, Font());
  // The parent does all the drawing, and does it before this call returns, so the structure can
  // live on the stack.
  SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Button::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  if (Type() == BS_OWNERDRAW)
    PaintOwner(dc, rc);
  else if (Type() == BS_GROUPBOX)
    PaintGroup(dc, rc);
  else if ((IsCheck() || IsRadio()) && !(Style() & BS_PUSHLIKE))
    PaintCheck(dc, rc);
  else {
    // A checked push-like button looks held down. PaintPush reads the look from m_pushed, so the
    // member is lent for the painting and then put back, leaving the real press state intact.
    bool pushed = m_pushed;
    if ((IsCheck() || IsRadio()) && m_check == BST_CHECKED)
      m_pushed = true;
    PaintPush(dc, rc);
    m_pushed = pushed;
  }
}

} // namespace

void RegisterButtonClass()
{
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive. The redraw styles repaint the whole
  // button on a resize, since its contents are placed relative to the client area.
  RegisterControlClass(WC_BUTTONW, &ControlProc<Button>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
