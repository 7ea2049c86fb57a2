#include "velmora/dialogs/RegionsDlg.h"

#include "pemrin/LargeColorDialog.h"
#include "pemrin/ListCtrlIds.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/RegionsResource.h"
#include "zentha/ColorPalette.h"
#include "zentha/Conversions.h"
#include "zentha/EpochTime.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <iterator>

namespace {

// The timer that opens the current region's name for typing once the dialog shows.
constexpr UINT_PTR kEditNameTimer = 68;

struct ColumnSpec {
  const wchar_t* header;
  int width;
};
constexpr ColumnSpec kColumnSpecs[CRegionsDlg::kColumns] = {
    {L"Name", 130},           {L"Type", 60},          {L"Layer", 130},
    {L"Visible", 80},         {L"Color", 80},         {L"Area", 60},
    {L"Ref. Alignment", 130}, {L"Start station", 80}, {L"End station", 80}};
constexpr int kChoiceColumns[] = {CRegionsDlg::kType, CRegionsDlg::kLayer, CRegionsDlg::kVisibleColumn,
                                  CRegionsDlg::kColour, CRegionsDlg::kAlignment};

constexpr const wchar_t* kTypeNames[] = {L"Unknown", L"Cut",       L"Fill", L"Import",
                                         L"Export",  L"Stockpile", L"Waste"};
constexpr const wchar_t* kNoLayerChoice = L"<No layer>";
constexpr const wchar_t* kNone = L"<none>";
constexpr const wchar_t* kFromLayer = L"<from layer>";
constexpr const wchar_t* kSelectColour = L"Select color...";
constexpr std::uint16_t kNoLayer = 0xFFFF;

const wchar_t* TypeName(std::uint8_t type)
{
  return type >= 1 && type < std::size(kTypeNames) ? kTypeNames[type] : kTypeNames[0];
}

} // namespace

BEGIN_MESSAGE_MAP(CRegionsDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_REGIONS_NEW, &CRegionsDlg::OnNew)
ON_BN_CLICKED(IDC_REGIONS_COPY, &CRegionsDlg::OnCopy)
ON_BN_CLICKED(IDC_REGIONS_DELETE, &CRegionsDlg::OnDelete)
ON_BN_CLICKED(IDC_REGIONS_ALL_VISIBLE, &CRegionsDlg::OnAllVisible)
ON_BN_CLICKED(IDC_REGIONS_ALL_HIDDEN, &CRegionsDlg::OnAllHidden)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_REGIONS_LIST, &CRegionsDlg::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_REGIONS_LIST, &CRegionsDlg::OnItemChanged)
ON_NOTIFY(NM_CLICK, IDC_REGIONS_LIST, &CRegionsDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_REGIONS_LIST, &CRegionsDlg::OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_REGIONS_LIST, &CRegionsDlg::OnListClick)
ON_NOTIFY(NM_RDBLCLK, IDC_REGIONS_LIST, &CRegionsDlg::OnListClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_REGIONS_LIST, &CRegionsDlg::OnColumnClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_REGIONS_LIST, &CRegionsDlg::OnListKeyDown)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CRegionsDlg::OnGetChoices)
ON_MESSAGE(V21LM_ENDEDIT, &CRegionsDlg::OnEndEdit)
ON_WM_TIMER()
END_MESSAGE_MAP()

CRegionsDlg::CRegionsDlg(CQJ3File* project, int current, bool editName, CWnd* parent)
    : VU21GenericDlg(IDD_REGIONS, parent), m_project(project), m_current(current), m_editName(editName)
{
}

BOOL CRegionsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The control set's OK and Cancel, which also take Enter and the close box.
  SetOKCancelButtons(IDOK, IDCANCEL);
  m_list.SubclassDlgItem(IDC_REGIONS_LIST, this);
  for (int i = 0; i < kColumns; ++i)
    m_list.InsertColumn(i, kColumnSpecs[i].header, LVCFMT_CENTER, kColumnSpecs[i].width);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.EnableDrawComboFocusArrow(false);
  m_list.SetEditableColumn(kName, true);
  for (int column : kChoiceColumns)
    m_list.SetComboColumn(column, true);
  if (m_current >= static_cast<int>(m_regions.size()))
    m_current = -1;
  Refresh();
  if (m_current >= 0) {
    SelectCurrent();
    if (m_editName)
      SetTimer(kEditNameTimer, 0, nullptr);
  }
  return TRUE;
}

