// The Moba paver protocol layer: its six frames as the controller's end of the CAN emulator reads
// them, the stationing single, the pzGPS and 3D-sensor checks of the control frames on the test
// clock (grace with zeroed words, then no front frame and limited accuracy), the held steering
// words, the info and error bits, the 48 diagnostics bytes, and the frames under three threads.
#include "dovrel/machine_controllers/Moba.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the test files are compiled together.
namespace moba_test {

using Bytes = dovreltest::FrameBytes;
using dovreltest::DataOf;

// The protocol layer with what a derived controller feeds it within reach.
class TestMoba : public CMoba {
public:
  TestMoba(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CMoba(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  using CMoba::ClearPositioningStamps;
  using CMoba::HandlePacket;
  using CMoba::PutFrameWord;
  using CMoba::PutFrameWordLowFirst;
  using CMoba::SetFrameIdentifier;
  using CMoba::SetHoldValues;
  using CMoba::SetLimitedAccuracy;
  using CMoba::SetMoba3DSensorOK;
  using CMoba::SetMobaNopzTimeout;
  using CMoba::SetMobapzGPSOn;
  using CMoba::SetZeroValues;
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
  // Both 3D sensors and both pzGPS receivers good.
  void AllGood()
  {
    for (MobaSide side : {MOBA_LEFT, MOBA_RIGHT}) {
      SetMoba3DSensorOK(side, true);
      SetMobapzGPSOn(side, true);
    }
    SetLimitedAccuracy();
  }
};

struct Counts {
  int front = 0, rear = 0, elevation = 0, error = 0, info = 0, stationing = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CMoba& moba)
{
  Counts c;
  moba.GetPacketCounts(c.front, c.rear, c.elevation, c.error, c.info, c.stationing);
  return c;
}

class MobaTest : public ::testing::Test {
protected:
  MobaTest() : moba_(file_, clock_) {}

  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    moba_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(moba_.OpenComms());
    moba_.ClearPositioningStamps();
  }
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // The next frame is the info frame sent now: whatever was to go out before it went.
  void ExpectMarkerNext()
  {
    ASSERT_TRUE(moba_.SendInfoPacket());
    const tagCAN_PACKET marker = Next();
    EXPECT_EQ(marker.data[0], 6) << "kind " << int(marker.data[0]);
  }
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestMoba moba_;
};

// Writes elevation 100 and steering 300 into both control frames, as a derived controller does
// every cycle.
void WriteValues(TestMoba& moba, int elevation = 100, int steering = 300)
{
  for (CMoba::MobaFrame frame : {CMoba::MOBA_CONTROL_FRONT, CMoba::MOBA_CONTROL_REAR}) {
    moba.PutFrameWord(frame, 1, elevation);
    moba.PutFrameWord(frame, 5, steering);
  }
}

TEST_F(MobaTest, SixFramesOnOneIdentifierToldApartByTheirFirstByte)
{
  EXPECT_EQ(moba_.BitRate(), 5) << "125 kbit/s";
  EXPECT_FALSE(moba_.ExtendedIds());
  Open();
  struct Case {
    CMoba::MobaFrame frame;
    bool (CMoba::*send)();
    Bytes built;
  };
  const Case cases[] = {
      {CMoba::MOBA_ELEVATION_THICKNESS, &CMoba::SendElevationThicknessPacket, {2, 0, 0, 0, 0, 0, 0, 0}},
      {CMoba::MOBA_ERROR, &CMoba::SendErrorPacket, {5, 0, 0x04, 0, 0, 0, 0, 0}},
      {CMoba::MOBA_INFO, &CMoba::SendInfoPacket, {6, 0, 0, 100, 0, 0, 2, 0}},
      {CMoba::MOBA_STATIONING, &CMoba::SendStationingPacket, {8, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Nothing reported yet: GPS counts as on, so only limited accuracy is not set; no pzGPS, so
  // the error frame's accuracy bit comes from the expired checks below.
  moba_.SendControlFrontPacket(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_TRUE((moba_.*c.send)());
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x2D0u);
    EXPECT_EQ(frame.flags, 0);
    EXPECT_EQ(frame.dlc, 8);
    EXPECT_EQ(DataOf(frame), c.built);
  }
  EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_FRONT))[0], 1);
  EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_REAR))[0], 3);
  EXPECT_EQ(CountsOf(moba_), (Counts{0, 0, 1, 1, 1, 1}));

  // A derived controller moves all six frames together.
  moba_.SetFrameIdentifier(0x2D1);
  moba_.AllGood();
  moba_.SendControlFrontPacket(true);
  moba_.SendControlRearPacket();
  moba_.SendStationingPacket();
  for (BYTE kind : {1, 3, 8}) {
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x2D1u);
    EXPECT_EQ(frame.data[0], kind);
  }
  moba_.CloseComms();
}

