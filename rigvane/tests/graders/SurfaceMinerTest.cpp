// The surface miner's control steps: the heading offset of its two drum antennas, the depths of
// cut taken from the machine network only when new and handed to the outside system's record,
// and the right receiver told of the design area only on a change, by each miner on its own;
// and the miner between its network on the UDP CAN emulator and an outside system on loopback.
#include "rigvane/graders/SurfaceMiner.h"

#include "dovrel/comms/ExternalSurfaceMinerData.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/CanEmulatorPeer.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace surface_miner_test {
namespace {

std::unique_ptr<CXMLMachineFile> MinerFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSurfaceMiner::StaticIdentifier();
  header.Name = L"Miner 3";
  file->CreateHeader(header);
  return file;
}

// The machine network with its received frames fed by the test.
class FedVAra : public CWirtgenVAra {
public:
  using CWirtgenVAra::CWirtgenVAra;
  // A depth frame: the depth big-endian in bytes 0-1, the error byte 2, the mode byte 5.
  void Depth(DWORD id, unsigned short depth, BYTE error, BYTE mode)
  {
    tagCAN_PACKET frame = CanFrame(
        id, 0, 6, {static_cast<BYTE>(depth >> 8), static_cast<BYTE>(depth & 0xFF), error, 0, 0, mode});
    HandlePacket(frame);
  }
};
constexpr DWORD kLeftFrame = 0x028, kCentreFrame = 0x032, kRightFrame = 0x030;

using Depth = std::tuple<unsigned short, unsigned char, unsigned char>;

// The outside system's record, keeping what it is handed per side.
class RecordingExternal : public CExternalSurfaceMinerData {
public:
  RecordingExternal() : CExternalSurfaceMinerData(1) {}
  void SetDepthOfCutLeft(unsigned short d, unsigned char a, unsigned char b) override
  {
    left.emplace_back(d, a, b);
  }
  void SetDepthOfCutRight(unsigned short d, unsigned char a, unsigned char b) override
  {
    right.emplace_back(d, a, b);
  }
  void SetDepthOfCutCentre(unsigned short d, unsigned char a, unsigned char b) override
  {
    centre.emplace_back(d, a, b);
  }
  void SetMachinePosition(double a, double b, double c) override { positions.push_back({a, b, c}); }
  void SetMachineSpeed(double speed) override { speeds.push_back(speed); }
  std::vector<Depth> left, right, centre;
  std::vector<std::vector<double>> positions;
  std::vector<double> speeds;
};

class RecordingReceiver : public sensortest::TestSensor {
public:
  void SetWithinDesignArea(bool within) override { told.push_back(within); }
  std::vector<bool> told;
};

// A network that keeps the configurations it is given.
class ConfiguredVAra : public CWirtgenVAra {
public:
  using CWirtgenVAra::CWirtgenVAra;
  void SetMachineConfiguration(TSDMachineType m, TSDSensorType s, TSDMounting mo, TSDTrackConfiguration t,
                               TSDSensorType s2) override
  {
    given.push_back({m, s, mo, t, s2});
    CWirtgenVAra::SetMachineConfiguration(m, s, mo, t, s2);
  }
  std::vector<std::vector<int>> given;
};

class MinerWithNetwork : public CSurfaceMiner {
public:
  using CSurfaceMiner::CSurfaceMiner;
  ConfiguredVAra* Fit(CXMLMachineFile& file)
  {
    auto network = std::make_unique<ConfiguredVAra>(file);
    ConfiguredVAra* kept = network.get();
    m_controller = std::move(network);
    return kept;
  }
};

TEST(SurfaceMiner, TheNetworkLearnsTheMinersConfiguration)
{
  auto file = MinerFile();
  MinerWithNetwork miner(L"Miner 3", *file);
  miner.SetupMachineConfiguration(); // no network yet: nothing to tell, nothing breaks
  ConfiguredVAra* network = miner.Fit(*file);
  miner.SetupMachineConfiguration();
  EXPECT_EQ(network->given, (std::vector<std::vector<int>>{{4, 1, 1, 11, 1}}));
}

