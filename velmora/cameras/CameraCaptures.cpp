/*
 * Builds the path a camera capture is saved under, checks typed preset names and keeps the user's
 * capture folders in the registry. Everything that needs a folder goes through
 * MakeSureFolderIsThere, so asking for a path, storing a folder or showing one can create
 * directories on disk. CaptureFilePath only picks a free name and creates no file, so the name is
 * free only at the moment it is checked.
 */
#include "velmora/cameras/CameraCaptures.h"

#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "velmora/cameras/CameraNames.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <vector>

namespace velmora::cameras {

bool MakeSureFolderIsThere(const CString& folder)
{
  if (folder.IsEmpty())
    return false;
  const std::filesystem::path native = platform::MapPath(folder.GetString());
  std::error_code error;
  if (std::filesystem::is_directory(native, error))
    return true;
  // The return value is of no use here, since it is false both on failure and when nothing had to
  // be made. The second is_directory check decides instead, and also refuses a plain file of that
  // name.
  std::filesystem::create_directories(native, error);
  return !error && std::filesystem::is_directory(native, error);
}

namespace {

// The user's special folder with "Halvex" in it; empty when the user has none.
CString UserCaptureFolder(int folder)
{
  wchar_t path[MAX_PATH] = {};
  // TRUE makes the special folder itself when it is missing; the subfolder is only named here.
  if (!::SHGetSpecialFolderPathW(nullptr, path, folder, TRUE) || !path[0])
    return CString();
  return CString(path) + L"\\Halvex";
}

bool Exists(const CString& path)
{
  std::error_code error;
  // exists gives false when it fails, so the error is read after it, and || guarantees that order.
  return std::filesystem::exists(platform::MapPath(path.GetString()), error) || error;
}

} // namespace

CaptureName CaptureFilePath(const CString& folder, const CString& defaultFolder, const CString& extension,
                            const CString& cameraName, const std::tm& localTime, CString& path,
                            const CString& stampFormat)
{
  CString chosen;
  if (MakeSureFolderIsThere(folder))
    chosen = folder;
  else if (MakeSureFolderIsThere(defaultFolder))
    chosen = defaultFolder;
  else
    return CaptureName::NoFolder;
  // The last character can be read without a length check because MakeSureFolderIsThere refuses an
  // empty name.
  if (chosen[chosen.GetLength() - 1] != L'\\' && chosen[chosen.GetLength() - 1] != L'/')
    chosen += L'\\';
  wchar_t stamp[129] = {};
  // On 0 the buffer's contents are unspecified, so it is ended by hand and the name goes without a
  // stamp.
  if (std::wcsftime(stamp, 128, stampFormat.GetString(), &localTime) == 0)
    stamp[0] = L'\0';
  const CString base = chosen + SafeFileNamePart(cameraName) + stamp;
  CString candidate = base + extension;
  // An unreadable entry counts as taken: nothing is written over what cannot be seen.
  for (int n = 1; Exists(candidate); ++n) {
    // With n = 31 the candidate becomes "[31]"; if that exists too, n = 32 ends the search.
    if (n > 31)
      return CaptureName::NoFreeName;
    CString counter;
    counter.Format(L"[%d]", n);
    candidate = base + counter + extension;
  }
  path = candidate;
  return CaptureName::Ok;
}

PresetNameCheck CheckPresetName(const CString& typed)
{
  CString name = typed;
  // Only blanks are trimmed, so a tab at either end stays and fails the character check. The
  // trimmed copy is not handed back to the caller.
  name.Trim(L' ');
  if (name.IsEmpty() || name.GetLength() > 30)
    return PresetNameCheck::BadLength;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (!std::iswalnum(static_cast<wint_t>(c)) && c != L' ' && c != L'-' && c != L'_')
      return PresetNameCheck::BadCharacter;
  }
  return PresetNameCheck::Ok;
}

CString CaptureFolders::DefaultRecordingFolder()
{
  return UserCaptureFolder(CSIDL_MYVIDEO);
}

CString CaptureFolders::DefaultSnapshotFolder()
{
  return UserCaptureFolder(CSIDL_MYPICTURES);
}

CString CaptureFolders::Stored(const wchar_t* value, const CString& fallback) const
{
  CString folder;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_key, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    constexpr DWORD kMaxBytes = (kMaxFolderLength + 1) * sizeof(wchar_t);
    // The first call fetches only type and size, so an overlong value is refused before any memory
    // is set aside for it.
    if (::RegQueryValueExW(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size <= kMaxBytes) {
      // Registry strings may lack their terminator, hence the extra element.
      std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
      if (::RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
          ERROR_SUCCESS) {
        text[std::min<std::size_t>(size / sizeof(wchar_t), text.size() - 1)] = L'\0';
        folder = text.data();
      }
    }
    ::RegCloseKey(key);
  }
  return folder.IsEmpty() ? fallback : folder;
}

CaptureFolders::Change CaptureFolders::Store(const wchar_t* value, const CString& folder) const
{
  // The folder comes first, so one that cannot be made never replaces the stored one.
  if (!MakeSureFolderIsThere(folder))
    return Change::NotMade;
  // Made when missing: no installer sets the key up for the program.
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return Change::NotStored;
  const LSTATUS status =
      ::RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                       static_cast<DWORD>((folder.GetLength() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
  return status == ERROR_SUCCESS ? Change::Ok : Change::NotStored;
}

FolderShown ShowCaptureFolder(const CString& folder)
{
  if (folder.IsEmpty())
    return FolderShown::NoFolder;
  if (!MakeSureFolderIsThere(folder))
    return FolderShown::NotMade;
  const HINSTANCE result = ::ShellExecuteW(nullptr, L"explore", folder, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success by a value above 32; the result is not a real instance handle.
  return reinterpret_cast<INT_PTR>(result) <= 32 ? FolderShown::NotOpened : FolderShown::Ok;
}

} // namespace velmora::cameras
