// The LandXML reader's cross-sections, grade-model zones, TIN surfaces and its log.
#include "XMLFileTestSupport.h"

#include "platform/com/Com.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/GeoLine.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstring>
#include <tuple>

using namespace xmlfiletest;

namespace {

// Most tests here write a small LandXML document, let a CXMLFile query it, and then read it into a
// CQJ3File or into buffers sized from the query. The query comes first because it yields the
// records that are marked for import and then steer the read. Results are checked in the road,
// template and TIN objects, and the messages through Log(). The tests of the section converter,
// the sorter and the zone records work on the objects directly, without a document.
class XMLFileSurfaces : public Fixture {};

// A parameter of a stored template element (the record is packed: read by value).
double Param(const rd3def_TemplateElement& e, int i)
{
  double v;
  // Copying the bytes avoids reading a double through a pointer that may not be aligned for one.
  std::memcpy(&v, reinterpret_cast<const char*>(e.params) + i * sizeof(double), sizeof v);
  return v;
}

std::string Section(double station, const std::string& surfaces)
{
  char head[64];
  // %g leaves out trailing zeros, so station 50 is written as sta="50".
  std::snprintf(head, sizeof head, "<CrossSect sta=\"%g\">", station);
  return head + surfaces + "</CrossSect>";
}

// The points are pairs of offset and elevation: "0 1 1 1" is a surface from offset 0 to offset 1
// at elevation 1. Name and points go into the document as they are, without XML escaping.
std::string Surf(const std::string& name, const std::string& points)
{
  return "<CrossSectSurf name=\"" + name + "\"><PntList2D>" + points + "</PntList2D></CrossSectSurf>";
}

TEST_F(XMLFileSurfaces, QueryListsEachLayerOnceWithItsLastStation)
{
  // A returns at station 10, C starts there, and D stands twice in the section at 20. D has a
  // single point in both places, which does not keep the query from listing it.
  std::string xs = "<CrossSects>" + Section(0, Surf("A", "0 1 1 1") + Surf("B", "0 1 1 1")) +
                   Section(10, Surf("A", "0 1 1 1") + Surf("C", "0 1 1 1")) +
                   Section(20, Surf("D", "0 1") + Surf("D", "0 1")) + "</CrossSects>";
  CXMLFile reader;
  reader.SetFilename(Write("layers.xml", Doc(StraightAlignment("align", xs))).GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  ASSERT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_Success) << Log();
  struct Row {
    const wchar_t* layer;
    double station;
  };
  // Layers come in the order of their first appearance, with the last station they were seen at: A
  // was first at 0 and last at 10. Two surfaces of one name within a section are told apart by the
  // number at the end, 001 and 002.
  const Row rows[] = {{L"align/A/001", 10}, {L"align/B/001", 0}, {L"align/C/001", 10}, {L"align/D/001", 20},
                      {L"align/D/002", 20}};
  // Stops the test here if the count is wrong, since the loop below indexes five records.
  ASSERT_EQ(s.GetSize(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].GetLayer(), rows[i].layer) << i;
    EXPECT_EQ(s[i].m_station, rows[i].station) << i;
    EXPECT_EQ(s[i].GetAlignmentNum(), 0);
  }
}

TEST_F(XMLFileSurfaces, SurfaceWhoseNameIsPartOfAnotherNameKeepsOneLayer)
{
  // The second surface's name is part of the first surface's layer name (of the surface's or the
  // alignment's part): it is still the same surface in both sections, one layer.
  struct Case {
    std::string alignment, before, surface;
  };
  // "Top" is found inside "align/Topsoil/001", and "Road" inside "Road/EG/001" through the
  // alignment's part. A plain substring search for the surface name would take the wrong layer in
  // both cases.
  const Case cases[] = {{"align", "Topsoil", "Top"}, {"Road", "EG", "Road"}};
  for (const Case& c : cases) {
    std::string xs = "<CrossSects>" + Section(0, Surf(c.before, "0 1 1 1") + Surf(c.surface, "0 1 1 1")) +
                     Section(10, Surf(c.surface, "0 1 1 1")) + "</CrossSects>";
    CXMLFile reader;
    reader.SetFilename(Write("names.xml", Doc(StraightAlignment(c.alignment, xs))).GetString());
    CArray<CXMLAlignmentInfo> a;
    CArray<CXMLCrossSectSurfInfo> s;
    ASSERT_EQ(reader.QueryDocumentForAlignments(a, s), xmlfile_Success) << Log();
    EXPECT_EQ(s.GetSize(), 2) << c.surface;
    // Leaves this case before s[1] is touched, but still lets the other case run, which an ASSERT
    // would not.
    if (s.GetSize() != 2)
      continue;
    const CString prefix(c.alignment.c_str());
    EXPECT_EQ(s[0].GetLayer(), prefix + L"/" + CString(c.before.c_str()) + L"/001");
    EXPECT_EQ(s[1].GetLayer(), prefix + L"/" + CString(c.surface.c_str()) + L"/001");
    // The surface was met again in the second section, so its one record moves on from station 0
    // to 10.
    EXPECT_EQ(s[1].m_station, 10.0) << c.surface;
  }
}

TEST_F(XMLFileSurfaces, TemplateModeMakesLeftAndRightTemplatesFilledToSixteen)
{
  // The centre point at offset 0 splits the section: offsets -5 and -2 belong to the left
  // template, offset 3 to the right one.
  std::string xs = "<CrossSects>" + Section(50, Surf("S", "-5 99 -2 99.5 0 100 3 99.7")) + "</CrossSects>";
  CXMLFile reader;
  // Must be set before the read, as it decides what the plain section surfaces become: templates
  // here, TINs in the tests with xmlfile_xSectTins.
  reader.SetXSectSurfFlag(xmlfile_xSectTemplates);
  CQJ3File project;
  QueryAndRead(reader, project, Write("tmpl.xml", Doc(StraightAlignment("A", xs))));
  ASSERT_GE(project.NumberOfAlignments(), 1) << Log();
  CGeoRoad* road = project.Alignment(0);
  ASSERT_EQ(road->NumberTemplates(), 2) << Log();
  CGeoTemplate left, right;
  road->GetNthTemplate(0, &left);
  road->GetNthTemplate(1, &right);
  // The name is made of the station with two decimals, the surface and the side, without the
  // alignment's name that the layers start with.
  EXPECT_EQ(left.Name(), L"50.00/S/Left");
  EXPECT_EQ(right.Name(), L"50.00/S/Right");
  EXPECT_EQ(left.NumberElements(), 16);
  EXPECT_EQ(right.NumberElements(), 16);
  rd3def_TemplateElement e{};
  left.GetElement(1, e);
  // The piece between offsets -2 and 0: 2 wide, falling 0.5 from 100 to 99.5. Going outwards it
  // falls, so its grade is negative on the left side too, atan(-0.25) or about -0.245.
  EXPECT_DOUBLE_EQ(Param(e, 1), 2.0);
  EXPECT_NEAR(Param(e, 0), std::atan(-0.5 / 2.0), 1e-9);
  left.GetElement(2, e);
  EXPECT_EQ(Param(e, 1), 0.0); // filler
  // The right side has a single piece, from 0 to 3, so its filler starts at element 1 already.
  right.GetElement(1, e);
  EXPECT_EQ(Param(e, 1), 0.0);
  EXPECT_EQ(road->NumberTemplateApplications(), 2);
}

TEST_F(XMLFileSurfaces, TemplateModeWithoutProfileTakesTheCentrePointAsPvi)
{
  std::string xs = "<CrossSects>" + Section(50, Surf("S", "-5 99 0 100.25 3 99.7")) + "</CrossSects>";
  CXMLFile reader;
  reader.SetXSectSurfFlag(xmlfile_xSectTemplates);
  CQJ3File project;
  // The empty third argument leaves the profile out of the alignment, so the road gets no
  // elevations from the document's profile.
  QueryAndRead(reader, project, Write("pvi.xml", Doc(StraightAlignment("A", xs, ""))));
  ASSERT_GE(project.NumberOfAlignments(), 1);
  CGeoRoad* road = project.Alignment(0);
  // One vertical point is made, at the section's station 50, with the elevation 100.25 that the
  // section has at offset 0.
  ASSERT_EQ(road->NumberVerticalElements(), 1);
  EXPECT_DOUBLE_EQ(road->NthPVIStation(0), 50.0);
  EXPECT_DOUBLE_EQ(road->NthPVIElevation(0), 100.25);
}

TEST_F(XMLFileSurfaces, TinModeChainsSectionsIntoOneTin)
{
  const std::string five = "-4 99 -2 99.5 0 100 2 99.5 4 99";
  // The section at station 5 has one point and is left out with a message; the three others have
  // five points each, which gives the 15 points expected below.
  std::string xs = "<CrossSects>" + Section(5, Surf("S", "1 2")) + Section(10, Surf("S", five)) +
                   Section(20, Surf("S", five)) + Section(30, Surf("S", five)) + "</CrossSects>";
  CXMLFile reader;
  reader.SetXSectSurfFlag(xmlfile_xSectTins);
  CQJ3File project;
  project.AddSurface(geosurf_TIN, new CGeoTIN, 0xFFFF, 0x100, 0, 0, nullptr); // an earlier TIN stays untouched
  xmlfile_Error r = QueryAndRead(reader, project, Write("tin.xml", Doc(StraightAlignment("A", xs))));
  EXPECT_EQ(r, xmlfile_MessagesLogged) << Log(); // the section with one point
  // The TIN added by hand is number 0, so the one made from the sections is number 1.
  ASSERT_EQ(project.NumberOfTins(), 2);
  CGeoTIN* tin = project.Tin(1);
  EXPECT_EQ(tin->Name(), L"A/S/001");
  EXPECT_EQ(tin->NumberOfPoints(), 15u);
  // The comparison gives 0 or 1, so the sum counts the segments marked as region boundary.
  std::uint32_t given = 0;
  for (std::uint32_t i = 0; i < tin->NumberOfLineSegments(); ++i)
    given += tin->NthSegment(i)->marker == geotin_RegionBoundary;
  EXPECT_GE(given, 12u); // 4 along the first section, 2 + 2 joining, 4 along the last
  EXPECT_GT(tin->NumberOfTriangles(), 0u);
  // The TIN that stood in the project before the read has gained no points from the sections.
  EXPECT_EQ(project.Tin(0)->NumberOfPoints(), 0u);
  EXPECT_NE(Log().find("A cross section with less than two points was encountered in alignment \"A.\""),
            std::string::npos);
}

