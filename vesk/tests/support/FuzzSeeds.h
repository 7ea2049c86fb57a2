// Fuzz seeds left by the tests. With VELMORA_FUZZ_SEEDS naming a folder, the tests leave there
// what they feed the library, as starting inputs for the fuzz targets in vesk/fuzz/:
//   vesk-datagram/  every payload a test builds a received item from, as one item of a datagram
//                   (SiteDatagramFuzz);
//   vesk-engine/    the same datagram from the server, reliable with sequence 1, as an engine
//                   receive record (EngineReceiveFuzz);
//   vesk-datalog/   the data-log files the tests wrote (DataLogFileFuzz).
// Without the variable nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelv_vesk::test {

void SaveReceivedSeed(std::uint16_t type, const std::uint8_t* payload, std::size_t length);
// Copies every regular file of `folder` into the data-log seeds.
void SaveDataLogSeeds(const std::string& folder);

} // namespace qelv_vesk::test
