/*
 * Hands out main and cross slopes through one route: the public getters answer from the simulated
 * values or ask the source's GetSensor methods, then pass the answer and its validity to the slope
 * sensors. The estimator works out pitch from the antenna's rise or fall against a benchmark, so
 * it needs SetFixedGeometry first and SetBenchmark after it. GetOrientationOrSurfaceSlopes sits on
 * top and fills in from the design surface what a source cannot deliver.
 */
#include "dovrel/implement/OrientationSensor.h"

#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

// ---- OrientationSensor ------------------------------------------------------------------------

OrientationSensor::OrientationSensor()
    : m_crossSensor(new CSlopeSensor(L"orientation", SLOPE_AXIS_CROSS)),
      m_mainSensor(new CSlopeSensor(L"orientation", SLOPE_AXIS_MAIN))
{
  m_crossSensor->OverrideCanSetSlope(false);
  m_mainSensor->OverrideCanSetSlope(false);
}

OrientationSensor::~OrientationSensor()
{
  delete m_crossSensor;
  delete m_mainSensor;
}

void OrientationSensor::BuildXML(XMLInclinometer& record)
{
  record = m_config;
}

void OrientationSensor::SetupFromXML(XMLInclinometer& record)
{
  m_config = record;
}

void OrientationSensor::SetChangeEvent(void*) {}

bool OrientationSensor::Online()
{
  return false;
}

bool OrientationSensor::AnglesAreRelative()
{
  return false;
}

unsigned char OrientationSensor::GetNodeID()
{
  return 0;
}

void OrientationSensor::SetOnline(bool) {}

bool OrientationSensor::NeedsBenchmark()
{
  return false;
}

void OrientationSensor::SetBenchmark(double) {}

void OrientationSensor::EnterSimulationMode(bool on)
{
  m_simulation = on;
}

void OrientationSensor::SetSimulatedMainSlope(double slope)
{
  m_simulatedMain = slope;
  // The slope sensor is fed here because GetMainSlope does not touch it while simulating. This
  // happens whether or not simulation is on.
  m_mainSensor->NewSlope(slope);
}

void OrientationSensor::SetSimulatedCrossSlope(double slope)
{
  m_simulatedCross = slope;
  m_crossSensor->NewSlope(slope);
}

bool OrientationSensor::GetMainSlope(double& slope)
{
  if (m_simulation) {
    slope = m_simulatedMain;
    return true;
  }
  const bool ok = GetSensorMainSlope(slope);
  // A failed source may leave slope as the caller passed it in. It is still handed on, and the
  // validity set next marks it as unusable.
  m_mainSensor->NewSlope(slope);
  m_mainSensor->SetSlopeValid(ok);
  return ok;
}

bool OrientationSensor::GetCrossSlope(double& slope)
{
  if (m_simulation) {
    slope = m_simulatedCross;
    return true;
  }
  const bool ok = GetSensorCrossSlope(slope);
  m_crossSensor->NewSlope(slope);
  m_crossSensor->SetSlopeValid(ok);
  return ok;
}

// ---- SimulatedOrientation ---------------------------------------------------------------------

bool SimulatedOrientation::GetSensorMainSlope(double&)
{
  // The argument stays untouched, so GetMainSlope returns the caller's own value and shows it as
  // valid in the slope sensor. The online flag is not consulted.
  return true;
}

bool SimulatedOrientation::GetSensorCrossSlope(double&)
{
  return true;
}

// ---- OrientationEstimator ---------------------------------------------------------------------

OrientationEstimator::OrientationEstimator(CPositionSensor* sensor) : m_sensor(sensor) {}

OrientationSensor* OrientationEstimator::CreateInstance(XMLTrencher& record, XMLInclinometer&,
                                                        CPositionSensor* sensor)
{
  if (!sensor)
    return nullptr;
  // The caller receives ownership of the estimator, which keeps the sensor pointer without owning
  // it, so the sensor must outlive it.
  auto* estimator = new OrientationEstimator(sensor);
  estimator->SetFixedGeometry(geo_vector{record.MainOffsetRight, record.MainOffsetAhead, record.MainOffsetAbove},
                              record.BoomSlopeAtZero);
  return estimator;
}

void OrientationEstimator::SetFixedGeometry(geo_vector arm, double boomSlopeAtZero)
{
  m_boomSlopeAtZero = boomSlopeAtZero;
  // Pitch moves the antenna in the vertical plane along the boom only, so a sideways part would
  // make the arm too long.
  arm.x = 0.0;
  m_armLength = geo_vector_len(arm);
  m_zeroAngle = boomSlopeAtZero + geo_vector_y_component_gradient(arm);
  m_sinZero = std::sin(m_zeroAngle);
  m_cosZero = std::cos(m_zeroAngle);
  m_online = false;
  // The antenna's height over the pivot is the arm length times the sine of its angle, so it can
  // only rise until the arm points straight up and fall until it points straight down. With an arm
  // of 5 and a sine of 0.6 at zero, the limits are 2 up and 8 down.
  m_maxRise = (1.0 - m_sinZero) * m_armLength;
  m_maxFall = -(m_sinZero + 1.0) * m_armLength;
}

