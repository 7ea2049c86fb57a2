// The level calibration's arithmetic and upload: four faces measured on the beam angle of the
// laser-augmented receiver's simulator (fed beam sensor lines, on a stepped clock), the axes and
// arc-seconds they give, the tolerance, the one-degree limit, the stop after ten seconds without
// data, and the upload to the transmitter peer over the receiver's link.
#include "dovrel/laser/SorvikLevelCalibration.h"
#include "dovrel/gnss/JMessageStream.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/laser/SorvikBeamLine.h"
#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using namespace sorviktxtest;
using sorvik_level::FaceMeasurement;
using Outcome = sorvik_level::FaceMeasurement::Outcome;

constexpr double kUnsetAngle = 2e-308;

// A beam sensor line for `radians` whose 37 checked characters carry the receiver's check character.
std::string LevelBeamLine(double radians)
{
  return lasertest::BeamLine(radians);
}

class SorvikLevelCalibrationTest : public TxDialogFixture {
protected:
  SorvikLevelCalibrationTest()
  {
    start.SetGrid(1000.0, 2000.0, 100.0);
    file = ReceiverFile(74);
    sim = std::make_unique<CpzGPSSimulator>(L"Body", *file, nullptr, start,
                                            std::vector<CPositionSensorSimulator*>{}, false);
    sim->SetWaits(UnansweredWaits());
  }
  ~SorvikLevelCalibrationTest() override
  {
    sim->DeleteButton();
    sim.reset();
  }
  // The simulator's beam angle after a sensor line for `radians` (or none for the unset angle).
  double Beam(double radians)
  {
    const std::string line = radians == kUnsetAngle ? std::string() : LevelBeamLine(radians);
    if (!line.empty()) {
      EXPECT_TRUE(sim->ReadAndDecodeSorvik(line.c_str(), static_cast<int>(line.size())));
    }
    return radians == kUnsetAngle ? kUnsetAngle : sim->BeamAngle();
  }
  // Measures one face: a beam angle every second from the start until the face completes.
  double MeasureFace(double radians)
  {
    FaceMeasurement face;
    face.Start(clock);
    Outcome outcome = Outcome::Measuring;
    for (int i = 0; i < 40 && outcome == Outcome::Measuring; ++i) {
      clock += 1000;
      outcome = face.Add(Beam(radians), clock);
    }
    EXPECT_EQ(outcome, Outcome::Complete);
    return face.Mean();
  }

  DWORD clock = 5000;
  CGeoPoint start;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CpzGPSSimulator> sim;
};

} // namespace

TEST_F(SorvikLevelCalibrationTest, FourFacesGiveTheAxesUploadedToTheTransmitter)
{
  const double front = MeasureFace(0.0010);
  const double right = MeasureFace(-0.0004);
  const double back = MeasureFace(0.0030);
  const double left = MeasureFace(0.0008);
  const sorvik_level::Axes axes = sorvik_level::AxesFromFaces(front, right, back, left);
  EXPECT_NEAR(axes.axis1, 0.0006, 1e-6);
  EXPECT_NEAR(axes.axis2, 0.0010, 1e-6);
  ASSERT_FALSE(sorvik_level::WithinTolerance(axes.axis1, axes.axis2));

  // The receiver whose own link the transmitter answers on.
  lasertest::SorvikTransmitterPeer peer(75);
  auto linkFile = ReceiverFile(75);
  RecordingPzGPS receiver(*linkFile);
  receiver.connected = false;
  CSorvikTransmitterParams station;
  EXPECT_TRUE(sorvik_level::UploadAdjustment(receiver, station, sorvik_level::ArcSeconds(axes.axis1),
                                             sorvik_level::ArcSeconds(axes.axis2),
                                             lasertest::QuickTransmitterWaits()));
  EXPECT_EQ(peer.Bodies(), (std::vector<std::string>{"P,@", "J,123,206,@"}));
  EXPECT_EQ(peer.WrittenAdjustment(), (std::pair<int, int>{123, 206}));
}

