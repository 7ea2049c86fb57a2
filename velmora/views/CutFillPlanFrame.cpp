#include "velmora/views/CutFillPlanFrame.h"

#include "platform/mfc/Print.h"

IMPLEMENT_DYNCREATE(CCutFillPlanFrame, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CCutFillPlanFrame, CMDIChildWndEx)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CCutFillPlanFrame::~CCutFillPlanFrame() = default;

void CCutFillPlanFrame::ActivateFrame(int nCmdShow)
{
  if (!m_activatedBefore) {
    m_activatedBefore = true;
    nCmdShow = SW_SHOWMAXIMIZED;
  }
  CMDIChildWndEx::ActivateFrame(nCmdShow);
}

void CCutFillPlanFrame::OnClose()
{
  // A print preview of the plot is left as its Escape key leaves it; the frame stays.
  CView* view = GetActiveView();
  if (HWND preview = view ? platform::mfc::PrintPreviewWindowOf(view) : nullptr) {
    ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  CMDIChildWndEx::OnClose();
}
