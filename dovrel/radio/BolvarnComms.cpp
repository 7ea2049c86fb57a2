// The Bolvarn command set.
#include "dovrel/radio/BolvarnComms.h"

#include "dovrel/radio/SatelReplies.h"

#include <cctype>
#include <cstdio>

CBolvarnComms::~CBolvarnComms() = default;

int CBolvarnComms::Probe()
{
  return GetSpacing(m_spacing);
}

int CBolvarnComms::GetSpacing(Bolvarn_Spacing& spacing)
{
  char reply[kBufferSize] = {};
  long hertz = 0;
  if (!QueryParam("SL&W?", reply) || !satel_replies::ReadSpacingHz(reply, hertz))
    return 0;
  if (hertz != Bolvarn_12500 && hertz != Bolvarn_20000 && hertz != Bolvarn_25000)
    return 0;
  spacing = static_cast<Bolvarn_Spacing>(hertz);
  return 1;
}

int CBolvarnComms::FreqToNum(char* reply, double& megahertz)
{
  return satel_replies::FreqToNum(reply, megahertz) ? 1 : 0;
}

int CBolvarnComms::GetFreq(double& megahertz)
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL&F?", reply))
    return 0;
  return FreqToNum(reply, megahertz);
}

int CBolvarnComms::SetFreq(double megahertz)
{
  char value[32];
  std::snprintf(value, sizeof(value), "%.5f", megahertz);
  return SetParam("SL&F=", value);
}

int CBolvarnComms::GetPower(Bolvarn_Power& power)
{
  char reply[kBufferSize] = {};
  unsigned long milliwatts = 0;
  if (!QueryParam("SL@P?", reply) || !satel_replies::ReadMilliwatts(reply, milliwatts))
    return 0;
  if (milliwatts != Bolvarn_10W && milliwatts != Bolvarn_20W && milliwatts != Bolvarn_25W &&
      milliwatts != Bolvarn_35W)
    return 0;
  power = static_cast<Bolvarn_Power>(milliwatts);
  return 1;
}

int CBolvarnComms::SetPower(Bolvarn_Power power)
{
  char value[24];
  std::snprintf(value, sizeof(value), "%i", static_cast<int>(power));
  return SetParam("SL@P=", value);
}

int CBolvarnComms::GetProt(Bolvarn_Protocol& protocol)
{
  char reply[kBufferSize] = {};
  char digit = 0;
  if (!QueryParam("SL@S?", reply) || !satel_replies::ReadLetterLine(reply, digit) ||
      !std::isdigit(static_cast<unsigned char>(digit)) || digit > '5')
    return 0;
  protocol = static_cast<Bolvarn_Protocol>(digit - '0');
  return 1;
}

int CBolvarnComms::SetProt(Bolvarn_Protocol protocol)
{
  char value[24];
  std::snprintf(value, sizeof(value), "%i", static_cast<int>(protocol));
  return SetParam("SL@S=", value);
}
