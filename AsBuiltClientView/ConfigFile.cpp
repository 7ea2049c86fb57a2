/*
 * Writes and reads configuration fields byte by byte, so the stored form does not depend on the
 * machine's byte order. The Put functions append to a string; Reader takes the same encoding apart
 * from a position that moves on with each call, so fields must be read in the order they were
 * written. Text lengths are checked against the remaining bytes before a text is built, while
 * numbers past the end read as 0.
 */
#include "AsBuiltClientView/ConfigFile.h"

#include <algorithm>
#include <bit>

namespace asbuilt_client_view::config_file {

std::u16string ToUtf16(const std::wstring& text)
{
  std::u16string units;
  for (wchar_t c : text) {
    const std::uint32_t code = std::uint32_t(c);
    if (code > 0xFFFF && code <= 0x10FFFF) {
      // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
      // whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
      units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(code));
    }
  }
  return units;
}

std::wstring FromUtf16(const std::u16string& units)
{
  std::wstring text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // A surrogate without its partner is copied through as a single unit instead of failing.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      text.push_back(wchar_t(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else {
      text.push_back(wchar_t(unit));
    }
  }
  return text;
}

void PutU32(std::string& out, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(char(value >> (8 * i)));
}

void PutF64(std::string& out, double value)
{
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i)
    out.push_back(char(bits >> (8 * i)));
}

void PutWide(std::string& out, const std::wstring& text)
{
  const std::u16string units = ToUtf16(text);
  // The length counts UTF-16 units, so a surrogate pair counts as 2.
  PutU32(out, std::uint32_t(units.size()));
  for (char16_t unit : units) {
    out.push_back(char(unit & 0xFF));
    out.push_back(char(unit >> 8));
  }
}

void PutNarrow(std::string& out, const std::string& text)
{
  PutU32(out, std::uint32_t(text.size()));
  out += text;
}

void Reader::Take(void* out, std::size_t n)
{
  std::memset(out, 0, n);
  const std::size_t have = std::min(n, Left());
  if (have)
    std::memcpy(out, bytes.data() + at, have);
  at += n;
}

std::uint32_t Reader::U32()
{
  unsigned char raw[4];
  Take(raw, 4);
  return std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 | std::uint32_t(raw[3]) << 24;
}

std::uint8_t Reader::Byte()
{
  std::uint8_t value;
  Take(&value, 1);
  return value;
}

double Reader::F64()
{
  unsigned char raw[8];
  Take(raw, 8);
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | raw[i];
  return std::bit_cast<double>(bits);
}

std::uint32_t Reader::Count(std::size_t itemBytes)
{
  const std::uint32_t count = U32();
  // Multiplied in 64 bits: in 32, a count of 0x80000001 two-byte items would wrap to 2 and pass.
  if (std::uint64_t(count) * itemBytes > Left())
    throw Malformed("length beyond the end");
  return count;
}

std::wstring Reader::Wide()
{
  const std::uint32_t length = Count(2);
  std::u16string units(length, u'\0');
  for (auto& unit : units) {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const std::uint8_t low = Byte();
    unit = char16_t(low | Byte() << 8);
  }
  return FromUtf16(units);
}

std::string Reader::Narrow()
{
  const std::uint32_t length = Count(1);
  // Reading past the end yields zeros and moves on, so the position can lie beyond the bytes; the
  // count is then 0.
  std::string text(bytes.substr(std::min(at, bytes.size()), length));
  at += length;
  return text;
}

} // namespace asbuilt_client_view::config_file
