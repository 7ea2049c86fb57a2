// The road side of the import conversion on interchange data built here: horizontal alignments
// with lines, arcs and spirals become roads with their stations and geometry, profiles and
// cross-section sets go to those roads, the dataset's alignments become roads or irregular lines,
// and a failing step stops the later ones.
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "project/QJ3File.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"
#include "wendlo/IEJobRecords.h"
#include "wendlo/SOProvider.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using wendlo::test::RecordingCallback;

namespace {

constexpr double kArcSweep = 0.5; // radians: 100 m of a 200 m radius
// The curve data takes its central angle in degrees, here about 28.648, while the roads answer in
// radians.
const double kArcDeltaDegrees = kArcSweep * 180.0 / M_PI;

// Interchange data with one dataset and a project to convert it into.
struct Conversion {
  CQJ3File project;
  TIECommonDefinitions definitions;
  TIEJobOptions options;
  RecordingCallback callback;
  CIEData data{TIESettings()};

  Conversion() { data.AddDataset(new CIEDataset(L"Import Dataset")); }

  // Converts into the project (or into `road` when given, or into nothing when `noTarget`).
  EIEResult Run(std::initializer_list<int> types, CGeoRoad* road = nullptr, bool noTarget = false)
  {
    // The list of types is cleared first, so a run converts just the kinds it is given. By the
    // messages the tests expect, 5 stands for horizontal alignments, 6 for vertical ones, 7 for
    // cross-section sets and 8 for the dataset's alignments.
    definitions.m_eImportType = IMPORT_LANDXML;
    definitions.m_Settings.RemoveAllDataTypes();
    for (int t : types)
      definitions.m_Settings.AddDataType(static_cast<EIEDataType>(t));
    // A given road takes the place of the project as the target, and `noTarget` has no effect
    // then.
    if (road) {
      CSOProvider provider(road, &options, &definitions, nullptr, &callback);
      return provider.Convert(data);
    }
    CSOProvider provider(noTarget ? nullptr : &project, &options, &definitions, nullptr, &callback);
    return provider.Convert(data);
  }
  CIEDataset& Dataset() { return *data.GetDatasetAt(0); }
  // Files a part in the dictionary and gives it back.
  template <class Part> Part* File(Part* part)
  {
    // The part may still be changed after filing: several tests add segments or a name through the
    // pointer they get back.
    EXPECT_TRUE(data.AddIEAlignmentPartToDictionary(part));
    return part;
  }
  CGeoRoad* Road(const wchar_t* name) const
  {
    // FindAlignment answers 0xFFFF for an unknown name, which becomes a null pointer here, so a
    // test can assert on it before using the road.
    const std::uint16_t i = project.FindAlignment(name);
    return i == 0xFFFF ? nullptr : project.Alignment(i);
  }
};

// Sets points, direction and length so that they agree. The direction is an azimuth in degrees,
// clockwise from north, hence atan2 of the easting difference over the northing difference: from
// (1000, 2000) to (1000, 2100) it is 90, with a length of 100. Tests that need a contradiction
// overwrite single values afterwards.
CIELine2D* Line(double n1, double e1, double n2, double e2, double station)
{
  auto* line = new CIELine2D();
  line->SetPosition(CIELine2D::LINE_START_POINT, n1, e1);
  line->SetPosition(CIELine2D::LINE_END_POINT, n2, e2);
  line->SetData(CIELine2D::LINE_DIRECTION, std::atan2(e2 - e1, n2 - n1) * 180.0 / M_PI);
  line->SetData(CIELine2D::LINE_LENGTH, std::hypot(n2 - n1, e2 - e1));
  line->SetData(CIELine2D::LINE_START_STATION, station);
  return line;
}

// The right-hand curve that follows the line of the main alignment: from (1000, 2100) heading
// east, radius 200, 100 m long; its centre lies at (800, 2100).
CIECurve* RightCurve()
{
  auto* curve = new CIECurve();
  curve->SetPosition(CIECurve::CURVE_START_POINT, 1000.0, 2100.0);
  curve->SetPosition(CIECurve::CURVE_CENTER, 800.0, 2100.0);
  // With the sweep of 0.5 the end lies at about (975.517, 2195.885). The centre is south of a
  // start that heads east, which makes it a right turn.
  curve->SetPosition(CIECurve::CURVE_END_POINT, 800.0 + 200.0 * std::cos(kArcSweep),
                     2100.0 + 200.0 * std::sin(kArcSweep));
  curve->SetData(CIECurve::CURVE_RADIUS, 200.0);
  curve->SetData(CIECurve::CURVE_LENGTH, 100.0);
  curve->SetData(CIECurve::CURVE_DELTA, kArcDeltaDegrees);
  curve->SetData(CIECurve::CURVE_START_DIRECTION, 90.0);
  // The line before starts at 1000 and is 100 m long.
  curve->SetData(CIECurve::CURVE_START_STATION, 1100.0);
  return curve;
}

// A radius of 0 means a straight end, and a negative radius a left turn. Neither points nor a
// direction are set, so the caller adds them or calls SetAzToPrevEl. The constant just has to
// differ from 0 here, since a spiral with a constant of 0 is converted into a straight line.
CIESpiral* Spiral(double startRadius, double endRadius, double length)
{
  auto* spiral = new CIESpiral();
  spiral->SetData(CIESpiral::SPIRAL_LENGTH, length);
  spiral->SetData(CIESpiral::SPIRAL_START_RADIUS, startRadius);
  spiral->SetData(CIESpiral::SPIRAL_END_RADIUS, endRadius);
  spiral->SetData(CIESpiral::SPIRAL_CONSTANT, 1000.0);
  return spiral;
}

// "Main": a 100 m line heading east from (1000, 2000) at station 1000, then the right curve.
CIEHorizontalAlignment* MainAlignment(const wchar_t* name = L"Main")
{
  auto* alignment = new CIEHorizontalAlignment();
  alignment->SetName(name);
  alignment->SetStaStart(1000.0);
  alignment->AddSegment(Line(1000.0, 2000.0, 1000.0, 2100.0, 1000.0));
  alignment->AddSegment(RightCurve());
  return alignment;
}

// Two points at stations 1000 and 1300. With 100 and 103 the grade is 1 %, so the profile is at
// 101 at station 1100, the value the cross-section heights are reduced by.
CIEVerticalAlignment* Profile(const wchar_t* name, double firstElevation, double lastElevation)
{
  auto* profile = new CIEVerticalAlignment();
  profile->SetName(name);
  for (const auto& [station, elevation] : {std::pair{1000.0, firstElevation}, std::pair{1300.0, lastElevation}}) {
    auto* point = new CIELongSection(CIELongSection::LS_OTHER);
    point->SetData(CIELongSection::LS_STATION, station);
    point->SetData(CIELongSection::LS_ELEVATION, elevation);
    profile->AddLongSection(point);
  }
  return profile;
}

// The offset counts from the centre line, negative to the left. The height is an elevation, not a
// difference from the segment before.
struct SegmentSpec {
  double offset;
  double height;
  const wchar_t* code; // null: none
};

// A road template of the data with its segments.
CIERoadTemplate* Template(CIEData& data, const wchar_t* name, std::initializer_list<SegmentSpec> segments)
{
  auto* t = new CIERoadTemplate();
  t->SetName(name);
  for (const SegmentSpec& s : segments) {
    auto* segment = new CIETemplateSegment();
    segment->SetData(CIETemplateSegment::TS_OFFSET, s.offset);
    segment->SetData(CIETemplateSegment::TS_HEIGHT, s.height);
    if (s.code) {
      auto* code = new CIECodeDescription(s.code);
      // The dictionary refuses a code it already holds. The new object is then deleted and the
      // segment gets the one on file, so two sets in the same data can both use "EOP".
      if (!data.AddCodeToIEDataDictionary(code)) {
        delete code;
        code = data.GetIEDataDictionary()->FindCodeDiscription(s.code);
      }
      segment->SetCodeDescription(code);
    }
    t->AddSegment(segment);
  }
  EXPECT_TRUE(data.AddIERoadTemplateToDictionary(t));
  return t;
}

CIECrossSection* Section(const CIERoadTemplate* t, double station, bool right)
{
  auto* section = new CIECrossSection(t);
  section->SetSta(station);
  section->SetTurn(right);
  return section;
}

// The right side at station 1000 (a centre-line point, the edge coded "EOP", an uncoded
// shoulder) and the left side at 1100 (no codes), with elevations 0.2 m above the profile at the
// centre line.
CIECrossSectionSet* Sections(CIEData& data, const wchar_t* name)
{
  const CString n(name);
  auto* set = new CIECrossSectionSet(false);
  set->SetName(name);
  // The first point is 100.2 where the profile has 100, and on the left 101.2 where it has 101.
  // The left side has two points at the same offset of -3, a vertical step down of 0.2.
  set->AddCrossSection(Section(Template(data, n + L"_R#1", {{0.0, 100.2, nullptr}, {3.5, 100.13, L"EOP"}, {4.0, 99.63, nullptr}}), 1000.0, true));
  set->AddCrossSection(Section(Template(data, n + L"_L#2", {{-3.0, 101.2, nullptr}, {-3.0, 101.0, nullptr}}), 1100.0, false));
  return set;
}

struct ElementSpec {
  int type;
  CString code;
  double width;
  double height;
};

// Flattens a template into a list that can be compared: of each element's parameters, the first is
// its width and the second its rise.
std::vector<ElementSpec> Elements(CGeoRoad& road, const wchar_t* templateName)
{
  CGeoTemplate t;
  EXPECT_TRUE(road.GetNthTemplate(road.GetTemplateIndex(templateName), &t)) << CStringA(templateName).GetString();
  std::vector<ElementSpec> out;
  for (int i = 0; i < t.NumberElements(); ++i) {
    rd3def_TemplateElement e{};
    t.GetElement(i, e);
    CString code;
    t.GetElementFeatureName(i, code);
    out.push_back({e.type, code, e.params[0], e.params[1]});
  }
  return out;
}

} // namespace

