// The serial paver controller on a pseudo-terminal, the test playing the outside controller: the
// cyclic and single packets as the line carries them (rate, scaling, clamps, error codes with
// the pzGPS hold and the 3D-sensor grace on the test clock), the status packets it sends back and
// the reader's resynchronisation, the cab menu, the machine-file record, and the link under the
// machine thread, the UI thread, the writer and the reader at once.
#include "dovrel/machine_controllers/Navitronic.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "platform/gui/Controls.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Named: the test sources of this folder are compiled together.
namespace navitronic_test {

using Cyclic = std::array<BYTE, CNavitronic::kCyclicLength>;
using Single = std::array<BYTE, CNavitronic::kSingleLength>;
using Bytes = std::vector<BYTE>;

constexpr int kComPort = 1; // the controller's transport is the default serial record's port

ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

int Int16At(const BYTE* at)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((at[0] << 8) | at[1]));
}

// A status packet: header, cross slope and right main slope ratios × 10000, the two measured
// extensions in millimetres, the extension state, then the bytes the header's kind carries.
Bytes Status(BYTE header, int cross, int rightMain, int leftMm, int rightMm, BYTE state, const Bytes& tail)
{
  Bytes p = {header,
             static_cast<BYTE>((cross >> 8) & 0xFF),
             static_cast<BYTE>(cross & 0xFF),
             static_cast<BYTE>((rightMain >> 8) & 0xFF),
             static_cast<BYTE>(rightMain & 0xFF),
             static_cast<BYTE>(leftMm >> 8),
             static_cast<BYTE>(leftMm & 0xFF),
             static_cast<BYTE>(rightMm >> 8),
             static_cast<BYTE>(rightMm & 0xFF),
             state};
  p.insert(p.end(), tail.begin(), tail.end());
  p.push_back(0xFF);
  return p;
}

