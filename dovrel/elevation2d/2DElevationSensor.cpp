/*
 * Keeps the state of a height sensor and passes offsets, set-points and valve gains between it and
 * the machine's control interfaces. NewElevation only stores a reading; GetElevation adds the
 * elevation offset to it. SetThicknessElevation compares the thickness wanted by the surfaces with
 * the one estimated from the reading and sends a new offset through SetElevationOffset, limited by
 * a tolerance and an interval; the calibration methods supply the reference it estimates from.
 * Interface pointers are copied under m_lock and called after its release. Many virtual methods do
 * nothing here and leave the work to derived sensors.
 */
#include "dovrel/elevation2d/2DElevationSensor.h"

#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "platform/base/Handle.h"
#include "platform/base/WinTime.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>

namespace {

// Exact comparison is right here: the marker is stored and copied, never the result of a
// calculation that could round.
bool IsSet(double value)
{
  return value != C2DElevationSensor::NoValue;
}

} // namespace

C2DElevationSensor::C2DElevationSensor() : C2DElevationSensor(CString(), SMP_IMPLEMENT_LEFT) {}

C2DElevationSensor::C2DElevationSensor(CString identifier, SensorMountPoint mount)
    : m_identifier(identifier), m_mountPoint(mount),
      m_elevationIterator(std::make_unique<CGeoSurfaceIterator>()),
      m_existingGroundIterator(std::make_unique<CGeoSurfaceIterator>())
{
  // Auto-reset and initially unsignalled: each wait that succeeds clears it, and several signals
  // before a wait count as one. It is also the first change event, so SignalChange has a target
  // before any machine attaches.
  m_ownEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_changeEvent.store(m_ownEvent);
}

C2DElevationSensor::C2DElevationSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile&)
    : C2DElevationSensor(identifier, mount)
{
}

C2DElevationSensor::~C2DElevationSensor()
{
  if (m_ownEvent)
    ::CloseHandle(m_ownEvent);
}

// ---- events ----

void C2DElevationSensor::SetChangeEvent(HANDLE event)
{
  m_changeEvent.store(event);
}

void C2DElevationSensor::RemoveChangeEvent()
{
  m_changeEvent.store(m_ownEvent);
}

void C2DElevationSensor::SignalChange()
{
  // The handle is loaded once, so the test and SetEvent use the same one even if another thread
  // swaps the event in between. A null change event makes this a no-op.
  if (HANDLE event = m_changeEvent.load())
    ::SetEvent(event);
}

// ---- button, dialogs, menus: nothing in the base ----

CSensorAdjustDlg* C2DElevationSensor::GetAdjustmentDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void C2DElevationSensor::EndSensorAdjust() {}

// The count comes back unchanged because the base adds no menu entries.
int C2DElevationSensor::GetControlMenuIDs(int count, std::vector<MenuTree>&)
{
  return count;
}

int C2DElevationSensor::GetToolMenuIDs(int count, std::vector<MenuTree>&)
{
  return count;
}

bool C2DElevationSensor::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool C2DElevationSensor::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void C2DElevationSensor::SetWithinDesignArea(bool) {}

bool C2DElevationSensor::SetSlopeSensorPtr(CSlopeSensor*)
{
  return false;
}

void C2DElevationSensor::SetAuto(bool) {}
void C2DElevationSensor::UpdateDisplayAuto(bool) {}

// ---- readings and offsets ----

void C2DElevationSensor::NewElevation(double reading)
{
  // Storing is all that happens: the machine is not woken, so a sensor that wants its reading
  // handled at once must also call SignalChange.
  m_rawElevation.store(reading);
}

double C2DElevationSensor::GetElevation()
{
  CSingleLock hold(&m_lock, TRUE);
  // An offset that is still NoValue (2e-308) is far too small to alter a reading in metres, so
  // until an offset is set the elevation equals the raw reading.
  return m_elevationOffset.load() + m_rawElevation.load();
}

double C2DElevationSensor::GetRawElevation()
{
  return m_rawElevation.load();
}

double C2DElevationSensor::GetElevationError()
{
  return m_elevationError.load();
}

