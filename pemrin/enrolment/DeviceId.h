// The device id by which the site service knows this installation: the serial number of a
// supported handheld controller from the firmware's SMBIOS table, else the permanent hardware
// address of the first Ethernet adapter on the PCI bus. The first id found is kept for the
// process (callers are on the UI thread).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// The id with `prefix` in front ("Kvor_" in this system). 0, or 2 when no id can be found
// (the result is then untouched).
int GetUniqueId(std::wstring& result, bool useCache, const std::wstring& prefix);
// The id without prefix: the cached one when `useCache` is set and one was found before, else
// found anew (and then cached, whatever `useCache` was). 0 or 2.
int GetUniqueDeviceId(std::wstring& result, bool useCache);
// Finds the id without looking at the cache. 0 or 2.
int FindUniqueDeviceId(std::wstring& result);

// Whether this computer is a supported handheld; its serial number (when it has one) in
// `serial`. Reads the firmware's SMBIOS table under the platform's sysfs root.
bool GetHandheldSerialNumber(std::string& serial);
// The same for a bare SMBIOS structure table.
bool HandheldSerialFromSmbiosTable(const BYTE* table, std::size_t size, std::string& serial);

// Appends the permanent addresses ("00:1B:21:0A:0B:0C") of the Ethernet adapters on the PCI
// bus, in the platform's adapter order.
void GetPermanentAdapterAddresses(std::vector<std::string>& addresses);
