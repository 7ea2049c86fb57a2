// Two small hub sensors read by machine models: the distance sensor (a node-addressed sensor on
// the machine's bus) and the direction sensor (driving forward or not).
#pragma once

#include "dovrel/vendrak/SensorInterface.h"

#include <atomic>
#include <cstdint>

namespace vendrak {

class CDistanceSensor : public CSensorInterface {
public:
  // The latest distance, without lock and without a use note.
  double GetDistance() const { return m_distance.load(); }
  virtual std::uint8_t GetNodeID() const = 0;
  // The operator's calibration from the calibration dialog: the distance offset (metres) and
  // whether the sensor measures against its own direction. The sensor keeps them for the machine
  // that reads it; its readings are not changed by them.
  void SetCalibration(double offset, bool inverted)
  {
    m_offset.store(offset);
    m_inverted.store(inverted);
  }
  double CalibrationOffset() const { return m_offset.load(); }
  bool DirectionInverted() const { return m_inverted.load(); }

protected:
  void StoreDistance(double distance) { m_distance.store(distance); }

private:
  std::atomic<double> m_distance{0.0};
  std::atomic<double> m_offset{0.0};
  std::atomic<bool> m_inverted{false};
};

class CDirectionSensor : public CSensorInterface {
public:
  // Forward until a message says otherwise; under the interface lock, with a use note.
  bool IsForward();

protected:
  // The caller holds the interface lock.
  void StoreForward(bool forward) { m_forward = forward; }

private:
  bool m_forward = true;
};

} // namespace vendrak
