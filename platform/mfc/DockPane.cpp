#include "platform/mfc/DockPane.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDockablePane, CControlBar)

BEGIN_MESSAGE_MAP(CDockablePane, CControlBar)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDockablePane::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL, UINT nID, DWORD dwStyle,
                           DWORD, DWORD, CCreateContext*)
{
  if (!(dwStyle & CBRS_ALIGN_ANY))
    dwStyle |= CBRS_LEFT;
  m_size = CSize(std::max<LONG>(rect.right - rect.left, 40), std::max<LONG>(rect.bottom - rect.top, 40));
  if (!CreateBar(pParentWnd, dwStyle | WS_CLIPCHILDREN, nID, lpszCaption))
    return FALSE;
  if (CFrameWnd* frame = GetDockingFrame())
    frame->RecalcLayout();
  return TRUE;
}

int CDockablePane::GetCaptionHeight() const
{
  return ::GetSystemMetrics(SM_CYSMCAPTION) > 0 ? ::GetSystemMetrics(SM_CYSMCAPTION) : 18;
}

void CDockablePane::GetPaneClientRect(LPRECT lpRect) const
{
  CRect r;
  GetClientRect(&r);
  r.top = std::min<LONG>(r.bottom, r.top + GetCaptionHeight());
  *lpRect = r;
}

CSize CDockablePane::CalcFixedLayout(BOOL, BOOL bHorz)
{
  return bHorz ? CSize(32767, m_size.cy) : CSize(m_size.cx, 32767);
}

void CDockablePane::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CDockablePane::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
  if (CFrameWnd* frame = GetDockingFrame())
    frame->ShowControlBar(this, bShow, bDelay);
  else
    ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  if (bShow && bActivate)
    SetFocus();
}

void CDockablePane::OnPaint()
{
  CPaintDC dc(this);
  CRect caption;
  GetClientRect(&caption);
  caption.bottom = caption.top + GetCaptionHeight();
  ::FillRect(dc.m_hDC, &caption, ::GetSysColorBrush(COLOR_INACTIVECAPTION));
  CString title;
  GetWindowText(title);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  caption.left += 4;
  ::DrawTextW(dc.m_hDC, title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, old);
}

void CDockablePane::OnSize(UINT nType, int cx, int cy)
{
  CControlBar::OnSize(nType, cx, cy);
  if (cx > 0 && cy > 0) {
    // The user's size is kept for the next layout.
    if (m_dwStyle & CBRS_ORIENT_VERT)
      m_size.cx = cx;
    else
      m_size.cy = cy;
  }
  Invalidate();
}