// Plan area of a TIN's triangles.
double PlanArea(const CGeoTIN& tin)
{
  double area = 0.0;
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const std::uint32_t* p = tin.NthTriangle(i)->point;
    const geo_nee& a = tin.NthPoint(p[0])->nee;
    const geo_nee& b = tin.NthPoint(p[1])->nee;
    const geo_nee& c = tin.NthPoint(p[2])->nee;
    area +=
        std::fabs((b.east - a.east) * (c.north - a.north) - (c.east - a.east) * (b.north - a.north)) / 2.0;
  }
  return area;
}

TEST_F(XMLFileSurfaces, TinModeSectionWithPointsAlreadyInTheTinJoinsThosePoints)
{
  // A section at station 10 given twice, the second time whole or widened at one end: its points
  // already in the TIN are the ones the boundary runs through, and the surface is the plan shape
  // of the sections at 10 and 20.
  const std::string five = "-4 99 -2 99.5 0 100 2 99.5 4 99";
  struct Case {
    const char* label;
    std::string again; // the second section at station 10
    double area;       // from -4..4 at 20 to the widest section at 10
  };
  // The area is that of a trapezoid 10 long. At station 20 the section is 8 wide; at station 10 it
  // is 8, then 10 with the point at 6, then 12 with the point at -8. That gives (8 + 8) / 2 * 10 =
  // 80, (8 + 10) / 2 * 10 = 90 and (8 + 12) / 2 * 10 = 100.
  const Case cases[] = {{"repeated", five, 80.0},
                        {"widened to the right", five + " 6 98", 90.0},
                        {"widened to the left", "-8 97 " + five, 100.0}};
  for (const Case& c : cases) {
    std::string xs = "<CrossSects>" + Section(10, Surf("S", five)) + Section(10, Surf("S", c.again)) +
                     Section(20, Surf("S", five)) + "</CrossSects>";
    CXMLFile reader;
    reader.SetXSectSurfFlag(xmlfile_xSectTins);
    CQJ3File project;
    // The only messages are the alignment's warnings about its line: the TIN triangulates.
    EXPECT_EQ(QueryAndRead(reader, project, Write("tin-again.xml", Doc(StraightAlignment("A", xs)))),
              xmlfile_MessagesLogged)
        << c.label;
    // MessagesLogged alone does not tell which message was logged, so the log is searched for the
    // one that must be absent.
    EXPECT_EQ(Log().find("triangulation error"), std::string::npos) << c.label;
    ASSERT_EQ(project.NumberOfTins(), 1) << c.label;
    CGeoTIN* tin = project.Tin(0);
    // The given boundary is one closed loop: no segment from a point to itself, every point on it
    // met by exactly two segments.
    std::vector<int> met(tin->NumberOfPoints(), 0);
    for (std::uint32_t i = 0; i < tin->NumberOfLineSegments(); ++i) {
      const geotin_LineSegment* s = tin->NthSegment(i);
      // The TIN may hold other segments as well; the loop is checked on those marked as boundary.
      if (s->marker != geotin_RegionBoundary)
        continue;
      // This is what joining a point to its own repeat would give.
      EXPECT_NE(s->point0, s->point1) << c.label;
      // Both ends are counted, so a point that the loop passes once ends at 2. A loose end would
      // stand at 1, and a point where two loops touch at 4.
      ++met[s->point0];
      ++met[s->point1];
    }
    // 0 belongs to the points inside the shape, which the boundary does not run through.
    for (std::uint32_t p = 0; p < met.size(); ++p)
      EXPECT_TRUE(met[p] == 0 || met[p] == 2) << c.label << " point " << p << " met " << met[p];
    EXPECT_NEAR(PlanArea(*tin), c.area, 1e-6) << c.label;
  }
}

TEST_F(XMLFileSurfaces, OneTinFailingToTriangulateGivesFour)
{
  const std::string five = "-4 99 -2 99.5 0 100 2 99.5 4 99";
  // T appears in one section with two points, and two points span no triangle. S has five points
  // at both stations and can be triangulated.
  std::string xs = "<CrossSects>" + Section(10, Surf("S", five) + Surf("T", "-1 100 1 100")) +
                   Section(20, Surf("S", five)) + "</CrossSects>";
  CXMLFile reader;
  reader.SetXSectSurfFlag(xmlfile_xSectTins);
  CQJ3File project;
  // One failing TIN is enough to decide the result of the whole read.
  EXPECT_EQ(QueryAndRead(reader, project, Write("tin4.xml", Doc(StraightAlignment("A", xs)))),
            xmlfile_TriangulationError);
  // The TIN that failed stays in the project next to the good one.
  ASSERT_EQ(project.NumberOfTins(), 2);
  EXPECT_GT(project.Tin(0)->NumberOfTriangles(), 0u); // the other TIN is still triangulated
  EXPECT_NE(Log().find("Error:  A TIN triangulation error was encountered for imported surface A/T/001."),
            std::string::npos);
}

TEST_F(XMLFileSurfaces, DesignHalfSectionIsReferredToTheCentreLine)
{
  // The second text puts the centre line point behind the edge point. Both must give the same
  // template, so the reader can't take the first point as the centre.
  const char* orders[] = {"<CrossSectPnt code=\"CL\">0 100.00</CrossSectPnt><CrossSectPnt code=\"EP\">3.5 99.93"
                          "</CrossSectPnt><CrossSectPnt code=\"SH\">6.0 99.50</CrossSectPnt>",
                          "<CrossSectPnt code=\"EP\">3.5 99.93</CrossSectPnt><CrossSectPnt code=\"CL\">0 100.00"
                          "</CrossSectPnt><CrossSectPnt code=\"SH\">6.0 99.50</CrossSectPnt>"};
  for (const char* points : orders) {
    std::string xs = "<CrossSects><CrossSect sta=\"50\"><DesignCrossSectSurf side=\"right\">" + std::string(points) +
                     "</DesignCrossSectSurf></CrossSect></CrossSects>";
    // No surface flag is set here: design sections become templates without it.
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("design.xml", Doc(StraightAlignment("A", xs))));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    CGeoRoad* road = project.Alignment(0);
    ASSERT_EQ(road->NumberTemplates(), 1);
    CGeoTemplate t;
    road->GetNthTemplate(0, &t);
    // The station with two decimals and the side, R for right; a design section has no surface
    // name to add.
    EXPECT_EQ(t.Name(), L"50.00_R");
    ASSERT_EQ(t.NumberElements(), 3);
    // The elements are steps from point to point, not distances from the centre. The second goes
    // 3.5 out and 99.93 - 100.00 = -0.07 in height, the third 6.0 - 3.5 = 2.5 out and 99.50 -
    // 99.93 = -0.43.
    const double expected[3][2] = {{0.0, 0.0}, {3.5, -0.07}, {2.5, -0.43}};
    for (int i = 0; i < 3; ++i) {
      rd3def_TemplateElement e{};
      t.GetElement(i, e);
      // The first element places the section relative to the centre line; the others continue from
      // the element before them.
      EXPECT_EQ(e.type, i == 0 ? geotemp_OffsetFromCL : geotemp_HVDist);
      EXPECT_NEAR(Param(e, 0), expected[i][0], 1e-9);
      EXPECT_NEAR(Param(e, 1), expected[i][1], 1e-9);
    }
    EXPECT_EQ(road->NumberTemplateApplications(), 1);
  }
}

// A design cross-section point's code becomes its template element's name, held in UTF-16: a
// character beyond the basic plane (U+20BB7, four bytes in the file) is kept whole as its pair of
// units, and a code longer than the name's 32 units is cut there, never through such a pair.
TEST_F(XMLFileSurfaces, DesignSectionCodesBecomeElementNamesWithWholeCharacters)
{
  // Kept as a string of its own. A hex escape takes in the hex digits that follow it, so a "1" or
  // "d" written directly behind \xB7 would become part of the escape.
  const std::string wide = "\xF0\xA0\xAE\xB7"; // U+20BB7 in UTF-8
  const std::string thirtyOne(31, 'a');
  // 31 letters and a pair make 33 units: the cut at 32 would fall inside the pair, so the whole
  // pair goes and 31 units stay. 30 letters and a pair fill the 32 units exactly, and the "d"
  // behind them is dropped.
  const struct {
    const char* what;
    std::string code;
    std::wstring name;
  } cases[] = {
      {"beyond the basic plane", "EP" + wide + "1",
       L"EP\U00020BB7"
       L"1"},
      {"longer than the name", std::string(40, 'b'), std::wstring(32, L'b')},
      {"a pair across the end", thirtyOne + wide, std::wstring(31, L'a')},
      {"a pair that just fits", std::string(30, 'c') + wide + "d", std::wstring(30, L'c') + L"\U00020BB7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xs = "<CrossSects><CrossSect sta=\"40\"><DesignCrossSectSurf side=\"right\">"
                           "<CrossSectPnt code=\"CL\">0 100</CrossSectPnt><CrossSectPnt code=\"" +
                           c.code +
                           "\">3.5 99.93</CrossSectPnt></DesignCrossSectSurf></CrossSect></CrossSects>";
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("codes.xml", Doc(StraightAlignment("A", xs))));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    CGeoRoad* road = project.Alignment(0);
    ASSERT_EQ(road->NumberTemplates(), 1) << Log();
    CGeoTemplate t;
    road->GetNthTemplate(0, &t);
    ASSERT_EQ(t.NumberElements(), 2);
    rd3def_TemplateElement e{};
    // Element 0 comes from the centre line point; the code under test is on the second point.
    t.GetElement(1, e);
    EXPECT_EQ(std::wstring(geotemp_ElementName(e).GetString()), c.name);
  }
}

