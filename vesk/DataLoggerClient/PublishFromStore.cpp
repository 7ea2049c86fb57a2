/*
 * Works as a loop of posted steps: PollStore loads one block into m_events and posts SendLoop, and
 * NextMessage hands out the events one at a time, posting PollStore again once they run out.
 * Acknowledgements carry no event identity, so Acknowledge matches them by order against
 * m_blockCounts. That queue holds the event counts of blocks read but not yet deleted, oldest
 * first, and must stay in step with the store, whose PopBlock deletes the oldest block.
 */
#include "vesk/DataLoggerClient/PublishFromStore.h"

#include "vesk/DataLoggerCore/EventQueueStore.h"

#include <Poco/Logger.h>

#include <boost/asio/error.hpp>

#include <stdexcept>

namespace data_logger::client {

PublishFromStore::PublishFromStore(rpc::Ptr<rpc::Endpoint> endpoint, std::shared_ptr<core::EventQueueStore> store,
                                   rpc::IoService& io, PublishSettings settings, const PublishFromStoreConfig& config)
    : PublishConnection(std::move(endpoint), io, std::move(settings), std::move(store), config.stream,
                        "DataLoggerClient.PublishFromStore", "publish_from_store"),
      m_storeConfig(config), m_pollTimer(io)
{
}

PublishFromStore::~PublishFromStore() = default;

void PublishFromStore::OnStop()
{
  if (m_state == kConnected)
    m_pollTimer.cancel();
}

void PublishFromStore::OnConnected()
{
  m_state = kConnected;
  m_log.notice("publish_from_store - connected to data_logger");
  OpenStreams();
  // Set before PollStore is posted, because PollStore returns without doing anything while
  // m_sendActive is false.
  m_sendActive = true;
  m_sending = true;
  PostForConnection(&PublishFromStore::PollStore);
  StartReading();
}

void PublishFromStore::OnDisconnected()
{
  // Nothing is lost here, as unacknowledged blocks are still in the store. With blocks of 3 and 2
  // events read and two acknowledgements in, no block was deleted, so the next connection sends
  // all five events.
  m_blockCounts.clear();
  m_events.clear();
  m_acknowledged = 0;
  m_store->RewindRead();
}

void PublishFromStore::OnReceiveEnding()
{
  // A waiting poll ends the send side from its handler.
  m_pollTimer.cancel();
}

void PublishFromStore::PollStore()
{
  if (!m_sendActive)
    return;
  // The receive side has gone: stop reading blocks that could never be acknowledged.
  if (!m_receiveActive) {
    OnSendEnded();
    return;
  }
  m_log.information("publish_from_store - polling event queue store");
  bool found = false;
  try {
    found = m_store->ReadBlock();
    m_readFailures = 0;
  } catch (const std::exception& e) {
    // The block stays unread; a publisher that gave up here would deliver nothing more.
    m_log.error(std::string("publish_from_store - exception reading event queue store, polling again: ") + e.what());
    // The first and second failures wait for the poll period; the third sets the block aside and
    // polls at once. If setting aside fails, the count is already back at 0, so three more failed
    // reads come before the next attempt.
    if (++m_readFailures >= kReadTries && SetAsideUnreadable())
      PostForConnection(&PublishFromStore::PollStore);
    else
      ArmPoll();
    return;
  }
  if (!found) {
    ArmPoll();
    return;
  }
  std::deque<core::EventPtr> events;
  try {
    while (core::EventPtr event = m_store->ReadEvent())
      events.push_back(std::move(event));
  } catch (const std::exception& e) {
    // A damaged block: what was read before the damage is delivered, the rest is lost.
    m_log.error("publish_from_store - damaged block in event queue store, " + std::to_string(events.size()) +
                " events read: " + e.what());
  }
  m_store->EndBlockRead();
  m_log.information("publish_from_store - polling event queue store");
  if (events.empty()) {
    m_log.warning("publish_from_store - invalid block has zero events");
    DropEmptyBlock();
    PostForConnection(&PublishFromStore::PollStore);
    return;
  }
  // Counts the events actually read, not those once written: a block damaged after 7 of 10 events
  // is deleted by 7 acknowledgements.
  m_blockCounts.push_back(static_cast<std::int32_t>(events.size()));
  for (auto& event : events)
    m_events.push_back(std::move(event));
  PostForConnection(&PublishFromStore::SendLoop);
}

void PublishFromStore::ArmPoll()
{
  // Remembered so that a wait finishing after a reconnect does not poll for the new connection.
  const std::uint64_t connection = m_connection;
  m_pollTimer.expires_after(std::chrono::milliseconds(m_storeConfig.pollPeriodMs));
  m_pollTimer.async_wait([self = rpc::Ptr<PublishFromStore>(this), connection](const boost::system::error_code& error) {
    if (!self->Current(connection))
      return;
    // Cancelling the timer is how OnStop and OnReceiveEnding end an idle send side. Only one wait
    // may be pending, since setting a new expiry also cancels the old wait and would land here.
    if (error == boost::asio::error::operation_aborted)
      self->OnSendEnded();
    else
      self->PollStore();
  });
}

bool PublishFromStore::SetAsideUnreadable()
{
  m_readFailures = 0;
  try {
    m_store->SetAsideBlock();
  } catch (const std::exception& e) {
    m_log.error(std::string("publish_from_store - cannot set an unreadable block aside: ") + e.what());
    return false;
  }
  m_log.warning("publish_from_store - a block that failed to read " + std::to_string(kReadTries) +
                " times is set aside in the event queue store; the blocks after it go on");
  return true;
}

void PublishFromStore::DropEmptyBlock()
{
  // Blocks are deleted oldest first: one with blocks before it still in delivery waits, as a
  // count of no events, until they are acknowledged.
  if (!m_blockCounts.empty()) {
    // With counts {3, 0}, the third acknowledgement deletes both blocks in Acknowledge.
    m_blockCounts.push_back(0);
    return;
  }
  try {
    m_store->PopBlock();
  } catch (const std::exception& e) {
    m_log.error(std::string("publish_from_store - cannot delete an empty block: ") + e.what());
  }
}

bool PublishFromStore::NextMessage()
{
  // Blocks are streamed one after another: with this one sent, read the next.
  if (m_events.empty()) {
    PostForConnection(&PublishFromStore::PollStore);
    return false;
  }
  // If Prepare fails, the event is gone from the queue but not from the store: its block's count
  // still needs an acknowledgement for it.
  core::EventPtr event = std::move(m_events.front());
  m_events.pop_front();
  try {
    Prepare(*event);
  } catch (const std::exception&) {
    m_log.error("publish_from_store - exception serializing event for data_logger::publish (persistent store)");
    PostForConnection(&PublishFromStore::OnSendEnded);
    return false;
  }
  return true;
}

bool PublishFromStore::Acknowledge()
{
  if (m_blockCounts.empty() || m_blockCounts.front() == 0)
    return false;
  // Acknowledgements are counted for the front block alone; with counts {2, 3}, the second one
  // deletes the first block and the third starts on the next.
  if (++m_acknowledged == m_blockCounts.front()) {
    m_acknowledged = 0;
    m_blockCounts.pop_front();
    m_store->PopBlock();
    // Empty blocks read after this one go with it.
    while (!m_blockCounts.empty() && m_blockCounts.front() == 0) {
      m_blockCounts.pop_front();
      m_store->PopBlock();
    }
  }
  return true;
}

const char* PublishFromStore::ReadFailureText() const
{
  return "publish_from_store - failed response %hu from data_logger::publish (persistent store), restarting.";
}

const char* PublishFromStore::ReadExceptionText() const
{
  return "publish_from_store - exception reading response from data_logger::publish (persistent store)";
}

} // namespace data_logger::client
