// The trencher boom page: the boom angle from the three lengths and when a typed angle agrees
// with it, and the page in the running setup wizard on the headless screen: which mount points
// show the angle, the mode each stored angle starts in, the messages of an impossible geometry
// (reverting, staying or asking), and what leaving writes into the trencher, propulsion and
// dimension records.
#include "rigvane/trenchers/TrencherPagesBoom.h"
#include "rigvane/trenchers/TrencherPagesDimensions.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace trencher_boom_page_test {

using Page = CTrencherDlg;
// The value a length field holds when it has nothing to show. Tests compare it exactly, because
// any usual tolerance would accept a plain 0 as well.
constexpr double kUnset = 2e-308;
constexpr double kDegree = std::numbers::pi / 180.0;
// The trencher record keeps its angles to six decimals.
constexpr double kRecorded = 1e-6;

TEST(TrencherBoomAngle, TheAngleComesFromTheHeightDifferenceAlongTheBoom)
{
  // The angle is asin((pivot - wheel) / boom), positive when the pivot is the higher end: (3 - 1)
  // / 4 gives 30 degrees. A ratio of exactly 1 still counts. The two tiny booms have a height
  // difference of 0, so it is the length itself that is refused there, and a NaN height has to
  // give no angle instead of a NaN one.
  const struct {
    double boom, pivot, wheel;
    std::optional<double> expected;
  } cases[] = {
      {4.0, 3.0, 1.0, std::asin(0.5)},
      {4.0, 1.0, 3.0, -std::asin(0.5)},
      {2.0, 1.0, 1.0, 0.0},
      {2.0, 3.0, 1.0, std::numbers::pi / 2}, // the boom straight down
      {1.0, 3.0, 1.0, std::nullopt},         // longer difference than boom
      {0.5e-5, 1.0, 1.0, std::nullopt},      // too short a boom
      {-0.5e-5, 1.0, 1.0, std::nullopt},
      {2.0, std::nan(""), 1.0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boom << " " << c.pivot << " " << c.wheel);
    const std::optional<double> angle = TrencherBoomAngle(c.boom, c.pivot, c.wheel);
    // Once both agree on having a value, testing angle alone is enough to make both dereferences
    // below valid.
    ASSERT_EQ(angle.has_value(), c.expected.has_value());
    if (angle) {
      EXPECT_NEAR(*angle, *c.expected, 1e-12);
    }
  }
}

TEST(TrencherBoomAngle, AnglesAgreeWithinATenthOfAPercent)
{
  // The limit is relative to the computed angle: 0.5004 is off by 0.08 percent and agrees, 0.5006
  // by 0.12 percent and does not. Near a computed 0 that cannot work, so the entered angle has to
  // stay under 0.001 by itself; 5e-4 agrees with 1e-11, but 1e-3 does not, although the difference
  // is a hair under 0.001. The sign counts too.
  const struct {
    double entered, computed;
    bool agree;
  } cases[] = {
      {0.5, 0.5, true},       {0.5004, 0.5, true},     {0.5006, 0.5, false}, {0.4996, 0.5, true},
      {-0.5, 0.5, false},     {0.0, 0.0, true},        {0.0009, 0.0, true},  {0.0011, 0.0, false},
      {0.0, 0.3, false},      {1e-3, 1e-11, false},    {5e-4, 1e-11, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnglesAgree(c.entered, c.computed), c.agree) << c.entered << " " << c.computed;
}

// Tests seed the records, open the page on them, type and press Next, then read the records back.
// A test that opens the wizard again closes it and drops the record file first, so that Seed does
// not write on top of the previous case.
class TrencherBoomPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // The tests type plain numbers and compare them with the metre values in the records, so the
    // display unit has to be metres before a page opens.
    UseMetres();
  }
  // A trencher record with a 4 m boom, the pivot 3 m up and a 1 m wheel (a 30 degree boom), two
  // legs 2.2 m apart and a chain of the given type.
  void Seed(double boomSlope, const wchar_t* attachment = L"StandardTrencher")
  {
    XMLTrencher trencher;
    trencher.BoomLength = 4.0;
    trencher.PivotHeight = 3.0;
    trencher.WheelRadius = 1.0;
    trencher.TrackPivotOffset = 0.7;
    trencher.BoomSlopeAtZero = boomSlope;
    // A failed assertion in here ends only Seed, not the test that called it.
    ASSERT_TRUE(File().ModifyRecord(trencher, true));
    XMLPropulsion propulsion;
    propulsion.TrackLength = 3.2;
    // The legs are at different distances ahead, and neither equals the 0.7 pivot distance above.
    // That lets the tests tell which of the three a page showed and whether leaving it overwrote
    // both legs.
    propulsion.Offsets = {{L"Left Leg", 0.2, -1.0}, {L"Right Leg", 0.3, 1.2}};
    ASSERT_TRUE(File().CreateRecord(propulsion));
    XMLImplement implement;
    implement.Name = L"Chain";
    implement.Type = attachment;
    ASSERT_TRUE(File().CreateRecord(implement));
  }
  Page* OpenAt(SensorMountPoint mount)
  {
    return OpenOn<Page>([mount](Page& page) { page.m_mountPoint = mount; });
  }
  XMLTrencher ReadTrencher()
  {
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded as a failure and the default record goes back to the caller.
    XMLTrencher trencher;
    EXPECT_TRUE(File().ExtractRecord(trencher));
    return trencher;
  }
  // Windows reports a control as visible only if its parents are visible too, so this is
  // meaningful only while the page is the active one.
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  static std::wstring Caption(Page& page) { return Text(page.ModeButton()->m_hWnd); }
  bool AngleReadOnly(Page& page) { return (page.AngleEdit().GetStyle() & ES_READONLY) != 0; }
};

