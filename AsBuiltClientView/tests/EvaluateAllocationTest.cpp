// Evaluating a prepared expression allocates nothing: intermediate rasters come from the scratch
// buffer and every per-cell choice was made when the tree was prepared. The program's operator new
// is replaced here by one that counts, on the thread that asks, the allocations made while a
// count runs.
#include "AsBuiltClientView/ImageExprArithmetic.h"
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/tests/support/ExprFixtures.h"
#include "AsBuiltClientView/tests/support/TinFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace {

thread_local bool tl_countAllocations = false;
thread_local std::size_t tl_allocations = 0;

// The allocations fn makes on this thread.
std::size_t AllocationsOf(const std::function<void()>& fn)
{
  tl_allocations = 0;
  tl_countAllocations = true;
  try {
    fn();
  } catch (...) {
    tl_countAllocations = false;
    throw;
  }
  tl_countAllocations = false;
  return tl_allocations;
}

} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
  if (tl_countAllocations)
    ++tl_allocations;
  if (void* memory = std::malloc(size ? size : 1))
    return memory;
  throw std::bad_alloc();
}

// Not inlined: callers see an operator delete, not the C library's free of what new gave them.
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
  std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
  std::free(memory);
}

namespace evaluate_allocation {

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;
using asbuilt_core::Ptr;
using namespace asbuilt_core::image_expr;

// Evaluates the 64 x 64 cells from cell 0 in pieces of 16, as a render pass does.
void EvaluatePieces(ImageExpr& root, const ImageRegion& region, EvaluationInstance& instance,
                    std::vector<unsigned char>& image)
{
  const std::int32_t pitch = 64 * std::int32_t(root.Layout().stride);
  for (int y = 0; y < 64; y += 16)
    for (int x = 0; x < 64; x += 16) {
      const RasterRef destination{pitch, image.data() + std::ptrdiff_t(y) * pitch + x * std::ptrdiff_t(root.Layout().stride)};
      RasterRef result;
      root.Evaluate(region, instance, {x, y, 16, 16}, destination, result);
    }
}

TEST(EvaluateAllocation, InnerNodesAndTheirKernelsAllocateNothing)
{
  // The count sees what operator new gives out (kept from being optimised away).
  ASSERT_EQ(AllocationsOf([] {
              int* volatile kept = new int(1);
              delete kept;
            }),
            1u);
  auto leaf = [](std::vector<asbuilt_core::InterleavedCellDescription::CellElement> elements, std::uint32_t stride) {
    return Ptr<ImageExpr>(new MemoryLeaf(std::move(elements), stride, 64, 64));
  };
  const std::vector<ColorMapPoint> map{{0xFF0000FF, -1.0}, {0xFF00FF00, 0.0}, {0xFFFF0000, 1.0}};
  struct Case {
    const char* name;
    Ptr<ImageExpr> root;
  };
  const Case cases[] = {
      {"cut/fill in 32 bits", Ptr<ImageExpr>(new ImageExprColorize32(
                                  Ptr<ImageExpr>(new ImageExprArithmetic(leaf({Element(asbuilt_core::kReal32, kHghtId)}, 4),
                                                                         "-", leaf({Element(asbuilt_core::kReal32, kHghtId)}, 4))),
                                  map, 0, SampleType::Last, true))},
      {"pass counts with alpha in 32 bits",
       Ptr<ImageExpr>(new ImageExprColorize32(
           leaf({Element(asbuilt_core::kUInt16, kPassId), Element(asbuilt_core::kUInt8, kAlphId, 2)}, 4), map, 0,
           SampleType::Linear, false))},
      {"pass counts in 16 bits", Ptr<ImageExpr>(new ImageExprColorize16(leaf({Element(asbuilt_core::kUInt16, kPassId)}, 2),
                                                                        map, 0, SampleType::Nearest, true))},
      {"a sum of two elements", Ptr<ImageExpr>(new ImageExprArithmetic(
                                    leaf({Element(asbuilt_core::kUInt8, kPassId), Element(asbuilt_core::kUInt8, kAlphId, 1)}, 2),
                                    "add",
                                    leaf({Element(asbuilt_core::kUInt8, kPassId), Element(asbuilt_core::kUInt8, kAlphId, 1)}, 2)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RCExprContext context;
    c.root->SetResolution(context, 256);
    int sources = 0;
    c.root->Prepare(context, sources);
    RCEvalContext scratch;
    EvaluationInstance instance(scratch);
    std::vector<unsigned char> image(64 * 64 * c.root->Layout().stride);
    EXPECT_EQ(AllocationsOf([&] { EvaluatePieces(*c.root, {}, instance, image); }), 0u);
    EXPECT_EQ(scratch.fillMark, 0);
  }
}

// A source leaf over a real TIN layer: locking a block's tiles makes its lock, but reading its
// pieces, in place or copied across a tile border, allocates nothing.
TEST(EvaluateAllocation, SourceLeavesReadTheirPiecesWithoutAllocating)
{
  surface_cache_test::TestFolder folder;
  TinStack stack{SmallCache(folder.Base())};
  stack.Open();
  stack.Define(kPadLayer);
  stack.tin->PostUpdateMesh(Square(-300, 300, 2.0, 0.5), kPadLayer);
  stack.tin->PostSetDesignSurface(kPadLayer);
  stack.Drain();
  auto observer = std::make_shared<RecordingObserver>();
  RCExprContext context;
  context.surfaceManager = stack.surfaces.get();
  context.renderCache = observer;
  context.maxMetersPerCell = 1.0;
  Ptr<ImageExpr> leaf(new RenderCacheImageExprSCSurfaceTin(kPadLayer, LayerManagerTin::kHeightFourCC,
                                                             asbuilt_core::kReal32, 1.0));
  leaf->SetResolution(context, 256);
  int sources = 0;
  leaf->Prepare(context, sources);
  static_cast<RenderCacheImageExprSCSurfaceTin&>(*leaf).SetView(ViewOver(-200, 200), {0, 0}, 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 9; }, kWaitLimit));
  stack.Drain();

  RCEvalContext scratch;
  EvaluationInstance instance(scratch);
  // A block from cell -8: the pieces over cells -8 to 7 cross the tile border at 0 and are
  // copied; the others lie in one tile and are read in place.
  const ImageRegion region{-8, -8, 256, -8, -8};
  leaf->LockSources(context, region, instance);
  std::vector<unsigned char> image(64 * 64 * 4);
  EXPECT_EQ(AllocationsOf([&] { EvaluatePieces(*leaf, region, instance, image); }), 0u);
  instance.slots = {};
  leaf.reset();
  stack.Drain();
  stack.ShutDown();
}

} // namespace evaluate_allocation
