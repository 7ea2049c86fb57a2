// Test support of the as-built client view: the start-up registrations the tests need (codecs and
// the codec table, the core's initializers), a running worker, a surface manager over a real
// SQLite cache in a test folder, and a TIN layer manager with a recording observer.
#pragma once

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/CodecTable.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/Initialize.h"
#include "SurfaceCache/tests/support/CacheFixtures.h"
#include "testsupport/WaitFor.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace asbuilt_view_test {

using namespace std::chrono_literals;
inline constexpr auto kWaitLimit = 30s;

// What start-up publishes: the core's registries, the expression types, both tile codecs and the
// table by cell type.
inline void PublishStartUpRegistrations()
{
  static std::once_flag once;
  std::call_once(once, [] {
    asbuilt_core::Initialize();
    asbuilt_client_view::Initialize();
  });
}

// Runs fn on the worker and waits for its result.
template <typename Fn> auto OnWorker(boost::asio::io_context& worker, Fn fn) -> decltype(fn())
{
  std::packaged_task<decltype(fn())()> task(std::move(fn));
  auto result = task.get_future();
  boost::asio::post(worker, [&task] { task(); });
  return result.get();
}

// Remembers each region it is told, in order.
class RecordingObserver : public asbuilt_client_view::SurfaceObserver {
public:
  void OnSurfaceChanged(const asbuilt_client_view::RectSet& region) override
  {
    std::lock_guard lock(mutex);
    regions.push_back(region);
  }
  std::size_t Count()
  {
    std::lock_guard lock(mutex);
    return regions.size();
  }
  std::vector<asbuilt_client_view::CellRect> Rects()
  {
    std::lock_guard lock(mutex);
    std::vector<asbuilt_client_view::CellRect> rects;
    for (const auto& region : regions)
      rects.insert(rects.end(), region.Rects().begin(), region.Rects().end());
    return rects;
  }

  std::mutex mutex;
  std::vector<asbuilt_client_view::RectSet> regions;
};

// The single 'hght' real32 element of a TIN layer.
inline asbuilt_client_view::OwnedCellDescription HeightCells()
{
  const asbuilt_core::InterleavedCellDescription::CellElement height{asbuilt_core::kReal32, 1, 0, 0x68676874};
  return asbuilt_client_view::OwnedCellDescription::Copy(&height, 1, 4);
}

// A small cache: tiles of 65536 bytes (128 x 128 height cells), three mip levels, commits only
// when a test asks for them.
inline asbuilt_client_view::SurfaceManager::Config SmallCache(const std::string& path)
{
  asbuilt_client_view::SurfaceManager::Config config;
  config.filePath = path;
  config.commitPeriod = std::chrono::hours(1);
  return config;
}

// The worker and the surface manager, shut down in the application's order; managers made by the
// test are released before the surface manager.
class Stack {
public:
  explicit Stack(const asbuilt_client_view::SurfaceManager::Config& config) : config(config)
  {
    PublishStartUpRegistrations();
    thread = std::make_unique<asbuilt_client_view::AsBuiltIOServiceThread>(worker);
    surfaces = std::make_unique<asbuilt_client_view::SurfaceManager>(worker);
  }
  virtual ~Stack() { ShutDown(); }

  void Open() { surfaces->Open(config); }
  void ShutDown()
  {
    if (!surfaces)
      return;
    surfaces->CancelCommitTimer();
    thread->Stop();
    surfaces->Close();
    if (releaseManagers)
      releaseManagers();
    surfaces.reset();
    thread.reset();
  }

  asbuilt_client_view::SurfaceManager::Config config;
  boost::asio::io_context worker;
  std::unique_ptr<asbuilt_client_view::AsBuiltIOServiceThread> thread;
  std::unique_ptr<asbuilt_client_view::SurfaceManager> surfaces;
  std::function<void()> releaseManagers;
};

} // namespace asbuilt_view_test
