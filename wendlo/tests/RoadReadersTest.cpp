/*
 * Writes small road files into a scratch folder, reads them with the CLIP, InRoads and ISPOL
 * readers and checks what arrives. The CLIP alignment and profile readers fill a CGeoRoad
 * directly. The cross-section readers work in two stages: ReadFromFile gathers sections, then
 * ConvertToRD3 turns them into templates and their applications along the road. Helpers copy those
 * templates and applications into plain structs, so the tests can compare names, distances and
 * sides without the road's own types. Many fixtures are also left as seeds for the fuzz corpus, so
 * a changed fixture changes the corpus too.
 */
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "testsupport/FuzzSeeds.h"
#include "wendlo/CLIPAlignment.h"
#include "wendlo/RoadXSections.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The fixtures are written as the field software writes them: CR LF line ends, trailing blanks,
// tabs between InRoads fields, decimal commas in ISPOL files and "1+250.000" InRoads stations.
namespace {

// A file in the road-format fuzz corpus (its first byte tells the fuzz target the format).
void Seed(char format, const std::string& name, const std::string& bytes)
{
  testsupport::LeaveFuzzSeed("wendlo-roadsections", name, std::string(1, format) + bytes);
}

// One template element in plain form. h and v are the element's first two parameters, and their
// meaning depends on type: for geotemp_HVDist they are the horizontal and vertical step from the
// element before.
struct ElementSeen {
  int type;
  double h, v;
  std::string name;
};

// Copies the elements of the template at index, in template order. In a converted road with one
// section, index 0 is the left half and index 1 the right half.
std::vector<ElementSeen> ElementsOf(CGeoRoad& road, int index)
{
  CGeoTemplate t;
  std::vector<ElementSeen> seen;
  // A template that can't be fetched gives an empty list, so a test that expects no elements on
  // one side passes whether that template is absent or has no elements.
  if (!road.GetNthTemplate(index, &t))
    return seen;
  for (int i = 0; i < t.NumberElements(); ++i) {
    rd3def_TemplateElement e{};
    t.GetElement(i, e);
    std::string name;
    // The name is a fixed array of 32 characters. The loop stops at the first zero or after 32, so
    // a name that fills the array without a terminator is still read within bounds. The narrowing
    // cast suffices for the ASCII names in these fixtures.
    for (int k = 0; k < 32 && e.name[k]; ++k)
      name.push_back(static_cast<char>(e.name[k]));
    seen.push_back({e.type, e.params[0], e.params[1], name});
  }
  return seen;
}

// The result of GetNthTemplate is not looked at, so the index has to be below NumberTemplates.
// Callers check or loop over that count first.
std::string NameOf(CGeoRoad& road, int index)
{
  CGeoTemplate t;
  road.GetNthTemplate(index, &t);
  return std::string(CStringA(t.Name()));
}

// One use of a template along the road: side 1 is the left half and side 2 the right half.
struct Application {
  std::string name;
  double station;
  int side;
};

// Keeps the road's own order of applications. The tests rely on it when they compare lists of
// stations or expect left before right within one section.
std::vector<Application> ApplicationsOf(CGeoRoad& road)
{
  std::vector<Application> out;
  for (int i = 0; i < road.NumberTemplateApplications(); ++i) {
    CString name;
    double station = 0;
    int side = 0;
    road.GetNthTemplateApplication(i, name, station, side, nullptr);
    out.push_back({std::string(CStringA(name)), station, side});
  }
  return out;
}

} // namespace

// --- CLIP horizontal alignments.

TEST(CLIPHorizontal, HeaderWithTheDigitOneSkipsASecondLine)
{
  // Both files hold points at -50, 0 and 50. With the second line skipped, two points remain,
  // which give one element from station 0. Without the skip, three points give two elements from
  // -50. The rows also mix commas and blanks as separators.
  wendlo::test::ScratchFolder folder;
  struct Case {
    std::string header;
    int elements;
    double start;
  } cases[] = {
    {"CLIP 1 alignment\r\n", 1, 0.0},
    {"CLIP alignment  \r\n", 2, -50.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The line "-50 ..." is the second line: skipped after a header holding the digit 1.
    const std::string bytes = c.header + "-50,1000,1950,100,0,0\r\n" + "0 1000 2000 100 0 0  \r\n" +
                              "50, 1000, 2050, 100, 0, 0\r\n";
    const auto path = folder.Write("a.plt", bytes);
    Seed('P', "header.plt", bytes);
    CGeoRoad road;
    ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
    EXPECT_EQ(road.NumberHorizontalElements(), c.elements);
    EXPECT_DOUBLE_EQ(road.StartStationHorizontal(), c.start);
  }
}

TEST(CLIPHorizontal, HundredGonStraightStartsAtTheFirstPoint)
{
  // The columns are station, easting, northing, direction in gon, radius and spiral parameter. A
  // full circle has 400 gon, so 100 gon is a quarter turn from north, or pi/2: due east. The 50
  // units between the stations therefore take the easting from 1000 to 1050 and leave the northing
  // at 2000.
  wendlo::test::ScratchFolder folder;
  const auto path = folder.Write("s.plt", "CLIP\r\n0,1000,2000,100,0,0\r\n50,1050,2000,100,0,0\r\n");
  CGeoRoad road;
  ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
  EXPECT_DOUBLE_EQ(road.StartStationHorizontal(), 0.0);
  EXPECT_DOUBLE_EQ(road.StartPtHorizontal().Northing(), 2000.0);
  EXPECT_DOUBLE_EQ(road.StartPtHorizontal().Easting(), 1000.0);
  ASSERT_EQ(road.NumberHorizontalElements(), 1);
  EXPECT_EQ(road.NthHorizontalType(0), georoad_HorzLine);
  EXPECT_NEAR(road.HorzElementStartAzimuth(0), M_PI / 2, 1e-12);
  EXPECT_NEAR(road.EndStationHorizontal(), 50.0, 1e-9);
  EXPECT_NEAR(road.EndPtHorizontal().Easting(), 1050.0, 1e-6);
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 2000.0, 1e-6);
}

