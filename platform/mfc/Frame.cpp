#include "platform/mfc/Frame.h"

#include "platform/base/Module.h"
#include "platform/gui/ResourceMenu.h"
#include "platform/mfc/ControlBar.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Splitter.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CFrameWndEx, CFrameWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_INITMENUPOPUP()
ON_WM_ERASEBKGND()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

// The views of `doc` that sit in frames other than `frame`.
bool DocumentShownElsewhere(CDocument* doc, CFrameWnd* frame)
{
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CView* view = doc->GetNextView(pos);
    if (view && view->GetParentFrame() != frame)
      return true;
  }
  return false;
}

// Puts the recent files into the menu where the first recent-file item stands.
void UpdateRecentFileMenu(CCmdUI* pCmdUI, CRecentFileList& list)
{
  CMenu* menu = pCmdUI->m_pMenu;
  if (!menu) {
    pCmdUI->Enable(list.GetSize() > 0 && !list[0].IsEmpty());
    return;
  }
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE16; ++id)
    menu->DeleteMenu(id, MF_BYCOMMAND);
  UINT position = pCmdUI->m_nIndex;
  bool any = false;
  for (int i = 0; i < list.GetSize() && i < 16; ++i) {
    CString name;
    if (list[i].IsEmpty() || !list.GetDisplayName(name, i, nullptr, 0, TRUE))
      continue;
    name.Replace(L"&", L"&&");
    CString text;
    text.Format(L"&%d %s", i + 1, static_cast<LPCTSTR>(name));
    menu->InsertMenu(position++, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text);
    any = true;
  }
  if (!any)
    menu->InsertMenu(position, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, L"Recent File");
  pCmdUI->m_bEnableChanged = TRUE;
}

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
  HMENU menu = nullptr;
  if (lpszMenuName) {
    menu = ::LoadMenuW(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    m_bOwnsMenu = menu != nullptr;
  }
  m_strTitle = lpszWindowName ? lpszWindowName : L"";
  const bool useDefault = rect.left == CW_USEDEFAULT;
  const int x = rect.left, y = useDefault ? CW_USEDEFAULT : rect.top;
  const int cx = useDefault ? CW_USEDEFAULT : rect.right - rect.left;
  const int cy = useDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, SafeHwnd(pParentWnd), menu,
                pContext)) {
    if (menu)
      ::DestroyMenu(menu);
    return FALSE;
  }
  m_hMenuDefault = ::GetMenu(m_hWnd);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
  auto table = platform::gui::LoadAcceleratorTable(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR),
                                                   lpszResourceName);
  if (!table)
    return FALSE;
  m_accelerators = std::move(*table);
  m_hAccelTable = reinterpret_cast<HACCEL>(this); // stands for the table loaded here
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  m_nIDHelp = nIDResource;
  CString strings;
  strings.LoadString(nIDResource);
  const int newline = strings.Find(L'\n');
  m_strTitle = newline < 0 ? strings : strings.Left(newline);
  LPCWSTR name = MAKEINTRESOURCE(nIDResource);
  const bool hasMenu =
      platform::gui::LoadMenuTemplate(AfxFindResourceHandle(name, RT_MENU), name).has_value();
  const CString title = m_strTitle;
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, hasMenu ? name : nullptr, 0, pContext))
    return FALSE; // the frame has deleted itself when its window failed
  LoadAccelTable(name);
  if (!pContext)
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CWnd::OnCreate(lpcs) == -1)
    return -1;
  if (m_strTitle.IsEmpty() && lpcs->lpszName)
    m_strTitle = lpcs->lpszName; // the application's title, to which the document's is added
  auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, context))
    return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
  if (pContext && pContext->m_pNewViewClass)
    return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
  if (!pContext || !pContext->m_pNewViewClass)
    return nullptr;
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
    return nullptr; // the view deleted itself
  return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
  CView* old = m_pViewActive;
  if (old == pViewNew)
    return;
  m_pViewActive = pViewNew;
  if (bNotify && old && old->m_hWnd)
    old->OnActivateView(FALSE, pViewNew, old);
  if (bNotify && pViewNew)
    pViewNew->OnActivateView(TRUE, pViewNew, old);
  m_bUpdateTitle = TRUE;
}