// ----- The list ----------------------------------------------------------------------------------

void CRegionsDlg::Refresh()
{
  m_list.DeleteAllItems();
  m_list.SetItemCount(0);
  // The list shows no selection once its items are gone; the dialog's follows it.
  m_selection.clear();
  const int n = static_cast<int>(m_regions.size());
  if (n > 0) {
    m_list.SetItemCountEx(n, LVSICF_NOINVALIDATEALL);
    m_list.InitialiseItemListEx(&CRegionsDlg::SortTextOf, &CRegionsDlg::CompareTexts,
                                &CRegionsDlg::CellColour);
    // By name, descending, after every change.
    m_list.SortItemList(this, -(kName + 1), INT_MAX);
  }
  m_list.Invalidate();
}

int CRegionsDlg::RowOf(int region) const
{
  return region < 0 ? -1 : m_list.GetListIndex(region);
}

int CRegionsDlg::RegionOf(int row) const
{
  const int region = m_list.GetItemIndex(row);
  return region >= 0 && region < static_cast<int>(m_regions.size()) ? region : -1;
}

void CRegionsDlg::SelectCurrent()
{
  const int row = RowOf(m_current);
  if (row < 0)
    return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  m_list.EnsureVisible(row, FALSE);
  // The list reports the change; a list that did not still has the current region selected.
  AddSelected(m_current);
}

void CRegionsDlg::EditCurrentName()
{
  const int row = RowOf(m_current);
  if (row < 0)
    return;
  m_list.SetFocus();
  m_list.EditSubItemLabel(row, kName);
}

void CRegionsDlg::OnTimer(UINT_PTR id)
{
  if (id != kEditNameTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  KillTimer(kEditNameTimer);
  SelectCurrent();
  EditCurrentName();
}

void CRegionsDlg::AddSelected(int region)
{
  if (region >= 0 && std::find(m_selection.begin(), m_selection.end(), region) == m_selection.end())
    m_selection.push_back(region);
}

void CRegionsDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  *result = 0;
  if (!(change->uChanged & LVIF_STATE))
    return;
  const bool was = (change->uOldState & LVIS_SELECTED) != 0, is = (change->uNewState & LVIS_SELECTED) != 0;
  if (was && !is) {
    if (change->iItem == -1) {
      m_selection.clear();
    } else {
      const int region = RegionOf(change->iItem);
      m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), region), m_selection.end());
    }
  } else if (is && !was) {
    // A virtual list reports a change of every item at once as item -1 (this is also how a range
    // selected in one go arrives: the list sends no separate range notification).
    if (change->iItem == -1) {
      for (int row = 0; row < m_list.GetItemCount(); ++row)
        AddSelected(RegionOf(row));
    } else {
      AddSelected(RegionOf(change->iItem));
    }
  }
}

void CRegionsDlg::OnListClick(NMHDR*, LRESULT* result)
{
  m_current = m_selection.empty() ? -1 : m_selection.back();
  *result = 0;
}

void CRegionsDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  *result = 0;
  if (m_regions.empty())
    return;
  m_list.SortItemList(this, click->iSubItem + 1, INT_MAX);
  m_list.Invalidate();
}

void CRegionsDlg::OnListKeyDown(NMHDR*, LRESULT* result)
{
  *result = 1;
}

void CRegionsDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  *result = 0;
  const int region = RegionOf(info->item.iItem);
  if (!(info->item.mask & LVIF_TEXT) || region < 0 || !info->item.pszText || info->item.cchTextMax <= 0)
    return;
  const CString text = CellText(region, info->item.iSubItem);
  wcsncpy(info->item.pszText, text, static_cast<size_t>(info->item.cchTextMax - 1));
  info->item.pszText[info->item.cchTextMax - 1] = 0;
}

