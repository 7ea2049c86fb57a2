// The transmitter level calibration wizard, started from the transmitter setup dialog's
// "TX Calibration..." button on a headless screen: the laser-augmented receiver's simulator
// delivers its positions from a thread of its own on a stepped clock (one a second, with the
// beam angle of the beam sensor lines the test feeds it), the transmitter answers on
// pseudo-terminals. Four faces
// measured, the tilts on the results page, reading the transmitter's adjustments, the upload on
// Finish and what the launcher stores; Cancel; the faces that fail; the handheld's Bluetooth
// timer.
#include "dovrel/laser/SorvikTXCalibrationWizard.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/SorvikReceiverParams.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTxSetupPages.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/laser/SorvikBeamLine.h"
#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"
#include "pemrin/InputPanel.h"
#include "platform/gui/PropSheet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using namespace sorviktxtest;
using Face = CSorvikTXCalibrationDlg;
using Results = CSorvikCalibrationResultsDlg;

// Walks the calibration wizard from the set-up dialog's button to its end and checks what reaches
// the receiver, the transmitter ports, the message boxes and the project's station list. Most
// tests give a script its steps and then block in DoModal: one step starts the wizard, the next
// works inside it, the last is back in the set-up dialog. Position() moves the stepped clock and
// makes a position on another thread, which is joined at once; the page gets it in the following
// Pump. The station list is shared state, so a ScopedSite is set up before the dialog opens.
constexpr double kSecond = sorvik_level::kOneDegree / 3600.0;
// The receiver's own port (the upload goes there) and the transmitter port of the page.
constexpr int kReceiverPort = 84;
// Port numbers count from 1 and list entries from 0, so port 8 is picked as entry 7.
constexpr int kTransmitterPort = 8;

// The laser-augmented receiver's simulator, recording the configurations it is sent: the
// channel of the receiver settings, the project's stations of that moment and the flag.
class SorvikTXCalibrationWizardSimulator : public CpzGPSSimulator {
public:
  // CGPS is a virtual base, so this most derived class has to construct it itself; an initialiser
  // for it in CpzGPSSimulator is not used here.
  SorvikTXCalibrationWizardSimulator(CXMLMachineFile& file, CGeoPoint& start, const GPSSimulatorSeams& seams)
      : CGPS(L"Body", file, nullptr, &CpzGPS::CreateButton),
        CpzGPSSimulator(L"Body", file, nullptr, start, std::vector<CPositionSensorSimulator*>{}, false, seams)
  {
  }
  // One call to SetSorvikRover as things stood at that moment. The stations are a copy, so the
  // list the wizard puts back later does not alter what was recorded.
  struct Configuration {
    int channel;
    std::vector<CSorvikTransmitterParams> stations;
    bool withTransmitters;
  };
  bool SetSorvikRover(CSorvikReceiverParams* params, double, double, bool viaPipe, bool) override
  {
    // Recorded before the answer is given, so refused calls are counted too. Null settings are
    // noted as channel 0.
    configurations.push_back({params ? params->m_nTransmitter : 0, ScopedSite::Stations(), viaPipe});
    return accept;
  }
  // This and the start below report success without doing anything, so fast positioning plays no
  // part in these tests.
  bool StopFastPositioning() override { return true; }
  bool StartFastPositioning() override { return true; }
  // Feeds the beam sensor line of `radians`, or of no beam.
  void Beam(double radians) { ASSERT_TRUE(Decode(lasertest::BeamLine(radians))); }
  void NoBeam() { ASSERT_TRUE(Decode(lasertest::NoBeamLine())); }

  std::vector<Configuration> configurations;
  // The answer to each configuration; false makes the receiver refuse them.
  bool accept = true;

private:
  bool Decode(const std::string& line) { return ReadAndDecodeSorvik(line.c_str(), static_cast<int>(line.size())); }
};

// Builds a new list on each call and is passed to ScopedSite as a function. Row 0, TX-A, can be
// calibrated and has channel 2, which is not the channel of the first face; row 1, TX-B, is the
// one turned away for its missing height and location.
std::vector<CSorvikTransmitterParams> SorvikTXCalibrationWizardStations()
{
  std::vector<CSorvikTransmitterParams> stations{Station(L"TX-A", 2, 1, 1.234, 0), Station(L"TX-B", 0, -1)};
  stations[0].m_identifier = L"1.23";
  return stations;
}

