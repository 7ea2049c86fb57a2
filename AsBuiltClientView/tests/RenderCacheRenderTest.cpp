/*
 * Draws pattern-filled cache windows into plain memory buffers and compares the pixels with the
 * cells they should show, then rasterizes single triangles straight from a surface. The fixture
 * configures a cache, waits for its pass and remembers where the window lies. Its draws start from
 * a buffer filled with a marker, which tells unwritten pixels from drawn ones.
 */
#include "AsBuiltClientView/RenderCacheRender.h"
#include "AsBuiltClientView/tests/support/RenderCacheFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// Each drawing case at both pixel sizes of the screen: 4 and 2 bytes.
class Renderer : public ::testing::TestWithParam<int> {
protected:
  int Bytes() const { return GetParam(); }
  // The image's cell value as a pixel of this size.
  std::uint32_t Texel(std::int32_t x, std::int32_t y) const
  {
    // The low 16 bits still hold the pattern's whole 12-bit x, which the quarter-turn test reads
    // at both sizes.
    const std::uint32_t cell = PatternCell(x, y, 0);
    return Bytes() == 2 ? cell & 0xFFFF : cell;
  }
  // A configured cache of edge E at level 0 (1 m cells) whose window starts at (x0, y0).
  void MakeImage(int edge)
  {
    stack.Make(edge, Bytes());
    // A new configuration waits for the next view, so the viewport must follow it, and the pass
    // must finish before the extent is read.
    stack.cache->Configure(PatternDocument(1.0, 1.0, Bytes() == 2 ? R"(,"stride":2)" : ""));
    stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, edge / 2.0, edge / 2.0);
    stack.Drain();
    const auto extent = stack.Extent();
    // The extent is in meters; with 1 m cells it doubles as cell numbers.
    x0 = int(extent[0]);
    y0 = int(extent[1]);
    // The window's middle, not the 0.5 asked for: edge 256 spans -128 to 128, so the centre is 0
    // and pixel edges meet cell edges at 1 m per pixel.
    centreX = (extent[0] + extent[2]) / 2;
    centreY = (extent[1] + extent[3]) / 2;
  }
  // The buffer's pixels after a draw into a buffer filled with marker (cut to the pixel size).
  std::vector<std::uint32_t> Draw(int width, int height, double angle = 0, double metersPerPixel = 1,
                                  bool topDown = true, std::uint32_t marker = kUntouched)
  {
    const int stride = width * Bytes();
    std::vector<unsigned char> buffer(std::size_t(stride) * std::size_t(height));
    for (std::size_t at = 0; at < buffer.size(); at += std::size_t(Bytes()))
      std::memcpy(&buffer[at], &marker, std::size_t(Bytes()));
    RenderCacheRender renderer(*stack.cache);
    renderer.Render(centreX, centreY, angle, metersPerPixel, width, height, buffer.data(), stride, topDown);
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      std::memcpy(&pixels[i], &buffer[i * std::size_t(Bytes())], std::size_t(Bytes()));
    return pixels;
  }
  // Whether the draw wrote each pixel: a written pixel holds its texel over either of two
  // markers, an untouched one keeps each marker (a texel cannot equal both).
  std::vector<bool> Touched(int width, int height, bool topDown = true)
  {
    const auto a = Draw(width, height, 0, 1, topDown, 0x11111111), b = Draw(width, height, 0, 1, topDown, 0x22222222);
    const std::uint32_t markA = Bytes() == 2 ? 0x1111 : 0x11111111, markB = Bytes() == 2 ? 0x2222 : 0x22222222;
    std::vector<bool> touched(a.size());
    // A texel of 0x1111 looks like marker a, but b then holds 0x1111 too instead of 0x2222, so the
    // pixel still counts as touched.
    for (std::size_t i = 0; i < a.size(); ++i)
      touched[i] = !(a[i] == markA && b[i] == markB);
    return touched;
  }

  CacheStack stack;
  int x0 = 0, y0 = 0;
  double centreX = 0, centreY = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(PixelSizes, Renderer, ::testing::Values(4, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param * 8) + "Bit"; });

TEST_P(Renderer, OnlyWhole16PixelBlocksAreDrawn)
{
  // The image is larger than the view, so pixels stay undrawn only because of the block rule: 1000
  // / 16 gives 62 blocks (992 columns) and 700 / 16 gives 43 (688 rows), counted from the bottom
  // left.
  MakeImage(1024);
  const int width = 1000, height = 700;
  // Top-down the top 12 rows stay; bottom-up (rows from the bottom in memory) the last 12 do.
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    const auto touched = Touched(width, height, topDown);
    int drawn = 0, stray = 0;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const bool inside = c <= 991 && (topDown ? r >= 12 : r < 688);
        drawn += inside && touched[std::size_t(r) * width + std::size_t(c)];
        stray += !inside && touched[std::size_t(r) * width + std::size_t(c)];
      }
    EXPECT_EQ(drawn, 992 * 688);
    EXPECT_EQ(stray, 0);
  }
}

TEST_P(Renderer, AnUnscaledViewShowsTheImageRowsBottomUp)
{
  const int edge = 256;
  MakeImage(edge);
  const int width = 160, height = 96;
  const auto pixels = Draw(width, height, 0, 1.0);
  for (int r : {0, 1, 47, 95})
    for (int c : {0, 1, 80, 159}) {
      // Memory row 0 is the top of the view: r = 0 gives image row 128 + 48 - 1 = 175, r = 95
      // gives row 80.
      const int viewRow = edge / 2 + height / 2 - r - 1, viewColumn = edge / 2 + c - width / 2;
      EXPECT_EQ(pixels[std::size_t(r) * width + std::size_t(c)], Texel(x0 + viewColumn, y0 + viewRow))
          << r << "," << c;
    }
}

