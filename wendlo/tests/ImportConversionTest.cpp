// The import worker and the driver over stand-in plug-ins: what lands in the project, the
// summary lines, the result rule and the final message, cancelling and tearing down.
#include "orbisk/ieObjects/IEData.h"
#include "morvath/StdTransform.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "wendlo/IEImport.h"
#include "wendlo/IEJobRecords.h"
#include "wendlo/IEParsersLoader.h"
#include "wendlo/SOProvider.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

using wendlo::test::RecordingCallback;
using wendlo::test::ScratchFolder;

namespace {

// The bit's position is the data type's number in the provider tests below: 1 for lines, 2 for
// points, 3 for surfaces.
constexpr unsigned long kPoints = 1ul << 2;
constexpr unsigned long kLines = 1ul << 1;
constexpr unsigned long kSurfaces = 1ul << 3;

// A provider over the stand-in plug-in, run on the test's thread.
struct ProviderRun {
  // The provider made by Provider() keeps pointers to these members, so the run has to outlive it.
  // The loader comes last and is therefore destroyed first, before the folder its library was
  // loaded from.
  ScratchFolder plugins;
  CQJ3File project;
  TIECommonDefinitions definitions;
  TIEJobOptions options;
  RecordingCallback callback;
  std::unique_ptr<CIEParsersLoader> loader;

  ProviderRun()
  {
    plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
    loader = std::make_unique<CIEParsersLoader>(plugins.Wide().c_str());
  }
  // Writes the script as the import's input and limits the settings to the given types. The file
  // name matters: a composite line without a name ends up on a layer called "input".
  CSOProvider Provider(const std::string& script, std::initializer_list<int> types, EImportType type = IMPORT_KOF)
  {
    definitions.m_strFilePath = plugins.Write("input.txt", script).wstring().c_str();
    definitions.m_eImportType = type;
    // Emptied first, so that whatever types a fresh record holds do not add steps to the run.
    definitions.m_Settings.RemoveAllDataTypes();
    for (int t : types)
      definitions.m_Settings.AddDataType(static_cast<EIEDataType>(t));
    return CSOProvider(&project, &options, &definitions, loader.get(), &callback);
  }
  std::uint32_t FinalCode() const
  {
    // The status is not the last message, since a completed or failed message follows it, so the
    // search goes backwards. The flags must match exactly, which passes over the opening report
    // that combines a status with a range.
    const auto all = callback.Messages();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->flags == importmsg_Status)
        return it->code;
    // No status was reported; the value equals none of the codes the tests expect.
    return 0xFFFFFFFF;
  }
};

} // namespace

TEST(ImportConversion, StepResultsCombineByTheRule)
{
  // Read each row as one step folded into the result so far. An overall of -1 takes whatever the
  // step gives. A 17 gives way to 4 or -15, but not to -1 or 0. Once it is 4, -15 or -12 it stays.
  // So points with 17 followed by lines with -1 end as 17, while points with 17 followed by lines
  // with -15 end as -15.
  const struct {
    int overall;
    int step;
    int expected;
  } cases[] = {
      {-1, 17, 17}, {-1, -1, -1}, {-1, -15, -15}, {-1, 4, 4},   {17, 4, 4},  {4, 17, 4},
      {17, 17, 17}, {17, -1, 17}, {17, -15, -15}, {-15, 17, -15}, {-12, -1, -12}, {17, 0, 17},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CSOProvider::CombineResults(static_cast<EIEResult>(c.overall), static_cast<EIEResult>(c.step)),
              c.expected)
        << c.overall << " " << c.step;
}

TEST(ImportConversion, FinalMessageCodeByResult)
{
  // Some results share a code: -12 and -1 both give 35, -11 and -8 both give 13. Results without a
  // code of their own, here 4, -18 and 0, end as 36.
  const struct {
    int result;
    std::uint32_t code;
  } cases[] = {{17, 0},  {-17, 3},  {-16, 4},  {-15, 9},  {-14, 10}, {-13, 16}, {-12, 35}, {-1, 35}, {-11, 13},
               {-10, 14}, {-8, 13}, {-7, 22}, {-6, 24}, {-5, 26}, {-4, 28}, {-3, 30},  {-2, 32},  {4, 36},
               {-18, 36}, {0, 36}};
  for (const auto& c : cases)
    EXPECT_EQ(CSOProvider::FinalMessageCode(static_cast<EIEResult>(c.result)), c.code) << c.result;
}

TEST(ImportConversion, OnePointGoesToTheDefaultLayerWithItsSummary)
{
  ProviderRun run;
  run.Provider("point P1 100 200 30\n", {2}).Run();
  const std::uint16_t layer = run.project.NamedLayerIndex(L"DEFAULT");
  // NamedLayerIndex gives 0xFFFF for a name the project lacks. This is asserted, not expected,
  // because the lines below use the value as an index.
  ASSERT_NE(layer, 0xFFFF);
  ASSERT_EQ(run.project.NumberOfPoints(layer, 1), 1u);
  EXPECT_STREQ(run.project.PointName(layer, 0), L"P1");
  EXPECT_EQ(run.project.PointNEZ(layer, 0).north, 100.0);
  EXPECT_EQ(run.project.PointNEZ(layer, 0).east, 200.0);
  EXPECT_EQ(run.project.PointNEZ(layer, 0).elev, 30.0);
  EXPECT_EQ(run.project.LayerColorIdx(layer), 6);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 point imported."});
  EXPECT_EQ(run.FinalCode(), 0u);
  EXPECT_TRUE(run.callback.Has(importmsg_Completed, 0));
}

TEST(ImportConversion, ACodedPointGoesToTheLayerOfItsCode)
{
  ProviderRun run;
  // The code TREE makes a layer of that name, while DEFAULT_POINT leads to the same layer as no
  // code at all. Layers made this way get no "layer imported" line, unlike those the file itself
  // defines.
  run.Provider("point P1 1 2 3 TREE\npoint P2 4 5 6 DEFAULT_POINT\n", {2}).Run();
  const std::uint16_t tree = run.project.NamedLayerIndex(L"TREE");
  ASSERT_NE(tree, 0xFFFF);
  EXPECT_EQ(run.project.NumberOfPoints(tree, 1), 1u);
  ASSERT_NE(run.project.NamedLayerIndex(L"DEFAULT"), 0xFFFF);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"2 points imported."});
}

