/*
 * Turns the machine model's corrections into signed words in the Moba frames and sends the control
 * frames once per steering cycle. Elevation and cross slope go straight into a frame, while a leg
 * angle is stored as an offset that the next cross-track error reads, so SetLegAngle has to come
 * before SetCrossTrackError in a cycle. SendSteeringData then sends the frames unless the position
 * has been bad for too long; the main slope is sent by its own setter instead. GPS, satellite and
 * LPS flags arrive per side and are combined here, because the protocol layer takes one value for
 * both sides.
 */
#include "dovrel/machine_controllers/PowerCurber.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/PowerCurberDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;
// Byte offsets of the words in the control frames.
constexpr int kElevationWord = 1;
constexpr int kSecondWord = 3; // cross slope, or the second elevation in paver mode
constexpr int kSteeringWord = 5;

} // namespace

CPowerCurber::CPowerCurber(CXMLMachineFile& file)
    : CPowerCurberTuning(5000.0, 2000.0, 1500.0, 1.0), CMoba(file)
{
}

CPowerCurber::~CPowerCurber()
{
  // No frame may reach the link's receive thread once the members go.
  CHalvexCAN::CloseComms();
  // The page was given a pointer to this controller, so it is destroyed while the controller is
  // still whole.
  EndDiagnostics();
}

// ---- link ----

bool CPowerCurber::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  // Every check counts as run out until its first good report.
  ClearPositioningStamps();
  return true;
}

bool CPowerCurber::CloseComms()
{
  // Set before the link closes, so the state reads disconnected even when the close reports
  // failure.
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

// ---- elevation and slopes ----

bool CPowerCurber::ElevationAllowed() const
{
  // Gates both elevation setters and also drives the bad-cycle count in SendSteeringData, so a
  // change here affects when the steering words go out.
  return Both3DSensorsOK() && !GPSOff() && !FewerThanFiveSatellites();
}

void CPowerCurber::SetImplementCrossSlope(ImplementControlPosition position, double angle, bool)
{
  // In paver mode the word at byte 3 holds a second elevation correction, which a slope written
  // there would overwrite.
  if (PaverMode())
    return;
  // The slope travels as its tangent times 10000, so a 2 % slope gives 200.
  const double value = std::tan(angle) * 10000.0;
  if (position == IMPLEMENT_CONTROL_RIGHT)
    PutFrameWord(MOBA_CONTROL_FRONT, kSecondWord, value);
  else if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_MAIN)
    PutFrameWord(MOBA_CONTROL_REAR, kSecondWord, value);
}

void CPowerCurber::SetImplementMainSlope(ImplementControlPosition position, double angle, bool)
{
  if (PositionDegraded() || (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_MAIN))
    return;
  // Low byte first, as the elevation/thickness frame carries it.
  PutFrameWordLowFirst(MOBA_ELEVATION_THICKNESS, 3, std::tan(angle) * 10000.0);
  // The steering cycle does not send this frame, so without this call the new slope would stay in
  // the buffer.
  SendElevationThicknessPacket();
}

void CPowerCurber::SetImplementElevation(ImplementControlPosition position, double error, bool valid)
{
  if (PaverMode()) {
    SetPaverImplementElevation(position, error, valid);
    return;
  }
  // A blocked correction does not touch the frame, so the word written last stays in it.
  if (!ElevationAllowed())
    return;
  const Values t = Tuning();
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_MAIN) {
    PutFrameWord(MOBA_CONTROL_REAR, kElevationWord, error * t.elevationMultiplier[1] * t.elevationGain[1]);
  } else if (position == IMPLEMENT_CONTROL_RIGHT) {
    const double v = error * t.elevationMultiplier[0] * t.elevationGain[0];
    // With the mold on the right, an error of 0.01 with multiplier 5000 and gain 1 gives -50
    // instead of 50. The rear word keeps its sign.
    PutFrameWord(MOBA_CONTROL_FRONT, kElevationWord, MoldOnRight() ? -v : v);
  }
}

void CPowerCurber::SetPaverImplementElevation(ImplementControlPosition position, double error, bool)
{
  if (!ElevationAllowed())
    return;
  const Values t = Tuning();
  const int p = position;
  if (p != 0 && p != 1 && p != 3 && p != 4)
    return;
  // Positions 3 and 4 take the front tuning and frame, 0 and 1 the rear. Within a frame, 3 and 0
  // fill the word at byte 1, and 4 and 1 the word at byte 3. Position 4, for example, lands in the
  // front frame at byte 3.
  const int pair = p == 3 || p == 4 ? 0 : 1;
  const double v = error * t.elevationMultiplier[pair] * t.elevationGain[pair];
  const MobaFrame frame = pair == 0 ? MOBA_CONTROL_FRONT : MOBA_CONTROL_REAR;
  PutFrameWord(frame, p == 0 || p == 3 ? kElevationWord : kSecondWord, v);
}

