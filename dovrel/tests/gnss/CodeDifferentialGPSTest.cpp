// The receiver in code-differential mode: its position-validity table and fixed answers, and
// against the receiver simulator on a pseudo-terminal the exact command lines of its rover
// set-up for each correction type (a radio on the command port, a radio that cannot prepare,
// network corrections through a redirected port), the periods of its output by option bits,
// and its static and position-output commands.
#include "GPSTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemvis/GPSButtonFamily.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace code_differential_gps_test {

using gnsstest::kPatience;
using gnsstest::ReceiverSimulator;

// Opens the driver's protected state, options and rover set-up to the tests. CGPS is a virtual
// base, so this most-derived class has to construct it itself; the arguments the code-differential
// class passes on to CGPS are ignored here, which is why the same four are written twice.
class CodeDiffReceiver : public CHalvexCodeDifferentialGPS {
public:
  explicit CodeDiffReceiver(CXMLMachineFile& f)
      : CGPS(L"Body", f, nullptr, &CHalvexCodeDifferentialGPS::CreateButton),
        CHalvexCodeDifferentialGPS(L"Body", f, nullptr, &CHalvexCodeDifferentialGPS::CreateButton)
  {
  }
  // Closes the link while the whole object still exists. Once this destructor has ended, the base
  // destructors run and calls no longer reach this class.
  ~CodeDiffReceiver() override { CloseComms(); }
  // Sets the state with no link behind it. The tests without a simulator use it to look connected
  // and put it back to disconnected before the receiver is destroyed.
  void Force(CommsState state) { SetGPSCommsState(state); }
  void Options(DWORD mask) { StoreOptions(mask); }
  std::string Corrections() const { return RoverCorrectionsPort(); }
  using CHalvexCodeDifferentialGPS::SetRoverMode;
};

// A correction radio of the machine file on receiver port `port`, which prepares its side of
// the rover as the test tells it.
class CodeDiffTestRadio : public CGNSSRadio {
public:
  // `port` is the receiver's port index: 0 is /dev/ser/a (the command port), 1 is /dev/ser/b and 2
  // is /dev/ser/c. `redirect` is the index handed to the driver in SetupRTKRover; with 15 the
  // corrections are taken from /dev/ntrip/a, and with -1 they stay on the radio's own port.
  CodeDiffTestRadio(int type, int port, DWORD baud, bool network = false, int redirect = -1, bool prepares = true)
      : m_network(network), m_redirect(redirect), m_prepares(prepares)
  {
    AddCorrectionType(radio_correction::kAll, type);
    AddPort(-1, port);
    AddBaudrate(baud, baud);
  }
  CString Identifier() const override { return L"TestRadio"; }
  UINT StringID() const override { return 0; }
  CStringA GRIL_ID() const override { return "test radio"; }
  CString TransportIdentifier() const override { return L"Serial"; }
  // The driver asks this in the middle of its set-up, after it has put the other ports into "cmd".
  // The two out parameters choose between network and radio corrections and name the port they
  // come in on; false ends the set-up there.
  bool SetupRTKRover(CGPS*, bool& link, int& portIndex) override
  {
    link = m_network;
    portIndex = m_redirect;
    return m_prepares;
  }

private:
  bool m_network;
  int m_redirect;
  bool m_prepares;
};

