// The driver against the receiver simulator: connecting and configuring over loopback TCP with the
// receiver's login and over a pseudo-terminal through the serial transport with its baud search;
// positions at both rates; the command exchange with its resends, error answers, late answers
// and cancellation; silence; closing.
#include "GPSTestSupport.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/ScriptedComms.h"
#include "platform/base/Path.h"
#include "platform/base/Sync.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

#include <future>

#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace gps_receiver_test {

using namespace std::chrono_literals;
using gnsstest::ReceiverSimulator;
using gnsstest::MachineFileWith;
using gnsstest::TcpRecord;
using gnsstest::SerialRecord;
using gnsstest::TestGPS;
using gnsstest::HeldGPS;
using gnsstest::ReceiverRig;
using gnsstest::RecordingObserver;
using gnsstest::FastWaits;
using gnsstest::ShortAnswerWaits;
using gnsstest::RefusingPort;
using gnsstest::kPatience;
using sensortest::RecordingWindows;
using sensortest::TestClock;

using gnsstest::ReceiverOnTcp;

TEST_F(ReceiverOnTcp, LogsInConfiguresAndStartsTheHighRateSet)
{
  Connect();
  EXPECT_TRUE(sim->LoggedIn());
  EXPECT_EQ(sim->LoginName(), "");
  EXPECT_TRUE(sim->NoDelayLineHeard());
  // The login fuzz target's seed: the receiver's two prompts as two reads, then a quiet read.
  testsupport::LeaveFuzzSeed("gpslogin", "prompts", std::string("\x07login: \x0APassword: \x00", 20));
  EXPECT_TRUE(observer.Opened());
  EXPECT_EQ(observer.Error(), 0u);
  EXPECT_EQ(gps->ReceiverType(), 0);
  EXPECT_EQ(gps->ReceiverId(), L"RCV0001");
  EXPECT_DOUBLE_EQ(gps->FirmwareVersionNumber(), 4.6);
  EXPECT_EQ(gps->Port(), "/dev/ser/a");
  EXPECT_EQ(gps->CommandTimeout(), FastWaits().CommandTimeout);
  // Newer firmware takes the message set with the extended statistics, every 0.2 s.
  EXPECT_NE(sim->MessageSet().find("XS"), std::string::npos);
  EXPECT_EQ(sim->CountOf("%204%em,/dev/ser/a,/msg/nelq/{RT,PG,SG,DP,XS,GT,VG,UO:10.0"), 1u);
  EXPECT_EQ(sim->CountOf("%007%set,/par/pos/elm,13"), 1u);
  EXPECT_TRUE(gps->FastPositioningActive());
  EXPECT_GE(Posted(PSM_COMMS_STATE_CHANGED), 1u);
}

TEST_F(ReceiverOnTcp, PositionsReachTheBaseAtBothRates)
{
  Connect();
  ASSERT_TRUE(PumpUntil([&] { return windows.Count(window, PSM_NEW_POSITION_FAST) >= 3; }));
  CGeoPoint point;
  ASSERT_TRUE(gps->GetPosition(point));
  EXPECT_DOUBLE_EQ(point.WGS84Lat(), 0.9);
  EXPECT_EQ(gps->PosFix(), 0x1B);
  // Used GPS, GLONASS and Galileo of the XS groups; an epoch's position comes before its XS, so
  // the count is waited for rather than read at once.
  EXPECT_TRUE(PumpUntil([&] { return gps->PosNumberOfSVs() == 9 + 6 + 4; })) << gps->PosNumberOfSVs();
  EXPECT_NEAR(gps->PosHorzRMS(), 0.012, 1e-6);
  EXPECT_EQ(::WaitForSingleObject(change, 0), WAIT_OBJECT_0);

  // One position a second after the output is slowed down.
  ASSERT_TRUE(gps->StopFastPositioning());
  EXPECT_FALSE(gps->FastPositioningActive());
  EXPECT_EQ(sim->CountOf(",/msg/nelq/{RT,PG,SG,DP,XS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:1.0"), 1u);
  ASSERT_TRUE(PumpUntil([&] { return windows.Count(window, PSM_NEW_POSITION_SLOW) >= 2; }));
}

TEST_F(ReceiverOnTcp, CommandWithoutAnswerGoesOutThreeTimes)
{
  Connect();
  sim->IgnoreCommand(0x055);
  // No answer is to come: each of the three waits for it can be a few milliseconds.
  gps->SetCommandTimeout(10);
  const size_t before = sim->CountOf("%055%print,/par/rcv/id");
  EXPECT_FALSE(gps->SendJCommand(0x055));
  EXPECT_EQ(sim->CountOf("%055%print,/par/rcv/id") - before, 3u);
}

