// The paver screed on planar TIN designs: the per-side calculations (no blade control, best fit,
// a single point), what a recording controller sees by position and side, averaging, per-side
// status, the points of its two sensors and their transformations, antenna offsets, its cab menu
// and its machine-file record.
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/gui/Controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace implementtest;

namespace {

// An angle, so the design rises tan(0.02) per metre eastwards; a calculation that took it for a
// ratio would miss by more than kClose.
constexpr double kGrade = 0.02;          // design cross slope, radians
// The TIN keeps its points to about 1e-8 m.
constexpr double kClose = 1e-7;
constexpr double kSensorZ = 10.0;        // both sensors' elevation
// The sides' errors are the design height less this height of 9.9732: 10.2000 at east 10 gives
// about 0.2268, 10.2800 at east 14 about 0.3068.
constexpr double kPointZ = 10.0 - 0.0268; // the elevation points, the default offset below the sensors

// z = 10 + tan(kGrade) * east: cross slope kGrade rising to the right, level along north.
double PlaneZ(double, double e)
{
  return 10.0 + std::tan(kGrade) * e;
}

// A screed heading north with its left sensor at (10, 10) and the right one a width (4 m) east.
class ScreedRig : public ::testing::Test {
protected:
  void SetUp() override
  {
    screed_.SetControlInterface(&controller_);
    Place();
  }
  void Place()
  {
    screed_.SetHeading(0.0);
    CGeoPoint left(10.0, 10.0, kSensorZ), right(10.0, 14.0, kSensorZ);
    screed_.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
    screed_.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
  }
  // The screed with best fit, a single point or no blade control.
  void Algorithm(bool blade, bool bestFit)
  {
    // Off and off gives the calculation by side, on and on the best fit, on and off the single
    // point. The two flags must be set before the calculation they are meant for.
    screed_.EnableBladeControl(blade);
    screed_.EnableBestFitElevationControl(bestFit);
  }
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  CScreed screed_{L"Screed", *file_};
  RecordingController controller_;
};

struct BestFitCase {
  const char* name;
  double e0, e1; // the design's extent across
  bool inDesign;
  double left, right; // expected elevation errors (2e-308: unset)
  bool leftIn, rightIn;
};

} // namespace

