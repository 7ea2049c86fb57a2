// The receiver tilt dialogs on a headless screen over a receiver connected to the receiver
// simulator on a pseudo-terminal: the setup dialog's tilt mode check, its live values and warning
// line from the receiver's level and compass messages, the calibration dialog's instruction box,
// start, count-down and marks, and the setup dialog opening the calibration dialog. The
// count-down's timer is lengthened so that it never fires by itself: the tests send its ticks and
// ask the window manager whether it is armed.
#include "dovrel/gnss/TiltDialogRules.h"
#include "dovrel/gnss/TiltDialogs.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tilt_dialogs_test {
namespace {

using gnsstest::kPatience;

constexpr int kTiltDialogsPort = 43;
// A count-down period no test outlasts: the tests tick the timer themselves.
constexpr UINT kTiltDialogsNever = 3600000;
// How long a command waits for the simulator's answer, in milliseconds.
constexpr DWORD kTiltDialogsAnswerPatience = 10000;

double TiltDialogsDegrees(double d)
{
  return d * std::acos(-1.0) / 180.0;
}

// The receiver with a record of the windows attached to it (the dialogs attach and detach on the
// user-interface thread).
class TiltDialogsReceiver : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  void Attach(CWnd* window) override
  {
    attached.push_back(window);
    TestGPS::Attach(window);
  }
  void Detach(CWnd* window) override
  {
    std::erase(attached, window);
    TestGPS::Detach(window);
  }
  bool IsAttached(CWnd* window) const
  {
    return std::find(attached.begin(), attached.end(), window) != attached.end();
  }
  std::vector<CWnd*> attached;
};

class TiltDialogsTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    answer = IDOK;
    com = std::make_unique<testsupport::ScopedComName>(kTiltDialogsPort, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    XMLGPS record = gnsstest::SerialRecord(kTiltDialogsPort, {115200});
    // An antenna with the tilt unit: the receiver keeps the level and compass readings.
    record.Antenna.Type = L"Halvex Wanbrel";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<TiltDialogsReceiver>(L"Body", *file, nullptr);
    // The simulator answers every command and no test here waits for a command's time-out, so a
    // command waits as long as a busy machine may take to answer: an answer later than the usual
    // fast limit had the setup dialog read the tilt mode as off and leave its warning line empty.
    GPSWaits waits = gnsstest::FastWaits();
    waits.CommandTimeout = kTiltDialogsAnswerPatience;
    gps->SetWaits(waits);
    gps->OpenComms(true);
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); }, kPatience));
    // Only the test's notifications reach the dialogs: the position stream stops, and a query
    // answered after it makes sure that everything streamed before has been read and posted.
    sim->StopMessages();
    gps->GetELCMode();
    dlgtest::Pump();
  }
  void TearDown() override
  {
    setup.reset();
    calibration.reset();
    dlgtest::Pump();
    if (gps)
      gps->CloseComms();
    gps.reset();
    sim.reset();
    com.reset();
    DialogsFixture::TearDown();
  }

  // The receiver's level and compass message, waited for until the receiver holds it.
  void Reading(std::uint8_t flags, double x, double y, double z, std::uint16_t magnitude)
  {
    sim->Send(gnsstest::LevelCompassMessage(flags, static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(z), magnitude));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          return gps->GetELCTiltFlags() == flags && gps->GetELCTiltMagnitude() == magnitude &&
                 gps->GetELCTiltRotX() == static_cast<float>(x) &&
                 gps->GetELCTiltRotY() == static_cast<float>(y);
        },
        kPatience));
  }
  // The receiver's notification of a new position, as its read thread posts it.
  void NewPosition()
  {
    gps->NotifyUI_NewPosition(false);
    dlgtest::Pump();
  }
  CTiltSetupDlg& OpenSetup()
  {
    setup = std::make_unique<CTiltSetupDlg>(gps.get());
    Open(*setup);
    return *setup;
  }
  CTiltCalibrationDlg& OpenCalibration()
  {
    calibration = std::make_unique<CTiltCalibrationDlg>(gps.get());
    calibration->SetTimerPeriod(kTiltDialogsNever);
    Open(*calibration);
    return *calibration;
  }
  static std::wstring ItemText(CWnd& dlg, UINT id)
  {
    CString text;
    if (CWnd* item = dlg.GetDlgItem(static_cast<int>(id)))
      item->GetWindowText(text);
    return text.GetString();
  }
  // The window text of the dialog and of each item named.
  struct ItemTextCase {
    UINT id;
    const wchar_t* text;
  };
  static void ExpectTexts(CWnd& dlg, std::initializer_list<ItemTextCase> cases)
  {
    CString title;
    dlg.GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), L"Tilt calibration");
    for (const ItemTextCase& c : cases)
      EXPECT_EQ(ItemText(dlg, c.id), c.text) << c.id;
  }
  static bool Checked(CWnd& dlg, UINT id)
  {
    return ::SendMessageW(Item(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static bool Enabled(HWND window) { return window && ::IsWindowEnabled(window); }
  // Whether the count-down timer is armed: taking it away tells, and a test that goes on arms
  // it again only through the dialog.
  static bool TimerArmed(HWND dialog) { return ::KillTimer(dialog, CTiltCalibrationDlg::kTimer) == TRUE; }
  static void Tick(HWND dialog)
  {
    ::SendMessageW(dialog, WM_TIMER, CTiltCalibrationDlg::kTimer, 0);
    dlgtest::Pump();
  }
  // The five buttons of the calibration dialog: three Calibr., OK and Cancel.
  static std::vector<bool> ButtonsEnabled(CTiltCalibrationDlg& dlg)
  {
    std::vector<bool> enabled;
    for (int i = 0; i < 3; ++i)
      enabled.push_back(Enabled(dlg.CalibrateButton(i)->m_hWnd));
    enabled.push_back(Enabled(dlg.OkButton()->m_hWnd));
    enabled.push_back(Enabled(dlg.CancelButton()->m_hWnd));
    return enabled;
  }
  // Clicks the instruction box's first button ("Start") or its Cancel, keeping the instruction.
  void AnswerInstruction(bool start)
  {
    auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
    ASSERT_NE(box, nullptr) << "no instruction box";
    CString caption, first;
    box->GetWindowText(caption);
    EXPECT_EQ(std::wstring(caption.GetString()), L"Tilt calibration");
    EXPECT_TRUE(box->HasIcon());
    ASSERT_NE(box->YesOkButton(), nullptr);
    ASSERT_NE(box->CancelButtonOfBox(), nullptr);
    box->YesOkButton()->GetWindowText(first);
    EXPECT_EQ(std::wstring(first.GetString()), L"Start");
    instructions.push_back(ItemText(*box, IDC_MESSAGE_TEXT));
    ClickWindow(start ? box->YesOkButton() : box->CancelButtonOfBox());
  }
  // Clicks Calibr. `calibration` and answers the instruction box that comes up.
  void Calibrate(CTiltCalibrationDlg& dlg, int calibration, bool start)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] { AnswerInstruction(start); }});
    ClickWindow(dlg.CalibrateButton(calibration));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp());
  }

  testsupport::PtyLine line;
  std::unique_ptr<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TiltDialogsReceiver> gps;
  std::unique_ptr<CTiltSetupDlg> setup;
  std::unique_ptr<CTiltCalibrationDlg> calibration;
  std::vector<std::wstring> instructions;
};

// --- The setup dialog ---

