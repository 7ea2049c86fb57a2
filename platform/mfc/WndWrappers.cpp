// CWnd's thin wrappers of the window functions.
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Wnd.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <vector>

void CWnd::SetWindowText(LPCTSTR lpszString)
{
  ::SetWindowTextW(m_hWnd, lpszString ? lpszString : L"");
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
  return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
  const int length = ::GetWindowTextLengthW(m_hWnd);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  rString = CString(buffer.data(), got > 0 ? got : 0);
}

int CWnd::GetWindowTextLength() const
{
  return ::GetWindowTextLengthW(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
  return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
  return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags)
{
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, index));
  const DWORD changed = (style & ~remove) | add;
  if (style == changed)
    return FALSE;
  ::SetWindowLongW(hWnd, index, static_cast<LONG>(changed));
  if (flags)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
  return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

int CWnd::GetDlgCtrlID() const
{
  return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int nID)
{
  return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID));
}
BOOL CWnd::ShowWindow(int nCmdShow)
{
  return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::EnableWindow(BOOL bEnable)
{
  return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowVisible() const
{
  return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const
{
  return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
  return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
  return ::IsZoomed(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
  return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const
{
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}
void CWnd::SetRedraw(BOOL bRedraw)
{
  ::SendMessageW(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(bRedraw), 0);
}
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
  return reinterpret_cast<HICON>(
      ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CWnd::GetIcon(BOOL bBigIcon) const
{
  return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon, 0));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
  ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
  // Code may also pass the HWND_ values cast to a CWnd*.
  const auto value = reinterpret_cast<LONG_PTR>(pWndInsertAfter);
  HWND after = reinterpret_cast<HWND>(value);
  if (value > 1 || value < -2)
    after = pWndInsertAfter->m_hWnd;
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT lpRect) const
{
  ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const
{
  ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT p) const
{
  ::ClientToScreen(m_hWnd, p);
}
void CWnd::ClientToScreen(LPRECT r) const
{
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::ScreenToClient(LPPOINT p) const
{
  ::ScreenToClient(m_hWnd, p);
}
void CWnd::ScreenToClient(LPRECT r) const
{
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT p, UINT n) const
{
  ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, p, n);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
  ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
  // Over the owner (or parent for a child), else over the screen; kept on the screen.
  const BOOL child = (GetStyle() & WS_CHILD) != 0;
  HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd
                                : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  CRect self;
  GetWindowRect(&self);
  CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  CRect target = area;
  if (child) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    target = area;
    if (center && center != parent) {
      ::GetWindowRect(center, &target);
      ::ScreenToClient(parent, reinterpret_cast<LPPOINT>(&target.left));
      ::ScreenToClient(parent, reinterpret_cast<LPPOINT>(&target.right));
    }
  } else if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
    ::GetWindowRect(center, &target);
  }
  int x = (target.left + target.right) / 2 - self.Width() / 2;
  int y = (target.top + target.bottom) / 2 - self.Height() / 2;
  if (x + self.Width() > area.right)
    x = area.right - self.Width();
  if (x < area.left)
    x = area.left;
  if (y + self.Height() > area.bottom)
    y = area.bottom - self.Height();
  if (y < area.top)
    y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop()
{
  return ::BringWindowToTop(m_hWnd);
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
  return ::GetWindowPlacement(m_hWnd, p);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p)
{
  return ::SetWindowPlacement(m_hWnd, p);
}
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
  return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

void CWnd::Invalidate(BOOL bErase)
{
  ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
  ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
  ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect)
{
  ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow()
{
  ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
  return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr,
                        flags);
}
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
  return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}
CDC* CWnd::GetDC()
{
  return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
  return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC)
{
  return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
  return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
  ::EndPaint(m_hWnd, lpPaint);
}
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
  ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO info, BOOL bRedraw)
{
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, info, bRedraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO info, UINT nMask)
{
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, info);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
  return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}
int CWnd::GetScrollPos(int nBar) const
{
  return ::GetScrollPos(m_hWnd, nBar);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
int CWnd::GetScrollLimit(int nBar)
{
  SCROLLINFO info{};
  if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
    return 0;
  const int limit = info.nMax - (info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0);
  return limit > info.nMin ? limit : info.nMin;
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
  ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}

CWnd* CWnd::GetParent() const
{
  return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
  return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}
CWnd* CWnd::GetOwner() const
{
  return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}
void CWnd::SetOwner(CWnd* pOwnerWnd)
{
  ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT,
                      reinterpret_cast<LONG_PTR>(pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr));
}
CWnd* CWnd::GetWindow(UINT nCmd) const
{
  return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetTopWindow() const
{
  return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetNextWindow(UINT nFlag) const
{
  return FromHandle(::GetWindow(m_hWnd, nFlag));
}
CWnd* CWnd::GetTopLevelParent() const
{
  HWND h = m_hWnd;
  for (HWND p; (p = ::GetParent(h)) != nullptr && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD);)
    h = p;
  return FromHandle(h);
}
CWnd* CWnd::GetTopLevelOwner() const
{
  HWND h = m_hWnd;
  for (HWND owner; (owner = ::GetWindow(h, GW_OWNER)) != nullptr;)
    h = owner;
  return FromHandle(h);
}
CWnd* CWnd::GetSafeOwner(CWnd* pParent) const
{
  HWND h = pParent ? pParent->m_hWnd : nullptr;
  return GetSafeOwner_(h, nullptr);
}
CWnd* PASCAL CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop)
{
  // The top-level window of the parent, or the active window of the thread.
  HWND h = hParent ? hParent : ::GetActiveWindow();
  while (h && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
    h = ::GetParent(h);
  if (pWndTop)
    *pWndTop = h;
  return FromHandle(h);
}
CFrameWnd* CWnd::GetParentFrame() const
{
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsFrameWnd())
      return reinterpret_cast<CFrameWnd*>(p);
  return nullptr;
}
CFrameWnd* CWnd::GetTopLevelFrame() const
{
  CWnd* frame = IsFrameWnd() ? const_cast<CWnd*>(this) : reinterpret_cast<CWnd*>(GetParentFrame());
  while (frame) {
    CWnd* next = reinterpret_cast<CWnd*>(frame->GetParentFrame());
    if (!next)
      break;
    frame = next;
  }
  return reinterpret_cast<CFrameWnd*>(frame);
}
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) == nID) {
      CWnd* w = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
      if (w)
        return w;
    }
    if (CWnd* deeper = FromHandle(h)->GetDescendantWindow(nID, bOnlyPerm))
      return deeper;
  }
  return nullptr;
}
CWnd* PASCAL CWnd::GetDesktopWindow()
{
  return FromHandle(::GetDesktopWindow());
}
CWnd* PASCAL CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
  return FromHandle(::FindWindowW(lpszClassName, lpszWindowName));
}

