// A radio modem's command interface on the far end of a pseudo-terminal, for the radio set-up
// tests (and the set-up dialogs' tests that build on them).
//
// The radio hears only while the line runs at its own rate (PtyPeer drops everything else as
// noise), keeps the last command it heard, and answers each complete command from a table of
// command prefixes and replies; a command is complete when the line has been quiet for a
// moment, as the radio's command parser sees it. It can ignore the first n commands (a radio
// still waking up) and answers nothing to a command it does not know.
#pragma once

#include "testsupport/PtyLine.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dovreltest {

class RadioPeer {
public:
  // `replies`: command prefix to reply; the longest matching prefix answers.
  RadioPeer(testsupport::PtyLine& line, DWORD baudRate, std::map<std::string, std::string> replies,
            int ignoreFirst = 0)
      : replies_(std::move(replies)), ignore_(ignoreFirst),
        peer_(line, testsupport::LineSettings{baudRate, 8, 0, 0}, [this](std::string& heard) { return Answer(heard); })
  {
  }

  // Every command the radio heard at its rate, in order.
  std::vector<std::string> Heard()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return heard_;
  }
  size_t Noise() const { return peer_.Noise(); }

private:
  std::string Answer(std::string& heard)
  {
    // The link writes a command in one piece: treat what arrived as one command.
    if (heard.empty())
      return {};
    const std::string command = heard;
    heard.clear();
    std::lock_guard<std::mutex> hold(lock_);
    heard_.push_back(command);
    if (ignore_ > 0) {
      --ignore_;
      return {};
    }
    std::string best;
    std::string reply;
    for (const auto& [prefix, answer] : replies_)
      if (command.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= best.size()) {
        best = prefix;
        reply = answer;
      }
    return reply;
  }

  std::map<std::string, std::string> replies_;
  std::mutex lock_;
  std::vector<std::string> heard_;
  int ignore_;
  testsupport::PtyPeer peer_;
};

} // namespace dovreltest
