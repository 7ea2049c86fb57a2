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

  FakeSiteService site;
  surface_cache_test::TestFolder folder;
  Stack stack{SmallCache(folder.Base())};
  std::unique_ptr<asbuilt_client_view::LayerManagerAsBuilt> manager =
      std::make_unique<asbuilt_client_view::LayerManagerAsBuilt>(stack.worker, *stack.surfaces);
  multi_stream_test::IoThread connection;
  std::unique_ptr<asbuilt_client_view::TarvelloClient> client =
      std::make_unique<asbuilt_client_view::TarvelloClient>(connection.io, nullptr, LoopbackClient(site.Port()));
};

} // namespace asbuilt_view_test
