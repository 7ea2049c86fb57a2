// Templates of the shared serialization and parse; included by BaseMessage.h only.
#pragma once

#include "dovrel/vendrak/WireBytes.h"

namespace vendrak {

template <class Payload>
bool BaseMessage::SerializeFrame(std::vector<std::uint8_t>& bytes, Payload&& payload)
{
  const std::size_t total = GetFrameSize();
  const int pos = WriteHeader(bytes, total);
  if (pos < 0)
    return false;
  FrameWriter writer(bytes, static_cast<std::size_t>(pos));
  if (!payload(writer) || !writer.Ok() || bytes.size() - writer.Pos() < 2)
    return false;
  StoreCrc(bytes);
  return true;
}

template <class Payload>
int BaseMessage::ParseAfter(int pos, const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload)
{
  if (pos < 0 || length - static_cast<std::size_t>(pos) < needed)
    return kParseFailed;
  FrameReader reader(data, length, static_cast<std::size_t>(pos));
  if (!payload(reader) || !reader.Ok())
    return kParseFailed;
  return kParseOk;
}

template <class Payload>
int BaseMessage::ParseFrame(const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload)
{
  return ParseAfter(ReadHeader(data, length), data, length, needed, payload);
}

template <class Payload>
int BaseMessage::ParseFrameSized(const std::uint8_t* data, std::size_t length, std::size_t needed, Payload&& payload)
{
  return ParseAfter(ReadHeaderSized(data, length, GetFrameSize()), data, length, needed, payload);
}

} // namespace vendrak
