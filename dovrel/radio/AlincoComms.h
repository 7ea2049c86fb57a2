// CAlincoComms: the set-up channel of an Alinco radio. Its escape sequence is "++++" (with CR LF
// for the "Alinco Radio 2"), tried five times, and "++++\r\n" returns the radio to data mode.
// Channel, channel-search and flow values go out with two digits, user codes with three.
#pragma once

#include "dovrel/radio/RadioCommandChannel.h"

class CAlincoComms : public CRadioCommandChannel {
public:
  static constexpr UINT kRadio2StringID = 16493;
  static constexpr int kEscapeTries = 5;
  static constexpr int kEscapeBufferSize = 400;

  CAlincoComms(CWnd* owner, CGPS* receiver, CGNSSRadio* radio);
  CAlincoComms(const CString& portName, CGNSSRadio* radio, CWnd* owner);
  ~CAlincoComms() override;

  int EnterCommandMode() override;
  bool LineEnd() const { return m_lineEnd; }

  // "LINK CHAN"
  int SetChannel(int channel) { return SetParam("LINK CHAN", channel); }
  int GetChannel(int& channel) { return QueryValue("LINK CHAN", channel); }
  // "LINK PWRB": the power codes 10, 20, 27 and 30; any other answer fails the query.
  int SetTxPower(int power) { return SetParam("LINK PWRB", power); }
  int GetTxPower(int& power) { return QueryValue("LINK PWRB", power, &PowerAccepted); }
  // "LINK PWR": the Radio 2's power codes.
  int SetPower(int power) { return SetParam("LINK PWR", power); }
  int GetPower(int& power) { return QueryValue("LINK PWR", power); }
  // "MPORT RATE", "LINK FLOW", "LINK PROT": set only.
  int SetPortRateCode(int code) { return SetParam("MPORT RATE", code); }
  int SetFlow(int flow) { return SetParam("LINK FLOW", flow); }
  int SetLinkProtocol(int protocol) { return SetParam("LINK PROT", protocol); }
  // "LINK BUFFSIZE", "LINK UCODE", "LINK SCAN"
  int SetBufferSize(int size) { return SetParam("LINK BUFFSIZE", size); }
  int GetBufferSize(int& size) { return QueryValue("LINK BUFFSIZE", size); }
  int SetUserCode(int code) { return SetParam("LINK UCODE", code); }
  int GetUserCode(int& code) { return QueryValue("LINK UCODE", code); }
  int SetChannelSearch(int search) { return SetParam("LINK SCAN", search); }
  int GetChannelSearch(int& search) { return QueryValue("LINK SCAN", search); }

  // True for the power codes the radio accepts on "LINK PWRB".
  static bool PowerAccepted(int power);

protected:
  const char* DataModeSequence() const override { return "++++\r\n"; }
  const char* SetFormat(const char* command) const override;

private:
  bool m_lineEnd = false;
};
