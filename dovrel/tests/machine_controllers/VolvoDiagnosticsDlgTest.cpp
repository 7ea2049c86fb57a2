// The Volvo diagnostics page on a headless screen, made through GetDiagnosticPages on a host
// dialog and refreshed by its timer message: the four frames byte by byte and decoded, the
// counts and machine state, redraws of changed displays only, and typed values reaching the
// controller at once.
#include "dovrel/machine_controllers/VolvoDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Volvo.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "dovrel/tests/support/can/ControllerPageSupport.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace volvo_page_tests {
namespace {

using dovreltest::ItemText;
using dovreltest::TypeInto;
using Page = CVolvoDiagnosticsDlg;
const auto kFront = static_cast<SteeringControlPosition>(4);
const auto kRear = static_cast<SteeringControlPosition>(5);

class VolvoPageTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // The units are fixed before a page opens because the expected texts depend on them: distances
    // in metres, slopes in percent.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetGrade(grade_Percent);
    CQuantityUnits::Instance()->EnablePopUps(0);
  }
  // The page is made on a host dialog through the controller, so values set on volvo_ before this
  // call are on it from the start.
  Page* ShowPage()
  {
    host_ = Open(15006);
    return dovreltest::ShowControllerPage<Page>(volvo_, host_);
  }
  // SendMessage returns after the handler has run, so the displays can be read at once and no real
  // timer has to fire. Passing another id checks that the page answers to its own timer.
  void Tick(UINT_PTR timer = Page::kTimer) { page_->SendMessage(WM_TIMER, timer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  CVolvo volvo_{file_};
  dlgtest::CSampleDlg* host_ = nullptr;
  Page* page_ = nullptr;
};

TEST_F(VolvoPageTest, ShowsTheFramesDecodedAndRedrawsOnlyWhatChanged)
{
  // The frame carries the elevation with the opposite sign, in millimetres: -0.012 becomes 12, hex
  // 0C in byte 0, shown as 0.012m. The right side's 0.5 becomes -500, hex FE0C, whose high byte is
  // the FE in byte 9.
  volvo_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.012, false);
  volvo_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.5, false);
  // A slope of 2.005 % is sent as 200 hundredths of a percent, hex C8 in byte 2. The extra 0.005
  // keeps the way through atan and back from ending just under 200 and being cut to 199; -0.01505
  // does the same for -1.50%.
  volvo_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.02005), false);
  volvo_.SetImplementMainSlope(IMPLEMENT_CONTROL_RIGHT, std::atan(-0.01505), false);
  volvo_.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false);
  volvo_.SetLPSTracking(IMPLEMENT_CONTROL_RIGHT, true);
  // 0.25 is sent as 250 mm, hex FA in byte 16; unlike the elevations, the cross track errors keep
  // their sign.
  volvo_.SetCrossTrackError(kFront, 0.25);
  volvo_.SetCrossTrackError(kRear, -0.125);
  volvo_.SetLeftAndRightRadii(12.5, -40.0);
  volvo_.SetVelocity(1.0);
  volvo_.SetReversing(true);

  page_ = ShowPage();
  ASSERT_NE(page_, nullptr);
  EXPECT_EQ(page_->TabName(), L"Volvo");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(0)), L"0C");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(2)), L"C8");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(6)), L"22");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(9)), L"FE");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(16)), L"FA");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(29)), L"02");
  EXPECT_EQ(ItemText(*page_, Page::HexControl(31)), L"00");
  EXPECT_EQ(ItemText(*page_, Page::kLeftElevation), L"0.012m");
  EXPECT_EQ(ItemText(*page_, Page::kRightElevation), L"-0.500m");
  EXPECT_EQ(ItemText(*page_, Page::kLeftCrossSlope), L"2.00%");
  EXPECT_EQ(ItemText(*page_, Page::kRightMainSlope), L"-1.50%");
  EXPECT_EQ(ItemText(*page_, Page::kLeftStatus), L"G,L");
  EXPECT_EQ(ItemText(*page_, Page::kRightStatus), L"C,Lt");
  EXPECT_EQ(ItemText(*page_, Page::kFrontCrossTrack), L"0.250m");
  EXPECT_EQ(ItemText(*page_, Page::kRearCrossTrack), L"-0.125m");
  EXPECT_EQ(ItemText(*page_, Page::kFrontAngleOrRadius), L"12.500m");
  EXPECT_EQ(ItemText(*page_, Page::kRearAngleOrRadius), L"-40.000m");
  EXPECT_EQ(ItemText(*page_, Page::ConfigurationControl(1)), L"???");
  EXPECT_EQ(ItemText(*page_, Page::ConfigurationControl(5)), L"J19");
  EXPECT_EQ(ItemText(*page_, Page::kLeftCount), L"0");
  EXPECT_EQ(ItemText(*page_, Page::kVelocity), L"196.8");
  EXPECT_EQ(ItemText(*page_, Page::kStopped), L"no");
  EXPECT_EQ(ItemText(*page_, Page::kReversing), L"yes");
  EXPECT_EQ(ItemText(*page_, Page::kRadiusMultiplier), L"1");
  EXPECT_EQ(ItemText(*page_, Page::kRadiusForwardPosition), L"") << "no value";
  EXPECT_EQ(ItemText(*page_, Page::kTiltRange), L"0.199338");

  // The next tick of the page's timer shows the changes; another timer changes nothing.
  volvo_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.013, false);
  volvo_.SetStopped(true);
  Tick(70);
  EXPECT_EQ(ItemText(*page_, Page::kStopped), L"no") << "another timer";
  Tick();
  EXPECT_EQ(ItemText(*page_, Page::HexControl(0)), L"00") << "read as 0 while stopped";
  EXPECT_EQ(ItemText(*page_, Page::kLeftElevation), L"0.000m");
  // Stopping zeroes the elevation shown but leaves the rear cross track as it was.
  EXPECT_EQ(ItemText(*page_, Page::kRearCrossTrack), L"-0.125m");
  EXPECT_EQ(ItemText(*page_, Page::kStopped), L"yes");
  volvo_.EndDiagnostics();
}

