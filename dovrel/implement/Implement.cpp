// CImplement: control interface, sending, sensors, slopes, pose, points of interest and the
// simple members. Construction and persistence are in ImplementXML.cpp, the control-data
// calculation in ImplementControlData.cpp.
#include "dovrel/implement/Implement.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// `from` followed `distance` along `bearing` at gradient angle `slope`.
geo_nee Follow(const geo_nee& from, double bearing, double distance, double slope)
{
  geo_nee out{};
  geo_grid_follow(from, bearing, distance, slope, out);
  return out;
}

} // namespace

// ---- Control interface and status ---------------------------------------------------------------

void CImplement::SetControlInterface(CImplementControlInterface* controller)
{
  // The lock covers only the swap of the pointer. Controller() releases it again before its caller
  // uses the object, so a controller must outlive the calls already running on it when it is
  // replaced.
  CSingleLock lock(&m_dataLock, TRUE);
  m_controller = controller;
}

CImplementControlInterface* CImplement::Controller()
{
  CSingleLock lock(&m_dataLock, TRUE);
  return m_controller;
}

// Gate for the slope and elevation setters: without a controller, or with one in a state other
// than connected, they get null and return false. The comms state is read after the data lock is
// released, so no controller call runs under that lock here.
CImplementControlInterface* CImplement::ConnectedController()
{
  CImplementControlInterface* controller = Controller();
  if (!controller || controller->ControlCommsState() != COMMS_CONNECTED)
    return nullptr;
  return controller;
}

CommsState CImplement::GetCommsState()
{
  CImplementControlInterface* controller = Controller();
  return controller ? controller->ControlCommsState() : COMMS_DISCONNECTED;
}

void CImplement::StoreElevationError(double error)
{
  CSingleLock lock(&m_dataLock, TRUE);
  m_elevationError = error;
}

double CImplement::ElevationError()
{
  CSingleLock lock(&m_dataLock, TRUE);
  return m_elevationError;
}

// Rejects the GEO_UNSET marker as well as NaN and infinity, so a failed calculation ends as a
// false return from the setters instead of reaching the controller as a number.
bool CImplement::Sendable(double value)
{
  return value != GEO_UNSET && std::isfinite(value);
}

int CImplement::PrimarySide() const
{
  return m_rightSidePrimary ? IMPLEMENT_CONTROL_RIGHT : IMPLEMENT_CONTROL_LEFT;
}

// A sensor that is not installed is reported as OK for its side. An installed one needs valid
// position data and an implement within the design area, so leaving the design area alone turns
// the flag off.
void CImplement::SetStatus(CPositionSensor* sensor, bool left)
{
  CImplementControlInterface* controller = Controller();
  if (!sensor || !controller)
    return;
  sensor->SetStatus(controller);
  bool ok = true;
  if (sensor->Installed()) {
    CString reason;
    ok = sensor->PositionDataValid(reason, true) && m_withinDesignArea;
  }
  controller->Set3DSensorOK(left ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT, ok);
}

void CImplement::SetStopped(bool stopped)
{
  if (CImplementControlInterface* controller = Controller())
    controller->SetStopped(stopped);
}

// ---- Sending control data -------------------------------------------------------------------

void CImplement::SetSendAll()
{
  // Send modes as SendControlData and SetElevation read them: 0 sends slope and elevation, 1 slope
  // only, 2 elevation only. 3 and 4 also send elevation only, but to the left or the right
  // position instead of the main one.
  m_sendMode = 0;
}

void CImplement::SetSendSlopeOnly()
{
  m_sendMode = 1;
}

void CImplement::SetSendElevationOnly(bool, bool)
{
  m_sendMode = 2;
}

// Sends the same value twice, to the main position and to the primary side. The last argument
// tells the controller which kind it gets: true for a slope set-point, false for an error that is
// worked out here from the cross slope sensor.
bool CImplement::SetCrossSlope(double target)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(target))
    return false;
  // In 2D the target goes out as given; otherwise the cross offset is applied first. GetCrossSlope
  // makes the same distinction, so the two must change together.
  const double value = m_in2D ? target : m_crossOffset.ApplySlopeOffset(target, Width());
  const auto side = static_cast<ImplementControlPosition>(PrimarySide());
  if (m_crossSlopeAsSetpoint) {
    controller->SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, value, true);
    controller->SetImplementCrossSlope(side, value, true);
    return true;
  }
  CSlopeSensor* sensor = m_crossSensor;
  // The result of GetSlope is not tested. Since measured starts as the target, a sensor that
  // writes nothing gives an error of zero, and an unsendable reading is put back to the target for
  // the same effect.
  double measured = value;
  sensor->GetSlope(measured);
  if (!Sendable(measured))
    measured = value;
  if (sensor->PassiveSlopeUpdate())
    ::SetEvent(m_changeEvent);
  // Error is measured minus target: 0.03 measured against 0.02 gives 0.01, or -0.01 when the delta
  // slope is negated.
  double error = measured - value;
  if (GetNegateDeltaSlope())
    error = -error;
  controller->SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, error, false);
  controller->SetImplementCrossSlope(side, error, false);
  return true;
}

