/*
 * Turns radians and metres into the fixed-width text the instrument's commands carry, and cuts its
 * replies back into numbers by character position. The functions in the namespace keep no state;
 * units and scales come in as arguments or as letters inside the reply. Parsers check the length
 * before they touch a field and return nullopt for a reply of the wrong shape, while a distance
 * made of stars only leaves the distance flag unset. MessageSplitter is the exception with state:
 * it collects incoming bytes until a delimiter, or a permitted lone byte, ends a message.
 */
#include "dovrel/totalstation/TotalStationFormats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace tsformat {

namespace {

constexpr double kPi = std::numbers::pi;

std::string Printf(const char* format, auto... args)
{
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0)
    return {};
  // snprintf returns the length it wanted to write, so the minimum keeps the copy inside the
  // buffer; a longer text is cut to 127 characters.
  return std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The field of `width` characters at `pos`; the caller has checked the reply's length.
std::string_view Field(std::string_view s, size_t pos, size_t width)
{
  // substr shortens a field that runs over the end but throws std::out_of_range when pos lies
  // beyond it, hence the length tests before the first call.
  return s.substr(pos, width);
}

// A signed decimal integer at the start of the text, after blanks (as atol reads it).
long long IntOf(std::string_view s)
{
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Keeps v from overflowing: once it has sixteen digits, further ones are passed over without
    // being added.
    if (v < 1000000000000000LL)
      v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// A real at the start of the text (as atof reads it), from a bounded copy.
double RealOf(std::string_view s)
{
  // strtod needs a terminated string and a view into a reply is not one; without the copy it could
  // read on into the digits of the next field.
  const std::string copy(s.substr(0, 64));
  return std::strtod(copy.c_str(), nullptr);
}

bool HasStar(std::string_view s)
{
  return s.find('*') != std::string_view::npos;
}

bool AllStars(std::string_view s)
{
  // An empty field does not count as stars.
  return !s.empty() && s.find_first_not_of('*') == std::string_view::npos;
}

bool TargetCharacter(char c)
{
  return c == '*' || c == '?' || c == 't';
}

double FootScaled(double metres, char unit)
{
  return unit == 'f' ? metres * TS_FOOT : metres;
}

// The digits of v in `format`; a v below the full turn that rounds to the turn's digits is north
// again and is written as 0 (no field of the instrument holds a full turn).
std::string BelowTurn(const char* format, double v, double turn)
{
  // The comparison is made on the written digits because rounding happens there: 399.999999 gon
  // times 10000 is 3999999.99, prints as "4000000" like the turn itself, and so becomes "0000000".
  // A v equal to the turn or above it is left as it is.
  std::string digits = Printf(format, v);
  if (v < turn && digits == Printf(format, turn))
    digits = Printf(format, 0.0);
  return digits;
}

int Clamp(int v, int low, int high)
{
  return v < low ? low : (v > high ? high : v);
}

} // namespace

// XOR of all bytes, written as three decimal digits: "C" gives "067" and "Z10" gives "091". The
// cast keeps bytes above 127 from being sign-extended, which would spoil the result.
std::string Checksum(std::string_view text)
{
  unsigned x = 0;
  for (char c : text)
    x ^= static_cast<unsigned char>(c);
  return Printf("%03u", x % 1000);
}

// The checksum covers the text alone; the ETX and the line ends after it are not counted in.
std::string Frame(std::string_view text, bool withChecksum, WORD terminators)
{
  std::string frame(text);
  if (withChecksum)
    frame += Checksum(text);
  frame += kETX;
  if (terminators & kTerminateCR)
    frame += '\r';
  if (terminators & kTerminateLF)
    frame += '\n';
  return frame;
}

// A value of zero means a bare lead character, without number or delimiter. Otherwise the number
// is padded to three digits, so 6 follows the lead as "006".
std::string AckPattern(char lead, int value, std::string_view delimiter)
{
  std::string pattern(1, lead);
  if (value == 0)
    return pattern;
  pattern += Printf("%03i", value);
  pattern += delimiter;
  return pattern;
}

// Works on the magnitude and puts the sign in front at the end. In units 0 and 1 a precision
// outside 0 to 2 yields no digits, leaving an empty text or a lone sign.
std::string FormatAngle(double angle, int precision, bool withSign, int angleUnit)
{
  std::string digits;
  const double a = std::fabs(angle);
  if (angleUnit == 0) {
    const double x = a * 180.0 / kPi;
    int d = static_cast<int>(x);
    // The small addition stops the truncation below from losing a second. For 12 degrees 34
    // minutes 56 seconds, d is 12 and r about 2096, which gives m = 34 and s = 56, written
    // "0123456" at precision 0.
    double r = (x - d) * 3600.0 + 0.0000005;
    // A degree a hair short of whole (30 degrees made of radians) rounds to sixty minutes: that
    // is the next degree, and the next after 359 is 0.
    if (r >= 3600.0) {
      ++d;
      r -= 3600.0;
      // Only an angle below the full turn that was rounded up to it folds to 0; 370 degrees keeps
      // its 370.
      if (d == 360 && x < 360.0)
        d = 0;
    }
    const int m = static_cast<int>(r / 60.0);
    const double s = r - 60.0 * m;
    if (precision == 0)
      digits = Printf("%03i%02i%02i", d, m, static_cast<int>(s));
    else if (precision == 1)
      digits = Printf("%03i%02i%03i", d, m, static_cast<int>(s * 10.0));
    else if (precision == 2)
      digits = Printf("%03i%02i%04i", d, m, static_cast<int>(s * 100.0));
  } else if (angleUnit == 1) {
    const double g = a / (kPi / 200.0);
    if (precision == 0)
      digits = BelowTurn("%07.0f", g * 10000.0, 400.0 * 10000.0);
    else if (precision == 1)
      digits = BelowTurn("%08.0f", g * 100000.0, 400.0 * 100000.0);
    else if (precision == 2)
      digits = BelowTurn("%09.0f", g * 1000000.0, 400.0 * 1000000.0);
  } else if (angleUnit == 2) {
    // The precision plays no part in this unit: there are always four implied decimals, so a
    // quarter turn is "16000000".
    digits = BelowTurn("%08.0f", a / (kPi / 3200.0) * 10000.0, 6400.0 * 10000.0);
  }
  if (!withSign)
    return digits;
  // The sign follows the angle, not the digits, so a tiny negative angle is written as minus zero.
  return (angle < 0.0 ? "-" : "+") + digits;
}

std::optional<std::string> FormatDist(double metres, int width, int scale, int displayUnit)
{
  // This width asks for plain decimal text instead of a padded field, and is served for display
  // unit 0 with scale 1000 alone.
  if (width == 0x7fffffff) {
    if (displayUnit == 0 && scale == 1000)
      return Printf("%.3f", metres);
    return std::nullopt;
  }
  double v = 0.0;
  if (displayUnit == 0) {
    v = metres * scale;
  } else if (displayUnit == 3) {
    const double f = metres / TS_FOOT;
    // Truncation toward zero gives feet and inches the same sign, so they add up correctly below
    // zero: -5.5 feet at scale 10000 becomes -50600.
    double feet = std::trunc(f);
    // The inches as they are written (rounded to the scale's steps); twelve of them are a foot.
    const double perInch = scale / 100;
    double inches = std::nearbyint((f - feet) * 12.0 * perInch);
    // At scale 10000, 5 feet 11.999 inches round to 1200 steps; the carry makes that 6 feet and 0
    // steps, written as 60000 instead of 51200.
    if (perInch > 0.0 && std::fabs(inches) >= 12.0 * perInch) {
      feet += inches < 0.0 ? -1.0 : 1.0;
      inches -= std::copysign(12.0 * perInch, inches);
    }
    v = feet * 10000.0 + inches;
  } else {
    v = metres / TS_FOOT * scale;
  }
  if (width < 0)
    width = 0;
  // The sign is always written and counts toward the width: 12.3456 metres at scale 10000 and
  // width 11 is "+0000123456".
  std::string text = Printf("%+0*.0f", width, v);
  // Cut to its width the number would reach the instrument as another, shorter distance.
  if (text.size() > static_cast<size_t>(width))
    return std::nullopt;
  return text;
}

// In unit 0 the digits are packed degrees, minutes and seconds: "0123456" splits into 12, 34 and
// 56, or about 0.2196 radians. Division and remainder both truncate toward zero, so the three
// parts of a negative number share its sign. Units other than 0 and 1 give 0.0.
double ParseAngle(std::string_view text, int units)
{
  const long long v = IntOf(text);
  if (units == 0) {
    const long long d = v / 10000;
    const long long m = (v % 10000) / 100;
    const long long s = v % 100;
    return (d + m / 60.0 + s / 3600.0) * kPi / 180.0;
  }
  if (units == 1)
    return v / 10000.0 * kPi / 200.0;
  return 0.0;
}

char AngleCharacter(int angleUnit)
{
  switch (angleUnit) {
  case 0:
    return 'd';
  case 1:
    return 'g';
  case 2:
    return 'm';
  default:
    return ' ';
  }
}

char DistanceCharacter(int displayUnit)
{
  // Every display unit but 0 is sent as feet, the feet-and-inches unit 3 included.
  return displayUnit == 0 ? 'm' : 'f';
}

int AngleCharToEnum(char c)
{
  return c == 'g' || c == 'm' ? 1 : 0;
}

// The reverse of AngleCharacter; an unknown letter counts as degrees.
int AngleUnitCode(char c)
{
  return c == 'g' ? 1 : (c == 'm' ? 2 : 0);
}

// The sign in the command is the opposite of the angle's: 30 degrees becomes "J-0300000".
std::string StakeoutCommand(double angle)
{
  const double a = angle * 180.0 / kPi;
  // Whole seconds toward zero; half a millionth of a second keeps a second that the radians carried a
  // hair short of it (30 degrees reads back as 29.999999999999996) on its second.
  const double seconds = a * 3600.0;
  const long long s = static_cast<long long>(seconds + (seconds < 0.0 ? -0.0000005 : 0.0000005));
  // Split as a magnitude, so that no part of a negative angle carries a minus sign of its own into
  // the digits.
  const unsigned long long magnitude = static_cast<unsigned long long>(s < 0 ? -s : s);
  const unsigned long long d = magnitude / 3600, m = (magnitude % 3600) / 60, sec = magnitude % 60;
  return Printf("J%c%07llud", a >= 0.0 ? '-' : '+', d * 10000 + m * 100 + sec);
}

std::optional<std::string> PrismConstantCommand(double constant)
{
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(constant >= -0.099 && constant <= 0.099))
    return std::nullopt;
  // Whole tenths of a millimetre toward zero; a hair keeps a constant of whole tenths, which the
  // metres carry a hair short of them (0.043 m is 429.99999999999994 tenths), on its tenth.
  const double tenths = constant * 10000.0;
  const long n = static_cast<long>(tenths + (tenths < 0.0 ? -1e-6 : 1e-6));
  const long magnitude = std::min(n < 0 ? -n : n, 999L);
  // The sign comes from the truncated number, so a negative constant under a tenth is "+000";
  // 0.043 gives "PMS+430".
  return Printf("PMS%c%03ld", n < 0 ? '-' : '+', magnitude);
}

