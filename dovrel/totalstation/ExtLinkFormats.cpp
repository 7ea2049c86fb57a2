/*
 * Builds and reads the text exchanged with a robotic total station, its radio modem and its
 * remote-controller unit. The builders return a finished command or frame; the parsers return an
 * empty optional when the text lacks the expected shape, so a caller never gets a half-filled
 * reading. RCFrame takes its digits from RCChecksum, and the answer expectation set by
 * TranslateRadioCommand is what a caller later hands to CleanRCAnswer. Both distance-and-angles
 * parsers run through ParseReading and differ in the offsets they pass. No state is kept between
 * calls.
 */
#include "dovrel/totalstation/ExtLinkFormats.h"

#include "dovrel/totalstation/TotalStationFormats.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace extlink {

namespace {

// The US survey foot in metres, 1200/3937; Distance applies it to readings marked 'f'.
constexpr double kSurveyFoot = 0.3048006096012192;
constexpr char kCRLF[] = "\r\n";

// The format must take exactly one unsigned value; snprintf cuts a result longer than 31
// characters.
std::string Printf2(const char* format, unsigned value)
{
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An empty text counts as no number, so a field with nothing but a sign or spaces is refused by
// the callers.
bool AllDigits(std::string_view text)
{
  if (text.empty())
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// A signed integer field: optional sign or spaces, then digits.
std::optional<long long> SignedField(std::string_view text)
{
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view digits = text.substr(i);
  // Fifteen digits stay far below the long long limit, so the sum below cannot overflow. A space
  // after the sign is refused: "  -0123" gives -123, "+ 12" gives nothing.
  if (!AllDigits(digits) || digits.size() > 15)
    return std::nullopt;
  long long v = 0;
  for (char c : digits)
    v = v * 10 + (c - '0');
  return negative ? -v : v;
}

// An angle field whose last character is dropped before it is read.
std::optional<double> AngleField(std::string_view field, char unit)
{
  // Callers pass 8 or 9 characters, which leaves 7 or 8 digits. A sign or space among them makes
  // the field unreadable.
  const std::string_view digits = field.substr(0, field.size() - 1);
  if (!AllDigits(digits))
    return std::nullopt;
  return tsformat::ParseAngle(digits, tsformat::AngleCharToEnum(unit));
}

// The field counts ten-thousandths of the unit: "+000123456" is 12.3456 m, or about 3.7629 m when
// the unit is 'f'. Any other unit character is taken as metres.
std::optional<double> Distance(std::string_view field, char unit)
{
  const auto v = SignedField(field);
  if (!v)
    return std::nullopt;
  const double metres = static_cast<double>(*v) / 10000.0;
  return unit == 'f' ? metres * kSurveyFoot : metres;
}

char State(char c) { return c == '*' || c == '?' || c == 't' ? c : 0; }

// 0 stands for an unknown level, so a character outside '1' to '3' does not make the reading fail.
int Battery(char c) { return c >= '1' && c <= '3' ? c - '0' : 0; }

} // namespace

// For "Kt" the sum is 2 + 75 + 116 = 193, which gives "93"; for "O" it is 2 + 79 = 81.
std::string RCChecksum(std::string_view command)
{
  unsigned sum = 2;
  // Read as unsigned char so that a byte above 0x7F adds to the sum instead of lowering it.
  for (unsigned char c : command)
    sum += c;
  return Printf2("%02u", sum % 100);
}

std::string RCFrame(std::string_view command)
{
  std::string frame(1, tsformat::kSTX);
  frame += command;
  frame += RCChecksum(command);
  frame += tsformat::kETX;
  frame += kCRLF;
  return frame;
}

std::string RCAckFrame()
{
  // The digits are the checksum of a lone ACK, 2 + 6 = 8, written out by hand.
  std::string frame{tsformat::kSTX, tsformat::kACK, '0', '8', tsformat::kETX};
  return frame + kCRLF;
}

bool IsRCAck(std::string_view answer)
{
  // Two bytes decide, so an acknowledgement is recognised before the rest of its frame has
  // arrived.
  return answer.size() >= 2 && answer[0] == tsformat::kSTX && answer[1] == tsformat::kACK;
}

RadioCommand TranslateRadioCommand(std::string_view command)
{
  // A command that matches no case below keeps its text.
  RadioCommand out{std::string(command), true};
  if (command == "@VER\r\n")
    out.text = "Y";
  else if (command == "@REG02\r\n")
    out.text = "V4";
  else if (command.size() == 12 && command.substr(0, 7) == "@REG02:" && command.substr(9) == "H\r\n") {
    // "@REG02:0AH" CR LF is channel 10 and becomes "V310". Value 15 hex is channel 21, out of
    // range, so the command keeps its register form.
    unsigned channel = 0;
    bool hex = true;
    for (char c : command.substr(7, 2)) {
      const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1));
      hex = hex && d >= 0;
      // A bad digit counts as 0 and clears the flag, which then blocks the translation.
      channel = channel * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
    }
    if (hex && channel >= 1 && channel <= 20)
      out.text = Printf2("V3%02u", channel);
  }
  // The translated text is tested, not the original: a channel write that has become "V3.." is
  // caught by its new prefix, an untranslated one by "@REG02:".
  const std::string& t = out.text;
  if (t == std::string(1, tsformat::kACK) || t.rfind("V0", 0) == 0 || t.rfind("I0", 0) == 0 || t.rfind('K', 0) == 0 ||
      t.rfind("V3", 0) == 0 || t.rfind("@REG02:", 0) == 0)
    out.expectsAnswer = false;
  return out;
}

