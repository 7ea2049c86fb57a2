// The sister brand's link texts as golden tables: frames and their byte sums, angle numbers,
// the commands built from numbers, and every reply reader; the tables leave their inputs as
// seeds for the sister brand's fuzz targets.
#include "dovrel/totalstation/MireloFormats.h"
#include "dovrel/totalstation/TotalStationFormats.h"

#include "dovrel/tests/support/totalstation/MireloPeer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kMireloPi = std::numbers::pi;
// Radians in one degree: the tables are written in degrees while the functions under test take and
// return radians, so expected and input angles are multiplied by this.
constexpr double kMireloDeg = kMireloPi / 180.0;

// Callers keep the names apart within a target by a prefix and, where they loop over a table, a
// running number.
void MireloSeed(const char* target, const std::string& name, const std::string& bytes)
{
  testsupport::LeaveFuzzSeed(target, name, bytes);
}

} // namespace

// A command that carries a checksum goes out as its text, a comma, two hex digits and CR; the
// others get the CR alone. For "*R" the sum runs over "*R," with the comma included: 42 + 82 + 44
// = 168, which is A8.
TEST(MireloFrames, GoldenBytes)
{
  struct Case {
    const char* command;
    std::string bytes;
  };
  // None of the commands sent without a sum has a comma in its own text, so the loop can take a
  // comma in the expected bytes as the sign of a checksum. A new case must keep to that.
  const Case cases[] = {
      {"*R", "*R,A8\r"},
      {"/C 2", "/C 2,F0\r"},
      {"*SJ000000", "*SJ000000,13\r"},
      {"*Q", "*Q\r"},
      {"*ST3", "*ST3\r"},
      {"Ea", "Ea\r"},
      {"*TBON", "*TBON\r"},
      {"*JH+00V+00", "*JH+00V+00,54\r"},
      {"*DHA0900000VA0900000", "*DHA0900000VA0900000,6C\r"},
      {"L/B 0,0", "L/B 0,0,95\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mirelo::Frame(c.command), c.bytes) << c.command;
    // The peer's own reading of the rule agrees.
    EXPECT_EQ(MireloPeer::CarriesChecksum(c.command),
              c.bytes.find(',') != std::string::npos || c.bytes[0] == 'L')
        << c.command;
  }
}

TEST(MireloFrames, ByteSumCountsBytesAsSignedAndKeepsTheLowEightBits)
{
  // 0xFF counts as -1: "A" (65) + 0xFF gives 64.
  EXPECT_EQ(mirelo::ByteSum(std::string("A\xff")), "40");
  // The trailing comma is part of the sum: 47 + 67 + 32 + 50 + 44 = 240, or F0. Without it the
  // result would be C4.
  EXPECT_EQ(mirelo::ByteSum("/C 2,"), "F0");
  // The result is two digits wide even for a sum of zero, so the length of a frame's tail does not
  // depend on the sum.
  EXPECT_EQ(mirelo::ByteSum(""), "00");
  // A long command wraps past 256 more than once.
  EXPECT_EQ(mirelo::ByteSum(std::string(10, 'z')), MireloPeer::Sum(std::string(10, 'z')));
}

TEST(MireloAngles, FormatTable)
{
  struct Case {
    double degrees;
    // Chooses the layout. In degrees, 0 packs degrees, minutes and seconds into seven digits, 1
    // pads the degrees of the dotted form to three digits and 4 leaves them unpadded. In gon and
    // mil the cases show the number of decimals changing with it.
    int kind;
    // The unit written: 0 is degrees, minutes and seconds, 1 is gon and 2 is mil. 123.5 degrees in
    // code 0 is 123 degrees 30 minutes 00 seconds, hence "1233000".
    int code;
    const char* text;
  };
  const Case cases[] = {
      {90.0, 0, 0, "0900000"},
      {90.0, 4, 0, "90.0000"},
      {90.0, 1, 0, "090.0000"},
      {123.5, 0, 0, "1233000"},
      {-90.0, 0, 0, "2700000"},       // normalised
      {359.9999999, 0, 0, "3595959"}, // whole seconds: the fraction is dropped
      {45.0, 4, 1, "50.0000"},        // gon
      {45.0, 0, 1, "50"},
      {90.0, 2, 2, "1600.00"},  // mil
      {90.0, 9, 1, "100.0000"}, // kinds above 4 print as 4
  };
  for (const Case& c : cases)
    EXPECT_EQ(mirelo::FormatAngle(c.degrees * kMireloDeg, c.kind, c.code), c.text)
        << c.degrees << " " << c.kind;
}

// An angle a hair below a full turn rounds, at the command's last digit, to the turn itself: that
// is north again and goes as 0, as the angle brought into one turn does.
TEST(MireloAngles, FormatJustBelowAFullTurnIsZero)
{
  struct Case {
    double degrees;
    int kind;
    int code;
    const char* text;
  };
  // The factors 0.9 and 0.05625 (360 / 6400) turn gon and mil into degrees. 399.99996 gon at four
  // decimals would print as 400.0000, so it goes as 0.0000, while 399.99994 rounds down to
  // 399.9999. In code 0 the seconds are cut, yet 1e-13 degrees below the turn must give zero
  // although 1e-7 below it gives 3595959 in FormatTable; a change to the cutting has to keep both.
  const Case cases[] = {
      {399.99996 * 0.9, 4, 1, "0.0000"}, // gon
      {399.6 * 0.9, 0, 1, "0"},
      {399.996 * 0.9, 2, 1, "0.00"},
      {6399.996 * 0.05625, 2, 2, "0.00"}, // mil
      {360.0 - 1e-13, 0, 0, "0000000"},
      {360.0 - 1e-13, 4, 0, "0.0000"},
      // Just short of the rounding, the angle keeps its digits.
      {399.99994 * 0.9, 4, 1, "399.9999"},
      {6399.994 * 0.05625, 2, 2, "6399.99"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mirelo::FormatAngle(c.degrees * kMireloDeg, c.kind, c.code), c.text)
        << c.degrees << " " << c.kind;
}

// In code 0 the digits after the point are minutes and seconds, not a decimal fraction: "90.3000"
// is 90 degrees 30 minutes, so 90.5. A minus sign covers the minutes too, which makes "-5.3000"
// -5.5 and not -4.5.
TEST(MireloAngles, ParseTable)
{
  struct Case {
    const char* text;
    int code;
    double degrees;
  };
  // Code 2 is read as decimal degrees here, whereas FormatAngle writes mil for the same number. An
  // unknown code and a text that is no number both give 0, so the result alone does not tell a
  // failure from a true zero angle.
  const Case cases[] = {
      {"90.3000", 0, 90.5},
      {"123.4530", 0, 123.0 + 45.0 / 60 + 30.0 / 3600},
      {"10.0030", 0, 10.0 + 30.0 / 3600},
      {"10.000105", 0, 10.0 + 1.05 / 3600}, // further digits are a fraction of a second
      {"-5.3000", 0, -5.5},
      {"50.0000", 1, 45.0},
      {"45.25", 2, 45.25},
      {"45", 7, 0.0},
      {"junk", 0, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(mirelo::ParseAngle(c.text, c.code), c.degrees * kMireloDeg, 1e-9) << c.text;
  // The peer's angle texts read back as what it measured.
  for (int code : {0, 1, 2})
    EXPECT_NEAR(mirelo::ParseAngle(MireloPeer::Angle(1.2345, code), code), 1.2345, 1e-4) << code;
}

// The constant comes in metres and goes out as signed whole millimetres with at least two digits,
// cut toward zero: -0.0305 becomes -30.
TEST(MireloCommands, PrismConstantTable)
{
  struct Case {
    double constant;
    // Empty when the constant is refused and there is nothing to send.
    std::optional<std::string> text;
  };
  // -0.0991 would cut to an acceptable -99 but is refused, so the range is checked before the cut.
  // NaN needs its own case because all ordered comparisons with it are false: a check that asks
  // just for too large or too small would let it through.
  const Case cases[] = {
      {0.099, "/B ,,,+99,,,,,,,,"}, {-0.0305, "/B ,,,-30,,,,,,,,"},
      {0.0, "/B ,,,+00,,,,,,,,"},   {-0.099, "/B ,,,-99,,,,,,,,"},
      {0.1, std::nullopt},          {-0.0991, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mirelo::PrismConstantCommand(c.constant), c.text) << c.constant;
}

TEST(MireloCommands, ReflectorTypeTable)
{
  struct Case {
    int type;
    // 2e-308 marks a value that was not given. It leaves the field empty, which differs from
    // sending a constant of 0.
    double constant;
    const char* text;
  };
  const Case cases[] = {
      {1, 0.03, "*/PG 1,,34"},                                  // no constant for a type 1 ...
      {2, 0.03, "*/PG 2,,34"},                                  // ... nor a type 2
      {0, 0.0305, "*/PG 0,30,34"},                              // whole millimetres, toward zero
      {0, -0.0305, "*/PG 0,-30,34"}, {7, 0.01, "*/PG 3,10,34"}, // an unknown type goes as 3
      {4, 2e-308, "*/PG 4,,34"},                                // no constant given
  };
  for (const Case& c : cases)
    EXPECT_EQ(mirelo::ReflectorTypeCommand(c.type, c.constant), c.text) << c.type;
  // The comma that Frame puts before the sum is added to a text that already has commas, and it is
  // counted in the sum as well.
  EXPECT_EQ(mirelo::Frame("*/PG 1,,34"), "*/PG 1,,34," + MireloPeer::Sum("*/PG 1,,34,") + "\r");
}

TEST(MireloCommands, HeightsStationUnitsAndWindow)
{
  // With neither height given there is no command at all; with one given, the other's field stays
  // empty but its comma remains, so the positions hold.
  EXPECT_EQ(mirelo::InstrumentHeightCommand(2e-308, 2e-308, false), std::nullopt);
  EXPECT_EQ(mirelo::InstrumentHeightCommand(2e-308, 1.8, false), "/De ,1.800,,");
  EXPECT_EQ(mirelo::InstrumentHeightCommand(1.5, 2e-308, false), "/De 1.500,,,");
  EXPECT_EQ(mirelo::InstrumentHeightCommand(1.5, 1.8, false), "/De 1.500,1.800,,");
  // One US survey foot in metres, so the feet flag must turn it into 1.000.
  EXPECT_EQ(mirelo::InstrumentHeightCommand(0.3048006096012192, 2e-308, true), "/De 1.000,,,");
  EXPECT_EQ(mirelo::StationCommand(1000, 2000, 100, false, false), "/Da 1000.000,2000.000,100.000");
  // The first flag swaps the first two coordinates to put east first; the elevation keeps its
  // place.
  EXPECT_EQ(mirelo::StationCommand(1000, 2000, 100, true, false), "/Da 2000.000,1000.000,100.000");
  // The arguments land in the first, fifth, seventh and tenth fields. The two calls give each
  // argument a different value, so one that is ignored or fixed shows up.
  EXPECT_EQ(mirelo::UnitsCommand(1, 1, 0, true), "/B 1,,,,1,,0,,0,1,");
  EXPECT_EQ(mirelo::UnitsCommand(0, 2, 1, false), "/B 0,,,,2,,1,,0,0,");
  // 30 x 20 degrees in gon: 20 steps of 1.5 degrees make 33.3333 gon; 13 steps make 19.5 degrees.
  EXPECT_EQ(mirelo::SearchWindowCommand(15 * kMireloDeg, 15 * kMireloDeg, 10 * kMireloDeg, 10 * kMireloDeg,
                                        true, false, 1),
            "*/PA 1,1,33.3333,19.5000");
  // The first flag is written as 1 or 2. The second is written inverted, true as 0, which matches
  // ReadWindowReply turning a 0 into autoPointing.
  EXPECT_EQ(mirelo::SearchWindowCommand(15 * kMireloDeg, 15 * kMireloDeg, 10 * kMireloDeg, 10 * kMireloDeg,
                                        false, true, 0),
            "*/PA 2,0,30.0000,19.5000");
  EXPECT_EQ(mirelo::SearchWindowCommand(45 * kMireloDeg, 45 * kMireloDeg, 0, 0, true, true, 2),
            "*/PA 1,0,1600.0000,0.0000");
}

// The fields after the status number and battery are horizontal angle, vertical angle and
// distance. A reading comes back even when it holds an error or no angles; its flags tell which
// values may be used.
TEST(MireloReplies, StLines)
{
  struct Case {
    std::string line;
    int code;
    bool feet;
    int number;
    int battery;
    DWORD flags;
    // Set by E115 in an angle or in the distance, but not by E200: other error codes drop the
    // value without reporting a tilt.
    bool tilt;
  };
  const DWORD all = TS_DISTANCE_VALID | TS_ANGLES_VALID;
  const Case cases[] = {
      {"*ST3 1,85,123.4530,90.1500,25.345", 0, false, 1, 85, all, false},
      {"*ST3 3,9,123.4530,90.1500,", 0, false, 3, 9, TS_ANGLES_VALID, false},
      {"*ST3 2,,123.4530,90.1500,25.345", 0, false, 2, 100, all, false}, // missing battery: 100
      {"*ST3 1,50,E115,90.1500,25.345", 0, false, 1, 50, 0, true},       // an error ends the reading
      {"*ST3 1,50,123.4530,90.1500,E115", 0, false, 1, 50, TS_ANGLES_VALID, true},
      {"*ST3 1,50,123.4530,90.1500,E200", 0, false, 1, 50, TS_ANGLES_VALID, false},
      {"*ST2 0,50,137.2000,100.0000,82.021", 1, true, 0, 50, all, false},
      {"*ST1 5,70", 0, false, 5, 70, 0, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    const auto r = mirelo::ReadStLine(c.line, c.code, c.feet);
    // Ends the test before an empty result could be dereferenced below.
    ASSERT_TRUE(r) << c.line;
    EXPECT_EQ(r->statusNumber, c.number) << c.line;
    EXPECT_EQ(r->battery, c.battery) << c.line;
    EXPECT_EQ(r->m.flags, c.flags) << c.line;
    EXPECT_EQ(r->tiltError, c.tilt) << c.line;
    MireloSeed("mirelotrackingline", "st_" + std::to_string(i++), c.line);
  }
  // The table checks flags but no values, so one of its lines is read again: 137.2 gon, and 82.021
  // feet which make about 25 metres. The table has already shown that this line gives a reading.
  const auto gon = mirelo::ReadStLine("*ST2 0,50,137.2000,100.0000,82.021", 1, true);
  EXPECT_NEAR(gon->m.horizontalAngle, 137.2 * kMireloPi / 200, 1e-12);
  EXPECT_NEAR(gon->m.slopeDistance, 82.021 * 0.3048006096012192, 1e-9);
  EXPECT_FALSE(mirelo::ReadStLine("*ST", 0, false));
  EXPECT_FALSE(mirelo::ReadStLine("XST3 1,2,3,4,5", 0, false));
}

TEST(MireloReplies, StatusNumbers)
{
  struct Case {
    int number;
    int tracking;
    int angleRead; // with 'x' before
  };
  // The results are characters except for number 0, which gives the value 0 and not '0'. Number 9
  // stands for the unknown ones and behaves like 1: tracking reports '1', while an angle read
  // keeps the status it had before.
  const Case cases[] = {{0, 0, 0},     {1, '1', 'x'}, {2, '0', '0'}, {3, '3', '3'},
                        {4, '3', '3'}, {5, '1', '1'}, {9, '1', 'x'}};
  for (const Case& c : cases) {
    EXPECT_EQ(mirelo::TrackingStatus(c.number), c.tracking) << c.number;
    EXPECT_EQ(mirelo::AngleReadStatus(c.number, 'x'), c.angleRead) << c.number;
  }
}

TEST(MireloReplies, EaReplies)
{
  // The order is the reverse of an *ST line: distance, vertical angle, horizontal angle. The two
  // digits after "Ea" give the units, so unlike ReadStLine this reader takes none from its caller.
  const std::string full = "Ea 00,0,0.000,0,25.345,90.1500,123.4530";
  const auto r = mirelo::ReadEaReply(full);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->m.flags, TS_DISTANCE_VALID | TS_ANGLES_VALID);
  EXPECT_NEAR(r->m.slopeDistance, 25.345, 1e-12);
  EXPECT_NEAR(r->m.verticalAngle, (90.25) * kMireloDeg, 1e-12);
  // Feet and gon from the two digits.
  const auto feet = mirelo::ReadEaReply("Ea 11,0,0.000,0,100.000,100.0000,50.0000");
  ASSERT_TRUE(feet);
  EXPECT_NEAR(feet->m.slopeDistance, 30.48006096012192, 1e-9);
  EXPECT_NEAR(feet->m.horizontalAngle, kMireloPi / 4, 1e-12);
  // An error in the distance skips only the distance; one in an angle ends the reading.
  const auto noDistance = mirelo::ReadEaReply("Ea 00,0,0.000,0,E116,90.1500,123.4530");
  ASSERT_TRUE(noDistance);
  EXPECT_EQ(noDistance->m.flags, TS_ANGLES_VALID);
  EXPECT_TRUE(noDistance->tiltError);
  // The distance comes before the angles and survives the error. The readable horizontal angle
  // after E114 is not reported, since the one angle flag stands for both.
  const auto noAngles = mirelo::ReadEaReply("Ea 00,0,0.000,0,25.345,E114,123.4530");
  ASSERT_TRUE(noAngles);
  EXPECT_EQ(noAngles->m.flags, TS_DISTANCE_VALID);
  EXPECT_TRUE(noAngles->tiltError);
  EXPECT_FALSE(mirelo::ReadEaReply("Ea 00,0,0.000,0,25.345")); // shorter than 30
  EXPECT_FALSE(mirelo::ReadEaReply("Eb 00,0,0.000,0,25.345,90.1500,123.4530"));
  MireloSeed("mirelotrackingline", "ea_full", full);
  MireloSeed("mirelotrackingline", "ea_error", "Ea 00,0,0.000,0,E116,90.1500,123.4530");
}

// These messages have fixed widths and no separators between the values, so a field is found by
// its position alone. The distance is in whole millimetres: "25345" is 25.345 metres.
TEST(MireloReplies, AngleMessages)
{
  //           '<' V(7)     H(8)      D(5)  six single    three
  const std::string thirty = std::string("<") + "90.1500" + "123.4530" + "25345" + "xxx3r*" + ",AB";
  const std::string twentyFive = std::string("<") + "90.1500" + "123.4530" + "25345" + "x" + ",AB";
  // Guards the test's own strings: the length selects the layout, and a miscounted one would be
  // refused for the wrong reason.
  ASSERT_EQ(thirty.size(), 30u);
  ASSERT_EQ(twentyFive.size(), 25u);
  const auto full = mirelo::ReadAngleMessage(thirty, 0);
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->full);
  // The fourth, fifth and sixth of the six single characters are the status, the face and the
  // target. The 25-byte form has no room for them, which is why it is not full.
  EXPECT_EQ(full->trackingStatus, '3');
  EXPECT_EQ(full->face, 'r');
  EXPECT_EQ(full->target, '*');
  EXPECT_NEAR(full->m.slopeDistance, 25.345, 1e-12);
  EXPECT_NEAR(full->m.horizontalAngle, (123 + 45.0 / 60 + 30.0 / 3600) * kMireloDeg, 1e-12);
  EXPECT_EQ(full->m.flags, TS_DISTANCE_VALID | TS_ANGLES_VALID | TS_STATUS_VALID);
  const auto short25 = mirelo::ReadAngleMessage(twentyFive, 0);
  ASSERT_TRUE(short25);
  EXPECT_FALSE(short25->full);
  // This text has the right length of 30, so it is the unreadable vertical angle that gets it
  // refused.
  EXPECT_FALSE(
      mirelo::ReadAngleMessage(std::string("<") + "9x.1500" + "123.4530" + "25345" + "xx3r*x,AB", 0));
  EXPECT_FALSE(mirelo::ReadAngleMessage(thirty.substr(0, 29), 0));
  // A blank angle in a message of the right 25 bytes is refused too, rather than read as 0.
  EXPECT_FALSE(mirelo::ReadAngleMessage(std::string("<") + "       " + "123.4530" + "25345" + "x,AB", 0));
  MireloSeed("mireloanglemessage", "thirty", thirty);
  MireloSeed("mireloanglemessage", "twentyfive", twentyFive);
}

TEST(MireloReplies, UnitsStationHeightsReflectorWindow)
{
  const auto units = mirelo::ReadUnitsReply("B  1,,,,1,,,,,,0");
  ASSERT_TRUE(units);
  EXPECT_TRUE(units->feet);
  EXPECT_EQ(units->angleCode, 1);
  EXPECT_FALSE(units->eastFirst);
  const auto missing = mirelo::ReadUnitsReply("B  0,,");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->angleCode, 2); // a missing angle field counts as 2 ...
  EXPECT_TRUE(missing->eastFirst);  // ... and a missing order as east first
  // An angle code out of range is treated like a missing one.
  EXPECT_EQ(mirelo::ReadUnitsReply("B  0,,,,5")->angleCode, 2);
  EXPECT_FALSE(mirelo::ReadUnitsReply("X 0,,,,1"));
  EXPECT_FALSE(mirelo::ReadUnitsReply(""));

  // The reader is given neither units nor coordinate order, so a, b and c are the fields as sent.
  // Changing feet to metres and putting north first is left to the caller, which needs the units
  // reply for it.
  const auto station = mirelo::ReadStationReply("Da 1000.5,2000.25,99.125");
  ASSERT_TRUE(station);
  EXPECT_DOUBLE_EQ(station->a, 1000.5);
  EXPECT_DOUBLE_EQ(station->b, 2000.25);
  EXPECT_DOUBLE_EQ(station->c, 99.125);
  EXPECT_FALSE(mirelo::ReadStationReply("Da 1000.5,2000.25"));
  EXPECT_FALSE(mirelo::ReadStationReply("Db 1,2,3"));
  // The first two fields are the heights; the rest of the reply is ignored.
  const auto heights = mirelo::ReadHeightReply("De 1.5,2.25,0,0,0");
  ASSERT_TRUE(heights);
  EXPECT_DOUBLE_EQ(heights->a, 1.5);
  EXPECT_DOUBLE_EQ(heights->b, 2.25);
  EXPECT_FALSE(mirelo::ReadHeightReply("Dx 1.5"));

  const auto reflector = mirelo::ReadReflectorReply("*PG 4,-30,0");
  ASSERT_TRUE(reflector);
  EXPECT_EQ(reflector->type, 4);
  EXPECT_EQ(reflector->constantMillimetres, -30);
  EXPECT_FALSE(mirelo::ReadReflectorReply("*PG 5,0,0")); // a type above 4
  EXPECT_FALSE(mirelo::ReadReflectorReply("*PG -1,0,0"));
  EXPECT_FALSE(mirelo::ReadReflectorReply("*PG"));

  // The reply gives the full width and height while the result holds halves: 60 degrees become 30
  // and 40 become 20. The angle code 2 makes ReadWindowReply take them as decimal degrees.
  const auto window = mirelo::ReadWindowReply("*PA 1,0,60.0000,40.0000", 2);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->pattern, 1);
  EXPECT_TRUE(window->autoPointing);
  EXPECT_NEAR(window->halfWidth, 30 * kMireloDeg, 1e-12);
  EXPECT_NEAR(window->halfHeight, 20 * kMireloDeg, 1e-12);
  EXPECT_FALSE(mirelo::ReadWindowReply("*PA 1,", 0));
  EXPECT_FALSE(mirelo::ReadWindowReply("*PB 1,0,60.0000,40.0000", 0));

  // Refused replies are left as seeds next to good ones, so the fuzz target starts from both
  // outcomes.
  const char* const seeds[] = {"B  1,,,,1,,,,,,0",       "B  0,,",      "Da 1000.5,2000.25,99.125",
                               "De 1.5,2.25,0,0,0",      "*PG 4,-30,0", "*PG 5,0,0",
                               "*PA 1,0,60.0000,40.0000"};
  int i = 0;
  for (const char* s : seeds)
    MireloSeed("mirelosetupreply", "reply_" + std::to_string(i++), s);
}

TEST(MireloFrames, ALoneAcknowledgementIsAWholeMessageAndOtherwiseWaitsForCR)
{
  const std::string lone = std::string(1, mirelo::kACK) + std::string(1, mirelo::kNAK);
  tsformat::MessageSplitter splitter(std::string(1, mirelo::kCR));
  // Add reports whether the message is complete. A lone ACK is not complete by itself, since its
  // CR may still follow; EndIfLone is the separate step that closes it.
  EXPECT_FALSE(splitter.Add(mirelo::kACK));
  ASSERT_TRUE(splitter.EndIfLone(lone));
  EXPECT_EQ(splitter.Message(), std::string(1, mirelo::kACK));
  // Inside a line the byte waits for the line's end.
  for (char c : std::string("OK"))
    EXPECT_FALSE(splitter.Add(c));
  EXPECT_FALSE(splitter.Add(mirelo::kNAK));
  EXPECT_FALSE(splitter.EndIfLone(lone));
  EXPECT_TRUE(splitter.Add(mirelo::kCR));
  // The message keeps both the NAK byte (0x15) and the closing CR. It holds nothing of the earlier
  // ACK, so a finished message is cleared when the next byte is added.
  EXPECT_EQ(splitter.Message(), "OK\x15\r");
  // Without lone bytes nothing ends early.
  EXPECT_FALSE(splitter.Add(mirelo::kACK));
  EXPECT_FALSE(splitter.EndIfLone(""));
}