TEST_F(TrencherBoomPageTest, OnlyABoomReceiverShowsTheAngleAndEachMountWritesItsSlope)
{
  // Each case starts from a stored 30 degrees, so a written 0 shows that leaving the page replaced
  // it. A receiver on body and boom gets the angle of the geometry although the page does not show
  // it, and a cutting wheel gets 0 even with the receiver on the boom.
  const struct {
    SensorMountPoint mount;
    const wchar_t* attachment;
    bool shown;
    double written;
  } cases[] = {
      {SMP_BODY, L"StandardTrencher", false, 0.0},
      {SMP_BODY_AND_BOOM, L"StandardTrencher", false, std::asin(0.5)},
      {SMP_BODY_FRONT_AND_REAR, L"StandardTrencher", false, 0.0},
      {SMP_BOOM, L"StandardTrencher", true, std::asin(0.5)},
      {SMP_BOOM, L"CuttingWheel", false, 0.0},
      {SMP_BODY_AND_BOOM, L"CuttingWheel", false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mount << " " << CT2A(c.attachment));
    CloseWizard();
    file.reset();
    Seed(std::asin(0.5), c.attachment);
    Page* page = OpenAt(c.mount);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Trencher Boom");
    for (UINT id : {Page::kAngleLabel, Page::kAngle})
      EXPECT_EQ(Shown(*page, id), c.shown) << id;
    ASSERT_NE(page->ModeButton(), nullptr);
    EXPECT_EQ(::IsWindowVisible(page->ModeButton()->m_hWnd) != FALSE, c.shown) << "the mode button";
    EXPECT_TRUE(page->PictureLoaded());
    PressNext();
    // The record is written on the way out, so reading it back proves something only once the page
    // has really been left.
    ASSERT_EQ(ActivePage(), after);
    EXPECT_NEAR(ReadTrencher().BoomSlopeAtZero, c.written, kRecorded);
  }
  // With an impossible geometry the body-and-boom slope is 0.
  CloseWizard();
  file.reset();
  Seed(0.3);
  XMLTrencher trencher = ReadTrencher();
  // The height difference is still 2, more than a boom of 1, so there is no angle. The stored 0.3
  // makes the expected 0 distinguishable from a value left alone.
  trencher.BoomLength = 1.0;
  ASSERT_TRUE(File().ModifyRecord(trencher, true));
  ASSERT_NE(OpenAt(SMP_BODY_AND_BOOM), nullptr);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadTrencher().BoomSlopeAtZero, 0.0);
}

