// The hydraulic leg (one control point, sides or front and rear positions, extrapolated design)
// and the agricultural scraper bowl (its own design set, elevation only, front or rear position).
#include "dovrel/implement/AgScraper.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"

#include <gtest/gtest.h>

using namespace implementtest;

namespace {

// Each test gets its own empty machine file and a controller that records what is sent to it. The
// legs and scrapers are locals of the test bodies, so they are gone before the controller they
// point to.
class LegAndScraper : public ::testing::Test {
protected:
  // The leg on the controller, its sensor 0.5 above its point at (10, 10, 10.5), its control data
  // worked out against the design.
  bool PlaceOver(CHydraulicLeg& leg, Design& design)
  {
    leg.SetControlInterface(&controller_);
    leg.ChangeSensorOffset(0.5, 0.0, 0.0);
    CGeoPoint sensor(10, 10, 10.5);
    leg.UpdateTrans(sensor, L"", 0, 0, false, 0, 0);
    // The control point is at elevation 10.5 - 0.5 = 10. The result is design minus point, so a
    // flat design at 10.2 gives +0.2: positive means that the point is below the design.
    return leg.CalcControlData(design.Iterator());
  }

  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  RecordingController controller_;
};

// Installs a front and a rear scraper design in the site parameters for one test and empties
// them again, so that no later test meets this test's iterators.
class ScraperDesigns {
public:
  // The sets hold pointers to iterators, so the iterators must be declared before this object in
  // the test. They are then still alive when the destructor empties the sets.
  ScraperDesigns(const ScraperDesignSet& front, const ScraperDesignSet& rear)
  {
    CSiteParameters::Instance()->m_scraperFrontDesign = front;
    CSiteParameters::Instance()->m_scraperRearDesign = rear;
  }
  // Empties both ends, whatever was there before the test; nothing is saved and put back.
  ~ScraperDesigns()
  {
    CSiteParameters::Instance()->m_scraperFrontDesign = {};
    CSiteParameters::Instance()->m_scraperRearDesign = {};
  }
};

// The numbers go above, ahead, right, the same order that ChangeSensorOffset takes.
XMLOffset3D Offset(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D offset;
  offset.Name = name;
  offset.Above = above;
  offset.Ahead = ahead;
  offset.Right = right;
  return offset;
}

} // namespace

TEST_F(LegAndScraper, ALegHasOnePointBelowItsSensorAndTheAdditionalOffsets)
{
  CHydraulicLeg leg(L"Leg", *file_);
  EXPECT_EQ(leg.Identifier(), L"Hydraulic Leg");
  EXPECT_TRUE(leg.SingleEdge());
  EXPECT_TRUE(leg.SlopeFixed());
  leg.ChangeSensorOffset(1.0, 0.2, 0.3);
  // These come in another order than the sensor's offsets: ahead, right, above. Both sets add up
  // and are taken off the sensor's position: north -(0.2 + 0.5) = -0.7, east -(0.3 + 0.25) =
  // -0.55, elevation -(1.0 + 0.125) = -1.125.
  leg.SetAdditionalOffsets(0.5, 0.25, 0.125);
  CGeoPoint point;
  ASSERT_TRUE(leg.GetPrimaryPOI(point, false));
  EXPECT_EQ(leg.GetPrimaryPOIName(), CImplement::kMiddle);
  EXPECT_NEAR(point.Northing(), -0.7, kTight);
  EXPECT_NEAR(point.Easting(), -0.55, kTight);
  EXPECT_NEAR(point.Elevation(), -1.125, kTight);
  CGeoPoint none;
  // With a single edge there is no left point, and asking for one fails instead of answering with
  // the middle.
  EXPECT_FALSE(leg.GetPOI(CImplement::kLeft, none, false));
}

TEST_F(LegAndScraper, ALegReadsOnlyItsBodyAntennaOffset)
{
  CHydraulicLeg leg(L"Leg", *file_);
  leg.ChangeSensorOffset(0.7, 0.1, 0.2);
  std::vector<XMLOffset3D> none = {Offset(L"Implement Left", 1, 2, 3)};
  leg.SetAntennaOffsets(none);
  // A list without a Body entry changes nothing: the offset set before stays.
  EXPECT_EQ(leg.SensorOffsetAbove(), 0.7);
  std::vector<XMLOffset3D> body = {Offset(L"Body", 1, 2, 3), Offset(L"Body", 4, 5, 6)};
  leg.SetAntennaOffsets(body);
  // With two Body entries the last one wins, and only that one is written back below.
  EXPECT_EQ(leg.SensorOffsetAbove(), 4);
  EXPECT_EQ(leg.SensorOffsetAhead(), 5);
  EXPECT_EQ(leg.SensorOffsetRight(), 6);
  std::vector<XMLOffset3D> written;
  leg.GetAntennaOffsets(written);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], Offset(L"Body", 4, 5, 6));
}

