// The points an automatic topo survey stored, in the running program: a machine's survey run in
// this process (a point every metre for 10 m north) stores into a project holding a frame TIN of
// the area, the project is saved as a QJ3 file, and the program opened on it on a private X
// server (Xvfb) draws each point's symbol at the pixel the plan view's transform gives it, and
// nothing of the points' colour anywhere else on the plan.
#include "project/QJ3File.h"
#include "rigvane/tests/support/AutoTopoSurveyRun.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rigvanetest::AutoTopoSurveyRun;
using xvfbprogram::DrawnPlan;
using xvfbprogram::ScreenColour;

constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);
constexpr int kMetres = 10;
constexpr std::uint32_t kPoints = kMetres + 1;
// The frame TIN: 20 m square around the survey's line (east 2000, north 1000 to 1010), set off
// east so that neither its diagonal nor its sides pass over a point.
constexpr double kFrameWest = 1994.5, kFrameSouth = 995.0, kFrameSide = 20.0;

// The survey's project, written to `file`: the frame TIN as the current surface and the points
// the survey stored on its layer "Topo" (drawn as 5 x 5 squares). The layer and the points as the
// survey stored them are handed back.
void WriteSurveyedProject(const fs::path& file, std::uint16_t& layer, std::vector<geo_nee>& stored)
{
  CQJ3File project;
  project.SetName(L"topo");
  ASSERT_TRUE(xvfbprogram::AddFrameTin(project, kFrameWest, kFrameSouth, kFrameSide, kFrameColour));
  layer = project.CreateNewLayer(L"Topo", 1, L"1", L"");
  xvfbprogram::UseSquarePointSymbol(project, layer);
  {
    AutoTopoSurveyRun run;
    run.Start(project, layer);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Drive(kMetres, kPoints);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Stop();
  }
  ASSERT_EQ(project.NumberOfPoints(layer, 1), kPoints) << "the survey did not store a point every metre";
  for (std::uint32_t i = 0; i < kPoints; ++i)
    stored.push_back(project.PointNEZ(layer, i));
  ASSERT_NE(project.Write(file.wstring().c_str(), nullptr), 0) << "the project was not saved";
}

class AutoTopoOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The map on a background of the test's colour, in the run's private registry.
    m_registry = std::make_unique<xvfbprogram::PrivateRegistry>(m_work / "registry.dat");
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
  }
  void TearDown() override
  {
    m_registry.reset();
    ProgramOnX::TearDown();
  }

  std::unique_ptr<xvfbprogram::PrivateRegistry> m_registry;
};

// How many pixels of `colour` inside the plan's client area lie more than 3 pixels (either way)
// from every one of `at`: pixels of the points' colour drawn where no point is.
int LitElsewhere(const DrawnPlan& plan, const std::vector<std::pair<int, int>>& at, std::uint32_t colour)
{
  int stray = 0;
  for (int y = plan.client.top; y <= plan.client.bottom; ++y)
    for (int x = plan.client.left; x <= plan.client.right; ++x) {
      if (plan.shot.At(x, y) != colour)
        continue;
      bool near = false;
      for (const auto& p : at)
        near = near || (std::abs(x - p.first) <= 3 && std::abs(y - p.second) <= 3);
      stray += !near;
    }
  return stray;
}

// The saved survey opened in the program: every stored point's symbol lies where the plan view's
// transform puts the point, and the points' colour shows nowhere else.
TEST_F(AutoTopoOnX, TheSurveyedPointsShowWhereThePlanPutsThem)
{
  const fs::path file = m_work / "survey.qj3";
  std::uint16_t layer = 0;
  std::vector<geo_nee> ground; // where the survey put the points
  WriteSurveyedProject(file, layer, ground);
  ASSERT_FALSE(HasFatalFailure());
  CQJ3File saved;
  ASSERT_TRUE(saved.Read(file.wstring().c_str(), nullptr, nullptr));
  ASSERT_EQ(saved.NumberOfPoints(layer, 1), kPoints) << "the saved file lost points";
  for (std::uint32_t i = 0; i < kPoints; ++i) {
    const geo_nee p = saved.PointNEZ(layer, i);
    ASSERT_NEAR(p.north, ground[i].north, 1e-6) << i;
    ASSERT_NEAR(p.east, ground[i].east, 1e-6) << i;
  }
  const std::uint32_t background = ScreenColour(kMapBackground), frame = ScreenColour(kFrameColour);
  const std::uint32_t colour = ScreenColour(saved.PointColor(layer, 0));
  ASSERT_NE(colour, background);
  ASSERT_NE(colour, frame);

  testsupport::ChildProcess program({m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box client = xvfbprogram::ColourBox(p, background);
    return !client.Empty() && client.right - client.left > 300 && !xvfbprogram::ColourBox(p, frame).Empty() &&
           !xvfbprogram::ColourBox(p, colour).Empty();
  });
  if (shot.width == 0)
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-plan.ppm");
  ASSERT_GT(shot.width, 0) << "the plan with the frame and the points was not drawn";
  const DrawnPlan plan = xvfbprogram::FitPlan(shot, background, frame, kFrameSide, file);
  ASSERT_GT(plan.scale, 2.0) << "the frame is drawn too small to tell the points apart";

  std::vector<std::pair<int, int>> pixels;
  for (const geo_nee& p : ground)
    pixels.push_back(plan.Pixel(p.east, p.north));
  bool failed = false;
  for (std::uint32_t i = 0; i < kPoints; ++i) {
    SCOPED_TRACE(i);
    const int lit = xvfbprogram::LitAround(plan.shot, pixels[i], colour);
    EXPECT_GE(lit, 20) << "point " << i << " (north " << ground[i].north << ") is not drawn at pixel "
                       << pixels[i].first << ", " << pixels[i].second;
    failed = failed || lit < 20;
  }
  const int stray = LitElsewhere(plan, pixels, colour);
  EXPECT_EQ(stray, 0) << "pixels of the points' colour where no point lies";
  if (failed || stray != 0)
    xvfbprogram::WritePpm(plan.shot, m_work / "plan.ppm");

  // File > Exit: the project is unchanged, so the program ends without asking.
  const xgrab::Picture before = Settled();
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("alt+f"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s).width >
               0;
      }))
      << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}

} // namespace
