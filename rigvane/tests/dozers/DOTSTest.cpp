// The outside simulator link on loopback TCP: packets split and joined as TCP delivers them, the
// pose fed into a recording machine in its order, the surface grids with their missing values,
// the one-byte search after bad headers, the raise-and-lower hold on the test clock, the control
// output and the listener's failures.
#include "rigvane/tests/dozers/DOTSTestSupport.h"

#include "rigvane/tests/support/KeptLogChannel.h"
#include "testsupport/FuzzSeeds.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace dotstest;
using namespace std::chrono_literals;

namespace {

// Real-time ceiling for every wait on the link. The link's own silence and hold times run on the
// test clock instead, so raising this changes no expected result.
constexpr auto kPatience = 10s;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Seeds are built from iterators, so the zero bytes that fill packet headers stay in the string
// instead of ending it.
void LeaveSeed(const std::string& name, const Bytes& bytes)
{
  testsupport::LeaveFuzzSeed("dotspacket", name, std::string(bytes.begin(), bytes.end()));
}

// One reading of the stored pose. `v` keeps the twelve doubles in the order the reader hands them
// out, which the first test compares index by index with the values sent.
struct Pose0x0003 {
  int count = 0;
  Bytes raw;
  double v[12] = {};
  bool autoOn = false, raise = false, lower = false;
};

// Reads into a fresh struct each time, so `raw` holds just what this reading delivered. In the
// fixture `count` includes the pose sent during set-up, so a test's first own pose makes it 2.
Pose0x0003 PoseData(CDOTS& link)
{
  Pose0x0003 d;
  link.Get0x0003Data(d.count, d.raw, d.v[0], d.v[1], d.v[2], d.v[3], d.v[4], d.v[5], d.v[6], d.v[7], d.v[8],
                     d.v[9], d.v[10], d.v[11], d.autoOn, d.raise, d.lower);
  return d;
}

struct Surface0x0001 {
  int count = 0;
  Bytes raw;
  CString text1, text2;
  bool flag = false;
  float values[6] = {};
  unsigned long d1 = 0, d2 = 0;
  float further[2] = {};
  std::vector<float> grid1, grid2;
};

// Fills a struct the caller owns. The reader appends to `raw` and to both grids, so passing the
// same struct twice doubles them; the append test relies on that.
void SurfaceData(CDOTS& link, Surface0x0001& d)
{
  link.Get0x0001Data(d.count, d.raw, d.text1, d.text2, d.flag, d.values[0], d.values[1], d.values[2],
                     d.values[3], d.values[4], d.values[5], d.d1, d.d2, d.further[0], d.further[1], d.grid1,
                     d.grid2);
}

// Starts from an empty struct, which is what lets tests compare `raw` and the grids with a single
// packet.
Surface0x0001 SurfaceData(CDOTS& link)
{
  Surface0x0001 d;
  SurfaceData(link, d);
  return d;
}

class DOTSLinkTest : public testing::Test {
protected:
  void SetUp() override
  {
    file = rigvanetest::PlainMachineFile();
    machine = std::make_unique<LinkMachine>(*file, log);
    Start(machine.get());
  }

  // Called from SetUp and again by the test that wants a link without a machine. When SetUp runs
  // it, a failed assertion here keeps the test body from starting.
  void Start(CMachine* driven)
  {
    DOTSSettings settings;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. ListeningPort
    // stays 0 until the listener is up, hence the wait below before connecting.
    settings.Port = 0;
    // The silence test counts on this value: 50 idle polls of 2 ms make its 100 ms.
    settings.PollMs = 2;
    // The clock moves only when a test advances it. A partial packet between two sends is
    // therefore never dropped for silence, however slowly the test runs.
    settings.Clock = &clock;
    // Room for the packet of dimension 10 001; junk read as a longer surface header is skipped.
    settings.MaxSurfacePayload = 100000;
    link = std::make_unique<CDOTS>(driven, settings);
    ASSERT_TRUE(testsupport::WaitFor([&] { return link->ListeningPort() != 0; }, kPatience));
    // A new link counts its connections from zero, so the remembered count has to start over with
    // it.
    accepted = 0;
    Connect();
    // The hold state is the process's: a released pose leaves it clear for this test.
    if (driven) {
      Send(ButtonsPacket(false, false));
      ASSERT_TRUE(WaitPoses(1));
      // Clears the set-up pose's calls from the log, but the link's own pose count stays at 1.
      // Tests therefore wait for 2 after their first pose.
      log.Clear();
    }
  }

  void Connect()
  {
    client = std::make_unique<SimulatorClient>(link->ListeningPort());
    ASSERT_TRUE(client->Connected());
    // Uses the count remembered from the last connect rather than asking the link now, since the
    // link may already have accepted this client and the wait would then look for one connection
    // too many.
    const int before = accepted;
    ASSERT_TRUE(testsupport::WaitFor([&] { return link->Connections() > before; }, kPatience));
    accepted = link->Connections();
    // The baseline for Send. BytesReceived is a running total, so each Send adds its size to this
    // and waits for the sum.
    sent = link->BytesReceived();
  }

