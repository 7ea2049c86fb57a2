// The machine-interface excavator's own pass and shapes: the body frame from the pose it holds
// (the origin while the receiver's position is marked invalid, the simulated pitch offset while
// simulating), the track line across the crawler square to the travel whatever way the upper
// structure faces, the bucket edge through the receiver-offset frame, the ten-point history, the
// avoidance outline shifted by the receiver's offsets, the simulator it starts and places, the
// bucket choice, and the observer and controller hook of each pass.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/excavators/KomatsuExcavatorTestSupport.h"
#include "rigvane/tests/support/StoppedTickClock.h"
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <list>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace komatsu_shapes_test {

using komatsutest::File;
using komatsutest::OpenKomatsu;
constexpr double kPi = std::numbers::pi;

// The excavator record of these tests: the main antenna at the origin, the auxiliary one a metre
// ahead and a metre to the right (the pair's bearing π/4), the receiver's offsets and the zero
// point's height given, two attachments.
XMLExcavator Record(double gpsX = 0.0, double gpsY = 0.0, double gpsZ = 0.0)
{
  // The three arguments are the receiver's offsets: in the shape tests X comes off the easting, Y
  // off the northing and Z off the elevation. The boom pivot lies 1.5 above the tracks and 0.5
  // above the zero point, which puts the zero point 1.0 above the tracks.
  XMLExcavator record;
  record.MainOffsetAhead = record.MainOffsetRight = record.MainOffsetAbove = 0.0;
  record.AuxOffsetAhead = 1.0;
  record.AuxOffsetRight = 1.0;
  record.AuxOffsetAbove = 0.0;
  record.BoomPivotHeightAboveTracks = 1.5;
  record.KomatsuBoomPivotAheadZeroPoint = 0.09;
  record.KomatsuBoomPivotRightZeroPoint = -0.04;
  record.KomatsuBoomPivotAboveZeroPoint = 0.5;
  record.KomatsuGpsOffsetX = gpsX;
  record.KomatsuGpsOffsetY = gpsY;
  record.KomatsuGpsOffsetZ = gpsZ;
  // The last number is the width that the bucket tests read back, 1.0 for one and 2.0 for the
  // other, so it tells which attachment is current.
  record.Attachments = {excavatortest::NamedAttachment(L"Ditch", 0, 1.2, 1.0),
                        excavatortest::NamedAttachment(L"Grading", 0, 1.4, 2.0)};
  record.CurrentBucket = L"Ditch";
  return record;
}

// Returns the file together with the machine built from it. The pair's second member is destroyed
// first, so the machine goes before its file; keep that order. The template parameter lets a test
// put in a subclass that records calls.
template <class Machine = OpenKomatsu>
std::pair<std::unique_ptr<CXMLMachineFile>, std::unique_ptr<Machine>> Make(const XMLExcavator& record,
                                                                           bool isVirtual = false)
{
  auto file = File(L"Komatsu", L"", false, L"", &record);
  // The virtual flag has to be in the file's header before the machine is constructed from that
  // file below.
  if (isVirtual) {
    XMLMachine header;
    EXPECT_TRUE(file->ExtractHeader(header, 0));
    header.IsVirtual = true;
    EXPECT_TRUE(file->ModifyHeader(header, 0));
  }
  auto machine = std::make_unique<Machine>(L"Digger", *file);
  machine->UpdateParametersFromXML(*file);
  return {std::move(file), std::move(machine)};
}

void ExpectNear(CGeoPoint actual, double north, double east, double elevation, const char* what)
{
  // The label names the point in a failure message, which would otherwise point only at this
  // shared helper.
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.Northing(), north, 1e-9);
  EXPECT_NEAR(actual.Easting(), east, 1e-9);
  EXPECT_NEAR(actual.Elevation(), elevation, 1e-9);
}

// ---- The pass's body frame ----