TEST_P(Renderer, MovingTheRingOriginShiftsThePictureOneColumnAndWraps)
{
  const int edge = 256;
  MakeImage(edge);
  const auto before = Draw(edge, edge);
  OnWorker(stack.worker, [&] {
    RenderCache::FrontReadLock front(*stack.cache);
    // Only the ring's origin moves; the stored cells stay, so the former first column reappears as
    // the last.
    const_cast<ToroidSurface&>(front.Surface()).Move(1, 0);
    return 0;
  });
  const auto after = Draw(edge, edge);
  for (int r : {0, 100, 255}) {
    for (int c : {0, 17, 254})
      EXPECT_EQ(after[std::size_t(r) * edge + std::size_t(c)], before[std::size_t(r) * edge + std::size_t(c) + 1]);
    EXPECT_EQ(after[std::size_t(r) * edge + edge - 1], before[std::size_t(r) * edge]);
  }
}

TEST_P(Renderer, AQuarterTurnPutsEastOnTop)
{
  MakeImage(256);
  const int size = 128;
  const auto pixels = Draw(size, size, std::numbers::pi / 2);
  // The pattern's 12-bit x, sign-extended.
  auto cellX = [&](int r, int c) { return int((pixels[std::size_t(r) * size + std::size_t(c)] & 0xFFF) ^ 0x800) - 0x800; };
  const int centreCell = int(std::floor(centreX));
  // The tolerance covers pixel centres: row 24 lies 39.5 m above the middle and shows cell 39, row
  // 104 lies 40.5 m below and shows cell -41.
  EXPECT_NEAR(cellX(size / 2 - 40, size / 2), centreCell + 40, 1);
  EXPECT_NEAR(cellX(size / 2 + 40, size / 2), centreCell - 40, 1);
  EXPECT_EQ(cellX(size / 2 - 40, size / 2 - 30), cellX(size / 2 - 40, size / 2 + 30));
}

TEST_P(Renderer, AnEmptyExtentChangesNothing)
{
  // MakeImage is skipped on purpose: without a configuration no pass fills the image and the
  // extent stays empty.
  stack.Make(256, Bytes());
  stack.cache->SetViewport(0, 0, 0, 0, 0, 100, 100);
  stack.Drain();
  const auto touched = Touched(64, 64);
  EXPECT_EQ(std::count(touched.begin(), touched.end(), true), 0);
}

TEST(Rasterizer, TheFanSharesItsDiagonalAndDrawsEachPixelOnce)
{
  ToroidSurface image(64, 4);
  // With every cell non-zero, a non-zero pixel means covered, whatever texel was fetched.
  std::fill_n(reinterpret_cast<std::uint32_t*>(image.buffer.get()), 64 * 64, 0xFFFFFFFFu);
  struct Quad {
    TexturedVertex v[4];
  };
  // Screen order of a top-down draw: bottom left, bottom right, top right, top left.
  const Quad quads[] = {
      {{{0, 32, 0, 0}, {32, 32, 64, 0}, {32, 0, 64, 64}, {0, 0, 0, 64}}},
      {{{3.3f, 40.7f, 0, 0}, {41.2f, 35.1f, 64, 0}, {37.9f, 2.6f, 64, 64}, {1.1f, 6.4f, 0, 64}}},
  };
  for (const Quad& q : quads) {
    std::vector<std::uint32_t> first(48 * 48, 0), second(48 * 48, 0);
    const PixelTarget a{reinterpret_cast<unsigned char*>(first.data()), 4, 48 * 4, 48, 48};
    const PixelTarget b{reinterpret_cast<unsigned char*>(second.data()), 4, 48 * 4, 48, 48};
    const TexturedVertex t1[3] = {q.v[0], q.v[1], q.v[2]}, t2[3] = {q.v[0], q.v[2], q.v[3]};
    RasterizeTexturedTriangle4(a, t1, image);
    RasterizeTexturedTriangle4(b, t2, image);
    int both = 0, either = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
      both += first[i] && second[i];
      either += first[i] || second[i];
    }
    EXPECT_EQ(both, 0);
    EXPECT_GT(either, 0);
    // The diagonal of this quad runs exactly through 32 pixel centres (those with x + y = 31).
    // Each must go to one triangle only, so the total is 1024 with no overlap. The skewed quad has
    // no such simple count.
    if (&q == &quads[0]) {
      EXPECT_EQ(either, 32 * 32);
    }
  }
}

TEST(Rasterizer, ATriangleWithoutAreaDrawsNothing)
{
  ToroidSurface image(64, 4);
  std::fill_n(reinterpret_cast<std::uint32_t*>(image.buffer.get()), 64 * 64, 0xFFFFFFFFu);
  std::vector<std::uint32_t> pixels(32 * 32, 0);
  const PixelTarget target{reinterpret_cast<unsigned char*>(pixels.data()), 4, 32 * 4, 32, 32};
  // The three points lie on one diagonal that passes through pixel centres, so an edge test that
  // accepts both sides would leave marks here.
  const TexturedVertex line[3] = {{0, 0, 0, 0}, {16, 16, 64, 64}, {31, 31, 128, 128}};
  RasterizeTexturedTriangle4(target, line, image);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 32 * 32);
}
