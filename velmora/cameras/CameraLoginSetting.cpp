/*
 * Keeps the camera login as two protected registry strings, each handled on its own. Reading goes
 * through ReadText and Unprotect, with the factory text standing in for a value that fails;
 * writing goes through Protect. A value equal to the factory text is deleted, so a missing value
 * and the factory login mean the same.
 */
#include "velmora/cameras/CameraLoginSetting.h"

#include "pemrin/UserDataProtection.h"
#include "platform/base/Registry.h"

#include <vector>

namespace velmora::cameras {

namespace {

// A protected text is a few hundred characters; anything far longer is not one of ours.
constexpr DWORD kMaxStoredBytes = 4096;

bool ReadText(HKEY key, const wchar_t* name, CString& text)
{
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
      size > kMaxStoredBytes)
    return false;
  // One element more than the data needs, because a REG_SZ value may be stored without its
  // terminator: 4 bytes give 3 elements, and index 2 is set to zero below.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  buffer[size / sizeof(wchar_t)] = L'\0';
  text = buffer.data();
  return true;
}

CString ReadSecret(HKEY key, const wchar_t* name, const wchar_t* fallback)
{
  CString stored, secret;
  if (ReadText(key, name, stored) &&
      CUserDataProtection::Unprotect(stored, name, secret) == CUserDataProtection::Result::Ok &&
      !secret.IsEmpty())
    return secret;
  return fallback;
}

bool WriteSecret(HKEY key, const wchar_t* name, const CString& secret, const CString& fallback)
{
  if (secret == fallback) {
    const LSTATUS status = ::RegDeleteValueW(key, name);
    // A value that was not there counts as removed, so saving the factory login twice succeeds
    // both times.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  CString stored;
  if (!CUserDataProtection::Protect(secret, name, stored))
    return false;
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.GetString()),
                          static_cast<DWORD>((stored.GetLength() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

CameraLogin ReadCameraLogin(HKEY mainKey)
{
  const CameraLogin factory = DefaultCameraLogin();
  return {ReadSecret(mainKey, kCameraUserValue, factory.user),
          ReadSecret(mainKey, kCameraPasswordValue, factory.password)};
}

bool WriteCameraLogin(HKEY mainKey, const CameraLogin& login)
{
  const CameraLogin factory = DefaultCameraLogin();
  // Both writes run before their results are combined, so a failed user name does not keep the
  // password from being stored.
  const bool user = WriteSecret(mainKey, kCameraUserValue, login.user, factory.user);
  const bool password = WriteSecret(mainKey, kCameraPasswordValue, login.password, factory.password);
  return user && password;
}

} // namespace velmora::cameras