// The command is read by position, so each number is held to its fixed count of digits; one digit
// too many would shift every field behind it.
std::string FullSettingsCommand(bool firstSwitch, int edmLevel, bool signSwitch, char tilt, int zeroVertical,
                                int speed, int waitSeconds, bool secondSwitch, bool spiral, double right,
                                double down, int sensitivity, char angleUnit)
{
  const char tiltChar = tilt == TS_TILT_SINGLE ? '1' : (tilt == TS_TILT_DUAL ? '2' : '0');
  // Whole degrees, truncated; a ten-thousandth of a degree keeps a limit of whole degrees that
  // the machine file stored with six decimals (45 degrees reads back as 44.99999) on its degree.
  const double downDegrees = down * 180.0 / kPi + 1e-4;
  const double rightDegrees = right * 180.0 / kPi + 1e-4;
  // The limits are compared before the cast, since converting a double outside the range of int is
  // undefined. 45 degrees goes out as "0045", and anything above 90 as "0090".
  const int vertical = downDegrees > 90.0 ? 90 : (downDegrees < 0.0 ? 0 : static_cast<int>(downDegrees));
  const int horizontal = rightDegrees > 180.0 ? 180 : (rightDegrees < 0.0 ? 0 : static_cast<int>(rightDegrees));
  // zeroVertical and spiral are sent inverted, '0' when they are set. The pair of limits is
  // written twice.
  return Printf("ZSE%c%i%c%c%c*%i%04i%c%c%04i%04i%04i%04i%i%c", firstSwitch ? '1' : '0', Clamp(edmLevel, 0, 9),
                signSwitch ? '+' : '-', tiltChar, zeroVertical == 1 ? '0' : '1', Clamp(speed, 0, 1),
                Clamp(waitSeconds, 0, 9999), secondSwitch ? '1' : '0', spiral ? '0' : '1', vertical, horizontal,
                vertical, horizontal, Clamp(sensitivity, 0, 9), angleUnit);
}

