#include "dovrel/vendrak/HubSensors.h"

#include <numbers>

namespace vendrak::sensor {

namespace {

bool CopyPosition(BaseDataMessage* registered, std::uint64_t& timestamp, double& north, double& east,
                  double& elevation, float& horizontalRms, float& verticalRms, std::uint8_t& fixType)
{
  const auto* position = dynamic_cast<PositionDataMessageT<double>*>(registered);
  if (!position)
    return false;
  timestamp = position->GetTimestamp();
  north = position->north;
  east = position->east;
  elevation = position->elevation;
  horizontalRms = position->horizontalRms;
  verticalRms = position->verticalRms;
  fixType = static_cast<std::uint8_t>(position->fixType & 0xFF);
  return true;
}

} // namespace

// ----- inclinometer -----

CInclinometerSensor::CInclinometerSensor(CSensorFactory* factory, const SensorInfo& info)
    : HubAttitudeT(factory, info)
{
}

CInclinometerSensor::CInclinometerSensor(CSensorFactory* factory, const InclinometerConfig& config)
    : HubAttitudeT(factory, SensorInfo(kNoSensorUID, false, kCapAttitude, "", "", false))
{
  SetNodeId(config.nodeId);
  ApplyConfig(config);
}

void CInclinometerSensor::OnTick()
{
  if (!m_configSynchronised.load())
    m_configSynchronised.store(SyncConfig());
}

void CInclinometerSensor::ApplyConfig(const InclinometerConfig& config)
{
  m_serialNumber.store(config.serialNumber);
  StoreItems(config);
}

void CInclinometerSensor::StoreItems(const InclinometerConfig& items)
{
  if (items.filterLevel)
    m_filterLevel.store(*items.filterLevel);
  if (items.orientation)
    m_orientation.store(*items.orientation);
  if (items.weight)
    m_weight.store(*items.weight);
  if (items.pitchOffset)
    m_pitchOffset.store(*items.pitchOffset);
  if (items.rollOffset)
    m_rollOffset.store(*items.rollOffset);
}

bool CInclinometerSensor::HoldsItems(const InclinometerConfig& items) const
{
  auto holds = [](const auto& item, const auto& local) { return !item || *item == local.load(); };
  return holds(items.filterLevel, m_filterLevel) && holds(items.orientation, m_orientation) &&
         holds(items.weight, m_weight) && holds(items.pitchOffset, m_pitchOffset) &&
         holds(items.rollOffset, m_rollOffset);
}

void CInclinometerSensor::ApplyConfigIfSameNode(const InclinometerConfig& config)
{
  if (config.nodeId != NodeId())
    return;
  ApplyConfig(config);
  m_configSynchronised.store(false);
}

void CInclinometerSensor::ReloadConfig()
{
  SetConfigReload(true);
  m_configSynchronised.store(SyncConfig());
}

InclinometerConfig CInclinometerSensor::NewRecord() const
{
  InclinometerConfig record;
  record.uid = Uid();
  record.nodeId = NodeId();
  record.serialNumber = m_serialNumber.load();
  return record;
}

bool CInclinometerSensor::SendConfig(InclinometerConfig& config)
{
  if (config.uid == kNoSensorUID)
    return true;
  if (config.orientation && !IsValidOrientation(Type(), *config.orientation))
    config.orientation.reset();
  if (!config.HasItems())
    return true;
  SetInclinometerConfigMessage request;
  request.config = config;
  return ExchangeForAck(request);
}

bool CInclinometerSensor::SetItems(const InclinometerConfig& items, bool flag)
{
  if (HoldsItems(items))
    return true;
  // Stored before the hub acknowledges: a failed write leaves the local values ahead, and the
  // next reconciliation pushes them again.
  StoreItems(items);
  InclinometerConfig record = NewRecord();
  record.filterLevel = items.filterLevel;
  record.orientation = items.orientation;
  record.weight = items.weight;
  record.pitchOffset = items.pitchOffset;
  record.rollOffset = items.rollOffset;
  if (flag)
    record.flag = 1;
  return SendConfig(record);
}

bool CInclinometerSensor::SetFilterLevel(float value, bool flag)
{
  InclinometerConfig items;
  items.filterLevel = value;
  return SetItems(items, flag);
}

bool CInclinometerSensor::SetOrientation(std::uint8_t value, bool flag)
{
  InclinometerConfig items;
  items.orientation = value;
  return SetItems(items, flag);
}

bool CInclinometerSensor::SetWeight(std::uint16_t value, bool flag)
{
  InclinometerConfig items;
  items.weight = value;
  return SetItems(items, flag);
}

bool CInclinometerSensor::SetPitchOffset(float value, bool flag)
{
  InclinometerConfig items;
  items.pitchOffset = value;
  return SetItems(items, flag);
}

bool CInclinometerSensor::SetRollOffset(float value, bool flag)
{
  InclinometerConfig items;
  items.rollOffset = value;
  return SetItems(items, flag);
}

bool CInclinometerSensor::SetFilterOrientationOffsets(double filterLevel, std::uint8_t orientation,
                                                      double pitchOffset, double rollOffset)
{
  InclinometerConfig items;
  items.filterLevel = static_cast<float>(filterLevel);
  items.orientation = orientation;
  items.pitchOffset = static_cast<float>(pitchOffset);
  items.rollOffset = static_cast<float>(rollOffset);
  return SetItems(items, true);
}

bool CInclinometerSensor::SetFilterOrientationWeight(double filterLevel, std::uint8_t orientation,
                                                     std::uint16_t weight)
{
  InclinometerConfig items;
  items.filterLevel = static_cast<float>(filterLevel);
  items.orientation = orientation;
  items.weight = weight;
  return SetItems(items, true);
}

bool CInclinometerSensor::SetFilterOrientation(double filterLevel, std::uint8_t orientation)
{
  InclinometerConfig items;
  items.filterLevel = static_cast<float>(filterLevel);
  items.orientation = orientation;
  return SetItems(items, true);
}

bool CInclinometerSensor::SetOffsets(double pitchOffset, double rollOffset)
{
  InclinometerConfig items;
  items.pitchOffset = static_cast<float>(pitchOffset);
  items.rollOffset = static_cast<float>(rollOffset);
  return SetItems(items, true);
}

bool CInclinometerSensor::SyncConfig()
{
  const std::uint8_t uid = Uid();
  if (uid == kNoSensorUID)
    return false;
  GetInclinometerConfigMessage request(uid);
  const std::vector<std::uint8_t> reply = Exchange(request);
  GetInclinometerConfigAckMessage hub;
  if (reply.empty() || hub.Parse(reply.data(), reply.size()) != kParseOk || hub.config.uid != uid ||
      hub.config.nodeId != NodeId())
    return false;
  const InclinometerConfig& theirs = hub.config;
  if (m_serialNumber.load() != 0 && !ConfigReload()) {
    // The local values hold: every item the hub reports otherwise is written back.
    m_serialNumber.store(theirs.serialNumber);
    InclinometerConfig ours = NewRecord();
    auto differing = [](const auto& hubItem, const auto& local, auto& out) {
      if (hubItem && *hubItem != local.load())
        out = local.load();
    };
    differing(theirs.filterLevel, m_filterLevel, ours.filterLevel);
    differing(theirs.orientation, m_orientation, ours.orientation);
    differing(theirs.weight, m_weight, ours.weight);
    differing(theirs.pitchOffset, m_pitchOffset, ours.pitchOffset);
    differing(theirs.rollOffset, m_rollOffset, ours.rollOffset);
    if (ours.HasItems()) {
      (void)SendConfig(ours);
      return false; // the next call checks again
    }
    return true;
  }
  ApplyConfig(theirs);
  SetConfigReload(false);
  return true;
}

// ----- true north -----

void CTrueNorthSensor::OnDataMessage(BaseDataMessage& message)
{
  TakeNewerMessage(message, [this](const TrueNorthDataMessage& m) {
    StoreReading(m.tiltX, m.tiltY, m.magneticX, m.magneticY, m.magneticZ);
  });
}

// ----- compaction -----

void CAmmannCompactionSensor::OnDataMessage(BaseDataMessage& message)
{
  TakeNewerMessage(message, ValuesLock(), [this](const AmmannCompactionDataMessage& m) {
    StoreValues(m.value1, m.value2, m.value3, m.value4, m.value5);
  });
}

void CAsphaltCompactionSensor::OnDataMessage(BaseDataMessage& message)
{
  TakeNewerMessage(message, [this](const AsphaltCompactionDataMessage& m) {
    using Bit = AsphaltCompactionDataMessage::Bit;
    const std::pair<Quantity, float> values[] = {
        {Temperature, m.temperature},
        {Compaction, m.compaction},
        {Frequency, m.frequency},
        {Amplitude, m.amplitude},
        {Speed, m.speed},
        {RearTemperature, m.rearTemperature},
        {Jump, m.jump},
    };
    for (const auto& [quantity, value] : values)
      StoreQuantity(quantity, value, m.IsSupported(static_cast<Bit>(quantity)),
                    m.IsValid(static_cast<Bit>(quantity)));
    StoreForward(m.direction == 1, m.IsSupported(AsphaltCompactionDataMessage::Direction),
                 m.IsValid(AsphaltCompactionDataMessage::Direction));
  });
}

void CAsphaltCompactionSensor::OnOnlineChanged(bool online)
{
  {
    std::lock_guard hold(InterfaceLock());
    ClearValid();
    SetLastTimestamp(0);
  }
  NotifyData();
  NotifyOnline(online);
}

// ----- direction, distance, laser receiver -----

void CDirectionSensor::OnDataMessage(BaseDataMessage& message)
{
  TakeNewerMessage(message, [this](const DirectionDataMessage& m) { StoreForward(m.IsForward()); });
}

void CDistanceSensor::OnDataMessage(BaseDataMessage& message)
{
  // The status word is not used.
  TakeNewerMessage(message, [this](const DistanceDataMessage& m) { StoreDistance(m.distance); });
}

void CHobriskSensor::OnDataMessage(BaseDataMessage& message)
{
  TakeNewerMessage(message, [this](const HobriskDataMessage& m) {
    StoreWords(static_cast<std::uint16_t>(m.value1), static_cast<std::uint16_t>(m.value2));
  });
}

// ----- GNSS position -----

CGPSPositionSensor::CGPSPositionSensor(CSensorFactory* factory, const SensorInfo& info)
    : EnableWishT(factory, info)
{
  if (info.capabilities & kCapSatellites)
    RegisterDataMessage(kSatellitesDataId, std::make_unique<SatellitesDataMessage>());
  SetCaps(kCapPosition | kCapSatellites);
}

bool CGPSPositionSensor::GetPosition(std::uint64_t& timestamp, double& north, double& east, double& elevation,
                                     float& horizontalRms, float& verticalRms, std::uint8_t& fixType)
{
  std::lock_guard hold(SensorLock());
  const bool found = CopyPosition(FindDataMessage(kPositionDataId), timestamp, north, east, elevation,
                                  horizontalRms, verticalRms, fixType);
  MarkInUse();
  return found;
}

void CGPSPositionSensor::GetSatellites(std::vector<gps_SatelliteData>& satellites)
{
  satellites.clear();
  {
    std::lock_guard hold(SensorLock());
    if (const auto* message = dynamic_cast<SatellitesDataMessage*>(FindDataMessage(kSatellitesDataId))) {
      constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
      satellites.resize(message->satellites.size());
      for (std::size_t i = 0; i < satellites.size(); ++i) {
        const SatellitesDataMessage::Satellite& s = message->satellites[i];
        satellites[i].number = s.number;
        satellites[i].elevation = s.elevation * kRadiansPerDegree;
        satellites[i].azimuth = s.azimuth * kRadiansPerDegree;
        satellites[i].used = s.used != 0;
      }
    }
  }
  MarkInUse();
}

void CGPSPositionSensor::OnDataMessage(BaseDataMessage& message)
{
  if (message.GetMessageID() == kPositionDataId) {
    if (TakeNewerPosition(message.GetTimestamp()))
      NotifyData(); // the position stays in the message object
  } else if (message.GetMessageID() == kSatellitesDataId) {
    if (TakeNewerSatellites(message.GetTimestamp()))
      NotifyNewSatelliteData();
  }
}

// ----- total-station prism -----

CTotalStationPrismSensor::CTotalStationPrismSensor(CSensorFactory* factory, const SensorInfo& info)
    : CBaseSensorT(factory, info)
{
  RegisterDataMessage(kTotalStationMetaDataId, std::make_unique<TotalStationMetaDataMessage>());
}

bool CTotalStationPrismSensor::GetPosition(std::uint64_t& timestamp, double& north, double& east,
                                           double& elevation, float& horizontalRms, float& verticalRms,
                                           std::uint8_t& fixType)
{
  std::lock_guard hold(SensorLock());
  const bool found = CopyPosition(FindDataMessage(kPositionDataId), timestamp, north, east, elevation,
                                  horizontalRms, verticalRms, fixType);
  MarkInUse();
  return found;
}

void CTotalStationPrismSensor::OnDataMessage(BaseDataMessage& message)
{
  if (message.GetMessageID() == kPositionDataId) {
    if (TakeNewerPosition(message.GetTimestamp()))
      NotifyData();
    return;
  }
  const auto* meta = dynamic_cast<TotalStationMetaDataMessage*>(&message);
  if (!meta || meta->GetMessageID() != kTotalStationMetaDataId)
    return;
  MetaData data;
  data.timestamp = meta->GetTimestamp();
  data.position = meta->position;
  data.instrumentHeight = meta->instrumentHeight;
  data.slopeDistance = meta->slopeDistance;
  data.angle1 = meta->angle1;
  data.angle2 = meta->angle2;
  data.batteryLevel = meta->batteryLevel;
  data.status = meta->status;
  data.errorFlags = meta->errorFlags;
  if (StoreMetaData(data))
    SignalHandle(GetMetaDataEvent()); // the data event is not fired for metadata
}

bool CTotalStationPrismSensor::HasListeners() const
{
  return GetMetaDataEvent() != nullptr || CBaseSensorT::HasListeners();
}

bool CTotalStationPrismSensor::SendTSConfig(TotalStationConfig& config)
{
  if (config.uid == kNoSensorUID || !config.HasItems())
    return true;
  SetTotalStationConfigMessage request;
  request.config = config;
  return ExchangeForAck(request);
}

template <class Fill> bool CTotalStationPrismSensor::SendRecord(Fill&& fill)
{
  TotalStationConfig record; // a fresh record: the sensor's UID and only the items of this operation
  record.uid = Uid();
  fill(record);
  return SendTSConfig(record);
}

bool CTotalStationPrismSensor::SwitchOn()
{
  return SendRecord([](TotalStationConfig& r) { r.enabled = 1; });
}

bool CTotalStationPrismSensor::SwitchOff()
{
  return SendRecord([](TotalStationConfig& r) { r.enabled = 0; });
}

bool CTotalStationPrismSensor::SetTSPosition(const double& coordinate1, const double& coordinate2,
                                             const double& coordinate3)
{
  return SendRecord([&](TotalStationConfig& r) {
    r.coordinates = std::array<double, 3>{coordinate1, coordinate2, coordinate3};
  });
}

bool CTotalStationPrismSensor::SetFloatPairA(const float& first, const float& second, bool switchOn)
{
  return SendRecord([&](TotalStationConfig& r) {
    r.pair2 = std::array<float, 2>{first, second};
    if (switchOn)
      r.enabled = 1;
  });
}

bool CTotalStationPrismSensor::SetFloatPairB(const float& first, const float& second, bool switchOn)
{
  return SendRecord([&](TotalStationConfig& r) {
    r.pair3 = std::array<float, 2>{first, second};
    if (switchOn)
      r.enabled = 1;
  });
}

} // namespace vendrak::sensor
