// Text that goes from the program into a camera's requests or into file names.
#pragma once

#include "platform/base/String.h"

#include <cstddef>

namespace velmora::cameras {

// A preset name as a query value: letters and digits of ASCII, "-" and "_" stay, a blank becomes
// "%20", every other character (an "&" or "=" that would start another parameter, a non-ASCII
// letter) is sent as the percent-escaped bytes of its UTF-8 form.
CString EncodePresetName(const CString& name);
// A preset name as a camera lists it: every "%XX" escape (UTF-8 bytes) is turned back; text that
// is no escape stays as it is.
CString DecodePresetName(const CString& text);

// The camera's name as one part of a file name inside a capture folder: no path separator, no
// character a file name cannot hold, no ".." and no leading dot, so the file cannot land outside
// the folder or be hidden; at most kMaxFileNamePart characters and kMaxFileNamePartBytes bytes of
// UTF-8, cut before a whole character; "camera" when nothing is left.
CString SafeFileNamePart(const CString& name);
inline constexpr int kMaxFileNamePart = 100;
// The file system takes names of at most 255 bytes; the rest is left for the time stamp, the
// "[n]" counter and the extension that follow the camera's name.
inline constexpr std::size_t kMaxFileNamePartBytes = 200;

} // namespace velmora::cameras
