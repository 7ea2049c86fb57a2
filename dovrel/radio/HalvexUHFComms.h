// CHalvexUHFComms: the set-up link of the maker's internal UHF radio, always reached through the
// receiver's pipes. It speaks the modem-key language under "modem/uhf/", where the radio's GSM
// modem keeps its settings too (mode, send time, PIN and dial number); text values are read as
// quoted text and written with the fixed head sent apart. The channel list comes in chunks.
#pragma once

#include "dovrel/radio/ModemKeyLink.h"

#include <vector>

namespace halvex_uhf {

// The keys and their read rules, in test order.
extern const modem_keys::Key kProtocol;
extern const modem_keys::Key kPower;
extern const modem_keys::Key kLinkRate;
extern const modem_keys::Key kModulation;
extern const modem_keys::Key kFcsMode;
extern const modem_keys::Key kFcsNoise;
extern const modem_keys::Key kGsmMode;
extern const modem_keys::Key kPortRate;

// The "brport" code of a radio port rate; -1 for a rate without one.
int PortRateCode(DWORD baud);

} // namespace halvex_uhf

class CHalvexUHFComms : public CModemKeyLink {
public:
  static constexpr int kChannelListSize = 1000;
  static constexpr int kTextSize = 20;

  CHalvexUHFComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  ~CHalvexUHFComms() override;
  CHalvexUHFComms(const CHalvexUHFComms&) = default;
  CHalvexUHFComms& operator=(const CHalvexUHFComms&) = default;

  // "%%set,modem/uhf/" sent first, the key, a comma, the text and a line feed after the pause;
  // 0 and nothing sent when the text holds a ',' or a line end, which would split its field.
  int SetTextParam(const char* key, const char* text);
  // The quoted text of `key` into `text` (`size` bytes); fails without a closing quote.
  int QueryTextParam(const char* key, char* text, std::size_t size);

  int SetProtocol(int index) { return SetParam("mprot", index); }
  int GetProtocol(int& index) { return Read(halvex_uhf::kProtocol, index); }
  int SetRxChannel(int channel) { return SetParam("chrx", channel); }
  int GetRxChannel(int& channel) { return ReadChannel("chrx", channel); }
  int SetTxChannel(int channel) { return SetParam("chtx", channel); }
  int GetTxChannel(int& channel) { return ReadChannel("chtx", channel); }
  int SetPower(int index) { return SetParam("lpower", index); }
  int GetPower(int& index) { return Read(halvex_uhf::kPower, index); }
  int SetLinkRate(int index) { return SetParam("rlink", index); }
  int GetLinkRate(int& index) { return Read(halvex_uhf::kLinkRate, index); }
  int SetModulation(int index) { return SetParam("type", index); }
  int GetModulation(int& index) { return Read(halvex_uhf::kModulation, index); }
  int SetFcsMode(int index) { return SetParam("fcsmode", index); }
  int GetFcsMode(int& index) { return Read(halvex_uhf::kFcsMode, index); }
  int SetFcsNoise(int index) { return SetParam("fcsnoisedb", index); }
  int GetFcsNoise(int& index) { return Read(halvex_uhf::kFcsNoise, index); }
  // The time-out list index: written as index + 1, read as the value minus 1.
  int SetFcsTimeout(int index) { return SetParam("fcstimeout", index + 1); }
  int GetFcsTimeout(int& index);
  int SetGsmMode(int index) { return SetParam("gsmmode", index); }
  int GetGsmMode(int& index) { return Read(halvex_uhf::kGsmMode, index); }
  int SetGsmSendTime(unsigned char seconds) { return SetParam("gsmsndtime", seconds); }
  int GetGsmSendTime(unsigned char& seconds);
  // The PIN leaves the link's command buffer once it is sent.
  int SetGsmPin(const char* pin);
  int GetGsmPin(char* pin, std::size_t size) { return QueryTextParam("gsmpin", pin, size); }
  int SetGsmDial(const char* number) { return SetTextParam("gsmdial", number); }
  int GetGsmDial(char* number, std::size_t size) { return QueryTextParam("gsmdial", number, size); }

  // The radio's channel numbers, in the order received; 1 when at least one was found.
  int GetChannels(std::vector<unsigned>& channels);
  // Moves the radio's port to the record's rate; fails unsent for a rate without a code.
  int SetBaudRate();
  DWORD TargetBaudRate() const { return m_targetBaud; }

protected:
  int SetExchange(const char* head, const char* rest) override;

private:
  int ReadChannel(const char* key, int& channel);
  int ReadNumber(const char* key, long& number);

  DWORD m_targetBaud = 38400;
};
