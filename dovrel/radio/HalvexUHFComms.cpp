// The internal UHF radio's keys, text values, channel list and port-rate move.
#include "dovrel/radio/HalvexUHFComms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace halvex_uhf {
namespace {
using modem_keys::Rule;
// Each rule pairs a text with its numeric code. The codes are not always in table order or size
// order: in the modulation table GMSK is 2 and 4-Level-FSK is 1, and in the link rate table 4800
// has the highest code.
constexpr Rule kProtocolRules[] = {{"Qelv", 0}, {"PDL", 1}};
constexpr Rule kPowerRules[] = {{"2W", 0},    {"1W", 1},   {"500mW", 2}, {"200mW", 3},
                                {"100mW", 4}, {"50mW", 5}, {"20mW", 6},  {"10mW", 7}};
constexpr Rule kLinkRateRules[] = {{"9600", 0}, {"19200", 1}, {"4800", 2}};
constexpr Rule kModulationRules[] = {{"OFF", 0}, {"GMSK", 2}, {"4-Level-FSK", 1}};
constexpr Rule kFcsModeRules[] = {{"OFF", 0}, {"RxSlave", 1}, {"TxMaster", 2}};
constexpr Rule kFcsNoiseRules[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
constexpr Rule kGsmModeRules[] = {{"off", 0}, {"Slave", 1}, {"Master", 2}, {"Direct", 3}};
// Here the code is the baud rate itself, unlike the position returned by PortRateCode; the two
// numberings must not be mixed.
constexpr Rule kPortRateRules[] = {{"115200", 115200}, {"57600", 57600}, {"38400", 38400},
                                   {"19200", 19200},   {"9600", 9600},   {"4800", 4800}};
} // namespace

const modem_keys::Key kProtocol = modem_keys::MakeKey("mprot", kProtocolRules);
const modem_keys::Key kPower = modem_keys::MakeKey("lpower", kPowerRules);
const modem_keys::Key kLinkRate = modem_keys::MakeKey("rlink", kLinkRateRules);
const modem_keys::Key kModulation = modem_keys::MakeKey("type", kModulationRules);
const modem_keys::Key kFcsMode = modem_keys::MakeKey("fcsmode", kFcsModeRules);
const modem_keys::Key kFcsNoise = modem_keys::MakeKey("fcsnoisedb", kFcsNoiseRules);
const modem_keys::Key kGsmMode = modem_keys::MakeKey("gsmmode", kGsmModeRules);
const modem_keys::Key kPortRate = modem_keys::MakeKey("brport", kPortRateRules);

// The code is the rate's position in kRates, so 115200 gives 0 and 9600 gives 4. A rate not listed
// gives -1, which SetBaudRate checks before sending anything.
int PortRateCode(DWORD baud)
{
  constexpr DWORD kRates[] = {115200, 57600, 38400, 19200, 9600, 4800};
  for (int code = 0; code < 6; ++code)
    if (kRates[code] == baud)
      return code;
  return -1;
}

} // namespace halvex_uhf

CHalvexUHFComms::CHalvexUHFComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CModemKeyLink("modem/uhf/", notify, receiver, radio)
{
}

CHalvexUHFComms::~CHalvexUHFComms() = default;

// Both arguments are ignored: what goes out is the command already held by KeyCommand(), and
// KeepReply's result is returned.
int CHalvexUHFComms::SetExchange(const char*, const char*)
{
  char bytes[kReplySize - 1];
  return KeepReply(bytes, SendReceiveRaw(KeyCommand(), bytes, sizeof(bytes)));
}

int CHalvexUHFComms::ReadChannel(const char* key, int& channel)
{
  char value[kReplySize];
  if (!QueryParam(key, value))
    return 0;
  // Success means only that the radio answered; the parsed value is passed on as it comes. When
  // the query fails, `channel` is left untouched.
  channel = modem_keys::ChannelNumber(value);
  return 1;
}

int CHalvexUHFComms::ReadNumber(const char* key, long& number)
{
  char value[kReplySize];
  if (!QueryParam(key, value))
    return 0;
  char* end = nullptr;
  number = std::strtol(value, &end, 10);
  // strtol leaves `end` at the start when it finds no number, which counts as failure even though
  // `number` is then 0. Text after the digits is accepted: "12 s" reads as 12.
  return end != value ? 1 : 0;
}