TEST(ScreedSlopes, SlopesCloserThanAThousandthAreEqual)
{
  // The limit itself is already unequal: a difference of 0.001 fails, 0.0009 passes. The last pair
  // shows that the difference is taken without its sign: -0.01 less 0.01 is -0.02, which a plain
  // less-than would let through.
  const struct {
    double a, b;
    bool equal;
  } cases[] = {{0.0, 0.0009, true}, {0.0, 0.001, false}, {0.02, 0.0205, true}, {-0.01, 0.01, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CScreed::slope_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(ScreedRig, BestFitDerivesTheEdgesOutOfDesignFromWhatIsInDesign)
{
  // The 2 m are measured along the sloping line, hence the sine: 0.039997, where the plane itself
  // rises 0.040005 over 2 m on the level. The gap of 8e-6 is far over kClose, so the two cannot be
  // swapped.
  const double s = 2.0 * std::sin(kGrade); // rise over half the width along the cross-slope line
  // The sensors stand at east 10 and 14, the middle at 12, and each extent covers a different
  // choice of them. An edge in the design takes its own design height; from the middle alone each
  // edge lies s away; from one edge alone the other lies 2 * s away.
  const BestFitCase cases[] = {
      {"both edges", 0.0, 40.0, true, PlaneZ(0, 10) - kPointZ, PlaneZ(0, 14) - kPointZ, true, true},
      {"only the middle", 11.0, 13.0, true, PlaneZ(0, 12) - s - kPointZ, PlaneZ(0, 12) + s - kPointZ, true, true},
      {"only the left edge", 8.0, 11.5, true, PlaneZ(0, 10) - kPointZ, PlaneZ(0, 10) + 2 * s - kPointZ, true, true},
      {"only the right edge", 13.0, 16.0, true, PlaneZ(0, 14) - 2 * s - kPointZ, PlaneZ(0, 14) - kPointZ, true,
       true},
      {"nothing", 30.0, 40.0, false, kUnset, kUnset, false, false},
  };
  Algorithm(true, true);
  for (const BestFitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(0.0, c.e0, 40.0, c.e1, PlaneZ);
    ASSERT_TRUE(design.Ok());
    EXPECT_EQ(screed_.CalcControlData(design.Iterator()), c.inDesign);
    if (c.left == kUnset) {
      EXPECT_EQ(screed_.GetLeftElevation(), kUnset);
      EXPECT_EQ(screed_.GetRightElevation(), kUnset);
    } else {
      EXPECT_NEAR(screed_.GetLeftElevation(), c.left, kClose);
      EXPECT_NEAR(screed_.GetRightElevation(), c.right, kClose);
      EXPECT_NEAR(screed_.LeftDesignCrossSlope(), kGrade, kClose);
    }
    // An edge counts as in design when its value was derived, not only when the design reaches it:
    // with only the middle covered both flags are true.
    EXPECT_EQ(screed_.LeftInDesign(), c.leftIn);
    EXPECT_EQ(screed_.RightInDesign(), c.rightIn);
    EXPECT_EQ(screed_.GetElevation(SMP_IMPLEMENT_RIGHT), screed_.GetRightElevation());
    EXPECT_EQ(screed_.GetElevation(SMP_BODY), kUnset);
  }
}

TEST_F(ScreedRig, BestFitOnACrownExtendsTheSideWhoseSlopeTheMiddleShares)
{
  // Rising 0.05 up to the crown at east 11, falling 0.02 beyond it: the middle (east 12) shares
  // the right side's slope, so the left edge is the right one carried a width to the left.
  const double crownZ = 10.0;
  const std::vector<geo_nee> points = {
      {0, 0, crownZ - 11 * 0.05}, {40, 0, crownZ - 11 * 0.05}, {0, 11, crownZ},
      {40, 11, crownZ},          {0, 40, crownZ - 29 * 0.02}, {40, 40, crownZ - 29 * 0.02}};
  Design design(points);
  ASSERT_TRUE(design.Ok());
  Algorithm(true, true);
  EXPECT_TRUE(screed_.CalcControlData(design.Iterator()));
  const double g = std::atan(-0.02);
  // The right edge lies 3 m past the crown, at 9.94. The left edge is that height carried 4 m back
  // up the slope, 9.94 + 0.07998 = 10.01998, although the design itself has 9.95 at east 10: the
  // left edge's own point is in design and still gives way.
  const double rightZ = crownZ - 3 * 0.02;
  EXPECT_NEAR(screed_.GetRightElevation(), rightZ - kPointZ, kClose);
  EXPECT_NEAR(screed_.GetLeftElevation(), rightZ - 4.0 * std::sin(g) - kPointZ, kClose);
}

TEST_F(ScreedRig, WithoutBladeControlEachSideHasItsOwnErrorAndSlopes)
{
  Design design(0.0, 0.0, 40.0, 40.0, PlaneZ);
  Algorithm(false, false);
  EXPECT_TRUE(screed_.CalcControlData(design.Iterator()));
  EXPECT_NEAR(screed_.GetLeftElevation(), PlaneZ(0, 10) - kPointZ, kClose);
  EXPECT_TRUE(screed_.CalcControlDataRight(design.Iterator()));
  EXPECT_NEAR(screed_.GetRightElevation(), PlaneZ(0, 14) - kPointZ, kClose);
  EXPECT_NEAR(screed_.RightDesignCrossSlope(), kGrade, kClose);
  EXPECT_NEAR(screed_.DesignCrossSlope(), kGrade, kClose);
  EXPECT_TRUE(screed_.IsWithinDesignArea());

  // Reaches east 12, so it holds the left edge and not the right. The right values go back to
  // unset instead of keeping those of the wide design, and one side's miss is enough to leave the
  // design area.
  Design leftOnly(0.0, 8.0, 40.0, 12.0, PlaneZ);
  EXPECT_FALSE(screed_.CalcControlDataRight(leftOnly.Iterator()));
  EXPECT_EQ(screed_.GetRightElevation(), kUnset);
  EXPECT_EQ(screed_.RightDesignCrossSlope(), kUnset);
  EXPECT_FALSE(screed_.IsWithinDesignArea());
}

TEST_F(ScreedRig, ASinglePointCarriesTheDesignLineToBothEdges)
{
  Design design(0.0, 0.0, 40.0, 40.0, PlaneZ);
  Algorithm(true, false);
  EXPECT_TRUE(screed_.CalcControlData(design.Iterator()));
  const double s = 2.0 * std::sin(kGrade);
  // The point looked up is the middle at east 12: 10.2400 - 9.9732 = 0.2668. The edges follow at
  // 0.0400 either way, about 0.2268 and 0.3068, by the design's cross slope.
  EXPECT_NEAR(screed_.ElevationError(), PlaneZ(0, 12) - kPointZ, 1e-6);
  EXPECT_NEAR(screed_.GetLeftElevation(), PlaneZ(0, 12) - s - kPointZ, kClose);
  EXPECT_NEAR(screed_.GetRightElevation(), PlaneZ(0, 12) + s - kPointZ, kClose);
  EXPECT_TRUE(screed_.LeftInDesign() && screed_.RightInDesign());
}

TEST_F(ScreedRig, TheControllerSeesElevationsByPositionAndSlopesBySide)
{
  Design design(0.0, 0.0, 40.0, 40.0, PlaneZ);
  Algorithm(true, true);
  screed_.CalcControlData(design.Iterator());
  screed_.CalcControlDataRight(design.Iterator());
  EXPECT_TRUE(screed_.SendControlData());
  EXPECT_TRUE(screed_.SendControlDataRight());
  const double left = screed_.GetLeftElevation(), right = screed_.GetRightElevation();
  const std::vector<Send> sends = controller_.Sends();
  ASSERT_EQ(sends.size(), 8u);
  // The order is checked too: cross slope, main slope, elevation, then the closing data message,
  // first for the left and then for the right. Position -1 marks the closing messages, which
  // belong to no position; the others carry 0 or 1 for the side.
  const Send expected[] = {
      {Send::CrossSlope, 0, sends[0].value, true}, {Send::MainSlope, 0, 0.0, true},
      {Send::Elevation, 0, left, true},            {Send::ElevationData, -1, 0.0, false},
      {Send::CrossSlope, 1, sends[4].value, true}, {Send::MainSlope, 1, 0.0, true},
      {Send::Elevation, 1, right, true},           {Send::SecondaryElevationData, -1, 0.0, false},
  };
  for (std::size_t i = 0; i < sends.size(); ++i) {
    EXPECT_EQ(sends[i].kind, expected[i].kind) << i;
    EXPECT_EQ(sends[i].position, expected[i].position) << i;
    EXPECT_NEAR(sends[i].value, expected[i].value, kClose) << i;
  }
  EXPECT_NEAR(sends[0].value, kGrade, kClose);
  EXPECT_NEAR(sends[4].value, kGrade, kClose);
  EXPECT_NEAR(screed_.LastCrossSlopeRight(), kGrade, kClose);

  controller_.Clear();
  // Without a link each sender returns false and hands nothing to the controller, so the count
  // stays at the zero that Clear left.
  controller_.SetState(COMMS_DISCONNECTED);
  EXPECT_FALSE(screed_.SendControlData());
  EXPECT_FALSE(screed_.SendControlDataRight());
  EXPECT_FALSE(screed_.SetElevationLeft(0.1));
  EXPECT_FALSE(screed_.SetCrossSlopeRight(0.1));
  EXPECT_EQ(controller_.Count(), 0u);
}

TEST_F(ScreedRig, ASideOutOfDesignSendsNothingForItself)
{
  Design leftOnly(0.0, 8.0, 40.0, 12.0, PlaneZ);
  Algorithm(false, false);
  screed_.CalcControlData(leftOnly.Iterator());
  screed_.CalcControlDataRight(leftOnly.Iterator());
  EXPECT_TRUE(screed_.SendControlDataLeft());
  // Emptied after the left side has sent, so that the empty lists below speak for the right side
  // alone.
  controller_.Clear();
  EXPECT_FALSE(screed_.SendControlDataRight());
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());
  EXPECT_TRUE(controller_.Sends(Send::CrossSlope).empty());
}

TEST_F(ScreedRig, LockedSlopesAreSentOutOfDesignToo)
{
  Design nowhere(0.0, 30.0, 40.0, 40.0, PlaneZ);
  Algorithm(false, false);
  CSlopeSensor cross(L"Cross", SLOPE_AXIS_CROSS), main(L"Main", SLOPE_AXIS_MAIN);
  // A locked slope does not come from the design, so it stays known where the design does not
  // reach: two cross and two main slopes go out, one for each side, and no elevation.
  cross.SetLockedSlope(true, 0.05);
  main.SetLockedSlope(true, -0.01);
  screed_.SetCrossSlopeSensor(&cross);
  screed_.SetMainSlopeSensor(&main);
  screed_.CalcControlData(nowhere.Iterator());
  screed_.CalcControlDataRight(nowhere.Iterator());
  EXPECT_FALSE(screed_.SendControlDataLeft()); // no elevation out of design
  EXPECT_FALSE(screed_.SendControlDataRight());
  const std::vector<Send> cs = controller_.Sends(Send::CrossSlope), ms = controller_.Sends(Send::MainSlope);
  ASSERT_EQ(cs.size(), 2u);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_TRUE(cs[0] == (Send{Send::CrossSlope, 0, 0.05, true}));
  EXPECT_TRUE(cs[1] == (Send{Send::CrossSlope, 1, 0.05, true}));
  EXPECT_TRUE(ms[1] == (Send{Send::MainSlope, 1, -0.01, true}));
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());
  // The sensors are locals of this test, while the screed belongs to the fixture and outlives
  // them, so they are unhooked first.
  screed_.SetCrossSlopeSensor(nullptr);
  screed_.SetMainSlopeSensor(nullptr);
}

TEST_F(ScreedRig, SendModesChooseTheSidesThatGetAnElevation)
{
  Design design(0.0, 0.0, 40.0, 40.0, PlaneZ);
  Algorithm(true, true);
  screed_.CalcControlData(design.Iterator());
  // Kept for comparison: in mode 4 the right position must receive this 0.2268 and not the right
  // side's 0.3068.
  const double left = screed_.GetLeftElevation();
  const struct {
    bool left, right;
    int mode;
  } modes[] = {{true, true, 2}, {true, false, 3}, {false, true, 4}, {false, false, 5}};
  for (const auto& m : modes) {
    screed_.SetSendElevationOnly(m.left, m.right);
    EXPECT_EQ(screed_.SendMode(), m.mode);
  }
  // Mode 4: the left side's value goes out as the right elevation; the left sender refuses.
  screed_.SetSendElevationOnly(false, true);
  controller_.Clear();
  EXPECT_TRUE(screed_.SendControlData());
  ASSERT_EQ(controller_.Sends(Send::Elevation).size(), 1u);
  EXPECT_EQ(controller_.Sends(Send::Elevation)[0].position, IMPLEMENT_CONTROL_RIGHT);
  EXPECT_EQ(controller_.Sends(Send::Elevation)[0].value, left);
  EXPECT_TRUE(controller_.Sends(Send::CrossSlope).empty());
  // The refusal holds for single elevations too and follows the side flags: in mode 4 the left is
  // turned away, in mode 3 the right, although the link is up.
  EXPECT_FALSE(screed_.SetElevationLeft(0.1));
  screed_.SetSendElevationOnly(true, false);
  EXPECT_FALSE(screed_.SetElevationRight(0.1));
  EXPECT_TRUE(screed_.SetElevationLeft(0.1));
}

TEST_F(ScreedRig, AveragingRunsOverTheLastSamplesOfEachSide)
{
  // Averaging takes the permission, the switch and a count over 1; lacking one of them the samples
  // pass unchanged. With a count of 3 the window fills up and then slides: 1, (1+2)/2 = 1.5,
  // (1+2+3)/3 = 2, (2+3+4)/3 = 3.
  const struct {
    bool can, on;
    int count;
    std::vector<double> sent;
  } cases[] = {
      {true, true, 1, {1.0, 2.0, 3.0, 4.0}},
      {true, false, 3, {1.0, 2.0, 3.0, 4.0}},
      {false, true, 3, {1.0, 2.0, 3.0, 4.0}},
      {true, true, 3, {1.0, 1.5, 2.0, 3.0}},
  };
  for (const auto& c : cases) {
    CScreed screed(L"Screed", *file_);
    screed.SetControlInterface(&controller_);
    screed.SetCanDoAveraging(c.can);
    screed.SetAveragingEnabled(c.on);
    screed.SetLeftAverage(c.count);
    screed.SetRightAverage(c.count);
    // Both sides run on one screed, the left first. The right must start again at 1.0, which shows
    // that the windows are separate.
    for (bool left : {true, false}) {
      controller_.Clear();
      for (double x : {1.0, 2.0, 3.0, 4.0})
        EXPECT_TRUE(left ? screed.SetElevationLeft(x) : screed.SetElevationRight(x));
      const std::vector<Send> sends = controller_.Sends(Send::Elevation);
      ASSERT_EQ(sends.size(), c.sent.size());
      for (std::size_t i = 0; i < sends.size(); ++i) {
        EXPECT_DOUBLE_EQ(sends[i].value, c.sent[i]) << c.count << " " << i;
        EXPECT_EQ(sends[i].position, left ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT);
      }
    }
  }
}

TEST_F(ScreedRig, AveragingStartsAfreshAfterALostLinkOrAChangedSetting)
{
  screed_.SetCanDoAveraging(true);
  screed_.SetAveragingEnabled(true);
  screed_.SetLeftAverage(3);
  screed_.SetRightAverage(3);
  const auto sendBoth = [&](double x) {
    EXPECT_TRUE(screed_.SetElevationLeft(x));
    EXPECT_TRUE(screed_.SetElevationRight(x));
  };
  const auto lastSent = [&](ImplementControlPosition position) {
    double value = kUnset;
    for (const Send& s : controller_.Sends(Send::Elevation))
      if (s.position == position)
        value = s.value;
    return value;
  };
  struct Break {
    const char* name;
    std::function<void()> apply;
  } breaks[] = {
      {"link lost",
       [&] {
         // The refused 9.0 must not stay in a window: averaged with the 0 that follows it would
         // give 4.5.
         controller_.SetState(COMMS_DISCONNECTED);
         EXPECT_FALSE(screed_.SetElevationLeft(9.0));
         EXPECT_FALSE(screed_.SetElevationRight(9.0));
         controller_.SetState(COMMS_CONNECTED);
       }},
      {"averaging off and on",
       [&] {
         screed_.SetAveragingEnabled(false);
         screed_.SetAveragingEnabled(true);
       }},
      {"count changed",
       [&] {
         // A change from 3 to 4 empties the window; with the old samples kept, the next average
         // would be (3+3+3+0)/4 = 2.25.
         screed_.SetLeftAverage(4);
         screed_.SetRightAverage(4);
       }},
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.name);
    // Three samples fill a window of three, pushing out the 0 and 1 left from the round before.
    sendBoth(3.0);
    sendBoth(3.0);
    sendBoth(3.0);
    b.apply();
    controller_.Clear();
    // Only the new sample counts: 0, not the average of 3, 3 and 0.
    sendBoth(0.0);
    EXPECT_EQ(lastSent(IMPLEMENT_CONTROL_LEFT), 0.0);
    EXPECT_EQ(lastSent(IMPLEMENT_CONTROL_RIGHT), 0.0);
    sendBoth(1.0);
    EXPECT_DOUBLE_EQ(lastSent(IMPLEMENT_CONTROL_LEFT), 0.5);
    EXPECT_DOUBLE_EQ(lastSent(IMPLEMENT_CONTROL_RIGHT), 0.5);
  }
}

