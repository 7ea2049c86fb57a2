// Fuzz target for the CLIP, InRoads and ISPOL road readers: the first byte chooses the format
// ('P' ".PLT" alignment, 'A' ".ALZ" profile, 'T' ".TRV", 'I' ".SOE", 'S' ".SC1" cross sections;
// any other byte by its value), the rest is written as the file and read into a fresh road; the
// cross sections are then converted into its templates. Every input must end in a result.
//
// Built with -DVELMORA_FUZZ=ON; run as `roadsections_fuzz corpus/wendlo-roadsections/`, the
// corpus seeded by `VELMORA_FUZZ_SEEDS=corpus wendlo_tests`. The file is a scratch file in
// $TMPDIR, removed after each input.
#include "tessam/road/GeoRoad.h"
#include "testsupport/FuzzScratch.h"
#include "wendlo/CLIPAlignment.h"
#include "wendlo/RoadXSections.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const fuzz::ScratchFile file(L"roadsectionsfuzz", L"txt", data + 1, size - 1);
  if (!file.Written())
    return 0;
  const std::wstring& wide = file.Path();
  CGeoRoad road;
  std::unique_ptr<CRoadXSections> sections;
  switch (data[0]) {
  case 'P':
    CCLIPHorizontalCls().ReadFromFile(wide.c_str(), &road);
    return 0;
  case 'A':
    CCLIPVerticalCls().ReadFromFile(wide.c_str(), &road);
    return 0;
  case 'T':
    sections = std::make_unique<CCLIPXSections>();
    break;
  case 'I':
    sections = std::make_unique<CINROADXSections>();
    break;
  case 'S':
    sections = std::make_unique<CISPOLXSections>();
    break;
  default:
    switch (data[0] % 5) {
    case 0:
      CCLIPHorizontalCls().ReadFromFile(wide.c_str(), &road);
      return 0;
    case 1:
      CCLIPVerticalCls().ReadFromFile(wide.c_str(), &road);
      return 0;
    case 2:
      sections = std::make_unique<CCLIPXSections>();
      break;
    case 3:
      sections = std::make_unique<CINROADXSections>();
      break;
    default:
      sections = std::make_unique<CISPOLXSections>();
      break;
    }
  }
  if (sections->ReadFromFile(wide.c_str()))
    sections->ConvertToRD3(&road);
  return 0;
}
