#include "platform/farthen/DxfReader.h"
#include "platform/farthen/DxfWriter.h"
#include "testsupport/DxfBinary.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace farthen;
using namespace std::string_literals;

namespace {

// A DXF text from "code value" pairs written one per line as "code|value".
std::string Dxf(const std::vector<std::string>& pairs)
{
  std::string out;
  for (const std::string& p : pairs) {
    const std::size_t bar = p.find('|');
    out += p.substr(0, bar) + "\n" + p.substr(bar + 1) + "\n";
  }
  return out;
}

std::string Entities(const std::vector<std::string>& body)
{
  std::vector<std::string> all{"0|SECTION", "2|ENTITIES"};
  all.insert(all.end(), body.begin(), body.end());
  all.push_back("0|ENDSEC");
  all.push_back("0|EOF");
  return Dxf(all);
}

DxfReadResult ReadText(const std::string& text, DxfDrawing& d, unsigned what = kReadAll)
{
  return DxfReader().Read(text.data(), text.size(), what, d);
}

} // namespace

// A drawing with every entity kind the reader takes, and some it does not.
std::string AllKinds()
{
  return Dxf({"999|written by hand", "0|SECTION", "2|HEADER", "9|$ACADVER", "1|AC1015", "0|ENDSEC",
              "0|SECTION", "2|TABLES", "0|TABLE", "2|LAYER", "0|LAYER", "2|Ground", "62|-3", "0|ENDTAB",
              "0|ENDSEC", "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0", "2|B", "0|POINT", "8|InBlock", "10|9",
              "20|9", "0|ENDBLK", "0|ENDSEC", "0|SECTION", "2|ENTITIES",
              // a point
              "0|POINT", "8|Pts", "62|1", "10|100.5", "20|200.25", "30|10",
              // a line
              "0|LINE", "8|Lines", "10|0", "20|0", "30|1", "11|10", "21|0", "31|2",
              // a closed LWPOLYLINE with a half-circle bulge on its first vertex
              "0|LWPOLYLINE", "8|Lines", "90|3", "70|1", "38|5", "10|0", "20|0", "42|1", "10|10", "20|0",
              "10|10", "20|10",
              // a 2D POLYLINE with VERTEX records and a clockwise arc
              "0|POLYLINE", "8|Lines", "66|1", "70|0", "0|VERTEX", "8|Lines", "10|1", "20|1", "30|3",
              "42|-0.5", "0|VERTEX", "8|Lines", "10|2", "20|2", "30|4", "0|SEQEND",
              // a text and a multi-line text
              "0|TEXT", "8|Notes", "10|5", "20|6", "40|2.5", "50|90", "1|Manhole %%c600", "0|MTEXT",
              "8|Notes", "10|1", "20|1", "40|1", "3|first\\Pline ", "1|{\\fArial;two}",
              // a triangle and a quadrilateral
              "0|3DFACE", "8|Ground", "10|0", "20|0", "30|1", "11|1", "21|0", "31|1", "12|0", "22|1", "32|1",
              "13|0", "23|1", "33|1", "0|3DFACE", "8|Ground", "10|0", "20|0", "30|0", "11|1", "21|0", "31|0",
              "12|1", "22|1", "32|0", "13|0", "23|1", "33|0",
              // entities the reader does not take
              "0|CIRCLE", "8|Other", "10|0", "20|0", "40|3", "0|INSERT", "8|Other", "2|B", "0|ENDSEC",
              "0|EOF"});
}