TEST_F(LegAndScraper, ALegSendsToItsSideOrToTheFrontAndRearPositions)
{
  const struct {
    // Positions 0 and 1 are the left and right side, 3 and 4 the front and the rear. A leg at the
    // front sends to 3 instead of a side, and adds 4 only if alsoRear is set and rearNotAllowed is
    // not.
    bool front, alsoRear, rearNotAllowed, left;
    std::vector<int> positions;
  } cases[] = {{false, false, false, true, {0}}, {false, false, false, false, {1}},
               {true, false, false, false, {3}}, {true, true, false, false, {3, 4}},
               {true, true, true, false, {3}}};
  for (const auto& c : cases) {
    // The controller is shared by all the cases, so the sends of the one before have to go first.
    controller_.Clear();
    CHydraulicLeg leg(L"Leg", *file_);
    leg.SetControlInterface(&controller_);
    leg.SetElevationIsFront(c.front, c.alsoRear, c.rearNotAllowed);
    leg.SetLegIsOnLeft(c.left);
    EXPECT_TRUE(leg.SetElevation(0.05));
    std::vector<int> positions;
    for (const Send& s : controller_.Sends(Send::Elevation))
      positions.push_back(s.position);
    EXPECT_EQ(positions, c.positions) << c.front << c.alsoRear << c.rearNotAllowed << c.left;
  }
}

TEST_F(LegAndScraper, ALegWithSlopesSwitchedOffSendsNoSlopesAndSaysSo)
{
  CHydraulicLeg leg(L"Leg", *file_);
  leg.SetControlInterface(&controller_);
  leg.SetSendControlSlopes(false);
  // True although nothing is sent: slopes switched off on purpose are not a failure. Only the lost
  // connection further down makes these calls return false.
  EXPECT_TRUE(leg.SetCrossSlope(0.1));
  EXPECT_TRUE(leg.SetMainSlope(0.1));
  EXPECT_EQ(controller_.Count(), 0u);
  leg.SetSendControlSlopes(true);
  EXPECT_TRUE(leg.SetCrossSlope(0.1));
  EXPECT_EQ(controller_.Sends(), (std::vector<Send>{{Send::CrossSlope, 1, 0.1, true}}));
  controller_.SetState(COMMS_DISCONNECTED);
  EXPECT_FALSE(leg.SetCrossSlope(0.1));
  EXPECT_FALSE(leg.SetElevation(0.1));
}

TEST_F(LegAndScraper, AFrontLegWithoutRearSendsNoElevationButStillTheSecondaryData)
{
  Design design(0, 0, 20, 20, Plane{10.2, 0, 0});
  CHydraulicLeg leg(L"Leg", *file_);
  ASSERT_TRUE(PlaceOver(leg, design));
  EXPECT_NEAR(leg.GetLastCalcDz(), 0.2, kTight);

  leg.SetElevationIsFront(true, true, false);
  EXPECT_TRUE(leg.SendControlData());
  std::vector<int> positions;
  for (const Send& s : controller_.Sends(Send::Elevation))
    positions.push_back(s.position);
  EXPECT_EQ(positions, (std::vector<int>{3, 4}));

  controller_.Clear();
  // The same flags let a direct SetElevation through to position 3. SendControlData is stricter:
  // it holds back the elevation altogether, yet still returns true.
  leg.SetElevationIsFront(true, true, true);
  EXPECT_TRUE(leg.SendControlData());
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());
  EXPECT_EQ(controller_.Sends(Send::SecondaryElevationData).size(), 1u);
}

