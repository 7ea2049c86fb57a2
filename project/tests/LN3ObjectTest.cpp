// The linework object: layers, vertices with pending bulges, editing, lengths, copies from another
// linework file and from a project, and the remembered file.
#include "project/LN3File.h"

#include "project/QJ3File.h"
#include "project/tests/ProjectTestSupport.h"
#include "project/tests/QJ3TestSupport.h"

#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using project_test::TempFolder;

// Builds a polyline through the public calls, vertex by vertex. Closing comes last, so that a
// bulge on the final vertex is resolved against the chord back to the first; the returned index
// stays usable until polylines are purged.
std::uint16_t AddLine(CLN3File& f, std::uint16_t l, const std::vector<qj3_test::V>& vertices, bool closed = false)
{
  const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
  for (const qj3_test::V& v : vertices)
    f.AddPLineVertex(l, p, geo_nee{v.n, v.e, v.z}, v.bulge);
  if (closed)
    f.ClosePLine(l, p);
  return p;
}

TEST(LN3Object, NewLayerIsVisibleWithUnsetExtentsAndLayersStopAt400)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"A", 4);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(f.LayerState(l), lnfile_LayerVisible);
  EXPECT_EQ(f.MinEasting(l), GEO_UNSET);
  EXPECT_EQ(f.MaxNorthing(l), GEO_UNSET);
  // Layer names are compared with their case: "a" and "A" are two different names.
  EXPECT_EQ(f.NamedLayerIndex(L"a"), lnfile_None);
  EXPECT_EQ(f.NamedLayerIndex(L"A"), 0);
  std::uint16_t index = 0;
  // The index is a second result. For a free name it is the number a new layer would get, here 1;
  // for a name in use it is the layer that holds it, here 0.
  EXPECT_TRUE(f.IsLayerNameUnique(L"a", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(f.IsLayerNameUnique(L"A", index));
  EXPECT_EQ(index, 0);
  // One layer exists already, so 399 more reach the limit of 400. They share one name, which shows
  // that creating a layer does not ask for a unique name.
  for (int i = 1; i < 400; ++i)
    ASSERT_NE(f.CreateNewLayer(L"more", 1), lnfile_None);
  // Cleared so that the check at the end can show that a refused layer leaves the object
  // unmodified.
  f.SetModifiedFlag(0);
  EXPECT_EQ(f.CreateNewLayer(L"401st", 1), lnfile_None);
  EXPECT_EQ(f.NumberOfLayers(), 400);
  EXPECT_EQ(f.IsModified(), 0);
}

TEST(LN3Object, BulgeWaitsForTheNextVertex)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1);
  const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
  // The radius depends on the chord to the next vertex, which does not exist yet, so the bulge is
  // kept as it is until that vertex arrives.
  f.AddPLineVertex(l, p, geo_nee{0, 0, 0}, 0.5);
  // Pending: the angle field holds the bulge, radius 0.
  EXPECT_EQ(f.PLineBulgeRadius(l, p, 0), 0.0);
  EXPECT_EQ(f.PLineBulgeAngle(l, p, 0), 0.5);
  f.AddPLineVertex(l, p, geo_nee{0, 10, 0}, 0.0);
  f.AddPLineVertex(l, p, geo_nee{10, 10, 0}, 0.0);
  const double angle = 4 * std::atan(0.5);
  EXPECT_NEAR(f.PLineBulgeAngle(l, p, 0), 1.8546, 1e-4);
  // The chord is 10 and the sine of half the angle is 0.8, so the radius is 10 / 1.6 = 6.25. A
  // positive bulge gives direction 0, a negative one direction 1.
  EXPECT_NEAR(f.PLineBulgeRadius(l, p, 0), 10 / (2 * std::sin(angle / 2)), 1e-5);
  EXPECT_EQ(f.PLineBulgeDirection(l, p, 0), 0);
  EXPECT_NEAR(f.PLineBulge(l, p, 0), 0.5, 1e-7);
  // A straight segment has a radius of 1e30 rather than 0, because a radius of 0 marks a bulge
  // that is still pending.
  EXPECT_EQ(f.PLineBulgeRadius(l, p, 1), 1e30f);
  EXPECT_EQ(f.PLineBulgeDirection(l, p, 1), 1);
  EXPECT_EQ(f.PLineBulge(l, p, 1), 0.0);
  // A pending bulge on the last vertex is resolved by closing, with the chord to the first.
  const std::uint16_t q = AddLine(f, l, {{0, 0, 0, 0}, {0, 4, 0, 0}, {3, 4, 0, -1.0}});
  // The closing chord from (3, 4) to (0, 0) is 5 long. A bulge of -1 is a half circle, so the
  // angle is pi, the radius 2.5 and the direction 1.
  f.ClosePLine(l, q);
  EXPECT_NEAR(f.PLineBulgeAngle(l, q, 2), std::acos(-1.0), 1e-6);
  EXPECT_NEAR(f.PLineBulgeRadius(l, q, 2), 2.5, 1e-5);
  EXPECT_EQ(f.PLineBulgeDirection(l, q, 2), 1);
}

