// The as-built stack against the fake site service: the worker and a surface manager over a real
// cache, the as-built layer manager, and a site-server client on a connection thread of its own
// pointed at the fake service's tunnel port. Retries wait a few milliseconds.
#pragma once

#include "AsBuiltClientView/LayerManagerAsBuilt.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "AsBuiltClientView/tests/support/FakeSiteService.h"

#include <gtest/gtest.h>

namespace asbuilt_view_test {

inline asbuilt_client_view::TarvelloClient::Options LoopbackClient(std::uint16_t tunnelPort)
{
  asbuilt_client_view::TarvelloClient::Options options;
  options.tunnelPort = tunnelPort;
  options.timing = multi_stream_test::FastTiming();
  return options;
}

inline asbuilt_client_view::SurfaceUpdaterRemote::Options FastRetry()
{
  asbuilt_client_view::SurfaceUpdaterRemote::Options options;
  options.retryDelay = std::chrono::milliseconds(10);
  return options;
}

class RemoteFixture : public ::testing::Test {
protected:
  RemoteFixture()
  {
    stack.Open();
    stack.releaseManagers = [this] { manager.reset(); };
    client->SetServer("127.0.0.1", 4000);
    client->Start();
  }
  ~RemoteFixture() override
  {
    stack.ShutDown();
    client.reset();
    connection.Stop();
  }

  template <typename Fn> auto Worker(Fn fn) { return OnWorker(stack.worker, std::move(fn)); }
  // Waits until the worker finds cond true.
  template <typename Fn> bool WaitWorker(Fn cond)
  {
    return testsupport::WaitFor([&] { return Worker(cond); }, kWaitLimit);
  }

  // Outlives the worker: jobs still queued there when it goes may hold the last reference to the
  // client's multiplexer, which belongs to this service.
  multi_stream_test::IoThread connection;
  FakeSiteService site;
  surface_cache_test::TestFolder folder;
  Stack stack{SmallCache(folder.Base())};
  std::unique_ptr<asbuilt_client_view::LayerManagerAsBuilt> manager =
      std::make_unique<asbuilt_client_view::LayerManagerAsBuilt>(stack.worker, *stack.surfaces);
  std::unique_ptr<asbuilt_client_view::TarvelloClient> client =
      std::make_unique<asbuilt_client_view::TarvelloClient>(connection.io, nullptr, LoopbackClient(site.Port()));
};

inline constexpr std::uint32_t kHeight = 0x68676874; // 'hght'
inline constexpr std::uint32_t kPass = 0x70617373;   // 'pass'

inline FakeSiteLayer SiteLayer(std::int32_t id, const std::wstring& name, std::uint32_t tileEdge)
{
  return {id, name, tileEdge, 4, {{asbuilt_core::kReal32, 1, 0, kHeight}}};
}

// The fixture with one remote updater that records the layer lists it reports.
class UpdaterTest : public RemoteFixture {
protected:
  struct Reported {
    std::vector<asbuilt_client_view::SurfaceUpdaterRemote::RemoteLayerDesc> layers;
    double siteMetersPerCell = 0;
  };

  // Calls still in flight are dropped while the worker runs. Their streams close, so their handlers run (and log) on the worker: the
  // worker is stopped before the log capture below goes.
  ~UpdaterTest() override
  {
    Worker([&] { updater->DisconnectAllRequests(false); });
    stack.ShutDown();
  }

  std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote> MakeUpdater(asbuilt_client_view::SurfaceUpdaterRemote::Options options = FastRetry())
  {
    return std::make_shared<asbuilt_client_view::SurfaceUpdaterRemote>(
        *manager, *client,
        [this](const std::vector<asbuilt_client_view::SurfaceUpdaterRemote::RemoteLayerDesc>& layers, double siteMetersPerCell) {
          std::lock_guard lock(reportLock);
          reports.push_back({layers, siteMetersPerCell});
        },
        options);
  }
  std::vector<Reported> Reports()
  {
    std::lock_guard lock(reportLock);
    return reports;
  }
  // An as-built layer of one height element with the updater attached and one observer.
  std::shared_ptr<asbuilt_client_view::LayerAsBuilt> ObservedLayer(const std::string& name, std::uint32_t id,
                                              const std::shared_ptr<asbuilt_client_view::SurfaceObserver>& observer)
  {
    const asbuilt_client_view::OwnedCellDescription cells = HeightCells();
    return Worker([&] {
      manager->EnsureLayer(name, cells, 1.0, 1.0, id);
      manager->SetLayerUpdater(name, updater);
      manager->AddObserver(name, observer, kHeight, asbuilt_core::kReal32, false);
      return manager->FindAsBuiltLayer(name);
    });
  }
  std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote::Session> SessionOf(const std::string& name, std::int32_t id)
  {
    return Worker([&]() -> std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote::Session> {
      auto found = updater->Sessions().find({name, id});
      return found == updater->Sessions().end() ? nullptr : found->second;
    });
  }
  bool SessionReady(const std::string& name, std::int32_t id)
  {
    return WaitWorker([&] {
      auto found = updater->Sessions().find({name, id});
      return found != updater->Sessions().end() && !found->second->sessionId.empty();
    });
  }

  multi_stream_test::LogCapture log{{"AsBuiltClientView.SurfaceUpdaterRemote"}};
  std::mutex reportLock;
  std::vector<Reported> reports;
  std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote> updater = MakeUpdater();
};

} // namespace asbuilt_view_test
