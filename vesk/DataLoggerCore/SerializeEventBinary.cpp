#include "vesk/DataLoggerCore/SerializeEventBinary.h"

#include "vesk/DataLoggerCore/Event.h"

namespace data_logger::core {

void SerializeEventBinary::Write(serial::StreamBuffer<unsigned char>& stream, const Event& event)
{
  stream.Write(event.Payload().data(), event.Payload().size());
}

void SerializeEventBinary::Read(serial::StreamBuffer<unsigned char>& stream, Event& event)
{
  std::string bytes;
  for (;;) {
    if (stream.readPos == stream.readEnd && stream.Refill() == 0)
      break;
    bytes.append(reinterpret_cast<const char*>(stream.readPos), stream.readEnd - stream.readPos);
    stream.readPos = stream.readEnd;
  }
  event.Payload() = std::move(bytes);
}

} // namespace data_logger::core
