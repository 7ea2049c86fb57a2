#include "tessam/TinCornerHash.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells a side, so that a cell number and its neighbours fit 32 bits.
constexpr double kMaxCells = 2147483647.0;
// A cell four tolerances wide: the square a corner searches, one and a half tolerances about it
// (the half a margin far beyond any rounding of the distance), spans at most two cells a side,
// and most often fewer; a cell holds at most a few dozen made points.
constexpr double kCellsPerTolerance = 4.0;
constexpr double kReach = 1.5;

std::uint64_t Mix(std::uint64_t key)
{
  key ^= key >> 31;
  key *= 0x9E3779B97F4A7C15ull;
  return key ^ (key >> 29);
}

} // namespace

bool CTinCornerHash::Suits(double tolerance, double minE, double minN, double maxE, double maxN)
{
  if (!(tolerance > 0.0) || !std::isfinite(tolerance))
    return false;
  const double cell = kCellsPerTolerance * tolerance;
  const double east = (maxE - minE) / cell, north = (maxN - minN) / cell;
  // An empty extent (no finite corner) leaves max below min: nothing is ever filed then.
  return std::isfinite(east) && std::isfinite(north) && east < kMaxCells && north < kMaxCells;
}

CTinCornerHash::CTinCornerHash(double tolerance, double minE, double minN, std::uint32_t capacity,
                               std::uint32_t filed)
    : m_tolerance(tolerance), m_cell(kCellsPerTolerance * tolerance), m_minEasting(minE), m_minNorthing(minN)
{
  std::uint64_t slots = 16;
  while (slots < 2ull * filed)
    slots <<= 1;
  m_mask = slots - 1;
  m_slots.assign(slots, Slot{0, GEOTIN_NONE});
  m_next.resize(capacity, GEOTIN_NONE);
}

bool CTinCornerHash::CellOf(double east, double north, std::int64_t& cellEast, std::int64_t& cellNorth) const
{
  const double e = std::floor((east - m_minEasting) / m_cell);
  const double n = std::floor((north - m_minNorthing) / m_cell);
  // Outside the extent (or not finite) no filed point is within the tolerance.
  if (!(e >= -1.0 && e <= kMaxCells && n >= -1.0 && n <= kMaxCells))
    return false;
  cellEast = static_cast<std::int64_t>(e);
  cellNorth = static_cast<std::int64_t>(n);
  return true;
}

std::uint32_t CTinCornerHash::Head(std::uint64_t key) const
{
  for (std::uint64_t s = Mix(key) & m_mask;; s = (s + 1) & m_mask) {
    const Slot& slot = m_slots[s];
    if (slot.key == key)
      return slot.head;
    if (slot.key == 0)
      return GEOTIN_NONE;
  }
}

std::uint32_t CTinCornerHash::Closest(const geo_nee& c, const geotin_Point* points) const
{
  if (!std::isfinite(c.east) || !std::isfinite(c.north))
    return GEOTIN_NONE;
  const double reach = kReach * m_tolerance;
  std::int64_t east0, north0, east1, north1;
  if (!CellOf(c.east - reach, c.north - reach, east0, north0) ||
      !CellOf(c.east + reach, c.north + reach, east1, north1))
    return GEOTIN_NONE;
  std::uint32_t result = GEOTIN_NONE;
  double best = m_tolerance;
  for (std::int64_t e = east0; e <= east1; ++e)
    for (std::int64_t n = north0; n <= north1; ++n)
      for (std::uint32_t i = Head(Key(e, n)); i != GEOTIN_NONE; i = m_next[i]) {
        const geo_nee& p = points[i].nee;
        const double de = c.east - p.east;
        const double dn = c.north - p.north;
        if (std::fabs(de) > m_tolerance || std::fabs(dn) > m_tolerance)
          continue;
        const double distance = std::sqrt(de * de + dn * dn);
        if (distance < best || (distance == best && (result == GEOTIN_NONE || i > result))) {
          best = distance;
          result = i;
        }
      }
  return result;
}