std::string AsText(const Bytes& bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

class TestNavitronic : public CNavitronic {
public:
  TestNavitronic(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CNavitronic(file)
  {
    SetClock(clock);
    Timing timing;
    timing.readPauseMs = 1;
    SetTiming(timing);
  }
  using CNavitronic::CyclicPacket;
  using CNavitronic::SetErrorState;
  using CNavitronic::SinglePacket;
  void Receive(const Bytes& packet) { NewCyclicRxPacket(packet.data(), static_cast<int>(packet.size())); }
  // The sensors report their slopes only while the link counts as open.
  void MarkConnected() { SetControlCommsState(COMMS_CONNECTED); }
};

struct Diagnostics {
  int statusPackets, statusHeader;
  double cross, leftMain, leftExtension, byte10, rightMain, rightExtension, byte11;
  int status, extensionState, cyclicPackets, cyclicHeader, velocityRaw;
  double singleSensorValue, twoSensorValue, rightElevation, radius, crossTrack, leftTable, rightTable;
  int errorCode, singlePackets, singleHeader, steeringOffset;
  double stationing, leftDistance, rightDistance;
  int sensorMode;
  bool singleSensor;
};

Diagnostics DiagnosticsOf(CNavitronic& n)
{
  Diagnostics d{};
  n.GetDiagnostics(d.statusPackets, d.statusHeader, d.cross, d.leftMain, d.leftExtension, d.byte10,
                   d.rightMain, d.rightExtension, d.byte11, d.status, d.extensionState, d.cyclicPackets,
                   d.cyclicHeader, d.velocityRaw, d.singleSensorValue, d.twoSensorValue, d.rightElevation,
                   d.radius, d.crossTrack, d.leftTable, d.rightTable, d.errorCode, d.singlePackets,
                   d.singleHeader, d.steeringOffset, d.stationing, d.leftDistance, d.rightDistance,
                   d.sensorMode, d.singleSensor);
  return d;
}

// Opens the keypad of the menu entry `id` (what it showed in `shown`), types `text` and ends it
// with `result`; whether the entry says it changed something. False when no keypad opened.
bool TypeOnKeypad(CNavitronic& n, UINT id, const CString& text, int result = IDOK, CString* shown = nullptr)
{
  CWnd* window = nullptr;
  UINT ignored = 0;
  if (!n.MenuRequest(id, &window, nullptr, 0, ignored))
    return false;
  auto* keypad = dynamic_cast<CNumericKeypad*>(window);
  EXPECT_NE(keypad, nullptr);
  if (!keypad)
    return false;
  if (shown)
    *shown = keypad->m_text;
  keypad->m_text = text;
  bool changed = false;
  EXPECT_TRUE(n.EndMenuRequest(id, result, changed));
  return changed;
}

// The outside controller's end of the line: it hears at 9600 baud, cuts what it hears into the
// cyclic and single packets and keeps them in the order they came; any other byte is garbage.
class NavitronicPeer {
public:
  struct Packet {
    bool cyclic;
    Bytes bytes;
  };

  explicit NavitronicPeer(testsupport::PtyLine& line)
      : m_peer(line, testsupport::LineSettings{9600, 8, NOPARITY, ONESTOPBIT}, [this](std::string& heard) {
          std::lock_guard hold(m_lock);
          for (;;) {
            if (heard.empty())
              break;
            const auto header = static_cast<BYTE>(heard[0]);
            const size_t length = header == CNavitronic::kCyclicHeader   ? 17
                                  : header == CNavitronic::kSingleHeader ? 13
                                                                         : 0;
            if (length == 0) {
              heard.erase(0, 1);
              ++m_garbage;
              continue;
            }
            if (heard.size() < length)
              break;
            m_packets.push_back(
                {length == 17, Bytes(heard.begin(), heard.begin() + static_cast<long>(length))});
            heard.erase(0, length);
          }
          return std::string();
        })
  {
  }

  std::vector<Packet> Packets() const
  {
    std::lock_guard hold(m_lock);
    return m_packets;
  }
  std::vector<Bytes> Of(bool cyclic) const
  {
    std::vector<Bytes> out;
    for (const Packet& p : Packets())
      if (p.cyclic == cyclic)
        out.push_back(p.bytes);
    return out;
  }
  // Waits until `count` packets of the kind came and returns the last of them.
  Bytes Await(bool cyclic, size_t count) const
  {
    std::vector<Bytes> got;
    testsupport::WaitFor(
        [&] {
          got = Of(cyclic);
          return got.size() >= count;
        },
        10s, 1ms);
    EXPECT_GE(got.size(), count) << (cyclic ? "cyclic" : "single");
    return got.size() >= count ? got[count - 1] : Bytes(cyclic ? 17 : 13, 0);
  }
  size_t Garbage() const
  {
    std::lock_guard hold(m_lock);
    return m_garbage;
  }
  size_t Noise() const { return m_peer.Noise(); }

private:
  mutable std::mutex m_lock;
  std::vector<Packet> m_packets;
  size_t m_garbage = 0;
  testsupport::PtyPeer m_peer; // last: its thread stops before the members above go
};

class NavitronicTest : public ::testing::Test {
protected:
  NavitronicTest() : name_(kComPort, line_.SlavePath()), peer_(line_), nav_(file_, clock_) {}
  ~NavitronicTest() override { nav_.CloseComms(); }

  void Open()
  {
    ASSERT_TRUE(nav_.OpenComms());
    ASSERT_EQ(nav_.ControlCommsState(), COMMS_CONNECTED);
  }
  // Queues one cyclic packet and returns it as the line carried it.
  Bytes Cycle()
  {
    nav_.SendSteeringData();
    return peer_.Await(true, ++cyclicSeen_);
  }
  bool Traced(const std::string& line) const
  {
    const std::vector<std::string> traces = nav_.Traces();
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  testsupport::PtyLine line_;
  testsupport::ScopedComName name_;
  NavitronicPeer peer_;
  TestNavitronic nav_;
  size_t cyclicSeen_ = 0;
};

TEST_F(NavitronicTest, OpensAt9600AndWritesTheCyclicPacketOnTheLine)
{
  Open();
  const testsupport::LineSettings line = line_.Line();
  EXPECT_EQ(line.baudRate, 9600u);
  EXPECT_EQ(line.byteSize, 8);
  EXPECT_EQ(line.stopBits, ONESTOPBIT);
  EXPECT_TRUE(Traced("CNavitronic::OpenComms exit OK\r\n"));

  nav_.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, 0.01, false); // atan × -10000 = -99.997 -> -99
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, -0.0025, false);
  nav_.SetVelocity(0.1);
  nav_.SetSteerRadius(Steer(0), 150.0);
  nav_.SetCrossTrackError(Steer(4), -0.25);
  nav_.SetTableExtension(IMPLEMENT_CONTROL_LEFT, 1.0);
  nav_.SetTableExtension(IMPLEMENT_CONTROL_RIGHT, 2.5);
  const Bytes expected = {0xF1, 0xFF, 0x9D, 0x00, 0x19, 0x02, 0x58, 0x00, 0x96,
                          0xFF, 0x06, 0x03, 0xE8, 0x09, 0xC4, 0x00, 0xFF};
  EXPECT_EQ(Cycle(), expected);
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.cyclicHeader, 0xF1);
  EXPECT_EQ(d.velocityRaw, 600);
  EXPECT_DOUBLE_EQ(d.twoSensorValue, 0.0099);
  EXPECT_EQ(d.singleSensorValue, CNavitronic::kNotYet) << "no packet was queued in single-sensor mode";
  EXPECT_DOUBLE_EQ(d.rightElevation, -0.0025);
  EXPECT_DOUBLE_EQ(d.radius, 150.0);
  EXPECT_DOUBLE_EQ(d.crossTrack, -0.25);
  EXPECT_DOUBLE_EQ(d.rightTable, 2.5);
  EXPECT_EQ(d.errorCode, 0);
  EXPECT_EQ(peer_.Garbage(), 0u);
  EXPECT_EQ(peer_.Noise(), 0u) << "everything was heard at 9600 baud";

  ASSERT_TRUE(nav_.CloseComms());
  EXPECT_EQ(nav_.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_TRUE(Traced("NavitronicReadThread exit\r\n"));
  EXPECT_TRUE(Traced("NavitronicWriteThread exit\r\n"));
  EXPECT_TRUE(Traced("CNavitronic::CloseComms exit OK\r\n"));
  EXPECT_EQ(DiagnosticsOf(nav_).cyclicPackets, 1);

  // Opened again, the link carries packets as before.
  Open();
  nav_.SetVelocity(0.05);
  EXPECT_EQ(Int16At(Cycle().data() + 5), 300);
}

// Each field scaled, rounded half away from zero where it is rounded, and clamped before it is
// narrowed, as the line carries it.
TEST_F(NavitronicTest, CyclicFieldsAreScaledRoundedAndClamped)
{
  Open();
  struct Case {
    const char* what;
    std::function<void(CNavitronic&)> set;
    int at;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"straight radius", [](CNavitronic& n) { n.SetSteerRadius(Steer(1), 2e100); }, 7, 0},
      {"radius 40000 m", [](CNavitronic& n) { n.SetSteerRadius(Steer(0), 40000.0); }, 7, 32767},
      {"radius -40000 m", [](CNavitronic& n) { n.SetSteerRadius(Steer(5), -40000.0); }, 7, -32767},
      {"radius -12.5 m", [](CNavitronic& n) { n.SetSteerRadius(Steer(0), -12.5); }, 7, -13},
      {"radius 1e300 m", [](CNavitronic& n) { n.SetSteerRadius(Steer(0), 1e300); }, 7, 32767},
      {"velocity below 0", [](CNavitronic& n) { n.SetVelocity(-0.5); }, 5, 0},
      {"velocity 0.00025", [](CNavitronic& n) { n.SetVelocity(0.00025); }, 5, 2},
      {"velocity above 2000", [](CNavitronic& n) { n.SetVelocity(1.0); }, 5, 2000},
      {"velocity not a number", [&](CNavitronic& n) { n.SetVelocity(nan); }, 5, 0},
      {"cross slope 2", [](CNavitronic& n) { n.SetImplementCrossSlope(At(0), 2.0, false); }, 1, -9999},
      {"cross slope -2", [](CNavitronic& n) { n.SetImplementCrossSlope(At(0), -2.0, false); }, 1, 9999},
      {"cross-track at 4", [](CNavitronic& n) { n.SetCrossTrackError(Steer(4), 40.0); }, 9, 32767},
      {"cross-track elsewhere", [](CNavitronic& n) { n.SetCrossTrackError(Steer(3), 1.0); }, 9, 32767},
      {"left extension", [](CNavitronic& n) { n.SetTableExtension(At(0), -50.0); }, 11, -32767},
      {"right extension not a number", [&](CNavitronic& n) { n.SetTableExtension(At(1), nan); }, 13, 0},
      {"extension elsewhere", [](CNavitronic& n) { n.SetTableExtension(At(2), 9.0); }, 13, 0},
      {"left elevation", [](CNavitronic& n) { n.SetImplementElevation(At(3), 0.01, false); }, 1, -100},
      {"right elevation", [](CNavitronic& n) { n.SetImplementElevation(At(4), 10.0, false); }, 3, -32767},
      {"both-sides elevation", [](CNavitronic& n) { n.SetImplementElevation(At(2), -0.02, false); }, 3, 200},
      {"unknown position", [](CNavitronic& n) { n.SetImplementElevation(At(9), 0.5, false); }, 1, -5000},
  };
  for (const Case& c : cases) {
    c.set(nav_);
    const Bytes sent = Cycle();
    EXPECT_EQ(Int16At(sent.data() + c.at), c.expected) << c.what;
    EXPECT_EQ(sent.front(), 0xF1) << c.what;
    EXPECT_EQ(sent.back(), 0xFF) << c.what;
  }
}

