// Selection sets, labels, regions, quick codes, drill patterns, profiles and alignments drawn
// from linework.
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qj3_test;

namespace {

// Builds a calibration point used for both horizontal and vertical control. The projected and
// alternate coordinates and both residuals are GEO_UNSET rather than zero, because zero would read
// as a real value.
morvath_CalibrationPoint ControlPoint(const wchar_t* name, double n, double e)
{
  morvath_CalibrationPoint p{};
  // wcsncpy writes a terminator only for names shorter than 32 characters, so callers must keep
  // names short.
  std::wcsncpy(p.name, name, 32);
  p.local = geo_nee{n, e, 0};
  // The geographic position follows the grid offsets, so points with different n or e get
  // different positions: n = 100 moves the first angle from 0.9 to 0.90001.
  p.wgs84 = geo_llh{0.9 + n * 1e-7, 0.1 + e * 1e-7, 50};
  p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.alternate = p.projected;
  p.hResidual = p.vResidual = GEO_UNSET;
  p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL;
  return p;
}

// Adds points named C0, C1 and so on. Northing grows by 100 each time while easting cycles through
// 0, 50 and 100, so the points do not all lie on one line; C3, for example, is at 300, 0. Tests
// rely on the name matching the index the point had when added.
void AddControlPoints(CQJ3File& f, int count)
{
  for (int i = 0; i < count; ++i) {
    morvath_CalibrationPoint p = ControlPoint((L"C" + std::to_wstring(i)).c_str(), 100.0 * i, 50.0 * (i % 3));
    morvath_Error error{};
    f.Transformation().AddPoint(&p, &error);
  }
}

} // namespace

// A point holds its own mark for each selection set plus one for the main selection, and each set
// also keeps a list. The test checks that marks and lists change together, set by set.
TEST(QJ3Selection, PointsCarryOneMarkPerSet)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    AddGridPoint(f, l, i, i, 0);
  f.SelectPoint(l, 0, qjfile_SelectionSet1);
  f.SelectPoint(l, 0, qjfile_MainSelection);
  // Selecting the same point again must not list it twice, so the main total below stays at 1.
  f.SelectPoint(l, 0, qjfile_MainSelection);
  EXPECT_EQ(f.PointFlags(l, 0) & (qjfile_PtSet1 | qjfile_PtSelected), qjfile_PtSet1 | qjfile_PtSelected);
  EXPECT_EQ(f.Selection(qjfile_SelectionSet1)->points.GetSize(), 1);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_TRUE(f.PointIsSelected(l, 0, qjfile_SelectionSet1));
  EXPECT_FALSE(f.PointIsSelected(l, 0, qjfile_SelectionSet2));
  // Clearing set 1 must leave the main mark alone, although both marks sit in the same flag word.
  f.ClearPointSelection(qjfile_AllLayers, qjfile_SelectionSet1);
  EXPECT_FALSE(f.PointIsSelected(l, 0, qjfile_SelectionSet1));
  EXPECT_TRUE(f.PointIsSelected(l, 0, qjfile_MainSelection));
  // Deleting set 0's points keeps their set mark but takes the main mark.
  f.SelectPoint(l, 1, qjfile_SelectionSet0);
  f.SelectPoint(l, 1, qjfile_MainSelection);
  // The set passed here decides which points are deleted, not the main selection. Point 1 is in
  // both, which shows what happens to each mark.
  f.DeleteSelectedPoints(qjfile_SelectionSet0);
  EXPECT_EQ(f.PointFlags(l, 1) & (qjfile_PtSet0 | qjfile_PtSelected | qjfile_PtDeleted),
            qjfile_PtSet0 | qjfile_PtDeleted);
  // The list is emptied even though the deleted point still carries the mark of set 0.
  EXPECT_EQ(f.Selection(qjfile_SelectionSet0)->points.GetSize(), 0);
  EXPECT_EQ(CheckSortedList(f), "");
}

