/*
 * Stores one path per registry key as a fixed block of UTF-16 bytes, low byte first, and reads it
 * back. Reading creates a missing key while writing needs an existing one, so a successful read
 * prepares the key for later writes. Failures are silent: the reader returns empty text and the
 * writer leaves the registry alone.
 */
#include "project/LastUsed.h"

#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"

#include <string>

namespace designfile {

namespace {

constexpr wchar_t kLastUsed[] = L"Last used";
constexpr std::size_t kLastUsedChars = 261; // 260 characters and the terminator

} // namespace

CString ReadLastUsed(const CString& key)
{
  if (key.IsEmpty())
    return CString();
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.GetString(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return CString();
  BYTE value[2 * kLastUsedChars] = {};
  DWORD type = 0, size = sizeof value;
  const bool found = RegQueryValueExW(handle, kLastUsed, nullptr, &type, value, &size) == ERROR_SUCCESS;
  RegCloseKey(handle);
  if (!found)
    return CString();
  std::u16string units;
  // Stops at the terminator, after 260 units or at the end of the data; an odd last byte is
  // dropped.
  for (std::size_t i = 0; i + 1 < size && units.size() < kLastUsedChars - 1; i += 2) {
    const char16_t c = static_cast<char16_t>(value[i] | (value[i + 1] << 8));
    if (c == 0)
      break;
    units.push_back(c);
  }
  return platform::FromUtf16(units);
}

void WriteLastUsed(const CString& key, const CString& path, LongPath longPath)
{
  if (key.IsEmpty())
    return;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.GetString(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
    return;
  std::u16string units = platform::ToUtf16(path);
  // 260 units still fit beside the terminator, 261 do not.
  if (units.size() >= kLastUsedChars) {
    if (longPath == LongPath::Cut)
      units.resize(kLastUsedChars - 1);
    else
      units.clear();
  }
  BYTE value[2 * kLastUsedChars] = {};
  for (std::size_t i = 0; i < units.size(); ++i) {
    value[2 * i] = static_cast<BYTE>(units[i]);
    value[2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
  }
  // Writes the whole block, so zeros replace the rest of a longer earlier path.
  RegSetValueExW(handle, kLastUsed, 0, REG_BINARY, value, sizeof value);
  RegCloseKey(handle);
}

} // namespace designfile
