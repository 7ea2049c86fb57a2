// The replies of the modem-key command language that the internal spread-spectrum and UHF
// radios speak ("%%set,modem/<group>/<key>,<value>", "%%print,modem/<group>/<key>"), read
// without any framework: the value of a print reply, the read rules that turn a value text into
// a list index, quoted text values, the channel list and the identity reply's firmware field.
#pragma once

#include <cstddef>
#include <vector>

namespace modem_keys {

inline constexpr std::size_t kReplySize = 100;

// A read rule: the value text holds `text` somewhere -> `index`.
struct Rule {
  const char* text;
  int index;
};

// A key's read rules in the order they are tried, and where its value starts in a print reply.
struct Key {
  const char* name;
  const Rule* rules;
  std::size_t count;
  // The value is the text after the first "=" (otherwise after the last).
  bool afterFirstEquals = false;
};

template <std::size_t N> constexpr Key MakeKey(const char* name, const Rule (&rules)[N]) { return {name, rules, N}; }
// A key whose value is the text after the first "=" of its reply.
template <std::size_t N> constexpr Key MakeFirstEqualsKey(const char* name, const Rule (&rules)[N])
{
  return {name, rules, N, true};
}

// Keeps `count` received bytes as searchable text in `out` (`size` bytes): at most size - 1 of
// them, NUL bytes turned into blanks, NUL-terminated. True when a byte came.
bool StoreReply(const char* bytes, std::size_t count, char* out, std::size_t size);

// The index of the first rule of `key` whose text occurs in `value`; -1 when none does.
int Match(const Key& key, const char* value);

// A print reply's value: the text after the last "=" (`afterFirst`: the first), when the reply
// names `key` and holds a "=". False otherwise; `value` (kReplySize bytes) is then empty.
bool PrintValue(const char* reply, const char* key, char* value, bool afterFirst = false);

// The "brport" code of a modem port rate (57600 1, 38400 2, 19200 3, 9600 4); 0 for a rate
// without one.
int PortRateCode(unsigned long baud);

// A quoted text value: the first character opens, the next double quote closes; the text
// between them, cut to `size` - 1 bytes. False without a closing quote.
bool QuotedText(const char* value, char* out, std::size_t size);

// A channel value: the first two characters as a decimal number, 0 to 14 taken, anything else 0.
int ChannelNumber(const char* value);

// The channel list: each "Channel:" gives the number in the three characters after it; a
// negative number gives none.
std::vector<unsigned> Channels(const char* list);

// The firmware version of an identity reply of `length` bytes: the four characters that start
// 19 characters after "Firmware version:", read only where they lie inside the reply. False
// when the reply has no such field.
bool FirmwareVersion(const char* reply, std::size_t length, float& version);

} // namespace modem_keys