TEST(ImportConversion, PointsTakeTheirOwnLayerColourAndNotesAndOnlyLiveDesignPointsAreAdded)
{
  ProviderRun run;
  // The lines onlayer, notes, colour and hidden change the point above them: P1 gets the layer and
  // the notes, P2 the colour, and P3 is hidden.
  run.Provider("layer STAKES 0 0x0000FF\n"
               "point P1 1 2 3\nonlayer STAKES\nnotes kerb\n"
               "point P2 4 5 6\ncolour 0x00FF00\n"
               "point P3 7 8 9\nhidden\n"
               "ptl T1 1 1 1\n",
               {2})
      .Run();
  const std::uint16_t stakes = run.project.NamedLayerIndex(L"STAKES");
  const std::uint16_t standard = run.project.NamedLayerIndex(L"DEFAULT");
  ASSERT_NE(stakes, 0xFFFF);
  ASSERT_NE(standard, 0xFFFF);
  // The point on its own layer, with the station's notes as its description and the layer's colour.
  ASSERT_EQ(run.project.NumberOfPoints(stakes, 1), 1u);
  EXPECT_STREQ(run.project.PointName(stakes, 0), L"P1");
  EXPECT_EQ(run.project.PointDescription(stakes, 0), CString(L"kerb"));
  // Compare with P2 below, whose flags are 0x40109: the difference, 0x100, marks a point with its
  // own colour. P1 takes its layer's colour and goes without it.
  EXPECT_EQ(run.project.PointFlags(stakes, 0), 0x40009u);
  EXPECT_EQ(run.project.LayerColorIdx(stakes), run.project.GetColorPalette().FindClosestColor(0x0000FF));
  // The point in a colour of its own keeps it, flagged so.
  ASSERT_EQ(run.project.NumberOfPoints(standard, 1), 1u) << "the hidden point and the PTL point are not added";
  EXPECT_STREQ(run.project.PointName(standard, 0), L"P2");
  EXPECT_EQ(run.project.PointFlags(standard, 0), 0x40109u);
  EXPECT_EQ(run.project.PointColorIdx(standard, 0), run.project.GetColorPalette().FindClosestColor(0x00FF00));
  // The PTL point counts as imported, the hidden one does not; the layer made from the draw
  // dictionary has its line too.
  EXPECT_EQ(run.callback.Lines(), (std::vector<std::string>{"1 layer imported.", "3 points imported."}));
}

TEST(ImportConversion, NoPointsInAReadFileIsSaid)
{
  ProviderRun run;
  // The file is read without trouble but holds only a line, and the run asks only for points. An
  // import that brings nothing ends as failed with code 35, not as completed.
  run.Provider("line 0 0 0 1 1 1\n", {2}).Run();
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"No points imported."});
  EXPECT_EQ(run.FinalCode(), 35u);
  EXPECT_TRUE(run.callback.Has(importmsg_Failed, 35));
}

TEST(ImportConversion, AClosedPolylineIsClosedNotRepeated)
{
  ProviderRun run;
  run.Provider("line 0 0 0 10 0 0 10 10 0 closed\nline 0 0 1 5 5 1\n", {1}).Run();
  const std::uint16_t layer = run.project.NamedLayerIndex(L"DEFAULT");
  ASSERT_NE(layer, 0xFFFF);
  ASSERT_EQ(run.project.NumberOfPLines(layer, 1), 2);
  // The closing side is carried by the closed flag, so the three corners stay three vertices and
  // the first is not stored again at the end.
  EXPECT_EQ(run.project.PLineVCount(layer, 0), 3);
  EXPECT_TRUE(run.project.PLineClosed(layer, 0));
  EXPECT_EQ(run.project.PLineVCount(layer, 1), 2);
  EXPECT_FALSE(run.project.PLineClosed(layer, 1));
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"2 lines imported."});
}

TEST(ImportConversion, ArcsBecomeTwoVertexPolylinesWithTheBulgeOfTheirSweep)
{
  struct Case {
    const char* what;
    const char* arc; // centre north, east, radius, start and end angle (counter-clockwise from east)
    geo_nee start, end;
    double bulge;
  };
  // A bulge is the tangent of a quarter of the sweep, positive when counter-clockwise. For 90
  // degrees that is tan(22.5), about 0.414; for 270 degrees it is tan(67.5), about 2.414.
  const double quarter = std::tan(M_PI / 8.0);
  // Corners follow from north = centre + r * sin(angle) and east = centre + r * cos(angle). For
  // "100 200 10 270 0" the start is (90, 200) and the end (100, 210), and the sweep across zero is
  // 90 degrees, not -270.
  const Case cases[] = {
      {"a quarter from east to north", "0 0 10 0 90", {0, 10, 0}, {10, 0, 0}, quarter},
      {"three quarters: the centre right of the chord", "0 0 10 0 270", {0, 10, 0}, {-10, 0, 0},
       std::tan(3.0 * M_PI / 8.0)},
      {"a quarter across east", "100 200 10 270 0", {90, 200, 0}, {100, 210, 0}, quarter},
      // Equal angles: the end is moved back a millionth of a radian, the arc all but a circle.
      {"a whole circle", "0 0 10 45 45", {10 * M_SQRT1_2, 10 * M_SQRT1_2, 0}, {10 * M_SQRT1_2, 10 * M_SQRT1_2, 0},
       std::tan((2.0 * M_PI - 1e-6) / 4.0)},
  };
  for (const Case& c : cases) {
    ProviderRun run;
    run.Provider(std::string("arc ") + c.arc + "\n", {1}).Run();
    const std::uint16_t layer = run.project.NamedLayerIndex(L"DEFAULT");
    ASSERT_NE(layer, 0xFFFF) << c.what;
    ASSERT_EQ(run.project.NumberOfPLines(layer, 1), 1) << c.what;
    ASSERT_EQ(run.project.PLineVCount(layer, 0), 2) << c.what;
    qjfile_PLVertex first{}, second{};
    ASSERT_TRUE(run.project.GetPLineVertex(layer, 0, 0, first));
    ASSERT_TRUE(run.project.GetPLineVertex(layer, 0, 1, second));
    // The tolerance has to cover the whole circle, whose end is moved by a millionth of a radian:
    // about 0.00001 at radius 10.
    EXPECT_NEAR(first.nez.north, c.start.north, 1e-4) << c.what;
    EXPECT_NEAR(first.nez.east, c.start.east, 1e-4) << c.what;
    EXPECT_NEAR(second.nez.north, c.end.north, 1e-4) << c.what;
    EXPECT_NEAR(second.nez.east, c.end.east, 1e-4) << c.what;
    // Relative to the expected value, because the whole circle's bulge is about four million and a
    // fixed small tolerance would fail there.
    EXPECT_NEAR(first.bulge, c.bulge, 1e-6 * std::fabs(c.bulge)) << c.what;
    // A bulge belongs to the segment that leaves its vertex, and no segment leaves the last one.
    EXPECT_EQ(second.bulge, 0.0) << c.what;
    EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 line imported."}) << c.what;
  }
}

