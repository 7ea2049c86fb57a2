/*
 * Shows the project's grids in two virtual lists, groups of grids above and the grids of the
 * selected group below, with pages that display, picture and compare them. Three numberings meet
 * here: the list index into m_surfaces, the member position within the selected group, and the
 * row, which depends on the sorting. Notifications arrive with rows and are turned into members
 * and then list indices before a grid is touched. m_selection holds the selected rows, while
 * m_groups.m_selectedMember is the grid the pages follow, and the two can differ after keyboard
 * moves. Subscriptions to site updates are settled in OnOK.
 */
#include "velmora/dialogs/GridsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/ListViewRange.h"
#include "project/LN3File.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/views/PlanWnd.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/GridSurfaceComparisonDlg.h"
#include "velmora/dialogs/GridSurfaceDisplayPictureDlg.h"
#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"
#include "velmora/resources/GridSurfacesResource.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

namespace {

// Zero-based display columns, as CellText and the label edits use them; the sorting counts columns
// from one.
constexpr int kNameColumn = 0;
constexpr int kLayerColumn = 2;
constexpr int kTextLength = 65;

// Gives null both for a null entry and for an entry whose child is not a CGeoZGrid, so callers
// need one check.
CGeoZGrid* GridOf(const CQJ3Surface* entry)
{
  return entry ? dynamic_cast<CGeoZGrid*>(entry->Child()) : nullptr;
}

} // namespace

