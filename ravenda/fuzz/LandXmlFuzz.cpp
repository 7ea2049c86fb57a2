// Fuzz target for the LandXML reader: any bytes, stored as a file, are read by the LandXML importer into
// interchange data. Every input must end in a result (never a fault or a hang), and the data and
// what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `landxml_fuzz corpus/ravenda-landxml/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/RavendaExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"landxmlfuzz", L"xml", data, size);
  if (scratch.empty())
    return 0;
  {
    CIEData interchange{TIESettings()};
    const EIEResult result = IImporter::ImportInTheSameThread(&interchange, scratch.c_str(), IMPORT_LANDXML,
                                                              &MakeImporter, IImporter::Text());
    if (result != IER_OK && result != CLandXMLImporter::kPartlyRead && result != IER_INCORRECT_FORMAT &&
        result != IER_FILE_OPEN_FAILED && result != IER_OUT_OF_MEMORY)
      __builtin_trap();
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}
