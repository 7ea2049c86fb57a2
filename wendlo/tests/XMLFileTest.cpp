// The LandXML reader's passes, log, units and alignments.
#include "XMLFileTestSupport.h"

#include "platform/com/Com.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

using namespace xmlfiletest;

namespace {

// Exercises a LandXML reader in two ways: whole passes over documents written to disk, and direct
// calls to its attribute readers, abort methods and one parser callback. In a whole pass the
// document text goes to a file, the reader gets its name, a query pass lists what the document
// holds, and a read pass turns alignments into roads in a project. The checks look at the result
// code, the reader's own fields, the elements of the roads and the log text. The reader carries
// unit factors and its logged-message result from call to call, so the table-driven tests build a
// new reader for each case.
class XMLFile : public Fixture {};

TEST_F(XMLFile, PassesWithoutAFileNameReturnOneAndWriteNothing)
{
  // SetFilename is left out on purpose, so the four passes have to refuse before they open a
  // document.
  CXMLFile reader;
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  CArray<xml_tinInfo> t;
  CQJ3File project;
  EXPECT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_NoFileName);
  EXPECT_EQ(reader.ReadAlignments(&project), xmlfile_NoFileName);
  EXPECT_EQ(reader.QueryDocumentForTins(t), xmlfile_NoFileName);
  // The result code is settled by the missing name alone, so null can stand for the remaining
  // arguments.
  EXPECT_EQ(reader.ReadTins(t, nullptr, nullptr, nullptr, nullptr, nullptr), xmlfile_NoFileName);
  // The refusal must come before the log file is created. A name that is too long gives the same
  // result code but does leave a log entry, as PathsLongerThanTheFieldAreRefused shows.
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(XMLFile, QueryResultsFollowTheDocumentsUnitsAndAlignments)
{
  struct Case {
    const char* name;
    std::string doc;
    xmlfile_Error query;
  };
  // The cases go from no unit element at all to a complete document. The third has five
  // attributes, enough in number, but none is linearUnit, so it is still incomplete; the fourth
  // has units but nothing to list.
  const Case cases[] = {
      {"nounits.xml", Doc(StraightAlignment("A"), ""), xmlfile_NoUnits},
      {"incomplete.xml", Doc(StraightAlignment("A"), "<Units><Metric linearUnit=\"meter\"/></Units>"),
       xmlfile_UnitsIncomplete},
      {"nolinear.xml",
       Doc(StraightAlignment("A"), "<Units><Metric areaUnit=\"a\" volumeUnit=\"b\" temperatureUnit=\"c\" "
                                   "pressureUnit=\"d\" angularUnit=\"radians\"/></Units>"),
       xmlfile_UnitsIncomplete},
      {"noalign.xml", Doc(""), xmlfile_NoAlignments},
      {"one.xml", Doc(StraightAlignment("A")), xmlfile_Success},
  };
  for (const Case& c : cases) {
    CXMLFile reader;
    reader.SetFilename(Write(c.name, c.doc).GetString());
    CArray<CXMLAlignmentInfo> a;
    CArray<CXMLCrossSectSurfInfo> s;
    xmlfile_Error r = reader.QueryDocumentForAlignments(a, s);
    EXPECT_EQ(r, c.query) << c.name;
    // The unit failures come from documents that do hold an alignment, so this also checks that
    // nothing is listed when the units are refused.
    EXPECT_EQ(a.GetSize(), r == xmlfile_Success ? 1 : 0) << c.name;
    if (c.query == xmlfile_NoUnits) {
      EXPECT_NE(Log().find("does not contain a valid unit element"), std::string::npos);
    }
  }
}

// The same empty document gives a different code in the two passes: the query says there are no
// alignments, the read says that nothing was imported.
TEST_F(XMLFile, UnitsButNoAlignmentQueryGivesSevenAndReadGivesEight)
{
  CXMLFile reader;
  reader.SetFilename(Write("empty.xml", Doc("")).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  EXPECT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_NoAlignments);
  CQJ3File project;
  EXPECT_EQ(reader.ReadAlignments(&project), xmlfile_NothingImported);
  EXPECT_EQ(project.NumberOfAlignments(), 0);
}

TEST_F(XMLFile, MessagesLoggedStickAcrossPasses)
{
  // The alignment lacks staStart: an error entry, then the next alignment is fine.
  std::string doc = Doc("<Alignments><Alignment name=\"bad\" length=\"1\"/></Alignments>" + StraightAlignment("A"));
  // One reader serves both passes, because the test is about what it carries from the first to the
  // second.
  CXMLFile reader;
  reader.SetFilename(Write("sticky.xml", doc).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  EXPECT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_MessagesLogged);
  // The bad alignment is skipped and not listed, so index 0 is already "A". The log counts
  // alignments from 1, so the bad one is "Alignment 1" there.
  ASSERT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0].GetName(), L"A");
  CArray<xml_tinInfo> t;
  // The document has no tins and this pass looks for nothing else, yet the result is still
  // xmlfile_MessagesLogged and not a tin result of its own.
  EXPECT_EQ(reader.QueryDocumentForTins(t), xmlfile_MessagesLogged);
  EXPECT_NE(Log().find("Error:  Alignment 1 is missing required attributes. Alignment skipped"), std::string::npos);
}

TEST_F(XMLFile, MalformedDocumentLeavesThePassWithItsLine)
{
  std::string doc = "<?xml version=\"1.0\"?>\n<LandXML>\n" + std::string(kMetric) + "<Alignments>\n<Alignment "
                    "name=\"A\" length=\"1\" staStart=\"0\">\n</Alignmen>\n</LandXML>\n";
  CXMLFile reader;
  reader.SetFilename(Write("broken.xml", doc).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  try {
    // A parse error leaves the pass as a _com_error and not as a result code, so a normal return
    // is the failure here. Callers have to be ready for both ways out.
    reader.QueryDocumentForAlignments(a, s);
    FAIL() << "no exception";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), MSXML2::XML_E_PARSEERROR);
    EXPECT_NE(std::wstring(static_cast<const wchar_t*>(e.Description())).find(L"line 6"), std::wstring::npos);
  }
  // The entry must be in the log although the pass ended by exception. The line number is padded
  // with blanks, which the search text has to match exactly.
  EXPECT_NE(Log().find("(line:      6) Critical error:  The document"), std::string::npos) << Log();
}

