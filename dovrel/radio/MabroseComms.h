// CMabroseComms: the set-up link of the maker's dual correction radio, one unit holding a
// frequency-hopping spread-spectrum modem (FH915, FH915 Plus) and a UHF modem, of which one is
// active at a time, each on its own antenna.
//
// It speaks the modem-key language with the key's group in the text: "%%set,modem/<group><name>,
// <value>\r\n" and "%%print,modem/<group><name>\r\n", each written whole (the two percent signs go
// on the line as they stand); command mode is the modem-key one ("++++\n", "\nato\n"). Every
// value is an integer. The UHF modem's channel list ("uhf/" "addch") comes as lines of four
// comma-separated integers (channel, frequency in Hz, spacing code, transmit flag) into a table of
// 64 channels. The antenna is switched with "###i\n", "ANT1\n" or "ANT2\n", "###o\n" on the way out
// of command mode.
#pragma once

#include "dovrel/radio/ModemKeyLink.h"

#include <cstdint>
#include <string>

namespace mabrose {

// A parameter key: its group ("dev/", "fh/", "uhf/") and name; a set-only key has no read.
struct Key {
  const char* group;
  const char* name;
  bool setOnly;
};

// The keys, as the radio names them.
extern const Key kActiveModem;  // 0 spread spectrum, 1 UHF
extern const Key kLinkRate;     // FH915 link-rate index
extern const Key kPlusLinkRate; // FH915 Plus link-rate index
extern const Key kHopChannel;   // hopping channel 1-10
extern const Key kHopProtocol;  // 0 FH915, 1 FH915 Plus
extern const Key kCountry;      // 0 US / Canada, 1 Australia, 2 New Zealand
extern const Key kPortRate;     // the radio's port rate code (set only)
extern const Key kUhfChannel;   // UHF channel number
extern const Key kSpacing;      // UHF channel spacing code (set only)
extern const Key kFec;          // 0 off, 1 on
extern const Key kFcsMode;      // 0 off, 1 slave, 2 master
extern const Key kScrambler;    // 0 off, 1 on
extern const Key kUhfProtocol;  // over-air protocol code
extern const Key kModulation;   // 0 off, 1 4FSK, 2 GMSK, 3 DQPSK

// The print reply's value field: at most this many characters.
inline constexpr std::size_t kValueField = 9;
inline constexpr int kChannelCount = 64;
inline constexpr std::size_t kChannelListSize = 1500;

// One entry of the UHF channel table.
struct Channel {
  std::int32_t number = 0;
  std::int32_t frequency = 0; // Hz
  std::int32_t spacing = 0;   // spacing code
  std::int32_t transmit = 0;  // not 0: a transmit channel
};

// The value of a print reply for key `name`: the reply holds "=" and, after it, "OK"; the value
// text lies between the first "=" and the two characters before the first "OK", at most
// kValueField characters, and starts with a decimal integer; the reply names the key. False
// otherwise (`value` unchanged).
bool PrintValue(const char* reply, const char* name, int& value);

// Reads a channel-list reply of `length` bytes into `table`. Lines end at carriage returns and
// line feeds; each gives four integers, each the text before the next comma (one without a comma
// behind it repeats the one before it; a line without any comma gives nothing). A line whose
// channel number is 0 to 63 fills that entry. The first line is always read; reading stops at the
// next line that holds "OK". Entries no line names keep what they held. The count of lines stored.
int ReadChannelLines(const char* reply, std::size_t length, Channel (&table)[kChannelCount]);

// The text of a spacing code ("25.0", "12.5", "20.0", "10.0", "6.25"; "-.-" for any other).
const char* SpacingText(std::int32_t code);
// A channel's list entry: "<channel>-<MHz, 3 decimals>MHz-<TX|RX> <spacing>kHz".
std::string EntryText(const Channel& channel);

} // namespace mabrose

// The radio's own pause in pass-through mode between writing a set or print text and reading its
// reply (ms); plain commands take the modem-key exchange of the receiver's pipes.
struct MabroseWaits {
  DWORD PipePause = 200;
};