TEST(CodeDifferentialPositionValidity, TheLocalizationThenTheCommsThenTheFixBits)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  CodeDiffReceiver gps(*file);
  {
    // Connected and with every fix bit of 0x1F set, so the missing localization is the only reason
    // left for the refusal. The block ends this localization before the calibrated one below takes
    // its place.
    simtest::ScopedLocalization none(simtest::ScopedLocalization::Uncalibrated);
    gps.Force(COMMS_CONNECTED);
    gps.SetPosFix(0x1F);
    CString text;
    EXPECT_FALSE(gps.PositionDataValid(text, false));
    EXPECT_EQ(text, L"Control file has no GPS localization ! Positioning and machine control will be disabled.");
  }
  simtest::ScopedLocalization site(simtest::ScopedLocalization::Calibrated);
  struct Case {
    CommsState state;
    WORD fix;
    bool differential;
    bool valid;
    const wchar_t* text; // "" untouched
  };
  // Bits 0x03 are needed in either mode, and 0x04 as well when differential is asked for. 0x1B has
  // 0x03 but not 0x04, so it is refused with "Fix"; 0x04 alone lacks 0x03 and is refused without a
  // text. The disconnected row has a good 0x07 and is refused silently, because the link is looked
  // at before the fix.
  const Case cases[] = {
      {COMMS_CONNECTED, 0x03, false, true, L""},  {COMMS_CONNECTED, 0x03, true, false, L"Fix"},
      {COMMS_CONNECTED, 0x07, false, true, L""},  {COMMS_CONNECTED, 0x07, true, true, L""},
      {COMMS_CONNECTED, 0x04, true, false, L""},  {COMMS_CONNECTED, 0x04, false, false, L""},
      {COMMS_CONNECTED, 0x1B, true, false, L"Fix"}, {COMMS_DISCONNECTED, 0x07, true, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fix " << c.fix << " differential " << c.differential << " state " << c.state);
    gps.Force(c.state);
    gps.SetPosFix(c.fix);
    // A new string for each case, so that an empty one afterwards shows the call wrote nothing.
    CString message;
    EXPECT_EQ(gps.PositionDataValid(message, c.differential), c.valid);
    EXPECT_EQ(message, c.text);
    // The quality check follows bit 0x04 alone: the row with 0x04 passes it though its position is
    // not valid, and so does the disconnected row with 0x07.
    EXPECT_EQ(gps.CheckAcceptablePositionQuality(), (c.fix & 0x04) != 0);
  }
  gps.Force(COMMS_DISCONNECTED);
}

TEST(CodeDifferentialAnswers, IdentityValvesCorrectionsAndOutputPeriods)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  CodeDiffReceiver gps(*file);
  EXPECT_EQ(gps.Identifier(), L"HalvexCodeDifferentialGPS");
  EXPECT_EQ(CHalvexCodeDifferentialGPS::StaticIdentifier(), L"HalvexCodeDifferentialGPS");
  EXPECT_EQ(gps.StringID(), 15173u);
  CString name;
  name.LoadString(gps.StringID());
  EXPECT_EQ(name, L"GPS (Differential)");
  EXPECT_FALSE(gps.HasElevationValveControl());
  EXPECT_TRUE(gps.HasSlopeValveControl());
  EXPECT_TRUE(gps.UsesDifferentialCorrections());
  EXPECT_FALSE(gps.UsesSatelliteBasedDifferentialCorrections());
  EXPECT_EQ(gps.BinaryMessagingCommand(), 11u);
  EXPECT_TRUE(gps.SetMotionRoving()); // sends nothing: no link is needed

  gps.Force(COMMS_CONNECTED); // the options word counts only while connected
  // Option bits and the period in milliseconds. 0x1000 gives 100 and wins over 0x800, which gives
  // 200: 0x1800 has both and yields 100. 0x204 has neither and stays at 1000.
  const std::pair<DWORD, DWORD> periods[] = {{0, 1000}, {0x800, 200}, {0x1800, 100}, {0x1000, 100}, {0x204, 1000}};
  for (const auto& [options, period] : periods) {
    gps.Options(options);
    EXPECT_EQ(gps.FastOutputPeriod(), period) << std::hex << options;
  }
  gps.Force(COMMS_DISCONNECTED);
  EXPECT_EQ(gps.FastOutputPeriod(), 1000u);
}