namespace {

// A controller that drives the front and the rear edge of each side.
class FrontAndRearController : public RecordingController {
public:
  bool FrontAndRearControl() override { return true; }
};

} // namespace

TEST(ScreedFrontRear, TheOtherEdgeOfTheDepthGoesToTheFrontPositions)
{
  auto file = MachineFileWith(L"<Implement><Name>Screed</Name><Type>Screed</Type><Width>4</Width>"
                              L"<Length>0.5</Length></Implement>");
  CScreed screed(L"Screed", *file);
  ASSERT_DOUBLE_EQ(screed.Length(), 0.5);
  FrontAndRearController controller;
  screed.SetControlInterface(&controller);
  screed.SetHeading(0.0);
  CGeoPoint left(10.0, 10.0, kSensorZ), right(10.0, 14.0, kSensorZ);
  screed.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
  screed.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
  // Rising 0.1 northwards: the other edge, half a metre ahead, lies 0.05 higher.
  Design design(0.0, 0.0, 40.0, 40.0, [](double n, double e) { return PlaneZ(n, e) + 0.1 * n; });
  screed.EnableBladeControl(false);
  screed.CalcControlData(design.Iterator());
  screed.CalcControlDataRight(design.Iterator());
  EXPECT_TRUE(screed.LeftInDesign2());
  // Half a metre ahead at 0.1 per metre is 0.05. The heading of 0 makes ahead the same direction
  // as the design's northward rise.
  EXPECT_NEAR(screed.LeftFrontRearElevation() - screed.GetLeftElevation(), 0.05, 1e-6);
  EXPECT_TRUE(screed.SendControlDataLeft());
  const std::vector<Send> sends = controller.Sends(Send::Elevation);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].position, IMPLEMENT_CONTROL_FRONT);
  EXPECT_NEAR(sends[0].value, screed.LeftFrontRearElevation(), kClose);
  EXPECT_EQ(sends[1].position, IMPLEMENT_CONTROL_LEFT);
  EXPECT_NEAR(sends[1].value, screed.GetLeftElevation(), kClose);
}