TEST(KomatsuExcavatorPass, TheBodyFrameIsThePoseTheMachineHoldsAndThePathTakesTheZeroPoint)
{
  // A pitch of 0.1 is held and the simulated offset is 0.02. Without simulation 0.1 is used;
  // simulating without a valid body angle uses 0.02 alone; with a valid one the sum, 0.12.
  const struct {
    const char* name;
    bool receiverValid;
    bool simulating;
    bool bodyAngleValid;
    double pitchUsed;     // with a held pitch of 0.1 and a simulated offset of 0.02
    bool fromTheOrigin;
  } cases[] = {
      {"the pose held at the receiver's position", true, false, false, 0.1, false},
      {"an invalid receiver position works from (0, 0, 0)", false, false, false, 0.1, true},
      {"simulating: the offset alone", true, true, false, 0.02, false},
      {"simulating with the controller's body pitch: both, on every pass", true, true, true, 0.12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [file, machine] = Make(Record());
    machine->SetGPSPositionValid(c.receiverValid);
    machine->SetSimulatorActive(c.simulating);
    machine->SetSimulatorPitchOffset(0.02);
    machine->SetBodyAngleValid(c.bodyAngleValid);
    machine->SetBody(0.1, 0.05);
    machine->SetBearing(0.3);
    // The second pass catches an offset added into the held pitch: in the last case the first pass
    // would still use 0.12, but the second 0.14. The position changes too, so a frame left over
    // from the first pass would show in the shifts.
    for (int pass = 0; pass < 2; ++pass) {
      CGeoPoint position(1000.0 + pass, 2000.0, 100.0 + pass);
      machine->CalcMainCrossSlope(position);
      CGeo7PTrans& body = machine->Body();
      // The frame's X rotation is the pitch with its sign turned, while roll and bearing go in
      // unchanged. Its X shift is the easting and its Y shift the northing, the reverse of the
      // order in which CGeoPoint takes them.
      EXPECT_NEAR(body.RotX(), -c.pitchUsed, 1e-12) << "pass " << pass << ": the offset is not added up";
      EXPECT_DOUBLE_EQ(body.RotY(), 0.05);
      EXPECT_DOUBLE_EQ(body.RotZ(), 0.3);
      EXPECT_DOUBLE_EQ(body.ShiftX(), c.fromTheOrigin ? 0.0 : 2000.0);
      EXPECT_DOUBLE_EQ(body.ShiftY(), c.fromTheOrigin ? 0.0 : 1000.0 + pass);
      EXPECT_DOUBLE_EQ(body.ShiftZ(), c.fromTheOrigin ? 0.0 : 100.0 + pass);
      EXPECT_DOUBLE_EQ(machine->BodyPitch(), 0.1) << "the controller's pitch stays its own";
    }
    // The zero point in grid went into the path with this pass's angles.
    CGeoPoint origin;
    // Both are read after the second pass, so the path's newest point must match the zero point of
    // the frame in force now. The path keeps the pitch used, not the held one: 0.12 in the last
    // case, not 0.1.
    machine->GetOriginPoint(origin, true);
    CGeoPoint latest = machine->Path().LatestPoint();
    ExpectNear(latest, origin.Northing(), origin.Easting(), origin.Elevation(), "the path's newest point");
    EXPECT_NEAR(machine->Path().LatestPitch(), c.pitchUsed, 1e-12);
    EXPECT_DOUBLE_EQ(machine->Path().LatestRoll(), 0.05);
    EXPECT_DOUBLE_EQ(machine->Path().LatestHeading(), 0.3);
  }
}

TEST(KomatsuExcavatorPass, TheArmAndTheBucketGoWithTheBody)
{
  auto [file, machine] = Make(Record());
  machine->SetBearing(0.0);
  CGeoPoint first(1000.0, 2000.0, 100.0);
  machine->CalcMainCrossSlope(first);
  // The arm is posed once, between the passes. The second pass gets no new angles, so the edge can
  // only follow because the body frame moved.
  machine->Pose(0.4, -0.8, -1.6);
  CGeoPoint before = excavatortest::ToGrid(*machine, machine->ReferencePoint(CExcavator::MidEdgePoint));
  // Three north, four east and one up, with the bearing unchanged: the edge must shift by exactly
  // these amounts. Three different numbers show up swapped axes.
  CGeoPoint moved(1003.0, 2004.0, 101.0);
  machine->CalcMainCrossSlope(moved);
  CGeoPoint after = excavatortest::ToGrid(*machine, machine->ReferencePoint(CExcavator::MidEdgePoint));
  ExpectNear(after, before.Northing() + 3.0, before.Easting() + 4.0, before.Elevation() + 1.0, "the edge moved along");
  EXPECT_TRUE(machine->POIsValid());
  EXPECT_TRUE(machine->ExternalAngleSource()) << "the controller's angles count as absolute";
}

// ---- The as-built shapes ----

// The machine standing at (1000, 2000) and then one metre on the travel's bearing, its upper
// structure facing `heading` on both.
void Travel(OpenKomatsu& machine, double travel, double heading, int steps = 2, double step = 1.0)
{
  // The bearing is where the upper structure faces; the direction of travel comes only from the
  // successive positions. With one step there is a single position, so the travel argument has no
  // effect.
  machine.SetBearing(heading);
  for (int i = 0; i < steps; ++i) {
    // The cosine goes to the northing and the sine to the easting, as bearings count clockwise
    // from north. Travel of π/2 gives (1000, 2000) and then (1000, 2001).
    CGeoPoint at(1000.0 + i * step * std::cos(travel), 2000.0 + i * step * std::sin(travel), 100.0);
    machine.CalcMainCrossSlope(at);
  }
}

TEST(KomatsuExcavatorShapes, TheTrackLineLiesAcrossTheCrawlerSquareToTheTravelWhereverTheCabFaces)
{
  const double w = CKomatsuExcavator::kExcavatorWidth;
  const double h = 1.5 - 0.5; // boom pivot above the tracks less the zero point below it
  // Three cases share one travel and differ only in heading, so a line that followed the cab would
  // fail in at least one of them. In the last, 7π/4 plus a quarter turn is π/4 after a full
  // circle, which checks that the bearing wraps.
  const struct {
    const char* name;
    double travel, heading;
  } cases[] = {
      {"travelling east, facing north", kPi / 2, 0.0},
      {"travelling east, facing the travel", kPi / 2, kPi / 2},
      {"travelling east, facing back", kPi / 2, kPi},
      {"travelling north-west, facing east", 7 * kPi / 4, kPi / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [file, machine] = Make(Record(0.3, 0.4, 0.1));
    Travel(*machine, c.travel, c.heading);
    ASSERT_EQ(machine->Path().Count(), 2);
    // The path's newest point is the zero point in grid before the receiver's offsets are taken
    // off, so the offsets appear explicitly in the expectations below.
    CGeoPoint origin = machine->Path().LatestPoint();

    std::vector<WORD> kinds;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, points, true, true));
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], 0);
    ASSERT_EQ(points.size(), 2u);
    // Centred under the zero point (less the receiver's offsets), at track level.
    const double midNorth = (points[0].Northing() + points[1].Northing()) / 2;
    const double midEast = (points[0].Easting() + points[1].Easting()) / 2;
    EXPECT_NEAR(midNorth, origin.Northing() - 0.4, 1e-9);
    EXPECT_NEAR(midEast, origin.Easting() - 0.3, 1e-9);
    // With 0.1 for the receiver and 1.0 down to the tracks, both ends lie 1.1 below the path's
    // point.
    EXPECT_NEAR(points[0].Elevation(), origin.Elevation() - 0.1 - h, 1e-9);
    EXPECT_NEAR(points[1].Elevation(), origin.Elevation() - 0.1 - h, 1e-9);
    // Left of the travel to right of it: the travel's bearing plus a quarter turn, the width long.
    const double dn = points[1].Northing() - points[0].Northing();
    // Travelling east, the direction from the first point to the second is π: the second lies one
    // width south of the first, with no difference in easting. Checking both components as well as
    // the length also fixes which end comes first.
    const double de = points[1].Easting() - points[0].Easting();
    EXPECT_NEAR(std::hypot(dn, de), w, 1e-9);
    EXPECT_NEAR(dn, w * std::cos(c.travel + kPi / 2), 1e-9);
    EXPECT_NEAR(de, w * std::sin(c.travel + kPi / 2), 1e-9);
  }
}