// A file whose heights are in another unit than its plan lengths: profile points and design
// cross-section points are a plan value and a height each.
TEST_F(XMLFileSurfaces, ProfileAndDesignSectionHeightsFollowTheHeightUnit)
{
  constexpr double foot = 0.3048;
  // Lengths are in feet and heights in metres, so a value scaled with the wrong factor shows at
  // once.
  const std::string units =
      "<Units><Imperial linearUnit=\"foot\" heightUnit=\"meter\" areaUnit=\"squareFoot\" "
      "volumeUnit=\"cubicYard\" angularUnit=\"radians\" directionUnit=\"radians\"/></Units>\n";
  const std::string profile = "<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><ParaCurve length=\"20\">50 101"
                              "</ParaCurve><PVI>100 100</PVI></ProfAlign></Profile>\n";
  const std::string xs =
      "<CrossSects><CrossSect sta=\"40\"><DesignCrossSectSurf side=\"right\">"
      "<CrossSectPnt code=\"CL\">0 100.6</CrossSectPnt><CrossSectPnt code=\"EP\">3.5 100.53"
      "</CrossSectPnt></DesignCrossSectSurf></CrossSect></CrossSects>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("heights.xml", Doc(StraightAlignment("A", xs, profile), units)));
  ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
  CGeoRoad* road = project.Alignment(0);
  // The two PVI points and the parabola between them count as one vertical element each.
  ASSERT_EQ(road->NumberVerticalElements(), 3);
  // Station 50 feet becomes 15.24 metres, while the elevation 101 below is in metres already and
  // must stay as it is.
  EXPECT_NEAR(road->NthPVIStation(1), 50.0 * foot, 1e-9);
  EXPECT_NEAR(road->NthPVIElevation(1), 101.0, 1e-9);
  EXPECT_NEAR(road->NthPVIStation(2), 100.0 * foot, 1e-9);
  EXPECT_NEAR(road->NthPVIElevation(2), 100.0, 1e-9);

  ASSERT_EQ(road->NumberTemplates(), 1) << Log();
  CGeoTemplate t;
  road->GetNthTemplate(0, &t);
  ASSERT_EQ(t.NumberElements(), 2);
  rd3def_TemplateElement e{};
  t.GetElement(1, e);
  EXPECT_NEAR(Param(e, 0), 3.5 * foot, 1e-9);
  // 100.53 - 100.6 = -0.07 metres. Scaled as feet the step would be about -0.0213.
  EXPECT_NEAR(Param(e, 1), -0.07, 1e-9);
}

// A design cross-section point given as a slope and an offset: the slope is a ratio, the same in
// every unit, and only the offset is a length.
TEST_F(XMLFileSurfaces, DesignSectionSlopesAreRatiosInEveryUnit)
{
  constexpr double foot = 0.3048;
  const struct {
    const char* units;
    double offset; // the slope point's offset, in metres
    double drop;   // its height below the centre line, in metres
  } cases[] = {
      {"linearUnit=\"meter\"", 3.5, 0.07},
      {"linearUnit=\"foot\"", 3.5 * foot, 0.07 * foot},
      {"linearUnit=\"foot\" heightUnit=\"meter\"", 3.5 * foot, 0.07 * foot},
      {"linearUnit=\"millimeter\"", 0.0035, 0.00007},
  };
  const std::string xs = "<CrossSects><CrossSect sta=\"40\"><DesignCrossSectSurf side=\"right\">"
                         "<CrossSectPnt code=\"CL\">0 100</CrossSectPnt>"
                         "<CrossSectPnt code=\"EP\" dataFormat=\"Slope Offset\">-0.02 3.5</CrossSectPnt>"
                         "</DesignCrossSectSurf></CrossSect></CrossSects>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const std::string units = std::string("<Units><Imperial ") + c.units +
                              " areaUnit=\"squareFoot\" volumeUnit=\"cubicYard\" angularUnit=\"radians\" "
                              "directionUnit=\"radians\"/></Units>\n";
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("slopes.xml", Doc(StraightAlignment("A", xs), units)));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    CGeoRoad* road = project.Alignment(0);
    ASSERT_EQ(road->NumberTemplates(), 1) << Log();
    CGeoTemplate t;
    road->GetNthTemplate(0, &t);
    ASSERT_EQ(t.NumberElements(), 2);
    rd3def_TemplateElement e{};
    t.GetElement(1, e);
    EXPECT_NEAR(Param(e, 0), c.offset, 1e-9);
    EXPECT_NEAR(Param(e, 1), -c.drop, 1e-9);
  }
}

// A straight level road at elevation 100 from station 0 to 100.
std::unique_ptr<CGeoRoad> LevelRoad()
{
  auto road = std::make_unique<CGeoRoad>();
  CGeoPoint a, b;
  a.SetGrid(0, 0, 100);
  b.SetGrid(0, 100, 100);
  CGeoLine line(a, b);
  road->SetPOBInfo(0, 0, 0, 15.24, false);
  road->AddHorizontal(0, &line);
  georoad_Error e{};
  road->AddVertical(0, 0, 100, 0, &e);
  road->AddVertical(0, 100, 100, 0, &e);
  return road;
}

// With format 0 the second value is an elevation. With format 1 it is a grade from the centre
// line: 3.5 and -0.02 beside a centre at 100 mean elevation 99.93. The code text is left empty by
// the zero initialisation.
xml_designXSectPt Pt(double offset, double elevation, int format = 0)
{
  xml_designXSectPt p{};
  p.m_dataFormat = format;
  p.offset = offset;
  p.elevation = elevation;
  return p;
}

TEST_F(XMLFileSurfaces, LeftSectionBesideAnOffsetCentrePointGetsAClStep)
{
  auto road = LevelRoad();
  CXMLFile reader;
  // The road is lent to the reader, while the iterator is made for it and left with it. Set must
  // come before the conversion, so that the iterator has a road to look up elevations on.
  reader.m_road = road.get();
  reader.m_roadIter = new CGeoRoadIterator;
  reader.m_roadIter->Set(road.get());
  CXMLDesignXSect left, right;
  // Both halves stand at one station, which lets the left half use the centre point of the right
  // one, since it has no point at offset 0 itself.
  left.station = right.station = 50.0;
  // Side 1 is the left half and side 0 the right one.
  left.side = 1;
  right.side = 0;
  left.points = {Pt(-0.5, 99.9), Pt(-3.5, 99.8), Pt(-6.0, 99.5)};
  right.points = {Pt(0.0, 100.05), Pt(3.5, 99.9)};
  reader.m_designXSects = {left, right};
  EXPECT_EQ(reader.ConvertXSectFromCLReference(), 1);
  const auto& p = reader.m_designXSects[0].points;
  // The three points of the left half and the added centre step in front of them.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_STREQ(p[0].code, L"Cl");
  EXPECT_DOUBLE_EQ(p[0].offset, 0.0);
  // The right half's centre point lies at 100.05 and the road at 100, so the added step rises 0.05
  // at offset 0.
  EXPECT_NEAR(p[0].elevation, 0.05, 1e-9);
  // The points were given from the centre outwards and come back from the outermost inwards. The
  // first one, at -6.0, is relative to the centre point; the next two are steps of 2.5 (to -3.5)
  // and 3.0 (to -0.5).
  EXPECT_DOUBLE_EQ(p[1].offset, -6.0);
  // Measured from the centre point at 100.05 and not from the road at 100, as the step in front
  // has already covered the 0.05 between them.
  EXPECT_NEAR(p[1].elevation, 99.5 - 100.05, 1e-9);
  EXPECT_NEAR(p[2].offset, 2.5, 1e-9);
  EXPECT_NEAR(p[3].offset, 3.0, 1e-9);
  reader.m_road = nullptr; // the test owns the road
}

TEST_F(XMLFileSurfaces, DesignPointsGivenAsGradesAndRepeatedOffsets)
{
  auto road = LevelRoad();
  CXMLFile reader;
  reader.m_road = road.get();
  reader.m_roadIter = new CGeoRoadIterator;
  reader.m_roadIter->Set(road.get());
  CXMLDesignXSect x;
  x.station = 10;
  x.side = 0;
  // The second point is a grade, the third has the same offset as the second but an elevation of
  // its own.
  x.points = {Pt(0.0, 100.0), Pt(3.5, -0.02, 1), Pt(3.5, 99.0)};
  reader.m_designXSects = {x};
  reader.ConvertXSectFromCLReference();
  const auto& p = reader.m_designXSects[0].points;
  ASSERT_EQ(p.size(), 3u);
  // The grade gives 100 - 0.02 * 3.5 = 99.93, and the step from the centre is then -0.07.
  EXPECT_NEAR(p[1].elevation, 99.93 - 100.0, 1e-9);
  // The repeated offset is moved out by 1e-6, so the step between the two points is small but not
  // zero.
  EXPECT_NEAR(p[2].offset, 1e-6, 1e-12);
  // Taken back before the reader is destroyed, since the unique_ptr still owns the road.
  reader.m_road = nullptr;
}

