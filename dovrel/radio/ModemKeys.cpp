// Reading the modem-key replies.
#include "dovrel/radio/ModemKeys.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace modem_keys {

bool StoreReply(const char* bytes, std::size_t count, char* out, std::size_t size)
{
  // With no room for the terminator nothing is written; `size - 1` below would also wrap to a huge
  // number.
  if (size == 0)
    return false;
  std::memset(out, 0, size);
  const std::size_t kept = count < size - 1 ? count : size - 1;
  // A NUL inside the reply would end the later text searches early, so it becomes a blank: the
  // bytes A, 0, B are kept as "A B".
  for (std::size_t i = 0; i < kept; ++i)
    out[i] = bytes[i] ? bytes[i] : ' ';
  return kept > 0;
}

int Match(const Key& key, const char* value)
{
  // Order decides when several texts occur: a rule whose text is part of another rule's text has
  // to stand after it, or the longer one is never reached.
  for (std::size_t i = 0; i < key.count; ++i)
    if (std::strstr(value, key.rules[i].text))
      return key.rules[i].index;
  return -1;
}

bool PrintValue(const char* reply, const char* key, char* value, bool afterFirst)
{
  value[0] = 0;
  const char* equals = afterFirst ? std::strchr(reply, '=') : std::strrchr(reply, '=');
  if (!equals || !std::strstr(reply, key))
    return false;
  // strncpy does not terminate a text it has to cut, hence the line after it.
  std::strncpy(value, equals + 1, kReplySize - 1);
  value[kReplySize - 1] = 0;
  return true;
}

int PortRateCode(unsigned long baud)
{
  switch (baud) {
  case 57600: return 1;
  case 38400: return 2;
  case 19200: return 3;
  case 9600: return 4;
  default: return 0;
  }
}

bool QuotedText(const char* value, char* out, std::size_t size)
{
  if (size == 0)
    return false;
  out[0] = 0;
  if (!value[0])
    return false;
  const char* close = std::strchr(value + 1, '"');
  if (!close)
    return false;
  std::size_t length = static_cast<std::size_t>(close - (value + 1));
  // A text too long for `out` is cut and still counts as success.
  if (length > size - 1)
    length = size - 1;
  std::memcpy(out, value + 1, length);
  out[length] = 0;
  return true;
}

int ChannelNumber(const char* value)
{
  // The second character is read only when the first is not the terminator, so an empty value
  // stays in bounds and gives 0. "123" reads as 12, while "15" is out of range and becomes 0.
  char digits[3] = {value[0], value[0] ? value[1] : '\0', 0};
  const int number = std::atoi(digits);
  return number >= 0 && number <= 14 ? number : 0;
}

std::vector<unsigned> Channels(const char* list)
{
  static constexpr char kLabel[] = "Channel:";
  constexpr std::size_t kLabelLength = sizeof(kLabel) - 1;
  std::vector<unsigned> channels;
  for (const char* at = std::strstr(list, kLabel); at; at = std::strstr(at, kLabel)) {
    at += kLabelLength;
    char digits[4] = {};
    std::size_t n = 0;
    while (n < 3 && at[n]) {
      digits[n] = at[n];
      ++n;
    }
    // A signed number is no channel (it would wrap to a huge one).
    const long number = std::strtol(digits, nullptr, 10);
    if (number >= 0)
      channels.push_back(static_cast<unsigned>(number));
    at += n;
  }
  return channels;
}

bool FirmwareVersion(const char* reply, std::size_t length, float& version)
{
  static constexpr char kLabel[] = "Firmware version:";
  const std::string text(reply, length);
  const std::size_t at = text.find(kLabel);
  // The label has 17 characters, so 19 skips two more before the field. A reply that ends inside
  // the field gives a shorter text, not a failure.
  if (at == std::string::npos || at + 19 >= length)
    return false;
  const std::string field = text.substr(at + 19, 4);
  // A field without a number reads as version 0; so does what the C library reads as no finite
  // number ("nan", "inf", beyond a float).
  const float read = std::strtof(field.c_str(), nullptr);
  version = std::isfinite(read) ? read : 0.0f;
  return true;
}

} // namespace modem_keys
