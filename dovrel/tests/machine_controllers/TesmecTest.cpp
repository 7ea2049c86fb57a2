// The Tesmec trencher controller: its words and status bits, the boom and body frames it reads
// and the age of their angles on the test clock, the front cross-track word held and dropped
// while a 3D sensor is bad, the sends against a controller peer on the CAN emulator's port pair,
// its record, its orientation sensor, and the receive thread decoding while the control cycle
// sends and a page reads.
#include "dovrel/machine_controllers/Tesmec.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace tesmec_tests {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The controller gives its angles in radians, while the frames carry fractions of a degree.
constexpr double kDegree = kPi / 180.0;
const auto kFront = static_cast<SteeringControlPosition>(4);
const auto kRear = static_cast<SteeringControlPosition>(5);

// Opens the protected members the tests need and puts the controller on a clock that moves when a
// test moves it, so ages and hold times are exact to the millisecond.
class TestTesmec : public CTesmec {
public:
  TestTesmec(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CTesmec(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Has to be called before OpenComms, as Connect does, for the controller to meet the peer on its
  // port pair.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Decodes on the calling thread, past the link and the receive thread, so the result can be
  // checked at once.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

// The counts start at -1, a value no real count has, so one that GetPacketCounts failed to fill in
// could not pass for 0.
struct Counts {
  int command = -1, depth = -1, boom = -1, body = -1;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CTesmec& t)
{
  Counts c;
  t.GetPacketCounts(c.command, c.depth, c.boom, c.body);
  return c;
}

// The 32 bytes are four frames of eight: command at 0, depth at 8, last boom frame at 16 and last
// body frame at 24. In the command frame, elevation is at 0, front cross-track at 2, rear at 4 and
// status at 6.
std::vector<BYTE> Bytes(CTesmec& t)
{
  std::vector<BYTE> bytes;
  t.GetPacketContents(bytes);
  return bytes;
}

// Words lie low byte first, so the pair is {low, high}: 300 is {0x2C, 0x01}. A bad index throws
// from at() and does not read past the end.
std::pair<int, int> Pair(const std::vector<BYTE>& bytes, size_t at)
{
  return {bytes.at(at), bytes.at(at + 1)};
}

// The length is separate from the number of bytes listed: with the default of 8, bytes left out
// count as zero, and a smaller dlc makes a frame too short to decode.
tagCAN_PACKET Frame(DWORD id, std::initializer_list<BYTE> data, WORD dlc = 8)
{
  return CanFrame(id, CAN_FLAG_EXTENDED, dlc, data);
}

class TesmecTest : public ::testing::Test {
protected:
  // The port base has to be in place before OpenComms. A failed ASSERT here returns from Connect
  // alone, and the test body carries on.
  void Connect()
  {
    ASSERT_TRUE(peer_.Bound());
    tesmec_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(tesmec_.OpenComms());
  }
  // Takes the next frame in the order sent. If none comes, the test is marked failed and an empty
  // frame is returned, so callers can compare without testing the optional.
  tagCAN_PACKET Next()
  {
    const std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  // Needs file_ and clock_ built first. The peer below is destroyed before the controller, and the
  // tests that connect call CloseComms themselves before they end.
  TestTesmec tesmec_{file_, clock_};
  dovreltest::ControllerBusPeer peer_;
};

TEST_F(TesmecTest, IdentityAndDefaults)
{
  EXPECT_EQ(tesmec_.Identifier(), CString(L"Tesmec"));
  EXPECT_EQ(CTesmec::StaticIdentifier(), CString(L"Tesmec"));
  EXPECT_EQ(tesmec_.StringID(), 16062u);
  EXPECT_EQ(tesmec_.BitRate(), 4);
  EXPECT_TRUE(tesmec_.ExtendedIds());
  EXPECT_EQ(Bytes(tesmec_), std::vector<BYTE>(32, 0));
  EXPECT_EQ(CountsOf(tesmec_), (Counts{0, 0, 0, 0}));
  // Before the first frame an angle reads as unset, not as zero, which would be a valid angle.
  EXPECT_EQ(tesmec_.GetBoomPitch(), GEO_UNSET);
  EXPECT_EQ(tesmec_.GetBodyPitch(), GEO_UNSET);
  EXPECT_EQ(tesmec_.GetBodyRoll(), GEO_UNSET);
  EXPECT_EQ(tesmec_.ElevationMultiplier(), 1000);
  EXPECT_EQ(tesmec_.CrossTrackMultiplier(), 1000);
  EXPECT_EQ(tesmec_.SteeringMultiplier(), 1000);
  EXPECT_EQ(tesmec_.NopzTimeout(), 2000u);
  EXPECT_FALSE(tesmec_.UseBodySensor());
  EXPECT_EQ(tesmec_.RadiusForwardPosition(), 0.0);
  std::vector<MenuTree> menus;
  tesmec_.GetControlMenuIDs(100, menus);
  EXPECT_TRUE(menus.empty()) << "no cab-menu entry";
}

// Each value is clamped to +-30 before its factor, and the product to the 16-bit range before
// it is narrowed.
TEST_F(TesmecTest, WordsClampedAndPlaced)
{
  // Low and high are the two bytes of the 16-bit word. Elevation and depth are negated,
  // cross-track is not: elevation 0.05 * 1000 gives -50, or 0xFFCE, while front 0.1 * 500 gives
  // 50, or 0x0032. Elevation 30 * 2000 would be -60000 and stops at -32768, or 0x8000. A NaN gives
  // a zero word.
  const struct {
    const char* what;
    int multiplier;
    double value;
    size_t at;
    int low, high;
  } cases[] = {
      {"elevation", 1000, 0.05, 0, 0xCE, 0xFF},   {"elevation", 100, 45.0, 0, 0x48, 0xF4},
      {"elevation", 1000, 0.012, 0, 0xF4, 0xFF},  {"elevation", 1000, -45.0, 0, 0x30, 0x75},
      {"elevation", 2000, 30.0, 0, 0x00, 0x80},   {"elevation", 1000, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
      {"front", 1000, -0.02, 2, 0xEC, 0xFF},      {"front", 500, 0.1, 2, 0x32, 0x00},
      {"rear", 1000, 0.3, 4, 0x2C, 0x01},         {"rear", 3000, -31.0, 4, 0x00, 0x80},
      {"depth", 1000, -1.5, 8, 0xDC, 0x05},       {"depth", 1000, 100.0, 8, 0xD0, 0x8A},
  };
  for (const auto& c : cases) {
    // A new controller for each row starts from 32 zero bytes, so the comparison of the whole
    // array also catches a word written to the wrong place.
    TestTesmec t(file_, clock_);
    const std::string what = c.what;
    if (what == "elevation") {
      t.SetElevationMultiplier(c.multiplier);
      t.SetImplementElevation(static_cast<ImplementControlPosition>(c.multiplier % 5), c.value, false);
    } else if (what == "depth") {
      // The row's multiplier is not passed on for depth; the rows rely on the factor of 1000 the
      // controller starts with. Depth 100 is limited to 30 and becomes -30000, or 0x8AD0.
      t.SetDepthOfCut(c.value);
    } else {
      t.SetCrossTrackMultiplier(c.multiplier);
      t.SetCrossTrackError(what == "front" ? kFront : kRear, c.value);
    }
    std::vector<BYTE> expected(32, 0);
    expected[c.at] = static_cast<BYTE>(c.low);
    expected[c.at + 1] = static_cast<BYTE>(c.high);
    EXPECT_EQ(Bytes(t), expected) << c.what << " " << c.value;
  }
  const std::vector<BYTE> before = Bytes(tesmec_);
  // Positions on both sides of front and rear, which have no word and must leave all the bytes as
  // they were.
  for (int position : {0, 1, 2, 3, 6})
    tesmec_.SetCrossTrackError(static_cast<SteeringControlPosition>(position), 0.5);
  EXPECT_EQ(Bytes(tesmec_), before);
}

TEST_F(TesmecTest, StatusBits)
{
  tesmec_.SetStatus(true, false, true, true, false, true);
  // Flags one to six become bits 0 to 5: 1 + 4 + 8 + 32 = 0x2D.
  EXPECT_EQ(Bytes(tesmec_)[6], 0x2D);
  tesmec_.SetOutOfDesign(IMPLEMENT_CONTROL_MAIN, true);
  EXPECT_EQ(Bytes(tesmec_)[6], 0x25);
  // One bit serves all implement positions: it was cleared for the main position, and a false for
  // the rear one sets it again, 0x25 + 0x08 = 0x2D.
  tesmec_.SetOutOfDesign(IMPLEMENT_CONTROL_REAR, false);
  EXPECT_EQ(Bytes(tesmec_)[6], 0x2D);
  // SetStatus replaces the earlier flags and does not add to them: bits 1 and 4 alone give 0x12.
  tesmec_.SetStatus(false, true, false, false, true, false);
  EXPECT_EQ(Bytes(tesmec_)[6], 0x12);
  EXPECT_EQ(Bytes(tesmec_)[7], 0);
  // The first flag is both 3D-sensor flags: with it false each send zeroes the elevation word.
  const struct {
    bool gps;
    int word;
  } cases[] = {{false, 0}, {true, 0xCE}};
  for (const auto& c : cases) {
    tesmec_.SetStatus(c.gps, false, false, false, false, false);
    tesmec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.05, false);
    // The zero is written into the stored bytes during the send, even with no link open, so the
    // word has to be set again before each try. 0xCE is the low byte of -50.
    tesmec_.SendElevationData();
    EXPECT_EQ(Bytes(tesmec_)[0], c.word) << c.gps;
  }
}

// Boom: parameter group 0xFF1F from any source; body: 0xFF0A from source 0xD3 only.
TEST_F(TesmecTest, WhichFramesAreBoomAndBody)
{
  // The top bits of an id hold the priority, the middle the group and the last byte the source.
  // The rows with 0x0C and 0x1C change the priority alone and still match. The others miss by one
  // field, and 0x18FF40E4 is the id of the controller's own command frame.
  const struct {
    DWORD id;
    bool boom, body;
  } cases[] = {
      {0x18FF1F00, true, false}, {0x0CFF1FAB, true, false}, {0x1CFF1FD3, true, false},
      {0x18FF1E00, false, false}, {0x18FF0AD3, false, true}, {0x0CFF0AD3, false, true},
      {0x18FF0AD2, false, false}, {0x18FF0AE4, false, false}, {0x18FE0AD3, false, false},
      {0x18FF40E4, false, false},
  };
  Counts expected{0, 0, 0, 0};
  for (const auto& c : cases) {
    // All eight bytes are present, so the id alone decides. The running totals are compared after
    // each frame, so a miscount is reported on the row that caused it.
    tesmec_.Receive(Frame(c.id, {1, 2, 3, 4, 5, 6, 7, 8}));
    expected.boom += c.boom;
    expected.body += c.body;
    EXPECT_EQ(CountsOf(tesmec_), expected) << std::hex << c.id;
    EXPECT_EQ(CTesmec::IsBoom(c.id), c.boom);
    EXPECT_EQ(CTesmec::IsBody(c.id), c.body);
  }
}

TEST_F(TesmecTest, BoomAndBodyAnglesAndTheirAge)
{
  // Boom pitch is a signed word in tenths of a degree: 0xFF85 is -123, or -12.3 degrees, and the
  // change of sign makes it 12.3. In the next frame 0x007B is 12.3 degrees, which turns into -12.3
  // and wraps to 347.7.
  tesmec_.Receive(Frame(0x18FF1F10, {0x85, 0xFF, 9, 9, 9, 9, 9, 9}));
  EXPECT_NEAR(tesmec_.GetBoomPitch(), 12.3 * kDegree, 1e-12) << "minus the pitch, taken into 0..2pi";
  tesmec_.Receive(Frame(0x18FF1F10, {0x7B, 0x00}));
  EXPECT_NEAR(tesmec_.GetBoomPitch(), 2 * kPi - 12.3 * kDegree, 1e-12);
  // Body angles are in hundredths of a degree, roll at byte 2 and pitch at byte 4: 0xFF06 is -250,
  // or -2.5 degrees, and 0x0096 is 150, or 1.5. They keep their sign and are not wrapped as the
  // boom pitch is.
  tesmec_.Receive(Frame(0x18FF0AD3, {0, 0, 0x06, 0xFF, 0x96, 0x00, 0, 0}));
  EXPECT_NEAR(tesmec_.GetBodyRoll(), -2.5 * kDegree, 1e-12);
  EXPECT_NEAR(tesmec_.GetBodyPitch(), 1.5 * kDegree, 1e-12);
  std::vector<BYTE> bytes = Bytes(tesmec_);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 16, bytes.begin() + 24), (std::vector<BYTE>{0x7B, 0, 0, 0, 0, 0, 0, 0})) << "the last boom frame's bytes";
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 24, bytes.end()), (std::vector<BYTE>{0, 0, 6, 0xFF, 0x96, 0, 0, 0}));

