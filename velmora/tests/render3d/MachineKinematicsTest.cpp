// The machine models' arithmetic: fitting a model to a machine from its markers, posing joints,
// and advancing tracks, wheels and drums with the distance travelled.
#include "velmora/render3d/MachineKinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace qelv_3d_render;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A missing value ends this helper before it is dereferenced; the calling test goes on with its
// next check. The label names the case, since many cases pass through the same lines.
void ExpectVec(const Vec3& expected, const std::optional<Vec3>& actual, const char* what)
{
  ASSERT_TRUE(actual.has_value()) << what;
  EXPECT_NEAR(expected.X, actual->X, 1e-4f) << what;
  EXPECT_NEAR(expected.Y, actual->Y, 1e-4f) << what;
  EXPECT_NEAR(expected.Z, actual->Z, 1e-4f) << what;
}

// Plain vectors are wrapped so that both forms share one comparison and one tolerance.
void ExpectVec(const Vec3& expected, const Vec3& actual, const char* what)
{
  ExpectVec(expected, std::optional<Vec3>(actual), what);
}

} // namespace

TEST(MachineKinematics, RatioRefusesZeroAndNonFiniteDivisions)
{
  EXPECT_EQ(std::optional<float>(2.5f), Ratio(5.0, 2.0));
  EXPECT_FALSE(Ratio(5.0, 0.0));
  EXPECT_FALSE(Ratio(0.0, 0.0));
  // Both operands are finite here, but the quotient overflows to infinity, so the result has to be
  // checked as well as the divisor.
  EXPECT_FALSE(Ratio(1e300, 1e-300));
  EXPECT_FALSE(Ratio(std::nan(""), 1.0));
  // A missing operand gives a missing result. This is what lets one zero divisor in a fit carry
  // through to the values that depend on it.
  EXPECT_FALSE(Ratio(std::nullopt, std::optional<float>(1.0f)));
  EXPECT_FALSE(Ratio(std::optional<float>(1.0f), std::nullopt));
  EXPECT_EQ(std::optional<float>(-0.5f), Ratio(std::optional<float>(1.0f), std::optional<float>(-2.0f)));
}

TEST(MachineKinematics, TravelIsSignedByTheDirectionTheMachineFaces)
{
  struct Case {
    const char* what;
    Vec3 from, to;
    float heading; // radians
    std::optional<float> travel;
  };
  // Travel is measured in plan, so a change of elevation alone gives none. Neither does a move
  // that keeps the distance from the origin: (3, 4) and (4, 3) are both 5 away. In the last case
  // the move is (3, 4), 5 long, and the heading 0.6435 is atan(3 / 4), the same direction, so the
  // sign is positive.
  const Case cases[] = {
      {"standing still", {3, 0, 4}, {3, 0, 4}, 0.0f, std::nullopt},
      {"only the elevation changes", {3, 0, 4}, {3, 7, 4}, 0.0f, std::nullopt},
      {"around the origin at the same distance", {3, 0, 4}, {4, 0, 3}, 0.0f, std::nullopt},
      {"north facing north", {0, 0, 1}, {0, 0, 3}, 0.0f, 2.0f},
      {"south facing north (reversing)", {0, 0, 3}, {0, 0, 1}, 0.0f, -2.0f},
      {"east facing east", {1, 0, 0}, {4, 0, 0}, kPi / 2, 3.0f},
      {"east facing west", {1, 0, 0}, {4, 0, 0}, -kPi / 2, -3.0f},
      {"north-east facing north-east", {1, 0, 1}, {4, 0, 5}, 0.6435011f, 5.0f},
  };
  for (const Case& c : cases) {
    // The new position comes first and the old one second; swapping them would flip the sign.
    const std::optional<float> travel = SignedTravel(c.to, c.from, c.heading);
    // This has to be fatal: the comparison below reads both values as soon as the result has one.
    ASSERT_EQ(c.travel.has_value(), travel.has_value()) << c.what;
    if (travel) {
      EXPECT_NEAR(*c.travel, *travel, 1e-5f) << c.what;
    }
  }
}