// A point taken out of its layer (deleted and purged, as an edit that moves it to another layer
// does) moves the points behind it down; the selected points stay selected, so a delete of the
// selection afterwards deletes those points and no others, in every set.
TEST(QJ3Selection, APurgeKeepsTheSelectionOnItsPoints)
{
  // One arrangement of selected points around a purged one. Both fields hold indices as they are
  // before the purge, among six points named P0 to P5.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> selected;
    std::uint32_t purged;
  };
  // In the first case P2 and P4 are selected and P0 is purged, so they move to indices 1 and 3. A
  // selection still holding 2 and 4 would delete P3 and P5 instead.
  const Case cases[] = {
      {"apart, the purged point before both", {2, 4}, 0},
      {"apart, the purged point between them", {1, 4}, 3},
      {"side by side, the purged point before them", {2, 3}, 1},
      {"with the last point", {3, 5}, 2},
      {"the purged point selected itself", {1, 3, 5}, 3},
  };
  for (const qjfile_eSelectionSet set : {qjfile_MainSelection, qjfile_SelectionSet1}) {
    for (const Case& c : cases) {
      // The trace names the case and the set, since the assertions inside the loops are the same
      // for each combination.
      SCOPED_TRACE(testing::Message() << c.what << (set == qjfile_MainSelection ? ", main set" : ", set 1"));
      CQJ3File f;
      const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
      for (int i = 0; i < 6; ++i)
        AddGridPoint(f, l, i, i, 0, (L"P" + std::to_wstring(i)).c_str());
      for (const std::uint32_t p : c.selected)
        f.SelectPoint(l, p, set);
      // Deleting only marks the point; the purge that follows removes it and shifts the indices,
      // which is the step under test.
      f.DeletePoint(l, c.purged);
      f.PurgeDeletedPoints(nullptr);
      // Survivors are the points neither purged nor selected. They are compared by name because
      // indices no longer identify them: with {1, 3, 5} selected and 3 purged, P0, P2 and P4
      // remain.
      std::set<std::wstring> expected;
      for (std::uint32_t p = 0; p < 6; ++p)
        if (p != c.purged && std::find(c.selected.begin(), c.selected.end(), p) == c.selected.end())
          expected.insert(L"P" + std::to_wstring(p));
      f.DeleteSelectedPoints(set);
      f.PurgeDeletedPoints(nullptr);
      std::set<std::wstring> kept;
      for (std::uint32_t p = 0; p < f.NumberOfPoints(l, 1); ++p) {
        kept.insert(f.PointName(l, p));
        EXPECT_FALSE(f.PointIsSelected(l, p, set))
            << CStringA(f.PointName(l, p)).GetString() << " left marked";
      }
      EXPECT_EQ(kept, expected);
      EXPECT_EQ(f.Selection(set)->points.GetSize(), 0);
      EXPECT_EQ(CheckSortedList(f), "");
    }
  }
}

// Selecting vertices one by one also selects the polyline they belong to, but a vertex that starts
// no segment does not trigger this.
TEST(QJ3Selection, VerticesSelectTheirPolyline)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}});
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}});
  // These open polylines have vertices 0 to 2 and two segments, so vertex 2 starts none.
  f.SelectPLineVertex(l, 1, 2, false);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u) << "the last vertex does not count";
  // With true the segment starting at the vertex is selected too, which is why two flags are
  // expected on vertex 0 below.
  f.SelectPLineVertex(l, 0, 0, true);
  f.SelectPLineVertex(l, 0, 1, false);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(f.PLineVertexFlags(l, 0, 0), qjfile_VxSelected | qjfile_VxSegSelected);
  f.DeselectPLine(l, 0);
  EXPECT_EQ(f.PLineVertexFlags(l, 0, 0), 0);
  // The three entries are vertex 2 of polyline 1 and vertices 0 and 1 of polyline 0. Deselecting
  // the polyline clears the vertex flags without shortening this list.
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 3u) << "vertex entries stay";
  f.SetPLineVertexFlag(l, 1, 1, qjfile_VxMark8);
  // The second mark replaces the first instead of being combined with it, so only mark 4 is left.
  f.SetPLineVertexFlag(l, 1, 1, qjfile_VxMark4);
  EXPECT_EQ(f.PLineVertexFlags(l, 1, 1), qjfile_VxMark4);
  f.DeselectPLineVertex(l, 1, 2);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 2u);
}

