// CArwestUHFComms: the set-up channel of an Arwest UHF radio. Its escape sequence is "++++"
// (three tries), "\r\nDATAMODE\r\n" returns the radio to data mode, values go out unpadded, and
// every connect reads the radio's channel map ("LINK MAP"): one line per channel, the channel
// number before the first comma and a value after the second, the first of which is the
// highest power code the radio accepts.
#pragma once

#include "dovrel/radio/RadioCommandChannel.h"

#include <cstdint>
#include <vector>

class CArwestUHFComms : public CRadioCommandChannel {
public:
  static constexpr int kEscapeTries = 3;
  static constexpr int kMapPasses = 5;
  static constexpr int kMapReads = 5;
  static constexpr int kMapBufferSize = 3000;
  static constexpr int kMapPiece = 100;
  static constexpr int kCommandBufferSize = 400;

  CArwestUHFComms(CWnd* owner, CGPS* receiver, CGNSSRadio* radio);
  CArwestUHFComms(const CString& portName, CGNSSRadio* radio, CWnd* owner);
  ~CArwestUHFComms() override;

  int EnterCommandMode() override;
  // Reads the channel map into the two lists; 0 after five passes without a whole map.
  int GetChannelMap();
  // A raw command text; succeeds when the reply holds "@00".
  int SendRadioCommand(const char* text);
  // The line end alone ("\r\n").
  void SendLineEnd() { KeepAlive(); }

  // "LINK CHAN" by position in the channel map.
  int SetChannel(int index);
  int GetChannel(int& index);
  // "LINK PWRB": the power codes 20, 24, 27, 30, 33, 37, 40, 44 and 45; any other answer fails.
  int SetTxPower(int power) { return SetParam("LINK PWRB", power); }
  int GetTxPower(int& power) { return QueryValue("LINK PWRB", power, &PowerAccepted); }
  int SetPortRateCode(int code) { return SetParam("MPORT RATE", code); }
  int GetPortRateCode(int& code) { return QueryValue("MPORT RATE", code); }
  int SetModulation(int modulation) { return SetParam("LINK MOD", modulation); }
  int GetModulation(unsigned& modulation) { return QueryUnsigned("LINK MOD", modulation); }
  int SetLinkProtocol(int protocol) { return SetParam("LINK PROT", protocol); }
  int GetLinkProtocol(unsigned& protocol) { return QueryUnsigned("LINK PROT", protocol); }
  int SetFec(int fec) { return SetParam("LINK FEC", fec); }
  int GetFec(unsigned& fec) { return QueryUnsigned("LINK FEC", fec); }
  int SetLinkRtr(int rtr) { return SetParam("LINK RTR", rtr); }
  int GetLinkRtr(unsigned& rtr) { return QueryUnsigned("LINK RTR", rtr); }
  // One byte each, sent as 0-255.
  int SetScrambling(std::uint8_t scrambling) { return SetParam("LINK SCRAM", scrambling); }
  int GetScrambling(std::uint8_t& scrambling) { return QueryByte("LINK SCRAM", scrambling); }
  int SetChannelSpacing(std::uint8_t spacing) { return SetParam("LINK SPACE", spacing); }
  int GetChannelSpacing(std::uint8_t& spacing) { return QueryByte("LINK SPACE", spacing); }

  const std::vector<std::int32_t>& ChannelNumbers() const { return m_channelNumbers; }
  const std::vector<std::int32_t>& ChannelValues() const { return m_channelValues; }

  static bool PowerAccepted(int power);
  // One map reply, NUL-terminated: 1 when it holds "@00" and every line with a comma has a
  // second one, the lists then holding the map; 0 leaves what was parsed before the fault.
  // A channel number or value that does not start with a digit is such a fault.
  static int ParseChannelMap(const char* reply, std::vector<std::int32_t>& numbers,
                             std::vector<std::int32_t>& values);

protected:
  const char* DataModeSequence() const override { return "\r\nDATAMODE\r\n"; }
  void OnCommandMode() override { GetChannelMap(); }

private:
  int QueryUnsigned(const char* command, unsigned& value);
  int QueryByte(const char* command, std::uint8_t& value);
  // One "LINK MAP" and its whole reply into `buffer` (at most kMapBufferSize - 1 bytes).
  std::size_t ReadMapOnce(char* buffer);

  std::vector<std::int32_t> m_channelNumbers;
  std::vector<std::int32_t> m_channelValues;
};
