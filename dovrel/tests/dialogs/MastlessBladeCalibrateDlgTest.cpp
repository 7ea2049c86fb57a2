// The mastless blade calibration on a headless screen, with its receiver connected to the
// receiver simulator over loopback TCP: the live slopes only from a ready blade system, the knob
// steps of each value and what they send, the Set buttons starting and stopping the receiver's
// calibrations, and OK's stops, cancels and read-back with the operator's headings kept.
#include "dovrel/dialogs/MastlessBladeCalibrateDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace dialogtest;

namespace {

using Dlg = CMastlessBladeCalibrateDlg;

class MastlessBladeCalibrate : public DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    sim = std::make_unique<gnsstest::ReceiverSimulator>(gnsstest::ReceiverSimulator::Options{});
    record = gnsstest::MachineFileWith(gnsstest::TcpRecord(sim->Port(), "site-secret"));
    gps = std::make_unique<gnsstest::TestGPS>(L"Body", *record, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->SetClock(&clock);
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                     gnsstest::kPatience));
    gps->SetRazorivMode(true);
    gps->SetMastlessMode(true);
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    gps.reset();
    sim.reset();
    DialogsFixture::TearDown();
  }
  Dlg& Open()
  {
    dlg_.emplace(gps.get(), &blade, nullptr);
    DialogsFixture::Open(*dlg_);
    return *dlg_;
  }
  // A blade record of the given status and angles, waited for at the receiver.
  void FeedBlade(std::uint8_t status, float roll, float pitch)
  {
    gnsstest::SimDozerNav nav;
    nav.Second = status;
    nav.First = 4;
    nav.Cross = roll;
    nav.Fall = pitch;
    // The simulator's stream, when it runs, carries the same record.
    sim->SetBladeNav(nav, gnsstest::SimDozerNav{});
    const int before = gps->GetDNCount();
    sim->Send(gnsstest::DozerNavMessage("DN", nav));
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps->GetDNCount() > before; }, gnsstest::kPatience));
  }
  size_t Heard(const std::string& text) const { return sim->CountOf(text); }
  // The lines heard from the first one containing `from`.
  std::vector<std::string> HeardFrom(const std::string& from) const
  {
    const std::vector<std::string> all = sim->Commands();
    auto it = std::find_if(all.begin(), all.end(), [&](const std::string& c) { return c.find(from) != c.npos; });
    return {it, all.end()};
  }

  sensortest::TestClock clock;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> record;
  std::unique_ptr<gnsstest::TestGPS> gps;
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  implementtest::PlainImplement blade{L"Blade", *file};
  std::optional<Dlg> dlg_;
};

// The tail of each line after the command tag, for comparing sequences.
std::string Body(const std::string& line)
{
  const auto at = line.find("set,");
  const auto print = line.find("print,");
  return line.substr(std::min(at, print));
}

} // namespace

TEST_F(MastlessBladeCalibrate, ABladeSystemNotReadyShowsNoSlopesAndTheKnobCannotChangeThem)
{
  Dlg& dlg = Open();
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust Slope");
  for (UINT id : {Dlg::kCross, Dlg::kMain, Dlg::kBladeHeading, Dlg::kBodyHeading})
    EXPECT_TRUE(ReadOnly(Item(dlg, id))) << id;
  dlg.Tick(); // no record yet
  EXPECT_EQ(dlg.Shown(Dlg::MODE_CROSS), kUnset);
  EXPECT_EQ(dlg.Shown(Dlg::MODE_MAIN), kUnset);
  FeedBlade(3, 0.1f, 0.05f); // inaccurate
  dlg.Tick();
  EXPECT_EQ(dlg.Shown(Dlg::MODE_CROSS), kUnset);
  EXPECT_EQ(dlg.Shown(Dlg::MODE_MAIN), kUnset);

  ClickWindow(dlg.Button(Dlg::kCrossSet));
  ASSERT_EQ(dlg.ActiveMode(), Dlg::MODE_CROSS);
  EXPECT_FALSE(ReadOnly(Item(dlg, Dlg::kCross)));
  EXPECT_TRUE(Visible(dlg.Knob()));
  EXPECT_EQ(Heard("set,/par/mc/dozer/slope/offs/mode,on"), 1u);
  Knob(dlg, 0);
  Knob(dlg, 200);
  EXPECT_EQ(dlg.Shown(Dlg::MODE_CROSS), kUnset);
  EXPECT_EQ(Heard("slope/blade/angle"), 0u);
  EXPECT_FALSE(dlg.Changed());
}

