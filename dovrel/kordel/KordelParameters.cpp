// CKordel: the box's parameters (the XMLKordel record and its reconciliation with the box), valve
// modes and calibration, elevation set points, LEDs, switch configuration, the Zodivo pipe, the
// machine options, the valve-offsets menu and its dialog.
#include "dovrel/comms/UDPComms.h"
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The side byte of the commands' selectors: 0 for VALVE_LEFT and 1 for every other location, so a
// location is not checked for being one of the two.
std::uint8_t SideByte(ValveLocation location) { return location == VALVE_LEFT ? 0 : 1; }
// A setting is read with the same command that writes it, by sending this word where the value
// would go. A value of 0xFFFF therefore cannot be written: on the wire it is a query.
constexpr std::uint16_t kQuery = kordel::kNoWord;
// A scaled value truncated toward zero to the box's whole units. A value within a millionth of a
// whole unit is that unit: what the driver holds as a double (metres, radians) is seldom exact,
// and scaled back it falls just short of the unit it came from (1.001 m times 1000 is
// 1000.9999999999999, 11 degrees in radians times 180 / pi is 10.999999999999998), which
// truncated lost the unit.
double TruncatedWhole(double scaled)
{
  // Values further than a millionth from a whole unit lose their fraction toward zero on both
  // sides: 2.7 gives 2 and -2.7 gives -2. NaN and infinity fail the comparison and come through
  // std::trunc unchanged, so callers can still test the result with std::isfinite.
  const double whole = std::round(scaled);
  return std::fabs(scaled - whole) < 1e-6 ? whole : std::trunc(scaled);
}
// A length in metres as whole millimetres (a set point of 1000 mm nudged by 1 mm stayed where it
// was).
double TruncatedMillimetres(double metres)
{
  return TruncatedWhole(metres * 1000.0);
}
} // namespace

// --- The exchange helpers

bool CKordel::SetWord(int command, std::vector<std::uint8_t> prefix, std::uint16_t value)
{
  // The value word goes behind the selector bytes in `prefix`. Exchange is given a pointer and no
  // length, so the prefix plus these two bytes must come to exactly the length in the command's
  // table row.
  kordel::PutU16(prefix, value);
  return Exchange(command, prefix.data(), nullptr);
}

bool CKordel::QueryWord(int command, std::vector<std::uint8_t> prefix, std::uint16_t& value)
{
  // The bytes match those SetWord would send for 0xFFFF; what makes it a read is the place for the
  // answer handed to Exchange. `value` may be used only when the result is true.
  kordel::PutU16(prefix, kQuery);
  return Exchange(command, prefix.data(), &value);
}

// Writes one word setting: first into the record, then to the box. The record keeps the value even
// when the exchange fails, so the result tells only whether the box took it. `selector` holds the
// bytes that pick a side or a function and is empty for settings that have just one value.
bool CKordel::SetParameterWord(int command, WORD XMLKordel::*field, WORD value, std::vector<std::uint8_t> selector)
{
  {
    // The inner block ends the lock before SetWord, so the record is not held for as long as an
    // exchange with the box lasts.
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.*field = value;
  }
  return SetWord(command, std::move(selector), value);
}

// Reads one word setting from the box and falls back on the record when the exchange fails. The
// caller cannot tell which of the two answered, and the box's answer is not written into the
// record; SetupParameters does that itself where it wants it.
WORD CKordel::GetParameterWord(int command, WORD XMLKordel::*field, std::vector<std::uint8_t> selector)
{
  std::uint16_t value = 0;
  if (QueryWord(command, std::move(selector), value))
    return value;
  CSingleLock hold(&m_recordLock, TRUE);
  return m_record.*field;
}

// Sends a sensor offset as a signed whole number of degrees, or of 1/4000 radian when `degrees` is
// false: 0.01 rad becomes 40, and 0.0101 rad (40.4) becomes 40 as well. Unlike SetParameterWord it
// changes the record only after the box has taken the value, and the record keeps the radians as
// given, not the truncated ones.
bool CKordel::SetSensorOffset(int command, double XMLKordel::*field, double radians, bool degrees)
{
  // NaN would pass through the clamp below, and its conversion to a 16-bit integer is undefined.
  if (!std::isfinite(radians))
    return false;
  const double scaled = TruncatedWhole(degrees ? radians * 180.0 / M_PI : radians * 4000.0);
  // The cast goes through the signed type because converting a negative double straight to an
  // unsigned integer is undefined. -40 travels as 0xFFD8.
  const std::int16_t word = std::int16_t(std::clamp(scaled, -32768.0, 32767.0));
  if (!SetWord(command, {}, std::uint16_t(word)))
    return false;
  CSingleLock hold(&m_recordLock, TRUE);
  m_record.*field = radians;
  return true;
}

// The counterpart of SetSensorOffset. Without `query` it returns the record's radians; with it,
// the box's word in radians, which has only the resolution of the wire.
double CKordel::GetSensorOffset(int command, double XMLKordel::*field, bool query, bool degrees)
{
  if (!query) {
    CSingleLock hold(&m_recordLock, TRUE);
    return m_record.*field;
  }
  std::uint16_t value = 0;
  // A failed query gives 0.0 and not the record's value, unlike GetParameterWord. SetupParameters
  // counts on this when it takes 0.0 to mean that nothing was learned.
  if (!QueryWord(command, {}, value))
    return 0.0;
  // The word is signed: 0xFFD8 must be read as -40, giving -0.01 rad, and not as 65496.
  const std::int16_t word = std::int16_t(value);
  return degrees ? word * M_PI / 180.0 : word / 4000.0;
}

// --- Valve offsets and gains

namespace {
using Field = WORD XMLKordel::*;
// Picks the record field of a side as a pointer to member, so that one setter or getter serves
// both. As in SideByte, whatever is not VALVE_LEFT counts as right.
Field Side(ValveLocation location, Field left, Field right) { return location == VALVE_LEFT ? left : right; }
} // namespace

// The three kinds of valve offset share one command and are told apart by two selector bytes: side
// then 0 for raise, side then 1 for lower, and 2 then side for side shift. The setter and getter
// of a kind must use the same pair, or one would read what the other never wrote.
bool CKordel::SetRaiseElevationValveOffset(ValveLocation l, WORD offset)
{
  return SetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftRaiseElevationValveOffset, &XMLKordel::RightRaiseElevationValveOffset),
                          offset, {SideByte(l), 0});
}

WORD CKordel::RaiseElevationValveOffset(ValveLocation l)
{
  return GetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftRaiseElevationValveOffset, &XMLKordel::RightRaiseElevationValveOffset),
                          {SideByte(l), 0});
}

bool CKordel::SetLowerElevationValveOffset(ValveLocation l, WORD offset)
{
  return SetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftLowerElevationValveOffset, &XMLKordel::RightLowerElevationValveOffset),
                          offset, {SideByte(l), 1});
}

WORD CKordel::LowerElevationValveOffset(ValveLocation l)
{
  return GetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftLowerElevationValveOffset, &XMLKordel::RightLowerElevationValveOffset),
                          {SideByte(l), 1});
}

