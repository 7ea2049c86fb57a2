// The render cache's two hot paths against references measured in the same run: drawing a full
// 1920 x 1080 32-bit view of a 2048-cell image rotated by 30 degrees, against Cairo drawing the
// same image under the same transform with nearest sampling; and evaluating a 2048 x 2048 cut/fill
// expression (two real32 sources, their difference coloured) in 16-cell pieces, against copying
// the same source cells.
#include "AsBuiltClientView/ImageExprArithmetic.h"
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/RenderCacheRender.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace asbuilt_client_view;
using namespace asbuilt_core::image_expr;

namespace {

// Must stay a power of two: RasterSource wraps cell positions with kEdge - 1 as a mask.
constexpr int kEdge = 2048;

// A source over a square raster of real32 cells in memory, read in place as the cache's tiles are.
class RasterSource : public RenderCacheImageExpr {
public:
  explicit RasterSource(float slope) : cells(std::size_t(kEdge) * kEdge)
  {
    // Heights run along the diagonal from -2.047 to 2.047 times the slope.
    for (int y = 0; y < kEdge; ++y)
      for (int x = 0; x < kEdge; ++x)
        cells[std::size_t(y) * kEdge + std::size_t(x)] = slope * float(x - y) * 0.001f;
    const CellElement element{asbuilt_core::kReal32, 1, 0, 0x68676874};
    SetLayout(&element, 1, 4);
  }
  void SetView(const ViewMatrix&, const ViewMotion&, int) override {}
  double GetMetersPerCell() const override { return 1.0; }
  // Copies nothing and ignores the destination: the result points into cells, with the pitch of a
  // whole raster row (8192 bytes), so the caller has to step rows by result.pitch. Just the first
  // cell of the piece is wrapped, so a piece must not cross the raster's edge. Pieces of 16 cells
  // at multiples of 16 keep to that, as 16 divides 2048.
  void Evaluate(const ImageRegion& region, EvaluationInstance&, const ImageRect& rect, const RasterRef&,
                RasterRef& result) override
  {
    const int x = (region.cellX + rect.x) & (kEdge - 1), y = (region.cellY + rect.y) & (kEdge - 1);
    result.pitch = kEdge * 4;
    result.data = reinterpret_cast<unsigned char*>(&cells[std::size_t(y) * kEdge + std::size_t(x)]);
  }

