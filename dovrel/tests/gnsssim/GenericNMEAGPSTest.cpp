// The generic NMEA receiver, which never connects: each attempt's one not-responding report to
// the observer and the sensor log, none after a cancel, its answers from the empty receiver
// state; and its simulator, connected from the start with fix 3 and its own precisions, the
// GNSS simulator's motion under the NMEA receiver's identity, closing and opening again.
#include "SimTestSupport.h"

#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace generic_nmea_test {

using namespace std::chrono_literals;
using simtest::Grid;
using simtest::MachineFileWith;

// Drives the receiver and its simulator through their own calls and checks what they show
// afterwards. A connection attempt runs on its own thread: OpenComms(true) starts it, and the
// tests poll Connecting() until it turns false before they read the dialog, the observer's
// counters or the comms state. The sensor log is read back from disk only after the receiver has
// let go of it and it is closed. The simulator tests share a fixture with a machine file and a
// stepped clock, so motion advances when a test steps it. This limit bounds each of those polls.
constexpr auto kPatience = 10s;

class TestNMEA : public CGenericNMEAGPS {
public:
  // CGPS is a virtual base, so this most derived class has to construct it, and whatever
  // CGenericNMEAGPS would pass to it is ignored. That is why the button factory is given to both.
  TestNMEA(CXMLMachineFile& file, ButtonFactory buttons = {})
      : CGPS(L"Body", file, nullptr, buttons), CGenericNMEAGPS(L"Body", file, nullptr, buttons)
  {
  }
  // Raises the cancel flag directly, without a dialog or a user.
  void Cancel() { m_bUserCancelled.store(true); }
  // Forces a comms state without a link, since this receiver never reaches the connected state by
  // an attempt of its own.
  void SetState(CommsState state) { SetGPSCommsState(state); }
};

// The error a connecting dialog holds (the dialog keeps it for its timer to show).
struct DialogError : CConnectingToSensorDlg {
  // Naming the members through DialogError gets past their protection, yet the resulting pointers
  // belong to the base class and so apply to any dialog. No DialogError object is ever created.
  static UINT Of(CConnectingToSensorDlg& dialog)
  {
    // The connect thread may be storing an error meanwhile, so the lock is taken at construction
    // and held until the value has been read.
    CSingleLock lock(&(dialog.*(&DialogError::m_stateLock)), TRUE);
    return dialog.*(&DialogError::m_errorStringId);
  }
};

std::size_t Occurrences(const std::string& text, const std::string& word)
{
  // The search resumes one character after the start of each match, so overlapping matches count
  // too: "aa" is found twice in "aaa".
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++n;
  return n;
}

// A file that cannot be opened yields an empty string, which a count of log lines then shows as 0.
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GenericNMEA, EveryAttemptReportsOnceThatTheReceiverDoesNotRespond)
{
  simtest::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "sensor.log";
  CLogFile log(nullptr);
  ASSERT_TRUE(log.Open(path.wstring().c_str(), 1, 0));
  auto file = MachineFileWith(simtest::Record());
  TestNMEA gps(*file);
  simtest::CountingObserver observer;
  gps.SetObserver(&observer);
  gps.StartLogging(&log);
  // The same receiver is reused, so the observer's total must equal the attempt number: 2 after
  // the second attempt. A doubled report would make it too high, a missing one too low.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // The machine hands the dialog out for each attempt (which clears it).
    CConnectingToSensorDlg* dialog = gps.ConnectionDialog(L"GNSS", nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogError::Of(*dialog), 0u);
    gps.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !gps.Connecting(); }, kPatience));
    EXPECT_EQ(DialogError::Of(*dialog), IDS_GPS_NOT_RESPONDING);
    EXPECT_EQ(observer.errors.load(), attempt);
    EXPECT_EQ(observer.lastError.load(), IDS_GPS_NOT_RESPONDING);
    EXPECT_EQ(observer.lastCode.load(), 0u);
    EXPECT_EQ(gps.GetCommsState(), COMMS_DISCONNECTED);
  }
  EXPECT_EQ(observer.opened.load(), 0);
  {
    // With a calibration in force for this scope, a missing one cannot be the reason for the
    // refusal.
    simtest::ScopedLocalization calibrated(simtest::ScopedLocalization::Calibrated);
    CString message;
    EXPECT_FALSE(gps.PositionDataValid(message, false));
  }

  // A cancel before the connect thread opens: nothing reaches the dialog, the observer or the
  // log.
  CConnectingToSensorDlg* dialog = gps.ConnectionDialog(L"GNSS", nullptr);
  // The flag must be up before OpenComms starts the thread; set afterwards, it would race with the
  // attempt's report.
  gps.Cancel();
  gps.OpenComms(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !gps.Connecting(); }, kPatience));
  EXPECT_EQ(DialogError::Of(*dialog), 0u);
  EXPECT_EQ(observer.errors.load(), 3);
  gps.StopLogging();
  log.Close();
  // Three lines from the loop and none from the cancelled attempt.
  EXPECT_EQ(Occurrences(ReadFile(path), "Connection failed "), 3u);
  // The observer is declared after the receiver and so is destroyed first; detaching it keeps the
  // receiver from holding a dangling pointer.
  gps.SetObserver(nullptr);
}

