/*
 * Turns elevation, cross-slope and cross-track errors into flow rate and mode bytes for four CAN
 * frames, and turns frames from a switch panel into the switch records that release or stop those
 * flows. A command reads its auto switch, works out the flow under m_valueLock, lets a running
 * calibration override replace it, and sends through WriteFlow once the lock is released. Received
 * frames go through HandlePacket and SwitchUpdate under m_switchLock, and TakeSwitch hands the
 * records out. The two locks are taken one after the other, not nested, and new code should keep
 * to that. The rest stores valve settings, runs the calibration, owns the dialogs and copies the
 * settings to and from the machine file.
 */
#include "dovrel/machine_controllers/Roadtec.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/machine_controllers/RoadtecDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "project/SiteParameters.h"

#include <cmath>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::FlowByte;

namespace {

// Indexed by Frame, so the order here must match that enum; a swap would send one valve's flow
// under another's id.
constexpr DWORD kFrameIds[CRoadtec::FRAME_COUNT] = {0x0CFE31F6, 0x0CFE32F6, 0x0CFE35F6, 0x0CFE36F6};
// The two steering positions that are handled; the steering commands ignore other values.
constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;

// A toggle input against the same nibble of the previous frame: 1 after 0 flips it, 3 after 0
// or 2 sets it, 2, 14 and 15 clear it, anything else leaves it.
void Toggle(bool& state, int nibble, int previous)
{
  // The previous nibble makes this react to changes, because a held button repeats its nibble in
  // frame after frame: 0, 1, 1, 0, 1 flips the state twice, not three times.
  if (nibble == 1)
    state = previous == 0 ? !state : state;
  else if (nibble == 3)
    state = previous == 0 || previous == 2 ? true : state;
  else
    state = nibble == 2 || nibble >= 14 ? false : state;
}

// A gain or offset of the valve interface read back truncated into its 16 bits.
WORD Word(double value)
{
  // Negative values read back as 0 and 70000 as 65535, instead of wrapping around in the cast.
  return static_cast<WORD>(ClampedInt(value, 0, 0xFFFF));
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

CRoadtec::CRoadtec(CXMLMachineFile&) : m_clock(&CSensorClock::System())
{
  for (int f = 0; f < FRAME_COUNT; ++f)
    m_frames.Prepare(static_cast<size_t>(f), kFrameIds[f], CAN_FLAG_EXTENDED);
  // State[2] is the live on/off value. State[0] and State[1] are set once here and later code in
  // this class leaves them alone. The comparison with SW_MOMENTARY_LEFT relies on the order of the
  // enum.
  for (int r = 0; r < SW_COUNT; ++r) {
    m_switches[r].State[0] = r == SW_REVERSE ? 0 : 1;
    m_switches[r].State[1] = r >= SW_MOMENTARY_LEFT ? 1 : 0;
  }
  const CSiteParameters* site = CSiteParameters::Instance();
  m_alwaysAuto = site != nullptr && site->AlwaysAuto();
  // Preset so that the auto records already read as on before the first panel frame arrives.
  if (AlwaysAuto())
    for (SwitchRecord r : {SW_AUTO_LEFT, SW_AUTO_RIGHT, SW_AUTO_SIDESHIFT})
      m_switches[r].State[2] = 1;
}

CRoadtec::~CRoadtec()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The page and the offsets dialog were given a pointer to this controller, so they have to go
  // before its members do.
  EndDiagnostics();
  EndValveDialogs();
}

DWORD CRoadtec::Now() const
{
  return m_clock.load()->TickCount();
}

// ---- link ----

bool CRoadtec::OpenComms()
{
  // Bit rate and id format are set before the base class opens the link; the frames prepared in
  // the constructor carry extended ids.
  m_bitRate = 4;
  m_extendedIds = true;
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  std::lock_guard hold(m_switchLock);
  // Makes the next panel frame start from a fresh panel state, so toggles left on from an earlier
  // connection do not carry over.
  m_firstFrame = true;
  return true;
}

bool CRoadtec::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  CHalvexCAN::CloseComms();
  return true;
}

