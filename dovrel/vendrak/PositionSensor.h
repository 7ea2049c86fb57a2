// The hub's position sensors: the GNSS position sensor (with its satellites) and the total-station
// prism sensor (with the station's metadata and a configuration record it writes to the hub).
// Unlike the other sensors they copy no values when a position arrives: the message object the
// sensor registered keeps the latest position, and GetPosition reads it under the sensor lock.
#pragma once

#include "dovrel/gnss/SatelliteData.h"
#include "dovrel/vendrak/SensorInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vendrak {

class CPositionSensor : public CSensorInterface {
public:
  // The newest position: false, outputs untouched, when the sensor takes no position message;
  // true otherwise, also before any frame came (then all zero). Notes a use.
  virtual bool GetPosition(std::uint64_t& timestamp, double& north, double& east, double& elevation,
                           float& horizontalRms, float& verticalRms, std::uint8_t& fixType) = 0;

  std::uint64_t GetPositionTimestamp() const { return m_positionTimestamp.load(); }

protected:
  // Whether a position of hub time `timestamp` is newer than the newest taken; if so it becomes
  // the newest. Kept also while the sensor is offline.
  bool TakeNewerPosition(std::uint64_t timestamp);

private:
  std::atomic<std::uint64_t> m_positionTimestamp{0};
};

class CGPSPositionSensor : public CPositionSensor {
public:
  // Satellites of the newest satellite message, angles in radians; empty when the sensor takes
  // none. Notes a use.
  virtual void GetSatellites(std::vector<gps_SatelliteData>& satellites) = 0;

  // The position event is the data event handle.
  void SetChangeEvent(HANDLE positionEvent, HANDLE satelliteEvent);
  void ClearPositionChangeEvent() { SetDataEventHandle(nullptr); }
  void ClearSatelliteChangeEvent() { m_satelliteEventHandle.store(nullptr); }
  void NotifyNewSatelliteData();
  std::uint64_t GetSatellitesTimestamp() const { return m_satellitesTimestamp.load(); }

protected:
  bool TakeNewerSatellites(std::uint64_t timestamp);

private:
  std::atomic<std::uint64_t> m_satellitesTimestamp{0};
  std::atomic<HANDLE> m_satelliteEventHandle{nullptr};
};

class CTotalStationPrismSensor : public CPositionSensor {
public:
  // Each getter copies under the interface lock, notes a use and returns true.
  bool GetTSPosition(double& coordinate1, double& coordinate2, double& coordinate3);
  bool GetInstrumentHeight(float& height);
  bool GetInstrumentHeight(double& height);
  bool GetSlopeDistance(float& distance);
  bool GetBatteryLevel(int& level);
  bool GetAngle(float& angle1, float& angle2);
  bool GetTSErrorFlags(std::uint16_t& flags);
  bool GetMetaData(std::uint64_t& timestamp, float& angle1, float& angle2, float& slopeDistance,
                   std::uint8_t& status, std::uint16_t& errorFlags);

  // Signalled for every new metadata message (the data event is not).
  void SetMetaDataEvent(HANDLE event) { m_metaDataEventHandle.store(event); }
  HANDLE GetMetaDataEvent() const { return m_metaDataEventHandle.load(); }

  // Configuration writes to the hub: true when nothing needed sending or the hub acknowledged.
  virtual bool SwitchOn() = 0;
  virtual bool SwitchOff() = 0;
  virtual bool SetTSPosition(const double& coordinate1, const double& coordinate2,
                             const double& coordinate3) = 0;
  virtual bool SetFloatPairA(const float& first, const float& second, bool switchOn) = 0;
  virtual bool SetFloatPairB(const float& first, const float& second, bool switchOn) = 0;

protected:
  struct MetaData {
    std::uint64_t timestamp = 0;
    std::array<double, 3> position{};
    float instrumentHeight = 0;
    float slopeDistance = 0;
    float angle1 = 0;
    float angle2 = 0;
    std::int32_t batteryLevel = 0;
    std::uint8_t status = 0;
    std::uint16_t errorFlags = 0;
  };
  // Under the interface lock: whether `metaData` is newer than the stored one; if so it is
  // stored. The caller signals the metadata event afterwards.
  bool StoreMetaData(const MetaData& metaData);

private:
  MetaData m_metaData;
  std::atomic<HANDLE> m_metaDataEventHandle{nullptr};
};

} // namespace vendrak
