#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"
#include "platform/brastel/Brastel.h"
#include "ravenda/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace dxftest;

namespace {

int Width(const CIEObject* object)
{
  int width = -1;
  const auto* p = object ? dynamic_cast<const CIEDrawLineProperties*>(object->GetDrawProperties()) : nullptr;
  if (p)
    p->GetWidth(width);
  return width;
}

const std::vector<std::string> kLayerTable = {
    "0|SECTION", "2|TABLES", "0|TABLE", "2|LAYER", "70|3",
    "0|LAYER",   "2|Road",   "70|0",    "62|3",    "6|DASHED",
    "0|LAYER",   "2|PNTNO",  "70|0",    "62|1",    "0|LAYER",
    "2|Off",     "62|-7",    "0|ENDTAB", "0|ENDSEC"};

} // namespace

TEST(DXFImporter, FilesWithoutSectionsOrThatDoNotOpenFail)
{
  struct Case {
    const char* name;
    std::string bytes;
    EIEResult result;
  };
  const std::vector<Case> cases = {
      {"empty", "", IER_INCORRECT_FORMAT},
      {"no section", Dxf({"0|LINE", "10|1", "0|EOF"}), IER_INCORRECT_FORMAT},
      {"garbage", "\x01\x02 not a drawing\n\n\n", IER_INCORRECT_FORMAT},
      {"cut inside the section name", "0\nSECTION\n2\n", IER_INCORRECT_FORMAT},
      {"unreadable group inside", Dxf({"0|SECTION", "2|ENTITIES"}) + std::string(5000, 'x') + "\n1\n", IER_INCORRECT_FORMAT},
      {"section but no EOF", Dxf({"0|SECTION", "2|ENTITIES", "0|LINE", "10|1"}), IER_OK},
      {"binary sentinel only", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), IER_INCORRECT_FORMAT},
  };
  for (const Case& c : cases) {
    DxfRun run(c.bytes);
    EXPECT_EQ(run.result, c.result) << c.name;
  }
  CIEData data{TIESettings()};
  EXPECT_EQ(IImporter::ImportInTheSameThread(&data, L"/no/such/file.dxf", IMPORT_DXF, &MakeImporter,
                                             IImporter::Text()),
            IER_FILE_OPEN_FAILED);
  EXPECT_EQ(data.GetNumberOfDatasets(), 0);
}

TEST(DXFImporter, TheHeaderUnitFeetSetsUsSurveyFeet)
{
  for (const auto& [value, expected] : std::vector<std::pair<std::string, EDIST_UNITS>>{
           {"2", DIST_US_FEET}, {"6", DIST_METERS}, {"0", DIST_INT_FEET}}) {
    DxfRun run(Dxf({"0|SECTION", "2|HEADER", "9|$INSUNITS", "70|" + value, "0|ENDSEC", "0|EOF"}), DIST_INT_FEET);
    EXPECT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.data.GetJobInfo().GetDistUnits(), expected) << value;
    EXPECT_EQ(run.Dataset().GetName(), CString(L"Import dataset"));
  }
}

// A drawing in inches, millimetres or centimetres comes in metres (the job unit has no such
// units, so it says metres); metres and feet keep their own job unit.
TEST(DXFImporter, HeaderUnitsOfInchesMillimetresAndCentimetresScaleTheDrawingToMetres)
{
  const struct {
    const char* value;
    EDIST_UNITS unit;
    double meters; // per drawing unit
  } cases[] = {
      {"1", DIST_METERS, 0.0254},
      {"4", DIST_METERS, 0.001},
      {"5", DIST_METERS, 0.01},
      {"6", DIST_METERS, 1.0},
      {"2", DIST_US_FEET, 1200.0 / 3937.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const double f = c.meters;
    DxfRun run(Entities({"0|POINT", "10|1000", "20|2000", "30|300", "0|CIRCLE", "10|0", "20|0", "40|250"},
                        {"0|SECTION", "2|HEADER", "9|$INSUNITS", std::string("70|") + c.value, "0|ENDSEC"}),
               DIST_INT_FEET);
    ASSERT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.data.GetJobInfo().GetDistUnits(), c.unit);
    const auto* point = run.At<CIEDesignPoint>(0);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetStation().x, 2000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point->GetStation().y, 1000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point->GetStation().z, 300.0 * f, 1e-12 * f);
    const auto* circle = run.At<CIEArc>(1);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetData(CIEArc::ARC_RADIUS), 250.0 * f, 1e-12 * f);
  }
}

// The other lengths a drawing may give as its unit come in metres too, and US survey feet as the
// job's US feet; a unit beyond any site (gigametres and up) and one not in the list stay as read.
TEST(DXFImporter, HeaderUnitsOfOtherLengthsScaleTheDrawingToMetres)
{
  const struct {
    const char* value;
    EDIST_UNITS unit;
    double meters; // per drawing unit
  } cases[] = {
      {"3", DIST_METERS, 1609.344},            // miles
      {"7", DIST_METERS, 1000.0},              // kilometres
      {"8", DIST_METERS, 2.54e-8},             // microinches
      {"9", DIST_METERS, 2.54e-5},             // mils
      {"10", DIST_METERS, 0.9144},             // yards
      {"11", DIST_METERS, 1e-10},              // angstroms
      {"12", DIST_METERS, 1e-9},               // nanometres
      {"13", DIST_METERS, 1e-6},               // microns
      {"14", DIST_METERS, 0.1},                // decimetres
      {"15", DIST_METERS, 10.0},               // decametres
      {"16", DIST_METERS, 100.0},              // hectometres
      {"17", DIST_METERS, 1.0},                // gigametres
      {"20", DIST_METERS, 1.0},                // parsecs
      {"21", DIST_US_FEET, 1200.0 / 3937.0},   // US survey feet
      {"22", DIST_METERS, 100.0 / 3937.0},     // US survey inches
      {"23", DIST_METERS, 3600.0 / 3937.0},    // US survey yards
      {"24", DIST_METERS, 6336000.0 / 3937.0}, // US survey miles
      {"99", DIST_METERS, 1.0},                // no such unit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const double f = c.meters;
    DxfRun run(Entities({"0|POINT", "10|1000", "20|2000", "30|300", "0|LINE", "10|1", "20|2", "30|3", "11|4",
                         "21|5", "31|6", "0|CIRCLE", "10|0", "20|0", "40|250"},
                        {"0|SECTION", "2|HEADER", "9|$INSUNITS", std::string("70|") + c.value, "0|ENDSEC"}),
               DIST_INT_FEET);
    ASSERT_EQ(run.result, IER_OK);
    EXPECT_EQ(run.data.GetJobInfo().GetDistUnits(), c.unit);
    const auto* point = run.At<CIEDesignPoint>(0);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetStation().x, 2000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point->GetStation().y, 1000.0 * f, 1e-12 * f);
    EXPECT_NEAR(point->GetStation().z, 300.0 * f, 1e-12 * f);
    const auto* line = run.At<CIEPolyLine>(1);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_NEAR(line->GetStation(1).x, 5.0 * f, 1e-12 * f);
    EXPECT_NEAR(line->GetStation(1).y, 4.0 * f, 1e-12 * f);
    EXPECT_NEAR(line->GetStation(1).z, 6.0 * f, 1e-12 * f);
    const auto* circle = run.At<CIEArc>(2);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetData(CIEArc::ARC_RADIUS), 250.0 * f, 1e-12 * f);
  }
}

