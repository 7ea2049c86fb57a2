// CWirtgenMainSlopeCalibrateDlg: calibrates the left and right main-slope (long-slope) sensors of
// a Wirtgen machine by taking their present readings as level. It shows each sensor's reading
// less its offset, in degrees, ten times a second; OK gives every sensor that has a valid reading
// the offset that makes it read 0; Cancel changes nothing. Either sensor may be missing; its
// field then keeps "Static".
#pragma once

#include "pemrin/GenericDlg.h"

class CSlopeSensor;

class CWirtgenMainSlopeCalibrateDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15103;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kPrompt = 16273;
  static constexpr UINT kRawValues = 16236;
  static constexpr UINT kLeftLabel = 16155;
  static constexpr UINT kRightLabel = 16250;
  static constexpr UINT kLeftValue = 16156;
  static constexpr UINT kRightValue = 16251;
  static constexpr UINT_PTR kTimer = 1;
  static constexpr UINT kTimerPeriodMs = 100;

  CWirtgenMainSlopeCalibrateDlg(CSlopeSensor* left, CSlopeSensor* right, CWnd* parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // IDOK or IDCANCEL once the dialog was closed, else 0.
  int Result() const { return m_result; }

protected:
  // Enter and the close box come here: the same as the buttons.
  void OnOK() override { OnBnClickedButtonOk(); }
  void OnCancel() override { OnBnClickedButtonCancel(); }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnBnClickedButtonOk();
  afx_msg void OnBnClickedButtonCancel();
  DECLARE_MESSAGE_MAP()

private:
  // The reading of a present sensor with a valid slope; false otherwise.
  static bool Reading(CSlopeSensor* sensor, double& slope);
  void ShowReading(CSlopeSensor* sensor, UINT id);
  static void Calibrate(CSlopeSensor* sensor);

  CSlopeSensor* m_left;
  CSlopeSensor* m_right;
  int m_result = 0;
};
