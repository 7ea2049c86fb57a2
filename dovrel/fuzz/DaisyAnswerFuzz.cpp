// Fuzz target for the receiver's answers to the daisy chain's terminal query: any bytes are
// searched for the answer marker, and any receiver port, rate and line codes make set-up and
// tear-down commands. Nothing may fault, whatever the receiver sends or the record holds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/daisyanswer_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the replies `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves in
// corpus/daisyanswer.
#include "dovrel/comms/SerialGPSDaisyComms.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CSerialGPSDaisyComms::ReceiverAnswered(data, size);
  if (size >= 4) {
    const char letter = static_cast<char>(data[0]);
    CSerialGPSDaisyComms::SetUpCommands(letter, static_cast<DWORD>(data[1]) * 1200u, data[2] % 8, data[3] % 4,
                                        data[1] % 9);
    CSerialGPSDaisyComms::TearDownCommands(letter);
  }
  return 0;
}