void CPowerCurber::SetNopzTimeout(DWORD timeout)
{
  SetMobaNopzTimeout(timeout);
}

DWORD CPowerCurber::NopzTimeout()
{
  return MobaNopzTimeout();
}

// Leaves side unset when it returns false, so callers must test the result before they use it. The
// main position has no side.
bool CPowerCurber::SideOf(ImplementControlPosition position, MobaSide& side)
{
  if (position == IMPLEMENT_CONTROL_LEFT)
    side = MOBA_LEFT;
  else if (position == IMPLEMENT_CONTROL_RIGHT)
    side = MOBA_RIGHT;
  else
    return false;
  return true;
}

void CPowerCurber::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  MobaSide side;
  if (SideOf(position, side))
    SetMoba3DSensorOK(side, ok);
}

void CPowerCurber::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  MobaSide side;
  if (!SideOf(position, side))
    return;
  SetMobapzGPSOn(side, on);
  SetLimitedAccuracy();
}

void CPowerCurber::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  MobaSide side;
  if (!SideOf(position, side))
    return;
  if (side == MOBA_LEFT)
    SetLeftCornerOfSorvikTx(on);
  else
    SetRightCornerOfSorvikTx(on);
}

// The return value tells only whether the position names a side; the combined flag comes back in
// both. As the flags start false, a good report from the left alone still gives false until the
// right has reported good too.
bool CPowerCurber::BothSides(bool (&flags)[2], ImplementControlPosition position, bool on, bool& both)
{
  MobaSide side;
  if (!SideOf(position, side))
    return false;
  std::lock_guard hold(m_stateLock);
  flags[side] = on;
  both = flags[0] && flags[1];
  return true;
}

void CPowerCurber::SetGPSOn(ImplementControlPosition position, bool on, bool)
{
  bool both = false;
  if (BothSides(m_gpsOn, position, on, both))
    CMoba::SetGPSOn(both);
}

void CPowerCurber::Set5OrMoreSatellites(ImplementControlPosition position, bool on)
{
  bool both = false;
  if (BothSides(m_fiveOrMore, position, on, both))
    CMoba::Set5OrMoreSatellites(both);
}

void CPowerCurber::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  bool both = false;
  if (BothSides(m_lpsInUse, position, on, both))
    CMoba::SetLPSSystemInUse(both);
}

void CPowerCurber::SetLPSTracking(ImplementControlPosition position, bool on)
{
  bool both = false;
  if (BothSides(m_lpsTracking, position, on, both))
    CMoba::SetLPSTracking(both);
}

void CPowerCurber::SetStopped(bool stopped)
{
  SetZeroValues(stopped);
}

// ---- steering ----

void CPowerCurber::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const Values t = Tuning();
  double offset = 0.0;
  {
    // The offset comes from the last SetLegAngle, so an angle set after this call acts one cycle
    // late.
    std::lock_guard hold(m_stateLock);
    offset = m_legOffset[p == kSteerFront ? 0 : 1];
  }
  if (p == kSteerFront) {
    // An offset of exactly zero means a straight leg and selects the straight-line gain; any other
    // offset selects the radius gain.
    const double gain = offset == 0.0 ? t.crossTrackGain[0] : t.inRadiusGain[0];
    // The front word has the opposite sign to the rear one. With gains of 1, error 0.05,
    // cross-track multiplier 1000, offset -0.2 and steering multiplier 100, the front gets -50 +
    // 20 = -30 and the rear 50 - 20 = 30.
    const double v = -(gain * error * t.crossTrackMultiplier[0]) - t.steeringMultiplier[0] * offset * t.steeringGain[0];
    PutFrameWord(MOBA_CONTROL_FRONT, kSteeringWord, v);
  } else {
    const double gain = offset == 0.0 ? t.crossTrackGain[1] : t.inRadiusGain[1];
    const double v = gain * error * t.crossTrackMultiplier[1] + t.steeringMultiplier[1] * offset * t.steeringGain[1];
    PutFrameWord(MOBA_CONTROL_REAR, kSteeringWord, v);
  }
}

void CPowerCurber::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  // With a half track length of 2.0 and a tangent of 0.1 the offset is -0.2. A zero angle gives
  // negative zero, which still compares equal to 0.0 and so counts as straight.
  const double offset = -std::tan(angle) * Tuning().halfTrackLength;
  std::lock_guard hold(m_stateLock);
  m_legOffset[p == kSteerFront ? 0 : 1] = offset;
}

void CPowerCurber::SetSteeringStopped(bool stopped)
{
  SetHoldValues(stopped);
}

