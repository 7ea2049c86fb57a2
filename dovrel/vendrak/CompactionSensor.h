// What a roller reports of the compacted material. CAsphaltCompactionSensor: eight quantities,
// each with a supported flag (the source can deliver it) and a valid flag (the current value is
// usable), in the units the source delivers; fed by the hub or by a component of the control
// box's runtime. CAmmannCompactionSensor: five raw 16-bit values passed on as received.
#pragma once

#include "dovrel/vendrak/SensorInterface.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace vendrak {

class CAsphaltCompactionSensor : public CSensorInterface {
public:
  // The quantities by their bit in the supported and valid masks.
  enum Quantity : unsigned {
    Compaction = 0,
    Temperature = 1,
    Frequency = 2,
    Amplitude = 3,
    Speed = 4,
    Direction = 5,
    RearTemperature = 6,
    Jump = 7,
  };
  static constexpr unsigned kQuantityCount = 8;

  // Each getter writes both flags and returns the value when valid, else 0 (false for the
  // direction); under the interface lock, with a use note.
  float GetTemperature(bool& valid, bool& supported);
  float GetRearTemperature(bool& valid, bool& supported);
  float GetCompaction(bool& valid, bool& supported);
  float GetFrequency(bool& valid, bool& supported);
  float GetAmplitude(bool& valid, bool& supported);
  float GetSpeed(bool& valid, bool& supported);
  float GetJump(bool& valid, bool& supported);
  bool IsForward(bool& valid, bool& supported);

protected:
  // The caller holds the interface lock.
  void StoreQuantity(Quantity quantity, float value, bool supported, bool valid);
  void StoreForward(bool forward, bool supported, bool valid);
  // Every quantity becomes not valid; values and supported flags stay.
  void ClearValid();

private:
  struct Reading {
    float value = 0;
    bool supported = false;
    bool valid = false;
  };
  float Read(Quantity quantity, bool& valid, bool& supported);

  std::array<Reading, kQuantityCount> m_readings{};
  bool m_forward = false; // the direction's value
};

class CAmmannCompactionSensor : public CSensorInterface {
public:
  // The five values of the latest message, in order, under the sensor's own lock; a use note.
  void GetData(std::uint16_t& value1, std::uint16_t& value2, std::uint16_t& value3, std::int16_t& value4,
               std::int16_t& value5);

protected:
  // The caller holds ValuesLock.
  void StoreValues(std::uint16_t value1, std::uint16_t value2, std::uint16_t value3, std::int16_t value4,
                   std::int16_t value5);
  std::mutex& ValuesLock() { return m_valuesLock; }

private:
  std::mutex m_valuesLock;
  std::uint16_t m_value1 = 0;
  std::uint16_t m_value2 = 0;
  std::uint16_t m_value3 = 0;
  std::int16_t m_value4 = 0;
  std::int16_t m_value5 = 0;
};

} // namespace vendrak
