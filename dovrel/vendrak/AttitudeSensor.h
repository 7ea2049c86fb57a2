// The angles a hub sensor delivers: heading, pitch and roll in radians with their validity
// (CAttitudeSensor), and the inclinometer, a node-addressed tilt sensor whose configuration
// (serial number, filter level, mounting orientation, weight, pitch and roll offsets) the program
// keeps in step with the hub (CInclinometerSensor).
#pragma once

#include "dovrel/vendrak/SensorInterface.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vendrak {

template <class T> class AttitudeDataMessageT;

class CAttitudeSensor : public CSensorInterface {
public:
  // Bits 8-11 of the hub's status word; 0: no heading. What a value means is its consumer's.
  using HeadingType = std::int32_t;
  enum SlopeType : std::int32_t { SlopeNone = 0, SlopeOne = 1, SlopeTwo = 2 };

  // Each getter copies under the interface lock and notes a use.
  bool GetPitchRoll(float& pitch, float& roll);
  bool GetData(float& pitch, float& roll);
  bool GetHeadingRoll(float& heading, float& roll);
  bool GetHeadingPitch(float& heading, float& pitch);
  HeadingType GetHeading(float& heading);
  // Written only when valid.
  bool GetPitch(float& pitch);
  bool GetRoll(float& roll);
  // From the stored pitch and roll whatever their validity.
  float GetRollCompensatedPitch();
  bool GetRollCompensatedPitch(float& pitch);

  // Without lock and without a use note.
  HeadingType GetHeadingType() const { return m_headingType.load(std::memory_order_relaxed); }
  bool IsHeadingValid() const { return GetHeadingType() != 0; }
  float GetHeadingSigma() const { return m_headingSigma.load(std::memory_order_relaxed); }
  float GetPitchSigma() const { return m_pitchSigma.load(std::memory_order_relaxed); }
  float GetRollSigma() const { return m_rollSigma.load(std::memory_order_relaxed); }

  // atan2(sin pitch, cos pitch x cos roll), in single precision.
  static float CalculateRollCompensatedPitch(float pitch, float roll);

  virtual SlopeType GetPitchType() = 0;
  virtual SlopeType GetRollType() = 0;

protected:
  // Under the interface lock: takes a reading of hub time `timestamp` when it is newer than the
  // last one, with the heading type and validity from bits 8-11, 12 and 13 of `status`. Whether
  // it was taken; the sigmas are not touched.
  bool StoreAttitudeIfNewer(std::uint64_t timestamp, float heading, float pitch, float roll,
                            std::uint32_t status);
  // A reading whose fields come one by one (a control-box component's port record), stored as
  // it is, whatever its time. The caller holds the interface lock.
  void StoreAttitudeFields(float heading, float pitch, float roll, HeadingType headingType, bool pitchValid,
                           bool rollValid, float headingSigma, float pitchSigma, float rollSigma)
  {
    m_heading = heading;
    m_pitch = pitch;
    m_roll = roll;
    m_headingType.store(headingType, std::memory_order_relaxed);
    m_pitchValid = pitchValid;
    m_rollValid = rollValid;
    m_headingSigma.store(headingSigma, std::memory_order_relaxed);
    m_pitchSigma.store(pitchSigma, std::memory_order_relaxed);
    m_rollSigma.store(rollSigma, std::memory_order_relaxed);
  }
  // A hub attitude message: stored when newer, then the data notification.
  void TakeAttitudeMessage(const AttitudeDataMessageT<float>& message);
  // Offline: no heading and neither angle valid until the next reading, so that a reader that
  // does not ask for the online state first takes no old angles.
  void ClearAttitudeValid();
  // The slope types of the hub's attitude sensors, by their type text.
  static SlopeType HubPitchType(const std::string& type);
  static SlopeType HubRollType(const std::string& type);

private:
  float m_heading = 0;
  float m_pitch = 0;
  float m_roll = 0;
  // Read without the lock as well, so atomics.
  std::atomic<HeadingType> m_headingType{0};
  bool m_pitchValid = false;
  bool m_rollValid = false;
  std::atomic<float> m_headingSigma{0};
  std::atomic<float> m_pitchSigma{0};
  std::atomic<float> m_rollSigma{0};
};

class CInclinometerSensor : public CAttitudeSensor {
public:
  // The types the hub's inclinometers report.
  static bool IsValidType(const std::string& type);
  // The mounting orientation codes a type accepts: "do1" below 24; "acs360" and "kelvrun" below
  // 2; "acs80" and "kelvrund" below 4; no code for any other type.
  static bool IsValidOrientation(const std::string& type, unsigned orientation);

  // The configuration as last applied or set; without lock.
  std::uint32_t GetSerialNumber() const { return m_serialNumber.load(); }
  float GetFilterLevel() const { return m_filterLevel.load(); }
  unsigned GetOrientation() const { return m_orientation.load(); }
  unsigned GetWeight() const { return m_weight.load(); }
  float GetPitchOffset() const { return m_pitchOffset.load(); }
  float GetRollOffset() const { return m_rollOffset.load(); }

  // Each setter stores the value (also when the hub then refuses it) and writes it to the hub;
  // true when nothing needed sending or the hub acknowledged. `flag` marks the record written.
  virtual bool SetFilterLevel(float value, bool flag) = 0;
  virtual bool SetOrientation(std::uint8_t value, bool flag) = 0;
  virtual bool SetWeight(std::uint16_t value, bool flag) = 0;
  virtual bool SetPitchOffset(float value, bool flag) = 0;
  virtual bool SetRollOffset(float value, bool flag) = 0;
  virtual bool SetFilterOrientationOffsets(double filterLevel, std::uint8_t orientation, double pitchOffset,
                                           double rollOffset) = 0;
  virtual bool SetFilterOrientationWeight(double filterLevel, std::uint8_t orientation,
                                          std::uint16_t weight) = 0;
  virtual bool SetFilterOrientation(double filterLevel, std::uint8_t orientation) = 0;
  virtual bool SetOffsets(double pitchOffset, double rollOffset) = 0;
  // Reads the hub's record and reconciles it with the local values: true when they agree or the
  // hub's record was adopted.
  virtual bool SyncConfig() = 0;
  virtual std::uint8_t GetNodeID() const = 0;

protected:
  // The configuration is written by the control thread and by callers' threads and read by any.
  std::atomic<std::uint32_t> m_serialNumber{0};
  std::atomic<float> m_filterLevel{0};
  std::atomic<std::uint8_t> m_orientation{0};
  std::atomic<std::uint16_t> m_weight{0};
  std::atomic<float> m_pitchOffset{0};
  std::atomic<float> m_rollOffset{0};
};

} // namespace vendrak
