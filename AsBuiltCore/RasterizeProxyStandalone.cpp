/*
 * Draws two kinds of standalone update into the cells of a raster window, on much the same path.
 * Run checks the update, opens it on the target, clips each shape to the window, cuts the clipped
 * polygon into a fan of triangles and passes these to RasterizeTriangleAttributes with a cell
 * update that does the writing. Values travel with the vertices: a position inside an 8 by 8 block
 * for point clouds, the height itself for meshes. The constructors look up the component offsets
 * and set the rasterize callback, through which the private Run is reached.
 */
#include "AsBuiltCore/RasterizeProxyStandalone.h"

#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/ClipRect.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/Rasterize.h"
#include "AsBuiltCore/StreamIo.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace asbuilt_core {

namespace {

using Form = RasterizeProxyPointCloud::Form;

// The entry of a block position (u or v in block units): trunc(8 u), kept within 0 .. 7 so that a
// cell centre just outside the block's square reads the nearest entry.
int BlockEntry(float position)
{
  // A position of 0.3 gives 2.4 and so entry 2; 1.02 gives 8.16 and is held at 7.
  const float entry = std::trunc(8.0f * position);
  // The negated test also sends NaN to 0, where converting it to int would be undefined.
  if (!(entry >= 0.0f))
    return 0;
  return entry > 7.0f ? 7 : int(entry);
}

// The form is a template argument so that the fixed layouts need no offset tests per cell: the
// constructor has already established which components exist. Only the generic form tests the
// offsets at run time.
template <Form F> class CloudCellUpdate : public AttributeCellUpdate {
public:
  CloudCellUpdate(const RasterizeProxyPointCloud& proxy, std::uint64_t timeMs, bool lowerOnly)
      : m_proxy(proxy), m_timeMs(timeMs), m_lowerOnly(lowerOnly)
  {
  }
  // Keeps the address, not a copy. It has to be called before the first Update, which dereferences
  // the block without a check.
  void SetBlock(const IntermediateUpdatePointCloud::Block& block) { m_block = &block; }

  bool Update(unsigned char* cell, const float* uv) override
  {
    constexpr bool generic = F == RasterizeProxyPointCloud::kCloudGeneric;
    constexpr bool time = generic || F == RasterizeProxyPointCloud::kCloudHeightTimePass;
    constexpr bool pass = generic || F != RasterizeProxyPointCloud::kCloudHeight;
    // Heights lie row by row, v choosing the row: uv (0.3, 0.6) gives column 2, row 4 and index
    // 34.
    const float value = m_block->heights[BlockEntry(uv[1]) * 8 + BlockEntry(uv[0])];
    // An entry without a height leaves the whole cell as it was, time and pass count included.
    // Comparing bits keeps the test independent of floating-point comparison rules.
    if (std::bit_cast<std::uint32_t>(value) == kNoHeightBits)
      return false;
    const bool height = !generic || m_proxy.heightOffset >= 0;
    if (height) {
      unsigned char* stored = cell + m_proxy.heightOffset;
      const std::uint32_t bits = LoadValue<std::uint32_t>(stored);
      // Has to come before any store: a cell that already holds a lower height keeps its time and
      // pass count too. With 10.0 stored, 10.5 is refused and 9.5 is written; an equal height is
      // written and counts as a pass, and an empty cell takes any height.
      if (m_lowerOnly && bits != kNoHeightBits && std::bit_cast<float>(bits) < value)
        return false;
      StoreValue<float>(stored, value);
    }
    if (time && (!generic || m_proxy.timeOffset >= 0))
      StoreValue<std::uint64_t>(cell + m_proxy.timeOffset, m_timeMs);
    if (pass && (!generic || m_proxy.passOffset >= 0)) {
      unsigned char* count = cell + m_proxy.passOffset;
      StoreValue<std::uint16_t>(count, std::uint16_t(LoadValue<std::uint16_t>(count) + 1));
    }
    return true;
  }

private:
  const RasterizeProxyPointCloud& m_proxy;
  const IntermediateUpdatePointCloud::Block* m_block = nullptr;
  std::uint64_t m_timeMs;
  bool m_lowerOnly;
};

// Writes the mesh's constant time, pass and flag values beside the height of the triangle. The
// pass value replaces the stored one instead of adding to it, so where triangles share a cell the
// last one drawn decides.
class TinCellUpdate : public AttributeCellUpdate {
public:
  TinCellUpdate(const std::int32_t (&offsets)[4], const IntermediateUpdateTINMesh& mesh)
      : m_offsets(offsets), m_mesh(mesh)
  {
  }
  bool Update(unsigned char* cell, const float* z) override
  {
    if (m_offsets[0] >= 0)
      StoreValue<float>(cell + m_offsets[0], z[0]);
    if (m_offsets[1] >= 0)
      StoreValue<std::uint64_t>(cell + m_offsets[1], m_mesh.timeMs);
    if (m_offsets[2] >= 0)
      StoreValue<std::uint16_t>(cell + m_offsets[2], m_mesh.passValue);
    if (m_offsets[3] >= 0)
      StoreValue<std::uint16_t>(cell + m_offsets[3], m_mesh.flagValue);
    return true;
  }

private:
  // Offsets in the order height, time, pass, flag; a negative one is not written. Both references
  // point at data that must outlive this object, which Run ensures by keeping it local.
  const std::int32_t (&m_offsets)[4];
  const IntermediateUpdateTINMesh& m_mesh;
};

// Twice the signed area of the triangle w0, a, b; the sign gives the winding. For (0,0), (2,0),
// (0,1) it is 2, and with a and b exchanged -2.
float Cross(const float* w0, const float* a, const float* b)
{
  return (a[0] - w0[0]) * (b[1] - w0[1]) - (a[1] - w0[1]) * (b[0] - w0[0]);
}

} // namespace

