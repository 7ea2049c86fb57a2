/*
 * Turns elevation, slope and steering values into flow, mode and slope bytes in CAN frames, and
 * decodes the switch, slope and speed frames that come in. A control call works out its bytes
 * under m_valueLock; SendFrame then copies the frame and writes it with that lock released.
 * HandlePacket stores what it receives under m_switchLock, and the control calls read the switches
 * back through TakeSwitch. Where both locks are held, m_valueLock is taken first, so code that
 * holds m_switchLock must not ask for it. Calibration sends nothing itself: it sets an override
 * that the next elevation call for that position applies.
 */
#include "dovrel/can/Vurmel.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/can/VurmelDiagnosticsDlg.h"
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "project/SiteParameters.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

using controller_values::FlowByte;
using controller_values::PutInt16;
using controller_values::SlopeTenThousandths;

namespace {

// Both tables follow the order of CVurmel::Frame, and the constructor pairs them by index, so a
// new frame needs its entry at the same place in each.
constexpr DWORD kFrameIds[CVurmel::FRAME_COUNT] = {0x0CFE31F6, 0x0CFE32F6, 0x0CFE33F6, 0x0CFE34F6,
                                                   0x0CFE35F6, 0x0CFE36F6, 0x0CFF43F6, 0x0CFF42F6};
constexpr WORD kFrameLengths[CVurmel::FRAME_COUNT] = {8, 8, 8, 8, 8, 8, 8, 2};

// Identifier bits 8-23 of the received frames.
constexpr DWORD kSwitchGroup = 0xF00D;
constexpr DWORD kSlopeGroup = 0xF013;
constexpr DWORD kSpeedGroup = 0xFEF1;
constexpr BYTE kFirstSlopeSource = 0x91;
constexpr BYTE kSecondSlopeSource = 0x92;

constexpr UINT IDS_VALVE_OFFSETS = 15141;
constexpr UINT kValveOffsetsImage = 15098;

constexpr double kPi = 3.14159265358979323846;

CString Text(UINT id)
{
  // The text stays empty when the resources hold no string of this id.
  CString text;
  text.LoadString(id);
  return text;
}

// The elevation frame of a position (0, 1, 3, 4).
CVurmel::Frame ElevationFrame(int position)
{
  // The default also catches position 2, which has no frame, so the caller has to turn that
  // position away first.
  switch (position) {
  case 0:
    return CVurmel::FRAME_LEFT_REAR;
  case 1:
    return CVurmel::FRAME_RIGHT_REAR;
  case 3:
    return CVurmel::FRAME_LEFT_FRONT;
  default:
    return CVurmel::FRAME_RIGHT_FRONT;
  }
}

// The flow-override position index of an elevation position.
int OverrideIndex(int position)
{
  // The 0 for other positions matches no override, as SetFlowOverride numbers its positions from
  // 1.
  switch (position) {
  case 0:
    return 1;
  case 1:
    return 2;
  case 3:
    return 3;
  case 4:
    return 4;
  default:
    return 0;
  }
}

// Rounded to the nearest hundredth, as the deadband is to its millimetre: a gain set as 29 is held
// as 0.29, which times 100 falls just short of 29 and was cut to 28.
WORD Hundredths(double gain)
{
  return static_cast<WORD>(controller_values::ClampedInt(std::round(gain * 100.0), 0, 0xFFFF));
}

WORD Whole(double value)
{
  // Does no rounding of its own: a caller whose value comes from scaling a decimal rounds it
  // first, as SideShiftDeadband does.
  return static_cast<WORD>(controller_values::ClampedInt(value, 0, 0xFFFF));
}

// The toggle rules of an auto switch nibble: 1 after 0 toggles, 3 after 0 or 2 sets, 2, 14 and
// 15 clear, anything else leaves the bit.
void ApplyToggle(bool& bit, int nibble, int previous)
{
  // The previous nibble makes a held button act once: 0, 1, 1, 1 over four frames toggles the bit
  // at the second frame and leaves it alone after that.
  if (nibble == 1 && previous == 0)
    bit = !bit;
  else if (nibble == 3 && (previous == 0 || previous == 2))
    bit = true;
  else if (nibble == 2 || nibble == 14 || nibble == 15)
    bit = false;
}

// The raise and lower button bits of a side from its nibble: 1 presses raise, 2 lower (the
// other keeps its state), anything else releases both.
void ApplyButtons(bool& raise, bool& lower, int nibble)
{
  if (nibble == 1)
    raise = true;
  else if (nibble == 2)
    lower = true;
  else
    raise = lower = false;
}

} // namespace

CVurmel::CVurmel(const CString& oemName, CXMLMachineFile& file, bool frontAndRearControl, bool slopeOutput)
    : m_frontAndRearControl(frontAndRearControl), m_slopeOutput(slopeOutput),
      m_clock(&CSensorClock::System()), m_oemName(oemName)
{
  // Leaves the link closed but everything else ready: the frames have their identifiers and
  // lengths, the switch records their starting states and the slope sensors their owner. OpenComms
  // does the rest.
  m_bitRate = 4;
  m_extendedIds = true;
  for (int i = 0; i < FRAME_COUNT; ++i) {
    m_frames[i].id = kFrameIds[i];
    m_frames[i].flags = CAN_FLAG_EXTENDED;
    m_frames[i].dlc = kFrameLengths[i];
  }
  // GEO_UNSET marks an angle or speed for which no frame has come yet, so the diagnostics reads
  // can tell it from a real 0.
  for (auto& source : m_slopeAngles)
    source[0] = source[1] = GEO_UNSET;
  m_speed = GEO_UNSET;

  // Has to come before the switch records are filled, because the site option decides whether the
  // three auto records start on.
  RefreshSiteOption();
  const bool site = SiteOption();
  for (SwitchRecord record :
       {SW_AUTO_LEFT, SW_AUTO_RIGHT, SW_AUTO_SIDESHIFT, SW_RAISE_LEFT, SW_LOWER_LEFT, SW_RAISE_RIGHT,
        SW_LOWER_RIGHT, SW_MOMENTARY_LEFT, SW_SURVEY_LEFT, SW_MOMENTARY_RIGHT, SW_SURVEY_RIGHT})
    m_switches[record].State[0] = 1;
  for (SwitchRecord record : {SW_MOMENTARY_LEFT, SW_SURVEY_LEFT, SW_MOMENTARY_RIGHT, SW_SURVEY_RIGHT})
    m_switches[record].State[1] = 1;
  for (SwitchRecord record : {SW_AUTO_LEFT, SW_AUTO_RIGHT, SW_AUTO_SIDESHIFT})
    m_switches[record].State[2] = site ? 1 : 0;

  // The order of this table is an index rule shared with HandlePacket and GetSlopeSensor: the main
  // axis takes 0 and 1, the cross axis 2 and 3, and the secondary mount is the odd one of each
  // pair. The cross sensor of the secondary mount is thus 2 + 1 = 3.
  const struct {
    SlopeSensorAxis axis;
    SlopeSensorMountPoint mount;
  } sensors[4] = {{SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT},
                  {SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY},
                  {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT},
                  {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT_SECONDARY}};
  for (int i = 0; i < 4; ++i) {
    m_slopeSensors[i] = new CSlopeSensor(L"CMI Slope Sensor", sensors[i].axis, file);
    m_slopeSensors[i]->SetMountPoint(sensors[i].mount);
    m_slopeSensors[i]->SetControlInterface(this);
  }
}

CVurmel::~CVurmel()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The diagnostics page and the valve dialogs were given pointers to this object, so they go
  // while its members still exist.
  EndDiagnostics();
  EndValveDialogs();
  delete m_keypad;
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

DWORD CVurmel::Now() const
{
  // Callers subtract two of these as DWORD, which keeps an interval right when the tick count
  // wraps: 0x00000010 - 0xFFFFFFF0 gives 32.
  return m_clock->TickCount();
}

void CVurmel::RefreshSiteOption()
{
  // The setting is copied at construction and at each OpenComms, so a change made while the link
  // is open takes effect at the next opening. Without site parameters the option is off.
  const CSiteParameters* site = CSiteParameters::Instance();
  m_siteOption = site != nullptr && site->AlwaysAuto();
}

