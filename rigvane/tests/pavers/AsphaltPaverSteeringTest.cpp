// The asphalt paver's heading and steering: the two-sensor heading with the masts' lean, the
// path heading when the sensors give none, the ram-to-prism distances by mount point, the serial
// controller's messages on a pseudo-terminal paced by the machine's clock, the CAN controllers'
// distances and link flags on every position, and the cross-track, radius and table extensions
// of the table's reference point along a road.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace asphalttest;
using namespace std::chrono_literals;
using pavertest::PaverFileSpec;

constexpr double kPi = 3.14159265358979323846;
constexpr double U = 2e-308;

// A paver on two receivers the test places ("Dual Sensors"), or one on the given mount point.
MadeAsphaltPaver TwoReceiverPaver(const wchar_t* control, SensorMountPoint mount = SMP_DUAL_SENSORS)
{
  PaverFileSpec spec = Spec(control, mount);
  spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  MadeAsphaltPaver made = MakeAsphaltPaver(spec);
  made.paver->UseFixedReceivers(*made.file);
  return made;
}

// ---- Heading ----

TEST(AsphaltPaverHeading, TwoSensorsGiveTheBaselinesHeadingCorrectedByTheMastsLean)
{
  MadeAsphaltPaver made = TwoReceiverPaver(L"Kordel");
  TestAsphaltPaver& paver = *made.paver;
  ASSERT_NE(paver.fixedSecondary, nullptr);
  // Masts 2.0 and 1.5 high, 3 m apart side by side: the baseline stands square to the track.
  paver.StoreOffsets(2.0, 0.5, -1.5, 1.5, 0.5, 1.5);
  paver.RefreshBaseline();
  ASSERT_NEAR(paver.BaselineAngle(), kPi / 2, 1e-12);
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 100.0);
  paver.fixedSecondary->position = CGeoPoint(1003.0, 2000.0, 100.0); // the right sensor north
  paver.fixedPrimary->valid = paver.fixedSecondary->valid = true;

  struct Case {
    double leftSlope, rightSlope;
  };
  const Case cases[] = {{0.0, 0.0}, {0.05, 0.0}, {0.0, -0.04}, {0.03, 0.02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftSlope << " " << c.rightSlope);
    paver.Slopes()[1] = c.leftSlope;
    paver.Slopes()[3] = c.rightSlope;
    paver.CalcHeading(0.01);
    // Azimuth north (0) less the baseline, plus the lean's angle over the 3 m.
    const double lean = std::atan((std::sin(c.leftSlope) * 2.0 - std::sin(c.rightSlope) * 1.5) / 3.0);
    const double expected = geo_normalised_bearing(0.0 - kPi / 2 + lean);
    EXPECT_NEAR(paver.Heading(), expected, 1e-12);
    double implement = U;
    ASSERT_TRUE(paver.AsphaltTable()->GetHeading(implement));
    EXPECT_NEAR(implement, expected, 1e-12);
  }
}

class AsphaltPaverPathHeading : public ::testing::Test {
protected:
  AsphaltPaverPathHeading() : made_(TwoReceiverPaver(L"Kordel")), paver_(*made_.paver)
  {
    paver_.Path().SetClock(&clock_);
    paver_.Path().SetExpectedUpdateRate(100);
    paver_.fixedPrimary->valid = paver_.fixedSecondary->valid = true;
    paver_.Slopes()[1] = 0.05; // a lean that would turn a two-sensor heading
  }
  // Moves the primary receiver north-east in steps the path calculator takes, one heading pass
  // per step; the secondary stands `secondaryOffset` east of it.
  void DriveNorthEast(double secondaryOffset)
  {
    for (int i = 0; i < 8; ++i) {
      CGeoPoint at(1000.0 + 0.1 * i, 2000.0 + 0.1 * i, 100.0);
      paver_.fixedPrimary->position = at;
      paver_.fixedSecondary->position = CGeoPoint(at.Northing(), at.Easting() + secondaryOffset, 100.0);
      paver_.SetLastPosition(at);
      paver_.CalcHeading(0.001);
      clock_.Advance(100);
    }
  }
  dovreltest::ManualClock clock_;
  MadeAsphaltPaver made_;
  TestAsphaltPaver& paver_;
};