RasterizeProxyStandalone::RasterizeProxyStandalone(RasterizeTarget* target, double originX, double originY,
                                                   double cellSize,
                                                   const InterleavedCellDescription& cellDescription,
                                                   unsigned char* cells, std::int32_t rowStride,
                                                   std::uint32_t width, std::uint32_t height)
    : RasterizeProxyWindow(target, originX, originY, cellSize, cellDescription, cells, rowStride, width,
                           height),
      heightOffset(FindOffset(FourCC("hght"), kReal32)), timeOffset(FindOffset(FourCC("time"), kUInt64)),
      passOffset(FindOffset(FourCC("pass"), kUInt16)), flagOffset(FindOffset(FourCC("flag"), kUInt16))
{
}

RasterizeProxyPointCloud::RasterizeProxyPointCloud(RasterizeTarget* target, double originX, double originY,
                                                   double cellSize,
                                                   const InterleavedCellDescription& cellDescription,
                                                   unsigned char* cells, std::int32_t rowStride,
                                                   std::uint32_t width, std::uint32_t height)
    : RasterizeProxyStandalone(target, originX, originY, cellSize, cellDescription, cells, rowStride, width,
                               height)
{
  // Picks the form once from the exact set of components. Any other mix, such as height and time
  // without pass, or any layout with a flag, goes to the generic form. The lambdas capture this,
  // so the callback is usable only while this object exists.
  const bool h = heightOffset >= 0, t = timeOffset >= 0, p = passOffset >= 0, f = flagOffset >= 0;
  if (h && !t && !p && !f) {
    m_form = kCloudHeight;
    rasterize = [this](auto* a, auto* b) { Run<kCloudHeight>(a, b); };
  } else if (h && p && !t && !f) {
    m_form = kCloudHeightPass;
    rasterize = [this](auto* a, auto* b) { Run<kCloudHeightPass>(a, b); };
  } else if (h && t && p && !f) {
    m_form = kCloudHeightTimePass;
    rasterize = [this](auto* a, auto* b) { Run<kCloudHeightTimePass>(a, b); };
  } else {
    m_form = kCloudGeneric;
    rasterize = [this](auto* a, auto* b) { Run<kCloudGeneric>(a, b); };
  }
}

