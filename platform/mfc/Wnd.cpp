#include "platform/mfc/Wnd.h"

#include "platform/base/Module.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/HandleMap.h"
#include "platform/mfc/WndAs.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

using platform::mfc::HandleMap;

namespace {

HandleMap<CWnd>& WndMap()
{
  static HandleMap<CWnd> map([](CWnd* w) { w->m_hWnd = nullptr; });
  return map;
}

// Per-thread state of the window procedure: the message being handled and the object
// waiting for the window that CreateWindowEx is making.
struct WndThreadState {
  MSG lastSent{};
  CWnd* pWndInit = nullptr;
  HHOOK hook = nullptr;
  int hookDepth = 0;
};
thread_local WndThreadState t_wnd;

// The creation hook: the window being made for pWndInit is attached and subclassed before
// its first message, whatever its class.
LRESULT CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
  if (code == HCBT_CREATEWND) {
    CWnd* pWnd = t_wnd.pWndInit;
    if (pWnd && !pWnd->m_hWnd) {
      t_wnd.pWndInit = nullptr;
      pWnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
  }
  return ::CallNextHookEx(t_wnd.hook, code, wParam, lParam);
}

// Gives a subclassed window back the procedure it had before (when it still has ours).
void RestoreProcedure(HWND hWnd, WNDPROC super)
{
  if (super && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == &AfxWndProc)
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
}

} // namespace

void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
  if (t_wnd.hookDepth++ == 0)
    t_wnd.hook = ::SetWindowsHookExW(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
  t_wnd.pWndInit = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate()
{
  const BOOL consumed = t_wnd.pWndInit == nullptr;
  t_wnd.pWndInit = nullptr;
  if (t_wnd.hookDepth > 0 && --t_wnd.hookDepth == 0 && t_wnd.hook) {
    ::UnhookWindowsHookEx(t_wnd.hook);
    t_wnd.hook = nullptr;
  }
  return consumed;
}

// ----- Window procedure -----------------------------------------------------------------------------

WNDPROC AFXAPI AfxGetAfxWndProc()
{
  return &AfxWndProc;
}

const MSG* AFXAPI AfxGetCurrentMessage()
{
  return &t_wnd.lastSent;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) {
    // The first message of a window that CWnd::CreateEx is making: attach it now so that
    // WM_NCCREATE and WM_CREATE reach the object.
    pWnd = t_wnd.pWndInit;
    if (!pWnd || pWnd->m_hWnd)
      return ::DefWindowProcW(hWnd, message, wParam, lParam);
    t_wnd.pWndInit = nullptr;
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
  }
  return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  const MSG saved = t_wnd.lastSent;
  t_wnd.lastSent = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result = 0;
  try {
    result = pWnd->WindowProc(message, wParam, lParam);
  } catch (CUserException* e) {
    // The user has been told already; the message counts as refused.
    result = message == WM_CREATE ? -1 : 0;
    e->Delete();
  } catch (CException* e) {
    // A handler failed: the user is told, the message counts as refused (a window failing
    // WM_CREATE is not made) and the exception ends here, as a window procedure cannot
    // pass it on.
    result = message == WM_CREATE ? -1 : 0;
    AfxMessageBox(AfxExceptionMessage(e, L"An unknown error has occurred."), MB_ICONEXCLAMATION);
    e->Delete();
  }
  if (message == WM_NCDESTROY) {
    // A class whose OnNcDestroy did not reach the base still lets go of the handle.
    if (CWnd* still = CWnd::FromHandlePermanent(hWnd))
      still->FinishNcDestroy();
  }
  t_wnd.lastSent = saved;
  return result;
}

// ----- Handle maps ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {
// The insert-after values of SetWindowPos as objects; they live as long as the program.
const CWnd& SpecialWnd(HWND h)
{
  auto* w = new CWnd;
  w->m_hWnd = h;
  return *w;
}
} // namespace

const CWnd& CWnd::wndTop = SpecialWnd(HWND_TOP);
const CWnd& CWnd::wndBottom = SpecialWnd(HWND_BOTTOM);
const CWnd& CWnd::wndTopMost = SpecialWnd(HWND_TOPMOST);
const CWnd& CWnd::wndNoTopMost = SpecialWnd(HWND_NOTOPMOST);

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::~CWnd()
{
  if (m_hWnd && WndMap().LookupPermanent(m_hWnd) == this) {
    DestroyWindow();
    // A window already being destroyed (its object deleted while a parent handles
    // WM_DESTROY) outlives the object by its last messages: they must reach the window's own
    // procedure again, which frees the control's state on WM_NCDESTROY.
    if (m_hWnd)
      RestoreProcedure(m_hWnd, m_pfnSuper);
  }
  if (m_hWnd)
    Detach();
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
  if (!hWnd)
    return nullptr;
  if (CWnd* owner = WndMap().LookupPermanent(hWnd))
    return owner;
  return WndMap().Temporary(hWnd, [hWnd] {
    CWnd* w = new CWnd;
    w->m_hWnd = hWnd;
    return w;
  });
}

