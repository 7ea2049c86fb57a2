// The dozer's simulator start: the simulator kind each position sensor gets (the total station
// first, then the "ebrisk" receiver, on the "Orvan Squared" slope system), the control-box total
// station without radio, a snapshot without the sensor's record, the start at the blade's middle
// edge, and the antenna line and slope sensors of a blade carried by two antennas. The GNSS
// simulators run on a clock that holds their ticks, so nothing moves behind the tests' back.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr const wchar_t* kSensorName = L"Implement Middle";

// The blade carried by two antennas, and by one.
const std::vector<XMLOffset3D> kTwoAntennas = {{L"Implement Left", 0, 2.03, 2.0, 0.894},
                                               {L"Implement Right", 0, 2.03, -1.0, 0.894}};
const std::vector<XMLOffset3D> kOneAntenna = {{L"Body", 0, 2.03, 2.0, 0.894}};

struct DozerSetup {
  CString sensorType = CGPS::StaticIdentifier();
  CString positionInput = L"Generic";
  CString sensorInput = L"Kordel";
  bool secondAntenna = false; // the receiver has a second antenna (and so a cross-slope sensor)
  std::vector<XMLOffset3D> antennas = kOneAntenna;
  CString sensorName = kSensorName; // its mount point: "Implement Left" makes the left antenna primary
};

std::unique_ptr<CXMLMachineFile> DozerFile(const DozerSetup& setup)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Dozer 1";
  header.Type = CBullDozer::StaticIdentifier();
  header.CurrentSensorType = setup.sensorType;
  header.CurrentMountPoint = setup.sensorName;
  header.CurrentPositionInput = setup.positionInput;
  header.CurrentControlType = L"Kordel";
  header.CurrentSensorInput = setup.sensorInput;
  file->CreateHeader(header);
  if (setup.sensorType == CTotalStation::StaticIdentifier()) {
    XMLTotalStation station;
    station.Name = setup.sensorName;
    file->CreateRecord(station);
  } else {
    XMLGPS gps;
    gps.Name = setup.sensorName;
    gps.Type = setup.sensorType;
    gps.MountedOn = CBullDozer::kBladeName; // the blade carries it: its antenna offsets are the blade's
    if (setup.secondAntenna) {
      gps.SecondAntenna.Type = L"Halvex Lembrisk";
      gps.SecondAntenna.Name = L"Right";
    }
    file->CreateRecord(gps);
  }
  XMLImplement blade;
  blade.Name = CBullDozer::kBladeName;
  blade.Width = 3.2;
  blade.PointsOfInterest = setup.antennas;
  file->CreateRecord(blade);
  return file;
}

// A dozer whose configuration snapshot has no record of its position sensor.
class DozerWithoutSensorRecord : public CBullDozer {
public:
  using CBullDozer::CBullDozer;
  void BuildXML(CXMLMachineFile& file) override
  {
    CBullDozer::BuildXML(file);
    XMLPositionSensor record;
    record.Name = kSensorName;
    while (file.RemoveRecord(record, 0)) {
    }
  }
};

// A clock on which the simulators never tick: a wait of the tick's length ends only when its event
// (the simulator's stop) is signalled; any other wait, such as a command's reply time-out, ends at
// once, as with a receiver that never answers.
class HeldTickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

// A dozer read from its file as the factory makes it, its GNSS simulators on a clock that holds
// their ticks.
template <class Dozer = CBullDozer> class SimulatedDozer {
public:
  explicit SimulatedDozer(const DozerSetup& setup) : file(DozerFile(setup)), dozer(L"Dozer 1", *file)
  {
    dozer.UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldTickClock::kTickMs;
    dozer.SetSimulatorSeams(seams);
  }
  std::unique_ptr<CXMLMachineFile> file;
  HeldTickClock clock;
  Dozer dozer;
};

// The simulator's pose under its lock.
CGeoPoint SimulatedPosition(CPositionSensor* sensor)
{
  if (auto* station = dynamic_cast<CTotalStationSimulator*>(sensor))
    return station->SimulatedPosition();
  auto* gnss = dynamic_cast<CGPSSimulator*>(sensor);
  CSingleLock hold(&gnss->ThreadSync(), TRUE);
  return gnss->m_ptPosition;
}

// The heading the simulator gives its antenna line on a tick: its antenna orientation turned
// back by the antenna heading offset.
double TickHeading(CGPSSimulator& simulator)
{
  simulator.UpdatePosition();
  CSingleLock hold(&simulator.ThreadSync(), TRUE);
  return simulator.m_dHeading;
}

} // namespace

