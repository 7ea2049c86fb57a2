/*
 * Drives a trencher's valves over CAN and turns its status frames into switch records. An
 * elevation or cross-track error becomes a flow rate and a direction mode, which WriteOutput puts
 * in the matching frame and sends at once. In the other direction HandlePacket decodes the status
 * bytes into inputs, and SwitchUpdate turns those into the states and press counts that the switch
 * methods hand out, unless an external switch box answers instead. Calibration can put a fixed
 * flow in place of the computed elevation flow. Output settings sit under the state lock, switch
 * records under the switch lock.
 */
#include "dovrel/machine_controllers/Trencor.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/machine_controllers/TrencorDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <cmath>
#include <cstring>

namespace {

// Errors smaller than this send no flow.
constexpr double kTinyError = 0.001;
// How far beyond the steering deadband an error must go to release the deadband latch.
constexpr double kDeadbandRelease = 0.0005;

constexpr BYTE kModeUp = 2;   // positive error: raise, or steer to the one side
constexpr BYTE kModeDown = 1; // negative error

// The valve offsets and gains are kept as doubles; the interface hands out whole numbers.
WORD Truncated(double value)
{
  // Values outside the 16-bit range are held at its ends: -5 gives 0 and 70000 gives 65535.
  return static_cast<WORD>(controller_values::ClampedInt(value, 0, 0xFFFF));
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The record defaults this controller starts from; its two working windows have defaults of
// their own (the record's neutral 0 would switch the checks off).
XMLTrencor RecordDefaults()
{
  XMLTrencor record;
  record.ElevationWorkingWindow = 0.2;
  record.SteeringWorkingWindow = 1.0;
  return record;
}

BYTE HighNibble(BYTE b)
{
  return static_cast<BYTE>(b >> 4);
}
BYTE LowNibble(BYTE b)
{
  return static_cast<BYTE>(b & 0x0F);
}

// One 4-bit auto field applied to an auto input, with that field's value in the previous frame.
bool ApplyAutoField(bool input, BYTE value, BYTE previous)
{
  // The field is a code. 1 inverts the input, but only when the field was 0 before, so a held 1
  // does not invert again; 2, 14 and 15 switch off; 3 switches on when it follows 0 or 2. Other
  // codes change nothing.
  switch (value) {
  case 1:
    return previous == 0 ? !input : input;
  case 2:
  case 14:
  case 15:
    return false;
  case 3:
    return (previous == 2 || previous == 0) ? true : input;
  default:
    return input;
  }
}

} // namespace

// Each detector pairs a short-press record with a long-press one: a brief raise-left press ends up
// in SW_RAISE_LEFT, a held one in SW_MOMENTARY_LEFT. The machine file is not read here; its
// settings come in through UpdateParametersFromXML.
CTrencor::CTrencor(CXMLMachineFile&)
    : m_clock(&CSensorClock::System()),
      m_detectors{{{SW_RAISE_LEFT, SW_MOMENTARY_LEFT},
                   {SW_LOWER_LEFT, SW_SURVEY_LEFT},
                   {SW_RAISE_RIGHT, SW_MOMENTARY_RIGHT},
                   {SW_LOWER_RIGHT, SW_SURVEY_RIGHT}}}
{
  m_bitRate = 4;
  m_extendedIds = true;
  m_frames.Prepare(FRAME_ELEVATION, kElevationId, CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_STEERING, kSteeringId, CAN_FLAG_EXTENDED);
  for (int i = 0; i < SW_COUNT; ++i) {
    SwitchData& s = m_switches[i];
    s.State[0] = i == SW_REVERSE ? 0 : 1; // no reverse switch on this machine
    s.State[1] = (i >= SW_MOMENTARY_LEFT) ? 1 : 0;
    // Only the two auto records start switched on. State[2] is the on/off value that SwitchUpdate
    // keeps current.
    s.State[2] = (i == SW_AUTO_LEFT || i == SW_AUTO_RIGHT) ? 1 : 0;
  }
}

CTrencor::~CTrencor()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The page and the offsets dialog were given pointers to this object, so they have to go before
  // it does.
  EndDiagnostics();
  EndMenuDialogs();
}

DWORD CTrencor::Now() const
{
  return m_clock->TickCount();
}