TEST_F(MobaTest, WordsAreClampedAndWrittenInTheirByteOrder)
{
  struct Case {
    double value;
    int word;
  };
  const Case cases[] = {{250.0, 250},
                        {1.9, 1},
                        {-1.9, -1},
                        {29999.9, 29999},
                        {30000.0, 29999},
                        {-40000.0, -29999},
                        {1e12, 29999},
                        {-1e300, -29999},
                        {std::nan(""), 0},
                        {-50.0, -50},
                        {std::numeric_limits<double>::infinity(), 29999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CMoba::ClampedWord(c.value), c.word);
    moba_.PutFrameWord(CMoba::MOBA_CONTROL_FRONT, 3, c.value);
    moba_.PutFrameWordLowFirst(CMoba::MOBA_ELEVATION_THICKNESS, 3, c.value);
    const auto word = static_cast<WORD>(static_cast<std::int16_t>(c.word));
    const Bytes front = DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_FRONT));
    const Bytes thickness = DataOf(moba_.FrameCopy(CMoba::MOBA_ELEVATION_THICKNESS));
    EXPECT_EQ(front[3], word >> 8);
    EXPECT_EQ(front[4], word & 0xFF);
    EXPECT_EQ(thickness[3], word & 0xFF);
    EXPECT_EQ(thickness[4], word >> 8);
    EXPECT_EQ(front[0], 1) << "the kind byte stays";
    EXPECT_EQ(front[5], 0);
  }
  // 2.5 %: 00 FA high byte first, FA 00 low byte first.
  moba_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, 3, 250.0);
  EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_REAR)), (Bytes{3, 0, 0, 0x00, 0xFA, 0, 0, 0}));
  // A word that would not fit the frame is not written.
  moba_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, 7, 1000);
  moba_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, -1, 1000);
  EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_REAR)), (Bytes{3, 0, 0, 0x00, 0xFA, 0, 0, 0}));
}

TEST_F(MobaTest, StationingIsAHundredfoldSingleSentUnlessThePositionIsDegraded)
{
  Open();
  moba_.SetStationing(12.5);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{8, 0x00, 0x40, 0x9C, 0x44, 0, 0, 0})) << "1250.0f";
  // Beyond the single's range it saturates.
  moba_.SetStationing(1e300);
  frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{8, 0xFF, 0xFF, 0x7F, 0x7F, 0, 0, 0})) << "FLT_MAX";
  moba_.SetStationing(-1e300);
  frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{8, 0xFF, 0xFF, 0x7F, 0xFF, 0, 0, 0})) << "-FLT_MAX";

  struct Case {
    const char* what;
    bool gpsOn, fiveOrMore, limited;
  };
  const Case cases[] = {{"GPS off", false, true, false},
                        {"fewer than five satellites", true, false, false},
                        {"limited accuracy", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moba_.SetGPSOn(c.gpsOn);
    moba_.Set5OrMoreSatellites(c.fiveOrMore);
    moba_.AllGood();
    if (c.limited) {
      moba_.SetMobapzGPSOn(CMoba::MOBA_LEFT, false);
      clock_.Advance(5000);
      EXPECT_FALSE(moba_.SendControlFrontPacket(true));
    }
    EXPECT_TRUE(moba_.PositionDegraded());
    const int before = CountsOf(moba_).stationing;
    moba_.SetStationing(99.0);
    EXPECT_EQ(CountsOf(moba_).stationing, before);
    EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_STATIONING))[4], 0xFF) << "unchanged";
    ExpectMarkerNext();
    moba_.SetGPSOn(true);
    moba_.Set5OrMoreSatellites(true);
    moba_.AllGood();
    EXPECT_TRUE(moba_.SendControlFrontPacket(true));
    EXPECT_EQ(Next().data[0], 1);
    EXPECT_FALSE(moba_.PositionDegraded());
  }
  moba_.CloseComms();
}

