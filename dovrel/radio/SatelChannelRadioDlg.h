// The configuration dialogs of the channel-table radios: CSatelTR4RadioDlg (the Kesmund radio)
// and CSatelM3TR49RadioDlg (the M3-TR49, which adds the band). The user picks a channel from the
// radio's own table (its two further fields shown beside it), the protocol and FEC; on the
// M3-TR49 also the band. In the spread-spectrum band the channel, protocol and FEC controls are
// disabled, and "Set" writes the band only.
#pragma once

#include "dovrel/radio/RadioSetupDlg.h"

class CSatelChannelComms;

// What the two dialogs share.
class CSatelChannelRadioDlg : public CRadioSetupDlg {
public:
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kBand = 15251;
  static constexpr UINT kFEC = 15267;
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kChannelValue = 16028;
  static constexpr UINT kChannelValue2 = 16030;
  static constexpr UINT kChannelCaption = 16026;
  static constexpr UINT kSpacingCaption = 16027;
  static constexpr UINT kBandCaption = 16029;
  static constexpr UINT kFECCaption = 16067;
  static constexpr UINT kPowerCaption = 16220;
  static constexpr UINT kProtocolCaption = 16228;

  ~CSatelChannelRadioDlg() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  using CRadioSetupDlg::CRadioSetupDlg;

  afx_msg void OnCbnSelchangeComboChannel();
  DECLARE_MESSAGE_MAP()

  CString LinkFailureText() const override { return L"Cannot create SatelComms Object"; }
  void SetCaptions() override;
  void FillCombos() override;
  void ReadSettings() override;
  // The channel, FEC and protocol writes, with the progress between them.
  void WriteChannelSettings();
  // The M3-TR49 reads its band first.
  virtual void ReadBand() {}

  CSatelChannelComms& Link() const;

  VU21ComboBox m_channel;
  VU21ComboBox m_protocol;
  VU21ComboBox m_fec;
};

class CSatelTR4RadioDlg : public CSatelChannelRadioDlg {
public:
  static constexpr UINT IDD = 16480;

  CSatelTR4RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CSatelTR4RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  ~CSatelTR4RadioDlg() override;

protected:
  CString DialogTitle() const override { return L"Kesmund Configuration"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void WriteSettings() override { WriteChannelSettings(); }
};

class CSatelM3TR49RadioDlg : public CSatelChannelRadioDlg {
public:
  static constexpr UINT IDD = 16493;

  CSatelM3TR49RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CSatelM3TR49RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                       CProgressCtrl* outsideProgress);
  ~CSatelM3TR49RadioDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  bool SpreadSpectrum() const { return m_spreadSpectrum; }

protected:
  afx_msg void OnCbnSelchangeComboBand();
  DECLARE_MESSAGE_MAP()

  CString DialogTitle() const override { return L"M3-TR49 Configuration"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override;
  void FillCombos() override;
  void ReadBand() override;
  void WriteSettings() override;
  void CloseAfterSet() override;
  // Enables or disables the channel controls by the spread-spectrum flag.
  void UpdateUI();

private:
  // The band of the selection, -1 without one.
  int SelectedBand() const;

  VU21ComboBox m_band;
  bool m_spreadSpectrum = false;
};
