// The "Static" class: text labels, frames and rectangles, bitmaps and icons, owner-drawn.
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/Icon.h"

namespace platform::gui::ctl {
namespace {

class Static : public Control {
public:
  explicit Static(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  DWORD Type() const { return Style() & SS_TYPEMASK; }
  void PaintText(HDC dc, const RECT& rc, HBRUSH bg);
  void PaintBitmap(HDC dc, const RECT& rc);
  void PaintIcon(HDC dc, const RECT& rc);
  void FitToIcon();

  HANDLE m_image = nullptr;
  UINT m_imageType = IMAGE_BITMAP;
};

LRESULT Static::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_NCHITTEST:
    // Statics let clicks through to the parent unless they notify.
    return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_LBUTTONDOWN:
    if (Style() & SS_NOTIFY)
      NotifyCommand(STN_CLICKED);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (Style() & SS_NOTIFY)
      NotifyCommand(STN_DBLCLK);
    return 0;
  case WM_ENABLE:
    if (Style() & SS_NOTIFY)
      NotifyCommand(wParam ? STN_ENABLE : STN_DISABLE);
    Redraw();
    return 0;
  case WM_SETTEXT: {
    LRESULT r = DefWindowProcW(Hwnd(), msg, wParam, lParam);
    Redraw();
    return r;
  }
  case STM_SETIMAGE:
  case STM_SETICON: {
    HANDLE old = m_image;
    m_imageType = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
    m_image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
    FitToIcon();
    Redraw();
    return reinterpret_cast<LRESULT>(old);
  }
  case STM_GETIMAGE:
    return static_cast<UINT>(wParam) == m_imageType ? reinterpret_cast<LRESULT>(m_image) : 0;
  case STM_GETICON:
    return m_imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(m_image) : 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void Static::PaintText(HDC dc, const RECT& rc, HBRUSH bg)
{
  COLORREF color = GetTextColor(dc);
  FillRect(dc, &rc, bg);
  UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
  switch (Type()) {
  case SS_CENTER:
    fmt |= DT_CENTER;
    break;
  case SS_RIGHT:
    fmt |= DT_RIGHT;
    break;
  case SS_SIMPLE:
  case SS_LEFTNOWORDWRAP:
    fmt = DT_SINGLELINE | DT_EXPANDTABS;
    break;
  default:
    break;
  }
  if (Style() & SS_CENTERIMAGE)
    fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (Style() & SS_NOPREFIX)
    fmt |= DT_NOPREFIX;
  if ((Style() & SS_ELLIPSISMASK) == SS_ENDELLIPSIS)
    fmt |= DT_END_ELLIPSIS;
  else if ((Style() & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
    fmt |= DT_PATH_ELLIPSIS;
  else if ((Style() & SS_ELLIPSISMASK) == SS_WORDELLIPSIS)
    fmt |= DT_WORD_ELLIPSIS;
  DrawLabel(dc, Font(), Text(), rc, fmt, !Enabled(), color);
}

void Static::PaintBitmap(HDC dc, const RECT& rc)
{
  BITMAP bm{};
  if (!m_image || m_imageType != IMAGE_BITMAP || !GetObjectW(m_image, sizeof(bm), &bm))
    return;
  int x = rc.left;
  int y = rc.top;
  if (Style() & SS_CENTERIMAGE) {
    x = (rc.left + rc.right - bm.bmWidth) / 2;
    y = (rc.top + rc.bottom - bm.bmHeight) / 2;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, m_image);
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// An icon static takes the size of its icon unless it centres the icon or keeps its size.
void Static::FitToIcon()
{
  SIZE size{};
  if (Type() != SS_ICON || m_imageType != IMAGE_ICON || (Style() & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) ||
      !platform::gui::GetIconSize(static_cast<HICON>(m_image), size))
    return;
  SetWindowPos(Hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An icon is drawn at its own size (SS_REALSIZECONTROL: stretched to the control); a bitmap
// given as the image is drawn like one.
void Static::PaintIcon(HDC dc, const RECT& rc)
{
  SIZE size{};
  if (m_image && platform::gui::GetIconSize(static_cast<HICON>(m_image), size)) {
    int x = rc.left;
    int y = rc.top;
    if (Style() & SS_REALSIZECONTROL) {
      size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    } else if (Style() & SS_CENTERIMAGE) {
      x = (rc.left + rc.right - size.cx) / 2;
      y = (rc.top + rc.bottom - size.cy) / 2;
    }
    DrawIconEx(dc, x, y, static_cast<HICON>(m_image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  if (m_image && GetObjectW(m_image, sizeof(bm), &bm)) {
    UINT type = m_imageType;
    m_imageType = IMAGE_BITMAP;
    PaintBitmap(dc, rc);
    m_imageType = type;
  }
}

void Static::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORSTATIC);
  switch (Type()) {
  case SS_BLACKRECT:
    FillSolid(dc, rc, GetSysColor(COLOR_3DDKSHADOW));
    break;
  case SS_GRAYRECT:
    FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW));
    break;
  case SS_WHITERECT:
    FillSolid(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT));
    break;
  case SS_BLACKFRAME:
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW));
    break;
  case SS_GRAYFRAME:
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    break;
  case SS_WHITEFRAME:
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    break;
  case SS_ETCHEDHORZ: {
    RECT r{rc.left, rc.top, rc.right, rc.top + 2};
    DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
    break;
  }
  case SS_ETCHEDVERT: {
    RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
    DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
    break;
  }
  case SS_ETCHEDFRAME:
    DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
    break;
  case SS_BITMAP:
    FillRect(dc, &rc, bg);
    PaintBitmap(dc, rc);
    break;
  case SS_ICON:
    FillRect(dc, &rc, bg);
    PaintIcon(dc, rc);
    break;
  case SS_OWNERDRAW: {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(Id());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = Enabled() ? 0 : ODS_DISABLED;
    dis.hwndItem = Hwnd();
    dis.hDC = dc;
    dis.rcItem = rc;
    SelectObject(dc, Font());
    SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    break;
  }
  default:
    PaintText(dc, rc, bg);
    break;
  }
  if (Style() & SS_SUNKEN) {
    RECT r = rc;
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
}

} // namespace

void RegisterStaticClass()
{
  RegisterControlClass(WC_STATICW, &ControlProc<Static>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
