// The S-Net network interface: the fields of its frames, the working-window and pzGPS rules,
// the feedback slope and its staleness, against a network peer on the CAN emulator's port pair;
// the J1939 variant's identifiers and record; the RS-232 variant's serial frames against a peer
// on a pseudo-terminal; and the serial frame reader.
#include "dovrel/can/SNet.h"

#include "dovrel/can/SNetRS232.h"
#include "dovrel/can/SNetSerialFrame.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "dovrel/tests/support/can/SNetSerialPeer.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The value the slope getters return while there is no fresh feedback. It is handed back
// unchanged, so the tests may compare it with == instead of a tolerance.
constexpr double kUnset = 2e-308;
// The front position fills bytes 0 to 3 of the steering packet and the rear position bytes 4 to 7,
// each with a cross-track error first and a leg angle after it.
const auto kFront = static_cast<SteeringControlPosition>(CSNet::kSteerFront);
const auto kRear = static_cast<SteeringControlPosition>(CSNet::kSteerRear);

// Opens the frames and sends of the interfaces to the tests.
template <class Base> class Exposed : public Base {
public:
  // The interface goes on looking at the caller's clock, so a later Advance moves its time-outs.
  // The clock must therefore outlive the interface.
  Exposed(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : Base(file) { this->SetClock(clock); }
  using Base::HandlePacket;
  using Base::SendLeftElevationPacket;
  using Base::SendRightElevationPacket;
  using Base::SetRightSidePrimary;
  // The emulator's link on `base`; each read of it waits 10 ms, not 100, so a close waits no
  // longer than that for the receive thread to see the stop.
  void UsePortBase(WORD base)
  {
    // Must be set before OpenComms, so that the link opens on the peer's port pair.
    this->m_emulatorPortBase = base;
    this->m_emulatorReadWaitMs = 10;
  }
  // Taking the frame by value gives HandlePacket an object of its own, so callers can pass a
  // temporary such as the result of Feedback.
  void Receive(tagCAN_PACKET frame) { this->HandlePacket(frame); }
  std::array<BYTE, 8> Bytes(CSNet::Packet packet)
  {
    // Copied under the packet lock, so a test gets all eight bytes of one state even while another
    // thread works on the packet.
    std::lock_guard hold(this->m_packetLock);
    std::array<BYTE, 8> bytes;
    std::copy(this->m_packets[packet].data, this->m_packets[packet].data + 8, bytes.begin());
    return bytes;
  }
  // Reads a signed 16-bit field with its low byte first. Bytes F4 FF make 0xFFF4, and the cast to
  // int16_t turns that into -12; without the cast it would read as 65524. The offset may be 0 to
  // 6, since two bytes are taken.
  int Field(CSNet::Packet packet, int offset)
  {
    const std::array<BYTE, 8> b = Bytes(packet);
    return static_cast<int16_t>(b[offset] | b[offset + 1] << 8);
  }
  int BitRate() const { return this->m_bitRate; }
  bool ExtendedIds() const { return this->m_extendedIds; }
};
using TestSNet = Exposed<CSNet>;
using TestJ1939 = Exposed<CSDJ1939>;
using TestRS232 = Exposed<CSNetRS232>;

// Builds a feedback frame: the kind in byte 0 and the slope angle in bytes 2 and 3, signed, low
// byte first, in ten-thousandths of a radian. Low 0x64 and high 0 mean 100, which is 0.01 rad.
tagCAN_PACKET Feedback(BYTE kind, BYTE low, BYTE high)
{
  return CanFrame(CSNet::kFeedbackId, 0, 8, {kind, 0, low, high, 0, 0, 0, 0});
}

// The clock and the machine file are declared before the interface because members are built in
// that order and the interface's constructor takes both. They are also destroyed after it.
class SNetTest : public ::testing::Test {
protected:
  SNetTest() : snet_(file_, clock_) {}

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestSNet snet_;
};

TEST_F(SNetTest, SlopeAndElevationFieldsAreScaledAndClamped)
{
  struct Case {
    const char* what;
    void (CSNet::*set)(ImplementControlPosition, double, bool);
    double value;
    // Where the low byte of the field lies in the side's packet: elevation at 0, cross slope at 2,
    // main slope at 4.
    int offset;
    BYTE low, high;
  };
  constexpr double k45 = 3.14159265358979323846 / 4.0;
  // Slopes go out as the tangent times 10000 and elevations as negated millimetres. So 0.012 m
  // becomes -12, or FFF4, and 12 m would be -12000 but stops at -9999, or D8F1. The fraction of
  // 100.5 for the 1.005 % slope is dropped.
  const Case cases[] = {
      {"+45 degrees cross slope", &CSNet::SetImplementCrossSlope, k45, 2, 0x0F, 0x27},
      {"-45 degrees cross slope", &CSNet::SetImplementCrossSlope, -k45, 2, 0xF1, 0xD8},
      {"1.005 % main slope", &CSNet::SetImplementMainSlope, std::atan(0.01005), 4, 100, 0},
      {"+0.012 m elevation", &CSNet::SetImplementElevation, 0.012, 0, 0xF4, 0xFF},
      {"+12 m elevation", &CSNet::SetImplementElevation, 12.0, 0, 0xF1, 0xD8},
      {"-12 m elevation", &CSNet::SetImplementElevation, -12.0, 0, 0x0F, 0x27},
      {"not a number", &CSNet::SetImplementElevation, std::nan(""), 0, 0, 0},
  };
  // The cases share one interface, and their order matters for the last: the elevation before it
  // left 0F 27 in the same bytes, so zeros there show that a value that is no number is written as
  // 0 and does not just leave the field alone.
  for (const Case& c : cases) {
    (snet_.*c.set)(IMPLEMENT_CONTROL_LEFT, c.value, false);
    const std::array<BYTE, 8> left = snet_.Bytes(CSNet::PACKET_LEFT);
    EXPECT_EQ(left[c.offset], c.low) << c.what;
    EXPECT_EQ(left[c.offset + 1], c.high) << c.what;
  }
  // Both sides at once, and a position without a side changes nothing.
  snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, std::atan(0.02005), false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_LEFT, 2), 200);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 2), 200);
  // A slope of 0.05 would be written as 500, so the 200 that stays shows the call did not reach
  // the packet.
  snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_FRONT, std::atan(0.05), false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_LEFT, 2), 200);
}

