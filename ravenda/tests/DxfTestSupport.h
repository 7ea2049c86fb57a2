// Small DXF drawings for the DXF importer's tests: written from "code|value" pairs, in ASCII or
// binary form, imported through the plug-in's factory into fresh interchange data.
#pragma once

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "orbisk/ieObjects/IESettings.h"
#include "ravenda/RavendaExports.h"
#include "testsupport/DxfBinary.h"
#include "testsupport/FuzzSeeds.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dxftest {

// Pairs "code|value" as code and value lines.
inline std::string Dxf(const std::vector<std::string>& pairs)
{
  std::string out;
  for (const std::string& p : pairs) {
    const std::size_t bar = p.find('|');
    out += p.substr(0, bar) + "\n" + p.substr(bar + 1) + "\n";
  }
  return out;
}

// The pairs inside an ENTITIES section, with EOF after it.
inline std::string Entities(const std::vector<std::string>& body, const std::vector<std::string>& before = {})
{
  std::vector<std::string> all = before;
  all.insert(all.end(), {"0|SECTION", "2|ENTITIES"});
  all.insert(all.end(), body.begin(), body.end());
  all.insert(all.end(), {"0|ENDSEC", "0|EOF"});
  return Dxf(all);
}

inline std::filesystem::path WriteTemp(const std::string& bytes, const std::string& stem = "drawing")
{
  static std::atomic<int> counter{0};
  const auto folder = std::filesystem::temp_directory_path() /
                      ("ravenda_dxf_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  const auto file = folder / (stem + ".dxf");
  std::ofstream(file, std::ios::binary) << bytes;
  testsupport::LeaveFuzzSeed("ravenda-dxf", folder.filename().string() + ".dxf", bytes);
  return file;
}

struct DxfRun {
  std::filesystem::path file;
  CIEData data;
  EIEResult result = IER_NO_DATA;

  // `csType`: the job's coordinate-system type; `units`: the job's distance unit;
  // `stopRequested`: the data's own stop request is raised before the read.
  explicit DxfRun(const std::string& bytes, EDIST_UNITS units = DIST_METERS,
                  TIEJobInfo::ECS_TYPE csType = TIEJobInfo::CS_IN_JOB_UNITS, const TIESettings& settings = TIESettings(),
                  const std::string& stem = "drawing", bool stopRequested = false)
      : data(settings)
  {
    if (stopRequested)
      data.RequestStop();
    file = WriteTemp(bytes, stem);
    TIEJobInfo info = data.GetCopyOfJobInfo();
    info.SetDistUnits(units);
    info.SetCSType(csType);
    data.SetJobInfo(info);
    result = IImporter::ImportInTheSameThread(&data, file.wstring().c_str(), IMPORT_DXF, &MakeImporter,
                                              IImporter::Text());
  }
  ~DxfRun()
  {
    std::error_code ignored;
    std::filesystem::remove_all(file.parent_path(), ignored);
  }
  CIEDataset& Dataset() { return *data.GetDatasetAt(0); }
  int Objects()
  {
    if (data.GetNumberOfDatasets() == 0)
      return 0;
    int n = 0;
    while (Dataset().GetObjectAt(n))
      ++n;
    return n;
  }
  template <class T> T* At(int i) { return dynamic_cast<T*>(Dataset().GetObjectAt(i)); }
};

} // namespace dxftest