  // Sends and waits until the link has taken every byte in (and parsed what it could), so the
  // next send arrives in a receive of its own.
  void Send(const Bytes& bytes)
  {
    ASSERT_TRUE(client->Send(bytes));
    sent += bytes.size();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link->BytesReceived() >= sent; }, kPatience));
  }

  // Sends the bytes in pieces that end at `cuts`, each in a receive of its own.
  void SendSplit(const Bytes& bytes, const std::vector<std::size_t>& cuts)
  {
    // The cuts must ascend and stay within the packet; the remainder after the last cut goes out
    // as the final piece. Cuts {3, 60, 110} of a 112-byte pose give pieces of 3, 57, 50 and 2
    // bytes.
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      Send(Bytes(bytes.begin() + from, bytes.begin() + cut));
      from = cut;
    }
    Send(Bytes(bytes.begin() + from, bytes.end()));
  }

  // Waits for at least `count` poses, not exactly that many. Tests that must rule out an extra
  // pose compare the count themselves.
  bool WaitPoses(int count)
  {
    return testsupport::WaitForQuickly([&] { return PoseData(*link).count >= count; }, kPatience);
  }

  // Members are destroyed in reverse order, so the client and the link go before the machine, the
  // file, the log and the clock. The link holds pointers to the machine and the clock, so both
  // must be declared above it.
  sensortest::TestClock clock;
  CallLog log;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<LinkMachine> machine;
  std::unique_ptr<CDOTS> link;
  std::unique_ptr<SimulatorClient> client;
  unsigned long long sent = 0;
  // Connections the link had accepted when Connect last returned.
  int accepted = 0;
};

} // namespace

TEST_F(DOTSLinkTest, PoseFeedsTheMachineInItsOrderAndIsStored)
{
  Pose pose;
  pose.autoOn = true;
  const Bytes packet = PosePacket(pose);
  LeaveSeed("pose", packet);
  Send(packet);
  ASSERT_TRUE(WaitPoses(2));

  // Compared as a whole list, so a missing, extra or reordered call fails. The position comes
  // last, after the slopes, headings and auto state that belong to it, and the single auto flag
  // arrives as one flag for each side.
  const std::vector<std::string> expected = {Call("implement.cross", -0.03),
                                             Call("implement.main", 0.02),
                                             Call("implement.SetHeading", 0.5),
                                             Call("primary.SetSimHeading", 0.5),
                                             Call("body.cross", 0.04),
                                             Call("body.main", 0.01),
                                             "SetAuto 11",
                                             "primary.NewPosition N2000.250 E1000.500 Z101.750"};
  EXPECT_EQ(log.Calls(), expected);
  // The bearing makes no entry in the call log, so it is read from the machine itself.
  EXPECT_DOUBLE_EQ(machine->Bearing(), 0.7);

  const Pose0x0003 d = PoseData(*link);
  EXPECT_EQ(d.raw, packet);
  for (int i = 0; i < 12; ++i)
    EXPECT_DOUBLE_EQ(d.v[i], pose.values[i]) << i;
  EXPECT_TRUE(d.autoOn);
  EXPECT_FALSE(d.raise);
  EXPECT_FALSE(d.lower);

  // Auto off reaches the machine as two false flags.
  log.Clear();
  Send(ButtonsPacket(false, false, false));
  ASSERT_TRUE(WaitPoses(3));
  const auto calls = log.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetAuto 00"), calls.end());
}

TEST_F(DOTSLinkTest, PacketsSplitAcrossReceivesAreTakenOnceTheyAreWhole)
{
  const Bytes pose = PosePacket(Pose{});
  const Bytes surface = SurfacePacket(Surface{});
  // Cuts inside the header, at its end, in the texts, in the dimensions and one byte short.
  const std::vector<std::vector<std::size_t>> poseCuts = {{1}, {5}, {6}, {50}, {111}, {3, 60, 110}};
  const std::vector<std::vector<std::size_t>> surfaceCuts = {
      {1}, {6}, {12}, {40}, {surface.size() - 1}, {2, 30, 70, surface.size() - 4}};
  // Starts at 1 for the set-up pose. Send returns after parsing, so the counts below are read
  // without a further wait.
  int poses = 1;
  for (const auto& cuts : poseCuts) {
    SendSplit(pose, cuts);
    ++poses;
    EXPECT_EQ(PoseData(*link).count, poses) << "pose cut at " << cuts.front();
  }
  int surfaces = 0;
  for (const auto& cuts : surfaceCuts) {
    SendSplit(surface, cuts);
    ++surfaces;
    const Surface0x0001 d = SurfaceData(*link);
    EXPECT_EQ(d.count, surfaces) << "surface cut at " << cuts.front();
    EXPECT_EQ(d.raw, surface);
  }
  // Nothing was lost to a resynchronisation in between.
  EXPECT_EQ(PoseData(*link).count, poses);
  // A flush would mean that a piece was thrown away while its packet was still arriving.
  EXPECT_EQ(link->IdleFlushes(), 0);
}