std::string CleanRCAnswer(std::string_view answer, bool dataExpected)
{
  // The order matters: the first character goes, then any STX, and the ETX is searched last so
  // that its index fits the shortened text. STX "O0279" ETX becomes "O02". An ETX with fewer than
  // two characters before it leaves an empty text.
  std::string out(answer.empty() ? std::string_view() : answer.substr(1));
  if (dataExpected)
    std::erase(out, tsformat::kSTX);
  const size_t etx = out.find(tsformat::kETX);
  if (etx != std::string::npos)
    out.resize(etx >= 2 ? etx - 2 : 0);
  return out;
}

namespace {

// Where a distance-and-angles reading keeps its fields.
struct Layout {
  // Exact length of the text. ParseReading checks it first, which keeps the zero-based offsets
  // below inside the text.
  size_t size;
  size_t unit, angleUnit, state, battery, tracking, face;
  bool starAnywhere; // any '*' in the distance field removes it (else only its second character)
};

// Distance (1 to 10), vertical angle (12 to 19) and horizontal angle (20 to 28) sit at the same
// places in both layouts; the rest comes from the Layout. One unreadable field discards the whole
// reading.
std::optional<ExtLinkReading> ParseReading(std::string_view r, const Layout& at)
{
  if (r.size() != at.size)
    return std::nullopt;
  ExtLinkReading out;
  out.angleUnit = r[at.angleUnit];
  const auto v = AngleField(r.substr(12, 8), out.angleUnit);
  const auto h = AngleField(r.substr(20, 9), out.angleUnit);
  if (!v || !h)
    return std::nullopt;
  out.vertical = *v;
  out.horizontal = *h;
  const std::string_view field = r.substr(1, 10);
  const bool none = at.starAnywhere ? field.find('*') != std::string_view::npos : field[1] == '*';
  // A starred distance is skipped, not parsed: '*' is no digit, and parsing it would lose the
  // angles too.
  if (!none) {
    const auto d = Distance(field, r[at.unit]);
    if (!d)
      return std::nullopt;
    out.distance = *d;
    out.distanceValid = true;
  }
  out.measurementState = State(r[at.state]);
  out.battery = Battery(r[at.battery]);
  out.trackingState = r[at.tracking];
  out.face = r[at.face];
  return out;
}

} // namespace

std::optional<ExtLinkReading> ParseTrackingRecord(std::string_view record)
{
  return ParseReading(record, Layout{66, 11, 29, 40, 52, 54, 55, false});
}

std::optional<ExtLinkReading> ParseC12Answer(std::string_view answer)
{
  // ParseReading does not look at the first character, so the 'Q' is tested here.
  if (answer.empty() || answer[0] != 'Q')
    return std::nullopt;
  return ParseReading(answer, Layout{35, 11, 29, 30, 31, 33, 34, true});
}

