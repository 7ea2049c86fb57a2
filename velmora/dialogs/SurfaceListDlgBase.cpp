#include "velmora/dialogs/SurfaceListDlgBase.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

CSurfaceListDlgBase::CSurfaceListDlgBase(CQJ3File* project, geosurf_SurfaceType kind)
    : m_project(project), m_kind(kind)
{
}

CSurfaceListDlgBase::~CSurfaceListDlgBase() = default;

CQJ3Surface* CSurfaceListDlgBase::Entry(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_surfaces.size()))
    return nullptr;
  return m_surfaces[static_cast<std::size_t>(index)].get();
}

// ----- Selection tracking -------------------------------------------------------------------------

void CSurfaceListDlgBase::TrackItemChanged(int item, UINT oldState, UINT newState)
{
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
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
      m_selection.push_back(item);
  }
}

void CSurfaceListDlgBase::TrackRangeChanged(int from, int to, UINT oldState, UINT newState)
{
  if ((oldState & LVIS_SELECTED) || !(newState & LVIS_SELECTED) || from < 0 || to < from)
    return;
  for (int item = from; item <= to; ++item)
    if (std::find(m_selection.begin(), m_selection.end(), item) == m_selection.end())
      m_selection.push_back(item);
}

void CSurfaceListDlgBase::TakeLastSelected()
{
  m_selectedItem = m_selection.empty() ? -1 : m_selection.back();
}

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
  m_surfaces.push_back(std::move(entry));
  return static_cast<int>(m_surfaces.size()) - 1;
}

void CSurfaceListDlgBase::DeleteEntries(std::vector<int> indices)
{
  std::sort(indices.begin(), indices.end(), std::greater<int>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (int index : indices) {
    if (index < 0 || index >= static_cast<int>(m_surfaces.size()))
      continue;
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
  std::vector<int> indices;
  for (int item : m_selection) {
    const int index = ListIndexOfItem(item);
    if (index >= 0)
      indices.push_back(index);
  }
  DeleteEntries(std::move(indices));
  ClearSelection();
}

void CSurfaceListDlgBase::RebuildRowMap()
{
  m_rowMap.resize(m_surfaces.size());
  for (std::size_t i = 0; i < m_rowMap.size(); ++i)
    m_rowMap[i] = static_cast<int>(i);
}

int CSurfaceListDlgBase::ListIndexOfItem(int item) const
{
  if (item < 0 || item >= static_cast<int>(m_rowMap.size()))
    return -1;
  const int index = m_rowMap[static_cast<std::size_t>(item)];
  return index < static_cast<int>(m_surfaces.size()) ? index : -1;
}

int CSurfaceListDlgBase::ItemOfListIndex(int index) const
{
  if (index < 0)
    return -1;
  const auto at = std::find(m_rowMap.begin(), m_rowMap.end(), index);
  return at == m_rowMap.end() ? -1 : static_cast<int>(at - m_rowMap.begin());
}

// ----- Texts --------------------------------------------------------------------------------------

CString CSurfaceListDlgBase::CreatedText(std::uint64_t ms)
{
  SYSTEMTIME utc{}, local{};
  if (!_javatime2systemtime(ms, &utc) || utc.wYear == 0 || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return CString();
  // The calendar record is already local: format it as it stands, short date then time.
  return CTime(local).Format(L"%x %X");
}

CString CSurfaceListDlgBase::CreatedSortText(std::uint64_t ms)
{
  CString text;
  text.Format(L"%lld", static_cast<long long>(ms));
  return text;
}

CString CSurfaceListDlgBase::LayerText(std::uint16_t layer) const
{
  if (layer == surflist_NoLayer || !m_project)
    return velmora::ResourceString(IDS_SL_NO_LAYER);
  const wchar_t* name = m_project->LayerName(layer);
  return name ? CString(name) : CString();
}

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
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

int CSurfaceListDlgBase::CompareInteger(const CString& a, const CString& b)
{
  const long long x = std::wcstoll(a.GetString(), nullptr, 10);
  const long long y = std::wcstoll(b.GetString(), nullptr, 10);
  return x > y ? 1 : (x < y ? -1 : 0);
}

int CSurfaceListDlgBase::CompareDecimal(const CString& a, const CString& b)
{
  const double x = std::wcstod(a.GetString(), nullptr);
  const double y = std::wcstod(b.GetString(), nullptr);
  return x > y ? 1 : (x < y ? -1 : 0);
}

// ----- Choice columns -----------------------------------------------------------------------------

void CSurfaceListDlgBase::LayerChoices(CStringList& choices) const
{
  choices.AddTail(velmora::ResourceString(IDS_SL_NO_LAYER));
  if (!m_project)
    return;
  for (std::uint16_t layer = 0; layer < m_project->NumberOfLayers(); ++layer) {
    const wchar_t* name = m_project->LayerName(layer);
    choices.AddTail(name ? CString(name) : CString());
  }
}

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
  if (!m_project || choice - 1 >= m_project->NumberOfLayers())
    return false;
  entry.SetLayer(static_cast<std::uint16_t>(choice - 1));
  return true;
}

bool CSurfaceListDlgBase::ApplyVisibleChoice(CQJ3Surface& entry, int choice)
{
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
  CRect focusRect, dialogRect;
  focus->GetWindowRect(&focusRect);
  dialog.GetWindowRect(&dialogRect);
  return dialogRect.PtInRect(focusRect.TopLeft()) != FALSE;
}

// ----- Shared controls ----------------------------------------------------------------------------

void CSurfaceListDlgBase::AttachTickImages(CListCtrl& list, CImageList& images)
{
  if (!images.GetSafeHandle()) {
    CBitmap ticks;
    if (!ticks.LoadBitmap(IDB_SURFACE_TICKS) || !images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0))
      return;
    images.Add(&ticks, RGB(255, 255, 255));
  }
  list.SetImageList(&images, LVSIL_SMALL);
}

void CSurfaceListDlgBase::ShowTick(LVITEMW& item, int index) const
{
  const bool current = index >= 0 && index == m_currentIndex;
  item.mask |= LVIF_IMAGE | LVIF_STATE;
  item.iImage = current ? 1 : 0;
  item.stateMask |= LVIS_STATEIMAGEMASK;
  item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(current ? 2u : 1u);
}

bool CSurfaceListDlgBase::ConfirmDeletion()
{
  return AfxMessageBox(velmora::ResourceString(IDS_SL_CONFIRM_DELETE), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}
