/*
 * Logs the calls handled here on two test controllers, so that a test can check them afterwards.
 * RecordingController keeps each send as a Send struct, and RecordingValveController keeps each
 * call as text such as "SetElevationDeadband(7)". A valve setter logs its call first and then
 * writes a public field, which the matching getter returns after logging its own call. Each log
 * has its own mutex, which guards the log alone and not those fields. Queries hand out copies, so
 * a test can walk a result while calls still arrive.
 */
#include "RecordingController.h"

#include <string>

namespace implementtest {

// The logged overrides below all append through here, so the order of the list is the order in
// which the callers got the lock.
void RecordingController::Record(Send send)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sends.push_back(send);
}

std::vector<Send> RecordingController::Sends() const
{
  // The returned copy is made before the lock is released, so no send can arrive halfway through
  // it.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sends;
}

// Filtering keeps the order within the kind but drops the place among the other sends; use the
// full list to check how kinds interleave.
std::vector<Send> RecordingController::Sends(Send::Kind kind) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Send> out;
  for (const Send& send : m_sends)
    if (send.kind == kind)
      out.push_back(send);
  return out;
}

std::size_t RecordingController::Count() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sends.size();
}

void RecordingController::Clear()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sends.clear();
}

void RecordingController::SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag)
{
  Record({Send::CrossSlope, position, slope, flag});
}

void RecordingController::SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag)
{
  Record({Send::MainSlope, position, slope, flag});
}

void RecordingController::SetImplementElevation(ImplementControlPosition position, double elevation, bool flag)
{
  Record({Send::Elevation, position, elevation, flag});
}

// The health state travels in the flag, and the value stays 0.0 so that whole-struct comparison
// works.
void RecordingController::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  Record({Send::SensorOK, position, 0.0, ok});
}

void RecordingController::SetStopped(bool stopped)
{
  // A stop belongs to no position, so it carries -1, the same as the default of Send.
  Record({Send::Stopped, -1, 0.0, stopped});
}

void RecordingController::SendElevationData()
{
  // Only the kind is given; the rest takes the defaults of Send (-1, 0.0, false), so the entry
  // equals a Send built from the kind alone.
  Record({Send::ElevationData});
}

void RecordingController::SendSecondaryElevationData()
{
  Record({Send::SecondaryElevationData});
}

void RecordingController::Send2DSetpoint()
{
  Record({Send::Setpoint2D});
}


// ----- The valve controller -----

void RecordingValveController::Record(std::string call)
{
  std::lock_guard<std::mutex> lock(m_callMutex);
  m_calls.push_back(std::move(call));
}

std::vector<std::string> RecordingValveController::Calls() const
{
  std::lock_guard<std::mutex> lock(m_callMutex);
  return m_calls;
}

// The whole text before the parenthesis must match, not just a prefix: asking for
// "StartCalibration" finds "StartCalibration()" but skips "StartCalibrationRaise(0)".
std::vector<std::string> RecordingValveController::Calls(const std::string& name) const
{
  std::lock_guard<std::mutex> lock(m_callMutex);
  std::vector<std::string> out;
  for (const std::string& call : m_calls)
    if (call.compare(0, call.find('('), name) == 0)
      out.push_back(call);
  return out;
}

void RecordingValveController::Clear()
{
  std::lock_guard<std::mutex> lock(m_callMutex);
  m_calls.clear();
}

namespace {
// Joins the values with commas and no spaces: {1, 250} gives "1,250" and an empty list gives "".
// An empty text marks the first value, which works because a printed number is never empty.
std::string Args(std::initializer_list<long long> values)
{
  std::string text;
  for (long long value : values)
    text += (text.empty() ? "" : ",") + std::to_string(value);
  return text;
}
// The parentheses are written even without arguments, as in "StopCalibration()", because the
// lookup by name cuts the text at the first one.
std::string Call(const char* name, std::initializer_list<long long> values = {})
{
  return std::string(name) + "(" + Args(values) + ")";
}
} // namespace