UINT CVurmel::StringID() const
{
  std::lock_guard hold(m_valueLock);
  // The name is compared as a whole and with case; any name other than CMI gets the general CAN
  // string. FromRecord can change the name, hence the lock.
  return m_oemName == L"CMI" ? IDS_CMI : IDS_CAN;
}

// ---- link ----

bool CVurmel::OpenComms()
{
  // The site option, bit rate and identifier kind are set again before the base class opens the
  // link, so an opening does not depend on what happened to them since construction.
  RefreshSiteOption();
  m_bitRate = 4;
  m_extendedIds = true;
  {
    // A time of 0 means that the check has not passed since this opening. Until it passes once,
    // the time elapsed is the whole tick count, so a check that fails from the start gets no real
    // grace.
    std::lock_guard hold(m_valueLock);
    m_lastpzGPSOn[0] = m_lastpzGPSOn[1] = 0;
    m_last3DSensorOK[0] = m_last3DSensorOK[1] = 0;
    m_lastAllElevationInside = 0;
    m_lastBothSteeringInside = 0;
  }
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  // Makes the next received frame, of whatever group, start the decoded inputs afresh in
  // HandlePacket, so that auto bits toggled before the link was closed are not carried over.
  std::lock_guard hold(m_switchLock);
  m_firstFrame = true;
  return true;
}

bool CVurmel::CloseComms()
{
  // The state changes before the link goes down, so the interface no longer counts as connected
  // while the base class is closing it.
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

// Sends a copy of the frame as it stands and counts it once it went out.
void CVurmel::SendFrame(Frame frame)
{
  tagCAN_PACKET copy;
  {
    // The copy lets m_valueLock go before the write. A slow bus then holds up no setter or
    // diagnostics read, and the bytes sent all belong to one moment.
    std::lock_guard hold(m_valueLock);
    copy = m_frames[frame];
  }
  if (!WriteCANPacket(&copy))
    return;
  // The lock is taken a second time for the count alone; a failed write has returned by now and is
  // not counted.
  std::lock_guard hold(m_valueLock);
  ++m_sendCounts[frame];
}

int CVurmel::ValveIndex(int position)
{
  // Position 2 lies between the sides and has no valve, so the front positions 3 and 4 move down
  // to slots 2 and 3. Callers must keep -1 from being used as an index.
  switch (position) {
  case 0:
    return 0;
  case 1:
    return 1;
  case 3:
    return 2;
  case 4:
    return 3;
  default:
    return -1;
  }
}

// ---- elevation ----

void CVurmel::SetImplementElevation(ImplementControlPosition position, double dz, bool)
{
  // Drives one elevation valve from its error dz: refreshes the hold and time-out checks, works
  // out flow and mode, then sends the frame of that position. Position 2 goes through the window
  // check and returns without sending.
  const int p = position;
  if (p < 0 || p > 4)
    return;
  const DWORD now = Now();
  const bool site = SiteOption();
  {
    // After kSwitchDecayMs without a switch frame the decoded inputs fall back to off, so an old
    // button state does not outlive its sender. The fallback is left out while the external box
    // supplies the switches or the site option keeps auto on.
    std::lock_guard hold(m_switchLock);
    if (now - m_lastSwitchFrame > kSwitchDecayMs && !m_externalSwitches && !site)
      std::fill(std::begin(m_inputs), std::end(m_inputs), false);
  }

  // A unique_lock, because it has to be released by hand before SendFrame, which takes m_valueLock
  // itself.
  std::unique_lock hold(m_valueLock);
  // Both results are worked out anew by each call. holdOutput stops the flow as soon as a check
  // fails; m_elevationTimeout is raised when the failure has lasted past its limit, and it is what
  // SendElevationStopPacket looks at.
  m_elevationTimeout = false;
  bool holdOutput = false;
  const bool left = p == 0 || p == 3;
  const bool right = p == 1 || p == 4;
  if (left || right) {
    const int side = left ? 0 : 1;
    const bool pzInUse = left ? UsingpzGPSA() : UsingpzGPSB();
    // A time-out of 0 switches this check off. The time of the last good state then keeps moving
    // with now, so a time-out set later starts counting from the latest call. With a limit of 5000
    // and the last good call at 20000, calls up to 25000 hold the output and a later one also
    // raises the time-out.
    if (pzInUse && m_nopzTimeout != 0 && !m_pzGPSOn[side]) {
      holdOutput = true;
      if (now - m_lastpzGPSOn[side] > m_nopzTimeout)
        m_elevationTimeout = true;
    } else {
      m_lastpzGPSOn[side] = now;
    }
    // SendSteeringPacket measures its own sensor grace from the times stored here.
    if (m_3DSensorOK[side]) {
      m_last3DSensorOK[side] = now;
    } else {
      holdOutput = true;
      if (now - m_last3DSensorOK[side] > k3DSensorGraceMs)
        m_elevationTimeout = true;
    }
  }

  // Reads the window results that earlier calls left, since this call stores its own further down.
  // One valve outside its window therefore holds the flow of whichever position is being driven,
  // from the next call on.
  const bool allInside =
      std::all_of(m_valves.begin(), m_valves.end(), [](const ValvePosition& v) { return v.insideWindow; });
  if (allInside) {
    m_lastAllElevationInside = now;
  } else {
    holdOutput = true;
    // Compared as long long so that a negative time-out keeps its sign and has run out at once;
    // converted to DWORD, -1 would become 4294967295.
    if (static_cast<long long>(now - m_lastAllElevationInside) >= m_workingWindowTimeout)
      m_elevationTimeout = true;
  }

  const bool negative = dz < 0.0;
  // Has to return before Valve(p), as ValveIndex has no slot for position 2.
  if (p == 2)
    return;
  const bool autoOn = TakeSwitch(left ? SW_AUTO_LEFT : SW_AUTO_RIGHT, true).On();

  ValvePosition& valve = Valve(p);
  // Raise and lower have separate gains and offsets. An error of 0 or more counts as raise here
  // and in the mode chosen below, so the two choices have to change together.
  const double gain = dz >= 0.0 ? valve.raiseGain : valve.lowerGain;
  const double offset = dz >= 0.0 ? valve.raiseOffset : valve.lowerOffset;
  const double magnitude = std::fabs(dz);
  // The limit itself is outside: with a window of 0.05, an error of 0.049 is inside and 0.05 is
  // not.
  const bool inside = m_workingWindowEnabled ? magnitude < m_workingWindow : true;
  valve.insideWindow = inside;

  // The offset is the flow added whatever the size of the error. With offset 30, gain 2.0,
  // multiplier 1000 and dz 0.010 the flow is 30 + 2.0 * 1000 * 0.010 = 50.
  BYTE flow = FlowByte(offset + gain * m_elevationMultiplier * magnitude);
  // The mode byte is the failsafe bit plus a direction: with a failsafe of 64, raising gives 64 |
  // 2 = 66 and lowering 64 | 1 = 65.
  BYTE mode = static_cast<BYTE>(m_failsafe | (negative ? 1 : 2));
  // Any one of these sends flow 0 with the zero mode in place of a direction. The test on flow
  // catches an offset and gain that come to nothing, so a direction is not sent without flow. The
  // site option stands in for the auto switch.
  if (magnitude < 0.001 || m_stopped || m_valveControlDisabled || (!autoOn && !site) || flow == 0 ||
      holdOutput) {
    flow = 0;
    mode = static_cast<BYTE>(m_failsafe | m_zeroMode);
  }
  // Applied after the rules above, so a valve under calibration is driven with auto off or with an
  // error of 0 as well. The other positions keep their normal output.
  if (m_override.active && m_override.positionIndex == OverrideIndex(p)) {
    flow = m_override.flow;
    mode = m_override.mode;
  }
  valve.flow = flow;
  valve.mode = mode;
  valve.outsideWindow = !inside;
  const Frame frame = ElevationFrame(p);
  m_frames[frame].data[0] = flow;
  m_frames[frame].data[2] = mode;
  // The bytes are in m_frames by now, and SendFrame takes its own copy of them.
  hold.unlock();
  SendFrame(frame);
  // Ties the stop frame to one position, so a round over the positions sends it once and not for
  // each valve.
  if (p == 0)
    SendElevationStopPacket();
}

void CVurmel::SendElevationStopPacket()
{
  {
    std::lock_guard hold(m_valueLock);
    // Joins both controls in one byte: 255 when either has timed out, else 0. A steering time-out
    // is set in SendSteeringPacket and reaches the bus with the next left rear elevation call.
    m_frames[FRAME_STOP].data[0] = (m_elevationTimeout || m_steeringTimeout) ? 255 : 0;
    m_frames[FRAME_STOP].data[1] = 0;
  }
  SendFrame(FRAME_STOP);
}

void CVurmel::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  // There is one flag per side, set through positions 0 and 1. SetImplementElevation applies it to
  // the front valve of that side as well, and SendSteeringPacket asks for both.
  if (position != 0 && position != 1)
    return;
  std::lock_guard hold(m_valueLock);
  m_3DSensorOK[position] = ok;
}

