// The tolerance within which the current TIN's duplicate points are merged, in metres; empty
// when the dialog opens. 0 is accepted, a negative value is refused.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "velmora/dialogs/SingleValueDlg.h"

class CConsolidateTINPointsDlg : public CSingleValueDlg {
public:
  CConsolidateTINPointsDlg();

  CHorizontalDistanceEdit m_edit;

protected:
  VU21Edit& ValueEdit() override { return m_edit; }
  double& EditValue() override { return m_edit.m_value; }
  void ExchangeValue(CDataExchange* pDX) override;
};
