// Copying points, polylines and labels into a project from another project, a point file and a
// linework file.
#include "project/QJ3File.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/tests/QJ3TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using qj3_test::AddGridPoint;
using qj3_test::AddPolyline;

// The source holds one point for each case: plain, marked not to be copied, nameless with a
// description, and deleted. The first copy keeps the names, the second gives new ones, and the
// last is asked to fill a layer that does not exist.
TEST(QJ3Copy, PointsComeOverAsNewLivePointsWithTheirTexts)
{
  CQJ3File source;
  const std::uint16_t s = source.CreateNewLayer(CString(L"Pegs"), 7, L"P1", nullptr);
  AddGridPoint(source, s, 1, 1, 0, L"P1", L"Peg");
  AddGridPoint(source, s, 2, 2, 0, L"P2", L"", qjfile_PtGrid | qjfile_PtNoCopy);
  AddGridPoint(source, s, 3, 3, 0, L"", L"Nail");
  AddGridPoint(source, s, 4, 4, 0, L"P4", L"");
  // Index 3 is P4, the last point added; it keeps its place in the layer as a deleted record, so
  // the copy still meets it.
  source.DeletePoint(s, 3);

  CQJ3File f;
  // With all layers as the destination, the points go to a layer of their own layer's name, which
  // the empty project gains along with its colour. The 0 keeps the names as they are.
  ASSERT_EQ(f.CopyPoints(source, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers), 1);
  const std::uint16_t l = f.NamedLayerIndex(L"Pegs");
  ASSERT_NE(l, qjfile_None16);
  // Of the four source points only P2 is left out, so the rest close up: source indexes 0, 2 and 3
  // become 0, 1 and 2.
  ASSERT_EQ(f.NumberOfPoints(l, 1), 3u); // the excluded point stays behind
  EXPECT_STREQ(f.PointName(l, 0), L"P1");
  EXPECT_EQ(f.PointDescription(l, 0), CString(L"Peg"));
  EXPECT_STREQ(f.PointName(l, 1), L"");
  EXPECT_TRUE(f.PointFlags(l, 1) & qjfile_PtAttribute); // by its description
  EXPECT_FALSE(f.PointFlags(l, 2) & qjfile_PtDeleted);  // a deleted point becomes live
  EXPECT_EQ(f.LayerColorIdx(l), 7);
  // The highest name to arrive is P4, from the point that was deleted in the source, and the next
  // free name follows it.
  EXPECT_STREQ(f.NextPtName(l), L"P5");
  // The checkers return their finding as text, so an empty string means the indexes agree with the
  // records.
  EXPECT_EQ(qj3_test::CheckPointIndexes(f), "");
  EXPECT_EQ(qj3_test::CheckSortedList(f), "");

  // New names continue the destination layer's numbering.
  f.SetNextPtName(l, L"S5");
  // Here the destination is one given layer and the 1 asks for new names. The three points are
  // appended at indexes 3 to 5 even though the same points are already there.
  ASSERT_EQ(f.CopyPoints(source, nullptr, l, 1, s), 1);
  ASSERT_EQ(f.NumberOfPoints(l, 1), 6u);
  EXPECT_STREQ(f.PointName(l, 3), L"S5");
  // The nameless point takes a number too: three points use up S5, S6 and S7, which leaves S8 as
  // the next name.
  EXPECT_STREQ(f.PointName(l, 5), L"S7");
  EXPECT_STREQ(f.NextPtName(l), L"S8");
  // The project has a single layer, so destination 9 does not exist and the copy returns 0.
  EXPECT_EQ(f.CopyPoints(source, nullptr, 9, 0, qjfile_AllLayers), 0);
}

// Selected points bring their selection along, unlike polylines, whose selected flag is dropped on
// a copy between projects. The point file's own selection stays as it was.
TEST(QJ3Copy, SelectedPointsOfAPointFileArriveSelected)
{
  CPointFile points;
  const std::uint16_t l = points.CreateNewLayer(CString(L"Survey"), 3, nullptr, nullptr, ptfile_LayerVisible);
  CGeoPoint at(5, 6, 7);
  points.AddPoint(CString(L"A1"), CString(L"Kerb"), at, l, ptfile_Grid, 0, 6);
  points.AddPoint(CString(L"A2"), CString(L""), at, l, ptfile_Grid, 0, 6);
  points.SelectPoint(l, 1);
  CQJ3File f;
  f.CopySelectedPoints(points, nullptr);
  ASSERT_EQ(f.NumberOfPoints(0, 1), 1u);
  EXPECT_STREQ(f.PointName(0, 0), L"A2");
  EXPECT_TRUE(f.PointFlags(0, 0) & qjfile_PtSelected);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(points.TotalNumberSelectedPoints(), 1u);
  f.CopyPT3Points(points, nullptr);
  // One point was there and the whole file adds two. A2 now appears twice, as points of equal name
  // are not merged.
  EXPECT_EQ(f.NumberOfPoints(0, 1), 3u);
  EXPECT_EQ(f.PointDescription(0, 1), CString(L"Kerb"));
}