// Unlike the cross slope, the main slope has its offset applied in 2D too. No error is formed
// here: the value goes out as it is, with m_mainSlopeSendFlag passed along to both positions.
bool CImplement::SetMainSlope(double target)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(target))
    return false;
  const double value = m_mainOffset.ApplySlopeOffset(target, Length());
  controller->SetImplementMainSlope(IMPLEMENT_CONTROL_MAIN, value, m_mainSlopeSendFlag);
  controller->SetImplementMainSlope(static_cast<ImplementControlPosition>(PrimarySide()), value,
                                    m_mainSlopeSendFlag);
  return true;
}

// The send mode picks the position: 3 left, 4 right, otherwise main. With m_slopeSensorMode on, a
// slope-only send skips the controller call but still returns true, so SendControlData does not
// count it as a failure.
bool CImplement::SetElevation(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(error))
    return false;
  if (m_sendMode == 3)
    controller->SetImplementElevation(IMPLEMENT_CONTROL_LEFT, error, m_elevationSendFlag);
  else if (m_sendMode == 4)
    controller->SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, error, m_elevationSendFlag);
  else if (m_slopeSensorMode && m_sendMode == 1)
    return true;
  else
    controller->SetImplementElevation(IMPLEMENT_CONTROL_MAIN, error, m_elevationSendFlag);
  return true;
}

// Goes to the left position whatever the send mode is, unlike SetElevation.
bool CImplement::SetElevationLeft(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(error))
    return false;
  controller->SetImplementElevation(IMPLEMENT_CONTROL_LEFT, error, m_elevationSendFlag);
  return true;
}

bool CImplement::SetElevationRight(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(error))
    return false;
  controller->SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, error, m_elevationSendFlag);
  return true;
}

// Sends slope first, then elevation, then triggers SendElevationData. The 2D flag and send mode
// are copied at the start so that every branch of one pass works from the same values, even if a
// setter changes them meanwhile.
bool CImplement::SendControlData()
{
  bool ok = true;
  double locked = 0.0;
  const bool in2D = m_in2D;
  const int mode = m_sendMode;
  if (mode == 0 || mode == 1) {
    // Outside the design area there is no valid design slope, so a cross slope is sent there only
    // in 2D or when the sensor holds a locked slope.
    if (in2D || m_crossSensor->LockedSlope(locked, false) || m_withinDesignArea)
      ok = SetCrossSlope(m_designCrossSlope);
    else
      ok = false;
  }
  if (mode == 0 || mode == 2 || mode == 3 || mode == 4) {
    if (in2D) {
      if (m_elevationSendFlag) {
        CImplementControlInterface* controller = Controller();
        if (!controller)
          return ok;
        controller->Send2DSetpoint();
        ok = true;
      }
    } else if (m_depthControlActive) {
      // SetElevation stands before "&& ok" on purpose: with the operands swapped, a failed slope
      // send would short-circuit and the elevation would not be sent at all. Active depth control
      // takes precedence over the design area test.
      ok = SetElevation(m_depthElevationError) && ok;
    } else if (m_withinDesignArea) {
      ok = SetElevation(ElevationError()) && ok;
    } else {
      ok = false;
    }
  } else if (m_elevationSendFlag) {
    // Reached in slope-only mode: with the send flag set, a zero elevation value goes out
    // alongside the slope.
    ok = SetElevation(0.0) && ok;
  }
  // Runs even when ok is false, and for a controller that is not connected, because it uses
  // Controller() and not ConnectedController().
  if (CImplementControlInterface* controller = Controller())
    controller->SendElevationData();
  return ok;
}

// ---- Sensors ----------------------------------------------------------------------------------

void CImplement::SetCrossSlopeSensor(CSlopeSensor* sensor)
{
  // Null selects the standby sensor rather than clearing the pointer. Many methods call through
  // m_crossSensor without a test, so it must not become null. The standby is marked connected and
  // valid, so it does not look like a failed sensor.
  if (sensor) {
    m_crossSensor = sensor;
    sensor->SetSlopeChangeEvent(m_changeEvent);
    return;
  }
  m_crossSensor = m_noCrossSensor;
  m_noCrossSensor->SetCommsState(COMMS_CONNECTED);
  m_noCrossSensor->SetSlopeValid(true);
}

CSlopeSensor* CImplement::StandbyMainSlopeSensor() const
{
  return m_noMainSensor;
}

void CImplement::SetMainSlopeSensor(CSlopeSensor* sensor)
{
  // Same scheme as for the cross slope sensor. Other methods compare m_mainSensor with
  // m_noMainSensor to learn whether a real sensor is fitted, so the standby object must not be
  // passed in as a real one.
  if (sensor) {
    m_mainSensor = sensor;
    sensor->SetSlopeChangeEvent(m_changeEvent);
    return;
  }
  m_mainSensor = m_noMainSensor;
  m_noMainSensor->SetCommsState(COMMS_CONNECTED);
  m_noMainSensor->SetSlopeValid(true);
}

double CImplement::CrossfallOffset()
{
  return m_crossSensor->GetOffset(false);
}

bool CImplement::SetCrossfallOffset(double offset)
{
  return m_crossSensor->SetOffset(offset);
}

