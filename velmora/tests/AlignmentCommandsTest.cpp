// The alignment commands' work on a project: polylines into an alignment, stationing reversal,
// TINs and polylines from alignments, the options' bits, the alignment list and templates, and
// the RD3 export.
#include "velmora/commands/AlignmentCommands.h"

#include "velmora/commands/SurfaceLists.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using namespace velmora::commands;
using qj3_test::AddPolyline;
using qj3_test::V;

// A bulge is the tangent of a quarter of the arc's sweep: 90 degrees gives tan(22.5 degrees),
// about 0.414. In these tests a negative bulge turns right (north to east) and a positive one
// left.
const double kQuarterBulge = std::tan(std::numbers::pi / 8.0); // a quarter turn

// Each test gets a fresh project with two empty layers, so alignment, polyline and surface numbers
// start at 0 again in every test.
class AlignmentCommands : public ::testing::Test {
protected:
  // Adds to the selection and does not replace it, so calls for two layers select polylines on
  // both. The numbers count within the layer.
  void Select(std::initializer_list<std::uint16_t> plines, std::uint16_t layer)
  {
    for (std::uint16_t p : plines)
      f.SelectPLine(layer, p);
  }
  // Needs at least one alignment: with none, the count less one wraps to index 0xFFFF.
  CGeoRoad& Last() { return *f.Alignment(static_cast<std::uint16_t>(f.NumberOfAlignments() - 1)); }
  static std::vector<double> Stations(CGeoRoad& road)
  {
    std::vector<double> out;
    for (int i = 0; i < road.NumberVerticalElements(); ++i)
      out.push_back(road.NthPVIStation(i));
    return out;
  }
  static std::vector<double> Elevations(CGeoRoad& road)
  {
    std::vector<double> out;
    for (int i = 0; i < road.NumberVerticalElements(); ++i)
      out.push_back(road.NthPVIElevation(i));
    return out;
  }
  // The caller must know that element n is an arc. EXPECT is used because ASSERT cannot leave a
  // function that returns a value; after a failed lookup the test goes on with a default arc.
  static CGeoArc ArcAt(CGeoRoad& road, unsigned n)
  {
    double station, azimuth;
    CGeoPoint start;
    CGeoArc arc;
    EXPECT_EQ(road.GetNthHorizontal(n, georoad_HorzArc, station, start, azimuth, &arc), 1);
    return arc;
  }

  // Must stay declared above the layer ids: members are initialised in declaration order, and the
  // initialisers of the ids call the project.
  CQJ3File f;
  std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  std::uint16_t b = f.CreateNewLayer(CString(L"B"), 2, nullptr, nullptr);
};

// The size check guards the indexing below. Its ASSERT leaves only this helper, so the calling
// test goes on after a mismatch.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST_F(AlignmentCommands, OnePolylineBecomesAnAlignmentVertexByVertex)
{
  // A line north, a quarter arc of radius 10 turning east, a line east.
  AddPolyline(f, a, {{0, 0, 100, 0}, {10, 0, 101, -kQuarterBulge}, {20, 10, 102, 0}, {20, 30, 103, 0}});
  Select({0}, a);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"CL"), 0.03, 15.24), AlignmentConversion::Added);
  ASSERT_EQ(f.NumberOfAlignments(), 1);
  EXPECT_EQ(f.CurrentAlignmentIndex(), 0);
  CGeoRoad& road = Last();
  EXPECT_EQ(road.Name(), CString(L"CL"));
  EXPECT_DOUBLE_EQ(road.StationInterval(), 15.24);
  ASSERT_EQ(road.NumberHorizontalElements(), 3);
  EXPECT_EQ(road.NthHorizontalType(0), georoad_HorzLine);
  EXPECT_EQ(road.NthHorizontalType(1), georoad_HorzArc);
  EXPECT_EQ(road.NthHorizontalType(2), georoad_HorzLine);
  EXPECT_EQ(road.StartPtHorizontal().Northing(), 0.0);
  // A quarter of a circle of radius 10 is 10 * pi / 2, about 15.708 long.
  const double arc = 5.0 * std::numbers::pi;
  // One vertical point per vertex, at its distance along the path: the arc ends at about 25.708
  // and the last line, 20 long, at about 45.708.
  ExpectNear(Stations(road), {0, 10, 10 + arc, 30 + arc});
  ExpectNear(Elevations(road), {100, 101, 102, 103});
  EXPECT_NEAR(road.EndStationHorizontal(), 30 + arc, 1e-6);
  EXPECT_NEAR(road.EndPtHorizontal().Easting(), 30.0, 1e-6);
  // The entry is visible and without layer.
  const CQJ3Surface* entry = f.Surface(f.ChildSurfaceIndex(geosurf_Road, 0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Layer(), 0xFFFF);
  EXPECT_EQ(entry->Flags(), 0x100);
}

