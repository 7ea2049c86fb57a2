/*
 * Places the jointed parts of a trencher on the grid and answers where their named points lie.
 * Components form a chain: a boom holds the component it is attached to and passes on to it the
 * sensors and queries meant for that component. UpdateParametersFromXML registers the points in
 * each component's own frame, PropogatePose takes the grid position of one named point and works
 * out the transformations, the attached component first, and GetPOI applies them. Points must be
 * registered before a pose is propagated, because the pose is solved from the stored offset of the
 * named point.
 */
#include "dovrel/implement/ImplementComponent.h"

#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

// The first "Trencher" record of the file, or the record's defaults.
XMLTrencher ReadTrencher(CXMLMachineFile& file)
{
  XMLTrencher record;
  file.ExtractRecord(record, 0, nullptr);
  return record;
}

// A slope read through `read`, 0 when it delivers none (or the no-value marker).
template <class Read> double SlopeOrZero(Read read)
{
  double value = 0.0;
  // Success with the no-value marker is treated like failure, so a missing slope counts as level.
  return read(value) && value != GEO_UNSET ? value : 0.0;
}

double OrZero(double value)
{
  return value != GEO_UNSET ? value : 0.0;
}

} // namespace

const POI_Names& POIs()
{
  // Built on the first call, so static objects elsewhere can already use the names while they are
  // being constructed.
  static const POI_Names names;
  return names;
}

// ---- ImplementComponent -----------------------------------------------------------------------

ImplementComponent::ImplementComponent() = default;
ImplementComponent::~ImplementComponent() = default;

void ImplementComponent::UpdateParametersFromXML(CXMLMachineFile&) {}
void ImplementComponent::BuildXML(CXMLMachineFile&) {}

// Only the cross slope comes from the caller, who must have replaced an unset value; the main
// slope is read through the virtual GetMainSlope, so the derived class decides its source. A
// forward rise enters as a negative rotation: 0.05 becomes -0.05.
void ImplementComponent::UpdateTrans(CGeoPoint& point, double cross, double heading)
{
  double main = 0.0;
  main = SlopeOrZero([&](double& v) { return GetMainSlope(v); });
  m_trans.Set(geo_nee{0.0, 0.0, 0.0}, -main, cross, heading, point.Easting(), point.Northing(), point.Elevation(),
              1.0, 0.0, 0.0);
}

// The base has no attached component and therefore refuses FRAME_ATTACHED. Points are stored in
// the component's own frame and converted here with the present transformation, so a new pose
// needs no change to them. On failure the caller's point keeps its value.
bool ImplementComponent::GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame)
{
  if (frame != FRAME_OWN && frame != FRAME_GRID)
    return false;
  CGeoPoint found;
  if (!m_points.Get(name, found, false))
    return false;
  if (frame == FRAME_GRID)
    found.GridTransform(m_trans);
  point = found;
  return true;
}

// The base refuses sensors by returning false and takes no hold of the pointer. A component that
// has a use for one overrides the setter; a boom forwards the call along the chain and returns the
// answer it gets.
bool ImplementComponent::SetPositionSensor(CPositionSensor*)
{
  return false;
}

bool ImplementComponent::SetBoomOrientationSensor(OrientationSensor*)
{
  return false;
}

bool ImplementComponent::SetBodyOrientationSensor(OrientationSensor*)
{
  return false;
}

bool ImplementComponent::OrientationSensorOnline()
{
  return false;
}

OrientationSensor* ImplementComponent::GetBodyOrientation()
{
  return nullptr;
}

OrientationSensor* ImplementComponent::GetBoomOrientation()
{
  return nullptr;
}

double ImplementComponent::Length()
{
  return geo_vector_len(m_vector);
}

void ImplementComponent::SetVector(const geo_vector& vector)
{
  m_vector = vector;
}

// The horizontal part of the vector, shortened by the main slope: a 6 m boom at 0.5 rad covers 6 x
// cos 0.5 = 5.27 m in plan. The vertical part of the vector is not counted.
double ImplementComponent::PlanLength()
{
  double main = 0.0;
  main = SlopeOrZero([&](double& v) { return GetMainSlope(v); });
  return std::cos(main) * std::hypot(m_vector.x, m_vector.y);
}

