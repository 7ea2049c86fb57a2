// Fuzz target for the code library reader: any bytes, stored as a file, are read by the code
// library importer (made directly: no import type makes it) in both of its forms, the code
// dictionary XML and the data dictionary form. Every input must end in a result (never a fault
// or a hang), and the data with its dictionaries must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `codelibrary_fuzz corpus/ravenda-codelibrary/`, the corpus
// seeded by `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "ravenda/Importers/XMLCodeLibraryImporter.h"
#include "ravenda/fuzz/ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  return fuzz::FuzzRead(data, size, L"codelibraryfuzz", L"xml",
                        [](CIEData& interchange, const std::wstring& path) {
                          return CXMLCodeLibraryImporter(&interchange, CString(path.c_str())).Import();
                        },
                        {IER_OK, IER_NO_OBJECTS, IER_INCORRECT_FORMAT});
}
