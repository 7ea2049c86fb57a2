// The registry: the system's settings store under HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT and HKEY_USERS, kept per user in one file of our own.
//
// Location: $VELMORA_REGISTRY_FILE when set, otherwise
// "$XDG_CONFIG_HOME/velmora/registry.dat" ("~/.config/velmora/registry.dat"). Every root,
// the "machine" ones included, lives in that per-user file: there is no shared machine store.
//
// File format (UTF-8 text, one record a line):
//   VELMORA-REGISTRY 1
//   key <path>                        a key, e.g. "key HKEY_CURRENT_USER\Software\Halvex"
//   val <name> <type> s <text>        a string value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ)
//   val <name> <type> x <hex bytes>   any other value, or a string that is not plain text
// Values belong to the key line above them. <path>, <name> and <text> are UTF-8 with every
// byte outside '!'..'~', and '%' itself, written as %XX (a space is %20); an empty text is
// written "-" (and a text that is just "-" as %2D). A string's <text> holds its characters
// as stored, terminator included (%00). <type> is the decimal REG_* number. Keys appear in
// the order of a depth-first walk, parents before children; lines of another form are
// skipped. HKEY_CLASSES_ROOT is a root of its own (not a view of the other two).
//
// Concurrency: each change is one locked read-modify-write (flock on "<file>.lock", read
// the file, apply the change, write "<file>.tmp.<pid>" and rename it over the file), so
// two processes writing at the same time lose nothing. Readers reload the file whenever
// its identity (inode, size, modification time) changed, so they see other processes'
// committed changes. A change is in the file, whole, for every reader when the call returns,
// and a killed process never leaves a torn or empty file; the change reaches the disk lazily,
// as Windows writes its registry out lazily: RegFlushKey (and the process's orderly end)
// forces the last changes to disk. A power cut may lose the changes made since, never the
// file.
//
// Text values: the wide-character functions take and return string data (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) as WCHAR arrays, and their sizes count bytes of WCHAR, as
// the code computes them with sizeof(WCHAR). Key and value names compare without regard to
// case and keep the case they were created with.
//
// Open key handles name a key by its path: a key deleted meanwhile (by this or another
// process) makes further calls on the handle fail with ERROR_KEY_DELETED.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

#define HKEY_CLASSES_ROOT                                                                                    \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)))))
#define HKEY_CURRENT_USER                                                                                    \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)))))
#define HKEY_LOCAL_MACHINE                                                                                   \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)))))
#define HKEY_USERS                                                                                           \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000003)))))

using LSTATUS = LONG;
using REGSAM = DWORD;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
#ifndef DELETE
#define DELETE 0x00010000
#endif

// Create options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct SECURITY_ATTRIBUTES;

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        LPDWORD disposition);
LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With data null and size given: the size needed. With a buffer too small:
// ERROR_MORE_DATA and *size = the size needed; the buffer is left as it was.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys, as Windows does.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD reserved);
// Deletes the sub-key with everything under it; with subKey null, empties the key itself
// (sub-keys and values) and keeps it.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Sub-keys in alphabetical order without regard to case; *nameLength in characters
// (with the terminator on input, without it on output).
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                      LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);
// Values in the order they were first set.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                         PFILETIME lastWriteTime);
LSTATUS RegFlushKey(HKEY key);

inline LSTATUS RegCreateKeyEx(HKEY k, LPCWSTR s, DWORD r, LPWSTR c, DWORD o, REGSAM a,
                              const SECURITY_ATTRIBUTES* sa, PHKEY res, LPDWORD d)
{
  return RegCreateKeyExW(k, s, r, c, o, a, sa, res, d);
}
inline LSTATUS RegCreateKey(HKEY k, LPCWSTR s, PHKEY r)
{
  return RegCreateKeyW(k, s, r);
}
inline LSTATUS RegOpenKeyEx(HKEY k, LPCWSTR s, DWORD o, REGSAM a, PHKEY r)
{
  return RegOpenKeyExW(k, s, o, a, r);
}
inline LSTATUS RegOpenKey(HKEY k, LPCWSTR s, PHKEY r)
{
  return RegOpenKeyW(k, s, r);
}
inline LSTATUS RegSetValueEx(HKEY k, LPCWSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s)
{
  return RegSetValueExW(k, n, r, t, d, s);
}
inline LSTATUS RegQueryValueEx(HKEY k, LPCWSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s)
{
  return RegQueryValueExW(k, n, r, t, d, s);
}
inline LSTATUS RegDeleteValue(HKEY k, LPCWSTR n)
{
  return RegDeleteValueW(k, n);
}
inline LSTATUS RegDeleteKey(HKEY k, LPCWSTR s)
{
  return RegDeleteKeyW(k, s);
}
inline LSTATUS RegDeleteKeyEx(HKEY k, LPCWSTR s, REGSAM a, DWORD r)
{
  return RegDeleteKeyExW(k, s, a, r);
}
inline LSTATUS RegDeleteTree(HKEY k, LPCWSTR s)
{
  return RegDeleteTreeW(k, s);
}
inline LSTATUS RegEnumKeyEx(HKEY k, DWORD i, LPWSTR n, LPDWORD nl, LPDWORD r, LPWSTR c, LPDWORD cl,
                            PFILETIME t)
{
  return RegEnumKeyExW(k, i, n, nl, r, c, cl, t);
}
inline LSTATUS RegEnumValue(HKEY k, DWORD i, LPWSTR n, LPDWORD nl, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD ds)
{
  return RegEnumValueW(k, i, n, nl, r, t, d, ds);
}

namespace platform {

// The file the registry lives in (see above).
std::string RegistryFilePath();
// Forgets everything held in memory and reads the file again at the next call, as a
// restarted program would. Open key handles stay valid.
void RegistryReloadForTest();

// The framework's profile settings with a registry key: the values of a section live in
// HKEY_CURRENT_USER\Software\<registryKey>\<appName>\<section>. Integers are REG_DWORD,
// strings REG_SZ and binary blocks REG_BINARY; a value of another type reads as absent.
UINT ProfileGetInt(const std::wstring& registryKey, const std::wstring& appName, const std::wstring& section,
                   const std::wstring& entry, int defaultValue);
std::wstring ProfileGetString(const std::wstring& registryKey, const std::wstring& appName,
                              const std::wstring& section, const std::wstring& entry,
                              const std::wstring& defaultValue);
// False when the value is absent or not binary.
bool ProfileGetBinary(const std::wstring& registryKey, const std::wstring& appName,
                      const std::wstring& section, const std::wstring& entry, std::vector<BYTE>& data);
bool ProfileWriteInt(const std::wstring& registryKey, const std::wstring& appName,
                     const std::wstring& section, const std::wstring& entry, int value);
// With entry null the whole section is deleted; with value null the entry is deleted.
bool ProfileWriteString(const std::wstring& registryKey, const std::wstring& appName,
                        const std::wstring& section, LPCWSTR entry, LPCWSTR value);
bool ProfileWriteBinary(const std::wstring& registryKey, const std::wstring& appName,
                        const std::wstring& section, const std::wstring& entry, const BYTE* data, UINT size);

} // namespace platform