TEST_F(DOTSLinkTest, PacketsJoinedInOneSendAreAllTakenInOrder)
{
  Pose second;
  second.values[0] = 5.0;
  const Bytes stream = Join({PosePacket(Pose{}), SurfacePacket(Surface{}), PosePacket(second)});
  LeaveSeed("stream", stream);
  Send(stream);
  // Set-up pose plus two. The surface lies between the two poses in the stream, so once the third
  // pose is counted the surface has been handled and needs no wait of its own.
  ASSERT_TRUE(WaitPoses(3));
  EXPECT_EQ(SurfaceData(*link).count, 1);
  EXPECT_DOUBLE_EQ(PoseData(*link).v[0], 5.0);
}

TEST_F(DOTSLinkTest, BadHeadersAreSkippedOneByteAtATime)
{
  Surface shortLength;
  shortLength.length = 15; // below the least surface payload
  Surface textBeyondPacket;
  textBeyondPacket.text1 = "abc";
  Bytes badText = SurfacePacket(textBeyondPacket);
  badText[6] = 0xFF; // text 1 now reaches beyond the announced length
  Bytes gridBeyondPacket = SurfacePacket(Surface{});
  // Byte 2 is the low byte of the little-endian length, after the two-byte type. Only the
  // announced length shrinks; the grid bytes are still sent.
  gridBeyondPacket[2] -= 8; // the packet ends two floats before its grids do
  Bytes badPoseLength = PosePacket(Pose{});
  // A pose announces exactly 106 bytes after its six-byte header, 112 in total, so 105 is no pose.
  badPoseLength[2] = 105;
  Bytes huge;
  Put16(huge, 0x0001);
  Put32(huge, 0xFFFFFFF0u); // above the payload limit: not waited for
  const struct {
    const char* name;
    Bytes junk;
  } cases[] = {
      {"unknown type", {0x02, 0x00, 0x06, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6}},
      {"pose length 105", badPoseLength},
      {"surface length 15",
       [&] {
         Bytes b = SurfacePacket(shortLength);
         // Six header bytes plus the 15 announced. The packet is complete, so it is the length
         // that gets it refused and not a lack of bytes.
         b.resize(21);
         return b;
       }()},
      {"surface text beyond its packet", badText},
      {"surface grid beyond its packet", gridBeyondPacket},
      {"surface length above the limit", huge},
  };
  int poses = 1;
  for (const auto& c : cases) {
    LeaveSeed(std::string("bad-") + std::to_string(&c - cases), c.junk);
    // Each piece of junk travels with a good pose directly behind it. The pose is counted only if
    // the search walks over the junk and stops exactly at the pose's first byte.
    Send(Join({c.junk, PosePacket(Pose{})}));
    ++poses;
    EXPECT_TRUE(WaitPoses(poses)) << c.name;
  }
  // None of the malformed surfaces was stored on the way to the poses.
  EXPECT_EQ(SurfaceData(*link).count, 0);
}

TEST_F(DOTSLinkTest, SurfaceGridsKeepTheirValuesAndFillMissingOnesFromTheLastGoodOne)
{
  const struct {
    const char* name;
    std::uint32_t d1, d2;
    std::vector<float> grid1, grid2, expected1, expected2;
  } cases[] = {
      {"one by one", 1, 1, {4.5f}, {-1.25f}, {4.5f}, {-1.25f}},
      {"leading NaN starts at zero",
       2,
       2,
       {kNaN, kNaN, 2.0f, kNaN},
       {3.0f, 4.0f, 5.0f, 6.0f},
       {0.0f, 0.0f, 2.0f, 2.0f},
       {3.0f, 4.0f, 5.0f, 6.0f}},
      {"grid 2 carries grid 1's last value",
       1,
       3,
       {1.0f, 7.0f, kNaN},
       {kNaN, kNaN, 9.0f},
       {1.0f, 7.0f, 7.0f},
       {7.0f, 7.0f, 9.0f}},
      {"infinite values count as missing", 2, 1, {kInf, 3.0f}, {-kInf, kNaN}, {0.0f, 3.0f}, {3.0f, 3.0f}},
      {"all missing", 1, 2, {kNaN, kNaN}, {kNaN, kNaN}, {0.0f, 0.0f}, {0.0f, 0.0f}},
  };
  // The fill value runs from grid 1 into grid 2 but starts at zero again for each packet. Case
  // three ends on 9, yet case four turns {inf, 3} into {0, 3}, and its second grid {-inf, NaN}
  // then becomes {3, 3}.
  int count = 0;
  for (const auto& c : cases) {
    Surface s;
    s.dimension1 = c.d1;
    s.dimension2 = c.d2;
    s.grid1 = c.grid1;
    s.grid2 = c.grid2;
    const Bytes packet = SurfacePacket(s);
    LeaveSeed(std::string("grid-") + std::to_string(&c - cases), packet);
    Send(packet);
    ++count;
    const Surface0x0001 d = SurfaceData(*link);
    ASSERT_EQ(d.count, count) << c.name;
    EXPECT_EQ(d.grid1, c.expected1) << c.name;
    EXPECT_EQ(d.grid2, c.expected2) << c.name;
    EXPECT_EQ(d.d1, c.d1);
    EXPECT_EQ(d.d2, c.d2);
    // The raw copy keeps the bytes as they arrived, missing values included; only the decoded
    // grids are filled.
    EXPECT_EQ(d.raw, packet);
  }
  const Surface0x0001 d = SurfaceData(*link);
  EXPECT_STREQ(d.text1.GetString(), L"Design A");
  EXPECT_STREQ(d.text2.GetString(), L"Layer 2");
  EXPECT_TRUE(d.flag);
  EXPECT_EQ(d.values[2], 0.125f);
  EXPECT_EQ(d.further[1], 20.0f);
}

