#include "platform/rapi/Rapi.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::mutex g_mutex;
HANDLE g_connected = nullptr; // the event of the last CeRapiInitEx
// Device files open for writing: their replacement, committed when the handle closes unless a
// write to it failed, so a file cut short never replaces the old one.
struct DeviceWrite {
  std::unique_ptr<platform::AtomicFile> file;
  bool failed = false;
};
std::map<HANDLE, DeviceWrite> g_writes;

// The folder standing for the device; empty without the setting or when it is no folder.
std::wstring DeviceFolder()
{
  const char* setting = std::getenv("VELMORA_HANDHELD_FOLDER");
  if (!setting || !*setting)
    return {};
  struct stat info {};
  if (::stat(setting, &info) != 0 || !S_ISDIR(info.st_mode))
    return {};
  return platform::PathFromUtf8(setting);
}

// The folder path of a device path, or empty when it would leave the device folder.
std::wstring OnDevice(LPCWSTR devicePath)
{
  const std::wstring folder = DeviceFolder();
  if (folder.empty() || !devicePath)
    return {};
  std::wstring relative = devicePath;
  while (!relative.empty() && (relative.front() == L'\\' || relative.front() == L'/'))
    relative.erase(relative.begin());
  if (!relative.empty() && !platform::StaysInsideFolder(relative))
    return {};
  for (wchar_t& c : relative)
    if (c == L'\\')
      c = L'/';
  return relative.empty() ? folder : folder + L"/" + relative;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT CeRapiInitEx(RAPIINIT* init)
{
  if (!init || init->cbSize != sizeof(RAPIINIT))
    return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_connected)
    CloseHandle(g_connected);
  g_connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_connected)
    return E_FAIL;
  init->heRapiInit = g_connected;
  init->hrRapiInit = S_OK;
  if (!DeviceFolder().empty())
    SetEvent(g_connected);
  return S_OK;
}

__attribute__((visibility("default"))) HRESULT CeRapiUninit()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_connected)
    CloseHandle(g_connected);
  g_connected = nullptr;
  return S_OK;
}

__attribute__((visibility("default"))) HANDLE CeCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                                           LPSECURITY_ATTRIBUTES security, DWORD creation,
                                                           DWORD flags, HANDLE templateFile)
{
  const std::wstring path = OnDevice(name);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if ((access & GENERIC_WRITE) && creation == CREATE_ALWAYS) {
    auto file = std::make_unique<platform::AtomicFile>();
    if (!file->Open(path))
      return INVALID_HANDLE_VALUE;
    const HANDLE handle = file->Handle();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_writes.emplace(handle, DeviceWrite{std::move(file)});
    return handle;
  }
  return CreateFileW(path.c_str(), access, share, security, creation, flags, templateFile);
}

__attribute__((visibility("default"))) BOOL CeReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                                                       LPOVERLAPPED overlapped)
{
  return ReadFile(file, buffer, toRead, read, overlapped);
}

__attribute__((visibility("default"))) BOOL CeWriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite,
                                                        LPDWORD written, LPOVERLAPPED overlapped)
{
  DWORD done = 0;
  const BOOL ok = WriteFile(file, buffer, toWrite, &done, overlapped);
  if (written)
    *written = done;
  if (!ok) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_writes.find(file);
    if (found != g_writes.end())
      found->second.failed = true;
  }
  return ok;
}

__attribute__((visibility("default"))) DWORD CeGetFileSize(HANDLE file, LPDWORD sizeHigh)
{
  return GetFileSize(file, sizeHigh);
}

__attribute__((visibility("default"))) BOOL CeCloseHandle(HANDLE handle)
{
  DeviceWrite write;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_writes.find(handle);
    if (found != g_writes.end()) {
      write = std::move(found->second);
      g_writes.erase(found);
    }
  }
  if (write.file && write.failed) {
    write.file->Abandon();
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (write.file)
    return write.file->Commit() ? TRUE : FALSE;
  return CloseHandle(handle);
}

__attribute__((visibility("default"))) BOOL CeFindAllFiles(LPCWSTR pattern, DWORD flags, LPDWORD count,
                                                           LPCE_FIND_DATA* data)
{
  if (!pattern || !count || !data)
    return FALSE;
  *count = 0;
  *data = nullptr;
  const std::wstring path = OnDevice(pattern);
  if (path.empty())
    return FALSE;
  std::vector<CE_FIND_DATA> found;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(path.c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!std::wcscmp(entry.cFileName, L".") || !std::wcscmp(entry.cFileName, L".."))
        continue;
      CE_FIND_DATA item{};
      if (flags & FAF_ATTRIBUTES)
        item.dwFileAttributes = entry.dwFileAttributes;
      if (flags & FAF_CREATION_TIME)
        item.ftCreationTime = entry.ftCreationTime;
      if (flags & FAF_LASTACCESS_TIME)
        item.ftLastAccessTime = entry.ftLastAccessTime;
      if (flags & FAF_LASTWRITE_TIME)
        item.ftLastWriteTime = entry.ftLastWriteTime;
      if (flags & FAF_SIZE_HIGH)
        item.nFileSizeHigh = entry.nFileSizeHigh;
      if (flags & FAF_SIZE_LOW)
        item.nFileSizeLow = entry.nFileSizeLow;
      if (flags & FAF_NAME)
        std::wcsncpy(item.cFileName, entry.cFileName, MAX_PATH - 1);
      found.push_back(item);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  if (!found.empty()) {
    auto* buffer = static_cast<CE_FIND_DATA*>(std::malloc(found.size() * sizeof(CE_FIND_DATA)));
    if (!buffer)
      return FALSE;
    std::memcpy(buffer, found.data(), found.size() * sizeof(CE_FIND_DATA));
    *data = buffer;
  }
  *count = static_cast<DWORD>(found.size());
  return TRUE;
}

__attribute__((visibility("default"))) HRESULT CeRapiFreeBuffer(LPVOID buffer)
{
  std::free(buffer);
  return S_OK;
}

} // extern "C"