TEST_F(NavitronicTest, MixedModesSteerTheOtherSideAndTheFirstKeepsBytes1And2)
{
  Open();
  ASSERT_TRUE(nav_.SendSingleData(1.0, 2.0, 0.0, false));
  nav_.SetImplementCrossSlope(At(2), 0.01, false);
  nav_.SetMixedMode(true, false);
  nav_.SetImplementCrossSlope(At(2), 0.5, false);
  Bytes sent = Cycle();
  EXPECT_EQ(Int16At(sent.data() + 1), -99) << "the cross slope bytes keep what they had";
  // tan(0.5 - (received 0 + offset 0)) × right distance 2 m, metres × -10000.
  EXPECT_EQ(Int16At(sent.data() + 3), -10926);
  // In the first mixed mode the both-sides elevation goes to bytes 1-2.
  nav_.SetImplementElevation(At(2), 0.001, false);
  EXPECT_EQ(Int16At(Cycle().data() + 1), -10);

  nav_.SetMixedMode(false, true);
  nav_.SetImplementCrossSlope(At(2), 0.5, false);
  sent = Cycle();
  EXPECT_EQ(Int16At(sent.data() + 1), 5463) << "tan(0 - 0.5) × left distance 1 m";
  EXPECT_EQ(Int16At(sent.data() + 3), -10926);
}

// pzGPS lost: the side holds (0) for the time-out, then its value goes out with error code 3; a
// time-out of 0 holds for good.
TEST_F(NavitronicTest, LostPzGPSHoldsForTheTimeOutThenSendsTheValueWithError3)
{
  struct Case {
    const char* what;
    int timeoutSeconds; // -1: the controller's 1000 ms
    DWORD after;
    int value;
    int code;
  };
  const Case cases[] = {
      {"default, within", -1, 500, 0, 0},   {"default, at the limit", -1, 1000, 0, 0},
      {"default, past", -1, 1001, -100, 3}, {"2 s, within", 2, 1500, 0, 0},
      {"2 s, past", 2, 2001, -100, 3},      {"off, long after", 0, 600000, 0, 0},
  };
  Open();
  for (const Case& c : cases) {
    if (c.timeoutSeconds >= 0)
      nav_.SetNopzTimeout(static_cast<DWORD>(c.timeoutSeconds));
    nav_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
    nav_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false); // no error left behind
    Cycle();
    nav_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
    clock_.Advance(c.after);
    nav_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, false);
    const Bytes sent = Cycle();
    EXPECT_EQ(Int16At(sent.data() + 1), c.value) << c.what;
    EXPECT_EQ(sent[15], c.code) << c.what;
    // The other side is not held.
    nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, false);
    EXPECT_EQ(Int16At(Cycle().data() + 3), -100) << c.what;
  }
}

TEST_F(NavitronicTest, Bad3DSensorCountsAsGoodForASecondThenQueuesCode11AtOnce)
{
  Open();
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  clock_.Advance(999);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  EXPECT_EQ(Cycle()[15], 0) << "within the grace";
  EXPECT_EQ(peer_.Of(true).size(), 1u) << "nothing was queued by the sensor check";

  clock_.Advance(2);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false); // no send: the check queues it
  EXPECT_EQ(peer_.Await(true, 2)[15], 11);
  EXPECT_EQ(DiagnosticsOf(nav_).errorCode, 11);

  // Good again: the next cycle carries no error, and a new failure starts a new grace.
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  cyclicSeen_ = 2;
  EXPECT_EQ(Cycle()[15], 0);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  EXPECT_EQ(Cycle()[15], 0);
  nav_.Set3DSensorOK(At(2), false); // ignored position
  EXPECT_EQ(peer_.Of(true).size(), 4u);
}

TEST_F(NavitronicTest, ChangingFromOneErrorToAnotherPassesThroughOnePacketWithoutError)
{
  Open();
  nav_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, false);
  clock_.Advance(1001);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, false);
  EXPECT_EQ(Cycle()[15], 3);
  EXPECT_EQ(Cycle()[15], 3) << "the same code again goes out as it is";

  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  clock_.Advance(1000);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false); // queues at once
  EXPECT_EQ(peer_.Await(true, 3)[15], 0);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false); // queues again, now with the new code
  EXPECT_EQ(peer_.Await(true, 4)[15], 11);

  // States beyond the table change nothing; state 0 clears at once.
  nav_.SetErrorState(static_cast<CNavitronic::NavitronicErrorState>(6));
  EXPECT_EQ(nav_.CyclicPacket()[15], 11);
  nav_.SetErrorState(CNavitronic::ERROR_STATE_NONE);
  EXPECT_EQ(nav_.CyclicPacket()[15], 0);
}

