// The linework commands' work on a project: when they are enabled, explode, offset, join, close,
// unclose, and the LN3 and drawing copies.
#include "velmora/commands/LineworkCommands.h"

#include "project/LN3File.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace velmora::commands;
using qj3_test::AddPolyline;
using qj3_test::V;

// GoogleTest builds a new fixture object for each test, so every test starts with its own project
// holding two layers and no linework, and nothing a command changes carries over.
class LineworkCommands : public ::testing::Test {
protected:
  std::vector<geo_nee> Vertices(std::uint16_t layer, std::uint16_t p)
  {
    return qj3_test::Vertices(f, layer, p);
  }
  // Pairs up the parallel layer and index arrays of the main selection as (layer, polyline)
  // entries. Comparing the whole vector checks which polylines are selected and also that no
  // others are.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> Selected()
  {
    const CQJ3SelectionSet& s = *f.Selection(qjfile_MainSelection);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
      out.emplace_back(s.plineLayers[i], s.plines[i]);
    return out;
  }

  // The project must be declared before the two layer indices: members are initialised in
  // declaration order, and both initialisers call into it.
  CQJ3File f;
  std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  std::uint16_t b = f.CreateNewLayer(CString(L"B"), 2, nullptr, nullptr);
};

TEST_F(LineworkCommands, EnablingFollowsTheSelection)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  // The last argument makes this polyline closed, so index 0 is the open one and index 1 the
  // closed one in the checks below.
  AddPolyline(f, a, {{10, 0, 0, 0}, {20, 0, 0, 0}}, true);
  EXPECT_FALSE(HasSelectedPolyline(f));
  EXPECT_FALSE(CanExportLineworkToDrawing(f));
  f.AddLabel(L"text", a, geo_nee{1, 1, 0}, 1.0, 0.0, 0, 0);
  f.SelectLabel(a, 0);
  EXPECT_TRUE(CanExportLineworkToDrawing(f)); // labels alone are enough

  f.SelectPLine(a, 0);
  EXPECT_TRUE(HasOneSelectedPolyline(f));
  EXPECT_TRUE(CanClosePolyline(f));
  EXPECT_FALSE(CanUnclosePolyline(f));
  EXPECT_FALSE(CanJoinPolylines(f));
  // Selecting adds to what is already selected. Without clearing first, polyline 0 would stay in
  // the selection and the checks for a single closed polyline would see two.
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  f.SelectPLine(a, 1);
  EXPECT_FALSE(CanClosePolyline(f));
  EXPECT_TRUE(CanUnclosePolyline(f));
  // Polyline 1 is still selected, so this makes two: enough for a join, too many for the commands
  // that take one.
  f.SelectPLine(a, 0);
  EXPECT_TRUE(HasSelectedPolyline(f));
  EXPECT_FALSE(HasOneSelectedPolyline(f));
  EXPECT_TRUE(CanJoinPolylines(f));
  EXPECT_FALSE(CanClosePolyline(f));
  EXPECT_FALSE(ExplodeSelectedPolyline(f)); // two selected: nothing done
  EXPECT_FALSE(OffsetSelectedPolyline(f, 1.0, 0.0));
  // Both refused calls must leave the count alone; a partial explode or an added offset copy would
  // show here.
  EXPECT_EQ(f.NumberOfPLines(a, 0), 2);
}

TEST_F(LineworkCommands, ExplodeMakesOneTwoVertexPolylinePerSegment)
{
  // Each vertex is north, east, elevation, bulge. Three vertices of an open polyline give two
  // segments, the second being an arc from (10, 0) to (10, 10).
  AddPolyline(f, a, {{0, 0, 1, 0}, {10, 0, 2, 0.5}, {10, 10, 3, 0}});
  f.SelectPLine(a, 0);
  ASSERT_TRUE(ExplodeSelectedPolyline(f));
  // Two, not three: the pieces take the place of the source polyline. The assertion also stops the
  // test before missing pieces are indexed.
  ASSERT_EQ(f.NumberOfPLines(a, 0), 2);
  EXPECT_EQ(f.PLineVCount(a, 0), 2);
  EXPECT_EQ(f.PLineVCount(a, 1), 2);
  // A bulge belongs to the vertex that starts its segment. The 0.5 sat on source vertex 1, which
  // becomes vertex 0 of the second piece.
  EXPECT_EQ(f.PLineBulge(a, 1, 0), 0.5);
  EXPECT_EQ(f.PLineNEZ(a, 1, 1).elev, 3.0);
}