TEST(QJ3Selection, SelectingAllVisibleSkipsDeletedAndHidden)
{
  CQJ3File f;
  const std::uint16_t shown = f.CreateNewLayer(CString(L"S"), 1, nullptr, nullptr);
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"H"), 1, nullptr, nullptr);
  // A state of 0 takes away the visible flag, so nothing on this layer may be picked up by the
  // calls that select everything visible.
  f.SetLayerState(hidden, 0);
  // Both layers get the same contents, with index 1 of each kind deleted. Two points and two
  // polylines therefore qualify on the shown layer and none on the hidden one.
  for (std::uint16_t l : {shown, hidden}) {
    for (int i = 0; i < 3; ++i) {
      AddGridPoint(f, l, i, i, 0);
      AddPolyline(f, l, {{0, 0, 0, 0}, {1, double(i), 0, 0}});
    }
    f.DeletePoint(l, 1);
    f.DeletePLine(l, 1);
  }
  f.SelectPLine(hidden, 0);
  f.SelectAllVisiblePLines(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 2u);
  EXPECT_EQ(f.PLineFlags(hidden, 0) & qjfile_PLSelected, 0) << "the earlier selection was cleared";
  // Selecting the visible points replaces the whole main selection, so the polylines selected just
  // before drop out.
  f.SelectAllVisiblePoints(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 2u);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  // The list holds the original indices 0 and 2: the deleted point is skipped but still occupies
  // index 1 until a purge.
  const CQJ3SelectionSet* main = f.Selection(qjfile_MainSelection);
  EXPECT_EQ(main->points[0], 0u);
  EXPECT_EQ(main->points[1], 2u);
  // A set number outside the known range gives a null pointer, so callers with an unchecked number
  // must test the result.
  EXPECT_EQ(f.Selection(static_cast<qjfile_eSelectionSet>(7)), nullptr);
}

TEST(QJ3Selection, ClearingALayerKeepsTheControlPointList)
{
  CQJ3File f;
  AddControlPoints(f, 3);
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddGridPoint(f, l, i, i, 0);
    f.AddLabel(L"X", l, geo_nee{double(i), 0, 0}, 1, 0, 0, 0);
  }
  f.SelectAllVisible(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 4u);
  EXPECT_EQ(f.TotalNumberSelectedLabels(), 4u);
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 3u);
  // Layer 3 is the last of the four created, so one point and one label leave the selection.
  // Control points belong to no layer and must not be touched by a clear limited to one.
  f.ClearSelection(3, qjfile_MainSelection);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 3u);
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 3u);
  // The transformation counts selected points itself, and its count has to agree with the list
  // kept in the selection set.
  EXPECT_EQ(f.Transformation().NumberOfSelectedPoints(), 3);
  EXPECT_EQ(f.LabelFlags(3, 0) & qjfile_LbSelected, 0);
}

// Deleting a layer clears the selection of that layer only: the control points, on no layer,
// stay selected as they show. They were unmarked but kept listed, so they showed unselected
// while a cut offered to delete them, a pick listed one twice and an unpick left them listed,
// and the delete of the selected control points then took points nobody had left selected.
TEST(QJ3Selection, DeletingALayerLeavesTheControlPointsSelectedAsTheyShow)
{
  CQJ3File f;
  AddControlPoints(f, 4);
  for (int i = 0; i < 2; ++i) {
    const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddGridPoint(f, l, i, i, 0);
  }
  f.SelectAllVisible(nullptr);
  ASSERT_EQ(f.TotalNumberSelectedControlPoints(), 4u);
  // Layer 0 held one of the two selected grid points, so one remains in the selection.
  f.DeleteLayer(0);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(f.Transformation().NthPoint(i)->flags & CALPT_SELECTED, 0u) << i;
  // Point 1 is still selected, so picking it again must leave the total at 4.
  f.SelectControlPoint(1);
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 4u);
  // The user unpicks three of them; the delete takes the one left selected.
  for (int i : {0, 1, 2})
    f.DeselectControlPoint(i);
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 1u);
  // Only C3 is still selected, so the remaining three are C0 to C2 at their old indices.
  f.DeleteSelectedControlPoints();
  ASSERT_EQ(f.Transformation().NumberOfPoints(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(f.Transformation().NthPoint(i)->name, (L"C" + std::to_wstring(i)).c_str());
}

TEST(QJ3Selection, ControlPointsAreDeletedFromTheHighestDown)
{
  CQJ3File f;
  AddControlPoints(f, 8);
  // The picks are deliberately out of order. Deleting in list order would remove index 2 first and
  // shift C4 and C7 down to 3 and 6, so the later deletions would hit the wrong points.
  for (int i : {2, 7, 4})
    f.SelectControlPoint(i);
  // A repeated pick and an index past the end are both ignored, leaving three entries.
  f.SelectControlPoint(7);
  f.SelectControlPoint(99);
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 3u);
  CQJ3File target;
  // The copy must come before the deletion, which empties the selection. Copies keep the order of
  // picking, 2, 7, 4, so C7 comes second.
  target.CopySelectedControlPoints(f, nullptr);
  ASSERT_EQ(target.Transformation().NumberOfPoints(), 3);
  EXPECT_STREQ(target.Transformation().NthPoint(1)->name, L"C7");
  f.DeleteSelectedControlPoints();
  std::set<std::wstring> left;
  for (int i = 0; i < f.Transformation().NumberOfPoints(); ++i)
    left.insert(f.Transformation().NthPoint(i)->name);
  EXPECT_EQ(left, (std::set<std::wstring>{L"C0", L"C1", L"C3", L"C5", L"C6"}));
  EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 0u);
}