TEST(KomatsuExcavatorShapes, WithoutTheGridTheTrackLineIsTheCrawlersOffsetsTurnedAgainstTheCab)
{
  auto [file, machine] = Make(Record(0.3, 0.4, 0.1));
  // In the machine frame ahead is the cab's north. With the crawler heading east its left side is
  // ahead of the cab, so the left end is half a width ahead and the right end half a width behind,
  // both 1.0 below the zero point. The receiver's offsets do not enter here; they count only in
  // grid.
  Travel(*machine, kPi / 2, 0.0); // the cab faces north, the crawler travels east
  std::vector<WORD> kinds;
  std::vector<CGeoPoint> points;
  ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, points, true, false));
  const double half = CKomatsuExcavator::kExcavatorWidth / 2;
  ExpectNear(points[0], half, 0.0, -1.0, "left: a quarter turn on from the cab's left");
  ExpectNear(points[1], -half, 0.0, -1.0, "right");
}

TEST(KomatsuExcavatorShapes, TheBucketEdgeIsTheExcavatorsEdgeInTheReceiverOffsetFrame)
{
  const struct {
    const char* name;
    double x, y, z;
  } offsets[] = {{"no receiver offset", 0.0, 0.0, 0.0}, {"the receiver offset", 0.3, 0.4, 0.1}};
  for (const auto& o : offsets) {
    SCOPED_TRACE(o.name);
    auto [file, machine] = Make(Record(o.x, o.y, o.z));
    // A single pass is enough: the bucket edge depends on the body frame and the arm's pose, not
    // on a direction of travel.
    Travel(*machine, 0.0, 0.7, 1);
    machine->Pose(0.4, -0.8, -1.6);
    std::vector<WORD> kinds;
    std::vector<CGeoPoint> local, grid;
    ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, local, false, false));
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], CKomatsuExcavator::kBucketEdgeShape);
    ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, grid, false, true));
    // The shape gives the left edge point first, then the right, and the loop relies on that
    // order.
    const CExcavator::ExcavatorPoint edges[2] = {CExcavator::LeftEdgePoint, CExcavator::RightEdgePoint};
    for (int side = 0; side < 2; ++side) {
      CGeoPoint own = machine->ReferencePoint(edges[side]);
      ExpectNear(local[static_cast<std::size_t>(side)], own.Northing(), own.Easting(), own.Elevation(),
                 "in the machine frame");
      CGeoPoint body = excavatortest::ToGrid(*machine, own);
      // The offsets are taken off along the grid axes: although the machine faces 0.7, the
      // northing drops by the whole 0.4 and the easting by the whole 0.3, not by turned
      // components.
      ExpectNear(grid[static_cast<std::size_t>(side)], body.Northing() - o.y, body.Easting() - o.x,
                 body.Elevation() - o.z, "in grid, shifted back by the receiver's offsets");
    }
  }
}

