// The antenna attitude the driver takes from the receiver: the maker's heading-device and
// attitude sentences (checked against an independent NMEA parser run as a child process), and
// the second receiver's baseline of a two-receiver heading system, wrapped in the stream, with
// the attitude solution and the downgrade of a fix once the second receiver's data is stale.
#include "GPSTestSupport.h"

#include "dovrel/gnss/AttitudeSentences.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <sstream>

namespace gps_attitude_test {

using gnsstest::BinaryMessage;
using gnsstest::Bytes;
using gnsstest::MachineFileWith;
using gnsstest::ReceiverOnTcp;
using gnsstest::TestGPS;

constexpr double kDegree = std::numbers::pi / 180.0;

// The sentence as the read thread hands it over: after the '$', without CR LF.
std::string Inner(const std::string& sentence)
{
  std::string s = sentence.substr(1);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

// The independent parser's view of each sentence: "OK" and its fields after the sentence name,
// or "BAD" when it refuses the sentence (strict checksum).
std::vector<std::vector<std::string>> Oracle(const std::vector<std::string>& sentences)
{
  static const char* kScript = R"(import sys, pynmea2
for line in sys.argv[1:]:
    try:
        m = pynmea2.parse(line.strip(), check=True)
        print("OK|" + "|".join(m.data[2:]))
    except pynmea2.ParseError:
        print("BAD")
)";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("nmea_oracle_" + std::to_string(::getpid()) + ".txt");
  std::vector<std::string> argv{"/usr/bin/python3", "-c", kScript};
  for (const std::string& s : sentences)
    argv.push_back(s);
  {
    testsupport::ChildProcess child(argv, {}, out);
    EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 0);
  }
  std::vector<std::vector<std::string>> result;
  std::istringstream lines(testsupport::ReadAll(out));
  std::filesystem::remove(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '|');)
      fields.push_back(f);
    result.push_back(fields);
  }
  return result;
}

class Attitude : public gnsstest::FedReceiver {
protected:
  CSlopeSensor* AntennaSensor()
  {
    std::vector<CSlopeSensor*> sensors;
    gps->GetSlopeSensors(sensors);
    return sensors.back();
  }
  // A position the attitude needs: the first antenna's.
  void Position(double lat, double lon, double height)
  {
    const char ps[8] = {4, 10, 7, 11, 8, 9, 6, 100};
    gps->Feed(BinaryMessage("PS", std::string(ps, 8)));
    gps->Feed(BinaryMessage("PG", Bytes(lat) + Bytes(lon) + Bytes(height) + Bytes(0.01f) + std::string(1, '\4')));
    gps->Feed(BinaryMessage("GT", Bytes<std::uint32_t>(345600100) + Bytes<std::uint16_t>(1015)));
  }
};

