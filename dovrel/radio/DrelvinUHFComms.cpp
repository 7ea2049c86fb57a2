// The UHF radio's keys, channel list and command mode.
#include "dovrel/radio/DrelvinUHFComms.h"

#include "platform/net/Serial.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace drelvin_uhf {
namespace {

// The decimal integer at the start of `text` (blanks before it and a sign allowed), held to the
// 32-bit range; false when no digit starts it.
bool LeadingInteger(std::string_view text, std::int32_t& value)
{
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  if (at >= text.size() || text[at] < '0' || text[at] > '9')
    return false;
  long long number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    if (number <= INT_MAX)
      number = number * 10 + (text[at] - '0');
  if (negative)
    number = -number;
  value = static_cast<std::int32_t>(number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : number);
  return true;
}

// The four integers of a channel line; false for a line without a comma.
bool LineValues(std::string_view line, std::int32_t (&values)[4])
{
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) {
      if (i == 0)
        return false;
      values[i] = values[i - 1];
      continue;
    }
    if (!LeadingInteger(line.substr(at, comma - at), values[i]))
      values[i] = 0;
    at = comma + 1;
  }
  return true;
}

} // namespace

bool PrintValue(const char* reply, const char* name, int& value)
{
  const std::string_view text(reply);
  const std::size_t equals = text.find('=');
  const std::size_t ok = text.find("OK");
  // An "OK" before the "=" leaves no value between them.
  if (equals == std::string_view::npos || ok == std::string_view::npos || ok < equals ||
      text.find(name) == std::string_view::npos)
    return false;
  const std::size_t start = equals + 1;
  const std::size_t end = ok >= start + 2 ? ok - 2 : start;
  // The value field holds kValueField characters: a longer value is no value of this radio.
  if (end - start > kValueField)
    return false;
  std::int32_t number = 0;
  if (!LeadingInteger(text.substr(start, end - start), number))
    return false;
  value = number;
  return true;
}

int ReadChannelLines(const char* reply, std::size_t length, Channel (&table)[kChannelCount])
{
  const std::string_view text(reply, length);
  int stored = 0;
  bool first = true;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    if (end > at) {
      const std::string_view line = text.substr(at, end - at);
      if (!first && line.find("OK") != std::string_view::npos)
        break;
      first = false;
      std::int32_t values[4] = {};
      if (LineValues(line, values) && values[0] >= 0 && values[0] < kChannelCount) {
        table[values[0]] = Channel{values[0], values[1], values[2], values[3]};
        ++stored;
      }
    }
    at = end + 1;
  }
  return stored;
}

const char* SpacingText(std::int32_t code)
{
  static const char* const kTexts[] = {"25.0", "12.5", "20.0", "10.0", "6.25"};
  return code >= 0 && code < 5 ? kTexts[code] : "-.-";
}

std::string EntryText(const Channel& channel)
{
  char text[96];
  std::snprintf(text, sizeof(text), "%i-%.3fMHz-%s %skHz", static_cast<int>(channel.number),
                channel.frequency / 1000000.0, channel.transmit ? "TX" : "RX", SpacingText(channel.spacing));
  return text;
}

Family ProtocolFamily(int protocol)
{
  switch (protocol) {
  case 0: case 5: case 6: return Family::Own;
  case 1: case 12: case 13: case 14: return Family::Pdl;
  case 2: case 15: case 16: case 17: case 18: case 19: case 20: return Family::Satel;
  case 4: case 7: case 8: case 11: return Family::TrimTalk;
  default: return Family::Other;
  }
}

int SatelFecValue(int protocol) { return ProtocolFamily(protocol) == Family::Satel ? 0 : 1; }

} // namespace drelvin_uhf

namespace {
constexpr DWORD kSearchStart = 38400;
constexpr int kSetReplyDirect = 100;
// Through the pipes a set's answer is read up to this many bytes ("OK\r\n").
constexpr int kSetReplyPiped = 5;
constexpr int kPrintReply = 100;
} // namespace

