/*
 * Turns a DXF stream, read from a file in chunks or taken from the caller's memory, into a run of
 * code and value groups. Open or OpenMemory resets the reader and lets Start tell the text form
 * from the binary one; Next then hands out one group per call until it returns End or Error. Both
 * forms pull bytes through Fill, which may move or reallocate the buffer, so a group's text is a
 * view that holds only until the next call on the reader. With OpenMemory the views point into the
 * caller's bytes, which must outlive the reading.
 */
#include "platform/farthen/DxfGroupReader.h"

#include "platform/base/Path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace farthen {

namespace {

// The binary layout of a group's value by its code (the published binary DXF layout).
enum class BinaryType { String, Real, Int16, Int32, Int64, Bool, Bytes };

// The ranges do not overlap, so the order of the tests is free. Codes outside them are read as
// strings, so a wrong range here puts the reader out of step with all that follows: 1070 takes two
// bytes, 1071 four, and 1000 runs to a NUL.
BinaryType BinaryTypeOf(int code)
{
  const auto in = [code](int low, int high) { return code >= low && code <= high; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return BinaryType::Real;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return BinaryType::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071)
    return BinaryType::Int32;
  if (in(160, 169))
    return BinaryType::Int64;
  if (in(290, 299))
    return BinaryType::Bool;
  if (in(310, 319) || code == 1004)
    return BinaryType::Bytes;
  return BinaryType::String;
}

// Builds the value by shifts, so neither the host's byte order nor the alignment of the bytes
// matters: E7 03 gives 0xE7 + 0x300 = 999. The cast to unsigned char stops bytes of 0x80 and above
// from spreading their sign over the higher bits.
template <class T> T LoadLittle(const char* at)
{
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
  if constexpr (std::is_same_v<T, double>) {
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  } else {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    T t;
    // Copying the bits keeps the sign: FF FF read as a 16-bit integer is 65535 in u and -1 in t.
    std::memcpy(&t, &u, sizeof t);
    return t;
  }
}

} // namespace

