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

} // namespace velmora::cameras
