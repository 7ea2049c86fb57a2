// The compressing serialiser: the output of an inner serialiser passes through one zlib deflate
// stream per write sequence (from one BeginWrite to the next), sync-flushed at the end of every
// event, so that the receiver can inflate each event as soon as it has it and every earlier event
// of the sequence. No final block and no checksum is ever written to a target. Reading inflates
// with one zlib inflate stream per read sequence (from one BeginRead to the next).
#pragma once

#include "vesk/DataLoggerCore/SerializeEvent.h"
#include "vesk/DataLoggerCore/StreamBufferDeflate.h"
#include "vesk/DataLoggerCore/StreamBufferProxy.h"

#include <memory>

namespace serial {
class StreamBufferInflate;
}

namespace data_logger::core {

class SerializeEventCompress : public SerializeEvent {
public:
  explicit SerializeEventCompress(std::shared_ptr<SerializeEvent> inner);
  ~SerializeEventCompress() override;

  // Ends the current zlib stream (its closing bytes are dropped) and starts a new one: the next
  // event begins with the zlib header again.
  void BeginWrite() override;
  // Throws for an empty event that is not the first of its sequence: zlib makes no progress on a
  // second sync flush without input.
  void Write(serial::StreamBuffer<unsigned char>& stream, const Event& event) override;
  void BeginRead() override;
  void Read(serial::StreamBuffer<unsigned char>& stream, Event& event) override;

private:
  std::shared_ptr<SerializeEvent> m_inner;
  serial::StreamBufferProxy<unsigned char> m_writeProxy;
  serial::StreamBufferDeflate m_deflater;
  serial::StreamBufferProxy<unsigned char> m_readProxy;
  std::unique_ptr<serial::StreamBufferInflate> m_inflater;
};

} // namespace data_logger::core
