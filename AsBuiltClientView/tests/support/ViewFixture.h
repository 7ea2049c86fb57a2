// A client view on a running worker over a small cache in a test folder, shut down in the
// application's order; optionally with a site-server client pointed at the fake site service.
#pragma once

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/tests/support/RemoteFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace asbuilt_view_test {

class ViewFixture : public ::testing::Test {
protected:
  ViewFixture() { PublishStartUpRegistrations(); }
  ~ViewFixture() override { Close(); }

  // Makes (or makes again) the view; it reads the configuration file of the folder.
  void Make(bool withClient = false)
  {
    Close();
    thread = std::make_unique<asbuilt_client_view::AsBuiltIOServiceThread>(worker);
    if (withClient && !client) {
      client = std::make_unique<asbuilt_client_view::TarvelloClient>(connection.io, nullptr, LoopbackClient(site->Port()));
      client->SetServer("127.0.0.1", 4000);
      client->Start();
    }
    view = std::make_unique<asbuilt_client_view::ClientView>(worker, folder.path.wstring() + L"/",
                                                               withClient ? client.get() : nullptr);
    view->surfaceManager.Open(SmallCache(folder.Base()));
  }
  // The application's exit order; the view writes its file.
  void Close()
  {
    if (!view)
      return;
    view->surfaceManager.CancelCommitTimer();
    thread->Stop();
    view->surfaceManager.Close();
    view.reset();
    thread.reset();
    worker.restart();
  }
  std::string FileBytes()
  {
    std::ifstream file(folder.path / "ClientViewConfig.dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FakeSiteService::LeaveSeed("asbuiltview-config", bytes);
    return bytes;
  }
  void WriteFile(const std::string& bytes)
  {
    FakeSiteService::LeaveSeed("asbuiltview-config", bytes);
    std::ofstream(folder.path / "ClientViewConfig.dat", std::ios::binary) << bytes;
  }
  template <typename Fn> auto Worker(Fn fn) { return OnWorker(worker, std::move(fn)); }

  std::unique_ptr<FakeSiteService> site = std::make_unique<FakeSiteService>();
  multi_stream_test::IoThread connection;
  std::unique_ptr<asbuilt_client_view::TarvelloClient> client;
  surface_cache_test::TestFolder folder;
  boost::asio::io_context worker;
  std::unique_ptr<asbuilt_client_view::AsBuiltIOServiceThread> thread;
  std::unique_ptr<asbuilt_client_view::ClientView> view;
  multi_stream_test::LogCapture log{{"AsBuiltClientView.ClientView", "AsBuiltClientView.SurfaceUpdaterRemote"}};
};

} // namespace asbuilt_view_test
