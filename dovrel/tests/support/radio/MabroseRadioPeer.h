// The maker's dual correction radio (a spread-spectrum and a UHF modem in one unit), for the
// set-up link and dialog tests, written from what its set-up link sends and the replies it reads:
// keys under "modem/<group>/" set and printed whole with "\r\n", a print answered
// "<name>=<value>\r\nOK\r\n", a set "OK", the UHF channel list ("addch") as lines of
// "channel,frequency Hz,spacing code,transmit flag," and the antenna switch ("###i\n",
// "ANT1\n"/"ANT2\n", "###o\n").
//
// The table answers on a pseudo-terminal (dovreltest::ModemKeyPtyPeer, which reads a command up
// to its line feed) and behind the receiver simulator's pipes (dovreltest::SlPipePeer).
#pragma once

#include "dovrel/tests/support/radio/ModemKeyRadioPeers.h"

#include <string>

namespace dovreltest {

// The channel list: channel 0 (450.000 MHz, transmit, 25 kHz), 3 (450.125 MHz, receive,
// 12.5 kHz), a channel 70 the link must skip, a channel 5 without a frequency, and 12
// (460.500 MHz, transmit, 6.25 kHz).
inline std::string MabroseChannelList()
{
  return "0,450000000,0,1,\r\n3,450125000,1,0,\r\n70,451000000,1,0,\r\n5,0,1,0,\r\n12,460500000,4,1,"
         "\r\nOK\r\n";
}

// A dual radio whose active modem is `activeModem` (0 spread spectrum, 1 UHF). Spread spectrum:
// FH915 Plus, Australia, FH915 link rate 24000 (3), FH915 Plus link rate 19200 (4), channel 10.
// UHF: channel 3, FEC on, FCS master, scrambler off, protocol PDL (12), modulation 4FSK (1).
inline SlReplies MabroseRadio(int activeModem = 1)
{
  const std::string print = "%%print,modem/";
  auto value = [](const char* name, const std::string& v) { return PrintReply(name, v); };
  return {{"++++\n", "OK\r\n"},
          {"\nato\n", "OK\r\n"},
          {"###i\n", "OK\r\n"},
          {"ANT1\n", "OK\r\n"},
          {"ANT2\n", "OK\r\n"},
          {"###o\n", "OK\r\n"},
          {"%%set,modem/", "OK\r\n"},
          {print + "dev/swmodemfreqimg", value("swmodemfreqimg", std::to_string(activeModem))},
          {print + "fh/prot", value("prot", "1")},
          {print + "fh/loc", value("loc", "1")},
          {print + "fh/rlink", value("rlink", "3")},
          {print + "fh/extrlink", value("extrlink", "4")},
          {print + "fh/base", value("base", "10")},
          {print + "uhf/addch", MabroseChannelList()},
          {print + "uhf/chrx", value("chrx", "3")},
          {print + "uhf/fec", value("fec", "1")},
          {print + "uhf/fcsmode", value("fcsmode", "2")},
          {print + "uhf/scr", value("scr", "0")},
          {print + "uhf/mprot", value("mprot", "12")},
          {print + "uhf/type", value("type", "1")}};
}

} // namespace dovreltest