bool C2DElevationSensor::SetElevationOnGrade(double value)
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return false;
  // The controller works out the offset for this mount point; it is then kept here and handed back
  // as the offset to use. The display offset does not move on this path, unlike in
  // SetElevationOffset.
  const double offset = controller->SetElevationOnGrade(m_mountPoint, value);
  m_elevationOffset.store(offset);
  return controller->SetElevationOffset(m_mountPoint, offset, true);
}

bool C2DElevationSensor::SetElevationOffset(double offset, bool flag)
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return false;
  if (IsStandalone()) {
    // The sensor keeps its own set-point: the controller's moves by the change, the sensor's
    // the other way, so the implement stays where it is.
    double previous = 0.0;
    {
      // Reading the old offset and writing both values under one lock keeps two callers from
      // computing their change from the same old offset. The block ends before the controller is
      // called, so its locks are never taken inside this one.
      CSingleLock hold(&m_lock, TRUE);
      previous = m_elevationOffset.load();
      m_standaloneSetpoint.store(m_standaloneSetpoint.load() + (previous - offset));
      m_elevationOffset.store(offset);
    }
    // Going from 0.50 to 0.53 moves the controller's set-point by +0.03 and the sensor's own by
    // -0.03. A previous offset that was never set counts as practically zero, so the whole new
    // offset is then the change.
    controller->OffsetSetPoint(m_mountPoint, offset - previous);
    return true;
  }
  controller->SetElevationOffset(m_mountPoint, offset, flag);
  // Taken only after the controller call. SetDisplayElevationOffset runs with it held, so an
  // override must not call the controller. With a display offset of 0.10, an offset going from
  // 0.50 to 0.53 shows 0.13; the old offset must therefore be read before the store below.
  CSingleLock hold(&m_lock, TRUE);
  const double previous = m_elevationOffset.load();
  // The shown offset moves by the same amount as the offset, once there is one to move from.
  if (IsSet(previous))
    SetDisplayElevationOffset(m_displayElevationOffset.load() + offset - previous);
  m_elevationOffset.store(offset);
  return true;
}

bool C2DElevationSensor::SetDisplayElevationOffset(double offset)
{
  m_displayElevationOffset.store(offset);
  return true;
}

double C2DElevationSensor::ElevationOffset(bool fromController)
{
  if (fromController && !IsStandalone())
    if (C2DElevationControlInterface* controller = ControlInterface())
      return controller->ElevationOffset(m_mountPoint);
  CSingleLock hold(&m_lock, TRUE);
  return m_elevationOffset.load();
}

double C2DElevationSensor::DisplayElevationOffset()
{
  return m_displayElevationOffset.load();
}

bool C2DElevationSensor::SetElevationOffsetDirect(double offset)
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return false;
  controller->SetElevationOffsetDirect(m_mountPoint, offset);
  // Only the offset itself is replaced; the display offset and the standalone set-point stay as
  // they are, which sets this apart from SetElevationOffset.
  m_elevationOffset.store(offset);
  return true;
}

bool C2DElevationSensor::SetLaserElevation(double)
{
  return false;
}

double C2DElevationSensor::ElevationSetpoint()
{
  if (IsStandalone())
    return 0.0;
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return NoValue;
  return controller->ElevationSetpoint(m_mountPoint);
}

void C2DElevationSensor::SetInitialElevationSetpoint(double value)
{
  if (!IsStandalone())
    return;
  double unset = NoValue;
  // Test and store are one atomic step, so of two callers only the first sets the value. On
  // failure the exchange writes the present set-point into the local variable, which is not used
  // again.
  m_standaloneSetpoint.compare_exchange_strong(unset, value);
}

bool C2DElevationSensor::DoMatch()
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller || !controller->DoMatch(m_mountPoint))
    return false;
  CSingleLock hold(&m_lock, TRUE);
  // The negated reading makes the sum in GetElevation zero: a raw 1.25 gives an offset of -1.25.
  m_elevationOffset.store(-m_rawElevation.load());
  return true;
}

