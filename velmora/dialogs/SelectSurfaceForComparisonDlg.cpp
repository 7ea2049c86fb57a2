/*
 * Lets the user pick a surface by type and then by row. The type box decides which of the opener's
 * three vectors FillList shows, and MarkRow then selects a row, remembers it in m_chosenIndex and
 * has ShowDetails fill in the fields. Rows are inserted in vector order, so a row number doubles
 * as an index into the vector. The final choice is read from the controls in OnOK.
 */
#include "velmora/dialogs/SelectSurfaceForComparisonDlg.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/resources/GridTinDialogsResource.h"

BEGIN_MESSAGE_MAP(CSelectSurfaceForComparisonDlg, CDialog)
ON_CBN_SELENDOK(IDC_GT_SURFACE_TYPE, &CSelectSurfaceForComparisonDlg::OnTypeChosen)
ON_NOTIFY(NM_CLICK, IDC_GT_SURFACES, &CSelectSurfaceForComparisonDlg::OnClickList)
ON_NOTIFY(NM_DBLCLK, IDC_GT_SURFACES, &CSelectSurfaceForComparisonDlg::OnDoubleClickList)
END_MESSAGE_MAP()

namespace {

// The entries of the type list, in their order, with the type each stands for.
struct TypeEntry {
  UINT text;
  int type;
};
// The order matters, as OnInitDialog preselects by position. Positions and type values differ:
// position 1 holds kRoad, which is 2, and position 2 holds kPlane, which is 1.
constexpr TypeEntry kTypeEntries[] = {
    {IDS_GT_TIN_SURFACE, CSelectSurfaceForComparisonDlg::kTin},
    {IDS_GT_ROAD_SURFACE, CSelectSurfaceForComparisonDlg::kRoad},
    {IDS_GT_PLANE_SURFACE, CSelectSurfaceForComparisonDlg::kPlane},
};

} // namespace

CSelectSurfaceForComparisonDlg::CSelectSurfaceForComparisonDlg(CWnd* parent)
    : CDialog(IDD_SELECT_SURFACE_FOR_COMPARISON, parent)
{
}

BOOL CSelectSurfaceForComparisonDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_types.SubclassDlgItem(IDC_GT_SURFACE_TYPE, this);
  m_list.SubclassDlgItem(IDC_GT_SURFACES, this);
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  for (const TypeEntry& entry : kTypeEntries) {
    const int at = m_types.AddString(velmora::ResourceString(entry.text));
    // The type travels as item data, so SelectedType needs no mapping from position to type.
    m_types.SetItemData(at, static_cast<DWORD_PTR>(entry.type));
  }
  // The last that applies stays: TINs before alignments, alignments before planes.
  if (!m_planes.empty())
    m_types.SetCurSel(2);
  if (!m_alignments.empty())
    m_types.SetCurSel(1);
  if (!m_tins.empty())
    m_types.SetCurSel(0);
  // Setting the selection from code sends no CBN_SELENDOK, so the list is filled and marked by
  // hand here.
  FillList();
  MarkRow(0);
  return FALSE; // the focus is the list's
}

int CSelectSurfaceForComparisonDlg::SelectedType() const
{
  const int at = m_types.GetCurSel();
  // The result is -1 when nothing is selected, as when all three vectors are empty; the list then
  // stays empty and OnOK refuses.
  return at < 0 ? -1 : static_cast<int>(m_types.GetItemData(at));
}

void CSelectSurfaceForComparisonDlg::FillList()
{
  m_list.DeleteAllItems();
  // A generic lambda, because the vectors hold different pointer types that share only Name().
  auto add = [this](auto& surfaces) {
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      m_list.InsertItem(static_cast<int>(i), surfaces[i]->Name());
  };
  switch (SelectedType()) {
  case kTin:
    add(m_tins);
    break;
  case kRoad:
    add(m_alignments);
    break;
  case kPlane:
    add(m_planes);
    break;
  default:
    break;
  }
}

// The row selected and marked, the list focused, the row chosen and its details shown; a row
// beyond the list only takes the focus.
void CSelectSurfaceForComparisonDlg::MarkRow(int row)
{
  if (row >= 0 && row < m_list.GetItemCount()) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_chosenIndex = row;
  }
  m_list.SetFocus();
  ShowDetails();
}

void CSelectSurfaceForComparisonDlg::ShowDetails()
{
  // Only a TIN fills in the counts; for a road or a plane the empty strings clear those two
  // fields.
  CString name, triangles, points;
  switch (SelectedType()) {
  case kTin:
    // MarkRow leaves m_chosenIndex as it was when the list is empty, so the index is checked
    // against the vector of the type now shown.
    if (m_chosenIndex < 0 || m_chosenIndex >= static_cast<int>(m_tins.size()))
      return;
    {
      CGeoTIN* tin = m_tins[static_cast<std::size_t>(m_chosenIndex)];
      name = tin->Name();
      triangles.Format(L"%u", static_cast<unsigned>(tin->NumberOfTriangles()));
      points.Format(L"%u", static_cast<unsigned>(tin->NumberOfPoints()));
    }
    break;
  case kRoad:
    if (m_chosenIndex < 0 || m_chosenIndex >= static_cast<int>(m_alignments.size()))
      return;
    name = m_alignments[static_cast<std::size_t>(m_chosenIndex)]->Name();
    break;
  case kPlane:
    if (m_chosenIndex < 0 || m_chosenIndex >= static_cast<int>(m_planes.size()))
      return;
    name = m_planes[static_cast<std::size_t>(m_chosenIndex)]->Name();
    break;
  default:
    return;
  }
  SetDlgItemText(IDC_GT_SURFACE_NAME, name);
  SetDlgItemText(IDC_GT_TRIANGLES, triangles);
  SetDlgItemText(IDC_GT_POINTS, points);
}

void CSelectSurfaceForComparisonDlg::OnTypeChosen()
{
  // The list is filled first because MarkRow checks its row against the item count.
  FillList();
  MarkRow(0);
}

void CSelectSurfaceForComparisonDlg::OnClickList(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  const int mark = m_list.GetSelectionMark();
  if (mark < 0 || mark >= m_list.GetItemCount())
    return;
  MarkRow(mark);
}

void CSelectSurfaceForComparisonDlg::OnDoubleClickList(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  // Takes the same path as the OK button, so a double click without a marked row leaves the dialog
  // open.
  OnOK();
}

void CSelectSurfaceForComparisonDlg::OnOK()
{
  // The mark is read again instead of relying on m_chosenIndex, which follows only the rows that
  // went through MarkRow.
  const int mark = m_list.GetSelectionMark();
  if (mark < 0 || mark >= m_list.GetItemCount())
    return;
  const int type = SelectedType();
  if (type < 0)
    return;
  m_chosenIndex = mark;
  // m_chosenType changes only here, so after Cancel it still has the value it had before.
  m_chosenType = type;
  EndDialog(IDOK);
}