TEST_F(AsphaltPaverPathHeading, SensorsWithin1cmSidewaysNeverGiveTheTwoSensorHeading)
{
  struct Case {
    double leftRight, rightRight, secondaryOffset;
  };
  const Case cases[] = {
      {0.5, 0.5, 3.0},   // the same stored offsets
      {0.5, 0.505, 3.0}, // within 0.01 of each other
      {-1.5, 1.5, 0.005}, // far apart on the table, but the antennas within 1 cm in the plan
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftRight << " " << c.rightRight << " " << c.secondaryOffset);
    paver_.StoreOffsets(2.0, 0.0, c.leftRight, 2.0, 0.0, c.rightRight);
    paver_.RefreshBaseline();
    // Without a located machine there is no path heading either: unset.
    paver_.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 100.0);
    paver_.fixedSecondary->position = CGeoPoint(1000.0, 2000.0 + c.secondaryOffset, 100.0);
    paver_.SetLastPosition(CGeoPoint());
    paver_.CalcHeading(0.001);
    EXPECT_EQ(paver_.Heading(), U);
    // Moving north-east: the path's bearing.
    DriveNorthEast(c.secondaryOffset);
    EXPECT_NEAR(paver_.Heading(), kPi / 4, 1e-6);
  }
}

TEST_F(AsphaltPaverPathHeading, WithoutAnInstalledSecondSensorTheHeadingIsTheMachinesOwn)
{
  paver_.StoreOffsets(2.0, 0.0, -1.5, 2.0, 0.0, 1.5);
  paver_.RefreshBaseline();
  paver_.fixedSecondary->installed = false;
  // The antennas 3 m apart east-west would give north; the lean would turn it. The machine's own
  // heading follows the travelled path instead.
  DriveNorthEast(3.0);
  EXPECT_NEAR(paver_.Heading(), kPi / 4, 1e-6);
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its heading passes on a millisecond time-out: the sensor baseline
// the passes turn the heading by changes between two of them, and the thread checker's run shows
// that the reading's writes and the passes' reads do not meet. Between two passes the baseline
// is the one of the file read last.
TEST(AsphaltPaverHeading, TheFileReadAgainWhileTheEventThreadPassesChangesTheBaselineBetweenTwoPasses)
{
  MadeAsphaltPaver made = TwoReceiverPaver(L"Kordel");
  TestAsphaltPaver& paver = *made.paver;
  ASSERT_NE(paver.fixedSecondary, nullptr);
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 100.0);
  paver.fixedSecondary->position = CGeoPoint(1001.0, 2003.0, 100.0);
  paver.fixedPrimary->valid = paver.fixedSecondary->valid = true;
  // Two files of the paver, the second with its right sensor a metre further ahead.
  PaverFileSpec spec = Spec(L"Kordel", SMP_DUAL_SENSORS);
  spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  const std::unique_ptr<CXMLMachineFile> levelFile = pavertest::PaverFile(spec),
                                         aheadFile = pavertest::PaverFile(spec);
  CXMLMachineFile& level = *levelFile;
  CXMLMachineFile& ahead = *aheadFile;
  paver.StoreOffsets(2.0, 0.5, -1.5, 1.5, 0.5, 1.5);
  paver.BuildXML(level);
  paver.StoreOffsets(2.0, 0.5, -1.5, 1.5, 1.5, 1.5);
  paver.BuildXML(ahead);
  paver.UpdateParametersFromXML(ahead);
  const double turned = paver.BaselineAngle();
  paver.UpdateParametersFromXML(level);
  const double square = paver.BaselineAngle();
  ASSERT_GT(std::fabs(turned - square), 0.1) << "the two files' baselines differ";

  pavertest::PaverClock clock;
  paver.SetEventClock(&clock);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  paver.SetEventTiming(timing);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.passes.load() > 2; }, 30s));
  const struct {
    CXMLMachineFile* file;
    double baseline;
  } reads[] = {{&ahead, turned}, {&level, square}, {&ahead, turned}, {&level, square}};
  for (const auto& read : reads) {
    const int seen = paver.passes.load();
    paver.UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(testsupport::WaitFor([&] { return paver.passes.load() > seen + 1; }, 30s));
    CSingleLock between(&paver.EventProcessingLock(), TRUE);
    EXPECT_EQ(paver.BaselineAngle(), read.baseline);
  }
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  paver.SetEventClock(nullptr);
}

