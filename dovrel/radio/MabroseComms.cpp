// The dual correction radio's keys, channel list, antenna switch and port-rate move.
#include "dovrel/radio/MabroseComms.h"

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/HalvexSSComms.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace mabrose {

const Key kActiveModem{"dev/", "swmodemfreqimg", false};
const Key kLinkRate{"fh/", "rlink", false};
const Key kPlusLinkRate{"fh/", "extrlink", false};
const Key kHopChannel{"fh/", "base", false};
const Key kHopProtocol{"fh/", "prot", false};
const Key kCountry{"fh/", "loc", false};
const Key kPortRate{"dev/", "brport", true};
const Key kUhfChannel{"uhf/", "chrx", false};
const Key kSpacing{"uhf/", "spacing", true};
const Key kFec{"uhf/", "fec", false};
const Key kFcsMode{"uhf/", "fcsmode", false};
const Key kScrambler{"uhf/", "scr", false};
const Key kUhfProtocol{"uhf/", "mprot", false};
const Key kModulation{"uhf/", "type", false};

namespace {

const Key kChannelList{"uhf/", "addch", false};

// The decimal integer at the start of `text` (blanks before it and a sign allowed), held to the
// 32-bit range; false when no digit starts it.
bool LeadingInteger(std::string_view text, long long& value)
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
  value = negative ? -number : number;
  return true;
}

std::int32_t Held(long long value)
{
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<std::int32_t>(value);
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
    long long number = 0;
    values[i] = LeadingInteger(line.substr(at, comma - at), number) ? Held(number) : 0;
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
  if (equals == std::string_view::npos || ok == std::string_view::npos || ok < equals ||
      text.find(name) == std::string_view::npos)
    return false;
  const std::size_t start = equals + 1;
  const std::size_t end = ok >= start + 2 ? ok - 2 : start;
  if (end - start > kValueField)
    return false;
  long long number = 0;
  if (!LeadingInteger(text.substr(start, end - start), number) || number > INT_MAX || number < INT_MIN)
    return false;
  value = static_cast<int>(number);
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

} // namespace mabrose

CMabroseComms::CMabroseComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CModemKeyLink("modem/", notify, receiver, radio), m_radio(radio)
{
}

CMabroseComms::CMabroseComms(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : CModemKeyLink("modem/", portName, radio, notify), m_radio(radio),
      m_targetBaud(radio ? radio->GNSSBaudRate() : 38400)
{
}

CMabroseComms::~CMabroseComms() = default;

int CMabroseComms::Probe()
{
  // The search starts from the record's rate, which is also where the radio is to run.
  if (!Direct() && m_radio)
    m_targetBaud = m_radio->GNSSBaudRate();
  return EnterCommandMode();
}

int CMabroseComms::Exchange(const char* text, char* reply, int capacity)
{
  if (Direct())
    return SendReceiveRaw(text, reply, capacity);
  if (!WriteRaw(text, static_cast<int>(std::strlen(text))))
    return 0;
  Wait(m_mabroseWaits.PipePause);
  return ReadRaw(reply, capacity, Waits().PipeReply);
}

void CMabroseComms::Compose(const char* verb, const mabrose::Key& key, const char* tail)
{
  std::snprintf(m_command, sizeof(m_command), "%%%%%s,modem/%s%s%s\r\n", verb, key.group, key.name, tail);
}

int CMabroseComms::SetParam(const mabrose::Key& key, int value)
{
  char tail[16];
  std::snprintf(tail, sizeof(tail), ",%d", value);
  Compose("set", key, tail);
  char bytes[kReplySize];
  return KeepReply(bytes, Exchange(m_command, bytes, sizeof(bytes))) && ReplyAccepts(KeyReply()) ? 1 : 0;
}

int CMabroseComms::QueryParam(const mabrose::Key& key, int& value)
{
  if (key.setOnly)
    return 0;
  Compose("print", key, "");
  char bytes[kReplySize];
  if (!KeepReply(bytes, Exchange(m_command, bytes, sizeof(bytes))))
    return 0;
  return mabrose::PrintValue(KeyReply(), key.name, value) ? 1 : 0;
}

int CMabroseComms::ReadChannelList()
{
  Compose("print", mabrose::kChannelList, "");
  std::vector<char> bytes(mabrose::kChannelListSize);
  const int got = Exchange(m_command, bytes.data(), static_cast<int>(bytes.size()));
  // Kept as text: NUL bytes among the lines read as blanks.
  std::vector<char> list(mabrose::kChannelListSize + 1);
  if (!modem_keys::StoreReply(bytes.data(), got > 0 ? static_cast<std::size_t>(got) : 0, list.data(),
                              list.size()) ||
      !std::strstr(list.data(), "OK"))
    return 0;
  m_channelCount = mabrose::ReadChannelLines(list.data(), std::strlen(list.data()), m_channels);
  return 1;
}

const mabrose::Channel* CMabroseComms::ChannelEntry(int number) const
{
  return number >= 0 && number < mabrose::kChannelCount ? &m_channels[number] : nullptr;
}

int CMabroseComms::SelectAntenna(int antenna)
{
  if (antenna != 0 && antenna != 1)
    return 0;
  SendCommand("###i\n");
  SendCommand(antenna == 1 ? "ANT2\n" : "ANT1\n");
  SendCommand("###o\n");
  return 1;
}

void CMabroseComms::LeaveCommandMode()
{
  CModemKeyLink::LeaveCommandMode();
  if (m_closeAntenna >= 0)
    SelectAntenna(m_closeAntenna);
}

void CMabroseComms::CommsClose(int antenna)
{
  m_closeAntenna = antenna;
  CRadioSetupLink::CommsClose();
  m_closeAntenna = -1;
}

int CMabroseComms::SetBaudRate()
{
  if (m_targetBaud == CurrentBaudRate())
    return 1;
  // The same port-rate codes as the maker's spread-spectrum modem.
  const int code = halvex_ss::PortRateCode(m_targetBaud);
  if (code == 0 || !SetParam(mabrose::kPortRate, code))
    return 0;
  MoveLineRate(m_targetBaud);
  return 1;
}
