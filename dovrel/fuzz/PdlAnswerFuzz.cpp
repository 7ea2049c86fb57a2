// Reads arbitrary bytes as a PDL radio's answer to a command (the first byte picks the command,
// the rest is what came back), as the set-up link judges it: only an answer of exactly four
// bytes with a right check byte counts, and then it is good exactly when its second byte names
// the command with bit 7 set.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/pdlanswer_fuzz), seeded with
// the answers of the PDL link tests, which `VELMORA_FUZZ_SEEDS=corpus dovrel_radio_tests` leaves
// in corpus/pdlanswer.
#include "dovrel/radio/PdlComms.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const int command = data[0];
  const BYTE* answer = data + 1;
  const std::size_t count = size - 1;
  const CPDLComms::AnswerCheck check = CPDLComms::CheckAnswer(answer, count, command);
  const bool wellFormed = count == 4 && answer[3] == static_cast<BYTE>(~(answer[1] + answer[2]) & 0xFF);
  if (!wellFormed && check != CPDLComms::AnswerCheck::Retry)
    __builtin_trap();
  if (wellFormed && (check == CPDLComms::AnswerCheck::Good) != (answer[1] == ((command + 0x80) & 0xFF)))
    __builtin_trap();
  BYTE frame[6];
  const std::size_t length = CPDLComms::BuildFrame(command, count >= 3 ? answer : nullptr, frame);
  if (length > sizeof frame)
    __builtin_trap();
  return 0;
}