// ---- Ram-to-prism distances ----

TEST(AsphaltPaverSteering, RamToPrismDistancesByMountPoint)
{
  struct Case {
    SensorMountPoint mount;
    bool fixed;
  };
  const Case cases[] = {
      {SMP_IMPLEMENT_LEFT, true},
      {SMP_IMPLEMENT_RIGHT, true},
      {SMP_DUAL_SENSORS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount);
    PaverFileSpec spec = Spec(L"NavitronicCAN", c.mount);
    if (c.mount == SMP_DUAL_SENSORS)
      spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
    MadeAsphaltPaver made = MakeAsphaltPaver(spec);
    TestAsphaltPaver& paver = *made.paver;
    paver.StoreOffsets(2.0, 0.0, 0.3, 2.0, 0.0, -0.2);
    double first = U, second = U;
    bool fixed = !c.fixed;
    paver.RamPrismDistances(first, second, fixed);
    EXPECT_EQ(fixed, c.fixed);
    if (c.mount == SMP_IMPLEMENT_LEFT) {
      EXPECT_DOUBLE_EQ(first, -0.2);
      EXPECT_DOUBLE_EQ(second, 2.7);
    } else if (c.mount == SMP_IMPLEMENT_RIGHT) {
      EXPECT_DOUBLE_EQ(first, 2.7);
      EXPECT_DOUBLE_EQ(second, -0.2);
    } else {
      // Both sensors: from the left sensor to each edge of the table.
      const CAsphaltTable& table = *paver.AsphaltTable();
      EXPECT_NEAR(first, const_cast<CAsphaltTable&>(table).LeftExtension() + 0.3, 1e-12);
      EXPECT_NEAR(second, table.Width() - 0.3, 1e-12);
    }
  }
}

// ---- The serial controller on its line ----

// The outside controller's end of the line: the single packets it hears (13 bytes from header
// 0xB2), the cyclic ones counted only.
class SinglePacketPeer {
public:
  explicit SinglePacketPeer(testsupport::PtyLine& line)
      : m_peer(line, testsupport::LineSettings{9600, 8, NOPARITY, ONESTOPBIT}, [this](std::string& heard) {
          std::lock_guard hold(m_lock);
          while (!heard.empty()) {
            const auto header = static_cast<BYTE>(heard[0]);
            const size_t length = header == CNavitronic::kCyclicHeader   ? 17
                                  : header == CNavitronic::kSingleHeader ? 13
                                                                         : 1;
            if (heard.size() < length)
              break;
            if (length == 13)
              m_singles.emplace_back(heard.begin(), heard.begin() + 13);
            heard.erase(0, length);
          }
          return std::string();
        })
  {
  }
  std::vector<std::vector<BYTE>> Singles() const
  {
    std::lock_guard hold(m_lock);
    return m_singles;
  }

private:
  mutable std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_singles;
  testsupport::PtyPeer m_peer; // last: its thread stops before the list goes
};

int Int16At(const std::vector<BYTE>& p, size_t at)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]));
}

long StationAt(const std::vector<BYTE>& p)
{
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[8]) << 24) | (p[9] << 16) | (p[10] << 8) | p[11]);
}

