/*
 * Turns the machine model's errors, slopes and leg angles into scaled words in the Moba control
 * frames, and the paver's slope frame into readings of a single slope sensor. The setters only
 * fill frame words or keep per-side state; SendSteeringData then sends the control frames, so a
 * cycle's setters must run before it. The main slope is the exception and sends its own frame at
 * once. Gains, multipliers and half the track length scale the words and travel to and from the
 * machine file through one record. Locks are let go before calls into the sensor or the protocol
 * layer's setters.
 */
#include "dovrel/machine_controllers/MillerFormless.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/MillerFormlessDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>

using controller_values::ClampedInt;

namespace {

// Steering positions are compared by number: 4 fills the front frame and 5 the rear one. The
// steering setters ignore other positions.
constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;

// The sides the machine model reports its positioning lamps for.
bool SideOf(ImplementControlPosition position, int& side)
{
  // The position doubles as the index into the two-element left/right arrays, so these two
  // enumerators must stay 0 and 1. For another position `side` is left untouched and the callers
  // drop the report.
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return false;
  side = position;
  return true;
}

CMoba::MobaSide MobaSideOf(int side)
{
  return side == 0 ? CMoba::MOBA_LEFT : CMoba::MOBA_RIGHT;
}

} // namespace

CMillerFormless::CMillerFormless(CXMLMachineFile& file) : CMoba(file)
{
  // This object owns the sensor from here until its destructor; GetSlopeSensor and GetSlopeSensors
  // only lend the pointer out.
  m_slopeSensor = new CSlopeSensor(L"Moba Slope Sensor", SLOPE_AXIS_CROSS);
  m_slopeSensor->SetMountPoint(SLOPE_MOUNT_IMPLEMENT);
  m_slopeSensor->SetControlInterface(this);
}

CMillerFormless::~CMillerFormless()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The page holds a pointer to this controller, so it goes before the members it reads. The
  // keypad is deleted here too, in case its menu request was never ended.
  EndDiagnostics();
  delete m_keypad;
  delete m_slopeSensor;
}

// ---- link ----

bool CMillerFormless::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  // Reached only when the link opened, so a failed open leaves the comms state as it was.
  SetControlCommsState(COMMS_CONNECTED);
  ClearPositioningStamps();
  return true;
}

bool CMillerFormless::CloseComms()
{
  // The state changes before the link closes, and the result is true whatever the link's own close
  // returns.
  SetControlCommsState(COMMS_DISCONNECTED);
  CHalvexCAN::CloseComms();
  return true;
}

// ---- positioning lamps ----

void CMillerFormless::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  int side = 0;
  if (SideOf(position, side))
    SetMoba3DSensorOK(MobaSideOf(side), ok);
}

void CMillerFormless::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  SetMobapzGPSOn(MobaSideOf(side), on);
  SetLimitedAccuracy();
}

void CMillerFormless::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  if (side == 0)
    SetLeftCornerOfSorvikTx(on);
  else
    SetRightCornerOfSorvikTx(on);
}

void CMillerFormless::SetGPSOn(ImplementControlPosition position, bool on, bool)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  // Both sides are read under the same lock that stores the new one, so the combined flag fits the
  // stored pair. Left on with right still off gives false; as both start false, true needs a
  // report from each side. The next three setters work the same way.
  bool both = false;
  {
    std::lock_guard hold(m_stateLock);
    m_gpsOn[side] = on;
    both = m_gpsOn[0] && m_gpsOn[1];
  }
  CMoba::SetGPSOn(both);
}

void CMillerFormless::Set5OrMoreSatellites(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  bool both = false;
  {
    std::lock_guard hold(m_stateLock);
    m_fiveOrMore[side] = on;
    both = m_fiveOrMore[0] && m_fiveOrMore[1];
  }
  CMoba::Set5OrMoreSatellites(both);
}

void CMillerFormless::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  bool both = false;
  {
    std::lock_guard hold(m_stateLock);
    m_lpsInUse[side] = on;
    both = m_lpsInUse[0] && m_lpsInUse[1];
  }
  CMoba::SetLPSSystemInUse(both);
}

void CMillerFormless::SetLPSTracking(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (!SideOf(position, side))
    return;
  bool both = false;
  {
    std::lock_guard hold(m_stateLock);
    m_lpsTracking[side] = on;
    both = m_lpsTracking[0] && m_lpsTracking[1];
  }
  CMoba::SetLPSTracking(both);
}

