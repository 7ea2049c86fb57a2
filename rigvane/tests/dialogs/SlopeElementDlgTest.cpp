// The slope element dialog run modally on the headless screen with real clicks and keys: the
// quantities it opens with, the two typed last deciding the other two, empty fields for results
// that are not finite and OK refusing them, the element stored by grade or (at 90 degrees) by
// horizontal and vertical distance, the signs of a left-side element, and the element measured
// from two bucket positions in either order.
#include "rigvane/dialogs/SlopeElementDlg.h"

#include "rigvane/tests/dialogs/SlopeDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace slopeelementtest {

using namespace slopetest;
using Dlg = CEditSlopeElementDlg;
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

struct Values {
  double h, v, s, g;
};

Values Read(const Dlg& dlg)
{
  return {dlg.Value(Dlg::kH), dlg.Value(Dlg::kV), dlg.Value(Dlg::kS), dlg.Value(Dlg::kG)};
}

void ExpectValues(const Values& got, const Values& want)
{
  const double got4[] = {got.h, got.v, got.s, got.g}, want4[] = {want.h, want.v, want.s, want.g};
  const char* names[] = {"H", "V", "S", "G"};
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(want4[i]))
      continue; // not looked at
    if (want4[i] == kUnset)
      EXPECT_EQ(got4[i], kUnset) << names[i] << " is empty";
    else
      EXPECT_NEAR(got4[i], want4[i], 1e-9) << names[i];
  }
}

class SlopeElementDlgTest : public SlopeDialogsFixture {
protected:
  // Runs the dialog modally: `steps` run once it is up, then OK is clicked (unless a step closed
  // it). The values seen after the steps are returned.
  Values Run(Dlg& dlg, std::vector<std::function<void()>> steps, INT_PTR expect = IDOK, UINT close = Dlg::kOk)
  {
    Values seen{};
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    steps.push_back([&] {
      seen = Read(dlg);
      texts = {UpText(Dlg::kHEdit), UpText(Dlg::kVEdit), UpText(Dlg::kGradeEdit), UpText(Dlg::kSlopeEdit)};
      enabledA = ::IsWindowEnabled(Up(Dlg::kButtonA)) != FALSE;
      Click(close);
    });
    script.Run(steps);
    EXPECT_EQ(dlg.DoModal(), expect);
    EXPECT_FALSE(script.GaveUp());
    return seen;
  }
  std::vector<std::wstring> texts; // H, V, G, S as shown at the end
  bool enabledA = false;
};

TEST_F(SlopeElementDlgTest, ANewElementOpensAsLevelOverTwoMetres)
{
  Dlg dlg(&machine);
  const Values seen = Run(dlg, {});
  ExpectValues(seen, {2.0, 0.0, 2.0, 0.0});
  EXPECT_NE(texts[0].find(L"2.000"), std::wstring::npos) << texts[0];
  EXPECT_NE(texts[3].find(L"2.000"), std::wstring::npos) << texts[3];
  EXPECT_EQ(int{dlg.m_Element.type}, geotemp_Grade);
  const double grade = dlg.m_Element.params[0], h = dlg.m_Element.params[1];
  EXPECT_EQ(grade, 0.0);
  EXPECT_EQ(h, 2.0);
  EXPECT_FALSE(dlg.m_bNorthEnd);
  EXPECT_FALSE(enabledA) << "no observation step: measuring is not offered";
}

