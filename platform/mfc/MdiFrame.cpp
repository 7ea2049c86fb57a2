/*
 * Connects the main frame, its MDI client window and the child frames. The frame's MDI methods
 * become WM_MDI* messages to m_hWndMDIClient, and that window, not the frame, keeps the record of
 * the active child, so MDIGetActive asks it afresh on each call. Commands go to the active child
 * first and then to the frame. A child being activated puts its own menu on the main frame through
 * MDISetMenu, and the idle handler brings the default menu back once no child is active.
 * CreateClient has to succeed before a child can be created.
 */
#include "platform/mfc/MdiFrame.h"

#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <cwctype>

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWndEx, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWndEx, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMDIFrameWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

// ----- CMDIFrameWnd -----------------------------------------------------------------------------------

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext)
{
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

// Tests the pop-ups from right to left, each first by its command ids and then by its name, so a
// pop-up named "Window" further right wins over one with the window commands further left. A null
// menu bar has a count of -1, the loop does not run and the result is null.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
  const int n = ::GetMenuItemCount(hMenuBar);
  for (int i = n - 1; i >= 0; --i) {
    HMENU popup = ::GetSubMenu(hMenuBar, i);
    if (!popup)
      continue;
    // The pop-up holding the window commands, or else the one called "Window".
    for (int k = 0; k < ::GetMenuItemCount(popup); ++k) {
      // A nested pop-up reports (UINT)-1 and a separator 0; both fall outside the range tested
      // next.
      const UINT id = ::GetMenuItemID(popup, k);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT)
        return popup;
    }
    // Zero-filled, so an item without text compares as an empty name.
    wchar_t text[64] = {};
    ::GetMenuStringW(hMenuBar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    CString name;
    // Drops the mnemonic marks: "&Window" compares as "Window".
    for (const wchar_t* p = text; *p; ++p)
      if (*p != L'&')
        name += *p;
    if (name.CompareNoCase(L"Window") == 0)
      return popup;
  }
  return nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
  // A frame without a menu passes null on, and the client then starts without a list of children.
  return CreateClient(lpcs, CMenu::FromHandle(GetWindowMenuPopup(::GetMenu(m_hWnd))));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu)
{
  // The class has to exist before CreateWindowExW can name it; repeated calls cost nothing.
  platform::mfc::RegisterMdiClientClass();
  // Child ids start at the same AFX_IDM_FIRST_MDICHILD that OnCommand tests. The structure can
  // live on the stack because the client reads it while handling WM_NCCREATE, inside the call
  // below.
  CLIENTCREATESTRUCT ccs{pWindowMenu ? pWindowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
  m_hWndMDIClient = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
      0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
      AfxGetInstanceHandle(), &ccs);
  return m_hWndMDIClient != nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
  if (pWndActivate)
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

// Returns null if no child is active, and also if the active window has no permanent CMDIChildWnd
// object. The maximized flag is set to FALSE here when there is no client yet; otherwise the
// client fills it in.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
  if (!m_hWndMDIClient) {
    if (pbMaximized)
      *pbMaximized = FALSE;
    return nullptr;
  }
  HWND h = reinterpret_cast<HWND>(
      ::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
  return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIIconArrange()
{
  ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}
// If the handle sent is zero, the client applies the message to its active child; MDIRestore works
// the same way.
void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
  ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(SafeHwnd(pWnd)), 0);
}
void CMDIFrameWnd::MDINext()
{
  ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}
// The same message as MDINext; a non-zero lParam makes the client step backwards.
void CMDIFrameWnd::MDIPrev()
{
  ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1);
}
void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
  ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(SafeHwnd(pWnd)), 0);
}
void CMDIFrameWnd::MDITile(int nType)
{
  ::SendMessageW(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0);
}
void CMDIFrameWnd::MDICascade(int nType)
{
  ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, static_cast<WPARAM>(nType), 0);
}

// Returns the menu bar shown before the call. The object may be a temporary one from
// CMenu::FromHandle, so it must not be kept past DeleteTempMap. A zero frame menu leaves the bar
// as it is, and a zero window menu keeps the pop-up that lists the children.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu)
{
  return CMenu::FromHandle(reinterpret_cast<HMENU>(
      ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(SafeHmenu(pFrameMenu)),
                     reinterpret_cast<LPARAM>(SafeHmenu(pWindowMenu)))));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
  CMDIChildWnd* child = MDIGetActive();
  // With no active child the frame stands for itself, so the result is never null.
  return child ? static_cast<CFrameWnd*>(child) : this;
}

