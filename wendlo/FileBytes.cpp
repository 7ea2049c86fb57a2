/*
 * Hands out a file's bytes singly from a buffer of 64 KB, which Next refills once it is used up.
 */
#include "wendlo/FileBytes.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"

namespace {
// Bytes read from the file at a time.
constexpr DWORD kChunk = 64 * 1024;
} // namespace

CFileBytes::~CFileBytes()
{
  Close();
}

bool CFileBytes::Open(const wchar_t* path)
{
  // Also drops buffered bytes and the failure flag of the previous file.
  Close();
  if (!path)
    return false;
  m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  return IsOpen();
}

bool CFileBytes::IsOpen() const
{
  return m_file != INVALID_HANDLE_VALUE;
}

void CFileBytes::Close()
{
  if (IsOpen())
    CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  m_buffer.clear();
  m_next = 0;
  m_failed = false;
}

long long CFileBytes::Size() const
{
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(m_file, &size) || size.QuadPart < 0)
    return 0;
  return size.QuadPart;
}

bool CFileBytes::Next(char& byte)
{
  if (m_next >= m_buffer.size()) {
    if (!IsOpen() || m_failed)
      return false;
    m_buffer.resize(kChunk);
    DWORD read = 0;
    if (!ReadFile(m_file, m_buffer.data(), kChunk, &read, nullptr)) {
      // Keeps later calls from reading again; a plain end of file leaves it false.
      m_failed = true;
      read = 0;
    }
    // Shrinks the buffer to the bytes really read, so the position test stops after the last one.
    m_buffer.resize(read);
    m_next = 0;
    if (read == 0)
      return false;
  }
  byte = m_buffer[m_next++];
  return true;
}
