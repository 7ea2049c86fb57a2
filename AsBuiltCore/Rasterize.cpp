/*
 * Turns quadrilaterals into cell updates in stages. A quadrilateral is cut into a grid of smaller
 * ones, each is clipped to the window and fanned into triangles, and each triangle is scanned in
 * aligned 8 x 8 blocks. The scan decides coverage with integer edge functions and computes heights
 * in floating point. Covered cells inside the window go to the update object, and its answers form
 * the change mask that the target receives with the block. The ClipRect is scratch space that the
 * caller supplies and that is reused from polygon to polygon.
 */
#include "AsBuiltCore/Rasterize.h"

#include "AsBuiltCore/ClipRect.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace asbuilt_core {

namespace {

// Converts cells to sixteenths of a cell: 2.53 becomes 40.48 and then 40.
std::int64_t Fixed(float coordinate)
{
  // Nearest integer, halves to even (the processor's rounding).
  return std::int64_t(std::nearbyint(coordinate * 16.0f));
}

// Linear function of a fixed-point position whose sign tells the side of the edge. Moving one cell
// right changes it by -16 * dy, one cell up in y by 16 * dx, which lets the scan step it by
// addition.
struct Edge {
  std::int64_t dx, dy, c;
  std::int64_t At(std::int64_t x, std::int64_t y) const { return c + dx * y - dy * x; }
};

Edge MakeEdge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb)
{
  Edge edge{xa - xb, ya - yb, 0};
  edge.c = edge.dy * xa - edge.dx * ya;
  // Decides who owns a point exactly on an edge, where the function is 0 and coverage needs more
  // than 0. Two triangles sharing an edge walk it in opposite directions, so dx and dy change sign
  // and just one of them gets the 1. From (0, 0) to (0, 16) dy is -16 and the edge is included;
  // walked back, dy is 16 and it is not. Without this a shared cell would be updated twice or not
  // at all.
  if (edge.dy < 0 || (edge.dy == 0 && edge.dx > 0))
    edge.c += 1;
  return edge;
}

float Clamp(float z, float low, float high)
{
  if (z > high)
    z = high;
  if (low > z)
    z = low;
  return z;
}

} // namespace

int SubdivisionCount(float longer)
{
  float n = std::trunc(longer * 0.125f);
  // Written as a negation so that a NaN also ends here. A length of 7.9 gives 0 and so 1, 20 gives
  // 2, and 200 gives 25, capped at 10 before the conversion to int, which infinity could not
  // survive.
  if (!(n >= 1.0f))
    return 1;
  return n > 10.0f ? 10 : int(n);
}

namespace {

float Length(const float* a, const float* b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1];
  return std::sqrt(dx * dx + dy * dy);
}

bool Close(const float* a, const float* b)
{
  return std::fabs(a[0] - b[0]) <= 1e-6f && std::fabs(a[1] - b[1]) <= 1e-6f;
}

} // namespace

