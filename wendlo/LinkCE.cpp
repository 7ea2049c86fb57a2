#include "wendlo/LinkCE.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Module.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Afx.h"

#include <cwchar>
#include <string>

namespace {

std::wstring DevicePath(const wchar_t* path)
{
  std::wstring device = path ? path : L"";
  if (device.size() > MAX_PATH)
    device.resize(MAX_PATH);
  return device;
}

void Progress(CWnd* progress, UINT message, LPARAM value)
{
  if (progress && progress->m_hWnd)
    ::SendMessageW(progress->m_hWnd, message, message == PBM_SETRANGE32 ? 0 : static_cast<WPARAM>(value),
                   message == PBM_SETRANGE32 ? value : 0);
}

} // namespace

CLinkCE::CLinkCE() : m_library(::LoadLibraryW(L"rapi.dll")) {}

CLinkCE::~CLinkCE()
{
  // The library stays loaded: copies share its handle.
  if (const auto uninit = Function<PFN_CeRapiUninit>("CeRapiUninit"))
    uninit();
}

template <class F> F CLinkCE::Function(const char* name) const
{
  return m_library ? platform::FunctionAs<F>(::GetProcAddress(m_library, name)) : nullptr;
}

int CLinkCE::Init(int bufferSize, DWORD wait)
{
  m_bufferSize = bufferSize > kMaxBuffer ? kMaxBuffer : bufferSize < 1 ? 1 : bufferSize;
  const auto uninit = Function<PFN_CeRapiUninit>("CeRapiUninit");
  const auto init = Function<PFN_CeRapiInitEx>("CeRapiInitEx");
  if (!uninit || !init)
    return 0;
  uninit();
  RAPIINIT record{};
  record.cbSize = sizeof record;
  if (init(&record) < 0 || !record.heRapiInit)
    return 0;
  const DWORD result = ::MsgWaitForMultipleObjects(1, &record.heRapiInit, FALSE, wait, 0);
  return result == WAIT_OBJECT_0 && record.hrRapiInit >= 0 ? 1 : 0;
}

int CLinkCE::PC2CE(const wchar_t* pcPath, const wchar_t* devicePath, CWnd* progress)
{
  const auto create = Function<PFN_CeCreateFile>("CeCreateFile");
  const auto write = Function<PFN_CeWriteFile>("CeWriteFile");
  const auto close = Function<PFN_CeCloseHandle>("CeCloseHandle");
  if (!create || !write || !close || !pcPath)
    return 0;
  const HANDLE source = ::CreateFileW(pcPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE)
    return 0;
  const HANDLE target = create(DevicePath(devicePath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    ::CloseHandle(source);
    return 0;
  }
  const DWORD size = ::GetFileSize(source, nullptr);
  Progress(progress, PBM_SETRANGE32, static_cast<LPARAM>(size));
  std::vector<char> buffer(static_cast<std::size_t>(m_bufferSize));
  const DWORD block = static_cast<DWORD>(m_bufferSize);
  bool ok = true;
  DWORD done = 0;
  for (DWORD n = 0; ok && n <= size / block; ++n) {
    const DWORD want = n < size / block ? block : size % block;
    DWORD read = 0, written = 0;
    ok = ::ReadFile(source, buffer.data(), want, &read, nullptr) && read == want &&
         write(target, buffer.data(), want, &written, nullptr) && written == want;
    done += want;
    if (ok)
      Progress(progress, PBM_SETPOS, static_cast<LPARAM>(done));
  }
  ::CloseHandle(source);
  const bool closed = close(target);
  return ok && closed ? 1 : 0;
}

int CLinkCE::CE2PC(const wchar_t* devicePath, const wchar_t* pcPath, CWnd* progress)
{
  const auto create = Function<PFN_CeCreateFile>("CeCreateFile");
  const auto read = Function<PFN_CeReadFile>("CeReadFile");
  const auto fileSize = Function<PFN_CeGetFileSize>("CeGetFileSize");
  const auto close = Function<PFN_CeCloseHandle>("CeCloseHandle");
  if (!create || !read || !fileSize || !close || !pcPath)
    return 0;
  const HANDLE source = create(DevicePath(devicePath).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE)
    return 0;
  platform::AtomicFile target;
  if (!target.Open(std::wstring(pcPath))) {
    close(source);
    return 0;
  }
  const DWORD size = fileSize(source, nullptr);
  Progress(progress, PBM_SETRANGE32, static_cast<LPARAM>(size));
  std::vector<char> buffer(static_cast<std::size_t>(m_bufferSize));
  const DWORD block = static_cast<DWORD>(m_bufferSize);
  bool ok = size != INVALID_FILE_SIZE;
  DWORD done = 0;
  for (DWORD n = 0; ok && n <= size / block; ++n) {
    const DWORD want = n < size / block ? block : size % block;
    DWORD got = 0;
    ok = read(source, buffer.data(), want, &got, nullptr) && got == want && target.Write(buffer.data(), want);
    done += want;
    if (ok)
      Progress(progress, PBM_SETPOS, static_cast<LPARAM>(done));
  }
  close(source);
  return ok && target.Commit() ? 1 : 0;
}

int CLinkCE::CEFolderContents(const wchar_t* pattern, std::vector<CE_FIND_DATA>& files)
{
  files.clear();
  const auto find = Function<PFN_CeFindAllFiles>("CeFindAllFiles");
  const auto release = Function<PFN_CeRapiFreeBuffer>("CeRapiFreeBuffer");
  if (!find || !release || !pattern)
    return 0;
  const std::wstring device = DevicePath(pattern);
  DWORD count = 0;
  LPCE_FIND_DATA found = nullptr;
  if (!find(device.c_str(), FAF_NAME | FAF_SIZE_LOW | FAF_SIZE_HIGH | FAF_LASTWRITE_TIME | FAF_LASTACCESS_TIME |
                                FAF_CREATION_TIME,
            &count, &found))
    return 0;
  const std::size_t star = device.find(L"*.");
  const std::wstring folder = device.substr(0, star == std::wstring::npos ? device.size() : star);
  for (DWORD i = 0; i < count; ++i) {
    CE_FIND_DATA entry = found[i];
    const std::wstring name = (folder + entry.cFileName).substr(0, MAX_PATH - 1);
    std::wcsncpy(entry.cFileName, name.c_str(), MAX_PATH - 1);
    entry.cFileName[MAX_PATH - 1] = 0;
    files.push_back(entry);
  }
  if (found)
    release(found);
  return 1;
}