TEST_F(XMLFileSurfaces, ThreeOrMorePointsAtOneOffsetKeepTheirOrder)
{
  // A vertical face drawn with several points at one offset: each repeat is moved a little
  // further out than the one before it, so the face runs down in the file's order.
  auto road = LevelRoad();
  CXMLFile reader;
  reader.m_road = road.get();
  reader.m_roadIter = new CGeoRoadIterator;
  reader.m_roadIter->Set(road.get());
  CXMLDesignXSect x;
  x.station = 10;
  x.side = 0;
  // Four points share offset 3.5 and fall by 0.5 from one to the next, from 99.9 to 98.4. The last
  // point leaves the foot of the face at its height.
  x.points = {Pt(0.0, 100.0), Pt(3.5, 99.9), Pt(3.5, 99.4), Pt(3.5, 98.9), Pt(3.5, 98.4), Pt(6.0, 98.4)};
  reader.m_designXSects = {x};
  EXPECT_EQ(reader.ConvertXSectFromCLReference(), 1);
  const auto& p = reader.m_designXSects[0].points;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_NEAR(p[1].offset, 3.5, 1e-9);
  EXPECT_NEAR(p[1].elevation, -0.1, 1e-9);
  for (std::size_t k = 2; k <= 4; ++k) {
    SCOPED_TRACE(testing::Message() << "point " << k);
    // The repeats end up at 3.5 plus 1e-6, 2e-6 and 3e-6, so each step between neighbours is 1e-6.
    EXPECT_NEAR(p[k].offset, 1e-6, 1e-12);
    EXPECT_NEAR(p[k].elevation, -0.5, 1e-9);
  }
  // The last repeat was moved out by 3e-6 in total, and the step to offset 6.0 is shorter by that
  // much. The point itself therefore stays where the file put it.
  EXPECT_NEAR(p[5].offset, 2.5 - 3e-6, 1e-9);
  EXPECT_NEAR(p[5].elevation, 0.0, 1e-9);
  reader.m_road = nullptr;
}

TEST_F(XMLFileSurfaces, SectionWithoutCentreLineElevationIsSkipped)
{
  // No road is given to this reader, so a centre line elevation can come from the sections alone.
  CXMLFile reader;
  CXMLDesignXSect x;
  x.station = 12;
  x.side = 1;
  // No point at offset 0, and no other section at station 12 that could supply one.
  x.points = {Pt(-3.0, 99.0), Pt(-1.0, 99.5)};
  CXMLDesignXSect y;
  y.station = 14;
  y.side = 0;
  y.points = {Pt(0.0, 100.0), Pt(2.0, 99.0)};
  reader.m_designXSects = {x, y};
  // One skipped section makes the result 0, but does not stop the ones behind it from being
  // converted.
  EXPECT_EQ(reader.ConvertXSectFromCLReference(), 0);
  // The skipped section keeps its points as they were given.
  EXPECT_DOUBLE_EQ(reader.m_designXSects[0].points[0].offset, -3.0);
  // This section has its own centre point at 100, so the second point becomes a step of 99 - 100 =
  // -1.
  EXPECT_NEAR(reader.m_designXSects[1].points[1].elevation, -1.0, 1e-9);
}

TEST_F(XMLFileSurfaces, SortByOffsetOrdersEqualOffsetsByElevationDescending)
{
  CXMLFile reader;
  // Three pairs of offset and elevation in one row: (2, 10), (1, 5), (2, 12). The first argument
  // below counts pairs, not doubles.
  double pairs[] = {2, 10, 1, 5, 2, 12};
  reader.SortByOffset(3, pairs);
  const double expected[] = {1, 5, 2, 12, 2, 10};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(pairs[i], expected[i]);
}

// --- Zones ---

std::string Grade(const std::string& zones, const std::string& road = "A")
{
  return "<GradeModel name=\"G\"><GradeSurface name=\"gs\" alignmentRef=\"" + road +
         "\" surfaceType=\"design\">" + zones + "</GradeSurface></GradeModel>\n";
}

// Width is a text so that a test controls how it stands in the file. The vertical value -2 is a
// percentage: it becomes the grade angle atan(-0.02). No end values are written, and the start
// values then hold over the zone.
std::string Zone(int priority, double from, double to, const std::string& children = "",
                 const char* width = "3.5")
{
  // Holds the opening tag alone; the children are appended afterwards and may be of any length.
  char head[256];
  std::snprintf(head, sizeof head,
                "<Zone priority=\"%d\" category=\"lane\" staStart=\"%g\" staEnd=\"%g\" startWidth=\"%s\" "
                "startVertValue=\"-2\" startVertType=\"slope\">",
                priority, from, to, width);
  return head + children + "</Zone>";
}

// The names come in the order in which the road holds its templates, which several tests rely on
// to see which template was made first.
std::vector<CString> TemplateNames(CGeoRoad* road)
{
  std::vector<CString> names;
  for (int i = 0; i < road->NumberTemplates(); ++i) {
    CGeoTemplate t;
    road->GetNthTemplate(i, &t);
    names.push_back(t.Name());
  }
  return names;
}

TEST_F(XMLFileSurfaces, SingleZoneGivesOneTemplatePerStation)
{
  // The zone contributes stations 0 and 20 and its slope record ends at 10, so templates are
  // expected at 0, 10 and 20.
  std::string zones = "<Zones side=\"right\">" +
                      Zone(1, 0, 20,
                           "<ZoneSlope staStart=\"0\" staEnd=\"10\" startVertValue=\"-2\" startVertType=\"slope\" "
                           "endVertValue=\"-3\" endVertType=\"slope\"/>") +
                      "</Zones>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("zone1.xml", Doc(StraightAlignment("A") + Grade(zones))));
  ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
  CGeoRoad* road = project.Alignment(0);
  auto names = TemplateNames(road);
  ASSERT_EQ(names.size(), 3u) << Log();
  EXPECT_EQ(names[0], L"0.00_R");
  EXPECT_EQ(names[1], L"10.00_R");
  EXPECT_EQ(names[2], L"20.00_R");
  // One application for each template, as the zone lies on one side.
  EXPECT_EQ(road->NumberTemplateApplications(), 3);
  CGeoTemplate t;
  // Number 1 is the template at station 10, where the slope record ends at -3 percent. The width
  // has no record of its own and stays at the zone's 3.5.
  road->GetNthTemplate(1, &t);
  ASSERT_EQ(t.NumberElements(), 1);
  rd3def_TemplateElement e{};
  t.GetElement(0, e);
  EXPECT_NEAR(Param(e, 0), std::atan(-0.03), 1e-12);
  EXPECT_DOUBLE_EQ(Param(e, 1), 3.5);
}

TEST_F(XMLFileSurfaces, TwoZonesShareEveryStation)
{
  // Zone 1 has a change at 40 and zone 2 at 60. Each template needs an element from both zones, so
  // both get the stations 0, 40, 60 and 100.
  std::string zones =
      "<Zones side=\"right\">" +
      Zone(1, 0, 100, "<ZoneWidth staStart=\"0\" staEnd=\"40\" startWidth=\"3.5\" endWidth=\"3.5\"/>") +
      Zone(2, 0, 100, "<ZoneWidth staStart=\"0\" staEnd=\"60\" startWidth=\"2\" endWidth=\"2\"/>", "2") +
      "</Zones>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("zone2.xml", Doc(StraightAlignment("A") + Grade(zones))));
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  CGeoRoad* road = project.Alignment(0);
  auto names = TemplateNames(road);
  ASSERT_EQ(names.size(), 4u) << Log();
  const wchar_t* expected[] = {L"0.00_R", L"40.00_R", L"60.00_R", L"100.00_R"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(names[static_cast<std::size_t>(i)], expected[i]);
  CGeoTemplate t;
  // The template at station 60, where zone 1 has no record of its own and still has to give its
  // width.
  road->GetNthTemplate(2, &t);
  ASSERT_EQ(t.NumberElements(), 2);
  rd3def_TemplateElement e{};
  t.GetElement(0, e);
  EXPECT_DOUBLE_EQ(Param(e, 1), 3.5); // priority 1 first
  t.GetElement(1, e);
  EXPECT_DOUBLE_EQ(Param(e, 1), 2.0);
}

TEST_F(XMLFileSurfaces, CrossSectionsBeforeTheProfileWaitForItAndAGradeModelFollows)
{
  std::string xs = "<CrossSects><CrossSect sta=\"50\"><DesignCrossSectSurf side=\"right\">"
                   "<CrossSectPnt code=\"CL\">0 100</CrossSectPnt><CrossSectPnt code=\"EP\">3.5 99.93</CrossSectPnt>"
                   "</DesignCrossSectSurf></CrossSect></CrossSects>";
  std::string profile = "<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI><PVI>100 100</PVI></ProfAlign></Profile>";
  // Built by hand because the order matters here: the cross-sections stand in front of the
  // profile, whose elevations they refer to.
  std::string alignment = "<Alignments><Alignment name=\"A\" length=\"100\" staStart=\"0\"><CoordGeom><Line>"
                          "<Start>1000 2000</Start><End>1000 2100</End></Line></CoordGeom>" +
                          xs + profile + "</Alignment></Alignments>";
  std::string zones = "<Zones side=\"left\">" + Zone(1, 0, 20) + "</Zones>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("order.xml", Doc(alignment + Grade(zones))));
  ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
  // The design section's template is expected first and the two of the grade model behind it,
  // although the section had to wait for the profile.
  auto names = TemplateNames(project.Alignment(0));
  ASSERT_EQ(names.size(), 3u) << Log();
  EXPECT_EQ(names[0], L"50.00_R");
  EXPECT_EQ(names[1], L"0.00_L");
  EXPECT_EQ(names[2], L"20.00_L");
}

// The C library reads "nan", "inf" and numbers beyond a double as numbers. A cross-section's
// station written so reads as text holding no number does (0), never as a station that names a
// template "nan_R" and applies it at no station of the road.
TEST_F(XMLFileSurfaces, AStationThatIsNoNumberReadsAsTextHoldingNone)
{
  // Reads a document with a sound section at station 30 and a second one whose station is the text
  // given, and returns the template names. The first shows that the road was read at all.
  auto read = [&](const std::string& station) {
    const std::string half =
        "<DesignCrossSectSurf side=\"right\"><CrossSectPnt code=\"CL\">0 100</CrossSectPnt>"
        "<CrossSectPnt code=\"EP\">3.5 99.93</CrossSectPnt></DesignCrossSectSurf>";
    const std::string xs = "<CrossSects><CrossSect sta=\"30\">" + half + "</CrossSect><CrossSect sta=\"" +
                           station + "\">" + half + "</CrossSect></CrossSects>";
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("station.xml", Doc(StraightAlignment("A", xs))));
    std::vector<CString> names;
    // The fatal ASSERT macros can't be used in a function that returns a value, so an unexpected
    // road count returns an empty list, which then fails the comparison outside.
    if (project.NumberOfAlignments() != 1)
      return names;
    CGeoRoad* road = project.Alignment(0);
    names = TemplateNames(road);
    for (int i = 0; i < road->NumberTemplateApplications(); ++i) {
      CString name;
      double at = 0.0;
      int side = 0;
      road->GetNthTemplateApplication(i, name, at, side, nullptr);
      // Checked at the application as well, because a template could have a proper name and still
      // be applied at a station that is no number.
      EXPECT_TRUE(std::isfinite(at)) << station << ": " << CStringA(name).GetString();
    }
    return names;
  };
  // The yardstick for the texts below: "abc" holds no number and reads as 0, which names the
  // second template "0.00_R".
  const std::vector<CString> noNumber = read("abc");
  ASSERT_EQ(noNumber, (std::vector<CString>{L"30.00_R", L"0.00_R"})) << Log();
  for (const char* station : {"nan", "NAN", "-nan", "inf", "-Infinity", "1e400"})
    EXPECT_EQ(read(station), noNumber) << station;
}

