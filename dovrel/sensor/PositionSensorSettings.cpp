// The settings, capability and quality operations of CPositionSensor with their neutral
// defaults, and the routing of the elevation valve settings to the machine's valve controller.
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"

// A null result means there is no dialog to show, so a caller has to test the pointer before using
// it.
CSensorAdjustDlg* CPositionSensor::GetAdjustmentDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void CPositionSensor::EndSensorAdjust() {}

CDialog* CPositionSensor::GetCalibrateDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void CPositionSensor::EndSensorCalibrate() {}
// Leaves the vector as it was passed, so pages another source has already put in it survive.
void CPositionSensor::GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) {}
void CPositionSensor::EndDiagnostics() {}

CGeoSurfaceIterator& CPositionSensor::ElevationIterator()
{
  return m_itElevation;
}

// Passes the extrapolation choice on with each surface, so the choice made for an earlier surface
// does not silently carry over to the next one.
void CPositionSensor::SetElevationSurface(CGeoSurface* surface, bool extrapolate)
{
  m_itElevation.Set(surface);
  m_itElevation.EnableExtrapolationBeyondSurfaceExtents(extrapolate);
}

double CPositionSensor::AdditionalElevationOffset()
{
  return m_itElevation.AdditionalOffset();
}

CGeoSurfaceIterator& CPositionSensor::ExistingGroundIterator()
{
  return m_itExistingGround;
}

// Takes no extrapolation choice, unlike SetElevationSurface, so the iterator keeps whatever
// setting it already had.
void CPositionSensor::SetExistingGroundSurface(CGeoSurface* surface)
{
  m_itExistingGround.Set(surface);
}

// Answers from m_bDataValid alone. The reason string is not written, so a caller gets no
// explanation with a false result.
bool CPositionSensor::PositionDataValid(CString&, bool)
{
  return m_bDataValid;
}

// For callers that need no explanation: supplies a throwaway string and lets the two-argument form
// decide, so that both forms give the same answer.
bool CPositionSensor::PositionDataValid(bool flag)
{
  CString reason;
  return PositionDataValid(reason, flag);
}

void CPositionSensor::UpdateVeskLogFlags(UINT&) {}

CGPS* CPositionSensor::GetAuxiliaryGPS()
{
  return nullptr;
}

void CPositionSensor::SetDualAntennaVector(geo_vector&) {}
void CPositionSensor::SetKomatsuExcavatorConnected(bool) {}

// Returns false without writing either argument, so the caller's variables hold a time only after
// a true result.
bool CPositionSensor::GPSTime(WORD&, DWORD&)
{
  return false;
}

// This getter and those for secondary heading, slopes and rotation leave their argument untouched
// when they return false. A caller that ignores the result goes on with its own old value.
bool CPositionSensor::GetHeading(double&)
{
  return false;
}

bool CPositionSensor::GetSecondaryHeading(double&)
{
  return false;
}

void CPositionSensor::SetInitialHeading(double) {}

bool CPositionSensor::GetCrossSlope(double&)
{
  return false;
}

bool CPositionSensor::GetMainSlope(double&)
{
  return false;
}

bool CPositionSensor::GetRotation(double&)
{
  return false;
}

bool CPositionSensor::TwinSensors()
{
  return false;
}

bool CPositionSensor::Simulator()
{
  return false;
}

bool CPositionSensor::KeyPressed(BYTE)
{
  return false;
}

void CPositionSensor::SetSimulatorVelocity(double) {}

double CPositionSensor::AdjustSimulatorSpeed(double)
{
  return 0.0;
}

void CPositionSensor::AdjustSimulatorHeading(double) {}
void CPositionSensor::AdjustSimulatorPitch(double) {}
void CPositionSensor::AdjustSimulatorRoll(double) {}
void CPositionSensor::SetSimPosition(CGeoPoint&) {}
void CPositionSensor::SetSimulatorHeightOffset(double) {}
// Neither reference is written, so the values the caller passes in come back unchanged.
void CPositionSensor::EnhanceCutFill(double, double&, double&) {}

