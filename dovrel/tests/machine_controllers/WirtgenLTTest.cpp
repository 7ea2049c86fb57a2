// The Wirtgen slope and elevation interface: the elevation and cross-slope words, the four frames
// of a cycle through the CAN emulator with the test as the machine, the stop condition on a lost
// 3D sensor and a lost pzGPS on the test clock, the slope and status frames, the cab menu, the
// record, the page on a headless screen and the frames under three threads.
#include "dovrel/machine_controllers/WirtgenLT.h"

#include "dovrel/machine_controllers/WirtgenLTDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemrin/tests/MachineFileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace wirtgen_lt_test {

using Bytes = dovreltest::FrameBytes;
using dovreltest::DataOf;

// Gives the tests a way past the link: the clock and the port base can be replaced, and a received
// frame can be handed straight to the decoder on the calling thread. Tests of words, slopes and
// records therefore run with the link closed, and only the cycle and thread tests call OpenComms.
class TestLT : public CWirtgenLT {
public:
  TestLT(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CWirtgenLT(file)
  {
    // The time-outs run on the test's clock, so time passes only where a test calls Set or
    // Advance. The clock must outlive the controller.
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Has to come before OpenComms, as Open does it, so that the controller opens on the ports of
  // the test's own peer.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  DWORD Acceptance() const { return m_acceptanceFilter1; }
  int BitRate() const { return m_bitRate; }
  // A send with either 3D sensor not good goes out as stopped, so a test that expects a live word
  // calls this first.
  void AllGood()
  {
    Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  }
};

// The members' order matters: the clock, the file and the peer are built before the controller
// that uses them and destroyed after it.
class WirtgenLTTest : public ::testing::Test {
protected:
  // The clock starts at 10000, so a tick of 0 lies 10 s back, further than the 2000 ms time-outs
  // used here.
  WirtgenLTTest() : lt_(file_, clock_) { clock_.Set(10000); }

  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    lt_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(lt_.OpenComms());
  }
  // A missing frame is recorded as a failure and read as an all-zero packet, so the test goes on
  // comparing instead of reading an empty optional.
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // One cycle as the machine reads it: left elevation, left error, right elevation, right error.
  struct Cycle {
    tagCAN_PACKET leftElevation, leftError, rightElevation, rightError;
  };
  Cycle SendCycle()
  {
    lt_.SendElevationData();
    // A braced list is evaluated from left to right, so the four calls fill the members in the
    // order the frames arrive. The arguments of an ordinary function call would have no such
    // order.
    Cycle c{Next(), Next(), Next(), Next()};
    return c;
  }
  // The elevation word is in bytes 1 and 2, high byte first. The cast restores the sign: 01 F4 is
  // 500 and D8 F1 is -9999.
  static int Word(const tagCAN_PACKET& f) { return static_cast<int16_t>((f.data[1] << 8) | f.data[2]); }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestLT lt_;
};

TEST_F(WirtgenLTTest, ElevationAndCrossSlopeWords)
{
  EXPECT_EQ(lt_.BitRate(), 5);
  EXPECT_EQ(lt_.Acceptance(), 0x96u);
  // The rows build on each other, because one controller runs them all and a side that is not
  // addressed keeps its word. In the second row the right side still shows the 500 of the first,
  // so rows cannot be reordered or removed alone.
  struct Case {
    const char* what;
    ImplementControlPosition position;
    double value;
    Bytes left, right;
  } cases[] = {
      {"both", IMPLEMENT_CONTROL_MAIN, 0.05, {1, 0x01, 0xF4, 0, 0, 0, 0, 0}, {1, 0x01, 0xF4, 0, 0, 0, 0, 0}},
      {"2.0 clamps", IMPLEMENT_CONTROL_LEFT, 2.0, {1, 0x27, 0x0F, 0, 0, 0, 0, 0}, {1, 0x01, 0xF4, 0, 0, 0, 0, 0}},
      {"-2.0 clamps", IMPLEMENT_CONTROL_REAR, -2.0, {1, 0x27, 0x0F, 0, 0, 0, 0, 0}, {1, 0xD8, 0xF1, 0, 0, 0, 0, 0}},
      {"front is left", IMPLEMENT_CONTROL_FRONT, -0.0001, {1, 0xFF, 0xFF, 0, 0, 0, 0, 0}, {1, 0xD8, 0xF1, 0, 0, 0, 0, 0}},
      {"other ignored", static_cast<ImplementControlPosition>(5), 1.0, {1, 0xFF, 0xFF, 0, 0, 0, 0, 0},
       {1, 0xD8, 0xF1, 0, 0, 0, 0, 0}},
      {"not a number is 0", IMPLEMENT_CONTROL_RIGHT, std::nan(""), {1, 0xFF, 0xFF, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  // The word is the value times 10000, held to -9999..9999: 0.05 gives 500 (01 F4), 2.0 gives
  // 20000 and is held at 9999 (27 0F), -0.0001 gives -1 (FF FF). The main position writes both
  // sides, front and left the left one, rear and right the right one.
  for (const Case& c : cases) {
    lt_.SetImplementElevation(c.position, c.value, false);
    EXPECT_EQ(DataOf(lt_.FrameCopy(CWirtgenLT::FRAME_LEFT_ELEVATION)), c.left) << c.what;
    EXPECT_EQ(DataOf(lt_.FrameCopy(CWirtgenLT::FRAME_RIGHT_ELEVATION)), c.right) << c.what;
  }
  lt_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 1.0, false); // tan 1 x 10000 is above the limit
  lt_.SetImplementCrossSlope(IMPLEMENT_CONTROL_FRONT, -1.0, false); // ignored for slopes
  // The cross-slope is in bytes 3 and 4 of the same frame. Had the front position been taken for a
  // slope, -1.0 would have been held at -9999 and these bytes would read D8 F1.
  EXPECT_EQ(DataOf(lt_.FrameCopy(CWirtgenLT::FRAME_LEFT_ELEVATION))[3], 0x27);
  EXPECT_EQ(DataOf(lt_.FrameCopy(CWirtgenLT::FRAME_LEFT_ELEVATION))[4], 0x0F);
  // The main position sets both sides and the right one is then zeroed, so the checks below show
  // that the second call left the left side alone.
  lt_.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, -0.1, false);
  lt_.SetImplementCrossSlope(IMPLEMENT_CONTROL_RIGHT, 0.0, false);
  // tan(-0.1) x 10000 is about -1003.3, and the cast cuts towards zero.
  const int expected = static_cast<int>(std::tan(-0.1) * 10000); // -1003
  EXPECT_EQ(static_cast<int16_t>((lt_.FrameCopy(CWirtgenLT::FRAME_LEFT_ELEVATION).data[3] << 8) |
                                 lt_.FrameCopy(CWirtgenLT::FRAME_LEFT_ELEVATION).data[4]),
            expected);
  EXPECT_EQ(DataOf(lt_.FrameCopy(CWirtgenLT::FRAME_RIGHT_ELEVATION))[3], 0);
}

TEST_F(WirtgenLTTest, CycleSendsFourFramesAndStopsWhenStopped)
{
  Open();
  lt_.AllGood();
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  Cycle c = SendCycle();
  // The right side was never sent yet, so it is not good when the left one goes out.
  EXPECT_EQ(Word(c.leftElevation), 0);
  // Byte 2 of the error frame is the stop flag. The left side goes out first and is stopped by the
  // unsent right side; by the time the right side is sent, the left has had its good send, so its
  // flag is clear.
  EXPECT_EQ(c.leftError.data[2], 1);
  EXPECT_EQ(c.rightError.data[2], 0);
  // The elevation is given again before the cycle that expects 500, because the first cycle sent
  // the left word as 0; the test does not count on a stopped word coming back by itself.
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  c = SendCycle();
  // Both frames of a side share one identifier, 0x2D0 for the left and 0x2D1 for the right. The
  // length (7 or 3) and the first byte (1 or 5) tell elevation from error.
  EXPECT_EQ(c.leftElevation.id, 0x2D0u);
  EXPECT_EQ(c.leftElevation.dlc, 7);
  EXPECT_EQ(c.leftError.id, 0x2D0u);
  EXPECT_EQ(c.leftError.dlc, 3);
  EXPECT_EQ(c.rightElevation.id, 0x2D1u);
  EXPECT_EQ(c.rightError.id, 0x2D1u);
  EXPECT_EQ(Word(c.leftElevation), 500);
  EXPECT_EQ(Word(c.rightElevation), 500);
  EXPECT_EQ(c.leftError.data[0], 5);
  EXPECT_EQ(c.leftError.data[2], 0);
  EXPECT_EQ(c.rightError.data[2], 0);

  // Both sensors are still good here, so the zero words and the stop flags come from SetStopped
  // alone.
  lt_.SetStopped(true);
  c = SendCycle();
  EXPECT_EQ(Word(c.leftElevation), 0);
  EXPECT_EQ(Word(c.rightElevation), 0);
  EXPECT_EQ(c.leftError.data[2], 1);
  EXPECT_EQ(c.rightError.data[2], 1);
  int counts[6];
  lt_.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  // The first four counters are for the frames sent: three cycles of four frames make 12.
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 12);
  lt_.CloseComms();
  lt_.SetStopped(false);
  lt_.SendElevationData(); // refused: not counted
  lt_.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  // Each cycle adds one to this counter, so the refused fourth cycle would have made it 4.
  EXPECT_EQ(counts[0], 3);
}

TEST_F(WirtgenLTTest, Lost3DSensorStopsBothSidesAtOnceUntilBothWereGoodAgain)
{
  Open();
  lt_.AllGood();
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  // Gives each side its first good send. Without it the next cycle would show a left stop for the
  // reason seen in the first cycle of the test above, not for the lost sensor.
  SendCycle();
  lt_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  // No time passes between the loss and this cycle: a lost 3D sensor stops the sends without
  // waiting for a time-out.
  Cycle c = SendCycle();
  EXPECT_EQ(Word(c.leftElevation), 0) << "the left side stops too, at once";
  EXPECT_EQ(c.leftError.data[2], 1);
  EXPECT_EQ(c.rightError.data[2], 1);

  // Within 2 s of the loss both sides were still good at their sends: the stop ends as soon as
  // the sensor is back.
  lt_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  c = SendCycle();
  EXPECT_EQ(Word(c.leftElevation), 500);
  EXPECT_EQ(c.rightError.data[2], 0);

  // Lost for longer: the right side is not good at its last send, so the left send of the next
  // cycle still stops; the cycle after it is clear.
  lt_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  SendCycle();
  // The loss is now 2000 ms old, so the next right send is the one that marks the right side as
  // not good.
  clock_.Advance(2000);
  SendCycle();
  lt_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  c = SendCycle();
  // The left send comes before the right one, so it still goes by the right side's result from the
  // previous cycle. The right send of this same cycle finds the sensor back and is clear already.
  EXPECT_EQ(c.leftError.data[2], 1);
  EXPECT_EQ(c.rightError.data[2], 0);
  lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  c = SendCycle();
  EXPECT_EQ(c.leftError.data[2], 0);
  EXPECT_EQ(Word(c.leftElevation), 500);
  lt_.CloseComms();
}

// Losing the pzGPS fix has two stages on the side that uses it: a zero word with a clear stop flag
// until the time-out, then the stop flag, which reaches the other side one cycle later. A time-out
// of 0 switches both stages off.
TEST_F(WirtgenLTTest, LostPzGPSZeroesTheWordForTheTimeOutThenStops)
{
  struct Case {
    const char* what;
    DWORD timeout;
    bool lpsTracking; // the fix comes through SetLPSTracking instead of SetpzGPSOn
  } cases[] = {{"pzGPS", 2000, false}, {"LPS tracking", 2000, true}, {"no supervision", 0, false}};
  // Each case has its own peer and controller, so no hold or stop carries over. The clock is
  // shared and simply runs on, as only differences in time count.
  for (const Case& k : cases) {
    dovreltest::ControllerBusPeer peer;
    ASSERT_TRUE(peer.Bound());
    TestLT lt(file_, clock_);
    lt.UsePortBase(peer.PortBase());
    ASSERT_TRUE(lt.OpenComms());
    lt.AllGood();
    // Only the right side uses pzGPS, which leaves the left one to show what an unaffected side
    // sends.
    lt.SetUsingpzGPS(false, true);
    lt.SetNopzTimeout(k.timeout);
    auto fix = [&](bool on) {
      if (k.lpsTracking)
        lt.SetLPSTracking(IMPLEMENT_CONTROL_RIGHT, on);
      else
        lt.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, on);
    };
    // Returns the frames in sending order: 0 left elevation, 1 left error, 2 right elevation, 3
    // right error. The elevation is set before each send, so a zero word comes from the hold and
    // not from an old command.
    auto cycle = [&] {
      lt.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
      lt.SendElevationData();
      std::vector<tagCAN_PACKET> f;
      for (int i = 0; i < 4; ++i)
        f.push_back(peer.NextFrame().value_or(tagCAN_PACKET{}));
      return f;
    };
    fix(true);
    // A cycle with the fix present gives the time-out its starting point; the 1999 ms below are
    // measured from here.
    cycle();
    fix(false);
    clock_.Advance(1999);
    std::vector<tagCAN_PACKET> f = cycle();
    if (k.timeout == 0) {
      EXPECT_EQ(Word(f[2]), 500) << k.what << ": never held";
      // Even 100 s without a fix raise no stop when the time-out is 0.
      clock_.Advance(100000);
      f = cycle();
      EXPECT_EQ(f[3].data[2], 0) << k.what;
      continue;
    }
    EXPECT_EQ(Word(f[2]), 0) << k.what << ": held within the time-out";
    EXPECT_EQ(Word(f[0]), 500) << k.what << ": the left side does not use pzGPS";
    EXPECT_EQ(f[3].data[2], 0) << k.what;
    // Brings the loss to exactly 2000 ms. The limit belongs to the stop: 1999 ms is still held,
    // 2000 ms is not.
    clock_.Advance(1);
    f = cycle();
    EXPECT_EQ(f[3].data[2], 1) << k.what << ": then the side stops";
    // The left frames of the cycle before had gone out ahead of the right side's stop, so the left
    // flag is looked at one cycle later.
    f = cycle();
    EXPECT_EQ(f[1].data[2], 1) << k.what << ": and with it the other side";
    fix(true);
    // The first cycle with the fix back clears the right side, and only the second lets the left
    // send see that, so the first one's frames are dropped.
    cycle();
    f = cycle();
    EXPECT_EQ(f[1].data[2], 0) << k.what;
    EXPECT_EQ(Word(f[2]), 500) << k.what;
  }
}