TEST_F(LegAndScraper, AnElevationDifferenceSetByTheMachineIsWhatTheLegReportsAndSends)
{
  Design design(0, 0, 20, 20, Plane{10.2, 0, 0});
  CHydraulicLeg leg(L"Leg", *file_);
  ASSERT_TRUE(PlaceOver(leg, design));
  ASSERT_NEAR(leg.GetLastCalcDz(), 0.2, kTight);
  // Setting it tells no controller; it replaces the design's difference in what the leg
  // answers and in what its next send gives.
  controller_.Clear();
  leg.SetLastCalcDz(-0.037);
  EXPECT_EQ(controller_.Count(), 0u);
  EXPECT_EQ(leg.GetLastCalcDz(), -0.037);
  // The value set by hand is also what the leg answers for a mount point, not only what
  // GetLastCalcDz returns.
  EXPECT_EQ(leg.GetElevation(SMP_IMPLEMENT_LEFT), -0.037);
  EXPECT_TRUE(leg.SendControlData());
  const std::vector<Send> elevations = controller_.Sends(Send::Elevation);
  ASSERT_EQ(elevations.size(), 1u);
  EXPECT_EQ(elevations[0].value, -0.037);
  // The unset value is accepted like any other, so a machine can use it to withdraw the difference
  // it set.
  leg.SetLastCalcDz(kUnset);
  EXPECT_EQ(leg.GetLastCalcDz(), kUnset);
}

TEST_F(LegAndScraper, ALegJustOffTheDesignUsesTheExtrapolatedSurfaceAndRestoresTheSetting)
{
  Design design(0, 0, 20, 20, Plane{10.0, 0.01, 0});
  ASSERT_TRUE(design.ExtendGrade(geo_nee{10, 10, 0}, 5.0));
  CHydraulicLeg leg(L"Leg", *file_);
  leg.ChangeSensorOffset(0.5, 0.0, 0.0);
  CGeoPoint sensor(20.5, 10, 10.5); // half a metre beyond the north edge
  leg.UpdateTrans(sensor, L"", 0, 0, false, 0, 0);
  ASSERT_FALSE(design.Iterator()->IsExtrapolationBeyondSurfaceExtentsEnabled());
  EXPECT_TRUE(leg.CalcControlData(design.Iterator()));
  // The plane rises 0.01 per unit to the north from 10.0, so at 20.5 it is at 10.205. The point is
  // at 10.5 - 0.5 = 10, which leaves 0.205.
  EXPECT_NEAR(leg.GetLastCalcDz(), 0.205, 1e-3);
  // The iterator belongs to the design, not to the leg. If the leg left extrapolation on, whoever
  // uses the iterator next would get heights outside the surface.
  EXPECT_FALSE(design.Iterator()->IsExtrapolationBeyondSurfaceExtentsEnabled());
  // Far away even the extrapolation finds nothing: nothing is sent but the secondary data.
  CGeoPoint far(500, 500, 10);
  leg.UpdateTrans(far, L"", 0, 0, false, 0, 0);
  leg.SetControlInterface(&controller_);
  ASSERT_FALSE(leg.CalcControlData(design.Iterator()));
  // A failed calculation clears the earlier 0.205, so an old difference cannot be taken for a
  // current one.
  EXPECT_EQ(leg.GetLastCalcDz(), kUnset);
  EXPECT_FALSE(leg.SendControlData());
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());
  EXPECT_TRUE(controller_.Sends(Send::CrossSlope).empty());
}

TEST_F(LegAndScraper, AScraperStandsItsSensorAboveTheRightEndOfItsEdge)
{
  CAgScraper scraper(L"Scraper - Front", *file_, true);
  scraper.SetWidth(3.0);
  scraper.ChangeSensorOffset(0.5, 0.0, 0.0);
  EXPECT_EQ(scraper.Identifier(), L"Ag Scraper");
  // The sensor stands over the right end, so that point has no east offset. With a width of 3 the
  // middle is 1.5 and the left end 3 to the west, all of them 0.5 below the sensor.
  const std::pair<const wchar_t*, double> points[] = {
      {CImplement::kRight, 0.0}, {CImplement::kMiddle, -1.5}, {CImplement::kLeft, -3.0}};
  for (const auto& [name, east] : points) {
    CGeoPoint p;
    ASSERT_TRUE(scraper.GetPOI(name, p, false)) << name;
    EXPECT_NEAR(p.Northing(), 0.0, kTight);
    EXPECT_NEAR(p.Easting(), east, kTight) << name;
    EXPECT_NEAR(p.Elevation(), -0.5, kTight);
  }
  EXPECT_EQ(scraper.GetPrimaryPOIName(), CImplement::kMiddle);
  std::vector<MenuTree> menus;
  EXPECT_EQ(scraper.GetControlMenuIDs(40, menus), 40);
}

