// The implement calibration pages in a calibration sheet on the headless display, driven through
// the sheet's own Back, Next and Finish: what each page shows, where it lets the user go, what it
// hands to the sheet, and the result pages recalculating on every activation.
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateIntroDlg.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/calibration/ImplementCalibrateTrackResultsDlg.h"
#include "rigvane/tests/calibration/ImplementCalibrationTestSupport.h"

#include <gtest/gtest.h>

namespace implcaltest::pages {
namespace {

namespace ids = implcal_ids;

// Tolerance, in metres, for values that went through the layout geometry or were typed in. Values
// that are only copied between sheet and page are compared exactly with EXPECT_EQ instead.
constexpr double kTol = 1e-6;
// The heading lies along neither grid axis, so north and east both change when the machine moves
// ahead, and a mix-up of ahead and right shows in the results.
constexpr double kHeading = 0.4;
const geo_nee kLeftEdge{800.0, 600.0, 20.0};
// The order is ahead, above, right. Each sensor stands inside its edge, the left one 0.25 to the
// right and the right one 0.3 to the left, so they are 5.0 - 0.25 - 0.3 = 4.45 m apart across the
// machine. All the numbers differ, so a swapped field or side fails a check.
const Local kLeftSensor{0.3, 1.8, 0.25};
const Local kRightSensor{0.35, 1.9, -0.3};
// Track 1 is laid out from the left edge and track 2 from the right edge, each 0.7 m inwards and
// 1.2 m behind, which puts 5.0 - 1.4 = 3.6 m between them.
const Local kTrack1{-1.2, 0.0, 0.7};
const Local kTrack2{-1.2, 0.0, -0.7};
constexpr double kWidth = 5.0;

// Derived from the left edge and the width, so the expected width and the measured points cannot
// drift apart when a constant is changed.
geo_nee RightEdge()
{
  return At(kLeftEdge, kHeading, Local{0.0, 0.0, kWidth});
}

// The buffer holds 255 characters and the terminator; a longer text comes back cut, which matters
// where a whole instruction is compared. An id without a control gives an empty string.
std::wstring TextOf(CWnd& page, UINT id)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 256);
  return text;
}

// IsWindowVisible also asks the parents, so this is true only while the page itself is on screen.
// Call it for the active page of an opened sheet.
bool Shown(CWnd& page, UINT id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != 0;
}

