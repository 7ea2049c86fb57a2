// The automatic topo survey: shots taken on the machine's event thread, filtered and written into
// the design file on the storage thread.
#include "rigvane/dialogs/AutoTopoSurvey.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "platform/mfc/WinThread.h"
#include "project/QJ3File.h"
#include "rigvane/machine/Machine.h"
#include "zentha/EpochTime.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <cmath>
#include <exception>
#include <string>

namespace {

constexpr UINT kStoreThreadStack = 64 * 1024;
// The time filter's period falls short of the interval by this much, so a shot that arrives
// slightly early in the next period still passes.
constexpr std::uint64_t kPeriodShortfallMs = 100;
// The result of FindClosestPoint that the filters treat as "no point found".
constexpr std::uint32_t kNoPoint = 0xFFFFFFFFu;
// Search kinds for FindClosestPoint: the distance filter, which compares horizontal distances,
// passes the first; the elevation filter, whose radius is a slope distance, passes the second.
constexpr int kPlanSearch = 0;
constexpr int kSpaceSearch = 1;

Poco::Logger& SurveyLog()
{
  return Poco::Logger::get("Rigvane.AutoTopoSurvey");
}

} // namespace

CCriticalSection CAutoTopoSurvey::s_topoLock;

CAutoTopoSurvey::CAutoTopoSurvey()
    : m_now([] { return static_cast<std::uint64_t>(_currentjavatime()); }),
      m_lingerEnd(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// Stop joins the storage thread, which uses this object and waits on the event, so the handle may
// be closed only afterwards.
CAutoTopoSurvey::~CAutoTopoSurvey()
{
  Stop();
  if (m_lingerEnd)
    ::CloseHandle(m_lingerEnd);
}

void CAutoTopoSurvey::SetClock(std::function<std::uint64_t()> now)
{
  CSingleLock hold(&s_topoLock, TRUE);
  if (now)
    m_now = std::move(now);
}

bool CAutoTopoSurvey::Start()
{
  return StartKeepingCount(false);
}

// Start and Resume share this; they differ only in whether the stored count goes back to zero. On
// false the run state is left as it was.
bool CAutoTopoSurvey::StartKeepingCount(bool keepCount)
{
  // Start has no lock of its own in its callers' eyes; the re-entrant lock taken here costs them
  // nothing and keeps a direct caller's start from meeting a DoSurvey half-way.
  CSingleLock hold(&s_topoLock, TRUE);
  // No site: nothing could be stored, so the survey is not started and nothing changes.
  if (!m_machine || !m_site || m_layer.load() == kNoLayer || !m_machine->CanDoAutoTopoSurvey())
    return false;

  const std::uint16_t layer = Layer();
  bool haveNewest = false;
  geo_nee newest{};
  {
    // The file is locked before the filter state, the same order as in Survey; the reverse could
    // deadlock with the storage thread.
    CQJ3File::Lock fileHold(*m_site);
    if (layer < m_site->NumberOfLayers()) {
      const std::uint32_t count = m_site->NumberOfPoints(layer, 1);
      if (count > 0) {
        // The newest point in the file seeds the distance filter, so a restart on the same spot
        // does not store a second point beside it.
        newest = m_site->PointNEZ(layer, count - 1);
        haveNewest = true;
      }
    }
    std::lock_guard<std::mutex> filter(m_filterLock);
    if (m_mode.load() == TopoModeTime)
      m_nextTime = m_now();
    if (haveNewest)
      m_lastPosition = newest;
    // Lets the elevation filter pass the first shot of a run whatever its height.
    m_firstShotPending = true;
  }
  if (!keepCount)
    m_storedCount.store(0);
  m_runState.store(kRunning);
  return true;
}

// The event only cuts the linger short; a batch being written is finished first. The wait happens
// while the caller holds s_topoLock, so nothing the storage thread calls may take that lock.
void CAutoTopoSurvey::JoinStoreThread()
{
  if (!m_storeThread)
    return;
  ::SetEvent(m_lingerEnd);
  ::WaitForSingleObject(m_storeThread->m_hThread, INFINITE);
  // Auto-delete is off for this thread, so the object and its handle stay valid up to this delete.
  delete m_storeThread;
  m_storeThread = nullptr;
}

// The batch already handed to the storage thread is still written, but shots waiting in the active
// buffer are discarded. The join must come first: until then the thread owns the other buffer and
// may still log points, which have to precede EndTopoLog.
void CAutoTopoSurvey::Stop()
{
  CSingleLock hold(&s_topoLock, TRUE);
  JoinStoreThread();
  m_buffers[0].clear();
  m_buffers[1].clear();
  m_runState.store(kStopped);
  if (ICutSheetLogging* logger = m_logger.load())
    logger->EndTopoLog();
}

void CAutoTopoSurvey::Pause()
{
  CSingleLock hold(&s_topoLock, TRUE);
  Stop();
  // Set after Stop, which itself writes kStopped.
  m_runState.store(kPaused);
}

void CAutoTopoSurvey::Resume()
{
  CSingleLock hold(&s_topoLock, TRUE);
  // If the start is refused, a paused survey stays paused and can be resumed later.
  if (m_runState.load() != kStopped)
    StartKeepingCount(true);
}

void CAutoTopoSurvey::SetSurvey(AutoTopoSurveyType type, AutoTopoSurveyMode mode)
{
  m_type.store(type);
  m_mode.store(mode);
}

void CAutoTopoSurvey::SetPositionCheck(bool on)
{
  CSingleLock hold(&s_topoLock, TRUE);
  m_positionCheck = on;
}

void CAutoTopoSurvey::SetElevationOffset(double metres)
{
  CSingleLock hold(&s_topoLock, TRUE);
  m_elevationOffset = metres;
}

void CAutoTopoSurvey::SetPointsDescription(const CString& description)
{
  CSingleLock hold(&s_topoLock, TRUE);
  m_pointsDescription = description;
}

void CAutoTopoSurvey::SetExtendedCodeFormat(const CString& format)
{
  CSingleLock hold(&s_topoLock, TRUE);
  m_extendedCodeFormat = format;
}

// The codes are copied, so the caller keeps its vector. Null leaves the current codes in place.
void CAutoTopoSurvey::SetExtendedCodes(std::vector<CString>* codes)
{
  if (!codes)
    return;
  CSingleLock hold(&s_topoLock, TRUE);
  m_extendedCodes = *codes;
}

void CAutoTopoSurvey::SetLayer(int layer)
{
  m_layer.store(layer);
}

void CAutoTopoSurvey::SetCSLogInstance(ICutSheetLogging* logger)
{
  m_logger.store(logger);
}

void CAutoTopoSurvey::SetSite(CQJ3File* site)
{
  CSingleLock hold(&s_topoLock, TRUE);
  // Read before Stop clears it. Stop also joins the storage thread, which reads m_site without
  // s_topoLock. The restart counts from zero, and with a null site it is refused and the survey
  // stays stopped.
  const bool wasRunning = IsRunning();
  Stop();
  m_site = site;
  if (wasRunning)
    Start();
}

void CAutoTopoSurvey::SetMachine(CMachine* machine)
{
  CSingleLock hold(&s_topoLock, TRUE);
  const bool wasRunning = IsRunning();
  Stop();
  m_machine = machine;
  if (wasRunning)
    Start();
}

// Only signals; the ended thread is joined by the next Store or by Stop.
void CAutoTopoSurvey::EndStoreLinger()
{
  CSingleLock hold(&s_topoLock, TRUE);
  if (m_storeThread)
    ::SetEvent(m_lingerEnd);
}

std::size_t CAutoTopoSurvey::WaitingShots() const
{
  CSingleLock hold(&s_topoLock, TRUE);
  return m_buffers[m_activeBuffer].size();
}

bool CAutoTopoSurvey::StoreThreadRunning() const
{
  CSingleLock hold(&s_topoLock, TRUE);
  DWORD code = 0;
  // The pointer outlives the thread until it is joined, so the exit code decides. The thread
  // returns 0, which cannot be mistaken for STILL_ACTIVE.
  return m_storeThread && ::GetExitCodeThread(m_storeThread->m_hThread, &code) && code == STILL_ACTIVE;
}

void CAutoTopoSurvey::DoSurvey()
{
  CSingleLock hold(&s_topoLock, TRUE);
  if (!IsRunning())
    return;
  TopoItem item;
  if (TakeShot(item))
    Store(item);
}

bool CAutoTopoSurvey::TakeShot(TopoItem& item)
{
  CSingleLock hold(&s_topoLock, TRUE);
  if (!m_machine)
    return false;
  CPositionSensor* primary = m_machine->PrimarySensor();
  if (!primary || !primary->PositionDataValid(m_checkText, m_positionCheck))
    return false;
  if (!m_machine->GetTopoPoints(item.points) || item.points.empty())
    return false;

  // Stamped when the shot is taken, so the time filter is not affected by how long the shot waits
  // for the storage thread.
  item.time = m_now();
  item.description = m_pointsDescription;
  item.layer = Layer();
  item.extendedCodeFormat = m_extendedCodeFormat;
  item.extendedCodes = m_extendedCodes;
  if (CNavigationData* navigation = m_machine->GetNavigationDataFront())
    navigation->GetNavigationDetails(item.navigationDetails);

  // Polyline shots keep flags of 0, since only a vertex position is written for them.
  if (m_type.load() != TopoSurveyPolyline) {
    item.flags = kTopoFlags;
    const CString sensorType = primary->GetSensorType();
    if (sensorType == CTotalStation::StaticIdentifier())
      item.flags |= kTotalStationFlag;
    else if (sensorType == CGPS::StaticIdentifier())
      item.flags |= kGnssFlag;
  }
  // The offset is taken off: a setting of 1.5 adjusts each point by -1.5.
  for (CGeoPoint& point : item.points)
    point.AdjustGridElevation(-m_elevationOffset);
  return true;
}

// Queues the shot, then hands the whole active buffer to a new storage thread unless one is still
// running. Shots that arrive during its batch or linger are thus written together by the next
// thread.
void CAutoTopoSurvey::Store(const TopoItem& item)
{
  // DoSurvey holds s_topoLock.
  std::vector<TopoItem>& active = m_buffers[m_activeBuffer];
  // When the buffer is full the new shot is dropped and the older ones are kept.
  if (active.size() < kMaxWaitingShots)
    active.push_back(item);

  if (m_storeThread) {
    DWORD code = 0;
    if (::GetExitCodeThread(m_storeThread->m_hThread, &code) && code == STILL_ACTIVE)
      return; // the shot waits in the active buffer
    JoinStoreThread();
  }

  // With buffer 0 active, the flip makes 1 active and the thread finds its batch at 1 ^ 1 = 0. The
  // new active buffer is empty, because the previous thread cleared it. The linger event is reset
  // as well, since the last join left it set and the new thread would not linger.
  m_activeBuffer ^= 1;
  ::ResetEvent(m_lingerEnd);
  // Started suspended so that auto-delete is off and the pointer stored before the thread can run
  // and end.
  CWinThread* thread = AfxBeginThread(StoreThreadProc, this, THREAD_PRIORITY_BELOW_NORMAL, kStoreThreadStack,
                                      CREATE_SUSPENDED);
  if (!thread) {
    // The shots stay in the active buffer for the next Store to hand over.
    m_activeBuffer ^= 1;
    return;
  }
  thread->m_bAutoDelete = FALSE;
  m_storeThread = thread;
  thread->ResumeThread();
}

UINT CAutoTopoSurvey::StoreThreadProc(LPVOID param)
{
  auto* survey = static_cast<CAutoTopoSurvey*>(param);
  // The buffer that is not active is this thread's alone while it lives.
  std::vector<TopoItem>& batch = survey->m_buffers[survey->m_activeBuffer ^ 1];
  for (TopoItem& item : batch) {
    // Caught for each shot, so one that fails does not take the rest of the batch with it.
    try {
      survey->Survey(item, false);
    } catch (const std::exception& e) {
      SurveyLog().error(std::string("a shot could not be stored: ") + e.what());
    } catch (...) {
      SurveyLog().error("a shot could not be stored");
    }
  }
  // Cleared before the linger, so the buffer is empty when the next flip makes it active.
  batch.clear();
  ::WaitForSingleObject(survey->m_lingerEnd, survey->m_storeLingerMs.load());
  return 0;
}

// Returns 1 for a point the search may consider and 0 for a deleted one.
int CAutoTopoSurvey::AutoTopoFilter(std::uint32_t point, void* param)
{
  auto* survey = static_cast<CAutoTopoSurvey*>(param);
  return (survey->m_site->PointFlags(survey->Layer(), point) & kDeletedFlag) ? 0 : 1;
}

// Writes one shot if the filter for the current type and mode keeps it; force skips type, mode and
// filters. Only the shot's first point is tested, but all of its points are stored.
void CAutoTopoSurvey::Survey(TopoItem& item, bool force)
{
  CQJ3File* site = m_site;
  if (!site) {
    std::lock_guard<std::mutex> filter(m_filterLock);
    m_firstShotPending = false;
    return;
  }
  CQJ3File::Lock fileHold(*site);
  std::lock_guard<std::mutex> filter(m_filterLock);
  // Clears the flag on every way out, including an exception, so only one shot per start counts as
  // the first even if it is not stored. Declared after the locks, it is destroyed while they are
  // still held.
  struct ClearFirstShot {
    bool& pending;
    ~ClearFirstShot() { pending = false; }
  } clearFirstShot{m_firstShotPending};

  const std::uint16_t layer = Layer();
  if (item.points.empty() || layer >= site->NumberOfLayers())
    return;
  const geo_nee p = item.points.front().Grid();

  if (!force) {
    const AutoTopoSurveyType type = m_type.load();
    const AutoTopoSurveyMode mode = m_mode.load();
    if (type == TopoSurveyPolyline) {
      if (mode == TopoModeDistance && SurveyPolylineByDistance(p)) {
        site->AddPLineVertex(layer, Polyline(), p, 0.0);
        ++m_storedCount;
      }
      return;
    }
    if (type != TopoSurveyPoints)
      return;
    bool keep = false;
    switch (mode) {
    case TopoModeDistance:
      keep = SurveyPointsByDistance(p);
      break;
    case TopoModeElevation:
      keep = m_firstShotPending || SurveyPointsByElevation(p);
      break;
    case TopoModeTime:
      keep = SurveyPointsByTime(item.time);
      break;
    default:
      break;
    }
    if (!keep)
      return;
  }

  if (!item.extendedCodes.empty())
    item.flags |= kExtendedCodesFlag;
  if (!item.extendedCodeFormat.IsEmpty())
    item.flags |= kCodeFormatFlag;

  ICutSheetLogging* logger = m_logger.load();
  for (CGeoPoint& point : item.points) {
    // Stays empty when naming is off or the file offers no next name.
    CString name;
    if (m_namePoints.load())
      if (const wchar_t* next = site->NextPtName(layer))
        name = next;
    site->AddPoint(name.GetString(), item.description.GetString(), point, layer, item.flags, item.time,
                   kAutoTopoSource, item.extendedCodeFormat.GetString(),
                   item.extendedCodes.empty() ? nullptr : &item.extendedCodes);
    if (m_machine)
      m_machine->SendTopoPoint();
    if (logger)
      logger->LogTopoPoint(item, name, CString(site->LayerName(layer)));
  }
  // Counts shots, not points: a shot with two points adds one.
  ++m_storedCount;
}

// Normally compares with the last kept position: with a minimum of 1.0, a shot 0.8 away is refused
// and one exactly 1.0 away is kept. With m_checkAllPoints it searches the layer for a near point
// that is not deleted, and keeps the shot if there is none. The first point of an empty layer
// always passes.
bool CAutoTopoSurvey::SurveyPointsByDistance(const geo_nee& p)
{
  const std::uint16_t layer = Layer();
  const double minimum = m_minimumDistance.load();
  if (m_site->NumberOfPoints(layer, 1) == 0) {
    m_lastPosition = p;
    return true;
  }
  if (m_checkAllPoints.load()) {
    const std::uint32_t closest =
        m_site->FindClosestPoint(layer, p, minimum, AutoTopoFilter, this, kPlanSearch);
    if (closest != kNoPoint)
      return geo_horz_dist(m_site->PointNEZ(layer, closest), p) > minimum;
    m_lastPosition = p;
    return true;
  }
  if (geo_horz_dist(m_lastPosition, p) < minimum)
    return false;
  m_lastPosition = p;
  return true;
}

bool CAutoTopoSurvey::SurveyPointsByElevation(const geo_nee& p)
{
  const std::uint16_t layer = Layer();
  const std::uint32_t count = m_site->NumberOfPoints(layer, 1);
  if (count == 0)
    return true;
  geo_nee reference = m_site->PointNEZ(layer, count - 1);
  if (m_checkAllPoints.load()) {
    // The newest point's distance is the search radius, so only a point at least as near can
    // replace it as the reference; if none is found, the newest stays.
    const double radius = geo_slope_dist(reference, p);
    const std::uint32_t closest =
        m_site->FindClosestPoint(layer, p, radius, AutoTopoFilter, this, kSpaceSearch);
    if (closest != kNoPoint)
      reference = m_site->PointNEZ(layer, closest);
  }
  // Rise and fall count alike: with 0.1 and a reference at 10.00, heights of 10.15 and 9.85 pass
  // and 10.05 does not.
  return std::fabs(geo_vert_dist(reference, p)) > m_minimumElevation.load();
}

// With an interval of 10 s, a shot kept at 50,000 ms sets the next time to 59,900, so one at
// 59,950 passes and one at 59,900 does not. The period runs from the kept shot, so a long gap is
// not followed by a burst of catch-up shots.
bool CAutoTopoSurvey::SurveyPointsByTime(std::uint64_t now)
{
  if (now <= m_nextTime)
    return false;
  // The interval in milliseconds is taken in 64 bits: in 32 an interval above 4,294,967 s would
  // wrap to a short period.
  m_nextTime = now + static_cast<std::uint64_t>(m_interval.load()) * 1000u - kPeriodShortfallMs;
  return true;
}

bool CAutoTopoSurvey::SurveyPolylineByDistance(const geo_nee& p)
{
  const std::uint16_t layer = Layer();
  const std::uint16_t polyline = Polyline();
  if (polyline >= m_site->NumberOfPLines(layer, 1))
    return false; // no such polyline: nothing to add vertices to
  const std::uint16_t vertices = m_site->PLineVCount(layer, polyline);
  // An empty polyline takes its first vertex anywhere.
  if (vertices == 0)
    return true;
  // Measured from the last vertex in the file, not from m_lastPosition, and strictly: a shot
  // exactly at the minimum distance is refused.
  return geo_horz_dist(m_site->PLineNEZ(layer, polyline, vertices - 1), p) > m_minimumDistance.load();
}