// Right clicks and double clicks share the plain click handlers, so they move the pages too.
// Selecting with the keyboard arrives as an item change, which updates m_selection and the buttons
// but leaves the pages where they are.
BEGIN_MESSAGE_MAP(CGridsDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_GS_COPY, &CGridsDlg::OnCopy)
ON_BN_CLICKED(IDC_GS_DELETE, &CGridsDlg::OnDelete)
ON_BN_CLICKED(IDC_GS_SET_CURRENT, &CGridsDlg::OnSetCurrent)
ON_BN_CLICKED(IDC_GS_COMPARE, &CGridsDlg::OnCompare)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_GS_GRIDS, &CGridsDlg::OnGridColumnClick)
ON_NOTIFY(NM_CLICK, IDC_GS_GRIDS, &CGridsDlg::OnGridClick)
ON_NOTIFY(NM_DBLCLK, IDC_GS_GRIDS, &CGridsDlg::OnGridClick)
ON_NOTIFY(NM_RCLICK, IDC_GS_GRIDS, &CGridsDlg::OnGridClick)
ON_NOTIFY(NM_RDBLCLK, IDC_GS_GRIDS, &CGridsDlg::OnGridClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_GS_GRIDS, &CGridsDlg::OnKeyDown)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_GS_GRIDS, &CGridsDlg::OnGridItemChanged)
ON_NOTIFY(LVN_ODSTATECHANGED, IDC_GS_GRIDS, &CGridsDlg::OnGridRangeChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_GS_GRIDS, &CGridsDlg::OnGridDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_GS_GROUPS, &CGridsDlg::OnGroupColumnClick)
ON_NOTIFY(NM_CLICK, IDC_GS_GROUPS, &CGridsDlg::OnGroupClick)
ON_NOTIFY(NM_DBLCLK, IDC_GS_GROUPS, &CGridsDlg::OnGroupClick)
ON_NOTIFY(NM_RCLICK, IDC_GS_GROUPS, &CGridsDlg::OnGroupClick)
ON_NOTIFY(NM_RDBLCLK, IDC_GS_GROUPS, &CGridsDlg::OnGroupClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_GS_GROUPS, &CGridsDlg::OnKeyDown)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_GS_GROUPS, &CGridsDlg::OnGroupItemChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_GS_GROUPS, &CGridsDlg::OnGroupDispInfo)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CGridsDlg::OnGetChoices)
ON_MESSAGE(V21LM_ENDEDIT, &CGridsDlg::OnEndEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGridsDlg::CGridsDlg(CQJ3File* project, CWnd* parent)
    : VU21GenericDlg(IDD_GRIDS, parent), CSurfaceListDlgBase(project, geosurf_Grid)
{
  m_display = std::make_unique<CGridSurfaceDisplayPropertiesDlg>(this);
  m_picture = std::make_unique<CGridSurfaceDisplayPictureDlg>(this);
  m_comparison = std::make_unique<CGridSurfaceComparisonDlg>(this);
  // The size of a sort key is a column counted from one, so 2 is the creation time here.
  // CompareSortTexts drops the sign before it picks a comparison.
  m_sortKey = -2;
}

CGridsDlg::~CGridsDlg() = default;

// ----- Grids of the working list --------------------------------------------------------------------

std::vector<CGeoZGrid*> CGridsDlg::WorkingGrids() const
{
  // Entries without a grid stay in as null, so that a position in this vector equals the list
  // index in m_surfaces. The groups built from it store those indices, and leaving out nulls would
  // shift them.
  std::vector<CGeoZGrid*> grids;
  grids.reserve(m_surfaces.size());
  for (const auto& entry : m_surfaces)
    grids.push_back(GridOf(entry.get()));
  return grids;
}

CGeoZGrid* CGridsDlg::GridAt(int index) const
{
  return GridOf(Entry(index));
}

CGeoZGrid* CGridsDlg::SelectedGrid() const
{
  return GridAt(m_groups.MemberIndex(m_groups.m_selectedMember));
}

std::vector<int> CGridsDlg::SelectedIndices() const
{
  // Rows that lead to no list index are dropped, so the result can be shorter than m_selection.
  // The order of m_selection is kept.
  std::vector<int> indices;
  for (int item : m_selection) {
    const int index = ListIndexOfItem(item);
    if (index >= 0)
      indices.push_back(index);
  }
  return indices;
}

// Goes from row to member to list index. If row 0 shows member 2 after sorting, and member 2 of
// the group is surface 7, the result is 7. Before the list window exists a row counts as the
// member itself.
int CGridsDlg::ListIndexOfItem(int item) const
{
  if (item < 0)
    return -1;
  const int member = m_gridList.m_hWnd ? m_gridList.GetItemIndex(item) : item;
  return m_groups.MemberIndex(member);
}

// The reverse of ListIndexOfItem, from list index to member to row; -1 when the selected group
// does not hold the surface.
int CGridsDlg::ItemOfListIndex(int index) const
{
  const int member = m_groups.MemberOf(index);
  if (member < 0)
    return -1;
  return m_gridList.m_hWnd ? m_gridList.GetListIndex(member) : member;
}

// ----- Texts ----------------------------------------------------------------------------------------

CString CGridsDlg::CellText(int index, int column) const
{
  const CQJ3Surface* entry = Entry(index);
  CGeoZGrid* grid = GridOf(entry);
  // A row can be asked for after its entry has gone or when it has no grid; it then reads as
  // empty.
  if (!entry || !grid)
    return CString();
  CString text;
  wchar_t buffer[kTextLength] = {};
  switch (column) {
  case 0:
    return entry->Name();
  case 1:
    return CreatedText(grid->Created());
  case 2:
    return LayerText(entry->Layer());
  case 3:
    return CreatedText(grid->LastCellUpdate());
  case 4:
    text.Format(L"%i", static_cast<int>(grid->DataCount()));
    return text;
  case 5:
    return CQuantityUnits::Instance()->FormatArea(grid->DataArea(), 2, buffer, kTextLength);
  default:
    return text;
  }
}

// Columns count from one here, so the layer, display column 2, is case 3. Times and counts are
// given as plain numbers and the area without the user's unit, so that the order does not depend
// on how the cells are formatted.
CString CGridsDlg::SortText(int index, int column) const
{
  const CQJ3Surface* entry = Entry(index);
  CGeoZGrid* grid = GridOf(entry);
  if (!entry || !grid)
    return CString();
  CString text;
  switch (column) {
  case 1:
    return entry->Name();
  case 2:
    text.Format(L"%lld", static_cast<long long>(grid->Created()));
    return text;
  case 3:
    return LayerText(entry->Layer());
  case 4:
    text.Format(L"%lld", static_cast<long long>(grid->LastCellUpdate()));
    return text;
  case 5:
    text.Format(L"%i", static_cast<int>(grid->DataCount()));
    return text;
  case 6:
    text.Format(L"%0.3f", grid->DataArea());
    return text;
  default:
    return text;
  }
}

CString CGridsDlg::SortTextOf(const void* dialog, int item, int column)
{
  // The list hands its tag, a member position of the selected group.
  const auto* self = static_cast<const CGridsDlg*>(dialog);
  return self ? self->SortText(self->m_groups.MemberIndex(item), column) : CString();
}

int CGridsDlg::CompareSortTexts(int column, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  // The cases have to match those of SortText: names and layers compare as text without regard to
  // case, times and counts as integers.
  switch (std::abs(column)) {
  case 1:
  case 3:
    return CompareNoCase(*a, *b);
  case 2:
  case 4:
  case 5:
    return CompareInteger(*a, *b);
  case 6: {
    // Differences below 0.01 count as equal: 12.503 against 12.500 gives 0.3, cut to 0. The cut
    // value is still a double, so a large difference cannot overflow an integer before its sign is
    // taken.
    const double d = std::trunc((std::wcstod(a->GetString(), nullptr) - std::wcstod(b->GetString(), nullptr)) * 100.0);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
  }
  default:
    return 0;
  }
}

CString CGridsDlg::GroupSortTextOf(const void* dialog, int item, int column)
{
  const auto* self = static_cast<const CGridsDlg*>(dialog);
  // Here the item is a group number, not a member position. The group's first grid stands for the
  // whole group, so a group must hold at least one index for front() to be valid.
  if (!self || item < 0 || item >= self->m_groups.GroupCount())
    return CString();
  const CGeoZGrid* first = self->GridAt(self->m_groups.Groups()[static_cast<std::size_t>(item)].front());
  return first ? CGridGroups::SortText(*first, column) : CString();
}

// ----- Groups ---------------------------------------------------------------------------------------

void CGridsDlg::FillGroupList()
{
  // The lists hold no texts of their own: they get a row count and ask for cells through
  // LVN_GETDISPINFO. The count must be set before the sort, and the repaint comes last because
  // LVSICF_NOINVALIDATEALL suppresses the one that setting the count would cause.
  if (!m_groupList.m_hWnd)
    return;
  m_groupList.DeleteAllItems();
  m_groupList.SetItemCountEx(m_groups.GroupCount(), LVSICF_NOINVALIDATEALL);
  m_groupList.InitialiseItemListEx(&CGridsDlg::GroupSortTextOf, &CGridGroups::CompareSortTexts, nullptr);
  if (m_groups.GroupCount() > 0)
    m_groupList.SortItemList(this, m_groupSortKey, INT_MAX);
  m_groupList.Invalidate();
}

void CGridsDlg::FillGridList()
{
  if (!m_gridList.m_hWnd)
    return;
  // The rows are the members of the selected group, so m_groups has to be up to date before this
  // is called.
  const int n = static_cast<int>(m_groups.SelectedMembers().size());
  m_gridList.DeleteAllItems();
  m_gridList.SetItemCountEx(n, LVSICF_NOINVALIDATEALL);
  m_gridList.InitialiseItemListEx(&CGridsDlg::SortTextOf, &CGridsDlg::CompareSortTexts, nullptr);
  if (n > 0)
    m_gridList.SortItemList(this, m_sortKey, INT_MAX);
  m_gridList.Invalidate();
}

// Groups afresh by comparing the grids with one another. The selected rows are dropped first,
// since they mean nothing once the lists are refilled.
void CGridsDlg::RebuildGroups()
{
  m_selection.clear();
  m_groups.BuildByComparability(WorkingGrids(), m_currentIndex);
  m_groups.Clamp(m_currentIndex, static_cast<int>(m_surfaces.size()));
  FillGroupList();
  FillGridList();
}

// Groups by location keys taken earlier instead of comparing the grids anew, then refills both
// lists as the other overload does.
void CGridsDlg::RebuildGroups(const std::vector<GridLocationKey>& keys)
{
  m_selection.clear();
  m_groups.BuildByKeys(WorkingGrids(), keys);
  m_groups.Clamp(m_currentIndex, static_cast<int>(m_surfaces.size()));
  FillGroupList();
  FillGridList();
}

void CGridsDlg::RecollectGroup()
{
  // Does nothing unless exactly one row is selected, so a caller must not clear m_selection
  // beforehand.
  if (m_groups.SelectedMembers().empty() || m_selection.size() != 1)
    return;
  m_groups.Recollect(WorkingGrids());
  FillGridList();
  if (m_groupList.m_hWnd)
    m_groupList.Invalidate();
}

void CGridsDlg::SelectGroupRow()
{
  if (!m_groupList.m_hWnd || m_groups.m_selectedGroup < 0)
    return;
  // The group number is translated to its sorted row. Selecting that row raises an item change,
  // through which OnGroupItemChanged records the group as pending.
  const int row = m_groupList.GetListIndex(m_groups.m_selectedGroup);
  if (row >= 0)
    m_groupList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Takes a member position, not a row, so that a grid can be found again after sorting has moved
// it.
void CGridsDlg::SelectGridRow(int member, bool scroll)
{
  if (!m_gridList.m_hWnd || member < 0)
    return;
  const int row = m_gridList.GetListIndex(member);
  if (row < 0)
    return;
  m_gridList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (scroll)
    m_gridList.EnsureVisible(row, FALSE);
}

// ----- Opening --------------------------------------------------------------------------------------

BOOL CGridsDlg::OnInitDialog()
{
  // The base class goes first; the list and tab controls must exist before they can be subclassed.
  VU21GenericDlg::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_GS_TABS, this);
  m_tabs.AddDialogToTab(m_display.get(), CString());
  m_tabs.AddDialogToTab(m_picture.get(), CString());
  m_tabs.AddDialogToTab(m_comparison.get(), CString());
  m_tabs.Initialize(2, 0, 2, 2);

  SetUpList(*this, IDC_GS_GRIDS, m_gridList,
            {{IDS_SL_NAME, 130},
             {IDS_SL_CREATED, 130},
             {IDS_SL_LAYER, 130},
             {IDS_GS_LAST_UPDATED, 130},
             {IDS_GS_ACTIVE_CELLS, 80},
             {IDS_GS_ACTIVE_AREA, 80}},
            {kNameColumn}, {kLayerColumn});
  m_groupList.SubclassDlgItem(IDC_GS_GROUPS, this);
  const std::pair<UINT, int> groupColumns[] = {{IDS_GS_ORIGIN_X, 120},    {IDS_GS_ORIGIN_Y, 120},
                                               {IDS_GS_ROTATION, 80},     {IDS_GS_INTERVAL, 80},
                                               {IDS_GS_DIMENSION_X, 80},  {IDS_GS_DIMENSION_Y, 80},
                                               {IDS_SL_TOTAL_AREA, 80}};
  for (int i = 0; i < 7; ++i)
    m_groupList.InsertColumn(i, velmora::ResourceString(groupColumns[i].first), LVCFMT_LEFT, groupColumns[i].second);
  m_groupList.SetExtendedStyle(m_groupList.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // Both keys are set before RebuildGroups, which fills and sorts the lists with them.
  m_sortKey = -2;
  m_groupSortKey = -2;

  // An index outside the list falls back to the first surface. With an empty list it is left as it
  // came.
  if (!m_surfaces.empty() && (m_currentIndex < 0 || m_currentIndex >= static_cast<int>(m_surfaces.size())))
    m_currentIndex = 0;
  RebuildGroups();
  SelectGroupRow();
  // Set after the groups exist, because a member position has a meaning only within the selected
  // group.
  const int member = m_groups.MemberOf(m_currentIndex);
  if (member >= 0) {
    m_groups.m_selectedMember = member;
    SelectGridRow(member, true);
  }

  if (m_picture->PlanWnd() && m_picture->Lines() && m_project) {
    // The line set is emptied before copying, so lines it already held do not stay beside the
    // project's.
    m_picture->Lines()->Reset();
    m_picture->Lines()->CopyQJ3PLines(*m_project, nullptr, lnfile_None, lnfile_AllLayers);
    m_picture->PlanWnd()->SetLineData(m_picture->Lines());
  }
  if (CGeoZGrid* current = GridAt(m_currentIndex)) {
    // No grid is being left on opening, hence the null first argument.
    m_display->SetGrid(nullptr, current, true);
    m_picture->ShowGrid(current, m_picture.get(), false);
  }
  UpdateButtons();
  if (CWnd* compare = GetDlgItem(IDC_GS_COMPARE))
    compare->EnableWindow(FALSE);
  return TRUE;
}

void CGridsDlg::ShowInPages(CGeoZGrid* leave, CGeoZGrid* show)
{
  // The display page is told whether the shown grid is the current one. Two null grids must not
  // match, so a null grid does not count as current.
  const bool current = show && show == GridAt(m_currentIndex);
  m_display->SetGrid(leave, show, current);
  m_picture->ShowGrid(show, m_picture.get(), false);
}

void CGridsDlg::UpdateButtons()
{
  if (!m_hWnd)
    return;
  // The buttons go by the number of selected rows, whereas the pages below go by the selected
  // member. With two rows selected, Copy and Set Current are off and Compare is on, yet the pages
  // can still be in use.
  const std::size_t n = m_selection.size();
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id))
      button->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_GS_COPY, n == 1);
  enable(IDC_GS_SET_CURRENT, n == 1);
  enable(IDC_GS_DELETE, n >= 1);
  enable(IDC_GS_COMPARE, n == 2);
  const bool member = m_groups.m_selectedMember >= 0 && SelectedGrid();
  m_tabs.EnableWindow(member ? TRUE : FALSE);
  const int active = m_tabs.GetActiveTab();
  // The active tab may be -1 or beyond the page list, so it is checked before it is used as an
  // index.
  if (active >= 0 && active < static_cast<int>(m_tabs.getTabDialogs().size()))
    if (VU21TabDialog* page = m_tabs.getTabDialogs()[static_cast<std::size_t>(active)].dialog; page && page->m_hWnd)
      page->EnableWindow(member ? TRUE : FALSE);
}

