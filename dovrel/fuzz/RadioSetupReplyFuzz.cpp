// Reads arbitrary bytes as a radio's reply to a set-up link, as the link keeps it and judges
// it: the kept reply is at most 99 bytes, always terminated inside its buffer, and a set
// succeeds exactly when "OK" stands before the first NUL.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/radiosetupreply_fuzz),
// seeded with the replies of the set-up link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_tests` leaves in corpus/radiosetupreply.
#include "dovrel/radio/RadioSetupLink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char reply[CRadioSetupLink::kBufferSize];
  std::memset(reply, 'x', sizeof(reply));
  const int got = CRadioSetupLink::StoreReply(reinterpret_cast<const char*>(data), size, reply);
  if (got != (size > 0 ? 1 : 0) || reply[CRadioSetupLink::kBufferSize - 1] != 0)
    __builtin_trap();
  const std::string kept(reply);
  if (kept.size() > 99 || kept != std::string(reinterpret_cast<const char*>(data), size < 99 ? size : 99).c_str())
    __builtin_trap();
  if (CRadioSetupLink::ReplyAccepts(reply) != (kept.find("OK") != std::string::npos))
    __builtin_trap();
  return 0;
}
