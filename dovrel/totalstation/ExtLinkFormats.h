// The wire forms of the maker's robotic station on an external link (radio modem, remote-
// controller unit, serial remote): the remote-controller frame and its acknowledgement, the
// translation of modem register commands into remote-controller commands, the cleaning of a
// remote-controller answer, the 66-character tracking record and the "C12" and "C31" answers,
// and the modem's register defaults. Pure functions, so that the station, its tests and the fuzz
// targets read the same bytes the same way.
#pragma once

#include "dovrel/totalstation/TotalStationTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace extlink {

// Two decimal digits: 2 (the start-of-text) plus every byte of `command`, modulo 100.
std::string RCChecksum(std::string_view command);
// STX, the command, its checksum, ETX, CR, LF.
std::string RCFrame(std::string_view command);
// The acknowledgement frame STX ACK "08" ETX CR LF.
std::string RCAckFrame();
// True when `answer` begins STX ACK.
bool IsRCAck(std::string_view answer);

// A modem command as the remote-controller unit takes it, and whether a data answer follows.
struct RadioCommand {
  std::string text;
  bool expectsAnswer = true;
};
// "@VER" CR LF → "Y"; "@REG02" CR LF → "V4"; "@REG02:" two hex digits "H" CR LF with channel 1
// to 20 → "V3%02i" (other channels keep their text). Every command expects a data answer but
// ACK, the ones beginning "V0", "I0" or "K", and the "@REG02:" set commands.
RadioCommand TranslateRadioCommand(std::string_view command);
// A remote-controller answer without its first character, without STX when a data answer was
// expected, and cut two characters before an ETX (checksum and ETX).
std::string CleanRCAnswer(std::string_view answer, bool dataExpected);

// A parsed record or answer. `distanceValid` tells whether `distance` (metres) holds one.
struct ExtLinkReading {
  double horizontal = 0.0; // radians
  double vertical = 0.0;   // radians
  double distance = 0.0;   // metres
  bool distanceValid = false;
  char measurementState = 0; // '*', '?' or 't'; 0 otherwise
  int battery = 0;           // 1 to 3; 0 unknown
  char trackingState = 0;
  char face = 0; // 'l', 'r' or another character as received
  char angleUnit = 0;
};
// The 66-character tracking record; any other length, or a field that does not read, gives
// nothing. Position 2 '*' means no distance.
std::optional<ExtLinkReading> ParseTrackingRecord(std::string_view record);
// The answer to "C12": 'Q' and 34 characters; a '*' anywhere in the distance field means no
// distance.
std::optional<ExtLinkReading> ParseC12Answer(std::string_view answer);
// The answer to "C31": 'Q' and 28 characters, angles only.
std::optional<ExtLinkReading> ParseC31Answer(std::string_view answer);
// The tracking mode in the answer to "C50" ('Q' and 3 characters): its second character.
std::optional<char> ParseC50Answer(std::string_view answer);

// The reflector command "ZP3": sign, the constant's magnitude in 1/10 mm ("%03ld", above 999
// sent as 990), the type digit (0 → '0', 1 → '2', 2 → '3', 3 and above → '1') and "034";
// type 2 always "ZP3+000". Nothing for a constant outside -0.0999 to 0.0999 m.
std::optional<std::string> ReflectorTypeCommand(int type, double constant);
// The reflector type of a "ZP4" answer ('Q' and 8 characters, type digit at position 5).
std::optional<int> ParseReflectorType(std::string_view answer);
// The prism constant in metres of a "ZP2" answer ('Q' and 3 digits of millimetres).
std::optional<double> ParsePrismConstantAnswer(std::string_view answer);

// The modem's register-20 code of a baud rate (7 for any rate without its own code).
int RateCode(unsigned long baud);
// The 28 register writes "@REGnn:XXH" CR LF of the defaults for `baud`; with `language` 13
// registers 11, 17, 18 and 20 take 08, 0A, C2 and 05.
std::vector<std::string> RegisterDefaultCommands(unsigned long baud, int language);
// The language register write of a reset: "@REG18:C5H" CR LF, "@REG18:C2H" CR LF for language 13.
std::string ResetLanguageCommand(int language);
// The channel writes of a plain modem: register 2 takes the channel, register 6 the channel less
// 10 above 10, else 0.
std::string ChannelCommand(int channel);
std::string ChannelHighCommand(int channel);

// The settings string "ZSE" (34 characters, '*' where a setting stays) with zero vertical '0'
// (position 8) and the angle unit (position 34: 'g' gon, 'm' mil, 'd' otherwise).
std::string UnitsCommand(int angleUnit);
// The settings string with the tracking sensitivity at position 33.
std::string SensitivityCommand(int sensitivity);
// "T1B" (second axis) or "T1A", '+' or '-', and a speed other than 0 as "%03i" of its magnitude.
std::string RotateCommand(bool second, bool positive, int speed);

// The radio channel in the answer to "@REG02": on a remote-controller link "V5" and decimal
// digits, elsewhere the first two hexadecimal digits followed by 'H'. Nothing when absent.
std::optional<int> ParseRadioChannel(std::string_view answer, bool rcLink);
// The remote-controller unit's answers: its channel ("V2" and decimal digits), its battery ('T'
// and a hexadecimal digit) and its sensitivity ("I2" and '0' or '1').
std::optional<int> ParseUnitChannel(std::string_view answer);
std::optional<int> ParseUnitBattery(std::string_view answer);
std::optional<int> ParseUnitSensitivity(std::string_view answer);
// The text a version answer leaves: from "Program Version" the whole answer; after "Y/RC-" the
// text three characters past the marker. Nothing for any other answer.
std::optional<std::string> ParseRadioVersion(std::string_view answer);

} // namespace extlink
