// A large scratch memory block backed by a hidden temporary file "~NNNNNNN.mem" in the
// temporary folder, deleted when the block is destroyed. When no file can be created or
// mapped, the block comes from the heap instead, so callers only see whether a block exists.
// The block starts zero-filled.
#pragma once

#include "platform/base/WinTypes.h"

namespace qelv_util {

class CMemoryMap {
public:
  // Attempts at a free file name before the heap is used instead.
  static constexpr int kMaxNameAttempts = 1024;

  CMemoryMap() = default;
  explicit CMemoryMap(DWORD size) { Create(size); }
  ~CMemoryMap() { Destroy(); }
  CMemoryMap(const CMemoryMap&) = delete;
  CMemoryMap& operator=(const CMemoryMap&) = delete;

  // Releases any block, then makes one of size bytes; false when none could be had (or size is
  // 0).
  bool Create(DWORD size);
  // Releases everything; always true.
  bool Destroy();

  operator void*() const { return m_data; }
  void* GetData() const { return m_data; }
  DWORD GetSize() const { return m_size; }
  // True when the block lives in a mapped file, false for the heap fallback or no block.
  bool IsFileBacked() const { return m_file != INVALID_HANDLE_VALUE; }
  // The number naming the backing file.
  WORD GetFileNumber() const { return m_number; }

  // Deletes the backing files left over from earlier runs.
  static void CleanUp();

private:
  bool CreateBackingFile();
  bool MapBackingFile();

  void* m_data = nullptr;
  DWORD m_size = 0;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  HANDLE m_mapping = nullptr;
  WORD m_number = 0;
  bool m_onHeap = false;
};

} // namespace qelv_util
