// The threads of this process by id, for tests that show a component starts and joins its own
// threads. Comparing sets rather than counts keeps a thread some other part of the process starts
// or ends meanwhile (a library's worker, a previous test's thread finishing) out of the result.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "testsupport/WaitFor.h"

namespace testsupport {

inline std::set<long> ThreadIds()
{
  std::set<long> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(std::stol(entry.path().filename().string()));
  return ids;
}

// The threads in `now` that were not in `before`.
inline std::set<long> ThreadsAdded(const std::set<long>& before, const std::set<long>& now = ThreadIds())
{
  std::set<long> added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(added, added.end()));
  return added;
}

// The threads of `started` still alive.
inline std::set<long> StillRunning(const std::set<long>& started)
{
  const std::set<long> now = ThreadIds();
  std::set<long> alive;
  std::set_intersection(started.begin(), started.end(), now.begin(), now.end(), std::inserter(alive, alive.end()));
  return alive;
}

// Whether every thread of `started` is gone within `timeout`. A joined thread wakes its joiner as
// it leaves user space, but the kernel drops its /proc entry a moment later (longer on a loaded
// machine), so a test that has just joined a thread waits for the entry instead of looking once.
inline bool ThreadsEnd(const std::set<long>& started, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
  return WaitFor([&] { return StillRunning(started).empty(); }, timeout);
}

} // namespace testsupport
