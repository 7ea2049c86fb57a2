// The PLC serial controller: the 40-byte telegram as it is assembled (command words, clamps,
// steering from leg angle and cross-track error, the pzGPS and 3D-sensor holds and fault bits on
// the test clock, the checksum), the reply reader's blocks, the cab menu, the machine-file record,
// and the link on a pseudo-terminal with the test as the PLC: line settings, telegrams and replies
// on the line, closing and opening again, a close that has to wait, and all threads at once.
#include "dovrel/machine_controllers/WirtgenPLC.h"

#include "dovrel/fuzz/WirtgenPLCFuzzFeed.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Named: the test sources of this folder are compiled together.
namespace wirtgen_plc_test {

using Bytes = std::vector<BYTE>;
using Telegram = std::array<BYTE, CWirtgenPLC::kTelegramLength>;

constexpr int kComPort = 1; // the controller's link is the default serial record's port

ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

int WordAt(const BYTE* at)
{
  return at[0] | (at[1] << 8);
}

class TestPLC : public CWirtgenPLC {
public:
  TestPLC(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CWirtgenPLC(file) { SetClock(clock); }
  using CWirtgenPLC::GetCyclicTxPacket;
  void Receive(const Bytes& block) { NewCyclicRxPacket(block.data(), static_cast<int>(block.size())); }
  // The working telegram (the first half of the packet contents).
  Telegram Working()
  {
    std::vector<unsigned char> contents;
    GetPacketContents(contents);
    Telegram t{};
    std::copy_n(contents.begin(), t.size(), t.begin());
    return t;
  }
  int Word(int at) { return WordAt(Working().data() + at); }
  BYTE Status() { return Working()[kStatusByte]; }
  Telegram Finished()
  {
    Telegram t{};
    int length = 0;
    GetCyclicTxPacket(t.data(), static_cast<int>(t.size()), length);
    EXPECT_EQ(length, kTelegramLength);
    return t;
  }
};

class WirtgenPLCTest : public ::testing::Test {
protected:
  WirtgenPLCTest() : plc_(file_, clock_) {}
  // Both 3D sensors good, one cycle run: the holds start from now.
  void Good()
  {
    plc_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    plc_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
    plc_.SendElevationData();
    plc_.SendSteeringData();
  }
  void Cycle()
  {
    plc_.SendElevationData();
    plc_.SendSteeringData();
  }
  void AllElevations(double value)
  {
    for (int p : {0, 1, 3, 4})
      plc_.SetImplementElevation(At(p), value, false);
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestPLC plc_;
};

TEST_F(WirtgenPLCTest, TheInitialTelegramIsAnSD2FrameWithChecksum08)
{
  const Telegram t = plc_.Working();
  const Bytes head = {0x68, 0x22, 0x22, 0x68, 0x00, 0xFF, 0x00, 0x1A, 0xAE, 0x08, 0x00, 0x1A, 0x06, 0x18};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), t.begin()));
  for (int i = 14; i < 36; ++i)
    EXPECT_EQ(t[i], 0) << "byte " << i << ": no word is written before its operation";
  EXPECT_EQ(t[36], 0x01);
  EXPECT_EQ(t[37], 0x00);
  EXPECT_EQ(t[39], 0x16);
  EXPECT_EQ(CWirtgenPLC::Checksum(t.data()), 0x08);

  // Once sent, byte 38 carries the sum of bytes 4-37 of what goes out.
  Good();
  plc_.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.01, false); // 30 -> 530
  plc_.SetLegAngle(Steer(4), 0.0);
  plc_.SendSteeringData();
  const Telegram sent = plc_.Finished();
  unsigned sum = 0;
  for (int i = 4; i <= 37; ++i)
    sum += sent[i];
  EXPECT_EQ(sent[38], sum & 0xFF);
  EXPECT_EQ(WordAt(sent.data() + 14), 530);
  EXPECT_EQ(sent, plc_.Working());
}

TEST_F(WirtgenPLCTest, CommandWordsAreOffsetFrom500AndHeldTo0To1000)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double command;
    int word;
  } cases[] = {
      {0.0, 500},   {-600.0, 0},  {600.0, 1000}, {1e12, 1000},  {-1e12, 0},    {500.0, 1000}, {-500.0, 0},
      {-0.9, 500},  {0.9, 500},   {-100.7, 400}, {499.9, 999},  {-499.9, 1},   {nan, 500},    {inf, 1000},
      {-inf, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CWirtgenPLC::CommandWord(c.command), c.word) << c.command;

  // The same through an elevation: value × multiplier × gain, low byte first.
  plc_.SetElevationMultiplierFront(1);
  for (const Case& c : cases) {
    plc_.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, c.command, false);
    const Telegram t = plc_.Working();
    EXPECT_EQ(t[14], c.word & 0xFF) << c.command;
    EXPECT_EQ(t[15], c.word >> 8) << c.command;
  }
}