std::optional<ExtLinkReading> ParseC31Answer(std::string_view a)
{
  if (a.size() != 29 || a[0] != 'Q')
    return std::nullopt;
  // The angles start at position 1 because there is no distance before them; distance, battery and
  // measurement state keep their defaults.
  ExtLinkReading out;
  out.angleUnit = a[24];
  const auto v = AngleField(a.substr(1, 8), a[24]);
  const auto h = AngleField(a.substr(9, 9), a[24]);
  if (!v || !h)
    return std::nullopt;
  out.vertical = *v;
  out.horizontal = *h;
  out.trackingState = a[26];
  out.face = a[27];
  return out;
}

std::optional<char> ParseC50Answer(std::string_view a)
{
  if (a.size() != 4 || a[0] != 'Q')
    return std::nullopt;
  return a[1];
}

std::optional<std::string> ReflectorTypeCommand(int type, double constant)
{
  // Written as a negated range so that NaN is refused as well.
  if (!(constant >= -0.0999 && constant <= 0.0999))
    return std::nullopt;
  // ParseReflectorType reverses this mapping; the two must change together.
  const char digit = type == 0 ? '0' : type == 1 ? '2' : type == 2 ? '3' : '1';
  std::string out = "ZP3";
  if (type == 2) {
    out += "+000";
  } else {
    // The small addition keeps a product just under a whole number from being cut to the one
    // below. Type 0 with -0.0175 m gives 175 and "ZP3-1750034".
    long tenths = static_cast<long>(std::fabs(constant) * 10000.0 + 1e-9);
    if (tenths > 999)
      tenths = 990;
    char text[32];
    std::snprintf(text, sizeof text, "%c%03ld", constant < 0.0 ? '-' : '+', tenths);
    out += text;
  }
  out += digit;
  out += "034";
  return out;
}

std::optional<int> ParseReflectorType(std::string_view a)
{
  if (a.size() != 9 || a[0] != 'Q')
    return std::nullopt;
  switch (a[5]) {
  case '0': return 0;
  case '2': return 1;
  case '3': return 2;
  default: return 3;
  }
}

std::optional<double> ParsePrismConstantAnswer(std::string_view a)
{
  if (a.size() != 4 || a[0] != 'Q')
    return std::nullopt;
  // Whole millimetres here, against tenths in the reflector command: "Q035" is 0.035 m and "Q-35"
  // is -0.035 m.
  const auto v = SignedField(a.substr(1));
  if (!v)
    return std::nullopt;
  return static_cast<double>(*v) / 1000.0;
}

int RateCode(unsigned long baud)
{
  switch (baud) {
  case 300: return 0;
  case 600: return 1;
  case 1200: return 2;
  case 2400: return 3;
  case 4800: return 4;
  case 9600: return 5;
  case 19200: return 6;
  case 57600: return 12;
  case 115200: return 13;
  default: return 7;
  }
}

std::vector<std::string> RegisterDefaultCommands(unsigned long baud, int language)
{
  unsigned values[28] = {0x33, 0xF0, 0x01, 0xF0, 0x12, 0x1F, 0x00, 0x05, 0xFF, 0x13, 0x40, 0x00, 0xB4, 0x00,
                         0x00, 0x00, 0x03, 0x03, 0xC5, 0x22, 0x00, 0x09, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00};
  // The index is the register number. The rate code replaces the table's entry for register 20,
  // and language 13 then replaces it again, so the order of these steps counts.
  values[20] = static_cast<unsigned>(RateCode(baud));
  if (language == 13) {
    values[11] = 0x08;
    values[17] = 0x0A;
    values[18] = 0xC2;
    values[20] = 0x05;
  }
  std::vector<std::string> out;
  for (unsigned r = 0; r < 28; ++r) {
    char text[32];
    std::snprintf(text, sizeof text, "@REG%02u:%02XH\r\n", r, values[r]);
    out.push_back(text);
  }
  return out;
}

std::string ResetLanguageCommand(int language)
{
  // The same values that RegisterDefaultCommands puts in register 18; keep them in step.
  return language == 13 ? "@REG18:C2H\r\n" : "@REG18:C5H\r\n";
}