CString CPositionSensor::Identifier() const
{
  return L"None";
}

CString CPositionSensor::SubIdentifier() const
{
  return L"None";
}

CString CPositionSensor::MountedOn()
{
  return m_strMountedOn;
}

// False tells the caller that the offset was not taken; nothing is stored.
bool CPositionSensor::SetElevationOffset(double)
{
  return false;
}

void CPositionSensor::UpdateCut(double) {}
void CPositionSensor::UpdateAuto(bool) {}

// Keeps its value in m_bDisplayAuto, while the neighbouring Update calls drop theirs.
void CPositionSensor::UpdateDisplayAuto(bool on)
{
  m_bDisplayAuto = on;
}

void CPositionSensor::UpdateSiteClientActive(bool) {}
void CPositionSensor::UpdateSiteClientConnected(bool) {}
void CPositionSensor::UpdateSiteClientMail(bool) {}
void CPositionSensor::UpdateSlopeOffset(double) {}
void CPositionSensor::UpdateHaulCounts(int) {}
void CPositionSensor::UpdateCustomFloatValue(UINT, double) {}

// Hands back the next free ID unchanged because no entry is added: 500 in gives 500 out, and the
// numbering goes on without a gap. The tool and setup menus follow the same rule.
int CPositionSensor::GetControlMenuIDs(int next, std::vector<MenuTree>&)
{
  return next;
}

int CPositionSensor::GetToolMenuIDs(int next, std::vector<MenuTree>&)
{
  return next;
}

int CPositionSensor::GetSetupMenuIDs(int next, std::vector<MenuTree>&)
{
  return next;
}

// False means the request was not handled; the window pointer and the last argument are then left
// unwritten.
bool CPositionSensor::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CPositionSensor::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

// Builds the mask from the capability answers, so a change to either one changes the menu too.
// With the answers given in this class, no reflectorless and automatic topo allowed, the result is
// 0x2000; with both true it is 0x2008.
UINT CPositionSensor::GetSurveyMenuFlags()
{
  UINT flags = 0;
  if (CanReflectorless())
    flags |= 0x0008;
  if (AllowAutoTopo())
    flags |= 0x2000;
  return flags;
}

UINT CPositionSensor::GetSetupMenuFlags()
{
  return 0x800000;
}

void CPositionSensor::SetWithinDesignArea(bool) {}
void CPositionSensor::SetSecondarySensorsOnline(bool) {}
void CPositionSensor::SetDogboneCalibrated(bool) {}
void CPositionSensor::SetControllerConnected(bool) {}

bool CPositionSensor::IsRobotic()
{
  return false;
}

bool CPositionSensor::IsManual()
{
  return false;
}

// --- Valve settings ---

void CPositionSensor::SetValveControlInterface(CValveControlInterface* valves)
{
  ::EnterCriticalSection(&m_csData);
  // Null is a valid value here: it detaches the controller, and the valve operations below then
  // return their fallback results. The sensor only keeps the pointer and does not delete the
  // controller here.
  m_pValveControl = valves;
  ::LeaveCriticalSection(&m_csData);
}

