/*
 * Lists the placements of a road's templates and edits one of them at a time. The list can be
 * sorted, so a row number is not a placement number: GetItemIndex turns a row into the placement's
 * index in the road, and m_current and m_selection hold such indices. Cell texts are made on
 * request from the road, while sorting uses separate keys. The editor writes to the road itself on
 * OK, and the page then refills its list, as it also does after a deletion and whenever it becomes
 * active.
 */
#include "velmora/dialogs/RoadTemplatePlacementDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/SortedListSupport.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "zentha/GeoTypes.h"

#include <cstdlib>

namespace {

// In the order of the side values 1, 2 and 3, so a row of the side box is the side minus one.
// Reordering this array would change which side OnOK stores.
constexpr UINT kSideNames[] = {IDS_RT_LEFT, IDS_RT_RIGHT, IDS_RT_LEFT_RIGHT};

// Any value other than 1 or 2 reads as both sides.
CString SideText(int side)
{
  return velmora::ResourceString(side == 1 ? IDS_RT_LEFT : side == 2 ? IDS_RT_RIGHT : IDS_RT_LEFT_RIGHT);
}

} // namespace

// --- The placement editor ---

CRoadTemplatePlacementEditorDlg::CRoadTemplatePlacementEditorDlg(CGeoRoad* road, CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_PLACEMENT_EDITOR, parent), m_station(GEO_UNSET), m_road(road), m_units(units)
{
}

CRoadTemplatePlacementEditorDlg::~CRoadTemplatePlacementEditorDlg() = default;

void CRoadTemplatePlacementEditorDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RPE_TEMPLATE, m_templates);
  DDX_Control(pDX, IDC_RPE_SIDE, m_sides);
  DDX_StationingControl(pDX, IDC_RPE_STATION, m_stationEdit);
}

BOOL CRoadTemplatePlacementEditorDlg::OnInitDialog()
{
  // Units and station are set before the base call, which runs DoDataExchange and so connects the
  // station control. The two combo boxes can be filled only after it, once they are attached to
  // their windows.
  m_stationEdit.SetUnits(m_units);
  m_stationEdit.m_value = m_station;
  CDialog::OnInitDialog();
  for (UINT name : kSideNames)
    m_sides.AddString(velmora::ResourceString(name));
  // A side outside 1 to 3 leaves the box without a selection, and OnOK then keeps m_side as it
  // came in.
  m_sides.SetCurSel(m_side >= 1 && m_side <= 3 ? m_side - 1 : -1);

  int selection = 0;
  bool found = false;
  CGeoTemplate t;
  const int count = m_road ? m_road->NumberTemplates() : 0;
  for (int i = 0; i < count; ++i) {
    if (!m_road->GetNthTemplate(i, &t))
      continue;
    const int row = m_templates.AddString(t.Name());
    // Names are compared without regard to case, and the first match wins if several templates
    // share a name.
    if (!found && row >= 0 && t.Name().CompareNoCase(m_templateName) == 0) {
      selection = row;
      found = true;
    }
  }
  // A name the road no longer has opens on the first template.
  m_templates.SetCurSel(count > 0 ? selection : -1);
  return TRUE;
}

// All checks come before the first assignment to a member, so a refused OK leaves the inputs as
// they were and the dialog open.
void CRoadTemplatePlacementEditorDlg::OnOK()
{
  if (!UpdateData(TRUE) || !m_road)
    return;
  const double station = m_stationEdit.m_value;
  // Tested before the range so that an empty field gets its own message.
  if (station == GEO_UNSET) {
    AfxMessageBox(velmora::ResourceString(IDS_RT_LOCATION_NOT_DEFINED), MB_ICONSTOP);
    return;
  }
  // Within both the plan and the profile; a station on either bound is inside.
  if (station < m_road->StartStationHorizontal() || station < m_road->StartStationVertical() ||
      station > m_road->EndStationHorizontal() || station > m_road->EndStationVertical()) {
    // The allowed range is the overlap of plan and profile. With a plan from 0 to 500 and a
    // profile from 50 to 450, station 450 is accepted and 460 ends up here.
    AfxMessageBox(velmora::ResourceString(IDS_RT_LOCATION_BEYOND_EXTENTS), MB_ICONSTOP);
    return;
  }
  const int side = m_sides.GetCurSel();
  if (side >= 0 && side <= 2)
    m_side = side + 1;
  const int row = m_templates.GetCurSel();
  CGeoTemplate t;
  // The list holds the road's templates in road order, so its rows are template indices.
  if (row >= 0 && m_road->GetNthTemplate(row, &t))
    m_templateName = t.Name();
  m_station = station;
  // A negative index adds a placement; any other index overwrites that one.
  if (m_index < 0)
    m_road->AddTemplateApplication(m_templateName, station, m_side);
  else
    m_road->SetNthTemplateApplication(m_index, m_templateName, station, m_side);
  CDialog::OnOK();
}

