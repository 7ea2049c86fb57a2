/*
 * Checks CAutocadFile by taking drawings through real DXF files. Most tests fill a project, write
 * it into a temporary folder, read it back with a fresh CAutocadFile and compare the contents
 * through the project accessors, which the reader offers because it can itself be used as a
 * CQJ3File. Others write small DXF texts by hand, or fill the object from a drawing in memory, to
 * pin down units, rotation, face splitting, refusal and cancelling. The constructor argument is
 * the length of one drawing unit in metres, and a plain number passed to Read selects which kinds
 * of entity are kept. Tests share nothing but the fixture's helpers, as each has its own folder.
 */
#include "project/AutocadFile.h"

#include "platform/farthen/DxfDrawing.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "testsupport/DxfBinary.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test its own folder, made before the test body and removed with all its files
// afterwards, also when an assertion ends the test early.
class AutocadFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id and the test name together keep tests that run at the same time in several
    // processes from touching each other's files.
    m_dir = std::filesystem::temp_directory_path() /
            ("farthen_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  // Returns a temporary string. Its c_str() is valid only until the end of the full expression, so
  // use it directly as a call argument and don't store the pointer.
  std::wstring Path(const char* name) const { return (m_dir / name).wstring(); }
  // Binary mode keeps zero bytes and line ends as given. The unnamed stream is closed at the end
  // of the statement, so the file is complete before a reader opens it.
  void WriteText(const char* name, const std::string& text) const
  {
    std::ofstream(m_dir / name, std::ios::binary) << text;
  }
  // A file that can't be opened gives an empty string, not a failure.
  std::string ReadText(const char* name) const
  {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path m_dir;
};

// A TIN of two triangles over the unit square scaled by `size`, rising to the north-east.
CGeoTIN* SquareTin(const wchar_t* name, double size)
{
  // Corners are north, east, elevation, three for each triangle. The diagonal's two ends appear in
  // both triangles, so six corners stand for four distinct points.
  const geo_nee corners[] = {{0, 0, 10}, {0, size, 11},    {size, size, 12},
                             {0, 0, 10}, {size, size, 12}, {size, 0, 11}};
  // Returned as a raw pointer, which Fill passes straight on to AddTin; no test deletes it.
  auto* tin = new CGeoTIN();
  tin->SetName(name);
  // EXPECT is needed here because the ASSERT macros return without a value and so can't be used in
  // a function that returns one.
  EXPECT_EQ(tin->CreateTriangles(2, corners, nullptr, nullptr, nullptr, 0.00001), 1);
  return tin;
}

// A project with two layers holding named and coloured points, a closed polyline with an arc,
// an open 3D polyline, a label, and two TINs (the second current).
void Fill(CQJ3File& p)
{
  const std::uint16_t survey = p.CreateNewLayer(CString(L"Survey"), 2, nullptr, nullptr);
  const std::uint16_t kerbs = p.CreateNewLayer(CString(L"Kerbs"), 4, nullptr, nullptr);
  // These fractions are exact in binary (.125, .5, .25), so the round trip can be compared with
  // EXPECT_EQ and any rounding in the text form shows.
  CGeoPoint a(6000000.125, 500000.5, 101.25);
  CGeoPoint b(6000010.0, 500010.0, 99.0);
  // CP1 has a colour number but no flag that marks it as its own, while CP2 has both. The round
  // trip must keep that difference and not just the numbers.
  p.AddPointBasic(L"CP1", nullptr, a, survey, qjfile_PtGrid, 0, 6);
  p.AddPointBasic(L"CP2", nullptr, b, survey, qjfile_PtGrid | qjfile_PtColorSet, 0, 11);
  const std::uint16_t ring = p.CreateNewPLine(kerbs, 0, qjfile_PLClosed, 0);
  p.AddPLineVertex(kerbs, ring, geo_nee{0, 0, 5}, 1.0); // a half circle to the next vertex
  p.AddPLineVertex(kerbs, ring, geo_nee{0, 10, 5}, 0.0);
  // The bulge describes the segment that starts at its vertex, so on the last vertex of a closed
  // line it bends the closing segment. The negative sign turns that arc the other way.
  p.AddPLineVertex(kerbs, ring, geo_nee{10, 10, 6}, -0.25);
  // An open line whose elevations go 1, 2, 4, so its heights can't be held by one elevation for
  // the whole line.
  const std::uint16_t edge = p.CreateNewPLine(kerbs, 0, qjfile_PLColorSet, 40);
  p.AddPLineVertex(kerbs, edge, geo_nee{1, 1, 1}, 0.0);
  p.AddPLineVertex(kerbs, edge, geo_nee{2, 2, 2}, 0.0);
  p.AddPLineVertex(kerbs, edge, geo_nee{3, 2, 4}, 0.0);
  // The angle is in radians here, while DXF text rotation is in degrees, so a round trip converts
  // pi/6 to 30 and back.
  p.AddLabel(L"Kerb A", kerbs, geo_nee{5, 6, 0}, 1.5, std::numbers::pi / 6, 0, 0);
  p.AddTin(SquareTin(L"Existing", 10), qjfile_None16, 0x0100, 0, 0);
  p.AddTin(SquareTin(L"Design", 20), qjfile_None16, 0x0100, 0, 0);
  // Makes the second TIN current, so that writing the current TIN can be told apart from writing
  // the first.
  p.SetCurrentTinIndex(1);
}

// Finds a layer by name. Ask again for each object, since the same layer need not have the same
// index in a project and in the file read back. A missing name fails the test but still returns
// qjfile_None16, as EXPECT doesn't stop it.
std::uint16_t Layer(CQJ3File& p, const wchar_t* name)
{
  const std::uint16_t l = p.NamedLayerIndex(name);
  EXPECT_NE(l, qjfile_None16) << "no layer " << CString(name).GetString();
  return l;
}

} // namespace