void CRoadtec::WriteFlow(Frame frame, int rate, int mode)
{
  const auto f = static_cast<size_t>(frame);
  // Patch changes bytes 0 and 2 and leaves the others as they were prepared. Callers release
  // m_valueLock before coming here, so a slow bus write does not hold up the settings or the other
  // commands.
  m_frames.Patch(f, [&](BYTE* data) {
    data[0] = static_cast<BYTE>(ClampedInt(rate, 0, controller_values::kMaxFlow));
    data[2] = static_cast<BYTE>(ClampedInt(mode, 0, 0xFF));
  });
  m_frames.SendNow(f, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// ---- commands ----

void CRoadtec::FlowOf(double v, BYTE direction, bool zero, int& rate, int& mode) const
{
  // The caller holds m_valueLock, which guards m_zeroMode and m_failsafe. A flow that comes out as
  // 0 loses its direction too: it is sent with the zero mode, the same as a flow that was blocked.
  // The failsafe bits go into the mode in both cases.
  rate = FlowByte(v);
  if (zero || rate == 0) {
    rate = 0;
    mode = m_zeroMode | m_failsafe;
  } else {
    mode = direction | m_failsafe;
  }
}

void CRoadtec::DriveSide(int side, double v, BYTE direction, bool zero)
{
  int rate = 0;
  int mode = 0;
  {
    std::lock_guard hold(m_valueLock);
    FlowOf(v, direction, zero, rate, mode);
    // Override sides count from 1 and m_sides from 0, so side 0 matches an override for side 1.
    // The override is put in after the zero check and therefore also drives a valve whose
    // automatic flow is blocked, which calibration depends on.
    if (m_override.on && m_override.side == side + 1) {
      rate = m_override.rate;
      mode = m_override.mode;
    }
    // Stored after the override, so the flow getters report what is sent.
    m_sides[side].rate = rate;
    m_sides[side].mode = mode;
  }
  WriteFlow(side == 0 ? FRAME_LEFT : FRAME_RIGHT, rate, mode);
}

void CRoadtec::CheckSwitchTimeout(DWORD now)
{
  // Silence of the panel means nothing when an external box supplies the switches or the site is
  // always in auto. SetImplementElevation calls this before it reads its auto switch, so a
  // timed-out panel stops the flow on that same command.
  if (m_externalSwitches.load() || AlwaysAuto())
    return;
  std::lock_guard hold(m_switchLock);
  if (now - m_lastSwitchTime > kSwitchTimeoutMs)
    ClearPanel();
}

void CRoadtec::ClearPanel()
{
  // The caller holds m_switchLock. Clearing m_previousPanel makes a raise or lower button that is
  // still held when frames return count as a new press. m_previousBytes stays, so an auto button
  // still sending 1 does not flip its toggle back on.
  std::fill(std::begin(m_panel), std::end(m_panel), false);
  std::fill(std::begin(m_previousPanel), std::end(m_previousPanel), false);
  for (Press& press : m_presses)
    press = Press{};
  // The records the machine polls go off too, or a panel that fell silent in auto would keep
  // the valves driving on its last frame.
  for (int r = SW_AUTO_LEFT; r < SW_COUNT; ++r)
    m_switches[r].State[2] = 0;
}

void CRoadtec::SetImplementElevation(ImplementControlPosition position, double e, bool)
{
  // Side 0 is left and 1 is right; other positions are ignored.
  const int side = position;
  if (side != 0 && side != 1)
    return;
  CheckSwitchTimeout(Now());
  {
    std::lock_guard hold(m_valueLock);
    m_lastElevation = e;
  }
  // Read before m_valueLock is taken, because this call locks m_switchLock or goes into the
  // external box.
  const SwitchData autoSwitch = side == 0 ? AutoLeftSwitch() : AutoRightSwitch();
  const bool active = autoSwitch.On() || AlwaysAuto();
  double v = 0.0;
  BYTE direction = 0;
  bool zero = false;
  {
    std::lock_guard hold(m_valueLock);
    Side& s = m_sides[side];
    if (e < 0.0) {
      // The error sets the size of the flow and its sign picks gain, offset and direction. With e
      // = -0.01, a multiplier of 2000, a lower gain of 1.0 and a lower offset of 30, v is 0.01 *
      // 2000 * 1.0 + 30 = 50. The offset comes on top whatever the size of the error, so a small
      // error starts near the offset and not near 0.
      v = -e * m_elevationMultiplier * s.lowerGain + s.lowerOffset;
      direction = kModeLower;
    } else {
      v = e * m_elevationMultiplier * s.raiseGain + s.raiseOffset;
      direction = kModeRaise;
    }
    // Not a number counts as beyond the window.
    s.beyond = !(std::fabs(e) <= kElevationWindow);
    // For a value that is not a number, both e < 0.0 and the kSmallest test are false, so s.beyond
    // is what stops the flow.
    zero = std::fabs(e) < kSmallest || m_valveControlDisabled || !active || s.beyond;
  }
  DriveSide(side, v, direction, zero);
}

void CRoadtec::SetImplementCrossSlope(ImplementControlPosition position, double s, bool)
{
  if (position != 2)
    return;
  // The config is copied out first, so m_valueLock is free again while the switches are read
  // below. The initial 3 is a value that drives nothing.
  int config = 3;
  {
    std::lock_guard hold(m_valueLock);
    config = m_slopeConfig;
  }
  int side = 0;
  bool active = false;
  switch (config) {
  case 0:
    // With both sides in auto, the left one takes the slope and the right one is left alone.
    if (AutoLeftSwitch().On()) {
      side = 0;
      active = true;
    } else {
      side = 1;
      active = AutoRightSwitch().On();
      // Raising the right side tilts the blade the opposite way from raising the left, so the
      // slope changes sign when the right valve does the work.
      s = -s;
    }
    break;
  case 1:
    side = 0;
    active = AutoLeftSwitch().On();
    break;
  case 2:
    side = 1;
    active = AutoRightSwitch().On();
    s = -s;
    break;
  default:
    // Config 3 has no side for the slope, so no frame is sent.
    return;
  }
  double v = 0.0;
  BYTE direction = 0;
  bool zero = false;
  {
    std::lock_guard hold(m_valueLock);
    // The slope becomes a height over the blade width: 0.02 rad over a width of 3 gives about
    // 0.06. On the left side that is a raise; on the right the sign was turned above, so it
    // becomes a lower by the same height.
    const double h = std::tan(s) * m_bladeWidth;
    m_crossSlopeHeight = h;
    // The slope gain is kept in the right side's two gains, where SetSlopeValveGain puts it,
    // whichever side is driven. The offset belongs to the valve that moves and comes from the
    // driven side.
    const Side& right = m_sides[1];
    const Side& driven = m_sides[side];
    if (h < 0.0) {
      v = -h * m_elevationMultiplier * right.lowerGain + driven.lowerOffset;
      direction = kModeLower;
    } else {
      v = h * m_elevationMultiplier * right.raiseGain + driven.raiseOffset;
      direction = kModeRaise;
    }
    // Written as a negated >= so that a height that is not a number also stops the flow.
    zero = !(std::fabs(h) >= kSmallest) || m_valveControlDisabled || !(active || AlwaysAuto());
  }
  DriveSide(side, v, direction, zero);
}

void CRoadtec::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_valueLock);
  // Nothing is sent here. The term waits, per end, until the next SetCrossTrackError for that end
  // adds it to the flow, so an angle has to arrive before the error it should influence.
  m_legTerm[p == kSteerFront ? 0 : 1] = -std::tan(angle) * m_legAngleMultiplier;
}