TEST_F(WirtgenLTTest, SlopeAndStatusFrames)
{
  // The variables start at values that differ from the expected ones, so a call that left them
  // unwritten would fail the checks.
  double slope = 1.0;
  bool error = false;
  lt_.GetSlope(slope, error);
  EXPECT_EQ(slope, 0.0);
  EXPECT_TRUE(error) << "an error until the first slope frame";
  std::vector<CSlopeSensor*> sensors;
  lt_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 1u);
  // The sensor is found whatever name is passed, and it is the same object that the list gives.
  EXPECT_EQ(lt_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"x", SLOPE_MOUNT_IMPLEMENT), sensors[0]);

  // Kind byte 02 carries a slope in bytes 1 and 2, high byte first, in ten-thousandths: 03 E8 is
  // 1000, so 0.1, and its arc tangent is the angle in radians.
  lt_.Receive(CanFrame(0x096, 0, 3, {0x02, 0x03, 0xE8}));
  lt_.GetSlope(slope, error);
  EXPECT_DOUBLE_EQ(slope, std::atan(0.1));
  EXPECT_FALSE(error);
  double shown = 0.0;
  // The decoded slope also goes to the slope sensor, so both ways of asking must agree.
  ASSERT_TRUE(sensors[0]->GetSlope(shown));
  EXPECT_DOUBLE_EQ(shown, std::atan(0.1));
  lt_.Receive(CanFrame(0x096, 0, 3, {0x02, 0xFC, 0x18})); // -1000
  lt_.GetSlope(slope, error);
  EXPECT_DOUBLE_EQ(slope, std::atan(-0.1));
  // Kind byte 05 is a status: it raises the error and leaves the slope, while a slope frame clears
  // the error again.
  lt_.Receive(CanFrame(0x096, 0, 8, {0x05, 0x11, 0x22}));
  lt_.GetSlope(slope, error);
  EXPECT_TRUE(error);
  EXPECT_DOUBLE_EQ(slope, std::atan(-0.1)) << "the slope stays";
  lt_.Receive(CanFrame(0x096, 0, 3, {0x03, 0x7F, 0xFF})); // other kind: ignored
  lt_.Receive(CanFrame(0x097, 0, 3, {0x02, 0x7F, 0xFF})); // other identifier: ignored
  lt_.GetSlope(slope, error);
  // 7F FF taken as a slope would have cleared the error, so the error still standing shows that
  // neither frame was decoded.
  EXPECT_TRUE(error);
  int counts[6];
  lt_.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  EXPECT_EQ(counts[4], 2);
  EXPECT_EQ(counts[5], 1);
  // Six frames of eight bytes, in the order of the six counters: the last slope frame starts at 4
  // x 8 = 32 and the last status frame at 5 x 8 = 40.
  BYTE bytes[48];
  lt_.GetPacketContents(bytes);
  EXPECT_EQ(bytes[32], 0x02);
  // FC belongs to the second slope frame, so the newest one is kept.
  EXPECT_EQ(bytes[33], 0xFC);
  EXPECT_EQ(bytes[40], 0x05);
  EXPECT_EQ(bytes[42], 0x22);
}