TEST_F(AutocadFileTest, WholeProjectReadsBackWithPointsPolylinesBulgesLabelsAndTins)
{
  CQJ3File project;
  Fill(project);
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(writer.Write(Path("site.dxf").c_str(), &error, &project, autocad_WriteProject), 1);

  // A second object does the reading, so nothing the writer still holds can hide data that is
  // lacking in the file.
  CAutocadFile reader(1.0);
  ASSERT_EQ(reader.Read(Path("site.dxf").c_str(), &error), 1) << reader.LastErrorText().GetString();
  EXPECT_EQ(reader.LastStatus(), farthen::DxfStatus::Ok);

  const std::uint16_t survey = Layer(reader, L"Survey");
  const std::uint16_t kerbs = Layer(reader, L"Kerbs");
  EXPECT_EQ(reader.LayerColorIdx(survey), 2);
  EXPECT_EQ(reader.LayerColorIdx(kerbs), 4);

  // An assertion and not an expectation, because the lines below index these points.
  ASSERT_EQ(reader.NumberOfPoints(survey, 1), 2u);
  EXPECT_STREQ(reader.PointName(survey, 0), L"CP1");
  EXPECT_EQ(reader.PointNEZ(survey, 0).north, 6000000.125);
  EXPECT_EQ(reader.PointNEZ(survey, 0).east, 500000.5);
  EXPECT_EQ(reader.PointNEZ(survey, 0).elev, 101.25);
  EXPECT_FALSE(reader.PointIsColorSet(survey, 0));
  EXPECT_STREQ(reader.PointName(survey, 1), L"CP2");
  EXPECT_TRUE(reader.PointIsColorSet(survey, 1));
  EXPECT_EQ(reader.PointColorIdx(survey, 1), 11);

  ASSERT_EQ(reader.NumberOfPLines(kerbs, 1), 2u);
  EXPECT_TRUE(reader.PLineClosed(kerbs, 0));
  ASSERT_EQ(reader.PLineVCount(kerbs, 0), 3u);
  EXPECT_EQ(reader.PLineBulge(kerbs, 0, 0), 1.0);
  EXPECT_EQ(reader.PLineBulge(kerbs, 0, 2), -0.25);
  EXPECT_EQ(reader.PLineNEZ(kerbs, 0, 2).elev, 6.0);
  // The length depends on positions and bulges together. The half circle over the 10 unit chord
  // alone counts 5 pi = 15.71, so a lost bulge would be far outside the tolerance.
  EXPECT_NEAR(reader.PLineLength(kerbs, 0, false), project.PLineLength(Layer(project, L"Kerbs"), 0, false),
              1e-9);
  EXPECT_FALSE(reader.PLineClosed(kerbs, 1));
  EXPECT_EQ(reader.PLineNEZ(kerbs, 1, 2).east, 2.0);
  EXPECT_EQ(reader.PLineNEZ(kerbs, 1, 2).elev, 4.0);
  EXPECT_TRUE(reader.PLineIsColorSet(kerbs, 1));
  EXPECT_EQ(reader.PLineColorIdx(kerbs, 1), 40);

  ASSERT_EQ(reader.NumberOfLabels(kerbs), 1u);
  EXPECT_STREQ(reader.LabelText(kerbs, 0), L"Kerb A");
  EXPECT_NEAR(reader.LabelRotation(kerbs, 0), std::numbers::pi / 6, 1e-6);
  EXPECT_NEAR(reader.LabelHeight(kerbs, 0), 1.5, 1e-6);

  ASSERT_EQ(reader.NumberOfTins(), 2u);
  for (std::uint16_t t = 0; t < 2; ++t) {
    CGeoTIN* tin = reader.Tin(t);
    CGeoTIN* was = project.Tin(t);
    EXPECT_EQ(tin->Name(), was->Name());
    EXPECT_EQ(tin->NumberOfTriangles(), 2u);
    // The faces are written with corners of their own, so reading has to merge equal corners to
    // get back from six to four points.
    EXPECT_EQ(tin->NumberOfPoints(), 4u);
    EXPECT_DOUBLE_EQ(tin->MaxElevation(), was->MaxElevation());
    EXPECT_DOUBLE_EQ(tin->MaxNorthing(), was->MaxNorthing());
  }
}