// ---- elevation and slopes ----

double CMillerFormless::ElevationValue(Pair pair, double error) const
{
  // An error of 0.01 with the default multiplier 5000 and gain 1 gives 50.
  return error * m_elevationMultiplier[pair] * m_elevationGain[pair];
}

void CMillerFormless::SetImplementElevation(ImplementControlPosition position, double error, bool flag)
{
  // Paver mode numbers the positions differently: 1 means the front frame below, but the rear
  // frame's second word in the paver form.
  if (PaverMode()) {
    SetPaverImplementElevation(position, error, flag);
    return;
  }
  // With positioning bad, no new elevation is written; this method leaves the frame's word as it
  // was.
  if (!Both3DSensorsOK() || GPSOff() || FewerThanFiveSatellites())
    return;
  const int p = position;
  if (p != 0 && p != 1 && p != 2)
    return;
  // Position 1 goes to the front frame, 0 and 2 share the rear one. When both 0 and 2 are
  // reported, the later call decides the rear word.
  const Pair pair = p == 1 ? FRONT : REAR;
  double value = 0.0;
  {
    std::lock_guard hold(m_stateLock);
    value = ElevationValue(pair, error);
  }
  PutFrameWord(pair == FRONT ? MOBA_CONTROL_FRONT : MOBA_CONTROL_REAR, 1, value);
}

void CMillerFormless::SetPaverImplementElevation(ImplementControlPosition position, double error, bool)
{
  if (!Both3DSensorsOK() || GPSOff() || FewerThanFiveSatellites())
    return;
  const int p = position;
  if (p != 0 && p != 1 && p != 3 && p != 4)
    return;
  const Pair pair = p >= 3 ? FRONT : REAR;
  double value = 0.0;
  {
    std::lock_guard hold(m_stateLock);
    value = ElevationValue(pair, error);
  }
  // Each frame carries two elevation words, at bytes 1 and 3. Position 0 goes to rear byte 1, 1 to
  // rear byte 3, 3 to front byte 1 and 4 to front byte 3.
  const int at = p == 0 || p == 3 ? 1 : 3;
  PutFrameWord(pair == FRONT ? MOBA_CONTROL_FRONT : MOBA_CONTROL_REAR, at, value);
}

void CMillerFormless::SetImplementCrossSlope(ImplementControlPosition position, double angle, bool)
{
  // In paver mode the word at byte 3 holds the second elevation, which a cross slope would
  // overwrite.
  if (PaverMode())
    return;
  const int p = position;
  if (p != 0 && p != 1 && p != 2)
    return;
  // The slope goes as its tangent times 10000: a 2 % slope, tangent 0.02, gives 200.
  PutFrameWord(p == 1 ? MOBA_CONTROL_FRONT : MOBA_CONTROL_REAR, 3, std::tan(angle) * 10000.0);
}

// The main slope goes low byte first, as the paver reads the elevation/thickness frame.
void CMillerFormless::SetImplementMainSlope(ImplementControlPosition position, double angle, bool)
{
  if (PositionDegraded())
    return;
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_MAIN)
    return;
  PutFrameWordLowFirst(MOBA_ELEVATION_THICKNESS, 3, std::tan(angle) * 10000.0);
  // This frame is not part of SendSteeringData's cycle, so each accepted call sends it.
  SendElevationThicknessPacket();
}

// ---- steering ----

void CMillerFormless::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_stateLock);
  // Only kept here, no word is written: SetCrossTrackError combines it with the error, so the leg
  // angle must be set first to count in the same cycle.
  m_lateral[p == kSteerFront ? FRONT : REAR] = -(std::tan(angle) * m_halfTrackLength);
}

void CMillerFormless::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const Pair i = p == kSteerFront ? FRONT : REAR;
  double v = 0.0;
  {
    std::lock_guard hold(m_stateLock);
    const double lateral = m_lateral[i];
    // A lateral of exactly zero, the straight case, takes the plain cross-track gain; any other
    // value, however small, takes the in-radius gain.
    const double gain = lateral != 0.0 ? m_inRadiusGain[i] : m_crossTrackGain[i];
    // With default settings, a leg angle of tangent 0.1 gives a lateral of -0.1 and a steering
    // part of -0.1 x 1500 = -150. An error of 0.05 adds 2000 x 0.05 = 100, so the word is -50.
    v = lateral * m_steeringMultiplier[i] * m_steeringGain[i] + gain * (m_crossTrackMultiplier[i] * error);
  }
  PutFrameWord(i == FRONT ? MOBA_CONTROL_FRONT : MOBA_CONTROL_REAR, 5, v);
}

