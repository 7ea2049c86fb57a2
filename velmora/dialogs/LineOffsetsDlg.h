// The offsets of the copy of the selected polyline: sideways (to the right of its direction for
// a positive value) and up.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CLineOffsetsDlg : public CDialog {
public:
  explicit CLineOffsetsDlg(CQuantityUnits* units, CWnd* parent = nullptr);
  ~CLineOffsetsDlg() override;

  // Metres; both start at 0 and are read after OK.
  CHorizontalDistanceEdit m_horizontal;
  CVerticalDistanceEdit m_vertical;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CQuantityUnits* m_units;
};
