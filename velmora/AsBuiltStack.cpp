// The application's as-built stack: built at start-up after logging, inside a guard of its own so
// that the program runs without live as-built layers when it fails, and stopped first at exit.
#include "velmora/VelmoraApp.h"

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/ClientViewIoServices.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "AsBuiltCore/Initialize.h"
#include "MultiStream/Log.h"
#include "RPC/Log.h"
#include "SurfaceCache/Log.h"

void CMyVelmoraApp::StartAsBuilt(const CString& exeFolder)
{
  rpc::InitLoggers();
  multi_stream::InitLoggers();
  asbuilt_core::Initialize();
  surface_cache::InitLoggers();
  asbuilt_client_view::Initialize();
  try {
    m_asBuiltServices = std::make_shared<asbuilt_client_view::ClientViewIoServices>();
    m_asBuiltClient =
        std::make_shared<asbuilt_client_view::TarvelloClient>(m_asBuiltServices->Connection(), nullptr);
    m_clientView = std::make_shared<asbuilt_client_view::ClientView>(
        m_asBuiltServices->Worker(), std::wstring(static_cast<LPCWSTR>(exeFolder)), m_asBuiltClient.get());
    asbuilt_client_view::SurfaceManager::Config config;
    config.filePath += "__kvor";
    config.mipLevelCount = 7;
    config.tileSizeBytes = 0x40000;
    config.maxL1Tiles = 250;
    config.l1FlushHighTiles = 240;
    config.l1FlushLowTiles = 185;
    m_clientView->surfaceManager.Open(config);
  } catch (...) {
    // The program runs without the as-built stack; what was built stays.
  }
}

void CMyVelmoraApp::StopAsBuilt()
{
  try {
    if (m_clientView)
      m_clientView->surfaceManager.CancelCommitTimer();
    if (m_asBuiltServices)
      m_asBuiltServices->WorkerThread().Stop();
    if (m_clientView)
      m_clientView->surfaceManager.Close();
    m_clientView.reset();
    m_asBuiltClient.reset();
    m_asBuiltServices.reset();
  } catch (...) {
  }
  asbuilt_core::Uninitialize();
}
