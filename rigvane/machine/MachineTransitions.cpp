// The design data a project hands the machine (elevation, existing-ground and steering surfaces,
// steer grid, drill pattern, layered design surfaces) and the worker that watches for the
// implement moving onto the next design layer or another hole of the drill pattern, proposing
// the switch to the attached windows (0x802E, 0x802F).
//
// The checks run on the transition worker and read the sensors and the pose without the machine
// lock; they write only the transition members. Changing the lists, the pattern or the switching
// flags stops the worker first and starts it afterwards, so that nothing changes under a check.
// The proposed surface and hole, which the UI thread reads, sit under m_transitionLock; their
// times are atomics.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"
#include "platform/base/Process.h"
#include "project/DrillPattern.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoSurface.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/EpochTime.h"

#include <atomic>
#include <cmath>
#include <cwctype>

namespace {

// Settings flags.
constexpr DWORD kSurfaceSwitching = 0x1;
constexpr DWORD kRefuseWhenSeveralNear = 0x2;
constexpr DWORD kAllowForwards = 0x8;
constexpr DWORD kAllowReversing = 0x10;
constexpr DWORD kAllowAutomatic = 0x20;
constexpr DWORD kAllowManual = 0x40;
constexpr DWORD kNearNeighboursOnly = 0x80;
constexpr DWORD kTargetPtSwitching = 0x10000000;

// Wake-ups of the transition checks: one in every this many position passes of all machines.
constexpr int kTransitionTriggerPeriod = 10;
std::atomic<int> g_transitionTrigger{kTransitionTriggerPeriod};

// The surface iterators' start values for design and avoidance surfaces.
constexpr double kIteratorTolerance = 0.0001;
constexpr std::uint32_t kIteratorReassessment = 3000;

bool IsSet(double v)
{
  return v != GEO_UNSET;
}

} // namespace

bool GuidanceSensorUsable(CPositionSensor* sensor, CPositionSensor* standBy)
{
  CString message;
  if (!sensor || sensor == standBy || !sensor->PositionDataValid(message, true))
    return false;
  // A manual total station loses the prism whenever the machine moves on its own.
  return !(sensor->GetSensorType() == CTotalStation::StaticIdentifier() && !sensor->IsRobotic());
}

// Counts down a process-wide counter; true (and the counter back at `period`) when it ran out.
bool GuidanceTriggerCountDown(std::atomic<int>& counter, int period)
{
  int current = counter.load();
  for (;;) {
    const int next = current <= 1 ? period : current - 1;
    if (counter.compare_exchange_weak(current, next))
      return current <= 1;
  }
}

// An iterator over a design or avoidance surface with the machine's start values.
CGeoSurfaceIterator MakeGuidanceSurfaceIterator(CGeoSurface* surface)
{
  CGeoSurfaceIterator iterator(surface, 0.0, 0xFFFFFFFF, kIteratorTolerance, false, false);
  iterator.SetReassessmentInterval(kIteratorReassessment);
  iterator.EnableExtrapolationBeyondSurfaceExtents(false);
  return iterator;
}

ULONGLONG CMachine::JavaNow() const
{
  const CSensorClock* clock = m_clock.load();
  return clock ? clock->JavaTime() : _currentjavatime();
}

void CMachine::SetGuidanceWorkerTiming(const GuidanceWorkerTiming& timing)
{
  m_designTransitionWorker.SetTiming(timing);
  m_avoidanceWorker.SetTiming(timing);
}

// ---- Design data ----

void CMachine::SetElevationSurface(CGeoSurface* surface, bool)
{
  const bool extend = ExtendRoadBeyondExtents();
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->SetElevationSurface(surface, extend);
  if (!m_primarySensor->CommsConnected()) {
    CGeoPoint origin(0.0, 0.0, 0.0);
    ChangePosition(origin);
  }
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    sensor->SetElevationSurface(surface, extend);
}

void CMachine::SetExistingGroundSurface(CGeoSurface* surface, bool)
{
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    sensor->SetExistingGroundSurface(surface, false);
}

