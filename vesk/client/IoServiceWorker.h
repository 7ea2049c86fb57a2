// One thread that runs an I/O service until the worker is destroyed: a work guard keeps the run
// loop from returning while the service is idle. An exception that leaves a handler is logged
// and the loop runs on, so one failing handler does not stop the data logger's other work.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <thread>

namespace qelv_vesk {

class IoServiceWorker {
public:
  explicit IoServiceWorker(boost::asio::io_context& io);
  // Releases the work guard, so that the loop returns once the service has no work left, and joins.
  ~IoServiceWorker();
  IoServiceWorker(const IoServiceWorker&) = delete;
  IoServiceWorker& operator=(const IoServiceWorker&) = delete;

  // Handlers that threw so far.
  unsigned Failures() const { return m_failures.load(); }

private:
  void Run();

  boost::asio::io_context& m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  std::atomic<unsigned> m_failures{0};
  std::thread m_thread;
};

} // namespace qelv_vesk