// Owns the simulator, the clock it runs on and the script. The wizard is created inside the set-up
// dialog, so the helpers find its sheet and pages through the active window and not through a
// pointer kept here.
class SorvikTXCalibrationWizardTest : public TxDialogFixture {
protected:
  SorvikTXCalibrationWizardTest() : file(ReceiverFile(kReceiverPort))
  {
    GPSSimulatorSeams seams;
    // Puts the simulator on the fixture's clock, so more than thirty seconds of measuring take 31
    // calls to Position() and no real waiting.
    seams.Clock = &clock;
    // Away from the origin the simulator starts no position thread of its own while it is
    // being built (a derived class would race its construction); the test delivers each
    // position from a thread instead.
    CGeoPoint start;
    start.SetGrid(1000.0, 2000.0, 100.0);
    sim = std::make_unique<SorvikTXCalibrationWizardSimulator>(*file, start, seams);
    sim->SetWaits(UnansweredWaits());
  }
  ~SorvikTXCalibrationWizardTest() override
  {
    sim->DeleteButton();
    // Closing, the receiver sends its close command and waits for the answer on the stepped
    // clock: the waits are let go until it is gone.
    std::atomic<bool> closing{true};
    // The reset() below blocks until the waits run out, so the clock has to be stepped from a
    // second thread; without it the wait would not end. The flag is true before the thread starts,
    // and the thread is joined before the flag it holds by reference goes out of scope.
    std::thread stepper([&] {
      while (closing.load()) {
        clock.Step();
        std::this_thread::yield();
      }
    });
    sim.reset();
    closing.store(false);
    stepper.join();
  }
  void SetUp() override
  {
    // The base class goes first, so that the answer set after it holds: the check asked before the
    // wizard starts is confirmed unless a test chooses another answer.
    TxDialogFixture::SetUp();
    answer = IDOK;
  }

  std::unique_ptr<CSorvikTXSetupDlg> Open()
  {
    auto dlg = std::make_unique<CSorvikTXSetupDlg>(sim.get(), sim->ReceiverParams());
    dlg->SetClosePause(0);
    return dlg;
  }
  // The steps that start the wizard for row `row` over the transmitter port of the test.
  void StartWizard(CSorvikTXSetupDlg& dlg, int row)
  {
    // Waits, port and row have to be in place before the last press, since that press starts the
    // wizard. The wizard is modal in its turn, so work inside it belongs in the next script step.
    CSorvikTxSetupTabDlg* page = dlg.TransmittersPage();
    page->SetTransmitterWaits(lasertest::QuickTransmitterWaits());
    Pick(page->m_hWnd, CSorvikTxSetupTabDlg::kPort, kTransmitterPort - 1);
    ClickRow(page->List(), row);
    Press(page->m_hWnd, CSorvikTxSetupTabDlg::kCalibration);
  }
  // FromHandlePermanent finds just the window objects the program attached itself, so the cast
  // sees their real class. When the active window is something else the result is null, and
  // FacePage() and ResultsPage() pass that on.
  static CWizardSheet* Sheet() { return dynamic_cast<CWizardSheet*>(CWnd::FromHandlePermanent(Active())); }
  static Face* FacePage()
  {
    CWizardSheet* sheet = Sheet();
    return sheet ? dynamic_cast<Face*>(sheet->GetActivePage()) : nullptr;
  }
  // Null on a face page as well as without a wizard, so it tells both that the four faces are done
  // and that the wizard is still open.
  static Results* ResultsPage()
  {
    CWizardSheet* sheet = Sheet();
    return sheet ? dynamic_cast<Results*>(sheet->GetActivePage()) : nullptr;
  }
  static void SheetButton(int id)
  {
    CWizardSheet* sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    HWND button = ::GetDlgItem(sheet->m_hWnd, id);
    ASSERT_NE(button, nullptr);
    // A click on a disabled button would do nothing and the test would go on from the wrong state,
    // so this is checked first.
    ASSERT_TRUE(::IsWindowEnabled(button)) << "button " << id;
    ClickCentre(button);
  }
  // One simulated position a second later, made and posted to the pages on a thread of its own
  // as the receiver's positions come.
  void Position()
  {
    // Advanced first, so that the position is made at the new second.
    clock.Advance(1000);
    std::thread producer([this] { sim->UpdatePosition(); });
    // Joining keeps the run repeatable: the position has been made when this returns, and the page
    // handles it when the caller pumps messages.
    producer.join();
  }
  // Positions one second apart until the wizard leaves the page it is on, at most `limit`;
  // `before` runs before each with its number. Returns how many came.
  int Positions(int limit, const std::function<void(int)>& before = {})
  {
    CWizardSheet* sheet = Sheet();
    EXPECT_NE(sheet, nullptr);
    if (!sheet)
      return 0;
    // The end is seen by the page's index, because completing a face moves the wizard on. A face
    // that never completes gives back the limit, 40, instead of the expected 31.
    const int page = sheet->GetActiveIndex();
    int n = 0;
    while (n < limit && sheet->GetActiveIndex() == page) {
      // The number counts from 0 and the call comes before the clock moves: at n = 5, five
      // positions have been handled and five seconds have passed.
      if (before)
        before(n);
      Position();
      dlgtest::Pump();
      ++n;
    }
    return n;
  }
  // Measures the face that is up at `radians`: Next, then positions until the page moves on.
  int MeasureFace(double radians)
  {
    // The beam is set before Next, so that the first position after it already carries this face's
    // angle.
    sim->Beam(radians);
    SheetButton(ID_WIZNEXT);
    return Positions(40);
  }
  static std::wstring ItemText(CWnd* page, UINT id)
  {
    // A page that was not found gives a text of its own, which fails the comparison instead of
    // dereferencing null.
    return page ? Text(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) : std::wstring(L"(no page)");
  }