TEST_F(TiltDialogsTest, SetupOpensWithTheReceiversModeItsTextsAndTheApplyChoiceHidden)
{
  ASSERT_TRUE(gps->SetELCModeOn());
  CTiltSetupDlg& dlg = OpenSetup();
  EXPECT_TRUE(dlg.ReceiverTiltMode());
  EXPECT_TRUE(Checked(dlg, CTiltSetupDlg::kTiltModeCheck));
  ExpectTexts(dlg, {{CTiltSetupDlg::kTiltModeCheck, L"Enable tilt mode in receiver"},
                    {CTiltSetupDlg::kApplyAlways, L"Apply tilt always"},
                    {CTiltSetupDlg::kApplyToMeasurement, L"Apply to measurement only"},
                    {CTiltSetupDlg::kHeadingLabel, L"Heading :"},
                    {CTiltSetupDlg::kTiltXLabel, L"X"},
                    {CTiltSetupDlg::kTiltYLabel, L"Y"},
                    {CTiltSetupDlg::kMagnitudeLabel, L"Magnetic"},
                    {CTiltSetupDlg::kStatus, L""}});
  ASSERT_NE(dlg.CalibrateButton(), nullptr);
  EXPECT_EQ(Text(dlg.CalibrateButton()->m_hWnd), L"Calibr.");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CTiltSetupDlg::kApplyAlways)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CTiltSetupDlg::kApplyToMeasurement)));
  for (UINT id : {CTiltSetupDlg::kHeadingLabel, CTiltSetupDlg::kTiltXLabel, CTiltSetupDlg::kTiltYLabel,
                  CTiltSetupDlg::kMagnitudeLabel})
    EXPECT_TRUE(Enabled(Item(dlg, id))) << id;
  EXPECT_EQ(dlg.m_tiltX.m_value, tiltdialog::kUndefinedAngle);
  EXPECT_EQ(dlg.m_magnitude.m_value, tiltdialog::kUndefinedInteger);
}

TEST_F(TiltDialogsTest, SetupOfAReceiverWithTiltModeOffLeavesTheLabelsDisabledAndNamesANeededCalibration)
{
  Reading(0x40, 0.0, 0.0, 0.0, 20); // the compass calibration is needed
  CTiltSetupDlg& dlg = OpenSetup();
  EXPECT_FALSE(dlg.ReceiverTiltMode());
  EXPECT_FALSE(Checked(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"Tilt calibration required");
  for (UINT id : {CTiltSetupDlg::kHeadingLabel, CTiltSetupDlg::kTiltXLabel, CTiltSetupDlg::kTiltYLabel,
                  CTiltSetupDlg::kMagnitudeLabel, CTiltSetupDlg::kApplyAlways})
    EXPECT_FALSE(Enabled(Item(dlg, id))) << id;
}

// With tilt mode ticked and no calibration needed, each reading of the receiver gives its line.
TEST_F(TiltDialogsTest, SetupWarningLineFollowsTheReceiversReadings)
{
  ASSERT_TRUE(gps->SetELCModeOn());
  CTiltSetupDlg& dlg = OpenSetup();
  const struct {
    const char* what;
    std::uint8_t flags;
    double x, y;
    std::uint16_t magnitude;
    const wchar_t* line;
  } cases[] = {
      {"14.9 degrees with 90 is quiet", 0, TiltDialogsDegrees(14.9), 0.0, 90, L""},
      {"14.9 degrees with 91 is interference", 0, TiltDialogsDegrees(14.9), 0.0, 91,
       L"Magnetic interference too high!"},
      {"15 degrees is over whatever the magnitude", 0, TiltDialogsDegrees(15.0), 0.0, 10, L"Tilt over!"},
      {"15 degrees with interference is still over", 0, TiltDialogsDegrees(15.0), 0.0, 300, L"Tilt over!"},
      {"-15 degrees about Y", 0, 0.0, -TiltDialogsDegrees(15.0), 11, L"Tilt over!"},
      {"level quiet again", 0, 0.01, 0.02, 12, L""},
      {"a level calibration needed comes first", 0x80, TiltDialogsDegrees(20.0), 0.0, 400,
       L"Tilt calibration required"},
      {"a compass alignment needed as well", 0x20, 0.0, 0.0, 13, L"Tilt calibration required"},
  };
  for (const auto& c : cases) {
    Reading(c.flags, c.x, c.y, 1.25, c.magnitude);
    NewPosition();
    EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), c.line) << c.what;
    EXPECT_DOUBLE_EQ(dlg.m_tiltX.m_value, static_cast<float>(c.x)) << c.what;
    EXPECT_DOUBLE_EQ(dlg.m_tiltY.m_value, static_cast<float>(c.y)) << c.what;
    EXPECT_DOUBLE_EQ(dlg.m_heading.m_value, 1.25) << c.what;
    EXPECT_EQ(dlg.m_magnitude.m_value, c.magnitude) << c.what;
  }
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kMagnitude), L"13");
}