void CRoadtec::SetCrossTrackError(SteeringControlPosition position, double x)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  // Taken from this controller's own panel even when an external box supplies the other switches.
  const bool active = AutoSideShiftSwitch().On() || AlwaysAuto();
  const int end = p == kSteerFront ? 0 : 1;
  int rate = 0;
  int mode = 0;
  {
    std::lock_guard hold(m_valueLock);
    m_lastCrossTrackError = x;
    const double sign = x >= 0.0 ? 1.0 : -1.0;
    // The sign makes the leg term work with or against the error: it adds flow when both have the
    // same sign and takes flow away otherwise. For x = -0.02, a multiplier of 2000, both gains 1
    // and a leg term of 0.005, v is 40 - 10 = 30. The direction below follows x alone.
    const double v = std::fabs(x) * m_sideShiftMultiplier * m_crossTrackGain[end] +
                     sign * m_legTerm[end] * m_sideShiftMultiplier * m_steeringGain[end];
    const double size = std::fabs(x);
    // The flow stops below half the deadband and starts again just above the full one; in between
    // the last state holds, so an error hovering near one limit does not make the valve chatter. A
    // deadband of 0.010 stops the flow below 0.005 and releases it above 0.0105.
    if (size < m_sideShiftDeadband / 2.0)
      m_inDeadband = true;
    else if (size > m_sideShiftDeadband + 0.0005)
      m_inDeadband = false;
    // The negated <= also catches an error that is not a number, which passes through the deadband
    // tests without changing them.
    m_overLimit = !(size <= kSideShiftLimit);
    const bool zero = size < kSmallest || m_valveControlDisabled || !active || m_overLimit || m_inDeadband;
    // A side shift has no mode bytes of its own: an error of 0 or more borrows the lower mode, a
    // negative one the raise mode.
    FlowOf(v, x >= 0.0 ? kModeLower : kModeRaise, zero, rate, mode);
    // The side-shift calibration moves both ends together.
    if (m_override.on && m_override.side == OVERRIDE_SIDE_SHIFT) {
      rate = m_override.rate;
      mode = m_override.mode;
    }
    // Position 4 drives the rear frame, 5 the front frame.
    if (p == kSteerFront) {
      m_rearRate = rate;
      m_rearMode = mode;
    } else {
      m_frontRate = rate;
      m_frontMode = mode;
    }
  }
  WriteFlow(p == kSteerFront ? FRAME_REAR : FRAME_FRONT, rate, mode);
}

// Index 0 is the front position and 1 the rear, the same index SetCrossTrackError derives from its
// position. A new gain takes effect with the next command for that position; nothing is sent on a
// change.
#define ROADTEC_GAIN(Name, member, index)                                                                    \
  double CRoadtec::Name()                                                                                    \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return member[index];                                                                                    \
  }                                                                                                          \
  void CRoadtec::Set##Name(double gain)                                                                      \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    member[index] = gain;                                                                                    \
  }
ROADTEC_GAIN(SteeringGainFront, m_steeringGain, 0)
ROADTEC_GAIN(SteeringGainRear, m_steeringGain, 1)
ROADTEC_GAIN(CrossTrackGainFront, m_crossTrackGain, 0)
ROADTEC_GAIN(CrossTrackGainRear, m_crossTrackGain, 1)
#undef ROADTEC_GAIN

// ---- settings ----

#define ROADTEC_VALUE(Type, Name, member)                                                                    \
  void CRoadtec::Set##Name(Type value)                                                                       \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    member = value;                                                                                          \
  }                                                                                                          \
  Type CRoadtec::Name()                                                                                      \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return member;                                                                                           \
  }
ROADTEC_VALUE(BYTE, ZeroMode, m_zeroMode)
ROADTEC_VALUE(BYTE, Failsafe, m_failsafe)
ROADTEC_VALUE(double, SideShiftMultiplier, m_sideShiftMultiplier)
ROADTEC_VALUE(double, ElevationMultiplier, m_elevationMultiplier)
#undef ROADTEC_VALUE

void CRoadtec::SetBladeWidth(double width)
{
  // Must be in the same length unit as the elevation errors, because the height computed from it
  // goes through the same m_elevationMultiplier.
  std::lock_guard hold(m_valueLock);
  m_bladeWidth = width;
}

// These report what was last worked out for a valve, or put there by an override, rather than
// bytes read back from the bus.
#define ROADTEC_READ(Name, expression)                                                                       \
  int CRoadtec::Name()                                                                                       \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return expression;                                                                                       \
  }
ROADTEC_READ(FrontFlowRate, m_frontRate)
ROADTEC_READ(FrontFlowMode, m_frontMode)
ROADTEC_READ(RearFlowRate, m_rearRate)
ROADTEC_READ(RearFlowMode, m_rearMode)
ROADTEC_READ(LeftFlowRate, m_sides[0].rate)
ROADTEC_READ(LeftFlowMode, m_sides[0].mode)
ROADTEC_READ(RightFlowRate, m_sides[1].rate)
ROADTEC_READ(RightFlowMode, m_sides[1].mode)
ROADTEC_READ(SlopeElevationConfig, m_slopeConfig)
#undef ROADTEC_READ

RoadtecValveCalibrateMode CRoadtec::ValveCalibrateMode()
{
  std::lock_guard hold(m_valueLock);
  return m_calibrateMode;
}

void CRoadtec::SetSlopeElevationConfig(bool first, bool second)
{
  std::lock_guard hold(m_valueLock);
  // The two flags form a number from 0 to 3, the first one worth 2. SetImplementCrossSlope reads
  // it as 0 for whichever side is in auto, 1 for left, 2 for right and 3 for no slope control;
  // (true, false) gives 2.
  m_slopeConfig = first ? (second ? 3 : 2) : (second ? 1 : 0);
}

