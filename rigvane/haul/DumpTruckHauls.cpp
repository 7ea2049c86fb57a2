// The dump truck's load and dump detection and haul accounting: the stand-still, same-area and
// zone tests, the duplicate rule, the recording of loads and dumps, the zones read from a
// design file, the durations and distances of the hauls and the short list of the last hauls.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/Controls.h"
#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/site/SiteMachineClient.h"
#include "vesk/data/VeskGuid.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/EpochTime.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <cmath>
#include <cstdio>

// RecordEvent hands this id or kDumpEventId to the site client; with the first argument fixed at
// 0, the id is what tells a load from a dump in that call.
const qelv_vesk::VeskGuid_t CDumpTruck::kLoadEventId = {
    0x31339B3A, 0xFEFE, 0x4CD1, {0xAD, 0xDF, 0x74, 0x6C, 0xBB, 0xB6, 0x7F, 0x3C}};
const qelv_vesk::VeskGuid_t CDumpTruck::kDumpEventId = {
    0x4CCD9D0D, 0x544C, 0x4C0C, {0xAD, 0xD2, 0xC8, 0x94, 0x39, 0xDD, 0x5F, 0x50}};

namespace {

// Sent with both parameters 0, so a listener learns no more than that something was recorded and
// has to ask the truck for the rest.
constexpr UINT kEventMessage = 0x802A;
// The task-region types that never count, that do not count for a dump and that do not count
// for a load.
constexpr std::uint32_t kRegionNone = 0;

// kUnsetTime is a marker and no moment in time, so a stored time goes through this test before it
// is used as the start of a cycle. The two haul duration getters return the same marker when they
// have nothing to measure from.
bool IsSet(ULONGLONG time)
{
  return time != CDumpTruck::kUnsetTime;
}

// The time from one event to a later one. A clock set back between the two puts the later one
// first: no time has passed then, where the unsigned difference would wrap into weeks.
ULONGLONG Elapsed(ULONGLONG from, ULONGLONG to)
{
  // From 3000 to 5000 gives 2000; from 5000 to 3000 gives 0.
  return to < from ? 0 : to - from;
}

// One unset coordinate is enough to make the whole point unset.
bool IsSet(CGeoPoint& point)
{
  return point.Northing() != GEO_UNSET && point.Easting() != GEO_UNSET && point.Elevation() != GEO_UNSET;
}

// The stored points are tested with IsSet before they come here, since an unset coordinate would
// enter the distance as if it were a real one.
double HorizontalDistance(CGeoPoint& a, CGeoPoint& b)
{
  return geo_horz_dist(a.Grid(), b.Grid());
}

// The order matters: IsInside is asked only about a closed outline with at least three vertices.
// An answer other than 1 counts as outside.
bool IsZone(CGeoPolyLine& zone, CGeoPoint& p)
{
  return zone.GetSize() > 2 && zone.IsClosed() && zone.IsInside(p, 0.0) == 1;
}

// `loaded` is the truck's present state, so a loaded truck is looking for a place to dump. Type 1
// therefore counts for an empty truck but not a loaded one, type 2 the other way round, type 5 for
// both and type 0 for neither.
bool RegionCounts(std::uint32_t type, bool loaded)
{
  if (type == kRegionNone)
    return false;
  if (loaded)
    return type != 1 && type != 3;
  return type != 2 && type != 4 && type != 6;
}

// Appends to `zones` and leaves what is already there; the caller passes an empty vector for each
// layer.
void ReadZones(CQJ3File& file, std::uint16_t layer, std::vector<CGeoPolyLine>& zones)
{
  const std::uint16_t count = file.NumberOfPLines(layer, 0);
  for (std::uint16_t pline = 0; pline < count; ++pline) {
    const std::uint16_t vertices = file.PLineVCount(layer, pline);
    // The same shape rule as in IsZone, so an outline that could never match is not stored.
    if (file.PLineClosed(layer, pline) != 1 || vertices <= 2)
      continue;
    std::vector<geo_nee> points;
    points.reserve(vertices);
    for (std::uint16_t v = 0; v < vertices; ++v)
      points.push_back(file.PLineNEZ(layer, pline, v));
    zones.emplace_back(points, 1);
  }
}

// The index that SetLoadDumpPolygon takes to mean the design file has no layer of that name.
constexpr std::uint16_t kNoLayer = 0xFFFF;

// The truck's check and event lines go to the machine's logger at debug level; no trace file.
Poco::Logger& HaulLog()
{
  return Poco::Logger::get("Rigvane.Machine");
}

// A distance for the trace lines: -1 where the point is unset.
double TraceDistance(CGeoPoint& from, CGeoPoint& to)
{
  return IsSet(from) ? HorizontalDistance(from, to) : -1.0;
}

const char* YesNo(bool on)
{
  return on ? "yes" : "no";
}

} // namespace