TEST(ScreedFrontRear, BestFitCarriesTheLeftOtherEdgeAlongTheCrossSection)
{
  auto file = MachineFileWith(L"<Implement><Name>Screed</Name><Type>Screed</Type><Width>4</Width>"
                              L"<Length>0.5</Length></Implement>");
  CScreed screed(L"Screed", *file);
  screed.SetHeading(0.0);
  CGeoPoint left(10.0, 10.0, kSensorZ), right(10.0, 14.0, kSensorZ);
  screed.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
  screed.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
  // Only the left edge lies in this design, rising 0.1 northwards: the right values come from the
  // left edge's design point carried a width along the cross slope.
  const auto z = [](double n, double e) { return PlaneZ(n, e) + 0.1 * n; };
  Design design(0.0, 8.0, 40.0, 11.5, z);
  screed.EnableBladeControl(true);
  screed.EnableBestFitElevationControl(true);
  EXPECT_TRUE(screed.CalcControlData(design.Iterator()));
  // The other edge lies at north 10.5: 11.2500 - 9.9732 = 1.2768. The right one adds 4 * sin(0.02)
  // = 0.0800 to that, though no design lies beneath it, and both second flags turn true.
  EXPECT_NEAR(screed.LeftFrontRearElevation(), z(10.5, 10.0) - kPointZ, 1e-6);
  EXPECT_NEAR(screed.RightFrontRearElevation(), z(10.5, 10.0) + 4.0 * std::sin(kGrade) - kPointZ, 1e-6);
  EXPECT_TRUE(screed.LeftInDesign2());
  EXPECT_TRUE(screed.RightInDesign2());
}

