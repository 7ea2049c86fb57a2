// CAutoCalibrateBladeResultDlg: the page of the blade valve calibration sheet that shows one
// axis's four integer valve results after that axis's run. Each activation reads them from the
// receiver (for the slope the third becomes the integer mean of the third and fourth); the user
// may correct them, and with the link box ticked (elevation only) the third and fourth keep the
// ratio they had when read. Next hands the four values to the sheet.
//
// An empty edit is INT_MAX ("no value"): with either linked value empty the link and the ratio
// are left alone. Where the link would divide by zero (a fourth value of 0 forming the ratio, or
// a ratio of 0 giving the fourth) nothing is divided: the ratio becomes 0 and the fourth is shown
// empty; a linked value beyond the integer range is shown empty as well.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/AutoCalibrateBladeWizard.h"

#include <climits>

class CGPS;

class CAutoCalibrateBladeResultDlg : public CWizardPage {
  DECLARE_DYNCREATE(CAutoCalibrateBladeResultDlg)
public:
  static constexpr UINT IDD = 13008;
  static constexpr UINT kResult1 = 13857;
  static constexpr UINT kResult2 = 13780;
  static constexpr UINT kResult3 = 13856;
  static constexpr UINT kResult4 = 13779;
  static constexpr UINT kLink = 13253;
  static constexpr UINT kLabels[4] = {14546, 14443, 14545, 14442};
  static constexpr int kNoValue = INT_MAX;

  // For dynamic creation: no receiver, no sheet, the elevation axis.
  CAutoCalibrateBladeResultDlg();
  // `slope`: the slope axis (else elevation).
  CAutoCalibrateBladeResultDlg(CGPS* gps, bool slope, int page);
  ~CAutoCalibrateBladeResultDlg() override;

  CAutoCalibrateBladeWizard* m_pSheet = nullptr;
  CGPS* m_pGPS = nullptr;
  bool m_bSlope = false;
  int m_nPage = 0;
  int m_nResult1 = kNoValue;
  int m_nResult2 = kNoValue;
  int m_nResult3 = kNoValue;
  int m_nResult4 = kNoValue;
  // Third divided by fourth.
  double m_ratio = -1.0;
  // Set while the page writes an edit, so that edit's change notice is not taken as typing.
  bool m_bUpdating = false;

  // The tick period of the indicator's timer; a test sets it out of reach and ticks by hand.
  UINT m_timerPeriod = valve_calibration::kTickPeriod;

  CIntegerEdit m_result1Edit;
  CIntegerEdit m_result2Edit;
  CIntegerEdit m_result3Edit;
  CIntegerEdit m_result4Edit;
  VU21CheckBox m_linkBox;
  CDescriptionEdit m_indicator;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardCancel() override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnChangeThird();
  afx_msg void OnChangeFourth();

  // Third / fourth, or 0 where the fourth is 0 (no division).
  static double Ratio(int third, int fourth);
  // value / ratio and value × ratio truncated towards zero; INT_MAX (empty) where the ratio is 0
  // or the result leaves the integer range.
  static int DivideByRatio(int value, double ratio);
  static int MultiplyByRatio(int value, double ratio);
  // The slope's third value: the integer mean of third and fourth, INT_MAX when either is.
  static int SlopeThird(int third, int fourth);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  bool Linked() const;
  // Refreshes the edits from the members without taking their change notices as typing.
  void RefreshEdits();
  // Writes `value` into `edit` as the link's result.
  void WriteLinked(CIntegerEdit& edit, int value);
  void UpdateIndicator();

  int m_nIndicatorShown = -1;
  bool m_bIndicatorVisible = true;
};
