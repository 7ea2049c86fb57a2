// The text formats of the total-station link as golden tables: frames, acknowledgement patterns,
// angle and distance numbers, the commands made of numbers, every fixed-width reply reader and
// the message splitter; each table also leaves its inputs as seeds for the message fuzz target.
#include "dovrel/totalstation/TotalStationFormats.h"

#include "dovrel/tests/support/totalstation/TotalStationPeer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace tsformat;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

double Dms(int d, int m, double s)
{
  return (d + m / 60.0 + s / 3600.0) * kDeg;
}

double Gon(double g)
{
  return g * kPi / 200.0;
}

void Seed(const std::string& name, const std::string& bytes)
{
  testsupport::LeaveFuzzSeed("totalstationmessage", name, bytes);
}

} // namespace

TEST(TotalStationFrames, GoldenBytes)
{
  struct Case {
    const char* text;
    bool checksum;
    WORD terminators;
    std::string bytes;
  };
  const Case cases[] = {
      {"Z10", true, kTerminateCR | kTerminateLF, std::string("Z10091\x03\r\n")},
      {"Z10", true, 0, std::string("Z10091\x03")},
      {"ACK", true, 0, std::string("ACK073\x03")},
      {"N", true, kTerminateLF, std::string("N078\x03\n")},
      {"Z10", false, kTerminateCR, std::string("Z10\x03\r")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Frame(c.text, c.checksum, c.terminators), c.bytes) << c.text;
    Seed(std::string("frame_") + c.text, c.bytes);
  }
}

TEST(TotalStationFrames, AcknowledgementPatterns)
{
  const std::string etx(1, kETX);
  EXPECT_EQ(AckPattern(kACK, 6, etx), std::string("\x06" "006\x03"));
  EXPECT_EQ(AckPattern(kNAK, 21, etx), std::string("\x15" "021\x03"));
  // A value of 0 makes the pattern the lead byte alone.
  EXPECT_EQ(AckPattern(kACK, 0, etx), std::string("\x06"));
  EXPECT_EQ(Checksum("Z10"), "091");
  EXPECT_EQ(Checksum(""), "000");
}

