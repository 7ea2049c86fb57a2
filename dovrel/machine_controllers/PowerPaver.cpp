/*
 * Turns elevation values, cross-track errors and leg angles or radii into command words and sends
 * them over CAN. Setters patch words into prepared frames or store state; nothing leaves until
 * SendElevationData or SendSteeringData runs, so a cycle sets its inputs first and sends
 * afterwards. Both send methods decide under m_stateLock whether the words go out as set, are
 * replaced or are preceded by the stop frame, and transmit after releasing it. Tuning is read as a
 * copy from the base class, and the machine file is handled by converting to the curber record
 * layout.
 */
#include "dovrel/machine_controllers/PowerPaver.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/PowerPaverDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstring>

using controller_values::PutInt16;

namespace {

// The neutral word as two bytes, low byte first: 0x01F4 is 500. These must agree with kNeutral.
constexpr BYTE kNeutralLow = 0xF4;
constexpr BYTE kNeutralHigh = 0x01;

// Leg angles and cross-track errors number the steering points 4 and 5, while radii use 1 for the
// front and 0 for the rear. Mixing up the two sets makes a setter ignore the call.
constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;
constexpr int kRadiusFront = 1;
constexpr int kRadiusRear = 0;

// A command word around 500, held to 100..900 before it is narrowed.
int CommandWord(double v)
{
  // Offsets beyond 400 either way saturate: 450 would give 950 and is sent as 900.
  return controller_values::NeutralOffsetWord(v, CPowerPaver::kNeutral, CPowerPaver::kWordMin,
                                              CPowerPaver::kWordMax);
}

// Writes two bytes per word, so `at` must have room for 2 * words bytes.
void Neutral(BYTE* at, int words)
{
  for (int i = 0; i < words; ++i) {
    at[2 * i] = kNeutralLow;
    at[2 * i + 1] = kNeutralHigh;
  }
}

} // namespace

CPowerPaver::CPowerPaver(CXMLMachineFile&)
    : CPowerCurberTuning(1500.0, 800.0, 50.0, 3.2), m_clock(&CSensorClock::System()), m_velocity(GEO_UNSET)
{
  m_bitRate = 4;
  m_extendedIds = true;
  constexpr BYTE n0 = kNeutralLow, n1 = kNeutralHigh;
  // The command frames start out neutral, so a send before the first setter call asks for no
  // movement.
  m_frames.Prepare(FRAME_ELEVATION, kElevationId, CAN_FLAG_EXTENDED, {n0, n1, n0, n1, n0, n1, n0, n1});
  m_frames.Prepare(FRAME_STEERING, kSteeringId, CAN_FLAG_EXTENDED, {n0, n1, n0, n1});
  m_frames.SetLength(FRAME_STEERING, 4);
  m_frames.Prepare(FRAME_STOP, kStopId, CAN_FLAG_EXTENDED, {0x01, 0x00});
  m_frames.SetLength(FRAME_STOP, 2);
}

CPowerPaver::~CPowerPaver()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The page was given a pointer to this controller, so it has to go before the controller does.
  EndDiagnostics();
}

DWORD CPowerPaver::Now() const
{
  return m_clock->TickCount();
}

bool CPowerPaver::SendFrame(Frame frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// ---- link ----

bool CPowerPaver::OpenComms()
{
  {
    // The lock covers just the reset, so it is not held while the link opens. Resetting first
    // keeps loss times from an earlier session out of the new one.
    std::lock_guard hold(m_stateLock);
    m_supervision.Reset();
  }
  m_bitRate = 4;
  m_extendedIds = true;
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CPowerPaver::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

// ---- elevation ----

void CPowerPaver::SetImplementElevation(ImplementControlPosition position, double value, bool)
{
  // Word order in the frame is side 0 front, side 0 rear, side 1 front, side 1 rear.
  // SendElevationData relies on this: it neutralises a side by overwriting two adjacent words at
  // byte 0 or byte 4.
  int offset = 0;
  End end = FRONT;
  switch (static_cast<int>(position)) {
  case 3:
    offset = 0;
    break;
  case 0:
    offset = 2;
    end = REAR;
    break;
  case 4:
    offset = 4;
    break;
  case 1:
    offset = 6;
    end = REAR;
    break;
  default:
    return;
  }
  const Values t = Tuning();
  // With the starting multiplier of 1500 and a gain of 1.0, a value of 0.1 gives an offset of 150
  // and so the word 650. From about 0.27 upwards the word stays at 900.
  const int word = CommandWord(value * t.elevationMultiplier[end] * t.elevationGain[end]);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data + offset, word); });
}