// ----- The lower list -------------------------------------------------------------------------------

void CGridsDlg::OnGridItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // Changes to text or image also arrive here; just state changes can alter the selection.
  if (!(change->uChanged & LVIF_STATE))
    return;
  TrackItemChanged(change->iItem, change->uOldState, change->uNewState);
  // The buttons follow the number of selected grids also when the keyboard selects them.
  UpdateButtons();
}

void CGridsDlg::OnGridRangeChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* change = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
  // A virtual list reports a selected range, such as a shift-click, in a single notification with
  // its first and last row instead of one per row.
  TrackRangeChanged(change->iFrom, change->iTo, change->uOldState, change->uNewState);
  UpdateButtons();
}

void CGridsDlg::OnGridClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  // Read before m_selectedMember changes, because SelectedGrid resolves through it and the display
  // page needs the grid it is leaving.
  CGeoZGrid* leave = SelectedGrid();
  // The last row in m_selection decides which grid the pages show when several are selected. An
  // empty selection gives -1, and the pages then get null.
  m_groups.m_selectedMember =
      m_selection.empty() ? -1 : (m_gridList.m_hWnd ? m_gridList.GetItemIndex(m_selection.back()) : m_selection.back());
  ShowInPages(leave, SelectedGrid());
  UpdateButtons();
}