// Here the leading 2 stands where raise and lower have their side, and the side moves to the
// second byte: left is {2, 0} and right is {2, 1}.
bool CKordel::SetSideShiftValveOffset(ValveLocation l, WORD offset)
{
  return SetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftSideShiftValveOffset, &XMLKordel::RightSideShiftValveOffset), offset,
                          {2, SideByte(l)});
}

WORD CKordel::SideShiftValveOffset(ValveLocation l)
{
  return GetParameterWord(KORDEL_SetValveOffset,
                          Side(l, &XMLKordel::LeftSideShiftValveOffset, &XMLKordel::RightSideShiftValveOffset),
                          {2, SideByte(l)});
}

bool CKordel::SetSlopeValveGain(WORD gain) { return SetParameterWord(KORDEL_SetSlopeGain, &XMLKordel::SlopeValveGain, gain); }
WORD CKordel::SlopeValveGain() { return GetParameterWord(KORDEL_SetSlopeGain, &XMLKordel::SlopeValveGain); }
bool CKordel::SetRaiseElevationValveGain(WORD gain)
{
  return SetParameterWord(KORDEL_SetRaiseGain, &XMLKordel::RaiseElevationValveGain, gain);
}
WORD CKordel::RaiseElevationValveGain() { return GetParameterWord(KORDEL_SetRaiseGain, &XMLKordel::RaiseElevationValveGain); }
bool CKordel::SetLowerElevationValveGain(WORD gain)
{
  return SetParameterWord(KORDEL_SetLowerGain, &XMLKordel::LowerElevationValveGain, gain);
}
WORD CKordel::LowerElevationValveGain() { return GetParameterWord(KORDEL_SetLowerGain, &XMLKordel::LowerElevationValveGain); }

// This command numbers the sides the other way round from SideByte: left is 1 and right is 0. The
// getter below uses the same numbering, and the two have to stay alike.
bool CKordel::SetSideShiftValveGain(ValveLocation l, WORD gain)
{
  return SetParameterWord(KORDEL_SetSideShiftGain, Side(l, &XMLKordel::LeftSideShiftValveGain, &XMLKordel::RightSideShiftValveGain),
                          gain, {std::uint8_t(l != VALVE_LEFT ? 0 : 1)});
}

WORD CKordel::SideShiftValveGain(ValveLocation l)
{
  return GetParameterWord(KORDEL_SetSideShiftGain, Side(l, &XMLKordel::LeftSideShiftValveGain, &XMLKordel::RightSideShiftValveGain),
                          {std::uint8_t(l != VALVE_LEFT ? 0 : 1)});
}

bool CKordel::SetElevationDeadband(WORD deadband)
{
  return SetParameterWord(KORDEL_SetDeadband, &XMLKordel::ElevationDeadband, deadband);
}

// Does what GetParameterWord does, falling back on the record, but leaves a trace when the box
// gave no answer. The message tells a link that was not open from an exchange that failed.
WORD CKordel::ElevationDeadband()
{
  std::uint16_t value = 0;
  if (QueryWord(KORDEL_SetDeadband, {}, value))
    return value;
  Trace(CommsIsOpen() ? "SendAndReceive(KORDEL_SetDeadband,0xFFFF) failed"
                      : "Kordel comms was not open when ElevationDeadband called");
  return Parameters().ElevationDeadband;
}

// Joystick nulls travel as raw counts: (5110 − 51 × percent) ÷ 20, read back as
// 100 − (raw × 100 + 127) ÷ 255.
static bool JoystickNullOf(std::uint16_t raw, WORD& percent)
{
  // The 127 rounds the division by 255 to nearest, which makes up for the truncation on the way
  // out. 50 percent is sent as (5110 - 2550) / 20 = 128 and comes back as 100 - 12927 / 255 = 50;
  // the ends 0 and 100 travel as 255 and 0 and also come back unchanged.
  percent = WORD(100 - (int(raw) * 100 + 127) / 255);
  return true;
}

// The scale runs backwards, a higher percentage giving a lower raw count. The count stays within 0
// to 255 for percentages from 0 to 100; the range is not checked here. Selector 0 is the elevation
// axis and 1 the tilt axis.
bool CKordel::SetJoystickElevNull(WORD percent)
{
  {
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.JoystickElevNull = percent;
  }
  return SetWord(KORDEL_SetJoystickNull, {0}, std::uint16_t((5110 - 51 * int(percent)) / 20));
}

WORD CKordel::JoystickElevNull()
{
  std::uint16_t raw = 0;
  WORD percent = 0;
  if (QueryWord(KORDEL_SetJoystickNull, {0}, raw) && JoystickNullOf(raw, percent))
    return percent;
  return Parameters().JoystickElevNull;
}

bool CKordel::SetJoystickTiltNull(WORD percent)
{
  {
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.JoystickTiltNull = percent;
  }
  return SetWord(KORDEL_SetJoystickNull, {1}, std::uint16_t((5110 - 51 * int(percent)) / 20));
}

WORD CKordel::JoystickTiltNull()
{
  std::uint16_t raw = 0;
  WORD percent = 0;
  if (QueryWord(KORDEL_SetJoystickNull, {1}, raw) && JoystickNullOf(raw, percent))
    return percent;
  return Parameters().JoystickTiltNull;
}

// --- Valve settings

bool CKordel::SetValveSettings(ValveLocation location, const ValveSettings& v)
{
  {
    // All seven fields change under one hold of the lock, so a reader of the record never sees the
    // settings of two different calls mixed.
    CSingleLock hold(&m_recordLock, TRUE);
    XMLKordel& r = m_record;
    const bool right = location != VALVE_LEFT;
    (right ? r.RightValveType : r.LeftValveType) = v.valveType;
    (right ? r.RightValveDrive : r.LeftValveDrive) = v.outputDirection;
    (right ? r.RightValvePWMFrequency : r.LeftValvePWMFrequency) = v.driveFrequency;
    (right ? r.RightDither : r.LeftDither) = v.level;
    (right ? r.RightValveDitherFrequency : r.LeftValveDitherFrequency) = v.ditherFrequency;
    (right ? r.RightValveMaxCurrent : r.LeftValveMaxCurrent) = v.current;
    (right ? r.RightValveHysteresis : r.LeftValveHysteresis) = v.percentage;
  }
  // The order on the wire differs from that of the record: side, type, direction, current,
  // percentage, level, dither frequency, drive frequency. Each goes out as a single byte, so only
  // 0 to 255 reaches the box whole, while the record keeps the full value.
  const std::uint8_t data[8] = {SideByte(location),           std::uint8_t(v.valveType), std::uint8_t(v.outputDirection),
                                std::uint8_t(v.current),      std::uint8_t(v.percentage), std::uint8_t(v.level),
                                std::uint8_t(v.ditherFrequency), std::uint8_t(v.driveFrequency)};
  return Exchange(KORDEL_SetValveSettings, data, nullptr);
}