// Neither ConnectionDialog nor SetObserver is called here, so the attempt must get by without both
// and still log its failure once.
TEST(GenericNMEA, WithoutADialogOrObserverTheLogLineIsStillWritten)
{
  simtest::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "sensor.log";
  CLogFile log(nullptr);
  ASSERT_TRUE(log.Open(path.wstring().c_str(), 1, 0));
  auto file = MachineFileWith(simtest::Record());
  TestNMEA gps(*file);
  gps.StartLogging(&log);
  gps.OpenComms(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !gps.Connecting(); }, kPatience));
  gps.StopLogging();
  log.Close();
  EXPECT_EQ(Occurrences(ReadFile(path), "Connection failed "), 1u);
}

TEST(GenericNMEA, AnswersFromTheEmptyReceiverState)
{
  auto file = MachineFileWith(simtest::Record());
  int made = 0;
  TestNMEA gps(*file, [&](CRedUruvoformation* t, CWnd* p, UINT id) {
    ++made;
    return new CGPSElevationControlButton(t, p, id);
  });
  EXPECT_EQ(gps.Identifier(), CString(L"GenericNMEAGPS"));
  EXPECT_EQ(gps.StringID(), 15335u);
  EXPECT_EQ(gps.ReceiverType(), 11);
  EXPECT_EQ(gps.GetSetupMenuFlags(), 0x808000u);
  EXPECT_EQ(gps.PosDistanceToBase(), 2e-308);
  EXPECT_TRUE(gps.UsesSatelliteBasedDifferentialCorrections());
  SYSTEMTIME time{};
  EXPECT_FALSE(gps.GetUTCTime(time));
  EXPECT_EQ(time.wHour, 0);
  gps_SatelliteData data{};
  EXPECT_FALSE(gps.GetNthSatelliteData(0, data));
  // Bit 1 of the fix is the quality, whatever the others say.
  struct FixCase {
    WORD fix;
    bool acceptable;
  };
  // 0x1D is binary 11101: four bits are set but bit 1 is clear, so it is refused. 0x02 and 0x03
  // both have bit 1 set and pass.
  for (const FixCase& c : {FixCase{0x02, true}, FixCase{0x1D, false}, FixCase{0x03, true}}) {
    gps.SetPosFix(c.fix);
    EXPECT_EQ(gps.CheckAcceptablePositionQuality(), c.acceptable) << c.fix;
  }
  // The loop left the fix at 0x03, an acceptable one, so the receiver now has both a link and a
  // usable fix.
  gps.SetState(COMMS_CONNECTED);
  {
    simtest::ScopedLocalization calibrated(simtest::ScopedLocalization::Calibrated);
    CString message;
    EXPECT_TRUE(gps.PositionDataValid(message, true));
  }
  auto* button = static_cast<CGPSElevationControlButton*>(gps.GetButton(nullptr, 7));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->State().comms);
  EXPECT_EQ(made, 1);
  // Closing shows the link down on the button and empties the satellites.
  EXPECT_TRUE(gps.CloseComms());
  EXPECT_FALSE(button->State().comms);
  EXPECT_EQ(gps.GetCommsState(), COMMS_DISCONNECTED);
  // Closing a receiver that is already closed also succeeds.
  EXPECT_TRUE(gps.CloseComms());
}

// The simulator, paced by a clock whose waits end only when stepped.
class NMEASimulator : public ::testing::Test {
protected:
  std::unique_ptr<CGenericNMEAGPSSimulator> Make(CGeoPoint start = Grid(5.0, 5.0, 5.0),
                                                 CGPS::ButtonFactory buttons = {})
  {
    // The clock and the random source are injected, so that the motion depends on neither real
    // time nor chance.
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.Random = simtest::Constant(5);
    return std::make_unique<CGenericNMEAGPSSimulator>(L"Body", *file, nullptr, start,
                                                      std::vector<CPositionSensorSimulator*>{}, false, buttons, seams);
  }
  // Make passes on a reference to this file and the address of the clock. Both belong to the
  // fixture, so they outlive a simulator held by a test body.
  std::unique_ptr<CXMLMachineFile> file = MachineFileWith(simtest::Record());
  dovreltest::SteppedClock clock;
};

