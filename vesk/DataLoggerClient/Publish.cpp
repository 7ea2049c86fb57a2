#include "vesk/DataLoggerClient/Publish.h"

#include "vesk/DataLoggerCore/EventQueueStore.h"
#include "vesk/DataLoggerCore/MessageQueueWrite.h"

#include <Poco/Logger.h>

#include <boost/asio/error.hpp>

namespace data_logger::client {

Publish::Publish(rpc::Ptr<rpc::Endpoint> endpoint, rpc::IoService& io, PublishSettings settings,
                 std::shared_ptr<core::EventQueueStore> store, const PublishConfig& config)
    : PublishConnection(std::move(endpoint), io, std::move(settings), std::move(store), config.stream,
                        "DataLoggerClient.Publish", "publish"),
      m_publishConfig(config), m_livenessTimer(io)
{
  // Created beside the publishers' loggers; not written to here.
  Poco::Logger::get("DataLoggerClient.SubscribeSource");
}

Publish::~Publish() = default;

std::uint64_t Publish::QueuedBytes() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queued;
}

std::size_t Publish::PendingCount() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pending.size();
}

std::size_t Publish::InFlightCount() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_inFlight.size();
}

boost::system::error_code Publish::PostEvent(const core::EventPtr& event)
{
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queued >= static_cast<std::uint32_t>(m_publishConfig.queueLimit)) {
      ++m_refused;
      if (!m_refusing) {
        m_refusing = true;
        m_log.warning("publish - queue full, refusing events");
      }
      return rpc::MessageQueueWrite::WouldBlock();
    }
    m_refusing = false;
    wasEmpty = m_pending.empty();
    const auto size = static_cast<std::uint32_t>(event->Payload().size());
    m_pending.push_back({event, size, m_now()});
    m_queued += size;
  }
  if (wasEmpty)
    Post(&Publish::SendTrigger);
  return boost::system::error_code(0, boost::system::system_category());
}

void Publish::SendTrigger()
{
  if (m_state == kConnected && m_sendActive && !m_sending) {
    m_sending = true;
    SendLoop();
  }
}

void Publish::OnStart()
{
  if (m_livenessRunning)
    return;
  m_livenessRunning = true;
  ArmLiveness();
}

void Publish::OnStop()
{
  m_livenessTimer.cancel();
}

void Publish::ArmLiveness()
{
  m_livenessTimer.expires_after(std::chrono::milliseconds(m_publishConfig.livenessPeriodMs));
  m_livenessTimer.async_wait([self = rpc::Ptr<Publish>(this)](const boost::system::error_code& error) {
    if (error == boost::asio::error::operation_aborted || self->m_stopping) {
      self->m_livenessRunning = false;
      return;
    }
    // Re-armed first: a store failure in the check must not end the timer.
    self->ArmLiveness();
    self->CheckLive();
  });
}

void Publish::CheckLive()
{
  const Clock::time_point now = m_now();
  if (m_state == kConnected) {
    bool stale = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      stale = !m_inFlight.empty() &&
              now - m_inFlight.front().queued > std::chrono::milliseconds(m_publishConfig.livenessLimitMs);
    }
    if (stale) {
      m_log.warning("publish - data_logger publish no longer deemed live, closing stream.");
      if (m_request)
        m_request->Close();
    }
    return;
  }
  bool flush = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_pending.empty()) {
      m_inFlight.push_back(std::move(m_pending.front()));
      m_pending.pop_front();
    }
    flush = !m_inFlight.empty() &&
            (now - m_inFlight.front().queued > std::chrono::milliseconds(m_publishConfig.storeLimitMs) ||
             m_queued > static_cast<std::uint32_t>(m_publishConfig.queueLimit) / 4 * 3);
  }
  if (flush)
    FlushToStore();
}

void Publish::FlushToStore()
{
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    count = m_inFlight.size();
  }
  if (count == 0)
    return;
  m_log.information("publish - data_logger flushing transaction queue to event queue store");
  // Only this service's handlers take entries off the in-flight list, so its first entries stay
  // while they are written. They leave it once their block is committed: a block the store
  // cannot write keeps its events here, to be stored again at the next attempt.
  m_store->BeginBlock();
  for (std::size_t i = 0; i < count; ++i) {
    core::EventPtr event;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      event = m_inFlight[i].event;
    }
    m_store->AppendEvent(event);
  }
  m_store->CommitBlock();
  std::lock_guard<std::mutex> lock(m_mutex);
  for (std::size_t i = 0; i < count; ++i) {
    m_queued -= m_inFlight.front().size;
    m_inFlight.pop_front();
  }
}

void Publish::OnConnected()
{
  m_state = kConnected;
  m_log.notice("publish - connected to data_logger");
  try {
    FlushToStore();
  } catch (const std::exception& e) {
    // What was in flight stays in memory; the stream is not used before it is stored, so the
    // connection is given up and tried again after the retry delay.
    m_log.error(std::string("publish - exception writing to event queue store: ") + e.what());
    RetryLater();
    return;
  }
  OpenStreams();
  m_sendActive = true;
  m_sending = true;
  PostForConnection(&Publish::SendLoop);
  StartReading();
}

bool Publish::TakeNextMessage()
{
  core::EventPtr event;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending.empty()) {
      m_sending = false;
      return false;
    }
    m_inFlight.push_back(std::move(m_pending.front()));
    m_pending.pop_front();
    event = m_inFlight.back().event;
  }
  Prepare(*event);
  return true;
}

bool Publish::NextMessage()
{
  bool taken = false;
  try {
    taken = TakeNextMessage();
  } catch (const std::exception&) {
    m_log.error("publish - exception serializing event for data_logger::publish");
    PostForConnection(&Publish::OnSendEnded);
    return false;
  }
  // Idle with the receive side gone: nothing else would end this side.
  if (!taken && !m_receiveActive)
    OnSendEnded();
  return taken;
}

bool Publish::Acknowledge()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_inFlight.empty())
    return false;
  m_queued -= m_inFlight.front().size;
  m_inFlight.pop_front();
  return true;
}

void Publish::OnReceiveEnding()
{
  if (m_sendActive && !m_sending)
    m_sendActive = false;
}

const char* Publish::ReadFailureText() const
{
  return "publish - failed response %hu from data_logger::publish, restarting.";
}

const char* Publish::ReadExceptionText() const
{
  return "publish - exception reading response from data_logger::publish";
}

} // namespace data_logger::client