TEST_F(ReceiverOnTcp, ErrorAnswerFailsAtOnceWithoutResend)
{
  Connect();
  sim->FailCommand(0x1F1);
  EXPECT_FALSE(gps->SetGalileo(false));
  EXPECT_EQ(sim->CountOf("%1F1%set,lock/galileo/sat,off"), 1u);
}

TEST_F(ReceiverOnTcp, LateAnswerOfAnotherCommandDoesNotEndTheWait)
{
  Connect();
  // The model query's answer comes after an answer tagged with the elevation mask's number,
  // which must neither end the wait nor be read as a model.
  sim->SetQueryAnswer("print,/par/rcv/model", "Sulvane DREMO 2");
  sim->AnswerFirstWithOtherTag(0x002, 0x008);
  const int mask = gps->PosElevationMask();
  EXPECT_TRUE(gps->SendJCommand(0x002));
  EXPECT_EQ(gps->ReceiverType(), 14); // the later model text wins
  EXPECT_EQ(gps->PosElevationMask(), mask);
}

TEST_F(ReceiverOnTcp, GalileoOffSendsOnlyItsLockCommand)
{
  Connect();
  const size_t before = sim->Commands().size();
  EXPECT_TRUE(gps->SetGalileo(false));
  const std::vector<std::string> commands = sim->Commands();
  ASSERT_EQ(commands.size() - before, 1u);
  EXPECT_EQ(commands.back(), "%1F1%set,lock/galileo/sat,off");
}

TEST_F(ReceiverOnTcp, BatteryPercentagesOfTwoBatteries)
{
  ReceiverSimulator::Options options;
  options.Model = "DREMO base";
  Connect(options);
  EXPECT_EQ(gps->ReceiverType(), 4);
  ASSERT_TRUE(gps->ReceiverHasInternalBatteries());
  // 7.25 V on the first battery, none on the second: the first's percentage alone.
  EXPECT_EQ(gps->BatteryPercentageRemaining(), 50);
  sim->SetQueryAnswer("print,/par/pwr/bat/b", "4.3");
  EXPECT_EQ(gps->BatteryPercentageRemaining(), 75);
  const std::pair<double, int> volts[] = {{7.25, 50}, {8.3, 100}, {9.0, 100}, {6.2, 100}, {5.0, 100}, {3.75, 50}, {3.2, 0}, {3.1, 0}, {4.3, 100}};
  for (const auto& [v, percent] : volts)
    EXPECT_EQ(CGPS::BatteryPercentage(v), percent) << v;
}

TEST_F(ReceiverOnTcp, GenericCommandAnswerStaysInItsBuffer)
{
  Connect();
  sim->SetQueryAnswer("print,/par/ref/name", "0123456789ABCDEF");
  char answer[11];
  std::memset(answer, '#', sizeof answer);
  EXPECT_TRUE(gps->SendGenericCommand("print,/par/ref/name", answer, sizeof answer, 0));
  EXPECT_STREQ(answer, "0123456789");
  EXPECT_EQ(gps->CommandTimeout(), FastWaits().CommandTimeout);
}

TEST_F(ReceiverOnTcp, InputModeAndCorrectionPortQueries)
{
  Connect();
  int port = -1, rate = -1, type = -1;
  EXPECT_TRUE(gps->GetRTKRover(port, rate, type));
  EXPECT_EQ(type, GPS_CORRECTION_NONE);
  sim->SetQueryAnswer("print,/par/dev/ser/c/imode", "rtcm3");
  EXPECT_TRUE(gps->GetRTKRover(port, rate, type));
  EXPECT_EQ(port, 2);
  EXPECT_EQ(rate, 115200);
  EXPECT_EQ(type, GPS_CORRECTION_RTCM30);
}

TEST_F(ReceiverOnTcp, SilenceClosesTheLinkAndSetsTheChangeEvent)
{
  Connect();
  ASSERT_TRUE(PumpUntil([&] { return windows.Count(window, PSM_NEW_POSITION_FAST) >= 1; }));
  sim->StopMessages();
  ::ResetEvent(change);
  // A message the simulator was already writing may still be read after the clock moved on, and
  // counts as the last byte; a few more gap-sized steps (well short of the silence limit) let
  // the gap be measured from that byte.
  bool interrupted = false;
  for (int step = 0; step < 5 && !interrupted; ++step) {
    clock.Advance(300);
    interrupted = testsupport::WaitForQuickly([&] { return gps->InterruptionCount() >= 1; }, 2s);
  }
  ASSERT_TRUE(interrupted);
  clock.Advance(10001);
  ASSERT_EQ(::WaitForSingleObject(change, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps->CommsConnected(); }, kPatience));
  // The read thread clears the position once the link is closed.
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return gps->PosLatitude() == JGPS_UnsetDouble; }, kPatience));
  EXPECT_EQ(gps->PosNumberOfSVs(), 0);
}