TEST_F(VolvoPageTest, TypedValuesReachTheController)
{
  page_ = ShowPage();
  ASSERT_NE(page_, nullptr);
  // Each row pairs a field with the getter it must change. The getter is read with no tick in
  // between, so the typing itself has to deliver the value, and as the six values differ, two
  // mixed-up fields would show.
  const struct {
    UINT id;
    const wchar_t* typed;
    double (CVolvo::*read)() const;
    double value;
  } cases[] = {
      {Page::kRadiusMultiplier, L"1.5", &CVolvo::RadiusMultiplier, 1.5},
      {Page::kCrossTrackMultiplier, L"0.8", &CVolvo::XTrackMultiplier, 0.8},
      {Page::kRearToFront, L"-0.25", &CVolvo::RearErrorToFrontMultiplier, -0.25},
      {Page::kElevationRange, L"0.3", &CVolvo::ElevationRange, 0.3},
      {Page::kPositionRange, L"0.75", &CVolvo::PositionRange, 0.75},
      {Page::kTiltRange, L"0.1", &CVolvo::TiltRange, 0.1},
  };
  for (const auto& c : cases) {
    TypeInto(*page_, c.id, c.typed);
    EXPECT_EQ((volvo_.*c.read)(), c.value) << c.id << " " << testing::PrintToString(ItemText(*page_, c.id));
  }
  // This field starts blank, having no value yet, so the typing gives it its first one.
  TypeInto(*page_, Page::kRadiusForwardPosition, L"2.5");
  EXPECT_EQ(volvo_.RadiusForwardPosition(), 2.5);
  TypeInto(*page_, Page::kAzimuthForwardPosition, L"-1");
  EXPECT_EQ(volvo_.AzimuthForwardPosition(), -1.0);
  // A text that is no number keeps the value.
  page_->SetDlgItemText(Page::kRadiusMultiplier, L"x");
  // Still the 1.5 typed for the first row of the table.
  EXPECT_EQ(volvo_.RadiusMultiplier(), 1.5);
  // The typed multiplier drives the next radius word.
  volvo_.SetLeftAndRightRadii(10.0, 10.0);
  Tick();
  EXPECT_EQ(ItemText(*page_, Page::kFrontAngleOrRadius), L"15.000m");
  volvo_.EndDiagnostics();
}

} // namespace
} // namespace volvo_page_tests
