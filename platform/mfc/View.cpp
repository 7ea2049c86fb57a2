/*
 * Ties a child window to a document for as long as both last, and passes painting, activation and
 * commands between frame, view and document. A view joins the document named in its creation
 * context, draws through OnPrepareDC and then OnDraw on each paint, and by default answers a
 * document change by invalidating itself. When its window goes it leaves the frame first and then
 * deletes itself. Control views replace the creation and paint steps, because the control's own
 * window procedure does that work.
 */
#include "platform/mfc/View.h"

#include "platform/mfc/Frame.h"
#include "platform/mfc/Print.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
  if (m_pDocument)
    m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
  // A system color used as a class brush is given as its index plus one, so that index 0 is not
  // taken for no brush.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  return CWnd::PreCreateWindow(cs);
}

BOOL CView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CWnd::OnCreate(lpcs) == -1)
    return -1;
  auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (context && context->m_pCurrentDoc)
    context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy()
{
  // The frame must let go first: PostNcDestroy deletes this object soon after, and the frame would
  // be left with a dangling active view.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
    frame->SetActiveView(nullptr, FALSE);
  // A print preview calls its view from its buttons and keys: it closes with the view.
  if (HWND preview = platform::mfc::PrintPreviewWindowOf(this))
    ::DestroyWindow(preview);
  CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
  delete this; // views are made on the heap by their frame
}

void CView::OnPaint()
{
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // When the base refuses activation, the frame's active view stays as it was.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
    return result;
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() != this)
      frame->SetActiveView(this);
  }
  return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
  OnInitialUpdate();
  return 0;
}

void CView::OnInitialUpdate()
{
  OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
  Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
  // Without a page count, printing stops after the first page.
  if (pInfo && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage > 1)
    pInfo->m_bContinuePrinting = FALSE;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
  // Focus that already lies in the view or in one of its children stays there, so activating a
  // view does not pull it out of a child control.
  if (bActivate && pActivateView == this && m_hWnd && ::GetFocus() != m_hWnd && !IsChild(GetFocus()))
    SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ----- Control views -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs)
{
  cs.lpszClass = m_strClass;
  cs.style |= m_dwDefaultStyle;
  // Goes straight to CWnd: the default class CView would supply has no use here, as the class is
  // already set.
  return CWnd::PreCreateWindow(cs);
}

BOOL CCtrlView::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext* pContext)
{
  // The control's own class makes the window; it is subclassed after it exists, so the view
  // joins its document here rather than in WM_CREATE.
  if (!CreateEx(0, m_strClass, lpszWindowName, dwStyle | WS_CHILD | m_dwDefaultStyle, rect, pParentWnd, nID))
    return FALSE;
  if (pContext && pContext->m_pCurrentDoc)
    pContext->m_pCurrentDoc->AddView(this);
  return TRUE;
}

// CView::OnPaint would validate the area through its CPaintDC and then call the empty OnDraw,
// leaving the control blank.
void CCtrlView::OnPaint()
{
  Default(); // the control paints itself
}
