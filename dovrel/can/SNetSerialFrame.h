// The 28-byte serial frame of the S-Net network's RS-232 link: a start byte 0xA5 and the left
// elevation packet's 8 data bytes, 0xA6 and the right packet's, 0xA7 and the steering packet's,
// and the end byte 0x5A; no length field and no checksum.
//
// SNetSerialFrameReader takes the bytes of the line as they come, in any pieces, and gives each
// whole frame; bytes that do not start a frame, or a frame whose markers are wrong, are dropped
// up to the next 0xA5, so a reader that joined the line mid-frame finds the next frame.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace snet_serial {

constexpr size_t kFrameSize = 28;
constexpr BYTE kLeftMarker = 0xA5;
constexpr BYTE kRightMarker = 0xA6;
constexpr BYTE kSteeringMarker = 0xA7;
constexpr BYTE kEndMarker = 0x5A;
// Offsets of the three packets' data bytes.
constexpr size_t kLeftOffset = 1;
constexpr size_t kRightOffset = 10;
constexpr size_t kSteeringOffset = 19;

using Frame = std::array<BYTE, kFrameSize>;

// The packets of one frame.
struct Packets {
  std::array<BYTE, 8> left{};
  std::array<BYTE, 8> right{};
  std::array<BYTE, 8> steering{};
  bool operator==(const Packets&) const = default;
};

// A frame of the three packets' data bytes with its markers.
Frame MakeFrame(const BYTE* left, const BYTE* right, const BYTE* steering);
// The packets when the bytes are one whole frame with its four markers.
std::optional<Packets> ParseFrame(const BYTE* bytes, size_t size);

class SNetSerialFrameReader {
public:
  // Takes the next bytes of the line and appends every frame they complete to `frames`.
  void Feed(const BYTE* bytes, size_t size, std::vector<Packets>& frames);
  // Bytes dropped because they belonged to no whole frame.
  size_t Dropped() const { return m_dropped; }

private:
  std::vector<BYTE> m_pending;
  size_t m_dropped = 0;
};

} // namespace snet_serial
