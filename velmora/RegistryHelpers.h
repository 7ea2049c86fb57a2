// Helpers over an open registry key, used by the application settings.
#pragma once

#include "platform/base/Registry.h"
#include "platform/base/String.h"

#include <vector>

class SettingsRecord;

// A REG_SZ or REG_EXPAND_SZ value, whatever its length. A missing value, another type or an
// unterminated text leaves `target` unchanged.
// True when `target` now holds a non-empty text.
bool RegReadString(HKEY key, const CString& valueName, CString& target);
// The older form: a REG_BINARY value of at most 1024 bytes of 8-bit text in the code page.
bool RegReadAnsiString(HKEY key, const CString& valueName, CString& target);
// A REG_BINARY value handed whole to the record's validator; false (record untouched) when
// missing or of another type, else the validator's answer.
bool RegReadRecord(HKEY key, const CString& valueName, SettingsRecord& record);
bool RegWriteRecord(HKEY key, const CString& valueName, const SettingsRecord& record);
// A value of exactly `size` bytes (REG_BINARY when `binaryOnly`) copied to `data`; false,
// with `data` untouched, otherwise.
bool RegReadExact(HKEY key, const CString& valueName, void* data, DWORD size, bool binaryOnly);
bool RegWriteString(HKEY key, const CString& valueName, const CString& text);
bool RegWriteDword(HKEY key, const CString& valueName, DWORD value);
bool RegWriteBinary(HKEY key, const CString& valueName, const void* data, DWORD size);
// Deletes the values named by the texts of the string ids.
void RegDeleteValues(HKEY key, const std::vector<UINT>& stringIds);
// The names (at most 1024 characters) of the key's REG_SZ values that contain `fragment`;
// true when there is at least one.
bool RegFindValueNames(HKEY key, const CString& fragment, std::vector<CString>& names);
// Deletes a sub-key, through RegDeleteKeyExW when the system offers it.
LSTATUS RegDeleteSubKey(HKEY key, const CString& subKey);
