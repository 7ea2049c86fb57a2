/*
 * Cuts a byte stream into receiver messages, checks them and splits each into identifier, tag and
 * text views. CJMessageFramer refills a block from the transport and assembles one message at a
 * time in its own buffer; Message() hands that buffer to ParseJGPSMessage, whose views point into
 * it and so last only until the next ReadNext. When ReadNext reports a '$', ReadSentence goes on
 * from the same block position. CJReassemblyBuffer does a similar cutting on pieces pushed in
 * through Append, and GetJGPSWrappedData yields a pointer and count that describe such a piece.
 */
#include "dovrel/gnss/JMessageStream.h"

#include <algorithm>
#include <cstring>

namespace {

// The identifier table; its order is the message index.
constexpr std::array<std::string_view, JGPS_UnknownResponse> kIds = {
  "RE", "ER", "PG", "ND", "DP", "SG", "SP", "PS", "SI", "EL", "AZ", "SS",
  "GT", "~~", "||", "GA", "GE", ">>", "XA", "XB", "VG", "UO", "DL", "DN",
  "Dn", "DM", "DI", "Bs", "BE", "BD", "SD", "Da", "RR", "XS", "LC"};

int HexValue(std::uint8_t c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  // The -1 is what ResponseCharacterIsHex tests for, so no digit may map to a negative value.
  return -1;
}

// The framing accepts only digits and upper-case 'A'-'F' in a header's length.
bool IsUpperHexDigit(std::uint8_t c)
{
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The three bytes must already be tested as hexadecimal digits: a -1 from HexValue would spoil the
// sum and could turn into a huge size. "01D" gives 0 * 256 + 1 * 16 + 13 = 29.
std::size_t ThreeHex(const std::uint8_t* digits)
{
  return static_cast<std::size_t>(HexValue(digits[0]) * 256 + HexValue(digits[1]) * 16 + HexValue(digits[2]));
}

constexpr std::size_t kTagLength = 5;
constexpr std::size_t kWrappedCapacity = 1025;

} // namespace

// Worked on the bytes 0x41, 0x01: the sum becomes 0x41, rotates to 0x05, is 0x04 after the second
// byte, and the closing rotation returns 0x10.
std::uint8_t gps_JCheckSum(const std::uint8_t* data, std::size_t count)
{
  if (count == 0)
    return 0;
  auto rotate = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 6)); };
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum = static_cast<std::uint8_t>(rotate(sum) ^ data[i]);
  return rotate(sum);
}

bool ResponseCharacterInRange(std::uint8_t c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '>' || c == '~';
}

bool ResponseCharacterIsHex(std::uint8_t c)
{
  return HexValue(c) >= 0;
}

// The position in kIds is cast straight to the enumeration, so table and enumeration must keep the
// same order: "DP" is found at 4, which is JGPS_DilutionOfPrecision.
JGPS_ResponseType JGPSMessageIndex(char first, char second)
{
  const char id[2] = {first, second};
  for (std::size_t i = 0; i < kIds.size(); ++i)
    if (kIds[i] == std::string_view(id, 2))
      return static_cast<JGPS_ResponseType>(i);
  return JGPS_UnknownResponse;
}

std::string_view JGPSMessageId(int index)
{
  if (index < 0 || index >= static_cast<int>(kIds.size()))
    return {};
  return kIds[static_cast<std::size_t>(index)];
}

JGPSMessage ParseJGPSMessage(const std::uint8_t* message, std::size_t received, std::size_t length)
{
  JGPSMessage m;
  // With fewer than two bytes the result stays at its defaults; with two to four it has
  // identifier, type and header length, but Body stays null and Text empty.
  if (!message || received < 2)
    return m;
  m.Id[0] = static_cast<char>(message[0]);
  m.Id[1] = static_cast<char>(message[1]);
  m.Type = JGPSMessageIndex(m.Id[0], m.Id[1]);
  m.Length = length;
  if (received < JGPS_HeaderLength)
    return m;
  m.Body = message + JGPS_HeaderLength;
  // The header's length is trusted only as far as the bytes that arrived: the checksum is
  // computed, and the last byte taken, only when the whole body is here.
  m.Received = std::min(received - JGPS_HeaderLength, length);
  m.Complete = m.Received == length;
  if (m.Complete && length > 0) {
    // The sum covers the five header bytes and the body less its last byte, 5 + length - 1 =
    // length + 4. A body of 30 bytes is summed over 34.
    m.Computed = gps_JCheckSum(message, length + 4);
    m.Checksum = m.Body[length - 1];
    m.ChecksumGood = m.Computed == m.Checksum;
  }
  // The echoed command tag: '%', three hexadecimal digits, '%'.
  const std::uint8_t* body = m.Body;
  if (m.Received >= kTagLength && body[0] == '%' && body[4] == '%' && ResponseCharacterIsHex(body[1]) &&
      ResponseCharacterIsHex(body[2]) && ResponseCharacterIsHex(body[3])) {
    // "%01A%" gives command number 26, and Text then starts at the sixth body byte.
    m.ResponseID = static_cast<int>(ThreeHex(body + 1));
    m.Text = std::string_view(reinterpret_cast<const char*>(body + kTagLength), m.Received - kTagLength);
  } else {
    m.Text = std::string_view(reinterpret_cast<const char*>(body), m.Received);
  }
  return m;
}