// The document is well-formed, so the error is E_FAIL and not the parser's own code. A tin query
// is used to show that the element stops a pass that has no interest in alignments.
TEST_F(XMLFile, QuElementStopsEveryPassWithFail)
{
  std::string doc = Doc(StraightAlignment("A") + "<qu/>");
  CXMLFile reader;
  reader.SetFilename(Write("qu.xml", doc).GetString());
  CArray<xml_tinInfo> t;
  try {
    reader.QueryDocumentForTins(t);
    FAIL() << "no exception";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_FAIL);
  }
  EXPECT_NE(Log().find("Critical error:  LandXML <qu> tag encountered, parsing aborted.\n"), std::string::npos);
}

TEST_F(XMLFile, PathsLongerThanTheFieldAreRefused)
{
  CXMLFile reader;
  // 300 characters are more than the 259 that the log message names as the limit. The path is not
  // cut to fit: the reader is left without a name, and the next pass reports just that.
  std::wstring path(300, L'a');
  reader.SetFilename(path.c_str());
  CArray<xml_tinInfo> t;
  EXPECT_EQ(reader.QueryDocumentForTins(t), xmlfile_NoFileName);
  EXPECT_NE(Log().find("longer than 259 characters"), std::string::npos);
}

TEST_F(XMLFile, UnitElementsSetTheFactors)
{
  // The factors turn a document value into metres or radians by multiplication. A case with
  // accepted set to 0 still lists the factors that must be found after the refusal, and kind is
  // the expected m_angularUnit.
  struct Case {
    const char* attrs;
    int accepted;
    double linear, height, angular, direction;
    int kind;
  };
  constexpr double deg = std::numbers::pi / 180.0, grad = std::numbers::pi / 200.0;
  // The filler attributes a to d bring the element to five, so the number of attributes is not
  // what refuses a case. Without heightUnit the height takes the linear factor; of angularUnit and
  // directionUnit, one given alone sets both factors. Kilometre and mile are accepted as linear
  // units but refused as height units. The kind is 1 for grads, 2 for decimal degrees, 3 for
  // dd.mm.ss, 4 for an unknown name and 0 when no angular unit is given, even if a direction unit
  // is.
  const Case cases[] = {
      {"linearUnit=\"millimeter\" a=\"1\" b=\"2\" c=\"3\" d=\"4\"", 1, 0.001, 0.001, 1, 1, 0},
      {"linearUnit=\"millimeter\" heightUnit=\"kilometer\" b=\"2\" c=\"3\" d=\"4\"", 0, 0.001, 1.0, 1, 1, 0},
      {"linearUnit=\"USSurveyFoot\" angularUnit=\"decimal dd.mm.ss\" b=\"2\" c=\"3\" d=\"4\"", 1, 0.30480060960122,
       0.30480060960122, deg, deg, 3},
      {"linearUnit=\"foot\" directionUnit=\"grads\" b=\"2\" c=\"3\" d=\"4\"", 1, 0.3048, 0.3048, grad, grad, 0},
      {"linearUnit=\"mile\" angularUnit=\"furlongs\" b=\"2\" c=\"3\" d=\"4\"", 0, 1609.344, 1609.344, 1, 1, 4},
      {"linearUnit=\"kilometer\" heightUnit=\"centimeter\" angularUnit=\"decimal degrees\" "
       "directionUnit=\"radians\" d=\"4\"",
       1, 1000.0, 0.01, deg, 1.0, 2},
      {"linearUnit=\"inch\" heightUnit=\"meter\" angularUnit=\"grads\" c=\"3\" d=\"4\"", 1, 0.0254, 1.0, grad,
       grad, 1},
      {"linearUnit=\"meter\" heightUnit=\"mile\" b=\"2\" c=\"3\" d=\"4\"", 0, 1.0, 1.0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    std::string doc = Doc(StraightAlignment("A"), std::string("<Units><Metric ") + c.attrs + "/></Units>");
    CXMLFile reader;
    reader.SetFilename(Write("units.xml", doc).GetString());
    CArray<CXMLAlignmentInfo> a;
    CArray<CXMLCrossSectSurfInfo> s;
    xmlfile_Error r = reader.QueryDocumentForAlignments(a, s);
    // A refused element is not rolled back: with "mile" and "furlongs" the result is
    // xmlfile_UnitsIncomplete, but the linear factor is already 1609.344.
    EXPECT_EQ(r, c.accepted ? xmlfile_Success : xmlfile_UnitsIncomplete) << c.attrs;
    EXPECT_DOUBLE_EQ(reader.m_linearFactor, c.linear) << c.attrs;
    EXPECT_DOUBLE_EQ(reader.m_heightFactor, c.height) << c.attrs;
    EXPECT_DOUBLE_EQ(reader.m_angularFactor, c.angular) << c.attrs;
    EXPECT_DOUBLE_EQ(reader.m_directionFactor, c.direction) << c.attrs;
    EXPECT_EQ(reader.m_angularUnit, c.kind) << c.attrs;
  }
}

// The whole document is one line in the 1.0 namespace, so neither line breaks nor a newer schema
// version may be needed to read it.
TEST_F(XMLFile, OneLineLandXml10DocumentIsRead)
{
  std::string doc = "<?xml version=\"1.0\"?><LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\" "
                    "version=\"1.0\"><Units><Imperial linearUnit=\"USSurveyFoot\" areaUnit=\"squareFoot\" "
                    "volumeUnit=\"cubicYard\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"/>"
                    "</Units><Alignments><Alignment name=\"One\" length=\"328.08\" staStart=\"1000\"><CoordGeom>"
                    "<Line dir=\"90\" length=\"328.08\"><Start>0 0</Start><End>0 328.08</End></Line></CoordGeom>"
                    "</Alignment></Alignments></LandXML>";
  CXMLFile reader;
  // With m_useCoordinates off the geometry can still be checked, because dir and length describe
  // the same line as Start and End: 90 degrees points east, and points are written northing first.
  reader.m_useCoordinates = 0;
  CQJ3File project;
  reader.SetFilename(Write("v10.xml", doc).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  ASSERT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_Success) << Log();
  // Stations are scaled like lengths: 1000 survey feet times 0.30480060960122 gives 304.8006
  // metres.
  EXPECT_NEAR(a[0].GetStartStation(), 304.8006096, 1e-6);
  // The alignments can be marked only after the query has listed them, and the marks must be in
  // place before the read pass.
  MarkAll(reader);
  EXPECT_EQ(reader.ReadAlignments(&project), xmlfile_Success) << Log();
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  // The line starts at easting 0, so the end is its scaled length, about 99.999 metres.
  EXPECT_NEAR(project.Alignment(0)->EndPtHorizontal().Easting(), 328.08 * 0.30480060960122, 1e-6);
}

// Four attributes are one too few. The element is then refused before its values are used, unlike
// a five-attribute element with a bad unit, which keeps the factors read so far.
TEST_F(XMLFile, ImperialWithFourAttributesChangesNothing)
{
  std::string doc = Doc(StraightAlignment("A"), "<Units><Imperial linearUnit=\"foot\" a=\"1\" b=\"2\" c=\"3\"/></Units>");
  CXMLFile reader;
  reader.SetFilename(Write("imp.xml", doc).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  EXPECT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_UnitsIncomplete);
  // "foot" is a known unit and would give 0.3048, so a factor of 1.0 shows that it was not
  // applied.
  EXPECT_EQ(reader.m_linearFactor, 1.0);
}

// In the first name the literal is split after \x9f, because a hex escape takes in all the hex
// digits that follow it and the next letter, e, is one.
TEST_F(XMLFile, AlignmentsWithLinesCurvesAndSpiralsBecomeRoads)
{
  // Pretty-printed with CR LF line ends and a UTF-8 name.
  std::string body =
      "<Alignments>\r\n"
      "  <Alignment name=\"Stra\xc3\x9f" "e 1\" length=\"300\" staStart=\"100\">\r\n"
      "    <CoordGeom>\r\n"
      "      <Line dir=\"1.5707963\" length=\"100\"><Start>1000 2000 10</Start><End>1000 2100 10</End></Line>\r\n"
      "      <Spiral length=\"50\" radiusStart=\"INF\" radiusEnd=\"200\" rot=\"cw\" spiType=\"clothoid\">\r\n"
      "        <Start>1000 2100</Start><PI>1000 2133.33</PI><End>996.9 2149.9</End></Spiral>\r\n"
      "      <Curve rot=\"cw\" radius=\"200\"><Start>996.9 2149.9</Start><Center>800 2120</Center>"
      "<End>829.9 2316.9</End></Curve>\r\n"
      "    </CoordGeom>\r\n"
      "  </Alignment>\r\n"
      "  <Alignment name=\"Second\" length=\"10\" staStart=\"0\"><CoordGeom><Line><Start>0 0</Start>"
      "<End>0 10</End></Line></CoordGeom></Alignment>\r\n"
      "</Alignments>\r\n";
  CXMLFile reader;
  CQJ3File project;
  xmlfile_Error r = QueryAndRead(reader, project, Write("roads.xml", Doc(body)));
  // Results up to xmlfile_MessagesLogged pass, which leaves room for log entries about rounded
  // figures: the curve's end points lie about 199.16 from its centre, while its radius is given as
  // 200.
  ASSERT_LE(r, xmlfile_MessagesLogged) << Log();
  ASSERT_EQ(project.NumberOfAlignments(), 2) << Log();
  CGeoRoad* road = project.Alignment(0);
  // The UTF-8 bytes C3 9F must arrive as the single character U+00DF.
  EXPECT_EQ(road->Name(), L"Stra\u00dfe 1");
  EXPECT_EQ(road->NumberHorizontalElements(), 3);
  EXPECT_EQ(road->NthHorizontalType(0), georoad_HorzLine);
  EXPECT_EQ(road->NthHorizontalType(1), georoad_HorzEntrySpiral);
  EXPECT_EQ(road->NthHorizontalType(2), georoad_HorzArc);
  EXPECT_DOUBLE_EQ(road->StartStationHorizontal(), 100.0);
  // This line has neither dir nor length, so its Start and End alone are enough to build it.
  EXPECT_EQ(project.Alignment(1)->NumberHorizontalElements(), 1);
}

// The coordinates are the same in all six cases, so the type follows from the radii alone:
// infinity at the start makes an entry spiral, infinity at the end an exit spiral. Sign and letter
// case of the text make no difference.
TEST_F(XMLFile, AnInfiniteSpiralRadiusInAnyCaseIsTheStraightEnd)
{
  const struct {
    const char* radiusStart;
    const char* radiusEnd;
    georoad_HorzElementType type;
  } cases[] = {
      {"INF", "200", georoad_HorzEntrySpiral},  {"inf", "200", georoad_HorzEntrySpiral},
      {"-Inf", "200", georoad_HorzEntrySpiral}, {"200", "INF", georoad_HorzExitSpiral},
      {"200", "inf", georoad_HorzExitSpiral},   {"200", "-inf", georoad_HorzExitSpiral},
  };
  for (const auto& c : cases) {
    const std::string trace = std::string(c.radiusStart) + " to " + c.radiusEnd;
    SCOPED_TRACE(trace);
    const std::string body =
        "<Alignments><Alignment name=\"S\" length=\"150\" staStart=\"0\"><CoordGeom>"
        "<Line><Start>1000 2000</Start><End>1000 2100</End></Line>"
        "<Spiral length=\"50\" radiusStart=\"" +
        std::string(c.radiusStart) + "\" radiusEnd=\"" + c.radiusEnd +
        "\" rot=\"cw\" spiType=\"clothoid\"><Start>1000 2100</Start><PI>1000 2133.33</PI>"
        "<End>996.9 2149.9</End></Spiral></CoordGeom></Alignment></Alignments>\n";
    CXMLFile reader;
    CQJ3File project;
    const xmlfile_Error r = QueryAndRead(reader, project, Write("spiral.xml", Doc(body)));
    ASSERT_LE(r, xmlfile_MessagesLogged) << Log();
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    ASSERT_EQ(project.Alignment(0)->NumberHorizontalElements(), 2);
    // Index 1 is the spiral; the line before it is element 0.
    EXPECT_EQ(project.Alignment(0)->NthHorizontalType(1), c.type);
  }
}

TEST_F(XMLFile, CurveWithUnequalRadiiAbortsOnlyItsAlignment)
{
  // The curve starts 10 from its centre and ends 10.03 from it, which is too far apart. The line
  // before it is valid, so the road already has an element when the abort comes. StraightAlignment
  // brings its own opening tag, which is cut off here because the body has already opened the
  // list.
  std::string body =
      "<Alignments><Alignment name=\"bad\" length=\"10\" staStart=\"0\"><CoordGeom>"
      "<Line><Start>0 -10</Start><End>10 0</End></Line>"
      "<Curve rot=\"cw\"><Start>10 0</Start><Center>0 0</Center><End>0 10.03</End></Curve>"
      "</CoordGeom></Alignment>\n" +
      StraightAlignment("good").substr(std::string("<Alignments>").size());
  CXMLFile reader;
  CQJ3File project;
  xmlfile_Error r = QueryAndRead(reader, project, Write("radii.xml", Doc(body)));
  EXPECT_EQ(r, xmlfile_MessagesLogged);
  // The aborted road must not reach the project, not even with its valid first line, so the good
  // alignment takes index 0.
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  EXPECT_EQ(project.Alignment(0)->Name(), L"good");
  EXPECT_NE(Log().find("Warning:  A curve element in alignment \"bad\" has inconsistent start, end, and radius"),
            std::string::npos);
}

// Equal start and end points could as well mean an arc of no length. The given length, 2 pi times
// 10 or about 62.83, tells that the full turn is meant.
TEST_F(XMLFile, FullCircleIsAddedWithItsEndMovedBack)
{
  std::string body = "<Alignments><Alignment name=\"ring\" length=\"62.83\" staStart=\"0\"><CoordGeom>"
                     "<Curve rot=\"cw\" length=\"62.8318531\" dirStart=\"1.5707963\" dirEnd=\"1.5707963\">"
                     "<Start>10 0</Start><Center>0 0</Center><End>10 0</End></Curve>"
                     "</CoordGeom></Alignment></Alignments>";
  CXMLFile reader;
  CQJ3File project;
  EXPECT_EQ(QueryAndRead(reader, project, Write("ring.xml", Doc(body))), xmlfile_Success) << Log();
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  CGeoRoad* road = project.Alignment(0);
  ASSERT_EQ(road->NumberHorizontalElements(), 1);
  // Moving the end back may cost no more than a millimetre of the circumference.
  EXPECT_NEAR(road->EndStationHorizontal(), 2 * std::numbers::pi * 10.0, 0.001);
  // Going clockwise from the northernmost point, the arc returns from the west, so an end moved
  // back has a slightly negative easting. Exactly 0 would mean that it was not moved.
  EXPECT_GT(road->EndPtHorizontal().Easting(), -0.001);
  EXPECT_LT(road->EndPtHorizontal().Easting(), 0.0);
}

TEST_F(XMLFile, ParabolicCurveJustBeforeThePreviousPviIsShortened)
{
  struct Case {
    double start; // curve start relative to the previous PVI
    // The length the curve must have in the road, or 0 when the road is expected to refuse the
    // curve.
    double expected;
  };
  // At -0.002 the curve keeps its length, so it overlaps the PVI and the road refuses it.
  const Case cases[] = {{-0.0005, 39.999}, {-0.002, 0.0}};
  for (const Case& c : cases) {
    char profile[512];
    // A curve is placed by its midpoint, half its length of 40 after its start. With a start of
    // -0.0005 that is station 29.9995, so the curve would begin at 9.9995, just before the PVI at
    // 10. Four decimals are needed to keep that difference in the text.
    std::snprintf(profile, sizeof profile,
                  "<Profile><ProfAlign name=\"P\"><PVI>10 100</PVI><ParaCurve length=\"40\">%.4f 101"
                  "</ParaCurve><PVI>100 100</PVI></ProfAlign></Profile>",
                  10.0 + 20.0 + c.start);
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("para.xml", Doc(StraightAlignment("A", "", profile))));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    CGeoRoad* road = project.Alignment(0);
    if (c.expected == 0.0) {
      // Only the two PVIs are left, so the refused curve costs neither the profile nor the
      // alignment.
      EXPECT_EQ(road->NumberVerticalElements(), 2) << c.start;
      continue;
    }
    ASSERT_EQ(road->NumberVerticalElements(), 3) << c.start;
    unsigned n = 1;
    double v[8];
    // The curve is element 1, between the two PVIs. Of the eight outputs only the last, its
    // length, is checked: taking the overlap of 0.0005 off at both ends leaves 40 - 0.001 =
    // 39.999.
    road->GetNthVertical(n, road->NthVerticalType(n), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_NEAR(v[7], c.expected, 1e-9) << c.start;
  }
}

TEST_F(XMLFile, ProfileEdgeCases)
{
  struct Case {
    const char* profile;
    int verticals;
    const char* logged;
  };
  // A curve in first place, a PVI without data and a curve of zero length drop the whole profile,
  // including PVIs already read. In the second case the unsymmetrical curve and the second
  // ProfAlign add nothing, and the two PVIs of the first profile stay.
  const Case cases[] = {
      {"<Profile><ProfAlign name=\"P\"><ParaCurve length=\"10\">5 100</ParaCurve><PVI>0 100</PVI></ProfAlign>"
       "</Profile>",
       0, "A parabolic curve cannot appear as the first element"},
      {"<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><UnsymParaCurve lengthIn=\"1\" lengthOut=\"2\">5 1"
       "</UnsymParaCurve><PVI>50 101</PVI></ProfAlign><ProfAlign name=\"Q\"><PVI>0 1</PVI></ProfAlign></Profile>",
       2, "More than one <ProfAlign> element"},
      {"<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><PVI/><PVI>50 100</PVI></ProfAlign></Profile>", 0,
       "A PVI element in profile \"P\" is missing station/elevation data"},
      {"<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><ParaCurve length=\"0\">5 100</ParaCurve></ProfAlign>"
       "</Profile>",
       0, "has zero length"},
  };
  for (const Case& c : cases) {
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("prof.xml", Doc(StraightAlignment("A", "", c.profile))));
    // Whatever happens to its profile, the alignment itself is kept with its horizontal geometry.
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    EXPECT_EQ(project.Alignment(0)->NumberVerticalElements(), c.verticals) << c.profile;
    EXPECT_NE(Log().find(c.logged), std::string::npos) << c.profile << Log();
  }
}