// ---- valve gains ----
//
// A four-valve machine whose raise and lower valves sit front and rear steers every 2D sensor on
// the left-rear (lower) and left-front (raise) valves; a machine that steers each side on its own
// gives a right-hand sensor the right-hand gains; every other sensor uses the common gains.

namespace {

enum class GainSide { FrontRear, Right, Common };

GainSide SideOf(CValveControlInterface& valves, bool mountedOnRight)
{
  // Tested first, so on a front/rear machine even a right-hand sensor uses the left-rear and
  // left-front gains, whatever LeftRightElevation says.
  if (valves.FourValve() && valves.RaiseLowerIsFrontRear())
    return GainSide::FrontRear;
  if (valves.LeftRightElevation() && mountedOnRight)
    return GainSide::Right;
  return GainSide::Common;
}

} // namespace

bool C2DElevationSensor::SetElevationLowerValveGain(WORD gain)
{
  CValveControlInterface* valves = ValveControlInterface();
  if (!valves)
    return false;
  // ElevationLowerValveGain must choose by the same cases, or a gain would be read back from a
  // different valve than it was written to. The raise pair below follows the same rule.
  switch (SideOf(*valves, MountedOnRight())) {
  case GainSide::FrontRear:
    return valves->SetLeftRearElevationValveGain(gain);
  case GainSide::Right:
    return valves->SetRightLowerElevationValveGain(gain);
  case GainSide::Common:
    break;
  }
  valves->SetLowerElevationValveGain(gain);
  return true;
}

WORD C2DElevationSensor::ElevationLowerValveGain()
{
  CValveControlInterface* valves = ValveControlInterface();
  // Without a valve interface the gain reads 0, which a caller cannot tell from a real gain of 0.
  if (!valves)
    return 0;
  switch (SideOf(*valves, MountedOnRight())) {
  case GainSide::FrontRear:
    return valves->LeftRearElevationValveGain();
  case GainSide::Right:
    return valves->RightLowerElevationValveGain();
  case GainSide::Common:
    break;
  }
  return valves->LowerElevationValveGain();
}

bool C2DElevationSensor::SetElevationRaiseValveGain(WORD gain)
{
  CValveControlInterface* valves = ValveControlInterface();
  if (!valves)
    return false;
  switch (SideOf(*valves, MountedOnRight())) {
  case GainSide::FrontRear:
    return valves->SetLeftFrontElevationValveGain(gain);
  case GainSide::Right:
    return valves->SetRightRaiseElevationValveGain(gain);
  case GainSide::Common:
    break;
  }
  valves->SetRaiseElevationValveGain(gain);
  return true;
}

WORD C2DElevationSensor::ElevationRaiseValveGain()
{
  CValveControlInterface* valves = ValveControlInterface();
  if (!valves)
    return 0;
  switch (SideOf(*valves, MountedOnRight())) {
  case GainSide::FrontRear:
    return valves->LeftFrontElevationValveGain();
  case GainSide::Right:
    return valves->RightRaiseElevationValveGain();
  case GainSide::Common:
    break;
  }
  return valves->RaiseElevationValveGain();
}

// ---- mast ----

void C2DElevationSensor::SetElevationAtMax(bool) {}
void C2DElevationSensor::SetElevationAtMin(bool) {}

bool C2DElevationSensor::ElevationAtMax()
{
  return false;
}

bool C2DElevationSensor::ElevationAtMin()
{
  return false;
}

bool C2DElevationSensor::MastMovable()
{
  return false;
}

// ---- interfaces ----

void C2DElevationSensor::SetControlInterface(C2DElevationControlInterface* controller)
{
  CSingleLock hold(&m_lock, TRUE);
  m_controlInterface = controller;
}

C2DElevationControlInterface* C2DElevationSensor::ControlInterface()
{
  CSingleLock hold(&m_lock, TRUE);
  // The lock covers only the copying of the pointer. Callers use it after the release, so whoever
  // detaches a controller must keep it alive until calls in progress have ended.
  return m_controlInterface;
}

SensorMountPoint C2DElevationSensor::MountPoint()
{
  return m_mountPoint;
}

void C2DElevationSensor::SetValveControlInterface(CValveControlInterface* valves)
{
  CSingleLock hold(&m_lock, TRUE);
  m_valveInterface = valves;
}