TEST(CLIPHorizontal, ElementKindFollowsRadiiAndSpiralParameter)
{
  wendlo::test::ScratchFolder folder;
  // An element runs between two neighbouring points and takes its kind from both radii and the
  // second point's spiral parameter. With that parameter at 0 it is a line or an arc. With 150, a
  // tightening curve (straight to 300) is an entry spiral, and a flattening one (200 to 400, or
  // 300 to straight) an exit spiral. The sign of the radius gives the side of the curve.
  struct Case {
    const char* first;  // radius and spiral parameter of the first point
    const char* second; // of the second
    georoad_HorzElementType kind;
  } cases[] = {
    {"0 0", "0 0", georoad_HorzLine},
    {"300 0", "300 0", georoad_HorzArc},
    // A reverse curve joins as if through a straight: an arc, or with a spiral parameter an entry
    // spiral from the straight.
    {"-300 0", "300 0", georoad_HorzArc},
    {"-300 0", "300 150", georoad_HorzEntrySpiral},
    {"0 0", "300 150", georoad_HorzEntrySpiral},
    {"200 0", "400 150", georoad_HorzExitSpiral},
    {"300 0", "0 150", georoad_HorzExitSpiral},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    const std::string bytes =
      "CLIP\r\n0 1000 2000 100 " + std::string(c.first) + "\r\n40 1040 2000 100 " + c.second + "\r\n";
    const auto path = folder.Write("k.plt", bytes);
    CGeoRoad road;
    ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
    // Two points make one element, and the kind is read by index, so the count has to hold before
    // the next check.
    ASSERT_EQ(road.NumberHorizontalElements(), 1);
    EXPECT_EQ(road.NthHorizontalType(0), c.kind);
  }
}

TEST(CLIPHorizontal, MissingFileNullRoadAndOverlongLine)
{
  wendlo::test::ScratchFolder folder;
  CGeoRoad road;
  EXPECT_FALSE(CCLIPHorizontalCls().ReadFromFile((folder.Path() / "none.plt").wstring().c_str(), &road));
  // The header and the first point are well formed and come first; the 1100 blanks then form one
  // line longer than the reader accepts. The failure thus comes in mid-file, after the start has
  // been set.
  const auto path = folder.Write("long.plt", "CLIP\r\n0 1000 2000 100 0 0\r\n" + std::string(1100, ' ') + "\r\n");
  EXPECT_FALSE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), nullptr));
  EXPECT_FALSE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
  EXPECT_DOUBLE_EQ(road.StartStationHorizontal(), 0.0); // what was read before stays
}

TEST(CLIPHorizontal, ALineWithAValueThatIsNoFiniteNumberIsLeftOut)
{
  // The file reads as the same file without the line: the elements after it start where the
  // element before it ends.
  wendlo::test::ScratchFolder folder;
  // Three points 40 apart give two elements that end at station 80 and easting 1080. Each bad file
  // adds one line between them with a broken value in another column: nan as the direction, inf as
  // the station, and 1e999, which overflows a double, as the northing.
  const std::string good = "CLIP\r\n0 1000 2000 100 0 0\r\n40 1040 2000 100 0 0\r\n80 1080 2000 100 0 0\r\n";
  const std::string bad[] = {
      "CLIP\r\n0 1000 2000 100 0 0\r\n20 1020 2000 nan 0 0\r\n40 1040 2000 100 0 0\r\n80 1080 2000 100 0 "
      "0\r\n",
      "CLIP\r\n0 1000 2000 100 0 0\r\ninf 1020 2000 100 0 0\r\n40 1040 2000 100 0 0\r\n80 1080 2000 100 0 "
      "0\r\n",
      "CLIP\r\n0 1000 2000 100 0 0\r\n40 1040 2000 100 0 0\r\n60 1060 1e999 100 0 0\r\n80 1080 2000 100 0 "
      "0\r\n",
  };
  CGeoRoad expected;
  // The wide string is a temporary that lives until the end of the full expression, so its c_str()
  // may be passed straight to the reader but not kept for a later statement.
  ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(folder.Write("good.plt", good).wstring().c_str(), &expected));
  for (const std::string& bytes : bad) {
    SCOPED_TRACE(bytes);
    Seed('P', "nan.plt", bytes);
    // Made anew in each pass, so every bad file has to cause a log line of its own; one from an
    // earlier file can't satisfy the check at the end.
    wendlo::test::LogCatcher log;
    CGeoRoad road;
    ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(folder.Write("bad.plt", bytes).wstring().c_str(), &road));
    ASSERT_EQ(road.NumberHorizontalElements(), expected.NumberHorizontalElements());
    EXPECT_DOUBLE_EQ(road.EndStationHorizontal(), expected.EndStationHorizontal());
    EXPECT_DOUBLE_EQ(road.EndPtHorizontal().Easting(), expected.EndPtHorizontal().Easting());
    EXPECT_DOUBLE_EQ(road.EndPtHorizontal().Northing(), expected.EndPtHorizontal().Northing());
    EXPECT_FALSE(log.Lines().empty());
  }
}

