// Fuzz target for the compactor's display records: any bytes are read as a machine file (UTF-8),
// the first machine is selected, its "AsphaltCompactor" record is read, written back over the
// stored one and removed. Nothing may fault, whatever the file holds.
//
// Built with the other fuzz targets by `make fuzz`; seeded from the files that
// `VELMORA_FUZZ_SEEDS=corpus pemrin_tests` leaves in corpus/pemrin-machinefile (the compactor
// tests add theirs there).
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "platform/base/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXMLMachineFile file;
  if (!file.ReadFromString(platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size))))
    return 0;
  XMLMachine header;
  file.ExtractHeader(header, 0);
  XMLAsphaltCompactor compactor;
  AsphaltCompactorXMLHandler::Extract(&file, compactor);
  CXMLAsphaltCompactorFile records(&file);
  XMLAsphaltCompactor second;
  records.ExtractRecord(second, 1);
  AsphaltCompactorXMLHandler::Modify(&file, compactor);
  records.ModifyRecord(second, true, 1);
  AsphaltCompactorXMLHandler::Remove(&file, compactor);
  return 0;
}
