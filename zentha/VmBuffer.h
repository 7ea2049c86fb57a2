// A growable plain heap block. Growing rounds the size up to the next multiple of the growth
// step strictly above it (step * (size / step + 1)), so that repeated small growths reallocate
// rarely; shrinking is exact. The data pointer is the first member.
#pragma once

#include "platform/base/WinTypes.h"

namespace qelv_lib {

class tlVmBuffer {
public:
  // reserve is accepted and has no effect. A null GetData() afterwards means the memory was not
  // available.
  tlVmBuffer(DWORD size, DWORD reserve, DWORD step);
  ~tlVmBuffer();
  tlVmBuffer(const tlVmBuffer&) = delete;
  tlVmBuffer& operator=(const tlVmBuffer&) = delete;

  void* GetData() const { return m_data; }
  DWORD GetSize() const { return m_size; }

  // The (possibly moved) data pointer; null when the block cannot be had (the old block then
  // stays as it was). 0 releases the block and gives null.
  void* ReSize(DWORD size);

  static void Test() {}

private:
  // The size rounded up as for growing; 0 when it does not fit 32 bits.
  DWORD Rounded(DWORD size) const;

  void* m_data = nullptr;
  DWORD m_size = 0;
  DWORD m_step = 0;
};

} // namespace qelv_lib