TEST(KomatsuExcavatorShapes, TheHistoryKeepsTheLastTenPointsOfEachSide)
{
  auto [file, machine] = Make(Record());
  std::vector<CGeoPoint> lefts, rights;
  machine->SetBearing(0.0);
  // Eleven calls are one more than the history holds. Each track line asked for in grid adds a
  // point to each side, and the first call already has to give a line although the path then has
  // only one point.
  for (int call = 0; call < 11; ++call) {
    CGeoPoint at(1000.0 + call, 2000.0, 100.0);
    machine->CalcMainCrossSlope(at);
    std::vector<WORD> kinds;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, points, true, true));
    lefts.push_back(points[0]);
    rights.push_back(points[1]);
    std::list<geo_nee> left, right;
    machine->GetAsBuiltPastShapes(left, right);
    // The expected size runs 1, 2 and so on to 10 at call index 9, and stays at 10 for index 10,
    // when the oldest point is dropped.
    EXPECT_EQ(left.size(), std::min<std::size_t>(call + 1, 10)) << call;
    EXPECT_EQ(right.size(), left.size());
  }
  // The left list starts with a foreign point: appending to it would give 11 entries, replacing it
  // gives 10.
  std::list<geo_nee> left{geo_nee{1, 2, 3}}, right;
  machine->GetAsBuiltPastShapes(left, right);
  ASSERT_EQ(left.size(), 10u) << "the caller's list is replaced";
  // Oldest first: the first call's points are gone, the second's lead.
  EXPECT_DOUBLE_EQ(left.front().north, lefts[1].Northing());
  EXPECT_DOUBLE_EQ(left.back().north, lefts[10].Northing());
  EXPECT_DOUBLE_EQ(right.front().east, rights[1].Easting());
  EXPECT_DOUBLE_EQ(right.back().east, rights[10].Easting());
}

