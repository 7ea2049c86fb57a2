// A radio that takes the line-oriented "LINK" command language of the Alinco and Arwest UHF
// radios, for the set-up channel and dialog tests: on a pseudo-terminal at its own rate
// (LinkCommandRadioOnPty) or behind a receiver port of the receiver simulator (as its port peer).
//
// In data mode it answers an escape sequence starting "++++" with the escape reply ("@00" unless
// set) and enters command mode; in command mode it takes one command per line:
//   "NAME value"      stores the value text and answers "@00" (a refused name answers "@02")
//   "NAME"            answers the stored value text, or nothing for a name it does not know
//   "LINK MAP"        answers the map text followed by "@00"
//   "SAVE"            answers the save reply ("@00")
//   "DATAMODE", "++++" (again) return it to data mode, silently
//   an empty line     (the keep-alive) is heard and not answered
// Everything it hears is kept in order, command lines without their CR LF.
#pragma once

#include "dovrel/radio/RadioCommandChannel.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dovreltest {

class LinkCommandRadio {
public:
  struct Options {
    std::map<std::string, std::string> values; // name -> value text as queried
    std::string map;                           // the "LINK MAP" lines, each ending "\r\n"
    std::set<std::string> refused;             // names whose setting answers "@02"
    std::string escapeReply = "@00\r\n";
    std::string saveReply = "@00\r\n";
    int ignoreEscapes = 0; // escape sequences heard and not answered
  };

  explicit LinkCommandRadio(Options options) : options_(std::move(options)) {}

  // What the radio answers to the bytes it was given. A command line split over two pieces is
  // answered once its CR LF has come.
  std::string Answer(const std::string& bytes)
  {
    std::lock_guard<std::mutex> hold(lock_);
    raw_.push_back(bytes);
    pending_ += bytes;
    std::string out;
    while (!pending_.empty()) {
      if (!commandMode_) {
        if (pending_.size() < 4 && std::string("++++").compare(0, pending_.size(), pending_) == 0)
          break; // the start of an escape sequence
        if (pending_.compare(0, 4, "++++") != 0) {
          pending_.clear(); // data for the air
          break;
        }
        const bool lineEnd = pending_.compare(4, 2, "\r\n") == 0;
        heard_.push_back(pending_.substr(0, lineEnd ? 6 : 4));
        pending_.erase(0, lineEnd ? 6 : 4);
        if (options_.ignoreEscapes > 0) {
          --options_.ignoreEscapes;
          continue;
        }
        // A radio that refuses the escape stays in data mode.
        commandMode_ = options_.escapeReply.find("@0") != std::string::npos;
        out += options_.escapeReply;
        continue;
      }
      const std::size_t end = pending_.find("\r\n");
      if (end == std::string::npos)
        break;
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      heard_.push_back(line);
      out += AnswerLine(line);
    }
    return out;
  }

  std::vector<std::string> Heard()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return heard_;
  }
  // The command lines heard that start with `prefix`.
  std::vector<std::string> HeardStarting(const std::string& prefix)
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> found;
    for (const std::string& line : heard_)
      if (line.compare(0, prefix.size(), prefix) == 0)
        found.push_back(line);
    return found;
  }
  // The chunks of bytes exactly as they arrived.
  std::vector<std::string> Raw()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return raw_;
  }
  bool CommandMode()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return commandMode_;
  }
  std::string Value(const std::string& name)
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = options_.values.find(name);
    return it == options_.values.end() ? std::string() : it->second;
  }

private:
  std::string AnswerLine(const std::string& line)
  {
    if (line.empty())
      return {};
    if (line == "DATAMODE" || line.compare(0, 4, "++++") == 0) {
      commandMode_ = false;
      return {};
    }
    if (line == "SAVE")
      return options_.saveReply;
    if (line == "LINK MAP")
      return options_.map + "@00\r\n";
    // A setting is the name, a blank and a value that starts with a digit.
    const std::size_t blank = line.find_last_of(' ');
    if (blank != std::string::npos && blank + 1 < line.size() &&
        std::isdigit(static_cast<unsigned char>(line[blank + 1]))) {
      const std::string name = line.substr(0, blank);
      if (options_.refused.count(name))
        return "@02\r\n";
      options_.values[name] = line.substr(blank + 1);
      return "@00\r\n";
    }
    const auto it = options_.values.find(line);
    return it == options_.values.end() ? std::string() : it->second + "\r\n";
  }

  Options options_;
  std::mutex lock_;
  bool commandMode_ = false;
  std::string pending_;
  std::vector<std::string> heard_;
  std::vector<std::string> raw_;
};

// The radio on the far end of a pseudo-terminal, hearing only at its own rate.
class LinkCommandRadioOnPty {
public:
  LinkCommandRadioOnPty(testsupport::PtyLine& line, DWORD baudRate, LinkCommandRadio::Options options)
      : radio_(std::move(options)),
        peer_(line, testsupport::LineSettings{baudRate, 8, 0, 0}, [this](std::string& heard) {
          // The channel writes each command in one piece: what arrived is one piece.
          std::string bytes;
          bytes.swap(heard);
          return bytes.empty() ? std::string() : radio_.Answer(bytes);
        })
  {
  }
  LinkCommandRadio& Radio() { return radio_; }
  std::size_t Noise() const { return peer_.Noise(); }

private:
  LinkCommandRadio radio_;
  testsupport::PtyPeer peer_;
};

// The channel's waits for a radio on a pseudo-terminal: no pauses; a reply ends 5 ms after its
// last byte, silence at `readTotal` ms.
inline RadioCommandWaits QuickCommandWaits(DWORD readTotal = 200)
{
  RadioCommandWaits waits;
  waits.Pause = [](DWORD) {};
  waits.ReadInterval = 5;
  waits.ReadPerByte = 0;
  waits.ReadPerCall = readTotal;
  return waits;
}

// The lines that changed the radio, in order: settings ("NAME value"), "SAVE", the escape and
// return sequences ("++++...", "DATAMODE").
inline std::vector<std::string> SettingLines(LinkCommandRadio& radio)
{
  std::vector<std::string> lines;
  for (const std::string& line : radio.Heard()) {
    const std::size_t blank = line.find_last_of(' ');
    const bool setting = blank != std::string::npos && blank + 1 < line.size() &&
                         std::isdigit(static_cast<unsigned char>(line[blank + 1]));
    if (setting || line == "SAVE" || line == "DATAMODE" || line.compare(0, 4, "++++") == 0)
      lines.push_back(line);
  }
  return lines;
}

// Waits until the radio is back in data mode (a close writes and reads nothing).
inline bool ReturnedToDataMode(LinkCommandRadio& radio)
{
  return testsupport::WaitForQuickly([&] { return !radio.CommandMode(); }, std::chrono::seconds(5));
}

} // namespace dovreltest