// The driver connected to the simulator on a pseudo-terminal, with a CMR radio on port b.
class CodeDiffOnPty : public ::testing::Test {
protected:
  // The order matters: the COM name and the simulator must be in place before OpenComms, or the
  // driver finds nobody to answer it. The 7 of the COM name and of the serial record must agree.
  // The radio is also set first, so that the connection already has one.
  void SetUp() override
  {
    com = std::make_unique<testsupport::ScopedComName>(7, line.SlavePath());
    sim = std::make_unique<ReceiverSimulator>(line, ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
    gps = std::make_unique<CodeDiffReceiver>(*file);
    gps->SetWaits(gnsstest::FastWaits());
    gps->SetClock(&clock);
    gps->SetRadio(new CodeDiffTestRadio(GPS_CORRECTION_CMR, 1, 38400));
    gps->OpenComms(true);
    // Waits for both conditions: the tests compare exact command lines, and a connect still under
    // way would mix its own lines into them.
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); }, kPatience));
  }
  void TearDown() override
  {
    // The receiver goes first, since its destructor closes the link and the simulator should still
    // be at the other end.
    gps.reset();
    sim.reset();
  }
  // The table's command lines the receiver heard while `run` ran; the driver's own queries of
  // the base position, which its monitor asks now and then under a named tag, are left out.
  std::vector<std::string> Heard(const std::function<void()>& run)
  {
    // Commands from the connect and from earlier steps are skipped by counting them, not by
    // clearing the simulator's list.
    const std::size_t before = sim->Commands().size();
    run();
    const std::vector<std::string> all = sim->Commands();
    std::vector<std::string> lines;
    // rfind with position 0 matches only at the start of the line, so a line is dropped only for
    // its tag, not for containing that text further on.
    for (std::size_t i = before; i < all.size(); ++i)
      if (all[i].rfind("%REF_POS%", 0) != 0)
        lines.push_back(all[i]);
    return lines;
  }
  // Input mode "cmd" on the fifteen ports that are not the command port "/dev/ser/a".
  static std::vector<std::string> CommandModes()
  {
    std::vector<std::string> lines;
    // Index 0 is the command port and is left out: in "cmd" or not, it is the port the driver
    // talks through. For i = 1 the line is "%015%set,/par/dev/ser/b/imode,cmd".
    for (int i = 1; i < 16; ++i)
      lines.push_back(std::string("%015%set,/par") + CGPS::VirtualPortPath(i) + "/imode,cmd");
    return lines;
  }
  static void Append(std::vector<std::string>& to, const std::vector<std::string>& lines)
  {
    to.insert(to.end(), lines.begin(), lines.end());
  }

  // Declared before the receiver, which keeps a pointer to it, so the clock is destroyed after it.
  sensortest::TestClock clock;
  testsupport::PtyLine line;
  std::unique_ptr<testsupport::ScopedComName> com;
  std::unique_ptr<ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CodeDiffReceiver> gps;
};