TEST(RoadConversion, AnAlignmentOfLineArcAndSpiralBecomesARoadWithItsStationsAndGeometry)
{
  Conversion run;
  CIEHorizontalAlignment* alignment = run.File(MainAlignment());
  CIESpiral* spiral = Spiral(200.0, 0.0, 60.0);
  // The spiral has no direction of its own and takes the azimuth at which the element before it
  // ends.
  spiral->SetAzToPrevEl();
  alignment->AddSegment(spiral);
  EXPECT_EQ(run.Run({5}), IER_OK);

  ASSERT_EQ(run.project.NumberOfAlignments(), 1);
  CGeoRoad* road = run.Road(L"Main");
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->NumberHorizontalElements(), 3);
  EXPECT_EQ(road->NthHorizontalType(0), georoad_HorzLine);
  EXPECT_EQ(road->NthHorizontalType(1), georoad_HorzArc);
  EXPECT_EQ(road->NthHorizontalType(2), georoad_HorzExitSpiral);
  EXPECT_NEAR(road->StartStationHorizontal(), 1000.0, 1e-9);
  // The stations add up the lengths: 1000 + 100 for the line, + 100 for the arc, + 60 for the
  // spiral.
  EXPECT_NEAR(road->HorzElementStartStation(1), 1100.0, 1e-6);
  EXPECT_NEAR(road->HorzElementStartStation(2), 1200.0, 1e-6);
  EXPECT_NEAR(road->EndStationHorizontal(), 1260.0, 1e-6);
  EXPECT_NEAR(road->StartPtHorizontal().Northing(), 1000.0, 1e-9);
  EXPECT_NEAR(road->StartPtHorizontal().Easting(), 2000.0, 1e-9);
  EXPECT_NEAR(road->HorzElementStartAzimuth(0), M_PI / 2.0, 1e-9);
  const geo_nee arcStart = road->HorzElementStartCoords(1);
  EXPECT_NEAR(arcStart.north, 1000.0, 1e-6);
  EXPECT_NEAR(arcStart.east, 2100.0, 1e-6);
  // The start of the spiral is the end of the arc, about (975.517, 2195.885).
  const geo_nee spiralStart = road->HorzElementStartCoords(2);
  EXPECT_NEAR(spiralStart.north, 800.0 + 200.0 * std::cos(kArcSweep), 1e-6);
  EXPECT_NEAR(spiralStart.east, 2100.0 + 200.0 * std::sin(kArcSweep), 1e-6);
  // The spiral continues the arc's end azimuth and eases out by L / (2 R).
  EXPECT_NEAR(road->HorzElementStartAzimuth(2), M_PI / 2.0 + kArcSweep, 1e-9);
  // 60 / (2 * 200) is 0.15, so the road ends at about 1.5708 + 0.5 + 0.15 = 2.2208 radians.
  EXPECT_NEAR(road->EndAzimuthHorizontal(), M_PI / 2.0 + kArcSweep + 60.0 / 400.0, 1e-9);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 horizontal alignment imported."});
  EXPECT_TRUE(run.callback.Has(importmsg_Status, 44));
}

