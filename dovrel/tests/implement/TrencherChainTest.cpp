// The trencher's chain: the slide between body and boom, the attachment posed from the last
// component's attach point, the wheel's contact with the design and the factory's two kinds.
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implements/SlideComponent.h"
#include "dovrel/implements/TrencherKinds.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/machinefile/XMLBoomRecords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// The last link of a chain: posed at the position on the heading, its attach point 2 m behind
// and 1 m below that, at a fixed cross slope. It keeps what it was asked.
class StubLink : public ImplementComponent {
public:
  explicit StubLink(double cross = 0.0) : m_cross(cross) {}
  CString Identifier() override { return L"Stub"; }
  void UpdateParametersFromXML(CXMLMachineFile&) override { ++reads; }
  void PropogatePose(CGeoPoint& position, double heading, const CString& name) override
  {
    poses.push_back(name);
    lastHeading = heading;
    UpdateTrans(position, 0.0, heading);
    CGeoPoint attach(-2.0, 0.0, -1.0);
    SetPOI(POIs().ImplementAttachPoint, attach);
  }
  bool GetCrossSlope(double& slope) override
  {
    slope = m_cross;
    return true;
  }
  bool GetMainSlope(double& slope) override
  {
    slope = 0.0;
    return true;
  }

  std::vector<CString> poses;
  double lastHeading = 0.0;
  int reads = 0;

private:
  double m_cross;
};

// A design that falls ahead of northing 0 at `fall` per metre and is level behind it.
Design FallingAhead(double fall)
{
  std::vector<geo_nee> points;
  for (int n = -10; n <= 10; n += 2)
    for (int e = -10; e <= 10; e += 5)
      points.push_back(geo_nee{double(n), double(e), n > 0 ? -fall * n : 0.0});
  return Design(points);
}

CGeoPoint Point(ImplementComponent& component, const CString& name)
{
  CGeoPoint point;
  component.GetPOI(point, name, ImplementComponent::FRAME_OWN);
  return point;
}

} // namespace

TEST(Slide, WithNothingAttachedEveryRequestFails)
{
  XMLTrencher record;
  SlideComponent slide(record, nullptr);
  EXPECT_EQ(slide.Identifier(), L"SlideComponent");
  CGeoPoint point(1.0, 2.0, 3.0);
  slide.PropogatePose(point, 0.0, POIs().MainAntenna);
  double slope = 0.0;
  EXPECT_FALSE(slide.GetPOI(point, POIs().BoomPivot, ImplementComponent::FRAME_GRID));
  EXPECT_FALSE(slide.SetPositionSensor(nullptr));
  EXPECT_EQ(slide.GetBodyOrientation(), nullptr);
  EXPECT_FALSE(slide.GetCrossSlope(slope));
  EXPECT_FALSE(slide.GetMainSlope(slope));
}

TEST(Slide, TheMainAntennaPlacesTheBoomPivotAndOtherPointsPassOn)
{
  XMLTrencher record;
  record.MainOffsetAhead = 0.5;
  record.MainOffsetRight = -0.25;
  record.MainOffsetAbove = 1.5;
  StubLink body(0.04);
  std::unique_ptr<ImplementComponent> slide(SlideComponent::CreateInstance(record, &body));
  CGeoPoint at(100.0, 50.0, 20.0);
  body.PropogatePose(at, 0.0, L"Body"); // the body's frame: origin at (100, 50, 20), facing north
  body.poses.clear();
  CGeoPoint antenna(103.0, 51.0, 22.0);
  slide->PropogatePose(antenna, 0.3, POIs().AuxAntenna);
  EXPECT_EQ(body.poses, (std::vector<CString>{POIs().AuxAntenna}));
  EXPECT_EQ(body.lastHeading, 0.3);
  body.PropogatePose(at, 0.0, L"Body");
  body.poses.clear();
  slide->PropogatePose(antenna, 0.3, POIs().MainAntenna);
  EXPECT_TRUE(body.poses.empty());
  CGeoPoint pivot = Point(body, POIs().BoomPivot);
  EXPECT_NEAR(pivot.Northing(), 3.0 - 0.5, kTight);
  EXPECT_NEAR(pivot.Easting(), 1.0 + 0.25, kTight);
  EXPECT_NEAR(pivot.Elevation(), 2.0 - 1.5, kTight);
  double slope = 0.0;
  ASSERT_TRUE(slide->GetCrossSlope(slope));
  EXPECT_EQ(slope, 0.04);
}