std::string_view DxfTrim(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be one finite number: "1.5x", an empty text, "inf" and an
// out-of-range "1e999" are refused, and value is then left as it was. from_chars takes no leading
// '+' itself, hence the skip, and does not depend on the locale.
bool DxfParseReal(std::string_view text, double& value)
{
  const std::string_view v = DxfTrim(text);
  const char* first = v.data();
  const char* last = v.data() + v.size();
  // A '+' may lead the digits; one before a '-' stays, so that "+-5" is refused.
  if (last - first > 1 && *first == '+' && first[1] != '-')
    ++first;
  double d = 0.0;
  const auto [end, ec] = std::from_chars(first, last, d);
  if (first == last || ec != std::errc() || end != last || !std::isfinite(d))
    return false;
  value = d;
  return true;
}

// Follows the same rules as DxfParseReal; "12.0" is refused because parsing stops at the point,
// and so is a number too large for long long.
bool DxfParseInteger(std::string_view text, long long& value)
{
  const std::string_view v = DxfTrim(text);
  const char* first = v.data();
  const char* last = v.data() + v.size();
  // A '+' may lead the digits; one before a '-' stays, so that "+-5" is refused.
  if (last - first > 1 && *first == '+' && first[1] != '-')
    ++first;
  long long i = 0;
  const auto [end, ec] = std::from_chars(first, last, i);
  if (first == last || ec != std::errc() || end != last)
    return false;
  value = i;
  return true;
}

// A limit of 0 becomes 1.
DxfGroupReader::DxfGroupReader(std::size_t maxLineChars) : m_maxLine(maxLineChars ? maxLineChars : 1) {}

DxfGroupReader::~DxfGroupReader()
{
  Close();
}

bool DxfGroupReader::LooksBinary(const char* data, std::size_t size)
{
  static constexpr std::size_t kWord = 18; // "AutoCAD Binary DXF"
  return data && size >= kWord && std::memcmp(data, kBinarySentinel, kWord) == 0;
}

// Also the reset that Open and OpenMemory start with. It clears the error and frees the buffer, so
// error details and group texts must be used before it.
void DxfGroupReader::Close()
{
  if (m_file)
    std::fclose(m_file);
  m_file = nullptr;
  m_eof = true;
  m_data = nullptr;
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_pos = m_end = 0;
  m_base = m_size = 0;
  m_open = m_binary = false;
  m_wideCodes = true;
  m_line = 0;
  m_error = DxfGroupError::None;
  m_errorLine = 0;
}

bool DxfGroupReader::Open(const wchar_t* path)
{
  Close();
  if (!path) {
    m_error = DxfGroupError::CannotOpen;
    return false;
  }
  const std::string mapped = platform::MapPath(path);
  m_file = std::fopen(mapped.c_str(), "rb");
  if (!m_file) {
    m_error = DxfGroupError::CannotOpen;
    return false;
  }
  // The size is only recorded here; when seeking fails it stays 0 and reading goes on regardless.
  if (std::fseek(m_file, 0, SEEK_END) == 0) {
    const long size = std::ftell(m_file);
    m_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    std::rewind(m_file);
  }
  m_eof = false;
  m_buffer.resize(kChunk);
  m_data = m_buffer.data();
  Start();
  return true;
}

// m_file stays null and m_eof stays true after Close, so Fill never tries to read and a last line
// without a newline is accepted.
void DxfGroupReader::OpenMemory(const char* data, std::size_t size)
{
  Close();
  m_data = data ? data : "";
  m_end = data ? size : 0;
  m_size = m_end;
  Start();
}

void DxfGroupReader::Start()
{
  m_open = true;
  // The two bytes behind the sentinel are needed to tell the width of the group codes.
  Fill(kBinarySentinelSize + 2);
  if (LooksBinary(m_data + m_pos, Available())) {
    m_binary = true;
    // The sentinel's own bytes; a file shorter than it ends at once (Truncated on the first read).
    m_pos += std::min(Available(), kBinarySentinelSize);
    // The first group is SECTION with code 0: two zero bytes when codes are 2 bytes wide, one zero
    // byte followed by the "S" of SECTION when they are 1 byte wide (R12 and before). A comment
    // (999) may come first: 1-byte codes write it behind the escape byte 255, 2-byte codes as
    // E7 03.
    const bool narrow = Available() >= 2 && ((m_data[m_pos] == 0 && m_data[m_pos + 1] != 0) ||
                                              static_cast<unsigned char>(m_data[m_pos]) == 0xFF);
    m_wideCodes = !narrow;
    return;
  }
  // A UTF-8 byte-order mark some writers put first.
  if (Available() >= 3 && std::memcmp(m_data + m_pos, "\xEF\xBB\xBF", 3) == 0)
    m_pos += 3;
}

// Returns the unread bytes at hand, which may be more than want, or fewer once the input has
// ended. Pointers taken into the buffer before a call must be taken again after it.
std::size_t DxfGroupReader::Fill(std::size_t want)
{
  if (Available() >= want || !m_file || m_eof)
    return Available();
  // Keep the unread bytes at the front and read behind them.
  if (m_pos > 0) {
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, Available());
    m_end -= m_pos;
    // m_base counts the bytes dropped from the front, so m_base + m_pos remains the position in
    // the file.
    m_base += m_pos;
    m_pos = 0;
  }
  if (m_buffer.size() < want + kChunk / 2)
    m_buffer.resize(want + kChunk);
  m_data = m_buffer.data();
  while (m_end < want && !m_eof) {
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
    m_end += got;
    if (got == 0) {
      if (std::ferror(m_file))
        m_error = DxfGroupError::ReadFailed;
      m_eof = true;
    }
  }
  return Available();
}