// ---- Detection tests ----

bool CDumpTruck::CheckIfTruckStandsStill(CGeoPoint* p)
{
  std::lock_guard lock(m_haulLock);
  HaulState& h = m_haul;
  const ULONGLONG now = JavaNow();
  // The distance is measured from the spot where the stand-still began, not from the previous
  // position, so slow creeping adds up. With a tolerance of 2.0 and steps of 0.5, the fourth step
  // (2.0) still counts as standing and the fifth (2.5) starts afresh. The pass that sets the spot
  // returns false even for a stopping time of 0.
  if (!IsSet(h.standStillPosition) || HorizontalDistance(h.standStillPosition, *p) > h.stoppingTolerance) {
    h.standStillPosition = *p;
    h.standStillTime = now;
    return false;
  }
  // A spot without a time does not count as standing still until the spot and its time are set
  // anew.
  if (!IsSet(h.standStillTime))
    return false;
  // The clock was set back: the stopping time counts from now (the unsigned difference would
  // count the truck as stood still at once).
  if (now < h.standStillTime)
    h.standStillTime = now;
  // With a stopping time of 10000 and a stand-still begun at 50000, this turns true at 60000, the
  // limit included.
  return now - h.standStillTime >= static_cast<ULONGLONG>(h.stoppingTimeTolerance);
}

// Compares the truck with the last spot of the event that is due next: a loaded truck with its
// last dump, an empty one with its last load. While the check is on and that spot is unset the
// answer is false, so automatic counting has to wait until the spot is known.
bool CDumpTruck::CheckIfTruckInSameArea(CGeoPoint* p)
{
  std::lock_guard lock(m_haulLock);
  HaulState& h = m_haul;
  // A check that is switched off must pass, because CheckAutomatedLoadDumpConditions needs all of
  // its tests to be true.
  if (!h.checkForSameArea)
    return true;
  // With a tolerance of 20, a loaded truck 15 from its last dump passes; an empty one at the same
  // place is measured against its last load below.
  if (IsSet(h.lastDumpPosition) && HorizontalDistance(h.lastDumpPosition, *p) <= h.loadAreaTolerance &&
      h.loaded)
    return true;
  if (IsSet(h.lastLoadPosition) && HorizontalDistance(h.lastLoadPosition, *p) <= h.loadAreaTolerance &&
      !h.loaded)
    return true;
  return false;
}

// Looks first in the zones read from the design file, then in the regions of the task assigned by
// the site client. One match in either is enough.
bool CDumpTruck::DoLoadDumpZoneCheck(CGeoPoint* p)
{
  // Copied under the lock because the regions are judged after the lock is released, and both
  // searches should use the same state.
  bool loaded = false;
  {
    std::lock_guard lock(m_haulLock);
    if (!m_haul.checkForPolygon)
      return true;
    // Comes after the switch test, so an unset position fails only while zones are being checked.
    if (!IsSet(*p))
      return false;
    loaded = m_haul.loaded;
    for (CGeoPolyLine& zone : loaded ? m_dumpZones : m_loadZones)
      if (IsZone(zone, *p))
        return true;
  }
  // The lock ended with the block above, so the calls to the site client do not hold up other
  // users of the haul state.
  CSiteMachineClient* client = CSiteMachineClient::Instance();
  if (!client)
    return false;
  const DWORD task = client->TaskGetAssigned();
  if (task == 0)
    return false;
  std::vector<CSiteMachineClient::TaskRegion> regions;
  client->MachineTaskRegions(task, regions);
  for (CSiteMachineClient::TaskRegion& region : regions)
    if (RegionCounts(static_cast<std::uint32_t>(region.m_regionType), loaded) && IsZone(region, *p))
      return true;
  return false;
}