CKordel* CTrencor::SwitchBox() const
{
  // The pointer is loaded once, so the tested box and the returned one are the same even if it is
  // changed meanwhile. A null result means that the controller's own records answer.
  CKordel* box = m_kordel.load();
  return box && m_externalSwitches.load() ? box : nullptr;
}

// ---- link ----

bool CTrencor::OpenComms()
{
  m_bitRate = 4;
  m_extendedIds = true;
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  // Makes the next packet that reaches HandlePacket preset the inputs.
  m_firstStatusPending = true;
  return true;
}

bool CTrencor::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

void CTrencor::WriteOutput(Frame frame, BYTE rate, BYTE mode)
{
  // Rate and mode go in under one Patch, so no copy of the frame pairs a new rate with an old
  // mode.
  m_frames.Patch(frame, [&](BYTE* data) {
    data[0] = rate;
    data[2] = mode;
  });
  if (frame == FRAME_ELEVATION) {
    // These copies serve the flow getters, which read them without a lock.
    m_elevationRate = rate;
    m_elevationMode = mode;
  } else {
    m_steeringRate = rate;
    m_steeringMode = mode;
  }
  m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// ---- outputs ----

void CTrencor::SetImplementElevation(ImplementControlPosition position, double error, bool)
{
  // Only this position drives the elevation valve; a call for another one returns before it can
  // clear the press count.
  if (static_cast<int>(position) != 2)
    return;
  // Reading the switch clears its press count.
  AutoLeftSwitch();
  BYTE rate = 0, mode = 0;
  {
    std::lock_guard hold(m_stateLock);
    const bool negative = error < 0.0;
    // Both directions give a positive rate, because the gain is negated along with the error; the
    // direction travels in the mode. With an offset of 20, a gain of 2 and a multiplier of 1000,
    // errors of 0.05 and -0.05 both give 20 + 100 = 120.
    const double v = negative ? m_lowerOffsetLeft + (-m_lowerGain) * m_elevationMultiplier * error
                              : m_raiseOffsetLeft + m_raiseGain * m_elevationMultiplier * error;
    rate = controller_values::FlowByte(v);
    mode = static_cast<BYTE>(m_failsafe | (negative ? kModeDown : kModeUp));
    const double size = std::fabs(error);
    // Not a number counts as outside every window.
    const bool zero = !(size >= kTinyError) || m_valveControlDisabled ||
                      (m_workingWindow != 0.0 && !(size <= m_workingWindow)) || rate == 0;
    // The mode is replaced along with the rate, so a stopped valve is sent the configured zero
    // mode and not the direction chosen above.
    if (zero) {
      rate = 0;
      mode = static_cast<BYTE>(m_failsafe | m_zeroMode);
    }
    // This comes after the zero rule, so a calibration flow goes out even when the error is tiny
    // or valve control is disabled. The override sends nothing by itself: it needs this method to
    // keep being called.
    if (m_overrideOn && m_overrideTarget == 1) {
      rate = m_overrideRate;
      mode = m_overrideMode;
    }
  }
  // Sent after the state lock is released, so a slow bus write does not hold up the setters.
  WriteOutput(FRAME_ELEVATION, rate, mode);
}

void CTrencor::SetCrossTrackError(SteeringControlPosition position, double error)
{
  BYTE rate = 0, mode = 0;
  {
    std::lock_guard hold(m_stateLock);
    // The error is negated, and the next line adds its scaled size to the offset either way. With
    // an offset of 30, a multiplier of 1000 and a gain of 0.5, an error of 0.02 gives e = -10 and
    // 30 - (-10) = 40; -0.02 gives e = 10 and also 40.
    const double e = -error * m_steeringMultiplier * m_steeringGain;
    const double v = (-error < 0.0) ? m_sideShiftOffsetRight - e : m_sideShiftOffsetRight + e;
    rate = controller_values::FlowByte(v);
    const double size = std::fabs(error);
    // The latch gives hysteresis. With a deadband of 0.010 it closes below 0.005 and opens above
    // 0.0105; in between it keeps its last state, so an error hovering near one limit does not
    // switch the valve on and off.
    if (!m_deadbandLatch && size < m_steeringDeadband / 2.0)
      m_deadbandLatch = true;
    if (size > m_steeringDeadband + kDeadbandRelease)
      m_deadbandLatch = false;
    mode = static_cast<BYTE>(m_failsafe | (error > 0.0 ? kModeUp : kModeDown));
    // A window of 0 turns the window check off. The latch is one more reason for zero flow that
    // the elevation output does not have.
    const bool zero = !(size >= kTinyError) || m_valveControlDisabled ||
                      (m_steeringWindow != 0.0 && !(size <= m_steeringWindow)) || m_deadbandLatch || rate == 0;
    if (zero) {
      rate = 0;
      mode = static_cast<BYTE>(m_failsafe | m_zeroMode);
    }
  }
  // The latch above follows the error of any position, but only position 4 is sent.
  if (static_cast<int>(position) != 4)
    return;
  WriteOutput(FRAME_STEERING, rate, mode);
}

void CTrencor::ApplyFlowOverride()
{
  // Callers already hold the state lock, so none is taken here. This runs when a calibration
  // starts and again when an offset changes, so that the override follows the new offset; with
  // calibration off it leaves the override as it is.
  int target = 0;
  double rate = 0.0;
  BYTE bit = 0;
  switch (m_calibrateMode) {
  case TRENCOR_CALIBRATE_OFFSET_LEFT:
    target = 3, rate = m_sideShiftOffsetLeft, bit = kModeUp;
    break;
  case TRENCOR_CALIBRATE_OFFSET_RIGHT:
    target = 3, rate = m_sideShiftOffsetRight, bit = kModeDown;
    break;
  case TRENCOR_CALIBRATE_RAISE_LEFT:
    target = 1, rate = m_raiseOffsetLeft, bit = kModeUp;
    break;
  case TRENCOR_CALIBRATE_LOWER_LEFT:
    target = 1, rate = m_lowerOffsetLeft, bit = kModeDown;
    break;
  case TRENCOR_CALIBRATE_RAISE_RIGHT:
    target = 2, rate = m_raiseOffsetRight, bit = kModeUp;
    break;
  case TRENCOR_CALIBRATE_LOWER_RIGHT:
    target = 2, rate = m_lowerOffsetRight, bit = kModeDown;
    break;
  default:
    return;
  }
  m_overrideOn = true;
  // SetImplementElevation takes the override when the target is 1.
  m_overrideTarget = target;
  // Offsets come in as 16-bit values: clamp to the flow range before the byte.
  m_overrideRate = controller_values::FlowByte(rate);
  // The failsafe bits are taken now, so a later SetFailsafe reaches the override only when this
  // runs again.
  m_overrideMode = static_cast<BYTE>(m_failsafe | bit);
}

void CTrencor::GetPacketContents(std::vector<unsigned char>& bytes)
{
  // The result is 16 bytes, the elevation frame first. The frames are copied one after the other,
  // so the two halves may come from different moments.
  bytes.clear();
  BYTE data[8];
  m_frames.CopyData(FRAME_ELEVATION, data);
  bytes.insert(bytes.end(), data, data + 8);
  m_frames.CopyData(FRAME_STEERING, data);
  bytes.insert(bytes.end(), data, data + 8);
}

void CTrencor::GetPacketCounts(int& elevation, int& steering)
{
  elevation = m_frames.SentCount(FRAME_ELEVATION);
  steering = m_frames.SentCount(FRAME_STEERING);
}

bool CTrencor::GetAutoData(unsigned char* data, int& count)
{
  {
    std::lock_guard hold(m_switchLock);
    // A null pointer is accepted, for a caller that wants just the count and the auto input.
    if (data)
      std::memcpy(data, m_received, 8);
  }
  count = m_statusCount.load();
  return m_inputs[IN_RIGHT_AUTO].load();
}

// ---- status frame ----

void CTrencor::HandlePacket(tagCAN_PACKET& packet)
{
  // The exchange lets one packet per opening through. It comes before the group test, so that
  // packet may be of any kind.
  if (m_firstStatusPending.exchange(false)) {
    m_inputs[IN_LEFT_AUTO] = true;
    m_inputs[IN_RIGHT_AUTO] = true;
    m_inputs[IN_RAISE_LEFT] = true;
    m_inputs[IN_LOWER_RIGHT] = true;
  }
  // This drops the bits above the group and the source address below it: 0x18FF40E4 would give
  // 0xFF40. The status is therefore accepted from any source address.
  if (((packet.id >> 8) & 0xFFFF) != kStatusGroup)
    return;
  // The four bytes the switches come from must be the sender's.
  if (packet.dlc < 4)
    return;
  const DWORD now = Now();
  // Held to the end of the method, so the switch methods see the records as they were before the
  // frame or after it, not halfway.
  std::lock_guard hold(m_switchLock);
  std::memcpy(m_received, packet.data, 8);
  ++m_statusCount;
  const BYTE* d = packet.data;
  const BYTE* p = m_previousFrame;
  bool right = m_inputs[IN_RIGHT_AUTO].load();
  // Two fields act on each auto input in turn, and the second starts from the result of the first,
  // so it has the last word: a 2 here (off) followed by a 3 after 0 in the other field gives on.
  right = ApplyAutoField(right, HighNibble(d[3]), HighNibble(p[3]));
  right = ApplyAutoField(right, LowNibble(d[2]), LowNibble(p[2]));
  m_inputs[IN_RIGHT_AUTO] = right;
  bool left = m_inputs[IN_LEFT_AUTO].load();
  left = ApplyAutoField(left, HighNibble(d[1]), HighNibble(p[1]));
  left = ApplyAutoField(left, LowNibble(d[0]), LowNibble(p[0]));
  m_inputs[IN_LEFT_AUTO] = left;
  // On each side code 1 is raise and 2 is lower, so the two cannot be on together; any other code
  // releases both.
  m_inputs[IN_RAISE_LEFT] = HighNibble(d[2]) == 1;
  m_inputs[IN_LOWER_LEFT] = HighNibble(d[2]) == 2;
  m_inputs[IN_RAISE_RIGHT] = LowNibble(d[3]) == 1;
  m_inputs[IN_LOWER_RIGHT] = LowNibble(d[3]) == 2;
  // All inputs must be set before this runs, and the previous frame may be replaced only after the
  // fields were compared with it.
  SwitchUpdate(now);
  m_lastStatusTime = now;
  std::memcpy(m_previousFrame, d, 4);
}

void CTrencor::SwitchUpdate(DWORD now)
{
  // Runs under the switch lock that HandlePacket holds.
  const bool autoInputs[2] = {m_inputs[IN_LEFT_AUTO].load(), m_inputs[IN_RIGHT_AUTO].load()};
  const int autoRecords[2] = {SW_AUTO_LEFT, SW_AUTO_RIGHT};
  for (int i = 0; i < 2; ++i) {
    SwitchData& s = m_switches[autoRecords[i]];
    s.State[2] = autoInputs[i] ? 1 : 0;
    // An auto switch that is on at the first update counts as one press; later updates change only
    // its state.
    if (m_firstSwitchUpdate && autoInputs[i])
      ++s.Count;
  }
  m_firstSwitchUpdate = false;

  const int detectorInputs[4] = {IN_RAISE_LEFT, IN_LOWER_LEFT, IN_RAISE_RIGHT, IN_LOWER_RIGHT};
  for (int i = 0; i < 4; ++i) {
    PressDetector& det = m_detectors[i];
    const bool input = m_inputs[detectorInputs[i]].load();
    SwitchData& shortRec = m_switches[det.shortRecord];
    SwitchData& longRec = m_switches[det.longRecord];
    // A new press starts the timing and clears both states, so nothing left from the last press
    // shows during this one.
    if (!det.previous && input) {
      det.pressedAt = now;
      det.timing = true;
      det.latched = false;
      shortRec.State[2] = longRec.State[2] = 0;
    } else if (!det.latched && det.timing && now - det.pressedAt > kLongPressMs) {
      // The time limit is tested before the release, so a button let go just after the limit still
      // counts as long. Time is looked at only when a status frame arrives. The latch stops a
      // button that stays down from counting twice.
      longRec.State[2] = 1;
      ++longRec.Count;
      shortRec.State[2] = 0;
      det.latched = true;
      det.timing = false;
    } else if (!det.latched && det.previous && !input) {
      // Released within the limit, this is a short press. Its state stays on until the next status
      // frame, which clears it whether the button is up or pressed again.
      shortRec.State[2] = 1;
      ++shortRec.Count;
      longRec.State[2] = 0;
      det.latched = true;
      det.timing = false;
    } else if (!det.previous && !input) {
      // The second frame in a row with the button up clears the states but leaves the counts for
      // the readers.
      det.timing = false;
      det.latched = false;
      shortRec.State[2] = longRec.State[2] = 0;
    }
    det.previous = input;
  }
  // The auto inputs go back to on after every frame, so an off lasts only while its code does: a
  // repeated 2 keeps the record off, while a 1 after 0 gives off for a single frame.
  m_inputs[IN_LEFT_AUTO] = true;
  m_inputs[IN_RIGHT_AUTO] = true;
}

// ---- switches ----

SwitchData CTrencor::TakeSwitch(int index, bool forceOn, bool resetCount)
{
  std::lock_guard hold(m_switchLock);
  // The caller gets a copy taken before the reset: after three presses it sees a Count of 3 and
  // the next call sees 0. Forcing on changes only that copy, not the stored record.
  SwitchData s = m_switches[index];
  if (forceOn)
    s.State[2] = 1;
  if (resetCount)
    m_switches[index].Count = 0;
  return s;
}

SwitchData CTrencor::ReverseSwitch()
{
  // An external switch box that is present and enabled answers in place of the own record; the
  // methods below that ask SwitchBox follow the same pattern.
  if (CKordel* box = SwitchBox())
    return box->ReverseSwitch();
  return TakeSwitch(SW_REVERSE, false, false);
}
SwitchData CTrencor::AutoLeftSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->AutoLeftSwitch();
  // The own auto switch is reported as on whatever the last frame said, so only its count tells of
  // a press. SetImplementElevation reads it too and so clears that count.
  return TakeSwitch(SW_AUTO_LEFT, true, true);
}
SwitchData CTrencor::AutoRightSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->AutoRightSwitch();
  return TakeSwitch(SW_AUTO_RIGHT, true, true);
}
SwitchData CTrencor::AutoSideShiftSwitch()
{
  // This shares its record with AutoRightSwitch, so whichever is read first takes the press count,
  // and the switch box is not asked. The stored state is set on after the copy, so an off is given
  // to one read and not repeated until another frame brings it.
  std::lock_guard hold(m_switchLock);
  const SwitchData s = m_switches[SW_AUTO_RIGHT];
  m_switches[SW_AUTO_RIGHT].Count = 0;
  m_switches[SW_AUTO_RIGHT].State[2] = 1;
  return s;
}
SwitchData CTrencor::RaiseLeftSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->RaiseLeftSwitch();
  // Clearing the count on reading means that each press is reported once.
  return TakeSwitch(SW_RAISE_LEFT, false, true);
}
SwitchData CTrencor::RaiseRightSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->RaiseRightSwitch();
  return TakeSwitch(SW_RAISE_RIGHT, false, true);
}
SwitchData CTrencor::LowerLeftSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->LowerLeftSwitch();
  return TakeSwitch(SW_LOWER_LEFT, false, true);
}
SwitchData CTrencor::LowerRightSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->LowerRightSwitch();
  return TakeSwitch(SW_LOWER_RIGHT, false, true);
}
SwitchData CTrencor::MomentaryLeftSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->MomentaryLeftSwitch();
  // The count is kept here, so repeated reads give the same answer until a status frame changes
  // the record.
  return TakeSwitch(SW_MOMENTARY_LEFT, false, false);
}
SwitchData CTrencor::MomentaryRightSwitch()
{
  if (CKordel* box = SwitchBox())
    return box->MomentaryRightSwitch();
  return TakeSwitch(SW_MOMENTARY_RIGHT, false, false);
}
SwitchData CTrencor::SurveyLeftSwitch()
{
  // This record is set by a long press of lower-left, and the switch box is not asked for it.
  return TakeSwitch(SW_SURVEY_LEFT, false, false);
}
SwitchData CTrencor::SurveyRightSwitch()
{
  return TakeSwitch(SW_SURVEY_RIGHT, false, false);
}
ULONG CTrencor::GetSwitchConfiguration()
{
  if (CKordel* box = SwitchBox())
    return box->GetSwitchConfiguration();
  return SWITCH_CONFIG_SMARTKNOB;
}
bool CTrencor::SwitchDataIsValid()
{
  if (CKordel* box = SwitchBox())
    return box->SwitchDataIsValid();
  return true;
}