// --- CLIP vertical profiles.

TEST(CLIPVertical, ElevationThenGradeGiveIntersectionPoints)
{
  wendlo::test::ScratchFolder folder;
  // A C after the second value marks it as an elevation; without it the value is a grade in
  // percent from the point before. Here 2 percent over the 100 from station 100 to 200 adds 2 to
  // 25, which gives 27.
  const std::string bytes = "ALZ\r\n100 25C 0\r\n200, 2.0  0 \r\n";
  Seed('A', "points.alz", bytes);
  const auto path = folder.Write("p.alz", bytes);
  CGeoRoad road;
  ASSERT_TRUE(CCLIPVerticalCls().ReadFromFile(path.wstring().c_str(), &road));
  ASSERT_EQ(road.NumberVerticalElements(), 2);
  EXPECT_DOUBLE_EQ(road.NthPVIStation(0), 100.0);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(0), 25.0);
  EXPECT_DOUBLE_EQ(road.NthPVIStation(1), 200.0);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(1), 27.0);
}

TEST(CLIPVertical, CurveLengthByKindBetweenTwoAndMinusOnePercent)
{
  wendlo::test::ScratchFolder folder;
  // The grades +2 and -1 percent differ by 0.03. With R the value is a radius: 50 * 0.03 = 1.5.
  // With T it is the tangent length, half the curve: 2 * 10 = 20. A bare number is the external
  // distance at the intersection point: 8 * 0.3 / 0.03 = 80.
  struct Case {
    const char* parameter;
    double length;
  } cases[] = {{"50R", 1.5}, {"10T", 20.0}, {"0.3", 80.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    const std::string bytes = "ALZ\r\n0 100C 0\r\n100 2 " + std::string(c.parameter) + "\r\n200 -1 0\r\n";
    Seed('A', std::string("curve") + c.parameter + ".alz", bytes);
    const auto path = folder.Write("c.alz", bytes);
    CGeoRoad road;
    ASSERT_TRUE(CCLIPVerticalCls().ReadFromFile(path.wstring().c_str(), &road));
    ASSERT_EQ(road.NumberVerticalElements(), 3);
    EXPECT_EQ(road.NthVerticalType(1), georoad_VertSymParabola);
    double pviStation, pviElevation, startElevation, gradeIn, gradeOut, startStation, endStation, length = 0;
    ASSERT_TRUE(road.GetNthVertical(1, georoad_VertSymParabola, pviStation, pviElevation, startElevation, gradeIn,
                                    gradeOut, startStation, endStation, length));
    EXPECT_DOUBLE_EQ(pviStation, 100.0);
    // Elevations run along the grades through the intersection points, not along the curve: 100 +
    // 2 = 102 here, then 102 - 1 = 101 at station 200, whatever the curve length.
    EXPECT_DOUBLE_EQ(pviElevation, 102.0);
    EXPECT_NEAR(length, c.length, 1e-9);
    EXPECT_DOUBLE_EQ(road.NthPVIElevation(2), 101.0);
  }
}

TEST(CLIPVertical, ExternalDistanceBetweenEqualGradesGivesAPlainPoint)
{
  wendlo::test::ScratchFolder folder;
  wendlo::test::LogCatcher log;
  // Both grades are 2 percent, so the length from the external distance would be 8 * 0.3 divided
  // by 0. The reader keeps the point without a curve and logs it. The valid line at station 300
  // follows the text line to show that reading has stopped there.
  const auto path = folder.Write("e.alz", "ALZ\r\n0 100C 0\r\n100 2 0.3\r\n200 2 0\r\nend of profile\r\n300 5 0\r\n");
  CGeoRoad road;
  ASSERT_TRUE(CCLIPVerticalCls().ReadFromFile(path.wstring().c_str(), &road));
  // The line without a number ends the reading.
  ASSERT_EQ(road.NumberVerticalElements(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(road.NthVerticalType(i), georoad_VertPoint);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(1), 102.0);
  EXPECT_FALSE(log.Lines().empty());
}

TEST(CLIPVertical, ALineWithAValueThatIsNoFiniteNumberIsLeftOut)
{
  // A grade line takes its elevation from the point before it: a point left out lends it
  // nothing.
  wendlo::test::ScratchFolder folder;
  // The good profile has elevations 100, 102 and 101. The bad files break, in turn, an elevation,
  // a grade, a station and a curve parameter. Were the line "150 1 1e999" kept for its valid
  // grade, station 150 would get 102.5 and station 200 would get 102 instead of 101.
  const std::string good = "ALZ\r\n0 100C 0\r\n100 2 0\r\n200 -1 0\r\n";
  const std::string bad[] = {
      "ALZ\r\n0 100C 0\r\n50 nanC 0\r\n100 2 0\r\n200 -1 0\r\n",
      "ALZ\r\n0 100C 0\r\n100 2 0\r\n150 inf 0\r\n200 -1 0\r\n",
      "ALZ\r\n0 100C 0\r\nnan 3 0\r\n100 2 0\r\n200 -1 0\r\n",
      "ALZ\r\n0 100C 0\r\n100 2 0\r\n150 1 1e999\r\n200 -1 0\r\n",
  };
  CGeoRoad expected;
  ASSERT_TRUE(CCLIPVerticalCls().ReadFromFile(folder.Write("good.alz", good).wstring().c_str(), &expected));
  ASSERT_EQ(expected.NumberVerticalElements(), 3);
  for (const std::string& bytes : bad) {
    SCOPED_TRACE(bytes);
    Seed('A', "nan.alz", bytes);
    wendlo::test::LogCatcher log;
    CGeoRoad road;
    ASSERT_TRUE(CCLIPVerticalCls().ReadFromFile(folder.Write("bad.alz", bytes).wstring().c_str(), &road));
    ASSERT_EQ(road.NumberVerticalElements(), expected.NumberVerticalElements());
    for (int i = 0; i < road.NumberVerticalElements(); ++i) {
      EXPECT_EQ(road.NthVerticalType(i), expected.NthVerticalType(i));
      EXPECT_DOUBLE_EQ(road.NthPVIStation(i), expected.NthPVIStation(i));
      EXPECT_DOUBLE_EQ(road.NthPVIElevation(i), expected.NthPVIElevation(i));
    }
    EXPECT_FALSE(log.Lines().empty());
  }
}

// --- Cross sections.

TEST(RoadXSections, TRV2CentreCodeSplitsTheSection)
{
  wendlo::test::ScratchFolder folder;
  // After two header lines each block starts with a station and its number of points, followed by
  // that many lines of offset, elevation and code. In a TRV2 file the code d marks the centre
  // point, and here the trailing blanks after it must not spoil the match.
  const std::string bytes = "CLIP TRV2 sections\r\nline two\r\n100.000 3\r\n-5.000 10.000 a\r\n0.000 10.000 d  \r\n"
                            "5.000 10.000 b\r\n";
  Seed('T', "trv2.trv", bytes);
  const auto path = folder.Write("s.trv", bytes);
  CCLIPXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  EXPECT_TRUE(reader.m_bTRV2);
  CGeoRoad road;
  reader.ConvertToRD3(&road);
  ASSERT_EQ(road.NumberTemplates(), 2);
  EXPECT_EQ(NameOf(road, 0), "100.000 (L)");
  EXPECT_EQ(NameOf(road, 1), "100.000 (R)");
  // The centre point belongs to both halves and comes first in each. Each half then runs outwards
  // with positive distances, so the point at offset -5 becomes h = 5 on the left, just as the
  // point at +5 does on the right.
  const auto left = ElementsOf(road, 0);
  const auto right = ElementsOf(road, 1);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(left[0].name, "d");
  EXPECT_DOUBLE_EQ(left[0].h, 0.0);
  EXPECT_EQ(left[1].name, "a");
  EXPECT_DOUBLE_EQ(left[1].h, 5.0);
  EXPECT_EQ(right[0].name, "d");
  EXPECT_DOUBLE_EQ(right[0].h, 0.0);
  EXPECT_EQ(right[1].name, "b");
  EXPECT_DOUBLE_EQ(right[1].h, 5.0);
  for (const auto& e : right)
    EXPECT_EQ(e.type, geotemp_HVDist);
  const auto apps = ApplicationsOf(road);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].side, 1);
  EXPECT_EQ(apps[1].side, 2);
  EXPECT_DOUBLE_EQ(apps[1].station, 100.0);
}