TEST_F(AlignmentCommands, PolylinesJoinAtMidpointsAndReversedArcsKeepTheirSense)
{
  // The second polyline is drawn from the far end and touches the first one's end with its end
  // 0.02 away: it is walked backwards, its arc turning the other way round its stored sense.
  AddPolyline(f, a, {{0, 0, 100, 0}, {10, 0, 101, 0}});
  // The bulge belongs to the stored direction, from (20, 10) to (10.02, 0). Walked the other way
  // its sign has to flip, or the arc would bend to the wrong side. The gap of 0.02 is within the
  // tolerance of 0.03 given below.
  AddPolyline(f, b, {{20, 10, 102, kQuarterBulge}, {10.02, 0, 103, 0}});
  Select({0}, a);
  Select({0}, b);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"J"), 0.03, 15.24), AlignmentConversion::Added);
  CGeoRoad& joined = Last();
  // One line and one arc: the gap between the polylines is closed by moving the ends, not by an
  // extra element.
  ASSERT_EQ(joined.NumberHorizontalElements(), 2);
  ASSERT_EQ(joined.NthHorizontalType(1), georoad_HorzArc);
  // The joint is at the midpoint of the touching ends, in plan and in elevation.
  const geo_nee joint = joined.HorzElementStartCoords(1);
  EXPECT_NEAR(joint.north, 10.01, 1e-9);
  EXPECT_NEAR(joint.east, 0.0, 1e-9);
  // The joint's elevation is (101 + 103) / 2 = 102. The far end of the second polyline keeps its
  // own 102, so the last two values agree.
  ExpectNear(Elevations(joined), {100, 102, 102});

  // The same path drawn forwards in one polyline: the arc turns the same way.
  CQJ3File g;
  const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // The line ends at 10.01, where the joint above lies, and the arc from there to (20, 10) has the
  // negative bulge of a right turn.
  AddPolyline(g, l, {{0, 0, 0, 0}, {10.01, 0, 0, -kQuarterBulge}, {20, 10, 0, 0}});
  g.SelectPLine(l, 0);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(g, CString(L"F"), 0.03, 15.24), AlignmentConversion::Added);
  CGeoRoad& forward = *g.Alignment(0);
  // Comparing with an arc that was never reversed checks the sense of turning without relying on
  // the values that stand for left and right.
  EXPECT_EQ(ArcAt(joined, 1).Direction(), ArcAt(forward, 1).Direction());
  // The arc keeps its stored radius and sweep over a chord whose start moved to the joint, so
  // it ends within the joint's shift of its stored end.
  EXPECT_NEAR(joined.EndPtHorizontal().Northing(), 20.0, 0.01);
  EXPECT_NEAR(joined.EndPtHorizontal().Easting(), 10.0, 0.01);
  EXPECT_NEAR(forward.EndPtHorizontal().Easting(), 10.0, 1e-6);
}