// ---- valves ----

bool CTrencor::SetRaiseElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_stateLock);
  // Gains cross this interface in hundredths: 150 is stored as 1.5.
  m_raiseGain = gain / 100.0;
  return true;
}
WORD CTrencor::RaiseElevationValveGain()
{
  std::lock_guard hold(m_stateLock);
  return Truncated(m_raiseGain * 100.0);
}
bool CTrencor::SetLowerElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_stateLock);
  m_lowerGain = gain / 100.0;
  return true;
}
WORD CTrencor::LowerElevationValveGain()
{
  std::lock_guard hold(m_stateLock);
  return Truncated(m_lowerGain * 100.0);
}

bool CTrencor::SetRaiseElevationValveOffset(ValveLocation location, WORD offset)
{
  std::lock_guard hold(m_stateLock);
  (location == VALVE_RIGHT ? m_raiseOffsetRight : m_raiseOffsetLeft) = offset;
  ApplyFlowOverride();
  return true;
}
WORD CTrencor::RaiseElevationValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  return Truncated(location == VALVE_RIGHT ? m_raiseOffsetRight : m_raiseOffsetLeft);
}
bool CTrencor::SetLowerElevationValveOffset(ValveLocation location, WORD offset)
{
  std::lock_guard hold(m_stateLock);
  (location == VALVE_RIGHT ? m_lowerOffsetRight : m_lowerOffsetLeft) = offset;
  ApplyFlowOverride();
  return true;
}
WORD CTrencor::LowerElevationValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  return Truncated(location == VALVE_RIGHT ? m_lowerOffsetRight : m_lowerOffsetLeft);
}
bool CTrencor::SetSideShiftValveOffset(ValveLocation location, WORD offset)
{
  // Anything but left goes to the right here, the opposite of the elevation offsets, where
  // anything but right goes to the left.
  std::lock_guard hold(m_stateLock);
  (location == VALVE_LEFT ? m_sideShiftOffsetLeft : m_sideShiftOffsetRight) = offset;
  ApplyFlowOverride();
  return true;
}
WORD CTrencor::SideShiftValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  return Truncated(location == VALVE_LEFT ? m_sideShiftOffsetLeft : m_sideShiftOffsetRight);
}
bool CTrencor::SetSideShiftValveGain(ValveLocation location, WORD gain)
{
  // One location has a gain of its own; the others share m_steeringGain, the factor that
  // SetCrossTrackError uses.
  std::lock_guard hold(m_stateLock);
  (static_cast<int>(location) == kSideShiftGainLocation ? m_sideShiftGain6 : m_steeringGain) = gain / 100.0;
  return true;
}
WORD CTrencor::SideShiftValveGain(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  return Truncated((static_cast<int>(location) == kSideShiftGainLocation ? m_sideShiftGain6 : m_steeringGain) *
                   100.0);
}
bool CTrencor::SetSideShiftDeadband(WORD deadband)
{
  std::lock_guard hold(m_stateLock);
  // The deadband crosses in thousandths: 10 is stored as 0.010, the scale of the errors it is
  // compared with.
  m_steeringDeadband = deadband / 1000.0;
  return true;
}
WORD CTrencor::SideShiftDeadband()
{
  std::lock_guard hold(m_stateLock);
  return Truncated(m_steeringDeadband * 1000.0);
}
bool CTrencor::GetSideShiftValveSettings(ValveSettings& settings)
{
  std::lock_guard hold(m_stateLock);
  settings = m_sideShiftSettings;
  return true;
}