TEST(QJ3Selection, ControlPointNamesAndDescriptions)
{
  CQJ3File f;
  AddControlPoints(f, 2);
  // Names are compared without regard to case, so c1 clashes with the existing C1.
  EXPECT_FALSE(f.IsControlPointNameUnique(CString(L"c1")));
  EXPECT_TRUE(f.IsControlPointNameUnique(CString(L"C9")));
  // None of the points was given a description, and the result leaves out empty ones.
  EXPECT_TRUE(f.GetControlPointDescriptions().empty());
}

// --- Labels ---

TEST(QJ3Labels, AddingCutsTheTextAndBuildsTheOutline)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // A layer has no label index until its first label is added.
  EXPECT_EQ(f.LabelIndex(l), nullptr);
  const std::wstring seventy(70, L'A');
  EXPECT_EQ(f.AddLabel(seventy.c_str(), l, geo_nee{10, 20, 0}, 2.0, 0.5, 0, 3), 0);
  // The text of 70 characters is stored as its first 64.
  EXPECT_EQ(std::wcslen(f.LabelText(l, 0)), 64u);
  EXPECT_GT(f.LabelSegmentCount(l, 0), 0);
  EXPECT_FALSE(f.LabelInView(l, 0));
  f.SetLabelInView(l, 0, 1);
  EXPECT_TRUE(f.LabelInView(l, 0));
  EXPECT_DOUBLE_EQ(f.LabelHeight(l, 0), 2.0);
  ASSERT_NE(f.LabelIndex(l), nullptr);
  EXPECT_EQ(f.LabelIndex(l)->FindClosest(geo_nee{10, 20, 0}, 0.1, nullptr, nullptr, 0), 0u);
  // The outline is built from the stored, shortened text with the same position, height and angle,
  // so its segments must match those the file made.
  const CTextLabelSegments expected(f.LabelText(l, 0), geo_nee{10, 20, 0}, 2.0, 0.5);
  EXPECT_EQ(f.LabelSegmentCount(l, 0), expected.SegmentCount());
  EXPECT_DOUBLE_EQ(f.LabelSegmentX(l, 0, 3), expected.Segments()[3].x);
}