CDocument* CFrameWnd::GetActiveDocument()
{
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
  if (!GetActiveView()) {
    CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(pane))
      pane = splitter->GetPane(0, 0); // a splitter's first pane is the view to start with
    if (auto* view = dynamic_cast<CView*>(pane))
      SetActiveView(view, FALSE);
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    ActivateFrame();
    if (CView* view = GetActiveView())
      view->OnActivateView(TRUE, view, view);
  }
  OnUpdateFrameTitle(TRUE);
  RecalcLayout();
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
  if (nCmdShow == -1)
    nCmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL);
  ShowWindow(nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
  CString text = m_strTitle;
  if (lpszDocName && *lpszDocName) {
    if (m_strTitle.IsEmpty())
      text = lpszDocName;
    else if (GetStyle() & FWS_PREFIXTITLE)
      text = CString(lpszDocName) + L" - " + m_strTitle;
    else
      text = m_strTitle + L" - " + lpszDocName;
  }
  CString current;
  GetWindowText(current);
  if (current != text)
    SetWindowText(text);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
  if (!m_hWnd)
    return;
  CDocument* doc = (GetStyle() & FWS_ADDTOTITLE) && bAddToTitle ? GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(doc ? static_cast<LPCTSTR>(doc->GetTitle()) : nullptr);
}

// ----- Layout ------------------------------------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
    m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                          m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
      return bar;
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
  if (!pBar || !pBar->m_hWnd)
    return;
  pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

void CFrameWnd::RepositionBars(CRect& remaining)
{
  // Tool bars and status bars take the full width first, then side panes the rest of the height.
  for (int pass = 0; pass < 2; ++pass) {
    for (CControlBar* bar : m_listControlBars) {
      if (!bar->IsVisible())
        continue;
      const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
      const bool horizontal = !(align & CBRS_ORIENT_VERT);
      if (horizontal != (pass == 0))
        continue;
      const CSize size = bar->CalcFixedLayout(TRUE, horizontal);
      CRect r = remaining;
      if (align & CBRS_ALIGN_BOTTOM) {
        r.top = std::max(remaining.top, remaining.bottom - size.cy);
        remaining.bottom = r.top;
      } else if (align & CBRS_ALIGN_LEFT) {
        r.right = std::min(remaining.right, remaining.left + size.cx);
        remaining.left = r.right;
      } else if (align & CBRS_ALIGN_RIGHT) {
        r.left = std::max(remaining.left, remaining.right - size.cx);
        remaining.right = r.left;
      } else {
        r.bottom = std::min(remaining.bottom, remaining.top + size.cy);
        remaining.top = r.bottom;
      }
      bar->MoveWindow(&r, TRUE);
    }
  }
}

void CFrameWnd::GetClientRectExcludingBars(CRect& rect)
{
  GetClientRect(&rect);
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->IsVisible())
      continue;
    CRect r;
    bar->GetWindowRect(&r);
    ScreenToClient(&r);
    if (r.top <= rect.top && r.bottom > rect.top && r.Width() >= rect.Width())
      rect.top = r.bottom;
    else if (r.bottom >= rect.bottom && r.top < rect.bottom && r.Width() >= rect.Width())
      rect.bottom = r.top;
  }
}

void CFrameWnd::RecalcLayout(BOOL)
{
  if (!m_hWnd || m_bInRecalcLayout)
    return;
  m_bInRecalcLayout = TRUE;
  CRect remaining;
  GetClientRect(&remaining);
  RepositionBars(remaining);
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
    pane->MoveWindow(&remaining, TRUE);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED)
    RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
  if (GetDlgItem(AFX_IDW_PANE_FIRST))
    return TRUE; // the view covers the client area
  return CWnd::OnEraseBkgnd(pDC);
}

CWnd* CFrameWnd::GetMessageBar()
{
  if (CControlBar* bar = GetControlBar(AFX_IDW_STATUS_BAR))
    return bar;
  return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

void CFrameWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem)))
      menu->DrawItem(lpDrawItemStruct);
    return;
  }
  CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CFrameWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(platform::gui::MenuBeingMeasured()))
      menu->MeasureItem(lpMeasureItemStruct);
    return;
  }
  CWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
  SendMessage(WM_SETMESSAGESTRING, nID, 0);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
  CString text;
  if (lParam)
    text = reinterpret_cast<LPCTSTR>(lParam);
  else if (wParam == AFX_IDS_IDLEMESSAGE)
    text = platform::mfc::IdleMessage();
  else if (wParam)
    text.LoadString(static_cast<UINT>(wParam));
  if (auto* status = dynamic_cast<CStatusBar*>(GetMessageBar()))
    status->SetPaneText(0, text);
  return 0;
}

// ----- Activation, focus, closing ----------------------------------------------------------------------

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
  if (CView* view = GetActiveView(); view && view->m_hWnd)
    view->SetFocus();
  else
    CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE)
    if (CView* view = GetActiveView())
      view->OnActivateFrame(nState, this);
}