// True means the event may be recorded, false that it looks like a repeat of the last one or that
// the sensor is not connected. The new position must be far enough from the last event, late
// enough after it and at the end of a long enough haul.
bool CDumpTruck::CheckForDuplicatedEvent(CGeoPoint* p)
{
  CPositionSensor* sensor = m_primarySensor;
  if (!sensor || !sensor->CommsConnected())
    return false;
  std::lock_guard lock(m_haulLock);
  HaulState& h = m_haul;
  // The present state names the latest event: a loaded truck was last loaded, an empty one last
  // dumped.
  CGeoPoint spot = h.loaded ? h.lastLoadPosition : h.lastDumpPosition;
  const ULONGLONG time = h.loaded ? h.lastLoadTime : h.lastDumpTime;
  // With no earlier event to compare with, nothing can be a repeat.
  if (!IsSet(spot) || time == 0)
    return true;
  const double separation = HorizontalDistance(spot, *p);
  // A haul distance of exactly 0 is taken as not measured, and the straight line from the last
  // spot stands in for it.
  const double haulDistance = h.currentHaulDistance == 0.0 ? separation : h.currentHaulDistance;
  if (separation < h.minimumLoadDumpSpotSeparation)
    return false;
  // The clock set back since the event would make the time since it wrap (or shrink): the
  // event of this run counts on the tick counter, one read from the file on the clock.
  const ULONGLONG since =
      IsSet(time) && time == h.lastEventTime ? EventClock().TickCount() - h.lastEventTick : JavaNow() - time;
  // With a minimum of 60000, an event 59999 after the last is refused and one at 60000 goes on to
  // the distance test.
  if (since < static_cast<ULONGLONG>(h.minimumHaulTrackDuration))
    return false;
  // The fraction of the minimum is dropped: a minimum of 50.7 becomes 50, so a haul of 50.2
  // passes.
  return std::trunc(h.minimumHaulTrackDistance) <= haulDistance;
}

bool CDumpTruck::CheckAutomatedLoadDumpConditions()
{
  CPositionSensor* sensor = m_primarySensor;
  // The placeholder sensor is a real object, so the null test alone would let it through.
  if (!sensor || sensor == m_noPositionSensor)
    return false;
  CString reason;
  if (!sensor->PositionDataValid(reason, true))
    return false;
  CGeoPoint p;
  sensor->GetPosition(p);
  // All four tests run on every pass that gets here instead of stopping at the first false.
  // CheckIfTruckStandsStill has to see each position to keep its spot and time current, and the
  // trace line shows every result.
  const bool standsStill = CheckIfTruckStandsStill(&p);
  const bool sameArea = CheckIfTruckInSameArea(&p);
  const bool inZone = DoLoadDumpZoneCheck(&p);
  const bool autoCount = CheckForAutoHaulCount();
  Poco::Logger& log = HaulLog();
  // The line is built only when it will be written; the lock keeps its distances and loaded state
  // from one moment.
  if (log.debug()) {
    std::lock_guard lock(m_haulLock);
    HaulState& h = m_haul;
    SYSTEMTIME utc{};
    _javatime2systemtime(JavaNow(), &utc);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "%02i:%02i:%02i, %s, %.03f, %.03f, %.03f, %.03f, %.03f, %.03f, auto %s, still %s, area %s, zone %s",
        utc.wHour, utc.wMinute, utc.wSecond, h.loaded ? "CheckForDump" : "CheckForLoad", p.Northing(),
        p.Easting(), p.Elevation(), TraceDistance(h.lastDumpPosition, p),
        TraceDistance(h.lastLoadPosition, p), TraceDistance(h.standStillPosition, p), YesNo(autoCount),
        YesNo(standsStill), YesNo(sameArea), YesNo(inZone));
    log.debug(line);
  }
  return autoCount && standsStill && sameArea && inZone;
}

// ---- The question and the logging hook ----

CString CDumpTruck::ConfirmLoadDumpMsg()
{
  return L"You are about to log a load/dump event.\r\nAre you sure you want to do this?";
}

int CDumpTruck::AskOnMainWindow(const CString& text, UINT style, DWORD timeout)
{
  return V21MessageBox(nullptr, text, style, AfxGetMainWnd(), timeout);
}

// Both functions have to be set before a question is asked. A question already posted keeps the
// asker and timeout it was posted with.
void CDumpTruck::SetQuestionSeams(UiPoster post, Asker ask, DWORD timeout)
{
  std::lock_guard lock(m_haulLock);
  m_postToUi = std::move(post);
  m_ask = std::move(ask);
  m_questionTimeout = timeout;
}

// Returns a copy, so the caller can run it without holding the lock.
CDumpTruck::UiPoster CDumpTruck::QuestionPoster()
{
  std::lock_guard lock(m_haulLock);
  return m_postToUi;
}

CDumpTruck::Asker CDumpTruck::QuestionAsker()
{
  std::lock_guard lock(m_haulLock);
  return m_ask;
}

