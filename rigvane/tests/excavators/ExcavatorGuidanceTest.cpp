// The excavator's points of interest, cut/fill and control data on a machine built from a
// fixture file, posed through position updates with the GNSS simulator as its main sensor: the
// edge an elevation control offset picks on a 1.2 m bucket and a bucket of no width, an edge
// choice spread over every type with the excavator record's flag 8, the point names and the
// pair each type answers, signed cut/fill at both edges against a design above and below,
// automatic control switched off by the control step, the laser receiver's height by status, the
// as-built edges and the 2D slope-profile answer.
#include "rigvane/tests/excavators/ExcavatorGuidanceTestSupport.h"

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HobriskSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <string>
#include <vector>

namespace excavatorguidancetest {

// Both edges report exactly this value when there is no cut/fill to give, so the tests compare it
// with EXPECT_EQ and no tolerance.
constexpr double kUnset = 2e-308;
// Arm angles are measured from the horizontal for each link on its own, so stick and bucket both
// at this value hang in one straight vertical line.
constexpr double kDown = -std::numbers::pi / 2;
const CString kBucket = L"Ditch";
const CString kLeft = CImplement::kLeft;
const CString kMid = CImplement::kMiddle;
const CString kRight = CImplement::kRight;

// A level design TIN 100 m square about `centre` at `elevation`.
CGeoSurface* LevelDesign(CGeoPoint centre, double elevation)
{
  // Only the northing and easting of `centre` are used; the height comes from `elevation` alone.
  // The callers take the returned surface into a unique_ptr.
  auto* tin = new CGeoTIN;
  const double n = centre.Northing(), e = centre.Easting();
  // Two triangles that share the south-west to north-east diagonal, three corners each. Both run
  // the same way round, and the shared corners are written out twice because no index list is
  // passed.
  const geo_nee corners[6] = {{n - 50, e - 50, elevation}, {n - 50, e + 50, elevation},
                              {n + 50, e + 50, elevation}, {n - 50, e - 50, elevation},
                              {n + 50, e + 50, elevation}, {n + 50, e - 50, elevation}};
  tin->CreateTriangles(2, corners, nullptr, nullptr, nullptr, 0.00001);
  return new CGeoSurface(tin, geosurf_TIN);
}

// Five types share four slots: slot 0 is control, slot 1 guidance and view together, slot 2
// display and slot 3 log. The expected lists in the tests follow this order.
std::vector<CString> SlotNames(TestExcavator& machine)
{
  std::vector<CString> names;
  for (int slot = 0; slot < 4; ++slot)
    names.push_back(machine.Slot(slot).poiName);
  return names;
}

TEST(ExcavatorPointsOfInterest, ControlOffsetPicksTheEdgeBeyondASixthOfTheWidth)
{
  // A sixth of 1.2 m is 0.2 m: 0.19 stays on the middle, while 0.2 already counts as the edge. The
  // control offset then becomes that edge's distance from the middle, 1.2 / 2 = 0.6 with the sign
  // of the side, and not the offset asked for.
  const struct {
    WORD flags;
    double width, offset;
    CString edge;
    double controlOffset;
    bool spread;
  } cases[] = {
      {0, 1.2, 0.19, kMid, 0.0, false}, // 0.2 > 0.19
      {0, 1.2, 0.2, kRight, 0.6, false},
      {0, 1.2, -0.2, kLeft, -0.6, false},
      {0, 0.0, 0.0, kLeft, 0.0, false}, // no width: not within a sixth of nothing
      {CExcavator::kEdgeForAllPOIsFlag, 1.2, 0.2, kRight, 0.6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " width " << c.width << " offset " << c.offset);
    ExcavatorSpec spec;
    spec.flags = c.flags;
    spec.bucketWidth = c.width;
    PosedExcavator x(spec);
    TestExcavator& m = *x.machine;
    // The qualified call runs the base class version whatever the excavator overrides. Control is
    // left out, as its slot is the one the offset call below has to decide.
    for (PointOfInterestType t : {POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY, POI_TYPE_LOG})
      m.CMachine::SetMidEdgeAsPrimary(t);
    m.SetElevControlOffsetFromMidPoint(c.offset);
    EXPECT_EQ(m.Slot(0), (PointOfInterestName{kBucket, c.edge}));
    EXPECT_DOUBLE_EQ(m.Attachment()->ElevControlOffsetFromMidPoint(), c.controlOffset);
    // Without the flag the other three slots must keep the middle set above; with it they follow
    // the control slot's edge.
    const CString others = c.spread ? c.edge : kMid;
    EXPECT_EQ(SlotNames(m), (std::vector<CString>{c.edge, others, others, others}));
  }
}

TEST(ExcavatorPointsOfInterest, FlagEightSpreadsAnEdgeChoiceExceptFromTheDisplayType)
{
  // The display rows stay alone even with the flag because the spread order for that type is
  // empty. A log choice goes on to view, control, guidance and display, so all four slots turn
  // right. With flags 0 just the slot of the chosen type changes.
  const WORD all = CExcavator::kEdgeForAllPOIsFlag;
  const struct {
    WORD flags;
    PointOfInterestType type;
    std::vector<CString> slots; // 0, 1 and 4, 2, 3
  } cases[] = {
      {all, POI_TYPE_DISPLAY, {kMid, kMid, kRight, kMid}},
      {all, POI_TYPE_LOG, {kRight, kRight, kRight, kRight}},
      {all, POI_TYPE_CONTROL, {kRight, kRight, kRight, kRight}},
      {all, POI_TYPE_VIEW, {kRight, kRight, kRight, kRight}},
      {0, POI_TYPE_LOG, {kMid, kMid, kMid, kRight}},
      {0, POI_TYPE_CONTROL, {kRight, kMid, kMid, kMid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " type " << static_cast<int>(c.type));
    ExcavatorSpec spec;
    spec.flags = c.flags;
    PosedExcavator x(spec);
    TestExcavator& m = *x.machine;
    // Every slot starts at the middle, so a right edge found afterwards can only come from the one
    // choice under test.
    for (PointOfInterestType t : {POI_TYPE_CONTROL, POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY, POI_TYPE_LOG})
      m.CMachine::SetMidEdgeAsPrimary(t);
    m.SetRightEdgeAsPrimary(c.type);
    EXPECT_EQ(SlotNames(m), c.slots);
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_EQ(m.Slot(slot).implementName, kBucket) << slot;
  }
  // Left and middle spread the same way.
  ExcavatorSpec spec;
  spec.flags = all;
  PosedExcavator x(spec);
  // Slot 0 was never chosen directly here. The spread reaches it from guidance, and the control
  // offset moves along to the left edge of the 1.2 m bucket, -0.6.
  x.machine->SetLeftEdgeAsPrimary(POI_TYPE_GUIDANCE);
  EXPECT_EQ(SlotNames(*x.machine), (std::vector<CString>{kLeft, kLeft, kLeft, kLeft}));
  EXPECT_DOUBLE_EQ(x.machine->Attachment()->ElevControlOffsetFromMidPoint(), -0.6);
  // View has no slot of its own, so this writes the one it shares with guidance and spreads from
  // there.
  x.machine->SetMidEdgeAsPrimary(POI_TYPE_VIEW);
  EXPECT_EQ(SlotNames(*x.machine), (std::vector<CString>{kMid, kMid, kMid, kMid}));
}

TEST(ExcavatorPointsOfInterest, NamesAreTheAttachmentsAndEachTypeAnswersItsPair)
{
  PosedExcavator x;
  TestExcavator& m = *x.machine;
  // Control and guidance get opposite edges on purpose: the control type must answer left, which
  // shows that its answer is read from the guidance pair and not from slot 0.
  m.SetRightEdgeAsPrimary(POI_TYPE_CONTROL);
  m.SetLeftEdgeAsPrimary(POI_TYPE_GUIDANCE);
  m.SetRightEdgeAsPrimary(POI_TYPE_DISPLAY);
  m.SetMidEdgeAsPrimary(POI_TYPE_LOG);
  std::vector<CString> own;
  m.Attachment()->GetPOINames(own);
  // With no names the comparison loop below would pass without checking anything.
  ASSERT_FALSE(own.empty());
  const struct {
    PointOfInterestType type;
    CString answer;
  } cases[] = {
      {POI_TYPE_CONTROL, kLeft}, // type 0 answers the pair of types 1 and 4
      {POI_TYPE_GUIDANCE, kLeft}, {POI_TYPE_DISPLAY, kRight}, {POI_TYPE_LOG, kMid}, {POI_TYPE_VIEW, kLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The list starts with an entry that must vanish: the size check fails if the names are
    // appended instead of replacing what was there.
    std::vector<PointOfInterestName> list{{L"stale", L"entry"}};
    EXPECT_EQ(m.GetPOINames(c.type, list), (PointOfInterestName{kBucket, c.answer}));
    ASSERT_EQ(list.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
      EXPECT_EQ(list[i], (PointOfInterestName{kBucket, own[i]})) << i;
  }
}

TEST(ExcavatorCutFill, EachEdgeIsSignedByWhetherTheDesignLiesBelowOrAbove)
{
  // The sign follows the design: at -0.3 the design lies at 94.2 under an edge at 94.5, and the
  // cut/fill is negative.
  const struct {
    double designAbove; // design elevation minus the edge's
    double cutFill;
  } cases[] = {{-0.3, -0.3}, {0.3, 0.3}, {-1.25, -1.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.designAbove);
    PosedExcavator x;
    // Boom level, stick and bucket hanging: a level edge 5.5 m below the antenna.
    x.Pose(CGeoPoint(1000, 2000, 100), 0.3, 0.0, kDown, kDown);
    CGeoPoint left = x.Left(), right = x.Right();
    // The design heights below are built from 94.5, so a wrong pose has to stop the test here and
    // not show up as a wrong cut/fill.
    ASSERT_NEAR(left.Elevation(), 94.5, 1e-9);
    ASSERT_NEAR(right.Elevation(), 94.5, 1e-9);
    std::unique_ptr<CGeoSurface> design(LevelDesign(x.Mid(), 94.5 + c.designAbove));
    x.machine->SetElevationSurface(design.get(), false);
    EXPECT_TRUE(x.machine->CalcControlData());
    EXPECT_NEAR(x.machine->LeftCutFill(), c.cutFill, 1e-9);
    EXPECT_NEAR(x.machine->RightCutFill(), c.cutFill, 1e-9);
    // The design is declared after the machine and so is destroyed first; it is taken off the
    // machine while it still exists.
    x.machine->SetElevationSurface(nullptr, false);
  }
}

TEST(ExcavatorCutFill, WithoutADesignBothAreUnsetAndIn2DTheLeftIsTheAttachmentsReading)
{
  PosedExcavator x;
  x.Pose(CGeoPoint(1000, 2000, 100), 0.0, 0.0, kDown, kDown);
  x.machine->CalcControlData();
  EXPECT_EQ(x.machine->LeftCutFill(), kUnset);
  EXPECT_EQ(x.machine->RightCutFill(), kUnset);

  // Half a metre under the edge at 94.5, which gives the -0.5 expected of the right edge.
  std::unique_ptr<CGeoSurface> design(LevelDesign(x.Mid(), 94.0));
  x.machine->SetElevationSurface(design.get(), false);
  x.machine->CalcControlData();
  x.machine->Set2DMode(true, false);
  // In 2D the left side passes on the attachment's own reading, so it is compared with that call
  // and not with a height worked out from the design.
  EXPECT_EQ(x.machine->LeftCutFill(),
            x.machine->Attachment()->GetElevation(static_cast<SensorMountPoint>(5)));
  EXPECT_NEAR(x.machine->RightCutFill(), -0.5, 1e-9) << "the right edge has no 2D branch";
  x.machine->Set2DMode(false, true);
  x.machine->SetElevationSurface(nullptr, false);
}

TEST(ExcavatorControlData, SwitchesAutomaticControlOffWhateverTheResult)
{
  for (bool withDesign : {true, false}) {
    SCOPED_TRACE(withDesign);
    PosedExcavator x;
    x.Pose(CGeoPoint(1000, 2000, 100), 0.0, 0.0, kDown, kDown);
    std::unique_ptr<CGeoSurface> design(LevelDesign(x.Mid(), 94.0));
    if (withDesign)
      x.machine->SetElevationSurface(design.get(), false);
    CExcavatorAttachment* bucket = x.machine->Attachment();
    // Both switches are turned on first, so finding them off afterwards is the doing of the
    // control step, with a design and without one.
    bucket->SetElevationAuto(true);
    bucket->SetSlopeAuto(true);
    EXPECT_EQ(x.machine->CalcControlData(), withDesign);
    EXPECT_FALSE(bucket->ElevationAuto());
    EXPECT_FALSE(bucket->SlopeAuto());
    x.machine->SetElevationSurface(nullptr, false);
  }
}

TEST(ExcavatorControlData, ElevationControlPointMovesUnlessBestFit)
{
  PosedExcavator x;
  EXPECT_TRUE(x.machine->CanMoveElevationControlPoint());
  x.machine->Attachment()->EnableBestFitElevationControl(true);
  EXPECT_FALSE(x.machine->CanMoveElevationControlPoint());
}

TEST(ExcavatorLaser, RawHeightOnlyFromAReceiverOnTheBeam)
{
  PosedExcavator x;
  // A starting value no reading here produces: a refused call must leave it untouched.
  double height = 7.0;
  EXPECT_FALSE(x.machine->GetRawHobriskLaserHeight(height)) << "no receiver";
  Receiver receiver;
  x.machine->LendLaserReceiver(&receiver);
  receiver.Set(500, 0x8000); // status 11: no laser
  vendrak::HobriskData data;
  receiver.GetData(data);
  // Confirms that the status word really decodes to the no-laser position, so the refusal below
  // has that cause.
  ASSERT_EQ(data.strikePosition, 11);
  EXPECT_FALSE(x.machine->GetRawHobriskLaserHeight(height));
  EXPECT_EQ(height, 7.0);
  receiver.Set(500, 0x0000); // centred
  EXPECT_TRUE(x.machine->GetRawHobriskLaserHeight(height));
  // The height word counts tenths of a millimetre: 500 / 10000 = 0.05 m.
  EXPECT_DOUBLE_EQ(height, 0.05);
  receiver.online = false;
  EXPECT_FALSE(x.machine->GetRawHobriskLaserHeight(height));
}

// The hub's own laser receiver, its words sent by the test hub on loopback.
TEST(ExcavatorLaser, HubReceiverWithoutTheBeamGivesNoHeight)
{
  constexpr std::uint8_t kLaserUid = 6;
  constexpr auto kPatience = std::chrono::seconds(20);
  vendraktest::TestHub hub;
  hub.SetSensor(vendrak::SensorInfo(kLaserUid, true, vendrak::kCapHobrisk, "laser", "", true));
  const std::uint16_t dataPort = vendraktest::FreeUdpPort();
  // The factory's clock stands still, so no time passes for its sensors however long the waits
  // take. It is declared before the factory because the clock callback refers to it, and is atomic
  // so that another thread may read it.
  std::atomic<std::int64_t> now{1'700'000'000};
  vendrak::CSensorFactory::Settings settings;
  settings.clock = [&] { return now.load(); };
  settings.tickMs = 1;
  settings.dataSelectMs = 10;
  settings.dataIdleMs = 5;
  settings.connectRetryMs = 5;
  // A factory of the test's own, apart from the process-wide instance, keeps these settings and
  // this hub out of other tests.
  vendrak::CSensorFactory factory(settings);
  ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
  // Readings travel by UDP, and a datagram sent before the port is bound would be lost, so nothing
  // is sent until then.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; }, kPatience));
  factory.ForceRefreshSensorList();
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return factory.GetHobriskSensor(kLaserUid, false) != nullptr; }, kPatience));
  vendrak::CHobriskSensor* laser = factory.GetHobriskSensor(kLaserUid, false);

  PosedExcavator x;
  x.machine->LendLaserReceiver(laser);
  // Negative heights are 14-bit two's complement: 0x3F06 is 0x4000 - 250, so -250 tenths of a
  // millimetre, or -0.025 m.
  const struct {
    std::uint16_t heightWord, statusWord;
    bool usable;
    double height;
  } cases[] = {
      {250, 0x0000, true, 0.025}, // centred
      {250, 0x8000, false, 0.0},  // status 11: no laser
      {0x3F06, 0x1000, true, -0.025},
      {250, 0x5000, false, 0.0}, // status 12
  };
  int time = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.statusWord);
    hub.SendData(dataPort,
                 vendraktest::DataFrame(vendrak::kHobriskDataId, ++time, kLaserUid,
                                        vendraktest::Le().u16(c.heightWord).u16(c.statusWord).bytes));
    // Both words are awaited because the first two cases send the same height word, 250; waiting
    // on that alone would end before the second frame arrived.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return laser->GetHeightWord() == c.heightWord && laser->GetStatusWord() == c.statusWord; },
        kPatience));
    double height = 9.0;
    EXPECT_EQ(x.machine->GetRawHobriskLaserHeight(height), c.usable);
    EXPECT_NEAR(height, c.usable ? c.height : 9.0, 1e-12);
  }
  x.machine->LendLaserReceiver(nullptr);
}

