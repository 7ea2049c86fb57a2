// CAutoCalibrateFOPDTResultDlg: the receiver's first-order-plus-dead-time valve models of both
// axes in two lists (elevation and slope), one row per model entry in ascending index order:
// the index, then teta_0, teta_1, sq, dz_0, dz_1 and k_down. The dialog holds copies of the two
// tables (the step page's completion step reads them from the receiver); OK closes it.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/calibration/AutoCalibrateBladeWizard.h"

class CAutoCalibrateFOPDTResultDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13009;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kElevationList = 14041;
  static constexpr UINT kSlopeList = 14049;
  static constexpr UINT kSlopeLabel = 14650;
  static constexpr UINT kElevationLabel = 14320;
  static constexpr int kColumns = 7;

  CAutoCalibrateFOPDTResultDlg(const ValveFOPDTTable& elevation, const ValveFOPDTTable& slope,
                               CWnd* parent = nullptr, UINT option = 0);
  ~CAutoCalibrateFOPDTResultDlg() override;

  BOOL OnInitDialog() override;

  ValveFOPDTTable m_elevationFOPDT;
  ValveFOPDTTable m_slopeFOPDT;
  VU21ListCtrl m_elevationList;
  VU21ListCtrl m_slopeList;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Fill(VU21ListCtrl& list, const ValveFOPDTTable& table, int indexWidth);

  CFont m_font;
};
