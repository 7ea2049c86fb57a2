// TIN builders reporting to a real progress bar.
#include "platform/mfc/Afx.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A progress bar that records every position it is sent.
class CRecordingProgressCtrl : public CProgressCtrl {
public:
  std::vector<int> positions;
  int steps = 0;

protected:
  LRESULT OnStepIt(WPARAM, LPARAM)
  {
    ++steps;
    return Default();
  }
  LRESULT OnSetPos(WPARAM wParam, LPARAM)
  {
    positions.push_back(static_cast<int>(wParam));
    return Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingProgressCtrl, CProgressCtrl)
ON_MESSAGE(PBM_SETPOS, &CRecordingProgressCtrl::OnSetPos)
ON_MESSAGE(PBM_STEPIT, &CRecordingProgressCtrl::OnStepIt)
END_MESSAGE_MAP()

// A hidden parent window holding a real progress bar.
class TINProgressBar : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"progress", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr));
    ASSERT_TRUE(m_bar.Create(0, CRect(0, 0, 200, 20), &m_parent, 1002));
    // A range and position the builder must replace.
    m_bar.SetRange32(5, 7);
    m_bar.SetPos(6);
    m_bar.positions.clear();
    m_bar.steps = 0;
  }
  void TearDown() override
  {
    m_bar.DestroyWindow();
    m_parent.DestroyWindow();
  }

  // Corners of a grid of cols x rows squares, two triangles per square, neighbours sharing corners.
  static std::vector<geo_nee> GridCorners(int cols, int rows)
  {
    std::vector<geo_nee> corners;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const geo_nee a{double(r), double(c), 1.0}, b{double(r), double(c + 1), 2.0};
        const geo_nee d{double(r + 1), double(c), 3.0}, e{double(r + 1), double(c + 1), 4.0};
        corners.insert(corners.end(), {a, b, e, a, e, d});
      }
    }
    return corners;
  }

  void ExpectRange(int lower, int upper)
  {
    int lo = -1, hi = -1;
    m_bar.GetRange(lo, hi);
    EXPECT_EQ(lo, lower);
    EXPECT_EQ(hi, upper);
  }

  CWnd m_parent;
  CRecordingProgressCtrl m_bar;
};

TEST_F(TINProgressBar, CreateTrianglesRunsTheBarToItsEnd)
{
  const auto corners = GridCorners(12, 9);
  const auto n = static_cast<std::uint32_t>(corners.size() / 3);
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(n, corners.data(), 0.001, &m_bar), 1);
  ExpectRange(0, 100);
  EXPECT_EQ(m_bar.GetPos(), 100);
  // Whole percentages from 0, never falling back, through the stages' marks to the end.
  ASSERT_FALSE(m_bar.positions.empty());
  EXPECT_EQ(m_bar.positions.front(), 0);
  EXPECT_TRUE(std::is_sorted(m_bar.positions.begin(), m_bar.positions.end()));
  for (int mark : {80, 85, 95, 100})
    EXPECT_NE(std::find(m_bar.positions.begin(), m_bar.positions.end(), mark), m_bar.positions.end()) << mark;

  // The bar form builds the same TIN as the callback form.
  CGeoTIN reference;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(reference.CreateTriangles(n, corners.data(), nullptr, nullptr, &error, 0.001), 1);
  EXPECT_EQ(tin.NumberOfPoints(), 13u * 10u);
  EXPECT_EQ(tin.NumberOfPoints(), reference.NumberOfPoints());
  EXPECT_EQ(tin.NumberOfTriangles(), n);
  EXPECT_EQ(tin.NumberOfEdges(), reference.NumberOfEdges());
}

TEST_F(TINProgressBar, CreateTrianglesWithoutTrianglesOnlySetsTheRange)
{
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(0, nullptr, 0.001, &m_bar), 1);
  ExpectRange(0, 100);
  EXPECT_EQ(m_bar.GetPos(), 6);
  EXPECT_TRUE(m_bar.positions.empty()) << "nothing was reported";
}

TEST_F(TINProgressBar, CreateTrianglesWithoutABarStillBuilds)
{
  const auto corners = GridCorners(2, 1);
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(4, corners.data(), 0.001, nullptr), 1);
  EXPECT_EQ(tin.NumberOfPoints(), 6u);
  EXPECT_EQ(tin.NumberOfTriangles(), 4u);
  EXPECT_EQ(m_bar.GetPos(), 6) << "the bar is left alone";
}

// A 12 x 9 m surface sampled at 1 m: 13 columns of 10 points, in a range of 12 x 9 steps.
TEST_F(TINProgressBar, GridSamplersStepOncePerSampledPoint)
{
  const auto corners = GridCorners(12, 9);
  CGeoTIN tin;
  ASSERT_EQ(
      tin.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), 0.001, nullptr), 1);
  m_bar.SetStep(1);
  tin.BuildGrid(1.0, &m_bar);
  ExpectRange(0, 108);
  EXPECT_EQ(m_bar.steps, 130);
  EXPECT_EQ(tin.NumberOfGridPoints(), 130u);

  m_bar.SetPos(50);
  m_bar.positions.clear();
  m_bar.steps = 0;
  CGeoPoint origin(geo_nee{0.0, 0.0, 0.0});
  std::vector<geo_nee> points;
  tin.CalcPointsOnGrid(origin, 0.0, 1.0, points, &m_bar);
  ASSERT_FALSE(m_bar.positions.empty());
  EXPECT_EQ(m_bar.positions.front(), 0) << "the bar starts over";
  ExpectRange(0, 108);
  EXPECT_EQ(m_bar.steps, 130);
  EXPECT_EQ(points.size(), 130u);
}

TEST_F(TINProgressBar, SectionsSizeTheBarByTheGridSpacing)
{
  const auto corners = GridCorners(12, 9);
  CGeoTIN tin;
  ASSERT_EQ(
      tin.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), 0.001, nullptr), 1);
  // Before any grid sampling there is no grid spacing: an empty range, not a division by zero.
  tin.BuildSections(1.0, &m_bar);
  ExpectRange(0, 0);
  tin.BuildGrid(2.0, nullptr);
  tin.BuildSections(3.0, &m_bar);
  ExpectRange(0, 6 * 4);
  EXPECT_EQ(tin.NumberOfSections(), 5u);
}

} // namespace