  // Frames too short for their words are not decoded.
  tesmec_.Receive(Frame(0x18FF1F10, {0x10, 0x00}, 1));
  // The pitch word ends at byte 5, so a body frame needs a length of 6, and a boom frame needs 2.
  // The short ones are left out of the counts too.
  tesmec_.Receive(Frame(0x18FF0AD3, {0, 0, 1, 0, 1, 0}, 5));
  EXPECT_NEAR(tesmec_.GetBoomPitch(), 2 * kPi - 12.3 * kDegree, 1e-12);
  EXPECT_NEAR(tesmec_.GetBodyRoll(), -2.5 * kDegree, 1e-12);
  EXPECT_EQ(CountsOf(tesmec_), (Counts{0, 0, 2, 1}));

  // The limit is inclusive: an angle 1000 ms old is still given, and one more millisecond makes it
  // unset.
  clock_.Advance(1000);
  EXPECT_NE(tesmec_.GetBoomPitch(), GEO_UNSET);
  EXPECT_NE(tesmec_.GetBodyPitch(), GEO_UNSET);
  clock_.Advance(1);
  EXPECT_EQ(tesmec_.GetBoomPitch(), GEO_UNSET);
  EXPECT_EQ(tesmec_.GetBodyPitch(), GEO_UNSET);
  EXPECT_EQ(tesmec_.GetBodyRoll(), GEO_UNSET);
  // A frame at tick 0 is a frame, not "never received".
  clock_.Set(0);
  tesmec_.Receive(Frame(0x18FF1F10, {0x85, 0xFF}));
  EXPECT_NEAR(tesmec_.GetBoomPitch(), 12.3 * kDegree, 1e-12);
  // The clock wrapping round keeps the age right.
  clock_.Set(0xFFFFFF00);
  // Received at 0xFFFFFF00 and read at 0x100: the unsigned difference is 0x200, or 512 ms, which
  // is within the limit. A signed or widened subtraction would make the frame look far too old or
  // too new.
  tesmec_.Receive(Frame(0x18FF0AD3, {0, 0, 0, 0, 0x64, 0}));
  clock_.Set(0x100);
  EXPECT_NEAR(tesmec_.GetBodyPitch(), 1.0 * kDegree, 1e-12);
}