TEST_F(DOTSLinkTest, ADimensionOutsideItsRangeDropsThePacketWhole)
{
  Send(SurfacePacket(Surface{}));
  const Surface0x0001 before = SurfaceData(*link);
  ASSERT_EQ(before.count, 1);

  // The grids of the dropped packets hold a whole pose packet: dropped whole, it is never seen.
  const Bytes hidden = PosePacket(Pose{});
  // Copies the 112 pose bytes over the start of the grid, so `n` must be at least 28 floats. The
  // smallest grid used here has 40.
  const auto gridWith = [&](std::size_t n) {
    std::vector<float> grid(n, 1.0f);
    std::memcpy(grid.data(), hidden.data(), hidden.size());
    return grid;
  };
  const struct {
    std::uint32_t d1, d2;
  } cases[] = {{10001, 1}, {1, 10001}, {0, 40}, {40, 0}};
  for (const auto& c : cases) {
    Surface s;
    s.dimension1 = c.d1;
    s.dimension2 = c.d2;
    const std::size_t n = static_cast<std::size_t>(c.d1) * c.d2;
    // With a zero dimension the product is 0, but the packet still carries 40 floats per grid so
    // that it has room for the hidden pose. The largest case, 2 x 10001 floats, is 80008 bytes and
    // stays under the payload limit set in Start, so it is the dimension that is refused.
    s.grid1 = n ? gridWith(n) : gridWith(40);
    s.grid2.assign(n ? n : 40, 2.0f);
    const Bytes packet = SurfacePacket(s);
    if (c.d1 == 10001)
      LeaveSeed("dimension10001", packet);
    Send(packet);
    const Surface0x0001 d = SurfaceData(*link);
    EXPECT_EQ(d.count, 1) << c.d1 << "x" << c.d2;
    EXPECT_EQ(d.grid1, before.grid1);
    EXPECT_EQ(d.raw, before.raw);
  }
  // Had the link gone on one byte at a time after refusing the dimensions, it would have found the
  // hidden poses and counted them here.
  EXPECT_EQ(PoseData(*link).count, 1); // only the set-up's own pose
  // The stream goes on behind them.
  Send(PosePacket(Pose{}));
  EXPECT_EQ(PoseData(*link).count, 2);
}

TEST_F(DOTSLinkTest, APartialPacketIsDroppedAfterSilenceOnTheClock)
{
  Surface s;
  // The float 1.5 is the bytes 00 00 C0 3F. None of them is 0x01 or 0x03, so the tail sent alone
  // cannot be mistaken for the start of a surface or a pose.
  s.grid1 = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
  s.grid2 = s.grid1;
  const Bytes packet = SurfacePacket(s);
  // Two grids of six floats at four bytes each make the last 48 bytes.
  const std::size_t gridStart = packet.size() - 48;
  Send(Bytes(packet.begin(), packet.begin() + gridStart));
  // 50 polls of 2 ms and one more: the next silent poll after the clock has passed them drops it.
  clock.Advance(51 * 2 + 1);
  ASSERT_TRUE(testsupport::WaitFor([&] { return link->IdleFlushes() == 1; }, kPatience));
  // The rest alone is no packet.
  Send(Bytes(packet.begin() + gridStart, packet.end()));
  EXPECT_EQ(SurfaceData(*link).count, 0);
  // Fewer than six leftover bytes are too short to judge as a header and wait in the buffer. The
  // search steps over them before it reaches this packet.
  Send(packet);
  EXPECT_EQ(SurfaceData(*link).count, 1);
  EXPECT_EQ(SurfaceData(*link).raw, packet);
}

TEST_F(DOTSLinkTest, ANaNPoseIsConsumedWithoutReachingTheMachine)
{
  Pose pose;
  pose.values[2] = std::numeric_limits<double>::quiet_NaN();
  Send(Join({PosePacket(pose), PosePacket(Pose{})}));
  // Two means the set-up pose and the good one; the NaN pose is rejected and not counted. Finding
  // the second packet also shows that the first was removed whole.
  ASSERT_TRUE(WaitPoses(2));
  EXPECT_EQ(link->RejectedPackets(), 1);
  // Only the good packet's calls: one position.
  const auto calls = log.Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("primary.NewPosition", 0) == 0; }),
            1);
}