CDrelvinUHFComms::CDrelvinUHFComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CRadioSetupLink(notify, receiver, radio)
{
  StartRate(kSearchStart);
}

CDrelvinUHFComms::CDrelvinUHFComms(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : CRadioSetupLink(portName, radio, notify)
{
  StartRate(kSearchStart);
  SetDirectLines(RTS_CONTROL_ENABLE, true);
}

CDrelvinUHFComms::~CDrelvinUHFComms() = default;

bool CDrelvinUHFComms::KeepReply(const char* bytes, int count)
{
  std::memset(m_keyReply, 0, sizeof(m_keyReply));
  const int kept = count < kCommandReplySize - 1 ? count : kCommandReplySize - 1;
  for (int i = 0; i < kept; ++i)
    m_keyReply[i] = bytes[i] ? bytes[i] : ' ';
  return kept > 0;
}

int CDrelvinUHFComms::SendCommand(const char* text)
{
  char bytes[kCommandReplySize - 1];
  const int length = static_cast<int>(std::strlen(text));
  int got = 0;
  if (Direct()) {
    if (!WriteRaw(text, length))
      return 0;
    Wait(m_radioWaits.Command);
    got = ReadRaw(bytes, sizeof(bytes), 0);
  } else {
    Wait(m_radioWaits.Command);
    if (!WriteRaw(text, length))
      return 0;
    Wait(m_radioWaits.Command);
    got = ReadRaw(bytes, sizeof(bytes), Waits().PipeReply);
  }
  return KeepReply(bytes, got) && ReplyAccepts(m_keyReply) ? 1 : 0;
}

int CDrelvinUHFComms::EnterCommandMode()
{
  for (int attempt = 0; attempt < kCommandModeTries; ++attempt) {
    if (SendCommand("++++\r\n"))
      return 1;
    Wait(m_radioWaits.CommandModeRetry);
  }
  return 0;
}

void CDrelvinUHFComms::LeaveCommandMode() { SendCommand("ato\r\n"); }

int CDrelvinUHFComms::SetParam(const char* name, int value)
{
  std::snprintf(m_lastCommand, sizeof(m_lastCommand), "set,modem/uhf/%s,%d\r\n", name, value);
  char bytes[kSetReplyDirect];
  const int got = SendReceiveRaw(m_lastCommand, bytes, Direct() ? kSetReplyDirect : kSetReplyPiped);
  return KeepReply(bytes, got) && ReplyAccepts(m_keyReply) ? 1 : 0;
}

int CDrelvinUHFComms::QueryParam(const char* name, int& value)
{
  std::snprintf(m_lastCommand, sizeof(m_lastCommand), "print,modem/uhf/%s\r\n", name);
  char bytes[kPrintReply];
  const int got = SendReceiveRaw(m_lastCommand, bytes, kPrintReply);
  if (!KeepReply(bytes, got))
    return 0;
  return drelvin_uhf::PrintValue(m_keyReply, name, value) ? 1 : 0;
}

int CDrelvinUHFComms::ReadChannelList()
{
  std::snprintf(m_lastCommand, sizeof(m_lastCommand), "print,modem/uhf/addch\r\n");
  std::vector<char> reply(drelvin_uhf::kChannelListSize);
  const int got = SendReceiveRaw(m_lastCommand, reply.data(), static_cast<int>(reply.size()));
  if (got <= 0)
    return 0;
  const std::string_view text(reply.data(), static_cast<std::size_t>(got));
  if (text.find("OK") == std::string_view::npos)
    return 0;
  m_channelCount = drelvin_uhf::ReadChannelLines(reply.data(), static_cast<std::size_t>(got), m_channels);
  return 1;
}

const drelvin_uhf::Channel* CDrelvinUHFComms::ChannelEntry(int number) const
{
  return number >= 0 && number < drelvin_uhf::kChannelCount ? &m_channels[number] : nullptr;
}