TEST(RoadXSections, ClipCentreCodeNeedsDAsItsSecondCharacter)
{
  wendlo::test::ScratchFolder folder;
  // Without TRV2 in the header a lone d or D is an ordinary code, and only xD marks the centre.
  // With no centre found, all three points go to the left half and none to the right. With xD, the
  // centre is counted on both sides: -5 and 0 on the left, 0 and 5 on the right.
  struct Case {
    const char* centreCode;
    std::size_t left, right;
  } cases[] = {{"", 3u, 0u}, {"D", 3u, 0u}, {"d", 3u, 0u}, {"xD", 2u, 2u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centreCode);
    const auto path = folder.Write("c.trv", "CLIP sections\r\nline two\r\n10 3\r\n-5 1 a\r\n0 1 " +
                                              std::string(c.centreCode) + "\r\n5 1 b\r\n");
    CCLIPXSections reader;
    ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
    EXPECT_FALSE(reader.m_bTRV2);
    CGeoRoad road;
    reader.ConvertToRD3(&road);
    EXPECT_EQ(ElementsOf(road, 0).size(), c.left);
    EXPECT_EQ(ElementsOf(road, 1).size(), c.right);
  }
}

TEST(RoadXSections, KerbFaceIsOneMillimetreWideExceptInIspol)
{
  // ISPOL points of equal offset end in the reverse of their order in the line, so its kerb is
  // written top first.
  wendlo::test::ScratchFolder folder;
  // Offsets 0, 3 and 3 with a rise of 0.15 at the second 3: a vertical kerb face. The InRoads
  // reader gives that face a width of 0.001, while the ISPOL reader leaves it at 0.
  const auto soe = folder.Write("k.soe", "Station\tOffset\tElevation\tCode\r\n"
                                         "10.000\t0.000\t100.000\tCL \r\n"
                                         "10.000\t3.000\t100.000\tEP\r\n"
                                         "10.000\t3.000\t100.150\tTK\r\n");
  const auto sc1 = folder.Write("k.sc1", "# ISPOL\r\n10,0 0,0 100,0 CL 3,0 100,15 TK 3,0 100,0 EP\r\n");
  CINROADXSections inroads;
  ASSERT_TRUE(inroads.ReadFromFile(soe.wstring().c_str()));
  CISPOLXSections ispol;
  ASSERT_TRUE(ispol.ReadFromFile(sc1.wstring().c_str()));
  // The conversion is called through the common base for both readers, so the two rows differ only
  // in how each reader has prepared its points.
  struct Case {
    CRoadXSections* reader;
    double faceWidth;
  } cases[] = {{&inroads, 0.001}, {&ispol, 0.0}};
  for (const auto& c : cases) {
    CGeoRoad road;
    c.reader->ConvertToRD3(&road);
    // Distances are steps from the element before. Element 1 is the 3.0 from the centre to the
    // foot of the kerb, and element 2 is the face itself, so its h is the width and its v the
    // height 100.15 - 100.
    const auto right = ElementsOf(road, 1);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_NEAR(right[1].h, 3.0, 1e-12);
    EXPECT_NEAR(right[2].h, c.faceWidth, 1e-12);
    EXPECT_NEAR(right[2].v, 0.15, 1e-9);
  }
}