CWnd* platform::mfc::TemporaryWnd(HWND hWnd, bool (*accepts)(CWnd*), CWnd* (*make)())
{
  if (!hWnd)
    return nullptr;
  return WndMap().Temporary(
      hWnd,
      [hWnd, make] {
        CWnd* w = make();
        w->m_hWnd = hWnd;
        return w;
      },
      accepts);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
  return hWnd ? WndMap().LookupPermanent(hWnd) : nullptr;
}

void PASCAL CWnd::DeleteTempMap()
{
  WndMap().DeleteTemp();
}

BOOL CWnd::Attach(HWND hWndNew)
{
  if (!hWndNew || m_hWnd || !WndMap().SetPermanent(hWndNew, this))
    return FALSE;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach()
{
  HWND h = m_hWnd;
  if (h)
    WndMap().RemovePermanent(h, this);
  m_hWnd = nullptr;
  return h;
}

// ----- Creation ---------------------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!cs.lpszClass)
    cs.lpszClass = AfxDefaultWndClass();
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext*)
{
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
  HMENU menu = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  menu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
  if (m_hWnd)
    return FALSE; // one window per object
  CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(),     nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
                  x,       static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  const BOOL hooked = AfxUnhookWindowCreate();
  if (!hWnd) {
    if (!hooked)
      PostNcDestroy(); // the object never met its window
    return FALSE;
  }
  if (!m_hWnd && !SubclassWindow(hWnd))
    return FALSE;
  return TRUE;
}

BOOL CWnd::DestroyWindow()
{
  if (!m_hWnd)
    return FALSE;
  const HWND hWnd = m_hWnd;
  const BOOL permanent = WndMap().LookupPermanent(hWnd) == this;
  const BOOL result = ::DestroyWindow(hWnd);
  if (!permanent && m_hWnd == hWnd)
    m_hWnd = nullptr; // a temporary object forgets the handle
  return result;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
  if (!Attach(hWnd))
    return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (old != &AfxWndProc)
    m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
  HWND hWnd = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
  return hWnd && SubclassWindow(hWnd);
}

HWND CWnd::UnsubclassWindow()
{
  if (!m_hWnd)
    return nullptr;
  if (m_pfnSuper)
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

void CWnd::AttachControlSite(CWnd*, UINT) {}

void CWnd::OnNcDestroy()
{
  Default();
  FinishNcDestroy();
}

void CWnd::FinishNcDestroy()
{
  // Late messages go to the procedure the window had before it was subclassed.
  RestoreProcedure(m_hWnd, m_pfnSuper);
  // The end of a thread's main window ends the thread's message loop.
  if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
    AfxPostQuitMessage(0);
    thread->m_pMainWnd = nullptr;
  }
  Detach();
  m_pfnSuper = nullptr;
  PostNcDestroy();
}

// ----- Message handling -----------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result))
    result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam))
      return FALSE;
    if (pResult)
      *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr || !OnNotify(wParam, lParam, &result))
      return FALSE;
    if (pResult)
      *pResult = result;
    return TRUE;
  }
  UINT lookup = message;
  AFX_CTLCOLOR ctl{};
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    ctl = AFX_CTLCOLOR{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                       message - WM_CTLCOLORMSGBOX};
    lookup = WM_CTLCOLOR;
    lParam = reinterpret_cast<LPARAM>(&ctl);
  }
  const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), lookup, 0, 0);
  if (!entry)
    return FALSE;
  AFX_MSGCALL call;
  call.message = lookup;
  call.wParam = wParam;
  call.lParam = lParam;
  if (!entry->pfn(this, call))
    return FALSE;
  if (pResult)
    *pResult = call.result;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (m_pfnSuper)
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
  const MSG& m = t_wnd.lastSent;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
  return &t_wnd.lastSent;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
  return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    CWnd* pWnd = FromHandlePermanent(h);
    if (pWnd && pWnd->PreTranslateMessage(pMsg))
      return TRUE;
    if (h == hWndStop)
      break;
  }
  return FALSE;
}

namespace {

// The state of a menu or accelerator command, asked before the command runs.
class CTestCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn) override
  {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
  BOOL m_bEnabled = TRUE;
};

