// Bytes the process's allocator has handed out and not taken back: the C library's statistics
// over every arena (blocks from the heap and blocks mapped on their own), or the sanitizer's
// count when a sanitizer's allocator stands in for it.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime provides it; GCC installs no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace multi_stream_test {

inline std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Growth of the bytes in use since a baseline, 0 when they shrank.
inline std::size_t HeapGrowthSince(std::size_t baseline)
{
  const std::size_t now = HeapInUse();
  return now > baseline ? now - baseline : 0;
}

} // namespace multi_stream_test
