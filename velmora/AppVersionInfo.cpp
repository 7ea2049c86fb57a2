/*
 * Reads an executable's version resource into the fields of CAppVersionInfo and builds the texts
 * shown or written from them. Load finds the path of the running program and hands it to LoadFrom,
 * which keeps the raw block in m_block, takes the binary version numbers first and the string
 * entries after them. Each string goes through QueryString, which needs both m_block and
 * m_translation, so the translation key must be set before the first query. The two text builders
 * at the end only read what the load left behind.
 */
#include "velmora/AppVersionInfo.h"

#include "platform/base/Module.h"
#include "platform/base/VersionInfo.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <ctime>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The entry names, made once per process.
struct EntryNames {
  CString productName, internalName, legalCopyright;
  const wchar_t* fileDescription = L"FileDescription";
  const wchar_t* fileVersion = L"FileVersion";
  const wchar_t* originalFileName = L"OriginalFilename";
  const wchar_t* branch = L"GitBranch";
  const wchar_t* commit = L"GitCommitSHA1";
  const wchar_t* buildDate = L"BuildDate";
  const wchar_t* releaseLine = L"ReleaseLine";
};

const EntryNames& Names()
{
  // The static is filled on the first call, so the string table is read once, when a load first
  // needs the names and not at program start.
  static const EntryNames names = [] {
    EntryNames n;
    n.productName = velmora::ResourceString(IDS_VERSION_PRODUCTNAME);
    n.internalName = velmora::ResourceString(IDS_VERSION_INTERNALNAME);
    n.legalCopyright = velmora::ResourceString(IDS_VERSION_LEGALCOPYRIGHT);
    return n;
  }();
  return names;
}

// The leading decimal digits of a text as a signed 32-bit number (0 without digits; out of
// range values are held at the nearest limit).
long long LeadingNumber(const CString& text)
{
  // wcstoll already stops at its own 64-bit limits, so the checks below see a usable number even
  // for a very long digit string: "4294967296" becomes 2147483647.
  long long value = std::wcstoll(text, nullptr, 10);
  if (value > 0x7FFFFFFFLL)
    value = 0x7FFFFFFFLL;
  if (value < -0x80000000LL)
    value = -0x80000000LL;
  return value;
}

} // namespace

CString FormatBuildDate(long long seconds)
{
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local))
    return CString();
  // "Jan 05, 2024 @ 03:07PM" has 22 characters, and the terminator takes the last place. A locale
  // with longer month names makes wcsftime return 0, after which the buffer's content must not be
  // used.
  wchar_t buffer[23] = {};
  if (std::wcsftime(buffer, 23, L"%b %d, %Y @ %I:%M%p", &local) == 0)
    return CString();
  return CString(buffer);
}

bool CAppVersionInfo::Load()
{
  // The longest path the platform gives: a program installed deep in a folder tree still reads
  // its own version (its machine files name it, and readers convert files that name none).
  std::vector<wchar_t> path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A result equal to the buffer size means that the path was cut off, so it counts as a failure
  // like 0.
  if (n == 0 || n >= path.size())
    return false;
  return LoadFrom(CString(path.data()));
}

bool CAppVersionInfo::LoadFrom(const CString& path)
{
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (size == 0)
    return false;
  m_block.assign(size, 0);
  if (!::GetFileVersionInfoW(path, 0, size, m_block.data()))
    return true; // an unreadable block leaves every field as it was
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(m_block.data(), velmora::ResourceString(IDS_VERSION_ROOT),
                       reinterpret_cast<LPVOID*>(&fixed), &length) &&
      fixed && length >= sizeof(VS_FIXEDFILEINFO)) {
    // Each DWORD packs two 16-bit numbers: 0x00010002 and 0x00030000 give 1, 2, 3 and 0.
    major = HIWORD(fixed->dwProductVersionMS);
    minor = LOWORD(fixed->dwProductVersionMS);
    build = HIWORD(fixed->dwProductVersionLS);
    revision = LOWORD(fixed->dwProductVersionLS);
    m_numbersRead = true;
  }
  // This also runs when the block had no fixed part; the defaults then give "1.0".
  CString numbers;
  numbers.Format(L"%d.%d", major, minor);
  versionText += numbers;

  WORD* translation = nullptr;
  // Two 16-bit words are needed, hence the 4 bytes. Without them the string entries stay unread,
  // but the numbers above are kept and the load still counts as done. Only the first pair is used.
  if (!::VerQueryValueW(m_block.data(), velmora::ResourceString(IDS_VERSION_TRANSLATION),
                        reinterpret_cast<LPVOID*>(&translation), &length) ||
      !translation || length < 4)
    return true;
  m_translation.Format(velmora::ResourceString(IDS_VERSION_TRANSLATION_KEY), translation[0], translation[1]);

  const EntryNames& names = Names();
  productName = QueryString(names.productName);
  internalName = QueryString(names.internalName);
  legalCopyright = QueryString(names.legalCopyright);
  fileDescription = QueryString(names.fileDescription);
  fileVersion = QueryString(names.fileVersion);
  originalFileName = QueryString(names.originalFileName);
  branch = QueryString(names.branch);
  commit = QueryString(names.commit);
  buildDate += FormatBuildDate(LeadingNumber(QueryString(names.buildDate)));
  releaseLine = QueryString(names.releaseLine);
  return true;
}

CString CAppVersionInfo::QueryString(const CString& entry) const
{
  if (m_block.empty())
    return CString();
  CString path;
  path.Format(velmora::ResourceString(IDS_VERSION_STRING_PATH), static_cast<LPCWSTR>(m_translation),
              static_cast<LPCWSTR>(entry));
  wchar_t* text = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(m_block.data(), path, reinterpret_cast<LPVOID*>(&text), &length) || !text)
    return CString();
  return CString(text);
}

CString CAppVersionInfo::ApplicationVersionText() const
{
  if (!m_numbersRead)
    return CString();
  CString text;
  text.Format(L"%d.%d.%d.%d", major, minor, build, revision);
  return text;
}

CString CAppVersionInfo::FormatExtended() const
{
  // The numbers are padded to two digits and the revision is left out: 1, 2, 3 and 0 show as
  // "01.02.03".
  CString text;
  text.Format(L"Extended Version Information:\n\n%s %02d.%02d.%02d\n\nBuilt: %s\nBranch: %s\nCommit: "
              L"%s\nRelease-line: %s\n",
              static_cast<LPCWSTR>(productName), major, minor, build, static_cast<LPCWSTR>(buildDate),
              static_cast<LPCWSTR>(branch), static_cast<LPCWSTR>(commit), static_cast<LPCWSTR>(releaseLine));
  return text;
}
