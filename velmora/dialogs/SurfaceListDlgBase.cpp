/*
 * Keeps a working list of surface entries and drives one virtual list control that shows it. A
 * displayed item leads through the control's sort tag and the row map to an index into m_surfaces,
 * and ItemOfListIndex goes the other way. The selection holds displayed item numbers, while the
 * current surface is held as a working-list index, so sorting moves the rows but not the current
 * surface. Additions, deletions and accepted edits change m_surfaces first and then go through
 * RefreshList, after which a row has to be looked up again. SetUpList comes first, since the
 * functions that touch the control do nothing without it.
 */
#include "velmora/dialogs/SurfaceListDlgBase.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/EpochTime.h"
#include "zentha/FilePaths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

// The project is held as a plain pointer and not deleted here. It may be null for the layer
// functions, which then know just the "no layer" choice.
CSurfaceListDlgBase::CSurfaceListDlgBase(CQJ3File* project, geosurf_SurfaceType kind)
    : m_project(project), m_kind(kind)
{
}

// Defaulted here and not in the header, which merely forward declares CQJ3Surface: destroying the
// owned entries needs the full type.
CSurfaceListDlgBase::~CSurfaceListDlgBase() = default;

// The pointer stays the list's property and is good until its entry is deleted. An index of -1
// gives null, so callers can pass on the result of ListIndexOfItem unchecked and test once.
CQJ3Surface* CSurfaceListDlgBase::Entry(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_surfaces.size()))
    return nullptr;
  return m_surfaces[static_cast<std::size_t>(index)].get();
}

// ----- Selection tracking -------------------------------------------------------------------------

void CSurfaceListDlgBase::TrackItemChanged(int item, UINT oldState, UINT newState)
{
  // Changes of other state bits, such as the focus, leave both flags equal and fall through
  // without effect.
  const bool was = (oldState & LVIS_SELECTED) != 0;
  const bool is = (newState & LVIS_SELECTED) != 0;
  if (was && !is) {
    if (item == -1)
      m_selection.clear();
    else
      m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
  } else if (!was && is) {
    if (item == -1) // every item at once: the list asks again item by item
      return;
    // An item is held once, at the place where it first became selected, so back() is the latest
    // addition.
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
      m_selection.push_back(item);
  }
}

// With {4} selected, a range of 3 to 5 gives {4, 3, 5}: item 4 keeps its place and the new ones
// follow in row order.
void CSurfaceListDlgBase::TrackRangeChanged(int from, int to, UINT oldState, UINT newState)
{
  if ((oldState & LVIS_SELECTED) || !(newState & LVIS_SELECTED) || from < 0 || to < from)
    return;
  for (int item = from; item <= to; ++item)
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
      m_selection.push_back(item);
}

// Relies on the tracking functions having already seen the change: a selection of {2, 7, 4} gives
// item 4.
void CSurfaceListDlgBase::TakeLastSelected()
{
  m_selectedItem = m_selection.empty() ? -1 : m_selection.back();
}

// Resets the tracking alone; the selected state of the rows in the control is not touched.
void CSurfaceListDlgBase::ClearSelection()
{
  m_selection.clear();
  m_selectedItem = -1;
}

// ----- Working list -------------------------------------------------------------------------------

int CSurfaceListDlgBase::AppendEntry(CGeoSurfaceImpl* surface, std::uint64_t created)
{
  auto entry = std::make_unique<CQJ3Surface>(m_project, surface, m_kind);
  entry->SetLayer(surflist_NoLayer);
  entry->SetFlags(surflist_Visible);
  entry->SetCreationTime(created);
  entry->SetId(0);
  // The row map is not extended here. Until RefreshList runs, ItemOfListIndex answers -1 for the
  // new entry.
  m_surfaces.push_back(std::move(entry));
  return static_cast<int>(m_surfaces.size()) - 1;
}

// Example with current index 5 and indices {2, 7, 2}: sorted and freed of repeats they are 7, 2.
// Erasing 7 leaves the current index at 5, erasing 2 moves it to 4, which is the same surface.
void CSurfaceListDlgBase::DeleteEntries(std::vector<int> indices)
{
  // Going from the highest index down, an erase shifts just those entries that have been dealt
  // with, so the indices still to come stay valid.
  std::sort(indices.begin(), indices.end(), std::greater<int>());
  // unique drops neighbouring repeats, hence the sort before it. A repeat left in would delete the
  // entry that moved into the freed place.
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (int index : indices) {
    if (index < 0 || index >= static_cast<int>(m_surfaces.size()))
      continue;
    // Once the current index is -1 it stays so, because no valid index is below it.
    if (index == m_currentIndex)
      m_currentIndex = -1;
    else if (index < m_currentIndex)
      --m_currentIndex;
    // The entry owns its surface: both go here.
    m_surfaces.erase(m_surfaces.begin() + index);
  }
}

