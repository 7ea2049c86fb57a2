// The generic elevation machine: made from a "Generic Elevation" machine file with its "Cab"
// receiver and the placeholder outline, its cut/fill against a TIN design at the primary point
// of interest, the slopes it keeps while no cross-slope sensor is connected, and its simulator
// driven over the design by a stepped clock while the event thread tells a headless window.
#include "rigvane/machine/GenericElevation.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SwitchesDlg.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace rigvanetest;

namespace {

// The generic elevation machine with its slopes, its pass and its body cross-slope sensor opened.
class GenericElevationUnderTest : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  using CMachine::PositionChangeEventOccurred;
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  void SetSlopes(double main, double cross)
  {
    m_mainSlope = main;
    m_crossSlope = cross;
  }
  void SetBodyCrossSlopeState(CommsState state) { m_bodyCrossSlopeSensor->SetCommsState(state); }
};

// A "Generic Elevation" machine file; with `mask` > 0 it holds a "Cab" receiver record.
std::unique_ptr<CXMLMachineFile> GenericElevationFile(int mask)
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader 7";
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  if (mask > 0)
    file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, mask));
  return file;
}

// The machine type a file names, as a factory would make it.
std::unique_ptr<GenericElevationUnderTest> MachineNamedBy(CXMLMachineFile& file)
{
  XMLMachine header;
  if (!file.ExtractHeader(header, 0) || header.Type != CGenericElevation::StaticIdentifier())
    return nullptr;
  return std::make_unique<GenericElevationUnderTest>(header.Name, file);
}

// A design plane rising `grade` per metre northwards through (1000, 2000, 30), 200 m around it.
std::unique_ptr<CGeoSurface> DesignPlane(double grade)
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [grade](double north, double) { return 30.0 + grade * (north - 1000.0); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

double DesignElevation(CGeoSurface& design, double north, double east)
{
  CGeoSurfaceIterator iterator;
  iterator.Set(&design);
  CGeoPoint at(north, east, 0.0);
  return iterator.Elevation(at);
}

TEST(GenericElevation, AGenericElevationFileMakesTheMachineWithItsCabReceiverAndThePlaceholderOutline)
{
  auto file = GenericElevationFile(17);
  auto machine = MachineNamedBy(*file);
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->Identifier(), CString(L"Generic Elevation"));
  EXPECT_EQ(machine->StringID(), 13463u);
  EXPECT_TRUE(machine->PlatformOK());
  EXPECT_TRUE(machine->CanUseGPS());
  EXPECT_TRUE(machine->AllowNavigation());
  // No sensor may sit on the cab, not even one named so.
  for (const wchar_t* sensor : {L"Cab", L"GPS", L""})
    EXPECT_FALSE(machine->SensorOnCabOK(sensor)) << CStringA(sensor).GetString();

  ASSERT_EQ(machine->PositionSensors().size(), 1u);
  CPositionSensor* receiver = machine->PositionSensors()[0];
  EXPECT_EQ(receiver, machine->PrimarySensor());
  EXPECT_EQ(receiver->Name(), CString(L"Cab"));
  EXPECT_FALSE(receiver->Simulator());
  EXPECT_EQ(dynamic_cast<CGPS*>(receiver)->PosElevationMask(), 17);

  // The outline: a red 4-point polygon and a 4-point polyline.
  ASSERT_EQ(machine->Drawing(0)->ShapeCount(), 1);
  EXPECT_FALSE(machine->Drawing(0)->IsPolyline(0));
  EXPECT_EQ(machine->Drawing(0)->PointCount(0), 4);
  ASSERT_EQ(machine->Drawing(1)->ShapeCount(), 1);
  EXPECT_TRUE(machine->Drawing(1)->IsPolyline(0));
  EXPECT_EQ(machine->Drawing(1)->PointCount(0), 4);

  // The setup pages: the list is emptied, then the radio page of the "Cab" receiver and the
  // switches page.
  std::vector<CRigvanePage*> pages{nullptr};
  machine->GetSetupPages(pages, L"CGPS", SensorMountPoint{}, nullptr);
  ASSERT_EQ(pages.size(), 2u);
  std::unique_ptr<CRigvanePage> owned(pages[0]);
  std::unique_ptr<CRigvanePage> switches(pages[1]);
  auto* radio = dynamic_cast<CGNSSRadioDlg*>(owned.get());
  ASSERT_NE(radio, nullptr);
  EXPECT_NE(dynamic_cast<CSwitchesDlg*>(switches.get()), nullptr);
  EXPECT_EQ(radio->m_gpsName, CString(L"Cab"));
  EXPECT_EQ(radio->m_gpsType, CString(L"GPS"));
}

