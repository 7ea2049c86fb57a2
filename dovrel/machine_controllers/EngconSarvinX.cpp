/*
 * Turns the attitude of an excavator's tiltrotator into tilt and rotation commands between -1 and
 * 1 and sends them to a runtime component. DoControl reads the attachment's points as north, east,
 * down vectors, the controller's Calculate compares them with a target built from heading mode and
 * surface slope, and the link writes the result to the component's input ports. In the other
 * direction the component's switch ports reach the link's handlers, which tell the registered
 * observers. Copies of a CEngconSarvinX share one link and one controller, so a setting changed
 * through one holds for all of them. OpenComms must run before an object or its controller hears
 * of any switch.
 */
#include "dovrel/machine_controllers/EngconSarvinX.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/PortField.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Geodesy.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Controller = CEngconSarvinX::CExcavatorTiltrotatorController;

// The link binds, streams and writes the component's ports by these names, so each must match the
// component's own port name exactly. Outputs are read here, inputs are written.
const char* const kAutoAllowedPort = "isAutoAllowedOutput";
const char* const kTiltSwitchPort = "tiltSwitchOutput";
const char* const kRotationSwitchPort = "rotationSwitchOutput";
const char* const kTiltInputPort = "tiltControlInput";
const char* const kRotationInputPort = "rotationControlInput";
// Output streams are sent every record.
constexpr std::int32_t kDownSampling = 1;
// A triple product below this turns an angle's sign negative.
constexpr double kSignThreshold = 0.001;

// The frame is north, east, down: a positive z points into the ground, so this unit vector points
// down. The worked-out target normals follow the same sense.
const CVector3 kVertical{0.0, 0.0, 1.0};

// An exact comparison: it finds only a value that was preset to kUnset and left alone, or set to
// it on purpose. NaN and infinity pass as valid here, which is why callers also test
// std::isfinite.
bool Invalid(double value)
{
  return value == Controller::kUnset;
}

// A grid point as a north, east, down vector.
CVector3 Ned(CGeoPoint& point)
{
  // An elevation of 12.5 becomes z = -12.5. Code that goes back to a CGeoPoint has to negate z
  // again.
  return {point.Northing(), point.Easting(), -point.Elevation()};
}

CVector3 UnitFromTo(const CVector3& from, const CVector3& to)
{
  return (to - from).Normalised();
}

// Full scale in either direction is 1. A larger error times gain saturates rather than reaching
// the component.
double Clamped(double value)
{
  return std::clamp(value, -1.0, 1.0);
}

} // namespace

// ---- CVector3 ----

double CVector3::Length() const
{
  return std::sqrt(Dot(*this));
}

// A zero vector stays zero instead of becoming NaN by division.
void CVector3::Normalise()
{
  const double length = Length();
  if (length > 0.0)
    x /= length, y /= length, z /= length;
}

// Unsigned, from 0 to pi; callers find the sign with a triple product. The floor on the divisor
// avoids a division by zero: with a zero vector the quotient is 0 and the result pi/2. The clamp
// keeps a rounded quotient such as 1.0000000002 from making acos return NaN.
double CVector3::Angle(const CVector3& v) const
{
  const double divisor = std::max(Length() * v.Length(), 1e-6);
  return std::acos(std::clamp(Dot(v) / divisor, -1.0, 1.0));
}

// ---- CEngconSarvinX ----

CEngconSarvinX::CEngconSarvinX(CXMLMachineFile& file)
    : CEngconSarvinX(file, mc::DeploymentManager::Instance())
{
}

// The machine file is not read here; the settings come later through UpdateParametersFromXML. The
// new link starts without observers.
CEngconSarvinX::CEngconSarvinX(CXMLMachineFile&, mc::DeploymentManager& manager)
    : m_link(std::make_shared<CEngconSarvinXInterface>(kComponent, &manager)),
      m_controller(std::make_shared<CExcavatorTiltrotatorController>())
{
}