// ---- Buttons ----

TEST_F(DOTSLinkTest, RaiseAndLowerBumpTheControlledSetPoint)
{
  // The two slope flags choose the target: both set bumps the slope, only the left one set bumps
  // the right side, and otherwise the left side is bumped. Raise gives 1 and lower gives -1, so
  // {true, false, false, true} expects -1 on the right.
  const struct {
    bool slopeLeft, slopeRight, raise, lower;
    std::vector<int> slope, left, right;
  } cases[] = {
      {false, false, true, false, {}, {1}, {}}, {false, false, false, true, {}, {-1}, {}},
      {true, false, true, false, {}, {}, {1}},  {true, false, false, true, {}, {}, {-1}},
      {false, true, true, false, {}, {1}, {}},  {true, true, true, false, {1}, {}, {}},
      {true, true, false, true, {-1}, {}, {}},  {false, false, false, false, {}, {}, {}},
  };
  int poses = 1;
  for (const auto& c : cases) {
    machine->slopeLeft.store(c.slopeLeft);
    machine->slopeRight.store(c.slopeRight);
    // The bump lists grow over all cases, so their sizes are taken before each send and only the
    // entries behind them are compared.
    const auto slope0 = machine->Bumps(machine->slopeBumps).size();
    const auto left0 = machine->Bumps(machine->leftBumps).size();
    const auto right0 = machine->Bumps(machine->rightBumps).size();
    Send(ButtonsPacket(c.raise, c.lower));
    ASSERT_TRUE(WaitPoses(++poses));
    const auto tail = [](std::vector<int> all, std::size_t from) {
      return std::vector<int>(all.begin() + from, all.end());
    };
    const auto at = &c - cases;
    EXPECT_EQ(tail(machine->Bumps(machine->slopeBumps), slope0), c.slope) << at;
    EXPECT_EQ(tail(machine->Bumps(machine->leftBumps), left0), c.left) << at;
    EXPECT_EQ(tail(machine->Bumps(machine->rightBumps), right0), c.right) << at;
  }
}

TEST_F(DOTSLinkTest, HoldingBothButtonsSurveysOnceAfterTheHoldTime)
{
  for (bool slopeLeft : {false, true}) {
    machine->slopeLeft.store(slopeLeft);
    // The survey goes to the same side a bump would: the left one, unless the left is on slope
    // control and the right is not.
    std::atomic<int>& surveyed = slopeLeft ? machine->rightSurveys : machine->leftSurveys;
    std::atomic<int>& other = slopeLeft ? machine->leftSurveys : machine->rightSurveys;
    const int start = surveyed.load();
    const int otherStart = other.load();
    const auto bumps = [&] {
      return machine->Bumps(machine->leftBumps).size() + machine->Bumps(machine->rightBumps).size() +
             machine->Bumps(machine->slopeBumps).size();
    };
    const std::size_t bumpsStart = bumps();
    // Advances the clock before sending, so the pose is parsed at the new time. Waiting for each
    // pose keeps a later advance from reaching an earlier one.
    const auto step = [&](DWORD advance, bool raise, bool lower) {
      clock.Advance(advance);
      const int poses = PoseData(*link).count;
      Send(ButtonsPacket(raise, lower));
      ASSERT_TRUE(WaitPoses(poses + 1));
    };
    step(0, true, true);    // the hold starts
    step(1000, true, true); // 1000 ms is not more than the hold time
    EXPECT_EQ(surveyed.load(), start);
    step(1, true, true); // 1001 ms
    EXPECT_EQ(surveyed.load(), start + 1);
    for (int i = 0; i < 5; ++i)
      step(2000, true, true); // held on: no second survey
    EXPECT_EQ(surveyed.load(), start + 1);
    EXPECT_EQ(bumps(), bumpsStart); // no bump while both are pressed
    step(10, true, false);          // one released: a bump, and a new hold begins with the next press of both
    EXPECT_EQ(bumps(), bumpsStart + 1);
    // This press starts the count from zero. After 1000 ms nothing happens, and 1 ms later the
    // second survey comes; without the release at the step before, it would not.
    step(10, true, true);
    step(1000, true, true);
    EXPECT_EQ(surveyed.load(), start + 1);
    step(1, true, true);
    EXPECT_EQ(surveyed.load(), start + 2);
    EXPECT_EQ(other.load(), otherStart);
    // Releases both buttons so the pass for the other side starts with no hold running.
    step(0, false, false);
  }
}

// ---- Stored data and observers ----

