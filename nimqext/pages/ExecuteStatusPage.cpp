// The execute status page: coming to it starts the query object's run; a window timer shows how
// far the run got (the machine being read, the results handed to the hooks) until the run ends,
// and then the wizard goes on to the next page, the plug-in's results. The page reads only the
// object's atomic counters while the run is going. Abort asks the object to stop; Cancel stops
// the run and waits for it before the wizard closes.
#include "nimqext/HostPages.h"

#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

namespace {
constexpr UINT_PTR kProgressTimer = 1;
}

BEGIN_MESSAGE_MAP(CWPExecuteStatusDlg, CWizardPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CWPExecuteStatusDlg::CWPExecuteStatusDlg() : CWizardPage(IDD_NQ_EXECUTE_STATUS, HostResources()) {}

CString CWPExecuteStatusDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_EXECUTE);
}

BOOL CWPExecuteStatusDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  m_query = ActiveQueryObject();
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

BOOL CWPExecuteStatusDlg::OnSetActive()
{
  if (!CWizardPage::OnSetActive())
    return FALSE;
  CWizardDialog* wizard = GetWizardDialog();
  if (wizard) {
    wizard->SetWizardButtons(0);
    wizard->EnableSaveQuery(false);
    wizard->NoteRunEnded(false);
  }
  SetDlgItemText(IDC_NQ_PROGRESS_TEXT, L"");
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_PROGRESS, PBM_SETPOS, 0, 0);
  // A cancel of an earlier run stays in the object for its results page; this run starts anew.
  if (m_query)
    m_query->ClearCancelledState();
  if (!m_query || !m_query->Execute()) {
    // The run did not start: the object's error says why, and Back leads to the pages to mend.
    const unsigned code = m_query ? m_query->m_errorCode.load() : 0;
    SetDlgItemText(IDC_NQ_STATUS, m_query && code ? m_query->TranslateErrorCode(code) : CString());
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_NQ_ABORT), SW_HIDE);
    if (wizard) {
      wizard->SetWizardButtons(PSWIZB_BACK);
      wizard->EnableSaveQuery(true);
    }
    return TRUE;
  }
  m_running = true;
  SetDlgItemText(IDC_NQ_STATUS, HostText(IDS_NQ_RUNNING));
  HWND abort = ::GetDlgItem(m_hWnd, IDC_NQ_ABORT);
  ::ShowWindow(abort, SW_SHOW);
  ::EnableWindow(abort, TRUE);
  const int machines = static_cast<int>(m_query->m_machineNames.size());
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_PROGRESS, PBM_SETRANGE32, 0, machines > 0 ? machines : 1);
  SetTimer(kProgressTimer, m_pollPeriodMs, nullptr);
  ShowProgress();
  return TRUE;
}

void CWPExecuteStatusDlg::ShowProgress()
{
  if (!m_query)
    return;
  const int machine = m_query->CurrentMachine();
  const int machines = static_cast<int>(m_query->m_machineNames.size());
  CString name = HostText(IDS_NQ_MACHINE_NONE);
  if (machine >= 0 && machine < machines)
    name = m_query->m_machineNames[static_cast<size_t>(machine)].c_str();
  CString text;
  text.Format(HostText(IDS_NQ_PROGRESS), machine >= 0 ? machine + 1 : 0, machines, static_cast<LPCWSTR>(name),
              static_cast<unsigned long long>(m_query->ResultsDelivered()));
  SetDlgItemText(IDC_NQ_PROGRESS_TEXT, text);
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(machine >= 0 ? machine : 0),
                        0);
}

void CWPExecuteStatusDlg::OnTimer(UINT_PTR id)
{
  if (id != kProgressTimer) {
    CWizardPage::OnTimer(id);
    return;
  }
  if (!m_running || !m_query)
    return;
  ShowProgress();
  if (m_query->IsRunning())
    return;
  RunEnded();
}

// The run is over (completed, failed or stopped): the results page tells which.
void CWPExecuteStatusDlg::RunEnded()
{
  KillTimer(kProgressTimer);
  m_running = false;
  m_query->WaitForRun(std::chrono::milliseconds(0));
  ShowProgress();
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_PROGRESS, PBM_SETPOS, m_query->m_machineNames.size(), 0);
  SetDlgItemText(IDC_NQ_STATUS, HostText(IDS_NQ_RUN_ENDED));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_ABORT), FALSE);
  CWizardDialog* wizard = GetWizardDialog();
  if (!wizard)
    return;
  wizard->NoteRunEnded(m_query->m_errorCode.load() == 0 && m_query->m_runState.load() != kRunCancelled);
  wizard->EnableSaveQuery(true);
  const int index = wizard->GetPageIndex(this);
  if (index + 1 < wizard->GetPageCount()) {
    wizard->SetWizardButtons(PSWIZB_NEXT);
    wizard->PressButton(PSBTN_NEXT);
  } else {
    wizard->SetDoneButtons();
  }
}

LRESULT CWPExecuteStatusDlg::OnWizardNext()
{
  return m_running ? -1 : 0;
}

BOOL CWPExecuteStatusDlg::OnQueryCancel()
{
  if (m_running && m_query) {
    m_query->Abort();
    if (!m_query->WaitForRun(m_cancelWait))
      return FALSE; // the run has not stopped yet: the wizard stays until it has
    KillTimer(kProgressTimer);
    m_running = false;
  }
  return TRUE;
}

BOOL CWPExecuteStatusDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == IDC_NQ_ABORT && HIWORD(wParam) == BN_CLICKED) {
    if (m_running && m_query) {
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_ABORT), FALSE);
      SetDlgItemText(IDC_NQ_STATUS, HostText(IDS_NQ_ABORTING));
      m_query->Abort();
    }
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

} // namespace nimq_ext
