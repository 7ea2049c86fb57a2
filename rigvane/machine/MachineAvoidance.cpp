// Avoidance areas: the points, lines, closed polygons and surfaces of a project's avoidance
// layers that the machine must keep away from, each layer with its own proximity. The avoidance
// worker checks, on every third position pass of all machines, whether a 0.05 m circle around
// the primary point of interest (and any further points a machine type adds) comes within a
// layer's proximity; the UI thread and the machine's logging read the result and the entry time.
//
// SetAvoidanceData stops the worker before it changes the prepared data and starts it afterwards,
// so that the data never change under a running check. The inside flag and the entry time are
// atomics written only by SetInsideAvoidanceArea on the worker (the entry time first).
#include "rigvane/machine/Machine.h"

#include "dovrel/sensor/PositionSensor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <atomic>
#include <cmath>

namespace {

// Layer-state bits of an avoidance layer.
constexpr std::uint16_t kAvoidanceLayer = 0x200;
constexpr std::uint16_t kAvoidAbove = 0x400;
constexpr std::uint16_t kAvoidBelow = 0x800;
constexpr std::uint16_t kAvoidOffSurface = 0x1000;
constexpr std::uint16_t kAvoid3D = 0x2000;
constexpr std::uint16_t kNoLayer = 0xFFFF;
constexpr std::uint16_t kAllSurfaces = 5;

// Wake-ups of the avoidance check: one in every this many position passes of all machines.
constexpr int kAvoidanceTriggerPeriod = 3;
std::atomic<int> g_avoidanceTrigger{kAvoidanceTriggerPeriod};

// The circle that stands for the machine: 12 points 0.05 m around the point of interest.
constexpr int kCircleSides = 12;
constexpr double kCircleRadius = 0.05;
constexpr double kDegree = 0.017453292519943295;
// Station interval of the centre lines made from avoidance polylines (10 ft).
constexpr double kRoadStationInterval = 3.048;

bool IsSet(double v)
{
  return v != GEO_UNSET;
}

} // namespace

void CMachine::SetInsideAvoidanceArea(bool inside)
{
  if (inside && !m_insideAvoidanceArea.load())
    m_avoidanceEntryTime.store(JavaNow());
  m_insideAvoidanceArea.store(inside);
}

bool CMachine::IsInsideAvoidanceArea()
{
  return m_primarySensor->CommsConnected() && m_insideAvoidanceArea.load();
}

void CMachine::ReleaseAvoidanceData()
{
  m_avoidanceSurfaceIterators.clear();
  for (auto& [key, iterator] : m_avoidanceRoads) {
    CGeoRoad* road = iterator->Surface();
    delete iterator;
    delete road;
  }
  m_avoidanceRoads.clear();
}

void CMachine::SetAvoidanceData(CQJ3File* project)
{
  StopAvoidanceThread();
  m_avoidanceEntryTime.store(0);
  m_insideAvoidanceArea.store(false);
  m_avoidanceProject = project;
  ReleaseAvoidanceData();
  if (!project)
    return;

  const std::uint16_t surfaces = project->NumberOfSurfaces(kAllSurfaces);
  for (std::uint16_t i = 0; i < surfaces; ++i) {
    CQJ3Surface* surface = project->Surface(i);
    if (!surface || surface->Layer() == kNoLayer)
      continue;
    const std::uint16_t state = project->LayerState(surface->Layer());
    if ((state & kAvoidanceLayer) && (state & (kAvoidAbove | kAvoidBelow | kAvoidOffSurface)))
      m_avoidanceSurfaceIterators.push_back(MakeGuidanceSurfaceIterator(surface));
  }
  for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
    if (!(project->LayerState(layer) & kAvoidanceLayer))
      continue;
    const std::uint16_t lines = project->NumberOfPLines(layer, 0);
    for (std::uint16_t line = 0; line < lines; ++line) {
      if (project->PLineFlags(layer, line) & 0x1)
        continue; // a closed polygon
      auto* road = new CGeoRoad();
      project->ConvertPolylineToRoad(layer, line, road, kRoadStationInterval);
      auto* iterator = new CGeoRoadIterator(road);
      iterator->ForceStationReassessment(3000);
      iterator->EnableExtrapolationBeyondRoadExtents(false);
      m_avoidanceRoads[std::uint32_t(line) * 65536u + layer] = iterator;
    }
  }
  StartAvoidanceThread();
}

bool CMachine::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  CGeoPoint c;
  if (!PrimaryPointOfInterest(c, true) || !c.Ok3DGrid())
    return false;
  for (int i = 0; i < kCircleSides; ++i) {
    CGeoLine spoke(c, i * 30 * kDegree, kCircleRadius, 0.0);
    polygon.Add(spoke.EndPt());
  }
  polygon.Close(1);
  return true;
}

void CMachine::DoAvoidanceProximityCheck()
{
  SetInsideAvoidanceArea(AvoidanceHit());
}