int CHalvexUHFComms::GetFcsTimeout(int& index)
{
  long value = 0;
  if (!ReadNumber("fcstimeout", value))
    return 0;
  // The radio counts from 1 and the index from 0, so a reply of 3 gives index 2.
  index = static_cast<int>(value - 1);
  return 1;
}

int CHalvexUHFComms::GetGsmSendTime(unsigned char& seconds)
{
  long value = 0;
  // The range is tested before narrowing to a byte; otherwise 256 would wrap to 0 and look valid.
  if (!ReadNumber("gsmsndtime", value) || value < 0 || value > 255)
    return 0;
  seconds = static_cast<unsigned char>(value);
  return 1;
}

int CHalvexUHFComms::SetTextParam(const char* key, const char* text)
{
  // The text goes unquoted as one field: the radio would end it at a ',' and the command at a
  // line end, and set only the part before.
  if (std::strpbrk(text, ",\r\n"))
    return 0;
  char head[32];
  char rest[kReplySize];
  // The command goes out in two pieces with a pause between them. Four percent signs in the format
  // give two on the wire, and only the second piece carries the closing line end.
  std::snprintf(head, sizeof(head), "%%%%set,%s", Path());
  std::snprintf(rest, sizeof(rest), "%s,%s\n", key, text);
  if (!WriteRaw(head, static_cast<int>(std::strlen(head))))
    return 0;
  Wait(ModemWaits().Piece);
  return SendCommand(rest);
}

int CHalvexUHFComms::QueryTextParam(const char* key, char* text, std::size_t size)
{
  char value[kReplySize];
  // Empty the output first, so that a failed query leaves an empty string rather than old
  // contents.
  if (size)
    text[0] = 0;
  if (!QueryParam(key, value))
    return 0;
  return modem_keys::QuotedText(value, text, size) ? 1 : 0;
}

int CHalvexUHFComms::GetChannels(std::vector<unsigned>& channels)
{
  channels.clear();
  char head[32];
  std::snprintf(head, sizeof(head), "%%%%print,%s", Path());
  if (!WriteRaw(head, static_cast<int>(std::strlen(head))))
    return 0;
  Wait(ModemWaits().Piece);
  static const char kAll[] = "allch\n";
  // The count leaves out the terminating NUL, so six bytes are sent.
  WriteRaw(kAll, static_cast<int>(sizeof(kAll) - 1));
  std::string list;
  for (;;) {
    char chunk[kReplySize - 1];
    const int got = ReadRaw(chunk, sizeof(chunk), Waits().PipeReply);
    // The list stays within its buffer, NUL included: a chunk that does not fit is dropped.
    if (got <= 0 || list.size() + static_cast<std::size_t>(got) > kChannelListSize - 1)
      break;
    // One byte larger than a chunk, leaving room for a terminator after a full read.
    char text[kReplySize];
    modem_keys::StoreReply(chunk, static_cast<std::size_t>(got), text, sizeof(text));
    list.append(text, static_cast<std::size_t>(got));
  }
  channels = modem_keys::Channels(list.c_str());
  // An empty list is reported as failure, so a caller cannot tell "no channels" from "no answer".
  return channels.empty() ? 0 : 1;
}

int CHalvexUHFComms::SetBaudRate()
{
  // Already at the wanted rate: succeed without sending anything.
  if (m_targetBaud == CurrentBaudRate())
    return 1;
  const int code = halvex_uhf::PortRateCode(m_targetBaud);
  if (code < 0 || !SetParam("brport", code))
    return 0;
  // The order matters: the radio must get the new rate over the line's present rate, and our side
  // moves only after SetParam succeeds. On failure the line rate stays as it was.
  MoveLineRate(m_targetBaud);
  return 1;
}

int CHalvexUHFComms::SetGsmPin(const char* pin)
{
  const int sent = SetTextParam("gsmpin", pin);
  // Runs even if the PIN was refused or not sent, so the result is saved first and returned
  // afterwards.
  ForgetCommand();
  return sent;
}