void CGridsDlg::OnGridDispInfo(NMHDR* header, LRESULT* result)
{
  *result = 0;
  AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFO*>(header),
                    [this](int index, int column) { return CellText(index, column); });
}

void CGridsDlg::OnGridColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_gridList.GetItemCount() == 0)
    return;
  // The clicked column becomes a column counted from one: a click on Created, subitem 1, sorts by
  // key 2, which is case 2 in SortText.
  m_gridList.SortItemList(this, click->iSubItem + 1, INT_MAX);
  m_gridList.Invalidate();
}

void CGridsDlg::OnKeyDown(NMHDR*, LRESULT* result)
{
  *result = 1;
}

LRESULT CGridsDlg::OnGetChoices(WPARAM column, LPARAM choices)
{
  auto* list = reinterpret_cast<CStringList*>(choices);
  if (list)
    AnswerChoices(*this, static_cast<int>(column), *list, kLayerColumn, -1);
  return 1;
}

LRESULT CGridsDlg::OnEndEdit(WPARAM control, LPARAM info)
{
  if (control != IDC_GS_GRIDS || !info)
    return 0;
  const auto& edit = *reinterpret_cast<const NMLVDISPINFO*>(info);
  // The edit names the row it was over, which an arrow key may have moved away from the grid
  // clicked last; the pages stay with that grid.
  int member = m_groups.m_selectedMember;
  // Translated through the current sorting, since the edit reports a row and not a member.
  if (edit.item.iItem >= 0)
    member = m_gridList.m_hWnd ? m_gridList.GetItemIndex(edit.item.iItem) : edit.item.iItem;
  CQJ3Surface* entry = Entry(m_groups.MemberIndex(member));
  if (!entry)
    return 1;
  bool changed = false;
  // An edit the list started itself (F2, a slow click on the label) arrives without a column:
  // it edited the label, which is the Name cell.
  const int column = edit.item.iSubItem < 0 ? kNameColumn : edit.item.iSubItem;
  // An empty text is not taken, so the grid keeps its name.
  if (column == kNameColumn && edit.item.pszText && *edit.item.pszText) {
    entry->SetName(edit.item.pszText);
    changed = true;
  } else if (column == kLayerColumn) {
    // No chosen entry keeps the layer (see ApplyLayerChoice).
    changed = ApplyLayerChoice(*entry, static_cast<int>(edit.item.lParam));
  }
  if (changed) {
    // A new name or layer can move the row under the current sorting, so the list is sorted again
    // and the row looked up by member.
    FillGridList();
    SelectGridRow(m_groups.m_selectedMember, true);
  }
  return 1;
}