TEST(RoadXSections, IspolCentreAtOffsetZeroIsAStepToItsElevation)
{
  wendlo::test::ScratchFolder folder;
  // One ISPOL line is a whole section: the station, then groups of offset, elevation and code.
  // This one has no header line, and it mixes whole numbers with a decimal comma.
  const std::string bytes = "10 -3 99 EP 0 100 CL 3 99,5 EP\r\n";
  Seed('S', "step.sc1", bytes);
  const auto path = folder.Write("z.sc1", bytes);
  CISPOLXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  CGeoRoad road;
  reader.ConvertToRD3(&road);
  const auto right = ElementsOf(road, 1);
  ASSERT_EQ(right.size(), 2u);
  // The first element is a step from the centre line that carries the full elevation, 100. Later
  // ones are relative, so the edge at 99.5 gives v = 99.5 - 100 = -0.5.
  EXPECT_EQ(right[0].type, geotemp_OffsetFromCL);
  EXPECT_DOUBLE_EQ(right[0].v, 100.0);
  EXPECT_EQ(right[1].type, geotemp_HVDist);
  EXPECT_DOUBLE_EQ(right[1].h, 3.0);
  EXPECT_DOUBLE_EQ(right[1].v, -0.5);
}

TEST(RoadXSections, SectionStartingRightOfTheCentreLineStepsToItsFirstPoint)
{
  wendlo::test::ScratchFolder folder;
  // The first point is the centre point and lies right of the centre line: no point before it
  // to interpolate from, so the step takes its own elevation.
  const auto path = folder.Write("r.sc1", "20 2 100 A 5 101 B\r\n");
  CISPOLXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  CGeoRoad road;
  reader.ConvertToRD3(&road);
  const auto right = ElementsOf(road, 1);
  // The added step, named "0", and the section's own two points make three elements. The left half
  // still gets a template, with a single element.
  ASSERT_EQ(right.size(), 3u);
  EXPECT_EQ(right[0].type, geotemp_OffsetFromCL);
  EXPECT_EQ(right[0].name, "0");
  EXPECT_DOUBLE_EQ(right[0].v, 100.0);
  EXPECT_EQ(ElementsOf(road, 0).size(), 1u);
}