// ----- Texts -------------------------------------------------------------------------------------

CString CRegionsDlg::LayerText(const CQJ3Region& region, const wchar_t* none) const
{
  if (region.layer == kNoLayer || !m_project || region.layer >= m_project->NumberOfLayers())
    return none;
  const wchar_t* name = m_project->LayerName(region.layer);
  return name ? name : L"";
}

// The name of the alignment a region refers to; "<none>" without one, and for an id that no
// alignment of the project holds any longer (a TIN, plane or grid may hold it since).
CString CRegionsDlg::AlignmentText(const CQJ3Region& region) const
{
  if (!(region.flags & kReferenceAlignmentSet) || region.spare == kNoAlignment || !m_project)
    return kNone;
  const std::uint16_t position = m_project->PositionOfIdInKind(geosurf_Road, region.spare);
  CGeoRoad* road = m_project->Alignment(position);
  return road ? CString(road->Name()) : CString(kNone);
}

double CRegionsDlg::AreaOf(const CQJ3Region& region) const
{
  CGeoPolyLine line;
  if (region.vertices.size() >= 2)
    CQJ3File::RegionToGeoPolyline(region, line);
  // An outline that encloses nothing (fewer than three vertices) has no area: 0, not unset.
  const double area = line.ClosedArea();
  return area == GEO_UNSET ? 0.0 : area;
}