// The copy shares link and controller but is not itself registered with the link; it gets switch
// updates only after its own OpenComms.
CEngconSarvinX::CEngconSarvinX(const CEngconSarvinX& other)
    : CControlInterface(other), CTiltrotatorControlInterface(other), CEngconSarvinXInterfaceObserver(other),
      m_inAuto(other.m_inAuto.load()), m_link(other.m_link), m_controller(other.m_controller)
{
}

// Like a copied object, the assigned one is not an observer of the link it takes over until
// OpenComms is called.
CEngconSarvinX& CEngconSarvinX::operator=(const CEngconSarvinX& other)
{
  if (this == &other)
    return *this;
  // Off the link this object leaves, so that it never tells an object that went.
  LeaveLink();
  CTiltrotatorControlInterface::operator=(other);
  m_inAuto = other.m_inAuto.load();
  m_link = other.m_link;
  m_controller = other.m_controller;
  return *this;
}

// The link holds plain pointers to its observers, so this object has to be off its list before it
// goes.
CEngconSarvinX::~CEngconSarvinX()
{
  LeaveLink();
}

void CEngconSarvinX::LeaveLink()
{
  if (!m_link)
    return;
  m_link->RemoveObserver(this);
  // The controller is shared with the copies. Only its last holder takes it off the link; removing
  // it earlier would cut the remaining copies' control law off from the switches.
  if (m_controller && m_controller.use_count() == 1)
    m_link->RemoveObserver(m_controller.get());
}

// The observers are added before the reset, so that the cleared switches reach them. The
// controller then starts from "not allowed", and the next permission counts as a new one, which
// asks for a fresh azimuth capture.
bool CEngconSarvinX::OpenComms()
{
  m_link->AddObserver(this);
  m_link->AddObserver(m_controller.get());
  m_link->ResetState();
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CEngconSarvinX::CloseComms()
{
  m_link->RemoveObserver(this);
  m_link->RemoveObserver(m_controller.get());
  SetControlCommsState(COMMS_DISCONNECTED);
  return true;
}

// Only the automatic permission is kept here; the tilt and rotation switches matter to the
// controller, which observes the link itself.
void CEngconSarvinX::SwitchUpdate(bool autoAllowed, bool, bool)
{
  m_inAuto = autoAllowed;
}

// Working window for azimuth, azimuth offset and the two control-active flags are not part of what
// is written.
void CEngconSarvinX::BuildXML(CXMLMachineFile& file)
{
  XMLTiltRotatorControl record;
  record.TiltDeadband = TiltDeadBand();
  record.RotationDeadband = RotationDeadBand();
  record.TiltGain = TiltGain();
  record.RotationGain = RotationGain();
  record.WorkingWindowElevation = CutfillWorkingWindow();
  record.InvertTiltControl = IsTiltControlInverted();
  record.InvertRotationControl = IsRotationControlInverted();
  record.EnableElevation = UseSlopeControl();
  record.NeutralControlPos = UseNeutralControlPos();
  record.HeadingMode = HeadingMode();
  file.ModifyRecord(record, true);
}

void CEngconSarvinX::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // The defaults are filled in before the extraction, so a field that ExtractRecord leaves alone
  // keeps its default. Both dead bands are in radians: pi/180 is one degree, about 0.01745.
  XMLTiltRotatorControl record;
  record.TiltDeadband = Controller::kPi / 180.0;
  record.RotationDeadband = Controller::kPi / 180.0;
  record.TiltGain = 5.0;
  record.RotationGain = 2.0;
  record.WorkingWindowElevation = 0.5;
  record.InvertTiltControl = true;
  record.InvertRotationControl = false;
  record.EnableElevation = true;
  record.NeutralControlPos = false;
  record.HeadingMode = kNoHeadingControl;
  file.ExtractRecord(record);
  SetTiltControlInverted(record.InvertTiltControl);
  SetRotationControlInverted(record.InvertRotationControl);
  SetUseSlopeControl(record.EnableElevation);
  SetCutfillWorkingWindow(record.WorkingWindowElevation);
  // The number is cast without a range check. A mode the control law does not know is refused in
  // ApplyHeadingMode, and no control values are worked out.
  SetHeadingMode(static_cast<HeadingModes>(record.HeadingMode));
  SetTiltGain(record.TiltGain);
  SetRotationGain(record.RotationGain);
  SetRotationDeadBand(record.RotationDeadband);
  SetTiltDeadBand(record.TiltDeadband);
  SetUseNeutralControlPos(record.NeutralControlPos);
}