void CFrameWnd::OnClose()
{
  const HWND hwnd = m_hWnd;
  CWinThread* thread = AfxGetThread();
  if (thread && thread->m_pMainWnd == this) {
    // Closing the main window closes every document, each asked about its changes first.
    CDocManager* docs = AfxGetDocManager();
    if (!docs->SaveAllModified())
      return;
    docs->CloseAllDocuments(FALSE);
    if (::IsWindow(hwnd))
      DestroyWindow();
    return;
  }
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this))
    return;
  if (doc && !DocumentShownElsewhere(doc, this)) {
    doc->OnCloseDocument(); // destroys this frame with the document's other windows
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
  if (m_bOwnsMenu && m_hMenuDefault)
    ::DestroyMenu(m_hMenuDefault);
  delete this; // frames are made on the heap and end with their window
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
  if (bSysMenu || !pPopupMenu)
    return;
  AfxUpdateMenuCommands(pPopupMenu, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
  if (!(GetStyle() & WS_CHILD) || m_bUpdateTitle) {
    OnUpdateFrameTitle(TRUE);
    m_bUpdateTitle = FALSE;
  }
  OnUpdateControlBars();
  return 0;
}

// ----- Keys and commands -------------------------------------------------------------------------------

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    if (!m_accelerators.empty()) {
      const auto cmd = platform::gui::MatchAccelerator(
          m_accelerators, pMsg->message, pMsg->wParam, ::GetKeyState(VK_SHIFT) < 0,
          ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0);
      if (cmd) {
        CWnd* target = (GetStyle() & WS_CHILD) ? GetTopLevelFrame() : this;
        (target ? target : this)->SendMessage(WM_COMMAND, MAKEWPARAM(*cmd, 1), 0);
        return TRUE;
      }
    }
    const bool topLevel = !(GetStyle() & WS_CHILD) && ::GetMenu(m_hWnd);
    if (topLevel && pMsg->message == WM_SYSCHAR && pMsg->wParam != L' ' &&
        platform::gui::OpenMenuBarByKey(m_hWnd, static_cast<wchar_t>(pMsg->wParam)))
      return TRUE;
    if (topLevel && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F10 &&
        ::GetKeyState(VK_SHIFT) >= 0) {
      platform::gui::OpenMenuBarByKey(m_hWnd, 0);
      return TRUE;
    }
    if (topLevel && PreTranslateAltKey(pMsg))
      return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::PreTranslateAltKey(MSG* pMsg)
{
  const bool altDown = pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_MENU;
  if (pMsg->message == WM_SYSKEYUP && pMsg->wParam == VK_MENU && m_bAltAlone) {
    m_bAltAlone = FALSE;
    platform::gui::OpenMenuBarByKey(m_hWnd, 0);
    return TRUE;
  }
  // A first Alt press arms it; any other key press (or a repeat) disarms it.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
    m_bAltAlone = altDown && !(pMsg->lParam & (1 << 30));
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CView* view = m_pViewActive; view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return OnStandardCommand(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnStandardCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  const bool update = nCode == static_cast<int>(CN_UPDATE_COMMAND_UI);
  if (nCode != CN_COMMAND && !update)
    return FALSE;
  auto* state = update ? static_cast<CCmdUI*>(pExtra) : nullptr;
  CWinApp* app = AfxGetApp();
  CDocManager* docs = AfxGetDocManager();
  if (nID >= AFX_IDW_TOOLBAR && nID <= AFX_IDW_DOCKBAR_BOTTOM) {
    CControlBar* bar = GetControlBar(nID);
    if (!bar)
      return FALSE;
    if (pHandlerInfo)
      return TRUE;
    if (state) {
      state->Enable(TRUE);
      state->SetCheck(bar->IsVisible() ? 1 : 0);
    } else {
      ShowControlBar(bar, !bar->IsVisible(), FALSE);
    }
    return TRUE;
  }
  if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16 && app && app->m_pRecentFileList) {
    if (pHandlerInfo)
      return TRUE;
    CRecentFileList& list = *app->m_pRecentFileList;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (state) {
      if (nID == ID_FILE_MRU_FILE1)
        UpdateRecentFileMenu(state, list);
      else
        state->Enable(TRUE);
    } else if (index < list.GetSize() && !list[index].IsEmpty()) {
      const CString name = list[index];
      // A file that no longer opens leaves the list; one the user chose not to open yet stays.
      if (!docs->OpenDocumentFile(name) && !docs->m_bOpenCancelled)
        list.Remove(index);
    }
    return TRUE;
  }
  const bool fileCommand = (nID == ID_FILE_NEW || nID == ID_FILE_OPEN) && !docs->m_templateList.empty();
  if (!fileCommand && nID != ID_APP_EXIT)
    return FALSE;
  if (pHandlerInfo)
    return TRUE;
  if (state) {
    state->Enable(TRUE);
  } else if (nID == ID_FILE_NEW) {
    docs->OnFileNew();
  } else if (nID == ID_FILE_OPEN) {
    docs->OnFileOpen();
  } else if (CWnd* main = AfxGetMainWnd()) {
    main->SendMessage(WM_CLOSE);
  }
  return TRUE;
}