TEST(MachineKinematics, TrackTextureScrollsBothWaysAndWraps)
{
  EXPECT_FLOAT_EQ(0.25f, ScrollTexture(0.0f, 0.25f));
  // 0.75 + 0.75 = 1.5 drops its whole turn and leaves 0.5. A negative offset keeps its sign, so
  // scrolling back from 0 gives -0.25 and not 0.75.
  EXPECT_FLOAT_EQ(0.5f, ScrollTexture(0.75f, 0.75f));
  EXPECT_FLOAT_EQ(-0.25f, ScrollTexture(0.0f, -0.25f));
  EXPECT_FLOAT_EQ(0.0f, ScrollTexture(0.25f, -0.25f));
}

namespace {

// A model whose markers give a boom pivot height 2, boom length 4, stick length 2, bucket length
// 1 and bucket width 2 in model units.
ExcavatorMarkers ModelMarkers()
{
  // The markers are read in pairs, along one axis per pair: height from Y, the boom, stick and
  // bucket lengths from Z, width from X. The stray Y values prove it: the boom pair is 4 apart in
  // Z but about 4.12 in a straight line, and the stick pair runs backwards yet counts as 2.
  ExcavatorMarkers m;
  m.m[0] = {0, 0, 0};
  m.m[1] = {0, 2, 1};
  m.m[2] = {0, 0, 0};
  m.m[3] = {0, 1, 4};
  m.m[4] = {0, 0, 0};
  m.m[5] = {0, 0, -2};
  m.m[6] = {0, 0, 0};
  m.m[7] = {0, 0.5f, 1};
  m.m[8] = {-1, 0, 0};
  m.m[9] = {1, 0, 0};
  return m;
}

ExcavatorSizes MachineSizes(bool secondaryBoom)
{
  // The letters are the machine's size over the model's: s = 3 / 2, b = 6 / 4, k = 4 / 2. The
  // secondary boom is measured against the model's stick length, so c = 6 / 2.
  ExcavatorSizes s;
  s.boomPivotHeight = 3;     // s = 1.5
  s.boomLength = 6;          // b = 1.5
  s.secondaryBoomLength = 6; // c = 3
  s.stickLength = 4;         // k = 2
  // The order is right, above, ahead.
  s.sensorOffset = {0.5f, 1, 2};
  s.hasSecondaryBoom = secondaryBoom;
  return s;
}

} // namespace

TEST(MachineKinematics, ExcavatorFitScalesEachPartToTheMachine)
{
  struct Case {
    const char* what;
    bool secondaryBoom;
    ExcavatorBucketSizes bucket;
    float stickScale; // k / b, or k / c under a secondary boom
    std::optional<Vec3> pivotScale;
  };
  // The pivot's X is the width scale, its Z the length scale and its Y the mean of the two: (0.75
  // + 1) / 2 = 0.875. For the tilting bucket the division by k falls away, which doubles all
  // three.
  const Case cases[] = {
      // w = (3 / 2) / k = 0.75, l = (2 / 1) / k = 1
      {"ordinary bucket", false, {true, false, 3, 2}, 2.0f / 1.5f, Vec3(0.75f, 0.875f, 1.0f)},
      {"with a secondary boom", true, {true, false, 3, 2}, 2.0f / 3.0f, Vec3(0.75f, 0.875f, 1.0f)},
      // A tilting bucket hangs below the attachment joint, whose 1 / k it does not undo.
      {"tilting bucket", false, {true, true, 3, 2}, 2.0f / 1.5f, Vec3(1.5f, 1.75f, 2.0f)},
      {"not a bucket", false, {false, false, 3, 2}, 2.0f / 1.5f, std::nullopt},
  };
  for (const Case& c : cases) {
    const ExcavatorFit fit = FitExcavator(ModelMarkers(), MachineSizes(c.secondaryBoom), c.bucket, 0.5f);
    ASSERT_TRUE(fit.bodyScale) << c.what;
    EXPECT_FLOAT_EQ(1.5f, *fit.bodyScale) << c.what;
    // −(m1 × s + (right, above, ahead)): the sensor at the pivot's origin.
    ExpectVec({-0.5f, -4.0f, -3.5f}, fit.bodyPosition, c.what);
    // A joint inherits its parent's scale, so it holds its own scale divided by the parent's: b /
    // s = 1.5 / 1.5 = 1. Down the chain 1.5 * 1 * (2 / 1.5) gives the stick its k = 2, and the
    // attachment joint's 1 / k brings the total back to 1.
    EXPECT_EQ(std::optional<float>(1.0f), fit.boomJointScale) << c.what;
    // This is c / b = 3 / 1.5, worked out whether or not the machine has a secondary boom.
    EXPECT_EQ(std::optional<float>(2.0f), fit.secondaryBoomJointScale) << c.what;
    ASSERT_TRUE(fit.stickJointScale) << c.what;
    EXPECT_FLOAT_EQ(c.stickScale, *fit.stickJointScale) << c.what;
    EXPECT_EQ(std::optional<float>(0.5f), fit.attachmentJointScale) << c.what;
    if (c.pivotScale) {
      ExpectVec(*c.pivotScale, fit.attachmentPivotScale, c.what);
    } else {
      EXPECT_FALSE(fit.attachmentPivotScale) << c.what;
    }
    ASSERT_TRUE(fit.trackScrollFactor) << c.what;
    // The divisor is the track length given, 0.5, times the body scale 1.5.
    EXPECT_FLOAT_EQ(0.4296875f / 0.75f, *fit.trackScrollFactor) << c.what;
  }
}

