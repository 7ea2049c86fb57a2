/*
 * Wraps the Windows property sheet and its pages in framework objects. A page describes itself in
 * m_psp and turns that into a page handle; the sheet collects the handles, creates its window from
 * them and forwards later requests to it as PSM_ messages. Notifications come back to the page's
 * OnNotify, which calls the matching virtual method and translates its answer into the code the
 * sheet expects. The window is created modeless even for DoModal, which runs the framework's own
 * message loop around it. Settings made before creation live in m_psh and m_strCaption, which
 * CreateSheet copies or points to.
 */
#include "platform/mfc/PropertySheet.h"

#include "platform/base/Module.h"

#include <algorithm>

// ----- CPropertyPage -------------------------------------------------------------------------

// The page procedure: the page's object takes its window at WM_INITDIALOG (lParam is the
// sheet's copy of m_psp, whose lParam names the page) and handles everything else through
// its message map.
INT_PTR CALLBACK AfxPropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
  if (message != WM_INITDIALOG || !lParam)
    return FALSE;
  auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGE*>(lParam)->lParam);
  if (!page)
    return FALSE;
  // The window may already be attached to this page; if not, it is subclassed here. A page that
  // still holds another window is refused, since one object can stand for only one window.
  if (CWnd::FromHandlePermanent(hWnd) != page) {
    if (page->m_hWnd || !page->SubclassWindow(hWnd))
      return FALSE;
  }
  // Set for every new window, so that the first OnSetActive after it skips the refresh of the
  // controls.
  page->m_bFirstSetActive = TRUE;
  page->PreInitDialog();
  return page->OnInitDialog();
}

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage()
{
  CommonConstruct(nullptr, 0, sizeof(PROPSHEETPAGE));
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD dwSize)
{
  CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption, dwSize);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize)
{
  CommonConstruct(lpszTemplateName, nIDCaption, dwSize);
}

CPropertyPage::~CPropertyPage() = default;

// Starts m_psp afresh, so flags or fields a caller set earlier are lost; adjust m_psp only after
// construction.
void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize)
{
  m_psp = PROPSHEETPAGE{};
  m_psp.dwSize = dwSize;
  m_psp.pszTemplate = lpszTemplateName;
  m_psp.pfnDlgProc = &AfxPropPageDlgProc;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
  m_lpszTemplateName = lpszTemplateName;
  // A template given by number also serves as the help ID: MAKEINTRESOURCE(120) gives 120. A
  // template given by name leaves the help ID alone.
  if (IS_INTRESOURCE(lpszTemplateName))
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  if (nIDCaption) {
    m_strCaption.LoadString(nIDCaption);
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
  // The size is passed by value, so it survives the clearing of m_psp in CommonConstruct.
  CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption, m_psp.dwSize);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
  CommonConstruct(lpszTemplateName, nIDCaption, m_psp.dwSize);
}

void CPropertyPage::ConstructFromTemplate(const platform::gui::DialogTemplate& dlgTemplate, UINT nIDCaption)
{
  CommonConstruct(nullptr, nIDCaption, m_psp.dwSize);
  // Once set, this template takes precedence over any resource in CreatePageHandle.
  m_pageTemplate = dlgTemplate;
}

HPROPSHEETPAGE CPropertyPage::CreatePageHandle()
{
  // Works on a copy, so the fields filled in below do not change m_psp. The procedure and lParam
  // are set again because AfxPropPageDlgProc finds the page object through them, whatever a caller
  // has put in m_psp.
  PROPSHEETPAGE psp = m_psp;
  psp.pfnDlgProc = &AfxPropPageDlgProc;
  psp.lParam = reinterpret_cast<LPARAM>(this);
  // The title pointer is taken only now, as m_strCaption may have changed since construction.
  if (psp.dwFlags & PSP_USETITLE)
    psp.pszTitle = m_strCaption;
  if (m_pageTemplate)
    return platform::gui::CreatePropertySheetPageFromTemplate(&psp, *m_pageTemplate);
  // The module is searched for only when the template is a resource and the caller has not chosen
  // an instance.
  if (!(psp.dwFlags & PSP_DLGINDIRECT) && !psp.hInstance)
    psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG);
  return ::CreatePropertySheetPageW(&psp);
}

