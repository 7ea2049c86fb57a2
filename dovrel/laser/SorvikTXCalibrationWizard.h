// The transmitter level calibration wizard. The operator turns the transmitter through its four
// faces (front, right, back, left) in front of the laser-augmented receiver; on each face page
// Next starts a thirty-second measurement of the beam's vertical angle, and the page moves on by
// itself when the measurement is complete. The results page shows the two axis tilts (half the
// difference of opposite faces), reads the adjustment already in the transmitter (current or
// factory) and on Finish uploads the new adjustment. CSorvikTXCalibrationWizard is the launcher
// of the transmitters page: it builds the five pages over one copy of the transmitter station,
// runs them and stores what came of it in the project and the setup dialog.
#pragma once

#include "dovrel/laser/SorvikLevelCalibration.h"
#include "dovrel/laser/SorvikTransmitter.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/WizardSheet.h"
#include "project/SorvikTransmitterParams.h"

#include <array>
#include <memory>
#include <vector>

class CpzGPS;
class CQuantityUnits;
class CSorvikReceiverParams;
class CSorvikTXSetupDlg;
class VU21BitmapButton;

namespace sorvik_wizard {

// The handheld timer that watches the system's Bluetooth device and passkey windows while the
// transmitter link may open a Bluetooth port (500 ms).
inline constexpr UINT_PTR kBluetoothTimer = 19;
inline constexpr UINT kBluetoothTimerMs = 500;
// Tries of each receiver command before a face gives up starting.
inline constexpr int kReceiverTries = 5;

// Whether `port` is a Bluetooth port of the handheld with model code `model`.
bool HandheldBluetoothPort(int model, int port);
// Timer 19: shows the task bar while the Bluetooth device window is up, brings the soft input
// panel forward and stops the timer once the passkey window is up. Both windows are the
// handheld's own; on a desktop the look-ups find them only when a window of that title exists.
void WatchBluetoothWindows(CWnd& window);

} // namespace sorvik_wizard