// The drawing written as binary DXF (the same groups, typed) reads as the same project.
TEST_F(AutocadFileTest, ABinaryDrawingReadsAsItsAsciiForm)
{
  CQJ3File project;
  Fill(project);
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(writer.Write(Path("ascii.dxf").c_str(), &error, &project, autocad_WriteProject), 1);
  std::ifstream in(std::filesystem::path(Path("ascii.dxf")), std::ios::binary);
  const std::string ascii((std::istreambuf_iterator<char>(in)), {});
  // The binary file is made from the very text that was written, so the two files differ only in
  // encoding.
  WriteText("binary.dxf", testsupport::AsciiToBinaryDxf(ascii));

  // The two readers are compared with each other, not with the project. What the ASCII form itself
  // may lose is the business of the round trip test.
  CAutocadFile fromText(1.0), fromBinary(1.0);
  ASSERT_EQ(fromText.Read(Path("ascii.dxf").c_str(), &error), 1);
  ASSERT_EQ(fromBinary.Read(Path("binary.dxf").c_str(), &error), 1) << fromBinary.LastErrorText().GetString();
  // Equal counts are asserted before each loop, as the indexes of one reader are used on the
  // other.
  ASSERT_EQ(fromBinary.NumberOfLayers(), fromText.NumberOfLayers());
  for (std::uint16_t l = 0; l < fromText.NumberOfLayers(); ++l) {
    EXPECT_STREQ(fromBinary.LayerName(l), fromText.LayerName(l));
    EXPECT_EQ(fromBinary.LayerColorIdx(l), fromText.LayerColorIdx(l));
    ASSERT_EQ(fromBinary.NumberOfPoints(l, 1), fromText.NumberOfPoints(l, 1));
    for (std::uint32_t p = 0; p < fromText.NumberOfPoints(l, 1); ++p) {
      // Compared exactly: a number parsed from text and the same number taken from its binary form
      // must give the same double.
      EXPECT_EQ(fromBinary.PointNEZ(l, p).north, fromText.PointNEZ(l, p).north);
      EXPECT_EQ(fromBinary.PointNEZ(l, p).elev, fromText.PointNEZ(l, p).elev);
    }
    ASSERT_EQ(fromBinary.NumberOfPLines(l, 1), fromText.NumberOfPLines(l, 1));
    for (std::uint32_t pl = 0; pl < fromText.NumberOfPLines(l, 1); ++pl) {
      ASSERT_EQ(fromBinary.PLineVCount(l, pl), fromText.PLineVCount(l, pl));
      for (std::uint32_t v = 0; v < fromText.PLineVCount(l, pl); ++v)
        EXPECT_EQ(fromBinary.PLineBulge(l, pl, v), fromText.PLineBulge(l, pl, v));
    }
    EXPECT_EQ(fromBinary.NumberOfLabels(l), fromText.NumberOfLabels(l));
  }
  ASSERT_EQ(fromBinary.NumberOfTins(), fromText.NumberOfTins());
  for (std::uint16_t t = 0; t < fromText.NumberOfTins(); ++t) {
    EXPECT_EQ(fromBinary.Tin(t)->NumberOfTriangles(), fromText.Tin(t)->NumberOfTriangles());
    EXPECT_EQ(fromBinary.Tin(t)->MaxElevation(), fromText.Tin(t)->MaxElevation());
  }
}

