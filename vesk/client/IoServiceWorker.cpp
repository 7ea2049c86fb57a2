/*
 * Runs an I/O service on its own thread, calling run() again after each exception a handler
 * throws; a normal return of run() ends the thread, which the destructor joins after releasing the
 * work guard.
 */
#include "vesk/client/IoServiceWorker.h"

#include <Poco/Logger.h>

namespace qelv_vesk {

IoServiceWorker::IoServiceWorker(boost::asio::io_context& io)
    : m_io(io), m_work(boost::asio::make_work_guard(io)), m_thread([this] { Run(); })
{
}

IoServiceWorker::~IoServiceWorker()
{
  m_work.reset();
  if (m_thread.joinable())
    m_thread.join();
}

void IoServiceWorker::Run()
{
  for (;;) {
    try {
      m_io.run();
      return;
    } catch (const std::exception& e) {
      ++m_failures;
      Poco::Logger::get("Vesk.DataLogger").error(std::string("data logger handler failed: ") + e.what());
    } catch (...) {
      ++m_failures;
      Poco::Logger::get("Vesk.DataLogger").error("data logger handler failed");
    }
  }
}

} // namespace qelv_vesk