TEST(KomatsuExcavatorShapes, AvoidanceOutlineIsTheExcavatorsShiftedBackByTheReceiverOffsets)
{
  auto [plainFile, plain] = Make(Record());
  auto [offsetFile, offset] = Make(Record(0.3, 0.4, 0.1));
  // Both machines get the same pass and the same pose, so the receiver's offsets are the only
  // difference between the two outlines.
  for (OpenKomatsu* machine : {plain.get(), offset.get()}) {
    Travel(*machine, 0.0, 0.7, 1);
    machine->Pose(0.4, -0.8, -1.6);
  }
  CGeoPolyLine without, with;
  ASSERT_TRUE(plain->CreateAvoidancePolygon(without, 0.0));
  ASSERT_TRUE(offset->CreateAvoidancePolygon(with, 0.0));
  ASSERT_EQ(without.GetSize(), 8) << "the excavator's eight corners";
  ASSERT_EQ(with.GetSize(), without.GetSize());
  EXPECT_EQ(with.IsClosed(), without.IsClosed());
  for (int i = 0; i < with.GetSize(); ++i) {
    // Corners are compared index by index, so the shift must keep their order as well as move each
    // by 0.4 in northing, 0.3 in easting and 0.1 in elevation.
    CGeoPoint a = without.GetAt(i);
    ExpectNear(with.GetAt(i), a.Northing() - 0.4, a.Easting() - 0.3, a.Elevation() - 0.1, "corner");
  }
}

// ---- The simulator ----

TEST(KomatsuExcavatorSimulator, ASimulatorTurnedToTheAntennaPairTakesTheReceiversPlaceAndIsPlaced)
{
  // The simulator's thread stays put; the clock outlives the machine, whose simulator waits on it.
  rigvanetest::StoppedTickClock clock;
  auto [file, machine] = Make(Record());
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = rigvanetest::StoppedTickClock::kTick;
  machine->SetSimulatorSeams(seams);
  // The name is taken before the start, because the primary sensor is replaced by the simulator,
  // which must carry the same name.
  const CString name = machine->PrimarySensor()->Name();
  CGeoPoint there(1000.0, 2000.0, 100.0);
  // The primary sensor is still the receiver at this point; the call must simply do nothing rather
  // than expect a simulator.
  machine->SetKomatsuPosition(there, 0.0); // no simulator yet: nothing

  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(simulator->Name(), name);
  const auto& sensors = machine->PositionSensors();
  // The simulator must also be in the machine's sensor list, not only be the primary one.
  EXPECT_NE(std::find(sensors.begin(), sensors.end(), machine->PrimarySensor()), sensors.end());
  double heading = 0.0;
  ASSERT_TRUE(simulator->SimHeading(heading));
  // One metre ahead and one to the right give atan2(1, 1) = π/4, so the pair's direction is the
  // heading at a machine bearing of zero.
  EXPECT_NEAR(heading, kPi / 4, 1e-12) << "the auxiliary antenna lies ahead and right of the main one";

  // A bearing of 0.5 is added to the pair's direction: about 0.785 + 0.5 = 1.285.
  machine->SetKomatsuPosition(there, 0.5);
  ASSERT_TRUE(simulator->SimHeading(heading));
  EXPECT_NEAR(heading, kPi / 4 + 0.5, 1e-12);
}

TEST(KomatsuExcavatorSimulator, AVirtualMachinesReceiversGoVirtualInPlace)
{
  auto [file, machine] = Make(Record(), true);
  ASSERT_TRUE(machine->IsVirtualMachine());
  CPositionSensor* before = machine->PrimarySensor();
  ASSERT_TRUE(machine->StartSimulator());
  // The same pointer before and after shows that the sensor object was kept, where an ordinary
  // machine gets a new simulator in its place.
  EXPECT_EQ(machine->PrimarySensor(), before);
  EXPECT_EQ(dynamic_cast<CGPSSimulator*>(machine->PrimarySensor()), nullptr);
  EXPECT_EQ(machine->Bearing(), 0.0) << "a virtual machine's heading starts north";
}

// ---- Bucket choice ----

TEST(KomatsuExcavatorBucket, TheNamedAttachmentBecomesCurrentAndAnUnknownNameADefaultOne)
{
  auto [file, machine] = Make(Record());
  ASSERT_NE(machine->Attachment(), nullptr);
  EXPECT_DOUBLE_EQ(machine->Attachment()->Width(), 1.0);
  machine->SetCurrentExcavatorBucket(L"Grading");
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), L"Grading");
  ASSERT_NE(machine->Attachment(), nullptr);
  EXPECT_DOUBLE_EQ(machine->Attachment()->Width(), 2.0);
  // Implement and Attachment must be the same object; a change of bucket that updated only one
  // would leave the machine guiding with the old one.
  EXPECT_EQ(machine->Implement(), machine->Attachment()) << "the machine guides with it";

  // An unknown name is still kept as the current one, and the attachment is never null: it becomes
  // one with the default width instead of staying at the last bucket's 2.0.
  machine->SetCurrentExcavatorBucket(L"Nothing of that name");
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), L"Nothing of that name");
  ASSERT_NE(machine->Attachment(), nullptr);
  EXPECT_DOUBLE_EQ(machine->Attachment()->Width(), XMLExcavatorAttachment().Width) << "a default attachment";
}

