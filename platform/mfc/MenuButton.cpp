/*
 * Turns a press on the button into a tracked pop-up menu. WindowProc takes the mouse press and the
 * opening keys before CButton sees them and calls OnShowMenu, which blocks until the menu closes,
 * stores the choice and then notifies the parent. Other messages go on to CButton, and the arrow
 * is drawn over its finished painting.
 */
#include "platform/mfc/MenuButton.h"

#include "platform/gui/Icon.h"
#include "platform/gui/Menu.h"
#include "platform/mfc/Dc.h"

IMPLEMENT_DYNAMIC(CMFCMenuButton, CButton)

CMFCMenuButton::~CMFCMenuButton()
{
  if (m_ownsImage && m_hImage)
    ::DestroyIcon(m_hImage);
}

void CMFCMenuButton::SetImage(HICON hIcon, BOOL bAutoDestroy)
{
  // Setting the same icon again must not destroy it, since the handle is stored again below.
  if (m_ownsImage && m_hImage && m_hImage != hIcon)
    ::DestroyIcon(m_hImage);
  m_hImage = hIcon;
  m_ownsImage = hIcon && bAutoDestroy;
  if (m_hWnd) {
    ModifyStyle(0, BS_ICON);
    SetIcon(hIcon);
    Invalidate();
  }
}

CPoint CMFCMenuButton::MenuOrigin(const CRect& buttonRect) const
{
  return m_bRightArrow ? CPoint(buttonRect.right, buttonRect.top) : CPoint(buttonRect.left, buttonRect.bottom);
}

void CMFCMenuButton::OnShowMenu()
{
  m_nMenuResult = 0;
  // TrackPopupMenu runs its own message loop, so another press can arrive here while the menu is
  // open; m_showing turns it away.
  if (!m_hWnd || !::IsMenu(m_hMenu) || m_showing)
    return;
  m_showing = true;
  CRect rect;
  GetWindowRect(&rect);
  const CPoint at = MenuOrigin(rect);
  SetState(TRUE);
  const HWND self = m_hWnd;
  // TPM_RETURNCMD makes the call return the chosen id, and TPM_NONOTIFY keeps the menu from
  // sending its own messages to the button.
  m_nMenuResult = static_cast<int>(
      ::TrackPopupMenu(m_hMenu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, self, nullptr));
  m_showing = false;
  // The menu's loop may have seen the button go.
  if (!::IsWindow(self))
    return;
  SetState(FALSE);
  if (m_nMenuResult != 0)
    if (HWND parent = ::GetParent(self))
      ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(self), BN_CLICKED), reinterpret_cast<LPARAM>(self));
}

void CMFCMenuButton::DrawArrow()
{
  CRect client;
  GetClientRect(&client);
  if (client.Width() < 12 || client.Height() < 8)
    return;
  CClientDC dc(this);
  const COLORREF colour = ::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // A small solid triangle at the right edge, pointing where the menu opens.
  const int cx = client.right - 8, cy = client.top + client.Height() / 2;
  // In a 100 by 20 client area cx is 92 and cy is 10: the down arrow's first row covers x 89 to 95
  // at y 8, its last only x 92 at y 11.
  for (int i = 0; i < 4; ++i) {
    RECT line = m_bRightArrow ? RECT{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i}
                              : RECT{cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i};
    dc.FillSolidRect(&line, colour);
  }
}

LRESULT CMFCMenuButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (IsWindowEnabled()) {
      SetFocus();
      OnShowMenu();
    }
    return 0;
  case WM_KEYDOWN:
    if (wParam == VK_SPACE || wParam == VK_RETURN || wParam == VK_DOWN) {
      OnShowMenu();
      return 0;
    }
    break;
  case WM_KEYUP:
    if (wParam == VK_SPACE)
      return 0; // the press already showed the menu: no second click
    break;
  default:
    break;
  }
  const LRESULT result = CButton::WindowProc(message, wParam, lParam);
  if (message == WM_PAINT)
    DrawArrow();
  return result;
}