TEST(AsphaltPaverSerialSteering, OneMessagePerTwoSecondsOfTheMachinesClockWithTheMountsDistances)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name(1, line.SlavePath()); // the controller's default serial port
  SinglePacketPeer peer(line);
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Navitronic", SMP_IMPLEMENT_RIGHT));
  TestAsphaltPaver& paver = *made.paver;
  dovreltest::ManualClock clock(50000);
  paver.SetEventClock(&clock);
  auto* navitronic = dynamic_cast<CNavitronic*>(paver.PaverController());
  ASSERT_NE(navitronic, nullptr);
  ASSERT_TRUE(navitronic->OpenComms());

  // Positions 1.5 s apart: the second sends nothing; 2.1 s after the first, the next one goes.
  CGeoPoint position(1000.0, 2000.0, 100.0);
  const struct {
    DWORD at;
    double station;
  } steps[] = {{50000, 12.3}, {51500, 45.6}, {52100, 78.9}};
  const auto heard = [&](long station) {
    return testsupport::WaitFor(
        [&] {
          const auto singles = peer.Singles();
          return !singles.empty() && StationAt(singles.back()) == station;
        },
        10s, 1ms);
  };
  for (const auto& step : steps) {
    clock.Set(step.at);
    paver.SetStationing(step.station);
    paver.CalcSteering(position);
    if (step.at == 50000) { // the first is on the line before the next position comes
      ASSERT_TRUE(heard(123));
    }
  }
  EXPECT_EQ(paver.LastSteeringSendTick(), 52100u);
  ASSERT_TRUE(heard(789));
  const auto singles = peer.Singles();
  ASSERT_EQ(singles.size(), 2u);
  for (const auto& single : singles) {
    // Mounted right: 2.7 m to the ram on the left side, -0.2 m on the sensor's side, in cm.
    EXPECT_EQ(Int16At(single, 1), 270);
    EXPECT_EQ(Int16At(single, 3), -20);
  }
  EXPECT_EQ(StationAt(singles[0]), 123);
  EXPECT_TRUE(navitronic->IsSingleSensor());
  navitronic->CloseComms();
}

// ---- The CAN controllers ----

// A CAN controller that keeps the distances it is given and reports the link states the test
// sets (the frames still go out as the controller makes them).
template <typename Base, typename Mounting>
class RecordingCANController : public Base {
public:
  explicit RecordingCANController(CXMLMachineFile& file) : Base(file, static_cast<Mounting>(2)) {}
  void SetRamPrismDistances(double first, double second) override
  {
    distances.emplace_back(first, second);
    Base::SetRamPrismDistances(first, second);
  }
  void SetStationing(SteeringControlPosition position, double station) override
  {
    stations.push_back(station);
    Base::SetStationing(position, station);
  }
  bool PCCommsOK() override { return pcOK.load(); }
  bool NiveltronicCommsOK() override { return niveltronicOK.load(); }
  bool ControllerHeard() override { return heard.load(); }
  std::vector<std::pair<double, double>> distances; // the steering's thread only
  std::vector<double> stations;                     // likewise
  std::atomic<bool> pcOK{true};
  std::atomic<bool> niveltronicOK{true};
  std::atomic<bool> heard{true};
};
using RecordingNavitronicCAN = RecordingCANController<CNavitronicCAN, NavitronicCANSensorMounting>;
using RecordingNiveltronic3D = RecordingCANController<CNiveltronic3D, Niveltronic3DSensorMounting>;

TEST(AsphaltPaverCANSteering, EveryPositionSendsTheDistancesAndTakesTheLinkStates)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"NavitronicCAN", SMP_IMPLEMENT_LEFT));
  TestAsphaltPaver& paver = *made.paver;
  auto* can = paver.UseController<RecordingNavitronicCAN>(*made.file);
  CGeoPoint position(1000.0, 2000.0, 100.0);
  struct Case {
    bool pcOK, niveltronicOK;
  };
  const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  size_t calls = 0;
  for (const Case& c : cases) {
    can->pcOK = c.pcOK;
    can->niveltronicOK = c.niveltronicOK;
    paver.CalcSteering(position);
    ++calls;
    ASSERT_EQ(can->distances.size(), calls) << "one set of distances per position, no pacing";
    EXPECT_DOUBLE_EQ(can->distances.back().first, -0.2);
    EXPECT_DOUBLE_EQ(can->distances.back().second, 2.7);
    EXPECT_EQ(paver.PCCommsLost(), !c.pcOK);
    EXPECT_EQ(paver.NiveltronicCommsLost(), !c.niveltronicOK);
  }
}

