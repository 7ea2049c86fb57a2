// The dual paver's design-elevation averaging for its 2D elevation sensors: the design sampled
// at evenly spaced points along the machine's bearing, centred on the sensor's point, and the
// mean of the samples that hit it; the samples kept per side for diagnostics and the sampled
// points for drawing.
//
// Threads: the averaging runs on the machine's event thread, DrawAverageLines on the UI thread;
// m_drawLock guards the two point lists (nothing else is locked inside it).
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Dc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool LeftMount(SensorMountPoint mount) { return mount == SMP_BODY_LEFT || mount == SMP_IMPLEMENT_LEFT; }

} // namespace

double CDualPaver::AverageDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point)
{
  if (!sensor)
    return GEO_UNSET;
  return AverageDesignElevation(sensor, point, LeftMount(sensor->MountPoint()));
}

double CDualPaver::AverageDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point, bool left)
{
  if (!sensor || !(left ? AverageOnLeft() : AverageOnRight()))
    return GEO_UNSET;
  return AverageDesign(sensor->NumAveragingPoints(), sensor->AveragingStep(), point, left);
}

double CDualPaver::AverageRoadDesignElevation(C2DElevationSensor* sensor, CGeoPoint& point, bool left)
{
  if (!sensor)
    return GEO_UNSET;
  return AverageRoad(sensor->NumAveragingPoints(), sensor->AveragingStep(), point, left);
}

double CDualPaver::FinishAverage(DualPaverAverage& record, std::vector<CGeoPoint>& points, int n, int missing,
                                 double sum)
{
  const double mean = missing < n ? sum / static_cast<double>(n - missing) : GEO_UNSET;
  record.count = n;
  record.missing = missing;
  record.average = mean;
  for (CGeoPoint& p : points)
    p.SetGrid(p.Northing(), p.Easting(), mean);
  return mean;
}

double CDualPaver::AverageDesign(int n, double step, CGeoPoint& point, bool left)
{
  // The left road evaluator stands for both sides: a road design is averaged along the road.
  if (m_leftRoadIt && m_leftRoadIt->Surface()) {
    // The road's samples move their point along the road; a road that gives nothing leaves
    // the sensor's own point to the surface.
    CGeoPoint roadPoint = point;
    const double road = AverageRoad(n, step, roadPoint, left);
    if (road != GEO_UNSET) {
      point = roadPoint;
      return road;
    }
  }
  CGeoSurfaceIterator* surface = left ? m_leftSurfaceIt : m_rightSurfaceIt;
  if (!surface)
    return GEO_UNSET;
  n = std::clamp(n, 1, static_cast<int>(DualPaverAverage().values.size()));
  const int half = n / 2;
  const double bearing = Bearing();
  CGeoLine back;
  back.Set(point, geo_normalised_bearing(bearing + kPi), step * half, 0.0);
  point = back.EndPt();

  CSingleLock hold(&m_drawLock, TRUE);
  DualPaverAverage& record = left ? m_leftAverage : m_rightAverage;
  std::vector<CGeoPoint>& points = left ? m_leftAveragePoints : m_rightAveragePoints;
  points.clear();
  points.push_back(point);
  int missing = 0;
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    surface->Intersection(point, bearing, hit, along, across);
    const double z = hit.Elevation();
    if (z != GEO_UNSET) {
      record.values[k] = z;
      sum += z;
    } else {
      record.values[k] = GEO_UNSET;
      ++missing;
    }
    CGeoLine forward;
    forward.Set(point, bearing, step, 0.0);
    point = forward.EndPt();
    points.push_back(point);
  }
  return FinishAverage(record, points, n, missing, sum);
}

double CDualPaver::AverageRoad(int n, double step, CGeoPoint& point, bool left)
{
  CGeoRoadIterator* road = left ? m_leftRoadIt : m_rightRoadIt;
  if (!road)
    return GEO_UNSET;
  n = std::clamp(n, 1, static_cast<int>(DualPaverAverage().values.size()));
  const int half = n / 2;
  double station = GEO_UNSET, offset = GEO_UNSET, dz = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
  road->CenterlineDeltas(point, station, offset, dz, azimuth, grade, nullptr);
  if (station == GEO_UNSET)
    return GEO_UNSET;
  station -= half * step;
  const double bearing = Bearing();

  CSingleLock hold(&m_drawLock, TRUE);
  DualPaverAverage& record = left ? m_leftAverage : m_rightAverage;
  std::vector<CGeoPoint>& points = left ? m_leftAveragePoints : m_rightAveragePoints;
  points.clear();
  points.push_back(point);
  int missing = 0;
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    double pointAzimuth = GEO_UNSET;
    road->CenterlinePoint(station, offset, 0.0, point, pointAzimuth, nullptr, nullptr);
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    road->Intersection(point, bearing, hit, along, across);
    const double z = hit.Elevation();
    if (z != GEO_UNSET) {
      record.values[k] = z;
      sum += z;
    } else {
      record.values[k] = GEO_UNSET;
      ++missing;
    }
    station += step;
    points.push_back(point);
  }
  return FinishAverage(record, points, n, missing, sum);
}

void CDualPaver::DrawAverageLines(CDC* dc, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow)
    return;
  CSingleLock hold(&m_drawLock, TRUE);
  for (std::vector<CGeoPoint>* list : {&m_leftAveragePoints, &m_rightAveragePoints}) {
    if (list->empty())
      continue;
    std::vector<POINT> screen(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
      toWindow(view, (*list)[i], nullptr, screen[i]);
    dc->Polyline(screen.data(), static_cast<int>(screen.size()));
  }
}

std::vector<CGeoPoint> CDualPaver::AveragePoints(bool left)
{
  CSingleLock hold(&m_drawLock, TRUE);
  return left ? m_leftAveragePoints : m_rightAveragePoints;
}