TEST_F(ReceiverOnTcp, CloseStopsTheOutputAndTheReadThread)
{
  Connect();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->ReadThreadRunning(); }, kPatience));
  EXPECT_TRUE(gps->CloseComms());
  EXPECT_EQ(sim->CountOf("%00A%dm,/dev/ser/a"), 2u); // once when the high rate started, once now
  EXPECT_FALSE(gps->ReadThreadRunning());
  EXPECT_EQ(gps->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_GE(Posted(PSM_COMMS_CLOSED), 1u);
  // Commands are refused while closed, and go out when forced.
  const size_t heard = sim->Commands().size();
  EXPECT_FALSE(gps->SendJCommand(0x055));
  EXPECT_EQ(sim->Commands().size(), heard);
}

// A close leaves no slope between the antennas valid: the slope control must not go on levelling
// on the last one the receiver sent, and a later reader of the sensor must not take it either.
TEST_F(ReceiverOnTcp, CloseLeavesTheAntennaSlopeInvalid)
{
  Connect();
  std::vector<CSlopeSensor*> sensors;
  gps->GetSlopeSensors(sensors);
  CSlopeSensor* antennas = sensors.back();
  sim->SetAttitude(33.0, -2.0, true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return antennas->SlopeValid(); }, gnsstest::kPatience));
  EXPECT_TRUE(gps->CloseComms());
  EXPECT_FALSE(gps->ReadThreadRunning());
  EXPECT_FALSE(antennas->SlopeValid());
}

TEST_F(ReceiverOnTcp, SendersOnSeveralThreadsRaceTheReadThreadAndTheClose)
{
  Connect();
  std::atomic<bool> stop{false};
  std::atomic<int> exchanges{0};
  std::vector<std::thread> senders;
  const jgps_CommandType numbers[] = {0x055, 0x059, 0x008};
  for (jgps_CommandType number : numbers) {
    senders.emplace_back([&, number] {
      while (!stop.load()) {
        gps->SendJCommand(number);
        (void)gps->PosFix();
        (void)gps->PosLatitude();
        exchanges.fetch_add(1);
      }
    });
  }
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return exchanges.load() >= 30; }, kPatience));
  EXPECT_TRUE(gps->CloseComms());
  stop.store(true);
  for (std::thread& t : senders)
    t.join();
  EXPECT_FALSE(gps->ReadThreadRunning());
  EXPECT_FALSE(gps->SendJCommand(0x055));
  // Every exchange the senders ran was one whole exchange: each answered query was heard once
  // per send, never interleaved with another command's text.
  for (const std::string& command : sim->Commands())
    EXPECT_EQ(command.find('%', 5), std::string::npos) << command;
}

TEST_F(ReceiverOnTcp, ScriptFileGoesOutLineByLineWithoutBlanks)
{
  Connect();
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "/gps_script.txt";
  {
    std::ofstream script(path, std::ios::binary);
    script << "set,/par/pos/elm, 12\r\n\tset,/par/lock/glo/fcn,on";
  }
  const size_t before = sim->Commands().size();
  const size_t waits = clock.Waits().size();
  EXPECT_TRUE(gps->SendScriptFile(CString(platform::PathFromUtf8(path).c_str())));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->Commands().size() >= before + 2; }, kPatience));
  const std::vector<std::string> heard = sim->Commands();
  EXPECT_EQ(heard[before], "set,/par/pos/elm,12");
  EXPECT_EQ(heard[before + 1], "set,/par/lock/glo/fcn,on");
  // One pause after each line, of the script's own length.
  const std::vector<DWORD> paused = clock.Waits();
  ASSERT_EQ(paused.size() - waits, 2u);
  EXPECT_EQ(paused.back(), FastWaits().ScriptLinePause);
  // An empty script sends nothing and succeeds; a missing one fails.
  { std::ofstream empty(path, std::ios::binary | std::ios::trunc); }
  EXPECT_TRUE(gps->SendScriptFile(CString(platform::PathFromUtf8(path).c_str())));
  EXPECT_FALSE(gps->SendScriptFile(CString(platform::PathFromUtf8(folder + "/no_such_script.txt").c_str())));
  EXPECT_EQ(sim->Commands().size(), before + 2);
}

TEST_F(ReceiverOnTcp, ValveModelsAreReadIndexByIndexUntilOneIsRefused)
{
  Connect();
  sim->SetQueryAnswer("print,/par/mc/dozer/model/elevation/fopdt/1", "{1.5,2,3,4,5,6}");
  sim->SetQueryAnswer("print,/par/mc/dozer/model/elevation/fopdt/2", "{7,8,9,10,11,12.5}");
  sim->FailText("elevation/fopdt/3");
  sim->FailText("slope/fopdt/");
  std::map<int, std::array<double, 6>> elevation, slope;
  EXPECT_TRUE(gps->GetAllFOPDT(elevation, slope));
  ASSERT_EQ(elevation.size(), 2u);
  EXPECT_DOUBLE_EQ(elevation[1][0], 1.5);
  EXPECT_DOUBLE_EQ(elevation[2][5], 12.5);
  EXPECT_TRUE(slope.empty());
  EXPECT_EQ(sim->CountOf("%196%print,/par/mc/dozer/model/elevation/fopdt/3"), 1u);
}

