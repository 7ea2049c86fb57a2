// CSingleValueDlg: the shared shape of the program's small value dialogs (adjust elevations,
// consolidate points, delete long triangles, continuous TIN region): one quantity edit in the
// application's unit system, its value set by the opener before DoModal and read after OK. OK
// refuses an empty value, and a negative one where negatives are not allowed, with "Null value
// not allowed" and stays open with the entered text.
#pragma once

#include "platform/mfc/Afx.h"

class CQuantityUnits;
class VU21Edit;

class CSingleValueDlg : public CDialog {
public:
  // The value in internal units (metres, or the slope angle of a grade); GEO_UNSET: empty.
  double m_value;
  // The application's unit system (the shared instance unless the opener sets one).
  CQuantityUnits* m_pUnits = nullptr;

protected:
  CSingleValueDlg(UINT templateId, double initialValue, bool negativeAllowed);

  // The edit of the derived dialog, its value and its data exchange.
  virtual VU21Edit& ValueEdit() = 0;
  virtual double& EditValue() = 0;
  virtual void ExchangeValue(CDataExchange* pDX) = 0;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  bool m_negativeAllowed;
};