TEST_F(TrencherBoomPageTest, TheStoredAngleDecidesTheModeItStartsIn)
{
  // A stored angle that agrees with the lengths starts in the computed mode, and one that
  // disagrees, or has nothing to agree with (9 - 1 is more than the 4 m boom), starts in manual
  // entry. The factors 1.0009 and 1.0011 stay about 5e-5 from the limit, far more than the
  // rounding of the record could shift them.
  const struct {
    const char* what;
    double pivot, wheel, stored;
    bool manual;
  } cases[] = {
      {"pivot height at the wheel radius, angle 0", 1.0, 1.0, 0.0, false},
      {"the computed angle", 3.0, 1.0, std::asin(0.5), false},
      {"within a tenth of a percent", 3.0, 1.0, std::asin(0.5) * 1.0009, false},
      {"beyond a tenth of a percent", 3.0, 1.0, std::asin(0.5) * 1.0011, true},
      {"an impossible geometry", 9.0, 1.0, 0.2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWizard();
    file.reset();
    Seed(c.stored);
    XMLTrencher trencher = ReadTrencher();
    trencher.PivotHeight = c.pivot;
    trencher.WheelRadius = c.wheel;
    ASSERT_TRUE(File().ModifyRecord(trencher, true));
    Page* page = OpenAt(SMP_BOOM);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Manual(), c.manual);
    // The button's caption names the mode a click would switch to, not the one in force.
    EXPECT_EQ(Caption(*page), c.manual ? L"Use Geom:" : L"Enter Val:");
    EXPECT_EQ(AngleReadOnly(*page), !c.manual);
    // Compared with the record as read back, not with the table, because the record has rounded
    // the angle to six decimals.
    EXPECT_DOUBLE_EQ(page->AngleEdit().m_value, ReadTrencher().BoomSlopeAtZero) << "the stored angle is shown as it is";
  }
}

