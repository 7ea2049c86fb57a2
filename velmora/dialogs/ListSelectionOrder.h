// The objects of an owner-data list in the order in which the user selected them, kept from the
// list's change notifications: the template and placement pages act on their selected objects in
// that order (export, copy) and delete them from the highest index down.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class VU21ListCtrl;

class CListSelectionOrder {
public:
  void Clear() { m_indices.clear(); }
  bool Empty() const { return m_indices.empty(); }
  const std::vector<int>& Indices() const { return m_indices; }

  // Takes one LVN_ITEMCHANGED of `list` (rows mapped to object indices through the list):
  // a change naming no row clears `current`; a row newly selected becomes `current` and joins
  // the end of the order; a row deselected leaves it, and a deselection of every row empties
  // it; a selection of every row appends the rows not yet in it. The object index that has just
  // become selected, or -1.
  int Apply(const NMLISTVIEW& change, const VU21ListCtrl& list, int& current);

  // The selected indices, highest first, each once.
  std::vector<int> HighestFirst() const;
  // `current` after the object at `deleted` left the list: -1 when it was that one, one lower
  // when it stood after it.
  static void AdjustAfterDelete(int& current, int deleted);

private:
  void Append(int index);
  std::vector<int> m_indices;
};
