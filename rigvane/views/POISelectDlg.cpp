/*
 * Offers the points as rows of a one-column list and passes the choice back through
 * m_selectedName. OnInitDialog reads m_pointsOfInterest once, so the caller has to fill it before
 * the dialog opens.
 */
#include "rigvane/views/POISelectDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CPOISelectDlg, VU21GenericDlg)
ON_BN_CLICKED(CPOISelectDlg::kOk, &CPOISelectDlg::OnOK)
ON_BN_CLICKED(CPOISelectDlg::kCancel, &CPOISelectDlg::OnCancel)
END_MESSAGE_MAP()

CPOISelectDlg::CPOISelectDlg(CWnd* parent, int) : VU21GenericDlg(IDD, parent) {}

void CPOISelectDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CPOISelectDlg::OnInitDialog()
{
  // The list is used below, so its binding from DoDataExchange has to be in place when this call
  // returns.
  VU21GenericDlg::OnInitDialog();
  CString title;
  title.LoadString(IDS_POINTS_OF_INTEREST);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, title, LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  bool focused = false;
  for (const XMLOffset3D& point : m_pointsOfInterest) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), point.Name);
    // The first row with the current name is selected; a later row with the same name is still
    // added but stays unselected.
    if (focused || point.Name != m_selectedName)
      continue;
    focused = true;
    m_list.EnsureVisible(row, FALSE);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.SetFocus();
  }
  // FALSE keeps the focus on the list when it went there.
  return focused ? FALSE : TRUE;
}

void CPOISelectDlg::OnOK()
{
  // Starting at -1 searches from the first row, and a result below 0 means that no row is
  // selected.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0)
    m_selectedName = m_list.GetItemText(row, 0);
  EndDialog(IDOK);
}

void CPOISelectDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