CValveControlInterface* C2DElevationSensor::ValveControlInterface()
{
  CSingleLock hold(&m_lock, TRUE);
  return m_valveInterface;
}

void C2DElevationSensor::SetConnected(bool) {}
void C2DElevationSensor::SetPositionValid(bool) {}

// ---- surfaces and thickness control ----

void C2DElevationSensor::SetElevationSurface(CGeoSurface* surface, bool extrapolate)
{
  // The iterator object is re-pointed, not replaced, so a pointer obtained from ElevationIterator
  // stays valid for the life of the sensor.
  m_elevationIterator->Set(surface);
  m_elevationIterator->EnableExtrapolationBeyondSurfaceExtents(extrapolate);
  SetThicknessOffsetDirect(0.0);
}

void C2DElevationSensor::SetExistingGroundSurface(CGeoSurface* surface, bool extrapolate)
{
  m_existingGroundIterator->Set(surface);
  m_existingGroundIterator->EnableExtrapolationBeyondSurfaceExtents(extrapolate);
  SetThicknessOffsetDirect(0.0);
}

CGeoSurfaceIterator* C2DElevationSensor::ElevationIterator()
{
  return m_elevationIterator.get();
}

CGeoSurfaceIterator* C2DElevationSensor::ExistingGroundIterator()
{
  return m_existingGroundIterator.get();
}

bool C2DElevationSensor::SetThicknessElevation(CGeoPoint& point, double factor, double lag, double design)
{
  // Leaves before anything is changed, so the last thickness, estimate and error keep the values
  // of the previous cycle.
  if (!ControlInterface() || m_inhibitThicknessUpdate.load())
    return false;
  const double ground = m_existingGroundIterator->Elevation(point);
  // A given design elevation takes the place of the elevation surface, and the calibrated
  // thickness is added to it; the surface's own height is used as it is.
  const double target =
      IsSet(design) ? design + m_calibratedThickness.load() : m_elevationIterator->Elevation(point);
  if (!IsSet(target) || !IsSet(ground)) {
    SetWithinDesignArea(false);
    return false;
  }
  SetWithinDesignArea(true);

  const double raw = m_rawElevation.load();
  const double calibrated = m_calibratedThickness.load();
  // The factor scales only the thickness from the surfaces. The operator's offset is added
  // afterwards, unscaled.
  const double last = (target - ground) * factor;
  // The reference is a negated reading, so the bracket is the calibration reading minus the
  // present one. Calibrated at 1.00 with a thickness of 0.05, a reading of 0.94 and a lag of 1
  // give 0.06 / 2 + 0.05 = 0.08. The lag must not be -1.
  const double estimated = (-raw - m_calibrationReference.load()) / (lag + 1.0) + calibrated;
  const double offset = m_thicknessOffset.load();
  const double wanted = last + offset;
  const double error = wanted - estimated;
  m_lastThickness.store(last);
  m_estimatedThickness.store(estimated);
  m_elevationError.store(error);
  // Results are stored and shown before the send limits below, so they stay current in cycles that
  // send nothing.
  UpdateThickness(last, offset, estimated);

  // This is the estimate's formula turned round, so both must change together. With a calibrated
  // thickness of 0.05, a lag of 1 and 0.08 wanted, it gives 0.08 + 1 * 0.03 = 0.11, which is the
  // calibrated thickness plus the 0.06 change in reading that would make the estimate 0.08.
  const double newOffset = wanted + lag * (wanted - calibrated);
  // The last sent offset starts at 1e9, so the first ordinary offset passes this test.
  if (std::fabs(m_lastOffsetSent.load() - newOffset) < ThicknessSendTolerance)
    return true;
  const DWORD now = TickNow();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 is
  // 512 ms, enough to send. A change held back here is not lost, because the last sent offset is
  // untouched and a later cycle compares with it again.
  if (static_cast<DWORD>(now - m_lastOffsetTime.load()) < ThicknessSendInterval)
    return true;
  m_lastOffsetTime.store(now);
  const bool result = SetElevationOffset(newOffset, true);
  m_lastOffsetSent.store(newOffset);
  ElevationOffset(true);
  // Fetched again because the controller may have been detached since the check at the top.
  // Calling it directly, not through the sensor's own SetElevationOffsetDirect, leaves
  // m_elevationOffset at the offset just sent; the value passed is the one that, added to the raw
  // reading, gives the error.
  if (C2DElevationControlInterface* controller = ControlInterface())
    controller->SetElevationOffsetDirect(m_mountPoint, error - raw);
  return result;
}

