// The transmitter level calibration wizard, started from the transmitter setup dialog's
// "TX Calibration..." button on a headless screen: the laser-augmented receiver's simulator
// delivers its positions on a stepped clock (one a second, with the beam angle of the beam
// sensor lines the test feeds it), the transmitter answers on pseudo-terminals. Four faces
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

constexpr double kSecond = sorvik_level::kOneDegree / 3600.0;
// The receiver's own port (the upload goes there) and the transmitter port of the page.
constexpr int kReceiverPort = 84;
constexpr int kTransmitterPort = 8;

// The laser-augmented receiver's simulator, recording the configurations it is sent: the
// channel of the receiver settings, the project's stations of that moment and the flag.
class SorvikTXCalibrationWizardSimulator : public CpzGPSSimulator {
public:
  SorvikTXCalibrationWizardSimulator(CXMLMachineFile& file, CGeoPoint& start, const GPSSimulatorSeams& seams)
      : CGPS(L"Body", file, nullptr, &CpzGPS::CreateButton),
        CpzGPSSimulator(L"Body", file, nullptr, start, std::vector<CPositionSensorSimulator*>{}, false, seams)
  {
  }
  struct Configuration {
    int channel;
    std::vector<CSorvikTransmitterParams> stations;
    bool withTransmitters;
  };
  bool SetSorvikRover(CSorvikReceiverParams* params, double, double, bool viaPipe, bool) override
  {
    configurations.push_back({params ? params->m_nTransmitter : 0, ScopedSite::Stations(), viaPipe});
    return accept;
  }
  bool StopFastPositioning() override { return true; }
  bool StartFastPositioning() override { return true; }
  // Feeds the beam sensor line of `radians`, or of no beam.
  void Beam(double radians) { ASSERT_TRUE(Decode(lasertest::BeamLine(radians))); }
  void NoBeam() { ASSERT_TRUE(Decode(lasertest::NoBeamLine())); }

  std::vector<Configuration> configurations;
  bool accept = true;

private:
  bool Decode(const std::string& line) { return ReadAndDecodeSorvik(line.c_str(), static_cast<int>(line.size())); }
};

std::vector<CSorvikTransmitterParams> SorvikTXCalibrationWizardStations()
{
  std::vector<CSorvikTransmitterParams> stations{Station(L"TX-A", 2, 1, 1.234, 0), Station(L"TX-B", 0, -1)};
  stations[0].m_identifier = L"1.23";
  return stations;
}

class SorvikTXCalibrationWizardTest : public TxDialogFixture {
protected:
  SorvikTXCalibrationWizardTest() : file(ReceiverFile(kReceiverPort))
  {
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = 1000; // a position a second
    CGeoPoint origin;
    origin.SetGrid(0.0, 0.0, 0.0); // the simulator runs its thread only from the origin
    sim = std::make_unique<SorvikTXCalibrationWizardSimulator>(*file, origin, seams);
  }
  ~SorvikTXCalibrationWizardTest() override
  {
    sim->DeleteButton();
    // Closing, the receiver sends its close command and waits for the answer on the stepped
    // clock: the waits are let go until it is gone.
    std::atomic<bool> closing{true};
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
    TxDialogFixture::SetUp();
    ASSERT_TRUE(clock.AwaitWaits(1)) << "the simulator's position thread";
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
    CSorvikTxSetupTabDlg* page = dlg.TransmittersPage();
    page->SetTransmitterWaits(lasertest::QuickTransmitterWaits());
    Pick(page->m_hWnd, CSorvikTxSetupTabDlg::kPort, kTransmitterPort - 1);
    ClickRow(page->List(), row);
    Press(page->m_hWnd, CSorvikTxSetupTabDlg::kCalibration);
  }
  static CWizardSheet* Sheet() { return dynamic_cast<CWizardSheet*>(CWnd::FromHandlePermanent(Active())); }
  static Face* FacePage()
  {
    CWizardSheet* sheet = Sheet();
    return sheet ? dynamic_cast<Face*>(sheet->GetActivePage()) : nullptr;
  }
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
    ASSERT_TRUE(::IsWindowEnabled(button)) << "button " << id;
    ClickCentre(button);
  }
  // Positions one second apart until the wizard leaves the page it is on, at most `limit`;
  // `before` runs before each with its number. Returns how many came.
  int Positions(int limit, const std::function<void(int)>& before = {})
  {
    CWizardSheet* sheet = Sheet();
    EXPECT_NE(sheet, nullptr);
    if (!sheet)
      return 0;
    const int page = sheet->GetActiveIndex();
    int n = 0;
    while (n < limit && sheet->GetActiveIndex() == page) {
      if (before)
        before(n);
      EXPECT_TRUE(clock.Cycle());
      dlgtest::Pump();
      ++n;
    }
    return n;
  }
  // Measures the face that is up at `radians`: Next, then positions until the page moves on.
  int MeasureFace(double radians)
  {
    sim->Beam(radians);
    SheetButton(ID_WIZNEXT);
    return Positions(40);
  }
  static std::wstring ItemText(CWnd* page, UINT id)
  {
    return page ? Text(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) : std::wstring(L"(no page)");
  }

  dovreltest::SteppedClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<SorvikTXCalibrationWizardSimulator> sim;
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTXCalibrationWizardTest, FourFacesGiveTheTiltsAndFinishUploadsThemAndStoresTheOutcome)
{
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
                const double faces[4] = {0.0010, -0.0004, 0.0030, 0.0008};
                for (int face = 0; face < 4; ++face) {
                  CWizardSheet* sheet = Sheet();
                  ASSERT_NE(sheet, nullptr);
                  CString title;
                  sheet->GetWindowText(title);
                  titles.emplace_back(title.GetString());
                  instructions.push_back(ItemText(FacePage(), Face::kInstruction));
                  sim->Beam(faces[face]);
                  SheetButton(ID_WIZNEXT);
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
  EXPECT_EQ(receiverPort.Bodies(), (std::vector<std::string>{"P,@", "J,123,206,@"}));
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
