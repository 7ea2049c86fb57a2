/*
 * Edits a list of light-bar entries through the controls it shares with the wizard page:
 * OnInitDialog shows the entries and OnOK rebuilds the list from the controls. Cancel leaves the
 * list as it was handed in.
 */
#include "rigvane/setup/RusmaneLightBarDlg.h"

#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CRusmaneLightBarDlg, VU21GenericDlg)
ON_BN_CLICKED(CRusmaneLightBarDlg::kOk, &CRusmaneLightBarDlg::OnOK)
ON_BN_CLICKED(CRusmaneLightBarDlg::kCancel, &CRusmaneLightBarDlg::OnCancel)
END_MESSAGE_MAP()

CRusmaneLightBarDlg::CRusmaneLightBarDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CRusmaneLightBarDlg::~CRusmaneLightBarDlg() = default;

void CRusmaneLightBarDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  m_controls.Exchange(dx);
}

BOOL CRusmaneLightBarDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Must precede Show, as it ends by resetting every bar to "None". Entries whose ID names none of
  // the three bars are not shown, and OK drops them.
  m_controls.Initialise(*this, m_bars);
  for (const LightBarEntry& entry : m_entries)
    m_controls.Show(m_bars, entry.settings);
  SetOKCancelButtons(kOk, kCancel);
  CString title = CRusmaneLightBars::kTitle;
  SetTitle(kTitle, title);
  return TRUE;
}

void CRusmaneLightBarDlg::OnOK()
{
  UpdateData(TRUE);
  m_entries.clear();
  for (const XMLLightBar& record : m_controls.Records(m_bars)) {
    LightBarEntry entry;
    entry.settings = record;
    m_entries.push_back(entry);
  }
  EndDialog(IDOK);
}

void CRusmaneLightBarDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
