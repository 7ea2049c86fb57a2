// The control box's packet layer: framed, byte-stuffed packets (STX, identifier, length, data,
// 8-bit additive checksum, ETX), the fixed table of the commands the driver sends, the value
// encodings of the commands and the records the box's packets are decoded into. Nothing here
// knows a transport or a thread; the driver (CKordel) and the box emulator of the tests both
// build on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Commands by their index into the command table.
enum KordelCommand : int {
  KORDEL_ControlData = 0,
  KORDEL_StartSensorData = 1,
  KORDEL_StopSensorData = 2,
  KORDEL_SetValveSettings = 3,
  KORDEL_GetValveSettings = 4,
  KORDEL_SetValveOffset = 5,
  KORDEL_SetValveControlMode = 6,
  KORDEL_SetSlopeGain = 7,
  KORDEL_SetRaiseGain = 8,
  KORDEL_GetFirmwareVersion = 9,
  KORDEL_SetCrossfallOffset = 10,
  KORDEL_SetMainfallOffset = 11,
  KORDEL_SetBladeMainfallOffset = 12,
  KORDEL_SetRotationOffset = 13,
  KORDEL_SetSwitchConfiguration = 14,
  KORDEL_SetElevationSetpoint = 15,
  KORDEL_SetDeadband = 16,
  KORDEL_SetSmartLink = 17,
  KORDEL_SetBladeTimeConstant = 18,
  KORDEL_SetMainfallCutOut = 19,
  KORDEL_ResetEEPROM = 20,
  KORDEL_SetLED = 21,
  KORDEL_SetValveBoostDuration = 25,
  KORDEL_SetValveBoostAmplitude = 26,
  KORDEL_SetValveBoostDurationSlope = 27,
  KORDEL_SetValveBoostAmplitudeSlope = 28,
  KORDEL_SetOptions = 29,
  KORDEL_SteerControlData = 30,
  KORDEL_SetLEDRange = 32,
  KORDEL_SetAverage = 33,
  KORDEL_ControlData2ndGPS = 34,
  KORDEL_SetSlopeDiffGain = 35,
  KORDEL_SetJoystickNull = 36,
  KORDEL_SetLowerGain = 37,
  KORDEL_GetOptions = 38,
  KORDEL_OpenZodivoPipe = 39,
  KORDEL_CloseZodivoPipe = 40,
  KORDEL_GetBoardSerialNumber = 42,
  KORDEL_GetAssemblySerialNumber = 44,
  KORDEL_SetBoostRaiseOnly = 56,
  KORDEL_ChangeSerialOneBaud = 57,
  KORDEL_PositionData = 58,
  KORDEL_RotationData = 59,
  KORDEL_AttitudeData = 60,
  KORDEL_BladeAttitudeData = 61,
  KORDEL_SetSideShiftGain = 62,
  KORDEL_SetWorkingWindow = 63,
  KORDEL_SetIMUAlignmentOffset = 64,
  KORDEL_SetLaserElevation = 65,
  KORDEL_GetMachineOptions = 66,
  KORDEL_CommandCount = 68,
};