CWnd* CWnd::SetFocus()
{
  return FromHandle(::SetFocus(m_hWnd));
}
CWnd* PASCAL CWnd::GetFocus()
{
  return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture()
{
  return FromHandle(::SetCapture(m_hWnd));
}
CWnd* PASCAL CWnd::GetCapture()
{
  return FromHandle(::GetCapture());
}
CWnd* CWnd::SetActiveWindow()
{
  return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* PASCAL CWnd::GetActiveWindow()
{
  return FromHandle(::GetActiveWindow());
}
BOOL CWnd::SetForegroundWindow()
{
  return ::SetForegroundWindow(m_hWnd);
}
CWnd* PASCAL CWnd::GetForegroundWindow()
{
  return FromHandle(::GetForegroundWindow());
}
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
  return ::KillTimer(m_hWnd, nIDEvent);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
  return FromHandle(::GetDlgItem(m_hWnd, nID));
}
void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
  *phWnd = ::GetDlgItem(m_hWnd, nID);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
  HWND item = ::GetDlgItem(m_hWnd, nID);
  return item ? ::SendMessageW(item, message, wParam, lParam) : 0;
}
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
  if (HWND item = ::GetDlgItem(m_hWnd, nID))
    ::SetWindowTextW(item, lpszString ? lpszString : L"");
}
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) {
    if (lpStr && nMaxCount > 0)
      lpStr[0] = L'\0';
    return 0;
  }
  return ::GetWindowTextW(item, lpStr, nMaxCount);
}
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
  rString.Empty();
  if (CWnd* item = GetDlgItem(nID))
    item->GetWindowText(rString);
  return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
  CString text;
  if (bSigned)
    text.Format(L"%d", static_cast<int>(nValue));
  else
    text.Format(L"%u", nValue);
  SetDlgItemText(nID, text);
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
  // Leading and trailing blanks are allowed; anything else, or a value out of range, fails.
  CString text;
  GetDlgItemText(nID, text);
  text.Trim();
  if (lpTrans)
    *lpTrans = FALSE;
  if (text.IsEmpty())
    return 0;
  const wchar_t* s = text;
  wchar_t* end = nullptr;
  errno = 0;
  const long long value = std::wcstoll(s, &end, 10);
  if (*end != L'\0' || errno == ERANGE || (!bSigned && (value < 0 || value > 0xFFFFFFFFLL)) ||
      (bSigned && (value < INT32_MIN || value > INT32_MAX)) || (!bSigned && s[0] == L'-'))
    return 0;
  if (lpTrans)
    *lpTrans = TRUE;
  return static_cast<UINT>(value);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
  SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
  return static_cast<UINT>(SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0));
}
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (IsDlgButtonChecked(id))
      return id;
  return 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
  return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
BOOL CWnd::LockWindowUpdate()
{
  return ::LockWindowUpdate(m_hWnd);
}
void CWnd::UnlockWindowUpdate()
{
  ::LockWindowUpdate(nullptr);
}