// A slope needs its three bytes and a status its kind byte: what lies beyond a shorter frame's
// length is not the machine's, so such a frame feeds no slope and counts as neither.
TEST_F(WirtgenLTTest, FrameShorterThanItsKindNeedsIsIgnored)
{
  std::vector<CSlopeSensor*> sensors;
  lt_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 1u);
  // The bytes past the stated length are those of a valid frame, so a decoder that went by content
  // and not by length would take a slope of atan(0.1) or count a status.
  const struct {
    WORD dlc;
    std::initializer_list<BYTE> data;
  } cases[] = {
      {0, {0x02, 0x03, 0xE8}},
      {1, {0x02, 0x03, 0xE8}},
      {2, {0x02, 0x03, 0xE8}},
      {0, {0x05, 0x11, 0x22}},
  };
  for (const auto& c : cases)
    lt_.Receive(CanFrame(0x096, 0, c.dlc, c.data));
  double slope = 1.0;
  bool error = false;
  lt_.GetSlope(slope, error);
  EXPECT_EQ(slope, 0.0);
  EXPECT_TRUE(error);
  double shown = 1.0;
  sensors[0]->GetSlope(shown);
  EXPECT_EQ(shown, 0.0) << "the sensor was fed a slope nobody sent";
  int counts[6];
  lt_.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  EXPECT_EQ(counts[4], 0);
  EXPECT_EQ(counts[5], 0);

  // The shortest whole frames still count.
  lt_.Receive(CanFrame(0x096, 0, 3, {0x02, 0x03, 0xE8}));
  lt_.Receive(CanFrame(0x096, 0, 1, {0x05}));
  lt_.GetSlope(slope, error);
  EXPECT_DOUBLE_EQ(slope, std::atan(0.1));
  // The status came after the slope, so the error stands while the slope keeps its value.
  EXPECT_TRUE(error);
  lt_.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  EXPECT_EQ(counts[4], 1);
  EXPECT_EQ(counts[5], 1);
}

