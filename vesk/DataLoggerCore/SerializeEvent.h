// Serialisers turn a logged event into bytes on a byte stream and back. A sequence of writes
// starts with BeginWrite and a sequence of reads with BeginRead; failures throw (stream and zlib
// failures as StreamBuffer<unsigned char>::StreamException).
#pragma once

#include "RPC/StreamBuffer.h"

namespace data_logger::core {

class Event;

class SerializeEvent {
public:
  SerializeEvent() = default;
  SerializeEvent(const SerializeEvent&) = delete;
  SerializeEvent& operator=(const SerializeEvent&) = delete;
  virtual ~SerializeEvent() = default;

  virtual void BeginWrite() = 0;
  virtual void Write(serial::StreamBuffer<unsigned char>& stream, const Event& event) = 0;
  virtual void BeginRead() = 0;
  // Reads one event up to the stream's end into event.
  virtual void Read(serial::StreamBuffer<unsigned char>& stream, Event& event) = 0;
};

} // namespace data_logger::core
