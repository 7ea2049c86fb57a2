#include "pemrin/enrolment/OpenVPN.h"

#include "pemrin/enrolment/EnrolmentText.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr const wchar_t* kWorkerName = L"HalvexInstallConfig";

std::wstring& WorkerSetting()
{
  static std::wstring path;
  return path;
}

std::filesystem::path NativePath(const std::string& path)
{
  std::string p = path;
  for (char& c : p) {
    if (c == '\\')
      c = '/';
  }
  return std::filesystem::path(p);
}

// CR LF for every line feed that has no carriage return before it.
std::string WithCrLf(const std::string& text)
{
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  return out;
}

// Removes the temporary file and its private folder; a failure to delete the file is reported.
void RemoveTemporary(const std::string& path)
{
  OpenVPN::DeleteFileW(path);
  std::error_code ignored;
  std::filesystem::remove(NativePath(path).parent_path(), ignored);
}

} // namespace

std::string OpenVPN::GetTemporaryDirectory()
{
  char buffer[MAX_PATH] = {};
  const DWORD n = ::GetTempPathA(MAX_PATH, buffer);
  if (n == 0 || n >= MAX_PATH)
    throw std::runtime_error("failed to get path to temporary directory");
  return std::string(buffer, n);
}

std::string OpenVPN::WriteTemporaryFile(const std::string& fileName, const std::string& contents)
{
  namespace fs = std::filesystem;
  static std::atomic<unsigned> serial{0};
  const fs::path base = NativePath(GetTemporaryDirectory());
  fs::path folder;
  for (int attempt = 0;; ++attempt) {
    folder = base / ("vpnconfig-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial++));
    std::error_code ec;
    if (fs::create_directory(folder, ec))
      break;
    if (attempt > 100)
      throw std::runtime_error("failed to create a private temporary folder");
  }
  const fs::path file = folder / NativePath(fileName).filename();
  try {
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const std::string text = WithCrLf(contents);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A copy cut short (the disk full) would be installed as the whole configuration.
    out.close();
    if (!out)
      throw std::runtime_error("failed to write the temporary file");
  } catch (...) {
    // Nothing of the configuration, which holds the client's key, stays behind.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    throw;
  }
  return file.string();
}

void OpenVPN::DeleteFileW(const std::string& path)
{
  if (!::DeleteFileW(enrolment::Utf8ToWide(path).c_str()))
    throw std::runtime_error("failed to delete file '" + path + "'");
}

void OpenVPN::BuildParameters(const std::string& source, const std::string& destination, wchar_t* out,
                              std::size_t size)
{
  if (!out || size == 0)
    return;
  const std::wstring text = L"\"" + enrolment::Utf8ToWide(source) + L"\" \"" + enrolment::Utf8ToWide(destination) + L"\"";
  const std::size_t n = std::min(text.size(), size - 1);
  text.copy(out, n);
  out[n] = L'\0';
}

std::wstring OpenVPN::WorkerPath()
{
  if (!WorkerSetting().empty())
    return WorkerSetting();
  wchar_t library[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(platform::ModuleOfAddress(reinterpret_cast<const void*>(&OpenVPN::WorkerPath)),
                                       library, MAX_PATH);
  std::wstring path(library, n);
  const std::size_t slash = path.find_last_of(L"/\\");
  return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + kWorkerName;
}

void OpenVPN::SetWorkerPath(const std::wstring& path)
{
  WorkerSetting() = path;
}

bool OpenVPN::InstallConfig(const std::wstring& folder, const std::wstring& fileName, const std::string& config)
{
  bool result = false;
  std::string source;
  try {
    const std::string destinationFolder = enrolment::WideToUtf8(folder);
    const std::string name = enrolment::WideToUtf8(fileName);
    source = WriteTemporaryFile(name, config);
    const std::string destination = destinationFolder + "\\" + name;
    const std::wstring worker = WorkerPath();
    std::vector<wchar_t> parameters(1024);
    BuildParameters(source, destination, parameters.data(), parameters.size());
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_NOCLOSEPROCESS;
    run.lpVerb = L"open";
    run.lpFile = worker.c_str();
    run.lpParameters = parameters.data();
    run.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&run) && run.hProcess) {
      ::WaitForSingleObject(run.hProcess, INFINITE);
      DWORD exitCode = 1;
      const BOOL read = ::GetExitCodeProcess(run.hProcess, &exitCode);
      ::CloseHandle(run.hProcess);
      if (!read)
        throw std::runtime_error("failed to get process exit code");
      result = exitCode == 0;
    }
    RemoveTemporary(source);
    source.clear();
  } catch (const std::exception&) {
    // The configuration holds the client's key: it never stays behind, whatever failed.
    if (!source.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(NativePath(source).parent_path(), ignored);
    }
  }
  return result;
}

void CheckCreateDirectoryPath(const wchar_t* path)
{
  if (!path)
    return;
  constexpr std::size_t kBuffer = 256;
  std::wstring copied;
  for (const wchar_t* p = path; *p && copied.size() < kBuffer - 1; ++p) {
    if ((*p == L'\\' || *p == L'/') && !copied.empty())
      ::CreateDirectoryW(copied.c_str(), nullptr);
    copied += *p;
  }
  ::CreateDirectoryW(copied.c_str(), nullptr);
}
