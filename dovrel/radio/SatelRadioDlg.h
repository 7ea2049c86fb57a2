// The configuration dialogs on the three-row template of the SL-command radios:
// CSatelRadioDlg (the Satel 3AS and M3 radios: FCS mode, frequency from the channel list the
// radio reports, output power; with FCS "Master" or "Slave" the frequency combo is disabled,
// yet its selection is still written on "Set") and, on the same rows, the Bolvarn dialog
// (BolvarnRadioDlg.h).
#pragma once

#include "dovrel/radio/RadioSetupDlg.h"

class CSatelComms;

// The three rows of template 15082: a first combo (FCS or protocol), the frequency and the
// power, each with its caption.
class CSatelRowsDlg : public CRadioSetupDlg {
public:
  static constexpr UINT IDD = 15082;
  static constexpr UINT kFirst = 15263;
  static constexpr UINT kFrequency = 15289;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kFirstCaption = 16063;
  static constexpr UINT kFrequencyCaption = 16197;
  static constexpr UINT kPowerCaption = 16220;

  ~CSatelRowsDlg() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  CSatelRowsDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CSatelRowsDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* outsideProgress);

  // Appends the frequency item of `count` hundreds of Hz ("%.5f Mhz"), selected when it lies
  // within 1 Hz / 1000 of `current` MHz.
  void AddFrequency(DWORD count, double current);
  // The three captions.
  void SetRowCaptions(const wchar_t* first);
  // The frequency written on "Set", with its failure message.
  void WriteFrequency(const std::function<int(double)>& set);

  VU21ComboBox m_first;
  VU21ComboBox m_frequency;
  VU21ComboBox m_power;
};

class CSatelRadioDlg : public CSatelRowsDlg {
public:
  static constexpr UINT kFCS = kFirst;

  CSatelRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CSatelRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  ~CSatelRadioDlg() override;

protected:
  afx_msg void OnCbnSelchangeComboFcs();
  DECLARE_MESSAGE_MAP()

  CString DialogTitle() const override { return L"Satel Configuration"; }
  CString LinkFailureText() const override { return L"Cannot create SatelComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override { SetRowCaptions(L"FCS"); }
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;

private:
  CSatelComms& Link() const;
};
