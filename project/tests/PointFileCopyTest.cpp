// The point file's selection over areas, hiding, transforming the selection, and the copies from
// another point file and from a project.
#include "project/PointFile.h"

#include "morvath/Geo7PTrans.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

namespace {

// Adds a point at elevation 0 with the grid flag, so that its coordinates are kept, and with
// colour index 6. It returns AddPoint's result, 1 for success, and not the point's index: the
// tests count a layer's points from 0 in the order added.
int AddAt(CPointFile& f, std::uint16_t layer, double n, double e, const wchar_t* name = L"",
          const wchar_t* description = L"")
{
  CGeoPoint p(n, e, 0.0);
  return f.AddPoint(CString(name), CString(description), p, layer, ptfile_Grid, 0, 6);
}

TEST(PointFileSelection, PickSquareTogglesOnePointAndHiddenLayersLoseTheirSelection)
{
  CPointFile f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  AddAt(f, l, 10, 10);
  AddAt(f, l, 10.2, 10.2);
  f.SelectVisiblePoint(geo_nee{10.1, 10.1, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  // Both points lie 0.1 from the pick on each axis, inside the square, so the test asks which one
  // was taken instead of assuming an index.
  const std::uint32_t first = f.Selection().points[0];
  // The same pick again must meet the same point and clear it; had it taken the other one, the
  // count would be 2.
  f.SelectVisiblePoint(geo_nee{10.1, 10.1, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  EXPECT_FALSE(f.PointFlags(l, first) & ptfile_Selected);

  const std::uint16_t off = f.CreateNewLayer(CString(L"Off"), 1, nullptr, nullptr, ptfile_LayerVisible);
  AddAt(f, off, 50, 50);
  f.SelectPoint(off, 0);
  f.SetLayerState(off, 0);
  f.SelectAllVisible(nullptr);
  // The two points of the visible layer count; the one selected in the other layer before that was
  // hidden has dropped out.
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 2u);
  EXPECT_FALSE(f.PointFlags(off, 0) & ptfile_Selected);
  // The selection now lies in l alone, so l is hidden, and its points must leave both the
  // selection and their own selected flags.
  f.HideSelectedLayers();
  EXPECT_EQ(f.LayerState(l) & ptfile_LayerVisible, 0);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  EXPECT_FALSE(f.PointFlags(l, 0) & ptfile_Selected);
}

TEST(PointFileSelection, TransformMovesOnlyTheSelection)
{
  CPointFile f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  AddAt(f, l, 10, 10);
  AddAt(f, l, 20, 20);
  CGeo7PTrans shift(5.0, -3.0, 1.0);
  // Cleared first so that the check below sees only the transform: with nothing selected it moves
  // no point but still marks the file modified.
  f.SetModifiedFlag(0);
  f.TransformSelected(shift, nullptr);
  EXPECT_EQ(f.PointNEZ(l, 0).north, 10.0);
  EXPECT_EQ(f.IsModified(), 1);
  f.SelectPoint(l, 1);
  f.TransformSelected(shift, nullptr);
  EXPECT_NE(f.PointNEZ(l, 1).north, 20.0);
  EXPECT_EQ(f.PointNEZ(l, 0).north, 10.0);
  // The index follows: the moved point is found where it is now.
  const geo_nee now = f.PointNEZ(l, 1);
  EXPECT_EQ(f.FindClosestPoint(l, now, 0.01, nullptr, nullptr, 0), 1u);
}

TEST(PointFileSelection, CopiesFromAnotherPointFileMakeLayersInFirstMetOrder)
{
  CPointFile source;
  const std::uint16_t a = source.CreateNewLayer(CString(L"A"), 4, nullptr, nullptr, 0);
  const std::uint16_t b = source.CreateNewLayer(CString(L"B"), 5, nullptr, nullptr, ptfile_LayerVisible);
  AddAt(source, a, 1, 1, L"P7", L"Kerb");
  AddAt(source, b, 2, 2, L"", L"");
  AddAt(source, a, 3, 3, L"", L"kerb");
  // The order of selecting decides the order of the new layers: b is met first, so B becomes layer
  // 0 and A layer 1, the reverse of the source.
  source.SelectPoint(b, 0);
  source.SelectPoint(a, 0);
  source.SelectPoint(a, 1);
  CPointFile f;
  ASSERT_EQ(f.CopySelectedPoints(source, nullptr), 1);
  ASSERT_EQ(f.NumberOfLayers(), 2);
  EXPECT_EQ(f.LayerName(0), CString(L"B"));
  EXPECT_EQ(f.LayerName(1), CString(L"A"));
  // A had state 0 in the source, yet its copy is visible.
  EXPECT_EQ(f.LayerState(1), ptfile_LayerVisible);
  EXPECT_EQ(f.LayerColorIdx(1), 4);
  EXPECT_EQ(f.NextPtName(1), CString(L"P8"));
  EXPECT_EQ(f.PointName(1, 0), CString(L"P7"));
  EXPECT_EQ(f.NumberOfDescriptions(1), 1u); // "kerb" equals "Kerb" ignoring case
  EXPECT_EQ(f.PointDescription(1, 1), CString(L"Kerb"));
  EXPECT_FALSE(f.PointFlags(1, 0) & ptfile_Selected);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
}

TEST(PointFileSelection, ProjectPointsCopyWithoutTheDeletedOnesUnlessAsked)
{
  CQJ3File project;
  const std::uint16_t l = project.CreateNewLayer(CString(L"Survey"), 9, L"S1", L"Peg");
  qj3_test::AddGridPoint(project, l, 1, 1, 0, L"S1", L"Peg");
  qj3_test::AddGridPoint(project, l, 2, 2, 0, L"S2", L"");
  qj3_test::AddGridPoint(project, l, 3, 3, 0, L"S3", L"Nail");
  project.DeletePoint(l, 0);
  project.PointSetColorIdx(l, 2, 77);
  CPointFile f;
  ASSERT_EQ(f.CopyQJ3Points(project, nullptr, qjfile_AllLayers, 0), 1);
  ASSERT_EQ(f.NumberOfLayers(), 1);
  ASSERT_EQ(f.NumberOfPoints(0, 1), 2u);
  // Leaving out the deleted point moves the others down by one: project points 1 and 2 become 0
  // and 1, so the colour set on project point 2 is read at index 1.
  EXPECT_EQ(f.PointName(0, 0), CString(L"S2"));
  EXPECT_EQ(f.PointColorIdx(0, 1), 77);
  EXPECT_TRUE(f.PointIsColorSet(0, 1));
  EXPECT_EQ(f.LayerState(0) & 0x3, 0x3);
  EXPECT_EQ(f.NextPtName(0), CString(L"S4"));

  CPointFile all;
  // With 1 as the last argument the deleted point comes along in its old place, still marked as
  // deleted.
  all.CopyQJ3Points(project, nullptr, qjfile_AllLayers, 1);
  ASSERT_EQ(all.NumberOfPoints(0, 1), 3u);
  EXPECT_TRUE(all.PointFlags(0, 0) & ptfile_Deleted);

  project.SelectPoint(l, 2, qjfile_MainSelection);
  CPointFile picked;
  picked.CopySelectedPoints(project, nullptr);
  ASSERT_EQ(picked.NumberOfPoints(0, 1), 1u);
  EXPECT_EQ(picked.PointDescription(0, 0), CString(L"Nail"));
  // Copying the selection does not carry over the colour index 77 set on this point, unlike
  // CopyQJ3Points above.
  EXPECT_EQ(picked.PointColorIdx(0, 0), 6);

  project.CreateNewLayer(CString(L"Empty"), 3, nullptr, nullptr);
  // Survey has points and is passed over, so the count goes from 1 to 2 and Empty gets index 1.
  picked.CopyEmptyLayers(project);
  EXPECT_EQ(picked.NumberOfLayers(), 2);
  EXPECT_EQ(picked.NamedLayerIndex(CString(L"Empty")), 1);
}

} // namespace