std::string ChannelCommand(int channel)
{
  char text[32];
  std::snprintf(text, sizeof text, "@REG02:%02XH\r\n", static_cast<unsigned>(channel) & 0xFF);
  return text;
}

std::string ChannelHighCommand(int channel)
{
  // Channel 14 gives "@REG06:04H"; channel 10 and below give "@REG06:00H".
  char text[32];
  std::snprintf(text, sizeof text, "@REG06:%02XH\r\n", static_cast<unsigned>(channel > 10 ? channel - 10 : 0) & 0xFF);
  return text;
}

std::string UnitsCommand(int angleUnit)
{
  const char unit = angleUnit == 1 ? 'g' : angleUnit == 2 ? 'm' : 'd';
  // 8 + 25 + 1 characters make the 34 of the settings string.
  return "ZSE****0" + std::string(25, '*') + unit;
}

std::string SensitivityCommand(int sensitivity)
{
  return "ZSE" + std::string(29, '*') + std::to_string(sensitivity) + '*';
}

std::string RotateCommand(bool second, bool positive, int speed)
{
  // Direction comes from `positive` alone, so a speed of -25 and 25 both send "025". Speed 0 sends
  // no digits.
  std::string command = second ? "T1B" : "T1A";
  command += positive ? '+' : '-';
  if (speed != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03i", speed < 0 ? -speed : speed);
    command += digits;
  }
  return command;
}

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
// Meaningful only for a character that IsHex accepts.
int HexValue(char c) { return IsDecimal(c) ? c - '0' : (std::toupper(static_cast<unsigned char>(c)) - 'A' + 10); }

// The decimal number of at most four digits after `marker` (which needs one at least).
std::optional<int> DecimalAfter(std::string_view answer, std::string_view marker)
{
  // A marker without a digit after it is passed over and the search goes on. Four digits at most
  // are read, so "V512345" gives 1234.
  for (size_t at = answer.find(marker); at != std::string_view::npos; at = answer.find(marker, at + 1)) {
    size_t i = at + marker.size();
    int value = 0, digits = 0;
    while (i < answer.size() && IsDecimal(answer[i]) && digits < 4) {
      value = value * 10 + (answer[i++] - '0');
      ++digits;
    }
    if (digits > 0)
      return value;
  }
  return std::nullopt;
}

} // namespace

std::optional<int> ParseRadioChannel(std::string_view answer, bool rcLink)
{
  if (rcLink)
    return DecimalAfter(answer, "V5");
  for (size_t i = 0; i + 2 < answer.size(); ++i)
    if (IsHex(answer[i]) && IsHex(answer[i + 1]) && answer[i + 2] == 'H')
      return HexValue(answer[i]) * 16 + HexValue(answer[i + 1]);
  return std::nullopt;
}

std::optional<int> ParseUnitChannel(std::string_view answer) { return DecimalAfter(answer, "V2"); }

std::optional<int> ParseUnitBattery(std::string_view answer)
{
  for (size_t i = 0; i + 1 < answer.size(); ++i)
    if (answer[i] == 'T' && IsHex(answer[i + 1]))
      return HexValue(answer[i + 1]);
  return std::nullopt;
}

std::optional<int> ParseUnitSensitivity(std::string_view answer)
{
  for (size_t at = answer.find("I2"); at != std::string_view::npos; at = answer.find("I2", at + 1))
    if (at + 2 < answer.size() && (answer[at + 2] == '0' || answer[at + 2] == '1'))
      return answer[at + 2] - '0';
  return std::nullopt;
}

std::optional<std::string> ParseRadioVersion(std::string_view answer)
{
  if (answer.find("Program Version") != std::string_view::npos)
    return std::string(answer);
  const size_t marker = answer.find("Y/RC-");
  if (marker == std::string_view::npos)
    return std::nullopt;
  // Five characters of marker plus three more. An answer that ends before that point still counts
  // as a version, with empty text.
  const size_t from = marker + 5 + 3;
  return from < answer.size() ? std::string(answer.substr(from)) : std::string();
}

} // namespace extlink
