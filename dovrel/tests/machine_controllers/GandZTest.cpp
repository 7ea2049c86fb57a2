// The G and Z paver controller: gains on its commands, the valve gains, the two slope frames and
// their sensors, the pzGPS loss time-out menu and keypad, the machine-file record, the page
// contents and the link under three threads (machine, receive, page) at once.
#include "dovrel/machine_controllers/GandZL.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace gandz_test {

// Reads an unsigned 16-bit command with its low byte first, so the bytes D1 01 give 0x01D1 = 465,
// the neutral command. The value bytes of the received slope frames run the other way, high byte
// first.
int Word(const BYTE* at)
{
  return at[0] | (at[1] << 8);
}

// The tests name elevation corners by number. In the page contents, corner 3 is the word at byte
// 0, corner 0 at byte 2, corner 4 at byte 4 and corner 1 at byte 6.
ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

// Steering position 4 is the front, whose command is the word at byte 8, and 5 is the rear, at
// byte 10.
SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

// Lets a test hand frames straight to the controller on its own thread, so decoding can be checked
// without a link. Tests that do open the link go through the emulator ports of a bus peer instead.
class TestGandZ : public CGandZL {
public:
  TestGandZ(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CGandZL(file)
  {
    // With the manual clock time passes only when a test advances it, so time-outs are reached
    // without waiting.
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Called before OpenComms in these tests, so that the link comes up on the ports the peer is
  // using.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

// The initialisers in the tests rely on the order of these fields: elevation, steering, stop, then
// 151 before 150. The defaulted comparison checks all five at once, so a frame counted under the
// wrong heading fails too.
struct Counts {
  int elevation = 0, steering = 0, stop = 0, rx151 = 0, rx150 = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CGandZL& g)
{
  Counts c;
  g.GetPacketCounts(c.elevation, c.steering, c.stop, c.rx151, c.rx150);
  return c;
}

struct Slopes {
  double first = 0.0, second = 0.0;
};

// The diagnostic call fills nine values by reference. Only the fifth and sixth, the slopes from
// frames 151 and 150, are kept; the locals for the rest start uninitialised and are never read.
Slopes SlopesOf(CGandZL& g)
{
  double a[5];
  bool s, r;
  Slopes slopes;
  g.GetDiagnosticData(a[0], a[1], a[2], a[3], slopes.first, slopes.second, a[4], s, r);
  return slopes;
}

class GandZTest : public ::testing::Test {
protected:
  GandZTest() : gz_(file_, clock_) {}

  // The commands the frames hold now, as the page reads them.
  std::vector<BYTE> Contents()
  {
    // The 32 bytes are four frames of eight: elevation commands from 0, steering commands from 8,
    // the last received frame 151 from 16 and the last frame 150 from 24. The size check reports a
    // failure but does not stop the caller, which goes on to index by these offsets.
    std::vector<BYTE> contents;
    gz_.GetPacketContents(contents);
    EXPECT_EQ(contents.size(), 32u);
    return contents;
  }

  // The clock and the file must stay declared before the controller: members are constructed in
  // this order and the controller is built from both.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestGandZ gz_;
};

// The command expected is 465 + cross-track gain x 1350 x atan2(-error, 0.953) + steering gain x
// 900 x angle. Here 0.953 is half the default track length of 1.906. The sum is held to 200 either
// side of 465 and its fraction is dropped: 465 + 70.57 gives 535. A negative error raises the
// command.
TEST_F(GandZTest, GainsScaleTheCommands)
{
  struct Case {
    const char* what;
    double crossTrackGain, steeringGain;
    double error, angle;
    int command;
  };
  const Case cases[] = {
      {"default gains", 1.0, 1.0, -0.1, 0.0, 606},    // atan2(0.1, 0.953) x 1350 = 141.2
      {"cross-track gain", 0.5, 1.0, -0.1, 0.0, 535}, // 70.6
      {"steering gain", 1.0, 2.0, 0.0, 0.05, 555},    // 900 x 0.05 x 2
      {"both", 0.5, 0.5, -0.1, 0.05, 558},            // 70.6 + 22.5
      {"saturated", 10.0, 1.0, -0.5, 0.0, 665},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Front and rear have their own gains and command words but the same defaults, so each case
    // must give the same number at both.
    for (int position : {4, 5}) {
      if (position == 4) {
        gz_.SetCrossTrackGainFront(c.crossTrackGain);
        gz_.SetSteeringGainFront(c.steeringGain);
      } else {
        gz_.SetCrossTrackGainRear(c.crossTrackGain);
        gz_.SetSteeringGainRear(c.steeringGain);
      }
      gz_.SetCrossTrackError(Steer(position), c.error);
      gz_.SetLegAngle(Steer(position), c.angle);
      EXPECT_EQ(Word(Contents().data() + (position == 4 ? 8 : 10)), c.command) << position;
    }
  }
  // The last case left these gains behind: 10.0 for cross-track at the rear and 1.0 for steering
  // at the front.
  EXPECT_EQ(gz_.CrossTrackGainRear(), 10.0);
  EXPECT_EQ(gz_.SteeringGainFront(), 1.0);
  EXPECT_TRUE(gz_.CanDoSteerinGain());
}

TEST_F(GandZTest, ValveGainsAreTheElevationGains)
{
  EXPECT_TRUE(gz_.SetRaiseElevationValveGain(150));
  EXPECT_EQ(gz_.RaiseElevationValveGain(), 150);
  gz_.SetImplementElevation(At(3), 0.02, true); // 0.02 x 3000 x 1.5 = 90
  gz_.SetImplementElevation(At(0), 0.02, true); // rear gain still 1.0: 60
  std::vector<BYTE> c = Contents();
  EXPECT_EQ(Word(c.data()), 555);
  EXPECT_EQ(Word(c.data() + 2), 525);
  EXPECT_TRUE(gz_.SetLowerElevationValveGain(50));
  EXPECT_EQ(gz_.LowerElevationValveGain(), 50);
  // The rear gain is now 0.5, so 0.02 x 3000 x 0.5 = 30 and the command is 495. The next line asks
  // for thousands of counts and is held at 465 + 200 = 665.
  gz_.SetImplementElevation(At(1), 0.02, true);
  gz_.SetImplementElevation(At(4), 1.0, true);
  c = Contents();
  EXPECT_EQ(Word(c.data() + 6), 495);
  EXPECT_EQ(Word(c.data() + 4), 665);
  // The other valve operations refuse.
  EXPECT_TRUE(gz_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(gz_.RaiseLowerIsFrontRear());
  EXPECT_FALSE(gz_.SeparateOffsetRaiseAndLower());
  EXPECT_FALSE(gz_.CanDoSideShift());
  EXPECT_FALSE(gz_.SetElevationValveGain(10));
  EXPECT_FALSE(gz_.SetSlopeValveGain(10));
  EXPECT_FALSE(gz_.SetElevationDeadband(3));
  EXPECT_EQ(gz_.ElevationValveGain(), 0);
  ValveSettings settings;
  EXPECT_FALSE(gz_.GetValveSettings(VALVE_LEFT, settings, true));
  EXPECT_FALSE(gz_.SetSideShiftValveSettings(settings));
  EXPECT_FALSE(gz_.ShowBoost());
  EXPECT_TRUE(gz_.AllowElevation());
  EXPECT_TRUE(gz_.AllowSlope());
}

// Byte 0 is the format and bytes 1 and 2 a signed value, high byte first: FF 38 is -200. Format 0
// is a slope in ten-thousandths, 1 an angle in hundredths of a degree and 2 a grade in
// ten-thousandths, turned into an angle by atan. The cases build on each other, since a frame that
// gives no slope must leave the earlier one standing; 2e-308 is what the second slope holds before
// its first frame.
TEST_F(GandZTest, SlopeFramesByFormat)
{
  struct Case {
    DWORD id;
    std::vector<BYTE> data;
    double first, second; // the slopes after the frame
  };
  const double degree = 3.14159265358979323846 / 180.0;
  const Case cases[] = {
      {151, {0x00, 0xFF, 0x38}, -0.02, 2e-308},                       // -200 / 10^4
      {151, {0x01, 0x00, 0x64}, degree, 2e-308},                      // 100 hundredths of a degree
      {151, {0x02, 0x00, 0x64}, std::atan(0.01), 2e-308},             // a grade of 100 / 10^4
      {150, {0x02, 0x80, 0x00}, std::atan(0.01), std::atan(-3.2768)}, // the most negative value
      {150, {0x07, 0x12, 0x34}, std::atan(0.01), std::atan(-3.2768)}, // unknown format keeps it
      {151, {0x00, 0x12}, std::atan(0.01), std::atan(-3.2768)},       // too short to decode
      {150, {0x00, 0x7F, 0xFF, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}, std::atan(0.01), 3.2767},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    tagCAN_PACKET frame;
    frame.id = c.id;
    frame.dlc = static_cast<WORD>(c.data.size());
    std::copy(c.data.begin(), c.data.end(), frame.data);
    // The raw bytes of every frame are also left as a fuzz seed, gandz0 to gandz6. The counter
    // goes up here, after the trace above has taken it, so trace and seed carry the same number.
    testsupport::LeaveFuzzSeed("cancontrollerframe", "gandz" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    gz_.Receive(frame);
    const Slopes s = SlopesOf(gz_);
    EXPECT_DOUBLE_EQ(s.first, c.first);
    EXPECT_DOUBLE_EQ(s.second, c.second);
    // The frame is kept as received, its bytes beyond its length as zeros.
    const std::vector<BYTE> contents = Contents();
    // Both frames are kept side by side, so the offset depends on the identifier: 151 at byte 16
    // and 150 at byte 24.
    const int at = c.id == 151 ? 16 : 24;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(contents[at + i], i < static_cast<int>(c.data.size()) ? c.data[i] : 0) << i;
  }
  // All seven frames count, including the one of unknown format and the one too short to decode:
  // cases 1, 2, 3 and 6 are frame 151, the other three frame 150.
  EXPECT_EQ(CountsOf(gz_), (Counts{0, 0, 0, 4, 3}));
  // Other identifiers are ignored.
  gz_.Receive(CanFrame(152, 0, 8, {0, 0, 1}));
  // This is the identifier of the controller's own elevation frame; receiving it must not move any
  // counter, the elevation one included.
  gz_.Receive(CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {0, 0, 1}));
  EXPECT_EQ(CountsOf(gz_), (Counts{0, 0, 0, 4, 3}));
}

TEST_F(GandZTest, SensorsTakeTheSlopesWithTheirOffsets)
{
  // The sensors give their slopes while the link is open.
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  gz_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(gz_.OpenComms());
  CSlopeSensor* first = gz_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"any", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* second = gz_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // The body mount is served by the first sensor too, while a cross axis has no sensor at all.
  EXPECT_EQ(gz_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_BODY), first);
  EXPECT_EQ(gz_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> all;
  gz_.GetSlopeSensors(all);
  EXPECT_EQ(all, (std::vector<CSlopeSensor*>{first, second}));
  EXPECT_EQ(first->Name(), CString(L"G and Z Slope Sensor"));
  EXPECT_EQ(first->Axis(), SLOPE_AXIS_MAIN);
  EXPECT_EQ(first->MountPoint(), SLOPE_MOUNT_IMPLEMENT);
  EXPECT_EQ(second->MountPoint(), SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  EXPECT_TRUE(gz_.EnableSlopeControl(true));

  // The offset belongs to one sensor and is added to what its frame decodes to. The first sensor
  // keeps 0, and a null sensor reads as 0.
  gz_.SetSlopeOffset(second, 0.005);
  EXPECT_EQ(gz_.GetSlopeOffset(second, false), 0.005);
  EXPECT_EQ(gz_.GetSlopeOffset(first, false), 0.0);
  EXPECT_EQ(gz_.GetSlopeOffset(nullptr, false), 0.0);
  // An unknown format before any slope feeds nothing.
  gz_.Receive(CanFrame(150, 0, 3, {0x09, 0x00, 0x64}));
  EXPECT_FALSE(second->SlopeValid());
  // Frame 150 feeds the second sensor: 0x0064 is 100, so 0.01, plus the offset of 0.005.
  gz_.Receive(CanFrame(150, 0, 3, {0x00, 0x00, 0x64}));
  double slope = 0.0;
  ASSERT_TRUE(second->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.01 + 0.005);
  EXPECT_TRUE(second->SlopeValid());
  // An unknown format afterwards feeds the slope it had.
  second->NewSlope(1.0);
  // The 1.0 put in just before makes the repeat visible: had this frame fed nothing, the sensor
  // would still read 1.0 and not 0.015.
  gz_.Receive(CanFrame(150, 0, 3, {0x09, 0x00, 0x10}));
  ASSERT_TRUE(second->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.015);
  EXPECT_FALSE(first->SlopeValid()) << "never fed";
}

TEST_F(GandZTest, MenuEntryAndKeypadEditTheTimeout)
{
  std::vector<MenuTree> menus;
  // The identifier is taken even when no entry is added: both calls return 101, so the numbers of
  // later entries do not shift when pzGPS comes into use.
  EXPECT_EQ(gz_.GetControlMenuIDs(100, menus), 101);
  EXPECT_TRUE(menus.empty()) << "no pzGPS in use";
  // The second flag alone is enough to bring up the entry.
  gz_.SetUsingpzGPS(false, true);
  EXPECT_EQ(gz_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[0].groupText, CString(L"pzGPS"));
  EXPECT_TRUE(menus[0].children.empty());

  struct Case {
    const wchar_t* typed;
    int result;
    DWORD timeout;
    bool changed;
  };
  // The rows run in order and each starts from the time-out the row before left. Text that is no
  // number, a negative number, an empty text and Cancel all leave 3000 and report no change.
  const Case cases[] = {{L"3", IDOK, 3000, true},      {L"x", IDOK, 3000, false}, {L"-1", IDOK, 3000, false},
                        {L"9", IDCANCEL, 3000, false}, {L"", IDOK, 3000, false},  {L"12", IDOK, 12000, true}};
  // 2500 is not a whole number of seconds, so the first keypad must show 2, the fraction being
  // dropped.
  gz_.SetNopzTimeout(2500);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    CWnd* window = nullptr;
    UINT result = 0;
    ASSERT_TRUE(gz_.MenuRequest(100, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    CString shown;
    shown.Format(L"%d", static_cast<int>(gz_.NopzTimeout() / 1000));
    EXPECT_EQ(keypad->m_text, shown) << "whole seconds";
    // The text is put straight into the keypad's member, which stands in for typing;
    // EndMenuRequest then reads it when the result is IDOK.
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(gz_.EndMenuRequest(100, c.result, changed));
    EXPECT_EQ(gz_.NopzTimeout(), c.timeout);
    EXPECT_EQ(changed, c.changed);
  }
  CWnd* window = nullptr;
  UINT result = 0;
  bool changed = false;
  EXPECT_FALSE(gz_.MenuRequest(101, &window, nullptr, 0, result));
  EXPECT_FALSE(gz_.EndMenuRequest(99, IDOK, changed));
  // The loop ended its last request, so the identifier is still accepted here but there is nothing
  // to read and nothing changes.
  EXPECT_TRUE(gz_.EndMenuRequest(100, IDOK, changed)) << "no keypad open";
  EXPECT_FALSE(changed);
}

TEST_F(GandZTest, RecordCarriesMultipliersAndGainsAndWritesTheSameFileAgain)
{
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  // A gain off its default shows that reading a file without a record puts the defaults back
  // rather than keeping what was set.
  gz_.SetCrossTrackGainFront(3.0);
  gz_.UpdateParametersFromXML(empty);
  EXPECT_EQ(gz_.NopzTimeout(), 2000u);
  EXPECT_EQ(gz_.TrackLength(), 1.906);
  EXPECT_EQ(gz_.SteeringMultiplierFront(), 900);
  EXPECT_EQ(gz_.CrossTrackGainFront(), 1.0);

  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  XMLGandZ record;
  record.Multipliers.CrossTrackFront = 1200;
  record.Multipliers.SteeringFront = 800;
  record.Multipliers.ElevationGainFront = 1.5;
  record.Multipliers.SteeringGainRear = 0.25;
  record.NopzTimeout = 6000;
  // The record holds factors where the valve calls use percent, so the 1.5 stored here must come
  // back as 150.
  ASSERT_TRUE(file.ModifyRecord(record, true));
  TestGandZ loaded(file, clock_);
  loaded.UpdateParametersFromXML(file);
  EXPECT_EQ(loaded.CrossTrackMultiplierFront(), 1200);
  EXPECT_EQ(loaded.SteeringMultiplierFront(), 800);
  EXPECT_EQ(loaded.RaiseElevationValveGain(), 150);
  EXPECT_EQ(loaded.SteeringGainRear(), 0.25);
  EXPECT_EQ(loaded.NopzTimeout(), 6000u);

  loaded.SetLowerElevationValveGain(80);
  loaded.SetCrossTrackGainRear(0.75);
  // The file stores half the track length, so 2.5 is written as 1.25.
  loaded.SetTrackLength(2.5);
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(first);
  const std::wstring written = first.Text();
  XMLGandZ back;
  ASSERT_TRUE(first.ExtractRecord(back));
  EXPECT_EQ(back.Multipliers.ElevationGainRear, 0.8);
  EXPECT_EQ(back.Multipliers.CrossTrackGainRear, 0.75);
  EXPECT_EQ(back.Multipliers.InRadiusCrossTrackGainFront, 1.0);
  EXPECT_EQ(back.HalfTrackLength, 1.25);

  // A second controller reads what the first wrote and writes it again. Equal text means that
  // nothing is lost or rounded differently on the way through the file.
  TestGandZ again(first, clock_);
  again.UpdateParametersFromXML(first);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  again.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
}

TEST_F(GandZTest, IdentityAndContents)
{
  EXPECT_EQ(gz_.Identifier(), CString(L"GandZL"));
  EXPECT_EQ(gz_.StringID(), 15324u);
  EXPECT_TRUE(gz_.FrontAndRearControl());
  EXPECT_EQ(gz_.WorkingWindow(), 0.0);
  EXPECT_EQ(gz_.RadiusForwardPosition(), 0.0);
  EXPECT_EQ(gz_.Implement(), nullptr);
  // 0.1 x 3000 is 300 counts, which would be a full command of 665. After SetStopped all six words
  // must read 465 (D1 01), so the stop has to override a command already given.
  gz_.SetImplementElevation(At(3), 0.1, true);
  gz_.Receive(CanFrame(151, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
  gz_.SetStopped(true);
  const std::vector<BYTE> c = Contents();
  EXPECT_EQ(std::vector<BYTE>(c.begin(), c.begin() + 8),
            (std::vector<BYTE>{0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01}));
  EXPECT_EQ(std::vector<BYTE>(c.begin() + 8, c.begin() + 16),
            (std::vector<BYTE>{0xD1, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<BYTE>(c.begin() + 16, c.begin() + 24), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The cycles past the hold, over the link: stop frame first, for elevation and for steering.
TEST_F(GandZTest, StopFrameGoesFirstPastTheHold)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  gz_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(gz_.OpenComms());
  gz_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  gz_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  // This cycle runs while both sensors are good and sends the elevation frame alone, the first of
  // the five identifiers.
  gz_.SendElevationData();
  gz_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  // The advance equals the default time-out of 2000, and one bad sensor out of two is enough. From
  // here each send puts the stop frame 0x18FF4208 before its own frame, which makes two stops in
  // all.
  clock_.Advance(2000);
  gz_.SendElevationData();
  gz_.SendSteeringData();
  std::vector<DWORD> ids;
  for (int i = 0; i < 5; ++i) {
    std::optional<tagCAN_PACKET> frame = peer.NextFrame();
    ASSERT_TRUE(frame);
    ids.push_back(frame->id);
  }
  EXPECT_EQ(ids, (std::vector<DWORD>{0x18FF4008, 0x18FF4208, 0x18FF4008, 0x18FF4208, 0x18FF4108}));
  EXPECT_EQ(CountsOf(gz_), (Counts{2, 1, 2, 0, 0}));
  gz_.CloseComms();
}

// The machine thread sends every cycle, the receive thread decodes the slope frames the peer
// sends, the UI thread reads the kept bytes and retunes: nothing torn, nothing lost.
TEST_F(GandZTest, MachineReceiveAndPageThreadsTogether)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  gz_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(gz_.OpenComms());
  gz_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  gz_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  constexpr int kFrames = 200;
  std::atomic<bool> done{false};
  std::thread box([&] {
    for (int i = 0; i < kFrames; ++i) {
      const auto v = static_cast<WORD>(i * 10);
      peer.Send(
          CanFrame(i % 2 ? 150 : 151, 0, 8, {0, static_cast<BYTE>(v >> 8), static_cast<BYTE>(v & 0xFF)}));
      // The next frame goes out only once this one has been counted, so the frames cannot pile up
      // in the socket and the totals can be checked exactly.
      testsupport::WaitFor([&] { return CountsOf(gz_).rx150 + CountsOf(gz_).rx151 > i; }, 10s, 0ms);
    }
  });
  // The writers only give commands held at a limit, 265 (0x0109) or 665 (0x0299). A word read half
  // from each would be 0x0199 = 409 or 0x0209 = 521, so it is told apart at once.
  auto valid = [](const BYTE* at) {
    const int word = Word(at);
    return word == 265 || word == 665;
  };
  std::atomic<int> torn{0};
  // Both words are driven to a limit before the page thread starts; otherwise its first read could
  // find the neutral 465 and count it as torn.
  gz_.SetImplementElevation(At(3), 1.0, true);
  gz_.SetLegAngle(Steer(4), 1.0);
  std::thread page([&] {
    std::vector<BYTE> contents;
    while (!done) {
      gz_.GetPacketContents(contents);
      if (!valid(contents.data()) || !valid(contents.data() + 8))
        ++torn;
      SlopesOf(gz_);
      // The values written are the defaults, so the setters run against the other threads without
      // altering any command or time-out.
      gz_.SetCrossTrackMultiplierFront(1350);
      gz_.SetNopzTimeout(2000);
    }
  });
  // The frames the controller sends are read and dropped; the reader ends at the stop frame,
  // which only the end of the test sends (the 3D sensors stay good).
  std::thread bus([&] {
    for (std::optional<tagCAN_PACKET> frame; (frame = peer.NextFrame()) && frame->id != 0x18FF4208u;)
      ;
  });
  // The cycle limit keeps the loop from running forever if a frame never arrives. Both sensors
  // stay good, so advancing the clock never brings out a stop frame.
  for (int cycle = 0; cycle < 100000 && CountsOf(gz_).rx150 + CountsOf(gz_).rx151 < kFrames; ++cycle) {
    clock_.Advance(10);
    const double sign = cycle % 2 ? 1.0 : -1.0;
    gz_.SetImplementElevation(At(3), sign, true);
    gz_.SendElevationData();
    gz_.SetLegAngle(Steer(4), sign);
    gz_.SendSteeringData();
  }
  // The order matters: the page thread runs until done is set, and the bus reader waits for the
  // stop frame, so that frame is sent after the other threads have ended and before the reader is
  // joined.
  box.join();
  done = true;
  page.join();
  gz_.SendElevationStopPacket();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(CountsOf(gz_).rx151, kFrames / 2);
  EXPECT_EQ(CountsOf(gz_).rx150, kFrames / 2);
  // The last frame, number 199, is a 150 and carries 1990 in format 0, so the second slope ends at
  // 0.199.
  EXPECT_DOUBLE_EQ(SlopesOf(gz_).second, (kFrames - 1) * 10 / 10000.0);
  gz_.CloseComms();
}

} // namespace gandz_test
