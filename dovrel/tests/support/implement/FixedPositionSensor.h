// A position sensor for implement tests: it reports the position, cross slope and data validity
// the test gives it, and answers design-surface questions from the iterator it holds.
#pragma once

#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "tessam/GeoSurfaceIterator.h"

namespace implementtest {

// The neutral answers of the position-sensor tests' sensor, with a position the test sets.
class FixedPositionSensor : public sensortest::TestSensor {
public:
  FixedPositionSensor() = default;

  void SetPosition(const CGeoPoint& position) { m_position = position, m_hasPosition = true; }
  void ClearPosition() { m_hasPosition = false; }
  void SetValid(bool valid) { m_valid = valid; }
  void SetCrossSlope(double slope) { m_crossSlope = slope, m_hasCrossSlope = true; }
  void SetInstalled(bool installed) { m_installed = installed; }
  CGeoSurfaceIterator& Iterator() { return m_iterator; }

  bool GetPosition(CGeoPoint& out) override
  {
    if (m_hasPosition)
      out = m_position;
    return m_hasPosition;
  }
  bool PositionDataValid(CString&, bool) override { return m_valid; }
  bool GetCrossSlope(double& slope) override
  {
    if (m_hasCrossSlope)
      slope = m_crossSlope;
    return m_hasCrossSlope;
  }
  bool Installed() override { return m_installed; }
  CGeoSurfaceIterator& ElevationIterator() override { return m_iterator; }


private:
  CGeoPoint m_position;
  bool m_hasPosition = false;
  bool m_valid = true;
  double m_crossSlope = 0.0;
  bool m_hasCrossSlope = false;
  bool m_installed = true;
  CGeoSurfaceIterator m_iterator;
};

} // namespace implementtest