double CImplement::MainfallOffset()
{
  return m_mainSensor->GetOffset(false);
}

bool CImplement::SetMainfallOffset(double offset)
{
  return m_mainSensor->SetOffset(offset);
}

// Passes the main sensor's validity on to the cross slope sensor. With the standby main sensor in
// place nothing is passed, and the cross sensor keeps the flag it had.
void CImplement::UpdateMainSlopeValid()
{
  CSlopeSensor* main = m_mainSensor;
  if (main != m_noMainSensor)
    m_crossSensor->SetMainSlopeValid(main->SlopeValid());
}

void CImplement::NewSensorData()
{
  ::SetEvent(m_changeEvent);
}

bool CImplement::Rotates()
{
  return false;
}

bool CImplement::GetRotation(double& rotation)
{
  rotation = 0.0;
  return false;
}

double CImplement::RotationOffset()
{
  return 0.0;
}

bool CImplement::SetRotationOffset(double)
{
  return false;
}

// ---- Slopes -----------------------------------------------------------------------------------

bool CImplement::GetMainSlope(double& slope)
{
  // Order of precedence: a locked slope, then the reading of a real sensor, and with the standby
  // sensor the design slope with its offset applied. Only the sensor reading can make this return
  // false.
  CSlopeSensor* sensor = m_mainSensor;
  double locked = 0.0;
  if (sensor->LockedSlope(locked, false)) {
    slope = locked;
    return true;
  }
  if (sensor != m_noMainSensor)
    return sensor->GetSlope(slope);
  slope = m_mainOffset.ApplySlopeOffset(m_designMainSlope, Length());
  return true;
}

// Reports the design value when no real sensor is fitted, or when slope and elevation are both in
// automatic and AutoSlopeFromDesign allows it. In the remaining cases the sensor is read, and the
// locked or design slope prepared in s is not used.
bool CImplement::GetCrossSlope(double& slope)
{
  CSlopeSensor* sensor = m_crossSensor;
  double locked = 0.0;
  double s = m_designCrossSlope;
  // A locked slope is held square to the machine, so it is turned into a true slope by the
  // difference between machine heading and implement heading. With equal headings it comes back
  // unchanged.
  if (sensor->LockedSlope(locked, false))
    s = Perp2TrueSlope(locked, m_machineMainSlope, m_machineHeading - m_heading);
  const auto designValue = [&] { return m_in2D ? s : m_crossOffset.ApplySlopeOffset(s, Width()); };
  if (sensor == m_noCrossSensor) {
    slope = designValue();
    return true;
  }
  if (AutoSlopeFromDesign() && m_slopeAuto && m_elevationAuto) {
    slope = designValue();
    return true;
  }
  return sensor->GetSlope(slope);
}

// Needs a connected controller and cross slope, main slope and rotation together. GetRotation as
// defined above returns false, so the call fails wherever that version is in use. The output may
// hold GEO_UNSET after a false return, so callers must test the result.
bool CImplement::GetPerpSlope(double& slope)
{
  if (!ConnectedController())
    return false;
  double cross = 0.0, main = 0.0, rotation = 0.0;
  if (!GetCrossSlope(cross) || !GetMainSlope(main) || !GetRotation(rotation))
    return false;
  slope = True2PerpSlope(cross, main, rotation);
  return Sendable(slope);
}

void CImplement::NewPerpSlope(double slope)
{
  CSingleLock lock(&m_dataLock, TRUE);
  m_perpSlope = slope;
}

// Returns the locked value even when the lock is off, because the result of LockedSlope is
// ignored. Conversion is skipped if the machine main slope or the heading difference is zero, and
// the value then comes back as it was locked.
double CImplement::GetFixedCrossSlope(bool convert)
{
  double r = 0.0;
  m_crossSensor->LockedSlope(r, false);
  const double difference = m_machineHeading - m_heading;
  if (convert && m_machineMainSlope != 0.0 && difference != 0.0)
    return Perp2TrueSlope(r, m_machineMainSlope, difference);
  return r;
}

// Reads the present lock state and hands it straight back with the new slope, so changing the
// value does not switch the lock on or off.
void CImplement::SetFixedCrossSlope(double slope)
{
  CSlopeSensor* sensor = m_crossSensor;
  double ignored = 0.0;
  sensor->SetLockedSlope(sensor->LockedSlope(ignored, true), slope);
}

bool CImplement::FixedCrossSlopeInUse()
{
  double ignored = 0.0;
  return m_crossSensor->LockedSlope(ignored, false) || m_in2D;
}

void CImplement::SetUseFixedCrossSlope(bool on)
{
  m_crossSensor->SetLockedSlope(on);
}

void CImplement::Set2DMode(bool in2D, bool second, bool third, bool fourth)
{
  // The lock state is saved only on the way in from normal mode. A second call with in2D true
  // would otherwise save the lock that 2D itself forced on, and leaving 2D would then keep the
  // slope locked.
  if (!m_in2D) {
    double ignored = 0.0;
    m_savedFixedCrossSlope = m_crossSensor->LockedSlope(ignored, true);
  }
  m_in2D = in2D;
  m_second2DFlag = second;
  m_third2DFlag = third;
  m_fourth2DFlag = fourth;
  SetUseFixedCrossSlope(in2D ? true : m_savedFixedCrossSlope);
}