TEST_F(WirtgenPLCTest, EachElevationPositionHasItsWordMultiplierAndGain)
{
  plc_.SetElevationMultiplierFront(2);
  plc_.SetElevationMultiplierRear(3);
  ASSERT_TRUE(plc_.SetRaiseElevationValveGain(50));  // front gain 0.5
  ASSERT_TRUE(plc_.SetLowerElevationValveGain(200)); // rear gain 2.0
  EXPECT_EQ(plc_.RaiseElevationValveGain(), 50);
  EXPECT_EQ(plc_.LowerElevationValveGain(), 200);
  struct Case {
    int position;
    int at;
    int word; // for a value of 10
  } cases[] = {{3, 14, 510}, {4, 16, 510}, {0, 18, 560}, {1, 20, 560}};
  for (const Case& c : cases) {
    const Telegram before = plc_.Working();
    plc_.SetImplementElevation(At(c.position), 10.0, false);
    Telegram expected = before;
    expected[c.at] = static_cast<BYTE>(c.word & 0xFF);
    expected[c.at + 1] = static_cast<BYTE>(c.word >> 8);
    EXPECT_EQ(plc_.Working(), expected) << "position " << c.position;
  }
  for (int ignored : {2, 5, -1}) {
    const Telegram before = plc_.Working();
    plc_.SetImplementElevation(At(ignored), 10.0, false);
    EXPECT_EQ(plc_.Working(), before) << "position " << ignored;
  }
}

// Steering word = atan2(−error, half track) × cross-track multiplier × gain + steering multiplier
// × angle × gain; reversing negates the angle only.
TEST_F(WirtgenPLCTest, SteeringWordsComeFromLegAngleAndCrossTrackError)
{
  struct Case {
    int position;
    double error;
    double angle;
    bool reversing;
    int word;
    double input; // the stored steering input
  } cases[] = {
      {4, 0.0, 0.0, false, 500, 0.0},     // F4 01
      {4, 0.0, 0.1, false, 590, 0.1},     // 900 × 0.1
      {4, 0.0, 0.1, true, 410, -0.1},     // the angle negated
      {4, -0.01, 0.0, false, 514, 0.0},   // atan2(0.01, 0.953) × 1350 = 14.17
      {4, -0.01, 0.0, true, 514, 0.0},    // the cross-track part keeps its sign
      {4, -0.01, 0.1, true, 425, -0.1},   // 14.17 − 90 = −75.8, truncated to −75
      {5, 0.01, 0.2, false, 665, 0.2},    // rear: −14.17 + 180 = 165.8
      {5, 0.0, 2.0, false, 1000, 2.0},    // held at 1000
      {5, 0.0, -2.0, false, 0, -2.0},
  };
  for (const Case& c : cases) {
    plc_.SetReversing(c.reversing);
    plc_.SetCrossTrackError(Steer(c.position), c.error);
    plc_.SetLegAngle(Steer(c.position), c.angle);
    const int at = c.position == 4 ? 22 : 24;
    EXPECT_EQ(plc_.Word(at), c.word) << c.position << " " << c.error << " " << c.angle << " " << c.reversing;
    double frontInput, frontCrossTrack, rearInput, rearCrossTrack, velocity;
    bool stopped, reversing;
    plc_.GetDiagnosticData(frontInput, frontCrossTrack, rearInput, rearCrossTrack, velocity, stopped, reversing);
    EXPECT_DOUBLE_EQ(c.position == 4 ? frontInput : rearInput, c.input);
    EXPECT_DOUBLE_EQ(c.position == 4 ? frontCrossTrack : rearCrossTrack, -c.error);
    EXPECT_EQ(reversing, c.reversing);
    EXPECT_EQ(velocity, CWirtgenPLC::kNotYet);
  }
  // The gains and the track length take part; other positions change nothing.
  plc_.SetReversing(false);
  plc_.SetSteeringGainFront(0.5);
  plc_.SetCrossTrackGainFront(2.0);
  plc_.SetTrackLength(0.02); // half 0.01: atan2(0.01, 0.01) = π/4
  plc_.SetCrossTrackMultiplierFront(100);
  plc_.SetCrossTrackError(Steer(4), -0.01);
  plc_.SetLegAngle(Steer(4), 0.1); // 157.08 + 45 = 202.08
  EXPECT_EQ(plc_.Word(22), 702);
  EXPECT_DOUBLE_EQ(plc_.TrackLength(), 0.02);
  const Telegram before = plc_.Working();
  plc_.SetLegAngle(Steer(3), 1.0);
  plc_.SetCrossTrackError(Steer(6), 1.0);
  plc_.SetLegAngle(Steer(4), 0.1);
  EXPECT_EQ(plc_.Working(), before);
}

