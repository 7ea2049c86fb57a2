// The program's as-built stack as the plan view tests run it: the worker on a thread of its own
// and a client view over a small cache in a folder of the test, handed to the program through its
// seam (ProgramClientView); closed in the application's exit order once the documents have closed
// their views and projects.
#pragma once

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/ClientView.h"
#include "velmora/AsBuiltProjectHandle.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <memory>

namespace velmora::test {

class AsBuiltStackFixture {
public:
  AsBuiltStackFixture() : thread(std::make_unique<asbuilt_client_view::AsBuiltIOServiceThread>(worker)) {}
  AsBuiltStackFixture(const AsBuiltStackFixture&) = delete;
  AsBuiltStackFixture& operator=(const AsBuiltStackFixture&) = delete;
  ~AsBuiltStackFixture() { Close(); }

  // The client view in `folder` (made), its site-server client `client` (none when null).
  void Open(const std::filesystem::path& folder, asbuilt_client_view::TarvelloClient* client)
  {
    std::filesystem::create_directories(folder);
    clientView = std::make_shared<asbuilt_client_view::ClientView>(worker, folder.wstring() + L"/", client);
    asbuilt_client_view::SurfaceManager::Config config;
    config.filePath = (folder / "cache").string();
    config.commitPeriod = std::chrono::hours(1);
    clientView->surfaceManager.Open(config);
    g_clientViewOverride = [this] { return clientView; };
  }
  void Close()
  {
    g_clientViewOverride = nullptr;
    if (!clientView)
      return;
    clientView->surfaceManager.CancelCommitTimer();
    thread->Stop();
    clientView->surfaceManager.Close();
    clientView.reset();
    thread.reset();
  }

  boost::asio::io_context worker;
  std::unique_ptr<asbuilt_client_view::AsBuiltIOServiceThread> thread;
  std::shared_ptr<asbuilt_client_view::ClientView> clientView;
};

} // namespace velmora::test