TEST(DXFImporter, LayerTableEntriesBecomeLayers)
{
  DxfRun run(Dxf(kLayerTable) + Dxf({"0|EOF"}));
  ASSERT_EQ(run.result, IER_OK);
  CIEDrawDictionary* layers = run.data.GetIEDrawDictionary();
  ASSERT_EQ(layers->GetNumberOfLayers(), 2); // PNTNO is a point label layer
  const CIEAutoCADUtils utils;
  const CIELayer* road = layers->FindLayer(L"Road");
  ASSERT_NE(road, nullptr);
  EXPECT_TRUE(road->IsActive());
  EXPECT_TRUE(road->IsPlot());
  const auto* line = dynamic_cast<const CIEDrawLineProperties*>(road->GetDrawProperties(IIEDrawProperties::DRAW_LINE));
  ASSERT_NE(line, nullptr);
  DWORD colour = 0;
  EXPECT_TRUE(line->GetColor(colour));
  EXPECT_EQ(colour, utils.Convert256ToRGB(3));
  CIEDrawLineProperties::EDashStyleType dash;
  EXPECT_TRUE(line->GetDashStyle(dash));
  EXPECT_EQ(dash, utils.ConvertCustomLineTypeToPredefined(L"DASHED"));
  EXPECT_NE(road->GetDrawProperties(IIEDrawProperties::DRAW_POINT), nullptr);
  const CIELayer* off = layers->FindLayer(L"Off");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->IsActive()); // negative colour
  EXPECT_FALSE(off->IsPlot());   // no group 70
  off->GetDrawProperties(IIEDrawProperties::DRAW_LINE)->GetColor(colour);
  EXPECT_EQ(colour, utils.Convert256ToRGB(7));
}

TEST(DXFImporter, EntitiesBecomeInterchangeObjects)
{
  DxfRun run(Entities({"0|POINT", "8|Road", "10|100", "20|200", "30|5", "0|LINE", "10|1", "20|2", "30|3", "11|4",
                       "21|5", "31|6", "0|CIRCLE", "10|10", "20|20", "40|2.5", "50|30", "0|ARC", "10|1", "20|2",
                       "40|3", "50|10", "51|80", "60|1", "0|TEXT", "10|1", "20|1", "1|label", "0|MTEXT", "10|1",
                       "20|1", "1|words", "0|DIMENSION", "10|5"},
                      kLayerTable));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Objects(), 4); // texts and dimensions are passed over
  const auto* point = run.At<CIEDesignPoint>(0);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetStation().x, 200.0); // north from Y
  EXPECT_EQ(point->GetStation().y, 100.0);
  EXPECT_EQ(point->GetStation().z, 5.0);
  EXPECT_EQ(point->GetLayer(), run.data.GetIEDrawDictionary()->FindLayer(L"Road"));
  const auto* line = run.At<CIEPolyLine>(1);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->GetNumberOfStations(), 2);
  EXPECT_EQ(line->GetStation(1).x, 5.0);
  EXPECT_EQ(line->GetStation(1).y, 4.0);
  EXPECT_EQ(line->GetStation(1).z, 6.0);
  EXPECT_EQ(Width(line), 1); // no layer: width 1
  const auto* circle = run.At<CIEArc>(2);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetData(CIEArc::ARC_RADIUS), 2.5);
  EXPECT_EQ(circle->GetData(CIEArc::ARC_START_ANGLE), 0.0);
  const auto* arc = run.At<CIEArc>(3); // invisible arcs are imported
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetData(CIEArc::ARC_START_ANGLE), 10.0);
  EXPECT_EQ(arc->GetData(CIEArc::ARC_END_ANGLE), 80.0);
  EXPECT_EQ(arc->GetStation().x, 2.0);
}

TEST(DXFImporter, LinesAndPointsStayWhereTheyAreWhateverTheirExtrusion)
{
  // A line's ends and a point are world coordinates; the extrusion only gives the direction of
  // their thickness, so a point or line with one facing down or sideways is not mirrored.
  const std::vector<std::vector<std::string>> extrusions = {
      {"210|0", "220|0", "230|1"}, {"210|0", "220|0", "230|-1"}, {"210|1", "220|0", "230|0"}};
  for (const auto& extrusion : extrusions) {
    SCOPED_TRACE(extrusion[0] + " " + extrusion[2]);
    std::vector<std::string> entities = {"0|LINE", "10|1", "20|2", "30|3", "11|4", "21|5", "31|6"};
    entities.insert(entities.end(), extrusion.begin(), extrusion.end());
    entities.insert(entities.end(), {"0|POINT", "10|100", "20|200", "30|5"});
    entities.insert(entities.end(), extrusion.begin(), extrusion.end());
    DxfRun run(Entities(entities));
    ASSERT_EQ(run.Objects(), 2);
    const auto* line = run.At<CIEPolyLine>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_EQ(line->GetStation(0).x, 2.0);
    EXPECT_EQ(line->GetStation(0).y, 1.0);
    EXPECT_EQ(line->GetStation(0).z, 3.0);
    EXPECT_EQ(line->GetStation(1).x, 5.0);
    EXPECT_EQ(line->GetStation(1).y, 4.0);
    EXPECT_EQ(line->GetStation(1).z, 6.0);
    const auto* point = run.At<CIEDesignPoint>(1);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetStation().x, 200.0);
    EXPECT_EQ(point->GetStation().y, 100.0);
    EXPECT_EQ(point->GetStation().z, 5.0);
  }
}

TEST(DXFImporter, WidthsAndSkippedEntities)
{
  struct Case {
    const char* name;
    std::vector<std::string> entity;
    int objects;
    int width;
  };
  const std::vector<Case> cases = {
      {"ARC in paper space", {"0|ARC", "10|1", "40|1", "67|1"}, 0, 0},
      {"LINE 43 = 7.5", {"0|LINE", "43|7.5"}, 1, 5},
      {"LINE 43 = 2.9", {"0|LINE", "43|2.9"}, 1, 2},
      {"LINE 43 = nan: no width, 1", {"0|LINE", "43|nan"}, 1, 1},
      {"ARC 41 = 0.35", {"0|ARC", "40|1", "41|0.35"}, 1, 3},
      {"ARC 41 = 1e300: beyond the widths, 1", {"0|ARC", "40|1", "41|1e300"}, 1, 1},
      {"invisible LINE", {"0|LINE", "60|1"}, 0, 0},
      {"invisible POINT", {"0|POINT", "60|1"}, 1, -1},
      {"line weight 50", {"0|LINE", "370|50"}, 1, 2},
      {"LWPOLYLINE widths 2.5 and 4", {"0|LWPOLYLINE", "40|2.5", "41|4", "10|0", "20|0", "10|1", "20|1"}, 1, 2},
      {"POLYLINE in paper space", {"0|POLYLINE", "67|1", "0|VERTEX", "10|1", "0|SEQEND"}, 0, 0},
      {"3DFACE invisible", {"0|3DFACE", "60|1"}, 0, 0},
  };
  for (const Case& c : cases) {
    DxfRun run(Entities(c.entity));
    ASSERT_EQ(run.result, IER_OK) << c.name;
    ASSERT_EQ(run.Objects(), c.objects) << c.name;
    if (c.objects) {
      EXPECT_EQ(Width(run.Dataset().GetObjectAt(0)), c.width) << c.name;
    }
  }
}

