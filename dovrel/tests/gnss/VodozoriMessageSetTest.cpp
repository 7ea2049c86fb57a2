// The second maker's machine data ("DM") and information ("DI") in the receiver's message set:
// a receiver in that maker's mode asks for both with each epoch, and the simulator sends what it
// was last told the controller reports, so that the values reach the receiver without a hand
// delivery and follow a change.
#include "GPSTestSupport.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace vodozori_message_set_test {

class VodozoriMessageSet : public gnsstest::ReceiverOnTcp {
protected:
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetVodozoriMode(true);
    sim->SetMachineData(Edges(1.5));
    gnsstest::SimMachineInfo info;
    info.ShoeWidth = 0.5;
    info.BladeType = 3;
    sim->SetMachineInfo(info);
  }
  static gnsstest::SimMachineData Edges(double x)
  {
    gnsstest::SimMachineData data;
    data.Left[0] = x;
    data.Left[1] = 2.0;
    data.Left[2] = 3.0;
    data.Right[0] = -x;
    data.Right[1] = -2.0;
    data.Right[2] = -3.0;
    data.BodyAPC[0] = 4510000.5 + x;
    data.BodyAPC[1] = 920000.25;
    data.BodyAPC[2] = 4430000.75;
    return data;
  }
  bool LeftEdgeBecomes(double x)
  {
    return testsupport::WaitForQuickly(
        [&] {
          geo_vector left{}, right{};
          bool automatic = false, up = false, down = false, info = false, fifth = false;
          gps->GetVodozoriData(left, right, automatic, up, down, info, fifth);
          return left.x == x && right.x == -x && left.z == 3.0 && right.z == -3.0;
        },
        gnsstest::kPatience);
  }
};

TEST_F(VodozoriMessageSet, TheEpochsCarryTheControllersDataAndInformation)
{
  Connect();
  const std::string set = sim->MessageSet();
  EXPECT_NE(set.find("DM"), std::string::npos) << set;
  EXPECT_NE(set.find("DI"), std::string::npos) << set;
  ASSERT_TRUE(LeftEdgeBecomes(1.5));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetVodozoriBladeType() == 3; }, gnsstest::kPatience));
  geo_vector il{}, ir{}, sl{}, sr{};
  double h[4] = {}, shoe = 0.0;
  gps->GetVodozoriBodyData(il, ir, sl, sr, h[0], h[1], h[2], h[3], shoe);
  EXPECT_DOUBLE_EQ(shoe, 0.5);

  // A new report goes out with the next epochs.
  sim->SetMachineData(Edges(4.25));
  EXPECT_TRUE(LeftEdgeBecomes(4.25));
}

// The maker's set asks for no body record: the body antenna comes whole with the machine data of
// each epoch, its third component to the float the record holds it in.
TEST_F(VodozoriMessageSet, TheBodyAntennaComesWithTheMachineDataOfEachEpoch)
{
  Connect();
  const std::string set = sim->MessageSet();
  EXPECT_EQ(set.find("Dn"), std::string::npos) << set;
  const auto bodyAntennaIs = [&](double x) {
    return testsupport::WaitForQuickly(
        [&] {
          geo_vector apc{};
          gps->GetBodyAPC(apc);
          return apc.x == 4510000.5 + x && apc.y == 920000.25 &&
                 apc.z == static_cast<double>(static_cast<float>(4430000.75));
        },
        gnsstest::kPatience);
  };
  EXPECT_TRUE(bodyAntennaIs(1.5));
  // The next report moves it.
  sim->SetMachineData(Edges(4.25));
  EXPECT_TRUE(bodyAntennaIs(4.25));
}

} // namespace vodozori_message_set_test
