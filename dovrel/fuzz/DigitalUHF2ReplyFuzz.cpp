// Reads arbitrary bytes as the digital UHF 2 radio's answer to a set, query or command-mode
// request, as the set-up link keeps and judges it: at most 99 bytes kept, always terminated
// inside the 100-byte reply buffer, NUL bytes turned to blanks where asked, "@00" (and "@01"
// for command mode) found only in what was kept, and the leading number read from the kept text.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/digitaluhf2reply_fuzz),
// seeded with the replies of the digital UHF 2 link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/digitaluhf2reply.
#include "dovrel/radio/DigitalUHF2Comms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  for (bool blank : {false, true}) {
    char reply[CDigitalUHF2Comms::kBufferSize];
    std::memset(reply, 'x', sizeof reply);
    const std::size_t kept = CDigitalUHF2Comms::StoreReply(bytes, size, reply, blank);
    if (kept != (size < 99 ? size : 99) || reply[CDigitalUHF2Comms::kBufferSize - 1] != 0)
      __builtin_trap();
    std::string expected(bytes, kept);
    if (blank)
      for (char& c : expected)
        if (c == 0)
          c = ' ';
    const std::string text(reply);
    if (text != expected.c_str())
      __builtin_trap();
    if (CDigitalUHF2Comms::ReplyDone(reply, true) !=
        (text.find("@00") != std::string::npos || text.find("@01") != std::string::npos))
      __builtin_trap();
    (void)CDigitalUHF2Comms::LeadingNumber(reply);
  }
  return 0;
}