double C2DElevationSensor::LastThickness()
{
  return m_lastThickness.load();
}

void C2DElevationSensor::SetLastThickness(double thickness)
{
  m_lastThickness.store(thickness);
}

double C2DElevationSensor::EstimatedThickness()
{
  return m_estimatedThickness.load();
}

bool C2DElevationSensor::ThicknessMode()
{
  return m_operatingMode.load() == MODE_THICKNESS;
}

void C2DElevationSensor::InhibitThicknessUpdate(bool inhibit)
{
  m_inhibitThicknessUpdate.store(inhibit);
}

void C2DElevationSensor::RecordCalElevation()
{
  // Only the reference changes; the calibrated thickness and the calibrated flag stay as they
  // were.
  m_calibrationReference.store(-m_rawElevation.load());
}

void C2DElevationSensor::CalcThicknessCalibrationParameters(double reading, double thickness)
{
  m_calibrationReference.store(-reading);
  m_calibratedThickness.store(thickness);
  // The total is the thickness wanted in the latest cycle, so the last thickness must be current
  // before calibrating.
  const double total = m_thicknessOffset.load() + m_lastThickness.load();
  // With a total of 0.06, a measured thickness of 0.04 and a reading of 1.20, the value for grade
  // is 0.06 - 0.04 - 1.20 = -1.18.
  SetElevationOnGrade(total - thickness - reading);
  if (C2DElevationControlInterface* controller = ControlInterface()) {
    controller->SetElevationOffset(m_mountPoint, total, false);
    CSingleLock hold(&m_lock, TRUE);
    // This is the offset SetElevationOnGrade has just stored, not the one from before calibration,
    // so the display offset moves by the difference between the total and that on-grade offset.
    const double previous = m_elevationOffset.load();
    if (IsSet(previous))
      SetDisplayElevationOffset(m_displayElevationOffset.load() + total - previous);
    m_elevationOffset.store(total);
  }
  m_thicknessCalibrated.store(true);
}

bool C2DElevationSensor::IsThicknessCalibrated()
{
  return m_thicknessCalibrated.load();
}

void C2DElevationSensor::SetThicknessOffset(double total)
{
  // Storing the difference makes the next cycle want the total again while the surfaces give the
  // same thickness: a total of 0.07 over a last thickness of 0.05 stores 0.02.
  m_thicknessOffset.store(total - m_lastThickness.load());
}

void C2DElevationSensor::SetThicknessOffsetDirect(double offset)
{
  m_thicknessOffset.store(offset);
}

double C2DElevationSensor::ThicknessOffset()
{
  return m_thicknessOffset.load();
}

void C2DElevationSensor::ResetThicknessOffset()
{
  m_thicknessOffset.store(0.0);
}

// ---- modes ----

void C2DElevationSensor::SetStandalone(bool standalone)
{
  m_standalone.store(standalone);
}

bool C2DElevationSensor::IsStandalone()
{
  return m_standalone.load();
}

// These leave m_operatingMode and m_buttonMode at their starting values, so ThicknessMode stays
// false unless a derived sensor sets the mode itself.
void C2DElevationSensor::Set2DMode(bool) {}
void C2DElevationSensor::SetThicknessMode(ThicknessAlgorithm, Elevation2DButtonMode) {}
void C2DElevationSensor::SetGPSMode() {}
void C2DElevationSensor::SetGPSLorquinMode() {}
void C2DElevationSensor::SetpzGPSMode() {}
void C2DElevationSensor::SetTSMode() {}

// ---- forwarded machine state: shown by concrete sensors' buttons ----

