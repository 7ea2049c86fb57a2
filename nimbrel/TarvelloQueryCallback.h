// iTarvelloQueryCallback: what the TIN and grid queries call on their worker threads to report
// progress and completion. The caller subclasses it; `callerData` is the caller's own, stored
// and never read by the library.
#pragma once

#include <cstdint>

namespace Nimbrel {

class iTarvelloQueryCallback {
public:
  explicit iTarvelloQueryCallback(void* data = nullptr) : callerData(data) {}
  iTarvelloQueryCallback(const iTarvelloQueryCallback& other) : callerData(other.callerData) {}
  iTarvelloQueryCallback& operator=(const iTarvelloQueryCallback&) = default;
  virtual ~iTarvelloQueryCallback() = default;

  void SetCallerData(void* data) { callerData = data; }

  // A percentage of the work done.
  virtual void OnProgress(std::int32_t percent) = 0;
  // 1 when the query succeeded, 0 when not.
  virtual void OnComplete(std::int32_t success) = 0;

  void* callerData;
};

} // namespace Nimbrel
