// Waiting in a test for the value that signals a result (a line a program wrote, a picture the X
// server shows): the condition is looked at again every `poll` until it holds or `timeout` is up,
// so a loaded machine is given the time it needs and a quick one waits no longer than it takes.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace testsupport {

// How often a condition is looked at again while waiting for it.
inline constexpr std::chrono::milliseconds kPollInterval{5};

// Whether `condition()` held before `timeout` ran out (it is always looked at once more at the end).
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds poll = kPollInterval)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(poll);
  }
}

// The first line of the file at `path` that starts with `prefix`, once it is there; empty when it
// did not come within `timeout`.
std::string WaitForLine(const std::filesystem::path& path, const std::string& prefix,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds poll = kPollInterval);

// The "key=value" lines of the file at `path` (the latest value of each key).
std::map<std::string, std::string> ReadReport(const std::filesystem::path& path);

} // namespace testsupport