TEST_F(XMLFileSurfaces, ClashingOrMismatchedZonesStopTheDocument)
{
  std::string outOfRange = Zone(1, 0, 100);
  // The text priority="1" is 12 characters long. It is replaced in the finished zone because the
  // helper takes the priority as an int, which can't hold this value on the platforms in use.
  outOfRange.replace(outOfRange.find("priority=\"1\""), 12, "priority=\"99999999999\"");
  // The first case repeats a priority, the second has no usable zone left, and the third has two
  // zones that end at different stations, 50 and 100. Each of them leads to the same message.
  const std::string cases[] = {
      "<Zones side=\"right\">" + Zone(1, 0, 100) + Zone(1, 0, 100) + "</Zones>",
      // A priority beyond the range of its field rejects the zone: no zone is left to resolve.
      "<Zones side=\"right\">" + outOfRange + "</Zones>",
      "<Zones side=\"right\">" + Zone(1, 0, 50) + Zone(2, 0, 100) + "</Zones>",
  };
  for (const std::string& zones : cases) {
    CXMLFile reader;
    CQJ3File project;
    // The second alignment stands behind the faulty grade model, so it shows whether reading went
    // on after the error.
    std::string doc = Doc(StraightAlignment("A") + Grade(zones) + StraightAlignment("B"));
    QueryAndRead(reader, project, Write("clash.xml", doc));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log(); // B is never read
    // The faulty group leaves no templates behind, not even for the zones that were valid by
    // themselves.
    EXPECT_EQ(project.Alignment(0)->NumberTemplates(), 0);
    EXPECT_NE(Log().find("Not all zone priorities within a <Zones> element are unique"), std::string::npos);
  }
}

TEST_F(XMLFileSurfaces, ZoneNamesUseTheFilesLengthUnit)
{
  std::string units = "<Units><Imperial linearUnit=\"foot\" areaUnit=\"squareFoot\" volumeUnit=\"cubicYard\" "
                      "angularUnit=\"radians\" directionUnit=\"radians\"/></Units>";
  std::string zones = "<Zones side=\"both\">" + Zone(1, 0, 100) + "</Zones>";
  CXMLFile reader;
  CQJ3File project;
  QueryAndRead(reader, project, Write("feet.xml", Doc(StraightAlignment("A") + Grade(zones), units)));
  ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
  CGeoRoad* road = project.Alignment(0);
  auto names = TemplateNames(road);
  ASSERT_EQ(names.size(), 2u);
  // The end station is 100 in the file, which is 30.48 metres. The name keeps the number as the
  // file has it, so that users find their own stations again.
  EXPECT_EQ(names[1], L"100.00_B");
  EXPECT_EQ(road->NumberTemplateApplications(), 4); // each applied on both sides
}

TEST_F(XMLFileSurfaces, ZoneAttributeRulesAsTheDocumentGivesThem)
{
  // A zone of its own, with the attributes given.
  const auto zone = [](const std::string& width, const std::string& vertical, const std::string& children = "") {
    return "<Zone priority=\"1\" category=\"lane\" staStart=\"0\" staEnd=\"100\" startWidth=\"" + width +
           "\" " + vertical + ">" + children + "</Zone>";
  };
  const std::string slope = "startVertValue=\"-2\" startVertType=\"slope\"";
  // One row for each rule: the zones, the templates and applications they must give, and where it
  // matters a message and the first grade.
  const struct {
    const char* what;
    std::string zones;
    std::vector<CString> names;
    int applications;
    const char* logged; // a text the log must hold, or null
    // NaN stands for no check. It differs even from itself, so it has to be tested with isnan.
    double gradeAngle;  // of the first template's element, or NaN
  } cases[] = {
      {"a zone of no width is ignored", "<Zones side=\"right\">" + zone("0", slope) + "</Zones>", {}, 0,
       "A <Zone> element having both a start and end width of zero was encountered.", NAN},
      {"a vertical distance is a slope over the width", "<Zones side=\"right\">" +
       zone("3.5", "startVertValue=\"0.3\" startVertType=\"vertical distance\"") + "</Zones>",
       {L"0.00_R", L"100.00_R"}, 2, nullptr, std::atan(0.3 / 3.5)},
      {"a vertical distance beyond 25 is held at 25", "<Zones side=\"right\">" +
       zone("3.5", "startVertValue=\"40\" startVertType=\"vertical distance\"") + "</Zones>",
       {L"0.00_R", L"100.00_R"}, 2, nullptr, std::atan(25.0 / 3.5)},
      // Side unknown: the templates are named with a bare underscore and applied nowhere.
      {"zones without a side", "<Zones>" + zone("3.5", slope) + "</Zones>", {L"0.00_", L"100.00_"}, 0, nullptr,
       std::atan(-0.02)},
      {"a cut and fill record short of a template station", "<Zones side=\"left\">" +
       zone("3.5", slope,
            "<ZoneWidth staStart=\"0\" staEnd=\"80\" startWidth=\"3.5\" endWidth=\"3.5\"/>"
            "<ZoneCutFill staStart=\"0\" staEnd=\"50\" cutSlope=\"2\" fillSlope=\"3\"/>") +
       "</Zones>",
       {L"0.00_L", L"80.00_L", L"100.00_L"}, 3, "A default value of 0.0 was set at station 80.000000", NAN},
  };
  // In the distance rows the value is divided by the width 3.5: 0.3 gives a ratio of about 0.0857,
  // and 40 is first cut to 25 and gives about 7.14. In the last row the width record puts a
  // template at 80, beyond the end of the cut and fill record at 50, and that is where the default
  // is logged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("rules.xml", Doc(StraightAlignment("A") + Grade(c.zones))));
    ASSERT_EQ(project.NumberOfAlignments(), 1) << Log();
    CGeoRoad* road = project.Alignment(0);
    EXPECT_EQ(TemplateNames(road), c.names) << Log();
    EXPECT_EQ(road->NumberTemplateApplications(), c.applications);
    if (c.logged) {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
    // The second condition keeps a case that made no templates from asking for the first one.
    if (!std::isnan(c.gradeAngle) && road->NumberTemplates() > 0) {
      CGeoTemplate t;
      road->GetNthTemplate(0, &t);
      ASSERT_GE(t.NumberElements(), 1);
      rd3def_TemplateElement e{};
      t.GetElement(0, e);
      EXPECT_NEAR(Param(e, 0), c.gradeAngle, 1e-12);
    }
  }
}

// A zone given end first is the same zone: templates at both of its stations, the start's width
// and grade at its start station and the end's at its end station.
TEST_F(XMLFileSurfaces, AZoneWrittenEndFirstSpansItsStations)
{
  // Name, width and grade angle of each template, in template order.
  const auto read = [&](const char* from, const char* to, const char* fromWidth, const char* toWidth,
                        const char* fromGrade, const char* toGrade) {
    const std::string zones =
        std::string("<Zones side=\"right\"><Zone priority=\"1\" category=\"lane\" staStart=\"") + from +
        "\" staEnd=\"" + to + "\" startWidth=\"" + fromWidth + "\" endWidth=\"" + toWidth +
        "\" startVertValue=\"" + fromGrade + "\" endVertValue=\"" + toGrade +
        "\" startVertType=\"slope\" endVertType=\"slope\"/></Zones>";
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("reversed.xml", Doc(StraightAlignment("A") + Grade(zones))));
    std::vector<std::tuple<CString, double, double>> templates;
    if (project.NumberOfAlignments() != 1)
      return templates;
    CGeoRoad* road = project.Alignment(0);
    for (int i = 0; i < road->NumberTemplates(); ++i) {
      CGeoTemplate t;
      road->GetNthTemplate(i, &t);
      rd3def_TemplateElement e{};
      // A template without elements leaves e zeroed and shows up as width 0 and grade 0.
      if (t.NumberElements() > 0)
        t.GetElement(0, e);
      templates.emplace_back(t.Name(), Param(e, 1), Param(e, 0));
    }
    return templates;
  };
  const auto forward = read("0", "100", "3.5", "5", "-2", "-4");
  // Stops here if the forward reading failed; otherwise two empty lists would compare as equal
  // below.
  ASSERT_EQ(forward.size(), 2u) << Log();
  EXPECT_EQ(std::get<0>(forward[0]), CString(L"0.00_R"));
  EXPECT_NEAR(std::get<1>(forward[1]), 5.0, 1e-12);
  EXPECT_NEAR(std::get<2>(forward[1]), std::atan(-0.04), 1e-12);
  // Stations, widths and grades are all exchanged, so this describes the same strip. The lists are
  // compared exactly, names and doubles alike.
  EXPECT_EQ(read("100", "0", "5", "3.5", "-4", "-2"), forward) << Log();
}

