/*
 * Runs the connection service and the worker on a thread each, and at the end stops the worker
 * first, then the connection service, joining each thread after its queued jobs have run.
 */
#include "AsBuiltClientView/ClientViewIoServices.h"

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"

#include <boost/asio/executor_work_guard.hpp>

#include <thread>

namespace asbuilt_client_view {

// One thread running the connection service, kept alive by a work guard until it is destroyed.
class ClientViewIoServices::ConnectionThread {
public:
  explicit ConnectionThread(boost::asio::io_context& service)
      : m_work(service.get_executor()), m_thread([&service] { service.run(); })
  {
  }
  ~ConnectionThread()
  {
    m_work.reset();
    m_thread.join();
  }

private:
  // Declared before m_thread, so that the guard exists when run() starts; without work run() would
  // return at once.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  std::thread m_thread;
};

ClientViewIoServices::ClientViewIoServices()
    : m_connectionThread(std::make_unique<ConnectionThread>(m_connection)),
      m_workerThread(std::make_unique<AsBuiltIOServiceThread>(m_worker))
{
}

ClientViewIoServices::~ClientViewIoServices()
{
  m_workerThread.reset();
  m_connectionThread.reset();
}

} // namespace asbuilt_client_view