// Sets the design cross slope used in 2D and does nothing outside it. A real sensor supplies its
// locked slope and crossIn is ignored; with the standby sensor crossIn is used. Without a usable
// rotation, zero is assumed, which leaves the slope unconverted.
void CImplement::Calc2DMainCrossSlope(double crossIn, double mainIn)
{
  if (!m_in2D)
    return;
  double rotation = 0.0;
  if (!GetRotation(rotation) || rotation == GEO_UNSET)
    rotation = 0.0;
  CSlopeSensor* sensor = m_crossSensor;
  if (sensor != m_noCrossSensor) {
    double locked = 0.0;
    sensor->LockedSlope(locked, false);
    m_designCrossSlope = locked;
  } else {
    m_designCrossSlope = crossIn;
  }
  // May yield GEO_UNSET when the plane cannot be solved; SetCrossSlope then refuses to send it.
  m_designCrossSlope = Perp2TrueSlope(m_designCrossSlope, mainIn, rotation);
  sensor->SetDynamicSimulatedSlope(m_designCrossSlope);
}

double CImplement::DesignMainfall()
{
  double locked = 0.0;
  if (m_mainSensor->LockedSlope(locked, false))
    return locked;
  return m_designMainSlope;
}

void CImplement::SetBodyMainSlope(double slope)
{
  m_machineMainSlope = slope;
}

// Takes effect only where SetCrossSlope sends an error; slopes sent as set-points keep their sign.
void CImplement::NegateDeltaSlope(bool negate)
{
  m_negateDeltaSlope = negate;
}

bool CImplement::GetNegateDeltaSlope()
{
  return m_negateDeltaSlope;
}

void CImplement::SetVerevedodTeskar(bool on)
{
  m_slopeSensorMode = on;
}

void CImplement::SetMainslopeSetpointSource(bool fromMiddle)
{
  m_mainSlopeFromMiddle = fromMiddle;
}

double CImplement::ApplySlopeWearAdjustment(double slope)
{
  return slope;
}

bool CImplement::MakeDefaultSlopesZero()
{
  return false;
}

bool CImplement::AutoSlopeFromDesign()
{
  return true;
}

// Gradient angle along bearingC of the plane that holds the two given directions. Example: a rise
// of 0.10 to the north and level to the east give a = (100, 0, 10) and b = (0, 100, 0), so the
// normal is (-1000, 0, 10000). On bearing 45 degrees z is 7.07 over a run of 100, a gradient of
// 0.0707. The distance of 100 cancels out.
double CImplement::PlaneGrade(double bearingA, double slopeA, double bearingB, double slopeB, double bearingC)
{
  const geo_nee o{0.0, 0.0, 0.0};
  const geo_nee a = Follow(o, bearingA, 100.0, slopeA);
  const geo_nee b = Follow(o, bearingB, 100.0, slopeB);
  const geo_nee c = Follow(o, bearingC, 100.0, 0.0);
  // Normal = a x b in (north, east, elevation) components.
  const double nn = a.east * b.elev - a.elev * b.east;
  const double ne = a.elev * b.north - a.north * b.elev;
  const double nz = a.north * b.east - a.east * b.north;
  const double scale = std::hypot(a.north, a.east, a.elev) * std::hypot(b.north, b.east, b.elev);
  // A vertical component near zero means the two bearings lie on one line or the plane is
  // vertical, so there is no answer. The limit is relative to the vector lengths, and the negated
  // comparison sends NaN down this path as well.
  if (!(std::fabs(nz) > 1e-12 * scale))
    return GEO_UNSET;
  const double z = -(nn * c.north + ne * c.east) / nz;
  const double run = std::hypot(c.north, c.east);
  return std::isfinite(z) && run > 0.0 ? std::atan(z / run) : GEO_UNSET;
}

// Builds the plane from the main slope ahead and the perpendicular slope to the right, then reads
// it at 90 degrees minus the rotation. Example: main 0.10, perpendicular 0 and rotation 30 degrees
// read the plane at bearing 60, giving a gradient of 0.05. The arguments are angles, not
// gradients.
double CImplement::Perp2TrueSlope(double perpendicular, double main, double rotation)
{
  if (rotation == 0.0)
    return perpendicular;
  return PlaneGrade(0.0, main, kPi / 2, perpendicular, geo_normalised_bearing(kPi / 2 - rotation));
}

// Inverse of Perp2TrueSlope. The known slope is laid on the opposite bearing with its sign
// reversed, which is the same line in the plane. At a rotation of 90 degrees that line coincides
// with the main direction, so the result is GEO_UNSET.
double CImplement::True2PerpSlope(double trueSlope, double main, double rotation)
{
  if (rotation == 0.0)
    return trueSlope;
  return PlaneGrade(0.0, main, geo_normalised_bearing(3 * kPi / 2 - rotation), -trueSlope, kPi / 2);
}