// A zone record may give its stations end first: the width and slope records are taken over the
// same stretch either way, and so is the cut and fill record, whose slopes reach every template
// station it covers.
TEST_F(XMLFileSurfaces, ACutAndFillRecordWrittenEndFirstCoversItsStations)
{
  // The side slope element (cut and fill angles) of each template, in template order.
  const auto sideSlopes = [&](const char* from, const char* to) {
    const std::string zones = "<Zones side=\"left\">" +
                              Zone(1, 0, 100,
                                   std::string("<ZoneCutFill staStart=\"") + from + "\" staEnd=\"" + to +
                                       "\" cutSlope=\"2\" fillSlope=\"3\"/>") +
                              "</Zones>";
    CXMLFile reader;
    CQJ3File project;
    QueryAndRead(reader, project, Write("cutfill.xml", Doc(StraightAlignment("A") + Grade(zones))));
    std::vector<std::pair<double, double>> slopes;
    if (project.NumberOfAlignments() != 1)
      return slopes;
    CGeoRoad* road = project.Alignment(0);
    for (int i = 0; i < road->NumberTemplates(); ++i) {
      CGeoTemplate t;
      road->GetNthTemplate(i, &t);
      for (int k = 0; k < t.NumberElements(); ++k) {
        rd3def_TemplateElement e{};
        t.GetElement(k, e);
        if (e.type == geotemp_SideSlope)
          slopes.emplace_back(Param(e, 0), Param(e, 1));
      }
    }
    return slopes;
  };
  // One pair for each of the two templates, at stations 0 and 100. The slopes are percentages: 2
  // gives atan(0.02) and 3 gives atan(0.03).
  const std::vector<std::pair<double, double>> expected(2, {std::atan(0.02), std::atan(0.03)});
  ASSERT_EQ(sideSlopes("0", "100"), expected) << Log();
  EXPECT_EQ(sideSlopes("100", "0"), expected) << Log();
  // The default would be logged if a template station were taken to lie outside the record.
  EXPECT_EQ(Log().find("A default value of 0.0"), std::string::npos) << Log();
}

TEST_F(XMLFileSurfaces, ZoneRecordsCopyWithValueSemantics)
{
  // The widths change at 0 and 20 and the slopes at 0, 10 and 30, so that the two lists have
  // different stations to merge.
  CXMLZoneInfo a;
  a.AddWidth(0, 1);
  a.AddWidth(20, 2);
  a.AddSlope(0, 0.1, xml_VertSlope);
  a.AddSlope(10, 0.3, xml_VertDistance);
  a.AddSlope(30, 0.2, xml_VertSlope);
  CXMLZoneInfo b = a;
  // Emptied before the copy is used: if the two shared their lists, the copy would lose its
  // records here.
  a.Reset();
  ASSERT_EQ(b.m_widths.size(), 2u);
  // Merges the stations of both lists into one ascending list without repeats, 0, 10, 20 and 30,
  // and works out a width and a slope for each.
  b.ComputeStations();
  ASSERT_EQ(b.m_stations.size(), 4u);
  const double stations[] = {0, 10, 20, 30};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(b.m_stations[static_cast<std::size_t>(i)].station, stations[i]);
  // The last width record is at 20, and its value 2 holds on to station 30.
  EXPECT_DOUBLE_EQ(b.m_stations[3].width, 2.0);
  // Station 20 lies halfway between the slope records 0.3 at 10 and 0.2 at 30, which gives 0.25.
  EXPECT_DOUBLE_EQ(b.m_stations[2].slope, 0.25);
  // The merged stations take the place of the width records, which are gone after the call.
  EXPECT_TRUE(b.m_widths.empty());
}

TEST_F(XMLFileSurfaces, ZoneWidthReadersTable)
{
  CXMLZoneInfo z;
  // The width shrinks evenly from 3.5 at station 0 to nothing at 10, so it is 1.75 at station 5.
  z.AddWidth(0, 3.5);
  z.AddWidth(10, 0.0);
  z.AddSlope(0, 0.3, xml_VertDistance);
  z.AddSlope(5, 0.3, xml_VertDistance);
  z.AddSlope(10, 0.3, xml_VertDistance);
  z.AddSlope(8, 1.0, xml_VertSlope); // lower than the last station: dropped
  // Divides each vertical distance by the width at its own station: 0.3 / 3.5 is about 0.0857 at
  // station 0, and 0.3 / 1.75 about 0.1714 at station 5.
  ASSERT_EQ(z.VertDist2Slopes(), 1);
  EXPECT_NEAR(z.m_slopes[0].second, 0.3 / 3.5, 1e-12);
  EXPECT_NEAR(z.m_slopes[1].second, 0.3 / 1.75, 1e-12);
  // There is no width to divide by at station 10, so the slope is set to 0.
  EXPECT_EQ(z.m_slopes[2].second, 0.0);
  EXPECT_EQ(z.m_slopes.size(), 3u);
}

// --- TIN surfaces ---

std::string TinSurface(const std::string& name, const std::string& ids, const std::string& faces,
                       const std::string& breaklines = "")
{
  std::string pnts;
  int k = 0;
  std::size_t at = 0;
  while (at < ids.size()) {
    std::size_t next = ids.find(' ', at);
    // Cuts out one id: in "7 3 9" the first blank is at 1, so the id is "7" and the search goes on
    // at 2. The last id has no blank behind it and is taken to the end of the text.
    std::string id = ids.substr(at, next == std::string::npos ? std::string::npos : next - at);
    pnts += "<P id=\"" + id + "\">" + std::to_string(100 + k) + " " + std::to_string(200 + k) + " " +
            std::to_string(10 + k) + "</P>";
    ++k;
    at = next == std::string::npos ? ids.size() : next + 1;
  }
  std::string f;
  for (const std::string& face : {faces})
    if (!face.empty())
      f += "<F>" + face + "</F>";
  return "<Surface name=\"" + name + "\"><Definition surfType=\"TIN\"><Pnts>" + pnts + "</Pnts><Faces>" + f +
         "</Faces></Definition>" + breaklines + "</Surface>";
}

TEST_F(XMLFileSurfaces, TinQueryCountsAndReadFillsTheBuffers)
{
  // The boundary holds a point list too, but must not be counted as a breakline.
  std::string breaklines = "<SourceData><Breaklines><Breakline><PntList3D>1 2 3 4 5 6</PntList3D></Breakline>"
                           "</Breaklines><Boundaries><Boundary><PntList2D>9 9 8 8</PntList2D></Boundary>"
                           "</Boundaries></SourceData>";
  std::string doc = Doc("<Surfaces>" + TinSurface("first", "1 2 4", "1 2 4") +
                        TinSurface("second", "7 3 9", "9 3 7", breaklines) + "</Surfaces>");
  CXMLFile reader;
  reader.SetFilename(Write("tins.xml", doc).GetString());
  CArray<xml_tinInfo> tins;
  ASSERT_EQ(reader.QueryDocumentForTins(tins), xmlfile_Success) << Log();
  ASSERT_EQ(tins.GetSize(), 2);
  EXPECT_STREQ(tins[1].m_name, L"second");
  EXPECT_EQ(tins[1].m_numPoints, 3u);
  EXPECT_EQ(tins[1].m_numFaces, 1u);
  EXPECT_EQ(tins[1].m_numBreaklines, 1u);
  EXPECT_EQ(tins[1].m_numBreaklinePoints, 3u); // two triples, plus one
  // The first surface stays unmarked, so the buffers need room for the second one alone and its
  // data start at their beginning.
  tins[1].m_import = 1;
  // One id for each point, three corners for each face and one point count for each breakline.
  std::vector<DWORD> ids(3), faces(3), counts(1);
  std::vector<double> points(9), blPoints(6);
  ASSERT_EQ(reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), blPoints.data()),
            xmlfile_Success)
      << Log();
  EXPECT_EQ(ids, (std::vector<DWORD>{7, 3, 9}));
  // Ids are stored in file order, but corners are positions in ascending id order: 3, 7, 9 are 0,
  // 1, 2. The face "9 3 7" therefore becomes 2, 0, 1.
  EXPECT_EQ(faces, (std::vector<DWORD>{2, 0, 1}));
  EXPECT_DOUBLE_EQ(points[0], 200.0); // easting first
  EXPECT_DOUBLE_EQ(points[1], 100.0);
  EXPECT_DOUBLE_EQ(points[2], 10.0);
  // The count the read gives is the number of points really stored, one less than the query's
  // figure.
  EXPECT_EQ(counts[0], 2u);
  // Breakline points keep their plan values and lose the height: "1 2 3 4 5 6" is stored as 1, 2,
  // 4, 5, so the second point starts at index 2.
  EXPECT_DOUBLE_EQ(blPoints[2], 4.0);
}

