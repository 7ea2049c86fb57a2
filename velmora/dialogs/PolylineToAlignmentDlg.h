// The parameters of turning the selected polylines into a new alignment: its name and the
// distance within which the ends of several polylines count as connected.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CPolylineToAlignmentDlg : public CDialog {
public:
  explicit CPolylineToAlignmentDlg(CQuantityUnits* units, CWnd* parent = nullptr);
  ~CPolylineToAlignmentDlg() override;

  // Set before DoModal (the tolerance in metres), read after OK.
  CNameEdit m_name;
  CHorizontalDistanceEdit m_tolerance;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CQuantityUnits* m_units;
};