TEST(ExcavatorAsBuilt, OneEdgeShapeFromTheLeftToTheRightEdge)
{
  PosedExcavator x;
  x.Pose(CGeoPoint(1000, 2000, 100), 0.0, 0.0, kDown, kDown);
  for (bool grid : {true, false}) {
    SCOPED_TRACE(grid);
    // Old entries must be replaced, since exactly one shape and two points are expected back.
    std::vector<WORD> shapes{1, 2};
    std::vector<CGeoPoint> points;
    EXPECT_TRUE(x.machine->GetAsBuiltShapes(shapes, points, !grid, grid));
    EXPECT_EQ(shapes, std::vector<WORD>{128});
    ASSERT_EQ(points.size(), 2u);
    // In the machine's own frame the bucket's middle is 6 m ahead, 2 m right and 5.5 m down; the
    // grid answer adds the antenna at (1000, 2000, 100). At bearing 0 the edges differ in easting
    // only, 0.6 m to either side.
    const double north = grid ? 1006 : 6, east = grid ? 2002 : 2, z = grid ? 94.5 : -5.5;
    EXPECT_NEAR(points[0].Northing(), north, 1e-9);
    EXPECT_NEAR(points[0].Easting(), east - 0.6, 1e-9);
    EXPECT_NEAR(points[0].Elevation(), z, 1e-9);
    EXPECT_NEAR(points[1].Easting(), east + 0.6, 1e-9);
  }
}