TEST(MachineKinematics, ExcavatorFitLeavesPartsWithAZeroDivisorAsLoaded)
{
  // The boom pivot markers at one height: the body and what divides by its scale stay.
  ExcavatorMarkers flat = ModelMarkers();
  flat.m[1].Y = flat.m[0].Y;
  ExcavatorFit fit = FitExcavator(flat, MachineSizes(false), {true, false, 3, 2}, 0.5f);
  EXPECT_FALSE(fit.bodyScale);
  EXPECT_FALSE(fit.bodyPosition);
  EXPECT_FALSE(fit.boomJointScale);
  EXPECT_FALSE(fit.trackScrollFactor);
  // The stick's scale is k / b and the bucket's uses k, so neither needs the missing body scale.
  EXPECT_TRUE(fit.stickJointScale);
  EXPECT_TRUE(fit.attachmentPivotScale);

  // A machine without a stick length: the attachment joint and an ordinary bucket stay.
  ExcavatorSizes noStick = MachineSizes(false);
  noStick.stickLength = 0;
  fit = FitExcavator(ModelMarkers(), noStick, {true, false, 3, 2}, 0.5f);
  // The stick itself scales to 0, which is a valid result because 0 is the dividend here. The
  // attachment joint and the ordinary bucket divide by that 0 and so get nothing.
  EXPECT_EQ(std::optional<float>(0.0f), fit.stickJointScale);
  EXPECT_FALSE(fit.attachmentJointScale);
  EXPECT_FALSE(fit.attachmentPivotScale);
  EXPECT_TRUE(fit.bodyScale);

  // Bucket width markers on top of each other; tracks without length.
  ExcavatorMarkers narrow = ModelMarkers();
  narrow.m[9] = narrow.m[8];
  // The bucket is a tilting one, so its scale does not involve the stick and the zero width span
  // alone is what removes it.
  fit = FitExcavator(narrow, MachineSizes(false), {true, true, 3, 2}, 0.0f);
  EXPECT_FALSE(fit.attachmentPivotScale);
  EXPECT_FALSE(fit.trackScrollFactor);
  EXPECT_TRUE(fit.boomJointScale);
}

