// The value records a runtime sensor's readers fill from the records of its component's output
// ports: the common reading (`mc::CSensorData`), the attitude reading with the circle fit of the
// antenna positions (`mc::CDravikAttitudeData`) and the total station's position with its
// metadata (`mc::CLPSPositionData`). A field no read filled keeps its unset value: 2e-308 for a
// real, 2147483647 for an integer.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>
#include <string>

namespace mc {

inline constexpr std::int32_t kSensorUnsetInteger = 2147483647;

struct CSensorData {
  bool hasData = false;
  bool valid = false;
  bool online = false;
  std::uint32_t timestamp = 0;
  std::int32_t trackingStatus = 0;
  std::int32_t code = 0;
  std::wstring stateText = L"Disconnected";
  double value1 = GEO_UNSET;
  double value2 = GEO_UNSET;
  double value3 = GEO_UNSET;
  double value4 = GEO_UNSET;
  double value5 = GEO_UNSET;
  double value6 = GEO_UNSET;
  double first[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double second[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  bool pitchValid = false;
  bool rollValid = false;
  bool headingValid = false;
  std::wstring pitchValidText;
  std::wstring rollValidText;
  std::wstring headingValidText;
  std::wstring spare[3];
};

struct CDravikAttitudeData : CSensorData {
  double direction[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET}; // x, y, z
  double offset[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};    // x, y, z
  geo_nee centre = {GEO_UNSET, GEO_UNSET, GEO_UNSET};      // the port's y, x, z
  geo_nee position = {GEO_UNSET, GEO_UNSET, GEO_UNSET};    // the port's y, x, z
  double radius = GEO_UNSET;
  double error = GEO_UNSET;
  double configDirection = GEO_UNSET;
  double configRadius = GEO_UNSET;
  std::wstring circleStateText = L"Offline";
  std::int32_t stateId = kSensorUnsetInteger;
  std::int32_t iterations = kSensorUnsetInteger;
  std::int32_t bufferSize = kSensorUnsetInteger;
};

struct CLPSPositionData : CSensorData {
  std::int32_t errorFlags = 0;
  double position[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double stationNorthing = GEO_UNSET;
  double stationEasting = GEO_UNSET;
  double stationElevation = GEO_UNSET;
  double horizontalAngle = GEO_UNSET;
  double distance = GEO_UNSET;
  double verticalAngle = GEO_UNSET;
  double instrumentHeight = GEO_UNSET;
  std::wstring trackingText;
  std::wstring errorText = L"Offline";
  float verticalSearchWindow = 0;
  float horizontalSearchWindow = 0;
};

// The texts of the total station's error flags and tracking status, as the readers give them.
std::wstring LPSErrorText(std::int32_t errorFlags);
std::wstring LPSTrackingText(bool hasData, std::int32_t trackingStatus);
// The text of the circle fit's state id.
std::wstring DravikStateText(bool hasData, std::int32_t stateId);

} // namespace mc
