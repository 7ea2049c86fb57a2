// The receiver in SBAS mode: its position-quality rule (a table of fix words), and against the
// receiver simulator on loopback TCP its rover set-up, the basic message set whatever the model,
// and the interval commands of its position output.
#include "GPSTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"

#include <gtest/gtest.h>

namespace sbas_gps_test {

using gnsstest::kPatience;
using gnsstest::ReceiverSimulator;

// Gives the tests a receiver whose connection state and model they can set directly, without a
// link, and makes SetRoverMode callable from outside.
class Sbas : public CHalvexSBASGPS {
public:
  // CGPS is a virtual base, so this most derived class constructs it and the arguments the middle
  // class would pass to it are ignored. That is why the name, file and button function appear
  // twice; they have to agree.
  explicit Sbas(CXMLMachineFile& f)
      : CGPS(L"Body", f, nullptr, &CHalvexSBASGPS::CreateButton),
        CHalvexSBASGPS(L"Body", f, nullptr, &CHalvexSBASGPS::CreateButton)
  {
  }
  // Closing here ends the link while the derived parts still exist. Once the base destructors run,
  // virtual calls no longer reach them.
  ~Sbas() override { CloseComms(); }
  void Force(CommsState state) { SetGPSCommsState(state); }
  void ForceModel(int type) { StoreReceiverType(type); }
  using CHalvexSBASGPS::SetRoverMode;
};

TEST(SBASPositionQuality, TheDifferentialBitDecides)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  Sbas gps(*file);
  CString text;
  {
    // The inner block ends this localization before the calibrated one below begins. Fix 0x1F
    // includes both bits the table below turns on, yet the position is refused: a missing
    // localization outweighs any fix.
    simtest::ScopedLocalization none(simtest::ScopedLocalization::Uncalibrated);
    gps.Force(COMMS_CONNECTED);
    gps.SetPosFix(0x1F);
    EXPECT_FALSE(gps.PositionDataValid(text, false));
    EXPECT_EQ(text.Left(41), L"Control file has no GPS localization ! Po");
  }
  simtest::ScopedLocalization site(simtest::ScopedLocalization::Calibrated);
  struct Case {
    CommsState state;
    WORD fix;
    bool flag;
    bool valid;
    const wchar_t* text; // what the message says afterwards ("" untouched)
  };
  // Without the flag, bit 0x02 alone decides: 0x02 and 0x06 pass, 0x04 does not. With the flag,
  // 0x04 is needed as well, and its absence writes "Fix". So 0x02 fails with that text, while 0x04
  // alone fails without one. A disconnected receiver fails even with 0x06, and leaves the message
  // untouched.
  const Case cases[] = {
      {COMMS_CONNECTED, 0x02, false, true, L""},     {COMMS_CONNECTED, 0x04, false, false, L""},
      {COMMS_CONNECTED, 0x06, true, true, L""},      {COMMS_CONNECTED, 0x02, true, false, L"Fix"},
      {COMMS_CONNECTED, 0x00, true, false, L"Fix"},  {COMMS_CONNECTED, 0x04, true, false, L""},
      {COMMS_DISCONNECTED, 0x06, false, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fix " << c.fix << " flag " << c.flag << " state " << c.state);
    gps.Force(c.state);
    gps.SetPosFix(c.fix);
    CString message;
    EXPECT_EQ(gps.PositionDataValid(message, c.flag), c.valid);
    EXPECT_EQ(message, c.text);
    // This looks at bit 0x04 only and ignores the connection: the last row is disconnected, but
    // its 0x06 still counts as acceptable.
    EXPECT_EQ(gps.CheckAcceptablePositionQuality(), (c.fix & 0x04) != 0);
  }
  gps.Force(COMMS_DISCONNECTED);
}

TEST(SBASAnswers, MenusAndMotion)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  Sbas gps(*file);
  std::vector<MenuTree> menus;
  // The first free menu number comes back unchanged and the list stays empty, so this receiver
  // takes no numbers from the menus that follow.
  EXPECT_EQ(gps.GetToolMenuIDs(7, menus), 7);
  EXPECT_EQ(gps.GetControlMenuIDs(9, menus), 9);
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(gps.GetSetupMenuFlags() & 0x8000);
  EXPECT_TRUE(gps.SetMotionRoving()); // sends nothing: no link is needed
  EXPECT_EQ(gps.BinaryMessagingCommand(), 0x00B);
}

