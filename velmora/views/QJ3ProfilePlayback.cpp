// The profile view's stepping and playback along a road that its line crosses: snapping to the
// road, moving to a station (the plan view puts its line square across the road there), the
// interval steps, and the timer that advances one metre a tick.
#include "velmora/views/QJ3ProfileView.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/QJ3Doc.h"
#include "velmora/views/QJ3PlanView.h"
#include "velmora/views/QJ3ProfileFrame.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The later of the road's horizontal and vertical starts, the earlier of its ends.
double PlaybackStart(const CGeoRoad& road)
{
  return std::max(road.StartStationHorizontal(), road.StartStationVertical());
}

// A horizontal alignment over stations 0 to 500 with a vertical one over 20 to 480 plays from 20
// to 480, where both are defined.
double PlaybackEnd(const CGeoRoad& road)
{
  return std::min(road.EndStationHorizontal(), road.EndStationVertical());
}

} // namespace

// The road is looked up afresh from m_roadIndex at each call, so no pointer is kept past a change
// of the project. Null means not snapped, no project, or a surface at that index that is not a
// road.
CGeoRoad* CQJ3ProfileView::SnappedRoad() const
{
  if (m_roadIndex < 0)
    return nullptr;
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  CQJ3Surface* surface = project ? project->Surface(static_cast<std::uint16_t>(m_roadIndex)) : nullptr;
  if (!surface || surface->Type() != geosurf_Road)
    return nullptr;
  return static_cast<CGeoRoad*>(surface->Child());
}

// Cuts the road's centre line with the straight line between the profile's first and last points.
// The outputs hold a usable crossing only when the result is true.
bool CQJ3ProfileView::RoadCrossing(int index, CGeoPoint& point, double& station)
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  CQJ3Surface* surface =
      project && index >= 0 ? project->Surface(static_cast<std::uint16_t>(index)) : nullptr;
  CGeoPolyLine* line = ProfileFrame() ? ProfileFrame()->m_profileLine : nullptr;
  if (!surface || surface->Type() != geosurf_Road || !surface->Child() || !line || line->size() < 2)
    return false;
  CGeoRoadIterator iterator(static_cast<CGeoRoad*>(surface->Child()));
  iterator.ForceStationReassessment(0);
  CGeoLine profile(line->front(), line->back());
  CGeoPointArray crossings;
  iterator.CenterlineIntersects(profile, crossings);
  if (crossings.empty())
    return false;
  point = crossings[0];
  double offset = 0, deltaZ = 0, azimuth = 0, grade = 0;
  iterator.CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
  return true;
}

// Each call moves on to the next crossed road after the current one and wraps to the first. With
// roads crossed at indices 2 and 5, calls from an unsnapped view (-1) choose 2, then 5, then 2
// again.
void CQJ3ProfileView::SnapToRoad()
{
  Stop();
  int first = -1, chosen = -1;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const int index = static_cast<int>(i);
    CGeoSurface* surface = DrawableSurface(index);
    if (!surface || surface->Type() != geosurf_Road || m_sections[i].NumberOfSegments() == 0)
      continue;
    CGeoPoint point;
    double station = 0;
    if (!RoadCrossing(index, point, station))
      continue;
    if (first < 0)
      first = index;
    if (index > m_roadIndex) {
      chosen = index;
      break;
    }
  }
  if (chosen < 0)
    chosen = first;
  if (chosen < 0) {
    m_roadIndex = -1;
    return;
  }
  m_roadIndex = chosen;
  CGeoPoint point;
  double station = 0;
  RoadCrossing(chosen, point, station);
  GoToStation(station);
}

// Clamps the station to the playable range and notes which end it touches, then asks the plan view
// to move the line. Nothing is redrawn here.
void CQJ3ProfileView::GoToStation(double station)
{
  CGeoRoad* road = SnappedRoad();
  if (!road)
    return;
  const double start = PlaybackStart(*road);
  if (station <= start) {
    station = start;
    m_atStart = true;
  } else {
    m_atStart = false;
  }
  const double end = PlaybackEnd(*road);
  if (station >= end) {
    station = end;
    m_atEnd = true;
    // Leaving the playing state here keeps OnPlayTick from starting the timer again after the last
    // station.
    m_playState = 0;
    KillTimer(kPlayTimer);
  } else {
    m_atEnd = false;
  }
  m_station = station;
  CGeoRoadIterator iterator(road);
  CGeoPoint point;
  double bearing = 0;
  iterator.CenterlinePoint(station, 0.0, 0.0, point, bearing, nullptr, nullptr);
  if (bearing == GEO_UNSET || !std::isfinite(bearing))
    return; // no centre line at the station: nothing to move the line to
  // A quarter turn in radians sets the line square to the road. The zoom sent is relative to the
  // last fit: 3 pixels per metre after a fit at 2 gives 1.5.
  SendRecord(CQJ3PlanView::kMsgProfilePosition, point, geo_normalised_bearing(bearing + std::numbers::pi / 2),
             m_scale * m_fitMetresPerPixel);
}