TEST(ImportConversion, CompositeLinesOfLandXmlBecomePolylinesWithTheirArcs)
{
  ProviderRun run;
  // A straight, a right-hand quarter circle of radius 10 and a left-hand one; an unnamed line
  // goes to the layer of the file's name.
  run.Provider("composite kerb\ncline 0 0 0 10\nccurve 0 10 -10 20 10 90\nccurve -10 20 -20 30 -10 90\n"
               "composite -\ncline 5 5 6 6\n",
               {1}, IMPORT_LANDXML)
      .Run();
  const std::uint16_t kerb = run.project.NamedLayerIndex(L"kerb");
  ASSERT_NE(kerb, 0xFFFF);
  ASSERT_EQ(run.project.NumberOfPLines(kerb, 1), 1);
  ASSERT_EQ(run.project.PLineVCount(kerb, 0), 4);
  // Three elements that share their ends give four vertices. The bulge has the opposite sign to
  // the radius in the script: radius 10 turns right and gives -tan(22.5 degrees), radius -10 turns
  // left and gives the positive value. The last vertex starts nothing and stays at 0.
  const double bulges[] = {0.0, -std::tan(M_PI / 8.0), std::tan(M_PI / 8.0), 0.0};
  for (std::uint16_t v = 0; v < 4; ++v) {
    qjfile_PLVertex vertex{};
    ASSERT_TRUE(run.project.GetPLineVertex(kerb, 0, v, vertex));
    EXPECT_NEAR(vertex.bulge, bulges[v], 1e-12) << v;
  }
  const std::uint16_t unnamed = run.project.NamedLayerIndex(L"input");
  ASSERT_NE(unnamed, 0xFFFF);
  EXPECT_EQ(run.project.NumberOfPLines(unnamed, 1), 1);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"2 lines imported."});
}

TEST(ImportConversion, AProfileGoesToItsRoadWhichTakesTheProfilesName)
{
  ProviderRun run;
  // The road has to be in the project before the run, since a profile is only attached to a road
  // that is already there.
  CGeoRoad* road = georoad_CreateGeoRoad();
  road->SetName(L"road");
  run.project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  run.Provider("vprofile alignment(1)\nvls 1 0 100 0\nvls 0 50 101 20\nvls 1 100 102 0\n"
               "vprofile second\nvls 1 0 1 0\n",
               {6})
      .Run();
  // The second profile has no road of its own and is left out.
  EXPECT_EQ(road->Name(), CString(L"road_alignment"));
  EXPECT_EQ(road->NumberVerticalElements(), 3);
  EXPECT_EQ(road->NthVerticalType(1), 1);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 vertical alignment imported."});
}

TEST(ImportConversion, AProfileWithoutARoadIsRefused)
{
  ProviderRun run;
  run.Provider("vprofile p\nvls 1 0 100 0\n", {6}).Run();
  // A refused step writes its "Error !" line; a step that finds nothing in the file would write a
  // "No ... imported." line.
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"Import vertical alignments : Error !"});
  EXPECT_TRUE(run.callback.Has(importmsg_Failed, 35));
}

TEST(ImportConversion, AnUnnamedSurfaceBecomesIE_SURFACEAndABrokenTriangleIsLeftOut)
{
  ProviderRun run;
  // Three surfaces are in the script but two are counted: the summary tells what reached the
  // project, not what the file held.
  run.Provider("tin 0 0 0 10 0 0 0 10 0\ntin 0 0 0 10 0 0 0 10 0 ground\nbadtin\n", {3}).Run();
  ASSERT_EQ(run.project.NumberOfTins(), 2);
  EXPECT_EQ(run.project.Tin(0)->Name(), CString(L"IE_SURFACE"));
  EXPECT_EQ(run.project.Tin(1)->Name(), CString(L"ground"));
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"2 surfaces imported."});
}