// A receiver that knows every index: the walk stops at the 255 models a table holds instead of
// holding its caller for ever.
TEST_F(ReceiverOnTcp, ValveModelsStopAtTheMostATableHolds)
{
  Connect();
  for (int i = 1; i <= 256; ++i)
    sim->SetQueryAnswer("print,/par/mc/dozer/model/elevation/fopdt/" + std::to_string(i), "{1,2,3,4,5,6}");
  sim->FailText("slope/fopdt/");
  std::map<int, std::array<double, 6>> elevation, slope;
  EXPECT_TRUE(gps->GetAllFOPDT(elevation, slope));
  EXPECT_EQ(elevation.size(), 255u);
  EXPECT_EQ(sim->CountOf("%196%print,/par/mc/dozer/model/elevation/fopdt/256"), 0u);
}

TEST_F(ReceiverOnTcp, LevellingQueries)
{
  Connect();
  sim->SetQueryAnswer("print,/par/ins/elc/mode", "off");
  EXPECT_FALSE(gps->GetELCMode());
  sim->SetQueryAnswer("print,/par/ins/elc/mode", "on");
  EXPECT_TRUE(gps->GetELCMode());
  EXPECT_EQ(sim->CountOf("%21A%em,/dev/ser/a,/msg/nelq/{LC}"), 1u);
  sim->SetQueryAnswer("print,/par/ins/elc/calib/date/level", "2010Y03M15D10h22m33s");
  EXPECT_EQ(gps->GetELCLevelCalibrationTime(), L"2010/03/15 10:22:33");
  sim->FailText("calib/date/compass");
  EXPECT_EQ(gps->GetELCCompassCalibrationTime(), L"");
  sim->SetQueryAnswer("print,/par/ins/elc/calib/need/compassA", "y");
  EXPECT_TRUE(gps->IsELCCompassACalibrationNeeded());
  sim->SetQueryAnswer("print,/par/mc/dozer/blade/imu/fw_revision", "17");
  EXPECT_EQ(gps->GetIMUFirmwareVersion(), 17);
  sim->IgnoreCommand(0x1E4);
  // Nothing answers: each of the query's tries waits a short answer time, not the usual one.
  gps->SetCommandTimeout(20);
  EXPECT_EQ(gps->GetIMUPCBVersion(), 0); // the stored revision when the query fails
}

TEST_F(ReceiverOnTcp, PasswordsAndPinsNeverReachTheTraces)
{
  std::mutex lock;
  std::vector<std::string> traces;
  auto sink = [&](const CString& line) {
    std::lock_guard guard(lock);
    traces.emplace_back(CStringA(line).GetString());
  };
  ReceiverSimulator::Options options;
  sim = std::make_unique<ReceiverSimulator>(options);
  file = MachineFileWith(TcpRecord(sim->Port(), options.Password));
  gps = std::make_unique<TestGPS>(L"Body", *file, nullptr);
  gps->SetWaits(FastWaits());
  gps->SetClock(&clock);
  gps->SetTraceSink(sink);
  // The sink points into this frame: it is removed on every way out, a failed assertion's too,
  // before the fixture's teardown closes the receiver, which still traces.
  struct SinkRemoval {
    TestGPS& receiver;
    ~SinkRemoval() { receiver.SetTraceSink(nullptr); }
  } removal{*gps};
  gps->OpenComms(true);
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); }, kPatience));
  const struct {
    jgps_CommandType number;
    std::vector<JFill> fills;
  } secrets[] = {{0x05E, {'a', std::string("4711pin")}}, {0x074, {std::string("caster-pw!")}},
                 {0x084, {std::string("gprs-pw!")}},    {0x089, {std::string("cdma-pw!")}},
                 {0x08D, {std::string("dial-pw!")}},    {0x1C3, {std::string("bt-pin-9")}}};
  for (const auto& s : secrets) {
    gps->Parameters().Fills = s.fills;
    EXPECT_TRUE(gps->SendJCommand(s.number)) << s.number;
  }
  gps->SetTraceSink(nullptr);
  // The receiver heard every secret; no trace line holds one, nor the login's password.
  for (const char* secret : {"4711pin", "caster-pw!", "gprs-pw!", "cdma-pw!", "dial-pw!", "bt-pin-9"})
    EXPECT_EQ(sim->CountOf(secret), 1u) << secret;
  std::lock_guard guard(lock);
  ASSERT_FALSE(traces.empty());
  for (const std::string& line : traces)
    for (const char* secret : {"4711pin", "caster-pw!", "gprs-pw!", "cdma-pw!", "dial-pw!", "bt-pin-9",
                               options.Password.c_str()})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ReceiverOnTcp, CancelStopsTheResendsAndTheTries)
{
  Connect();
  // Each resend follows an answer time-out: short ones, so the second send comes at once (the
  // command time-out alone, which the read thread does not read; the waits as a whole are set
  // only before the receiver's threads run).
  gps->SetCommandTimeout(ShortAnswerWaits().CommandTimeout);
  sim->IgnoreCommand(0x056);
  std::thread canceller([&] {
    testsupport::WaitForQuickly([&] { return sim->CountOf("%056%print,/par/rcv/ver/main") >= 2; }, kPatience);
    gps->RaiseCancelFlag();
  });
  const size_t before = sim->CountOf("%056%print,/par/rcv/ver/main");
  EXPECT_FALSE(gps->RetryJCommand(0x056, 5));
  canceller.join();
  // Five tries of three sends each would be fifteen; the cancel ends them after the second.
  const size_t sent = sim->CountOf("%056%print,/par/rcv/ver/main") - before;
  EXPECT_GE(sent, 1u);
  EXPECT_LE(sent, 3u);
  EXPECT_FALSE(gps->SendJCommand(0x055)); // refused while cancelled
}