// Fills `v` from the record in every case. With `query` the box is asked first, but the exchange
// is given no place for an answer, so the values are still taken from the record afterwards. When
// the query fails, `v` holds what the record had and the result is false.
bool CKordel::GetValveSettings(ValveLocation location, ValveSettings& v, bool query)
{
  bool result = true;
  if (query) {
    const std::uint8_t side = location == 1 ? 1 : 0;
    result = Exchange(KORDEL_GetValveSettings, &side, nullptr);
  }
  // One copy is taken after the exchange and all fields are read from it, so they belong together
  // even if another thread changes the record meanwhile.
  const XMLKordel r = Parameters();
  const bool right = location != VALVE_LEFT;
  v.valveType = right ? r.RightValveType : r.LeftValveType;
  v.outputDirection = right ? r.RightValveDrive : r.LeftValveDrive;
  v.driveFrequency = right ? r.RightValvePWMFrequency : r.LeftValvePWMFrequency;
  v.level = right ? r.RightDither : r.LeftDither;
  v.ditherFrequency = right ? r.RightValveDitherFrequency : r.LeftValveDitherFrequency;
  v.current = right ? r.RightValveMaxCurrent : r.LeftValveMaxCurrent;
  v.percentage = right ? r.RightValveHysteresis : r.LeftValveHysteresis;
  return result;
}

// --- Plain parameters

bool CKordel::ResetEEPROM() { return Exchange(KORDEL_ResetEEPROM, nullptr, nullptr); }
bool CKordel::SetSmartLink(unsigned short v) { return SetParameterWord(KORDEL_SetSmartLink, &XMLKordel::SmartLink, v); }
bool CKordel::SetBladeTimeConstant(unsigned short v)
{
  return SetParameterWord(KORDEL_SetBladeTimeConstant, &XMLKordel::BladeTimeConstant, v);
}
bool CKordel::SetMainfallCutOut(unsigned short v)
{
  return SetParameterWord(KORDEL_SetMainfallCutOut, &XMLKordel::MainfallCutout, v);
}
unsigned short CKordel::SmartLink() { return GetParameterWord(KORDEL_SetSmartLink, &XMLKordel::SmartLink); }
unsigned short CKordel::BladeTimeConstant()
{
  return GetParameterWord(KORDEL_SetBladeTimeConstant, &XMLKordel::BladeTimeConstant);
}
unsigned short CKordel::MainfallCutOut() { return GetParameterWord(KORDEL_SetMainfallCutOut, &XMLKordel::MainfallCutout); }
bool CKordel::SetValveBoostDuration(unsigned short v)
{
  return SetParameterWord(KORDEL_SetValveBoostDuration, &XMLKordel::ValveBoostDuration, v);
}
bool CKordel::SetValveBoostAmplitude(unsigned short v)
{
  return SetParameterWord(KORDEL_SetValveBoostAmplitude, &XMLKordel::ValveBoostAmplitude, v);
}
bool CKordel::SetValveBoostDurationSlope(unsigned short v)
{
  return SetParameterWord(KORDEL_SetValveBoostDurationSlope, &XMLKordel::ValveBoostDurationSlope, v);
}
bool CKordel::SetValveBoostAmplitudeSlope(unsigned short v)
{
  return SetParameterWord(KORDEL_SetValveBoostAmplitudeSlope, &XMLKordel::ValveBoostAmplitudeSlope, v);
}
unsigned short CKordel::ValveBoostDuration()
{
  return GetParameterWord(KORDEL_SetValveBoostDuration, &XMLKordel::ValveBoostDuration);
}
unsigned short CKordel::ValveBoostAmplitude()
{
  return GetParameterWord(KORDEL_SetValveBoostAmplitude, &XMLKordel::ValveBoostAmplitude);
}
unsigned short CKordel::ValveBoostDurationSlope()
{
  return GetParameterWord(KORDEL_SetValveBoostDurationSlope, &XMLKordel::ValveBoostDurationSlope);
}
unsigned short CKordel::ValveBoostAmplitudeSlope()
{
  return GetParameterWord(KORDEL_SetValveBoostAmplitudeSlope, &XMLKordel::ValveBoostAmplitudeSlope);
}

bool CKordel::SetBoostRaiseOnly(unsigned short v)
{
  {
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.BoostRaiseOnly = v;
  }
  const std::uint8_t data[2] = {0x00, std::uint8_t(v & 0xFF)};
  return Exchange(KORDEL_SetBoostRaiseOnly, data, nullptr);
}

unsigned short CKordel::BoostRaiseOnly() { return GetParameterWord(KORDEL_SetBoostRaiseOnly, &XMLKordel::BoostRaiseOnly); }

bool CKordel::SetLeftAverage(unsigned short v) { return SetParameterWord(KORDEL_SetAverage, &XMLKordel::LeftAverage, v, {0}); }
bool CKordel::SetRightAverage(unsigned short v) { return SetParameterWord(KORDEL_SetAverage, &XMLKordel::RightAverage, v, {1}); }

// Without `query` the record answers and nothing is sent; the record also answers when the query
// fails. Selector 0 is the left side and 1 the right, as in the setters.
unsigned short CKordel::LeftAverage(bool query)
{
  std::uint16_t value = 0;
  if (query && QueryWord(KORDEL_SetAverage, {0}, value))
    return value;
  return Parameters().LeftAverage;
}

unsigned short CKordel::RightAverage(bool query)
{
  std::uint16_t value = 0;
  if (query && QueryWord(KORDEL_SetAverage, {1}, value))
    return value;
  return Parameters().RightAverage;
}

bool CKordel::SetCrossfallSensorOffset(double r) { return SetSensorOffset(KORDEL_SetCrossfallOffset, &XMLKordel::CrossSlopeOffset, r, false); }
bool CKordel::SetMainfallSensorOffset(double r) { return SetSensorOffset(KORDEL_SetMainfallOffset, &XMLKordel::MainSlopeOffset, r, false); }
bool CKordel::SetBladeMainfallSensorOffset(double r)
{
  return SetSensorOffset(KORDEL_SetBladeMainfallOffset, &XMLKordel::BladeMainSlopeOffset, r, false);
}
bool CKordel::SetRotationSensorOffset(double r) { return SetSensorOffset(KORDEL_SetRotationOffset, &XMLKordel::RotationOffset, r, true); }
double CKordel::CrossfallSensorOffset(bool q) { return GetSensorOffset(KORDEL_SetCrossfallOffset, &XMLKordel::CrossSlopeOffset, q, false); }
double CKordel::MainfallSensorOffset(bool q) { return GetSensorOffset(KORDEL_SetMainfallOffset, &XMLKordel::MainSlopeOffset, q, false); }
double CKordel::BladeMainfallSensorOffset(bool q)
{
  return GetSensorOffset(KORDEL_SetBladeMainfallOffset, &XMLKordel::BladeMainSlopeOffset, q, false);
}
double CKordel::RotationSensorOffset(bool q) { return GetSensorOffset(KORDEL_SetRotationOffset, &XMLKordel::RotationOffset, q, true); }

bool CKordel::SetIMUAlignmentOffset(double offset)
{
  std::vector<std::uint8_t> data;
  kordel::PutF64(data, offset);
  if (!Exchange(KORDEL_SetIMUAlignmentOffset, data.data(), nullptr))
    return false;
  // Kept only once the box has taken it, and in its own atomic instead of the record.
  // IMUAlignmentOffset returns this copy and never asks the box.
  m_imuAlignmentOffset.store(offset);
  return true;
}