// What the reader refused of the file, and a file that ended early, are told in a line of their
// own after the summaries, whether the rest of the file brought something or nothing.
TEST(ImportConversion, WhatTheReaderRefusedIsToldInALineOfItsOwn)
{
  // A count of zero drops its part of the sentence and a count of one takes the singular. The word
  // "early" adds a second sentence, or stands alone when both counts are zero. With neither there
  // is no message at all, which the last row checks.
  const struct {
    const char* script;
    const char* line; // empty: no refusal line
    std::uint32_t end;
  } cases[] = {
      {"tin 0 0 0 10 0 0 0 10 0\nrefused 6 3\n",
       "6 points and 3 faces of the file were refused and left out (see the import log).",
       importmsg_Completed},
      {"tin 0 0 0 10 0 0 0 10 0\nrefused 1 0\n",
       "1 point of the file was refused and left out (see the import log).", importmsg_Completed},
      {"tin 0 0 0 10 0 0 0 10 0\nrefused 0 1 early\n",
       "1 face of the file was refused and left out (see the import log). The file ends early: only what was "
       "read "
       "whole was imported.",
       importmsg_Completed},
      {"tin 0 0 0 10 0 0 0 10 0\nrefused 0 0 early\n",
       "The file ends early: only what was read whole was imported.", importmsg_Completed},
      {"badtin\nrefused 4 2\n",
       "4 points and 2 faces of the file were refused and left out (see the import log).", importmsg_Failed},
      {"tin 0 0 0 10 0 0 0 10 0\nrefused 0 0\n", "", importmsg_Completed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ProviderRun run;
    run.Provider(c.script, {3}).Run();
    std::vector<std::string> refusals;
    // Refusal lines carry an extra flag beside the text flag, so the exact comparison picks them
    // out from the ordinary summary lines.
    for (const ImportMessage& m : run.callback.Messages())
      if (m.flags == (importmsg_Text | importmsg_Refused))
        refusals.emplace_back(CStringA(m.text).GetString());
    EXPECT_EQ(refusals, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    // The refusal line does not decide the outcome. With "badtin" nothing reaches the project and
    // the import fails; in the other rows it completes despite what was refused.
    EXPECT_EQ(run.callback.Messages().back().flags, c.end);
  }
}

// A surface's triangles reach the TIN by position number: the TIN is the one its corners'
// positions give, twin positions within a millimetre merged, and a triangle naming a missing
// position left out.
TEST(ImportConversion, ASurfaceBecomesTheTinItsCornerPositionsGive)
{
  std::string script = "surface ground\n";
  std::vector<geo_nee> positions;
  // Adds a position to the script and keeps what the printed text says, not the arguments. The
  // reader sees the rounded text, and the points are later compared byte for byte, so the expected
  // values must go through the same rounding.
  auto pos = [&](double n, double e, double z) {
    char line[96];
    // Four decimals are needed to carry the offsets of 0.0004 and 0.0012 used below; with three,
    // the twin would fall exactly on its neighbour.
    std::snprintf(line, sizeof line, "pos %.4f %.4f %.3f\n", n, e, z);
    script += line;
    positions.push_back(geo_nee{std::atof(line + 4), 0, 0});
    std::sscanf(line + 4, "%lf %lf %lf", &positions.back().north, &positions.back().east,
                &positions.back().elev);
  };
  // Gives 81 positions numbered 0 to 80, row by row, so position 10 is row 1, column 1 and
  // position 20 is row 2, column 2. The two added after the grid get numbers 81 and 82.
  const int side = 9;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      pos(6650000.0 + 2 * r, 600000.0 + 2 * c, 100.0 + 0.1 * ((r * 7 + c * 3) % 11));
  pos(6650002.0004, 600002.0, 101.0); // a twin of position 10 within the tolerance: merged
  pos(6650004.0, 600004.0012, 102.0); // a neighbour of position 20 beyond it: a point of its own
  std::vector<std::array<int, 3>> faces;
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c + 1 < side; ++c) {
      const int a = r * side + c;
      faces.push_back({a, a + 1, a + side + 1});
      faces.push_back({a, a + side + 1, a + side});
    }
  faces[3][0] = side * side;                        // the twin in place of position 10's own number
  faces[40][2] = side * side + 1;                   // the neighbour beyond the tolerance
  faces.push_back({0, 1, 5000});                    // a missing position: left out
  for (std::size_t i = 0; i < faces.size(); i += 2) // not in grid order
    std::swap(faces[i], faces[faces.size() - 1 - i]);
  std::vector<geo_nee> corners;
  for (const auto& f : faces) {
    script += "face " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    // Faces with a number outside the list are kept out of the expected surface too, so both sides
    // leave out the same triangle.
    if (f[0] < int(positions.size()) && f[1] < int(positions.size()) && f[2] < int(positions.size()))
      corners.insert(corners.end(), {positions[f[1]], positions[f[0]], positions[f[2]]}); // corners 2, 1, 3
  }
  ProviderRun run;
  run.Provider(script, {3}).Run();
  ASSERT_EQ(run.project.NumberOfTins(), 1);
  CGeoTIN& tin = *run.project.Tin(0);
  CGeoTIN expected;
  geotin_Error error{};
  // The reference is built straight from corner coordinates, three to a triangle, without any
  // position numbers. Its tolerance of 0.001 is the millimetre within which the import is expected
  // to merge.
  ASSERT_EQ(expected.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), nullptr,
                                     nullptr, &error, 0.001),
            1);
  // The grid's 81, the twin and the neighbour make 83 positions; the twin merges with position 10,
  // which leaves 82.
  EXPECT_EQ(tin.NumberOfPoints(), std::uint32_t(side * side + 1));
  ASSERT_EQ(tin.NumberOfPoints(), expected.NumberOfPoints());
  ASSERT_EQ(tin.NumberOfTriangles(), expected.NumberOfTriangles());
  ASSERT_EQ(tin.NumberOfEdges(), expected.NumberOfEdges());
  // Equality to the last bit, and under the same number: the import must create its points in the
  // same order as the reference. The triangle check below relies on that, since it compares point
  // and edge numbers.
  for (std::uint32_t p = 0; p < tin.NumberOfPoints(); ++p)
    EXPECT_EQ(std::memcmp(&tin.NthPoint(p)->nee, &expected.NthPoint(p)->nee, sizeof(geo_nee)), 0) << p;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(tin.NthTriangle(t)->point[k], expected.NthTriangle(t)->point[k]) << t;
      EXPECT_EQ(tin.NthTriangle(t)->edge[k], expected.NthTriangle(t)->edge[k]) << t;
    }
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 surface imported."});
}

TEST(ImportConversion, LayersGetTheirColourAndTheSymbolOfTheirMarkStyle)
{
  // One 16-bit word for each row of the symbol, with column c in bit c, so column 0 is the lowest
  // bit. For mark 0, 0x0380 has bits 7, 8 and 9 set in rows 7 to 9: a square of three by three
  // pixels.
  const struct {
    int mark;
    std::uint16_t rows[16];
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0x0380, 0x0380, 0x0380, 0, 0, 0, 0, 0, 0}},
      {3, {0, 0, 0, 0, 0, 0, 0x0380, 0x07C0, 0x07C0, 0x07C0, 0x0380, 0, 0, 0, 0, 0}},
      {5, {0, 0, 0, 0, 0x1010, 0x0820, 0x0440, 0x0280, 0x0100, 0x0280, 0x0440, 0x0820, 0x1010, 0, 0, 0}},
      {6, {0, 0, 0x0100, 0x0280, 0x0280, 0x0440, 0xFC7E, 0x4004, 0x2008, 0x1010, 0x1010, 0x2108, 0x26C8, 0x5834,
           0x600C, 0}},
      {7, {0, 0, 0, 0x07C0, 0x0820, 0x1010, 0x2008, 0x2008, 0x2008, 0x2008, 0x2008, 0x1010, 0x0820, 0x07C0, 0, 0}},
      {8, {0, 0, 0, 0x0100, 0x0280, 0x0280, 0x0440, 0x0440, 0x0820, 0x0820, 0x1010, 0x1010, 0x3FF8, 0, 0, 0}},
      {9, {0, 0, 0, 0, 0x0100, 0x0100, 0x0100, 0x0100, 0x1FF0, 0x0100, 0x0100, 0x0100, 0x0100, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    ProviderRun run;
    run.Provider("layer L " + std::to_string(c.mark) + " 0x0000FF\n", {2}).Run();
    const std::uint16_t layer = run.project.NamedLayerIndex(L"L");
    ASSERT_NE(layer, 0xFFFF);
    EXPECT_EQ(run.project.LayerColorIdx(layer), run.project.GetColorPalette().FindClosestColor(0x0000FF));
    // All 256 pixels are compared, so a stray pixel outside the shape fails as well as a missing
    // one.
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 16; ++column)
        EXPECT_EQ(run.project.SymbolPixel(layer, row, column) != 0, ((c.rows[row] >> column) & 1) != 0)
            << row << "," << column;
    // Only the first line is checked, because the points step adds its own line about finding
    // none.
    EXPECT_EQ(run.callback.Lines().front(), "1 layer imported.");
  }
}

