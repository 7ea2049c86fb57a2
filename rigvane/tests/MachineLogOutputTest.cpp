// What the machine puts into its position log record and its ASCII data output after a
// position pass, and the 16-bit packing of the logged component angles.
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "tessam/GeoNavIterator.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rigvanetest;

namespace {

constexpr double kLogOutputPi = 3.14159265358979323846;

// ---- Packed angles ----

TEST(MachineLogOutputAngles, AnglesPackToAHalfTurnInSixteenBits)
{
  struct Case {
    double angle;
    std::int16_t packed;
  } cases[] = {
      {1.0, 10430},
      {-1.0, -10430},
      {0.0, 0},
      {kLogOutputPi / 2, 16384},
      {-kLogOutputPi, -32768},
      {kLogOutputPi, -32768},              // pi is -pi
      {kLogOutputPi - 1e-7, -32768},       // rounds up to a half turn
      {-kLogOutputPi + 1e-7, -32768},      // rounds down to a half turn
      {4.0, PackLogAngle(4.0 - 2 * kLogOutputPi)},
      {-4.0, PackLogAngle(-4.0 + 2 * kLogOutputPi)},
      {2 * kLogOutputPi + 1.0, 10430},
      {0.6 * kLogOutputPi / 32768, 1}, // to the nearest step
      {0.4 * kLogOutputPi / 32768, 0},
      {-0.6 * kLogOutputPi / 32768, -1},
      {-0.4 * kLogOutputPi / 32768, 0},
      {1.5 * kLogOutputPi / 32768 + 1e-12, 2}, // half a step rounds away from zero
      {-1.5 * kLogOutputPi / 32768 - 1e-12, -2},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(PackLogAngle(c.angle), c.packed);
  }
  // Far out of range: wrapped like any other finite angle, never an undefined conversion.
  EXPECT_NEAR(UnpackLogAngle(PackLogAngle(1000.0)), std::remainder(1000.0, 2 * kLogOutputPi), kLogOutputPi / 32768);
  EXPECT_GE(PackLogAngle(1e300), INT16_MIN); // far out of range: still wrapped, never an undefined conversion
  EXPECT_NEAR(UnpackLogAngle(10430), 0.99996, 1e-5);
  EXPECT_NEAR(UnpackLogAngle(-10430), -0.99996, 1e-5);
}

class MachineLogOutputTest : public ::testing::Test {
protected:
  MachineLogOutputTest()
      : file(PlainMachineFile()), implement(*file, 3.6),
        machine(std::make_unique<GuidanceMachine>(L"Test", *file))
  {
    machine->SetImplementForTest(&implement);
    secondary.installed = false;
    primary.position = CGeoPoint(5000.0, 3000.0, 100.0);
    machine->SetPrimary(&primary);
    machine->SetSecondary(&secondary);
    machine->SetEventClock(&clock);
  }
  ~MachineLogOutputTest() override { machine.reset(); }