void CTinCornerHash::Add(std::uint32_t index, const geo_nee& at)
{
  std::int64_t east, north;
  if (index >= m_next.size() || !std::isfinite(at.east) || !std::isfinite(at.north) ||
      !CellOf(at.east, at.north, east, north))
    return;
  Slot& slot = Place(Key(east, north));
  if (slot.key == 0) {
    slot.key = Key(east, north);
    // The table stays at most half full, so that a search for an empty cell ends soon.
    if (2 * ++m_used > m_slots.size()) {
      Grow();
      Slot& moved = Place(Key(east, north));
      m_next[index] = moved.head;
      moved.head = index;
      return;
    }
  }
  m_next[index] = slot.head;
  slot.head = index;
}

CTinCornerHash::Slot& CTinCornerHash::Place(std::uint64_t key)
{
  for (std::uint64_t s = Mix(key) & m_mask;; s = (s + 1) & m_mask)
    if (m_slots[s].key == key || m_slots[s].key == 0)
      return m_slots[s];
}

void CTinCornerHash::Grow()
{
  std::vector<Slot> old(2 * m_slots.size(), Slot{0, GEOTIN_NONE});
  old.swap(m_slots);
  m_mask = m_slots.size() - 1;
  for (const Slot& slot : old)
    if (slot.key != 0)
      Place(slot.key) = slot;
}

std::vector<std::uint8_t> CTinCornerHash::Crowded(const geo_nee* points, std::size_t count, double tolerance,
                                                  double minE, double minN, double maxE, double maxN)
{
  std::vector<std::uint8_t> crowded(count, 0);
  const CTinCornerHash cells(tolerance, minE, minN, 0, 0);
  struct Filed {
    std::uint64_t key;
    std::uint32_t index;
  };
  std::vector<Filed> filed;
  filed.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const geo_nee& p = points[i];
    std::int64_t east, north;
    if (std::isfinite(p.east) && std::isfinite(p.north) && p.east <= maxE && p.north <= maxN &&
        cells.CellOf(p.east, p.north, east, north))
      filed.push_back({Key(east, north), static_cast<std::uint32_t>(i)});
  }
  std::sort(filed.begin(), filed.end(), [](const Filed& a, const Filed& b) { return a.key < b.key; });
  // Pairs within reach lie in one cell or in neighbouring ones: each point is paired with the
  // points after it in its own row of cells (its cell and the next) and with those of the next
  // row (three cells), whose start only moves forward.
  const double reach = kReach * tolerance;
  // Many listed points in a few cells (the same place listed over and over) would make the pairing
  // quadratic: past a bound on the pairs looked at, every point counts as crowded, which the hash
  // then serves as for any corner.
  std::uint64_t looked = 0;
  const std::uint64_t mostLooked = 32 * std::uint64_t(count) + 1024;
  auto pair = [&](const Filed& a, const Filed& b) {
    ++looked;
    const geo_nee &p = points[a.index], &q = points[b.index];
    if (std::fabs(p.east - q.east) <= reach && std::fabs(p.north - q.north) <= reach)
      crowded[a.index] = crowded[b.index] = 1;
  };
  constexpr std::uint64_t kRow = 1ull << 32;
  std::size_t next = 0;
  for (std::size_t i = 0; i < filed.size(); ++i) {
    if (looked > mostLooked) {
      crowded.assign(count, 1);
      break;
    }
    const std::uint64_t key = filed[i].key;
    for (std::size_t j = i + 1; j < filed.size() && filed[j].key <= key + 1 && looked <= mostLooked; ++j)
      pair(filed[i], filed[j]);
    const std::uint64_t from = key + kRow - 1, to = key + kRow + 1;
    while (next < filed.size() && filed[next].key < from)
      ++next;
    for (std::size_t j = next; j < filed.size() && filed[j].key <= to && looked <= mostLooked; ++j)
      pair(filed[i], filed[j]);
  }
  return crowded;
}
