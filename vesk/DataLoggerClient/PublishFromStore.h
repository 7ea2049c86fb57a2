// The store publisher of the data logger: reads the blocks that the live publisher moved into the
// event queue store, sends their events block after block, and deletes a block once the service
// has acknowledged every event of it. A connection that ends re-reads every block not yet
// deleted, so the service may see an event twice but never misses one. With the store empty it
// polls.
#pragma once

#include "vesk/DataLoggerClient/PublishConnection.h"

#include <deque>

namespace data_logger::client {

class PublishFromStore : public PublishConnection {
public:
  PublishFromStore(rpc::Ptr<rpc::Endpoint> endpoint, std::shared_ptr<core::EventQueueStore> store, rpc::IoService& io,
                   PublishSettings settings, const PublishFromStoreConfig& config = {});
  ~PublishFromStore() override;

private:
  void OnStop() override;
  void OnConnected() override;
  void OnDisconnected() override;
  void OnReceiveEnding() override;
  bool Acknowledge() override;
  const char* ReadFailureText() const override;
  const char* ReadExceptionText() const override;

  // Reads the next block and sends its events, or polls again after the poll period when there is
  // none or the store cannot be read. A block without events is dropped (with a warning), one
  // damaged part-way delivers the events before the damage, and one that fails to read
  // kReadTries times running is set aside in the store: none of them stops the publisher.
  void PollStore();
  void ArmPoll();
  // True when the unreadable next block was set aside (with one warning).
  bool SetAsideUnreadable();
  void DropEmptyBlock();
  bool NextMessage() override;

  const PublishFromStoreConfig m_storeConfig;
  boost::asio::steady_timer m_pollTimer;
  std::deque<core::EventPtr> m_events;
  std::deque<std::int32_t> m_blockCounts;
  std::int32_t m_acknowledged = 0;
  // Block reads that failed in a row.
  int m_readFailures = 0;
  static constexpr int kReadTries = 3;
};

} // namespace data_logger::client
