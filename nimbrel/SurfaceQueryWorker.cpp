/*
 * Runs one job at a time on a thread of its own and feeds a position query's samples to per-client
 * grid updaters. Start launches Main, which runs the job, stores its exit code and clears
 * m_running under m_mutex; WaitAndJoin, shared by Start, Stop and Wait, waits for that flag before
 * it joins. m_control serialises the callers, while m_stop carries the stop request to
 * SweepSamples, which polls it before each read.
 */
#include "nimbrel/SurfaceQueryWorker.h"

#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/Records.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "platform/com/Com.h"

#include <Poco/Logger.h>

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace Nimbrel {

namespace {

// A coordinate this close to 0 is one the machine library left unset.
constexpr double kUnsetCoordinate = 1e-8;

// One client's updater and the view of the working grid it writes through; the updater, declared
// last, goes first.
struct cClientSweep {
  std::unique_ptr<guGeoZGrid> grid;
  std::unique_ptr<guLumbrakr> updater;
};

} // namespace

cSurfaceQueryWorker::cSurfaceQueryWorker(cTarvelloQuery& query, std::string logger, std::string label)
    : m_query(&query), m_logger(std::move(logger)), m_label(std::move(label))
{
}

cSurfaceQueryWorker::~cSurfaceQueryWorker()
{
  Stop();
}

bool cSurfaceQueryWorker::Start(std::function<bool()> run, std::function<void()> failed)
{
  std::lock_guard control(m_control);
  // The old thread must be joined before m_stop is cleared, or its run could miss the request;
  // assigning to m_thread while it is still joinable would also end the process.
  WaitAndJoin(true);
  m_stop = false;
  {
    // Set before the thread exists: a short run could otherwise clear the flag first and leave it
    // true for good, and WaitAndJoin would never return.
    std::lock_guard lock(m_mutex);
    m_running = true;
  }
  try {
    m_thread = std::thread([this, run = std::move(run), failed = std::move(failed)] { Main(run, failed); });
  } catch (const std::system_error&) {
    std::lock_guard lock(m_mutex);
    m_running = false;
    return false;
  }
  return true;
}

void cSurfaceQueryWorker::Stop()
{
  // Joining here would make the thread wait for itself, and m_control may be held by a caller that
  // is waiting for this very worker.
  if (OnWorker()) {
    m_stop = true;
    return;
  }
  std::lock_guard control(m_control);
  WaitAndJoin(true);
}

void cSurfaceQueryWorker::Wait()
{
  std::lock_guard control(m_control);
  WaitAndJoin(false);
}

void cSurfaceQueryWorker::WaitAndJoin(bool stopping)
{
  if (!m_thread.joinable())
    return;
  if (stopping) {
    m_stop = true;
    m_late = false;
  }
  const auto started = std::chrono::steady_clock::now();
  bool told = false;
  std::unique_lock lock(m_mutex);
  while (m_running) {
    if (stopping) {
      // Cancel runs without m_mutex, so the worker can take it meanwhile to clear m_running.
      lock.unlock();
      m_query->Cancel();
      lock.lock();
    }
    m_ended.wait_for(lock, Timeouts().cancelWait, [this] { return !m_running; });
    if (m_running && !told && std::chrono::steady_clock::now() - started >= m_releaseWait) {
      Poco::Logger::get(m_logger)
          .warning(m_label + ": the worker has not ended " + std::to_string(m_releaseWait.count()) + " ms after " +
                   (stopping ? "it was stopped" : "its result was asked for") + "; still waiting");
      told = true;
      if (stopping)
        m_late = true;
    }
  }
  lock.unlock();
  m_thread.join();
  // A thread id may be reused after the join, so a stale one could make OnWorker true on an
  // unrelated thread.
  m_workerId = std::thread::id();
}

void cSurfaceQueryWorker::Main(const std::function<bool()>& run, const std::function<void()>& failed)
{
  m_workerId = std::this_thread::get_id();
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  int code = 0;
  try {
    code = run() ? 1 : 0;
  } catch (const std::exception& e) {
    Poco::Logger::get(m_logger).error(m_label + ": the run stopped: " + e.what());
    failed();
  } catch (...) {
    Poco::Logger::get(m_logger).error(m_label + ": the run stopped on an unknown exception");
    failed();
  }
  if (SUCCEEDED(com))
    CoUninitialize();
  // Stored before m_running is cleared, so a caller that sees the worker ended reads this run's
  // code.
  m_exitCode = code;
  std::lock_guard lock(m_mutex);
  m_running = false;
  m_ended.notify_all();
}

bool UsablePosition(const cCoordinate& c, irr::core::vector3d<double>& out)
{
  // An elevation of exactly 0 is refused too. Easting 100, northing 200 and elevation 5 give (100,
  // 5, 200).
  for (double v : {c.easting, c.northing, c.elevation})
    if (!std::isfinite(v) || std::fabs(v) < kUnsetCoordinate)
      return false;
  out = irr::core::vector3d<double>(c.easting, c.elevation, c.northing);
  return true;
}

bool UsableAngles(const cQueryResult& sample)
{
  return std::isfinite(sample.roll) && std::isfinite(sample.pitch) && std::isfinite(sample.heading);
}

void SweepSamples(cTarvelloQuery& query, CGeoZGrid& grid, const cSurfaceQueryWorker& worker,
                  const std::function<void(guLumbrakr&, const cQueryResult&)>& feed)
{
  std::map<std::uint32_t, cClientSweep> sweeps;
  for (cQueryResult sample;;) {
    if (worker.StopRequested()) {
      query.Cancel();
      return;
    }
    if (!query.GetQueryResult(sample))
      return;
    auto found = sweeps.find(sample.clientId);
    if (found == sweeps.end()) {
      try {
        cClientSweep sweep;
        sweep.grid = std::make_unique<guGeoZGrid>(&grid);
        sweep.updater = std::make_unique<guLumbrakr>();
        sweep.updater->SetGrid(sweep.grid.get());
        // Moving the sweep moves only its pointers, so the grid address given to the updater stays
        // valid.
        found = sweeps.emplace(sample.clientId, std::move(sweep)).first;
      } catch (const std::bad_alloc&) {
        query.Cancel();
        return;
      }
    }
    feed(*found->second.updater, sample);
  }
}

} // namespace Nimbrel
