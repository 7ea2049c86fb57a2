// Readers of the replies of radios that speak the SL command set (the Satel radios and the
// Bolvarn radio). Each reads only the NUL-terminated text it is given, never past its end, and
// answers whether the reply keeps its rule; a reply that breaks it is a failed read.
#pragma once

#include <cstddef>

// One entry of a radio's channel table: the channel number queried and the four fields of its
// reply after the first, each cut to fit and NUL-terminated.
struct SatelChannelEntry {
  int index;
  char firstText[20];
  char secondText[20];
  char thirdText[12];
  char fourthText[12];
};

namespace satel_replies {

// A frequency reply: it holds "MHz" and its first 9 characters (fewer when the reply is
// shorter) read as a decimal number of MHz.
bool FreqToNum(const char* reply, double& megahertz);
// The leading decimal integer of a reply; false when it starts with no number.
bool ReadInteger(const char* reply, long& value);
// The leading decimal integer, or 0 when there is none (counts of channels).
long ReadCount(const char* reply);
// A reply of exactly two characters, the second a carriage return: the first character.
bool ReadLetterLine(const char* reply, char& letter);
// A power reply: it holds "mW", and the text before it is a decimal integer.
bool ReadMilliwatts(const char* reply, unsigned long& milliwatts);
// A spacing reply: it holds "kHz", and its first four characters read as a decimal number of
// kHz, times 1000, is the spacing in Hz (truncated).
bool ReadSpacingHz(const char* reply, long& hertz);
// A channel-table reply: split at every ',', the first field dropped, the next four into the
// entry's texts (missing ones empty, further ones ignored). `index` is the channel queried.
void ReadChannelEntry(const char* reply, int index, SatelChannelEntry& entry);

} // namespace satel_replies