TEST(ScreedFrontRear, TheDepthDecidesWhetherFrontAndRearCount)
{
  // The design ends 0.012 m ahead of the elevation points.
  const struct {
    // The other edge lies this far ahead. A depth of 0.015 would put it at north 10.015, past the
    // design's end at 10.012, yet the flag stays true: so shallow a screed has no second edge to
    // look up. At 0.02 it has, and the flag falls. A true flag alone therefore does not promise a
    // value.
    double length;
    bool secondFlag;
  } cases[] = {{0.01, true}, {0.015, true}, {0.02, false}};
  for (const auto& c : cases) {
    auto file = MachineFileWith(L"<Implement><Name>Screed</Name><Type>Screed</Type><Width>4</Width><Length>" +
                                std::to_wstring(c.length) + L"</Length></Implement>");
    CScreed screed(L"Screed", *file);
    screed.SetHeading(0.0);
    CGeoPoint left(10.0, 10.0, kSensorZ), right(10.0, 14.0, kSensorZ);
    screed.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
    screed.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
    Design design(0.0, 0.0, 10.012, 40.0, PlaneZ);
    screed.EnableBladeControl(false);
    EXPECT_TRUE(screed.CalcControlData(design.Iterator())) << c.length;
    EXPECT_EQ(screed.LeftFrontRearElevation(), kUnset) << c.length; // never computed, or beyond the design
    EXPECT_EQ(screed.LeftInDesign2(), c.secondFlag) << c.length;
  }
}

TEST_F(ScreedRig, EachSideReportsItsSensorHealthAndDesign)
{
  Design leftOnly(0.0, 8.0, 40.0, 12.0, PlaneZ);
  Algorithm(false, false);
  screed_.CalcControlData(leftOnly.Iterator());
  FixedPositionSensor sensor;
  screed_.SetStatus(&sensor, true);
  screed_.SetStatus(&sensor, false);
  sensor.SetValid(false);
  screed_.SetStatus(&sensor, true);
  sensor.SetInstalled(false);
  screed_.SetStatus(&sensor, false);
  const std::vector<Send> health = controller_.Sends(Send::SensorOK);
  ASSERT_EQ(health.size(), 4u);
  // Position 0 is the side called with true, the left. The report takes a valid sensor and a side
  // in design: the right fails on the design, then the left on the sensor's validity. A sensor
  // that is not installed counts as fine, even on a side out of design, as the last entry shows.
  EXPECT_TRUE(health[0] == (Send{Send::SensorOK, 0, 0.0, true}));
  EXPECT_TRUE(health[1] == (Send{Send::SensorOK, 1, 0.0, false}));
  EXPECT_TRUE(health[2] == (Send{Send::SensorOK, 0, 0.0, false}));
  EXPECT_TRUE(health[3] == (Send{Send::SensorOK, 1, 0.0, true}));
}

TEST_F(ScreedRig, TheRightMainSlopeIsNeverItsOwn)
{
  double slope = 0.123;
  EXPECT_FALSE(screed_.GetMainSlopeRight(slope));
  EXPECT_EQ(slope, 0.123);
}

// ---- Points and transformations ---------------------------------------------------------------

namespace {

struct PointCase {
  const wchar_t* name;
  double ahead, right, up;
};

void ExpectPoints(CScreed& screed, const std::vector<PointCase>& cases)
{
  for (const PointCase& c : cases) {
    CGeoPoint p;
    // The last argument false asks for the point untransformed, so heading and position on the
    // grid play no part.
    ASSERT_TRUE(screed.GetPOI(c.name, p, false)) << CStringA(c.name).GetString();
    EXPECT_NEAR(p.Northing(), c.ahead, kTight) << CStringA(c.name).GetString();
    EXPECT_NEAR(p.Easting(), c.right, kTight) << CStringA(c.name).GetString();
    EXPECT_NEAR(p.Elevation(), c.up, kTight) << CStringA(c.name).GetString();
  }
}

} // namespace