// pzGPS lost on one side after it was on: that side's elevation word is sent as 0 for the
// time-out, then the front frame stops and limited accuracy is reported by the error frame;
// back on, the frames go again.
TEST_F(MobaTest, LostPzGPSZeroesItsSideForTheTimeoutThenStopsTheFrontFrame)
{
  Open();
  struct Case {
    CMoba::MobaSide side;
    CMoba::MobaFrame zeroed, kept;
  };
  const Case cases[] = {{CMoba::MOBA_LEFT, CMoba::MOBA_CONTROL_REAR, CMoba::MOBA_CONTROL_FRONT},
                        {CMoba::MOBA_RIGHT, CMoba::MOBA_CONTROL_FRONT, CMoba::MOBA_CONTROL_REAR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    moba_.AllGood();
    ASSERT_EQ(moba_.MobaNopzTimeout(), 2000u);
    WriteValues(moba_);
    ASSERT_TRUE(moba_.SendControlFrontPacket(true)); // pzGPS on: its time is stamped
    Next();
    const DWORD lastOn = clock_.TickCount();
    moba_.SetMobapzGPSOn(c.side, false);
    moba_.SetLimitedAccuracy();
    for (DWORD elapsed : {0u, 1000u, 1999u}) {
      SCOPED_TRACE(elapsed);
      clock_.Set(lastOn + elapsed);
      WriteValues(moba_);
      ASSERT_TRUE(moba_.SendControlFrontPacket(true));
      const tagCAN_PACKET front = Next();
      EXPECT_EQ(front.data[0], 1);
      EXPECT_FALSE(moba_.LimitedAccuracy());
      const Bytes zeroed = DataOf(moba_.FrameCopy(c.zeroed));
      const Bytes kept = DataOf(moba_.FrameCopy(c.kept));
      EXPECT_EQ(zeroed[1], 0);
      EXPECT_EQ(zeroed[2], 0);
      EXPECT_EQ(kept[2], 100);
      EXPECT_EQ(zeroed[6], 0x2C) << "steering word 300 stays";
    }
    // 2000 ms after the last time it was on: nothing goes, limited accuracy is set.
    clock_.Set(lastOn + 2000);
    EXPECT_FALSE(moba_.SendControlFrontPacket(true));
    EXPECT_TRUE(moba_.LimitedAccuracy());
    ASSERT_TRUE(moba_.SendErrorPacket());
    const tagCAN_PACKET error = Next();
    EXPECT_EQ(error.data[0], 5) << "the error frame, not a front frame";
    EXPECT_EQ(error.data[2] & 0x04, 0x04);
    EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0x04) << "pzGPS off on one side";
    // Back on: the front frame goes, and the error frame no longer reports it.
    moba_.SetMobapzGPSOn(c.side, true);
    moba_.SetLimitedAccuracy();
    EXPECT_TRUE(moba_.SendControlFrontPacket(true));
    EXPECT_EQ(Next().data[0], 1);
    EXPECT_FALSE(moba_.LimitedAccuracy());
    ASSERT_TRUE(moba_.SendErrorPacket());
    EXPECT_EQ(Next().data[2] & 0x04, 0);
    EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0);
  }
  moba_.CloseComms();
}