// One vertex is no segment: explode would leave nothing of the polyline and offset would copy it
// where it is; both leave the project as it was.
TEST_F(LineworkCommands, ASingleVertexPolylineIsNeitherExplodedNorOffset)
{
  AddPolyline(f, a, {{5, 5, 1, 0}});
  f.SelectPLine(a, 0);
  EXPECT_FALSE(CanExplodeOrOffsetPolyline(f));
  EXPECT_FALSE(ExplodeSelectedPolyline(f));
  EXPECT_FALSE(OffsetSelectedPolyline(f, 2.0, 0.0));
  ASSERT_EQ(f.NumberOfPLines(a, 0), 1);
  ASSERT_EQ(Vertices(a, 0).size(), 1u);
  EXPECT_EQ(Vertices(a, 0)[0].east, 5.0);
  EXPECT_EQ(Vertices(a, 0)[0].elev, 1.0);
  // A refusal keeps the selection too, so the user still has the same polyline picked.
  EXPECT_EQ(Selected(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{a, 0}}));
}

// Vertices that all lie on one spot make no segment either: explode would take the polyline
// away with nothing in its place and offset would copy it where it is. Open or closed, with the
// spots apart by less than the half millimetre that tells two places apart, both leave it as it
// was.
TEST_F(LineworkCommands, APolylineOnOneSpotIsNeitherExplodedNorOffset)
{
  // The last case moves vertices by 0.0001 in north or east, so no two are further apart than
  // about 0.00014, well below the 0.0005 limit although the coordinates differ.
  const struct {
    const char* what;
    std::vector<V> vertices;
    bool closed;
  } cases[] = {
      {"two open", {{5, 5, 1, 0}, {5, 5, 1, 0}}, false},
      {"three open", {{5, 5, 1, 0}, {5, 5, 1, 0}, {5, 5, 1, 0}}, false},
      {"three closed", {{5, 5, 1, 0}, {5, 5, 1, 0}, {5, 5, 1, 0}}, true},
      {"within a tenth of a millimetre", {{5, 5, 1, 0}, {5.0001, 5, 1, 0}, {5, 5.0001, 1.0001, 0}}, false},
  };
  for (const auto& c : cases) {
    // Each case starts from a reset project with its layer created anew, so the polyline under
    // test is again number 0 and the expected count of 1 holds.
    f.Reset();
    a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
    AddPolyline(f, a, c.vertices, c.closed);
    f.SelectPLine(a, 0);
    EXPECT_FALSE(CanExplodeOrOffsetPolyline(f)) << c.what;
    EXPECT_FALSE(ExplodeSelectedPolyline(f)) << c.what;
    EXPECT_FALSE(OffsetSelectedPolyline(f, 2.0, 0.0)) << c.what;
    ASSERT_EQ(f.NumberOfPLines(a, 0), 1) << c.what;
    EXPECT_EQ(Vertices(a, 0).size(), c.vertices.size()) << c.what;
    EXPECT_EQ(Vertices(a, 0)[0].east, 5.0) << c.what;
    EXPECT_EQ(Selected(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{a, 0}})) << c.what;
  }
}

// One segment of length among vertices on one spot is enough: explode makes that one piece.
TEST_F(LineworkCommands, ExplodeOfAPolylineWithOneSegmentAmongRepeatsMakesThatPiece)
{
  AddPolyline(f, a, {{5, 5, 1, 0}, {5, 5, 1, 0}, {5, 15, 1, 0}});
  f.SelectPLine(a, 0);
  EXPECT_TRUE(CanExplodeOrOffsetPolyline(f));
  ASSERT_TRUE(ExplodeSelectedPolyline(f));
  ASSERT_EQ(f.NumberOfPLines(a, 0), 1);
  EXPECT_EQ(Vertices(a, 0)[0].east, 5.0);
  // The count is 1 before and after, so this is what shows the explode: in the source, vertex 1
  // repeats the first spot at east 5, while the piece runs from east 5 to 15.
  EXPECT_EQ(Vertices(a, 0)[1].east, 15.0);
}

TEST_F(LineworkCommands, OffsetAddsAMovedCopyAndSelectsItAlone)
{
  // An unselected polyline with the same index on the other layer. It lies at elevation 0, so a
  // command that ignored the selected layer would give 0.5 instead of 5.5 below.
  AddPolyline(f, b, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(f, a, {{0, 0, 5, 0}, {10, 0, 5, 0}});
  f.SelectPLine(a, 0);
  ASSERT_TRUE(OffsetSelectedPolyline(f, 2.0, 0.5));
  ASSERT_EQ(f.NumberOfPLines(a, 0), 2);
  // The source stays; the copy lies 2 to the right of travel (north: east is right), 0.5 up.
  EXPECT_EQ(Vertices(a, 0)[0].east, 0.0);
  const std::vector<geo_nee> moved = Vertices(a, 1);
  EXPECT_NEAR(moved[0].east, 2.0, 1e-9);
  EXPECT_NEAR(moved[1].east, 2.0, 1e-9);
  EXPECT_NEAR(moved[1].elev, 5.5, 1e-9);
  EXPECT_EQ(Selected(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{a, 1}}));
  // Selection is held both in the selection set and as a flag on the polyline; the two have to
  // agree after the source is deselected.
  EXPECT_FALSE(f.PLineFlags(a, 0) & qjfile_PLSelected);

  // Both offsets zero: an identical copy, selected.
  ASSERT_TRUE(OffsetSelectedPolyline(f, 0.0, 0.0));
  // The first offset left its copy as the only selection, so that copy is now the source. The new
  // one therefore repeats east 2.0 and elevation 5.5, not the original 0 and 5.
  ASSERT_EQ(f.NumberOfPLines(a, 0), 3);
  EXPECT_NEAR(Vertices(a, 2)[0].east, 2.0, 1e-9);
  EXPECT_NEAR(Vertices(a, 2)[1].elev, 5.5, 1e-9);
  EXPECT_EQ(Selected(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{a, 2}}));
}