void CPowerPaver::SendElevationData()
{
  const DWORD now = Now();
  const DWORD nopzTimeout = NopzTimeout();
  bool stop = false;
  {
    std::lock_guard hold(m_stateLock);
    const bool usingpz[2] = {UsingpzGPSA(), UsingpzGPSB()};
    const other_makers::PositioningCheck check =
        m_supervision.Check(now, usingpz, m_pzGPSOn, nopzTimeout, m_3DGood);
    stop = check.stop;
    const bool all = m_stopped;
    // Neutral words replace the prepared ones in the frame itself, so a side stays neutral after
    // the hold ends until SetImplementElevation writes it again. Being stopped neutralises both
    // sides but does not by itself ask for the stop frame.
    m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) {
      if (check.hold[0] || all)
        Neutral(data, 2);
      if (check.hold[1] || all)
        Neutral(data + 4, 2);
    });
  }
  // The stop frame goes ahead of the elevation frame, which is still sent, so held sides keep
  // receiving neutral words.
  if (stop)
    SendElevationStopPacket();
  SendFrame(FRAME_ELEVATION);
}

void CPowerPaver::SendElevationStopPacket()
{
  SendFrame(FRAME_STOP);
}

void CPowerPaver::SetNopzTimeout(DWORD timeout)
{
  EditTuning([&](Values& t) { t.nopzTimeout = timeout; });
}

DWORD CPowerPaver::NopzTimeout()
{
  return Tuning().nopzTimeout;
}

void CPowerPaver::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  // The position is also the index into a two-element array, so anything but left or right must be
  // turned away here.
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_3DGood[position] = ok;
}

void CPowerPaver::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_pzGPSOn[position] = on;
}

void CPowerPaver::SetStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_stopped = stopped;
}

// ---- steering ----

void CPowerPaver::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_stateLock);
  // Storing the error changes no word yet; it takes effect at the next SetLegAngle or
  // SetSteerRadius for that end. In a cycle the error therefore has to be set before the angle or
  // radius.
  m_crossTrack[p == kSteerFront ? FRONT : REAR] = -error;
}

void CPowerPaver::WriteSteering(End end, double v)
{
  const int word = CommandWord(v);
  // Front occupies bytes 0 and 1, rear bytes 2 and 3.
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data + 2 * end, word); });
}

void CPowerPaver::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const End end = p == kSteerFront ? FRONT : REAR;
  const Values t = Tuning();
  std::lock_guard hold(m_stateLock);
  // Reversing flips the sign of the angle alone; the cross-track term keeps its direction.
  const double a = m_reversing ? -angle : angle;
  m_steeringInput[end] = a;
  // The error becomes an angle over half the track length, and atan2 copes with a length of 0
  // where a division would not. With a stored error of 0.32, half length 3.2, multipliers 800 and
  // 50 and gains of 1.0, an angle of 0.5 gives about 79.7 + 25, a word near 605.
  const double v =
      std::atan2(m_crossTrack[end], t.halfTrackLength) * t.crossTrackMultiplier[end] * t.crossTrackGain[end] +
      a * t.steeringMultiplier[end] * t.steeringGain[end];
  WriteSteering(end, v);
}