TEST_F(WirtgenLTTest, MenuKeypadAndRecord)
{
  std::vector<MenuTree> menus;
  // The next free identifier is 101 whether or not the menu is offered, so the numbers of later
  // menus do not shift when pzGPS is switched on.
  EXPECT_EQ(lt_.GetControlMenuIDs(100, menus), 101);
  EXPECT_TRUE(menus.empty()) << "offered only while pzGPS is used";
  lt_.SetUsingpzGPS(true, false);
  EXPECT_EQ(lt_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  CWnd* window = nullptr;
  UINT result = 0;
  // Whole seconds are typed and milliseconds stored. 2.5 is refused and leaves the 5000 of the row
  // before, so the order of the rows matters.
  const std::pair<const wchar_t*, DWORD> typed[] = {{L"5", 5000}, {L"2.5", 5000}, {L"3", 3000}};
  for (const auto& [text, timeout] : typed) {
    ASSERT_TRUE(lt_.MenuRequest(100, &window, nullptr, 0, result));
    // The request hands out the keypad through the window pointer. The test writes the text in
    // place of the keys, and EndMenuRequest with IDOK then reads it.
    static_cast<CNumericKeypad*>(window)->m_text = text;
    bool changed = false;
    EXPECT_TRUE(lt_.EndMenuRequest(100, IDOK, changed));
    EXPECT_EQ(lt_.NopzTimeout(), timeout) << testing::PrintToString(std::wstring(text));
  }
  EXPECT_FALSE(lt_.MenuRequest(101, &window, nullptr, 0, result));

  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  lt_.SetWorkingWindow(0.04);
  lt_.BuildXML(first);
  lt_.BuildXML(first); // modified in place
  // The second write has to find the record of the first and change it, or the file would hold two
  // control interfaces.
  EXPECT_EQ(first.Count(L"//ControlInterface"), 1);
  XMLSNet record;
  ASSERT_TRUE(first.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Kind, 2);
  EXPECT_EQ(record.NopzTimeout, 3000u);
  const std::wstring written = first.Text();

  TestLT loaded(first, clock_);
  // The record goes round: the settings read from the first file and written into an empty second
  // one must give the same text.
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.WorkingWindow(), 0.04);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);

  TestLT bare(file_, clock_);
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  // With no record in the file, the time-out is 2000 ms and the working window 0.
  bare.UpdateParametersFromXML(empty);
  EXPECT_EQ(bare.NopzTimeout(), 2000u);
  EXPECT_EQ(bare.WorkingWindow(), 0.0);
  EXPECT_EQ(lt_.Identifier(), CString(L"WirtgenR"));
  EXPECT_EQ(lt_.StringID(), 16129u);
}

