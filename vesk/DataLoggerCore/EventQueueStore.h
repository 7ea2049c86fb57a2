// The event queue store: logged events kept on disk while they cannot be delivered live, given
// back oldest first. Events are written and read in blocks (the events between one BeginBlock and
// CommitBlock); a block is deleted (PopBlock) only after it was read, so a reader can read ahead
// of what was delivered. Failures throw std::runtime_error (stream failures StreamException).
#pragma once

#include "vesk/DataLoggerCore/Event.h"

#include <memory>

namespace data_logger::core {

class SerializeEvent;

class EventQueueStore {
public:
  explicit EventQueueStore(std::shared_ptr<SerializeEvent> serializer) : m_serializer(std::move(serializer)) {}
  EventQueueStore(const EventQueueStore&) = delete;
  EventQueueStore& operator=(const EventQueueStore&) = delete;
  virtual ~EventQueueStore() = default;

  // Kept in the interface's order of operations; stores do nothing in it and nothing calls it.
  virtual void Reserved() = 0;
  // True when the channel holds no block.
  virtual bool IsEmpty() = 0;
  virtual void BeginBlock() = 0;
  virtual void AppendEvent(const EventPtr& event) = 0;
  // Nothing reaches the disk before this.
  virtual void CommitBlock() = 0;
  // The next ReadBlock starts again at the oldest block.
  virtual void RewindRead() = 0;
  // Loads the next unread block; false when there is none.
  virtual bool ReadBlock() = 0;
  // The next event of the loaded block; null after its last event.
  virtual EventPtr ReadEvent() = 0;
  virtual void EndBlockRead() = 0;
  // Deletes the oldest block, which must have been read.
  virtual void PopBlock() = 0;
  // Moves the next unread block, one that cannot be read, out of the reading order, kept aside
  // in the store; the next ReadBlock loads the block after it.
  virtual void SetAsideBlock() = 0;

protected:
  std::shared_ptr<SerializeEvent> m_serializer;
};

} // namespace data_logger::core