template <Form F>
void RasterizeProxyPointCloud::Run(const IntermediateUpdate* previous,
                                   const IntermediateUpdate* current) const
{
  // A standalone update has no predecessor and is passed as both arguments; a pair of different
  // updates is ignored without an error. Two null pointers get past this test and throw below,
  // because the cast yields null.
  if (previous != current)
    return;
  const auto* update = dynamic_cast<const IntermediateUpdatePointCloud*>(current);
  if (!update)
    throw std::invalid_argument("the point-cloud rasteriser takes point-cloud updates");
  target->BeginUpdate(update, update);
  ClipRect clip(width, height);
  const RasterView view{cells, std::int32_t(cellDescription.stride), rowStride, width, height};
  CloudCellUpdate<F> cellUpdate(*this, update->timeMs,
                                update->options & IntermediateUpdatePointCloud::kLowerOnly);
  const double c = update->cellSize;
  for (const auto& block : update->blocks) {
    // The origin is subtracted in double before narrowing: near 500000 a float moves in steps of
    // 0.03125, while the difference stays small. Columns and rows count entries of size c, not
    // blocks. With column 3, c 0.5, origin 1 and inverseCellSize 4, the square runs from x 2 to
    // 18.
    const double X = block.column * c - originX, Y = block.row * c - originY;
    const float x0 = float(X) * inverseCellSize, x1 = float(X + 8 * c) * inverseCellSize;
    const float y0 = float(Y) * inverseCellSize, y1 = float(Y + 8 * c) * inverseCellSize;
    const float square[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // The corners map half an entry inside the block, to 0.5 and 7.5 after scaling by 8, so
    // rounding at an edge does not leave the range 0 to 7.
    const float positions[8] = {0.0625f, 0.0625f, 0.9375f, 0.0625f, 0.9375f, 0.9375f, 0.0625f, 0.9375f};
    const int count = ClipPolygonToRect(square, positions, 4, clip, 2);
    if (count < 3)
      continue;
    cellUpdate.SetBlock(block);
    const float(*w)[2] = clip.ResultPoints();
    const float* uv = clip.ResultAttributes();
    // A convex polygon stays convex when clipped to a rectangle, so a fan from vertex 0 covers it.
    for (int i = 1; i + 1 < count; ++i) {
      const float cross = Cross(w[0], w[i], w[i + 1]);
      // Squaring ignores the winding. The limit means |cross| below 0.001, an area under 0.0005
      // square cells.
      if (cross * cross < 1e-6f)
        continue;
      RasterizeTriangleAttributes(w[0], w[i], w[i + 1], uv, uv + 2 * i, uv + 2 * (i + 1), 2, view, *target,
                                  cellUpdate);
    }
  }
  target->EndUpdate(cells, rowStride, std::int32_t(cellDescription.stride));
}

RasterizeProxyTINMesh::RasterizeProxyTINMesh(RasterizeTarget* target, double originX, double originY,
                                             double cellSize,
                                             const InterleavedCellDescription& cellDescription,
                                             unsigned char* cells, std::int32_t rowStride,
                                             std::uint32_t width, std::uint32_t height)
    : RasterizeProxyStandalone(target, originX, originY, cellSize, cellDescription, cells, rowStride, width,
                               height)
{
  rasterize = [this](auto* a, auto* b) { Run(a, b); };
}

void RasterizeProxyTINMesh::Run(const IntermediateUpdate* previous, const IntermediateUpdate* current) const
{
  if (previous != current)
    return;
  const auto* mesh = dynamic_cast<const IntermediateUpdateTINMesh*>(current);
  if (!mesh)
    throw std::invalid_argument("the TIN rasteriser takes TIN mesh updates");
  // A component is written only if the layout has it and the mesh asks for it. With none left, Run
  // returns before BeginUpdate, so the target sees no update.
  const std::int32_t offsets[4] = {mesh->writeHeight ? heightOffset : -1, mesh->writeTime ? timeOffset : -1,
                                   mesh->writePass ? passOffset : -1, mesh->writeFlag ? flagOffset : -1};
  if (offsets[0] < 0 && offsets[1] < 0 && offsets[2] < 0 && offsets[3] < 0)
    return;
  target->BeginUpdate(mesh, mesh);
  ClipRect clip(width, height);
  const RasterView view{cells, std::int32_t(cellDescription.stride), rowStride, width, height};
  TinCellUpdate cellUpdate(offsets, *mesh);
  // Integer division drops an incomplete last triangle: 10 indices make 3 triangles.
  const std::size_t triangles = mesh->indices.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    float points[3][2], heights[3];
    bool named = true;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = mesh->indices[3 * t + k];
      // A triangle naming a vertex or height the mesh does not hold is skipped.
      if (index >= mesh->vertexOffsets.size() || index >= mesh->heights.size()) {
        named = false;
        break;
      }
      points[k][0] = mesh->vertexOffsets[index].dx * inverseCellSize;
      points[k][1] = mesh->vertexOffsets[index].dy * inverseCellSize;
      heights[k] = mesh->heights[index];
    }
    if (!named)
      continue;
    const int count = ClipTriangleToRect(points, clip, heights);
    if (count < 3)
      continue;
    const float(*w)[2] = clip.ResultPoints();
    const float* h = clip.ResultAttributes();
    for (int i = 1; i + 1 < count; ++i) {
      int a = i, b = i + 1;
      const float cross = Cross(w[0], w[a], w[b]);
      if (cross * cross < 1e-6f)
        continue;
      // Mesh triangles may wind either way; exchanging the indices makes the cross product
      // positive and keeps each height with its vertex.
      if (cross < 0)
        std::swap(a, b);
      RasterizeTriangleAttributes(w[0], w[a], w[b], h, h + a, h + b, 1, view, *target, cellUpdate);
    }
  }
  // Closes the update even when no triangle reached the window, so each BeginUpdate of a completed
  // run has its EndUpdate.
  target->EndUpdate(cells, rowStride, std::int32_t(cellDescription.stride));
}

} // namespace asbuilt_core
