// The receiver's command table: every command the driver sends is one row, identified by its
// command number (jgps_CommandType). A row holds the command's text as a template, a note of
// what fills its placeholders, the kind of answer it expects and its marks. The driver puts the
// tag "%XXX%" (the number in three upper-case hexadecimal digits between percent signs) into the
// template's leading "%s", fills the other placeholders from typed values in order, and sends
// the text with CR LF; the receiver echoes the tag in its answer.
//
// Filling never hands a caller's text to a printf-style formatter: each placeholder takes one
// typed value and is converted on its own, so a text holding '%' stays plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using jgps_CommandType = std::uint32_t;

// The row of a caller-given text sent unchanged and without a tag.
inline constexpr jgps_CommandType JGPS_UnknownCommand = 0x21D;
// Numbers drawn for free-text commands lie above the table.
inline constexpr jgps_CommandType JGPS_FirstGenericCommand = 0x21E;
inline constexpr jgps_CommandType JGPS_LastGenericCommand = 0xFFF;

// The answer a row expects: a plain "RE" answer (answer type 0), an answer the message stream
// accepted (JGPS_AcceptedResponse, 36), or none (the command is sent and not waited for).
enum class JCommandKind : std::uint8_t { Plain, Accepted, None };

// Marks of a row.
enum : std::uint8_t {
  JMarkScrambled = 0x01, // the laser-augmented receiver scrambles the text before it goes out
  JMarkNoTag = 0x02,     // the leading "%s" takes the empty text
  JMarkTunnelTag = 0x04, // the leading "%s" takes the tag only while data tunnelling is in use
  JMarkSecret = 0x08,    // carries a password or PIN: the text never reaches a trace or log
  JMarkBareText = 0x10,  // its text goes unquoted as one field, which the receiver ends at a ','
};

struct JCommandRow {
  jgps_CommandType Number;
  const char* Template;
  const char* Fills; // what the placeholders after the tag take, in order
  JCommandKind Kind;
  std::uint8_t Marks;
};

// The row of `number`, or null for a number the table does not list (reserved) and for the
// generic numbers above it.
const JCommandRow* FindJCommandRow(jgps_CommandType number);
// Every row, in number order.
const JCommandRow* JCommandRows(std::size_t& count);

// The tag of a command: "%" + three upper-case hexadecimal digits + "%".
std::string JCommandTag(jgps_CommandType number);

// One value for a placeholder: "%s" takes a text, "%i" an integer, "%u" an unsigned integer (or
// a non-negative integer), "%c" a character, "%f" with its precision a number (or an integer).
using JFill = std::variant<std::string, long long, unsigned long long, char, double>;

// Formats `templ`: its leading "%s" takes `tag`, every further placeholder the next value of
// `fills`; "%%" gives '%'. Empty when a value is missing or of the wrong type, and when a text
// would end its command or its field early: a text holding CR or LF, a text holding '"' in a
// placeholder the template quotes ("\"%s\""), for the receiver's syntax has no escape, or, with
// the row's mark JMarkBareText in `marks`, a text holding ',' in a placeholder it leaves unquoted.
// Values beyond the template's placeholders are ignored.
std::optional<std::string> FormatJCommand(std::string_view templ, std::string_view tag,
                                          const std::vector<JFill>& fills, std::uint8_t marks = 0);