TEST_F(TrencherBoomPageTest, AChangedLengthRecomputesTheAngleOrRevertsWithAMessage)
{
  Seed(std::asin(0.5));
  Page* page = OpenAt(SMP_BOOM);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->Manual());
  // A boom of 8 halves the ratio to 2 / 8. It also becomes the accepted length that both refused
  // entries below have to fall back to.
  Retype(*page, Page::kBoomLength, L"8");
  EXPECT_TRUE(boxes.empty());
  EXPECT_NEAR(page->AngleEdit().m_value, std::asin(0.25), 1e-12);

  const struct {
    const wchar_t* typed;
    const wchar_t* message;
  } cases[] = {
      {L"", L"Boom length too small, would cause overflow errors."},
      {L"1", L"Value leads to invalid boom geometry:\nabs(pivotHeight-wheelRadius) must be less than boomLength."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CW2A(c.typed));
    // The list of message boxes keeps growing, so it is emptied for each case to make the count of
    // one meaningful.
    boxes.clear();
    Retype(*page, Page::kBoomLength, c.typed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_DOUBLE_EQ(page->Edit(Page::kBoomLength).m_value, 8.0) << "the last accepted length comes back";
    EXPECT_NEAR(page->AngleEdit().m_value, std::asin(0.25), 1e-12);
  }
  // Typed angles are not checked against the lengths until Next.
  boxes.clear();
  ClickWindow(page->ModeButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_TRUE(page->Manual());
  EXPECT_EQ(Caption(*page), L"Use Geom:");
  // The same length that was refused a moment ago is taken silently in manual mode. It stays in
  // the field, which sets up the impossible geometry the next click needs.
  Retype(*page, Page::kBoomLength, L"1");
  EXPECT_TRUE(boxes.empty());
  // Back to the geometry: refused while it has no angle.
  ClickWindow(page->ModeButton()->m_hWnd);
  dlgtest::Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Geometry invalid, can't compute boom slope.");
  EXPECT_TRUE(page->Manual());
  // With 4 the ratio is 2 / 4 again, so the switch back succeeds and the field changes to 30
  // degrees.
  Retype(*page, Page::kBoomLength, L"4");
  ClickWindow(page->ModeButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_FALSE(page->Manual());
  EXPECT_EQ(Caption(*page), L"Enter Val:");
  EXPECT_NEAR(page->AngleEdit().m_value, std::asin(0.5), 1e-12) << "the geometry's angle is put in";
}

TEST_F(TrencherBoomPageTest, ATypedAngleThatDisagreesIsAskedAbout)
{
  // The lengths give 30 degrees. Typing 30.01 is off by 0.03 percent and passes without a
  // question, 33 is off by 10 percent and is asked about. A boom of 1 has no angle to compare
  // with, so its question is a different one. No keeps the page open, Yes goes on with the typed
  // angle.
  const struct {
    const char* what;
    const wchar_t* boomLength;
    const wchar_t* angle;
    int answer;
    const wchar_t* question; // none: Next goes on without asking
    bool leaves;
  } cases[] = {
      {"agrees", L"4", L"30.01", IDYES, nullptr, true},
      {"disagrees, No", L"4", L"33", IDNO, L"Entered boom angle disagrees with lengths, are you sure ?", false},
      {"disagrees, Yes", L"4", L"33", IDYES, L"Entered boom angle disagrees with lengths, are you sure ?", true},
      {"no angle, No", L"1", L"10", IDNO, L"Entered geometry invalid. Boom angle NOT \"solveable\", use anyway ?",
       false},
      {"no angle, Yes", L"1", L"10", IDYES, L"Entered geometry invalid. Boom angle NOT \"solveable\", use anyway ?",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWizard();
    file.reset();
    boxes.clear();
    Seed(0.9); // not the geometry's: manual entry
    Page* page = OpenAt(SMP_BOOM);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Manual());
    // A boom of 1 can be typed only because the page is in manual entry; in the computed mode it
    // would be put back with a message.
    Retype(*page, Page::kBoomLength, c.boomLength);
    Retype(*page, Page::kAngle, c.angle);
    // Set before Next is pressed, because the question comes up and is answered during that press.
    answer = c.answer;
    PressNext();
    if (c.question) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.question);
      EXPECT_EQ(boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(ActivePage() == after, c.leaves);
    if (c.leaves) {
      double degrees = 0.0;
      // The expected angle is read from the same text that was typed, then turned from degrees
      // into the radians of the record.
      swscanf(c.angle, L"%lf", &degrees);
      EXPECT_NEAR(ReadTrencher().BoomSlopeAtZero, degrees * kDegree, kRecorded) << "the typed angle is kept";
    }
  }
}

TEST_F(TrencherBoomPageTest, LeavingWritesTheLengthsTheLegsAndTheDimensions)
{
  Seed(0.0);
  Page* page = OpenAt(SMP_BODY);
  ASSERT_NE(page, nullptr);
  // For a chain the distance comes from the trencher record's 0.7, not from the legs' 0.2 or 0.3.
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackToPivot).m_value, 0.7);
  // In this order each step leaves a solvable geometry: the height difference goes 2, 0.6, 0.7
  // against a boom of 2.5.
  Retype(*page, Page::kBoomLength, L"2.5");
  Retype(*page, Page::kPivotHeight, L"1.6");
  Retype(*page, Page::kWheelRadius, L"0.9");
  Retype(*page, Page::kTrackToPivot, L"1.1");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLTrencher trencher = ReadTrencher();
  EXPECT_DOUBLE_EQ(trencher.BoomLength, 2.5);
  EXPECT_DOUBLE_EQ(trencher.PivotHeight, 1.6);
  EXPECT_DOUBLE_EQ(trencher.WheelRadius, 0.9);
  EXPECT_DOUBLE_EQ(trencher.TrackPivotOffset, 1.1);
  XMLPropulsion propulsion;
  ASSERT_TRUE(File().ExtractRecord(propulsion));
  // The typed pivot distance replaces the ahead value of both legs, and their sideways positions
  // stay as seeded.
  const std::vector<XMLOffset2D> legs = {{L"Left Leg", 1.1, -1.0}, {L"Right Leg", 1.1, 1.2}};
  EXPECT_EQ(propulsion.Offsets, legs);
  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(File().ExtractRecord(dimensions));
  // The length is 1.25 track lengths, here 4.0, and the height 1.25 pivot heights, here 2.0. The
  // width is the distance between the legs, 1.2 - (-1.0) = 2.2.
  EXPECT_DOUBLE_EQ(dimensions.Length, 1.25 * 3.2);
  EXPECT_DOUBLE_EQ(dimensions.Width, 2.2);
  EXPECT_DOUBLE_EQ(dimensions.Height, 1.25 * 1.6);

  // Without legs the width is 0; nothing typed still rewrites the record.
  CloseWizard();
  file.reset();
  Seed(0.0);
  XMLPropulsion bare;
  bare.TrackLength = 2.0;
  ASSERT_TRUE(File().ModifyRecord(bare, true));
  ASSERT_NE(OpenAt(SMP_BODY), nullptr);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  ASSERT_TRUE(File().ExtractRecord(dimensions));
  // The figures are 1.25 * 2.0 for the length and 1.25 * 3.0 for the height, the latter from the
  // seeded pivot height.
  EXPECT_EQ(dimensions, (XMLVehicleDimensions{2.5, 0.0, 3.75}));
}

TEST_F(TrencherBoomPageTest, ACuttingWheelsPivotDistanceIsItsFirstLegsAhead)
{
  Seed(0.0, L"CuttingWheel");
  Page* page = OpenAt(SMP_BOOM);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsCuttingWheel());
  EXPECT_EQ(page->BitmapId(), Page::kCuttingWheelBitmap);
  // The first leg's 0.2 is shown, neither the record's 0.7 nor the second leg's 0.3.
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackToPivot).m_value, 0.2);

  // With no leg there is nothing to show, and Next asks for it.
  CloseWizard();
  file.reset();
  Seed(0.0, L"CuttingWheel");
  // This replaces the seeded propulsion record with one that has no legs, so the page has no ahead
  // value to take.
  XMLPropulsion bare;
  ASSERT_TRUE(File().ModifyRecord(bare, true));
  boxes.clear();
  page = OpenAt(SMP_BOOM);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Edit(Page::kTrackToPivot).m_value, kUnset);
  PressNext();
  // The incomplete measurement keeps the page active, and the message is the only one raised.
  EXPECT_EQ(ActivePage(), page);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
}