// Fills the same m_trans as UpdateTrans, again with the main slope negated, but takes the slopes
// from the caller instead of GetMainSlope and GetCrossSlope and leaves the stored machine slopes
// alone.
void CImplement::SetPoseTrans(CGeoPoint& position, double mainSlope, double secondSlope, double c)
{
  m_trans.Set(m_origin, -mainSlope, secondSlope, c, position.Easting(), position.Northing(), position.Elevation(), 1.0,
              0.0, 0.0);
}

// Corrects by one turn at most, so the input must lie within three half turns either way. Example:
// 3.5 becomes about -2.78. Exactly plus or minus pi is left as it is.
double CImplement::NormaliseSensorAngle(double angle)
{
  if (angle > kPi)
    angle -= 2 * kPi;
  if (angle < -kPi)
    angle += 2 * kPi;
  return angle;
}

// ---- Pose -------------------------------------------------------------------------------------

void CImplement::CalcHeading(double heading)
{
  // Both headings get the same value, so their difference is zero and the slope conversions that
  // depend on it change nothing.
  m_heading = heading;
  m_machineHeading = heading;
}

void CImplement::SetHeading(double heading)
{
  m_heading = heading;
  m_machineHeading = heading;
}

bool CImplement::GetHeading(double& heading)
{
  heading = m_heading;
  return true;
}

double CImplement::MachineHeading()
{
  return m_machineHeading;
}

void CImplement::UpdateTrans(CGeoPoint& position, CString, double mainSlope, double secondSlope, bool, double,
                             double)
{
  // The machine slope must be stored before GetCrossSlope runs, since that method uses it to
  // convert a locked slope; the other way round, the pose would be built with the slope of the
  // previous update.
  m_machineMainSlope = mainSlope;
  m_secondSlope = secondSlope;
  // The results of the two reads are ignored, so a slope that cannot be read and is not written
  // enters the pose as level.
  double main = 0.0, cross = 0.0;
  GetMainSlope(main);
  GetCrossSlope(cross);
  m_trans.Set(m_origin, -main, cross, m_heading, position.Easting(), position.Northing(), position.Elevation(), 1.0,
              0.0, 0.0);
}

// One transform serves the whole implement, so the name is not looked at. The caller gets the live
// member, which the next UpdateTrans changes.
CGeo7PTrans* CImplement::GetTransForPOI(CString)
{
  return &m_trans;
}

// ---- Points of interest and edges ---------------------------------------------------------------

void CImplement::RegisterEdgePoints()
{
  // Places the primary edge first, then the middle and far edge by stepping half and full width
  // across. Example: right side primary, width 4, sensor 0.5 ahead, 0.2 right and 3 above, no
  // wear: primary (-0.5, -0.2, -3), middle at easting -2.2, left at -4.2.
  const double w = Width();
  const bool right = m_rightSidePrimary;
  CGeoPoint primary;
  // With a virtual antenna the coordinates start at the centre of the edge, so the primary lies
  // half a width to its side and the middle lands on easting 0. Otherwise they start at the
  // sensor, hence the negated offsets.
  if (m_useVirtualAntenna)
    primary.SetGrid(0.0, right ? w / 2 : -w / 2, m_wearAdjustment);
  else
    primary.SetGrid(-m_sensorAhead, -m_sensorRight, m_wearAdjustment - m_sensorAbove);
  const double toOther = right ? -1.0 : 1.0; // towards the other edge
  const CGeoPoint middle(primary.Northing(), primary.Easting() + toOther * w / 2, primary.Elevation());
  const CGeoPoint other(primary.Northing(), primary.Easting() + toOther * w, primary.Elevation());
  m_pois.Set(right ? kRight : kLeft, right ? kRightStringId : kLeftStringId, primary, &m_trans, true, true);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, false, true);
  m_pois.Set(right ? kLeft : kRight, right ? kLeftStringId : kRightStringId, other, &m_trans, false, true);
}

void CImplement::SetupPOIs()
{
  RegisterEdgePoints();
}

void CImplement::ChangeSensorOffset(double above, double ahead, double right)
{
  m_sensorAbove = above;
  m_sensorAhead = ahead;
  m_sensorRight = right;
  // The offsets are worked into the point coordinates when these are registered, so a new offset
  // has no effect on the points until they are rebuilt.
  SetupPOIs();
}

void CImplement::GetSensorOffset(double& above, double& ahead, double& right)
{
  above = m_sensorAbove;
  ahead = m_sensorAhead;
  right = m_sensorRight;
}

// The extra offsets go into the points but not into the stored sensor offsets: they are added, the
// points rebuilt, then taken off again. GetSensorOffset therefore still gives the plain values,
// and the next rebuild, for instance by ChangeSensorOffset, drops the extras.
void CImplement::SetLorquinOffsets(double ahead, double right)
{
  m_sensorAhead += ahead;
  m_sensorRight += right;
  SetupPOIs();
  m_sensorAhead -= ahead;
  m_sensorRight -= right;
}

bool CImplement::MidEdge(CGeoPoint& point, bool transform)
{
  return m_pois.Get(kMiddle, point, transform);
}

bool CImplement::LeftEdgeFromRight(CGeoPoint& point, bool transform)
{
  return m_pois.Get(L"Left from Right", point, transform);
}