TEST(SurfaceMiner, HeadingOffsetFromTheAntennasOnTheDrum)
{
  constexpr double pi = std::numbers::pi;
  struct Case {
    double leftAhead, rightAhead, width, offset;
  };
  const Case cases[] = {
      {0.0, 0.0, 3.8, pi / 2},                // side by side: exactly a right angle
      {-1.25, -1.25, 2.2, pi / 2},            // also away from the drum's line
      {0.0, 3.8, 3.8, pi / 4},                // right antenna ahead
      {3.8, 0.0, 3.8, 3 * pi / 4},            // right antenna behind: taken past a right angle
      {0.0, 1.0, 0.0, 0.0},                   // no width: along the base line
      {1.0, 0.0, std::sqrt(3.0), 2 * pi / 3}, // behind by 1 over √3 across
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftAhead << " " << c.rightAhead << " " << c.width);
    const double offset = CSurfaceMiner::HeadingOffset(c.leftAhead, c.rightAhead, c.width);
    if (c.leftAhead == c.rightAhead)
      EXPECT_EQ(offset, pi / 2);
    else
      EXPECT_NEAR(offset, c.offset, 1e-12);
  }
}

TEST(SurfaceMiner, OnlyNewDepthsOfCutAreKeptAndPassedOn)
{
  auto file = MinerFile();
  CSurfaceMiner miner(L"Miner 3", *file);
  FedVAra vara(*file);
  RecordingExternal external;

  miner.ReadDepthsOfCut(vara, &external);
  EXPECT_EQ(miner.DepthOfCutLeft(), 0)
      << "nothing new: the member stays, though the network reports 0xFF errors";
  EXPECT_EQ(miner.DepthOfCutLeftError(), 0);
  EXPECT_TRUE(external.left.empty() && external.right.empty() && external.centre.empty());

  vara.Depth(kLeftFrame, 500, 7, 9);
  vara.Depth(kRightFrame, 0xFEDC, 1, 2);
  miner.ReadDepthsOfCut(vara, &external);
  EXPECT_EQ(miner.DepthOfCutLeft(), 500);
  EXPECT_EQ(miner.DepthOfCutLeftError(), 7);
  EXPECT_EQ(miner.DepthOfCutLeftMode(), 9);
  EXPECT_EQ(miner.DepthOfCutRight(), 0xFEDC) << "unsigned: above 32767 stays positive";
  EXPECT_EQ(miner.DepthOfCutRightError(), 1);
  EXPECT_EQ(miner.DepthOfCutRightMode(), 2);
  EXPECT_EQ(miner.DepthOfCutMid(), 0);
  EXPECT_EQ(external.left, (std::vector<Depth>{{500, 7, 9}}));
  EXPECT_EQ(external.right, (std::vector<Depth>{{0xFEDC, 1, 2}}));
  EXPECT_TRUE(external.centre.empty());

  // The next pass with only the centre new: the sides keep their values and are not sent again.
  vara.Depth(kCentreFrame, 321, 0, 4);
  miner.ReadDepthsOfCut(vara, &external);
  EXPECT_EQ(miner.DepthOfCutMid(), 321);
  EXPECT_EQ(miner.DepthOfCutMidMode(), 4);
  EXPECT_EQ(miner.DepthOfCutLeft(), 500);
  EXPECT_EQ(external.left.size(), 1u);
  EXPECT_EQ(external.right.size(), 1u);
  EXPECT_EQ(external.centre, (std::vector<Depth>{{321, 0, 4}}));

  // Without an outside record the members are still kept.
  vara.Depth(kLeftFrame, 77, 3, 3);
  miner.ReadDepthsOfCut(vara, nullptr);
  EXPECT_EQ(miner.DepthOfCutLeft(), 77);
  EXPECT_EQ(external.left.size(), 1u);
}