TEST_F(Attitude, SentenceValuesMatchAnIndependentParser)
{
  const std::vector<std::string> sentences = {gnsstest::VisorSentence(12.5, -3.25),
                                              gnsstest::AttitudeSentence(201.75, 4.5),
                                              gnsstest::VisorSentence(12.5, -3.25, 15, false)};
  std::vector<std::string> wire;
  for (const std::string& s : sentences)
    wire.push_back(s.substr(0, s.size() - 2));
  const auto oracle = Oracle(wire);
  ASSERT_EQ(oracle.size(), 3u);
  ASSERT_EQ(oracle[0][0], "OK");
  ASSERT_EQ(oracle[0].size(), 1u + 14u);
  ASSERT_EQ(oracle[1][0], "OK");
  EXPECT_EQ(oracle[2][0], "BAD");

  gps->DecodeNMEASentence(Inner(sentences[0]).c_str(), 5000);
  gps_VisorData visor;
  gps->GetVisorData(visor);
  EXPECT_DOUBLE_EQ(visor.Value1, std::stod(oracle[0][1]));
  EXPECT_EQ(std::string(1, visor.Status[0]), oracle[0][2]);
  EXPECT_EQ(std::string(1, visor.Status[1]), oracle[0][3]);
  EXPECT_NEAR(visor.Heading, std::stod(oracle[0][4]), 1e-5);
  EXPECT_NEAR(visor.Pitch, std::stod(oracle[0][5]), 1e-5);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(visor.Values[i], std::stod(oracle[0][6 + i]), 1e-6) << i;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(visor.Integers[i], std::stoi(oracle[0][10 + i])) << i;
  EXPECT_NEAR(gps->AntennaOrientation(), std::stod(oracle[0][4]) * kDegree, 1e-7);
  EXPECT_NEAR(gps->AntennaPitch(), std::stod(oracle[0][5]) * kDegree, 1e-7);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 1u);

  gps->DecodeNMEASentence(Inner(sentences[1]).c_str(), 5000);
  EXPECT_NEAR(gps->AntennaOrientation(), std::stod(oracle[1][3]) * kDegree, 1e-7);
  EXPECT_NEAR(gps->AntennaPitch(), std::stod(oracle[1][4]) * kDegree, 1e-7);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 2u);
  // The antenna sensor (cross axis) gets the cross slope of the pitch in radians.
  double slope = 0.0;
  ASSERT_TRUE(AntennaSensor()->GetSlope(slope));
  EXPECT_NEAR(slope, 4.5 * kDegree, 1e-7);
  EXPECT_TRUE(AntennaSensor()->SlopeValid());

  // The sentence the parser refuses changes nothing here either.
  gps->DecodeNMEASentence(Inner(gnsstest::VisorSentence(99.0, 9.0, 15, false)).c_str(), 5000);
  EXPECT_NEAR(gps->AntennaOrientation(), std::stod(oracle[1][3]) * kDegree, 1e-7);
  gps->GetVisorData(visor);
  EXPECT_NEAR(visor.Heading, 12.5, 1e-5);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 2u);
}

TEST_F(Attitude, IncompleteSentencesStoreNothing)
{
  const std::string fourteen = gnsstest::VisorSentence(45.0, 1.0, 14);
  const auto oracle = Oracle({fourteen.substr(0, fourteen.size() - 2)});
  ASSERT_EQ(oracle.size(), 1u);
  ASSERT_EQ(oracle[0][0], "OK");
  EXPECT_EQ(oracle[0].size(), 1u + 13u); // the parser sees 13 fields after the name
  gps->DecodeNMEASentence(Inner(fourteen).c_str(), 5000);
  gps_VisorData visor;
  gps->GetVisorData(visor);
  EXPECT_EQ(visor.Heading, 0.0);
  EXPECT_EQ(gps->AntennaOrientation(), 0.0);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 0u);
  // Cut at the limit: the sentence parses as far as it goes, here not far enough.
  const std::string whole = Inner(gnsstest::VisorSentence(45.0, 1.0));
  gps->DecodeNMEASentence(whole.substr(0, 30).c_str(), 30);
  EXPECT_EQ(gps->AntennaOrientation(), 0.0);
}

TEST_F(Attitude, SentencesWithAnglesThatAreNotFiniteChangeNothing)
{
  gps->DecodeNMEASentence(Inner(gnsstest::VisorSentence(12.5, -3.25)).c_str(), 5000);
  gps->DecodeNMEASentence(Inner(gnsstest::AttitudeSentence(201.75, 4.5)).c_str(), 5000);
  ASSERT_EQ(Posted(PSM_ATTITUDE_UPDATED), 2u);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Checksummed sentences carrying "nan", "inf" or a number beyond a float (read as infinite).
  const std::pair<double, double> angles[] = {{nan, 4.5},     {201.75, nan}, {inf, 4.5},
                                              {201.75, -inf}, {1e39, 4.5},   {201.75, -1e39}};
  for (const auto& [heading, pitch] : angles) {
    for (const std::string& sentence :
         {gnsstest::VisorSentence(heading, pitch), gnsstest::AttitudeSentence(heading, pitch)}) {
      SCOPED_TRACE(sentence);
      gps->DecodeNMEASentence(Inner(sentence).c_str(), 5000);
      EXPECT_NEAR(gps->AntennaOrientation(), 201.75 * kDegree, 1e-7);
      EXPECT_NEAR(gps->AntennaPitch(), 4.5 * kDegree, 1e-7);
      double slope = 0.0;
      ASSERT_TRUE(AntennaSensor()->GetSlope(slope));
      EXPECT_NEAR(slope, 4.5 * kDegree, 1e-7);
      gps_VisorData visor;
      gps->GetVisorData(visor);
      EXPECT_NEAR(visor.Heading, 12.5, 1e-5);
      EXPECT_NEAR(visor.Pitch, -3.25, 1e-5);
    }
  }
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 2u);
}