TEST_F(XMLFile, ProfSurfPointListBecomesPvis)
{
  std::string profile = "<Profile><ProfSurf name=\"S\"><PntList2D>0 100 50 101</PntList2D></ProfSurf></Profile>";
  CXMLFile reader;
  // The document holds a ProfSurf and no ProfAlign, so the reader is told before the pass which of
  // the two to take.
  reader.SetProfileType(xlmprofile_ProfSurf);
  CQJ3File project;
  QueryAndRead(reader, project, Write("profsurf.xml", Doc(StraightAlignment("A", "", profile))));
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  CGeoRoad* road = project.Alignment(0);
  ASSERT_EQ(road->NumberVerticalElements(), 2);
  // The list is read in pairs of station and elevation: 0 100 50 101 gives the points (0, 100) and
  // (50, 101).
  EXPECT_DOUBLE_EQ(road->NthPVIStation(1), 50.0);
  EXPECT_DOUBLE_EQ(road->NthPVIElevation(1), 101.0);
}

TEST_F(XMLFile, LongTextsAreCutToTheirFields)
{
  // 600 characters are more than the name field takes. The text is cut, not refused, and wcslen
  // relies on the cut text still having its terminator.
  std::string longName(600, 'p');
  std::string profile = "<Profile><ProfAlign name=\"" + longName + "\"><PVI>0 100</PVI></ProfAlign></Profile>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("long.xml", Doc(StraightAlignment("A", "", profile))));
  EXPECT_EQ(std::wcslen(reader.m_profileName), 517u);
}

