// CMastlessSlopeOffsetCalibrationDlg: one step of the blade rotation alignment in the mastless
// calibration sheet: the blade square to the machine (step 0), rotated fully clockwise (1) or
// rotated fully counter-clockwise (2). It shows its instruction and its picture; leaving a step
// with Next (or Finish on the last) tells the receiver to capture the blade's position, and after
// the counter-clockwise capture the offsets the receiver computed are fetched and written back.
// Back captures nothing. What the calibration produces lives in the receiver.
#pragma once

#include "rigvane/dozers/MastlessCalibrationPage.h"

class CGPS;
class CSlopeSensor;

class CMastlessSlopeOffsetCalibrationDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13198;
  enum Step : int { kSquare = 0, kClockwise = 1, kCounterClockwise = 2 };

  // The two sensors and `secondText` are kept and not used.
  CMastlessSlopeOffsetCalibrationDlg(int step, CGPS* receiver, CSlopeSensor* bladeCrossSlopeSensor,
                                     CSlopeSensor* bladeMainfallSensor, CString title, CString text,
                                     CString secondText, UINT bitmapId, int index, bool last);
  ~CMastlessSlopeOffsetCalibrationDlg() override;

  int Step() const { return m_nStep; }
  CGPS* Receiver() const { return m_pGPS; }
  const CString& SecondText() const { return m_strSecondText; }

  // Tells the receiver where the blade is for this step; after the counter-clockwise capture the
  // receiver's computed offsets are fetched and written back. False without a receiver, for an
  // unknown step, or when the receiver refused.
  virtual bool CaptureBladePosition();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

private:
  int m_nStep;
  CGPS* m_pGPS;
  CSlopeSensor* m_pBladeCrossSlopeSensor;
  CSlopeSensor* m_pBladeMainfallSensor;
  CString m_strSecondText;
};
