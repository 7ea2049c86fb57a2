// CVerevedodAdvancedMoreDlg: the small "Advanced Valve Settings" dialog the CAN machine
// controllers open from their menu, where the operator chooses the controller's switch input --
// the switch device or "CAN Input" -- and can open the advanced settings dialog attached to it.
// After OK the controller reads the choice back from FirstInput.
//
// UI thread only. The more dialog belongs to the creator.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

class CDialog;
class VU21BitmapButton;

class CVerevedodAdvancedMoreDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15000;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kInput = 15318, kMore = 15062;
  static constexpr UINT_PTR kTimer = 60;
  static constexpr UINT kTimerMs = 100;

  // `firstInput`: the first item (the switch device) is chosen, else "CAN Input"; `firstLabel`:
  // the first item reads "SIMPLE", else "SMARTKNOB".
  CVerevedodAdvancedMoreDlg(bool firstInput, bool firstLabel, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CVerevedodAdvancedMoreDlg() override;

  void SetMoreDialog(CDialog* more) { m_more = more; }
  // The choice after OK: true for the switch device.
  bool FirstInput() const { return m_firstInput; }

  VU21ComboBox& Input() { return m_input; }
  VU21BitmapButton* Button(UINT id) const;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnMore();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_input;
  VU21BitmapButton* m_moreButton = nullptr;
  CDialog* m_more = nullptr;
  bool m_firstInput;
  bool m_firstLabel;
};