TEST(TotalStationNumbers, FormatAngle)
{
  struct Case {
    double angle;
    int precision;
    bool sign;
    int unit;
    const char* text;
  };
  const Case cases[] = {
      {Dms(123, 45, 30), 0, true, 0, "+1234530"},
      {Dms(123, 45, 30), 1, true, 0, "+12345300"},
      {Dms(123, 45, 30), 2, false, 0, "123453000"},
      {-Dms(10, 30, 15), 0, true, 0, "-0103015"},
      {Gon(123.4567), 0, true, 1, "+1234567"},
      {Gon(123.4567), 1, false, 1, "12345670"},
      {Gon(100.0), 2, false, 1, "100000000"},
      {kPi, 0, false, 2, "32000000"},
      // Precision outside 0-2, or an unknown unit: the sign alone.
      {Dms(1, 0, 0), 3, true, 0, "+"},
      {Dms(1, 0, 0), 0, false, 7, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAngle(c.angle, c.precision, c.sign, c.unit), c.text) << c.text;
}

// A whole degree made of radians can come back a hair short of its degree (30 degrees as
// 29.999999999999996): its seconds round up to a whole minute of sixty, which is the next degree.
TEST(TotalStationNumbers, FormatAngleOfAWholeDegreeCarriesIntoTheDegree)
{
  struct Case {
    double degrees;
    int precision;
    bool sign;
    const char* text;
  };
  const Case cases[] = {
      {30.0, 0, false, "0300000"},    {60.0, 0, true, "+0600000"},  {11.0, 1, false, "01100000"},
      {120.0, 2, false, "120000000"}, {-15.0, 0, true, "-0150000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAngle(c.degrees * kDeg, c.precision, c.sign, 0), c.text) << c.degrees;
}

// An angle a hair below a full turn rounds, at the instrument's last digit, to the turn itself:
// that is north again and goes as 0, since no field holds 400 gon, 6400 mil or 360 degrees.
TEST(TotalStationNumbers, FormatAngleJustBelowAFullTurnIsZero)
{
  struct Case {
    double angle;
    int precision;
    bool sign;
    int unit;
    const char* text;
  };
  const Case cases[] = {
      {Gon(399.99996), 0, false, 1, "0000000"},
      {Gon(399.99996), 0, true, 1, "+0000000"},
      {Gon(399.999996), 1, false, 1, "00000000"},
      {Gon(399.9999996), 2, false, 1, "000000000"},
      {-Gon(399.99996), 0, true, 1, "-0000000"},
      {2 * kPi - 1e-10, 0, false, 2, "00000000"},
      {2 * kPi - 1e-15, 0, false, 0, "0000000"},
      // Just short of the rounding, the angle keeps its digits.
      {Gon(399.99994), 0, false, 1, "3999999"},
      {Gon(399.999994), 1, false, 1, "39999999"},
      {Dms(359, 59, 59.9), 0, false, 0, "3595959"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAngle(c.angle, c.precision, c.sign, c.unit), c.text) << c.text;
}

TEST(TotalStationNumbers, FormatDist)
{
  struct Case {
    double metres;
    int width;
    int scale;
    int unit;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {1234.5678, 11, 10000, 0, "+0012345678"},
      {-1.5, 11, 10000, 0, "-0000015000"},
      {1.5, 8, 10000, 0, "+0015000"},
      {TS_FOOT * 10.0, 11, 10000, 1, "+0000100000"},
      // Feet and inches: 10 ft 6 in is feet x 10000 + inches x scale / 100.
      {TS_FOOT * 10.5, 11, 10000, 3, "+0000100600"},
      // A number wider than its field would reach the instrument cut to another, shorter
      // distance: it gives nothing. The widest that fits stays.
      {123456789.0, 11, 10000, 0, std::nullopt},
      {5431234.5678, 11, 10000, 0, std::nullopt},
      {999999.9999, 11, 10000, 0, "+9999999999"},
      {-999999.9999, 11, 10000, 0, "-9999999999"},
      {-1000000.0, 11, 10000, 0, std::nullopt},
      {999.9999, 8, 10000, 0, "+9999999"},
      {1000.0, 8, 10000, 0, std::nullopt},
      {TS_FOOT * 1000000.0, 11, 10000, 1, std::nullopt},
      {1.2345, 0x7fffffff, 1000, 0, "1.234"},
      {1.2345, 0x7fffffff, 10000, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDist(c.metres, c.width, c.scale, c.unit), c.text) << c.metres;
}

// In feet and inches, inches that round up to twelve are the next foot: 10 ft 11.999 in is sent
// as 11 ft 0 in, never as 10 ft 12 in.
TEST(TotalStationNumbers, FormatDistInFeetAndInchesCarriesTwelveInchesIntoTheFoot)
{
  struct Case {
    double feet, inches;
    int width, scale;
    const char* text;
  };
  const Case cases[] = {
      {10.0, 11.999, 11, 10000, "+0000110000"}, {-10.0, -11.999, 11, 10000, "-0000110000"},
      {0.0, 11.9996, 8, 10000, "+0010000"},     {3.0, 11.96, 11, 1000, "+0000040000"},
      {10.0, 11.994, 11, 10000, "+0000101199"}, {-2.0, -6.0, 11, 10000, "-0000020600"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDist(TS_FOOT * (c.feet + c.inches / 12.0), c.width, c.scale, 3).value_or(""),
              std::string(c.text));
}

TEST(TotalStationNumbers, ParseAngleAndUnitCharacters)
{
  EXPECT_NEAR(ParseAngle("1234530", 0), Dms(123, 45, 30), 1e-12);
  EXPECT_NEAR(ParseAngle("1234567", 1), Gon(123.4567), 1e-12);
  EXPECT_NEAR(ParseAngle("-0103015", 0), -Dms(10, 30, 15), 1e-12);
  EXPECT_EQ(ParseAngle("1234567", 2), 0.0);
  EXPECT_EQ(ParseAngle("", 0), 0.0);
  EXPECT_EQ(AngleCharacter(0), 'd');
  EXPECT_EQ(AngleCharacter(1), 'g');
  EXPECT_EQ(AngleCharacter(2), 'm');
  EXPECT_EQ(AngleCharacter(5), ' ');
  EXPECT_EQ(DistanceCharacter(0), 'm');
  EXPECT_EQ(DistanceCharacter(1), 'f');
  EXPECT_EQ(DistanceCharacter(3), 'f');
  EXPECT_EQ(AngleCharToEnum('g'), 1);
  EXPECT_EQ(AngleCharToEnum('m'), 1);
  EXPECT_EQ(AngleCharToEnum('d'), 0);
}

TEST(TotalStationCommands, NumbersMadeIntoCommands)
{
  EXPECT_EQ(StakeoutCommand(Dms(10, 30, 15.5)), "J-0103015d");
  EXPECT_EQ(StakeoutCommand(-Dms(10, 30, 15.5)), "J+0103015d");
  EXPECT_EQ(PrismConstantCommand(0.099), "PMS+990");
  EXPECT_EQ(PrismConstantCommand(-0.0305), "PMS-305");
  EXPECT_EQ(PrismConstantCommand(0.0), "PMS+000");
  EXPECT_EQ(PrismConstantCommand(0.1), std::nullopt);
  EXPECT_EQ(PrismConstantCommand(-0.1), std::nullopt);
  EXPECT_EQ(SearchRangeCommand(TS_SEARCH_SPIRAL, 20.4 * kDeg, 45.6 * kDeg), "ZSE************00020004600200046*d");
  EXPECT_EQ(SearchRangeCommand(TS_SEARCH_OTHER, 20.6 * kDeg, 10.0 * kDeg), "ZSE************10021001000210010*d");
}

// The whole seconds of a stake-out direction are those of the angle: one made of radians a hair
// short of its second (30 degrees as 29.999999999999996) is not sent a second short.
TEST(TotalStationCommands, StakeoutOfWholeSecondsKeepsTheirLastSecond)
{
  struct Case {
    double angle;
    const char* text;
  };
  const Case cases[] = {
      {30.0 * kDeg, "J-0300000d"},   {60.0 * kDeg, "J-0600000d"},     {-120.0 * kDeg, "J+1200000d"},
      {Dms(44, 0, 0), "J-0440000d"}, {Dms(10, 30, 15), "J-0103015d"}, {Dms(10, 30, 15.99), "J-0103015d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StakeoutCommand(c.angle), c.text) << c.text;
}

// A constant of whole tenths of a millimetre is sent as those tenths, though the metres it is
// typed or stored in come back a hair short of them (0.043 m x 10000 is 429.99999999999994).
TEST(TotalStationCommands, PrismConstantKeepsItsLastTenth)
{
  struct Case {
    double constant;
    const char* text;
  };
  const Case cases[] = {
      {0.043, "PMS+430"},   {-0.051, "PMS-510"},  {0.0113, "PMS+113"},
      {-0.0029, "PMS-029"}, {0.03055, "PMS+305"}, {-0.03059, "PMS-305"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrismConstantCommand(c.constant).value_or(""), std::string(c.text)) << c.constant;
}

TEST(TotalStationCommands, FullSettings)
{
  struct Case {
    double right, down;
    int speed;
    bool spiral;
    const char* text;
  };
  const Case cases[] = {
      {45 * kDeg, 20 * kDeg, 1, true, "ZSE11+21*100051000200045002000452d"},
      // Ranges capped at 180 and 90 degrees, negative ones sent as 0; the speed capped at 1.
      {200 * kDeg, 95 * kDeg, 3, false, "ZSE11+21*100051100900180009001802d"},
      {-5 * kDeg, -5 * kDeg, 0, true, "ZSE11+21*000051000000000000000002d"},
  };
  for (const Case& c : cases) {
    const std::string text = FullSettingsCommand(true, 1, true, TS_TILT_DUAL, 0, c.speed, 5, true, c.spiral,
                                                 c.right, c.down, 2, 'd');
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 34u);
  }
}

TEST(TotalStationReplies, StationSetup)
{
  TotalStationPeer::Setup setup;
  setup.angle = 10.0; // gon, read with the maker's divisor
  setup.angleScale = 100000;
  setup.angleUnit = 'g';
  setup.northing = 1000.0;
  setup.easting = -2000.0;
  setup.elevation = 100.0;
  setup.distanceUnit = 'f';
  setup.instrumentHeight = 1.5;
  setup.secondHeight = 0.25;
  testsupport::PtyLine line;
  TotalStationPeer peer(line);
  peer.SetSetup(setup);
  const std::string reply = peer.StationSetupLine();
  ASSERT_EQ(reply.size(), 74u);
  Seed("station_setup", "xx" + reply + "000\x03");
  const auto s = ParseStationSetup("xx" + reply, 100000.0);
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->angle, kPi / 20.0, 1e-12);
  EXPECT_EQ(s->angleUnit, 'g');
  // Feet scale the coordinates, never the heights.
  EXPECT_NEAR(s->northing, 1000.0 * TS_FOOT, 1e-9);
  EXPECT_NEAR(s->easting, -2000.0 * TS_FOOT, 1e-9);
  EXPECT_NEAR(s->elevation, 100.0 * TS_FOOT, 1e-9);
  EXPECT_DOUBLE_EQ(s->instrumentHeight, 1.5);
  EXPECT_DOUBLE_EQ(s->secondHeight, 0.25);
  // The generic divisor reads the same field ten times larger.
  EXPECT_NEAR(ParseStationSetup(reply, 10000.0)->angle, kPi / 2.0, 1e-12);
  EXPECT_FALSE(ParseStationSetup(reply.substr(0, 73), 100000.0));
  EXPECT_FALSE(ParseStationSetup(reply + "0", 100000.0));
  EXPECT_FALSE(ParseStationSetup("no set-up here", 100000.0));
  // A coordinate that reads but measures nothing (not a number, infinite) refuses the reply.
  for (size_t at : {11u, 22u, 33u})
    for (const char* absurd : {"        nan", "        inf", "  -infinity", "      1e400"}) {
      std::string bad = reply;
      bad.replace(at, 11, absurd);
      EXPECT_FALSE(ParseStationSetup(bad, 100000.0)) << at << absurd;
    }
}

TEST(TotalStationReplies, MeasurementLayouts)
{
  testsupport::PtyLine line;
  TotalStationPeer peer(line);
  TotalStationPeer::Target t;
  t.horizontal = Dms(45, 10, 20);
  t.vertical = Dms(88, 30, 0);
  t.distance = 37.125;
  t.status = '1';
  t.face = 'l';
  t.target = 't';
  t.battery = '3';
  struct Case {
    TotalStationPeer::Model model;
    bool distance;
    size_t length;
    bool robotic;
  };
  const Case cases[] = {
      {TotalStationPeer::Model::Conventional, true, 45, false},
      {TotalStationPeer::Model::Conventional, false, 45, false},
      {TotalStationPeer::Model::Robotic, true, 50, true},
      {TotalStationPeer::Model::Robotic, false, 50, true},
      {TotalStationPeer::Model::RoboticFine, true, 59, true},
      {TotalStationPeer::Model::RoboticFine, false, 59, true},
  };
  for (const Case& c : cases) {
    t.hasDistance = c.distance;
    peer.SetModel(c.model);
    peer.SetTarget(t);
    const std::string reply = peer.DistanceReply();
    ASSERT_EQ(reply.size(), c.length);
    Seed("measurement_" + std::to_string(c.length) + (c.distance ? "" : "_star"), reply + "000\x03");
    const auto p = c.robotic ? ParseRoboticMeasurement(reply) : ParseConventionalMeasurement(reply);
    ASSERT_TRUE(p) << reply;
    EXPECT_NEAR(p->m.horizontalAngle, t.horizontal, 1e-9) << reply;
    EXPECT_NEAR(p->m.verticalAngle, t.vertical, 1e-9) << reply;
    EXPECT_EQ(p->m.HasDistance(), c.distance) << reply;
    if (c.distance) {
      EXPECT_NEAR(p->m.slopeDistance, 37.125, 1e-9) << reply;
    }
    EXPECT_TRUE(p->m.flags & TS_STATUS_VALID);
    if (c.robotic) {
      EXPECT_EQ(p->m.status, '1');
      EXPECT_EQ(p->face, 'l');
      EXPECT_EQ(p->battery, '3');
    } else {
      EXPECT_DOUBLE_EQ(p->m.modelValue1, 12.0);
      EXPECT_DOUBLE_EQ(p->m.modelValue2, 0.25);
    }
    // One character short is unreadable; so is the other kind character.
    EXPECT_FALSE((c.robotic ? ParseRoboticMeasurement(reply.substr(0, c.length - 1))
                            : ParseConventionalMeasurement(reply.substr(0, c.length - 1))));
  }
  EXPECT_FALSE(ParseRoboticMeasurement(""));
  EXPECT_FALSE(ParseConventionalMeasurement(std::string(50, '(')));
}

TEST(TotalStationReplies, DistancesInFeet)
{
  testsupport::PtyLine line;
  TotalStationPeer peer(line, TotalStationPeer::Model::Robotic);
  TotalStationPeer::Target t;
  t.distance = 30.48006096012192; // 100 ft
  t.distanceUnit = 'f';
  peer.SetTarget(t);
  const auto p = ParseRoboticMeasurement(peer.DistanceReply());
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->m.slopeDistance, 30.48006096012192, 1e-9);
  EXPECT_EQ(p->m.distanceUnit, 1);
}

TEST(TotalStationReplies, AngleRepliesAndMessages)
{
  testsupport::PtyLine line;
  TotalStationPeer peer(line);
  TotalStationPeer::Target t;
  t.horizontal = Gon(210.5);
  t.vertical = Gon(99.125);
  t.angleUnit = 'g';
  t.status = '2';
  t.face = 'l';
  t.target = '?';
  struct Case {
    int length;
    bool hasDistance;
    char target;
  };
  const Case cases[] = {{22, true, 't'}, {22, false, '*'}, {27, true, '?'}, {27, false, '*'}, {30, true, '?'},
                        {30, false, '*'}};
  for (const Case& c : cases) {
    t.hasDistance = c.hasDistance;
    peer.SetTarget(t);
    const std::string reply = peer.AngleReply(c.length);
    ASSERT_EQ(reply.size(), static_cast<size_t>(c.length));
    Seed("angles_" + std::to_string(c.length) + (c.hasDistance ? "" : "_star"), reply + "000\x03");
    const auto p = ParseAngleReply(reply, true);
    ASSERT_TRUE(p) << reply;
    EXPECT_NEAR(p->m.horizontalAngle, t.horizontal, 1e-9) << reply;
    EXPECT_NEAR(p->m.verticalAngle, t.vertical, 1e-9) << reply;
    EXPECT_EQ(p->m.angleUnit, 1);
    EXPECT_FALSE(p->m.HasDistance());
    EXPECT_EQ(p->m.target, c.target) << reply;
    EXPECT_EQ((p->m.flags & TS_STATUS_VALID) != 0, c.length != 22);
    if (c.length != 22) {
      EXPECT_EQ(p->m.status, '2');
      EXPECT_EQ(p->face, 'l');
    }
  }
  // The generic station reads no 30-character reply; no reader takes another length.
  EXPECT_FALSE(ParseAngleReply(peer.AngleReply(30), false));
  EXPECT_FALSE(ParseAngleReply(peer.AngleReply(27) + "x", true));

  // The instrument's own '<' messages count their checksum: 25 and 30 characters.
  t.angleUnit = 'd';
  t.horizontal = Dms(12, 34, 56);
  t.vertical = Dms(90, 0, 1);
  t.hasDistance = true;
  peer.SetTarget(t);
  for (int length : {22, 27}) {
    const std::string reply = peer.AngleReply(length);
    const std::string message = reply + TotalStationPeer::Checksum(reply);
    const auto p = ParseAngleMessage(message);
    ASSERT_TRUE(p) << message;
    EXPECT_NEAR(p->m.horizontalAngle, t.horizontal, 1e-9);
    EXPECT_FALSE(p->m.HasDistance());
    EXPECT_EQ((p->m.flags & TS_STATUS_VALID) != 0, length == 27);
  }
  EXPECT_FALSE(ParseAngleMessage(std::string("<") + std::string(23, '0')));
}

TEST(TotalStationReplies, TrackingMessageAndPrismConstant)
{
  testsupport::PtyLine line;
  TotalStationPeer peer(line);
  TotalStationPeer::Target t;
  t.distance = 12.345;
  t.battery = '1';
  t.status = '1';
  t.face = 'r';
  peer.SetTarget(t);
  const std::string dx = peer.TrackingMessage();
  const std::string message = dx + TotalStationPeer::Checksum(dx);
  ASSERT_EQ(message.size(), 36u);
  Seed("dx", message + "\x03");
  auto p = ParseTrackingMessage(message);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->m.slopeDistance, 12.345, 1e-9);
  EXPECT_TRUE(p->m.HasDistance() && p->m.HasAngles());
  EXPECT_EQ(p->m.status, '1');
  EXPECT_EQ(p->battery, '1');
  t.hasDistance = false;
  peer.SetTarget(t);
  const std::string lost = peer.TrackingMessage() + "000";
  p = ParseTrackingMessage(lost);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->m.HasDistance());
  EXPECT_FALSE(ParseTrackingMessage(message.substr(0, 35)));
  EXPECT_FALSE(ParseTrackingMessage("DQ" + message.substr(2)));

  struct Case {
    const char* reply;
    std::optional<double> metres;
  };
  const Case cases[] = {{"PMR+030", 0.030}, {"PMR-305", -0.305}, {"xPMR+999", 0.999}, {"PMR+30", std::nullopt},
                        {"PMR+0300", std::nullopt}, {"PMR+3a0", std::nullopt}, {"PM", std::nullopt}};
  for (const Case& c : cases) {
    Seed(std::string("pmr_") + c.reply, std::string(c.reply) + "000\x03");
    const auto v = ParsePrismConstant(c.reply);
    ASSERT_EQ(v.has_value(), c.metres.has_value()) << c.reply;
    if (v) {
      EXPECT_NEAR(*v, *c.metres, 1e-12) << c.reply;
    }
  }
}

TEST(TotalStationSplitter, MessagesEndAtTheDelimiter)
{
  MessageSplitter splitter;
  std::vector<std::string> messages;
  const std::string stream = std::string("\x06" "006\x03" "\r\nLR1abc\x03" "a\0b\x03", 18);
  for (char c : stream)
    if (splitter.Add(c))
      messages.push_back(splitter.Message());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], std::string("\x06" "006\x03"));
  EXPECT_EQ(messages[1], "\r\nLR1abc\x03");
  // A NUL inside a message does not hide the delimiter behind it.
  EXPECT_EQ(messages[2], std::string("a\0b\x03", 4));
  Seed("splitter", stream);

  // Two-character delimiters complete only when both came.
  MessageSplitter two(std::string("\x03\x04"));
  std::string got;
  for (char c : std::string("ab\x03" "c\x03\x04"))
    if (two.Add(c))
      got = two.Message();
  EXPECT_EQ(got, std::string("ab\x03" "c\x03\x04"));
}

TEST(TotalStationSplitter, OverflowsPastAThousandBytes)
{
  MessageSplitter splitter;
  for (int i = 0; i < 1000; ++i)
    EXPECT_FALSE(splitter.Add('x'));
  EXPECT_FALSE(splitter.Overflowing());
  splitter.Add('x');
  EXPECT_TRUE(splitter.Overflowing());
  splitter.Reset();
  EXPECT_FALSE(splitter.Overflowing());
  EXPECT_TRUE(splitter.Add(kETX));
  EXPECT_EQ(splitter.Message(), std::string(1, kETX));
}