DWORD CDumpTruck::QuestionTimeout()
{
  std::lock_guard lock(m_haulLock);
  return m_questionTimeout;
}

// Stays true after the user has answered, until the next logging pass has acted on the answer.
bool CDumpTruck::ConfirmationOpen()
{
  std::lock_guard lock(m_haulLock);
  return m_haul.confirmationOpen;
}

// Each call first acts on a waiting answer or, if there is none, asks a question when a load or
// dump seems due. After that it decides whether the position is logged. The question is answered
// on another thread, so its result arrives through m_pendingAnswer in a later call.
bool CDumpTruck::CheckVeskLoggingConditions(const qelv_vesk::VeskMachinePosition& current,
                                            const qelv_vesk::VeskMachinePosition& last, bool& storeAsLast)
{
  storeAsLast = true;
  CGeoPoint p;
  if (CPositionSensor* sensor = m_primarySensor)
    sensor->GetPosition(p);

  // The answer the UI thread left since the last pass.
  int answer = 0;
  {
    // Read and cleared in one hold of the lock, so an answer is acted on once.
    std::lock_guard lock(m_haulLock);
    answer = m_pendingAnswer;
    m_pendingAnswer = 0;
  }
  // A pass that handles an answer does not test for a new question.
  if (answer != 0) {
    if (answer == IDNO) {
      // Another full stopping time before the truck is asked again.
      std::lock_guard lock(m_haulLock);
      // Moving the spot and time to now makes CheckIfTruckStandsStill count from zero again.
      m_haul.standStillPosition = p;
      m_haul.standStillTime = JavaNow();
    } else if (IsLoaded()) {
      // Any answer but IDNO ends here or in the branch below. Without force, RecordEvent applies
      // the duplicate test again at the truck's present position, so a confirmed event can still
      // be refused.
      SendEventLoadOff(true, false);
    } else {
      SendEventLoadOn(true, false);
    }
    std::lock_guard lock(m_haulLock);
    // Cleared after the event is recorded, so ConfirmationOpen does not report the question closed
    // before its answer has taken effect.
    m_haul.confirmationOpen = false;
  } else if (CheckAutomatedLoadDumpConditions() && CheckForDuplicatedEvent(&p)) {
    UiPoster post;
    Asker ask;
    DWORD timeout = 0;
    {
      std::lock_guard lock(m_haulLock);
      // One question at a time. The functions are copied under the lock and run after it is
      // released, because the user may take long to answer and the posted code takes this lock
      // itself.
      if (!m_haul.confirmationOpen && m_postToUi && m_ask) {
        m_haul.confirmationOpen = true;
        post = m_postToUi;
        ask = m_ask;
        timeout = m_questionTimeout;
      }
    }
    if (post) {
      // The question waits for the user on the UI thread; the event thread goes on.
      const bool taken = post([this, alive = std::weak_ptr<int>(m_alive), ask, timeout] {
        const int result = ask(ConfirmLoadDumpMsg(), kQuestionStyle, timeout);
        // The question can outlast the truck. The weak pointer expires with m_alive, and a late
        // answer is then dropped before the lock or the answer field is touched.
        if (alive.expired())
          return;
        std::lock_guard lock(m_haulLock);
        // Zero in m_pendingAnswer already means that no answer is waiting, so a result of 0 is
        // stored as IDOK and counts as a yes.
        m_pendingAnswer = result == 0 ? IDOK : result;
      });
      // A question nobody took is not open: a later pass asks again.
      if (!taken) {
        std::lock_guard lock(m_haulLock);
        m_haul.confirmationOpen = false;
      }
    }
  }

  {
    std::lock_guard lock(m_haulLock);
    HaulState& h = m_haul;
    // A recorded event forces one position to be logged, past the base class's own conditions.
    // Clearing the flag keeps it to one.
    if (h.eventJustRecorded) {
      h.eventJustRecorded = false;
      return true;
    }
    CGeoPoint sensorPosition(current.northing, current.easting, current.elevation);
    CGeoPoint poi(current.poiNorthing, current.poiEasting, current.poiElevation);
    // The truck has left the last logged position once it is at least the stopping tolerance away.
    // With a tolerance of 5.0, exactly 5.0 is enough here, while CheckIfTruckStandsStill still
    // takes 5.0 as standing.
    if (!h.newPositionLogged && IsSet(h.lastLoggedPosition) && IsSet(sensorPosition) && IsSet(poi) &&
        HorizontalDistance(poi, h.lastLoggedPosition) >= h.stoppingTolerance) {
      h.newHaulStart = false;
      h.newPositionLogged = true;
    }
  }
  return CMachine::CheckVeskLoggingConditions(current, last, storeAsLast);
}

