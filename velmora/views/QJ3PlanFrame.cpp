#include "velmora/views/QJ3PlanFrame.h"

#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/VelmoraResource.h"

IMPLEMENT_DYNCREATE(CQJ3PlanFrame, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CQJ3PlanFrame, CMDIChildWndEx)
ON_WM_CLOSE()
ON_WM_INITMENUPOPUP()
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

BOOL CQJ3PlanFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  return CMDIChildWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

void CQJ3PlanFrame::ActivateFrame(int nCmdShow)
{
  if (!m_activatedOnce) {
    m_activatedOnce = TRUE;
    nCmdShow = SW_SHOWMAXIMIZED;
  }
  CMDIChildWndEx::ActivateFrame(nCmdShow);
}

void CQJ3PlanFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
  CFrameWnd::OnSysCommand(nID, lParam);
}

void CQJ3PlanFrame::OnClose()
{
  // A print preview of this frame's view is left as its Escape key leaves it; the frame stays.
  CView* view = GetActiveView();
  if (HWND preview = view ? platform::mfc::PrintPreviewWindowOf(view) : nullptr) {
    ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  CFrameWnd::OnClose();
}

void CQJ3PlanFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  CMDIChildWndEx::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  // The site cameras' pop-up is filled by the camera view manager and the as-built pop-ups by
  // the view's render configuration; neither is part of the program yet, so both pop-ups keep
  // the items they were built with.
}