  // Declared before the simulator, which is given its address and so must not outlive it.
  dovreltest::SteppedClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<SorvikTXCalibrationWizardSimulator> sim;
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTXCalibrationWizardTest, FourFacesGiveTheTiltsAndFinishUploadsThemAndStoresTheOutcome)
{
  // On the receiver's port: the upload travels over the receiver's link, not over the transmitter
  // port picked on the page.
  lasertest::SorvikTransmitterPeer receiverPort(kReceiverPort);
  ScopedSite site(SorvikTXCalibrationWizardStations);
  const std::vector<CSorvikTransmitterParams> before = ScopedSite::Stations();
  auto dlg = Open();
  std::vector<std::wstring> titles, instructions;
  std::vector<int> positions;
  std::vector<std::size_t> projectDuringFace;
  double axis1 = 0.0, axis2 = 0.0;
  bool backEnabled = false, finishEnabled = false;
  std::vector<CSorvikTransmitterParams> afterWizard;
  bool stationChanged = false, uploadTransmitters = false, receiverChanged = false;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                // In the order front, right, back, left. The first axis is (left - right) / 2 =
                // (0.0008 + 0.0004) / 2 = 0.0006, the second (back - front) / 2 = (0.0030 -
                // 0.0010) / 2 = 0.0010.
                const double faces[4] = {0.0010, -0.0004, 0.0030, 0.0008};
                for (int face = 0; face < 4; ++face) {
                  CWizardSheet* sheet = Sheet();
                  ASSERT_NE(sheet, nullptr);
                  CString title;
                  sheet->GetWindowText(title);
                  titles.emplace_back(title.GetString());
                  // Read before Next, because the instruction gives way to a measuring text once
                  // usable positions come in.
                  instructions.push_back(ItemText(FacePage(), Face::kInstruction));
                  sim->Beam(faces[face]);
                  SheetButton(ID_WIZNEXT);
                  // Read between Next and the first position, when the project holds just the
                  // station being calibrated: 1 of the 2.
                  projectDuringFace.push_back(ScopedSite::Stations().size());
                  positions.push_back(Positions(40));
                }
                Results* results = ResultsPage();
                ASSERT_NE(results, nullptr);
                axis1 = results->Axis1().m_value;
                axis2 = results->Axis2().m_value;
                backEnabled = ::IsWindowEnabled(::GetDlgItem(Sheet()->m_hWnd, ID_WIZBACK)) != FALSE;
                finishEnabled = ::IsWindowVisible(::GetDlgItem(Sheet()->m_hWnd, ID_WIZFINISH)) != FALSE;
                SheetButton(ID_WIZFINISH);
              },
              [&] {
                // Must be read before the Cancel click below, which puts back the list the dialog
                // opened with and with it the old calibration time.
                afterWizard = ScopedSite::Stations();
                stationChanged = dlg->m_bStationChanged;
                uploadTransmitters = dlg->m_bUploadTransmitters;
                receiverChanged = dlg->m_bReceiverChanged;
                ClickCentre(dlg->CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());

  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Calibrate face 1", L"Calibrate face 2", L"Calibrate face 3",
                                               L"Calibrate face 4"}));
  EXPECT_EQ(instructions[0], L"Turn front face of pzGPS transmitter to receiver...");
  EXPECT_EQ(instructions[3], L"Turn pzGPS transmitter 90\u00b0ccw, to point left face to receiver...");
  // A face needs more than thirty seconds: the 31st position completes it.
  EXPECT_EQ(positions, (std::vector<int>{31, 31, 31, 31}));
  // Each face configured the receiver for its channel with the calibrated station alone.
  ASSERT_EQ(sim->configurations.size(), 4u);
  // The faces use channels 1, 2, 3 and 1 again, although the station's own channel is 2; that the
  // station gets its 2 back is checked further down.
  const int channels[4] = {1, 2, 3, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sim->configurations[static_cast<std::size_t>(i)].channel, channels[i]);
    ASSERT_EQ(sim->configurations[static_cast<std::size_t>(i)].stations.size(), 1u);
    EXPECT_EQ(sim->configurations[static_cast<std::size_t>(i)].stations[0].m_name, CString(L"TX-A"));
    EXPECT_EQ(sim->configurations[static_cast<std::size_t>(i)].stations[0].m_channel, channels[i]);
    EXPECT_TRUE(sim->configurations[static_cast<std::size_t>(i)].withTransmitters);
  }
  EXPECT_EQ(projectDuringFace, (std::vector<std::size_t>{1, 1, 1, 1}));

  EXPECT_NEAR(axis1, 0.0006, 1e-6);
  EXPECT_NEAR(axis2, 0.0010, 1e-6);
  EXPECT_TRUE(backEnabled);
  EXPECT_TRUE(finishEnabled);
  // 0.0006 and 0.0010 radians are about 123.8 and 206.3 arc-seconds. The fraction is cut off, not
  // rounded, which gives 123 and 206.
  EXPECT_EQ(receiverPort.Bodies(), (std::vector<std::string>{"P,@", "J,123,206,@"}));
  // Box 0 is the check asked before the wizard opened, so the wizard's own messages start at 1.
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, L"Connect to pzGPS transmitter then press OK to upload adjustment data.");
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  EXPECT_EQ(boxes[2].text,
            L"Adjustments sent to pzGPS transmitter successfully! Power on pzGPS transmitter in normal mode.");
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_ICONINFORMATION));

  // The launcher put the list back with the calibrated station's upload time, and raised the
  // setup dialog's flags.
  ASSERT_EQ(afterWizard.size(), 2u);
  EXPECT_EQ(afterWizard[0].m_name, CString(L"TX-A"));
  EXPECT_EQ(afterWizard[0].m_channel, 2) << "the station keeps its own channel";
  EXPECT_NE(afterWizard[0].m_calibrationTime, 0u);
  EXPECT_EQ(afterWizard[1].m_name, CString(L"TX-B"));
  EXPECT_TRUE(stationChanged);
  EXPECT_TRUE(uploadTransmitters);
  EXPECT_TRUE(receiverChanged);
  // The setup dialog's Cancel put back the list it opened with.
  EXPECT_EQ(ScopedSite::Stations()[0].m_calibrationTime, before[0].m_calibrationTime);
}