TEST_F(SNetTest, SteeringFieldsRadiiAndLegAngles)
{
  struct Case {
    const char* what;
    std::function<void(CSNet&)> set;
    int offset;
    int expected;
  };
  // Cross-track errors are millimetres cut toward zero, 45.6 to 45, and held within 9999 either
  // way. Leg angles are whole degrees from -64 to 63: 0.1 rad is 5.7 degrees and gives 5. Radii
  // are written in tenths over the two leg angle fields, so 500 gives 5000. A radius of 1000 does
  // not fit, and it zeroes both fields instead of being clamped, even though the other radius, 2,
  // would fit.
  const Case cases[] = {
      {"front cross-track 0.0456 m", [](CSNet& s) { s.SetCrossTrackError(kFront, 0.0456); }, 0, 45},
      {"rear cross-track -20 m", [](CSNet& s) { s.SetCrossTrackError(kRear, -20.0); }, 4, -9999},
      {"leg 1.5 rad", [](CSNet& s) { s.SetLegAngle(kFront, 1.5); }, 2, 63},
      {"leg -2 rad", [](CSNet& s) { s.SetLegAngle(kRear, -2.0); }, 6, -64},
      {"leg 0.1 rad", [](CSNet& s) { s.SetLegAngle(kFront, 0.1); }, 2, 5},
      {"radii (500, 2): left", [](CSNet& s) { s.SetLeftAndRightRadii(500, 2); }, 2, 5000},
      {"radii (500, 2): right", [](CSNet& s) { s.SetLeftAndRightRadii(500, 2); }, 6, 20},
      {"radii (1000, 2): left", [](CSNet& s) { s.SetLeftAndRightRadii(1000, 2); }, 2, 0},
      {"radii (1000, 2): right", [](CSNet& s) { s.SetLeftAndRightRadii(1000, 2); }, 6, 0},
      {"radii (-999.95, 0)", [](CSNet& s) { s.SetLeftAndRightRadii(-999.95, 0); }, 2, -9999},
  };
  // The state carries over from case to case. The radii (500, 2) leave 5000 and 20 behind, so the
  // zeros expected for (1000, 2) must really have been written.
  for (const Case& c : cases) {
    c.set(snet_);
    EXPECT_EQ(snet_.Field(CSNet::PACKET_STEERING, c.offset), c.expected) << c.what;
  }
}

