#include "project/planwnd/CutFillTriShader.h"
#include "project/tests/PlanWndTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The plan window's nine cut/fill bands (R, G, B), centre index 4.
const unsigned char kBands[9][3] = {{0, 0, 175},   {0, 0, 255},   {0, 143, 255}, {0, 255, 255}, {0, 255, 0},
                                    {255, 255, 0}, {255, 143, 0}, {255, 0, 0},   {175, 0, 0}};

std::uint32_t Device(const unsigned char* rgb, int bits)
{
  if (bits == 16)
    return (rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3);
  return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

// A row-addressed pixel buffer of 16 or 32 bits, zeroed.
class Target {
public:
  Target(int width, int height, int bits) : m_bits(bits), m_width(width), m_height(height)
  {
    m_stride = width * bits / 8;
    m_data.assign(static_cast<std::size_t>(m_stride) * height, 0);
    for (int y = 0; y < height; ++y)
      m_rows.push_back(m_data.data() + static_cast<std::size_t>(y) * m_stride);
  }
  CutFillTriShader::RenderTarget Get() { return {m_bits, m_width, m_height, m_rows.data()}; }
  std::uint32_t At(int x, int y) const { return planwndtest::PixelAt(m_rows.data(), m_bits, x, y); }
  int Count() const
  {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        n += At(x, y) != 0;
    return n;
  }
  int width() const { return m_width; }
  int height() const { return m_height; }

private:
  int m_bits, m_width, m_height, m_stride;
  std::vector<unsigned char> m_data;
  std::vector<unsigned char*> m_rows;
};

CutFillTriShader MakeShader(Target& target, float minValue, float maxValue, float interval = 1)
{
  CutFillTriShader shader;
  shader.SetRenderTarget(target.Get());
  shader.SetGenericColourTable(kBands, 9, 4);
  shader.ConfigureMapping(minValue, maxValue, interval, 0);
  return shader;
}

class CutFillTriShaderDepth : public ::testing::TestWithParam<int> {};

} // namespace

// A flat triangle of one value takes the band of that value: bands are one interval wide and
// bounded by the contour values, so [0, 1) is the green centre band and [1, 2) the yellow one;
// values beyond the table's ends take its first or last entry.
TEST_P(CutFillTriShaderDepth, FlatTrianglesTakeTheBandOfTheirValueClampedAtBothEnds)
{
  const int bits = GetParam();
  struct Case {
    float minValue, maxValue, value;
    int entry;
  };
  const Case cases[] = {
      // A range that the table covers with room to spare.
      {-2, 2, 0, 4},
      {-2, 2, 0.55f, 4},
      {-2, 2, 0.99f, 4},
      {-2, 2, 1, 5},
      {-2, 2, -0.5f, 3},
      {-2, 2, -1, 3},
      {-2, 2, 2, 6},
      {-2, 2, -2, 2},
      // A range wider than the table on both sides: clamped at the ends, the centre kept.
      {-10, 10, 0, 4},
      {-10, 10, 1, 5},
      {-10, 10, -1, 3},
      {-10, 10, -4, 0},
      {-10, 10, -9, 0},
      {-10, 10, 4, 8},
      {-10, 10, 9.5f, 8},
      // Values outside the mapping are clamped to it.
      {-10, 10, -50, 0},
      {-10, 10, 50, 8},
      // A range wholly above zero still gives zero-based bands.
      {1, 3, 2, 6},
  };
  for (const Case& c : cases) {
    Target target(32, 32, bits);
    CutFillTriShader shader = MakeShader(target, c.minValue, c.maxValue);
    shader.DrawTriangle({2, 2, c.value}, {30, 3, c.value}, {10, 29, c.value});
    SCOPED_TRACE(testing::Message() << "range " << c.minValue << ".." << c.maxValue << " value " << c.value);
    EXPECT_EQ(target.At(12, 10), Device(kBands[c.entry], bits));
    EXPECT_EQ(shader.DeviceValueOf(c.value), Device(kBands[c.entry], bits));
  }
}

// Two triangles sharing an edge, drawn into separate targets, set no pixel twice and leave no
// pixel of the rectangle they make uncovered; the same for a fan around an inner point.
TEST_P(CutFillTriShaderDepth, TrianglesSharingAnEdgeCoverEachPixelOnce)
{
  const int bits = GetParam();
  using V = CutFillTriShader::Vector3f;
  auto coverage = [&](const std::vector<std::array<V, 3>>& triangles) {
    std::vector<int> counts(64 * 64, 0);
    for (const auto& t : triangles) {
      Target target(64, 64, bits);
      CutFillTriShader shader = MakeShader(target, -1, 1);
      shader.DrawTriangle(t[0], t[1], t[2]);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          counts[y * 64 + x] += target.At(x, y) != 0;
    }
    return counts;
  };
  // A rectangle with fractional corners split along either diagonal covers exactly the pixels
  // x in [ceil(x0), ceil(x1)), y in [ceil(y0), ceil(y1)).
  const float x0 = 3.3f, y0 = 4.7f, x1 = 50.6f, y1 = 41.2f;
  const V a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
  for (const auto& split : {std::vector<std::array<V, 3>>{{a, b, c}, {a, c, d}},
                            std::vector<std::array<V, 3>>{{a, b, d}, {b, c, d}}}) {
    const std::vector<int> counts = coverage(split);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= 4 && x < 51 && y >= 5 && y < 42;
        ASSERT_EQ(counts[y * 64 + x], inside ? 1 : 0) << "pixel " << x << "," << y;
      }
  }
  // A fan of triangles around an inner point: no pixel twice, none inside the hull missed.
  const V centre{31.37f, 29.81f, 0};
  const V ring[] = {{5.2f, 30.1f, 0},  {12.9f, 8.4f, 0},  {33.3f, 2.6f, 0},  {55.1f, 11.7f, 0},
                    {60.4f, 33.9f, 0}, {47.2f, 58.3f, 0}, {24.6f, 60.2f, 0}, {8.8f, 49.5f, 0}};
  std::vector<std::array<V, 3>> fan;
  for (int i = 0; i < 8; ++i)
    fan.push_back({centre, ring[i], ring[(i + 1) % 8]});
  const std::vector<int> counts = coverage(fan);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_LE(counts[y * 64 + x], 1) << "pixel " << x << "," << y;
      // Inside the hull by more than a hair: every edge has the pixel on its inner side.
      bool inside = true;
      for (int i = 0; i < 8; ++i) {
        const V& p = ring[i];
        const V& q = ring[(i + 1) % 8];
        const double cross = double(q.x - p.x) * (y - p.y) - double(q.y - p.y) * (x - p.x);
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (cross / len < 0.01)
          inside = false;
      }
      if (inside) {
        ASSERT_EQ(counts[y * 64 + x], 1) << "gap at " << x << "," << y;
      }
    }
}