double CKordel::IMUAlignmentOffset() const { return m_imuAlignmentOffset.load(); }

bool CKordel::SetSlopeDiffGain(unsigned short gain) { return SetWord(KORDEL_SetSlopeDiffGain, {}, gain); }

// Returns -1 when the box does not answer. This gain has no field of its own in the record to fall
// back on; SetupParameters chooses it from the record's differential gain table.
short CKordel::SlopeDiffGain()
{
  std::uint16_t value = 0;
  return QueryWord(KORDEL_SetSlopeDiffGain, {}, value) ? short(value) : short(-1);
}

bool CKordel::SetLEDRange(unsigned short range) { return SetWord(KORDEL_SetLEDRange, {}, range); }

// 0xFFFF means that the box did not answer; like the slope difference gain, the range is not kept
// in the record.
unsigned short CKordel::LEDRange()
{
  std::uint16_t value = 0;
  return QueryWord(KORDEL_SetLEDRange, {}, value) ? value : 0xFFFF;
}

// Builds the six data bytes of the LED command: side, on or off, and a 32-bit pattern. Clearing
// sends off together with a pattern of 0.
static std::vector<std::uint8_t> LEDData(std::uint8_t side, bool on, unsigned long pattern)
{
  std::vector<std::uint8_t> data{side, std::uint8_t(on ? 1 : 0)};
  kordel::PutU32(data, std::uint32_t(pattern));
  return data;
}

// The vector LEDData returns is a temporary that lives until the end of the full expression, so
// its data() pointer holds for the whole of Exchange. Keeping the pointer in a variable first
// would leave it dangling.
bool CKordel::SetLeftLED(unsigned long p) { return Exchange(KORDEL_SetLED, LEDData(0, true, p).data(), nullptr); }
bool CKordel::ClearLeftLED() { return Exchange(KORDEL_SetLED, LEDData(0, false, 0).data(), nullptr); }
bool CKordel::SetRightLED(unsigned long p) { return Exchange(KORDEL_SetLED, LEDData(1, true, p).data(), nullptr); }
bool CKordel::ClearRightLED() { return Exchange(KORDEL_SetLED, LEDData(1, false, 0).data(), nullptr); }

bool CKordel::SetOptions(DWORD options)
{
  std::vector<std::uint8_t> data;
  kordel::PutU32(data, options);
  return Exchange(KORDEL_SetOptions, data.data(), nullptr);
}

// The options do not come back through the exchange but are read from m_optionByte after it.
// `options` is overwritten even on failure, then with whatever m_optionByte held before, so the
// result has to be checked.
bool CKordel::GetOptions(DWORD& options)
{
  const std::uint8_t zero = 0;
  const bool result = Exchange(KORDEL_GetOptions, &zero, nullptr);
  options = m_optionByte.load();
  return result;
}

void CKordel::SetWorkingWindow(double metres)
{
  // The sign is dropped and the width capped at 65534 mm, one below the query word, so that
  // setting a window can never turn into reading it. -0.25 m is sent as 250, and 70 m as 65534.
  const WORD mm = WORD(std::min(TruncatedMillimetres(std::fabs(metres)), 65534.0));
  {
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.WorkingWindow = mm;
  }
  SetWord(KORDEL_SetWorkingWindow, {}, mm);
}

// The box's word and the record's field are both whole millimetres, so either is divided by 1000.
// An unset record field with no answer from the box comes out as 65.535 m, which SetupParameters
// turns back into 0xFFFF.
double CKordel::WorkingWindow()
{
  std::uint16_t value = 0;
  if (QueryWord(KORDEL_SetWorkingWindow, {}, value))
    return value / 1000.0;
  return Parameters().WorkingWindow / 1000.0;
}

// --- Switch configuration

bool CKordel::SetSwitchConfiguration(SwitchConfiguration configuration)
{
  // Configurations 1 and 2 are the simple switch in its single and dual form, and
  // m_simpleSwitchTypeDual decides which one applies whatever the caller asked for. With the flag
  // set, a request for 1 is recorded and sent as 2. Other configurations pass through unchanged.
  ULONG c = configuration;
  if (m_simpleSwitchTypeDual.load() && c == 1)
    c = 2;
  else if (!m_simpleSwitchTypeDual.load() && c == 2)
    c = 1;
  {
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.SwitchConfiguration = c;
  }
  return SetWord(KORDEL_SetSwitchConfiguration, {}, kordel::SwitchConfigurationBit(c));
}

ULONG CKordel::GetSwitchConfiguration()
{
  std::uint16_t bit = 0;
  if (!QueryWord(KORDEL_SetSwitchConfiguration, {}, bit))
    return Parameters().SwitchConfiguration;
  // When the box holds the form of the simple switch that does not match the flag, it is corrected
  // on the spot by sending the matching one. The matching number is returned only if the box took
  // it; otherwise the caller gets what the box really holds.
  ULONG c = kordel::SwitchConfigurationFromBit(bit);
  const bool dual = m_simpleSwitchTypeDual.load();
  if (dual && c == 1 && SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE_DUAL))
    c = 2;
  else if (!dual && c == 2 && SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE))
    c = 1;
  return c;
}

// --- Valve control modes

void CKordel::SendMode(DWORD mode)
{
  // Sends a mode without recording it in m_valveControlMode. Calibration, switching off and the
  // valve dialog go this way, so the working mode stays known and can be sent again afterwards.
  std::vector<std::uint8_t> data;
  kordel::PutU32(data, mode);
  Exchange(KORDEL_SetValveControlMode, data.data(), nullptr);
}

// Sets the working mode. The side-shift bit 0x2000000 is worked out here from the valve types and
// the record's auto flag, so whatever the caller has in that bit is replaced. With side shift
// possible and on automatic, mode 0x10 goes out as 0x2000010.
bool CKordel::SetValveControlMode(DWORD mode)
{
  if (CanDoSideShift() && GetSideShiftAuto())
    mode |= 0x2000000;
  else
    mode &= ~DWORD(0x2000000);
  // Stored before the exchange and kept even if that fails, so a later SetSideShiftAuto or a saved
  // and restored mode starts from the mode last asked for.
  m_valveControlMode.store(mode);
  std::vector<std::uint8_t> data;
  kordel::PutU32(data, mode);
  return Exchange(KORDEL_SetValveControlMode, data.data(), nullptr);
}

// Switching off sends mode 0 and, with `remember`, saves the working mode first; switching on
// sends the saved mode. Without `remember` an earlier saved mode stays in place and is the one
// sent at the next enable. m_savedMode is shared with the valve dialog, which overwrites it when
// it opens.
void CKordel::EnableValveControlMode(bool enable, bool remember)
{
  if (enable) {
    // The saved mode goes out as it was stored: SendMode does not work out the side-shift bit
    // again, so a change of the auto flag made in between is not in it.
    SendMode(m_savedMode.load());
    return;
  }
  if (remember)
    m_savedMode.store(m_valveControlMode.load());
  SendMode(0);
}

