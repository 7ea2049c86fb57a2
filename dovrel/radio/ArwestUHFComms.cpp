// The Arwest UHF radio's escape sequence, raw commands, channel map and channel by position.
#include "dovrel/radio/ArwestUHFComms.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEscapeReadLimit = CRadioCommandChannel::kBufferSize - 1;

// The decimal value at `text` after blanks; false when no digit (or sign and digit) starts it.
bool MapNumber(const char* text, const char* end, std::int32_t& value)
{
  while (text < end && (*text == ' ' || *text == '\t'))
    ++text;
  const char* digits = text < end && (*text == '-' || *text == '+') ? text + 1 : text;
  if (digits >= end || !std::isdigit(static_cast<unsigned char>(*digits)))
    return false;
  value = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

} // namespace

CArwestUHFComms::CArwestUHFComms(CWnd* owner, CGPS* receiver, CGNSSRadio* radio)
    : CRadioCommandChannel(owner, receiver, radio)
{
}

CArwestUHFComms::CArwestUHFComms(const CString& portName, CGNSSRadio* radio, CWnd* owner)
    : CRadioCommandChannel(portName, radio, owner)
{
}

CArwestUHFComms::~CArwestUHFComms() = default;

bool CArwestUHFComms::PowerAccepted(int power)
{
  switch (power) {
  case 20:
  case 24:
  case 27:
  case 30:
  case 33:
  case 37:
  case 40:
  case 44:
  case 45:
    return true;
  default:
    return false;
  }
}

int CArwestUHFComms::EnterCommandMode()
{
  for (int attempt = 0; attempt < kEscapeTries; ++attempt) {
    char bytes[kBufferSize] = {};
    std::size_t got = 0;
    if (Direct()) {
      Write("++++");
      Pause(m_waits.EscapeDirect);
      got = Read(bytes, kEscapeReadLimit, 0);
    } else {
      Pause(m_waits.EscapePipeBefore);
      got = PipeExchange("++++", 4, bytes, kEscapeReadLimit, m_waits.EscapePipeReply);
    }
    if (ReplyHolds(bytes, got, "@00") || ReplyHolds(bytes, got, "@01"))
      return 1;
  }
  return 0;
}

int CArwestUHFComms::SendRadioCommand(const char* text)
{
  char bytes[kCommandBufferSize];
  const std::size_t got = GuardedExchange(text, bytes, kCommandBufferSize - 1, m_waits.CommandWait,
                                          m_waits.CommandWait, m_waits.PipeReply);
  return got > 0 && ReplyHolds(bytes, got, "@00") ? 1 : 0;
}

int CArwestUHFComms::QueryUnsigned(const char* command, unsigned& value)
{
  int read = 0;
  if (!QueryValue(command, read))
    return 0;
  value = static_cast<unsigned>(read);
  return 1;
}

int CArwestUHFComms::QueryByte(const char* command, std::uint8_t& value)
{
  int read = 0;
  if (!QueryValue(command, read))
    return 0;
  value = static_cast<std::uint8_t>(read);
  return 1;
}

int CArwestUHFComms::SetChannel(int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_channelNumbers.size())
    return 0;
  return SetParam("LINK CHAN", m_channelNumbers[static_cast<std::size_t>(index)]);
}

int CArwestUHFComms::GetChannel(int& index)
{
  int channel = 0;
  if (!QueryValue("LINK CHAN", channel) || m_channelNumbers.empty())
    return 0;
  for (std::size_t i = 0; i < m_channelNumbers.size(); ++i)
    if (m_channelNumbers[i] == channel) {
      index = static_cast<int>(i);
      return 1;
    }
  return 0;
}

std::size_t CArwestUHFComms::ReadMapOnce(char* buffer)
{
  std::memset(buffer, 0, kMapBufferSize);
  Write("LINK MAP\r\n");
  Pause(m_waits.MapWait);
  constexpr std::size_t room = kMapBufferSize - 1;
  if (Direct())
    return Read(buffer, room, 0);
  std::size_t total = 0;
  while (total < room) {
    const std::size_t want = room - total < kMapPiece ? room - total : kMapPiece;
    const std::size_t got = Read(buffer + total, want, m_waits.MapPipeRead);
    total += got;
    if (got != static_cast<std::size_t>(kMapPiece))
      break;
  }
  return total;
}

int CArwestUHFComms::ParseChannelMap(const char* reply, std::vector<std::int32_t>& numbers,
                                     std::vector<std::int32_t>& values)
{
  if (!reply || !*reply || !std::strstr(reply, "@00"))
    return 0;
  numbers.clear();
  values.clear();
  const char* line = reply;
  while (*line) {
    const char* end = std::strchr(line, '\n');
    if (!end)
      end = line + std::strlen(line);
    const char* first =
        static_cast<const char*>(std::memchr(line, ',', static_cast<std::size_t>(end - line)));
    if (first) {
      std::int32_t number = 0;
      if (!MapNumber(line, first, number))
        return 0;
      numbers.push_back(number);
      const char* second =
          static_cast<const char*>(std::memchr(first + 1, ',', static_cast<std::size_t>(end - first - 1)));
      std::int32_t value = 0;
      if (!second || !MapNumber(second + 1, end, value))
        return 0;
      values.push_back(value);
    }
    line = *end ? end + 1 : end;
  }
  return 1;
}

int CArwestUHFComms::GetChannelMap()
{
  std::vector<char> buffer(kMapBufferSize);
  for (int pass = 0; pass < kMapPasses; ++pass) {
    long previous = 0;
    std::size_t got = 0;
    for (int read = 0; read < kMapReads; ++read) {
      got = ReadMapOnce(buffer.data());
      long sum = 0;
      for (std::size_t i = 0; i < got; ++i)
        sum += static_cast<signed char>(buffer[i]);
      if (sum == previous)
        break;
      previous = sum;
    }
    // The reply is one text: its NULs become blanks, the byte after it ends it.
    for (std::size_t i = 0; i < got; ++i)
      if (buffer[i] == 0)
        buffer[i] = ' ';
    buffer[got] = 0;
    if (ParseChannelMap(buffer.data(), m_channelNumbers, m_channelValues))
      return 1;
  }
  return 0;
}