TEST(GenericElevation, TheCabRecordIsWrittenBackAsReadAndAFileWithoutOneStaysWithout)
{
  auto with = GenericElevationFile(17);
  GenericElevationUnderTest machine(L"Grader 7", *with);
  XMLGPS record = simtest::Record(L"Cab", 0);
  record.Type.Empty();
  ASSERT_TRUE(with->ExtractRecord(record));
  EXPECT_EQ(record.ElevationMask, 17);

  auto without = GenericElevationFile(0);
  GenericElevationUnderTest bare(L"Grader 8", *without);
  XMLGPS missing = simtest::Record(L"Cab", 0);
  missing.Type.Empty();
  EXPECT_FALSE(without->ExtractRecord(missing));
  // The receiver takes the record's defaults.
  EXPECT_EQ(bare.PrimarySensor()->Name(), CString(L"Cab"));
}

// ---- Control data ----

class GenericElevationGuidance : public ::testing::Test {
protected:
  GenericElevationGuidance() : file(GenericElevationFile(13)), machine(L"Grader 7", *file), design(DesignPlane(0.02))
  {
    machine.SetElevationSurface(design.get(), false);
  }
  ~GenericElevationGuidance() override { machine.SetElevationSurface(nullptr, false); }

  // Places the machine, facing `heading`, and runs the control-data step.
  bool ControlDataAt(double north, double east, double elevation, double heading, double main = 0.0,
                     double cross = 0.0)
  {
    CGeoPoint at(north, east, elevation);
    machine.UpdatePosition(at, heading, 0.0, cross, main);
    return machine.CalcControlData();
  }
  // The primary point of interest, the foot of the receiver: the receiver's height below it.
  double PointElevation(double receiverElevation) { return receiverElevation - machine.Implement()->SensorOffsetAbove(); }

  std::unique_ptr<CXMLMachineFile> file;
  GenericElevationUnderTest machine;
  std::unique_ptr<CGeoSurface> design;
};

TEST_F(GenericElevationGuidance, CutFillIsTheDesignMinusThePointElevationOnTheTIN)
{
  struct Case {
    double north, east, elevation;
  } cases[] = {{1000.0, 2000.0, 29.5}, {1050.0, 1990.0, 32.0}, {950.0, 2100.0, 28.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.north);
    ASSERT_TRUE(ControlDataAt(c.north, c.east, c.elevation, 0.3));
    const double expected = 30.0 + 0.02 * (c.north - 1000.0) - PointElevation(c.elevation);
    EXPECT_NEAR(expected, DesignElevation(*design, c.north, c.east) - PointElevation(c.elevation), 1e-9);
    EXPECT_NEAR(machine.Implement()->ElevationError(), expected, 1e-6);
  }
}

TEST_F(GenericElevationGuidance, OffTheDesignThereIsNoControlDataAndNothingChanges)
{
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 29.0, 0.0));
  const double before = machine.Implement()->ElevationError();
  EXPECT_FALSE(ControlDataAt(1500.0, 2000.0, 29.0, 0.0, 0.07, -0.03));
  EXPECT_EQ(machine.Implement()->ElevationError(), before);
  EXPECT_EQ(machine.MainSlope(), 0.07);
  EXPECT_EQ(machine.CrossSlope(), -0.03);
}

TEST_F(GenericElevationGuidance, WithoutAConnectedCrossSlopeSensorBothSlopesAreZeroWhateverTheDesignSlope)
{
  for (CommsState state : {COMMS_DISCONNECTED, COMMS_CONNECTING, COMMS_NOT_SET}) {
    for (double heading : {0.0, 1.2, 3.14159}) {
      SCOPED_TRACE(heading);
      machine.SetBodyCrossSlopeState(state);
      ASSERT_TRUE(ControlDataAt(1010.0, 2005.0, 30.0, heading, 0.05, 0.04));
      EXPECT_EQ(machine.MainSlope(), 0.0);
      EXPECT_EQ(machine.CrossSlope(), 0.0);
    }
  }
}

