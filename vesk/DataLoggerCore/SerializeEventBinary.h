// The plain serialiser: an event is its payload, byte for byte. Stateless, so it can be shared.
#pragma once

#include "vesk/DataLoggerCore/SerializeEvent.h"

namespace data_logger::core {

class SerializeEventBinary : public SerializeEvent {
public:
  void BeginWrite() override {}
  void Write(serial::StreamBuffer<unsigned char>& stream, const Event& event) override;
  void BeginRead() override {}
  // Every byte the stream yields until it has no more becomes the payload.
  void Read(serial::StreamBuffer<unsigned char>& stream, Event& event) override;
};

} // namespace data_logger::core
