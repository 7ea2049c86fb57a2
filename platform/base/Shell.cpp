/*
 * Carries out Windows shell requests on Linux: it starts programs, hands documents, folders and
 * addresses to the desktop opener, and resolves or creates special folders. Both launch entry
 * points turn null strings into empty ones and go through one routine, which picks the route and
 * returns an Outcome with the result code, the Windows error and an owned process handle. The
 * entry point then closes that handle or gives it to the caller. Folder requests resolve an id to
 * a path, create or check the folder, and copy the path out last.
 */
#include "platform/base/Shell.h"

#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "platform/base/Process.h"
#include "platform/base/WinError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Callers take a result above 32 as success, so this value must stay above the highest SE_ERR_*
// code, which is 32.
constexpr INT_PTR kShellSuccess = 42;

std::string Home()
{
  // An unset or empty HOME gives /tmp, so callers can still append "/name" to a usable base.
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string BaseFolder(const char* variable, const char* fallbackUnderHome)
{
  if (const char* value = std::getenv(variable); value && *value == '/')
    return value;
  return Home() + "/" + fallbackUnderHome;
}

// A folder of user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""), else the default.
std::string UserFolder(const std::string& key, const char* fallback)
{
  std::ifstream in(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = key + "=\"";
  while (std::getline(in, line)) {
    // The prefix test must come first: it fails for an empty line, so back() is not called on one.
    // A line that ends right after the opening quote gives an empty value, which the last test
    // rejects.
    if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
      continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // $HOME is expanded at the start of the value and nowhere else. A value that is still not
    // absolute is skipped and the search goes on.
    if (value.compare(0, 5, "$HOME") == 0)
      value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/')
      return value;
  }
  return Home() + "/" + fallback;
}

std::string InstallPrefix()
{
  if (const char* prefix = std::getenv("VELMORA_INSTALL_PREFIX"); prefix && *prefix == '/')
    return prefix;
  char exe[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return "/";
  std::string folder(exe, static_cast<size_t>(n));
  folder = folder.substr(0, folder.rfind('/'));
  // "/opt/app/bin" becomes "/opt/app". The size test leaves a bare "/bin" as it is instead of
  // cutting it to nothing.
  if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0)
    folder.resize(folder.size() - 4);
  return folder.empty() ? "/" : folder;
}

bool IsFolder(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; errno of the first failure other than "exists".
int MakeFolders(const std::string& path, mode_t mode)
{
  // Starting at 1 skips the leading slash. For "/a/b" the loop makes "/a" at i = 2 and "/a/b" at i
  // = 4, parents before children.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/')
      continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
      return errno;
  }
  // mkdir also reports EEXIST when a plain file has the name, so the end result is checked once
  // more.
  return IsFolder(path) ? 0 : ENOTDIR;
}

bool IsAddress(const std::wstring& text)
{
  // "scheme:" of two or more characters (a drive letter "C:" is one).
  const size_t colon = text.find(L':');
  if (colon == std::wstring::npos || colon < 2 || !std::iswalpha(static_cast<wint_t>(text[0])))
    return false;
  for (size_t i = 1; i < colon; ++i)
    if (!std::iswalnum(static_cast<wint_t>(text[i])) && text[i] != L'+' && text[i] != L'-' && text[i] != L'.')
      return false;
  return true;
}

// A program the shell starts itself: executable and of a format the system runs.
bool IsProgramFile(const std::string& path)
{
  struct stat st;
  // Folders usually carry the execute bit too, so the regular-file test has to go with the X_OK
  // test.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return false;
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(magic, 4);
  // The literal is split because "\x7fE" would be read as one longer hex escape. A script needs
  // just its first two bytes, "#!".
  return (in.gcount() == 4 && std::memcmp(magic,
                                          "\x7f"
                                          "ELF",
                                          4) == 0) ||
         (in.gcount() >= 2 && magic[0] == '#' && magic[1] == '!');
}

// Result of one request. A non-null process is owned by whoever receives the Outcome and must be
// closed or passed on.
struct Outcome {
  INT_PTR code = kShellSuccess;
  DWORD error = ERROR_SUCCESS;
  HANDLE process = nullptr;
};

Outcome Failure(INT_PTR code, DWORD error)
{
  Outcome o;
  o.code = code;
  o.error = error;
  return o;
}

Outcome Launch(const std::string& program, const std::vector<std::string>& argv, const std::string& folder)
{
  Outcome o;
  o.process = SpawnProgram(program, argv, folder);
  // The last error is taken at once, before another call can replace it.
  if (!o.process) {
    o.error = GetLastError();
    o.code = o.error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
  }
  return o;
}

Outcome OpenWithOpener(const std::string& target)
{
  std::string opener;
  if (const char* custom = std::getenv("VELMORA_SHELL_OPENER"); custom && *custom)
    opener = custom;
  else
    opener = FindProgram(L"xdg-open");
  if (opener.empty())
    return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  Outcome o = Launch(opener, {opener, target}, std::string());
  // The handle belongs to the opener, not to the document, so it is dropped here and callers see
  // success with a null process.
  if (o.process) {
    CloseHandle(o.process);
    o.process = nullptr;
  }
  return o;
}

std::wstring Text(LPCWSTR text)
{
  return text ? std::wstring(text) : std::wstring();
}

Outcome Execute(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                const std::wstring& directory)
{
  const bool explore = NamesEqualNoCase(verb, L"explore");
  if (!verb.empty() && !explore && !NamesEqualNoCase(verb, L"open") && !NamesEqualNoCase(verb, L"runas"))
    return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  if (file.empty())
    return Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  if (!explore && IsAddress(file) && !(file.size() > 1 && file[1] == L':'))
    return OpenWithOpener(PathToUtf8(file));
  const std::string folder = directory.empty() ? std::string() : MapPath(directory);
  // A relative name is taken in the given folder first.
  std::wstring spelled = file;
  // A name starting with a separator or a drive skips the given folder. Otherwise a program found
  // there wins, then an existing file; if neither is there, the name is looked up as it was given.
  if (!directory.empty() && !IsPathSeparator(file[0]) && !(file.size() > 1 && file[1] == L':') &&
      !FindProgram(directory + L"\\" + file).empty())
    spelled = directory + L"\\" + file;
  else if (!directory.empty() && !IsPathSeparator(file[0]) &&
           ::access(MapPath(directory + L"\\" + file).c_str(), F_OK) == 0)
    spelled = directory + L"\\" + file;
  const std::string mapped = MapPath(spelled);
  if (explore)
    return IsFolder(mapped) ? OpenWithOpener(mapped) : Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  const std::string program = FindProgram(spelled);
  if (!program.empty() && IsProgramFile(program)) {
    // The "x " stands in for the program name, which takes place 0 of the split line. The loop
    // starts at 1 to skip it, so empty parameters leave just the program in argv.
    std::vector<std::wstring> args = SplitCommandLine(L"x " + parameters);
    std::vector<std::string> argv{program};
    for (size_t i = 1; i < args.size(); ++i)
      argv.push_back(PathToUtf8(args[i]));
    return Launch(program, argv, folder);
  }
  if (::access(mapped.c_str(), F_OK) == 0)
    return OpenWithOpener(mapped);
  // Nothing was found: a missing parent folder is reported as "path not found", a missing last
  // name as "file not found".
  const size_t slash = mapped.rfind('/');
  if (slash != std::string::npos && slash > 0 && !IsFolder(mapped.substr(0, slash)))
    return Failure(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
  return Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
}

} // namespace

bool AlwaysPresent(int csidl)
{
  // The low byte is the id and the flags lie above it: 0x801a is CSIDL_APPDATA with
  // CSIDL_FLAG_CREATE.
  switch (csidl & 0xFF) {
  case CSIDL_APPDATA:
  case CSIDL_LOCAL_APPDATA:
  case CSIDL_COMMON_APPDATA:
  case CSIDL_INTERNET_CACHE:
  case CSIDL_COOKIES:
  case CSIDL_HISTORY:
    return true;
  default:
    return false;
  }
}

std::string SpecialFolder(int csidl)
{
  const std::string local = BaseFolder("XDG_DATA_HOME", ".local/share");
  switch (csidl & 0xFF) {
  case CSIDL_APPDATA:
    return BaseFolder("XDG_CONFIG_HOME", ".config");
  case CSIDL_LOCAL_APPDATA:
    return local;
  case CSIDL_COMMON_APPDATA:
    return local + "/velmora/ProgramData";
  case CSIDL_PERSONAL:
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
  case CSIDL_DESKTOP:
  case CSIDL_DESKTOPDIRECTORY:
    return UserFolder("XDG_DESKTOP_DIR", "Desktop");
  case CSIDL_MYPICTURES:
    return UserFolder("XDG_PICTURES_DIR", "Pictures");
  case CSIDL_MYMUSIC:
    return UserFolder("XDG_MUSIC_DIR", "Music");
  case CSIDL_MYVIDEO:
    return UserFolder("XDG_VIDEOS_DIR", "Videos");
  case CSIDL_TEMPLATES:
    return UserFolder("XDG_TEMPLATES_DIR", "Templates");
  case CSIDL_PROFILE:
    return Home();
  case CSIDL_INTERNET_CACHE:
  case CSIDL_COOKIES:
  case CSIDL_HISTORY:
    return BaseFolder("XDG_CACHE_HOME", ".cache");
  case CSIDL_FONTS:
    return local + "/fonts";
  case CSIDL_PROGRAM_FILES:
  case CSIDL_PROGRAM_FILES_COMMON:
    return InstallPrefix();
  default:
    return {};
  }
}

} // namespace platform

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
  using namespace platform;
  Outcome o = Execute(Text(verb), Text(file), Text(parameters), Text(directory));
  if (o.process)
    CloseHandle(o.process);
  if (o.error != ERROR_SUCCESS)
    SetLastError(o.error);
  return reinterpret_cast<HINSTANCE>(o.code);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
  using namespace platform;
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared before the work starts, so a caller that reads hProcess after a failure finds null.
  info->hProcess = nullptr;
  Outcome o =
      Execute(Text(info->lpVerb), Text(info->lpFile), Text(info->lpParameters), Text(info->lpDirectory));
  info->hInstApp = reinterpret_cast<HINSTANCE>(o.code);
  if (o.error != ERROR_SUCCESS) {
    SetLastError(o.error);
    return FALSE;
  }
  // With this flag the caller takes over the handle and has to close it.
  if (o.process && (info->fMask & SEE_MASK_NOCLOSEPROCESS))
    info->hProcess = o.process;
  else if (o.process)
    CloseHandle(o.process);
  return TRUE;
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
  if (!path)
    return E_INVALIDARG;
  path[0] = L'\0';
  const std::string folderPath = platform::SpecialFolder(folder);
  if (folderPath.empty())
    return E_INVALIDARG;
  // Creation comes before the check below, so a folder made here passes it. New folders are open
  // to their owner alone.
  if ((folder & CSIDL_FLAG_CREATE || platform::AlwaysPresent(folder)) &&
      platform::MakeFolders(folderPath, 0700) != 0)
    return E_FAIL;
  if (!(folder & (CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_VERIFY)) && !platform::IsFolder(folderPath))
    return E_FAIL;
  const std::wstring wide = platform::PathFromUtf8(folderPath);
  // MAX_PATH counts the terminator, so the text itself may have at most MAX_PATH - 1 characters.
  if (wide.size() >= MAX_PATH)
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::wmemcpy(path, wide.c_str(), wide.size() + 1);
  return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND window, LPWSTR path, int folder, BOOL create)
{
  return SUCCEEDED(SHGetFolderPathW(window, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path))
             ? TRUE
             : FALSE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*)
{
  if (!path || !*path)
    return ERROR_BAD_PATHNAME;
  // The tests run left to right, so path[2] is read only after path[1] proved to be a colon and
  // not the end of the text.
  const bool absolute =
      platform::IsPathSeparator(path[0]) ||
      (std::iswalpha(static_cast<wint_t>(path[0])) && path[1] == L':' && platform::IsPathSeparator(path[2]));
  if (!absolute)
    return ERROR_BAD_PATHNAME;
  std::string mapped = platform::MapPath(path);
  while (mapped.size() > 1 && mapped.back() == '/')
    mapped.pop_back();
  struct stat st;
  // MakeFolders returns 0 for a folder that is already there, so an existing target has to be told
  // apart first.
  if (::stat(mapped.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  const int err = platform::MakeFolders(mapped, 0777);
  if (err == 0)
    return ERROR_SUCCESS;
  return err == ENOTDIR || err == ENOENT ? ERROR_PATH_NOT_FOUND
                                         : static_cast<int>(platform::ErrorFromErrno(err));
}
