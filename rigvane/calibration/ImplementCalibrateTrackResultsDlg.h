// The track result page of the implement calibration wizard: up to four rows, each an ahead and
// a side value of one track, laid out by the machine's track arrangement. Tracks 1 and 3 are
// measured from the left edge, 2 and 4 from the right; rows show distances ahead or behind and
// outwards, so some values are shown negated (an unset value stays unset).
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"

class CImplementCalibrateWizard;
class VU21BitmapButton;

class CImplementCalibrateTrackResultsDlg : public CWizardPage {
public:
  CImplementCalibrateTrackResultsDlg(int bitmapId, int pageIndex);
  ~CImplementCalibrateTrackResultsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateWizard* m_sheet = nullptr; // not owned
  int m_bitmapId;
  int m_pageIndex;
  CLengthEdit m_ahead[4];
  CLengthEdit m_side[4];
  bool m_fourTracks = true;
  bool m_thirdTrackRight = false;
  bool m_trackTwoAtRear = false;
  bool m_threeTracks = false;
  bool m_thirdSideIsRight = false;

  VU21BitmapButton* ResetButton() const { return m_reset; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnReset();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ResetLabels();
  void ApplyLayout();
  void ShowRow(int row, bool show);
  void LoadRows();
  void WriteRows();
  VU21BitmapButton* m_reset = nullptr;
};
