/*
 * Joins CDialog objects to windows made by the dialog manager and runs them modally or modelessly.
 * The Create functions and DoModal meet in CreateDialogWindow, which publishes the object in a
 * thread-local so that AfxDlgProc can subclass the window on its first message. From then on the
 * message map handles initialisation, fonts and the OK and Cancel commands. DoModal also makes a
 * modeless window, then runs its own loop with the owner disabled, and EndDialog supplies the
 * result it returns.
 */
#include "platform/mfc/Dialog.h"

#include "platform/base/Module.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/WinThread.h"

namespace {
// The dialog whose window the dialog manager is making on this thread.
thread_local CDialog* t_dialogInit = nullptr;

// Tests the bit that separates menu and accelerator commands from control IDs: 0x8003 passes,
// while 1001 (0x3E9) and IDOK do not.
bool IsCommandId(UINT id)
{
  return (id & 0x8000) != 0;
}
} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_MESSAGE(WM_SETFONT, &CDialog::HandleSetFont)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The permanent map holds real framework objects, so a miss means the window has not been tied
  // to its CDialog yet.
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
  if (!dialog) {
    // The first message of a dialog the framework is making: subclass it now, so the
    // object's message map sees everything from here on.
    dialog = t_dialogInit;
    if (!dialog && message == WM_INITDIALOG)
      dialog = reinterpret_cast<CDialog*>(lParam);
    // An object that already has a window is not attached to a second one. The message is then
    // left to the dialog manager.
    if (!dialog || dialog->m_hWnd || !dialog->SubclassWindow(hWnd))
      return FALSE;
    // Cleared once claimed, so that a dialog window made while this one initialises cannot be
    // taken for the same object.
    t_dialogInit = nullptr;
    // This message arrived before the subclassing, so the message map never saw it and OnSetFont
    // has to be called here.
    if (message == WM_SETFONT)
      dialog->OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  }
  // m_bInitDone keeps initialisation to one run, although WM_INITDIALOG can arrive both here and
  // through the message map.
  if (message == WM_INITDIALOG && !dialog->m_bInitDone)
    return static_cast<INT_PTR>(dialog->HandleInitDialog(wParam, lParam));
  return FALSE;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
  // A numeric resource ID travels inside the pointer, so template 130 gives help ID 130. A real
  // string is kept as a pointer and must stay valid until the window is made.
  if (IS_INTRESOURCE(lpszTemplateName))
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
  // Done here because the window must not outlive the object that handles its messages. The map
  // check leaves alone a window that now belongs to another object.
  if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
    DestroyWindow();
}