TEST_F(ScreedRig, TwoSensorsPlaceEveryPointInItsSensorsFrame)
{
  // Three values for each side: how far the sensor lies above, ahead and right of its edge. The
  // points are seen from the sensor, so they appear with the sign turned: 0.1, 0.2, 0.3 puts the
  // left edge at -0.2 ahead, -0.3 right, -0.1 up.
  screed_.ChangeSensorOffset(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
  // The crossed points add the 4 m width in one frame and take height and ahead from the other
  // edge: right from left is -0.3 + 4 = 3.7 across with the right side's -0.5 and -0.4, left from
  // right is -0.6 - 4 = -4.6. The assist points ignore these offsets.
  ExpectPoints(screed_, {
                            {L"Implement Left", -0.2, -0.3, -0.1},
                            {L"Implement Right", -0.5, -0.6, -0.4},
                            {L"Implement Middle", -0.2, 1.7, -0.1},
                            {L"Left Elevation", -0.2, -0.3, -0.1},
                            {L"Right Elevation", -0.5, -0.6, -0.4},
                            {L"Right from Left", -0.5, 3.7, -0.4},
                            {L"Left from Right", -0.2, -4.6, -0.1},
                            {L"Left Assist", 0.0, -3.0, -0.03},
                            {L"Right Assist", 0.0, 1.0, -0.03},
                            {L"Mid Assist", 0.0, -1.0, -0.03},
                        });
  EXPECT_EQ(screed_.GetTransForPOI(L"Implement Right"), screed_.RightTrans());
  EXPECT_EQ(screed_.GetTransForPOI(L"Left Elevation"), screed_.LeftTrans());
  std::vector<CString> names;
  // The list offers three names, and the returned one is the middle; the elevation, assist and
  // crossed points stay reachable by name but are not listed.
  EXPECT_EQ(screed_.GetPOINames(names), L"Implement Middle");
  EXPECT_EQ(names, (std::vector<CString>{L"Implement Left", L"Implement Middle", L"Implement Right"}));

  // "Left from Right" lies a width left of the right edge, on the grid too.
  CGeoPoint fromRight, rightEdge;
  // The third argument picks the left edge as seen from the right sensor: 14 - 4.6 = 9.4, against
  // 14 - 0.6 = 13.4 for the right edge.
  ASSERT_TRUE(screed_.LeftEdge(fromRight, true, true));
  ASSERT_TRUE(screed_.RightEdge(rightEdge, true, false));
  EXPECT_NEAR(rightEdge.Easting() - fromRight.Easting(), 4.0, kClose);
}

TEST_F(ScreedRig, OverridesMoveTheElevationPointsOnlyWhenBothAreSet)
{
  const struct {
    double left, right;
    double leftAhead, rightAhead;
  } cases[] = {{1.0, 2.0, 1.0, 2.0}, {1.0, kUnset, 0.0, 0.0}, {kUnset, 2.0, 0.0, 0.0}};
  // The first case sets both, and the later ones must go back to 0 ahead, so a half-set pair
  // cancels the earlier override as well.
  for (const auto& c : cases) {
    screed_.SetOverrideFrontRear(c.left, c.right, kUnset, kUnset);
    ExpectPoints(screed_, {{L"Left Elevation", c.leftAhead, 0.0, -0.0268},
                           {L"Right Elevation", c.rightAhead, 0.0, -0.0268}});
  }
}

TEST_F(ScreedRig, ASonicPointNeedsBothItsValues)
{
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_FALSE(screed_.GetSonicOffsets(a, b, c, d));
  // The left pair is complete, the right one lacks its first value. The joint query needs all
  // four, while each point needs only its own two.
  screed_.SetSonicOffsets(0.1, 0.2, kUnset, 0.4);
  EXPECT_FALSE(screed_.GetSonicOffsets(a, b, c, d));
  CGeoPoint p;
  EXPECT_TRUE(screed_.LeftSonicEdge(p, false));
  EXPECT_NEAR(p.Easting(), -0.2, kClose);
  EXPECT_FALSE(screed_.RightSonicEdge(p, false));
  screed_.SetSonicOffsets(0.1, 0.2, 0.3, 0.4);
  EXPECT_TRUE(screed_.GetSonicOffsets(a, b, c, d));
  EXPECT_EQ(d, 0.4);
  ASSERT_TRUE(screed_.RightSonicEdge(p, false));
  // Counted from the left edge: the width less the offset, 3.6 here and 4.6 once the width is 5.
  EXPECT_NEAR(p.Easting(), 4.0 - 0.4, kClose);
  // The right sonic point hangs on the width.
  screed_.SetWidth(5.0);
  ASSERT_TRUE(screed_.RightSonicEdge(p, false));
  EXPECT_NEAR(p.Easting(), 5.0 - 0.4, kClose);
}

TEST_F(ScreedRig, TheEdgePointsFollowANewWidth)
{
  // The offsets to the right differ, 0.3 and 0.6, so a point worked from the wrong side's offset
  // shows. For width 5 the crossed points fall at 5 - 0.3 = 4.7 and -5 - 0.6 = -5.6, for 2.5 at
  // 2.2 and -3.1.
  screed_.ChangeSensorOffset(0.0268, 0.0, 0.3, 0.0268, 0.0, 0.6);
  for (double width : {5.0, 2.5}) {
    SCOPED_TRACE(width);
    screed_.SetWidth(width);
    ExpectPoints(screed_, {
                              {L"Implement Middle", 0.0, width / 2 - 0.3, -0.0268},
                              {L"Right from Left", 0.0, width - 0.3, -0.0268},
                              {L"Left from Right", 0.0, -width - 0.6, -0.0268},
                              {L"Right Assist", 0.0, width - 3.0, -0.03},
                              {L"Mid Assist", 0.0, width / 2 - 3.0, -0.03},
                          });
    // On the grid: the right edge taken from the left one lies a width right of it.
    CGeoPoint left, right;
    // The sensors still stand 4 m apart here. The right edge must follow the width, 5 or 2.5, and
    // not the right sensor's place.
    ASSERT_TRUE(screed_.LeftEdge(left, true, false));
    ASSERT_TRUE(screed_.RightEdgeFromLeft(right, true));
    EXPECT_NEAR(right.Easting() - left.Easting(), width, kClose);
  }
  // One sensor: the base points of the implement, which follow the width as well.
  screed_.SetSinglePositionSensorControl(true);
  screed_.SetWidth(3.0);
  CGeoPoint left, right;
  ASSERT_TRUE(screed_.GetPOI(L"Implement Left", left, false));
  ASSERT_TRUE(screed_.GetPOI(L"Implement Right", right, false));
  EXPECT_NEAR(right.Easting() - left.Easting(), 3.0, kClose);
}

TEST_F(ScreedRig, TheAssistStandsForTheEdgesOnTheGrid)
{
  CGeoPoint middle(10.0, 17.0, kSensorZ);
  screed_.SetMiddlePositionSensorName(L"Assist");
  screed_.UpdateTrans(middle, L"Assist", 0.0, 0.0, false, 0.0, 0.0);
  screed_.UseAssistForLeftAndRightEdge(true);
  CGeoPoint left, mid, right, local;
  // On the grid the edges come from the assist: 17 - 3 = 14, 17 - 1 = 16, 17 + 1 = 18. The left
  // and right sensors at 10 and 14 no longer count.
  ASSERT_TRUE(screed_.LeftEdge(left, true, false));
  ASSERT_TRUE(screed_.MidEdge(mid, true));
  ASSERT_TRUE(screed_.GetPOI(L"Implement Right", right, true));
  EXPECT_NEAR(left.Easting(), 14.0, kClose); // the assist 3 m right of the left edge
  EXPECT_NEAR(mid.Easting(), 16.0, kClose);
  EXPECT_NEAR(right.Easting(), 18.0, kClose);
  ASSERT_TRUE(screed_.GetPOI(L"Implement Right", local, false)); // untransformed: its own point
  EXPECT_NEAR(local.Easting(), 0.0, kClose);
}

TEST(ScreedPoints, EdgeNamesForGuidanceAndViewComeFromTheOtherSide)
{
  auto file = EmptyMachineFile();
  CScreed screed(L"Screed", *file);
  // The edges are exchanged for guidance and view; control and display keep the edge's own name,
  // and the middle passes through unchanged.
  const struct {
    PointOfInterestType type;
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {POI_TYPE_GUIDANCE, L"Implement Right", L"Right from Left"}, {POI_TYPE_VIEW, L"Implement Left", L"Left from Right"},
      {POI_TYPE_CONTROL, L"Implement Right", L"Implement Right"},  {POI_TYPE_GUIDANCE, L"Implement Middle", L"Implement Middle"},
      {POI_TYPE_DISPLAY, L"Implement Left", L"Implement Left"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(screed.ProcessPOIName(c.type, c.in), c.out);
}

TEST(ScreedPoints, OneSensorKeepsTheImplementsPointsAndTheirFrame)
{
  auto file = EmptyMachineFile();
  CScreed screed(L"Screed", *file);
  // One sensor means one frame: the left elevation, a point of the two-sensor setup, is gone, and
  // the right side hands out the left's transformation.
  screed.SetSinglePositionSensorControl(true);
  CGeoPoint p;
  EXPECT_FALSE(screed.GetPOI(L"Left Elevation", p, false));
  EXPECT_TRUE(screed.GetPOI(L"Implement Right", p, false));
  EXPECT_EQ(screed.RightTrans(), screed.LeftTrans());
  screed.SetUseMiddleOffsets(true);
  screed.SetSinglePositionSensorControl(false);
  screed.SecondarySensorForHeading(true);
  screed.SetupPOIs();
  CGeoPoint l, r;
  ASSERT_TRUE(screed.GetPOI(L"Implement Left", l, false));
  ASSERT_TRUE(screed.GetPOI(L"Implement Right", r, false));
  EXPECT_NEAR(l.Easting(), -3.0, kClose);
  EXPECT_NEAR(r.Easting(), -3.0, kClose);
}

// ---- Antenna offsets --------------------------------------------------------------------------

TEST(ScreedAntennas, RecordsFollowTheSensorsInUse)
{
  // An empty name means no sensor at that side. A right sensor alone still gives the left record
  // until the right is made primary. Middle offsets give one record; a second sensor for heading
  // gives both, even with no names, as does a single name that covers both sides.
  const struct {
    const char* name;
    const wchar_t *left, *right;
    bool secondary, middle, rightPrimary;
    std::vector<CString> records;
  } cases[] = {
      {"two sensors", L"Implement Left", L"Implement Right", false, false, false, {L"Implement Left", L"Implement Right"}},
      {"no left name", L"", L"Implement Right", false, false, false, {L"Implement Left"}},
      {"right primary", L"", L"Implement Right", false, false, true, {L"Implement Right"}},
      {"middle offsets", L"", L"", false, true, false, {L"Implement Middle"}},
      {"heading sensor", L"", L"", true, false, false, {L"Implement Left", L"Implement Right"}},
      {"one for both", L"Implement Left and Right", L"", false, false, false, {L"Implement Left", L"Implement Right"}},
  };
  for (const auto& c : cases) {
    auto file = EmptyMachineFile();
    CScreed screed(L"Screed", *file);
    screed.SetPositionSensorNames(c.left, c.right);
    screed.SecondarySensorForHeading(c.secondary);
    screed.SetUseMiddleOffsets(c.middle);
    screed.OverridePrimarySensorIsRight(c.rightPrimary);
    std::vector<XMLOffset3D> records;
    screed.GetAntennaOffsets(records);
    std::vector<CString> names;
    for (const XMLOffset3D& r : records)
      names.push_back(r.Name);
    EXPECT_EQ(names, c.records) << c.name;
  }
}

TEST(ScreedAntennas, OnlyTheNamedOffsetsChange)
{
  auto file = EmptyMachineFile();
  CScreed screed(L"Screed", *file);
  // A name the screed does not know changes nothing: both sides keep 0.0268 above and 0 for the
  // rest.
  std::vector<XMLOffset3D> unknown{AntennaOffset(L"Cab", 1, 2, 3)};
  screed.SetAntennaOffsets(unknown);
  double v[6];
  screed.GetDualCalibrationOffsets(v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{0.0268, 0, 0, 0.0268, 0, 0}));
  // The middle offset is kept apart from the pair: here the left values stay and only the right
  // ones turn to 4, 5, 6. The 1 and 3 come out again below, once middle offsets are in use and the
  // names are empty.
  std::vector<XMLOffset3D> named{AntennaOffset(L"Implement Middle", 1, 2, 3), AntennaOffset(L"Implement Right", 4, 5, 6)};
  screed.SetAntennaOffsets(named);
  screed.GetDualCalibrationOffsets(v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{0.0268, 0, 0, 4, 5, 6}));
  screed.SetUseMiddleOffsets(true);
  screed.SetPositionSensorNames(L"", L"");
  std::vector<XMLOffset3D> out;
  screed.GetAntennaOffsets(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Above, 1.0);
  EXPECT_EQ(out[0].Right, 3.0);
}

// ---- Cab menu ---------------------------------------------------------------------------------

TEST(ScreedMenu, FourIdsAreTakenWhateverIsShown)
{
  // From the start id 100 the dialog takes 101, averaging 102 and slope control 103. Entries that
  // are not shown leave a gap, so an id means the same whatever the setup. The slope entry is
  // dropped with one sensor unless it is forced.
  const struct {
    const char* name;
    bool canAverage, single, allowSlope, pan;
    std::vector<UINT> children;
    const wchar_t* top;
  } cases[] = {
      {"plain", false, false, false, false, {101, 103}, L"Screed control..."},
      {"averaging", true, false, false, false, {101, 102, 103}, L"Screed control..."},
      {"one sensor", false, true, false, false, {101}, L"Screed control..."},
      {"slope forced", false, true, true, true, {101, 103}, L"Paver Control..."},
  };
  for (const auto& c : cases) {
    auto file = EmptyMachineFile();
    CScreed screed(L"Screed", *file);
    screed.SetCanDoAveraging(c.canAverage);
    screed.SetSinglePositionSensorControl(c.single);
    screed.OverrideAllowSlopeControlMenu(c.allowSlope);
    screed.SetPaverControlTitle(c.pan);
    std::vector<MenuTree> menus;
    EXPECT_EQ(screed.GetControlMenuIDs(100, menus), 104) << c.name;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commandId, 100u);
    EXPECT_EQ(menus[0].text, c.top) << c.name;
    std::vector<UINT> ids;
    for (const MenuTree& child : menus[0].children)
      ids.push_back(child.commandId);
    EXPECT_EQ(ids, c.children) << c.name;
    EXPECT_EQ(screed.BladeControlMenuID(), 100);
  }
}

