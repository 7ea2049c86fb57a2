// The blade IMU alignment sheet for machines on the control box: the box measures the IMU's
// mounting angle itself while the operator pitches the blade fully forward and backward in its
// alignment mode, and reports the new angle offset in its sensor data shortly after it leaves the
// mode. The sheet leads through those steps, shows the result beside the blade slope, rotation
// and mainfall, keeps it on Finish and sends the previous offset back on a confirmed cancel.
//
// Three pages at fixed positions: instructions (0), measuring (1), result (2). UI thread only:
// the box's own threads fill its sensor data, which the sheet copies on each read.
#pragma once

#include "dovrel/kordel/KordelPackets.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

class CKordel;
class CRotationSensor;
class CSlopeSensor;
class VU21BitmapButton;

class CCalibrateMG2IMUAlignWizard : public CWizardSheet {
public:
  // None is owned.
  CCalibrateMG2IMUAlignWizard(CKordel* system, CSlopeSensor* slope, CSlopeSensor* mainfall,
                              CRotationSensor* rotation);
  ~CCalibrateMG2IMUAlignWizard() override;

  // The measuring page's poll period (200 ms) and its limit (4000 ms); tests set them.
  static UINT PollPeriod();
  static UINT PollLimit();
  static void SetPollTiming(UINT periodMs, UINT limitMs);

  // The IMU angle offset of the sensor data and its status word.
  static double AlignmentOffsetOf(const kordel_SensorData& data) { return data.imuValue4; }
  static unsigned StatusOf(const kordel_SensorData& data) { return data.imuStatus; }

  // Saves the box's current offset and puts the box into its alignment mode.
  void BeginMeasuring();
  // Takes the box out of its alignment mode.
  void EndMeasuring();
  // Reads the sensor data; whether the box reports the alignment as finished.
  bool MeasurementFinished();
  // Reads the sensor data into m_sensorData.
  void ReadSensorData();
  // Takes the box out of its alignment mode and sends it the saved offset; with `ask`, only after
  // the user confirmed. A box that does not accept the offset is reported, and the user chooses
  // to send it again or to close without it. Whether the sheet may close.
  bool Restore(bool ask);

  CKordel* m_pSystem;
  kordel_SensorData m_sensorData;
  CSlopeSensor* m_pSlopeSensor;
  CSlopeSensor* m_pMainfallSensor;
  CRotationSensor* m_pRotationSensor;
  double m_savedAlignmentOffset = 0.0;
  VU21BitmapButton* m_pSheetButton = nullptr; // the builder's; not owned
};

// The picture both instruction pages draw.
class CCalibrateMG2IMUAlignPicturePage : public CWizardPage {
  DECLARE_DYNAMIC(CCalibrateMG2IMUAlignPicturePage)
public:
  CCalibrateMG2IMUAlignWizard* m_pSheet = nullptr; // not owned

protected:
  CCalibrateMG2IMUAlignPicturePage(UINT templateId, UINT bitmap);
  void InitialisePicture();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  UINT m_bitmap;
  implcal::CCalibrationPicture m_picture;
};

class CCalibrateMG2IMUAlignInstructionsDlg : public CCalibrateMG2IMUAlignPicturePage {
  DECLARE_DYNCREATE(CCalibrateMG2IMUAlignInstructionsDlg)
public:
  CCalibrateMG2IMUAlignInstructionsDlg();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // Nothing has been changed yet: the sheet may close.
  BOOL OnWizardCancel() override;
};

class CCalibrateMG2IMUAlignInstructions2Dlg : public CCalibrateMG2IMUAlignPicturePage {
  DECLARE_DYNCREATE(CCalibrateMG2IMUAlignInstructions2Dlg)
public:
  CCalibrateMG2IMUAlignInstructions2Dlg();
  BOOL OnInitDialog() override;
  // Puts the box into its alignment mode.
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // Takes the box out of the mode and waits, on the page's timers, for its result.
  LRESULT OnWizardNext() override;
  // Restores after asking; the sheet closes only when the restore went ahead.
  BOOL OnWizardCancel() override;
  // The box reported its result: on to the result page.
  virtual void MeasurementDone();

  bool m_bMeasuring = false;

protected:
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  void StopTimers();
};

// A signed degrees edit with two decimals.
class CAlignmentOffsetEdit : public CSignedAngleDegreesEdit {
public:
  CAlignmentOffsetEdit() { m_precision = 2; }
};

class CCalibrateMG2IMUAlignCompletedDlg : public CWizardPage {
  DECLARE_DYNCREATE(CCalibrateMG2IMUAlignCompletedDlg)
public:
  CCalibrateMG2IMUAlignCompletedDlg();
  BOOL OnInitDialog() override;
  // Shows the readings and the box's new offset; warns when the blade did not move.
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // The box keeps the offset it computed.
  BOOL OnWizardFinish() override;
  BOOL OnWizardCancel() override;
  BOOL OnQueryCancel() override;

  CCalibrateMG2IMUAlignWizard* m_pSheet = nullptr; // not owned
  CPercentGradeEdit m_slope;
  CSignedAngleDegreesEdit m_rotation;
  CPercentGradeEdit m_mainfall;
  CAlignmentOffsetEdit m_offset;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  // Set when the page ends the sheet itself after a restore: the cancel then asks nothing.
  bool m_bEnding = false;
};
