// The threads of this process by id, for tests that show a component starts and joins its own
// threads. Comparing sets rather than counts keeps a thread some other part of the process starts
// or ends meanwhile (a library's worker, a previous test's thread finishing) out of the result.
#pragma once

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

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

} // namespace testsupport
