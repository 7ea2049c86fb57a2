// Test support of the render caches: a leaf type "pattern" registered with the client view's
// expression registry, whose cells are computed from their coordinates (so any window can be
// checked) and which counts what it evaluates, and a worker with a surface manager of three mip
// levels to run render caches on.
#pragma once

#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"

#include <json/value.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

namespace asbuilt_view_test {

// Cell (x, y) at level L holds PatternCell(x, y, L) in its pixel size (2 or 4 bytes).
inline std::uint32_t PatternCell(std::int32_t x, std::int32_t y, int level)
{
  return (std::uint32_t(x) & 0xFFF) | (std::uint32_t(y) & 0xFFF) << 12 | std::uint32_t(level) << 24;
}

class PatternLeaf : public asbuilt_client_view::RenderCacheImageExpr {
public:
  // Evaluated cells and views of the last leaf made, and the leaves alive; any thread.
  static inline std::atomic<std::int64_t> cellsEvaluated{0};
  static inline std::atomic<int> views{0};
  static inline std::atomic<int> lastViewMip{-1};
  static inline std::atomic<double> lastScale{0};

  PatternLeaf(double metersPerCell, std::uint32_t stride, bool elsewhere, bool failPrepare, bool failView = false)
      : metersPerCell(metersPerCell), elsewhere(elsewhere), failPrepare(failPrepare), failView(failView)
  {
    const CellElement element{stride == 2 ? asbuilt_core::kUInt16 : asbuilt_core::kUInt32, 1, 0, 0x636F6C72};
    SetLayout(&element, 1, stride);
  }

  // {"type":"pattern","metersPerCell":m,"stride":2|4,"elsewhere":bool,"failPrepare":bool,"failView":bool}
  static asbuilt_core::Ptr<ImageExpr> Create(const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&)
  {
    return asbuilt_core::Ptr<ImageExpr>(new PatternLeaf(object["metersPerCell"].asDouble(),
                                                        object.get("stride", 4).asUInt(),
                                                        object.get("elsewhere", false).asBool(),
                                                        object.get("failPrepare", false).asBool(),
                                                        object.get("failView", false).asBool()));
  }

  bool Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount) override
  {
    ImageExpr::Prepare(context, sourceCount);
    if (failPrepare)
      throw std::runtime_error("prepare failed");
    return true;
  }
  void SetView(const asbuilt_client_view::ViewMatrix& matrix, const asbuilt_client_view::ViewMotion&,
               int mip) override
  {
    ++views;
    if (failView)
      throw std::runtime_error("view refused");
    lastViewMip = mip;
    lastScale = matrix[0];
    viewMip = mip;
  }
  double GetMetersPerCell() const override { return metersPerCell; }
  void Evaluate(const asbuilt_core::image_expr::ImageRegion& region, asbuilt_core::image_expr::EvaluationInstance&,
                const asbuilt_core::image_expr::ImageRect& rect, const asbuilt_core::image_expr::RasterRef& destination,
                asbuilt_core::image_expr::RasterRef& result) override
  {
    cellsEvaluated += std::int64_t(rect.width) * rect.height;
    const std::uint32_t stride = layout.stride;
    for (int row = 0; row < rect.height; ++row)
      for (int col = 0; col < rect.width; ++col) {
        const std::uint32_t value = PatternCell(region.cellX + rect.x + col, region.cellY + rect.y + row, viewMip);
        std::memcpy(destination.data + std::ptrdiff_t(row) * destination.pitch + std::ptrdiff_t(col) * stride, &value,
                    stride);
      }
    result = destination;
    if (elsewhere)
      result.data = destination.data + stride;
  }

  static void Register()
  {
    PublishStartUpRegistrations();
    asbuilt_core::image_expr::ClientViewExprFactory().Register("pattern", &PatternLeaf::Create);
  }
  static void ResetCounters()
  {
    cellsEvaluated = 0;
    views = 0;
    lastViewMip = -1;
  }

private:
  double metersPerCell;
  bool elsewhere;
  bool failPrepare;
  bool failView;
  int viewMip = 0;
};

inline std::string PatternDocument(double metersPerCell = 1.0, double minGlobal = 1.0, const std::string& extra = "")
{
  return R"({"minGlobalMetersPerCell":)" + std::to_string(minGlobal) + R"(,"expr":{"type":"pattern","metersPerCell":)" +
         std::to_string(metersPerCell) + extra + "}}";
}

// A worker with a surface manager that is not opened but reports mip levels, and render caches on it.
class CacheStack {
public:
  explicit CacheStack(int mipLevels = 3)
  {
    PatternLeaf::Register();
    PatternLeaf::ResetCounters();
    thread = std::make_unique<asbuilt_client_view::AsBuiltIOServiceThread>(worker);
    surfaces = std::make_unique<asbuilt_client_view::SurfaceManager>(worker);
    surfaces->mipLevelCount = mipLevels;
  }
  ~CacheStack()
  {
    if (cache)
      cache->Shutdown();
    cache.reset();
    thread->Stop();
    surfaces.reset();
  }

  std::shared_ptr<asbuilt_client_view::RenderCache> Make(int edge, int bytesPerPixel = 4)
  {
    cache = std::make_shared<asbuilt_client_view::RenderCache>(*surfaces, worker, edge, bytesPerPixel,
                                                               [this] { ++updates; });
    return cache;
  }
  // Waits until every job queued so far, and the passes they started, have run.
  void Drain()
  {
    do
      OnWorker(worker, [] { return 0; });
    while (!cache->Idle());
  }
  // The front extent: min x, min y, max x, max y.
  std::array<double, 4> Extent()
  {
    asbuilt_client_view::RenderCache::FrontReadLock front(*cache);
    return {front.Extent()[0], front.Extent()[1], front.Extent()[2], front.Extent()[3]};
  }
  // The pixel of the front image at window cell (x, y) relative to its first cell.
  std::uint32_t Pixel(int x, int y)
  {
    asbuilt_client_view::RenderCache::FrontReadLock front(*cache);
    std::uint32_t value = 0;
    std::memcpy(&value, front.Surface().buffer.get() + front.Surface().Offset(x, y), std::size_t(cache->BytesPerPixel()));
    return value;
  }

  boost::asio::io_context worker;
  std::unique_ptr<asbuilt_client_view::AsBuiltIOServiceThread> thread;
  std::unique_ptr<asbuilt_client_view::SurfaceManager> surfaces;
  std::shared_ptr<asbuilt_client_view::RenderCache> cache;
  std::atomic<int> updates{0};
};

} // namespace asbuilt_view_test
