/*
 * Shows a page of check boxes and a checkable machine list, and keeps the list and the two choices
 * in step with the first box. Opening the page and clicking that box both go through
 * UpdateEnabling, which reads the controls into the members before it decides.
 */
#include "velmora/dialogs/LumbraksDlg.h"

#include "velmora/resources/GridPropertiesResource.h"

namespace {
// The machines column leaves room for the check boxes and a scroll bar.
constexpr int kColumnMargin = 20;
} // namespace

BEGIN_MESSAGE_MAP(CLumbraksDlg, CPropertyPage)
ON_BN_CLICKED(IDC_RTU_SHOW, &CLumbraksDlg::OnShowClicked)
END_MESSAGE_MAP()

CLumbraksDlg::CLumbraksDlg() : CPropertyPage(IDD_REAL_TIME_UPDATES) {}

CLumbraksDlg::~CLumbraksDlg() = default;

void CLumbraksDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RTU_MACHINES, m_machines);
  DDX_Check(pDX, IDC_RTU_SHOW, m_showRealTimeUpdates);
  DDX_Check(pDX, IDC_RTU_ALL, m_all);
  DDX_Check(pDX, IDC_RTU_NONE, m_none);
}

BOOL CLumbraksDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  CRect client;
  m_machines.GetClientRect(&client);
  // A client width of 220 gives a column of 200.
  m_machines.InsertColumn(0, L"", LVCFMT_LEFT, client.Width() - kColumnMargin);
  m_machines.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  UpdateEnabling();
  UpdateData(FALSE);
  return TRUE;
}

void CLumbraksDlg::OnShowClicked()
{
  UpdateEnabling();
}

void CLumbraksDlg::UpdateEnabling()
{
  // The member still holds the state from before the click until this exchange has run.
  UpdateData(TRUE);
  const BOOL enable = m_showRealTimeUpdates != 0;
  m_machines.EnableWindow(enable);
  for (UINT id : {UINT(IDC_RTU_ALL), UINT(IDC_RTU_NONE)})
    if (CWnd* item = GetDlgItem(id))
      item->EnableWindow(enable);
}