TEST(ImportConversion, OnlyLayersTheProjectLacksAreMadeAndCounted)
{
  struct Case {
    const char* what;
    bool held; // the project holds a layer "L" before the import
    std::initializer_list<int> types;
    std::vector<std::string> lines;
  };
  // With points asked for, layers are made along the way and mentioned only if there are new ones.
  // Type 15 asks for the layers themselves, so there the summary also says that none were made.
  const Case cases[] = {
      {"a new layer", false, {2}, {"1 layer imported.", "No points imported."}},
      {"a layer the project holds", true, {2}, {"No points imported."}},
      {"none made, layers asked for", true, {15}, {"No layers imported."}},
  };
  for (const Case& c : cases) {
    ProviderRun run;
    // Colour 3 is set beforehand to show below that the import's red or blue value does not
    // overwrite a layer already held.
    if (c.held)
      run.project.CreateNewLayer(L"L", 3, nullptr, nullptr);
    run.Provider("layer L 0 0x0000FF\n", c.types).Run();
    EXPECT_EQ(run.callback.Lines(), c.lines) << c.what;
    const std::uint16_t layer = run.project.NamedLayerIndex(L"L");
    ASSERT_NE(layer, 0xFFFF) << c.what;
    // A layer the project held keeps its colour.
    EXPECT_EQ(run.project.LayerColorIdx(layer),
              c.held ? 3 : run.project.GetColorPalette().FindClosestColor(0x0000FF))
        << c.what;
  }
}

TEST(ImportConversion, LocalizationPointsBecomeControlPointsOfTheProject)
{
  ProviderRun run;
  // Each line gives a name, latitude and longitude in degrees, a height, then the local north,
  // east and elevation. The closing letters say which parts the point controls: "hv" for both, "v"
  // for height alone.
  run.Provider("loc CP1 59.5 10.25 120 6600000 500000 80 hv\nloc CP2 59.6 10.3 121 6610000 510000 81 v\n", {12})
      .Run();
  CRedUruvoformation& transformation = run.project.Transformation();
  ASSERT_EQ(transformation.NumberOfPoints(), 2);
  morvath_CalibrationPoint first{};
  morvath_CalibrationPoint second{};
  ASSERT_TRUE(transformation.GetNthPoint(0, &first));
  ASSERT_TRUE(transformation.GetNthPoint(1, &second));
  EXPECT_STREQ(first.name, L"CP1");
  EXPECT_STREQ(first.description, L"control");
  EXPECT_DOUBLE_EQ(first.local.north, 6600000.0);
  EXPECT_DOUBLE_EQ(first.local.east, 500000.0);
  // Angles are stored in radians although the script gives degrees: 59.5 becomes about 1.0385.
  EXPECT_NEAR(first.wgs84.lat, 59.5 * M_PI / 180.0, 1e-12);
  EXPECT_NEAR(first.wgs84.lon, 10.25 * M_PI / 180.0, 1e-12);
  // The lowest bit stands for "h" and the next for "v", so "hv" gives 3 and "v" alone gives 2.
  EXPECT_EQ(first.flags & 0x3u, 0x3u);
  EXPECT_EQ(second.flags & 0x3u, 0x2u);
  EXPECT_EQ(run.callback.Lines(),
            (std::vector<std::string>{"1 localization imported.", "2 control points imported."}));
}

// An imported control point's geodetic position is marked as valid: without the mark the project
// stores no geodetic position for it, so after saving and opening the project again the
// localization had lost its latitudes, longitudes and heights.
TEST(ImportConversion, ImportedControlPointsKeepTheirGeodeticPositionThroughTheProjectFile)
{
  ProviderRun run;
  run.Provider("loc CP1 59.5 10.25 120 6600000 500000 80 hv\n", {12}).Run();
  morvath_CalibrationPoint imported{};
  ASSERT_TRUE(run.project.Transformation().GetNthPoint(0, &imported));
  EXPECT_NE(imported.flags & CALPT_HAS_WGS84, 0u);

  std::vector<std::uint8_t> bytes;
  qjfile_Error error{};
  ASSERT_TRUE(run.project.WriteToMemory(bytes, &error));
  // A second, empty project is read from the bytes, so what is checked below can only have come
  // through the stored form and not from the first project's memory.
  CQJ3File reopened;
  ASSERT_TRUE(reopened.ReadFromMemory(bytes.data(), bytes.size(), &error));
  ASSERT_EQ(reopened.Transformation().NumberOfPoints(), 1);
  morvath_CalibrationPoint read{};
  ASSERT_TRUE(reopened.Transformation().GetNthPoint(0, &read));
  EXPECT_NEAR(read.wgs84.lat, 59.5 * M_PI / 180.0, 1e-12);
  EXPECT_NEAR(read.wgs84.lon, 10.25 * M_PI / 180.0, 1e-12);
  EXPECT_DOUBLE_EQ(read.wgs84.height, 120.0);
}

TEST(ImportConversion, AFailingPointsStepStopsTheLaterSteps)
{
  ProviderRun run;
  std::string script;
  for (int i = 0; i < 150; ++i)
    script += "point P" + std::to_string(i) + " 1 2 3\n";
  script += "line 0 0 0 1 1 1\n";
  CSOProvider provider = run.Provider(script, {2, 1});
  // Must be set before Run, which is why the provider has a name here and is not used as a
  // temporary. The answer of 1000 is too little memory for the import to go on.
  provider.SetMemoryQuery([] { return std::uint64_t{1000}; });
  provider.Run();
  // The points step ends at its first memory check; the lines step does not run.
  const std::uint16_t layer = run.project.NamedLayerIndex(L"DEFAULT");
  ASSERT_NE(layer, 0xFFFF);
  // The check comes after 100 of the 150 points. Those already added stay in the project; a
  // failing step does not take them back.
  EXPECT_EQ(run.project.NumberOfPoints(layer, 1), 100u);
  EXPECT_EQ(run.project.NumberOfPLines(layer, 1), 0);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"Import points : Error !"});
  EXPECT_TRUE(run.callback.Has(importmsg_ErrorLine, 0));
  // Agrees with the table of final codes, where 9 belongs to result -15.
  EXPECT_EQ(run.FinalCode(), 9u);
  EXPECT_TRUE(run.callback.Has(importmsg_Failed, 9));
}

