// The grids of a project sorted into groups by location: grids that lie on the same cells of the
// site (origin, rotation, cell size, rows and columns, and the cell size along Y) form one group,
// and only grids of one group can be compared cell by cell. The grid surfaces dialog lists the
// groups in its upper list and the members of the selected group in its lower list.
//
// A group is a list of working-list indices in working-list order; its first member stands for
// it: the upper list shows the first member's location and a grid joins the first group whose
// first member it is comparable with.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <vector>

class CGeoGrid;
class CGeoZGrid;

// Where a grid lies on the site.
struct GridLocationKey {
  double originX = 0.0;
  double originY = 0.0;
  double orientation = 0.0;
  std::int32_t dimensionX = 0;
  std::int32_t dimensionY = 0;
  double interval = 0.0;
};

GridLocationKey GridLocationKeyOf(const CGeoGrid& grid);
// Origins and intervals equal within half a millimetre, orientations within 1e-5 radians (the
// divergence folded into 0 .. pi; an unset angle counts as equal), identical dimensions.
bool SameGridLocation(const GridLocationKey& a, const GridLocationKey& b);

class CGridGroups {
public:
  using Group = std::vector<int>;

  // Opening: each grid, in list order, joins the first group whose first member is comparable
  // with it, or starts a new one. The group that receives `currentIndex` becomes the selected
  // group; the selected member is the current grid's place in it.
  void BuildByComparability(const std::vector<CGeoZGrid*>& grids, int currentIndex);
  // After a deletion: one group per key, in key order, of the grids whose location key equals
  // it, in list order; keys matching nothing give no group. The selection stays as set.
  void BuildByKeys(const std::vector<CGeoZGrid*>& grids, const std::vector<GridLocationKey>& keys);
  // Empties the selected group and fills it again with every grid comparable with its first
  // member (after a copy joined the list). Other groups stay.
  void Recollect(const std::vector<CGeoZGrid*>& grids);
  // The location keys of the groups' first members, in group order, without repeats.
  std::vector<GridLocationKey> Keys(const std::vector<CGeoZGrid*>& grids) const;
  // Brings the current index within the list and the selected group and member within their
  // ranges; everything -1 without groups.
  void Clamp(int& currentIndex, int gridCount);
  void Clear();

  const std::vector<Group>& Groups() const { return m_groups; }
  int GroupCount() const { return static_cast<int>(m_groups.size()); }
  // The selected group's members, empty without one.
  const Group& SelectedMembers() const;
  // The working-list index of a member of the selected group, -1 outside it.
  int MemberIndex(int member) const;
  // The member position of a working-list index in the selected group, -1 when not in it.
  int MemberOf(int index) const;
  // The group that holds a working-list index, -1 for none.
  int GroupOf(int index) const;

  int m_selectedGroup = -1;
  int m_selectedMember = -1;

  // --- The upper list ---
  // Cell texts of a group: origin X, origin Y, rotation, interval, dimension X, dimension Y and
  // total area of its first member.
  static CString CellText(const CGeoGrid& first, int column);
  // Sort texts, 1-based column.
  static CString SortText(const CGeoGrid& first, int column);
  // Every column compares as a decimal number: the difference times 1000 cut toward zero.
  static int CompareSortTexts(int column, const CString* a, const CString* b);

private:
  std::vector<Group> m_groups;
};
