// The body every importer fuzz target shares: the bytes, stored as a file, are read by the
// plug-in's importer of one type into interchange data (job distances in metres). Every input
// must end in one of the results the reader may give (never a fault, a hang or another result),
// and the data and what the importer attached to it must be destroyed cleanly.
#pragma once

#include "orbisk/fuzz/ScratchFile.h"
#include "orbisk/ieObjects/IEData.h"
#include "ravenda/RavendaExports.h"

#include <algorithm>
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

} // namespace fuzz