BOOL ReflectTo(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  CWnd* child = CWnd::FromHandlePermanent(hWndChild);
  return child && child->OnChildNotify(message, wParam, lParam, pResult);
}

} // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const UINT nID = LOWORD(wParam);
  const HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    if (nID == 0)
      return FALSE;
    // A menu or accelerator command runs only while its update handler leaves it enabled.
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    if (!state.m_bEnabled)
      return TRUE;
    nCode = CN_COMMAND;
  } else {
    LRESULT reflected = 0;
    if (ReflectTo(hWndCtrl, WM_COMMAND, wParam, lParam, &reflected))
      return TRUE; // the control handled its own notification
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
  // The id comes from the sending window itself (0 for a pop-up such as a tool tip, whose
  // idFrom names the tool instead).
  const UINT nID = nmhdr->hwndFrom ? static_cast<UINT>(::GetDlgCtrlID(nmhdr->hwndFrom)) : 0;
  if (ReflectTo(nmhdr->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
    return TRUE;
  AFX_NOTIFY notify{pResult, nmhdr};
  *pResult = 0;
  return OnCmdMsg(nID, static_cast<int>(MAKELONG(static_cast<WORD>(nmhdr->code), WM_NOTIFY)), &notify,
                  nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  LRESULT scratch = 0;
  if (!pResult)
    pResult = &scratch;
  switch (message) {
  case WM_COMMAND: {
    const int code = static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND));
    if (!CCmdTarget::OnCmdMsg(0, code, nullptr, nullptr))
      return FALSE;
    *pResult = 1;
    return TRUE;
  }
  case WM_NOTIFY: {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    AFX_NOTIFY notify{pResult, nmhdr};
    *pResult = 0;
    const int code = static_cast<int>(MAKELONG(static_cast<WORD>(nmhdr->code), WM_REFLECT_BASE + WM_NOTIFY));
    return CCmdTarget::OnCmdMsg(0, code, &notify, nullptr);
  }
  case WM_HSCROLL:
  case WM_VSCROLL:
  case WM_PARENTNOTIFY:
  case WM_DRAWITEM:
  case WM_MEASUREITEM:
  case WM_DELETEITEM:
  case WM_VKEYTOITEM:
  case WM_CHARTOITEM:
  case WM_COMPAREITEM:
    return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
  default:
    break;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), pResult);
  }
  return FALSE;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
  const MSG& m = t_wnd.lastSent;
  return ReflectTo(hWndChild, m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
  const MSG& m = t_wnd.lastSent;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::ContinueModal()
{
  return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wakes the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags)
{
  // The loop runs while WF_CONTINUEMODAL (set by the caller before the window was made) stays.
  if (!ContinueModal())
    return m_nModalResult;
  m_nFlags |= WF_MODALLOOP;
  // The loop also ends when its window goes inside it (a handler destroys it, or its owner goes),
  // with the result it has then (-1 unless EndDialog gave one): no message can end it after that.
  const HWND window = m_hWnd;
  const auto running = [this, window] { return ContinueModal() && (!window || ::IsWindow(window)); };
  BOOL idle = TRUE;
  LONG idleCount = 0;
  MSG msg{};
  while (running()) {
    // Idle time: the window gets WM_KICKIDLE until it wants no more.
    while (idle && running() && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if ((dwFlags & MLF_NOKICKIDLE) || !::SendMessageW(m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
        idle = FALSE;
    }
    if (!running())
      break;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0)
        ::PostQuitMessage(static_cast<int>(msg.wParam)); // leave the quit to the outer loop
      m_nModalResult = -1;
      break;
    }
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (msg.message != WM_PAINT && msg.message != WM_TIMER) {
      idle = TRUE;
      idleCount = 0;
    }
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  CCmdUI state;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(h));
    state.m_pOther = FromHandle(h);
    // Only buttons are disabled for want of a handler, and of those not the automatic check
    // boxes, radio buttons and group boxes, which keep their state: a list, edit or other
    // control stays as it is (a pane's list without a command of its own stays usable).
    BOOL disable = bDisableIfNoHndler;
    if (disable) {
      if (::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) {
        const DWORD type = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX ||
            type == BS_AUTORADIOBUTTON)
          disable = FALSE;
      } else {
        disable = FALSE;
      }
    }
    // A control's own reflected update handler comes first.
    if (state.m_pOther->OnCmdMsg(0, static_cast<int>(MAKELONG(0xFFFF, WM_REFLECT_BASE + WM_COMMAND)), &state,
                                 nullptr))
      continue;
    state.DoUpdate(pTarget, disable);
  }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    children.push_back(h);
  for (HWND h : children) {
    if (!::IsWindow(h))
      continue;
    if (bOnlyPerm) {
      if (CWnd* w = FromHandlePermanent(h))
        AfxCallWndProc(w, h, message, wParam, lParam);
    } else {
      ::SendMessageW(h, message, wParam, lParam);
    }
    if (bDeep && ::IsWindow(h))
      FromHandle(h)->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

// ----- Default message handlers -----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
  return static_cast<int>(Default());
}
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
  return static_cast<BOOL>(Default());
}
void CWnd::OnDestroy()
{
  Default();
}
void CWnd::OnMove(int, int)
{
  Default();
}
void CWnd::OnSize(UINT, int, int)
{
  Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
  Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
  Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
  Default();
}
void CWnd::OnSetFocus(CWnd*)
{
  Default();
}
void CWnd::OnKillFocus(CWnd*)
{
  Default();
}
void CWnd::OnEnable(BOOL)
{
  Default();
}
void CWnd::OnPaint()
{
  Default();
}
void CWnd::OnNcPaint()
{
  Default();
}
void CWnd::OnClose()
{
  Default();
}
BOOL CWnd::OnQueryEndSession()
{
  return static_cast<BOOL>(Default());
}
void CWnd::OnEndSession(BOOL)
{
  Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
  return static_cast<BOOL>(Default());
}
void CWnd::OnShowWindow(BOOL, UINT)
{
  Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
  // The control gets the first chance to colour itself (ON_WM_CTLCOLOR_REFLECT).
  LRESULT result = 0;
  if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &result))
    return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
  return static_cast<BOOL>(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
  return static_cast<int>(Default());
}
void CWnd::OnChildActivate()
{
  Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
  Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
  Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
  Default();
}
void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  // An owner-drawn item of a menu this window tracks is drawn by the menu's object (the menu
  // handle stands in the item window field).
  if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
      menu->DrawItem(lpDrawItemStruct);
      return;
    }
  }
  // The item names its own control window: two children may share an id (a placeholder
  // and the control drawn over it), so the id alone could reflect to the wrong one.
  if (nIDCtl != 0 && lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU &&
      ReflectLastMsg(lpDrawItemStruct->hwndItem))
    return;
  Default();
}
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
    if (CMenu* menu = CMenu::FromHandlePermanent(platform::gui::MenuBeingMeasured())) {
      menu->MeasureItem(lpMeasureItemStruct);
      return;
    }
  }
  if (nIDCtl != 0 && ReflectLastMsg(::GetDlgItem(m_hWnd, nIDCtl)))
    return;
  Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
  Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
  Default();
}
UINT CWnd::OnGetDlgCode()
{
  return static_cast<UINT>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
  Default();
}
void CWnd::OnTimer(UINT_PTR)
{
  Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
  const MSG& m = t_wnd.lastSent;
  if (m.lParam && ReflectLastMsg(reinterpret_cast<HWND>(m.lParam)))
    return;
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
  const MSG& m = t_wnd.lastSent;
  if (m.lParam && ReflectLastMsg(reinterpret_cast<HWND>(m.lParam)))
    return;
  Default();
}
void CWnd::OnInitMenu(CMenu*)
{
  Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
  Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
  Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*)
{
  Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnMouseHover(UINT, CPoint)
{
  Default();
}
void CWnd::OnMouseLeave()
{
  Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
  return static_cast<BOOL>(Default());
}
void CWnd::OnMouseHWheel(UINT, short, CPoint)
{
  Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
  return Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
  return static_cast<BOOL>(Default());
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
  Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
  Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
  Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
  Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
  Default();
}
void CWnd::OnCancelMode()
{
  Default();
}
void CWnd::OnParentNotify(UINT, LPARAM)
{
  Default();
}
void CWnd::OnSysColorChange()
{
  Default();
}
void CWnd::OnSettingChange(UINT, LPCTSTR)
{
  Default();
}
void CWnd::OnEnterSizeMove()
{
  Default();
}
void CWnd::OnExitSizeMove()
{
  Default();
}
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*)
{
  Default();
}