// Holds the full GPS sheet for the tests that walk through all of it. Tests of a single page build
// their own small SheetRun and leave these members unused.
class ImplementCalibratePagesTest : public CalibrationFixture {
protected:
  void TearDown() override
  {
    // The sheet has pointers to the sensors below, which are declared after run and would be
    // destroyed before it. Ending the run here closes the sheet while the sensors and the base
    // fixture's set-up still exist.
    run.reset();
    CalibrationFixture::TearDown();
  }
  // The dual paver's GPS sheet with two tracks: intro, tracks 1 and 2, left and right edge,
  // heading reference, track results, left and right result.
  void BuildGpsSheet()
  {
    // The last argument of each page is its index in the sheet, the number Active() reports: 0 for
    // the introduction, 6 for the track results, 7 and 8 for the left and right result. A page
    // added in between shifts all later ones and the tests' Next and Back counts.
    run = std::make_unique<SheetRun<>>(implcal_TwoEdges);
    run->Add<CImplementCalibrateIntroDlg>();
    track1 = &run->Add<CImplementCalibrateEdgeGPSDlg>(implpoint_Track1, implcal_Track1, 0, 1);
    track2 = &run->Add<CImplementCalibrateEdgeGPSDlg>(implpoint_Track2, implcal_Track2, 0, 2);
    left = &run->Add<CImplementCalibrateEdgeGPSDlg>(implpoint_LeftEdge, implcal_LeftEdge, 0, 3);
    right = &run->Add<CImplementCalibrateEdgeGPSDlg>(implpoint_RightEdge, implcal_RightEdge, 0, 4);
    heading = &run->Add<CImplementCalibrateEdgeGPS2Dlg>(implpoint_HeadingReference2, implcal_HeadingReference,
                                                        0, 5);
    tracks = &run->Add<CImplementCalibrateTrackResultsDlg>(0, 6);
    leftResult = &run->Add<CImplementCalibrateResultDlg>(implresult_Left, 7);
    rightResult = &run->Add<CImplementCalibrateResultDlg>(implresult_Right, 8);
    // Skippable pages let a test press Next through them without entering a point, as the warning
    // test does. The casts give the braced list one element type.
    for (CImplementCalibrateEdgeDlg* page :
         {static_cast<CImplementCalibrateEdgeDlg*>(track1), static_cast<CImplementCalibrateEdgeDlg*>(track2),
          static_cast<CImplementCalibrateEdgeDlg*>(left), static_cast<CImplementCalibrateEdgeDlg*>(right),
          static_cast<CImplementCalibrateEdgeDlg*>(heading)})
      page->m_skippable = true;
    // Tracks and heading reference need only north and east; the edges stay three-dimensional
    // because the height of the sensors above them is calculated.
    track1->m_twoDimensional = track2->m_twoDimensional = heading->m_twoDimensional = true;
    tracks->m_fourTracks = false;

    // The observations must be in place before the introduction is left, since that is when both
    // sensors are read.
    leftSensor.observed = Point(At(kLeftEdge, kHeading, kLeftSensor));
    rightSensor.observed = Point(At(RightEdge(), kHeading, kRightSensor));
    // This sensor is never given to the sheet. It only stores the point 8 m ahead of the left
    // sensor until MeasureEverything lets the left sensor answer with it.
    headingSensor.observed = Point(At(leftSensorAt(), kHeading, Local{8.0, 0.0, 0.0}));
    CImplementCalibrateWizard& sheet = *run->sheet;
    sheet.m_sensor1 = &leftSensor;
    sheet.m_sensor2 = &rightSensor;
    // Differs from kWidth, so a width of 5.0 on a result page proves that it was calculated, and
    // 4.0 that nothing was.
    sheet.m_width = 4.0;
    run->Open();
  }
  static geo_nee leftSensorAt() { return At(kLeftEdge, kHeading, kLeftSensor); }
  // What the user enters on a point page: north and east (and elevation) of the point.
  static void Enter(CImplementCalibrateEdgeDlg& page, const geo_nee& p)
  {
    ::SetFocus(::GetDlgItem(::GetParent(page.m_hWnd), IDCANCEL));
    // Focus has gone to the sheet's Cancel button, so whatever an edit does on losing it is
    // finished before the values are written and cannot come after them.
    dlgtest::Pump();
    // The fields are set directly, not through the edits. They reach the sheet's measurement only
    // when the page is left, so Next or Back has to follow.
    page.Coordinates().north.m_value = p.north;
    page.Coordinates().east.m_value = p.east;
    page.Coordinates().elevation.m_value = p.elev;
  }
  // Goes through the measurement pages entering the laid-out machine.
  void MeasureEverything()
  {
    // Starts on page 0 and presses Next six times in all, which ends on page 6, the track results,
    // with their first calculation done.
    run->Next(); // intro: both sensors observed
    Enter(*track1, At(kLeftEdge, kHeading, kTrack1));
    run->Next();
    // Track 2 is placed from the right edge, matching how its offset is expected back on the track
    // results page.
    Enter(*track2, At(RightEdge(), kHeading, kTrack2));
    run->Next();
    Enter(*left, kLeftEdge);
    run->Next();
    Enter(*right, RightEdge());
    run->Next();
    // The heading reference comes from the first sensor, which has moved ahead.
    leftSensor.observed = headingSensor.observed;
    // Measured by a real click and not by Enter, so that the page takes the point from the sheet's
    // first sensor. This is the left sensor's second request.
    ClickCentre(::GetDlgItem(heading->m_hWnd, ids::kMeasure));
    dlgtest::Pump();
    run->Next();
  }

  std::unique_ptr<SheetRun<>> run;
  ObservingSensor leftSensor, rightSensor, headingSensor;
  CImplementCalibrateEdgeGPSDlg *track1 = nullptr, *track2 = nullptr, *left = nullptr, *right = nullptr;
  CImplementCalibrateEdgeGPS2Dlg* heading = nullptr;
  CImplementCalibrateTrackResultsDlg* tracks = nullptr;
  CImplementCalibrateResultDlg *leftResult = nullptr, *rightResult = nullptr;
};