// Counts and indexes of polylines, labels and vertices are 16 bits, here and in the file: the
// object takes no more than they name, so what it holds is what a write stores and a read gives.
TEST(LN3Object, LayersAndPolylinesTakeNoMoreThanTheirCountsName)
{
  // A polyline of 65535 vertices, the most a project holds, comes over from one.
  CQJ3File project;
  const std::uint16_t source = project.CreateNewLayer(CString(L"Full"), 1, nullptr, nullptr);
  qjfile_VertexList vertices(0xFFFF);
  // The northing repeats the vertex number, so the last vertex can be recognised after the round
  // trip by its value, 65534.
  for (std::size_t v = 0; v < vertices.size(); ++v)
    vertices[v].nez = geo_nee{double(v), double(v % 7), 0.0};
  project.SetPLine(source, project.CreateNewPLine(source, 0, 0, 0), vertices);
  TempFolder dir;
  CLN3File f;
  ASSERT_EQ(f.CopyQJ3PLines(project, nullptr, lnfile_None, lnfile_AllLayers), 1);
  const std::uint16_t l = 0, p = 0;
  ASSERT_EQ(f.PLineVCount(l, p), 0xFFFF);
  // A refused vertex returns 0 and leaves the count as it was; had the 16-bit count gone up by one
  // more, it would have wrapped to 0.
  EXPECT_EQ(f.AddPLineVertex(l, p, geo_nee{1.0, 2.0, 3.0}, 0.0), 0);
  EXPECT_EQ(f.PLineVCount(l, p), 0xFFFF);

  // The second condition ends the loop if a polyline is refused early; without it the count would
  // stop growing and the loop would never finish.
  while (f.NumberOfPLines(l) < 0xFFFF && f.CreateNewPLine(l, 0, 0) != lnfile_None) {
  }
  EXPECT_EQ(f.CreateNewPLine(l, 0, 0), lnfile_None);
  // Copying within a layer adds a polyline too, so it must obey the same limit as creating one.
  EXPECT_EQ(f.CopyPLine(l, p, l), lnfile_None);
  EXPECT_EQ(f.NumberOfPLines(l), 0xFFFF);
  for (int i = 0; i < 0xFFFF; ++i)
    ASSERT_NE(f.AddLabel(l, L"x", geo_nee{0, 0, 0}, 0.0, 1.0, 0, 0), lnfile_None);
  EXPECT_EQ(f.AddLabel(l, L"x", geo_nee{0, 0, 0}, 0.0, 1.0, 0, 0), lnfile_None);
  EXPECT_EQ(f.NumberOfLabels(l), 0xFFFF);

  ASSERT_EQ(f.Write(dir.File("full.ln3"), nullptr), 1);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("full.ln3"), nullptr), 1);
  ASSERT_EQ(back.NumberOfPLines(l), 1); // the others have no vertices and are not stored
  ASSERT_EQ(back.PLineVCount(l, p), 0xFFFF);
  EXPECT_EQ(back.PLineNEZ(l, p, 0xFFFE).north, double(0xFFFE));
  EXPECT_EQ(back.NumberOfLabels(l), 0xFFFF);
}