void CKordel::StartCalibration() { SendMode(0x2); }
// The calibration modes for raise, lower and side shift are the 0x2 of StartCalibration plus one
// further bit for the movement and side, for example 0x402 for raising left. None of them touches
// m_valveControlMode or m_savedMode.
void CKordel::StartCalibrationRaise(ValveLocation l) { SendMode(l == VALVE_LEFT ? 0x402 : 0x802); }
void CKordel::StartCalibrationLower(ValveLocation l) { SendMode(l == VALVE_LEFT ? 0x1002 : 0x2002); }
void CKordel::StartCalibrationSideShift(ValveLocation l) { SendMode(l == VALVE_LEFT ? 0x800002 : 0x400002); }
void CKordel::StopCalibration() { SendMode(0); }
void CKordel::DisableValveControl() { SendMode(0); }
void CKordel::StartCalibrationIMUAlign() { SendMode(0x4200000); }
// Ending the IMU alignment clears only 0x4000000 of the two bits its start sent and leaves
// 0x200000 on, whereas StopCalibration sends 0.
void CKordel::StopCalibrationIMUAlign() { SendMode(0x200000); }

// One side with a fitting valve type is enough. An unset type (INT_MAX) matches none of the four,
// so side shift stays off until a type is known.
bool CKordel::CanDoSideShift()
{
  const XMLKordel r = Parameters();
  auto sideShift = [](int t) { return t == 8 || t == 10 || t == 15 || t == 17; };
  return sideShift(r.LeftValveType) || sideShift(r.RightValveType);
}

bool CKordel::GetSideShiftAuto() { return Parameters().SideShiftAutoEnable; }

bool CKordel::SetSideShiftAuto(bool on)
{
  {
    // The flag has to be in the record before SetValveControlMode runs, because that reads it back
    // to set or clear the side-shift bit. Sending the stored mode again is what brings the change
    // to the box.
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.SideShiftAutoEnable = on;
  }
  return SetValveControlMode(m_valveControlMode.load());
}

bool CKordel::ToggleSideShiftAuto() { return SetSideShiftAuto(!GetSideShiftAuto()); }

// Adds the left valve's type to the base class's answer; the right valve is not looked at. If the
// base class reports all-boost, only type 17 passes. In m_razorivMode the type must be 7, 11 or
// 17, and otherwise any remaining type will do.
bool CKordel::ShowBoost()
{
  const int left = Parameters().LeftValveType;
  if (!CValveControlInterface::ShowBoost())
    return false;
  if (CValveControlInterface::AllBoost() && left != 17)
    return false;
  if (!m_razorivMode.load())
    return true;
  return left == 7 || left == 11 || left == 17;
}

bool CKordel::AllBoost() { return CValveControlInterface::AllBoost() && Parameters().LeftValveType == 17; }

// --- Elevation set points

int CKordel::SideOf(SensorMountPoint mount) const
{
  // Returns 0 for left and 1 for right, used both as the index of the per-side arrays and as the
  // selector byte on the wire. Any other mount gives -1, which callers must turn away before
  // casting it to an index.
  if (mount == SMP_BODY_LEFT || mount == SMP_IMPLEMENT_LEFT)
    return 0;
  if (mount == SMP_BODY_RIGHT || mount == SMP_IMPLEMENT_RIGHT)
    return 1;
  return -1;
}

// False when the exchange fails or when the box holds no set point for the side (its no-value
// word); the stored set point is then forgotten rather than kept as a number.
bool CKordel::QuerySetpoint(int side, double& metres)
{
  std::uint16_t value = 0;
  // A failed exchange returns before `metres` and the stored set point are touched. They change
  // only once the box has answered.
  if (!QueryWord(KORDEL_SetElevationSetpoint, {std::uint8_t(side)}, value))
    return false;
  const bool known = !kordel::IsNoValueWord(value);
  // The word is signed millimetres: 0xFC18 is -1000 and becomes -1.0 m. The no-value words have to
  // be sorted out first, since as numbers they would pass for real set points.
  metres = known ? std::int16_t(value) / 1000.0 : kordel::kUnset;
  CSingleLock hold(&m_setpointLock, TRUE);
  m_setpoint[std::size_t(side)] = metres;
  return known;
}

// Sends a set point as signed whole millimetres: 1.5 m goes out as 1500 and -1.5 m as 0xFA24. It
// does not write m_setpoint; a caller that wants the stored value to follow has to set it, as
// SetElevationOffsetDirect does.
bool CKordel::SendSetpoint(int side, double metres)
{
  const double mm = TruncatedMillimetres(metres);
  // The test comes after the scaling, so it also catches a finite length that overflowed when
  // multiplied by 1000. Casting a value that is not finite would be undefined.
  if (!std::isfinite(mm))
    return false;
  return SetWord(KORDEL_SetElevationSetpoint, {std::uint8_t(side)},
                 std::uint16_t(std::int16_t(std::clamp(mm, -32768.0, 32767.0))));
}

double CKordel::ElevationSetpoint(SensorMountPoint mount)
{
  const int side = SideOf(mount);
  if (side < 0)
    return kordel::kUnset;
  double stored;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    stored = m_setpoint[std::size_t(side)];
  }
  // The box is asked only while no set point is stored. QuerySetpoint writes its answer into
  // `stored` and into m_setpoint, so the next call is answered without an exchange.
  if (kordel::IsUnset(stored) && !QuerySetpoint(side, stored))
    return kordel::kUnset;
  return stored;
}

// Ties the box's set point to an outside elevation by the offset between them. With `apply` false
// the offset is learned afresh and nothing is sent; with `apply` true the kept offset, or one
// learned now if there is none, is added and the sum sent. Example: set point 1.200 m at elevation
// 100.000 gives -98.800, and applying 100.050 then sends 1.250 m.
bool CKordel::SetElevationOffset(SensorMountPoint mount, double elevation, bool apply)
{
  const int side = SideOf(mount);
  if (side < 0)
    return false;
  double offset;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    // The old offset is dropped before the box is asked, so if that query fails no offset from an
    // earlier learning remains in use.
    if (!apply)
      m_elevationOffset[std::size_t(side)] = kordel::kUnset;
    offset = m_elevationOffset[std::size_t(side)];
  }
  if (kordel::IsUnset(offset)) {
    double setpoint = 0.0;
    // The lock was released above because QuerySetpoint exchanges with the box and takes the same
    // lock itself.
    if (!QuerySetpoint(side, setpoint))
      return false;
    offset = setpoint - elevation;
    CSingleLock hold(&m_setpointLock, TRUE);
    m_elevationOffset[std::size_t(side)] = offset;
  }
  if (!apply)
    return true;
  return SendSetpoint(side, elevation + offset);
}