void CPowerCurber::SetStationing(SteeringControlPosition position, double station)
{
  // The protocol layer holds a single station, so the front position's value is dropped rather
  // than overwriting the rear's.
  if (static_cast<int>(position) == kSteerRear)
    CMoba::SetStationing(station);
}

// Bad cycles one to five still send and raise the count; from the sixth on nothing goes out. One
// good cycle resets the count, so the bad cycles must be consecutive.
void CPowerCurber::SendSteeringData()
{
  if (ElevationAllowed()) {
    m_badCycles = 0;
  } else if (m_badCycles.load() >= kBadCyclesBeforeSilence) {
    return;
  } else {
    ++m_badCycles;
  }
  SendControlFrontPacket(UsingpzGPSB());
  // With limited accuracy only the front frame goes out, and the info countdown stands still.
  if (LimitedAccuracy())
    return;
  SendControlRearPacket();
  SendErrorPacket();
  // The count starts at 0, so cycle 1 sends the info frame, sets 51 and counts down to 50. It
  // reaches 0 again at the end of cycle 51, and cycle 52 sends the next one.
  if (m_infoCountdown.load() == 0) {
    SendInfoPacket();
    m_infoCountdown = kInfoCycles;
  }
  --m_infoCountdown;
}

#define CURBER_GAIN(Name, member, index)                                                                     \
  double CPowerCurber::Name()                                                                                \
  {                                                                                                          \
    return Tuning().member[index];                                                                           \
  }                                                                                                          \
  void CPowerCurber::Set##Name(double gain)                                                                  \
  {                                                                                                          \
    EditTuning([&](Values& t) { t.member[index] = gain; });                                                  \
  }
// Each line makes a getter and a setter for one tuning entry, index 0 for the front and 1 for the
// rear. A new gain acts from the next SetCrossTrackError.
CURBER_GAIN(SteeringGainFront, steeringGain, 0)
CURBER_GAIN(SteeringGainRear, steeringGain, 1)
CURBER_GAIN(CrossTrackGainFront, crossTrackGain, 0)
CURBER_GAIN(CrossTrackGainRear, crossTrackGain, 1)
CURBER_GAIN(CrossTrackRadiusGainFront, inRadiusGain, 0)
CURBER_GAIN(CrossTrackRadiusGainRear, inRadiusGain, 1)
#undef CURBER_GAIN

// ---- no 2D elevation sensors ----

double CPowerCurber::ElevationOffset(SensorMountPoint)
{
  return GEO_UNSET;
}

double CPowerCurber::ElevationSetpoint(SensorMountPoint)
{
  return GEO_UNSET;
}

double CPowerCurber::SetElevationOnGrade(SensorMountPoint, double)
{
  return GEO_UNSET;
}

// ---- own settings ----

void CPowerCurber::SetPaverMode(bool paver)
{
  m_paverMode = paver;
}

void CPowerCurber::SetMoldOnRight(bool right)
{
  // The sign is applied when a correction is written, so a front elevation word already in the
  // frame keeps its old sign until the next SetImplementElevation.
  m_moldOnRight = right;
  SetFrameIdentifier(right ? kMoldRightId : kFrameId);
}

// ---- pages, menus, machine file ----

void CPowerCurber::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Destroys an earlier page first, since m_page tracks a single one and would lose it.
  EndDiagnostics();
  m_page = new CPowerCurberDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CPowerCurber::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

int CPowerCurber::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return LossTimeMenuIDs(firstId, menus, UsingpzGPSA() || UsingpzGPSB());
}

bool CPowerCurber::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  return LossTimeMenuRequest(id, dialog, parent, NopzTimeout());
}

bool CPowerCurber::EndMenuRequest(UINT id, int result, bool& changed)
{
  // Starts from the current time-out, which the call may replace; it is stored only when the
  // request was handled here.
  DWORD timeout = NopzTimeout();
  if (!LossTimeEndMenuRequest(id, result, changed, timeout))
    return false;
  SetNopzTimeout(timeout);
  return true;
}

void CPowerCurber::BuildXML(CXMLMachineFile& file)
{
  // The loss time-out lives in the protocol layer.
  const DWORD timeout = NopzTimeout();
  // TuningToRecord writes from the tuning, and SetNopzTimeout does not update that copy, so
  // without this step the file would receive an outdated time-out.
  EditTuning([&](Values& t) { t.nopzTimeout = timeout; });
  XMLPowerCurber record;
  TuningToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CPowerCurber::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLPowerCurber record;
  file.ExtractRecord(record, 0, nullptr);
  TuningFromRecord(record);
  // The reverse of BuildXML: the loaded time-out has to be handed to the protocol layer, because
  // NopzTimeout reads it from there.
  SetNopzTimeout(record.NopzTimeout);
}
