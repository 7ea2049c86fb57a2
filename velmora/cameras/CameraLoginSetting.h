// The camera login as a setting of the program, in its main registry key: both the user name and
// the password are kept only in the form CUserDataProtection makes for the current user, and only
// when they differ from the cameras' factory login. Neither is ever logged or shown.
#pragma once

#include "platform/base/WinTypes.h"
#include "velmora/cameras/CameraConnection.h"

namespace velmora::cameras {

// The stored login; the factory login for a value that is missing, empty, or does not decrypt
// (altered, or another user's).
CameraLogin ReadCameraLogin(HKEY mainKey);
// Stores the login (the factory login's values are removed); false when a value could not be
// protected or written (the stored one then stays as it was).
bool WriteCameraLogin(HKEY mainKey, const CameraLogin& login);

inline constexpr wchar_t kCameraUserValue[] = L"Camera user name";
inline constexpr wchar_t kCameraPasswordValue[] = L"Camera password";

} // namespace velmora::cameras