CString CRegionsDlg::CellText(int index, int column) const
{
  if (index < 0 || index >= static_cast<int>(m_regions.size()))
    return CString();
  const CQJ3Region& region = m_regions[static_cast<size_t>(index)];
  switch (column) {
  case kName:
    return region.name;
  case kType:
    return TypeName(TypeOf(region));
  case kLayer:
    return LayerText(region, kNone);
  case kVisibleColumn:
    return region.state == kVisible ? L"Yes" : region.state == kHidden ? L"No" : L"As per layer";
  case kColour:
    return (region.flags & kOwnColour) ? L"" : kFromLayer;
  case kArea: {
    const CQuantityUnits* units = CQuantityUnits::Instance();
    wchar_t buffer[64] = {};
    if (units)
      units->FormatArea(AreaOf(region), 1, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
  }
  case kAlignment:
    return AlignmentText(region);
  default:
    return CString(); // the stations are not kept for regions
  }
}

CString CRegionsDlg::SortText(int index, int column) const
{
  if (index < 0 || index >= static_cast<int>(m_regions.size()))
    return CString();
  const CQJ3Region& region = m_regions[static_cast<size_t>(index)];
  switch (column) {
  case kLayer:
    return LayerText(region, kNoLayerChoice);
  case kVisibleColumn:
    return region.state == kAsPerLayer ? L"As per layer" : region.state == kVisible ? L"Yes" : L"No";
  case kArea: {
    CString text;
    text.Format(L"%0.2f", AreaOf(region));
    return text;
  }
  case kName:
  case kType:
  case kColour:
  case kAlignment:
    return CellText(index, column);
  default:
    return CString();
  }
}

CString CRegionsDlg::SortTextOf(const void* data, int item, int column)
{
  const auto* self = static_cast<const CRegionsDlg*>(data);
  return self ? self->SortText(item, column - 1) : CString();
}

int CRegionsDlg::CompareTexts(int column, const CString* a, const CString* b)
{
  if (column == kArea + 1) {
    // An area that is no number ("nan", from an outline a project file holds so) sorts after
    // every number: compared as equal to all of them, it would leave the sort without one order.
    const double x = std::wcstod(*a, nullptr), y = std::wcstod(*b, nullptr);
    if (std::isnan(x) || std::isnan(y))
      return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return a->CompareNoCase(*b);
}

bool CRegionsDlg::CellColour(const void* data, int row, int column, COLORREF& colour)
{
  const auto* self = static_cast<const CRegionsDlg*>(data);
  if (!self || column != kColour || !self->m_project)
    return false;
  const int region = self->RegionOf(row);
  if (region < 0 || !(self->m_regions[static_cast<size_t>(region)].flags & kOwnColour))
    return false;
  colour = self->m_project->GetColorPalette()[self->m_regions[static_cast<size_t>(region)].colorIndex];
  return true;
}

std::vector<CString> CRegionsDlg::Choices(int column) const
{
  std::vector<CString> choices;
  switch (column) {
  case kType:
    choices.assign(std::begin(kTypeNames), std::end(kTypeNames));
    break;
  case kLayer:
    choices.emplace_back(kNoLayerChoice);
    for (std::uint16_t l = 0; m_project && l < m_project->NumberOfLayers(); ++l) {
      const wchar_t* name = m_project->LayerName(l);
      choices.emplace_back(name ? name : L"");
    }
    break;
  case kVisibleColumn:
    choices = {L"Yes", L"No", L"As per layer"};
    break;
  case kColour:
    choices = {kFromLayer, kSelectColour};
    break;
  case kAlignment:
    choices.emplace_back(kNone);
    for (std::uint16_t a = 0; m_project && a < m_project->NumberOfAlignments(); ++a) {
      CGeoRoad* road = m_project->Alignment(a);
      choices.emplace_back(road ? road->Name() : CString());
    }
    break;
  default:
    break;
  }
  return choices;
}

// ----- In-place editing --------------------------------------------------------------------------

LRESULT CRegionsDlg::OnGetChoices(WPARAM column, LPARAM list)
{
  auto* choices = reinterpret_cast<CStringList*>(list);
  if (!choices)
    return 0;
  choices->RemoveAll();
  // Only while the keyboard focus is inside the dialog.
  CWnd* focus = GetFocus();
  if (!focus)
    return 0;
  CRect focusRect, dialogRect;
  focus->GetWindowRect(&focusRect);
  GetWindowRect(&dialogRect);
  if (!dialogRect.PtInRect(focusRect.TopLeft()))
    return 0;
  for (const CString& choice : Choices(static_cast<int>(column)))
    choices->AddTail(choice);
  return 0;
}

void CRegionsDlg::ApplyText(CQJ3Region& region, const wchar_t* text)
{
  // A cancelled edit (no text) and an empty one keep the name.
  if (text && *text)
    region.name = text;
}

void CRegionsDlg::ApplyChoice(CQJ3Region& region, int column, int k)
{
  switch (column) {
  case kType:
    SetType(region, static_cast<std::uint8_t>(k));
    break;
  case kLayer:
    region.layer = k == 0 ? kNoLayer : static_cast<std::uint16_t>(k - 1);
    break;
  case kVisibleColumn:
    region.state = k == 0 ? kVisible : k == 1 ? kHidden : kAsPerLayer;
    break;
  case kColour:
    if (k == 0) {
      region.flags &= ~kOwnColour;
    } else {
      COLORREF chosen = 0;
      const COLORREF start = m_project ? m_project->GetColorPalette()[region.colorIndex] : RGB(255, 255, 255);
      if (PickColour(start, chosen)) {
        region.flags |= kOwnColour;
        region.colorIndex = qelv_util::ColorPalette().FindClosestColor(chosen);
      }
    }
    break;
  case kAlignment:
    if (k == 0) {
      region.flags &= ~kReferenceAlignmentSet;
      region.spare = kNoAlignment;
    } else if (m_project) {
      const std::uint16_t entry =
          m_project->ChildSurfaceIndex(geosurf_Road, static_cast<std::uint16_t>(k - 1));
      if (const CQJ3Surface* surface = m_project->Surface(entry)) {
        region.flags |= kReferenceAlignmentSet;
        region.spare = surface->Id();
      }
    }
    break;
  default:
    break;
  }
}

LRESULT CRegionsDlg::OnEndEdit(WPARAM control, LPARAM info)
{
  const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(info);
  if (control != IDC_REGIONS_LIST || !edit)
    return 0;
  // The edit names the row it was over, which an arrow key may have moved away from the region
  // clicked last: that row's region is the one edited, and the current one afterwards.
  if (const int edited = RegionOf(edit->item.iItem); edited >= 0)
    m_current = edited;
  if (m_current >= 0 && m_current < static_cast<int>(m_regions.size())) {
    CQJ3Region& region = m_regions[static_cast<size_t>(m_current)];
    const int column = edit->item.iSubItem;
    if (column == kName) {
      ApplyText(region, edit->item.pszText);
    } else if (edit->item.mask & LVIF_PARAM) {
      // A choice applies only when it names one of the column's entries, and the text the
      // in-place list ended with is that entry's (a list left with Escape, or without a choice,
      // changes nothing: a region never takes a layer or type outside its lists).
      const int k = static_cast<int>(edit->item.lParam);
      const std::vector<CString> choices = Choices(column);
      if (k >= 0 && k < static_cast<int>(choices.size()) &&
          (!edit->item.pszText || choices[static_cast<size_t>(k)] == edit->item.pszText))
        ApplyChoice(region, column, k);
    }
  }
  Refresh();
  SelectCurrent();
  return 0;
}

bool CRegionsDlg::PickColour(COLORREF start, COLORREF& chosen)
{
  CLargeColorDialog dialog(start, this);
  if (dialog.DoModal() != IDOK)
    return false;
  chosen = dialog.GetColor();
  return true;
}

// ----- Buttons -----------------------------------------------------------------------------------

std::uint16_t CRegionsDlg::DrawRandomId()
{
  return _random_uint16();
}

std::uint16_t CRegionsDlg::UnusedId()
{
  // Ids tie a region to what machines report about it: a new one never repeats another's. The
  // draws stop after a bound (every id but 0 could be taken); the first free id then serves.
  for (int attempt = 0; attempt < 1 << 16; ++attempt) {
    const std::uint16_t id = DrawRandomId();
    if (id != 0 &&
        std::none_of(m_regions.begin(), m_regions.end(), [id](const CQJ3Region& r) { return r.id == id; }))
      return id;
  }
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id)
    if (std::none_of(m_regions.begin(), m_regions.end(), [id](const CQJ3Region& r) { return r.id == id; }))
      return static_cast<std::uint16_t>(id);
  return 0;
}

void CRegionsDlg::AppendAndEdit(CQJ3Region region)
{
  region.id = UnusedId();
  region.creationTime = _currentjavatime();
  m_regions.push_back(std::move(region));
  Refresh();
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_selection.clear();
  m_current = static_cast<int>(m_regions.size()) - 1;
  SelectCurrent();
  EditCurrentName();
}

void CRegionsDlg::OnNew()
{
  AppendAndEdit(CQJ3Region());
}

void CRegionsDlg::OnCopy()
{
  if (m_selection.size() != 1 || m_selection.front() < 0 ||
      m_selection.front() >= static_cast<int>(m_regions.size()))
    return;
  // The one selected region (the current one, unless the keyboard moved the selection since).
  m_current = m_selection.front();
  CQJ3Region copy = m_regions[static_cast<size_t>(m_current)];
  copy.name.Empty();
  AppendAndEdit(std::move(copy));
}

bool CRegionsDlg::ConfirmDeletion()
{
  return AfxMessageBox(L"Confirm deletion of this region?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CRegionsDlg::OnDelete()
{
  if (m_selection.empty() || !ConfirmDeletion())
    return;
  std::vector<int> doomed = m_selection;
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // From the highest index down: earlier deletions do not move the later ones.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(m_regions.size()))
      m_regions.erase(m_regions.begin() + *it);
  m_selection.clear();
  m_current = -1;
  Refresh();
}

void CRegionsDlg::SetAllVisibility(std::uint16_t visibility)
{
  if (m_regions.empty())
    return;
  for (CQJ3Region& region : m_regions)
    region.state = visibility;
  Refresh();
}