// With a null transformation the point is tied to the component's own one.
bool ImplementComponent::SetPOI(const CString& name, CGeoPoint& point, CGeo7PTrans* trans)
{
  return m_points.Set(name, 0, point, trans ? trans : &m_trans, false, true);
}

bool ImplementComponent::GetPOI_nee(geo_nee& out, const CString& name, POI_Frame frame)
{
  CGeoPoint point;
  if (!GetPOI(point, name, frame))
    return false;
  out = geo_nee{point.Northing(), point.Easting(), point.Elevation()};
  return true;
}

// Finds where the frame's origin must lie so that the named point falls on `position`. A trial
// pose puts the origin on `position` itself; the negated offset sent through it is the origin
// wanted. Level at heading 0, a point 2 m ahead that is measured at northing 100 gives an origin
// at northing 98. The result holds only for the slopes and heading passed in.
bool ImplementComponent::PlaceFrom(CGeoPoint& position, double heading, const CString& name, double main,
                                   double cross, CGeoPoint& origin)
{
  CGeoPoint offset;
  if (!m_points.Get(name, offset, false))
    return false;
  CGeo7PTrans pose(geo_nee{0.0, 0.0, 0.0}, -main, cross, heading, position.Easting(), position.Northing(),
                   position.Elevation(), 1.0, 0.0, 0.0);
  origin.SetGrid(-offset.Northing(), -offset.Easting(), -offset.Elevation());
  origin.GridTransform(pose);
  return true;
}

// ---- BodyComponent ----------------------------------------------------------------------------

BodyComponent::BodyComponent(XMLTrencher&, CPositionSensor* sensor, OrientationSensor* orientation)
    : m_sensor(sensor), m_orientation(orientation)
{
}

void BodyComponent::UpdateParametersFromXML(CXMLMachineFile& file)
{
  const XMLTrencher record = ReadTrencher(file);
  CGeoPoint bodyPivot(0.0, 0.0, 0.0);
  CGeoPoint boomPivot(0.0, record.OffsetRight, 0.0);
  SetPOI(POIs().BodyPivot, bodyPivot);
  SetPOI(POIs().BoomPivot, boomPivot);
  XMLPositionSensor sensor;
  if (file.ExtractRecord(sensor, 0)) {
    const SensorMountPoint mount = SensorMountPointFromIdentifier(sensor.MountedOn);
    // The main antenna is a point of the body only when the first position sensor is mounted
    // there; on other mounts a pose given for that name finds no offset here and leaves the body
    // where it is.
    if (mount == SMP_BODY || mount == SMP_BODY_FRONT_AND_REAR) {
      CGeoPoint main(record.MainOffsetAhead, record.MainOffsetRight, record.MainOffsetAbove);
      SetPOI(POIs().MainAntenna, main);
    }
  }
  CGeoPoint aux(record.AuxOffsetAhead, record.AuxOffsetRight, record.AuxOffsetAbove);
  SetPOI(POIs().AuxAntenna, aux);
}

// The position sensor is only referred to: replacing it does not delete the former one, unlike the
// orientation sensor.
bool BodyComponent::SetPositionSensor(CPositionSensor* sensor)
{
  m_sensor = sensor;
  return true;
}

// The body owns its orientation sensor and deletes the former one on replacement. The comparison
// keeps a sensor alive that is handed in a second time; null detaches it.
bool BodyComponent::SetBodyOrientationSensor(OrientationSensor* sensor)
{
  if (sensor != m_orientation)
    delete m_orientation;
  m_orientation = sensor;
  return true;
}

// The heading comes from the transformation now in force, so slopes read while a new pose is being
// placed still go with the heading of the pose before.
bool BodyComponent::Slopes(double& main, double& cross)
{
  return GetOrientationOrSurfaceSlopes(m_orientation, m_sensor, m_trans.RotZ(), main, cross);
}

