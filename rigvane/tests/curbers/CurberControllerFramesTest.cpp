// The frames the curber's steering puts on the CAN emulator's link, against the closed form of
// the arc road: the Gomaco G+ stationing and the curvature of its main and secondary points (the
// straight's limit on the lead), and the Wirtgen slipform controller's chainage and radius at the
// mold and a soft wand ahead of it, turned round when the machine runs against the stationing.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/tests/curbers/FixedSensorCurber.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace curbertest;

namespace {

constexpr double kPi = 3.14159265358979323846;

class FrameClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  std::atomic<DWORD> tick{1000000};
};

// The station of a grid point on the arc road's arc, and the distance left to the arc's end.
double ArcStation(double north, double east)
{
  const double phi = std::atan2(north - (steeringtest::kN0 + steeringtest::kLead),
                                steeringtest::kE0 + steeringtest::kRadius - east);
  return steeringtest::kLead + steeringtest::kRadius * phi;
}

std::vector<tagCAN_PACKET> FramesWithId(const std::vector<tagCAN_PACKET>& frames, DWORD id)
{
  std::vector<tagCAN_PACKET> out;
  for (const tagCAN_PACKET& frame : frames)
    if ((frame.id & 0x1FFFFFFF) == id)
      out.push_back(frame);
  return out;
}

int Int16LE(const BYTE* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

std::int32_t Int32BE(const BYTE* at)
{
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
                                   static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]));
}

class CurberControllerFrames : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<SteeredCurber> Build(const CString& controlType, const CString& tracks)
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.controlType = controlType;
    spec.propulsion = tracks;
    m_file = MakeCurberFile(spec);
    if (controlType == L"Gomaco G+")
      AddGPlusSteeringPoints(*m_file);
    return std::make_unique<SteeredCurber>(*m_file, steeringtest::ArcRoad());
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

} // namespace