void CVurmel::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != 0 && position != 1)
    return;
  std::lock_guard hold(m_valueLock);
  m_pzGPSOn[position] = on;
}

void CVurmel::SetStopped(bool stopped)
{
  std::lock_guard hold(m_valueLock);
  m_stopped = stopped;
}

void CVurmel::SetNopzTimeout(DWORD timeout)
{
  std::lock_guard hold(m_valueLock);
  m_nopzTimeout = timeout;
}

DWORD CVurmel::NopzTimeout()
{
  std::lock_guard hold(m_valueLock);
  return m_nopzTimeout;
}

void CVurmel::SetWorkingWindow(double window)
{
  std::lock_guard hold(m_valueLock);
  m_workingWindow = window;
}

void CVurmel::SetWorkingWindowTimeout(int timeout)
{
  std::lock_guard hold(m_valueLock);
  m_workingWindowTimeout = timeout;
}

double CVurmel::WorkingWindow()
{
  std::lock_guard hold(m_valueLock);
  return m_workingWindow;
}

int CVurmel::WorkingWindowTimeout()
{
  std::lock_guard hold(m_valueLock);
  return m_workingWindowTimeout;
}

void CVurmel::SetWorkingWindowEnabled(bool enabled)
{
  std::lock_guard hold(m_valueLock);
  m_workingWindowEnabled = enabled;
  // A valve's result is otherwise refreshed when its own position is driven. Without this, a valve
  // last seen outside would go on holding the others after the check was switched off.
  if (!enabled)
    for (ValvePosition& valve : m_valves)
      valve.insideWindow = true;
}

bool CVurmel::WorkingWindowEnabled()
{
  std::lock_guard hold(m_valueLock);
  return m_workingWindowEnabled;
}

// ---- slopes ----

void CVurmel::SetImplementCrossSlope(ImplementControlPosition position, double slope, bool)
{
  // Interfaces built without slope output ignore the call, so the slope frame is not sent at all.
  if (!m_slopeOutput || (position != 0 && position != 1))
    return;
  const DWORD now = Now();
  {
    std::lock_guard hold(m_valueLock);
    const int side = position;
    // Left and right come in separate calls but share one slope value in the frame. Once the right
    // side has been seen, the left call just stores its value and the right call sends; until then
    // the left value goes out alone.
    m_crossSlope[side] = slope;
    m_crossSlopeTime[side] = now;
    m_crossSlopeSeen[side] = true;
    double angle = slope;
    if (side == 0) {
      if (m_crossSlopeSeen[1])
        return; // the right side sends the pair
    } else if (m_crossSlopeSeen[0] && now - m_crossSlopeTime[0] < kSlopePairMs) {
      // The mean is used while the left value is younger than kSlopePairMs: left 0.02 and right
      // 0.04 send 0.03. With an older left value the right one goes out by itself.
      angle = (m_crossSlope[0] + slope) / 2.0;
    }
    // The slope frame's bytes are written under the link's lock as well, as a reader of the
    // link's frames expects.
    EnterCriticalSection(&(this->CHalvexCAN::m_lock));
    PutInt16(m_frames[FRAME_SLOPE].data, SlopeTenThousandths(angle));
    LeaveCriticalSection(&(this->CHalvexCAN::m_lock));
  }
  SendFrame(FRAME_SLOPE);
}

void CVurmel::SetImplementMainSlope(ImplementControlPosition position, double slope, bool)
{
  if (!m_slopeOutput || (position != 0 && position != 1))
    return;
  std::lock_guard hold(m_valueLock);
  EnterCriticalSection(&(this->CHalvexCAN::m_lock));
  // Fills the second value of the slope frame without sending it; it goes out with the next cross
  // slope. Both positions write the same two bytes, so the latest call wins.
  PutInt16(m_frames[FRAME_SLOPE].data + 2, SlopeTenThousandths(slope));
  LeaveCriticalSection(&(this->CHalvexCAN::m_lock));
}

// ---- steering ----

void CVurmel::SetCrossTrackError(SteeringControlPosition position, double x)
{
  // Works out flow and mode for the front or the rear steering frame from the cross-track error x
  // and leaves the sending to SendSteeringPacket, which may put earlier bytes in their place.
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const bool front = p == kSteerFront;
  // Read before m_valueLock is taken, and without clearing the press count, so AutoSideShiftSwitch
  // still reports the presses.
  const bool autoOn = TakeSwitch(SW_AUTO_SIDESHIFT, false).On();
  const bool site = SiteOption();
  {
    std::lock_guard hold(m_valueLock);
    const double S = front ? m_steeringGainFront : m_steeringGainRear;
    // The left radius belongs to the front and the right radius to the rear. A radius of 0 means
    // no curve: the plain cross-track gain applies and the radius term T drops out, which also
    // avoids a division by 0.
    const double R = front ? m_leftRadius : m_rightRadius;
    const double G = front ? (R != 0.0 ? m_inRadiusGainFront : m_crossTrackGainFront)
                           : (R != 0.0 ? m_inRadiusGainRear : m_crossTrackGainRear);
    const double L = front ? m_legTermFront : m_legTermRear;
    const double magnitude = std::fabs(x);
    // Stored before the packet is sent, so the window check in SendSteeringPacket already sees
    // this call's error, unlike the elevation check, which sees that of earlier calls.
    m_steeringInside[front ? 0 : 1] = !m_steeringWindowEnabled || magnitude < m_steeringWindow;
    m_lastCrossTrackError = x;

    const double M = m_sideShiftMultiplier;
    const double T = R != 0.0 ? S * M / R : 0.0;
    const double K = L * M * S;
    // K and T act in one direction: they add flow when x is positive and take it away when x is
    // negative. With G = 2, M = 100, S = 1, R = 50 and no leg term, T is 2, so x = 0.1 gives 20 +
    // 2 = 22 and x = -0.1 gives 20 - 2 = 18.
    const double value = x >= 0.0 ? G * M * x + K + T : G * M * magnitude - K - T;
    // A negative value (radius and leg terms outweighing the error) sends no flow.
    BYTE flow = FlowByte(value);

    // Entering and leaving use different limits, so an error close to the deadband does not switch
    // the valve on and off. With a deadband of 0.010 the flow stops below 0.005 and starts again
    // above 0.0105; between the two the earlier state stays.
    if (magnitude < m_sideShiftDeadband / 2.0)
      m_inDeadband = true;
    else if (magnitude > m_sideShiftDeadband + 0.0005)
      m_inDeadband = false;

    // The direction bits are 1 for an x of 0 or more and 2 for a negative x.
    BYTE mode = static_cast<BYTE>(m_failsafe | (x < 0.0 ? 2 : 1));
    // Besides the rules that elevation has too, an error above 0.3 sends no flow.
    if (magnitude < 0.001 || m_valveControlDisabled || (!autoOn && !site) || magnitude > 0.3 ||
        m_inDeadband || flow == 0) {
      flow = 0;
      mode = static_cast<BYTE>(m_failsafe | m_zeroMode);
    }
    // The frame and the members for the diagnostics reads get the same bytes here.
    // SendSteeringPacket can still replace those in the frame, so FrontFlowRate and its like give
    // the computed value, which need not be the one sent.
    tagCAN_PACKET& frame = m_frames[front ? FRAME_FRONT_STEER : FRAME_REAR_STEER];
    frame.data[0] = flow;
    frame.data[2] = mode;
    (front ? m_frontFlow : m_rearFlow) = flow;
    (front ? m_frontMode : m_rearMode) = mode;
  }
  SendSteeringPacket(front);
}