TEST(DXFImporter, LightWeightPolylines)
{
  struct Case {
    const char* name;
    std::vector<std::string> entity;
    bool closed;
    std::vector<std::array<double, 4>> stations; // north, east, z, bulge
  };
  const std::vector<Case> cases = {
      {"70 before the vertices closes",
       {"0|LWPOLYLINE", "70|1", "38|2", "10|1", "20|2", "42|0.5", "10|3", "20|4"},
       true,
       {{2, 1, 2, 0.5}, {4, 3, 2, 0}}},
      {"70 after the first vertex stays open", {"0|LWPOLYLINE", "10|1", "20|2", "70|1", "10|3", "20|4"}, false,
       {{2, 1, 0, 0}, {4, 3, 0, 0}}},
      {"equal consecutive vertices are one station",
       {"0|LWPOLYLINE", "10|1", "20|2", "10|1", "20|2", "10|3", "20|4"},
       false,
       {{2, 1, 0, 0}, {4, 3, 0, 0}}},
      {"extrusion 0,0,-1 mirrors and negates bulges",
       {"0|LWPOLYLINE", "38|3", "10|1", "20|2", "42|0.25", "10|3", "20|4", "210|0", "220|0", "230|-1"},
       false,
       {{2, -1, -3, -0.25}, {4, -3, -3, 0}}},
      {"a merged vertex without a bulge of its own resets the bulge",
       {"0|LWPOLYLINE", "10|1", "20|2", "42|0.5", "10|1", "20|2", "10|3", "20|4"},
       false,
       {{2, 1, 0, 0}, {4, 3, 0, 0}}},
  };
  for (const Case& c : cases) {
    DxfRun run(Entities(c.entity));
    ASSERT_EQ(run.Objects(), 1) << c.name;
    const auto* line = run.At<CIEPolyLine>(0);
    ASSERT_NE(line, nullptr) << c.name;
    EXPECT_EQ(line->IsClosed(), c.closed) << c.name;
    ASSERT_EQ(line->GetNumberOfStations(), static_cast<int>(c.stations.size())) << c.name;
    for (std::size_t i = 0; i < c.stations.size(); ++i) {
      const CIEStation& s = line->GetStation(static_cast<int>(i));
      EXPECT_NEAR(s.x, c.stations[i][0], 1e-12) << c.name << " " << i;
      EXPECT_NEAR(s.y, c.stations[i][1], 1e-12) << c.name << " " << i;
      EXPECT_NEAR(s.z, c.stations[i][2], 1e-12) << c.name << " " << i;
      EXPECT_EQ(s.GetBulge(), c.stations[i][3]) << c.name << " " << i;
    }
  }
  DxfRun none(Entities({"0|LWPOLYLINE", "70|1", "0|POINT"}));
  EXPECT_EQ(none.Objects(), 1); // no vertex: nothing made
}

TEST(DXFImporter, ArcsTakeTheirPlanAnglesFromTheirExtrusion)
{
  // An arc about (10, 20) of radius 5 from 10 to 80 degrees in its own plane. Facing down, that
  // plane is the plan mirrored east to west: the arc lies north-west of its centre at (-10, 20),
  // from 100 to 170 degrees anticlockwise from east.
  struct Case {
    const char* name;
    std::vector<std::string> extrusion;
    double north, east, start, end;
  };
  const std::vector<Case> cases = {
      {"no extrusion", {}, 20, 10, 10, 80},
      {"extrusion 0,0,1", {"210|0", "220|0", "230|1"}, 20, 10, 10, 80},
      {"extrusion 0,0,-1", {"210|0", "220|0", "230|-1"}, 20, -10, 100, 170},
  };
  for (const Case& c : cases) {
    std::vector<std::string> entity = {"0|ARC", "10|10", "20|20", "40|5", "50|10", "51|80"};
    entity.insert(entity.end(), c.extrusion.begin(), c.extrusion.end());
    DxfRun run(Entities(entity));
    ASSERT_EQ(run.Objects(), 1) << c.name;
    const auto* arc = run.At<CIEArc>(0);
    ASSERT_NE(arc, nullptr) << c.name;
    EXPECT_NEAR(arc->GetStation().x, c.north, 1e-12) << c.name;
    EXPECT_NEAR(arc->GetStation().y, c.east, 1e-12) << c.name;
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_START_ANGLE), c.start, 1e-9) << c.name;
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_END_ANGLE), c.end, 1e-9) << c.name;
  }
}

TEST(DXFImporter, PolylinesWithVertices)
{
  DxfRun run(Entities({"0|POLYLINE", "66|1", "0|VERTEX", "10|0", "20|0", "30|1", "42|0.5", "0|VERTEX", "10|5", "20|0",
                       "30|1", "0|VERTEX", "10|9", "20|9", "70|16", "0|VERTEX", "10|5", "20|5", "30|1", "67|1",
                       "0|VERTEX", "10|0", "20|0", "30|1", "0|SEQEND", "0|POLYLINE", "70|1", "0|VERTEX", "10|1",
                       "20|1", "0|LINE"}));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Objects(), 3);
  const auto* first = run.At<CIEPolyLine>(0);
  ASSERT_NE(first, nullptr);
  // The spline frame point and the paper-space vertex are dropped; the last vertex equals the first.
  ASSERT_EQ(first->GetNumberOfStations(), 3);
  EXPECT_TRUE(first->IsClosed());
  EXPECT_EQ(first->GetStation(0).GetBulge(), 0.5);
  EXPECT_EQ(first->GetStation(1).GetBulge(), 0.0);
  const auto* second = run.At<CIEPolyLine>(1);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsClosed());
  EXPECT_EQ(second->GetNumberOfStations(), 1); // ended by the LINE without SEQEND
  EXPECT_NE(run.At<CIEPolyLine>(2), nullptr);
}

TEST(DXFImporter, PolylinesWithVerticesTakeTheirHeightFromTheirElevation)
{
  // A 2D polyline keeps its height in its own group 30; its vertices give only 10 and 20, or a
  // 30 of 0. Each comes in at the polyline's height, as a light-weight polyline's vertices come in
  // at its group 38, and in a plane facing down that height is below the plan as well.
  struct Case {
    const char* name;
    std::vector<std::string> entity;
    std::vector<std::array<double, 3>> stations; // north, east, z
  };
  const std::vector<Case> cases = {
      {"vertices without 30",
       {"0|POLYLINE", "66|1", "10|0", "20|0", "30|7.5", "0|VERTEX", "10|1", "20|2", "0|VERTEX", "10|3",
        "20|4", "0|SEQEND"},
       {{2, 1, 7.5}, {4, 3, 7.5}}},
      {"vertices with 30 of 0",
       {"0|POLYLINE", "66|1", "70|1", "30|7.5", "0|VERTEX", "10|1", "20|2", "30|0", "0|VERTEX", "10|3",
        "20|4", "30|0", "0|SEQEND"},
       {{2, 1, 7.5}, {4, 3, 7.5}}},
      {"a plane facing down",
       {"0|POLYLINE", "66|1", "30|7.5", "210|0", "220|0", "230|-1", "0|VERTEX", "10|1", "20|2", "0|VERTEX",
        "10|3", "20|4", "0|SEQEND"},
       {{2, -1, -7.5}, {4, -3, -7.5}}},
      {"the same as a light-weight polyline",
       {"0|LWPOLYLINE", "38|7.5", "10|1", "20|2", "10|3", "20|4"},
       {{2, 1, 7.5}, {4, 3, 7.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxfRun run(Entities(c.entity));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 1);
    const auto* line = run.At<CIEPolyLine>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), static_cast<int>(c.stations.size()));
    for (std::size_t i = 0; i < c.stations.size(); ++i) {
      const CIEStation& s = line->GetStation(static_cast<int>(i));
      EXPECT_NEAR(s.x, c.stations[i][0], 1e-12) << i;
      EXPECT_NEAR(s.y, c.stations[i][1], 1e-12) << i;
      EXPECT_NEAR(s.z, c.stations[i][2], 1e-12) << i;
    }
  }
}