// One face of the transmitter: Next starts the measurement, each new receiver position adds
// the beam angle, and the complete face moves the wizard to the next page.
class CSorvikTXCalibrationDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 15073;
  static constexpr UINT kPicture = 15937;
  static constexpr UINT kInstruction = 16146;
  static constexpr UINT kAngleLabel = 16326;
  static constexpr UINT kAngle = 15341;
  static constexpr UINT kTimeLabel = 16327;
  static constexpr UINT kTimeToGo = 15875;

  CSorvikTXCalibrationDlg(CpzGPS* receiver, CSorvikTXSetupDlg* setup);
  ~CSorvikTXCalibrationDlg() override;

  // Set by the launcher before the sheet runs.
  int m_nFace = 0;
  double* m_pResult = nullptr;
  CSorvikReceiverParams* m_pReceiverSettings = nullptr;
  CSorvikTransmitterParams* m_pStation = nullptr;
  CWizardSheet* m_pSheet = nullptr;
  // Raised once Next has sent the receiver a configuration for this face.
  bool m_bConfiguredReceiver = false;

  // The face instruction and the picture of `face` (0 to 3).
  static const wchar_t* Instruction(int face);
  static UINT Picture(int face);

  bool Measuring() const { return m_measurement.Measuring(); }
  int SampleCount() const { return m_measurement.Count(); }
  CVerticalAngleEdit& AngleEdit() { return m_angle; }
  CIntegerEdit& TimeToGoEdit() { return m_timeToGo; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNewPosition(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  // Configures the receiver for this face's channel with fast positioning on; false when it
  // would not take the configuration.
  bool StartReceiver();
  // The measurement ended without a result: the message, the plain label, empty values.
  void Stopped(const wchar_t* message);
  void ShowEmpty();
  DWORD Now() const;

  CpzGPS* m_pReceiver;
  CSorvikTXSetupDlg* m_pSetup;
  std::vector<CSorvikTransmitterParams> m_savedStations;
  sorvik_level::FaceMeasurement m_measurement;
  CVerticalAngleEdit m_angle;
  CIntegerEdit m_timeToGo;
  CBitmap m_picture;
  CSize m_pictureSize;
  CRect m_frame;
  bool m_bAttached = false;
};

// The two axis tilts from the four faces, the adjustments read from the transmitter, and the
// upload on Finish.
class CSorvikCalibrationResultsDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 15074;
  static constexpr UINT kHeading = 15997;
  static constexpr UINT kAxis1Label = 16004;
  static constexpr UINT kAxis2Label = 16005;
  static constexpr UINT kAxis1 = 15359;
  static constexpr UINT kAxis2 = 15360;
  static constexpr UINT kReadCurrent = 15027;
  static constexpr UINT kReadFactory = 15037;

  CSorvikCalibrationResultsDlg();
  ~CSorvikCalibrationResultsDlg() override;

  // Set by the launcher before the sheet runs: the face results front, right, back, left.
  std::array<double*, 4> m_faces{};
  CSorvikTransmitterParams* m_pStation = nullptr;
  CpzGPS* m_pReceiver = nullptr;
  CQuantityUnits* m_pUnits = nullptr;
  CWizardSheet* m_pSheet = nullptr;
  int m_nPort = 1;
  // The transmitter link's waits (the system's by default) and the handheld model the
  // Bluetooth ports are looked up for (the device's own by default).
  SorvikTransmitterWaits m_waits;
  int m_nHandheldModel;

  CVerticalAngleEdit& Axis1() { return m_axis1; }
  CVerticalAngleEdit& Axis2() { return m_axis2; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  afx_msg void OnReadCurrent();
  afx_msg void OnReadFactory();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowAxes();
  void ReadAdjustment(bool factory);
  bool BluetoothPort(int port) const;

  CVerticalAngleEdit m_axis1;
  CVerticalAngleEdit m_axis2;
  VU21BitmapButton* m_pCurrent = nullptr;
  VU21BitmapButton* m_pFactory = nullptr;
};

// The launcher behind the transmitters page's "TX Calibration..." button: the face results, the
// copy of the station being calibrated and the five pages live as long as the launcher.
class CSorvikTXCalibrationWizard {
public:
  CSorvikTXCalibrationWizard(CpzGPS* receiver, CSorvikTXSetupDlg* setup, CWnd* parent);
  ~CSorvikTXCalibrationWizard();
  CSorvikTXCalibrationWizard(const CSorvikTXCalibrationWizard&) = delete;
  CSorvikTXCalibrationWizard& operator=(const CSorvikTXCalibrationWizard&) = delete;

  // Calibrates station `row` of the project's list over the transmitter port `port`: the
  // position check, the operator's confirmation, the wizard, then the outcome stored. False
  // when the wizard did not run.
  bool Launch(int row, int port);

  // The transmitter link's waits for the results page (the system's by default).
  void SetTransmitterWaits(const SorvikTransmitterWaits& waits) { m_waits = waits; }

  // While the wizard runs: its sheet and pages (null before and after).
  CWizardSheet* Sheet() const { return m_pSheet.get(); }
  CSorvikTXCalibrationDlg* FacePage(int face) const;
  CSorvikCalibrationResultsDlg* ResultsPage() const { return m_pResults.get(); }
  const std::array<double, 4>& FaceResults() const { return m_faces; }
  const CSorvikTransmitterParams& StationCopy() const { return m_station; }

private:
  CpzGPS* m_pReceiver;
  CSorvikTXSetupDlg* m_pSetup;
  CWnd* m_pParent;
  std::array<double, 4> m_faces{};
  CSorvikTransmitterParams m_station;
  SorvikTransmitterWaits m_waits;
  std::unique_ptr<CWizardSheet> m_pSheet;
  std::array<std::unique_ptr<CSorvikTXCalibrationDlg>, 4> m_pFaces;
  std::unique_ptr<CSorvikCalibrationResultsDlg> m_pResults;
};
