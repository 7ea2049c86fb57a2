// The edge linker of a TIN's triangles: each triangle, in index order, takes the edges it shares
// with earlier neighbours and new edges for its other sides. Inline, for the TN3 reader and the
// triangulation, which link millions of triangles one after another.
#pragma once

#include "tessam/GeoTIN.h"
#include "tessam/TinPlane.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessam::edgelink {

// A new edge of a triangle at `slot` (joining its points slot and slot + 1): on the boundary until
// a neighbour takes it.
inline void PutNewEdge(geotin_Edge& edge, const std::uint32_t* points, int slot, std::uint32_t triangle)
{
  edge.point0 = points[slot];
  edge.point1 = points[(slot + 1) % 3];
  edge.triangle0 = triangle;
  edge.triangle1 = GEOTIN_NONE;
  edge.flags = GEOTIN_EDGE_BOUNDARY;
}

// How a triangle meets an earlier neighbour, by which of their corners are equal: bit 3i + k of
// the index is set when corner i of the triangle is corner k of the neighbour. The neighbour's
// first side whose two ends are both corners of the triangle (its side k joins its corners k and
// k + 1) is the shared one; its edges up to that side, or all three when none is shared, are
// looked at on the way. The shared side lacks one corner of the triangle, which gives the
// triangle's slot: p2 missing is slot 0, p0 slot 1, p1 slot 2.
struct Meeting {
  std::uint8_t shared;  // 1 when a side is shared
  std::uint8_t side;    // the neighbour's shared side (0 when none)
  std::uint8_t slot;    // the triangle's slot of it; 3, a spare, when none
  std::uint8_t checked; // the neighbour's edges looked at, bit k for edge k
};

constexpr Meeting MeetingOf(unsigned equal)
{
  auto is = [equal](unsigned i, unsigned k) { return (equal >> (3 * i + k)) & 1u; };
  unsigned corners = 0; // the neighbour's corners that are the triangle's, bit k for corner k
  for (unsigned k = 0; k < 3; ++k)
    corners |= (is(0, k) | is(1, k) | is(2, k)) << k;
  int side = -1;
  for (unsigned k = 0; k < 3 && side < 0; ++k)
    if ((corners >> k & 1u) && (corners >> ((k + 1) % 3) & 1u))
      side = static_cast<int>(k);
  if (side < 0)
    return Meeting{0, 0, 3, 7};
  const unsigned a = static_cast<unsigned>(side), b = (a + 1) % 3;
  unsigned missing = 3, count = 0;
  for (unsigned i = 0; i < 3; ++i)
    if (!is(i, a) && !is(i, b)) {
      missing = i;
      ++count;
    }
  const auto checked = static_cast<std::uint8_t>((2u << a) - 1);
  // Only a neighbour with corners of its own and a triangle's own corners all distinct count:
  // then exactly one corner is missing; other patterns are never used.
  if (count != 1)
    return Meeting{0, 0, 3, checked};
  return Meeting{1, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>((missing + 1) % 3), checked};
}

constexpr std::array<Meeting, 512> MakeMeetings()
{
  std::array<Meeting, 512> table{};
  for (unsigned equal = 0; equal < 512; ++equal)
    table[equal] = MeetingOf(equal);
  return table;
}
inline constexpr std::array<Meeting, 512> kMeetings = MakeMeetings();