// Over the bus: both frames go out once per SendElevationData; a bad 3D sensor zeroes the
// elevation word, and the front cross-track word is held for less than 2000 ms after the last
// send that saw both sensors good, 0 after.
TEST_F(TesmecTest, SendsAndTheHeldSteeringWord)
{
  Connect();
  tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  tesmec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.012, false);
  tesmec_.SetCrossTrackError(kFront, 0.1);
  tesmec_.SetCrossTrackError(kRear, -0.1);
  tesmec_.SetDepthOfCut(-1.5);
  // Steering goes first because SendSteeringData puts nothing on the bus itself: it settles the
  // front word in the stored bytes, and SendElevationData then sends the command frame followed by
  // the depth frame.
  tesmec_.SendSteeringData();
  tesmec_.SendElevationData();
  EXPECT_TRUE(SameFrame(Next(), Frame(0x18FF40E4, {0xF4, 0xFF, 0x64, 0, 0x9C, 0xFF, 0, 0})));
  EXPECT_TRUE(SameFrame(Next(), Frame(0x18FF41E4, {0xDC, 0x05, 0, 0, 0, 0, 0, 0})));

  // One bad sensor of the two is enough to zero the elevation and start the hold. The front word
  // stays at 0x64, which is 100, although 200 was just set, while the rear takes the new 200, or
  // 0xC8.
  tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  tesmec_.SetCrossTrackError(kFront, 0.2);
  tesmec_.SetCrossTrackError(kRear, 0.2);
  tesmec_.SendSteeringData();
  tesmec_.SendElevationData();
  EXPECT_TRUE(SameFrame(Next(), Frame(0x18FF40E4, {0, 0, 0x64, 0, 0xC8, 0, 0, 0})))
      << "elevation zeroed, front held, rear as set";
  // Takes the depth frame of this send off the queue.
  Next();
  // The advances add up from the last good send: at 1999 ms the old word is still held, and at
  // 2000 ms it is dropped. The fresh 0.3 set in each step would show as 0x2C 0x01 if it got
  // through.
  const struct {
    DWORD advance;
    int front;
  } steps[] = {{1999, 0x64}, {1, 0}};
  for (const auto& s : steps) {
    clock_.Advance(s.advance);
    tesmec_.SetCrossTrackError(kFront, 0.3);
    tesmec_.SendSteeringData();
    EXPECT_EQ(Pair(Bytes(tesmec_), 2), std::make_pair(s.front, 0)) << s.advance;
  }
  // Both good again: the word as set is kept and held.
  tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  tesmec_.SetCrossTrackError(kFront, 0.3);
  tesmec_.SendSteeringData();
  EXPECT_EQ(Pair(Bytes(tesmec_), 2), std::make_pair(0x2C, 0x01));
  // Two SendElevationData calls reached the bus. The further SendSteeringData calls in between
  // added nothing to the counts.
  EXPECT_EQ(CountsOf(tesmec_), (Counts{2, 2, 0, 0}));
  bool stopped = false, reversing = false;
  tesmec_.SetStopped(true);
  tesmec_.SetReversing(true);
  tesmec_.GetDiagnosticData(stopped, reversing);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(reversing);
  tesmec_.CloseComms();
  tesmec_.SendElevationData();
  EXPECT_EQ(CountsOf(tesmec_), (Counts{2, 2, 0, 0})) << "a write that fails is not counted";
}

