// CDrelvinUHFComms: the set-up link of the small UHF correction radio behind a receiver port or
// on a port of this computer. It speaks the modem-key language under "modem/uhf/" without the
// percent signs, every line ended by a carriage return and a line feed: "set,modem/uhf/<key>,
// <value>\r\n", "print,modem/uhf/<key>\r\n", command mode with "++++\r\n" (up to five tries, a
// pause after each failure) and "ato\r\n". Every value is an integer. The channel list ("addch")
// comes as lines of four comma-separated integers (channel, frequency in Hz, spacing code,
// transmit flag) into a table of 64 channels.
//
// In direct mode the search starts at 38400 with RTS and DTR enabled on the port; in pass-through
// mode it starts at the record's rate. The radio has no port-rate change.
#pragma once

#include "dovrel/radio/MabroseComms.h"
#include "dovrel/radio/RadioSetupLink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace drelvin_uhf {

// The print replies, the channel list and its entries read exactly as the dual radio's.
using mabrose::Channel;
using mabrose::EntryText;
using mabrose::kChannelCount;
using mabrose::kChannelListSize;
using mabrose::kValueField;
using mabrose::PrintValue;
using mabrose::ReadChannelLines;
using mabrose::SpacingText;

// The families of the over-air protocol values.
enum class Family { Own, Pdl, Satel, TrimTalk, Other };
Family ProtocolFamily(int protocol);
// The "slfec" value of a protocol: 0 for the Satel protocols, 1 for all others.
int SatelFecValue(int protocol);

} // namespace drelvin_uhf

// The radio's own pauses, in ms (tests shorten them through the link waits' Pause).
struct DrelvinUHFWaits {
  DWORD Command = 200;          // around a plain command
  DWORD CommandModeRetry = 500; // after a failed "++++"
};

class CDrelvinUHFComms : public CRadioSetupLink {
public:
  static constexpr int kCommandReplySize = 400;

  CDrelvinUHFComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  CDrelvinUHFComms(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  ~CDrelvinUHFComms() override;
  CDrelvinUHFComms(const CDrelvinUHFComms&) = default;
  CDrelvinUHFComms& operator=(const CDrelvinUHFComms&) = default;

  // A plain exchange of `text` as it stands; 1 when the reply holds "OK".
  int SendCommand(const char* text);
  int EnterCommandMode();
  void LeaveCommandMode() override;
  int SetParam(const char* name, int value);
  // The integer value of `name` into `value` (unchanged on failure).
  int QueryParam(const char* name, int& value);
  // Reads "addch" into the channel table; 1 when the reply holds "OK".
  int ReadChannelList();

  int SetRxChannel(int channel) { return SetParam("chrx", channel); }
  int GetRxChannel(int& channel) { return QueryParam("chrx", channel); }
  int SetTxChannel(int channel) { return SetParam("chtx", channel); }
  int GetTxChannel(int& channel) { return QueryParam("chtx", channel); }
  int SetPower(int value) { return SetParam("lpower", value); }
  int GetPower(int& value) { return QueryParam("lpower", value); }
  int SetFec(int value) { return SetParam("fec", value); }
  int GetFec(int& value) { return QueryParam("fec", value); }
  int SetSatelFec(int value) { return SetParam("slfec", value); }
  int SetFcsMode(int value) { return SetParam("fcsmode", value); }
  int GetFcsMode(int& value) { return QueryParam("fcsmode", value); }
  int SetScrambler(int value) { return SetParam("scr", value); }
  int GetScrambler(int& value) { return QueryParam("scr", value); }
  int SetProtocol(int value) { return SetParam("mprot", value); }
  int GetProtocol(int& value) { return QueryParam("mprot", value); }
  int SetSpacing(int code) { return SetParam("spacing", code); }
  int SetModulation(int value) { return SetParam("type", value); }
  int GetModulation(int& value) { return QueryParam("type", value); }

  const drelvin_uhf::Channel (&Channels() const)[drelvin_uhf::kChannelCount] { return m_channels; }
  // The table entry of channel `number`; null outside 0 to 63.
  const drelvin_uhf::Channel* ChannelEntry(int number) const;
  int ChannelCount() const { return m_channelCount; }
  // The last set or print text.
  const char* LastCommand() const { return m_lastCommand; }
  void SetRadioWaits(const DrelvinUHFWaits& waits) { m_radioWaits = waits; }

protected:
  int Probe() override { return EnterCommandMode(); }

private:
  // Keeps `count` received bytes as the reply text (NUL bytes as blanks); true when a byte came.
  bool KeepReply(const char* bytes, int count);

  drelvin_uhf::Channel m_channels[drelvin_uhf::kChannelCount] = {};
  int m_channelCount = 0;
  char m_lastCommand[kBufferSize] = {};
  char m_keyReply[kCommandReplySize] = {};
  DrelvinUHFWaits m_radioWaits;
};