void CMachine::SetSteeringSurface(CGeoRoad* road, bool reposition)
{
  {
    // Between two passes: a pass steers along the iterators this resets.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_propulsion->SetSteeringSurface(road, ExtendRoadBeyondExtents());
  }
  if (!reposition)
    return;
  CGeoPoint p(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  CDrillPattern* pattern = project ? project->CurrentPattern() : nullptr;
  if (pattern && CanDoGridPatterns()) {
    p = pattern->Origin();
    ChangePosition(p);
    return;
  }
  if (project && project->CurrentSurface()) {
    project->CurrentSurface()->DefaultPositionOnSurface(p, nullptr);
    ChangePosition(p);
    return;
  }
  if (road) {
    if (CGeoRoadIterator* steering = PrimarySteeringIterator()) {
      double azimuth = GEO_UNSET;
      steering->CenterlinePoint(0.0, 0.0, 0.0, p, azimuth, nullptr, nullptr);
      if (p.Ok3DGrid()) {
        p.SetGridElevation(p.Elevation() + m_implement->SensorOffsetAbove());
        ChangePosition(p);
        return;
      }
    }
  }
  CGeoPoint origin(0.0, 0.0, 0.0);
  ChangePosition(origin);
}

void CMachine::SetDesignSurfaces(std::vector<CGeoSurface*>& surfaces)
{
  StopDesignTransitionThread();
  m_timeOfSurfaceTransition.store(0);
  m_surfaceTransitionStart = CGeoPoint();
  {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_transitionSurface = nullptr;
  }
  m_designSurfaceIterators.clear();
  for (CGeoSurface* surface : surfaces)
    m_designSurfaceIterators.push_back(MakeGuidanceSurfaceIterator(surface));
  StartDesignTransitionThread();
}

void CMachine::SetDesignPattern(CDrillPattern* pattern)
{
  StopDesignTransitionThread();
  m_timeOfTargetPtTransition.store(0);
  m_targetPtTransitionStart = CGeoPoint();
  {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_transitionTargetPt = nullptr;
  }
  m_designPattern = pattern;
  StartDesignTransitionThread();
}

CGeoSurfaceIterator* CMachine::PrimaryElevationIterator()
{
  return &m_primarySensor->ElevationIterator();
}
CGeoRoadIterator* CMachine::PrimarySteeringIterator()
{
  return m_propulsion->SteeringSurfaceIterator();
}
CGeoPlane* CMachine::SteerGrid()
{
  return m_propulsion->SteerGrid();
}
void CMachine::SetSteerGrid(CGeoPlane* grid)
{
  m_propulsion->SetSteerGrid(grid);
}

bool CMachine::CanDisplaySurfaceIn2D()
{
  if (dynamic_cast<CHalvexRoboticTS*>(m_primarySensor))
    return false;
  return m_primarySensor->CommsConnected();
}

// ---- Switching settings ----

void CMachine::EnableDesignSurfaceSwitching(bool enable)
{
  StopDesignTransitionThread();
  SetTransitionFlag(kSurfaceSwitching, enable);
  StartDesignTransitionThread();
}

void CMachine::EnableDesignTargetPtSwitching(bool enable)
{
  StopDesignTransitionThread();
  SetTransitionFlag(kTargetPtSwitching, enable);
  StartDesignTransitionThread();
}

bool CMachine::AutoDesignSurfaceSwitchingEnabled()
{
  return (TransitionSettings().Flags & kSurfaceSwitching) != 0;
}
bool CMachine::AutoDesignTargetPtSwitchingEnabled()
{
  return (TransitionSettings().Flags & kTargetPtSwitching) != 0;
}

// The settings are shared with the machine-file reader and writer, which hold m_asBuiltLock; the
// checks work on a copy taken under it.
XMLDesignTransitions CMachine::TransitionSettings()
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  return *m_transitionSettings;
}

void CMachine::SetTransitionFlag(DWORD flag, bool on)
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  if (on)
    m_transitionSettings->Flags |= flag;
  else
    m_transitionSettings->Flags &= ~flag;
}

bool CMachine::CommandLineHasOption(const wchar_t* commandLine, const wchar_t* option)
{
  if (!commandLine || !option || !*option)
    return false;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(commandLine, &count);
  if (!arguments)
    return false;
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = CString(arguments[i]).CompareNoCase(option) == 0;
  ::LocalFree(arguments);
  return found;
}

bool CMachine::CanDoAutomaticSurfaceSwitching()
{
  return CommandLineHasOption(::GetCommandLineW(), L"-autosurfaceswitch");
}

CGeoSurface* CMachine::GetTransitionSurface()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_transitionSurface;
}

CDrillHole* CMachine::GetTransitionTargetPt()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_transitionTargetPt;
}

// ---- The checks ----