TEST(SorvikLevelCalibrationArithmetic, ArcSecondsAndTheToleranceUnderWhichNothingIsUploaded)
{
  const double second = sorvik_level::kOneDegree / 3600.0;
  const struct {
    double axis1, axis2;
    bool within;
  } cases[] = {
      {4.9 * second, -4.9 * second, true},
      {-4.9 * second, 4.9 * second, true},
      {5.0 * second, 0.0, false},
      {0.0, -5.0 * second, false},
      {0.0, 0.0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sorvik_level::WithinTolerance(c.axis1, c.axis2), c.within) << c.axis1 / second << " " << c.axis2 / second;
  EXPECT_EQ(sorvik_level::ArcSeconds(5.0 * second), 5);
  EXPECT_EQ(sorvik_level::ArcSeconds(-5.0 * second), -5);
  EXPECT_EQ(sorvik_level::ArcSeconds(-4.9 * second), -4);
  EXPECT_EQ(sorvik_level::ArcSeconds(0.0006), 123);
  EXPECT_EQ(sorvik_level::ArcSeconds(0.0010), 206);
}

TEST_F(SorvikLevelCalibrationTest, ExactlyOneDegreeCountsAndMoreIsIgnoredThenFatal)
{
  FaceMeasurement face;
  face.Start(clock);
  EXPECT_EQ(face.Add(sorvik_level::kOneDegree, clock + 1000), Outcome::Measuring);
  EXPECT_EQ(face.Count(), 1);
  // Just above one degree in the first ten seconds: ignored, with the direction shown.
  EXPECT_EQ(face.Add(Beam(sorvik_level::kOneDegree + 1e-4), clock + 2000), Outcome::TooHigh);
  EXPECT_EQ(face.Add(Beam(-sorvik_level::kOneDegree - 1e-4), clock + 3000), Outcome::TooLow);
  EXPECT_EQ(face.Count(), 1);
  EXPECT_TRUE(face.Measuring());
  // After ten seconds it stops the face and clears the average.
  EXPECT_EQ(face.Add(Beam(sorvik_level::kOneDegree + 1e-4), clock + 10001), Outcome::OutOfRange);
  EXPECT_FALSE(face.Measuring());
  EXPECT_EQ(face.Count(), 0);
}

TEST_F(SorvikLevelCalibrationTest, TenSecondsWithoutAUsableAngleStopTheFace)
{
  FaceMeasurement face;
  face.Start(clock);
  EXPECT_EQ(face.Add(Beam(0.0002), clock + 1000), Outcome::Measuring);
  EXPECT_EQ(face.Add(kUnsetAngle, clock + 11000), Outcome::Measuring) << "exactly ten seconds";
  EXPECT_EQ(face.Add(kUnsetAngle, clock + 11001), Outcome::NoData);
  EXPECT_FALSE(face.Measuring());
  EXPECT_EQ(face.Add(Beam(0.0002), clock + 11002), Outcome::Idle);
}

TEST_F(SorvikLevelCalibrationTest, AFaceNeedsMoreThanThirtySecondsAndOneSample)
{
  FaceMeasurement face;
  face.Start(clock);
  EXPECT_EQ(face.SecondsLeft(clock + 1500), 28);
  // Angles beyond one degree in the first seconds keep the data coming but count nothing.
  for (DWORD t = 1000; t <= 9000; t += 1000)
    EXPECT_EQ(face.Add(Beam(0.02), clock + t), Outcome::TooHigh);
  for (DWORD t = 10000; t <= 30000; t += 1000)
    EXPECT_EQ(face.Add(Beam(0.0005), clock + t), Outcome::Measuring) << t;
  EXPECT_EQ(face.Add(kUnsetAngle, clock + 30001), Outcome::Complete);
  EXPECT_NEAR(face.Mean(), 0.0005, 5e-7);
}

TEST(SorvikLevelCalibrationFace, TheSecondsLeftCountDownAcrossTheTickWrap)
{
  // The tick count wraps after 49.7 days of up-time; a face started before the wrap counts its
  // thirty seconds down as one started anywhere else.
  const struct {
    const char* what;
    DWORD start;
  } starts[] = {{"far from the wrap", 1000},
                {"half a second before the wrap", 0u - 500},
                {"29 seconds before the wrap", 0u - 29000}};
  const struct {
    DWORD elapsed;
    int left;
  } counts[] = {{0, 30}, {1500, 28}, {15000, 15}, {29999, 0}, {30000, 0}};
  for (const auto& s : starts) {
    FaceMeasurement face;
    face.Start(s.start);
    for (const auto& c : counts)
      EXPECT_EQ(face.SecondsLeft(s.start + c.elapsed), c.left) << s.what << ", " << c.elapsed << " ms";
  }
}

TEST(SorvikLevelCalibrationFace, AnAngleThatIsNoNumberCountsAsNoAngle)
{
  // The receiver's binary beam record carries the angle as a raw double, so a face may be fed
  // one that is no number; it must neither enter the mean nor keep the face alive.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double bad : {nan, -nan, std::numeric_limits<double>::signaling_NaN()}) {
    FaceMeasurement face;
    const DWORD start = 1000;
    face.Start(start);
    EXPECT_EQ(face.Add(0.0004, start + 1000), Outcome::Measuring) << bad;
    EXPECT_EQ(face.Add(bad, start + 2000), Outcome::Measuring) << bad;
    EXPECT_EQ(face.Count(), 1) << bad;
    EXPECT_DOUBLE_EQ(face.Mean(), 0.0004) << bad;
    Outcome outcome = Outcome::Measuring;
    for (DWORD t = 3000; t <= 31000 && outcome == Outcome::Measuring; t += 1000)
      outcome = face.Add(t % 2000 ? 0.0006 : bad, start + t);
    EXPECT_EQ(outcome, Outcome::Complete) << bad;
    EXPECT_TRUE(std::isfinite(face.Mean())) << bad;
    EXPECT_NEAR(face.Mean(), (0.0004 + 15 * 0.0006) / 16, 1e-12) << bad;
    // Only such angles for more than ten seconds: no data.
    face.Start(start);
    EXPECT_EQ(face.Add(0.0004, start + 1000), Outcome::Measuring) << bad;
    EXPECT_EQ(face.Add(bad, start + 11000), Outcome::Measuring) << bad;
    EXPECT_EQ(face.Add(bad, start + 11001), Outcome::NoData) << bad;
  }
}
