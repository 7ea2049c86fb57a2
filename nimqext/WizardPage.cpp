/*
 * Runs the wizard's pages and the property sheet that shows them, with the sheet's navigation,
 * Execute and Save Query buttons shared by its pages. A page that becomes current marks itself so,
 * then has the sheet set its caption and buttons; list pages later adjust those buttons as their
 * entries move. Values travel between a page's controls and the active query's object through
 * Serialise, and work asked for before a page has a window is kept as flag bits until
 * ApplyPendingState carries it out. Execute is a second button laid over Next, and pressing it
 * ends in an ordinary Next press.
 */
#include "nimqext/WizardPage.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"

#include <algorithm>

namespace nimq_ext {

using pages::HostText;

// ----- CWizardPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWizardPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CWizardPage, CPropertyPage)
END_MESSAGE_MAP()

CWizardPage::CWizardPage(UINT dialogId, HINSTANCE resources) : CPropertyPage(dialogId), m_resources(resources)
{
  // The sheet finds the dialog template through this handle; without it, an id shared by two
  // libraries could bring up the wrong template.
  m_psp.hInstance = resources;
}

CWizardPage::~CWizardPage() = default;

CString CWizardPage::GetTitle()
{
  // An empty title makes BuildPageTitle show the query's name alone.
  return CString();
}

void CWizardPage::ResetState()
{
  // Without a window the request only becomes bit 0, and ApplyPendingState calls this virtual
  // method again later. With a window the bit is dropped, so the reset is not done twice.
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  m_flags &= ~static_cast<DWORD>(kPageResetPending);
}

bool CWizardPage::Serialise(bool)
{
  return true;
}

CString CWizardPage::BuildPageTitle()
{
  Query* query = QueryController::Get().GetActiveQuery();
  // With a query named "Disks" and the title "Options" the caption is "Disks - Options"; with no
  // title it is "Disks", and with no active query "Options".
  const CString title = GetTitle();
  if (!query)
    return title;
  const CString name = query->GetName();
  return title.IsEmpty() ? name : name + L" - " + title;
}

CWizardDialog* CWizardPage::GetWizardDialog()
{
  if (!m_hWnd)
    return nullptr;
  // The permanent lookup finds only windows that already have a C++ object, and the cast gives
  // null when the parent is some other kind of window, so callers must test the result.
  return dynamic_cast<CWizardDialog*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

BOOL CWizardPage::OnSetActive()
{
  if (!CPropertyPage::OnSetActive())
    return FALSE;
  // Set before the sheet is touched, because UpdateUI and SetExecuteButtons rely on this mark
  // while the page is still being activated.
  m_current = true;
  if (CWizardDialog* wizard = GetWizardDialog()) {
    wizard->SetWindowText(BuildPageTitle());
    wizard->SetNavigationButtons(this);
  }
  return TRUE;
}

BOOL CWizardPage::OnKillActive()
{
  if (!CPropertyPage::OnKillActive())
    return FALSE;
  // Reached only when the base agrees to the change; a page that refuses to go stays marked as
  // current.
  m_current = false;
  return TRUE;
}

QueryObject* CWizardPage::ActiveQueryObject()
{
  Query* query = QueryController::Get().GetActiveQuery();
  return query ? query->GetQueryObject() : nullptr;
}

void CWizardPage::ApplyPendingState()
{
  const DWORD pending = m_flags & (kPageResetPending | kPageLoadPending);
  // The bits are cleared before the calls, so a request deferred again during them is not lost.
  // Other bits survive: 0xB becomes 0x8, and as both requests were pending only the load runs.
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  if (pending & kPageLoadPending)
    Serialise(true);
  else if (pending & kPageResetPending)
    ResetState();
}

CString CWizardPage::LoadText(UINT id) const
{
  CString text;
  text.LoadString(m_resources, id);
  return text;
}

// ----- CWPDualListSelectDlg ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWPDualListSelectDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CWPDualListSelectDlg, CWizardPage)
END_MESSAGE_MAP()

CWPDualListSelectDlg::CWPDualListSelectDlg(UINT dialogId, HINSTANCE resources)
    : CWizardPage(dialogId, resources)
{
}

CWPDualListSelectDlg::~CWPDualListSelectDlg() = default;

int CWPDualListSelectDlg::AddListPair(int available, int selected, int add, int remove)
{
  ListPair pair;
  pair.available = available;
  pair.selected = selected;
  pair.add = add;
  pair.remove = remove;
  m_pairs.push_back(pair);
  // The index is the pair's position, 0 for the first, and is what Pair, FillPair, SelectedValues
  // and MoveEntries expect. The limit and shown fields keep their defaults until changed through
  // Pair.
  return static_cast<int>(m_pairs.size()) - 1;
}

void CWPDualListSelectDlg::FillPair(int index, const std::vector<std::pair<DWORD, CString>>& rows,
                                    const std::vector<DWORD>& chosen)
{
  // Both lists are emptied first, so a pair can be filled again. The buttons are not refreshed
  // here; that takes a call to UpdateUI.
  const ListPair& pair = Pair(index);
  HWND available = ::GetDlgItem(m_hWnd, pair.available), selected = ::GetDlgItem(m_hWnd, pair.selected);
  ::SendMessageW(available, LB_RESETCONTENT, 0, 0);
  ::SendMessageW(selected, LB_RESETCONTENT, 0, 0);
  int kept = 0;
  for (const auto& [value, text] : rows) {
    // The limit is used up in the order of the rows, not of the chosen values. With a limit of 2
    // and rows 5, 7, 9 all chosen, 5 and 7 go to the selected list and 9 stays available. A chosen
    // value without a row is dropped.
    const bool isChosen = std::find(chosen.begin(), chosen.end(), value) != chosen.end() &&
                          (pair.limit == 0 || kept < pair.limit);
    kept += isChosen ? 1 : 0;
    HWND list = isChosen ? selected : available;
    // A sorted list box may insert the text anywhere, so the value is attached at the returned
    // position; a negative result means nothing was added.
    const LRESULT at =
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
    if (at >= 0)
      ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(value));
  }
}

std::vector<DWORD> CWPDualListSelectDlg::SelectedValues(int index) const
{
  std::vector<DWORD> values;
  HWND list = ::GetDlgItem(m_hWnd, m_pairs[static_cast<size_t>(index)].selected);
  // An error count is negative, so the loop does not run and the result is empty.
  const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    values.push_back(static_cast<DWORD>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return values;
}

void CWPDualListSelectDlg::MoveEntries(int index, bool toSelected, bool all)
{
  const ListPair& pair = Pair(index);
  HWND from = ::GetDlgItem(m_hWnd, toSelected ? pair.available : pair.selected);
  HWND to = ::GetDlgItem(m_hWnd, toSelected ? pair.selected : pair.available);
  const int count = static_cast<int>(::SendMessageW(from, LB_GETCOUNT, 0, 0));
  // Only moves into the selected list are limited. With a limit of 5 and 3 entries there, room is
  // 2, and further highlighted entries stay where they are.
  int room = pair.limit == 0 || !toSelected
                 ? count
                 : std::max(0, pair.limit - static_cast<int>(::SendMessageW(to, LB_GETCOUNT, 0, 0)));
  std::vector<int> moved;
  for (int i = 0; i < count && room > 0; ++i) {
    if (!all && ::SendMessageW(from, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
      continue;
    const int length = static_cast<int>(::SendMessageW(from, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    // The reported length leaves out the terminator, which LB_GETTEXT also writes, hence the extra
    // character.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    ::SendMessageW(from, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    const LRESULT value = ::SendMessageW(from, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const LRESULT at = ::SendMessageW(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0)
      ::SendMessageW(to, LB_SETITEMDATA, static_cast<WPARAM>(at), value);
    // Deletion waits until the loop is over, so the positions being walked do not shift.
    moved.push_back(i);
    --room;
  }
  // Deletes from the highest position down. For positions 1 and 3, removing 1 first would move the
  // old 3 to 2, and the second deletion would hit the wrong entry.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    ::SendMessageW(from, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
  UpdateUI();
}

void CWPDualListSelectDlg::UpdateUI()
{
  if (!m_hWnd)
    return;
  for (const ListPair& pair : m_pairs) {
    HWND available = ::GetDlgItem(m_hWnd, pair.available), selected = ::GetDlgItem(m_hWnd, pair.selected);
    // A limit of 0 never counts as full. The lists must allow multiple selection, since
    // LB_GETSELCOUNT reports an error, which is negative, for a single-selection list and the move
    // buttons would stay disabled.
    const bool full = pair.limit > 0 && ::SendMessageW(selected, LB_GETCOUNT, 0, 0) >= pair.limit;
    ::EnableWindow(::GetDlgItem(m_hWnd, pair.add),
                   pair.shown && !full && ::SendMessageW(available, LB_GETSELCOUNT, 0, 0) > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, pair.remove),
                   pair.shown && ::SendMessageW(selected, LB_GETSELCOUNT, 0, 0) > 0);
  }
  CWizardDialog* wizard = GetWizardDialog();
  // The navigation buttons belong to the whole sheet, so a page that is not current must leave
  // them alone.
  if (!wizard || !IsCurrentPage())
    return;
  // The normal buttons are restored first, then Next is withdrawn if the page's rules forbid it:
  // page 1 keeps Back, page 0 keeps neither.
  wizard->SetNavigationButtons(this);
  if (!CanGoNext()) {
    const int index = wizard->GetPageIndex(this);
    wizard->SetWizardButtons(index > 0 ? PSWIZB_BACK : 0);
  }
}

BOOL CWPDualListSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    const ListPair& pair = m_pairs[i];
    const int index = static_cast<int>(i);
    if (code == BN_CLICKED && (id == pair.add || id == pair.remove)) {
      MoveEntries(index, id == pair.add, false);
      return TRUE;
    }
    if ((id == pair.available || id == pair.selected) && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
      // A double click moves all highlighted entries of that list, in the direction away from it.
      // MoveEntries refreshes the buttons itself, so only a plain selection change calls UpdateUI
      // here.
      if (code == LBN_DBLCLK)
        MoveEntries(index, id == pair.available, false);
      else
        UpdateUI();
      return TRUE;
    }
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

// ----- CWizardDialog -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWizardDialog, CPropertySheet)

BEGIN_MESSAGE_MAP(CWizardDialog, CPropertySheet)
END_MESSAGE_MAP()

CWizardDialog::CWizardDialog(const CString& caption, CWnd* parent) : CPropertySheet(caption, parent)
{
  SetWizardMode();
}

CWizardDialog::~CWizardDialog() = default;

BOOL CWizardDialog::OnInitDialog()
{
  CPropertySheet::OnInitDialog();
  // Execute takes Next's place when a page asks for it; Save Query sits at the row's left end.
  RECT next{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, ID_WIZNEXT), &next);
  // Window rectangles are in screen coordinates, while child buttons are placed in the sheet's
  // client coordinates.
  POINT corner{next.left, next.top};
  ::ScreenToClient(m_hWnd, &corner);
  const int width = next.right - next.left, height = next.bottom - next.top;
  // Created without WS_VISIBLE, so Execute lies hidden over Next until SetExecuteButtons swaps the
  // two.
  m_execute.Create(HostText(IDS_NQ_EXECUTE), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
                   RECT{corner.x, corner.y, corner.x + width, corner.y + height}, this, IDC_NQ_WIZ_EXECUTE);
  // The separator line above the buttons starts at the sheet's margin.
  RECT line{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_PROPSHEET_LINE), &line);
  POINT lineCorner{line.left, line.top};
  ::ScreenToClient(m_hWnd, &lineCorner);
  const int margin = lineCorner.x;
  // Half as wide again as Next: a width of 75 gives 112 in integer arithmetic.
  m_saveQueryButton.Create(HostText(IDS_NQ_SAVE_QUERY), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                           RECT{margin, corner.y, margin + width * 3 / 2, corner.y + height}, this,
                           IDC_NQ_WIZ_SAVE_QUERY);
  const LRESULT font = ::SendMessageW(::GetDlgItem(m_hWnd, ID_WIZNEXT), WM_GETFONT, 0, 0);
  for (CButton* button : {&m_execute, &m_saveQueryButton})
    ::SendMessageW(button->m_hWnd, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  // Applies a state that EnableSaveQuery may have stored before the button existed.
  m_saveQueryButton.EnableWindow(m_saveQueryEnabled);
  return TRUE;
}

void CWizardDialog::SetNavigationButtons(CPropertyPage* page)
{
  if (!m_hWnd)
    return;
  // With three pages, index 0 gets Next, 1 gets both and 2 gets Back; a negative index gets
  // neither.
  const int index = GetPageIndex(page);
  DWORD buttons = 0;
  if (index > 0)
    buttons |= PSWIZB_BACK;
  if (index >= 0 && index + 1 < GetPageCount())
    buttons |= PSWIZB_NEXT;
  // Execute is created only after the sheet's base initialisation, so a page may become active
  // before it exists.
  if (m_execute.m_hWnd)
    m_execute.ShowWindow(SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), SW_SHOW);
  SetWizardButtons(buttons);
}

void CWizardDialog::SetExecuteButtons(bool enable)
{
  if (!m_hWnd)
    return;
  SetWizardButtons(PSWIZB_BACK);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), SW_HIDE);
  m_execute.ShowWindow(SW_SHOW);
  m_execute.EnableWindow(enable);
  // Enter presses Execute, or does nothing while it is disabled (never Cancel, which the sheet
  // makes the default when Next is off).
  SendMessage(DM_SETDEFID, IDC_NQ_WIZ_EXECUTE, 0);
  ::SendDlgItemMessageW(m_hWnd, IDCANCEL, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  m_execute.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // The keyboard leaves a button of the sheet (where hiding Next put it): to Execute, or into the
  // page while Execute is off, so that Enter presses no other button.
  HWND focus = ::GetFocus();
  // Focus already on a usable control inside a page is left there, so the user's typing is not
  // interrupted.
  if (focus && ::GetParent(focus) != m_hWnd && ::IsWindowVisible(focus) && ::IsWindowEnabled(focus))
    return;
  if (enable) {
    m_execute.SetFocus();
    return;
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* page = dynamic_cast<CWizardPage*>(GetPage(i));
    // The page's own mark is used because the sheet does not yet name it as active during
    // OnSetActive.
    if (page && page->m_hWnd && page->IsCurrentPage()) {
      if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE))
        ::SetFocus(first);
      break;
    }
  }
}