TEST(RoadConversion, ACurveIsLaidOutFromWhatItGives)
{
  const double sweepEndN = 800.0 + 200.0 * std::cos(kArcSweep);
  const double sweepEndE = 2100.0 + 200.0 * std::sin(kArcSweep);
  // All cases lay out 100 m behind the same 100 m line, from different data. With positions alone,
  // the angle between start and end seen from the centre is 0.5, which times 200 gives the length
  // of 100. The left-hand curve has its centre at (1200, 2100), so it ends at a northing of about
  // 1024.483. Without a radius the element runs straight on, from an easting of 2100 to 2200.
  const struct {
    const char* what;
    bool positions;
    double delta;
    double length;
    double radius;
    double endN;
    double endE;
  } cases[] = {
      {"positions and central angle", true, kArcDeltaDegrees, 0.0, 200.0, sweepEndN, sweepEndE},
      {"positions and length", true, 0.0, 100.0, 200.0, sweepEndN, sweepEndE},
      {"positions alone: sweep measured at the centre", true, 0.0, 0.0, 200.0, sweepEndN, sweepEndE},
      {"start direction, radius and length", false, 0.0, 100.0, 200.0, sweepEndN, sweepEndE},
      {"a left-hand curve", false, 0.0, 100.0, -200.0, 1200.0 - 200.0 * std::cos(kArcSweep), sweepEndE},
      {"no radius: a straight", false, 0.0, 100.0, 0.0, 1000.0, 2200.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion run;
    auto* alignment = run.File(new CIEHorizontalAlignment());
    alignment->SetName(L"A");
    alignment->SetStaStart(0.0);
    alignment->AddSegment(Line(1000.0, 2000.0, 1000.0, 2100.0, 0.0));
    CIECurve* curve = RightCurve();
    // Points at (0, 0) count as not given. The curve then follows from the start direction of 90
    // degrees that RightCurve set, with the radius and the length.
    if (!c.positions) {
      curve->SetPosition(CIECurve::CURVE_START_POINT, 0.0, 0.0);
      curve->SetPosition(CIECurve::CURVE_CENTER, 0.0, 0.0);
      curve->SetPosition(CIECurve::CURVE_END_POINT, 0.0, 0.0);
    }
    curve->SetData(CIECurve::CURVE_DELTA, c.delta);
    curve->SetData(CIECurve::CURVE_LENGTH, c.length);
    curve->SetData(CIECurve::CURVE_RADIUS, c.radius);
    alignment->AddSegment(curve);
    EXPECT_EQ(run.Run({5}), IER_OK);
    CGeoRoad* road = run.Road(L"A");
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->NumberHorizontalElements(), 2);
    EXPECT_EQ(road->NthHorizontalType(1), c.radius == 0.0 ? georoad_HorzLine : georoad_HorzArc);
    // The alignment starts at 0, and both elements are 100 m long, the straight one included.
    EXPECT_NEAR(road->EndStationHorizontal(), 200.0, 1e-6);
    EXPECT_NEAR(road->EndPtHorizontal().Northing(), c.endN, 1e-6);
    EXPECT_NEAR(road->EndPtHorizontal().Easting(), c.endE, 1e-6);
  }
}