// The limit lies between the two cases, 0.0004 and 0.0006, and a pair is dropped only when every
// coordinate, elevation included, is within it.
TEST_F(AlignmentCommands, VerticesWithinHalfAMillimetreAddNoElement)
{
  // 0.0004 apart in every coordinate: one element less and no station gained; 0.0006 apart in
  // elevation only: the pair is kept, an element of no plan length.
  AddPolyline(f, a, {{0, 0, 1, 0}, {10, 0, 2, 0}, {10.0004, 0.0004, 2.0004, 0}, {20, 0, 3, 0}});
  Select({0}, a);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"E"), 0.03, 15.24), AlignmentConversion::Added);
  CGeoRoad& road = Last();
  // Four vertices make three pairs; the middle one is dropped.
  EXPECT_EQ(road.NumberHorizontalElements(), 2);
  // The second element starts at the later vertex of the dropped pair, so it is about 9.9996 long
  // and the last station is about 19.9996, not 20.
  const double second = geo_horz_dist(geo_nee{10.0004, 0.0004, 0}, geo_nee{20, 0, 0});
  ExpectNear(Stations(road), {0, 10, 10 + second});
  // The vertical point at 10 is the next kept pair's start.
  ExpectNear(Elevations(road), {1, 2.0004, 3});

  CQJ3File g;
  const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddPolyline(g, l, {{0, 0, 1, 0}, {10, 0, 2, 0}, {10, 0, 2.0006, 0}, {20, 0, 3, 0}});
  g.SelectPLine(l, 0);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(g, CString(L"E"), 0.03, 15.24), AlignmentConversion::Added);
  // All three pairs stay: the middle one has equal plan positions, but its elevations differ by
  // 0.0006.
  EXPECT_EQ(g.Alignment(0)->NumberHorizontalElements(), 3);
}

// The ends are 0.04 apart, beyond the tolerance of 0.03 but within 0.05, so the tolerance alone
// decides between the two results.
TEST_F(AlignmentCommands, PolylinesThatDoNotChainLeaveTheProjectUnchanged)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(f, a, {{10.04, 0, 0, 0}, {20, 0, 0, 0}});
  Select({0, 1}, a);
  EXPECT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"N"), 0.03, 15.24), AlignmentConversion::NotContiguous);
  EXPECT_EQ(f.NumberOfAlignments(), 0);
  // 0xFFFF stands for no current alignment; a refused conversion must not set one.
  EXPECT_EQ(f.CurrentAlignmentIndex(), 0xFFFF);
  // Within a wider tolerance they chain.
  EXPECT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"N"), 0.05, 15.24), AlignmentConversion::Added);
  EXPECT_EQ(Last().NumberHorizontalElements(), 2);

  // An empty selection has a result of its own, apart from polylines that do not meet.
  CQJ3File empty;
  EXPECT_EQ(ConvertSelectedPolylinesToAlignment(empty, CString(L"N"), 0.03, 15.24),
            AlignmentConversion::NothingSelected);
}

TEST_F(AlignmentCommands, ReversalMovesThePointOfBeginningToTheOtherEnd)
{
  // With no current alignment there is nothing to reverse, and the call reports it by returning
  // false.
  EXPECT_FALSE(ReverseAlignmentStationing(f));
  // The positive bulge turns left from north, so the path ends in the west at easting -10.
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, kQuarterBulge}, {20, -10, 0, 0}});
  Select({0}, a);
  ASSERT_EQ(ConvertSelectedPolylinesToAlignment(f, CString(L"R"), 0.03, 15.24), AlignmentConversion::Added);
  const double length = Last().EndStationHorizontal();
  ASSERT_TRUE(ReverseAlignmentStationing(f));
  CGeoRoad& road = Last();
  EXPECT_NEAR(road.StartPtHorizontal().Northing(), 20.0, 1e-6);
  EXPECT_NEAR(road.StartPtHorizontal().Easting(), -10.0, 1e-6);
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 0.0, 1e-6);
  // Reversal changes the direction, not the length: the end station stays that of the original, 10
  // plus the quarter arc.
  EXPECT_NEAR(road.EndStationHorizontal(), length, 1e-6);
  // The arc was the second element and now comes first.
  EXPECT_EQ(road.NthHorizontalType(0), georoad_HorzArc);
}

