// Fuzz target for the legacy MB3 machine description that old position logs carry: any bytes
// are an MB3 file and are converted into a machine header, as an old log's machine is read.
// Nothing may fault, hang or throw, whatever the directory claims (counts, sizes, offsets).
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/mb3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/mb3.
#include "rigvane/machine/XMLMB3Converter.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "platform/base/Process.h"
#include "zentha/Paths.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CString path;
  path.Format(L"%smb3_fuzz_%u.mb3", _tempFilePath().GetString(), unsigned(::GetCurrentProcessId()));
  {
    std::ofstream out(std::string(CStringA(path).GetString()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CXMLMachineFile file;
  file.NewDocument();
  CXMLMB3Converter converter;
  converter.LoadAndConvert(path, file);
  XMLMachine header;
  file.ExtractHeader(header, 0);
  ::DeleteFileW(path.GetString());
  return 0;
}
