// The drill's navigation text against the closed form, for a rig posed on the event thread's
// path: a hole with a designed line gives direction, angle and depth, the collar offsets to
// where the line meets the collar's level and the bottom offsets from where the feeder meets the
// hole's plane, across and along the feeder, with the lines published for the bullseye and the
// design collar for the views; a point without a line gives direction, horizontal distance and
// the collar offsets.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "dovrel/implement/DrillHead.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drill_navigation_text_test {

using drilltest::NamedHead;
using drilltest::OpenDrill;

constexpr double kNorth = 1000.0, kEast = 2000.0, kElevation = 100.0;

// The rig at (kNorth, kEast, kElevation) facing `heading`, posed as the position pass poses it.
std::unique_ptr<OpenDrill> PosedRig(double heading = 0.0)
{
  XMLDrill r;
  r.BoomLength = 4.0;
  r.MainOffsetAhead = 1.0;
  r.MainOffsetAbove = 0.5;
  r.AuxOffsetRight = 2.0;
  XMLDrillHead head = NamedHead(L"Hammer");
  head.HeadPivotToTopOfFrame = 3.0;
  head.HeadPivotToTip = 1.0;
  r.Heads = {head};
  r.CurrentHead = L"Hammer";
  auto rig = drilltest::DrillFromRecord(r);
  rig->UpdateArmAngles(0.3, 0.0, 0.5, 0.0);
  CGeoPoint at(kNorth, kEast, kElevation);
  rig->UpdatePosition(at, heading, 0.0, 0.0, 0.0);
  return rig;
}

struct Units {
  Units()
  {
    CQuantityUnits* units = CQuantityUnits::Instance();
    h = units->HorizontalDistance();
    v = units->VerticalDistance();
    units->SetHorizontalDistance(hdist_Meters);
    units->SetVerticalDistance(vdist_Meters);
  }
  ~Units()
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(h);
    CQuantityUnits::Instance()->SetVerticalDistance(v);
  }
  units_HorizontalDistance h;
  units_VerticalDistance v;
};

bool StartsWith(const CString& text, const wchar_t* prefix)
{
  return std::wstring(text.GetString()).rfind(prefix, 0) == 0;
}

} // namespace drill_navigation_text_test

using namespace drill_navigation_text_test;

TEST(DrillNavigationText, AHoleWithADesignedLineGivesItsOffsetsAcrossAndAlongTheFeeder)
{
  Units metres;
  // Facing north the offsets are grid east and north; facing east, across the feeder is grid
  // south and along it grid east.
  for (const double heading : {0.0, 3.14159265358979323846 / 2}) {
    SCOPED_TRACE(heading);
    auto rig = PosedRig(heading);
    CGeoPoint collar = rig->Head()->Collar();
    CGeoLine feeder = rig->Head()->Feeder();
    // The feeder leans ahead: its grid azimuth is the heading.
    ASSERT_NEAR(feeder.GridAzimuth(), heading, 1e-9);
    const bool east = heading != 0.0;
    const auto across = [&](double dEast, double dNorth) { return east ? -dNorth : dEast; };
    const auto along = [&](double dEast, double dNorth) { return east ? dEast : dNorth; };

    // A plumb hole 5 m ahead and 1 m right of the rig, from 1 m above the collar 4 m down.
    CGeoPoint top(kNorth + 5.0, kEast + 1.0, collar.Elevation() + 1.0);
    CGeoPoint bottom(kNorth + 5.0, kEast + 1.0, collar.Elevation() - 3.0);
    CGeoNavIterator navigation;
    CGeoPoint targetPoint = top;
    navigation.SetTargetPt(targetPoint, L"H17");
    CGeoLine hole(top, bottom);
    navigation.SetTargetLine(hole);
    CGeoPlane plane;
    plane.SetFlatPlane(geo_nee{bottom.Northing(), bottom.Easting(), bottom.Elevation()});
    navigation.SetTargetPlane(plane);
    rig->navigation = &navigation;
    rig->targetAvailable = true;
    ASSERT_TRUE(rig->CalcControlData());

    OpenDrill::DrillTextLines lines;
    rig->Navigate(lines);
    EXPECT_EQ(rig->BaseText(OpenDrill::TEXT_NAV_TARGET), CString(L"Target : H17"));
    EXPECT_TRUE(StartsWith(lines.direction, L"  Direction : ")) << lines.direction.GetString();
    EXPECT_TRUE(StartsWith(lines.angle, L"  Angle : ")) << lines.angle.GetString();
    EXPECT_TRUE(StartsWith(lines.depth, L"  Depth : 4.00")) << lines.depth.GetString();
    EXPECT_EQ(lines.collarLabel, CString(L"Collar:"));
    EXPECT_EQ(lines.bottomLabel, CString(L"Bottom:"));

    // The design collar: the hole at the collar's level; the collar offsets from the collar to it.
    CGeoPoint designCollar = rig->Point(CDrillMachine::kDesignCollar);
    EXPECT_NEAR(designCollar.Northing(), kNorth + 5.0, 1e-6);
    EXPECT_NEAR(designCollar.Easting(), kEast + 1.0, 1e-6);
    EXPECT_NEAR(designCollar.Elevation(), collar.Elevation(), 1e-6);
    const double collarEast = kEast + 1.0 - collar.Easting();
    const double collarNorth = kNorth + 5.0 - collar.Northing();
    CGeoLine& collarLine = rig->PrimaryNavTargetDeltas();
    EXPECT_NEAR(collarLine.GridDeltaEast(), across(collarEast, collarNorth), 1e-6);
    EXPECT_NEAR(collarLine.GridDeltaNorth(), along(collarEast, collarNorth), 1e-6);
    EXPECT_EQ(lines.collarOffsets,
              CDrillMachine::OffsetsText(collarLine.GridDeltaEast(), collarLine.GridDeltaNorth()));

    // The bottom offsets: from where the feeder, continued, meets the hole's plane to the bottom.
    CGeoPoint from = feeder.StartPt();
    const double dn = collar.Northing() - from.Northing(), de = collar.Easting() - from.Easting();
    const double dz = collar.Elevation() - from.Elevation();
    const double t = (bottom.Elevation() - collar.Elevation()) / dz;
    const double meetNorth = collar.Northing() + t * dn, meetEast = collar.Easting() + t * de;
    const double bottomEast = kEast + 1.0 - meetEast, bottomNorth = kNorth + 5.0 - meetNorth;
    CGeoLine& bottomLine = rig->SecondaryNavTargetDeltas();
    EXPECT_NEAR(bottomLine.GridDeltaEast(), across(bottomEast, bottomNorth), 1e-3);
    EXPECT_NEAR(bottomLine.GridDeltaNorth(), along(bottomEast, bottomNorth), 1e-3);
    EXPECT_EQ(lines.bottomOffsets,
              CDrillMachine::OffsetsText(bottomLine.GridDeltaEast(), bottomLine.GridDeltaNorth()));
    rig->navigation = nullptr;
  }
}