// Points and polylines selected on several layers, some already on the layer chosen: those move
// and leave the selection; those already there stay as they were, marked selected and listed,
// so that a later cut, clear or selection still finds them.
TEST(QJ3Selection, ChangeLayerKeepsTheSelectedObjectsAlreadyOnTheTargetListed)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  AddGridPoint(f, a, 1, 1, 0, L"A0");
  AddGridPoint(f, b, 2, 2, 0, L"B0");
  AddPolyline(f, a, {{0, 0, 0, 0}, {0, 5, 0, 0}});
  AddPolyline(f, b, {{10, 0, 0, 0}, {10, 5, 0, 0}});
  f.SelectPoint(a, 0, qjfile_MainSelection);
  f.SelectPoint(b, 0, qjfile_MainSelection);
  f.SelectPLine(a, 0);
  f.SelectPLine(b, 0);
  // A0 is appended behind B0 and becomes index 1 on layer b. The lists are checked only after both
  // moves, so that moving one kind cannot upset the other unnoticed.
  f.ChangeLayerSelectedPoints(b, nullptr);
  f.ChangeLayerSelectedPLines(b, nullptr);
  ASSERT_EQ(f.NumberOfPoints(b, 1), 2u);
  ASSERT_EQ(f.NumberOfPLines(b, 1), 2);
  EXPECT_EQ(f.NumberOfPoints(a, 1), 0u);
  EXPECT_EQ(f.NumberOfPLines(a, 1), 0);

  const CQJ3SelectionSet& s = *f.Selection(qjfile_MainSelection);
  ASSERT_EQ(s.points.GetSize(), 1);
  EXPECT_EQ(s.pointLayers[0], b);
  EXPECT_STREQ(f.PointName(b, s.points[0]), L"B0");
  ASSERT_EQ(s.plines.GetSize(), 1);
  EXPECT_EQ(s.plineLayers[0], b);
  EXPECT_EQ(s.plines[0], 0) << "the polyline that was on B";
  // Of the two points now on b, only B0 at index 0 may carry the selected mark; A0 arrived
  // unmarked.
  for (std::uint32_t p = 0; p < 2; ++p)
    EXPECT_EQ((f.PointFlags(b, p) & qjfile_PtSelected) != 0, std::wstring(f.PointName(b, p)) == L"B0");
  EXPECT_TRUE(f.PLineFlags(b, 0) & qjfile_PLSelected);
  EXPECT_FALSE(f.PLineFlags(b, 1) & qjfile_PLSelected);

  // Cleared, nothing stays marked; selected again, each is listed once.
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  for (std::uint32_t p = 0; p < 2; ++p)
    EXPECT_FALSE(f.PointFlags(b, p) & qjfile_PtSelected);
  EXPECT_FALSE(f.PLineFlags(b, 0) & qjfile_PLSelected);
  // A mark left behind by the clear could make an object count as already selected and be skipped,
  // so full totals here show that marks and lists agree.
  f.SelectAllVisible(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 2u);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 2u);
}

// A selected point moved to another layer keeps the selection sets it was in, marked and listed
// at its new place: a set's clear unmarks it and a choice into the set takes it again. It kept its
// marks but left the sets' lists, so no clear unmarked it and no choice could take it.
TEST(QJ3Selection, ChangeLayerKeepsAMovedPointInItsSelectionSets)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  AddGridPoint(f, a, 1, 1, 0, L"A0");
  AddGridPoint(f, a, 2, 2, 0, L"A1");
  AddGridPoint(f, b, 3, 3, 0, L"B0");
  // A1 is in the main selection and in sets 0 and 2. Only the main selection decides what moves;
  // the other two have to follow the point.
  f.SelectPoint(a, 1, qjfile_MainSelection);
  f.SelectPoint(a, 1, qjfile_SelectionSet0);
  f.SelectPoint(a, 1, qjfile_SelectionSet2);
  f.SelectPoint(a, 0, qjfile_SelectionSet1); // not moved: it stays where it is in set 1
  f.ChangeLayerSelectedPoints(b, nullptr);
  ASSERT_EQ(f.NumberOfPoints(b, 1), 2u);
  // The moved point lands behind B0, so its index on b is 1, as it was on a. The layer recorded in
  // each set therefore has to change even though the index does not.
  ASSERT_STREQ(f.PointName(b, 1), L"A1");

  // Where each set's single entry should be after the move. Set 1 still refers to A0 on the old
  // layer.
  const struct {
    qjfile_eSelectionSet set;
    std::uint16_t layer;
    const wchar_t* name; // the one point listed, or none
  } cases[] = {
      {qjfile_SelectionSet0, b, L"A1"},
      {qjfile_SelectionSet1, a, L"A0"},
      {qjfile_SelectionSet2, b, L"A1"},
  };
  for (const auto& c : cases) {
    const CQJ3SelectionSet& s = *f.Selection(c.set);
    ASSERT_EQ(s.points.GetSize(), 1) << c.set;
    EXPECT_EQ(s.pointLayers[0], c.layer) << c.set;
    EXPECT_STREQ(f.PointName(s.pointLayers[0], s.points[0]), c.name) << c.set;
    EXPECT_TRUE(f.PointIsSelected(s.pointLayers[0], s.points[0], c.set)) << c.set;
  }
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u) << "moved points leave the main selection";

  // Cleared, the moved point carries no set's mark; chosen again, it is listed once.
  for (const auto& c : cases)
    f.ClearPointSelection(qjfile_AllLayers, c.set);
  for (const auto& c : cases)
    EXPECT_FALSE(f.PointIsSelected(b, 1, c.set)) << c.set;
  // A leftover mark would make this call treat the point as already listed and add nothing.
  f.SelectPoint(b, 1, qjfile_SelectionSet0);
  EXPECT_EQ(f.Selection(qjfile_SelectionSet0)->points.GetSize(), 1);
}