TEST(MachineKinematics, ExcavatorJointsTurnRelativeToTheirParents)
{
  const float deg = 1.0f / kDegreesPerRadian; // one degree in radians
  struct Case {
    const char* what;
    ExcavatorAngles angles;
    Vec3 boom, secondaryBoom, stick;
    // Set only for a tilting attachment, where the joint takes over the pitch and the pivot keeps
    // the roll.
    std::optional<Vec3> attachmentJoint;
    Vec3 attachmentPivot;
  };
  // A joint turns by the negated difference between its angle and its parent's. With one boom at
  // 30 and a stick at -60 the stick turns -(-60 - 30) = 90; under a secondary boom at 10 it turns
  // -(-60 - 10) = 70. The attachment at -120 turns 60 from the stick. A roll counts only when the
  // attachment tilts, so the 5 degrees in the first posed case vanish, and an inverted bucket is
  // turned 180 about Z.
  const Case cases[] = {
      {"resting", {}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, std::nullopt, {0, 0, 0}},
      {"one boom",
       {30 * deg, 99 * deg, -60 * deg, -120 * deg, 5 * deg, false, false, false},
       {-30, 0, 0},
       {-69, 0, 0},
       {90, 0, 0},
       std::nullopt,
       {60, 0, 0}},
      {"secondary boom carries the stick",
       {30 * deg, 10 * deg, -60 * deg, -120 * deg, 0, true, false, false},
       {-30, 0, 0},
       {20, 0, 0},
       {70, 0, 0},
       std::nullopt,
       {60, 0, 0}},
      {"inverted bucket",
       {0, 0, -60 * deg, -120 * deg, 0, false, false, true},
       {0, 0, 0},
       {0, 0, 0},
       {60, 0, 0},
       std::nullopt,
       {60, 0, 180}},
      {"tilting attachment rolls",
       {0, 0, -60 * deg, -120 * deg, 25 * deg, false, true, false},
       {0, 0, 0},
       {0, 0, 0},
       {60, 0, 0},
       Vec3(60, 0, 0),
       {0, 25, 0}},
      {"inverted tilting attachment",
       {0, 0, -60 * deg, -120 * deg, -25 * deg, false, true, true},
       {0, 0, 0},
       {0, 0, 0},
       {60, 0, 0},
       Vec3(60, 0, 0),
       {0, -25, 180}},
  };
  for (const Case& c : cases) {
    const ExcavatorJointRotations r = PoseExcavator(c.angles);
    ExpectVec(c.boom, r.boom, c.what);
    ExpectVec(c.secondaryBoom, r.secondaryBoom, c.what);
    ExpectVec(c.stick, r.stick, c.what);
    // Whether the joint is set at all is part of the result: a value for an ordinary bucket would
    // be as wrong as a missing one for a tilting bucket.
    ASSERT_EQ(c.attachmentJoint.has_value(), r.attachmentJoint.has_value()) << c.what;
    if (c.attachmentJoint)
      ExpectVec(*c.attachmentJoint, r.attachmentJoint, c.what);
    ExpectVec(c.attachmentPivot, r.attachmentPivot, c.what);
  }
}

TEST(MachineKinematics, WheelLoaderRestsItsBoomAndBucketAtTheModelAngles)
{
  // With all angles at zero the joints still hold an offset, because the model is not built in
  // that pose. The two rest angles add up to -10.
  const LoaderJointRotations rest = PoseWheelLoader(0, 0, 0);
  EXPECT_FLOAT_EQ(-35.67499923706055f, rest.boom.X);
  EXPECT_FLOAT_EQ(25.67499923706055f, rest.bucket.X);
  EXPECT_FLOAT_EQ(0.0f, rest.roll.Z);

  const float deg = 1.0f / kDegreesPerRadian;
  const LoaderJointRotations raised = PoseWheelLoader(20 * deg, 50 * deg, -8 * deg);
  // Raising the boom by 20 takes it from -35.675 to -55.675.
  EXPECT_NEAR(-55.675f, raised.boom.X, 1e-4f);
  // The bucket's turn takes back the boom's: the two sum to -(50 + 10) = -60, so the bucket's
  // angle does not depend on how high the boom is.
  EXPECT_NEAR(-(60.0f - 55.675f), raised.bucket.X, 1e-4f);
  EXPECT_NEAR(-8.0f, raised.roll.Z, 1e-4f);
}

TEST(MachineKinematics, WheelLoaderWheelsTurnOnceForTheirCircumference)
{
  struct Case {
    const char* what;
    float start, travel, end;
  };
  // The angle is 360 times the travel over the circumference, with whole turns dropped: 270 + 180
  // = 450 ends at 90. Going backwards from rest keeps the negative sign, -180.
  const Case cases[] = {
      {"a quarter of the way", 0, kLoaderWheelCircumference / 4, 90},
      {"one full turn", 0, kLoaderWheelCircumference, 0},
      {"on past a turn", 270, kLoaderWheelCircumference / 2, 90},
      {"backwards turns back", 90, -kLoaderWheelCircumference / 4, 0},
      {"backwards from rest", 0, -kLoaderWheelCircumference / 2, -180},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.end, TurnWheel(c.start, c.travel), 1e-3f) << c.what;
}