void CMillerFormless::SendSteeringData()
{
  // Done before the early returns below, so a slope reading still ages out in cycles that send
  // nothing.
  MarkStaleSlope(Now());
  // After five bad cycles in a row nothing goes until a good cycle.
  if (!Both3DSensorsOK() || GPSOff() || FewerThanFiveSatellites()) {
    if (m_badCycles.Count() >= kBadCyclesSent)
      return;
    m_badCycles.Next();
  } else {
    m_badCycles.Reset();
  }
  SendControlFrontPacket(UsingpzGPSB());
  // With limited accuracy only the front frame is sent; the rear and error frames are skipped.
  if (LimitedAccuracy())
    return;
  SendControlRearPacket();
  // A bad 3D sensor counts as a bad cycle but does not by itself bring the error frame.
  if (GPSOff() || FewerThanFiveSatellites())
    SendErrorPacket();
}

// Defines a getter and setter pair for one array element, both under the state lock, as gains may
// be changed while a cycle computes with them.
#define MILLER_GAIN(Name, member, index)                                                                     \
  double CMillerFormless::Name()                                                                             \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    return member[index];                                                                                    \
  }                                                                                                          \
  void CMillerFormless::Set##Name(double gain)                                                               \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    member[index] = gain;                                                                                    \
  }
MILLER_GAIN(SteeringGainFront, m_steeringGain, FRONT)
MILLER_GAIN(SteeringGainRear, m_steeringGain, REAR)
MILLER_GAIN(CrossTrackGainFront, m_crossTrackGain, FRONT)
MILLER_GAIN(CrossTrackGainRear, m_crossTrackGain, REAR)
MILLER_GAIN(CrossTrackRadiusGainFront, m_inRadiusGain, FRONT)
MILLER_GAIN(CrossTrackRadiusGainRear, m_inRadiusGain, REAR)
#undef MILLER_GAIN

// ---- received slope frame ----

void CMillerFormless::HandlePacket(tagCAN_PACKET& packet)
{
  // Only the paver's 11-bit slope frame carrying its value; bytes at and beyond the frame's
  // length are not the sender's.
  if (packet.id == kSlopeFrameId &&
      !(packet.flags & (CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1 | CAN_FLAG_REMOTE2)) && packet.dlc >= 3) {
    // Undoes the paver's tangent scaling: bytes 1-2 of 00 C8 are 200, a tangent of 0.02, so the
    // angle is about 0.02 rad.
    const double angle = std::atan(controller_values::GetInt16BE(packet.data + 1) / 10000.0);
    SetCrossSlope(angle);
    {
      std::lock_guard hold(m_receiveLock);
      m_lastSlopeFrame = packet;
      m_lastSlopeTime = Now();
      m_slopeSeen = true;
      m_slopeStale = false;
      ++m_slopeFrames;
    }
    // The sensor takes its own locks and signals its owner: outside the receive lock.
    m_slopeSensor->NewSlope(angle);
    // Set with each frame, so a sensor marked invalid by MarkStaleSlope becomes valid again at the
    // first new reading.
    m_slopeSensor->SetSlopeValid(true);
  }
  // All packets go on to the protocol layer, the slope frame included.
  CMoba::HandlePacket(packet);
}

void CMillerFormless::MarkStaleSlope(DWORD now)
{
  {
    std::lock_guard hold(m_receiveLock);
    // Nothing is marked before the first frame or twice for the same silence. An age of exactly
    // 1000 ms still counts as fresh.
    if (!m_slopeSeen || m_slopeStale || now - m_lastSlopeTime <= kSlopeStaleMs)
      return;
    m_slopeStale = true;
  }
  m_slopeSensor->SetSlopeValid(false);
}

CSlopeSensor* CMillerFormless::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint)
{
  if (axis != SLOPE_AXIS_CROSS)
    return nullptr;
  // The name and mount point are not looked at: each request for the cross axis gets the same
  // sensor, tied again to this controller. The caller must not delete it.
  m_slopeSensor->SetControlInterface(this);
  return m_slopeSensor;
}

