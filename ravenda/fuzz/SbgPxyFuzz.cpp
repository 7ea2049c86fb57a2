// Fuzz target for the SBG PXY point reader: any bytes, stored as a file, are read by the PXY
// importer into interchange data. Every input must end in a result (never a fault or a hang), and
// the data and what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `sbgpxy_fuzz corpus/ravenda-pxy/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  return fuzz::FuzzImport(data, size, L"pxyfuzz", L"pxy", IMPORT_SBG_PXY,
                          {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED, IER_NO_DATA});
}