TEST(RoadConversion, ASpiralsKindFollowsItsRadii)
{
  // The tighter end decides the kind: going from 400 to 200 is an entry spiral, from 200 to 400 an
  // exit spiral, and equal radii give an exit spiral. The tighter radius goes to Radius and the
  // other to Radius2, both without sign; a straight end becomes 2e100. The sign of the radius
  // gives the turn, so -300 is a left turn of radius 300. With a constant of 0, or with no radius
  // at either end, a straight line is left.
  const struct {
    double startRadius;
    double endRadius;
    double constant;
    int type;
    double radius;  // the arc side
    double radius2; // the other side
    int direction;
  } cases[] = {
      {200.0, 0.0, 1000.0, georoad_HorzExitSpiral, 200.0, 2e100, geodef_TurnRight},
      {0.0, 200.0, 1000.0, georoad_HorzEntrySpiral, 200.0, 2e100, geodef_TurnRight},
      {0.0, -300.0, 1000.0, georoad_HorzEntrySpiral, 300.0, 2e100, geodef_TurnLeft},
      {400.0, 200.0, 1000.0, georoad_HorzEntrySpiral, 200.0, 400.0, geodef_TurnRight},
      {200.0, 400.0, 1000.0, georoad_HorzExitSpiral, 200.0, 400.0, geodef_TurnRight},
      {-200.0, -200.0, 1000.0, georoad_HorzExitSpiral, 200.0, 200.0, geodef_TurnLeft},
      {200.0, 0.0, 0.0, georoad_HorzLine, 0.0, 0.0, 0},
      {0.0, 0.0, 1000.0, georoad_HorzLine, 0.0, 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.startRadius << " " << c.endRadius << " " << c.constant);
    Conversion run;
    auto* alignment = run.File(new CIEHorizontalAlignment());
    alignment->SetName(L"S");
    alignment->SetStaStart(0.0);
    alignment->AddSegment(Line(1000.0, 2000.0, 1000.0, 2100.0, 0.0));
    CIESpiral* spiral = Spiral(c.startRadius, c.endRadius, 50.0);
    spiral->SetData(CIESpiral::SPIRAL_CONSTANT, c.constant);
    spiral->SetAzToPrevEl();
    alignment->AddSegment(spiral);
    EXPECT_EQ(run.Run({5}), IER_OK);
    CGeoRoad* road = run.Road(L"S");
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->NumberHorizontalElements(), 2);
    EXPECT_EQ(road->NthHorizontalType(1), c.type);
    // The 50 m count in every case, even where the spiral has become a line.
    EXPECT_NEAR(road->EndStationHorizontal(), 150.0, 1e-6);
    EXPECT_NEAR(road->HorzElementStartAzimuth(1), M_PI / 2.0, 1e-9);
    double station = 0.0;
    double azimuth = 0.0;
    CGeoPoint start;
    // The element passed in has to be of the class that belongs to the type, hence one branch for
    // each kind. The line cases are covered by the checks above.
    if (c.type == georoad_HorzExitSpiral) {
      CGeoExitSpiral element;
      ASSERT_TRUE(road->GetNthHorizontal(1, c.type, station, start, azimuth, &element));
      EXPECT_DOUBLE_EQ(element.Radius(), c.radius);
      EXPECT_DOUBLE_EQ(element.Radius2(), c.radius2);
      EXPECT_EQ(element.Direction(), c.direction);
    } else if (c.type == georoad_HorzEntrySpiral) {
      CGeoEntrySpiral element;
      ASSERT_TRUE(road->GetNthHorizontal(1, c.type, station, start, azimuth, &element));
      EXPECT_DOUBLE_EQ(element.Radius(), c.radius);
      EXPECT_DOUBLE_EQ(element.Radius2(), c.radius2);
      EXPECT_EQ(element.Direction(), c.direction);
    }
  }
}

