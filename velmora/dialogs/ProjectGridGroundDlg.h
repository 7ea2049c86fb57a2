// "Grid/Ground" page of the "Control points" sheet: the known grid-to-ground scale factor. The
// page shows the reciprocal of the transformation's default grid/ground scale and, when left,
// stores the reciprocal of the value shown; values from 0.9 to 1.1 (both included) pass.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/Afx.h"

namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro

class CProjectGridGroundDlg : public CPropertyPage {
public:
  CProjectGridGroundDlg();
  ~CProjectGridGroundDlg() override;

  // Given by the sheet before it runs (borrowed).
  jp_Calvoro::CStdTransform* m_pTransform = nullptr;

  VU21ComboBox m_conversion;
  CRealEdit m_scale;

  BOOL OnKillActive() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
