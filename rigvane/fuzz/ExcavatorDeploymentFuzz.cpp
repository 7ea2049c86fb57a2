// Fuzz target for the excavator's control-box deployment: any bytes are read as a machine file
// (UTF-8); its header, excavator, total-station, receiver and compass records go through the
// upload to a deployment manager that records what it is handed and never connects. Nothing may
// fault, hang or throw. The upload hands over exactly one deployment when it says so and none
// otherwise; the build alone agrees with it, with a template name exactly when there is a
// deployment; the writer's version, when it parses, decides the pivot offsets' sign by its
// parts and, when it does not, never reverses them.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/excavatordeployment_fuzz -max_total_time=600 corpus/
//   rigvane/fuzz/seeds/excavatordeployment
// with more seeds from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/excavatordeployment.
#include "rigvane/excavators/ExcavatorDeployment.h"

#include "dovrel/fuzz/FuzzManager.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The process's offline manager, counting the deployments handed to it.
struct RecordingManager {
  RecordingManager() : manager(dovrelfuzz::OfflineManager())
  {
    manager.StatusUpdated.connect([this] { ++handed; });
  }
  mc::DeploymentManager& manager;
  int handed = 0;
};

RecordingManager& Recorder()
{
  static RecordingManager* const recorder = new RecordingManager();
  return *recorder;
}

void CheckVersion(const XMLMachine& header)
{
  int major = -1;
  int minor = -1;
  int build = -1;
  const bool parsed = ExcavatorDeployment::ParseCreatedByVersion(header.CreatedBy, major, minor, build);
  const bool reversed = ExcavatorDeployment::HasReversedPivotOffsets(header);
  if (!parsed) {
    if (reversed)
      std::abort();
    return;
  }
  if (major < 0 || minor < 0 || build < 0)
    std::abort();
  if (reversed != (major > 11 && (minor < 10 || (minor == 10 && build < 284))))
    std::abort();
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
  CheckVersion(header);

  XMLExcavator excavator;
  file.ExtractRecord(excavator, 0);
  XMLTotalStation station;
  station.Name = header.CurrentSensorType;
  file.ExtractRecord(station, 0);
  XMLGPS gps;
  file.ExtractRecord(gps, 0);
  XMLImuCompass compass;
  file.ExtractRecord(compass, 0);

  RecordingManager& recorder = Recorder();
  const int before = recorder.handed;
  const bool uploaded = ExcavatorDeployment::UploadDeployment(recorder.manager, header, excavator, station,
                                                              gps, compass, false);
  if (recorder.handed - before != (uploaded ? 1 : 0))
    std::abort();

  std::string templateName;
  mc::DeploymentSpecification specification;
  const bool built = ExcavatorDeployment::BuildDeployment(recorder.manager, header, excavator, station, gps,
                                                          templateName, specification);
  if (built != uploaded || templateName.empty() == built || !specification.Spec().isObject())
    std::abort();
  volatile std::size_t written = specification.Spec().toStyledString().size();
  (void)written;
  return 0;
}