TEST(RoadConversion, ASpiralBetweenGivenPointsTakesTheAzimuthThatEndsOnItsEndPoint)
{
  // Where an exit spiral laid out from the curve's end along the curve's end azimuth ends.
  CGeoPoint curveEnd(800.0 + 200.0 * std::cos(kArcSweep), 2100.0 + 200.0 * std::sin(kArcSweep), 0.0);
  // The same radii, length and turn as the spiral under test, so its end point is one that spiral
  // can reach exactly. Radius and length fix the spiral's shape, which leaves the azimuth at the
  // start to decide where it ends.
  CGeoExitSpiral reference(curveEnd, M_PI / 2.0 + kArcSweep, geodef_TurnRight, 200.0, 60.0, 2e100);
  const double endN = reference.EndPt().Northing();
  const double endE = reference.EndPt().Easting();

  Conversion run;
  CIEHorizontalAlignment* alignment = run.File(MainAlignment());
  CIESpiral* spiral = Spiral(200.0, 0.0, 60.0);
  spiral->SetPosition(CIESpiral::SPIRAL_START_POINT, curveEnd.Northing(), curveEnd.Easting());
  spiral->SetPosition(CIESpiral::SPIRAL_END_POINT, endN, endE);
  // A wrong start direction: the end point decides.
  spiral->SetData(CIESpiral::SPIRAL_START_DIRECTION, 10.0);
  alignment->AddSegment(spiral);
  // Were the given direction of 10 degrees used, the start azimuth would be about 0.175 instead of
  // 2.071 and the end point would be missed.
  EXPECT_EQ(run.Run({5}), IER_OK);
  CGeoRoad* road = run.Road(L"Main");
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->NumberHorizontalElements(), 3);
  EXPECT_NEAR(road->HorzElementStartAzimuth(2), M_PI / 2.0 + kArcSweep, 1e-9);
  EXPECT_NEAR(road->EndPtHorizontal().Northing(), endN, 1e-6);
  EXPECT_NEAR(road->EndPtHorizontal().Easting(), endE, 1e-6);
}

TEST(RoadConversion, AnUnnamedAlignmentLeavesNoRoad)
{
  Conversion run;
  auto* unnamed = run.File(new CIEHorizontalAlignment());
  // The segment is valid, so the lacking name is what keeps the alignment out.
  unnamed->AddSegment(Line(1000.0, 2000.0, 1000.0, 2100.0, 0.0));
  EXPECT_EQ(run.Run({5}), IER_NO_OBJECTS);
  EXPECT_EQ(run.project.NumberOfAlignments(), 0);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"No horizontal alignments imported."});
}