// The getters and setters from here on go straight to the shared controller. Calculate loads these
// settings one at a time, so a change made while it runs can take effect in the middle of a cycle.
double CEngconSarvinX::CutfillWorkingWindow() const
{
  return m_controller->cutfillWorkingWindow;
}
double CEngconSarvinX::AzimuthWorkingWindow() const
{
  return m_controller->azimuthWorkingWindow;
}
double CEngconSarvinX::AzimuthOffset() const
{
  return m_controller->azimuthOffset;
}
double CEngconSarvinX::TiltDeadBand() const
{
  return m_controller->tiltDeadBand;
}
double CEngconSarvinX::TiltGain() const
{
  return m_controller->tiltGain;
}
double CEngconSarvinX::RotationDeadBand() const
{
  return m_controller->rotationDeadBand;
}
double CEngconSarvinX::RotationGain() const
{
  return m_controller->rotationGain;
}
CTiltrotatorControlInterface::HeadingModes CEngconSarvinX::HeadingMode() const
{
  return m_controller->headingMode;
}
bool CEngconSarvinX::IsTiltControlActive() const
{
  return m_controller->tiltControlActive;
}
bool CEngconSarvinX::IsTiltControlInverted() const
{
  return m_controller->tiltControlInverted;
}
bool CEngconSarvinX::IsRotationControlActive() const
{
  return m_controller->rotationControlActive;
}
bool CEngconSarvinX::IsRotationControlInverted() const
{
  return m_controller->rotationControlInverted;
}
bool CEngconSarvinX::UseSlopeControl() const
{
  return m_controller->useSlopeControl;
}
bool CEngconSarvinX::UseNeutralControlPos() const
{
  return m_controller->useNeutralControlPos;
}
void CEngconSarvinX::SetCutfillWorkingWindow(double window)
{
  m_controller->cutfillWorkingWindow = window;
}
// In radians, to either side of the target heading, since the control law compares against its
// cosine.
void CEngconSarvinX::SetAzimuthWorkingWindow(double window)
{
  m_controller->azimuthWorkingWindow = window;
}
void CEngconSarvinX::SetAzimuthOffset(double offset)
{
  m_controller->azimuthOffset = offset;
}
void CEngconSarvinX::SetTiltDeadBand(double band)
{
  m_controller->tiltDeadBand = band;
}
void CEngconSarvinX::SetTiltGain(double gain)
{
  m_controller->tiltGain = gain;
}
void CEngconSarvinX::SetRotationDeadBand(double band)
{
  m_controller->rotationDeadBand = band;
}
void CEngconSarvinX::SetRotationGain(double gain)
{
  m_controller->rotationGain = gain;
}
void CEngconSarvinX::SetHeadingMode(HeadingModes mode)
{
  m_controller->headingMode = mode;
}
// This flag alone does not start tilt control: Calculate also wants the automatic permission with
// the tilt switch, and a valid tilt. Rotation has the same arrangement.
void CEngconSarvinX::SetTiltControlActive(bool active)
{
  m_controller->tiltControlActive = active;
}
void CEngconSarvinX::SetTiltControlInverted(bool inverted)
{
  m_controller->tiltControlInverted = inverted;
}
void CEngconSarvinX::SetRotationControlActive(bool active)
{
  m_controller->rotationControlActive = active;
}
void CEngconSarvinX::SetRotationControlInverted(bool inverted)
{
  m_controller->rotationControlInverted = inverted;
}
void CEngconSarvinX::SetUseSlopeControl(bool use)
{
  m_controller->useSlopeControl = use;
}
// Chooses the point at which the surface is sampled, so it has an effect only while slope control
// is on.
void CEngconSarvinX::SetUseNeutralControlPos(bool use)
{
  m_controller->useNeutralControlPos = use;
}