TEST_F(NMEASimulator, IsConnectedFromTheStartWithFixThreeAndItsOwnPrecisions)
{
  auto sim = Make();
  EXPECT_EQ(sim->GetCommsState(), COMMS_CONNECTED);
  // Fix 3 is binary 11, so bit 1 is set and the quality check below passes.
  EXPECT_EQ(sim->PosFix(), 3);
  EXPECT_TRUE(sim->CheckAcceptablePositionQuality());
  EXPECT_EQ(sim->PosHorzRMS(), 2.0);
  EXPECT_EQ(sim->PosVertRMS(), 5.0);
  EXPECT_EQ(sim->PosRMS(), 0.01);
  EXPECT_EQ(sim->Identifier(), CString(L"GenericNMEAGPS"));
  EXPECT_EQ(sim->StringID(), 15335u);
  EXPECT_EQ(sim->GetSetupMenuFlags(), 0x808000u);
  EXPECT_EQ(sim->ReceiverType(), 11);
  EXPECT_TRUE(sim->Simulator());
  EXPECT_TRUE(sim->UsesSatelliteBasedDifferentialCorrections());
  EXPECT_FALSE(sim->NeedAPreciseFixForHeadingCalcs());
  // The GNSS simulator's answers.
  EXPECT_EQ(sim->PosDistanceToBase(), 1234.0);
  EXPECT_EQ(sim->LinkQuality(), 100.0);
  EXPECT_EQ(sim->OptionsEnabled(), 0xE03FFu);
  gps_SatelliteData data{};
  // The index is not the satellite's number: index 14 answers with number 20.
  EXPECT_TRUE(sim->GetNthSatelliteData(14, data));
  EXPECT_EQ(data.number, 20);
  {
    simtest::ScopedLocalization calibrated(simtest::ScopedLocalization::Calibrated);
    CString message;
    EXPECT_TRUE(sim->PositionDataValid(message, false));
  }
}

TEST_F(NMEASimulator, KeysMoveItButAreNeverReportedAsHandled)
{
  auto sim = Make();
  EXPECT_FALSE(sim->KeyPressed(VK_UP));
  // Each press of the up key adds 0.04, so the second brings the velocity to 0.08.
  EXPECT_DOUBLE_EQ(sim->Velocity(), 0.04);
  EXPECT_FALSE(sim->KeyPressed(VK_UP));
  EXPECT_DOUBLE_EQ(sim->Velocity(), 0.08);
  EXPECT_FALSE(sim->KeyPressed('G'));
  // The G key takes the fix from 3 to 15.
  EXPECT_EQ(sim->PosFix(), 15);
  EXPECT_FALSE(sim->KeyPressed(VK_RIGHT));
  double heading = 0.0;
  EXPECT_TRUE(sim->GetHeading(heading));
  // One press of the right key turns the heading from 0 by 2 degrees, about 0.0349 radians.
  EXPECT_NEAR(heading, 2.0 * simtest::kDegree, 1e-12);
}

TEST_F(NMEASimulator, TheButtonShowsTheConnectedReceiver)
{
  int made = 0;
  auto sim = Make(Grid(5.0, 5.0, 5.0), [&](CRedUruvoformation* t, CWnd* p, UINT id) {
    ++made;
    return new CGPSElevationControlButton(t, p, id);
  });
  // No OpenComms comes before this, because the simulator is connected as soon as it is
  // constructed.
  auto* button = static_cast<CGPSElevationControlButton*>(sim->GetButton(nullptr, 3));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(made, 1);
  const GPSButtonState state = button->GPSState();
  EXPECT_TRUE(button->State().comms);
  EXPECT_EQ(state.positionFix, 3);
  EXPECT_TRUE(state.positionDataValid);
  EXPECT_FALSE(state.configuringGPS);
  EXPECT_FALSE(state.lowPrecisions);
}

TEST_F(NMEASimulator, ClosingAndOpeningAgainReturnsToConnectedWithFixThree)
{
  auto sim = Make(Grid(0.0, 0.0, 0.0));
  // Waiting until the thread has reached its wait on the stepped clock keeps the checks below from
  // racing its start.
  ASSERT_TRUE(clock.AwaitWaits(1)); // the thread of the simulator at the origin runs
  EXPECT_TRUE(sim->SimulationThreadRunning());
  EXPECT_TRUE(sim->CloseComms());
  EXPECT_EQ(sim->GetCommsState(), COMMS_DISCONNECTED);
  gps_SatelliteData data{};
  EXPECT_FALSE(sim->GetNthSatelliteData(0, data));
  // The simulation thread stays; a tick while closed does nothing.
  EXPECT_TRUE(sim->SimulationThreadRunning());
  sim->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !sim->Connecting(); }, kPatience));
  EXPECT_EQ(sim->GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(sim->PosFix(), 3);
  EXPECT_TRUE(sim->GetNthSatelliteData(0, data));
  // And it still drives itself.
  sim->SetSimulatorVelocity(1.0);
  ASSERT_TRUE(clock.Cycle());
  CGeoPoint p;
  ASSERT_TRUE(sim->GetPosition(p));
  // One cycle at velocity 1.0 moves the position 0.2 north from the origin, since the heading is
  // still 0.
  EXPECT_NEAR(p.Northing(), 0.2, 1e-9);
}

} // namespace generic_nmea_test