TEST_F(NavitronicTest, SwitchingControlOffClearsItsFieldsAndChoosesTheSend)
{
  nav_.SetImplementCrossSlope(At(0), 0.01, false);
  nav_.SetImplementElevation(At(1), 0.01, false);
  nav_.SetVelocity(0.1);
  nav_.SetSteerRadius(Steer(0), 10.0);
  nav_.SetCrossTrackError(Steer(4), 0.1);
  nav_.SetTableExtension(At(1), 1.0);
  nav_.SetErrorState(CNavitronic::ERROR_STATE_PZGPS_TIMEOUT);
  Cyclic before = nav_.CyclicPacket();
  nav_.SetUseElevationControl(false);
  Cyclic after = nav_.CyclicPacket();
  EXPECT_TRUE(std::all_of(after.begin() + 1, after.begin() + 7, [](BYTE b) { return b == 0; }));
  EXPECT_TRUE(std::equal(after.begin() + 7, after.begin() + 15, before.begin() + 7));
  EXPECT_EQ(after[15], 0);
  nav_.SetUseSteeringControl(false);
  after = nav_.CyclicPacket();
  EXPECT_TRUE(std::all_of(after.begin() + 1, after.begin() + 16, [](BYTE b) { return b == 0; }));
  EXPECT_EQ(after[0], 0xF1);
  EXPECT_EQ(after[16], 0xFF);

  // Without steering control the elevation send queues the packet, the steering send does not.
  Open();
  nav_.SetVelocity(0.05);
  nav_.SendSteeringData();
  nav_.SendElevationData();
  EXPECT_EQ(Int16At(peer_.Await(true, 1).data() + 5), 300);
  nav_.SetUseSteeringControl(true);
  nav_.SetVelocity(0.1);
  nav_.SendElevationData();
  nav_.SendSteeringData();
  EXPECT_EQ(Int16At(peer_.Await(true, 2).data() + 5), 600);
  EXPECT_EQ(peer_.Of(true).size(), 2u);
}

TEST_F(NavitronicTest, SingleDataIsRefusedWhileClosedButKeepsTheSensorFlag)
{
  EXPECT_FALSE(nav_.SendSingleData(1.0, 1.0, 1.0, true));
  EXPECT_TRUE(nav_.IsSingleSensor());
  EXPECT_EQ(DiagnosticsOf(nav_).stationing, CNavitronic::kNotYet) << "nothing was filled";

  Open();
  ASSERT_TRUE(nav_.SendSingleData(1.234, -2.345, 1234.56, false));
  EXPECT_FALSE(nav_.IsSingleSensor());
  EXPECT_EQ(peer_.Await(false, 1),
            (Bytes{0xB2, 0x00, 0x7B, 0xFF, 0x16, 0x00, 0x00, 0x77, 0x00, 0x00, 0x30, 0x39, 0xFF}));
  // Clamped distances; a negative stationing in its low 32 bits.
  ASSERT_TRUE(nav_.SendSingleData(400.0, -400.0, -1.0, true));
  EXPECT_EQ(peer_.Await(false, 2),
            (Bytes{0xB2, 0x7F, 0xFF, 0x80, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xF6, 0xFF}));
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.singleHeader, 0xB2);
  EXPECT_EQ(d.sensorMode, 0);
  EXPECT_DOUBLE_EQ(d.stationing, -1.0);
  EXPECT_DOUBLE_EQ(d.leftDistance, 400.0);
  EXPECT_TRUE(d.singleSensor);
  // The cyclic packet's first field is now recorded as the single-sensor value.
  nav_.SetImplementCrossSlope(At(0), 0.01, false);
  Cycle();
  EXPECT_DOUBLE_EQ(DiagnosticsOf(nav_).singleSensorValue, 0.0099);
  EXPECT_TRUE(testsupport::WaitFor([&] { return DiagnosticsOf(nav_).singlePackets == 2; }, 10s, 1ms));
}

// Queued packets not written yet are replaced by the next of their kind: with the link closed
// two packets of each kind are queued, and opening writes the latest single, then the latest
// cyclic one.
TEST_F(NavitronicTest, OnlyTheLatestPacketOfEachKindIsWritten)
{
  std::vector<MenuTree> menus;
  nav_.GetControlMenuIDs(300, menus);
  for (const wchar_t* offset : {L"100", L"-200"})
    EXPECT_TRUE(TypeOnKeypad(nav_, 300, offset));
  for (double velocity : {0.1, 0.2, 0.3}) {
    nav_.SetVelocity(velocity);
    nav_.SendSteeringData();
  }
  Open();
  const Bytes cyclic = peer_.Await(true, 1);
  EXPECT_EQ(Int16At(cyclic.data() + 5), 1800);
  nav_.SetVelocity(0.05);
  nav_.SendSteeringData(); // a marker behind them
  EXPECT_EQ(Int16At(peer_.Await(true, 2).data() + 5), 300);
  const std::vector<NavitronicPeer::Packet> packets = peer_.Packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_FALSE(packets[0].cyclic) << "the single packet goes first";
  EXPECT_EQ(Int16At(packets[0].bytes.data() + 5), -200);
  EXPECT_TRUE(packets[1].cyclic && packets[2].cyclic);
}

// ---- status packets ----

