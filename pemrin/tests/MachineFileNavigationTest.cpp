/*
 * Checks navigation settings, coloured polygons and polygon drawings as they pass between their
 * structs and the machine file. Small builders make either raw XML, for input the writer would not
 * produce, or filled structs for round trips. Reads are given records with values already set, so
 * a test can tell a value that was read from one that was left alone. Within a test the calls
 * share one document, so the position of a drawing depends on the modifies and removals before it.
 */
#include "MachineFileTestSupport.h"

using machinefile_test::ChildNames;
using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

using MachineFileNavigation = machinefile_test::MachineTest;

// A complete road feature, with which a navigation read succeeds; passing an empty string in its
// place gives a navigation without one.
const wchar_t* const kFeature =
    L"<RoadFeature><ApplysTo>All</ApplysTo><Name>Crown</Name><Index>1</Index><Side>0</Side><Type>2</Type>"
    L"</RoadFeature>";

// The feature is inserted as raw XML at the end. The grade text "NULL" stands for an unset number
// and reads back as 2e-308.
std::wstring Navigation(const wchar_t* mode, const wchar_t* elevationMode, const std::wstring& feature)
{
  return std::wstring(L"<Navigation><Mode>") + mode +
         L"</Mode><TargetStation>120.5</TargetStation><SteeringEqualsStationing>no</SteeringEqualsStationing>"
         L"<ElevationMode>" +
         elevationMode +
         L"</ElevationMode><FeatureVOffset>0.25</FeatureVOffset><UserdefinedGrade>NULL</UserdefinedGrade>"
         L"<AddUserdefinedGradeToCL>no</AddUserdefinedGradeToCL><ExtendFeatureOffset>3</"
         L"ExtendFeatureOffset>" +
         feature + L"</Navigation>";
}

// Sets just the red part of the colour, which is enough to tell polygons apart; the other parts
// keep their defaults.
XMLPolygon2D Polygon(std::vector<XMLPolygon2D::Point> points, BYTE red)
{
  XMLPolygon2D polygon;
  polygon.Points = std::move(points);
  polygon.Color.Red = red;
  return polygon;
}

XMLPolygonDrawing Drawing(int view, std::vector<XMLPolygon2D> polygons = {})
{
  XMLPolygonDrawing drawing;
  drawing.View = view;
  drawing.Polygons = std::move(polygons);
  return drawing;
}

} // namespace

TEST_F(MachineFileNavigation, ModesAreWrittenAsTextsAndReadBack)
{
  XMLNavigation navigation;
  navigation.Mode = NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS_H_AND_V;
  navigation.ElevationMode = NAVIGATION_ELEVATION_GRADE_IN_BETWEEN;
  navigation.Feature.Name = L"Shoulder";
  ASSERT_TRUE(file_.CreateRecord(navigation));
  EXPECT_EQ(ChildNames(file_, L"Machine/Navigation"),
            L"Mode,TargetStation,SteeringEqualsStationing,ElevationMode,FeatureVOffset,UserdefinedGrade,"
            L"AddUserdefinedGradeToCL,ExtendFeatureOffset,RoadFeature");
  EXPECT_EQ(Text(L"Machine/Navigation/Mode/text()"), L"TransitionAndIntervalPtsHandV");
  EXPECT_EQ(Text(L"Machine/Navigation/ElevationMode/text()"), L"GradeInBetween");
  // The station was not set, and an unset number is written as the text "NULL" instead of digits.
  EXPECT_EQ(Text(L"Machine/Navigation/TargetStation/text()"), L"NULL");
  XMLNavigation back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, navigation);

  // A value outside the enumeration is written as empty text and reads back as 0.
  navigation.Mode = static_cast<NAVIGATION_MODE>(9);
  ASSERT_TRUE(file_.ModifyRecord(navigation, false));
  EXPECT_EQ(Text(L"Machine/Navigation/Mode/text()"), L"");
  // A nonzero mode beforehand shows that the empty text is really read as 0 and not skipped.
  back.Mode = NAVIGATION_MODE_CROSS_SECTION;
  EXPECT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Mode, NAVIGATION_MODE_RUNNING_STATION);
}