// The window is a limit in metres on the size of the elevation error. One side outside it also
// holds back the other side, through a counter that both sides share.
TEST_F(SNetTest, WorkingWindowZeroesBothSidesUntilTheCounterPassesFive)
{
  snet_.SetWorkingWindow(0.05);
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 0), -10);
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.07, false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_LEFT, 0), 0) << "outside the window";
  // Right errors inside the window are sent as 0 while the left is outside: five more calls.
  for (int call = 0; call < 5; ++call) {
    // An error of 0.02 m is inside the 0.05 m window and would go out as -20 if the left side were
    // not outside.
    snet_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.02, false);
    EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 0), 0) << "call " << call;
  }
  // The counter has passed five: right calls leave the right bytes alone.
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.03, false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 0), 0);
  // The left comes back inside: its value goes out and the counter starts again.
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_LEFT, 0), -10);
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.03, false);
  // The same 0.03 m that was held back two calls earlier now goes out, because the left side's
  // return has released the right side too.
  EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 0), -30);

  // Without a window every value goes out.
  snet_.SetWorkingWindow(0.0);
  // A window of 0 switches the check off; it does not mean that every error is outside. 1.5 m is
  // also well within the field's range, so it is not clamped.
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 1.5, false);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_LEFT, 0), -1500);
  EXPECT_EQ(snet_.Field(CSNet::PACKET_RIGHT, 0), -1500);
}

