// CNumericKeypad: the on-screen keypad for numbers (template 10009): digits, point, minus, "/",
// backspace and an optional spin control over a one-line edit.
//
// Each key puts the focus on the keypad's edit and sends its key through the window system's
// input queue (keybd_event), so that the edit itself inserts the character, deletes on backspace
// and keeps its caret. The caller sets m_text, runs DoModal and reads m_text back on IDOK.
// Refused input is prevented, never reported: hidden keys, the minus and point keys of a hardware
// keyboard neutralised when not allowed, the digits-only style of the edit.
#pragma once

#include "pemrin/GenericDlg.h"

class CNumericKeypad : public VU21GenericDlg {
public:
  // divideKeyShow is a show command for the "/" key (0 hides it). A spin step of 0.0 hides the
  // spin control; digitsOnly lets nothing but digits and backspace into the edit.
  CNumericKeypad(CWnd* parent, double spinStep, int divideKeyShow, bool allowMinus, bool allowPoint,
                 bool digitsOnly);
  ~CNumericKeypad() override;

  CString m_text;
  // The leading number of m_text as the C library reads it; 0 when it holds none, and when the
  // reader takes it as not a number or infinite ("nan", "inf", "1e400"), which no value is.
  double TypedNumber() const;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  void SendChar(UINT ch);
  afx_msg void OnButt0();
  afx_msg void OnButt1();
  afx_msg void OnButt2();
  afx_msg void OnButt3();
  afx_msg void OnButt4();
  afx_msg void OnButt5();
  afx_msg void OnButt6();
  afx_msg void OnButt7();
  afx_msg void OnButt8();
  afx_msg void OnButt9();
  afx_msg void OnButtBack();
  afx_msg void OnButtDivided();
  afx_msg void OnButtMinus();
  afx_msg void OnButtPoint();
  afx_msg void OnButtShift();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnDeltaposSpin1(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CEdit m_edit;
  CSpinButtonCtrl m_spin;
  CButton m_divideKey;
  CButton m_minusKey;
  CButton m_pointKey;
  CButton m_extraKey;

private:
  double m_spinStep;
  int m_divideKeyShow;
  bool m_allowMinus;
  bool m_allowPoint;
  bool m_digitsOnly;
};