TEST(AsphaltPaverCANSteering, TheLevelingControllersOneLinkStandsForBoth)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Niveltronic3D", SMP_IMPLEMENT_RIGHT));
  TestAsphaltPaver& paver = *made.paver;
  auto* niveltronic = paver.UseController<RecordingNiveltronic3D>(*made.file);
  CGeoPoint position(1000.0, 2000.0, 100.0);
  niveltronic->pcOK = true;
  niveltronic->niveltronicOK = false;
  paver.CalcSteering(position);
  EXPECT_TRUE(paver.PCCommsLost());
  EXPECT_TRUE(paver.NiveltronicCommsLost());
  ASSERT_EQ(niveltronic->distances.size(), 1u);
  EXPECT_DOUBLE_EQ(niveltronic->distances[0].first, 2.7);
  EXPECT_DOUBLE_EQ(niveltronic->distances[0].second, -0.2);
  niveltronic->pcOK = false;
  niveltronic->niveltronicOK = true;
  paver.CalcSteering(position);
  EXPECT_FALSE(paver.PCCommsLost());
  EXPECT_FALSE(paver.NiveltronicCommsLost());
  // A controller that fell silent reports nothing more: its link is lost, and found again with
  // its next frame.
  niveltronic->heard = false;
  paver.CalcSteering(position);
  EXPECT_TRUE(paver.PCCommsLost());
  EXPECT_TRUE(paver.NiveltronicCommsLost());
  niveltronic->heard = true;
  paver.CalcSteering(position);
  EXPECT_FALSE(paver.PCCommsLost());
  EXPECT_FALSE(paver.NiveltronicCommsLost());
}

// Both CAN controllers send a stationing frame by turns with the distances: it carries the
// machine's station, not the 0 it was made with.
TEST(AsphaltPaverCANSteering, EachPositionGivesTheControllerTheMachinesStation)
{
  const auto stationsOf = [](auto* controller) { return controller->stations; };
  for (const wchar_t* control : {L"NavitronicCAN", L"Niveltronic3D"}) {
    SCOPED_TRACE(CStringA(control).GetString());
    MadeAsphaltPaver made = MakeAsphaltPaver(Spec(control, SMP_IMPLEMENT_LEFT));
    TestAsphaltPaver& paver = *made.paver;
    std::vector<double> stations;
    CGeoPoint position(1000.0, 2000.0, 100.0);
    const bool can = CString(control) == L"NavitronicCAN";
    RecordingNavitronicCAN* navitronic = can ? paver.UseController<RecordingNavitronicCAN>(*made.file) : nullptr;
    RecordingNiveltronic3D* niveltronic = can ? nullptr : paver.UseController<RecordingNiveltronic3D>(*made.file);
    for (double station : {12.3, 45.6}) {
      paver.SetStationing(station);
      paver.CalcSteering(position);
    }
    stations = can ? stationsOf(navitronic) : stationsOf(niveltronic);
    EXPECT_EQ(stations, (std::vector<double>{12.3, 45.6}));
  }
}

TEST(AsphaltPaverCANSteering, TheDrawingReadsTheLinkFlagsWhileTheEventThreadWritesThem)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"NavitronicCAN", SMP_IMPLEMENT_LEFT));
  TestAsphaltPaver& paver = *made.paver;
  auto* can = paver.UseController<RecordingNavitronicCAN>(*made.file);
  can->pcOK = false;
  can->niveltronicOK = true;
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  // The event thread's steering passes, the links' states changing between them.
  std::thread steering([&] {
    CGeoPoint position(1000.0, 2000.0, 100.0);
    for (int i = 0; !stop.load(); ++i) {
      can->pcOK = i % 2 == 0;
      can->niveltronicOK = i % 3 == 0;
      paver.CalcSteering(position);
      ++passes;
    }
  });
  // The drawing's reads: every value read is one the steering wrote.
  int seen = 0;
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        seen += paver.PCCommsLost() ? 1 : 0;
        seen += paver.NiveltronicCommsLost() ? 1 : 0;
        return passes.load() >= 200;
      },
      10s, 0ms));
  stop = true;
  steering.join();
  can->pcOK = true;
  can->niveltronicOK = false;
  CGeoPoint last(1000.0, 2000.0, 100.0);
  paver.CalcSteering(last);
  EXPECT_FALSE(paver.PCCommsLost());
  EXPECT_TRUE(paver.NiveltronicCommsLost());
}