TEST(ExcavatorModes, SlopeProfilesOnlyInThe2DCombination)
{
  PosedExcavator x;
  const struct {
    unsigned combination;
    bool only;
  } cases[] = {{CExcavator::kCombination2D, true}, {CExcavator::kCombination3D, false}, {0, false}};
  // A combination of 0 names neither mode and must answer false, like 3D.
  for (const auto& c : cases) {
    x.machine->SetCombination(c.combination);
    EXPECT_EQ(x.machine->SlopeProfilesOnly(), c.only) << c.combination;
  }
}

// The factory's bare prototype has no attachment: it answers from the machine's null implement.
class BareExcavator : public CExcavator {
public:
  BareExcavator() = default;
};

TEST(ExcavatorModes, ABareMachineWithoutAttachmentAnswersWithoutOne)
{
  BareExcavator bare;
  ASSERT_EQ(bare.Attachment(), nullptr);
  std::vector<PointOfInterestName> list{{L"stale", L"entry"}};
  bare.GetPOINames(POI_TYPE_CONTROL, list);
  // The list may come back empty; what counts is that the old entry is gone.
  for (const PointOfInterestName& entry : list)
    EXPECT_NE(entry.implementName, CString(L"stale"));
  EXPECT_FALSE(bare.CanMoveElevationControlPoint());
  EXPECT_EQ(bare.LeftCutFill(), kUnset);
  EXPECT_EQ(bare.RightCutFill(), kUnset);
  std::vector<WORD> shapes;
  std::vector<CGeoPoint> points;
  // The call returns false yet still fills in the shape and two points, so a caller has to go by
  // the return value and not by the size of the lists.
  EXPECT_FALSE(bare.GetAsBuiltShapes(shapes, points, false, true));
  EXPECT_EQ(shapes, std::vector<WORD>{128});
  EXPECT_EQ(points.size(), 2u);
  CGeoPolyLine outline;
  // The outline does not depend on an attachment: it succeeds with eight points even here.
  EXPECT_TRUE(bare.CreateAvoidancePolygon(outline, 0.0));
  EXPECT_EQ(outline.GetSize(), 8);
  // Nothing is checked after this call; the test is that it returns on a machine with no
  // attachment to receive the offset.
  bare.SetElevControlOffsetFromMidPoint(0.3);
}

} // namespace excavatorguidancetest