namespace kordel {

constexpr std::uint8_t kSTX = 0x02;
constexpr std::uint8_t kETX = 0x03;
constexpr std::uint8_t kEscape = 0x0E;
// Room of the driver's packet buffers (unstuffed packet, or stuffed command on its way out).
constexpr std::size_t kPacketCapacity = 100;
// The box's "no value" for a signed 15-bit word and for queries.
constexpr std::uint16_t kNoWord = 0xFFFF;
// A value word the box answers for a setting it does not hold: the no-value word itself, or the
// same word after the signed 15-bit mask (0x7FFF). Read as a number it would be a set point of
// -1 mm or 32.767 m.
inline bool IsNoValueWord(std::uint16_t word) { return word == kNoWord || word == 0x7FFF; }
// The unset value of doubles.
constexpr double kUnset = 2e-308;
inline bool IsUnset(double value) { return value == kUnset; }

// Identifiers of packets the box sends.
enum PacketId : std::uint8_t {
  PACKET_Acknowledge = 0x15,
  PACKET_ValveSettings = 0x1B,
  PACKET_Options = 0x33,
  PACKET_BoardSerial = 0x40,
  PACKET_AssemblySerial = 0x43,
  PACKET_LPSPosition = 0x50,
  PACKET_SensorData = 0x51,
  PACKET_LPSControl = 0x52,
  PACKET_AdvDozerData = 0x57,
  PACKET_IMUData = 0x5D,
  PACKET_MachineOptions = 0x66,
};

struct CommandRow {
  std::uint8_t id;
  std::uint8_t length;
};
// The 68 rows; every command carries exactly its row's number of data bytes.
const std::array<CommandRow, KORDEL_CommandCount>& CommandTable();
// The row of the command index, or nullopt for an index outside the table.
std::optional<CommandRow> CommandFor(int index);
// The index of the first row with that identifier, or -1.
int CommandIndexOf(std::uint8_t id);

// Stuffs an assembled, unstuffed packet (STX, Id, Length, Data, Checksum) in place and appends
// ETX; returns the byte count to send, or 0 when the stuffed packet would not fit `capacity`.
unsigned long RepackageCommand(std::uint8_t* packet, std::size_t capacity);
// Assembles the unstuffed packet of a command (STX .. checksum, ETX) into `packet` (kPacketCapacity
// bytes); `data` may be null (zeros then); returns its length or 0 for an unknown index.
std::size_t AssembleCommand(int index, const std::uint8_t* data, std::uint8_t* packet);
// Assembles and stuffs one packet of any identifier and data: the bytes on the wire.
std::vector<std::uint8_t> Frame(std::uint8_t id, const std::vector<std::uint8_t>& data);
// The bytes on the wire of a command of the table (data zero-padded or cut to the row's length).
std::vector<std::uint8_t> FrameCommand(int index, const std::vector<std::uint8_t>& data = {});

// Cuts the box's packets out of the link's bytes as they are read, a block at a time: a packet
// runs from its STX through its identifier to its ETX, and one split across blocks is carried
// over whole. What is dropped to get back in step: a packet with no ETX within the bound, and the
// start of a packet cut short by the next STX, which begins the next packet.
class PacketFramer {
public:
  // STX, identifier, at most 198 bytes and the ETX.
  static constexpr std::size_t kCapacity = 201;
  enum class Event {
    None,       // the block is used up
    Start,      // an STX began a packet
    Identifier, // its identifier arrived (Id()): Skip() passes the packet over
    Packet,     // a packet from STX to ETX is in Bytes(), its ETX at Etx()
    Overlong,   // no ETX within the bound: dropped, the next bytes are looked at for an STX
    CutShort    // the next STX came first: dropped, the new packet begun
  };
  // Where the framing stands between blocks.
  enum class At { Outside, Identifier, Body };