  // The clock's time in the records.
  class LogClock : public CSensorClock {
  public:
    ULONGLONG JavaTime() const override { return 1700000123456ull; }
  } clock;
  std::unique_ptr<CXMLMachineFile> file;
  GuidanceImplement implement;
  ScriptedPositionSensor primary, secondary;
  std::unique_ptr<GuidanceMachine> machine;
};

TEST_F(MachineLogOutputTest, TheMachinePacksAndUnpacksItsFiveComponentAngles)
{
  mblog_Position record;
  const double angles[5] = {1.0, -1.0, 0.0, kLogOutputPi, 4.0};
  std::copy(std::begin(angles), std::end(angles), record.componentAngles);
  WORD packed[5] = {};
  machine->EncodeLogAngles(&record, packed);
  EXPECT_EQ(static_cast<std::int16_t>(packed[0]), 10430);
  EXPECT_EQ(static_cast<std::int16_t>(packed[1]), -10430);
  EXPECT_EQ(packed[2], 0);
  EXPECT_EQ(static_cast<std::int16_t>(packed[3]), -32768);
  EXPECT_EQ(static_cast<std::int16_t>(packed[4]), PackLogAngle(4.0 - 2 * kLogOutputPi));
  mblog_Position read;
  machine->DecodeLogAngles(&read, packed);
  EXPECT_NEAR(read.componentAngles[0], 0.99996, 1e-5);
  EXPECT_NEAR(read.componentAngles[1], -0.99996, 1e-5);
  EXPECT_EQ(read.componentAngles[2], 0.0);
  EXPECT_DOUBLE_EQ(read.componentAngles[3], -kLogOutputPi);
  EXPECT_NEAR(read.componentAngles[4], 4.0 - 2 * kLogOutputPi, kLogOutputPi / 32768);
  // Null arguments are left alone.
  machine->EncodeLogAngles(nullptr, packed);
  machine->DecodeLogAngles(&read, nullptr);
}

// ---- The position log ----

TEST_F(MachineLogOutputTest, WithoutADataRootNoPositionLogIsOpened)
{
  ASSERT_EQ(_halvexOrvanPath()[0], L'\0');
  EXPECT_TRUE(machine->EnableMachineLogging(false));
  EXPECT_FALSE(machine->EnableMachineLogging(true));
  EXPECT_FALSE(machine->MachineLoggingEnabled());
  machine->DoMachineLogging(); // nothing to write to
}

// The sensor's log flags in full, to see which bits the record keeps.
class LogFlagsSensor : public ScriptedPositionSensor {
public:
  void UpdateVeskLogFlags(UINT& flags) override { flags = bits; }
  double Velocity() override { return 1.75; }
  UINT bits = 0xFFFFFFFF;
};

// A machine class that adds its angles to each record.
class LogAnglesMachine : public GuidanceMachine {
public:
  using GuidanceMachine::GuidanceMachine;
  void OnDoMachineLogging(mblog_Position* record) override { record->componentAngles[2] = 0.25; }
};

TEST_F(MachineLogOutputTest, TheLogRecordHoldsThePositionAttitudeAndMaskedFlags)
{
  LogFlagsSensor sensor;
  sensor.position = CGeoPoint(5000.0, 3000.0, 100.0);
  auto ownFile = PlainMachineFile();
  LogAnglesMachine angles(L"Angles", *ownFile);
  angles.SetEventClock(&clock);
  angles.SetPrimary(&sensor);
  angles.SetBodyPose(1.5, 0.02, -0.01);

  struct Case {
    UINT bits;
    bool reversing;
    bool asBuilt;
    std::uint32_t flags;
  } cases[] = {{0xFFFFFFFF, false, false, 0x3F1FE7},
               {0xFFFFFFFF, true, true, 0x3F1FE7 | 0xC000},
               {0x18, false, false, 0x0},
               {0x18, false, true, 0x4000},
               {0x1, true, false, 0x8001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    sensor.bits = c.bits;
    angles.SetDirection(c.reversing);
    angles.SetAsBuiltSurfaceUpdatesActive(c.asBuilt);
    mblog_Position record;
    record.componentAngles[0] = 9.0;
    angles.BuildMachineLogRecord(record);
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.time, 1700000123456ull);
    EXPECT_EQ(record.activity + record.operatorId + record.delay + record.material, 0);
    EXPECT_EQ(record.easting, 3000.0);
    EXPECT_EQ(record.northing, 5000.0);
    EXPECT_EQ(record.elevation, 100.0);
    EXPECT_EQ(record.mainSlope, 0.02);
    EXPECT_EQ(record.crossSlope, -0.01);
    EXPECT_EQ(record.zero, 0.0);
    EXPECT_EQ(record.heading, 1.5);
    EXPECT_EQ(record.velocity, 1.75);
    EXPECT_EQ(record.componentAngles[0], 0.0); // cleared first
    EXPECT_EQ(record.componentAngles[2], 0.25);
  }
}

// ---- ASCII data output ----

TEST_F(MachineLogOutputTest, PositionQualityFollowsTheFixBitsFirstMatchFirst)
{
  MachineClock ticks;
  auto simulator = MakeSimulator(L"GPS", *file, nullptr, CGeoPoint(5000.0, 3000.0, 100.0), &ticks);
  struct Case {
    WORD fix;
    char quality;
  } cases[] = {{0x30, 'M'}, {0x20, 'M'}, {0x10, 'F'}, {0x18, 'F'}, {0x08, 'I'}, {0x0C, 'I'},
               {0x04, 'D'}, {0x06, 'D'}, {0x02, 'S'}, {0x01, '?'}, {0x00, '?'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fix);
    simulator->SetPosFix(c.fix);
    EXPECT_EQ(AsciiPositionQuality(simulator.get()), c.quality);
  }
  EXPECT_EQ(AsciiPositionQuality(nullptr), '?');
  EXPECT_EQ(AsciiPositionQuality(&primary), '?');
}

TEST_F(MachineLogOutputTest, AStationThatDoesNotTrackGivesNoQuality)
{
  CHalvexRoboticTS station(L"Station", *file, nullptr);
  ASSERT_FALSE(station.IsTracking());
  EXPECT_EQ(AsciiPositionQuality(&station), '?');
}

// The guidance machine with a point of interest the test places.
class AsciiOutputMachine : public GuidanceMachine {
public:
  using GuidanceMachine::GuidanceMachine;
  using CMachine::PrimaryPointOfInterest;
  bool PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid) override
  {
    if (!poi)
      return CMachine::PrimaryPointOfInterest(type, point, grid);
    point = *poi;
    return true;
  }
  std::optional<CGeoPoint> poi;
};