// --- The placement page ---

BEGIN_MESSAGE_MAP(CRoadTemplatePlacementDlg, CPropertyPage)
ON_BN_CLICKED(IDC_RTP_NEW, &CRoadTemplatePlacementDlg::OnNew)
ON_BN_CLICKED(IDC_RTP_EDIT, &CRoadTemplatePlacementDlg::OnEdit)
ON_BN_CLICKED(IDC_RTP_DELETE, &CRoadTemplatePlacementDlg::OnDelete)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_RTP_LIST, &CRoadTemplatePlacementDlg::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_RTP_LIST, &CRoadTemplatePlacementDlg::OnItemChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_RTP_LIST, &CRoadTemplatePlacementDlg::OnColumnClick)
ON_NOTIFY(NM_DBLCLK, IDC_RTP_LIST, &CRoadTemplatePlacementDlg::OnListDoubleClick)
END_MESSAGE_MAP()

CRoadTemplatePlacementDlg::CRoadTemplatePlacementDlg() : CPropertyPage(IDD_TEMPLATE_PLACEMENT) {}

CRoadTemplatePlacementDlg::~CRoadTemplatePlacementDlg() = default;

// Columns count from 1 here while list sub-items count from 0, so OnGetDispInfo adds one. The
// returned CString is built before the local buffer goes out of scope.
CString CRoadTemplatePlacementDlg::CellText(const CGeoTemplateApplication& a, int column, const CQuantityUnits& units)
{
  wchar_t text[65] = {};
  switch (column) {
  case 1:
    return units.FormatStationing(a.station, units.HDistPrecision(), text, 65);
  case 2:
    return a.templateName;
  case 3:
    return SideText(a.side);
  default:
    return CString();
  }
}

CString CRoadTemplatePlacementDlg::SortKey(const CGeoTemplateApplication& a, int column)
{
  CString key;
  switch (column) {
  case 1:
    // The key is the raw station, not the displayed text, so stations that look alike after
    // rounding still sort correctly. It must be compared as a number: as plain text, 1000 would
    // come before 200.
    key.Format(L"%0.12lf", a.station);
    break;
  case 2:
    return a.templateName;
  case 3:
    key.Format(L"%i", a.side);
    break;
  default:
    break;
  }
  return key;
}

int CRoadTemplatePlacementDlg::CompareKeys(int column, const CString* a, const CString* b)
{
  // The sign of the column is ignored, so a negative column uses the same comparison as its
  // positive twin. This function does not reverse the result itself.
  switch (std::abs(column)) {
  case 1:
    return velmora::dialogs::CompareNumberKeys(*a, *b);
  case 2:
    return a->CompareNoCase(*b);
  case 3:
    return velmora::dialogs::CompareIntegerKeys(*a, *b);
  default:
    return a->Compare(*b);
  }
}

// Static because the list helpers call it through a plain function pointer; data is the page that
// Refill passed as this. The item is a placement index, not a row, and one that cannot be read
// sorts as empty text.
CString CRoadTemplatePlacementDlg::SortText(const void* data, int item, int column)
{
  const auto* self = static_cast<const CRoadTemplatePlacementDlg*>(data);
  CGeoTemplateApplication a;
  if (!self || !self->m_road || !self->m_road->GetNthTemplateApplication(item, a))
    return CString();
  return SortKey(a, column);
}

void CRoadTemplatePlacementDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RTP_LIST, m_list);
}

BOOL CRoadTemplatePlacementDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, velmora::ResourceString(IDS_RT_COLUMN_STATION), LVCFMT_LEFT, 80);
  // The name column takes what the two 80 pixel columns and a vertical scroll bar leave. In a
  // client area 500 wide with a 17 pixel scroll bar, that is 500 - 17 - 160 = 323.
  m_list.InsertColumn(1, velmora::ResourceString(IDS_RT_COLUMN_NAME), LVCFMT_LEFT,
                      client.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 160);
  m_list.InsertColumn(2, velmora::ResourceString(IDS_RT_COLUMN_APPLIED), LVCFMT_LEFT, 80);
  return TRUE;
}

BOOL CRoadTemplatePlacementDlg::OnSetActive()
{
  // The list is filled here and not in OnInitDialog, so each return to the page shows the road as
  // it is now. Old selection indices may no longer fit and are dropped first.
  m_selection.Clear();
  Refill(-1);
  return CPropertyPage::OnSetActive();
}

void CRoadTemplatePlacementDlg::Refill(int current)
{
  m_current = current;
  velmora::dialogs::RefillSorted(m_list, m_road ? m_road->NumberTemplateApplications() : 0,
                                 &CRoadTemplatePlacementDlg::SortText, &CRoadTemplatePlacementDlg::CompareKeys, this,
                                 m_sortColumn, current);
}

void CRoadTemplatePlacementDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  *result = 0;
  // The row is translated to a placement index first; using iItem directly would show the wrong
  // placement once the list is sorted.
  CGeoTemplateApplication a;
  if (m_road && m_units && m_road->GetNthTemplateApplication(m_list.GetItemIndex(info->item.iItem), a))
    velmora::dialogs::FillDispInfo(*info, CellText(a, info->item.iSubItem + 1, *m_units));
}

void CRoadTemplatePlacementDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  m_selection.Apply(*reinterpret_cast<NMLISTVIEW*>(header), m_list, m_current);
}

void CRoadTemplatePlacementDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  // The helper returns the sort column now in force. It has to be stored, because Refill sorts by
  // m_sortColumn.
  m_sortColumn = velmora::dialogs::SortByClick(m_list, this, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem,
                                               m_sortColumn, m_current);
}

void CRoadTemplatePlacementDlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  OnEdit();
}

void CRoadTemplatePlacementDlg::OnNew()
{
  if (!m_road)
    return;
  CRoadTemplatePlacementEditorDlg editor(m_road, m_units, this);
  editor.m_index = -1;
  editor.m_station = GEO_UNSET;
  editor.m_side = 3;
  if (editor.DoModal() == IDOK) {
    m_selection.Clear();
    // The new placement is the last in the road whatever row it sorts to. If there were four, the
    // count is now five and index 4 becomes current.
    Refill(m_road->NumberTemplateApplications() - 1);
  }
  m_list.SetFocus();
}

void CRoadTemplatePlacementDlg::OnEdit()
{
  const int row = m_list.GetSelectionMark();
  if (!m_road || row < 0)
    return;
  // The placement index is taken before the editor opens and reused for the refill, since a
  // changed station can move the placement to another row.
  const int index = m_list.GetItemIndex(row);
  CGeoTemplateApplication a;
  if (!m_road->GetNthTemplateApplication(index, a))
    return;
  CRoadTemplatePlacementEditorDlg editor(m_road, m_units, this);
  editor.m_index = index;
  editor.m_templateName = a.templateName;
  editor.m_station = a.station;
  editor.m_side = a.side;
  if (editor.DoModal() == IDOK)
    Refill(index);
  m_list.SetFocus();
}

void CRoadTemplatePlacementDlg::OnDelete()
{
  if (!m_road || m_selection.Empty())
    return;
  // Highest index first, because each deletion shifts the placements after it down by one. For 1
  // and 3, deleting 3 leaves 1 in place; starting with 1 would make index 3 mean the former 4.
  for (int index : m_selection.HighestFirst())
    if (m_road->DeleteNthTemplateApplication(index))
      CListSelectionOrder::AdjustAfterDelete(m_current, index);
  m_selection.Clear();
  Refill(-1);
}
