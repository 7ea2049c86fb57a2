// The Power Paver controller's protocol: its three frames as the paver's end of the CAN emulator
// reads them (identifiers, lengths, command words clamped around 500), the steering law from
// leg angles and radii, the pzGPS and 3D-sensor holds and stop frames on the test clock, the
// stopped flag, menus and keypad, the machine-file record, and the link under three threads.
#include "dovrel/machine_controllers/PowerPaver.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the test files are compiled together.
namespace power_paver_test {

using Bytes = std::vector<BYTE>;

// The cast checks no range, so a test can also hand over numbers such as 2 or -1 to show that
// positions which are no elevation point are ignored.
ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

// The vector is exactly dlc bytes long, so comparing it with an expected list checks the frame's
// length as well: 8 bytes for elevation, 4 for steering, 2 for stop.
Bytes DataOf(const tagCAN_PACKET& frame)
{
  return Bytes(frame.data, frame.data + frame.dlc);
}

// The word of `bytes` at `at`, low byte first.
int WordAt(const Bytes& bytes, int at)
{
  // F4 01 gives 0xF4 + 0x01 x 256 = 244 + 256 = 500, the neutral word. `at` is a byte offset with
  // no bounds check, so at + 1 must lie inside the frame: a four-byte steering frame has words at
  // 0 and 2.
  return bytes[at] | (bytes[at + 1] << 8);
}

// Opens the controller's inner parts to the tests: its clock, emulator ports, packet handler and
// the link settings it picked. The protocol itself stays that of the base class.
class TestPaver : public CPowerPaver {
public:
  TestPaver(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CPowerPaver(file)
  {
    // The tests move this clock by hand, so a timeout of 2000 ms is checked to the millisecond
    // without waiting for it.
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Must be called before OpenComms, so that the link comes up on the peer's own ports.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Hands a frame straight to the packet handler on the calling thread, with no bus in between, so
  // its effect can be checked as soon as the call returns.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

struct Counts {
  int elevation = 0, steering = 0, stop = 0;
};

// Takes the three counts in one call. GetPacketCounts fills its arguments in the order elevation,
// steering, stop, which the fields of Counts follow.
Counts CountsOf(CPowerPaver& p)
{
  Counts c;
  p.GetPacketCounts(c.elevation, c.steering, c.stop);
  return c;
}

// Every test gets its own clock, file, peer and controller. The link stays closed until Open is
// called, so tests of settings, menus and the machine file run without a bus.
class PowerPaverTest : public ::testing::Test {
protected:
  PowerPaverTest() : paver_(file_, clock_) {}

  // Opens the link to the peer with both 3D sensors good and every multiplier and gain 1, so a
  // value is its own command.
  void Open(bool unitMultipliers = true)
  {
    // A failed ASSERT leaves this helper but not the test that called it, and it needs a function
    // returning void. That is why the helpers that return a value use EXPECT.
    ASSERT_TRUE(peer_.Bound());
    paver_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(paver_.OpenComms());
    // A bad 3D sensor holds its side at neutral and freezes the steering words, so both are marked
    // good before a test sets values.
    paver_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    paver_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
    if (unitMultipliers) {
      // Elevation alone is set to 1. The steering multipliers keep their default of 50, so with no
      // cross-track error a leg angle of 2.0 gives 2.0 x 50 = 100 and the word 600.
      paver_.SetElevationMultiplierFront(1);
      paver_.SetElevationMultiplierRear(1);
    }
  }

  // Takes the next frame the peer received, in sending order. When none comes, the failure is
  // recorded and an empty packet returned, so the caller's identifier check fails too and the test
  // still runs on.
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // One elevation cycle: the identifiers of what went out (stop frame first when it goes) and the
  // elevation frame's data.
  Bytes ElevationCycle(std::vector<DWORD>* ids = nullptr)
  {
    // One send puts one or two frames on the bus, and both must be taken here: a frame left behind
    // would be read as the answer to the next cycle. The ids are appended, never cleared, so the
    // caller clears the list between cycles or gathers several in it.
    paver_.SendElevationData();
    tagCAN_PACKET frame = Next();
    if (frame.id == CPowerPaver::kStopId) {
      if (ids)
        ids->push_back(frame.id);
      frame = Next();
    }
    if (ids)
      ids->push_back(frame.id);
    EXPECT_EQ(frame.id, CPowerPaver::kElevationId);
    return DataOf(frame);
  }
  // The steering twin of ElevationCycle. A stop frame may come first here too, as both send
  // operations watch for a lost sensor.
  Bytes SteeringCycle(std::vector<DWORD>* ids = nullptr)
  {
    paver_.SendSteeringData();
    tagCAN_PACKET frame = Next();
    if (frame.id == CPowerPaver::kStopId) {
      if (ids)
        ids->push_back(frame.id);
      frame = Next();
    }
    if (ids)
      ids->push_back(frame.id);
    EXPECT_EQ(frame.id, CPowerPaver::kSteeringId);
    return DataOf(frame);
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestPaver paver_;
};

TEST_F(PowerPaverTest, ThreeFramesWithTheirIdentifiersLengthsAndNeutralWords)
{
  // The controller keeps an index for the bit rate, not the rate itself.
  EXPECT_EQ(paver_.BitRate(), 4) << "250 kbit/s";
  EXPECT_TRUE(paver_.ExtendedIds());
  Open();
  EXPECT_EQ(paver_.ControlCommsState(), COMMS_CONNECTED);
  paver_.SendElevationData();
  paver_.SendSteeringData();
  paver_.SendElevationStopPacket();
  paver_.SendSteeringStopPacket();
  struct Expected {
    DWORD id;
    Bytes data;
  };
  // The frames are expected in the order of the four sends above. Nothing has been commanded yet,
  // so the words are all 500, four for elevation and two for steering. Both stop operations send
  // the same identifier and data.
  const Expected expected[] = {{0x18FF4008, {0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01}},
                               {0x18FF4108, {0xF4, 0x01, 0xF4, 0x01}},
                               {0x18FF4208, {0x01, 0x00}},
                               {0x18FF4208, {0x01, 0x00}}};
  for (const Expected& e : expected) {
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, e.id);
    EXPECT_TRUE(frame.flags & CAN_FLAG_EXTENDED);
    EXPECT_EQ(DataOf(frame), e.data);
  }
  const Counts c = CountsOf(paver_);
  EXPECT_EQ(c.elevation, 1);
  EXPECT_EQ(c.steering, 1);
  EXPECT_EQ(c.stop, 2) << "from either stop operation";
  paver_.CloseComms();
  EXPECT_EQ(paver_.ControlCommsState(), COMMS_DISCONNECTED);
  // A frame the closed link cannot write is not counted.
  paver_.SendElevationData();
  // The count stays at the 1 from the first send: it tells frames written, not calls made.
  EXPECT_EQ(CountsOf(paver_).elevation, 1);
}

TEST_F(PowerPaverTest, CommandWordsAreClampedAroundNeutralBeforeNarrowing)
{
  Open();
  struct Case {
    double command;
    int word;
  };
  // The fraction is dropped toward zero, so 123.9 gives 623 and -0.9 gives 500, not 499. Beyond
  // 400 either way the word stays at 900 or 100. Values like 1e12 do not fit an integer word, so
  // the limit has to be applied while the command is still a double; NaN passes no limit and
  // counts as neutral.
  const Case cases[] = {{0.0, 500},
                        {123.9, 623},
                        {-0.9, 500},
                        {400.0, 900},
                        {400.5, 900},
                        {1000.0, 900},
                        {-400.0, 100},
                        {-400.5, 100},
                        {-1000.0, 100},
                        {1e12, 900},
                        {-1e12, 100},
                        {std::numeric_limits<double>::infinity(), 900},
                        {std::numeric_limits<double>::quiet_NaN(), 500}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The fuzz target reads its command out of a frame's eight data bytes.
    tagCAN_PACKET seed = CanFrame(CPowerPaver::kElevationId, CAN_FLAG_EXTENDED, 8, {});
    // A double fills the eight data bytes exactly. The seed is the whole packet structure as raw
    // bytes, so its layout is part of the seed.
    std::memcpy(seed.data, &c.command, sizeof c.command);
    testsupport::LeaveFuzzSeed("othermakerscontroller", "powerpaver" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&seed), sizeof seed));
    paver_.SetImplementElevation(At(3), c.command, false);
    const Bytes data = ElevationCycle();
    EXPECT_EQ(WordAt(data, 0), c.word);
  }
  // The bytes as the paver reads them.
  paver_.SetImplementElevation(At(3), 0.0, false);
  EXPECT_EQ(ElevationCycle()[0], 0xF4);
  // 900 is 0x0384, sent as 84 03; 100 is 0x0064, sent as 64 00. Neutral is sent as F4 01, so both
  // bytes change on the way to either limit.
  paver_.SetImplementElevation(At(3), 400.0, false);
  Bytes data = ElevationCycle();
  EXPECT_EQ(data[0], 0x84);
  EXPECT_EQ(data[1], 0x03);
  paver_.SetImplementElevation(At(3), -400.0, false);
  data = ElevationCycle();
  EXPECT_EQ(data[0], 0x64);
  EXPECT_EQ(data[1], 0x00);
}

TEST_F(PowerPaverTest, ElevationPositionsTakeTheirEndsMultiplierAndGain)
{
  // The unit multipliers are left out, as this test needs different values at the front and the
  // rear to tell the two apart.
  Open(false);
  paver_.SetElevationMultiplierFront(1000);
  paver_.SetElevationMultiplierRear(2000);
  // The gains are percentages. In this controller the raise gain belongs to the front end and the
  // lower gain to the rear, whatever the sign of the command: the -0.2 below still takes the front
  // gain, -0.2 x 1000 x 0.5 = -100.
  EXPECT_TRUE(paver_.SetRaiseElevationValveGain(50));  // front gain 0.5
  EXPECT_TRUE(paver_.SetLowerElevationValveGain(150)); // rear gain 1.5
  EXPECT_EQ(paver_.RaiseElevationValveGain(), 50);
  EXPECT_EQ(paver_.LowerElevationValveGain(), 150);
  paver_.SetImplementElevation(At(3), 0.1, false);  // 0.1 x 1000 x 0.5 = 50
  paver_.SetImplementElevation(At(0), 0.1, false);  // 0.1 x 2000 x 1.5 = 300
  paver_.SetImplementElevation(At(4), -0.2, false); // -100
  paver_.SetImplementElevation(At(1), -0.1, false); // -300
  // The frame holds the words for positions 3, 0, 4 and 1 in that order: front and rear of the
  // left side, then front and rear of the right.
  Bytes data = ElevationCycle();
  EXPECT_EQ(WordAt(data, 0), 550);
  EXPECT_EQ(WordAt(data, 2), 800);
  EXPECT_EQ(WordAt(data, 4), 400);
  EXPECT_EQ(WordAt(data, 6), 200);
  // Positions that are no elevation point change nothing.
  for (int p : {2, 5, 6, -1}) {
    SCOPED_TRACE(p);
    paver_.SetImplementElevation(At(p), 0.3, false);
    EXPECT_EQ(ElevationCycle(), data);
  }
}

TEST_F(PowerPaverTest, SteeringFromLegAnglesAndRadii)
{
  Open();
  // Defaults: cross-track multiplier 800, steering multiplier 50, half track 3.2 m.
  paver_.SetCrossTrackError(Steer(4), -0.1); // kept as +0.1: atan2(0.1, 3.2) x 800 = 24.99
  // At the rear the error counts the other way: +0.1 takes off the 24.99 that -0.1 adds at the
  // front. So a leg angle of 2.0 gives 100 + 24.99 = 124.99, cut to 124, at the front and 100 -
  // 24.99 = 75.01, cut to 75, at the rear.
  paver_.SetCrossTrackError(Steer(5), 0.1);
  struct Case {
    const char* what;
    bool reversing;
    bool radius;
    int position;
    double input;
    int at; // byte of the word
    int word;
  };
  // With a radius the command is the multiplier over the radius, and the cross-track error counts
  // directly instead of through atan2. At 0.5 that is 50 / 0.5 = 100, plus 0.1 x 800 = 80 at the
  // front (180) and minus 80 at the rear (20). A radius of 0 means straight ahead and is not
  // divided by, which leaves the 80. Reversing turns the sign of the input but not of the
  // cross-track part: -100 + 80 = -20.
  const Case cases[] = {
      {"front leg angle", false, false, 4, 2.0, 0, 500 + 124},
      {"rear leg angle", false, false, 5, 2.0, 2, 500 + 75},
      {"front leg angle reversing", true, false, 4, 2.0, 0, 500 - 75},
      {"front radius 0: cross-track alone", false, true, 1, 0.0, 0, 500 + 80},
      {"front radius", false, true, 1, 0.5, 0, 500 + 180},
      {"rear radius", false, true, 0, 0.5, 2, 500 + 20},
      {"front radius reversing", true, true, 1, 0.5, 0, 500 - 20},
      {"front huge radius command", false, true, 1, 1e-12, 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reversing is set before the input, because the input is kept with its sign already turned.
    paver_.SetReversing(c.reversing);
    if (c.radius)
      paver_.SetSteerRadius(Steer(c.position), c.input);
    else
      paver_.SetLegAngle(Steer(c.position), c.input);
    EXPECT_EQ(WordAt(SteeringCycle(), c.at), c.word);
    double in[5];
    bool stopped = false, reversing = false;
    paver_.GetDiagnosticData(in[0], in[1], in[2], in[3], in[4], stopped, reversing);
    // The front input is the first diagnostic value and the rear input the third.
    EXPECT_EQ(in[c.at == 0 ? 0 : 2], c.reversing ? -c.input : c.input) << "the input kept, sign-corrected";
    EXPECT_EQ(reversing, c.reversing);
  }
  paver_.SetReversing(false);
  // Both radii: the first to the rear, the second to the front.
  paver_.SetLeftAndRightRadii(0.5, 1.0);
  Bytes data = SteeringCycle();
  // Rear: 50 / 0.5 - 80 = 20. Front: 50 / 1.0 + 80 = 130.
  EXPECT_EQ(WordAt(data, 2), 520);
  EXPECT_EQ(WordAt(data, 0), 630);
  // Positions that are no steering end change nothing.
  for (int p : {2, 3, 6}) {
    SCOPED_TRACE(p);
    paver_.SetLegAngle(Steer(p), 3.0);
    paver_.SetSteerRadius(Steer(p), 0.1);
    paver_.SetCrossTrackError(Steer(p), 5.0);
    EXPECT_EQ(SteeringCycle(), data);
  }
  // Leg angles belong to positions 4 and 5, radii to 0 and 1. An end named by the other kind's
  // number is ignored, so these four calls change nothing.
  paver_.SetLegAngle(Steer(0), 3.0);
  paver_.SetLegAngle(Steer(1), 3.0);
  paver_.SetSteerRadius(Steer(4), 0.1);
  paver_.SetSteerRadius(Steer(5), 0.1);
  EXPECT_EQ(SteeringCycle(), data);
}

TEST_F(PowerPaverTest, LostPzGPSHoldsItsSideThenStopsAndATimeoutOfZeroNeverDoes)
{
  Open();
  // The left side alone uses pzGPS, which leaves the right side's words as a control.
  paver_.SetUsingpzGPS(true, false);
  paver_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  const DWORD timeouts[] = {2000, 0};
  for (DWORD timeout : timeouts) {
    SCOPED_TRACE(timeout);
    paver_.SetNopzTimeout(timeout);
    paver_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
    // The values are set again in both passes, since the first pass leaves the left side's words
    // at neutral.
    for (int p : {3, 0, 4, 1})
      paver_.SetImplementElevation(At(p), 100.0, false);
    std::vector<DWORD> ids;
    EXPECT_EQ(WordAt(ElevationCycle(&ids), 0), 600);
    paver_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
    // One millisecond short of the timeout: the left side is already at neutral, but no stop frame
    // goes yet. With a timeout of 0 there is no hold either, and the last words, 600, stay in the
    // frame.
    clock_.Advance(1999);
    ids.clear();
    Bytes data = ElevationCycle(&ids);
    EXPECT_EQ(ids.size(), 1u) << "no stop frame";
    const int held = timeout == 0 ? 600 : 500;
    EXPECT_EQ(WordAt(data, 0), held);
    EXPECT_EQ(WordAt(data, 2), held);
    EXPECT_EQ(WordAt(data, 4), 600) << "side 1 uses no pzGPS";
    // Now exactly 2000 ms have passed, and the limit itself already counts as expired.
    clock_.Advance(1);
    ids.clear();
    data = ElevationCycle(&ids);
    if (timeout == 0) {
      EXPECT_EQ(ids, std::vector<DWORD>({CPowerPaver::kElevationId}));
      EXPECT_EQ(WordAt(data, 0), 600);
    } else {
      EXPECT_EQ(ids, std::vector<DWORD>({CPowerPaver::kStopId, CPowerPaver::kElevationId}))
          << "the stop frame first, the elevation frame still follows";
      // The stop frame goes on every cycle while the loss lasts.
      ids.clear();
      clock_.Advance(100);
      ElevationCycle(&ids);
      EXPECT_EQ(ids.size(), 2u);
    }
  }
  // A side that does not use pzGPS is never held for it.
  paver_.SetUsingpzGPS(false, false);
  // The timeout goes back to 2000, as the 0 of the last pass would keep the hold and the stop
  // frame away by itself.
  paver_.SetNopzTimeout(2000);
  paver_.SetImplementElevation(At(3), 100.0, false);
  std::vector<DWORD> ids;
  EXPECT_EQ(WordAt(ElevationCycle(&ids), 0), 600);
  EXPECT_EQ(ids.size(), 1u);
}

TEST_F(PowerPaverTest, Bad3DSensorHoldsItsSideAndTheSteeringThenStops)
{
  Open();
  for (int p : {3, 0, 4, 1})
    paver_.SetImplementElevation(At(p), 50.0, false);
  paver_.SetLegAngle(Steer(4), 2.0); // 600
  ElevationCycle();
  // This cycle matters beyond its check: the words sent here, with both sensors good, are the ones
  // the controller repeats during the hold.
  const Bytes good = SteeringCycle();
  EXPECT_EQ(WordAt(good, 0), 600);

  // One bad sensor holds the elevation of its own side alone, but the steering as a whole, since
  // steering has no sides.
  paver_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  paver_.SetLegAngle(Steer(4), 4.0); // 700, not sent while a sensor is bad
  clock_.Advance(1999);
  std::vector<DWORD> ids;
  Bytes data = ElevationCycle(&ids);
  EXPECT_EQ(WordAt(data, 0), 550);
  EXPECT_EQ(WordAt(data, 4), 500);
  EXPECT_EQ(WordAt(data, 6), 500);
  EXPECT_EQ(SteeringCycle(&ids), good) << "the words last sent with both sensors good";
  // The list was not cleared between the two cycles, so it holds one elevation and one steering
  // frame.
  EXPECT_EQ(ids.size(), 2u) << "no stop frame yet";

  clock_.Advance(1);
  ids.clear();
  ElevationCycle(&ids);
  EXPECT_EQ(ids, std::vector<DWORD>({CPowerPaver::kStopId, CPowerPaver::kElevationId}));
  ids.clear();
  data = SteeringCycle(&ids);
  EXPECT_EQ(ids, std::vector<DWORD>({CPowerPaver::kStopId, CPowerPaver::kSteeringId}));
  // One stop frame came from the elevation cycle and one from the steering cycle.
  EXPECT_EQ(CountsOf(paver_).stop, 2);

  // Good again: the new words go out and are held from now on.
  paver_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  // The leg angle is given again once the sensor is good: 4.0 x 50 = 200, so 700.
  paver_.SetLegAngle(Steer(4), 4.0);
  ElevationCycle();
  EXPECT_EQ(WordAt(SteeringCycle(), 0), 700);
  // Steering stopped: the held words go back into the frame.
  paver_.SetSteeringStopped(true);
  paver_.SetLegAngle(Steer(4), -4.0);
  // The -4.0 would give 500 - 200 = 300; the word last sent, 700, goes out in its place.
  EXPECT_EQ(WordAt(SteeringCycle(), 0), 700);
}

TEST_F(PowerPaverTest, StoppedSendsAndShowsFourNeutralWords)
{
  Open();
  paver_.SetImplementElevation(At(3), 100.0, false);
  paver_.SetImplementElevation(At(1), -100.0, false);
  paver_.SetLegAngle(Steer(5), 2.0);
  paver_.SetStopped(true);
  std::vector<unsigned char> contents;
  // The contents are 16 bytes, eight for each frame, with the four that steering does not use at
  // zero. Being stopped neutralises elevation only: the rear steering word stays 58 02, which is
  // 600 from 2.0 x 50.
  paver_.GetPacketContents(contents);
  ASSERT_EQ(contents.size(), 16u);
  const Bytes neutral = {0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01};
  EXPECT_EQ(Bytes(contents.begin(), contents.begin() + 8), neutral) << "before any send";
  EXPECT_EQ(Bytes(contents.begin() + 8, contents.end()), Bytes({0xF4, 0x01, 0x58, 0x02, 0, 0, 0, 0}));
  EXPECT_EQ(ElevationCycle(), neutral);
  // The neutral words stay in the frame until the next value for the position.
  paver_.SetStopped(false);
  // Only position 3 gets a new value. Position 1 had -100 before the stop and still reads 500, so
  // stopping overwrites the old commands rather than masking them.
  paver_.SetImplementElevation(At(3), 100.0, false);
  const Bytes data = ElevationCycle();
  EXPECT_EQ(WordAt(data, 0), 600);
  EXPECT_EQ(WordAt(data, 6), 500);
  // Nothing the bus delivers changes a frame.
  paver_.Receive(CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ElevationCycle(), data);
}

TEST_F(PowerPaverTest, MenuEntryAndKeypadOfTheLossTimeout)
{
  std::vector<MenuTree> menus;
  // The return value is the next free identifier. The entry's number is used up even when no entry
  // is added, so the numbers that follow do not shift.
  EXPECT_EQ(paver_.GetControlMenuIDs(100, menus), 101);
  EXPECT_TRUE(menus.empty()) << "pzGPS used on neither side";
  paver_.SetUsingpzGPS(false, true);
  EXPECT_EQ(paver_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[0].groupText, CString(L"pzGPS"));
  EXPECT_TRUE(menus[0].children.empty());

  struct Case {
    DWORD before;
    const wchar_t* shown;
    const wchar_t* typed;
    int result;
    DWORD after;
    bool changed;
  };
  // The keypad works in whole seconds, the controller in milliseconds: 2999 is shown as 2, and 3
  // typed becomes 3000. A text that is no number or a cancel keeps the old value, and `changed` is
  // set only when the stored timeout really differs, so -1 over 0 reports nothing.
  const Case cases[] = {{2000, L"2", L"5", IDOK, 5000, true},  {2999, L"2", L"3", IDOK, 3000, true},
                        {2000, L"2", L"x", IDOK, 2000, false}, {2000, L"2", L"7", IDCANCEL, 2000, false},
                        {2000, L"2", L"0", IDOK, 0, true},     {0, L"0", L"-1", IDOK, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    paver_.SetNopzTimeout(c.before);
    CWnd* window = nullptr;
    UINT result = 0;
    ASSERT_TRUE(paver_.MenuRequest(100, &window, nullptr, 0, result));
    // The window is asked for anew on each pass and not touched after EndMenuRequest, which
    // finishes with it.
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->m_text, CString(c.shown));
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(paver_.EndMenuRequest(100, c.result, changed));
    EXPECT_EQ(paver_.NopzTimeout(), c.after);
    EXPECT_EQ(changed, c.changed);
  }
  CWnd* window = nullptr;
  UINT result = 0;
  bool changed = false;
  // Just the identifier handed out as 100 is answered; the numbers on either side of it are
  // refused.
  EXPECT_FALSE(paver_.MenuRequest(101, &window, nullptr, 0, result));
  EXPECT_FALSE(paver_.EndMenuRequest(99, IDOK, changed));
  // Ending without an open keypad changes nothing.
  EXPECT_TRUE(paver_.EndMenuRequest(100, IDOK, changed));
  EXPECT_FALSE(changed);
}

TEST_F(PowerPaverTest, MissingRecordGivesTheRecordDefaults)
{
  EXPECT_DOUBLE_EQ(paver_.TrackLength(), 6.4) << "the constructor's half track of 3.2";
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  // Both settings are moved off their defaults first, so the checks below show that reading a file
  // without the record resets them rather than leaving them alone.
  paver_.SetNopzTimeout(9000);
  paver_.SetSteeringMultiplierFront(7);
  paver_.UpdateParametersFromXML(empty);
  // The record's default is a full track of 3.2, while the constructor starts with a half track of
  // 3.2. Loading such a file therefore halves the length from 6.4 to 3.2.
  EXPECT_DOUBLE_EQ(paver_.TrackLength(), 3.2);
  EXPECT_EQ(paver_.NopzTimeout(), 2000u);
  EXPECT_EQ(paver_.SteeringMultiplierFront(), 50);
  EXPECT_EQ(paver_.CrossTrackMultiplierRear(), 800);
  EXPECT_EQ(paver_.ElevationMultiplierFront(), 1500);
  EXPECT_EQ(paver_.RaiseElevationValveGain(), 100);
}

TEST_F(PowerPaverTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestPaver saved(first, clock_);
    // Front and rear get different numbers, so a swapped pair would show. The fractions 0.75 and
    // 1.25 are exact in binary, which lets the checks below compare without a tolerance.
    saved.SetNopzTimeout(3000);
    saved.SetTrackLength(5.0);
    saved.SetElevationMultiplierFront(1200);
    saved.SetElevationMultiplierRear(800);
    saved.SetCrossTrackMultiplierFront(700);
    saved.SetCrossTrackMultiplierRear(1400);
    saved.SetSteeringMultiplierFront(25);
    saved.SetSteeringMultiplierRear(75);
    saved.SetSteeringGainRear(0.75);
    saved.SetCrossTrackGainFront(1.25);
    saved.SetLowerElevationValveGain(125);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  EXPECT_NE(written.find(L"Power Paver"), std::wstring::npos);
  TestPaver loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.TrackLength(), 5.0);
  EXPECT_EQ(loaded.ElevationMultiplierFront(), 1200);
  EXPECT_EQ(loaded.ElevationMultiplierRear(), 800);
  EXPECT_EQ(loaded.CrossTrackMultiplierFront(), 700);
  EXPECT_EQ(loaded.CrossTrackMultiplierRear(), 1400);
  EXPECT_EQ(loaded.SteeringMultiplierFront(), 25);
  EXPECT_EQ(loaded.SteeringMultiplierRear(), 75);
  EXPECT_EQ(loaded.SteeringGainRear(), 0.75);
  EXPECT_EQ(loaded.CrossTrackGainFront(), 1.25);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 125);
  XMLPowerPaver record;
  ASSERT_TRUE(first.ExtractRecord(record));
  // The cross-track gain used with radii is a field of its own: setting the front gain to 1.25
  // above leaves it at 1.0.
  EXPECT_EQ(record.Multipliers.InRadiusCrossTrackGainFront, 1.0);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  // Writing over the record already there leaves the file as it was.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
}

TEST_F(PowerPaverTest, IdentityAndFixedAnswers)
{
  EXPECT_EQ(paver_.Identifier(), CString(L"PowerPaver"));
  EXPECT_EQ(CPowerPaver::StaticIdentifier(), CString(L"PowerPaver"));
  EXPECT_EQ(paver_.StringID(), 15652u);
  EXPECT_TRUE(paver_.FrontAndRearControl());
  EXPECT_TRUE(paver_.CanDoSteerinGain());
  EXPECT_FALSE(paver_.AllowSteeringGainSet());
  EXPECT_TRUE(paver_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(paver_.RaiseLowerIsFrontRear());
  EXPECT_FALSE(paver_.SeparateOffsetRaiseAndLower());
  EXPECT_FALSE(paver_.CanDoSideShift());
  EXPECT_FALSE(paver_.SetSlopeValveGain(5));
  EXPECT_EQ(paver_.WorkingWindow(), 0.0);
  EXPECT_EQ(paver_.RadiusForwardPosition(), 0.0);
  EXPECT_EQ(paver_.ControlCommsState(), COMMS_DISCONNECTED);
  // The length is halved when stored and doubled when read, and comes back unchanged.
  paver_.SetTrackLength(4.0);
  EXPECT_EQ(paver_.TrackLength(), 4.0);
}

// The machine thread sends every cycle while the receive thread takes the paver's frames and the
// UI thread reads the page's bytes and edits a multiplier: no frame is ever sent or shown half
// patched.
TEST_F(PowerPaverTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  constexpr int kCycles = 2000;
  std::atomic<bool> done{false};
  auto valid = [](BYTE low, BYTE high) {
    // The commands switch between the two limits, 0x0064 and 0x0384, whose bytes both differ. A
    // half-written word would read 0x0084 = 132 or 0x0364 = 868, which neither value allows.
    const int word = low | (high << 8);
    return word == 100 || word == 900;
  };
  // Both words are put at a limit before the threads start; the neutral 500 would otherwise count
  // as torn.
  paver_.SetImplementElevation(At(3), 1000.0, false);
  paver_.SetLegAngle(Steer(4), 1000.0);
  std::thread box([&] {
    // The identifiers run from 0x18FF0000 to 0x18FF0006, none of them one the controller sends, so
    // they only keep the receive thread busy.
    for (int i = 0; i < kCycles && !done; ++i)
      peer_.Send(CanFrame(0x18FF0000 + (i % 7), CAN_FLAG_EXTENDED, 8, {BYTE(i), 2, 3, 4}));
  });
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<unsigned char> contents;
    while (!done) {
      paver_.GetPacketContents(contents);
      if (!valid(contents[0], contents[1]) || !valid(contents[8], contents[9]))
        ++torn;
      int counts[3];
      paver_.GetPacketCounts(counts[0], counts[1], counts[2]);
      // Writes the value already set: the setter runs against the sending thread, but the words
      // stay at the limits.
      paver_.SetElevationMultiplierFront(1);
    }
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        // The thread ends only when sending is over and no frame is waiting, so frames still on
        // their way when `done` is set are checked too.
        if (done)
          return;
        continue;
      }
      if ((frame->id == CPowerPaver::kElevationId || frame->id == CPowerPaver::kSteeringId) &&
          !valid(frame->data[0], frame->data[1]))
        ++tornOnTheBus;
    }
  });
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    clock_.Advance(100);
    // The sign changes every cycle, so each send follows a change of both bytes. The leg angle
    // gives 1000 x 50 = 50000 and is clamped like the elevation.
    const double v = cycle % 2 ? 1000.0 : -1000.0;
    paver_.SetImplementElevation(At(3), v, false);
    paver_.SendElevationData();
    paver_.SetLegAngle(Steer(4), v);
    paver_.SendSteeringData();
  }
  // Set before the joins, since the page and bus threads run until they see it.
  done = true;
  box.join();
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  // Every cycle's elevation frame was written, so the checks above did not pass merely because
  // frames were missing.
  EXPECT_EQ(CountsOf(paver_).elevation, kCycles);
  paver_.CloseComms();
}

} // namespace power_paver_test
