/*
 * Lists the calibration points of the working transform and lets the user add, edit, delete and
 * sort them. The list is given a row count, and the text of each cell is fetched from the
 * transform when the control asks for it. Sorting reorders rows, not points, so a row must go
 * through PointOfRow before it is used as a point index, and GetListIndex leads back. After a
 * change to the transform the handlers refresh the list's order and repaint, setting the row count
 * first where the number of points may have changed.
 */
#include "velmora/dialogs/ProjectControlPointsDlg.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/ControlPointsSheet.h"
#include "velmora/dialogs/EditControlPointDlg.h"
#include "velmora/resources/ControlPointsResource.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cwchar>

BEGIN_MESSAGE_MAP(CProjectControlPointsDlg, CPropertyPage)
ON_BN_CLICKED(IDC_CP_ADD, &CProjectControlPointsDlg::OnAdd)
ON_BN_CLICKED(IDC_CP_EDIT, &CProjectControlPointsDlg::OnEdit)
ON_BN_CLICKED(IDC_CP_DELETE, &CProjectControlPointsDlg::OnDelete)
ON_NOTIFY(NM_DBLCLK, IDC_CP_POINT_LIST, &CProjectControlPointsDlg::OnDoubleClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_CP_POINT_LIST, &CProjectControlPointsDlg::OnColumnClick)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_CP_POINT_LIST, &CProjectControlPointsDlg::OnGetDispInfo)
END_MESSAGE_MAP()

namespace {

bool HasAsciiLetter(const CString& text)
{
  for (const wchar_t* c = text.GetString(); *c; ++c)
    if ((*c >= L'a' && *c <= L'z') || (*c >= L'A' && *c <= L'Z'))
      return true;
  return false;
}

// The sign of a difference as a comparison result; NaN fails both tests and gives 0, a tie.
int Sign(double d)
{
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

} // namespace

// Columns count from 1 here, one more than the list's own subitem numbers. Residuals are written
// as plain "%f" text, free of the user's units and precision, so that CompareControlPointTexts can
// read them back as numbers. A residual whose flag is missing gives an empty text, unless the
// point is excluded.
CString ControlPointSortText(const morvath_CalibrationPoint& point, int column)
{
  CString text;
  switch (column) {
  case 1:
    text = point.name;
    break;
  case 2:
    text = point.description;
    break;
  case 3:
    if (point.flags & (CALPT_HORIZONTAL | CALPT_EXCLUDED))
      text.Format(L"%f", point.hResidual);
    break;
  case 4:
    if (point.flags & (CALPT_VERTICAL | CALPT_EXCLUDED))
      text.Format(L"%f", point.vResidual);
    break;
  default:
    break;
  }
  return text;
}

int CompareControlPointTexts(int column, const CString& a, const CString& b)
{
  switch (column) {
  case 1:
    // With no letters in either name, "9" sorts before "10" because 9 < 10; as texts, "10" would
    // come first. One letter in either name switches the pair to text order, so "10A" comes before
    // "9".
    if (!HasAsciiLetter(a) && !HasAsciiLetter(b)) {
      // Whole numbers by their value (the leading digits); compared rather than subtracted so
      // that no pair of values overflows.
      const long long x = std::wcstoll(a.GetString(), nullptr, 10), y = std::wcstoll(b.GetString(), nullptr, 10);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    return std::wcscmp(a.GetString(), b.GetString());
  case 2:
    return std::wcscmp(a.GetString(), b.GetString());
  case 3:
  case 4:
    // A point without a residual sorts ahead of those with one: empty against "0.500000" gives 0 -
    // 1 = -1, and two empty texts tie.
    if (a.IsEmpty() || b.IsEmpty())
      return (a.IsEmpty() ? 0 : 1) - (b.IsEmpty() ? 0 : 1);
    return Sign(std::wcstod(a.GetString(), nullptr) - std::wcstod(b.GetString(), nullptr));
  default:
    return 0;
  }
}

CProjectControlPointsDlg::CProjectControlPointsDlg() : CPropertyPage(IDD_CP_CONTROL_POINTS) {}

CProjectControlPointsDlg::~CProjectControlPointsDlg() = default;

// Asked for at each use instead of being kept in a member; it can be null, so callers test it.
jp_Calvoro::CStdTransform* CProjectControlPointsDlg::Transform() const
{
  return ControlPointsWorkingTransform();
}

void CProjectControlPointsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CP_POINT_LIST, m_list);
}

