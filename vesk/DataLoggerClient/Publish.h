// The live publisher of the data logger: takes events from the client's threads as they happen
// (PostEvent), keeps them in memory, sends them while connected and retires each one when the
// service acknowledges it. What cannot be delivered promptly (no connection for the store limit,
// a queue three quarters full, a connection that stopped acknowledging) moves into the event
// queue store as one block, for the store publisher to deliver.
#pragma once

#include "vesk/DataLoggerClient/PublishConnection.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace data_logger::client {

class Publish : public PublishConnection {
public:
  Publish(rpc::Ptr<rpc::Endpoint> endpoint, rpc::IoService& io, PublishSettings settings,
          std::shared_ptr<core::EventQueueStore> store, const PublishConfig& config = {});
  ~Publish() override;

  // Any thread. Success when queued; would block (10035) while the queued bytes are at the queue
  // limit. Refusals are counted and the first of a run is logged.
  boost::system::error_code PostEvent(const core::EventPtr& event);

  // Any thread; for observers.
  std::uint64_t QueuedBytes() const;
  std::size_t PendingCount() const;
  std::size_t InFlightCount() const;
  std::uint64_t RefusedCount() const { return m_refused.load(); }

  using Clock = std::chrono::steady_clock;
  // The clock an event's queue time and the liveness and store limits are measured on: the
  // steady clock, or one a test moves on by hand. Set before Start and the first PostEvent.
  void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

private:
  struct Entry {
    core::EventPtr event;
    std::uint32_t size = 0;
    Clock::time_point queued;
  };

  void OnStart() override;
  void OnStop() override;
  void OnConnected() override;
  void OnReceiveEnding() override;
  bool Acknowledge() override;
  const char* ReadFailureText() const override;
  const char* ReadExceptionText() const override;

  void SendTrigger();
  bool NextMessage() override;
  bool TakeNextMessage();
  void ArmLiveness();
  void CheckLive();
  void FlushToStore();

  const PublishConfig m_publishConfig;
  std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
  mutable std::mutex m_mutex;
  std::deque<Entry> m_pending;
  std::deque<Entry> m_inFlight;
  std::uint64_t m_queued = 0;
  bool m_refusing = false;
  std::atomic<std::uint64_t> m_refused{0};
  boost::asio::steady_timer m_livenessTimer;
  bool m_livenessRunning = false;
};

} // namespace data_logger::client
