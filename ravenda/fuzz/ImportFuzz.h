// The body every importer fuzz target shares: the bytes, stored as a file, are read by the
// plug-in's importer of one type into interchange data (job distances in metres). Every input
// must end in one of the results the reader may give (never a fault, a hang or another result),
// and the data and what the importer attached to it must be destroyed cleanly.
#pragma once

#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/RavendaExports.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace fuzz {

// Runs `read(data, path)` on the stored bytes; traps on a result outside `expected`.
template <class Read>
int FuzzRead(const std::uint8_t* data, std::size_t size, const wchar_t* name, const wchar_t* ext, Read read,
             std::initializer_list<int> expected)
{
  const std::wstring scratch = WriteScratch(name, ext, data, size);
  if (scratch.empty())
    return 0;
  {
    CIEData interchange{TIESettings()};
    TIEJobInfo info = interchange.GetCopyOfJobInfo();
    info.SetDistUnits(DIST_METERS);
    interchange.SetJobInfo(info);
    const EIEResult result = read(interchange, scratch);
    if (std::find(expected.begin(), expected.end(), static_cast<int>(result)) == expected.end())
      __builtin_trap();
  }
  RemoveScratch(scratch);
  return 0;
}

// The plug-in's importer of the type, made through its factory.
inline int FuzzImport(const std::uint8_t* data, std::size_t size, const wchar_t* name, const wchar_t* ext,
                      EImportType type, std::initializer_list<int> expected)
{
  return FuzzRead(
      data, size, name, ext,
      [type](CIEData& interchange, const std::wstring& path) {
        return IImporter::ImportInTheSameThread(&interchange, path.c_str(), type, &MakeImporter,
                                                IImporter::Text());
      },
      expected);
}

// A road importer's three files from one input, cut at its first two zero bytes: the first two
// named <base>.<ext 0> and <base>.<ext 1> are read as a whole road (the first's path picked),
// the third, under <base>.<ext 2>, as the cross sections alone.
inline int FuzzRoad(const std::uint8_t* data, std::size_t size, const wchar_t* name,
                    const wchar_t* const (&ext)[3], EImportType type, std::initializer_list<int> expected)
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
  const auto readAs = [type](EIEDataType kind) {
    return [type, kind](CIEData& interchange, const std::wstring& path) {
      TIESettings settings;
      settings.AddDataType(kind);
      interchange.SetSettings(settings);
      return IImporter::ImportInTheSameThread(&interchange, path.c_str(), type, &MakeImporter,
                                              IImporter::Text());
    };
  };
  const std::wstring second = WriteScratch(name, ext[1], parts[1], sizes[1]);
  FuzzRead(parts[0], sizes[0], name, ext[0], readAs(IE_DATA_ROADS), expected);
  RemoveScratch(second);
  return FuzzRead(parts[2], sizes[2], name, ext[2], readAs(IE_DATA_CROSS_SECTIONS), expected);
}

} // namespace fuzz