TEST_F(WirtgenPLCTest, StoppedSteeringKeepsTheLastRunningWords)
{
  // Stopped from the start: the held words are neutral.
  plc_.SetSteeringStopped(true);
  Good();
  plc_.SetLegAngle(Steer(4), 0.2);
  plc_.SetLegAngle(Steer(5), -0.2);
  plc_.SendSteeringData();
  EXPECT_EQ(plc_.Word(22), 500);
  EXPECT_EQ(plc_.Word(24), 500);

  plc_.SetSteeringStopped(false);
  plc_.SetLegAngle(Steer(4), 0.1);  // 590
  plc_.SetLegAngle(Steer(5), -0.1); // 410
  plc_.SendSteeringData();
  EXPECT_EQ(plc_.Finished()[22], 590 & 0xFF);

  plc_.SetSteeringStopped(true);
  for (double angle : {0.3, -0.4}) {
    plc_.SetLegAngle(Steer(4), angle);
    plc_.SetLegAngle(Steer(5), angle);
    plc_.SendSteeringData();
    const Telegram sent = plc_.Finished();
    EXPECT_EQ(WordAt(sent.data() + 22), 590);
    EXPECT_EQ(WordAt(sent.data() + 24), 410);
    EXPECT_EQ(sent[36] & CWirtgenPLC::kSteeringFault, 0);
  }
}

TEST_F(WirtgenPLCTest, StoppedNeutralisesEveryElevationWordUntilItIsSetAgain)
{
  Good();
  AllElevations(0.1); // 300 -> 800
  plc_.SetStopped(true);
  plc_.SendElevationData();
  for (int at : {14, 16, 18, 20})
    EXPECT_EQ(plc_.Word(at), 500) << at;
  plc_.SetStopped(false);
  plc_.SendElevationData();
  EXPECT_EQ(plc_.Word(14), 500) << "a neutral word stays until its position is set again";
  AllElevations(0.1);
  plc_.SendElevationData();
  for (int at : {14, 16, 18, 20})
    EXPECT_EQ(plc_.Word(at), 800) << at;
}

// A side whose 3D sensor is lost is neutral and its steering held for 2000 ms; from then on the
// status byte carries both faults and the words are left as they are.
TEST_F(WirtgenPLCTest, A3DSensorLostFor2000msSetsBits3And2)
{
  Good();
  plc_.SetLegAngle(Steer(4), 0.1);
  plc_.SetLegAngle(Steer(5), 0.1);
  plc_.SendSteeringData(); // held 590, 590
  EXPECT_EQ(plc_.Status(), 0x01);

  struct Case {
    int side;
    int neutral[2];
    int kept[2];
  } cases[] = {{0, {14, 18}, {16, 20}}, {1, {16, 20}, {14, 18}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    Good();
    plc_.Set3DSensorOK(At(c.side), false);
    for (DWORD after : {1u, 1999u}) {
      clock_.Advance(after == 1 ? 1 : 1998);
      AllElevations(0.1);
      plc_.SetLegAngle(Steer(4), 0.3);
      Cycle();
      const Telegram sent = plc_.Finished();
      for (int at : c.neutral)
        EXPECT_EQ(WordAt(sent.data() + at), 500) << after;
      for (int at : c.kept)
        EXPECT_EQ(WordAt(sent.data() + at), 800) << after;
      EXPECT_EQ(WordAt(sent.data() + 22), 590) << "the steering held";
      EXPECT_EQ(sent[36], 0x01) << after;
    }
    clock_.Advance(1); // 2000 ms
    AllElevations(0.1);
    plc_.SetLegAngle(Steer(4), 0.3);
    Cycle();
    const Telegram sent = plc_.Finished();
    EXPECT_EQ(sent[36], 0x01 | CWirtgenPLC::kElevationFault | CWirtgenPLC::kSteeringFault);
    for (int at : {14, 16, 18, 20})
      EXPECT_EQ(WordAt(sent.data() + at), 800) << "after the hold the words are left as set";
    EXPECT_EQ(WordAt(sent.data() + 22), 770) << "the steering words stay as they are";
    EXPECT_EQ(sent[38], CWirtgenPLC::Checksum(sent.data())) << "and it is still sent";
    // Good again: both bits clear in the next cycle.
    plc_.SetLegAngle(Steer(4), 0.1);
    Good();
    EXPECT_EQ(plc_.Status(), 0x01);
  }
}

TEST_F(WirtgenPLCTest, TheHoldsSurviveTheTickCounterWrap)
{
  clock_.Set(0xFFFFFF00u);
  Good();
  plc_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  clock_.Set(0x00000500u); // 1536 ms later
  Cycle();
  EXPECT_EQ(plc_.Status(), 0x01);
  clock_.Set(0x00000700u); // 2048 ms later
  Cycle();
  EXPECT_EQ(plc_.Status(), 0x0D);
}

TEST_F(WirtgenPLCTest, PzGPSLostIsHeldForTheTimeoutOnlyWhereItIsUsed)
{
  struct Case {
    const char* what;
    bool usingA, usingB;
    DWORD timeout;
    int lostSide;
    bool neutralInHold; // the lost side's words during the hold
    bool faultAfter;
  } cases[] = {
      {"side 0 used", true, false, 2000, 0, true, true},
      {"side 1 used", false, true, 3000, 1, true, true},
      {"not used where lost", true, false, 2000, 1, false, false},
      {"time-out 0 switches it off", true, true, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CXMLMachineFile file;
    TestPLC plc(file, clock_);
    plc.SetUsingpzGPS(c.usingA, c.usingB);
    plc.SetNopzTimeout(c.timeout);
    for (int side : {0, 1}) {
      plc.Set3DSensorOK(At(side), true);
      plc.SetpzGPSOn(At(side), true);
    }
    plc.SendElevationData();
    plc.SetpzGPSOn(At(c.lostSide), false);
    const int lostAt = c.lostSide == 0 ? 14 : 16;
    const int otherAt = c.lostSide == 0 ? 16 : 14;
    const DWORD hold = c.timeout ? c.timeout : 2000;
    clock_.Advance(hold - 1);
    for (int p : {3, 4})
      plc.SetImplementElevation(At(p), 0.1, false);
    plc.SendElevationData();
    EXPECT_EQ(plc.Word(lostAt), c.neutralInHold ? 500 : 800);
    EXPECT_EQ(plc.Word(otherAt), 800);
    EXPECT_EQ(plc.Status() & CWirtgenPLC::kElevationFault, 0);
    clock_.Advance(1);
    for (int p : {3, 4})
      plc.SetImplementElevation(At(p), 0.1, false);
    plc.SendElevationData();
    EXPECT_EQ(plc.Word(lostAt), 800);
    EXPECT_EQ((plc.Status() & CWirtgenPLC::kElevationFault) != 0, c.faultAfter);
    EXPECT_EQ(plc.Status() & CWirtgenPLC::kSteeringFault, 0) << "pzGPS does not touch the steering";
  }
}

TEST_F(WirtgenPLCTest, TheFinishedTelegramGoesOnlyIntoABufferThatHoldsIt)
{
  Good();
  struct Case {
    int size;
    int length;
  } cases[] = {{39, 0}, {0, 0}, {-1, 0}, {40, 40}, {100, 40}};
  for (const Case& c : cases) {
    std::vector<unsigned char> out(std::max(c.size, 1), 0xAA);
    int length = -7;
    plc_.GetCyclicTxPacket(out.data(), c.size, length);
    EXPECT_EQ(length, c.length) << c.size;
    if (c.length == 0)
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == 0xAA; })) << c.size;
    else
      EXPECT_EQ(out[0], 0x68);
  }
  int length = -7;
  plc_.GetCyclicTxPacket(nullptr, 40, length);
  EXPECT_EQ(length, 0);
}

