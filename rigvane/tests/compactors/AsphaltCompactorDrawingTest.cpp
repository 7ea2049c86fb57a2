// The compactor's drawing outlines: their point counts and their fit to the first drum's width
// (plan) and the body length (profile).
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::TestCompactor;

// Straight-line distance in all three axes, so it measures an edge whichever way the outline's
// plane lies.
double Distance(CGeoPoint a, CGeoPoint b)
{
  return std::sqrt(std::pow(a.Northing() - b.Northing(), 2) + std::pow(a.Easting() - b.Easting(), 2) +
                   std::pow(a.Elevation() - b.Elevation(), 2));
}

// Vertical extent, highest elevation minus lowest. The list must not be empty, because both
// iterators are dereferenced.
double HeightOf(std::vector<CGeoPoint> points)
{
  const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                               [](auto a, auto b) { return a.Elevation() < b.Elevation(); });
  return high->Elevation() - low->Elevation();
}

TEST(AsphaltCompactorDrawing, TheOutlinesHaveTheirPointCounts)
{
  auto file = CompactorFile(CompactorFileSpec());
  TestCompactor compactor(L"Roller 3", *file);
  compactor.UpdateParametersFromXML(*file);
  // Indexed by outline number, so the entries must stay in the order of the outline constants and
  // match kOutlineCount.
  const size_t counts[] = {4, 4, 12, 16, 16, 40, 21};
  for (int i = 0; i < CAsphaltCompactor::kOutlineCount; ++i) {
    EXPECT_EQ(compactor.DrawingOutline(i).size(), counts[i]) << i;
    EXPECT_LE(compactor.DrawingOutline(i).size(), 50u) << "a profile outline goes through 50 device points";
  }
  EXPECT_TRUE(compactor.DrawingOutline(CAsphaltCompactor::kOutlineCount).empty());
  // This one never reads a machine file, so it has no drum to scale the outlines from.
  CAsphaltCompactor bare;
  bare.CreateDrawingPolys();
  EXPECT_TRUE(bare.DrawingOutline(0).empty()) << "no drum, nothing to draw";
}

TEST(AsphaltCompactorDrawing, PlanFollowsTheDrumWidthAndProfileTheBodyLength)
{
  // Each scale is the case's size over the base size: 1.0577 / 2.1154 = 0.5 and 6.8116 / 3.4058 =
  // 2. Only one size changes per case, which shows that plan and profile scale independently.
  const struct {
    double width;
    double length;
    double planScale;
    double profileScale;
  } cases[] = {
      {2.1154, 3.4058, 1.0, 1.0},
      {1.0577, 3.4058, 0.5, 1.0},
      {2.1154, 6.8116, 1.0, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.length);
    auto file = CompactorFile(CompactorFileSpec());
    TestCompactor compactor(L"Roller 3", *file);
    compactor.UpdateParametersFromXML(*file);
    // Set after the file is read, so these sizes replace the file's before the outlines are built.
    compactor.SetDrumWidthAndBodyLength(c.width, c.length);
    compactor.CreateDrawingPolys();
    auto drum = compactor.DrawingOutline(CAsphaltCompactor::kPlanFirstDrumOutline);
    ASSERT_EQ(drum.size(), 4u);
    // The drum's rear edge across the machine, and its side along it.
    EXPECT_NEAR(Distance(drum[1], drum[2]), 2.115479 * c.planScale, 1e-5);
    // The side shrinks with the width too: at half width it is 0.521533, so the plan keeps its
    // proportions.
    EXPECT_NEAR(Distance(drum[0], drum[1]), 1.043066 * c.planScale, 1e-5);
    auto frame = compactor.DrawingOutline(CAsphaltCompactor::kPlanFrameOutline);
    EXPECT_NEAR(frame[0].Elevation() - drum[0].Elevation(), 0.053233 * c.planScale, 1e-6);

    const auto first = compactor.DrawingOutline(CAsphaltCompactor::kProfileFirstDrumOutline);
    const auto second = compactor.DrawingOutline(CAsphaltCompactor::kProfileSecondDrumOutline);
    EXPECT_NEAR(HeightOf(first), (1.336278 - 1e-6) * c.profileScale, 1e-5);
    // Matching points of the two drums give their spacing: 3.405846, or 6.811692 at double length,
    // and unchanged when only the width is halved.
    EXPECT_NEAR(Distance(first[0], second[0]), 3.405846 * c.profileScale, 1e-5);
    EXPECT_NEAR(HeightOf(compactor.DrawingOutline(CAsphaltCompactor::kProfileFrontBodyOutline)),
                (2.996393 - 0.483063) * c.profileScale, 1e-5);
    EXPECT_NEAR(HeightOf(compactor.DrawingOutline(CAsphaltCompactor::kProfileRearBodyOutline)),
                (1.564165 - 0.496923) * c.profileScale, 1e-5);
  }
}

} // namespace