void CMillerFormless::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.push_back(m_slopeSensor);
}

// ---- no elevation sensor ----

double CMillerFormless::ElevationOffset(SensorMountPoint)
{
  // Unset rather than 0, which would read as a real offset.
  return GEO_UNSET;
}

double CMillerFormless::ElevationSetpoint(SensorMountPoint)
{
  return GEO_UNSET;
}

double CMillerFormless::SetElevationOnGrade(SensorMountPoint, double)
{
  return GEO_UNSET;
}

// ---- valve gains ----

void CMillerFormless::SetElevationGain(bool front, double gain)
{
  std::lock_guard hold(m_stateLock);
  m_elevationGain[front ? FRONT : REAR] = gain;
}

double CMillerFormless::ElevationGain(bool front)
{
  std::lock_guard hold(m_stateLock);
  return m_elevationGain[front ? FRONT : REAR];
}

// ---- diagnostics ----

void CMillerFormless::GetPacketContents(std::vector<unsigned char>& bytes)
{
  CMoba::GetPacketContents(bytes);
  std::lock_guard hold(m_receiveLock);
  // Overwrites part of what the protocol layer filled in, so that call must come first and leave
  // the buffer long enough for the copy from byte 32.
  std::copy(std::begin(m_lastSlopeFrame.data), std::end(m_lastSlopeFrame.data), bytes.begin() + 32);
}

void CMillerFormless::GetPacketCounts(int& controlFront, int& controlRear, int& elevationThickness,
                                      int& error, int& received, int& stationing)
{
  CMoba::GetPacketCounts(controlFront, controlRear, elevationThickness, error, received, stationing);
  received = m_slopeFrames.load();
}

void CMillerFormless::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Ends the page of an earlier call first, as m_page can keep track of only one.
  EndDiagnostics();
  m_page = new CMillerFormlessDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CMillerFormless::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- settings ----

void CMillerFormless::SetPaverMode(bool paver)
{
  m_paverMode = paver;
  SetStateByte(paver ? 1 : 0);
}

// The setter takes an int but the member is a double, so a read is clamped to the int range before
// it is narrowed. ToRecord hands over the double itself, not this rounded value.
#define MILLER_MULTIPLIER(Name, member, index)                                                               \
  void CMillerFormless::Set##Name(int multiplier)                                                            \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    member[index] = multiplier;                                                                              \
  }                                                                                                          \
  int CMillerFormless::Name()                                                                                \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    return ClampedInt(member[index], INT_MIN, INT_MAX);                                                      \
  }
MILLER_MULTIPLIER(ElevationMultiplierFront, m_elevationMultiplier, FRONT)
MILLER_MULTIPLIER(ElevationMultiplierRear, m_elevationMultiplier, REAR)
MILLER_MULTIPLIER(CrossTrackMultiplierFront, m_crossTrackMultiplier, FRONT)
MILLER_MULTIPLIER(CrossTrackMultiplierRear, m_crossTrackMultiplier, REAR)
MILLER_MULTIPLIER(SteeringMultiplierFront, m_steeringMultiplier, FRONT)
MILLER_MULTIPLIER(SteeringMultiplierRear, m_steeringMultiplier, REAR)
#undef MILLER_MULTIPLIER

void CMillerFormless::SetTrackLength(double length)
{
  std::lock_guard hold(m_stateLock);
  // Half the length is what SetLegAngle multiplies by: a track of 2.0 is kept as 1.0.
  m_halfTrackLength = length / 2.0;
}

double CMillerFormless::TrackLength()
{
  std::lock_guard hold(m_stateLock);
  return m_halfTrackLength * 2.0;
}

// ---- menus ----

int CMillerFormless::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // Kept so that MenuRequest and EndMenuRequest can recognise their entries by offset from it.
  m_menuId = firstId;
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  MenuTree smallRadius;
  smallRadius.commandId = static_cast<UINT>(firstId + 1);
  smallRadius.text = L"Small Radius";
  smallRadius.ticked = SmallRadiusMode();
  menus.push_back(smallRadius);
  // Two ids are taken even when the loss time entry is left out, so Small Radius stays at first +
  // 1. A first id of 100 gives 100 and 101 and returns 102.
  return firstId + 2;
}

