// Version information of the suite's programs and libraries.
//
// Declaring it: a deliverable states its version once, in one of its source files:
//
//   VELMORA_VERSION_INFO(VELMORA_VERSION(3, 1, 200, 0),       // file version
//                        VELMORA_VERSION(3, 1, 200, 0),       // product version
//                        VELMORA_VERSION_STRING("ProductName", "Velmora")
//                        VELMORA_VERSION_STRING("FileVersion", "3.1.200.0"));
//
// The macro places one record in the ELF section ".velmora_version" of the program or
// shared object. The record, in the file's byte order (little-endian):
//   8 bytes   "VLMVER1\0"
//   u32       header size (40; later versions may grow it, readers skip to its end)
//   u32       size of the string list in bytes
//   u64       file version    (major << 48 | minor << 32 | patch << 16 | build)
//   u64       product version (same layout)
//   u16       language (0x0409), u16 code page (1200)
//   u32       file flags
//   then the string list: UTF-8 key, NUL, UTF-8 value, NUL, ... ended by an empty key or
//   the end of the list. The strings sit under the one translation "040904b0".
//
// Reading it: `GetFileVersionInfoSize`/`GetFileVersionInfo` read that section from the
// file on disk (a bounds-checked ELF parser: a truncated or malformed file is refused with
// ERROR_BAD_FORMAT, a file without the section gives ERROR_RESOURCE_TYPE_NOT_FOUND) and
// build a block that `VerQueryValue` answers from: "\" gives the VS_FIXEDFILEINFO,
// "\VarFileInfo\Translation" the language and code page (one DWORD: language in the low
// word), "\StringFileInfo\040904b0\<key>" a string (length in characters with the
// terminator). Keys compare without regard to case. The file type is VFT_APP for a
// program (an ELF file with an interpreter) and VFT_DLL for a shared object.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;
constexpr DWORD VS_FF_DEBUG = 0x00000001;
constexpr DWORD VS_FF_PRERELEASE = 0x00000002;
constexpr DWORD VS_FF_PATCHED = 0x00000004;
constexpr DWORD VS_FF_PRIVATEBUILD = 0x00000008;
constexpr DWORD VS_FF_SPECIALBUILD = 0x00000020;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;
constexpr DWORD VFT_UNKNOWN = 0;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// A buffer smaller than the size reported receives the start of the block, which
// VerQueryValue then answers from as far as it reaches.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

inline DWORD GetFileVersionInfoSize(LPCWSTR f, LPDWORD h)
{
  return GetFileVersionInfoSizeW(f, h);
}
inline BOOL GetFileVersionInfo(LPCWSTR f, DWORD h, DWORD l, LPVOID d)
{
  return GetFileVersionInfoW(f, h, l, d);
}
inline BOOL VerQueryValue(LPCVOID b, LPCWSTR s, LPVOID* buf, UINT* l)
{
  return VerQueryValueW(b, s, buf, l);
}

namespace platform {

struct VersionRecordHeader {
  char magic[8];
  std::uint32_t headerSize;
  std::uint32_t stringsSize;
  std::uint64_t fileVersion;
  std::uint64_t productVersion;
  std::uint16_t language;
  std::uint16_t codePage;
  std::uint32_t fileFlags;
};
static_assert(sizeof(VersionRecordHeader) == 40);

template <std::size_t N> struct VersionRecord {
  VersionRecordHeader header;
  char strings[N];
};

constexpr std::uint64_t MakeVersion(unsigned major, unsigned minor, unsigned patch, unsigned build)
{
  return (static_cast<std::uint64_t>(major & 0xFFFF) << 48) |
         (static_cast<std::uint64_t>(minor & 0xFFFF) << 32) |
         (static_cast<std::uint64_t>(patch & 0xFFFF) << 16) | static_cast<std::uint64_t>(build & 0xFFFF);
}

// The section the record lives in.
inline constexpr const char kVersionSection[] = ".velmora_version";

} // namespace platform

#define VELMORA_VERSION(major, minor, patch, build)                                                          \
  (::platform::MakeVersion((major), (minor), (patch), (build)))
#define VELMORA_VERSION_STRING(key, value) key "\0" value "\0"
#define VELMORA_VERSION_INFO(fileVersion, productVersion, strings)                                           \
  extern "C" __attribute__((section(".velmora_version"), used, visibility("hidden")))                        \
  const ::platform::VersionRecord<sizeof(strings)>                                                           \
      velmora_version_record = {{{'V', 'L', 'M', 'V', 'E', 'R', '1', '\0'},                                  \
                                 sizeof(::platform::VersionRecordHeader),                                    \
                                 sizeof(strings),                                                            \
                                 (fileVersion),                                                              \
                                 (productVersion),                                                           \
                                 0x0409,                                                                     \
                                 1200,                                                                       \
                                 0},                                                                         \
                                strings}