TEST(DXFImporter, PolylinesWithVerticesInAMirroredPlaneTurnTheirArcsTheOtherWay)
{
  // The same two vertices, (1, 2) with a bulge of 0.25 and (3, 4), in a plane facing down, as a
  // light-weight polyline and as a polyline with vertices: either is mirrored east to west into
  // the plan, and its arc with it.
  const std::vector<std::vector<std::string>> forms = {
      {"0|LWPOLYLINE", "10|1", "20|2", "42|0.25", "10|3", "20|4", "210|0", "220|0", "230|-1"},
      {"0|POLYLINE", "66|1", "210|0", "220|0", "230|-1", "0|VERTEX", "10|1", "20|2", "42|0.25", "0|VERTEX",
       "10|3", "20|4", "0|SEQEND"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.front());
    DxfRun run(Entities(form));
    ASSERT_EQ(run.Objects(), 1);
    const auto* line = run.At<CIEPolyLine>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_EQ(line->GetStation(0).x, 2.0);
    EXPECT_EQ(line->GetStation(0).y, -1.0);
    EXPECT_EQ(line->GetStation(0).GetBulge(), -0.25);
    EXPECT_EQ(line->GetStation(1).x, 4.0);
    EXPECT_EQ(line->GetStation(1).y, -3.0);
    EXPECT_EQ(line->GetStation(1).GetBulge(), 0.0);
  }
}

TEST(DXFImporter, PolylinesInAPlaneFacingDownWrittenWithRoundingTurnTheirArcsTheOtherWay)
{
  // A plane facing down is often written with rounding in its extrusion: the polyline is still
  // mirrored east to west into the plan, and its arc turned the other way with it.
  const std::vector<std::vector<std::string>> extrusions = {
      {"210|0", "220|1e-12", "230|-1"}, {"210|-1e-13", "220|0", "230|-0.9999999999999998"}};
  for (const auto& extrusion : extrusions) {
    const std::vector<std::vector<std::string>> forms = {
        {"0|LWPOLYLINE", "10|1", "20|2", "42|0.25", "10|3", "20|4"},
        {"0|POLYLINE", "66|1", "0|VERTEX", "10|1", "20|2", "42|0.25", "0|VERTEX", "10|3", "20|4", "0|SEQEND"},
    };
    for (auto form : forms) {
      SCOPED_TRACE(form.front() + " " + extrusion[1] + " " + extrusion[2]);
      form.insert(form.begin() + 1, extrusion.begin(), extrusion.end());
      DxfRun run(Entities(form));
      ASSERT_EQ(run.Objects(), 1);
      const auto* line = run.At<CIEPolyLine>(0);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->GetNumberOfStations(), 2);
      EXPECT_NEAR(line->GetStation(0).x, 2.0, 1e-9);
      EXPECT_NEAR(line->GetStation(0).y, -1.0, 1e-9);
      EXPECT_EQ(line->GetStation(0).GetBulge(), -0.25);
      EXPECT_NEAR(line->GetStation(1).x, 4.0, 1e-9);
      EXPECT_NEAR(line->GetStation(1).y, -3.0, 1e-9);
    }
  }
}

TEST(DXFImporter, ThreeDPolylinesAndMeshesKeepTheirWorldVerticesWhateverTheirExtrusion)
{
  // A 3D polyline (70 = 8), a polygon mesh (16) and a polyface mesh (64) hold world coordinates:
  // an extrusion facing down or sideways on one of them moves none of its vertices.
  const std::vector<std::vector<std::string>> extrusions = {{"210|0", "220|0", "230|-1"},
                                                            {"210|1", "220|0", "230|0"}};
  for (const char* flags : {"70|8", "70|16", "70|64"}) {
    for (const auto& extrusion : extrusions) {
      SCOPED_TRACE(std::string(flags) + " " + extrusion[0] + " " + extrusion[2]);
      std::vector<std::string> entity = {"0|POLYLINE", "66|1", flags};
      entity.insert(entity.end(), extrusion.begin(), extrusion.end());
      entity.insert(entity.end(), {"0|VERTEX", "10|1", "20|2", "30|3", "70|192", "0|VERTEX", "10|4", "20|5",
                                   "30|6", "70|192", "0|SEQEND"});
      DxfRun run(Entities(entity));
      ASSERT_EQ(run.Objects(), 1);
      const auto* line = run.At<CIEPolyLine>(0);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->GetNumberOfStations(), 2);
      EXPECT_EQ(line->GetStation(0).x, 2.0);
      EXPECT_EQ(line->GetStation(0).y, 1.0);
      EXPECT_EQ(line->GetStation(0).z, 3.0);
      EXPECT_EQ(line->GetStation(1).x, 5.0);
      EXPECT_EQ(line->GetStation(1).y, 4.0);
      EXPECT_EQ(line->GetStation(1).z, 6.0);
    }
  }
}

TEST(DXFImporter, PolyfaceMeshFaceRecordsAreNoVerticesOfTheLine)
{
  // A polyface mesh (70 = 64) holds its vertices as VERTEX records flagged 64 + 128 and its faces
  // as VERTEX records flagged 128 alone, whose 71 to 74 name vertices and whose position is 0 or
  // absent: the line runs through the mesh's vertices only, never through the origin.
  const std::vector<std::vector<std::string>> faces = {
      {"0|VERTEX", "10|0", "20|0", "30|0", "70|128", "71|1", "72|2", "73|3"},
      {"0|VERTEX", "70|128", "71|1", "72|-2", "73|3", "74|0"},
  };
  for (const auto& face : faces) {
    SCOPED_TRACE(face[1]);
    std::vector<std::string> entity = {"0|POLYLINE", "66|1", "70|64", "71|3", "72|1"};
    entity.insert(entity.end(), {"0|VERTEX", "10|10", "20|20", "30|1", "70|192", "0|VERTEX", "10|11", "20|20",
                                 "30|2", "70|192", "0|VERTEX", "10|11", "20|21", "30|3", "70|192"});
    entity.insert(entity.end(), face.begin(), face.end());
    entity.push_back("0|SEQEND");
    DxfRun run(Entities(entity));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 1);
    const auto* line = run.At<CIEPolyLine>(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 3);
    const double expected[3][3] = {{20, 10, 1}, {20, 11, 2}, {21, 11, 3}}; // north, east, z
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(line->GetStation(i).x, expected[i][0]) << i;
      EXPECT_EQ(line->GetStation(i).y, expected[i][1]) << i;
      EXPECT_EQ(line->GetStation(i).z, expected[i][2]) << i;
    }
  }
}

