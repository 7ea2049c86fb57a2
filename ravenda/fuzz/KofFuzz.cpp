// Fuzz target for the KOF reader: any bytes, stored as a file, are read by the KOF importer into
// interchange data. Every input must end in a result (never a fault or a hang), and the data and
// what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `kof_fuzz corpus/ravenda-kof/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  return fuzz::FuzzImport(data, size, L"koffuzz", L"kof", IMPORT_KOF,
                          {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED});
}