TEST_F(NavitronicTest, StatusPacketsByKindFeedTheSensorsAndTheCopies)
{
  nav_.MarkConnected();
  std::vector<CSlopeSensor*> sensors;
  nav_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 3u);
  CSlopeSensor* leftMain = sensors[0];
  CSlopeSensor* rightMain = sensors[1];
  CSlopeSensor* cross = sensors[2];
  nav_.SetSlopeOffset(leftMain, 0.001);
  nav_.SetSlopeOffset(rightMain, 0.002);
  nav_.SetSlopeOffset(cross, 0.003);

  struct Case {
    const char* what;
    Bytes packet;
    int status;
    bool leftValid;
    double leftMainSlope; // as received, before the offset
    double byte10, byte11;
  };
  const double right = std::atan(0.02);
  const Case cases[] = {
      {"12 bytes", Status(0xA4, 100, 200, 1500, 2500, 3, {6}), 6, false, 0.0, 0.0, 0.0},
      {"14 bytes", Status(0xC4, 100, 200, 1500, 2500, 4, {0xF6, 0x05, 1}), 1, true, right, -0.010, 0.005},
      {"15 bytes", Status(0xD4, 100, 200, 1500, 2500, 5, {0x01, 0x80, 0, 0x00}), 0, true, right, 0.001,
       -0.128},
      {"16 bytes", Status(0xE4, 100, 200, 1500, 2500, 2, {0, 0, 0xFF, 0x38, 7}), 7, true, std::atan(-0.02), 0,
       0},
      {"17 bytes", Status(0xF4, 100, 200, 1500, 2500, 9, {0, 0, 0x01, 0xF4, 8, 0}), 8, true, std::atan(0.05),
       0, 0},
  };
  int count = 0;
  for (const Case& c : cases) {
    testsupport::LeaveFuzzSeed("navitronicstatus", "kind" + std::to_string(count), AsText(c.packet));
    nav_.Receive(c.packet);
    ++count;
    const Diagnostics d = DiagnosticsOf(nav_);
    EXPECT_EQ(d.statusPackets, count) << c.what;
    EXPECT_EQ(d.statusHeader, c.packet[0]) << c.what;
    EXPECT_EQ(d.status, c.status) << c.what;
    EXPECT_EQ(d.extensionState, c.packet[9]) << c.what;
    EXPECT_DOUBLE_EQ(d.cross, -std::atan(0.01)) << c.what;
    EXPECT_DOUBLE_EQ(d.rightMain, right) << c.what;
    EXPECT_DOUBLE_EQ(d.leftMain, c.leftMainSlope) << c.what;
    EXPECT_DOUBLE_EQ(d.byte10, c.byte10) << c.what;
    EXPECT_DOUBLE_EQ(d.byte11, c.byte11) << c.what;
    EXPECT_DOUBLE_EQ(d.leftExtension, 1.5) << c.what;
    EXPECT_DOUBLE_EQ(d.rightExtension, 2.5) << c.what;
    EXPECT_EQ(nav_.PCCommsOK(), c.status != 6) << c.what;
    EXPECT_EQ(nav_.NiveltronicCommsOK(), c.status != 1) << c.what;
    double slope = 0.0;
    ASSERT_TRUE(rightMain->GetSlope(slope));
    EXPECT_DOUBLE_EQ(slope, 0.002 - right) << c.what;
    ASSERT_TRUE(cross->GetSlope(slope));
    EXPECT_DOUBLE_EQ(slope, 0.003 - std::atan(0.01)) << c.what;
    EXPECT_EQ(leftMain->SlopeValid(), c.leftValid) << c.what;
    if (c.leftValid) {
      ASSERT_TRUE(leftMain->GetSlope(slope));
      EXPECT_DOUBLE_EQ(slope, 0.001 - c.leftMainSlope) << c.what;
    }
    // The extension flags follow byte 9: 2 and 3 on the left, 4 and 5 on the right.
    double extension = 0.0;
    bool a = false, b = false;
    ASSERT_TRUE(nav_.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b));
    EXPECT_EQ(a, c.packet[9] == 2) << c.what;
    EXPECT_EQ(b, c.packet[9] == 3) << c.what;
    ASSERT_TRUE(nav_.GetTableExtension(IMPLEMENT_CONTROL_RIGHT, extension, a, b));
    EXPECT_DOUBLE_EQ(extension, 2.5) << c.what;
    EXPECT_EQ(a, c.packet[9] == 4) << c.what;
    EXPECT_EQ(b, c.packet[9] == 5) << c.what;
  }
}

TEST_F(NavitronicTest, A13BytePacketTakesOnlyTheTwoSlopes)
{
  nav_.MarkConnected();
  nav_.Receive(Status(0xC4, 0, 0, 1000, 2000, 3, {1, 2, 6}));
  nav_.Receive(Status(0xB4, -300, 400, 9000, 9000, 5, {1, 2}));
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.statusPackets, 2);
  EXPECT_EQ(d.statusHeader, 0xB4);
  EXPECT_DOUBLE_EQ(d.cross, std::atan(0.03));
  EXPECT_DOUBLE_EQ(d.rightMain, std::atan(0.04));
  EXPECT_EQ(d.status, 6) << "the status byte of the packet before";
  EXPECT_DOUBLE_EQ(d.leftExtension, 1.0);
  EXPECT_DOUBLE_EQ(d.rightExtension, 2.0);
  EXPECT_DOUBLE_EQ(d.leftMain, 0.0) << "the left main slope is not taken";
  EXPECT_FALSE(nav_.PCCommsOK()) << "the link flags of the packet before";
  double extension = -1.0;
  bool a = true, b = true;
  ASSERT_TRUE(nav_.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b));
  EXPECT_DOUBLE_EQ(extension, 1.0);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b) << "state 3 of the packet before";
  std::vector<CSlopeSensor*> sensors;
  nav_.GetSlopeSensors(sensors);
  double slope = 0.0;
  ASSERT_TRUE(sensors[1]->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, -std::atan(0.04));
  EXPECT_TRUE(sensors[0]->SlopeValid()) << "the left sensor keeps what the packet before gave it";
}

TEST_F(NavitronicTest, PacketsThatAreNoStatusPacketsChangeNothing)
{
  const Bytes good = Status(0xF4, 1, 1, 1, 1, 1, {0, 0, 0, 0, 0, 0});
  const Bytes cases[] = {
      Bytes(good.begin(), good.begin() + 11), // shorter than 12
      Status(0x94, 1, 1, 1, 1, 1, {0, 0}),    // header below 0xA0
      Status(0xC1, 1, 1, 1, 1, 1, {0, 0, 0}), // not a status type
      Bytes(good.begin(), good.begin() + 14), // shorter than its header says
  };
  for (const Bytes& packet : cases)
    nav_.Receive(packet);
  nav_.Receive(Bytes{});
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.statusPackets, 0);
  EXPECT_EQ(d.statusHeader, CNavitronic::kNotYetInt);
  EXPECT_EQ(d.cross, CNavitronic::kNotYet);
  EXPECT_TRUE(nav_.PCCommsOK());
  EXPECT_TRUE(nav_.NiveltronicCommsOK());
}

TEST_F(NavitronicTest, TableExtensionsAnswerBeforeAnyStatusPacket)
{
  for (int position : {0, 1}) {
    double extension = -1.0;
    bool a = true, b = true;
    EXPECT_TRUE(nav_.GetTableExtension(At(position), extension, a, b)) << position;
    EXPECT_EQ(extension, 0.0);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
  }
  double extension = -1.0;
  bool a = true, b = true;
  EXPECT_FALSE(nav_.GetTableExtension(At(2), extension, a, b));
  EXPECT_EQ(extension, -1.0) << "untouched";
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.statusPackets, 0);
  EXPECT_EQ(d.cyclicPackets, 0);
  EXPECT_EQ(d.singlePackets, 0);
  EXPECT_EQ(d.status, CNavitronic::kNotYetInt);
  EXPECT_EQ(d.steeringOffset, 0);
  EXPECT_EQ(d.leftMain, CNavitronic::kNotYet);
}