bool CImplement::RightEdgeFromLeft(CGeoPoint& point, bool transform)
{
  return m_pois.Get(L"Right from Left", point, transform);
}

// With fromOther the left edge is derived from the right one by taking the width off its easting:
// right at -0.2 with width 4 gives -4.2. The point is left unshifted if the right edge is not
// found.
bool CImplement::LeftEdge(CGeoPoint& point, bool transform, bool fromOther)
{
  if (!fromOther)
    return m_pois.Get(kLeft, point, transform);
  const bool found = m_pois.Get(kRight, point, transform);
  if (found)
    point.SetGrid(point.Northing(), point.Easting() - Width(), point.Elevation());
  return found;
}

bool CImplement::RightEdge(CGeoPoint& point, bool transform, bool fromOther)
{
  if (!fromOther)
    return m_pois.Get(kRight, point, transform);
  const bool found = m_pois.Get(kLeft, point, transform);
  if (found)
    point.SetGrid(point.Northing(), point.Easting() + Width(), point.Elevation());
  return found;
}

bool CImplement::LeftSonicEdge(CGeoPoint& point, bool transform)
{
  return LeftEdge(point, transform, false);
}

bool CImplement::RightSonicEdge(CGeoPoint& point, bool transform)
{
  return RightEdge(point, transform, false);
}

// The line is set even when an edge is missing, so its content counts only if the result is true.
// The right edge is not looked up once the left has failed.
bool CImplement::Edge(CGeoLine& line, bool transform)
{
  CGeoPoint left, right;
  bool found = LeftEdge(left, transform, false);
  if (found)
    found = RightEdge(right, transform, false);
  line.Set(left, right);
  return found;
}

bool CImplement::GetPrimaryPOI(CGeoPoint& point, bool transform)
{
  return m_pois.GetPrimary(point, transform);
}

bool CImplement::SetPrimaryPOI(CString name)
{
  return m_pois.SetPrimary(name);
}

bool CImplement::GetPOI(CString name, CGeoPoint& point, bool transform)
{
  return m_pois.Get(name, point, transform);
}

bool CImplement::GetPOIandID(CString name, UINT& id, CGeoPoint& point, bool transform)
{
  return m_pois.Get(name, id, point, transform);
}

CString CImplement::GetPOINames(std::vector<CString>& names)
{
  m_pois.GetPOINames(names);
  return GetPrimaryPOIName();
}

CString CImplement::GetPrimaryPOIName()
{
  CString name;
  m_pois.GetPrimaryName(name);
  return name;
}

UINT CImplement::GetPrimaryPOIStringID()
{
  return m_pois.GetStringID(GetPrimaryPOIName());
}

CString CImplement::ProcessPOIName(PointOfInterestType, CString name)
{
  return name;
}

// The three accepted types share one primary point, so selecting it for viewing also moves it for
// control and guidance. Only the control type moves the steering offset, and the elevation offset
// stays as it was, unlike in SelectEdgePoint.
void CImplement::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  if (type != POI_TYPE_CONTROL && type != POI_TYPE_GUIDANCE && type != POI_TYPE_VIEW)
    return;
  m_pois.SetPrimary(kLeft);
  if (type == POI_TYPE_CONTROL)
    m_steerControlOffset = -Width() / 2;
}

void CImplement::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  if (type != POI_TYPE_CONTROL && type != POI_TYPE_GUIDANCE && type != POI_TYPE_VIEW)
    return;
  m_pois.SetPrimary(kMiddle);
  if (type == POI_TYPE_CONTROL)
    m_steerControlOffset = 0.0;
}

void CImplement::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  if (type != POI_TYPE_CONTROL && type != POI_TYPE_GUIDANCE && type != POI_TYPE_VIEW)
    return;
  m_pois.SetPrimary(kRight);
  if (type == POI_TYPE_CONTROL)
    m_steerControlOffset = Width() / 2;
}

// Side is -1 for left, 0 for middle and 1 for right. With width 4, side -1 stores an offset of -2.
// The primary point and the elevation offset are set together so that both refer to the same edge;
// steering follows only on request.
void CImplement::SelectEdgePoint(int side, bool steerToo)
{
  const double offset = side * Width() / 2;
  m_pois.SetPrimary(side < 0 ? kLeft : side > 0 ? kRight : kMiddle);
  m_elevControlOffset = offset;
  if (steerToo)
    m_steerControlOffset = offset;
}

// False keeps the steering offset where it is when an edge is selected for elevation control.
bool CImplement::EdgeSelectionSteers() const
{
  return false;
}

void CImplement::SetLeftAsPrimaryPOI()
{
  SelectEdgePoint(-1, EdgeSelectionSteers());
}

void CImplement::SetMiddleAsPrimaryPOI()
{
  SelectEdgePoint(0, EdgeSelectionSteers());
}

void CImplement::SetRightAsPrimaryPOI()
{
  SelectEdgePoint(1, EdgeSelectionSteers());
}

bool CImplement::LeftIsPrimaryPOI()
{
  return GetPrimaryPOIName() == kLeft;
}

bool CImplement::MiddleIsPrimaryPOI()
{
  return GetPrimaryPOIName() == kMiddle;
}