std::string SearchRangeCommand(char mode, double vertical, double horizontal)
{
  auto degrees = [](double radians) {
    // Rounds to the nearest degree, unlike the truncation in FullSettingsCommand. The clamp bounds
    // are the widest values four characters can hold, the minus sign included.
    return Clamp(static_cast<int>(std::floor(radians * 180.0 / kPi + 0.5)), -999, 9999);
  };
  const int v = degrees(vertical), h = degrees(horizontal);
  // Same layout as FullSettingsCommand, with stars at the places of the settings that are not
  // given here, so the mode and the limits land in their usual positions.
  return Printf("ZSE************%c%04i%04i%04i%04i*d", mode == TS_SEARCH_SPIRAL ? '0' : '1', v, h, v, h);
}

std::optional<StationSetup> ParseStationSetup(std::string_view reply, double angleScale)
{
  // Anything ahead of the first 'L' is skipped, but from there the length must be exactly 74, so a
  // single trailing character is enough to reject the reply.
  const size_t at = reply.find('L');
  if (at == std::string_view::npos)
    return std::nullopt;
  const std::string_view r = reply.substr(at);
  if (r.size() != 74)
    return std::nullopt;
  StationSetup s;
  // A decimal number, not the packed degrees, minutes and seconds of ParseAngle: with scale 10000
  // the digits 905000 mean 90.5 degrees.
  s.angle = IntOf(Field(r, 1, 9)) / angleScale;
  s.angleUnit = r[10];
  s.northing = RealOf(Field(r, 11, 11)) / 10000.0;
  s.easting = RealOf(Field(r, 22, 11)) / 10000.0;
  s.elevation = RealOf(Field(r, 33, 11)) / 10000.0;
  // A coordinate that is not finite ("nan", "inf", beyond a double) measures nothing.
  if (!std::isfinite(s.northing) || !std::isfinite(s.easting) || !std::isfinite(s.elevation))
    return std::nullopt;
  s.distanceUnit = r[44];
  s.instrumentHeight = IntOf(Field(r, 57, 8)) / 10000.0;
  s.secondHeight = IntOf(Field(r, 65, 8)) / 10000.0;
  if (s.distanceUnit == 'f') {
    s.northing *= TS_FOOT;
    s.easting *= TS_FOOT;
    s.elevation *= TS_FOOT;
  }
  if (s.angleUnit == 'g')
    s.angle *= kPi / 200.0;
  else if (s.angleUnit == 'd')
    s.angle *= kPi / 180.0;
  return s;
}