  // The next event from `block`[`at`, `count`), `at` moved past the bytes it took.
  Event Next(const std::uint8_t* block, std::size_t count, std::size_t& at);
  // After Identifier: the packet's bytes are passed over up to the next STX.
  void Skip() { m_at = At::Outside; }
  // A read that brought nothing or failed: what was begun is dropped.
  void Drop() { m_at = At::Outside; }
  At Where() const { return m_at; }
  std::uint8_t Id() const { return m_bytes[1]; }
  const std::uint8_t* Bytes() const { return m_bytes; }
  // After Packet: where its ETX is in Bytes().
  std::size_t Etx() const { return m_pos; }

private:
  At m_at = At::Outside;
  std::size_t m_pos = 0;
  std::uint8_t m_bytes[kCapacity] = {};
};

// One checked, unstuffed packet.
struct Packet {
  std::uint8_t id = 0;
  std::vector<std::uint8_t> data;
};
// Checks and unstuffs the bytes from STX up to and including the ETX at `etx`: nullopt when
// byte 0 is not STX, no ETX comes by `etx`, the packet exceeds kPacketCapacity unstuffed, the
// length byte points past the end, or the checksum is wrong.
std::optional<Packet> Unframe(const std::uint8_t* bytes, std::size_t etx);

// Value encodings.
// Signed 15-bit word: |value| × scale with `round` added, truncated, clamped to `limit`,
// negated for negative values, masked with 0x7FFF; kNoWord for the unset value.
std::uint16_t SignedWord(double value, double scale, double round, int limit);
// Elevation or millimetre word: (|metres| + 0.0005) × 1000, limit 9999.
std::uint16_t MillimetreWord(double metres);
// Slope word: tangent of the angle × scale, rounded to nearest, clamped to `limit`.
std::uint16_t SlopeWord(double radians, double scale, int limit);
// Baud-rate code (300 → 0 … 115200 → 9, any other 7); `allow115200` false maps 115200 to 7.
std::uint16_t BaudCode(unsigned long baud, bool allow115200);
// Switch configuration 0-8 to its bit (values above 8 unchanged) and back (unknown bits → 0).
std::uint16_t SwitchConfigurationBit(unsigned long configuration);
unsigned long SwitchConfigurationFromBit(std::uint16_t bit);

inline std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::int16_t S16(const std::uint8_t* p) { return std::int16_t(U16(p)); }
inline std::uint32_t U32(const std::uint8_t* p)
{
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
double F64(const std::uint8_t* p);
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
void PutF64(std::vector<std::uint8_t>& out, double value);

} // namespace kordel

// The box's sensor data as the driver keeps it (packets 0x51 and 0x5D).
struct kordel_SensorData {
  std::uint32_t flags = 0;
  std::uint32_t imuStatus = 0;
  std::uint16_t imuWord1 = 0;
  std::uint16_t imuWord2 = 0;
  double mainSlope = 0.0;
  double crossSlope = 0.0;
  double rotation = 0.0;
  double imuRoll = 0.0;
  double imuValue2 = 0.0;
  double imuValue3 = 0.0;
  double imuValue4 = 0.0;
  double perpCrossSlope = 0.0;
  double leftElevation = kordel::kUnset;
  double rightElevation = kordel::kUnset;
};

// Status bits of kordel_SensorData::flags.
enum KordelSensorFlag : std::uint32_t {
  KORDEL_CrossSlopeValid = 1u << 0,
  KORDEL_MainSlopeValid = 1u << 1,
  KORDEL_RotationValid = 1u << 2,
  KORDEL_AutoLeft = 1u << 3,
  KORDEL_AutoRight = 1u << 4,
  KORDEL_Reverse = 1u << 5,
  KORDEL_RaiseLeft = 1u << 6,
  KORDEL_RaiseRight = 1u << 7,
  KORDEL_LowerLeft = 1u << 8,
  KORDEL_LowerRight = 1u << 9,
  KORDEL_MomentaryRight = 1u << 10,
  KORDEL_MomentaryLeft = 1u << 11,
  KORDEL_IMUAugmentation = 1u << 13,
  KORDEL_AutoSideShift = 1u << 14,
  KORDEL_LeftSonic = 1u << 16,
  KORDEL_RightSonic = 1u << 17,
  KORDEL_LeftLaser = 1u << 18,
  KORDEL_RightLaser = 1u << 19,
  KORDEL_LeftMastMax = 1u << 20,
  KORDEL_LeftMastMin = 1u << 21,
  KORDEL_RightMastMax = 1u << 22,
  KORDEL_RightMastMin = 1u << 23,
  KORDEL_LeftElevationValid = 1u << 24,
  KORDEL_RightElevationValid = 1u << 25,
  KORDEL_LeftMastLimit = 1u << 30,
  KORDEL_RightMastLimit = 1u << 31,
};

// The advanced dozer data (packet 0x57): 70 bytes as 16-bit words and two 32-bit values.
struct kordel_AdvDozerData {
  std::array<std::uint8_t, 70> bytes{};
  kordel_AdvDozerData();
  std::int16_t Word(std::size_t offset) const;
  void SetWord(std::size_t offset, std::int16_t value);
};

namespace kordel {
// Decodes a sensor-data packet's data (at least 14 bytes) without filtering; false when short.
bool DecodeSensorData(const std::vector<std::uint8_t>& data, kordel_SensorData& out);
// The advanced dozer record from a 0x57 packet's data (at least 70 bytes); false when short.
bool DecodeAdvDozerData(const std::vector<std::uint8_t>& data, kordel_AdvDozerData& out);
} // namespace kordel
