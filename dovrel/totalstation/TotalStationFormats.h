// The text formats of the total-station link, free of any station state: the checksummed frame
// and the acknowledgement patterns, the angle and distance numbers of the commands, the
// commands built from numbers alone, and the readers of every fixed-width reply the stations
// rely on. Each reader checks the reply's length before it takes a field, so that it never reads
// past the reply, and gives nothing for a reply it cannot read.
//
// Angles are radians and distances metres on this side; the instrument's units are converted
// here. Angle unit codes: 0 degrees (written DDDMMSS), 1 gon, 2 mil. Display distance units:
// 0 metres, 3 feet and inches, any other value a foot unit.
#pragma once

#include "dovrel/totalstation/TotalStationTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tsformat {

constexpr char kSTX = 0x02;
constexpr char kETX = 0x03;
constexpr char kACK = 0x06;
constexpr char kNAK = 0x15;

// Terminator bits of a frame.
constexpr WORD kTerminateCR = 0x1;
constexpr WORD kTerminateLF = 0x2;

// The three decimal digits of the XOR of every byte of `text`, modulo 1000.
std::string Checksum(std::string_view text);
// `text`, its checksum (when `withChecksum`), ETX, then CR and LF as `terminators` ask.
std::string Frame(std::string_view text, bool withChecksum, WORD terminators);
// The acknowledgement pattern: `lead`, "%03i" of `value` and `delimiter`; `lead` alone for 0.
std::string AckPattern(char lead, int value, std::string_view delimiter);

// The angle as the instrument's digits in `angleUnit` (see the header), with '+' or '-' when
// `withSign`. Precision 0, 1 or 2 picks the digits of degrees and gon; other precisions (or
// units) write no digits.
std::string FormatAngle(double angle, int precision, bool withSign, int angleUnit);
// A signed, zero-padded integer of `width` characters in the display unit: metres x scale, feet
// and inches as FFFF.IIII-style (feet x 10000 + inches x scale / 100), other foot units feet x
// scale. Width 0x7fffffff in metres gives "%.3f" for scale 1000 and nothing otherwise; nothing
// either when the number is wider than `width`.
std::optional<std::string> FormatDist(double metres, int width, int scale, int displayUnit);
// A signed decimal integer at the start of `text`: DDDMMSS for units 0, gon x 10000 for 1;
// radians. Other units give 0.
double ParseAngle(std::string_view text, int units);
// 'd', 'g' or 'm' for angle unit 0, 1, 2; a blank otherwise.
char AngleCharacter(int angleUnit);
// 'm' for metres, 'f' for any foot unit.
char DistanceCharacter(int displayUnit);
// 1 (gon) for 'g' and 'm', 0 (DDDMMSS) for anything else.
int AngleCharToEnum(char c);
// The measurement's angle-unit code for a reply's unit character: 'g' 1, 'm' 2, else 0.
int AngleUnitCode(char c);

// The stake-out direction "J" + sign + seven digits DDDMMSS + "d"; the sign is '-' for an angle
// of 0 or more.
std::string StakeoutCommand(double angle);
// "PMS" + sign + three digits of tenths of millimetres (capped at 999); nothing for a constant
// outside +-0.099 m.
std::optional<std::string> PrismConstantCommand(double constant);
// The robotic station's full settings command "ZSE" + 31 characters. The vertical range is
// `down` in whole degrees (0 .. 90), the horizontal range `right` (0 .. 180); `speed` is capped
// at 1.
std::string FullSettingsCommand(bool firstSwitch, int edmLevel, bool signSwitch, char tilt, int zeroVertical,
                                int speed, int waitSeconds, bool secondSwitch, bool spiral, double right,
                                double down, int sensitivity, char angleUnit);
// The search-range command: pattern '0' for mode '1' and '1' otherwise, vertical and horizontal
// ranges in degrees rounded half up, twice, and the angle unit set to degrees.
std::string SearchRangeCommand(char mode, double vertical, double horizontal);

// The station set-up reply to "LR1", read from its first 'L' (74 characters from there).
// `angleScale` is the divisor of the angle field (10000 generic, 100000 the maker's stations).
struct StationSetup {
  double angle = 0.0; // radians for 'g' and 'd'; as read (divided) otherwise
  char angleUnit = 0;
  double northing = 0.0, easting = 0.0, elevation = 0.0; // metres
  char distanceUnit = 0;
  double instrumentHeight = 0.0, secondHeight = 0.0; // as read, never converted from feet
};
std::optional<StationSetup> ParseStationSetup(std::string_view reply, double angleScale);

// A measurement read from a reply, with the reply's face and battery characters (0 when the
// layout has none). The time stamp is left to the caller.
struct ParsedMeasurement {
  TS_Measurement m;
  char face = 0;
  char battery = 0;
};

// The angle replies to "C" after "Z10" (first character '<', '?' or '\''): 22 and 27
// characters, and 30 when `withThirty`. An all-'*' distance field gives target '*'; otherwise
// the reply's own target character where it has a valid one, else 't'. Never a distance.
std::optional<ParsedMeasurement> ParseAngleReply(std::string_view reply, bool withThirty);
// The '<' angle message the maker's stations send on their own: 25 or 30 characters, angles in
// degrees. Never a distance.
std::optional<ParsedMeasurement> ParseAngleMessage(std::string_view reply);
// The conventional station's measurement '?' (45 characters or more).
std::optional<ParsedMeasurement> ParseConventionalMeasurement(std::string_view reply);
// The robotic station's measurement: '?' of 50 or '(' of 59 characters or more.
std::optional<ParsedMeasurement> ParseRoboticMeasurement(std::string_view reply);
// The tracking message "DX" followed by 34 characters.
std::optional<ParsedMeasurement> ParseTrackingMessage(std::string_view reply);
// The prism constant of a "PMR" reply: four characters after "PMR", a sign and three digits of
// millimetres; metres.
std::optional<double> ParsePrismConstant(std::string_view reply);

// Bytes split into messages at a delimiter. A message is every byte up to and including the
// first delimiter; more than `kPurgeAt` bytes without one are dropped (the caller purges the
// transport). The search covers every byte received, NULs included.
class MessageSplitter {
public:
  static constexpr size_t kCapacity = 1024;
  static constexpr size_t kPurgeAt = 1000;

  explicit MessageSplitter(std::string delimiter = std::string(1, kETX)) : m_delimiter(std::move(delimiter)) {}
  void SetDelimiter(std::string delimiter) { m_delimiter = std::move(delimiter); }
  const std::string& Delimiter() const { return m_delimiter; }
  // True when more than kPurgeAt bytes wait without a delimiter.
  bool Overflowing() const { return m_buffer.size() > kPurgeAt; }
  void Reset() { m_buffer.clear(); }
  // Adds one byte; true when a message is complete (then in Message() until the next Add).
  bool Add(char byte);
  // Ends the message at once when the bytes waiting are a single byte of `lone` (an
  // acknowledgement that comes without a delimiter); true when it did.
  bool EndIfLone(std::string_view lone);
  const std::string& Message() const { return m_message; }

private:
  std::string m_delimiter;
  std::string m_buffer;
  std::string m_message;
};

} // namespace tsformat
