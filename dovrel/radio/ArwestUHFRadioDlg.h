// CArwestUHFRadioDlg: the Arwest UHF radio's set-up dialog. Once connected (the connect also
// reads the radio's channel map) it offers the map's channels with their frequencies, the air
// protocols (the base ones only behind a receiver that can be a base), the powers up to the
// radio's highest power code, modulation, FEC, scrambling, link rate and the repeater flag,
// keeps them consistent with the chosen protocol, and writes them on "Set" before moving the
// radio to this side's port rate and saving.
#pragma once

#include "dovrel/radio/RadioCommandDlg.h"

class CArwestUHFComms;

class CArwestUHFRadioDlg : public CRadioCommandDlg {
public:
  static constexpr UINT IDD = 15002;
  static constexpr UINT kChannelLabel = 16026;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kProtocolLabel = 16228;
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kModulationLabel = 16189;
  static constexpr UINT kModulation = 15286;
  static constexpr UINT kFECLabel = 16067;
  static constexpr UINT kFEC = 15267;
  static constexpr UINT kPowerLabel = 16220;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kScramblingLabel = 16264;
  static constexpr UINT kScrambling = 15304;
  static constexpr UINT kLinkRateLabel = 16159;
  static constexpr UINT kLinkRate = 15278;
  static constexpr UINT kRepeater = 15245;

  // The air protocols' values.
  static constexpr int kSimplexRover = 1;
  static constexpr int kSimplexBase = 2;
  static constexpr int kModulationDBPSK = 1;

  CArwestUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CArwestUHFRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                     CProgressCtrl* outsideProgress);

  // A channel's frequency in MHz: 410 MHz for channel 1, 6.25 kHz apart.
  static double ChannelFrequency(int channel);

  void DoDataExchange(CDataExchange* pDX) override;

protected:
  afx_msg void OnCbnSelchangeComboProtocol();
  afx_msg void OnCbnSelchangeComboModulation();
  DECLARE_MESSAGE_MAP()

  UINT ConnectMessage() const override { return kArwestConnectMessage; }
  CString DialogTitle() const override { return L"Digital UHF Configuration"; }
  CString ChannelFailureText() const override { return L"Cannot create ArwestUHFComms Object"; }
  std::unique_ptr<CRadioCommandChannel> CreateChannel() override;
  bool MovesButtonsOnWideDisplay() const override { return true; }
  void SetCaptions() override;
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;

private:
  CArwestUHFComms& Comms() const;
  void FillChannelsFromMap();
  void FillModulation(bool simplex, bool dbpsk);
  void RebuildLinkRates();
  int SelectedProtocol();

  VU21ComboBox m_channel;
  VU21ComboBox m_protocol;
  VU21ComboBox m_modulation;
  VU21ComboBox m_fec;
  VU21ComboBox m_power;
  VU21ComboBox m_scrambling;
  VU21ComboBox m_linkRate;
  CButton m_repeater;
};