namespace {

// Scan conversion of one counter-clockwise triangle carrying count attributes a point, each
// interpolated at cell centres over its plane; clamped to its corner values when clamp is set.
// accept(cell, values) returns whether the cell changed.
template <typename Accept>
void ScanTriangle(const float* v0, const float* va, const float* vb, const float* a0, const float* aA,
                  const float* aB, int count, bool clamp, const RasterView& view, RasterizeTarget& target,
                  Accept accept)
{
  // A corner that is not a number or infinite (what the clip makes of corners beyond the float
  // range) has no fixed-point position: its bounds would span most of the 64-bit range.
  for (const float* v : {v0, va, vb})
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
      return;
  const float dxA = va[0] - v0[0], dyA = va[1] - v0[1], dxB = vb[0] - v0[0], dyB = vb[1] - v0[1];
  // Minus twice the signed area. When it is 0 the gradients become 0 and the first corner's values
  // apply throughout.
  const float d = dxB * dyA - dxA * dyB;
  const float inv = d != 0.0f ? 1.0f / d : 0.0f;
  float gx[2], gy[2], low[2], high[2];
  for (int k = 0; k < count; ++k) {
    const float dhA = aA[k] - a0[k], dhB = aB[k] - a0[k];
    const float ex = float(dyB * dhA) - float(dyA * dhB);
    const float ey = float(dxA * dhB) - float(dxB * dhA);
    // Slope of the attribute plane per cell. With corners (0, 0), (8, 0), (0, 8) and values 1, 3,
    // 1, d is -64 and ex is 16, so gx is 0.25, a rise of 2 over 8 cells.
    gx[k] = -ex * inv;
    gy[k] = -ey * inv;
    low[k] = std::min({a0[k], aA[k], aB[k]});
    high[k] = std::max({a0[k], aA[k], aB[k]});
  }

  const std::int64_t x1 = Fixed(v0[0]), y1 = Fixed(v0[1]);
  const std::int64_t x2 = Fixed(vb[0]), y2 = Fixed(vb[1]);
  const std::int64_t x3 = Fixed(va[0]), y3 = Fixed(va[1]);
  // The corners are taken as v0, vb, va, reversing the caller's order, which puts the inside of a
  // counter-clockwise triangle on the positive side of all three edges.
  const Edge edges[3] = {MakeEdge(x1, y1, x2, y2), MakeEdge(x2, y2, x3, y3), MakeEdge(x3, y3, x1, y1)};

  // Rounds up to whole cells, then down to a multiple of 8 so that blocks stay on a fixed grid. A
  // minimum of 10.5 cells is 168, becomes 11 and starts at block 8; the upper bounds are
  // exclusive.
  const std::int64_t minx = ((std::min({x1, x2, x3}) + 15) >> 4) & ~std::int64_t(7);
  const std::int64_t maxx = (std::max({x1, x2, x3}) + 15) >> 4;
  const std::int64_t miny = ((std::min({y1, y2, y3}) + 15) >> 4) & ~std::int64_t(7);
  const std::int64_t maxy = (std::max({y1, y2, y3}) + 15) >> 4;

  for (std::int64_t by = miny; by < maxy; by += 8)
    for (std::int64_t bx = minx; bx < maxx; bx += 8) {
      // The corners are the first and last sampled cells, 7 apart. Since an edge function is
      // linear, four corners outside one edge put all 64 cells outside it, and four inside every
      // edge put all 64 inside.
      const std::int64_t cornersX[4] = {16 * bx, 16 * (bx + 7), 16 * bx, 16 * (bx + 7)};
      const std::int64_t cornersY[4] = {16 * by, 16 * by, 16 * (by + 7), 16 * (by + 7)};
      bool skip = false, whole = true;
      for (const Edge& edge : edges) {
        int outside = 0;
        for (int k = 0; k < 4; ++k)
          outside += edge.At(cornersX[k], cornersY[k]) <= 0;
        skip = skip || outside == 4;
        whole = whole && outside == 0;
      }
      if (skip)
        continue;
      std::uint64_t mask = 0;
      unsigned char* blockCells = view.cells + by * view.rowStride + bx * view.cellStride;
      // Reported even if no cell is accepted later, in which case EndBlock gets an empty mask.
      target.BeginBlock(int(bx), int(by), blockCells, view.rowStride, view.cellStride);
      float rowTerm[2], colTerm[2];
      for (int k = 0; k < count; ++k) {
        rowTerm[k] = float(float(float(by) + 0.5f) - v0[1]) * gy[k];
        colTerm[k] = float(float(float(bx) + 0.5f) - v0[0]) * gx[k];
      }
      std::int64_t cy[3] = {edges[0].At(16 * bx, 16 * by), edges[1].At(16 * bx, 16 * by),
                            edges[2].At(16 * bx, 16 * by)};
      // Each row restarts from its own base value, so rounding from the column steps does not
      // build up from row to row.
      for (int r = 0; r < 8; ++r) {
        float z[2];
        for (int k = 0; k < count; ++k) {
          const float base = a0[k] + rowTerm[k];
          z[k] = base + colTerm[k];
        }
        std::int64_t cx[3] = {cy[0], cy[1], cy[2]};
        // A negative index becomes a huge unsigned number, so one comparison rejects both sides of
        // the window. Blocks may reach past the window because they are aligned to 8.
        const bool rowInWindow = std::uint64_t(by + r) < view.height;
        for (int c = 0; c < 8; ++c) {
          const bool covered = whole || (cx[0] > 0 && cx[1] > 0 && cx[2] > 0);
          if (covered && rowInWindow && std::uint64_t(bx + c) < view.width) {
            float values[2];
            // A covered cell's centre can lie outside a thin or steep triangle, where the plane
            // runs beyond the corner values; the clamp holds it between them.
            for (int k = 0; k < count; ++k)
              values[k] = clamp ? Clamp(z[k], low[k], high[k]) : z[k];
            if (accept(blockCells + r * view.rowStride + c * view.cellStride, values))
              mask |= std::uint64_t(1) << (8 * r + c);
          }
          // Values and edge functions advance for uncovered cells too, to stay in step with the
          // column.
          for (int k = 0; k < count; ++k)
            z[k] = z[k] + gx[k];
          for (int k = 0; k < 3; ++k)
            cx[k] -= 16 * edges[k].dy;
        }
        for (int k = 0; k < 3; ++k)
          cy[k] += 16 * edges[k].dx;
        for (int k = 0; k < count; ++k)
          rowTerm[k] = rowTerm[k] + gy[k];
      }
      target.EndBlock(int(bx), int(by), blockCells, view.rowStride, view.cellStride, &mask);
    }
}

} // namespace