TEST(AsphaltPaverCANSteering, TheDistancesGoOutInTheStatusFrameOnTheBus)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"NavitronicCAN", SMP_IMPLEMENT_LEFT));
  TestAsphaltPaver& paver = *made.paver;
  dovreltest::ManualClock clock;
  auto* can = paver.UseController<BusNavitronicCAN>(*made.file);
  can->SetClock(clock);
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  can->UsePortBase(bus.PortBase());
  ASSERT_TRUE(can->OpenComms());
  // The controller sends its status and stationing frames by turns, one per position.
  CGeoPoint position(1000.0, 2000.0, 100.0);
  for (int i = 0; i < 4; ++i) {
    clock.Advance(100);
    paver.CalcSteering(position);
  }
  std::vector<tagCAN_PACKET> status;
  for (const tagCAN_PACKET& frame : bus.Drain())
    if ((frame.id & 0x7FF) == 0x263)
      status.push_back(frame);
  can->CloseComms();
  ASSERT_EQ(status.size(), 2u);
  for (const tagCAN_PACKET& frame : status) {
    // Mounted left: -0.2 m on the sensor's side, 2.7 m on the other, in centimetres.
    EXPECT_EQ(static_cast<std::int16_t>(frame.data[3] | (frame.data[4] << 8)), -20);
    EXPECT_EQ(static_cast<std::int16_t>(frame.data[5] | (frame.data[6] << 8)), 270);
  }
}

// ---- Along a road ----

// A table that keeps the extension offsets it is given.
class RecordingTable : public CAsphaltTable {
public:
  explicit RecordingTable(CXMLMachineFile& file) : CAsphaltTable(L"Screed", file) {}
  bool SetTableExtensionOffsetLeft(double offset, bool flag) override
  {
    left.push_back(offset);
    return CAsphaltTable::SetTableExtensionOffsetLeft(offset, flag);
  }
  bool SetTableExtensionOffsetRight(double offset, bool flag) override
  {
    right.push_back(offset);
    return CAsphaltTable::SetTableExtensionOffsetRight(offset, flag);
  }
  std::vector<double> left, right;
};

// A two-track that keeps what the steering hands it.
class SteeredTrack : public C2Track {
public:
  explicit SteeredTrack(CXMLMachineFile& file) : C2Track(file) {}
  bool ChangeXTrackLegAngles(double frontError, double frontAngle, double rearError, double rearAngle) override
  {
    legAngles.push_back({frontError, frontAngle, rearError, rearAngle});
    return C2Track::ChangeXTrackLegAngles(frontError, frontAngle, rearError, rearAngle);
  }
  bool SetSteerRadius(double radius) override
  {
    radii.push_back(radius);
    return C2Track::SetSteerRadius(radius);
  }
  void SendControlData() override
  {
    ++sends;
    C2Track::SendControlData();
  }
  std::vector<std::array<double, 4>> legAngles;
  std::vector<double> radii;
  int sends = 0;
};