bool BodyComponent::GetMainSlope(double& slope)
{
  double cross = 0.0;
  return Slopes(slope, cross);
}

bool BodyComponent::GetCrossSlope(double& slope)
{
  double main = 0.0;
  return Slopes(main, slope);
}

// When the body has no point of this name the former transformation stays in force.
void BodyComponent::PropogatePose(CGeoPoint& position, double heading, const CString& name)
{
  double main = 0.0, cross = 0.0;
  main = SlopeOrZero([&](double& v) { return GetMainSlope(v); });
  cross = SlopeOrZero([&](double& v) { return GetCrossSlope(v); });
  CGeoPoint origin;
  if (PlaceFrom(position, heading, name, main, cross, origin))
    UpdateTrans(origin, cross, heading);
}

// ---- Boom -------------------------------------------------------------------------------------

Boom::Boom(double length, ImplementComponent* attachedTo) : m_attachedTo(attachedTo)
{
  SetLength(length);
}

Boom::~Boom() = default;

// The orientation sensor passed here goes to the new body, not to the boom, whose own sensor comes
// through SetBoomOrientationSensor. Without a position sensor nothing is created and the
// orientation sensor is not taken over.
ImplementComponent* Boom::CreateInstance(XMLTrencher& record, CPositionSensor* sensor, OrientationSensor* orientation)
{
  if (!sensor)
    return nullptr;
  auto* body = new BodyComponent(record, sensor, orientation);
  return new Boom(record.BoomLength, body);
}

ImplementComponent* Boom::CreateInstance(XMLTrencher& record, ImplementComponent* attachedTo)
{
  return new Boom(record.BoomLength, attachedTo);
}

// Vector and attach point describe the same boom end, `length` behind the pivot, and must change
// together. The vector lists right, ahead, up, while the point lists ahead, right, up, hence the
// different places of -length.
void Boom::SetLength(double length)
{
  m_vector = geo_vector{0.0, -length, 0.0};
  CGeoPoint attach(-length, 0.0, 0.0);
  SetPOI(POIs().ImplementAttachPoint, attach);
}

void Boom::UpdateParametersFromXML(CXMLMachineFile& file)
{
  SetLength(ReadTrencher(file).BoomLength);
  if (m_attachedTo)
    m_attachedTo->UpdateParametersFromXML(file);
}

bool Boom::SetPositionSensor(CPositionSensor* sensor)
{
  return m_attachedTo && m_attachedTo->SetPositionSensor(sensor);
}

// Same ownership rule as for the body's orientation sensor: a different sensor replaces and
// deletes the one held.
bool Boom::SetBoomOrientationSensor(OrientationSensor* sensor)
{
  if (sensor != m_orientation)
    delete m_orientation;
  m_orientation = sensor;
  return true;
}

bool Boom::SetBodyOrientationSensor(OrientationSensor* sensor)
{
  return m_attachedTo && m_attachedTo->SetBodyOrientationSensor(sensor);
}

bool Boom::OrientationSensorOnline()
{
  return m_orientation && m_orientation->Online();
}

OrientationSensor* Boom::GetBodyOrientation()
{
  return m_attachedTo ? m_attachedTo->GetBodyOrientation() : nullptr;
}

// An absolute reading is used as it is; a relative one is added to the slope of the attached
// component, so 0.05 there and 0.30 on the boom give 0.35. If that slope is missing, the relative
// angle alone would mislead and the call fails. Without a reading of its own the boom takes the
// slope of the attached component, as if fixed to it.
bool Boom::Slope(bool main, double& slope)
{
  double own = 0.0;
  if (m_orientation && (main ? m_orientation->GetMainSlope(own) : m_orientation->GetCrossSlope(own))) {
    if (!m_orientation->AnglesAreRelative()) {
      slope = own;
      return true;
    }
    double carrier = 0.0;
    if (!m_attachedTo || !(main ? m_attachedTo->GetMainSlope(carrier) : m_attachedTo->GetCrossSlope(carrier)))
      return false;
    slope = carrier + own;
    return true;
  }
  return m_attachedTo && (main ? m_attachedTo->GetMainSlope(slope) : m_attachedTo->GetCrossSlope(slope));
}

