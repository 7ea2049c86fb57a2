// CFeetMetersConversionDlg asks for the scale factor of a feet/metres conversion of the current
// TIN or of the selection: chosen as a target distance unit (the factor that makes the numbers
// shown in the current display unit the same numbers in the target unit, shown with seven
// decimals) or typed after "Custom scale factor". The opener reads m_factor after OK; a factor of
// 0, or a text that is not a finite number, is refused.
#pragma once

#include "pemrin/UnitCombos.h"
#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CFeetMetersConversionDlg : public CDialog {
public:
  CFeetMetersConversionDlg();
  ~CFeetMetersConversionDlg() override;

  double m_factor = 1.0;
  // The application's unit system (the shared instance unless the opener sets one).
  CQuantityUnits* m_pUnits = nullptr;

  CHorizontalDistanceUnitsCombo m_currentUnits, m_targetUnits;
  CEdit m_factorEdit;

  // The item index of "Custom scale factor" in the target list (after the unit system's units).
  int CustomItem() const;
  // The private unit system while the dialog is open (null otherwise).
  CQuantityUnits* PrivateUnits() const { return m_pPrivateUnits; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnTargetSelected();
  DECLARE_MESSAGE_MAP()

private:
  // Enables the factor edit for the custom item only, else shows the target unit's factor.
  void ApplyTarget();

  CQuantityUnits* m_pPrivateUnits = nullptr;
  int m_customItem = -1;
};