TEST_F(TiltDialogsTest, SetupCheckSwitchesTheReceiverAndAClearedCheckNeverTouchesTheLine)
{
  ASSERT_TRUE(gps->SetELCModeOn());
  CTiltSetupDlg& dlg = OpenSetup();
  ClickWindow(Item(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_FALSE(Checked(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_FALSE(sim->ELCMode());
  EXPECT_FALSE(dlg.ReceiverTiltMode());
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"");
  EXPECT_FALSE(Enabled(Item(dlg, CTiltSetupDlg::kTiltXLabel)));
  // Readings still show, the line stays as it is.
  Reading(0, TiltDialogsDegrees(20.0), 0.0, 0.5, 300);
  NewPosition();
  EXPECT_DOUBLE_EQ(dlg.m_tiltX.m_value, static_cast<float>(TiltDialogsDegrees(20.0)));
  EXPECT_EQ(dlg.m_magnitude.m_value, 300);
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"");
  // Ticked again: the receiver is asked, the line waits for satellites.
  ClickWindow(Item(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_TRUE(Checked(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_TRUE(sim->ELCMode());
  EXPECT_TRUE(dlg.ReceiverTiltMode());
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"Waiting for satellites...");
  EXPECT_TRUE(Enabled(Item(dlg, CTiltSetupDlg::kMagnitudeLabel)));
}

TEST_F(TiltDialogsTest, SetupCheckRefusedByTheReceiverKeepsTheUsersTickButNotTheMode)
{
  CTiltSetupDlg& dlg = OpenSetup();
  sim->FailText("elc/mode,on");
  const size_t modeQueries = sim->CountOf("print,/par/ins/elc/mode");
  ClickWindow(Item(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_TRUE(Checked(dlg, CTiltSetupDlg::kTiltModeCheck));
  EXPECT_FALSE(dlg.ReceiverTiltMode());
  EXPECT_FALSE(sim->ELCMode());
  // The mode is read again only after a switch that succeeded.
  EXPECT_EQ(sim->CountOf("print,/par/ins/elc/mode"), modeQueries);
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"Waiting for satellites...");
}

TEST_F(TiltDialogsTest, SetupNoPositionClearsTheValuesAndWaitsForSatellitesWhileTicked)
{
  ASSERT_TRUE(gps->SetELCModeOn());
  CTiltSetupDlg& dlg = OpenSetup();
  Reading(0, 0.1, 0.2, 0.3, 95);
  NewPosition();
  ASSERT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"Magnetic interference too high!");
  gps->NotifyUI_NoPosition();
  dlgtest::Pump();
  EXPECT_EQ(dlg.m_tiltX.m_value, tiltdialog::kUndefinedAngle);
  EXPECT_EQ(dlg.m_tiltY.m_value, tiltdialog::kUndefinedAngle);
  EXPECT_EQ(dlg.m_heading.m_value, tiltdialog::kUndefinedAngle);
  EXPECT_EQ(dlg.m_magnitude.m_value, tiltdialog::kUndefinedInteger);
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kMagnitude), L"");
  EXPECT_EQ(ItemText(dlg, CTiltSetupDlg::kStatus), L"Waiting for satellites...");
}

TEST_F(TiltDialogsTest, SetupStopsListeningToTheReceiverWhenDestroyed)
{
  CTiltSetupDlg& dlg = OpenSetup();
  EXPECT_TRUE(gps->IsAttached(&dlg));
  Reading(0, 0.1, 0.2, 0.3, 50);
  NewPosition();
  ASSERT_EQ(dlg.m_magnitude.m_value, 50);
  Close(dlg);
  EXPECT_FALSE(gps->IsAttached(&dlg));
  EXPECT_EQ(dlg.CalibrateButton(), nullptr);
}

// --- The calibration dialog ---

TEST_F(TiltDialogsTest, CalibrationOpensWithMarksTimesAndTheCountdownHidden)
{
  sim->SetELCNeeded("compass", true);
  sim->SetELCDate("level", "2010Y03M15D10h22m33s");
  sim->SetELCDate("compassA", "2011Y12M01D08h05m09s");
  CTiltCalibrationDlg& dlg = OpenCalibration();
  ExpectTexts(dlg, {{CTiltCalibrationDlg::kLevelLabel, L"Level"},
                    {CTiltCalibrationDlg::kCompassLabel, L"Compass"},
                    {CTiltCalibrationDlg::kCompassALabel, L"CompassA"},
                    {CTiltCalibrationDlg::kLevelMark, L"\u221A"},
                    {CTiltCalibrationDlg::kCompassMark, L"X"},
                    {CTiltCalibrationDlg::kCompassAMark, L"\u221A"},
                    {CTiltCalibrationDlg::kLevelTime, L"2010/03/15 10:22:33"},
                    {CTiltCalibrationDlg::kCompassTime, L""},
                    {CTiltCalibrationDlg::kCompassATime, L"2011/12/01 08:05:09"},
                    {CTiltCalibrationDlg::kStatus, L""}});
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Text(dlg.CalibrateButton(i)->m_hWnd), L"Calibr.") << i;
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CTiltCalibrationDlg::kCountdown)));
  // The times are in the dialog's small font.
  EXPECT_EQ(
      reinterpret_cast<HFONT>(::SendMessageW(Item(dlg, CTiltCalibrationDlg::kLevelTime), WM_GETFONT, 0, 0)),
      static_cast<HFONT>(dlg.SmallFont().GetSafeHandle()));
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
}