// Sends 0x056, which the simulator leaves unanswered, on a thread of its own, under an answer
// time-out far beyond the test's patience, and once the simulator has heard it does `end` (a
// close, a cancel), which alone can end the wait. True when the exchange ended within the
// patience; `answered` is its result.
template <class End>
bool EndsAnUnansweredExchange(TestGPS& gps, ReceiverSimulator& sim, End end, bool& answered)
{
  sim.IgnoreCommand(0x056);
  gps.SetCommandTimeout(60000);
  const size_t before = sim.CountOf("%056%print,/par/rcv/ver/main");
  std::atomic<bool> result{true};
  std::atomic<bool> done{false};
  std::thread asking([&] {
    result = gps.SendJCommand(0x056);
    done = true;
  });
  const bool heard = testsupport::WaitForQuickly(
      [&] { return sim.CountOf("%056%print,/par/rcv/ver/main") >= before + 1; }, kPatience);
  const auto start = std::chrono::steady_clock::now();
  end();
  const bool ended = testsupport::WaitForQuickly([&] { return done.load(); }, kPatience);
  // A cancel ends a wait the fault under test leaves, so the case fails without waiting out the
  // answer time-out three times.
  if (!ended)
    gps.Cancel();
  asking.join();
  answered = result.load();
  return heard && ended && std::chrono::steady_clock::now() - start < kPatience;
}

TEST_F(ReceiverOnTcp, ACloseEndsAnExchangeWaitingForItsAnswer)
{
  Connect();
  bool answered = true;
  EXPECT_TRUE(EndsAnUnansweredExchange(*gps, *sim, [&] { gps->CloseComms(); }, answered))
      << "the exchange waits out its answer time-out after the close";
  EXPECT_FALSE(answered);
  EXPECT_FALSE(gps->CommsConnected());
}

// A driver whose receiver closes just as its read thread is restarted, as it may on a loaded
// machine: armed, the ended read thread's handling of its broken stream (which closes the
// receiver) waits until the waiting exchange has looked at the state and begun the restart, and
// the restart waits for that close.
class ClosingAtRestartGPS : public TestGPS {
public:
  using TestGPS::TestGPS;
  void CommsStreamInterrupted() override
  {
    if (armed.load())
      testsupport::WaitForQuickly([&] { return restarting.load(); }, kPatience);
    TestGPS::CommsStreamInterrupted();
    closed.store(true);
  }
  void ReInitialiseReadThread() override
  {
    if (armed.load()) {
      restarting.store(true);
      testsupport::WaitForQuickly([&] { return closed.load(); }, kPatience);
    }
    TestGPS::ReInitialiseReadThread();
  }
  std::atomic<bool> armed{false};
  std::atomic<bool> restarting{false};
  std::atomic<bool> closed{false};
};
class ReceiverClosingAtRestart : public gnsstest::BasicReceiverOnTcp<ClosingAtRestartGPS> {};

// The restart then starts no read thread, and no answer can come: the exchange ends at once
// instead of waiting out its answer time-out three times (30 s of a test's login refused once).
TEST_F(ReceiverClosingAtRestart, AnExchangeEndsWhenItsReceiverClosesAsItsReadThreadRestarts)
{
  Connect();
  bool answered = true;
  EXPECT_TRUE(EndsAnUnansweredExchange(
      *gps, *sim,
      [&] {
        gps->armed.store(true);
        sim->HangUp();
      },
      answered))
      << "the exchange waits out its answer time-out with no read thread";
  EXPECT_FALSE(answered);
  EXPECT_FALSE(gps->CommsConnected());
}