void CRoadtec::SetKordel(CKordel* box)
{
  // The box is not owned here, so whoever attaches it must pass null before it is destroyed.
  // Attaching also brings the box's own-switches flag in line with the present choice.
  m_kordel = box;
  if (box)
    box->SetUseOwnSwitches(m_externalSwitches.load());
}

void CRoadtec::SetUseExternalSwitches(bool on)
{
  m_externalSwitches = on;
  if (CKordel* box = m_kordel.load())
    box->SetUseOwnSwitches(on);
}

void CRoadtec::GetDiagnosticData(bool left, bool& beyond, bool& disabled, bool& overrideOn, int& overrideRate,
                                 int& raiseGain, int& lowerGain, int& raiseOffset, int& lowerOffset)
{
  std::lock_guard hold(m_valueLock);
  // Gains are returned in hundredths, so 1.25 reads as 125, while offsets are plain flow values.
  // There is a single override for the whole controller, so both sides report the same one.
  const Side& s = m_sides[left ? 0 : 1];
  beyond = s.beyond;
  disabled = m_valveControlDisabled;
  overrideOn = m_override.on;
  overrideRate = m_override.rate;
  raiseGain = Word(s.raiseGain * 100.0);
  lowerGain = Word(s.lowerGain * 100.0);
  raiseOffset = Word(s.raiseOffset);
  lowerOffset = Word(s.lowerOffset);
}

bool CRoadtec::GetAutoData(BYTE* eightBytes, int& count)
{
  // The buffer must have room for 8 bytes. The count is the running total of panel frames, and the
  // return value is the panel's side-shift auto state.
  std::lock_guard hold(m_switchLock);
  std::memcpy(eightBytes, m_switchFrame, 8);
  count = m_switchFrames;
  return m_panel[PANEL_AUTO_SIDESHIFT];
}

void CRoadtec::GetPacketContents(std::vector<BYTE>& bytes)
{
  // The result holds 8 bytes per frame in Frame order, so frame f starts at byte 8 * f.
  bytes.clear();
  for (int f = 0; f < FRAME_COUNT; ++f) {
    BYTE data[8];
    m_frames.CopyData(static_cast<size_t>(f), data);
    bytes.insert(bytes.end(), data, data + 8);
  }
}

void CRoadtec::GetPacketCounts(int& left, int& right, int& front, int& rear)
{
  left = m_frames.SentCount(FRAME_LEFT);
  right = m_frames.SentCount(FRAME_RIGHT);
  front = m_frames.SentCount(FRAME_FRONT);
  rear = m_frames.SentCount(FRAME_REAR);
}

// ---- switch panel ----

void CRoadtec::HandlePacket(tagCAN_PACKET& packet)
{
  // Compares the middle 16 bits of the id and ignores the lowest byte, so the same group from
  // another sender is accepted as well. An id of 0x0CFE31F6, for instance, would give 0xFE31.
  if (((packet.id >> 8) & 0xFFFF) != kSwitchGroup)
    return;
  // The four bytes the panel's states come from must be the sender's.
  if (packet.dlc < 4)
    return;
  // A frame of 4 to 7 bytes leaves the rest at 0, and the copy is capped at 8 whatever length the
  // packet claims.
  BYTE b[8] = {};
  std::memcpy(b, packet.data, std::min<size_t>(packet.dlc, 8));
  const DWORD now = Now();
  std::lock_guard hold(m_switchLock);
  if (m_firstFrame) {
    // Toggles start off, or on when the site is always in auto; the nibbles of this same frame are
    // then applied on top.
    std::fill(std::begin(m_panel), std::end(m_panel), AlwaysAuto());
    m_firstFrame = false;
  }
  std::memcpy(m_switchFrame, b, 8);
  ++m_switchFrames;
  Toggle(m_panel[PANEL_A], b[0] & 0x0F, m_previousBytes[0] & 0x0F);
  Toggle(m_panel[PANEL_AUTO_LEFT], b[1] >> 4, m_previousBytes[1] >> 4);
  Toggle(m_panel[PANEL_AUTO_RIGHT], b[2] & 0x0F, m_previousBytes[2] & 0x0F);
  Toggle(m_panel[PANEL_AUTO_SIDESHIFT], b[3] >> 4, m_previousBytes[3] >> 4);
  // Unlike the toggles, these four follow the present nibble directly. Raise and lower share one
  // nibble, so they cannot both be on for the same side.
  const int left = b[2] >> 4;
  const int right = b[3] & 0x0F;
  m_panel[PANEL_LEFT_RAISE] = left == 1;
  m_panel[PANEL_LEFT_LOWER] = left == 2;
  m_panel[PANEL_RIGHT_RAISE] = right == 1;
  m_panel[PANEL_RIGHT_LOWER] = right == 2;
  // Needs the complete new panel state, and compares it with the one it saved on the previous
  // frame.
  SwitchUpdate(now);
  m_switchDataReceived = true;
  m_lastSwitchTime = now;
  // Has to come after the Toggle calls, which compare this frame with the bytes stored before it.
  std::memcpy(m_previousBytes, b, 4);
}

