#include "lorvik/PathWrapper.h"

#include "platform/base/Path.h"
#include "platform/base/Shell.h"
#include "platform/base/WinError.h"

#include <cwchar>

namespace {

bool FindEntry(const std::wstring& path, WIN32_FIND_DATAW& data)
{
  HANDLEScoperBase<FindFileHandleCloser> find(FindFirstFileW(path.c_str(), &data));
  return find.Get() != INVALID_HANDLE_VALUE;
}

} // namespace

PathWrapper::PathWrapper(const std::wstring& path) : m_path(path)
{
  ExtractPathInfo();
}

PathWrapper& PathWrapper::operator=(const std::wstring& path)
{
  m_path = path;
  ExtractPathInfo();
  return *this;
}

bool PathWrapper::ExtractPathInfo()
{
  m_drive.clear();
  m_directory.clear();
  m_fileName.clear();
  m_extension.clear();
  if (m_path.empty() || m_path.size() >= MAX_PATH)
    return false;
  if (PathIsDirectoryW(m_path.c_str())) {
    m_directory = m_path;
  } else {
    wchar_t buffer[MAX_PATH];
    wcscpy(buffer, m_path.c_str());
    PathStripPathW(buffer);
    if (m_path != buffer)
      m_fileName = buffer;
    wcscpy(buffer, m_path.c_str());
    if (PathStripToRootW(buffer))
      m_drive = buffer;
    wcscpy(buffer, m_path.c_str());
    if (PathRemoveFileSpecW(buffer))
      m_directory = buffer;
  }
  m_extension = PathFindExtensionW(m_path.c_str());
  return true;
}

void PathWrapper::Combine(const std::wstring& folder, const std::wstring& relative)
{
  wchar_t buffer[MAX_PATH];
  if (folder.size() >= MAX_PATH || relative.size() >= MAX_PATH)
    return;
  if (!PathCombineW(buffer, folder.c_str(), relative.c_str()))
    return;
  *this = std::wstring(buffer);
}

bool PathWrapper::IsDirectory() const
{
  return !m_path.empty() && PathIsDirectoryW(m_path.c_str());
}

bool PathWrapper::DirectoryExists() const
{
  return !m_directory.empty() && PathIsDirectoryW(m_directory.c_str());
}

bool PathWrapper::FileExists() const
{
  return !m_path.empty() && PathFileExistsW(m_path.c_str());
}

bool PathWrapper::CreateDirectoryW() const
{
  const int code = SHCreateDirectoryExW(nullptr, m_directory.c_str(), nullptr);
  return code == ERROR_SUCCESS || code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

bool PathWrapper::GetFileCreationTime(const std::wstring& path, FILETIME& time)
{
  WIN32_FIND_DATAW data{};
  if (!FindEntry(path, data))
    return false;
  time = data.ftCreationTime;
  return true;
}

bool PathWrapper::GetLastAccessTime(const std::wstring& path, FILETIME& time)
{
  WIN32_FIND_DATAW data{};
  if (!FindEntry(path, data))
    return false;
  time = data.ftLastAccessTime;
  return true;
}

FILETIME PathWrapper::GetCreationTime() const
{
  FILETIME time{};
  GetFileCreationTime(m_path, time);
  return time;
}

FILETIME PathWrapper::GetLastAccessTime() const
{
  FILETIME time{};
  GetLastAccessTime(m_path, time);
  return time;
}

std::vector<std::wstring> PathWrapper::GetFilesInDirectory(const std::wstring& pattern) const
{
  std::vector<std::wstring> files;
  PathWrapper search;
  search.Combine(m_directory, pattern);
  WIN32_FIND_DATAW data{};
  HANDLEScoperBase<FindFileHandleCloser> find(FindFirstFileW(search.GetPath(), &data));
  if (find.Get() == INVALID_HANDLE_VALUE)
    return files;
  do {
    PathWrapper entry;
    entry.Combine(m_directory, data.cFileName);
    files.push_back(entry.m_path);
  } while (FindNextFileW(find.Get(), &data));
  return files;
}
