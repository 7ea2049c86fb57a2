// Names of the files a camera's recordings and snapshots are written to, and the check of a
// preset name the user types.
#pragma once

#include "platform/base/String.h"

#include <ctime>

namespace velmora::cameras {

enum class CaptureName {
  Ok,
  NoFolder,   // neither folder is set and there or creatable: "Could not locate target directory"
  NoFreeName, // the name and its 31 numbered forms all exist: "Failed to create target file"
};

// The capture file in the first of the two folders that is set and exists or can be made (with
// its missing parents): the camera's name as a safe file-name part, then the time stamp (the
// local time formatted by `stampFormat`, at most 128 characters, empty when it does not format),
// then the extension; when that file exists, the name with "[1]" before the extension, then
// "[2]" and so on up to "[31]". `path` is set only for Ok.
CaptureName CaptureFilePath(const CString& folder, const CString& defaultFolder, const CString& extension,
                            const CString& cameraName, const std::tm& localTime, CString& path,
                            const CString& stampFormat = L"--%Y_%m_%d--%H_%M_%S");

enum class PresetNameCheck {
  Ok,
  BadLength,    // empty or longer than 30: "must be between 1 and 30 characters long"
  BadCharacter, // other than letters, digits, blank, "-" and "_"
};
// The check of a preset name the user typed, blanks at both ends not counted.
PresetNameCheck CheckPresetName(const CString& name);

// Makes sure `folder` is there, making it with its missing parents; false for an empty name.
bool MakeSureFolderIsThere(const CString& folder);

// The folders one Stream page's recordings and snapshots go to: each the folder stored for the
// user under HKEY_CURRENT_USER, else its default (the "Halvex" folder in the user's video or
// picture folder, that folder made when missing; empty when the user has none). The stored
// folders are read again on every call, so another page's change is seen at once.
class CaptureFolders {
public:
  // `key`: the key below HKEY_CURRENT_USER the two folders are stored in.
  explicit CaptureFolders(const wchar_t* key = kKey) : m_key(key) {}

  CString RecordingFolder() const { return Stored(kRecordingValue, DefaultRecordingFolder()); }
  CString SnapshotFolder() const { return Stored(kSnapshotValue, DefaultSnapshotFolder()); }
  static CString DefaultRecordingFolder();
  static CString DefaultSnapshotFolder();

  enum class Change {
    Ok,
    NotMade,   // the folder is not there and cannot be made: "Could not create target path"
    NotStored, // the registry took nothing: "Could not update current target path in registry"
  };
  Change SetRecordingFolder(const CString& folder) const { return Store(kRecordingValue, folder); }
  Change SetSnapshotFolder(const CString& folder) const { return Store(kSnapshotValue, folder); }

  static constexpr wchar_t kKey[] = L"Software\\Halvex\\Camera Media Control";
  static constexpr wchar_t kRecordingValue[] = L"recording_dir";
  static constexpr wchar_t kSnapshotValue[] = L"snapshot_dir";
  // A stored folder longer than this is not taken.
  static constexpr int kMaxFolderLength = 260;

private:
  CString Stored(const wchar_t* value, const CString& fallback) const;
  Change Store(const wchar_t* value, const CString& folder) const;
  CString m_key;
};

enum class FolderShown {
  Ok,
  NoFolder,  // no folder is set: "Could not locate target directory"
  NotMade,   // the folder could not be made: "Could not create target path" (then NoFolder's)
  NotOpened, // the shell did not open it: "Failed to spawn explorer at target path"
};
// Opens `folder` (made first when missing) in the desktop's file manager.
FolderShown ShowCaptureFolder(const CString& folder);

} // namespace velmora::cameras
