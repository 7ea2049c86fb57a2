// The as-built stack's two io_contexts: the connection service with a thread of its own, and the
// worker run by an AsBuiltIOServiceThread. The application builds it first and releases it last.
#pragma once

#include <boost/asio/io_context.hpp>

#include <memory>

namespace asbuilt_client_view {

class AsBuiltIOServiceThread;

class ClientViewIoServices {
public:
  // Makes both services and starts both threads.
  ClientViewIoServices();
  ClientViewIoServices(const ClientViewIoServices&) = delete;
  ClientViewIoServices& operator=(const ClientViewIoServices&) = delete;
  // Stops the worker's thread, then the connection thread (each after its queued jobs), then
  // destroys the worker and the connection service.
  ~ClientViewIoServices();

  boost::asio::io_context& Connection() { return m_connection; }
  boost::asio::io_context& Worker() { return m_worker; }
  AsBuiltIOServiceThread& WorkerThread() { return *m_workerThread; }

private:
  class ConnectionThread;

  boost::asio::io_context m_connection;
  boost::asio::io_context m_worker;
  std::unique_ptr<ConnectionThread> m_connectionThread;
  std::unique_ptr<AsBuiltIOServiceThread> m_workerThread;
};

} // namespace asbuilt_client_view
