// The external-link station's wire forms: the remote-controller frame and its acknowledgement,
// the base frame of "C12", the modem commands as the remote-controller unit takes them, the
// cleaning of its answers, the tracking record and the measurement answers, and the modem's
// register writes.
#include "dovrel/totalstation/ExtLinkFormats.h"
#include "dovrel/totalstation/TotalStationFormats.h"

#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace extlink;

namespace {

// Kept as separate strings because a \x escape in a literal swallows every hex digit that follows
// it.
const std::string kSTX(1, '\x02');
const std::string kETX(1, '\x03');

// A tracking record of 66 characters: distance field, unit, angles in degrees-minutes-seconds
// (last character dropped), states at their positions.
std::string TrackRecordText(const std::string& distance = "+000123450", char unit = 'm', char battery = '2',
                   char tracking = '1', char face = 'l')
{
  // Filling with '0' first leaves the untouched positions readable. The distance passed in must be
  // 10 characters long, or the replace shifts everything behind it and the total is no longer 66.
  std::string r(66, '0');
  r[0] = 'D';
  r.replace(1, 10, distance);
  r[11] = unit;
  r.replace(12, 8, "09000000"); // 90°00'00" and a dropped digit
  r.replace(20, 9, "004530000");  // 45°30'00" and a dropped digit
  r[29] = 'd';
  r[40] = 't';
  r[52] = battery;
  r[54] = tracking;
  r[55] = face;
  return r;
}

std::string C12Text(const std::string& distance = "+000123450")
{
  // 35 characters: the distance at 1 to 10, the unit at 11, the two angles at 12 to 28, then
  // single-character states ending with the face at 34.
  std::string a = "Q" + distance + "m" + "09000000" + "004530000" + "d" + "t" + "3" + "0" + "1" + "r";
  return a;
}

} // namespace

