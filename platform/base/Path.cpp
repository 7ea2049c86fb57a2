#include "platform/base/Path.h"

#include "platform/base/Sync.h"
#include "platform/base/Utf8.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A raw byte of a name that was not UTF-8 (U+DC80..U+DCFF) goes back to that byte.
void AppendNameChar(std::string& out, char32_t c)
{
  if (c >= 0xDC80 && c <= 0xDCFF)
    out.push_back(static_cast<char>(c - 0xDC00));
  else
    AppendUtf8(out, c);
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not valid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c)
{
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size())
    return 0;
  c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80)
      return 0;
    c = (c << 6) | (t & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return n;
}

// The character tables of a UTF-8 locale, whatever the process's own locale is: the layer
// runs in the "C" locale, whose tables know no letter beyond ASCII.
locale_t UnicodeCharacters()
{
  static const locale_t characters = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
  }();
  return characters;
}

// Windows names are case-blind in every script (Polish, Greek, Cyrillic ...), not only in ASCII
// and Latin-1.
wchar_t FoldCase(wchar_t c)
{
  if (c >= L'A' && c <= L'Z')
    return c + 32;
  if (c < 0x80)
    return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return c + 32;
  if (const locale_t characters = UnicodeCharacters())
    return static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), characters));
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool Exists(const std::string& path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case, or empty.
std::string FindNoCase(const std::string& dir, const std::string& name)
{
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d)
    return {};
  const std::wstring wanted = PathFromUtf8(name);
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (NamesEqualNoCase(PathFromUtf8(e->d_name), wanted)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Walks the components of `rest` below `base`, replacing each missing one by an entry
// that differs only in case.
std::string ResolveNoCase(std::string base, std::string_view rest)
{
  bool resolving = true;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t next = rest.find('/', pos);
    if (next == std::string_view::npos)
      next = rest.size();
    const std::string comp(rest.substr(pos, next - pos));
    if (!comp.empty()) {
      std::string dir = base;
      if (!base.empty() && base.back() != '/')
        base += '/';
      if (resolving && comp != "." && comp != ".." && !Exists(base + comp)) {
        const std::string match = FindNoCase(dir, comp);
        resolving = !match.empty();
        base += resolving ? match : comp;
      } else {
        base += comp;
      }
    }
    if (next == rest.size()) {
      if (!rest.empty() && rest.back() == '/' && !base.empty() && base.back() != '/')
        base += '/';
      break;
    }
    pos = next + 1;
  }
  return base;
}

// A drive path's part below the drive root ('/' separators) with "." and ".." resolved;
// ".." at the top stays at the root, as on Windows.
std::wstring WithinDrive(std::wstring_view rest)
{
  std::vector<std::wstring_view> parts;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t next = rest.find(L'/', pos);
    if (next == std::wstring_view::npos)
      next = rest.size();
    const std::wstring_view comp = rest.substr(pos, next - pos);
    if (comp == L"..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!comp.empty() && comp != L".") {
      parts.push_back(comp);
    }
    pos = next + 1;
  }
  std::wstring out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out += L'/';
    out += parts[i];
  }
  if (!out.empty() && !rest.empty() && rest.back() == L'/')
    out += L'/';
  return out;
}

void MakeDirectories(const std::string& path)
{
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/')
      ::mkdir(path.substr(0, i).c_str(), 0755);
  }
}

} // namespace

std::string PathToUtf8(std::wstring_view wide)
{
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide)
    AppendNameChar(out, static_cast<char32_t>(c));
  return out;
}

std::wstring PathFromUtf8(std::string_view utf8)
{
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t n = DecodeUtf8(utf8, i, c);
    if (n == 0) {
      out.push_back(static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(utf8[i])));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(c));
      i += n;
    }
  }
  return out;
}

bool NamesEqualNoCase(std::wstring_view a, std::wstring_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i]))
      return false;
  }
  return true;
}

bool MatchWildcard(std::wstring_view pattern, std::wstring_view name)
{
  if (pattern == L"*.*" || pattern == L"*")
    return true;
  // Iterative matcher with back-tracking to the last star.
  size_t p = 0, n = 0, star = std::wstring_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      mark = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*')
    ++p;
  // "name.*" also matches a name without extension, as on Windows.
  if (p + 2 == pattern.size() && pattern[p] == L'.' && pattern[p + 1] == L'*')
    return true;
  return p == pattern.size();
}