TEST(RoadXSections, InroadsPlusStationsAndTheLastStation)
{
  wendlo::test::ScratchFolder folder;
  // A plus station counts thousands before the sign: 1+250.000 is 1 * 1000 + 250 = 1250.
  // Neighbouring lines with the same station form one section. The heading and the blank line give
  // none, and the section at 1260 has to be kept although no further station follows to close it.
  const std::string bytes = "Cross sections of alignment Main\r\n\r\n"
                            "1+250.000\t-3.500\t100.200\tEP \r\n"
                            "1+250.000\t0.000\t100.300\tCL\r\n"
                            "1+260.000\t-3.500\t100.400\tEP\r\n"
                            "1+260.000\t0.000\t100.500\tCL\r\n";
  Seed('I', "plus.soe", bytes);
  const auto path = folder.Write("p.soe", bytes);
  CINROADXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  ASSERT_EQ(reader.Sections().size(), 2u);
  EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 1250.0);
  EXPECT_DOUBLE_EQ(reader.Sections().back().m_station, 1260.0);
  EXPECT_EQ(reader.Sections().front().m_points.size(), 2u);
  EXPECT_EQ(std::string(CStringA(reader.Sections().front().m_points.front().m_code)), "EP");
}

TEST(RoadXSections, RunOfEqualSectionsIsAppliedAtItsEndsOnly)
{
  wendlo::test::ScratchFolder folder;
  std::string bytes = "Station\tOffset\tElevation\tCode\r\n";
  // Six sections at stations 100 to 200, 20 apart. The left edge lies at -3.5 for the first five
  // and at -4.0 for the last, while the right edge stays at 3.5.
  for (int i = 0; i < 6; ++i) {
    const std::string station = std::to_string(100 + 20 * i) + ".000\t";
    const std::string edge = i < 5 ? "-3.500" : "-4.000";
    bytes += station + edge + "\t99.900\tEP\r\n" + station + "0.000\t100.000\tCL\r\n" + station +
             "3.500\t99.900\tEP\r\n";
  }
  Seed('I', "run.soe", bytes);
  const auto path = folder.Write("run.soe", bytes);
  CINROADXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  CGeoRoad road;
  reader.ConvertToRD3(&road);
  std::vector<double> left, right;
  // Sorted by side, since each side is thinned out on its own. On the left the equal run is 100 to
  // 180, so 120, 140 and 160 drop out, and the changed section at 200 is applied separately.
  for (const auto& a : ApplicationsOf(road))
    (a.side == 1 ? left : right).push_back(a.station);
  EXPECT_EQ(left, (std::vector<double>{100.0, 180.0, 200.0}));
  // The right side never changes: its first and last applications only.
  EXPECT_EQ(right, (std::vector<double>{100.0, 200.0}));
}

TEST(RoadXSections, IspolLineWithDecimalCommas)
{
  wendlo::test::ScratchFolder folder;
  // The line starting with # is passed over, but the blank line counts as a section. The final CR
  // LF starts no further line, so the total is two.
  const std::string bytes = "# station offset elevation code\r\n1250,5 -3,5 100,2 EP\r\n\r\n";
  Seed('S', "commas.sc1", bytes);
  const auto path = folder.Write("c.sc1", bytes);
  CISPOLXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  ASSERT_EQ(reader.Sections().size(), 2u);
  const auto& s = reader.Sections().front();
  EXPECT_DOUBLE_EQ(s.m_station, 1250.5);
  ASSERT_EQ(s.m_points.size(), 1u);
  EXPECT_DOUBLE_EQ(s.m_points.front().m_offset, -3.5);
  EXPECT_DOUBLE_EQ(s.m_points.front().m_elevation, 100.2);
  EXPECT_EQ(std::string(CStringA(s.m_points.front().m_code)), "EP");
  // The blank line is an empty section at station 0.
  EXPECT_DOUBLE_EQ(reader.Sections().back().m_station, 0.0);
  EXPECT_TRUE(reader.Sections().back().m_points.empty());
}

TEST(RoadXSections, IncompleteOrEmptyClipBlocksGiveNoSection)
{
  wendlo::test::ScratchFolder folder;
  // The block at station 10 announces no points and gives no section. The one at 30 announces two
  // thousand million but has just one, so it is incomplete at the end of the file and is dropped.
  // That count still fits a 32-bit int, so it reaches the reader as a valid number that memory
  // must not be reserved for.
  const auto path = folder.Write("i.trv", "CLIP\r\nline two\r\n10 0\r\n20 1\r\n0 5 xD\r\n30 2000000000\r\n0 5 xD\r\n");
  CCLIPXSections reader;
  ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
  ASSERT_EQ(reader.Sections().size(), 1u);
  EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 20.0);
  // A null road must simply be accepted: there is nothing to check afterwards, and the test passes
  // if the call returns.
  reader.ConvertToRD3(nullptr);
}

