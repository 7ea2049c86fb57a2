#include "AsBuiltClientView/RenderCacheRender.h"
#include "AsBuiltClientView/tests/support/RenderCacheFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

class Renderer : public ::testing::Test {
protected:
  // A configured cache of edge E at level 0 (1 m cells) whose window starts at (x0, y0).
  void MakeImage(int edge, int bytesPerPixel = 4)
  {
    stack.Make(edge, bytesPerPixel);
    stack.cache->Configure(PatternDocument(1.0, 1.0, bytesPerPixel == 2 ? R"(,"stride":2)" : ""));
    stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, edge / 2.0, edge / 2.0);
    stack.Drain();
    const auto extent = stack.Extent();
    x0 = int(extent[0]);
    y0 = int(extent[1]);
    centreX = (extent[0] + extent[2]) / 2;
    centreY = (extent[1] + extent[3]) / 2;
  }
  std::vector<std::uint32_t> Draw(int width, int height, double angle = 0, double metersPerPixel = 1,
                                  bool topDown = true)
  {
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), kUntouched);
    RenderCacheRender renderer(*stack.cache);
    renderer.Render(centreX, centreY, angle, metersPerPixel, width, height,
                    reinterpret_cast<unsigned char*>(pixels.data()), width * 4, topDown);
    return pixels;
  }

  CacheStack stack;
  int x0 = 0, y0 = 0;
  double centreX = 0, centreY = 0;
};

} // namespace

TEST_F(Renderer, OnlyWhole16PixelBlocksAreDrawn)
{
  MakeImage(1024);
  const int width = 1000, height = 700;
  // Top-down the top 12 rows stay; bottom-up (rows from the bottom in memory) the last 12 do.
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    const auto pixels = Draw(width, height, 0, 1, topDown);
    int drawn = 0, stray = 0;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const bool inside = c <= 991 && (topDown ? r >= 12 : r < 688);
        const bool touched = pixels[std::size_t(r) * width + std::size_t(c)] != kUntouched;
        drawn += inside && touched;
        stray += !inside && touched;
      }
    EXPECT_EQ(drawn, 992 * 688);
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(Renderer, AnUnscaledViewShowsTheImageRowsBottomUp)
{
  const int edge = 256;
  MakeImage(edge);
  const int width = 160, height = 96;
  const auto pixels = Draw(width, height, 0, 1.0);
  for (int r : {0, 1, 47, 95})
    for (int c : {0, 1, 80, 159}) {
      const int viewRow = edge / 2 + height / 2 - r - 1, viewColumn = edge / 2 + c - width / 2;
      EXPECT_EQ(pixels[std::size_t(r) * width + std::size_t(c)], PatternCell(x0 + viewColumn, y0 + viewRow, 0))
          << r << "," << c;
    }
}

TEST_F(Renderer, MovingTheRingOriginShiftsThePictureOneColumnAndWraps)
{
  const int edge = 256;
  MakeImage(edge);
  const auto before = Draw(edge, edge);
  OnWorker(stack.worker, [&] {
    RenderCache::FrontReadLock front(*stack.cache);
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

TEST_F(Renderer, AQuarterTurnPutsEastOnTop)
{
  MakeImage(256);
  const int size = 128;
  const auto pixels = Draw(size, size, std::numbers::pi / 2);
  // The pattern's 12-bit x, sign-extended.
  auto cellX = [&](int r, int c) { return int((pixels[std::size_t(r) * size + std::size_t(c)] & 0xFFF) ^ 0x800) - 0x800; };
  const int centreCell = int(std::floor(centreX));
  EXPECT_NEAR(cellX(size / 2 - 40, size / 2), centreCell + 40, 1);
  EXPECT_NEAR(cellX(size / 2 + 40, size / 2), centreCell - 40, 1);
  EXPECT_EQ(cellX(size / 2 - 40, size / 2 - 30), cellX(size / 2 - 40, size / 2 + 30));
}

TEST_F(Renderer, SixteenBitImagesDrawTheirTexels)
{
  const int edge = 256;
  MakeImage(edge, 2);
  const int width = 64, height = 48;
  std::vector<std::uint16_t> pixels(std::size_t(width) * height, 0xBEEF);
  RenderCacheRender(*stack.cache).Render(centreX, centreY, 0, 1.0, width, height,
                                         reinterpret_cast<unsigned char*>(pixels.data()), width * 2, true);
  for (int r : {0, 47})
    for (int c : {0, 63})
      EXPECT_EQ(pixels[std::size_t(r) * width + std::size_t(c)],
                std::uint16_t(PatternCell(x0 + edge / 2 + c - width / 2, y0 + edge / 2 + height / 2 - r - 1, 0)));
}

TEST_F(Renderer, AnEmptyExtentChangesNothing)
{
  stack.Make(256);
  stack.cache->SetViewport(0, 0, 0, 0, 0, 100, 100);
  stack.Drain();
  const auto pixels = Draw(64, 64);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kUntouched), 64 * 64);
}

TEST(Rasterizer, TheFanSharesItsDiagonalAndDrawsEachPixelOnce)
{
  ToroidSurface image(64, 4);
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
  const TexturedVertex line[3] = {{0, 0, 0, 0}, {16, 16, 64, 64}, {31, 31, 128, 128}};
  RasterizeTexturedTriangle4(target, line, image);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 32 * 32);
}
