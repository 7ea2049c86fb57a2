// The dialogs of the tilt sensor built into a GNSS receiver (its electronic level and compass).
//
// CTiltSetupDlg switches the receiver's tilt mode on and off, shows the live tilt about X and Y,
// the heading about Z and the magnetic field magnitude with a warning line, and opens the
// calibration dialog. It is attached to the receiver for its position notifications from
// initialisation to destruction, except while the calibration dialog runs.
//
// CTiltCalibrationDlg runs the receiver's three calibrations (level, compass and compass
// alignment) after an instruction box, with a one-second count-down while one runs and a
// done or needed mark for each. While it counts down every button is disabled; the buttons come
// back when the count-down ends, and also when the remaining time can no longer be read, so that
// the dialog can always be closed.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Controls.h"

class CGPS;

class CTiltSetupDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 16447;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTiltModeCheck = 16468;
  static constexpr UINT kApplyAlways = 16472;
  static constexpr UINT kApplyToMeasurement = 16471;
  static constexpr UINT kTiltX = 15571;
  static constexpr UINT kTiltXLabel = 16460;
  static constexpr UINT kTiltY = 15572;
  static constexpr UINT kTiltYLabel = 16461;
  static constexpr UINT kHeading = 15591;
  static constexpr UINT kHeadingLabel = 16129;
  static constexpr UINT kMagnitude = 15573;
  static constexpr UINT kMagnitudeLabel = 16463;
  static constexpr UINT kCalibrate = 16465;
  static constexpr UINT kStatus = 16292;

  CTiltSetupDlg(CGPS* receiver, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CTiltSetupDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The count-down period of the calibration dialog that Calibr. opens; tests lengthen it.
  void SetCalibrationTimerPeriod(UINT ms) { m_calibrationTimerPeriod = ms; }
  // The receiver's tilt mode as last read from it.
  bool ReceiverTiltMode() const { return m_receiverTiltMode; }
  VU21BitmapButton* CalibrateButton() const { return m_calibrateButton; }

  CVerticalAngleEdit m_tiltX;
  CVerticalAngleEdit m_tiltY;
  CHorizontalAngleEdit m_heading;
  CIntegerEdit m_magnitude;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnCalibrate();
  afx_msg void OnTiltModeClicked();
  afx_msg LRESULT OnTiltUpdate(WPARAM, LPARAM);
  afx_msg LRESULT OnTiltClear(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  // The radio buttons and the four labels follow the check.
  void EnableWithCheck();
  void SetStatus(UINT stringId);
  void ShowCalibrationNeed();
  void RedrawValues();

  CGPS* m_gps;
  int m_tiltModeCheck = 0;
  bool m_receiverTiltMode = false;
  // The apply choice: its buttons are always hidden and the value is not used.
  int m_applyChoice = -1;
  bool m_attached = false;
  UINT m_calibrationTimerPeriod;
  VU21BitmapButton* m_calibrateButton = nullptr;
  CButton m_checkButton;
  CButton m_applyAlwaysButton;
  CButton m_applyToMeasurementButton;
};

class CTiltCalibrationDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 16448;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kCountdown = 15570;
  static constexpr UINT kLevelTime = 16460;
  static constexpr UINT kCompassTime = 16462;
  static constexpr UINT kCompassATime = 16464;
  static constexpr UINT kLevelLabel = 16459;
  static constexpr UINT kCompassLabel = 16461;
  static constexpr UINT kCompassALabel = 16463;
  static constexpr UINT kLevelMark = 16458;
  static constexpr UINT kCompassMark = 16469;
  static constexpr UINT kCompassAMark = 16470;
  static constexpr UINT kStatus = 16113;
  static constexpr UINT kCalibrateLevel = 16465;
  static constexpr UINT kCalibrateCompass = 16466;
  static constexpr UINT kCalibrateCompassA = 16467;
  static constexpr UINT_PTR kTimer = 100;
  static constexpr UINT kTimerPeriod = 1000; // ms

  CTiltCalibrationDlg(CGPS* receiver, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CTiltCalibrationDlg() override;

  // The count-down's period; tests lengthen it and send the ticks themselves.
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  VU21BitmapButton* CalibrateButton(int calibration) const { return m_calibrateButtons[calibration]; }
  // The font of the three times: a third of the dialog font's point size.
  CFont& SmallFont() { return m_smallFont; }

  CDescriptionEdit m_countdown;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCalibrateLevel();
  afx_msg void OnCalibrateCompass();
  afx_msg void OnCalibrateCompassA();
  DECLARE_MESSAGE_MAP()

private:
  // 0 level, 1 compass, 2 compass alignment.
  void Calibrate(int calibration);
  // Reads the stage, the remaining time, the marks and the times; the remaining seconds, or the
  // undefined integer when they could not be read.
  int Refresh();
  void ReadMarksAndTimes();
  void EnableButtons(bool enable);
  void ShowCountdown(int seconds);
  void ShowStatus(const CString& text);

  CGPS* m_gps;
  UINT m_timerPeriod = kTimerPeriod;
  CString m_times[3];
  CString m_doneMark;
  CString m_neededMark;
  CFont m_smallFont;
  VU21BitmapButton* m_calibrateButtons[3] = {nullptr, nullptr, nullptr};
};