TEST(LN3Object, SetPLineClosesOnARepeatedFirstPosition)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1);
  const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
  const float half = static_cast<float>(std::acos(-1.0));
  // Here an arc is given by its angle and direction, not by its bulge. The half circle from (0,
  // 10) to (5, 10) has a chord of 5, hence radius 2.5, and its bulge is tan(pi / 4) = 1, positive
  // for direction 0.
  f.SetPLine(l, p,
             {{geo_nee{0, 0, 0}, 0.0f, 1}, {geo_nee{0, 10, 0}, half, 0}, {geo_nee{5, 10, 0}, 0.0f, 1},
              {geo_nee{0.0002, 0.0001, 0}, 0.0f, 1}},
             lnfile_PLColorSet, 42);
  // The fourth position lies about 0.0002 from the first. It is taken as the same point and
  // dropped, and the closed flag takes its place, so three vertices remain.
  EXPECT_EQ(f.PLineVCount(l, p), 3);
  EXPECT_TRUE(f.PLineFlags(l, p) & lnfile_PLClosed);
  EXPECT_EQ(f.PLineColorIdx(l, p), 42);
  EXPECT_NEAR(f.PLineBulge(l, p, 1), 1.0, 1e-6);
  EXPECT_NEAR(f.PLineBulgeRadius(l, p, 1), 2.5, 1e-5);
  EXPECT_EQ(f.IsModified(), 1);
  // Fewer than two vertices change nothing.
  f.SetPLine(l, p, {{geo_nee{1, 1, 1}, 0.0f, 1}}, 0, 0);
  EXPECT_EQ(f.PLineVCount(l, p), 3);
}

TEST(LN3Object, ReverseMovesEachArcToTheOtherEnd)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1);
  // A(arc to B)-B-C
  const std::uint16_t p = AddLine(f, l, {{0, 0, 0, 0.5}, {0, 10, 0, 0}, {10, 10, 0, 0}});
  const double radius = f.PLineBulgeRadius(l, p, 0), angle = f.PLineBulgeAngle(l, p, 0);
  // A selection made by vertex number would mean another point after the reversal, so the
  // selection is expected to be gone afterwards.
  f.SelectVertex(l, p, 1);
  // The result is 0 here and also for the polylines refused at the end of this test, so it does
  // not tell a reversal from a refusal.
  EXPECT_EQ(f.ReversePLine(l, p), 0);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
  EXPECT_EQ(f.PLineNEZ(l, p, 0).north, 10.0); // C
  EXPECT_EQ(f.PLineBulgeRadius(l, p, 0), 1e30f);
  EXPECT_EQ(f.PLineNEZ(l, p, 1).east, 10.0); // B, now the arc to A
  // The arc was stored at A, its start. Travelled backwards it starts at B, so radius and angle
  // move there unchanged while the direction turns from 0 to 1.
  EXPECT_EQ(f.PLineBulgeRadius(l, p, 1), radius);
  EXPECT_EQ(f.PLineBulgeAngle(l, p, 1), angle);
  EXPECT_EQ(f.PLineBulgeDirection(l, p, 1), 1);
  EXPECT_EQ(f.PLineNEZ(l, p, 2).east, 0.0); // A, straight
  EXPECT_EQ(f.PLineBulgeRadius(l, p, 2), 1e30f);
  EXPECT_EQ(f.PLineBulgeDirection(l, p, 2), 1);

  // Closed: the closing arc (from the last vertex to the first) still closes the reversed polyline.
  const std::uint16_t c = AddLine(f, l, {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, -0.3}}, true);
  const double closing = f.PLineBulgeRadius(l, c, 2);
  f.ReversePLine(l, c);
  // The order is now C, B, A. The closing segment runs from A to C, so its arc is kept on the new
  // last vertex, again with the direction turned.
  EXPECT_EQ(f.PLineNEZ(l, c, 2).east, 0.0);
  EXPECT_EQ(f.PLineBulgeRadius(l, c, 2), closing);
  EXPECT_EQ(f.PLineBulgeDirection(l, c, 2), 0);
  EXPECT_EQ(f.PLineBulgeRadius(l, c, 0), 1e30f);
  // Two straight sides of 10 and the closing arc: an angle of about 1.166 at a radius of about
  // 12.85 gives 14.98, so roughly 34.98 in all.
  EXPECT_NEAR(f.PLineLength(l, c), 10 + 10 + geo_arc_angle_to_length(4 * std::atan(0.3), closing), 1e-4);
  // Too short or out of range.
  const std::uint16_t one = AddLine(f, l, {{0, 0, 0, 0}});
  EXPECT_EQ(f.ReversePLine(l, one), 0);
  EXPECT_EQ(f.ReversePLine(l, 99), 0);
}

