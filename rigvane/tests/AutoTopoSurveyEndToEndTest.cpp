// From a working machine to the project: a "Generic Elevation" machine whose GNSS simulator drives
// it 10 m north over a plane TIN design, its automatic topo survey on in distance mode (1 m), and
// the project then holds a point every metre at the plane's elevations, each flagged as an
// automatic GNSS topo point; the machine's site records carry the survey flag meanwhile.
#include "rigvane/machine/GenericElevation.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "project/QJ3File.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rigvanetest;

namespace {

constexpr double kSurveyPlaneGrade = 0.02;

// A design plane rising 2 % northwards through (1000, 2000, 30), 200 m around it.
std::unique_ptr<CGeoSurface> SurveyDesignPlane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [](double north, double) { return 30.0 + kSurveyPlaneGrade * (north - 1000.0); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

double SurveyPlaneElevation(CGeoSurface& design, double north, double east)
{
  CGeoSurfaceIterator iterator;
  iterator.Set(&design);
  CGeoPoint at(north, east, 0.0);
  return iterator.Elevation(at);
}

class SurveyedGenericElevation : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  void AddBodyPoint(const CString& name, const CGeoPoint& point) { m_bodyPOIs[name] = point; }
  using CMachine::UpdateVeskMachineData;
};

std::unique_ptr<CXMLMachineFile> SurveyedGenericElevationFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader 7";
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, 13));
  return file;
}

TEST(AutoTopoSurveyEndToEnd, AMachineDrivenTenMetresOverAPlaneLeavesAPointEveryMetreOnThePlane)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = SurveyedGenericElevationFile();
  auto design = SurveyDesignPlane();
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  auto machine = std::make_unique<SurveyedGenericElevation>(L"Grader 7", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine->SetElevationSurface(design.get(), false);
  // The receiver rides on the design.
  simulator->SetSteadyElevation(true);
  simulator->SetSimulatorHeightOffset(0.0);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);

  // The machine has no implement: it measures with a point of its body, at the receiver.
  machine->AddBodyPoint(L"Ground", CGeoPoint(0.0, 0.0, 0.0));
  std::vector<CMachine::TopoChoice> choices;
  machine->GetTopoChoices(choices);
  ASSERT_FALSE(choices.empty());
  ASSERT_EQ(choices.front().name, CString(L"Ground"));
  machine->SetTopoPOI(choices.front().name, choices.front().implement);

  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"Topo", 1, L"1", L"");
  CAutoTopoSurvey& survey = *machine->GetAutoTopoSurvey();
  survey.SetStoreLinger(0);
  survey.SetLayer(layer);
  survey.SetSurvey(TopoSurveyPoints, TopoModeDistance);
  survey.SetMinimunDistance(1.0);
  survey.SetSite(&project);
  ASSERT_TRUE(survey.Start()) << "a GNSS receiver allows automatic topo";

  qelv_vesk::VeskMachinePosition record{};
  machine->UpdateVeskMachineData(record);
  EXPECT_NE(record.statusFlags & 0x1000u, 0u) << "the site records tell of the running survey";

  machine->Attach(window);
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));
  // A metre a tick; every tick's pass is seen before the next tick.
  auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  auto tick = [&] {
    const std::size_t before = passes();
    ASSERT_TRUE(clock.Cycle());
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > before; }));
  };
  tick(); // the start position
  simulator->SetSimulatorVelocity(5.0);
  for (int metre = 0; metre < 10; ++metre)
    tick();
  simulator->SetSimulatorVelocity(0.0);
  // Standing still, the passes hand the last waiting shots to the storage thread.
  ASSERT_TRUE(windows.PumpUntil([&] {
    if (survey.GetNumStoredTopoPoints() >= 11 && !survey.StoreThreadRunning())
      return true;
    EXPECT_TRUE(clock.Cycle());
    return false;
  }));
  machine->ShutDownEventThread(false);
  survey.Stop();

  ASSERT_EQ(project.NumberOfPoints(layer, 1), 11u);
  EXPECT_EQ(survey.GetNumStoredTopoPoints(), 11u);
  for (std::uint32_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const geo_nee p = project.PointNEZ(layer, i);
    EXPECT_NEAR(p.north, 1000.0 + i, 1e-6);
    EXPECT_NEAR(p.east, 2000.0, 1e-6);
    EXPECT_NEAR(p.elev, SurveyPlaneElevation(*design, p.north, p.east), 1e-6);
    EXPECT_EQ(project.PointFlags(layer, i), 0x90009u);
  }
  machine.reset();
}

} // namespace