BOOL CDialog::CreateDialogWindow(HWND hWndParent)
{
  // Saved and restored so that one dialog can make another, for example from OnInitDialog, without
  // losing the outer pointer.
  CDialog* const saved = t_dialogInit;
  t_dialogInit = this;
  m_bInitDone = FALSE;
  AfxHookWindowCreate(this);
  HWND hWnd = nullptr;
  const LPARAM param = reinterpret_cast<LPARAM>(this);
  // The first source that is set wins: pixel template, then memory template, then resource name.
  // With none set the handle stays null and the result is FALSE.
  if (m_pixelTemplate) {
    hWnd = platform::gui::CreateDialogFromTemplate(AfxGetInstanceHandle(), *m_pixelTemplate, hWndParent,
                                                   &AfxDlgProc, param);
  } else if (m_lpDialogTemplate) {
    hWnd = ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), m_lpDialogTemplate, hWndParent, &AfxDlgProc,
                                        param);
  } else if (m_lpszTemplateName) {
    HINSTANCE module = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    hWnd = ::CreateDialogParamW(module, m_lpszTemplateName, hWndParent, &AfxDlgProc, param);
  }
  AfxUnhookWindowCreate();
  t_dialogInit = saved;
  if (!hWnd) {
    // A window may have been attached and then destroyed during a failed creation, so the stale
    // handle is dropped.
    if (m_hWnd)
      Detach();
    return FALSE;
  }
  // Usually the object is attached by now. If no message led to that, it is subclassed here.
  return m_hWnd == hWnd || SubclassWindow(hWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  m_pParentWnd = pParentWnd;
  return CreateDialogWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
  // Just the pointer is kept, so the caller's template must stay valid until the window is made.
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpDialogInit = lpDialogInit;
  m_pParentWnd = pParentWnd;
  return CreateDialogWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateFromTemplate(const platform::gui::DialogTemplate& dlgTemplate, CWnd* pParentWnd)
{
  // The template is copied into the object, so the caller's one may go away afterwards.
  m_pixelTemplate = dlgTemplate;
  m_pParentWnd = pParentWnd;
  return CreateDialogWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit)
{
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpDialogInit = lpDialogInit;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

BOOL CDialog::InitModalFromTemplate(const platform::gui::DialogTemplate& dlgTemplate, CWnd* pParentWnd)
{
  m_pixelTemplate = dlgTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

INT_PTR CDialog::DoModal()
{
  // The owner is the top-level window of the parent (or of the active window); it is
  // disabled while the dialog runs.
  HWND owner = nullptr;
  CWnd::GetSafeOwner_(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &owner);
  BOOL enableOwner = FALSE;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    enableOwner = TRUE;
  }
  // Stays the result if the window cannot be made, so -1 tells failure from IDOK or IDCANCEL.
  m_nModalResult = -1;
  // Set before creation so that EndDialog called from OnInitDialog takes the modal path. The test
  // after creation then skips the loop if the flag is gone.
  m_nFlags |= WF_CONTINUEMODAL;
  bool dialogWasActive = false;
  if (CreateDialogWindow(owner)) {
    if (m_nFlags & WF_CONTINUEMODAL) {
      if (!::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
      RunModalLoop(0);
    }
    // Read before the dialog is hidden, since hiding moves the activation elsewhere.
    dialogWasActive = m_hWnd && ::GetActiveWindow() == m_hWnd;
    if (m_hWnd)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The owner is enabled before it is activated and before the dialog is destroyed, because a
  // disabled window cannot take the activation.
  if (enableOwner)
    ::EnableWindow(owner, TRUE);
  // The owner takes the activation (and so the keyboard) back from the dialog, also when
  // hiding the dialog left no window active.
  if (owner && (dialogWasActive || !::GetActiveWindow()))
    ::SetActiveWindow(owner);
  if (m_hWnd)
    DestroyWindow();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
  // Ends the loop or records the result. The window is not destroyed here; for a modal dialog
  // DoModal does that once the loop returns.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
    EndModalLoop(nResult);
  else
    m_nModalResult = nResult;
  if (m_hWnd)
    ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
  if (m_bInitDone)
    return FALSE;
  // Set before the virtual calls, so a nested WM_INITDIALOG returns at once.
  m_bInitDone = TRUE;
  PreInitDialog();
  return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  return Default();
}

BOOL CDialog::OnInitDialog()
{
  // Controls get their values; a failure leaves the dialog open with the defaults.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK()
{
  // Failed validation keeps the dialog open for the user to correct the input.
  if (!UpdateData(TRUE))
    return;
  EndDialog(IDOK);
}

void CDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
  if (!m_hWnd)
    return FALSE;
  // Other messages, such as WM_TIMER or WM_PAINT, go on to normal dispatch. IsDialogMessageW
  // dispatches what it accepts, so TRUE means the message must not be dispatched again.
  const bool keyboard = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  const bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (!keyboard && !mouse)
    return FALSE;
  return ::IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  // Commands of menus and accelerators (not control notifications) go on to the owner and
  // then to the thread.
  const UINT code = static_cast<UINT>(nCode);
  // Lets through 0x8000 to 0xEFFF. IDs from 0xF000 up are system commands, and IDOK or a button ID
  // stays within the dialog.
  if ((code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) || !IsCommandId(nID) || nID >= 0xF000)
    return FALSE;
  HWND ownerHandle = ::GetWindow(m_hWnd, GW_OWNER);
  CWnd* owner = CWnd::FromHandlePermanent(ownerHandle);
  if (owner && owner != this && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  CWinThread* thread = AfxGetThread();
  return thread && thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

DWORD CDialog::GetDefID() const
{
  // The low word is the ID and the high word is DC_HASDEFID, so take LOWORD before comparing with
  // a control ID.
  return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::SetDefID(UINT nID)
{
  ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0);
}

void CDialog::NextDlgCtrl() const
{
  ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
  ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
  // The final 1 says that wParam is a window handle, not a direction. Unlike a bare SetFocus, this
  // message also keeps the default button's border right.
  if (pWndCtrl && pWndCtrl->m_hWnd)
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

// Converts dialog units to pixels in place. The scale comes from the dialog's font, so the window
// must exist.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
  ::MapDialogRect(m_hWnd, lpRect);
}