TEST(QJ3Labels, DeletionPurgeAndMovingBetweenLayers)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    f.AddLabel((L"T" + std::to_wstring(i)).c_str(), a, geo_nee{double(i), 0, 0}, 1, 0, 0, 0);
  f.AddLabel(L"B0", b, geo_nee{0, 0, 0}, 1, 0, 0, 0);
  f.SelectLabel(a, 1);
  f.SelectLabel(b, 0);
  // T1 moves behind B0 to index 1 and leaves the selection, while B0 is already on the target and
  // stays selected.
  f.ChangeLayerSelectedLabels(b, nullptr);
  EXPECT_EQ(f.NumberOfLabels(a), 2);
  ASSERT_EQ(f.NumberOfLabels(b), 2);
  EXPECT_STREQ(f.LabelText(b, 1), L"T1");
  EXPECT_EQ(f.LabelFlags(b, 0) & qjfile_LbSelected, qjfile_LbSelected) << "already on the target";
  EXPECT_EQ(f.TotalNumberSelectedLabels(), 1u);
  // With false the labels are only marked and the purge removes them, leaving an empty index in
  // place.
  f.DeleteLabels(a, false);
  f.PurgeDeletedLabels();
  EXPECT_EQ(f.NumberOfLabels(a), 0);
  EXPECT_NE(f.LabelIndex(a), nullptr) << "a fresh, empty index";
  // With true the labels and their index go at once; the next label added builds a new index.
  f.DeleteLabels(b, true);
  EXPECT_EQ(f.LabelIndex(b), nullptr);
  f.AddLabel(L"again", b, geo_nee{0, 0, 0}, 1, 0, 0, 0);
  EXPECT_NE(f.LabelIndex(b), nullptr);
  f.SelectLabel(b, 0);
  f.DeleteSelectedLabels();
  // The flags equal the deleted flag exactly, so deletion also removed the selected mark. The
  // label can still be read because no purge has run.
  EXPECT_EQ(f.LabelFlags(b, 0), qjfile_LbDeleted);
}

// --- Regions, quick codes, restricted surfaces ---

TEST(QJ3Regions, RegionsComeFromClosedPolylinesWithUnusedIds)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}});
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}}, true);
  // An open polyline and a polyline index that does not exist are both refused with 0xFFFF.
  EXPECT_EQ(f.AddRegion(L"open", l, 0, 0, l, 0, 0), 0xFFFF);
  EXPECT_EQ(f.AddRegion(L"none", l, 9, 0, l, 0, 0), 0xFFFF);
  std::set<std::uint16_t> ids;
  // A successful call returns the position counted from one, whereas the other region calls count
  // from zero. Only the first region passes a time of 0, which is replaced by a generated one; the
  // rest keep the 5 they were given.
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(f.AddRegion(L"R", l, 1, 0, qjfile_None16, 0, i == 0 ? 0 : 5), i + 1);
  for (const CQJ3Region& r : f.GetRegions()) {
    EXPECT_NE(r.id, 0);
    ids.insert(r.id);
  }
  // The set drops duplicates, so 300 entries prove that no two regions share an id.
  EXPECT_EQ(ids.size(), 300u);
  EXPECT_GT(f.GetRegions()[0].creationTime, 5u);
  EXPECT_EQ(f.GetRegions()[1].creationTime, 5u);
  EXPECT_EQ(f.GetRegions()[0].vertices.size(), 3u);
  EXPECT_EQ(f.RegionColor(0), 0xFFFFFFu) << "no layer and no colour of its own";
  f.RegionSetColorIdx(0, 2);
  EXPECT_EQ(f.RegionColor(0), f.GetColorPalette()[2]);
  EXPECT_EQ(f.RegionIsVisible(0), 1);
  f.RestrictSurface(2);
  f.RestrictSurface(2);
  EXPECT_TRUE(f.IsSurfaceRestricted(2));
  EXPECT_FALSE(f.IsSurfaceRestricted(0));
  CGeoPolyLine line;
  EXPECT_TRUE(CQJ3File::RegionToGeoPolyline(f.GetRegions()[0], line));
  EXPECT_TRUE(line.IsClosed());
}

