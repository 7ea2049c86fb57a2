#include "velmora/cameras/CameraCaptures.h"

#include "platform/base/Path.h"
#include "velmora/cameras/CameraNames.h"

#include <cwchar>
#include <cwctype>
#include <filesystem>

namespace velmora::cameras {

namespace {

bool FolderThere(const CString& folder)
{
  if (folder.IsEmpty())
    return false;
  const std::filesystem::path native = platform::MapPath(folder.GetString());
  std::error_code error;
  if (std::filesystem::is_directory(native, error))
    return true;
  std::filesystem::create_directories(native, error);
  return !error && std::filesystem::is_directory(native, error);
}

bool Exists(const CString& path)
{
  std::error_code error;
  return std::filesystem::exists(platform::MapPath(path.GetString()), error) || error;
}

} // namespace

CaptureName CaptureFilePath(const CString& folder, const CString& defaultFolder, const CString& extension,
                            const CString& cameraName, const std::tm& localTime, CString& path,
                            const CString& stampFormat)
{
  CString chosen;
  if (FolderThere(folder))
    chosen = folder;
  else if (FolderThere(defaultFolder))
    chosen = defaultFolder;
  else
    return CaptureName::NoFolder;
  if (chosen[chosen.GetLength() - 1] != L'\\' && chosen[chosen.GetLength() - 1] != L'/')
    chosen += L'\\';
  wchar_t stamp[129] = {};
  if (std::wcsftime(stamp, 128, stampFormat.GetString(), &localTime) == 0)
    stamp[0] = L'\0';
  const CString base = chosen + SafeFileNamePart(cameraName) + stamp;
  CString candidate = base + extension;
  // An unreadable entry counts as taken: nothing is written over what cannot be seen.
  for (int n = 1; Exists(candidate); ++n) {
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

} // namespace velmora::cameras
