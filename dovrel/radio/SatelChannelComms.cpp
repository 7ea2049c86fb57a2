// The channel-table command set of the Satel TR4 and M3-TR49 radios.
#include "dovrel/radio/SatelChannelComms.h"

#include <cstdio>
#include <cstring>

CSatelChannelComms::~CSatelChannelComms() = default;
CSatelTR4Comms::~CSatelTR4Comms() = default;
CSatelM3TR49Comms::~CSatelM3TR49Comms() = default;

int CSatelChannelComms::Probe()
{
  SendCommandModeText("+++");
  char version[kBufferSize] = {};
  return GetVersion(version);
}

void CSatelChannelComms::LeaveCommandMode()
{
  SendCommandModeText("---");
}

int CSatelChannelComms::GetVersion(char* reply)
{
  if (!QueryParam("SL!V?", reply))
    return 0;
  return std::strstr(reply, "HW:") ? 1 : 0;
}

int CSatelChannelComms::GetFEC(SatelChannel_FEC& fec)
{
  char reply[kBufferSize] = {};
  long value = 0;
  if (!QueryParam("SL%F?", reply) || !satel_replies::ReadInteger(reply, value) || (value != 0 && value != 1))
    return 0;
  fec = static_cast<SatelChannel_FEC>(value);
  return 1;
}

int CSatelChannelComms::GetChannel(int& channel)
{
  char reply[kBufferSize] = {};
  long value = 0;
  if (!QueryParam("SL$F?", reply) || !satel_replies::ReadInteger(reply, value) || value < -2147483647L ||
      value > 2147483647L)
    return 0;
  channel = static_cast<int>(value);
  return 1;
}

int CSatelChannelComms::GetProt(SatelChannel_Prot& protocol)
{
  char reply[kBufferSize] = {};
  long value = 0;
  if (!QueryParam("SL@S?", reply) || !satel_replies::ReadInteger(reply, value) || value < 0 || value > 5)
    return 0;
  protocol = static_cast<SatelChannel_Prot>(value);
  return 1;
}

int CSatelChannelComms::SetFEC(SatelChannel_FEC fec)
{
  char text[24];
  std::snprintf(text, sizeof(text), "%i", static_cast<int>(fec));
  return SetParam("SL%F=", text);
}

int CSatelChannelComms::SetChannel(int channel)
{
  char text[24];
  std::snprintf(text, sizeof(text), "%i", channel);
  return SetParam("SL$F=", text);
}

int CSatelChannelComms::SetProt(SatelChannel_Prot protocol)
{
  char text[24];
  std::snprintf(text, sizeof(text), "%i", static_cast<int>(protocol));
  return SetParam("SL@S=", text);
}

int CSatelChannelComms::GetChannels()
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL$C?", reply))
    return 0;
  const long count = satel_replies::ReadCount(reply);
  const long asked = count < kMaxChannels ? count : kMaxChannels;
  m_channels.clear();
  for (long i = 0; i < asked; ++i) {
    char command[16];
    std::snprintf(command, sizeof(command), "%s%02li", "SL$L?", i);
    char line[kBufferSize] = {};
    if (!QueryParam(command, line))
      continue;
    SatelChannelEntry entry;
    satel_replies::ReadChannelEntry(line, static_cast<int>(i), entry);
    m_channels.push_back(entry);
  }
  return count != 0 && static_cast<long>(m_channels.size()) == count ? 1 : 0;
}

int CSatelM3TR49Comms::GetBand(SatelM3TR49_Band& band)
{
  char reply[kBufferSize] = {};
  long value = 0;
  if (!QueryParam("SL&M?", reply) || !satel_replies::ReadInteger(reply, value) || (value != 1 && value != 3))
    return 0;
  band = static_cast<SatelM3TR49_Band>(value);
  return 1;
}

int CSatelM3TR49Comms::SetBand(int band)
{
  char text[24];
  std::snprintf(text, sizeof(text), "%i", band);
  return SetParam("SL&M=", text);
}

int CSatelM3TR49Comms::SendCommand(const char* text)
{
  char reply[kBufferSize] = {};
  if (!QueryParam(text, reply))
    return 0;
  // The link keeps the raw reply: NULs among its bytes must not hide an "OK" after them.
  char seen[kBufferSize] = {};
  std::memcpy(seen, Reply(), kBufferSize - 1);
  for (int i = 0; i < kBufferSize - 1; ++i)
    if (seen[i] == 0)
      seen[i] = ' ';
  return std::strstr(seen, "OK") ? 1 : 0;
}

void CSatelM3TR49Comms::VantrelSetAntenna(int band)
{
  SendCommand("###i\n");
  if (band == SatelBand_SS)
    SendCommand("ANT1\n");
  else if (band == SatelBand_UHF)
    SendCommand("ANT2\n");
  SendCommand("###o\n");
}

// The close leaves command mode only while connected; the antenna follows it there.
void CSatelM3TR49Comms::LeaveCommandMode()
{
  CSatelChannelComms::LeaveCommandMode();
  if (m_antennaBand)
    VantrelSetAntenna(*m_antennaBand);
}

void CSatelM3TR49Comms::CommsCloseSelectVantrelAntenna(int band)
{
  m_antennaBand = band;
  CommsClose();
  m_antennaBand.reset();
}
