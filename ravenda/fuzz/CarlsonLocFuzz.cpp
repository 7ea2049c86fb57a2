// Fuzz target for the Carlson localisation reader: any bytes, stored as a file, are read by the
// localisation importer into interchange data. Every input must end in a result (never a fault or
// a hang), and the data and what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `carlsonloc_fuzz corpus/ravenda-loc/`, the corpus seeded
// by `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // 5: a localisation record without a usable point; -15: free memory ran short.
  return fuzz::FuzzImport(data, size, L"locfuzz", L"loc", IMPORT_CARLSON_LOCALIZATION,
                          {IER_OK, 5, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED, IER_OUT_OF_MEMORY});
}