void CRoadtec::SwitchUpdate(DWORD now)
{
  const std::pair<PanelState, SwitchRecord> toggles[3] = {{PANEL_AUTO_LEFT, SW_AUTO_LEFT},
                                                          {PANEL_AUTO_RIGHT, SW_AUTO_RIGHT},
                                                          {PANEL_AUTO_SIDESHIFT, SW_AUTO_SIDESHIFT}};
  for (const auto& [state, record] : toggles) {
    // The caller holds m_switchLock. Count goes up only when a record turns from off to on, so
    // this test must run before State[2] is overwritten on the next step.
    if (m_panel[state] && !m_switches[record].On())
      ++m_switches[record].Count;
    m_switches[record].State[2] = m_panel[state] ? 1 : 0;
  }

  // One button feeds two records, chosen by how long it is held: left raise, for example, gives
  // RAISE_LEFT on a short press and MOMENTARY_LEFT on a long one.
  const struct {
    PanelState button;
    SwitchRecord shortPress, longPress;
  } buttons[4] = {{PANEL_LEFT_RAISE, SW_RAISE_LEFT, SW_MOMENTARY_LEFT},
                  {PANEL_LEFT_LOWER, SW_LOWER_LEFT, SW_SURVEY_LEFT},
                  {PANEL_RIGHT_RAISE, SW_RAISE_RIGHT, SW_MOMENTARY_RIGHT},
                  {PANEL_RIGHT_LOWER, SW_LOWER_RIGHT, SW_SURVEY_RIGHT}};
  for (int i = 0; i < 4; ++i) {
    Press& press = m_presses[i];
    SwitchData& shortRecord = m_switches[buttons[i].shortPress];
    SwitchData& longRecord = m_switches[buttons[i].longPress];
    const bool down = m_panel[buttons[i].button];
    const bool wasDown = m_previousPanel[buttons[i].button];
    // A new press starts its timing and switches both records off, because it is not yet known
    // which of the two it will become.
    if (down && !wasDown) {
      press = Press{now, true, false};
      shortRecord.State[2] = longRecord.State[2] = 0;
    } else if (!down && !wasDown) {
      // Reached on the second frame without the button. A record switched on by a press therefore
      // stays on through the release frame and goes off one frame later, which gives the machine
      // time to poll a short press.
      press = Press{};
      shortRecord.State[2] = longRecord.State[2] = 0;
    } else if (!press.handled) {
      SwitchData* event = nullptr;
      SwitchData* other = nullptr;
      // Time is tested before the release, so a release that arrives past the limit still counts
      // as long. The unsigned difference survives a wrap of the tick counter: a start of
      // 0xFFFFFFF0 and a now of 0x10 give 32. A button still held within the limit matches neither
      // case and waits for the next frame.
      if (press.timing && now - press.start > kLongPressMs) {
        event = &longRecord;
        other = &shortRecord;
      } else if (!down) {
        event = &shortRecord;
        other = &longRecord;
      }
      if (event) {
        ++event->Count;
        event->State[2] = 1;
        other->State[2] = 0;
        // One press gives one event: while the button stays down, later frames skip this branch
        // and leave the record on.
        press.handled = true;
        press.timing = false;
      }
    }
  }

  // Puts back toggles that the panel switched off, so the next frame starts from on again. The
  // loop relies on these four states being neighbours in the enum.
  if (AlwaysAuto())
    for (int t = PANEL_A; t <= PANEL_AUTO_SIDESHIFT; ++t)
      m_panel[t] = true;
  // Saved last, because the press and release tests above need the state of the frame before.
  std::copy(std::begin(m_panel), std::end(m_panel), std::begin(m_previousPanel));
}

SwitchData CRoadtec::TakeSwitch(SwitchRecord record, bool resetCount)
{
  std::lock_guard hold(m_switchLock);
  // Copied before the reset, so the caller gets the count gathered since the last resetting read:
  // three switch-ons between two reads give 3, then 0.
  SwitchData data = m_switches[record];
  if (resetCount)
    m_switches[record].Count = 0;
  if (AlwaysAuto()) {
    // The left and right auto switches are reported as on here, whatever the panel last sent.
    if (record == SW_AUTO_LEFT || record == SW_AUTO_RIGHT)
      data.State[2] = 1;
    else if (record == SW_AUTO_SIDESHIFT)
      m_switches[record].State[2] = 1;
  }
  return data;
}

CSwitchControlInterface* CRoadtec::ExternalBox()
{
  // With the external choice on but no box attached this is null too, and the callers fall back to
  // the panel.
  return m_externalSwitches.load() ? m_kordel.load() : nullptr;
}

SwitchData CRoadtec::Switch(SwitchRecord record, bool resetCount, SwitchData (CSwitchControlInterface::*forward)())
{
  // The box is asked through its method of the same name; resetCount applies to this controller's
  // own records alone.
  if (CSwitchControlInterface* box = ExternalBox())
    return (box->*forward)();
  return TakeSwitch(record, resetCount);
}

ULONG CRoadtec::GetSwitchConfiguration()
{
  CSwitchControlInterface* box = ExternalBox();
  return box ? box->GetSwitchConfiguration() : SWITCH_CONFIG_SMARTKNOB;
}

bool CRoadtec::SwitchDataIsValid()
{
  CSwitchControlInterface* box = ExternalBox();
  // Without a box the answer is true even before a panel frame has arrived; a silent panel is
  // dealt with by CheckSwitchTimeout instead.
  return box ? box->SwitchDataIsValid() : true;
}

// Name selects both the method defined here and the one called on the box, so it must exist in
// CSwitchControlInterface. The last argument tells whether reading the switch uses up its count.
#define ROADTEC_SWITCH(Name, record, reset)                                                                  \
  SwitchData CRoadtec::Name() { return Switch(record, reset, &CSwitchControlInterface::Name); }
ROADTEC_SWITCH(ReverseSwitch, SW_REVERSE, false)
ROADTEC_SWITCH(AutoLeftSwitch, SW_AUTO_LEFT, true)
ROADTEC_SWITCH(AutoRightSwitch, SW_AUTO_RIGHT, true)
ROADTEC_SWITCH(RaiseLeftSwitch, SW_RAISE_LEFT, true)
ROADTEC_SWITCH(RaiseRightSwitch, SW_RAISE_RIGHT, true)
ROADTEC_SWITCH(LowerLeftSwitch, SW_LOWER_LEFT, true)
ROADTEC_SWITCH(LowerRightSwitch, SW_LOWER_RIGHT, true)
ROADTEC_SWITCH(MomentaryLeftSwitch, SW_MOMENTARY_LEFT, false)
ROADTEC_SWITCH(MomentaryRightSwitch, SW_MOMENTARY_RIGHT, false)
#undef ROADTEC_SWITCH

