// The Alinco radios' set-up dialogs: CAlincoAnalogRadioDlg (channel 1-20 and power) and
// CAlincoDigitalRadioDlg (channel 1-30, power, channel search, user code and, for the "Alinco
// Radio 2", the buffer size and its own power codes). Both read the radio's settings once
// connected, each query tried six times, and write them on "Set" with the air protocol of the
// radio record's receiver kind and, but for the Radio 2, the radio's port rate code 7.
#pragma once

#include "dovrel/radio/RadioCommandDlg.h"

class CAlincoComms;

class CAlincoRadioDlg : public CRadioCommandDlg {
public:
  static constexpr UINT kChannelLabel = 16026;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kPowerLabel = 16220;
  static constexpr UINT kPower = 15294;

  // The "LINK PROT" value: 12 for the machine-control box, 13 for every other receiver kind.
  int AirProtocol() const;

protected:
  using CRadioCommandDlg::CRadioCommandDlg;

  void DoDataExchange(CDataExchange* pDX) override;
  UINT ConnectMessage() const override { return kAlincoConnectMessage; }
  CString ChannelFailureText() const override { return L"Cannot create AlincoComms Object"; }
  std::unique_ptr<CRadioCommandChannel> CreateChannel() override;
  void SetCaptions() override;
  // Fills the channel combo with "1" to `channels`.
  void FillChannels(int channels);
  // The protocol write and, when `portRate`, the port rate code 7, at their progress steps.
  void WriteProtocolAndRate(int protocolProgress, int rateProgress, bool portRate);
  CAlincoComms& Comms() const;

  VU21ComboBox m_channel;
  VU21ComboBox m_power;
};

class CAlincoAnalogRadioDlg : public CAlincoRadioDlg {
public:
  static constexpr UINT IDD = 15108;
  CAlincoAnalogRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CAlincoAnalogRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                        CProgressCtrl* outsideProgress);

protected:
  CString DialogTitle() const override { return L"Alinco Analog Configuration"; }
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;
};

class CAlincoDigitalRadioDlg : public CAlincoRadioDlg {
public:
  static constexpr UINT IDD = 15107;
  static constexpr UINT kSearchLabel = 16395;
  static constexpr UINT kSearch = 16396;
  static constexpr UINT kUserCodeLabel = 16397;
  static constexpr UINT kUserCode = 16346;
  static constexpr UINT kBufferLabel = 16398;
  static constexpr UINT kBuffer = 16347;

  CAlincoDigitalRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CAlincoDigitalRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                         CProgressCtrl* outsideProgress);

  bool Radio2() const { return m_radio2; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  CString DialogTitle() const override { return L"Alinco Digital Configuration"; }
  void SetCaptions() override;
  void FillCombos() override;
  void ReadSettings() override;
  void WriteSettings() override;

private:
  VU21ComboBox m_search;
  VU21ComboBox m_userCode;
  VU21ComboBox m_buffer;
  bool m_radio2 = false;
};