void CTrencor::EnableValveControlMode(bool enable, bool)
{
  std::lock_guard hold(m_stateLock);
  // With the mode off, later offset changes no longer renew the override.
  m_calibrateMode = TRENCOR_CALIBRATE_OFF;
  // Nothing is sent here: the flag takes effect when the next error is set.
  m_valveControlDisabled = !enable;
}
void CTrencor::DisableValveControl()
{
  std::lock_guard hold(m_stateLock);
  m_valveControlDisabled = true;
}
void CTrencor::StartCalibrationRaise(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  // The mode must be set first, because ApplyFlowOverride picks the target, offset and direction
  // by it.
  m_calibrateMode = location == VALVE_RIGHT ? TRENCOR_CALIBRATE_RAISE_RIGHT : TRENCOR_CALIBRATE_RAISE_LEFT;
  ApplyFlowOverride();
}
void CTrencor::StartCalibrationLower(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  m_calibrateMode = location == VALVE_RIGHT ? TRENCOR_CALIBRATE_LOWER_RIGHT : TRENCOR_CALIBRATE_LOWER_LEFT;
  ApplyFlowOverride();
}
void CTrencor::StartCalibrationSteering(ValveLocation location)
{
  std::lock_guard hold(m_stateLock);
  m_calibrateMode = location == VALVE_RIGHT ? TRENCOR_CALIBRATE_OFFSET_RIGHT : TRENCOR_CALIBRATE_OFFSET_LEFT;
  ApplyFlowOverride();
}
void CTrencor::StopCalibration()
{
  std::lock_guard hold(m_stateLock);
  // The mode has to be cleared along with the override: if it stayed, the next offset change would
  // switch the override on again.
  m_calibrateMode = TRENCOR_CALIBRATE_OFF;
  m_overrideOn = false;
  m_overrideTarget = 0;
  m_overrideRate = 0;
  m_overrideMode = 0;
}

