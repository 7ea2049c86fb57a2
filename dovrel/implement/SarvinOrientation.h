// SarvinOrientation: the orientation of a machine part from an inclinometer on the control box's
// sensor hub. The main slope is the hub's pitch corrected for the roll (or, for a source made
// for the pitch only, the pitch itself); the cross slope is the hub's roll projected across the
// part. Both are worked in single precision, as the hub delivers them. Sites whose inclinometers
// measure from the vertical (the gyro flag of the site parameters) have their pitch turned into
// a slope from the horizon first.
#pragma once

#include "dovrel/implement/OrientationSensor.h"

#include <cstdint>

namespace vendrak {
class CInclinometerSensor;
class CSensorFactory;
} // namespace vendrak

class SarvinOrientation : public OrientationSensor {
public:
  // `sensor` is not owned; `full` false makes a source of the main slope only.
  SarvinOrientation(vendrak::CInclinometerSensor* sensor, bool full);
  ~SarvinOrientation() override;

  // Switches the hub out of its two-dimensional mode and looks the record's inclinometer up by
  // its bus node; null when the record names none. The first form asks the process's hub.
  static OrientationSensor* CreateInstance(XMLInclinometer& record, bool full);
  static OrientationSensor* CreateInstance(vendrak::CSensorFactory& hub, XMLInclinometer& record, bool full);

  void BuildXML(XMLInclinometer& record) override;
  // The base copy, then the record's filter level, orientation and offsets to the hub sensor.
  void SetupFromXML(XMLInclinometer& record) override;
  // The hub sensor signals `event` on new data; both slope sensors are given it too.
  void SetChangeEvent(void* event) override;
  bool Online() override;
  unsigned char GetNodeID() override;

  vendrak::CInclinometerSensor* HubSensor() const { return m_sensor; }
  bool PitchOnly() const { return m_pitchOnly; }

protected:
  bool GetSensorMainSlope(double& slope) override;
  bool GetSensorCrossSlope(double& slope) override;

private:
  // The roll the slopes are worked from: the hub's own for an attitude filter, else with the
  // sensor's roll offset.
  float AdjustedRoll(float roll) const;
  bool AttitudeFilter() const;

  vendrak::CInclinometerSensor* m_sensor;
  [[maybe_unused]] std::uint16_t m_word = 0;
  bool m_pitchOnly;
};
