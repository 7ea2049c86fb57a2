/*
 * Fills a list box with the names of the candidates and keeps m_chosen in step with the selected
 * row. The row number is used directly as the index into m_candidates, so the list must keep
 * insertion order.
 */
#include "velmora/dialogs/GridSelectForComparisonDlg.h"

#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/resources/GridTinDialogsResource.h"

BEGIN_MESSAGE_MAP(CGridSelectForComparisonDlg, CDialog)
ON_LBN_SELCHANGE(IDC_GT_IDENTICAL_GRIDS, &CGridSelectForComparisonDlg::OnGridChosen)
END_MESSAGE_MAP()

CGridSelectForComparisonDlg::CGridSelectForComparisonDlg(CWnd* parent)
    : CDialog(IDD_GRID_SELECT_FOR_COMPARISON, parent)
{
}

BOOL CGridSelectForComparisonDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_GT_IDENTICAL_GRIDS, this);
  for (CGeoZGrid* grid : m_candidates)
    m_list.AddString(grid->Name());
  if (!m_candidates.empty()) {
    m_list.SetCurSel(0);
    m_chosen = 0;
    ShowName();
  }
  return TRUE;
}

void CGridSelectForComparisonDlg::OnGridChosen()
{
  m_chosen = m_list.GetCurSel();
  ShowName();
}

void CGridSelectForComparisonDlg::ShowName()
{
  // GetCurSel gives a negative value when nothing is selected; the name shown last then stays.
  if (m_chosen < 0 || m_chosen >= static_cast<int>(m_candidates.size()))
    return;
  CString text;
  text.Format(velmora::ResourceString(IDS_GT_NAME_FORMAT), m_candidates[static_cast<std::size_t>(m_chosen)]->Name().GetString());
  SetDlgItemText(IDC_GT_GRID_NAME, text);
}