TEST_F(ReceiverOnTcp, ACancelEndsAnExchangeWaitingForItsAnswerWithoutResending)
{
  Connect();
  const size_t before = sim->CountOf("%056%print,/par/rcv/ver/main");
  bool answered = true;
  EXPECT_TRUE(EndsAnUnansweredExchange(*gps, *sim, [&] { gps->Cancel(); }, answered))
      << "the exchange waits out its answer time-out after the cancel";
  EXPECT_FALSE(answered);
  EXPECT_EQ(sim->CountOf("%056%print,/par/rcv/ver/main"), before + 1) << "sent again after the cancel";
  EXPECT_FALSE(gps->SendJCommand(0x055)) << "a new exchange begun while cancelled";
}

TEST_F(ReceiverOnTcp, SlaveOfTheTwoReceiverSystemIsIdentifiedAndStartsItsOutput)
{
  ReceiverSimulator::Options options;
  sim = std::make_unique<ReceiverSimulator>(options);
  XMLGPS record = TcpRecord(sim->Port(), options.Password);
  record.Name = L"Aux";
  file = MachineFileWith(record);
  auto primaryFile = MachineFileWith(TcpRecord(RefusingPort(), "x"));
  TestGPS primary(L"Body", *primaryFile, nullptr);
  gps = std::make_unique<TestGPS>(L"Aux", *file, nullptr);
  gps->SetWaits(FastWaits());
  gps->SetClock(&clock);
  primary.SetAuxiliaryGPS(gps.get(), true, false, false, false);
  ASSERT_TRUE(gps->IsAnAuxiliaryOstrevelSlave());
  EXPECT_TRUE(gps->OpenSensorComms(true));
  EXPECT_TRUE(gps->CommsConnected());
  EXPECT_TRUE(gps->FastPositioningActive());
  for (const char* query : {"%001%print,/cur/term", "%002%print,/par/rcv/model", "%055%print,/par/rcv/id",
                            "%056%print,/par/rcv/ver/main"})
    EXPECT_EQ(sim->CountOf(query), 1u) << query;
  EXPECT_FALSE(sim->MessageSet().empty());
  // The slave is configured no further: no elevation mask, no tracking options.
  EXPECT_EQ(sim->CountOf("set,/par/pos/elm"), 0u);
  primary.SetAuxiliaryGPS(nullptr, false, false, false, false);
}

TEST_F(ReceiverOnTcp, StaticModeClearsTheOutputFlagOnlyWhenAccepted)
{
  Connect();
  ASSERT_TRUE(gps->FastPositioningActive());
  EXPECT_TRUE(gps->SetMotionStatic());
  EXPECT_FALSE(gps->FastPositioningActive());
  // The static message set of newer firmware, once a second.
  EXPECT_EQ(sim->CountOf("%206%em,/dev/ser/a,/msg/nelq/{RT,PG,LC,SG,DP,XS,SP,GT"), 1u);
  ASSERT_TRUE(gps->StartFastPositioning());
  sim->FailCommand(0x03A);
  EXPECT_FALSE(gps->SetMotionStatic());
  EXPECT_TRUE(gps->FastPositioningActive());
}

TEST_F(ReceiverOnTcp, WrongPasswordNeverConnects)
{
  ReceiverSimulator::Options options;
  sim = std::make_unique<ReceiverSimulator>(options);
  file = MachineFileWith(TcpRecord(sim->Port(), "not-the-password"));
  gps = std::make_unique<TestGPS>(L"Body", *file, nullptr);
  GPSWaits waits = FastWaits();
  gps->SetWaits(waits);
  gps->SetClock(&clock);
  gps->SetObserver(&observer);
  CommsWaits linkWaits;
  linkWaits.LoginRetryPause = 1;
  gps->Comms()->SetWaits(linkWaits);
  // The close at the end pauses too (a command the link drops while it reconnects is sent
  // again), while the driver is being destroyed: the hook leaves it alone then.
  clock.onWait = [&](size_t waits) {
    if (waits >= 2 && gps)
      gps->RaiseCancelFlag();
  };
  EXPECT_FALSE(gps->OpenSensorComms(true));
  EXPECT_FALSE(sim->LoggedIn());
  EXPECT_FALSE(gps->CommsConnected());
  EXPECT_FALSE(observer.ErrorReported()); // cancelled in the pause between attempts: no error shown
}

TEST(ReceiverOpening, RefusedLinkIsTriedItsNumberOfTimesThenReportsItsError)
{
  // A port that refuses: each attempt fails; the pause between attempts takes the test clock.
  ReceiverRig<TestGPS> rig;
  TestClock& clock = rig.clock;
  RecordingObserver& observer = rig.observer;
  auto& gps = rig.gps;
  EXPECT_FALSE(gps.OpenSensorComms(true));
  EXPECT_EQ(observer.Attempts(), gps.Comms()->NumberOfConnectionAttempts());
  EXPECT_TRUE(observer.ErrorReported());
  EXPECT_EQ(clock.Waits().size(), static_cast<size_t>(gps.Comms()->NumberOfConnectionAttempts()));
}