// The framing alone: which packets a stream yields, whatever it is cut into.
TEST(NavitronicStatusReader, FindsEveryGoodPacketInTheStream)
{
  const Bytes a = Status(0xA4, 1, 2, 3, 4, 0, {0});
  const Bytes f = Status(0xF4, 1, 2, 3, 4, 0, {0, 0, 0, 0, 0, 0});
  Bytes broken = Status(0xC4, 0, 0, 0, 0, 0, {0, 0, 0});
  broken.back() = 0x00; // a complete 14-byte frame not ending in 0xFF
  // A frame that breaks off where a good packet starts: the good one must still be found.
  Bytes interrupted = {0xE4, 0x11, 0x22};
  interrupted.insert(interrupted.end(), a.begin(), a.end());
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<BYTE> headers;
  };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Case cases[] = {
      {"two packets", join({a, f}), {0xA4, 0xF4}},
      {"garbage first", join({Bytes{0x00, 0x14, 0x34, 0x94, 0xFF}, f}), {0xF4}},
      {"broken frame", join({broken, a}), {0xA4}},
      {"good packet inside a broken one", join({interrupted, f}), {0xA4, 0xF4}},
      {"nothing but noise", Bytes(300, 0x41), {}},
  };
  for (const Case& c : cases) {
    std::string seed = std::string("stream-") + c.what;
    std::replace(seed.begin(), seed.end(), ' ', '-');
    testsupport::LeaveFuzzSeed("navitronicstatus", seed, AsText(c.stream));
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{100}}) {
      CNavitronicStatusReader reader;
      std::vector<BYTE> headers;
      const auto deliver = [&](const BYTE* p, int n) {
        EXPECT_EQ(static_cast<size_t>(n), static_cast<size_t>(p[0] >> 4) + 2);
        EXPECT_EQ(p[n - 1], 0xFF);
        headers.push_back(p[0]);
      };
      size_t at = 0;
      while (at < c.stream.size() || reader.Complete()) {
        if (reader.Complete()) {
          reader.Next(deliver);
          continue;
        }
        at += reader.Append(c.stream.data() + at, std::min(chunk, c.stream.size() - at));
        ASSERT_LE(reader.Count(), CNavitronicStatusReader::kCapacity);
      }
      EXPECT_EQ(headers, c.headers) << c.what << " in chunks of " << chunk;
    }
  }
}

// The reader thread on the line: garbage and a broken frame are skipped, the packets around them
// decoded, and the sensors fed.
TEST_F(NavitronicTest, ReaderThreadDecodesStatusPacketsBetweenGarbage)
{
  Open();
  Bytes broken = Status(0xD4, 0, 0, 0, 0, 0, {0, 0, 0, 0});
  broken.back() = 0x12;
  Bytes stream = {0x00, 0x7E, 0x13};
  stream.insert(stream.end(), broken.begin(), broken.end());
  const Bytes first = Status(0xC4, 100, -200, 1200, 800, 2, {0, 0, 0});
  const Bytes second = Status(0xE4, 500, 300, 1300, 900, 4, {0xFF, 0x01, 0x00, 0x64, 0});
  stream.insert(stream.end(), first.begin(), first.end());
  stream.insert(stream.end(), second.begin(), second.end());
  testsupport::LeaveFuzzSeed("navitronicstatus", "line", AsText(stream));
  line_.Write(AsText(stream));
  ASSERT_TRUE(testsupport::WaitFor([&] { return DiagnosticsOf(nav_).statusPackets == 2; }, 10s, 1ms));
  const Diagnostics d = DiagnosticsOf(nav_);
  EXPECT_EQ(d.statusHeader, 0xE4);
  EXPECT_DOUBLE_EQ(d.cross, -std::atan(0.05));
  EXPECT_DOUBLE_EQ(d.leftMain, std::atan(0.01));
  EXPECT_DOUBLE_EQ(d.byte10, -0.001);
  EXPECT_DOUBLE_EQ(d.leftExtension, 1.3);
  std::vector<CSlopeSensor*> sensors;
  nav_.GetSlopeSensors(sensors);
  EXPECT_TRUE(sensors[0]->SlopeValid());
  double slope = 0.0;
  ASSERT_TRUE(sensors[2]->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, -std::atan(0.05));

  // A 12-byte packet marks the left main slope invalid.
  line_.Write(AsText(Status(0xA4, 0, 0, 0, 0, 0, {0})));
  ASSERT_TRUE(testsupport::WaitFor([&] { return DiagnosticsOf(nav_).statusPackets == 3; }, 10s, 1ms));
  EXPECT_FALSE(sensors[0]->SlopeValid());
  EXPECT_EQ(DiagnosticsOf(nav_).leftMain, 0.0);
}

// ---- menus ----

TEST_F(NavitronicTest, MenuEntriesAndTheSteeringOffsetKeypad)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(nav_.GetControlMenuIDs(200, menus), 202);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 200u);
  EXPECT_EQ(menus[0].text, CString(L"Set Steering Offset (mV)"));
  nav_.SetUsingpzGPS(false, true);
  menus.clear();
  EXPECT_EQ(nav_.GetControlMenuIDs(200, menus), 202);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].commandId, 201u);
  EXPECT_EQ(menus[1].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[1].groupText, CString(L"pzGPS"));

  Open();
  struct Case {
    const wchar_t* typed;
    int result;
    int offset;
    bool changed;
  };
  const Case cases[] = {
      {L"40000", IDOK, 32767, true}, {L"-40000", IDOK, -32767, true},
      {L"12", IDOK, 12, true},       {L"abc", IDOK, 12, false},
      {L"7 mV", IDOK, 12, false},    {L"", IDOK, 12, false},
      {L"99", IDCANCEL, 12, false},  {L"99999999999999999999", IDOK, 32767, true},
  };
  int written = 0;
  for (const Case& c : cases) {
    CString expectedShown;
    expectedShown.Format(L"%d", DiagnosticsOf(nav_).steeringOffset);
    CString shown;
    const bool changed = TypeOnKeypad(nav_, 200, c.typed, c.result, &shown);
    EXPECT_EQ(shown, expectedShown) << "the keypad starts from the offset";
    const std::string what = testing::PrintToString(std::wstring(c.typed));
    EXPECT_EQ(changed, c.changed) << what;
    EXPECT_EQ(DiagnosticsOf(nav_).steeringOffset, c.offset) << what;
    EXPECT_EQ(Int16At(nav_.SinglePacket().data() + 5), c.offset) << what;
    if (c.changed) {
      EXPECT_EQ(Int16At(peer_.Await(false, static_cast<size_t>(++written)).data() + 5), c.offset) << what;
    }
  }
  // The offset goes out in every single packet after it.
  ASSERT_TRUE(nav_.SendSingleData(0.0, 0.0, 0.0, false));
  EXPECT_EQ(Int16At(peer_.Await(false, static_cast<size_t>(++written)).data() + 5), 32767);

  CWnd* window = nullptr;
  UINT result = 0;
  bool changed = false;
  EXPECT_FALSE(nav_.MenuRequest(202, &window, nullptr, 0, result));
  EXPECT_FALSE(nav_.EndMenuRequest(199, IDOK, changed));
}

