#include "tessam/TinCornerHash.h"

#include <cmath>

namespace {

constexpr double kMaxCells =
    2147483647.0; // cells a side, so that a cell number and its neighbours fit 32 bits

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
  const double cell = 2.0 * tolerance;
  const double east = (maxE - minE) / cell, north = (maxN - minN) / cell;
  // An empty extent (no finite corner) leaves max below min: nothing is ever filed then.
  return std::isfinite(east) && std::isfinite(north) && east < kMaxCells && north < kMaxCells;
}

CTinCornerHash::CTinCornerHash(double tolerance, double minE, double minN, std::uint32_t capacity)
    : m_tolerance(tolerance), m_cell(2.0 * tolerance), m_minEasting(minE), m_minNorthing(minN)
{
  std::uint64_t slots = 16;
  while (slots < 2ull * capacity)
    slots <<= 1;
  m_mask = slots - 1;
  m_slots.assign(slots, Slot{0, GEOTIN_NONE});
  m_next.resize(capacity, GEOTIN_NONE);
}

bool CTinCornerHash::CellOf(const geo_nee& p, std::int64_t& east, std::int64_t& north) const
{
  const double e = std::floor((p.east - m_minEasting) / m_cell);
  const double n = std::floor((p.north - m_minNorthing) / m_cell);
  // Outside the extent (or not finite) no filed point is within the tolerance.
  if (!(e >= -1.0 && e <= kMaxCells && n >= -1.0 && n <= kMaxCells))
    return false;
  east = static_cast<std::int64_t>(e);
  north = static_cast<std::int64_t>(n);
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
  std::int64_t east, north;
  if (!std::isfinite(c.east) || !std::isfinite(c.north) || !CellOf(c, east, north))
    return GEOTIN_NONE;
  std::uint32_t result = GEOTIN_NONE;
  double best = m_tolerance;
  for (std::int64_t e = east - 1; e <= east + 1; ++e)
    for (std::int64_t n = north - 1; n <= north + 1; ++n) {
      if (e < -1 || n < -1)
        continue; // below the extent's first cell and its border: nothing is filed there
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
    }
  return result;
}

void CTinCornerHash::Add(std::uint32_t index, const geo_nee& at)
{
  std::int64_t east, north;
  if (index >= m_next.size() || !std::isfinite(at.east) || !std::isfinite(at.north) ||
      !CellOf(at, east, north))
    return;
  const std::uint64_t key = Key(east, north);
  for (std::uint64_t s = Mix(key) & m_mask;; s = (s + 1) & m_mask) {
    Slot& slot = m_slots[s];
    if (slot.key == key || slot.key == 0) {
      slot.key = key;
      m_next[index] = slot.head;
      slot.head = index;
      return;
    }
  }
}