// The 22-character form has angles only; 27 and 30 add a tail that ends in status, face and
// target. The 30-character form has one more digit in each number field and is taken only if the
// caller asks for it.
std::optional<ParsedMeasurement> ParseAngleReply(std::string_view reply, bool withThirty)
{
  const size_t n = reply.size();
  if (n != 22 && n != 27 && !(withThirty && n == 30))
    return std::nullopt;
  ParsedMeasurement p;
  std::string_view v, h, field;
  char unit = 0;
  if (n == 30) {
    v = Field(reply, 1, 7); // the last digit of each number field is dropped
    h = Field(reply, 9, 8);
    field = Field(reply, 18, 5);
    unit = reply[24];
  } else {
    v = Field(reply, 1, 7);
    h = Field(reply, 8, 8);
    field = Field(reply, 16, 5);
    unit = reply[21];
  }
  // The unit letter follows the angles in the reply, so both fields are cut out first and
  // converted once it is known.
  p.m.verticalAngle = ParseAngle(v, AngleCharToEnum(unit));
  p.m.horizontalAngle = ParseAngle(h, AngleCharToEnum(unit));
  p.m.flags = TS_ANGLES_VALID;
  p.m.angleUnit = AngleUnitCode(unit);
  p.m.target = 't';
  if (n != 22) {
    // Counted from the end, so one expression serves both lengths: the tail starts at 24 of 27 or
    // at 27 of 30.
    const size_t tail = n - 3; // status, face, target
    p.m.status = static_cast<unsigned char>(reply[tail]);
    p.face = reply[tail + 1];
    if (TargetCharacter(reply[tail + 2]))
      p.m.target = reply[tail + 2];
    p.m.flags |= TS_STATUS_VALID;
  }
  // Done last, because a field of stars overrides the target character from the tail.
  if (AllStars(field))
    p.m.target = '*';
  return p;
}