void C2DElevationSensor::Update3DSensorConnection(bool) {}
void C2DElevationSensor::Update3DPositionDataValid(bool) {}
void C2DElevationSensor::UpdateLowPrecisions(bool) {}
void C2DElevationSensor::UpdateConfiguringGPS(bool) {}
void C2DElevationSensor::UpdatePosFix(unsigned short, bool) {}
void C2DElevationSensor::UpdateLinkCorrectionAge(int) {}
void C2DElevationSensor::UpdateWithinLocalizationLimits(bool) {}
void C2DElevationSensor::UpdateTransCalibrated(bool) {}
void C2DElevationSensor::UpdateTracking(bool) {}
void C2DElevationSensor::UpdateRadioLink(bool) {}
void C2DElevationSensor::UpdateThickness(double, double, double) {}
void C2DElevationSensor::UpdateSiteClientActive(bool) {}
void C2DElevationSensor::UpdateSiteClientConnected(bool) {}
void C2DElevationSensor::UpdateSiteClientMail(bool) {}

bool C2DElevationSensor::PositionIsValid()
{
  // SetPositionValid does nothing in the base, so this is false until a derived sensor writes the
  // field.
  return m_positionValid.load();
}

// ---- averaging beam ----

void C2DElevationSensor::SetAveragingDistance(double distance)
{
  // Keeps two callers from leaving the distance of one with the step or count of the other.
  CSingleLock hold(&m_lock, TRUE);
  m_averagingDistance.store(distance);
  // The limit belongs to the fixed step: 8.0 / 0.2 gives 40 steps and so 41 points, the same count
  // longer beams use. A distance of 0 gives a single point.
  if (distance <= AveragingFixedStepLimit) {
    m_averagingStep.store(AveragingFixedStep);
    // Truncated toward zero in double precision: 0.6 / 0.2 is just below 3, giving 3 points.
    m_averagingPointCount.store(1 + static_cast<int>(distance / AveragingFixedStep));
  } else {
    m_averagingPointCount.store(AveragingFixedCount);
    // The step grows with the beam while the count stays: 10.25 gives 41 points with a step of
    // 0.25.
    m_averagingStep.store(distance / AveragingFixedCount);
  }
}

double C2DElevationSensor::AveragingDistance()
{
  return m_averagingDistance.load();
}

double C2DElevationSensor::AveragingStep()
{
  return m_averagingStep.load();
}

int C2DElevationSensor::NumAveragingPoints()
{
  return m_averagingPointCount.load();
}

// ---- mount point classes ----

bool C2DElevationSensor::MountedOnLeft() const
{
  return m_mountPoint == SMP_BODY_LEFT || m_mountPoint == SMP_IMPLEMENT_LEFT;
}

bool C2DElevationSensor::MountedOnRight() const
{
  return m_mountPoint == SMP_BODY_RIGHT || m_mountPoint == SMP_IMPLEMENT_RIGHT;
}

bool C2DElevationSensor::MountedInMiddle() const
{
  return m_mountPoint == SMP_BODY_MIDDLE || m_mountPoint == SMP_IMPLEMENT_MIDDLE;
}

bool C2DElevationSensor::MountedOnBody() const
{
  // The cab counts as body although it is neither left, right nor middle, so a cab sensor never
  // gets the right-hand gains.
  return m_mountPoint == SMP_BODY_MIDDLE || m_mountPoint == SMP_BODY_LEFT || m_mountPoint == SMP_BODY_RIGHT ||
         m_mountPoint == SMP_CAB;
}

bool C2DElevationSensor::MountedOnImplement() const
{
  return m_mountPoint == SMP_IMPLEMENT_MIDDLE || m_mountPoint == SMP_IMPLEMENT_LEFT ||
         m_mountPoint == SMP_IMPLEMENT_RIGHT;
}

// ---- clock ----

void C2DElevationSensor::SetTickSource(std::function<DWORD()> ticks)
{
  // Not guarded by the lock, so it must not be replaced while another thread may be in TickNow. An
  // empty function brings back GetTickCount.
  m_ticks = std::move(ticks);
}

DWORD C2DElevationSensor::TickNow() const
{
  return m_ticks ? m_ticks() : ::GetTickCount();
}