bool JGPSTextChecksumGood(const JGPSMessage& message)
{
  if (!message.Complete || message.Length < 2)
    return false;
  // The checksum here is two characters, not one byte, so the sum below runs over 5 + Length - 2 =
  // Length + 3 bytes. It starts at the identifier, which requires Body to be preceded by its
  // header in the same buffer.
  const std::uint8_t* digits = message.Body + message.Length - 2;
  if (!IsUpperHexDigit(digits[0]) || !IsUpperHexDigit(digits[1]))
    return false;
  const int stated = HexValue(digits[0]) * 16 + HexValue(digits[1]);
  // Identifier, length digits and the text before the two checksum digits.
  return gps_JCheckSum(message.Body - JGPS_HeaderLength, message.Length + 3) == stated;
}

bool GetJGPSWrappedData(const JGPSMessage& message, JGPSWrappedData& wrapped)
{
  if (message.Type != JGPS_WrappedData || message.Received < 1)
    return false;
  wrapped.Port = static_cast<char>(message.Body[0]);
  wrapped.Data = message.Body + 1;
  const std::size_t stated = message.Length >= 5 ? message.Length - 5 : 0;
  // Received is at least 1 here, so the subtraction cannot wrap. A header length of 25 states 20
  // bytes; if only 10 body bytes came, the count is 9.
  wrapped.Count = std::min(stated, message.Received - 1);
  wrapped.Capacity = kWrappedCapacity - (message.ResponseID >= 0 ? kTagLength : 0);
  return true;
}

// ---------------------------------------------------------------------------------------------

CJMessageFramer::CJMessageFramer(ReadFunction read, std::function<bool()> closing)
    : m_read(std::move(read)), m_closing(std::move(closing))
{
}

void CJMessageFramer::Reset()
{
  m_blockAt = m_blockEnd = 0;
  // A transport failure sticks in m_failed, and this is the one place that clears it.
  m_failed = false;
  m_lastRead = 0;
}

// Call it only when the block is used up, because the positions are reset before the read and
// unread bytes would be lost. A closing driver is noticed before anything is changed.
CJMessageFramer::Step CJMessageFramer::Refill()
{
  if (IsClosing())
    return Step::Closing;
  m_blockAt = m_blockEnd = 0;
  const int n = m_read(m_block.data(), static_cast<int>(m_block.size()));
  m_lastRead = n;
  if (n < 0) {
    m_failed = true;
    return Step::Failed;
  }
  // The count is capped at the block size so that the end position stays inside m_block whatever
  // the read function reports.
  m_blockEnd = std::min(static_cast<std::size_t>(n), m_block.size());
  return m_blockEnd > 0 ? Step::Got : Step::TimedOut;
}

CJMessageFramer::Result CJMessageFramer::ReadNext()
{
  m_received = 0;
  m_length = 0;
  if (m_failed && Buffered() == 0)
    return Result::Failed;
  if (IsClosing())
    return Result::Closing;
  // A header byte that does not come within one read drops what was read of the header, so the
  // caller gets back to its silence and cancel tests.
  auto fail = [](Step s) {
    return s == Step::Closing ? Result::Closing : s == Step::Failed ? Result::Failed : Result::TimedOut;
  };
  for (;;) {
    std::uint8_t c = 0;
    Step s = ReadByte(c);
    if (s != Step::Got)
      return fail(s);
    // The '$' is consumed here, so the text that ReadSentence delivers begins after it. It counts
    // only where an identifier could start.
    if (c == '$')
      return Result::Nmea;
    if (!ResponseCharacterInRange(c))
      continue;
    m_buffer[0] = c;
    if ((s = ReadByte(c)) != Step::Got)
      return fail(s);
    if (!ResponseCharacterInRange(c))
      continue;
    m_buffer[1] = c;
    bool digitsGood = true;
    for (std::size_t i = 2; i < JGPS_HeaderLength && digitsGood; ++i) {
      if ((s = ReadByte(c)) != Step::Got)
        return fail(s);
      m_buffer[i] = c;
      digitsGood = IsUpperHexDigit(c);
    }
    if (!digitsGood)
      continue;
    // Three digits reach at most 4095, so header, body and the closing zero fit the 5 + 4095 + 1
    // bytes of m_buffer.
    const std::size_t length = ThreeHex(m_buffer.data() + 2);
    if (length > JGPS_MaxBodyLength)
      continue;
    // The body from the buffer first, then from at most MaxBodyReads reads of the transport.
    std::size_t got = std::min(Buffered(), length);
    std::memcpy(m_buffer.data() + JGPS_HeaderLength, m_block.data() + m_blockAt, got);
    m_blockAt += got;
    // Reads that time out count too, so a body that stops arriving ends the loop after
    // MaxBodyReads. While got is below length the block has been emptied, as Refill needs.
    for (int reads = 0; got < length && reads < MaxBodyReads; ++reads) {
      s = Refill();
      // A failure hands the message on as far as it came; the next call reports it.
      if (s == Step::Failed || s == Step::Closing)
        break;
      const std::size_t take = std::min(Buffered(), length - got);
      std::memcpy(m_buffer.data() + JGPS_HeaderLength + got, m_block.data() + m_blockAt, take);
      m_blockAt += take;
      got += take;
    }
    m_length = length;
    // May be less than header plus length; ParseJGPSMessage then leaves Complete and ChecksumGood
    // false.
    m_received = JGPS_HeaderLength + got;
    m_buffer[m_received] = 0;
    return Result::Message;
  }
}