// A plan breakline is northings and eastings only: both take the linear unit, whatever the
// height unit, as the plan values of a three-dimensional one do.
TEST_F(XMLFileSurfaces, PlanBreaklinesAreInTheLinearUnitWhateverTheHeightUnit)
{
  constexpr double foot = 0.3048;
  const std::string units =
      "<Units><Imperial linearUnit=\"foot\" heightUnit=\"meter\" areaUnit=\"squareFoot\" "
      "volumeUnit=\"cubicYard\" angularUnit=\"radians\" directionUnit=\"radians\"/></Units>\n";
  const struct {
    const char* list;
    // Both lists have the same plan values; the 3D one has the heights 5 and 6 in between, which
    // must not reach the buffer.
    const char* values;
  } cases[] = {{"PntList2D", "10 20 30 40"}, {"PntList3D", "10 20 5 30 40 6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string breaklines = std::string("<SourceData><Breaklines><Breakline><") + c.list + ">" +
                                   c.values + "</" + c.list + "></Breakline></Breaklines></SourceData>";
    CXMLFile reader;
    reader.SetFilename(
        Write("plan.xml", Doc(StraightAlignment("A") + "<Surfaces>" +
                                  TinSurface("s", "1 2 3", "1 2 3", breaklines) + "</Surfaces>",
                              units))
            .GetString());
    // The units are read by the alignment query, which comes first.
    CArray<CXMLAlignmentInfo> alignments;
    CArray<CXMLCrossSectSurfInfo> surfaces;
    ASSERT_EQ(reader.QueryDocumentForAlignments(alignments, surfaces), xmlfile_Success) << Log();
    CArray<xml_tinInfo> tins;
    ASSERT_EQ(reader.QueryDocumentForTins(tins), xmlfile_Success) << Log();
    ASSERT_EQ(tins.GetSize(), 1);
    ASSERT_EQ(tins[0].m_numBreaklines, 1u);
    tins[0].m_import = 1;
    std::vector<DWORD> ids(3), faces(3), counts(1);
    // Two doubles for each point, as a breakline is stored in plan.
    std::vector<double> points(9), blPoints(2 * tins[0].m_numBreaklinePoints);
    ASSERT_EQ(reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), blPoints.data()),
              xmlfile_Success)
        << Log();
    // 200 feet are 60.96 metres. The elevation 10 below is in metres already and is not scaled.
    EXPECT_NEAR(points[0], 200.0 * foot, 1e-9); // easting first
    EXPECT_NEAR(points[2], 10.0, 1e-9);
    ASSERT_EQ(counts[0], 2u);
    // Northing first, as in the file, unlike the points of the surface, which are stored easting
    // first.
    const double expected[4] = {10.0 * foot, 20.0 * foot, 30.0 * foot, 40.0 * foot};
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(blPoints[static_cast<std::size_t>(i)], expected[i], 1e-9) << i;
  }
}

TEST_F(XMLFileSurfaces, TinReadNeverWritesPastTheMarkedCounts)
{
  std::string doc = Doc("<Surfaces>" + TinSurface("s", "1 2 3 4", "1 2 3") + "<F>1 2 4</F></Surfaces>");
  CXMLFile reader;
  reader.SetFilename(Write("lying.xml", doc).GetString());
  CArray<xml_tinInfo> tins;
  // The record is made by hand instead of by a query, so that its counts can be lower than what
  // the document holds.
  xml_tinInfo r{};
  std::wcscpy(r.m_name, L"s");
  r.m_numPoints = 2; // the document has four
  r.m_numFaces = 1;
  r.m_import = 1;
  tins.Add(r);
  // Sized exactly by the record's two points and one face, with nothing to spare for the points
  // beyond them.
  std::vector<DWORD> ids(2), faces(3), counts(1);
  std::vector<double> points(6), bl(2);
  EXPECT_EQ(reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data()),
            xmlfile_MessagesLogged);
  EXPECT_NE(Log().find("more points than the TIN query counted"), std::string::npos);
  // Corner 3 names no stored point: the face is made empty at the first point.
  EXPECT_EQ(faces, (std::vector<DWORD>{0, 0, 0}));
}

TEST_F(XMLFileSurfaces, FaceCornersBecomePositionsInIdOrder)
{
  struct Case {
    const char* what;
    const char* ids;
    const char* face;
    std::vector<DWORD> expected;
  };
  // A corner becomes the place of its id in ascending order: with 10, 11 and 12 the face "12 10
  // 11" gives 2, 0, 1, and the order of the points in the file changes nothing. In "1 1 3" three
  // points cover the range 1 to 3, which looks complete by count, yet 2 is missing. A corner that
  // names no point turns the whole face into 0, 0, 0.
  const Case cases[] = {
      {"ids without a gap from 10", "10 11 12", "12 10 11", {2, 0, 1}},
      {"ids without a gap, out of order", "12 10 11", "10 11 12", {0, 1, 2}},
      {"ids with a gap", "5 9 7", "7 5 9", {1, 0, 2}},
      {"a twice-given id hides no gap", "1 1 3", "2 1 3", {0, 0, 0}},
      {"a corner below the first id", "1 2 3", "0 1 2", {0, 0, 0}},
      {"a corner above the last id", "1 2 3", "1 2 4", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CXMLFile reader;
    reader.SetFilename(Write("order.xml", Doc("<Surfaces>" + TinSurface("s", c.ids, c.face) + "</Surfaces>")).GetString());
    CArray<xml_tinInfo> tins;
    ASSERT_EQ(reader.QueryDocumentForTins(tins), xmlfile_Success) << c.what << Log();
    ASSERT_EQ(tins.GetSize(), 1) << c.what;
    tins[0].m_import = 1;
    // Every case has three points and one face, so fixed sizes will do.
    std::vector<DWORD> ids(3), faces(3), counts(1);
    std::vector<double> points(9), bl(2);
    reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data());
    EXPECT_EQ(faces, c.expected) << c.what;
  }
}

TEST_F(XMLFileSurfaces, TinReadSkipsUnmarkedSurfaces)
{
  // Longer than the record's name field, to see that the read still finds the surface by its cut
  // name.
  std::string longName(40, 'n');
  std::string doc = Doc("<Surfaces>" + TinSurface("a", "1 2 3", "1 2 3") + TinSurface(longName, "5 6 8", "8 6 5") +
                        "</Surfaces>");
  CXMLFile reader;
  reader.SetFilename(Write("second.xml", doc).GetString());
  CArray<xml_tinInfo> tins;
  reader.QueryDocumentForTins(tins);
  ASSERT_EQ(tins.GetSize(), 2);
  EXPECT_EQ(std::wstring(tins[1].m_name), std::wstring(31, L'n')); // cut to the field
  tins[1].m_import = 1;
  // Room for one surface; data of the unmarked first one would push the second out of place.
  std::vector<DWORD> ids(3), faces(3), counts(1);
  std::vector<double> points(9), bl(2);
  EXPECT_EQ(reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data()),
            xmlfile_Success);
  EXPECT_EQ(ids, (std::vector<DWORD>{5, 6, 8}));
  // The ids 5, 6, 8 have the positions 0, 1, 2, so the face "8 6 5" becomes 2, 1, 0.
  EXPECT_EQ(faces, (std::vector<DWORD>{2, 1, 0}));
}

TEST_F(XMLFileSurfaces, FaceCornersIgnoreUnitFactorsAndRefuseOutOfRangeValues)
{
  std::string doc = Doc("<Surfaces>" + TinSurface("s", "1 2 3", "3 1 2") + "</Surfaces>");
  CXMLFile reader;
  // Corners are ids and not lengths: scaled by this factor, corner 3 would be 0.9144 and name no
  // point.
  reader.m_linearFactor = 0.3048;
  reader.SetFilename(Write("faces.xml", doc).GetString());
  CArray<xml_tinInfo> tins;
  reader.QueryDocumentForTins(tins);
  tins[0].m_import = 1;
  std::vector<DWORD> ids(3), faces(3), counts(1);
  std::vector<double> points(9), bl(2);
  reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data());
  EXPECT_EQ(faces, (std::vector<DWORD>{2, 0, 1}));

  // The third corner is larger than 4294967295, the largest value a DWORD can hold.
  std::string bad = Doc("<Surfaces>" + TinSurface("s", "1 2 3", "1 2 99999999999") + "</Surfaces>");
  CXMLFile other;
  other.SetFilename(Write("bigface.xml", bad).GetString());
  other.QueryDocumentForTins(tins);
  tins[0].m_import = 1;
  EXPECT_EQ(other.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data()),
            xmlfile_MessagesLogged);
  // The buffer still held 2, 0, 1 from the read before, so the zeros were written by this one.
  EXPECT_EQ(faces, (std::vector<DWORD>{0, 0, 0}));

  // One id is below the range of a DWORD, the other is the first value above it. Cut to 32 bits,
  // 4294967296 would turn into 0.
  std::string badId = Doc("<Surfaces><Surface name=\"s\"><Definition><Pnts><P id=\"-4\">1 2 3</P>"
                          "<P id=\"4294967296\">1 2 3</P></Pnts></Definition></Surface></Surfaces>");
  CXMLFile third;
  third.SetFilename(Write("badid.xml", badId).GetString());
  third.QueryDocumentForTins(tins);
  tins[0].m_import = 1;
  EXPECT_EQ(third.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data()),
            xmlfile_MessagesLogged);
  EXPECT_NE(Log().find("The point id \"4294967296\" is not a whole number"), std::string::npos);
}

// --- The log ---

