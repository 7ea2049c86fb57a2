// The radio modem of the machine-control total station on the far end of a pseudo-terminal. It
// hears every byte the server writes, splits them into CR LF lines, and answers each line with
// what its answer function gives. The default modem acknowledges ("P0") the reset and the radio
// commands that follow its "@BCL", as the server's start-up expects, and nothing else.
#pragma once

#include "dovrel/tests/support/PtyListener.h"
#include "testsupport/PtyLine.h"

#include <functional>
#include <mutex>
#include <string>

class KorvelmModem {
public:
  // The reply to one line (CR LF included); `afterClear` tells whether "@BCL" came before it.
  using Answer = std::function<std::string(const std::string& line, bool afterClear)>;

  static std::string AcknowledgeStartUp(const std::string& line, bool afterClear)
  {
    const bool radio = line == "@RST\r\n" || line == "@ROF\r\n" || line == "@RON\r\n";
    return afterClear && radio ? "P0\r\n" : "";
  }

  explicit KorvelmModem(testsupport::PtyLine& line, Answer answer = AcknowledgeStartUp)
      : line_(line), answer_(std::move(answer)),
        listener_(line, [this](const std::string& chunk) { Hear(chunk); })
  {
  }

  void SetAnswer(Answer answer)
  {
    std::lock_guard lock(lock_);
    answer_ = std::move(answer);
  }
  // Everything the server wrote since the last Forget.
  std::string Heard() const
  {
    std::lock_guard lock(lock_);
    return heard_;
  }
  void Forget()
  {
    std::lock_guard lock(lock_);
    heard_.clear();
  }
  // Sends bytes to the server as the modem's own.
  void Send(const std::string& bytes) { line_.Write(bytes); }

private:
  // On the listener's thread.
  void Hear(const std::string& chunk)
  {
    pending_ += chunk;
    for (size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
      const std::string line = pending_.substr(0, end + 2);
      pending_.erase(0, end + 2);
      std::string reply;
      {
        std::lock_guard lock(lock_);
        heard_ += line;
        afterClear_ = afterClear_ || line == "@BCL\r\n";
        reply = answer_(line, afterClear_);
      }
      if (!reply.empty())
        line_.Write(reply);
    }
  }

  testsupport::PtyLine& line_;
  mutable std::mutex lock_;
  Answer answer_;
  std::string heard_;
  bool afterClear_ = false;
  std::string pending_; // only the listener's thread touches it
  PtyListener listener_;
};
