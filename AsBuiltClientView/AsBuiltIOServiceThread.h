// The thread that runs the as-built worker: one io_context on which every job of the surface
// manager, the layer managers and the updaters runs, in posting order.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <thread>

namespace asbuilt_client_view {

class AsBuiltIOServiceThread {
public:
  // Starts the thread at once.
  explicit AsBuiltIOServiceThread(boost::asio::io_context& service);
  AsBuiltIOServiceThread(const AsBuiltIOServiceThread&) = delete;
  AsBuiltIOServiceThread& operator=(const AsBuiltIOServiceThread&) = delete;
  // Stops as Stop does.
  ~AsBuiltIOServiceThread();

  // Graceful: lets the jobs queued so far run, then ends the thread; otherwise stops the service
  // at once. Joins the thread and readies the service for another run. Jobs posted afterwards stay
  // queued until the service is destroyed.
  void Stop();

private:
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  // The thread body: runs the service until it runs out of work; an exception escaping a job is
  // logged and the loop goes on.
  void Run();

  boost::asio::io_context& m_service;
  std::mutex m_workLock;
  std::shared_ptr<WorkGuard> m_work;
  std::thread m_thread;
  const bool m_graceful = true;
};

} // namespace asbuilt_client_view