  // Public so that BM_EvaluateCutFill can copy the very cells the expression reads.
  std::vector<float> cells;
};

// A leaf whose 32-bit cells are a gradient; for filling a render cache's image.
class Gradient : public RenderCacheImageExpr {
public:
  Gradient()
  {
    const CellElement element{asbuilt_core::kUInt32, 1, 0, 0x636F6C72};
    SetLayout(&element, 1, 4);
  }
  // Signature the expression factory calls for the type name "gradient"; a leaf needs neither the
  // JSON nor the factory to build children.
  static asbuilt_core::Ptr<ImageExpr> Create(const Json::Value&, ImageExprFactory&)
  {
    return asbuilt_core::Ptr<ImageExpr>(new Gradient);
  }
  void SetView(const ViewMatrix&, const ViewMotion&, int) override {}
  double GetMetersPerCell() const override { return 1.0; }
  // Unlike RasterSource, has no cells of its own to point at, so it writes into the destination
  // and hands that back as the result.
  void Evaluate(const ImageRegion& region, EvaluationInstance&, const ImageRect& rect, const RasterRef& destination,
                RasterRef& result) override
  {
    for (int row = 0; row < rect.height; ++row)
      for (int col = 0; col < rect.width; ++col) {
        // Opaque alpha, with x shifted above the low byte and y in the low bits: cell (300, 20)
        // gives 0xFF012C14. A y over 255 runs into the bits of x, which does no harm as the
        // colours just have to vary.
        const std::uint32_t value = 0xFF000000u | std::uint32_t(region.cellX + rect.x + col) << 8 |
                                    std::uint32_t(region.cellY + rect.y + row);
        std::memcpy(destination.data + row * destination.pitch + col * 4, &value, 4);
      }
    result = destination;
  }
};

void BM_RenderRotatedView(benchmark::State& state)
{
  boost::asio::io_context worker;
  SurfaceManager surfaces(worker);
  surfaces.mipLevelCount = 3;
  // Registered before Configure, whose JSON names the type.
  ClientViewExprFactory().Register("gradient", &Gradient::Create);
  auto cache = std::make_shared<RenderCache>(surfaces, worker, kEdge, 4, nullptr);
  cache->Configure(R"({"minGlobalMetersPerCell":1,"expr":{"type":"gradient"}})");
  cache->SetViewport(0, 0, 0, 0, 0, 1920, 1080);
  // Runs the work queued on this io_context on the calling thread and returns when none is left,
  // so none of it falls into the timings.
  worker.run();

  const int width = 1920, height = 1080;
  const double angle = 30 * std::numbers::pi / 180, metersPerPixel = 1.0;
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  RenderCacheRender renderer(*cache);
  auto ours = [&] {
    renderer.Render(0, 0, angle, metersPerPixel, width, height, reinterpret_cast<unsigned char*>(pixels.data()),
                    width * 4, true);
    benchmark::DoNotOptimize(pixels.data());
  };

  // Held to the end of the function, because image and extent refer to the front image and Cairo
  // reads its buffer in place.
  RenderCache::FrontReadLock front(*cache);
  const ToroidSurface& image = front.Surface();
  const double* extent = front.Extent();
  // Cairo takes the memory without copying it and reads rows from the buffer's first byte,
  // regardless of the ring's origin. The comparison is of time, not of pixels.
  cairo_surface_t* source = cairo_image_surface_create_for_data(image.buffer.get(), CAIRO_FORMAT_ARGB32, image.edge,
                                                                image.edge, image.rowStride);
  cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(target);
  auto reference = [&] {
    // Without save and restore the transforms of successive calls would pile up.
    cairo_save(cr);
    // Cairo applies these to a point in reverse order: cell to metres by the extent, metres to
    // pixels with y flipped because image rows run downwards, the rotation, then the shift to the
    // view's centre. Metre (0, 0) lands on pixel (960, 540), and metre (0, 100) on about (910,
    // 453).
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_rotate(cr, -angle);
    cairo_scale(cr, 1 / metersPerPixel, -1 / metersPerPixel);
    cairo_translate(cr, extent[0], extent[1]);
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the pattern that cairo_set_source_surface has just made, so it has to
    // be set again after that call.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Overwrites the target instead of blending with what the previous call left there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(pixels.data());
  };
  for (auto _ : state)
    ours();
  state.counters["vs_cairo"] = asbuilt_view_bench::SecondsPer(ours, 10) / asbuilt_view_bench::SecondsPer(reference, 10);
  // Released while pixels and front still exist, as both surfaces use memory they do not own.
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
}

void BM_EvaluateCutFill(benchmark::State& state)
{
  // With slopes 1.0 and 0.5 the difference spans about -1.02 to 1.02, while the colour map's seven
  // points run from -0.7 to 0.5, so cells below, within and above the map are all evaluated.
  asbuilt_core::Ptr<RasterSource> asBuilt(new RasterSource(1.0f)), design(new RasterSource(0.5f));
  asbuilt_core::Ptr<ImageExpr> difference(new ImageExprArithmetic(asBuilt, "-", design));
  std::vector<ColorMapPoint> map;
  for (int i = 0; i < 7; ++i)
    map.push_back({0xFF000000u | std::uint32_t(i * 0x203040), -0.7 + 0.2 * i});
  ImageExprColorize32 root(difference, map, 0, SampleType::Last, true);
  RCExprContext context;
  // The same 256 cells as the blocks that evaluate walks through below.
  root.SetResolution(context, 256);
  int sources = 0;
  root.Prepare(context, sources);
  RCEvalContext scratch;
  std::vector<std::uint32_t> image(std::size_t(kEdge) * kEdge);
  auto evaluate = [&] {
    for (int by = 0; by < kEdge; by += 256)
      for (int bx = 0; bx < kEdge; bx += 256) {
        // One instance serves the 256 pieces of a block, and scratch is shared by the blocks so
        // that it outlives each instance.
        EvaluationInstance instance(scratch);
        const ImageRegion region{double(bx), double(by), 256, bx, by};
        for (int ty = 0; ty < 256; ty += 16)
          for (int tx = 0; tx < 256; tx += 16) {
            // Points at the piece's first cell in the full image, with the pitch of a whole image
            // row: block (0, 256), piece (32, 16) starts at cell 272 * 2048 + 32 = 557088.
            const RasterRef destination{kEdge * 4, reinterpret_cast<unsigned char*>(
                                                       &image[std::size_t(by + ty) * kEdge + std::size_t(bx + tx)])};
            RasterRef result;
            root.Evaluate(region, instance, {tx, ty, 16, 16}, destination, result);
          }
      }
    benchmark::DoNotOptimize(image.data());
  };
  // The reference moves 16 MiB per source; the vectors are allocated here so that allocation is
  // not timed.
  std::vector<float> copyA(asBuilt->cells.size()), copyB(design->cells.size());
  auto copy = [&] {
    std::memcpy(copyA.data(), asBuilt->cells.data(), copyA.size() * 4);
    std::memcpy(copyB.data(), design->cells.data(), copyB.size() * 4);
    benchmark::DoNotOptimize(copyA.data());
    benchmark::DoNotOptimize(copyB.data());
  };
  for (auto _ : state)
    evaluate();
  state.counters["vs_copy"] = asbuilt_view_bench::SecondsPer(evaluate, 5) / asbuilt_view_bench::SecondsPer(copy, 5);
}

} // namespace

BENCHMARK(BM_RenderRotatedView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateCutFill)->Unit(benchmark::kMillisecond);