// ----- The upper list -------------------------------------------------------------------------------

void CGridsDlg::OnGroupItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // A virtual list uses item -1 to report a change of every row at once, which names no group.
  if (!(change->uChanged & LVIF_STATE) || change->iItem < 0)
    return;
  // Only the wish is recorded here; OnGroupClick makes the change. A click on the empty area
  // deselects the row first, which leaves -1 for the click that follows.
  if (!(change->uOldState & LVIS_SELECTED) && (change->uNewState & LVIS_SELECTED))
    m_pendingGroup = m_groupList.GetItemIndex(change->iItem);
  else if ((change->uOldState & LVIS_SELECTED) && !(change->uNewState & LVIS_SELECTED))
    m_pendingGroup = -1;
}

void CGridsDlg::OnGroupClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  if (m_pendingGroup < 0 || m_pendingGroup >= m_groups.GroupCount()) {
    if (!m_surfaces.empty())
      SelectGroupRow(); // a group always stays selected
    return;
  }
  // Taken before the group changes, because the member position is looked up in the selected group
  // and would name a different grid afterwards.
  CGeoZGrid* leave = SelectedGrid();
  m_groups.m_selectedGroup = m_pendingGroup;
  m_selection.clear();
  m_groups.m_selectedMember = -1;
  FillGridList();
  m_groupList.Invalidate();
  if (leave) {
    // The old grid is taken out of the pages here, since m_selectedMember is already -1 and
    // OnGridClick below will find no grid to leave.
    m_display->SetGrid(leave, nullptr, false);
    m_picture->ShowGrid(nullptr, m_picture.get(), true);
  }
  // Comparisons made in the former group are dropped with it.
  m_comparison->RemoveGrid(CGridSurfaceComparisonDlg::kAllGrids);
  // Selecting the first row raises an item change that puts it into m_selection, which OnGridClick
  // then reads. Without this step the click would find no selection and show nothing.
  if (m_gridList.GetItemCount() > 0)
    m_gridList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  OnGridClick(header, result);
}

