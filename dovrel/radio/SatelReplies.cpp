// Readers of SL replies, each bounded by the reply's own terminator.
#include "dovrel/radio/SatelReplies.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace satel_replies {
namespace {

// The first `limit` characters of `reply` (fewer when it ends sooner) as a decimal number; false
// also for what the C library reads as no finite number ("nan", "inf", a value beyond a double).
bool ReadPrefixNumber(const char* reply, std::size_t limit, double& value)
{
  // strtod knows no length limit, so the wanted characters are copied out first. At most 15 go
  // into the zeroed 16, which leaves a terminator. With limit 9, "450.50000 MHz" becomes
  // "450.50000" and reads as 450.5; leading spaces count towards the limit.
  char prefix[16] = {};
  const std::size_t length = strnlen(reply, limit < sizeof(prefix) - 1 ? limit : sizeof(prefix) - 1);
  std::memcpy(prefix, reply, length);
  char* end = nullptr;
  value = std::strtod(prefix, &end);
  // `value` has been written even when this is false, which is why the callers pass a local and
  // copy it on only after success.
  return end != prefix && std::isfinite(value);
}

} // namespace

bool FreqToNum(const char* reply, double& megahertz)
{
  if (!std::strstr(reply, "MHz"))
    return false;
  double value = 0;
  if (!ReadPrefixNumber(reply, 9, value))
    return false;
  megahertz = value;
  return true;
}

bool ReadInteger(const char* reply, long& value)
{
  char* end = nullptr;
  // strtol skips leading white space, ignores what follows the digits ("12 ch" gives 12) and stops
  // at the limits of long when the number is too big. `end` equals `reply` only when no number was
  // found.
  const long read = std::strtol(reply, &end, 10);
  if (end == reply)
    return false;
  value = read;
  return true;
}

long ReadCount(const char* reply)
{
  long count = 0;
  return ReadInteger(reply, count) ? count : 0;
}

bool ReadLetterLine(const char* reply, char& letter)
{
  // The order of the tests keeps the reads inside the string: each character is looked at only
  // after the one before it proved not to be the terminator. "M\r" passes; "M" and "M\r\n" do not.
  if (reply[0] == 0 || reply[1] != '\r' || reply[2] != 0)
    return false;
  letter = reply[0];
  return true;
}

bool ReadMilliwatts(const char* reply, unsigned long& milliwatts)
{
  const char* unit = std::strstr(reply, "mW");
  if (!unit)
    return false;
  const char* at = reply;
  // Spaces are allowed before and after the digits, nothing else: " 500 mW" gives 500, while "-5
  // mW" and "5.0 mW" fail.
  while (at < unit && *at == ' ')
    ++at;
  if (at == unit || !std::isdigit(static_cast<unsigned char>(*at)))
    return false;
  unsigned long value = 0;
  for (; at < unit && std::isdigit(static_cast<unsigned char>(*at)); ++at) {
    if (value > 429496729ul)
      return false;
    value = value * 10 + static_cast<unsigned long>(*at - '0');
  }
  while (at < unit && *at == ' ')
    ++at;
  if (at != unit)
    return false;
  milliwatts = value;
  return true;
}

bool ReadSpacingHz(const char* reply, long& hertz)
{
  if (!std::strstr(reply, "kHz"))
    return false;
  double kilohertz = 0;
  // Four characters are enough for "12.5 kHz", which gives 12500, and "25 kHz" is cut to "25 k",
  // which gives 25000. The bounds keep the product under 1e9 in size, so it fits a 32-bit long.
  if (!ReadPrefixNumber(reply, 4, kilohertz) || !(kilohertz > -1e6 && kilohertz < 1e6))
    return false;
  hertz = static_cast<long>(kilohertz * 1000.0);
  return true;
}

void ReadChannelEntry(const char* reply, int index, SatelChannelEntry& entry)
{
  // Zeroing the entry makes missing fields empty and also supplies the terminators, since the
  // copies below write none.
  std::memset(&entry, 0, sizeof(entry));
  entry.index = index;
  char* texts[] = {entry.firstText, entry.secondText, entry.thirdText, entry.fourthText};
  const std::size_t sizes[] = {sizeof(entry.firstText), sizeof(entry.secondText), sizeof(entry.thirdText),
                               sizeof(entry.fourthText)};
  const char* field = std::strchr(reply, ',');
  for (int i = 0; i < 4 && field; ++i) {
    ++field; // past the comma
    const char* next = std::strchr(field, ',');
    // The last field has no comma after it and runs to the end of the reply; `next` is then null
    // and ends the loop. "1,A,B" fills firstText with "A" and secondText with "B".
    const std::size_t length = next ? static_cast<std::size_t>(next - field) : std::strlen(field);
    const std::size_t kept = length < sizes[i] - 1 ? length : sizes[i] - 1;
    std::memcpy(texts[i], field, kept);
    field = next;
  }
}

} // namespace satel_replies