void CSurfaceListDlgBase::DeleteSelected()
{
  // All items are translated before the first entry goes, since the row map describes the list as
  // it was before the deletion.
  std::vector<int> indices;
  for (int item : m_selection) {
    const int index = ListIndexOfItem(item);
    if (index >= 0)
      indices.push_back(index);
  }
  DeleteEntries(std::move(indices));
  // The item numbers mean nothing once entries are gone. The row map still has its old length
  // here, so a RefreshList has to follow.
  ClearSelection();
}

// The map itself is unsorted: the display order lives in the control's tags. It has to be rebuilt
// whenever the number of entries changes.
void CSurfaceListDlgBase::RebuildRowMap()
{
  m_rowMap.resize(m_surfaces.size());
  for (std::size_t i = 0; i < m_rowMap.size(); ++i)
    m_rowMap[i] = static_cast<int>(i);
}

// Goes from item to tag to working-list index. Without a list window there are no sort tags, and
// the item number serves as the tag.
int CSurfaceListDlgBase::ListIndexOfItem(int item) const
{
  // The list's sort tags say which row-map entry a displayed row shows.
  const int tag = m_list && m_list->m_hWnd ? m_list->GetItemIndex(item) : item;
  if (tag < 0 || tag >= static_cast<int>(m_rowMap.size()))
    return -1;
  const int index = m_rowMap[static_cast<std::size_t>(tag)];
  // The map can be longer than the list between a deletion and the next refresh: with 3 entries
  // left and a map of 5, tag 4 leads to index 4 and is answered with -1.
  return index < static_cast<int>(m_surfaces.size()) ? index : -1;
}

// The inverse of ListIndexOfItem, by a linear search through the map. The result holds until the
// next sort.
int CSurfaceListDlgBase::ItemOfListIndex(int index) const
{
  if (index < 0)
    return -1;
  const auto at = std::find(m_rowMap.begin(), m_rowMap.end(), index);
  if (at == m_rowMap.end())
    return -1;
  const int tag = static_cast<int>(at - m_rowMap.begin());
  return m_list && m_list->m_hWnd ? m_list->GetListIndex(tag) : tag;
}

// ----- Texts --------------------------------------------------------------------------------------

