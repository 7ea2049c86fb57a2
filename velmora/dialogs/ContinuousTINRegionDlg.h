// The largest grade change between adjoining triangles of a continuous TIN region (a slope
// angle); the opener gives the stored setting. 0 is accepted, a negative value is refused.
#pragma once

#include "pemrin/GradeEdit.h"
#include "velmora/dialogs/SingleValueDlg.h"

class CContinuousTINRegionDlg : public CSingleValueDlg {
public:
  CContinuousTINRegionDlg();

  CGradeEdit m_edit;

protected:
  VU21Edit& ValueEdit() override { return m_edit; }
  double& EditValue() override { return m_edit.m_value; }
  void ExchangeValue(CDataExchange* pDX) override;
};