// --- Drill patterns and profiles ---

TEST(QJ3Patterns, IdsAreKeptWhenFreeAndDrawnOtherwise)
{
  CQJ3File f;
  CDrillPattern pattern;
  pattern.SetName(CString(L"Bench"));
  // The first pattern gets the requested 500. The second asks for the same id and is given
  // another, and the third passes 0, which asks for a new one.
  f.AddPattern(&pattern, 0, qjfile_Visible, 0, 500);
  f.AddPattern(&pattern, 0, qjfile_Visible, 0, 500);
  f.AddPattern(&pattern, 0, qjfile_Visible, 0, 0);
  EXPECT_EQ(f.Pattern(0)->Id(), 500);
  EXPECT_NE(f.Pattern(1)->Id(), 500);
  EXPECT_NE(f.Pattern(1)->Id(), 0);
  EXPECT_NE(f.Pattern(2)->Id(), 0);
  EXPECT_NE(f.Pattern(2)->Id(), f.Pattern(1)->Id());
  // The search ignores case and returns the first match, since all three patterns share the name.
  EXPECT_EQ(f.FindPattern(L"BENCH"), 0);
  EXPECT_EQ(f.FindPattern(L"x"), 0xFFFF);
  f.SetCurrentPatternIndex(1);
  EXPECT_EQ(f.CurrentPatternIndex(), 1);
  CDrillPattern other;
  other.SetName(CString(L"Other"));
  // Replacing the current pattern with id 0 gives it a different id, so the current selection has
  // to be carried over. The return value is 1 for success and 0 for an index out of range.
  EXPECT_EQ(f.SetPattern(1, &other, 0, qjfile_Visible, 0, 0), 1);
  EXPECT_EQ(f.CurrentPatternIndex(), 1) << "the current id follows the replacement";
  EXPECT_EQ(f.CurrentPattern()->Name(), CString(L"Other"));
  EXPECT_EQ(f.SetPattern(7, &other, 0, 0, 0, 0), 0);
  EXPECT_EQ(f.RemovePattern(1), 1);
  // Removing the current pattern leaves none current instead of passing the role to a neighbour.
  EXPECT_EQ(f.CurrentPatternIndex(), 0xFFFF);
  EXPECT_EQ(f.RemovePattern(5), 0);
}

TEST(QJ3Patterns, VisibilityFollowsTheLayerWhenAsked)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CDrillPattern pattern;
  // The layer's state matters only with the flag that ties visibility to it. That flag without a
  // layer means not visible, and a hidden pattern stays hidden on a visible layer.
  const struct {
    std::uint16_t layer, flags;
    bool layerVisible, visible;
  } cases[] = {{qjfile_None16, qjfile_Visible, false, true},       {l, qjfile_VisibleWithLayer, true, true},
               {l, qjfile_VisibleWithLayer, false, false},         {qjfile_None16, qjfile_VisibleWithLayer, true, false},
               {l, qjfile_Hidden, true, false}};
  for (const auto& c : cases) {
    f.SetLayerState(l, c.layerVisible ? qjfile_LayerVisible : 0);
    f.AddPattern(&pattern, c.layer, c.flags, 0, 0);
    EXPECT_EQ(f.Pattern(f.NumberOfPatterns() - 1)->IsVisible(), c.visible) << c.layer << " " << c.flags;
  }
}

