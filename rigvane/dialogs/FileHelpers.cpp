#include "rigvane/dialogs/FileHelpers.h"

#include "pemrin/BitmapButton.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/WinTime.h"
#include "platform/gui/CommCtrl.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Closes a handle of the file calls when it goes.
class FileHandle {
public:
  explicit FileHandle(HANDLE h) : m_handle(h) {}
  ~FileHandle()
  {
    if (Valid())
      CloseHandle(m_handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }

private:
  HANDLE m_handle;
};

HANDLE OpenForSharedRead(const CString& path)
{
  return CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Milliseconds since 1970 of a file time (100 ns steps since 1601).
std::uint64_t EpochOfFileTime(const FILETIME& ft)
{
  SYSTEMTIME st{};
  if (!FileTimeToSystemTime(&ft, &st))
    return 0;
  return _systime2javatime(&st);
}

} // namespace

bool dlgfile_IsPlainName(const CString& name)
{
  if (name.IsEmpty() || name == L"." || name == L"..")
    return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (c == L'\\' || c == L'/' || c == L':' || c == L'\0')
      return false;
  }
  return true;
}

bool dlgfile_CopyReplacing(const CString& from, const CString& to)
{
  FileHandle in(OpenForSharedRead(from));
  LARGE_INTEGER size{};
  if (!in.Valid() || !GetFileSizeEx(in.Get(), &size) || size.QuadPart < 0)
    return false;
  const DWORD attributes = GetFileAttributesW(to.GetString());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return false;
  platform::AtomicFile out;
  if (!out.Open(std::wstring(to.GetString())))
    return false;
  std::vector<char> buffer(1 << 16);
  auto left = static_cast<std::uint64_t>(size.QuadPart);
  while (left > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(left, buffer.size()));
    DWORD got = 0;
    if (!ReadFile(in.Get(), buffer.data(), want, &got, nullptr) || got == 0 || !out.Write(buffer.data(), got))
      return false; // the writer drops its temporary: the earlier file stays
    left -= got;
  }
  return out.Commit();
}

bool dlgfile_SizeAndTime(const CString& path, std::uint64_t& size, std::uint64_t& modified)
{
  FileHandle file(OpenForSharedRead(path));
  LARGE_INTEGER bytes{};
  FILETIME written{};
  if (!file.Valid() || !GetFileSizeEx(file.Get(), &bytes) ||
      !GetFileTime(file.Get(), nullptr, nullptr, &written))
    return false;
  size = static_cast<std::uint64_t>(bytes.QuadPart);
  modified = EpochOfFileTime(written);
  return true;
}

CString dlgfile_LocalTimeText(std::uint64_t ms, const wchar_t* format)
{
  SYSTEMTIME utc{}, local{};
  _javatime2systemtime(ms, &utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    local = utc;
  return CTime(local).Format(format);
}

void dlgfile_SetDispInfoText(const CString& text, LVITEMW& item)
{
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
    return;
  std::wcsncpy(item.pszText, text.GetString(), static_cast<size_t>(item.cchTextMax - 1));
  item.pszText[item.cchTextMax - 1] = L'\0';
}

VU21BitmapButton* dlgfile_TextButton(CWnd* parent, UINT id, const wchar_t* text)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  return new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}