TEST_F(MachineFileNavigation, UnknownModeTextsReadAsZero)
{
  struct Case {
    const wchar_t* mode;
    const wchar_t* elevationMode;
    NAVIGATION_MODE expectedMode;
    NAVIGATION_ELEVATION_MODE expectedElevation;
  };
  // Texts must match exactly: a different case or a trailing blank, as in "Feature ", gives 0. The
  // two modes are judged separately, so an empty Mode does not disturb a valid ElevationMode.
  const Case cases[] = {
      {L"CrossSection", L"ExtendGrade", NAVIGATION_MODE_CROSS_SECTION, NAVIGATION_ELEVATION_EXTEND_GRADE},
      {L"crosssection", L"extendgrade", NAVIGATION_MODE_RUNNING_STATION, NAVIGATION_ELEVATION_SURFACE},
      {L"Closest", L"Feature ", NAVIGATION_MODE_RUNNING_STATION, NAVIGATION_ELEVATION_SURFACE},
      {L"", L"Feature", NAVIGATION_MODE_RUNNING_STATION, NAVIGATION_ELEVATION_FEATURE},
  };
  for (const Case& c : cases) {
    Machine(Navigation(c.mode, c.elevationMode, kFeature));
    XMLNavigation navigation;
    // Neither of these values is expected in the table, so a field the read left untouched would
    // be noticed.
    navigation.Mode = NAVIGATION_MODE_SPECIFIC_STATION;
    navigation.ElevationMode = NAVIGATION_ELEVATION_USERDEFINED_GRADE;
    EXPECT_TRUE(file_.ExtractRecord(navigation)) << W(c.mode);
    EXPECT_EQ(navigation.Mode, c.expectedMode) << W(c.mode);
    EXPECT_EQ(navigation.ElevationMode, c.expectedElevation) << W(c.elevationMode);
  }
}

TEST_F(MachineFileNavigation, MissingRoadFeatureFailsTheReadAndIsRebuiltWithTheFlag)
{
  Machine(Navigation(L"SpecificStation", L"Feature", L""));
  XMLNavigation navigation;
  // The read reports failure for the missing feature, yet the fields before it have been filled,
  // as the checks below show one by one.
  EXPECT_FALSE(file_.ExtractRecord(navigation));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <RoadFeature>");
  EXPECT_EQ(navigation.Mode, NAVIGATION_MODE_SPECIFIC_STATION);
  EXPECT_EQ(navigation.TargetStation, 120.5);
  EXPECT_FALSE(navigation.SteeringEqualsStationing);
  EXPECT_EQ(navigation.ElevationMode, NAVIGATION_ELEVATION_FEATURE);
  EXPECT_EQ(navigation.FeatureVOffset, 0.25);
  EXPECT_EQ(navigation.UserdefinedGrade, 2e-308);
  EXPECT_FALSE(navigation.AddUserdefinedGradeToCL);
  EXPECT_EQ(navigation.ExtendFeatureOffset, 3.0);

  navigation.Feature.Name = L"Ditch";
  // Without the flag the missing feature is not added. With it the record is written anew, and the
  // count of 1 shows that the old element did not stay beside the new one.
  EXPECT_FALSE(file_.ModifyRecord(navigation, false));
  EXPECT_EQ(file_.Count(L"Machine/Navigation/RoadFeature"), 0);
  ASSERT_TRUE(file_.ModifyRecord(navigation, true));
  EXPECT_EQ(file_.Count(L"Machine/Navigation"), 1);
  XMLNavigation back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, navigation);

  // A present feature is rewritten in place.
  navigation.Feature.Side = 1;
  ASSERT_TRUE(file_.ModifyRecord(navigation, false));
  EXPECT_EQ(Text(L"Machine/Navigation/RoadFeature/Side/text()"), L"1");
  ASSERT_TRUE(file_.RemoveRecord(navigation));
  EXPECT_EQ(file_.Count(L"Machine/Navigation"), 0);
}

TEST_F(MachineFileNavigation, PolygonWritesColourThenCornerPairs)
{
  XMLPolygon2D polygon = Polygon({{1.0, 2.0}, {3.0, 4.0}, {5.5, -6.0}}, 200);
  polygon.Color.Transparent = true;
  ASSERT_TRUE(file_.CreateRecord(polygon));
  EXPECT_EQ(ChildNames(file_, L"Machine/Polygon2D"), L"BodyColor,X,Y,X,Y,X,Y");
  EXPECT_EQ(Text(L"Machine/Polygon2D/BodyColor/Red/text()"), L"200");
  // Starts with a point of its own, which must be gone after the read: the list is replaced, not
  // extended.
  XMLPolygon2D back = Polygon({{9.0, 9.0}}, 0);
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, polygon);
}

