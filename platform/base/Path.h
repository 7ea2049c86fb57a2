// Paths: how the system's Windows-style paths reach the Linux file system, and the path
// functions of the Windows shell and kernel the code calls.
//
// Mapping (`platform::MapPath`):
// - `\` and `/` are both separators.
// - A drive-letter path `X:\rest` names `<root of X>/rest`. The root of drive X is the
//   value of the environment variable `VELMORA_DRIVE_X` when set, otherwise
//   `$HOME/.velmora/drive_x` (lower-case letter); it is created on first use, since a
//   Windows drive always exists. `DriveRoot` is the one place that decides this.
// - `.` and `..` in a drive-letter path are resolved within the drive: `..` never climbs above
//   the drive's folder, as Windows stops at `X:\`.
// - Other paths are Linux paths (absolute or relative to the current directory), which is
//   what the layer hands back from `GetTempPath`, `GetFullPathName` or find functions.
// - A path holding a NUL maps to the empty path (which names no file), as every file call
//   would cut it at the NUL and so name another file.
// - When a path does not exist as spelled, each component is looked up without regard to
//   case, as Windows names are case-blind; components that exist nowhere are kept as given
//   (so that a file can be created under them).
//
// Text: wide paths convert to UTF-8. Bytes of a Linux name that are not valid UTF-8 come
// back as U+DC80..U+DCFF and convert back to the same byte, so any name round-trips.
// The ANSI (`...A`) functions take and return UTF-8 paths.
//
// All functions that fill a caller's buffer respect its size: the shell `Path...`
// functions assume MAX_PATH characters, as on Windows, and fail instead of overflowing.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Linux folder a drive letter stands for (no trailing separator).
std::string DriveRoot(wchar_t letter);
// The drives of this computer, as "C:" texts in letter order: the letters whose folder is set
// by its environment variable or whose default folder exists (no folder is made).
std::vector<std::wstring> MappedDrives();

// Drive types (GetDriveTypeW): a mapped letter is removable when its folder is, or lies below,
// the mount point of a removable block device, and fixed otherwise. The mount table is
// "/proc/self/mounts" and the block devices are read under the sysfs root "/sys"
// (<root>/block/<disk>/removable, a partition "sdb1" counting as its disk "sdb"); tests replace
// them with SetDriveTables or $VELMORA_MOUNT_TABLE and $VELMORA_SYSFS_ROOT. Both files are read
// bounded in bytes and lines.
// Replaces the mount table file and the sysfs root; an empty text goes back to the default.
void SetDriveTables(const std::string& mountTable, const std::string& sysfsRoot);
// The sysfs root every reader of the layer uses (block devices here, network adapters in the
// network part): the one set last, else $VELMORA_SYSFS_ROOT, else "/sys".
std::string SysfsRoot();
void SetSysfsRoot(const std::string& root);
// Whether the folder of a mapped drive letter lies on a removable block device.
bool IsRemovableDrive(wchar_t letter);
// The Linux path (UTF-8) for a path as the system's code spells it.
std::string MapPath(LPCWSTR windowsPath);
std::string MapPath(const std::wstring& windowsPath);
// The same for an ANSI (UTF-8) path.
std::string MapPathA(LPCSTR path);

// UTF-8 <-> wide conversions for file names (lossless for any Linux name).
std::string PathToUtf8(std::wstring_view wide);
std::wstring PathFromUtf8(std::string_view utf8);

// Case-blind comparison of two names, as Windows compares file names.
bool NamesEqualNoCase(std::wstring_view a, std::wstring_view b);
// Matches a name against a pattern of `*` and `?`, without regard to case. "*.*" matches
// every name, as on Windows.
bool MatchWildcard(std::wstring_view pattern, std::wstring_view name);

inline bool IsPathSeparator(wchar_t c)
{
  return c == L'\\' || c == L'/';
}

// Whether a name read from a file or a peer, to be joined to a folder, names something inside
// that folder: a relative path (one name, or names below the folder) without a drive, a root,
// a NUL or a `..` that leaves the folder. Every such name is checked before it is joined.
bool StaysInsideFolder(std::wstring_view name);

} // namespace platform

