// The dual-receiver heading system's receiver: positions from the heading filter instead of the
// receiver's own port, and a quality judged by the filter's precisions against twice the moving
// limits, not by the fix type.
#include "dovrel/mc/DualGPS.h"
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include <gtest/gtest.h>

using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

using RecordingUskrenn = gpstest::Recording<mc::CUskrennPomvera>;

const std::string kFilterPort = "position_extrapolator.positionOutput";

// Fixture with a receiver already connected to the described heading filter component, so each
// test starts from a live link and moving limits of 0.05.
class UskrennPomveraReceiver : public gpstest::RuntimeGPSFixture {
protected:
  void SetUp() override
  {
    gpstest::RuntimeGPSFixture::SetUp();
    // The receiver is built only once the manager has the filter component's description. ASSERT
    // ends SetUp here otherwise, leaving receiver null.
    ASSERT_TRUE(Described(*manager, "position_extrapolator", "extrapolator"));
    receiver = std::make_unique<RecordingUskrenn>(L"Receiver", L"gps", file, nullptr, manager.get());
    Prepare(*receiver);
    ASSERT_TRUE(ConnectReceiver(*receiver));
    // With both moving limits at 0.05, the doubled limit the tests work against is 0.10.
    receiver->SetMaxAllowableMovingHorzPrecisions(0.05);
    receiver->SetMaxAllowableMovingVertPrecisions(0.05);
  }
  void TearDown() override { gpstest::CloseAndDelete(receiver); }

  std::unique_ptr<RecordingUskrenn> receiver;
};

TEST_F(UskrennPomveraReceiver, PositionsComeFromTheHeadingFilter)
{
  // The record's time, 4000, is the arrival signal: the position is read only after the receiver
  // reports that time.
  ASSERT_TRUE(Stream(0, kFilterPort, gpstest::kLocalSpec, gpstest::Local(100.0, 200.0, 12.5, 4, 4000),
                     [&] { return receiver->GetPositionJavaTime() == 4000u; }));
  CGeoPoint position;
  receiver->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Northing(), 100.0);
  // The third value sent counts downwards, so 12.5 comes back as an elevation of -12.5.
  EXPECT_DOUBLE_EQ(position.Elevation(), -12.5);
  EXPECT_EQ(runtime.StreamPorts("orvan").count(kFilterPort), 1u);
  // The receiver's own local port is no longer listened to.
  receiver->Clear();
  // These records carry a northing of 1.0, so one that got through would stand out from the 100.0
  // sent on the filter port.
  for (int i = 0; i < 20; ++i)
    runtime.SendRecord("orvan", gpstest::kLocalPort, gpstest::Local(1.0, 1.0, 1.0, 4, 9000));
  ASSERT_TRUE(Stream(0, kFilterPort, gpstest::kLocalSpec, gpstest::Local(100.0, 200.0, 12.5, 4, 5000),
                     [&] { return receiver->GetPositionJavaTime() == 5000u; }));
  for (CGeoPoint delivered : receiver->Delivered())
    EXPECT_EQ(delivered.Northing(), 100.0);
}

TEST_F(UskrennPomveraReceiver, PrecisionsAgainstTwiceTheMovingLimits)
{
  gpstest::ScopedSiteLocalization site(true);
  // At the doubled limit the two checks differ: 0.10 is still precise but no longer acceptable,
  // 0.099 passes both and 0.1001 fails both. Zero counts as a real, perfect precision.
  const struct {
    double horizontal;
    bool precise;
    bool acceptable;
  } cases[] = {{0.10, true, false}, {0.099, true, true}, {0.1001, false, false}, {0.0, true, true}};
  for (const auto& c : cases) {
    // The vertical precision stays well inside its limit, so the horizontal one alone decides.
    receiver->SetPosRMS(c.horizontal, 0.01);
    CString message;
    EXPECT_EQ(receiver->PositionDataValid(message, true), c.precise) << c.horizontal;
    // Without the demand for precision, even 0.1001 is valid.
    EXPECT_TRUE(receiver->PositionDataValid(message, false)) << c.horizontal;
    EXPECT_EQ(receiver->CheckAcceptablePositionQuality(), c.acceptable) << c.horizontal;
    EXPECT_TRUE(message.IsEmpty());
  }
  // The fix type plays no part.
  receiver->SetPosFix(0);
  receiver->SetPosRMS(0.01, 0.01);
  EXPECT_TRUE(receiver->CheckAcceptablePositionQuality());
}

TEST_F(UskrennPomveraReceiver, UnreportedPrecisionsAreNotPrecise)
{
  gpstest::ScopedSiteLocalization site(true);
  // Far below the limit, yet refused, unlike the plain 0.0 of the previous test: a bare comparison
  // with the limit would let it pass.
  receiver->SetPosRMS(2e-308, 2e-308);
  CString message;
  EXPECT_FALSE(receiver->PositionDataValid(message, true));
  EXPECT_FALSE(receiver->CheckAcceptablePositionQuality());
}

TEST_F(UskrennPomveraReceiver, WithoutALocalizationNothingIsValid)
{
  gpstest::ScopedSiteLocalization site(false);
  receiver->SetPosRMS(0.01, 0.01);
  CString message;
  EXPECT_FALSE(receiver->PositionDataValid(message, false));
  CString expected;
  expected.LoadString(IDS_GPS_NO_LOCALIZATION);
  EXPECT_EQ(message, expected);
  receiver->CloseComms();
  gpstest::ScopedSiteLocalization calibrated(true);
  // Emptied first, since the localization text from the earlier call would otherwise hide that
  // closed comms fail without a message.
  message.Empty();
  EXPECT_FALSE(receiver->PositionDataValid(message, false));
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_FALSE(receiver->CheckAcceptablePositionQuality());
}

} // namespace
