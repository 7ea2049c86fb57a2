// The elevation shift of the selected points or of the current TIN, in metres; 0 when the dialog
// opens. Any set value, negative too, is accepted.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "velmora/dialogs/SingleValueDlg.h"

class CAdjustElevationsDlg : public CSingleValueDlg {
public:
  CAdjustElevationsDlg();

  CVerticalDistanceEdit m_edit;

protected:
  VU21Edit& ValueEdit() override { return m_edit; }
  double& EditValue() override { return m_edit.m_value; }
  void ExchangeValue(CDataExchange* pDX) override;
};
