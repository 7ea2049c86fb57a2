// CYalbrinCalibrationDlg: the five-step calibration of a mastless dozer's 3D blade sensor
// (template 13233), shown modeless over the machine:
//
//   step 1  the Ebrisk+ sensors' cross slope and mainfall, with the blade geometry
//   step 2  the blade sensor alignment        step 3  the blade rotation
//   step 4  the pitch compensation            step 5  the body sensor alignment (and the frame
//                                                      sensor with three inertial units)
//
// For every step (and the frame) it keeps when it was last calibrated and last cleared, shows the
// current step's pair in its status line, clears one step or all of them on the receiver, and
// enables Calibrate, Next and Clear only while the receiver delivers what the step needs (an RTK
// position for steps 2, 4 and 5, a valid position for step 3). A window timer polls the receiver.
//
// Each step's measurements are a wizard. The sensor calibration sheets of steps 1 to 5 are the
// mastless dozer's: its creator gives the dialog a sheet runner (m_sheetRunner), which builds the
// step's sheet, runs it and takes its results back into the fields below. A step whose sheet ends
// with OK is marked calibrated now. Without a runner (or for a step without pages) steps 2 to 5
// open nothing and mark nothing, and step 1 runs only the blade-wear pages' geometry; step 1
// always ends the receiver's slope and pitch calibrations. Step 4's model rule (models that need
// no pitch compensation) runs here.
//
// The members are public data: the machine fills them before the dialog is shown and reads the
// blade geometry, the bolt values, the frame value and the twelve times back when it ends.
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

#include <array>
#include <cstdint>
#include <functional>

class CGPS;
class CSlopeSensor;
class VU21BitmapButton;

class CYalbrinCalibrationDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13233;
  static constexpr UINT kStatusLine = 14656;
  static constexpr UINT kNoteLine = 14657;
  static constexpr UINT kStepButtons[5] = {13094, 13095, 13096, 13097, 13098};
  static constexpr UINT kClear = 13093;
  static constexpr UINT kCalibrate = 14859;
  static constexpr UINT kNext = 13137;
  static constexpr UINT kClearAll = 13092;
  static constexpr UINT kExit = 13091;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriod = 100; // ms
  // Indices of the time pairs: steps 1 to 5, then the frame.
  static constexpr int kFrame = 5;
  static constexpr int kTimes = 6;
  // A calibration time of 1: calibrated by version 12.1 or earlier.
  static constexpr std::int64_t kEarlyVersion = 1;
  static constexpr COLORREF kStepFace = RGB(110, 110, 110);
  static constexpr COLORREF kCurrentStepFace = RGB(240, 240, 240);
  static constexpr COLORREF kStepText = RGB(0, 0, 0);

  CYalbrinCalibrationDlg(CGPS* receiver, CSlopeSensor* frameSensor, CSlopeSensor* firstBodySensor,
                         CSlopeSensor* secondBodySensor, CSlopeSensor* bladeCrossSlopeSensor,
                         CSlopeSensor* bladeMainfallSensor, bool bladeType2, bool threeIMU, bool* machineFlag,
                         CString machineModel, CWnd* parent = nullptr, UINT value = 0);
  ~CYalbrinCalibrationDlg() override;

  // How a step's sheet ended: not run (no runner, or no pages for the step), OK, or cancelled.
  enum class SheetResult { NotRun, Finished, Cancelled };
  // Builds and runs the sheet of a calibration kind (1 to 5, the step) modally over the dialog;
  // on OK it has put the sheet's results into the dialog's fields.
  using SheetRunner = std::function<SheetResult(CYalbrinCalibrationDlg& dialog, int kind)>;

  // The heading offset (radians) the receiver's body alignment starts from for a machine model:
  // a quarter turn for the 650K and 700K models, a half turn for the 850L models, else 0.
  static double HeadingOffsetForModel(const CString& model);

  BOOL OnInitDialog() override;

  void SelectStep(int step);
  void UpdateStepButtons();
  void UpdateActionButtons();
  void ShowCalibrationStatus(std::int64_t calibrated, std::int64_t cleared);
  void ClearAllCalibrations();
  void ClearStepCalibration();
  void RunStep();
  void NextStep();
  void CalibrateSensors();
  void FinishSensorCalibration(bool ok);
  void CalibrateBladeSensorAlignment();
  void CalibrateBladeRotation();
  void CalibratePitchCompensation();
  void CalibrateBodySensorAlignment();

  // The status line's text for a pair of times (local time).
  static CString StatusText(std::int64_t calibrated, std::int64_t cleared);

  // The clock of the calibration and cleared times: seconds since 1970 (UTC). Tests set it.
  std::function<std::int64_t()> m_now;
  // The sensor calibration sheets (set by the dialog's creator; empty: none).
  SheetRunner m_sheetRunner;
  // The poll period of the receiver's state (the timer); tests lengthen it and drive the timer.
  UINT m_timerPeriod = kTimerPeriod;

  CStatic m_noteLine;
  CStatic m_statusLine;
  double m_dLeftSlant, m_dLeftAbove, m_dLeftHorizontal;
  bool m_bLeftChanged = false;
  double m_dRightSlant, m_dRightAbove, m_dRightHorizontal;
  bool m_bRightChanged = false;
  double m_dBoltSpacing;
  double m_dEdgeToBolt;
  double m_dFrameCalibration;
  std::array<std::int64_t, kTimes> m_calibrationTimes{};
  std::array<std::int64_t, kTimes> m_clearedTimes{};
  CGPS* m_pGPS;
  CSlopeSensor* m_pFrameSensor;
  CSlopeSensor* m_pBodySensor1;
  CSlopeSensor* m_pBodySensor2;
  CSlopeSensor* m_pBladeCrossSlopeSensor;
  CSlopeSensor* m_pBladeMainfallSensor;
  bool m_bBladeType2;
  bool m_bThreeIMU;
  double m_dHeadingOffset;
  CString m_strMachineModel;
  std::array<VU21BitmapButton*, 5> m_stepButtons{};
  VU21BitmapButton* m_pClear = nullptr;
  VU21BitmapButton* m_pCalibrate = nullptr;
  VU21BitmapButton* m_pNext = nullptr;
  VU21BitmapButton* m_pClearAll = nullptr;
  int m_nCurrentStep = 1;
  std::array<int, 5> m_stepOfButton{1, 2, 3, 4, 5};
  std::array<CString, 5> m_stepCaptions;
  // The machine's flag, carried for it.
  bool* m_pMachineFlag;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnStepButton(UINT id);
  afx_msg void OnClear();
  afx_msg void OnCalibrate();
  afx_msg void OnNext();
  afx_msg void OnClearAll();
  afx_msg void OnExit();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::int64_t Now() const;
  // The time pair the status line shows for a step (step 5: the frame's with three IMUs).
  int StatusPairOf(int step) const;
  void ShowStatusOf(int pair);
  // The Yes/No question of both clearings; true on Yes.
  bool ConfirmClearing();
  // The after-OK actions of a step's wizard.
  void MarkCalibrated(int step, bool receiverOccurred);
  SheetResult RunSheet(int kind);
  void DeleteStepAndActionButtons();
};