TEST(MachineKinematics, WheelLoaderFitScalesBodyBoomAndBucket)
{
  LoaderMarkers m;
  m.m[0] = {0, 2, 1}; // boom pivot
  m.m[1] = {0, 2, 5}; // bucket pivot: model boom length 4
  m.m[2] = {0, 2, 7}; // bucket width reference, 2 from the bucket pivot
  m.m[3] = {2, 2, 7};
  LoaderSizes sizes;
  sizes.boomPivotHeight = 3; // c = 1.5
  sizes.boomLength = 8;      // b = 2
  sizes.bucketWidth = 4;     // w = (4 / 2) / 2 = 1
  sizes.bucketLength = 12;   // l = (12 / 2) / 2 = 3
  sizes.sensorOffset = {1, 0, 0};
  // The boom joint gets b / c = 2 / 1.5 because it sits on the scaled body, and the bucket joint 1
  // / b = 0.5 to undo the boom. The body moves to -(marker 0 * 1.5 + offset) = -(1, 3, 1.5).
  const LoaderFit fit = FitWheelLoader(m, sizes);
  EXPECT_EQ(std::optional<float>(1.5f), fit.bodyScale);
  ExpectVec({-1, -3, -1.5f}, fit.bodyPosition, "body");
  ASSERT_TRUE(fit.boomJointScale);
  EXPECT_FLOAT_EQ(2.0f / 1.5f, *fit.boomJointScale);
  EXPECT_EQ(std::optional<float>(0.5f), fit.bucketJointScale);
  // The middle value is the mean of the width and length scales, (1 + 3) / 2 = 2.
  ExpectVec({1, 2, 3}, fit.bucketScale, "bucket");

  // A boom pivot marker at the model's origin height leaves the body as loaded.
  m.m[0].Y = 0;
  // The body scale divides by this marker's own height, not by a difference between two markers.
  EXPECT_FALSE(FitWheelLoader(m, sizes).bodyScale);
}

TEST(MachineKinematics, BodyFitsOfTheOneBodyKinds)
{
  const Vec3 offset(0.25f, 1, 2);
  struct Case {
    const char* what;
    BodyFit fit;
    float scale;
    Vec3 position;
    std::optional<float> scroll;
  };
  // The scale is the machine's width over the X span of the two width markers, and the position is
  // the negated reference marker times that scale, less the sensor offset. The primary side picks
  // the bulldozer's and the grader's reference: for the right one X is -(1 * 2) - 0.25 = -2.25,
  // for the left one -(-1 * 2) - 0.25 = 1.75. The groomer takes its reference from the third
  // marker given, the compactor from the second.
  const Case cases[] = {
      // s = 4 / 2; −(m11 × 2) − offset
      {"bulldozer, left primary",
       FitBullDozer({-1, 0.5f, 3}, {1, 0.5f, 3}, 4, false, offset),
       2,
       {1.75f, -2, -8},
       0.23148147761821747f / 2},
      {"bulldozer, right primary",
       FitBullDozer({-1, 0.5f, 3}, {1, 0.5f, 3}, 4, true, offset),
       2,
       {-2.25f, -2, -8},
       0.23148147761821747f / 2},
      {"motor grader",
       FitMotorGrader({-1, 0, 1}, {1, 0, 1}, 3, true, offset, 0.5f),
       1.5f,
       {-1.75f, -1, -3.5f},
       0.3828125f / 0.75f},
      {"snow groomer",
       FitSnowGroomer({-2, 0, 0}, {2, 0, 0}, {0, 1, -1}, 2, offset, 4),
       0.5f,
       {-0.25f, -1.5f, -1.5f},
       0.4296875f / 2},
      // Plan position from marker 12, height from marker 11.
      {"asphalt paver",
       FitAsphaltPaver({0, 3, 9}, {-1, 0, 2}, {1, 0, 2}, 6, offset, 0.5f),
       3,
       {2.75f, -10, -8},
       13.75f / 1.5f},
      {"compactor", FitCompactor({-1, 0, 0}, {1, 1, 0.5f}, 2, offset), 1, {-1.25f, -2, -2.5f}, std::nullopt},
      // The compactor's span is signed: markers the other way round mirror the model.
      {"compactor, markers reversed",
       FitCompactor({1, 0, 0}, {-1, 1, 0.5f}, 2, offset),
       -1,
       {-1.25f, 0, -1.5f},
       std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.fit.scale) << c.what;
    EXPECT_FLOAT_EQ(c.scale, *c.fit.scale) << c.what;
    ExpectVec(c.position, c.fit.position, c.what);
    // The compactor has no scroll factor, so its absence is checked as well as the values of the
    // others.
    ASSERT_EQ(c.scroll.has_value(), c.fit.scrollFactor.has_value()) << c.what;
    if (c.scroll) {
      EXPECT_FLOAT_EQ(*c.scroll, *c.fit.scrollFactor) << c.what;
    }
  }
}