TEST(BullDozerSimulator, EachSensorKindGetsItsOwnSimulatorNamedLikeTheSensorAtTheBladesMiddleEdge)
{
  struct Case {
    CString sensorType;
    CString positionInput;
    const std::type_info& simulator;
  };
  const Case cases[] = {
      {CGPS::StaticIdentifier(), L"Generic", typeid(CGPSSimulator)},
      {CHalvexSBASGPS::StaticIdentifier(), L"Generic", typeid(CSBASGPSSimulator)},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), L"Generic", typeid(CHalvexCodeDiffGPSSimulator)},
      {CpzGPS::StaticIdentifier(), L"Generic", typeid(CpzGPSSimulator)},
      {CTotalStation::StaticIdentifier(), L"Generic", typeid(CTotalStationSimulator)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.sensorType.GetString()));
    DozerSetup setup;
    setup.sensorType = c.sensorType;
    setup.positionInput = c.positionInput;
    SimulatedDozer<> simulated(setup);
    CBullDozer& dozer = simulated.dozer;
    CPositionSensor* real = dozer.PositionSensor();
    ASSERT_NE(real, nullptr);
    ASSERT_FALSE(real->Simulator());
    CGeoPoint edge;
    ASSERT_TRUE(dozer.Blade()->MidEdge(edge, true));

    ASSERT_TRUE(dozer.StartSimulator());
    CPositionSensor* simulator = dozer.PositionSensor();
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(typeid(*simulator), c.simulator);
    EXPECT_TRUE(simulator->Simulator());
    EXPECT_EQ(simulator->Name(), CString(kSensorName));
    EXPECT_EQ(dozer.PositionSensors(), std::vector<CPositionSensor*>{simulator}) << "the only sensor";
    EXPECT_EQ(dozer.PrimarySensor(), simulator);
    EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED);
    if (c.simulator == typeid(CGPSSimulator) || c.simulator == typeid(CpzGPSSimulator)) {
      // The others tick on their own clock and may have moved the pose already.
      CGeoPoint at = SimulatedPosition(simulator);
      EXPECT_EQ(at.Northing(), edge.Northing());
      EXPECT_EQ(at.Easting(), edge.Easting());
      EXPECT_EQ(at.Elevation(), edge.Elevation());
    }
  }
}

TEST(BullDozerSimulator, TheTotalStationHasARadioUnlessTheControlBoxBringsIt)
{
  struct Case {
    const wchar_t* positionInput;
    bool ownSensor;
    bool radio;
  };
  for (const Case& c : {Case{L"Generic", true, true}, Case{L"Dostrel-SLR4", false, false},
                        Case{L"Hublen-SLR4", false, false}}) {
    SCOPED_TRACE(platform::ToUtf8(c.positionInput));
    DozerSetup setup;
    setup.sensorType = CTotalStation::StaticIdentifier();
    setup.positionInput = c.positionInput;
    SimulatedDozer<> simulated(setup);
    CBullDozer& dozer = simulated.dozer;
    EXPECT_EQ(dozer.PositionSensor() != nullptr, c.ownSensor);

    // The control box's station has no sensor of the dozer's own: it is simulated all the same.
    ASSERT_TRUE(dozer.StartSimulator());
    auto* station = dynamic_cast<CTotalStationSimulator*>(dozer.PositionSensor());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->HasRadio(), c.radio);
    EXPECT_EQ(station->Name(), CString(kSensorName));
    EXPECT_EQ(dozer.PositionSensors(), std::vector<CPositionSensor*>{station});
    EXPECT_EQ(dozer.PrimarySensor(), station);
  }
}

TEST(BullDozerSimulator, OnOrvanSquaredTheTotalStationComesFirstThenTheEbriskReceiver)
{
  for (const wchar_t* input : {L"Generic", L"Dostrel-SLR4"}) {
    SCOPED_TRACE(platform::ToUtf8(input));
    DozerSetup setup;
    setup.sensorType = CTotalStation::StaticIdentifier();
    setup.positionInput = input;
    setup.sensorInput = L"Orvan Squared";
    SimulatedDozer<> simulated(setup);
    CBullDozer& dozer = simulated.dozer;
    ASSERT_NE(dozer.SecondReceiver(), nullptr);
    ASSERT_FALSE(dozer.SecondReceiver()->Simulator());

    // Entering simulation as the program does: the sensors close, the simulators start.
    dozer.SimulatorRequested();
    const std::vector<CPositionSensor*> sensors = dozer.PositionSensors();
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_NE(dynamic_cast<CTotalStationSimulator*>(sensors[0]), nullptr);
    EXPECT_EQ(sensors[0], dozer.PositionSensor());
    EXPECT_EQ(sensors[0], dozer.PrimarySensor());
    EXPECT_EQ(typeid(*sensors[1]), typeid(CGPSSimulator));
    EXPECT_EQ(sensors[1]->Name(), CString(CBullDozer::kSecondReceiverName));
    EXPECT_EQ(sensors[1], static_cast<CPositionSensor*>(dozer.SecondReceiver()));
  }

  // Without "Orvan Squared" no second receiver is simulated, also for a GNSS dozer.
  for (const CString& type : {CTotalStation::StaticIdentifier(), CGPS::StaticIdentifier()}) {
    DozerSetup setup;
    setup.sensorType = type;
    SimulatedDozer<> simulated(setup);
    ASSERT_TRUE(simulated.dozer.StartSimulator());
    EXPECT_EQ(simulated.dozer.PositionSensors().size(), 1u);
    EXPECT_EQ(simulated.dozer.SecondReceiver(), nullptr);
  }
}