// Bypasses the control law with its dead band, gain and clamp. The link still replaces the rate by
// 0 unless automatic and the tilt switch are both on.
void CEngconSarvinX::SetTiltFlowRate(double rate)
{
  m_link->SendTiltControl(rate);
}

void CEngconSarvinX::SetRotationFlowRate(double rate)
{
  m_link->SendRotationControl(rate);
}

bool CEngconSarvinX::DoControl(CGeoSurfaceIterator* surface, CGeoRoadIterator* road,
                               CExcavatorAttachment* attachment, double tiltTarget, double rotationTarget,
                               bool control)
{
  // Without an attachment nothing is sent at all, unlike the case of control being false, where
  // the default command still goes out.
  if (!attachment)
    return false;
  TiltrotatorCommand command;
  TiltrotatorGeometry geometry;
  if (control) {
    CGeoPoint primary, left, right, bucketPivot, tiltPivot, tiltPivotEnd, neutral;
    attachment->GetPrimaryPOI(primary, true);
    attachment->GetPOI(CImplement::kLeft, left, true);
    attachment->GetPOI(CImplement::kRight, right, true);
    attachment->GetPOI(L"BucketPivot", bucketPivot, true);
    attachment->GetPOI(L"TiltPivot", tiltPivot, true);
    attachment->GetPOI(L"TiltPivotEnd", tiltPivotEnd, true);
    // The neutral point is looked up under the primary point's name plus "Neutral". An attachment
    // without one uses the primary point, which makes both choices of control position equal.
    if (!attachment->GetPOI(attachment->GetPrimaryPOIName() + L"Neutral", neutral, true))
      neutral = primary;
    geometry.P = Ned(primary);
    geometry.L = Ned(left);
    geometry.R = Ned(right);
    geometry.B = Ned(bucketPivot);
    geometry.N = Ned(neutral);
    const CVector3 tilt = Ned(tiltPivot);
    // The directions the law works with: a runs along the edge from left to right, p from bucket
    // pivot to tilt pivot, t along the tilt axis, and n is square to both t and p. Tilt is
    // measured about t, rotation about p.
    geometry.a = UnitFromTo(geometry.L, geometry.R);
    geometry.p = UnitFromTo(geometry.B, tilt);
    geometry.t = UnitFromTo(Ned(tiltPivotEnd), tilt);
    geometry.n = geometry.t.Cross(geometry.p).Normalised();
    geometry.tiltTarget = tiltTarget;
    geometry.rotationTarget = rotationTarget;
    geometry.tiltValid = attachment->IsTiltingAttachment() && attachment->HasLastTiltCalculationConverged();
    geometry.rotating = attachment->IsRotatingAttachment();
    command = m_controller->Calculate(surface, road, geometry, attachment->SurfaceIntersectionMode());
  }
  // Sent whatever the outcome, so that a cycle in which no target was found replaces the previous
  // command instead of leaving it standing.
  m_link->SendTiltControl(command.tilt);
  m_link->SendRotationControl(command.rotation);
  return control && command.ok && geometry.tiltValid && geometry.rotating;
}

// ---- the control law ----

void Controller::SwitchUpdate(bool allowed, bool tiltSwitch, bool rotationSwitch)
{
  // Must come before autoAllowed is overwritten, since the step from not allowed to allowed is
  // what asks for a capture. The heading itself is taken by the next Calculate in captured-azimuth
  // mode.
  if (allowed && !autoAllowed.load())
    captureAzimuth = true;
  autoAllowed = allowed;
  tiltEnabled = allowed && tiltSwitch;
  rotationEnabled = allowed && rotationSwitch;
}

