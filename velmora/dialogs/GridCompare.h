// CGridCompare ("Grid Volume Comparison"): the result of comparing the current grid with
// another: both names and the cut and fill volumes before and after, in the volume unit with no
// decimals. Both buttons just close it.
#pragma once

#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CGridCompare : public CDialog {
public:
  explicit CGridCompare(CWnd* parent = nullptr);

  // Set by the opener before DoModal; volumes in cubic metres.
  CString m_currentName;
  CString m_comparedName;
  double m_cutBefore = 0.0;
  double m_fillBefore = 0.0;
  double m_cutAfter = 0.0;
  double m_fillAfter = 0.0;
  // The unit system of the volumes (the shared instance unless the opener sets one).
  CQuantityUnits* m_pUnits = nullptr;

  // A volume as the dialog shows it.
  static CString VolumeText(const CQuantityUnits& units, double cubicMetres);

protected:
  BOOL OnInitDialog() override;
};
