// The data messages the hub pushes on its data channel, one class per message id. Each holds
// the timestamp and sensor UID of its frame and the readings below them, field by field.
#pragma once

#include "dovrel/vendrak/BaseMessage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vendrak {

// Capability bits of a sensor-list entry: which data messages the sensor delivers.
constexpr std::uint64_t kCapPosition = 0x1;
constexpr std::uint64_t kCapAttitude = 0x2;
constexpr std::uint64_t kCapAmmannCompaction = 0x10;
constexpr std::uint64_t kCapDirection = 0x40;
constexpr std::uint64_t kCapSatellites = 0x80;
constexpr std::uint64_t kCapTrueNorth = 0x100;
constexpr std::uint64_t kCapHobrisk = 0x200;
constexpr std::uint64_t kCapAsphaltCompaction = 0x1000;
constexpr std::uint64_t kCapDistance = 0x80000;

// Message ids and capability bits are separate numberings, so neither can be computed from the
// other: direction is id 1005 but bit 0x40. The accelerometer (1007) and total station (1013)
// messages have no bit in the list above.
constexpr std::uint16_t kPositionDataId = 1000;
constexpr std::uint16_t kAttitudeDataId = 1001;
constexpr std::uint16_t kSatellitesDataId = 1003;
constexpr std::uint16_t kAmmannCompactionDataId = 1004;
constexpr std::uint16_t kDirectionDataId = 1005;
constexpr std::uint16_t kTrueNorthDataId = 1006;
constexpr std::uint16_t kAccelerometerDataId = 1007;
constexpr std::uint16_t kHobriskDataId = 1008;
constexpr std::uint16_t kAsphaltCompactionDataId = 1009;
constexpr std::uint16_t kTotalStationMetaDataId = 1013;
constexpr std::uint16_t kDistanceDataId = 1014;

template <class T>
class PositionDataMessageT : public BaseDataMessage {
public:
  PositionDataMessageT() : BaseDataMessage(kPositionDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  // Three 8-byte coordinates, two floats and the 4-byte fix type make 36 bytes, plus the 17 that
  // each fixed-size frame here carries besides its fields. The number does not follow T, so it
  // holds for double only.
  std::size_t GetFrameSize() const override { return 53; }

  T north = 0, east = 0, elevation = 0;
  float horizontalRms = 0, verticalRms = 0;
  std::uint32_t fixType = 0; // consumers use the low byte
};

template <class T>
class AttitudeDataMessageT : public BaseDataMessage {
public:
  AttitudeDataMessageT() : BaseDataMessage(kAttitudeDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  // Three 4-byte angles and the status make 16 bytes, plus the common 17; this fits T = float.
  std::size_t GetFrameSize() const override { return 33; }

  // Bits 8 to 11 of the status hold the heading type, bits 12 and 13 the pitch and roll flags.
  // Status 0x2100 gives heading type 1, roll valid and pitch not valid, so each angle needs its
  // own check.
  unsigned HeadingType() const { return (status >> 8) & 0xF; } // 0: no heading
  bool IsPitchValid() const { return (status & 0x1000) != 0; }
  bool IsRollValid() const { return (status & 0x2000) != 0; }

  T heading = 0, pitch = 0, roll = 0;
  std::uint32_t status = 0;
};

class SatellitesDataMessage : public BaseDataMessage {
public:
  // An entry counts 5 bytes in the frame, but the alignment of the azimuth normally pads the
  // struct to 6. Entries therefore have to be copied field by field, not as one block.
  struct Satellite {
    std::uint8_t number = 0; // PRN
    std::int8_t elevation = 0; // degrees
    std::uint16_t azimuth = 0; // degrees
    std::uint8_t used = 0; // nonzero: used in the solution
  };

  SatellitesDataMessage() : BaseDataMessage(kSatellitesDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  // Follows the list as it is now: 18 when empty, 18 + 5 * 12 = 78 with twelve satellites.
  std::size_t GetFrameSize() const override { return 18 + 5 * satellites.size(); }

  std::vector<Satellite> satellites;
};

class AmmannCompactionDataMessage : public BaseDataMessage {
public:
  AmmannCompactionDataMessage() : BaseDataMessage(kAmmannCompactionDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 27; }