// This plain pair shares raiseOffset with the raise pair. After an offset of 250 for location 1,
// RaiseElevationValveOffset answers 250 there too, while the lower offset is untouched.
bool RecordingValveController::SetElevationValveOffset(ValveLocation location, WORD offset)
{
  Record(Call("SetElevationValveOffset", {location, offset}));
  // The mask keeps the index inside the two-element array whatever the location's value is: 0 and
  // 2 both reach slot 0. The log keeps the unmasked number.
  raiseOffset[location & 1] = offset;
  return true;
}
WORD RecordingValveController::ElevationValveOffset(ValveLocation location)
{
  Record(Call("ElevationValveOffset", {location}));
  return raiseOffset[location & 1];
}
bool RecordingValveController::SetRaiseElevationValveOffset(ValveLocation location, WORD offset)
{
  Record(Call("SetRaiseElevationValveOffset", {location, offset}));
  raiseOffset[location & 1] = offset;
  return true;
}
WORD RecordingValveController::RaiseElevationValveOffset(ValveLocation location)
{
  Record(Call("RaiseElevationValveOffset", {location}));
  return raiseOffset[location & 1];
}
// The lower offsets have an array of their own, so a test can tell a lower write from a raise
// write by the stored values as well as by the log.
bool RecordingValveController::SetLowerElevationValveOffset(ValveLocation location, WORD offset)
{
  Record(Call("SetLowerElevationValveOffset", {location, offset}));
  lowerOffset[location & 1] = offset;
  return true;
}
WORD RecordingValveController::LowerElevationValveOffset(ValveLocation location)
{
  Record(Call("LowerElevationValveOffset", {location}));
  return lowerOffset[location & 1];
}
bool RecordingValveController::SetSideShiftValveOffset(ValveLocation location, WORD offset)
{
  Record(Call("SetSideShiftValveOffset", {location, offset}));
  sideShiftOffset[location & 1] = offset;
  return true;
}
WORD RecordingValveController::SideShiftValveOffset(ValveLocation location)
{
  Record(Call("SideShiftValveOffset", {location}));
  return sideShiftOffset[location & 1];
}
bool RecordingValveController::SetSideShiftValveGain(ValveLocation location, WORD gain)
{
  Record(Call("SetSideShiftValveGain", {location, gain}));
  sideShiftGain[location & 1] = gain;
  return true;
}
WORD RecordingValveController::SideShiftValveGain(ValveLocation location)
{
  Record(Call("SideShiftValveGain", {location}));
  return sideShiftGain[location & 1];
}
// There is one deadband for both locations, so the logged text has a single argument.
bool RecordingValveController::SetElevationDeadband(WORD deadband)
{
  Record(Call("SetElevationDeadband", {deadband}));
  elevationDeadband = deadband;
  return true;
}
WORD RecordingValveController::ElevationDeadband()
{
  Record(Call("ElevationDeadband"));
  return elevationDeadband;
}
bool RecordingValveController::SetSideShiftDeadband(WORD deadband)
{
  Record(Call("SetSideShiftDeadband", {deadband}));
  sideShiftDeadband = deadband;
  return true;
}
WORD RecordingValveController::SideShiftDeadband()
{
  Record(Call("SideShiftDeadband"));
  return sideShiftDeadband;
}
bool RecordingValveController::SetValveSettings(ValveLocation location, const ValveSettings& s)
{
  // The order of the arguments is fixed here: location first, then the seven settings. A test that
  // compares the text depends on it.
  Record(Call("SetValveSettings", {location, s.valveType, s.outputDirection, s.driveFrequency, s.level,
                                   s.ditherFrequency, s.current, s.percentage}));
  // One copy serves every location, so the last write wins and is read back for the other location
  // too.
  valveSettings = s;
  return true;
}
bool RecordingValveController::GetValveSettings(ValveLocation location, ValveSettings& settings, bool fromController)
{
  // The source flag is only logged, as 0 or 1; the answer is the stored copy either way.
  Record(Call("GetValveSettings", {location, fromController}));
  settings = valveSettings;
  return true;
}
void RecordingValveController::EnableValveControlMode(bool on, bool flag)
{
  // Changes no state. With on true and flag false the entry reads "EnableValveControlMode(1,0)".
  Record(Call("EnableValveControlMode", {on, flag}));
}
// The calibration calls only leave entries, so their order in the log is what shows that a start
// was followed by its stop.
void RecordingValveController::StartCalibration()
{
  Record(Call("StartCalibration"));
}
void RecordingValveController::StartCalibrationRaise(ValveLocation location)
{
  Record(Call("StartCalibrationRaise", {location}));
}
void RecordingValveController::StartCalibrationLower(ValveLocation location)
{
  Record(Call("StartCalibrationLower", {location}));
}
void RecordingValveController::StartCalibrationSideShift(ValveLocation location)
{
  Record(Call("StartCalibrationSideShift", {location}));
}
void RecordingValveController::StopCalibration()
{
  Record(Call("StopCalibration"));
}
void RecordingValveController::DisableValveControl()
{
  Record(Call("DisableValveControl"));
}
bool RecordingValveController::SetJoystickElevNull(WORD value)
{
  Record(Call("SetJoystickElevNull", {value}));
  joystickElevNull = value;
  return true;
}
WORD RecordingValveController::JoystickElevNull()
{
  Record(Call("JoystickElevNull"));
  return joystickElevNull;
}
bool RecordingValveController::SetJoystickTiltNull(WORD value)
{
  Record(Call("SetJoystickTiltNull", {value}));
  joystickTiltNull = value;
  return true;
}
WORD RecordingValveController::JoystickTiltNull()
{
  Record(Call("JoystickTiltNull"));
  return joystickTiltNull;
}
// The result says that the call was taken, not what the new state is. GetSideShiftAuto tells the
// state, at the price of one more log entry.
bool RecordingValveController::ToggleSideShiftAuto()
{
  Record(Call("ToggleSideShiftAuto"));
  sideShiftAuto = !sideShiftAuto;
  return true;
}
bool RecordingValveController::GetSideShiftAuto()
{
  Record(Call("GetSideShiftAuto"));
  return sideShiftAuto;
}
bool RecordingValveController::SetSwitchConfiguration(SwitchConfiguration configuration)
{
  // The configuration is logged as its decimal number, not by its enumerator name.
  Record(Call("SetSwitchConfiguration", {static_cast<long long>(configuration)}));
  switchConfiguration = configuration;
  return true;
}
ULONG RecordingValveController::GetSwitchConfiguration()
{
  Record(Call("GetSwitchConfiguration"));
  return switchConfiguration;
}
bool RecordingValveController::SetLeftLED(unsigned long pattern)
{
  // Braces refuse a narrowing conversion, and a 64-bit unsigned long does not fit long long, hence
  // the cast. The pattern is kept only in the log; no field holds it.
  Record(Call("SetLeftLED", {static_cast<long long>(pattern)}));
  return true;
}
bool RecordingValveController::ClearLeftLED()
{
  Record(Call("ClearLeftLED"));
  return true;
}
bool RecordingValveController::SetRightLED(unsigned long pattern)
{
  Record(Call("SetRightLED", {static_cast<long long>(pattern)}));
  return true;
}
bool RecordingValveController::ClearRightLED()
{
  Record(Call("ClearRightLED"));
  return true;
}
// Leaves the stored settings as they are, so values written earlier are still answered after a
// reset.
bool RecordingValveController::ResetEEPROM()
{
  Record(Call("ResetEEPROM"));
  return true;
}
bool RecordingValveController::SetSmartLink(unsigned short value)
{
  Record(Call("SetSmartLink", {value}));
  smartLink = value;
  return true;
}
bool RecordingValveController::SetBladeTimeConstant(unsigned short value)
{
  Record(Call("SetBladeTimeConstant", {value}));
  bladeTimeConstant = value;
  return true;
}
bool RecordingValveController::SetMainfallCutOut(unsigned short value)
{
  Record(Call("SetMainfallCutOut", {value}));
  mainfallCutOut = value;
  return true;
}
// Reads are logged like writes, so a test that compares the full list must count them or call
// Clear first.
unsigned short RecordingValveController::SmartLink()
{
  Record(Call("SmartLink"));
  return smartLink;
}
unsigned short RecordingValveController::BladeTimeConstant()
{
  Record(Call("BladeTimeConstant"));
  return bladeTimeConstant;
}
unsigned short RecordingValveController::MainfallCutOut()
{
  Record(Call("MainfallCutOut"));
  return mainfallCutOut;
}

} // namespace implementtest
