// The control box's framing, stuffing, checksums, value encodings and packet records.
#include "dovrel/kordel/KordelPackets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kordel {

namespace {

constexpr std::array<CommandRow, KORDEL_CommandCount> kTable{{
    {0x10, 6},  {0x11, 0}, {0x12, 0}, {0x19, 8}, {0x1A, 1}, {0x16, 4},  {0x1C, 4}, {0x17, 2},
    {0x18, 2},  {0x13, 0}, {0x1E, 2}, {0x1D, 2}, {0x5E, 2}, {0x1F, 2},  {0x14, 2}, {0x20, 3},
    {0x27, 2},  {0x29, 2}, {0x25, 2}, {0x26, 2}, {0x28, 0}, {0x24, 6},  {0x2A, 2}, {0x2B, 2},
    {0x2C, 2},  {0x2D, 2}, {0x2E, 2}, {0x2F, 2}, {0x30, 2}, {0x31, 4},  {0x32, 10}, {0x33, 2},
    {0x34, 2},  {0x35, 3}, {0x36, 6}, {0x37, 2}, {0x38, 3}, {0x39, 2},  {0x3A, 1}, {0x3C, 2},
    {0x3D, 0},  {0x3E, 4}, {0x3F, 0}, {0x41, 4}, {0x42, 0}, {0x44, 4},  {0x45, 0}, {0x47, 4},
    {0x48, 0},  {0x4A, 4}, {0x4B, 0}, {0x4D, 2}, {0x4E, 2}, {0x4F, 2},  {0x53, 2}, {0x54, 4},
    {0x55, 2},  {0x56, 2}, {0x58, 24}, {0x59, 14}, {0x5A, 20}, {0x5B, 6}, {0x61, 3}, {0x62, 2},
    {0x63, 8},  {0x64, 3}, {0x65, 0}, {0x66, 8},
}};

std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count)
{
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum += bytes[i];
  return std::uint8_t(sum & 0xFF);
}

} // namespace

const std::array<CommandRow, KORDEL_CommandCount>& CommandTable() { return kTable; }

std::optional<CommandRow> CommandFor(int index)
{
  if (index < 0 || index >= KORDEL_CommandCount)
    return std::nullopt;
  return kTable[std::size_t(index)];
}

int CommandIndexOf(std::uint8_t id)
{
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (kTable[i].id == id)
      return int(i);
  return -1;
}

unsigned long RepackageCommand(std::uint8_t* packet, std::size_t capacity)
{
  if (capacity < 5 || packet[0] != kSTX)
    return 0;
  const std::size_t n = packet[2];
  const std::size_t last = 3 + n; // the checksum
  if (last + 2 > capacity)
    return 0;
  std::size_t stuffed = 0;
  for (std::size_t i = 2; i <= last; ++i)
    stuffed += packet[i] < 0x10 ? 2 : 1;
  if (2 + stuffed + 1 > capacity)
    return 0;
  std::uint8_t body[kPacketCapacity * 2];
  std::size_t out = 0;
  for (std::size_t i = 2; i <= last; ++i) {
    if (packet[i] < 0x10) {
      body[out++] = kEscape;
      body[out++] = std::uint8_t(packet[i] | 0xA0);
    } else {
      body[out++] = packet[i];
    }
  }
  std::memcpy(packet + 2, body, out);
  packet[2 + out] = kETX;
  return static_cast<unsigned long>(3 + out);
}

std::size_t AssembleCommand(int index, const std::uint8_t* data, std::uint8_t* packet)
{
  const auto row = CommandFor(index);
  if (!row)
    return 0;
  packet[0] = kSTX;
  packet[1] = row->id;
  packet[2] = row->length;
  for (std::size_t i = 0; i < row->length; ++i)
    packet[3 + i] = data ? data[i] : 0;
  packet[3 + row->length] = Checksum(packet + 1, 2 + row->length);
  packet[4 + row->length] = kETX;
  return 5 + row->length;
}

