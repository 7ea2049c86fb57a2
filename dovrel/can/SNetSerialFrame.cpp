/*
 * Packs three 8-byte packets between four marker bytes and finds such frames again in a stream of
 * bytes. ParseFrame accepts or refuses one candidate of exactly one frame's length. Feed offers it
 * a candidate at each start marker it meets and keeps an unfinished tail in m_pending for the next
 * call.
 */
#include "dovrel/can/SNetSerialFrame.h"

#include <algorithm>
#include <cstring>

namespace snet_serial {

Frame MakeFrame(const BYTE* left, const BYTE* right, const BYTE* steering)
{
  Frame frame{};
  frame[0] = kLeftMarker;
  std::memcpy(frame.data() + kLeftOffset, left, 8);
  frame[kRightOffset - 1] = kRightMarker;
  std::memcpy(frame.data() + kRightOffset, right, 8);
  frame[kSteeringOffset - 1] = kSteeringMarker;
  std::memcpy(frame.data() + kSteeringOffset, steering, 8);
  frame[kFrameSize - 1] = kEndMarker;
  return frame;
}

std::optional<Packets> ParseFrame(const BYTE* bytes, size_t size)
{
  // The size test stands first, so no marker is read from a shorter buffer.
  if (size != kFrameSize || bytes[0] != kLeftMarker || bytes[kRightOffset - 1] != kRightMarker ||
      bytes[kSteeringOffset - 1] != kSteeringMarker || bytes[kFrameSize - 1] != kEndMarker)
    return std::nullopt;
  Packets packets;
  std::memcpy(packets.left.data(), bytes + kLeftOffset, 8);
  std::memcpy(packets.right.data(), bytes + kRightOffset, 8);
  std::memcpy(packets.steering.data(), bytes + kSteeringOffset, 8);
  return packets;
}

void SNetSerialFrameReader::Feed(const BYTE* bytes, size_t size, std::vector<Packets>& frames)
{
  m_pending.insert(m_pending.end(), bytes, bytes + size);
  size_t start = 0;
  for (;;) {
    // Up to the next start byte.
    const auto begin =
        std::find(m_pending.begin() + static_cast<std::ptrdiff_t>(start), m_pending.end(), kLeftMarker);
    const size_t at = static_cast<size_t>(begin - m_pending.begin());
    m_dropped += at - start;
    start = at;
    if (m_pending.size() - start < kFrameSize)
      break;
    if (std::optional<Packets> packets = ParseFrame(m_pending.data() + start, kFrameSize)) {
      frames.push_back(*packets);
      start += kFrameSize;
    } else {
      // Not a frame: this start byte is noise; look for the next one.
      ++m_dropped;
      // Moves on by one byte, not by a whole frame: 0xA5 may be a data byte, and the true start
      // may lie within the next 27 bytes.
      ++start;
    }
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(start));
}

} // namespace snet_serial