void RasterizeTriangle(const float* v0, const float* va, const float* vb, float h0, float ha, float hb,
                       const RasterView& view, RasterizeTarget& target, CellUpdate& update)
{
  ScanTriangle(v0, va, vb, &h0, &ha, &hb, 1, true, view, target,
               [&](unsigned char* cell, const float* z) { return update.Update(cell, z[0]); });
}

void RasterizeTriangleAttributes(const float* v0, const float* va, const float* vb, const float* a0,
                                 const float* aA, const float* aB, int count, const RasterView& view,
                                 RasterizeTarget& target, AttributeCellUpdate& update)
{
  // The scan's local arrays hold two attributes.
  if (count < 1 || count > 2)
    return;
  ScanTriangle(v0, va, vb, a0, aA, aB, count, false, view, target,
               [&](unsigned char* cell, const float* values) { return update.Update(cell, values); });
}

void RasterizePolygon(const float (*points)[2], const float* heights, const RasterView& view, ClipRect& clip,
                      RasterizeTarget& target, CellUpdate& update)
{
  const int count = ClipPolygonToRect(points, heights, 4, clip);
  if (count < 3)
    return;
  const float(*w)[2] = clip.ResultPoints();
  const float* h = clip.ResultAttributes();
  // A clipped polygon of five points gives the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  for (int i = 1; i + 1 < count; ++i) {
    int a = i, b = i + 1;
    if (Close(w[0], w[a]) || Close(w[0], w[b]) || Close(w[a], w[b]))
      continue;
    float cross = (w[a][0] - w[0][0]) * (w[b][1] - w[0][1]) - (w[a][1] - w[0][1]) * (w[b][0] - w[0][0]);
    // The cross product is twice the area, so triangles below about 0.0005 square cells are
    // dropped.
    if (cross * cross < 1e-6f)
      continue;
    // Swapping the indices rather than the points keeps each height with its corner.
    if (cross < 0)
      std::swap(a, b);
    RasterizeTriangle(w[0], w[a], w[b], h[0], h[a], h[b], view, target, update);
  }
}