std::vector<std::uint8_t> Frame(std::uint8_t id, const std::vector<std::uint8_t>& data)
{
  std::vector<std::uint8_t> raw{kSTX, id, std::uint8_t(data.size())};
  raw.insert(raw.end(), data.begin(), data.end());
  raw.push_back(Checksum(raw.data() + 1, raw.size() - 1));
  std::vector<std::uint8_t> out{kSTX, id};
  for (std::size_t i = 2; i < raw.size(); ++i) {
    if (raw[i] < 0x10) {
      out.push_back(kEscape);
      out.push_back(std::uint8_t(raw[i] | 0xA0));
    } else {
      out.push_back(raw[i]);
    }
  }
  out.push_back(kETX);
  return out;
}

std::vector<std::uint8_t> FrameCommand(int index, const std::vector<std::uint8_t>& data)
{
  const auto row = CommandFor(index);
  if (!row)
    return {};
  std::vector<std::uint8_t> body(data);
  body.resize(row->length, 0);
  return Frame(row->id, body);
}

std::optional<Packet> Unframe(const std::uint8_t* bytes, std::size_t etx)
{
  if (!bytes || bytes[0] != kSTX)
    return std::nullopt;
  std::uint8_t raw[kPacketCapacity];
  std::size_t count = 0;
  bool escaped = false;
  bool ended = false;
  for (std::size_t i = 0; i <= etx; ++i) {
    const std::uint8_t b = bytes[i];
    if (!escaped && b == kETX && i > 1) {
      ended = true;
      break;
    }
    if (!escaped && b == kEscape) {
      escaped = true;
      continue;
    }
    if (count >= kPacketCapacity)
      return std::nullopt; // longer than the buffer: dropped, never overrun
    raw[count++] = escaped ? std::uint8_t(b & 0x0F) : b;
    escaped = false;
  }
  if (!ended || count < 4)
    return std::nullopt;
  const std::size_t n = raw[2];
  if (n + 4 > count)
    return std::nullopt;
  if (Checksum(raw + 1, n + 2) != raw[n + 3])
    return std::nullopt;
  Packet packet;
  packet.id = raw[1];
  packet.data.assign(raw + 3, raw + 3 + n);
  return packet;
}

std::uint16_t SignedWord(double value, double scale, double round, int limit)
{
  if (IsUnset(value))
    return kNoWord;
  if (!std::isfinite(value))
    return kNoWord;
  double magnitude = std::fabs(value) * scale + round;
  int word = magnitude >= double(limit) ? limit : int(magnitude);
  if (value < 0)
    word = -word;
  return std::uint16_t(std::uint16_t(std::int16_t(word)) & 0x7FFF);
}

std::uint16_t MillimetreWord(double metres)
{
  if (IsUnset(metres) || !std::isfinite(metres))
    return kNoWord;
  double magnitude = (std::fabs(metres) + 0.0005) * 1000.0;
  int word = magnitude >= 9999.0 ? 9999 : int(magnitude);
  if (metres < 0)
    word = -word;
  return std::uint16_t(std::uint16_t(std::int16_t(word)) & 0x7FFF);
}

std::uint16_t SlopeWord(double radians, double scale, int limit)
{
  if (IsUnset(radians) || !std::isfinite(radians))
    return kNoWord;
  const double t = std::tan(radians) * scale;
  return SignedWord(t, 1.0, 0.5, limit);
}

std::uint16_t BaudCode(unsigned long baud, bool allow115200)
{
  static constexpr unsigned long kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (std::uint16_t i = 0; i < 10; ++i)
    if (kRates[i] == baud)
      return (i == 9 && !allow115200) ? 7 : i;
  return 7;
}

std::uint16_t SwitchConfigurationBit(unsigned long configuration)
{
  if (configuration == 0)
    return 0;
  if (configuration <= 8)
    return std::uint16_t(1u << (configuration - 1));
  return std::uint16_t(configuration);
}

unsigned long SwitchConfigurationFromBit(std::uint16_t bit)
{
  for (unsigned long c = 1; c <= 8; ++c)
    if (bit == (1u << (c - 1)))
      return c;
  return 0;
}

double F64(const std::uint8_t* p)
{
  double value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(std::uint8_t((value >> (8 * i)) & 0xFF));
}

void PutF64(std::vector<std::uint8_t>& out, double value)
{
  std::uint8_t bytes[8];
  std::memcpy(bytes, &value, sizeof bytes);
  out.insert(out.end(), bytes, bytes + 8);
}