TEST_F(Attitude, CrossSlopeClampsAtTheVertical)
{
  struct Case {
    double pitch, machinePitch, slope;
  };
  const Case cases[] = {
      {0.1, 0.0, 0.1},
      {-0.2, 0.0, -0.2},
      {1.2, 1.2, std::numbers::pi / 2.0}, // sin(1.2)/cos(1.2) > 1 is clamped
      {-1.2, 1.2, -std::numbers::pi / 2.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AntennaCrossSlope(c.pitch, c.machinePitch), c.slope, 1e-12) << c.pitch;
}

class AttitudeOnTcp : public ReceiverOnTcp {};

TEST_F(AttitudeOnTcp, SentencesOffTheStreamReachTheDriver)
{
  // Over loopback TCP, the simulator's sentences interleave with its binary messages.
  Connect();
  sim->SetAttitude(33.0, -2.0, true);
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return std::fabs(gps->AntennaOrientation() - 33.0 * kDegree) < 1e-6; }, gnsstest::kPatience));
  EXPECT_NEAR(gps->AntennaPitch(), -2.0 * kDegree, 1e-6);
  // Positions go on arriving between the sentences.
  const size_t positions = Posted(PSM_NEW_POSITION_FAST);
  ASSERT_TRUE(PumpUntil([&] { return windows.Count(window, PSM_NEW_POSITION_FAST) > positions + 2; }));
  EXPECT_TRUE(gps->CommsConnected());
}

// The second receiver's baseline.

class Baseline : public Attitude {
protected:
  Baseline() : localization(simtest::ScopedLocalization::Calibrated)
  {
    gps->ForceState(COMMS_DISCONNECTED);
    gps->SetOstrevelMode(); // not connected: only the mode and the port letter ('d') are set
    gps->ForceState(COMMS_CONNECTED);
    Position(kLat, kLon, kHeight);
  }
  // The earth-centred vector of a step to the east, north and up at the first antenna.
  static geo_vector Step(double east, double north, double up)
  {
    const double sl = std::sin(kLat), cl = std::cos(kLat), so = std::sin(kLon), co = std::cos(kLon);
    return {-so * east - sl * co * north + cl * co * up, co * east - sl * so * north + cl * so * up,
            cl * north + sl * up};
  }
  std::string Wrapped(const geo_vector& v, std::uint8_t solution, char port = 'd')
  {
    return gnsstest::WrappedMessage(port, gnsstest::BaselineMessage(v.x, v.y, v.z, 0.004, solution));
  }

  static constexpr double kLat = simtest::ScopedLocalization::kLatitude;
  static constexpr double kLon = simtest::ScopedLocalization::kLongitude;
  static constexpr double kHeight = simtest::ScopedLocalization::kHeight;
  simtest::ScopedLocalization localization;
};

TEST_F(Baseline, FixedBaselineSolvesTheHeading)
{
  geo_vector mounting{1.0, 0.0, 0.0}; // the second antenna one metre to the right
  gps->SetDualAntennaVector(mounting);
  // The second antenna lies one metre north: the machine faces west.
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 4));
  EXPECT_EQ(gps->AttitudeFix(), 0x1B);
  EXPECT_DOUBLE_EQ(gps->BaselineRMS(), 0.004);
  double rawHeading = 0, rawPitch = 0, heading = 0, pitch = 0, roll = 0;
  int iterations = 0;
  gps->GetDualAntennaCalcs(rawHeading, rawPitch, heading, pitch, roll, iterations);
  EXPECT_LE(iterations, 11);
  EXPECT_NEAR(gps->AntennaOrientation(), 1.5 * std::numbers::pi, 1e-3);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 1u);
}