// Holds the steering outputs at their last good bytes while a 3D sensor or a steering window
// check fails, until the grace or the window's time-out has passed.
void CVurmel::SendSteeringPacket(bool front)
{
  {
    std::lock_guard hold(m_valueLock);
    m_steeringTimeout = false;
    const DWORD now = Now();
    // Both frames are saved and restored together although one is sent per call, because the
    // checks below cover front and rear as a pair.
    tagCAN_PACKET* frames[2] = {&m_frames[FRAME_FRONT_STEER], &m_frames[FRAME_REAR_STEER]};
    auto restore = [&] {
      for (int i = 0; i < 2; ++i) {
        frames[i]->data[0] = m_frozen[i][0];
        frames[i]->data[2] = m_frozen[i][1];
      }
    };
    const bool sensorsOK = m_3DSensorOK[0] && m_3DSensorOK[1];
    const bool bothInside = m_steeringInside[0] && m_steeringInside[1];
    // The normal case. While steering runs, the present bytes become the ones to fall back on;
    // while it is stopped, the saved bytes are put back and not overwritten, so they stay those
    // from before the stop.
    if (sensorsOK && bothInside) {
      if (m_steeringStopped) {
        restore();
      } else {
        for (int i = 0; i < 2; ++i) {
          m_frozen[i][0] = frames[i]->data[0];
          m_frozen[i][1] = frames[i]->data[2];
        }
      }
    } else if (sensorsOK) {
      // Counts from the last call that had both sides inside. As above, the signed compare lets a
      // negative time-out run out at once.
      if (static_cast<long long>(now - m_lastBothSteeringInside) < m_steeringWindowTimeout)
        restore();
      else
        m_steeringTimeout = true;
    } else {
      // These times move in SetImplementElevation, so the grace runs from the last elevation call
      // that found the sensor good. Both sides have to be within it.
      if (now - m_last3DSensorOK[0] < k3DSensorGraceMs && now - m_last3DSensorOK[1] < k3DSensorGraceMs)
        restore();
      else
        m_steeringTimeout = true;
    }
    // Refreshed whatever the sensors say, so a sensor failure does not use up the time-out of the
    // window.
    if (bothInside)
      m_lastBothSteeringInside = now;
  }
  SendFrame(front ? FRAME_FRONT_STEER : FRAME_REAR_STEER);
}

void CVurmel::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_valueLock);
  // The sign is turned once more in the stored term: with a factor of 2 and no negation, an angle
  // of 0.1 gives -tan(0.1) * 2, about -0.2007. SetCrossTrackError multiplies the term by gain and
  // multiplier.
  if (m_negateLegAngle)
    angle = -angle;
  (p == kSteerFront ? m_legTermFront : m_legTermRear) = -std::tan(angle) * m_legFactor;
}

void CVurmel::SetLeftAndRightRadii(double left, double right)
{
  std::lock_guard hold(m_valueLock);
  m_leftRadius = left;
  m_rightRadius = right;
}

void CVurmel::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_valueLock);
  m_steeringStopped = stopped;
}

// Each use defines a getter and a setter for one double. The lock matters as the control calls
// hold it through a whole computation, so a gain cannot change halfway through a formula.
#define VURMEL_LOCKED_ACCESSORS(Getter, Setter, member)                                                      \
  double CVurmel::Getter()                                                                                   \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return member;                                                                                           \
  }                                                                                                          \
  void CVurmel::Setter(double value)                                                                         \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    member = value;                                                                                          \
  }

VURMEL_LOCKED_ACCESSORS(SteeringGainFront, SetSteeringGainFront, m_steeringGainFront)
VURMEL_LOCKED_ACCESSORS(SteeringGainRear, SetSteeringGainRear, m_steeringGainRear)
VURMEL_LOCKED_ACCESSORS(CrossTrackGainFront, SetCrossTrackGainFront, m_crossTrackGainFront)
VURMEL_LOCKED_ACCESSORS(CrossTrackGainRear, SetCrossTrackGainRear, m_crossTrackGainRear)
VURMEL_LOCKED_ACCESSORS(CrossTrackRadiusGainFront, SetCrossTrackRadiusGainFront, m_inRadiusGainFront)
VURMEL_LOCKED_ACCESSORS(CrossTrackRadiusGainRear, SetCrossTrackRadiusGainRear, m_inRadiusGainRear)
VURMEL_LOCKED_ACCESSORS(SteeringWorkingWindow, SetSteeringWorkingWindow, m_steeringWindow)
VURMEL_LOCKED_ACCESSORS(SideShiftMultiplier, SetSideShiftMultiplier, m_sideShiftMultiplier)
VURMEL_LOCKED_ACCESSORS(ElevationMultiplier, SetElevationMultiplier, m_elevationMultiplier)
#undef VURMEL_LOCKED_ACCESSORS

void CVurmel::SetSteeringWorkingWindowTimeout(int timeout)
{
  std::lock_guard hold(m_valueLock);
  m_steeringWindowTimeout = timeout;
}

int CVurmel::SteeringWorkingWindowTimeout()
{
  std::lock_guard hold(m_valueLock);
  return m_steeringWindowTimeout;
}

void CVurmel::SetSteeringWorkingWindowEnabled(bool enabled)
{
  std::lock_guard hold(m_valueLock);
  m_steeringWindowEnabled = enabled;
  // Both sides are marked inside, because a side that gets no further cross-track error would
  // otherwise keep its old result and hold the pair.
  if (!enabled)
    m_steeringInside[0] = m_steeringInside[1] = true;
}

bool CVurmel::SteeringWorkingWindowEnabled()
{
  std::lock_guard hold(m_valueLock);
  return m_steeringWindowEnabled;
}

// ---- valves ----

bool CVurmel::SetElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_valueLock);
  // Gains cross this interface as hundredths and are held as factors: 150 becomes 1.5. This setter
  // covers both rear valves in both directions.
  for (int p : {0, 1})
    Valve(p).raiseGain = Valve(p).lowerGain = gain / 100.0;
  return true;
}

WORD CVurmel::ElevationValveGain()
{
  std::lock_guard hold(m_valueLock);
  // One valve answers for the group: the left rear raise gain is returned even when the other rear
  // gains differ.
  return Hundredths(Valve(0).raiseGain);
}

bool CVurmel::SetRaiseElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_valueLock);
  // Changes the left rear valve alone, unlike SetElevationValveGain, which also reaches the right
  // rear.
  Valve(0).raiseGain = gain / 100.0;
  return true;
}

WORD CVurmel::RaiseElevationValveGain()
{
  std::lock_guard hold(m_valueLock);
  return Hundredths(Valve(0).raiseGain);
}

bool CVurmel::SetLowerElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_valueLock);
  Valve(0).lowerGain = gain / 100.0;
  return true;
}

WORD CVurmel::LowerElevationValveGain()
{
  std::lock_guard hold(m_valueLock);
  return Hundredths(Valve(0).lowerGain);
}

bool CVurmel::SetSlopeValveGain(WORD gain)
{
  std::lock_guard hold(m_valueLock);
  // The slope gain is that of the two front valves, positions 3 and 4; the getter reads it back
  // from position 4.
  for (int p : {3, 4})
    Valve(p).raiseGain = Valve(p).lowerGain = gain / 100.0;
  return true;
}

WORD CVurmel::SlopeValveGain()
{
  std::lock_guard hold(m_valueLock);
  return Hundredths(Valve(4).raiseGain);
}

// The setter writes raise and lower alike, but the getter reads raise. With raise 1.2 and lower
// 0.8 from the machine file it returns 120, and setting that value again makes both 1.2.
#define VURMEL_POSITION_GAIN(Setter, Getter, position)                                                       \
  bool CVurmel::Setter(WORD gain)                                                                            \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    Valve(position).raiseGain = Valve(position).lowerGain = gain / 100.0;                                    \
    return true;                                                                                             \
  }                                                                                                          \
  WORD CVurmel::Getter()                                                                                     \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return Hundredths(Valve(position).raiseGain);                                                            \
  }