TEST(ImportConversion, ReadFailuresReportTheirCodes)
{
  // Two codes are reported: one in a text message for the failed read, one as the final status.
  // Results -8, -18 and 0 share 49 in the text, yet end with 13, 36 and 36. An empty script
  // reports 14 in both places.
  const struct {
    const char* script;
    std::uint32_t code;
    std::uint32_t final;
  } cases[] = {
      {"result -1\n", 48, 35}, {"", 14, 14}, {"result -8\n", 49, 13}, {"result -18\n", 49, 36}, {"result 0\n", 49, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ProviderRun run;
    run.Provider(c.script, {2}).Run();
    EXPECT_TRUE(run.callback.Has(importmsg_Text, c.code));
    EXPECT_EQ(run.FinalCode(), c.final);
    EXPECT_TRUE(run.callback.Has(importmsg_Failed, c.final));
  }
}

TEST(ImportConversion, TheReportsComeInTheirOrder)
{
  ProviderRun run;
  run.Provider("point P1 1 2 3\n", {2}).Run();
  const auto all = run.callback.Messages();
  ASSERT_GE(all.size(), 4u);
  // The opening report sets the scale from 0 to 100 and moves it to 5; the one after it, code 51,
  // tells that reading has begun. Other tests wait for that code before they step in.
  EXPECT_EQ(all[0].flags, importmsg_StatusAndRange);
  EXPECT_EQ(all[0].code, 41u);
  EXPECT_EQ(all[0].rangeHigh, 100);
  EXPECT_EQ(all[0].position, 5);
  EXPECT_EQ(all[1].flags, importmsg_Status);
  EXPECT_EQ(all[1].code, 51u);
  EXPECT_EQ(all.back().flags, importmsg_Completed);
  // Points: its range from 0 to the count plus one, then each element and the end.
  bool range = false;
  // The points step gives its own range, 0 to 2 for one point: the count plus one, leaving a place
  // for the end. The range flag is tested as a bit because it can come together with others.
  for (const ImportMessage& m : all)
    if (m.code == 42 && (m.flags & importmsg_Range))
      range = m.rangeLow == 0 && m.rangeHigh == 2;
  EXPECT_TRUE(range);
}

TEST(ImportDriver, PointsAndLineworkBitsSetTheirTypesAndFlags)
{
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  const auto script = plugins.Write("in.txt", "point P1 1 2 3\n");
  RecordingCallback callback;
  CQJ3File project;
  CIEImport import;
  import.SetPluginFolder(plugins.Wide().c_str());
  // Returns while the worker still runs, so the test waits for the end before it looks at the
  // records. These stay with the driver after the import has ended, until Cleanup.
  ASSERT_TRUE(import.ReadFromFile(&callback, &project, script.wstring().c_str(), IMPORT_KOF, kPoints | kLines));
  ASSERT_TRUE(callback.WaitForEnd());
  // This pointer is good only until Cleanup, which frees the record; afterwards the driver returns
  // null.
  const TIECommonDefinitions* d = import.Definitions();
  EXPECT_TRUE(d->m_Settings.HasDataType(IE_DATA_SUITE_POINTS));
  EXPECT_TRUE(d->m_Settings.HasDataType(IE_DATA_LINES));
  EXPECT_FALSE(d->m_Settings.HasDataType(IE_DATA_SURFACES));
  EXPECT_EQ(d->m_nFormatCode, 59);
  EXPECT_EQ(d->m_nDistUnits, 26);
  EXPECT_TRUE(import.Options()->m_bSecondFlags[TIEJobOptions::SECOND_POINTS]);
  EXPECT_TRUE(import.Options()->m_bSecondFlags[TIEJobOptions::SECOND_LINEWORK]);
  EXPECT_FALSE(import.Options()->m_bSecondFlags[TIEJobOptions::SECOND_CONTROL_POINTS]);
  import.Cleanup();
  EXPECT_EQ(import.Definitions(), nullptr);
}

TEST(ImportDriver, DistanceUnitsComeFromTheDisplayForDrawingsOnly)
{
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  // The read fails at once, which is enough: the units are set in the definitions whatever the
  // file brings, and a failure also counts as an end to wait for.
  const auto script = plugins.Write("in.txt", "result -1\n");
  for (const auto type : {IMPORT_DXF, IMPORT_KOF}) {
    RecordingCallback callback;
    CQJ3File project;
    CIEImport import;
    import.SetPluginFolder(plugins.Wide().c_str());
    import.SetDisplayUnitQuery([] { return 2; });
    ASSERT_TRUE(import.ReadFromFile(&callback, &project, script.wstring().c_str(), type, kPoints));
    ASSERT_TRUE(callback.WaitForEnd());
    // The query answers 2 in both rounds. The DXF import takes it over; the KOF import keeps the
    // 26 a fresh record holds.
    EXPECT_EQ(import.Definitions()->m_nDistUnits, type == IMPORT_DXF ? 2 : 26);
  }
}

TEST(ImportDriver, AMissingPluginSendsOneFailureAndCleanupFreesTheRest)
{
  ScratchFolder empty;
  wendlo::test::LogCatcher catcher;
  RecordingCallback callback;
  CQJ3File project;
  CIEImport import;
  import.SetPluginFolder(empty.Wide().c_str());
  EXPECT_FALSE(import.ReadFromFile(&callback, &project, L"/nowhere.kof", IMPORT_KOF, kPoints));
  // No wait is needed: the plug-in is looked for before any worker starts, so the failure is
  // reported before ReadFromFile returns.
  const auto all = callback.Messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].flags, 129u);
  EXPECT_EQ(all[0].code, 55u);
  EXPECT_TRUE(all[0].text.IsEmpty());
  // The records and the loader are made before the load fails and are kept until Cleanup; the
  // provider is not made at all.
  EXPECT_NE(import.Definitions(), nullptr);
  EXPECT_NE(import.Loader(), nullptr);
  EXPECT_EQ(import.Provider(), nullptr);
  import.Cleanup();
  EXPECT_EQ(import.Definitions(), nullptr);
  EXPECT_EQ(import.Options(), nullptr);
  EXPECT_EQ(import.Loader(), nullptr);
}