TEST_F(AlignmentCommands, CommandsAreEnabledByTheCurrentAlignmentsContent)
{
  EXPECT_FALSE(HasCurrentAlignment(f));
  EXPECT_FALSE(CurrentAlignmentHasCenterline(f));
  // A road without elements can be current, yet it has no centre line and gives no TIN. This
  // separates the test for a current alignment from the tests of its content.
  auto* empty = new CGeoRoad();
  ASSERT_TRUE(f.AddAlignment(empty, 0xFFFF, 0x100, 0, 0));
  f.SetCurrentAlignmentIndex(0);
  EXPECT_TRUE(HasCurrentAlignment(f));
  EXPECT_FALSE(CurrentAlignmentHasCenterline(f));
  EXPECT_FALSE(CanGenerateTinFromAlignment(f));

  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 100.0);
  ASSERT_TRUE(f.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  // Adding a road does not make it current here, so the test moves the index itself.
  f.SetCurrentAlignmentIndex(1);
  EXPECT_TRUE(CurrentAlignmentHasCenterline(f));
  EXPECT_TRUE(CurrentAlignmentVisibleWithCenterline(f));
  EXPECT_TRUE(CanGenerateTinFromAlignment(f));
  // Clears the visible bit 0x100 on the project's entry and leaves the road alone. The index has
  // to be looked up because the entries are numbered among the project's surfaces, not among its
  // roads.
  f.Surface(f.ChildSurfaceIndex(geosurf_Road, 1))->SetFlags(0);
  EXPECT_FALSE(CurrentAlignmentVisibleWithCenterline(f));
}

TEST_F(AlignmentCommands, TinFromTheCurrentAlignmentIsNamedAfterItAndMadeCurrent)
{
  AlignmentTinSettings settings;
  settings.samplingInterval = 10.0;
  EXPECT_FALSE(AddTinFromCurrentAlignment(f, settings, nullptr, nullptr));

  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 100.0);
  road->SetName(CString(L"Main"));
  ASSERT_TRUE(f.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  f.SetCurrentAlignmentIndex(0);
  // A TIN that is already current makes the switch visible: the generated one has to become index
  // 1 and take over from index 0.
  f.AddTin(new CGeoTIN(), 0xFFFF, 0x100, 0, 0);
  f.SetCurrentTinIndex(0);

  int calls = 0;
  // The lambda captures nothing, so that it can serve as a plain callback; the counter reaches it
  // through the data pointer. It returns 1 on each call, and the generation runs to its end.
  auto progress = [](void* data, double) {
    ++*static_cast<int*>(data);
    return 1;
  };
  ASSERT_TRUE(AddTinFromCurrentAlignment(f, settings, progress, &calls));
  EXPECT_GT(calls, 0);
  ASSERT_EQ(f.NumberOfTins(), 2);
  EXPECT_EQ(f.CurrentTinIndex(), 1);
  CGeoTIN* tin = f.CurrentTin();
  EXPECT_EQ(tin->Name(), CString(L"Main"));
  EXPECT_GT(tin->NumberOfPoints(), 0u);

  // Sampling only where necessary, between two stations.
  settings.regularInterval = false;
  settings.startStation = 20.0;
  settings.endStation = 40.0;
  ASSERT_TRUE(AddTinFromCurrentAlignment(f, settings, nullptr, nullptr));
  // The third TIN: each run adds a new one and makes it current, and the earlier result is not
  // replaced.
  EXPECT_EQ(f.CurrentTinIndex(), 2);
  EXPECT_GT(f.CurrentTin()->NumberOfPoints(), 0u);
}