VURMEL_POSITION_GAIN(SetLeftRearElevationValveGain, LeftRearElevationValveGain, 0)
VURMEL_POSITION_GAIN(SetRightRearElevationValveGain, RightRearElevationValveGain, 1)
VURMEL_POSITION_GAIN(SetLeftFrontElevationValveGain, LeftFrontElevationValveGain, 3)
VURMEL_POSITION_GAIN(SetRightFrontElevationValveGain, RightFrontElevationValveGain, 4)
#undef VURMEL_POSITION_GAIN

bool CVurmel::SetRaiseElevationValveOffset(ValveLocation location, WORD offset)
{
  std::lock_guard hold(m_valueLock);
  // Offsets are flow units and are not scaled, unlike the gains. A location other than VALVE_RIGHT
  // means the left rear valve.
  Valve(location == VALVE_RIGHT ? 1 : 0).raiseOffset = offset;
  // Lets a calibration in progress follow the new offset; with calibration off the call changes
  // nothing. It relies on the lock already held here.
  SetFlowOverride();
  return true;
}

WORD CVurmel::RaiseElevationValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  return Whole(Valve(location == VALVE_RIGHT ? 1 : 0).raiseOffset);
}

bool CVurmel::SetLowerElevationValveOffset(ValveLocation location, WORD offset)
{
  std::lock_guard hold(m_valueLock);
  Valve(location == VALVE_RIGHT ? 1 : 0).lowerOffset = offset;
  SetFlowOverride();
  return true;
}

WORD CVurmel::LowerElevationValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  return Whole(Valve(location == VALVE_RIGHT ? 1 : 0).lowerOffset);
}

bool CVurmel::SetSideShiftValveOffset(ValveLocation location, WORD offset)
{
  std::lock_guard hold(m_valueLock);
  m_sideShiftOffset[location == VALVE_RIGHT ? 1 : 0] = offset;
  // Refreshes the override as well, since the side shift offsets have calibrate modes of their
  // own.
  SetFlowOverride();
  return true;
}

WORD CVurmel::SideShiftValveOffset(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  return Whole(m_sideShiftOffset[location == VALVE_RIGHT ? 1 : 0]);
}

bool CVurmel::SetSideShiftValveGain(ValveLocation location, WORD gain)
{
  std::lock_guard hold(m_valueLock);
  m_sideShiftGain[location == VALVE_RIGHT ? 1 : 0] = gain / 100.0;
  return true;
}

WORD CVurmel::SideShiftValveGain(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  return Hundredths(m_sideShiftGain[location == VALVE_RIGHT ? 1 : 0]);
}

bool CVurmel::SetSideShiftDeadband(WORD deadband)
{
  std::lock_guard hold(m_valueLock);
  // Millimetres at the interface, thousandths inside: 10 is held as 0.010, the unit of the error
  // that SetCrossTrackError compares it with.
  m_sideShiftDeadband = deadband / 1000.0;
  return true;
}

WORD CVurmel::SideShiftDeadband()
{
  std::lock_guard hold(m_valueLock);
  return Whole(std::round(m_sideShiftDeadband * 1000.0));
}

bool CVurmel::GetSideShiftValveSettings(ValveSettings& settings)
{
  std::lock_guard hold(m_valueLock);
  settings = m_sideShiftValveSettings;
  return true;
}

bool CVurmel::RaiseLowerIsLeftRight()
{
  std::lock_guard hold(m_valueLock);
  return m_leftRight;
}

bool CVurmel::RaiseLowerIsFrontRear()
{
  // Has no setting of its own, so exactly one of the two arrangements holds at any time.
  return !RaiseLowerIsLeftRight();
}

// ---- calibration ----

// The override that the calibrate mode asks for: the offset it calibrates, as flow, on the frame
// of the position it drives, in its direction. Modes without a valve leave the override alone.
void CVurmel::SetFlowOverride()
{
  // The caller holds m_valueLock. Example: calibrating raise on the right with an offset of 45 and
  // a failsafe of 64 gives index 2, flow 45 and mode 64 | 2 = 66, which SetImplementElevation
  // sends for position 1.
  double value = 0.0;
  int index = 0;
  int direction = 0;
  switch (m_calibrateMode) {
  case VURMEL_CALIBRATE_SIDESHIFT_LEFT:
    value = m_sideShiftOffset[0], index = 3, direction = 2;
    break;
  case VURMEL_CALIBRATE_SIDESHIFT_RIGHT:
    value = m_sideShiftOffset[1], index = 3, direction = 1;
    break;
  case VURMEL_CALIBRATE_RAISE_LEFT:
    value = Valve(0).raiseOffset, index = 1, direction = 2;
    break;
  case VURMEL_CALIBRATE_LOWER_LEFT:
    value = Valve(0).lowerOffset, index = 1, direction = 1;
    break;
  case VURMEL_CALIBRATE_RAISE_RIGHT:
    value = Valve(1).raiseOffset, index = 2, direction = 2;
    break;
  case VURMEL_CALIBRATE_LOWER_RIGHT:
    value = Valve(1).lowerOffset, index = 2, direction = 1;
    break;
  default:
    return;
  }
  // The values are a snapshot: the setters of the offsets call this method again, while a new
  // failsafe reaches the override at the next such call.
  m_override.active = true;
  m_override.positionIndex = index;
  // An offset above the highest flow drives the valve at the highest flow, never a wrapped byte.
  m_override.flow = FlowByte(value);
  m_override.mode = static_cast<BYTE>(m_failsafe | direction);
}

void CVurmel::StartCalibrationRaise(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  // The mode has to be set before SetFlowOverride, which reads it to choose valve and direction.
  // Nothing is sent here; the valve moves with the next elevation call for its position.
  m_calibrateMode = location == VALVE_RIGHT ? VURMEL_CALIBRATE_RAISE_RIGHT : VURMEL_CALIBRATE_RAISE_LEFT;
  SetFlowOverride();
}

void CVurmel::StartCalibrationLower(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  m_calibrateMode = location == VALVE_RIGHT ? VURMEL_CALIBRATE_LOWER_RIGHT : VURMEL_CALIBRATE_LOWER_LEFT;
  SetFlowOverride();
}

void CVurmel::StartCalibrationSideShift(ValveLocation location)
{
  std::lock_guard hold(m_valueLock);
  m_calibrateMode =
      location == VALVE_RIGHT ? VURMEL_CALIBRATE_SIDESHIFT_RIGHT : VURMEL_CALIBRATE_SIDESHIFT_LEFT;
  SetFlowOverride();
}

void CVurmel::StopCalibration()
{
  std::lock_guard hold(m_valueLock);
  m_calibrateMode = VURMEL_CALIBRATE_OFF;
  // Clearing the mode is not enough, because SetFlowOverride leaves the override alone when no
  // valve is chosen. The normal flow returns with the next elevation call.
  m_override = FlowOverride{};
}

void CVurmel::EnableValveControlMode(bool on, bool)
{
  std::lock_guard hold(m_valueLock);
  m_calibrateMode = VURMEL_CALIBRATE_OFF;
  if (!on)
    m_valveControlDisabled = true;
}

void CVurmel::DisableValveControl()
{
  std::lock_guard hold(m_valueLock);
  m_valveControlDisabled = true;
}

VurmelValveCalibrateMode CVurmel::ValveCalibrateMode()
{
  std::lock_guard hold(m_valueLock);
  return m_calibrateMode;
}

// ---- own settings ----

void CVurmel::SetZeroMode(int mode)
{
  std::lock_guard hold(m_valueLock);
  // Keeps the two direction bits, so a zero mode cannot touch the failsafe bit that it is combined
  // with: 66 is held as 2.
  m_zeroMode = mode & 3;
}

int CVurmel::ZeroMode()
{
  std::lock_guard hold(m_valueLock);
  return m_zeroMode;
}

void CVurmel::SetFailsafe(int failsafe)
{
  std::lock_guard hold(m_valueLock);
  // Any value other than 64 turns the failsafe bit off. It is combined with each mode byte that is
  // computed from then on.
  m_failsafe = failsafe == 64 ? 64 : 0;
}

int CVurmel::Failsafe()
{
  std::lock_guard hold(m_valueLock);
  return m_failsafe;
}

void CVurmel::SetLeftRight(bool leftRight)
{
  std::lock_guard hold(m_valueLock);
  m_leftRight = leftRight;
}