// OpenComms starts the 3D-sensor-good times afresh: a sensor lost right after opening drops the
// front word at once.
TEST_F(TesmecTest, OpenCommsZeroesTheGoodTimes)
{
  // The clock starts far from 0, so a good time reset to zero is 100000 ms old, well beyond the
  // hold.
  clock_.Set(100000);
  tesmec_.SetStatus(true, false, false, false, false, false);
  tesmec_.SetCrossTrackError(kFront, 0.1);
  // This pair records both sensors as good at 100000. Without the reset in OpenComms, the send
  // after the sensor is lost would have an age of 0 and hold 0x64.
  tesmec_.SendSteeringData();
  tesmec_.SendElevationData();
  Connect();
  tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  tesmec_.SendSteeringData();
  EXPECT_EQ(Pair(Bytes(tesmec_), 2), std::make_pair(0, 0));
  tesmec_.CloseComms();
}

TEST_F(TesmecTest, RecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestTesmec saved(first, clock_);
    // A value that differs from the default, so a read that finds no record must be seen to put
    // 1000 back and not leave 7 alone.
    saved.SetElevationMultiplier(7);
    saved.UpdateParametersFromXML(first); // no record: the record defaults
    EXPECT_EQ(saved.ElevationMultiplier(), 1000);
    saved.SetElevationMultiplier(1200);
    saved.SetCrossTrackMultiplier(900);
    saved.SetSteeringMultiplier(1100);
    saved.SetNopzTimeout(4500);
    saved.BuildXML(first);
  }
  // Read from the file after the saving controller is gone, so these values come from the XML. The
  // controller's integer multipliers are stored in the record's Rear fields as doubles.
  XMLTesmec record;
  ASSERT_TRUE(first.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Multipliers.ElevationRear, 1200.0);
  EXPECT_EQ(record.Multipliers.CrossTrackRear, 900.0);
  EXPECT_EQ(record.Multipliers.SteeringRear, 1100.0);
  EXPECT_EQ(record.Multipliers.ElevationGainFront, 1.0);
  EXPECT_EQ(record.NopzTimeout, 4500u);
  const std::wstring written = first.Text();

  TestTesmec loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.ElevationMultiplier(), 1200);
  EXPECT_EQ(loaded.CrossTrackMultiplier(), 900);
  EXPECT_EQ(loaded.SteeringMultiplier(), 1100);
  EXPECT_EQ(loaded.NopzTimeout(), 4500u);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  // Building into a file that already has the record must replace it. An appended second one would
  // change the text and the ControlInterface count.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  EXPECT_EQ(second.Count(L"//ControlInterface"), 1);

  // The body sensor flag comes from the record.
  machinefile_test::TestMachineFile third;
  machinefile_test::Load(third, L"<Machine name=\"M\"></Machine>");
  // The record is made directly here, so the flag reaches the controller through
  // UpdateParametersFromXML and by no other way.
  XMLTesmec body;
  body.BodySensorInUse = true;
  ASSERT_TRUE(third.CreateRecord(body, nullptr));
  TestTesmec withBody(third, clock_);
  withBody.UpdateParametersFromXML(third);
  EXPECT_TRUE(withBody.UseBodySensor());
}