// Builds a target heading h and target normal m, derives from them the direction w that n should
// have, and turns the signed angles into commands. If a required target cannot be had, it returns
// before either command is set.
TiltrotatorCommand Controller::Calculate(CGeoSurfaceIterator* surface, CGeoRoadIterator* road,
                                         const TiltrotatorGeometry& g, geosurf_IntersectionType type)
{
  TiltrotatorCommand command;
  CVector3 m = kVertical;
  CVector3 h = g.a.Perpendicular(kVertical);
  if (headingMode.load() != kNoHeadingControl)
    command.ok = ApplyHeadingMode(h, road, g) && command.ok;
  if (useSlopeControl.load()) {
    // The surface is sampled at the neutral or the primary point, with the heading already
    // adjusted by the heading mode; that is why the heading step comes first.
    const CVector3& q = useNeutralControlPos.load() ? g.N : g.P;
    command.ok = SurfaceTargetNormal(m, surface, q, h, type) && command.ok;
  }
  if (!command.ok)
    return command;

  h = h.Perpendicular(m);
  const CVector3 w = h.Perpendicular(g.t);

  double e = g.n.Angle(w);
  // Angle gives no sign, so the side comes from the triple product about the tilt axis. A product
  // near zero counts as negative, which hardly matters when the vectors are nearly aligned.
  if (g.n.Cross(w).Dot(g.t) < kSignThreshold)
    e = -e;
  // With e = 0.25, a target of 0.10 and a gain of 5, x is 0.15 and the value 0.75, sent as -0.75
  // when inverted. With e = 0.11 the error of 0.01 lies inside a one-degree dead band and gives 0.
  double x = e - g.tiltTarget;
  if (std::fabs(x) < tiltDeadBand.load())
    x = 0.0;
  if (tiltControlActive.load() && tiltEnabled.load() && g.tiltValid) {
    const double value = x * tiltGain.load();
    command.tilt = Clamped(tiltControlInverted.load() ? -value : value);
  }

  // The rotation error is the angle left between w and r, signed about p in the same way as the
  // tilt. At a gain of 2 an error of 0.3 gives 0.6, while 0.7 gives 1.4 and is clamped to 1.
  const CVector3 v = w.Cross(g.t).Normalised();
  const CVector3 r = h.Perpendicular(v);
  double u = w.Angle(r);
  if (w.Cross(r).Dot(g.p) < kSignThreshold)
    u = -u;
  double y = u - g.rotationTarget;
  if (std::fabs(y) < rotationDeadBand.load())
    y = 0.0;
  if (rotationControlActive.load() && rotationEnabled.load() && g.rotating) {
    const double value = y * rotationGain.load();
    command.rotation = Clamped(rotationControlInverted.load() ? -value : value);
  }
  return command;
}

// Replaces h by a level unit vector in the mode's direction. On a false return h is untouched and
// Calculate gives no command.
bool Controller::ApplyHeadingMode(CVector3& h, CGeoRoadIterator* road, const TiltrotatorGeometry& g)
{
  double psi = kUnset;
  switch (headingMode.load()) {
  case kAlongCentreline:
    psi = CentrelineAzimuth(road, g.P);
    break;
  case kAcrossCentreline:
    psi = CentrelineAzimuth(road, g.P);
    // Tested before the quarter turn is added; afterwards an unset azimuth would no longer equal
    // kUnset and would pass for a real one.
    if (!Invalid(psi))
      psi += kPi / 2.0;
    break;
  case kCapturedAzimuth:
    // The exchange takes the request once, so the heading h had at that moment is held until
    // automatic is allowed anew.
    if (captureAzimuth.exchange(false))
      capturedAzimuth = std::atan2(h.y, h.x);
    psi = capturedAzimuth;
    break;
  case kTiltPlaneNormal:
    psi = std::atan2(g.n.y, g.n.x);
    break;
  default:
    return false;
  }
  if (Invalid(psi) || !std::isfinite(psi))
    return false;
  const CVector3 target{std::cos(psi), std::sin(psi), 0.0};
  const double l = g.n.Perpendicular(kVertical).Dot(target);
  // Refuses a heading too far from the present one: with a window of 30 degrees |l| must exceed
  // 0.866. The absolute value lets the opposite direction count as equally close.
  if (std::fabs(l) <= std::cos(azimuthWorkingWindow.load()))
    return false;
  // Of the two opposite directions, the one nearer to n is taken, so an attachment facing 190
  // degrees against a target of 10 is not asked to make a half turn.
  h = l < 0.0 ? target * -1.0 : target;
  return true;
}

