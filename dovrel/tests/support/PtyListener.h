// The listening half of a simulated serial device: a thread that hands every run of bytes the
// port under test sends over a pseudo-terminal to the device's own handler, until it is
// destroyed. The device answers through the line (PtyLine::Write) from that handler, at once:
// the line counts it as listening (PtyLine::Listening), so a port's read that waits for more
// once the handler has answered ends without waiting its time-out out.
#pragma once

#include "testsupport/PtyLine.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

class PtyListener {
public:
  using Heard = std::function<void(const std::string& bytes)>;

  PtyListener(testsupport::PtyLine& line, Heard heard)
      : line_(line), heard_(std::move(heard)), listening_(line), stop_(::eventfd(0, EFD_CLOEXEC)),
        thread_([this] { Run(); })
  {
  }
  ~PtyListener()
  {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
  }
  PtyListener(const PtyListener&) = delete;
  PtyListener& operator=(const PtyListener&) = delete;

private:
  void Run()
  {
    for (;;) {
      pollfd fds[2] = {{line_.Master(), POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno == EINTR)
        continue;
      if (fds[1].revents || !(fds[0].revents & POLLIN))
        return;
      char buffer[256];
      const long n = line_.Hear(buffer, sizeof buffer);
      if (n <= 0)
        return;
      heard_(std::string(buffer, static_cast<size_t>(n)));
      line_.Answered();
    }
  }

  testsupport::PtyLine& line_;
  const Heard heard_;
  testsupport::PtyLine::Listening listening_;
  int stop_;
  std::thread thread_;
};