TEST(Slide, ReadingTheFileKeepsOffsetsWithoutARecordAndPutsThePivotAtItsOffset)
{
  XMLTrencher record;
  record.MainOffsetAhead = 0.7;
  StubLink body;
  SlideComponent slide(record, &body);
  auto empty = MachineFileWith(L"");
  slide.UpdateParametersFromXML(*empty);
  EXPECT_EQ(slide.MainOffsetAhead(), 0.7);
  EXPECT_EQ(body.reads, 1);
  CGeoPoint pivot = Point(body, POIs().BoomPivot);
  EXPECT_EQ(pivot.Northing(), 0.0);
  EXPECT_EQ(pivot.Easting(), 0.0);
  EXPECT_EQ(pivot.Elevation(), 0.0);

  auto file = MachineFileWith(L"");
  XMLTrencher stored;
  stored.OffsetRight = 0.6;
  stored.MainOffsetAhead = -0.4;
  stored.BoomSlideAngle = 0.1;
  ASSERT_TRUE(file->CreateRecord(stored));
  slide.UpdateParametersFromXML(*file);
  EXPECT_EQ(slide.MainOffsetAhead(), -0.4);
  EXPECT_EQ(slide.SlideAngle(), 0.1);
  pivot = Point(body, POIs().BoomPivot);
  EXPECT_EQ(pivot.Easting(), 0.6);
}

TEST(Trencher, TheWheelHubSitsAtTheLastComponentsAttachPoint)
{
  auto file = MachineFileWith(L"");
  StubLink boom(0.05);
  StandardTrencher wheel(&boom, L"Wheel", *file);
  TrencherAttachment unattached(nullptr, L"Loose", *file);
  CGeoPoint position(1000.0, 500.0, 30.0);
  unattached.PropogatePose(position, 0.0, POIs().MainAntenna); // nothing happens
  wheel.PropogatePose(position, 0.0, POIs().MainAntenna);
  EXPECT_EQ(boom.poses, (std::vector<CString>{POIs().MainAntenna}));
  // The hub is the attach point: the wheel's front lies a radius ahead of it.
  CGeoPoint front, left, right;
  ASSERT_TRUE(wheel.GetPOI(L"CuttingWheelFront", front, true));
  EXPECT_NEAR(front.Northing(), 998.0 + wheel.Radius(), 1e-6);
  EXPECT_NEAR(front.Easting(), 500.0, 1e-6);
  EXPECT_NEAR(front.Elevation(), 29.0, 1e-6);
  // The component's cross slope tilts the wheel: the right edge stands higher.
  ASSERT_TRUE(wheel.GetPOI(CImplement::kLeft, left, true));
  ASSERT_TRUE(wheel.GetPOI(CImplement::kRight, right, true));
  EXPECT_NEAR(right.Elevation() - left.Elevation(), wheel.Width() * std::sin(0.05), 1e-6);
}

