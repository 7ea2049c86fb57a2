// Fuzz target for the reading of a caster's answer to a mount-point request: any answer must be
// classified without a fault, an answer holding "ICY" always approves the stream, and the format
// code of any text is one of the known codes or none.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves the tests' answers in corpus/ntrip-answer.
#include "dovrel/comms/NTRIPSourceTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const NTRIPAnswer kind = ClassifyCasterAnswer(answer);
  if ((answer.find("ICY") != std::string_view::npos) != (kind == NTRIPAnswer::Approved))
    __builtin_trap();
  const int code = NTRIPFormatCode(answer);
  if (code < -1 || code > 3)
    __builtin_trap();
  return 0;
}