// The whole GPS run: the introduction observes both sensors, the point pages hand their points
// over when left, the result pages show the calculated layout, and Finish leaves in the sheet
// what the result pages held when the sheet closed.
TEST_F(ImplementCalibratePagesTest, GpsRunShowsTheLayoutAndFinishLeavesItInTheSheet)
{
  BuildGpsSheet();
  // The introduction shows the title of the sheet's kind, implcal_TwoEdges; the later pages put
  // their own title in its place.
  EXPECT_EQ(run->Title(), L"Dual Sensor Calibration");
  EXPECT_EQ(TextOf(*run->sheet->GetPage(0), ids::kInstruction),
            L"1. Ensure the machine's tracks are straight ahead.\r\n2. Ensure the machine is level.\r\n3. "
            L"Press Next "
            L"to start the calibration routine. \r\n\r\nNote: Steps can be skipped by pressing 'Next'.");
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  EXPECT_FALSE(run->Enabled(ID_WIZBACK));

  MeasureEverything();
  CImplementCalibrateWizard& sheet = *run->sheet;
  // The left sensor was read twice, by the introduction and for the heading reference; the right
  // one only by the introduction.
  EXPECT_EQ(leftSensor.requests.size(), 2u);
  EXPECT_EQ(rightSensor.requests.size(), 1u);
  EXPECT_TRUE(sheet.m_measurements[implcal_HeadingReference].position.Ok2DGrid());

  ASSERT_EQ(run->Active(), 6);
  EXPECT_EQ(run->Title(), L"Track Calibration Result");
  EXPECT_NEAR(tracks->m_ahead[0].m_value, kTrack1.ahead, kTol);
  // The first side row counts to the left, so track 1 at 0.7 to the right of the left edge shows
  // as -0.7. The second row counts to the right and shows track 2's -0.7 unchanged.
  EXPECT_NEAR(tracks->m_side[0].m_value, -kTrack1.right, kTol);
  EXPECT_NEAR(tracks->m_ahead[1].m_value, kTrack2.ahead, kTol);
  EXPECT_NEAR(tracks->m_side[1].m_value, kTrack2.right, kTol);

  run->Next();
  ASSERT_EQ(run->Active(), 7);
  EXPECT_EQ(run->Title(), L"Left Side Calibration Result");
  EXPECT_NEAR(leftResult->m_above.m_value, kLeftSensor.above, kTol);
  EXPECT_NEAR(leftResult->m_ahead.m_value, kLeftSensor.ahead, kTol);
  EXPECT_NEAR(leftResult->m_right.m_value, kLeftSensor.right, kTol);
  // The sheet started with 4.0; 5.0 comes from the two entered edges.
  EXPECT_NEAR(leftResult->m_width.m_value, kWidth, kTol);
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  EXPECT_TRUE(run->Enabled(ID_WIZBACK));

  run->Next();
  ASSERT_EQ(run->Active(), 8);
  EXPECT_EQ(run->Title(), L"Right Side Calibration Result");
  EXPECT_NEAR(rightResult->m_right.m_value, kRightSensor.right, kTol);
  // The last result page offers Finish in place of Next.
  EXPECT_TRUE(run->Enabled(ID_WIZFINISH));
  EXPECT_FALSE(run->Enabled(ID_WIZNEXT));

  // The user corrects a value, then finishes.
  run->Unfocus();
  // The calculated value is 1.9, so 1.95 in the sheet afterwards can only be the correction and
  // not a fresh calculation.
  rightResult->m_above.m_value = 1.95;
  run->Press(ID_WIZFINISH);
  // The result pages write their values back as the sheet closes, so the offsets may be checked
  // only after this call. The sheet object itself lives until run is reset, which keeps the
  // reference valid.
  run->Close();
  EXPECT_NEAR(sheet.m_offsets[implcal_LeftSensor].right, kLeftSensor.right, kTol);
  EXPECT_EQ(sheet.m_offsets[implcal_RightSensor].above, 1.95);
  EXPECT_NEAR(sheet.m_width, kWidth, kTol);
  EXPECT_NEAR(sheet.m_offsets[implcal_Track2Offset].right, kTrack2.right, kTol);
}