namespace {

// The link calls this from its own thread while the test reads the results, hence the atomic
// members.
class RecordingObserver : public CDOTSObserver {
public:
  void SurfaceDataReceived() override
  {
    CString t1, t2;
    bool flag = false;
    float v[8];
    unsigned long d1 = 0, d2 = 0;
    std::vector<float> g1, g2;
    // Called outside the link's lock: reading the data back does not block.
    if (GetSurfaceData(t1, t2, flag, v[0], v[1], v[2], v[3], v[4], v[5], d1, d2, v[6], v[7], g1, g2))
      seenDimension1.store(d1);
    // Counted after the data has been read back, so a test that sees the new count also sees the
    // matching dimension.
    calls.fetch_add(1);
    // Removes itself from within the callback, which works only while the link tolerates its
    // observer list changing during a round of calls.
    if (removeSelf.load() && Link())
      Link()->RemoveObserver(this);
  }
  std::atomic<bool> removeSelf{false};
  std::atomic<int> calls{0};
  std::atomic<unsigned long> seenDimension1{0};
};

} // namespace

TEST_F(DOTSLinkTest, ObserversAreToldOfEachStoredSurfaceAndReadIt)
{
  // These observers are locals and the link outlives them, so each one is removed before the test
  // ends.
  RecordingObserver first, second;
  link->AddObserver(&first);
  link->AddObserver(&first); // held once
  link->AddObserver(&second);
  link->AddObserver(nullptr);
  EXPECT_EQ(first.Link(), link.get());
  Surface s;
  s.dimension1 = 3;
  s.dimension2 = 2;
  Send(SurfacePacket(s));
  EXPECT_EQ(first.calls.load(), 1);
  EXPECT_EQ(second.calls.load(), 1);
  EXPECT_EQ(first.seenDimension1.load(), 3u);

  link->RemoveObserver(&first);
  EXPECT_EQ(first.Link(), link.get()); // left as it was
  Send(SurfacePacket(s));
  EXPECT_EQ(first.calls.load(), 1);
  EXPECT_EQ(second.calls.load(), 2);
  // A dropped packet tells nobody.
  s.dimension1 = 10001;
  s.dimension2 = 1;
  // The grids match 10001 x 1, so the dimension is the only thing wrong with this packet.
  s.grid1.assign(10001, 0.0f);
  s.grid2.assign(10001, 0.0f);
  Send(SurfacePacket(s));
  EXPECT_EQ(second.calls.load(), 2);
  link->RemoveObserver(&second);

  // An observer that leaves while it is told: told once, then no more, and the others still are.
  RecordingObserver leaving, staying;
  leaving.removeSelf.store(true);
  link->AddObserver(&leaving);
  link->AddObserver(&staying);
  // Now 1 x 1, though both grids still hold 10001 floats. The link reads one value for each grid
  // and drops the rest of the announced length with the packet, so these surfaces are stored and
  // reported.
  s.dimension1 = 1;
  for (int i = 0; i < 2; ++i)
    Send(SurfacePacket(s));
  EXPECT_EQ(leaving.calls.load(), 1);
  EXPECT_EQ(staying.calls.load(), 2);
  link->RemoveObserver(&staying);

  RecordingObserver unlinked;
  CString t1, t2;
  bool flag = false;
  float v[8];
  unsigned long d1 = 0, d2 = 0;
  std::vector<float> g1, g2;
  EXPECT_FALSE(
      unlinked.GetSurfaceData(t1, t2, flag, v[0], v[1], v[2], v[3], v[4], v[5], d1, d2, v[6], v[7], g1, g2));
  // A bare observer, because the atomics in RecordingObserver rule out copying it. Copy and
  // assignment both carry the link pointer along.
  struct Plain : CDOTSObserver {
    void SurfaceDataReceived() override {}
  } linked, assigned;
  link->AddObserver(&linked);
  Plain copied(linked);
  assigned = linked;
  EXPECT_EQ(copied.Link(), link.get());
  EXPECT_EQ(assigned.Link(), link.get());
  link->RemoveObserver(&linked);
}