void CVurmel::SetBladeWidth(double width)
{
  std::lock_guard hold(m_valueLock);
  m_bladeWidth = width;
}

CString CVurmel::OEMName()
{
  std::lock_guard hold(m_valueLock);
  return m_oemName;
}

int CVurmel::ValveOffsetMenuID()
{
  std::lock_guard hold(m_valueLock);
  return m_menuBase;
}

// The expression is pasted in after the guard, so even a lookup such as Valve(3) runs under the
// lock.
#define VURMEL_BYTE_READ(Name, expression)                                                                   \
  BYTE CVurmel::Name()                                                                                       \
  {                                                                                                          \
    std::lock_guard hold(m_valueLock);                                                                       \
    return expression;                                                                                       \
  }

VURMEL_BYTE_READ(FrontFlowRate, m_frontFlow)
VURMEL_BYTE_READ(FrontFlowMode, m_frontMode)
VURMEL_BYTE_READ(RearFlowRate, m_rearFlow)
VURMEL_BYTE_READ(RearFlowMode, m_rearMode)
VURMEL_BYTE_READ(LeftRearFlowRate, Valve(0).flow)
VURMEL_BYTE_READ(LeftRearFlowMode, Valve(0).mode)
VURMEL_BYTE_READ(RightRearFlowRate, Valve(1).flow)
VURMEL_BYTE_READ(RightRearFlowMode, Valve(1).mode)
VURMEL_BYTE_READ(LeftFrontFlowRate, Valve(3).flow)
VURMEL_BYTE_READ(LeftFrontFlowMode, Valve(3).mode)
VURMEL_BYTE_READ(RightFrontFlowRate, Valve(4).flow)
VURMEL_BYTE_READ(RightFrontFlowMode, Valve(4).mode)
VURMEL_BYTE_READ(StopPacket0, m_frames[FRAME_STOP].data[0])
#undef VURMEL_BYTE_READ

// ---- diagnostics reads ----

void CVurmel::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.clear();
  std::lock_guard hold(m_valueLock);
  // Takes 8 bytes from each frame, also from the one whose length is 2, so the bytes of frame i
  // start at 8 * i: frame 2 begins at 16.
  for (const tagCAN_PACKET& frame : m_frames)
    bytes.insert(bytes.end(), frame.data, frame.data + 8);
}

void CVurmel::GetPacketCounts(std::array<int, FRAME_COUNT>& counts)
{
  std::lock_guard hold(m_valueLock);
  counts = m_sendCounts;
}

void CVurmel::GetSlopeData(double& second91, double& second92, double& first91, double& first92, int& count)
{
  std::lock_guard hold(m_switchLock);
  // The first index is the source, 0 for 0x91 and 1 for 0x92; the second is the place of the angle
  // in the frame. The out parameters want the second angles first, so the assignments must not be
  // put in index order.
  second91 = m_slopeAngles[0][1];
  second92 = m_slopeAngles[1][1];
  first91 = m_slopeAngles[0][0];
  first92 = m_slopeAngles[1][0];
  count = m_slopeFrameCount;
}

void CVurmel::GetSpeedData(double& speed, int& count)
{
  std::lock_guard hold(m_switchLock);
  speed = m_speed;
  count = m_speedFrameCount;
}

bool CVurmel::GetAutoData(BYTE bytes[8], int& count)
{
  std::lock_guard hold(m_switchLock);
  std::memcpy(bytes, m_switchFrame, 8);
  count = m_switchFrameCount;
  // The result is the side shift auto state, with the site option counting as on; the raw bytes
  // are those of the last switch frame.
  return m_switches[SW_AUTO_SIDESHIFT].On() || SiteOption();
}

// ---- switches ----

SwitchData CVurmel::TakeSwitch(SwitchRecord record, bool resetCount)
{
  // Returns a copy, so the caller works on a fixed state. With resetCount, Count gives the presses
  // since the last read that cleared it, and SetImplementElevation's read of the auto switches
  // clears it too.
  std::lock_guard hold(m_switchLock);
  SwitchData data = m_switches[record];
  if (resetCount)
    m_switches[record].Count = 0;
  if (SiteOption() && (record == SW_AUTO_LEFT || record == SW_AUTO_RIGHT || record == SW_AUTO_SIDESHIFT))
    data.State[2] = 1;
  return data;
}

CSwitchControlInterface* CVurmel::ExternalBox()
{
  // Null when the own switches are in use, and also when external ones are asked for but no box is
  // set; the own records then answer.
  return m_externalSwitches.load() ? m_kordel.load() : nullptr;
}

SwitchData CVurmel::Switch(SwitchRecord record, bool resetCount, SwitchData (CSwitchControlInterface::*forward)())
{
  // The box is asked through the given member function and keeps its own counts: resetCount
  // applies to the records of this object.
  if (CSwitchControlInterface* box = ExternalBox())
    return (box->*forward)();
  return TakeSwitch(record, resetCount);
}

ULONG CVurmel::GetSwitchConfiguration()
{
  CSwitchControlInterface* box = ExternalBox();
  // Without a box in use the interface answers as a SmartKnob.
  return box ? box->GetSwitchConfiguration() : SWITCH_CONFIG_SMARTKNOB;
}

bool CVurmel::SwitchDataIsValid()
{
  CSwitchControlInterface* box = ExternalBox();
  return box ? box->SwitchDataIsValid() : true;
}

void CVurmel::SetKordel(CKordel* box)
{
  m_kordel = box;
  // The box is told here and again in SetUseExternalSwitches, so the two may be called in either
  // order and the box still learns the choice.
  if (box)
    box->SetUseOwnSwitches(!m_externalSwitches.load());
}

void CVurmel::SetUseExternalSwitches(bool on)
{
  m_externalSwitches = on;
  if (CKordel* box = m_kordel.load())
    box->SetUseOwnSwitches(!on);
}

SwitchData CVurmel::ReverseSwitch()
{
  // No frame decoded here sets this record, so without the external box it keeps its starting
  // state.
  return Switch(SW_REVERSE, true, &CSwitchControlInterface::ReverseSwitch);
}
SwitchData CVurmel::AutoLeftSwitch()
{
  return Switch(SW_AUTO_LEFT, true, &CSwitchControlInterface::AutoLeftSwitch);
}
SwitchData CVurmel::AutoRightSwitch()
{
  return Switch(SW_AUTO_RIGHT, true, &CSwitchControlInterface::AutoRightSwitch);
}
SwitchData CVurmel::AutoSideShiftSwitch()
{
  // Answered from the own records even while the external box is in use, as are the two survey
  // switches.
  return TakeSwitch(SW_AUTO_SIDESHIFT, true);
}
SwitchData CVurmel::RaiseLeftSwitch()
{
  return Switch(SW_RAISE_LEFT, true, &CSwitchControlInterface::RaiseLeftSwitch);
}
SwitchData CVurmel::RaiseRightSwitch()
{
  return Switch(SW_RAISE_RIGHT, true, &CSwitchControlInterface::RaiseRightSwitch);
}
SwitchData CVurmel::LowerLeftSwitch()
{
  return Switch(SW_LOWER_LEFT, true, &CSwitchControlInterface::LowerLeftSwitch);
}
SwitchData CVurmel::LowerRightSwitch()
{
  return Switch(SW_LOWER_RIGHT, true, &CSwitchControlInterface::LowerRightSwitch);
}
SwitchData CVurmel::MomentaryLeftSwitch()
{
  // The momentary and survey reads leave the count standing, so repeated reads return a running
  // total.
  return Switch(SW_MOMENTARY_LEFT, false, &CSwitchControlInterface::MomentaryLeftSwitch);
}
SwitchData CVurmel::MomentaryRightSwitch()
{
  return Switch(SW_MOMENTARY_RIGHT, false, &CSwitchControlInterface::MomentaryRightSwitch);
}
SwitchData CVurmel::SurveyLeftSwitch()
{
  return TakeSwitch(SW_SURVEY_LEFT, false);
}
SwitchData CVurmel::SurveyRightSwitch()
{
  return TakeSwitch(SW_SURVEY_RIGHT, false);
}