TEST_F(AlignmentCommands, PolylinesFollowTheAlignmentsPlanLinesAtElevationZero)
{
  // Without a current alignment no polyline is made, and the count returned is 0.
  EXPECT_EQ(PolylinesFromAlignments(f, AlignmentLines::CurrentCenterline, a, 0.001), 0);
  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 100.0);
  ASSERT_TRUE(f.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  auto* hidden = new CGeoRoad();
  roadtest::StraightRoad(*hidden, 50.0);
  // Flags 0 lack the visible bit, so this road, though it has elements, must not count among the
  // visible ones.
  ASSERT_TRUE(f.AddAlignment(hidden, 0xFFFF, 0, 0, 0));
  ASSERT_TRUE(f.AddAlignment(new CGeoRoad(), 0xFFFF, 0x100, 0, 0)); // no horizontal elements
  f.SetCurrentAlignmentIndex(0);

  ASSERT_EQ(PolylinesFromAlignments(f, AlignmentLines::CurrentCenterline, b, 0.001), 1);
  ASSERT_EQ(f.NumberOfPLines(b, 0), 1);
  const std::uint16_t n = f.PLineVCount(b, 0);
  ASSERT_GE(n, 2);
  // The straight road starts at northing 1000 and is 100 long, so the polyline has to end at 1100.
  EXPECT_NEAR(f.PLineNEZ(b, 0, 0).north, 1000.0, 1e-6);
  EXPECT_NEAR(f.PLineNEZ(b, 0, static_cast<std::uint16_t>(n - 1)).north, 1100.0, 1e-6);
  for (std::uint16_t v = 0; v < n; ++v) {
    // Only the plan is taken over: the road's own elevations must not reach the polyline, and its
    // vertices are joined by straight segments.
    EXPECT_EQ(f.PLineNEZ(b, 0, v).elev, 0.0);
    EXPECT_EQ(f.PLineBulge(b, 0, v), 0.0);
  }

  // Every feature line of the current alignment: more than the centre line.
  const int features = PolylinesFromAlignments(f, AlignmentLines::CurrentFeatures, b, 0.001);
  EXPECT_GT(features, 1);
  // Only the visible alignment with elements counts.
  EXPECT_EQ(PolylinesFromAlignments(f, AlignmentLines::VisibleCenterlines, b, 0.001), 1);
  // The first road is the current one and also the only visible one with elements, so both choices
  // must give the same number.
  EXPECT_EQ(PolylinesFromAlignments(f, AlignmentLines::VisibleFeatures, b, 0.001), features);
  // With the first road hidden, the one still visible is the road without elements, which yields
  // nothing.
  f.Surface(f.ChildSurfaceIndex(geosurf_Road, 0))->SetFlags(0);
  EXPECT_EQ(PolylinesFromAlignments(f, AlignmentLines::VisibleCenterlines, b, 0.001), 0);
}

// One row of the table: the options to write and the two flag words expected from them.
struct OptionsCase {
  const char* what;
  AlignmentViewOptions options;
  std::uint32_t plan, profile; // from all bits clear
};

// The common bit is 0x8000: horizontal transitions add 0x1000 to it (0x9000) and vertical ones in
// plan 0x2000 (0xA000). The profile word has no such bit; its three ticks add up to 0x32000.
TEST(AlignmentOptions, TicksWriteTheirBitsAndTransitionsSetTheCommonBit)
{
  // The arguments are positional, in the order of the assignments below: the first five letters of
  // a row's case depend on that order, so a new option has to be added to each row.
  auto make = [](bool feature, bool stations, bool horz, bool vertPlan, bool vertProfile, bool labels, bool tangents) {
    AlignmentViewOptions o;
    o.featureLines = feature;
    o.stationLines = stations;
    o.horizontalTransitions = horz;
    o.verticalTransitionsPlan = vertPlan;
    o.verticalTransitionsProfile = vertProfile;
    o.verticalTransitionLabels = labels;
    o.tangentLines = tangents;
    return o;
  };
  const std::vector<OptionsCase> cases{
      {"feature lines", make(true, false, false, false, false, false, false), 0x400, 0},
      {"station lines set two bits", make(false, true, false, false, false, false, false), 0x4800, 0},
      {"horizontal transitions", make(false, false, true, false, false, false, false), 0x9000, 0},
      {"vertical transitions in plan", make(false, false, false, true, false, false, false), 0xA000, 0},
      {"profile ticks", make(false, false, false, false, true, true, true), 0, 0x32000},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint32_t plan = 0, profile = 0;
    WriteAlignmentViewOptions(c.options, plan, profile);
    EXPECT_EQ(plan, c.plan);
    EXPECT_EQ(profile, c.profile);
    // Read back, and cleared again over full words: the other bits stay.
    const AlignmentViewOptions back = ReadAlignmentViewOptions(plan, profile, 1.0, 1.0);
    EXPECT_EQ(back.stationLines, c.options.stationLines);
    EXPECT_EQ(back.tangentLines, c.options.tangentLines);
    // Starting from full words shows that a write also clears. All options off removes 0xFC00 from
    // the plan word, the common transition bit included, and 0x32000 from the profile word; bits
    // owned by others survive.
    std::uint32_t fullPlan = 0xFFFFFFFF, fullProfile = 0xFFFFFFFF;
    WriteAlignmentViewOptions(AlignmentViewOptions{}, fullPlan, fullProfile);
    EXPECT_EQ(fullPlan, 0xFFFFFFFF & ~0xFC00u);
    EXPECT_EQ(fullProfile, 0xFFFFFFFF & ~0x32000u);
  }
  // The exaggeration is rounded to a whole number with halves going up: 2.5 gives 3 and 1.49 gives
  // 1.
  EXPECT_EQ(ReadAlignmentViewOptions(0, 0, 1.0, 2.5).exaggeration, 3);
  EXPECT_EQ(ReadAlignmentViewOptions(0, 0, 1.0, 1.49).exaggeration, 1);
  // The accepted range is 1 to 100, both ends included.
  EXPECT_FALSE(IsValidExaggeration(0));
  EXPECT_TRUE(IsValidExaggeration(1));
  EXPECT_TRUE(IsValidExaggeration(100));
  EXPECT_FALSE(IsValidExaggeration(101));
}