TEST(Trencher, OnAFlatDesignTheWheelTouchesBelowItsHubAtTheControlOffset)
{
  auto file = MachineFileWith(L"");
  Design design(-20, -20, 20, 20, Plane{8.5, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  const struct {
    double offset;
    const wchar_t* primary;
  } cases[] = {{0.0, CImplement::kMiddle}, {-1.0, CImplement::kLeft}, {1.0, CImplement::kRight}};
  for (const auto& c : cases) {
    TrencherAttachment wheel(nullptr, L"Wheel", *file);
    wheel.SetWidth(2.0);
    wheel.SetElevControlOffsetFromMidPoint(c.offset);
    EXPECT_EQ(wheel.GetPrimaryPOIName(), c.primary);
    EXPECT_EQ(wheel.SteerControlOffsetFromMidPoint(), c.offset);
    CGeoPoint hub(0.0, 0.0, 10.0);
    wheel.UpdateTrans(hub, L"", 0.0, 0.0, false, 0.0, 0.0);
    EXPECT_TRUE(wheel.CalcControlData(design.Iterator()));
    CGeoPoint contact;
    wheel.GetContactPoint(contact);
    EXPECT_NEAR(contact.Northing(), 0.0, kTight);
    EXPECT_NEAR(contact.Easting(), c.offset, kTight);
    EXPECT_NEAR(contact.Elevation(), 9.0, kTight);
    EXPECT_NEAR(wheel.GetLastCalcDz(), 8.5 - 9.0, 1e-9);
    CGeoPoint middle;
    ASSERT_TRUE(wheel.GetPOI(CImplement::kMiddle, middle, false));
    EXPECT_NEAR(middle.Northing(), 0.0, kTight);
    EXPECT_NEAR(middle.Elevation(), -1.0, kTight);
  }
  TrencherAttachment wheel(nullptr, L"Wheel", *file);
  wheel.SetWidth(2.0);
  wheel.SetElevControlOffsetFromMidPoint(0.5);
  EXPECT_TRUE(wheel.MiddleIsPrimaryPOI());
  EXPECT_EQ(wheel.ElevControlOffsetFromMidPoint(), 0.0);
}

TEST(Trencher, TheRearPointWinsWhereTheDesignLiesHigherAboveIt)
{
  auto file = MachineFileWith(L"");
  Design design = FallingAhead(0.2);
  ASSERT_TRUE(design.Ok());
  TrencherAttachment wheel(nullptr, L"Wheel", *file);
  CGeoPoint hub(0.0, 0.0, 1.05);
  wheel.UpdateTrans(hub, L"", 0.0, 0.0, false, 0.0, 0.0);
  EXPECT_TRUE(wheel.CalcControlData(design.Iterator()));
  // The front candidate leans forward over the fall and lands behind the crease, 0.0694 above
  // the level part; the rear candidate, straight below the hub, 0.05 above it.
  CGeoPoint contact;
  wheel.GetContactPoint(contact);
  EXPECT_NEAR(contact.Northing(), 0.0, 1e-9);
  EXPECT_NEAR(contact.Elevation(), 0.05, 1e-9);
  EXPECT_NEAR(wheel.GetLastCalcDz(), -0.05, 1e-9);

  CGeoPoint outside(500.0, 0.0, 1.0);
  wheel.UpdateTrans(outside, L"", 0.0, 0.0, false, 0.0, 0.0);
  EXPECT_FALSE(wheel.CalcControlData(design.Iterator()));
  EXPECT_EQ(wheel.GetLastCalcDz(), kUnset);
}

TEST(Trencher, SlopesWithinAMilliradianOfEachOtherUseTheFrontPointOnly)
{
  // Behind the crease the design is level; ahead it falls. Straight below the hub the design
  // lies a little higher above the wheel than below the leaning front point, but the rear point
  // counts only where the two slopes differ by more than 0.001: a difference of exactly 0.001
  // keeps the front point.
  const struct {
    double fall, contactNorth;
  } cases[] = {{0.0005, -0.0005}, {0.001, -0.001}, {0.002, 0.0}};
  auto file = MachineFileWith(L"");
  for (const auto& c : cases) {
    Design design = FallingAhead(c.fall);
    ASSERT_TRUE(design.Ok());
    TrencherAttachment wheel(nullptr, L"Wheel", *file);
    CGeoPoint hub(0.0, 0.0, 1.05);
    wheel.UpdateTrans(hub, L"", 0.0, 0.0, false, 0.0, 0.0);
    EXPECT_TRUE(wheel.CalcControlData(design.Iterator()));
    CGeoPoint contact;
    wheel.GetContactPoint(contact);
    EXPECT_NEAR(contact.Northing(), c.contactNorth, 1e-6) << c.fall;
  }
}

TEST(Trencher, EqualErrorsAtFrontAndRearKeepTheFrontPoint)
{
  // A valley symmetric about the hub's northing: both candidates lie as far above the design.
  std::vector<geo_nee> points;
  for (int n = -10; n <= 10; n += 2)
    for (int e = -10; e <= 10; e += 5)
      points.push_back(geo_nee{double(n), double(e), 0.1 * std::abs(n)});
  Design valley(points);
  ASSERT_TRUE(valley.Ok());
  auto file = MachineFileWith(L"");
  TrencherAttachment wheel(nullptr, L"Wheel", *file);
  CGeoPoint hub(0.0, 0.0, 1.2);
  wheel.UpdateTrans(hub, L"", 0.0, 0.0, false, 0.0, 0.0);
  EXPECT_TRUE(wheel.CalcControlData(valley.Iterator()));
  CGeoPoint contact;
  wheel.GetContactPoint(contact);
  // The front candidate leans forward onto the rising slope ahead.
  EXPECT_GT(contact.Northing(), 0.05);
}

TEST(Trencher, TheFactoryMakesEachKindByNameAndAStandardOneForAnUnknownName)
{
  auto file = MachineFileWith(L"");
  const struct {
    const wchar_t* asked;
    const wchar_t* made;
  } cases[] = {{L"TerrainLeveler", L"TerrainLeveler"},
               {L"StandardTrencher", L"StandardTrencher"},
               {L"Rocksaw", L"StandardTrencher"},
               {L"CuttingWheel", L"CuttingWheel"}};
  StubLink boom;
  for (const auto& c : cases) {
    std::unique_ptr<TrencherAttachment> made(AttachmentFactory::CreateAttachment(c.asked, &boom, L"W", *file));
    ASSERT_NE(made, nullptr) << c.asked;
    EXPECT_EQ(made->Identifier(), c.made);
    EXPECT_EQ(made->Component(), &boom);
    EXPECT_EQ(made->Radius(), 1.0); // the record's default without a record
    made->SetRadius(1.4);
    made->UpdateParametersFromXML(*file); // still no record: the radius stays
    EXPECT_EQ(made->Radius(), 1.4);
  }
}

TEST(Trencher, TheTrencherRecordIsWrittenReadAndWrittenAgainUnchanged)
{
  auto file = MachineFileWith(L"");
  XMLTrencher stored;
  stored.BoomLength = 3.1;
  stored.WheelRadius = 0.9;
  stored.OffsetRight = 0.2;
  ASSERT_TRUE(file->CreateRecord(stored));
  auto wheel = std::make_unique<StandardTrencher>(nullptr, L"Wheel", *file);
  EXPECT_EQ(wheel->Radius(), 0.9);
  wheel->SetRadius(1.25);
  wheel->BuildXML(*file);
  const CString first = file->WriteToStringW(false);
  XMLTrencher back;
  ASSERT_TRUE(file->ExtractRecord(back, 0));
  stored.WheelRadius = 1.25;
  EXPECT_EQ(back, stored);
  wheel = std::make_unique<StandardTrencher>(nullptr, L"Wheel", *file);
  wheel->UpdateParametersFromXML(*file);
  wheel->BuildXML(*file);
  EXPECT_EQ(file->WriteToStringW(false), first);
}