TEST(LN3Object, LengthsCountTheClosingSegmentOnlyWhenClosed)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1);
  const std::uint16_t p = AddLine(f, l, {{0, 0, 5, 0}, {3, 4, 9, 0}});
  // Lengths are measured in plan: the elevations 5 and 9 do not count, and 3 by 4 gives 5.
  EXPECT_DOUBLE_EQ(f.PLineLength(l, p), 5.0);
  f.ClosePLine(l, p);
  // Two vertices are enough to close a polyline; the way back counts as a second segment of 5.
  EXPECT_DOUBLE_EQ(f.PLineLength(l, p), 10.0);
  EXPECT_DOUBLE_EQ(f.PLineVLength(l, p, 1), 5.0);
  const std::uint16_t arc = AddLine(f, l, {{0, 0, 0, 1.0}, {0, 10, 0, 0}});
  // Bulge 1 over a chord of 10 is a half circle of radius 5, so its length is 5 * pi, about 15.71.
  EXPECT_NEAR(f.PLineLength(l, arc), 5 * std::acos(-1.0), 1e-5);
  EXPECT_EQ(f.PLineLength(l, 77), 0.0);
  f.UnclosePLine(l, p);
  EXPECT_DOUBLE_EQ(f.PLineLength(l, p), 5.0);
}

TEST(LN3Object, DeletingAndPurgingKeepExtentsInStep)
{
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1);
  AddLine(f, l, {{0, 0, 0, 0}, {1, 1, 0, 0}});
  const std::uint16_t far = AddLine(f, l, {{100, 200, 0, 0}, {101, 201, 0, 0}});
  EXPECT_EQ(f.MaxEasting(l), 201.0);
  f.SelectPLine(l, far);
  // Deleting only marks the polyline. It keeps its index and its vertices, so the indexes of the
  // others stay valid until a purge.
  f.DeleteSelectedPLines();
  EXPECT_EQ(f.NumberOfPLines(l), 2);
  EXPECT_EQ(f.NumberOfUndeletedPLines(l), 1);
  EXPECT_EQ(f.PLineBulgeFlags(l, far, 0), lnfile_VxMark2);
  EXPECT_EQ(f.MaxEasting(l), 201.0); // deleted polylines still count
  // Purging removes the marked polylines and works the extents out again, so the largest easting
  // falls from 201 to 1. Indexes taken before it, such as `far`, can no longer be used.
  f.PurgeDeletedPLines();
  EXPECT_EQ(f.NumberOfPLines(l), 1);
  EXPECT_EQ(f.MaxEasting(l), 1.0);
  const std::uint16_t copy = f.CopyPLine(l, 0, l);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(f.CopyPLine(l, 5, l), lnfile_None);
  // Taking a vertex from a polyline of two leaves one with a single vertex; the polyline itself is
  // not removed.
  f.DeletePLineVertex(l, copy, 1);
  EXPECT_EQ(f.PLineVCount(l, copy), 1);
  f.DeleteLayer(l);
  EXPECT_EQ(f.NumberOfLayers(), 0);
}

TEST(LN3Object, AssignmentCopiesLayersAndPolylineSelection)
{
  CLN3File a;
  const std::uint16_t l = a.CreateNewLayer(L"L", 1);
  const std::uint16_t p = AddLine(a, l, {{0, 0, 0, 0.2}, {5, 5, 0, 0}, {9, 1, 0, 0}});
  a.AddLabel(l, L"Text that is longer than thirty-two characters", geo_nee{1, 2, 3}, 0.1, 2.0, 0, 0);
  a.SelectPLine(l, p);
  CLN3File b;
  b = a;
  // The target counts as modified after the assignment, since its content no longer matches what
  // it held before.
  EXPECT_EQ(b.IsModified(), 1);
  EXPECT_EQ(b.PLineVCount(l, p), 3);
  EXPECT_EQ(b.PLineBulge(l, p, 0), a.PLineBulge(l, p, 0));
  EXPECT_EQ(b.TotalNumberSelectedPLines(), 1u);
  // A label keeps the first 32 characters of a longer text. The cut happens without an error, so
  // callers who need the whole text must check its length themselves.
  EXPECT_EQ(std::wstring(b.LabelText(l, 0)).size(), 32u);
  EXPECT_EQ(b.LabelSegmentCount(l, 0), a.LabelSegmentCount(l, 0));
  EXPECT_EQ(a.AddLabel(9, L"x", geo_nee{}, 0, 1, 0, 0), lnfile_None);
}

TEST(LN3Object, RemembersItsFileUnderTheRegistryKey)
{
  TempFolder dir;
  {
    CLN3File f(L"Software\\Velmora\\Test\\Linework");
    EXPECT_EQ(f.NumberOfLayers(), 0);
    f.CreateNewLayer(L"Kept", 3);
    ASSERT_EQ(f.Write(dir.File("kept.ln3"), nullptr), 1);
  }
  // No Read is called here: the constructor finds the remembered path under the key and loads the
  // file itself.
  CLN3File again(L"Software\\Velmora\\Test\\Linework");
  EXPECT_EQ(again.FilePath(), dir.File("kept.ln3"));
  ASSERT_EQ(again.NumberOfLayers(), 1);
  EXPECT_STREQ(again.LayerName(0), L"Kept");
}

