// CPlanePlanViewOptionsDlg ("Plan view"): the page that sets how planes are drawn in plan,
// whether their main-fall and cross-fall grid lines are drawn, with which spacing and
// orientation, and whether their boundary is drawn. The opener sets the five values before the
// sheet runs and reads them back after OK. With grid lines on, leaving the page refuses an empty
// or negative spacing (0 is taken) and an empty orientation with "Null value not allowed".
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"

class CQuantityUnits;

class CPlanePlanViewOptionsDlg : public CPropertyPage {
  DECLARE_DYNCREATE(CPlanePlanViewOptionsDlg)
public:
  CPlanePlanViewOptionsDlg();
  ~CPlanePlanViewOptionsDlg() override;

  // 0 or 1.
  int m_showGridLines = 0;
  int m_showBoundary = 0;
  // A horizontal distance and a bearing (radians); 2e-308 when unset.
  double m_gridInterval;
  double m_gridOrientation;
  CQuantityUnits* m_pUnits = nullptr;

  CHorizontalDistanceEdit m_intervalEdit;
  CBearingEdit m_orientationEdit;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
};