TEST_F(TesmecTest, OrientationSensorIsOfflineWithoutAngles)
{
  TesmecOrientation sensor(&tesmec_, true);
  EXPECT_FALSE(sensor.Online());
  EXPECT_TRUE(sensor.AnglesAreRelative());
  EXPECT_EQ(sensor.GetNodeID(), 0);
  EXPECT_EQ(sensor.Controller(), &tesmec_);
  XMLInclinometer record;
  EXPECT_EQ(TesmecOrientation::CreateInstance(record, &tesmec_, true), nullptr);
}

// The receive thread decodes boom and body frames while the control thread patches and sends
// and a page reads the bytes, counts and angles.
TEST_F(TesmecTest, ReceiveThreadAgainstTheControlCycleAndAPage)
{
  Connect();
  constexpr int kFrames = 200;
  // Odd turns send boom frames and even turns body frames. The turn number stays below 200, so
  // OR-ing it into the id changes the source byte alone and the frame remains a boom frame.
  std::thread machine([&] {
    for (int i = 0; i < kFrames; ++i)
      peer_.Send(i % 2 ? Frame(0x18FF1F00 | i, {static_cast<BYTE>(i), 0}) : Frame(0x18FF0AD3, {0, 0, 1, 0, 2, 0}));
  });
  std::atomic<bool> stop{false};
  std::thread page([&] {
    std::vector<BYTE> bytes;
    while (!stop) {
      tesmec_.GetPacketContents(bytes);
      CountsOf(tesmec_);
      tesmec_.GetBoomPitch();
      tesmec_.GetBodyRoll();
    }
  });
  for (int cycle = 0; cycle < 1000; ++cycle) {
    tesmec_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, cycle / 1000.0, false);
    tesmec_.SetCrossTrackError(kFront, cycle / 1000.0);
    // Switches the sensor state over and over, so zeroing and holding patch the command bytes
    // while the receive thread fills the boom and body bytes and the page copies them all.
    tesmec_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, cycle % 3);
    tesmec_.SetStatus(cycle % 2, true, false, true, false, true);
    tesmec_.SendSteeringData();
    tesmec_.SendElevationData();
  }
  // The peer is used by one thread at a time: the sender must have finished before the test sends
  // through it again.
  machine.join();
  // 0xAA marks the last frame. The boom frames from the loop carry odd numbers in their first
  // byte, and 0xAA is even, so seeing it at byte 16 means this frame has arrived.
  ASSERT_TRUE(peer_.Send(Frame(0x18FF1F55, {0xAA, 0xBB})));
  EXPECT_TRUE(testsupport::WaitFor([&] { return Bytes(tesmec_)[16] == 0xAA; }, 10s, 1ms));
  // The flag has to be set before the join, since the page loop ends on nothing else.
  stop = true;
  page.join();
  const Counts c = CountsOf(tesmec_);
  EXPECT_EQ(c.command, 1000);
  EXPECT_EQ(c.depth, 1000);
  // An upper bound, not an exact number: it allows for frames that did not arrive but not for one
  // counted twice.
  EXPECT_LE(c.boom + c.body, kFrames + 1);
  tesmec_.CloseComms();
}

TEST_F(TesmecTest, FramesAsFuzzSeeds)
{
  // One boom and one body frame that decode, a body frame from the wrong source, and a boom frame
  // of length 1, so the counts end at one each.
  const tagCAN_PACKET frames[] = {Frame(0x18FF1F00, {0x85, 0xFF}), Frame(0x18FF0AD3, {0, 0, 6, 0xFF, 0x96, 0}),
                                  Frame(0x18FF0AD2, {0, 0, 1, 0, 1, 0}), Frame(0x18FF1F00, {1}, 1)};
  int n = 0;
  for (const tagCAN_PACKET& frame : frames) {
    // The seed is the frame structure's raw memory, so its format follows the layout of
    // tagCAN_PACKET.
    testsupport::LeaveFuzzSeed("cancontrollerframe", "tesmec" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    tesmec_.Receive(frame);
  }
  EXPECT_EQ(CountsOf(tesmec_), (Counts{0, 0, 1, 1}));
}

} // namespace
} // namespace tesmec_tests