void CWizardDialog::SetDoneButtons()
{
  if (!m_hWnd)
    return;
  m_execute.ShowWindow(SW_HIDE);
  SetFinishText(HostText(IDS_NQ_DONE));
  // Hiding a button does not disable it, so Cancel is both disabled and hidden.
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  ::EnableWindow(cancel, FALSE);
  ::ShowWindow(cancel, SW_HIDE);
}

void CWizardDialog::EnableSaveQuery(bool enable)
{
  m_saveQueryEnabled = enable;
  if (m_saveQueryButton.m_hWnd)
    m_saveQueryButton.EnableWindow(enable);
}

BOOL CWizardDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // Enter on a focused button of a page reaches the sheet, the window the dialog manager works
  // for; the page that holds the button is the one to hear it, as it hears the button's clicks.
  if (auto control = reinterpret_cast<HWND>(lParam); control && ::IsWindow(control)) {
    HWND owner = ::GetParent(control);
    // The sheet's own buttons have the sheet as parent and fall through to the tests below.
    // Forwarding comes first, so a page control whose id equals one of theirs is not mistaken for
    // it.
    if (owner && owner != m_hWnd && ::IsChild(m_hWnd, owner)) {
      ::SendMessageW(owner, WM_COMMAND, wParam, lParam);
      return TRUE;
    }
  }
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_NQ_WIZ_EXECUTE) {
      OnExecute();
      return TRUE;
    }
    if (LOWORD(wParam) == IDC_NQ_WIZ_SAVE_QUERY) {
      OnSaveQuery();
      return TRUE;
    }
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

// Execute goes on as Next does, so the page stores its values in OnWizardNext first; the page
// after it (the execute status page) starts the run.
void CWizardDialog::OnExecute()
{
  if (!m_execute.IsWindowEnabled())
    return;
  m_execute.ShowWindow(SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), SW_SHOW);
  // Next has to be shown and enabled again before it is pressed, as SetExecuteButtons had turned
  // it off.
  SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  PressButton(PSBTN_NEXT);
}

void CWizardDialog::OnSaveQuery()
{
  if (!m_saveQueryEnabled)
    return;
  // Stores the visible page's edits in the query object before the handler reads it; otherwise the
  // saved file would miss them.
  if (auto* page = dynamic_cast<CWizardPage*>(GetActivePage()); page && page->m_hWnd)
    page->Serialise(false);
  // Calling an empty std::function throws, so a sheet without a handler does nothing more.
  if (m_saveQuery)
    m_saveQuery();
}

} // namespace nimq_ext
