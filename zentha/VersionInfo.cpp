/*
 * Reads a file's version resource into m_block, then takes the numbers from its fixed part and the
 * texts from its string tables. A module is first turned into its file path and then follows the
 * same route. String look-ups depend on both the block and the translation, so InitVersionInfo
 * must succeed before they can return text. The helpers at the end build a temporary object for
 * each module they are asked about.
 */
#include "zentha/VersionInfo.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/VersionInfo.h"

// This library's own version, read by the language selection and the about boxes.
VELMORA_VERSION_INFO(VELMORA_VERSION(1, 0, 0, 0), VELMORA_VERSION(1, 0, 0, 0),
                     VELMORA_VERSION_STRING("ProductName", "Velmora")
                         VELMORA_VERSION_STRING("CompanyName", "Halvex")
                             VELMORA_VERSION_STRING("InternalName", "Zentha")
                                 VELMORA_VERSION_STRING("FileDescription",
                                                        "Runtime utilities and geodesy helpers")
                                     VELMORA_VERSION_STRING("FileVersion", "1.0.0.0")
                                         VELMORA_VERSION_STRING("ProductVersion", "1.0.0.0"));

namespace qelv_util {

namespace {

// Room for any Linux path; a longer module path is refused rather than read cut short.
constexpr DWORD kModulePathChars = 4096;

bool ModulePath(HINSTANCE module, CString& path)
{
  std::vector<wchar_t> buffer(kModulePathChars);
  const DWORD n = GetModuleFileNameW(module, buffer.data(), kModulePathChars);
  // A result equal to the buffer size means that the path was truncated.
  if (n == 0 || n >= kModulePathChars)
    return false;
  path = CString(buffer.data(), static_cast<int>(n));
  return true;
}

} // namespace

VersionInfo::VersionInfo() = default;

bool VersionInfo::InitVersionInfo(const CString& path)
{
  if (path.IsEmpty())
    return false;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.GetString(), &handle);
  if (size == 0)
    return false;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.GetString(), handle, size, block.data()))
    return false;
  // The block is replaced only after both calls have succeeded, so a failed read leaves the
  // earlier information intact.
  m_block = std::move(block);
  // Texts of an earlier read belong to another block.
  m_translation.Empty();
  m_productName.Empty();
  m_internalName.Empty();
  m_productVersion.Empty();

  LPVOID value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(m_block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each DWORD packs two 16-bit numbers: 0x00020005 and 0x0001000C give major 2, minor 5, schema
    // version 1 and build 12.
    m_major = HIWORD(fixed->dwProductVersionMS);
    m_minor = LOWORD(fixed->dwProductVersionMS);
    m_schemaVersion = HIWORD(fixed->dwProductVersionLS);
    m_build = LOWORD(fixed->dwProductVersionLS);
  }
  if (VerQueryValueW(m_block.data(), L"\\VarFileInfo\\Translation", &value, &length) &&
      length >= sizeof(DWORD)) {
    const DWORD translation = *static_cast<const DWORD*>(value);
    // The language is in the low word and the code page in the high word, while the string table's
    // name puts the language first: 0x04B00409 becomes "040904b0". This must be set before the
    // QueryString calls below, which use it in their path.
    m_translation.Format(L"%04x%04x", LOWORD(translation), HIWORD(translation));
    m_productName = QueryString(L"ProductName");
    m_internalName = QueryString(L"InternalName");
    m_productVersion = QueryString(L"ProductVersion");
  }
  return true;
}

bool VersionInfo::InitVersionInfo(HINSTANCE module)
{
  CString path;
  return ModulePath(module, path) && InitVersionInfo(path);
}

CString VersionInfo::QueryString(const wchar_t* key) const
{
  if (m_block.empty() || m_translation.IsEmpty())
    return CString();
  CString query;
  query.Format(L"\\StringFileInfo\\%s\\%s", m_translation.GetString(), key);
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(m_block.data(), query.GetString(), &value, &length) || !value || length == 0)
    return CString();
  // The length counts the terminator.
  return CString(static_cast<const wchar_t*>(value), static_cast<int>(length - 1));
}

CString VersionInfo::GetFileVersion() const
{
  return QueryString(L"FileVersion");
}
CString VersionInfo::GetCopyright() const
{
  return QueryString(L"LegalCopyright");
}
CString VersionInfo::GetFileDescription() const
{
  return QueryString(L"FileDescription");
}
CString VersionInfo::GetComment() const
{
  return QueryString(L"Comment");
}

LONGLONG VersionInfo::GetBuildDate() const
{
  const CString text = QueryString(L"BuildDate");
  return text.IsEmpty() ? 0 : _wtoi64(text.GetString());
}

CString VersionInfo::GetVersionString() const
{
  CString text;
  text.Format(L"%s %02d.%02d.%02d.%02d", m_productName.GetString(), m_major, m_minor, m_schemaVersion,
              m_build);
  return text;
}

CString VersionInfo::GetVersionMajorMinor() const
{
  CString text;
  text.Format(L"%d.%d", m_major, m_minor);
  return text;
}

bool VersionInfo::operator==(const VersionInfo& other) const
{
  return m_major == other.m_major && m_minor == other.m_minor;
}

bool VersionInfo::operator==(HINSTANCE module) const
{
  VersionInfo other;
  // The read has to come first: an object that failed to load still holds the default 1.0 and
  // could compare equal by accident.
  return other.InitVersionInfo(module) && *this == other;
}

namespace VersionHelper {

CString GetVersionMajorMinor(HINSTANCE module)
{
  VersionInfo info;
  // Testing the result keeps the default "1.0" from being reported for a module without version
  // information.
  return info.InitVersionInfo(module) ? info.GetVersionMajorMinor() : CString();
}

CString GetFileVersion(HINSTANCE module)
{
  VersionInfo info;
  return info.InitVersionInfo(module) ? info.GetFileVersion() : CString();
}

bool FileVersionsMatch(HINSTANCE a, HINSTANCE b)
{
  VersionInfo first;
  VersionInfo second;
  // Compares the major and minor numbers of the product version, not the "FileVersion" texts. When
  // the first read fails, the second module is not read.
  return first.InitVersionInfo(a) && second.InitVersionInfo(b) && first == second;
}

} // namespace VersionHelper

} // namespace qelv_util
