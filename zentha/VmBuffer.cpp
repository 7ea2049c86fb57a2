/*
 * Keeps a heap block whose recorded size changes only together with the block, so a failed growth
 * leaves both as they were.
 */
#include "zentha/VmBuffer.h"

#include <cstdint>
#include <cstdlib>

namespace qelv_lib {

tlVmBuffer::tlVmBuffer(DWORD size, DWORD /*reserve*/, DWORD step) : m_step(step)
{
  const DWORD wanted = Rounded(size);
  if (wanted == 0 && size != 0)
    return;
  // malloc(0) may give null, which would read as failure.
  m_data = std::malloc(wanted == 0 ? 1 : wanted);
  if (m_data)
    m_size = wanted;
}

tlVmBuffer::~tlVmBuffer()
{
  std::free(m_data);
}

DWORD tlVmBuffer::Rounded(DWORD size) const
{
  if (m_step == 0)
    return size;
  // With step 16, 16 gives 32; the 64-bit product shows overflow.
  const std::uint64_t r = static_cast<std::uint64_t>(m_step) * (size / m_step + 1);
  return r > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(r);
}

void* tlVmBuffer::ReSize(DWORD size)
{
  if (size == 0) {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    return nullptr;
  }
  if (size == m_size && m_data)
    return m_data;
  const DWORD wanted = size > m_size ? Rounded(size) : size;
  if (wanted == 0)
    return nullptr;
  // A separate pointer keeps the old block reachable on failure.
  void* p = std::realloc(m_data, wanted);
  if (!p)
    return nullptr;
  m_data = p;
  m_size = wanted;
  return m_data;
}

} // namespace qelv_lib