// The reader cuts whatever the reads bring into 40-byte blocks and holds at most 100 bytes; each
// block is kept for the diagnostics and counted once.
TEST_F(WirtgenPLCTest, RepliesAreCutIntoBlocksKeptAndCounted)
{
  CWirtgenPLCReplyReader reader;
  Bytes stream(130);
  for (size_t i = 0; i < stream.size(); ++i)
    stream[i] = static_cast<BYTE>(i);
  std::vector<Bytes> blocks;
  size_t at = 0;
  for (size_t chunk : {7u, 33u, 1u, 60u, 29u}) {
    at += reader.Append(stream.data() + at, chunk);
    BYTE block[CWirtgenPLCReplyReader::kBlock];
    while (reader.Take(block))
      blocks.emplace_back(block, block + sizeof block);
  }
  ASSERT_EQ(at, 130u);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(reader.Count(), 10u);
  for (size_t b = 0; b < blocks.size(); ++b)
    EXPECT_EQ(blocks[b], Bytes(stream.begin() + 40 * b, stream.begin() + 40 * (b + 1)));

  CWirtgenPLCReplyReader full;
  const Bytes many(250, 0x55);
  EXPECT_EQ(full.Append(many.data(), many.size()), CWirtgenPLCReplyReader::kCapacity);
  EXPECT_EQ(full.Room(), 0u);
  full.Added(5);
  EXPECT_EQ(full.Count(), CWirtgenPLCReplyReader::kCapacity);

  for (const Bytes& block : blocks)
    plc_.Receive(block);
  plc_.Receive(Bytes(39, 0x11));
  plc_.Receive(Bytes(41, 0x11));
  int sent = -1, received = -1;
  plc_.GetPacketCounts(sent, received);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(received, 3);
  std::vector<unsigned char> contents;
  plc_.GetPacketContents(contents);
  ASSERT_EQ(contents.size(), 80u);
  EXPECT_EQ(Bytes(contents.begin() + 40, contents.end()), blocks.back());
  unsigned char raw[80] = {};
  plc_.GetPacketContents(raw);
  EXPECT_TRUE(std::equal(contents.begin(), contents.end(), raw));
}

TEST_F(WirtgenPLCTest, FuzzFeedHoldsOnSeeds)
{
  const Bytes seeds[] = {{}, {0x01}, Bytes(300, 0x50), Bytes(500, 0xFF), Bytes(41, 0x00)};
  for (const Bytes& seed : seeds)
    wirtgen_plc_fuzz::FeedWirtgenPLCReplies(seed.data(), seed.size());
}

bool TypeOnKeypad(CWirtgenPLC& plc, UINT id, const CString& text, int result = IDOK, CString* shown = nullptr)
{
  CWnd* window = nullptr;
  UINT ignored = 0;
  if (!plc.MenuRequest(id, &window, nullptr, 0, ignored))
    return false;
  auto* keypad = dynamic_cast<CNumericKeypad*>(window);
  EXPECT_NE(keypad, nullptr);
  if (!keypad)
    return false;
  if (shown)
    *shown = keypad->m_text;
  keypad->m_text = text;
  bool changed = false;
  EXPECT_TRUE(plc.EndMenuRequest(id, result, changed));
  return changed;
}