TEST_F(AutocadFileTest, WriteTypesWriteTheirPart)
{
  CQJ3File project;
  Fill(project);
  const std::uint16_t survey = Layer(project, L"Survey");
  const std::uint16_t kerbs = Layer(project, L"Kerbs");
  // Selects the second point and the second polyline, so a writer that took simply the first of
  // each would be noticed.
  project.SelectPoint(survey, 1, qjfile_MainSelection);
  project.SelectPLine(kerbs, 1);
  project.SelectLabel(kerbs, 0);

  // The expected contents for each write type. The tin column is the name of the first TIN read
  // back, or null where none is expected.
  struct Case {
    int type;
    std::uint32_t points;
    std::uint16_t plines, labels, tins;
    const wchar_t* tin;
  } cases[] = {{autocad_WriteCurrentTin, 0, 0, 0, 1, L"Design"},
               {autocad_WriteSelectedLinework, 0, 1, 1, 0, nullptr},
               {autocad_WriteSelectedPoints, 1, 0, 0, 0, nullptr},
               {autocad_WriteProject, 2, 2, 1, 2, L"Existing"}};
  for (const Case& c : cases) {
    CAutocadFile writer(1.0);
    qjfile_Error error = qjfile_NoError;
    // Each pass writes to the same name, so a write must replace the former file completely or its
    // entities would be counted again.
    ASSERT_EQ(writer.Write(Path("part.dxf").c_str(), &error, &project, c.type), 1);
    CAutocadFile reader(1.0);
    ASSERT_EQ(reader.Read(Path("part.dxf").c_str(), &error), 1) << c.type;
    std::uint32_t points = 0;
    std::uint16_t plines = 0, labels = 0;
    for (std::uint16_t l = 0; l < reader.NumberOfLayers(); ++l) {
      points += reader.NumberOfPoints(l, 1);
      plines = static_cast<std::uint16_t>(plines + reader.NumberOfPLines(l, 1));
      labels = static_cast<std::uint16_t>(labels + reader.NumberOfLabels(l));
    }
    EXPECT_EQ(points, c.points) << c.type;
    EXPECT_EQ(plines, c.plines) << c.type;
    EXPECT_EQ(labels, c.labels) << c.type;
    // Stops the test on a mismatch, because Tin(0) is used right after.
    ASSERT_EQ(reader.NumberOfTins(), c.tins) << c.type;
    if (c.tin) {
      EXPECT_EQ(reader.Tin(0)->Name(), CString(c.tin)) << c.type;
    }
    // The count alone would not show which point was written; the name proves it is the selected
    // one.
    if (c.type == autocad_WriteSelectedPoints) {
      EXPECT_STREQ(reader.PointName(Layer(reader, L"Survey"), 0), L"CP2");
    }
  }
}

TEST_F(AutocadFileTest, ReadSelectionsGiveTheCallersTheirPart)
{
  CQJ3File project;
  Fill(project);
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(writer.Write(Path("all.dxf").c_str(), &error, &project, autocad_WriteProject), 1);

  // Points (1): the points command copies them into its project, layer by layer.
  CAutocadFile points(1.0);
  // This overload takes a selection instead of an error pointer. The values are bits: 1 for
  // points, 2 for faces, and 12 for 4 and 8 together, linework and labels.
  ASSERT_EQ(points.Read(Path("all.dxf").c_str(), 1), 1);
  EXPECT_EQ(points.NumberOfTins(), 0u);
  CQJ3File target;
  // The target starts with a layer of another name, so CopyPoints has to create Survey by itself.
  target.CreateNewLayer(CString(L"0"), 6, nullptr, nullptr);
  target.CopyPoints(points, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers);
  ASSERT_NE(target.NamedLayerIndex(L"Survey"), qjfile_None16);
  EXPECT_EQ(target.NumberOfPoints(target.NamedLayerIndex(L"Survey"), 1), 2u);

  // Faces (2): the TINs only.
  CAutocadFile faces(1.0);
  ASSERT_EQ(faces.Read(Path("all.dxf").c_str(), 2), 1);
  EXPECT_EQ(faces.NumberOfTins(), 2u);
  // Layers may exist after such a read, but they must hold no points and no polylines.
  for (std::uint16_t l = 0; l < faces.NumberOfLayers(); ++l) {
    EXPECT_EQ(faces.NumberOfPoints(l, 1), 0u);
    EXPECT_EQ(faces.NumberOfPLines(l, 1), 0u);
  }

  // Linework and labels (12).
  CAutocadFile lines(1.0);
  ASSERT_EQ(lines.Read(Path("all.dxf").c_str(), 12), 1);
  EXPECT_EQ(lines.NumberOfTins(), 0u);
  const std::uint16_t kerbs = Layer(lines, L"Kerbs");
  EXPECT_EQ(lines.NumberOfPLines(kerbs, 1), 2u);
  EXPECT_EQ(lines.NumberOfLabels(kerbs), 1u);
  // This project starts without the Kerbs layer, so the two copies must create it and then share
  // it: the lines and the label are looked up under the same name.
  CQJ3File linework;
  linework.CopyPolylines(lines, nullptr, qjfile_AllLayers, qjfile_AllLayers);
  linework.CopyLabels(lines, nullptr);
  EXPECT_EQ(linework.NumberOfPLines(Layer(linework, L"Kerbs"), 1), 2u);
  EXPECT_EQ(linework.NumberOfLabels(Layer(linework, L"Kerbs")), 1u);
}