double Controller::CentrelineAzimuth(CGeoRoadIterator* road, const CVector3& point)
{
  if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
    return kUnset;
  CGeoPoint grid(point.x, point.y, -point.z);
  // Preset so that an azimuth CenterlineDeltas does not fill in is still recognised as unset by
  // the caller.
  double station = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
  road->CenterlineDeltas(grid, station, offset, deltaZ, azimuth, grade, nullptr);
  return azimuth;
}

// Gives the normal of a plane that has the surface's slope along h and is level square to it. It
// fails when no slope is found or the surface point is too far from q.
bool Controller::SurfaceTargetNormal(CVector3& m, CGeoSurfaceIterator* surface, const CVector3& q,
                                     const CVector3& h, geosurf_IntersectionType type)
{
  CVector3 s;
  const double b = SurfaceSlopeAlong(s, surface, q, h, type);
  // s.z is a negated elevation, so it is negated back before the comparison with kUnset.
  if (Invalid(b) || Invalid(s.x) || Invalid(s.y) || Invalid(-s.z) || !std::isfinite(b))
    return false;
  // Straight-line distance to the surface point: with a window of 0.5, a point 0.3 away is
  // accepted and one 0.6 away is not. Written as a negated "less than" so that a NaN distance is
  // refused too.
  if (!((s - q).Length() < cutfillWorkingWindow.load()))
    return false;
  // For h due north, across is (0, -1, 0), k_x_q is h again, slope is (cos b, 0, -sin b) and m
  // becomes (sin b, 0, cos b). A flat surface, b = 0, thus gives kVertical.
  const CVector3 across = h.Cross(kVertical);
  const CVector3 k_x_q = kVertical.Cross(across);
  const CVector3 slope{std::cos(b) * k_x_q.x, std::cos(b) * k_x_q.y, -std::sin(b)};
  m = across.Cross(slope).Normalised();
  return true;
}

double Controller::SurfaceSlopeAlong(CVector3& s, CGeoSurfaceIterator* surface, const CVector3& q,
                                     const CVector3& h, geosurf_IntersectionType type)
{
  s = q;
  if (!surface || !surface->Surface())
    return kUnset;
  CGeoPoint grid(q.x, q.y, -q.z);
  CGeoPoint hit;
  double along = kUnset, across = kUnset;
  // The intersection is asked for a quarter turn to the left of h, so its across slope is the one
  // along h. With h due east, atan2 gives pi/2 and the bearing is 0, north.
  surface->Intersection(grid, geo_normalised_bearing(std::atan2(h.y, h.x) - kPi / 2.0), 0.0, 0.0, hit, along,
                        across, type);
  s = Ned(hit);
  return across;
}

// ---- the component link ----

std::atomic<int> CEngconSarvinX::CEngconSarvinXInterface::s_liveLinks{0};
// A running packet number rather than a clock time, shared by every link and writer in the
// process.
std::atomic<std::uint64_t> CEngconSarvinX::CEngconSarvinXInterface::s_timestamp{0};

