// What the simulator link's tests share besides the packets and the client (DOTSPackets.h): a
// machine whose implement, primary sensor and body slope sensors record every call the link
// makes, in order, into one call log, and a link that only parses.
#pragma once

#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "rigvane/dozers/DOTS.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/dozers/DOTSPackets.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dotstest {

// One ordered log of the calls the link makes into the machine and its parts.
class CallLog {
public:
  void Add(const std::string& call)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back(call);
  }
  std::vector<std::string> Calls()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  void Clear()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
  }

private:
  std::mutex m_lock;
  std::vector<std::string> m_calls;
};

inline std::string Call(const char* name, double value)
{
  char text[96];
  std::snprintf(text, sizeof text, "%s %.6f", name, value);
  return text;
}

class RecordingSlopeSensor : public CSlopeSensor {
public:
  RecordingSlopeSensor(const char* role, SlopeSensorAxis axis, CallLog& log)
      : CSlopeSensor(L"Recording", axis), m_role(role), m_log(log)
  {
  }
  void NewSlope(double slope) override
  {
    m_log.Add(Call(m_role, slope));
    CSlopeSensor::NewSlope(slope);
  }

private:
  const char* m_role;
  CallLog& m_log;
};

class RecordingImplement : public CNoImplement {
public:
  RecordingImplement(CXMLMachineFile& file, CallLog& log) : CNoImplement(file), m_log(log) {}
  void SetHeading(double heading) override { m_log.Add(Call("implement.SetHeading", heading)); }

private:
  CallLog& m_log;
};

class RecordingPositionSensor : public sensortest::TestSensor {
public:
  explicit RecordingPositionSensor(CallLog& log) : m_log(log) {}
  void SetSimHeading(double heading) override { m_log.Add(Call("primary.SetSimHeading", heading)); }
  void NewPosition(const CGeoPoint& position) override
  {
    CGeoPoint p = position;
    char text[128];
    std::snprintf(text, sizeof text, "primary.NewPosition N%.3f E%.3f Z%.3f", p.Northing(), p.Easting(),
                  p.Elevation());
    m_log.Add(text);
  }

private:
  CallLog& m_log;
};

// The recording machine of the machine tests with recording parts the link feeds; its auto,
// bump and survey operations are the recording overrides of that machine, logged here too.
class LinkMachine : public rigvanetest::RecordingMachine {
public:
  LinkMachine(CXMLMachineFile& file, CallLog& log)
      : RecordingMachine(L"Link", file), m_log(log), m_implement(file, log), m_primary(log),
        m_implementCross("implement.cross", SLOPE_AXIS_CROSS, log),
        m_implementMain("implement.main", SLOPE_AXIS_MAIN, log),
        m_bodyCross("body.cross", SLOPE_AXIS_CROSS, log), m_bodyMain("body.main", SLOPE_AXIS_MAIN, log)
  {
    m_implement.SetCrossSlopeSensor(&m_implementCross);
    m_implement.SetMainSlopeSensor(&m_implementMain);
    SetImplementForTest(&m_implement);
    AddPositionSensor(&m_primary, true);
    m_bodyCrossSlopeSensor = &m_bodyCross;
    m_bodyMainSlopeSensor = &m_bodyMain;
  }
  ~LinkMachine() override
  {
    SetImplementForTest(nullptr);
    m_bodyCrossSlopeSensor = m_noCrossSlopeSensor;
    m_bodyMainSlopeSensor = m_noMainSlopeSensor;
    m_primarySensor = m_noPositionSensor;
    m_positionSensors.clear();
  }
  void SetAuto(bool left, bool right) override
  {
    m_log.Add(std::string("SetAuto ") + (left ? "1" : "0") + (right ? "1" : "0"));
    RecordingMachine::SetAuto(left, right);
  }

private:
  CallLog& m_log;
  RecordingImplement m_implement;
  RecordingPositionSensor m_primary;
  RecordingSlopeSensor m_implementCross;
  RecordingSlopeSensor m_implementMain;
  RecordingSlopeSensor m_bodyCross;
  RecordingSlopeSensor m_bodyMain;
};

// A link that only parses: no thread, no socket (ParsePacket opened for the tests).
class ParsingLink : public CDOTS {
public:
  explicit ParsingLink(CMachine* machine = nullptr, std::uint32_t maxPayload = 64u * 1024u * 1024u)
      : CDOTS(machine, Settings(maxPayload))
  {
  }
  using CDOTS::ParsePacket;
  int Parse(const Bytes& bytes) { return ParsePacket(std::deque<unsigned char>(bytes.begin(), bytes.end())); }

private:
  static DOTSSettings Settings(std::uint32_t maxPayload)
  {
    DOTSSettings s;
    s.Listen = false;
    s.MaxSurfacePayload = maxPayload;
    return s;
  }
};

} // namespace dotstest
