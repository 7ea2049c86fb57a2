// The one job that brings a render cache's image up to date: snapshot of the requests, level and
// window for the latest view, the changed cells, evaluation in blocks of 256 and pieces of 16
// cells, publication by swapping the buffers, and rescheduling.
#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/SurfaceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace asbuilt_client_view {

using asbuilt_core::image_expr::EvaluationInstance;
using asbuilt_core::image_expr::ImageRect;
using asbuilt_core::image_expr::ImageRegion;
using asbuilt_core::image_expr::RasterRef;

namespace {

constexpr char kSource[] = "RenderCache";
// Cell coordinates stay well inside 32 bits, so that a window around them does too.
constexpr std::int64_t kCellLimit = std::int64_t(1) << 30;

// Nearest multiple of 16 to the cell of a world coordinate: cell 39 gives 32, cell 40 gives 48. As
// half an edge is also a multiple of 16, window corners and ring moves stay on that grid.
std::int32_t AnchorCell(double meters, double metersPerCell)
{
  double cell = std::floor(meters / metersPerCell);
  // The negated comparison also sends NaN to the lower limit.
  if (!(cell >= -double(kCellLimit)))
    cell = -double(kCellLimit);
  if (cell > double(kCellLimit))
    cell = double(kCellLimit);
  return std::int32_t(16 * FloorDiv(std::int64_t(cell) + 8, 16));
}

bool Meets(const CellRect& a, const CellRect& b)
{
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Rectangles that do not meet would give an inverted result, so callers clip only those that do.
CellRect Clip(const CellRect& a, const CellRect& b)
{
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

} // namespace

// Requests are taken in a short locked section, so new ones can arrive during evaluation; they set
// dirty and bring another pass. The back buffer is written without the output lock, because
// readers are given only the front.
void RenderCache::EvaluatePass()
{
  bool changedView = false;
  {
    std::lock_guard request(requestLock);
    if (configuresQueued > 0) {
      // A configuration is queued behind this pass: the requests since belong to it. Run again
      // after it, leaving view and changes pending (jobs run in the order they were posted).
      PostPass();
      return;
    }
    // A view is taken only when there is a context to evaluate it with; otherwise it stays
    // pending. Without a new view, a pass goes on only if an earlier one has already set a level.
    if (viewChanged && context) {
      std::swap(pendingView, currentView);
    } else if (!(level >= 0 && context)) {
      {
        std::unique_lock output(outputLock);
        // A maximum below the minimum marks the extent as empty for readers.
        front->minX = front->minY = 0;
        front->maxX = front->maxY = -1;
      }
      *incomingChanges = RectSet();
      idle = true;
      return;
    }
    std::swap(incomingChanges, processingChanges);
    changedView = viewChanged;
    dirty = false;
    viewChanged = false;
  }

  try {
    if (changedView)
      ApplyView();
    CollectChanges();
    if (!processingChanges->Empty()) {
      EvaluateBlocks();
      {
        // The exclusive lock waits until readers have let go of the front buffer, so that it can
        // be written as the new back.
        std::unique_lock output(outputLock);
        std::swap(back, front);
      }
      // The new back lacks what this pass evaluated. Copying those cells makes both images equal
      // again, which the next pass relies on when it moves the ring and evaluates only changes.
      SyncBackBuffer(*back, *front, *processingChanges);
      *processingChanges = RectSet();
      std::lock_guard callback(callbackLock);
      if (onUpdated)
        onUpdated();
    }
  } catch (const std::exception& error) {
    // The pass still ends in the rescheduling below, so later requests are not lost.
    VELMORA_LOG(RenderCacheLogger(), Poco::Message::PRIO_ERROR, kSource, "RenderCache pass failed: %s",
                std::string(error.what()));
  }

  bool start = false;
  {
    std::lock_guard request(requestLock);
    // Testing dirty and setting idle under one lock loses no request: one that comes earlier has
    // set dirty, one that comes later finds idle true and posts a pass.
    if (dirty)
      start = true;
    else
      idle = true;
  }
  if (start)
    PostPass();
}

// Chooses the level, tells the leaves, then shifts or restarts the back buffer's window. The
// leaves must hear the level before evaluation, because their LockSources reads from it.
void RenderCache::ApplyView()
{
  const View& v = *currentView;
  const int n = surfaces.mipLevelCount;
  const double needed = std::max(v.width, v.height) / edge;
  // The coarsest cell the finest leaf can supply, less a little so that rounding does not push the
  // search below one level too far.
  const double top = std::ldexp(1.0, n - 1) * context->minMetersPerCell - 0.00001;
  const double target = std::min(needed, top);
  int newLevel = 0;
  double m = context->maxMetersPerCell;
  // Doubles up to the first cell size that covers the target: starting at 1 m, a target of 3 m
  // gives 4 m at level 2.
  while (m < target) {
    m *= 2;
    ++newLevel;
  }
  // s starts at one half because the matrix maps -1 to 1 onto the view. A view too large for the
  // coarsest level is halved until it fits: with top just under 4, a need of 10 falls to 5, then
  // 2.5, and s to 0.125.
  double s = 0.5, t = needed;
  // Bounded for a view of infinite size.
  for (int halvings = 0; t > top && halvings < 2100; ++halvings) {
    t /= 2;
    s /= 2;
  }
  const double sx = v.width * s, sy = v.height * s;
  const double c = std::cos(v.rotation), sn = std::sin(v.rotation);
  const ViewMatrix matrix{sx * c, -sx * sn, 0, v.centreX, sy * sn, sy * c, 0, v.centreY, 0, 0, 1, 0, 0, 0, 0, 1};
  double loX = INFINITY, hiX = -INFINITY, loY = INFINITY, hiY = -INFINITY;
  for (auto [px, py] : {std::pair{-1.0, -1.0}, {-1.0, 1.0}, {1.0, 1.0}, {1.0, -1.0}}) {
    const double wx = matrix[0] * px + matrix[1] * py + matrix[3];
    const double wy = matrix[4] * px + matrix[5] * py + matrix[7];
    loX = std::min(loX, wx), hiX = std::max(hiX, wx), loY = std::min(loY, wy), hiY = std::max(hiY, wy);
  }
  const double bx = (loX + hiX) / 2, by = (loY + hiY) / 2;
  ForEachSourceLeaf(*expression, [&](RenderCacheImageExpr& leaf) {
    leaf.SetView(matrix, ViewMotion{v.motionX, v.motionY}, newLevel);
  });

  const int ax = AnchorCell(bx, m), ay = AnchorCell(by, m);
  const int x0 = ax - edge / 2, y0 = ay - edge / 2, x1 = ax + edge / 2 - 1, y1 = ay + edge / 2 - 1;
  // Corners near opposite cell limits differ by more than 32 bits can hold.
  const std::int64_t dx = std::int64_t(x0) - back->x0, dy = std::int64_t(y0) - back->y0;
  if (std::llabs(dx) < edge && std::llabs(dy) < edge && newLevel == level) {
    if (dx != 0 || dy != 0) {
      // Overlapping windows keep their shared cells. The new window minus the old one leaves the
      // exposed strips: moving columns 0..255 by 16 leaves 256..271 to evaluate.
      back->surface.Move(int(dx), int(dy));
      dirtyRegion.Add({x0, y0, x1, y1});
      dirtyRegion.Subtract({back->x0, back->y0, back->x0 + edge - 1, back->y0 + edge - 1});
    }
  } else {
    // No cell can be reused here. Reported changes are dropped too, since the whole window is
    // evaluated anyway.
    level = newLevel;
    metersPerCell = m;
    back->surface.ResetOrigin();
    *processingChanges = RectSet();
    dirtyRegion.Add({x0, y0, x1, y1});
  }
  back->x0 = x0;
  back->y0 = y0;
  back->minX = x0 * m;
  back->minY = y0 * m;
  back->maxX = (double(x1) + 1) * m;
  back->maxY = (double(y1) + 1) * m;
  windowX0 = x0, windowY0 = y0, windowX1 = x1, windowY1 = y1;
}

// Converts reported changes from level-0 cells to cells of the current level, joins them with the
// exposed strips and leaves the result in processingChanges, which both evaluation and the back
// buffer copy use.
void RenderCache::CollectChanges()
{
  if (!processingChanges->Empty()) {
    // A shift by the bits of a cell or more is undefined; from 31 bits on every cell is 0 or -1.
    const int k = std::min(context->levelOffset + level, 31);
    const std::vector<CellRect> rects = processingChanges->Rects();
    *processingChanges = RectSet();
    const CellRect window{windowX0, windowY0, windowX1, windowY1};
    for (const CellRect& r : rects) {
      // Shifting inclusive bounds still covers each coarse cell that was touched: 5..9 with k = 2
      // becomes 1..2.
      const CellRect shifted{r.x0 >> k, r.y0 >> k, r.x1 >> k, r.y1 >> k};
      if (Meets(shifted, window))
        dirtyRegion.Add(Clip(shifted, window));
    }
  }
  processingChanges->AddAll(dirtyRegion);
  dirtyRegion = RectSet();
}

void RenderCache::EvaluateBlocks()
{
  const double m = metersPerCell;
  const ToroidSurface& surface = back->surface;
  try {
    for (std::int64_t by = FloorDiv(windowY0, kBlockEdge) * kBlockEdge; by <= windowY1; by += kBlockEdge)
      for (std::int64_t bx = FloorDiv(windowX0, kBlockEdge) * kBlockEdge; bx <= windowX1; bx += kBlockEdge) {
        EvaluationInstance instance(evalContext);
        const CellRect block{std::int32_t(bx), std::int32_t(by), std::int32_t(bx + kBlockEdge - 1),
                             std::int32_t(by + kBlockEdge - 1)};
        const ImageRegion region{double(bx) * m, double(by) * m, kBlockEdge * m, std::int32_t(bx), std::int32_t(by)};
        bool locked = false;
        for (const CellRect& r : processingChanges->Rects()) {
          if (!Meets(r, block))
            continue;
          // Sources are locked at the first change that meets the block, so blocks without changes
          // take no lock.
          if (!locked) {
            expression->LockSources(*context, region, instance);
            locked = true;
          }
          const CellRect c = Clip(r, block);
          // Pieces start on multiples of 16, as the window's corners do, so a piece does not
          // straddle the ring's wrap and its rows are contiguous in memory.
          for (std::int32_t ty = std::int32_t(FloorDiv(c.y0, kPieceEdge) * kPieceEdge); ty <= c.y1; ty += kPieceEdge)
            for (std::int32_t tx = std::int32_t(FloorDiv(c.x0, kPieceEdge) * kPieceEdge); tx <= c.x1;
                 tx += kPieceEdge) {
              const CellRect p = Clip({tx, ty, tx + kPieceEdge - 1, ty + kPieceEdge - 1}, c);
              const RasterRef destination{
                  surface.rowStride,
                  surface.buffer.get() + surface.Offset(p.x0 - back->x0, p.y0 - back->y0)};
              RasterRef result{surface.rowStride, nullptr};
              const ImageRect rect{p.x0 - block.x0, p.y0 - block.y0, p.x1 - p.x0 + 1, p.y1 - p.y0 + 1};
              // The root has to write into destination. A lone surface leaf may hand back a
              // pointer into its tile instead, which is refused below and ends the evaluation of
              // the remaining blocks.
              expression->Evaluate(region, instance, rect, destination, result);
              if (result.data != destination.data)
                throw std::runtime_error("result raster != destination raster");
            }
        }
      }
  } catch (const std::exception& error) {
    VELMORA_LOG(RenderCacheLogger(), Poco::Message::PRIO_ERROR, kSource,
                "Exception during RenderCache image expression evaluation: %s", std::string(error.what()));
  }
}

void RenderCache::SyncBackBuffer(Buffer& to, const Buffer& from, const RectSet& region)
{
  to.x0 = from.x0;
  to.y0 = from.y0;
  to.minX = from.minX, to.minY = from.minY, to.maxX = from.maxX, to.maxY = from.maxY;
  to.surface.CopyOrigin(from.surface);
  const int mask = edge - 1;
  const ToroidSurface& source = from.surface;
  for (const CellRect& r : region.Rects()) {
    const int cx = (r.x0 - from.x0 + source.originX) & mask;
    const int cy = (r.y0 - from.y0 + source.originY) & mask;
    const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
    RectSet pieces;
    // A rectangle that crosses the ring's wrap splits into up to four pieces: with edge 256, cx
    // 250 and w 10, the columns are 250..255 and 0..3.
    const int wFirst = std::min(w, edge - cx), hFirst = std::min(h, edge - cy);
    pieces.Add({cx, cy, cx + wFirst - 1, cy + hFirst - 1});
    if (wFirst < w)
      pieces.Add({0, cy, w - wFirst - 1, cy + hFirst - 1});
    if (hFirst < h)
      pieces.Add({cx, 0, cx + wFirst - 1, h - hFirst - 1});
    if (wFirst < w && hFirst < h)
      pieces.Add({0, 0, w - wFirst - 1, h - hFirst - 1});
    for (const CellRect& p : pieces.Rects())
      for (int row = p.y0; row <= p.y1; ++row) {
        // One offset serves both buffers, because the origin was copied above and both were built
        // with the same edge and pixel size.
        const std::size_t at = std::size_t(row) * std::size_t(source.rowStride) + std::size_t(p.x0) * bytesPerPixel;
        std::memcpy(to.surface.buffer.get() + at, source.buffer.get() + at,
                    std::size_t(p.x1 - p.x0 + 1) * std::size_t(bytesPerPixel));
      }
  }
}

} // namespace asbuilt_client_view