// A ready blade record whose angles are no number or infinite (a damaged frame) shows no slopes, as
// one not ready: the knob then had such a slope, or the quarter turn it was limited to, to set as
// the blade's angle on the receiver.
TEST_F(MastlessBladeCalibrate, ABladeRecordOfNoNumbersShowsNoSlopesAndTheKnobSendsNone)
{
  Dlg& dlg = Open();
  for (const float angle : testsupport::kNoNumbers<float>) {
    SCOPED_TRACE(angle);
    FeedBlade(2, angle, angle);
    dlg.Tick();
    EXPECT_EQ(dlg.Shown(Dlg::MODE_CROSS), kUnset);
    EXPECT_EQ(dlg.Shown(Dlg::MODE_MAIN), kUnset);
    for (UINT set : {Dlg::kCrossSet, Dlg::kMainSet}) {
      ClickWindow(dlg.Button(set));
      Knob(dlg, 0);
      Knob(dlg, 200);
      ClickWindow(dlg.Button(set));
    }
  }
  EXPECT_EQ(Heard("slope/blade/angle"), 0u);
  EXPECT_EQ(Heard("pitch/blade/angle"), 0u);
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(MastlessBladeCalibrate, KnobStepsChangeTheActiveValueAndPassItToTheReceiver)
{
  sim->SetQueryAnswer("print,/par/mc/dozer/yaw/offs/val", "0.2");
  sim->SetQueryAnswer("print,/par/mc/dozer/body/yaw/offs/val", "-0.1");
  double held = 0.0;
  ASSERT_TRUE(gps->GetYawOffset(held, true));
  ASSERT_TRUE(gps->GetBodyYawOffset(held, true));
  FeedBlade(2, -0.7f, 0.1f); // ready: a cross slope of asin(sin 0.7 cos 0.1)
  Dlg& dlg = Open();
  // The headings came from the values held, without asking the receiver again.
  EXPECT_EQ(Heard("print,/par/mc/dozer/yaw/offs/val"), 1u);
  EXPECT_NEAR(dlg.Shown(Dlg::MODE_BLADE_HEADING), 0.2, 1e-12);
  EXPECT_NEAR(dlg.Shown(Dlg::MODE_BODY_HEADING), -0.1, 1e-12);
  dlg.Tick();
  const double cross = std::asin(std::sin(0.7) * std::cos(0.1));
  EXPECT_NEAR(dlg.Shown(Dlg::MODE_CROSS), cross, 1e-6);
  EXPECT_NEAR(dlg.Shown(Dlg::MODE_MAIN), 0.1, 1e-6);

  const double quarter = kPi / 4;
  struct Case {
    UINT set;
    Dlg::Mode mode;
    int delta;
    double expected;
    const char* sent; // the line the step sends
  } cases[] = {
      {Dlg::kCrossSet, Dlg::MODE_CROSS, 1000, quarter, "set,/par/mc/dozer/slope/blade/angle,-0.785"},
      {Dlg::kMainSet, Dlg::MODE_MAIN, -50, 0.1f + std::atan(-0.05), "set,/par/mc/dozer/pitch/blade/angle,0.050"},
      {Dlg::kBladeHeadingSet, Dlg::MODE_BLADE_HEADING, 30, 0.2 + kPi / 60, "set,/par/mc/dozer/yaw/offs/val,0.252"},
      {Dlg::kBodyHeadingSet, Dlg::MODE_BODY_HEADING, -3000, -0.1 - 300 * kPi / 180,
       "set,/par/mc/dozer/body/yaw/offs/val,-5.336"},
  };
  for (const Case& c : cases) {
    ClickWindow(dlg.Button(c.set));
    ASSERT_EQ(dlg.ActiveMode(), c.mode);
    Knob(dlg, 0);
    Knob(dlg, c.delta);
    EXPECT_NEAR(dlg.Shown(c.mode), c.expected, 1e-9) << c.mode;
    EXPECT_EQ(Heard(c.sent), 1u) << c.sent;
  }
  EXPECT_EQ(Heard("set,/par/mc/dozer/slope/blade/angle/updated,on"), 1u);
  EXPECT_EQ(Heard("set,/par/mc/dozer/pitch/blade/angle/updated,on"), 1u);
  // Each slope calibration ran while its mode was on only.
  EXPECT_EQ(Heard("set,/par/mc/dozer/slope/offs/mode,off"), 1u);
  EXPECT_EQ(Heard("set,/par/mc/dozer/pitch/offs/mode,off"), 1u);
  EXPECT_TRUE(dlg.Changed());
  // The live slopes are shown again outside their modes.
  dlg.Tick();
  EXPECT_NEAR(dlg.Shown(Dlg::MODE_CROSS), cross, 1e-6);
}

TEST_F(MastlessBladeCalibrate, PressingTheActiveSetAgainEndsTheModeAndStopsItsCalibration)
{
  Dlg& dlg = Open();
  struct Case {
    UINT set;
    const char* start;
    const char* stop;
  } cases[] = {{Dlg::kCrossSet, "slope/offs/mode,on", "slope/offs/mode,off"},
               {Dlg::kMainSet, "pitch/offs/mode,on", "pitch/offs/mode,off"}};
  for (const Case& c : cases) {
    ClickWindow(dlg.Button(c.set));
    EXPECT_EQ(Heard(c.start), 1u);
    EXPECT_EQ(Heard(c.stop), 0u);
    ClickWindow(dlg.Button(c.set));
    EXPECT_EQ(dlg.ActiveMode(), Dlg::MODE_NONE);
    EXPECT_EQ(Heard(c.stop), 1u);
    EXPECT_FALSE(Visible(dlg.Knob()));
  }
  // The heading modes start and stop nothing.
  const size_t lines = sim->Commands().size();
  ClickWindow(dlg.Button(Dlg::kBladeHeadingSet));
  ClickWindow(dlg.Button(Dlg::kBladeHeadingSet));
  EXPECT_EQ(dlg.ActiveMode(), Dlg::MODE_NONE);
  EXPECT_EQ(sim->Commands().size(), lines);
}

TEST_F(MastlessBladeCalibrate, TypingReachesTheReceiverOnlyForTheActiveValue)
{
  Dlg& dlg = Open();
  ClickWindow(dlg.Button(Dlg::kBodyHeadingSet));
  ::SetWindowTextW(Item(dlg, Dlg::kBladeHeading), L"12");
  dlgtest::Pump();
  EXPECT_EQ(Heard("set,/par/mc/dozer/yaw/offs/val"), 0u);
  EXPECT_FALSE(dlg.Changed());
  ::SetWindowTextW(Item(dlg, Dlg::kBodyHeading), L"-10");
  dlgtest::Pump();
  EXPECT_EQ(Heard("set,/par/mc/dozer/body/yaw/offs/val,-0.175"), 1u);
  EXPECT_TRUE(dlg.Changed());
  // An emptied edit sends nothing.
  ::SetWindowTextW(Item(dlg, Dlg::kBodyHeading), L"");
  dlgtest::Pump();
  EXPECT_EQ(Heard("body/yaw/offs/val"), 1u);
  // A typed cross slope goes out negated, then the receiver is told it changed.
  ClickWindow(dlg.Button(Dlg::kCrossSet));
  ::SetWindowTextW(Item(dlg, Dlg::kCross), L"2");
  dlgtest::Pump();
  EXPECT_EQ(Heard("set,/par/mc/dozer/slope/blade/angle,-0.020"), 1u);
  EXPECT_EQ(Heard("set,/par/mc/dozer/slope/blade/angle/updated,on"), 1u);
}

TEST_F(MastlessBladeCalibrate, OkStopsAndCancelsBothCalibrationsAndReadsTheOffsetsBackKeepingTheHeadings)
{
  ASSERT_TRUE(gps->SetUse3IMU(true));
  Dlg& dlg = Open();
  ClickWindow(dlg.Button(Dlg::kBladeHeadingSet));
  ::SetWindowTextW(Item(dlg, Dlg::kBladeHeading), L"10");
  dlgtest::Pump();
  ClickWindow(dlg.Button(Dlg::kCrossSet)); // left running at OK
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_TRUE(dlg.Changed());
  std::vector<std::string> tail;
  for (const std::string& line : HeardFrom("slope/offs/mode,off"))
    tail.push_back(Body(line));
  const std::vector<std::string> expected = {
      "set,/par/mc/dozer/slope/offs/mode,off", // the mode ended
      "set,/par/mc/dozer/slope/offs/mode,off",
      "set,/par/mc/dozer/slope/offs/cancel,on",
      "set,/par/mc/dozer/pitch/offs/mode,off",
      "set,/par/mc/dozer/pitch/offs/cancel,on",
      "print,/par/mc/dozer/slope/offs/val",
      "print,/par/mc/dozer/pitch/offs/val",
      "set,/par/mc/dozer/yaw/offs/val,0.175", // the heading the operator set, sent again
      "print,/par/mc/dozer/yaw/offs/val",
      "print,/par/mc/dozer/body/slope/offs/val",
      "print,/par/mc/dozer/body/pitch/offs/val",
      "set,/par/mc/dozer/body/yaw/offs/val,0.000",
      "print,/par/mc/dozer/body/yaw/offs/val",
      "print,/par/mc/dozer/frame/slope/offs/val",
      "print,/par/mc/dozer/frame/pitch/offs/val",
      "set,/par/mc/dozer/frame/yaw/offs/val,0.000",
      "print,/par/mc/dozer/frame/yaw/offs/val",
  };
  EXPECT_EQ(tail, expected);
}

TEST_F(MastlessBladeCalibrate, CancelKeepsWhatWasSentButEndsARunningCalibration)
{
  Dlg& dlg = Open();
  ClickWindow(dlg.Button(Dlg::kMainSet));
  ::SetWindowTextW(Item(dlg, Dlg::kMain), L"1");
  dlgtest::Pump();
  ClickWindow(dlg.CancelButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_EQ(Heard("set,/par/mc/dozer/pitch/offs/mode,off"), 1u);
  EXPECT_EQ(Heard("pitch/offs/cancel"), 0u); // nothing undone
  for (const std::string& line : HeardFrom("pitch/offs/mode,on"))
    EXPECT_EQ(line.find("print,"), std::string::npos) << line;
  EXPECT_TRUE(dlg.Changed());
}
