// Fuzz target for the component properties and port records the control box sends to the
// runtime inclinometers: a component description (properties, state, status) read through every
// inclinometer driver's getters and online rule, and attitude, distance, angle and hole data
// records read by the runtime sensors bound to those ports. Getters may only report a missing
// property as std::out_of_range; nothing else may fault or throw.
//
// Input: the first byte chooses. Even: its next byte chooses the driver's connection and type,
// the rest is the description text. Odd: the data-type description, a NUL, the record bytes.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' inputs in
// corpus/inclinometer-properties.
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/DistanceSensor.h"
#include "dovrel/mc/DrillRigData.h"
#include "dovrel/mc/Inclinometer.h"
#include "dovrel/mc/InclinometerDriver.h"
#include "dovrel/mc/RotationSensor.h"
#include "dovrel/mc/SlopeSensor.h"
#include "dovrel/fuzz/FuzzManager.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "runtime_client/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

template <class Get> void Read(Get get)
{
  try {
    bool ok = false;
    (void)get(ok);
  } catch (const std::out_of_range&) {
  }
}

void ReadDriver(std::uint8_t choice, const std::string& text)
{
  static const char* const kKinds[][2] = {
      {"canopen", "acs80"},     {"canopen", "kelvrun"},    {"canopen", "epson550"},   {"canopen", "yorvask"},
      {"ble", "tilt"},          {"", "ekf_attitude"},      {"", "angle_offset"},      {"", "trimble_AS400"},
      {"", "trimble_RS400"},    {"", "ekf_attitude_lps"},  {"", "inertio_magnetic_hrs"}, {"", "bucket_simulator"},
  };
  const auto& kind = kKinds[choice % std::size(kKinds)];
  Json::Value description;
  if (!McLib::ParseJson(text, description) || !description.isObject())
    return;
  Json::Value& properties = description["properties"];
  if (!properties.isObject())
    properties = Json::Value(Json::objectValue);
  properties["system"] = Json::Value(Json::objectValue);
  properties["system"]["type"] = kind[1];
  properties["system"]["connection"] = kind[0];
  for (const char* name : {"fuzz", "fuzz_attitude", "fuzz_imu", "fuzz_imu_offset", "bucketEbrisk"})
    dovrelfuzz::OfflineManager().GetComponent(name)->Update(description);
  std::unique_ptr<mc::InclinometerDriver> driver(
      mc::InlinometerDriverFactory::CreateInclinometerDriver(&dovrelfuzz::OfflineManager(), "fuzz"));
  (void)driver->GetNodeID();
  (void)driver->IsOnline();
  (void)driver->GetPitchType();
  (void)driver->GetRollType();
  Read([&](bool& ok) { return driver->GetFilterLevel(ok); });
  Read([&](bool& ok) { return driver->GetOrientation(ok); });
  Read([&](bool& ok) { return driver->GetWeight(ok); });
  Read([&](bool& ok) { return driver->GetPitchOffset(ok); });
  Read([&](bool& ok) { return driver->GetRollOffset(ok); });
  Read([&](bool& ok) { return driver->GetHeadingOffset(ok); });
  mc::EkfMagneticHrsInlinometerDriver magnetic(&dovrelfuzz::OfflineManager(), "fuzz");
  Read([&](bool& ok) { return magnetic.GetOrientation(ok); });
  mc::EkfInlinometerDriver ekf(&dovrelfuzz::OfflineManager(), "fuzz");
  Read([&](bool& ok) { return ekf.GetOrientation(ok); });
}

void ReadRecords(const std::uint8_t* data, std::size_t size)
{
  static mc::Inclinometer inclinometer("fuzz_sensor", &dovrelfuzz::OfflineManager(), 1);
  static mc::DistanceSensor distance("fuzz_sensor", &dovrelfuzz::OfflineManager(), 1);
  static mc::RotationSensor rotation("fuzz_sensor", &dovrelfuzz::OfflineManager(), 1);
  static mc::SlopeSensor slope("fuzz_sensor", &dovrelfuzz::OfflineManager(), 1);
  static mc::SandvikTim6700 rig("fuzz_sensor", &dovrelfuzz::OfflineManager());
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::string spec(reinterpret_cast<const char*>(data), end ? static_cast<std::size_t>(end - data) : size);
  const McLib::Record record(end ? end + 1 : data + size, data + size);
  auto component = dovrelfuzz::OfflineManager().GetComponent("fuzz_sensor");
  for (const char* name : {"attitudeOutput", "distanceOutput", "angleOutput", "holeDataOutput"}) {
    McLib::OutputPort* port = component->OutputPort(name);
    port->SetDataType(spec);
    port->PushData(record);
  }
  float pitch = 0, roll = 0, heading = 0;
  inclinometer.GetPitchRoll(pitch, roll);
  inclinometer.GetHeading(heading);
  (void)distance.GetDistance();
  double value = 0;
  rotation.GetRotation(value);
  slope.GetSlope(value);
  (void)rig.GetDrillState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  if (data[0] % 2 == 0)
    ReadDriver(data[1], std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  else
    ReadRecords(data + 1, size - 1);
  return 0;
}
