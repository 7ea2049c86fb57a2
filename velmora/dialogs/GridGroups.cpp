/*
 * Sorts a project's grids into groups by location and keeps which group and member are selected.
 * Groups hold indices into the caller's grid list, not pointers, so they hold good only for the
 * list they were built from. Across a deletion, the groups are turned into location keys by Keys
 * while the old list still stands, and BuildByKeys then finds the grids again in the new list.
 * Rebuilding can leave the selection out of range until Clamp is called.
 */
#include "velmora/dialogs/GridGroups.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoGrid.h"
#include "tessam/GeoZGrid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cwchar>

namespace {

// Orientations closer than this lie on the same cells.
constexpr double kMaxDivergence = 1e-5;
constexpr int kTextLength = 65;

// SelectedMembers returns a reference, so it needs a lasting empty group to refer to when nothing
// is selected.
const CGridGroups::Group kNoMembers;

} // namespace

GridLocationKey GridLocationKeyOf(const CGeoGrid& grid)
{
  GridLocationKey key;
  key.originX = grid.OriginX();
  key.originY = grid.OriginY();
  key.orientation = grid.Orientation();
  key.dimensionX = grid.DimensionX();
  key.dimensionY = grid.DimensionY();
  key.interval = grid.Interval();
  return key;
}

// Distances are compared with a tolerance, so a key still matches after small rounding
// differences, while rows and columns must match exactly.
bool SameGridLocation(const GridLocationKey& a, const GridLocationKey& b)
{
  if (!geo_dist_equal(a.originX, b.originX) || !geo_dist_equal(a.originY, b.originY))
    return false;
  // An unset angle gives the unset divergence, which is far below the limit.
  if (!(geo_grid_divergence(a.orientation, b.orientation) < kMaxDivergence))
    return false;
  return a.dimensionX == b.dimensionX && a.dimensionY == b.dimensionY && geo_dist_equal(a.interval, b.interval);
}

void CGridGroups::Clear()
{
  m_groups.clear();
}

// If grids 0 and 2 are comparable and grid 1 is not, the groups are {0, 2} and {1}; a current
// index of 2 then selects group 0, member 1. A current index outside the list leaves the selection
// as it was.
void CGridGroups::BuildByComparability(const std::vector<CGeoZGrid*>& grids, int currentIndex)
{
  m_groups.clear();
  for (int i = 0; i < static_cast<int>(grids.size()); ++i) {
    CGeoZGrid* grid = grids[static_cast<std::size_t>(i)];
    int joined = -1;
    // A null grid skips this search and gets a group of its own, so every list index belongs to
    // exactly one group.
    for (int g = 0; g < static_cast<int>(m_groups.size()) && grid; ++g) {
      CGeoZGrid* first = grids[static_cast<std::size_t>(m_groups[static_cast<std::size_t>(g)].front())];
      if (first && first->IsComparable(grid)) {
        joined = g;
        break;
      }
    }
    if (joined < 0) {
      m_groups.push_back({});
      joined = static_cast<int>(m_groups.size()) - 1;
    }
    m_groups[static_cast<std::size_t>(joined)].push_back(i);
    if (i == currentIndex) {
      m_selectedGroup = joined;
      m_selectedMember = static_cast<int>(m_groups[static_cast<std::size_t>(joined)].size()) - 1;
    }
  }
}

// Null grids are left out here. A grid that matches two keys would be listed in both groups, which
// is why the keys should be free of repeats, as Keys returns them.
void CGridGroups::BuildByKeys(const std::vector<CGeoZGrid*>& grids, const std::vector<GridLocationKey>& keys)
{
  m_groups.clear();
  for (const GridLocationKey& key : keys) {
    Group group;
    for (int i = 0; i < static_cast<int>(grids.size()); ++i) {
      const CGeoZGrid* grid = grids[static_cast<std::size_t>(i)];
      if (grid && SameGridLocation(GridLocationKeyOf(*grid), key))
        group.push_back(i);
    }
    if (!group.empty())
      m_groups.push_back(std::move(group));
  }
}

void CGridGroups::Recollect(const std::vector<CGeoZGrid*>& grids)
{
  if (m_selectedGroup < 0 || m_selectedGroup >= GroupCount())
    return;
  Group& group = m_groups[static_cast<std::size_t>(m_selectedGroup)];
  if (group.empty() || group.front() < 0 || group.front() >= static_cast<int>(grids.size()))
    return;
  // The first member's grid is fetched before the group is cleared, because its index is lost with
  // the clearing.
  CGeoZGrid* first = grids[static_cast<std::size_t>(group.front())];
  if (!first)
    return;
  group.clear();
  for (int i = 0; i < static_cast<int>(grids.size()); ++i)
    if (grids[static_cast<std::size_t>(i)] && first->IsComparable(grids[static_cast<std::size_t>(i)]))
      group.push_back(i);
}