// An open called directly (not asked for through OpenComms) starts as if never closed: a close
// made before it, and the closed receiver's state it left, do not cut its retries short (the
// pause between attempts ends when the receiver closes, and the earlier close was still seen).
TEST(ReceiverOpening, ADirectOpenAfterACloseMakesAllItsAttempts)
{
  ReceiverRig<TestGPS> rig;
  auto& gps = rig.gps;
  const int attempts = gps.Comms()->NumberOfConnectionAttempts();
  ASSERT_GT(attempts, 1);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round == 1 ? "closed before its first open" : "closed after a failed open");
    EXPECT_TRUE(gps.CloseComms());
    const int attemptsBefore = rig.observer.Attempts();
    EXPECT_FALSE(gps.OpenSensorComms(true));
    EXPECT_EQ(rig.observer.Attempts() - attemptsBefore, attempts);
    EXPECT_TRUE(rig.observer.ErrorReported());
  }
}

TEST(ReceiverOpening, ACloseBeforeTheConnectThreadRunsStopsItsRetries)
{
  // The connect thread is held before its open sequence; a close made meanwhile (as a delete
  // does) ends the sequence before its first attempt, whether the receiver would refuse or
  // answer (one that answered was connected after the close).
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers ? "an answering receiver" : "a refusing port");
    std::optional<ReceiverSimulator> sim;
    if (answers)
      sim.emplace(ReceiverSimulator::Options{});
    ReceiverRig rig(answers ? TcpRecord(sim->Port(), ReceiverSimulator::Options{}.Password)
                            : TcpRecord(RefusingPort(), "x"));
    TestClock& clock = rig.clock;
    RecordingObserver& observer = rig.observer;
    auto& gps = rig.gps;
    gps.OpenComms(true);
    ASSERT_TRUE(gps.Connecting());
    gps.CloseComms();
    gps.Release();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps.Connecting(); }, kPatience));
    EXPECT_EQ(observer.Attempts(), 0);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_FALSE(gps.CommsConnected());
  }
}

// A driver on the serial transport over a pseudo-terminal.
class ReceiverOnSerial : public ::testing::Test {
protected:
  testsupport::PtyLine line;
};

// The test clock, whose answer waits end as timed out once the simulated receiver has heard all
// the port sent as noise: at a rate other than the receiver's no answer can come, so each
// command of the probe there ends at once instead of after its time-out.
class NoiseEndsAnswerWaits : public TestClock {
public:
  explicit NoiseEndsAnswerWaits(const ReceiverSimulator& sim) : sim_(sim) {}
  DWORD WaitForAnswer(const HANDLE* events, DWORD count, DWORD ms) const override
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const DWORD wait = ::WaitForMultipleObjects(count, events, FALSE, 1);
      if (wait != WAIT_TIMEOUT || sim_.HearsOnlyNoise() || std::chrono::steady_clock::now() >= end)
        return wait;
    }
  }

private:
  const ReceiverSimulator& sim_;
};

TEST_F(ReceiverOnSerial, FindsTheReceiverAtItsRateAndSwitchesBothEndsTo115200)
{
  testsupport::ScopedComName com(7, line.SlavePath());
  ReceiverSimulator::Options options;
  options.Rate = 38400;
  ReceiverSimulator sim(line, options);
  const NoiseEndsAnswerWaits clock(sim);
  auto file = MachineFileWith(SerialRecord(7, {9600, 38400, 115200}));
  TestGPS gps(L"Body", *file, nullptr);
  // The answers at the receiver's rate keep the system's time-out: the probe's unanswered
  // commands end as soon as the receiver has heard them as noise.
  GPSWaits waits = FastWaits();
  waits.ConfigureTimeout = GPSWaits{}.ConfigureTimeout;
  gps.SetWaits(waits);
  gps.SetClock(&clock);
  gps.OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps.CommsConnected() && !gps.Connecting(); }, 60s));
  EXPECT_GT(sim.Noise(), 0u); // the first rate's commands were noise to it
  EXPECT_EQ(sim.CountOf("set,/par/dev/ser/a/rate,115200"), 1u);
  EXPECT_EQ(sim.Rate(), 115200u);
  EXPECT_EQ(line.Line().baudRate, 115200u);
  EXPECT_TRUE(gps.FastPositioningActive());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return gps.PosFix() == 0x1B; }, kPatience));
}

