// CInclinometerCalibrationDlg: the calibration dialog of one inclinometer (a pitch and roll
// sensor) of any kind. It shows the sensor's identity and its live pitch and roll, lets the
// operator choose the mounting orientation and the filter level, and sets the pitch and roll
// offsets directly or from the true angle of the sensor in its present position ("Set"). The
// sensor is reached only through the pure virtual operations a subclass supplies. A change of
// orientation or filter goes to the sensor at once; Cancel offers to undo.
//
// CVendrakInclinometerCalibrationDlg binds it to an inclinometer of the control-box sensor hub,
// which it calibrates against its unoffset readings: the offsets stay in the dialog's
// configuration (InclinometerConfig) for the caller, and the sensor's own are held at zero.
//
// UI thread only: a 100 ms timer reads the sensor.
#pragma once

#include "dovrel/dialogs/InclinometerDlgParts.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "platform/base/Sync.h"

#include <string>

namespace vendrak {
class CInclinometerSensor;
}
class VU21BitmapButton;

class CInclinometerCalibrationDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15001;
  using Ids = inclinometerdlg::CalibrationControls;
  static constexpr double kEmpty = 2e-308;
  static constexpr COLORREF kHighlight = 255;
  static constexpr UINT kTimerMs = 100;

  // The sensor's configuration; angles in radians.
  struct Config {
    double filterLevel = 5.0;
    double pitchOffset = 0.0;
    double rollOffset = 0.0;
    int orientation = 16;
    bool operator==(const Config&) const = default;
  };

  CInclinometerCalibrationDlg(CString attachedTo, CWnd* parent, UINT centreControlId);
  ~CInclinometerCalibrationDlg() override;

  BOOL OnInitDialog() override;
  bool Active() const { return m_bActive; }
  Config& InclinometerConfig() { return m_config; }

  // For the tests.
  bool ControlsEnabled() const { return m_bEnabled; }
  bool SettingPitch() const { return m_bSetPitch; }
  bool SettingRoll() const { return m_bSetRoll; }
  VU21BitmapButton* SetPitchButton() const { return m_c.setPitch; }
  VU21BitmapButton* SetRollButton() const { return m_c.setRoll; }
  double ShownPitch() const { return m_c.pitch.m_value; }
  double ShownRoll() const { return m_c.roll.m_value; }
  double ShownPitchOffset() const { return m_c.pitchOffset.m_value; }
  double ShownRollOffset() const { return m_c.rollOffset.m_value; }
  void Tick() { OnTimer(1); }

  // What a subclass answers from its sensor.
  virtual bool IsOnline() const = 0;
  virtual const std::string& GetType() const = 0;
  virtual unsigned long GetNodeID() const = 0;
  virtual unsigned long GetSensorID() const = 0;
  virtual unsigned long GetSerialNumber() const = 0;
  // The sensor's raw angle, without the configured offset.
  virtual bool GetSensorPitch(double& pitch) const = 0;
  virtual bool GetSensorRoll(double& roll) const = 0;
  virtual bool GetSensorConfig(Config& config) = 0;
  virtual bool SetSensorConfig(const Config& config) = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  virtual void SaveConfig();
  virtual void LoadConfig();
  virtual void PopulateComboSensorOrientation();
  virtual void OnButtonTitle() {}
  virtual void OnButtonSetPitch();
  virtual void OnButtonSetRoll();
  virtual void OnEnChangeEditSensorPitch();
  virtual void OnEnChangeEditSensorRoll();
  virtual void OnEnChangeEditSensorPitchOffset();
  virtual void OnEnChangeEditSensorRollOffset();
  virtual void OnDestroy();
  virtual void OnButtonOk();
  virtual void OnButtonCancel();
  virtual void OnSelendokComboOrientation();
  virtual void OnSelendokComboFilterLevel();
  virtual void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  inclinometerdlg::CalibrationControls m_c;

  // For a subclass that derives an offset itself: the change to the configured offset that OK
  // (or a change of orientation or filter) stores, as a typed true angle would set it, and the
  // refresh of an edit after its value was set.
  void SetPendingPitchOffset(double change) { m_pendingPitch = change; }
  void SetPendingRollOffset(double change) { m_pendingRoll = change; }
  void Redisplay(CQuantityEdit& edit);

private:
  enum class Axis { Pitch, Roll };
  void ToggleControlsEnabled(bool on);
  void ToggleSet(Axis axis);
  void TrueAngleTyped(Axis axis);
  void OffsetTyped(Axis axis);
  bool m_bSetPitch = false;
  bool m_bSetRoll = false;
  double m_pendingPitch = 0.0;
  double m_pendingRoll = 0.0;
  bool m_bOrientationGuard = false;
  bool m_bFilterGuard = false;
  bool m_bActive = false;
  CString m_attachedTo;
  CCriticalSection m_lock;
  Config m_config;
  Config m_opening{kEmpty, kEmpty, kEmpty, -1};
  bool m_bEnabled = true;
  bool m_writing = false;
};

class CVendrakInclinometerCalibrationDlg : public CInclinometerCalibrationDlg {
public:
  CVendrakInclinometerCalibrationDlg(vendrak::CInclinometerSensor& sensor, CString title, CWnd* parent,
                                     UINT centreControlId);

  bool IsOnline() const override;
  const std::string& GetType() const override;
  unsigned long GetNodeID() const override;
  unsigned long GetSensorID() const override;
  unsigned long GetSerialNumber() const override;
  bool GetSensorPitch(double& pitch) const override;
  bool GetSensorRoll(double& roll) const override;
  bool GetSensorConfig(Config& config) override;
  bool SetSensorConfig(const Config& config) override;

protected:
  void PopulateComboSensorOrientation() override;

private:
  vendrak::CInclinometerSensor& m_sensor;
};