TEST_F(XMLFile, AlignmentWithoutHorizontalElementsIsAborted)
{
  std::string body = "<Alignments><Alignment name=\"empty\" length=\"1\" staStart=\"0\"><CoordGeom/></Alignment>"
                     "</Alignments>";
  CXMLFile reader;
  CQJ3File project;
  // An empty CoordGeom is not a parse error: the pass runs to its end and reports the aborted
  // alignment through the log and the result code.
  EXPECT_EQ(QueryAndRead(reader, project, Write("nogeom.xml", Doc(body))), xmlfile_MessagesLogged);
  EXPECT_EQ(project.NumberOfAlignments(), 0);
  EXPECT_NE(Log().find("before any valid horizontal elements were read"), std::string::npos);
}

// The attributes of one element, as (local name, value) pairs.
class ListedAttributes : public MSXML2::ISAXAttributes {
public:
  // The vector copies the pairs but not the texts they point to, so the strings must outlive the
  // object. The tests pass string literals.
  ListedAttributes(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items) : m_items(items) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The objects live on the stack of a test, so references are not counted and Release never
  // deletes.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT raw_getLength(int* length) override
  {
    *length = static_cast<int>(m_items.size());
    return S_OK;
  }
  // Lookups by URI, type or name fail. What remains is the length and access by index, so a reader
  // under test has to walk the list by position.
  HRESULT raw_getURI(int, const wchar_t**, int*) override { return E_FAIL; }
  HRESULT raw_getLocalName(int i, const wchar_t** s, int* n) override { return Item(i, true, s, n); }
  // There are no prefixes here, so the qualified name is the same as the local one.
  HRESULT raw_getQName(int i, const wchar_t** s, int* n) override { return Item(i, true, s, n); }
  HRESULT raw_getName(int, const wchar_t**, int*, const wchar_t**, int*, const wchar_t**, int*) override
  {
    return E_FAIL;
  }
  HRESULT raw_getIndexFromName(const wchar_t*, int, const wchar_t*, int, int*) override { return E_FAIL; }
  HRESULT raw_getIndexFromQName(const wchar_t*, int, int*) override { return E_FAIL; }
  HRESULT raw_getType(int, const wchar_t**, int*) override { return E_FAIL; }
  HRESULT raw_getTypeFromName(const wchar_t*, int, const wchar_t*, int, const wchar_t**, int*) override
  {
    return E_FAIL;
  }
  HRESULT raw_getTypeFromQName(const wchar_t*, int, const wchar_t**, int*) override { return E_FAIL; }
  HRESULT raw_getValue(int i, const wchar_t** s, int* n) override { return Item(i, false, s, n); }
  HRESULT raw_getValueFromName(const wchar_t*, int, const wchar_t*, int, const wchar_t**, int*) override
  {
    return E_FAIL;
  }
  HRESULT raw_getValueFromQName(const wchar_t*, int, const wchar_t**, int*) override { return E_FAIL; }

private:
  // Shared by the name and value getters. An index outside the list, which for an empty list is
  // any index, returns E_INVALIDARG and leaves both outputs untouched. Otherwise the text stays
  // with the list's creator and the length excludes the terminator.
  HRESULT Item(int i, bool name, const wchar_t** s, int* n)
  {
    if (i < 0 || static_cast<std::size_t>(i) >= m_items.size())
      return E_INVALIDARG;
    *s = name ? m_items[static_cast<std::size_t>(i)].first : m_items[static_cast<std::size_t>(i)].second;
    *n = static_cast<int>(std::wcslen(*s));
    return S_OK;
  }
  std::vector<std::pair<const wchar_t*, const wchar_t*>> m_items;
};