TEST(DXFImporter, ThreeDFacesBecomeTrianglesOfOneSurface)
{
  DxfRun run(Entities({"0|3DFACE", "10|0", "20|0", "30|1", "11|1", "21|0", "31|2", "12|1", "22|1", "32|3", "13|1",
                       "23|1", "33|3", "0|3DFACE", "10|0", "20|0", "11|1", "21|0", "12|1", "22|1", "13|0", "23|1",
                       "0|EOF"}),
             DIST_US_FEET, TIEJobInfo::CS_AS_THEY_STAND);
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Dataset().GetNumberOfSurfaces(), 1);
  const CIESurface* surface = run.Dataset().GetSurfaceAt(0);
  ASSERT_EQ(surface->GetNumberOfTriangles(), 2);
  ASSERT_EQ(surface->GetNumberOfPositions(), 6);
  const double foot = 1200.0 / 3937.0;
  EXPECT_NEAR(surface->GetPositionAt(2).x, foot, 1e-12); // all coordinates converted
  EXPECT_NEAR(surface->GetPositionAt(2).z, 3 * foot, 1e-12);
  const CIETriangle* second = surface->GetTriangleAt(1);
  EXPECT_EQ(second->GetPosition(CIETriangle::CORNER_1), 3);
  EXPECT_EQ(second->GetPosition(CIETriangle::CORNER_3), 5);
  EXPECT_EQ(surface->GetPositionAt(5).x, foot); // corner 2 (Y 1), corner 3 left out
}

TEST(DXFImporter, CoordinateSystemTypeZeroKeepsXAndYAsRead)
{
  DxfRun run(Entities({"0|POINT", "10|10", "20|20", "30|30"}), DIST_US_FEET, TIEJobInfo::CS_AS_THEY_STAND);
  const auto* point = run.At<CIEDesignPoint>(0);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetStation().x, 20.0);
  EXPECT_EQ(point->GetStation().y, 10.0);
  EXPECT_NEAR(point->GetStation().z, 30.0 * 1200.0 / 3937.0, 1e-12);
}

namespace {

const std::vector<std::string> kBlocks = {
    "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",    "2|PIPE",  "70|2",   "10|1",    "20|1", "30|0",
    "0|LINE",    "10|1",     "20|1",    "11|2",   "21|1",    "0|LINE", "10|1",    "20|1", "11|1",
    "21|3",      "0|ATTDEF", "2|DEPTH:N0.00", "0|ENDBLK", "0|ENDSEC"};

} // namespace

TEST(DXFImporter, InsertsPlaceMovedAndScaledCopiesWithCodes)
{
  DxfRun run(Entities({"0|INSERT", "66|1", "2|PIPE", "10|100", "20|200", "41|2", "42|3", "0|ATTRIB", "2|DEPTH:N0.00",
                       "1|1.25", "0|ATTRIB", "2|CODENAME", "1|TREE", "0|SEQEND"},
                      kBlocks),
             DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, TIESettings(), "pipes");
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_EQ(run.Objects(), 4);
  for (int i = 0; i < 2; ++i) {
    const auto* definition = run.At<CIEPolyLine>(i);
    EXPECT_EQ(definition->GetName(), CString(L"PIPE"));
    EXPECT_EQ(definition->GetStateType(), IIEStateInterface::STATE_0);
  }
  const auto* copy = run.At<CIEPolyLine>(3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStateType(), IIEStateInterface::STATE_1);
  // Block coordinates less the base point (1, 1), scaled by 2 in X and 3 in Y, moved to (100, 200).
  EXPECT_EQ(copy->GetStation(1).x, 200.0 + 3 * 2);
  EXPECT_EQ(copy->GetStation(1).y, 100.0);
  CIEDataDictionary* dictionary = run.data.GetIEDataDictionary();
  CIECodeDescription* file = dictionary->FindCodeDiscription(L"pipes");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->FindAttrDescription(L"DEPTH"), nullptr);
  EXPECT_EQ(file->FindAttrDescription(L"DEPTH")->GetType(), static_cast<CIEAttrDescription::EAttributeType>(2));
  CIECodeDescription* tree = dictionary->FindCodeDiscription(L"TREE");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetSize(), 0);
  ASSERT_EQ(copy->GetNumberOfCodes(), 2);
  EXPECT_EQ(copy->FindCode(L"pipes", false)->GetAttrAt(0), CString(L"1.25"));
  EXPECT_EQ(copy->FindCode(L"TREE", false)->GetAttrAt(0), CString(L""));
}

TEST(DXFImporter, MirroredInsertsMirrorTheirArcs)
{
  // A block of a half circle from (0, 0) to (2, 0) bulging south (bulge 1) and a quarter arc about
  // (0, 0) from 0 to 90 degrees (the north-east quarter), inserted at (100, 200). A negative X or
  // Y scale mirrors the block: the half circle still bulges south or turns north, and the quarter
  // arc moves into the mirrored quarter. Both negative turn the block half round.
  const std::vector<std::string> blocks = {
      "0|SECTION",    "2|BLOCKS", "0|BLOCK", "8|0",   "2|ARCS",   "10|0",    "20|0",  "30|0",
      "0|LWPOLYLINE", "10|0",     "20|0",    "42|1",  "10|2",     "20|0",    "0|ARC", "10|0",
      "20|0",         "40|1",     "50|0",    "51|90", "0|ENDBLK", "0|ENDSEC"};
  struct Case {
    const char* name;
    const char* xScale;
    const char* yScale;
    double secondEast, secondNorth; // the half circle's end
    double bulge;
    double start, end;
  };
  const std::vector<Case> cases = {
      {"as drawn", "41|1", "42|1", 102, 200, 1, 0, 90},
      {"X mirrored", "41|-1", "42|1", 98, 200, -1, 90, 180},
      {"Y mirrored", "41|1", "42|-1", 102, 200, -1, 270, 0},
      {"half turn", "41|-1", "42|-1", 98, 200, 1, 180, 270},
  };
  for (const Case& c : cases) {
    DxfRun run(Entities({"0|INSERT", "2|ARCS", "10|100", "20|200", c.xScale, c.yScale}, blocks));
    ASSERT_EQ(run.result, IER_OK) << c.name;
    ASSERT_EQ(run.Objects(), 4) << c.name;
    const auto* line = run.At<CIEPolyLine>(2);
    ASSERT_NE(line, nullptr) << c.name;
    ASSERT_EQ(line->GetNumberOfStations(), 2) << c.name;
    EXPECT_EQ(line->GetStation(1).x, c.secondNorth) << c.name;
    EXPECT_EQ(line->GetStation(1).y, c.secondEast) << c.name;
    EXPECT_EQ(line->GetStation(0).GetBulge(), c.bulge) << c.name;
    const auto* arc = run.At<CIEArc>(3);
    ASSERT_NE(arc, nullptr) << c.name;
    EXPECT_EQ(arc->GetStation().x, 200.0) << c.name;
    EXPECT_EQ(arc->GetStation().y, 100.0) << c.name;
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_START_ANGLE), c.start, 1e-9) << c.name;
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_END_ANGLE), c.end, 1e-9) << c.name;
  }
}