SwitchData CRoadtec::AutoSideShiftSwitch()
{
  // Goes straight to the panel's record, as the two survey switches below do, so an external box
  // does not affect these three.
  return TakeSwitch(SW_AUTO_SIDESHIFT, true);
}
SwitchData CRoadtec::SurveyLeftSwitch()
{
  return TakeSwitch(SW_SURVEY_LEFT, false);
}
SwitchData CRoadtec::SurveyRightSwitch()
{
  return TakeSwitch(SW_SURVEY_RIGHT, false);
}

// ---- valves ----

bool CRoadtec::StoreOffset(double& slot, WORD offset)
{
  {
    // The lock has to be released before SetFlowOverride, which takes it again. With no
    // calibration running that call changes nothing, so an offset can be stored at other times
    // without moving a valve.
    std::lock_guard hold(m_valueLock);
    slot = offset;
  }
  // The calibration override follows the offset it runs on.
  SetFlowOverride();
  return true;
}

WORD CRoadtec::ReadBack(const double& slot, double scale) const
{
  // The slot comes in by reference so that its value is read here, under the lock; passed by
  // value, it would be read before the lock is held.
  std::lock_guard hold(m_valueLock);
  return Word(slot * scale);
}

bool CRoadtec::SetRaiseElevationValveOffset(ValveLocation location, WORD offset)
{
  // Locations other than VALVE_RIGHT count as left here, while the side-shift methods below treat
  // those other than VALVE_LEFT as right.
  return StoreOffset(m_sides[location == VALVE_RIGHT ? 1 : 0].raiseOffset, offset);
}

WORD CRoadtec::RaiseElevationValveOffset(ValveLocation location)
{
  return ReadBack(m_sides[location == VALVE_RIGHT ? 1 : 0].raiseOffset, 1.0);
}

bool CRoadtec::SetLowerElevationValveOffset(ValveLocation location, WORD offset)
{
  return StoreOffset(m_sides[location == VALVE_RIGHT ? 1 : 0].lowerOffset, offset);
}

WORD CRoadtec::LowerElevationValveOffset(ValveLocation location)
{
  return ReadBack(m_sides[location == VALVE_RIGHT ? 1 : 0].lowerOffset, 1.0);
}

// The side-shift valves: location 0 the left one, any other the right.
bool CRoadtec::SetSideShiftValveOffset(ValveLocation location, WORD offset)
{
  return StoreOffset(m_sideShiftOffset[location == VALVE_LEFT ? 0 : 1], offset);
}

WORD CRoadtec::SideShiftValveOffset(ValveLocation location)
{
  return ReadBack(m_sideShiftOffset[location == VALVE_LEFT ? 0 : 1], 1.0);
}

bool CRoadtec::SetSideShiftValveGain(ValveLocation location, WORD gain)
{
  std::lock_guard hold(m_valueLock);
  // Gains arrive in hundredths, so 150 is stored as 1.5. The override is not refreshed, because
  // calibration runs on offsets and not on gains.
  m_sideShiftGain[location == VALVE_LEFT ? 0 : 1] = gain / 100.0;
  return true;
}

WORD CRoadtec::SideShiftValveGain(ValveLocation location)
{
  return ReadBack(m_sideShiftGain[location == VALVE_LEFT ? 0 : 1], 100.0);
}

bool CRoadtec::SetSideShiftDeadband(WORD deadband)
{
  std::lock_guard hold(m_valueLock);
  // Given in thousandths of the cross-track error's unit: 25 is stored as 0.025.
  m_sideShiftDeadband = deadband / 1000.0;
  return true;
}

WORD CRoadtec::SideShiftDeadband()
{
  return ReadBack(m_sideShiftDeadband, 1000.0);
}

#define ROADTEC_VALVE_GAIN(Name, side, member)                                                               \
  bool CRoadtec::Set##Name(WORD gain)                                                                        \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    m_sides[side].member = gain / 100.0;                                                                     \
    return true;                                                                                             \
  }                                                                                                          \
  WORD CRoadtec::Name()                                                                                      \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return Word(m_sides[side].member * 100.0);                                                               \
  }
// The names without a side belong to the left valve, index 0.
ROADTEC_VALVE_GAIN(RaiseElevationValveGain, 0, raiseGain)
ROADTEC_VALVE_GAIN(LowerElevationValveGain, 0, lowerGain)
ROADTEC_VALVE_GAIN(RightRaiseElevationValveGain, 1, raiseGain)
ROADTEC_VALVE_GAIN(RightLowerElevationValveGain, 1, lowerGain)
#undef ROADTEC_VALVE_GAIN

bool CRoadtec::SetSlopeValveGain(WORD gain)
{
  std::lock_guard hold(m_valueLock);
  // Overwrites both right-side elevation gains, since slope control and the right elevation valve
  // share them.
  m_sides[1].raiseGain = m_sides[1].lowerGain = gain / 100.0;
  return true;
}

WORD CRoadtec::SlopeValveGain()
{
  std::lock_guard hold(m_valueLock);
  // Reads the raise gain alone; if the right raise and lower gains were set apart, the lower one
  // does not show here.
  return Word(m_sides[1].raiseGain * 100.0);
}

bool CRoadtec::GetSideShiftValveSettings(ValveSettings& settings)
{
  std::lock_guard hold(m_valueLock);
  settings = m_sideShiftValveSettings;
  return true;
}

