// Fuzz target for the DXF importer: any bytes, stored as a file, are imported as a DXF drawing
// (ASCII or binary) into interchange data. Every input must end in one of the importer's
// results, never a fault or a hang, and the data must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `dxfimporter_fuzz corpus/ravenda-dxf/`, the corpus
// seeded by `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/RavendaExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"dxffuzz", L"dxf", data, size);
  if (scratch.empty())
    return 0;
  {
    CIEData interchange{TIESettings()};
    TIEJobInfo info = interchange.GetCopyOfJobInfo();
    info.SetDistUnits(DIST_US_FEET);
    info.SetCSType(TIEJobInfo::CS_IN_JOB_UNITS);
    interchange.SetJobInfo(info);
    const EIEResult result = IImporter::ImportInTheSameThread(&interchange, scratch.c_str(), IMPORT_DXF,
                                                              &MakeImporter, IImporter::Text());
    if (result != IER_OK && result != IER_INCORRECT_FORMAT && result != IER_FILE_OPEN_FAILED &&
        result != IER_OUT_OF_MEMORY)
      __builtin_trap();
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}