TEST(ScreedMenu, RequestsOpenTheScreedDialogAndLeaveTheOthersToTheMachine)
{
  auto file = EmptyMachineFile();
  CScreed screed(L"Screed", *file);
  std::vector<MenuTree> menus;
  // Hands out the ids first; the requests below are matched against the start id given here.
  screed.GetControlMenuIDs(100, menus);
  UINT extra = 0;
  CWnd* dialog = nullptr;
  ASSERT_TRUE(screed.MenuRequest(101, &dialog, nullptr, 0, extra));
  auto* blade = dynamic_cast<CBladeControlDlg*>(dialog);
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(blade->Mode(), CBladeControlDlg::MODE_SCREED);
  EXPECT_TRUE(blade->OptionCheckState());
  blade->SetOptionCheckState(false);
  bool changed = false;
  EXPECT_TRUE(screed.EndMenuRequest(101, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(screed.OptionFlag());
  dialog = nullptr;
  EXPECT_TRUE(screed.MenuRequest(102, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr);
  changed = false;
  EXPECT_TRUE(screed.EndMenuRequest(102, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(screed.EndMenuRequest(102, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(screed.EndMenuRequest(103, IDOK, changed));
  // True means the id was the screed's. 104 lies just past its range and 99 just before it, so
  // both are left to others.
  EXPECT_FALSE(screed.MenuRequest(104, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(screed.EndMenuRequest(99, IDOK, changed));
}

// ---- Machine-file record ----------------------------------------------------------------------

TEST(ScreedRecord, WrittenReadAndWrittenAgainTheSame)
{
  auto file = MachineFileWith(L"");
  CScreed screed(L"Screed", *file);
  screed.SetWidth(5.0);
  screed.SetAveragingEnabled(true);
  screed.SetLeftAverage(7);
  screed.SetRightAverage(9);
  screed.BuildXML(*file);
  const CString first = file->WriteToStringW(false);

  auto again = MachineFileWith(L"");
  ASSERT_TRUE(again->ReadFromString(first));
  XMLMachine header;
  ASSERT_TRUE(again->ExtractHeader(header, 0));
  // The constructor takes the settings from the file; nothing else is called on this screed before
  // they are checked.
  CScreed read(L"Screed", *again);
  EXPECT_TRUE(read.AveragingEnabled());
  EXPECT_EQ(read.LeftAverage(), 7);
  EXPECT_EQ(read.RightAverage(), 9);
  EXPECT_EQ(read.Width(), 5.0);
  // Written into the file that already holds the record: the same text means that it was replaced
  // and not added a second time.
  read.BuildXML(*again);
  EXPECT_EQ(again->WriteToStringW(false), first);
}

TEST(ScreedRecord, AFileWithoutDocumentGetsNothing)
{
  // Default constructed, with no document in it, unlike the one made by MachineFileWith above. The
  // look-up at the end must find no record.
  CXMLMachineFile file;
  CScreed screed(L"Screed", file);
  screed.SetAveragingEnabled(true);
  screed.BuildXML(file);
  XMLImplement record;
  record.Name = L"Screed";
  EXPECT_FALSE(file.ExtractRecord(record, 0));
}

// ---- Threads ----------------------------------------------------------------------------------

TEST_F(ScreedRig, AveragingChangedOnTheInterfaceThreadWhileTheEventThreadSends)
{
  Design design(0.0, 0.0, 40.0, 40.0, PlaneZ);
  Algorithm(true, true);
  screed_.SetCanDoAveraging(true);
  std::atomic<bool> done{false};
  std::thread events([&] {
    for (int i = 0; i < 300; ++i) {
      Place();
      screed_.CalcControlData(design.Iterator());
      screed_.CalcControlDataRight(design.Iterator());
      screed_.SendControlData();
      screed_.SendControlDataRight();
    }
    done = true;
  });
  for (int i = 0; !done; ++i) {
    // Switch and counts change with nearly every pass, 1 to 5 on the left and 1 to 3 on the right,
    // so windows are emptied and resized between and during sends.
    screed_.SetAveragingEnabled(i % 2 == 0);
    screed_.SetLeftAverage(1 + i % 5);
    screed_.SetRightAverage(1 + i % 3);
  }
  events.join();
  // Every elevation sent is a side's error or an average of such: within the two sides' range (the
  // frame leans with the design slope from the second cycle on, by less than a millimetre here).
  const double low = PlaneZ(0, 10) - kPointZ - 1e-3, high = PlaneZ(0, 14) - kPointZ + 1e-3;
  const std::vector<Send> sends = controller_.Sends(Send::Elevation);
  // 300 cycles with two sides each: no elevation may be lost while the settings change.
  ASSERT_EQ(sends.size(), 600u);
  for (const Send& s : sends)
    EXPECT_TRUE(s.value >= low && s.value <= high) << s.value;
}