void CRoadtec::EnableValveControlMode(bool on, bool)
{
  std::lock_guard hold(m_valueLock);
  // Leaves the calibration mode whether control is switched on or off. Switching on also selects
  // slope config 2, so cross slope drives the right side until the config is set again; switching
  // off keeps the config as it was.
  m_calibrateMode = ROADTEC_CALIBRATE_OFF;
  m_valveControlDisabled = !on;
  if (on)
    m_slopeConfig = 2;
}

void CRoadtec::DisableValveControl()
{
  std::lock_guard hold(m_valueLock);
  // Sends nothing itself: later commands go out with zero flow and the zero mode. A calibration
  // override still reaches the valve.
  m_valveControlDisabled = true;
}

void CRoadtec::StartCalibrationRaise(ValveLocation location)
{
  {
    // The mode is stored in its own scope because SetFlowOverride locks m_valueLock again and
    // reads the mode back from there. The other two start methods follow the same pattern.
    std::lock_guard hold(m_valueLock);
    m_calibrateMode = location == VALVE_RIGHT ? ROADTEC_CALIBRATE_RAISE_RIGHT : ROADTEC_CALIBRATE_RAISE_LEFT;
  }
  SetFlowOverride();
}

void CRoadtec::StartCalibrationLower(ValveLocation location)
{
  {
    std::lock_guard hold(m_valueLock);
    m_calibrateMode = location == VALVE_RIGHT ? ROADTEC_CALIBRATE_LOWER_RIGHT : ROADTEC_CALIBRATE_LOWER_LEFT;
  }
  SetFlowOverride();
}

void CRoadtec::StartCalibrationSideShift(ValveLocation location)
{
  {
    std::lock_guard hold(m_valueLock);
    m_calibrateMode = location == VALVE_RIGHT ? ROADTEC_CALIBRATE_OFFSET_RIGHT : ROADTEC_CALIBRATE_OFFSET_LEFT;
  }
  SetFlowOverride();
}

void CRoadtec::StopCalibration()
{
  {
    // The mode goes off before the override does, so an offset stored after this point finds no
    // calibration and cannot start the override again.
    std::lock_guard hold(m_valueLock);
    m_calibrateMode = ROADTEC_CALIBRATE_OFF;
  }
  // This sends no frame: the valve keeps the last override flow until the next command for it
  // arrives.
  OverrideFlowRate(false, OVERRIDE_NONE, 0, 0);
}

void CRoadtec::SetFlowOverride()
{
  int side = OVERRIDE_NONE;
  double offset = 0.0;
  BYTE direction = 0;
  BYTE failsafe = 0;
  {
    std::lock_guard hold(m_valueLock);
    failsafe = m_failsafe;
    // A raise or lower calibration moves the slope config to the side being calibrated, 1 for left
    // and 2 for right, and it stays there after the calibration ends. A side-shift calibration
    // keeps the present config.
    int config = m_slopeConfig;
    switch (m_calibrateMode) {
    case ROADTEC_CALIBRATE_OFFSET_LEFT:
      side = OVERRIDE_SIDE_SHIFT, offset = m_sideShiftOffset[0], direction = kModeRaise;
      break;
    case ROADTEC_CALIBRATE_OFFSET_RIGHT:
      side = OVERRIDE_SIDE_SHIFT, offset = m_sideShiftOffset[1], direction = kModeLower;
      break;
    case ROADTEC_CALIBRATE_RAISE_LEFT:
      side = OVERRIDE_LEFT, offset = m_sides[0].raiseOffset, direction = kModeRaise, config = 1;
      break;
    case ROADTEC_CALIBRATE_LOWER_LEFT:
      side = OVERRIDE_LEFT, offset = m_sides[0].lowerOffset, direction = kModeLower, config = 1;
      break;
    case ROADTEC_CALIBRATE_RAISE_RIGHT:
      side = OVERRIDE_RIGHT, offset = m_sides[1].raiseOffset, direction = kModeRaise, config = 2;
      break;
    case ROADTEC_CALIBRATE_LOWER_RIGHT:
      side = OVERRIDE_RIGHT, offset = m_sides[1].lowerOffset, direction = kModeLower, config = 2;
      break;
    default:
      return; // off leaves the override as it is
    }
    m_slopeConfig = config;
  }
  // A rate byte carries at most the highest flow: a larger offset saturates there.
  OverrideFlowRate(true, side, FlowByte(offset), failsafe | direction);
}

void CRoadtec::OverrideFlowRate(bool on, int side, BYTE rate, BYTE mode)
{
  {
    std::lock_guard hold(m_valueLock);
    // Replaced as a whole under the lock, so a command working at the same time sees either the
    // old override or the new one, not a mixture of side, rate and mode.
    m_override = Override{on, side, rate, mode};
    if (!on)
      return;
    if (side == OVERRIDE_LEFT || side == OVERRIDE_RIGHT) {
      // Stored here as well, so the getters show the calibration flow before the next command
      // comes round.
      m_sides[side - 1].rate = rate;
      m_sides[side - 1].mode = mode;
    } else if (side == OVERRIDE_SIDE_SHIFT) {
      // Both ends get the same flow, just as SetCrossTrackError applies this override at either
      // position.
      m_frontRate = m_rearRate = rate;
      m_frontMode = m_rearMode = mode;
    }
  }
  // At once: the valve moves while the operator watches it, not at the next command.
  if (side == OVERRIDE_LEFT)
    WriteFlow(FRAME_LEFT, rate, mode);
  else if (side == OVERRIDE_RIGHT)
    WriteFlow(FRAME_RIGHT, rate, mode);
  else if (side == OVERRIDE_SIDE_SHIFT) {
    WriteFlow(FRAME_FRONT, rate, mode);
    WriteFlow(FRAME_REAR, rate, mode);
  }
}

// ---- menus and page ----

