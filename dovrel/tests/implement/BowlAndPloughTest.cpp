// The scraper's bowls (elevation only, by bowl) and the snow groomer's plough (its two antennas,
// the elevation errors at its middle and edges, and its implement record).
#include "dovrel/implements/Scraper.h"
#include "dovrel/implements/SnowPlough.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/tests/support/implement/RecordingSlopeSensor.h"
#include "pemrin/SensorMountPoint.h"

#include <gtest/gtest.h>

using namespace implementtest;

namespace {

// Poses scrapers and a snow plough over small flat designs and checks what they compute, send to a
// recording controller and write to the machine file. The bowl tests share an empty machine file
// and a level design at elevation 10, and go through Pose, which places the bowl and then
// calculates its errors, before they send control data. The record tests write, read back and
// write again, then compare the whole file text. Sensors and controllers are plain locals handed
// over by pointer, so the tests take them off the implement before they go out of scope.
class Bowls : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  Design design_{-20, -20, 20, 20, Plane{10.0, 0.0, 0.0}};
};

// Puts the bowl over the design (inside) or far from it.
void Pose(CScraper& bowl, CGeoSurfaceIterator* design, bool inside)
{
  // The design spans -20 to 20 in both directions, so 900 m north is well outside it. The height
  // is 10.8 in both cases, which leaves the place in plan as the only difference.
  CGeoPoint position(inside ? 0.0 : 900.0, 0.0, 10.8);
  bowl.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
  // Best fit is on in a new bowl, so it is turned off before the calculation. CalcControlData runs
  // last because the errors must come from the pose that UpdateTrans has just set.
  bowl.EnableBestFitElevationControl(false);
  bowl.CalcControlData(design);
}

} // namespace

TEST_F(Bowls, EachBowlSendsOnlyItsElevationAtItsOwnSide)
{
  ASSERT_TRUE(design_.Ok());
  const struct {
    bool front, crossSensor;
    // Expected controller side: 0 for the front bowl, 1 for the rear one. A front bowl with a
    // cross sensor is left out here because it sends more than its elevation.
    int position;
  } cases[] = {{true, false, 0}, {false, false, 1}, {false, true, 1}};
  for (const auto& c : cases) {
    CScraper bowl(c.front ? L"Scraper - Front" : L"Scraper - Rear", *file_, c.front);
    RecordingSlopeSensor sensor(SLOPE_AXIS_CROSS);
    if (c.crossSensor)
      bowl.SetCrossSlopeSensor(&sensor);
    RecordingController controller;
    bowl.SetControlInterface(&controller);
    Pose(bowl, design_.Iterator(), true);
    ASSERT_TRUE(bowl.SendControlData());
    const auto sends = controller.Sends();
    ASSERT_EQ(sends.size(), 1u) << c.front << c.crossSensor;
    EXPECT_EQ(sends[0].kind, Send::Elevation);
    EXPECT_EQ(sends[0].position, c.position);
    EXPECT_NEAR(sends[0].value, bowl.ElevationError(), kTight);
    controller.Clear();
    EXPECT_TRUE(bowl.SendZeroData());
    EXPECT_EQ(controller.Sends(), (std::vector<Send>{{Send::Elevation, c.position, 0.0, true}}));
    // Locals are destroyed in reverse order, so the controller and the sensor go before the bowl;
    // taking them off here keeps the bowl from holding pointers to dead objects.
    bowl.SetControlInterface(nullptr);
    bowl.SetCrossSlopeSensor(nullptr);
  }
}

TEST_F(Bowls, OutsideTheDesignOrWithoutAConnectionNothingIsSent)
{
  ASSERT_TRUE(design_.Ok());
  CScraper bowl(L"Scraper - Rear", *file_, false);
  RecordingController controller;
  bowl.SetControlInterface(&controller);
  Pose(bowl, design_.Iterator(), false);
  EXPECT_FALSE(bowl.SendControlData());
  EXPECT_EQ(controller.Count(), 0u);
  bowl.SetDepthControlActive(true); // the override sends all the same
  EXPECT_TRUE(bowl.SendControlData());
  EXPECT_EQ(controller.Count(), 1u);
  // The depth override is still active, so the two refusals below come from the lost connection
  // alone: the override gets past the design's edge but not past a disconnected controller.
  controller.SetState(COMMS_DISCONNECTED);
  EXPECT_FALSE(bowl.SendControlData());
  EXPECT_FALSE(bowl.SendZeroData());
  EXPECT_EQ(controller.Count(), 1u);
  bowl.SetControlInterface(nullptr);
}

