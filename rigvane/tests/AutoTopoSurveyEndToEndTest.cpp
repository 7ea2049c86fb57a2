// From a working machine to the project: a "Generic Elevation" machine whose GNSS simulator drives
// it 10 m north over a plane TIN design, its automatic topo survey on in distance mode (1 m), and
// the project then holds a point every metre at the plane's elevations, each flagged as an
// automatic GNSS topo point; the machine's site records carry the survey flag meanwhile.
#include "rigvane/tests/support/AutoTopoSurveyRun.h"

#include "project/QJ3File.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

using namespace rigvanetest;

namespace {

TEST(AutoTopoSurveyEndToEnd, AMachineDrivenTenMetresOverAPlaneLeavesAPointEveryMetreOnThePlane)
{
  CQJ3File project; // outlives the run, whose survey stores into it
  AutoTopoSurveyRun run;
  const std::uint16_t layer = project.CreateNewLayer(L"Topo", 1, L"1", L"");
  run.Start(project, layer);
  ASSERT_FALSE(HasFatalFailure());

  qelv_vesk::VeskMachinePosition record{};
  run.Machine().UpdateVeskMachineData(record);
  EXPECT_NE(record.statusFlags & 0x1000u, 0u) << "the site records tell of the running survey";

  run.Drive(10, 11);
  ASSERT_FALSE(HasFatalFailure());
  run.Stop();

  ASSERT_EQ(project.NumberOfPoints(layer, 1), 11u);
  EXPECT_EQ(run.Survey().GetNumStoredTopoPoints(), 11u);
  for (std::uint32_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const geo_nee p = project.PointNEZ(layer, i);
    EXPECT_NEAR(p.north, 1000.0 + i, 1e-6);
    EXPECT_NEAR(p.east, 2000.0, 1e-6);
    EXPECT_NEAR(p.elev, SurveyPlaneElevation(run.Design(), p.north, p.east), 1e-6);
    EXPECT_EQ(project.PointFlags(layer, i), 0x90009u);
  }
}

} // namespace