// ---- Recording ----

bool CDumpTruck::SendEventLoadOn(bool, bool force)
{
  // The first argument is ignored; only `force` has an effect.
  return RecordEvent(true, force);
}
bool CDumpTruck::SendEventLoadOff(bool, bool force)
{
  return RecordEvent(false, force);
}

// Both kinds of event are recorded here, whether from the menu or a confirmed question. A refusal
// comes before any state is changed.
bool CDumpTruck::RecordEvent(bool load, bool force)
{
  CPositionSensor* sensor = m_primarySensor;
  if (!sensor)
    return false;
  CGeoPoint p;
  sensor->GetPosition(p);
  if (!force && !CheckForDuplicatedEvent(&p))
    return false;
  {
    std::lock_guard lock(m_haulLock);
    m_haul.newPositionLogged = true;
    m_haul.newHaulStart = true;
  }
  // The haul state still shows the previous event at this point. Without a site client the event
  // is recorded on the truck all the same.
  if (CSiteMachineClient* client = CSiteMachineClient::Instance())
    client->SendEvent(0, load ? kLoadEventId : kDumpEventId);
  int count = 0;
  {
    std::lock_guard lock(m_haulLock);
    HaulState& h = m_haul;
    h.loaded = load;
    // Makes the next CheckVeskLoggingConditions log a position.
    h.eventJustRecorded = true;
    const ULONGLONG now = JavaNow();
    // The same `now` goes into the load or dump time below. CheckForDuplicatedEvent compares the
    // two to recognise an event of this run, whose age it can then take from the tick counter.
    h.lastEventTime = now;
    h.lastEventTick = EventClock().TickCount();
    if (load) {
      h.lastLoadPosition = p;
      // The cycle must be worked out before lastLoadTime is overwritten: loads at 100000 and
      // 700000 give 600000. The first load has no cycle.
      if (IsSet(h.lastLoadTime))
        h.lastLoadLoadCycle = Elapsed(h.lastLoadTime, now);
      h.lastLoadTime = now;
      if (IsSet(h.lastDumpTime))
        h.lastDumpLoadCycle = static_cast<DWORD>(Elapsed(h.lastDumpTime, h.lastLoadTime));
      // Set once and then kept, as the start for GetTotalHaulDuration.
      if (!IsSet(h.firstLoadTime))
        h.firstLoadTime = h.lastLoadTime;
      // Loads are counted and dumps are not. The copy lets the sensor be told after the lock is
      // released.
      count = ++h.loadCount;
    } else {
      h.lastDumpPosition = p;
      // As with loads, the old dump time is needed before it is replaced.
      if (IsSet(h.lastDumpTime))
        h.lastDumpDumpCycle = Elapsed(h.lastDumpTime, now);
      h.lastDumpTime = now;
      if (IsSet(h.lastLoadTime))
        h.lastLoadDumpCycle = static_cast<DWORD>(Elapsed(h.lastLoadTime, h.lastDumpTime));
    }
  }
  Poco::Logger& log = HaulLog();
  if (log.debug()) {
    std::lock_guard lock(m_haulLock);
    const HaulState& h = m_haul;
    SYSTEMTIME utc{};
    _javatime2systemtime(JavaNow(), &utc);
    char line[300];
    std::snprintf(line, sizeof line, "%02i:%02i:%02i , %s , %.03f , %.03f , %.03f , %.03f , %.03f , %u , %u",
                  utc.wHour, utc.wMinute, utc.wSecond, load ? "Load" : "Dump", p.Northing(), p.Easting(),
                  p.Elevation(), h.lastLoadDumpDistance, h.lastDumpLoadDistance, h.lastLoadDumpCycle,
                  h.lastDumpLoadCycle);
    log.debug(line);
  }
  // Sent when the state is complete and the lock free, so a listener that asks the truck finds the
  // new event.
  NotifyAll(kEventMessage, 0, 0);
  if (load)
    sensor->UpdateHaulCounts(count);
  return true;
}

// ---- Durations and distances ----

ULONGLONG CDumpTruck::GetCurrHaulDuration()
{
  std::lock_guard lock(m_haulLock);
  // The running haul began with the latest event, which the loaded state picks out.
  const ULONGLONG reference = m_haul.loaded ? m_haul.lastLoadTime : m_haul.lastDumpTime;
  if (!IsSet(reference))
    return kUnsetTime;
  return Elapsed(reference, JavaNow());
}