bool Boom::GetMainSlope(double& slope)
{
  return Slope(true, slope);
}

bool Boom::GetCrossSlope(double& slope)
{
  return Slope(false, slope);
}

void Boom::PropogatePose(CGeoPoint& position, double heading, const CString& name)
{
  if (!m_attachedTo)
    return;
  // The attached component must move first, because the boom's origin is its boom pivot read in
  // grid coordinates just below. As the pivot is the origin itself, no offset has to be solved.
  m_attachedTo->PropogatePose(position, heading, name);
  double cross = 0.0;
  cross = SlopeOrZero([&](double& v) { return GetCrossSlope(v); });
  CGeoPoint pivot;
  if (m_attachedTo->GetPOI(pivot, POIs().BoomPivot, FRAME_GRID))
    UpdateTrans(pivot, cross, heading);
}

// The boom's own points come before those of the attached component when both have the name.
// Changing frames goes by way of the grid, so both transformations must belong to the same pose.
bool Boom::GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame)
{
  if (frame == FRAME_ATTACHED && !m_attachedTo)
    return false;
  CGeoPoint found;
  if (frame == FRAME_ATTACHED) {
    if (ImplementComponent::GetPOI(found, name, FRAME_GRID)) {
      found.GridUntransform(m_attachedTo->Trans());
      point = found;
      return true;
    }
    return m_attachedTo->GetPOI(point, name, FRAME_OWN);
  }
  if (ImplementComponent::GetPOI(point, name, frame))
    return true;
  if (!m_attachedTo || !m_attachedTo->GetPOI(found, name, FRAME_GRID))
    return false;
  if (frame == FRAME_OWN)
    found.GridUntransform(m_trans);
  point = found;
  return true;
}

// ---- FloatingComponent ------------------------------------------------------------------------

FloatingComponent::FloatingComponent(XMLTrencher& record, CPositionSensor* sensor, ImplementComponent* attachedTo)
    : m_estimator(sensor), m_attachedTo(attachedTo)
{
  ReadGeometry(record);
  // With no attached component there is no body pivot from which PropogatePose could derive a
  // benchmark, so the estimator is put in manual mode.
  m_estimator.SetManualBenchmarkMode(attachedTo == nullptr);
}

ImplementComponent* FloatingComponent::CreateInstance(XMLTrencher& record, CPositionSensor* sensor,
                                                      ImplementComponent* attachedTo)
{
  return sensor ? new FloatingComponent(record, sensor, attachedTo) : nullptr;
}

void FloatingComponent::ReadGeometry(XMLTrencher& record)
{
  // The vector takes right, ahead, above, whereas the points built from the same record take
  // ahead, right, above.
  m_estimator.SetFixedGeometry(geo_vector{record.MainOffsetRight, record.MainOffsetAhead, record.MainOffsetAbove},
                               record.BoomSlopeAtZero);
}

void FloatingComponent::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLTrencher record = ReadTrencher(file);
  m_vector = geo_vector{0.0, -record.BoomLength, 0.0};
  ReadGeometry(record);
  CGeoPoint boomPivot(0.0, 0.0, 0.0);
  SetPOI(POIs().BoomPivot, boomPivot);
  if (m_attachedTo) {
    m_attachedTo->UpdateParametersFromXML(file);
  } else {
    // This frame starts at the boom pivot, so the body pivot has the opposite sign to the body's
    // own offset: with OffsetRight 0.4 it lies at easting -0.4.
    CGeoPoint bodyPivot(0.0, -record.OffsetRight, 0.0);
    SetPOI(POIs().BodyPivot, bodyPivot);
  }
  CGeoPoint attach(-record.BoomLength, 0.0, 0.0);
  SetPOI(POIs().ImplementAttachPoint, attach);
  CGeoPoint antenna(record.MainOffsetAhead, record.MainOffsetRight, record.MainOffsetAbove);
  SetPOI(POIs().MainAntenna, antenna);
}

