// The elevating scraper driven by its own simulated receiver on the machine's event thread, over
// a sloped plane: each position the receiver reports runs a pass whose control step gives the
// bowl's left and right edges their cut or fill, against the plane's closed form at the edges the
// scraper reports; the edges lie a bowl's width apart about the antenna on the middle of the bowl.
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "platform/base/Sync.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace elevating_scraper_run_test {

using namespace elevatingscrapertest;

constexpr std::chrono::seconds kPatience(20);

// The design: z = kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0).
constexpr double kN0 = 4900, kE0 = 1900, kZ0 = 100.0, kGradeNorth = 0.02, kGradeEast = -0.01;
double DesignAt(double north, double east)
{
  return kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0);
}

class ElevatingScraperRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = ScraperFile({});
    scraper = std::make_unique<RunScraper>(L"Scraper 7", *file);
    scraper->UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &held;
    seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
    scraper->SetSimulatorSeams(seams);
    ASSERT_TRUE(scraper->StartSimulator());
    simulator = dynamic_cast<CGPSSimulator*>(scraper->Gps());
    ASSERT_NE(simulator, nullptr);
    simulator->SetSimHeading(0.0); // facing north
    scraper->SetElevationSurface(&design, false);
  }
  void TearDown() override
  {
    if (scraper) {
      scraper->ShutDownEventThread(false);
      scraper->SetElevationSurface(nullptr, false);
      scraper.reset();
    }
  }
  // Puts the antenna at (north, east, elevation) until `more` passes more ran there.
  bool StandAt(double north, double east, double elevation, int more)
  {
    const int start = scraper->passes.load();
    return testsupport::WaitFor(
        [&] {
          CGeoPoint antenna(north, east, elevation);
          simulator->ChangeSimulatorPos(antenna);
          return scraper->passes.load() >= start + more;
        },
        kPatience);
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CGeoSurface design{viewstest::PlaneTIN(kN0, kE0, 5100, 2100, kZ0, kGradeNorth, kGradeEast), geosurf_TIN};
  dumptrucktest::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunScraper> scraper;
  CGPSSimulator* simulator = nullptr;
};

TEST_F(ElevatingScraperRun, EachEdgesCutOrFillIsTheDesignAboveItAtEachPlace)
{
  ASSERT_TRUE(scraper->OpenComms() || scraper->EventThreadRunning());
  const struct {
    double north, east, aboveDesign;
  } places[] = {{5000.0, 2000.0, 0.5}, {5030.5, 1985.25, -0.3}, {4950.0, 2050.0, 1.2}};
  const double width = scraper->Bowl()->Width();
  for (const auto& p : places) {
    SCOPED_TRACE(p.north);
    const double antennaElevation = DesignAt(p.north, p.east) + p.aboveDesign;
    ASSERT_TRUE(StandAt(p.north, p.east, antennaElevation, 4));
    const RunScraper::Pass pass = scraper->Read();
    CGeoPoint left = pass.left, right = pass.right;
    EXPECT_NEAR(pass.leftCutFill, DesignAt(left.Northing(), left.Easting()) - left.Elevation(), 1e-9);
    EXPECT_NEAR(pass.rightCutFill, DesignAt(right.Northing(), right.Easting()) - right.Elevation(), 1e-9);
    // Facing north the left edge lies west of the right one, the bowl's width between them,
    // about the antenna's place.
    EXPECT_LT(left.Easting(), right.Easting());
    EXPECT_NEAR(std::hypot(right.Northing() - left.Northing(), right.Easting() - left.Easting()), width,
                0.05);
    EXPECT_NEAR((left.Northing() + right.Northing()) / 2.0, p.north, 1.0);
    EXPECT_NEAR((left.Easting() + right.Easting()) / 2.0, p.east, 1.0);
  }
}

} // namespace elevating_scraper_run_test
