// Fuzz target for the runtime-driven total station's processing of what its component sends: a
// record of the position port ("positionOutput") or of the metadata port ("metaDataOutput"), with
// the data-type description the port has, taken by the station as the runtime's port-data thread
// hands it over (the measurement, the tracking flags, the published position, the notifications).
// Nothing may fault or throw, and a finite angle of the measurement lies in one turn.
//
// Input: the first byte chooses the port (even: metadata, odd: position), then the data-type
// description, a NUL, the record bytes.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' records in corpus/lps-record.
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/audio/AudioSink.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

#include <json/value.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

mc::DeploymentManager::Settings Offline()
{
  mc::DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = 9; // never asked: binding the station's sensor makes no request
  settings.open = false;
  return settings;
}

struct Rig {
  Rig()
  {
    platform::audio::UseSink(std::make_unique<platform::audio::NullSink>());
    file.NewDocument();
    station = std::make_unique<mc::CLPS>(L"Fuzz", file, nullptr, &manager);
    bound = station->OpenSensor(mc::CLPS::kDefaultComponent, "position", "metaData");
    component = manager.GetComponent(mc::CLPS::kDefaultComponent);
    component->SetStateFromName("Running");
    Json::Value status;
    status["online"] = true;
    component->SetStatus(status);
  }
  mc::DeploymentManager manager{Offline(), std::make_unique<dovreltest::NullFileTransfer>()};
  CXMLMachineFile file;
  std::unique_ptr<mc::CLPS> station;
  std::shared_ptr<McLib::Component> component;
  bool bound = false;
};

bool InOneTurn(double angle)
{
  return !std::isfinite(angle) || (angle >= 0.0 && angle < 6.283185307179586);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Rig rig;
  if (!rig.bound || size == 0)
    return 0;
  const auto* body = data + 1;
  const std::size_t length = size - 1;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(body, 0, length));
  const std::string spec(reinterpret_cast<const char*>(body), end ? static_cast<std::size_t>(end - body) : length);
  const McLib::Record record(end ? end + 1 : body + length, body + length);
  McLib::OutputPort* port = rig.component->OutputPort(data[0] % 2 == 0 ? "metaDataOutput" : "positionOutput");
  port->SetDataType(spec);
  port->PushData(record); // the station's handler runs here, as on the port-data thread
  TS_Measurement m;
  rig.station->GetTrackHVD(m);
  if (!InOneTurn(m.horizontalAngle) || !InOneTurn(m.verticalAngle))
    __builtin_trap();
  CString message;
  (void)rig.station->PositionDataValid(message, data[0] & 2);
  (void)rig.station->SearchRangeH();
  return 0;
}