namespace {

// The controller's hydraulic layout, asked in the order the routing depends on: four valves
// first, front/rear before left/right.
enum class ValveRow { FourFrontRear, FourLeftRight, LeftRightElevation, FrontRear, Otherwise };

// Reduces the controller's answers to one row, the first match winning. Four valves with neither
// orientation fall through to the later tests instead of forming a row of their own.
ValveRow RowOf(CValveControlInterface& valves, bool testLeftRightElevation)
{
  // Front/rear is asked once and kept because it decides both the first row and the last one.
  const bool four = valves.FourValve();
  const bool frontRear = valves.RaiseLowerIsFrontRear();
  if (four && frontRear)
    return ValveRow::FourFrontRear;
  // Reached with four valves only when front/rear is false, so a controller that answers true to
  // both orientations counts as front/rear.
  if (four && valves.RaiseLowerIsLeftRight())
    return ValveRow::FourLeftRight;
  // Ranks above plain front/rear. A controller without four valves that reports both gives
  // LeftRightElevation to a caller passing true, but FrontRear to one passing false.
  if (testLeftRightElevation && valves.LeftRightElevation())
    return ValveRow::LeftRightElevation;
  return frontRear ? ValveRow::FrontRear : ValveRow::Otherwise;
}

using GainSetter = bool (CValveControlInterface::*)(WORD);
using GainGetter = WORD (CValveControlInterface::*)();

// Keeps the setter and getter of one valve together, so a gain is read back from the same place it
// was written to.
struct GainRoute {
  GainSetter set;
  GainGetter get;
  bool alwaysTrue; // the setter's answer is true whatever the controller returned
};

// Rows of the lower and raise gains of the sensor's own (left-hand) side.
GainRoute SideGainRoute(CValveControlInterface& valves, bool raise)
{
  // With false, RowOf cannot return LeftRightElevation; its case below is there only to complete
  // the switch.
  const ValveRow row = RowOf(valves, false);
  switch (row) {
  // The sensor's own side takes the two left valves: front to raise, rear to lower.
  case ValveRow::FourFrontRear:
    return raise ? GainRoute{&CValveControlInterface::SetLeftFrontElevationValveGain,
                             &CValveControlInterface::LeftFrontElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetLeftRearElevationValveGain,
                             &CValveControlInterface::LeftRearElevationValveGain, false};
  // Here the own side takes the two rear valves, left to raise and right to lower. RightGainRoute
  // takes the front pair, so the four gains are shared out without overlap.
  case ValveRow::FourLeftRight:
    return raise ? GainRoute{&CValveControlInterface::SetLeftRearElevationValveGain,
                             &CValveControlInterface::LeftRearElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetRightRearElevationValveGain,
                             &CValveControlInterface::RightRearElevationValveGain, false};
  case ValveRow::FrontRear:
  case ValveRow::LeftRightElevation:
  case ValveRow::Otherwise:
    break;
  }
  // Both remaining rows use the common raise and lower gains. They differ only in the answer:
  // front/rear passes on the controller's result, while any other layout reports true.
  const bool frontRear = row == ValveRow::FrontRear;
  return raise ? GainRoute{&CValveControlInterface::SetRaiseElevationValveGain,
                           &CValveControlInterface::RaiseElevationValveGain, !frontRear}
               : GainRoute{&CValveControlInterface::SetLowerElevationValveGain,
                           &CValveControlInterface::LowerElevationValveGain, !frontRear};
}

// Rows of the right-hand lower and raise gains.
GainRoute RightGainRoute(CValveControlInterface& valves, bool raise)
{
  // With true, separate left and right elevation valves are recognised, which gives the right side
  // raise and lower gains of its own.
  switch (RowOf(valves, true)) {
  case ValveRow::FourFrontRear:
    return raise ? GainRoute{&CValveControlInterface::SetRightFrontElevationValveGain,
                             &CValveControlInterface::RightFrontElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetRightRearElevationValveGain,
                             &CValveControlInterface::RightRearElevationValveGain, false};
  case ValveRow::FourLeftRight:
    return raise ? GainRoute{&CValveControlInterface::SetLeftFrontElevationValveGain,
                             &CValveControlInterface::LeftFrontElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetRightFrontElevationValveGain,
                             &CValveControlInterface::RightFrontElevationValveGain, false};
  case ValveRow::LeftRightElevation:
    return raise ? GainRoute{&CValveControlInterface::SetRightRaiseElevationValveGain,
                             &CValveControlInterface::RightRaiseElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetRightLowerElevationValveGain,
                             &CValveControlInterface::RightLowerElevationValveGain, false};
  // These are the same two controller gains SideGainRoute picks for this row, so setting a
  // right-hand gain also changes the sensor's own.
  case ValveRow::FrontRear:
    return raise ? GainRoute{&CValveControlInterface::SetRaiseElevationValveGain,
                             &CValveControlInterface::RaiseElevationValveGain, false}
                 : GainRoute{&CValveControlInterface::SetLowerElevationValveGain,
                             &CValveControlInterface::LowerElevationValveGain, false};
  case ValveRow::Otherwise:
    break;
  }
  // With no right-hand elevation valve to address, both directions go to the single slope gain.
  // The raise argument has no effect here: set lower to 40 and then raise to 60, and both are
  // routed to the gain last set to 60.
  return GainRoute{&CValveControlInterface::SetSlopeValveGain, &CValveControlInterface::SlopeValveGain, true};
}

bool SetGain(CValveControlInterface* valves, const GainRoute& route, WORD gain)
{
  // The setter runs before alwaysTrue is looked at. Folding the call into the return expression
  // after the || would skip the write whenever alwaysTrue is set.
  const bool accepted = (valves->*route.set)(gain);
  return route.alwaysTrue || accepted;
}

// Returned by the gain getters when there is no controller. Their WORD result cannot hold the -1
// that the offset getters use for the same case.
constexpr WORD kNoGain = 0xFFFF;

} // namespace