// The simulator comes first because its port goes into the machine file, and the waits and the
// clock are set before the connect thread starts. Set-up returns only once that thread has
// finished, so its commands cannot disturb the counts a test takes. The receiver is destroyed
// before the simulator, and so closes while its peer is still there.
class SbasOnTcp : public ::testing::Test {
protected:
  void SetUp() override
  {
    sim = std::make_unique<ReceiverSimulator>(ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::TcpRecord(sim->Port(), ReceiverSimulator::Options{}.Password));
    gps = std::make_unique<Sbas>(*file);
    gps->SetWaits(gnsstest::FastWaits());
    ShortenLinkWaits(gps->Comms());
    gps->SetClock(&clock);
    gps->OpenComms(true);
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); }, kPatience));
  }
  void TearDown() override
  {
    gps.reset();
    sim.reset();
  }

  sensortest::TestClock clock;
  std::unique_ptr<ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<Sbas> gps;
};

TEST_F(SbasOnTcp, RoverSetUpSendsTheAugmentationSettingsByModel)
{
  // Sent for model 5 but not for model 6; the loop below checks both sides of that boundary.
  const char* const older[] = {"%%set,waas/1/sat,12012", "%%set,waas/numb,on"};
  for (const int model : {5, 6}) {
    SCOPED_TRACE(model);
    gps->ForceModel(model);
    // Connecting may already have sent these commands, so the test compares with a count taken
    // just before the call.
    const size_t before = sim->CountOf("%%set,lock/waas/sat,on");
    const size_t olderBefore = sim->CountOf(older[0]);
    EXPECT_TRUE(gps->SetRoverMode());
    EXPECT_EQ(sim->CountOf("%%set,lock/waas/sat,on"), before + 1);
    EXPECT_EQ(sim->CountOf("%%set,waas/1/instead0,99"), before + 1);
    EXPECT_EQ(sim->CountOf(older[0]), olderBefore + (model < 6 ? 1 : 0));
    for (const char* line : {"set,/par/base/mode/,off", "set,hd/mode,off", "set,/par/pos/pd/qcheck,off"})
      EXPECT_GE(sim->CountOf(line), 1u) << line;
  }
  // Only the last command decides.
  sim->FailText("pos/mode/cur,cd");
  EXPECT_FALSE(gps->SetRoverMode());
  sim->FailText("waas/1/instead0");
}

TEST_F(SbasOnTcp, OutputUsesTheBasicMessageSet)
{
  // The output period follows the closing brace: the same set ends in ":0.1" for fast positioning
  // and ":1.0" for the normal rate, so the suffix alone tells the two commands apart.
  const std::string set = "em,/dev/ser/a,/msg/nelq/{RT,PG,SG,DP,PS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}";
  gps->StopFastPositioning(); // the connection may have left it running
  ASSERT_FALSE(gps->FastPositioningActive());
  const size_t fast = sim->CountOf(set + ":0.1");
  EXPECT_TRUE(gps->StartFastPositioning());
  EXPECT_EQ(sim->CountOf(set + ":0.1"), fast + 1);
  EXPECT_TRUE(gps->FastPositioningActive());
  EXPECT_TRUE(gps->StopFastPositioning());
  EXPECT_GE(sim->CountOf(set + ":1.0"), 1u);
  EXPECT_FALSE(gps->FastPositioningActive());
  // Static: the set with LC and SP added, once a second.
  EXPECT_TRUE(gps->SetMotionStatic());
  EXPECT_EQ(sim->CountOf("/msg/nelq/{RT,PG,LC,SG,DP,PS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:1.0"),
            1u);
}

TEST_F(SbasOnTcp, PositionOutputOffSendsOnlyTheIntervals)
{
  // Counts from before the call: switching off must add one of each interval command, no new
  // message set, and leave the fast-positioning state as it was.
  const size_t raw = sim->CountOf("set,raw/msint,100"), pos = sim->CountOf("set,/par/pos/msint,100");
  const size_t sets = sim->CountOf("/msg/nelq/{");
  const bool fast = gps->FastPositioningActive();
  EXPECT_TRUE(gps->SetPositionOutput(false));
  EXPECT_EQ(sim->CountOf("set,raw/msint,100"), raw + 1);
  EXPECT_EQ(sim->CountOf("set,/par/pos/msint,100"), pos + 1);
  EXPECT_EQ(sim->CountOf("/msg/nelq/{"), sets);
  EXPECT_EQ(gps->FastPositioningActive(), fast);
  EXPECT_TRUE(gps->SetPositionOutput(true));
  EXPECT_TRUE(gps->FastPositioningActive());
  // A refused interval command must make the whole call fail.
  sim->FailText("raw/msint");
  EXPECT_FALSE(gps->SetPositionOutput(true));
}

} // namespace sbas_gps_test
