// The mastless dozer's simulator start and site record: the plain GNSS simulator that replaces the
// receiver (named like it, the only and primary sensor, at the blade's middle edge, with the
// antenna geometry and dynamic performance of the file), the simulated antenna line of a front
// and rear pair, the grade-control status while it runs; and the site record that a virtual copy
// rebuilds the body and cutting edge from. The simulators run on a clock that holds their ticks.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoLine.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <numbers>
#include <typeinfo>

namespace mastlesstest {
namespace {

// A clock on which the simulators never tick: a wait of the tick's length ends only when its
// event (the simulator's stop) is signalled; any other wait ends at once.
class HeldTicks : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

struct SimulatedMastless {
  explicit SimulatedMastless(const MastlessFileSpec& spec) : file(MastlessFile(spec)), dozer(MakeMastless(*file))
  {
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldTicks::kTickMs;
    dozer->SetSimulatorSeams(seams);
  }
  ~SimulatedMastless()
  {
    if (dozer)
      dozer->CloseComms();
  }
  std::unique_ptr<CXMLMachineFile> file;
  HeldTicks clock;
  std::unique_ptr<MastlessUnderTest> dozer;
};

// The heading the simulator gives its antenna line on a tick: its antenna orientation turned back
// by the antenna heading offset.
double TickHeading(CGPSSimulator& simulator)
{
  simulator.UpdatePosition();
  CSingleLock hold(&simulator.ThreadSync(), TRUE);
  return simulator.m_dHeading;
}

MastlessFileSpec DirectOffsets(const wchar_t* mountPoint)
{
  MastlessFileSpec spec;
  spec.mountPoint = mountPoint;
  spec.record->MeasureSlant = false;
  spec.record->DynamicPerformance = 2;
  return spec;
}

} // namespace

TEST(MastlessDozerSimulator, APlainReceiverSimulatorTakesTheReceiversPlaceWithTheFilesGeometry)
{
  SimulatedMastless simulated(DirectOffsets(L"Body Front and Rear"));
  MastlessUnderTest& dozer = *simulated.dozer;
  ASSERT_NE(dozer.PositionSensor(), nullptr);
  const CString name = dozer.PositionSensor()->Name();
  CGeoPoint edge;
  ASSERT_TRUE(dozer.Blade()->MidEdge(edge, false));
  EXPECT_EQ(dozer.JDStatus(), 0);

  ASSERT_TRUE(dozer.StartSimulator());
  CPositionSensor* sensor = dozer.PositionSensor();
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(typeid(*sensor), typeid(CGPSSimulator));
  auto* simulator = dynamic_cast<CGPSSimulator*>(sensor);
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(simulator->Name(), name);
  EXPECT_EQ(dozer.PositionSensors(), std::vector<CPositionSensor*>{sensor});
  EXPECT_EQ(dozer.PrimarySensor(), sensor);
  EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED);
  {
    CSingleLock hold(&simulator->ThreadSync(), TRUE);
    EXPECT_EQ(simulator->m_ptPosition.Northing(), edge.Northing());
    EXPECT_EQ(simulator->m_ptPosition.Easting(), edge.Easting());
    EXPECT_EQ(simulator->m_ptPosition.Elevation(), edge.Elevation());
  }
  // The snapshot's geometry reached the simulated receiver.
  const geo_vector vector = simulator->DualAntennaVector();
  EXPECT_EQ(vector.x, 0.0);
  EXPECT_EQ(vector.y, -3.0);
  EXPECT_EQ(vector.z, 0.0);
  EXPECT_EQ(simulator->MastlessDynamicPerfomance(), 2);
  // The blade keeps no slope sensor of the real receiver.
  EXPECT_EQ(dozer.Blade()->CrossSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
  EXPECT_EQ(dozer.Blade()->MainSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());

  // The grade-control buttons come alive with the simulator and go grey with the link.
  EXPECT_EQ(dozer.JDStatus(), 1);
  dozer.CloseComms();
  EXPECT_EQ(dozer.JDStatus(), 0);
}

TEST(MastlessDozerSimulator, AFrontAndRearPairTurnsTheSimulatedAntennaLineAndOneAntennaLeavesIt)
{
  // a = (ahead 2.0, right 0.894), b = (ahead -1.0, right 0.894 + width 3.2): the line runs from
  // (2.0, 0.894) to (-1.0, 4.094) in (northing, easting).
  CGeoLine line(CGeoPoint(2.0, 0.894, 0.0), CGeoPoint(-1.0, 4.094, 0.0));
  const double pair = geo_normalised_bearing(std::numbers::pi / 2 - line.GridAzimuth());
  EXPECT_NEAR(pair, geo_normalised_bearing(std::numbers::pi / 2 - std::atan2(3.2, -3.0)), 1e-12);
  struct Case {
    const char* what;
    bool rearAntenna;
    double offset;
  };
  const Case cases[] = {{"front and rear", true, pair}, {"only the body antenna", false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedMastless simulated(DirectOffsets(L"Body Front and Rear"));
    if (!c.rearAntenna) {
      // A blade that reports the body antenna alone (one offset of another name leaves it
      // without a rear one) writes a snapshot listing only that one.
      std::vector<XMLOffset3D> body{{L"Single", 0, 2.03, 2.0, 0.894}};
      simulated.dozer->MastlessBlade()->SetAntennaOffsets(body);
    }
    ASSERT_TRUE(simulated.dozer->StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(simulated.dozer->PositionSensor());
    ASSERT_NE(simulator, nullptr);
    EXPECT_NEAR(TickHeading(*simulator), geo_normalised_bearing(simulator->AntennaOrientation() - c.offset), 1e-9);
  }
}

// ---- Site record ----

TEST(MastlessDozerSiteRecord, AVirtualCopyRebuildsTheBodyAndCuttingEdgeOfTheDozer)
{
  MastlessFileSpec spec;
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file, false);
  auto* gps = ConnectedReceiver(*file);
  dozer->UseReceiver(gps);
  dozer->UpdateParametersFromXML(*file);

  // The receiver between the two ends of the cutting edge, the body behind it.
  CGeoPoint position(1000.0, 2000.0, 30.0);
  gps->NewPosition(position);
  CGeoPoint left(1000.75, 1998.5, 30.25), right(999.25, 2001.5, 29.75);
  dozer->MastlessBlade()->SetLeftRightEdge(left, right);
  dozer->BodyPoint().SetGrid(998.0, 2001.0, 33.0);
  qelv_vesk::VeskMachinePosition record{};
  dozer->UpdateVeskMachineData(record);
  gps->ForceState(COMMS_DISCONNECTED);
  EXPECT_NEAR(record.easting, 2000.0, 1e-9);
  EXPECT_NEAR(record.machineValues[4], 1.0f, 1e-5);  // body dE, dN, dZ
  EXPECT_NEAR(record.machineValues[5], -2.0f, 1e-5);
  EXPECT_NEAR(record.machineValues[6], 3.0f, 1e-5);
  EXPECT_NEAR(record.machineValues[7], -1.5f, 1e-5); // left edge dE, dN, dZ
  EXPECT_NEAR(record.machineValues[8], 0.75f, 1e-5);
  EXPECT_NEAR(record.machineValues[2], 0.25f, 1e-5);

  // The copy at the office, with the record's angles and reversing flag.
  record.machineValues[0] = 0.01f; // cross angle
  record.machineValues[1] = 0.02f; // main angle
  record.machineValues[3] = 0.5f;  // heading
  record.statusFlags |= 0x8000;
  MastlessFileSpec virtualSpec;
  virtualSpec.isVirtual = true;
  auto copyFile = MastlessFile(virtualSpec);
  auto copy = MakeMastless(*copyFile);
  copy->UpdateFromVeskMachineData(record);
  EXPECT_TRUE(copy->IsReversing());
  CGeoPoint copyLeft, copyRight;
  ASSERT_TRUE(copy->MastlessBlade()->LeftEdge(copyLeft, true, false));
  ASSERT_TRUE(copy->MastlessBlade()->RightEdge(copyRight, true, false));
  for (auto [a, b] : {std::pair{copyLeft, left}, std::pair{copyRight, right}}) {
    EXPECT_NEAR(a.Easting(), b.Easting(), 1e-5);
    EXPECT_NEAR(a.Northing(), b.Northing(), 1e-5);
    EXPECT_NEAR(a.Elevation(), b.Elevation(), 1e-5);
  }
  CGeo7PTrans& body = copy->Body();
  EXPECT_NEAR(body.ShiftX(), 2001.0, 1e-5);
  EXPECT_NEAR(body.ShiftY(), 998.0, 1e-5);
  EXPECT_NEAR(body.ShiftZ(), 33.0, 1e-5);
  EXPECT_NEAR(body.RotX(), -0.02, 1e-7);
  EXPECT_NEAR(body.RotY(), 0.01, 1e-7);
  EXPECT_NEAR(body.RotZ(), 0.5, 1e-7);
}

} // namespace mastlesstest

namespace mastlesstest {

TEST(MastlessDozerSiteRecord, TheOfficesVirtualMachineWrapsAMastlessDozerThatFollowsTheRecord)
{
  MastlessFileSpec spec;
  auto file = MastlessFile(spec);
  std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Mastless 3", file.get()));
  ASSERT_NE(office, nullptr);
  auto* dozer = dynamic_cast<CMastlessDozer*>(office->Machine());
  ASSERT_NE(dozer, nullptr);
  EXPECT_TRUE(dozer->IsVirtualMachine());

  qelv_vesk::VeskMachinePosition record{};
  record.easting = 2000.0;
  record.northing = 1000.0;
  record.elevation = 30.0;
  record.machineValues[2] = 0.25f;  // left edge dZ
  record.machineValues[3] = 0.5f;   // heading
  record.machineValues[4] = 1.0f;   // body dE, dN, dZ
  record.machineValues[5] = -2.0f;
  record.machineValues[6] = 3.0f;
  record.machineValues[7] = -1.5f;  // left edge dE, dN
  record.machineValues[8] = 0.75f;
  office->UpdateFromVeskMachineData(record);
  CGeoPoint left;
  ASSERT_TRUE(dozer->MastlessBlade()->LeftEdge(left, true, false));
  EXPECT_NEAR(left.Easting(), 1998.5, 1e-5);
  EXPECT_NEAR(left.Northing(), 1000.75, 1e-5);
  EXPECT_NEAR(left.Elevation(), 30.25, 1e-5);
  EXPECT_NEAR(dozer->Body().ShiftX(), 2001.0, 1e-5);
  EXPECT_NEAR(dozer->Body().ShiftY(), 998.0, 1e-5);
}

} // namespace mastlesstest