void CPowerPaver::SetSteerRadius(SteeringControlPosition position, double radius)
{
  const int p = position;
  if (p != kRadiusFront && p != kRadiusRear)
    return;
  const End end = p == kRadiusFront ? FRONT : REAR;
  const Values t = Tuning();
  std::lock_guard hold(m_stateLock);
  const double r = m_reversing ? -radius : radius;
  m_steeringInput[end] = r;
  // Unlike SetLegAngle, this scales the error directly, without the arctangent, so the half track
  // length plays no part.
  double v = m_crossTrack[end] * t.crossTrackMultiplier[end] * t.crossTrackGain[end];
  // The steering term grows as the radius tightens, and a radius of 0 would divide by zero. With
  // multipliers 800 and 50 and gains of 1.0, a stored error of 0.05 and a radius of 25 give 40 +
  // 2, so the word is 542.
  if (r != 0.0)
    v += t.steeringMultiplier[end] * t.steeringGain[end] / r;
  WriteSteering(end, v);
}

void CPowerPaver::SetLeftAndRightRadii(double first, double second)
{
  // The first radius is the rear one. SetSteerRadius takes the state lock itself, so it must not
  // be held here.
  SetSteerRadius(static_cast<SteeringControlPosition>(kRadiusRear), first);
  SetSteerRadius(static_cast<SteeringControlPosition>(kRadiusFront), second);
}

void CPowerPaver::SetVelocity(double velocity)
{
  std::lock_guard hold(m_stateLock);
  // Kept for GetDiagnosticData; it enters no command word.
  m_velocity = velocity;
}

void CPowerPaver::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_steeringStopped = stopped;
}

void CPowerPaver::SetReversing(bool reversing)
{
  std::lock_guard hold(m_stateLock);
  // Words already in the frame keep their sign until the next angle or radius arrives.
  m_reversing = reversing;
}

void CPowerPaver::SendSteeringData()
{
  bool stop = false;
  {
    std::lock_guard hold(m_stateLock);
    bool keep = false;
    bool useHeld = false;
    // With both sensors good, the current words are saved as the ones to fall back on, or, while
    // steering is stopped, replaced by those saved earlier. With a sensor bad but still within the
    // grace time, the saved words are used too. They start out neutral, so a hold before any good
    // cycle sends 500 for both ends.
    if (m_3DGood[0] && m_3DGood[1]) {
      keep = !m_steeringStopped;
      useHeld = m_steeringStopped;
    } else if (m_supervision.Both3DWithinGrace(Now())) {
      useHeld = true;
    } else {
      stop = true;
    }
    m_frames.Patch(FRAME_STEERING, [&](BYTE* data) {
      if (keep)
        std::memcpy(m_heldSteering, data, 4);
      else if (useHeld)
        std::memcpy(data, m_heldSteering, 4);
    });
  }
  if (stop)
    SendSteeringStopPacket();
  SendFrame(FRAME_STEERING);
}

void CPowerPaver::SendSteeringStopPacket()
{
  SendFrame(FRAME_STOP);
}

#define POWER_PAVER_GAIN(Name, member, index)                                                                \
  double CPowerPaver::Name()                                                                                 \
  {                                                                                                          \
    return Tuning().member[index];                                                                           \
  }                                                                                                          \
  void CPowerPaver::Set##Name(double gain)                                                                   \
  {                                                                                                          \
    EditTuning([&](Values& t) { t.member[index] = gain; });                                                  \
  }
// The gain multiplies the matching multiplier when a word is next computed; words already prepared
// do not change. Values are stored without a range check.
POWER_PAVER_GAIN(SteeringGainFront, steeringGain, FRONT)
POWER_PAVER_GAIN(SteeringGainRear, steeringGain, REAR)
POWER_PAVER_GAIN(CrossTrackGainFront, crossTrackGain, FRONT)
POWER_PAVER_GAIN(CrossTrackGainRear, crossTrackGain, REAR)
#undef POWER_PAVER_GAIN

// ---- diagnostics ----