void CQJ3ProfileView::StepForward()
{
  CGeoRoad* road = SnappedRoad();
  if (!road)
    return;
  const double interval = road->StationInterval();
  if (!(interval > 0))
    return;
  // With an interval of 20, station 47 goes to 60. From 60 the ceiling gives 60 again, so one
  // interval is added and the step lands on 80. GoToStation cuts a step that passes the road's
  // end.
  double next = std::ceil(m_station / interval) * interval;
  if (next == m_station)
    next += interval;
  GoToStation(next);
}

void CQJ3ProfileView::StepBackward()
{
  CGeoRoad* road = SnappedRoad();
  if (!road)
    return;
  const double interval = road->StationInterval();
  if (!(interval > 0))
    return;
  // With an interval of 20, station 47 goes to 40, and 40 goes to 20. While playing, a further
  // interval is taken off, so 47 goes to 20 and the step outruns the timer's forward movement.
  double previous = std::floor(m_station / interval) * interval;
  if (previous == m_station || m_playState == 1)
    previous -= interval;
  GoToStation(previous);
}

void CQJ3ProfileView::Play()
{
  if (!SnappedRoad())
    return; // nothing to play along
  // Only a stopped playback rewinds to the start. A paused one (state 2) goes on from m_station.
  if (m_playState == 0)
    if (CGeoRoad* road = SnappedRoad())
      GoToStation(PlaybackStart(*road));
  if (m_playState != 1) {
    m_playState = 1;
    SetTimer(kPlayTimer, s_playTimerMs, nullptr);
  }
}

void CQJ3ProfileView::Pause()
{
  if (m_playState == 1) {
    m_playState = 2;
    KillTimer(kPlayTimer);
  }
}

void CQJ3ProfileView::Stop()
{
  m_playState = 0;
  if (GetSafeHwnd())
    KillTimer(kPlayTimer);
}

void CQJ3ProfileView::OnPlayTick()
{
  // The timer rests during the step and starts again afterwards, so the wait is counted from the
  // end of the work.
  KillTimer(kPlayTimer);
  // KillTimer does not remove a WM_TIMER message already in the queue, so a tick can still arrive
  // after Pause or Stop.
  if (m_playState != 1)
    return;
  GoToStation(m_station + 1.0);
  if (m_playState == 1)
    SetTimer(kPlayTimer, s_playTimerMs, nullptr);
}

// Centres the view on the snapped road's section without changing the scale. Elevations from 100
// to 112 along 80 m give station 40 and elevation 106. Gaps do not count.
void CQJ3ProfileView::CentreOnRoad()
{
  if (m_roadIndex < 0 || static_cast<size_t>(m_roadIndex) >= m_sections.size())
    return;
  const CGeoSection& section = m_sections[static_cast<size_t>(m_roadIndex)];
  const double length = section.Length() > 1 ? section.Length() : 1.0;
  double low = 0, high = 0;
  bool any = false;
  for (int j = 0; j < section.NumberOfSegments(); ++j) {
    if (section.NthSegmentType(j) == geosect_Gap)
      continue;
    const double z = section.NthElevation(j);
    low = any ? std::min(low, z) : z;
    high = any ? std::max(high, z) : z;
    any = true;
  }
  m_centreStation = length / 2;
  m_centreElevation = (low + high) / 2;
}

// ----- Commands -----------------------------------------------------------------------------------

void CQJ3ProfileView::OnSnapToRoad()
{
  SnapToRoad();
}

void CQJ3ProfileView::OnUpdateSnapToRoad(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_roadCrossed && !m_atStart && !m_atEnd);
}

void CQJ3ProfileView::OnStepBackward()
{
  StepBackward();
}

void CQJ3ProfileView::OnUpdateStepBackward(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_roadIndex >= 0 && !m_atStart);
}

void CQJ3ProfileView::OnStepForward()
{
  StepForward();
}

void CQJ3ProfileView::OnUpdateStepForward(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_roadIndex >= 0 && !m_atEnd);
}

void CQJ3ProfileView::OnPlay()
{
  Play();
}

void CQJ3ProfileView::OnUpdatePlay(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_roadIndex >= 0 && m_playState != 1);
}

void CQJ3ProfileView::OnPause()
{
  Pause();
}

void CQJ3ProfileView::OnUpdatePause(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_roadIndex >= 0 && m_playState == 1);
}

void CQJ3ProfileView::OnStop()
{
  Stop();
}

void CQJ3ProfileView::OnUpdateStop(CCmdUI* pCmdUI)
{
  // State 2 counts too, so a paused playback can still be stopped.
  pCmdUI->Enable(m_roadIndex >= 0 && m_playState != 0);
}