TEST(MachineKinematics, BodyFitsWithAZeroDivisorLeaveThePartAsLoaded)
{
  const Vec3 offset(0.25f, 1, 2);
  const Vec3 same(1, 0, 0);
  // Both width markers are the same point, so the span is 0. Position and scroll factor depend on
  // the scale and go missing with it.
  const BodyFit fits[] = {
      FitBullDozer(same, same, 4, false, offset),   FitMotorGrader(same, same, 4, false, offset, 1),
      FitSnowGroomer(same, same, {}, 4, offset, 1), FitAsphaltPaver({}, same, same, 4, offset, 1),
      FitCompactor(same, same, 4, offset),
  };
  for (const BodyFit& fit : fits) {
    EXPECT_FALSE(fit.scale);
    EXPECT_FALSE(fit.position);
    EXPECT_FALSE(fit.scrollFactor);
  }
  // A machine of zero width scales to 0, which leaves nothing to divide the tracks by.
  const BodyFit zero = FitBullDozer({-1, 0, 0}, {1, 0, 0}, 0, false, offset);
  // 0 / 2 is a valid scale, unlike a division by a zero span.
  EXPECT_EQ(std::optional<float>(0.0f), zero.scale);
  EXPECT_FALSE(zero.scrollFactor);
  // Here the scale is fine and the track length is 0, which makes the divisor 0 all the same.
  EXPECT_FALSE(FitMotorGrader({-1, 0, 0}, {1, 0, 0}, 2, false, offset, 0).scrollFactor);
}

TEST(MachineKinematics, RangePoleStretchesThePoleAndKeepsTheTop)
{
  // The pole is stretched in Y by height over span, 2 / 1 = 2. The top gets the inverse, 0.5, so
  // the two multiply to 1 and it keeps its size. The third marker's height is stretched along: 2 *
  // 2 = 4.
  const PoleFit fit = FitRangePole({0, 0, 0}, {0, 1, 0}, {0.5f, 2, -1}, 2);
  ExpectVec({1, 2, 1}, fit.poleScale, "pole");
  ExpectVec({1, 0.5f, 1}, fit.topScale, "top");
  ExpectVec({0.5f, 4, -1}, fit.polePosition, "position");

  EXPECT_FALSE(FitRangePole({0, 1, 0}, {0, 1, 0}, {}, 2).poleScale);
  // A height of 0 flattens the pole, which is still a valid scale, but the top has no inverse of 0
  // to use.
  const PoleFit flat = FitRangePole({0, 0, 0}, {0, 1, 0}, {}, 0);
  ExpectVec({1, 0, 1}, flat.poleScale, "zero height");
  EXPECT_FALSE(flat.topScale);
}

TEST(MachineKinematics, LightTruckScalesPerAxisFromTheFrontRightBottomCorner)
{
  // Body 2 × 1 × 4 model units (width, height, length) from marker 11 to 12.
  const TruckFit fit = FitLightTruck({-1, 0.5f, -2}, {1, 1.5f, 2}, 3, 2, 6, /*north*/ 1, /*east*/ -0.5,
                                     /*elevation*/ 1.5, 0.25f);
  // The axes scale on their own: 3 / 2 in width, 2 / 1 in height and 6 / 4 in length.
  ExpectVec({1.5f, 2, 1.5f}, fit.scale, "scale");
  // Half the truck's size is added to the offsets to get from the corner to the middle of the
  // body: X is -0.5 + 3 / 2 = 1, Y is -(1.5 + 2 / 2) = -2.5 and Z is 1 + 6 / 2 = 4.
  ExpectVec({-0.5f + 1.5f, -(1.5f + 1), 1 + 3}, fit.position, "position");
  ASSERT_TRUE(fit.wheelFactor);
  EXPECT_FLOAT_EQ(2.0f, *fit.wheelFactor);

  // One axis without a span leaves the whole body as loaded.
  const TruckFit flat = FitLightTruck({-1, 0.5f, -2}, {1, 0.5f, 2}, 3, 2, 6, 0, 0, 0, 0.25f);
  EXPECT_FALSE(flat.scale);
  EXPECT_FALSE(flat.position);
}

