// The sensor objects the factory creates for the hub's sensors, one class per kind of data. Each
// takes its data message when it is newer than the last one taken, stores the values under the
// interface lock and then notifies (data event, data event handle).
#pragma once

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/BaseSensorT.h"
#include "dovrel/vendrak/CompactionSensor.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "dovrel/vendrak/HobriskSensor.h"
#include "dovrel/vendrak/PositionSensor.h"
#include "dovrel/vendrak/SensorConfig.h"
#include "dovrel/vendrak/TrueNorthSensor.h"

#include <atomic>

namespace vendrak::sensor {

// What the attitude and the inclinometer sensor share: the attitude message, and the slope types
// their type text gives.
template <class Interface>
class HubAttitudeT
    : public CBaseSensorT<Interface, AttitudeDataMessageT<float>, kCapAttitude, kAttitudeDataId> {
public:
  using Base = CBaseSensorT<Interface, AttitudeDataMessageT<float>, kCapAttitude, kAttitudeDataId>;
  using Base::Base;
  typename Interface::SlopeType GetPitchType() override { return Interface::HubPitchType(this->Type()); }
  typename Interface::SlopeType GetRollType() override { return Interface::HubRollType(this->Type()); }

protected:
  void OnDataMessage(BaseDataMessage& message) override
  {
    if (const auto* attitude = Base::OfOwnId(message))
      this->TakeAttitudeMessage(*attitude);
  }
  void OnOnlineChanged(bool online) override
  {
    if (!online)
      this->ClearAttitudeValid();
    Base::OnOnlineChanged(online);
  }
};

class CAttitudeSensor : public HubAttitudeT<vendrak::CAttitudeSensor> {
public:
  using HubAttitudeT::HubAttitudeT;
};

class CInclinometerSensor : public HubAttitudeT<vendrak::CInclinometerSensor> {
public:
  CInclinometerSensor(CSensorFactory* factory, const SensorInfo& info);
  // An inclinometer configured in the machine file whose node id the hub has not listed: no
  // UID, offline, its node id and values from the record.
  CInclinometerSensor(CSensorFactory* factory, const InclinometerConfig& config);

  bool SetFilterLevel(float value, bool flag) override;
  bool SetOrientation(std::uint8_t value, bool flag) override;
  bool SetWeight(std::uint16_t value, bool flag) override;
  bool SetPitchOffset(float value, bool flag) override;
  bool SetRollOffset(float value, bool flag) override;
  bool SetFilterOrientationOffsets(double filterLevel, std::uint8_t orientation, double pitchOffset,
                                   double rollOffset) override;
  bool SetFilterOrientationWeight(double filterLevel, std::uint8_t orientation,
                                  std::uint16_t weight) override;
  bool SetFilterOrientation(double filterLevel, std::uint8_t orientation) override;
  bool SetOffsets(double pitchOffset, double rollOffset) override;
  bool SyncConfig() override;
  std::uint8_t GetNodeID() const override { return NodeId(); }

  // The record's serial number and items present become the local values.
  void ApplyConfig(const InclinometerConfig& config);
  // A record for this node: applied, and the hub is to be brought in step again.
  void ApplyConfigIfSameNode(const InclinometerConfig& config);
  // Moved to another UID by the factory: the hub's record is adopted at once.
  void ReloadConfig();
  bool IsConfigSynchronised() const { return m_configSynchronised.load(); }

protected:
  // While the hub does not agree with the local configuration, every tick reconciles it.
  void OnTick() override;

private:
  // A record of this sensor's UID, node id and serial number, no items.
  InclinometerConfig NewRecord() const;
  // Writes the record (an orientation the type refuses is dropped first); true without sending
  // for no UID or no item.
  bool SendConfig(InclinometerConfig& config);

  // The setters: unless the local values hold every item of `items` already, they become the
  // local values and a record of them is written (its flag byte set by `flag`).
  bool SetItems(const InclinometerConfig& items, bool flag);
  void StoreItems(const InclinometerConfig& items);
  bool HoldsItems(const InclinometerConfig& items) const;

  std::atomic<bool> m_configSynchronised{false};
};

class CTrueNorthSensor
    : public EnableWishT<
          CBaseSensorT<vendrak::CTrueNorthSensor, TrueNorthDataMessage, kCapTrueNorth, kTrueNorthDataId>> {
public:
  using EnableWishT::EnableWishT;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CAmmannCompactionSensor
    : public CBaseSensorT<vendrak::CAmmannCompactionSensor, AmmannCompactionDataMessage, kCapAmmannCompaction,
                          kAmmannCompactionDataId> {
public:
  using CBaseSensorT::CBaseSensorT;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CAsphaltCompactionSensor
    : public CBaseSensorT<vendrak::CAsphaltCompactionSensor, AsphaltCompactionDataMessage,
                          kCapAsphaltCompaction, kAsphaltCompactionDataId> {
public:
  using CBaseSensorT::CBaseSensorT;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
  // Either way every quantity becomes not valid, and a consumer woken by the data event sees so.
  void OnOnlineChanged(bool online) override;
};

class CDirectionSensor
    : public CBaseSensorT<vendrak::CDirectionSensor, DirectionDataMessage, kCapDirection, kDirectionDataId> {
public:
  using CBaseSensorT::CBaseSensorT;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CDistanceSensor
    : public CBaseSensorT<vendrak::CDistanceSensor, DistanceDataMessage, kCapDistance, kDistanceDataId> {
public:
  using CBaseSensorT::CBaseSensorT;
  std::uint8_t GetNodeID() const override { return NodeId(); }

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CHobriskSensor
    : public CBaseSensorT<vendrak::CHobriskSensor, HobriskDataMessage, kCapHobrisk, kHobriskDataId> {
public:
  using CBaseSensorT::CBaseSensorT;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CGPSPositionSensor
    : public EnableWishT<CBaseSensorT<vendrak::CGPSPositionSensor, PositionDataMessageT<double>, kCapPosition,
                                      kPositionDataId>> {
public:
  // Takes the satellites message too when the list entry announces it; reports both bits.
  CGPSPositionSensor(CSensorFactory* factory, const SensorInfo& info);

  bool GetPosition(std::uint64_t& timestamp, double& north, double& east, double& elevation,
                   float& horizontalRms, float& verticalRms, std::uint8_t& fixType) override;
  void GetSatellites(std::vector<gps_SatelliteData>& satellites) override;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
};

class CTotalStationPrismSensor
    : public CBaseSensorT<vendrak::CTotalStationPrismSensor, PositionDataMessageT<double>, kCapPosition,
                          kPositionDataId> {
public:
  CTotalStationPrismSensor(CSensorFactory* factory, const SensorInfo& info);

  bool GetPosition(std::uint64_t& timestamp, double& north, double& east, double& elevation,
                   float& horizontalRms, float& verticalRms, std::uint8_t& fixType) override;
  bool SwitchOn() override;
  bool SwitchOff() override;
  bool SetTSPosition(const double& coordinate1, const double& coordinate2,
                     const double& coordinate3) override;
  bool SetFloatPairA(const float& first, const float& second, bool switchOn) override;
  bool SetFloatPairB(const float& first, const float& second, bool switchOn) override;

protected:
  void OnDataMessage(BaseDataMessage& message) override;
  // A metadata event handle is a listener too.
  bool HasListeners() const override;

private:
  // Writes the record; true without sending for no UID or no item.
  bool SendTSConfig(TotalStationConfig& config);
  template <class Fill> bool SendRecord(Fill&& fill);
};

} // namespace vendrak::sensor