TEST_F(GenericElevationGuidance, WithTheCrossSlopeSensorConnectedTheMainSlopeFollowsTheDesignAlongTheHeading)
{
  machine.SetBodyCrossSlopeState(COMMS_CONNECTED);
  struct Case {
    double heading;
    double sign; // the plane rises northwards
  } cases[] = {{0.0, 1.0}, {3.14159265358979, -1.0}};
  double slopes[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ControlDataAt(1010.0, 2005.0, 30.0, cases[i].heading, 0.0, 0.04));
    slopes[i] = machine.MainSlope();
    EXPECT_GT(slopes[i] * cases[i].sign, 0.0);
    EXPECT_NEAR(std::abs(slopes[i]), 0.02, 2e-4);
    EXPECT_EQ(machine.CrossSlope(), 0.04);
  }
  // Across the slope the design is level.
  ASSERT_TRUE(ControlDataAt(1010.0, 2005.0, 30.0, 3.14159265358979 / 2));
  EXPECT_NEAR(machine.MainSlope(), 0.0, 1e-9);
}

// ---- The simulator ----

TEST(GenericElevationSimulator, TheSimulatorReplacesTheReceiverWithTheMachinesOwnConfiguration)
{
  auto file = GenericElevationFile(21);
  dovreltest::SteppedClock clock;
  GenericElevationUnderTest machine(L"Grader 7", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  ASSERT_EQ(machine.PositionSensors().size(), 1u);
  CPositionSensor* simulator = machine.PositionSensors()[0];
  EXPECT_EQ(simulator, machine.PrimarySensor());
  EXPECT_EQ(simulator, machine.Receiver());
  EXPECT_TRUE(simulator->Simulator());
  EXPECT_EQ(simulator->Name(), CString(L"Cab"));
  EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED);
  // Built from the receiver record the machine wrote, not from the defaults.
  EXPECT_EQ(dynamic_cast<CGPS*>(simulator)->PosElevationMask(), 21);
  // A second start replaces the simulator by another, still alone.
  ASSERT_TRUE(machine.StartSimulator());
  EXPECT_EQ(machine.PositionSensors().size(), 1u);
  EXPECT_TRUE(machine.PrimarySensor()->Simulator());
}

TEST(GenericElevationSimulator, DrivenOverATINDesignTheMachineTellsItsWindowAndDrawsItsSquare)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = GenericElevationFile(13);
  auto design = DesignPlane(0.02);
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  auto machine = MachineNamedBy(*file);
  ASSERT_TRUE(machine);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine->SetElevationSurface(design.get(), false);
  simulator->SetSteadyElevation(true);
  simulator->SetSimulatorHeightOffset(0.25);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimulatorVelocity(0.5);

  // The passes catch up with the simulator's last tick; what they left is read once the event
  // thread has ended.
  ASSERT_TRUE(DriveSimulatorOnEventThread(*machine, *simulator, clock, windows, window, 4));

  CGeoPoint position;
  double bearing = 0.0;
  machine->GetPositionAndBearing(position, bearing);
  // Four ticks northwards along the design.
  EXPECT_GT(position.Northing(), 1000.1);
  EXPECT_NEAR(position.Easting(), 2000.0, 1e-6);
  // Northwards: the travelled path's bearing is north, up to its regression's rounding.
  EXPECT_NEAR(std::remainder(bearing, 2 * 3.14159265358979323846), 0.0, 1e-5);
  // The antenna rides 0.25 m above the design; the cut/fill is the design minus the point of
  // interest at the receiver's foot.
  const double point = position.Elevation() - machine->Implement()->SensorOffsetAbove();
  const double expected = DesignElevation(*design, position.Northing(), position.Easting()) - point;
  EXPECT_NEAR(expected, machine->Implement()->SensorOffsetAbove() - 0.25, 1e-6);
  EXPECT_NEAR(machine->Implement()->ElevationError(), expected, 1e-6);
  EXPECT_EQ(machine->MainSlope(), 0.0);
  EXPECT_EQ(machine->CrossSlope(), 0.0);

  // The plan picture: the 10 m square from the machine's position, 4 pixels a metre.
  drawtest::Canvas canvas(80, 80, RGB(0, 0, 64));
  const double scale = 4.0;
  const int x0 = 20 - static_cast<int>(std::lround(position.Easting() * scale));
  const int y0 = 20 - static_cast<int>(std::lround(position.Northing() * scale));
  machine->Drawing(0)->Draw(canvas.Dc(), RGB(0, 0, 64), machine->Body(), 1.0, 0.0, scale, x0, y0);
  const drawtest::Box red = canvas.BoxOf(RGB(255, 0, 0));
  EXPECT_NEAR(red.left, 21, 1);
  EXPECT_NEAR(red.top, 21, 1);
  EXPECT_NEAR(red.right - red.left, 38, 1) << canvas.Picture(RGB(255, 0, 0));
  EXPECT_NEAR(red.bottom - red.top, 38, 1);
  EXPECT_EQ(canvas.At(20, 40), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 64));
  machine.reset();
}

} // namespace