bool CImplement::RightIsPrimaryPOI()
{
  return GetPrimaryPOIName() == kRight;
}

// An offset that is not exactly on an edge selects the middle, and the stored elevation offset
// becomes 0. With width 4, passing 1.5 does not keep 1.5.
void CImplement::SelectEdgeOfOffset(double offset)
{
  SelectEdgePoint(EdgeOfOffset(offset), EdgeSelectionSteers());
}

// Guidance moves only the steering offset and leaves the primary point alone; types other than
// control and guidance are ignored.
void CImplement::SetEdgeAsPrimary(int side, PointOfInterestType type)
{
  if (type == POI_TYPE_CONTROL)
    SelectEdgePoint(side, EdgeSelectionSteers());
  else if (type == POI_TYPE_GUIDANCE)
    m_steerControlOffset = side * Width() / 2;
}

void CImplement::UpdatePOI(const CGeoPoint& left, const CGeoPoint& middle, const CGeoPoint& right)
{
  m_pois.Set(kRight, kRightStringId, right, &m_trans, false, true);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, false, true);
  m_pois.Set(kLeft, kLeftStringId, left, &m_trans, false, true);
}

// Takes the middle as the reference, unlike RegisterEdgePoints, which starts from an edge. The
// edges lie level at half the width on either side: with width 4, eastings -2 and 2.
void CImplement::SetEdgePOIsAround(double ahead, double up)
{
  const CGeoPoint middle(ahead, 0.0, up);
  CGeoLine toLeft(middle, geo_normalised_bearing(-std::numbers::pi / 2), Width() / 2, 0.0);
  CGeoLine toRight(middle, geo_normalised_bearing(std::numbers::pi / 2), Width() / 2, 0.0);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, true, true);
  m_pois.Set(kLeft, kLeftStringId, toLeft.EndPt(), &m_trans, false, true);
  m_pois.Set(kRight, kRightStringId, toRight.EndPt(), &m_trans, false, true);
}

// Compares exactly, which works because SelectEdgePoint stores the same half-width product. An
// offset stored before a width change no longer matches: 2 was the right edge at width 4 but
// counts as middle at width 5. At width 0, offset 0 gives -1.
int CImplement::EdgeOfOffset(double offset) const
{
  if (offset == -Width() / 2)
    return -1;
  if (offset == Width() / 2)
    return 1;
  return 0;
}

// The middle and the listed scraper and body positions count as right side. The two dual names
// depend on flags set through Set2DMode: the third must be on and the fourth off. Other names, the
// left edge included, give false.
bool CImplement::IsRightSidePrimary(CString name)
{
  for (const wchar_t* right : {kRight, kMiddle, L"Scraper - Front", L"Scraper - Rear", L"Body", L"Body Front and Rear"})
    if (name == right)
      return true;
  if (name == L"Dual Curber" || name == L"Dual Sensors")
    return m_third2DFlag && !m_fourth2DFlag;
  return false;
}

bool CImplement::SingleEdge()
{
  return false;
}

CGeoPoint CImplement::RightControlOffset()
{
  return CGeoPoint(0.0, Width(), 0.0);
}

// Pulls the elevation offset back onto the implement after the width has shrunk. An offset of 2
// becomes 1.5 at width 3, which EdgeOfOffset again recognises as the right edge.
void CImplement::CalcReferencePoint()
{
  const double half = Width() / 2;
  if (m_elevControlOffset > half)
    m_elevControlOffset = half;
  else if (m_elevControlOffset < -half)
    m_elevControlOffset = -half;
}

// Hands out the member itself, as do the three getters below: a reference that is kept shows later
// changes, and writing through it alters the implement.
CGeoLine& CImplement::GetSurfaceIntersectAtLeftEdge()
{
  return m_leftLine;
}

CGeoLine& CImplement::GetSurfaceIntersectAtMidEdge()
{
  return m_midLine;
}

CGeoLine& CImplement::GetSurfaceIntersectAtRightEdge()
{
  return m_rightLine;
}

CGeoLine& CImplement::GetSurfaceIntersectAtPPOI()
{
  return m_primaryLine;
}

void CImplement::GetBestFitPointOffset(CGeoPoint& point, double& offset)
{
  point = m_bestFitPoint;
  offset = m_bestFitOffset;
}

// ---- Light bars -------------------------------------------------------------------------------

void CImplement::RemoveLightBars() {}
// Of the Add methods in this class only those for the right and slope bars store anything; the
// others ignore the bar.
void CImplement::AddCutFillLightBar(ILightBar*) {}
void CImplement::AddLeftLightBar(ILightBar*) {}
void CImplement::AddHeadingLightBar(ILightBar*) {}
void CImplement::AddMainfallLightBar(ILightBar*) {}

// The list holds plain pointers and does not look for duplicates, so a bar added twice is listed
// twice.
void CImplement::AddRightLightBar(ILightBar* bar)
{
  CSingleLock lock(&m_lightBarLock, TRUE);
  m_rightBars.push_back(bar);
}

void CImplement::AddSlopeLightBar(ILightBar* bar)
{
  CSingleLock lock(&m_lightBarLock, TRUE);
  m_slopeBars.push_back(bar);
}