TEST(DrillNavigationText, APointWithoutALineGivesTheHorizontalDistanceAndTheCollarOffsets)
{
  Units metres;
  auto rig = PosedRig();
  CGeoPoint collar = rig->Head()->Collar();
  CGeoNavIterator navigation;
  CGeoPoint target(kNorth + 8.0, kEast - 3.0, GEO_UNSET);
  navigation.SetTargetPt(target, L"P3");
  rig->navigation = &navigation;
  rig->targetAvailable = true;

  // The lines an earlier hole with a designed line left.
  OpenDrill::DrillTextLines lines;
  lines.angle = lines.depth = lines.bottomLabel = lines.bottomOffsets = L"earlier hole";
  rig->Navigate(lines);
  EXPECT_TRUE(lines.angle.IsEmpty());
  EXPECT_TRUE(lines.bottomLabel.IsEmpty());
  EXPECT_EQ(rig->BaseText(OpenDrill::TEXT_NAV_TARGET), CString(L"Target : P3"));
  EXPECT_TRUE(StartsWith(lines.direction, L"  Direction : "));
  CGeoPoint poi;
  ASSERT_TRUE(rig->GetPointOfInterest(rig->PoiImplement(1), rig->PoiName(1), poi, true));
  const double distance = std::hypot(target.Northing() - poi.Northing(), target.Easting() - poi.Easting());
  CString expected;
  wchar_t buffer[65] = {};
  CQuantityUnits* units = CQuantityUnits::Instance();
  expected.Format(L"  H.Dist : %s", units->FormatHDistance(distance, units->HDistPrecision(), buffer, 65));
  EXPECT_EQ(rig->BaseText(OpenDrill::TEXT_NAV_HDIST), expected);
  // The machine faces north: the offsets are the grid deltas from the collar.
  EXPECT_EQ(lines.collarOffsets, CDrillMachine::OffsetsText(target.Easting() - collar.Easting(),
                                                            target.Northing() - collar.Northing()));
  EXPECT_TRUE(lines.depth.IsEmpty()) << "no depth without a designed line";
  EXPECT_TRUE(lines.bottomOffsets.IsEmpty());
  rig->navigation = nullptr;
}

TEST(DrillNavigationText, WithoutATargetTheLinesStayAsTheyAre)
{
  auto rig = PosedRig();
  rig->targetAvailable = false;
  OpenDrill::DrillTextLines lines;
  lines.direction = L"kept";
  rig->Navigate(lines);
  EXPECT_EQ(lines.direction, CString(L"kept"));
  EXPECT_EQ(rig->PrimaryNavTargetDeltas().GridDeltaNorth(), GEO_UNSET) << "the offset lines reset";
}
