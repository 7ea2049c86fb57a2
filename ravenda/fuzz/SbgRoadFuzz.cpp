// Fuzz target for the SBG road reader: the bytes, cut at their first two zero bytes into a
// ".lin", a ".prf" and a ".sec" file of one base name, are read by the road importer into
// interchange data as a whole road. Every input must end in a result (never a fault or a hang),
// and the data and what the importer attached to it must be destroyed cleanly.
//
// Built with -DVELMORA_FUZZ=ON; run as `sbgroad_fuzz corpus/`, seeded with files joined by zero
// bytes (the tests leave each part under corpus/ravenda-sbg/).
#include "ravenda/fuzz/ImportFuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::uint8_t* parts[3] = {data, data + size, data + size};
  std::size_t sizes[3] = {size, 0, 0};
  for (int i = 1; i < 3; ++i) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(parts[i - 1], 0, sizes[i - 1]));
    if (!zero)
      break;
    parts[i] = zero + 1;
    sizes[i] = static_cast<std::size_t>(parts[i - 1] + sizes[i - 1] - parts[i]);
    sizes[i - 1] = static_cast<std::size_t>(zero - parts[i - 1]);
  }
  const std::wstring profile = fuzz::WriteScratch(L"sbgroadfuzz", L"prf", parts[1], sizes[1]);
  const std::wstring sections = fuzz::WriteScratch(L"sbgroadfuzz", L"sec", parts[2], sizes[2]);
  const int done =
      fuzz::FuzzRead(parts[0], sizes[0], L"sbgroadfuzz", L"lin",
                     [](CIEData& interchange, const std::wstring& path) {
                       TIESettings settings;
                       settings.AddDataType(IE_DATA_ROADS);
                       interchange.SetSettings(settings);
                       return IImporter::ImportInTheSameThread(&interchange, path.c_str(), IMPORT_SBG_ROAD,
                                                               &MakeImporter, IImporter::Text());
                     },
                     {IER_OK, IER_INCORRECT_FORMAT, IER_FILE_OPEN_FAILED});
  fuzz::RemoveScratch(profile);
  fuzz::RemoveScratch(sections);
  return done;
}
