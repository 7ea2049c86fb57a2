// The machine's site record: on every guidance pass the machine fills a VeskMachinePosition,
// keeps a short speed history from consecutive records and sends the record to its position
// subscribers when its state changed, its point of interest moved more than the log distance
// from the stored reference, or the log interval has passed; a mirrored machine is moved from a
// received record. With them the as-built update settings and the as-built queries on the
// implement's edges.
//
// With the machine-side site client, a record carries its client, operator, activity, delay,
// material and assigned-task ids and goes to its SetPosition after the subscribers; without
// one those fields stay 0 and a record goes to the subscribers only. A record made while the machine's automatic
// topographic survey is running or paused carries the survey flag.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// The record's nine floats from byte 72.
constexpr int kSiteCrossSlope = 0;
constexpr int kSiteMainSlope = 1;
constexpr int kSiteZero = 2;
constexpr int kSiteHeading = 3;
constexpr int kSiteRotation = 4; // then four arm or attachment angles

// State flags.
constexpr std::uint32_t kSiteElevationAuto = 0x400;
constexpr std::uint32_t kSiteWithinDesign = 0x800;
constexpr std::uint32_t kSiteAutoTopo = 0x1000;
constexpr std::uint32_t kSiteInsideAvoidance = 0x2000;
constexpr std::uint32_t kSiteAsBuiltActive = 0x4000;
constexpr std::uint32_t kSiteReversing = 0x8000;
constexpr std::uint32_t kSiteOnGrade = 0x40000;
constexpr std::uint32_t kSiteTopoLeft = 0x80000;
constexpr std::uint32_t kSiteTopoMiddle = 0x100000;
constexpr std::uint32_t kSiteTopoRight = 0x200000;
// Always set in the sensor log flags.
constexpr std::uint32_t kSiteLogFlagAlways = 0x10;

// A gap to the stored record under this counts as none; from the second one on there is no
// speed sample.
constexpr std::uint64_t kSiteGapIgnored = 5000;
constexpr std::uint64_t kSiteGapLimit = 30000;

// Shapes of the as-built configuration kinds (elevation predicate "lower" and "higher").
constexpr WORD kSiteShapeLower = 0x80;
constexpr WORD kSiteShapeHigher = 0x100;

// The selected configuration, none when the selected name has no configuration (the
// parameters throw then).
std::optional<AsBuiltUpdateParameters::Configuration> SelectedAsBuiltConfiguration(const AsBuiltUpdateParameters* p)
{
  if (!p)
    return std::nullopt;
  try {
    return p->GetSelectedConfiguration();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// The machine carries an implement of its own, not its null object.
bool HasSiteImplement(CImplement* implement, CNoImplement* none) { return implement && implement != none; }

CGeoPoint SitePointOfInterest(const qelv_vesk::VeskMachinePosition& record)
{
  return CGeoPoint(record.poiNorthing, record.poiEasting, record.poiElevation);
}

} // namespace

// ---- Filling and sending ----

void CMachine::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  if (record.timeStamp == 0)
    record.timeStamp = JavaNow();
  if (m_lastLoggedRecord.timeStamp != 0) {
    std::uint64_t gap = record.timeStamp - m_lastLoggedRecord.timeStamp;
    if (gap < kSiteGapIgnored)
      gap = 0;
    // A clock set back behind the record sent last leaves no time since it (the unsigned
    // difference would be weeks, and the speed sample from it nothing).
    if (gap < kSiteGapLimit && record.timeStamp >= m_lastSentTime)
      record.finalValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.timeStamp - m_lastSentTime));
  }

  UINT logFlags = record.logFlags;
  m_primarySensor->UpdateVeskLogFlags(logFlags);
  record.logFlags = logFlags | kSiteLogFlagAlways;

  CGeoPoint sensor;
  m_primarySensor->GetPosition(sensor);
  record.easting = sensor.Easting();
  record.northing = sensor.Northing();
  record.elevation = sensor.Elevation();
  CGeoPoint poi;
  PrimaryPointOfInterest(poi, true);
  record.poiEasting = poi.Easting();
  record.poiNorthing = poi.Northing();
  record.poiElevation = poi.Elevation();

  double heading;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  record.machineValues[kSiteCrossSlope] = static_cast<float>(m_crossSlope);
  record.machineValues[kSiteMainSlope] = static_cast<float>(m_mainSlope);
  record.machineValues[kSiteZero] = 0.0f;
  record.machineValues[kSiteHeading] = static_cast<float>(heading);

  std::uint32_t state = 0;
  if (m_reversing)
    state |= kSiteReversing;
  if (ElevationAuto())
    state |= kSiteElevationAuto;
  if (IsWithinDesignArea()) {
    state |= kSiteWithinDesign;
    const double deviation = std::fabs(m_implement->GetElevation(SensorMountPoint(5)));
    std::lock_guard<std::mutex> hold(m_asBuiltLock);
    const auto selected = SelectedAsBuiltConfiguration(m_asBuiltParameters);
    if (selected && deviation < selected->limit)
      state |= kSiteOnGrade;
  }
  if (AsBuiltSurfaceUpdatesActive())
    state |= kSiteAsBuiltActive;
  if (IsInsideAvoidanceArea())
    state |= kSiteInsideAvoidance;
  if (m_autoTopoSurvey && m_autoTopoSurvey->IsActive())
    state |= kSiteAutoTopo;
  {
    CSingleLock hold(&m_topoSideLock, TRUE);
    if (m_topoSideCount > 0) {
      CString name = m_poiName[3];
      name.MakeUpper();
      const bool left = name.Find(L"LEFT") >= 0;
      const bool right = name.Find(L"RIGHT") >= 0;
      if (left)
        state |= kSiteTopoLeft;
      if (name.Find(L"MIDDLE") >= 0)
        state |= kSiteTopoMiddle;
      if (right)
        state |= kSiteTopoRight;
      m_topoSideCount -= m_topoSideCount > 1 && left && right ? 2 : 1;
    }
  }
  record.statusFlags = state;
  if (CMachineSiteLink* site = CMachineSiteLink::Instance()) {
    record.clientId = site->SiteClientId();
    record.activityId = site->MachineActivityId();
    record.delayId = site->MachineDelayId();
    record.operatorId = site->MachineOperatorId();
    record.assignedTaskId = site->SiteAssignedTask();
    record.materialId = site->MachineMaterialId();
  }
}