// ---- settings ----

#define TRENCOR_LOCKED_GET(type, name, field)                                                            \
  type CTrencor::name()                                                                                  \
  {                                                                                                      \
    std::lock_guard hold(m_stateLock);                                                                   \
    return field;                                                                                        \
  }
// These accessors take the state lock themselves, so code that already holds it should use the
// field directly.
#define TRENCOR_LOCKED_SET(type, name, field)                                                            \
  void CTrencor::name(type value)                                                                        \
  {                                                                                                      \
    std::lock_guard hold(m_stateLock);                                                                   \
    field = value;                                                                                       \
  }
// The front and rear cross-track gains are one field: setting either changes both, and also the
// shared side-shift gain.
TRENCOR_LOCKED_SET(double, SetWorkingWindow, m_workingWindow)
TRENCOR_LOCKED_GET(double, WorkingWindow, m_workingWindow)
TRENCOR_LOCKED_SET(double, SetSteeringWorkingWindow, m_steeringWindow)
TRENCOR_LOCKED_GET(double, SteeringWorkingWindow, m_steeringWindow)
TRENCOR_LOCKED_SET(BYTE, SetZeroMode, m_zeroMode)
TRENCOR_LOCKED_GET(BYTE, ZeroMode, m_zeroMode)
TRENCOR_LOCKED_SET(BYTE, SetFailsafe, m_failsafe)
TRENCOR_LOCKED_GET(BYTE, Failsafe, m_failsafe)
TRENCOR_LOCKED_SET(double, SetSteeringMultiplier, m_steeringMultiplier)
TRENCOR_LOCKED_GET(double, SteeringMultiplier, m_steeringMultiplier)
TRENCOR_LOCKED_SET(double, SetElevationMultiplier, m_elevationMultiplier)
TRENCOR_LOCKED_GET(double, ElevationMultiplier, m_elevationMultiplier)
TRENCOR_LOCKED_GET(double, CrossTrackGainFront, m_steeringGain)
TRENCOR_LOCKED_GET(double, CrossTrackGainRear, m_steeringGain)
TRENCOR_LOCKED_SET(double, SetCrossTrackGainFront, m_steeringGain)
TRENCOR_LOCKED_SET(double, SetCrossTrackGainRear, m_steeringGain)
TRENCOR_LOCKED_GET(int, ValveCalibrateMode, m_calibrateMode)
#undef TRENCOR_LOCKED_GET
#undef TRENCOR_LOCKED_SET