void CGridsDlg::OnGroupDispInfo(NMHDR* header, LRESULT* result)
{
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  // Answers requests for text alone, and only with a usable buffer; a size of 0 would make the
  // terminator below land before its start.
  if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0)
    return;
  const int group = m_groupList.GetItemIndex(info->item.iItem);
  if (group < 0 || group >= m_groups.GroupCount())
    return;
  const CGeoZGrid* first = GridAt(m_groups.Groups()[static_cast<std::size_t>(group)].front());
  const CString text = first ? CGridGroups::CellText(*first, info->item.iSubItem) : CString();
  // wcsncpy adds no terminator when it cuts the text, so the last place is kept for one: a buffer
  // of 80 takes up to 79 characters.
  wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
  info->item.pszText[info->item.cchTextMax - 1] = L'\0';
}

void CGridsDlg::OnGroupColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_groupList.GetItemCount() == 0)
    return;
  m_groupList.SortItemList(this, click->iSubItem + 1, INT_MAX);
  m_groupList.Invalidate();
}

// ----- Commands -------------------------------------------------------------------------------------

void CGridsDlg::OnSetCurrent()
{
  // The one selected row, which an arrow key may have moved away from the grid clicked last; the
  // pages stay with that grid.
  const int index = ListIndexOfItem(SoleSelectedItem());
  // Without a usable row the current grid stays as it is.
  if (index < 0)
    return;
  m_currentIndex = index;
  // Neither the grouping nor the sorting depends on which grid is current here, so repainting is
  // enough.
  m_gridList.Invalidate();
  m_groupList.Invalidate();
  // The same grid is passed as left and shown, so that the display page hears whether it has
  // become the current one.
  ShowInPages(SelectedGrid(), SelectedGrid());
}