TEST_F(Bowls, AFrontBowlWithACrossSensorIsControlledAsAnyImplement)
{
  ASSERT_TRUE(design_.Ok());
  CScraper bowl(L"Scraper - Front", *file_, true);
  RecordingSlopeSensor sensor(SLOPE_AXIS_CROSS);
  bowl.SetCrossSlopeSensor(&sensor);
  RecordingController controller;
  bowl.SetControlInterface(&controller);
  Pose(bowl, design_.Iterator(), true);
  bowl.SendControlData();
  EXPECT_FALSE(controller.Sends(Send::CrossSlope).empty());
  EXPECT_FALSE(controller.Sends(Send::ElevationData).empty());
  bowl.SetControlInterface(nullptr);
  bowl.SetCrossSlopeSensor(nullptr);
}

TEST_F(Bowls, TheBowlMenuHasItsEntryOnlyWhenBladeControlCanRun)
{
  CScraper bowl(L"Scraper - Front", *file_, true);
  EXPECT_EQ(bowl.Identifier(), L"Scraper");
  EXPECT_TRUE(bowl.IsBestFitElevationControl());
  EXPECT_EQ(bowl.BitmapID(), 15086u);
  const struct {
    bool canDo, in2D;
    std::size_t entries;
  } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    bowl.SetCanDoBladeControl(c.canDo);
    bowl.Set2DMode(c.in2D, false, false, false);
    std::vector<MenuTree> menus;
    // The returned ID is 31 in all three cases, even when no entry is added, so the IDs that
    // follow do not depend on whether the entry is shown.
    EXPECT_EQ(bowl.GetControlMenuIDs(30, menus), 31);
    EXPECT_EQ(menus.size(), c.entries);
  }
}

TEST(ScraperRecord, EachBowlsImplementRecordIsWrittenReadAndWrittenAgainUnchanged)
{
  auto file = MachineFileWith(L"");
  for (bool front : {true, false}) {
    const wchar_t* name = front ? L"Scraper - Front" : L"Scraper - Rear";
    CScraper bowl(name, *file, front);
    bowl.SetWidth(front ? 3.5 : 3.0);
    bowl.BuildXML(*file);
  }
  const CString first = file->WriteToStringW(false);
  for (bool front : {true, false}) {
    // No width is set on this bowl, so 3.5 or 3.0 has to come from the record of its own name; a
    // mix-up of front and rear would swap the two.
    CScraper bowl(front ? L"Scraper - Front" : L"Scraper - Rear", *file, front);
    bowl.UpdateParametersFromXML(*file);
    EXPECT_EQ(bowl.Width(), front ? 3.5 : 3.0);
    bowl.BuildXML(*file);
  }
  EXPECT_EQ(file->WriteToStringW(false), first);
}

TEST(SnowPlough, TwoAntennasAreWrittenRightThenLeftWhateverTheOrderRead)
{
  auto file = EmptyMachineFile();
  CSnowPlough plough(L"Plough", *file);
  std::vector<XMLOffset3D> in{AntennaOffset(CSnowPlough::kLeftAntenna, 2.0, -1.0, -1.2),
                              AntennaOffset(CSnowPlough::kRightAntenna, 2.1, -1.0, 1.2)};
  plough.SetAntennaOffsets(in);
  EXPECT_TRUE(plough.RightSidePrimary());
  EXPECT_EQ(plough.PrimaryAntennaName(), CSnowPlough::kRightAntenna);
  std::vector<XMLOffset3D> out;
  plough.GetAntennaOffsets(out);
  EXPECT_EQ(out, (std::vector<XMLOffset3D>{AntennaOffset(CSnowPlough::kRightAntenna, 2.1, -1.0, 1.2),
                                           AntennaOffset(CSnowPlough::kLeftAntenna, 2.0, -1.0, -1.2)}));

  std::vector<XMLOffset3D> single{AntennaOffset(CSnowPlough::kLeftAntenna, 1.5, 0.5, -1.0)};
  // A second call replaces both antennas: the single left one turns primary with its 1.5 m above,
  // and the auxiliary offset goes back to kUnset instead of keeping a value from the earlier pair.
  plough.SetAntennaOffsets(single);
  EXPECT_FALSE(plough.RightSidePrimary());
  EXPECT_EQ(plough.PrimaryAntennaName(), CSnowPlough::kLeftAntenna);
  EXPECT_EQ(plough.SensorOffsetAbove(), 1.5);
  EXPECT_EQ(plough.AuxSensorOffsetAbove(), kUnset);
  out.clear();
  plough.GetAntennaOffsets(out);
  EXPECT_EQ(out, single);
}

