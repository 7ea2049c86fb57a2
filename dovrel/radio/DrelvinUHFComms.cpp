// The UHF radio's keys, channel list and command mode.
#include "dovrel/radio/DrelvinUHFComms.h"

#include "platform/net/Serial.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace drelvin_uhf {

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