// What the linker reads of an earlier neighbour, q its record from its corners on (corners,
// then edges): the 9-bit pattern of corners it shares with the triangle (bit 3i + k: p[i] ==
// q[k]), whether it has three distinct corners of its own, and which of its edges are missing
// from a table of `edges` edges (bit k for edge k).
#if defined(__SSE2__)
class NeighbourReader {
public:
  NeighbourReader(const std::uint32_t* p, std::uint32_t edges)
      : m_p0(Splat(p[0])), m_p1(Splat(p[1])), m_p2(Splat(p[2])), m_edges(Splat(edges ^ kBias))
  {
  }
  unsigned Equal(const std::uint32_t* q) const
  {
    const __m128i v = Load(q);
    return Mask(_mm_cmpeq_epi32(v, m_p0)) | (Mask(_mm_cmpeq_epi32(v, m_p1)) << 3) |
           (Mask(_mm_cmpeq_epi32(v, m_p2)) << 6);
  }
  static bool HasCorners(const std::uint32_t* q)
  {
    const __m128i v = Load(q);
    const __m128i turned = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 2, 1)); // q1 q2 q0
    return q[0] != GEOTIN_NONE && Mask(_mm_cmpeq_epi32(v, turned)) == 0;
  }
  unsigned MissingEdges(const std::uint32_t* q) const
  {
    const __m128i e = _mm_xor_si128(Load(q + 3), Splat(kBias)); // unsigned order as signed
    return Mask(_mm_cmpgt_epi32(m_edges, e)) ^ 7u;
  }

private:
  static constexpr std::uint32_t kBias = 0x80000000u;
  static __m128i Splat(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static __m128i Load(const std::uint32_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }
  static unsigned Mask(__m128i lanes) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(lanes))) & 7u; }
  __m128i m_p0, m_p1, m_p2, m_edges;
};
#else
class NeighbourReader {
public:
  NeighbourReader(const std::uint32_t* p, std::uint32_t edges) : m_p{p[0], p[1], p[2]}, m_edges(edges) {}
  unsigned Equal(const std::uint32_t* q) const
  {
    unsigned equal = 0;
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned k = 0; k < 3; ++k)
        equal |= unsigned(q[k] == m_p[i]) << (3 * i + k);
    return equal;
  }
  static bool HasCorners(const std::uint32_t* q)
  {
    return q[0] != GEOTIN_NONE && q[0] != q[1] && q[1] != q[2] && q[0] != q[2];
  }
  unsigned MissingEdges(const std::uint32_t* q) const
  {
    return unsigned(q[3] >= m_edges) | (unsigned(q[4] >= m_edges) << 1) | (unsigned(q[5] >= m_edges) << 2);
  }

private:
  std::uint32_t m_p[3];
  std::uint32_t m_edges;
};
#endif

} // namespace tessam::edgelink

