#include "velmora/RegistryHelpers.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "velmora/SettingsRecords.h"
#include "velmora/StringManager.h"

namespace {

constexpr DWORD kMaxText = 1024;

} // namespace

bool RegReadString(HKEY key, const CString& valueName, CString& target)
{
  // The value at the size it has (asked first): a path is as long as the file system lets it be.
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return !target.IsEmpty();
  std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
  if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
          ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR) && size % sizeof(WCHAR) == 0 &&
      buffer[size / sizeof(WCHAR) - 1] == 0)
    target = buffer.data();
  return !target.IsEmpty();
}

bool RegReadAnsiString(HKEY key, const CString& valueName, CString& target)
{
  std::vector<char> buffer(kMaxText, 0);
  DWORD type = 0;
  DWORD size = kMaxText;
  if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
          ERROR_SUCCESS &&
      type == REG_BINARY && size >= 1 && buffer[size - 1] == 0) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, nullptr, 0);
    if (n > 0) {
      std::vector<wchar_t> wide(static_cast<size_t>(n), 0);
      ::MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, wide.data(), n);
      target = wide.data();
    }
  }
  return !target.IsEmpty();
}

bool RegReadRecord(HKEY key, const CString& valueName, SettingsRecord& record)
{
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
    return false;
  std::vector<BYTE> data(size ? size : 1, 0);
  if (::RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
      type != REG_BINARY)
    return false;
  return record.Validate(data.data(), size);
}

bool RegWriteRecord(HKEY key, const CString& valueName, const SettingsRecord& record)
{
  const std::vector<BYTE> bytes = record.Bytes();
  return RegWriteBinary(key, valueName, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool RegReadExact(HKEY key, const CString& valueName, void* data, DWORD size, bool binaryOnly)
{
  std::vector<BYTE> buffer(size, 0);
  DWORD type = 0;
  DWORD length = size;
  if (::RegQueryValueExW(key, valueName, nullptr, &type, buffer.data(), &length) != ERROR_SUCCESS ||
      length != size || (binaryOnly && type != REG_BINARY))
    return false;
  std::copy(buffer.begin(), buffer.end(), static_cast<BYTE*>(data));
  return true;
}

bool RegWriteString(HKEY key, const CString& valueName, const CString& text)
{
  return ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCWSTR>(text)),
                          static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

bool RegWriteDword(HKEY key, const CString& valueName, DWORD value)
{
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return ::RegSetValueExW(key, valueName, 0, REG_DWORD, bytes, 4) == ERROR_SUCCESS;
}

bool RegWriteBinary(HKEY key, const CString& valueName, const void* data, DWORD size)
{
  return ::RegSetValueExW(key, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

void RegDeleteValues(HKEY key, const std::vector<UINT>& stringIds)
{
  for (UINT id : stringIds)
    ::RegDeleteValueW(key, velmora::ResourceString(id));
}

bool RegFindValueNames(HKEY key, const CString& fragment, std::vector<CString>& names)
{
  bool found = false;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kMaxText] = {};
    DWORD nameLength = kMaxText;
    DWORD type = 0;
    const LSTATUS status = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      continue;
    if (type == REG_SZ && CString(name).Find(fragment) >= 0) {
      names.push_back(name);
      found = true;
    }
  }
  return found;
}

LSTATUS RegDeleteSubKey(HKEY key, const CString& subKey)
{
  using DeleteKeyEx = LSTATUS (*)(HKEY, LPCWSTR, REGSAM, DWORD);
  static const DeleteKeyEx deleteKeyEx = [] {
    HMODULE advapi = ::GetModuleHandleW(L"Advapi32.dll");
    return advapi ? platform::FunctionAs<DeleteKeyEx>(::GetProcAddress(advapi, "RegDeleteKeyExW")) : nullptr;
  }();
  if (deleteKeyEx)
    return deleteKeyEx(key, subKey, 0, 0); // the keys are opened without a registry-view flag
  return ::RegDeleteKeyW(key, subKey);
}