void CPowerPaver::GetPacketContents(std::vector<unsigned char>& bytes)
{
  bool stopped = false;
  {
    std::lock_guard hold(m_stateLock);
    stopped = m_stopped;
  }
  BYTE elevation[8];
  BYTE steering[8];
  m_frames.CopyData(FRAME_ELEVATION, elevation);
  m_frames.CopyData(FRAME_STEERING, steering);
  // SetStopped does not touch the frame, so between that call and the next elevation send it may
  // still hold live words. They are shown here as neutral, as they will be sent.
  if (stopped)
    Neutral(elevation, 4);
  // The steering frame carries four bytes; the record's other four read as zero.
  bytes.assign(16, 0);
  std::memcpy(bytes.data(), elevation, 8);
  std::memcpy(bytes.data() + 8, steering, 4);
}

void CPowerPaver::GetPacketCounts(int& elevation, int& steering, int& stop)
{
  elevation = m_frames.SentCount(FRAME_ELEVATION);
  steering = m_frames.SentCount(FRAME_STEERING);
  // Elevation and steering share one stop frame, so this count covers the stops of both.
  stop = m_frames.SentCount(FRAME_STOP);
}

void CPowerPaver::GetDiagnosticData(double& frontInput, double& frontCrossTrack, double& rearInput,
                                    double& rearCrossTrack, double& velocity, bool& stopped, bool& reversing)
{
  // One lock for all values, so the page shows a set that belongs together. The errors come out
  // negated and the inputs with the reversing sign applied, as the calculation used them.
  std::lock_guard hold(m_stateLock);
  frontInput = m_steeringInput[FRONT];
  frontCrossTrack = m_crossTrack[FRONT];
  rearInput = m_steeringInput[REAR];
  rearCrossTrack = m_crossTrack[REAR];
  velocity = m_velocity;
  stopped = m_stopped;
  reversing = m_reversing;
}

void CPowerPaver::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // One page pointer is kept, so an earlier page is destroyed before its pointer is overwritten.
  EndDiagnostics();
  m_page = new CPowerPaverDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CPowerPaver::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- menus ----

int CPowerPaver::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return LossTimeMenuIDs(firstId, menus, UsingpzGPSA() || UsingpzGPSB());
}

bool CPowerPaver::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  // The keypad opens on its own, not over the cab menu's window.
  return LossTimeMenuRequest(id, dialog, nullptr, NopzTimeout());
}

bool CPowerPaver::EndMenuRequest(UINT id, int result, bool& changed)
{
  // Starting from the current time-out means that a cancelled keypad writes the same value back
  // below.
  DWORD timeout = NopzTimeout();
  if (!LossTimeEndMenuRequest(id, result, changed, timeout))
    return false;
  SetNopzTimeout(timeout);
  return true;
}

// ---- machine file ----

// The record has the curber record's layout (XMLPavingController) with defaults of its own; the
// tuning is read and written through that layout.
void CPowerPaver::BuildXML(CXMLMachineFile& file)
{
  XMLPowerCurber tuning;
  TuningToRecord(tuning);
  XMLPowerPaver record;
  // The assignment copies just the shared base part, so whatever XMLPowerPaver adds to it keeps
  // its default.
  static_cast<XMLPavingController&>(record) = tuning;
  // Not used by this controller; written as the neutral gain.
  record.Multipliers.InRadiusCrossTrackGainFront = 1.0;
  record.Multipliers.InRadiusCrossTrackGainRear = 1.0;
  // This hook runs last before the write, so an override sees the finished record and can still
  // alter it.
  GetXMLParameters(record);
  // With `create`, a missing record is made and one that cannot be rewritten is written anew.
  file.ModifyRecord(record, true, 0, nullptr);
}

void CPowerPaver::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A missing record leaves its defaults, and those are applied.
  XMLPowerPaver record;
  file.ExtractRecord(record, 0, nullptr);
  XMLPowerCurber tuning;
  // The reverse of the copy in BuildXML, needed because TuningFromRecord accepts the curber record
  // type.
  static_cast<XMLPavingController&>(tuning) = record;
  TuningFromRecord(tuning);
  // Called once the tuning is in place, so an override can read the new values through Tuning().
  SetXMLParameters(record);
}