int CTrencor::ElevationFlowRate()
{
  // Gives what WriteOutput last put in the frame, after any zeroing or override, not the flow that
  // the error asked for.
  return m_elevationRate.load();
}
int CTrencor::ElevationFlowMode()
{
  return m_elevationMode.load();
}
int CTrencor::SteeringFlowRate()
{
  return m_steeringRate.load();
}
int CTrencor::SteeringFlowMode()
{
  return m_steeringMode.load();
}

// ---- menu ----

int CTrencor::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // The id is kept because MenuRequest and EndMenuRequest recognise their item by it. One id is
  // used up, so a first id of 100 returns 101 as the next free one.
  m_menuId = firstId;
  MenuTree offsets;
  offsets.commandId = static_cast<UINT>(firstId);
  offsets.text = Text(IDS_VALVE_OFFSETS);
  offsets.bitmapId = kValveOffsetsImage;
  menus.push_back(offsets);
  return firstId + 1;
}

bool CTrencor::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // Dialogs left from an earlier request are destroyed before new ones take their place.
  EndMenuDialogs();
  m_advancedDialog = std::make_unique<CVerevedodAdvancedMoreDlg>(m_externalSwitches.load(), true, nullptr, 0);
  m_offsetsDialog = std::make_unique<CValveOffsetsDlg>(false, false, true, true, nullptr, 0);
  m_offsetsDialog->SetValveInterface(this);
  m_valveAdvancedDialog = std::make_unique<CValveAdvancedMoreDlg>(m_kordel.load(), false, true, nullptr, 0);
  // The dialogs are linked by plain pointers while this controller owns all three, so the caller
  // must not delete the one it receives.
  m_advancedDialog->SetMoreDialog(m_valveAdvancedDialog.get());
  m_offsetsDialog->SetAdvancedDialog(m_advancedDialog.get());
  if (dialog)
    *dialog = m_offsetsDialog.get();
  return true;
}