CView* CMDIFrameWnd::GetActiveView() const
{
  CMDIChildWnd* child = MDIGetActive();
  // The frame's own m_pViewActive counts only when no child is active; an active child without a
  // view gives null.
  return child ? child->GetActiveView() : m_pViewActive;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
  if (!m_hWnd)
    return;
  CMDIChildWnd* child = MDIGetActive();
  // The document's title is used only if a child is active, the frame has FWS_ADDTOTITLE and the
  // caller asks for it.
  CDocument* doc =
      child && (GetStyle() & FWS_ADDTOTITLE) && bAddToTitle ? child->GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(doc ? static_cast<LPCTSTR>(doc->GetTitle()) : nullptr);
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify)
{
  CFrameWnd::RecalcLayout(bNotify);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The active child (its view and document first) sees every command before the frame.
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // A zero lParam means a menu or accelerator, not a control. These ids name children by position:
  // AFX_IDM_FIRST_MDICHILD + 2 is the third child. They are consumed here even when no child has
  // that position.
  if (!lParam && LOWORD(wParam) >= AFX_IDM_FIRST_MDICHILD) {
    DefFrameProcW(m_hWnd, m_hWndMDIClient, WM_COMMAND, wParam, lParam); // a child picked in the Window menu
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
  // A negative key state means the key is down. Alt must be up, so Ctrl+Alt combinations pass
  // through.
  if (pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0) {
    if (pMsg->wParam == VK_F6 || pMsg->wParam == VK_TAB) {
      ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, ::GetKeyState(VK_SHIFT) < 0);
      // The key is swallowed even when there is no second child to move to.
      return TRUE;
    }
    if (pMsg->wParam == VK_F4) {
      // WM_CLOSE is posted, not sent, so the child is not destroyed while its key message is still
      // being handled.
      if (CMDIChildWnd* child = MDIGetActive())
        child->PostMessage(WM_CLOSE);
      return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // DefFrameProcW accepts a null client, which it gets for messages that arrive before
  // CreateClient has run.
  return DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// Opens another frame on the active child's document, using the template that document came from.
// Nothing happens if the child, the document or the template is missing.
void CMDIFrameWnd::OnWindowNew()
{
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
  if (!tmpl)
    return;
  if (CFrameWnd* frame = tmpl->CreateNewFrame(doc, active))
    tmpl->InitialUpdateFrame(frame, doc);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
  switch (nID) {
  case ID_WINDOW_ARRANGE:
    MDIIconArrange();
    return TRUE;
  case ID_WINDOW_CASCADE:
    MDICascade();
    return TRUE;
  case ID_WINDOW_TILE_HORZ:
    MDITile(MDITILE_HORIZONTAL);
    return TRUE;
  case ID_WINDOW_TILE_VERT:
    MDITile(MDITILE_VERTICAL);
    return TRUE;
  default:
    // FALSE reports the command as not handled, so routing goes on.
    return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
  // Serves both the arranging commands and ID_WINDOW_NEW, all of which need an active child.
  pCmdUI->Enable(MDIGetActive() != nullptr);
}

// Needed for the closing of the last child: the client then just clears its active window and
// sends no WM_MDIACTIVATE, so UpdateMainMenu does not run. Comparing with the current menu keeps
// the bar from being set again on every idle pass.
LRESULT CMDIFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
  // With no child left the frame's own menu comes back.
  if (!MDIGetActive() && m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
    MDISetMenu(CMenu::FromHandle(m_hMenuDefault), CMenu::FromHandle(GetWindowMenuPopup(m_hMenuDefault)));
  return CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
}

// ----- CMDIChildWnd -----------------------------------------------------------------------------------

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  // A class name given by the caller is kept; the default class takes double-clicks and paints the
  // standard window background.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  cs.style |= WS_CHILD;
  // The client records only windows with this extended style as its children.
  cs.dwExStyle |= WS_EX_MDICHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

// Goes up two levels, from child to client to frame. Null before the child has a window.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(client ? ::GetParent(client) : nullptr));
}

CWnd* CMDIChildWnd::GetMessageBar()
{
  CMDIFrameWnd* main = GetMDIFrame();
  return main ? main->GetMessageBar() : nullptr;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
  if (!pParentWnd)
    pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
    // No window was made, so no WM_NCDESTROY will arrive to start this cleanup. Treat the object
    // as gone afterwards; LoadFrame touches no member after a failed Create.
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName ? lpszWindowName : L"";
  const HWND client = pParentWnd->m_hWndMDIClient;
  // The number of windows already in the client sets both the cascade step and the new child's id.
  int count = 0;
  for (HWND h = ::GetWindow(client, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    ++count;
  CRect area;
  ::GetClientRect(client, &area);
  CRect r(rect);
  // Default placement steps by 24 pixels and wraps after eight. With 10 windows in a 900 x 600
  // client, 10 % 8 = 2 gives the corner (48, 48) and a size of 600 x 400. The size does not go
  // below 200 x 150.
  if (rect.left == CW_USEDEFAULT) {
    const int step = (count % 8) * 24;
    r = CRect(step, step, step + std::max(200, area.Width() * 2 / 3),
              step + std::max(150, area.Height() * 2 / 3));
  }
  // The creation context travels in lParam, and OnCreate takes it out again.
  MDICREATESTRUCTW mcs{lpszClassName, lpszWindowName, AfxGetInstanceHandle(),
                       r.left,        r.top,          r.Width(),
                       r.Height(),    dwStyle,        reinterpret_cast<LPARAM>(pContext)};
  // Created hidden even if the caller passed WS_VISIBLE; ActivateFrame shows it later. The window
  // is made directly in the client, without WM_MDICREATE, so the client learns of it through
  // WM_PARENTNOTIFY.
  const DWORD style = (dwStyle | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_VISIBLE;
  return CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, style, r.left, r.top, r.Width(), r.Height(),
                  client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDM_FIRST_MDICHILD + count)),
                  &mcs);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext)
{
  m_nIDHelp = nIDResource;
  CString strings;
  strings.LoadString(nIDResource);
  // The title is the resource string up to its first newline: "Order\nOrders" has it at 5, which
  // leaves "Order".
  const int newline = strings.Find(L'\n');
  const CString title = newline < 0 ? strings : strings.Left(newline);
  auto* mdi = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
  if (!Create(nullptr, title, dwDefaultStyle & ~WS_VISIBLE, rectDefault, mdi, pContext))
    return FALSE;
  // Only the handle is copied, so the template's menu must last as long as the child uses it. It
  // has to be set before activation, when UpdateMainMenu reads it.
  if (pContext)
    if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate))
      m_hMenuShared = tmpl->m_hMenuShared;
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
  // The frame's creation data come inside the MDI creation data.
  CREATESTRUCT cs = *lpcs;
  const auto* mcs = static_cast<const MDICREATESTRUCTW*>(lpcs->lpCreateParams);
  // Passed on unchanged, the MDI structure would be taken for a CCreateContext by the base class.
  cs.lpCreateParams = mcs ? reinterpret_cast<LPVOID>(mcs->lParam) : nullptr;
  return CFrameWnd::OnCreate(&cs);
}

void CMDIChildWnd::MDIDestroy()
{
  DestroyWindow();
}

void CMDIChildWnd::MDIActivate()
{
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore()
{
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->MDIRestore(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
  // SW_SHOW keeps a maximized child maximized, where SW_SHOWNORMAL would shrink it.
  if (nCmdShow == -1 || nCmdShow == SW_SHOWNORMAL)
    nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(nCmdShow);
  // Comes after showing, because the client gives the focus only to a visible child.
  MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
  if (!m_hWnd)
    return;
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && doc) {
    // Setting the text makes the client rebuild the Window menu list, so an unchanged title is
    // left alone.
    CString current;
    GetWindowText(current);
    if (current != doc->GetTitle())
      SetWindowText(doc->GetTitle());
  }
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->DelayUpdateFrameTitle();
}

void CMDIChildWnd::UpdateMainMenu(BOOL bActivate)
{
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame)
    return;
  // A child without a menu of its own gets the frame's default one.
  HMENU menu = bActivate && m_hMenuShared ? m_hMenuShared : frame->m_hMenuDefault;
  if (menu && ::GetMenu(frame->m_hWnd) != menu)
    frame->MDISetMenu(CMenu::FromHandle(menu), CMenu::FromHandle(frame->GetWindowMenuPopup(menu)));
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
  // Only a deactivation with no child following brings back the frame's own menu.
  if (bActivate || !pActivateWnd)
    UpdateMainMenu(bActivate);
  // The view hears of both activation and deactivation, even when the menu step above was skipped.
  if (CView* view = GetActiveView())
    view->OnActivateView(bActivate, view, view);
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->DelayUpdateFrameTitle();
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}