// Must be given the same list the groups were built from, since each group's first index is looked
// up in it. Groups whose first index is out of range or whose grid is null yield no key.
std::vector<GridLocationKey> CGridGroups::Keys(const std::vector<CGeoZGrid*>& grids) const
{
  std::vector<GridLocationKey> keys;
  for (const Group& group : m_groups) {
    if (group.empty() || group.front() < 0 || group.front() >= static_cast<int>(grids.size()))
      continue;
    const CGeoZGrid* first = grids[static_cast<std::size_t>(group.front())];
    if (!first)
      continue;
    const GridLocationKey key = GridLocationKeyOf(*first);
    bool taken = false;
    for (const GridLocationKey& k : keys)
      taken = taken || SameGridLocation(k, key);
    if (!taken)
      keys.push_back(key);
  }
  return keys;
}

void CGridGroups::Clamp(int& currentIndex, int gridCount)
{
  if (m_groups.empty()) {
    currentIndex = m_selectedGroup = m_selectedMember = -1;
    return;
  }
  auto within = [](int value, int last) { return value < 0 ? 0 : (value > last ? last : value); };
  currentIndex = gridCount > 0 ? within(currentIndex, gridCount - 1) : -1;
  // The group is brought into range before the member, because SelectedMembers depends on it. With
  // three groups, a selected group of 5 becomes 2 and one of -1 becomes 0.
  m_selectedGroup = within(m_selectedGroup, GroupCount() - 1);
  m_selectedMember = within(m_selectedMember, static_cast<int>(SelectedMembers().size()) - 1);
}

// The reference points into the group list, so it must not be kept across a rebuild or Clear.
const CGridGroups::Group& CGridGroups::SelectedMembers() const
{
  if (m_selectedGroup < 0 || m_selectedGroup >= GroupCount())
    return kNoMembers;
  return m_groups[static_cast<std::size_t>(m_selectedGroup)];
}

int CGridGroups::MemberIndex(int member) const
{
  const Group& members = SelectedMembers();
  return member >= 0 && member < static_cast<int>(members.size()) ? members[static_cast<std::size_t>(member)] : -1;
}

int CGridGroups::MemberOf(int index) const
{
  const Group& members = SelectedMembers();
  for (std::size_t m = 0; m < members.size(); ++m)
    if (members[m] == index)
      return static_cast<int>(m);
  return -1;
}

int CGridGroups::GroupOf(int index) const
{
  for (std::size_t g = 0; g < m_groups.size(); ++g)
    for (int member : m_groups[g])
      if (member == index)
        return static_cast<int>(g);
  return -1;
}

// Columns count from 0 here but from 1 in SortText, so origin X is column 0 here and column 1
// there. An unknown column gives an empty text.
CString CGridGroups::CellText(const CGeoGrid& first, int column)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kTextLength] = {};
  CString text;
  switch (column) {
  case 0:
    return units->FormatHDistance(first.OriginX(), units->HDistPrecision(), buffer, kTextLength);
  case 1:
    return units->FormatHDistance(first.OriginY(), units->HDistPrecision(), buffer, kTextLength);
  case 2:
    return units->FormatBearing(first.Orientation(), buffer, kTextLength, 4);
  case 3:
    return units->FormatHDistance(first.Interval(), units->HDistPrecision(), buffer, kTextLength);
  case 4:
    text.Format(L"%i", first.DimensionX());
    return text;
  case 5:
    text.Format(L"%i", first.DimensionY());
    return text;
  case 6:
    return units->FormatArea(first.TotalArea(), 2, buffer, kTextLength);
  default:
    return text;
  }
}

// Writes the stored numbers without the display units or their formatting, so that
// CompareSortTexts can read them back as plain decimals.
CString CGridGroups::SortText(const CGeoGrid& first, int column)
{
  CString text;
  switch (column) {
  case 1:
    text.Format(L"%0.3f", first.OriginX());
    break;
  case 2:
    text.Format(L"%0.3f", first.OriginY());
    break;
  case 3:
    text.Format(L"%0.8f", first.Orientation());
    break;
  case 4:
    text.Format(L"%0.3f", first.Interval());
    break;
  case 5:
    text.Format(L"%i", first.DimensionX());
    break;
  case 6:
    text.Format(L"%i", first.DimensionY());
    break;
  case 7:
    text.Format(L"%0.3f", first.TotalArea());
    break;
  default:
    break;
  }
  return text;
}

// Numbers are compared instead of characters, which would put 10 before 9. For 12.500 against
// 12.250 the scaled difference is 250, so the result is 1; a null text on either side counts as
// equal.
int CGridGroups::CompareSortTexts(int /*column*/, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  const double d = (std::wcstod(a->GetString(), nullptr) - std::wcstod(b->GetString(), nullptr)) * 1000.0;
  // Cut toward zero: values closer than a thousandth are equal. The difference of two areas can
  // exceed an int, so only its sign is kept.
  const double cut = std::trunc(d);
  return cut > 0 ? 1 : (cut < 0 ? -1 : 0);
}