TEST_F(SNetTest, FramesOnTheBusAndpzGPSLoss)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  // The peer has to be bound first, because its port base is what the interface opens on.
  snet_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(snet_.OpenComms());
  EXPECT_EQ(snet_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(snet_.BitRate(), 5);
  snet_.SetUsingpzGPS(true, false);
  snet_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  snet_.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false);
  snet_.Set5OrMoreSatellites(IMPLEMENT_CONTROL_LEFT, true);
  snet_.SetCornerOfSorvikTx(IMPLEMENT_CONTROL_LEFT, true);
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.012, false);
  snet_.SendElevationData();
  std::optional<tagCAN_PACKET> frame = peer.NextFrame();
  ASSERT_TRUE(frame);
  // Byte 6 collects the pzGPS bit 0x01, the GPS bit 0x02 and the satellite bit 0x04. Bit 0x01 of
  // byte 7 is the corner flag.
  EXPECT_TRUE(SameFrame(*frame, CanFrame(0x517, 0, 8, {0xF4, 0xFF, 0, 0, 0, 0, 0x07, 0x01})));

  // pzGPS lost: the bit stays for the time-out, while every frame carries elevation 0.
  snet_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  struct Step {
    DWORD advance;
    BYTE status;
  };
  // The steps add up to 1000, 2000 and 2001 ms since the loss. The bit is still there at exactly
  // 2000 and gone one millisecond later, so the time-out must be exceeded, not just reached.
  const Step steps[] = {{1000, 0x07}, {1000, 0x07}, {1, 0x06}};
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    // The error is set again in each round, so the zero elevation in the frame comes from the loss
    // of pzGPS and not from a missing value.
    snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.012, false);
    snet_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
    snet_.SendElevationData();
    frame = peer.NextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->data[6], s.status) << "after " << s.advance;
    EXPECT_EQ(frame->data[0], 0);
    EXPECT_EQ(frame->data[1], 0);
  }

  // Stationing goes out at once: 1234.5678 m as 1234567 mm.
  snet_.SetStationing(kFront, 1234.5678);
  frame = peer.NextFrame();
  ASSERT_TRUE(frame);
  // 1234567 is 0x12D687, sent low byte first, with the remaining 0.8 mm cut off. The frame has an
  // extended identifier, unlike the elevation frame above.
  EXPECT_TRUE(
      SameFrame(*frame, CanFrame(0x18FF4408, CAN_FLAG_EXTENDED, 8, {0x87, 0xD6, 0x12, 0, 0, 0, 0, 0})));

  int left = 0, right = 0, steering = 0, configuration = 0;
  snet_.GetPacketCounts(left, right, steering, configuration);
  // One frame before the loss and three in the steps. The stationing frame is in none of the four
  // counts.
  EXPECT_EQ(left, 4);
  EXPECT_EQ(right + steering + configuration, 0);
  std::vector<BYTE> sent;
  snet_.GetPacketContents(sent);
  // Five packets of eight bytes, with the left packet first and stationing last, from byte 32.
  // Byte 6 is thus the left status as last sent, with the pzGPS bit gone.
  ASSERT_EQ(sent.size(), 40u);
  EXPECT_EQ(sent[32], 0x87);
  EXPECT_EQ(sent[6], 0x06);
  ASSERT_TRUE(snet_.CloseComms());
  EXPECT_EQ(snet_.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST_F(SNetTest, WithoutATimeOutpzGPSLossKeepsTheBit)
{
  // A time-out of 0 means that the bit does not expire, not that it expires at once: it is still
  // set 100 seconds later.
  snet_.SetNopzTimeout(0);
  snet_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  clock_.Advance(100000);
  snet_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  EXPECT_EQ(snet_.Bytes(CSNet::PACKET_LEFT)[6] & 1, 1);
}

TEST_F(SNetTest, StatusBitsOfBothPackets)
{
  struct Case {
    const char* what;
    std::function<void(CSNet&)> set;
    BYTE left6, left7, right6, right7;
  };
  // LPS tracking sets the same three low bits that pzGPS, GPS and the satellite count use, on its
  // own side. The 0x80 of byte 6 goes to both sides, even when the call names one, while the 0x80
  // of byte 7 for out of design stays on the side named.
  const Case cases[] = {
      {"LPS tracking on the right", [](CSNet& s) { s.SetLPSTracking(IMPLEMENT_CONTROL_RIGHT, true); }, 0, 0,
       7, 0},
      {"dual pzGPS", [](CSNet& s) { s.SetDualpzGPS(true); }, 0x80, 0, 0x80, 0},
      {"LPS system, whatever the flag", [](CSNet& s) { s.SetLPSSystemInUse(IMPLEMENT_CONTROL_LEFT, false); },
       0x80, 0, 0x80, 0},
      {"out of design", [](CSNet& s) { s.SetOutOfDesign(IMPLEMENT_CONTROL_LEFT, true); }, 0, 0x80, 0, 0},
      {"a position without a side", [](CSNet& s) { s.SetGPSOn(IMPLEMENT_CONTROL_MAIN, true, false); }, 0, 0,
       0, 0},
      {"GPS off on one side takes the other",
       [](CSNet& s) {
         // With this rule on, both sides have their GPS bit set before the left one is switched
         // off. The right side's 0 therefore shows that its bit was cleared along with the left
         // one.
         s.SetBothElevsBadIfOneElevBad(true);
         s.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false);
         s.SetGPSOn(IMPLEMENT_CONTROL_RIGHT, true, false);
         s.SetGPSOn(IMPLEMENT_CONTROL_LEFT, false, false);
       },
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new interface for each case, since the status bits stay set and would otherwise show up in
    // the cases after it.
    TestSNet snet(file_, clock_);
    c.set(snet);
    EXPECT_EQ(snet.Bytes(CSNet::PACKET_LEFT)[6], c.left6) << c.what;
    EXPECT_EQ(snet.Bytes(CSNet::PACKET_LEFT)[7], c.left7) << c.what;
    EXPECT_EQ(snet.Bytes(CSNet::PACKET_RIGHT)[6], c.right6) << c.what;
    EXPECT_EQ(snet.Bytes(CSNet::PACKET_RIGHT)[7], c.right7) << c.what;
  }
}

TEST_F(SNetTest, FeedbackSlopeAndItsStaleness)
{
  // Writes made before any feedback do not count against a value received later: after the frames
  // below, another 21 writes still leave the slope fresh, so the count starts again on reception.
  for (int call = 0; call < 21; ++call)
    snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.0, false);
  EXPECT_EQ(snet_.GetCrossSlope(), kUnset);
  snet_.Receive(Feedback(0x32, 0x64, 0x00));
  // The field holds an angle and the getter returns its tangent: 0x64 is 100, or 0.01 rad. Below,
  // FF9C is -100 and gives the tangent of -0.01.
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(0.01));
  // A slope below level comes back negative (the field is signed, as the system sends it).
  snet_.Receive(Feedback(0x32, 0x9C, 0xFF));
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(-0.01));
  // Other kinds and identifiers change nothing.
  snet_.Receive(Feedback(0x31, 0x64, 0x00));
  // The right kind under another identifier. The frame before it had the right identifier and
  // another kind; both must match for the slope to be taken.
  snet_.Receive(CanFrame(0x47D, 0, 8, {0x32, 0, 0x64, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(-0.01));

  // Twenty-one writes keep the value; the twenty-second finds it stale.
  for (int call = 0; call < 21; ++call)
    snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.0, false);
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(-0.01));
  snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.0, false);
  EXPECT_EQ(snet_.GetCrossSlope(), kUnset);
  EXPECT_EQ(snet_.GetMainSlope(), kUnset);
}

