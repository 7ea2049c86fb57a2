/*
 * Ties a bar's window to the frame that lays it out. CreateBar makes the window and then adds the
 * bar to a frame parent, and OnDestroy takes it off again, so the two must stay matched. In
 * between, idle messages reach OnIdleUpdateCmdUI, which picks the owner or else the parent frame
 * as target for the derived class's OnUpdateCmdUI.
 */
#include "platform/mfc/ControlBar.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_GETFONT, &CControlBar::OnGetFont)
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
  if (m_hWnd)
    DestroyWindow();
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszName)
{
  m_dwStyle = dwStyle & 0xFFFFu;
  // The high word holds window styles. CBRS_GRIPPER shares its bit with WS_DLGFRAME, so it is
  // masked out here or the window would get a dialog border.
  const DWORD windowStyle = (dwStyle & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD | WS_CLIPSIBLINGS;
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  if (!CreateEx(0, cls, lpszName ? lpszName : L"", windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
    return FALSE;
  if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
    frame->AddControlBar(this);
  return TRUE;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
  return dynamic_cast<CFrameWnd*>(GetParent());
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
  m_rectBorders = CRect(cxLeft, cyTop, cxRight, cyBottom);
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
  return bHorz ? CSize(32767, 24) : CSize(24, 32767);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
  if (!IsWindowVisible())
    return 0;
  CFrameWnd* target = dynamic_cast<CFrameWnd*>(GetOwner());
  if (!target)
    target = GetParentFrame();
  if (target)
    OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

void CControlBar::OnDestroy()
{
  if (CFrameWnd* frame = GetDockingFrame())
    frame->RemoveControlBar(this);
  CWnd::OnDestroy();
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
  CRect rc;
  GetClientRect(&rc);
  ::FillRect(pDC->m_hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  // TRUE tells Windows that the background is done.
  return TRUE;
}

void CControlBar::PostNcDestroy()
{
  // Runs after the window's last message; nothing may touch a member once the object is deleted.
  if (m_bAutoDelete)
    delete this;
}

LRESULT CControlBar::OnGetFont(WPARAM, LPARAM)
{
  return reinterpret_cast<LRESULT>(::GetStockObject(DEFAULT_GUI_FONT)); // the font bars draw with
}

void CControlBar::ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate)
{
  if (CFrameWnd* frame = GetDockingFrame())
    frame->ShowControlBar(this, bShow, bDelay);
  else
    ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  if (bShow && bActivate)
    SetFocus();
}
