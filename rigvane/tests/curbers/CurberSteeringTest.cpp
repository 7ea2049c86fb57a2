// The curber's steering on the steering road: nothing is steered without two valid positions
// while the tracks still send; the leading leg of three tracks; the track outlines rebuilt only
// when a leg angle changes; a Miller formless type on three tracks steering with the three-track
// procedure, and on four tracks in its small-radius mode steering a foot ahead of the mold.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/Mold.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "rigvane/tests/curbers/FixedSensorCurber.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace curbertest;
using implementtest::SteeringCall;

namespace {

class CurberSteeringFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<SteeredCurber> Build(const CString& controlType, std::unique_ptr<CGeoRoad> road,
                                       const CString& tracks = L"3Track")
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.controlType = controlType;
    spec.propulsion = tracks;
    m_file = MakeCurberFile(spec);
    return std::make_unique<SteeredCurber>(*m_file, std::move(road));
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

} // namespace

TEST_F(CurberSteeringFixture, WithoutTwoValidPositionsNothingIsSteeredYetTheTracksSend)
{
  const auto curber = Build(L"VAra", steeringtest::ArcRoad());
  // The outline as the machine made it, unturned.
  const std::vector<CGeoPoint> initial = curber->TrackPolygon(1);
  for (int valid = 0; valid < 3; ++valid) {
    SCOPED_TRACE(valid);
    curber->front.SetValid(valid == 1);
    curber->body.SetValid(valid == 2);
    CGeoPoint point = steeringtest::OnArc(120.0, 0.0);
    const std::size_t before = curber->tracks.Calls().size();
    curber->CalcSteering(point);
    const auto calls = curber->tracks.Calls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().kind, SteeringCall::Send);
  }
  // No outline turned.
  EXPECT_EQ(curber->TrackAngle(1), 0.0);
  const std::vector<CGeoPoint> outline = curber->TrackPolygon(1);
  ASSERT_EQ(outline.size(), initial.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    CGeoPoint p = outline[i], q = initial[i];
    EXPECT_EQ(p.Northing(), q.Northing()) << i;
    EXPECT_EQ(p.Easting(), q.Easting()) << i;
  }
  EXPECT_EQ(curber->GetCurrentRadius(), 0.0);
}

TEST_F(CurberSteeringFixture, TheRightLegLeadsUnlessTheRadiusOrTheControllerSaysTheFrontLeft)
{
  struct Case {
    const wchar_t* controlType;
    bool frontLeftLeads; // the Power Curber steers from one side
  };
  const Case cases[] = {{L"VAra", false}, {L"Power Curber", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    const auto curber = Build(c.controlType, steeringtest::ArcRoad());
    curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
    EXPECT_NE(curber->GetCurrentRadius(), 0.0);
    const auto calls = curber->tracks.Calls();
    EXPECT_EQ(Count(calls, SteeringCall::LegAngle), 2);
    EXPECT_EQ(Count(calls, SteeringCall::Send), 1);
    // The leading front leg's outline is turned; the other front leg's is not.
    const double frontLeft = curber->TrackAngle(1);
    const double right = curber->TrackAngle(3);
    if (c.frontLeftLeads) {
      EXPECT_NE(frontLeft, 0.0);
      EXPECT_EQ(right, 0.0);
    } else {
      EXPECT_EQ(frontLeft, 0.0);
      EXPECT_NE(right, 0.0);
    }
    EXPECT_NE(curber->TrackAngle(2), 0.0);
    // The leading leg's angle goes to the controller for the front, the rear left's for the rear.
    for (const SteeringCall& call : calls)
      if (call.kind == SteeringCall::LegAngle) {
        EXPECT_EQ(call.value, call.position == 4 ? (c.frontLeftLeads ? frontLeft : right) : curber->TrackAngle(2));
      }
  }
}

TEST_F(CurberSteeringFixture, ATrackOutlineIsRebuiltOnlyWhenItsLegAngleChanges)
{
  const auto curber = Build(L"VAra", steeringtest::ArcRoad());
  const auto same = [](const std::vector<CGeoPoint>& x, const std::vector<CGeoPoint>& y) {
    if (x.size() != y.size())
      return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      CGeoPoint p = x[i], q = y[i];
      if (p.Northing() != q.Northing() || p.Easting() != q.Easting())
        return false;
    }
    return true;
  };
  const CGeoPoint onArc = steeringtest::OnArc(130.0, 0.0);
  curber->SteerAt(onArc, steeringtest::ArcAzimuth(130.0));
  const std::vector<CGeoPoint> arc = curber->TrackPolygon(2);
  ASSERT_EQ(arc.size(), 4u);
  ASSERT_NE(curber->TrackAngle(2), 0.0);
  // About the leg's centre, 0.522 m out: the first and third corners nearly opposite.
  CGeoPoint a = arc[0], c = arc[2];
  EXPECT_NEAR(std::hypot(a.Northing() - c.Northing(), a.Easting() - c.Easting()), 2 * 0.522, 1e-6);

  // On the straight the angle changes to 0: rebuilt.
  curber->SteerAt(steeringtest::OnLead(50.0, 0.0), 0.0);
  ASSERT_EQ(curber->TrackAngle(2), 0.0);
  const std::vector<CGeoPoint> straight = curber->TrackPolygon(2);
  ASSERT_EQ(straight.size(), 4u);
  EXPECT_FALSE(same(straight, arc));
  // Another mold moves the outlines' centre, but the angle stays 0: not rebuilt.
  ASSERT_TRUE(curber->SetCurrentMold(L"Barrier"));
  curber->SteerAt(steeringtest::OnLead(60.0, 0.0), 0.0);
  EXPECT_TRUE(same(curber->TrackPolygon(2), straight));
  // Back on the arc: rebuilt about the new mold's centre.
  curber->SteerAt(onArc, steeringtest::ArcAzimuth(130.0));
  EXPECT_FALSE(same(curber->TrackPolygon(2), arc));
  EXPECT_NE(curber->TrackAngle(2), 0.0);
}