TEST_F(CodeDiffOnPty, RoverSetUpSendsExactlyTheseLinesPerCorrectionType)
{
  struct Case {
    int type;
    const char* inputMode; // null: none sent
    bool result;
  };
  // The types share few input modes: CMR and CMR+ both give "cmr", RTCM 3.0 and the MSM types
  // "rtcm3", RTCM 2.1 and VRS "rtcm". No correction type still counts as success and gives "cmd";
  // the tunnelled type has no input mode and fails.
  const Case cases[] = {
      {GPS_CORRECTION_CMR, "%01F%set,/par/dev/ser/b/imode,cmr", true},
      {GPS_CORRECTION_RTCM21, "%01D%set,/par/dev/ser/b/imode,rtcm", true},
      {GPS_CORRECTION_CMR_PLUS, "%01F%set,/par/dev/ser/b/imode,cmr", true},
      {GPS_CORRECTION_RTCM30, "%01E%set,/par/dev/ser/b/imode,rtcm3", true},
      {GPS_CORRECTION_RTCM_VRS, "%01D%set,/par/dev/ser/b/imode,rtcm", true},
      {GPS_CORRECTION_TUNNELLED, nullptr, false},
      {GPS_CORRECTION_RTCM32_MSM3, "%01E%set,/par/dev/ser/b/imode,rtcm3", true},
      {GPS_CORRECTION_RTCM32_MSM4, "%01E%set,/par/dev/ser/b/imode,rtcm3", true},
      {GPS_CORRECTION_RTCM32_MSM5, "%01E%set,/par/dev/ser/b/imode,rtcm3", true},
      {GPS_CORRECTION_NONE, "%015%set,/par/dev/ser/b/imode,cmd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    gps->SetRadio(new CodeDiffTestRadio(c.type, 1, 38400));
    // Starts as the opposite of what is expected, so the check below passes only if the call
    // really set it.
    bool result = !c.result;
    const std::vector<std::string> heard = Heard([&] { result = gps->SetRoverMode(); });
    std::vector<std::string> expected{"%067%dm,/dev/ser/b,/msg/nmea/GGA"};
    Append(expected, CommandModes());
    Append(expected, {"%006%set,/par/dev/ser/b/rate,38400", "%01C%set,/par/base/mode/,off"});
    // The engine's port is set only after an input mode. For the tunnelled type both lines are
    // missing.
    if (c.inputMode)
      Append(expected, {c.inputMode, "%02A%set,/par/pos/cd/port,/dev/ser/b"});
    // These two go out whether or not the steps before succeeded, while the engine mode and
    // "vrs,off" below need a good result so far.
    Append(expected, {"%09A%set,hd/mode,off", "%03F%set,/par/pos/pd/qcheck,off"});
    if (c.result)
      Append(expected, {"%02B%set,/par/pos/mode/cur,cd", "%063%set,/par/pos/pd/vrs,off"});
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(gps->Corrections(), "/dev/ser/b");
  }
}

TEST_F(CodeDiffOnPty, RoverSetUpFailsWhereTheReceiverRefusesAStep)
{
  // A refused input mode leaves out the engine's port and mode, the heading and check still go.
  sim->FailText("imode,cmr");
  std::vector<std::string> heard = Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); });
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "%02A%set,/par/pos/cd/port,/dev/ser/b"), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "%02B%set,/par/pos/mode/cur,cd"), 0);
  EXPECT_EQ(heard.back(), "%03F%set,/par/pos/pd/qcheck,off");
  sim->FailText("never-sent-text");
  // A refused GGA stop is the running result: nothing of the engine follows either.
  sim->FailCommand(0x067);
  heard = Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); });
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "%01F%set,/par/dev/ser/b/imode,cmr"), 0);
  // A refused engine mode is the answer.
  sim->FailCommand(0x02B);
  EXPECT_FALSE(gps->SetRoverMode());
}

TEST_F(CodeDiffOnPty, ARadioOnTheCommandPortOrOneThatCannotPrepareEndsTheSetUp)
{
  // Port 0 is the command port itself. Corrections there would take the line the driver's commands
  // use, so the set-up stops before any rate or input mode is sent.
  gps->SetRadio(new CodeDiffTestRadio(GPS_CORRECTION_CMR, 0, 38400));
  std::vector<std::string> heard = Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); });
  std::vector<std::string> expected{"%067%dm,/dev/ser/a,/msg/nmea/GGA"};
  Append(expected, CommandModes()); // the other ports were set to "cmd" first
  EXPECT_EQ(heard, expected);

  gps->SetRadio(new CodeDiffTestRadio(GPS_CORRECTION_CMR, 2, 38400, false, -1, false));
  heard = Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); });
  expected = {"%067%dm,/dev/ser/c,/msg/nmea/GGA"};
  Append(expected, CommandModes());
  EXPECT_EQ(heard, expected);

  // With no radio there is no port to work on: the set-up fails before its first line, not even
  // the GGA stop is sent.
  gps->SetRadio(nullptr);
  EXPECT_TRUE(Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); }).empty());
}