TEST_F(XMLFileSurfaces, GoldenLogOfWarningsErrorsAndACriticalError)
{
  // The numbers at the right are those the log must report, so each piece has to end exactly one
  // line, and that goes for kMetric too.
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"           // 1
                    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">\n" // 2
                    + std::string(kMetric) +                                  // 3
                    "<Alignments>\n"                                          // 4
                    "<Alignment name=\"noStart\" length=\"1\"/>\n"            // 5
                    "<Alignment name=\"A\" length=\"10\" staStart=\"0\">\n"   // 6
                    "<CoordGeom>\n"                                           // 7
                    "<Line staStart=\"0\"><Start>0 0</Start><End>0 10</End></Line>\n" // 8
                    "</CoordGeom>\n"                                          // 9
                    "</Alignment>\n"                                          // 10
                    "</Alignments>\n"                                         // 11
                    "<qu/>\n"                                                 // 12
                    "</LandXML>\n";
  CXMLFile reader;
  CString path = Write("golden.xml", doc);
  reader.SetFilename(path.GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  // The unknown element at the end stops the parser with an exception, which is passed on to the
  // caller after the critical error has been logged.
  EXPECT_THROW(reader.QueryDocumentForAlignments(a, s), _com_error);
  MarkAll(reader); // the query listed A before the element stopped it
  CQJ3File project;
  // The read meets the same element and is stopped in the same way, this time after alignment A.
  EXPECT_THROW(reader.ReadAlignments(&project), _com_error);
  // The run-time stamp is the clock's: only its form is kept.
  std::string log = Log();
  std::size_t stamp = log.find("Runtime: ");
  ASSERT_NE(stamp, std::string::npos);
  std::size_t end = log.find('\n', stamp);
  // The stamp has a fixed length whatever the date, which is checked against a sample before the
  // stamp is replaced.
  ASSERT_EQ(end - stamp, std::string("Runtime: Fri Dec 18 14:00:51 2026").size());
  log.replace(stamp, end - stamp, "Runtime: <time>");
  std::string file = (dir_ / "golden.xml").string();
  // The query logs the skipped alignment and nothing about the line element; the warnings about
  // its missing length and direction come from the read. Both parts end with the critical error.
  const std::string golden =
      "Beginning alignment query for file " + file + "....\n\n"
      "(line:      5) Error:  Alignment 1 is missing required attributes. Alignment skipped\n"
      "Critical error:  LandXML <qu> tag encountered, parsing aborted.\n\n"
      "\nBeginning alignment import for file " + file + "....\n\n"
      "Runtime: <time>\n"
      "\nBeginning a new alignment....\n\n"
      "(line:      8) Warning:  A line element in alignment \"A\" is missing the length attribute. The length will "
      "be determined by the given coordinates\n"
      "(line:      8) Warning:  A line element in alignment \"A\" is missing the direction attribute. The direction "
      "will be determined by the given coordinates.\n"
      "Critical error:  LandXML <qu> tag encountered, parsing aborted.\n\n";
  EXPECT_EQ(log, golden);
}

} // namespace

// --- What a TIN read leaves out ---

namespace {

// A query and a read of every surface of the document, into buffers sized from the query.
struct TinRead {
  // Filled by the query, then changed by the read: afterwards the counts are those of the points
  // and faces that were stored.
  CArray<xml_tinInfo> tins;
  std::vector<DWORD> ids, faces, counts;
  std::vector<double> points, breaklines;
  // Stays at -1 when ReadTins throws.
  int result = -1;
  bool threw = false;

  TinRead(CXMLFile& reader, const CString& path)
  {
    reader.SetFilename(path.GetString());
    // A file that breaks off makes the query throw, but the surfaces found up to then are in tins
    // and can still be read.
    try {
      reader.QueryDocumentForTins(tins);
    } catch (const _com_error&) {
    }
    DWORD p = 0, f = 0;
    for (INT_PTR i = 0; i < tins.GetSize(); ++i) {
      // Sums up the sizes over all surfaces while marking them, as they share one set of buffers.
      tins[i].m_import = 1;
      p += tins[i].m_numPoints;
      f += tins[i].m_numFaces;
    }
    // The fill value marks slots the read did not touch. None of the tests using this struct has a
    // point with that id or position.
    ids.assign(p, 0xDEADu);
    points.assign(3 * p, -1.0);
    faces.assign(3 * f, 0xDEADu);
    // The documents read through this struct have no breaklines, so room for one is enough.
    counts.assign(1, 0);
    breaklines.assign(3, 0.0);
    try {
      result =
          reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), breaklines.data());
    } catch (const _com_error&) {
      // Caught here so that a test can look at what was stored before the exception.
      threw = true;
    }
  }
};

// A square with sides of 10 and elevations from 1 to 4. The ids run from 1 without a gap, so id 1
// is position 0 and id 4 is position 3.
const std::string kGrid =
    "<P id=\"1\">0 0 1</P><P id=\"2\">0 10 2</P><P id=\"3\">10 0 3</P><P id=\"4\">10 10 4</P>";

std::string Tin(const std::string& points, const std::string& faces)
{
  return Doc("<Surfaces><Surface name=\"G\"><Definition surfType=\"TIN\"><Pnts>" + points + "</Pnts><Faces>" +
             faces + "</Faces></Definition></Surface></Surfaces>");
}

} // namespace

// A face marked invisible is a hole or outside the boundary: no triangle, its points stay.
TEST_F(XMLFileSurfaces, InvisibleFacesAreNotRead)
{
  CXMLFile reader;
  TinRead read(reader,
               Write("holes.xml", Tin(kGrid, "<F>1 2 3</F><F i=\"1\">2 4 3</F><F i=\"0\">3 2 4</F>")));
  ASSERT_EQ(read.result, xmlfile_MessagesLogged) << Log();
  ASSERT_EQ(read.tins.GetSize(), 1);
  EXPECT_EQ(read.tins[0].m_numPoints, 4u);
  EXPECT_EQ(read.tins[0].m_numFaces, 2u) << "the record counts what was read";
  // The buffer was sized for all three faces. The two visible ones are packed at the front, the
  // third face as 2, 1, 3 right behind the first, and the last three slots keep their fill value.
  EXPECT_EQ(read.faces, (std::vector<DWORD>{0, 1, 2, 2, 1, 3, 0xDEADu, 0xDEADu, 0xDEADu}));
  EXPECT_NE(Log().find("1 invisible faces left out"), std::string::npos) << Log();
}

// A point needs three finite values within the bound of a site: a refused point takes nothing of
// the one before, the others keep theirs, and a face naming it is made empty.
TEST_F(XMLFileSurfaces, PointsWithoutThreeSaneValuesAreRefused)
{
  // A value too large for the bound in each direction, a finite one that would overflow later
  // sums, a missing value, one that is no number and an empty text.
  const char* texts[] = {"1e308 20 5", "20 1e9 5", "20 20", "20 x 5", "", "-2e9 20 5"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CXMLFile reader;
    const std::string points = "<P id=\"1\">0 0 1</P><P id=\"2\">" + std::string(text) +
                               "</P><P id=\"3\">10 0 3</P><P id=\"4\">10 10 4</P>";
    TinRead read(reader, Write("values.xml", Tin(points, "<F>1 3 4</F><F>1 2 3</F>")));
    ASSERT_EQ(read.result, xmlfile_MessagesLogged) << Log();
    // The buffers may be longer than what was kept, so the checks below compare just the front
    // part that this count covers.
    ASSERT_EQ(read.tins[0].m_numPoints, 3u);
    EXPECT_EQ(std::vector<DWORD>(read.ids.begin(), read.ids.begin() + 3), (std::vector<DWORD>{1, 3, 4}));
    // easting, northing, elevation of the three points kept
    EXPECT_EQ(std::vector<double>(read.points.begin(), read.points.begin() + 9),
              (std::vector<double>{0, 0, 1, 0, 10, 3, 10, 10, 4}));
    // Without the refused point the ids 1, 3, 4 move up to the positions 0, 1, 2, and the corners
    // must follow.
    EXPECT_EQ(std::vector<DWORD>(read.faces.begin(), read.faces.begin() + 3), (std::vector<DWORD>{0, 1, 2}));
    // This face names the refused point 2. It keeps its place as an empty face, unlike a face
    // whose own text is faulty, which is dropped.
    EXPECT_EQ(std::vector<DWORD>(read.faces.begin() + 3, read.faces.begin() + 6),
              (std::vector<DWORD>{0, 0, 0}));
    EXPECT_NE(Log().find("1 points refused"), std::string::npos) << Log();
  }
}

// A face whose text gives no three corners is dropped, not a copy of the face before.
TEST_F(XMLFileSurfaces, FacesWithoutThreeCornersAreDropped)
{
  CXMLFile reader;
  TinRead read(reader, Write("corners.xml", Tin(kGrid, "<F>1 2 3</F><F>2 4</F><F>x y z</F><F>2 4 3</F>")));
  ASSERT_EQ(read.result, xmlfile_MessagesLogged) << Log();
  EXPECT_EQ(read.tins[0].m_numFaces, 2u);
  // The last face follows directly behind the first: the two dropped ones leave no gap. Its
  // corners 2, 4, 3 are the positions 1, 3, 2.
  EXPECT_EQ(std::vector<DWORD>(read.faces.begin(), read.faces.begin() + 6),
            (std::vector<DWORD>{0, 1, 2, 1, 3, 2}));
  EXPECT_NE(Log().find("2 faces without three corners dropped"), std::string::npos) << Log();
}

// A file cut inside its points or faces keeps what was read whole, its faces as positions, and
// says that it ended early.
TEST_F(XMLFileSurfaces, AFileCutInsideTheSurfaceKeepsWhatWasWhole)
{
  const std::string whole = Tin(kGrid, "<F>1 2 3</F><F>2 4 3</F>");
  const struct {
    const char* what;
    std::size_t cut; // bytes kept
    DWORD points, faces;
  } cases[] = {
      {"inside the third point", whole.find("10 0 3") + 3, 2, 0},
      {"inside the second face", whole.find("2 4 3") + 2, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXMLFile reader;
    TinRead read(reader, Write("cut.xml", whole.substr(0, c.cut)));
    // The exception still reaches the caller; keeping the whole parts does not turn a cut file
    // into a good one.
    EXPECT_TRUE(read.threw);
    ASSERT_EQ(read.tins.GetSize(), 1);
    // The counts are brought down to what was stored even though the read ended in an exception,
    // so a caller can tell which part of the buffers is filled.
    EXPECT_EQ(read.tins[0].m_numPoints, c.points);
    EXPECT_EQ(read.tins[0].m_numFaces, c.faces);
    if (c.faces > 0) {
      // The corners must be positions by now and not the ids 1, 2, 3, although the surface never
      // came to its end.
      EXPECT_EQ(std::vector<DWORD>(read.faces.begin(), read.faces.begin() + 3),
                (std::vector<DWORD>{0, 1, 2}));
    }
    EXPECT_NE(Log().find("The file ended before its TIN surfaces did"), std::string::npos) << Log();
  }
}