TEST_F(SlopeElementDlgTest, TheTwoFieldsTypedLastGiveTheOtherTwo)
{
  const double g10 = Percent(10);
  const struct {
    const char* what;
    UINT first;
    const wchar_t* firstText;
    UINT second;
    const wchar_t* secondText;
    Values want;
  } cases[] = {
      {"grade then vertical distance", Dlg::kGradeEdit, L"10", Dlg::kVEdit, L"1",
       {1 / std::tan(g10), 1.0, (1 / std::tan(g10)) / std::cos(g10), g10}},
      {"vertical distance then grade", Dlg::kVEdit, L"3", Dlg::kGradeEdit, L"-50",
       {3 / std::tan(Percent(-50)), 3.0, (3 / std::tan(Percent(-50))) / std::cos(Percent(-50)), Percent(-50)}},
      {"horizontal then slope distance", Dlg::kHEdit, L"3", Dlg::kSlopeEdit, L"5", {3, 4, 5, std::acos(0.6)}},
      {"slope distance then grade", Dlg::kSlopeEdit, L"10", Dlg::kGradeEdit, L"100",
       {10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 10, kPi / 4}},
      {"vertical then slope distance", Dlg::kVEdit, L"4", Dlg::kSlopeEdit, L"5", {3, 4, 5, std::asin(0.8)}},
      // Opened with grade and horizontal distance: a horizontal distance typed keeps the grade.
      {"horizontal distance twice", Dlg::kHEdit, L"1", Dlg::kHEdit, L"12", {12, 0, 12, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dlg::EditHistory().clear();
    Dlg dlg(&machine);
    const Values seen = Run(dlg, {[&] { TypeInto(c.first, c.firstText); }, [&] { TypeInto(c.second, c.secondText); }});
    ExpectValues(seen, c.want);
  }
}

TEST_F(SlopeElementDlgTest, ResultsThatAreNotFiniteShowEmptyAndOkRefusesThem)
{
  // A vertical distance over grade 0: no horizontal distance.
  Dlg dlg(&machine);
  std::vector<std::wstring> shownThen;
  const Values seen = Run(dlg,
                          {[&] { TypeInto(Dlg::kGradeEdit, L"0"); }, [&] { TypeInto(Dlg::kVEdit, L"1"); },
                           [&] { Click(Dlg::kOk); }, [&] { shownThen = Shown(); }},
                          IDCANCEL, Dlg::kCancel);
  EXPECT_EQ(seen.h, kUnset);
  EXPECT_EQ(seen.s, kUnset);
  EXPECT_TRUE(texts[0].empty()) << texts[0];
  ASSERT_EQ(shownThen.size(), 1u);
  EXPECT_EQ(shownThen[0], L"Null value not allowed");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(SlopeElementDlgTest, TheElementIsStoredByGradeOrAtNinetyDegreesByItsTwoDistances)
{
  const struct {
    const char* what;
    rd3def_TemplateElement element;
    bool left;
    Values shown;
    std::uint16_t type;
    double first, second;
  } cases[] = {
      // (The slope distance of a vertical step is H / cos G, 0 / cos 90 degrees: not looked at.)
      {"a vertical step", Element(geotemp_HVDist, 0, 2), false, {0, 2, kAny, kPi / 2}, geotemp_HVDist, 0, 2},
      {"a vertical step down", Element(geotemp_HVDist, 0, -1.5), false, {0, -1.5, kAny, -kPi / 2}, geotemp_HVDist, 0,
       -1.5},
      {"horizontal and vertical distance", Element(geotemp_HVDist, 4, 1), false,
       {4, 1, std::sqrt(17.0), std::atan2(1, 4)}, geotemp_Grade, std::atan2(1, 4), 4},
      {"read like horizontal and vertical", Element(geotemp_OffsetFromCL, 4, 1), false,
       {4, 1, std::sqrt(17.0), std::atan2(1, 4)}, geotemp_Grade, std::atan2(1, 4), 4},
      {"a grade on the right", Element(geotemp_Grade, Percent(-10), 5), false,
       {5, -0.5, 5 / std::cos(Percent(-10)), Percent(-10)}, geotemp_Grade, Percent(-10), 5},
      // Left side: grade and vertical distance as seen from left to right, stored back flipped.
      {"a grade on the left", Element(geotemp_Grade, Percent(-10), 5), true,
       {5, 0.5, 5 / std::cos(Percent(10)), Percent(10)}, geotemp_Grade, Percent(-10), 5},
      {"a step down on the left", Element(geotemp_HVDist, 2, -0.5), true,
       {2, 0.5, std::sqrt(4.25), std::atan2(0.5, 2)}, geotemp_Grade, -std::atan2(0.5, 2), 2},
      {"a vertical step on the left", Element(geotemp_HVDist, 0, -1), true, {0, 1, kAny, kPi / 2}, geotemp_HVDist, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dlg::EditHistory().clear();
    Dlg dlg(&machine);
    dlg.m_Element = c.element;
    dlg.m_bLeftSide = c.left;
    const Values seen = Run(dlg, {});
    ExpectValues(seen, c.shown);
    const rd3def_TemplateElement e = dlg.m_Element;
    EXPECT_EQ(int{e.type}, c.type);
    EXPECT_NEAR(e.params[0], c.first, 1e-12);
    EXPECT_NEAR(e.params[1], c.second, 1e-12);
    EXPECT_EQ(geotemp_ElementName(e), CString(L"Slope"));
  }
}

TEST_F(SlopeElementDlgTest, AnElementOfAnotherKindLoadsNothingAndIsRefused)
{
  Dlg dlg(&machine);
  dlg.m_Element = Element(geotemp_SideSlope, 1, 2);
  const Values seen = Run(dlg, {[&] { Click(Dlg::kOk); }}, IDCANCEL, Dlg::kCancel);
  ExpectValues(seen, {kUnset, kUnset, kUnset, kUnset});
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], L"Null value not allowed");
  EXPECT_EQ(int{dlg.m_Element.type}, geotemp_SideSlope) << "Cancel leaves the element";
}

TEST_F(SlopeElementDlgTest, TheFieldsGivenLastByAnEarlierOpeningStayGiven)
{
  // The history outlives the dialog: a grade typed last time and the codes of this opening
  // (grade, horizontal distance) leave horizontal distance and grade as the givens.
  {
    Dlg dlg(&machine);
    Run(dlg, {[&] { TypeInto(Dlg::kSlopeEdit, L"3"); }});
  }
  EXPECT_EQ(Dlg::EditHistory(), (std::vector<int>{Dlg::kH, Dlg::kS}));
  Dlg dlg(&machine);
  dlg.m_Element = Element(geotemp_Grade, Percent(50), 4);
  const Values seen = Run(dlg, {});
  ExpectValues(seen, {4, 2, 4 / std::cos(Percent(50)), Percent(50)});
}

// Measured elements: bucket positions read once per observation that ended with OK.
class SlopeElementMeasureTest : public SlopeElementDlgTest {
protected:
  Values Measure(Dlg& dlg, std::vector<UINT> clicks)
  {
    std::vector<std::function<void()>> steps;
    for (UINT id : clicks)
      steps.push_back([id] { Click(id); });
    return Run(dlg, steps);
  }
  const CGeoPoint north = Grid(1010.0, 500.0, 20.0);
  const CGeoPoint south = Grid(1006.0, 503.0, 21.0);
};

TEST_F(SlopeElementMeasureTest, EitherOrderOfTheTwoPointsGivesTheSameElement)
{
  // From the northern point to the southern one: 5 m across, 1 m up.
  const Values want{5.0, 1.0, std::sqrt(26.0), std::atan2(1.0, 5.0)};
  const struct {
    const char* what;
    CGeoPoint a, b;
    bool northEnd;
  } cases[] = {
      {"A north of B", north, south, false},
      {"A south of B", south, north, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dlg::EditHistory().clear();
    machine.positions = {c.a, c.b};
    machine.grids.clear();
    observer.seen.clear();
    Dlg dlg(&machine);
    dlg.m_observe = observer.Step();
    const Values seen = Measure(dlg, {Dlg::kButtonA, Dlg::kButtonB});
    EXPECT_TRUE(enabledA);
    ExpectValues(seen, want);
    EXPECT_EQ(dlg.m_bNorthEnd, c.northEnd);
    EXPECT_EQ(machine.grids, (std::vector<bool>{true, true})) << "grid positions";
    ASSERT_EQ(observer.seen.size(), 2u);
    for (SlopeObservation o : observer.seen) {
      EXPECT_EQ(o.requiredCount, 30);
      EXPECT_FALSE(o.point.Ok3DGrid()) << "handed over unset";
    }
    const rd3def_TemplateElement e = dlg.m_Element;
    EXPECT_EQ(int{e.type}, geotemp_Grade);
    EXPECT_NEAR(e.params[0], want.g, 1e-12);
    EXPECT_NEAR(e.params[1], want.h, 1e-12);
  }
}

TEST_F(SlopeElementMeasureTest, OnePointMeasuredEmptiesTheFields)
{
  machine.positions = {north};
  Dlg dlg(&machine);
  dlg.m_observe = observer.Step();
  Values seen{};
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { Click(Dlg::kButtonB); },
              [&] {
                seen = Read(dlg);
                Click(Dlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectValues(seen, {kUnset, kUnset, kUnset, kUnset});
}

TEST_F(SlopeElementMeasureTest, TheSamePointTwiceIsRefusedAndTheFirstStays)
{
  const CGeoPoint nearly = Grid(1010.004, 500.004, 20.007); // 9.0 mm away
  machine.positions = {north, nearly, south};
  Dlg dlg(&machine);
  dlg.m_observe = observer.Step();
  std::vector<std::wstring> afterSecond;
  Values afterSecondValues{};
  const Values seen = Run(dlg, {[] { Click(Dlg::kButtonA); }, [] { Click(Dlg::kButtonB); },
                                [&] {
                                  afterSecond = Shown();
                                  afterSecondValues = Read(dlg);
                                },
                                [] { Click(Dlg::kButtonB); }});
  ASSERT_EQ(afterSecond.size(), 1u);
  EXPECT_EQ(afterSecond[0], L"The bucket did not move far enough for a slope to be calculated\r\nPress OK to "
                            L"return to main screen");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  ExpectValues(afterSecondValues, {kUnset, kUnset, kUnset, kUnset});
  // B measured again further away: the line from the first A.
  ExpectValues(seen, {5.0, 1.0, std::sqrt(26.0), std::atan2(1.0, 5.0)});
}

TEST_F(SlopeElementMeasureTest, ACancelledObservationKeepsThePointAsItWas)
{
  machine.positions = {north, south};
  observer.cancels = {false, true, false};
  Dlg dlg(&machine);
  dlg.m_observe = observer.Step();
  const Values seen = Measure(dlg, {Dlg::kButtonA, Dlg::kButtonB, Dlg::kButtonB});
  EXPECT_EQ(observer.seen.size(), 3u);
  EXPECT_EQ(machine.grids.size(), 2u) << "no position read after a cancel";
  ExpectValues(seen, {5.0, 1.0, std::sqrt(26.0), std::atan2(1.0, 5.0)});
}

TEST_F(SlopeElementMeasureTest, AMachineWithoutPositionMeasuresNothing)
{
  machine.positions.clear();
  Dlg dlg(&machine);
  dlg.m_observe = observer.Step();
  const Values seen = Measure(dlg, {Dlg::kButtonA});
  ExpectValues(seen, {2.0, 0.0, 2.0, 0.0});
  EXPECT_EQ(observer.seen.size(), 1u);
}

} // namespace slopeelementtest