// Consumes nothing and gives fewer than count bytes near the end of the input.
std::string_view DxfGroupReader::Lookahead(std::size_t count)
{
  if (!m_open)
    return {};
  // The sentinel of a binary file has been consumed; its first bytes are looked at from the start.
  const std::size_t available = Fill(count);
  return std::string_view(m_data + m_pos, std::min(available, count));
}

// The first error is kept: when a read failure cuts a group short, the caller's Truncated does not
// replace ReadFailed. where is a line number in the text form and a byte offset in the binary one.
DxfNext DxfGroupReader::Fail(DxfGroupError error, std::size_t where)
{
  if (m_error == DxfGroupError::None || m_error == DxfGroupError::CannotOpen)
    m_error = error;
  m_errorLine = where;
  // Nothing follows an error: the stream stays at its end.
  m_pos = m_end;
  m_eof = true;
  return DxfNext::Error;
}

bool DxfGroupReader::NextLine(std::string_view& out)
{
  if (Fill(1) == 0)
    return false;
  const void* nl = std::memchr(m_data + m_pos, '\n', Available());
  if (!nl && !m_eof) {
    // Room for the longest allowed line with its CR and LF: with a limit of 4, "abcd" and its
    // ending take 6 bytes. If no newline turns up in that many, the line is too long or the input
    // has ended.
    Fill(m_maxLine + 2);
    nl = std::memchr(m_data + m_pos, '\n', Available());
  }
  // Taken only after the last Fill, which may have moved the data.
  const char* start = m_data + m_pos;
  const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : Available();
  ++m_line;
  std::size_t shown = length;
  if (shown > 0 && start[shown - 1] == '\r')
    --shown;
  // Checked even when a newline was found, since the buffer often holds far more than one line.
  // The CR does not count towards the limit.
  if (shown > m_maxLine) {
    m_error = DxfGroupError::LineTooLong;
    return false;
  }
  if (std::memchr(start, '\0', length)) {
    m_error = DxfGroupError::NulByte;
    return false;
  }
  out = std::string_view(start, shown);
  m_pos += length + (nl ? 1 : 0);
  return true;
}

DxfNext DxfGroupReader::Next(DxfGroup& group)
{
  group = DxfGroup();
  if (!m_open)
    return DxfNext::End;
  // A failure may have struck while reading ahead, after which the group in hand was still
  // delivered; it is reported here on the following call.
  if (m_error == DxfGroupError::ReadFailed)
    return Fail(DxfGroupError::ReadFailed, m_line);
  return m_binary ? NextBinary(group) : NextText(group);
}

DxfNext DxfGroupReader::NextText(DxfGroup& group)
{
  std::string_view codeLine;
  if (!NextLine(codeLine)) {
    if (m_error != DxfGroupError::None)
      return Fail(m_error, m_line);
    // The input may end cleanly only before a code line; ending before the value line is
    // Truncated.
    return DxfNext::End;
  }
  group.line = m_line;
  long long code = 0;
  // Parsed before the value line is read, as that read may invalidate codeLine. A bad code does
  // not stop the reader: "3000000000" exceeds int, so the group arrives with code 0 and codeValid
  // false, for the caller to judge.
  group.codeValid = DxfParseInteger(codeLine, code) && code >= std::numeric_limits<int>::min() &&
                    code <= std::numeric_limits<int>::max();
  group.code = group.codeValid ? static_cast<int>(code) : 0;
  std::string_view value;
  if (!NextLine(value))
    return Fail(m_error != DxfGroupError::None ? m_error : DxfGroupError::Truncated, m_line);
  group.kind = DxfValueKind::Text;
  group.text = value;
  return DxfNext::Group;
}

// Takes all count bytes or none; at holds until the next Fill. A count of 0 succeeds.
bool DxfGroupReader::TakeBytes(std::size_t count, const char*& at)
{
  if (Fill(count) < count)
    return false;
  at = m_data + m_pos;
  m_pos += count;
  return true;
}

