// The result pages of the implement calibration wizard. Each activation (and Reset) runs the
// sheet's calculation and shows what it gave for the user to check and correct; the values on
// the page when it is destroyed go back into the sheet, from which the machine reads them after
// Finish.
//   CImplementCalibrateResultDlg        one sensor's offsets and the implement's width or length;
//   CImplementCalibrateTrackResultsDlg  (ImplementCalibrateTrackResultsDlg.h) the tracks.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"

class CImplementCalibrateWizard;
class VU21BitmapButton;

// Which offsets a result page shows.
enum ImplementResultKind : int {
  implresult_Left = 1,
  implresult_Right = 2,
  implresult_Rear = 3,
  implresult_Front = 4,
  implresult_Front2 = 5,
};

class CImplementCalibrateResultDlg : public CWizardPage {
public:
  CImplementCalibrateResultDlg(int kind, int pageIndex);
  ~CImplementCalibrateResultDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateWizard* m_sheet = nullptr; // not owned
  int m_kind;
  int m_pageIndex;
  CVerticalDistanceEdit m_above;
  CHorizontalDistanceEdit m_ahead;
  CHorizontalDistanceEdit m_right;
  CHorizontalDistanceEdit m_width;

  VU21BitmapButton* ResetButton() const { return m_reset; }
  // Kinds 2, 4 and 5 show the right sensor's offsets, all others the left one's.
  bool ShowsRightSensor() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnReset();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void LoadFromSheet();
  VU21BitmapButton* m_reset = nullptr;
};