TEST(DXFImporter, ScaledInsertsScaleTheirArcsAndCircles)
{
  // A block of a circle of radius 1 about (1, 0) and an arc of radius 2 about (0, 0), inserted
  // at (100, 200) with the same scale in X and Y (mirrored or not): the copies' radii scale with
  // their centres.
  const std::vector<std::string> blocks = {
      "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",  "2|RING", "10|0", "20|0", "30|0",  "0|CIRCLE", "10|1",
      "20|0",      "40|1",     "0|ARC",   "10|0", "20|0",   "40|2", "50|0", "51|90", "0|ENDBLK", "0|ENDSEC"};
  const struct {
    const char* xScale;
    const char* yScale;
    double factor;
    double circleEast; // the circle's centre
  } cases[] = {{"41|1", "42|1", 1, 101},
               {"41|2.5", "42|2.5", 2.5, 102.5},
               {"41|-3", "42|3", 3, 97},
               {"41|-0.5", "42|-0.5", 0.5, 99.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xScale) + " " + c.yScale);
    DxfRun run(Entities({"0|INSERT", "2|RING", "10|100", "20|200", c.xScale, c.yScale}, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 4);
    const auto* circle = run.At<CIEArc>(2);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetStation().y, c.circleEast, 1e-9);
    EXPECT_NEAR(circle->GetData(CIEArc::ARC_RADIUS), c.factor, 1e-12);
    const auto* arc = run.At<CIEArc>(3);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_RADIUS), 2 * c.factor, 1e-12);
  }
}

TEST(DXFImporter, RotatedInsertsTurnTheirCopiesAboutTheInsertionPoint)
{
  // A block of a line from (0, 0) to (2, 0), a quarter arc about (1, 0) from 0 to 90 degrees and a
  // point at (2, 0), inserted at (100, 200) turned anticlockwise by the insert's rotation.
  const std::vector<std::string> blocks = {
      "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",     "2|MARK", "10|0",  "20|0",     "30|0",
      "0|LINE",    "10|0",     "20|0",    "11|2",    "21|0",   "0|ARC", "10|1",     "20|0",
      "40|1",      "50|0",     "51|90",   "0|POINT", "10|2",   "20|0",  "0|ENDBLK", "0|ENDSEC"};
  struct Case {
    const char* rotation;
    const char* scale;
    double endEast, endNorth;       // the line's end and the point
    double centreEast, centreNorth; // the arc's centre
    double start, end;              // the arc's angles
  };
  const std::vector<Case> cases = {
      {"50|0", "41|1", 102, 200, 101, 200, 0, 90},
      {"50|90", "41|1", 100, 202, 100, 201, 90, 180},
      {"50|180", "41|1", 98, 200, 99, 200, 180, 270},
      {"50|30", "41|1", 100 + 2 * std::cos(std::numbers::pi / 6), 201, 100 + std::cos(std::numbers::pi / 6),
       200.5, 30, 120},
      {"50|90", "41|2", 100, 204, 100, 202, 90, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rotation) + " " + c.scale);
    DxfRun run(Entities({"0|INSERT", "2|MARK", "10|100", "20|200", c.rotation, c.scale, "42|1"}, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 6);
    const auto* line = run.At<CIEPolyLine>(3);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_NEAR(line->GetStation(0).x, 200.0, 1e-9);
    EXPECT_NEAR(line->GetStation(0).y, 100.0, 1e-9);
    EXPECT_NEAR(line->GetStation(1).x, c.endNorth, 1e-9);
    EXPECT_NEAR(line->GetStation(1).y, c.endEast, 1e-9);
    const auto* arc = run.At<CIEArc>(4);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetStation().x, c.centreNorth, 1e-9);
    EXPECT_NEAR(arc->GetStation().y, c.centreEast, 1e-9);
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_START_ANGLE), c.start, 1e-9);
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_END_ANGLE), c.end, 1e-9);
    const auto* point = run.At<CIEDesignPoint>(5);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetStation().x, c.endNorth, 1e-9);
    EXPECT_NEAR(point->GetStation().y, c.endEast, 1e-9);
  }
}

TEST(DXFImporter, InsertsInAPlaneFacingDownAreMirroredIntoThePlan)
{
  // The block of a line from (0, 0) to (2, 0), a quarter arc about (1, 0) from 0 to 90 degrees and
  // a point at (2, 0, 1), inserted at the plan position (100, 200) at height 7 by an insert whose
  // extrusion faces down, as a block mirrored in plan is written: its insertion point is in that
  // plane (X and Z turned round, so -100 and -7) and its Z scale -1 keeps the heights upwards.
  // The copies are the block mirrored east to west, turned clockwise in plan by its rotation.
  const std::vector<std::string> blocks = {
      "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",  "2|MARK", "10|0",     "20|0",    "30|0", "0|LINE",
      "10|0",      "20|0",     "11|2",    "21|0", "0|ARC",  "10|1",     "20|0",    "40|1", "50|0",
      "51|90",     "0|POINT",  "10|2",    "20|0", "30|1",   "0|ENDBLK", "0|ENDSEC"};
  struct Case {
    std::vector<std::string> extrusion;
    const char* rotation;
    double endEast, endNorth;       // the line's end and the point
    double centreEast, centreNorth; // the arc's centre
    double start, end;              // the arc's angles
  };
  const std::vector<Case> cases = {
      {{"210|0", "220|0", "230|-1"}, "50|0", 98, 200, 99, 200, 90, 180},
      {{"210|0", "220|1e-12", "230|-1"}, "50|0", 98, 200, 99, 200, 90, 180},
      {{"210|0", "220|0", "230|-1"}, "50|90", 100, 202, 100, 201, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extrusion[1] + " " + c.rotation);
    std::vector<std::string> insert = {"0|INSERT", "2|MARK", "10|-100", "20|200",
                                       "30|-7",    "43|-1",  c.rotation};
    insert.insert(insert.end(), c.extrusion.begin(), c.extrusion.end());
    DxfRun run(Entities(insert, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 6);
    const auto* line = run.At<CIEPolyLine>(3);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_NEAR(line->GetStation(0).x, 200.0, 1e-9);
    EXPECT_NEAR(line->GetStation(0).y, 100.0, 1e-9);
    EXPECT_NEAR(line->GetStation(0).z, 7.0, 1e-9);
    EXPECT_NEAR(line->GetStation(1).x, c.endNorth, 1e-9);
    EXPECT_NEAR(line->GetStation(1).y, c.endEast, 1e-9);
    const auto* arc = run.At<CIEArc>(4);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetStation().x, c.centreNorth, 1e-9);
    EXPECT_NEAR(arc->GetStation().y, c.centreEast, 1e-9);
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_START_ANGLE), c.start, 1e-9);
    EXPECT_NEAR(arc->GetData(CIEArc::ARC_END_ANGLE), c.end, 1e-9);
    const auto* point = run.At<CIEDesignPoint>(5);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetStation().x, c.endNorth, 1e-9);
    EXPECT_NEAR(point->GetStation().y, c.endEast, 1e-9);
    EXPECT_NEAR(point->GetStation().z, 8.0, 1e-9);
  }
}

