// The small spread-spectrum and UHF correction radios, for the set-up link and dialog tests,
// written from what their set-up links send and the replies they read.
//
// The spread-spectrum radio speaks the modem-key language under "modem/fh/" ("%%set,...",
// "%%print,..." ended by a line feed) and prints every value as a number; the UHF radio speaks
// it under "modem/uhf/" without the percent signs, each line ended by a carriage return and a
// line feed, and lists its channels ("addch") as lines of channel, frequency in Hz, spacing code
// and transmit flag, each followed by a comma. Each radio is a table of command prefixes and
// replies (dovreltest::SlReplies) that answers on a pseudo-terminal (dovreltest::ModemKeyPtyPeer)
// and behind the receiver simulator's pipes (dovreltest::SlPipePeer).
#pragma once

#include "dovrel/tests/support/radio/ModemKeyRadioPeers.h"

#include <string>

namespace dovreltest {

// A spread-spectrum radio: FH915 Plus protocol (1), Australia (1), 250 mW (1), RTS/CTS on (1),
// FH915 link rate 24000 (3), FH915 Plus link rate 9600 (3), rover (1), channel `channel`.
inline SlReplies DrelvinSSRadio(const std::string& channel = "3")
{
  const std::string fh = "%%print,modem/fh/";
  return {{"++++\n", "OK\r\n"},
          {"\nato\n", "OK\r\n"},
          {"reset\n", "OK\r\n"},
          {"%%set,modem/fh/", "OK\r\n"},
          {fh + "prot", PrintReply("prot", "1")},
          {fh + "loc", PrintReply("loc", "1")},
          {fh + "power", PrintReply("power", "1")},
          {fh + "rcts", PrintReply("rcts", "1")},
          {fh + "rlink", PrintReply("rlink", "3")},
          {fh + "extrlink", PrintReply("extrlink", "3")},
          {fh + "type", PrintReply("type", "1")},
          {fh + "base", PrintReply("base", channel)},
          {fh + "brport", PrintReply("brport", "2")}};
}

// A channel-list line: each value followed by a comma.
inline std::string DrelvinChannelLine(int channel, long hz, int spacing, int transmit)
{
  return std::to_string(channel) + "," + std::to_string(hz) + "," + std::to_string(spacing) + "," +
         std::to_string(transmit) + ",\r\n";
}

// A UHF radio: channels 3 (450.125 MHz, 12.5 kHz, receive) and 7 (438.000 MHz, 25 kHz,
// transmit); receive channel 3, transmit channel 7, 500 mW (2), FEC on, FCS slave, scrambler on,
// protocol "TrimTalk" (4), GMSK (2).
inline SlReplies DrelvinUHFRadio()
{
  const std::string uhf = "print,modem/uhf/";
  auto print = [](const std::string& key, const std::string& value) { return key + "=" + value + "\r\nOK\r\n"; };
  return {{"++++\r\n", "OK\r\n"},
          {"ato\r\n", "OK\r\n"},
          {"set,modem/uhf/", "OK\r\n"},
          {uhf + "addch", "addch=\r\n" + DrelvinChannelLine(3, 450125000, 1, 0) + DrelvinChannelLine(7, 438000000, 0, 1) +
                              "OK\r\n"},
          {uhf + "chrx", print("chrx", "3")},
          {uhf + "chtx", print("chtx", "7")},
          {uhf + "lpower", print("lpower", "2")},
          {uhf + "fec", print("fec", "1")},
          {uhf + "fcsmode", print("fcsmode", "1")},
          {uhf + "scr", print("scr", "1")},
          {uhf + "mprot", print("mprot", "4")},
          {uhf + "type", print("type", "2")}};
}

} // namespace dovreltest