DxfNext DxfGroupReader::NextBinary(DxfGroup& group)
{
  if (Fill(1) == 0)
    return m_error == DxfGroupError::ReadFailed ? Fail(DxfGroupError::ReadFailed, m_line) : DxfNext::End;
  // Fixed before the code is taken, so that errors point to the start of the group.
  const std::size_t offset = static_cast<std::size_t>(Offset());
  group.line = offset;
  group.codeValid = true;
  const char* at = nullptr;
  if (m_wideCodes) {
    if (!TakeBytes(2, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.code = LoadLittle<std::uint16_t>(at);
  } else {
    if (!TakeBytes(1, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.code = static_cast<unsigned char>(*at);
    if (group.code == 255) { // an extended code follows in two bytes
      if (!TakeBytes(2, at))
        return Fail(DxfGroupError::Truncated, offset);
      // With one-byte codes, FF E7 03 is thus code 999.
      group.code = LoadLittle<std::uint16_t>(at);
    }
  }
  switch (BinaryTypeOf(group.code)) {
  case BinaryType::Real:
    if (!TakeBytes(8, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Real;
    group.real = LoadLittle<double>(at);
    return DxfNext::Group;
  case BinaryType::Int16:
    if (!TakeBytes(2, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Integer;
    group.integer = LoadLittle<std::int16_t>(at);
    return DxfNext::Group;
  case BinaryType::Int32:
    if (!TakeBytes(4, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Integer;
    group.integer = LoadLittle<std::int32_t>(at);
    return DxfNext::Group;
  case BinaryType::Int64:
    if (!TakeBytes(8, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Integer;
    group.integer = LoadLittle<std::int64_t>(at);
    return DxfNext::Group;
  case BinaryType::Bool:
    if (!TakeBytes(1, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Integer;
    group.integer = static_cast<unsigned char>(*at);
    return DxfNext::Group;
  case BinaryType::Bytes: {
    if (!TakeBytes(1, at))
      return Fail(DxfGroupError::Truncated, offset);
    // The length is copied out first because the next TakeBytes moves at. One byte holds it, so a
    // chunk has at most 255 bytes, NULs among them allowed.
    const std::size_t length = static_cast<unsigned char>(*at);
    if (!TakeBytes(length, at))
      return Fail(DxfGroupError::Truncated, offset);
    group.kind = DxfValueKind::Bytes;
    group.text = std::string_view(at, length);
    return DxfNext::Group;
  }
  case BinaryType::String:
    break;
  }
  // A NUL-terminated string of at most the line limit.
  Fill(m_maxLine + 1);
  // The search is capped although the buffer may hold more: with a limit of 4 it covers 5 bytes,
  // so "abcd" and its NUL pass while "abcde" is LineTooLong. With 4 bytes or fewer left and no
  // NUL, the group is Truncated.
  const void* nul = std::memchr(m_data + m_pos, '\0', std::min(Available(), m_maxLine + 1));
  if (!nul)
    return Fail(Available() > m_maxLine ? DxfGroupError::LineTooLong : DxfGroupError::Truncated, offset);
  const char* start = m_data + m_pos;
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
  // Steps over the NUL as well, to the next group's code.
  m_pos += length + 1;
  group.kind = DxfValueKind::Text;
  group.text = std::string_view(start, length);
  return DxfNext::Group;
}

const char* DxfGroupReader::ErrorText(DxfGroupError error)
{
  switch (error) {
  case DxfGroupError::None:
    return "";
  case DxfGroupError::CannotOpen:
    return "the file cannot be opened";
  case DxfGroupError::ReadFailed:
    return "the file cannot be read";
  case DxfGroupError::LineTooLong:
    return "a line is too long";
  case DxfGroupError::NulByte:
    return "a line holds a NUL byte";
  case DxfGroupError::Truncated:
    return "the file ends inside a group";
  }
  return "";
}

} // namespace farthen