TEST(ImportDriver, CleanupOfAFreshObjectDoesNothing)
{
  // No read has been started, so there is no worker, record or loader to free, and Cleanup has to
  // cope with that.
  CIEImport import;
  import.Cleanup();
  EXPECT_EQ(import.Provider(), nullptr);
  EXPECT_EQ(import.Definitions(), nullptr);
}

// A driver over the stand-in plug-in whose read waits until it is stopped.
class BlockedImport : public ::testing::Test {
protected:
  void SetUp() override
  {
    plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
    // The word "block" makes the plug-in's read wait for a stop, so a test can act during the read
    // without racing against its end.
    script = plugins.Write("in.txt", "block\n").wstring();
  }
  bool Start(CIEImport& import)
  {
    import.SetPluginFolder(plugins.Wide().c_str());
    return import.ReadFromFile(&callback, &project, script.c_str(), IMPORT_KOF, kPoints);
  }

  // The worker uses the callback and the project until the import is torn down. As fixture members
  // they outlive the CIEImport that each test keeps as a local.
  ScratchFolder plugins;
  std::wstring script;
  RecordingCallback callback;
  CQJ3File project;
};

TEST_F(BlockedImport, ASecondReadWhileOneRunsIsRefused)
{
  CIEImport import;
  ASSERT_TRUE(Start(import));
  // If the refused call replaced the record, the running worker would be left with a freed one; an
  // unchanged pointer shows that it does not.
  const TIECommonDefinitions* first = import.Definitions();
  EXPECT_FALSE(import.ReadFromFile(&callback, &project, script.c_str(), IMPORT_KOF, kPoints));
  // The running worker's records stay as they are.
  EXPECT_EQ(import.Definitions(), first);
  import.Cleanup();
}

TEST_F(BlockedImport, ACancelWhileReadingEndsAsCancelled)
{
  CIEImport import;
  ASSERT_TRUE(Start(import));
  // Code 51 comes as the read begins. Cancelling without this wait could hit the worker before it
  // reads, which is another case.
  ASSERT_TRUE(testsupport::WaitFor([&] { return callback.Has(importmsg_Status, 51); }, std::chrono::seconds(30)));
  import.Provider()->Cancel();
  ASSERT_TRUE(callback.WaitForEnd());
  EXPECT_TRUE(callback.Has(importmsg_Cancelled, 7));
  EXPECT_TRUE(callback.Has(importmsg_Status, 10));
  EXPECT_TRUE(callback.Has(importmsg_Failed, 10));
  // The flag is shared by all imports of the process, so a cancel must not leave it set for the
  // next one.
  EXPECT_FALSE(CIEData::m_bStopProcess.load());
  import.Cleanup();
}

// A callback that cancels its provider, on the worker's thread, as the summary line that
// begins with `line` is reported: the cancel comes at a known step of the conversion.
class CancelAtLine : public ImportCallback {
public:
  explicit CancelAtLine(std::string line) : m_line(std::move(line)) {}
  void Invoke(const ImportMessage& message) override
  {
    // Recorded before the cancel, so that the summary line stands ahead of the reports the cancel
    // itself produces. Cancel calls back into Invoke on the same thread, which is why the pointer
    // is cleared first; otherwise it could cancel again.
    m_record.Invoke(message);
    if (m_provider && message.flags == importmsg_Text &&
        std::string(CStringA(message.text).GetString()).rfind(m_line, 0) == 0) {
      CSOProvider* provider = m_provider;
      m_provider = nullptr; // the cancel's own report comes back here
      provider->Cancel();
    }
  }
  // Set after construction, because the provider needs the callback first. While it is null,
  // messages are only recorded.
  CSOProvider* m_provider = nullptr;
  RecordingCallback m_record;

private:
  std::string m_line;
};

// A cancel while the import converts ends it as cancelled even when it comes after the last
// look inside a step: the steps after it are not converted, so the import is not complete.
TEST(ImportConversion, ACancelWhileConvertingEndsAsCancelledNotCompleted)
{
  // In the first row the cancel falls between the points step and the lines step, in the second
  // between the layers and the points on them. In both, the step that was just finished reported
  // success.
  const struct {
    const char* cancelAt;
    const char* script;
    std::initializer_list<int> types;
  } cases[] = {
      {"3 points imported.", "points 3\nline 0 0 0 1 1 1\n", {2, 1}},
      {"1 layer imported.", "layer STAKES 0 0x0000FF\npoint P1 1 2 3\nonlayer STAKES\n", {2}},
  };
  for (const auto& c : cases) {
    ScratchFolder plugins;
    plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
    CIEParsersLoader loader(plugins.Wide().c_str());
    CQJ3File project;
    TIECommonDefinitions definitions;
    TIEJobOptions options;
    definitions.m_strFilePath = plugins.Write("input.txt", c.script).wstring().c_str();
    definitions.m_eImportType = IMPORT_KOF;
    definitions.m_Settings.RemoveAllDataTypes();
    for (int t : c.types)
      definitions.m_Settings.AddDataType(static_cast<EIEDataType>(t));
    CancelAtLine callback(c.cancelAt);
    CSOProvider provider(&project, &options, &definitions, &loader, &callback);
    callback.m_provider = &provider;
    provider.Run();
    // A null pointer proves that the awaited line was reported; without this check a changed
    // wording would let the test pass with no cancel at all.
    ASSERT_EQ(callback.m_provider, nullptr) << c.cancelAt << ": the cancel was not given";
    const RecordingCallback& seen = callback.m_record;
    EXPECT_TRUE(seen.Has(importmsg_Status, importcode_CleaningUp)) << c.cancelAt;
    EXPECT_TRUE(seen.Has(importmsg_Cancelled, importcode_Cancelled)) << c.cancelAt;
    EXPECT_TRUE(seen.Has(importmsg_Status, importcode_OperationCanceled)) << c.cancelAt;
    EXPECT_TRUE(seen.Has(importmsg_Failed, importcode_OperationCanceled)) << c.cancelAt;
    // Tested as a bit, so a message that combines completion with another flag is caught too.
    for (const ImportMessage& m : seen.Messages())
      EXPECT_EQ(m.flags & importmsg_Completed, 0u) << c.cancelAt << ": a cancelled import reported complete";
  }
}