// A level calibration from Start to its end: the count-down disables every button while it
// runs and gives them back with a refresh once the receiver reports no time left.
TEST_F(TiltDialogsTest, CalibrationCountsDownWithTheButtonsDisabledUntilTheReceiverIsDone)
{
  sim->SetELCDuration(30);
  sim->SetELCNeeded("level", true);
  CTiltCalibrationDlg& dlg = OpenCalibration();
  ASSERT_EQ(ItemText(dlg, CTiltCalibrationDlg::kLevelMark), L"X");
  Calibrate(dlg, 0, true);
  EXPECT_EQ(sim->CountOf("set,/par/ins/elc/calib/mode,level"), 1u);
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"Calibrating Level...");
  EXPECT_TRUE(::IsWindowVisible(Item(dlg, CTiltCalibrationDlg::kCountdown)));
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kCountdown), L"30");
  ASSERT_TRUE(TimerArmed(dlg.m_hWnd));

  Tick(dlg.m_hWnd);
  EXPECT_EQ(ButtonsEnabled(dlg), std::vector<bool>(5, false));
  EXPECT_TRUE(TimerArmed(dlg.m_hWnd));
  sim->SetELCCalibration("level", 4);
  Tick(dlg.m_hWnd);
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kCountdown), L"4");
  EXPECT_TRUE(TimerArmed(dlg.m_hWnd));
  // Enter cannot close the dialog while it counts down.
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
  dlgtest::Pump();
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));

  sim->SetELCCalibration("none", 0);
  sim->SetELCNeeded("level", false);
  sim->SetELCDate("level", "2012Y01M02D03h04m05s");
  Tick(dlg.m_hWnd);
  EXPECT_EQ(ButtonsEnabled(dlg), std::vector<bool>(5, true));
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"Calibration Done...");
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kCountdown), L"0");
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kLevelMark), L"\u221A");
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kLevelTime), L"2012/01/02 03:04:05");
}