// ---- The observer and the controller hook ----

class Counting : public CExcavatorObserver {
public:
  void ExcavatorUpdated() override { ++updates; }
  std::atomic<int> updates{0};
};

class HookedKomatsu : public OpenKomatsu {
public:
  using OpenKomatsu::OpenKomatsu;
  // Keeps each call's argument in order, so a case can check how often the hook ran and whether
  // each call followed control data.
  void SendKomatsuData(bool afterControlData) override { sends.push_back(afterControlData); }
  std::vector<bool> sends;
};

TEST(KomatsuExcavatorObserver, EachPassTellsTheObserverAndTheControllerHook)
{
  // Holding the loop silences the observer but not the hook. A time-out under a held loop reaches
  // the hook twice, both times with false, and the observer not at all.
  const struct {
    const char* name;
    int step; // 0 control data, 1 time-out, 2 failed conditions
    bool inhibited;
    int updates;
    std::vector<bool> sends;
  } cases[] = {
      {"control data", 0, false, 1, {true}},
      {"time-out", 1, false, 1, {false}},
      // The held loop's pass fails its conditions too: the hook hears that as well.
      {"time-out with the loop held", 1, true, 0, {false, false}},
      {"failed conditions", 2, false, 1, {false}},
      {"failed conditions with the loop held", 2, true, 0, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [file, machine] = Make<HookedKomatsu>(Record());
    Counting observer;
    machine->SetObserver(&observer);
    machine->InhibitControlLoop(c.inhibited);
    switch (c.step) {
    case 0:
      // The result is false without a design, yet the pass still has to tell the observer and call
      // the hook with true.
      EXPECT_FALSE(machine->CalcControlData()) << "no design: not reported inside the design area";
      break;
    case 1:
      machine->EventTimeout();
      break;
    default:
      machine->EventFailedConditions();
      break;
    }
    EXPECT_EQ(observer.updates.load(), c.updates);
    EXPECT_EQ(machine->sends, c.sends);
    // The observer is a local declared after the machine and so destroyed before it; the machine
    // must let go of it first.
    machine->SetObserver(nullptr);
  }
}

// ---- Threads ----

// The shapes read the path and the pose while the event thread's passes move them, and the
// history stays bounded (run under TSan).
TEST(KomatsuExcavatorShapes, ShapesReadFromAnotherThreadWhilePassesRun)
{
  auto [file, machine] = Make(Record());
  machine->SetBearing(0.2);
  std::atomic<bool> stop{false};
  // The thread works through a plain pointer, and the machine outlives it because of the join at
  // the end.
  std::thread passes([&, m = machine.get()] {
    for (int i = 0; !stop.load(); ++i) {
      CGeoPoint at(1000.0 + 0.05 * i, 2000.0, 100.0);
      // Each pass runs under the event processing lock, released at the end of every round. The
      // reading loop calls the shape methods without taking a lock itself.
      CSingleLock pass(&m->EventProcessingLock(), TRUE);
      m->CalcMainCrossSlope(at);
    }
  });
  for (int i = 0; i < 500; ++i) {
    std::vector<WORD> kinds;
    std::vector<CGeoPoint> points;
    // Even rounds ask for the track line, odd ones for the bucket edge. The result is not checked,
    // since a read may come before the first pass has run.
    machine->GetAsBuiltShapes(kinds, points, i % 2 == 0, true);
    CGeoPolyLine outline;
    machine->CreateAvoidancePolygon(outline, 0.0);
    std::list<geo_nee> left, right;
    machine->GetAsBuiltPastShapes(left, right);
    ASSERT_LE(left.size(), CKomatsuExcavator::kPastShapePoints);
    ASSERT_LE(right.size(), CKomatsuExcavator::kPastShapePoints);
  }
  // The flag has to be set before the join, as the passes loop ends on nothing else.
  stop = true;
  passes.join();
}

} // namespace komatsu_shapes_test
