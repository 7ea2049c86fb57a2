// The maker's internal radios that speak the modem-key language, for the set-up link and dialog
// tests, written from what the set-up links send and the replies they read: the spread-spectrum
// modem (FH915 and FH915 Plus, keys under "modem/fh/") and the internal UHF radio with its GSM
// modem (keys under "modem/uhf/", always behind the receiver's pipes).
//
// Each radio is a table of command prefixes and replies in the SL radios' form
// (dovreltest::SlReplies), so that the same table answers on a pseudo-terminal
// (dovreltest::RadioPeer) and behind the receiver simulator's pipes (dovreltest::SlPipePeer).
// A print is answered "<key>=<value>" and "OK"; a set "OK".
#pragma once

#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "testsupport/PtyLine.h"

#include <mutex>

#include <string>
#include <vector>

namespace dovreltest {

inline std::string PrintReply(const std::string& key, const std::string& value)
{
  return key + "=" + value + "\r\nOK\r\n";
}

// A spread-spectrum modem. `plus`: an FH915 Plus with firmware `firmware` ("1.10"), country
// Australia; otherwise an FH915. Rover at 24000 bps (Plus: 9600), 250 mW, RTS/CTS on, channel
// `channel`.
inline SlReplies SpreadSpectrumModem(bool plus, const std::string& firmware = "1.10", const std::string& channel = "3")
{
  const std::string fh = "%%print,modem/fh/";
  SlReplies replies{{"++++\n", "OK\r\n"},
                    {"\nato\n", "OK\r\n"},
                    {"reset\n", "OK\r\n"},
                    {"%%set,modem/fh/", "OK\r\n"},
                    {fh + "power", PrintReply("power", "250mW")},
                    {fh + "rcts", PrintReply("rcts", "RTS/CTS")},
                    {fh + "rlink", PrintReply("rlink", "24000")},
                    {fh + "extrlink", PrintReply("extrlink", "9600")},
                    {fh + "type", PrintReply("type", "Receiver")},
                    {fh + "base", PrintReply("base", channel)}};
  if (plus) {
    replies["ati\n"] = "Halvex FH915Plus modem\r\nFirmware version: V" + firmware + "\r\nOK\r\n";
    replies[fh + "prot"] = PrintReply("prot", "FH915 Plus");
    replies[fh + "loc"] = PrintReply("loc", "Australia");
  } else {
    replies["ati\n"] = "Halvex FH915 modem\r\nFirmware version: V1.00\r\nOK\r\n";
  }
  return replies;
}

// An internal UHF radio: protocol "Qelv", 500 mW, receive channel 12, 19200 bps, GMSK, FCS
// master, noise level 2, time-out 30; channels 0, 3, 7 and 12; GSM in slave mode, 20 s, PIN
// "4711", dial number "0123456789".
inline SlReplies InternalUHFRadio()
{
  const std::string uhf = "%%print,modem/uhf/";
  static const std::string kChannelList =
      "Channel:  0 438.000\r\nChannel:  3 438.075\r\nChannel:  7 438.175\r\nChannel: 12 438.300\r\nOK\r\n";
  return {{"++++\n", "OK\r\n"},
          {"\nato\n", "OK\r\n"},
          {"%%set,modem/uhf/", "OK\r\n"},
          {"gsm", "OK\r\n"},
          {uhf + "mprot", PrintReply("mprot", "Qelv")},
          {uhf + "lpower", PrintReply("lpower", "500mW")},
          {uhf + "chrx", PrintReply("chrx", "12")},
          {uhf + "rlink", PrintReply("rlink", "19200")},
          {uhf + "type", PrintReply("type", "GMSK")},
          {uhf + "fcsmode", PrintReply("fcsmode", "TxMaster")},
          {uhf + "fcsnoisedb", PrintReply("fcsnoisedb", "2")},
          {uhf + "fcstimeout", PrintReply("fcstimeout", "30")},
          {uhf + "gsmmode", PrintReply("gsmmode", "Slave")},
          {uhf + "gsmsndtime", PrintReply("gsmsndtime", "20")},
          {uhf + "gsmpin", PrintReply("gsmpin", "\"4711\"")},
          {uhf + "gsmdial", PrintReply("gsmdial", "\"0123456789\"")},
          // The channel list: its print head and "allch" are written apart and come as one line
          // or, behind the pipes, in the pieces the link delivers them in.
          {uhf + "allch\n", kChannelList},
          {"allch\n", kChannelList}};
}

// A modem-key radio on the far end of a pseudo-terminal: it hears only at its own rate and reads
// a command as the modem's parser does, up to its line feed, however many pieces it came in
// (the set and print heads are written apart); each command is answered from the table.
class ModemKeyPtyPeer {
public:
  ModemKeyPtyPeer(testsupport::PtyLine& line, DWORD baudRate, SlReplies replies, int ignoreFirst = 0)
      : replies_(std::move(replies)), ignore_(ignoreFirst),
        peer_(line, testsupport::LineSettings{baudRate, 8, 0, 0}, [this](std::string& heard) { return Answer(heard); })
  {
  }
  std::vector<std::string> Heard()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return heard_;
  }

private:
  std::string Answer(std::string& heard)
  {
    // A line is complete at its line feed; "\n" alone opens "\nato\n".
    if (heard.empty() || heard.back() != '\n' || heard == "\n")
      return {};
    const std::string command = heard;
    heard.clear();
    std::lock_guard<std::mutex> hold(lock_);
    heard_.push_back(command);
    if (ignore_ > 0) {
      --ignore_;
      return {};
    }
    return SlAnswer(replies_, command);
  }

  SlReplies replies_;
  std::mutex lock_;
  std::vector<std::string> heard_;
  int ignore_;
  testsupport::PtyPeer peer_;
};

// The commands heard as the modem's parser reads them: the pieces joined and cut after each line
// feed (a text written in pieces arrives as one command).
inline std::vector<std::string> ModemLines(const std::vector<std::string>& heard)
{
  std::string all;
  for (const std::string& piece : heard)
    all += piece;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = all.find('\n'); at != std::string::npos; at = all.find('\n', at + 1)) {
    // "\nato\n" leaves command mode: its leading line feed belongs to it.
    if (at == start && all.compare(at, 5, "\nato\n") == 0)
      continue;
    lines.push_back(all.substr(start, at - start + 1));
    start = at + 1;
  }
  if (start < all.size())
    lines.push_back(all.substr(start));
  return lines;
}

} // namespace dovreltest
