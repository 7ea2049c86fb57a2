// Fuzz target for the site-parameters file ("_params.xml"): any bytes are read as the file (UTF-8),
// the program's site parameters and unit system are built from it as at start-up, and every other
// record kind of the file is extracted by position and, for the named kinds, by name. Nothing may
// fault, whatever the file holds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/siteparameters_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus project_tests` leaves in
// corpus/site-parameters.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/base/CodePage.h"
#include "project/SiteParameters.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The program's own site parameters, built from a site file as the program's are.
class ReadSiteParameters : public CSiteParameters {
public:
  explicit ReadSiteParameters(CXMLSiteFile& file) : CSiteParameters(file) {}
};

// Reads the records of each kind at positions 0 and 1.
template <class... R> void ReadFirstTwo(CXMLSiteFile& file)
{
  for (int index : {0, 1})
    (..., [&] {
      R record;
      file.ExtractRecord(record, index);
    }());
}

// The named kinds are also looked up by the name the first record carries.
template <class R> void ReadNamed(CXMLSiteFile& file)
{
  R first;
  file.ExtractRecord(first, 0);
  R byName;
  byName.Name = first.Name;
  file.ExtractRecord(byName, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXMLSiteFile file;
  if (!file.ReadFromString(platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size))))
    return 0;
  {
    ReadSiteParameters parameters(file);
  }
  CQuantityUnits::DestroyInstance();

  ReadFirstTwo<XMLProject, XMLSiteMachineClient, XMLUnits, XMLBaseStationData, XMLHoleParameters,
               XMLWendloData, XMLFlags>(file);
  ReadNamed<XMLComplexSlopeReference>(file);
  ReadNamed<XMLBTDeviceInfo>(file);
  ReadNamed<XMLNEE>(file);
  ReadNamed<XMLColour>(file);
  return 0;
}