TEST(BullDozerSimulator, ASnapshotWithoutTheSensorsRecordStartsThePlainGnssSimulator)
{
  DozerSetup setup;
  setup.sensorType = CHalvexSBASGPS::StaticIdentifier();
  setup.antennas = kTwoAntennas;
  setup.secondAntenna = true;
  SimulatedDozer<DozerWithoutSensorRecord> simulated(setup);
  CBullDozer& dozer = simulated.dozer;
  ASSERT_TRUE(dozer.StartSimulator());
  CPositionSensor* simulator = dozer.PositionSensor();
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(typeid(*simulator), typeid(CGPSSimulator));
  EXPECT_EQ(simulator->Name(), CString(kSensorName));
  // Without the record's type nothing says it is a receiver on two antennas.
  EXPECT_EQ(dozer.Blade()->CrossSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
}

TEST(BullDozerSimulator, TwoBladeAntennasTurnTheSimulatedAntennaLineAndFeedTheBladesSlope)
{
  // The snapshot lists the primary antenna first: the right one for a receiver named like the
  // middle, the left one for one named like the left. The line runs from the first antenna to the
  // second moved across by the blade width (3.2), in (northing, easting).
  const double fromRight = geo_normalised_bearing(std::numbers::pi / 2 - std::atan2(3.2, 2.0 + 1.0));
  const double fromLeft = geo_normalised_bearing(std::numbers::pi / 2 - std::atan2(3.2, -1.0 - 2.0));
  struct Case {
    const char* what;
    std::vector<XMLOffset3D> antennas;
    const wchar_t* sensorName;
    bool secondAntenna;
    double offset; // the antenna heading offset
    bool crossFromSimulator;
  };
  const Case cases[] = {
      {"two antennas, right primary, receiver with a second antenna", kTwoAntennas, kSensorName, true, fromRight, true},
      {"two antennas, left primary, receiver with a second antenna", kTwoAntennas, L"Implement Left", true, fromLeft,
       true},
      {"two antennas, receiver with one antenna", kTwoAntennas, kSensorName, false, fromRight, false},
      {"one antenna", kOneAntenna, kSensorName, true, 0.0, false},
      {"no antenna listed", {}, kSensorName, true, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DozerSetup setup;
    setup.antennas = c.antennas;
    setup.sensorName = c.sensorName;
    setup.secondAntenna = c.secondAntenna;
    SimulatedDozer<> simulated(setup);
    CBullDozer& dozer = simulated.dozer;
    ASSERT_TRUE(dozer.StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(dozer.PositionSensor());
    ASSERT_NE(simulator, nullptr);

    EXPECT_NEAR(TickHeading(*simulator), geo_normalised_bearing(simulator->AntennaOrientation() - c.offset), 1e-12);

    CSlopeSensor* cross = dozer.Blade()->CrossSlopeSensor();
    CSlopeSensor* simulatorCross = static_cast<CGPS&>(*simulator).GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY);
    if (c.crossFromSimulator) {
      ASSERT_NE(simulatorCross, nullptr);
      EXPECT_EQ(cross, simulatorCross);
      EXPECT_EQ(cross->Name(), CString(L"Blade Cross"));
    } else {
      EXPECT_EQ(cross->Identifier(), CNoSlopeSensor::StaticIdentifier());
    }
    EXPECT_EQ(dozer.Blade()->MainSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier())
        << "no main-slope sensor: the receivers here have no dual antenna of their own";
  }
}

TEST(BullDozerSimulator, AStartedSimulatorIsReplacedByTheNextStart)
{
  DozerSetup setup;
  setup.sensorType = CTotalStation::StaticIdentifier();
  setup.sensorInput = L"Orvan Squared";
  SimulatedDozer<> simulated(setup);
  CBullDozer& dozer = simulated.dozer;
  ASSERT_TRUE(dozer.StartSimulator());
  ASSERT_TRUE(dozer.StartSimulator());
  ASSERT_EQ(dozer.PositionSensors().size(), 2u);
  EXPECT_NE(dynamic_cast<CTotalStationSimulator*>(dozer.PositionSensors()[0]), nullptr);
  EXPECT_EQ(dozer.PositionSensors()[1], static_cast<CPositionSensor*>(dozer.SecondReceiver()));
  EXPECT_TRUE(dozer.SecondReceiver()->Simulator());
}