TEST_F(AlignmentCommands, StationIntervalGoesToEveryAlignmentAndKeepsAtLeastATenth)
{
  f.AddAlignment(new CGeoRoad(), 0xFFFF, 0x100, 0, 0);
  f.AddAlignment(new CGeoRoad(), 0xFFFF, 0x100, 0, 0);
  // 0.05 is below the least interval and is raised to 0.1 on both roads, not refused.
  SetStationIntervalOfAll(f, 0.05);
  EXPECT_EQ(f.Alignment(0)->StationInterval(), 0.1);
  EXPECT_EQ(f.Alignment(1)->StationInterval(), 0.1);
  SetStationIntervalOfAll(f, 25.0);
  EXPECT_EQ(f.Alignment(1)->StationInterval(), 25.0);
}

TEST_F(AlignmentCommands, TheAlignmentListIsCopiedAndReplacedInItsNewOrderWithItsEntries)
{
  for (const wchar_t* name : {L"one", L"two"}) {
    auto* road = new CGeoRoad();
    road->SetName(CString(name));
    // The layer, the flags 0x400 and the time 77 differ from the values used elsewhere, so a
    // replacement that made new entries in place of moving the old ones would show below.
    f.AddAlignment(road, a, 0x400, 77, 0);
  }
  f.SetCurrentAlignmentIndex(0);
  // Taken before the swap, to prove that the id travels with its entry and does not stay with the
  // position.
  const std::uint16_t secondId = f.Surface(f.ChildSurfaceIndex(geosurf_Road, 1))->Id();

  SurfaceEntries list = SurfaceEntryCopies(f, geosurf_Road);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NE(list[0]->Child(), f.Alignment(0)); // copies of the roads
  std::swap(list[0], list[1]);
  // Cancel: the copies go, the project keeps its own.
  { SurfaceEntries discarded = SurfaceEntryCopies(f, geosurf_Road); }
  EXPECT_EQ(f.Alignment(0)->Name(), CString(L"one"));

  // OK with the same current position: no recalculation is reported.
  EXPECT_FALSE(ReplaceSurfaces(f, geosurf_Road, list, 0, ListVisibility::AsEdited));
  ASSERT_EQ(f.NumberOfAlignments(), 2);
  EXPECT_EQ(f.Alignment(0)->Name(), CString(L"two"));
  const CQJ3Surface* first = f.Surface(f.ChildSurfaceIndex(geosurf_Road, 0));
  EXPECT_EQ(first->Id(), secondId);
  EXPECT_EQ(first->Layer(), a);
  EXPECT_EQ(first->Flags(), 0x400);
  EXPECT_EQ(first->CreationTime(), 77u);
  EXPECT_EQ(f.Alignment(1)->Name(), CString(L"one"));

  SurfaceEntries again = SurfaceEntryCopies(f, geosurf_Road);
  // Position -1 leaves no alignment current. That differs from the index 0 held until now, so this
  // time the result is true.
  EXPECT_TRUE(ReplaceSurfaces(f, geosurf_Road, again, -1, ListVisibility::AsEdited));
  EXPECT_EQ(f.CurrentAlignmentIndex(), 0xFFFF);
}

