// Recognition of the rugged tablet models from the firmware's SMBIOS structure table.
//
// Every read is bounds-checked against the buffer: a truncated or malformed table ends the
// walk at the first structure that does not fit, and never reads past the buffer.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <vector>

namespace qelv_util {

// Device model codes of `_handheldVersion`.
inline constexpr int kDeviceModelPC = 1;
inline constexpr int kDeviceModelRuggedTablet = 21;

// Examines a bare SMBIOS structure table (as the firmware stores it): kDeviceModelRuggedTablet
// when a recognised model is named, else kDeviceModelPC.
int SmbiosDeviceModel(const BYTE* table, std::size_t size);

// The same for the registry's form of the table: an 8-byte header whose bytes 4 to 7 hold the
// table length, followed by the table. A header that claims more than the buffer holds is
// limited to the buffer.
int SmbiosDeviceModelFromRawData(const BYTE* data, std::size_t size);

// The chassis text that stands for an enclosure's type byte ("(Desktop)", "(Laptop)" ...).
const char* SmbiosChassisText(BYTE type);

// The firmware table of this machine, or an empty buffer when it cannot be read.
std::vector<BYTE> ReadFirmwareSmbiosTable();

} // namespace qelv_util