// Attributes whose reading runs out of memory.
class ExhaustedAttributes : public ListedAttributes {
public:
  ExhaustedAttributes() : ListedAttributes({}) {}
  // The failure arrives as a C++ exception and not as an HRESULT, so the reader's callback has to
  // catch it itself.
  HRESULT raw_getLength(int*) override { throw std::bad_alloc(); }
};

// No delta is given, so the sweep comes from the directions. Clockwise from 0.5 to 0.3 is -0.2,
// which becomes 2 pi - 0.2 by adding a full turn; counter-clockwise it is simply 0.2.
TEST_F(XMLFile, CurveAttributesTakeTheSweepFromTheDirectionsAndTheirTurn)
{
  const struct {
    const wchar_t* rot;
    double delta;
  } cases[] = {
      {L"cw", 2.0 * std::numbers::pi - 0.2},
      {L"ccw", 0.2},
      // Only "ccw" as written turns counter-clockwise.
      {L"CCW", 2.0 * std::numbers::pi - 0.2},
  };
  for (const auto& c : cases) {
    CXMLFile reader;
    // Called before the attributes are read, so that no value of an earlier curve is left over.
    reader.ResetCurve();
    ListedAttributes a{{L"rot", c.rot}, {L"dirStart", L"0.5"}, {L"dirEnd", L"0.3"}};
    ASSERT_EQ(reader.GetCurveAtt(&a), 1);
    EXPECT_NEAR(reader.m_curveDelta, c.delta, 1e-12) << CStringA(c.rot).GetString();
  }
}

