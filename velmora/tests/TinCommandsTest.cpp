/*
 * Exercises the TIN commands on small hand-made surfaces whose expected counts and extents can be
 * worked out on paper. Many tests build a TIN with MakeTin, run a command on it and then read it
 * back, with LiveTriangles and BreakLines doing the counting that flags and markers require. The
 * generation tests instead select points and polylines in a project and let the TinGeneration
 * fixture triangulate that selection. The import tests move whole TINs into a project and pass a
 * callback that records which name clashes were asked about. Corners are given north first, but
 * the transform and REB calls take east first.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/TinCommands.h"

#include "morvath/Geo7PTrans.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

// A TIN of the given triangles (three (north, east, elevation) corners each), corners shared
// only where identical.
std::unique_ptr<CGeoTIN> MakeTin(const std::vector<geo_nee>& corners, const wchar_t* name = L"T")
{
  // Every three corners make one triangle, so the division drops corners left over from an
  // incomplete triple. A failed creation is reported by EXPECT_TRUE but does not stop the test,
  // which still gets the TIN object.
  auto tin = std::make_unique<CGeoTIN>();
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), nullptr, nullptr,
                                   &error, 0.0));
  tin->SetName(CString(name));
  return tin;
}

// NumberOfTriangles can include triangles that are only flagged as deleted, so tests that delete
// must count through the flag and not rely on that total.
std::uint32_t LiveTriangles(CGeoTIN& tin)
{
  std::uint32_t n = 0;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    n += (tin.NthTriangle(t)->flags & GEOTIN_TRI_DELETED) ? 0 : 1;
  return n;
}

// Goes by the segment's marker, so segments of any other kind in the TIN do not raise the count.
std::uint32_t BreakLines(CGeoTIN& tin)
{
  std::uint32_t n = 0;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    n += tin.NthSegment(s)->marker == geotin_BreakLine ? 1 : 0;
  return n;
}

// The process id in front keeps test processes running at the same time from writing each other's
// files. Nothing is created here, and the caller removes what it writes.
std::filesystem::path TempFile(const std::string& name)
{
  return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}

// Two triangles over a 10 by 10 square. Two of the six corners repeat, so the TIN has 4 points.
// Elevation 4 belongs to the second triangle alone, which lets a test tell from the maximum which
// triangle it got.
const std::vector<geo_nee> kSquare = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 0, 2}, {10, 10, 4}, {0, 10, 3}};

} // namespace

TEST(TinLongSides, HorizontalLengthDecidesAndThirtyIsKept)
{
  // The first triangle's longest edge measures 30 in plan and 30.5 in space; the second's 30.01.
  const double rise = std::sqrt(30.5 * 30.5 - 30.0 * 30.0);
  // The rise is √(930.25 - 900) = 5.5. The remaining sides of both triangles are about 25 long, so
  // only the 30 and 30.01 edges can decide, and a length taken in space would wrongly delete the
  // first triangle too.
  auto tin = MakeTin({{0, 0, 0}, {30, 0, rise}, {15, 20, 0}, {100, 0, 0}, {130.01, 0, 0}, {115, 20, 0}});
  ASSERT_EQ(LiveTriangles(*tin), 2u);
  DeleteTrianglesWithLongSides(*tin, 30.0);
  ASSERT_EQ(LiveTriangles(*tin), 1u);
  for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t)
    if (!(tin->NthTriangle(t)->flags & GEOTIN_TRI_DELETED)) {
      // The first triangle lies between north 0 and 30 and the second starts at 100, so a corner
      // below 50 proves that the right one survived.
      EXPECT_LT(tin->NthPoint(tin->NthTriangle(t)->point[0])->nee.north, 50.0);
    }
}

TEST(TinConsolidate, MergesCornersCloseInPlanWhateverTheirElevation)
{
  // The second triangle's corner lies 0.03 from the first's in plan and 5 above it.
  const std::vector<geo_nee> corners = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10.03, 0, 5}, {10, 10, 0}, {0, 10, 0}};
  // Six corners with (0, 10, 0) given twice make 5 points. The 0.03 gap exceeds the tolerance of
  // 0.02, so this run must change nothing.
  auto loose = MakeTin(corners, L"Ground");
  EXPECT_EQ(loose->NumberOfPoints(), 5u);
  ASSERT_TRUE(ConsolidateTinPoints(*loose, 0.02, nullptr));
  EXPECT_EQ(loose->NumberOfPoints(), 5u);

  auto tin = MakeTin(corners, L"Ground");
  // Now 0.03 is within 0.05 and the two corners become one, while both triangles keep three
  // distinct corners and stay. The result must also still carry its name.
  ASSERT_TRUE(ConsolidateTinPoints(*tin, 0.05, nullptr));
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  EXPECT_EQ(LiveTriangles(*tin), 2u);
  EXPECT_STREQ(tin->Name().GetString(), L"Ground");
  for (std::uint32_t p = 0; p < tin->NumberOfPoints(); ++p)
    EXPECT_DOUBLE_EQ(tin->NthPoint(p)->nee.elev, 0.0); // the kept point keeps its own elevation
}

TEST(TinConsolidate, CollapsedTrianglesAreDropped)
{
  // The second triangle has a side of 0.01, below the tolerance of 0.05. Merging its ends leaves
  // only two distinct corners, hence no triangle.
  auto tin = MakeTin({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}, {20.01, 0, 0}, {20, 10, 0}});
  ASSERT_TRUE(ConsolidateTinPoints(*tin, 0.05, nullptr));
  EXPECT_EQ(LiveTriangles(*tin), 1u);
}

TEST(TinFromTriangles, TakesOnlyTheSelectedTriangles)
{
  auto tin = MakeTin(kSquare);
  geotin_Error error = geotin_NoError;
  // An empty selection gives null, not an empty TIN and not the whole surface.
  EXPECT_EQ(TinFromSelectedTriangles(*tin, &error), nullptr);
  // Triangle 1 has the corners at elevations 2, 4 and 3, so the part holds 3 of the 4 points and
  // its maximum is 4.
  tin->SelectedTriangles().push_back(1);
  auto part = TinFromSelectedTriangles(*tin, &error);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->NumberOfTriangles(), 1u);
  EXPECT_EQ(part->NumberOfPoints(), 3u);
  EXPECT_DOUBLE_EQ(part->MaxElevation(), 4.0);
}

TEST(TinFromTriangles, SelectedTrianglesDeletedSinceAreLeftOut)
{
  // Both triangles selected, then the long one deleted by its sides: the selection still lists it.
  auto tin = MakeTin({{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {100, 0, 7}, {140, 0, 7}, {120, 10, 7}});
  tin->SelectedTriangles().push_back(0);
  tin->SelectedTriangles().push_back(1);
  // The second triangle's side of 40 is over the limit, while the first's longest is about 11.2.
  // Indices in the selection are not cleaned up by the deletion, so the extraction itself has to
  // look at the deleted flag.
  DeleteTrianglesWithLongSides(*tin, 30.0);
  ASSERT_EQ(LiveTriangles(*tin), 1u);
  geotin_Error error = geotin_NoError;
  auto part = TinFromSelectedTriangles(*tin, &error);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->NumberOfTriangles(), 1u);
  // The deleted triangle lies at elevation 7, so a maximum of 0 shows that none of its points came
  // along.
  EXPECT_DOUBLE_EQ(part->MaxElevation(), 0.0);

  tin->SelectedTriangles().clear();
  tin->SelectedTriangles().push_back(1);
  EXPECT_EQ(TinFromSelectedTriangles(*tin, &error), nullptr) << "only a deleted triangle is selected";
}

TEST(TinArcSpacing, HalfChordOfACentimetreSagitta)
{
  // Half the chord at sagitta s is √(2rs - s²). With r = 10 and s = 0.01 this is √(0.2 - 0.0001) =
  // √0.1999, about 0.4471.
  EXPECT_NEAR(ArcPointSpacing(10.0), std::sqrt(0.1999), 1e-12);
  EXPECT_NEAR(ArcPointSpacing(10.0), 0.4471, 1e-4);
  // At r = 0.004 the term under the root is 0.00008 - 0.0001, below zero, and at 0.005 it is
  // exactly zero. Both must give 0 and not a NaN.
  EXPECT_EQ(ArcPointSpacing(0.004), 0.0);
  EXPECT_EQ(ArcPointSpacing(0.005), 0.0);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty project
// holding one layer, and no selection carries over.
struct TinGeneration : ::testing::Test {
  TinGeneration() { layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr); }
  // Triangulates whatever the test has selected in the project, so selecting must come first. The
  // error code is discarded; a failure shows only as a null TIN.
  std::unique_ptr<CGeoTIN> Generate()
  {
    geotin_Error error = geotin_NoError;
    return TinFromSelectedPointsAndLinework(project, 0x40, 0.0, 0.0, &error);
  }
  CQJ3File project;
  std::uint16_t layer = 0;
};

TEST_F(TinGeneration, BulgedSegmentOfRadiusTenGetsAPointEveryHalfChord)
{
  // A half circle of radius 10 from (0, 0) to (0, 20): length 10π holds 70 steps of √0.1999.
  const std::uint16_t pl = qj3_test::AddPolyline(project, layer, {{0, 0, 5, 1.0}, {0, 20, 5, 0.0}});
  project.SelectPLine(layer, pl);
  auto tin = Generate();
  ASSERT_NE(tin, nullptr);
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle. Its length
  // 31.416 over 0.4471 is 70.3, which gives 70 points between the 2 ends: 72 points joined by 71
  // break lines.
  EXPECT_EQ(tin->NumberOfPoints(), 72u);
  EXPECT_EQ(BreakLines(*tin), 71u);
  EXPECT_GT(tin->NumberOfTriangles(), 0u);
}

TEST_F(TinGeneration, ShortArcAndOpenEndBulgeAddNoPoints)
{
  // The first segment's arc (radius 10, length 0.4) is shorter than its spacing; the last
  // vertex's bulge of an open polyline is ignored.
  const std::uint16_t pl = qj3_test::AddPolyline(project, layer, {{0, 0, 0, 0.01}, {0, 0.4, 0, 0.0}, {5, 0, 0, 1.0}});
  project.SelectPLine(layer, pl);
  auto tin = Generate();
  ASSERT_NE(tin, nullptr);
  // Bulge 0.01 over a chord of 0.4 gives a radius of 0.4 · 1.0001 / 0.04, about 10, whose spacing
  // of 0.4471 is longer than the arc. Only the 3 vertices remain, joined by 2 break lines.
  EXPECT_EQ(tin->NumberOfPoints(), 3u);
  EXPECT_EQ(BreakLines(*tin), 2u);
}

TEST_F(TinGeneration, ClosedPolylineGetsItsClosingEdgeAndSharedPointsAreOne)
{
  qj3_test::AddGridPoint(project, layer, 0.000001, 0.0, 9.0); // within 0.00001 of a vertex
  qj3_test::AddGridPoint(project, layer, 5.0, 5.0, 9.0);
  project.SelectPoint(layer, 0, qjfile_MainSelection);
  project.SelectPoint(layer, 1, qjfile_MainSelection);
  const std::uint16_t pl = qj3_test::AddPolyline(project, layer, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}, true);
  project.SelectPLine(layer, pl);
  auto tin = Generate();
  ASSERT_NE(tin, nullptr);
  // Three vertices and two grid points make 4 points because the first grid point falls together
  // with the vertex at the origin.
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  // Two drawn edges and the closing one. The grid point (5, 5) lies on the closing edge in plan,
  // yet that edge still counts once.
  EXPECT_EQ(BreakLines(*tin), 3u);
}

TEST_F(TinGeneration, TooFewPointsFail)
{
  // A single point spans no triangle, so the generation must give null.
  qj3_test::AddGridPoint(project, layer, 0, 0, 0);
  project.SelectPoint(layer, 0, qjfile_MainSelection);
  EXPECT_EQ(Generate(), nullptr);
}

TEST(TinImport, NameClashesAskAndTheLastTinBecomesCurrent)
{
  const auto ground = TempFile("ground.tn3"), lower = TempFile("lower.tn3"), other = TempFile("other.tn3");
  geotin_Error error = geotin_NoError;
  // The name passed here is the one the import compares, not the TIN's own "T" and not the file
  // name: lower.tn3 holds "ground", which differs from "Ground" only in case.
  ASSERT_TRUE(ExportTinToFile(*MakeTin(kSquare), ground.wstring().c_str(), CString(L"Ground"), &error));
  ASSERT_TRUE(ExportTinToFile(*MakeTin(kSquare), lower.wstring().c_str(), CString(L"ground"), &error));
  ASSERT_TRUE(ExportTinToFile(*MakeTin(kSquare), other.wstring().c_str(), CString(L"Other"), &error));

  CQJ3File project;
  // The existing "Ground" has one triangle and the file's has two, so the triangle count tells
  // later whether it was overwritten.
  project.AddTin(MakeTin({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, L"Ground").release(), 0xFFFF, 0x100, 0, 0);
  project.AddTin(MakeTin(kSquare, L"Last").release(), 0xFFFF, 0x100, 0, 0);
  // Starting from 0 makes the move of the current index to the last TIN visible.
  project.SetCurrentTinIndex(0);

  std::vector<CString> asked;
  // Makes a callback that notes the name it is asked about and always gives the same answer. The
  // answer is captured by value because the parameter is gone by the time the import calls back.
  auto answer = [&](NameClashAnswer a) {
    return [&asked, a](const CString& name) {
      asked.push_back(name);
      return a;
    };
  };
  // "ground" is no clash with "Ground"; "Ground" is, and is overwritten in place.
  EXPECT_EQ(ImportTinFiles(project, {CString(lower.wstring().c_str()), CString(ground.wstring().c_str())}, &error,
                           answer(NameClashAnswer::Overwrite)),
            2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_STREQ(asked[0].GetString(), L"Ground");
  ASSERT_EQ(project.NumberOfTins(), 3u);
  EXPECT_EQ(project.Tin(0)->NumberOfTriangles(), 2u);
  // "ground" was appended at index 2, then "Ground" went into slot 0. Current is the last TIN of
  // the project, not the last one read.
  EXPECT_EQ(project.CurrentTinIndex(), 2u);

  // Stop drops the clashing file and the files after it.
  EXPECT_EQ(ImportTinFiles(project, {CString(ground.wstring().c_str()), CString(other.wstring().c_str())}, &error,
                           answer(NameClashAnswer::Stop)),
            0);
  EXPECT_EQ(project.NumberOfTins(), 3u);
  // Skip goes on with the next file, and so does an unreadable file (here the one after it is
  // skipped in turn).
  EXPECT_EQ(ImportTinFiles(project,
                           {CString(ground.wstring().c_str()), CString(other.wstring().c_str()), CString(L"/nonexistent/x.tn3"),
                            CString(lower.wstring().c_str())},
                           &error, answer(NameClashAnswer::Skip)),
            1);
  // Only "Other" is added: "Ground" is skipped, the missing file is passed over, and "ground" now
  // clashes with the TIN from the first import.
  EXPECT_EQ(project.NumberOfTins(), 4u);
  EXPECT_STREQ(project.CurrentTin()->Name().GetString(), L"Other");
  for (const auto& p : {ground, lower, other})
    std::filesystem::remove(p);
}

TEST(TinTransforms, ShiftAndScaleEveryPoint)
{
  auto tin = MakeTin(kSquare);
  CGeo7PTrans shift;
  SetTranslation(shift, 100.0, 200.0, 1.0); // east, north, elevation
  TransformTin(*tin, shift);
  EXPECT_DOUBLE_EQ(tin->MinNorthing(), 200.0);
  EXPECT_DOUBLE_EQ(tin->MinEasting(), 100.0);
  EXPECT_DOUBLE_EQ(tin->MaxElevation(), 5.0);
  CGeo7PTrans scale;
  SetUniformScale(scale, 2.0);
  TransformTin(*tin, scale);
  // The scale works from the origin on the already shifted values: (10 + 200) · 2 = 420 in north
  // and (4 + 1) · 2 = 10 in elevation.
  EXPECT_DOUBLE_EQ(tin->MaxNorthing(), 420.0);
  EXPECT_DOUBLE_EQ(tin->MaxElevation(), 10.0);
}

TEST(TinRules, MenuStatesFollowTheCurrentTin)
{
  CQJ3File project;
  EXPECT_FALSE(HasCurrentTin(project));
  EXPECT_FALSE(CurrentTinHasTriangles(project));
  EXPECT_FALSE(HasSelectedPointsOrLinework(project));
  // An empty TIN separates the two rules: it counts as a current TIN but has no triangles.
  project.AddTin(new CGeoTIN, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  EXPECT_TRUE(HasCurrentTin(project));
  EXPECT_FALSE(CurrentTinHasTriangles(project));
  // No index is set afterwards, so the next check passes only if AddCurrentTin itself makes the
  // new TIN current.
  AddCurrentTin(project, MakeTin(kSquare).release());
  EXPECT_TRUE(CurrentTinHasTriangles(project));
  EXPECT_FALSE(CurrentTinHasSelectedTriangles(project));
  project.CurrentTin()->SelectedTriangles().push_back(0);
  EXPECT_TRUE(CurrentTinHasSelectedTriangles(project));
}

TEST(TinFromReb, NamesJoinPointsAndUnknownNamesAreDropped)
{
  RebTinBuilder reb;
  reb.AddPoint(CString(L"A"), 0, 0, 1);  // east, north, elevation
  reb.AddPoint(CString(L"B"), 10, 0, 2);
  reb.AddPoint(CString(L"C"), 0, 10, 3);
  reb.AddPoint(CString(L"C"), 0, 20, 4); // a repeated name stands for the later point
  reb.AddTriangle(CString(L"A"), CString(L"B"), CString(L"C"));
  reb.AddTriangle(CString(L"A"), CString(L"B"), CString(L"X"));
  reb.AddBreakLine(CString(L"A"), CString(L"C"));
  reb.AddBreakLine(CString(L"A"), CString(L"Y"));
  EXPECT_EQ(reb.TriangleCount(), 1u);
  EXPECT_EQ(reb.BreakLineCount(), 1u);
  geotin_Error error = geotin_NoError;
  auto tin = reb.Build(CString(L"site"), &error);
  ASSERT_NE(tin, nullptr);
  EXPECT_STREQ(tin->Name().GetString(), L"site");
  // The first "C" stays as a point of its own although its name now leads to the later one, so
  // there are 4 points and not 3.
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  ASSERT_EQ(tin->NumberOfTriangles(), 1u);
  EXPECT_DOUBLE_EQ(tin->MaxNorthing(), 20.0);
  // Points keep the order they were added in, so index 1 is "B".
  EXPECT_DOUBLE_EQ(tin->NthPoint(1)->nee.east, 10.0);
}

// Records naming a point the file does not hold are counted; points without a triangle are no TIN.
TEST(TinFromReb, DroppedRecordsAreCountedAndATinWithoutTrianglesIsNone)
{
  const struct {
    const char* what;
    std::vector<std::array<const wchar_t*, 3>> triangles;
    std::vector<std::array<const wchar_t*, 2>> breakLines;
    // Triangles and break lines share one count: the third case loses two triangles and one break
    // line, which makes 3. A record with a single unknown name is dropped whole.
    std::size_t dropped;
    // The last case drops nothing and still builds no TIN, so a zero dropped count does not mean
    // that Build succeeds.
    bool built;
  } cases[] = {
      {"all known", {{L"A", L"B", L"C"}}, {{L"A", L"C"}}, 0, true},
      {"one triangle unknown", {{L"A", L"B", L"C"}, {L"A", L"B", L"X"}}, {}, 1, true},
      {"every triangle unknown", {{L"A", L"B", L"X"}, {L"Y", L"B", L"C"}}, {{L"A", L"Z"}}, 3, false},
      {"no triangle at all", {}, {{L"A", L"B"}}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RebTinBuilder reb;
    reb.AddPoint(CString(L"A"), 0, 0, 1);
    reb.AddPoint(CString(L"B"), 10, 0, 2);
    reb.AddPoint(CString(L"C"), 0, 10, 3);
    for (const auto& t : c.triangles)
      reb.AddTriangle(CString(t[0]), CString(t[1]), CString(t[2]));
    for (const auto& b : c.breakLines)
      reb.AddBreakLine(CString(b[0]), CString(b[1]));
    EXPECT_EQ(reb.DroppedCount(), c.dropped);
    geotin_Error error = geotin_NoError;
    auto tin = reb.Build(CString(L"site"), &error);
    EXPECT_EQ(tin != nullptr, c.built);
    if (tin) {
      EXPECT_GT(tin->NumberOfTriangles(), 0u);
    }
  }
}

TEST(TinFromDrawing, NewTinsAreAddedAndTheFirstBecomesCurrent)
{
  CQJ3File project;
  AddCurrentTin(project, MakeTin({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, L"Ground").release());
  CQJ3File drawing;
  drawing.AddTin(MakeTin(kSquare, L"GROUND").release(), 0xFFFF, 0x100, 0, 0);
  drawing.AddTin(MakeTin(kSquare, L"Kerbs").release(), 0xFFFF, 0x100, 0, 0);

  std::vector<TinReplacement> asked;
  // The result counts replaced and added TINs together, here "GROUND" and "Kerbs". Only the
  // replacement is put to the callback.
  const int taken = ImportDrawingTins(project, drawing, [&](const TinReplacement& r) {
    asked.push_back(r);
    return true;
  });
  EXPECT_EQ(taken, 2);
  ASSERT_EQ(asked.size(), 1u); // names match without case
  EXPECT_EQ(asked[0].existingTriangles, 1u);
  EXPECT_EQ(asked[0].existingPoints, 3u);
  EXPECT_EQ(asked[0].importedTriangles, 2u);
  EXPECT_EQ(asked[0].importedPoints, 4u);
  ASSERT_EQ(project.NumberOfTins(), 2u);
  EXPECT_EQ(project.Tin(0)->NumberOfTriangles(), 2u); // replaced in place
  EXPECT_STREQ(project.CurrentTin()->Name().GetString(), L"Kerbs");
  EXPECT_EQ(drawing.NumberOfTins(), 2u); // the drawing keeps its own TINs
}

TEST(TinFromDrawing, OnlyReplacedTinsLeaveTheCurrentTinAlone)
{
  CQJ3File project;
  AddCurrentTin(project, MakeTin(kSquare, L"a").release());
  AddCurrentTin(project, MakeTin(kSquare, L"b").release());
  // AddCurrentTin left "b" current, so the index is set back to a TIN that the import does not
  // touch.
  project.SetCurrentTinIndex(0);
  CQJ3File drawing;
  drawing.AddTin(MakeTin(kSquare, L"B").release(), 0xFFFF, 0x100, 0, 0);
  // Refusing takes nothing and leaves the drawing usable for the second call. Accepting replaces
  // "b" at index 1, and since no TIN is added, the current index stays at 0.
  EXPECT_EQ(ImportDrawingTins(project, drawing, [](const TinReplacement&) { return false; }), 0);
  EXPECT_EQ(ImportDrawingTins(project, drawing, [](const TinReplacement&) { return true; }), 1);
  EXPECT_EQ(project.NumberOfTins(), 2u);
  EXPECT_EQ(project.CurrentTinIndex(), 0u);
}

TEST(TinDisplay, FiveSwitchesMapToTheirPlanFlagBits)
{
  const std::uint32_t start = 0x1820970B; // the document's default plan flags
  // In the start value 0x200000 is set while 0x100000 and 0x2000000 are clear, hence edges on,
  // contours and boundaries off.
  TinDisplayOptions options = TinDisplayOptionsOf(start, 0.3048);
  EXPECT_FALSE(options.showContours);
  EXPECT_TRUE(options.showEdges);
  EXPECT_FALSE(options.showElevations);
  EXPECT_FALSE(options.useColors);
  EXPECT_FALSE(options.showBoundaries);
  options.showContours = true;
  options.showEdges = false;
  options.showBoundaries = true;
  options.contourInterval = 0.5;
  std::uint32_t flags = start;
  double interval = 0.3048;
  // Flags and interval are both changed in place, so they must hold the present values beforehand.
  ApplyTinDisplayOptions(options, flags, interval);
  // Works out to 0x1A10970B: contours and boundaries come on, edges go off, and every other bit
  // stays as it was.
  EXPECT_EQ(flags, (start | 0x100000u | 0x2000000u) & ~0x200000u);
  EXPECT_DOUBLE_EQ(interval, 0.5);
}
