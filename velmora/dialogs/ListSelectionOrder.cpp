/*
 * Keeps the selection as object indices rather than rows, updated by one list notification at a
 * time; the caller owns `current` and passes it in.
 */
#include "velmora/dialogs/ListSelectionOrder.h"

#include "pemrin/ListCtrl.h"

#include <algorithm>
#include <functional>

void CListSelectionOrder::Append(int index)
{
  if (index >= 0 && std::find(m_indices.begin(), m_indices.end(), index) == m_indices.end())
    m_indices.push_back(index);
}

int CListSelectionOrder::Apply(const NMLISTVIEW& change, const VU21ListCtrl& list, int& current)
{
  if (!(change.uChanged & LVIF_STATE))
    return -1;
  const bool wasSelected = (change.uOldState & LVIS_SELECTED) != 0;
  const bool isSelected = (change.uNewState & LVIS_SELECTED) != 0;
  if (change.iItem < 0) {
    current = -1;
    if (wasSelected && !isSelected) {
      m_indices.clear();
    } else if (isSelected && !wasSelected) {
      const int rows = list.GetItemCount();
      for (int row = 0; row < rows; ++row)
        Append(list.GetItemIndex(row));
    }
    return -1;
  }
  const int index = list.GetItemIndex(change.iItem);
  // Selecting objects 4, 1 and 7 gives the order 4, 1, 7; deselecting 1 then leaves 4, 7, and
  // `current` stays 7.
  if (isSelected && !wasSelected) {
    if (index >= 0)
      current = index;
    Append(index);
    return index;
  }
  if (wasSelected && !isSelected)
    m_indices.erase(std::remove(m_indices.begin(), m_indices.end(), index), m_indices.end());
  return -1;
}

std::vector<int> CListSelectionOrder::HighestFirst() const
{
  // Sorts a copy, so the selection order survives; deleting from the highest index down keeps the
  // remaining indices valid.
  std::vector<int> sorted = m_indices;
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

void CListSelectionOrder::AdjustAfterDelete(int& current, int deleted)
{
  // With `current` 5, deleting 2 gives 4, and deleting 7 leaves 5.
  if (current == deleted)
    current = -1;
  else if (deleted < current)
    --current;
}
