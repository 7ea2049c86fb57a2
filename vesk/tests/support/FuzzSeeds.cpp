/*
 * Rebuilds the bytes a test feeds the library in the layouts of two fuzz targets, copies data-log
 * files for a third, and hands each result to testsupport::LeaveFuzzSeed under that target's name.
 */
#include "vesk/tests/support/FuzzSeeds.h"

#include "testsupport/FuzzSeeds.h"
#include "vesk/protocol/Packet.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace qelv_vesk::test {

namespace {

std::string Bytes(const std::vector<std::uint8_t>& bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

// With the process id this keeps seed names apart, whether tests save from several threads or from
// parallel processes.
std::atomic<unsigned> g_counter{0};

} // namespace

void SaveReceivedSeed(std::uint16_t type, const std::uint8_t* payload, std::size_t length)
{
  if (!std::getenv("VELMORA_FUZZ_SEEDS"))
    return;
  // Header, item type and length, payload; at most the datagram area.
  std::vector<std::uint8_t> datagram(std::min<std::size_t>(7 + (payload ? length : 0), kDatagramArea), 0);
  datagram[3] = static_cast<std::uint8_t>(type >> 8);
  datagram[4] = static_cast<std::uint8_t>(type);
  // The field carries the full length even where the datagram was cut at kDatagramArea. A 5-byte
  // payload of type 108 gives 12 bytes: 0 0 0, 0 108, 0 5, payload.
  datagram[5] = static_cast<std::uint8_t>(length >> 8);
  datagram[6] = static_cast<std::uint8_t>(length);
  if (payload)
    std::copy_n(payload, datagram.size() - 7, datagram.begin() + 7);
  const std::string name =
      std::to_string(type) + "-" + std::to_string(getpid()) + "-" + std::to_string(g_counter++);
  testsupport::LeaveFuzzSeed("vesk-datagram", name, Bytes(datagram));

  // From the server, reliable: flag bit 0, sequence 1, the item's type word with bit 15.
  datagram[0] = 1;
  datagram[1] = 1;
  datagram[3] |= 0x80;
  // Three bytes precede the datagram, a zero and its size, so those 12 bytes become 15, starting 0
  // 0 12.
  std::vector<std::uint8_t> record(3 + datagram.size(), 0);
  record[1] = static_cast<std::uint8_t>(datagram.size() >> 8);
  record[2] = static_cast<std::uint8_t>(datagram.size());
  std::copy(datagram.begin(), datagram.end(), record.begin() + 3);
  testsupport::LeaveFuzzSeed("vesk-engine", name, Bytes(record));
}

void SaveDataLogSeeds(const std::string& folder)
{
  if (!std::getenv("VELMORA_FUZZ_SEEDS"))
    return;
  // With an error code a folder that cannot be opened gives an empty loop instead of an exception.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testsupport::LeaveFuzzSeed(
        "vesk-datalog", fs::path(folder).filename().string() + "-" + entry.path().filename().string(), bytes);
  }
}

} // namespace qelv_vesk::test