TEST(GPSAnswerTimeout, LogListWaitsLongerOnASlowLine)
{
  struct SpeedComms : ScriptedComms {
    DWORD speed = 0;
    DWORD CurrentSpeed() override { return speed; }
  };
  auto file = MachineFileWith(XMLGPS{});
  TestGPS gps(L"Body", *file, nullptr);
  const GPSWaits waits; // the system's own values
  gps.SetWaits(waits);
  // Without a transport the log list takes the fast line's wait.
  CCommsAbstractionLayer* own = gps.Comms();
  gps.SetComms(nullptr);
  EXPECT_EQ(gps.AnswerTimeout(0x0FA), waits.LogListTimeout);
  SpeedComms comms;
  gps.SetComms(&comms);
  struct Case {
    DWORD speed;
    jgps_CommandType command;
    DWORD timeout;
  };
  const Case cases[] = {
      {9600, 0x0FA, 30000},  {57600, 0x0FA, 30000}, {115199, 0x0FA, 30000}, {115200, 0x0FA, 3000},
      {460800, 0x0FA, 3000}, {9600, 0x078, 10000},  {9600, 0x182, 500},     {115200, 0x0B6, 1000},
      {9600, 0x012, 1000},   {9600, 0x00A, 200},
  };
  for (const Case& c : cases) {
    comms.speed = c.speed;
    EXPECT_EQ(gps.AnswerTimeout(c.command), c.timeout) << std::hex << c.command << std::dec << " at " << c.speed;
  }
  gps.SetCommandTimeout(750);
  EXPECT_EQ(gps.AnswerTimeout(0x00A), 750u);
  gps.SetComms(own);
}

// A serial write that its time-out cuts short (the line held by flow control, a far end that
// stops reading) returns with part of the bytes written: the text or script line was not sent,
// and the caller that reports it as sent tells the user a command went out that the receiver
// never had whole.
TEST(GPSSend, AWriteCutShortIsReportedAsNotSent)
{
  auto file = MachineFileWith(XMLGPS{});
  TestGPS gps(L"Body", *file, nullptr);
  TestClock clock;
  gps.SetWaits(FastWaits());
  gps.SetClock(&clock);
  CCommsAbstractionLayer* own = gps.Comms();
  ScriptedComms comms;
  gps.SetComms(&comms);
  testsupport::TempFolder folder("gps_send");
  ASSERT_TRUE(folder.Made());
  const std::string script = (folder.Path() / "script.txt").string();
  {
    std::ofstream out(script, std::ios::binary);
    out << "set,/par/pos/elm,12\r\n";
  }
  struct Case {
    const char* name;
    std::function<bool()> send;
  };
  const Case cases[] = {
      {"text", [&] { return gps.SendString("set,/par/pos/elm,12\r\n"); }},
      {"script", [&] { return gps.SendScriptFile(CString(platform::PathFromUtf8(script).c_str())); }},
  };
  for (const Case& c : cases) {
    comms.writes.clear();
    comms.shortWrites = false;
    EXPECT_TRUE(c.send()) << c.name;
    EXPECT_EQ(comms.writes.size(), 1u) << c.name;
    comms.shortWrites = true;
    EXPECT_FALSE(c.send()) << c.name;
    EXPECT_EQ(comms.writes.size(), 2u) << c.name;
  }
  gps.SetComms(own);
}

// A clock whose waits end only when their event is signalled or the test lets them go: a pause
// that a close does not end would hold its thread until the release.
class HeldPauseClock : public TestClock {
public:
  HeldPauseClock() : release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~HeldPauseClock() override { ::CloseHandle(release_); }
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    TestClock::Wait(event, ms);
    entered_.fetch_add(1);
    const HANDLE wake[] = {event, release_};
    return ::WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  int Entered() const { return entered_.load(); }
  void Release() const { ::SetEvent(release_); }

private:
  HANDLE release_;
  mutable std::atomic<int> entered_{0};
};

TEST(ReceiverOpening, DeletingAReceiverThatRetriesItsOpenEndsItsPauseAtOnce)
{
  // The user replaces a receiver whose port does not open while it pauses between attempts
  // (for example by starting the simulator): the delete on the caller's thread does not wait
  // for the pause.
  HeldPauseClock clock;
  auto file = MachineFileWith(TcpRecord(RefusingPort(), "x"));
  auto* gps = new TestGPS(L"Body", *file, nullptr);
  gps->SetWaits(FastWaits());
  gps->SetClock(&clock);
  gps->OpenComms(true);
  EXPECT_TRUE(testsupport::WaitFor([&] { return clock.Entered() >= 1; }, std::chrono::seconds(10)));

  std::atomic<bool> deleted{false};
  std::thread deleter([&] {
    delete gps;
    deleted.store(true);
  });
  const bool prompt = testsupport::WaitFor([&] { return deleted.load(); }, std::chrono::seconds(5));
  // Lets a held pause go so that the thread ends even when the delete waited for it.
  clock.Release();
  deleter.join();
  EXPECT_TRUE(prompt) << "the delete waited for the pause between open attempts";
}

} // namespace gps_receiver_test