TEST_F(SNetTest, FeedbackFrameOverTheBus)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  snet_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(snet_.OpenComms());
  ASSERT_TRUE(peer.Send(Feedback(0x32, 0xC8, 0x00)));
  // The receive thread decodes the frame in its own time, so the value has to be waited for. 0xC8
  // is 200, or 0.02 rad.
  EXPECT_TRUE(testsupport::WaitFor([&] { return snet_.GetCrossSlope() != kUnset; }, 10s));
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(0.02));
}

TEST_F(SNetTest, SteeringSentWhileStoppedRepeatsTheLastCrossTrackErrors)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  snet_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(snet_.OpenComms());
  snet_.SetCrossTrackError(kFront, 0.1);
  snet_.SetCrossTrackError(kRear, -0.2);
  snet_.SendSteeringData();
  snet_.SetSteeringStopped(true);
  // Set while steering is stopped, so this 500 must not appear in the second frame, which keeps
  // the 100 sent before the stop. The leg angle set next is not frozen and goes out as 5.
  snet_.SetCrossTrackError(kFront, 0.5);
  snet_.SetLegAngle(kFront, 0.1);
  snet_.SendSteeringData();
  const std::optional<tagCAN_PACKET> active = peer.NextFrame();
  const std::optional<tagCAN_PACKET> stopped = peer.NextFrame();
  ASSERT_TRUE(active && stopped);
  EXPECT_TRUE(SameFrame(*active, CanFrame(0x519, 0, 8, {100, 0, 0, 0, 0x38, 0xFF, 0, 0})));
  // The rear error of -0.2 m is -200, or FF38, and is repeated like the front one.
  EXPECT_TRUE(SameFrame(*stopped, CanFrame(0x519, 0, 8, {100, 0, 5, 0, 0x38, 0xFF, 0, 0})));
  double velocity = 0;
  // Both flags start as the opposite of what is expected, so the checks can pass only if the call
  // has written them.
  bool isStopped = false, reversing = true;
  snet_.SetVelocity(1.5);
  snet_.GetDiagnosticData(velocity, isStopped, reversing);
  EXPECT_EQ(velocity, 1.5);
  EXPECT_TRUE(isStopped);
  EXPECT_FALSE(reversing);
}

TEST_F(SNetTest, StoppedOrBad3DSensorSendsNoElevation)
{
  struct Case {
    const char* what;
    bool stopped;
    bool sensorOK;
    int expected;
  };
  const Case cases[] = {
      {"running", false, true, -50}, {"stopped", true, true, 0}, {"bad sensor", false, false, 0}};
  for (const Case& c : cases) {
    TestSNet snet(file_, clock_);
    snet.SetStopped(c.stopped);
    snet.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, c.sensorOK);
    snet.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.05, false);
    // The zeroing is part of preparing the send and changes the stored packet, which is why it can
    // be read back with the link closed.
    snet.SendRightElevationPacket(); // the link is closed: the frame is prepared, not sent
    EXPECT_EQ(snet.Field(CSNet::PACKET_RIGHT, 0), c.expected) << c.what;
  }
}

TEST_F(SNetTest, MenuKeypadAndRecord)
{
  std::vector<MenuTree> menus;
  // The return value is the next free menu number. It is 701 whether or not a menu was added, and
  // only the second flag of SetUsingpzGPS makes the entry appear.
  EXPECT_EQ(snet_.GetControlMenuIDs(700, menus), 701);
  EXPECT_TRUE(menus.empty());
  snet_.SetUsingpzGPS(false, true);
  EXPECT_EQ(snet_.GetControlMenuIDs(700, menus), 701);
  ASSERT_EQ(menus.size(), 1u);
  CWnd* window = nullptr;
  UINT result = 0;
  // Seconds are typed and milliseconds stored. The entries build on one another: "x5" and "-1" are
  // refused and leave the 5000 of the first entry, while the spaces around the 3 are accepted.
  const std::pair<const wchar_t*, DWORD> typed[] = {
      {L"5", 5000}, {L"x5", 5000}, {L"-1", 5000}, {L" 3 ", 3000}};
  for (const auto& [text, timeout] : typed) {
    ASSERT_TRUE(snet_.MenuRequest(700, &window, nullptr, 0, result));
    // The window handed out is the keypad, so its text is set directly in place of key presses.
    // Ending the request with IDOK succeeds for refused text too.
    static_cast<CNumericKeypad*>(window)->m_text = text;
    bool changed = false;
    EXPECT_TRUE(snet_.EndMenuRequest(700, IDOK, changed));
    EXPECT_EQ(snet_.NopzTimeout(), timeout) << testing::PrintToString(std::wstring(text));
  }
  EXPECT_FALSE(snet_.MenuRequest(701, &window, nullptr, 0, result));

  machinefile_test::TestMachineFile file;
  // The machine starts without a controller record, so the first BuildXML has to add one and the
  // second has to find it again.
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  snet_.SetWorkingWindow(0.04);
  snet_.SetAzimuthForwardPosition(1.25);
  snet_.BuildXML(file);
  snet_.SetWorkingWindow(0.5);
  snet_.BuildXML(file); // modifies the record in place
  EXPECT_EQ(file.Count(L"//ControlInterface"), 1);
  TestSNet loaded(file, clock_);
  loaded.UpdateParametersFromXML(file);
  // The 3000 comes from the last text typed above, and the window of 0.5 from the second BuildXML.
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.WorkingWindow(), 0.5);
  EXPECT_EQ(loaded.AzimuthForwardPosition(), 1.25);
  XMLSNet record;
  ASSERT_TRUE(file.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Kind, 0);
  EXPECT_EQ(snet_.Identifier(), CString(L"VAra"));
}

