// The bytes of a file read one by one through a buffer (the text readers of the road and REB
// formats read byte by byte). Owns its file handle alone, so it is not copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CFileBytes {
public:
  CFileBytes() = default;
  ~CFileBytes();
  CFileBytes(const CFileBytes&) = delete;
  CFileBytes& operator=(const CFileBytes&) = delete;

  // Opens the file for reading, others may read it too; an open file is closed first.
  bool Open(const wchar_t* path);
  bool IsOpen() const;
  void Close();
  // The file's size in bytes; 0 when closed or unknown.
  long long Size() const;
  // The next byte; false at the end of the file or on a read error (Failed() tells which).
  bool Next(char& byte);
  bool Failed() const { return m_failed; }

private:
  void* m_file = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); // INVALID_HANDLE_VALUE
  std::string m_buffer;
  std::size_t m_next = 0;
  bool m_failed = false;
};