struct RoadPaver {
  RoadPaver()
      : road(steeringtest::ThroughRD3(*steeringtest::StraightRoad())), made(TwoReceiverPaver(L"NavitronicCAN"))
  {
    controller = paver().UseController<RecordingNavitronicCAN>(*made.file);
    table = paver().UseTable<RecordingTable>(*made.file);
    track = paver().UseTwoTrack<SteeredTrack>(*made.file);
    paver().SetSteeringSurface(road.get(), false);
  }
  TestAsphaltPaver& paver() { return *made.paver; }
  // Both receivers placed across the road at `station`, the left one `offset` right of the
  // alignment; the heading pass and one steering step.
  void SteerAt(double station, double offset, bool secondaryValid)
  {
    const CGeoPoint left = steeringtest::OnLead(station, offset);
    const CGeoPoint right = steeringtest::OnLead(station, offset + 3.0);
    paver().fixedPrimary->position = left;
    paver().fixedSecondary->position = right;
    paver().fixedPrimary->valid = true;
    paver().fixedSecondary->valid = secondaryValid;
    paver().SetHeading(0.0);
    paver().AsphaltTable()->SetHeading(0.0);
    CGeoPoint point = left;
    paver().CalcMainCrossSlope(point);
    paver().CalcSteering(point);
  }
  std::unique_ptr<CGeoRoad> road;
  MadeAsphaltPaver made;
  RecordingNavitronicCAN* controller = nullptr;
  RecordingTable* table = nullptr;
  SteeredTrack* track = nullptr;
};

TEST(AsphaltPaverRoadSteering, AStraightRoadSteersWithRadiusZeroAndTheTableEdgesOffsets)
{
  RoadPaver s;
  s.SteerAt(20.0, 1.0, true);
  ASSERT_EQ(s.track->radii.size(), 1u) << "the cross-track step ran";
  EXPECT_DOUBLE_EQ(s.track->radii[0], 0.0);
  ASSERT_EQ(s.track->legAngles.size(), 1u);
  EXPECT_EQ(s.track->legAngles[0][1], 0.0);
  EXPECT_EQ(s.track->legAngles[0][2], 0.0);
  EXPECT_EQ(s.track->legAngles[0][3], 0.0);
  EXPECT_DOUBLE_EQ(s.paver().BodyCrossTrack(), s.track->legAngles[0][0]);
  double station = U, crossTrack = U, value = U;
  bool stored = false;
  s.paver().FrontNavigation()->Get(station, crossTrack, value, stored);
  EXPECT_TRUE(stored);
  EXPECT_DOUBLE_EQ(crossTrack, s.track->legAngles[0][0]);
  EXPECT_EQ(value, U);
  s.paver().RearNavigation()->Get(station, crossTrack, value, stored);
  EXPECT_DOUBLE_EQ(value, 0.0) << "the radius";
  EXPECT_DOUBLE_EQ(station, s.paver().Stationing());
  EXPECT_GT(s.paver().Stationing(), 15.0);
  EXPECT_LT(s.paver().Stationing(), 25.0);
  EXPECT_EQ(s.track->sends, 1);
  // The edges' offsets from their road features went to the table.
  ASSERT_EQ(s.table->left.size(), 1u);
  ASSERT_EQ(s.table->right.size(), 1u);
  EXPECT_NE(s.table->left[0], 0.0);
}

TEST(AsphaltPaverRoadSteering, AnInvalidSecondSensorZeroesTheExtensionsButStillSteers)
{
  RoadPaver s;
  s.SteerAt(20.0, 1.0, false);
  ASSERT_EQ(s.table->left.size(), 1u);
  EXPECT_EQ(s.table->left[0], 0.0);
  EXPECT_EQ(s.table->right[0], 0.0);
  ASSERT_EQ(s.track->radii.size(), 1u);
  EXPECT_DOUBLE_EQ(s.track->radii[0], 0.0);
  EXPECT_EQ(s.track->sends, 1);
}

TEST(AsphaltPaverRoadSteering, WithoutARoadOnlyTheControlDataGoes)
{
  RoadPaver s;
  s.paver().SetSteeringSurface(nullptr, false);
  s.SteerAt(20.0, 1.0, true);
  EXPECT_TRUE(s.table->left.empty());
  EXPECT_TRUE(s.track->radii.empty());
  EXPECT_EQ(s.track->sends, 1);
  EXPECT_EQ(s.controller->distances.size(), 1u) << "the distances still went";
}

} // namespace