bool CTrencor::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // The input has to be read before EndMenuDialogs destroys the dialog. On any other result the
  // setting and the changed flag stay as they were.
  if (result == IDOK && m_advancedDialog) {
    changed = true;
    m_externalSwitches = m_advancedDialog->FirstInput();
  }
  EndMenuDialogs();
  return true;
}

void CTrencor::EndMenuDialogs()
{
  // The offsets dialog holds the advanced dialog, which holds the valve-advanced one: the holders
  // go first.
  m_offsetsDialog.reset();
  m_advancedDialog.reset();
  m_valveAdvancedDialog.reset();
}

// ---- page ----

void CTrencor::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  // The earlier page is destroyed first, since m_page can hold only one.
  EndDiagnostics();
  m_page = new CTrencorDiagnosticsDlg(this, parent);
  pages.push_back(m_page);
}

void CTrencor::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CTrencor::ToRecord(XMLTrencor& r)
{
  r.NopzTimeout = m_nopzTimeout.load();
  r.BodySensorInUse = false;
  r.ExternalSwitches = m_externalSwitches.load();
  // The values above are read without the lock; the rest are copied under one hold of it, so they
  // belong together.
  std::lock_guard hold(m_stateLock);
  r.Multipliers.CrossTrackFront = m_steeringMultiplier;
  r.Multipliers.ElevationRear = m_elevationMultiplier;
  r.LeftRaiseValveGain = m_raiseGain;
  r.LeftLowerValveGain = m_lowerGain;
  // The one steering gain fills both right-hand gain fields; FromRecord takes it back from
  // RightLowerValveGain.
  r.RightRaiseValveGain = m_steeringGain;
  r.RightLowerValveGain = m_steeringGain;
  r.LeftRaiseValveOffset = m_raiseOffsetLeft;
  r.LeftLowerValveOffset = m_lowerOffsetLeft;
  r.RightRaiseValveOffset = m_raiseOffsetRight;
  r.RightLowerValveOffset = m_lowerOffsetRight;
  r.LeftDeadband = m_leftDeadband;
  r.RightDeadband = m_rightDeadband;
  r.ElevationWorkingWindow = m_workingWindow;
  r.SteeringWorkingWindow = m_steeringWindow;
}

