// The mastless dozer on a receiver linked to the receiver simulator over loopback TCP: the
// attitude reports the simulator sends (the blade's and the body's) turn into the blade angle,
// and the body report's antenna phase centre places the body frame on the site. The waits end on
// the condition, never on a time.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "morvath/StdTransform.h"
#include "testsupport/WaitFor.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mastlesstest {
namespace {

class MastlessOnReceiver : public testing::Test {
protected:
  MastlessOnReceiver() : localization(simtest::ScopedLocalization::Calibrated) {}
  void SetUp() override
  {
    gnsstest::ReceiverSimulator::Options options;
    sim = std::make_unique<gnsstest::ReceiverSimulator>(options);
    // The dozer's file names the simulator's port as its receiver's link.
    MastlessFileSpec spec;
    spec.receiver = gnsstest::TcpRecord(sim->Port(), options.Password);
    file = MastlessFile(spec);
    auto* gps = new gnsstest::TestGPS(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->SetFarEndSilent([this] { return sim->Quiet(); });
    receiver = gps;
    dozer = MakeMastless(*file, false);
    dozer->UseReceiver(gps);
    dozer->UpdateParametersFromXML(*file);
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    dozer.reset();
    sim.reset();
  }

  // The simulator sends one blade and one body report; true once the receiver holds both.
  bool Report(const gnsstest::SimDozerNav& blade, const gnsstest::SimDozerNav& body)
  {
    // The simulator's stream, when it runs, carries the same records.
    sim->SetBladeNav(blade, body);
    sim->Send(gnsstest::DozerNavMessage("DN", blade));
    sim->Send(gnsstest::DozerNavMessage("Dn", body));
    return testsupport::WaitFor(
        [&] {
          double bf = 0, bc = 0, bh = 0, f = 0, c = 0, h = 0;
          receiver->GetMastlessParameters(bf, bc, bh, f, c, h);
          return bh == blade.Heading && h == body.Heading && bf == blade.Fall && f == body.Fall;
        },
        gnsstest::kPatience);
  }

  simtest::ScopedLocalization localization;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MastlessUnderTest> dozer;
  gnsstest::TestGPS* receiver = nullptr; // owned by the dozer
};

} // namespace

TEST_F(MastlessOnReceiver, TheBladeAngleFollowsTheAttitudesTheReceiverReports)
{
  struct Case {
    float bladeYaw, bodyYaw, bladePitch, bodyPitch;
    double angle;
  };
  const Case cases[] = {
      {0.25f, 0.25f, 0.02f, 0.02f, 0.0},
      {0.35f, 0.25f, 0.0f, 0.0f, 0.1},
      {1.0f, 1.3f, 0.05f, 0.0f, std::asin(std::cos(0.05) * std::sin(-0.3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    gnsstest::SimDozerNav blade, body;
    blade.Heading = c.bladeYaw;
    blade.Fall = c.bladePitch;
    body.Heading = c.bodyYaw;
    body.Fall = c.bodyPitch;
    ASSERT_TRUE(Report(blade, body));
    EXPECT_NEAR(dozer->CalculateBladeAngle(0.0), c.angle, 1e-6);
  }
}

TEST_F(MastlessOnReceiver, TheBodyReportsPhaseCentrePlacesTheBodyFrame)
{
  CGeoPoint target;
  target.SetTransformation(localization.Transform());
  target.SetGrid(simtest::ScopedLocalization::kNorth - 4.0, simtest::ScopedLocalization::kEast + 6.0,
                 simtest::ScopedLocalization::kElevation + 2.5);
  geo_llh llh = target.WGS84();
  geo_vector xyz{};
  ASSERT_TRUE(_llh2xyz(&llh, &xyz));
  gnsstest::SimDozerNav blade, body;
  body.X = xyz.x;
  body.Y = xyz.y;
  body.Z = xyz.z;
  body.Heading = 0.6f;
  ASSERT_TRUE(Report(blade, body));
  dozer->MainSlope() = 0.0;
  dozer->CrossSlope() = 0.0;
  dozer->Heading() = 0.6;
  CGeoPoint ignored;
  dozer->UpdateBodyTrans(ignored);
  geo_nee origin{0.0, 0.0, 0.0};
  dozer->Body().Transform(origin);
  EXPECT_NEAR(origin.north, simtest::ScopedLocalization::kNorth - 4.0, 1e-4);
  EXPECT_NEAR(origin.east, simtest::ScopedLocalization::kEast + 6.0, 1e-4);
  EXPECT_NEAR(origin.elev, simtest::ScopedLocalization::kElevation + 2.5, 1e-4);
  // The body's heading turns the frame: a point 1 m ahead lies along the bearing 0.6.
  geo_nee ahead{1.0, 0.0, 0.0};
  dozer->Body().Transform(ahead);
  EXPECT_NEAR(ahead.north - origin.north, std::cos(0.6), 1e-6);
  EXPECT_NEAR(ahead.east - origin.east, std::sin(0.6), 1e-6);
}

} // namespace mastlesstest