CEngconSarvinX::CEngconSarvinXInterface::CEngconSarvinXInterface(const std::string& component,
                                                                 mc::DeploymentManager* manager)
    : m_name(component), m_manager(manager)
{
  // Three bindings to the same component, one for each output port. The auto binding also serves
  // for the input ports, the status handler and the online check.
  m_autoBinding = std::make_unique<mc::RuntimeBinding>(*manager, component);
  m_tiltBinding = std::make_unique<mc::RuntimeBinding>(*manager, component);
  m_rotationBinding = std::make_unique<mc::RuntimeBinding>(*manager, component);
  McLib::Component& proxy = m_autoBinding->Component();
  m_writers[0] = std::make_unique<InputPortWriter>(proxy.InputPort(kTiltInputPort));
  m_writers[1] = std::make_unique<InputPortWriter>(proxy.InputPort(kRotationInputPort));
  // Bound last: a handler may run at once, on the manager's threads.
  m_autoBinding->BindPort(kAutoAllowedPort, [this] { OnAutoAllowedUpdated(); });
  m_tiltBinding->BindPort(kTiltSwitchPort, [this] { OnTiltSwitchUpdated(); });
  m_rotationBinding->BindPort(kRotationSwitchPort, [this] { OnRotationSwitchUpdated(); });
  m_autoBinding->BindStatus([this] { OnDeploymentUpdated(); });
  m_autoBinding->Stream(kDownSampling);
  m_tiltBinding->Stream(kDownSampling);
  m_rotationBinding->Stream(kDownSampling);
  EnableInputStreams();
  ++s_liveLinks;
}

CEngconSarvinX::CEngconSarvinXInterface::~CEngconSarvinXInterface()
{
  // First no handler runs any more (a running one is waited for).
  m_autoBinding->Disconnect();
  m_tiltBinding->Disconnect();
  m_rotationBinding->Disconnect();
  // Links to the component share its streams. Only the last one to go turns them off; otherwise a
  // link still in use would lose its data.
  if (--s_liveLinks == 0) {
    for (const char* port : {kAutoAllowedPort, kTiltSwitchPort, kRotationSwitchPort})
      m_manager->DisableDataStream(m_name, port);
    m_manager->DisableInputStream(m_name, kTiltInputPort);
    m_manager->DisableInputStream(m_name, kRotationInputPort);
  }
  std::lock_guard hold(m_registryLock);
  m_observers.clear();
}

void CEngconSarvinX::CEngconSarvinXInterface::EnableInputStreams()
{
  m_manager->EnableInputStream(m_name, kTiltInputPort, kTiltInputId);
  m_manager->EnableInputStream(m_name, kRotationInputPort, kRotationInputId);
}

void CEngconSarvinX::CEngconSarvinXInterface::AddObserver(CEngconSarvinXInterfaceObserver* observer)
{
  std::lock_guard hold(m_registryLock);
  m_observers.insert(observer);
}

void CEngconSarvinX::CEngconSarvinXInterface::RemoveObserver(CEngconSarvinXInterfaceObserver* observer)
{
  std::lock_guard hold(m_registryLock);
  m_observers.erase(observer);
}

// The registry lock is held throughout the calls, so once RemoveObserver has returned on another
// thread, no notification is still using that observer. The flags are read once, which gives every
// observer the same three values.
void CEngconSarvinX::CEngconSarvinXInterface::NotifyObservers()
{
  std::lock_guard hold(m_registryLock);
  const bool allowed = m_autoAllowed.load();
  const bool tilt = m_tiltSwitch.load();
  const bool rotation = m_rotationSwitch.load();
  for (CEngconSarvinXInterfaceObserver* observer : m_observers)
    observer->SwitchUpdate(allowed, tilt, rotation);
}

bool CEngconSarvinX::CEngconSarvinXInterface::IsOnline() const
{
  return m_autoBinding->IsOnline();
}

// Tells nobody; the callers follow it with NotifyObservers.
void CEngconSarvinX::CEngconSarvinXInterface::ClearSwitches()
{
  m_autoAllowed = false;
  m_tiltSwitch = false;
  m_rotationSwitch = false;
}

