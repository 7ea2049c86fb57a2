// The localization's rotation and scale from its parameters, its bounded parameter table, codes
// given to a control point by name and the copies of a control point.
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// The name belongs to the raw data, not to the point, and that is where AddPointCodes finds it.
// The position is handed to the point, and the point to the caller, who passes it on to a
// localization.
CIELocalizationPoint* PointNamed(const wchar_t* name)
{
  auto* position = new CIEGPSPosition;
  position->SetName(Text(name));
  auto* point = new CIELocalizationPoint;
  point->SetRawData(position);
  return point;
}
} // namespace

TEST(IELocalization, AngleAndScaleFromTheTwoParameters)
{
  const double pi = std::numbers::pi;
  // The parameters are scale * cos and scale * sin, so the scale is their length and the angle
  // their atan2, brought into 0 to 2 pi. For 3 and 4 the scale is 5; for 0 and -1 the angle is 3
  // pi / 2, not -pi / 2. Keeping scale 1 changes the reported 2 to 1 but leaves the angle alone.
  const struct {
    double p2, p3;
    bool keepScale1;
    double angle, scale;
  } cases[] = {
      {0.0, 2.0, false, pi / 2, 2.0},
      {0.0, 2.0, true, pi / 2, 1.0},
      {0.0, -1.0, false, 4.71238898038469, 1.0},
      {-1.0, 0.0, false, pi, 1.0},
      {3.0, 4.0, false, std::atan2(4.0, 3.0), 5.0},
      {0.0, 0.0, false, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    CIELocalization localization;
    localization.SetKeepScale1(c.keepScale1);
    localization.SetData(CIELocalization::LOC_SCALE_COS, c.p2);
    localization.SetData(CIELocalization::LOC_SCALE_SIN, c.p3);
    // No case expects -1, so an output that was never written would fail.
    double angle = -1, scale = -1;
    localization.GetAngleAndScale(angle, scale);
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.p2 << ' ' << c.p3;
    EXPECT_NEAR(scale, c.scale, 1e-12) << c.p2 << ' ' << c.p3;
  }

  CIELocalization roundTrip;
  roundTrip.SetAngleAndScale(pi / 2, 2.0);
  double angle = 0, scale = 0;
  roundTrip.GetAngleAndScale(angle, scale);
  EXPECT_NEAR(angle, pi / 2, 1e-12);
  EXPECT_NEAR(scale, 2.0, 1e-12);
}

TEST(IELocalization, ParametersOutsideTheTableAreIgnoredAndReadZero)
{
  CIELocalization localization;
  // The table ends at index 13: 14 is the first one beyond it and -1 the first one below.
  localization.SetData(static_cast<CIELocalization::ELocalizationParam>(14), 5.0);
  localization.SetData(static_cast<CIELocalization::ELocalizationParam>(-1), 5.0);
  localization.SetData(CIELocalization::LOC_PARAM_13, 7.0);
  EXPECT_EQ(localization.GetData(static_cast<CIELocalization::ELocalizationParam>(14)), 0.0);
  EXPECT_EQ(localization.GetData(static_cast<CIELocalization::ELocalizationParam>(-1)), 0.0);
  EXPECT_EQ(localization.GetData(CIELocalization::LOC_PARAM_13), 7.0);
  // A write to -1 that was clamped to the start of the table would show up here.
  EXPECT_EQ(localization.GetData(CIELocalization::LOC_PARAM_0), 0.0);
}

TEST(IELocalization, CodesGoToTheFirstPointOfThatNameOnly)
{
  CIECodeDescription description(Text(L"CP"));
  CIECodesDataInterface codes;
  // The code values point to the description on the stack, which is declared first so that it
  // outlives them.
  codes.AddCode(new CIECodeValues(&description));

  CIELocalization localization;
  // Null and a point without raw data both take a place in the list, which puts the two CP1 points
  // at 2 and 3. The search by name has to get past the first two.
  localization.AddPoint(nullptr);
  localization.AddPoint(new CIELocalizationPoint); // no raw data
  localization.AddPoint(PointNamed(L"CP1"));
  localization.AddPoint(PointNamed(L"CP1"));
  EXPECT_EQ(localization.GetNumberOfPoints(), 4);
  EXPECT_EQ(localization.GetPointAt(4), nullptr);

  // Names are matched with regard to case, and a null source of codes is ignored, so the count is
  // still 0 before the real call.
  localization.AddPointCodes(Text(L"cp1"), &codes);
  localization.AddPointCodes(Text(L"CP1"), nullptr);
  EXPECT_EQ(localization.GetPointAt(2)->GetRawData()->GetNumberOfCodes(), 0);
  localization.AddPointCodes(Text(L"CP1"), &codes);
  EXPECT_EQ(localization.GetPointAt(2)->GetRawData()->GetNumberOfCodes(), 1);
  EXPECT_EQ(localization.GetPointAt(3)->GetRawData()->GetNumberOfCodes(), 0);
}

TEST(IELocalization, CopiedPointsHoldTheirOwnPartsAndUsage)
{
  CIELocalizationPoint source;
  source.SetRawData(new CIEGPSPosition);
  source.SetUsage(false, true, false);
  const CIELocalizationPoint copy(source);
  EXPECT_EQ(copy.GetResiduals(), nullptr);
  ASSERT_NE(copy.GetRawData(), nullptr);
  EXPECT_NE(copy.GetRawData(), source.GetRawData());
  // Each flag starts as the opposite of what is expected, so all three must be written.
  bool further = true, horizontal = false, vertical = true;
  copy.GetUsage(further, horizontal, vertical);
  EXPECT_FALSE(further);
  EXPECT_TRUE(horizontal);
  EXPECT_FALSE(vertical);

  CIELocalizationPoint target;
  target.SetResiduals(new CIEPosition3D(1, 1, 1));
  target.SetRawData(new CIEGPSPosition);
  // The copy has no residuals, so the assignment must also clear the target's own.
  target = copy; // what the target held is destroyed
  EXPECT_EQ(target.GetResiduals(), nullptr);
  ASSERT_NE(target.GetRawData(), nullptr);

  const CIELocalizationPoint fresh;
  fresh.GetUsage(further, horizontal, vertical);
  EXPECT_FALSE(further || horizontal || vertical);
}