TEST_F(XMLFile, DirectionsFollowTheDirectionUnitAndAnglesTheAngularUnit)
{
  constexpr double deg = std::numbers::pi / 180.0;
  const struct {
    const wchar_t* angular;
    const wchar_t* direction; // none: the directions take the angular unit
    const wchar_t* directionText;
    double directionDegrees;
    const wchar_t* deltaText;
    double deltaDegrees;
  } cases[] = {
      {L"decimal degrees", L"decimal dd.mm.ss", L"45.3000", 45.5, L"10.5", 10.5},
      {L"decimal dd.mm.ss", L"decimal degrees", L"45.3", 45.3, L"10.3000", 10.5},
      {L"decimal dd.mm.ss", L"decimal dd.mm.ss", L"45.3000", 45.5, L"10.3000", 10.5},
      {L"grads", L"decimal degrees", L"90", 90.0, L"100", 90.0},
      {L"decimal dd.mm.ss", nullptr, L"45.3000", 45.5, L"10.3000", 10.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.angular).GetString() << " / "
                                    << (c.direction ? CStringA(c.direction).GetString() : "none"));
    CXMLFile reader;
    ListedAttributes withDirection{{L"linearUnit", L"meter"},
                                   {L"areaUnit", L"squareMeter"},
                                   {L"volumeUnit", L"cubicMeter"},
                                   {L"angularUnit", c.angular},
                                   {L"directionUnit", c.direction ? c.direction : L""}};
    // The height unit stands in for the direction unit, which keeps this list at five attributes
    // as well.
    ListedAttributes withoutDirection{{L"linearUnit", L"meter"},
                                      {L"heightUnit", L"meter"},
                                      {L"areaUnit", L"squareMeter"},
                                      {L"volumeUnit", L"cubicMeter"},
                                      {L"angularUnit", c.angular}};
    ASSERT_EQ(reader.GetUnitAtt(c.direction ? &withDirection : &withoutDirection), 1);

    reader.ResetLine();
    ListedAttributes line{{L"dir", c.directionText}, {L"length", L"10"}};
    ASSERT_EQ(reader.GetLineAtt(&line), 1);
    EXPECT_NEAR(reader.m_lineDir, c.directionDegrees * deg, 1e-12);

    reader.ResetCurve();
    // Both directions are equal, so a sweep worked out from them could not give the expected
    // value. It has to come from the delta text, read in the angular unit and not in the direction
    // unit.
    ListedAttributes curve{{L"rot", L"cw"},
                           {L"dirStart", c.directionText},
                           {L"dirEnd", c.directionText},
                           {L"delta", c.deltaText}};
    ASSERT_EQ(reader.GetCurveAtt(&curve), 1);
    EXPECT_NEAR(reader.m_curveDirStart, c.directionDegrees * deg, 1e-12);
    EXPECT_NEAR(reader.m_curveDirEnd, c.directionDegrees * deg, 1e-12);
    EXPECT_NEAR(reader.m_curveDelta, c.deltaDegrees * deg, 1e-12);

    reader.ResetSpiral();
    ListedAttributes spiral{{L"rot", L"cw"},        {L"spiType", L"clothoid"},
                            {L"length", L"50"},     {L"radiusStart", L"INF"},
                            {L"radiusEnd", L"200"}, {L"dirStart", c.directionText}};
    ASSERT_EQ(reader.GetSpiralAtt(&spiral), 1);
    EXPECT_NEAR(reader.m_spiralDirStart, c.directionDegrees * deg, 1e-12);
  }
}

// A file that gives only a direction unit has its angles (a curve's delta, a cross-section's skew)
// in that unit too, degrees-minutes-seconds as well.
TEST_F(XMLFile, AnglesTakeTheDirectionUnitWhenTheFileGivesNoAngularUnit)
{
  constexpr double deg = std::numbers::pi / 180.0;
  const struct {
    const wchar_t* direction;
    const wchar_t* angleText;
    double angleDegrees;
  } cases[] = {
      {L"decimal dd.mm.ss", L"10.3000", 10.5},
      {L"decimal dd.mm.ss", L"90.0036", 90.01},
      {L"decimal degrees", L"10.5", 10.5},
      {L"grads", L"100", 90.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.direction).GetString() << " "
                                    << CStringA(c.angleText).GetString());
    CXMLFile reader;
    ListedAttributes units{{L"linearUnit", L"meter"},
                           {L"heightUnit", L"meter"},
                           {L"areaUnit", L"squareMeter"},
                           {L"volumeUnit", L"cubicMeter"},
                           {L"directionUnit", c.direction}};
    ASSERT_EQ(reader.GetUnitAtt(&units), 1);

    reader.ResetCurve();
    ListedAttributes curve{{L"rot", L"cw"}, {L"delta", c.angleText}, {L"radius", L"100"}, {L"length", L"10"}};
    // Only the delta matters here, so the reader's verdict on the curve as a whole is not checked.
    reader.GetCurveAtt(&curve);
    EXPECT_NEAR(reader.m_curveDelta, c.angleDegrees * deg, 1e-12);

    ListedAttributes section{{L"sta", L"100"}, {L"angleSkew", c.angleText}};
    ASSERT_EQ(reader.GetXSectAtt(&section), 1);
    EXPECT_NEAR(reader.m_xSectSkew, c.angleDegrees * deg, 1e-12);
  }
}

