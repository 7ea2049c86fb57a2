// VU21CheckBox and VU21RadioButton: the check box and radio button of the control set. Both take
// part in the supervisor lock of the unit system:
//   - while the supervisor sets locks (dialog lockdown), a click locks or unlocks the control
//     instead of changing it, and a locked control shows red behind its text;
//   - otherwise a locked control ignores clicks and shows grey text (the check box lets the
//     logged-on supervisor through; the radio button does not);
//   - a double click is swallowed, so a quick double tap changes the control once.
// The dialog exchanges the check state itself (DDX_Check, DDX_Radio).
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"

class CDataExchange;
class CQuantityUnits;

class VU21CheckBox : public CButton {
  DECLARE_DYNCREATE(VU21CheckBox)
public:
  VU21CheckBox();
  ~VU21CheckBox() override;

  // The framework's; the lock does not disable a check box.
  virtual void EnableWindow(BOOL bEnable);
  // Repaints in the colours of the current lock state.
  virtual void Refresh();
  virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  CQuantityUnits* m_pUnits;
  int m_nCtrlID = 0;
  HWND m_hDialog = nullptr;
  CBrush m_brRed;
  COLORREF m_clrRed = 0x0000FF;

protected:
  // The press rule; true when the press goes on to the button.
  bool OnVerifyLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  bool IsLocked() const;
  DECLARE_MESSAGE_MAP()
};

class VU21RadioButton : public CButton {
  DECLARE_DYNCREATE(VU21RadioButton)
public:
  VU21RadioButton();
  ~VU21RadioButton() override;

  virtual void Refresh();
  // The framework's; locks do not change it.
  virtual void EnableWindow(BOOL bEnable);
  virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  CQuantityUnits* m_pUnits;
  UINT m_nCtrlID = 0;
  HWND m_hDialog = nullptr;
  CBrush m_brLock;
  COLORREF m_clrLock = RGB(255, 0, 0);

protected:
  bool OnVerifyLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  bool IsLocked() const;
  DECLARE_MESSAGE_MAP()
};

void DDX_V21CheckBoxControl(CDataExchange* pDX, int nIDC, VU21CheckBox& rControl);
void DDX_V21RadioButtonControl(CDataExchange* pDX, int nIDC, VU21RadioButton& rControl);
