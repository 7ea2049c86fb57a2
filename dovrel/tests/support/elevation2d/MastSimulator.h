// A motorised mast with a laser receiver on it, behind the tests' 2D elevation controller. The
// controller's elevation offset for the mast's mount point moves the receiver: lowering the
// offset raises the receiver on the mast by as much (receiver height = home height - offset, the
// no-value offset counting as 0), until a limit switch at one of the mast's ends stops it. A
// rotating laser sweeps a horizontal beam plane; the receiver reads the deviation of the beam from
// its centre, positive when the beam strikes above the centre, so that lowering the offset by the
// reading centres the beam.
//
// Report is the controller's communication cycle: it passes the limit switches, the deviation
// and the beam status to the sensor at the mast's mount point the way a control box does
// (SetElevationAtMax/Min, then NewElevation followed by SetPositionValid). Inside its window the
// receiver reads the deviation; in a narrow band beyond it the receiver still sees the beam but
// reads the window's edge, +-0.093 m; further out, or without a beam, it sees none and reads the
// edge as well. On grade at a value, the controller answers the offset that makes the present
// reading read that value.
//
// Every call the sensor makes stays recorded by the controller; the mast's own state sits under a
// mutex, so a controller thread may report while the user-interface thread moves the mast.
#pragma once

#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace dovreltest {

struct MastGeometry {
  double lowest = 0.2;  // receiver height at the lower limit switch, metres
  double highest = 1.7; // receiver height at the upper limit switch
  double home = 1.0;    // receiver height at offset 0
  bool limited = true;  // false: a mast without ends, no switch ever trips
  double window = 0.09; // half-height of the receiver's reading window
  double edge = 0.01;   // band beyond the window in which the beam is seen at the edge
};

class MastSimulator : public elevation2dtest::TestElevationInterface {
public:
  static constexpr double kEdgeReading = 0.093;

  explicit MastSimulator(SensorMountPoint mount = SMP_IMPLEMENT_LEFT, MastGeometry geometry = {})
      : m_mount(mount), m_geometry(geometry)
  {
    Answers answers;
    answers.onGrade = [this](SensorMountPoint, double value) { return value - CurrentStatus().reading; };
    SetAnswers(std::move(answers));
  }

  // The receiver on the mast: the controller serves it and it reports to the controller.
  void Mount(C2DElevationSensor* sensor)
  {
    if (C2DElevationSensor* previous = GetElevationSensor(m_mount))
      ReleaseElevationSensor(previous);
    Attach(sensor);
    sensor->SetControlInterface(this);
  }

  // The laser's beam plane at `height` (the mast's frame); RemoveBeam switches the laser off.
  void SetBeam(double height)
  {
    std::lock_guard<std::mutex> hold(m_mastLock);
    m_beam = height;
  }
  void RemoveBeam()
  {
    std::lock_guard<std::mutex> hold(m_mastLock);
    m_beam.reset();
  }

  struct Status {
    bool atMax = false;
    bool atMin = false;
    bool beam = false;
    double reading = kEdgeReading;
  };
  Status CurrentStatus()
  {
    const double height = ReceiverHeight();
    Status s;
    s.atMax = m_geometry.limited && height >= m_geometry.highest - 1e-9;
    s.atMin = m_geometry.limited && height <= m_geometry.lowest + 1e-9;
    std::optional<double> beam;
    {
      std::lock_guard<std::mutex> hold(m_mastLock);
      beam = m_beam;
    }
    if (!beam)
      return s;
    const double deviation = *beam - height;
    const double magnitude = std::fabs(deviation);
    s.beam = magnitude <= m_geometry.window + m_geometry.edge;
    s.reading = magnitude <= m_geometry.window ? deviation : std::copysign(kEdgeReading, deviation);
    return s;
  }

  // One communication cycle of the controller.
  void Report()
  {
    C2DElevationSensor* sensor = GetElevationSensor(m_mount);
    if (!sensor)
      return;
    const Status s = CurrentStatus();
    sensor->SetElevationAtMax(s.atMax);
    sensor->SetElevationAtMin(s.atMin);
    sensor->NewElevation(s.reading);
    sensor->SetPositionValid(s.beam);
  }

  // Where the controller's offset has put the receiver (limit switches allowing).
  double ReceiverHeight()
  {
    const double offset = ControllerOffset();
    const double height = m_geometry.home - (offset == elevation2dtest::kNoValue ? 0.0 : offset);
    return m_geometry.limited ? std::clamp(height, m_geometry.lowest, m_geometry.highest) : height;
  }
  double ControllerOffset() { return ElevationOffset(m_mount); }
  // Every offset and laser elevation the sensor sent, in order.
  std::vector<double> Offsets() const { return Values(elevation2dtest::Call::SetOffset); }
  std::vector<double> LaserElevations() const { return Values(elevation2dtest::Call::SetLaserElevation); }

private:
  std::vector<double> Values(elevation2dtest::Call::Kind kind) const
  {
    std::vector<double> values;
    for (const elevation2dtest::Call& c : Calls(kind))
      values.push_back(c.value);
    return values;
  }

  const SensorMountPoint m_mount;
  const MastGeometry m_geometry;
  mutable std::mutex m_mastLock;
  std::optional<double> m_beam;
};

} // namespace dovreltest