TEST_F(CurberSteeringFixture, MillerFormlessOnThreeTracksSteersWithTheThreeTrackProcedure)
{
  const auto curber = Build(L"Miller Formless", steeringtest::ArcRoad());
  ASSERT_FALSE(curber->FourTrack());
  curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
  EXPECT_NE(curber->GetCurrentRadius(), 0.0);
  EXPECT_EQ(curber->TrackPolygon(2).size(), 4u);
  EXPECT_EQ(Count(curber->tracks.Calls(), SteeringCall::LegAngle), 2);
}

TEST_F(CurberSteeringFixture, MillerFormlessInSmallRadiusModeSteersAFootAheadOfTheMoldInACurve)
{
  struct Case {
    const char* label;
    bool smallRadius;
    bool onArc;
    bool footAhead; // the small-radius steering, else the plain four-track one
  };
  const Case cases[] = {
      {"small radius, in the curve", true, true, true},
      {"small radius, on the straight", true, false, false},
      {"normal mode, in the curve", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto curber = Build(L"Miller Formless", steeringtest::ArcRoad(), L"4Track");
    ASSERT_TRUE(curber->FourTrack());
    auto* miller = dynamic_cast<CMillerFormless*>(curber->SteeringInterface());
    ASSERT_NE(miller, nullptr);
    if (c.smallRadius) {
      // The controller's menu entry after its first one switches the mode.
      std::vector<MenuTree> menus;
      miller->GetControlMenuIDs(300, menus);
      UINT extra = 0;
      ASSERT_TRUE(miller->MenuRequest(301, nullptr, nullptr, 0, extra));
    }
    ASSERT_EQ(miller->SmallRadiusMode(), c.smallRadius);
    const double station = c.onArc ? 130.0 : 50.0;
    const double bearing = c.onArc ? steeringtest::ArcAzimuth(station) : 0.0;
    const CGeoPoint at = c.onArc ? steeringtest::OnArc(station, 0.4) : steeringtest::OnLead(station, 0.4);
    curber->SteerAt(at, bearing);

    // A foot ahead of the mold's point along the heading (the mold stands level).
    CGeoPoint p;
    curber->Mold()->GetPrimaryPOI(p, true);
    const double qNorth = p.Northing() + 0.3048 * std::cos(bearing);
    const double qEast = p.Easting() + 0.3048 * std::sin(bearing);
    CGeoPoint control = curber->Propulsion()->ControlPoint();
    const bool atQ = std::fabs(control.Northing() - qNorth) < 1e-6 && std::fabs(control.Easting() - qEast) < 1e-6;
    EXPECT_EQ(atQ, c.footAhead);
    if (!c.footAhead)
      continue;
    // The offset there from the arc (centre kRadius right of the lead's end): front +offset,
    // rear -offset, both radii 0.
    const double offset = steeringtest::kRadius - std::hypot(qNorth - (steeringtest::kN0 + steeringtest::kLead),
                                                             qEast - (steeringtest::kE0 + steeringtest::kRadius));
    const auto calls = curber->tracks.Calls();
    const auto radii = std::find_if(calls.begin(), calls.end(),
                                    [](const SteeringCall& call) { return call.kind == SteeringCall::Radii; });
    ASSERT_NE(radii, calls.end());
    EXPECT_EQ(radii->value, 0.0);
    EXPECT_EQ(radii->second, 0.0);
    ASSERT_GE(calls.end() - radii, 3);
    EXPECT_EQ(radii[1].kind, SteeringCall::CrossTrack);
    EXPECT_EQ(radii[1].position, 5);
    EXPECT_NEAR(radii[1].value, -offset, 1e-6);
    EXPECT_EQ(radii[2].kind, SteeringCall::CrossTrack);
    EXPECT_EQ(radii[2].position, 4);
    EXPECT_NEAR(radii[2].value, offset, 1e-6);
  }
}

TEST_F(CurberSteeringFixture, TheDrawingSideReadsWholeOutlinesWhileTheEventThreadSteers)
{
  const auto curber = Build(L"VAra", steeringtest::ArcRoad());
  std::atomic<bool> done{false};
  // The event thread's side: steering alternately on the arc and on the straight, so that every
  // pass rebuilds the outlines.
  std::thread steering([&] {
    for (int pass = 0; pass < 200; ++pass) {
      if (pass % 2 == 0)
        curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
      else
        curber->SteerAt(steeringtest::OnLead(50.0, 0.0), 0.0);
    }
    done = true;
  });
  // The drawing side: an outline is never seen half built.
  int reads = 0;
  while (!done.load() || reads == 0) {
    const std::vector<CGeoPoint> outline = curber->TrackPolygon(2);
    EXPECT_TRUE(outline.empty() || outline.size() == 4u);
    curber->TrackAngle(2);
    ++reads;
  }
  steering.join();
  EXPECT_EQ(curber->TrackPolygon(2).size(), 4u);
  EXPECT_EQ(curber->TrackAngle(2), 0.0); // the last pass was on the straight
}
