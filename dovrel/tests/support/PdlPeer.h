// A PDL UHF radio on a receiver port, for ReceiverSimulator::AttachPortPeer, written from the
// radio's binary set-up protocol: "+++" puts it into command mode; in command mode it takes
// frames 0x01, command, payload, check byte (complement of the 8-bit sum of command and payload)
// and answers 4 bytes: a lead byte, the command + 0x80, a value and a check byte over the middle
// two. Write commands (odd numbers up to 43 but 21 and 23, and 20, 22, 84) store their value
// for the read command one above; 33 reads and 32 writes a byte of its memory; 29 and 30 answer 0. Writing
// the protocol (7) leaves command mode. Writing the serial-rate code (1) moves the radio to that rate once
// its answer is out.
//
// The radio hears only while the receiver drives its port at the radio's rate (`PortRate`), so a
// baud search through the pipes is real. A test may spoil the check byte of the next answers,
// answer with another command, or make it silent. The simulator copies the peer for each call,
// so its state lives behind a shared pointer.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dovreltest {

class PdlPeer {
public:
  struct State {
    std::mutex lock;
    DWORD rate = 38400;              // the radio's own serial rate
    std::function<DWORD()> portRate; // the rate the receiver drives the radio's port at
    bool commandMode = false;
    std::string pending;
    std::map<int, BYTE> registers;     // read command -> value
    std::map<unsigned, BYTE> memory;   // address -> byte
    std::vector<std::string> frames;   // every request heard, as sent
    std::vector<unsigned> memoryReads; // addresses asked for with command 33
    int escapes = 0;
    int spoilChecks = 0;    // the next answers carry a wrong check byte
    bool wrongEcho = false; // answers name another command
    bool silent = false;
    BYTE writeResult = 0;   // the value answered to writes
    BYTE channelResult = 0; // the value answered to a channel write
  };

  PdlPeer() : state(std::make_shared<State>()) {}

  static int RateCode(DWORD baud)
  {
    switch (baud) {
    case 19200:
      return 0;
    case 9600:
      return 1;
    case 4800:
      return 2;
    case 38400:
      return 8;
    default:
      return -1;
    }
  }
  static DWORD CodeRate(int code)
  {
    for (DWORD baud : {19200u, 9600u, 4800u, 38400u})
      if (RateCode(baud) == code)
        return baud;
    return 0;
  }
  static int PayloadSize(int command)
  {
    if (command == 33)
      return 2;
    if (command == 32)
      return 3;
    if (command == 30)
      return 0;
    if (command == 20 || command == 22 || command == 29 || command == 84)
      return 1;
    if (command == 21 || command == 23 || command == 85)
      return 0;
    if (command >= 1 && command <= 44)
      return command % 2 == 1 ? 1 : 0;
    return -1;
  }

  std::string operator()(const std::string& bytes) const
  {
    State& s = *state;
    const DWORD driven = s.portRate ? s.portRate() : s.rate;
    std::lock_guard<std::mutex> hold(s.lock);
    if (driven != s.rate)
      return {}; // noise at another rate
    s.pending += bytes;
    std::string out;
    while (!s.pending.empty()) {
      if (s.pending.compare(0, 3, "+++") == 0) {
        ++s.escapes;
        s.commandMode = true;
        s.pending.erase(0, 3);
        continue;
      }
      if (s.pending[0] != '\x01') {
        if (s.pending[0] == '+' && s.pending.size() < 3)
          break; // an escape still arriving
        s.pending.erase(0, 1);
        continue;
      }
      if (s.pending.size() < 2)
        break;
      const int command = static_cast<unsigned char>(s.pending[1]);
      const int size = PayloadSize(command);
      if (size < 0) {
        s.pending.erase(0, 1);
        continue;
      }
      if (s.pending.size() < static_cast<std::size_t>(3 + size))
        break;
      const std::string frame = s.pending.substr(0, static_cast<std::size_t>(3 + size));
      s.pending.erase(0, frame.size());
      s.frames.push_back(frame);
      unsigned sum = 0;
      for (int i = 1; i < 2 + size; ++i)
        sum += static_cast<unsigned char>(frame[static_cast<std::size_t>(i)]);
      if (static_cast<unsigned char>(frame.back()) != static_cast<unsigned char>(~sum & 0xFF))
        continue; // a spoilt request goes unanswered
      if (!s.commandMode || s.silent)
        continue;
      out += Handle(s, command, frame);
    }
    return out;
  }

  // Runs `f` on the state under its lock: a test's reads and changes while the radio runs.
  template <class F> auto With(F&& f) const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return f(*state);
  }

  std::vector<std::string> Frames() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->frames;
  }
  // The commands heard, in order.
  std::vector<int> Commands() const
  {
    std::vector<int> commands;
    for (const std::string& frame : Frames())
      commands.push_back(static_cast<unsigned char>(frame[1]));
    return commands;
  }
  int Escapes() const
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->escapes;
  }

  std::shared_ptr<State> state;

private:
  static std::string Answer(State& s, int command, BYTE value)
  {
    std::string answer(4, '\0');
    answer[0] = '\x02';
    answer[1] = static_cast<char>(((s.wrongEcho ? command + 1 : command) + 0x80) & 0xFF);
    answer[2] = static_cast<char>(value);
    BYTE check =
        static_cast<BYTE>(~(static_cast<unsigned>(static_cast<unsigned char>(answer[1])) + value) & 0xFF);
    if (s.spoilChecks > 0) {
      --s.spoilChecks;
      check ^= 0x5A;
    }
    answer[3] = static_cast<char>(check);
    return answer;
  }

  static std::string Handle(State& s, int command, const std::string& frame)
  {
    auto byte = [&](std::size_t i) { return static_cast<BYTE>(frame[i]); };
    if (command == 33) {
      const unsigned address = byte(2) * 256u + byte(3);
      s.memoryReads.push_back(address);
      return Answer(s, command, s.memory[address]);
    }
    if (command == 32) {
      s.memory[byte(2) * 256u + byte(3)] = byte(4);
      return Answer(s, command, s.writeResult);
    }
    if (command == 29 || command == 30)
      return Answer(s, command, 0);
    if (PayloadSize(command) == 1) {
      s.registers[command + 1] = byte(2);
      const std::string answer = Answer(s, command, command == 3 ? s.channelResult : s.writeResult);
      if (command == 7)
        s.commandMode = false;
      if (command == 1 && CodeRate(byte(2)) != 0)
        s.rate = CodeRate(byte(2));
      return answer;
    }
    if (command == 2)
      return Answer(s, command, static_cast<BYTE>(RateCode(s.rate)));
    return Answer(s, command, s.registers[command]);
  }
};

} // namespace dovreltest
