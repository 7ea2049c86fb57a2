// The run thread of a query object: one thread per run, which enters COM, queries each selected
// machine's recorded states with the pages' filters and hands them to the object's hooks.
#include "nimqext/RunThread.h"

#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloServer.h"
#include "nimqext/AreaFilter.h"
#include "nimqext/HostErrors.h"
#include "nimqext/HostText.h"
#include "nimqext/QueryObject.h"
#include "platform/com/Com.h"

#include <exception>
#include <memory>
#include <system_error>

namespace nimq_ext {

namespace {

// A filter-flag pair as the query library takes it: the bits looked at, and the values they
// must have (required bits set, excluded bits clear; a bit both required and excluded must be
// clear).
struct FlagFilter {
  std::uint32_t mask;
  std::uint32_t match;
};

FlagFilter FlagFilterOf(std::uint32_t required, std::uint32_t excluded)
{
  return {required | excluded, required & ~excluded};
}

} // namespace

RunThread::RunThread(QueryObject& owner) : m_owner(owner) {}

RunThread::~RunThread()
{
  CancelAndJoin();
}

void RunThread::CancelLocked()
{
  m_cancelled = true;
  m_owner.m_runState = kRunCancelled;
  if (m_query)
    m_query->Cancel();
}

void RunThread::CancelAndJoin()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running && m_threadId == std::this_thread::get_id()) {
      // A hook cannot wait for its own thread: the run ends after it, as Abort from a hook does.
      m_endAfterHook = true;
      return;
    }
    if (m_running)
      CancelLocked();
  }
  if (m_thread.joinable())
    m_thread.join();
}

bool RunThread::Start()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running)
      return false;
  }
  // The thread of the last run has set its state for the last time; it only has to end.
  if (m_thread.joinable())
    m_thread.join();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = true;
    m_cancelled = false;
    m_endAfterHook = false;
    m_query = nullptr;
  }
  m_owner.m_runState = kRunRunning;
  m_owner.m_resultsDelivered = 0;
  m_owner.m_currentMachine = -1;
  try {
    m_thread = std::thread(&RunThread::Run, this);
  } catch (const std::system_error& e) {
    HostLog().error(std::string("query run: the run thread could not be started: ") + e.what());
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = false;
    m_owner.m_runState = kRunIdle;
    m_changed.notify_all();
    return false;
  }
  return true;
}

bool RunThread::Abort()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_running)
    return false;
  if (m_threadId == std::this_thread::get_id()) {
    // From a hook: the run ends once the hook returns, and it was not the user's cancel.
    m_endAfterHook = true;
    return true;
  }
  CancelLocked();
  return true;
}

bool RunThread::Running() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_running;
}

bool RunThread::WaitIdle(std::chrono::milliseconds limit)
{
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, limit, [this] { return !m_running; });
}

bool RunThread::OnRunThread() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_running && m_threadId == std::this_thread::get_id();
}

bool RunThread::Ending() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_cancelled || m_endAfterHook;
}

bool RunThread::RunMachine(int index)
{
  QueryObject& q = m_owner;
  const std::uint32_t machineId = q.m_selectedMachines[static_cast<std::size_t>(index)].GetId();
  q.m_currentMachine = index;
  q.OnExecute_PreServerExecute(index);
  if (Ending())
    return false;

  // The machine object in force at the end of the period names the points asked for; a machine
  // without one is asked with no list, and its records then carry the points they offer.
  std::vector<Nimbrel::cPointOfInterest> points;
  if (q.m_server->GetMachinePointsOfInterest(points, machineId, q.m_endTime) != 0) {
    points.clear();
    HostLog().information("query run: machine " + std::to_string(machineId) + " has no machine object");
  }
  const FlagFilter app = FlagFilterOf(q.m_requiredFlags[0], q.m_excludedFlags[0]);
  const FlagFilter pos = FlagFilterOf(q.m_requiredFlags[1], q.m_excludedFlags[1]);
  auto query = std::make_unique<Nimbrel::cTarvelloQuery>(
      *q.m_server, std::vector<std::uint32_t>{machineId}, points, q.m_startTime, q.m_endTime,
      q.m_selectedOperatorIds, q.m_selectedActivityIds, q.m_selectedDelayIds, q.m_selectedMaterialIds,
      app.mask, app.match, pos.mask, pos.match, nullptr);
  if (q.m_querySetUp)
    q.m_querySetUp(*query);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_cancelled)
      return false;
    m_query = query.get();
  }
  const long hr = query->Execute();
  const auto release = [this, &query] {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_query = nullptr;
    }
    query.reset();
  };
  if (hr != S_OK && hr != S_FALSE) {
    release();
    if (!Ending()) {
      HostLog().error("query run: the query of machine " + std::to_string(machineId) + " failed (" +
                      std::to_string(hr) + ")");
      q.m_errorCode = kHostErrQuery;
    }
    return false;
  }
  q.OnExecute_PreProcessResults(index);
  if (Ending()) {
    release();
    return false;
  }
  if (hr == S_OK) {
    Nimbrel::cQueryResult result;
    while (!Ending() && query->GetQueryResult(result)) {
      // A record of another machine is no result of this one, whatever the database sent.
      if (result.machineId != 0 && result.machineId != machineId)
        continue;
      if (q.m_filterByArea && FilteredByPolyLines(q.m_areas, result))
        continue;
      ++q.m_resultsDelivered;
      q.OnExecute_ProcessResult(index, result.pointsOfInterest, result);
      result = Nimbrel::cQueryResult();
    }
    // Results that ended on a failed read are only part of the machine's history: the run fails
    // as it does when the query fails, rather than go on as if they were all.
    if (!Ending() && query->ReadFailed()) {
      release();
      HostLog().error("query run: the results of machine " + std::to_string(machineId) +
                      " ended on a failed read");
      q.m_errorCode = kHostErrQuery;
      return false;
    }
  }
  release();
  if (Ending())
    return false;
  q.OnExecute_PostProcessResults(index);
  return !Ending();
}

void RunThread::Run()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_threadId = std::this_thread::get_id();
  }
  QueryObject& q = m_owner;
  const auto started = std::chrono::steady_clock::now();
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  try {
    if (FAILED(com)) {
      q.m_errorCode = kHostErrCom;
    } else if (!q.m_server || q.m_connectionState != kConnectedToSite) {
      q.m_errorCode = kHostErrNotConnected;
    } else {
      q.OnExecute_Init();
      for (int i = 0; !Ending() && i < static_cast<int>(q.m_selectedMachines.size()); ++i)
        if (!RunMachine(i))
          break;
    }
  } catch (const std::exception& e) {
    HostLog().error(std::string("query run: stopped on a failure: ") + e.what());
    if (q.m_errorCode == kHostErrNone)
      q.m_errorCode = kHostErrRunFailed;
  } catch (...) {
    HostLog().error("query run: stopped on an unknown failure");
    if (q.m_errorCode == kHostErrNone)
      q.m_errorCode = kHostErrRunFailed;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_query = nullptr;
  }
  try {
    q.OnExecute_Done();
  } catch (...) {
    HostLog().error("query run: the end of the run failed");
    if (q.m_errorCode == kHostErrNone)
      q.m_errorCode = kHostErrRunFailed;
  }
  if (SUCCEEDED(com))
    CoUninitialize();
  q.m_elapsedTime = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_cancelled)
    q.m_runState = kRunIdle;
  m_running = false;
  m_changed.notify_all();
}

} // namespace nimq_ext