TEST(SurfaceMiner, TheRightReceiverIsToldOfTheDesignAreaOnChangeOnlyPerMachine)
{
  auto file = MinerFile();
  CSurfaceMiner first(L"Miner 3", *file);
  CSurfaceMiner second(L"Miner 4", *file);
  RecordingReceiver firstRight, secondRight;

  const bool passes[] = {false, true, true, false, false, true};
  for (bool within : passes)
    first.ReportWithinDesign(&firstRight, within);
  EXPECT_EQ(firstRight.told, (std::vector<bool>{true, false, true})) << "the first pass's false is no change";

  // The other miner has told its receiver nothing yet: its first in-design pass goes out,
  // whatever the first miner last reported.
  second.ReportWithinDesign(&secondRight, true);
  EXPECT_EQ(secondRight.told, (std::vector<bool>{true}));
  first.ReportWithinDesign(&firstRight, true);
  EXPECT_EQ(firstRight.told.size(), 3u);

  // No receiver: nothing told and nothing remembered.
  second.ReportWithinDesign(nullptr, false);
  second.ReportWithinDesign(&secondRight, true);
  EXPECT_EQ(secondRight.told, (std::vector<bool>{true}));
}

TEST(SurfaceMiner, TheDrumMiddleGoesOutOnlyWithA3DPositionAndTheSpeedAlwaysAsZero)
{
  using Site = simtest::ScopedLocalization;
  auto file = MinerFile();
  CSurfaceMiner miner(L"Miner 3", *file);
  RecordingExternal external;
  CGeoPoint atBase;
  atBase.SetGrid(Site::kNorth, Site::kEast, Site::kElevation);
  CGeoPoint noGrid; // nothing determined
  const Site site(Site::Calibrated);
  miner.PassDrumMiddle(nullptr, external);
  miner.PassDrumMiddle(&noGrid, external);
  EXPECT_TRUE(external.positions.empty()) << "no middle, no 3D grid position: nothing sent";

  miner.PassDrumMiddle(&atBase, external);
  ASSERT_EQ(external.positions.size(), 1u);
  EXPECT_NEAR(external.positions[0][0], Site::kLatitude, 1e-9);
  EXPECT_NEAR(external.positions[0][1], Site::kLongitude, 1e-9);
  EXPECT_NEAR(external.positions[0][2], Site::kHeight, 1e-4);
  EXPECT_EQ(external.speeds, (std::vector<double>(3, 0.0))) << "the speed goes out as 0 on every pass";
}

