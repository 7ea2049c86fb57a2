// Hub sensors whose readings a test sets, for the machine families whose arms carry tilt
// sensors: a tilt sensor of a given type and pitch type, and a distance sensor.
#pragma once

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/DistanceSensor.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace rigvanetest {

class FakeTiltSensor : public vendrak::CAttitudeSensor {
public:
  explicit FakeTiltSensor(std::string type = "acs80", SlopeType pitchType = SlopeOne)
      : m_type(std::move(type)), m_pitchType(pitchType)
  {
  }
  // A reading whose pitch or roll may be invalid (its read then fails).
  void Set(float pitch, float roll, bool online = true, bool pitchValid = true, bool rollValid = true)
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    StoreAttitudeFields(0.0f, pitch, roll, 0, pitchValid, rollValid, 0.0f, 0.0f, 0.0f);
    m_online = online;
  }
  std::uint8_t GetSensorID() const override { return 1; }
  std::uint64_t GetCaps() const override { return vendrak::kCapAttitude; }
  const std::string& GetName() const override { return m_type; }
  const std::string& GetType() const override { return m_type; }
  bool IsOnline() override { return m_online; }
  void SetSensorInUse() override {}
  SlopeType GetPitchType() override { return m_pitchType; }
  SlopeType GetRollType() override { return SlopeOne; }

private:
  std::string m_type;
  SlopeType m_pitchType;
  bool m_online = true;
};

class FakeDistanceSensor : public vendrak::CDistanceSensor {
public:
  explicit FakeDistanceSensor(std::uint8_t node = 0) : m_node(node) {}
  void Set(double distance, bool online = true)
  {
    StoreDistance(distance);
    m_online = online;
  }
  std::uint8_t GetNodeID() const override { return m_node; }
  std::uint8_t GetSensorID() const override { return 2; }
  std::uint64_t GetCaps() const override { return vendrak::kCapDistance; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return m_online; }
  void SetSensorInUse() override {}

private:
  std::uint8_t m_node;
  std::string m_name = "distance";
  bool m_online = true;
};

} // namespace rigvanetest