TEST_F(WirtgenPLCTest, TheCabMenuEditsThePzLossTimeInSeconds)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(plc_.GetControlMenuIDs(300, menus), 301);
  EXPECT_TRUE(menus.empty()) << "pzGPS used on no side";

  plc_.SetUsingpzGPS(false, true);
  EXPECT_EQ(plc_.GetControlMenuIDs(300, menus), 301);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 300u);

  CString shown;
  plc_.SetNopzTimeout(2999);
  EXPECT_TRUE(TypeOnKeypad(plc_, 300, L"3", IDOK, &shown));
  EXPECT_EQ(shown, L"2");
  EXPECT_EQ(plc_.NopzTimeout(), 3000u);
  for (const auto& [text, result] : {std::pair{L"abc", IDOK}, {L"", IDOK}, {L"4", IDCANCEL}}) {
    EXPECT_FALSE(TypeOnKeypad(plc_, 300, text, result)) << CString(text);
    EXPECT_EQ(plc_.NopzTimeout(), 3000u);
  }
  bool changed = false;
  EXPECT_FALSE(plc_.EndMenuRequest(301, IDOK, changed));
  CWnd* window = nullptr;
  UINT ignored = 0;
  EXPECT_FALSE(plc_.MenuRequest(299, &window, nullptr, 0, ignored));
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(changed);
}

TEST_F(WirtgenPLCTest, TheRecordCarriesTheSettingsAndItsAbsenceGivesTheDefaults)
{
  plc_.SetNopzTimeout(4000);
  plc_.SetTrackLength(3.0);
  plc_.SetElevationMultiplierFront(1);
  plc_.SetElevationMultiplierRear(2);
  plc_.SetCrossTrackMultiplierFront(3);
  plc_.SetCrossTrackMultiplierRear(4);
  plc_.SetSteeringMultiplierFront(5);
  plc_.SetSteeringMultiplierRear(6);
  plc_.SetSteeringGainFront(0.7);
  plc_.SetSteeringGainRear(0.8);
  plc_.SetCrossTrackGainFront(0.9);
  plc_.SetCrossTrackGainRear(1.1);
  plc_.SetRaiseElevationValveGain(120);
  plc_.SetLowerElevationValveGain(130);

  machinefile_test::TestMachineFile written;
  machinefile_test::Load(written, L"<Machine name=\"M\"></Machine>");
  plc_.BuildXML(written);
  const std::wstring text = written.Text();
  EXPECT_NE(text.find(L"Wirtgen PLC"), std::wstring::npos);
  XMLWirtgenPLC record;
  ASSERT_TRUE(written.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.NopzTimeout, 4000u);
  EXPECT_DOUBLE_EQ(record.HalfTrackLength, 1.5);
  EXPECT_DOUBLE_EQ(record.Multipliers.SteeringRear, 6.0);
  EXPECT_DOUBLE_EQ(record.Multipliers.InRadiusCrossTrackGainFront, 1.0);
  EXPECT_DOUBLE_EQ(record.Multipliers.ElevationGainRear, 1.3);

  CXMLMachineFile unused;
  TestPLC other(unused, clock_);
  other.UpdateParametersFromXML(written);
  EXPECT_EQ(other.NopzTimeout(), 4000u);
  EXPECT_DOUBLE_EQ(other.TrackLength(), 3.0);
  EXPECT_EQ(other.ElevationMultiplierFront(), 1);
  EXPECT_EQ(other.ElevationMultiplierRear(), 2);
  EXPECT_EQ(other.CrossTrackMultiplierFront(), 3);
  EXPECT_EQ(other.CrossTrackMultiplierRear(), 4);
  EXPECT_EQ(other.SteeringMultiplierFront(), 5);
  EXPECT_EQ(other.SteeringMultiplierRear(), 6);
  EXPECT_DOUBLE_EQ(other.SteeringGainFront(), 0.7);
  EXPECT_DOUBLE_EQ(other.SteeringGainRear(), 0.8);
  EXPECT_DOUBLE_EQ(other.CrossTrackGainFront(), 0.9);
  EXPECT_DOUBLE_EQ(other.CrossTrackGainRear(), 1.1);
  EXPECT_EQ(other.RaiseElevationValveGain(), 120);
  EXPECT_EQ(other.LowerElevationValveGain(), 130);
  // Written again, over the record and into a fresh file, the text is the same.
  other.BuildXML(written);
  EXPECT_EQ(written.Text(), text);
  machinefile_test::TestMachineFile again;
  machinefile_test::Load(again, L"<Machine name=\"M\"></Machine>");
  other.BuildXML(again);
  EXPECT_EQ(again.Text(), text);

  // A file without the record gives every field its record default.
  CXMLMachineFile empty;
  plc_.UpdateParametersFromXML(empty);
  EXPECT_DOUBLE_EQ(plc_.TrackLength(), 2 * 0.953);
  EXPECT_EQ(plc_.NopzTimeout(), 2000u);
  EXPECT_EQ(plc_.SteeringMultiplierFront(), 900);
  EXPECT_EQ(plc_.SteeringMultiplierRear(), 900);
  EXPECT_EQ(plc_.CrossTrackMultiplierFront(), 1350);
  EXPECT_EQ(plc_.CrossTrackMultiplierRear(), 1350);
  EXPECT_EQ(plc_.ElevationMultiplierFront(), 3000);
  EXPECT_EQ(plc_.ElevationMultiplierRear(), 3000);
  EXPECT_DOUBLE_EQ(plc_.SteeringGainFront(), 1.0);
  EXPECT_DOUBLE_EQ(plc_.CrossTrackGainRear(), 1.0);
  EXPECT_EQ(plc_.RaiseElevationValveGain(), 100);
  EXPECT_EQ(plc_.LowerElevationValveGain(), 100);
}