namespace {

// The folder of a drive letter and whether its environment variable set it.
std::string DriveFolder(wchar_t letter, bool& fromSetting)
{
  const wchar_t upper = letter >= L'a' && letter <= L'z' ? letter - 32 : letter;
  const std::string var = std::string("VELMORA_DRIVE_") + static_cast<char>(upper);
  std::string root;
  fromSetting = false;
  if (const char* v = std::getenv(var.c_str()); v && *v) {
    root = v;
    fromSetting = true;
  } else {
    const char* home = std::getenv("HOME");
    root = std::string(home && *home ? home : "/tmp") + "/.velmora/drive_" + static_cast<char>(upper + 32);
  }
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  return root;
}

} // namespace

std::string DriveRoot(wchar_t letter)
{
  bool fromSetting = false;
  std::string root = DriveFolder(letter, fromSetting);
  if (!Exists(root))
    MakeDirectories(root);
  return root;
}

std::vector<std::wstring> MappedDrives()
{
  std::vector<std::wstring> drives;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    bool fromSetting = false;
    const std::string root = DriveFolder(letter, fromSetting);
    if (fromSetting || Exists(root))
      drives.push_back(std::wstring(1, letter) + L":");
  }
  return drives;
}

namespace {

// Bounds of the two tables read for drive types: generous for any real system.
constexpr size_t kMountTableBytes = 4 * 1024 * 1024;
constexpr size_t kMountTableLines = 50000;
constexpr size_t kRemovableFileBytes = 16;

std::mutex g_driveTablesLock;
std::string g_mountTable;
std::string g_sysfsRoot; // the sysfs root set last; empty: $VELMORA_SYSFS_ROOT, else "/sys"

// The setting made last, else the environment variable, else the system's file.
std::string TableSetting(const std::string& set, const char* variable, const char* fallback)
{
  if (!set.empty())
    return set;
  if (const char* v = std::getenv(variable); v && *v)
    return v;
  return fallback;
}

// At most `limit` bytes of a file (a mount table or a sysfs attribute, which report no size);
// false when it cannot be opened or holds more.
bool ReadBounded(const std::string& path, size_t limit, std::string& text)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  text.clear();
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (text.size() + static_cast<size_t>(got) > limit) {
      ok = false;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

// A mount table field with its octal escapes ("\040" for a blank) undone.
std::string UnescapeMountField(std::string_view field)
{
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(
          static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// Whether `folder` is `mountPoint` or lies below it.
bool LiesOn(const std::string& folder, const std::string& mountPoint)
{
  if (mountPoint == "/")
    return !folder.empty() && folder.front() == '/';
  return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

// The device mounted on the longest mount point that holds `folder` (the later of two on the
// same point, which covers the first); empty when the table cannot be read or none holds it.
std::string DeviceHolding(const std::string& folder, const std::string& table)
{
  std::string text;
  if (!ReadBounded(table, kMountTableBytes, text))
    return {};
  std::string device;
  size_t best = 0, lines = 0, start = 0;
  while (start < text.size() && lines++ < kMountTableLines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const size_t gap = line.find(' ');
    if (gap == std::string_view::npos)
      continue;
    const size_t gap2 = line.find(' ', gap + 1);
    const std::string point = UnescapeMountField(
        line.substr(gap + 1, gap2 == std::string_view::npos ? std::string_view::npos : gap2 - gap - 1));
    if (point.empty() || !LiesOn(folder, point) || point.size() < best)
      continue;
    best = point.size();
    device = UnescapeMountField(line.substr(0, gap));
  }
  return device;
}

// The block device's "removable" attribute under the sysfs root: 1, 0, or -1 when it has none.
int RemovableAttribute(const std::string& sysfs, const std::string& name)
{
  std::string text;
  if (name.empty() || name == "." || name == ".." ||
      !ReadBounded(sysfs + "/block/" + name + "/removable", kRemovableFileBytes, text))
    return -1;
  return !text.empty() && text[0] == '1' ? 1 : 0;
}

// The disk of a partition's name: "sdb1" -> "sdb", "mmcblk0p1" -> "mmcblk0", "nvme0n1p2" ->
// "nvme0n1"; a name without a partition number comes back unchanged.
std::string DiskOfPartition(std::string name)
{
  const size_t digits = name.find_last_not_of("0123456789");
  if (digits == std::string::npos || digits + 1 == name.size())
    return name;
  name.erase(digits + 1);
  if (name.size() > 2 && name.back() == 'p' &&
      std::isdigit(static_cast<unsigned char>(name[name.size() - 2])))
    name.pop_back();
  return name;
}

bool OnRemovableDevice(const std::string& folder)
{
  std::string table, sysfs;
  {
    std::lock_guard<std::mutex> hold(g_driveTablesLock);
    table = TableSetting(g_mountTable, "VELMORA_MOUNT_TABLE", "/proc/self/mounts");
  }
  sysfs = SysfsRoot();
  const std::string device = DeviceHolding(folder, table);
  if (device.rfind("/dev/", 0) != 0)
    return false;
  const std::string name = device.substr(device.rfind('/') + 1);
  const int own = RemovableAttribute(sysfs, name);
  if (own >= 0)
    return own == 1;
  return RemovableAttribute(sysfs, DiskOfPartition(name)) == 1;
}

// The drive letter a root text names ("X:\", "X:/" or "X:"), or 0.
wchar_t DriveLetterOfRoot(LPCWSTR root)
{
  if (!root || !std::iswalpha(static_cast<wint_t>(root[0])) || root[0] >= 0x80 || root[1] != L':')
    return 0;
  if (root[2] != 0 && !(IsPathSeparator(root[2]) && root[3] == 0))
    return 0;
  return root[0] >= L'a' ? static_cast<wchar_t>(root[0] - 32) : root[0];
}

} // namespace

std::string SysfsRoot()
{
  std::lock_guard<std::mutex> hold(g_driveTablesLock);
  return TableSetting(g_sysfsRoot, "VELMORA_SYSFS_ROOT", "/sys");
}

void SetSysfsRoot(const std::string& root)
{
  std::lock_guard<std::mutex> hold(g_driveTablesLock);
  g_sysfsRoot = root;
}

void SetDriveTables(const std::string& mountTable, const std::string& sysfsRoot)
{
  std::lock_guard<std::mutex> hold(g_driveTablesLock);
  g_mountTable = mountTable;
  g_sysfsRoot = sysfsRoot;
}

bool IsRemovableDrive(wchar_t letter)
{
  bool fromSetting = false;
  const std::string folder = DriveFolder(letter, fromSetting);
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
  return OnRemovableDevice(error ? folder : real.string());
}

std::string MapPath(const std::wstring& windowsPath)
{
  // A NUL would cut the mapped name short where the file calls read it ("C:\..\0x" would name
  // the drive folder's parent): such a path maps to nothing, before any drive folder is made.
  if (windowsPath.find(L'\0') != std::wstring::npos)
    return {};
  std::wstring w = windowsPath;
  for (wchar_t& c : w) {
    if (c == L'\\')
      c = L'/';
  }
  std::string base;
  std::wstring rest = w;
  bool driveRooted = false;
  if (w.size() >= 2 && w[1] == L':' && std::iswalpha(static_cast<wint_t>(w[0])) && w[0] < 0x80) {
    base = DriveRoot(w[0]);
    rest = w.substr(2);
    driveRooted = !rest.empty();
    while (!rest.empty() && rest.front() == L'/')
      rest.erase(0, 1);
  } else if (!w.empty() && w.front() == L'/') {
    base.assign(1, '/');
  }
  // Repeated separators ("\\server" style or "dir\/file") collapse to one, and the
  // root's own separator is not repeated.
  std::wstring collapsed;
  for (wchar_t c : rest) {
    if (c == L'/' && (collapsed.empty() ? !base.empty() : collapsed.back() == L'/'))
      continue;
    collapsed += c;
  }
  rest = std::move(collapsed);
  if (driveRooted)
    rest = WithinDrive(rest);
  const std::string restUtf8 = PathToUtf8(rest);
  std::string direct = base;
  if (!base.empty() && base.back() != '/' && (driveRooted || !restUtf8.empty()))
    direct += '/';
  direct += restUtf8;
  if (direct.empty() || Exists(direct))
    return direct;
  return ResolveNoCase(base, restUtf8);
}

bool StaysInsideFolder(std::wstring_view name)
{
  if (name.empty() || IsPathSeparator(name.front()) || name.find(L':') != std::wstring_view::npos ||
      name.find(L'\0') != std::wstring_view::npos)
    return false;
  int depth = 0;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t next = pos;
    while (next < name.size() && !IsPathSeparator(name[next]))
      ++next;
    const std::wstring_view comp = name.substr(pos, next - pos);
    if (comp == L"..") {
      if (--depth < 0)
        return false;
    } else if (!comp.empty() && comp != L".") {
      ++depth;
    }
    pos = next + 1;
  }
  return depth > 0;
}

std::string MapPath(LPCWSTR windowsPath)
{
  return MapPath(std::wstring(windowsPath ? windowsPath : L""));
}

std::string MapPathA(LPCSTR path)
{
  return MapPath(PathFromUtf8(path ? path : ""));
}

} // namespace platform

using platform::IsPathSeparator;

namespace {

size_t Length(LPCWSTR s)
{
  return s ? std::wcslen(s) : 0;
}

// Copies into a MAX_PATH buffer; false (buffer untouched) when it does not fit.
bool CopyBounded(LPWSTR dest, const std::wstring& s)
{
  if (s.size() >= MAX_PATH)
    return false;
  std::wmemcpy(dest, s.c_str(), s.size() + 1);
  return true;
}

// The separator a path already uses, so that added separators match it: '/' for a Linux
// absolute path, '\\' for a drive path, otherwise the first one the path contains.
wchar_t SeparatorOf(std::wstring_view path)
{
  if (!path.empty() && path[0] == L'/')
    return L'/';
  if (path.size() >= 2 && path[1] == L':')
    return L'\\';
  const size_t first = path.find_first_of(L"\\/");
  return first != std::wstring_view::npos && path[first] == L'/' ? L'/' : L'\\';
}

bool HasDrive(std::wstring_view p)
{
  return p.size() >= 2 && p[1] == L':' && std::iswalpha(static_cast<wint_t>(p[0]));
}

// Length of the root part: "C:\", "C:", "\" or "/" (0 for a relative path).
size_t RootLength(std::wstring_view p)
{
  if (HasDrive(p))
    return p.size() >= 3 && IsPathSeparator(p[2]) ? 3 : 2;
  return !p.empty() && IsPathSeparator(p[0]) ? 1 : 0;
}

// Removes "." and ".." components; ".." never climbs above the root.
std::wstring Canonical(std::wstring_view path)
{
  const size_t rootLen = RootLength(path);
  std::wstring root(path.substr(0, rootLen));
  const wchar_t sep = SeparatorOf(path);
  std::vector<std::wstring> parts;
  size_t pos = rootLen;
  while (pos <= path.size()) {
    size_t next = path.find_first_of(L"\\/", pos);
    if (next == std::wstring_view::npos)
      next = path.size();
    std::wstring comp(path.substr(pos, next - pos));
    if (comp == L"..") {
      if (!parts.empty() && parts.back() != L"..")
        parts.pop_back();
      else if (rootLen == 0)
        parts.push_back(comp);
    } else if (!comp.empty() && comp != L".") {
      parts.push_back(comp);
    }
    pos = next + 1;
  }
  std::wstring out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out += sep;
    out += parts[i];
  }
  const bool trailing = !path.empty() && IsPathSeparator(path.back()) && !parts.empty();
  if (trailing)
    out += sep;
  if (out.empty())
    out = rootLen ? root : L"";
  return out;
}

DWORD CopyOut(const std::wstring& s, DWORD bufferLength, LPWSTR buffer)
{
  if (!buffer || bufferLength <= s.size())
    return static_cast<DWORD>(s.size() + 1);
  std::wmemcpy(buffer, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

bool StatPath(LPCWSTR path, struct stat& st)
{
  if (!path || !*path)
    return false;
  return ::stat(platform::MapPath(path).c_str(), &st) == 0;
}

} // namespace

BOOL PathFileExistsW(LPCWSTR path)
{
  struct stat st;
  return StatPath(path, st) ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL PathIsRelativeW(LPCWSTR path)
{
  return path && RootLength(path) == 0 ? TRUE : FALSE;
}

BOOL PathIsRootW(LPCWSTR path)
{
  const size_t n = Length(path);
  return n > 0 && RootLength(path) == n && !(n == 2 && HasDrive(path)) ? TRUE : FALSE;
}

BOOL PathCanonicalizeW(LPWSTR dest, LPCWSTR path)
{
  if (!dest || !path)
    return FALSE;
  return CopyBounded(dest, Canonical(path)) ? TRUE : FALSE;
}

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file)
{
  if (!dest || (!dir && !file))
    return nullptr;
  const std::wstring d = dir ? dir : L"";
  const std::wstring f = file ? file : L"";
  std::wstring joined;
  if (f.empty() || d.empty() || RootLength(f) > 0) {
    joined = f.empty() ? d : f;
  } else {
    joined = d;
    if (!IsPathSeparator(joined.back()))
      joined += SeparatorOf(joined);
    joined += f;
  }
  if (!CopyBounded(dest, Canonical(joined))) {
    dest[0] = 0;
    return nullptr;
  }
  return dest;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more)
{
  if (!path || !more)
    return FALSE;
  while (IsPathSeparator(*more))
    ++more; // a leading separator of `more` does not make it absolute here
  std::wstring joined = path;
  if (!joined.empty() && *more && !IsPathSeparator(joined.back()))
    joined += SeparatorOf(joined);
  joined += more;
  return CopyBounded(path, Canonical(joined)) ? TRUE : FALSE;
}

LPWSTR PathFindFileNameW(LPCWSTR path)
{
  if (!path)
    return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p) {
    if ((IsPathSeparator(*p) || (*p == L':' && p == path + 1)) && p[1] && !IsPathSeparator(p[1]))
      name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
  if (!path)
    return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    if (IsPathSeparator(*p) || *p == L' ')
      dot = nullptr;
    else if (*p == L'.')
      dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

void PathRemoveExtensionW(LPWSTR path)
{
  if (path)
    *PathFindExtensionW(path) = 0;
}

BOOL PathAddExtensionW(LPWSTR path, LPCWSTR ext)
{
  if (!path)
    return FALSE;
  if (*PathFindExtensionW(path))
    return FALSE;
  const std::wstring e = ext && *ext ? ext : L".exe";
  return CopyBounded(path, std::wstring(path) + e) ? TRUE : FALSE;
}

BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR ext)
{
  if (!path || !ext)
    return FALSE;
  LPWSTR dot = PathFindExtensionW(path);
  const std::wstring renamed = std::wstring(path, dot) + ext;
  return CopyBounded(path, renamed) ? TRUE : FALSE;
}

BOOL PathRemoveFileSpecW(LPWSTR path)
{
  if (!path || !*path)
    return FALSE;
  const std::wstring p = path;
  const size_t rootLen = RootLength(p);
  const size_t last = p.find_last_of(L"\\/");
  // "name" -> "", "C:\name" -> "C:\", "\name" -> "\", "C:\a\b" -> "C:\a".
  const size_t cut = last == std::wstring::npos || last < rootLen ? rootLen : last;
  if (cut >= p.size())
    return FALSE;
  path[cut] = 0;
  return TRUE;
}

void PathStripPathW(LPWSTR path)
{
  if (!path)
    return;
  LPWSTR name = PathFindFileNameW(path);
  if (name != path)
    std::wmemmove(path, name, std::wcslen(name) + 1);
}

BOOL PathStripToRootW(LPWSTR path)
{
  if (!path)
    return FALSE;
  const size_t rootLen = RootLength(path);
  path[rootLen] = 0;
  return rootLen > 0 ? TRUE : FALSE;
}

LPWSTR PathAddBackslashW(LPWSTR path)
{
  if (!path)
    return nullptr;
  const size_t n = std::wcslen(path);
  if (n > 0 && IsPathSeparator(path[n - 1]))
    return path + n;
  if (n + 1 >= MAX_PATH)
    return nullptr;
  path[n] = SeparatorOf(path);
  path[n + 1] = 0;
  return path + n + 1;
}

LPWSTR PathRemoveBackslashW(LPWSTR path)
{
  if (!path)
    return nullptr;
  const size_t n = std::wcslen(path);
  if (n == 0)
    return path;
  if (IsPathSeparator(path[n - 1]) && RootLength(path) < n) {
    path[n - 1] = 0;
    return path + n - 1;
  }
  return path + n - 1;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
  std::vector<char> cwd(4096);
  if (!::getcwd(cwd.data(), cwd.size())) {
    SetLastError(platform::ErrorFromErrno(errno));
    return 0;
  }
  return CopyOut(platform::PathFromUtf8(cwd.data()), bufferLength, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::chdir(platform::MapPath(path).c_str()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::wstring full = fileName;
  if (RootLength(full) == 0) {
    wchar_t cwd[4096];
    const DWORD n = GetCurrentDirectoryW(4096, cwd);
    if (n == 0 || n >= 4096)
      return 0;
    full = std::wstring(cwd) + L"/" + full;
  }
  full = Canonical(full);
  const DWORD r = CopyOut(full, bufferLength, buffer);
  if (filePart && buffer && r < bufferLength) {
    LPWSTR name = PathFindFileNameW(buffer);
    *filePart = IsPathSeparator(buffer[full.size() - 1]) ? nullptr : name;
  }
  return r;
}

namespace {

// The per-user (and per-session) temporary folder as a Linux path with a trailing '/', or empty when it
// cannot be made safe (not a directory of ours).
std::string TempFolder()
{
  const char* t = std::getenv("TMPDIR");
  std::string dir = t && *t ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  // One folder per user and session: a run in a session of its own shares no file with others.
  dir += "/velmora-" + std::to_string(::getuid()) + platform::SessionSuffix();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return {};
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return {};
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return {};
  return dir + "/";
}

} // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
  const std::string dir = TempFolder();
  if (dir.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return CopyOut(platform::PathFromUtf8(dir), bufferLength, buffer);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
  const std::string dir = TempFolder();
  if (dir.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (!buffer || bufferLength <= dir.size())
    return static_cast<DWORD>(dir.size() + 1);
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<DWORD>(dir.size());
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring base = pathName;
  if (!base.empty() && !IsPathSeparator(base.back()))
    base += SeparatorOf(base);
  base += std::wstring(prefix ? prefix : L"").substr(0, 3);
  auto nameFor = [&](UINT n) {
    wchar_t hex[16];
    std::swprintf(hex, 16, L"%X.tmp", n & 0xFFFF);
    return base + hex;
  };
  if (nameFor(0xFFFF).size() >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (unique != 0) {
    CopyBounded(tempFileName, nameFor(unique));
    return unique;
  }
  // Start from the clock, as Windows does, and step until a number is free.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  UINT n = static_cast<UINT>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() & 0xFFFF);
  for (UINT tries = 0; tries < 0xFFFF; ++tries, n = (n + 1) & 0xFFFF) {
    if (n == 0)
      continue;
    const std::wstring name = nameFor(n);
    const int fd = ::open(platform::MapPath(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      CopyBounded(tempFileName, name);
      return n;
    }
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_DIRECTORY : platform::ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer)
{
  std::wstring all;
  for (const std::wstring& drive : platform::MappedDrives()) {
    all += drive;
    all += L'\\';
    all += L'\0';
  }
  const DWORD length = static_cast<DWORD>(all.size());
  if (!buffer || bufferLength < length + 1)
    return length + 1;
  std::wmemcpy(buffer, all.data(), all.size());
  buffer[length] = L'\0';
  return length;
}

UINT GetDriveTypeW(LPCWSTR rootPath)
{
  const wchar_t letter = platform::DriveLetterOfRoot(rootPath);
  if (letter == 0)
    return DRIVE_NO_ROOT_DIR;
  const std::wstring drive = std::wstring(1, letter) + L":";
  const std::vector<std::wstring> mapped = platform::MappedDrives();
  if (std::find(mapped.begin(), mapped.end(), drive) == mapped.end())
    return DRIVE_NO_ROOT_DIR;
  return platform::IsRemovableDrive(letter) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}