TEST_F(MobaTest, PzGPSCheckOffWithATimeoutOfZeroOrWhenNotAsked)
{
  Open();
  struct Case {
    DWORD timeout;
    bool check;
    bool sends;
  };
  // Right after opening every check counts as run out.
  const Case cases[] = {{2000, true, false}, {0, true, true}, {2000, false, true}, {1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeout << " " << c.check);
    moba_.ClearPositioningStamps();
    moba_.SetMoba3DSensorOK(CMoba::MOBA_LEFT, true);
    moba_.SetMoba3DSensorOK(CMoba::MOBA_RIGHT, true);
    moba_.SetMobapzGPSOn(CMoba::MOBA_LEFT, false);
    moba_.SetMobapzGPSOn(CMoba::MOBA_RIGHT, false);
    moba_.SetMobaNopzTimeout(c.timeout);
    clock_.Advance(100000);
    EXPECT_EQ(moba_.SendControlFrontPacket(c.check), c.sends);
    EXPECT_EQ(moba_.LimitedAccuracy(), !c.sends);
    if (c.sends) {
      EXPECT_EQ(Next().data[0], 1);
    }
    ExpectMarkerNext();
  }
  moba_.CloseComms();
}

// A bad 3D sensor zeroes its side's elevation word and holds both frames' steering words at the
// last bytes sent with both good, for the loss time; past it the front frame stops and the rear
// frame goes with its words as they stand.
TEST_F(MobaTest, Bad3DSensorZeroesItsSideAndHoldsTheSteeringWordsThenStops)
{
  Open();
  moba_.AllGood();
  moba_.SetMobaNopzTimeout(0);
  WriteValues(moba_, 100, 300);
  ASSERT_TRUE(moba_.SendControlFrontPacket(true));
  ASSERT_TRUE(moba_.SendControlRearPacket());
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 100, 0, 0, 0x01, 0x2C, 0}));
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 100, 0, 0, 0x01, 0x2C, 0}));

  moba_.SetMoba3DSensorOK(CMoba::MOBA_RIGHT, false);
  clock_.Advance(1999);
  WriteValues(moba_, 100, -5);
  ASSERT_TRUE(moba_.SendControlFrontPacket(true));
  ASSERT_TRUE(moba_.SendControlRearPacket());
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 0, 0, 0, 0x01, 0x2C, 0})) << "right: front word 0, held steering";
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 100, 0, 0, 0x01, 0x2C, 0})) << "rear steering held too";

  clock_.Advance(1);
  WriteValues(moba_, 100, -5);
  EXPECT_FALSE(moba_.SendControlFrontPacket(true));
  EXPECT_TRUE(moba_.LimitedAccuracy());
  ASSERT_TRUE(moba_.SendControlRearPacket());
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 100, 0, 0, 0xFF, 0xFB, 0})) << "past the loss time: as it stands";

  // Good again: the new words go and are the ones held from now on.
  moba_.SetMoba3DSensorOK(CMoba::MOBA_RIGHT, true);
  ASSERT_TRUE(moba_.SendControlFrontPacket(true));
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 100, 0, 0, 0xFF, 0xFB, 0}));
  moba_.SetMoba3DSensorOK(CMoba::MOBA_LEFT, false);
  clock_.Advance(10);
  WriteValues(moba_, 7, 9);
  ASSERT_TRUE(moba_.SendControlFrontPacket(true));
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 7, 0, 0, 0xFF, 0xFB, 0})) << "left: the rear word is zeroed";
  EXPECT_EQ(DataOf(moba_.FrameCopy(CMoba::MOBA_CONTROL_REAR))[2], 0);
  moba_.CloseComms();
}