TEST_F(AutocadFileTest, DrawingUnitsScaleByTheUnitLength)
{
  // Drawings in US survey feet: 1000 drawing units are 304.8 m in the project, and back.
  WriteText("feet.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1000\n20\n2000\n30\n100\n0\nTEXT\n10\n0\n20\n0\n"
            "40\n10\n1\nT\n0\nENDSEC\n0\nEOF\n");
  CAutocadFile reader(0.3048);
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(reader.Read(Path("feet.dxf").c_str(), &error), 1);
  const std::uint16_t zero = Layer(reader, L"0");
  // DXF group 10 is x and becomes east, group 20 is y and becomes north. So x = 1000 gives 1000 *
  // 0.3048 = 304.8 east, and y = 2000 gives 609.6 north.
  EXPECT_NEAR(reader.PointNEZ(zero, 0).east, 304.8, 1e-9);
  EXPECT_NEAR(reader.PointNEZ(zero, 0).north, 609.6, 1e-9);
  EXPECT_NEAR(reader.PointNEZ(zero, 0).elev, 30.48, 1e-9);
  // Text heights are lengths too and scale with the coordinates: 10 * 0.3048 = 3.048.
  EXPECT_NEAR(reader.LabelHeight(zero, 0), 3.048, 1e-6);

  CAutocadFile writer(0.3048);
  // The reader itself serves as the project to write, and its metres must be divided by the unit
  // length again.
  ASSERT_EQ(writer.Write(Path("back.dxf").c_str(), &error, &reader, autocad_WriteProject), 1);
  CAutocadFile again(0.3048);
  ASSERT_EQ(again.Read(Path("back.dxf").c_str(), &error), 1);
  EXPECT_NEAR(again.PointNEZ(Layer(again, L"0"), 0).east, 304.8, 1e-9);
  // Reading back with the same unit would also succeed if neither direction scaled. Finding 1000
  // in the text shows that the file holds drawing units and not 304.8.
  EXPECT_NE(ReadText("back.dxf").find("\n1000"), std::string::npos);
}

// A drawing that declares its length unit in the header is read in that unit whatever the
// user's unit; "unitless" (0) or no declaration keeps the user's.
TEST_F(AutocadFileTest, TheHeadersDeclaredUnitWinsOverTheUsersUnit)
{
  // The codes are those of $INSUNITS: 1 inch, 2 foot, 4 millimetre, 6 metre, 21 US survey foot. An
  // unknown code such as 9999 falls back to the user's unit, like 0. Code 21 gives 304.8006 m for
  // 1000 units against 304.8 m for feet, a gap far above the tolerance of 1e-9, so the two feet
  // can't be mixed up.
  const struct {
    const char* insunits; // null: no $INSUNITS in the header
    double metresPerUnit;
  } cases[] = {
      {nullptr, 0.3048}, {"0", 0.3048}, {"1", 0.0254},           {"2", 0.3048},
      {"4", 0.001},      {"6", 1.0},    {"21", 1200.0 / 3937.0}, {"9999", 0.3048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.insunits ? c.insunits : "none");
    // For the null case the variable is left out altogether, but the HEADER section stays, so a
    // header without a declaration is covered.
    const std::string header = c.insunits ? std::string("9\n$INSUNITS\n70\n") + c.insunits + "\n" : "";
    WriteText("units.dxf",
              "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n" + header +
                  "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1000\n20\n2000\n30\n100\n"
                  "0\nTEXT\n10\n0\n20\n0\n40\n10\n1\nT\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n"
                  "31\n0\n0\nENDSEC\n0\nEOF\n");
    CAutocadFile reader(0.3048); // the user works in feet
    qjfile_Error error = qjfile_NoError;
    ASSERT_EQ(reader.Read(Path("units.dxf").c_str(), &error), 1);
    const std::uint16_t zero = Layer(reader, L"0");
    EXPECT_NEAR(reader.PointNEZ(zero, 0).east, 1000 * c.metresPerUnit, 1e-9);
    EXPECT_NEAR(reader.PointNEZ(zero, 0).north, 2000 * c.metresPerUnit, 1e-9);
    EXPECT_NEAR(reader.PointNEZ(zero, 0).elev, 100 * c.metresPerUnit, 1e-9);
    EXPECT_NEAR(reader.LabelHeight(zero, 0), 10 * c.metresPerUnit, 1e-6);
    // The end of the LINE (group 11) is 10 units east, so linework is shown to scale by the
    // declared unit as well as points and text.
    EXPECT_NEAR(reader.PLineNEZ(zero, 0, 1).east, 10 * c.metresPerUnit, 1e-9);
  }
}