bool CMillerFormless::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    CWnd* keypad = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
    if (dialog)
      *dialog = keypad;
    return true;
  }
  if (id == first + 1) {
    // The toggle takes effect at once and opens no window, so the caller gets a null dialog.
    m_smallRadius = !m_smallRadius.load();
    if (dialog)
      *dialog = nullptr;
    return true;
  }
  return false;
}

bool CMillerFormless::EndMenuRequest(UINT id, int result, bool& changed)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    DWORD timeout = NopzTimeout();
    // The timeout is stored and `changed` set only when the keypad's close reports a new value;
    // otherwise `changed` is left as the caller set it.
    if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
      SetNopzTimeout(timeout);
      changed = true;
    }
    return true;
  }
  return id == first + 1;
}

// ---- machine file ----

void CMillerFormless::ToRecord(XMLMillerFormless& r)
{
  // The timeout belongs to the protocol layer, so it is read before the state lock is taken. The
  // rest is copied under one hold, so the record cannot mix values from before and after another
  // thread's change.
  r.NopzTimeout = NopzTimeout();
  std::lock_guard hold(m_stateLock);
  r.HalfTrackLength = m_halfTrackLength;
  XMLMultipliers& m = r.Multipliers;
  m.SteeringFront = m_steeringMultiplier[FRONT];
  m.SteeringRear = m_steeringMultiplier[REAR];
  m.CrossTrackFront = m_crossTrackMultiplier[FRONT];
  m.CrossTrackRear = m_crossTrackMultiplier[REAR];
  m.ElevationFront = m_elevationMultiplier[FRONT];
  m.ElevationRear = m_elevationMultiplier[REAR];
  m.SteeringGainFront = m_steeringGain[FRONT];
  m.SteeringGainRear = m_steeringGain[REAR];
  m.CrossTrackGainFront = m_crossTrackGain[FRONT];
  m.CrossTrackGainRear = m_crossTrackGain[REAR];
  m.InRadiusCrossTrackGainFront = m_inRadiusGain[FRONT];
  m.InRadiusCrossTrackGainRear = m_inRadiusGain[REAR];
  m.ElevationGainFront = m_elevationGain[FRONT];
  m.ElevationGainRear = m_elevationGain[REAR];
}

void CMillerFormless::FromRecord(const XMLMillerFormless& r)
{
  SetNopzTimeout(r.NopzTimeout);
  // One hold for the whole set, so a steering or elevation word is never computed from a
  // half-loaded pair of multiplier and gain. A new setting must be added here and in ToRecord.
  std::lock_guard hold(m_stateLock);
  m_halfTrackLength = r.HalfTrackLength;
  const XMLMultipliers& m = r.Multipliers;
  m_steeringMultiplier[FRONT] = m.SteeringFront;
  m_steeringMultiplier[REAR] = m.SteeringRear;
  m_crossTrackMultiplier[FRONT] = m.CrossTrackFront;
  m_crossTrackMultiplier[REAR] = m.CrossTrackRear;
  m_elevationMultiplier[FRONT] = m.ElevationFront;
  m_elevationMultiplier[REAR] = m.ElevationRear;
  m_steeringGain[FRONT] = m.SteeringGainFront;
  m_steeringGain[REAR] = m.SteeringGainRear;
  m_crossTrackGain[FRONT] = m.CrossTrackGainFront;
  m_crossTrackGain[REAR] = m.CrossTrackGainRear;
  m_inRadiusGain[FRONT] = m.InRadiusCrossTrackGainFront;
  m_inRadiusGain[REAR] = m.InRadiusCrossTrackGainRear;
  m_elevationGain[FRONT] = m.ElevationGainFront;
  m_elevationGain[REAR] = m.ElevationGainRear;
}

void CMillerFormless::BuildXML(CXMLMachineFile& file)
{
  XMLMillerFormless record;
  ToRecord(record);
  // The hook runs after ToRecord, so a derived class can add to or replace what was filled in. It
  // runs without the state lock, which is not recursive, so an override may call the getters.
  GetXMLParameters(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CMillerFormless::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLMillerFormless record;
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
  // Runs last, so a derived class sees the base settings already applied and can override them
  // through the setters.
  SetXMLParameters(record);
}