TEST(TrencherBoomPage, IsARuntimeClassMadeByName)
{
  // MFC finds the class by its text name at run time, so renaming the class would compile and fail
  // only here.
  CRuntimeClass* runtime = CRuntimeClass::FromName("CTrencherDlg");
  ASSERT_NE(runtime, nullptr);
  // CreateObject returns a heap object that the caller has to delete, and CObject's virtual
  // destructor lets the base pointer do it.
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
}

} // namespace trencher_boom_page_test

namespace trencher_boom_page_test {

// The dimensions and boom pages one after the other in the modal wizard sheet, typed into and
// clicked through with real keys and clicks while the sheet runs its own loop.
TEST_F(TrencherBoomPageTest, TheDimensionsAndBoomPagesRunInTheModalSheet)
{
  Seed(std::asin(0.5));
  RegisterTestType();
  // The callback builds the same page order a setup would run: dimensions, boom, then a plain
  // page. The mount point is set on the boom page before it is listed, because it decides whether
  // the angle is shown and written.
  setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                             CMachineOptionsDlg*) {
    pages.push_back(new CTrencherDimensionsDlg());
    auto* boom = new CTrencherDlg();
    boom->m_mountPoint = SMP_BOOM;
    pages.push_back(boom);
    after = new setuptest::TestSetupPage(L"after");
    pages.push_back(after);
  };
  StartWizard(L"Rig 1", false);
  const auto active = [] { return ActivePage(); };
  // The steps run inside the sheet's own loop, so they only note what they saw, and the checks
  // wait until it has ended. On an unexpected page a step presses Cancel instead of typing into
  // the wrong one.
  bool sawDimensions = false, sawBoom = false;
  const int result = RunModal({
      [] { PressNext(); },
      [&] {
        auto* page = dynamic_cast<CTrencherDimensionsDlg*>(active());
        sawDimensions = page != nullptr;
        if (!page)
          return PressCancel();
        Retype(*page, CTrencherDimensionsDlg::kTrackToTrack, L"2.4");
        Retype(*page, CTrencherDimensionsDlg::kBoomOffset, L"0.4");
        PressNext();
      },
      [&] {
        auto* page = dynamic_cast<CTrencherDlg*>(active());
        sawBoom = page != nullptr;
        if (!page)
          return PressCancel();
        // The angle follows the lengths: a 6 m boom makes it asin(2 / 6).
        Retype(*page, CTrencherDlg::kBoomLength, L"6");
        // The typed 0.9 ends up in the trencher record and as the ahead value of both legs.
        Retype(*page, CTrencherDlg::kTrackToPivot, L"0.9");
        PressNext();
      },
      [] { PressNext(); }, // past the plain page to the completed page
      [] { PressFinish(); },
  });
  EXPECT_TRUE(sawDimensions);
  EXPECT_TRUE(sawBoom);
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_TRUE(boxes.empty());
  const XMLTrencher trencher = ReadTrencher();
  EXPECT_DOUBLE_EQ(trencher.BoomLength, 6.0);
  // The pivot and wheel keep their seeded 3 and 1, so the ratio is 2 / 6, about 19.5 degrees.
  EXPECT_NEAR(trencher.BoomSlopeAtZero, std::asin(2.0 / 6.0), kRecorded);
  EXPECT_DOUBLE_EQ(trencher.TrackPivotOffset, 0.9);
  XMLPropulsion propulsion;
  ASSERT_TRUE(File().ExtractRecord(propulsion));
  // A boom offset of 0.4 puts the left leg at -0.4, and the 2.4 between the tracks puts the right
  // one at 2.4 - 0.4 = 2.0.
  const std::vector<XMLOffset2D> legs = {{L"Left Leg", 0.9, -0.4}, {L"Right Leg", 0.9, 2.0}};
  EXPECT_EQ(propulsion.Offsets, legs);
  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(File().ExtractRecord(dimensions));
  // The width is 2.0 - (-0.4) = 2.4 and no longer the seeded 2.2, so the dimensions follow the
  // legs as the first page changed them.
  EXPECT_EQ(dimensions, (XMLVehicleDimensions{1.25 * 3.2, 2.4, 1.25 * 3.0}));
}

} // namespace trencher_boom_page_test
