// The sister brand's link texts: framing, angle numbers, commands and reply readers.
#include "dovrel/totalstation/MireloFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace mirelo {
namespace {

// Turns numbers into the link's command texts and reply texts back into numbers, with no state:
// each result depends on the arguments alone. The command builders return bare text, and Frame
// then adds the checksum where one is due and the CR. The readers first check a reply's length,
// prefix or marker, then mostly cut it at commas with Field and convert the pieces with Integer,
// Real or ParseAngle. An empty optional means the text was not recognised; a recognised reply can
// still be partly filled, so for measurements the flag bits tell which values count.
constexpr double kPi = std::numbers::pi;
// Compared by exact equality, so it must arrive unchanged: scaled first, it would pass for a given
// value of about zero.
constexpr double kUnsetValue = 2e-308;

template <class... A> std::string Printf(const char* format, A... args)
{
  char buffer[128];
  // snprintf returns the length the whole text needs, not what it stored, so the result is capped
  // at 127 characters; a negative return gives an empty string.
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
  return text.substr(0, prefix.size()) == prefix;
}

// A real at the start of `text` (leading blanks allowed); nothing when none is there or it is
// not finite.
std::optional<double> Real(std::string_view text)
{
  // A string_view need not end in a NUL, which strtod requires, hence the copy. Parsing stops at
  // the first character that cannot belong to the number, so "12.5,3" gives 12.5.
  const std::string copy(text.substr(0, 64));
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // strtod also accepts "inf" and "nan" and returns infinity on overflow; none of these may reach
  // the angle or distance arithmetic.
  if (end == copy.c_str() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// A decimal integer at the start of `text`, clamped to the int range.
std::optional<int> Integer(std::string_view text)
{
  const std::string copy(text.substr(0, 32));
  char* end = nullptr;
  const long long v = std::strtoll(copy.c_str(), &end, 10);
  if (end == copy.c_str())
    return std::nullopt;
  return static_cast<int>(std::clamp<long long>(v, -0x7fffffffLL, 0x7fffffffLL));
}

// The text after the `n`-th comma of `text` (n 0: all of it) up to the next comma; nothing when
// there are fewer commas.
std::optional<std::string_view> Field(std::string_view text, int n)
{
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos)
      return std::nullopt;
    start = comma + 1;
  }
  const size_t end = text.find(',', start);
  // After a trailing comma `start` equals the size, which substr allows. So field 1 of "7," is
  // present but empty, while field 1 of "7" is nothing; callers treat the two differently.
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool IsError(std::string_view field)
{
  return !field.empty() && field[0] == 'E';
}

double Normalised(double angle)
{
  const double turn = 2.0 * kPi;
  double a = std::fmod(angle, turn);
  if (a < 0.0)
    a += turn;
  // Adding the turn to a tiny negative such as -1e-20 rounds to the turn itself, so the upper
  // bound is tested again.
  return a >= turn ? 0.0 : a;
}

} // namespace

bool NeedsChecksum(std::string_view c)
{
  if (c.empty())
    return false;
  if (c[0] == '/' || (c.size() >= 2 && c[1] == '/'))
    return true;
  if (c[0] != '*' || c.size() < 2)
    return false;
  return c[1] == 'J' || c[1] == 'R' || c[1] == 'D' || StartsWith(c.substr(1), "SJ");
}

std::string ByteSum(std::string_view text)
{
  int sum = 0;
  for (char ch : text)
    sum += static_cast<signed char>(ch);
  return Printf("%02X", static_cast<unsigned>(sum) & 0xffu);
}

std::string Frame(std::string_view command)
{
  std::string frame(command);
  if (NeedsChecksum(command)) {
    // The comma is appended before the sum is taken and so counts in it: "/B" sums to 2F + 42 + 2C
    // = 9D and goes out as "/B,9D" and CR. The CR is not summed.
    frame += ',';
    frame += ByteSum(frame);
  }
  frame += kCR;
  return frame;
}

std::string FormatAngle(double angle, int kind, int angleCode)
{
  const double a = Normalised(angle);
  static const char* const decimals[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"};
  const char* format = decimals[std::clamp(kind, 0, 4)];
  // An angle that rounds up to the full turn is north again: 0, as the turn is taken off above.
  const auto belowTurn = [format](double v, double turn) {
    // The printed texts are compared, not the values, because the rounding depends on the decimals
    // in use: 399.9996 gon prints as "400.000" with three decimals and becomes "0.000", but stays
    // "399.9996" with four.
    const std::string text = Printf(format, v);
    return text == Printf(format, turn) ? Printf(format, 0.0) : text;
  };
  if (angleCode == 1)
    return belowTurn(a / (kPi / 200.0), 400.0);
  if (angleCode == 2)
    return belowTurn(a / (kPi / 3200.0), 6400.0);
  const double degrees = a / (kPi / 180.0);
  int d = static_cast<int>(degrees);
  // Seconds are cut, not rounded. The small addition keeps an angle that went through radians from
  // losing a second: 12.5 degrees may come out as 1799.9999999 seconds, which would print 29
  // minutes 59 instead of 30 minutes 00.
  const double seconds = (degrees - d) * 3600.0 + 5e-7;
  int m = static_cast<int>(seconds / 60.0);
  int s = static_cast<int>(seconds - 60.0 * m);
  if (s >= 60) {
    s -= 60;
    ++m;
  }
  // The addition above can fill the hour of minutes: 3599.9999999 seconds becomes m = 60, s = 0
  // and carries into the degrees. From 359 that makes 360, which the next test turns to 0.
  if (m >= 60) {
    m -= 60;
    ++d;
  }
  if (d == 360)
    d = 0;
  // In degrees `kind` picks a layout, not a number of decimals, and is tested unclamped: 5 takes
  // the last layout here, though in gon it acts as 4.
  if (kind == 0)
    return Printf("%03i%02i%02i", d, m, s);
  if (kind == 4)
    return Printf("%i.%02i%02i", d, m, s);
  return Printf("%03i.%02i%02i", d, m, s);
}

double ParseAngle(std::string_view text, int angleCode)
{
  const auto v = Real(text);
  // No number and a true zero both give 0.0, so a caller that must tell them apart tests Real
  // first, as ReadStLine and ReadEaReply do.
  if (!v)
    return 0.0;
  switch (angleCode) {
  case 0: {
    // Works on the absolute value because floor would split a negative angle the wrong way; the
    // sign is put back at the end. "123.3045" gives d 123, m 30, s 45, so 123.5125 degrees.
    const double a = std::fabs(*v);
    const double d = std::floor(a);
    const double minutesAndSeconds = (a - d) * 100.0;
    // Without the addition, a product just under 30 would floor to 29 and leave 100 seconds,
    // reading 12.3000 as about 12.511 degrees instead of 12.5. With it the seconds can fall just
    // below zero, hence the max on the next line.
    const double m = std::floor(minutesAndSeconds + 1e-9);
    const double s = std::max(0.0, (minutesAndSeconds - m) * 100.0);
    const double degrees = d + m / 60.0 + s / 3600.0;
    return (*v < 0 ? -degrees : degrees) * kPi / 180.0;
  }
  case 1:
    return *v * kPi / 200.0;
  case 2:
    return *v * kPi / 180.0;
  default:
    return 0.0;
  }
}

std::optional<std::string> PrismConstantCommand(double constant)
{
  // Written as a negated <= so that NaN is refused as well.
  if (!(std::fabs(constant) <= 0.099))
    return std::nullopt;
  // Whole millimetres toward zero (a hair added so that 0.099 is 99 however it was computed).
  const long millimetres = std::min(99L, static_cast<long>(std::fabs(constant) * 1000.0 + 1e-9));
  // The sign comes from the constant itself, not the cut number: -0.0304 gives "-30" and -0.0004
  // gives "-00".
  return Printf("/B ,,,%c%02ld,,,,,,,,", constant < 0 ? '-' : '+', millimetres);
}

std::string ReflectorTypeCommand(int type, double constant)
{
  const int sent = (type == 0 || type == 1 || type == 2 || type == 4) ? type : 3;
  std::string text = "*/PG " + std::to_string(sent) + ",";
  if (constant != kUnsetValue && sent != 1 && sent != 2)
    text += std::to_string(static_cast<long>(std::trunc(constant * 1000.0)));
  text += ",34";
  return text;
}

std::optional<std::string> InstrumentHeightCommand(double instrument, double target, bool feet)
{
  const bool hasInstrument = instrument != kUnsetValue;
  const bool hasTarget = target != kUnsetValue;
  const double scale = feet ? TS_FOOT : 1.0;
  // All three forms hold three commas, so each height keeps its position: a target of 1.5 alone
  // gives "/De ,1.500,,".
  if (hasInstrument && hasTarget)
    return Printf("/De %.03f,%.03f,,", instrument / scale, target / scale);
  if (hasInstrument)
    return Printf("/De %.03f,,,", instrument / scale);
  if (hasTarget)
    return Printf("/De ,%.03f,,", target / scale);
  return std::nullopt;
}

std::string StationCommand(double north, double east, double elevation, bool eastFirst, bool feet)
{
  const double scale = feet ? TS_FOOT : 1.0;
  const double first = eastFirst ? east : north;
  const double second = eastFirst ? north : east;
  return Printf("/Da %.03f,%.03f,%.03f", first / scale, second / scale, elevation / scale);
}

std::string SearchWindowCommand(double left, double right, double down, double up, bool spiral,
                                bool autoPointing, int angleCode)
{
  // Whole steps of 1.5 degrees (a hair added so that 30 degrees made of radians is 20 steps).
  auto steps = [](double radians) { return std::trunc(radians * 180.0 / kPi / 1.5 + 1e-9) * 1.5; };
  // The sides are added before stepping. Ten degrees each way is 20, cut to 13 steps or 19.5
  // degrees, where stepping each side alone would give 18. In gon the 19.5 is sent as 21.6667.
  double width = steps(left + right);
  if (angleCode == 1)
    width *= 1.111111111111111;
  else if (angleCode == 2)
    width *= 17.777777777777775;
  const double height = steps(down + up);
  return Printf("*/PA %c,%c,%.04f,%.04f", spiral ? '1' : '2', autoPointing ? '0' : '1', width, height);
}

std::string UnitsCommand(int distance, int angle, int zeroVertical, bool eastFirst)
{
  const char a = angle == 1 ? '1' : angle == 2 ? '2' : '0';
  return Printf("/B %c,,,,%c,,%c,,0,%c,", distance == 1 ? '1' : '0', a, zeroVertical == 1 ? '1' : '0',
                eastFirst ? '1' : '0');
}

bool IsTiltError(std::string_view field)
{
  // Characters after the three digits are ignored, so a line ending left on the last field does no
  // harm.
  if (field.size() < 4 || field[0] != 'E')
    return false;
  const std::string_view digits = field.substr(1, 3);
  return digits == "114" || digits == "115" || digits == "116" || digits == "117";
}

int TrackingStatus(int number)
{
  // Number 0 returns the integer 0, but number 2 returns the character '0' (48); callers must keep
  // the two apart.
  switch (number) {
  case 0:
    return 0;
  case 2:
    return '0';
  case 3:
  case 4:
    return '3';
  default:
    return '1';
  }
}

int AngleReadStatus(int number, int current)
{
  // The numbers passed on are listed one by one because TrackingStatus turns unknown ones into
  // '1'. Number 1 is such a case: it gives '1' there but keeps `current` here.
  switch (number) {
  case 0:
  case 2:
  case 3:
  case 4:
    return TrackingStatus(number);
  case 5:
    return '1';
  default:
    return current;
  }
}

std::optional<StLine> ReadStLine(std::string_view line, int angleCode, bool feet)
{
  if (line.size() < 6 || !StartsWith(line, "*ST"))
    return std::nullopt;
  StLine out;
  out.statusNumber = Integer(line.substr(5)).value_or(0);
  const auto battery = Field(line, 1);
  // An empty, unreadable or error field counts as 100, so a missing figure never looks like a low
  // battery.
  if (battery && !battery->empty() && !IsError(*battery))
    out.battery = Integer(*battery).value_or(100);
  // Horizontal angle, vertical angle, slope distance; an error field ends the reading.
  const DWORD bits[] = {TS_HANGLE_VALID, TS_VANGLE_VALID, TS_DISTANCE_VALID};
  for (int i = 0; i < 3; ++i) {
    const auto field = Field(line, 2 + i);
    if (!field)
      break;
    // Values read before the error keep their flags: an error in the distance field still leaves
    // both angles valid.
    if (IsError(*field)) {
      out.error = true;
      out.tiltError = IsTiltError(*field);
      break;
    }
    const auto v = Real(*field);
    // Unlike an error field, an unreadable one only leaves its own bit clear, and the later fields
    // are still read.
    if (!v)
      continue;
    if (i == 0) {
      out.m.horizontalAngle = ParseAngle(*field, angleCode);
    } else if (i == 1) {
      out.m.verticalAngle = ParseAngle(*field, angleCode);
    } else {
      out.m.slopeDistance = feet ? *v * TS_FOOT : *v;
    }
    out.m.flags |= bits[i];
  }
  return out;
}

std::optional<EaReply> ReadEaReply(std::string_view reply)
{
  if (reply.size() < 30 || !StartsWith(reply, "Ea "))
    return std::nullopt;
  EaReply out;
  const bool feet = reply[3] == '1';
  // The units come from the reply itself, so no caller's setting is needed; the length check above
  // makes positions 3 and 4 readable.
  const int angleCode = reply[4] == '0' ? 0 : reply[4] == '1' ? 1 : 2;
  out.m.angleUnit = angleCode;
  out.m.distanceUnit = feet ? 1 : 0;
  // Fields counted from the first: the 5th distance, the 6th vertical, the 7th horizontal.
  if (const auto d = Field(reply, 4)) {
    if (IsError(*d)) {
      out.tiltError = IsTiltError(*d);
    } else if (const auto v = Real(*d)) {
      out.m.slopeDistance = feet ? *v * TS_FOOT : *v;
      out.m.flags |= TS_DISTANCE_VALID;
    }
  }
  // The vertical, then the horizontal angle; an error field ends the reading.
  const std::pair<double*, DWORD> angles[] = {{&out.m.verticalAngle, TS_VANGLE_VALID},
                                              {&out.m.horizontalAngle, TS_HANGLE_VALID}};
  for (int i = 0; i < 2; ++i) {
    const auto field = Field(reply, 5 + i);
    if (!field)
      break;
    if (IsError(*field)) {
      // Combined with the earlier value so that another error in an angle field cannot clear a
      // tilt error found in the distance.
      out.tiltError = out.tiltError || IsTiltError(*field);
      break;
    }
    if (Real(*field)) {
      *angles[i].first = ParseAngle(*field, angleCode);
      out.m.flags |= angles[i].second;
    }
  }
  return out;
}

std::optional<AngleMessage> ReadAngleMessage(std::string_view line, int angleCode)
{
  // The exact length is what makes the fixed offsets below valid, up to position 26 in the long
  // form.
  if ((line.size() != 30 && line.size() != 25) || line[0] != '<')
    return std::nullopt;
  // Every number field must be read whole: blanks, a sign, digits and one point.
  auto number = [](std::string_view field) -> std::optional<double> {
    // Real alone would accept "12x4" as 12, and an exponent too; in a fixed-width message such
    // text means the columns are wrong.
    bool digit = false;
    for (char c : field) {
      if (c >= '0' && c <= '9')
        digit = true;
      else if (c != ' ' && c != '.' && c != '+' && c != '-')
        return std::nullopt;
    }
    if (!digit)
      return std::nullopt;
    return Real(field);
  };
  const std::string_view vertical = line.substr(1, 7);
  const std::string_view horizontal = line.substr(8, 8);
  const std::string_view distance = line.substr(16, 5);
  // One bad field rejects the whole message, which is why all the flags can be set at once below
  // and the distance dereferenced without a test.
  if (!number(vertical) || !number(horizontal) || !number(distance))
    return std::nullopt;
  AngleMessage out;
  out.m.verticalAngle = ParseAngle(vertical, angleCode);
  out.m.horizontalAngle = ParseAngle(horizontal, angleCode);
  out.m.slopeDistance = *number(distance) / 1000.0;
  out.m.flags = TS_VANGLE_VALID | TS_HANGLE_VALID | TS_DISTANCE_VALID | TS_STATUS_VALID;
  // In the short form position 24 already belongs to the three closing characters, so the status,
  // face and target are taken from the long form only.
  if (line.size() == 30) {
    out.full = true;
    out.trackingStatus = line[24];
    out.face = line[25];
    out.target = line[26];
  }
  return out;
}

std::optional<UnitsReply> ReadUnitsReply(std::string_view reply)
{
  const size_t marker = reply.find("B ");
  if (marker == std::string_view::npos)
    return std::nullopt;
  UnitsReply out;
  // Fields are counted from the marker, so commas ahead of it do not shift them.
  const std::string_view rest = reply.substr(marker);
  out.feet = rest.size() > 3 && Integer(rest.substr(3)).value_or(0) != 0;
  if (const auto angle = Field(rest, 4)) {
    // Only a missing field keeps the default 2; one that is present but empty reads as 0, giving
    // code 0.
    const int a = Integer(*angle).value_or(0);
    out.angleCode = a == 0 ? 0 : a == 1 ? 1 : 2;
  }
  if (const auto order = Field(rest, 10))
    out.eastFirst = Integer(*order).value_or(0) != 0;
  return out;
}

namespace {

std::optional<Triple> ReadTriple(std::string_view reply, std::string_view marker)
{
  const size_t at = reply.find(marker);
  if (at == std::string_view::npos)
    return std::nullopt;
  const std::string_view rest = reply.substr(at + marker.size());
  Triple out;
  double* slots[] = {&out.a, &out.b, &out.c};
  // Both commas are required, but a field may be empty: "Da 10,,5" gives 10, 0, 5, while "Da 10,5"
  // gives nothing.
  for (int i = 0; i < 3; ++i) {
    const auto field = Field(rest, i);
    if (!field)
      return std::nullopt;
    *slots[i] = Real(*field).value_or(0.0);
  }
  return out;
}

} // namespace

std::optional<Triple> ReadStationReply(std::string_view reply)
{
  return ReadTriple(reply, "Da ");
}

std::optional<Triple> ReadHeightReply(std::string_view reply)
{
  const size_t at = reply.find("De ");
  if (at == std::string_view::npos)
    return std::nullopt;
  const std::string_view rest = reply.substr(at + 3);
  Triple out;
  // Looser than ReadTriple: "De 1.500" alone is accepted, with b left at 0. The third value is
  // never filled.
  out.a = Real(rest).value_or(0.0);
  if (const auto target = Field(rest, 1))
    out.b = Real(*target).value_or(0.0);
  return out;
}

std::optional<ReflectorReply> ReadReflectorReply(std::string_view reply)
{
  const size_t at = reply.find("*PG ");
  if (at == std::string_view::npos)
    return std::nullopt;
  const std::string_view rest = reply.substr(at + 4);
  const auto type = Integer(rest);
  // The type is mandatory, while a missing or unreadable constant becomes 0 and cannot be told
  // from a sent 0.
  if (!type || *type < 0 || *type > 4)
    return std::nullopt;
  ReflectorReply out;
  out.type = *type;
  if (const auto constant = Field(rest, 1))
    out.constantMillimetres = Integer(*constant).value_or(0);
  return out;
}

std::optional<WindowReply> ReadWindowReply(std::string_view reply, int angleCode)
{
  // More than six characters are needed for position 6 to exist. The fixed positions hold only
  // while the pattern is a single digit.
  if (reply.size() <= 6 || !StartsWith(reply, "*PA "))
    return std::nullopt;
  WindowReply out;
  out.pattern = Integer(reply.substr(4)).value_or(0);
  // 0 means on, so an unreadable number also counts as on.
  out.autoPointing = Integer(reply.substr(6)).value_or(0) == 0;
  // Halved after conversion, since halving DDD.MMSS digits would be wrong: with code 0, "*PA
  // 1,0,30.3000,15.0000" is 30.5 degrees wide and gives half-sizes of 15.25 and 7.5 degrees, in
  // radians. A reply that ends earlier leaves them at 0.
  if (reply.size() > 8)
    out.halfWidth = ParseAngle(reply.substr(8), angleCode) / 2.0;
  if (const auto vertical = Field(reply, 3))
    out.halfHeight = ParseAngle(*vertical, angleCode) / 2.0;
  return out;
}

} // namespace mirelo