TEST_F(AutocadFileTest, LabelRotationTurnsCounterClockwiseAsInTheDrawing)
{
  // A text turned 90 degrees runs north from its insertion point.
  WriteText("turn.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n50\n90\n1\nHHHH\n0\nENDSEC\n0\nEOF\n");
  CAutocadFile reader(1.0);
  // Selection 8 keeps labels only. Group 50 in the text above is the rotation in degrees.
  ASSERT_EQ(reader.Read(Path("turn.dxf").c_str(), 8), 1);
  const std::uint16_t l = Layer(reader, L"0");
  ASSERT_GT(reader.LabelSegmentCount(l, 0), 0u);
  // Start far below any real coordinate, so the first segment sets both values.
  double maxNorth = -1e9, maxEast = -1e9;
  for (std::uint16_t s = 0; s < reader.LabelSegmentCount(l, 0); ++s) {
    maxEast = std::max(maxEast, reader.LabelSegmentX(l, 0, s));
    maxNorth = std::max(maxNorth, reader.LabelSegmentY(l, 0, s));
  }
  // The text is 1 high and four letters long. Turned the right way it reaches well north and stays
  // narrow to the east. Unturned it would run east past 1.5, and turned clockwise it would run
  // south, so either mistake fails one of the two checks.
  EXPECT_GT(maxNorth, 2.0);
  EXPECT_LT(maxEast, 1.5);
}

TEST_F(AutocadFileTest, DwgEmptyBinaryAndBrokenDrawingsAreRefusedAndLeaveNothing)
{
  // The strings with zero bytes are given with their length, because a plain literal would end at
  // the first zero. The binary file holds the 22 byte signature and no groups, and the cut one
  // stops after group code 10 without its value.
  struct Case {
    const char* file;
    std::string bytes;
    farthen::DxfStatus status;
    qjfile_Error error;
  } cases[] = {
      {"plan.dwg", std::string("AC1018\0\0\0\0\0\0\x03", 13), farthen::DxfStatus::DwgNotSupported,
       qjfile_ReadError},
      {"bin.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), farthen::DxfStatus::Malformed,
       qjfile_ReadError},
      {"cut.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n", farthen::DxfStatus::Malformed, qjfile_ReadError},
      {"missing.dxf", "", farthen::DxfStatus::CannotOpen, qjfile_ReadError},
  };
  for (const Case& c : cases) {
    // An empty string means the file is not created, which gives the case of a missing file.
    if (!c.bytes.empty())
      WriteText(c.file, c.bytes);
    CAutocadFile reader(1.0);
    // Calls the free helper, not the member function of that name, to put layers and TINs into the
    // object. The zero counts below then prove that a failed read clears old contents.
    Fill(reader); // what was in the object before goes
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(reader.Read(Path(c.file).c_str(), &error), 0) << c.file;
    EXPECT_EQ(error, c.error) << c.file;
    EXPECT_EQ(reader.LastStatus(), c.status) << c.file;
    EXPECT_FALSE(reader.LastErrorText().IsEmpty()) << c.file;
    EXPECT_EQ(reader.NumberOfLayers(), 0u) << c.file;
    EXPECT_EQ(reader.NumberOfTins(), 0u) << c.file;
  }
  CAutocadFile reader(1.0);
  // Uses plan.dwg left by the loop above. The overload without an error pointer can report its
  // reason only through LastErrorText.
  ASSERT_EQ(reader.Read(Path("plan.dwg").c_str(), 1), 0);
  EXPECT_NE(reader.LastErrorText().Find(L"DWG"), -1);
}