// ----- Window classes -----------------------------------------------------------------------------

namespace {

class ClassNames {
public:
  static ClassNames& Instance()
  {
    static ClassNames names;
    return names;
  }
  LPCTSTR Register(const std::wstring& name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon)
  {
    std::lock_guard lock(m_mutex);
    auto it = m_names.find(name);
    if (it != m_names.end())
      return it->second.c_str();
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    WNDCLASSW existing{};
    if (!::GetClassInfoW(wc.hInstance, wc.lpszClassName, &existing) && !::RegisterClassW(&wc))
      return nullptr;
    return m_names.emplace(name, name).first->second.c_str();
  }

private:
  std::mutex m_mutex;
  std::map<std::wstring, std::wstring> m_names;
};

} // namespace

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
  wchar_t name[128];
  std::swprintf(name, 128, L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
                static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  LPCTSTR registered = ClassNames::Instance().Register(name, nClassStyle, hCursor, hbrBackground, hIcon);
  if (!registered)
    AfxThrowResourceException();
  return registered;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass)
{
  WNDCLASSW existing{};
  if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
    return TRUE;
  return ::RegisterClassW(lpWndClass) != 0;
}

LPCTSTR AFXAPI AfxDefaultWndClass()
{
  return ClassNames::Instance().Register(L"AfxWnd", CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                                         nullptr);
}
