// A "Digital UHF 2" radio, written from its set-up command language, for a pseudo-terminal
// (through testsupport::PtyPeer, see Answerer) or a receiver port (ReceiverSimulator::
// AttachPortPeer, where the simulator copies the peer for each call: the state lives behind a
// shared pointer).
//
// In data mode it listens only for "++++": after every fifth one (one request of the set-up link)
// it answers "@00" CR LF and is in command mode. In command mode it takes lines ended by CR LF:
// "NAME VALUE" sets a known parameter ("@00"), "NAME" reads it (the value, CR LF, "@00"), "SAVE"
// stores ("@00"), "LINK MAP" answers the channel map, "AT" (with or without a line end) answers
// "@00", "DATAMODE" returns to data mode without an answer, and "MPORT RATE code" moves its port
// to the code's rate once the answer is out. Unknown lines answer "@02".
//
// It hears only while its port runs at its rate (`portRate`, when given). A test may make it
// ignore the first command-mode requests, answer nothing to a name, or answer a name with text
// of its own.
#pragma once

#include "platform/base/WinTypes.h"
#include "testsupport/WaitFor.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dovreltest {

class DigitalUHF2Peer {
public:
  struct State {
    std::mutex lock;
    DWORD rate = 38400;
    std::function<DWORD()> portRate;
    bool commandMode = false;
    std::string pending;
    int pluses = 0;         // '+' heard since the last answered request
    int escapes = 0;        // "++++" heard in all
    int ignoreRequests = 0; // command-mode requests left unanswered
    std::map<std::string, int> values{{"LINK PWRW", 500}, {"LINK PROT", 15}, {"LINK MOD", 6},
                                      {"LINK FEC", 0},    {"LINK SCRAM", 0}, {"LINK SPACE", 0},
                                      {"LINK UCHAN", 0},  {"MPORT RATE", 7}};
    std::map<std::string, std::string> overrides; // query name -> its whole answer
    std::string map = "438125000,0,30\r\n438250000,1,27\r\n@00\r\n";
    std::vector<std::string> lines; // every line heard in command mode, without CR LF
    std::string heard;              // every byte heard at its rate
    int saves = 0;
  };

  DigitalUHF2Peer() : state(std::make_shared<State>()) {}

  static DWORD CodeRate(int code)
  {
    switch (code) {
    case 3:
      return 4800;
    case 4:
      return 9600;
    case 6:
      return 19200;
    case 7:
      return 38400;
    case 8:
      return 57600;
    case 9:
      return 115200;
    default:
      return 0;
    }
  }

  std::string operator()(const std::string& bytes) const
  {
    State& s = *state;
    const DWORD driven = s.portRate ? s.portRate() : s.rate;
    std::lock_guard<std::mutex> hold(s.lock);
    if (driven != s.rate)
      return {};
    s.heard += bytes;
    s.pending += bytes;
    std::string out;
    DWORD newRate = 0;
    while (!s.pending.empty()) {
      if (s.pending[0] == '+') {
        s.pending.erase(0, 1);
        if (++s.pluses % 4 == 0)
          ++s.escapes;
        if (s.pluses == 20) {
          s.pluses = 0;
          if (s.ignoreRequests > 0) {
            --s.ignoreRequests;
          } else {
            s.commandMode = true;
            out += "@00\r\n";
          }
        }
        continue;
      }
      if (!s.commandMode) {
        s.pending.erase(0, 1);
        continue;
      }
      // A bare "AT" is the direct keep-alive.
      if (s.pending == "AT") {
        s.pending.clear();
        s.lines.push_back("AT");
        out += "@00\r\n";
        break;
      }
      const std::size_t end = s.pending.find("\r\n");
      if (end == std::string::npos)
        break;
      const std::string line = s.pending.substr(0, end);
      s.pending.erase(0, end + 2);
      if (line.empty())
        continue;
      s.lines.push_back(line);
      out += Handle(s, line, newRate);
    }
    if (newRate)
      s.rate = newRate;
    return out;
  }

  // A PtyPeer answer that feeds this radio.
  std::function<std::string(std::string&)> Answerer() const
  {
    DigitalUHF2Peer peer = *this;
    return [peer](std::string& heard) {
      const std::string reply = peer(heard);
      heard.clear();
      return reply;
    };
  }

  // A pause for the set-up link that stands in for its guard times around "DATAMODE" (`guard`
  // ms, a length no other wait of the test has): the second of each pair lasts until the radio
  // has heard the "DATAMODE" before it, so that closing the port right after cannot drop it.
  std::function<void(DWORD)> DataModeGuard(DWORD guard) const
  {
    auto calls = std::make_shared<int>(0);
    return [state = state, calls, guard](DWORD ms) {
      if (ms != guard || ++*calls % 2 != 0)
        return;
      const std::size_t wanted = static_cast<std::size_t>(*calls / 2);
      testsupport::WaitFor(
          [&] {
            std::lock_guard<std::mutex> hold(state->lock);
            std::size_t seen = 0;
            for (std::size_t at = state->heard.find("DATAMODE\r\n"); at != std::string::npos;
                 at = state->heard.find("DATAMODE\r\n", at + 1))
              ++seen;
            return seen >= wanted;
          },
          std::chrono::seconds(10));
    };
  }

  // Runs `f` on the state under its lock: a test's reads and changes while the radio runs.
  template <class F> auto With(F&& f) const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return f(*state);
  }

  std::vector<std::string> Lines() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->lines;
  }
  int Escapes() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->escapes;
  }
  std::string Heard() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->heard;
  }
  bool CommandMode() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->commandMode;
  }
  int Value(const std::string& name) const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->values[name];
  }

  std::shared_ptr<State> state;

private:
  static std::string Handle(State& s, const std::string& line, DWORD& newRate)
  {
    if (line == "DATAMODE") {
      s.commandMode = false;
      return {};
    }
    if (const auto it = s.overrides.find(line); it != s.overrides.end())
      return it->second;
    if (line == "AT")
      return "@00\r\n";
    if (line == "SAVE") {
      ++s.saves;
      return "@00\r\n";
    }
    if (line == "LINK MAP")
      return s.map;
    if (const auto it = s.values.find(line); it != s.values.end())
      return std::to_string(it->second) + "\r\n@00\r\n";
    const std::size_t blank = line.rfind(' ');
    if (blank != std::string::npos) {
      const std::string name = line.substr(0, blank);
      if (const auto it = s.values.find(name); it != s.values.end()) {
        it->second = std::atoi(line.c_str() + blank + 1);
        if (name == "MPORT RATE")
          newRate = CodeRate(it->second);
        return "@00\r\n";
      }
    }
    return "@02\r\n";
  }
};

} // namespace dovreltest
