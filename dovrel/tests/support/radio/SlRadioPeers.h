// Radios that speak the SL command set, for the set-up link and dialog tests, written from what
// the set-up links send and the replies they rely on: the Satel 3AS/M3 radio (command mode
// "SL+++"/"SL++O", version naming "3AS"), the channel-table radios ("+++"/"---", version with
// "HW:", a channel table and the antenna switch of the Vantrel radio) and the Bolvarn radio
// (lines ended "\r\n", no command mode).
//
// Each radio is a table of command prefixes and replies (the longest matching prefix answers,
// an unknown command gets no answer). The same table answers on a pseudo-terminal
// (dovreltest::RadioPeer) and behind the receiver simulator's pipes (SlPipePeer).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dovreltest {

using SlReplies = std::map<std::string, std::string>;

// The reply of the longest prefix of `command` in `replies` ("" for none).
inline std::string SlAnswer(const SlReplies& replies, const std::string& command)
{
  std::size_t best = 0;
  bool found = false;
  std::string reply;
  for (const auto& [prefix, answer] : replies)
    if (command.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() >= best)) {
      best = prefix.size();
      found = true;
      reply = answer;
    }
  return reply;
}

// A Satel 3AS radio on 438.125 MHz, FCS off, 500 mW, with four FCS channels.
inline SlReplies Satel3ASRadio()
{
  return {{"SL+++", "OK\r\n"},    {"SL++O", "OK\r\n"},          {"SL!V?", "Satel 3AS v3.50\r\n"},
          {"SL!M?", "O\r"},       {"SL!M=", "OK\r\n"},          {"SL&F?", "438.12500 MHz\r\n"},
          {"SL&F=", "OK\r\n"},    {"SL@P?", "500 mW\r\n"},      {"SL@P=", "OK\r\n"},
          {"SL!C?", "4\r\n"},     {"SL!F?00", "437.50000\r\n"}, {"SL!F?01", "438.12500\r\n"},
          {"SL!F?02", "ERR\r\n"}, {"SL!F?03", "439.00000\r\n"}, {"SL@G=", "OK\r\n"},
          {"+++", "OK\r\n"},      {"SL**>", "OK\r\n"}};
}

// A channel-table radio (M3-TR49 or Kesmund) in the UHF band on channel 1 of three, protocol
// 2, FEC on.
inline SlReplies SatelChannelRadio()
{
  return {{"+++", "OK\r\n"},
          {"---", "OK\r\n"},
          {"SL!V?", "HW:M3-TR49 SW:1.2\r\n"},
          {"SL&M?", "1\r\n"},
          {"SL&M=", "OK\r\n"},
          {"SL$F?", "1\r\n"},
          {"SL$F=", "OK\r\n"},
          {"SL$C?", "3\r\n"},
          {"SL$L?00", "L,00,438.00000,12.5 kHz,1 W"},
          {"SL$L?01", "L,01,438.12500,12.5 kHz,2 W"},
          {"SL$L?02", "L,02,439.25000,25 kHz,5 W"},
          {"SL@S?", "2\r\n"},
          {"SL@S=", "OK\r\n"},
          {"SL%F?", "1\r\n"},
          {"SL%F=", "OK\r\n"},
          {"###i\n", "OK\r\n"},
          {"ANT", "OK\r\n"},
          {"###o\n", "OK\r\n"},
          {"SL**>", "OK\r\n"}};
}

// A Bolvarn radio at 12.5 kHz spacing on 438.125 MHz, 25 W, protocol 1.
inline SlReplies BolvarnRadio()
{
  return {{"SL&W?", "12.5 kHz\r\n"}, {"SL&F?", "438.12500 MHz\r\n"},
          {"SL&F=", "OK\r\n"},       {"SL@P?", "25000 mW\r\n"},
          {"SL@P=", "OK\r\n"},       {"SL@S?", "1\r"},
          {"SL@S=", "OK\r\n"},       {"SL**>", "OK\r\n"}};
}

// A radio behind a receiver port, for ReceiverSimulator::AttachPortPeer: each piece of bytes
// the pipes bring is one command, answered from the table; the commands are kept.
class SlPipePeer {
public:
  explicit SlPipePeer(SlReplies replies) : state_(std::make_shared<State>())
  {
    state_->replies = std::move(replies);
  }
  std::string operator()(const std::string& bytes) const
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->heard.push_back(bytes);
    return SlAnswer(state_->replies, bytes);
  }
  std::vector<std::string> Heard() const
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->heard;
  }

private:
  struct State {
    std::mutex lock;
    SlReplies replies;
    std::vector<std::string> heard;
  };
  std::shared_ptr<State> state_;
};

} // namespace dovreltest
