// Fuzz target for the enrolment service's answers: any bytes are read as a JSON body into the
// flat map, and any bytes are searched as a VPN client configuration for directives that run
// programs. Nothing may fault, whatever the service sends.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/enrolmentreply_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the bodies `VELMORA_FUZZ_SEEDS=corpus pemrin_tests` leaves in
// corpus/pemrin-json.
#include "pemrin/enrolment/TarvelloClientBootStrap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  TarvelloClientBootStrap::StringMap values;
  TarvelloClientBootStrap::Unformat_Json(text, values);
  TarvelloClientBootStrap::FindCommandDirective(text);
  return 0;
}