void CGridsDlg::OnCopy()
{
  // The one selected row's grid, which an arrow key may have moved away from the grid clicked
  // last.
  CGeoZGrid* source = GridAt(ListIndexOfItem(SoleSelectedItem()));
  if (!source)
    return;
  auto* copy = new CGeoZGrid;
  *copy = *source; // name, creation time and every cell
  const int index = AppendEntry(copy, copy->Created());
  // Must come before the selection is cleared, as RecollectGroup needs the one selected row, and
  // before MemberOf, which finds the copy's index only once the group holds it.
  RecollectGroup();
  m_selection.clear();
  m_groups.m_selectedMember = m_groups.MemberOf(index);
  SelectGridRow(m_groups.m_selectedMember, true);
  m_display->SetGrid(copy, copy, true);
  m_picture->ShowGrid(copy, m_picture.get(), false);
  UpdateButtons();
  if (m_gridList.m_hWnd) {
    // The list gets the focus before the name cell of the copy is opened for editing, so the user
    // can rename it at once.
    m_gridList.SetFocus();
    const int row = m_gridList.GetListIndex(m_groups.m_selectedMember);
    if (row >= 0)
      m_gridList.EditSubItemLabel(row, kNameColumn);
  }
}

void CGridsDlg::OnDelete()
{
  if (m_selection.empty() || !ConfirmDeletion())
    return;
  // The keys, the list indices and the group number are read before anything is removed, because
  // removal shifts the indices and can empty a group.
  const std::vector<GridLocationKey> keys = m_groups.Keys(WorkingGrids());
  const std::vector<int> indices = SelectedIndices();
  const int heldGroup = m_groups.m_selectedGroup;
  int lowest = INT_MAX;
  for (int index : indices) {
    lowest = std::min(lowest, index);
    const CQJ3Surface* entry = Entry(index);
    // The handle is copied out now since the grid will be gone by OnOK, which ends the
    // subscription. A handle of 0 stands for no subscription.
    if (CGeoZGrid* grid = GridOf(entry); grid && grid->UserByte() != 0)
      m_deletedHandles.push_back(grid->UserByte());
    // The key is looked up while the entry still exists. A null entry must not get here, as
    // ComparisonKey would turn it into the key for all grids.
    if (entry)
      m_comparison->RemoveGrid(ComparisonKey(entry));
  }
  // Removes from the highest index down, keeping the current index on its grid (-1 when it went).
  DeleteEntries(indices);
  ClearSelection();
  m_groups.m_selectedGroup = heldGroup;
  // The grid that took the place of the first deleted one in its group, else the one before.
  const std::vector<CGeoZGrid*> grids = WorkingGrids();
  // Grouping by the earlier keys keeps the group numbers comparable with heldGroup, which a fresh
  // comparison of the grids might not.
  m_groups.BuildByKeys(grids, keys);
  int member = 0;
  if (heldGroup >= 0 && heldGroup < m_groups.GroupCount()) {
    const CGridGroups::Group& group = m_groups.Groups()[static_cast<std::size_t>(heldGroup)];
    // Relies on ascending indices within a group. Deleting 4 and 6 from {1, 4, 6, 9} leaves {1,
    // 7}, since 9 moves down by two; the lowest deleted is 4, so position 1 is found, the former
    // 9. Deleting 9 instead leaves {1, 4, 6} and gives 3, one past the end, which Clamp has to
    // bring back.
    member = static_cast<int>(std::lower_bound(group.begin(), group.end(), lowest) - group.begin());
  }
  // When the held group emptied, the neighbouring group (the one now at its place) is taken.
  m_groups.m_selectedMember = member;
  m_groups.Clamp(m_currentIndex, static_cast<int>(m_surfaces.size()));
  if (m_surfaces.empty())
    m_currentIndex = -1;
  FillGroupList();
  FillGridList();
  SelectGroupRow();
  // When the current grid was among the deleted ones, the newly selected grid becomes current.
  // This needs the member that Clamp has settled.
  if (m_currentIndex < 0 || !GridAt(m_currentIndex)) {
    m_currentIndex = m_groups.MemberIndex(m_groups.m_selectedMember);
  }
  SelectGridRow(m_groups.m_selectedMember, true);
  // The pages show the current grid.
  CGeoZGrid* current = GridAt(m_currentIndex);
  // Null is passed as the grid being left, because the one shown before may have just been
  // deleted.
  m_display->SetGrid(nullptr, current, current != nullptr);
  m_picture->ShowGrid(current, m_picture.get(), false);
  UpdateButtons();
}