bool DecodeSensorData(const std::vector<std::uint8_t>& data, kordel_SensorData& out)
{
  if (data.size() < 14)
    return false;
  const std::uint8_t* d = data.data();
  out.flags = std::uint32_t(U16(d)) | (std::uint32_t(U16(d + 8)) << 16);
  out.crossSlope = S16(d + 2) / 4000.0;
  out.mainSlope = S16(d + 4) / 4000.0;
  out.rotation = S16(d + 6) * M_PI / 180.0;
  // 0x7FFF is the box's no-value word after the 15-bit mask, never a reading (it would be 25 m
  // below the sensor): the side counts as not valid, so the filter treats it as a missing reading.
  // 0xFFFF stays a reading: one count (0.76 mm) above grade is an everyday value of a sonic sensor.
  if (U16(d + 10) == 0x7FFF)
    out.flags &= ~std::uint32_t(KORDEL_LeftElevationValid);
  if (U16(d + 12) == 0x7FFF)
    out.flags &= ~std::uint32_t(KORDEL_RightElevationValid);
  constexpr double kFeetCounts = 0.0025 * 0.3048;
  out.leftElevation = (out.flags & KORDEL_LeftElevationValid) ? -S16(d + 10) * kFeetCounts : kUnset;
  out.rightElevation = (out.flags & KORDEL_RightElevationValid) ? -S16(d + 12) * kFeetCounts : kUnset;
  return true;
}

bool DecodeAdvDozerData(const std::vector<std::uint8_t>& data, kordel_AdvDozerData& out)
{
  if (data.size() < 70)
    return false;
  out.bytes[0] = data[0];
  out.bytes[1] = data[1];
  // Record words 1 to 26 come from data bytes 4-55; data bytes 2-3 are not used.
  std::copy(data.begin() + 4, data.begin() + 56, out.bytes.begin() + 2);
  std::copy(data.begin() + 56, data.begin() + 70, out.bytes.begin() + 56);
  return true;
}

PacketFramer::Event PacketFramer::Next(const std::uint8_t* block, std::size_t count, std::size_t& at)
{
  while (at < count) {
    const std::uint8_t c = block[at];
    if (m_at == At::Body && m_pos >= kCapacity) {
      // The byte is looked at afresh, for an STX.
      m_at = At::Outside;
      return Event::Overlong;
    }
    ++at;
    switch (m_at) {
    case At::Outside:
      if (c == kSTX) {
        m_bytes[0] = c;
        m_at = At::Identifier;
        return Event::Start;
      }
      break;
    case At::Identifier:
      m_bytes[1] = c;
      m_pos = 2;
      m_at = At::Body;
      return Event::Identifier;
    case At::Body:
      if (c == kSTX) {
        m_bytes[0] = c;
        m_at = At::Identifier;
        return Event::CutShort;
      }
      m_bytes[m_pos] = c;
      if (c == kETX) {
        m_at = At::Outside;
        return Event::Packet;
      }
      ++m_pos;
      break;
    }
  }
  return Event::None;
}

} // namespace kordel

kordel_AdvDozerData::kordel_AdvDozerData()
{
  static constexpr std::pair<std::size_t, std::int16_t> kDefaults[] = {
      {18, 10000}, {20, 4000},  {24, 10000}, {26, -4000}, {30, 2200}, {32, 940},   {34, -2549},
      {36, 2200},  {38, -940},  {40, -2549}, {42, -545},  {44, 940},  {46, -2471}, {48, -545},
      {50, -940},  {52, -2471}, {68, -1000}};
  for (const auto& [offset, value] : kDefaults)
    SetWord(offset, value);
}

std::int16_t kordel_AdvDozerData::Word(std::size_t offset) const
{
  return offset + 1 < bytes.size() ? kordel::S16(bytes.data() + offset) : 0;
}

void kordel_AdvDozerData::SetWord(std::size_t offset, std::int16_t value)
{
  if (offset + 1 >= bytes.size())
    return;
  bytes[offset] = std::uint8_t(std::uint16_t(value) & 0xFF);
  bytes[offset + 1] = std::uint8_t(std::uint16_t(value) >> 8);
}