// Layers are matched by name, not by index, and deleted polylines are skipped, so both layer and
// polyline numbers differ between the linework file and the project.
TEST(QJ3Copy, LineworkBulgesAndLayersByName)
{
  CLN3File lines;
  lines.CreateNewLayer(L"Other", 1);
  const std::uint16_t l = lines.CreateNewLayer(L"Edges", 8);
  // The deleted polyline takes number 0, so the loop below creates 1 to 4; number 1 is the one
  // given a bulge, closed and coloured.
  const std::uint16_t gone = lines.CreateNewPLine(l, lnfile_PLDeleted, 0);
  lines.AddPLineVertex(l, gone, geo_nee{0, 0, 0}, 0);
  lines.AddPLineVertex(l, gone, geo_nee{1, 1, 0}, 0);
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t p = lines.CreateNewPLine(l, 0, 0);
    lines.AddPLineVertex(l, p, geo_nee{double(k), 0, 0}, k == 0 ? -0.5 : 0.0);
    lines.AddPLineVertex(l, p, geo_nee{double(k), 10, 0}, 0);
    lines.AddPLineVertex(l, p, geo_nee{double(k) + 5, 10, 0}, 0);
  }
  lines.ClosePLine(l, 1);
  lines.PLineSetColorIdx(l, 1, 44);
  lines.AddLabel(l, L"Edge", geo_nee{3, 3, 0}, 0.5, 1.5, lnfile_LbColorSet, 12);

  CQJ3File f;
  const std::uint16_t existing = f.CreateNewLayer(CString(L"First"), 2, nullptr, nullptr);
  ASSERT_EQ(f.CopyLN3Linework(lines, nullptr), 1);
  ASSERT_EQ(f.CopyLN3Labels(lines, nullptr), 1);
  const std::uint16_t edges = f.NamedLayerIndex(L"Edges");
  // First already holds index 0 and Edges comes next at 1, so the empty layer Other was not
  // created ahead of it.
  ASSERT_EQ(edges, 1);
  EXPECT_EQ(f.NumberOfPLines(existing, 1), 0);
  ASSERT_EQ(f.NumberOfPLines(edges, 1), 4); // the deleted one stays behind
  EXPECT_TRUE(f.PLineClosed(edges, 0));
  EXPECT_TRUE(f.PLineIsColorSet(edges, 0));
  EXPECT_EQ(f.PLineColorIdx(edges, 0), 44);
  // Source polyline 1 is now 0. Its bulge is compared with a small tolerance, while a straight
  // segment must come back as exactly 0.
  EXPECT_NEAR(f.PLineBulge(edges, 0, 0), -0.5, 1e-7);
  EXPECT_EQ(f.PLineBulge(edges, 0, 1), 0.0);
  // The vertices lie at eastings 0 and 10, so the layer's extent must have grown with the copied
  // polylines.
  EXPECT_EQ(f.MaxEasting(edges), 10.0);
  ASSERT_EQ(f.NumberOfLabels(edges), 1);
  EXPECT_STREQ(f.LabelText(edges, 0), L"Edge");
  EXPECT_TRUE(f.LabelIsColorSet(edges, 0));
  EXPECT_EQ(qj3_test::CheckPolylineIndex(f), "");
  EXPECT_EQ(qj3_test::CheckLayerTotals(f), "");

  // The selection of the linework file: without vertex flags.
  lines.SelectPLine(l, 2);
  CQJ3File g;
  g.CopySelectedPLines(lines, nullptr);
  ASSERT_EQ(g.NumberOfPLines(0, 1), 1);
  EXPECT_EQ(g.PLineVertexFlags(0, 0, 0), 0);
}

