// Scan conversion of quadrilaterals and polygons, in local cell coordinates of a raster window,
// into updates of the cells they cover, with a height interpolated for each cell: long
// quadrilaterals are subdivided, polygons clipped to the window and fanned into triangles, and
// each triangle converted in 8 x 8 blocks with 1/16-cell fixed-point coverage.
#pragma once

#include <cstdint>

namespace asbuilt_core {

class IntermediateUpdate;
struct ClipRect;

// The window that is written: cell (c, r) starts at cells + r * rowStride + c * cellStride.
struct RasterView {
  unsigned char* cells = nullptr;
  std::int32_t cellStride = 0;
  std::int32_t rowStride = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What a rasteriser reports its work to.
class RasterizeTarget {
public:
  virtual ~RasterizeTarget() = default;
  // Once per pair of updates, before any cell is touched.
  virtual void BeginUpdate(const IntermediateUpdate* previous, const IntermediateUpdate* current) = 0;
  // Before the cells of the 8 x 8 block whose first cell is (blockX, blockY) may be written.
  virtual void BeginBlock(int blockX, int blockY, unsigned char* blockCells, int rowStride,
                          int cellStride) = 0;
  // After the block; bit 8 * row + column of changedMask is set for each cell an update accepted.
  virtual void EndBlock(int blockX, int blockY, unsigned char* blockCells, int rowStride, int cellStride,
                        const std::uint64_t* changedMask) = 0;
  // Once after the last shape.
  virtual void EndUpdate(unsigned char* cells, int rowStride, int cellStride) = 0;
};

// The update of one covered cell with the height z for it; true when it changed the cell.
class CellUpdate {
public:
  virtual bool Update(unsigned char* cell, float z) = 0;

protected:
  ~CellUpdate() = default;
};

// The update of one covered cell with its interpolated attributes (one or two floats).
class AttributeCellUpdate {
public:
  virtual bool Update(unsigned char* cell, const float* values) = 0;

protected:
  ~AttributeCellUpdate() = default;
};

// One counter-clockwise triangle (apex v0, then va and vb) with its corner heights.
void RasterizeTriangle(const float* v0, const float* va, const float* vb, float h0, float ha, float hb,
                       const RasterView& view, RasterizeTarget& target, CellUpdate& update);
// The same with count (1 or 2) attributes a point, interpolated at cell centres without clamping.
void RasterizeTriangleAttributes(const float* v0, const float* va, const float* vb, const float* a0,
                                 const float* aA, const float* aB, int count, const RasterView& view,
                                 RasterizeTarget& target, AttributeCellUpdate& update);
// Clips four points to the window, fans them from the first point left, culls degenerate
// triangles and orients the others counter-clockwise.
void RasterizePolygon(const float (*points)[2], const float* heights, const RasterView& view, ClipRect& clip,
                      RasterizeTarget& target, CellUpdate& update);
// A quadrilateral q0..q3 as one polygon.
void RasterizeQuad(const float (*corners)[2], const float* heights, const RasterView& view, ClipRect& clip,
                   RasterizeTarget& target, CellUpdate& update);
// Divisions of an edge of this length in cells: one per 8 cells, at least 1 (also for a length that
// is not a number), at most 10.
int SubdivisionCount(float length);
// The sub-quadrilaterals a quadrilateral is cut into: n1 along q0-q1 (and q3-q2), n2 along q0-q3
// (and q1-q2).
void QuadSubdivisions(const float (*corners)[2], int& n1, int& n2);
// A quadrilateral cut into up to 10 x 10 sub-quadrilaterals, one division per 8 cells of the
// longer of two opposite sides.
void RasterizeQuadSubdivided(const float (*corners)[2], const float* heights, const RasterView& view,
                             ClipRect& clip, RasterizeTarget& target, CellUpdate& update);

} // namespace asbuilt_core