bool CMachine::AvoidanceHit()
{
  CQJ3File* project = m_avoidanceProject;
  if (!project || !GuidanceSensorUsable(m_primarySensor, m_noPositionSensor))
    return false;

  CGeoPolyLine machine;
  if (!CreateAvoidancePolygon(machine, 0.0))
    return false; // no point of interest to stand for the machine
  CGeoPointArray extra;
  CreateAvoidancePoints(extra);

  for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer) {
    const std::uint16_t state = project->LayerState(layer);
    if (!(state & kAvoidanceLayer))
      continue;
    const double r = project->LayerAvoidanceProximity(layer);
    const bool threeD = (state & kAvoid3D) != 0;

    for (int i = 0; i < extra.GetSize(); ++i) {
      geo_nee a{};
      extra[i].GetGrid(a);
      if (project->FindClosestPoint(layer, a, r, nullptr, nullptr, threeD ? 1 : 0) != 0xFFFFFFFF)
        return true;
    }

    CGeoPolyLine reach = machine;
    reach.InflatePolygon(r, GEO_UNSET, nullptr, nullptr);
    CQJ3SelectionSet points;
    project->SelectPointsWithinPoly(reach, 0, layer, 0, 32, &points);
    if (points.points.GetSize() > 0) {
      if (!threeD)
        return true;
      // In 3D the points count only near the machine's height: a flat TIN over the reach.
      CGeoTIN tin;
      geotin_Error error{};
      if (!tin.CreateRegion(reach) || !tin.Triangulate(64, 0, 0, &error))
        break;
      CGeoTINIterator heights(&tin, 0.0);
      for (int i = 0; i < points.points.GetSize(); ++i) {
        const geo_nee& at = project->PointNEZ(points.pointLayers[i], points.points[i]);
        CGeoPoint point(at.north, at.east, at.elev);
        const double t = heights.Elevation(point);
        if (IsSet(t) && std::fabs(t - at.elev) < r)
          return true;
      }
      break;
    }

    if (project->PGonWithinPoly(machine, layer))
      return true;

    CQJ3SelectionSet lines;
    project->SelectPLinesWithinPoly(reach, 0, layer, 0, 3, &lines);
    if (lines.plines.GetSize() > 0) {
      if (!threeD)
        return true;
      for (int i = 0; i < lines.plines.GetSize(); ++i) {
        auto found = m_avoidanceRoads.find(std::uint32_t(lines.plines[i]) * 65536u + lines.plineLayers[i]);
        if (found == m_avoidanceRoads.end())
          continue;
        CGeoRoadIterator* road = found->second;
        for (int k = 0; k < extra.GetSize(); ++k) {
          double station = GEO_UNSET, offset = GEO_UNSET, height = GEO_UNSET, azimuth = GEO_UNSET,
                 grade = GEO_UNSET;
          road->CenterlineDeltas(extra[k], station, offset, height, azimuth, grade, nullptr);
          if (IsSet(offset) && IsSet(height) && std::fabs(offset) < r && std::fabs(height) <= r)
            return true;
        }
        double x = GEO_UNSET;
        if (road->CenterlineWithinPoly(reach, &x) && std::fabs(x) <= r)
          return true;
      }
    }
  }

  // The surfaces, tested with the extra points and the circle's vertices.
  std::vector<CGeoPoint> tests;
  for (int i = 0; i < extra.GetSize(); ++i)
    tests.push_back(extra[i]);
  for (int i = 0; i < machine.GetSize(); ++i)
    tests.push_back(machine[i]);
  for (CGeoSurfaceIterator& iterator : m_avoidanceSurfaceIterators) {
    CGeoSurface* surface = iterator.Surface();
    if (!surface)
      continue;
    const std::uint16_t index = project->FindSurface(surface->Name().GetString(), surface->Type());
    CQJ3Surface* entry = index == kNoLayer ? nullptr : project->Surface(index);
    if (!entry || entry->Layer() == kNoLayer)
      continue;
    const std::uint16_t layer = entry->Layer();
    const std::uint16_t state = project->LayerState(layer);
    const double limit =
        project->LayerFor3DAvoidance(layer) ? project->LayerAvoidanceProximity(layer) : 2e100;
    for (CGeoPoint& t : tests) {
      const double z = iterator.FastElevation(t);
      if (!IsSet(z)) {
        if (state & kAvoidOffSurface)
          return true;
        continue;
      }
      const double d = t.Elevation() - z;
      if ((state & kAvoidAbove) && d >= 0 && std::fabs(d) < limit)
        return true;
      if ((state & kAvoidBelow) && d < 0 && std::fabs(d) < limit)
        return true;
    }
  }
  return false;
}

void CMachine::StartAvoidanceThread()
{
  m_avoidanceWorker.Start([this] { DoAvoidanceProximityCheck(); });
}

void CMachine::StopAvoidanceThread()
{
  m_avoidanceWorker.Stop();
}

void CMachine::TriggerAvoidanceCalculation()
{
  if (GuidanceTriggerCountDown(g_avoidanceTrigger, kAvoidanceTriggerPeriod))
    m_avoidanceWorker.Wake();
}