// Despite its name this returns an elevation: the box's present set point taken back through the
// kept offset. With the offset -98.800 and a set point of 1.250 m it gives 100.050, the reverse of
// SetElevationOffset. Without an offset it returns kUnset and asks the box nothing.
double CKordel::ElevationOffset(SensorMountPoint mount)
{
  const int side = SideOf(mount);
  if (side < 0)
    return kordel::kUnset;
  double offset;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    offset = m_elevationOffset[std::size_t(side)];
  }
  if (kordel::IsUnset(offset))
    return kordel::kUnset;
  {
    CSingleLock hold(&m_dataLock, TRUE);
    // Reading has a side effect: the side's mast-limit flag is cleared. That happens before the
    // query and so holds even if the query fails, but not when no offset is kept.
    m_sensorData.flags &= ~(side == 0 ? KORDEL_LeftMastLimit : KORDEL_RightMastLimit);
  }
  double setpoint = 0.0;
  if (!QuerySetpoint(side, setpoint))
    return kordel::kUnset;
  return setpoint - offset;
}

bool CKordel::SetElevationOffsetDirect(SensorMountPoint mount, double setPoint)
{
  const int side = SideOf(mount);
  if (side < 0)
    return false;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    // The set point given is already in the box's own terms, so the learned offset no longer fits
    // and is dropped; the next SetElevationOffset learns a new one. Both fields change under one
    // lock, and stay changed if the sending fails.
    m_elevationOffset[std::size_t(side)] = kordel::kUnset;
    m_setpoint[std::size_t(side)] = setPoint;
  }
  return SendSetpoint(side, setPoint);
}

double CKordel::SetElevationOnGrade(SensorMountPoint mount, double elevation)
{
  const int side = SideOf(mount);
  if (side < 0)
    return kordel::kUnset;
  double offset;
  {
    CSingleLock hold(&m_setpointLock, TRUE);
    offset = m_elevationOffset[std::size_t(side)];
  }
  if (kordel::IsUnset(offset)) {
    // With no offset kept, one is derived from the box's set point for this call alone. Asking
    // through QueryWord and not QuerySetpoint leaves m_setpoint as it was, and m_elevationOffset
    // is not written either.
    std::uint16_t value = 0;
    if (!QueryWord(KORDEL_SetElevationSetpoint, {std::uint8_t(side)}, value) || kordel::IsNoValueWord(value))
      return kordel::kUnset;
    offset = std::int16_t(value) / 1000.0 - elevation;
  }
  return elevation - offset;
}

bool CKordel::DoMatch(SensorMountPoint mount)
{
  const int side = SideOf(mount);
  if (side < 0)
    return false;
  double elevation;
  {
    // The elevation is copied out under the data lock, which is released before the exchange in
    // SendSetpoint.
    CSingleLock hold(&m_dataLock, TRUE);
    elevation = side == 0 ? m_sensorData.leftElevation : m_sensorData.rightElevation;
  }
  if (kordel::IsUnset(elevation))
    return false;
  // The set point sent is the measured elevation with its sign turned: a measured 0.250 m is sent
  // as -250.
  return SendSetpoint(side, -elevation);
}

bool CKordel::OffsetSetPoint(SensorMountPoint mount, double delta)
{
  const int side = SideOf(mount);
  if (side < 0)
    return false;
  // A zero step counts as done and costs no exchange, so true here does not show that the box is
  // reachable.
  if (delta == 0.0)
    return true;
  double setpoint = 0.0;
  // The step is added to what the box holds now and not to the stored set point, which may be
  // older. If the box has no set point for the side, there is nothing to step from and the call
  // fails.
  if (!QuerySetpoint(side, setpoint))
    return false;
  return SendSetpoint(side, setpoint + delta);
}

bool CKordel::SetLaserElevation(SensorMountPoint mount, double elevation)
{
  const int side = SideOf(mount);
  if (side < 0)
    return false;
  // Encoded and limited as in SendSetpoint but sent under its own command; nothing of it is kept
  // in the driver.
  const double mm = TruncatedMillimetres(elevation);
  if (!std::isfinite(mm))
    return false;
  return SetWord(KORDEL_SetLaserElevation, {std::uint8_t(side)},
                 std::uint16_t(std::int16_t(std::clamp(mm, -32768.0, 32767.0))));
}

// --- Zodivo pipe, serial port one, machine options

bool CKordel::OpenZodivoPipe(unsigned long baud) { return SetWord(KORDEL_OpenZodivoPipe, {}, kordel::BaudCode(baud, false)); }
bool CKordel::CloseZodivoPipe() { return Exchange(KORDEL_CloseZodivoPipe, nullptr, nullptr); }
bool CKordel::ChangeSerialOneBaud(unsigned long baud)
{
  return SetWord(KORDEL_ChangeSerialOneBaud, {}, kordel::BaudCode(baud, true));
}

void CKordel::SetZodivoMode(bool on)
{
  // Commands go out only when the wanted state differs from m_zodivoPipeOpen. Port one is set to
  // 38400 before the pipe opens at the same rate. The results are not looked at, so m_zodivoMode
  // records the wish and m_zodivoPipeOpen the state of the pipe.
  if (on && !m_zodivoPipeOpen.load()) {
    ChangeSerialOneBaud(38400);
    OpenZodivoPipe(38400);
  } else if (!on && m_zodivoPipeOpen.load()) {
    CloseZodivoPipe();
  }
  m_zodivoMode.store(on);
}

bool CKordel::GetMachineOptions(int& a, int& b, int& c)
{
  // Only `a` is cleared up front; if no answer arrives in time, `b` and `c` keep what the caller
  // had in them.
  a = 0;
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The event has to be in place before the request goes out, or a quick answer would find nothing
  // to signal and the wait would run to its full time. There is room for one event, so calls must
  // not overlap.
  m_machineOptionsEvent.store(event);
  SendFireAndForget(KORDEL_GetMachineOptions, {});
  const bool arrived = ::WaitForSingleObject(event, m_timing.machineOptionsWait) == WAIT_OBJECT_0;
  {
    // The pointer is taken back before the handle is closed. As the read thread signals under the
    // same lock, it cannot be using the event once this block has ended.
    CSingleLock hold(&m_dataLock, TRUE); // the read thread sets the event under this lock
    m_machineOptionsEvent.store(nullptr);
  }
  ::CloseHandle(event);
  if (!arrived)
    return false;
  CSingleLock hold(&m_dataLock, TRUE);
  // The answer's bytes are picked by position: 6 for `a`, 0 for `b`, and 2 and 3 as a word, low
  // byte first, for `c`. Bytes 0x34 and 0x12 there give 0x1234.
  a = m_machineOptions[6];
  b = m_machineOptions[0];
  c = kordel::U16(&m_machineOptions[2]);
  return true;
}

// --- The machine file

void CKordel::ApplyRecordDefaults(XMLKordel& r) const
{
  // Only fields that still hold their unset marker are filled, and the marker differs by type:
  // INT_MAX for the valve types, 0xFFFFFFFF for the switch configuration and the text "Undefined"
  // for the connection. What the machine file gave is left alone.
  if (r.LeftValveType == INT_MAX)
    r.LeftValveType = m_defaultValveType.load();
  if (r.RightValveType == INT_MAX)
    r.RightValveType = m_defaultValveType.load();
  if (r.SwitchConfiguration == 0xFFFFFFFFu)
    r.SwitchConfiguration = DWORD(m_defaultSwitchConfiguration.load());
  if (r.Comms.ConnectionType == L"Undefined")
    DefaultComms(r.Comms);
}