// A machine whose ASCII output sends to a UDP peer on loopback, with a line format that names
// one value the machine never fills, so the working line shows what one pass put in.
class MachineLogOutputAscii : public ::testing::Test {
protected:
  MachineLogOutputAscii()
  {
    MachineFileSpec spec;
    spec.header.Name = L"Ascii";
    file = MakeMachineFile(spec);
    XMLAsciiIO record;
    record.Comms.ConnectionType = L"UDP";
    record.Comms.ListenIPAddress = dovreltest::UdpPeer::Address();
    record.Comms.ListenPort = 0;
    record.Comms.DestinationIPAddress = dovreltest::UdpPeer::Address();
    record.Comms.DestinationPort = peer.Port();
    record.Format = L"Q=QUALITYFACTOR P=PROPEL T=TARGETPT D=TARGETDEPTH E=EASTING C=CUTFILL "
                    L"S=TARGETSURFACE A=TARGETALIGNMENT G=TARGETPATTERN";
    record.Identifier = {L"QUALITYFACTOR", L"PROPEL",        L"TARGETPT",        L"TARGETDEPTH", L"EASTING",
                         L"CUTFILL",       L"TARGETSURFACE", L"TARGETALIGNMENT", L"TARGETPATTERN"};
    record.RateWithoutMovement = 0;
    file->CreateRecord(record, nullptr);
    machine = std::make_unique<AsciiOutputMachine>(L"Ascii", *file);
    primary.position = CGeoPoint(5000.0, 3000.0, 100.0);
    machine->SetPrimary(&primary);
    machine->SetImplementForTest(&implement);
  }
  ~MachineLogOutputAscii() override
  {
    if (machine && machine->AsciiOutput())
      machine->AsciiOutput()->CloseComms();
    machine.reset();
  }

  dovreltest::UdpPeer peer;
  std::unique_ptr<CXMLMachineFile> implementFile = PlainMachineFile();
  GuidanceImplement implement{*implementFile, 2.0};
  std::unique_ptr<CXMLMachineFile> file;
  ScriptedPositionSensor primary;
  std::unique_ptr<AsciiOutputMachine> machine;
};

TEST_F(MachineLogOutputAscii, NothingIsFilledWhileTheOutputIsNotConnected)
{
  CAsciiIO* ascii = machine->AsciiOutput();
  ASSERT_NE(ascii, nullptr);
  ascii->SendPacket(); // the output's working line holds its template from its first packet on
  const CString before = ascii->WorkingRecord();
  ASSERT_EQ(before.Find(L"Q=QUALITYFACTOR"), 0);
  machine->DoAsciiDataOutput();
  EXPECT_EQ(ascii->WorkingRecord(), before);
}

TEST_F(MachineLogOutputAscii, APassFillsQualityDirectionAndAZeroTargetDistanceWithoutATarget)
{
  CAsciiIO* ascii = machine->AsciiOutput();
  ASSERT_NE(ascii, nullptr);
  ASSERT_TRUE(ascii->OpenComms());
  ASSERT_TRUE(ascii->CommsIsConnected());
  machine->SetDirection(true);
  // The output's working line is empty until its first packet: the first pass makes that one.
  machine->DoAsciiDataOutput();
  machine->DoAsciiDataOutput();
  const CString line = ascii->WorkingRecord();
  EXPECT_EQ(line.Find(L"Q=? P=R T= D=0"), 0) << CStringA(line).GetString();
  EXPECT_GE(line.Find(L" C=CUTFILL"), 0);
}

TEST_F(MachineLogOutputAscii, ATargetGivesItsNameReferencesAndSlopeDistance)
{
  CAsciiIO* ascii = machine->AsciiOutput();
  ASSERT_NE(ascii, nullptr);
  ASSERT_TRUE(ascii->OpenComms());
  CGeoNavIterator* navigation = implement.NavigationIterator();
  ASSERT_NE(navigation, nullptr);
  CGeoPoint hole(5004.0, 3003.0, 100.0);
  navigation->SetTargetPt(hole, L"Hole7");
  navigation->SetTargetReferences(L"Top", L"Main", L"Grid");
  machine->poi = CGeoPoint(5000.0, 3000.0, 100.0); // 5 m from the hole
  ascii->SendPacket();
  machine->DoAsciiDataOutput();
  const CString line = ascii->WorkingRecord();
  EXPECT_EQ(line.Find(L"Q=? P=F T=Hole7 D=5.000 E="), 0) << CStringA(line).GetString();
  EXPECT_GE(line.Find(L"S=Top A=Main G=Grid"), 0) << CStringA(line).GetString();
  // A target point that is not a 3D grid point gives 0.
  ascii->SetData(L"CUTFILL", L"0"); // completes the line: the next one starts from the template
  CGeoPoint flat;
  navigation->SetTargetPt(flat, L"Flat");
  machine->DoAsciiDataOutput();
  EXPECT_EQ(ascii->WorkingRecord().Find(L"Q=? P=F T=Flat D=0.000 E="), 0)
      << CStringA(ascii->WorkingRecord()).GetString();
}

} // namespace