// Back from a result page and forward again recalculates both: what the user had changed is
// replaced; Reset does the same on the page itself.
TEST_F(ImplementCalibratePagesTest, BackAndForwardRecalculate)
{
  BuildGpsSheet();
  MeasureEverything();
  run->Next();
  ASSERT_EQ(run->Active(), 7);
  // Takes the focus off the edits before fields are set from the test, for the same reason as in
  // Enter.
  run->Unfocus();
  leftResult->m_ahead.m_value = 0.9;
  // Changes the track page while it is not the active one; activating it again must bring back
  // -0.7 in place of 3.0.
  tracks->m_side[0].m_value = 3.0;
  run->Back();
  ASSERT_EQ(run->Active(), 6);
  EXPECT_NEAR(tracks->m_side[0].m_value, -kTrack1.right, kTol);
  run->Next();
  ASSERT_EQ(run->Active(), 7);
  EXPECT_NEAR(leftResult->m_ahead.m_value, kLeftSensor.ahead, kTol);

  run->Unfocus();
  leftResult->m_ahead.m_value = 0.9;
  // Reset recalculates without leaving the page, so 0.9 goes back to 0.3 while page 7 stays
  // active.
  ClickCentre(leftResult->ResetButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_NEAR(leftResult->m_ahead.m_value, kLeftSensor.ahead, kTol);

  // Going back to a point page and measuring it again changes what the results show.
  run->Back();
  run->Back();
  run->Back();
  ASSERT_EQ(run->Active(), 4);
  geo_nee moved = RightEdge();
  // The right edge moves half a metre outwards, so the width goes from 5.0 to 5.5. The heading
  // reference measured earlier is kept while page 5 is passed again.
  moved = At(moved, kHeading, Local{0.0, 0.0, 0.5});
  Enter(*right, moved);
  run->Next();
  run->Next();
  run->Next();
  ASSERT_EQ(run->Active(), 7);
  EXPECT_NEAR(leftResult->m_width.m_value, kWidth + 0.5, kTol);
}

// A calculation that stops on its warning leaves the result pages with what the sheet held.
TEST_F(ImplementCalibratePagesTest, AWarningLeavesTheResultsAsTheSheetHeldThem)
{
  BuildGpsSheet();
  CImplementCalibrateWizard& sheet = *run->sheet;
  // Set before any result page has been active, with numbers that differ from the layout's, so
  // that values left alone can be told from calculated ones.
  sheet.m_offsets[implcal_LeftSensor] = ImplementOffsets{0.11, 1.11, 0.21};
  // Five steps lead from the introduction to the heading page. Both sensors are observed on the
  // way and the point pages are passed empty.
  run->Next();
  run->Next();
  run->Next();
  run->Next();
  run->Next();
  // The heading reference at the left sensor's own place.
  Enter(*heading, leftSensorAt());
  // With no distance between the sensor's first place and the heading reference there is no
  // direction to calculate. Activating the track results runs the calculation and raises the
  // warning, but the page still becomes active.
  std::vector<std::wstring> shown = Answering([&] { run->Next(); });
  ASSERT_EQ(run->Active(), 6);
  // Separates the two steps, so the comparison shows one warning for each result page and not two
  // for one of them.
  shown.push_back(L"-");
  const std::vector<std::wstring> more = Answering([&] { run->Next(); });
  shown.insert(shown.end(), more.begin(), more.end());
  const std::wstring warning =
      L"Warning|Invalid input: Heading measurement to close to original. Please measure again!";
  EXPECT_EQ(shown, (std::vector<std::wstring>{warning, L"-", warning}));
  // Exact comparison: 0.11 was put in above and 4.0 comes from BuildGpsSheet, and neither may have
  // been recalculated.
  EXPECT_EQ(leftResult->m_ahead.m_value, 0.11);
  EXPECT_EQ(leftResult->m_width.m_value, 4.0);
}

// Point pages: the title by kind, the page kept with its message while a point that may not be
// skipped is incomplete, a two-dimensional page content with north and east.
TEST_F(ImplementCalibratePagesTest, PointPagesTitleAndCompleteness)
{
  struct Case {
    int kind;
    const wchar_t* title;
  };
  // Kinds 4 and 5 share a title, and 0, which names no particular point, falls back to the general
  // one.
  const Case titles[] = {{1, L"Measure Left Edge"},
                         {2, L"Measure Right Edge"},
                         {3, L"Measure Machine Reference Point"},
                         {4, L"Measure Heading Reference Point"},
                         {5, L"Measure Heading Reference Point"},
                         {6, L"Measure Track 1"},
                         {9, L"Measure Track 4"},
                         {0, L"Measure Edge"}};
  for (const Case& c : titles) {
    SCOPED_TRACE(c.kind);
    SheetRun<> sheet;
    sheet.Add<CImplementCalibrateEdgeGPSDlg>(c.kind, implcal_LeftEdge, 0, 0);
    sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
    sheet.Open();
    EXPECT_EQ(sheet.Title(), c.title);
  }

  // The point is what the user entered, with GEO_UNSET for an empty field; leaves tells whether
  // Next may go on from the page.
  struct Completeness {
    const char* name;
    bool twoDimensional, skippable;
    geo_nee point;
    bool leaves;
  };
  const Completeness cases[] = {
      {"3D point", false, false, {1.0, 2.0, 3.0}, true},
      {"3D page, no elevation", false, false, {1.0, 2.0, GEO_UNSET}, false},
      {"2D page, no elevation", true, false, {1.0, 2.0, GEO_UNSET}, true},
      {"2D page, no east", true, false, {1.0, GEO_UNSET, GEO_UNSET}, false},
      {"nothing, skippable", false, true, {GEO_UNSET, GEO_UNSET, GEO_UNSET}, true},
  };
  for (const Completeness& c : cases) {
    SCOPED_TRACE(c.name);
    SheetRun<> sheet;
    auto& page = sheet.Add<CImplementCalibrateEdgeGPSDlg>(implpoint_LeftEdge, implcal_LeftEdge, 0, 0);
    // Gives Next a page to go to, so the active index tells the outcome: 1 when the point page was
    // left, 0 when it was kept.
    sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
    // The flags are set before Open, since the elevation fields are already shown or hidden when
    // the page comes up.
    page.m_twoDimensional = c.twoDimensional;
    page.m_skippable = c.skippable;
    sheet.Open();
    EXPECT_EQ(Shown(page, ids::kElevation), !c.twoDimensional);
    EXPECT_EQ(Shown(page, ids::kOffsetAbove), !c.twoDimensional);
    Enter(page, c.point);
    // Answering collects each message box as caption, bar and text, so an empty list means that
    // the page was left without a word.
    const std::vector<std::wstring> shown = Answering([&] { sheet.Next(); });
    EXPECT_EQ(sheet.Active(), c.leaves ? 1 : 0);
    if (c.leaves)
      EXPECT_TRUE(shown.empty());
    else
      EXPECT_EQ(shown, std::vector<std::wstring>{L"Calibration|Measurement information is not complete !"});
  }
}

// The typed-in page: its texts, offsets starting at 0, and what the user typed reaching the
// sheet's measurement when the page is left (Back included).
TEST_F(ImplementCalibratePagesTest, TypedPointReachesTheSheetOnLeaving)
{
  SheetRun<> sheet;
  sheet.Add<CImplementCalibrateIntroDlg>();
  auto& page = sheet.Add<CImplementCalibrateEdgeGPSDlg>(implpoint_Track2, implcal_Track2, 0, 1);
  sheet.Open();
  sheet.Next();
  ASSERT_EQ(sheet.Active(), 1);
  EXPECT_EQ(TextOf(page, ids::kInstruction), L"Enter Measurement.");
  EXPECT_EQ(TextOf(page, ids::kOffsetTitle), L"Local Offset.");
  EXPECT_EQ(TextOf(page, ids::kNorthLabel), L"N");
  EXPECT_EQ(TextOf(page, ids::kEastLabel), L"E");
  EXPECT_EQ(TextOf(page, ids::kElevationLabel), L"Z");
  EXPECT_EQ(TextOf(page, ids::kOffsetAboveLabel), L"Above");
  EXPECT_EQ(TextOf(page, ids::kOffsetRightLabel), L"Right");
  EXPECT_EQ(TextOf(page, ids::kOffsetAheadLabel), L"Ahead");
  EXPECT_EQ(page.m_offsetAbove.m_value, 0.0);
  EXPECT_EQ(page.m_offsetAhead.m_value, 0.0);

  // Typed into the edits as a user does.
  struct Typed {
    UINT id;
    const wchar_t* text;
  };
  // The last edit still has the focus when Back is pressed, so its value must be taken on leaving
  // too. The offset above is not typed and has to arrive as its starting 0.0.
  for (const Typed& t :
       {Typed{ids::kNorth, L"1234.5"}, Typed{ids::kEast, L"678.25"}, Typed{ids::kElevation, L"12"},
        Typed{ids::kOffsetRight, L"-0.4"}, Typed{ids::kOffsetAhead, L"0.15"}}) {
    ClickCentre(::GetDlgItem(page.m_hWnd, static_cast<int>(t.id)));
    dlgtest::Pump();
    Type(t.text);
    dlgtest::Pump();
  }
  // The page is left backwards here; the other tests hand points over with Next.
  sheet.Back();
  ASSERT_EQ(sheet.Active(), 0);
  ImplementMeasurement& m = sheet.sheet->m_measurements[implcal_Track2];
  EXPECT_NEAR(m.position.Northing(), 1234.5, kTol);
  EXPECT_NEAR(m.position.Easting(), 678.25, kTol);
  EXPECT_NEAR(m.position.Elevation(), 12.0, kTol);
  EXPECT_NEAR(m.right, -0.4, kTol);
  EXPECT_NEAR(m.ahead, 0.15, kTol);
  EXPECT_EQ(m.above, 0.0);
  // Back on the first page stays.
  sheet.Back();
  EXPECT_EQ(sheet.Active(), 0);
}

// The heading reference page observes the machine's first sensor; without one it says so, and
// leaving it hands only the position over.
TEST_F(ImplementCalibratePagesTest, HeadingPageMeasuresWithTheFirstSensor)
{
  SheetRun<> sheet;
  auto& page =
      sheet.Add<CImplementCalibrateEdgeGPS2Dlg>(implpoint_HeadingReference2, implcal_HeadingReference, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  page.m_twoDimensional = true;
  // An offset the heading page does not own. It must still be 0.7 after the page is left, which
  // fails if the page writes its own offsets along with the position.
  sheet.sheet->m_measurements[implcal_HeadingReference].ahead = 0.7;
  sheet.Open();
  EXPECT_EQ(TextOf(page, ids::kInstruction),
            L"Move machine straight forward then press 'Measure' to capture heading reference point.");
  ASSERT_NE(page.MeasureButton(), nullptr);
  HWND measure = page.MeasureButton()->m_hWnd;

  // A new sheet has no first sensor, so the click must end in a message and leave the page usable
  // for the second try.
  EXPECT_EQ(Answering([&] {
              ClickCentre(measure);
              dlgtest::Pump();
            }),
            std::vector<std::wstring>{L"Error|Internal error: sensor not set"});

  ObservingSensor sensor;
  sensor.observed = CGeoPoint(50.0, 60.0, 7.0);
  // Set while the page is already open: the sensor is looked up at the click, not when the page is
  // created.
  sheet.sheet->m_sensor1 = &sensor;
  ClickCentre(measure);
  dlgtest::Pump();
  ASSERT_EQ(sensor.requests.size(), 1u);
  // The page itself asks for three measurements; the sensor only records the request.
  EXPECT_EQ(sensor.requests[0].requiredCount, 3);
  EXPECT_NEAR(page.Coordinates().north.m_value, 50.0, kTol);
  sheet.Next();
  ImplementMeasurement& m = sheet.sheet->m_measurements[implcal_HeadingReference];
  EXPECT_NEAR(m.position.Easting(), 60.0, kTol);
  EXPECT_EQ(m.ahead, 0.7);
}

// A point page's picture: loaded while the page is active, over the placeholder's place, and
// let go when the page is left.
TEST_F(ImplementCalibratePagesTest, PointPagePictureWhileActive)
{
  constexpr int kBitmap = 13209; // a bitmap of the library's resources
  SheetRun<> sheet;
  auto& page = sheet.Add<CImplementCalibrateEdgeGPSDlg>(implpoint_LeftEdge, implcal_LeftEdge, kBitmap, 0);
  // No point is entered here, and without this flag Next would keep the page and its picture.
  page.m_skippable = true;
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_TRUE(page.Picture().Loaded());
  // The placeholder's rectangle comes in screen coordinates and is mapped to the page's client
  // area, as its two corner points, before it is compared with the picture's.
  RECT placeholder{};
  ::GetWindowRect(::GetDlgItem(page.m_hWnd, ids::kPicture), &placeholder);
  ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&placeholder), 2);
  // Left and bottom are the edges compared; the picture's width and height are not checked.
  EXPECT_EQ(page.Picture().Rect().left, placeholder.left);
  EXPECT_EQ(page.Picture().Rect().bottom, placeholder.bottom);
  sheet.Next();
  EXPECT_FALSE(page.Picture().Loaded());
  sheet.Back();
  EXPECT_TRUE(page.Picture().Loaded());
}

