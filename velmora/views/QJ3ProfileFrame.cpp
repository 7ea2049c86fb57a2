#include "velmora/views/QJ3ProfileFrame.h"

#include "velmora/resources/ProjectProfileResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/QJ3ProfileView.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CQJ3ProfileFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CQJ3ProfileFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_PROFILE_EXIT, &CQJ3ProfileFrame::OnExit)
END_MESSAGE_MAP()

namespace {

// Panes of the status bar: the message, the station on a snapped road, the X and Y ordinates
// under the cursor, the elevation with the exaggeration.
const UINT kProfilePanes[] = {ID_SEPARATOR, ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_2, ID_INDICATOR_VIEW_3,
                              ID_INDICATOR_PROFILE_Z};
constexpr UINT kVkEscape = 27, kVkCancel = 3;

} // namespace

CQJ3ProfileFrame::~CQJ3ProfileFrame() = default;

CQJ3ProfileFrame* CQJ3ProfileFrame::OpenFor(CWnd* owner, CDocument* document, CGeoPolyLine* line)
{
  if (!document || !line)
    return nullptr;
  auto* frame = new CQJ3ProfileFrame;
  CCreateContext context;
  context.m_pCurrentDoc = document;
  context.m_pNewViewClass = RUNTIME_CLASS(CQJ3ProfileView);
  // The line must be known before the view's first sampling, which the initial update runs.
  frame->m_profileLine = line;
  frame->m_ownerView = owner ? owner->GetSafeHwnd() : nullptr;
  if (!frame->LoadFrame(IDR_PROJECT_PROFILE, WS_OVERLAPPEDWINDOW, AfxGetMainWnd(), &context)) {
    // A frame whose window was never made is not deleted by the framework.
    if (!frame->GetSafeHwnd())
      delete frame;
    return nullptr;
  }
  // The string of the frame's resource id is no caption of ours: the window bears the
  // document's title.
  frame->SetTitle(document->GetTitle());
  frame->SetWindowText(document->GetTitle());
  if (owner)
    frame->SetOwner(owner);
  frame->ModifyStyle(WS_MINIMIZEBOX, 0);
  frame->InitialUpdateFrame(document, TRUE);
  document->UpdateAllViews(nullptr, 0x20, nullptr);
  return frame;
}

CWnd* CQJ3ProfileFrame::MessageTarget() const
{
  if (m_ownerView && ::IsWindow(m_ownerView))
    return CWnd::FromHandle(m_ownerView);
  if (CWnd* owner = GetOwner())
    return owner;
  return GetParent();
}

CQJ3ProfileView* CQJ3ProfileFrame::ProfileView() const
{
  return dynamic_cast<CQJ3ProfileView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
}

int CQJ3ProfileFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
    return -1;
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !m_toolBar.LoadToolBar(IDR_PROJECT_PROFILE))
    return -1;
  if (!m_statusBar.Create(this) ||
      !m_statusBar.SetIndicators(kProfilePanes, static_cast<int>(sizeof(kProfilePanes) / sizeof(UINT))))
    return -1;
  UINT id = 0, style = 0;
  int width = 0;
  m_statusBar.GetPaneInfo(0, id, style, width);
  m_statusBar.SetPaneInfo(0, id, style, std::max(0, width - kMessagePaneNarrowing));
  SetStationPaneVisible(false);
  RecalcLayout();
  return 0;
}

void CQJ3ProfileFrame::SetStationPaneVisible(bool visible)
{
  if (!m_statusBar.GetSafeHwnd())
    return;
  m_statusBar.SetPaneStyle(1, visible ? SBPS_NORMAL : SBPS_NOBORDERS);
  Invalidate();
}

void CQJ3ProfileFrame::ActivateFrame(int nCmdShow)
{
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(&placement);
  placement.showCmd = SW_SHOWNORMAL;
  placement.rcNormalPosition = RECT{0, 0, kWidth, kHeight};
  SetWindowPlacement(&placement);
  CenterWindow();
  CFrameWnd::ActivateFrame(nCmdShow);
}

BOOL CQJ3ProfileFrame::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == kVkEscape || pMsg->wParam == kVkCancel)) {
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CQJ3ProfileFrame::OnClose()
{
  // The window goes alone: the document stays open in its plan view.
  DestroyWindow();
}

void CQJ3ProfileFrame::OnExit()
{
  DestroyWindow();
}