TEST(QJ3Profiles, MostRecentlyUsedFirst)
{
  CQJ3File f;
  for (int i = 0; i < 5; ++i) {
    CGeoTemplate t;
    t.SetName(CString((L"T" + std::to_wstring(i)).c_str()));
    f.AddProfile(t);
  }
  // T3 moves to the front and the others keep their relative order, so T0 to T2 each shift back by
  // one and T4 stays last.
  f.SetMRUProfile(L"T3");
  const wchar_t* order[] = {L"T3", L"T0", L"T1", L"T2", L"T4"};
  for (int i = 0; i < 5; ++i) {
    CGeoTemplate t;
    ASSERT_TRUE(f.GetNthProfile(i, t));
    EXPECT_EQ(t.Name(), CString(order[i])) << i;
  }
  // An unknown name leaves the order unchanged, so T3 is still first.
  f.SetMRUProfile(L"none");
  CGeoTemplate t;
  EXPECT_TRUE(f.GetNthProfile(0, t));
  EXPECT_EQ(t.Name(), CString(L"T3"));
  EXPECT_FALSE(f.GetNthProfile(-1, t));
  EXPECT_FALSE(f.SetNthProfile(5, t));
  EXPECT_FALSE(f.DeleteNthProfile(5));
  // Here -1 means all profiles, unlike in GetNthProfile, where it is refused. Code that deletes by
  // a computed index must not let it reach -1 by accident.
  EXPECT_TRUE(f.DeleteNthProfile(-1));
  EXPECT_EQ(f.NumberOfProfiles(), 0);
}

// --- Alignments from linework ---

TEST(QJ3Alignments, APolylineBecomesLinesArcsAndAProfile)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // The segments are 3, 4 and 5 long in plan, which gives the running stations 0, 3, 7 and 12 used
  // below.
  AddPolyline(f, l, {{0, 0, 10, 0}, {3, 0, 11, 0}, {3, 4, 12, 0}, {6, 8, 13, 0}});
  CGeoRoad road;
  f.ConvertPolylineToRoad(l, 0, &road, GEO_UNSET);
  EXPECT_EQ(road.NumberHorizontalElements(), 3);
  // The stations the conversion adds are 0, 3, 3, 7, 7 and 12; the road keeps a point only
  // beyond the one before it, and the repeated stations carry the same elevation.
  const double stations[] = {0, 3, 7, 12};
  const double elevations[] = {10, 11, 12, 13};
  ASSERT_EQ(road.NumberVerticalElements(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(road.NthPVIStation(i), stations[i], 1e-9) << i;
    EXPECT_NEAR(road.NthPVIElevation(i), elevations[i], 1e-9) << i;
  }
  // An arc segment becomes an arc element.
  AddPolyline(f, l, {{0, 0, 0, std::tan(M_PI / 8)}, {0, 10, 0, 0}});
  CGeoRoad curved;
  f.ConvertPolylineToRoad(l, 1, &curved, 5.0);
  ASSERT_EQ(curved.NumberHorizontalElements(), 1);
  EXPECT_EQ(curved.NthHorizontalType(0), georoad_HorzArc);
  // The last vertex value is the tangent of a quarter of the arc's angle, so tan(pi/8) is a
  // quarter circle. A chord of 10 gives a radius of 10 / (2 sin 45°) = 7.0711, and the length is
  // 7.0711 * pi/2 = 11.1072.
  EXPECT_NEAR(curved.NthPVIStation(1), 11.1072073, 1e-6);
}

TEST(QJ3Alignments, SelectedPointsBecomeAStraightAlignment)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // With nothing selected there is no alignment, and the result is null.
  EXPECT_EQ(f.CreateAlignmentFromSelectedPoints(), nullptr);
  AddGridPoint(f, l, 0, 0, 1);
  AddGridPoint(f, l, 0, 30, 2);
  AddGridPoint(f, l, 40, 30, 3);
  for (std::uint32_t i = 0; i < 3; ++i)
    f.SelectPoint(l, i, qjfile_MainSelection);
  // The caller owns the returned road, so the unique_ptr frees it.
  std::unique_ptr<CGeoRoad> road(f.CreateAlignmentFromSelectedPoints());
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->NumberHorizontalElements(), 2);
  // The legs are 30 and 40 long, so the last station is 70.
  EXPECT_NEAR(road->NthPVIStation(road->NumberVerticalElements() - 1), 70, 1e-9);
}

TEST(QJ3Transmitters, TheFirstSetUpStationOnTheChannel)
{
  CQJ3File f;
  std::vector<CSorvikTransmitterParams> stations(2);
  stations[0].m_channel = 2;
  stations[1].m_channel = 2;
  stations[1].m_stationSetUp = 1;
  f.SetSorvikStationData(stations);
  // Both stations use channel 2 but only the second is set up, so its index is returned. A channel
  // without such a station gives -1.
  EXPECT_EQ(f.TransmitterOnChannel(2), 1);
  EXPECT_EQ(f.TransmitterOnChannel(3), -1);
}