TEST(RoadXSections, AValueThatIsNoFiniteNumberLeavesOutItsPointOrSection)
{
  // Each file reads as the same file without the points and sections that hold "nan", "inf" or
  // a number beyond the range of a double.
  wendlo::test::ScratchFolder folder;
  // Each format has its own pair of readers, one for the file with broken values and one for the
  // clean file, so the sections of both are there to be compared at the same time.
  CCLIPXSections clip, clipClean;
  CINROADXSections inroads, inroadsClean;
  CISPOLXSections ispol, ispolClean;
  // The readers are held by reference, so they can be filled through a const Case. In the CLIP
  // file the section at station nan is dropped together with its two point lines: they still have
  // to be read past, or "0 10 xD" would be taken for the start of the next block. A dropped point
  // also shrinks its section, as 10 4 against 10 3 in the clean file shows.
  struct Case {
    const char* name;
    char format; // of the fuzz corpus
    CRoadXSections& reader;
    CRoadXSections& clean;
    std::string bytes;
    std::string cleanBytes;
  } cases[] = {
      {"n.trv", 'T', clip, clipClean,
       "CLIP sections\r\nline two\r\n10 4\r\n-5 10 a\r\ninf 10 b\r\n0 10 xD\r\n5 9 c\r\n"
       "nan 2\r\n0 10 xD\r\n5 8 c\r\n30 3\r\n-5 10 a\r\n0 10 xD\r\n5 NAN c\r\n",
       "CLIP sections\r\nline two\r\n10 3\r\n-5 10 a\r\n0 10 xD\r\n5 9 c\r\n30 2\r\n-5 10 a\r\n0 10 xD\r\n"},
      {"n.soe", 'I', inroads, inroadsClean,
       "10.0\t-5\t10\ta\r\n10.0\tnan\t10\tb\r\n10.0\t0\t10\tCL\r\n10.0\t5\t1e999\tc\r\n"
       "inf\t0\t10.5\tCL\r\n20.0\t-5\t11\ta\r\n20.0\t0\t11\tCL\r\n",
       "10.0\t-5\t10\ta\r\n10.0\t0\t10\tCL\r\n20.0\t-5\t11\ta\r\n20.0\t0\t11\tCL\r\n"},
      {"n.sc1", 'S', ispol, ispolClean,
       "10 -5 10 a nan 9 b -3 9,5 d 0 10 CL 5 -inf c 4 9,8 e\r\nnan -5 10 a 0 10 CL\r\n20 -5 11 a 0 11 "
       "CL\r\n",
       "10 -5 10 a -3 9,5 d 0 10 CL 4 9,8 e\r\n20 -5 11 a 0 11 CL\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seed(c.format, std::string("nan_") + c.name, c.bytes);
    wendlo::test::LogCatcher log;
    ASSERT_TRUE(c.reader.ReadFromFile(folder.Write(c.name, c.bytes).wstring().c_str()));
    ASSERT_TRUE(
        c.clean.ReadFromFile(folder.Write(std::string("clean_") + c.name, c.cleanBytes).wstring().c_str()));
    ASSERT_EQ(c.reader.Sections().size(), c.clean.Sections().size());
    // Checks the gathered points themselves, before the conversion has turned offsets and
    // elevations into steps.
    for (const CRoadXSection& s : c.reader.Sections())
      for (const CRoadXSectionNode& p : s.m_points)
        EXPECT_TRUE(std::isfinite(p.m_offset) && std::isfinite(p.m_elevation)) << s.m_station;
    CGeoRoad road, cleanRoad;
    c.reader.ConvertToRD3(&road);
    c.clean.ConvertToRD3(&cleanRoad);
    ASSERT_EQ(road.NumberTemplates(), cleanRoad.NumberTemplates());
    for (int t = 0; t < road.NumberTemplates(); ++t) {
      EXPECT_EQ(NameOf(road, t), NameOf(cleanRoad, t));
      const auto seen = ElementsOf(road, t);
      const auto expected = ElementsOf(cleanRoad, t);
      // The loop below uses one index for both lists, so unequal sizes must end the test here.
      ASSERT_EQ(seen.size(), expected.size()) << NameOf(road, t);
      for (std::size_t e = 0; e < seen.size(); ++e) {
        EXPECT_EQ(seen[e].name, expected[e].name);
        EXPECT_EQ(seen[e].type, expected[e].type);
        EXPECT_DOUBLE_EQ(seen[e].h, expected[e].h) << NameOf(road, t) << " " << seen[e].name;
        EXPECT_DOUBLE_EQ(seen[e].v, expected[e].v) << NameOf(road, t) << " " << seen[e].name;
      }
    }
    const auto applications = ApplicationsOf(road);
    const auto cleanApplications = ApplicationsOf(cleanRoad);
    ASSERT_EQ(applications.size(), cleanApplications.size());
    for (std::size_t a = 0; a < applications.size(); ++a)
      EXPECT_DOUBLE_EQ(applications[a].station, cleanApplications[a].station);
    // Fetched once, so that begin and end belong to the same list. The text searched for ties the
    // test to the readers' wording: a log line about something else doesn't count.
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("no finite number") != std::string::npos;
    }));
  }
}

// --- Line ends: the road files read alike whether their lines end in CR LF, LF alone (as
// editors and tools of other systems save them), a lone CR or LF CR, with or without a last one.