void CMachine::DoVeskLogging()
{
  // The event thread calls this inside a pass; ForceVeskLogging may come from another thread.
  CSingleLock pass(&m_machineLock, TRUE);
  qelv_vesk::VeskMachinePosition record{};
  UpdateVeskMachineData(record);

  if (record.finalValue != 0) {
    std::lock_guard<std::mutex> hold(m_speedHistoryLock);
    const geo_nee now{record.northing, record.easting, record.elevation};
    // Without a previous position there is no distance yet: the first sample only remembers
    // where the machine is.
    if (m_previousVeskPositionKnown) {
      const geo_nee d{now.north - m_previousVeskPosition.north, now.east - m_previousVeskPosition.east,
                      now.elev - m_previousVeskPosition.elev};
      m_lastDeltaPosition = d;
      m_lastDeltaPos = std::sqrt(d.east * d.east + d.north * d.north + d.elev * d.elev);
      m_deltaPosRing[m_speedRingIndex] = m_lastDeltaPos;
      m_speedRing[m_speedRingIndex] = static_cast<std::uint32_t>(record.finalValue) / 1000.0;
      m_speedRingIndex = (m_speedRingIndex + 1) % 10;
      double distance = 0.0, duration = 0.0;
      for (int i = 0; i < 10; ++i) {
        distance += m_deltaPosRing[i];
        duration += m_speedRing[i];
      }
      m_averageSpeed = duration > 0.0 ? distance / duration : 0.0;
    }
    m_previousVeskPosition = now;
    m_previousVeskPositionKnown = true;
  }

  bool storeAsLast = false;
  if (!CheckVeskLoggingConditions(record, m_lastLoggedRecord, storeAsLast))
    return;
  {
    CSingleLock hold(&m_subscribersLock, TRUE);
    for (VeskMachinePositionSubscriber* subscriber : m_positionSubscribers)
      subscriber->OnVeskMachinePosition(record, this);
  }
  if (CMachineSiteLink* site = CMachineSiteLink::Instance())
    site->SendPosition(record);
  m_lastSentTime = record.timeStamp;
  if (storeAsLast)
    m_lastLoggedRecord = record;
}

void CMachine::ForceVeskLogging() { DoVeskLogging(); }

bool CMachine::CheckVeskLoggingConditions(const qelv_vesk::VeskMachinePosition& current,
                                          const qelv_vesk::VeskMachinePosition& last, bool& storeAsLast)
{
  storeAsLast = true;
  if (current.logFlags != last.logFlags || current.statusFlags != last.statusFlags ||
      CheckVeskLogging_Distance(current, last) || current.activityId != last.activityId ||
      current.delayId != last.delayId || current.operatorId != last.operatorId ||
      current.materialId != last.materialId)
    return true;
  storeAsLast = false;
  return CheckVeskLogging_Time(current, last);
}

bool CMachine::CheckVeskLogging_Distance(const qelv_vesk::VeskMachinePosition& current,
                                         const qelv_vesk::VeskMachinePosition& last)
{
  CGeoLine line(SitePointOfInterest(current), SitePointOfInterest(last));
  return line.GridSlopeDistance() > m_veskLogDistance;
}

