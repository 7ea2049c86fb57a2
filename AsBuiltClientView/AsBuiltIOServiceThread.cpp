#include "AsBuiltClientView/AsBuiltIOServiceThread.h"

#include "AsBuiltClientView/Log.h"

#include <exception>
#include <string>

namespace asbuilt_client_view {

AsBuiltIOServiceThread::AsBuiltIOServiceThread(boost::asio::io_context& service) : m_service(service)
{
  // The guard is in place before the thread starts, so that a Stop right after construction
  // cannot release it before Run has made it, which would leave the loop running for ever.
  m_work = std::make_shared<WorkGuard>(m_service.get_executor());
  m_thread = std::thread([this] { Run(); });
}

AsBuiltIOServiceThread::~AsBuiltIOServiceThread()
{
  Stop();
}

void AsBuiltIOServiceThread::Run()
{
  {
    auto guard = std::make_shared<WorkGuard>(m_service.get_executor());
    std::lock_guard lock(m_workLock);
    if (m_work)
      m_work = std::move(guard);
  }
  for (;;) {
    try {
      m_service.run();
      return;
    } catch (const std::exception& error) {
      VELMORA_LOG(ClientViewLogger(), Poco::Message::PRIO_ERROR, "AsBuiltIOServiceThread",
                  "worker job failed: %s", std::string(error.what()));
    } catch (...) {
      VELMORA_LOG(ClientViewLogger(), Poco::Message::PRIO_ERROR, "AsBuiltIOServiceThread",
                  "worker job failed: unknown exception");
    }
  }
}

void AsBuiltIOServiceThread::Stop()
{
  if (m_graceful) {
    std::lock_guard lock(m_workLock);
    m_work.reset();
  } else {
    m_service.stop();
  }
  if (m_thread.joinable())
    m_thread.join();
  m_service.restart();
}

} // namespace asbuilt_client_view
