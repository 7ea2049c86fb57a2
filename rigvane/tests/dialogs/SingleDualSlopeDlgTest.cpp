// The simple and dual slope dialogs on the headless screen with real clicks and keys: run and
// rise for a grade in metres and in feet, the grade from a typed run and rise, the title, the
// picture's line, the slope measured with the bucket before the dialog shows (and every way that
// ends it as cancelled), OK refusing an empty grade, and the refusal without a project.
#include "rigvane/dialogs/DualSlopeDlg.h"
#include "rigvane/dialogs/SingleSlopeDlg.h"

#include "rigvane/tests/dialogs/SlopeDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace singledualslopetest {

using namespace slopetest;
using Single = CSingleSlopeDlg;
using Dual = CDualSlopeDlg;

// The part that is not the larger comes out as exactly one unit length, and the other is scaled to
// it. For 10 % with a unit of 1 that is run 10 over rise 1; for 200 % it is run 1 and rise 2. At
// the two ends the vanishing part is 0 and the other is one unit: grade 0 gives 1 and 0, 90
// degrees gives 0 and 1. A downward grade therefore has a negative run when it is shallow and a
// negative rise when it is steep.
TEST(SlopeRunRise, TheSmallerOfRunAndRiseIsOneUnitAndTheLargerCarriesTheSign)
{
  const struct {
    const char* what;
    double grade, unit, run, rise;
  } cases[] = {
      {"10 %", Percent(10), 1.0, 10.0, 1.0},
      {"200 %", Percent(200), 1.0, 1.0, 2.0},
      {"-10 %", Percent(-10), 1.0, -10.0, 1.0},
      {"-200 %", Percent(-200), 1.0, 1.0, -2.0},
      {"100 %", Percent(100), 1.0, 1.0, 1.0},
      {"0", 0.0, 1.0, 1.0, 0.0},
      {"90 degrees", kPi / 2, 1.0, 0.0, 1.0},
      {"10 % in feet", Percent(10), 0.3048, 3.048, 0.3048},
      {"200 % in feet", Percent(200), 0.3048, 0.3048, 0.6096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No row expects -1, so an output that RunRise leaves unwritten fails the comparison.
    double run = -1, rise = -1;
    slope_picture::RunRise(c.grade, c.unit, run, rise);
    EXPECT_NEAR(run, c.run, 1e-9);
    EXPECT_NEAR(rise, c.rise, 1e-9);
  }
}

// Pixel y grows downwards, so a rising line has its left end at the larger y. For a shallow grade
// `a` is the left end and `b` the right one; once the line is cut by the top and bottom edges, `a`
// is the upper end instead. At 200 % that puts `a` at x 122, right of the middle, and `b` at x 78.
TEST(SlopePicture, APositiveGradeRisesToTheRight)
{
  // The expected ends keep a tenth of the box free on each side: x stays within 20 to 180 and y
  // within 10 to 90, around the middle (100, 50).
  const int w = 200, h = 100;
  const struct {
    const char* what;
    double grade;
    CPoint a, b;
  } cases[] = {
      {"level", 0.0, {20, 50}, {180, 50}},
      {"10 % up", Percent(10), {20, 50 + 9}, {180, 50 - 9}},
      {"10 % down", Percent(-10), {20, 50 - 9}, {180, 50 + 9}},
      // Steeper than the box: the line runs from the top edge to the bottom edge.
      {"200 % up", Percent(200), {100 + 22, 10}, {100 - 22, 90}},
      {"90 degrees: vertical through the middle", kPi / 2, {100, 10}, {100, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CPoint a, b;
    slope_picture::LineEnds(c.grade, w, h, a, b);
    EXPECT_EQ(a.x, c.a.x);
    EXPECT_EQ(a.y, c.a.y);
    EXPECT_EQ(b.x, c.b.x);
    EXPECT_EQ(b.y, c.b.y);
  }
}

class SlopeGradeDlgTest : public SlopeDialogsFixture {
protected:
  void TearDown() override
  {
    // The script is stopped before the base class restores the project path and clears the edit
    // history, so its steps do not outlast the state they work on.
    m_script.Stop();
    SlopeDialogsFixture::TearDown();
  }
  // Appends the closing click as the last step and returns what DoModal gave. Any `close` other
  // than IDOK clicks Cancel. The steps are taken by value, so the caller's list does not grow.
  template <class D> INT_PTR Run(D& dlg, std::vector<std::function<void()>> steps, UINT close = IDOK)
  {
    steps.push_back([close] { Click(close == IDOK ? D::kOk : D::kCancel); });
    // The script has to be started first, because DoModal blocks until one of its steps closes the
    // dialog.
    m_script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(m_script.GaveUp());
    return result;
  }
  // What the simple slope dialog shows once it is up; it is then closed with OK.
  struct SingleShown {
    std::wstring run, rise, title;
  };
  // The texts are read inside a step because the controls exist only while the dialog is up. The
  // step may write to the local `shown` by reference, since DoModal returns before this function
  // does.
  SingleShown RunSingle(Single& dlg)
  {
    SingleShown shown;
    EXPECT_EQ(Run(dlg, {[&] {
                shown.run = UpText(Single::kRunEdit);
                shown.rise = UpText(Single::kRiseEdit);
                shown.title = edittest::Text(edittest::Active());
              }}),
              IDOK);
    return shown;
  }
  testsupport::ModalScript m_script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(SlopeGradeDlgTest, TheSimpleSlopeShowsRunAndRiseOfItsGradeInTheUnitsInUse)
{
  const struct {
    const char* what;
    units_HorizontalDistance hdist;
    units_VerticalDistance vdist;
    double grade;
    const wchar_t *run, *rise, *title;
  } cases[] = {
      {"metres", hdist_Meters, vdist_Meters, Percent(10), L"10.000", L"1.000", L"Simple Slope @ 10.0%"},
      {"metres, steep down", hdist_Meters, vdist_Meters, Percent(-200), L"1.000", L"-2.000", L"Simple Slope @ -200.0%"},
      // One foot as unit length, shown in feet.
      {"international feet", hdist_IntFeet, vdist_IntFeet, Percent(10), L"10.000", L"1.000", L"Simple Slope @ 10.0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The units are shared by the whole process. The last row leaves them in feet, and the
    // fixture's SetUp puts metres back before the next test.
    CQuantityUnits::Instance()->SetHorizontalDistance(c.hdist);
    CQuantityUnits::Instance()->SetVerticalDistance(c.vdist);
    Single dlg(&machine, false, c.grade);
    const SingleShown single = RunSingle(dlg);
    const std::wstring &run = single.run, &rise = single.rise, &title = single.title;
    // Only the start of the text is compared, so whatever follows the digits does not matter. In
    // feet, a run of 3.048 m has to read 10.000.
    EXPECT_EQ(run.find(c.run), 0u) << run;
    EXPECT_EQ(rise.find(c.rise), 0u) << rise;
    EXPECT_EQ(title, c.title);
    EXPECT_NEAR(dlg.m_dGrade, c.grade, 1e-12);
    EXPECT_DOUBLE_EQ(dlg.m_dUnitLength, c.hdist == hdist_Meters ? 1.0 : 0.3048);
  }
}

// Each dialog opens level, and the grade follows from the run and rise standing after the last
// typed field. Typing run 0 and then rise 1 gives atan2(1, 0), which is 90 degrees. The field
// typed last keeps its raw text ("4"), while one typed earlier is shown formatted again ("0.000").
TEST_F(SlopeGradeDlgTest, TypingRunAndRiseOrAGradeChangesTheOthers)
{
  const struct {
    const char* what;
    std::vector<std::pair<UINT, const wchar_t*>> typed;
    double grade;
    const wchar_t* run; // shown at the end (as typed when it was typed last)
  } cases[] = {
      {"run 0 and rise 1: 90 degrees", {{Single::kRunEdit, L"0"}, {Single::kRiseEdit, L"1"}}, kPi / 2, L"0.000"},
      {"run 4 and rise -1", {{Single::kRiseEdit, L"-1"}, {Single::kRunEdit, L"4"}}, std::atan2(-1.0, 4.0), L"4"},
      {"a grade of 25 %", {{Single::kGradeEdit, L"25"}}, Percent(25), L"4.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Single dlg(&machine, false, 0.0);
    std::vector<std::function<void()>> steps;
    // The init captures copy the id and the text pointer into each step, so no step refers to the
    // loop's bindings when it runs later.
    for (const auto& [id, text] : c.typed)
      steps.push_back([id = id, text = text] { TypeInto(id, text); });
    std::wstring run;
    bool redrawn = false;
    steps.push_back([&] {
      run = UpText(Single::kRunEdit);
      // The picture follows: its line's end points are drawn for the new grade.
      CPoint a, b;
      const CSize size = dlg.Picture().Size();
      slope_picture::LineEnds(dlg.m_dGrade, size.cx, size.cy, a, b);
      redrawn = dlg.Picture().Pixel((a.x + b.x) / 2, (a.y + b.y) / 2) == RGB(0, 175, 0);
    });
    ASSERT_EQ(Run(dlg, steps), IDOK);
    EXPECT_NEAR(dlg.m_dGrade, c.grade, 1e-9);
    EXPECT_EQ(run.find(c.run), 0u) << run;
    EXPECT_TRUE(redrawn);
  }
}

TEST_F(SlopeGradeDlgTest, AnEmptyGradeIsRefused)
{
  Single dlg(&machine, false, Percent(5));
  std::vector<std::wstring> shown;
  // Typing an empty string only clicks the field and selects its text; the Delete key in the next
  // step is what empties it. OK then shows the message and leaves the dialog open, so a further
  // step can read the boxes before Cancel closes it.
  ASSERT_EQ(Run(dlg, {[] { TypeInto(Single::kGradeEdit, L""); },
                      [] { ::SendMessageW(Up(Single::kGradeEdit), WM_KEYDOWN, VK_DELETE, 0); },
                      [] { Click(Single::kOk); }, [&] { shown = Shown(); }},
                IDCANCEL),
            IDCANCEL);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], L"Null value not allowed");
  EXPECT_NEAR(dlg.m_dGrade, Percent(5), 1e-12) << "Cancel leaves the grade";
}

class SlopeMeasureTest : public SlopeGradeDlgTest {
protected:
  // The points are 4 m apart in north and 3 m in east, so 5 m across, and the northern one is 1 m
  // higher. From south to north that is a rise of 1 over a run of 5, or 20 %.
  const CGeoPoint north = Grid(1010, 500, 21);
  const CGeoPoint south = Grid(1006, 503, 20);
};

TEST_F(SlopeMeasureTest, EitherOrderOfTheTwoPointsGivesTheSlopeFromSouthToNorth)
{
  const struct {
    const char* what;
    CGeoPoint first, second;
  } cases[] = {{"north first", north, south}, {"south first", south, north}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    observer.seen.clear();
    // The machine hands out one position per read, so the list order decides which point is
    // measured first.
    machine.positions = {c.first, c.second};
    Single dlg(&machine, true, 0.0);
    dlg.m_observe = observer.Step();
    const SingleShown single = RunSingle(dlg);
    const std::wstring &run = single.run, &rise = single.rise, &title = single.title;
    EXPECT_NEAR(dlg.m_dGrade, std::atan2(1.0, 5.0), 1e-12);
    EXPECT_NEAR(dlg.m_dMeasuredRun, 5.0, 1e-12);
    EXPECT_NEAR(dlg.m_dMeasuredRise, 1.0, 1e-12);
    EXPECT_EQ(run.find(L"5.000"), 0u) << "the measured run, not the unit's: " << run;
    EXPECT_EQ(rise.find(L"1.000"), 0u) << rise;
    EXPECT_EQ(title, L"Simple Slope @ 20.0%");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], L"Measure first point. Press \"Ok\" when bucket is in position.");
    EXPECT_EQ(Shown()[1], L"Measure second point. Press \"Ok\" when bucket is in position.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(observer.seen.size(), 2u);
    EXPECT_EQ(machine.grids, (std::vector<bool>{true, true}));
    // The machine serves both rows, so its recorded grid flags are emptied here; otherwise the
    // second row would find four.
    machine.grids.clear();
  }
}

TEST_F(SlopeMeasureTest, AFailedMeasurementEndsTheDialogBeforeItShows)
{
  // The distance counts all three axes: 4, 4 and 7 mm give the root of 81, which is 9 mm.
  const CGeoPoint nearly = Grid(1010.004, 500.004, 21.007); // 9.0 mm from north
  const struct {
    const char* what;
    // The fixture gives this answer to every box, including the closing message of the first row.
    int answer;               // to the two questions
    std::deque<bool> cancels; // of the observations
    std::vector<CGeoPoint> positions;
    bool observe;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"the same point twice", IDOK, {}, {north, nearly}, true,
       {L"Measure first point. Press \"Ok\" when bucket is in position.",
        L"Measure second point. Press \"Ok\" when bucket is in position.",
        L"The bucket did not move far enough for a slope to be calculated\r\nPress OK to return to main screen"}},
      {"the first question cancelled", IDCANCEL, {}, {north, south}, true,
       {L"Measure first point. Press \"Ok\" when bucket is in position."}},
      {"the second observation cancelled", IDOK, {false, true}, {north, south}, true,
       {L"Measure first point. Press \"Ok\" when bucket is in position.",
        L"Measure second point. Press \"Ok\" when bucket is in position."}},
      {"no observation step", IDOK, {}, {north, south}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    answer = c.answer;
    // Assigning the whole list also drops answers an earlier row left unused. With {false, true}
    // the first observation passes and the second is cancelled, which ends the dialog without a
    // further message.
    observer.cancels = c.cancels;
    machine.positions.assign(c.positions.begin(), c.positions.end());
    Single dlg(&machine, true, Percent(3));
    if (c.observe)
      dlg.m_observe = observer.Step();
    // No script is running here: DoModal has to return by itself, before there is a dialog to
    // click in.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Shown(), c.shown);
  }
}

// Index 0 of the edit arrays is X and index 1 is Y. Typing 200 into the X grade must leave Y at -5
// %, and the Y edits afterwards must leave X at 200 %.
TEST_F(SlopeGradeDlgTest, TheDualSlopeKeepsItsTwoGradesApart)
{
  Dual dlg(Percent(10), Percent(-5));
  std::wstring titleBefore, titleAfter, yRun;
  ASSERT_EQ(Run(dlg, {[&] {
                        titleBefore = edittest::Text(edittest::Active());
                        TypeInto(Dual::kGradeEdits[0], L"200");
                      },
                      [&] {
                        TypeInto(Dual::kRunEdits[1], L"0");
                        titleAfter = edittest::Text(edittest::Active());
                      },
                      [&] {
                        // The rise of -3 replaces the 1 while the run stays 0, so Y turns from
                        // straight up to straight down: atan2(-3, 0) is -90 degrees.
                        TypeInto(Dual::kRiseEdits[1], L"-3");
                        yRun = UpText(Dual::kRunEdits[1]);
                      }}),
            IDOK);
  EXPECT_EQ(titleBefore, L"Dual Slope @ X10.0% Y-5.0%");
  // -5 % is run -20 over rise 1: a run of 0 typed under that rise is straight up.
  EXPECT_EQ(titleAfter, L"Dual Slope @ X200.0% Y9999.999%");
  EXPECT_NEAR(dlg.m_dGradeX, Percent(200), 1e-9);
  EXPECT_NEAR(dlg.m_dGradeY, -kPi / 2, 1e-9);
  EXPECT_EQ(yRun.find(L"0.000"), 0u) << yRun;
}

// Cancel does not put the opening values back. The 7 % typed for Y stays in m_dGradeY, so a caller
// has to look at the result of DoModal before it uses the grades.
TEST_F(SlopeGradeDlgTest, CancelLeavesTheDualGrades)
{
  Dual dlg(Percent(10), Percent(-5));
  ASSERT_EQ(Run(dlg, {[] { TypeInto(Dual::kGradeEdits[1], L"7"); }}, IDCANCEL), IDCANCEL);
  EXPECT_NEAR(dlg.m_dGradeX, Percent(10), 1e-12);
  EXPECT_NEAR(dlg.m_dGradeY, Percent(7), 1e-12) << "the grade follows the typing; the owner reads it after OK only";
}

TEST_F(SlopeGradeDlgTest, WithoutAProjectBothDialogsCloseAsCancelled)
{
  // This empties only the project's file path; the project object stays, and TearDown gives it the
  // saved path again.
  NoProject();
  const std::wstring message = L"There is no current project file selected.\r\nPlease select or create a new project "
                               L"file before creating surfaces.";
  {
    Single dlg(&machine, false, 0.0);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  {
    Dual dlg(0.0, 0.0);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  // One message per dialog, in the order they were opened. Neither needs a script, since both
  // return before any click.
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{message, message}));
}

} // namespace singledualslopetest