// The result page's texts and buttons by kind.
TEST_F(ImplementCalibratePagesTest, ResultPageTextsAndButtonsByKind)
{
  struct Case {
    int kind;
    const wchar_t* title;
    const wchar_t* instructionStart;
    const wchar_t* widthLabel;
    // True where the page offers Next and false where it offers Finish. The kind decides this, not
    // the position: each sheet below has a second page, yet kinds 2, 4, 5 and 0 show Finish.
    bool next;
    // True when the page shows the right sensor's offsets, false for the left's. Kind 0 shows the
    // left ones although it offers Finish.
    bool showsRight;
  };
  const Case cases[] = {
      {1, L"Left Side Calibration Result", L"The offsets from the left edge to the left sensor", L"Width :",
       true, false},
      {2, L"Right Side Calibration Result", L"The offsets from the right edge to the right sensor",
       L"Width :", false, true},
      {3, L"Rear Calibration Result", L"The offsets from the reference point to the rear sensor", L"Length :",
       true, false},
      {4, L"Front Calibration Result", L"The offsets from the reference point to the front sensor",
       L"Length :", false, true},
      {5, L"Front Calibration Result", L"The offsets from the reference point to the front sensor",
       L"Length :", false, true},
      {0, L"Calibration Result", L"The offsets from edge to sensor have been calculated.", L"Width :", false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SheetRun<> sheet;
    // Nothing is measured in these sheets, so the page shows what is stored here: ahead is 0.1
    // from the left sensor or 0.4 from the right.
    sheet.sheet->m_offsets[implcal_LeftSensor] = ImplementOffsets{0.1, 0.2, 0.3};
    sheet.sheet->m_offsets[implcal_RightSensor] = ImplementOffsets{0.4, 0.5, 0.6};
    auto& page = sheet.Add<CImplementCalibrateResultDlg>(c.kind, 0);
    sheet.Add<CImplementCalibrateResultDlg>(implresult_Right, 1);
    sheet.Open();
    EXPECT_EQ(sheet.Title(), c.title);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the given words.
    EXPECT_EQ(TextOf(page, ids::kInstruction).rfind(c.instructionStart, 0), 0u);
    EXPECT_NE(TextOf(page, ids::kInstruction)
                  .find(L"\r\nCarefully modify if desired and press Next.\r\nPress Reset "
                        L"to recalculate from measured points."),
              std::wstring::npos);
    EXPECT_EQ(TextOf(page, ids::kResultWidthLabel), c.widthLabel);
    EXPECT_EQ(TextOf(page, ids::kResultAboveLabel), L"Above");
    EXPECT_EQ(TextOf(page, ids::kResultAheadLabel), L"Ahead");
    EXPECT_EQ(TextOf(page, ids::kResultRightLabel), L"Right");
    EXPECT_EQ(sheet.Enabled(ID_WIZNEXT), c.next);
    EXPECT_EQ(sheet.Enabled(ID_WIZFINISH), !c.next);
    EXPECT_EQ(page.m_ahead.m_value, c.showsRight ? 0.4 : 0.1);
  }
}

// The track rows by layout: labels, rows shown, values, and everything written back on
// destruction, hidden rows unchanged and values never set staying unset.
TEST_F(ImplementCalibratePagesTest, TrackRowsByLayoutAndWriteBack)
{
  struct Case {
    const char* name;
    // These become the page's m_fourTracks, m_thirdTrackRight, m_trackTwoAtRear and m_threeTracks,
    // in this order.
    bool four, thirdRight, twoAtRear, three;
    bool shown[4];
    // Labels are compared letter for letter, including the blank after the colon, which differs
    // between cases.
    const wchar_t* row3Side;
    const wchar_t* row4Ahead;
    const wchar_t* row4Side;
    // Expected numbers for the labels above. Behind and left turn the sign: track 3 at -3.1 ahead
    // and 0.9 right shows 3.1 behind and -0.9 left, or 0.9 once its side is right. With the third
    // track on the right, the hidden row 4 holds track 2 instead, 1.2 ahead becoming -1.2 behind.
    double row3Side_, row4Ahead_, row4Side_;
  };
  // t1 (1.1, 0.7), t2 (1.2, 0.8), t3 (-3.1, 0.9), t4 (-3.2, -1.0) as ahead, right.
  const Case cases[] = {
      {"none",
       false,
       false,
       false,
       false,
       {true, true, false, false},
       L"3: Left",
       L"4:Behind",
       L"4: Right",
       -0.9,
       3.2,
       -1.0},
      {"four tracks",
       true,
       false,
       false,
       false,
       {true, true, true, true},
       L"3: Left",
       L"4:Behind",
       L"4:Right",
       -0.9,
       3.2,
       -1.0},
      {"three tracks",
       false,
       false,
       false,
       true,
       {true, true, true, true},
       L"3: Left",
       L"4:Behind",
       L"4:Right",
       -0.9,
       3.2,
       -1.0},
      {"third track right",
       true,
       true,
       false,
       false,
       {true, true, true, false},
       L"3: Right",
       L"4:Behind",
       L"4:Right",
       0.9,
       -1.2,
       0.8},
      {"track two at rear",
       true,
       false,
       true,
       false,
       {true, false, true, true},
       L"3: Left",
       L"2:Behind",
       L"2:Right",
       -0.9,
       3.2,
       -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetRun<> sheet;
    CImplementCalibrateWizard& s = *sheet.sheet;
    // A track has no height of its own in this layout, so above stays unset.
    s.m_offsets[implcal_Track1Offset] = ImplementOffsets{1.1, GEO_UNSET, 0.7};
    s.m_offsets[implcal_Track2Offset] = ImplementOffsets{1.2, GEO_UNSET, 0.8};
    s.m_offsets[implcal_Track3Offset] = ImplementOffsets{-3.1, GEO_UNSET, 0.9};
    s.m_offsets[implcal_Track4Offset] = ImplementOffsets{-3.2, GEO_UNSET, -1.0};
    auto& page = sheet.Add<CImplementCalibrateTrackResultsDlg>(0, 0);
    // Set before Open, because rows, labels and signs are settled when the page comes up.
    page.m_fourTracks = c.four;
    page.m_thirdTrackRight = c.thirdRight;
    page.m_trackTwoAtRear = c.twoAtRear;
    page.m_threeTracks = c.three;
    sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
    sheet.Open();
    for (int row = 0; row < 4; ++row) {
      // The ahead edit and the side label stand for the whole row.
      EXPECT_EQ(Shown(page, ids::kTrackRows[row].ahead), c.shown[row]) << row;
      EXPECT_EQ(Shown(page, ids::kTrackRows[row].sideLabel), c.shown[row]) << row;
    }
    EXPECT_EQ(TextOf(page, ids::kTrackRows[0].aheadLabel), L"1:Ahead");
    EXPECT_EQ(TextOf(page, ids::kTrackRows[0].sideLabel), L"1: Left");
    EXPECT_EQ(TextOf(page, ids::kTrackRows[2].aheadLabel), L"3:Behind");
    EXPECT_EQ(TextOf(page, ids::kTrackRows[2].sideLabel), c.row3Side);
    EXPECT_EQ(TextOf(page, ids::kTrackRows[3].aheadLabel), c.row4Ahead);
    EXPECT_EQ(TextOf(page, ids::kTrackRows[3].sideLabel), c.row4Side);
    EXPECT_EQ(page.m_ahead[0].m_value, 1.1);
    EXPECT_EQ(page.m_side[0].m_value, -0.7);
    EXPECT_EQ(page.m_ahead[2].m_value, 3.1);
    EXPECT_EQ(page.m_side[2].m_value, c.row3Side_);
    EXPECT_EQ(page.m_ahead[3].m_value, c.row4Ahead_);
    EXPECT_EQ(page.m_side[3].m_value, c.row4Side_);

    sheet.Unfocus();
    page.m_side[0].m_value = -0.75; // track 1 moved 5 cm outwards
    sheet.Close();
    // The left side's sign is turned back on writing, so -0.75 on the page becomes 0.75 to the
    // right in the sheet.
    EXPECT_EQ(s.m_offsets[implcal_Track1Offset].right, 0.75);
    EXPECT_EQ(s.m_offsets[implcal_Track1Offset].ahead, 1.1);
    EXPECT_EQ(s.m_offsets[implcal_Track2Offset].ahead, 1.2);
    EXPECT_EQ(s.m_offsets[implcal_Track2Offset].right, 0.8);
    EXPECT_EQ(s.m_offsets[implcal_Track3Offset].ahead, -3.1);
    EXPECT_EQ(s.m_offsets[implcal_Track3Offset].right, 0.9);
    // With the third track on the right, row 4 held track 2's -1.2 and 0.8. Writing that hidden
    // row to track 4 would fail here, where -3.2 and -1.0 must survive.
    EXPECT_EQ(s.m_offsets[implcal_Track4Offset].ahead, -3.2);
    EXPECT_EQ(s.m_offsets[implcal_Track4Offset].right, -1.0);
  }

  // Tracks the machine does not have carry no values: they stay without one.
  SheetRun<> sheet;
  auto& page = sheet.Add<CImplementCalibrateTrackResultsDlg>(0, 0);
  page.m_fourTracks = false;
  sheet.sheet->m_offsets[implcal_Track1Offset] = ImplementOffsets{1.0, GEO_UNSET, 0.5};
  sheet.Open();
  // Turning the sign for behind and left has to pass over an unset value, or it would become a
  // number that no longer counts as unset.
  EXPECT_EQ(page.m_ahead[2].m_value, GEO_UNSET);
  EXPECT_EQ(page.m_side[2].m_value, GEO_UNSET);
  sheet.Close();
  // The same holds on the way back: closing must not write a negated or zero offset for a track
  // that never had one.
  for (int t : {implcal_Track3Offset, implcal_Track4Offset}) {
    EXPECT_EQ(sheet.sheet->m_offsets[t].ahead, GEO_UNSET) << t;
    EXPECT_EQ(sheet.sheet->m_offsets[t].right, GEO_UNSET) << t;
  }
}

} // namespace
} // namespace implcaltest::pages