// `gap` is the distance in north between the end of the first polyline and the start of the
// second.
struct JoinCase {
  const char* what;
  double gap;
  PolylineJoin expected;
};

TEST_F(LineworkCommands, JoinChainsEndsWithinAMillimetre)
{
  const std::vector<JoinCase> cases{
      {"0.0005 apart: one polyline", 0.0005, PolylineJoin::Joined},
      {"0.002 apart: not contiguous", 0.002, PolylineJoin::NotContiguous},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A successful join changes the project, so each case works on its own.
    CQJ3File g;
    const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddPolyline(g, l, {{0, 0, 0, 0}, {10, 0, 0, 0}});
    AddPolyline(g, l, {{10 + c.gap, 0, 0, 0}, {20, 0, 0, 0}});
    g.SelectPLine(l, 0);
    g.SelectPLine(l, 1);
    EXPECT_EQ(JoinSelectedPolylines(g), c.expected);
    if (c.expected == PolylineJoin::Joined) {
      ASSERT_EQ(g.NumberOfPLines(l, 1), 1);
      EXPECT_EQ(g.PLineVCount(l, 0), 3);
      // The two nearly touching ends merge into one vertex half-way between them: for a gap of
      // 0.0005 it lies at 10.00025. That is why two polylines of two vertices give three, not
      // four.
      EXPECT_NEAR(g.PLineNEZ(l, 0, 1).north, 10 + c.gap / 2, 1e-12);
      EXPECT_EQ(g.TotalNumberSelectedPLines(), 1u);
      EXPECT_TRUE(g.PLineFlags(l, 0) & qjfile_PLSelected);
    } else {
      EXPECT_EQ(g.NumberOfPLines(l, 1), 2); // nothing changed
      EXPECT_EQ(g.TotalNumberSelectedPLines(), 2u);
    }
  }
}

TEST_F(LineworkCommands, JoinSelectedMiddleFirstLastChainsInPathOrder)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});  // first
  AddPolyline(f, a, {{10, 0, 0, 0}, {20, 0, 0, 0}}); // middle
  AddPolyline(f, a, {{30, 0, 0, 0}, {20, 0, 0, 0}}); // last, drawn backwards
  // The selection order differs from the path order on purpose; the result has to follow the
  // geometry.
  f.SelectPLine(a, 1);
  f.SelectPLine(a, 0);
  f.SelectPLine(a, 2);
  ASSERT_EQ(JoinSelectedPolylines(f), PolylineJoin::Joined);
  ASSERT_EQ(f.NumberOfPLines(a, 1), 1);
  std::vector<double> norths;
  for (const geo_nee& v : Vertices(a, 0))
    norths.push_back(v.north);
  // Six vertices less two shared ends leave four. The last polyline, drawn from 30 to 20, has to
  // be reversed to continue the chain.
  EXPECT_EQ(norths, (std::vector<double>{0, 10, 20, 30}));
}

TEST_F(LineworkCommands, JoinRefusesPolylinesOfOtherLayersAndTooFew)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  // Its start meets the end of the other polyline exactly, so the differing layer is the only
  // reason left to refuse.
  AddPolyline(f, b, {{10, 0, 0, 0}, {20, 0, 0, 0}});
  f.SelectPLine(a, 0);
  EXPECT_EQ(JoinSelectedPolylines(f), PolylineJoin::TooFew);
  f.SelectPLine(b, 0);
  EXPECT_EQ(JoinSelectedPolylines(f), PolylineJoin::OtherLayers);
  EXPECT_EQ(f.NumberOfPLines(a, 1), 1);
  EXPECT_EQ(f.NumberOfPLines(b, 1), 1);
}