void CImplement::UpdateElevationLightBars(CGeoSurfaceIterator*, std::set<ILightBar*>, double, double) {}
void CImplement::UpdateSlopeLightBars(std::set<ILightBar*>, bool) {}
void CImplement::UpdateMainfallLightBars(std::set<ILightBar*>) {}
void CImplement::UpdateHeadingLightBars(std::set<ILightBar*>) {}
void CImplement::TurnOffElevationLightBars() {}
void CImplement::TurnOffSlopeLightBars() {}
void CImplement::TurnOffMainfallLightBars() {}
void CImplement::TurnOffHeadingLightBars() {}

// ---- Menus and diagnostics --------------------------------------------------------------------

int CImplement::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

int CImplement::GetToolMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

int CImplement::GetSetupMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

bool CImplement::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CImplement::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void CImplement::GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) {}
void CImplement::EndDiagnostics() {}

// ---- Simple members ---------------------------------------------------------------------------

UINT CImplement::BitmapID() const { return m_bitmapId; }
double CImplement::Width() const { return m_width; }
double CImplement::Length() const { return m_length; }
double CImplement::SensorOffsetAbove() const { return m_sensorAbove; }
double CImplement::SensorOffsetAhead() const { return m_sensorAhead; }
double CImplement::SensorOffsetRight() const { return m_sensorRight; }
double CImplement::AuxSensorOffsetAbove() const { return m_auxAbove; }
double CImplement::AuxSensorOffsetAhead() const { return m_auxAhead; }
double CImplement::AuxSensorOffsetRight() const { return m_auxRight; }
// Changes only the stored width. Registered points and stored offsets still reflect the old one
// until SetupPOIs and CalcReferencePoint are run.
void CImplement::SetWidth(double width) { m_width = width; }
void CImplement::SetLength(double length) { m_length = length; }
double CImplement::ElevControlOffsetFromMidPoint() { return m_elevControlOffset; }
void CImplement::SetElevControlOffsetFromMidPoint(double offset) { m_elevControlOffset = offset; }
double CImplement::SteerControlOffsetFromMidPoint() { return m_steerControlOffset; }
void CImplement::SetSteerControlOffsetFromMidPoint(double offset) { m_steerControlOffset = offset; }
CString CImplement::PrimaryAntennaName() { return m_primaryAntennaName; }
// The request and the capability are kept apart: enabling while the implement cannot do blade
// control reads as false here, but takes effect as soon as SetCanDoBladeControl(true) is called.
bool CImplement::BladeControlEnabled() { return m_canDoBladeControl && m_bladeControlEnabled; }
void CImplement::EnableBladeControl(bool on) { m_bladeControlEnabled = on; }
bool CImplement::CanDoBladeControl() { return m_canDoBladeControl; }
void CImplement::SetCanDoBladeControl(bool can) { m_canDoBladeControl = can; }
bool CImplement::IsBestFitElevationControl() { return m_bestFit; }
void CImplement::EnableBestFitElevationControl(bool on) { m_bestFit = on; }
CGeoNavIterator* CImplement::NavigationIterator() { return m_navIterator; }
// The mount point is ignored: the result is the stored elevation error, the same as GetLastCalcDz
// gives, not a height at that point.
double CImplement::GetElevation(SensorMountPoint) { return ElevationError(); }
double CImplement::GetLastCalcDz() { return ElevationError(); }
bool CImplement::IllustrationLRSwap() { return false; }
void CImplement::SetSlopeAuto(bool on) { m_slopeAuto = on; }
void CImplement::SetElevationAuto(bool on) { m_elevationAuto = on; }
bool CImplement::SlopeAuto() { return m_slopeAuto; }
bool CImplement::ElevationAuto() { return m_elevationAuto; }
bool CImplement::IsElevationControlNormalToSurface() { return m_intersectionMode == geosurf_NormalToSurface; }
void CImplement::SetElevationControlNormalToSurface(bool on)
{
  // Off means vertical, whatever mode SetSurfaceIntersectionMode had chosen before.
  m_intersectionMode = on ? geosurf_NormalToSurface : geosurf_Vertical;
}
geosurf_IntersectionType CImplement::SurfaceIntersectionMode() { return m_intersectionMode; }
void CImplement::SetSurfaceIntersectionMode(geosurf_IntersectionType mode) { m_intersectionMode = mode; }
bool CImplement::BladeControlAtFront() { return m_bladeControlAtFront; }
int CImplement::MountedOn() { return m_mountedOn; }
double CImplement::ThicknessPercentage() { return m_thicknessPercentage; }
void CImplement::SetSensorLagFactor(double factor) { m_sensorLagFactor = factor; }
double CImplement::SensorLagFactor() { return m_sensorLagFactor; }
void CImplement::SetAdvancedSlopePageActive(bool on) { m_advancedSlopePageActive = on; }
bool CImplement::AdvancedSlopePageActive() { return m_advancedSlopePageActive; }
void CImplement::SetRoadFeatures(std::vector<XMLRoadFeature>&) {}
void CImplement::GetRoadFeatures(std::vector<XMLRoadFeature>&) {}
