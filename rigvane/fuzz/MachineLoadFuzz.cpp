// Fuzz target for loading a machine from its machine file: any bytes are read as a machine file
// (UTF-8), its first machine is built and reads itself from the file as the machine factory has
// it do, then writes itself back into the same document, into a new one, and prepares the copy
// for the site service. The same file then makes a bulldozer, virtual as another client's
// machine file becomes in the office, which reads itself, writes itself back, builds its
// outlines and avoidance outline and runs its position steps once. Nothing may fault or hang,
// whatever the file holds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/machineload_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/machineload.
#include "rigvane/machine/Machine.h"

#include "rigvane/dozers/BullDozer.h"
#include "tessam/GeoPolyLine.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A machine with nothing of its own. It is made virtual, as the office program's copies of
// site machines are: no sensor hub link and no sound for whatever the file names.
class FuzzedMachine : public CMachine {
public:
  FuzzedMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file) { m_isVirtual = true; }
  ~FuzzedMachine() override { ShutDownEventThread(false); }

  CString Identifier() const override { return L"FuzzedMachine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }

  // What opening a machine in 2D mode reads of the active set-point preset.
  double ActivePresetLockedSlope() const
  {
    return m_presetSetPoints[m_activePresetSetPoint].lockedCrossSlope;
  }
};

// A bulldozer made virtual: no sensor hub and no slope sources for whatever the file names.
class FuzzedDozer : public CBullDozer {
public:
  FuzzedDozer(const CString& name, CXMLMachineFile& file) : CBullDozer(name, file) { m_isVirtual = true; }
};

void LoadDozer(const CString& name, CXMLMachineFile& file)
{
  FuzzedDozer dozer(name, file);
  dozer.UpdateParametersFromXML(file);
  dozer.BuildXML(file);
  dozer.UpdateParametersFromXML(file);
  CXMLMachineFile fresh;
  fresh.NewDocument();
  dozer.BuildXML(fresh);
  dozer.CreateDrawingPolys();
  CGeoPolyLine outline;
  dozer.CreateAvoidancePolygon(outline, 0.0);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  dozer.UpdatePosition(at, 0.5, 0.0, 0.0, 0.0);
  dozer.CalcMainCrossSlope(at);
  volatile bool produced = dozer.CalcControlData();
  (void)produced;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CXMLMachineFile file;
  if (!file.ReadFromString(platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size))))
    return 0;
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return 0;
  FuzzedMachine machine(header.Name, file);
  machine.UpdateParametersFromXML(file);
  volatile double locked = machine.ActivePresetLockedSlope();
  (void)locked;
  machine.BuildXML(file);
  machine.UpdateParametersFromXML(file);
  CXMLMachineFile fresh;
  fresh.NewDocument();
  machine.BuildXML(fresh);
  machine.PrepareXMLForTarvello(file);
  LoadDozer(header.Name, file);
  return 0;
}