TEST_F(MachineFileNavigation, PolygonReadsPairsUpToTheFirstMissingCoordinate)
{
  struct Case {
    const wchar_t* body;
    bool result;
    std::size_t points;
  };
  // Corners are taken in pairs until one is incomplete. In the first row X 5 has no Y, leaving two
  // points. In the third row the first Y holds an element instead of a number, so reading stops at
  // once and the later pair 3, 4 is not reached. The last row has no X at all.
  const Case cases[] = {
      {L"<BodyColor><Red>1</Red><Green>2</Green><Blue>3</Blue></BodyColor><X>1</X><Y>2</Y><X>3</X><Y>4</"
       L"Y><X>5</X>",
       true, 2},
      {L"<X>1</X><Y>2</Y><X>3</X><Y>4</Y>", false, 2}, // no colour: false, corners still read
      {L"<BodyColor><Red>1</Red><Green>2</Green><Blue>3</Blue></BodyColor><X>1</X><Y><z/></Y><X>3</X><Y>4</"
       L"Y>",
       true, 0},
      {L"<BodyColor><Red>1</Red><Green>2</Green><Blue>3</Blue></BodyColor><Y>1</Y><Y>2</Y>", true, 0},
  };
  for (const Case& c : cases) {
    Machine(std::wstring(L"<Polygon2D>") + c.body + L"</Polygon2D>");
    // The point set here must not survive in any row, including those that expect an empty list.
    XMLPolygon2D polygon = Polygon({{7.0, 7.0}}, 0);
    EXPECT_EQ(file_.ExtractRecord(polygon), c.result) << W(c.body);
    EXPECT_EQ(polygon.Points.size(), c.points) << W(c.body);
  }
  // A polygon that is not there empties the list all the same.
  Machine(L"");
  XMLPolygon2D polygon = Polygon({{7.0, 7.0}}, 0);
  EXPECT_FALSE(file_.ExtractRecord(polygon));
  EXPECT_TRUE(polygon.Points.empty());
}

TEST_F(MachineFileNavigation, DrawingsAreFoundByViewAmongTheFirstThree)
{
  // The view number is stored again as the X of the first corner and as the red value, so a
  // drawing that was found can be identified by its content.
  for (int view : {0, 1, 2, 3})
    ASSERT_TRUE(file_.CreateRecord(Drawing(view, {Polygon({{double(view), 0.0}}, BYTE(view))})));
  EXPECT_EQ(ChildNames(file_, L"Machine/PolygonDrawing"), L"View,Polygon2D");
  // The drawing is found by its view; the index makes no difference, not even 7, which lies beyond
  // the four drawings.
  for (int index : {0, 1, 7}) {
    XMLPolygonDrawing drawing = Drawing(2);
    ASSERT_TRUE(file_.ExtractRecord(drawing, index));
    ASSERT_EQ(drawing.Polygons.size(), 1u);
    EXPECT_EQ(drawing.Polygons[0].Points[0].X, 2.0);
    EXPECT_EQ(drawing.Polygons[0].Color.Red, 2);
  }
  // The fourth drawing is never found.
  XMLPolygonDrawing fourth = Drawing(3, {Polygon({}, 9)});
  EXPECT_FALSE(file_.ExtractRecord(fourth));
  // A failed lookup leaves the caller's polygons alone, unlike the read of a single polygon, which
  // empties the list.
  EXPECT_EQ(fourth.Polygons.size(), 1u);
  EXPECT_FALSE(file_.ModifyRecord(fourth));
  EXPECT_EQ(file_.Count(L"Machine/PolygonDrawing"), 4);
}

TEST_F(MachineFileNavigation, ModifiedDrawingMovesToTheEnd)
{
  for (int view : {0, 1, 2})
    ASSERT_TRUE(file_.CreateRecord(Drawing(view)));
  XMLPolygonDrawing changed = Drawing(0, {Polygon({{1.0, 1.0}}, 5), Polygon({}, 6)});
  // The view decides again, not index 2. Views 0, 1, 2 become 1, 2, 0 because the changed drawing
  // is taken out and written at the end.
  ASSERT_TRUE(file_.ModifyRecord(changed, 2));
  EXPECT_EQ(Text(L"Machine/PolygonDrawing/View/text()"), L"120");
  XMLPolygonDrawing back = Drawing(0);
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, changed);

  // Removal goes by position instead of view: index 1 of 1, 2, 0 is the drawing with view 2,
  // although the record passed in has view 0. Two drawings are left, so index 2 is then out of
  // range.
  ASSERT_TRUE(file_.RemoveRecord(changed, 1));
  EXPECT_EQ(Text(L"Machine/PolygonDrawing/View/text()"), L"10");
  EXPECT_FALSE(file_.RemoveRecord(changed, 2));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <PolygonDrawing> offset 2");
}

TEST_F(MachineFileNavigation, DrawingsWithoutAReadableViewArePassedOver)
{
  // The text "abc" must not pass for view 0, and a drawing without a view must not stop the
  // search; the match is the third drawing, the last position searched.
  Machine(L"<PolygonDrawing><View>abc</View></PolygonDrawing><PolygonDrawing/>"
          L"<PolygonDrawing><View>0</View><Polygon2D><X>1</X></Polygon2D></PolygonDrawing>");
  XMLPolygonDrawing drawing = Drawing(0, {Polygon({}, 1)});
  // The polygon has no colour, so the list ends before it: the drawing reads empty.
  ASSERT_TRUE(file_.ExtractRecord(drawing));
  EXPECT_TRUE(drawing.Polygons.empty());
}