TEST_F(CurberControllerFrames, GomacoGPlusStationingAndCurvatureFramesFollowTheRoad)
{
  struct Case {
    const char* label;
    bool onArc;
  };
  const Case cases[] = {{"in the curve", true}, {"on the lead", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The controller's clock outlives the controller.
    FrameClock clock;
    const auto curber = Build(L"Gomaco G+", L"3Track");
    auto* gplus = dynamic_cast<CGomacoGPlus*>(curber->Controller());
    ASSERT_NE(gplus, nullptr);
    ASSERT_DOUBLE_EQ(gplus->MainY(), -0.5);
    ASSERT_DOUBLE_EQ(gplus->SecondaryY(), 1.5);
    const double steerOffset = 0.25;
    curber->Propulsion()->SetAdditionalSteerOffset(steerOffset);
    gplus->SetClock(clock);
    dovreltest::ControllerBusPeer bus;
    ASSERT_TRUE(bus.Bound());
    EmulatorLink::Use(*gplus, bus.PortBase());
    ASSERT_TRUE(gplus->OpenComms());

    const double station = c.onArc ? 130.0 : 50.0;
    const double h = c.onArc ? steeringtest::ArcAzimuth(station) : 0.0;
    curber->SteerAt(c.onArc ? steeringtest::OnArc(station, 0.4) : steeringtest::OnLead(station, 0.4), h);
    const std::vector<tagCAN_PACKET> frames = bus.Drain();
    gplus->CloseComms();

    CGeoPoint l;
    curber->Mold()->GetPrimaryPOI(l, true);
    // The station at the mold's point, then each steering point (ahead y, right x plus the
    // additional steer offset in the mold's frame) with the road's radius and distance to the
    // end of its element: the arc (radius 50) or the lead, a straight sent as -327.68, which the
    // frame's field holds as its limit.
    const auto stationOf = [&](double north, double east) {
      return c.onArc ? ArcStation(north, east) : north - steeringtest::kN0;
    };
    const std::vector<tagCAN_PACKET> stationing = FramesWithId(frames, 0x18FF4408);
    ASSERT_FALSE(stationing.empty());
    EXPECT_NEAR(controller_values::GetInt32(stationing.back().data), stationOf(l.Northing(), l.Easting()) * 1000.0,
                1.0);
    struct Point {
      DWORD id;
      double x, y;
    };
    const Point points[] = {{0x518, 0.1, -0.5}, {0x519, 0.2, 1.5}};
    for (const Point& p : points) {
      SCOPED_TRACE(p.id);
      const double right = p.x + steerOffset;
      const double qNorth = l.Northing() + p.y * std::cos(h) - right * std::sin(h);
      const double qEast = l.Easting() + p.y * std::sin(h) + right * std::cos(h);
      const double end = c.onArc ? steeringtest::kLead + steeringtest::kArcLength : steeringtest::kLead;
      const double distance = end - stationOf(qNorth, qEast);
      const std::vector<tagCAN_PACKET> curvature = FramesWithId(frames, p.id);
      ASSERT_EQ(curvature.size(), 1u);
      const BYTE* data = curvature[0].data;
      // The front frame carries the additional steer offset in its x.
      EXPECT_NEAR(Int16LE(data), (p.id == 0x519 ? right : p.x) * 1000.0, 1.0);
      EXPECT_NEAR(Int16LE(data + 2), p.y * 1000.0, 1.0);
      EXPECT_EQ(Int16LE(data + 4), c.onArc ? 5000 : -32767);
      EXPECT_NEAR(Int16LE(data + 6), distance * 100.0, 1.0);
    }
  }
}

TEST_F(CurberControllerFrames, WirtgenSPChainageAndRadiusFramesTurnRoundAgainstTheStationing)
{
  struct Case {
    const char* label;
    double turn, sign;
  };
  const Case cases[] = {{"with the stationing", 0.0, 1.0}, {"against it", kPi, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FrameClock clock;
    const auto curber = Build(L"Wirtgen SP", L"4Track");
    ASSERT_TRUE(curber->FourTrack());
    auto* sp = dynamic_cast<CWirtgenSP*>(curber->Controller());
    ASSERT_NE(sp, nullptr);
    sp->SetClock(clock);
    const double steerOffset = 0.25;
    curber->Propulsion()->SetAdditionalSteerOffset(steerOffset);
    curber->Propulsion()->SetSoftWand(2.0);
    dovreltest::ControllerBusPeer bus;
    ASSERT_TRUE(bus.Bound());
    EmulatorLink::Use(*sp, bus.PortBase());
    ASSERT_TRUE(sp->OpenComms());

    const double station = 130.0;
    const double h = steeringtest::ArcAzimuth(station) + c.turn;
    curber->SteerAt(steeringtest::OnArc(station, 0.4), h);
    const std::vector<tagCAN_PACKET> frames = bus.Drain();
    sp->CloseComms();

    // No Y positions from the controller: the soft wand stays the propulsion's own.
    const double wand = curber->Propulsion()->SoftWand();
    ASSERT_DOUBLE_EQ(wand, 2.0);
    CGeoPoint p;
    curber->Mold()->GetPrimaryPOI(p, true);
    const double sP = ArcStation(p.Northing(), p.Easting());
    const double sQ = ArcStation(p.Northing() + wand * std::cos(h), p.Easting() + wand * std::sin(h));
    ASSERT_EQ(sP > sQ, c.sign < 0.0);
    const double radius = c.sign * (steeringtest::kRadius - steerOffset);
    struct End {
      DWORD id;
      double station;
    };
    const End ends[] = {{0x241, sQ}, {0x251, sP}};
    for (const End& e : ends) {
      SCOPED_TRACE(e.id);
      const std::vector<tagCAN_PACKET> chainage = FramesWithId(frames, e.id);
      ASSERT_EQ(chainage.size(), 1u);
      EXPECT_NEAR(Int32BE(chainage[0].data), e.station * 1000.0, 1.0);
      EXPECT_NEAR(Int32BE(chainage[0].data + 4), radius * 1000.0, 1.0);
    }
    // The controller is asked for its 3D identification and chassis offset first.
    EXPECT_EQ(FramesWithId(frames, 0x701).size(), 1u);
    EXPECT_EQ(FramesWithId(frames, 0x261).size(), 1u);
  }
}