TEST_F(AutocadFileTest, ProgressReportsLoadingAndTinBuildingAndCanCancel)
{
  CQJ3File project;
  Fill(project);
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(writer.Write(Path("progress.dxf").c_str(), &error, &project, autocad_WriteCurrentTin), 1);

  // Collects the calls and tells the callback where to cancel. With stopAt 0 the first read runs
  // through, as long as no reported stage has the number 0.
  struct Seen {
    std::vector<std::pair<std::uint16_t, std::wstring>> calls;
    std::uint16_t stopAt = 0;
  } seen;
  // The lambda captures nothing, so it can be passed as a plain function pointer. Its state comes
  // through the data pointer, so seen must outlive each read. Returning 0 cancels the read and 1
  // lets it go on.
  auto callback = [](std::uint16_t stage, const wchar_t* text, double percent, void* data) -> int {
    auto* s = static_cast<Seen*>(data);
    EXPECT_GE(percent, 0.0);
    EXPECT_LE(percent, 100.0);
    s->calls.emplace_back(stage, text ? text : L"");
    return stage == s->stopAt ? 0 : 1;
  };
  CAutocadFile reader(1.0);
  reader.SetProgressCallback(callback, &seen);
  ASSERT_EQ(reader.Read(Path("progress.dxf").c_str(), &error), 1);
  bool loading = false, tin = false;
  for (const auto& [stage, text] : seen.calls) {
    // While loading, the text is the file name without its folder. While building, it is the name
    // of the TIN.
    loading = loading || (stage == autocad_StageLoading && text == L"progress.dxf");
    tin = tin || (stage == autocad_StageTin && text == L"Design");
  }
  EXPECT_TRUE(loading);
  EXPECT_TRUE(tin);

  // Cancels once at each stage. The later one matters most, as the drawing is loaded by then and a
  // half built result must still not stay in the object.
  for (std::uint16_t stop : {autocad_StageLoading, autocad_StageTin}) {
    seen.calls.clear();
    seen.stopAt = stop;
    CAutocadFile cancelled(1.0);
    cancelled.SetProgressCallback(callback, &seen);
    error = qjfile_NoError;
    EXPECT_EQ(cancelled.Read(Path("progress.dxf").c_str(), &error), 0) << stop;
    EXPECT_EQ(error, qjfile_Cancelled) << stop;
    EXPECT_EQ(cancelled.NumberOfTins(), 0u) << stop;
  }
}

TEST_F(AutocadFileTest, RefusedWritesWriteNothing)
{
  CQJ3File project;
  Fill(project);
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  // The writer does not create missing folders; it reports that the file can't be created.
  EXPECT_EQ(writer.Write((m_dir / "no" / "such" / "folder.dxf").wstring().c_str(), &error, &project, 3), 0);
  EXPECT_EQ(error, qjfile_CreateError);
  error = qjfile_NoError;
  EXPECT_EQ(writer.Write(Path("x.dxf").c_str(), &error, nullptr, 3), 0);
  EXPECT_EQ(error, qjfile_CreateError);
  // 7 is not a known write type. It is refused before a file appears, which the check on the next
  // line covers for the null project as well.
  EXPECT_EQ(writer.Write(Path("x.dxf").c_str(), &error, &project, 7), 0);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "x.dxf"));
  // Only DXF is written: a DWG name is refused and says why.
  error = qjfile_NoError;
  // The capital letters show that the extension is recognised whatever its case.
  EXPECT_EQ(writer.Write(Path("x.DWG").c_str(), &error, &project, 3), 0);
  EXPECT_EQ(error, qjfile_CreateError);
  EXPECT_EQ(writer.LastStatus(), farthen::DxfStatus::DwgNotSupported);
  EXPECT_NE(writer.LastErrorText().Find(L"DWG"), -1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "x.DWG"));
}