bool CPositionSensor::HasElevationValveControl()
{
  return m_pValveControl != nullptr;
}

// Tests the same pointer as the elevation query, so the two answers agree: one controller serves
// both.
bool CPositionSensor::HasSlopeValveControl()
{
  return m_pValveControl != nullptr;
}

// False covers two cases, another layout and no controller at all; HasElevationValveControl tells
// them apart.
bool CPositionSensor::ValveRaiseLowerIsFrontRear()
{
  return m_pValveControl ? m_pValveControl->RaiseLowerIsFrontRear() : false;
}

bool CPositionSensor::ValveRaiseLowerIsLeftRight()
{
  return m_pValveControl ? m_pValveControl->RaiseLowerIsLeftRight() : false;
}

// Picks the side by where the sensor is mounted, whereas the gains are routed by hydraulic layout.
// The offset has to fit in 16 bits, since the cast keeps only the low ones: 70000 would arrive as
// 4464.
bool CPositionSensor::SetElevationLowerValveOffset(UINT offset)
{
  if (!m_pValveControl)
    return false;
  m_pValveControl->SetLowerElevationValveOffset(MountedOnRight() ? VALVE_RIGHT : VALVE_LEFT,
                                                static_cast<WORD>(offset));
  // True means only that a controller was there to receive the offset.
  return true;
}

int CPositionSensor::ElevationLowerValveOffset()
{
  // The int result leaves room for -1 as the mark of a missing controller.
  if (!m_pValveControl)
    return -1;
  return m_pValveControl->LowerElevationValveOffset(MountedOnRight() ? VALVE_RIGHT : VALVE_LEFT);
}

bool CPositionSensor::SetElevationRaiseValveOffset(UINT offset)
{
  if (!m_pValveControl)
    return false;
  // Same side rule and 16-bit range as the lower offset; the two directions are kept apart by
  // separate controller calls.
  m_pValveControl->SetRaiseElevationValveOffset(MountedOnRight() ? VALVE_RIGHT : VALVE_LEFT,
                                                static_cast<WORD>(offset));
  return true;
}

int CPositionSensor::ElevationRaiseValveOffset()
{
  if (!m_pValveControl)
    return -1;
  return m_pValveControl->RaiseElevationValveOffset(MountedOnRight() ? VALVE_RIGHT : VALVE_LEFT);
}

bool CPositionSensor::SetElevationLowerValveGain(WORD gain)
{
  // The route is worked out afresh on each call, so a change of layout on the controller takes
  // effect with the next gain. The null test has to come first because the route dereferences the
  // controller.
  return m_pValveControl ? SetGain(m_pValveControl, SideGainRoute(*m_pValveControl, false), gain) : false;
}

WORD CPositionSensor::ElevationLowerValveGain()
{
  // The outer parentheses are required: a call binds tighter than ->*, so without them the code
  // would try to call the member pointer itself.
  return m_pValveControl ? (m_pValveControl->*SideGainRoute(*m_pValveControl, false).get)() : kNoGain;
}