TEST_F(CodeDiffOnPty, NetworkCorrectionsOnARedirectedPortSendTheReceiversGGA)
{
  // The lines that end both set-ups below. GGA goes out once at once ("out") and then every 10
  // seconds ("em" with :10.0), on the radio's own port c even though the corrections arrive on
  // another.
  const std::vector<std::string> network = {
      "%063%set,/par/pos/pd/vrs,off",         "%065%set,/par/pos/pd/fkp,off",       "%062%set,/par/pos/pd/vrs,on",
      "%068%out,/dev/ser/c,/msg/nmea/GGA",    "%066%em,/dev/ser/c,/msg/nmea/GGA:10.0", "%069%set,/par/rtcm/rover/ver,v2.3"};
  // Port 2 with a redirect to 15 splits the set-up: the GGA stop and the rate of 19200 go to
  // /dev/ser/c, the input mode and the engine's port to /dev/ntrip/a.
  gps->SetRadio(new CodeDiffTestRadio(GPS_CORRECTION_RTCM_VRS, 2, 19200, true, 15));
  std::vector<std::string> heard = Heard([&] { EXPECT_TRUE(gps->SetRoverMode()); });
  std::vector<std::string> expected{"%067%dm,/dev/ser/c,/msg/nmea/GGA"};
  Append(expected, CommandModes());
  Append(expected, {"%006%set,/par/dev/ser/c/rate,19200", "%01C%set,/par/base/mode/,off",
                    "%01D%set,/par/dev/ntrip/a/imode,rtcm", "%02A%set,/par/pos/cd/port,/dev/ntrip/a",
                    "%09A%set,hd/mode,off", "%03F%set,/par/pos/pd/qcheck,off", "%02B%set,/par/pos/mode/cur,cd"});
  Append(expected, network);
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(gps->Corrections(), "/dev/ntrip/a");

  // Type 5 with network corrections: no input or engine mode, the caster's commands all the same.
  gps->SetRadio(new CodeDiffTestRadio(GPS_CORRECTION_TUNNELLED, 2, 19200, true, 15));
  heard = Heard([&] { EXPECT_FALSE(gps->SetRoverMode()); });
  expected = {"%067%dm,/dev/ser/c,/msg/nmea/GGA"};
  Append(expected, CommandModes());
  Append(expected, {"%006%set,/par/dev/ser/c/rate,19200", "%01C%set,/par/base/mode/,off", "%09A%set,hd/mode,off",
                    "%03F%set,/par/pos/pd/qcheck,off"});
  Append(expected, network);
  EXPECT_EQ(heard, expected);
}

