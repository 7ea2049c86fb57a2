// Recognition of the rugged tablet models from the firmware's SMBIOS structure table.
//
// Every read is bounds-checked against the buffer: a truncated or malformed table ends the
// walk at the first structure that does not fit, and never reads past the buffer.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <functional>
#include <string_view>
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

// One structure of a table as the walk hands it over: its type, its formatted area and its
// string set, all inside the walked buffer (valid during the visit only).
struct SmbiosStructure {
  BYTE type = 0;
  const BYTE* formatted = nullptr;
  std::size_t formattedLength = 0;
  std::vector<std::string_view> strings; // string n is strings[n - 1]
  std::size_t next = 0;                  // offset of the following structure

  // Byte `offset` of the formatted area; 0 beyond it.
  BYTE Byte(std::size_t offset) const { return offset < formattedLength ? formatted[offset] : 0; }
};

// Visits the structures of a bare table in order, up to the end of the buffer, the end-of-table
// structure (type 127, not visited) or the first structure that does not fit the buffer.
void WalkSmbiosTable(const BYTE* table, std::size_t size,
                     const std::function<void(const SmbiosStructure&)>& visit);

// The firmware table of this machine (the kernel's copy at `path`), or an empty buffer when it
// cannot be read.
std::vector<BYTE> ReadFirmwareSmbiosTable(const char* path = "/sys/firmware/dmi/tables/DMI");

} // namespace qelv_util
