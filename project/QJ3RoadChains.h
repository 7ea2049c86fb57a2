// A road kept inside a QJ3 file: its element chains in the road format's own records (an 18-byte
// header of uint16 type, uint32 header size, uint32 payload length, int32 next, int32 previous,
// then the payload and any trailing array), written at the end of the QJ3 file just before the
// record that lists them in a 60-byte directory of ten (uint16 block type, uint32 offset) entries.
//
// The chains are the road's own file image minus its 348-byte header, with every link moved to
// where the chains stand in the QJ3 file; reading takes the bytes between the first chain record
// and the referring record, moves the links back behind a road header and reads that image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGeoRoad;
namespace designfile {
class ByteSource;
} // namespace designfile

inline constexpr std::size_t qj3def_RoadDirectorySize = 60;

namespace qjfile_format {

// The chains of `road` as they are to stand from file offset `at` on, and their directory.
// False when the road has more chains than the directory holds or the offsets do not fit.
bool RoadChainsAt(CGeoRoad& road, std::uint64_t at, std::vector<std::uint8_t>& chains,
                  std::uint8_t directory[qj3def_RoadDirectorySize]);

enum class RoadRead { Read, Unreadable, Damaged };

// Reads the chains listed in `directory` from `in` into `road`, taking the file's version as the
// road format's. `end` is where the referring record's chunk starts: every chain record must lie
// before it. Damaged: a chain leaves that span, loops, or its records do not fit (the file is
// damaged); Unreadable: the road does not accept the records (the road is left out). A directory
// without chains is a road without elements.
RoadRead ReadRoadChains(designfile::ByteSource& in, const std::uint8_t directory[qj3def_RoadDirectorySize],
                        std::uint64_t end, std::uint32_t major, std::uint32_t minor, CGeoRoad& road);

} // namespace qjfile_format