bool CPositionSensor::SetElevationRaiseValveGain(WORD gain)
{
  return m_pValveControl ? SetGain(m_pValveControl, SideGainRoute(*m_pValveControl, true), gain) : false;
}

WORD CPositionSensor::ElevationRaiseValveGain()
{
  return m_pValveControl ? (m_pValveControl->*SideGainRoute(*m_pValveControl, true).get)() : kNoGain;
}

bool CPositionSensor::SetRightElevationLowerValveGain(WORD gain)
{
  // False can mean no controller or a refused gain. In the slope gain row a refusal is not
  // visible, because that route reports true.
  return m_pValveControl ? SetGain(m_pValveControl, RightGainRoute(*m_pValveControl, false), gain) : false;
}

WORD CPositionSensor::RightElevationLowerValveGain()
{
  return m_pValveControl ? (m_pValveControl->*RightGainRoute(*m_pValveControl, false).get)() : kNoGain;
}

bool CPositionSensor::SetRightElevationRaiseValveGain(WORD gain)
{
  return m_pValveControl ? SetGain(m_pValveControl, RightGainRoute(*m_pValveControl, true), gain) : false;
}

WORD CPositionSensor::RightElevationRaiseValveGain()
{
  return m_pValveControl ? (m_pValveControl->*RightGainRoute(*m_pValveControl, true).get)() : kNoGain;
}

// Falls back to 0, not to kNoGain, so a missing controller looks the same as a deadband of 0.
WORD CPositionSensor::ElevationValveDeadband()
{
  return m_pValveControl ? m_pValveControl->ElevationDeadband() : 0;
}

bool CPositionSensor::SetElevationValveDeadband(WORD deadband)
{
  if (!m_pValveControl)
    return false;
  m_pValveControl->SetElevationDeadband(deadband);
  return true;
}

// The limit marks are dropped, which is why ElevationAtMax and ElevationAtMin stay false after a
// call with true.
void CPositionSensor::SetElevationAtMax(bool) {}
void CPositionSensor::SetElevationAtMin(bool) {}

bool CPositionSensor::ElevationAtMax()
{
  return false;
}

bool CPositionSensor::ElevationAtMin()
{
  return false;
}

bool CPositionSensor::MastMovable()
{
  return false;
}

// --- Position quality ---

bool CPositionSensor::IsOutputLocalized() const
{
  return false;
}

// Precision limits are not kept, and the tolerance checks further down answer true whatever was
// set.
void CPositionSensor::SetMaxAllowableControlHorzPrecisions(double) {}
void CPositionSensor::SetMaxAllowableControlVertPrecisions(double) {}

int CPositionSensor::RequiredStaticMeasurementCount()
{
  return 3;
}

int CPositionSensor::RequiredControlMeasurementCount()
{
  return 10;
}

// Ignored: RequiredControlMeasurementCount goes on returning 10 after any call.
void CPositionSensor::SetRequiredControlMeasurementCount(int) {}

bool CPositionSensor::HorzPrecisionWithinTolerance()
{
  return true;
}

bool CPositionSensor::VertPrecisionWithinTolerance()
{
  return true;
}

// Applies no test of its own, so a true result says nothing about how good the position really is.
bool CPositionSensor::CheckAcceptablePositionQuality()
{
  return true;
}

bool CPositionSensor::IsSorvikSensor()
{
  return false;
}

bool CPositionSensor::MakeObservation(SensorObservation&)
{
  return false;
}

void CPositionSensor::ReduceObservation(CGeoPoint&, double) {}
void CPositionSensor::ReduceObservation(SensorObservation&, double) {}

bool CPositionSensor::StationPos(CGeoPoint&)
{
  return false;
}

bool CPositionSensor::PosHorzVel_Dir(double&, double&, bool)
{
  return false;
}