TEST_F(AutocadFileTest, QuadrilateralFacesSplitAndDegenerateOnesVanish)
{
  // The drawing is built in memory and passed to the member Fill, so this test covers the
  // conversion alone, without parser or file.
  farthen::DxfDrawing d;
  const std::uint32_t ground = d.LayerIndex(L"ground");
  const std::uint32_t flat = d.LayerIndex(L"Flat");
  d.faces.push_back(farthen::DxfFace{ground, {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}});
  // Corners 1 and 2 are the same, and so are 3 and 4. Both halves, 1-2-3 and 1-3-4, then have two
  // equal corners and no area, so nothing is left to build from.
  d.faces.push_back(farthen::DxfFace{flat, {{0, 0, 1}, {0, 0, 1}, {10, 10, 3}, {10, 10, 3}}});
  CAutocadFile file(1.0);
  ASSERT_EQ(file.Fill(d, 2), 1);
  ASSERT_EQ(file.NumberOfTins(), 1u); // the degenerate layer makes no TIN
  EXPECT_EQ(file.Tin(0)->Name(), CString(L"ground"));
  EXPECT_EQ(file.Tin(0)->NumberOfTriangles(), 2u);
  EXPECT_EQ(file.Tin(0)->NumberOfPoints(), 4u);
  // A current TIN is chosen without any call to SetCurrentTinIndex.
  EXPECT_NE(file.CurrentTin(), nullptr);
}

// A drawing's quadrilateral faces read from the file as two triangles each (corners 1-2-3 and
// 1-3-4), so that the surface holds the whole of each face; a quadrilateral with three corners in
// a line in plan gives only its half with area, whose heights then reach that line too.
TEST_F(AutocadFileTest, QuadrilateralFacesFromAFileSplitInTwoAndLeaveOutAHalfWithoutArea)
{
  struct Corner {
    double x, y, z;
  };
  // A place in plan and the height the surface must have there. East comes first, matching the x,
  // y order of the corners.
  struct Probe {
    double east, north, elevation;
  };
  struct Case {
    const char* what;
    std::vector<std::array<Corner, 4>> faces;
    std::uint32_t triangles;
    std::vector<Probe> probes;
  };
  // The probes tell the two possible diagonals apart. In the first face the point (2, 8) lies in
  // 1-3-4, whose plane is 1 - 0.2 east + 0.4 north, giving 1 - 0.4 + 3.2 = 3.8. A split from
  // corner 2 to corner 4 would give 4.2. In the cases with corners in a line, a probe lies on that
  // line, at the edge of the one triangle kept.
  const Case cases[] = {
      {"two quadrilaterals side by side",
       {{{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {0, 10, 5}}},
        {{{10, 0, 1}, {20, 0, 1}, {20, 10, 1}, {10, 10, 3}}}},
       4,
       {{2, 8, 3.8}, {8, 2, 1.4}, {12, 8, 2.2}, {18, 2, 1.0}}},
      {"corners 1, 2 and 3 in a line",
       {{{{0, 0, 1}, {5, 0, 1}, {10, 0, 1}, {10, 10, 3}}}},
       1,
       {{5, 0, 1.0}, {8, 2, 1.4}, {9, 9, 2.8}}},
      {"corners 1, 3 and 4 in a line",
       {{{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {5, 5, 2}}}},
       1,
       {{5, 5, 2.0}, {8, 2, 1.4}}},
      {"a triangle repeating its third corner",
       {{{{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {10, 10, 3}}}},
       1,
       {{8, 2, 1.4}}},
  };
  for (const Case& c : cases) {
    std::ostringstream text;
    text << "0\nSECTION\n2\nENTITIES\n";
    for (const auto& face : c.faces) {
      text << "0\n3DFACE\n8\nGround\n";
      // Corner k has its x, y and z in groups 10 + k, 20 + k and 30 + k, so the four corners use
      // 10 to 13, 20 to 23 and 30 to 33.
      for (int k = 0; k < 4; ++k)
        text << 10 + k << "\n"
             << face[k].x << "\n"
             << 20 + k << "\n"
             << face[k].y << "\n"
             << 30 + k << "\n"
             << face[k].z << "\n";
    }
    text << "0\nENDSEC\n0\nEOF\n";
    WriteText("faces.dxf", text.str());
    CAutocadFile file(1.0);
    qjfile_Error error = qjfile_NoError;
    ASSERT_EQ(file.Read(Path("faces.dxf").c_str(), &error), 1) << c.what;
    ASSERT_EQ(file.NumberOfTins(), 1u) << c.what;
    CGeoTIN* tin = file.Tin(0);
    EXPECT_EQ(tin->NumberOfTriangles(), c.triangles) << c.what;
    CGeoTINIterator surface(tin, 0.0);
    for (const Probe& p : c.probes) {
      // CGeoPoint takes north before east, the reverse of the probe's order. Swapping them would
      // put (2, 8) into the other triangle.
      CGeoPoint at(p.north, p.east, 0.0);
      EXPECT_NEAR(surface.Elevation(at), p.elevation, 1e-9) << c.what << " at " << p.east << ", " << p.north;
    }
  }
}
