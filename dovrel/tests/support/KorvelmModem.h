// The radio modem of the machine-control total station on the far end of a pseudo-terminal. It
// hears every byte the server writes, splits them into CR LF lines, and answers each line with
// what its answer function gives. The default modem acknowledges ("P0") the reset and the radio
// commands that follow its "@BCL", as the server's start-up expects, and nothing else.
#pragma once

#include "testsupport/PtyLine.h"

#include <cerrno>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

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
      : line_(line), answer_(std::move(answer)), stop_(::eventfd(0, EFD_CLOEXEC)), thread_([this] { Run(); })
  {
  }
  ~KorvelmModem()
  {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
  }
  KorvelmModem(const KorvelmModem&) = delete;
  KorvelmModem& operator=(const KorvelmModem&) = delete;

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
  void Run()
  {
    std::string pending;
    bool afterClear = false;
    for (;;) {
      pollfd fds[2] = {{line_.Master(), POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno == EINTR)
        continue;
      if (fds[1].revents || !(fds[0].revents & POLLIN))
        return;
      char buffer[256];
      const ssize_t n = ::read(line_.Master(), buffer, sizeof buffer);
      if (n <= 0)
        return;
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end + 2);
        pending.erase(0, end + 2);
        std::string reply;
        {
          std::lock_guard lock(lock_);
          heard_ += line;
          afterClear = afterClear || line == "@BCL\r\n";
          reply = answer_(line, afterClear);
        }
        if (!reply.empty())
          line_.Write(reply);
      }
    }
  }

  testsupport::PtyLine& line_;
  mutable std::mutex lock_;
  Answer answer_;
  std::string heard_;
  int stop_;
  std::thread thread_;
};
