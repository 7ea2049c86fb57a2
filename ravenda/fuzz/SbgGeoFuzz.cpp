// Fuzz target for the SBG geo file reader: any bytes, stored as a file, are read by the geo file
// importer (made directly: no import type makes it) into interchange data. Every input must end
// in a result (never a fault or a hang), and the data must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `sbggeo_fuzz corpus/ravenda-geo/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/Importers/SBGGeoFileImporter.h"
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  return fuzz::FuzzRead(data, size, L"geofuzz", L"geo",
                        [](CIEData& interchange, const std::wstring& path) {
                          return CSBGGeoFileImporter(&interchange, CString(path.c_str())).Import();
                        },
                        {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED});
}