// Both lengths include three checksum digits: 22 and 27 characters become 25 and 30. A 30 here is
// therefore not the wide 30 of ParseAngleReply, and the status sits at 24, ahead of the checksum.
// The angles are read as degrees without looking at a unit letter.
std::optional<ParsedMeasurement> ParseAngleMessage(std::string_view reply)
{
  const size_t n = reply.size();
  if (n != 25 && n != 30)
    return std::nullopt;
  ParsedMeasurement p;
  p.m.verticalAngle = ParseAngle(Field(reply, 1, 7), 0);
  p.m.horizontalAngle = ParseAngle(Field(reply, 8, 8), 0);
  p.m.flags = TS_ANGLES_VALID;
  p.m.target = 't';
  if (n == 30) {
    p.m.status = static_cast<unsigned char>(reply[24]);
    p.face = reply[25];
    if (TargetCharacter(reply[26]))
      p.m.target = reply[26];
    p.m.flags |= TS_STATUS_VALID;
  }
  if (AllStars(Field(reply, 16, 5)))
    p.m.target = '*';
  return p;
}

std::optional<ParsedMeasurement> ParseConventionalMeasurement(std::string_view reply)
{
  // The last field read covers characters 42 to 44, so 45 is the least that holds them all; a
  // longer reply is accepted.
  if (reply.size() < 45 || reply[0] != '?')
    return std::nullopt;
  ParsedMeasurement p;
  const std::string_view distance = Field(reply, 1, 9);
  const char distanceUnit = reply[10];
  const char unit = reply[26];
  p.m.verticalAngle = ParseAngle(Field(reply, 11, 7), AngleCharToEnum(unit));
  p.m.horizontalAngle = ParseAngle(Field(reply, 18, 8), AngleCharToEnum(unit));
  p.m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
  // Stars mean no distance was measured: the angles remain valid, and the missing flag tells the
  // caller not to use slopeDistance.
  if (!HasStar(distance)) {
    p.m.slopeDistance = FootScaled(IntOf(distance) / 1000.0, distanceUnit);
    p.m.flags |= TS_DISTANCE_VALID;
  }
  p.m.angleUnit = AngleUnitCode(unit);
  p.m.distanceUnit = distanceUnit == 'f' || distanceUnit == 'i' ? 1 : 0;
  p.m.target = static_cast<unsigned char>(reply[36]);
  p.m.modelValue1 = static_cast<double>(IntOf(Field(reply, 37, 2)));
  p.m.modelValue2 = IntOf(Field(reply, 42, 3)) / 1000.0;
  return p;
}

std::optional<ParsedMeasurement> ParseRoboticMeasurement(std::string_view reply)
{
  if (reply.empty())
    return std::nullopt;
  const bool fine = reply[0] == '(';
  // Each minimum is just enough for tail + 4, the last character read: 49 in the '?' form and 58
  // in the '(' form.
  if ((reply[0] != '?' && !fine) || reply.size() < (fine ? 59u : 50u))
    return std::nullopt;
  ParsedMeasurement p;
  std::string_view distance, v, h;
  char distanceUnit = 0, unit = 0;
  size_t tail = 0; // battery, not used, status, face, target
  double divisor = 1000.0;
  if (fine) {
    // This form has one more digit in each number. The distance keeps it and is divided by 10000;
    // the angle fields leave it out, so that ParseAngle gets the same digits as in the other form.
    distance = Field(reply, 1, 10);
    distanceUnit = reply[11];
    v = Field(reply, 12, 7);
    h = Field(reply, 20, 8);
    unit = reply[29];
    tail = 54;
    divisor = 10000.0;
  } else {
    distance = Field(reply, 1, 9);
    distanceUnit = reply[10];
    v = Field(reply, 11, 7);
    h = Field(reply, 18, 8);
    unit = reply[26];
    tail = 45;
  }
  p.m.verticalAngle = ParseAngle(v, AngleCharToEnum(unit));
  p.m.horizontalAngle = ParseAngle(h, AngleCharToEnum(unit));
  p.m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
  p.m.angleUnit = AngleUnitCode(unit);
  p.m.distanceUnit = distanceUnit == 'f' || distanceUnit == 'i' ? 1 : 0;
  if (!HasStar(distance)) {
    p.m.slopeDistance = FootScaled(IntOf(distance) / divisor, distanceUnit);
    p.m.flags |= TS_DISTANCE_VALID;
  }
  p.battery = reply[tail];
  p.m.status = static_cast<unsigned char>(reply[tail + 2]);
  p.face = reply[tail + 3];
  // Anything but a star is reported as 't'.
  p.m.target = reply[tail + 4] == '*' ? '*' : 't';
  return p;
}