BOOL CProjectControlPointsDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  CRect client;
  m_list.GetClientRect(&client);
  // Leaves room for a vertical scroll bar so that the columns still fit once it appears. The
  // widths are fifths: 500 pixels left give 100, 200, 100 and 100.
  const int w = client.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
  const struct {
    UINT text;
    int width;
  } columns[] = {{IDS_SELECT_NAME, w / 5},
                 {IDS_CP_COLUMN_DESCRIPTION, 2 * w / 5},
                 {IDS_CP_COLUMN_H_ERROR, w / 5},
                 {IDS_CP_COLUMN_V_ERROR, w / 5}};
  int index = 0;
  for (const auto& c : columns)
    m_list.InsertColumn(index++, velmora::ResourceString(c.text), LVCFMT_LEFT, c.width);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  jp_Calvoro::CStdTransform* t = Transform();
  m_list.SetItemCountEx(t ? t->NumberOfPoints() : 0);
  m_list.InitialiseItemListEx(&CProjectControlPointsDlg::SortText, &CProjectControlPointsDlg::CompareTexts, nullptr);
  return TRUE;
}

BOOL CProjectControlPointsDlg::OnSetActive()
{
  const BOOL result = CPropertyPage::OnSetActive();
  m_list.Invalidate();
  return result;
}

// Callback for the list's sort: `data` must be the page, as OnColumnClick passes it, and `item` is
// a point index, not a row.
CString CProjectControlPointsDlg::SortText(const void* data, int item, int column)
{
  const auto* self = static_cast<const CProjectControlPointsDlg*>(data);
  const jp_Calvoro::CStdTransform* t = self ? self->Transform() : nullptr;
  if (!t || item < 0 || item >= t->NumberOfPoints())
    return CString();
  return ControlPointSortText(*t->NthPoint(item), column);
}

int CProjectControlPointsDlg::CompareTexts(int column, const CString* a, const CString* b)
{
  return CompareControlPointTexts(column, *a, *b);
}

// Translates a displayed row into an index in the transform. The result is -1 without a transform
// or when the list's entry is out of range, so a result of 0 or more can go straight to NthPoint.
int CProjectControlPointsDlg::PointOfRow(int row) const
{
  const jp_Calvoro::CStdTransform* t = Transform();
  const int point = m_list.GetItemIndex(row);
  return t && point >= 0 && point < t->NumberOfPoints() ? point : -1;
}

CString CProjectControlPointsDlg::CellText(int row, int column) const
{
  jp_Calvoro::CStdTransform* t = Transform();
  const int point = PointOfRow(row);
  // PointOfRow also gives -1 without a transform, so this test covers the uses of `t` below.
  if (point < 0)
    return CString();
  const morvath_CalibrationPoint& p = *t->NthPoint(point);
  if (column < 2)
    return ControlPointSortText(p, column + 1);
  // The residuals mean something only when the calibration works from WGS84.
  const std::uint32_t use = column == 2 ? CALPT_HORIZONTAL : CALPT_VERTICAL;
  if (!t->IsWGS84SystemUsed() || !(p.flags & (use | CALPT_EXCLUDED)) || !m_pUnits)
    return CString();
  wchar_t text[64] = {};
  // Unlike the sort text, the displayed residual is in the user's units and precision.
  m_pUnits->FormatHDistance(column == 2 ? p.hResidual : p.vResidual, m_pUnits->HDistPrecision(), text, 64);
  return text;
}

void CProjectControlPointsDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  // The length test matters as much as the pointer: a cchTextMax of 0 would turn the copy length
  // below into a huge size_t.
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = CellText(info->item.iItem, info->item.iSubItem);
    std::wcsncpy(info->item.pszText, text, static_cast<size_t>(info->item.cchTextMax - 1));
    // wcsncpy adds no terminator when the text fills the space: with a cchTextMax of 64 it copies
    // up to 63 characters, and this line ends them.
    info->item.pszText[info->item.cchTextMax - 1] = 0;
  }
  *result = 0;
}

// Makes the point the only highlighted one and moves the mark to its row, which is where EditedRow
// looks first. Takes a point index because the row may differ after a refresh; a point with no row
// leaves nothing highlighted.
void CProjectControlPointsDlg::MarkPoint(int point)
{
  const int row = m_list.GetListIndex(point);
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0)
    return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
}

// The mark can rest on a row that is no longer highlighted, so it counts only while selected. With
// the mark on row 4 and rows 2 and 6 selected, the answer is 2; with no selection it is -1.
int CProjectControlPointsDlg::EditedRow() const
{
  const int mark = m_list.GetSelectionMark();
  if (mark >= 0 && (m_list.GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED))
    return mark;
  return m_list.GetNextItem(-1, LVNI_SELECTED);
}