TEST_F(LineworkCommands, CloseAndUncloseTheFirstSelectedPolyline)
{
  // With nothing selected the command reports false.
  EXPECT_FALSE(CloseSelectedPolyline(f));
  // The 0.3 on the last vertex shapes only the segment back to the first vertex, which exists
  // while the polyline is closed.
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0.3}});
  f.SelectPLine(a, 0);
  ASSERT_TRUE(CloseSelectedPolyline(f));
  EXPECT_TRUE(f.PLineClosed(a, 0));
  ASSERT_TRUE(UncloseSelectedPolyline(f));
  EXPECT_FALSE(f.PLineClosed(a, 0));
  EXPECT_EQ(f.PLineBulge(a, 0, 2), 0.0); // the closing arc goes with the closing segment
}

TEST_F(LineworkCommands, LinesAndLabelsGoThroughLN3FilesBothWays)
{
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora-linework-ln3";
  std::filesystem::create_directories(dir);
  const std::wstring path = (dir / "lines.ln3").wstring();

  AddPolyline(f, a, {{0, 0, 1, 0}, {10, 0, 2, 0.25}, {10, 10, 3, 0}});
  AddPolyline(f, b, {{50, 50, 0, 0}, {60, 50, 0, 0}});
  f.AddLabel(L"kerb", a, geo_nee{5, 5, 0}, 1.5, 0.0, 0, 0);
  f.SelectPLine(a, 0);
  f.SelectLabel(a, 0);
  lnfile_Error error{};
  ASSERT_TRUE(ExportSelectedLineworkLN3(f, path.c_str(), CString(L"lines"), &error, nullptr));

  // This project starts without layers, so a layer found in it after the copy came through the LN3
  // file.
  CQJ3File g;
  CLN3File work;
  ASSERT_TRUE(work.Read(path.c_str(), &error));
  CopyLN3Content(g, work, nullptr);
  const std::uint16_t layer = g.NamedLayerIndex(L"A");
  // 0xFFFF is the answer for a name that is not found; it must not go on as a layer index.
  ASSERT_NE(layer, 0xFFFF);
  ASSERT_EQ(g.NumberOfPLines(layer, 0), 1); // only the selected polyline went out
  EXPECT_EQ(g.PLineVCount(layer, 0), 3);
  EXPECT_EQ(g.PLineBulge(layer, 0, 1), 0.25);
  EXPECT_EQ(g.NamedLayerIndex(L"B"), 0xFFFF);
  ASSERT_EQ(g.NumberOfLabels(layer), 1);
  EXPECT_STREQ(g.LabelText(layer, 0), L"kerb");
  // Copying uses up its source, so a caller that needs the LN3 content again has to read the file
  // again.
  EXPECT_EQ(work.NumberOfLayers(), 0); // the work file is emptied

  std::filesystem::remove_all(dir);
}

TEST_F(LineworkCommands, DrawingLinesGoIntoLayersOfTheSameName)
{
  CQJ3File drawing;
  const std::uint16_t kerb = drawing.CreateNewLayer(CString(L"KERB"), 5, nullptr, nullptr);
  AddPolyline(drawing, kerb, {{0, 0, 0, 0}, {1, 1, 0, 0}});
  AddPolyline(drawing, kerb, {{2, 2, 0, 0}, {3, 3, 0, 0}});
  drawing.AddLabel(L"note", kerb, geo_nee{1, 1, 0}, 1.0, 0.0, 0, 0);
  // Nothing is selected in the drawing: unlike the LN3 export, this import takes all lines and
  // labels.
  ImportLineworkFromDrawing(f, drawing);
  const std::uint16_t layer = f.NamedLayerIndex(L"KERB");
  ASSERT_NE(layer, 0xFFFF);
  EXPECT_EQ(f.LayerColorIdx(layer), 5);
  EXPECT_EQ(f.NumberOfPLines(layer, 0), 2);
  EXPECT_EQ(f.NumberOfLabels(layer), 1);
}

// A drawing without lines or texts brings nothing, and the caller hears so.
TEST_F(LineworkCommands, ADrawingWithoutLineworkBringsNothing)
{
  CQJ3File empty;
  empty.CreateNewLayer(CString(L"KERB"), 5, nullptr, nullptr);
  EXPECT_FALSE(ImportLineworkFromDrawing(f, empty));
  // A layer without content is not carried over, even though the drawing has one of that name.
  EXPECT_EQ(f.NamedLayerIndex(L"KERB"), 0xFFFF);
  CQJ3File labelOnly;
  const std::uint16_t notes = labelOnly.CreateNewLayer(CString(L"NOTES"), 5, nullptr, nullptr);
  labelOnly.AddLabel(L"note", notes, geo_nee{1, 1, 0}, 1.0, 0.0, 0, 0);
  // One label is enough to count as linework, with no polyline at all.
  EXPECT_TRUE(ImportLineworkFromDrawing(f, labelOnly));
}

} // namespace