// --- Copies from a project and from another linework file ---

class LN3Copy : public ::testing::Test {
protected:
  // Builds the project the copies are taken from: an open polyline with an arc, a deleted one and
  // a closed one on Roads, a single polyline on Other, and a label.
  void SetUp() override
  {
    roads = project.CreateNewLayer(CString(L"Roads"), 5, nullptr, nullptr);
    other = project.CreateNewLayer(CString(L"Other"), 9, nullptr, nullptr);
    // An arc of angle pi/2 (bulge tan(pi/8)) then straight.
    arc = qj3_test::AddPolyline(project, roads, {{0, 0, 1, std::tan(std::acos(-1.0) / 8)}, {10, 10, 2, 0}, {20, 10, 3, 0}});
    gone = qj3_test::AddPolyline(project, roads, {{50, 50, 0, 0}, {60, 60, 0, 0}});
    live = qj3_test::AddPolyline(project, roads, {{-5, -5, 0, 0}, {-6, -6, 0, -0.5}}, true);
    project.PLineSetColorIdx(roads, live, 33);
    // Deleted after `live` was added, so `live` keeps index 2 in the project. A copy that skips
    // the deleted polyline gives it index 1.
    project.DeletePLine(roads, gone);
    qj3_test::AddPolyline(project, other, {{1, 1, 0, 0}, {2, 2, 0, 0}});
    // The project's AddLabel takes the text before the layer and the height before the rotation,
    // the reverse of the linework object in both. The rotation is 0.25 here, as the label test
    // checks.
    project.AddLabel(L"Roads label", roads, geo_nee{3, 4, 5}, 1.5, 0.25, 0, 0);
  }

  CQJ3File project;
  std::uint16_t roads = 0, other = 0, arc = 0, gone = 0, live = 0;
};

TEST_F(LN3Copy, ProjectPolylinesKeepTheirArcsAndTheLivePolylinesOnly)
{
  CLN3File f;
  // A layer of this name is already there, so the copy has to fill it instead of adding a second
  // one. Roads is new and becomes layer 1.
  const std::uint16_t existing = f.CreateNewLayer(L"Other", 1);
  ASSERT_EQ(f.CopyQJ3PLines(project, nullptr, lnfile_None, lnfile_AllLayers), 1);
  EXPECT_EQ(f.IsModified(), 1);
  ASSERT_EQ(f.NumberOfLayers(), 2);
  EXPECT_EQ(f.NumberOfPLines(existing), 1);
  const std::uint16_t l = f.NamedLayerIndex(L"Roads");
  ASSERT_EQ(l, 1);
  EXPECT_EQ(f.LayerColorIdx(l), 5);
  // The deleted polyline stays behind: the arc polyline and the closed one come over.
  ASSERT_EQ(f.NumberOfPLines(l), 2);
  EXPECT_EQ(f.PLineNEZ(l, 1, 0).north, -5.0);
  EXPECT_TRUE(f.PLineFlags(l, 1) & lnfile_PLClosed);
  EXPECT_EQ(f.PLineColorIdx(l, 1), 33);
  EXPECT_TRUE(f.PLineIsColorSet(l, 1));
  // Arcs keep tan(angle / 4) as their bulge; straight segments (2e100 there) become 1e30.
  EXPECT_NEAR(f.PLineBulge(l, 0, 0), std::tan(std::acos(-1.0) / 8), 1e-7);
  // The chord from (0, 0) to (10, 10) is about 14.14, and a quarter circle over it has radius 10.
  // The tolerance covers the step to float32 values.
  EXPECT_NEAR(f.PLineBulgeRadius(l, 0, 0), project.PLineBulgeRadius(roads, arc, 0), 1e-4);
  EXPECT_EQ(f.PLineBulgeRadius(l, 0, 1), 1e30f);
  EXPECT_EQ(f.PLineBulge(l, 0, 1), 0.0);
  EXPECT_EQ(f.PLineBulgeDirection(l, 0, 1), 1);
  EXPECT_NEAR(f.PLineBulge(l, 1, 1), -0.5, 1e-7);
  // The deleted polyline reached an easting of 60, so a maximum of 10 shows that it did not touch
  // the extents either.
  EXPECT_EQ(f.MaxEasting(l), 10.0);

  // One source layer into a given target layer.
  CLN3File g;
  const std::uint16_t target = g.CreateNewLayer(L"Target", 2);
  // With a target given, the source layer's name plays no part: the polyline goes into Target and
  // no layer called Other appears.
  g.CopyQJ3PLines(project, nullptr, target, other);
  EXPECT_EQ(g.NumberOfLayers(), 1);
  EXPECT_EQ(g.NumberOfPLines(target), 1);
}

