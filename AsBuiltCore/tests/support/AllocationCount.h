// Counts what this thread allocates through operator new while a counter lives, for tests that a
// reader's allocations stay within what its input can hold.
#pragma once

#include <cstddef>

namespace asbuilt_test {

class AllocationCount {
public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Bytes asked for since the counter was made, freed or not.
  std::size_t Bytes() const;
  // The largest single request since the counter was made.
  std::size_t Largest() const;
};

} // namespace asbuilt_test