void CTrencor::FromRecord(const XMLTrencor& r)
{
  m_nopzTimeout = r.NopzTimeout;
  m_externalSwitches = r.ExternalSwitches;
  // These settings change under one hold of the lock, so no output is computed from a mix of old
  // and new ones. Gains are taken as they stand, not in the hundredths that the valve setters use.
  std::lock_guard hold(m_stateLock);
  m_steeringMultiplier = r.Multipliers.CrossTrackFront;
  m_elevationMultiplier = r.Multipliers.ElevationRear;
  m_raiseGain = r.LeftRaiseValveGain;
  m_lowerGain = r.LeftLowerValveGain;
  m_steeringGain = r.RightLowerValveGain;
  m_raiseOffsetLeft = r.LeftRaiseValveOffset;
  m_lowerOffsetLeft = r.LeftLowerValveOffset;
  m_raiseOffsetRight = r.RightRaiseValveOffset;
  m_lowerOffsetRight = r.RightLowerValveOffset;
  m_leftDeadband = r.LeftDeadband;
  m_rightDeadband = r.RightDeadband;
  m_workingWindow = r.ElevationWorkingWindow;
  m_steeringWindow = r.SteeringWorkingWindow;
}

void CTrencor::BuildXML(CXMLMachineFile& file)
{
  // Any field that ToRecord does not fill is written with its default.
  XMLTrencor record = RecordDefaults();
  ToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CTrencor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Any field that the extraction leaves alone then gets its default and not the controller's
  // present value.
  XMLTrencor record = RecordDefaults();
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
}