void CVurmel::SwitchUpdate(DWORD now)
{
  // Turns the decoded inputs into switch records. DecodeSwitchFrame calls it once per switch frame
  // with m_switchLock held, so the press times below are tested when a frame comes and not between
  // frames.
  const struct {
    InputBit bit;
    SwitchRecord record;
  } autos[3] = {
      {IN_AUTO_LEFT, SW_AUTO_LEFT}, {IN_AUTO_RIGHT, SW_AUTO_RIGHT}, {IN_AUTO_SIDESHIFT, SW_AUTO_SIDESHIFT}};
  for (const auto& a : autos) {
    SwitchData& record = m_switches[a.record];
    // State[2] follows the level of the input, while Count goes up when it turns on, so a switch
    // left on is counted once.
    record.State[2] = m_inputs[a.bit] ? 1 : 0;
    if (m_inputs[a.bit] && !m_previousInputs[a.bit])
      ++record.Count;
  }

  // Each button feeds two records, chosen by how long it is held: raise gives raise or momentary,
  // lower gives lower or survey.
  const struct {
    InputBit bit;
    SwitchRecord shortPress;
    SwitchRecord longPress;
  } buttons[4] = {{IN_LEFT_RAISE, SW_RAISE_LEFT, SW_MOMENTARY_LEFT},
                  {IN_LEFT_LOWER, SW_LOWER_LEFT, SW_SURVEY_LEFT},
                  {IN_RIGHT_RAISE, SW_RAISE_RIGHT, SW_MOMENTARY_RIGHT},
                  {IN_RIGHT_LOWER, SW_LOWER_RIGHT, SW_SURVEY_RIGHT}};
  for (int i = 0; i < 4; ++i) {
    Press& press = m_presses[i];
    SwitchData& shortRecord = m_switches[buttons[i].shortPress];
    SwitchData& longRecord = m_switches[buttons[i].longPress];
    const bool down = m_inputs[buttons[i].bit];
    const bool wasDown = m_previousInputs[buttons[i].bit];
    // A new press clears both records, since it is not yet known which of the two it will become.
    if (down && !wasDown) {
      press.start = now;
      press.latch = false;
      shortRecord.State[2] = longRecord.State[2] = 0;
    } else if (down) {
      // The long press is reported while the button is still down. The latch keeps later frames
      // from counting it again and keeps the release from being taken for a short press.
      if (!press.latch && now - press.start > kLongPressMs) {
        longRecord.State[2] = 1;
        ++longRecord.Count;
        shortRecord.State[2] = 0;
        press.latch = true;
      }
    } else if (wasDown && !press.latch) {
      // A short press is known at the release: down in one frame and up in the next sets the short
      // record here, and the frame after that clears it through the latch.
      shortRecord.State[2] = 1;
      ++shortRecord.Count;
      longRecord.State[2] = 0;
      press.latch = true;
    } else if (press.latch) {
      // Reached with the button up and a press already reported. Both records are cleared, so the
      // state lasts until the next frame after a short press and until the release after a long
      // one.
      shortRecord.State[2] = longRecord.State[2] = 0;
      press.latch = false;
    }
  }

  // Runs after the records are written, so the forced bits show in them from the next frame on.
  // They are copied to the previous inputs too and so make no new press there.
  if (SiteOption())
    for (int bit = 0; bit < 4; ++bit)
      m_inputs[bit] = true;
  std::copy(std::begin(m_inputs), std::end(m_inputs), std::begin(m_previousInputs));
}

void CVurmel::DecodeSwitchFrame(const tagCAN_PACKET& packet, DWORD now)
{
  // The caller holds m_switchLock. Byte 1 carries auto left in its high nibble; byte 2 the left
  // buttons high and auto right low; byte 3 side shift auto high and the right buttons low. A byte
  // 2 of 0x13 thus presses left raise and may set auto right.
  const BYTE* b = packet.data;
  std::memcpy(m_switchFrame, b, 8);
  ++m_switchFrameCount;
  ApplyToggle(m_inputs[IN_AUTO_LEFT], b[1] >> 4, m_previousBytes[1] >> 4);
  ApplyToggle(m_inputs[IN_AUTO_SIDESHIFT], b[3] >> 4, m_previousBytes[3] >> 4);
  ApplyToggle(m_inputs[IN_AUTO_RIGHT], b[2] & 0x0F, m_previousBytes[2] & 0x0F);
  ApplyButtons(m_inputs[IN_LEFT_RAISE], m_inputs[IN_LEFT_LOWER], b[2] >> 4);
  ApplyButtons(m_inputs[IN_RIGHT_RAISE], m_inputs[IN_RIGHT_LOWER], b[3] & 0x0F);
  SwitchUpdate(now);
  m_switchDataReceived = true;
  m_lastSwitchFrame = now;
  // Saved last, because the toggle rules above compare the new nibbles with those of the frame
  // before.
  std::memcpy(m_previousBytes, b, 4);
}

void CVurmel::HandlePacket(tagCAN_PACKET& packet)
{
  // The bits above the group are ignored: identifier 0x0CF01391 gives group 0xF013 and source
  // 0x91.
  const DWORD group = (packet.id >> 8) & 0xFFFF;
  const BYTE source = static_cast<BYTE>(packet.id & 0xFF);
  const DWORD now = Now();
  CSlopeSensor* first = nullptr;
  CSlopeSensor* second = nullptr;
  double firstAngle = 0.0;
  double secondAngle = 0.0;
  {
    std::lock_guard hold(m_switchLock);
    if (m_firstFrame) {
      // The auto bits are toggled by the sender, so they need a known start after each opening: on
      // with the site option, off without.
      std::fill(std::begin(m_inputs), std::end(m_inputs), SiteOption());
      m_firstFrame = false;
    }
    // Bytes at and beyond the frame's length are not the sender's: a frame too short for its
    // fields is not decoded.
    if (group == kSwitchGroup && packet.dlc >= 4) {
      DecodeSwitchFrame(packet, now);
    } else if (group == kSlopeGroup && packet.dlc >= 4) {
      // Counts slope frames from any source, also from those whose angles are not taken.
      ++m_slopeFrameCount;
      if (source == kFirstSlopeSource || source == kSecondSlopeSource) {
        const int index = source == kFirstSlopeSource ? 0 : 1;
        // A raw step is 0.002 degrees with zero at 32000, and the result is in radians. Raw 32500
        // is 65 - 64 = 1 degree, about 0.01745; the second angle has its sign turned, so the same
        // raw value gives -0.01745 there.
        firstAngle = (controller_values::GetUInt16(packet.data) * 0.002 - 64.0) * kPi / 180.0;
        secondAngle = -(controller_values::GetUInt16(packet.data + 2) * 0.002 - 64.0) * kPi / 180.0;
        m_slopeAngles[index][0] = firstAngle;
        m_slopeAngles[index][1] = secondAngle;
        // Source 0x91 feeds the sensors of mount point 1, 0x92 those of mount point 3.
        first = m_slopeSensors[index];
        second = m_slopeSensors[2 + index];
      }
    } else if (group == kSpeedGroup && packet.dlc >= 3) {
      // Reads bytes 1 and 2, hence the length of at least 3. A raw 256 gives 256 * 3280.8399 /
      // 15360, about 54.68.
      m_speed = controller_values::GetInt16(packet.data + 1) * 3280.8399 / 15360.0;
      ++m_speedFrameCount;
    }
  }
  // The sensors take their own locks and signal their owners: outside the switch lock.
  if (first) {
    // second is set whenever first is, so one test covers both. The angle goes in before the
    // sensor is marked valid, so an old angle is not shown as valid.
    first->NewSlope(firstAngle);
    first->SetSlopeValid(true);
    second->NewSlope(secondAngle);
    second->SetSlopeValid(true);
  }
}

// ---- slope sensors ----

CSlopeSensor* CVurmel::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  // The name is not looked at: axis and mount choose the sensor, and any mount other than the
  // secondary one gives the implement sensor. The sensor stays owned by this object, so the
  // pointer ends with it.
  if (axis != SLOPE_AXIS_MAIN && axis != SLOPE_AXIS_CROSS)
    return nullptr;
  const int index = (axis == SLOPE_AXIS_CROSS ? 2 : 0) + (mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? 1 : 0);
  CSlopeSensor* sensor = m_slopeSensors[index];
  sensor->SetControlInterface(this);
  return sensor;
}

