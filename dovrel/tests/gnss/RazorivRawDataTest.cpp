// The receiver's raw inertial data of the blade, the body and the frame, as the calibration
// dialogs read it: records sent by the receiver simulator over loopback TCP come back whole from
// the getters, and before any record the blade's status is not the ready one.
#include "GPSTestSupport.h"

#include <gtest/gtest.h>

namespace razoriv_raw_data_test {

using gnsstest::kPatience;
using gnsstest::SimDozerNav;

class RazorivRawData : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  struct Blade {
    unsigned time = 0;
    gps_DozerStatus status{};
    float a[6] = {};
    geo_vector position{};
    unsigned char solution = 0;
    unsigned short word = 0;
  };
  Blade ReadBlade()
  {
    Blade b;
    gps->GetRazorivRaw(b.time, b.status, b.a[0], b.a[1], b.a[2], b.a[3], b.a[4], b.a[5], b.position, b.solution,
                       b.word);
    return b;
  }
};

TEST_F(RazorivRawData, BeforeAnyRecordTheBladeStatusIsNotReady)
{
  const Blade b = ReadBlade();
  EXPECT_NE(b.status, GPS_DOZER_STATUS_READY);
  EXPECT_EQ(b.time, 0u);
}

TEST_F(RazorivRawData, ABladeRecordAndTheStatusWordComeBackWhole)
{
  SimDozerNav blade;
  blade.TimeTag = 4711;
  blade.X = 1.5;
  blade.Y = -2.5;
  blade.Z = 3.25;
  blade.Cross = 0.03f;
  blade.Fall = -0.01f;
  blade.Heading = 1.2f;
  blade.First = 4;
  blade.Second = 2;
  const int before = gps->GetDNCount();
  sim->Send(gnsstest::ControlStatusMessage({0, 0x0305, 0, 0x0007}));
  sim->Send(gnsstest::DozerNavMessage("DN", blade));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetDNCount() > before; }, kPatience));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return ReadBlade().word == 0x0305; }, kPatience));
  const Blade b = ReadBlade();
  EXPECT_EQ(b.time, 4711u);
  EXPECT_EQ(b.status, GPS_DOZER_STATUS_READY);
  const float expected[6] = {0.03f, -0.01f, 1.2f, 0.1f, 0.2f, 0.3f};
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(b.a[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(b.position.x, 1.5);
  EXPECT_DOUBLE_EQ(b.position.y, -2.5);
  EXPECT_DOUBLE_EQ(b.position.z, 3.25);
  EXPECT_EQ(b.solution, 4);
}

TEST_F(RazorivRawData, ABodyRecordWithItsFrameValuesComesBackWhole)
{
  SimDozerNav body;
  body.TimeTag = 99;
  body.X = -7.0;
  body.Cross = 0.05f;
  body.Fall = 0.02f;
  body.Heading = 2.5f;
  body.First = 3;  // controller status
  body.Second = 6; // body status
  body.Frame = true;
  body.FrameValues[0] = 0.011f;
  body.FrameValues[1] = -0.022f;
  body.FrameValues[2] = 0.033f;
  const int before = gps->GetDnCount();
  sim->Send(gnsstest::DozerNavMessage("Dn", body));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetDnCount() > before; }, kPatience));
  unsigned time = 0;
  gps_DozerControllerStatus controller{};
  float a[9] = {};
  geo_vector position{};
  unsigned char status = 0;
  gps->GetRazorivBodyRaw(time, controller, a[0], a[1], a[2], a[3], a[4], a[5], position, status, a[6], a[7], a[8]);
  EXPECT_EQ(time, 99u);
  EXPECT_EQ(static_cast<int>(controller), 3);
  EXPECT_EQ(status, 6);
  EXPECT_DOUBLE_EQ(position.x, -7.0);
  const float expected[9] = {0.05f, 0.02f, 2.5f, 0.1f, 0.2f, 0.3f, 0.011f, -0.022f, 0.033f};
  for (int i = 0; i < 9; ++i)
    EXPECT_FLOAT_EQ(a[i], expected[i]) << i;

  // The frame's view: the body's time tag and frame floats with the blade's status (none yet).
  gps_DozerStatus blade = GPS_DOZER_STATUS_READY;
  float f[3] = {};
  gps->GetRazorivFrameRaw(time, blade, f[0], f[1], f[2]);
  EXPECT_EQ(time, 99u);
  EXPECT_NE(blade, GPS_DOZER_STATUS_READY);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(f[i], expected[6 + i]) << i;
}

} // namespace razoriv_raw_data_test