  std::uint16_t value1 = 0, value2 = 0, value3 = 0;
  // Signed, unlike the three values above: the word 0xFFFF is -1 here and 65535 there.
  std::int16_t value4 = 0, value5 = 0;
};

class DirectionDataMessage : public BaseDataMessage {
public:
  DirectionDataMessage() : BaseDataMessage(kDirectionDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 18; }
  // Exactly 1 means forward. The default 0 does not, so a message not yet filled reads as not
  // forward, whereas CDirectionSensor starts out forward.
  bool IsForward() const { return direction == 1; }

  std::uint8_t direction = 0;
};

class TrueNorthDataMessage : public BaseDataMessage {
public:
  TrueNorthDataMessage() : BaseDataMessage(kTrueNorthDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 37; }

  float tiltX = 0, tiltY = 0; // raw
  float magneticX = 0, magneticY = 0, magneticZ = 0;
};

class AccelerometerDataMessage : public BaseDataMessage {
public:
  AccelerometerDataMessage() : BaseDataMessage(kAccelerometerDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  // Grows by 4 bytes a sample: 20 with none, 420 with a hundred.
  std::size_t GetFrameSize() const override { return 20 + 4 * samples.size(); }

  std::uint8_t channel = 0;
  std::vector<std::int32_t> samples;
};

class HobriskDataMessage : public BaseDataMessage {
public:
  HobriskDataMessage() : BaseDataMessage(kHobriskDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 21; }

  // The flag is also the sign bit, so a flagged word reads as negative (0x8000 is -32768). Test it
  // before using the number as a height.
  std::int16_t value1 = 0; // height word; bit 15 is the no-beam flag
  std::int16_t value2 = 0; // status word
};

class AsphaltCompactionDataMessage : public BaseDataMessage {
public:
  // Bits of the supported and valid masks.
  enum Bit : unsigned { Compaction = 0, Temperature = 1, Frequency = 2, Amplitude = 3, Speed = 4, Direction = 5,
    RearTemperature = 6, Jump = 7 };

  AsphaltCompactionDataMessage() : BaseDataMessage(kAsphaltCompactionDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  // Five floats, the direction byte and two masks make 29 bytes, the optional floats 8, the common
  // part 17. A received frame without the optional values is shorter, so this is no minimum length
  // for parsing.
  std::size_t GetFrameSize() const override { return 54; } // both optional values written

  // A Bit is a position, not a mask: Speed (4) tests 0x10.
  bool IsSupported(Bit bit) const { return (supportedMask >> bit) & 1; }
  // A valid bit counts only where the supported bit is set too. With supported 0x05 and valid
  // 0x07, Compaction is valid but Temperature is not.
  bool IsValid(Bit bit) const { return (supportedMask & validMask) >> bit & 1; }

  float temperature = 0, compaction = 0, frequency = 0, amplitude = 0, speed = 0;
  std::uint8_t direction = 0; // 1 = forward
  std::uint32_t supportedMask = 0, validMask = 0;
  // A message object reused for several frames can still show values from an earlier one.
  float rearTemperature = 0, jump = 0; // optional on the wire: kept when absent
};

class TotalStationMetaDataMessage : public BaseDataMessage {
public:
  TotalStationMetaDataMessage() : BaseDataMessage(kTotalStationMetaDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 64; }

  // The braces zero the array; without them its doubles would start indeterminate.
  std::array<double, 3> position{};
  float instrumentHeight = 0, slopeDistance = 0;
  std::int32_t batteryLevel = 0;
  std::uint16_t errorFlags = 0;
  float angle1 = 0, angle2 = 0;
  std::uint8_t status = 0;
};

class DistanceDataMessage : public BaseDataMessage {
public:
  DistanceDataMessage() : BaseDataMessage(kDistanceDataId) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 29; }

  double distance = 0;
  std::int32_t status = 0;
};

// Serialize and Parse are only declared in this header, so a further T also needs an explicit
// instantiation where they are defined, or it will not link.
extern template class PositionDataMessageT<double>;
extern template class AttitudeDataMessageT<float>;

} // namespace vendrak