// The component is asked to reset only while it is online, but the local switches are cleared and
// announced in either case.
void CEngconSarvinX::CEngconSarvinXInterface::ResetState()
{
  if (IsOnline())
    m_autoBinding->Component().CallOperation("ResetState", Json::Value(Json::nullValue));
  ClearSwitches();
  NotifyObservers();
}

// Without a port or data the last known value stays, and the observers are still told. The two
// switch handlers work alike but read the field "auto" instead of "value".
void CEngconSarvinX::CEngconSarvinXInterface::OnAutoAllowedUpdated()
{
  McLib::OutputPort* port = m_autoBinding->Port();
  if (port && port->HasData())
    m_autoAllowed = mc::PortField<bool>(*port, "value");
  NotifyObservers();
}

void CEngconSarvinX::CEngconSarvinXInterface::OnTiltSwitchUpdated()
{
  McLib::OutputPort* port = m_tiltBinding->Port();
  if (port && port->HasData())
    m_tiltSwitch = mc::PortField<bool>(*port, "auto");
  NotifyObservers();
}

void CEngconSarvinX::CEngconSarvinXInterface::OnRotationSwitchUpdated()
{
  McLib::OutputPort* port = m_rotationBinding->Port();
  if (port && port->HasData())
    m_rotationSwitch = mc::PortField<bool>(*port, "auto");
  NotifyObservers();
}

void CEngconSarvinX::CEngconSarvinXInterface::OnDeploymentUpdated()
{
  for (const auto& writer : m_writers)
    writer->TakeDataType();
  const bool online = IsOnline();
  // Acts only on the change from online to offline. Clearing the switches forces later commands to
  // 0 until the component reports again, and the input streams are requested anew for its return.
  if (m_wasOnline && !online) {
    ClearSwitches();
    NotifyObservers();
    EnableInputStreams();
  }
  m_wasOnline = online;
}

// The gate applies to every caller, whether the value comes from the control law or was set
// directly. A closed gate sends an explicit 0 rather than nothing.
void CEngconSarvinX::CEngconSarvinXInterface::SendTiltControl(double value)
{
  m_writers[0]->Send(m_autoAllowed.load() && m_tiltSwitch.load() ? value : 0.0, m_manager);
}

void CEngconSarvinX::CEngconSarvinXInterface::SendRotationControl(double value)
{
  m_writers[1]->Send(m_autoAllowed.load() && m_rotationSwitch.load() ? value : 0.0, m_manager);
}

void CEngconSarvinX::CEngconSarvinXInterface::InputPortWriter::Send(double value,
                                                                    mc::DeploymentManager* manager)
{
  // Two links to the component share its input ports: one lock for every writer of the process
  // (which also keeps the timestamps in the order the packets are built).
  static std::mutex sendLock;
  std::vector<std::uint8_t> bytes;
  {
    std::lock_guard hold(sendLock);
    // Until the port's data type has been taken, a value is dropped without notice. The acquire
    // pairs with the release in TakeDataType, so the type is visible once the flag is.
    if (!m_typed.load(std::memory_order_acquire))
      return;
    if (m_notStarted) {
      m_port->ResetPacket();
      m_notStarted = false;
    }
    m_port->SetField<unsigned long long>("timestamp", s_timestamp.fetch_add(1));
    m_port->SetField<double>("value", value);
    m_port->FinishPacket();
    const McLib::Record& packet = m_port->Packet();
    // The packet is copied under the lock because the port's buffer is reused by the next send.
    // The network call then runs without holding up the other writers.
    bytes.assign(packet.begin(), packet.end());
  }
  manager->SendUdpData(bytes);
}

// Called at every status change, so the flag can also fall back to false, and Send then drops
// values until the type is there again.
void CEngconSarvinX::CEngconSarvinXInterface::InputPortWriter::TakeDataType()
{
  // The data types are loaded on this thread, so reading the port here races with nothing; the
  // senders on other threads read only the flag until it says the type is there.
  m_typed.store(m_port && m_port->HasDataType(), std::memory_order_release);
}