CPropertySheet* CPropertyPage::GetParent() const
{
  if (!m_hWnd)
    return nullptr;
  // Null also when the parent window is not attached to a CPropertySheet object.
  return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

void CPropertyPage::SetModified(BOOL bChanged)
{
  if (m_hWnd)
    ::SendMessageW(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED,
                   reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::CancelToClose()
{
  if (m_hWnd)
    ::SendMessageW(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
  return m_hWnd ? ::SendMessageW(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive()
{
  // Refreshes the controls from the page's variables on each activation but the first after the
  // window was set up.
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
  // When the transfer from the controls fails, FALSE keeps the user on this page.
  return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset()
{
  OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
  return TRUE;
}

LRESULT CPropertyPage::OnWizardBack()
{
  return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
  return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
  // Runs the same transfer as leaving the page, so invalid input stops the wizard from finishing.
  return OnKillActive();
}

HWND CPropertyPage::OnWizardFinishEx()
{
  // Null lets the wizard finish; a window handle keeps it open.
  return OnWizardFinish() ? nullptr : m_hWnd;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
  // The dialog keys belong to the sheet, which handles them for its pages.
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  // Notification codes are unsigned and count downwards from PSN_FIRST, so PSN_FIRST is the
  // largest value of the range and PSN_LAST the smallest. PSN_KILLACTIVE, for example, is
  // PSN_FIRST - 1 and passes. Notifications from the page's own controls fail the sender test and
  // go to the base class.
  if (!hdr || hdr->code > PSN_FIRST || hdr->code < PSN_LAST || hdr->hwndFrom != ::GetParent(m_hWnd))
    return CDialog::OnNotify(wParam, lParam, pResult);
  LRESULT result = 0;
  switch (hdr->code) {
  case PSN_SETACTIVE:
    // The value -1 refuses the activation and lets the sheet move on to another page.
    result = OnSetActive() ? 0 : -1;
    break;
  case PSN_KILLACTIVE:
    // The sense is reversed here and for PSN_QUERYCANCEL: the virtual method returns TRUE to
    // agree, while the sheet reads TRUE as a refusal.
    result = OnKillActive() ? FALSE : TRUE;
    break;
  case PSN_APPLY:
    result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    break;
  case PSN_RESET:
    OnReset();
    break;
  case PSN_QUERYCANCEL:
    result = OnQueryCancel() ? FALSE : TRUE;
    break;
  case PSN_WIZBACK:
    result = OnWizardBack();
    break;
  case PSN_WIZNEXT:
    result = OnWizardNext();
    break;
  case PSN_WIZFINISH:
    result = reinterpret_cast<LRESULT>(OnWizardFinishEx());
    break;
  default:
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  // A dialog's answer to a notification is read from DWLP_MSGRESULT, as the procedure's own return
  // value only says that the message was handled. The window is tested again because a handler may
  // have destroyed it.
  if (m_hWnd)
    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
  if (pResult)
    *pResult = result;
  return TRUE;
}

// ----- CPropertySheet ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet()
{
  Construct(static_cast<LPCTSTR>(nullptr));
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
  Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet()
{
  // The tab control belongs to the sheet's window and m_tab only borrows its handle, so the handle
  // is dropped before m_tab is destroyed.
  m_tab.m_hWnd = nullptr;
  if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
    DestroyWindow();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
  CString caption;
  caption.LoadString(nIDCaption);
  Construct(caption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
  // Clears the whole header, so wizard mode and other flags must be set after construction. The
  // list of pages is left as it is.
  m_psh = PROPSHEETHEADER{};
  m_psh.dwFlags = PSH_DEFAULT;
  m_psh.nStartPage = iSelectPage;
  m_strCaption = pszCaption ? pszCaption : L"";
  m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
  if (!pPage)
    return;
  // Only the pointer is kept and the sheet never deletes the page, so the page must outlive its
  // use here.
  m_pages.push_back(pPage);
  if (m_hWnd)
    ::SendMessageW(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(pPage->CreatePageHandle()));
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
  // An unknown page has index -1, which the range test of the other overload ignores.
  RemovePage(GetPageIndex(pPage));
}

void CPropertySheet::RemovePage(int nPage)
{
  if (nPage < 0 || nPage >= GetPageCount())
    return;
  // The window is told while nPage still means the same page in both lists.
  if (m_hWnd)
    ::SendMessageW(m_hWnd, PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
  m_pages.erase(m_pages.begin() + nPage);
}

int CPropertySheet::GetPageCount() const
{
  return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
  // Before the window exists, the active page is the one it will start with.
  if (!m_hWnd)
    return static_cast<int>(m_psh.nStartPage);
  // The sheet is asked for the current page's window first, which it then converts to an index.
  const LRESULT page = ::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  return static_cast<int>(::SendMessageW(m_hWnd, PSM_HWNDTOINDEX, static_cast<WPARAM>(page), 0));
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
  return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
  if (nPage < 0 || nPage >= GetPageCount())
    return FALSE;
  if (!m_hWnd) {
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return static_cast<BOOL>(::SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
  return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetWizardMode()
{
  // Takes effect only when the window is created, so call it before Create or DoModal.
  m_psh.dwFlags |= PSH_WIZARD;
}

BOOL CPropertySheet::IsWizard() const
{
  return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
  // Nothing is remembered without a window: call this once the sheet exists, for example from a
  // page's OnSetActive.
  if (m_hWnd)
    ::SendMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
  if (m_hWnd)
    ::SendMessageW(m_hWnd, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
  // Stored even without a window, as CreateSheet takes the caption and the flag from here.
  m_strCaption = lpszText ? lpszText : L"";
  if (nStyle & PSH_PROPTITLE)
    m_psh.dwFlags |= PSH_PROPTITLE;
  else
    m_psh.dwFlags &= ~PSH_PROPTITLE;
  if (m_hWnd)
    ::SendMessageW(m_hWnd, PSM_SETTITLEW, nStyle,
                   reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_strCaption)));
}

BOOL CPropertySheet::PressButton(int nButton)
{
  if (!m_hWnd)
    return FALSE;
  ::SendMessageW(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
  return TRUE;
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
  HWND tab = m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0)) : nullptr;
  if (!tab)
    return nullptr;
  // Every call hands out the same member with its handle refreshed; callers must not delete it.
  m_tab.m_hWnd = tab;
  return &m_tab;
}

BOOL CPropertySheet::CreateSheet(HWND hWndParent)
{
  std::vector<HPROPSHEETPAGE> handles;
  // A page whose handle cannot be made is left out, and nPages below counts only the handles
  // obtained.
  for (CPropertyPage* page : m_pages)
    if (HPROPSHEETPAGE h = page->CreatePageHandle())
      handles.push_back(h);
  PROPSHEETHEADER h = m_psh;
  // PSH_PROPSHEETPAGE is cleared because the pages are passed as handles in phpage, which shares
  // its storage with the array of page structures.
  h.dwFlags = (h.dwFlags & ~PSH_PROPSHEETPAGE) | PSH_MODELESS;
  h.hwndParent = hWndParent;
  h.hInstance = AfxGetInstanceHandle();
  h.pszCaption = m_strCaption;
  h.nPages = static_cast<UINT>(handles.size());
  h.phpage = handles.data();
  // Forgets an EndDialog from an earlier showing, which would otherwise decide the result of this
  // one.
  m_bEndedByCall = FALSE;
  // Attaches this object to the window while it is being created, so that WM_INITDIALOG already
  // reaches HandleInitDialog through the message map.
  AfxHookWindowCreate(this);
  HWND hWnd = reinterpret_cast<HWND>(::PropertySheetW(&h));
  AfxUnhookWindowCreate();
  if (!hWnd) {
    // The hook may have attached a window before creation failed; the object must not keep that
    // handle.
    if (m_hWnd)
      Detach();
    return FALSE;
  }
  // Subclasses the window only if the hook has not attached it already.
  return m_hWnd == hWnd || SubclassWindow(hWnd);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
  // The sheet's own initialisation runs first, so OnInitDialog can work with a finished sheet.
  // OnInitDialog's return value is not used.
  const LRESULT result = Default();
  OnInitDialog();
  return result;
}

BOOL CPropertySheet::OnInitDialog()
{
  return TRUE;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
  // A null parent keeps the one given at construction.
  if (pParentWnd)
    m_pParentWnd = pParentWnd;
  if (!CreateSheet(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr))
    return FALSE;
  // The value -1 keeps the style the sheet chose itself, and an extended style of 0 likewise
  // changes nothing.
  if (dwStyle != static_cast<DWORD>(-1))
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
  if (dwExStyle)
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(dwExStyle));
  return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
  HWND owner = nullptr;
  CWnd::GetSafeOwner_(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &owner);
  BOOL enableOwner = FALSE;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    // Remembers that the owner was disabled here; an owner that was disabled beforehand stays so
    // afterwards.
    enableOwner = TRUE;
  }
  // Stays the result if creation fails or the sheet ends without giving one.
  m_nModalResult = -1;
  // Set before creation, so that EndDialog called during OnInitDialog ends the loop instead of
  // destroying the window.
  m_nFlags |= WF_CONTINUEMODAL;
  INT_PTR result = -1;
  if (CreateSheet(owner)) {
    RunModalLoop(0);
    // Must be read before the window is destroyed. EndDialog(7) makes DoModal return 7 whatever
    // the sheet reports; otherwise a positive result becomes ID_WIZFINISH for a wizard or IDOK for
    // a plain sheet, and 0 becomes IDCANCEL.
    const LRESULT sheetResult = m_hWnd ? ::SendMessageW(m_hWnd, PSM_GETRESULT, 0, 0) : -1;
    if (m_bEndedByCall || sheetResult < 0)
      result = m_nModalResult;
    else
      result = sheetResult > 0 ? (IsWizard() ? ID_WIZFINISH : IDOK) : IDCANCEL;
  }
  // Whether the sheet has the keyboard as it ends: hiding it takes the activation away, after
  // which the owner would be left inactive and the keys would reach no window.
  const bool wasActive = m_hWnd && ::GetActiveWindow() == m_hWnd;
  if (m_hWnd)
    ::ShowWindow(m_hWnd, SW_HIDE);
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The owner is enabled before the sheet is destroyed, since a disabled window cannot take over
  // the activation.
  if (enableOwner)
    ::EnableWindow(owner, TRUE);
  if (owner && wasActive)
    ::SetActiveWindow(owner);
  if (m_hWnd)
    DestroyWindow();
  return result;
}

void CPropertySheet::EndDialog(int nEndID)
{
  // Tells DoModal to prefer nEndID to the sheet's own result. A sheet shown with Create has no
  // loop to end, so its window is destroyed at once.
  m_bEndedByCall = TRUE;
  m_nModalResult = nEndID;
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
    EndModalLoop(nEndID);
  else if (m_hWnd)
    DestroyWindow();
}

BOOL CPropertySheet::ContinueModal()
{
  // A modeless sheet does not destroy itself on OK or Cancel; it reports a null current page
  // instead, and that ends the loop.
  return CWnd::ContinueModal() && m_hWnd && ::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
  if (CWnd::PreTranslateMessage(pMsg))
    return TRUE;
  if (!m_hWnd)
    return FALSE;
  // Only keyboard and mouse messages are offered to the sheet, which handles Tab, Enter, Escape
  // and the like for its pages; others are dispatched normally.
  const bool keyboard = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  const bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (!keyboard && !mouse)
    return FALSE;
  return ::SendMessageW(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)) != 0;
}