TEST(SurfaceMiner, ProfileOutlinesSitOnTheDrumSensorsOffsets)
{
  struct Case {
    double above, ahead, length;
    std::vector<std::pair<double, double>> body, drum; // (north, elevation)
  };
  const Case cases[] = {
      {2.0,
       1.0,
       8.0,
       {{-5.0, -1.6}, {-5.0, -0.5}, {3.0, -0.5}, {3.0, -1.6}},
       {{0.0, -2.0}, {0.0, -1.3}, {-2.0, -1.3}, {-2.0, -2.0}}},
      {0.0,
       -2.5,
       12.0,
       {{-3.5, 0.4}, {-3.5, 1.5}, {8.5, 1.5}, {8.5, 0.4}},
       {{3.5, 0.0}, {3.5, 0.7}, {1.5, 0.7}, {1.5, 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.above << " " << c.ahead << " " << c.length);
    std::vector<CGeoPoint> body, drum;
    CSurfaceMiner::ProfileShapes(c.above, c.ahead, c.length, body, drum);
    const auto check = [](std::vector<CGeoPoint>& shape, const std::vector<std::pair<double, double>>& want) {
      ASSERT_EQ(shape.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(shape[i].Northing(), want[i].first, 1e-12) << i;
        EXPECT_EQ(shape[i].Easting(), 0.0) << i;
        EXPECT_NEAR(shape[i].Elevation(), want[i].second, 1e-12) << i;
      }
    };
    check(body, c.body);
    check(drum, c.drum);
  }
}

// ---- The miner between its machine network and the outside system ----

// The machine network on the UDP CAN emulator at a port base the test chose.
class EmulatedVAra : public CWirtgenVAra {
public:
  EmulatedVAra(CXMLMachineFile& file, WORD base) : CWirtgenVAra(file)
  {
    m_emulatorPortBase = base;
    // A close waits milliseconds for the emulator's read.
    m_emulatorReadWaitMs = 10;
  }
  WORD ProgramPort() const { return static_cast<WORD>(m_emulatorPortBase + m_channel); }
  WORD EmulatorPort() const
  {
    return static_cast<WORD>(m_emulatorPortBase + kEmulatorRemoteOffset + m_channel);
  }
};

// A miner whose network and outside-system link are the test's, in place of its own.
class LinkedMiner : public CSurfaceMiner {
public:
  using CSurfaceMiner::CSurfaceMiner;
  void Link(std::unique_ptr<CWirtgenVAra> network, std::unique_ptr<CExternalSurfaceMinerData> external)
  {
    auto* oldNetwork =
        static_cast<CControlInterface*>(static_cast<CImplementControlInterface*>(m_controller.get()));
    auto* oldExternal = static_cast<CControlInterface*>(m_external.get());
    for (CControlInterface*& c : m_controlInterfaces) {
      if (c == oldNetwork)
        c = static_cast<CImplementControlInterface*>(network.get());
      else if (c == oldExternal)
        c = external.get();
    }
    m_tracks->SetControlInterface(network.get());
    m_head->SetControlInterface(network.get());
    m_controller = std::move(network);
    m_external = std::move(external);
  }
};

// A loopback UDP port nobody holds at the moment.
WORD FreeUdpPort()
{
  dovreltest::UdpPeer probe;
  return probe.Port();
}

std::string Word(unsigned value)
{
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The outside system's start request: replies to `replyPort`, mode 0 (send when fresh), the
// depth-of-cut packet (6).
std::string StartDepthsRequest(WORD replyPort)
{
  const std::string payload = Word(replyPort) + std::string(1, '\0') + Word(6);
  return Word(1) + Word(static_cast<unsigned>(payload.size())) + payload;
}

using namespace std::chrono_literals;
constexpr auto kLinkPatience = 10s;

// The miner's network on the UDP CAN emulator and its outside-system link on loopback, both open
// and handed to the miner, with the emulator's far end and a requester of depth packets.
struct MinerLinks {
  explicit MinerLinks(CXMLMachineFile& file)
      : network(std::make_unique<EmulatedVAra>(file, CanEmulatorPeer::FreePortBase()))
  {
    emulator.emplace(network->EmulatorPort(), network->ProgramPort());
    settings.LocalPort = FreeUdpPort();
    settings.ReadTimeoutMs = 10;
    settings.IdlePauseMs = 1;
    settings.OpenRetryPauseMs = 1;
    external = std::make_unique<CExternalSurfaceMinerData>(1, settings);
    external->SetClock(clock);
  }
  // Opens both, hands them to `miner` and asks for the depth packets.
  ::testing::AssertionResult Link(LinkedMiner& miner)
  {
    if (!emulator->Bound() || !network->OpenComms() || network->CANInterfaceType() != CANInterfaceUDPEmulator)
      return ::testing::AssertionFailure() << "the network is not on the emulator";
    if (!external->OpenComms())
      return ::testing::AssertionFailure() << "the outside-system link did not open";
    outside = external.get();
    linked = &miner;
    miner.Link(std::move(network), std::move(external));
    if (!requester.SendTo(settings.LocalPort, StartDepthsRequest(requester.Port())) ||
        !testsupport::WaitFor([&] { return outside->RequestCount() == 1; }, kLinkPatience, 1ms))
      return ::testing::AssertionFailure() << "the depth request was not taken";
    return ::testing::AssertionSuccess();
  }
  // The emulator sends the three depths (big-endian, error byte 2, mode byte 5).
  ::testing::AssertionResult ReportDepths()
  {
    const struct {
      DWORD id;
      unsigned short depth;
      BYTE error, mode;
    } reports[] = {{kLeftFrame, 0x0102, 3, 4}, {kRightFrame, 0x0506, 7, 8}, {kCentreFrame, 0x090A, 11, 12}};
    for (const auto& r : reports)
      if (!emulator->Send(CanFrame(
              r.id, 0, 6,
              {static_cast<BYTE>(r.depth >> 8), static_cast<BYTE>(r.depth & 0xFF), r.error, 0, 0, r.mode})))
        return ::testing::AssertionFailure() << "frame " << r.id << " not sent";
    return ::testing::AssertionSuccess();
  }
  // Waits until the network has received the three depth frames.
  bool AwaitDepthsReceived(LinkedMiner& miner)
  {
    return testsupport::WaitFor(
        [&] {
          int left = 0, centre = 0, right = 0, a = 0, b = 0, slopes = 0;
          miner.Controller()->GetRxPacketCounts(left, centre, right, a, b, slopes);
          return left > 0 && centre > 0 && right > 0;
        },
        kLinkPatience, 1ms);
  }
  // The requester's one depth packet: the three sides, low byte first.
  void ExpectDepthPacket()
  {
    const std::optional<std::string> datagram = requester.Receive(kLinkPatience);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(*datagram,
              Word(6) + Word(12) + std::string("\x02\x01\x03\x04\x06\x05\x07\x08\x0A\x09\x0B\x0C", 12));
  }
  // Reads the network's frames until each of the control point's three (northing, easting,
  // elevation: one double each, least significant byte first) has come with `point`'s value.
  void ExpectControlPoint(CGeoPoint point)
  {
    const std::map<DWORD, double> nez = {
        {0x51B, point.Northing()}, {0x51C, point.Easting()}, {0x51D, point.Elevation()}};
    std::map<DWORD, double> matched;
    std::map<DWORD, double> last;
    for (int datagrams = 0; matched.size() < nez.size() && datagrams < 10000; ++datagrams) {
      const std::optional<std::vector<BYTE>> sent =
          emulator->Receive(static_cast<int>(std::chrono::milliseconds(kLinkPatience).count()));
      ASSERT_TRUE(sent.has_value()) << "the network fell silent";
      ASSERT_GE(sent->size(), sizeof(tagCAN_PACKET));
      tagCAN_PACKET frame;
      std::memcpy(&frame, sent->data(), sizeof frame);
      const auto wanted = nez.find(frame.id);
      if (wanted == nez.end() || frame.dlc != 8)
        continue;
      std::uint64_t bits = 0;
      for (int b = 0; b < 8; ++b)
        bits |= static_cast<std::uint64_t>(frame.data[b]) << (8 * b);
      double value = 0.0;
      std::memcpy(&value, &bits, sizeof value);
      last[frame.id] = value;
      if (value == wanted->second)
        matched[frame.id] = value;
    }
    EXPECT_EQ(matched, nez) << "last seen: " << testing::PrintToString(last);
  }
  // The elevation frames of the drum's left side (0x517) and right side (0x518).
  static constexpr DWORD kLeftElevation = 0x517, kRightElevation = 0x518;
  // Reads the network's frames until each elevation frame of `frames` has come with status byte
  // 6's GNSS-on (0x02) and five-satellite (0x04) bits as wanted; the state each last came with
  // otherwise.
  void ExpectGnssState(std::vector<DWORD> frames, bool on, bool fiveSatellites)
  {
    constexpr BYTE kGnssOn = 0x02, kFive = 0x04;
    const BYTE wanted = static_cast<BYTE>((on ? kGnssOn : 0) | (fiveSatellites ? kFive : 0));
    std::map<DWORD, BYTE> both;
    for (DWORD id : frames)
      both[id] = wanted;
    std::map<DWORD, BYTE> matched, last;
    std::map<DWORD, int> seen;
    for (int datagrams = 0; matched.size() < both.size() && datagrams < 10000; ++datagrams) {
      const std::optional<std::vector<BYTE>> sent =
          emulator->Receive(static_cast<int>(std::chrono::milliseconds(kLinkPatience).count()));
      ASSERT_TRUE(sent.has_value()) << "the network fell silent; frames seen: " << testing::PrintToString(seen)
                                    << ", state last seen: " << testing::PrintToString(last);
      ASSERT_GE(sent->size(), sizeof(tagCAN_PACKET));
      tagCAN_PACKET frame;
      std::memcpy(&frame, sent->data(), sizeof frame);
      ++seen[frame.id];
      if (!both.count(frame.id) || frame.dlc != 8)
        continue;
      const BYTE state = static_cast<BYTE>(frame.data[6] & (kGnssOn | kFive));
      last[frame.id] = state;
      if (state == wanted)
        matched[frame.id] = state;
    }
    EXPECT_EQ(matched, both) << "last seen: " << testing::PrintToString(last);
  }
  // Both links stop before the clock and the peers go, also when a check ended the test early
  // (the miner, made before, outlives them).
  ~MinerLinks()
  {
    if (!linked)
      return;
    linked->Controller()->CloseComms();
    outside->CloseComms();
  }
  MinerLinks(const MinerLinks&) = delete;
  MinerLinks& operator=(const MinerLinks&) = delete;

  std::unique_ptr<EmulatedVAra> network;
  std::optional<CanEmulatorPeer> emulator;
  ExternalUDPDataSettings settings;
  dovreltest::SteppedClock clock;
  std::unique_ptr<CExternalSurfaceMinerData> external;
  CExternalSurfaceMinerData* outside = nullptr;
  LinkedMiner* linked = nullptr;
  dovreltest::UdpPeer requester;
};

TEST(SurfaceMinerEndToEnd, TheNetworksDepthsReachTheRequesterAndEachPassSendsTheDrumsPoint)
{
  auto file = MinerFile();
  LinkedMiner miner(L"Miner 3", *file);
  MinerLinks links(*file);
  ASSERT_TRUE(links.Link(miner));

  // The miner stands at its pose; the passes below send its drum's control point.
  CGeoPoint at(1000.0, 2000.0, 30.0);
  miner.UpdatePosition(at, 0.4, 0.0, 0.0, 0.0);
  ASSERT_TRUE(links.ReportDepths());
  // The miner's control passes take them once the network has them.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        miner.CalcControlData();
        return miner.DepthOfCutLeft() == 0x0102 && miner.DepthOfCutRight() == 0x0506 &&
               miner.DepthOfCutMid() == 0x090A;
      },
      kLinkPatience, 1ms));
  EXPECT_EQ(miner.DepthOfCutRightMode(), 8);
  EXPECT_EQ(miner.DepthOfCutMidError(), 11);
  links.ExpectDepthPacket();
  CGeoPoint point;
  ASSERT_TRUE(miner.PrimaryPointOfInterest(point, true));
  links.ExpectControlPoint(point);
}