bool FloatingComponent::SetPositionSensor(CPositionSensor* sensor)
{
  m_estimator.SetPositionSensor(sensor);
  return true;
}

bool FloatingComponent::SetBodyOrientationSensor(OrientationSensor* sensor)
{
  return m_attachedTo && m_attachedTo->SetBodyOrientationSensor(sensor);
}

OrientationSensor* FloatingComponent::GetBodyOrientation()
{
  return m_attachedTo ? m_attachedTo->GetBodyOrientation() : nullptr;
}

bool FloatingComponent::GetMainSlope(double& slope)
{
  return m_estimator.GetMainSlope(slope);
}

bool FloatingComponent::GetCrossSlope(double& slope)
{
  return m_estimator.GetCrossSlope(slope);
}

void FloatingComponent::PropogatePose(CGeoPoint& position, double heading, const CString& name)
{
  // A position of the auxiliary antenna moves only the attached component and renews the
  // estimator's benchmark. The boom's own transformation waits for a call that names one of its
  // own points.
  if (m_attachedTo && name == POIs().AuxAntenna) {
    m_attachedTo->PropogatePose(position, heading, name);
    CGeoPoint bodyPivot, antenna;
    if (m_attachedTo->GetPOI(bodyPivot, POIs().BodyPivot, FRAME_GRID) &&
        ImplementComponent::GetPOI(antenna, POIs().MainAntenna, FRAME_OWN)) {
      double cross = 0.0;
      cross = SlopeOrZero([&](double& v) { return m_attachedTo->GetCrossSlope(v); });
      // Height of the antenna above the body pivot after the roll, its offset ahead left out. With
      // 0.5 right, 3.0 up and a cross slope of 0.1 it is 0.050 + 2.985 = 3.035, so a pivot at 100
      // gives a benchmark of 103.035.
      const double rotated = antenna.Easting() * std::sin(cross) + antenna.Elevation() * std::cos(cross);
      m_estimator.SetBenchmark(bodyPivot.Elevation() + rotated);
    } else {
      // Clears the benchmark so that one from an earlier pose is not kept.
      m_estimator.SetBenchmark(GEO_UNSET);
    }
    return;
  }
  if (m_attachedTo)
    m_attachedTo->PropogatePose(position, heading, name);
  CGeoPoint offset;
  // Only tests that the name is a point of this boom; PlaceFrom reads the offset again. For a name
  // known to the attached component alone, the boom's transformation stays unchanged.
  if (!m_points.Get(name, offset, false))
    return;
  double main = 0.0, cross = 0.0;
  if (!GetOrientationOrSurfaceSlopes(&m_estimator, m_estimator.GetPositionSensor(), heading, main, cross))
    main = cross = 0.0;
  main = OrZero(main);
  cross = OrZero(cross);
  CGeoPoint origin;
  if (PlaceFrom(position, heading, name, main, cross, origin))
    UpdateTrans(origin, cross, heading);
}

// In the own and grid frames the boom's points come first, but in the attached frame those of the
// attached component do. The boom pivot can be registered in both, and there the attached
// component's fixed offset is returned without passing through either pose.
bool FloatingComponent::GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame)
{
  if (frame == FRAME_ATTACHED && !m_attachedTo)
    return false;
  if (frame != FRAME_ATTACHED && ImplementComponent::GetPOI(point, name, frame))
    return true;
  if (!m_attachedTo)
    return false;
  CGeoPoint found;
  if (frame == FRAME_ATTACHED) {
    if (m_attachedTo->GetPOI(point, name, FRAME_OWN))
      return true;
    if (!ImplementComponent::GetPOI(found, name, FRAME_GRID))
      return false;
    found.GridUntransform(m_attachedTo->Trans());
    point = found;
    return true;
  }
  if (!m_attachedTo->GetPOI(found, name, FRAME_GRID))
    return false;
  if (frame == FRAME_OWN)
    found.GridUntransform(m_trans);
  point = found;
  return true;
}
