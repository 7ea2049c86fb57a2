// CExcavatorBucketCalTiltVendrakDlg: calibrates the tilt sensor of a tilting bucket that hangs
// on the control box's sensor hub. It is the hub inclinometer calibration dialog with two
// changes: the pitch it shows is the bucket's angle worked out from the stick and bucket
// inclinometers (through the attachment's geometry) instead of the tilt sensor's own pitch, and
// the tilt sensor's pitch stands for its roll; and each "Set" mode is first guarded by an
// instruction box which, confirmed, zeroes the value for the user (the offset becomes minus the
// present reading).
//
// The records are read only and, like the sensor, belong to the caller. The stick and bucket
// inclinometers are looked up in the hub's sensor factory by the records' node ids when the
// machine's sensor input is "Vendrak"; with any other input there are none and the dialog is
// never online. No page opens the dialog; its caller reads TiltConfig and the base's
// configuration after the run.
//
// UI thread only (the base's 100 ms timer reads the sensors).
#pragma once

#include "dovrel/dialogs/InclinometerCalibrationDlg.h"
#include "pemrin/machinefile/XMLBoomRecords.h"

namespace vendrak {
class CInclinometerSensor;
class CSensorFactory;
} // namespace vendrak

class CExcavatorBucketCalTiltVendrakDlg : public CVendrakInclinometerCalibrationDlg {
public:
  static constexpr UINT kCaption = 13616;
  static constexpr UINT kPitchDualAxis = 13051;
  static constexpr UINT kPitchSingleAxis = 13052;
  static constexpr UINT kRollSingleAxis = 13053;
  // Attachment flag: the tilt sensor measures both axes.
  static constexpr WORD kDualAxisTilt = 0x0002;
  // Excavator flag: the bucket sensor sits on the bucket linkage.
  static constexpr WORD kDogbone = 0x0001;

  CExcavatorBucketCalTiltVendrakDlg(CString title, vendrak::CInclinometerSensor& tilt, const XMLExcavator& excavator,
                                    const XMLExcavatorAttachment& attachment, CString sensorInput, CWnd* parent,
                                    UINT centreControlId);

  // The hub the stick and bucket inclinometers are looked up in; the process's factory unless
  // a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  double TiltConfig() const { return m_tiltConfig; }

  bool IsOnline() const override;
  bool GetSensorPitch(double& pitch) const override;
  bool GetSensorRoll(double& roll) const override;

  vendrak::CInclinometerSensor* GetBucketInclinometer() const;
  vendrak::CInclinometerSensor* GetStickInclinometer() const;
  double GetBucketAngle() const;
  // The instructions; each returns whether it has been shown (confirmed) now or before.
  bool DisplayPitchMessage();
  bool DisplayRollMessage();

  // For the tests.
  bool PitchInstructionShown() const { return m_pitchShown; }
  bool RollInstructionShown() const { return m_rollShown; }
  bool SingleAxis() const { return m_singleAxis; }

protected:
  void OnButtonSetPitch() override;
  void OnButtonSetRoll() override;
  void OnEnChangeEditSensorPitch() override;
  void OnEnChangeEditSensorRoll() override;

private:
  vendrak::CInclinometerSensor* HubInclinometer(const XMLInclinometer& record) const;
  // The bucket's angle as the pitch the dialog shows, before any offset.
  double BucketPitch() const;

  vendrak::CInclinometerSensor& m_tilt;
  const XMLExcavator& m_excavator;
  const XMLExcavatorAttachment& m_attachment;
  CString m_sensorInput;
  vendrak::CSensorFactory* m_factory = nullptr;
  double m_tiltConfig = 0.0;
  bool m_singleAxis;
  bool m_pitchShown = false;
  bool m_rollShown = false;
};