// The miner's start point on the site and its heading there.
CGeoPoint SimulatedStart()
{
  return CGeoPoint(1000.0, 2000.0, 30.0);
}
constexpr double kSimulatedHeading = 0.4;

// The miner (linked, its parameters read) on its two simulated antennas, moving from
// SimulatedStart() along kSimulatedHeading: the clock ticks until the left antenna has made
// `moves` moves, each taken by a pass of the event thread; the event thread then stops. A
// design given is handed to the simulated receivers, as the program hands it to the sensors it
// has.
void RunOnSimulatedAntennas(LinkedMiner& miner, MinerLinks& links, dovreltest::SteppedClock& clock,
                            CWnd* window, int moves, CGeoSurface* design = nullptr)
{
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  miner.SetSimulatorSeams(seams);
  // As the program starts it: both receivers become simulators.
  miner.SimulatorRequested();
  auto* left = dynamic_cast<CGPSSimulator*>(miner.PrimarySensor());
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(miner.PositionSensors().size(), 2u);
  if (design)
    miner.SetElevationSurface(design, false);
  left->SetSteadyElevation(true);
  CGeoPoint start = SimulatedStart();
  left->ChangeSimulatorPos(start);
  left->SetSimHeading(kSimulatedHeading);
  left->SetSimulatorVelocity(0.5);
  ASSERT_TRUE(links.ReportDepths());
  ASSERT_TRUE(links.AwaitDepthsReceived(miner)) << "the network has the depths before the passes";

  // The two simulators take the clock's ticks in turn as they come.
  miner.Attach(window);
  miner.OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(2)) << "both simulators wait on the clock";
  int made = 0;
  for (int tick = 0; tick < 400 && made < moves; ++tick) {
    CGeoPoint before, after;
    left->GetPosition(before);
    ASSERT_TRUE(clock.Cycle());
    ASSERT_TRUE(left->GetPosition(after));
    if (after.Northing() == before.Northing() && after.Easting() == before.Easting())
      continue;
    ++made;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CGeoPoint p;
          double b = 0.0;
          miner.GetPositionAndBearing(p, b);
          return p.Northing() == after.Northing() && p.Easting() == after.Easting();
        },
        kLinkPatience));
  }
  ASSERT_EQ(made, moves);
  miner.ShutDownEventThread(false);
  left->SetSimulatorVelocity(0.0);
  miner.Detach(window);
}

