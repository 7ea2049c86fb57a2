// Fuzz target for what the program reads from a sensor hub: a received block goes through the
// frame search, and the frame found is parsed by the data message its id names; every control
// reply and request is parsed from the block as received (replies are read without a CRC
// check), and so are the two configuration records. A parsed message must build a frame again.
// Nothing may fault, whatever the hub sends.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/hubframe_fuzz -max_total_time=600 corpus/hubframe
// with the corpus seeded from the frames `VELMORA_FUZZ_SEEDS=corpus dovrel_vendrak_tests` leaves
// in corpus/hubframe.
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<vendrak::BaseMessage> DataMessageFor(std::uint16_t id)
{
  using namespace vendrak;
  switch (id) {
  case kPositionDataId: return std::make_unique<PositionDataMessageT<double>>();
  case kAttitudeDataId: return std::make_unique<AttitudeDataMessageT<float>>();
  case kSatellitesDataId: return std::make_unique<SatellitesDataMessage>();
  case kAmmannCompactionDataId: return std::make_unique<AmmannCompactionDataMessage>();
  case kDirectionDataId: return std::make_unique<DirectionDataMessage>();
  case kTrueNorthDataId: return std::make_unique<TrueNorthDataMessage>();
  case kAccelerometerDataId: return std::make_unique<AccelerometerDataMessage>();
  case kHobriskDataId: return std::make_unique<HobriskDataMessage>();
  case kAsphaltCompactionDataId: return std::make_unique<AsphaltCompactionDataMessage>();
  case kTotalStationMetaDataId: return std::make_unique<TotalStationMetaDataMessage>();
  case kDistanceDataId: return std::make_unique<DistanceDataMessage>();
  default: return nullptr;
  }
}

void ParseAndRebuild(vendrak::BaseMessage& message, const std::uint8_t* data, std::size_t size)
{
  if (message.Parse(data, size) != vendrak::kParseOk)
    return;
  std::vector<std::uint8_t> bytes;
  if (message.Serialize(bytes) && bytes.size() != message.GetFrameSize())
    __builtin_trap();
}

void ParseControl(const std::uint8_t* data, std::size_t size)
{
  using namespace vendrak;
  GetFWVersionAckMessage fw;
  SetAckMessage ack;
  GetSensorListAckMessage list;
  GetSensorAckMessage one;
  GetInclinometerConfigAckMessage inclinometer;
  SetInclinometerConfigMessage setInclinometer;
  SetTotalStationConfigMessage setStation;
  SetAddNewSensorsMessage addNew;
  GetSensorListMessage getList;
  GetSensorMessage getOne;
  GetFWVersionMessage getFw;
  for (BaseMessage* message : std::initializer_list<BaseMessage*>{&fw, &ack, &list, &one, &inclinometer,
         &setInclinometer, &setStation, &addNew, &getList, &getOne, &getFw})
    ParseAndRebuild(*message, data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > vendrak::kMaxReceiveBlock)
    return 0;
  std::size_t offset = 0, frameLength = 0;
  std::uint16_t id = 0;
  if (vendrak::FindFrame(data, size, offset, id, frameLength) == vendrak::kFrameFound) {
    if (offset + frameLength > size)
      __builtin_trap();
    if (auto message = DataMessageFor(id))
      ParseAndRebuild(*message, data + offset, frameLength);
  }
  ParseControl(data, size);
  vendrak::InclinometerConfig inclinometer;
  vendrak::TotalStationConfig station;
  if (inclinometer.Parse(data, size) > size || station.Parse(data, size) > size)
    __builtin_trap();
  return 0;
}
