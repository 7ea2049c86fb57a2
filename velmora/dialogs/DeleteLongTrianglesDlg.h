// The edge length above which the current TIN's triangles are deleted, in metres; the opener
// gives the length used last. 0 is accepted, a negative value is refused.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "velmora/dialogs/SingleValueDlg.h"

class CDeleteLongTrianglesDlg : public CSingleValueDlg {
public:
  CDeleteLongTrianglesDlg();

  CHorizontalDistanceEdit m_edit;

protected:
  VU21Edit& ValueEdit() override { return m_edit; }
  double& EditValue() override { return m_edit.m_value; }
  void ExchangeValue(CDataExchange* pDX) override;
};
