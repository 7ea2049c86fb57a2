// The texts of the sister brand's instrument link, free of any station state: the framing of a
// command (the optional byte-sum checksum and the CR terminator), the angle numbers of its
// commands, the commands built from numbers alone, and the readers of every reply the sister
// brand's stations take in. Each reader checks the reply before it takes a field, never reads
// past its end, and gives nothing for a reply it cannot read.
//
// Angles are radians and distances metres on this side. Angle codes: 0 degrees (DDD.MMSS in
// replies, DDDMMSS or DDD.MMSS in commands), 1 gon, 2 mil in commands and decimal degrees in
// replies.
#pragma once

#include "dovrel/totalstation/TotalStationTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace mirelo {

constexpr char kCR = 0x0D;
constexpr char kACK = 0x06;
constexpr char kNAK = 0x15;
// The byte that stops a continuous output of the instrument.
constexpr char kStopOutput = 0x12;

// Whether a command carries the checksum: it begins with '/', its second character is '/', or
// it begins with '*' followed by 'J', "SJ", 'R' or 'D'.
bool NeedsChecksum(std::string_view command);
// The two upper-case hexadecimal digits of the byte sum of `text` (bytes as signed 8-bit values,
// the low 8 bits of the sum).
std::string ByteSum(std::string_view text);
// The command as it goes on the wire: the text, "," and its byte sum when the rule asks, CR.
std::string Frame(std::string_view command);

// The angle in the command's digits: normalised to [0, 2pi), then gon (code 1) or mil (code 2)
// with `kind` decimals (0 to 4, more as 4), or degrees, minutes and whole seconds "%03i%02i%02i"
// (kind 0), "%i.%02i%02i" (kind 4) or "%03i.%02i%02i" (other kinds).
std::string FormatAngle(double angle, int kind, int angleCode);
// A real at the start of `text` as an angle: code 0 DDD.MMSS (further digits are a fraction of a
// second), 1 gon, 2 decimal degrees; other codes 0.
double ParseAngle(std::string_view text, int angleCode);

// The prism-constant command "/B ,,," + sign + two-digit millimetres + ",,,,,,,,"; nothing for a
// constant outside +-0.099 m.
std::optional<std::string> PrismConstantCommand(double constant);
// The reflector command "*/PG " + type digit (0, 1, 2, 4; other types 3) + "," + the constant in
// whole millimetres (when given and the type is neither 1 nor 2) + ",34". `constant` is the
// unset 2e-308 when none is given.
std::string ReflectorTypeCommand(int type, double constant);
// The height command "/De" with the heights that are given (2e-308: not given), divided by the
// foot when `feet`; nothing when neither is given.
std::optional<std::string> InstrumentHeightCommand(double instrument, double target, bool feet);
// The station command "/Da n,e,z" (east first when `eastFirst`), divided by the foot when `feet`.
std::string StationCommand(double north, double east, double elevation, bool eastFirst, bool feet);
// The search-window command "*/PA p,a,h,v": pattern '1' spiral or '2', auto-pointing '0' on or
// '1' off, the horizontal width (left + right) in whole steps of 1.5 degrees in the angle code's
// unit and the vertical height (down + up) in whole steps of 1.5 degrees, in degrees.
std::string SearchWindowCommand(double left, double right, double down, double up, bool spiral,
                                bool autoPointing, int angleCode);
// The units command "/B d,,,,a,,z,,0,o,".
std::string UnitsCommand(int distance, int angle, int zeroVertical, bool eastFirst);

// A measurement line "*STn s,battery,H,V,D" (also the replies to "*ST1", "*ST2", "*ST3"): the
// status number at position 5, the battery after the first comma (100 when missing), then the
// horizontal and vertical angles and the slope distance. A field beginning with 'E' ends the
// reading; E114 to E117 are tilt errors.
struct StLine {
  int statusNumber = 0;
  int battery = 100;
  TS_Measurement m;       // flags and values only
  bool error = false;     // an 'E' field ended the reading
  bool tiltError = false; // that field was E114 .. E117
};
// Reads from the fourth character on; `angleCode` reads the angles, `feet` converts the
// distance. Nothing for a line shorter than six characters or not beginning "*ST".
std::optional<StLine> ReadStLine(std::string_view line, int angleCode, bool feet);
// The tracking status of a tracking line: 0 -> 0, 2 -> '0', 3 or 4 -> '3', others '1'.
int TrackingStatus(int number);
// The status a requested angle read keeps: as TrackingStatus, 5 -> '1', other numbers keep
// `current`.
int AngleReadStatus(int number, int current);
// Whether an instrument error field is a tilt error (an 'E' and the digits 114 to 117).
bool IsTiltError(std::string_view field);

// The distance reply "Ea dU,...": distance-unit digit at position 3, angle-unit digit at
// position 4; of the comma-separated fields the 5th is the slope distance, the 6th the vertical
// and the 7th the horizontal angle. An 'E' distance field skips the distance; an 'E' angle field
// ends the reading. At least 30 characters.
struct EaReply {
  TS_Measurement m;
  bool tiltError = false;
};
std::optional<EaReply> ReadEaReply(std::string_view reply);

// The angle message '<' of 30 or 25 characters: vertical (7), horizontal (8), distance in
// millimetres (5), then six single characters (tracking status, face, target at the 4th, 5th and
// 6th) or one, then three characters.
struct AngleMessage {
  TS_Measurement m; // both angles, the distance and the status bit
  bool full = false;
  int trackingStatus = 0;
  char face = 0;
  char target = 0;
};
std::optional<AngleMessage> ReadAngleMessage(std::string_view line, int angleCode);

// The units reply: the distance unit three characters after "B ", the angle unit after the 4th
// following comma (0, 1, else 2; missing 2) and the coordinate order after the 10th (missing:
// east first).
struct UnitsReply {
  bool feet = false;
  int angleCode = 2;
  bool eastFirst = true;
};
std::optional<UnitsReply> ReadUnitsReply(std::string_view reply);

// The station reply "Da n,e,z" and the height reply "De h1,h2,...": the reals after the marker
// and the following commas, as sent (no unit conversion).
struct Triple {
  double a = 0.0, b = 0.0, c = 0.0;
};
std::optional<Triple> ReadStationReply(std::string_view reply);
std::optional<Triple> ReadHeightReply(std::string_view reply);

// The reflector reply "*PG t,c,x": the type (0 to 4) and the constant in millimetres.
struct ReflectorReply {
  int type = 0;
  int constantMillimetres = 0;
};
std::optional<ReflectorReply> ReadReflectorReply(std::string_view reply);

// The search-window reply "*PA p,a,W,H": the pattern at position 4, the auto-pointing number at
// position 6, the horizontal width at position 8 and the vertical height after the third comma
// (both in the angle code, halved into half-widths).
struct WindowReply {
  int pattern = 0;
  bool autoPointing = false;
  double halfWidth = 0.0;
  double halfHeight = 0.0;
};
std::optional<WindowReply> ReadWindowReply(std::string_view reply, int angleCode);

} // namespace mirelo
