/*
 * Routes commands to handlers through chained message maps, and runs the wait cursor and the
 * updating of command states on top of that. CCmdTarget::OnCmdMsg splits a command into message,
 * code and id, finds the matching entry and either calls its thunk or just reports it.
 * CCmdUI::DoUpdate goes through OnCmdMsg twice when needed: first for an update handler, then to
 * ask whether a command handler exists. The wait cursor's nesting count is kept per thread and not
 * per object.
 */
#include "platform/mfc/CmdTarget.h"

#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
  // The root of every chain: its table holds just the terminator, and its null base function ends
  // the walk in FindEntry.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
  return GetThisMessageMap();
}

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& e, UINT message, UINT code, UINT id)
{
  // Small nSig values are entry kinds; a larger one is the address of a variable, read at each
  // look-up so that a message registered after the table was built still matches.
  if (e.nMessage == 0xC000 && e.nSig > AfxSig_registered) {
    // A registered message not registered yet (0) matches nothing.
    const UINT registered = *reinterpret_cast<const UINT*>(e.nSig);
    return registered != 0 && registered == message && code == 0 && id == 0;
  }
  return e.nMessage == message && e.nCode == code && id >= e.nID && id <= e.nLastID;
}

} // namespace

// Within one map the first matching entry wins, and a class's own map is searched before its
// base's.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
      if (Matches(*e, message, code, id))
        return e;
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  UINT message = WM_COMMAND;
  UINT code = static_cast<UINT>(nCode);
  // The update code has all bits set, so splitting it into words would turn it into message
  // 0xFFFF. Other codes may carry the message in the high word: MAKELONG(code, WM_NOTIFY) gives
  // WM_NOTIFY, while a plain code such as 0 falls back to WM_COMMAND.
  if (code != CN_UPDATE_COMMAND_UI) {
    message = HIWORD(code) ? HIWORD(code) : WM_COMMAND;
    code = LOWORD(code);
  }
  // The most derived class's handler answers; an _EX handler that declines (or an update
  // handler that continues routing) lets the command go on to the next command target.
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, code, nID);
  if (!e)
    return FALSE;
  // A query ends here, before the thunk, so asking has no side effects.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    return TRUE;
  }
  AFX_MSGCALL call;
  call.message = message;
  call.nID = nID;
  call.nCode = code;
  call.pExtra = pExtra;
  return e->pfn(this, call);
}

namespace {
thread_local int t_waitCount = 0;
thread_local HCURSOR t_cursorBeforeWait = nullptr;
} // namespace

void CCmdTarget::BeginWaitCursor()
{
  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // The outermost call alone saves the cursor; a nested one would save the hourglass itself.
  if (t_waitCount++ == 0)
    t_cursorBeforeWait = previous;
}

void CCmdTarget::EndWaitCursor()
{
  // A surplus call finds the count at zero and changes nothing.
  if (t_waitCount > 0 && --t_waitCount == 0)
    ::SetCursor(t_cursorBeforeWait ? t_cursorBeforeWait : ::LoadCursorW(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
  if (t_waitCount > 0)
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

// ----- CCmdUI -------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn)
{
  if (m_pOther) {
    // A control losing its enabled state while it has the focus hands the focus on first.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      HWND parent = ::GetParent(m_pOther->m_hWnd);
      if (parent)
        ::SendMessageW(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
  // Set even without a control, because DoUpdate reads it to learn whether a handler decided the
  // state.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
  // Windows that do not report themselves as buttons are left alone, as BM_SETCHECK means nothing
  // to them.
  if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

void CCmdUI::SetRadio(BOOL bOn)
{
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
  if (m_pOther)
    m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
    return TRUE; // separators and invalid ids are never updated
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  // Also reached when an update handler ran but set no enabled state. Passing `info` makes the
  // second call a query, so the command itself is not carried out.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info;
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