// Shell path functions (all buffers are MAX_PATH characters).
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
BOOL PathIsRelativeW(LPCWSTR path);
BOOL PathIsRootW(LPCWSTR path);
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
BOOL PathCanonicalizeW(LPWSTR dest, LPCWSTR path);
BOOL PathRemoveFileSpecW(LPWSTR path);
void PathStripPathW(LPWSTR path);
// Cuts a path to its root ("C:\\a\\b" -> "C:\\", "\\a" -> "\\", "C:a" -> "C:"); a path without a
// root becomes empty and the result is FALSE.
BOOL PathStripToRootW(LPWSTR path);
LPWSTR PathFindFileNameW(LPCWSTR path);
LPWSTR PathFindExtensionW(LPCWSTR path);
void PathRemoveExtensionW(LPWSTR path);
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR ext);
BOOL PathAddExtensionW(LPWSTR path, LPCWSTR ext);
LPWSTR PathAddBackslashW(LPWSTR path);
LPWSTR PathRemoveBackslashW(LPWSTR path);

inline BOOL PathFileExists(LPCWSTR p)
{
  return PathFileExistsW(p);
}
inline BOOL PathIsDirectory(LPCWSTR p)
{
  return PathIsDirectoryW(p);
}
inline BOOL PathIsRelative(LPCWSTR p)
{
  return PathIsRelativeW(p);
}
inline BOOL PathIsRoot(LPCWSTR p)
{
  return PathIsRootW(p);
}
inline BOOL PathAppend(LPWSTR p, LPCWSTR m)
{
  return PathAppendW(p, m);
}
inline LPWSTR PathCombine(LPWSTR d, LPCWSTR a, LPCWSTR b)
{
  return PathCombineW(d, a, b);
}
inline BOOL PathCanonicalize(LPWSTR d, LPCWSTR p)
{
  return PathCanonicalizeW(d, p);
}
inline BOOL PathRemoveFileSpec(LPWSTR p)
{
  return PathRemoveFileSpecW(p);
}
inline void PathStripPath(LPWSTR p)
{
  PathStripPathW(p);
}
inline LPWSTR PathFindFileName(LPCWSTR p)
{
  return PathFindFileNameW(p);
}
inline LPWSTR PathFindExtension(LPCWSTR p)
{
  return PathFindExtensionW(p);
}
inline void PathRemoveExtension(LPWSTR p)
{
  PathRemoveExtensionW(p);
}
inline BOOL PathRenameExtension(LPWSTR p, LPCWSTR e)
{
  return PathRenameExtensionW(p, e);
}
inline BOOL PathAddExtension(LPWSTR p, LPCWSTR e)
{
  return PathAddExtensionW(p, e);
}
inline LPWSTR PathAddBackslash(LPWSTR p)
{
  return PathAddBackslashW(p);
}
inline LPWSTR PathRemoveBackslash(LPWSTR p)
{
  return PathRemoveBackslashW(p);
}
inline BOOL PathStripToRoot(LPWSTR p)
{
  return PathStripToRootW(p);
}

// The drive types GetDriveTypeW answers.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;

// The roots of the mapped drives ("C:\\"), each with its terminator, in letter order and ended
// by one more terminator. The length without that last terminator; when the buffer is too
// small, the size it needs (nothing is written then).
DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer);
// The type of the drive whose root is "X:\\" (or "X:"): DRIVE_REMOVABLE or DRIVE_FIXED for a
// mapped letter, DRIVE_NO_ROOT_DIR for an unmapped letter or a text that names no drive root.
UINT GetDriveTypeW(LPCWSTR rootPath);

// Kernel path functions. Lengths follow Windows: on success the length without the
// terminator; when the buffer is too small, the size needed including the terminator.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);
// The per-user temporary folder, "$TMPDIR (or /tmp)/velmora-<uid>/", created with mode
// 0700 and refused when another user owns it. Ends with a separator.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// "<path><sep><up to 3 prefix chars><hex number>.tmp". With unique 0 a free number is
// found and the file is created exclusively (empty); otherwise the name is only formed.
// Returns the number used, 0 on failure. The result buffer holds MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);

inline DWORD GetLogicalDriveStrings(DWORD n, LPWSTR b)
{
  return GetLogicalDriveStringsW(n, b);
}
inline UINT GetDriveType(LPCWSTR r)
{
  return GetDriveTypeW(r);
}
inline DWORD GetFullPathName(LPCWSTR f, DWORD n, LPWSTR b, LPWSTR* p)
{
  return GetFullPathNameW(f, n, b, p);
}
inline DWORD GetCurrentDirectory(DWORD n, LPWSTR b)
{
  return GetCurrentDirectoryW(n, b);
}
inline BOOL SetCurrentDirectory(LPCWSTR p)
{
  return SetCurrentDirectoryW(p);
}
inline DWORD GetTempPath(DWORD n, LPWSTR b)
{
  return GetTempPathW(n, b);
}
inline UINT GetTempFileName(LPCWSTR p, LPCWSTR x, UINT u, LPWSTR b)
{
  return GetTempFileNameW(p, x, u, b);
}
