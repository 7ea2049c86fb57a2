// Fuzz target for loading a custom machine from its machine file: any bytes are read as a machine
// file (UTF-8) and its first machine is built as a custom machine, which reads its points of
// interest, their selection, its custom record and its drawings as the machine factory has it do,
// writes itself back into the same document and into a new one, reads itself again, chooses its
// first point of interest and computes a cut/fill without a design. Nothing may fault or hang,
// whatever the file holds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/custommachineload_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/custommachineload.
#include "rigvane/machine/CustomMachine.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Made virtual, as the office program's copies of site machines are: no sound for whatever the
// file names.
class FuzzedCustomMachine : public CCustomMachine {
public:
  FuzzedCustomMachine(const CString& name, CXMLMachineFile& file) : CCustomMachine(name, file) { m_isVirtual = true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXMLMachineFile file;
  if (!file.ReadFromString(platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size))))
    return 0;
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return 0;
  FuzzedCustomMachine machine(header.Name, file);
  machine.UpdateParametersFromXML(file);
  machine.BuildXML(file);
  machine.UpdateParametersFromXML(file);
  CXMLMachineFile fresh;
  fresh.NewDocument();
  machine.BuildXML(fresh);
  if (!machine.PointsOfInterest().empty())
    machine.ChoosePointOfInterest(machine.PointsOfInterest().front().Name);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  machine.UpdatePosition(at, 0.5, 0.0, 0.0, 0.0);
  volatile bool produced = machine.CalcControlData();
  (void)produced;
  return 0;
}
