// Fuzz target for the sensor factory's data path: what the data thread does with one datagram
// from the hub (the frame search, the UID, the sensor object's frame handler and its message),
// after a sensor list that the input may give too, so that arbitrary lists build, update and
// move the sensor objects first. Every sensor's getters then read what was stored. Nothing may
// fault, whatever the hub sends.
//
// Input: one byte, then bytes. With bit 0 of the first byte set, the bytes start with a sensor
// list reply (a frame), which is applied, and the bytes after it are the datagram; otherwise a
// list of one sensor of each kind is applied and all the bytes are the datagram.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/hubdatagram_fuzz -max_total_time=600 corpus/hubdatagram
// with the corpus seeded from the inputs `VELMORA_FUZZ_SEEDS=corpus dovrel_vendrak_tests` leaves
// in corpus/hubdatagram.
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using vendrak::SensorInfo;

std::vector<SensorInfo> EveryKind()
{
  return {
      SensorInfo(0, true, 0x81, "main", "halvex_gps", true),
      SensorInfo(1, true, 0x1, "prism", "ts_prism", true),
      SensorInfo(2, true, vendrak::kCapAttitude, "tilt", "do1", true, 9),
      SensorInfo(3, true, vendrak::kCapAttitude, "dual", "", true),
      SensorInfo(4, true, vendrak::kCapAmmannCompaction, "", "", true),
      SensorInfo(5, true, vendrak::kCapDirection, "", "", true),
      SensorInfo(6, true, vendrak::kCapTrueNorth, "", "", true),
      SensorInfo(7, true, vendrak::kCapHobrisk, "", "", true),
      SensorInfo(8, true, vendrak::kCapAsphaltCompaction, "", "", true),
      SensorInfo(9, true, vendrak::kCapDistance, "", "", true),
      SensorInfo(10, true, 0x3, "", "", true),
  };
}

// Reads every sensor of the factory the way consumers do.
void ReadAll(vendrak::CSensorFactory& factory)
{
  for (unsigned uid = 0; uid < 255; ++uid) {
    vendrak::CSensor* sensor = factory.GetSensor(static_cast<std::uint8_t>(uid));
    if (!sensor)
      continue;
    if (auto* attitude = dynamic_cast<vendrak::CAttitudeSensor*>(sensor)) {
      float a = 0, b = 0;
      attitude->GetHeadingPitch(a, b);
      (void)attitude->GetRollCompensatedPitch();
    }
    if (auto* position = dynamic_cast<vendrak::CPositionSensor*>(sensor)) {
      std::uint64_t t = 0;
      double n = 0, e = 0, h = 0;
      float hr = 0, vr = 0;
      std::uint8_t fix = 0;
      position->GetPosition(t, n, e, h, hr, vr, fix);
    }
    if (auto* gps = dynamic_cast<vendrak::CGPSPositionSensor*>(sensor)) {
      std::vector<gps_SatelliteData> satellites;
      gps->GetSatellites(satellites);
    }
    if (auto* prism = dynamic_cast<vendrak::CTotalStationPrismSensor*>(sensor)) {
      std::uint64_t t = 0;
      float a = 0, b = 0, d = 0;
      std::uint8_t status = 0;
      std::uint16_t errors = 0;
      prism->GetMetaData(t, a, b, d, status, errors);
    }
    if (auto* asphalt = dynamic_cast<vendrak::CAsphaltCompactionSensor*>(sensor)) {
      bool valid = false, supported = false;
      asphalt->GetJump(valid, supported);
      asphalt->IsForward(valid, supported);
    }
    if (auto* ammann = dynamic_cast<vendrak::CAmmannCompactionSensor*>(sensor)) {
      std::uint16_t v1 = 0, v2 = 0, v3 = 0;
      std::int16_t v4 = 0, v5 = 0;
      ammann->GetData(v1, v2, v3, v4, v5);
    }
    if (auto* laser = dynamic_cast<vendrak::CHobriskSensor*>(sensor)) {
      vendrak::HobriskData data;
      laser->GetData(data);
    }
    if (auto* trueNorth = dynamic_cast<vendrak::CTrueNorthSensor*>(sensor)) {
      float v[5];
      trueNorth->GetData(v[0], v[1], v[2], v[3], v[4]);
    }
    if (auto* direction = dynamic_cast<vendrak::CDirectionSensor*>(sensor))
      (void)direction->IsForward();
    if (auto* distance = dynamic_cast<vendrak::CDistanceSensor*>(sensor))
      (void)distance->GetDistance();
  }
  std::vector<SensorInfo> list;
  factory.GetSensorInfoList(list, ~0ull);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1 || size > 1 + 2 * vendrak::kMaxReceiveBlock)
    return 0;
  const bool listGiven = data[0] & 1;
  const std::uint8_t* rest = data + 1;
  std::size_t restSize = size - 1;

  // A factory of its own for every input: no address is set, so it connects nowhere, and a
  // datagram "from the hub" comes from the unset address.
  vendrak::CSensorFactory factory{vendrak::CSensorFactory::Settings{}};
  if (listGiven) {
    std::size_t offset = 0, frameLength = 0;
    std::uint16_t id = 0;
    if (vendrak::FindFrame(rest, restSize, offset, id, frameLength) != vendrak::kFrameFound)
      return 0;
    vendrak::GetSensorListAckMessage list;
    if (list.Parse(rest + offset, frameLength) == vendrak::kParseOk)
      factory.ApplySensorList(list.sensors);
    rest += offset + frameLength;
    restSize -= offset + frameLength;
  } else {
    factory.ApplySensorList(EveryKind());
  }
  if (restSize > vendrak::kMaxReceiveBlock)
    return 0;
  factory.HandleDatagram(rest, restSize, 0);
  factory.HandleDatagram(rest, restSize, 0x0100007F); // another sender: not heard
  ReadAll(factory);
  return 0;
}
