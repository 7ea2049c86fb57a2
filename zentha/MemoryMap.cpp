#include "zentha/MemoryMap.h"

#include "platform/base/File.h"
#include "platform/base/FileMapping.h"
#include "platform/base/String.h"
#include "platform/base/WinError.h"
#include "zentha/Conversions.h"
#include "zentha/FilePaths.h"
#include "zentha/Paths.h"

#include <new>

namespace qelv_util {

namespace {

CString BackingFileName(WORD number)
{
  CString name;
  name.Format(L"%s\\~%07i.mem", _tempFilePath().GetString(), static_cast<int>(number));
  return name;
}

} // namespace

bool CMemoryMap::CreateBackingFile()
{
  // The name space holds 65535 numbers; a bounded number of draws keeps a folder full of
  // leftovers from stalling the caller (the heap then serves the block).
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    m_number = _random_uint16();
    m_file = CreateFileW(BackingFileName(m_number).GetString(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (m_file != INVALID_HANDLE_VALUE)
      return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return false;
  }
  return false;
}

bool CMemoryMap::MapBackingFile()
{
  m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READWRITE, 0, m_size, nullptr);
  if (!m_mapping)
    return false;
  m_data = MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, 0);
  return m_data != nullptr;
}

bool CMemoryMap::Create(DWORD size)
{
  Destroy();
  if (size == 0)
    return false;
  m_size = size;
  if (CreateBackingFile() && !MapBackingFile()) {
    Destroy();
    m_size = size;
  }
  if (!m_data) {
    m_data = new (std::nothrow) BYTE[size]();
    m_onHeap = m_data != nullptr;
    if (!m_data)
      m_size = 0;
  }
  return m_data != nullptr;
}

bool CMemoryMap::Destroy()
{
  if (m_onHeap)
    delete[] static_cast<BYTE*>(m_data);
  else if (m_data)
    UnmapViewOfFile(m_data);
  if (m_mapping)
    CloseHandle(m_mapping);
  if (m_file != INVALID_HANDLE_VALUE) {
    CloseHandle(m_file);
    DeleteFileW(BackingFileName(m_number).GetString()); // already gone when closing deleted it
  }
  m_data = nullptr;
  m_size = 0;
  m_file = INVALID_HANDLE_VALUE;
  m_mapping = nullptr;
  m_number = 0;
  m_onHeap = false;
  return true;
}

void CMemoryMap::CleanUp()
{
  const CString folder = _tempFilePath();
  const CString pattern = folder + L"\\~*.mem";
  WIN32_FIND_DATAW data{};
  FindFileHandle find(FindFirstFileW(pattern.GetString(), &data));
  if (find.Get() == INVALID_HANDLE_VALUE)
    return;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      DeleteFileW((folder + L"\\" + data.cFileName).GetString());
  } while (FindNextFileW(find, &data));
}

} // namespace qelv_util