TEST(SnowPlough, TheImplementRecordReadsBackAndIsWrittenAgainUnchanged)
{
  auto file = MachineFileWith(L"");
  {
    CSnowPlough plough(L"Plough", *file);
    std::vector<XMLOffset3D> in{AntennaOffset(CSnowPlough::kLeftAntenna, 2.0, -1.0, -1.2),
                                AntennaOffset(CSnowPlough::kRightAntenna, 2.1, -1.0, 1.2)};
    plough.SetAntennaOffsets(in);
    plough.BuildXML(*file);
  }
  {
    CSnowPlough plough(L"Plough", *file);
    plough.UpdateParametersFromXML(*file); // the plough intersects along its attitude from here on
    plough.BuildXML(*file);
  }
  // The reference text is taken after the second plough's write, because the first plough wrote
  // its record before any read had switched the intersection mode. From here on a read and a write
  // must change nothing.
  const CString first = file->WriteToStringW(false);
  CSnowPlough again(L"Plough", *file);
  again.UpdateParametersFromXML(*file);
  EXPECT_EQ(again.SurfaceIntersectionMode(), geosurf_AlongAxis);
  EXPECT_EQ(again.AuxSensorOffsetRight(), -1.2);
  again.BuildXML(*file);
  EXPECT_EQ(file->WriteToStringW(false), first);
}

TEST(SnowPlough, ItReportsTheErrorsAtItsMiddleAndEdgesAndNoneOutsideTheDesign)
{
  auto file = EmptyMachineFile();
  Design design(-20, -20, 20, 20, Plane{5.0, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  const struct {
    double north;
    bool within;
  } cases[] = {{0.0, true}, {700.0, false}};
  for (const auto& c : cases) {
    CSnowPlough plough(L"Plough", *file);
    RecordingSlopeSensor cross(SLOPE_AXIS_CROSS);
    plough.SetCrossSlopeSensor(&cross);
    plough.SetWidth(3.0);
    plough.UpdatePOI(CGeoPoint(0.0, -1.5, 0.0), CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(0.0, 1.5, 0.0));
    plough.SetPrimaryPOI(CImplement::kMiddle);
    CGeoPoint position(c.north, 0.0, 5.3);
    plough.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
    EXPECT_EQ(plough.CalcControlData(design.Iterator()), c.within);
    if (c.within) {
      // The error is design minus implement: 5.0 - 5.3 = -0.3, so it is negative above the design.
      // The three points lie level across the 3 m width over a flat plane, so the middle, both
      // edges and the pair agree.
      EXPECT_NEAR(plough.GetElevation(SMP_IMPLEMENT_MIDDLE), -0.3, 1e-9);
      EXPECT_NEAR(plough.GetElevation(SMP_IMPLEMENT_LEFT), -0.3, 1e-9);
      EXPECT_NEAR(plough.GetElevation(SMP_IMPLEMENT_LEFT_AND_RIGHT), -0.3, 1e-9);
      EXPECT_NEAR(plough.GetElevation(SMP_IMPLEMENT_RIGHT), -0.3, 1e-9);
      EXPECT_EQ(cross.designSlopes.size(), 1u);
    } else {
      for (SensorMountPoint mount : {SMP_IMPLEMENT_MIDDLE, SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_RIGHT})
        EXPECT_EQ(plough.GetElevation(mount), kUnset);
      EXPECT_TRUE(cross.designSlopes.empty());
    }
    // The sensor is told once per calculation whether the implement is within the design, also
    // when it is outside, whereas a design slope reaches it only inside.
    EXPECT_EQ(cross.withinCalls, (std::vector<bool>{c.within}));
    EXPECT_EQ(plough.GetElevation(static_cast<SensorMountPoint>(13)), kUnset); // "Dual Sensors"
    plough.SetCrossSlopeSensor(nullptr);
  }
}