TEST_F(MobaTest, HoldValuesZeroValuesAndTheStateByte)
{
  Open();
  moba_.AllGood();
  WriteValues(moba_, 100, 300);
  moba_.SetStateByte(1);
  ASSERT_TRUE(moba_.SendControlFrontPacket(true));
  ASSERT_TRUE(moba_.SendControlRearPacket());
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 100, 0, 0, 0x01, 0x2C, 1}));
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 100, 0, 0, 0x01, 0x2C, 1}));

  // Held: the steering words stay at the last ones sent.
  moba_.SetHoldValues(true);
  WriteValues(moba_, 100, -300);
  moba_.SendControlFrontPacket(true);
  moba_.SendControlRearPacket();
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 100, 0, 0, 0x01, 0x2C, 1}));
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 100, 0, 0, 0x01, 0x2C, 1}));
  // Zero values: the elevation words go as 0.
  moba_.SetHoldValues(false);
  moba_.SetZeroValues(true);
  moba_.SetStateByte(0);
  WriteValues(moba_, 100, -300);
  moba_.SendControlFrontPacket(true);
  moba_.SendControlRearPacket();
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 0, 0, 0, 0xFE, 0xD4, 0}));
  EXPECT_EQ(DataOf(Next()), (Bytes{3, 0, 0, 0, 0, 0xFE, 0xD4, 0}));
  EXPECT_EQ(CountsOf(moba_), (Counts{3, 3, 0, 0, 0, 0}));
  moba_.CloseComms();
}

TEST_F(MobaTest, InfoAndErrorBitsFollowTheFlags)
{
  struct Case {
    bool pzLeft, pzRight, cornerLeft, cornerRight;
    bool limited;
  };
  const Case cases[] = {{true, true, false, false, false}, {false, true, false, false, true},
                        {true, false, false, false, true}, {true, true, true, false, true},
                        {true, true, false, true, true},   {false, false, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pzLeft << c.pzRight << c.cornerLeft << c.cornerRight);
    moba_.SetMobapzGPSOn(CMoba::MOBA_LEFT, c.pzLeft);
    moba_.SetMobapzGPSOn(CMoba::MOBA_RIGHT, c.pzRight);
    moba_.SetLeftCornerOfSorvikTx(c.cornerLeft);
    moba_.SetRightCornerOfSorvikTx(c.cornerRight); // refreshes the bit
    const Bytes info = DataOf(moba_.FrameCopy(CMoba::MOBA_INFO));
    EXPECT_EQ((info[2] & 0x04) != 0, c.limited);
    EXPECT_EQ(info[3], 100);
  }
  moba_.SetLPSSystemInUse(true);
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_INFO).data[6], 1);
  moba_.SetLPSSystemInUse(false);
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_INFO).data[6], 2);
  moba_.SetLPSTracking(true);
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_ERROR).data[2], 0x01);
  moba_.SetGPSOn(false);
  moba_.SendErrorPacket(); // no link: refused and not counted, the bit is still written
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_ERROR).data[2], 0x05);
  moba_.SetLPSTracking(false);
  moba_.SetGPSOn(true);
  moba_.Set5OrMoreSatellites(false);
  moba_.SendErrorPacket();
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_ERROR).data[2], 0x04);
  moba_.Set5OrMoreSatellites(true);
  moba_.SendErrorPacket();
  EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_ERROR).data[2], 0x00);
  EXPECT_EQ(CountsOf(moba_), Counts{}) << "a refused frame is not counted";
}