TEST(DxfReader, ReadsEachEntityKind)
{
  const std::string text = AllKinds();
  DxfDrawing d;
  testsupport::LeaveFuzzSeed("dxf", "entities.dxf", text);
  const DxfReadResult r = ReadText(text, d);
  ASSERT_TRUE(r.ok()) << r.message << " at line " << r.line;

  ASSERT_EQ(d.points.size(), 1u); // the block's point is not a drawing point
  EXPECT_DOUBLE_EQ(d.points[0].x, 100.5);
  EXPECT_DOUBLE_EQ(d.points[0].y, 200.25);
  EXPECT_DOUBLE_EQ(d.points[0].z, 10.0);
  EXPECT_EQ(d.points[0].color, 1);
  EXPECT_EQ(d.layers[d.points[0].layer].name, L"Pts");

  ASSERT_EQ(d.polylines.size(), 3u);
  EXPECT_EQ(d.polylines[0].vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(d.polylines[0].vertices[1].z, 2.0);
  const DxfPolyline& lw = d.polylines[1];
  EXPECT_TRUE(lw.closed);
  ASSERT_EQ(lw.vertices.size(), 3u);
  EXPECT_DOUBLE_EQ(lw.vertices[0].bulge, 1.0);
  EXPECT_DOUBLE_EQ(lw.vertices[2].z, 5.0); // the LWPOLYLINE's elevation
  const DxfPolyline& old = d.polylines[2];
  EXPECT_FALSE(old.closed);
  ASSERT_EQ(old.vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(old.vertices[0].bulge, -0.5);
  EXPECT_DOUBLE_EQ(old.vertices[1].z, 4.0);

  ASSERT_EQ(d.texts.size(), 2u);
  EXPECT_EQ(d.texts[0].text, L"Manhole \u2300600");
  EXPECT_DOUBLE_EQ(d.texts[0].rotation, 90.0);
  EXPECT_DOUBLE_EQ(d.texts[0].height, 2.5);
  EXPECT_EQ(d.texts[1].text, L"first line two");

  ASSERT_EQ(d.faces.size(), 2u);
  EXPECT_DOUBLE_EQ(d.faces[0].corner[3][1], 1.0);
  const DxfLayer& ground = d.layers[d.faces[0].layer];
  EXPECT_EQ(ground.name, L"Ground");
  EXPECT_EQ(ground.color, 3);
  EXPECT_TRUE(ground.off);
}

// An MTEXT's embedded object (group 101 on) carries points, a height and a direction of its own:
// they are not the text's.
TEST(DxfReader, AnEmbeddedObjectDoesNotOverwriteAnMTextsPlacement)
{
  const std::vector<std::string> own = {"0|MTEXT", "8|Notes", "10|100", "20|200",          "30|5",
                                        "40|2.5",  "11|0",    "21|1",   "1|Chainage 0+100"};
  const struct {
    const char* what;
    std::vector<std::string> embedded;
  } cases[] = {
      {"none", {}},
      {"an embedded object", {"101|Embedded Object", "70|1", "10|1", "20|0", "11|7", "21|8", "40|9", "41|3"}},
      {"an embedded object with text groups", {"101|Embedded Object", "10|-3", "20|-4", "1|other", "3|more"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> body = own;
    body.insert(body.end(), c.embedded.begin(), c.embedded.end());
    body.insert(body.end(), {"0|POINT", "8|Pts", "10|1", "20|2"});
    DxfDrawing d;
    const DxfReadResult r = ReadText(Entities(body), d);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(d.texts[0].x, 100.0);
    EXPECT_DOUBLE_EQ(d.texts[0].y, 200.0);
    EXPECT_DOUBLE_EQ(d.texts[0].z, 5.0);
    EXPECT_DOUBLE_EQ(d.texts[0].height, 2.5);
    EXPECT_DOUBLE_EQ(d.texts[0].rotation, 90.0);
    EXPECT_EQ(d.texts[0].text, L"Chainage 0+100");
    EXPECT_EQ(d.points.size(), 1u) << "the entity after the text is read as before";
  }
}

TEST(DxfReader, APolylineTakesNoElevationOfAMeshSkippedBeforeIt)
{
  // A polygon mesh and a polyface mesh are skipped, elevations and all; the polyline after each
  // declares no elevation of its own, so it lies at 0.
  const struct {
    const char* what;
    const char* flags;
  } meshes[] = {{"polygon mesh", "70|16"}, {"polyface mesh", "70|64"}};
  for (const auto& m : meshes) {
    SCOPED_TRACE(m.what);
    DxfDrawing d;
    const DxfReadResult r =
        ReadText(Entities({"0|POLYLINE", "8|Mesh",   "66|1",    "10|0", "20|0",     "30|12.5", m.flags,
                           "0|VERTEX",   "8|Mesh",   "10|1",    "20|1", "30|12.5",  "70|192",  "0|SEQEND",
                           "0|POLYLINE", "8|Lines",  "66|1",    "70|0", "0|VERTEX", "8|Lines", "10|1",
                           "20|2",       "0|VERTEX", "8|Lines", "10|3", "20|4",     "0|SEQEND"}),
                 d);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(d.polylines.size(), 1u);
    ASSERT_EQ(d.polylines[0].vertices.size(), 2u);
    for (const DxfVertex& v : d.polylines[0].vertices)
      EXPECT_DOUBLE_EQ(v.z, 0.0) << "vertex at " << v.x << ", " << v.y;
  }
}

// A light-weight polyline's vertices lie in its own plane, at its elevation along its extrusion:
// one drawn facing down (as a mirrored polyline is written, rounding or unit length or not) comes
// in mirrored east to west below the plan with its arcs turning the other way, one in an upright
// plane stands in that plane, and the plan's own extrusion changes nothing.
TEST(DxfReader, ALightWeightPolylineLiesInThePlaneOfItsExtrusion)
{
  const struct {
    const char* what;
    std::vector<std::string> extrusion;
    double first[3], second[3];
    double bulge;
  } cases[] = {
      {"facing down", {"210|0", "220|0", "230|-1"}, {-10, 20, -5}, {-30, 20, -5}, -0.5},
      {"facing down, rounded", {"210|1e-12", "220|0", "230|-1"}, {-10, 20, -5}, {-30, 20, -5}, -0.5},
      {"facing down, not of unit length", {"210|0", "220|0", "230|-2"}, {-10, 20, -5}, {-30, 20, -5}, -0.5},
      {"upright, facing east", {"210|1", "220|0", "230|0"}, {5, 10, 20}, {5, 30, 20}, 0.5},
      {"the plan's own", {"210|0", "220|0", "230|1"}, {10, 20, 5}, {30, 20, 5}, 0.5},
      {"none given", {}, {10, 20, 5}, {30, 20, 5}, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> body{"0|LWPOLYLINE", "8|Lines", "90|2", "70|0", "38|5"};
    body.insert(body.end(), c.extrusion.begin(), c.extrusion.end());
    for (const char* pair : {"10|10", "20|20", "42|0.5", "10|30", "20|20"})
      body.push_back(pair);
    DxfDrawing d;
    const DxfReadResult r = ReadText(Entities(body), d);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(d.polylines.size(), 1u);
    const std::vector<DxfVertex>& v = d.polylines[0].vertices;
    ASSERT_EQ(v.size(), 2u);
    const double* expected[2] = {c.first, c.second};
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(v[i].x, expected[i][0], 1e-9) << "vertex " << i;
      EXPECT_NEAR(v[i].y, expected[i][1], 1e-9) << "vertex " << i;
      EXPECT_NEAR(v[i].z, expected[i][2], 1e-9) << "vertex " << i;
    }
    EXPECT_DOUBLE_EQ(v[0].bulge, c.bulge);
    EXPECT_DOUBLE_EQ(v[1].bulge, 0.0);
  }
}

// A 2D polyline's vertices lie in its own plane as a light-weight polyline's do; a 3D polyline's
// are world coordinates whatever extrusion it carries.
TEST(DxfReader, A2DPolylineLiesInThePlaneOfItsExtrusion)
{
  const struct {
    const char* what;
    const char* flags;
    double x, z, bulge;
  } cases[] = {{"2D, facing down", "70|0", -10, -5, -0.5}, {"3D", "70|8", 10, 5, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DxfDrawing d;
    const DxfReadResult r = ReadText(
        Entities({"0|POLYLINE", "8|Lines", "66|1",     "10|0",    "20|0",  "30|5",    c.flags, "210|0",
                  "220|0",      "230|-1",  "0|VERTEX", "8|Lines", "10|10", "20|20",   "30|5",  "42|0.5",
                  "0|VERTEX",   "8|Lines", "10|30",    "20|20",   "30|5",  "0|SEQEND"}),
        d);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(d.polylines.size(), 1u);
    const std::vector<DxfVertex>& v = d.polylines[0].vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].x, c.x, 1e-9);
    EXPECT_NEAR(v[0].y, 20.0, 1e-9);
    EXPECT_NEAR(v[0].z, c.z, 1e-9);
    EXPECT_DOUBLE_EQ(v[0].bulge, c.bulge);
  }
}

// A TEXT's insertion point and rotation are in its own plane as a polyline's vertices are: one
// written facing down (as a mirrored drawing writes it) comes in mirrored east to west below the
// plan, reading the other way, one in an upright plane stands in that plane and runs along it.
// An MTEXT's insertion point is a world one already and stays as written.
TEST(DxfReader, ATextLiesInThePlaneOfItsExtrusion)
{
  const struct {
    const char* what;
    const char* type;
    std::vector<std::string> extrusion;
    double x, y, z, rotation;
  } cases[] = {
      {"facing down", "TEXT", {"210|0", "220|0", "230|-1"}, -10, 20, -5, 150},
      {"facing down, not of unit length", "TEXT", {"210|0", "220|0", "230|-3"}, -10, 20, -5, 150},
      {"upright, facing east", "TEXT", {"210|1", "220|0", "230|0"}, 5, 10, 20, 90},
      {"the plan's own", "TEXT", {"210|0", "220|0", "230|1"}, 10, 20, 5, 30},
      {"none given", "TEXT", {}, 10, 20, 5, 30},
      {"an MTEXT facing down", "MTEXT", {"210|0", "220|0", "230|-1"}, 10, 20, 5, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> body{"0|"s + c.type, "8|Notes", "10|10", "20|20", "30|5", "40|2.5", "50|30"};
    body.insert(body.end(), c.extrusion.begin(), c.extrusion.end());
    body.push_back("1|Kerb");
    DxfDrawing d;
    const DxfReadResult r = ReadText(Entities(body), d);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(d.texts.size(), 1u);
    const DxfText& t = d.texts[0];
    EXPECT_NEAR(t.x, c.x, 1e-9);
    EXPECT_NEAR(t.y, c.y, 1e-9);
    EXPECT_NEAR(t.z, c.z, 1e-9);
    EXPECT_NEAR(t.rotation, c.rotation, 1e-9);
    EXPECT_EQ(t.text, L"Kerb");
  }
}

// The header's $INSUNITS is kept for the conversion into the project; a value that is no number
// reads as undeclared rather than refusing the drawing. A '+' may lead the digits, as it may in
// the drawing's other numbers.
TEST(DxfReader, HeaderUnitIsReadAndNamesItsLength)
{
  const struct {
    const char* value;
    int insunits;
    double metres;
  } cases[] = {{"0", 0, 0.0}, {"1", 1, 0.0254}, {"2", 2, 0.3048}, {"4", 4, 0.001},
               {"6", 6, 1.0}, {"  6", 6, 1.0},  {"+4", 4, 0.001}, {" +6", 6, 1.0},
               {"+", 0, 0.0}, {"+-4", 0, 0.0},  {"++4", 0, 0.0},  {"21", 21, 1200.0 / 3937.0},
               {"x", 0, 0.0}, {"-3", -3, 0.0},  {"99", 99, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DxfDrawing d;
    const DxfReadResult r =
        ReadText(Dxf({"0|SECTION", "2|HEADER", "9|$INSUNITS", "70|"s + c.value, "0|ENDSEC", "0|SECTION",
                      "2|ENTITIES", "0|POINT", "10|1", "20|2", "0|ENDSEC", "0|EOF"}),
                 d);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(d.insunits, c.insunits);
    EXPECT_DOUBLE_EQ(DrawingUnitMetres(d.insunits), c.metres);
    EXPECT_EQ(d.points.size(), 1u);
  }
  DxfDrawing none;
  ASSERT_TRUE(ReadText(Entities({"0|POINT", "10|1", "20|2"}), none).ok());
  EXPECT_EQ(none.insunits, 0);
}

// Everything the drawing holds, as text, to compare two reads.
std::string Dump(const DxfDrawing& d)
{
  std::string out;
  char buffer[160];
  const auto add = [&](const char* format, auto... values) {
    std::snprintf(buffer, sizeof buffer, format, values...);
    out += buffer;
  };
  for (const DxfLayer& l : d.layers)
    add("layer %s %d %d\n", std::string(l.name.begin(), l.name.end()).c_str(), l.color, l.off ? 1 : 0);
  for (const DxfPoint& p : d.points)
    add("point %u %d %.17g %.17g %.17g\n", p.layer, p.color, p.x, p.y, p.z);
  for (const DxfText& t : d.texts)
    add("text %u %.17g %.17g %.17g %.17g %.17g %zu\n", t.layer, t.x, t.y, t.z, t.height, t.rotation,
        t.text.size());
  for (const DxfPolyline& pl : d.polylines) {
    add("polyline %u %d %zu\n", pl.layer, pl.closed ? 1 : 0, pl.vertices.size());
    for (const DxfVertex& v : pl.vertices)
      add(" %.17g %.17g %.17g %.17g\n", v.x, v.y, v.z, v.bulge);
  }
  for (const DxfFace& f : d.faces)
    for (const auto& c : f.corner)
      add("face %u %.17g %.17g %.17g\n", f.layer, c[0], c[1], c[2]);
  return out;
}

// A binary DXF file, with 2-byte codes and with the 1-byte codes of older releases, reads as the
// same drawing as its ASCII form, to the last bit of every coordinate.
TEST(DxfReader, BinaryFilesReadAsTheirAsciiForm)
{
  const std::string ascii = AllKinds();
  DxfDrawing fromText;
  ASSERT_TRUE(ReadText(ascii, fromText).ok());
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "2-byte codes" : "1-byte codes");
    const std::string binary = testsupport::AsciiToBinaryDxf(ascii, wide);
    testsupport::LeaveFuzzSeed("dxf", wide ? "entities-binary.dxf" : "entities-binary-r12.dxf", binary);
    DxfDrawing fromBinary;
    const DxfReadResult r = ReadText(binary, fromBinary);
    ASSERT_TRUE(r.ok()) << r.message << " at byte " << r.line;
    EXPECT_EQ(Dump(fromBinary), Dump(fromText));
    EXPECT_EQ(fromBinary.texts.size(), 2u);
    if (fromBinary.texts.size() == 2) {
      EXPECT_EQ(fromBinary.texts[0].text, fromText.texts[0].text);
    }
  }
  // A binary file cut inside a group is malformed, not read in part.
  const std::string binary = testsupport::AsciiToBinaryDxf(ascii);
  DxfDrawing cut;
  cut.points.emplace_back();
  EXPECT_EQ(ReadText(binary.substr(0, binary.size() / 2), cut).status, DxfStatus::Malformed);
  EXPECT_TRUE(cut.points.empty());
}

TEST(DxfReader, SelectionTakesOnlyWhatIsAskedFor)
{
  const std::string text =
      Entities({"0|POINT", "10|1", "20|2", "0|LINE", "10|0", "20|0", "11|1", "21|1", "0|TEXT", "10|0", "20|0",
                "1|t", "0|3DFACE", "10|0", "20|0", "11|1", "21|0", "12|0", "22|1"});
  struct Case {
    unsigned what;
    std::size_t points, lines, texts, faces;
  } cases[] = {{kReadPoints, 1, 0, 0, 0},
               {kReadFaces, 0, 0, 0, 1},
               {kReadLinework | kReadLabels, 0, 1, 1, 0},
               {kReadAll, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    DxfDrawing d;
    ASSERT_TRUE(ReadText(text, d, c.what).ok());
    EXPECT_EQ(d.points.size(), c.points) << c.what;
    EXPECT_EQ(d.polylines.size(), c.lines) << c.what;
    EXPECT_EQ(d.texts.size(), c.texts) << c.what;
    EXPECT_EQ(d.faces.size(), c.faces) << c.what;
  }
}

TEST(DxfReader, AcceptsLineEndsAndLayoutOfOtherWriters)
{
  // CR LF line ends, padded codes, a byte-order mark, a "+" sign, exponent notation, no EOF
  // after a closed section, and a POLYLINE left without its SEQEND.
  const std::string text =
      "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOINT\r\n 10\r\n+1.5E2\r\n 20\r\n"
      " -2 \r\n  0\r\nPOLYLINE\r\n 70\r\n1\r\n  0\r\nVERTEX\r\n 10\r\n1\r\n 20\r\n1\r\n  0\r\n"
      "VERTEX\r\n 10\r\n2\r\n 20\r\n2\r\n  0\r\nENDSEC\r\n";
  DxfDrawing d;
  const DxfReadResult r = ReadText(text, d);
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(d.points.size(), 1u);
  EXPECT_DOUBLE_EQ(d.points[0].x, 150.0);
  EXPECT_DOUBLE_EQ(d.points[0].y, -2.0);
  ASSERT_EQ(d.polylines.size(), 1u);
  EXPECT_TRUE(d.polylines[0].closed);
}

TEST(DxfReader, DecodesTextByVersion)
{
  // Before the 2007 format texts are in the code page (Windows-1252); from it on in UTF-8. The
  // \U+XXXX escape works in both.
  const std::string older = Dxf({"0|SECTION", "2|HEADER", "9|$ACADVER", "1|AC1009", "0|ENDSEC", "0|SECTION",
                                 "2|ENTITIES", "0|TEXT", "10|0", "20|0",
                                 "1|Stra\xDF"
                                 "e \\U+03A9",
                                 "0|ENDSEC", "0|EOF"});
  const std::string newer = Dxf({"0|SECTION", "2|HEADER", "9|$ACADVER", "1|AC1021", "0|ENDSEC", "0|SECTION",
                                 "2|ENTITIES", "0|TEXT", "10|0", "20|0",
                                 "1|Stra\xC3\x9F"
                                 "e \\U+03A9",
                                 "0|ENDSEC", "0|EOF"});
  for (const std::string& text : {older, newer}) {
    DxfDrawing d;
    ASSERT_TRUE(ReadText(text, d).ok());
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].text, L"Stra\u00DFe \u03A9");
  }
}

TEST(DxfReader, RefusesMalformedAndForeignFilesWithoutContent)
{
  const std::string bigLine =
      "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(5000, 'x') + "\n0\nENDSEC\n";
  std::string manyVertices = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n";
  for (int i = 0; i < 65536; ++i)
    manyVertices += "10\n1\n20\n1\n";
  manyVertices += "0\nENDSEC\n";
  const std::string nul = "0\nSECTION\n2\nENTI\0TIES\n0\nENDSEC\n"s;
  struct Case {
    const char* what;
    std::string text;
    DxfStatus status;
  } cases[] = {
      {"empty", "", DxfStatus::Malformed},
      {"no sections", Dxf({"999|only a comment"}), DxfStatus::Malformed},
      {"not a code", "zero\nSECTION\n", DxfStatus::Malformed},
      {"negative code", "-1\nSECTION\n", DxfStatus::Malformed},
      {"code out of range", "99999999999\nSECTION\n", DxfStatus::Malformed},
      {"code without value", "0\nSECTION\n2", DxfStatus::Malformed},
      {"truncated in section", Dxf({"0|SECTION", "2|ENTITIES", "0|POINT", "10|1"}), DxfStatus::Malformed},
      {"record outside section", Dxf({"0|POINT", "10|1", "0|EOF"}), DxfStatus::Malformed},
      {"nested section", Dxf({"0|SECTION", "2|A", "0|SECTION", "2|B", "0|ENDSEC", "0|EOF"}),
       DxfStatus::Malformed},
      {"stray ENDSEC", Dxf({"0|ENDSEC", "0|EOF"}), DxfStatus::Malformed},
      {"EOF in section", Dxf({"0|SECTION", "2|ENTITIES", "0|EOF"}), DxfStatus::Malformed},
      {"first group not 0", Dxf({"10|1", "0|SECTION", "2|ENTITIES", "0|ENDSEC"}), DxfStatus::Malformed},
      {"bad number", Entities({"0|POINT", "10|1.2.3"}), DxfStatus::Malformed},
      {"empty number", Entities({"0|POINT", "10|"}), DxfStatus::Malformed},
      {"not finite", Entities({"0|POINT", "10|nan"}), DxfStatus::Malformed},
      {"two signs", Entities({"0|POINT", "10|+-5", "20|0"}), DxfStatus::Malformed},
      {"two signs in a bulge", Entities({"0|LWPOLYLINE", "10|0", "20|0", "42|+-1", "10|1", "20|1"}),
       DxfStatus::Malformed},
      {"two signs in an integer", Entities({"0|POINT", "62|+-3"}), DxfStatus::Malformed},
      {"infinite", Entities({"0|POINT", "20|1e400"}), DxfStatus::Malformed},
      {"huge coordinate", Entities({"0|POINT", "20|1e13"}), DxfStatus::TooLarge},
      {"bad colour", Entities({"0|POINT", "62|red"}), DxfStatus::Malformed},
      {"colour out of range", Entities({"0|POINT", "62|5000"}), DxfStatus::Malformed},
      {"bulge before vertex", Entities({"0|LWPOLYLINE", "42|1", "10|0", "20|0"}), DxfStatus::Malformed},
      {"y before x", Entities({"0|LWPOLYLINE", "20|1", "10|0"}), DxfStatus::Malformed},
      {"huge bulge", Entities({"0|LWPOLYLINE", "10|0", "20|0", "42|1e9", "10|1", "20|1"}),
       DxfStatus::Malformed},
      {"line too long", bigLine, DxfStatus::TooLarge},
      {"too many vertices", manyVertices, DxfStatus::TooLarge},
      {"NUL byte", nul, DxfStatus::Malformed},
      {"DWG", "AC1015\0\0\0\0\0\x01"s, DxfStatus::DwgNotSupported},
      {"binary DXF without sections", "AutoCAD Binary DXF\r\n\x1a\0"s, DxfStatus::Malformed},
  };
  for (const Case& c : cases) {
    DxfDrawing d;
    d.points.emplace_back(); // anything from before is gone after a failed read
    const DxfReadResult r = ReadText(c.text, d);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message;
    EXPECT_FALSE(r.message.empty()) << c.what;
    EXPECT_TRUE(d.points.empty() && d.polylines.empty() && d.layers.empty()) << c.what;
  }
}

TEST(DxfReader, LimitsAreEnforced)
{
  DxfLimits limits;
  limits.maxLayers = 2;
  limits.maxEntities = 3;
  DxfDrawing d;
  const std::string layers = Entities({"0|POINT", "8|a", "0|POINT", "8|b", "0|POINT", "8|c"});
  EXPECT_EQ(DxfReader(limits).Read(layers.data(), layers.size(), kReadAll, d).status, DxfStatus::TooLarge);
  const std::string entities = Entities({"0|POINT", "0|POINT", "0|POINT", "0|POINT"});
  EXPECT_EQ(DxfReader(limits).Read(entities.data(), entities.size(), kReadAll, d).status,
            DxfStatus::TooLarge);
}

TEST(DxfReader, ProgressCanStopTheRead)
{
  const std::string text = Entities({"0|POINT"});
  DxfDrawing d;
  std::vector<double> seen;
  auto stop = [](double percent, void* context) {
    static_cast<std::vector<double>*>(context)->push_back(percent);
    return false;
  };
  const DxfReadResult r = DxfReader().Read(text.data(), text.size(), kReadAll, d, stop, &seen);
  EXPECT_EQ(r.status, DxfStatus::Cancelled);
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.back(), 100.0);
}

TEST(DxfWriter, WritesR12ThatReadsBackExactly)
{
  DxfDrawing d;
  const std::uint32_t a = d.LayerIndex(L"Kerb/Line");
  d.layers[a].color = 5;
  const std::uint32_t b = d.LayerIndex(L"Ground");
  d.layers[b].off = true;
  d.points.push_back(DxfPoint{a, 3, 0.1, 1e7 / 3.0, -2.5, L"P\u00E91\u4E00"});
  d.texts.push_back(DxfText{a, kColorByLayer, 1, 2, 3, 0.25, 45.0, L"Line\nbreak \u03A9"});
  d.polylines.push_back(
      DxfPolyline{a, kColorByLayer, true, {{0, 0, 1, 0.4142135623730951}, {10, 0, 2, 0}, {10, 10, 3, 0}}});
  d.polylines.push_back(DxfPolyline{a, 200, false, {{0, 0, 1, 0}, {1, 1, 7, 0}}});
  DxfFace face{b, {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {0, 1, 3}}};
  d.faces.push_back(face);

  const std::string text = DxfWriter::Write(d);
  testsupport::LeaveFuzzSeed("dxf", "r12.dxf", text);
  EXPECT_NE(text.find("AC1009"), std::string::npos);
  EXPECT_EQ(text.find("LWPOLYLINE"), std::string::npos); // R12 has no light-weight polylines

  DxfDrawing back;
  const DxfReadResult r = ReadText(text, back);
  ASSERT_TRUE(r.ok()) << r.message << " at line " << r.line;
  ASSERT_EQ(back.layers.size(), 2u);
  EXPECT_EQ(back.layers[0].name, L"Kerb_Line");
  EXPECT_EQ(back.layers[0].color, 5);
  EXPECT_TRUE(back.layers[1].off);
  ASSERT_EQ(back.points.size(), 1u);
  EXPECT_EQ(back.points[0].y, 1e7 / 3.0); // shortest exact decimal form
  EXPECT_EQ(back.points[0].name, L"P\u00E91\u4E00");
  EXPECT_EQ(back.points[0].color, 3);
  ASSERT_EQ(back.texts.size(), 1u);
  EXPECT_EQ(back.texts[0].text, L"Line break \u03A9");
  EXPECT_DOUBLE_EQ(back.texts[0].rotation, 45.0);
  ASSERT_EQ(back.polylines.size(), 2u);
  EXPECT_TRUE(back.polylines[0].closed);
  EXPECT_EQ(back.polylines[0].vertices[0].bulge, 0.4142135623730951);
  EXPECT_EQ(back.polylines[0].vertices[2].z, 3.0); // a 2D polyline with arcs keeps its elevations
  EXPECT_EQ(back.polylines[1].vertices[1].z, 7.0);
  EXPECT_EQ(back.polylines[1].color, 200);
  ASSERT_EQ(back.faces.size(), 1u);
  EXPECT_EQ(back.faces[0].corner[2][2], 3.0);
  EXPECT_EQ(back.layers[back.faces[0].layer].name, L"Ground");
}

// Characters beyond the 16-bit range (a surname's U+20BB7, a sign's U+1F6A7) have no place in
// the drawing's code page: they go out as the two \U+XXXX escapes of their surrogate pair, as a
// 16-bit text holds them, and come back as the one character.
TEST(DxfWriter, NamesBeyondSixteenBitsReadBackWhole)
{
  DxfDrawing d;
  const std::uint32_t layer = d.LayerIndex(L"\U00020BB7\u7530 area");
  d.points.push_back(DxfPoint{layer, 3, 1, 2, 3, L"\U00020BB7\u7530-1"});
  d.texts.push_back(DxfText{layer, kColorByLayer, 1, 2, 3, 0.25, 0.0, L"Works \U0001F6A7 ahead"});

  DxfDrawing back;
  const DxfReadResult r = ReadText(DxfWriter::Write(d), back);
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(back.layers.size(), 1u);
  EXPECT_EQ(back.layers[0].name, L"\U00020BB7\u7530 area");
  ASSERT_EQ(back.points.size(), 1u);
  EXPECT_EQ(back.points[0].name, L"\U00020BB7\u7530-1");
  ASSERT_EQ(back.texts.size(), 1u);
  EXPECT_EQ(back.texts[0].text, L"Works \U0001F6A7 ahead");
}

// A surrogate escape without its partner stands for no character and stays as the text it is.
TEST(DxfReader, ALoneSurrogateEscapeStaysText)
{
  const std::string text =
      Dxf({"0|SECTION", "2|ENTITIES", "0|TEXT", "10|0", "20|0", "1|a\\U+D842b\\U+DFB7", "0|ENDSEC", "0|EOF"});
  DxfDrawing d;
  ASSERT_TRUE(ReadText(text, d).ok());
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts[0].text, L"a\\U+D842b\\U+DFB7");
}