// The machine thread sends, the receive thread decodes, the page's reader polls: TSan reads this.
TEST_F(WirtgenLTTest, SendingDecodingAndPollingRunTogether)
{
  Open();
  lt_.AllGood();
  std::atomic<bool> done{false};
  std::thread machine([&] {
    for (int i = 0; i < 300; ++i) {
      lt_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.001 * i, false);
      // Every seventh round, beginning with the first, has the left sensor lost, so the stop path
      // runs against the other threads too.
      lt_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, i % 7 != 0);
      lt_.SendElevationData();
    }
    done = true;
  });
  std::thread bus([&] {
    // Goes on until the machine thread is done, but for at least 50 rounds however fast that
    // thread is; the count at the end relies on this. Even rounds send a status and odd ones a
    // slope.
    for (int i = 0; !done.load() || i < 50; ++i)
      lt_.Receive(CanFrame(0x096, 0, 3, {static_cast<BYTE>(i % 2 ? 0x02 : 0x05), static_cast<BYTE>(i), 0}));
  });
  std::thread page([&] {
    BYTE bytes[48];
    int c[6];
    double slope;
    bool error;
    while (!done.load()) {
      lt_.GetPacketContents(bytes);
      lt_.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5]);
      lt_.GetSlope(slope, error);
    }
  });
  // The threads hold references to the locals and the controller, so all three are joined before
  // the counts are read and the link is closed.
  machine.join();
  bus.join();
  page.join();
  int c[6];
  lt_.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5]);
  // Every frame the bus thread sent is three bytes long and of a known kind, so each must be in
  // one of these two counters.
  EXPECT_GE(c[4] + c[5], 50);
  lt_.CloseComms();
}