std::uint16_t CGridsDlg::ComparisonKey(const CQJ3Surface* entry)
{
  // No entry has a key of its own; the result is the value the comparison page takes as all grids.
  if (!entry)
    return CGridSurfaceComparisonDlg::kAllGrids;
  if (entry->Id() != 0)
    return entry->Id();
  // Copies made here carry the id 0 until the project gives them theirs: each gets a key of its
  // own for as long as the dialog lives, so that two copies are two grids to the comparison page
  // (with one key, a pair of copies compared a grid with itself and deleting one copy dropped the
  // other's pairs). The keys count down from below the "all grids" key, passing over the ids of
  // the working list's grids and the keys given before, so that no copy shares a grid's key.
  const auto at = m_copyKeys.find(entry);
  if (at != m_copyKeys.end())
    return at->second;
  auto taken = [this](std::uint16_t key) {
    for (const auto& listed : m_surfaces)
      if (listed && listed->Id() == key)
        return true;
    for (const auto& [copy, given] : m_copyKeys)
      if (given == key)
        return true;
    return false;
  };
  auto key = static_cast<std::uint16_t>(CGridSurfaceComparisonDlg::kAllGrids - 1);
  // If the first key belongs to a listed grid and the next one down to an earlier copy, the new
  // copy gets the third. Stopping at 1 keeps 0 out, which marks a copy without an id.
  while (key > 1 && taken(key))
    --key;
  // Remembered by the entry's address, so that OnCompare and OnDelete get the same key for the
  // same copy.
  m_copyKeys.emplace(entry, key);
  return key;
}

void CGridsDlg::OnCompare()
{
  if (m_selection.size() != 2)
    return;
  const std::vector<int> indices = SelectedIndices();
  // Checked again after the translation, since SelectedIndices drops rows that lead to no grid
  // entry.
  if (indices.size() != 2)
    return;
  const CQJ3Surface* from = Entry(indices[0]);
  const CQJ3Surface* to = Entry(indices[1]);
  if (!from || !to)
    return;
  // The direction follows the order of m_selection: the first entry is compared from, the second
  // compared to.
  m_comparison->AddComparison(ComparisonKey(from), GridOf(from), ComparisonKey(to), GridOf(to));
  const int tab = m_tabs.GetTabIndex(m_comparison.get());
  if (tab >= 0)
    m_tabs.SetActiveTab(static_cast<unsigned>(tab));
}

void CGridsDlg::OnOK()
{
  UpdateData(TRUE);
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (CGeoZGrid* grid = SelectedGrid()) {
    if (site) {
      const CButton& realTime = m_display->m_realTimeCheck;
      // A disabled box counts as not wanted even when it is checked.
      const bool wanted = realTime.m_hWnd && realTime.IsWindowEnabled() && realTime.GetCheck() == BST_CHECKED;
      if (wanted) {
        site->RegisterInterestAsBuiltSurface(grid->UserByte());
      } else if (grid->UserByte() != 0) {
        // The subscription is ended while the handle is still known; the handle is then set to 0
        // so the grid no longer counts as subscribed.
        site->LoseInterestAsBuiltSurface(grid->UserByte());
        grid->UserByte() = 0;
      }
    }
    // Both pages let go of the grid before the base class closes the dialog.
    m_display->SetGrid(grid, nullptr, false);
    m_picture->ShowGrid(nullptr, m_picture.get(), true);
  }
  // A deleted grid's subscription would otherwise outlive the grid with nobody to end it.
  if (site)
    for (std::uint8_t handle : m_deletedHandles)
      site->LoseInterestAsBuiltSurface(handle);
  // Cleared so that no handle is given up twice. Without a site client the handles are simply
  // forgotten.
  m_deletedHandles.clear();
  VU21GenericDlg::OnOK();
}

void CGridsDlg::OnDestroy()
{
  // Destroys the page windows ahead of the base class's own handling. The page objects stay until
  // the dialog object goes, as its unique pointers hold them.
  for (VU21TabDialog* page : {static_cast<VU21TabDialog*>(m_display.get()), static_cast<VU21TabDialog*>(m_picture.get()),
                              static_cast<VU21TabDialog*>(m_comparison.get())})
    if (page && page->m_hWnd)
      page->DestroyWindow();
  VU21GenericDlg::OnDestroy();
}
