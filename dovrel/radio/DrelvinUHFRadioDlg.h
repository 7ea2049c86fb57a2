// CDrelvinUHFRadioDlg: the small UHF correction radio's configuration dialog. It reads the
// radio's channel list and its channel, power, FEC, FCS, scrambler, protocol and modulation,
// lets the user change them and writes them back with "Set". It works in one of two roles: the
// receive role shows and writes the receive channel and leaves the power alone (its list
// disabled); the transmit role shows the transmit channel and writes the power too. A channel
// whose table entry is a transmit channel is written as receive and transmit channel.
//
// The protocol decides the modulations offered and whether the scrambler may be changed: the
// maker's own protocols DQPSK; PDL GMSK or 4FSK; the Satel protocols 4FSK with the scrambler off;
// TrimTalk GMSK with the scrambler on. Every list item carries its value as item data, which is
// what is written and what a read selects (the first item with it).
#pragma once

#include "dovrel/radio/RadioSetupDlg.h"

class CDrelvinUHFComms;

class CDrelvinUHFRadioDlg : public CRadioSetupDlg {
public:
  static constexpr UINT IDD = 16446;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kModulation = 15286;
  static constexpr UINT kFec = 15267;
  static constexpr UINT kPower = 15294;
  static constexpr UINT kScrambler = 15304;
  static constexpr UINT kFcs = 15263;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kConnect = 0x8018;

  CDrelvinUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress,
                      bool transmitRole = false);
  CDrelvinUHFRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio, CProgressCtrl* progress,
                      bool transmitRole = false);
  ~CDrelvinUHFRadioDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  // Puts the dialog into the transmit role.
  void setIsTXConfig() { m_transmitRole = true; }
  bool IsTXConfig() const { return m_transmitRole; }

protected:
  afx_msg LRESULT OnDrelvinUHFConnect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCbnSelchangeComboProtocol();
  DECLARE_MESSAGE_MAP()

  void OnOK() override;
  CString DialogTitle() const override { return L"Drelvin UHF Configuration"; }
  CString LinkFailureText() const override { return L"Cannot create DrelvinUHFComms Object"; }
  std::unique_ptr<CRadioSetupLink> CreateLink() override;
  void SetCaptions() override;
  void FillCombos() override;
  UINT ConnectMessage() const override { return kConnect; }
  void ReadSettings() override;
  void WriteSettings() override;
  void ConnectFailed() override;

  // The protocol's modulations and scrambler (also run when a protocol is chosen).
  void ApplyProtocolRule();

private:
  CDrelvinUHFComms& Link() const;
  void Status(const CString& text, bool show);

  VU21ComboBox m_channel;
  VU21ComboBox m_protocol;
  VU21ComboBox m_modulation;
  VU21ComboBox m_fec;
  VU21ComboBox m_power;
  VU21ComboBox m_scrambler;
  VU21ComboBox m_fcs;
  bool m_transmitRole = false;
};
