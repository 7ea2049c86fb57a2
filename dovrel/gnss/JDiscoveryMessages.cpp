#include "dovrel/gnss/JDiscoveryMessages.h"

#include "dovrel/gnss/JMessageStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::size_t RecordBytes(const JGPSMessage& m)
{
  if (!m.ChecksumGood || !m.Body || m.Length == 0)
    return 0;
  return m.Length - 1;
}

double ReadDouble(const std::uint8_t* p)
{
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The text of `length` bytes at `offset`, cut where the record ends, and at a zero byte.
std::string TextAt(const std::uint8_t* b, std::size_t record, std::size_t offset, std::size_t length)
{
  if (offset >= record)
    return {};
  const std::size_t n = std::min(length, record - offset);
  const char* begin = reinterpret_cast<const char*>(b + offset);
  return std::string(begin, strnlen(begin, n));
}

} // namespace

std::string JGPSBluetoothAddress(const std::uint8_t* a)
{
  char text[20];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

bool DecodeJGPSDeviceFound(const JGPSMessage& m, gps_BTServiceDiscovery& e)
{
  const std::size_t record = RecordBytes(m);
  if (record < 13)
    return false;
  const std::uint8_t* b = m.Body;
  e = gps_BTServiceDiscovery{};
  e.Address = JGPSBluetoothAddress(b + 2);
  std::memcpy(&e.DeviceClass, b + 8, sizeof e.DeviceClass);
  const std::size_t length = b[12];
  e.Name = TextAt(b, record, 13, length);
  if (13 + length + 1 < record) {
    e.Status[0] = b[13 + length];
    e.Status[1] = b[14 + length];
  }
  return true;
}

bool DecodeJGPSServiceFound(const JGPSMessage& m, bool& ended, gps_BTServiceDiscovery& e)
{
  ended = false;
  const std::size_t record = RecordBytes(m);
  if (record < 1)
    return false;
  const std::uint8_t* b = m.Body;
  if (b[0] == 0) {
    ended = true;
    return true;
  }
  // The fields start at offset 1; the comment's length byte is the last fixed one.
  constexpr std::size_t D = 1;
  if (record < D + 59)
    return false;
  e = gps_BTServiceDiscovery{};
  e.Address = JGPSBluetoothAddress(b + D);
  for (int i = 0; i < 3; ++i) {
    e.Position1[i] = ReadDouble(b + D + 6 + 8 * static_cast<std::size_t>(i));
    e.Position2[i] = ReadDouble(b + D + 32 + 8 * static_cast<std::size_t>(i));
  }
  e.Flag = b[D + 30] == 1;
  e.Number = b[D + 31];
  std::memcpy(&e.ServiceNumber, b + D + 56, sizeof e.ServiceNumber);
  const std::size_t n = b[D + 58];
  e.CommentLength = static_cast<int>(n);
  // The comment as far as the body holds it (its stated length may point past the body).
  const std::string whole = TextAt(b, record, D + 59, record);
  if (whole.find("S:1,C:,L:") != std::string::npos && whole.size() > 9)
    e.Comment = n > 9 ? whole.substr(9, n - 9) : std::string();
  else
    e.Comment = whole.substr(0, std::min(n, whole.size()));
  return true;
}

bool DecodeJGPSLinkEvent(const JGPSMessage& m, int& event, std::string& address)
{
  if (RecordBytes(m) < 12)
    return false;
  event = m.Body[3];
  address = JGPSBluetoothAddress(m.Body + 4);
  return true;
}