ULONGLONG CDumpTruck::GetTotalHaulDuration()
{
  std::lock_guard lock(m_haulLock);
  const ULONGLONG reference = m_haul.loaded ? m_haul.lastLoadTime : m_haul.lastDumpTime;
  if (!IsSet(reference) || !IsSet(m_haul.firstLoadTime))
    return kUnsetTime;
  // Ends at the latest event and not at the present time: a first load at 1000 and a last dump at
  // 9000 give 8000 however long ago that was.
  return Elapsed(m_haul.firstLoadTime, reference);
}

bool CDumpTruck::UpdateTravelledDistances(double distance)
{
  std::lock_guard lock(m_haulLock);
  // The loaded state must already be that of the event ending the leg: a truck that has just been
  // loaded finished the way from dump to load.
  if (m_haul.loaded)
    m_haul.lastDumpLoadDistance = distance;
  else
    m_haul.lastLoadDumpDistance = distance;
  // `distance` has to be the length of one leg, since a running total would be added again each
  // time.
  m_haul.totalHaulDistance += distance;
  return true;
}

// ---- Zones ----

bool CDumpTruck::SetLoadDumpPolygon(CQJ3File* file)
{
  if (!file)
    return false;
  // The file is read into local lists first, so the lock is held just for the swap and a zone
  // check never sees half-read zones.
  std::vector<CGeoPolyLine> dump;
  std::vector<CGeoPolyLine> load;
  const std::uint16_t dumpLayer = file->NamedLayerIndex(L"DUMP");
  const std::uint16_t loadLayer = file->NamedLayerIndex(L"LOAD");
  if (dumpLayer != kNoLayer)
    ReadZones(*file, dumpLayer, dump);
  if (loadLayer != kNoLayer)
    ReadZones(*file, loadLayer, load);
  std::lock_guard lock(m_haulLock);
  // Both lists are replaced even when a layer is absent, so a file with neither layer clears the
  // zones. A null file leaves them as they were.
  m_dumpZones = std::move(dump);
  m_loadZones = std::move(load);
  // Tells that a layer was found, not that it held a usable zone.
  return dumpLayer != kNoLayer || loadLayer != kNoLayer;
}

std::vector<CGeoPolyLine> CDumpTruck::LoadZones()
{
  std::lock_guard lock(m_haulLock);
  return m_loadZones;
}

std::vector<CGeoPolyLine> CDumpTruck::DumpZones()
{
  std::lock_guard lock(m_haulLock);
  return m_dumpZones;
}

// ---- Haul list ----

bool CDumpTruck::AddToHaulList(const CString& name, double distance)
{
  // Asked for before the lock is taken, so the site client is not called while the haul state is
  // held.
  CString material;
  if (CSiteMachineClient* client = CSiteMachineClient::Instance())
    material = client->MachineMaterial();
  std::lock_guard lock(m_haulLock);
  const HaulState& h = m_haul;
  // Hides just the previous haul; older ones keep the visibility they have.
  if (!h.showAllHaulTracks && !m_haulList.empty())
    m_haulList.back().visible = false;
  HaulItem item;
  item.full = name.Left(5) != L"DUMP_";
  item.name = name;
  item.distance = distance;
  // Expects the event that ended the haul to be recorded already: if the truck is now loaded, the
  // haul ran from the last dump to the last load.
  item.duration = static_cast<DWORD>(h.loaded ? Elapsed(h.lastDumpTime, h.lastLoadTime)
                                              : Elapsed(h.lastLoadTime, h.lastDumpTime));
  item.material = material;
  item.visible = true;
  m_haulList.push_back(item);
  // The oldest haul goes first. Every index then moves down by one, so an index for
  // SetHaulListVisibility must come from the current list.
  while (m_haulList.size() > kHaulListLength)
    m_haulList.erase(m_haulList.begin());
  return true;
}

bool CDumpTruck::GetHaulList(std::vector<HaulItem>& out)
{
  std::lock_guard lock(m_haulLock);
  out = m_haulList;
  return true;
}

void CDumpTruck::SetHaulListVisibility(int index, bool visible)
{
  std::lock_guard lock(m_haulLock);
  // An index outside the list is ignored.
  if (index >= 0 && index < static_cast<int>(m_haulList.size()))
    m_haulList[static_cast<size_t>(index)].visible = visible;
}