void CMachine::DoDesignSurfaceTransitionCheck()
{
  const XMLDesignTransitions settings = TransitionSettings();
  const DWORD flags = settings.Flags;
  auto reset = [this] { m_surfaceTransitionStart = CGeoPoint(); };

  if (!CanDoAutomaticSurfaceSwitching() || !(flags & kSurfaceSwitching) || m_designSurfaceIterators.empty())
    return reset();
  if (!GuidanceSensorUsable(m_primarySensor, m_noPositionSensor))
    return reset();
  // The event pass sets the direction of travel, the control point's selection changes and the
  // attachment that carries the point and its mode is replaced under the machine lock: they are
  // read under it.
  CGeoPoint p;
  bool located = false, motionAllowed = false, modeAllowed = false;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    located = PrimaryPointOfInterest(static_cast<PointOfInterestType>(0), p, true) && p.Ok3DGrid();
    motionAllowed = m_reversing ? (flags & kAllowReversing) : (flags & kAllowForwards);
    modeAllowed = ElevationAuto() ? (flags & kAllowAutomatic) : (flags & kAllowManual);
  }
  if (!located || !motionAllowed || !modeAllowed)
    return reset();

  const int n = static_cast<int>(m_designSurfaceIterators.size());
  std::vector<double> d(static_cast<std::size_t>(n), GEO_UNSET);
  CGeoSurfaceIterator* primary = PrimaryElevationIterator();
  CGeoSurface* current = primary ? primary->Surface() : nullptr;
  int c = -1;
  for (int i = 0; i < n; ++i) {
    CGeoSurfaceIterator& iterator = m_designSurfaceIterators[static_cast<std::size_t>(i)];
    const double z = iterator.FastElevation(p);
    if (IsSet(z))
      d[static_cast<std::size_t>(i)] = p.Elevation() - z;
    if (c < 0 && current && iterator.Surface() == current)
      c = i;
  }
  auto D = [&d](int i) { return d[static_cast<std::size_t>(i)]; };

  int t = -1;
  bool refused = false;
  if (flags & kRefuseWhenSeveralNear) {
    int near = 0;
    for (int i = 0; i < n; ++i) {
      if ((flags & kNearNeighboursOnly) && (i < c - 1 || i > c + 1))
        continue;
      if (IsSet(D(i)) && std::fabs(D(i)) < settings.MinSurfaceSwitchSeparationAny)
        ++near;
    }
    refused = near > 1;
  }
  if (!refused && c >= 0) {
    const double above = settings.MinSurfaceSwitchSeparationHigher;
    const double below = settings.MinSurfaceSwitchSeparationLower;
    // A surface without an elevation at the point never compares as the current one would.
    const double dc = D(c);
    const bool hasBelowSurface = c > 0 && IsSet(D(c - 1));
    const bool hasAboveSurface = c < n - 1 && IsSet(D(c + 1));
    if (hasBelowSurface && D(c - 1) > dc && D(c - 1) < -below)
      t = c - 1;
    else if (hasAboveSurface && D(c + 1) < dc && dc > above)
      t = c + 1;
    else if (hasBelowSurface && D(c - 1) < dc && D(c - 1) > above)
      t = c - 1;
    else if (hasAboveSurface && D(c + 1) > dc && dc < -below)
      t = c + 1;
  }
  if (t < 0 || t == c)
    return reset();

  CGeoSurface* target = m_designSurfaceIterators[static_cast<std::size_t>(t)].Surface();
  if (!m_surfaceTransitionStart.Ok3DGrid()) {
    m_surfaceTransitionStart = p;
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_transitionSurface = target;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    if (m_transitionSurface != target) {
      m_surfaceTransitionStart = CGeoPoint();
      return;
    }
  }
  const double travelled = CGeoLine(m_surfaceTransitionStart, p).GridHDistance();
  if (IsSet(travelled) && travelled < settings.MinSurfaceSwitchTravelDistance)
    return; // still waiting
  m_timeOfSurfaceTransition.store(JavaNow());
  m_surfaceTransitionStart = CGeoPoint();
  NotifyAll(MM_SURFACE_TRANSITION, 0, 0);
}

void CMachine::DoDesignTargetPtTransitionCheck()
{
  const XMLDesignTransitions settings = TransitionSettings();
  auto reset = [this] { m_targetPtTransitionStart = CGeoPoint(); };

  if (!CanDoAutomaticTargetPtSwitching() || !(settings.Flags & kTargetPtSwitching) || !m_designPattern)
    return reset();
  CGeoPoint p;
  if (!GuidanceSensorUsable(m_primarySensor, m_noPositionSensor) ||
      !PrimaryPointOfInterest(static_cast<PointOfInterestType>(0), p, true) || !p.Ok3DGrid())
    return reset();

  std::uint32_t currentHole = 0xFFFFFFFF;
  if (CGeoNavIterator* navigation = PrimaryNavigationIterator()) {
    geo_nee target{};
    navigation->TargetPt().GetGrid(target);
    currentHole = m_designPattern->FindClosestTopOfHole(target, 0.01, nullptr, nullptr, 0);
  }
  geo_nee at{};
  p.GetGrid(at);
  const std::uint32_t candidate =
      m_designPattern->FindClosestTopOfHole(at, settings.MinTargetPointSwitchProximity, nullptr, nullptr, 0);
  if (candidate == 0xFFFFFFFF || candidate >= m_designPattern->size() || candidate == currentHole)
    return reset();
  if (m_targetPtTransitionStart.Ok3DGrid())
    return; // announced already; not again until reset
  m_timeOfTargetPtTransition.store(JavaNow());
  m_targetPtTransitionStart = p;
  {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_transitionTargetPt = &(*m_designPattern)[candidate];
  }
  NotifyAll(MM_TARGET_POINT_TRANSITION, 0, 0);
}

// ---- The worker ----

void CMachine::StartDesignTransitionThread()
{
  m_designTransitionWorker.Start([this] {
    DoDesignSurfaceTransitionCheck();
    DoDesignTargetPtTransitionCheck();
  });
}

void CMachine::StopDesignTransitionThread()
{
  m_designTransitionWorker.Stop();
}

void CMachine::TriggerDesignTransitionCalculation()
{
  if (GuidanceTriggerCountDown(g_transitionTrigger, kTransitionTriggerPeriod))
    m_designTransitionWorker.Wake();
}