namespace {

// A walks from q0 to q1 and B from q3 to q2 in n1 steps, and each step is crossed from A to B in
// n2 steps. Neighbouring pieces reuse the same computed corners bit for bit. Recomputing them
// separately could open gaps or overlaps along the seams.
void RasterizeGrid(const float (*q)[2], const float* h, int n1, int n2, const RasterView& view,
                   ClipRect& clip, RasterizeTarget& target, CellUpdate& update)
{
  const float s1 = 1.0f / float(n1), s2 = 1.0f / float(n2);
  const float dA[2] = {(q[1][0] - q[0][0]) * s1, (q[1][1] - q[0][1]) * s1};
  const float dB[2] = {(q[2][0] - q[3][0]) * s1, (q[2][1] - q[3][1]) * s1};
  const float dhA = (h[1] - h[0]) * s1, dhB = (h[2] - h[3]) * s1;
  float A[2] = {q[0][0], q[0][1]}, B[2] = {q[3][0], q[3][1]};
  float hA = h[0], hB = h[3];
  for (int i = 0; i < n1; ++i) {
    const float A2[2] = {A[0] + dA[0], A[1] + dA[1]}, B2[2] = {B[0] + dB[0], B[1] + dB[1]};
    const float hA2 = hA + dhA, hB2 = hB + dhB;
    const float e[2] = {(B[0] - A[0]) * s2, (B[1] - A[1]) * s2};
    const float e2[2] = {(B2[0] - A2[0]) * s2, (B2[1] - A2[1]) * s2};
    const float eh = (hB - hA) * s2, eh2 = (hB2 - hA2) * s2;
    float P[2] = {A[0], A[1]}, P2[2] = {A2[0], A2[1]};
    float hP = hA, hP2 = hA2;
    for (int j = 0; j < n2; ++j) {
      const float Pn[2] = {P[0] + e[0], P[1] + e[1]}, P2n[2] = {P2[0] + e2[0], P2[1] + e2[1]};
      const float hPn = hP + eh, hP2n = hP2 + eh2;
      const float polygon[4][2] = {{P[0], P[1]}, {P2[0], P2[1]}, {P2n[0], P2n[1]}, {Pn[0], Pn[1]}};
      const float heights[4] = {hP, hP2, hP2n, hPn};
      RasterizePolygon(polygon, heights, view, clip, target, update);
      P[0] = Pn[0], P[1] = Pn[1], P2[0] = P2n[0], P2[1] = P2n[1];
      hP = hPn, hP2 = hP2n;
    }
    A[0] = A2[0], A[1] = A2[1], B[0] = B2[0], B[1] = B2[1];
    hA = hA2, hB = hB2;
  }
}

} // namespace

void RasterizeQuad(const float (*corners)[2], const float* heights, const RasterView& view, ClipRect& clip,
                   RasterizeTarget& target, CellUpdate& update)
{
  RasterizeGrid(corners, heights, 1, 1, view, clip, target, update);
}

void QuadSubdivisions(const float (*corners)[2], int& n1, int& n2)
{
  // Opposite sides share one count, taken from the longer, so the grid stays regular: sides of 20
  // and 33 cells give 4 divisions.
  n1 = SubdivisionCount(std::max(Length(corners[0], corners[1]), Length(corners[3], corners[2])));
  n2 = SubdivisionCount(std::max(Length(corners[0], corners[3]), Length(corners[1], corners[2])));
}

void RasterizeQuadSubdivided(const float (*corners)[2], const float* heights, const RasterView& view,
                             ClipRect& clip, RasterizeTarget& target, CellUpdate& update)
{
  int n1, n2;
  QuadSubdivisions(corners, n1, n2);
  RasterizeGrid(corners, heights, n1, n2, view, clip, target, update);
}

} // namespace asbuilt_core