class CMabroseComms : public CModemKeyLink {
public:
  // Pass-through, through the receiver's pipes: the target rate 38400 until the search starts.
  CMabroseComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  // Direct, on the named port: both rates the record's.
  CMabroseComms(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  ~CMabroseComms() override;
  CMabroseComms(const CMabroseComms&) = default;
  CMabroseComms& operator=(const CMabroseComms&) = default;

  // SoftConnect (the link's baud search) probes with EnterCommandMode; in pass-through mode the
  // record's rate, read when the search starts, becomes the target rate.
  //
  // CommsClose leaves command mode when in it and closes; the form with `antenna` (0 or 1) also
  // selects the antenna after leaving command mode. A second close sends nothing.
  using CRadioSetupLink::CommsClose;
  void CommsClose(int antenna);

  // "###i", "ANT1" (0) or "ANT2" (1), "###o", results not looked at; 0 (nothing sent) for any
  // other antenna.
  int SelectAntenna(int antenna);
  // "\nato\n" once, then the antenna of a close in progress.
  void LeaveCommandMode() override;

  int SetParam(const mabrose::Key& key, int value);
  // The integer value of `key` into `value` (unchanged on failure); 0 for a set-only key.
  int QueryParam(const mabrose::Key& key, int& value);
  // Reads "addch" into the channel table; 1 when the reply holds "OK".
  int ReadChannelList();

  int SetActiveModem(int modem) { return SetParam(mabrose::kActiveModem, modem); }
  int GetActiveModem(int& modem) { return QueryParam(mabrose::kActiveModem, modem); }
  int SetLinkRate(int index) { return SetParam(mabrose::kLinkRate, index); }
  int GetLinkRate(int& index) { return QueryParam(mabrose::kLinkRate, index); }
  int SetPlusLinkRate(int index) { return SetParam(mabrose::kPlusLinkRate, index); }
  int GetPlusLinkRate(int& index) { return QueryParam(mabrose::kPlusLinkRate, index); }
  // The list index goes out as the channel, index + 1; the read gives the channel.
  int SetHopChannel(int index) { return SetParam(mabrose::kHopChannel, index + 1); }
  int GetHopChannel(int& channel) { return QueryParam(mabrose::kHopChannel, channel); }
  int SetHopProtocol(int index) { return SetParam(mabrose::kHopProtocol, index); }
  int GetHopProtocol(int& index) { return QueryParam(mabrose::kHopProtocol, index); }
  int SetCountry(int index) { return SetParam(mabrose::kCountry, index); }
  int GetCountry(int& index) { return QueryParam(mabrose::kCountry, index); }
  int SetUhfChannel(int channel) { return SetParam(mabrose::kUhfChannel, channel); }
  int GetUhfChannel(int& channel) { return QueryParam(mabrose::kUhfChannel, channel); }
  int SetSpacing(int code) { return SetParam(mabrose::kSpacing, code); }
  int SetFec(int value) { return SetParam(mabrose::kFec, value); }
  int GetFec(int& value) { return QueryParam(mabrose::kFec, value); }
  int SetFcsMode(int value) { return SetParam(mabrose::kFcsMode, value); }
  int GetFcsMode(int& value) { return QueryParam(mabrose::kFcsMode, value); }
  int SetScrambler(int value) { return SetParam(mabrose::kScrambler, value); }
  int GetScrambler(int& value) { return QueryParam(mabrose::kScrambler, value); }
  int SetUhfProtocol(int code) { return SetParam(mabrose::kUhfProtocol, code); }
  int GetUhfProtocol(int& code) { return QueryParam(mabrose::kUhfProtocol, code); }
  int SetModulation(int code) { return SetParam(mabrose::kModulation, code); }
  int GetModulation(int& code) { return QueryParam(mabrose::kModulation, code); }

  // Moves the radio's port to the target rate: nothing sent when it runs there already; fails
  // unsent for a rate without a "brport" code, and when the set fails.
  int SetBaudRate();

  const mabrose::Channel (&Channels() const)[mabrose::kChannelCount] { return m_channels; }
  // The table entry of channel `number`; null outside 0 to 63.
  const mabrose::Channel* ChannelEntry(int number) const;
  int ChannelCount() const { return m_channelCount; }
  DWORD TargetBaudRate() const { return m_targetBaud; }
  // The last set or print text.
  const char* LastCommand() const { return m_command; }
  void SetMabroseWaits(const MabroseWaits& waits) { m_mabroseWaits = waits; }

protected:
  int Probe() override;

private:
  // One exchange of `text`: direct, the write, the link's pause and one read; pass-through, the
  // send, the radio's pause and one read within the pipe time-out. The count read.
  int Exchange(const char* text, char* reply, int capacity);
  // The set or print text of `key` into the command buffer.
  void Compose(const char* verb, const mabrose::Key& key, const char* tail);

  mabrose::Channel m_channels[mabrose::kChannelCount] = {};
  int m_channelCount = 0;
  CGNSSRadio* m_radio = nullptr;
  DWORD m_targetBaud = 38400;
  // The antenna the close in progress selects after leaving command mode (-1: none).
  int m_closeAntenna = -1;
  char m_command[kReplySize] = {};
  MabroseWaits m_mabroseWaits;
};