CString CSurfaceListDlgBase::CreatedText(std::uint64_t ms)
{
  SYSTEMTIME utc{}, local{};
  // A time that cannot be converted, or that falls in year 0, shows as an empty cell. The null
  // argument selects the time zone set in Windows.
  if (!_javatime2systemtime(ms, &utc) || utc.wYear == 0 ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return CString();
  // The calendar record is already local: format it as it stands, short date then time.
  return CTime(local).Format(L"%x %X");
}

CString CSurfaceListDlgBase::CreatedSortText(std::uint64_t ms)
{
  CString text;
  // Plain digits, meant to be read back as a number: compared as text, "10" would come before "9".
  text.Format(L"%lld", static_cast<long long>(ms));
  return text;
}

CString CSurfaceListDlgBase::LayerText(std::uint16_t layer) const
{
  // The marker 0xFFFF is caught before the lookup, so it is never handed to the project as a layer
  // number.
  if (layer == surflist_NoLayer || !m_project)
    return velmora::ResourceString(IDS_SL_NO_LAYER);
  const wchar_t* name = m_project->LayerName(layer);
  return name ? CString(name) : CString();
}

// The flags are compared as whole values, not bit by bit: 0x0300 equals neither constant and ends
// at "As per layer".
CString CSurfaceListDlgBase::VisibleText(std::uint16_t flags)
{
  if (flags == surflist_Visible)
    return velmora::ResourceString(IDS_SL_YES);
  if (flags == surflist_Hidden)
    return velmora::ResourceString(IDS_SL_NO);
  return velmora::ResourceString(IDS_SL_AS_PER_LAYER);
}

CString CSurfaceListDlgBase::VisibleSortText(std::uint16_t flags)
{
  if (flags == surflist_AsPerLayer)
    return velmora::ResourceString(IDS_SL_AS_PER_LAYER);
  if (flags == surflist_Visible)
    return velmora::ResourceString(IDS_SL_YES);
  return velmora::ResourceString(IDS_SL_NO);
}

int CSurfaceListDlgBase::CompareNoCase(const CString& a, const CString& b)
{
  const int c = a.CompareNoCase(b);
  // The library call promises no more than the sign of its result; it is brought to exactly 1, 0
  // or -1 here.
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Reads the leading number of each text. An empty text counts as 0 and so ties with "0".
int CSurfaceListDlgBase::CompareInteger(const CString& a, const CString& b)
{
  const long long x = std::wcstoll(a.GetString(), nullptr, 10);
  const long long y = std::wcstoll(b.GetString(), nullptr, 10);
  return x > y ? 1 : (x < y ? -1 : 0);
}

// Like CompareInteger, but with fractions. Reading stops at the first character that is not part
// of a number, and the decimal sign expected is that of the C runtime's locale.
int CSurfaceListDlgBase::CompareDecimal(const CString& a, const CString& b)
{
  const double x = std::wcstod(a.GetString(), nullptr);
  const double y = std::wcstod(b.GetString(), nullptr);
  return x > y ? 1 : (x < y ? -1 : 0);
}

// ----- Choice columns -----------------------------------------------------------------------------

void CSurfaceListDlgBase::LayerChoices(CStringList& choices) const
{
  // Taking the first position moves each project layer one down, which ApplyLayerChoice undoes by
  // subtracting 1.
  choices.AddTail(velmora::ResourceString(IDS_SL_NO_LAYER));
  if (!m_project)
    return;
  for (std::uint16_t layer = 0; layer < m_project->NumberOfLayers(); ++layer) {
    const wchar_t* name = m_project->LayerName(layer);
    // A layer without a name still gets a blank line. Skipping it would shift the later choices
    // onto the wrong layers.
    choices.AddTail(name ? CString(name) : CString());
  }
}

// The order has to match the values array in ApplyVisibleChoice, which turns the position back
// into flags.
void CSurfaceListDlgBase::VisibleChoices(CStringList& choices)
{
  choices.AddTail(velmora::ResourceString(IDS_SL_YES));
  choices.AddTail(velmora::ResourceString(IDS_SL_NO));
  choices.AddTail(velmora::ResourceString(IDS_SL_AS_PER_LAYER));
}

bool CSurfaceListDlgBase::ApplyLayerChoice(CQJ3Surface& entry, int choice) const
{
  // No chosen entry (the user left the in-place list without choosing) keeps the layer: the
  // layer never becomes anything but -1 or a project layer.
  if (choice < 0)
    return false;
  if (choice == 0) {
    entry.SetLayer(surflist_NoLayer);
    return true;
  }
  // With 5 layers, choice 5 sets layer 4, while choice 6 would be layer 5 and is refused.
  if (!m_project || choice - 1 >= m_project->NumberOfLayers())
    return false;
  entry.SetLayer(static_cast<std::uint16_t>(choice - 1));
  return true;
}

bool CSurfaceListDlgBase::ApplyVisibleChoice(CQJ3Surface& entry, int choice)
{
  // Indexed by the position in VisibleChoices: 0 yes, 1 no, 2 as per layer.
  static constexpr std::uint16_t values[] = {surflist_Visible, surflist_Hidden, surflist_AsPerLayer};
  if (choice < 0 || choice > 2)
    return false;
  entry.SetFlags(values[choice]);
  return true;
}

bool CSurfaceListDlgBase::FocusInside(const CWnd& dialog)
{
  CWnd* focus = CWnd::GetFocus();
  if (!focus || !dialog.m_hWnd)
    return false;
  // Both rectangles are in screen coordinates, so they can be compared directly. PtInRect counts
  // the left and top edges as inside, the right and bottom ones as outside.
  CRect focusRect, dialogRect;
  focus->GetWindowRect(&focusRect);
  dialog.GetWindowRect(&dialogRect);
  return dialogRect.PtInRect(focusRect.TopLeft()) != FALSE;
}

// ----- Shared controls ----------------------------------------------------------------------------

void CSurfaceListDlgBase::AttachTickImages(CListCtrl& list, CImageList& images)
{
  // The images are loaded on the first call; later calls with the same image list go straight to
  // attaching it.
  if (!images.GetSafeHandle()) {
    CBitmap ticks;
    if (!ticks.LoadBitmap(IDB_SURFACE_TICKS) || !images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0))
      return;
    // White becomes the mask colour, so the row's background shows through there.
    images.Add(&ticks, RGB(255, 255, 255));
  }
  list.SetImageList(&images, LVSIL_SMALL);
}

void CSurfaceListDlgBase::ShowTick(LVITEMW& item, int index) const
{
  // The test for index >= 0 matters when no surface is current: otherwise an index of -1 would
  // equal m_currentIndex and get the tick.
  const bool current = index >= 0 && index == m_currentIndex;
  item.mask |= LVIF_IMAGE | LVIF_STATE;
  item.iImage = current ? 1 : 0;
  item.stateMask |= LVIS_STATEIMAGEMASK;
  // State images count from 1: 1 is the empty box, 2 the checked one. The old image bits are
  // cleared first, and the remaining state bits are kept.
  item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(current ? 2u : 1u);
}

bool CSurfaceListDlgBase::ConfirmDeletion()
{
  return AfxMessageBox(velmora::ResourceString(IDS_SL_CONFIRM_DELETE), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// ----- One owner-data list of the working list ----------------------------------------------------

void CSurfaceListDlgBase::SetUpList(CWnd& dialog, int listId, VU21ListCtrl& list,
                                    const std::vector<Column>& columns, const std::vector<int>& textColumns,
                                    const std::vector<int>& choiceColumns)
{
  // The control is kept by pointer, so it has to outlive its use through this object.
  m_list = &list;
  if (!list.m_hWnd)
    list.SubclassDlgItem(listId, &dialog);
  // The position in `columns` becomes the column number that the edit, choice and text functions
  // receive later.
  for (std::size_t i = 0; i < columns.size(); ++i)
    list.InsertColumn(static_cast<int>(i), velmora::ResourceString(columns[i].header), LVCFMT_LEFT,
                      columns[i].width);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  for (int column : textColumns)
    list.SetEditableColumn(column, true);
  for (int column : choiceColumns)
    list.SetComboColumn(column, true);
  AttachTickImages(list, m_ticks);
}

// Rows can change places here, so an item number taken before the call may name another surface
// afterwards. Working-list indices stay valid.
void CSurfaceListDlgBase::RefreshList(VU21ListCtrl::GenerateSortValueExFunction sortText,
                                      VU21ListCtrl::CompareItemsFunction compare)
{
  if (!m_list || !m_list->m_hWnd)
    return;
  VU21ListCtrl& list = *m_list;
  list.DeleteAllItems();
  list.SetItemCount(0);
  RebuildRowMap();
  const int n = static_cast<int>(m_rowMap.size());
  if (n > 0) {
    // The flag holds back the repaint that a new count would cause; the rows are drawn after
    // sorting, by the Invalidate below.
    list.SetItemCountEx(n, LVSICF_NOINVALIDATEALL);
    // Has to come before SortItemList, because installing the callbacks resets the control's own
    // sort.
    list.InitialiseItemListEx(sortText, compare, nullptr);
    list.SortItemList(this, m_sortKey, INT_MAX);
  } else {
    list.RefreshItemList();
  }
  list.Invalidate();
}

void CSurfaceListDlgBase::ShowItem(int item, bool scroll)
{
  if (!m_list || !m_list->m_hWnd || item < 0)
    return;
  // The first argument gives the new bits and the second says which bits to change, so other state
  // of the row is left alone.
  m_list->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (scroll)
    m_list->EnsureVisible(item, FALSE);
}

// Needs a row map built by RefreshList: before that no row is found and nothing is selected.
void CSurfaceListDlgBase::ShowCurrentItem()
{
  if (m_currentIndex == -1)
    return;
  const int item = ItemOfListIndex(m_currentIndex);
  if (item < 0)
    return;
  m_selectedItem = item;
  ShowItem(item, true);
}

void CSurfaceListDlgBase::AnswerDisplayInfo(NMLVDISPINFO& info,
                                            const std::function<CString(int index, int column)>& text) const
{
  const int index = ListIndexOfItem(info.item.iItem);
  if (index < 0)
    return;
  // The control supplies the buffer and its size; the text is written when it was asked for and
  // there is room for at least the terminator.
  if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
    const CString cell = text(index, info.item.iSubItem);
    // wcsncpy adds no terminator when it cuts a text short, so the last place is set by hand. A
    // buffer of 10 takes at most 9 characters.
    wcsncpy(info.item.pszText, cell.GetString(), static_cast<std::size_t>(info.item.cchTextMax - 1));
    info.item.pszText[info.item.cchTextMax - 1] = L'\0';
  }
  ShowTick(info.item, index);
}

// Columns count from 0 here but from 1 in CommonSortText: the creation time is cell column 2 and
// sort column 3.
CString CSurfaceListDlgBase::CommonCellText(int index, int column) const
{
  const CQJ3Surface* entry = Entry(index);
  if (!entry)
    return CString();
  switch (column) {
  case 0:
    return entry->Name();
  case 1:
    return entry->Description();
  case 2:
    return CreatedText(entry->CreationTime());
  case 3:
    return LayerText(entry->Layer());
  case 4:
    return VisibleText(entry->Flags());
  default:
    return CString();
  }
}

// Counting from 1 lets the sign of a sort key carry the direction, which a column 0 could not do.
// The starting key -3 thus means the creation time, descending.
CString CSurfaceListDlgBase::CommonSortText(int index, int column) const
{
  const CQJ3Surface* entry = Entry(index);
  if (!entry)
    return CString();
  switch (column) {
  case 1:
    return entry->Name();
  case 2:
    return entry->Description();
  case 3:
    // The raw milliseconds are used because the displayed date, in the locale's short form, need
    // not sort by time.
    return CreatedSortText(entry->CreationTime());
  case 4:
    return LayerText(entry->Layer());
  case 5:
    return VisibleSortText(entry->Flags());
  default:
    return CString();
  }
}

void CSurfaceListDlgBase::AnswerChoices(const CWnd& dialog, int column, CStringList& choices, int layerColumn,
                                        int visibleColumn) const
{
  // Emptied before the focus test, so choices from an earlier request do not remain when the focus
  // is elsewhere.
  choices.RemoveAll();
  if (!FocusInside(dialog))
    return;
  if (column == layerColumn)
    LayerChoices(choices);
  else if (column == visibleColumn)
    VisibleChoices(choices);
}

bool CSurfaceListDlgBase::ApplyEndOfEdit(const NMLVDISPINFO& info, int nameColumn, int descriptionColumn,
                                         int layerColumn, int visibleColumn,
                                         VU21ListCtrl::GenerateSortValueExFunction sortText,
                                         VU21ListCtrl::CompareItemsFunction compare)
{
  // The edit names the row it was over, which an arrow key may have moved away from the row
  // clicked last.
  const int index = ListIndexOfItem(info.item.iItem >= 0 ? info.item.iItem : m_selectedItem);
  CQJ3Surface* entry = Entry(index);
  if (!entry)
    return false;
  const int column = info.item.iSubItem;
  bool changed = false;
  if (column == nameColumn || column == descriptionColumn) {
    // A missing or empty text is refused and the old name or description stays.
    if (!info.item.pszText || !*info.item.pszText)
      return false;
    if (column == nameColumn)
      entry->SetName(info.item.pszText);
    else
      entry->SetDescription(info.item.pszText);
    changed = true;
  } else if (column == layerColumn) {
    // For a choice column, lParam carries the position of the chosen line, not a layer number or
    // flag value.
    changed = ApplyLayerChoice(*entry, static_cast<int>(info.item.lParam));
  } else if (column == visibleColumn) {
    changed = ApplyVisibleChoice(*entry, static_cast<int>(info.item.lParam));
  }
  if (!changed)
    return false;
  // `index` is a working-list index and survives the sort, so the row can be found again from it.
  RefreshList(sortText, compare);
  // The refresh sorts again: the edited entry's row is looked up, not assumed to stay put.
  m_selectedItem = ItemOfListIndex(index);
  ShowItem(m_selectedItem, true);
  return true;
}

// Returns the working-list index of the new entry, not its row: sorting may put it anywhere in the
// display.
int CSurfaceListDlgBase::AddAndEditName(CGeoSurfaceImpl* surface,
                                        VU21ListCtrl::GenerateSortValueExFunction sortText,
                                        VU21ListCtrl::CompareItemsFunction compare)
{
  const int index = AppendEntry(surface, _currentjavatime());
  RefreshList(sortText, compare);
  // Cleared after the refresh, because item numbers selected earlier may now stand for other
  // surfaces.
  ClearSelection();
  m_selectedItem = ItemOfListIndex(index);
  if (m_list && m_list->m_hWnd && m_selectedItem >= 0) {
    ShowItem(m_selectedItem, true);
    m_list->SetFocus();
    m_list->EditSubItemLabel(m_selectedItem, 0);
  }
  return index;
}

bool CSurfaceListDlgBase::DeleteSelectedAsked(VU21ListCtrl::GenerateSortValueExFunction sortText,
                                              VU21ListCtrl::CompareItemsFunction compare)
{
  // With nothing selected the question is not asked at all.
  if (m_selection.empty() || !ConfirmDeletion())
    return false;
  DeleteSelected();
  RefreshList(sortText, compare);
  return true;
}

bool CSurfaceListDlgBase::SetSelectedCurrent()
{
  // The selected row, which an arrow key may have moved away from the row clicked last.
  const int item = SoleSelectedItem();
  // The item is translated at once, because the current surface is remembered by list index and so
  // keeps its tick through later sorts.
  const int index = item >= 0 ? ListIndexOfItem(item) : -1;
  if (index < 0 || index == m_currentIndex)
    return false;
  m_currentIndex = index;
  // The order of the rows does not depend on the current surface, so a repaint is enough to move
  // the tick.
  if (m_list && m_list->m_hWnd)
    m_list->Invalidate();
  return true;
}

void CSurfaceListDlgBase::SortByClickedColumn(int column)
{
  if (!m_list || !m_list->m_hWnd || m_list->GetItemCount() == 0)
    return;
  // Columns are clicked from 0 but sorted from 1: a click on column 0 asks for key 1. As m_sortKey
  // is left alone, the next RefreshList goes back to the dialog's own order.
  m_list->SortItemList(this, column + 1, INT_MAX);
  m_list->Invalidate();
}

CString CSurfaceListDlgBase::ExportFileName() const
{
  // A single name is given bare; several are quoted and parted by commas, so "A" and "B" selected
  // in that order give 'A', 'B'.
  if (m_selection.size() == 1) {
    const CQJ3Surface* entry = Entry(ListIndexOfItem(m_selection.front()));
    return entry ? entry->Name() : CString();
  }
  CString names;
  for (int item : m_selection) {
    const CQJ3Surface* entry = Entry(ListIndexOfItem(item));
    if (!entry)
      continue;
    if (!names.IsEmpty())
      names += L", ";
    names += L"'" + entry->Name() + L"'";
  }
  return names;
}

int CSurfaceListDlgBase::ExportSelected(
    CWnd& dialog, const wchar_t* extension, UINT filter,
    const std::function<void(CQJ3Surface& entry, const CString& path)>& write)
{
  if (m_selection.empty())
    return 0;
  const CString initial = ExportFileName();
  // FALSE asks for a save dialog. OFN_NOVALIDATE lets it accept characters that are not valid in a
  // file name, which surface names may contain.
  CFileDialog save(FALSE, extension, initial,
                   OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOVALIDATE | OFN_ENABLESIZING | OFN_EXPLORER,
                   velmora::ResourceString(filter), &dialog);
  if (save.DoModal() != IDOK)
    return 0;
  CWaitCursor wait;
  // Only the folder of the choice is used: each surface is written under its own name.
  CString folder =
      qelv_util::Path::GetPath(save.GetPathName(), qelv_util::Path::DRIVE | qelv_util::Path::DIRECTORY);
  if (folder.IsEmpty())
    return 0;
  if (folder.Right(1) != L"/")
    folder += L"/";
  int written = 0;
  for (int item : m_selection) {
    CQJ3Surface* entry = Entry(ListIndexOfItem(item));
    if (!entry)
      continue;
    // A surface named "N/S" with extension "xml" is written as "N_S.xml" in the chosen folder.
    write(*entry, folder + ExportFileTitle(entry->Name()) + L"." + extension);
    ++written;
  }
  return written;
}

CString CSurfaceListDlgBase::ExportFileTitle(const CString& name)
{
  // A name is typed by the user or read from a file: a separator in it must not lead the file
  // out of the chosen folder.
  CString title = name;
  // Works on a copy, so the surface keeps its own name. Both kinds of slash are replaced, since
  // Windows takes either as a separator.
  title.Replace(L'/', L'_');
  title.Replace(L'\\', L'_');
  return title;
}

CQJ3Surface* CSurfaceListDlgBase::SoleSelectedEntry() const
{
  const int item = SoleSelectedItem();
  return item >= 0 ? Entry(ListIndexOfItem(item)) : nullptr;
}