TEST(SurfaceMinerEndToEnd, OnTwoSimulatedAntennasTheEventThreadsPassesFeedTheNetworkAndTheRequester)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  // The simulators' clock and the window the passes tell outlive the miner, which stops them.
  dovreltest::SteppedClock clock;
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  auto file = MinerFile();
  LinkedMiner miner(L"Miner 3", *file);
  miner.UpdateParametersFromXML(*file);
  MinerLinks links(*file);
  ASSERT_TRUE(links.Link(miner));
  RunOnSimulatedAntennas(miner, links, clock, window, 4);
  if (HasFatalFailure())
    return;

  // The left antenna moved on along the heading (the two simulators share the clock's ticks).
  CGeoPoint antenna;
  double bearing = 0.0;
  miner.GetPositionAndBearing(antenna, bearing);
  CGeoPoint start = SimulatedStart();
  const double dn = antenna.Northing() - start.Northing(), de = antenna.Easting() - start.Easting();
  EXPECT_GT(std::hypot(dn, de), 0.05);
  EXPECT_NEAR(std::atan2(de, dn), kSimulatedHeading, 1e-3);

  // The event thread's passes took the depths and handed them on, and put the drum's control
  // point of the last pose on the network.
  EXPECT_EQ(miner.DepthOfCutLeft(), 0x0102);
  EXPECT_EQ(miner.DepthOfCutRight(), 0x0506);
  EXPECT_EQ(miner.DepthOfCutMid(), 0x090A);
  links.ExpectDepthPacket();
  CGeoPoint point;
  ASSERT_TRUE(miner.PrimaryPointOfInterest(point, true));
  EXPECT_GT(point.Northing(), 900.0) << "a pose on the site";
  links.ExpectControlPoint(point);
}