TEST_F(TiltDialogsTest, CalibrationCompassAlignmentAtZeroShowsOneAndKeepsCountingWithTheButtonsBack)
{
  sim->SetELCDuration(20);
  CTiltCalibrationDlg& dlg = OpenCalibration();
  Calibrate(dlg, 2, true);
  EXPECT_EQ(sim->CountOf("set,/par/ins/elc/calib/mode,compassA"), 1u);
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"Calibrating CompassA...");
  Tick(dlg.m_hWnd);
  ASSERT_EQ(ButtonsEnabled(dlg), std::vector<bool>(5, false));
  sim->SetELCCalibration("compassA", 0);
  Tick(dlg.m_hWnd);
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kCountdown), L"1");
  EXPECT_EQ(ButtonsEnabled(dlg), std::vector<bool>(5, true));
  EXPECT_TRUE(TimerArmed(dlg.m_hWnd));
  // Outside the alignment a zero ends the count-down.
  sim->SetELCCalibration("compass", 0);
  Tick(dlg.m_hWnd);
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"Calibrating Compass...");
}

TEST_F(TiltDialogsTest, CalibrationStartRefusedByTheReceiverSaysSoAndStartsNoTimer)
{
  sim->FailText("calib/mode,compass");
  CTiltCalibrationDlg& dlg = OpenCalibration();
  Calibrate(dlg, 1, true);
  EXPECT_EQ(sim->CountOf("set,/par/ins/elc/calib/mode,compass"), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Waiting for satellites...");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CTiltCalibrationDlg::kCountdown)));
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"");
  EXPECT_EQ(sim->CountOf("print,/par/ins/elc/calib/rtime"), 0u);
  EXPECT_EQ(ButtonsEnabled(dlg), std::vector<bool>(5, true));
}

TEST_F(TiltDialogsTest, CalibrationCancelledInTheInstructionBoxStartsNothing)
{
  CTiltCalibrationDlg& dlg = OpenCalibration();
  const size_t before = sim->Commands().size();
  Calibrate(dlg, 0, false);
  EXPECT_EQ(sim->CountOf("calib/mode,"), 0u);
  EXPECT_EQ(sim->Commands().size(), before);
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TiltDialogsTest, CalibrationStartWithNoTimeLeftStartsNoTimer)
{
  sim->SetELCDuration(0);
  CTiltCalibrationDlg& dlg = OpenCalibration();
  Calibrate(dlg, 0, true);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kStatus), L"Calibrating Level...");
  EXPECT_EQ(ItemText(dlg, CTiltCalibrationDlg::kCountdown), L"0");
  EXPECT_FALSE(TimerArmed(dlg.m_hWnd));
}

// Each Calibr. shows its own instruction, word for word.
TEST_F(TiltDialogsTest, CalibrationInstructionsNameWhatToDoForEachCalibration)
{
  CTiltCalibrationDlg& dlg = OpenCalibration();
  for (int i = 0; i < 3; ++i)
    Calibrate(dlg, i, false);
  const std::vector<std::wstring> expected = {
      L"To calibrate the level, put the receiver in a leveled position. This will take approx. 30 sec.",
      L"To calibrate the compass, turn the receiver vertically for 360\u00B0, then rotate horizontally for "
      L"45\u00B0cw and repeat those steps 8 times until receiver was rotated horizontally by 360\u00B0 as "
      L"well. ",
      L"To calibrate the compass alignment, put receiver in a levelled position and turn horizontally "
      L"360\u00B0 "
      L"cw around its own axis for approx. 15 times. ",
  };
  EXPECT_EQ(instructions, expected);
}