TEST_F(Baseline, BaselineWithoutAFiniteSecondPositionPassesNoneOn)
{
  // The second receiver of the heading system takes its position from the baseline.
  gnsstest::FedAuxiliary second(L"Aux", clock);
  TestGPS& aux = second.gps;
  gps->SetAuxiliaryGPS(&aux, true, false, false, false);
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 4));
  geo_llh good{};
  aux.GetWGS84(good);
  ASSERT_TRUE(std::isfinite(good.height));
  ASSERT_NEAR(good.height, kHeight, 1e-3);
  // An infinite component, or one that makes the second antenna's coordinates square beyond a
  // double, gives an infinite height.
  const double inf = std::numeric_limits<double>::infinity();
  for (const geo_vector& v : {geo_vector{inf, 0.0, 0.0}, geo_vector{0.0, -inf, 0.0},
                              geo_vector{1e300, 0.0, 0.0}, geo_vector{0.0, 1e200, 1e200}}) {
    SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
    gps->Feed(Wrapped(v, 4));
    geo_llh position{};
    aux.GetWGS84(position);
    EXPECT_DOUBLE_EQ(position.lat, good.lat);
    EXPECT_DOUBLE_EQ(position.lon, good.lon);
    EXPECT_DOUBLE_EQ(position.height, good.height);
  }
  gps->SetAuxiliaryGPS(nullptr, false, false, false, false);
}

TEST_F(Baseline, BaselineWithoutAFloatOrFixedSolutionOnlySetsItsFix)
{
  struct Case {
    std::uint8_t solution;
    WORD fix;
  };
  const Case cases[] = {{0, 0x00}, {1, 0x03}, {2, 0x07}};
  for (const Case& c : cases) {
    gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), c.solution));
    EXPECT_EQ(gps->AttitudeFix(), c.fix);
    EXPECT_EQ(gps->AntennaOrientation(), 0.0);
  }
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 0u);
  // A baseline on another port, or with a bad checksum, is not the second receiver's.
  std::string bad = gnsstest::BaselineMessage(0, 1, 0, 0.004, 4);
  bad.back() ^= 1;
  gps->Feed(gnsstest::WrappedMessage('d', bad));
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 4, 'c'));
  EXPECT_EQ(gps->AttitudeFix(), 0x07);
}

TEST_F(Baseline, UnmatchableBaselineLeavesTheAttitudeAfterElevenRotations)
{
  geo_vector mounting{1.0, 0.0, 0.0};
  gps->SetDualAntennaVector(mounting);
  // Straight up: no rotation of a level mounting vector about its own axis reaches it.
  gps->Feed(Wrapped(Step(0.0005, 0.0, 2.0), 3));
  EXPECT_EQ(gps->AntennaOrientation(), 0.0);
  EXPECT_EQ(gps->AntennaPitch(), 0.0);
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  int iterations = 0;
  gps->GetDualAntennaCalcs(a, b, c, d, e, iterations);
  EXPECT_EQ(iterations, 12);
}

TEST_F(Baseline, StaleSecondReceiverDataReportsAFixedSolutionAsFloat)
{
  const char ps[8] = {4, 10, 7, 11, 8, 9, 6, 100};
  const std::string fixed = BinaryMessage("PS", std::string(ps, 8));
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 4)); // good data now
  gps->Feed(fixed);
  EXPECT_EQ(gps->PosFix(), 0x1B);
  clock.Advance(1000);
  gps->Feed(fixed);
  EXPECT_EQ(gps->PosFix(), 0x1B); // not more than 1000 ms yet
  clock.Advance(1);
  gps->Feed(fixed);
  EXPECT_EQ(gps->PosFix(), 0x0B);
  // A float baseline is no good second-receiver data; a fixed one is.
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 3));
  gps->Feed(fixed);
  EXPECT_EQ(gps->PosFix(), 0x0B);
  gps->Feed(Wrapped(Step(0.0, 1.0, 0.0), 4));
  gps->Feed(fixed);
  EXPECT_EQ(gps->PosFix(), 0x1B);
}

} // namespace gps_attitude_test