void CProjectControlPointsDlg::OnAdd()
{
  jp_Calvoro::CStdTransform* t = Transform();
  if (!t)
    return;
  morvath_CalibrationPoint point{};
  // Zero is a valid coordinate, so the zeros left by the braces above are replaced with the unset
  // value.
  point.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.local = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_ENTERED;
  velmora::CEditControlPointDlg dialog;
  // The dialog works on this local point, so Cancel leaves the transform as it was.
  dialog.m_pPoint = &point;
  if (dialog.DoModal() != IDOK)
    return;
  morvath_Error error{};
  t->AddPoint(&point, &error);
  // The count comes from the transform instead of being raised by one, so the rows match the
  // points it holds.
  m_list.SetItemCountEx(t->NumberOfPoints());
  m_list.RefreshItemList();
  m_list.Invalidate();
}

void CProjectControlPointsDlg::OnEdit()
{
  jp_Calvoro::CStdTransform* t = Transform();
  const int row = EditedRow();
  const int index = t && row >= 0 ? PointOfRow(row) : -1;
  if (index < 0)
    return;
  morvath_CalibrationPoint point{};
  // Edits a copy, which reaches the transform only after OK.
  t->GetNthPoint(index, &point);
  velmora::CEditControlPointDlg dialog;
  dialog.m_pPoint = &point;
  if (dialog.DoModal() != IDOK)
    return;
  morvath_Error error{};
  t->SetNthPoint(index, &point, &error);
  m_list.RefreshItemList();
  MarkPoint(index);
  m_list.Invalidate();
}

void CProjectControlPointsDlg::OnDoubleClick(NMHDR*, LRESULT* result)
{
  OnEdit();
  *result = 0;
}

void CProjectControlPointsDlg::OnDelete()
{
  jp_Calvoro::CStdTransform* t = Transform();
  if (!t || m_list.GetSelectedCount() == 0)
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_CP_CONFIRM_DELETE), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // All selected rows are turned into point indices before the first deletion, while the list's
  // order still matches the transform.
  std::vector<int> points;
  int lastRow = -1;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  while (pos) {
    const int row = m_list.GetNextSelectedItem(pos);
    lastRow = row;
    const int point = PointOfRow(row);
    if (point >= 0)
      points.push_back(point);
  }
  // Selection belongs to rows, so without this the rows that move up would appear highlighted.
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  // Highest index first: each deletion leaves the indices still to delete where they were.
  std::sort(points.begin(), points.end(), std::greater<int>());
  for (int point : points) {
    morvath_Error error{};
    t->DeleteNthPoint(point, &error);
  }
  const int count = t->NumberOfPoints();
  m_list.SetItemCountEx(count);
  m_list.RefreshItemList();
  m_list.Invalidate();
  if (count > 0) {
    // Selects the row that now stands where the lowest deleted one was, or the last row: deleting
    // rows 2, 5 and 9 of 10 leaves 7, and 9 becomes 6.
    const int row = lastRow < count ? lastRow : count - 1;
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
    m_list.SetSelectionMark(row);
    m_list.SetFocus();
  }
}

void CProjectControlPointsDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  if (m_list.GetItemCount() == 0)
    return;
  const auto* click = reinterpret_cast<NMLISTVIEW*>(header);
  const int mark = m_list.GetSelectionMark();
  // The mark is a row, so it is turned into a point before the sort changes which point that row
  // shows.
  const int point = mark >= 0 ? PointOfRow(mark) : -1;
  // The list's states stay with the rows, not with the points the rows show: the highlighted
  // points are highlighted again in their new rows (every one, and only those), and the mark and
  // the focus follow the marked point.
  std::vector<int> highlighted;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_list.GetNextItem(row, LVNI_SELECTED))
    if (const int shown = PointOfRow(row); shown >= 0)
      highlighted.push_back(shown);
  // The added 1 turns the clicked subitem into the sort's column number: the description, subitem
  // 1, is column 2.
  m_list.SortItemList(this, click->iSubItem + 1, INT_MAX);
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (const int shown : highlighted)
    if (const int row = m_list.GetListIndex(shown); row >= 0)
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  if (const int row = point >= 0 ? m_list.GetListIndex(point) : -1; row >= 0) {
    // Sets focus without selection, so a marked point that was not highlighted does not become so.
    m_list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
  }
  m_list.Invalidate();
}
