// Fuzz target for the KOF reader: any bytes, stored as a file, are read by the KOF importer into
// interchange data. Every input must end in a result (never a fault or a hang), and the data and
// what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `kof_fuzz corpus/ravenda-kof/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus ravenda_tests`.
#include "orbisk/fuzz/ScratchFile.h"
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/RavendaExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"koffuzz", L"kof", data, size);
  if (scratch.empty())
    return 0;
  {
    CIEData interchange{TIESettings()};
    TIEJobInfo info = interchange.GetCopyOfJobInfo();
    info.SetDistUnits(DIST_METERS);
    interchange.SetJobInfo(info);
    const EIEResult result = IImporter::ImportInTheSameThread(&interchange, scratch.c_str(), IMPORT_KOF,
                                                              &MakeImporter, IImporter::Text());
    if (result != IER_OK && result != IER_INCORRECT_FORMAT && result != IER_FILE_OPEN_FAILED)
      __builtin_trap();
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}