TEST_F(AlignmentCommands, TemplatesEditTheCurrentAlignmentAndReplaceTheLibrary)
{
  f.AddProfile(roadtest::FormationTemplate(L"A"));
  f.AddProfile(roadtest::FormationTemplate(L"B"));
  auto* flat = new CGeoRoad();
  // A horizontal line only, 10 long and without vertical elements, so there is no copy to edit.
  roadtest::RoadBuilder(*flat, 0, 0, 0).Line(10);
  f.AddAlignment(flat, 0xFFFF, 0x100, 0, 0);
  f.SetCurrentAlignmentIndex(0);
  // Without vertical elements only the library is edited.
  EXPECT_EQ(CopyCurrentAlignmentForTemplates(f), nullptr);

  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 100.0);
  f.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  f.SetCurrentAlignmentIndex(1);
  std::unique_ptr<CGeoRoad> copy = CopyCurrentAlignmentForTemplates(f);
  ASSERT_NE(copy, nullptr);
  // Works on the copy; the project's road changes only when the copy is applied. The straight road
  // comes with two template applications, so one remains.
  copy->DeleteNthTemplateApplication(1);
  ApplyEditedAlignment(f, *copy);
  // Applying puts the edited road in the current one's place, and the index stays 1.
  EXPECT_EQ(f.CurrentAlignmentIndex(), 1);
  EXPECT_EQ(f.CurrentAlignment()->NumberTemplateApplications(), 1);

  // An empty road serves as the carrier of the library: the project's profiles become its
  // templates, are edited there and are written back as a whole.
  CGeoRoad scratch;
  CopyTemplateLibrary(f, scratch);
  ASSERT_EQ(scratch.NumberTemplates(), 2);
  scratch.DeleteNthTemplate(0);
  ReplaceTemplateLibrary(f, scratch);
  ASSERT_EQ(f.NumberOfProfiles(), 1);
  CGeoTemplate t;
  ASSERT_TRUE(f.GetNthProfile(0, t));
  // Template A was deleted from the scratch road, so B has moved to position 0 of the library.
  EXPECT_EQ(t.Name(), CString(L"B"));
}

TEST_F(AlignmentCommands, ExportWritesACopyNamedAfterTheFile)
{
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora-align-export";
  // Succeeds as well when the directory is already there, for example after a run that stopped at
  // an ASSERT before the removal at the end.
  std::filesystem::create_directories(dir);
  const std::wstring path = (dir / "Exported.rd3").wstring();
  georoad_Error error{};
  EXPECT_FALSE(ExportCurrentAlignmentRD3(f, path.c_str(), CString(L"Exported"), &error));

  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 100.0);
  road->SetName(CString(L"Original"));
  f.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  f.SetCurrentAlignmentIndex(0);
  ASSERT_TRUE(ExportCurrentAlignmentRD3(f, path.c_str(), CString(L"Exported"), &error));
  // The export name goes to the written copy alone; the project's road keeps its own.
  EXPECT_EQ(f.CurrentAlignment()->Name(), CString(L"Original"));
  CGeoRoad back;
  georoad_Error readError{};
  ASSERT_TRUE(back.Read(path.c_str(), &readError));
  EXPECT_EQ(back.Name(), CString(L"Exported"));
  EXPECT_EQ(back.NumberHorizontalElements(), 1);

  // The directory "missing" is never made, so the file cannot be created and the error has to say
  // so.
  const std::wstring bad = (dir / "missing" / "x.rd3").wstring();
  EXPECT_FALSE(ExportCurrentAlignmentRD3(f, bad.c_str(), CString(L"x"), &error));
  EXPECT_EQ(error, georoad_ErrorCreate);
  std::filesystem::remove_all(dir);
}

} // namespace