class WirtgenLTPageTest : public dlgtest::DialogFixture {
protected:
  dlgtest::KeptUnits units_;
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
};

TEST_F(WirtgenLTPageTest, PageShowsFramesErrorWordsAndCounts)
{
  using Page = CWirtgenLTDiagnosticsDlg;
  // The page refreshes when the test sends its timer message, never on the real timer while the
  // test pumps (a loaded run may pump past a whole period).
  struct Period {
    // The period is a static that outlives this test. The destructor puts it back even when a
    // failed ASSERT leaves the test early.
    UINT was = Page::s_timerPeriodMs;
    Period() { Page::s_timerPeriodMs = 3'600'000; }
    ~Period() { Page::s_timerPeriodMs = was; }
  } handDriven;
  TestLT lt(file_, clock_);
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  lt.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 1u);
  auto* page = dynamic_cast<Page*>(pages[0]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"WirtgenR");
  ASSERT_TRUE(page->Create(Page::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  auto text = [&](UINT id) {
    CString t;
    page->GetDlgItemText(id, t);
    return std::wstring(t.GetString());
  };
  EXPECT_EQ(text(15643), L"") << "nothing before the first tick";

  lt.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.05, false);
  lt.SetStopped(true);
  lt.SendElevationData(); // the link is closed: copied for the page, not counted
  lt.Receive(CanFrame(0x096, 0, 3, {0x02, 0x03, 0xE8}));
  // SendMessage returns after the page has handled the tick, so the texts can be read at once.
  page->SendMessage(WM_TIMER, Page::kTimer, 0);
  // Bytes are shown as two lower-case hex digits: 16430 to 16432 hold the received slope frame, 02
  // 03 e8.
  const std::pair<UINT, const wchar_t*> shown[] = {
      {15643, L"01"}, {15644, L"00"}, {15645, L"00"}, // stopped: the word went out as 0
      {15760, L"01"}, {16430, L"02"}, {16431, L"03"}, {16432, L"e8"},
      {16475, L"1"},  {16429, L"1"},  {15651, L"0"},  {16438, L"1"}, {15519, L"0"},
  };
  for (const auto& [id, t] : shown)
    EXPECT_EQ(text(id), t) << id;
  EXPECT_FALSE(text(16445).empty());

  // The first page is not touched after this call; asking again must still give exactly one page.
  lt.EndDiagnostics();
  std::vector<VU21TabDialog*> again;
  lt.GetDiagnosticPages(again, host);
  EXPECT_EQ(again.size(), 1u);
}

} // namespace wirtgen_lt_test