// A layer's polylines are numbered in 16 bits: copies into a layer that fills take the room left
// and leave the rest out. The 65536th copy wrapped the layer's count to 0 and its number to that
// of the first polyline, and a save kept only the first 65535.
TEST(QJ3Copy, CopiedPolylinesStopAtAFullLayer)
{
  // This is 65535 - 1 = 65534 free places. Each source below is asked for room + 2 = 65536
  // polylines, more than the layer can take.
  const std::size_t room = qjfile_MaxRecords16 - 1; // the target's layer already holds one
  auto target = [] {
    auto f = std::make_unique<CQJ3File>();
    const std::uint16_t l = f->CreateNewLayer(CString(L"Edges"), 2, nullptr, nullptr);
    qj3_test::AddPolyline(*f, l, {{0, 0, 0, 0}, {1, 1, 0, 0}});
    return f;
  };
  auto vertex = [](std::size_t k, int end) { return geo_nee{double(k), 10.0 * end, 0.0}; };
  // Each copy is a function returning void, which the fatal ASSERT macros need. The layer name
  // Edges matches the target's, so the copies join its layer.
  const std::vector<std::pair<const char*, std::function<void(CQJ3File&)>>> copies = {
      {"project polylines",
       [&](CQJ3File& f) {
         CQJ3File source;
         const std::uint16_t l = source.CreateNewLayer(CString(L"Edges"), 2, nullptr, nullptr);
         for (std::size_t k = 0; k < room + 2; ++k)
           qj3_test::AddPolyline(source, l, {{double(k), 0, 0, 0}, {double(k), 10, 0, 0}});
         // The copy still returns 1 when polylines are left out, so a caller learns of a full
         // layer only from the counts.
         ASSERT_EQ(f.CopyPolylines(source, nullptr, qjfile_AllLayers, qjfile_AllLayers), 1);
       }},
      {"linework",
       [&](CQJ3File& f) {
         CLN3File source;
         const std::uint16_t l = source.CreateNewLayer(L"Edges", 8);
         for (std::size_t k = 0; k < room + 2; ++k) {
           const std::uint16_t p = source.CreateNewPLine(l, 0, 0);
           source.AddPLineVertex(l, p, vertex(k, 0), 0);
           source.AddPLineVertex(l, p, vertex(k, 1), 0);
         }
         ASSERT_EQ(f.CopyLN3Linework(source, nullptr), 1);
       }},
  };
  for (const auto& [what, copy] : copies) {
    SCOPED_TRACE(what);
    const std::unique_ptr<CQJ3File> f = target();
    // A failed ASSERT inside the copy leaves only that function; the checks below still run.
    copy(*f);
    ASSERT_EQ(f->NumberOfLayers(), 1);
    ASSERT_EQ(f->NumberOfPLines(0, 1), qjfile_MaxRecords16);
    EXPECT_EQ(f->LayerRecord(0).plines.size(), qjfile_MaxRecords16);
    // The target's own polyline has index 0, so source polyline k lands at k + 1. The last index,
    // 65534, therefore holds k = 65533, which is room - 1 and also its northing.
    EXPECT_EQ(f->PLineNEZ(0, qjfile_MaxRecords16 - 1, 0).north, double(room - 1));
    EXPECT_EQ(qj3_test::CheckPolylineIndex(*f), "");

    std::vector<std::uint8_t> file;
    // The full layer must also survive a save, since 65535 is the largest count 16 bits can hold.
    ASSERT_EQ(f->WriteToMemory(file, nullptr), 1);
    CQJ3File back;
    ASSERT_EQ(back.ReadFromMemory(file.data(), file.size(), nullptr), 1);
    EXPECT_EQ(back.NumberOfPLines(0, 1), qjfile_MaxRecords16);
  }
}

// Copies between projects drop the selected and in-view flags, so nothing arrives marked as
// selected without being counted in the destination's selection.
TEST(QJ3Copy, ProjectLinesAndLabelsLeaveSelectionBehind)
{
  CQJ3File source;
  const std::uint16_t s = source.CreateNewLayer(CString(L"Roads"), 5, nullptr, nullptr);
  const std::uint16_t deleted = AddPolyline(source, s, {{0, 0, 0, 0}, {1, 0, 0, 0}});
  for (int k = 0; k < 4; ++k)
    AddPolyline(source, s, {{double(k), 5, 0, 0.3}, {double(k), 15, 0, 0}});
  source.DeletePLine(s, deleted);
  source.SetPLineInView(s, 2, 1);
  source.SelectPLine(s, 2);
  source.AddLabel(L"Main road", s, geo_nee{1, 1, 0}, 2.0, 0.0, 0, 0);
  source.SelectLabel(s, 0);

  CQJ3File f;
  ASSERT_EQ(f.CopyPolylines(source, nullptr, qjfile_AllLayers, qjfile_AllLayers), 1);
  EXPECT_EQ(f.NumberOfPLines(0, 1), 4);
  // The source has only layer 0, so asking for layer 7 returns 0 and adds nothing.
  EXPECT_EQ(f.CopyPolylinesByLayer(source, 7, nullptr, qjfile_None16), 0);
  ASSERT_EQ(f.CopySelectedPLines(source, nullptr), 1);
  // The selected polyline is appended as a second copy at index 4, after the four that the full
  // copy brought.
  ASSERT_EQ(f.NumberOfPLines(0, 1), 5);
  EXPECT_FALSE(f.PLineFlags(0, 4) & (qjfile_PLSelected | qjfile_PLInView));
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  EXPECT_EQ(qj3_test::CheckPolylineIndex(f), "");
  EXPECT_EQ(qj3_test::CheckLayerTotals(f), "");

  ASSERT_EQ(f.CopyLabels(source, nullptr), 1);
  EXPECT_EQ(f.NumberOfLabels(0), 1);
  EXPECT_FALSE(source.LabelFlags(s, 0) & qjfile_LbSelected);
  EXPECT_EQ(source.TotalNumberSelectedLabels(), 1u);
}

} // namespace
