// Road element chains inside a QJ3 file.
#include "project/QJ3RoadChains.h"

#include "tessam/DesignFileBytes.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace qjfile_format {

namespace {

// A road image in memory is this header followed by the records, so the first record starts at
// offset 348.
constexpr std::size_t kRoadHeaderSize = 348;
// Twenty entries of 6 bytes, a 16-bit type and a 32-bit chain start, fill offsets 98 to 217 of the
// header.
constexpr std::size_t kRoadDirectoryOffset = 98;
constexpr std::size_t kRoadDirectoryEntries = 20;
// The record header ends with two 32-bit links at offsets 10 and 14; the one at 10 leads to the
// next record.
constexpr std::size_t kRecordHeaderSize = 18;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kQj3Entries = qj3def_RoadDirectorySize / 6;

// Follows one chain of an image from `first`, handing each record's offset to `fn`; false when a
// record leaves [low, high) or the chain comes back to a record already met.
template <class Fn>
bool WalkImageChain(const std::vector<std::uint8_t>& image, std::uint64_t first, std::uint64_t low,
                    std::uint64_t high, std::unordered_set<std::uint64_t>& seen, Fn fn)
{
  for (std::uint64_t at = first; at != kEndOfChain;) {
    // The bounds are tested before the link is read. `seen` is shared by all chains of a road, so
    // two chains that meet in one record fail just like a loop.
    if (at < low || at + kRecordHeaderSize > high || !seen.insert(at).second)
      return false;
    const std::uint32_t next = designfile::GetU32(image.data() + at + 10);
    fn(at);
    at = next;
  }
  return true;
}

// Moves every link of the records at `records` by `delta` (end markers stay).
void MoveLinks(std::vector<std::uint8_t>& image, const std::vector<std::uint64_t>& records, std::int64_t delta)
{
  // Each record must be listed once, or its links would move twice. With delta 652 a link of 400
  // becomes 1052; a negative delta moves it back.
  for (std::uint64_t at : records)
    for (std::size_t field : {std::size_t{10}, std::size_t{14}}) {
      std::uint8_t* p = image.data() + at + field;
      const std::uint32_t link = designfile::GetU32(p);
      if (link != kEndOfChain)
        designfile::PutU32(p, static_cast<std::uint32_t>(static_cast<std::int64_t>(link) + delta));
    }
}

} // namespace

// Prepares the chains to be written at file offset `at`; their links hold only there. On failure
// `chains` is untouched, but `directory` may be partly filled.
bool RoadChainsAt(CGeoRoad& road, std::uint64_t at, std::vector<std::uint8_t>& chains,
                  std::uint8_t directory[qj3def_RoadDirectorySize])
{
  std::vector<std::uint8_t> image;
  if (!road.WriteToMemory(image) || image.size() < kRoadHeaderSize)
    return false;
  // The header is not written, so image offset 348 lands on `at`: for at = 1000, delta is 652.
  const std::int64_t delta = static_cast<std::int64_t>(at) - static_cast<std::int64_t>(kRoadHeaderSize);
  // Keeps every moved offset within 31 bits, so none is cut off or mistaken for the end marker.
  if (at + image.size() > 0x7FFFFFFFu)
    return false;
  std::memset(directory, 0, qj3def_RoadDirectorySize);
  std::size_t used = 0;
  std::vector<std::uint64_t> records;
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t e = 0; e < kRoadDirectoryEntries; ++e) {
    const std::uint8_t* entry = image.data() + kRoadDirectoryOffset + 6 * e;
    const std::uint16_t type = designfile::GetU16(entry);
    // Unused entries are dropped, so the used ones stand packed at the front of the QJ3 directory.
    if (type == 0)
      continue;
    if (used == kQj3Entries)
      return false;
    const std::uint32_t first = designfile::GetU32(entry + 2);
    if (!WalkImageChain(image, first, kRoadHeaderSize, image.size(), seen,
                        [&](std::uint64_t record) { records.push_back(record); }))
      return false;
    designfile::PutU16(directory + 6 * used, type);
    designfile::PutU32(directory + 6 * used + 2, static_cast<std::uint32_t>(first + delta));
    ++used;
  }
  // Must wait until all chains are walked, since the walk follows image offsets.
  MoveLinks(image, records, delta);
  chains.assign(image.begin() + kRoadHeaderSize, image.end());
  return true;
}

RoadRead ReadRoadChains(designfile::ByteSource& in, const std::uint8_t directory[qj3def_RoadDirectorySize],
                        std::uint64_t end, std::uint32_t major, std::uint32_t minor, CGeoRoad& road)
{
  // The span of the chains: from the lowest chain start up to the referring record.
  std::uint64_t low = end;
  // Finds where the chains begin. A record lying before the lowest chain start is later reported
  // as damage.
  for (std::size_t e = 0; e < kQj3Entries; ++e)
    if (designfile::GetU16(directory + 6 * e) != 0)
      low = std::min<std::uint64_t>(low, designfile::GetU32(directory + 6 * e + 2));
  if (low == end)
    return RoadRead::Read; // no chains: a road without elements
  // Data starting below offset 348 would make delta negative.
  if (end > in.Size() || low < kRoadHeaderSize)
    return RoadRead::Damaged;
  std::vector<std::uint8_t> image(kRoadHeaderSize + (end - low));
  if (!in.Seek(low) || !in.Read(image.data() + kRoadHeaderSize, end - low))
    return RoadRead::Damaged;
  // Image offset = file offset - delta.
  const std::int64_t delta = static_cast<std::int64_t>(low) - static_cast<std::int64_t>(kRoadHeaderSize);
  // The file holds no road header, so one is built here for ReadFromMemory, with the caller's
  // version numbers.
  std::uint8_t* h = image.data();
  std::memcpy(h, "Halvex RD3", 11);
  designfile::PutU32(h + 16, major);
  designfile::PutU32(h + 20, minor);
  designfile::PutU16(h + 28, 33);
  designfile::PutU16(h + 96, static_cast<std::uint16_t>(kQj3Entries));
  std::vector<std::uint64_t> records;
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t e = 0; e < kQj3Entries; ++e) {
    const std::uint16_t type = designfile::GetU16(directory + 6 * e);
    std::uint32_t first = designfile::GetU32(directory + 6 * e + 2);
    if (type != 0) {
      // Links are file offsets until moved; walk them as such.
      bool inside = true;
      // With low = 1000, delta is 652 and a link to 1040 is read at image offset 388. The bounds
      // are checked in file offsets before anything is read.
      for (std::uint64_t at = first; at != kEndOfChain;) {
        if (at < low || at + kRecordHeaderSize > end || !seen.insert(at).second) {
          inside = false;
          break;
        }
        const std::uint64_t local = at - static_cast<std::uint64_t>(delta);
        records.push_back(local);
        at = designfile::GetU32(image.data() + local + 10);
      }
      if (!inside)
        return RoadRead::Damaged;
      first = static_cast<std::uint32_t>(first - delta);
    }
    designfile::PutU16(h + kRoadDirectoryOffset + 6 * e, type);
    designfile::PutU32(h + kRoadDirectoryOffset + 6 * e + 2, type != 0 ? first : 0);
  }
  // Turns the links into image offsets once all chains have been followed by file offset.
  MoveLinks(image, records, -delta);
  georoad_Error error{};
  // Unreadable means the links held together but the road's own reader refused the image.
  return road.ReadFromMemory(image.data(), image.size(), &error) ? RoadRead::Read : RoadRead::Unreadable;
}

} // namespace qjfile_format
