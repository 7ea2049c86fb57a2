/*
 * Keeps, for a set of plan view windows, the grid cells that changed since each was last painted.
 * A producer appends cells through AddDirtyCell, which also raises the window's pending flag; the
 * window empties its list through DrainWindowDirtyCells, which lowers the flag and stamps the tick
 * count. Entries must be added before cells are reported, as a cell for an unknown window is
 * refused.
 */
#include "velmora/views/PlanViewCaches.h"

#include "platform/base/WinTime.h"


namespace {

// The entry of the window; the caller holds the registry's lock.
CProductionWindowRegistry::WindowEntry* EntryOf(CProductionWindowRegistry& registry, HWND window)
{
  for (auto& entry : registry.m_windows)
    if (entry->window == window)
      return entry.get();
  return nullptr;
}

} // namespace

void CProductionWindowRegistry::AddWindow(HWND window)
{
  CSingleLock lock(&m_lock, TRUE);
  // A second call for the same window keeps the entry as it is, with cells still waiting in its
  // list.
  if (EntryOf(*this, window))
    return;
  // The entry lives on the heap and the list holds its pointer, so the address of its cells stays
  // the same while other windows come and go.
  auto entry = std::make_unique<WindowEntry>();
  entry->window = window;
  m_windows.push_back(std::move(entry));
}

void CProductionWindowRegistry::RemoveWindow(HWND window)
{
  CSingleLock lock(&m_lock, TRUE);
  m_windows.remove_if([window](const std::unique_ptr<WindowEntry>& e) { return e->window == window; });
}

bool CProductionWindowRegistry::AddDirtyCell(HWND window, const CGridCellDirty& cell)
{
  CGridCellDirtyList* list = nullptr;
  {
    CSingleLock lock(&m_lock, TRUE);
    WindowEntry* entry = EntryOf(*this, window);
    if (!entry)
      return false;
    entry->pending = true;
    list = &entry->cells;
  }
  CSingleLock lock(&list->m_lock, TRUE);
  list->m_cells.Add(cell);
  return true;
}

bool CProductionWindowRegistry::IsPending(HWND window)
{
  CSingleLock lock(&m_lock, TRUE);
  const WindowEntry* entry = EntryOf(*this, window);
  return entry && entry->pending;
}

DWORD CProductionWindowRegistry::LastDrawnTick()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_lastDrawnTick;
}

CGridCellDirtyList* FindWindowDirtyCells(CProductionWindowRegistry* registry, HWND window)
{
  if (!registry)
    return nullptr;
  CSingleLock lock(&registry->m_lock, TRUE);
  CProductionWindowRegistry::WindowEntry* entry = EntryOf(*registry, window);
  return entry ? &entry->cells : nullptr;
}

void MarkWindowDrawn(HWND window, CProductionWindowRegistry* registry)
{
  if (!registry)
    return;
  CSingleLock lock(&registry->m_lock, TRUE);
  if (CProductionWindowRegistry::WindowEntry* entry = EntryOf(*registry, window))
    entry->pending = false;
  // The tick is stamped even when the window has no entry.
  registry->m_lastDrawnTick = ::GetTickCount();
}

int DrainWindowDirtyCells(CProductionWindowRegistry* registry, HWND window,
                          const std::function<void(const CGridCellDirty&)>& repaint)
{
  CGridCellDirtyList* list = FindWindowDirtyCells(registry, window); // registry lock released here
  int drawn = 0;
  if (list) {
    CSingleLock lock(&list->m_lock, TRUE);
    for (INT_PTR i = 0; i < list->m_cells.GetSize(); ++i) {
      if (repaint)
        repaint(list->m_cells[i]);
      // Counts cells taken from the list, so an empty repaint function still gives the full count.
      ++drawn;
    }
    list->m_cells.RemoveAll();
  }
  if (registry)
    MarkWindowDrawn(window, registry);
  return drawn;
}
