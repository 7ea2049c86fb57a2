// Fuzz target for moving a mirrored machine from the site records it receives: the input is cut
// into 144-byte site records (a short last one padded with zeros), and each moves the machine
// with UpdateFromVeskMachineData, as the office program does for a machine on site; the machine
// then builds its own record from where it now stands. Nothing may fault or hang, whatever the
// records hold (any coordinates, angles, flags, NaN or infinity).
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/veskmachinedata_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the records `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/veskmachinedata.
#include "rigvane/machine/Machine.h"

#include "pemrin/XMLMachineFile.h"
#include "vesk/data/VeskMachinePosition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// A mirrored machine with nothing of its own, as the office program keeps for a machine on site.
class MirroredMachine : public CMachine {
public:
  MirroredMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file) { m_isVirtual = true; }
  ~MirroredMachine() override { ShutDownEventThread(false); }

  CString Identifier() const override { return L"MirroredMachine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }
};

struct FuzzedSite {
  FuzzedSite()
  {
    file.NewDocument();
    XMLMachine header;
    header.Name = L"Mirror";
    file.CreateHeader(header);
    machine = std::make_unique<MirroredMachine>(header.Name, file);
  }
  CXMLMachineFile file;
  std::unique_ptr<MirroredMachine> machine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static FuzzedSite site;
  constexpr std::size_t kRecord = sizeof(qelv_vesk::VeskMachinePosition);
  for (std::size_t at = 0; at < size || at == 0; at += kRecord) {
    qelv_vesk::VeskMachinePosition record{};
    if (size > at)
      std::memcpy(&record, data + at, std::min(kRecord, size - at));
    site.machine->UpdateFromVeskMachineData(record);
    site.machine->ForceVeskLogging();
    CGeoPoint position;
    double bearing = 0.0;
    volatile double seen = site.machine->GetPositionAndBearing(position, bearing) + site.machine->Bearing() +
                           site.machine->GetAverageSpeed();
    (void)seen;
    if (size == 0)
      break;
  }
  return 0;
}