TEST_F(WirtgenPLCTest, TheInterfacesAnswerAsAFrontRearElevationGainController)
{
  EXPECT_EQ(plc_.Identifier(), L"WirtgenPLC");
  EXPECT_EQ(plc_.StringID(), 16079u);
  CString name;
  name.LoadString(plc_.StringID());
  EXPECT_EQ(name, L"Wirtgen PLC");
  EXPECT_TRUE(plc_.FrontAndRearControl());
  EXPECT_TRUE(plc_.CanDoSteerinGain());
  EXPECT_TRUE(plc_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(plc_.RaiseLowerIsFrontRear());
  EXPECT_FALSE(plc_.SeparateOffsetRaiseAndLower());
  EXPECT_FALSE(plc_.CanDoSideShift());
  EXPECT_EQ(plc_.WorkingWindow(), 0.0);
  EXPECT_EQ(plc_.RadiusForwardPosition(), 0.0);
  EXPECT_EQ(plc_.ControlCommsState(), COMMS_DISCONNECTED);
}

// ---- on the line ----

// The PLC's end of the line: it hears at 19200 baud with even parity, cuts what it hears into
// 40-byte telegrams and answers each with a 40-byte block numbered by the telegram's count.
class PLCPeer {
public:
  // What the PLC answers to its `n`th telegram (1, 2, ...): by default 40 bytes of n.
  using Reply = std::function<std::string(size_t n)>;
  explicit PLCPeer(testsupport::PtyLine& line, Reply reply = {})
      : m_reply(std::move(reply)), m_peer(line, testsupport::LineSettings{19200, 8, EVENPARITY, ONESTOPBIT},
                                 [this](std::string& heard) {
                                   std::string reply;
                                   std::lock_guard hold(m_lock);
                                   while (heard.size() >= 40) {
                                     m_telegrams.emplace_back(heard.begin(), heard.begin() + 40);
                                     heard.erase(0, 40);
                                     const size_t n = m_telegrams.size();
                                     reply += m_reply ? m_reply(n) : std::string(40, static_cast<char>(n));
                                   }
                                   return reply;
                                 })
  {
  }
  std::vector<Bytes> Telegrams() const
  {
    std::lock_guard hold(m_lock);
    return m_telegrams;
  }
  Bytes Await(size_t count) const
  {
    std::vector<Bytes> got;
    testsupport::WaitFor(
        [&] {
          got = Telegrams();
          return got.size() >= count;
        },
        10s, 1ms);
    EXPECT_GE(got.size(), count);
    return got.size() >= count ? got[count - 1] : Bytes(40, 0);
  }
  size_t Noise() const { return m_peer.Noise(); }

private:
  const Reply m_reply;
  mutable std::mutex m_lock;
  std::vector<Bytes> m_telegrams;
  testsupport::PtyPeer m_peer; // last: its thread stops before the members above go
};

class WirtgenPLCLinkTest : public ::testing::Test {
protected:
  WirtgenPLCLinkTest() : name_(kComPort, line_.SlavePath()), peer_(line_), plc_(file_, clock_) {}
  ~WirtgenPLCLinkTest() override { plc_.CloseComms(); }

  bool Traced(const std::string& line) const
  {
    const std::vector<std::string> traces = plc_.Traces();
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }
  int Received()
  {
    int sent = 0, received = 0;
    plc_.GetPacketCounts(sent, received);
    return received;
  }
  int Sent()
  {
    int sent = 0, received = 0;
    plc_.GetPacketCounts(sent, received);
    return sent;
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  testsupport::PtyLine line_;
  testsupport::ScopedComName name_;
  PLCPeer peer_;
  TestPLC plc_;
};

TEST_F(WirtgenPLCLinkTest, OpensAt19200EvenParityAndSendsOneTelegramPerSteeringCycle)
{
  ASSERT_TRUE(plc_.OpenComms());
  EXPECT_EQ(plc_.ControlCommsState(), COMMS_CONNECTED);
  const testsupport::LineSettings line = line_.Line();
  EXPECT_EQ(line.baudRate, 19200u);
  EXPECT_EQ(line.parity, EVENPARITY);
  EXPECT_EQ(line.byteSize, 8);
  EXPECT_EQ(line.stopBits, ONESTOPBIT);
  EXPECT_TRUE(Traced("CWirtgenPLC::OpenComms exit OK\r\n"));

  plc_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  plc_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  plc_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, -0.05, false); // -150 -> 350
  plc_.SetLegAngle(Steer(4), 0.0);
  plc_.SetLegAngle(Steer(5), 0.1);
  plc_.SendElevationData();
  plc_.SendSteeringData();
  const Bytes sent = peer_.Await(1);
  const Telegram working = plc_.Working();
  EXPECT_EQ(sent, Bytes(working.begin(), working.end()));
  EXPECT_EQ(sent[22], 0xF4);
  EXPECT_EQ(sent[23], 0x01);
  EXPECT_EQ(WordAt(sent.data() + 20), 350);
  EXPECT_EQ(sent[38], CWirtgenPLC::Checksum(sent.data()));
  EXPECT_EQ(peer_.Noise(), 0u) << "everything was heard at 19200 baud, even parity";
  // The PLC's answer is read, kept and counted.
  ASSERT_TRUE(testsupport::WaitFor([&] { return Received() == 1; }, 10s, 1ms));
  std::vector<unsigned char> contents;
  plc_.GetPacketContents(contents);
  EXPECT_EQ(Bytes(contents.begin() + 40, contents.end()), Bytes(40, 1));
  ASSERT_TRUE(testsupport::WaitFor([&] { return Sent() == 1; }, 10s, 1ms));

  ASSERT_TRUE(plc_.CloseComms());
  EXPECT_EQ(plc_.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_TRUE(Traced("WirtgenPLCReadThread exit\r\n"));
  EXPECT_TRUE(Traced("WirtgenPLCWriteThread exit\r\n"));
  EXPECT_TRUE(Traced("CWirtgenPLC::CloseComms exit OK\r\n"));

  // Opened again, the link writes and reads as before: the stop of the close is taken back.
  ASSERT_TRUE(plc_.OpenComms());
  plc_.SetLegAngle(Steer(4), 0.1);
  plc_.SendSteeringData();
  EXPECT_EQ(WordAt(peer_.Await(2).data() + 22), 590);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Received() == 2; }, 10s, 1ms));
  plc_.GetPacketContents(contents);
  EXPECT_EQ(contents[79], 2);
}