// A level design plane at 29 m under the site of the runs above.
std::unique_ptr<CGeoSurface> LevelDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, [](double, double) { return 29.0; });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

TEST(SurfaceMinerEndToEnd, OverTheDesignTheNetworkReadsBothAntennasGnssOnWithFiveSatellites)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dovreltest::SteppedClock clock;
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  const std::unique_ptr<CGeoSurface> design = LevelDesign();
  auto file = MinerFile();
  LinkedMiner miner(L"Miner 3", *file);
  miner.UpdateParametersFromXML(*file);
  MinerLinks links(*file);
  ASSERT_TRUE(links.Link(miner));
  RunOnSimulatedAntennas(miner, links, clock, window, 4, design.get());
  if (HasFatalFailure())
    return;
  // Each simulated antenna has its fix and its satellites, and the drum's left side lies over the
  // design: both elevation frames say so.
  links.ExpectGnssState({MinerLinks::kLeftElevation, MinerLinks::kRightElevation}, true, true);
  miner.SetElevationSurface(nullptr, false);
}

TEST(SurfaceMinerEndToEnd, ReceiversWithoutAFixReadAsGnssOffOverTheDesign)
{
  const std::unique_ptr<CGeoSurface> design = LevelDesign();
  auto file = MinerFile();
  LinkedMiner miner(L"Miner 3", *file);
  miner.SetElevationSurface(design.get(), false);
  MinerLinks links(*file);
  ASSERT_TRUE(links.Link(miner));
  // The drum stands over the design, but neither receiver has given a position: the passes
  // send the drum's left elevation saying GNSS off and fewer than five satellites (the right
  // side, without the right receiver's position, sends nothing).
  CGeoPoint at = SimulatedStart();
  miner.UpdatePosition(at, kSimulatedHeading, 0.0, 0.0, 0.0);
  for (int pass = 0; pass < 3; ++pass)
    miner.CalcControlData();
  links.ExpectGnssState({MinerLinks::kLeftElevation}, false, false);
  miner.SetElevationSurface(nullptr, false);
}

} // namespace
} // namespace surface_miner_test