TEST_F(DOTSLinkTest, ReadersAppendOrReplaceAsEachSays)
{
  const Bytes packet = SurfacePacket(Surface{});
  Send(packet);
  Surface0x0001 d;
  SurfaceData(*link, d);
  SurfaceData(*link, d); // the same vectors again: appended twice over
  EXPECT_EQ(d.raw, Join({packet, packet}));
  EXPECT_EQ(d.grid1.size(), 12u);
  EXPECT_EQ(d.grid2.size(), 12u);

  CString t1, t2;
  bool flag = false;
  float v[8];
  unsigned long d1 = 0, d2 = 0;
  // The old contents show the difference between the two readers: GetSurfaceData replaces the
  // vectors, so the 99s are gone and six values remain in each.
  std::vector<float> g1 = {99.0f}, g2 = {99.0f, 98.0f};
  link->GetSurfaceData(t1, t2, flag, v[0], v[1], v[2], v[3], v[4], v[5], d1, d2, v[6], v[7], g1, g2);
  EXPECT_EQ(g1, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(g2, (std::vector<float>{7, 8, 9, 10, 11, 12}));

  // Empties the two grids only. The count, the raw packet and the dimensions still describe the
  // last surface.
  link->ClearSurfaceData();
  const Surface0x0001 cleared = SurfaceData(*link);
  EXPECT_TRUE(cleared.grid1.empty());
  EXPECT_TRUE(cleared.grid2.empty());
  EXPECT_EQ(cleared.count, 1);
  EXPECT_EQ(cleared.raw, packet);
  EXPECT_EQ(cleared.d1, 2u);
  EXPECT_EQ(link->Packet0x0001Count(), 1);
}

// ---- Control output ----

TEST_F(DOTSLinkTest, ControlOutputIsOneSixtyFourBytePacket)
{
  link->SetControlOutputData(0x11, 0x22, 1.0, 101.25, -0.125, 4.0, 5.0, 6.0, 0xA1, 0xA2, 0xA3, 0xA4);
  const Bytes got = client->Receive(64, 10000);
  ASSERT_EQ(got.size(), 64u);
  // The announced length 0x3A is 58: two leading bytes, six doubles (48), four trailing bytes and
  // four zeros. With the six-byte header that makes 64.
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), (Bytes{0x04, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x11, 0x22}));
  const double expected[6] = {1.0, 101.25, -0.125, 4.0, 5.0, 6.0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(GetDouble(got, 8 + 8 * i), expected[i]) << i;
  EXPECT_EQ(Bytes(got.begin() + 56, got.end()), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0, 0, 0, 0}));
  EXPECT_FALSE(client->HasData()); // exactly one packet

  // Disconnected: nothing is sent and nothing fails; the link listens again.
  client->Close();
  // The link must have noticed the close first, or the next call would still find a connection to
  // write to.
  ASSERT_TRUE(testsupport::WaitFor([&] { return !link->Connected(); }, kPatience));
  link->SetControlOutputData(1, 2, 0, 0, 0, 0, 0, 0, 3, 4, 5, 6);
  EXPECT_TRUE(link->IsRunning());
  Connect();
  Send(PosePacket(Pose{}));
  EXPECT_TRUE(WaitPoses(2));
  // Output handed over while disconnected was dropped, not kept for the next simulator.
  EXPECT_FALSE(client->HasData());
}

// ---- The listener ----

TEST(DOTSListener, ARefusedBindStopsTheLink)
{
  // A port another socket listens on.
  SOCKET taken = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The port stays 0 for the bind, so the system chooses one. It is read back with getsockname in
  // network order, which is why the case converts it with ntohs.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof a;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &length);

  const struct {
    const char* name;
    CString address;
    unsigned short port;
  } cases[] = {{"port taken", L"127.0.0.1", ntohs(a.sin_port)}, {"no such address", L"not an address", 0}};
  // The trace line goes to the debugger output, the link's debug log.
  Poco::Logger& trace = Poco::Logger::get("Rigvane.DOTS");
  Poco::AutoPtr<rigvanetest::KeptLogChannel> kept(new rigvanetest::KeptLogChannel);
  // Takes a reference of its own, so the old channel stays alive while the logger points at the
  // recording one.
  Poco::AutoPtr<Poco::Channel> previous(trace.getChannel(), true);
  const int previousLevel = trace.getLevel();
  trace.setChannel(kept);
  trace.setLevel(Poco::Message::PRIO_DEBUG);
  for (const auto& c : cases) {
    DOTSSettings settings;
    settings.ListenAddress = c.address;
    settings.Port = c.port;
    settings.PollMs = 2;
    CDOTS link(nullptr, settings);
    // EXPECT rather than ASSERT, so that a failure still reaches the lines that put the logger
    // back.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !link.IsRunning(); }, kPatience)) << c.name;
    EXPECT_EQ(link.ListeningPort(), 0) << c.name;
  }
  // The logger belongs to the whole process; channel and level are restored so later tests log as
  // before.
  trace.setChannel(previous);
  trace.setLevel(previousLevel);
  EXPECT_EQ(kept->Texts(),
            (std::vector<std::string>{"CDOTS socket bind failed\r\n", "CDOTS socket bind failed\r\n"}));
  ::closesocket(taken);
}

TEST(DOTSListener, DefaultsListenOnLoopbackPort3362)
{
  const DOTSSettings defaults;
  EXPECT_STREQ(defaults.ListenAddress.GetString(), L"127.0.0.1");
  EXPECT_EQ(defaults.Port, 3362);
  // 100 ms times 50 idle polls gives 5 seconds of silence before a partial packet is dropped. The
  // hold test uses the default hold time below unchanged, so a new value there breaks its 1000 and
  // 1001 ms steps.
  EXPECT_EQ(defaults.PollMs, 100u);
  EXPECT_EQ(defaults.IdlePolls, 50);
  EXPECT_EQ(defaults.HoldMs, 1000u);
  EXPECT_EQ(defaults.StopWaitMs, 5000u);
}

