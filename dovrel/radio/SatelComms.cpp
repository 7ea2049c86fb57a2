// The Satel 3AS and M3 command set.
#include "dovrel/radio/SatelComms.h"

#include "dovrel/radio/SatelReplies.h"
#include "platform/base/WinTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CSatelComms::~CSatelComms() = default;

// Sends the command-mode string first, because the version query after it is answered only in that
// mode. The result is GetVersion's, so a device that answers but names neither model still counts
// as not found.
int CSatelComms::Probe()
{
  SendCommandModeText("SL+++");
  char version[kBufferSize] = {};
  return GetVersion(version);
}

void CSatelComms::LeaveCommandMode()
{
  SendCommandModeText("SL++O");
}

int CSatelComms::GetVersion(char* reply)
{
  if (!QueryParam("SL!V?", reply))
    return 0;
  return std::strstr(reply, "3AS") || std::strstr(reply, "M3") ? 1 : 0;
}

int CSatelComms::FreqToNum(char* reply, double& megahertz)
{
  return satel_replies::FreqToNum(reply, megahertz) ? 1 : 0;
}

int CSatelComms::GetFreq(double& megahertz)
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL&F?", reply))
    return 0;
  return FreqToNum(reply, megahertz);
}

int CSatelComms::SetFreq(double megahertz)
{
  // Five decimals resolve 0.00001 MHz, or 10 Hz: 450.5 goes out as "450.50000".
  char value[32];
  std::snprintf(value, sizeof(value), "%.5f", megahertz);
  return SetParam("SL&F=", value);
}

int CSatelComms::GetPower(unsigned long& milliwatts)
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL@P?", reply))
    return 0;
  return satel_replies::ReadMilliwatts(reply, milliwatts) ? 1 : 0;
}

int CSatelComms::SetPower(unsigned long milliwatts)
{
  char value[24];
  std::snprintf(value, sizeof(value), "%lu", milliwatts);
  return SetParam("SL@P=", value);
}

int CSatelComms::GetFCS(Satel_FCSMode& mode)
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL!M?", reply))
    return 0;
  char letter = 0;
  // strchr also finds the terminating NUL, but ReadLetterLine has already refused an empty reply,
  // so `letter` is never 0 here. The test stands before the cast so that `mode` takes only an
  // enumerator's value; on failure the caller's `mode` stays as it was.
  if (!satel_replies::ReadLetterLine(reply, letter) || !std::strchr("OMSERH", letter))
    return 0;
  mode = static_cast<Satel_FCSMode>(letter);
  return 1;
}

int CSatelComms::SetFCS(Satel_FCSMode mode)
{
  const char value[2] = {static_cast<char>(mode), 0};
  return SetParam("SL!M=", value);
}

int CSatelComms::SetGSM(Satel_GSMMode mode)
{
  if (mode == 0) {
    SetParam("+++", "");
    // A pause function given to SetGSMPause replaces Sleep, which blocks the calling thread.
    if (m_pause)
      m_pause(m_gsmPause);
    else
      Sleep(m_gsmPause);
  }
  const char value[2] = {static_cast<char>(mode), 0};
  return SetParam("SL@G=", value);
}

int CSatelComms::GetFCSChannels(std::vector<double>& megahertz)
{
  char reply[kBufferSize] = {};
  if (!QueryParam("SL!C?", reply))
    return 0;
  // A reply without a number counts as 0. With 0 or a negative count the loop is skipped, and the
  // call still succeeds with an empty list.
  long count = satel_replies::ReadCount(reply);
  if (count > kMaxChannels)
    count = kMaxChannels;
  // Cleared only once the count has been answered, so a failed count query leaves the caller's
  // list untouched.
  megahertz.clear();
  for (long i = 0; i < count; ++i) {
    char command[16];
    // Channels are numbered from 0 and padded: i = 7 asks "SL!F?07", and the cap keeps the last
    // one at "SL!F?99".
    std::snprintf(command, sizeof(command), "SL!F?%02li", i);
    char channel[kBufferSize] = {};
    // A skipped channel leaves no gap, so a position in the list is not a channel number: if
    // channel 1 of 0 to 2 fails, channel 2 lands at index 1.
    if (!QueryParam(command, channel) || std::strstr(channel, "ERR"))
      continue;
    // A reply without a number lists the channel at 0; so does what the C library reads as no
    // finite number ("nan", "inf", beyond a double).
    const double frequency = std::strtod(channel, nullptr);
    megahertz.push_back(std::isfinite(frequency) ? frequency : 0.0);
  }
  return 1;
}