void CVurmel::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.insert(out.end(), m_slopeSensors.begin(), m_slopeSensors.end());
}

void CVurmel::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  std::lock_guard hold(m_valueLock);
  // A sensor that is not one of the four is ignored here, and GetSlopeOffset returns 0.0 for it.
  for (int i = 0; i < 4; ++i)
    if (m_slopeSensors[i] == sensor)
      m_slopeOffsets[i] = offset;
}

double CVurmel::GetSlopeOffset(CSlopeSensor* sensor, bool)
{
  std::lock_guard hold(m_valueLock);
  for (int i = 0; i < 4; ++i)
    if (m_slopeSensors[i] == sensor)
      return m_slopeOffsets[i];
  return 0.0;
}

// ---- menus ----

int CVurmel::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  {
    std::lock_guard hold(m_valueLock);
    // MenuRequest and EndMenuRequest recognise their commands by this base, so this method has to
    // run before them.
    m_menuBase = firstId;
  }
  MenuTree offsets;
  offsets.commandId = static_cast<UINT>(firstId);
  offsets.text = Text(IDS_VALVE_OFFSETS);
  offsets.bitmapId = kValveOffsetsImage;
  menus.push_back(offsets);
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId + 1)));
  // Two ids are taken even when the pz entry is left out, so the numbers after them do not depend
  // on it: a first id of 100 returns 102 either way.
  return firstId + 2;
}

bool CVurmel::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  const UINT base = static_cast<UINT>(ValveOffsetMenuID());
  if (id == base) {
    // Dialogs left from an earlier request are destroyed first, holders before the pages they
    // hold.
    EndValveDialogs();
    CKordel* box = m_kordel.load();
    m_advancedDialog = std::make_unique<CVerevedodAdvancedMoreDlg>(m_externalSwitches.load(), true, nullptr, 0);
    m_offsetsDialog = std::make_unique<CValveOffsetsDlg>(false, Averaging(), true, true, parent, 0);
    m_offsetsDialog->SetValveInterface(this);
    m_advancedMoreDialog = std::make_unique<CValveAdvancedMoreDlg>(box, false, false, nullptr, 0);
    // The pages are linked by plain pointers while this object keeps all three. The caller gets
    // the offsets dialog to show but does not own it; EndMenuRequest destroys it.
    m_advancedDialog->SetMoreDialog(m_advancedMoreDialog.get());
    m_offsetsDialog->SetAdvancedDialog(m_advancedDialog.get());
    if (dialog)
      *dialog = m_offsetsDialog.get();
    return true;
  }
  if (id != base + 1)
    return false;
  CNumericKeypad* keypad = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
  if (dialog)
    *dialog = keypad;
  return true;
}

bool CVurmel::EndMenuRequest(UINT id, int result, bool& changed)
{
  const UINT base = static_cast<UINT>(ValveOffsetMenuID());
  if (id == base) {
    // The choice is read before EndValveDialogs destroys the page that holds it, and it is dropped
    // unless the dialog ended with OK.
    if (result == IDOK && m_advancedDialog) {
      SetUseExternalSwitches(m_advancedDialog->FirstInput());
      // changed is set to true here and never to false, so the caller can gather the result of
      // several requests in one flag.
      changed = true;
    }
    EndValveDialogs();
    return true;
  }
  if (id != base + 1)
    return false;
  DWORD timeout = NopzTimeout();
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
    SetNopzTimeout(timeout);
    changed = true;
  }
  return true;
}

void CVurmel::EndValveDialogs()
{
  // The offsets dialog holds the advanced page, which holds the more page: the holders go first.
  m_offsetsDialog.reset();
  m_advancedDialog.reset();
  m_advancedMoreDialog.reset();
}

// ---- machine file ----

// Every setting the record carries, each as (record field, setting): one list for both ways.
template <class Copy> void CVurmel::RecordFields(XMLVurmel& r, Copy copy)
{
  // The callback receives references to both sides and decides by its assignment which way a value
  // goes. A setting added here is therefore saved and loaded alike. The caller holds m_valueLock.
  copy(r.Type, m_oemName);
  copy(r.NopzTimeout, m_nopzTimeout);
  // The references tie each position to its own record fields, so one loop handles the four
  // valves.
  const struct {
    int position;
    double &raiseGain, &lowerGain, &raiseOffset, &lowerOffset, &deadband;
  } valves[4] = {
      {0, r.LeftRearRaiseValveGain, r.LeftRearLowerValveGain, r.LeftRearRaiseValveOffset,
       r.LeftRearLowerValveOffset, r.LeftRearDeadband},
      {1, r.RightRearRaiseValveGain, r.RightRearLowerValveGain, r.RightRearRaiseValveOffset,
       r.RightRearLowerValveOffset, r.RightRearDeadband},
      {3, r.LeftFrontRaiseValveGain, r.LeftFrontLowerValveGain, r.LeftFrontRaiseValveOffset,
       r.LeftFrontLowerValveOffset, r.LeftFrontDeadband},
      {4, r.RightFrontRaiseValveGain, r.RightFrontLowerValveGain, r.RightFrontRaiseValveOffset,
       r.RightFrontLowerValveOffset, r.RightFrontDeadband},
  };
  for (const auto& v : valves) {
    ValvePosition& valve = Valve(v.position);
    copy(v.raiseGain, valve.raiseGain);
    copy(v.lowerGain, valve.lowerGain);
    copy(v.raiseOffset, valve.raiseOffset);
    copy(v.lowerOffset, valve.lowerOffset);
    copy(v.deadband, valve.deadband);
  }
  copy(r.SteeringGainFront, m_steeringGainFront);
  copy(r.SteeringGainRear, m_steeringGainRear);
  copy(r.CrossTrackGainFront, m_crossTrackGainFront);
  copy(r.CrossTrackGainRear, m_crossTrackGainRear);
  copy(r.InRadiusCrossTrackGainFront, m_inRadiusGainFront);
  copy(r.InRadiusCrossTrackGainRear, m_inRadiusGainRear);
  copy(r.WorkingWindow, m_workingWindow);
  copy(r.HorizontalWorkingWindow, m_steeringWindow);
  copy(r.WorkingWindowTimeout, m_workingWindowTimeout);
  copy(r.HorizontalWorkingWindowTimeout, m_steeringWindowTimeout);
}

void CVurmel::ToRecord(XMLVurmel& r)
{
  // The cast to the type of the target lets one callback serve strings, integers and doubles
  // alike.
  RecordFields(r, [](auto& field, const auto& setting) {
    field = static_cast<std::remove_reference_t<decltype(field)>>(setting);
  });
  // Stands outside the shared list, so it has to be kept in step by hand with the matching line in
  // FromRecord.
  r.ExternalSwitches = m_externalSwitches;
}

void CVurmel::FromRecord(const XMLVurmel& record)
{
  std::lock_guard hold(m_valueLock);
  // RecordFields needs references it could write through, so loading works on a copy and the
  // caller's record stays as it was.
  XMLVurmel r = record;
  RecordFields(r, [](const auto& field, auto& setting) {
    setting = static_cast<std::remove_reference_t<decltype(setting)>>(field);
  });
  m_externalSwitches = r.ExternalSwitches;
}

void CVurmel::BuildXML(CXMLMachineFile& file)
{
  XMLVurmel record;
  {
    // The lock covers the filling of the record and is released before the machine file is worked
    // on.
    std::lock_guard hold(m_valueLock);
    ToRecord(record);
  }
  file.ModifyRecord(record, true, 0, nullptr);
}

void CVurmel::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLVurmel record;
  // The record is given the present name before the lookup. FromRecord then takes the lock itself,
  // so it must not be held here.
  record.Type = OEMName();
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
}

// ---- diagnostics ----

void CVurmel::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // A page from an earlier call is destroyed before a new one is made, so at most one exists and
  // pointers to the older page must no longer be used. EndDiagnostics and the destructor remove it
  // as well.
  EndDiagnostics();
  m_diagnostics = new CVurmelDiagnosticsDlg(this, sheet);
  pages.push_back(m_diagnostics);
}

void CVurmel::EndDiagnostics()
{
  controller_menus::DestroyPage(m_diagnostics);
}