TEST_F(XMLFile, AttributeReadersRefuseWhatTheirElementsCannotHold)
{
  CXMLFile reader;
  reader.SetFilename(Write("attrs.xml", Doc("")).GetString());
  // No pass runs in this test. The state a pass would have set up is put in place by hand before
  // the attribute readers are called.
  reader.m_state = 1;
  reader.ResetSpiral();
  // Two infinite radii count as equal, and a spiral needs two different ones.
  ListedAttributes spiral{{L"rot", L"cw"}, {L"spiType", L"clothoid"}, {L"length", L"50"}, {L"radiusStart", L"INF"},
                          {L"radiusEnd", L"INF"}};
  EXPECT_EQ(reader.GetSpiralAtt(&spiral), 0);
  EXPECT_NE(Log().find("has equal radii"), std::string::npos);

  // A closed area is skipped however "true" is written.
  ListedAttributes closed{{L"side", L"right"}, {L"closedArea", L"TRUE"}};
  EXPECT_EQ(reader.GetDesignCrossSectSurfAtt(&closed), 0);
  EXPECT_NE(Log().find("contains closed-area data"), std::string::npos);
  ListedAttributes open{{L"side", L"left"}, {L"closedArea", L"false"}};
  EXPECT_EQ(reader.GetDesignCrossSectSurfAtt(&open), 1);
  // The left side is stored as 1.
  EXPECT_EQ(reader.m_curDesignXSect.side, 1);

  // Only the exact "Offset Elevation" is that data format.
  ListedAttributes exact{{L"code", L"EP"}, {L"dataFormat", L"Offset Elevation"}};
  ASSERT_EQ(reader.GetCrossSectPntAtt(&exact), 1);
  EXPECT_EQ(reader.m_curXSectPnt.m_dataFormat, 0);
  ListedAttributes lower{{L"code", L"EP"}, {L"dataFormat", L"offset elevation"}};
  // Another spelling is not refused: the point is still accepted and only its m_dataFormat changes
  // from 0 to 1.
  ASSERT_EQ(reader.GetCrossSectPntAtt(&lower), 1);
  EXPECT_EQ(reader.m_curXSectPnt.m_dataFormat, 1);
}

TEST_F(XMLFile, MemoryExhaustionEndsTheParseWithACriticalEntry)
{
  CXMLFile reader;
  reader.SetFilename(Write("oom.xml", Doc("")).GetString());
  reader.m_state = 0;
  ExhaustedAttributes attributes;
  // The exception must not leave a method that the parser calls through COM, so it comes back as
  // E_OUTOFMEMORY. The 6 is the length of "Metric", since the callback gets lengths along with its
  // texts.
  EXPECT_EQ(reader.raw_startElement(L"", 0, L"Metric", 6, L"Metric", 6, &attributes), E_OUTOFMEMORY);
  EXPECT_NE(Log().find("Critical error:  Memory ran out while reading the document; parsing aborted."),
            std::string::npos);
}

TEST_F(XMLFile, AbortingAProfileLeavesItsRoadNoVerticalElement)
{
  CXMLFile reader;
  CGeoRoad road;
  georoad_Error error{};
  for (int i = 0; i < 4; ++i)
    road.AddVertical(georoad_VertPoint, 25.0 * i, 100.0 + i, 0.0, &error);
  ASSERT_EQ(road.NumberVerticalElements(), 4);
  // The reader only borrows this road, which stays owned by the test.
  reader.m_road = &road;
  reader.m_inProfile = reader.m_inPVI = 1;
  reader.AbortProfileAlignment();
  EXPECT_EQ(road.NumberVerticalElements(), 0);
  EXPECT_EQ(reader.m_inProfile, 0);
  EXPECT_EQ(reader.m_inPVI, 0);
  // A curve behind the first PVI, which keeps the first from going before it, goes as well.
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0.0, &error);
  // This parabola is 20 long around station 50, so it runs from 40 to 60, between the PVIs at 0
  // and 100.
  road.AddVertical(georoad_VertSymParabola, 50.0, 102.0, 20.0, &error);
  road.AddVertical(georoad_VertPoint, 100.0, 101.0, 0.0, &error);
  ASSERT_EQ(road.NumberVerticalElements(), 3);
  // The profile flags are already 0 from the first abort, so clearing the road must not depend on
  // them.
  reader.AbortProfileAlignment();
  EXPECT_EQ(road.NumberVerticalElements(), 0);
  // The road is declared after the reader and is destroyed first, so the pointer is taken back
  // before the reader could hold one to a dead object.
  reader.m_road = nullptr;
}

TEST_F(XMLFile, AMetricUnitElementAlwaysCountsAndASecondImperialNever)
{
  // All the unit elements used here are complete in themselves, so only their order and kind
  // decide which one counts.
  const std::string imperial = "<Imperial linearUnit=\"foot\" areaUnit=\"squareFoot\" volumeUnit=\"cubicYard\" "
                               "angularUnit=\"radians\" directionUnit=\"radians\"/>";
  const std::string millimetre = "<Metric linearUnit=\"millimeter\" areaUnit=\"squareMeter\" "
                                 "volumeUnit=\"cubicMeter\" angularUnit=\"radians\" directionUnit=\"radians\"/>";
  const struct {
    const char* what;
    std::string units;
    double linear;
  } cases[] = {
      {"metric after imperial", imperial + millimetre, 0.001},
      {"imperial after metric", millimetre + imperial, 0.001},
      {"imperial twice", imperial + "<Imperial linearUnit=\"USSurveyFoot\" areaUnit=\"a\" volumeUnit=\"v\" "
                                    "angularUnit=\"radians\" directionUnit=\"radians\"/>",
       0.3048},
  };
  for (const auto& c : cases) {
    CXMLFile reader;
    reader.SetFilename(Write("twounits.xml", Doc(StraightAlignment("A"), "<Units>" + c.units + "</Units>")).GetString());
    CArray<CXMLAlignmentInfo> a;
    CArray<CXMLCrossSectSurfInfo> s;
    // An element that is passed over is no error, and the result stays xmlfile_Success.
    EXPECT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_Success) << c.what << Log();
    EXPECT_DOUBLE_EQ(reader.m_linearFactor, c.linear) << c.what;
  }
}