TEST(DXFImporter, InsertsInATiltedPlaneLayTheirCopiesInThatPlane)
{
  // The block of a line from (0, 0) to (2, 0), a quarter arc about (1, 0) from 0 to 90 degrees and
  // a point at (2, 0, 1), inserted by an insert whose extrusion is tilted: its insertion point and
  // every offset of a copy from it are in the insert's plane, whose X and Y axes the extrusion
  // gives, and the rotation turns about the extrusion. The arc's directions are the plan
  // directions of its plane's (none for a plane seen edge on); a plane facing down runs them the
  // other way round. Each insertion point is the world point (100, 200) at a height of 7 or 150.
  const std::vector<std::string> blocks = {
      "0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",  "2|MARK", "10|0",     "20|0",    "30|0", "0|LINE",
      "10|0",      "20|0",     "11|2",    "21|0", "0|ARC",  "10|1",     "20|0",    "40|1", "50|0",
      "51|90",     "0|POINT",  "10|2",    "20|0", "30|1",   "0|ENDBLK", "0|ENDSEC"};
  struct Case {
    const char* name;
    std::vector<std::string> insert; // the insertion point, rotation and extrusion
    double startZ;
    double end[3];                     // the line's end: east, north, height
    double point[3];                   // the point
    double centre[3];                  // the arc's centre
    double arcStart = -1, arcEnd = -1; // the arc's plan directions; -1: a plane seen edge on
  };
  const std::vector<Case> cases = {
      // A plane facing east: its X axis points north, its Y axis up.
      {"facing east",
       {"10|200", "20|7", "30|100", "210|1", "220|0", "230|0"},
       7,
       {100, 202, 7},
       {101, 202, 7},
       {100, 201, 7}},
      {"facing east, turned a quarter",
       {"10|200", "20|7", "30|100", "50|90", "210|1", "220|0", "230|0"},
       7,
       {100, 200, 9},
       {101, 200, 9},
       {100, 200, 8}},
      // A plane facing south and up: its X axis points east, its Y axis north 0.8 and up 0.6.
      {"facing south and up, turned a quarter",
       {"10|100", "20|250", "30|0", "50|90", "210|0", "220|-0.6", "230|0.8"},
       150,
       {100, 201.6, 151.2},
       {100, 201, 152},
       {100, 200.8, 150.6},
       90,
       180},
      // A plane facing east and up: its X axis points north, its Y axis west 0.8 and up 0.6.
      {"facing east and up",
       {"10|200", "20|10", "30|180", "210|0.6", "220|0", "230|0.8"},
       150,
       {100, 202, 150},
       {100.6, 202, 150.8},
       {100, 201, 150},
       90,
       180},
      // A plane facing north and down: its X axis points west, its Y axis north 0.8 and up 0.6.
      {"facing north and down",
       {"10|-100", "20|250", "30|0", "210|0", "220|0.6", "230|-0.8"},
       150,
       {98, 200, 150},
       {98, 200.6, 149.2},
       {99, 200, 150},
       90,
       180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> insert = {"0|INSERT", "2|MARK"};
    insert.insert(insert.end(), c.insert.begin(), c.insert.end());
    DxfRun run(Entities(insert, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 6);
    const auto* line = run.At<CIEPolyLine>(3);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_NEAR(line->GetStation(0).y, 100.0, 1e-9);
    EXPECT_NEAR(line->GetStation(0).x, 200.0, 1e-9);
    EXPECT_NEAR(line->GetStation(0).z, c.startZ, 1e-9);
    EXPECT_NEAR(line->GetStation(1).y, c.end[0], 1e-9);
    EXPECT_NEAR(line->GetStation(1).x, c.end[1], 1e-9);
    EXPECT_NEAR(line->GetStation(1).z, c.end[2], 1e-9);
    const auto* point = run.At<CIEDesignPoint>(5);
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetStation().y, c.point[0], 1e-9);
    EXPECT_NEAR(point->GetStation().x, c.point[1], 1e-9);
    EXPECT_NEAR(point->GetStation().z, c.point[2], 1e-9);
    const auto* arc = run.At<CIEArc>(4);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetStation().y, c.centre[0], 1e-9);
    EXPECT_NEAR(arc->GetStation().x, c.centre[1], 1e-9);
    EXPECT_NEAR(arc->GetStation().z, c.centre[2], 1e-9);
    if (c.arcStart >= 0) {
      EXPECT_NEAR(arc->GetData(CIEArc::ARC_START_ANGLE), c.arcStart, 1e-9);
      EXPECT_NEAR(arc->GetData(CIEArc::ARC_END_ANGLE), c.arcEnd, 1e-9);
    }
  }
}

TEST(DXFImporter, EntitiesInAPlaneOfTheirOwnInABlockWithABasePointKeepTheirPlaceInTheBlock)
{
  // A block whose base point is (10, 20, 5) holds a light-weight polyline from (12, 23, 6) to
  // (12, 25, 6) and a circle about (12, 23, 6), both drawn in a plane of their own and so given
  // in that plane's coordinates. The base point is a world point: the copies of an insert at
  // (100, 200, 0) lie 2 east, 3 and 5 north and 1 up of it, whatever the entities' plane.
  struct Case {
    const char* name;
    std::vector<std::string> extrusion;
    std::vector<std::string> line;   // elevation and vertices in the plane's coordinates
    std::vector<std::string> centre; // the circle's centre in them
  };
  const std::vector<Case> cases = {
      // A plane facing down: its X axis points west, its Z axis down.
      {"facing down",
       {"210|0", "220|0", "230|-1"},
       {"38|-6", "10|-12", "20|23", "10|-12", "20|25"},
       {"10|-12", "20|23", "30|-6"}},
      // A plane facing east: its X axis points north, its Y axis up.
      {"facing east",
       {"210|1", "220|0", "230|0"},
       {"38|12", "10|23", "20|6", "10|25", "20|6"},
       {"10|23", "20|6", "30|12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> blocks = {"0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0",         "2|MARK",
                                       "10|10",     "20|20",    "30|5",    "0|LWPOLYLINE"};
    blocks.insert(blocks.end(), c.line.begin(), c.line.end());
    blocks.insert(blocks.end(), c.extrusion.begin(), c.extrusion.end());
    blocks.push_back("0|CIRCLE");
    blocks.insert(blocks.end(), c.centre.begin(), c.centre.end());
    blocks.push_back("40|1");
    blocks.insert(blocks.end(), c.extrusion.begin(), c.extrusion.end());
    blocks.insert(blocks.end(), {"0|ENDBLK", "0|ENDSEC"});
    DxfRun run(Entities({"0|INSERT", "2|MARK", "10|100", "20|200", "30|0"}, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 4);
    const auto* line = run.At<CIEPolyLine>(2);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    const double north[2] = {203, 205};
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(line->GetStation(i).y, 102.0, 1e-9) << i;
      EXPECT_NEAR(line->GetStation(i).x, north[i], 1e-9) << i;
      EXPECT_NEAR(line->GetStation(i).z, 1.0, 1e-9) << i;
    }
    const auto* circle = run.At<CIEArc>(3);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->GetStation().y, 102.0, 1e-9);
    EXPECT_NEAR(circle->GetStation().x, 203.0, 1e-9);
    EXPECT_NEAR(circle->GetStation().z, 1.0, 1e-9);
  }
}

TEST(DXFImporter, TheBlockPointOptionAddsADesignPointPerBlock)
{
  TIESettings settings;
  settings.m_pDXFImportOptions = new TIEDXFImportOptions();
  settings.m_pDXFImportOptions->m_bFlags[1] = true;
  DxfRun run(Dxf(kBlocks) + Dxf({"0|EOF"}), DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, settings);
  ASSERT_EQ(run.Objects(), 3);
  const auto* base = run.At<CIEDesignPoint>(0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetName(), CString(L"PIPE"));
  EXPECT_EQ(base->GetStation().x, 1.0);
}