TEST_F(SNetTest, J1939VariantUsesItsIdentifiersAndSavesTheDefaults)
{
  TestJ1939 j1939(file_, clock_);
  EXPECT_EQ(j1939.BitRate(), 4);
  EXPECT_TRUE(j1939.ExtendedIds());
  EXPECT_EQ(j1939.Identifier(), CString(L"SDJ1939"));
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  j1939.UsePortBase(peer.PortBase());
  ASSERT_TRUE(j1939.OpenComms());
  j1939.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.001, false);
  j1939.SendElevationData();
  // The right packet needs this call of its own. SendElevationData sends just the left one here,
  // so the peer sees left, right and steering in the order of the three calls.
  j1939.SendSecondaryElevationData();
  j1939.SendSteeringData();
  const std::optional<tagCAN_PACKET> left = peer.NextFrame();
  const std::optional<tagCAN_PACKET> right = peer.NextFrame();
  const std::optional<tagCAN_PACKET> steering = peer.NextFrame();
  ASSERT_TRUE(left && right && steering);
  // The error of -0.001 m is negated to +1.
  EXPECT_TRUE(SameFrame(*left, CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {1, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(right->id, 0x18FF4108u);
  EXPECT_EQ(steering->id, 0x18FF4208u);
  EXPECT_EQ(steering->flags, CAN_FLAG_EXTENDED);
  j1939.CloseComms();

  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  j1939.SetNopzTimeout(6000);
  j1939.SetWorkingWindow(0.2);
  j1939.BuildXML(file);
  XMLSNet record;
  ASSERT_TRUE(file.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Kind, 1);
  // This variant saves fixed defaults, not its settings: the 6000 and 0.2 set just before do not
  // reach the record.
  EXPECT_EQ(record.NopzTimeout, 2000u);
  EXPECT_EQ(record.WorkingWindow, 0.0);
}

TEST(SNetSerialFrame, ReaderFindsWholeFramesInAnyPieces)
{
  const BYTE left[8] = {1, 2, 3, 4, 5, 6, 0x78, 8};
  const BYTE right[8] = {9, 10, 11, 12, 13, 14, 0x78, 16};
  // Packet data that looks like the frame's own markers. A reader that looked for marker values
  // without minding their positions would lose its place here.
  const BYTE steering[8] = {0xA5, 0x5A, 0xA6, 0xA7, 0, 0, 0, 0};
  const snet_serial::Frame frame = snet_serial::MakeFrame(left, right, steering);
  std::string one(frame.begin(), frame.end());
  const std::string broken = one.substr(0, 27) + "\x00"; // the end marker is wrong
  struct Case {
    const char* what;
    std::string bytes;
    size_t pieceSize;
    size_t frames;
  };
  // A whole frame has 28 bytes: three packets of eight, a marker before each, and an end marker.
  // The tail that starts at byte 5 has lost its beginning and must be dropped without spoiling the
  // frame after it, and 20 bytes give nothing yet.
  const Case cases[] = {
      {"one frame", one, 28, 1},
      {"byte by byte", one + one, 1, 2},
      {"joined mid-frame", one.substr(5) + one, 7, 1},
      {"noise and a broken frame", std::string("\x01\x02", 2) + broken + one, 64, 1},
      {"half a frame", one.substr(0, 20), 28, 0},
  };
  int seed = 0;
  for (const Case& c : cases) {
    testsupport::LeaveFuzzSeed("snetserialframe", "stream" + std::to_string(seed++), c.bytes);
    snet_serial::SNetSerialFrameReader reader;
    std::vector<snet_serial::Packets> frames;
    // One reader takes all pieces of a stream and has to keep an unfinished frame between calls.
    // Feed adds to the list and does not clear it, so the two frames fed byte by byte are both
    // there at the end.
    for (size_t at = 0; at < c.bytes.size(); at += c.pieceSize) {
      const std::string piece = c.bytes.substr(at, c.pieceSize);
      reader.Feed(reinterpret_cast<const BYTE*>(piece.data()), piece.size(), frames);
    }
    ASSERT_EQ(frames.size(), c.frames) << c.what;
    for (const snet_serial::Packets& p : frames) {
      EXPECT_EQ(p.left[0], 1) << c.what;
      EXPECT_EQ(p.steering[0], 0xA5) << c.what;
      EXPECT_EQ(p.right[7], 16) << c.what;
    }
  }
}

class SNetRS232Test : public ::testing::Test {
protected:
  static constexpr BYTE kPort = 14;
  // Members are built in the order of their declaration, so the line must stay declared before the
  // port name, which needs its path, and the clock and file before the interface.
  SNetRS232Test() : name_(kPort, line_.SlavePath()), snet_(file_, clock_)
  {
    XMLComms comms;
    comms.ConnectionType = L"Serial Cable";
    comms.ComPortNum = kPort;
    comms.BaudRate[0] = 9600;
    snet_.SetSerialParameters(comms);
  }
  // Closes the link while the line and the port name still exist. It also runs after a test that
  // has closed the link already or never got it open.
  ~SNetRS232Test() override { snet_.CloseComms(); }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  testsupport::PtyLine line_;
  testsupport::ScopedComName name_;
  TestRS232 snet_;
};

TEST_F(SNetRS232Test, FramesReachTheNetworkOnTheSerialLine)
{
  dovreltest::SNetSerialPeer peer(line_);
  ASSERT_TRUE(snet_.OpenComms());
  EXPECT_EQ(snet_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(line_.Line().baudRate, 9600u);

  snet_.SendElevationData();
  ASSERT_TRUE(peer.AwaitFrames(1));
  // The markers A5, A6 and A7 stand before the left, right and steering packets, and 5A ends the
  // frame. The serial form has 0x78 in status byte 6 of both elevation packets even with no status
  // set.
  const snet_serial::Frame expected = {0xA5, 0, 0,    0, 0,    0, 0, 0x78, 0, 0xA6, 0, 0, 0, 0,
                                       0,    0, 0x78, 0, 0xA7, 0, 0, 0,    0, 0,    0, 0, 0, 0x5A};
  EXPECT_EQ(snet_.SerialFrame(), expected);
  const snet_serial::Packets first = peer.Frames()[0];
  EXPECT_EQ(first.left[6], 0x78);
  EXPECT_EQ(first.right[6], 0x78);

  // The serial sends skip the CAN sends' zeroing: a stopped machine's error still goes out.
  snet_.SetStopped(true);
  snet_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.012, false);
  snet_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, true);
  snet_.SendSecondaryElevationData();
  snet_.SetCrossTrackError(kFront, 0.25);
  snet_.SendSteeringData();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<snet_serial::Packets> frames = peer.Frames();
        // The cross-track error is set last and each frame carries all three packets, so a frame
        // with 250 in it also holds the right side's changes made before it.
        return !frames.empty() && frames.back().steering[0] == 250;
      },
      10s, 1ms));
  const snet_serial::Packets last = peer.Frames().back();
  EXPECT_EQ(last.right[0], 0xF4);
  EXPECT_EQ(last.right[1], 0xFF);
  // The pzGPS bit 0x01 is added to the 0x78 that is there anyway.
  EXPECT_EQ(last.right[6], 0x79);
  EXPECT_EQ(peer.Dropped(), 0u);
  EXPECT_EQ(peer.Noise(), 0u);

  // Nothing of the serial link shows in the CAN counts and copies, and stationing is not carried.
  snet_.SetStationing(kFront, 12.0);
  // Starting from -1 shows that the call really writes the four zeros.
  int left = -1, right = -1, steering = -1, configuration = -1;
  snet_.GetPacketCounts(left, right, steering, configuration);
  EXPECT_EQ(left + right + steering + configuration, 0);
  EXPECT_EQ(snet_.Identifier(), CString(L"VAra RS232"));
  ASSERT_TRUE(snet_.CloseComms());
  EXPECT_EQ(snet_.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST_F(SNetRS232Test, NoPortNoOpen)
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  // Replaces the fixture's port with a number that has no line. The close below still succeeds
  // although nothing was opened.
  comms.ComPortNum = 77; // nothing behind it
  snet_.SetSerialParameters(comms);
  EXPECT_FALSE(snet_.OpenComms());
  EXPECT_EQ(snet_.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_TRUE(snet_.CloseComms());
}

// The control thread hands frames over while the writer thread writes them.
TEST_F(SNetRS232Test, WriterThreadAgainstTheControlCycle)
{
  dovreltest::SNetSerialPeer peer(line_);
  ASSERT_TRUE(snet_.OpenComms());
  // The cycle number travels as millimetres. Staying below 256 keeps it whole in the field's low
  // byte, which the wait below compares; raising the count past that would need both bytes.
  for (int cycle = 0; cycle < 200; ++cycle) {
    snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, cycle / 1000.0, false);
    snet_.SendElevationData();
    snet_.SetCrossTrackError(kFront, cycle / 1000.0);
    snet_.SendSteeringData();
  }
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<snet_serial::Packets> frames = peer.Frames();
        // Waits for the last value alone. How many of the frames arrive is not checked, just that
        // none arrives damaged.
        return !frames.empty() && frames.back().steering[0] == 199;
      },
      10s, 1ms));
  EXPECT_EQ(peer.Dropped(), 0u) << "no frame was written torn";
  snet_.CloseComms();
}