// Answers of any length are cut into 40-byte blocks across reads: 100 bytes (two blocks and a
// part), then nothing, then the rest of the third block and a part of a fourth.
TEST(WirtgenPLCLinkReplies, PartialAndOverlongRepliesAreCutIntoBlocks)
{
  std::string replies;
  for (int b = 0; b < 4; ++b)
    replies += std::string(40, static_cast<char>(0xA0 + b));
  dovreltest::ManualClock clock;
  CXMLMachineFile file;
  testsupport::PtyLine line;
  testsupport::ScopedComName name(kComPort, line.SlavePath());
  PLCPeer peer(line, [&](size_t n) {
    return n == 1 ? replies.substr(0, 100) : n == 3 ? replies.substr(100, 30) : std::string();
  });
  TestPLC plc(file, clock);
  ASSERT_TRUE(plc.OpenComms());
  auto received = [&] {
    int sent = 0, count = 0;
    plc.GetPacketCounts(sent, count);
    return count;
  };
  for (size_t n = 1; n <= 3; ++n) {
    plc.SendSteeringData();
    peer.Await(n);
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return received() == 3; }, 10s, 1ms));
  ASSERT_TRUE(testsupport::WaitFor([&] { return line.Silent(); }, 10s, 1ms));
  EXPECT_EQ(received(), 3) << "the part of the fourth block is held, not counted";
  std::vector<unsigned char> contents;
  plc.GetPacketContents(contents);
  EXPECT_EQ(Bytes(contents.begin() + 40, contents.end()), Bytes(40, 0xA2));
  plc.CloseComms();
}

TEST(WirtgenPLCLinkFailure, NoPortMeansNoThreadsAndTheStateStays)
{
  dovreltest::ManualClock clock;
  CXMLMachineFile file;
  testsupport::ScopedComName name(kComPort, "/nonexistent/wirtgen-plc-port");
  TestPLC plc(file, clock);
  EXPECT_FALSE(plc.OpenComms());
  EXPECT_EQ(plc.ControlCommsState(), COMMS_DISCONNECTED);
  const std::vector<std::string> traces = plc.Traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "CWirtgenPLC::OpenComms !m_comms->CommsOpen()\r\n"),
            traces.end());
  EXPECT_TRUE(plc.CloseComms());
}