void CPositionSensor::ProjectChanged() {}
void CPositionSensor::WaitForProjectChangeFinish() {}

bool CPositionSensor::CanChangePrismConstant()
{
  return false;
}

// Agrees with CanChangePrismConstant, which returns false: the constant is refused and nothing is
// stored.
SENSOR_SETPRISMCONSTANT_Error CPositionSensor::SetPrismConstant(double, bool)
{
  return SENSOR_PRISM_CONSTANT_FAILED;
}

bool CPositionSensor::CanMeasureControlPoint()
{
  return false;
}

bool CPositionSensor::HasStation()
{
  return false;
}

bool CPositionSensor::HasBaseStation()
{
  return false;
}

bool CPositionSensor::HasCalibration()
{
  return false;
}

bool CPositionSensor::CanReflectorless()
{
  return false;
}

// This answer is what puts 0x2000 into the flags of GetSurveyMenuFlags.
bool CPositionSensor::AllowAutoTopo()
{
  return true;
}

bool CPositionSensor::AutoTopoDisabled()
{
  return false;
}

// Applies no correction, so the height comes back as given; SlopeHeightToActual does the same.
double CPositionSensor::BaseHeightToActual(double height)
{
  return height;
}

double CPositionSensor::SlopeHeightToActual(double height)
{
  return height;
}

bool CPositionSensor::CanRotate()
{
  return false;
}

// Reports success although CanRotate is false: with nothing turning there is nothing left to stop.
bool CPositionSensor::StopRotation()
{
  return true;
}

CString CPositionSensor::GetSensorType()
{
  return L"NoPositionSensor";
}

bool CPositionSensor::PrepareToUpdateStakoutTarget()
{
  return true;
}

bool CPositionSensor::StartTrackingOnConnect()
{
  return true;
}

double CPositionSensor::MaxAutoZoomFactor()
{
  return 1000.0;
}

bool CPositionSensor::ShowStakeoutTargetDeltasFromSensor()
{
  return false;
}

bool CPositionSensor::AllowAudioReporter()
{
  return true;
}

// Writes 0.0 before returning false, unlike GetHeading, so the caller's earlier value is lost even
// though no heading was supplied.
bool CPositionSensor::SimHeading(double& heading)
{
  heading = 0.0;
  return false;
}

void CPositionSensor::SetSimHeading(double) {}

bool CPositionSensor::SimReversing()
{
  return false;
}

bool CPositionSensor::CanConnectViaRadio()
{
  return false;
}

bool CPositionSensor::InitialiseRadio(int)
{
  return false;
}

void CPositionSensor::UpdateSlope3DButton(CSlopeSensor*) {}
void CPositionSensor::Update2DElevation3DButton(C2DElevationSensor*) {}

bool CPositionSensor::Installed()
{
  return true;
}

// The atomic store pairs with the load in GetRelativePositionValid, so one thread can set the flag
// while another reads it without a lock.
void CPositionSensor::UpdateRelativePositionValid(bool valid)
{
  m_bRelativePositionValid.store(valid);
}

bool CPositionSensor::GetRelativePositionValid()
{
  return m_bRelativePositionValid.load();
}

bool CPositionSensor::CanDetermineReversing()
{
  return false;
}

bool CPositionSensor::Reversing()
{
  return false;
}

bool CPositionSensor::NeedAPreciseFixForHeadingCalcs()
{
  return true;
}

void CPositionSensor::SetStatus(CImplementControlInterface*) {}

bool CPositionSensor::ReconnectEvenIfUserCancelled()
{
  return false;
}

void CPositionSensor::UpdateLowPrecisions(bool) {}

void CPositionSensor::SetIsHeadingOnly(bool headingOnly)
{
  m_bHeadingOnly = headingOnly;
}

bool CPositionSensor::IsHeadingOnly()
{
  return m_bHeadingOnly;
}

// Only raises a flag; the power-off itself does not happen here. Repeated calls change nothing
// further.
void CPositionSensor::PowerOffRequested()
{
  m_bPowerOffRequested.store(true);
}
