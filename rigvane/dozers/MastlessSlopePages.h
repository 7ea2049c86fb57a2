// CMastlessSlopeCalibrationDlg: a page of the mastless calibration sheet that calibrates one blade
// slope sensor against the slope the operator measured with a digital level. While "Set" is off
// the value shows the sensor's live slope; while it is on, every value the operator enters (typed
// or stepped with the knob) is handed to the sensor as the true slope, and the sensor calibrates
// itself from it, from "Set" on until "Set" off or until the page is left.
//
// The slope calibration sheet uses it twice: for the blade cross-slope sensor (first page, with
// the square-blade confirmation and the receiver) and for the blade mainfall sensor (last page).
// The page conventions (buttons, moves, live timer, "Set", knob) are MastlessCalibrationPage.h's.
#pragma once

#include "rigvane/dozers/MastlessCalibrationPage.h"

class CGPS;
class CSlopeSensor;

class CMastlessSlopeCalibrationDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13152;
  static constexpr UINT kValue = 13459;
  static constexpr UINT kLabel = 14128;

  // `secondText` is kept and not shown.
  CMastlessSlopeCalibrationDlg(CSlopeSensor* sensor, CString title, CString text, CString secondText, CString label,
                               UINT bitmapId, int index, bool last);
  ~CMastlessSlopeCalibrationDlg() override;

  CSlopeSensor* Sensor() const { return m_pSensor; }
  const CString& SecondText() const { return m_strSecondText; }
  const CString& Label() const { return m_strLabel; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  // Set by the launcher on the first page of the slope sheet: "Set" first asks that the blade is
  // square and tells the receiver to capture that position.
  bool m_bSquareBladeConfirmation = false;
  CGPS* m_pGPS = nullptr;
  CMastlessSlopeEdit m_value;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLiveTick() override;
  bool BeginEditing() override;
  void EndEditing() override;
  CWnd* ValueEdit() override { return &m_value; }
  CAngleEdit* KnobEdit() override { return &m_value; }

  afx_msg void OnValueChange();
  DECLARE_MESSAGE_MAP()

private:
  // The sensor's calibration ends whenever the page is left, "Set" on or not.
  void StopSensorCalibration();

  CSlopeSensor* m_pSensor;
  CString m_strSecondText;
  CString m_strLabel;
};