TEST_F(NavitronicTest, TheTimeOutKeypadTakesWholeSeconds)
{
  std::vector<MenuTree> menus;
  nav_.GetControlMenuIDs(400, menus);
  struct Case {
    const wchar_t* typed;
    int result;
    DWORD seconds;
    bool changed;
  };
  const Case cases[] = {{L"3", IDOK, 3, true},
                        {L"x", IDOK, 3, false},
                        {L"-1", IDOK, 3, false},
                        {L"9", IDCANCEL, 3, false},
                        {L"0", IDOK, 0, true}};
  for (const Case& c : cases) {
    const bool changed = TypeOnKeypad(nav_, 401, c.typed, c.result);
    EXPECT_EQ(nav_.NopzTimeout(), c.seconds);
    EXPECT_EQ(changed, c.changed);
  }
  // Seconds whose milliseconds do not fit stay the largest that do.
  nav_.SetNopzTimeout(0xFFFFFFFF);
  EXPECT_EQ(nav_.NopzTimeout(), 0xFFFFFFFFu / 1000);
}

// ---- record, identity ----

TEST_F(NavitronicTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestNavitronic saved(first, clock_);
    saved.UpdateParametersFromXML(first); // no record yet: the controller's own time-out stays
    EXPECT_EQ(saved.NopzTimeout(), 1u);
    saved.SetNopzTimeout(3);
    std::vector<CSlopeSensor*> sensors;
    saved.GetSlopeSensors(sensors);
    saved.SetSlopeOffset(sensors[0], 0.0125);
    saved.SetSlopeOffset(sensors[1], -0.25);
    saved.SetSlopeOffset(sensors[2], -0.000125);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  XMLNavitronic record;
  ASSERT_TRUE(first.ExtractRecord(record));
  EXPECT_EQ(record.NopzTimeout, 3000u);
  EXPECT_EQ(record.Comms.BaudRate[0], 9600u);
  EXPECT_EQ(record.RightMainSlopeOffset, -0.25);

  TestNavitronic loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3u) << "the time-out the menu set survives the session";
  std::vector<CSlopeSensor*> sensors;
  loaded.GetSlopeSensors(sensors);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[0], false), 0.0125);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[2], false), -0.000125);
  EXPECT_EQ(loaded.GetSlopeOffset(nullptr, false), 0.0);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  // Written over the record already there, the record reads back the same (the comms record's
  // rewrite puts its baud rates last, so the text is compared from then on).
  loaded.BuildXML(second);
  XMLNavitronic again;
  ASSERT_TRUE(second.ExtractRecord(again));
  EXPECT_EQ(again, record);
  const std::wstring rewritten = second.Text();
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), rewritten);
}

TEST_F(NavitronicTest, IdentityAndSlopeSensors)
{
  EXPECT_EQ(nav_.Identifier(), CString(L"Navitronic"));
  EXPECT_EQ(CNavitronic::StaticIdentifier(), CString(L"Navitronic"));
  EXPECT_EQ(nav_.StringID(), 15572u);
  CString name;
  name.LoadString(nav_.StringID());
  EXPECT_EQ(name, CString(L"Navitronic"));
  EXPECT_FALSE(nav_.FrontAndRearControl());
  EXPECT_TRUE(nav_.EnableSlopeControl(false));
  EXPECT_EQ(nav_.GetLastNavitronicErrorCode(), 0);
  EXPECT_EQ(nav_.WorkingWindow(), 0.0);
  EXPECT_FALSE(nav_.IsSingleSensor());

  std::vector<CSlopeSensor*> sensors;
  nav_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 3u);
  struct Case {
    SlopeSensorAxis axis;
    SlopeSensorMountPoint mount;
    CSlopeSensor* expected;
  };
  const Case cases[] = {
      {SLOPE_AXIS_CROSS, SLOPE_MOUNT_BODY, sensors[2]},
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY, sensors[1]},
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT, sensors[0]},
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_ANY, sensors[0]},
      {SLOPE_AXIS_NONE, SLOPE_MOUNT_IMPLEMENT, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nav_.GetSlopeSensor(c.axis, L"", c.mount), c.expected) << c.axis << " " << c.mount;
  EXPECT_EQ(sensors[0]->Name(), CString(L"Navitronic Slope Sensor"));
  EXPECT_EQ(sensors[1]->MountPoint(), SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  EXPECT_EQ(sensors[2]->Axis(), SLOPE_AXIS_CROSS);
  std::vector<VU21TabDialog*> pages;
  nav_.GetDiagnosticPages(pages, nullptr);
  EXPECT_EQ(pages.size(), 1u) << "its diagnostics page";
  nav_.EndDiagnostics();
  EXPECT_TRUE(nav_.CloseComms()) << "closing what is not open";
}

// A machine thread that queues without pause keeps the writer's events set: the writer still
// stops on the stop flag, so closing ends both threads within the join limit.
TEST_F(NavitronicTest, ClosingWhileTheMachineThreadQueuesEndsBothThreads)
{
  Open();
  std::atomic<bool> done{false};
  std::thread machine([&] {
    while (!done) {
      nav_.SendSteeringData();
      nav_.SendSingleData(1.0, 1.0, 1.0, false);
    }
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return DiagnosticsOf(nav_).cyclicPackets > 10; }, 10s, 1ms));
  EXPECT_TRUE(nav_.CloseComms());
  done = true;
  machine.join();
  EXPECT_TRUE(Traced("NavitronicWriteThread exit\r\n"));
  EXPECT_TRUE(Traced("NavitronicReadThread exit\r\n"));
  const std::vector<std::string> traces = nav_.Traces();
  EXPECT_TRUE(std::none_of(traces.begin(), traces.end(), [](const std::string& t) {
    return t.find("did not end in time") != std::string::npos;
  }));
  EXPECT_FALSE(nav_.SendSingleData(1.0, 1.0, 1.0, false)) << "closed";
}

