// CAPSSensorCalibrationDlg: the calibration dialog of one inclinometer on the control-box sensor
// hub. It shows the live pitch and roll, zeroes them against a known attitude ("Set" pitch, "Set"
// roll) or takes typed offsets, and chooses the mounting orientation and the filter level. The
// offsets are written into the sensor's configuration, or, in software-offset mode, kept by the
// dialog (for its caller to add) while the sensor's own offsets are held at zero. It also runs
// without a sensor, as a form of the configuration values alone.
//
// UI thread only: a 100 ms timer reads the sensor, whose getters take its own lock.
#pragma once

#include "dovrel/dialogs/InclinometerDlgParts.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "platform/base/Sync.h"

namespace vendrak {
class CInclinometerSensor;
}
class IGravitySensor;
class CAPSInclinometer;
class VU21BitmapButton;

class CAPSSensorCalibrationDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15001;
  enum : UINT {
    kPitch = 15801, kRoll = 15803, kPitchOffset = 15802, kRollOffset = 15804, kSerial = 15799, kName = 15800,
    kOrientation = 15307, kFilter = 15306, kTerminate = 15164, kSetPitch = 15114, kSetRoll = 15118,
    kOk = 15074, kCancel = 15020, kTitle = 15139,
  };
  static constexpr UINT kLabels[] = {16191, 16144, 16209, 16069, 16214, 16252, 16216, 16255};
  static constexpr double kDegree = 0.017453292519943295;
  static constexpr double kTurn = 6.283185307179586;
  static constexpr double kEmpty = 2e-308;
  // The caption of a pressed "Set" button.
  static constexpr COLORREF kPressedCaption = 255;
  static constexpr UINT kTimerMs = 100;

  // The configuration the dialog edits: offsets in degrees as the sensor stores them.
  struct Config {
    double rollOffset = 0.0;
    double pitchOffset = 0.0;
    double filterLevel = 5.0;
    int orientation = 16;
    bool terminate = false;
  };

  CAPSSensorCalibrationDlg(vendrak::CInclinometerSensor* sensor, CString name, bool softwareOffsets, CWnd* parent,
                           UINT centreControlId);
  // The other kinds of sensor are not kept: the dialog runs without a sensor.
  CAPSSensorCalibrationDlg(IGravitySensor* sensor, CString name, bool softwareOffsets, CWnd* parent,
                           UINT centreControlId);
  CAPSSensorCalibrationDlg(CAPSInclinometer* sensor, CString name, bool softwareOffsets, CWnd* parent,
                           UINT centreControlId);
  ~CAPSSensorCalibrationDlg() override;

  BOOL OnInitDialog() override;
  bool Active() const { return m_bActive; }

  // For the caller and the tests.
  const Config& Configuration() const { return m_config; }
  double SoftwarePitchOffset() const { return m_softwarePitchOffset; }
  double SoftwareRollOffset() const { return m_softwareRollOffset; }
  bool SettingPitch() const { return m_bSettingPitch; }
  bool SettingRoll() const { return m_bSettingRoll; }
  bool ControlsEnabled() const { return m_bEnabled; }
  VU21BitmapButton* SetPitchButton() const { return m_c.setPitch; }
  VU21BitmapButton* SetRollButton() const { return m_c.setRoll; }
  double ShownPitch() const { return m_c.pitch.m_value; }
  double ShownRoll() const { return m_c.roll.m_value; }
  double ShownPitchOffset() const { return m_c.pitchOffset.m_value; }
  double ShownRollOffset() const { return m_c.rollOffset.m_value; }
  // One tick of the timer, as the 100 ms timer runs it.
  void Tick() { OnTimer(1); }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  virtual void SaveConfig();
  virtual void LoadConfig();
  virtual void OnButtonTitle() {}

  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonSetPitch();
  afx_msg void OnButtonSetRoll();
  afx_msg void OnSelendokComboOrientation();
  afx_msg void OnSelendokComboFilterLevel();
  afx_msg void OnEnChangeEditSensorPitch();
  afx_msg void OnEnChangeEditSensorRoll();
  afx_msg void OnEnChangeEditSensorPitchOffset();
  afx_msg void OnEnChangeEditSensorRollOffset();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  enum class Axis { Pitch, Roll };
  void PopulateComboSensorOrientation();
  void ToggleControlsEnabled(bool on);
  void UpdateButtonTitle();
  void ToggleSetting(Axis axis);
  void TrueAngleTyped(Axis axis);
  void OffsetTyped(Axis axis);
  void Redisplay(CQuantityEdit& edit);
  bool SensorAngle(Axis axis, double& out) const;
  const std::string& SensorType() const;
  bool FilterLevelsOfType() const;

  inclinometerdlg::CalibrationControls m_c;

  double m_softwarePitchOffset = 0.0;
  double m_softwareRollOffset = 0.0;
  vendrak::CInclinometerSensor* m_pSensor = nullptr;
  bool m_bSoftwareOffsets;
  bool m_bSettingPitch = false;
  bool m_bSettingRoll = false;
  double m_pitchDelta = 0.0;
  double m_rollDelta = 0.0;
  bool m_bOrientationGuard = false;
  bool m_bFilterGuard = false;
  bool m_bActive = false;
  Config m_initial{kEmpty, kEmpty, kEmpty, -1, false};
  int m_initialTerminate = -1;
  CString m_name;
  CCriticalSection m_lock;
  Config m_config;
  bool m_bEnabled = true;
  unsigned m_serialNumber = 0;
  // Set while the dialog writes its own edits: their change notifications are not typing.
  bool m_writing = false;
};
