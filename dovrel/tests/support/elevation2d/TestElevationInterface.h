// A 2D elevation controller for tests: it keeps, per mount point, the offset, the direct offset,
// the laser elevation and the set-point it is given, records every call in order, answers as the
// test sets it, and feeds readings into the sensors attached to it as a controller's thread
// would. Safe to call from any thread.
#pragma once

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/2DElevationControlInterface.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace elevation2dtest {

inline constexpr double kNoValue = C2DElevationSensor::NoValue;

struct Call {
  enum Kind {
    SetOffset,
    SetOffsetDirect,
    SetLaserElevation,
    OnGrade,
    Match,
    OffsetSetPoint,
  };
  Kind kind;
  SensorMountPoint mount = SMP_BODY_MIDDLE;
  double value = 0.0;
  bool flag = false;
  bool operator==(const Call&) const = default;
};

class TestElevationInterface : public C2DElevationControlInterface {
public:
  // What the controller answers.
  struct Answers {
    bool offsetAccepted = true;
    bool matchAccepted = true;
    bool laserAccepted = true;
    // The offset that puts the implement on grade at a value; the value itself unless set.
    std::function<double(SensorMountPoint, double)> onGrade;
  };

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Test 2D Controller"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // ---- the sensors it serves ----
  void Attach(C2DElevationSensor* sensor)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sensors.push_back(sensor);
  }
  C2DElevationSensor* GetElevationSensor(SensorMountPoint mount) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (C2DElevationSensor* s : m_sensors)
      if (s->MountPoint() == mount)
        return s;
    return nullptr;
  }
  void ReleaseElevationSensor(C2DElevationSensor* sensor) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sensors.erase(std::remove(m_sensors.begin(), m_sensors.end(), sensor), m_sensors.end());
  }
  void GetElevationSensors(std::vector<C2DElevationSensor*>& sensors) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    sensors = m_sensors;
  }
  // A reading from the controller, passed on as its communication thread would: with the
  // controller's own lock held, so a sensor that called back into the controller under its own
  // lock would show up as a lock-order fault.
  void Feed(SensorMountPoint mount, double reading)
  {
    std::lock_guard<std::mutex> hold(m_feedLock);
    if (C2DElevationSensor* sensor = GetElevationSensor(mount))
      sensor->NewElevation(reading);
  }

  // ---- the interface ----
  bool SetElevationOffset(SensorMountPoint mount, double offset, bool flag) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Record({Call::SetOffset, mount, offset, flag});
    m_offset[mount] = offset;
    return m_answers.offsetAccepted;
  }
  double ElevationOffset(SensorMountPoint mount) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_offset.find(mount);
    return it == m_offset.end() ? kNoValue : it->second;
  }
  bool SetElevationOffsetDirect(SensorMountPoint mount, double value) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Record({Call::SetOffsetDirect, mount, value, false});
    m_direct[mount] = value;
    return true;
  }
  bool SetLaserElevation(SensorMountPoint mount, double elevation) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Record({Call::SetLaserElevation, mount, elevation, false});
    m_laser[mount] = elevation;
    return m_answers.laserAccepted;
  }
  double ElevationSetpoint(SensorMountPoint mount) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_setpoint.find(mount);
    return it == m_setpoint.end() ? kNoValue : it->second;
  }
  double SetElevationOnGrade(SensorMountPoint mount, double value) override
  {
    std::function<double(SensorMountPoint, double)> onGrade;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      Record({Call::OnGrade, mount, value, false});
      onGrade = m_answers.onGrade;
    }
    return onGrade ? onGrade(mount, value) : value;
  }
  bool DoMatch(SensorMountPoint mount) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Record({Call::Match, mount, 0.0, false});
    return m_answers.matchAccepted;
  }
  bool OffsetSetPoint(SensorMountPoint mount, double delta) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Record({Call::OffsetSetPoint, mount, delta, false});
    auto it = m_setpoint.find(mount);
    m_setpoint[mount] = (it == m_setpoint.end() ? 0.0 : it->second) + delta;
    return true;
  }

  // ---- what the test sets and reads ----
  void SetAnswers(Answers answers)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers = std::move(answers);
  }
  void SetSetpoint(SensorMountPoint mount, double value)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_setpoint[mount] = value;
  }
  double DirectOffset(SensorMountPoint mount) const { return Value(m_direct, mount); }
  double LaserElevation(SensorMountPoint mount) const { return Value(m_laser, mount); }
  std::vector<Call> Calls() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  std::vector<Call> Calls(Call::Kind kind) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Call> out;
    for (const Call& c : m_calls)
      if (c.kind == kind)
        out.push_back(c);
    return out;
  }
  void ClearCalls()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
  }

private:
  void Record(const Call& call) { m_calls.push_back(call); }
  double Value(const std::map<SensorMountPoint, double>& values, SensorMountPoint mount) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = values.find(mount);
    return it == values.end() ? kNoValue : it->second;
  }

  mutable std::mutex m_lock;
  std::mutex m_feedLock;
  Answers m_answers;
  std::vector<C2DElevationSensor*> m_sensors;
  std::map<SensorMountPoint, double> m_offset, m_direct, m_laser, m_setpoint;
  std::vector<Call> m_calls;
};

} // namespace elevation2dtest
