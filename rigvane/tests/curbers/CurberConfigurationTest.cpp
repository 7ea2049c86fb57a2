// The curber's parts held together: the leg and tracks following the current mold, the track
// positions a Wirtgen VAra controller is given, the sensor baseline, the spare stations replacing
// a station on standby and the cab's sensor-button combination.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/mc/LPS.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace curbertest;

namespace {

class CurberConfigurationFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<CCurber> Build(const CurberFileSpec& spec)
  {
    m_file = MakeCurberFile(spec);
    return BuildCurber(*m_file);
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

// The leg's additional offsets, from its middle point in the machine frame (minus its additional
// and sensor offsets).
CGeoPoint LegAdditionalOffsets(CCurber& curber)
{
  CHydraulicLeg& leg = *curber.Leg();
  CGeoPoint point;
  EXPECT_TRUE(leg.GetPOI(CImplement::kMiddle, point, false));
  return CGeoPoint(-point.Northing() - leg.SensorOffsetAhead(), -point.Easting() - leg.SensorOffsetRight(),
                   -point.Elevation() - leg.SensorOffsetAbove());
}

} // namespace

TEST_F(CurberConfigurationFixture, TheLegFollowsTheCurrentMold)
{
  CurberFileSpec spec;
  XMLCurber record;
  record.CurrentMold = L"Gutter";
  record.Molds[L"Gutter"] = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45);
  spec.curber = record;
  const auto curber = Build(spec);
  ASSERT_TRUE(curber);
  CGeoPoint leg = LegAdditionalOffsets(*curber);
  EXPECT_NEAR(leg.Northing(), -0.7, 1e-12);
  EXPECT_NEAR(leg.Easting(), 0.2, 1e-12);
  EXPECT_NEAR(leg.Elevation(), 0.0, 1e-12);

  // An unknown mold sets the leg back by the front left leg's ahead offset (2.0).
  EXPECT_FALSE(curber->SetCurrentMold(L"Slab"));
  leg = LegAdditionalOffsets(*curber);
  EXPECT_NEAR(leg.Northing(), -2.0, 1e-12);
  EXPECT_NEAR(leg.Easting(), 0.0, 1e-12);
  EXPECT_NEAR(leg.Elevation(), 0.0, 1e-12);
}

TEST_F(CurberConfigurationFixture, AWirtgenVAraGetsTheTrackPositionsOfItsLayout)
{
  struct Case {
    const wchar_t* propulsion;
    // ahead, right of positions 1 to 4 (the fixture's legs)
    double legs[4][2];
  };
  const Case cases[] = {
      {L"4Track", {{-2.5, -1.0}, {-2.5, 1.5}, {2.0, -1.0}, {2.0, 1.5}}},
      // three tracks: the right leg stands for positions 2 and 4
      {L"3Track", {{-2.5, -1.0}, {0.5, 1.5}, {2.0, -1.0}, {0.5, 1.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.propulsion).GetString());
    CurberFileSpec spec;
    spec.controlType = L"Wirtgen";
    spec.propulsion = CString(c.propulsion);
    const auto curber = Build(spec);
    ASSERT_TRUE(curber);
    auto* vara = dynamic_cast<CWirtgenVAra*>(curber->Controller());
    ASSERT_TRUE(vara);
    // The expected frames from a controller given the positions directly.
    CXMLMachineFile scratch;
    scratch.NewDocument();
    CWirtgenVAra expected(scratch);
    for (int position = 1; position <= 4; ++position)
      expected.SetTrackConfiguration(static_cast<WirtgenTrackOffset>(position), c.legs[position - 1][0],
                                     c.legs[position - 1][1]);
    for (int position = 1; position <= 4; ++position) {
      SCOPED_TRACE(position);
      ASSERT_EQ(vara->ConfigIndex(), position);
      vara->SendConfigPacket();
      expected.SendConfigPacket();
      const tagCAN_PACKET got = vara->FrameCopy(CWirtgenVAra::FRAME_TRACK_CONFIG);
      const tagCAN_PACKET want = expected.FrameCopy(CWirtgenVAra::FRAME_TRACK_CONFIG);
      EXPECT_EQ(got.data[0], position);
      EXPECT_EQ(std::memcmp(got.data, want.data, sizeof got.data), 0);
    }
  }
}

TEST_F(CurberConfigurationFixture, ASpareStationReplacesAStationOnStandby)
{
  const auto curber = Build(LongLinkSpec({L"A", L"B", L"C", L"D"}));
  ASSERT_TRUE(curber);
  mc::CLPS* a = curber->Stations().at(L"A");
  mc::CLPS* b = curber->Stations().at(L"B");
  mc::CLPS* c = curber->Stations().at(L"C");
  mc::CLPS* d = curber->Stations().at(L"D");
  // Front B goes on standby, A comes off it: A, the first in name order, becomes the front.
  curber->SetStandby(b, true);
  curber->SetStandby(a, false);
  curber->SwapActivePositionSensors();
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(a));
  EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(a));
  EXPECT_EQ(a->MountPosition(), SMP_MOLD);
  EXPECT_EQ(curber->RearStation(), c);
  // Rear C on standby with every other station on standby or in use: nothing changes.
  curber->SetStandby(c, true);
  curber->SwapActivePositionSensors();
  EXPECT_EQ(curber->RearStation(), c);
  // D comes off standby: it takes the rear, never the front's station.
  curber->SetStandby(d, false);
  curber->SwapActivePositionSensors();
  EXPECT_EQ(curber->RearStation(), d);
  EXPECT_EQ(d->MountPosition(), SMP_BODY);
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(a));
  EXPECT_FALSE(curber->ControlLoopInhibited());
}

TEST_F(CurberConfigurationFixture, TheSensorBaselineIsRightAngleForEqualAheadOffsets)
{
  struct Case {
    double moldAhead, moldRight, legAhead, legRight;
    double angle;
  };
  const Case cases[] = {
      {1.0, 0.0, 1.0, 2.0, 1.5707963267948966},
      {1.0, 0.0, -3.0, 0.0, 0.0},
      {0.0, 0.0, -2.0, 2.0, std::atan(2.0 / -2.0)},
      {0.0, 0.5, 4.0, 4.5, std::atan(4.0 / 4.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legAhead);
    const auto curber = Build(CurberFileSpec{});
    ASSERT_TRUE(curber);
    curber->Mold()->ChangeSensorOffset(0.0, c.moldAhead, c.moldRight);
    curber->Leg()->ChangeSensorOffset(0.0, c.legAhead, c.legRight);
    CXMLMachineFile written;
    written.NewDocument();
    curber->BuildXML(written);
    curber->UpdateParametersFromXML(written);
    EXPECT_NEAR(curber->SensorBaselineAngle(), c.angle, 1e-12);
    EXPECT_GE(curber->SensorBaselineAngle(), -1.5707963267948966);
    EXPECT_LE(curber->SensorBaselineAngle(), 1.5707963267948966);
  }
}