TEST_F(BlockedImport, CleanupStopsARunningImportAndReportsIt)
{
  {
    CIEImport import;
    ASSERT_TRUE(Start(import));
    import.Cleanup();
    // Cleanup waits for the blocked worker to stop before it frees the provider, so the messages
    // read below are final.
    EXPECT_EQ(import.Provider(), nullptr);
  }
  const auto all = callback.Messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().flags, importmsg_Stopped);
  EXPECT_FALSE(CIEData::m_bStopProcess.load());
}

TEST_F(BlockedImport, TheDestructorStopsARunningImportAndNothingFollows)
{
  {
    CIEImport import;
    // The block ends here with the read still waiting and no call to Cleanup, so the destructor
    // alone has to stop the worker.
    ASSERT_TRUE(Start(import));
  }
  EXPECT_FALSE(CIEData::m_bStopProcess.load());
  const auto all = callback.Messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().flags, importmsg_Stopped);
}

TEST_F(BlockedImport, CancellingOneImportLeavesAnotherRunning)
{
  // Declared before the two imports, so the second worker's callback and project are destroyed
  // after it.
  RecordingCallback otherCallback;
  CQJ3File otherProject;
  CIEImport first;
  CIEImport second;
  ASSERT_TRUE(Start(first));
  second.SetPluginFolder(plugins.Wide().c_str());
  ASSERT_TRUE(second.ReadFromFile(&otherCallback, &otherProject, script.c_str(), IMPORT_KOF, kPoints));
  // Both imports must be inside their reads before one is cancelled; otherwise the second could
  // seem untouched only because it had not begun.
  ASSERT_TRUE(testsupport::WaitFor([&] { return callback.Has(importmsg_Status, 51); }, std::chrono::seconds(30)));
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return otherCallback.Has(importmsg_Status, 51); }, std::chrono::seconds(30)));
  first.Provider()->Cancel();
  ASSERT_TRUE(callback.WaitForEnd());
  EXPECT_TRUE(callback.Has(importmsg_Cancelled, 7));
  // The other import is still reading: only its own cancel ends it.
  EXPECT_FALSE(otherCallback.Ended());
  EXPECT_TRUE(second.Provider()->IsRunning());
  // Stage 2 is the read, where the script keeps the second import until it is cancelled itself.
  EXPECT_EQ(second.Provider()->Stage(), 2);
  EXPECT_FALSE(CIEData::m_bStopProcess.load());
  second.Provider()->Cancel();
  ASSERT_TRUE(otherCallback.WaitForEnd());
  EXPECT_TRUE(otherCallback.Has(importmsg_Cancelled, 7));
  first.Cleanup();
  second.Cleanup();
}

// A recording callback that holds the worker at its n-th report until the test lets it go, so
// the test steps in at a known moment of the import.
class GatedCallback : public ImportCallback {
public:
  explicit GatedCallback(std::size_t gate) : m_gate(gate) {}
  void Invoke(const ImportMessage& message) override
  {
    // The wait below gives this lock up while the worker is held, so the test's thread can still
    // call Messages and Release. Reports are counted from 1, and only the one that matches the
    // gate stops; later ones pass straight through.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
    if (m_messages.size() != m_gate)
      return;
    m_held = true;
    m_changed.notify_all();
    // The condition covers a release that came before the wait, which then returns at once, and
    // wake-ups without a release.
    m_changed.wait(lock, [this] { return m_released; });
  }
  // Waits until the worker is held at its gate, or has ended without reaching it.
  bool WaitUntilHeldOr(const std::function<bool()>& ended)
  {
    return testsupport::WaitFor(
        [&] {
          // The ended check runs with this lock held, so it must not call back into this object,
          // whose mutex cannot be locked twice by one thread.
          std::lock_guard<std::mutex> lock(m_mutex);
          return m_held || ended();
        },
        std::chrono::seconds(30));
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  std::vector<ImportMessage> Messages() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<ImportMessage> m_messages;
  std::size_t m_gate;
  bool m_held = false;
  bool m_released = false;
};

// Cleanup and Cancel from the caller's thread at any moment of a running import: before it
// reads, while it converts, as it ends. Each stops the worker (or finds it ended), and nothing
// reaches the callback after Cleanup has returned.
TEST(ImportDriver, CleanupAndCancelAtAnyMomentStopTheWorkerCleanly)
{
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  const auto script = plugins.Write("many.txt", "points 300\n").wstring();
  // The report the worker is held at: the first ones come before the read, then one a point;
  // the 311th and last is the end of the import.
  for (const std::size_t gate : {1, 2, 6, 40, 250, 300, 305, 309, 310, 311}) {
    // Each gate is tried with Cleanup alone and with a Cancel just before it, which gives the
    // worker two stops in a row.
    for (const bool cancelFirst : {false, true}) {
      // The callback and the project are declared before the import, so they are still there while
      // its destructor runs.
      GatedCallback callback(gate);
      CQJ3File project;
      CIEImport import;
      import.SetPluginFolder(plugins.Wide().c_str());
      ASSERT_TRUE(import.ReadFromFile(&callback, &project, script.c_str(), IMPORT_KOF, kPoints));
      ASSERT_TRUE(callback.WaitUntilHeldOr([&] { return !import.Provider()->IsRunning(); })) << gate;
      // Kept for the failure text only. The worker is released before the calls below because
      // Cleanup returns only when the worker is done, and one still held in the callback could
      // never finish.
      const int stage = import.Provider()->Stage();
      // The worker goes on while the caller cancels and cleans up.
      callback.Release();
      if (cancelFirst)
        import.Provider()->Cancel();
      import.Cleanup();
      const auto all = callback.Messages();
      ASSERT_FALSE(all.empty());
      // Which ending comes is left open, as the released worker races with the stop: late gates
      // such as 310 may let it complete first.
      const std::uint32_t last = all.back().flags;
      // Stopped from outside, or ended on its own before the stop came.
      EXPECT_TRUE(last == importmsg_Stopped || (last & (importmsg_Completed | importmsg_Failed)) != 0)
          << "held at report " << gate << " in stage " << stage << ", last kind " << last;
      EXPECT_FALSE(CIEData::m_bStopProcess.load());
      // The list is fetched a second time and compared with the copy taken right after Cleanup, so
      // a worker still reporting would show as a longer list.
      EXPECT_EQ(callback.Messages().size(), all.size()) << "a report after Cleanup";
    }
  }
}