inline bool CGeoTIN::LinkTriangleEdges(std::uint32_t tIndex, const std::uint32_t neighbours[3])
{
  using namespace tessam::edgelink;
  // Valid while every triangle before tIndex got its edges from BuildTriangleEdges or from here,
  // in index order, into an edge table begun empty for them: then every such triangle whose
  // first point is set has, at each slot k, an edge of its own table joining its points k and
  // k + 1. An earlier neighbour's shared edge is then the first of its slots whose two points are
  // corners of this triangle, which BuildTriangleEdges finds by reading the edges themselves.
  //
  // Whether a neighbour comes earlier, and which of its sides is shared, changes at random from
  // triangle to triangle; so both are worked out by masks and table, every neighbour read (the
  // triangle itself standing in for one that is not earlier), and the edges written without a
  // branch on which are shared. Only what a regular TIN never has (a bad edge, a side shared
  // twice) branches, and leaves everything as it was.
  geotin_Triangle& t = m_triangles[tIndex];
  const std::uint32_t p0 = t.point[0], p1 = t.point[1], p2 = t.point[2];
  if (p0 == p1 || p1 == p2 || p0 == p2 || m_edgeCount + 3 > m_edgeCapacity)
    return false;
  // The neighbours in the order BuildTriangleEdges takes them: across slots 0, 1 and 2.
  const std::uint32_t n[3] = {neighbours[2], neighbours[0], neighbours[1]};
  if ((n[0] != GEOTIN_NONE && (n[0] == n[1] || n[0] == n[2])) || (n[1] != GEOTIN_NONE && n[1] == n[2]))
    return false;
  static_assert(offsetof(geotin_Triangle, edge) ==
                offsetof(geotin_Triangle, point) + 3 * sizeof(std::uint32_t));
  const NeighbourReader reader(t.point, m_edgeCount);
  // shared[slot] is the earlier neighbour's edge at this triangle's slot; shared[3] takes the
  // writes of neighbours that share none.
  std::uint32_t shared[4] = {GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE};
  for (std::uint32_t nb : n) {
    const std::uint32_t* q = m_triangles[std::min(nb, tIndex)].point;
    const unsigned usable = unsigned(nb < tIndex) & unsigned(NeighbourReader::HasCorners(q));
    const Meeting& meeting = kMeetings[reader.Equal(q)];
    if (usable & unsigned((reader.MissingEdges(q) & meeting.checked) != 0))
      return false;
    const unsigned match = usable & meeting.shared;
    if (match & unsigned(shared[meeting.slot] != GEOTIN_NONE))
      return false;
    shared[meeting.slot | ((match - 1) & 3)] = q[3 + meeting.side];
  }
  // The shared edges gain this triangle; the writes of slots without one go to an edge past the
  // table's end that is written in full below or left beyond it.
  const std::uint32_t first = m_edgeCount;
  for (int slot = 0; slot < 3; ++slot) {
    geotin_Edge& edge = m_edges[std::min(shared[slot], first + 2)]; // shared edges lie before `first`
    edge.triangle1 = tIndex;
    edge.flags = GEOTIN_EDGE_INTERIOR;
  }
  // New edges for the other slots, numbered on in slot order. Every slot writes the next free
  // edge; only a new one counts it, so a shared slot's write is overwritten or left past the end.
  std::uint32_t count = first;
#if defined(__SSE2__)
  // An edge's ends and triangles are four words in a row, written as one.
  static_assert(offsetof(geotin_Edge, point1) == 4 && offsetof(geotin_Edge, triangle0) == 8 &&
                offsetof(geotin_Edge, triangle1) == 12);
  const __m128i corners = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.point)); // p0 p1 p2 -
  const __m128i owner = _mm_set_epi32(0, 0, static_cast<int>(GEOTIN_NONE), static_cast<int>(tIndex));
  const __m128i ends[3] = {corners, _mm_shuffle_epi32(corners, _MM_SHUFFLE(3, 0, 2, 1)),
                           _mm_shuffle_epi32(corners, _MM_SHUFFLE(3, 1, 0, 2))}; // (p0 p1) (p1 p2) (p2 p0)
#endif
  for (int slot = 0; slot < 3; ++slot) {
    const bool isNew = shared[slot] == GEOTIN_NONE;
#if defined(__SSE2__)
    geotin_Edge& edge = m_edges[count];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&edge.point0), _mm_unpacklo_epi64(ends[slot], owner));
    edge.flags = GEOTIN_EDGE_BOUNDARY;
#else
    PutNewEdge(m_edges[count], t.point, slot, tIndex);
#endif
    t.edge[slot] = isNew ? count : shared[slot];
    count += isNew;
  }
  m_edgeCount = count;
  if (p0 < m_pointCount && p1 < m_pointCount && p2 < m_pointCount)
    tessam::PutPlaneNormal(m_points[p0].nee, m_points[p1].nee, m_points[p2].nee, t.normal);
  return true;
}

inline void CGeoTIN::LinkStoredTriangle(std::uint32_t t, const std::uint32_t acrossEdges[3])
{
  const std::uint32_t opposite[3] = {acrossEdges[1], acrossEdges[2], acrossEdges[0]};
  if (LinkTriangleEdges(t, opposite))
    return;
  auto earlier = [this, t](std::uint32_t n) {
    return n < t && m_triangles[n].point[0] != GEOTIN_NONE ? &m_triangles[n] : nullptr;
  };
  BuildTriangleEdgesLocked(&m_triangles[t], earlier(acrossEdges[0]), earlier(acrossEdges[1]),
                           earlier(acrossEdges[2]));
}