// With no time to spare for the threads, CloseComms logs the reader that is still inside a read
// nobody answers, closes the port (which ends that read) and still joins it; the link opens again.
TEST(WirtgenPLCLinkClose, AThreadThatDidNotEndInTimeIsLoggedAndStillJoined)
{
  dovreltest::ManualClock clock;
  CXMLMachineFile file;
  testsupport::PtyLine line; // no device listens: a read waits its whole time-out
  testsupport::ScopedComName name(kComPort, line.SlavePath());
  TestPLC plc(file, clock);
  CWirtgenPLC::Timing timing;
  timing.joinLimitMs = 0;
  plc.SetTiming(timing);
  const std::string late = "CWirtgenPLC::CloseComms WirtgenPLCReadThread did not end in time\r\n";
  const std::string exit = "WirtgenPLCReadThread exit\r\n";
  // The reader is nearly always inside a read when the close comes; the rare close that meets it
  // between two reads is not logged, and a reader whose read times out just after the missed join
  // ends on its own before the log line is written, so the link is opened and closed a few times.
  // A close that logged only after its join would put the log line after the reader's end every
  // time.
  long logged = 0;
  long loggedBeforeTheEnd = 0;
  for (int opening = 0; opening < 4; ++opening) {
    ASSERT_TRUE(plc.OpenComms());
    plc.SendSteeringData();
    EXPECT_EQ(line.Read(40, 10s).size(), 40u);
    EXPECT_TRUE(plc.CloseComms());
    EXPECT_EQ(plc.ControlCommsState(), COMMS_DISCONNECTED);
    const std::vector<std::string> traces = plc.Traces();
    EXPECT_EQ(std::count(traces.begin(), traces.end(), exit), opening + 1) << "joined every time";
    const long now = std::count(traces.begin(), traces.end(), late);
    if (now > logged) {
      const auto lastExit = std::find(traces.rbegin(), traces.rend(), exit);
      const auto lastLate = std::find(traces.rbegin(), traces.rend(), late);
      if (lastLate > lastExit)
        ++loggedBeforeTheEnd;
    }
    logged = now;
  }
  EXPECT_GE(logged, 1);
  EXPECT_GE(loggedBeforeTheEnd, 1) << "logged while the reader was still in its read";
}

// An owner that forgets CloseComms: the destructor stops and joins both threads, so neither
// touches the object after it is gone (the sanitizer builds see any that would).
TEST(WirtgenPLCLinkClose, DestroyingAnOpenControllerStopsItsThreads)
{
  dovreltest::ManualClock clock;
  CXMLMachineFile file;
  testsupport::PtyLine line;
  testsupport::ScopedComName name(kComPort, line.SlavePath());
  PLCPeer peer(line);
  {
    TestPLC plc(file, clock);
    ASSERT_TRUE(plc.OpenComms());
    plc.SendSteeringData();
    peer.Await(1);
  }
  EXPECT_EQ(peer.Telegrams().size(), 1u);
}

// The machine thread cycles, the UI thread reads the contents and counts and edits the time-out,
// the writer writes and the reader reads the PLC's answers, all at once: every telegram on the
// line is whole and carries its own checksum.
TEST_F(WirtgenPLCLinkTest, FourThreadsNeverSeeATornTelegram)
{
  ASSERT_TRUE(plc_.OpenComms());
  plc_.SetUsingpzGPS(true, true);
  std::atomic<bool> done{false};
  std::thread ui([&] {
    std::vector<MenuTree> menus;
    plc_.GetControlMenuIDs(700, menus);
    int i = 0;
    while (!done) {
      std::vector<unsigned char> contents;
      plc_.GetPacketContents(contents);
      double d[5];
      bool b[2];
      plc_.GetDiagnosticData(d[0], d[1], d[2], d[3], d[4], b[0], b[1]);
      CString typed;
      typed.Format(L"%d", 2 + ++i % 3);
      TypeOnKeypad(plc_, 700, typed);
      plc_.SetElevationMultiplierFront(3000);
    }
  });
  auto running = [&] { return Sent() < 50 || Received() < 50; };
  for (int cycle = 0; cycle < 1000000 && running(); ++cycle) {
    const double v = (cycle % 200) / 1000.0;
    for (int side : {0, 1}) {
      plc_.Set3DSensorOK(At(side), cycle % 7 != 0);
      plc_.SetpzGPSOn(At(side), cycle % 5 != 0);
    }
    for (int p : {0, 1, 3, 4})
      plc_.SetImplementElevation(At(p), v, false);
    plc_.SetCrossTrackError(Steer(4), v);
    plc_.SetLegAngle(Steer(4), v);
    plc_.SetVelocity(v);
    plc_.SendElevationData();
    plc_.SendSteeringData();
    clock_.Advance(10);
  }
  done = true;
  ui.join();
  const size_t before = peer_.Telegrams().size();
  plc_.SendSteeringData();
  peer_.Await(before + 1);
  plc_.CloseComms();
  const std::vector<Bytes> telegrams = peer_.Telegrams();
  int torn = 0;
  for (const Bytes& t : telegrams)
    if (t[0] != 0x68 || t[3] != 0x68 || t[39] != 0x16 || t[38] != CWirtgenPLC::Checksum(t.data()))
      ++torn;
  EXPECT_EQ(torn, 0);
  EXPECT_GE(telegrams.size(), 50u);
  EXPECT_EQ(peer_.Noise(), 0u);
}

} // namespace wirtgen_plc_test