void OrientationEstimator::SetBenchmark(double elevation)
{
  if (elevation == GEO_UNSET) {
    m_online = false;
    return;
  }
  m_benchmark = elevation;
  m_online = true;
}

void OrientationEstimator::EnterSimulationMode(bool)
{
  m_simulation = false;
}

// Solves the arm's angle from the antenna's height change d since the benchmark, which holds only
// while the pivot keeps its height. With an arm of 5, a sine of 0.6 at zero and d = 1, the sine
// becomes 0.8, the angle 0.927 against 0.644 at zero, and the slope 0.284 plus the boom slope at
// zero.
bool OrientationEstimator::GetSensorMainSlope(double& slope)
{
  if (!m_online || !m_sensor || m_armLength <= 0.0)
    return false;
  CString reason;
  CGeoPoint position;
  if (!m_sensor->PositionDataValid(reason, true) || !m_sensor->GetPosition(position))
    return false;
  const double d = position.Elevation() - m_benchmark;
  double c;
  // A height out of the arm's reach yields the vertical position instead of a failure.
  if (d > m_maxRise)
    c = kPi / 2;
  else if (d < m_maxFall)
    c = -kPi / 2;
  else {
    c = std::asin(std::clamp(d / m_armLength + m_sinZero, -1.0, 1.0));
    // asin answers only between -90 and 90 degrees. When the zero position lies beyond the
    // vertical, the angle with the same sine on that side is taken: 0.5 becomes 2.642 and -0.5
    // becomes -2.642.
    if (std::fabs(m_zeroAngle) > kPi / 2)
      c = c > 0 ? kPi - c : -kPi - c;
  }
  double e = c - m_zeroAngle;
  // Brings the turn from the zero position into the range above -pi up to pi; -5.24, for example,
  // becomes 1.04.
  while (e > kPi)
    e -= 2 * kPi;
  while (e <= -kPi)
    e += 2 * kPi;
  slope = e + m_boomSlopeAtZero;
  return true;
}

bool OrientationEstimator::GetSensorCrossSlope(double& slope)
{
  // Roll comes straight from the position sensor, so it needs no benchmark and is available while
  // the estimator is offline.
  return m_sensor && m_sensor->GetCrossSlope(slope);
}

// ---- Sources without values -------------------------------------------------------------------

OrientationSensor* InclinometerOrientation::CreateInstance(XMLInclinometer&)
{
  return nullptr;
}

bool InclinometerOrientation::GetSensorMainSlope(double&)
{
  return false;
}

bool InclinometerOrientation::GetSensorCrossSlope(double&)
{
  return false;
}

CraneOrientation::CraneOrientation(CraneSource* crane, bool flag) : m_crane(crane), m_flag(flag) {}

OrientationSensor* CraneOrientation::CreateInstance(XMLInclinometer&, CraneSource*, bool)
{
  return nullptr;
}

bool CraneOrientation::GetSensorMainSlope(double&)
{
  return false;
}

bool CraneOrientation::GetSensorCrossSlope(double&)
{
  return false;
}

// ---- Surface fallback -------------------------------------------------------------------------

bool GetOrientationOrSurfaceSlopes(OrientationSensor* orientation, CPositionSensor* sensor, double bearing,
                                   double& main, double& cross)
{
  bool haveMain = false, haveCross = false;
  if (orientation) {
    // Both are asked even if the first fails, so that a single slope from the source is kept and
    // both slope sensors are refreshed. When the function later returns false, that one slope may
    // already have been written.
    haveMain = orientation->GetMainSlope(main);
    haveCross = orientation->GetCrossSlope(cross);
    if (haveMain && haveCross)
      return true;
  }
  if (!sensor)
    return false;
  CGeoPoint position;
  if (!sensor->GetPosition(position))
    return false;
  CGeoPoint surface;
  // If the intersection leaves these as they are, the caller gets GEO_UNSET together with a true
  // result, so true alone does not prove that a slope was found.
  double surfaceMain = GEO_UNSET, surfaceCross = GEO_UNSET;
  sensor->ElevationIterator().Intersection(position, bearing, surface, surfaceMain, surfaceCross);
  if (!haveMain)
    main = surfaceMain;
  if (!haveCross)
    cross = surfaceCross;
  return true;
}