// The colour changes across a triangle whose vertex values span several bands.
TEST_P(CutFillTriShaderDepth, ValuesInterpolateAcrossTheTriangle)
{
  const int bits = GetParam();
  Target target(40, 10, bits);
  CutFillTriShader shader = MakeShader(target, -4, 4);
  // Left edge at -4, right edge at +4: each column band follows x.
  shader.DrawTriangle({0, 0, -4}, {40, 0, 4}, {40, 10, 4});
  shader.DrawTriangle({0, 0, -4}, {40, 10, 4}, {0, 10, -4});
  EXPECT_EQ(target.At(1, 5), Device(kBands[0], bits)); // -3.8
  EXPECT_EQ(target.At(20, 5), Device(kBands[4], bits));
  EXPECT_EQ(target.At(38, 5), Device(kBands[7], bits)); // 3.6
}

INSTANTIATE_TEST_SUITE_P(Depths, CutFillTriShaderDepth, ::testing::Values(16, 32));

TEST(CutFillTriShader, DegenerateTrianglesAndMappingsDrawNothing)
{
  {
    Target target(20, 20, 32);
    CutFillTriShader shader = MakeShader(target, -1, 1);
    shader.DrawTriangle({1, 5, 0}, {10, 5, 0}, {18, 5, 0}); // one row
    shader.DrawTriangle({1, 1, 0}, {5, 5, 0}, {9, 9, 0});   // collinear
    EXPECT_EQ(target.Count(), 0);
  }
  {
    Target target(20, 20, 32);
    CutFillTriShader shader = MakeShader(target, 2, 2);
    EXPECT_FALSE(shader.HasDeviceTable());
    shader.DrawTriangle({1, 1, 2}, {18, 2, 2}, {5, 18, 2});
    EXPECT_EQ(target.Count(), 0);
  }
  {
    // A non-positive interval maps no value to a band.
    Target target(20, 20, 32);
    CutFillTriShader shader = MakeShader(target, -1, 1, 0);
    EXPECT_FALSE(shader.HasDeviceTable());
  }
  {
    Target target(20, 20, 32);
    CutFillTriShader::RenderTarget t = target.Get();
    t.bitsPerPixel = 24;
    CutFillTriShader shader;
    shader.SetRenderTarget(t);
    shader.SetGenericColourTable(kBands, 9, 4);
    shader.ConfigureMapping(-1, 1, 1, 0);
    EXPECT_FALSE(shader.HasDeviceTable());
    shader.DrawTriangle({1, 1, 0}, {18, 2, 0}, {5, 18, 0});
    EXPECT_EQ(target.Count(), 0);
  }
  {
    CutFillTriShader shader; // no target, no table
    shader.SetGenericColourTable(kBands, 9, 4);
    shader.ConfigureMapping(-1, 1, 1, 0);
    EXPECT_FALSE(shader.HasDeviceTable());
    shader.DrawTriangle({1, 1, 0}, {18, 2, 0}, {5, 18, 0});
  }
}

// Triangles reaching beyond every side of the target are cut to it; a target wider than 4096
// columns is drawn into like any other.
TEST(CutFillTriShader, TrianglesAreCutToTheTargetOfAnySize)
{
  Target target(30, 20, 32);
  CutFillTriShader shader = MakeShader(target, -1, 1);
  shader.DrawTriangle({-100, -50, 0}, {200, -40, 0}, {10, 300, 0});
  EXPECT_EQ(target.At(0, 0), Device(kBands[4], 32));
  EXPECT_EQ(target.At(29, 19), Device(kBands[4], 32));

  Target wide(5000, 4, 32);
  CutFillTriShader wideShader = MakeShader(wide, -1, 1);
  ASSERT_TRUE(wideShader.HasDeviceTable());
  wideShader.DrawTriangle({4500, 0, 0}, {5000, 0, 0}, {5000, 4, 0});
  EXPECT_EQ(wide.At(4999, 1), Device(kBands[4], 32));
}

// A copy keeps drawing with tables of its own after the original is gone.
TEST(CutFillTriShader, CopyOwnsItsTables)
{
  Target target(20, 20, 16);
  auto original = std::make_unique<CutFillTriShader>(MakeShader(target, -1, 1));
  CutFillTriShader copy;
  copy = *original;
  original.reset();
  copy.DrawTriangle({1, 1, 0}, {18, 2, 0}, {5, 18, 0});
  EXPECT_EQ(target.At(6, 6), Device(kBands[4], 16));
}