TEST_F(LegAndScraper, AScraperTakesItsElevationFromItsEndsDesignInTheSiteParameters)
{
  // The middle of the bowl is at (10, 10, 10).
  CAgScraper front(L"Scraper - Front", *file_, true), rear(L"Scraper - Rear", *file_, false);
  for (CAgScraper* bowl : {&front, &rear}) {
    bowl->SetWidth(3.0);
    bowl->ChangeSensorOffset(0.5, 0.0, 0.0);
    // The sensor is 1.5 east of the middle, half the width, and 0.5 above it: 11.5 - 1.5 = 10 and
    // 10.5 - 0.5 = 10.
    CGeoPoint sensor(10, 11.5, 10.5);
    bowl->UpdateTrans(sensor, L"", 0, 0, false, 0, 0);
    bowl->SetControlInterface(&controller_);
  }
  Design tin(0, 0, 20, 20, Plane{10.25, 0, 0});
  CGeoTINIterator tinIterator;
  tinIterator.Set(static_cast<CGeoTIN*>(tin.Surface()->Child()));
  CGeoZGrid grid; // no cells: nothing below the bowl
  CGeoZGridIterator gridIterator(&grid, 0.0);
  CGeoSurfaceIterator machine;
  // The bowls take only this offset from the machine's iterator; the surface itself comes from the
  // site parameters.
  machine.SetAdditionalOffset(0.05);

  // No design in the site parameters: outside and nothing sent.
  EXPECT_FALSE(front.CalcControlData(&machine));
  EXPECT_FALSE(front.SendControlData());
  {
    // A grid with nothing below the bowl and no TIN behind it: still outside.
    CGeoZGridIterator alone(&grid, 0.0);
    // The inner block ends before the full designs are installed, because this object empties both
    // ends when it goes.
    ScraperDesigns gridOnly({&alone, nullptr, {}}, {});
    EXPECT_FALSE(front.CalcControlData(&machine));
    EXPECT_EQ(front.GetLastCalcDz(), GEO_UNSET);
    EXPECT_FALSE(front.SendControlData());
  }

  // The front bowl takes the TIN behind its empty grid, the rear one its own planes, of which
  // only the third covers the bowl; every surface takes the machine's offset.
  CGeoPlane far1, far2, near;
  far1.SetFlatPlane(geo_nee{100, 100, 50});
  // The perimeter runs from 90 to 110 both ways, so the bowl at (10, 10) is outside it. Were this
  // plane used anyway, its height of 50 would give a difference near 40 and the test would notice.
  far1.SetPerimeter(CGeoPolyLine(std::vector<geo_nee>{{90, 90, 0}, {110, 90, 0}, {110, 110, 0}, {90, 110, 0}}, 1));
  far2 = far1;
  // Without a perimeter the plane has no edge to be outside of, so it is the one that answers for
  // the bowl.
  near.SetFlatPlane(geo_nee{10, 10, 9.9});
  CGeoPlaneIterator p1(&far1, 0.0), p2(&far2, 0.0), p3(&near, 0.0);
  ScraperDesigns designs({&gridIterator, &tinIterator, {}}, {nullptr, nullptr, {&p1, &p2, &p3}});
  ASSERT_TRUE(front.CalcControlData(&machine));
  // The TIN at 10.25 is 0.25 above the bowl at 10, and the machine's offset raises that to 0.30.
  EXPECT_NEAR(front.GetLastCalcDz(), 0.25 + 0.05, 1e-9);
  EXPECT_EQ(gridIterator.AdditionalOffset(), 0.05);
  EXPECT_EQ(tinIterator.AdditionalOffset(), 0.05);

  ASSERT_TRUE(rear.CalcControlData(&machine));
  // The near plane at 9.9 is 0.1 below the bowl, so with the offset the difference is -0.05.
  EXPECT_NEAR(rear.GetLastCalcDz(), -0.1 + 0.05, 1e-9);
  // The two planes that do not cover the bowl get the offset as well, like the empty grid above.
  for (CGeoPlaneIterator* p : {&p1, &p2, &p3})
    EXPECT_EQ(p->AdditionalOffset(), 0.05);

  controller_.Clear();
  EXPECT_TRUE(front.SendControlData());
  EXPECT_TRUE(rear.SendControlData());
  std::vector<int> positions;
  for (const Send& s : controller_.Sends(Send::Elevation))
    positions.push_back(s.position);
  // The front bowl sends to position 0 and the rear one to 1, not to the 3 and 4 that a leg uses
  // for front and rear.
  EXPECT_EQ(positions, (std::vector<int>{0, 1}));
  controller_.SetState(COMMS_DISCONNECTED);
  EXPECT_FALSE(front.SendControlData());
}