TEST_F(SorvikTXCalibrationWizardTest, TheResultsPageReadsTheAdjustmentsOnTheTransmitterPortAndCancelStoresNothing)
{
  // This peer sits on the port picked on the transmitter page, because the readings go there while
  // the upload goes to the receiver's port.
  lasertest::SorvikTransmitterPeer transmitterPort(kTransmitterPort);
  transmitterPort.SetCurrentAdjustment(36, -36);
  transmitterPort.SetFactoryAdjustment(-72, 144);
  ScopedSite site(SorvikTXCalibrationWizardStations);
  const std::vector<CSorvikTransmitterParams> before = ScopedSite::Stations();
  auto dlg = Open();
  double current[2] = {}, factory[2] = {};
  std::vector<CSorvikTransmitterParams> afterWizard;
  bool receiverChanged = false;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                // Faces of 0, 0.0001, 0.0002 and 0.0003 give a tilt of 0.0001, about 21
                // arc-seconds, on both axes. The adjustments read below all differ from that, so a
                // measured tilt left in place cannot pass for a reading.
                for (int face = 0; face < 4; ++face)
                  MeasureFace(0.0001 * face);
                Results* results = ResultsPage();
                ASSERT_NE(results, nullptr);
                Press(results->m_hWnd, Results::kReadCurrent);
                current[0] = results->Axis1().m_value;
                current[1] = results->Axis2().m_value;
                // Both readings land in the same two axis fields, so the current values are copied
                // out before the factory ones replace them.
                Press(results->m_hWnd, Results::kReadFactory);
                factory[0] = results->Axis1().m_value;
                factory[1] = results->Axis2().m_value;
                SheetButton(IDCANCEL);
              },
              [&] {
                afterWizard = ScopedSite::Stations();
                receiverChanged = dlg->m_bReceiverChanged;
                ClickCentre(dlg->CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  // Each reading sends P,@ and then its own request: M,@ for the current adjustments, K,@ for the
  // factory ones.
  EXPECT_EQ(transmitterPort.Bodies(), (std::vector<std::string>{"P,@", "M,@", "P,@", "K,@"}));
  // The transmitter's numbers are arc-seconds and the page holds radians, so 36 becomes 36 / 3600
  // of a degree.
  EXPECT_NEAR(current[0], 36 * kSecond, 1e-9);
  EXPECT_NEAR(current[1], -36 * kSecond, 1e-9);
  EXPECT_NEAR(factory[0], -72 * kSecond, 1e-9);
  EXPECT_NEAR(factory[1], 144 * kSecond, 1e-9);
  // Only the confirmation: both readings succeeded without a message.
  ASSERT_EQ(boxes.size(), 1u);
  // Cancelled: what the results page read stays out of the project.
  ASSERT_EQ(afterWizard.size(), before.size());
  EXPECT_EQ(afterWizard[0].m_currentLevelAdjustment[0], before[0].m_currentLevelAdjustment[0]);
  EXPECT_EQ(afterWizard[0].m_factoryLevelAdjustment[1], before[0].m_factoryLevelAdjustment[1]);
  EXPECT_EQ(afterWizard[0].m_channel, 2);
  // The faces did configure the receiver: the setup dialog is told to put it back.
  EXPECT_TRUE(receiverChanged);
}

TEST_F(SorvikTXCalibrationWizardTest, CancelBeforeAnyFaceStoresNothingAndRaisesNoFlag)
{
  ScopedSite site(SorvikTXCalibrationWizardStations);
  const std::vector<CSorvikTransmitterParams> before = ScopedSite::Stations();
  auto dlg = Open();
  // Starts true, so the test fails if the last step does not run.
  bool anyFlag = true;
  std::size_t stations = 0;
  script.Run({[&] { StartWizard(*dlg, 0); }, [&] { SheetButton(IDCANCEL); },
              [&] {
                anyFlag = dlg->m_bStationChanged || dlg->m_bUploadTransmitters || dlg->m_bReceiverChanged;
                stations = ScopedSite::Stations().size();
                ClickCentre(dlg->OkButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(anyFlag);
  EXPECT_EQ(stations, before.size());
  // The receiver is configured when Next starts a face, and no face was started.
  EXPECT_TRUE(sim->configurations.empty());
}

TEST_F(SorvikTXCalibrationWizardTest, AFaceWithoutDataOrBeyondOneDegreeStopsWithItsMessage)
{
  struct Case {
    const char* name;
    double angle; // 2e-308: the sensor sees no beam
    const wchar_t* labelWhileIgnored;
    const wchar_t* message;
  };
  // One degree is about 0.01745 radians, so 0.0175 lies just beyond it on either side. Such
  // angles, like a missing beam, are tolerated for ten seconds and then stop the face.
  const Case cases[] = {
      {"no data", 2e-308, L"Angle :", L"No pzGPS data ! Check transmitter/receiver !"},
      {"too high", 0.0175, L"Angle (too high) :", L"Angle must be within +/- 1\u00b0. Adjust receiver height !"},
      {"too low", -0.0175, L"Angle (too low) :", L"Angle must be within +/- 1\u00b0. Adjust receiver height !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes collect over the whole test, while the count below is per case.
    boxes.clear();
    ScopedSite site(SorvikTXCalibrationWizardStations);
    auto dlg = Open();
    std::wstring labelAt5, labelAfter, angleAfter, timeAfter, instructionAt5;
    // Each flag starts as the opposite of its expected value, so a step that did not run cannot
    // pass.
    bool measuringAt10 = false, measuringAfter = true, measuringAgain = false;
    int page = -1;
    script.Run({[&] { StartWizard(*dlg, 0); },
                [&] {
                  if (c.angle == 2e-308)
                    sim->NoBeam();
                  else
                    sim->Beam(c.angle);
                  SheetButton(ID_WIZNEXT);
                  Face* face = FacePage();
                  ASSERT_NE(face, nullptr);
                  // The face does not complete, so the page stays and all eleven positions come.
                  // The call with n = 10 falls at exactly ten seconds, when the face must still be
                  // measuring; the position after it, at eleven, stops it.
                  Positions(11, [&](int n) {
                    if (n == 5) {
                      labelAt5 = ItemText(face, Face::kAngleLabel);
                      instructionAt5 = ItemText(face, Face::kInstruction);
                    }
                    if (n == 10)
                      measuringAt10 = face->Measuring();
                  });
                  labelAfter = ItemText(face, Face::kAngleLabel);
                  angleAfter = ItemText(face, Face::kAngle);
                  timeAfter = ItemText(face, Face::kTimeToGo);
                  measuringAfter = face->Measuring();
                  page = Sheet()->GetActiveIndex();
                  // Next starts the face again.
                  SheetButton(ID_WIZNEXT);
                  measuringAgain = face->Measuring();
                  SheetButton(IDCANCEL);
                },
                [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(labelAt5, c.labelWhileIgnored);
    // An ignored angle leaves the page as it was; a missing one still counts the seconds down.
    EXPECT_EQ(instructionAt5, c.angle == 2e-308 ? L"Measuring..." : L"Turn front face of pzGPS transmitter to receiver...");
    EXPECT_TRUE(measuringAt10) << "ten seconds are allowed";
    EXPECT_FALSE(measuringAfter);
    // Stopping clears the page: the too high or too low hint goes, along with the angle and the
    // time to go.
    EXPECT_EQ(labelAfter, L"Angle :");
    EXPECT_EQ(angleAfter, L"");
    EXPECT_EQ(timeAfter, L"");
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(measuringAgain);
    // The check before the start and one stop message: the failure is reported once.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, c.message);
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_ICONSTOP));
  }
}

TEST_F(SorvikTXCalibrationWizardTest, ExactlyOneDegreeIsMeasuredAndTheFaceResultIsItsMean)
{
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  int positions = 0;
  double result = 0.0;
  std::wstring label;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                // The limit itself still counts as a usable angle, so the face must run to its end
                // without the hint in its label.
                sim->Beam(sorvik_level::kOneDegree);
                SheetButton(ID_WIZNEXT);
                Face* face = FacePage();
                ASSERT_NE(face, nullptr);
                positions = Positions(40, [&](int n) {
                  if (n == 3)
                    label = ItemText(face, Face::kAngleLabel);
                });
                // Read while the wizard is still open, though this face is no longer the page
                // shown; its result has to be there once the page has moved on.
                result = face->m_pResult ? *face->m_pResult : 0.0;
                SheetButton(IDCANCEL);
              },
              [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_EQ(positions, 31) << "the face completed";
  EXPECT_EQ(label, L"Angle :");
  EXPECT_NEAR(result, sorvik_level::kOneDegree, 1e-6);
}

TEST_F(SorvikTXCalibrationWizardTest, WithinToleranceFinishesWithoutUploading)
{
  lasertest::SorvikTransmitterPeer receiverPort(kReceiverPort);
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  // Starts at 1 because 0 is the expected value.
  std::uint64_t stamped = 1;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                // Left minus right and back minus front of 8 arc-seconds: tilts of 4.
                const double faces[4] = {0.0, -4 * kSecond, 8 * kSecond, 4 * kSecond};
                // Front 0, right -4, back 8, left 4: (4 + 4) / 2 and (8 - 0) / 2 are both 4, under
                // the 5 arc-seconds from which an adjustment is uploaded.
                for (double angle : faces)
                  MeasureFace(angle);
                SheetButton(ID_WIZFINISH);
              },
              [&] {
                stamped = ScopedSite::Stations()[0].m_calibrationTime;
                ClickCentre(dlg->CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  // Not even the P,@ that opens an exchange is sent.
  EXPECT_TRUE(receiverPort.Bodies().empty());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Transmitter is within tolerance and does not need adjustment ! Press OK to continue.");
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_ICONINFORMATION));
  // The wizard ended with Finish, yet nothing was uploaded, so no calibration time is stored.
  EXPECT_EQ(stamped, 0u);
}

TEST_F(SorvikTXCalibrationWizardTest, AFailedUploadSaysSoAndKeepsTheWizardOpen)
{
  lasertest::SorvikTransmitterPeer receiverPort(kReceiverPort);
  // The J request, which carries the adjustment, gets an empty answer here. The answer to P is
  // left as it was, so the failure falls on the send itself.
  receiverPort.Answer('J', [](const std::string&) { return std::string(); });
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  bool stillOpen = false;
  std::uint64_t stamped = 1;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                const double faces[4] = {0.0010, -0.0004, 0.0030, 0.0008};
                for (double angle : faces)
                  MeasureFace(angle);
                SheetButton(ID_WIZFINISH);
                // Asked right after Finish: a failed upload must leave the results page up, and it
                // then takes the Cancel below to close the wizard.
                stillOpen = ResultsPage() != nullptr;
                SheetButton(IDCANCEL);
              },
              [&] {
                stamped = ScopedSite::Stations()[0].m_calibrationTime;
                ClickCentre(dlg->CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(receiverPort.CountOf('J'), 2u) << "the send is tried twice";
  // In order: the check before the start, the request to connect the transmitter, and the failure.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, L"Failed to send adjustments to pzGPS transmitter!");
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(stamped, 0u);
}

TEST_F(SorvikTXCalibrationWizardTest, AStationWithoutPositionOrAnUnconfirmedCheckStartsNoWizard)
{
  struct Case {
    const char* name;
    int row;
    int confirm;
    units_HorizontalDistance unit;
    std::wstring message;
  };
  // Stops at the tilde; each case adds the distance in the unit it sets.
  const std::wstring check = L"Please check...\r\n (1) pzGPS transmitter in calibration mode\r\n (2) pzGPS receiver is "
                             L"level with pzGPS transmitter\r\n (3) pzGPS receiver ~";
  const Case cases[] = {
      {"no position", 1, IDOK, hdist_Meters, L"Transmitter needs a height and location first !"},
      {"check refused, metres", 0, IDCANCEL, hdist_Meters, check + L"30.0m from pzGPS transmitter"},
      {"check refused, feet", 0, IDCANCEL, hdist_IntFeet, check + L"100.0' from pzGPS transmitter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Set before the wizard is asked for, since the distance in the check follows this shared
    // setting: 30.0m for metres, 100.0' for feet.
    CQuantityUnits::Instance()->SetHorizontalDistance(c.unit);
    ScopedSite site(SorvikTXCalibrationWizardStations);
    auto dlg = Open();
    bool anyFlag = true;
    script.Run({[&] {
                  // Set ahead of StartWizard, because the message box comes up and is answered
                  // during its last press.
                  answer = c.confirm;
                  StartWizard(*dlg, c.row);
                },
                [&] {
                  anyFlag = dlg->m_bStationChanged || dlg->m_bUploadTransmitters || dlg->m_bReceiverChanged;
                  ClickCentre(dlg->OkButton()->m_hWnd);
                }});
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_FALSE(anyFlag);
    // One box per case: the missing position is reported in place of the check, not after it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_TRUE(sim->configurations.empty());
  }
}

TEST(SorvikTXCalibrationWizardBluetooth, TheHandheldsBluetoothPorts)
{
  const struct {
    int model;
    std::vector<int> ports;
  } cases[] = {{5, {6, 7}}, {6, {8, 9}}, {7, {8, 9}}, {8, {8, 9}}, {9, {7, 8, 9}},
               {10, {8, 9}}, {13, {4, 6}}, {18, {8, 9}}, {1, {}}, {21, {}}};
  // Trying ports 0 to 12 on each model covers the refused ports as well as the accepted ones;
  // models 1 and 21 have none in that range.
  for (const auto& c : cases) {
    std::vector<int> found;
    for (int port = 0; port <= 12; ++port)
      if (sorvik_wizard::HandheldBluetoothPort(c.model, port))
        found.push_back(port);
    EXPECT_EQ(found, c.ports) << "model " << c.model;
  }
}

TEST_F(SorvikTXCalibrationWizardTest, BackComesToTheFaceBeforeWhichStartsIdleAndKeepsItsResult)
{
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  std::vector<int> pages;
  bool idleAgain = false, backOnFirst = true;
  double kept = 0.0;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                // The first face has no page before it, so Back must be disabled here.
                backOnFirst = ::IsWindowEnabled(::GetDlgItem(Sheet()->m_hWnd, ID_WIZBACK)) != FALSE;
                MeasureFace(0.0012);
                pages.push_back(Sheet()->GetActiveIndex());
                // Face 2 measuring, then back: face 1 again, idle, with its result.
                sim->Beam(0.0002);
                SheetButton(ID_WIZNEXT);
                // Three seconds are too few to complete the face, so Back is clicked while it is
                // still measuring.
                Positions(3);
                SheetButton(ID_WIZBACK);
                pages.push_back(Sheet()->GetActiveIndex());
                Face* face = FacePage();
                ASSERT_NE(face, nullptr);
                idleAgain = !face->Measuring();
                // Face 1 measured 0.0012; neither coming back to it nor the 0.0002 fed to face 2
                // may replace that.
                kept = *face->m_pResult;
                SheetButton(IDCANCEL);
              },
              [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(backOnFirst);
  EXPECT_EQ(pages, (std::vector<int>{1, 0}));
  EXPECT_TRUE(idleAgain);
  EXPECT_NEAR(kept, 0.0012, 1e-6);
  // The face page left, the project has its whole list again.
  EXPECT_EQ(ScopedSite::Stations().size(), 2u);
}

TEST_F(SorvikTXCalibrationWizardTest, TheFacePictureIsDrawnWithItsBlueLeftOut)
{
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  COLORREF body = 0, ground = 0, page = 0;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                Face* face = FacePage();
                ASSERT_NE(face, nullptr);
                CRect frame;
                // The picture's rectangle comes in screen coordinates and is turned into the
                // page's client coordinates, in which the pixels are read.
                face->GetDlgItem(Face::kPicture)->GetWindowRect(&frame);
                face->ScreenToClient(&frame);
                // Painted and pumped first, so the pixels read below show the finished picture.
                face->RedrawWindow();
                dlgtest::Pump();
                // The picture's grey body sits in its middle, its blue ground in the corners.
                body = dlgtest::ClientPixel(face->m_hWnd, frame.left + 32, frame.top + 28);
                ground = dlgtest::ClientPixel(face->m_hWnd, frame.left + 3, frame.top + 3);
                // Taken four pixels to the right of the picture, on the page itself. Comparing
                // with it spares the test an assumption about the page's colour.
                page = dlgtest::ClientPixel(face->m_hWnd, frame.right + 4, frame.top + 3);
                SheetButton(IDCANCEL);
              },
              [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_EQ(body, RGB(128, 128, 128));
  EXPECT_NE(ground, RGB(0, 0, 255));
  EXPECT_EQ(ground, page) << "the blue ground shows the page behind it";
}

TEST_F(SorvikTXCalibrationWizardTest, OnAHandheldsBluetoothPortTheResultsPageWatchesThePairingWindows)
{
  WNDCLASSW taskbarClass{};
  taskbarClass.lpfnWndProc = ::DefWindowProcW;
  // A window of this class plays the taskbar for the page. It is created hidden, so a page that
  // shows it leaves a visible change.
  taskbarClass.lpszClassName = L"HHTaskBar";
  ::RegisterClassW(&taskbarClass);
  HWND taskbar = ::CreateWindowExW(0, L"HHTaskBar", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(taskbar);
  struct Case {
    const char* name;
    int port;
    bool deviceWindow;
    bool passkeyWindow;
    bool taskbarShown;
    bool timerLeft; // the timer still runs after its tick
  };
  // With the device window up the tick shows the taskbar and keeps the timer; the passkey window
  // ends the timer and leaves the taskbar hidden; with neither, the timer just runs on. On port 5
  // both windows are up and still nothing happens, as there is no timer there.
  const Case cases[] = {
      {"a serial port", 5, true, true, false, false},
      {"a Bluetooth port, nothing up", 7, false, false, false, true},
      {"the device window up", 7, true, false, true, true},
      {"the passkey window up", 7, false, true, false, false},
  };
  ScopedSite site(SorvikTXCalibrationWizardStations);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::ShowWindow(taskbar, SW_HIDE);
    lasertest::SorvikTransmitterPeer transmitterPort(c.port);
    CSorvikTransmitterParams station = ScopedSite::Stations()[0];
    double faces[4] = {};
    // The results page runs alone in a modeless sheet, without the set-up dialog or the face
    // pages, so the station, receiver, port and face results it works on are set by hand. They are
    // locals, and the window is destroyed before they go out of scope.
    CWizardSheet sheet;
    CSorvikCalibrationResultsDlg results;
    for (std::size_t i = 0; i < 4; ++i)
      results.m_faces[i] = &faces[i];
    results.m_pStation = &station;
    results.m_pReceiver = sim.get();
    results.m_pSheet = &sheet;
    results.m_nPort = c.port;
    // Model 9 has its Bluetooth on ports 7, 8 and 9, so port 7 counts as Bluetooth and port 5 does
    // not.
    results.m_nHandheldModel = 9;
    results.m_waits = lasertest::QuickTransmitterWaits();
    sheet.AddPage(&results);
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create());
    dlgtest::Pump();
    Press(results.m_hWnd, Results::kReadCurrent);
    EXPECT_EQ(transmitterPort.Bodies(), (std::vector<std::string>{"P,@", "M,@"}));
    // Made after the reading and before the tick, so the tick is the first to find these windows.
    HWND device = c.deviceWindow ? ::CreateWindowExW(0, L"STATIC", L"Bluetooth Devices", WS_POPUP | WS_VISIBLE, 0, 0,
                                                     10, 10, nullptr, nullptr, nullptr, nullptr)
                                 : nullptr;
    HWND passkey = c.passkeyWindow ? ::CreateWindowExW(0, L"STATIC", L"Passkey Required", WS_POPUP | WS_VISIBLE, 0,
                                                       0, 10, 10, nullptr, nullptr, nullptr, nullptr)
                                   : nullptr;
    // The tick is sent by hand and handled before SendMessage returns, so the test does not wait
    // for the real timer.
    if (c.port == 7)
      results.SendMessage(WM_TIMER, sorvik_wizard::kBluetoothTimer, 0);
    EXPECT_EQ(::IsWindowVisible(taskbar) != FALSE, c.taskbarShown);
    // KillTimer succeeds just when the timer exists, so this one call both asks whether it was
    // left running and removes it before the next case.
    EXPECT_EQ(::KillTimer(results.m_hWnd, sorvik_wizard::kBluetoothTimer) != FALSE, c.timerLeft);
    // Left up, these windows would still be there for the next case's tick.
    if (device)
      ::DestroyWindow(device);
    if (passkey)
      ::DestroyWindow(passkey);
    sheet.DestroyWindow();
    dlgtest::Pump();
  }
  ::DestroyWindow(taskbar);
}

TEST_F(SorvikTXCalibrationWizardTest, AReceiverThatRefusesItsConfigurationFiveTimesLeavesTheFaceIdle)
{
  ScopedSite site(SorvikTXCalibrationWizardStations);
  auto dlg = Open();
  // The receiver is configured on Next and not when the dialog is built, so refusing from here on
  // is early enough.
  sim->accept = false;
  bool measuring = true;
  int page = -1;
  script.Run({[&] { StartWizard(*dlg, 0); },
              [&] {
                sim->Beam(0.0005);
                SheetButton(ID_WIZNEXT);
                Face* face = FacePage();
                ASSERT_NE(face, nullptr);
                // Read straight after the click: the five attempts are over by then, and the face
                // must not have started.
                measuring = face->Measuring();
                // Positions with a usable angle still arrive after the refusal; the page must stay
                // where it is.
                Positions(3);
                page = Sheet()->GetActiveIndex();
                SheetButton(IDCANCEL);
              },
              [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  // One click on Next makes five attempts and then gives up. They are in the list although each
  // was answered with false, because the simulator records a call before it answers.
  EXPECT_EQ(sim->configurations.size(), 5u);
  EXPECT_FALSE(measuring);
  EXPECT_EQ(page, 0);
}