void CKordel::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLKordel record;
  // With no record in the file the driver keeps the one it has, with the gaps filled, and leaves
  // the link alone.
  if (!file.ExtractRecord(record)) {
    CSingleLock hold(&m_recordLock, TRUE);
    ApplyRecordDefaults(m_record);
    return;
  }
  ApplyRecordDefaults(record);
  // An open link is restarted only if the connection settings changed. A disconnected driver just
  // takes the record over and is not connected by it.
  if (ControlCommsState() == COMMS_DISCONNECTED || record.Comms == Parameters().Comms) {
    SetParameters(record);
    return;
  }
  // The link is closed while the old settings are still in the record and opened once the new ones
  // are, so each step works with the connection it belongs to.
  CloseComms();
  SetParameters(record);
  OpenComms();
}

void CKordel::BuildXML(CXMLMachineFile& file) { file.ModifyRecord(Parameters(), true); }

// --- Reconciling the record with the box

void CKordel::SetupParameters()
{
  struct WordStep {
    WORD XMLKordel::*field;
    bool (CKordel::*set)(WORD);
    WORD (CKordel::*get)();
  };
  // Settles one word setting between record and box: a value in the record is sent to the box,
  // while 0xFFFF means the record has none and the box's is fetched into it. False means only that
  // m_stop was set; a failed exchange does not end the run. The getters fall back on the record,
  // so a failed read returns 0xFFFF and is not marked as a change.
  auto step = [this](WORD XMLKordel::*field, auto set, auto get) {
    if (m_stop.load())
      return false;
    const WORD value = Parameters().*field;
    if (value == 0xFFFF) {
      const WORD got = get();
      {
        // Taken for the store alone, since get() exchanges with the box and may itself take the
        // record lock.
        CSingleLock hold(&m_recordLock, TRUE);
        m_record.*field = got;
      }
      if (got != 0xFFFF)
        m_parametersModified.store(true);
    } else {
      set(value);
    }
    return true;
  };
  // Adapts setters and getters that take a side to what `step` calls, by fixing the side in the
  // lambdas. `plain` does the same for those without one.
  auto located = [this, &step](WORD XMLKordel::*field, ValveLocation l, auto set, auto get) {
    return step(field, [this, l, set](WORD v) { return (this->*set)(l, v); }, [this, l, get] { return (this->*get)(l); });
  };
  auto plain = [this, &step](WORD XMLKordel::*field, bool (CKordel::*set)(WORD), WORD (CKordel::*get)()) {
    return step(field, [this, set](WORD v) { return (this->*set)(v); }, [this, get] { return (this->*get)(); });
  };
  using K = CKordel;
  using X = XMLKordel;
  // The settings run in the order written, and the first false ends the whole reconciliation. As
  // `step` gives false only on a stop request, no setting is skipped because another failed.
  if (!located(&X::LeftSideShiftValveOffset, VALVE_LEFT, &K::SetSideShiftValveOffset, &K::SideShiftValveOffset) ||
      !located(&X::RightSideShiftValveOffset, VALVE_RIGHT, &K::SetSideShiftValveOffset, &K::SideShiftValveOffset) ||
      !located(&X::LeftSideShiftValveGain, VALVE_LEFT, &K::SetSideShiftValveGain, &K::SideShiftValveGain) ||
      !located(&X::RightSideShiftValveGain, VALVE_RIGHT, &K::SetSideShiftValveGain, &K::SideShiftValveGain) ||
      !located(&X::LeftRaiseElevationValveOffset, VALVE_LEFT, &K::SetRaiseElevationValveOffset, &K::RaiseElevationValveOffset) ||
      !located(&X::LeftLowerElevationValveOffset, VALVE_LEFT, &K::SetLowerElevationValveOffset, &K::LowerElevationValveOffset) ||
      !located(&X::RightRaiseElevationValveOffset, VALVE_RIGHT, &K::SetRaiseElevationValveOffset, &K::RaiseElevationValveOffset) ||
      !located(&X::RightLowerElevationValveOffset, VALVE_RIGHT, &K::SetLowerElevationValveOffset, &K::LowerElevationValveOffset) ||
      !plain(&X::RaiseElevationValveGain, &K::SetRaiseElevationValveGain, &K::RaiseElevationValveGain) ||
      !plain(&X::LowerElevationValveGain, &K::SetLowerElevationValveGain, &K::LowerElevationValveGain) ||
      !plain(&X::SlopeValveGain, &K::SetSlopeValveGain, &K::SlopeValveGain))
    return;
  // Copied after the steps above, so a slope gain just fetched from the box counts here too. Both
  // ends of a range are included and the first range that fits wins; if none does, no gain is
  // sent.
  const XMLKordel r = Parameters();
  if (r.SlopeValveGain != 0xFFFF)
    for (const DifferentialGainEntry& entry : r.DifferentialGain)
      if (entry.RangeStart <= r.SlopeValveGain && r.SlopeValveGain <= entry.RangeEnd) {
        SetSlopeDiffGain(WORD(entry.Gain));
        break;
      }
  for (ValveLocation l : {VALVE_LEFT, VALVE_RIGHT}) {
    if (m_stop.load())
      return;
    ValveSettings v;
    GetValveSettings(l, v, false);
    // One command carries all the settings of a valve, so a single missing field means the box is
    // asked for the set instead of being sent one. INT_MAX cut to a byte would reach the box as
    // 255.
    const bool unset = v.valveType == INT_MAX || v.outputDirection == INT_MAX || v.driveFrequency == INT_MAX ||
                       v.level == 0xFFFF || v.ditherFrequency == INT_MAX || v.current == INT_MAX ||
                       v.percentage == INT_MAX;
    if (!unset) {
      SetValveSettings(l, v);
    } else if (GetValveSettings(l, v, true)) {
      m_parametersModified.store(true);
    }
  }
  if (!plain(&X::JoystickElevNull, &K::SetJoystickElevNull, &K::JoystickElevNull) ||
      !plain(&X::JoystickTiltNull, &K::SetJoystickTiltNull, &K::JoystickTiltNull) ||
      !plain(&X::ElevationDeadband, &K::SetElevationDeadband, &K::ElevationDeadband) ||
      !plain(&X::SmartLink, &K::SetSmartLink, &K::SmartLink) ||
      !plain(&X::BladeTimeConstant, &K::SetBladeTimeConstant, &K::BladeTimeConstant) ||
      !plain(&X::MainfallCutout, &K::SetMainfallCutOut, &K::MainfallCutOut))
    return;
  struct Boost {
    WORD X::*field;
    int command;
    bool (K::*set)(unsigned short);
    unsigned short (K::*get)();
  };
  const Boost boosts[] = {
      {&X::ValveBoostAmplitude, KORDEL_SetValveBoostAmplitude, &K::SetValveBoostAmplitude, &K::ValveBoostAmplitude},
      {&X::ValveBoostDuration, KORDEL_SetValveBoostDuration, &K::SetValveBoostDuration, &K::ValveBoostDuration},
      {&X::ValveBoostAmplitudeSlope, KORDEL_SetValveBoostAmplitudeSlope, &K::SetValveBoostAmplitudeSlope,
       &K::ValveBoostAmplitudeSlope},
      {&X::ValveBoostDurationSlope, KORDEL_SetValveBoostDurationSlope, &K::SetValveBoostDurationSlope,
       &K::ValveBoostDurationSlope}};
  for (const Boost& b : boosts) {
    if (m_stop.load())
      return;
    // The base class is asked here, so the tests CKordel::ShowBoost adds on the left valve are not
    // applied. When boost is not offered the box gets 0 but the record keeps its value, which is
    // sent again in a later run where boost is offered.
    if (!CValveControlInterface::ShowBoost())
      SetWord(b.command, {}, 0);
    else
      step(b.field, [this, &b](WORD v) { return (this->*b.set)(v); }, [this, &b] { return (this->*b.get)(); });
  }
  if (!step(&X::BoostRaiseOnly, [this](WORD v) { return SetBoostRaiseOnly(v); }, [this] { return BoostRaiseOnly(); }))
    return;
  if (m_stop.load())
    return;
  if (Parameters().SwitchConfiguration != 0xFFFFFFFFu) {
    SetSwitchConfiguration(SwitchConfiguration(Parameters().SwitchConfiguration));
  } else {
    const ULONG c = GetSwitchConfiguration();
    CSingleLock hold(&m_recordLock, TRUE);
    m_record.SwitchConfiguration = c;
    m_parametersModified.store(true);
  }
  // `unset` is the value that means the record has nothing to send. For three offsets that is 0.0,
  // so a zero there never overwrites the box's own; for the blade main slope it is kUnset, so a
  // zero is a real setting and is sent.
  struct Offset {
    double X::*field;
    double unset;
    bool (K::*set)(double);
    double (K::*get)(bool);
  };
  const Offset offsets[] = {
      {&X::CrossSlopeOffset, 0.0, &K::SetCrossfallSensorOffset, &K::CrossfallSensorOffset},
      {&X::MainSlopeOffset, 0.0, &K::SetMainfallSensorOffset, &K::MainfallSensorOffset},
      {&X::RotationOffset, 0.0, &K::SetRotationSensorOffset, &K::RotationSensorOffset},
      {&X::BladeMainSlopeOffset, kordel::kUnset, &K::SetBladeMainfallSensorOffset, &K::BladeMainfallSensorOffset}};
  for (const Offset& o : offsets) {
    if (m_stop.load())
      return;
    const double value = Parameters().*o.field;
    // kUnset also counts as missing for the offsets whose marker is 0.0, which keeps it from being
    // sent to the box as an offset of practically nothing.
    if (value == o.unset || (o.unset == 0.0 && kordel::IsUnset(value))) {
      const double got = (this->*o.get)(true);
      {
        CSingleLock hold(&m_recordLock, TRUE);
        m_record.*o.field = got;
      }
      // A query that failed also gives 0.0, so only another value shows that something was learned
      // from the box.
      if (got != 0.0)
        m_parametersModified.store(true);
    } else {
      (this->*o.set)(value);
    }
  }
  for (int side : {0, 1}) {
    if (m_stop.load())
      return;
    // Done by hand because the average getters take a query flag and so do not fit the pointer
    // type of `plain`; the rule is the one in `step`.
    WORD X::*field = side == 0 ? &X::LeftAverage : &X::RightAverage;
    const WORD value = Parameters().*field;
    if (value == 0xFFFF) {
      const WORD got = side == 0 ? LeftAverage(true) : RightAverage(true);
      {
        CSingleLock hold(&m_recordLock, TRUE);
        m_record.*field = got;
      }
      if (got != 0xFFFF)
        m_parametersModified.store(true);
    } else {
      side == 0 ? SetLeftAverage(value) : SetRightAverage(value);
    }
  }
  if (m_stop.load())
    return;
  if (Parameters().WorkingWindow == 0xFFFF) {
    const double metres = WorkingWindow();
    // Rounded and not truncated, so that the division by 1000 in WorkingWindow is undone exactly:
    // 1001 mm comes back as 1001. If the box did not answer, 65.535 m turns into 0xFFFF again and
    // is not marked as a change.
    const WORD mm = WORD(std::lround(metres * 1000.0));
    {
      CSingleLock hold(&m_recordLock, TRUE);
      m_record.WorkingWindow = mm;
    }
    if (mm != 0xFFFF)
      m_parametersModified.store(true);
  } else {
    // The record's millimetres go to the box as they are: divided into metres and truncated
    // back, 1001 came out as 1000 and replaced the record's value.
    SetWord(KORDEL_SetWorkingWindow, {}, Parameters().WorkingWindow);
  }
}

