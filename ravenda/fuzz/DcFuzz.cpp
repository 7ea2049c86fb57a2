// Fuzz target for the data-collector raw data reader (.dc): any bytes, stored as a file, are read
// by the raw data importer into interchange data. Every input must end in a result (never a fault
// or a hang), and the data and what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `dc_fuzz corpus/ravenda-dc/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  return fuzz::FuzzImport(data, size, L"dcfuzz", L"dc", IMPORT_DC_RAW,
                          {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED, IER_NO_LOCALIZATIONS});
}