TEST(DXFImporter, ABlockThatInsertsItselfEnds)
{
  const std::string blocks = Dxf({"0|SECTION", "2|BLOCKS", "0|BLOCK", "8|0", "2|LOOP", "10|0", "20|0", "30|0",
                                  "0|LINE", "11|1", "0|INSERT", "2|LOOP", "0|INSERT", "2|LOOP", "0|ENDBLK",
                                  "0|ENDSEC"});
  DxfRun run(blocks + Entities({"0|INSERT", "2|LOOP", "0|INSERT", "2|LOOP", "10|5"}));
  ASSERT_EQ(run.result, IER_OK);
  EXPECT_EQ(run.Objects(), 3); // the definition and one copy per insertion
}

// A block header ends at the block's first entity: a header that gives no layer, a base point
// without Z or only a name keeps that entity, and the entity's own groups are not taken for the
// header's. The block of a line from (1, 1) to (3, 1) and a point at (3, 1), inserted at
// (100, 200), comes in whole, less its base point.
TEST(DXFImporter, ABlockHeaderWithoutSomeGroupsKeepsTheBlocksFirstEntity)
{
  struct Case {
    const char* name;
    std::vector<std::string> header; // after "0|BLOCK"
    double baseX, baseY;
  };
  const std::vector<Case> cases = {
      {"all five", {"8|0", "2|MARK", "10|1", "20|1", "30|0"}, 1, 1},
      {"with groups of a newer writer",
       {"5|1F", "100|AcDbEntity", "8|0", "100|AcDbBlockBegin", "2|MARK", "70|0", "10|1", "20|1", "30|0",
        "3|MARK", "1|"},
       1,
       1},
      {"no layer", {"2|MARK", "10|1", "20|1", "30|0"}, 1, 1},
      {"no Z", {"8|0", "2|MARK", "10|1", "20|1"}, 1, 1},
      {"name only", {"2|MARK"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> blocks = {"0|SECTION", "2|BLOCKS", "0|BLOCK"};
    blocks.insert(blocks.end(), c.header.begin(), c.header.end());
    blocks.insert(blocks.end(), {"0|LINE", "8|Road", "10|1", "20|1", "30|0", "11|3", "21|1", "31|0",
                                 "0|POINT", "8|Road", "10|3", "20|1", "30|0", "0|ENDBLK", "0|ENDSEC"});
    DxfRun run(Entities({"0|INSERT", "2|MARK", "10|100", "20|200"}, blocks));
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Objects(), 4);
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(run.Dataset().GetObjectAt(i), nullptr);
      EXPECT_EQ(run.Dataset().GetObjectAt(i)->GetName(), CString(L"MARK"));
      EXPECT_EQ(run.Dataset().GetObjectAt(i)->GetStateType(), IIEStateInterface::STATE_0);
    }
    const auto* line = run.At<CIEPolyLine>(2);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumberOfStations(), 2);
    EXPECT_EQ(line->GetStation(0).x, 200.0 + 1 - c.baseY);
    EXPECT_EQ(line->GetStation(0).y, 100.0 + 1 - c.baseX);
    EXPECT_EQ(line->GetStation(1).y, 100.0 + 3 - c.baseX);
    const auto* point = run.At<CIEDesignPoint>(3);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetStation().x, 200.0 + 1 - c.baseY);
    EXPECT_EQ(point->GetStation().y, 100.0 + 3 - c.baseX);
  }
}

TEST(DXFImporter, AsciiAndBinaryDrawingsGiveEqualData)
{
  const std::string text =
      Entities({"0|POINT", "10|1.5", "20|2.5", "30|3.5", "0|LWPOLYLINE", "90|2", "70|1", "43|2", "10|1", "20|2",
                "42|0.5", "10|3", "20|4", "0|3DFACE", "10|0", "20|0", "11|1", "21|0", "12|1", "22|1", "13|1", "23|1",
                "0|ARC", "10|1", "20|1", "40|2", "50|0", "51|90", "62|3"},
               kLayerTable);
  for (const bool wide : {true, false}) {
    DxfRun a(text);
    DxfRun b(testsupport::AsciiToBinaryDxf(text, wide));
    ASSERT_EQ(a.result, IER_OK);
    ASSERT_EQ(b.result, IER_OK);
    ASSERT_EQ(a.Objects(), 3);
    ASSERT_EQ(b.Objects(), 3);
    EXPECT_EQ(b.data.GetIEDrawDictionary()->GetNumberOfLayers(), 2);
    EXPECT_EQ(a.At<CIEDesignPoint>(0)->GetStation(), b.At<CIEDesignPoint>(0)->GetStation());
    const auto* la = a.At<CIEPolyLine>(1);
    const auto* lb = b.At<CIEPolyLine>(1);
    ASSERT_EQ(la->GetNumberOfStations(), lb->GetNumberOfStations());
    for (int i = 0; i < la->GetNumberOfStations(); ++i) {
      EXPECT_EQ(la->GetStation(i), lb->GetStation(i));
      EXPECT_EQ(la->GetStation(i).GetBulge(), lb->GetStation(i).GetBulge());
    }
    EXPECT_EQ(la->IsClosed(), lb->IsClosed());
    EXPECT_EQ(Width(la), Width(lb));
    EXPECT_EQ(a.At<CIEArc>(2)->GetData(CIEArc::ARC_END_ANGLE), b.At<CIEArc>(2)->GetData(CIEArc::ARC_END_ANGLE));
    EXPECT_EQ(a.Dataset().GetSurfaceAt(0)->GetNumberOfTriangles(), b.Dataset().GetSurfaceAt(0)->GetNumberOfTriangles());
  }
}

TEST(DXFImporter, ShortMemoryStopsWithMinus15AndAStopEndsTheWalk)
{
  std::vector<std::string> many;
  for (int i = 0; i < 1500; ++i)
    many.insert(many.end(), {"999|comment"});
  qelv_mem::SetFreeMemoryQuery([]() -> std::uint64_t { return 1024; });
  DxfRun shortRun(Dxf({"0|SECTION", "2|FOO"}) + Dxf(many) + Dxf({"0|ENDSEC", "0|EOF"}));
  qelv_mem::SetFreeMemoryQuery(nullptr);
  EXPECT_EQ(shortRun.result, IER_OUT_OF_MEMORY);

  CIEData::m_bStopProcess.store(true);
  DxfRun stopped(Entities({"0|POINT", "10|1"}));
  CIEData::m_bStopProcess.store(false);
  EXPECT_EQ(stopped.result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(stopped.Objects(), 0);

  // The stop request of this import's own data ends it the same way; another import's does not.
  DxfRun own(Entities({"0|POINT", "10|1"}), DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, TIESettings(), "drawing", true);
  EXPECT_EQ(own.result, IER_INCORRECT_FORMAT);
  EXPECT_EQ(own.Objects(), 0);
  DxfRun other(Entities({"0|POINT", "10|1", "20|2", "30|3"}));
  EXPECT_EQ(other.result, IER_OK);
  EXPECT_EQ(other.Objects(), 1);
}