std::optional<ParsedMeasurement> ParseTrackingMessage(std::string_view reply)
{
  if (reply.size() < 36 || reply.substr(0, 2) != "DX")
    return std::nullopt;
  // With "DX" removed the distance starts at 0, so the fields up to the unit letter sit one place
  // lower than in the '?' replies, which have a lead character.
  const std::string_view r = reply.substr(2);
  ParsedMeasurement p;
  const std::string_view distance = Field(r, 0, 9);
  const char distanceUnit = r[9];
  const char unit = r[25];
  p.m.verticalAngle = ParseAngle(Field(r, 10, 7), AngleCharToEnum(unit));
  p.m.horizontalAngle = ParseAngle(Field(r, 17, 8), AngleCharToEnum(unit));
  p.m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
  p.m.angleUnit = AngleUnitCode(unit);
  if (!HasStar(distance)) {
    p.m.slopeDistance = FootScaled(IntOf(distance) / 1000.0, distanceUnit);
    p.m.flags |= TS_DISTANCE_VALID;
  }
  p.battery = r[26];
  p.m.status = static_cast<unsigned char>(r[28]);
  p.face = r[29];
  p.m.target = TargetCharacter(r[30]) ? r[30] : 't';
  return p;
}

// Takes "PMR", a sign and exactly three digits: "PMR-030" is -0.030. The digits are thousandths
// here, whereas PrismConstantCommand writes ten-thousandths.
std::optional<double> ParsePrismConstant(std::string_view reply)
{
  const size_t at = reply.find("PMR");
  if (at == std::string_view::npos || reply.size() - at - 3 != 4)
    return std::nullopt;
  const std::string_view value = reply.substr(at + 3);
  // Checked one by one because IntOf stops quietly at the first non-digit and would read "0a1" as
  // 0.
  for (size_t i = 1; i < 4; ++i)
    if (value[i] < '0' || value[i] > '9')
      return std::nullopt;
  const double magnitude = IntOf(value.substr(1)) / 1000.0;
  return value[0] == '-' ? -magnitude : magnitude;
}

// Returns true when the byte completes a message, which then stands in m_message with its
// delimiter still attached. The next completed message replaces it, so it has to be taken before
// more bytes are added.
bool MessageSplitter::Add(char byte)
{
  m_buffer += byte;
  if (m_delimiter.empty() || m_buffer.size() < m_delimiter.size())
    return false;
  // A delimiter can only complete with the byte just added.
  if (m_buffer.compare(m_buffer.size() - m_delimiter.size(), m_delimiter.size(), m_delimiter) != 0) {
    // Without a delimiter in sight the oldest bytes are dropped and the newest kept, so a
    // delimiter that has begun to arrive can still complete.
    if (m_buffer.size() >= kCapacity - 1)
      m_buffer.erase(0, m_buffer.size() - (kCapacity - 1));
    return false;
  }
  // The swap hands over the text without copying; the clear after it discards the previous
  // message, which now sits in the buffer.
  m_message.swap(m_buffer);
  m_buffer.clear();
  return true;
}

// Ends a message that is one byte long and has no delimiter. It looks only at what has arrived so
// far, so calling it right after the first byte of a longer message would cut that message there
// if the byte is among the lone ones.
bool MessageSplitter::EndIfLone(std::string_view lone)
{
  if (m_buffer.size() != 1 || lone.find(m_buffer[0]) == std::string_view::npos)
    return false;
  m_message.swap(m_buffer);
  m_buffer.clear();
  return true;
}

} // namespace tsformat