TEST(ExtLinkFrames, GoldenBytes)
{
  // The two digits of a remote-controller frame match the decimal sum of STX and the text, modulo
  // 100: for "Kt", 2 + 75 + 116 = 193 gives "93", and an empty text leaves "02". The base frame
  // differs: 'C' ^ '1' ^ '2' is 64, written "064".
  struct Case {
    std::string got, want;
  } cases[] = {
      {RCFrame("Kt"), kSTX + "Kt93" + kETX + "\r\n"},
      {RCFrame("O"), kSTX + "O81" + kETX + "\r\n"},
      {RCFrame(""), kSTX + "02" + kETX + "\r\n"},
      {RCAckFrame(), kSTX + "\x06" "08" + kETX + "\r\n"},
      // The base frame: three digits of the XOR of the bytes, then ETX.
      {tsformat::Frame("C12", true, tsformat::kTerminateCR | tsformat::kTerminateLF), "C12064" + kETX + "\r\n"},
      {tsformat::Frame("N", true, 0), "N078" + kETX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(IsRCAck(RCAckFrame()));
  // STX or the acknowledge byte alone is not enough to count as an acknowledgement.
  EXPECT_FALSE(IsRCAck(kSTX));
  EXPECT_FALSE(IsRCAck("\x06"));
}

TEST(ExtLinkRadio, ModemCommandsBecomeRemoteControllerCommands)
{
  // The register value is hexadecimal and the translated channel decimal: 07H becomes "V307" and
  // 14H becomes "V320". Channel 20 is the last one translated here, and 0 passes unchanged like
  // 21. A translated command loses its CR LF, an untranslated one keeps it.
  struct Case {
    std::string command, text;
    bool answer;
  } cases[] = {
      {"@VER\r\n", "Y", true},
      {"@REG02\r\n", "V4", true},
      {"@REG02:07H\r\n", "V307", false},
      {"@REG02:14H\r\n", "V320", false},
      {"@REG02:15H\r\n", "@REG02:15H\r\n", false}, // channel 21 keeps its text
      {"@REG02:00H\r\n", "@REG02:00H\r\n", false},
      {"@REG06:05H\r\n", "@REG06:05H\r\n", true},
      {"Kt", "Kt", false},
      {"V05", "V05", false},
      {"I01", "I01", false},
      {"V1", "V1", true},
      {"\x06", "\x06", false},
  };
  for (const Case& c : cases) {
    const RadioCommand t = TranslateRadioCommand(c.command);
    EXPECT_EQ(t.text, c.text) << c.command;
    EXPECT_EQ(t.expectsAnswer, c.answer) << c.command;
  }
}

TEST(ExtLinkRadio, AnswersLoseTheirFrame)
{
  // Seeds of this target open with a byte that differs by the kind of text: 4 for a radio answer,
  // 6 for a command, 0 for a record, 1 to 3 for "C12", "C31" and "C50", 7 for a reflector type.
  testsupport::LeaveFuzzSeed("extlinkanswer", "radio", std::string(1, '\4') + kSTX + "V512" + "34" + kETX + "\r\n");
  testsupport::LeaveFuzzSeed("extlinkanswer", "command", std::string(1, '\6') + "@REG02:07H\r\n");
  // The two digits before ETX are cut without being compared: "34" is not the 40 that the frame
  // sum gives for "V512", yet the answer is accepted.
  EXPECT_EQ(CleanRCAnswer(kSTX + "V512" + "34" + kETX + "\r\n", true), "V512");
  // The first character goes whatever it is, and with a data answer any later STX goes too.
  EXPECT_EQ(CleanRCAnswer("\n" + kSTX + "V2" + kSTX + "7" + "01" + kETX, true), "V27");
  // Without a data answer an STX stays.
  EXPECT_EQ(CleanRCAnswer("x" + kSTX + "\x06" "08" + kETX, false), kSTX + "\x06");
  // With no ETX there is no checksum to cut, so only the first character is lost and the line end
  // stays.
  EXPECT_EQ(CleanRCAnswer("P0\r\n", false), "0\r\n");
  EXPECT_EQ(CleanRCAnswer("", true), "");
  EXPECT_EQ(CleanRCAnswer("a" + kETX, true), "");
}

TEST(ExtLinkRecords, TrackingRecordOfExactlySixtySixCharacters)
{
  testsupport::LeaveFuzzSeed("extlinkanswer", "record", std::string(1, '\0') + TrackRecordText());
  testsupport::LeaveFuzzSeed("extlinkanswer", "record-angles", std::string(1, '\0') + TrackRecordText("+*********"));
  const auto r = ParseTrackingRecord(TrackRecordText());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->distanceValid);
  // The field counts ten-thousandths: 123450 is 12.345 m.
  EXPECT_NEAR(r->distance, 12.345, 1e-9);
  EXPECT_NEAR(r->vertical, std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(r->horizontal, 45.5 * std::numbers::pi / 180, 1e-9);
  EXPECT_EQ(r->battery, 2);
  EXPECT_EQ(r->trackingState, '1');
  EXPECT_EQ(r->face, 'l');
  EXPECT_EQ(r->measurementState, 't');

  // One character short, one too many and an empty text are all rejected.
  EXPECT_FALSE(ParseTrackingRecord(TrackRecordText().substr(0, 65)));
  EXPECT_FALSE(ParseTrackingRecord(TrackRecordText() + "0"));
  EXPECT_FALSE(ParseTrackingRecord(""));

  // A '*' in the distance field's second character: angles only.
  const auto angles = ParseTrackingRecord(TrackRecordText("+*********"));
  ASSERT_TRUE(angles);
  EXPECT_FALSE(angles->distanceValid);
  // Feet, a negative distance, an unknown battery.
  const auto feet = ParseTrackingRecord(TrackRecordText("-000100000", 'f', 'x'));
  ASSERT_TRUE(feet);
  // The factor is the US survey foot. At 10 feet the international foot would differ by about 6e-6
  // m, far outside the tolerance.
  EXPECT_NEAR(feet->distance, -10.0 * 0.3048006096012192, 1e-9);
  // An unreadable battery character reads as 0 and does not reject the record, unlike a bad
  // distance or angle.
  EXPECT_EQ(feet->battery, 0);
  // A field that does not read rejects the record.
  EXPECT_FALSE(ParseTrackingRecord(TrackRecordText("+0001x3450")));
  std::string badAngle = TrackRecordText();
  // Position 14 lies inside the vertical angle, which runs from 12 to 19.
  badAngle[14] = 'z';
  EXPECT_FALSE(ParseTrackingRecord(badAngle));
}

TEST(ExtLinkRecords, MeasurementAnswers)
{
  testsupport::LeaveFuzzSeed("extlinkanswer", "c12", std::string(1, '\1') + C12Text());
  const auto full = ParseC12Answer(C12Text());
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->distanceValid);
  EXPECT_NEAR(full->distance, 12.345, 1e-9);
  EXPECT_EQ(full->battery, 3);
  EXPECT_EQ(full->trackingState, '1');
  EXPECT_EQ(full->face, 'r');
  // Any '*' in the distance field removes the distance, wherever it stands.
  for (const char* field : {"*000123450", "+00012345*", "+0001*3450"}) {
    const auto a = ParseC12Answer(C12Text(field));
    ASSERT_TRUE(a) << field;
    EXPECT_FALSE(a->distanceValid) << field;
  }
  // One character below the full 35, and below it a wrong first letter.
  EXPECT_FALSE(ParseC12Answer(C12Text().substr(0, 34)));
  EXPECT_FALSE(ParseC12Answer("R" + C12Text().substr(1)));

  // The 'g' at position 24 sets the angle unit, so the same digits that mean 90 degrees in the
  // record mean 90 gon here, which is 81 degrees.
  const std::string c31 = "Q" + std::string("09000000") + "004530000" + "000000" + "g" + "0" + "3" + "l" + "0";
  ASSERT_EQ(c31.size(), 29u);
  testsupport::LeaveFuzzSeed("extlinkanswer", "c31", std::string(1, '\2') + c31);
  testsupport::LeaveFuzzSeed("extlinkanswer", "c50", std::string(1, '\3') + "Q1ab");
  const auto angles = ParseC31Answer(c31);
  ASSERT_TRUE(angles);
  EXPECT_FALSE(angles->distanceValid);
  EXPECT_EQ(angles->trackingState, '3');
  EXPECT_EQ(angles->face, 'l');
  EXPECT_NEAR(angles->vertical, 90.0 * std::numbers::pi / 200.0, 1e-9); // gon scale
  EXPECT_FALSE(ParseC31Answer(c31 + "0"));

  // The mode is the second of exactly four characters, and the first must be 'Q'.
  EXPECT_EQ(ParseC50Answer("Q1ab"), '1');
  EXPECT_FALSE(ParseC50Answer("Q1a"));
  EXPECT_FALSE(ParseC50Answer("X1ab"));
}

TEST(ExtLinkRegisters, DefaultsRatesLanguageAndChannels)
{
  // The codes jump from 7 to 12 after 38400, and 14400 expects the same 7 as 38400.
  const std::pair<unsigned long, int> rates[] = {{300, 0},   {600, 1},   {1200, 2},   {2400, 3},  {4800, 4},
                                                 {9600, 5},  {19200, 6}, {38400, 7},  {57600, 12}, {115200, 13},
                                                 {14400, 7}};
  for (const auto& [baud, code] : rates)
    EXPECT_EQ(RateCode(baud), code) << baud;

  const auto plain = RegisterDefaultCommands(38400, 0);
  // One command for each register from 00 to 27, so the index equals the decimal register number
  // while the value is hexadecimal.
  ASSERT_EQ(plain.size(), 28u);
  EXPECT_EQ(plain[0], "@REG00:33H\r\n");
  EXPECT_EQ(plain[18], "@REG18:C5H\r\n");
  EXPECT_EQ(plain[20], "@REG20:07H\r\n");
  EXPECT_EQ(plain[27], "@REG27:00H\r\n");
  // Register 18 carries the language and must agree with ResetLanguageCommand below. Register 20
  // also follows the language: the modem test in ExtLinkPeerTest.cpp expects 05 for language 13 at
  // 38400 as well.
  const auto local = RegisterDefaultCommands(115200, 13);
  EXPECT_EQ(local[11], "@REG11:08H\r\n");
  EXPECT_EQ(local[17], "@REG17:0AH\r\n");
  EXPECT_EQ(local[18], "@REG18:C2H\r\n");
  EXPECT_EQ(local[20], "@REG20:05H\r\n");
  EXPECT_EQ(ResetLanguageCommand(13), "@REG18:C2H\r\n");
  EXPECT_EQ(ResetLanguageCommand(0), "@REG18:C5H\r\n");

  EXPECT_EQ(ChannelCommand(15), "@REG02:0FH\r\n");
  // The expected value is the channel less 10, not below 0, in hexadecimal: 15 gives 05, 20 gives
  // 0A, and 8 and 10 both give 00.
  EXPECT_EQ(ChannelHighCommand(15), "@REG06:05H\r\n");
  EXPECT_EQ(ChannelHighCommand(8), "@REG06:00H\r\n");
  EXPECT_EQ(ChannelHighCommand(10), "@REG06:00H\r\n");
  EXPECT_EQ(ChannelHighCommand(20), "@REG06:0AH\r\n");
}

TEST(ExtLinkReflector, CommandsAndAnswers)
{
  // After the sign come three digits in tenths of a millimetre, a type digit and a fixed "034":
  // type 1 with 0.0175 gives 175 and 2. Type 2 sends a zero constant whatever is passed. At 0.1
  // either way the value would need four digits, so nothing is sent.
  struct Case {
    int type;
    double constant;
    const char* want; // nullptr: nothing sent
  } cases[] = {
      {0, -0.030, "ZP3-3000034"}, {2, 0.05, "ZP3+0003034"}, {2, -0.03, "ZP3+0003034"}, {1, 0.0175, "ZP3+1752034"},
      {3, 0.0, "ZP3+0001034"},    {7, 0.0999, "ZP3+9991034"}, {0, 0.1, nullptr},      {0, -0.1, nullptr},
  };
  for (const Case& c : cases) {
    const auto got = ReflectorTypeCommand(c.type, c.constant);
    if (c.want)
      EXPECT_EQ(got, std::optional<std::string>(c.want)) << c.type << " " << c.constant;
    else
      EXPECT_FALSE(got) << c.constant;
  }
  // The reverse of the type digits above; an unknown digit reads as type 3, just as type 7 is sent
  // as '1'.
  const std::pair<char, int> digits[] = {{'0', 0}, {'2', 1}, {'3', 2}, {'1', 3}, {'x', 3}};
  for (const auto& [digit, type] : digits) {
    // The type digit stands at position 5 of exactly nine characters.
    std::string answer = "Q0000" + std::string(1, digit) + "000";
    testsupport::LeaveFuzzSeed("extlinkanswer", std::string("zp4-") + digit, std::string(1, '\7') + answer);
    EXPECT_EQ(ParseReflectorType(answer), type) << digit;
  }
  EXPECT_FALSE(ParseReflectorType("Q00001000"  "0"));
  // Three digits in millimetres. The comparison is exact, so the parsed value must be the same
  // double as the literal.
  EXPECT_EQ(ParsePrismConstantAnswer("Q030"), 0.030);
  EXPECT_FALSE(ParsePrismConstantAnswer("Q03"));
  EXPECT_FALSE(ParsePrismConstantAnswer("Q0x0"));
}