bool CJMessageFramer::ReadSentence(char* sentence, std::size_t limit, int& lastRead)
{
  lastRead = -1;
  if (!sentence || limit == 0)
    return false;
  std::size_t count = 0;
  while (count < limit) {
    if (m_blockAt == m_blockEnd) {
      const Step s = Refill();
      if (s != Step::Got) {
        // A time-out and a closing driver both report 0; only a failure passes on the negative
        // read result. The part read so far is still terminated.
        lastRead = s == Step::Failed ? m_lastRead : 0;
        sentence[count] = 0;
        return false;
      }
    }
    lastRead = 1;
    const std::uint8_t* from = m_block.data() + m_blockAt;
    // The search stops at the room left, so the copy cannot pass the limit. With a limit of 5 and
    // "ABCDE" plus line feed, the five letters are returned and the line feed stays buffered;
    // ReadNext later skips it.
    const std::size_t span = std::min(Buffered(), limit - count);
    const void* feed = std::memchr(from, '\n', span);
    const std::size_t take =
        feed ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - from) : span;
    std::memcpy(sentence + count, from, take);
    count += take;
    m_blockAt += take;
    if (feed) {
      ++m_blockAt; // the line feed itself
      break;
    }
  }
  // A sentence cut at the limit is decoded as far as it goes.
  sentence[count] = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------

bool CJReassemblyBuffer::Append(const std::uint8_t* data, std::size_t count, const ParseFunction& parse)
{
  // A piece that does not fit is refused whole and the held bytes stay as they are. With 4000
  // held, 95 more are taken and 96 are not.
  if (m_size + count >= Capacity)
    return false;
  if (count > 0)
    std::memcpy(m_buffer.data() + m_size, data, count);
  m_size += count;
  Drain(parse);
  return true;
}

// The regions overlap, hence memmove. The count must not exceed m_size, or the subtraction would
// wrap.
void CJReassemblyBuffer::DropFront(std::size_t count)
{
  std::memmove(m_buffer.data(), m_buffer.data() + count, m_size - count);
  m_size -= count;
}

void CJReassemblyBuffer::Drain(const ParseFunction& parse)
{
  auto headerLike = [this] {
    return ResponseCharacterInRange(m_buffer[0]) && ResponseCharacterInRange(m_buffer[1]) &&
           ResponseCharacterIsHex(m_buffer[2]) && ResponseCharacterIsHex(m_buffer[3]) &&
           ResponseCharacterIsHex(m_buffer[4]);
  };
  while (m_size > JGPS_HeaderLength) {
    while (m_size >= JGPS_HeaderLength && !headerLike())
      DropFront(1);
    if (m_size < JGPS_HeaderLength)
      return;
    if (JGPSMessageIndex(static_cast<char>(m_buffer[0]), static_cast<char>(m_buffer[1])) ==
        JGPS_UnknownResponse) {
      // Dropping one byte rather than the whole header lets a real identifier that begins at the
      // next byte still be found.
      DropFront(1);
      continue;
    }
    const std::size_t length = ThreeHex(m_buffer.data() + 2);
    // A length of 4090 makes 4095 bytes and can be held; 4091 makes 4096 and is rejected below.
    const std::size_t whole = length + JGPS_HeaderLength;
    // A message that could never fit would hold the buffer until it filled and then every later
    // piece would be dropped: such a header is taken for noise instead.
    if (whole >= Capacity) {
      DropFront(1);
      continue;
    }
    if (m_size < whole)
      return;
    // The callback sees the bytes in place, and DropFront moves them right after. It must copy
    // what it wants to keep and must not call Append or Clear on this object, since the drop
    // relies on an unchanged m_size.
    parse(m_buffer.data(), length);
    DropFront(whole);
  }
}