// The receive thread decodes feedback frames while the control thread writes slopes (which age
// the received one) and sends, and the UI reads the diagnostics.
TEST_F(SNetTest, ReceiveThreadAgainstTheControlCycle)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  snet_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(snet_.OpenComms());
  constexpr int kFrames = 100;
  // Nothing between here and the join may leave the test early, for instance an ASSERT: destroying
  // a thread that has not been joined ends the whole program.
  std::thread network([&] {
    for (int i = 1; i <= kFrames; ++i)
      peer.Send(Feedback(0x32, static_cast<BYTE>(i), 0));
  });
  std::vector<BYTE> sent;
  for (int cycle = 0; cycle < 2000; ++cycle) {
    // Each of these writes ages the received slope while the receive thread may be renewing it.
    // What the getters return is left unchecked, because at this point the slope may be fresh or
    // stale.
    snet_.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, 0.01, false);
    snet_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, false);
    snet_.SendElevationData();
    snet_.GetPacketContents(sent);
    double velocity;
    bool stopped, reversing;
    snet_.GetDiagnosticData(velocity, stopped, reversing);
    snet_.GetCrossSlope();
  }
  // The join makes sure that the frame sent next is the last one.
  network.join();
  // With the control cycle at rest, one more frame shows the receive thread still decoding.
  ASSERT_TRUE(peer.Send(Feedback(0x32, 0xFF, 0x00)));
  // 255 is above every value the network thread sent, which stop at 100, so it can come from the
  // last frame alone. No slope is written after it that could age it.
  EXPECT_TRUE(testsupport::WaitFor([&] { return snet_.GetCrossSlope() == std::tan(255 / 10000.0); }, 10s));
  snet_.CloseComms();
}

TEST_F(SNetTest, FeedbackFramesAsFuzzSeeds)
{
  // The second frame holds FFFF, or -1, and sets the final slope of -0.0001 rad. The last two must
  // leave it alone: one is of another kind, and the other has the right kind but a length of two
  // bytes, too short to hold the slope.
  const tagCAN_PACKET frames[] = {Feedback(0x32, 0x64, 0), Feedback(0x32, 0xFF, 0xFF), Feedback(0x10, 0, 0),
                                  CanFrame(0x47C, 0, 2, {0x32, 0})};
  int n = 0;
  for (const tagCAN_PACKET& frame : frames) {
    // The seed is the packet structure just as it lies in memory, and the counter gives each seed
    // a name of its own.
    testsupport::LeaveFuzzSeed("snetpacket", "frame" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    snet_.Receive(frame);
  }
  EXPECT_DOUBLE_EQ(snet_.GetCrossSlope(), std::tan(-0.0001));
}

} // namespace