TEST(MachineKinematics, CompactorDrumTurnsOnceForTheEndFrame)
{
  constexpr float kEnd = 40.0f;
  struct Case {
    const char* what;
    float frame, travel, scaleX, expected;
  };
  const float c1 = static_cast<float>(kCompactorDrumCircumference);
  const float c2 = static_cast<float>(kCompactorDrumCircumference * 2.0);
  // The frame advances by the end frame times the travel over the scaled circumference. From 0 a
  // full turn gives 40, which is kept as the end frame; from 10 it gives 50, which wraps to 10. A
  // quarter turn back from 0 gives -10, which wraps to 30. A scale of 0 would divide by zero, so
  // the frame stays.
  const Case cases[] = {
      {"one drum turn from the start shows the end frame", 0, c1, 1, kEnd},
      {"one drum turn from a frame shows that frame", 10, c1, 1, 10},
      {"a larger drum turns less", 0, c1, 2, kEnd / 2},
      {"one turn of a larger drum", 5, c2, 2, 5},
      {"a quarter turn", 0, c1 / 4, 1, 10},
      {"backwards wraps from the end", 0, -c1 / 4, 1, 30},
      {"backwards a whole turn", 10, -c1, 1, 10},
      {"a drum of no size stays", 7, c1, 0, 7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.expected, NextDrumFrame(c.frame, kEnd, c.travel, c.scaleX), 1e-4f) << c.what;
  // The first turn lands on the end frame exactly, not just below or wrapped past it.
  EXPECT_EQ(kEnd, NextDrumFrame(0, kEnd, c1, 1));
  // An end frame of 0 means there is nothing to play, so the frame comes back unchanged.
  EXPECT_EQ(12.0f, NextDrumFrame(12, 0, c1, 1));
}

TEST(MachineKinematics, LightTruckWheelsTurnAtAQuarterOfTheTread)
{
  TruckWheels w = TurnTruckWheels({}, 0.5f);
  EXPECT_FLOAT_EQ(0.5f, w.u);
  EXPECT_FLOAT_EQ(0.125f, w.v);
  // u grows by the full amount and v by a quarter of it. u reaches 0.5 + 0.75 = 1.25 and wraps to
  // 0.25, while v is at 0.125 + 0.1875 = 0.3125. Carrying w over shows that the two add up and
  // wrap separately.
  w = TurnTruckWheels(w, 0.75f);
  EXPECT_FLOAT_EQ(0.25f, w.u);
  EXPECT_FLOAT_EQ(0.3125f, w.v);
  // Turning backwards keeps the negative sign instead of wrapping up to 0.5.
  w = TurnTruckWheels({}, -0.5f);
  EXPECT_FLOAT_EQ(-0.5f, w.u);
  EXPECT_FLOAT_EQ(-0.125f, w.v);

  // A value of 1 stands for a whole turn, in radians and with the sign reversed, so a quarter
  // gives -pi / 2.
  EXPECT_FLOAT_EQ(-kPi / 2, TruckWheelRotation(0.25f));
  EXPECT_FLOAT_EQ(0.0f, TruckWheelRotation(0.0f));
  EXPECT_NEAR(kPi / 2, TruckWheelRotation(-0.25f), 1e-6f);
}

TEST(MachineKinematics, GraderFrontTurnsByBearingLessImplementHeading)
{
  // The inputs are radians and the result is degrees: an implement heading 30 degrees short of the
  // bearing gives +30. At equal headings the front is straight, and an implement a quarter turn
  // ahead of a zero bearing gives -90.
  EXPECT_NEAR(30.0f, GraderFrontTurn(1.0f, 1.0f - 30.0f / kDegreesPerRadian), 1e-4f);
  EXPECT_FLOAT_EQ(0.0f, GraderFrontTurn(0.7f, 0.7f));
  EXPECT_NEAR(-90.0f, GraderFrontTurn(0.0f, kPi / 2), 1e-4f);
}