TEST(RoadConversion, CrossSectionsBecomeTemplatesAppliedAtTheirStations)
{
  Conversion run;
  run.File(MainAlignment());
  run.File(Profile(L"Main", 100.0, 103.0));
  run.File(Sections(run.data, L"Main"));
  EXPECT_EQ(run.Run({5, 6, 7}), IER_OK);

  ASSERT_EQ(run.project.NumberOfAlignments(), 1);
  CGeoRoad* road = run.project.Alignment(0);
  // The road takes the name of its alignment, with the name of the cross-section set in brackets.
  EXPECT_EQ(road->Name(), CString(L"Main (Main)"));
  ASSERT_EQ(road->NumberTemplates(), 2);
  ASSERT_EQ(road->NumberTemplateApplications(), 2);
  // Each template is applied at its cross section's station on its side.
  const struct {
    const wchar_t* name;
    double station;
    // The templates are named after the set and numbered in order. The left one, "Main_L#2" in the
    // data, is "Main_R#2" in the road, so its side has to be read from the application and not
    // from the name.
    int side;
  } applications[] = {{L"Main_R#1", 1000.0, geodef_RightSide}, {L"Main_R#2", 1100.0, geodef_LeftSide}};
  for (const auto& a : applications) {
    const int side = a.side;
    const int i = road->GetFirstTemplateApplicationIndex(a.name, side);
    CString name;
    double station = 0.0;
    int appliedSide = 0;
    ASSERT_TRUE(road->GetNthTemplateApplication(i, name, station, appliedSide, nullptr)) << CStringA(a.name).GetString();
    EXPECT_EQ(name, CString(a.name));
    EXPECT_DOUBLE_EQ(station, a.station);
    EXPECT_EQ(appliedSide, a.side);
  }

  // Widths and heights are the changes from the segment before; the first height is taken from
  // the profile (100 at 1000, 101 at 1100); a step up or down keeps 1 mm of width. Codes: the
  // segment's own, else its index, written as the complement on the left side; a first segment on
  // the centre line is "CL".
  const struct {
    const wchar_t* name;
    std::vector<ElementSpec> elements;
  } cases[] = {
      {L"Main_R#1", {{23, L"CL", 0.001, 0.2}, {23, L"EOP", 3.5, -0.07}, {23, L"2", 0.5, -0.5}}},
      {L"Main_R#2", {{23, L"-1", 3.0, 0.2}, {23, L"-2", 0.001, -0.2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    const auto elements = Elements(*road, c.name);
    ASSERT_EQ(elements.size(), c.elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(elements[i].type, c.elements[i].type) << i;
      EXPECT_EQ(elements[i].code, c.elements[i].code) << i;
      EXPECT_NEAR(elements[i].width, c.elements[i].width, 1e-9) << i;
      EXPECT_NEAR(elements[i].height, c.elements[i].height, 1e-9) << i;
    }
  }
  EXPECT_EQ(run.callback.Lines(), (std::vector<std::string>{"1 horizontal alignment imported.",
                                                            "1 vertical alignment imported.",
                                                            "1 x-section set imported."}));
  EXPECT_TRUE(run.callback.Has(importmsg_Status, 46));
  EXPECT_TRUE(run.callback.Has(importmsg_Status, 38));
}

TEST(RoadConversion, ZoneSetsKeepTheirHeightsAndASecondSetGetsARoadOfItsOwn)
{
  Conversion run;
  run.File(MainAlignment());
  run.File(Profile(L"Main", 100.0, 103.0));
  run.File(Sections(run.data, L"Main"));
  // This set has the code "EOP" as well, which the dictionary holds by now, so Template falls back
  // on the filed one.
  run.File(Sections(run.data, L"Zone 2"));
  EXPECT_EQ(run.Run({5, 6, 7}), IER_OK);

  // The first road has templates already: the second set goes to a copy of its alignment.
  ASSERT_EQ(run.project.NumberOfAlignments(), 2);
  CGeoRoad* second = run.project.Alignment(1);
  EXPECT_EQ(run.project.Alignment(0)->Name(), CString(L"Main (Main)"));
  EXPECT_EQ(second->Name(), CString(L"Main (Zone 2)"));
  // The copy brings the profile along with the horizontal elements.
  EXPECT_EQ(second->NumberHorizontalElements(), 2);
  EXPECT_EQ(second->NumberVerticalElements(), 2);
  const auto elements = Elements(*second, L"Zone 2_R#1");
  ASSERT_FALSE(elements.empty());
  // Not relative to the profile: the first height is the elevation itself.
  EXPECT_NEAR(elements[0].height, 100.2, 1e-9);
  EXPECT_EQ(run.callback.Lines().back(), "2 x-section sets imported.");
}

TEST(RoadConversion, AlignmentsOfTheDatasetBecomeRoadsAndIrregularLinesOfTheFirstRoad)
{
  Conversion run;
  auto* horizontal = MainAlignment(L"R1 plan");
  auto* profile = Profile(L"R1 profile", 100.0, 103.0);
  auto* sections = Sections(run.data, L"R1 sections");
  run.File(horizontal);
  run.File(profile);
  run.File(sections);
  auto* road = new CIEAlignment();
  road->SetName(L"R1");
  road->SetStnInterval(20.0);
  // The alignment refers to the same parts that are filed in the dictionary. Their names differ
  // from "R1", so the road can't get its name from one of them.
  road->SetAlignmentPart(horizontal);
  road->SetAlignmentPart(profile);
  road->SetAlignmentPart(sections);
  run.Dataset().Add(road);

  // A kerb as an irregular line: two lines, heights from the long sections in order.
  auto* kerbPlan = run.File(new CIEHorizontalAlignment());
  kerbPlan->SetName(L"kerb plan");
  kerbPlan->AddSegment(Line(1001.0, 2000.0, 1001.0, 2050.0, 0.0));
  kerbPlan->AddSegment(Line(1001.0, 2050.0, 1001.0, 2100.0, 0.0));
  auto* kerbProfile = run.File(new CIEVerticalAlignment());
  kerbProfile->SetName(L"kerb profile");
  // The points have no stations. The heights go to the vertices in order, which works out because
  // two joined lines have three vertices.
  for (double h : {100.1, 100.2, 100.3}) {
    auto* point = new CIELongSection(CIELongSection::LS_OTHER);
    point->SetData(CIELongSection::LS_ELEVATION, h);
    kerbProfile->AddLongSection(point);
  }
  auto* kerb = new CIEAlignment();
  // The mark "IrregularLines" behind a road's name makes this alignment a feature line of a road
  // instead of a road.
  kerb->SetName(L"R1 IrregularLines kerb");
  kerb->SetAlignmentPart(kerbPlan);
  kerb->SetAlignmentPart(kerbProfile);
  run.Dataset().Add(kerb);

  // Just the dataset's alignments are converted. The two horizontal alignments in the dictionary
  // don't become roads of their own, so the project ends with one.
  EXPECT_EQ(run.Run({8}), IER_OK);
  ASSERT_EQ(run.project.NumberOfAlignments(), 1);
  CGeoRoad* made = run.Road(L"R1");
  ASSERT_NE(made, nullptr);
  EXPECT_DOUBLE_EQ(made->StationInterval(), 20.0);
  EXPECT_EQ(made->NumberHorizontalElements(), 2);
  // 1000 + 100 for the line + 100 for the curve.
  EXPECT_NEAR(made->EndStationHorizontal(), 1200.0, 1e-6);
  EXPECT_EQ(made->NumberVerticalElements(), 2);
  EXPECT_EQ(made->NumberTemplateApplications(), 2);
  ASSERT_EQ(made->NumberFeatureLines(), 1);
  CString name;
  CGeoPolyLine line;
  ASSERT_TRUE(made->GetNthFeatureLine(0, name, line));
  EXPECT_EQ(name, CString(L"R1 IrregularLines kerb"));
  ASSERT_EQ(line.GetSize(), 3);
  const double east[] = {2000.0, 2050.0, 2100.0};
  const double height[] = {100.1, 100.2, 100.3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(line[i].Northing(), 1001.0, 1e-9) << i;
    EXPECT_NEAR(line[i].Easting(), east[i], 1e-9) << i;
    EXPECT_NEAR(line[i].Elevation(), height[i], 1e-9) << i;
  }
  // The kerb is not counted as a road.
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 road imported."});
  EXPECT_TRUE(run.callback.Has(importmsg_Status, 38));
}

TEST(RoadConversion, IrregularLinesAloneAreASuccessfulImport)
{
  Conversion run;
  CGeoRoad* existing = georoad_CreateGeoRoad();
  existing->SetName(L"Existing");
  // The project is handed the road here; the test keeps the pointer to look at it after the run
  // and doesn't delete it.
  run.project.AddAlignment(existing, 0xFFFF, 0x100, 0, 0);
  auto* plan = run.File(new CIEHorizontalAlignment());
  plan->SetName(L"plan");
  plan->AddSegment(Line(1001.0, 2000.0, 1001.0, 2050.0, 0.0));
  auto* kerb = new CIEAlignment();
  kerb->SetName(L"Existing IrregularLines");
  kerb->SetAlignmentPart(plan);
  run.Dataset().Add(kerb);
  // A name that starts with the mark is a road of its own.
  auto* other = new CIEAlignment();
  other->SetName(L"IrregularLines");
  run.Dataset().Add(other);

  EXPECT_EQ(run.Run({8}), IER_OK);
  EXPECT_EQ(existing->NumberFeatureLines(), 1);
  // The existing road and the one called "IrregularLines", which is made although it has no parts.
  // The message counts just the new one.
  EXPECT_EQ(run.project.NumberOfAlignments(), 2);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"1 road imported."});

  // The same name, but without a road next to it and without any part. The feature line is still
  // added and the result is still a success; no message line is written, not even one that says
  // nothing was imported.
  Conversion alone;
  CGeoRoad* named = georoad_CreateGeoRoad();
  named->SetName(L"Existing");
  alone.project.AddAlignment(named, 0xFFFF, 0x100, 0, 0);
  auto* line = new CIEAlignment();
  line->SetName(L"Existing IrregularLines");
  alone.Dataset().Add(line);
  EXPECT_EQ(alone.Run({8}), IER_OK);
  EXPECT_EQ(named->NumberFeatureLines(), 1);
  EXPECT_TRUE(alone.callback.Lines().empty());
}

TEST(RoadConversion, ARoadTargetTakesOneAlignmentAndItsCrossSections)
{
  Conversion run;
  run.File(MainAlignment());
  // A single road can hold one alignment. The second one must be left out, without an error and
  // without being counted.
  run.File(MainAlignment(L"Second"));
  run.File(Sections(run.data, L"Main"));
  CGeoRoad target;
  EXPECT_EQ(run.Run({5, 7}, &target), IER_OK);
  EXPECT_EQ(target.NumberHorizontalElements(), 2);
  // 1000 + 100 + 100: the elements of "Second" are not appended.
  EXPECT_NEAR(target.EndStationHorizontal(), 1200.0, 1e-6);
  EXPECT_EQ(target.Name(), CString(L"Main (Main)"));
  EXPECT_EQ(target.NumberTemplateApplications(), 2);
  // The project of the run stays empty because the provider was given the road in its place.
  EXPECT_EQ(run.project.NumberOfAlignments(), 0);
  EXPECT_EQ(run.callback.Lines(),
            (std::vector<std::string>{"1 horizontal alignment imported.", "1 x-section set imported."}));
}

TEST(RoadConversion, AFailingStepStopsTheLaterStepsAndSetsTheResult)
{
  // Without a target the horizontal alignments fail: the profiles and roads do not run.
  Conversion run;
  run.File(MainAlignment());
  run.File(Profile(L"Main", 100.0, 103.0));
  auto* road = new CIEAlignment();
  road->SetName(L"R");
  run.Dataset().Add(road);
  // Three kinds are asked for, but the first one fails, so one error line is all that is written.
  // Status 45, which belongs to the vertical alignments, must not be sent.
  EXPECT_EQ(run.Run({5, 6, 8}, nullptr, true), IER_NO_TARGET);
  EXPECT_EQ(run.callback.Lines(), std::vector<std::string>{"Import horizontal alignments : Error !"});
  EXPECT_TRUE(run.callback.Has(importmsg_ErrorLine, 0));
  EXPECT_FALSE(run.callback.Has(importmsg_Status, 45));
  EXPECT_EQ(CSOProvider::FinalMessageCode(IER_NO_TARGET), 35u);

  // Nothing to convert in one kind does not stop the next.
  Conversion empty;
  empty.File(Profile(L"Main", 100.0, 103.0));
  // Having no horizontal alignments is reported, but doesn't end the run. The vertical alignments
  // then start and fail themselves, as the project has no road that could take the profile.
  EXPECT_EQ(empty.Run({5, 6}), IER_NO_TARGET);
  EXPECT_EQ(empty.callback.Lines(), (std::vector<std::string>{"No horizontal alignments imported.",
                                                              "Import vertical alignments : Error !"}));
}

TEST(RoadConversion, ACancelDuringTheAlignmentsLeavesTheRestAtTheNextLook)
{
  // Cancels the provider when the horizontal alignments start.
  struct CancellingCallback : RecordingCallback {
    // Set after the provider is built, since the provider needs the callback first. While it is
    // null, messages are just recorded.
    CSOProvider* provider = nullptr;
    void Invoke(const ImportMessage& message) override
    {
      RecordingCallback::Invoke(message);
      if (provider && message.flags == importmsg_Status && message.code == 44) {
        // The pointer is cleared before the call, so the cancel is asked for once, even if another
        // message comes in during Cancel.
        CSOProvider* once = provider;
        provider = nullptr;
        once->Cancel();
      }
    }
  };
  Conversion run;
  // More alignments than are converted between two looks at the cancel flag, so 15 of the 25 are
  // left over.
  for (int i = 0; i < 25; ++i)
    run.File(MainAlignment(CString(L"A") + CString(std::to_wstring(i).c_str())));
  run.File(Profile(L"P", 100.0, 103.0));
  // Run isn't used here: it builds its own provider, and the callback has to know the provider
  // before Convert starts.
  run.definitions.m_Settings.RemoveAllDataTypes();
  run.definitions.m_Settings.AddDataType(IE_DATA_HORIZONTAL_ALIGNMENTS);
  run.definitions.m_Settings.AddDataType(IE_DATA_VERTICAL_ALIGNMENTS);
  CancellingCallback callback;
  CSOProvider provider(&run.project, &run.options, &run.definitions, nullptr, &callback);
  callback.provider = &provider;
  const EIEResult result = provider.Convert(run.data);
  // The cancel is seen after the 10th alignment; the profiles do not start.
  EXPECT_EQ(static_cast<int>(result), 0);
  EXPECT_EQ(run.project.NumberOfAlignments(), 10);
  EXPECT_TRUE(callback.Has(importmsg_Status, 38));
  EXPECT_FALSE(callback.Has(importmsg_Status, 45));
  // A cancelled step writes no count, although ten roads were made and stay in the project.
  EXPECT_TRUE(callback.Lines().empty());
}

TEST(RoadConversion, RoadsTheProjectHeldBeforeKeepTheirProfileAndTemplates)
{
  Conversion run;
  // An empty road, first in the project, so anything the import wrongly gives to the first road
  // would show on it.
  CGeoRoad* existing = georoad_CreateGeoRoad();
  existing->SetName(L"Existing");
  run.project.AddAlignment(existing, 0xFFFF, 0x100, 0, 0);
  run.File(MainAlignment());
  run.File(Profile(L"Main profile", 100.0, 103.0));
  run.File(Sections(run.data, L"Main"));
  EXPECT_EQ(run.Run({5, 6, 7}), IER_OK);
  // The profile and the cross sections go to the road this import made, not to the first road.
  EXPECT_EQ(existing->Name(), CString(L"Existing"));
  EXPECT_EQ(existing->NumberVerticalElements(), 0);
  EXPECT_EQ(existing->NumberTemplates(), 0);
  ASSERT_EQ(run.project.NumberOfAlignments(), 2);
  CGeoRoad* made = run.project.Alignment(1);
  // The profile's name differs from the alignment's and is joined to it with an underscore. Where
  // both are called "Main", the name appears once, as in "Main (Main)".
  EXPECT_EQ(made->Name(), CString(L"Main_Main profile (Main)"));
  EXPECT_EQ(made->NumberVerticalElements(), 2);
  EXPECT_EQ(made->NumberTemplateApplications(), 2);
}

TEST(RoadConversion, ALineRunsBetweenItsPointsOrByDirectionAndLength)
{
  // In the first case the points win over a direction of 45 and a length of 1. Without points the
  // line runs from the end of the one before: 100 m at azimuth 0 leads to (1100, 2100), and a
  // length of -100 gives the same. A line that continues ignores its direction of 0 and keeps
  // heading east, to (1000, 2200). A station of 0 on the first line counts as given and wins over
  // the alignment's 500; an undefined one doesn't.
  const struct {
    const char* what;
    bool points;
    double direction;
    double length;
    bool continues;
    double station; // of the first line
    double startStation;
    double endN;
    double endE;
  } cases[] = {
      // The second line: from (1000, 2100) to (1100, 2100), heading north.
      {"its own points", true, 45.0, 1.0, false, 0.0, 0.0, 1100.0, 2100.0},
      {"direction and length, a negative length by its size", false, 0.0, -100.0, false, 0.0, 0.0, 1100.0, 2100.0},
      {"continuing the element before", false, 0.0, 100.0, true, 0.0, 0.0, 1000.0, 2200.0},
      {"no station of its own: the alignment's", true, 0.0, 0.0, false, IECoords::kUndefined, 500.0, 1100.0,
       2100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Conversion run;
    auto* alignment = run.File(new CIEHorizontalAlignment());
    alignment->SetName(L"L");
    alignment->SetStaStart(500.0);
    alignment->AddSegment(Line(1000.0, 2000.0, 1000.0, 2100.0, c.station));
    CIELine2D* second = Line(1000.0, 2100.0, 1100.0, 2100.0, 100.0);
    // As with curves, points at (0, 0) count as not given.
    if (!c.points) {
      second->SetPosition(CIELine2D::LINE_START_POINT, 0.0, 0.0);
      second->SetPosition(CIELine2D::LINE_END_POINT, 0.0, 0.0);
    }
    second->SetData(CIELine2D::LINE_DIRECTION, c.direction);
    second->SetData(CIELine2D::LINE_LENGTH, c.length);
    if (c.continues)
      second->SetAzToPrevEl();
    alignment->AddSegment(second);
    EXPECT_EQ(run.Run({5}), IER_OK);
    CGeoRoad* road = run.Road(L"L");
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->NumberHorizontalElements(), 2);
    EXPECT_NEAR(road->StartStationHorizontal(), c.startStation, 1e-9);
    // Both lines are 100 m long, so the road ends at 200, or at 700 where it starts at the
    // alignment's 500.
    EXPECT_NEAR(road->EndStationHorizontal(), c.startStation + 200.0, 1e-6);
    EXPECT_NEAR(road->EndPtHorizontal().Northing(), c.endN, 1e-6);
    EXPECT_NEAR(road->EndPtHorizontal().Easting(), c.endE, 1e-6);
  }
}