// --- Menu and valve dialog

int CKordel::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // The id is taken and firstId + 1 returned even when no item is added, so the numbering of the
  // menus that follow does not depend on whether this one is shown.
  m_menuId.store(UINT(firstId));
  if (m_showValveOffsetsMenu.load() && !m_razorivMode.load()) {
    MenuTree item;
    item.commandId = UINT(firstId);
    item.text.LoadString(15141);
    item.bitmapId = 15098;
    menus.push_back(item);
  }
  return firstId + 1;
}

bool CKordel::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  // A request is refused if it is for another menu item or brings no place for the dialog. Each
  // one accepted has to be followed by EndMenuRequest, which gives the valves their mode back and
  // deletes the dialogs.
  if (id != m_menuId.load() || !dialog)
    return false;
  *dialog = GetValveDialog();
  return true;
}

bool CKordel::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != m_menuId.load())
    return false;
  // `changed` is only ever set, never cleared, so a change noted by the caller before this stays
  // noted. The dialogs are put away whatever the result was.
  if (result == 1)
    changed = true;
  FinishedValveDialog();
  return true;
}

CValveOffsetsDlg* CKordel::GetValveDialog()
{
  if (CommsIsOpen()) {
    // The working mode is saved and mode 0 sent, so valve control rests while the dialog is in
    // use; FinishedValveDialog sends the saved mode back. With the link closed neither happens.
    m_savedMode.store(m_valveControlMode.load());
    SendMode(0);
  }
  // Dialogs left from an earlier request are deleted first; deleting null does nothing, which
  // covers the first call. The driver owns both new ones, so the caller may use the returned
  // pointer only until FinishedValveDialog and must not delete it.
  delete m_valveAdvancedDlg;
  delete m_valveOffsetsDlg;
  m_valveOffsetsDlg = new CValveOffsetsDlg(false, Averaging(), AllowElevation(), AllowSlope(), nullptr, 0);
  m_valveOffsetsDlg->SetValveInterface(this);
  m_valveAdvancedDlg = new CValveAdvancedMoreDlg(this, m_razorivMode.load(), m_simpleSwitchTypeDual.load());
  m_valveOffsetsDlg->SetAdvancedDialog(m_valveAdvancedDlg);
  return m_valveOffsetsDlg;
}

void CKordel::FinishedValveDialog()
{
  if (CommsIsOpen())
    SendMode(m_savedMode.load());
  delete m_valveAdvancedDlg;
  delete m_valveOffsetsDlg;
  // Set to null so that the next GetValveDialog, or a second call here, does not delete the same
  // dialogs again.
  m_valveAdvancedDlg = nullptr;
  m_valveOffsetsDlg = nullptr;
}