// The setup dialog's Calibr. runs the calibration dialog modally; when the remaining time can
// no longer be read during the count-down, the buttons come back so that it can be closed.
TEST_F(TiltDialogsTest, SetupOpensTheCalibrationWhichCanBeClosedWhenTheTimeCannotBeRead)
{
  sim->SetELCDuration(25);
  CTiltSetupDlg dlg(gps.get());
  dlg.SetCalibrationTimerPeriod(kTiltDialogsNever);
  HWND calibrationWindow = nullptr;
  std::vector<bool> whileCounting, afterFailure;
  bool armedAfterFailure = true;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({
      [&] { ClickWindow(dlg.CalibrateButton()); },
      [&] {
        calibrationWindow = ::GetActiveWindow();
        ASSERT_NE(calibrationWindow, dlg.m_hWnd);
        ClickWindow(
            dynamic_cast<CTiltCalibrationDlg*>(CWnd::FromHandle(calibrationWindow))->CalibrateButton(0));
      },
      [&] { AnswerInstruction(true); },
      [&] {
        auto* calibrationDlg = dynamic_cast<CTiltCalibrationDlg*>(CWnd::FromHandle(calibrationWindow));
        ASSERT_NE(calibrationDlg, nullptr);
        Tick(calibrationWindow);
        whileCounting = ButtonsEnabled(*calibrationDlg);
        sim->FailText("calib/rtime");
        Tick(calibrationWindow);
        afterFailure = ButtonsEnabled(*calibrationDlg);
        armedAfterFailure = TimerArmed(calibrationWindow);
        ClickWindow(calibrationDlg->OkButton());
      },
      [&] {
        EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
        ClickWindow(dlg.OkButton());
      },
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(sim->CountOf("set,/par/ins/elc/calib/mode,level"), 1u);
  EXPECT_EQ(whileCounting, std::vector<bool>(5, false));
  EXPECT_EQ(afterFailure, std::vector<bool>(5, true));
  EXPECT_FALSE(armedAfterFailure);
}

// While the calibration dialog runs, the setup dialog hears nothing from the receiver; afterwards
// it listens again and shows whether a calibration is still needed.
TEST_F(TiltDialogsTest, SetupIsDetachedWhileTheCalibrationRunsAndAttachedAgainAfterwards)
{
  CTiltSetupDlg dlg(gps.get());
  dlg.SetCalibrationTimerPeriod(kTiltDialogsNever);
  int magnitudeDuringCalibration = 0;
  bool attachedDuringCalibration = true;
  std::wstring statusAfter;
  int magnitudeAfter = 0;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({
      [&] {
        Reading(0, 0.0, 0.0, 0.0, 40);
        NewPosition();
        ClickWindow(dlg.CalibrateButton());
      },
      [&] {
        Reading(0x80, 0.0, 0.0, 0.0, 41);
        NewPosition();
        magnitudeDuringCalibration = dlg.m_magnitude.m_value;
        attachedDuringCalibration = gps->IsAttached(&dlg);
        ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
      },
      [&] {
        statusAfter = ItemText(dlg, CTiltSetupDlg::kStatus);
        Reading(0x80, 0.0, 0.0, 0.0, 42);
        NewPosition();
        magnitudeAfter = dlg.m_magnitude.m_value;
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
      },
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(magnitudeDuringCalibration, 40);
  EXPECT_FALSE(attachedDuringCalibration);
  EXPECT_FALSE(gps->IsAttached(&dlg));
  EXPECT_EQ(statusAfter, L"Tilt calibration required");
  EXPECT_EQ(magnitudeAfter, 42);
}

} // namespace
} // namespace tilt_dialogs_test
