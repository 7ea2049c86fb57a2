// A GNSS receiver on the far end of a pseudo-terminal, for the daisy-chain transport: it hears
// every byte together with the rate the line ran at when it came, and answers the terminal
// query "print,/cur/term" with its "RE00" reply only while the line runs at its own rate.
#pragma once

#include "dovrel/tests/support/PtyListener.h"
#include "testsupport/PtyLine.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DaisyReceiver {
public:
  DaisyReceiver(testsupport::PtyLine& line, DWORD rate)
      : line_(line), rate_(rate), listener_(line, [this](const std::string& chunk) { Hear(chunk); })
  {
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
  static constexpr std::string_view kQuery = "print,/cur/term\n";

  // On the listener's thread.
  void Hear(const std::string& chunk)
  {
    const DWORD rate = line_.Line().baudRate;
    {
      std::lock_guard lock(lock_);
      heard_.emplace_back(rate, chunk);
    }
    if (rate != rate_)
      return;
    pending_ += chunk;
    for (size_t at; (at = pending_.find(kQuery)) != std::string::npos;) {
      pending_.erase(0, at + kQuery.size());
      line_.Write("RE00%%/dev/ser/a\r\n");
    }
  }

  testsupport::PtyLine& line_;
  const DWORD rate_;
  mutable std::mutex lock_;
  std::vector<std::pair<DWORD, std::string>> heard_;
  std::string pending_; // only the listener's thread touches it
  PtyListener listener_;
};