TEST_F(MobaTest, PacketContentsAreAlways48BytesWithMaskedElevationWords)
{
  moba_.AllGood();
  WriteValues(moba_, 0x1234, 0x0102);
  moba_.SetStationing(12.5); // no link: written, not sent
  std::vector<unsigned char> bytes(100, 0xEE);
  moba_.GetPacketContents(bytes);
  ASSERT_EQ(bytes.size(), 48u);
  const std::vector<unsigned char> expected = {
      3, 0x12, 0x34, 0,    0,    0x01, 0x02, 0, // control rear
      1, 0x12, 0x34, 0,    0,    0x01, 0x02, 0, // control front
      2, 0,    0,    0,    0,    0,    0,    0, // elevation/thickness
      5, 0,    0,    0,    0,    0,    0,    0, // error
      6, 0,    0,    100,  0,    0,    2,    0, // info
      8, 0x00, 0x40, 0x9C, 0x44, 0,    0,    0, // stationing
  };
  EXPECT_EQ(bytes, expected);

  struct Case {
    const char* what;
    void (*apply)(TestMoba&);
  };
  const Case cases[] = {
      {"3D sensor bad", [](TestMoba& m) { m.SetMoba3DSensorOK(CMoba::MOBA_LEFT, false); }},
      {"GPS off", [](TestMoba& m) { m.SetGPSOn(false); }},
      {"fewer than five", [](TestMoba& m) { m.Set5OrMoreSatellites(false); }},
      {"zero values", [](TestMoba& m) { m.SetZeroValues(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.apply(moba_);
    bytes.clear();
    moba_.GetPacketContents(bytes);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
              (std::vector<unsigned char>{3, 0, 0, 0, 0, 0x01, 0x02, 0}));
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[13], 0x01) << "steering stays";
    // The frame itself keeps its words.
    EXPECT_EQ(moba_.FrameCopy(CMoba::MOBA_CONTROL_FRONT).data[1], 0x12);
    moba_.AllGood();
    moba_.SetGPSOn(true);
    moba_.Set5OrMoreSatellites(true);
    moba_.SetZeroValues(false);
  }
}

TEST_F(MobaTest, ReceivedFramesChangeNothing)
{
  Open();
  moba_.AllGood();
  WriteValues(moba_);
  std::vector<unsigned char> before;
  moba_.GetPacketContents(before);
  int n = 0;
  for (DWORD id : {0x7ECu, 0x578u, 0x579u, 0x2D0u, 0x96u, 0u}) {
    for (BYTE b3 : {BYTE{30}, BYTE{255}, BYTE{0}}) {
      const tagCAN_PACKET frame = CanFrame(id, 0, 8, {0x01, 0x13, 0, b3, 1, 2, 3, 4});
      testsupport::LeaveFuzzSeed("cancontrollerframe", "moba" + std::to_string(n++),
                                 std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
      moba_.Receive(frame);
      peer_.Send(frame);
    }
  }
  ExpectMarkerNext(); // no answer went before it
  std::vector<unsigned char> after;
  moba_.GetPacketContents(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(CountsOf(moba_), (Counts{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(moba_.GetCrossSlope(), GEO_UNSET);
  EXPECT_EQ(moba_.GetMainSlope(), GEO_UNSET);
  moba_.CloseComms();
}

// The machine thread patches and sends while the peer's frames reach the receive thread and a
// page reads the contents: no frame is ever sent or read half patched.
TEST_F(MobaTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  moba_.AllGood();
  moba_.SetMobaNopzTimeout(0);
  constexpr int kCycles = 2000;
  std::atomic<bool> done{false};
  auto valid = [](BYTE high, BYTE low) {
    const int word = static_cast<std::int16_t>((high << 8) | low);
    return word == 29999 || word == -29999;
  };
  WriteValues(moba_, 29999, 29999);
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::atomic<int> seen{0};
  std::thread page([&] {
    std::vector<unsigned char> bytes;
    while (!done) {
      moba_.GetPacketContents(bytes);
      if (!valid(bytes[9], bytes[10]) || !valid(bytes[13], bytes[14]))
        ++torn;
      int c[6];
      moba_.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
  });
  std::thread box([&] {
    for (int i = 0; i < kCycles && !done; ++i)
      peer_.Send(CanFrame(0x7EC, 0, 8, {1, 0x13, 0, static_cast<BYTE>(i)}));
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        if (done)
          return;
        continue;
      }
      ++seen;
      if (frame->data[0] == 1 &&
          (!valid(frame->data[1], frame->data[2]) || !valid(frame->data[5], frame->data[6])))
        ++tornOnTheBus;
    }
  });
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    clock_.Advance(10);
    const int v = CMoba::ClampedWord(cycle % 2 ? 29999.0 : -1e9);
    WriteValues(moba_, v, -v);
    moba_.SendControlFrontPacket(cycle % 3 == 0);
    moba_.SendControlRearPacket();
  }
  done = true;
  page.join();
  box.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_GT(CountsOf(moba_).front, 0);
  EXPECT_GT(seen.load(), 0);
  moba_.CloseComms();
}

} // namespace moba_test