TEST_F(XMLFile, ALineOfNoLengthInPlanAddsNothingAndSaysNothing)
{
  // The first line's ends are 0.0005 apart in both coordinates, about 0.0007 in all. The second
  // starts at the same point as the first, so the road is continuous without it.
  std::string body = "<Alignments><Alignment name=\"A\" length=\"100\" staStart=\"0\"><CoordGeom>"
                     "<Line length=\"0\" dir=\"0\"><Start>1000 2000</Start><End>1000.0005 2000.0005</End></Line>"
                     "<Line length=\"100\" dir=\"1.5707963\"><Start>1000 2000</Start><End>1000 2100</End></Line>"
                     "</CoordGeom></Alignment></Alignments>";
  CXMLFile reader;
  CQJ3File project;
  // Full success is required and not just an accepted pass: a logged warning would turn the result
  // into xmlfile_MessagesLogged.
  EXPECT_EQ(QueryAndRead(reader, project, Write("shortline.xml", Doc(body))), xmlfile_Success) << Log();
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  EXPECT_EQ(project.Alignment(0)->NumberHorizontalElements(), 1);
  EXPECT_EQ(Log().find("Warning"), std::string::npos) << Log();
}

TEST_F(XMLFile, AbortIndexesPastTheListChangeNothing)
{
  CXMLFile reader;
  // The list is empty because no query has run, so index 3 is past its end. The call must return 0
  // and leave the selection where it was.
  EXPECT_EQ(reader.AbortAlignment(3), 0);
  EXPECT_EQ(reader.m_nextSelected, 0);
}

} // namespace

TEST_F(XMLFile, APointValueBeyondTheRangeOfADoubleIsNoPoint)
{
  // "1e999" reads as infinity. A design cross-section point holding one is skipped, so the
  // section reads as it does without it; a point of the plan or the profile holding one is
  // missing, as if its text were empty.
  const auto section = [](const std::string& extra) {
    return "<CrossSects><CrossSect sta=\"50\"><DesignCrossSectSurf side=\"right\">"
           "<CrossSectPnt code=\"CL\">0 100</CrossSectPnt>" +
           extra +
           "<CrossSectPnt code=\"EP\">3.5 "
           "99.93</CrossSectPnt></DesignCrossSectSurf></CrossSect></CrossSects>";
  };
  const auto plan = [](const std::string& end) {
    return "<Alignments><Alignment name=\"A\" length=\"100\" staStart=\"0\"><CoordGeom><Line><Start>1000 "
           "2000</Start>"
           "<End>" +
           end + "</End></Line></CoordGeom></Alignment></Alignments>\n";
  };
  // The changed PVI is the middle one, with a valid point before and after it.
  const auto profile = [](const std::string& pvi) {
    return "<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><PVI>" + pvi +
           "</PVI><PVI>100 100</PVI></ProfAlign></Profile>";
  };
  // The damage differs by place. A bad cross-section point costs only itself, a bad end point
  // costs the alignment, and a bad PVI costs the whole profile, which is why the clean document
  // for that case has an empty Profile.
  const struct {
    const char* what;
    std::string doc, clean; // clean: the document the first must read as, or empty for no road
    const char* logged;
  } cases[] = {
      {"a cross-section offset",
       StraightAlignment("A", section("<CrossSectPnt code=\"X\">1e999 99</CrossSectPnt>")),
       StraightAlignment("A", section("")), "is invalid. Point skipped."},
      {"a cross-section elevation",
       StraightAlignment("A", section("<CrossSectPnt code=\"X\">1 -1e999</CrossSectPnt>")),
       StraightAlignment("A", section("")), "is invalid. Point skipped."},
      {"an end point", plan("1000 1e999"), "", "is missing its end coordinates"},
      {"an elevation of the plan", plan("1000 2100 1e999"), "", "is missing its end coordinates"},
      {"a profile point", StraightAlignment("A", "", profile("50 1e999")),
       StraightAlignment("A", "", "<Profile/>"), "is missing station/elevation data"},
  };
  // Reduces a road's cross-sections to names and plain numbers, in order, so that two roads can be
  // compared with one ==. Exact equality is fair, as both sides come from the same texts through
  // the same reader code.
  const auto templates = [](CGeoRoad* road) {
    std::vector<std::pair<std::string, std::vector<double>>> all;
    for (int i = 0; i < road->NumberTemplates(); ++i) {
      CGeoTemplate t;
      road->GetNthTemplate(i, &t);
      std::vector<double> values;
      for (int k = 0; k < t.NumberElements(); ++k) {
        rd3def_TemplateElement e{};
        t.GetElement(k, e);
        // The element is packed: its values are copied out, not bound where they lie.
        values.insert(values.end(), {e.params[0], e.params[1]});
      }
      all.emplace_back(CStringA(t.Name()).GetString(), values);
    }
    return all;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXMLFile reader;
    CQJ3File project;
    EXPECT_EQ(QueryAndRead(reader, project, Write("huge.xml", Doc(c.doc))), xmlfile_MessagesLogged) << Log();
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    // Without a clean document there is no road to compare: the alignment must be missing
    // altogether.
    if (c.clean.empty()) {
      EXPECT_EQ(project.NumberOfAlignments(), 0);
      continue;
    }
    // The comparison gets its own reader and project, so nothing carried over from the damaged
    // document can affect it.
    CXMLFile cleanReader;
    CQJ3File cleanProject;
    QueryAndRead(cleanReader, cleanProject, Write("clean.xml", Doc(c.clean)));
    ASSERT_EQ(project.NumberOfAlignments(), 1);
    ASSERT_EQ(cleanProject.NumberOfAlignments(), 1);
    CGeoRoad* road = project.Alignment(0);
    CGeoRoad* cleanRoad = cleanProject.Alignment(0);
    EXPECT_EQ(templates(road), templates(cleanRoad));
    // Asserted before the loop, because the loop uses one index for both roads. In the profile
    // case both counts are 0 and the loop does not run.
    ASSERT_EQ(road->NumberVerticalElements(), cleanRoad->NumberVerticalElements());
    for (int i = 0; i < road->NumberVerticalElements(); ++i) {
      EXPECT_DOUBLE_EQ(road->NthPVIStation(i), cleanRoad->NthPVIStation(i));
      EXPECT_DOUBLE_EQ(road->NthPVIElevation(i), cleanRoad->NthPVIElevation(i));
    }
  }
}