bool CMachine::CheckVeskLogging_Time(const qelv_vesk::VeskMachinePosition& current,
                                     const qelv_vesk::VeskMachinePosition&)
{
  // A clock set back behind the record sent last sends at once, and the interval counts from
  // that record: waiting for the clock to come back would hold every record for as long.
  return current.timeStamp < m_lastSentTime ||
         current.timeStamp >= m_lastSentTime + static_cast<ULONGLONG>(m_veskLogInterval);
}

// ---- A mirrored machine ----

void CMachine::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  CSingleLock pass(&m_machineLock, TRUE);
  const double heading = record.machineValues[kSiteHeading];
  const double rotation = record.machineValues[kSiteRotation];
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_implement->SetHeading(geo_normalised_bearing(heading - rotation));
  m_reversing = (record.statusFlags & kSiteReversing) != 0;
  UpdateArmAngles(rotation, record.machineValues[kSiteRotation + 1], record.machineValues[kSiteRotation + 2],
                  record.machineValues[kSiteRotation + 3], record.machineValues[kSiteRotation + 4]);
  CGeoPoint position(record.northing, record.easting, record.elevation);
  UpdatePosition(position, heading, rotation, record.machineValues[kSiteCrossSlope],
                 record.machineValues[kSiteMainSlope]);
}

// ---- Subscribers and the speed history ----

void CMachine::AddVeskMachinePositionSubscriber(VeskMachinePositionSubscriber* subscriber)
{
  CSingleLock hold(&m_subscribersLock, TRUE);
  if (std::find(m_positionSubscribers.begin(), m_positionSubscribers.end(), subscriber) == m_positionSubscribers.end())
    m_positionSubscribers.push_back(subscriber);
}

void CMachine::RemoveVeskMachinePositionSubscriber(VeskMachinePositionSubscriber* subscriber)
{
  CSingleLock hold(&m_subscribersLock, TRUE);
  const auto it = std::find(m_positionSubscribers.begin(), m_positionSubscribers.end(), subscriber);
  if (it != m_positionSubscribers.end())
    m_positionSubscribers.erase(it);
}

double CMachine::GetAverageSpeed()
{
  std::lock_guard<std::mutex> hold(m_speedHistoryLock);
  return m_averageSpeed;
}

geo_nee CMachine::GetLastDeltaPos()
{
  std::lock_guard<std::mutex> hold(m_speedHistoryLock);
  return m_lastDeltaPosition;
}

// ---- As-built settings ----

// The caller passes the settings to fill and holds m_asBuiltLock when they are the machine's
// own (the machine-file reader does), so the base takes no lock of its own here.
void CMachine::SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters)
{
  parameters.AddConfiguration(AsBuiltUpdateParameters::Configuration());
}

void CMachine::GetAsBuiltUpdateParameters(AsBuiltUpdateParameters& out)
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  if (m_asBuiltParameters)
    out = *m_asBuiltParameters;
}

void CMachine::SetAsBuiltUpdateParameters(const AsBuiltUpdateParameters& in)
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  if (m_asBuiltParameters)
    *m_asBuiltParameters = in;
}

// The UI thread switches the updates while the event thread reads them for every record.
bool CMachine::AsBuiltSurfaceUpdatesActive()
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  return m_asBuiltSurfaceUpdatesActive;
}

void CMachine::SetAsBuiltSurfaceUpdatesActive(bool active)
{
  std::lock_guard<std::mutex> hold(m_asBuiltLock);
  m_asBuiltSurfaceUpdatesActive = active;
}

// ---- As-built queries ----

CGeo7PTrans* CMachine::AsBuiltReferenceFrame()
{
  if (!HasSiteImplement(m_implement, m_noImplement))
    return nullptr;
  return &m_implement->Trans();
}

bool CMachine::AsBuiltEdgeLeft(CGeoPoint& point, bool grid)
{
  if (!HasSiteImplement(m_implement, m_noImplement))
    return false;
  return m_implement->LeftEdge(point, grid, false);
}

bool CMachine::AsBuiltEdgeRight(CGeoPoint& point, bool grid)
{
  if (!HasSiteImplement(m_implement, m_noImplement))
    return false;
  return m_implement->RightEdge(point, grid, false);
}

bool CMachine::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool)
{
  WORD shape = 0;
  {
    std::lock_guard<std::mutex> hold(m_asBuiltLock);
    const auto selected = SelectedAsBuiltConfiguration(m_asBuiltParameters);
    if (selected && selected->elevation == AsBuiltUpdateParameters::ElevationLower)
      shape = kSiteShapeLower;
    else if (selected && selected->elevation == AsBuiltUpdateParameters::ElevationHigher)
      shape = kSiteShapeHigher;
  }
  shapes.assign(1, shape);
  points.assign(2, CGeoPoint());
  if (!HasSiteImplement(m_implement, m_noImplement))
    return false;
  const bool left = AsBuiltEdgeLeft(points[0], edgeFlag);
  const bool right = AsBuiltEdgeRight(points[1], edgeFlag);
  return left && right;
}