namespace {

// `text` (lines ended by CR LF) with each line end replaced by `end`; the last one left out when
// `last` is false.
std::string WithLineEnds(std::string text, const std::string& end, bool last = true)
{
  std::string out;
  // The starting value of `at` is never used, because the condition sets it before each pass.
  // Every search begins at 0, since the part already handled has been erased.
  for (std::size_t at = 0; (at = text.find("\r\n")) != std::string::npos;) {
    out += text.substr(0, at);
    text.erase(0, at + 2);
    // An empty rest means that the line end just removed was the last one. So "a\r\nb\r\n" with LF
    // and `last` false becomes "a\nb", while the end between the two lines stays.
    if (!text.empty() || last)
      out += end;
  }
  // What remains is a final line that had no CR LF, or nothing.
  return out + text;
}

// `what` names the case in failure messages, where the line-end characters themselves would be
// hard to see.
struct LineEndCase {
  const char* what;
  std::string end;
  bool last;
};

// LF CR has to count as one line end, not as an LF and a lone CR with an empty line between them.
// The CLIP section file would show the difference: the empty line would take the place of its
// second header line.
const LineEndCase kLineEnds[] = {
    {"CR LF", "\r\n", true}, {"LF", "\n", true},      {"LF, no last line end", "\n", false},
    {"lone CR", "\r", true}, {"LF CR", "\n\r", true},
};

} // namespace

TEST(RoadTextLines, EveryKindOfLineEndEndsALine)
{
  wendlo::test::ScratchFolder folder;
  // Each block looks at data from the file's last line, the one at risk when no line end follows
  // it: the point at station 50, the code b and the code CL.
  for (const LineEndCase& c : kLineEnds) {
    SCOPED_TRACE(c.what);
    {
      const auto path = folder.Write(
          "s.plt", WithLineEnds("CLIP\r\n0,1000,2000,100,0,0\r\n50,1050,2000,100,0,0\r\n", c.end, c.last));
      CGeoRoad road;
      ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
      ASSERT_EQ(road.NumberHorizontalElements(), 1);
      EXPECT_NEAR(road.EndStationHorizontal(), 50.0, 1e-9);
    }
    {
      const auto path = folder.Write(
          "s.trv",
          WithLineEnds("CLIP sections\r\nline two\r\n100.000 2\r\n-5.000 10.000 a\r\n5.000 10.000 b\r\n",
                       c.end, c.last));
      CCLIPXSections reader;
      ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
      ASSERT_EQ(reader.Sections().size(), 1u);
      EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 100.0);
      ASSERT_EQ(reader.Sections().front().m_points.size(), 2u);
      EXPECT_EQ(std::string(CStringA(reader.Sections().front().m_points.back().m_code)), "b");
    }
    {
      const auto path = folder.Write("p.soe", WithLineEnds("Station\tOffset\tElevation\tCode\r\n"
                                                           "1+250.000\t-3.500\t100.200\tEP\r\n"
                                                           "1+260.000\t0.000\t100.500\tCL\r\n",
                                                           c.end, c.last));
      CINROADXSections reader;
      ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
      ASSERT_EQ(reader.Sections().size(), 2u);
      EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 1250.0);
      EXPECT_EQ(std::string(CStringA(reader.Sections().back().m_points.front().m_code)), "CL");
    }
  }
}

// A UTF-8 byte-order mark (an editor's "save as UTF-8") is no part of the first line.
TEST(RoadTextLines, AByteOrderMarkIsNoPartOfTheFirstLine)
{
  wendlo::test::ScratchFolder folder;
  // Kept as a string of its own because a hex escape takes in all hex digits that follow: in one
  // literal with the station, "\xBF1250" would be read as a single character too large for a byte.
  const std::string mark = "\xEF\xBB\xBF";
  {
    // There is no header, so the mark sits right before the station 1250,5 and would spoil that
    // number if it were left in place.
    const auto path = folder.Write("m.sc1", mark + "1250,5 -3,5 100,2 EP\r\n1260 -3,5 100,4 EP\r\n");
    CISPOLXSections reader;
    ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
    ASSERT_EQ(reader.Sections().size(), 2u);
    EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 1250.5);
    ASSERT_EQ(reader.Sections().front().m_points.size(), 1u);
  }
  {
    // Here too the first line is data. If the mark made the reader pass it over, the section would
    // still exist through the second line, but with one point instead of two.
    const auto path =
        folder.Write("m.soe", mark + "1+250.000\t-3.500\t100.200\tEP\r\n1+250.000\t0.000\t100.300\tCL\r\n");
    CINROADXSections reader;
    ASSERT_TRUE(reader.ReadFromFile(path.wstring().c_str()));
    ASSERT_EQ(reader.Sections().size(), 1u);
    EXPECT_DOUBLE_EQ(reader.Sections().front().m_station, 1250.0);
    EXPECT_EQ(reader.Sections().front().m_points.size(), 2u);
  }
  {
    // The header's digit 1 still asks for the second line to be passed over.
    const auto path = folder.Write("m.plt", mark + "1\r\n-50,1000,1950,100,0,0\r\n0 1000 2000 100 0 0\r\n"
                                                   "50 1000 2050 100 0 0\r\n");
    CGeoRoad road;
    ASSERT_TRUE(CCLIPHorizontalCls().ReadFromFile(path.wstring().c_str(), &road));
    // One element from station 0 shows that the line at -50 was skipped; had it been read, there
    // would be two elements from -50.
    EXPECT_EQ(road.NumberHorizontalElements(), 1);
    EXPECT_DOUBLE_EQ(road.StartStationHorizontal(), 0.0);
  }
}