TEST_F(LN3Copy, SelectedPolylinesAndLabelsCopyIntoNamedLayers)
{
  project.SelectPLine(roads, arc);
  project.SelectLabel(roads, 0);
  CLN3File f;
  f.CopySelectedPLines(project, nullptr);
  // The labels find the Roads layer that the polylines have just created, so there is still one
  // layer after both calls.
  f.CopySelectedLabels(project, nullptr);
  ASSERT_EQ(f.NumberOfLayers(), 1);
  ASSERT_EQ(f.NumberOfPLines(0), 1);
  // The selection chooses what is copied but is not copied itself, unlike an assignment of the
  // whole object, which keeps it.
  EXPECT_FALSE(f.PLineFlags(0, 0) & lnfile_PLSelected);
  EXPECT_EQ(f.PLineBulgeFlags(0, 0, 0) & lnfile_VxSelected, 0);
  ASSERT_EQ(f.NumberOfLabels(0), 1);
  EXPECT_STREQ(f.LabelText(0, 0), L"Roads label");
  EXPECT_EQ(f.LabelSegmentCount(0, 0), project.LabelSegmentCount(roads, 0));
  EXPECT_FLOAT_EQ(static_cast<float>(f.LabelRotation(0, 0)), 0.25f);

  // From another linework file: the selected polylines only, into a layer of the same name.
  CLN3File g;
  // The copy above arrived unselected, so it has to be selected here before it can serve as a
  // source.
  f.SelectPLine(0, 0);
  g.CopySelectedPLines(f, nullptr);
  ASSERT_EQ(g.NumberOfLayers(), 1);
  EXPECT_STREQ(g.LayerName(0), L"Roads");
  EXPECT_EQ(g.PLineVCount(0, 0), 3);
  EXPECT_EQ(g.PLineBulge(0, 0, 0), f.PLineBulge(0, 0, 0));

  CLN3File h;
  h.CopyQJ3Labels(project, nullptr, lnfile_None, lnfile_AllLayers);
  // After both calls the two project layers are present once each: Roads is not added again
  // although it already holds the label.
  h.CopyEmptyLayers(project);
  EXPECT_EQ(h.NumberOfLayers(), 2);
  EXPECT_EQ(h.NumberOfLabels(0), 1);
}

TEST_F(LN3Copy, ACopyThatWouldNeedA401stLayerSkipsItsContent)
{
  // None of the 400 layers is called Roads or Other, so each copy needs a new layer and cannot get
  // one. Its content is left out rather than put into some other layer.
  CLN3File f;
  for (int i = 0; i < 400; ++i)
    f.CreateNewLayer(L"Full", 1);
  f.CopyQJ3PLines(project, nullptr, lnfile_None, lnfile_AllLayers);
  f.CopySelectedLabels(project, nullptr);
  EXPECT_EQ(f.NumberOfLayers(), 400);
  EXPECT_EQ(f.TotalNumberOfPLines(), 0);
}

TEST_F(LN3Copy, ProjectLinesCopiedToLinewokAndBackAgree)
{
  TempFolder dir;
  CLN3File f;
  f.CopyQJ3PLines(project, nullptr, lnfile_None, lnfile_AllLayers);
  ASSERT_EQ(f.Write(dir.File("lines.ln3"), nullptr), 1);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("lines.ln3"), nullptr), 1);
  // The layer is looked up by name because its number in the linework need not match the one in
  // the project. Polyline 0 is the arc polyline in both.
  const std::uint16_t l = back.NamedLayerIndex(L"Roads");
  for (std::uint16_t v = 0; v < 3; ++v) {
    EXPECT_NEAR(back.PLineNEZ(l, 0, v).north, project.PLineNEZ(roads, arc, v).north, 1e-5);
    EXPECT_NEAR(back.PLineBulge(l, 0, v), project.PLineBulge(roads, arc, v), 1e-6);
  }
}

} // namespace