TEST_F(DOTSLinkTest, ASimulatorThatResetsItsConnectionLeavesTheLinkListening)
{
  client->Close();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !link->Connected(); }, kPatience));
  // Connections reset at once, half a pose sent first on some of them.
  for (int i = 0; i < 4; ++i) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(link->ListeningPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    if (i % 2) {
      // The second and fourth connections send 56 of the pose's 112 bytes. Two such halves would
      // add up to a whole length if the buffer outlived a connection.
      const Bytes pose = PosePacket(Pose{});
      ::send(s, pose.data(), 56, MSG_NOSIGNAL);
    }
    // Linger switched on with zero seconds makes the close send a reset instead of an orderly end.
    linger hard{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::closesocket(s);
  }
  EXPECT_TRUE(link->IsRunning());
  accepted = 0;
  // Connect is not used here: the link may still be taking in the reset connections, so the
  // fixture's remembered count no longer fits.
  const int before = link->Connections();
  client = std::make_unique<SimulatorClient>(link->ListeningPort());
  ASSERT_TRUE(client->Connected());
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return link->Connections() > before && link->Connected(); }, kPatience));
  // The halves of the reset connections were not carried over.
  const int poses = PoseData(*link).count;
  // Sent through the client directly, because the half poses have put the link's byte total out of
  // step with the fixture's `sent`.
  ASSERT_TRUE(client->Send(PosePacket(Pose{})));
  EXPECT_TRUE(WaitPoses(poses + 1));
  EXPECT_EQ(PoseData(*link).count, poses + 1);
  EXPECT_TRUE(link->IsRunning());
}

TEST_F(DOTSLinkTest, ALinkWithoutAMachineConsumesPosesUnstored)
{
  link.reset();
  // Without a machine Start sends no set-up pose. Such a pose would never be counted, and the wait
  // for it would run out.
  Start(nullptr);
  Send(Join({PosePacket(Pose{}), SurfacePacket(Surface{})}));
  // Consumed whole: the surface behind it is found at once.
  EXPECT_EQ(SurfaceData(*link).count, 1);
  EXPECT_EQ(PoseData(*link).count, 0);
  EXPECT_TRUE(PoseData(*link).raw.empty());
}

TEST_F(DOTSLinkTest, TheLinkEndsPromptlyWithASimulatorConnected)
{
  Send(Bytes{0x01, 0x00}); // a partial header left waiting
  const auto start = std::chrono::steady_clock::now();
  link.reset();
  // Less than the default StopWaitMs of 5000, so an ending that used up that wait would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The simulator sees its connection closed.
  EXPECT_TRUE(client->Receive(1, 10000).empty());
}

// ---- ParsePacket's answers ----

TEST(DOTSParse, AnswersHowManyBytesToDrop)
{
  // Three kinds of answer: 0 means wait for more bytes, 1 means no packet starts here so skip a
  // byte, and a larger number removes a whole packet, stored or not.
  const Bytes pose = PosePacket(Pose{});
  const Bytes surface = SurfacePacket(Surface{});
  Surface dims;
  dims.dimension1 = 0;
  const Bytes zeroDimension = SurfacePacket(dims);
  // A length past the grids takes the bytes it announces with it.
  Bytes padded = Join({surface, {0xEE, 0xEE}});
  // Raises the announced length by the two bytes added, so the packet is consistent and merely
  // longer than its grids.
  padded[2] += 2;
  Bytes overLimit;
  Put16(overLimit, 0x0001);
  // One more than the 1024 given to the parsing link below. Only the header is present, so the
  // limit has to be checked before waiting for the payload.
  Put32(overLimit, 1025);
  const struct {
    const char* name;
    Bytes bytes;
    int expected;
  } cases[] = {
      {"empty", {}, 0},
      {"five bytes", Bytes(pose.begin(), pose.begin() + 5), 0},
      {"unknown type", {9, 0, 0, 0, 0, 0}, 1},
      {"type 0x0004 is sent, not read", {4, 0, 58, 0, 0, 0}, 1},
      {"pose", pose, 112},
      {"pose and more", Join({pose, pose}), 112},
      {"pose short by one", Bytes(pose.begin(), pose.end() - 1), 0},
      {"pose length 107",
       [&] {
         Bytes b = pose;
         b[2] = 107;
         return b;
       }(),
       1},
      {"surface", surface, static_cast<int>(surface.size())},
      {"surface short by one", Bytes(surface.begin(), surface.end() - 1), 0},
      {"surface header only", Bytes(surface.begin(), surface.begin() + 6), 0},
      {"surface length 15",
       [] {
         Bytes b;
         Put16(b, 1);
         Put32(b, 15);
         b.resize(21);
         return b;
       }(),
       1},
      {"surface dimension 0", zeroDimension, static_cast<int>(zeroDimension.size())},
      {"surface with two bytes after its grids", padded, static_cast<int>(padded.size())},
      {"surface over the limit", overLimit, 1},
  };
  // There is no machine, yet a pose must still answer 112, or the stream would lose its place
  // behind it.
  ParsingLink link(nullptr, 1024);
  for (const auto& c : cases)
    EXPECT_EQ(link.Parse(c.bytes), c.expected) << c.name;
  EXPECT_TRUE(link.IsRunning());
}