// A clock whose pauses hold the thread that takes one until the test lets it go, whatever the
// stop event says: a reader held in its pause cannot end in time, however the close comes.
class HeldPauseClock : public dovreltest::ManualClock {
public:
  DWORD Wait(HANDLE, DWORD) const override
  {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_held;
    m_changed.notify_all();
    m_changed.wait(hold, [&] { return m_released; });
    --m_held;
    return WAIT_TIMEOUT;
  }
  bool AwaitHeld() const
  {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, 10s, [&] { return m_held > 0; });
  }
  void Release(bool released)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = released;
    m_changed.notify_all();
  }

private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  mutable int m_held = 0;
  bool m_released = false;
};

// With no time to spare for the threads, CloseComms logs a thread that had not ended, closes the
// port and still waits for it: the reader, held in its pause until the log is there, traces its
// exit after the log, and the link opens again afterwards.
TEST(NavitronicLink, AThreadThatDidNotEndInTimeIsLoggedAndStillJoined)
{
  HeldPauseClock clock;
  CXMLMachineFile file;
  testsupport::PtyLine line;
  testsupport::ScopedComName name(kComPort, line.SlavePath());
  TestNavitronic nav(file, clock);
  CNavitronic::Timing timing;
  timing.readPauseMs = 1;
  timing.joinLimitMs = 0;
  nav.SetTiming(timing);
  const std::string late = "CNavitronic::CloseComms NavitronicReadThread did not end in time\r\n";
  auto lateLogs = [&] {
    const std::vector<std::string> traces = nav.Traces();
    return std::count(traces.begin(), traces.end(), late);
  };
  for (int opening = 0; opening < 2; ++opening) {
    clock.Release(false);
    ASSERT_TRUE(nav.OpenComms());
    nav.SetVelocity(0.05);
    nav.SendSteeringData();
    const std::string sent = line.Read(17, 10s);
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(Int16At(reinterpret_cast<const BYTE*>(sent.data()) + 5), 300);
    // A status packet: the reader delivers it and pauses, where the clock holds it.
    const Bytes status = Status(0xA4, 100, 200, 1500, 2500, 3, {6});
    line.Write(std::string(status.begin(), status.end()));
    ASSERT_TRUE(clock.AwaitHeld());
    // The reader goes once the close has logged it.
    std::thread releaser([&] {
      testsupport::WaitFor([&] { return lateLogs() == opening + 1; }, 10s, 1ms);
      clock.Release(true);
    });
    EXPECT_TRUE(nav.CloseComms());
    releaser.join();
    EXPECT_EQ(nav.ControlCommsState(), COMMS_DISCONNECTED);
    const std::vector<std::string> traces = nav.Traces();
    for (const char* thread : {"NavitronicReadThread", "NavitronicWriteThread"})
      EXPECT_NE(std::find(traces.begin(), traces.end(), std::string(thread) + " exit\r\n"), traces.end()) << thread;
    // (The writer, asked to stop first, may trace its exit before its handle is signalled, so a
    // log of it may follow its last trace.)
    const auto lastExit = std::find(traces.rbegin(), traces.rend(), std::string("NavitronicReadThread exit\r\n"));
    const auto lastLate = std::find(traces.rbegin(), traces.rend(), late);
    ASSERT_NE(lastLate, traces.rend());
    EXPECT_GT(lastLate, lastExit) << "the reader was logged after it had ended";
    EXPECT_EQ(lateLogs(), opening + 1);
  }
}

// The machine thread sets values and queues both packets, the UI thread edits the steering offset
// and reads the copies, the writer writes and the reader decodes what the controller sends, all
// at once: every packet on the line is one the machine thread queued whole.
TEST_F(NavitronicTest, FourThreadsNeverSeeATornPacket)
{
  Open();
  constexpr int kStatusPackets = 200;
  std::atomic<bool> done{false};
  std::thread controller([&] {
    for (int i = 0; i < kStatusPackets; ++i)
      line_.Write(AsText(Status(0xF4, i, -i, i, i, static_cast<BYTE>(i % 10), {0, 0, 0, 1, 0, 0})));
  });
  std::thread ui([&] {
    std::vector<MenuTree> menus;
    nav_.GetControlMenuIDs(500, menus);
    int i = 0;
    while (!done) {
      CString typed;
      typed.Format(L"%d", ++i % 1000);
      TypeOnKeypad(nav_, 500, typed);
      DiagnosticsOf(nav_);
      nav_.PCCommsOK();
    }
  });
  // The machine thread runs until the reader has decoded every status packet and the writer has
  // written packets of many cycles beside it.
  auto running = [&] {
    const Diagnostics d = DiagnosticsOf(nav_);
    return d.statusPackets < kStatusPackets || d.cyclicPackets < 50;
  };
  for (int cycle = 0; cycle < 1000000 && running(); ++cycle) {
    const int v = cycle % 300;
    nav_.SetVelocity(v / 6000.0);
    nav_.SetCrossTrackError(Steer(4), v / 1000.0);
    nav_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, v / -10000.0, false);
    nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    nav_.SendSteeringData();
    if (cycle % 10 == 0)
      nav_.SendSingleData(v / 100.0, v / 100.0, cycle, false);
    clock_.Advance(10);
  }
  controller.join();
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return DiagnosticsOf(nav_).statusPackets == kStatusPackets; }, 30s, 1ms));
  done = true;
  ui.join();
  // A marker the writer writes last, with a value the cycles never set.
  nav_.SetVelocity(0.05);
  nav_.SetCrossTrackError(Steer(4), 0.3);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.03, false);
  nav_.SendSteeringData();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<Bytes> cyclic = peer_.Of(true);
        return !cyclic.empty() && Int16At(cyclic.back().data() + 5) == 300;
      },
      10s, 1ms));
  nav_.CloseComms();
  int torn = 0;
  const std::vector<Bytes> cyclic = peer_.Of(true);
  for (const Bytes& packet : cyclic) {
    const BYTE* p = packet.data();
    if (Int16At(p + 5) != Int16At(p + 9) || Int16At(p + 1) != Int16At(p + 5) || p[16] != 0xFF)
      ++torn;
  }
  for (const Bytes& s : peer_.Of(false))
    if (Int16At(s.data() + 1) != Int16At(s.data() + 3) || s[12] != 0xFF)
      ++torn;
  EXPECT_EQ(torn, 0);
  EXPECT_GT(cyclic.size(), 50u) << "the cycles and the marker";
  EXPECT_EQ(peer_.Garbage(), 0u);
  EXPECT_EQ(DiagnosticsOf(nav_).statusHeader, 0xF4);
}

} // namespace navitronic_test
