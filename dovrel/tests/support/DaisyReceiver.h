// A GNSS receiver on the far end of a pseudo-terminal, for the daisy-chain transport: it hears
// every byte together with the rate the line ran at when it came, and answers the terminal
// query "print,/cur/term" with its "RE00" reply only while the line runs at its own rate.
#pragma once

#include "testsupport/PtyLine.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class DaisyReceiver {
public:
  DaisyReceiver(testsupport::PtyLine& line, DWORD rate)
      : line_(line), rate_(rate), stop_(::eventfd(0, EFD_CLOEXEC)), thread_([this] { Run(); })
  {
  }
  ~DaisyReceiver()
  {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
  }
  DaisyReceiver(const DaisyReceiver&) = delete;
  DaisyReceiver& operator=(const DaisyReceiver&) = delete;

  // The rates the line ran at while bytes came, each once per run of bytes at it.
  std::vector<DWORD> Rates() const
  {
    std::lock_guard lock(lock_);
    std::vector<DWORD> rates;
    for (const auto& [rate, bytes] : heard_)
      if (rates.empty() || rates.back() != rate)
        rates.push_back(rate);
    return rates;
  }
  // Every byte heard at `rate` (0: at any rate) since the last Forget.
  std::string HeardAt(DWORD rate = 0) const
  {
    std::lock_guard lock(lock_);
    std::string bytes;
    for (const auto& [at, chunk] : heard_)
      if (rate == 0 || at == rate)
        bytes += chunk;
    return bytes;
  }
  void Forget()
  {
    std::lock_guard lock(lock_);
    heard_.clear();
  }

private:
  static constexpr const char* kQuery = "print,/cur/term\n";

  void Run()
  {
    std::string pending;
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
      const DWORD rate = line_.Line().baudRate;
      const std::string chunk(buffer, static_cast<size_t>(n));
      {
        std::lock_guard lock(lock_);
        heard_.emplace_back(rate, chunk);
      }
      if (rate != rate_)
        continue;
      pending += chunk;
      for (size_t at; (at = pending.find(kQuery)) != std::string::npos;) {
        pending.erase(0, at + std::string(kQuery).size());
        line_.Write("RE00%%/dev/ser/a\r\n");
      }
    }
  }

  testsupport::PtyLine& line_;
  const DWORD rate_;
  mutable std::mutex lock_;
  std::vector<std::pair<DWORD, std::string>> heard_;
  int stop_;
  std::thread thread_;
};