TEST_F(CodeDiffOnPty, OutputPeriodsFollowTheCodeDifferentialOptions)
{
  // The message set without its tag and its closing period. The periods inside the braces, such as
  // UO:10.0, stay the same for all options; only the one appended at the end changes, for example
  // ":0.2" for 0x800.
  const std::string set = "em,/dev/ser/a,/msg/nelq/{RT,PG,SG,DP,PS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}";
  // One period written in two ways: as seconds for the message command and as milliseconds for the
  // two msint settings.
  struct Case {
    DWORD options;
    const char* seconds;
    const char* ms;
  };
  gps->StopFastPositioning(); // the connection left it running
  for (const Case c : {Case{0, ":1.0", "1000"}, Case{0x800, ":0.2", "200"}, Case{0x1800, ":0.1", "100"}}) {
    SCOPED_TRACE(c.options);
    gps->Options(c.options);
    std::vector<std::string> heard = Heard([&] { EXPECT_TRUE(gps->StartFastPositioning()); });
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "%00A%dm,/dev/ser/a");
    EXPECT_EQ(heard[1], "%00B%" + set + c.seconds);
    EXPECT_TRUE(gps->FastPositioningActive());

    heard = Heard([&] { EXPECT_TRUE(gps->StopFastPositioning()); });
    // Stopping does not silence the receiver: the same set is sent again at one second, whatever
    // the options say.
    EXPECT_EQ(heard, (std::vector<std::string>{"%00A%dm,/dev/ser/a", "%00B%" + set + ":1.0"}));
    EXPECT_FALSE(gps->FastPositioningActive());

    // Output off sets both intervals and leaves the stream alone.
    heard = Heard([&] { EXPECT_TRUE(gps->SetPositionOutput(false)); });
    EXPECT_EQ(heard, (std::vector<std::string>{std::string("%03C%set,raw/msint,") + c.ms,
                                               std::string("%03B%set,/par/pos/msint,") + c.ms}));
    EXPECT_FALSE(gps->FastPositioningActive());
    heard = Heard([&] { EXPECT_TRUE(gps->SetPositionOutput(true)); });
    // Switching the output on ends with the fast set, at the period of the options and not the one
    // second left by the stop.
    EXPECT_EQ(heard.back(), "%00B%" + set + c.seconds);
    EXPECT_TRUE(gps->FastPositioningActive());
    // Back to the stopped state in which the first round began.
    gps->StopFastPositioning();
  }
  gps->Options(0);
  // A refused interval setting must make the whole call fail.
  sim->FailText("raw/msint");
  EXPECT_FALSE(gps->SetPositionOutput(true));
}

TEST_F(CodeDiffOnPty, StaticSendsTheSetWithCovarianceAndClearsTheOldOne)
{
  // A covariance from before: the static observation must not weigh it.
  const float terms[10] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
  // Ten floats and one closing byte, 41 bytes in all. The first term is the one that comes back as
  // xx.
  std::string body;
  for (float t : terms)
    body += gnsstest::Bytes(t);
  body += gnsstest::Bytes<std::uint8_t>(2);
  sim->Send(gnsstest::BinaryMessage("SP", body));
  // The message is taken in on the driver's side at its own time, so the test waits until xx is 1;
  // otherwise the clearing below could be checked before there was anything to clear. 1 is exact
  // as a float, so == is enough.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        double xx, yy, zz, xy, yz, xz;
        gps->GetPosCovariance(xx, yy, zz, xy, yz, xz);
        return xx == 1.0;
      },
      kPatience));
  // Stopped before the static command, so that no later message fills the covariance in again
  // after it has been cleared.
  sim->StopMessages();
  const std::vector<std::string> heard = Heard([&] { EXPECT_TRUE(gps->SetMotionStatic()); });
  // Compared with the fast set, LC and SP are added, SP being the covariance message sent above.
  // The period is one second.
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "%00A%dm,/dev/ser/a",
                       "%00D%em,/dev/ser/a,/msg/nelq/{RT,PG,LC,SG,DP,PS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,"
                       "DL:1.0,GA:0.2}:1.0"}));
  double xx, yy, zz, xy, yz, xz;
  gps->GetPosCovariance(xx, yy, zz, xy, yz, xz);
  // The marker for an undefined value is stored and not calculated, so it is compared exactly.
  EXPECT_EQ(xx, 2e-308);
  EXPECT_EQ(yz, 2e-308);
  // Only the static set has LC right after PG; the fast set goes on with SG there and would not be
  // refused by this text.
  sim->FailText("/msg/nelq/{RT,PG,LC");
  EXPECT_FALSE(gps->SetMotionStatic());
}

TEST(CodeDifferentialButton, ADGPSButtonForTheSitesLocalizationShownManual)
{
  // The same factory the receiver's constructor is given. The caller owns the button it returns,
  // and the cast gives null for a button of another kind.
  std::unique_ptr<CGPSElevationControlButton> button(CHalvexCodeDifferentialGPS::CreateButton(nullptr, nullptr, 7));
  EXPECT_NE(dynamic_cast<CDGPSElevationControlButton*>(button.get()), nullptr);
}

} // namespace code_differential_gps_test
