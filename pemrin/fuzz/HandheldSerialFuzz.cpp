// Fuzz target for the handheld recognition: any bytes are walked as a bare SMBIOS structure
// table and examined for the maker, model and serial strings. Nothing may read outside the
// buffer, whatever the table holds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/handheldserial_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the tables `VELMORA_FUZZ_SEEDS=corpus pemrin_tests` leaves in
// corpus/pemrin-smbios.
#include "pemrin/enrolment/DeviceId.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::string serial;
  if (HandheldSerialFromSmbiosTable(data, size, serial) && serial.size() > 8)
    __builtin_trap(); // a serial is at most eight characters
  return 0;
}