int CRoadtec::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // Kept so that MenuRequest and EndMenuRequest can recognise the command later. One id is used
  // up, and the next free one is returned.
  m_menuId = firstId;
  MenuTree offsets;
  offsets.commandId = static_cast<UINT>(firstId);
  offsets.text = Text(IDS_VALVE_OFFSETS);
  offsets.bitmapId = kValveOffsetsImage;
  menus.push_back(offsets);
  return firstId + 1;
}

bool CRoadtec::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  // False tells the caller that the command is not this controller's.
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // Dialogs left from an earlier request go first, so pointers handed out then are no longer
  // valid.
  EndValveDialogs();
  m_advancedDialog = std::make_unique<CVerevedodAdvancedMoreDlg>(m_externalSwitches.load(), true, nullptr, 0);
  m_offsetsDialog = std::make_unique<CValveOffsetsDlg>(false, false, true, true, parent, 0);
  // The dialog reads and changes the offsets through this object's valve methods, so a change made
  // during a calibration reaches the valve at once.
  m_offsetsDialog->SetValveInterface(this);
  m_advancedMoreDialog = std::make_unique<CValveAdvancedMoreDlg>(m_kordel.load(), false, false, nullptr, 0);
  m_advancedDialog->SetMoreDialog(m_advancedMoreDialog.get());
  m_offsetsDialog->SetAdvancedDialog(m_advancedDialog.get());
  // The caller only borrows the dialog: it stays owned here and lasts until EndMenuRequest or the
  // next MenuRequest.
  if (dialog)
    *dialog = m_offsetsDialog.get();
  return true;
}

bool CRoadtec::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // On a cancel, changed keeps the value the caller gave it. The choice has to be read before
  // EndValveDialogs destroys the page that holds it.
  if (result == IDOK && m_advancedDialog) {
    changed = true;
    // Through the setter, so an attached box's own-switches flag follows the choice.
    SetUseExternalSwitches(m_advancedDialog->FirstInput());
  }
  EndValveDialogs();
  return true;
}

void CRoadtec::EndValveDialogs()
{
  // The offsets dialog holds the advanced page, which holds the more page: the holders go first.
  m_offsetsDialog.reset();
  m_advancedDialog.reset();
  m_advancedMoreDialog.reset();
}

void CRoadtec::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // An earlier page is destroyed first, because m_page can keep track of one page at a time.
  EndDiagnostics();
  m_page = new CRoadtecDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CRoadtec::EndDiagnostics()
{
  // The destructor and GetDiagnosticPages also call this when no page was made, so DestroyPage has
  // to accept a null pointer.
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CRoadtec::ToRecord(XMLRoadtec& r)
{
  r.NopzTimeout = NopzTimeout();
  r.ExternalSwitches = m_externalSwitches.load();
  // One lock covers all the values below, so the record is a consistent snapshot. Gains are
  // written as the stored factors, not in the hundredths that the valve methods use.
  std::lock_guard hold(m_valueLock);
  r.LeftRaiseValveGain = m_sides[0].raiseGain;
  r.LeftLowerValveGain = m_sides[0].lowerGain;
  r.RightRaiseValveGain = m_sides[1].raiseGain;
  r.RightLowerValveGain = m_sides[1].lowerGain;
  r.LeftRaiseValveOffset = m_sides[0].raiseOffset;
  r.LeftLowerValveOffset = m_sides[0].lowerOffset;
  r.RightRaiseValveOffset = m_sides[1].raiseOffset;
  r.RightLowerValveOffset = m_sides[1].lowerOffset;
  r.SteeringGainFront = m_steeringGain[0];
  r.SteeringGainRear = m_steeringGain[1];
  r.CrossTrackGainFront = m_crossTrackGain[0];
  r.CrossTrackGainRear = m_crossTrackGain[1];
  r.ElevationMultiplier = m_elevationMultiplier;
  // The record's steering multiplier is the side-shift multiplier of this class; FromRecord makes
  // the same link in the other direction.
  r.SteeringMultiplier = m_sideShiftMultiplier;
  r.LeftDeadband = m_sides[0].deadband;
  r.RightDeadband = m_sides[1].deadband;
}

void CRoadtec::FromRecord(const XMLRoadtec& r)
{
  SetNopzTimeout(r.NopzTimeout);
  m_externalSwitches = r.ExternalSwitches;
  // Held for the whole copy, so a command cannot compute with some old and some new gains. The
  // list mirrors ToRecord: a value added to one has to be added to the other, or it is lost
  // between saving and loading.
  std::lock_guard hold(m_valueLock);
  m_sides[0].raiseGain = r.LeftRaiseValveGain;
  m_sides[0].lowerGain = r.LeftLowerValveGain;
  m_sides[1].raiseGain = r.RightRaiseValveGain;
  m_sides[1].lowerGain = r.RightLowerValveGain;
  m_sides[0].raiseOffset = r.LeftRaiseValveOffset;
  m_sides[0].lowerOffset = r.LeftLowerValveOffset;
  m_sides[1].raiseOffset = r.RightRaiseValveOffset;
  m_sides[1].lowerOffset = r.RightLowerValveOffset;
  m_steeringGain[0] = r.SteeringGainFront;
  m_steeringGain[1] = r.SteeringGainRear;
  m_crossTrackGain[0] = r.CrossTrackGainFront;
  m_crossTrackGain[1] = r.CrossTrackGainRear;
  m_elevationMultiplier = r.ElevationMultiplier;
  m_sideShiftMultiplier = r.SteeringMultiplier;
  m_sides[0].deadband = r.LeftDeadband;
  m_sides[1].deadband = r.RightDeadband;
}

void CRoadtec::BuildXML(CXMLMachineFile& file)
{
  XMLRoadtec record;
  ToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CRoadtec::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // The multipliers may be missing from a record: they then keep the controller's 2000.
  XMLRoadtec record;
  // These must be set before ExtractRecord, which overwrites them with the values it finds.
  record.ElevationMultiplier = 2000.0;
  record.SteeringMultiplier = 2000.0;
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
}
