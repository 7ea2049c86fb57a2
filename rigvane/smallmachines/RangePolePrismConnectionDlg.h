// CRangePolePrismConnectionDlg: the setup page after the prism page: how the controller on the
// pole reaches the instrument (a cable straight to it, its external link, the controller's
// built-in radio modem or a remote unit's radio) and the serial settings, plus whether a
// sister-brand instrument uses a remote-control channel.
//
// The choices come from a probe: an instrument of the model the file names, only asked what it
// supports and never connected. The handheld model and the instrument's port narrow the radio
// entry. The connection type is written as soon as it is chosen (the next probe reads it); the
// serial settings when the page is left.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <memory>

class CTotalStation;

class CRangePolePrismConnectionDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13165;
  static constexpr UINT kBaud = 13298;
  static constexpr UINT kDataBits = 13316;
  static constexpr UINT kStopBits = 13399;
  static constexpr UINT kParity = 13360;
  static constexpr UINT kConnectVia = 13313;
  static constexpr UINT kUseRC = 14885;
  // The connect-via entries: their string ids are their item data.
  static constexpr UINT kDirectStd = 13225;
  static constexpr UINT kDirectExtLink = 13224;
  static constexpr UINT kInbuiltModem = 13828;
  static constexpr UINT kZenn4Modem = 13837;
  static constexpr UINT kZennRemote = 13846;
  static constexpr UINT kZenn5Prefix = 13838;
  // RCChannel of an instrument without a remote-control channel.
  static constexpr int kNoRCChannel = 2147483647;

  CRangePolePrismConnectionDlg();
  ~CRangePolePrismConnectionDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // The connection differs from the one found at the last activation.
  bool ReloadRequired() override;

  // ---- Controls, for the tests ----
  VU21ComboBox& BaudCombo() { return m_baud; }
  VU21ComboBox& DataBitsCombo() { return m_dataBits; }
  VU21ComboBox& StopBitsCombo() { return m_stopBits; }
  VU21ComboBox& ParityCombo() { return m_parity; }
  VU21ComboBox& ConnectViaCombo() { return m_connectVia; }
  VU21CheckBox& UseRCCheck() { return m_useRC; }

protected:
  // Whether the probe offers the "Zenn5" prefix of the direct entries. No instrument of this
  // build answers it: false.
  virtual bool Zenn5OK(CTotalStation&) { return false; }
  // The probe: an instrument made from the file's "Pole" record, without an event; null when
  // the record names none.
  virtual CTotalStation* CreateProbe();

  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDataBitsChanged();
  afx_msg void OnConnectViaChanged();
  DECLARE_MESSAGE_MAP()

private:
  void FillParity(bool even, bool odd, bool none);
  void MakeProbe();
  void FillBaudRates();
  void FillConnectVia();

  VU21ComboBox m_baud;
  VU21ComboBox m_dataBits;
  VU21ComboBox m_stopBits;
  VU21ComboBox m_parity;
  VU21ComboBox m_connectVia;
  CStatic m_baudLabel, m_dataBitsLabel, m_stopBitsLabel, m_parityLabel, m_connectViaLabel;
  VU21CheckBox m_useRC;
  bool m_eightBitParitySelection = true;
  bool m_noParity = true;
  bool m_oddParity = true;
  bool m_evenParity = true;
  XMLComms m_entryComms;
  bool m_entryTaken = false;
  XMLComms m_currentComms;
  std::unique_ptr<CTotalStation> m_probe;
};
