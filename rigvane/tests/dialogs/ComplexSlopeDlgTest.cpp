// The complex slope dialog on the headless screen with real clicks and keys: the templates and
// name taken from a road, the list read from left to right, the drawing, the reference moved by
// its buttons and by a delete, the reference kept per slope name and moved by a rename, elements
// added (typed or measured) and edited through the slope element dialog, and the refusal without
// a project. Also the station entry dialog.
#include "rigvane/dialogs/ComplexSlopeDlg.h"

#include "rigvane/tests/dialogs/SlopeDialogsTestSupport.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace complexslopetest {

using namespace slopetest;
using Dlg = CComplexSlopeDlg;

// Elements are added from the road point outward, so index 0 is the innermost element and the last
// one is the outer end, on a left template as on a right one. An empty list gives a template
// without elements, which stands for a side that is not there.
CGeoTemplate Template(std::vector<rd3def_TemplateElement> elements)
{
  CGeoTemplate t;
  for (const auto& e : elements)
    t.AddElement(e);
  return t;
}

// A complex-slope road through (1000, 500, 20) with the given sides.
std::unique_ptr<CGeoRoad> Road(CGeoTemplate left, CGeoTemplate right, const wchar_t* name)
{
  // The factory hands back a raw pointer, which the unique_ptr owns from here on. A null result is
  // passed on as it is, so a test that reads the road itself has to check it first.
  return std::unique_ptr<CGeoRoad>(CGeoRoad::CreateComplexSlopeSurface(Grid(1000, 500, 20), &left, &right, name));
}

// Joins the modal script, the slope dialog and the references kept by CSiteParameters. Those are
// stored by slope name in a singleton and so outlive a dialog, which is why tests that depend on a
// starting reference set or remove it before they open one.
class ComplexSlopeDlgTest : public SlopeDialogsFixture {
protected:
  // The script is stopped before the base fixture is taken down, so that no step runs while the
  // things the steps use are being dismantled.
  void TearDown() override
  {
    m_script.Stop();
    SlopeDialogsFixture::TearDown();
  }
  // Runs the dialog modally through `steps`; then clicks `close` unless a step closed it.
  INT_PTR Run(Dlg& dlg, std::vector<std::function<void()>> steps, UINT close = Dlg::kOk)
  {
    // The closing step goes after the caller's steps. It copies the rows before it clicks, because
    // the list control is gone once the dialog has closed. The captures by reference hold because
    // Run stays inside DoModal while the steps run.
    steps.push_back([&, close] {
      rows.clear();
      for (int row = 0; row < dlg.List().GetItemCount(); ++row)
        rows.push_back(sorviktxtest::Row(dlg.List(), row, 3));
      Click(close);
    });
    // The script has to be started before DoModal, which does not return until the dialog is
    // closed. The steps then run while the modal loop is going, and GaveUp is asked once it has
    // ended.
    m_script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(m_script.GaveUp());
    return result;
  }
  static void ClickRow(Dlg& dlg, int row) { sorviktxtest::ClickRow(dlg.List(), row); }
  // Returns whether a reference is stored under the name and hands it out through `point` and
  // `element`. Callers start both at 9, which no case expects, so an output that was not set shows
  // up as a wrong value.
  static bool Reference(const CString& name, int& point, int& element)
  {
    return CSiteParameters::Instance()->GetComplexSlopeReference(name, point, element);
  }
  static void SetReference(const CString& name, int point, int element)
  {
    CSiteParameters::Instance()->SetComplexSlopeReference(name, point, element);
  }

  // A row holds three texts: horizontal distance, vertical distance and grade. The closing step
  // clears and refills it, so within a loop it belongs to the dialog of the current case.
  std::vector<std::vector<std::wstring>> rows; // the list as it was before closing
  testsupport::ModalScript m_script{500, testsupport::ModalScript::Start::Dialog};
};

// An empty road name is replaced by the default "Complex Slope", and that slope has the reference
// (0, 0) stored while the dialog opens. A road with a name keeps it, and nothing is stored for it
// until OK.
TEST_F(ComplexSlopeDlgTest, ARoadWithoutTemplatesGivesAnEmptyWhiteSlopeNamedAfterIt)
{
  const struct {
    const wchar_t* roadName;
    const wchar_t* name;
    bool referenceStoredOnOpening;
  } cases[] = {
      {L"", L"Complex Slope", true},
      {L"Trench", L"Trench", false},
  };
  references.push_back(L"Trench");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "road name \"" << CString(c.roadName).GetString() << "\"");
    // A reference left from an earlier run would make `stored` true without the dialog having done
    // anything.
    CSiteParameters::Instance()->RemoveComplexSlopeReference(c.name);
    CGeoRoad road;
    road.SetName(c.roadName);
    Dlg dlg(&machine, &road);
    std::wstring name;
    bool stored = false;
    bool white = true;
    ASSERT_EQ(Run(dlg, {[&] {
                name = UpText(Dlg::kNameEdit);
                int p = 9, e = 9;
                stored = Reference(c.name, p, e) && p == 0 && e == 0;
                const CSize size = dlg.ProfileSize();
                // On a canvas without width the loop below would read no pixel and leave `white`
                // true. A failing ASSERT leaves just this step, so the closing step can still end
                // the dialog.
                ASSERT_GT(size.cx, 20);
                for (int x = 0; x < size.cx; x += 7)
                  for (int y = 0; y < size.cy; y += 7)
                    white = white && dlg.ProfilePixel(x, y) == RGB(255, 255, 255);
              }}),
              IDOK);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(stored, c.referenceStoredOnOpening);
    EXPECT_TRUE(white) << "nothing drawn";
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(dlg.m_nSelectedPoint, 0);
    EXPECT_EQ(dlg.m_nSelectedElement, 0);
    EXPECT_EQ(dlg.m_strName, CString(c.name));
    // The initial name stays what the road had, empty in the first case, even though the edit
    // shows the default.
    EXPECT_EQ(dlg.m_strInitialName, CString(c.roadName));
    EXPECT_FALSE(dlg.TemplatesChanged());
    int p = 9, e = 9;
    EXPECT_TRUE(Reference(c.name, p, e)) << "OK stores the reference";
  }
}

// Rows 0 and 1 are left elements 1 and 0, rows 2 and 3 are right elements 0 and 1. A left element
// is stored going outward, so its vertical distance and grade change sign when read from the left.
// The right side is shown as stored: 20 % over 3 m gives 0.600.
TEST_F(ComplexSlopeDlgTest, TheListReadsFromLeftToRight)
{
  const auto road = Road(Template({Element(geotemp_Grade, Percent(-10), 5), Element(geotemp_HVDist, 2, 1)}),
                         Template({Element(geotemp_Grade, Percent(20), 3), Element(geotemp_HVDist, 1, -1)}), L"Cut");
  ASSERT_NE(road, nullptr);
  references.push_back(L"Cut");
  Dlg dlg(&machine, road.get());
  EXPECT_EQ(dlg.m_LeftTemplate.NumberElements(), 2);
  EXPECT_EQ(dlg.m_RightTemplate.NumberElements(), 2);
  EXPECT_EQ(dlg.m_strName, CString(L"Cut"));
  ASSERT_EQ(Run(dlg, {}), IDOK);
  ASSERT_EQ(rows.size(), 4u);
  const struct {
    const wchar_t *h, *v, *grade;
  } want[] = {
      {L"2.000", L"-1.000", L"-50.0%"}, // left outer: one up outward reads one down from the left
      {L"5.000", L"0.500", L"10.0%"},   // left inner: 10 % down outward reads 10 % up
      {L"3.000", L"0.600", L"20.0%"},
      {L"1.000", L"-1.000", L"-100.0%"},
  };
  for (std::size_t row = 0; row < 4; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    // The distances are compared as prefixes, which lets a unit follow the number; the grade has
    // to match as a whole.
    EXPECT_EQ(rows[row][0].find(want[row].h), 0u) << rows[row][0];
    EXPECT_EQ(rows[row][1].find(want[row].v), 0u) << rows[row][1];
    EXPECT_EQ(rows[row][2], want[row].grade);
  }
  EXPECT_FALSE(dlg.TemplatesChanged());
}

// A delete shrinks the range the reference may lie in. Points run from minus the left count to the
// right count, elements from minus the left count to the right count less one. In the first case
// one element remains on each side, so point 2 becomes 1 and element 1 becomes 0. In the second no
// right element remains, so point 1 becomes 0 and element 0 becomes -1, the left one.
TEST_F(ComplexSlopeDlgTest, DeletingAnElementKeepsTheReferenceInRange)
{
  const struct {
    const char* what;
    std::vector<rd3def_TemplateElement> left, right;
    int point, element; // the reference stored before
    int row;            // the row deleted
    int pointAfter, elementAfter;
    int selectedAfter;
  } cases[] = {
      {"the outermost right element under the reference",
       {Element(geotemp_Grade, 0, 2)},
       {Element(geotemp_Grade, 0, 2), Element(geotemp_Grade, Percent(50), 2)},
       2, 1, 2, 1, 0, 1},
      {"the last right element", {Element(geotemp_Grade, 0, 2)}, {Element(geotemp_Grade, 0, 2)}, 1, 0, 1, 0, -1, 0},
      {"the outermost left element", {Element(geotemp_Grade, 0, 2), Element(geotemp_Grade, 0, 3)},
       {Element(geotemp_Grade, 0, 2)}, -2, -2, 0, -1, -1, 0},
      {"an element away from the reference", {}, {Element(geotemp_Grade, 0, 2), Element(geotemp_Grade, 0, 3)}, 1, 0, 1,
       1, 0, 0},
  };
  references.push_back(L"Bench");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto road = Road(Template(c.left), Template(c.right), L"Bench");
    // Written anew for each case, since OK in the case before stored its moved reference under the
    // same name.
    SetReference(L"Bench", c.point, c.element);
    Dlg dlg(&machine, road.get());
    // GetNextItem gives -1 when nothing is selected, so a value of -2 afterwards means the step
    // never ran.
    int selected = -2;
    // Delete acts on the selected row, so the row is clicked in an earlier step. The selection is
    // read after the delete and before the closing step that Run appends.
    ASSERT_EQ(Run(dlg, {[&] { ClickRow(dlg, c.row); }, [&] { Click(Dlg::kDelete); },
                        [&] { selected = dlg.List().GetNextItem(-1, LVNI_SELECTED); }}),
              IDOK);
    EXPECT_EQ(dlg.m_nSelectedPoint, c.pointAfter);
    EXPECT_EQ(dlg.m_nSelectedElement, c.elementAfter);
    EXPECT_EQ(selected, c.selectedAfter) << "the same row number, or the one before the last";
    EXPECT_EQ(static_cast<int>(rows.size()), static_cast<int>(c.left.size() + c.right.size()) - 1);
    int p = 9, e = 9;
    ASSERT_TRUE(Reference(L"Bench", p, e));
    EXPECT_EQ(p, c.pointAfter);
    EXPECT_EQ(e, c.elementAfter);
    EXPECT_TRUE(dlg.TemplatesChanged());
  }
}

// With one left and two right elements, points run from -1 to 2 and elements from -1 to 1. Each
// case clicks once more than there is room for: from 0, three clicks on the next point give 1, 2
// and 2 again, and two on the next element give 1 and 1 again.
TEST_F(ComplexSlopeDlgTest, TheReferenceButtonsStopAtTheOuterEnds)
{
  const auto road = Road(Template({Element(geotemp_Grade, 0, 2)}),
                         Template({Element(geotemp_Grade, 0, 2), Element(geotemp_Grade, 0, 2)}), L"Steps");
  references.push_back(L"Steps");
  const struct {
    const char* what;
    std::vector<UINT> clicks;
    int point, element;
  } cases[] = {
      {"points out to the right", {Dlg::kNextPoint, Dlg::kNextPoint, Dlg::kNextPoint}, 2, 0},
      {"points out to the left", {Dlg::kPrevPoint, Dlg::kPrevPoint}, -1, 0},
      {"elements out to the right", {Dlg::kNextElement, Dlg::kNextElement}, 0, 1},
      {"elements out to the left", {Dlg::kPrevElement, Dlg::kPrevElement}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetReference(L"Steps", 0, 0);
    Dlg dlg(&machine, road.get());
    std::vector<std::function<void()>> steps;
    // The id is captured by value, because the loop variable is gone by the time the step runs.
    for (UINT id : c.clicks)
      steps.push_back([id] { Click(id); });
    ASSERT_EQ(Run(dlg, steps), IDOK);
    EXPECT_EQ(dlg.m_nSelectedPoint, c.point);
    EXPECT_EQ(dlg.m_nSelectedElement, c.element);
  }
}

// The cancelled run comes first and must leave "Old" in place, because the second run starts from
// that reference. There the point button takes (2, 1) to (1, 1), and OK files it under "Ditch" and
// drops the entry for "Old".
TEST_F(ComplexSlopeDlgTest, ARenameMovesTheStoredReferenceAndCancelStoresNothing)
{
  const auto road = Road(Template({}), Template({Element(geotemp_Grade, 0, 2), Element(geotemp_Grade, 0, 2)}), L"Old");
  references.insert(references.end(), {L"Old", L"Ditch", L"Other"});
  SetReference(L"Old", 2, 1);
  {
    Dlg dlg(&machine, road.get());
    ASSERT_EQ(Run(dlg, {[] { TypeInto(Dlg::kNameEdit, L"Other"); }}, Dlg::kCancel), IDCANCEL);
    int p = 9, e = 9;
    EXPECT_FALSE(Reference(L"Other", p, e));
    EXPECT_TRUE(Reference(L"Old", p, e));
  }
  Dlg dlg(&machine, road.get());
  ASSERT_EQ(Run(dlg, {[] { TypeInto(Dlg::kNameEdit, L"Ditch"); }, [] { Click(Dlg::kPrevPoint); }}), IDOK);
  EXPECT_EQ(dlg.m_strName, CString(L"Ditch"));
  EXPECT_EQ(dlg.m_strInitialName, CString(L"Old")) << "the owner renames the road from the old name";
  int p = 9, e = 9;
  EXPECT_FALSE(Reference(L"Old", p, e));
  ASSERT_TRUE(Reference(L"Ditch", p, e));
  EXPECT_EQ(p, 1);
  EXPECT_EQ(e, 1);
  // Neither a new name nor a moved reference counts as a change to the templates.
  EXPECT_FALSE(dlg.TemplatesChanged());
}

TEST_F(ComplexSlopeDlgTest, AddedElementsGoWhereTheirMeasuringSays)
{
  // The points differ by 4 and 3 in the plane and by 1 in height, so the measured element is 5 m
  // long horizontally and rises or falls 1 m, depending on the direction it is read in.
  const CGeoPoint north = Grid(1010, 500, 20), south = Grid(1006, 503, 21);
  const struct {
    const char* what;
    std::vector<rd3def_TemplateElement> left, right;
    std::vector<CGeoPoint> bucket; // A then B; none: the element is typed
    int leftCount, rightCount;
    bool onLeft;
    int index; // where the new element stands
  } cases[] = {
      {"typed: the outer end of the right side", {}, {Element(geotemp_Grade, 0, 3)}, {}, 0, 2, false, 1},
      {"A north of B: the right side", {Element(geotemp_Grade, 0, 3)}, {}, {north, south}, 1, 1, false, 0},
      {"A south of B: the outer end of the left side", {Element(geotemp_Grade, 0, 3)}, {Element(geotemp_Grade, 0, 3)},
       {south, north}, 2, 1, true, 1},
      {"A south of B, no left side: before the first right element", {}, {Element(geotemp_Grade, 0, 3)},
       {south, north}, 0, 2, false, 0},
  };
  references.push_back(L"Add");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The history is reached through the class and not through a dialog, so it outlasts each one.
    // Without clearing it, the typed case could start from earlier entries instead of the 0 and 2
    // it expects.
    CEditSlopeElementDlg::EditHistory().clear();
    const auto road = Road(Template(c.left), Template(c.right), L"Add");
    // Holds the readings for the A and B buttons in the order they are clicked, so swapping the
    // two points swaps which one is A. It is empty for the typed case, which clicks neither
    // button.
    machine.positions.assign(c.bucket.begin(), c.bucket.end());
    Dlg dlg(&machine, road.get());
    dlg.m_observe = observer.Step();
    std::vector<std::function<void()>> steps{[] { Click(Dlg::kAdd); }};
    if (!c.bucket.empty()) {
      // The steps go on while the element dialog is open on top of the slope dialog, so the clicks
      // after Add use that dialog's ids. Its OK must come before the selection is read.
      steps.push_back([] { Click(CEditSlopeElementDlg::kButtonA); });
      steps.push_back([] { Click(CEditSlopeElementDlg::kButtonB); });
    }
    steps.push_back([] { Click(CEditSlopeElementDlg::kOk); });
    int selected = -2;
    steps.push_back([&] { selected = dlg.List().GetNextItem(-1, LVNI_SELECTED); });
    ASSERT_EQ(Run(dlg, steps), IDOK);
    EXPECT_EQ(dlg.m_LeftTemplate.NumberElements(), c.leftCount);
    EXPECT_EQ(dlg.m_RightTemplate.NumberElements(), c.rightCount);
    // The last row is selected wherever the element went. In the third case it is the outermost
    // left element and so reads as row 0, yet row 2 of the three is selected.
    EXPECT_EQ(selected, c.leftCount + c.rightCount - 1) << "the last row";
    rd3def_TemplateElement added{};
    ASSERT_TRUE((c.onLeft ? dlg.m_LeftTemplate : dlg.m_RightTemplate).GetElement(c.index, added));
    const double first = added.params[0], second = added.params[1];
    EXPECT_EQ(int{added.type}, geotemp_Grade);
    if (c.bucket.empty()) {
      EXPECT_EQ(first, 0.0);
      EXPECT_EQ(second, 2.0);
    } else {
      // A grade element holds the slope as an angle in radians and then the horizontal length: a
      // rise of 1 over 5. The three measured cases expect the same positive angle, so the order of
      // A and B decides where the element goes and not its values.
      EXPECT_NEAR(first, std::atan2(1.0, 5.0), 1e-12) << "as the element dialog returned it";
      EXPECT_NEAR(second, 5.0, 1e-12);
    }
    EXPECT_TRUE(dlg.TemplatesChanged());
  }
}

// The stored grade of -10 % outward is shown as 10.0 in the element dialog, and its sign is turned
// back on OK. Typing 8 for the length keeps the grade, so the row then reads 8.000 and 0.800.
TEST_F(ComplexSlopeDlgTest, EditingALeftElementShowsItFromTheLeftAndStoresItBack)
{
  const auto road = Road(Template({Element(geotemp_Grade, Percent(-10), 5)}), Template({}), L"Edit");
  references.push_back(L"Edit");
  Dlg dlg(&machine, road.get());
  std::wstring grade;
  ASSERT_EQ(Run(dlg, {[&] { ClickRow(dlg, 0); }, [] { Click(Dlg::kEdit); },
                      [&] {
                        grade = UpText(CEditSlopeElementDlg::kGradeEdit);
                        TypeInto(CEditSlopeElementDlg::kHEdit, L"8");
                      },
                      [] { Click(CEditSlopeElementDlg::kOk); }}),
            IDOK);
  EXPECT_EQ(grade.find(L"10.0"), 0u) << grade;
  rd3def_TemplateElement e{};
  ASSERT_TRUE(dlg.m_LeftTemplate.GetElement(0, e));
  const double first = e.params[0], second = e.params[1];
  EXPECT_NEAR(first, Percent(-10), 1e-9);
  EXPECT_NEAR(second, 8.0, 1e-9);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].find(L"8.000"), 0u) << rows[0][0];
  EXPECT_EQ(rows[0][1].find(L"0.800"), 0u) << rows[0][1];
}

TEST_F(ComplexSlopeDlgTest, EditAndDeleteWithoutASelectedRowDoNothing)
{
  const auto road = Road(Template({Element(geotemp_Grade, 0, 2)}), Template({Element(geotemp_Grade, 0, 3)}), L"Idle");
  references.push_back(L"Idle");
  Dlg dlg(&machine, road.get());
  bool stillUp = false;
  // Edit would open the element dialog on top and make that one active, so finding the slope
  // dialog active after both clicks shows that neither did anything.
  ASSERT_EQ(Run(dlg, {[] { Click(Dlg::kEdit); }, [] { Click(Dlg::kDelete); },
                      [&] { stillUp = edittest::Active() == dlg.m_hWnd; }}),
            IDOK);
  EXPECT_TRUE(stillUp) << "no element dialog opened";
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_FALSE(dlg.TemplatesChanged());
}

// No script runs here: the dialog has to end by itself after its one message, as nothing would
// click it shut.
TEST_F(ComplexSlopeDlgTest, WithoutAProjectTheDialogClosesAsCancelled)
{
  NoProject();
  CGeoRoad road;
  Dlg dlg(&machine, &road);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], L"There is no current project file selected.\r\nPlease select or create a new project file "
                        L"before creating surfaces.");
}

// Two scales are possible, (w - 20) / (1.05 * width) and (h - 60) / (1.05 * height), and the
// smaller one fits both ways. For 1 wide and 10 high they are about 266.7 and 13.3, so the height
// decides. An extent of zero would divide by zero and is left out, and when both are zero the
// fixed scale is used. In the case without width, the ends at -2 and 3 make a height of 5.
TEST(ComplexSlopeLayout, TheScaleFitsTheCrossSectionIntoTheCanvas)
{
  const int w = 300, h = 200;
  const struct {
    const char* what;
    std::vector<rd3def_TemplateElement> left, right;
    double scale;
  } cases[] = {
      {"level: the horizontal fit", {Element(geotemp_Grade, 0, 4)}, {Element(geotemp_Grade, 0, 6)}, (w - 20) / (1.05 * 10)},
      {"wide and low: the horizontal fit", {}, {Element(geotemp_HVDist, 10, 1)}, (w - 20) / (1.05 * 10)},
      {"narrow and high: the vertical fit", {}, {Element(geotemp_HVDist, 1, 10)}, (h - 60) / (1.05 * 10)},
      {"no width: the vertical fit", {Element(geotemp_HVDist, 0, -2)}, {Element(geotemp_HVDist, 0, 3)},
       (h - 60) / (1.05 * 5)},
      {"every element of zero length: a fixed scale", {Element(geotemp_HVDist, 0, 0)}, {}, complex_slope::kFixedScale},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout = complex_slope::Layout(Template(c.left), Template(c.right), w, h);
    EXPECT_NEAR(layout.scale, c.scale, 1e-9);
    EXPECT_TRUE(std::isfinite(layout.scale));
  }
}

TEST(ComplexSlopeLayout, PointsRunFromTheLeftOuterEndToTheRightOuterEnd)
{
  // Left: 2 m level then 1 m up; right: 4 m down 1 m. W = 7, R = 2 (from -1 to +1).
  const CGeoTemplate left = Template({Element(geotemp_Grade, 0, 2), Element(geotemp_HVDist, 1, 1)});
  const CGeoTemplate right = Template({Element(geotemp_HVDist, 4, -1)});
  const auto layout = complex_slope::Layout(left, right, 300, 200);
  // The horizontal fit gives 280 / 7.35, about 38.1, which is below the vertical 140 / 2.1, about
  // 66.7, and so is the one used.
  const double s = (300 - 20) / (1.05 * 7);
  ASSERT_NEAR(layout.scale, s, 1e-9);
  // The highest and lowest points, +1 and -1, add up to 0, which puts the road point's line at y =
  // 110.
  const int y0 = static_cast<int>((1 + -1) * s) + 100 + 10;
  EXPECT_EQ(layout.y0, y0);
  // Works out to (20, 72), (58, 110), (134, 110) and (286, 148), with y growing downward. The
  // scaled value is cut to an integer before the offset is added: 7 * s is 266.67 and gives 266 +
  // 20, where rounding would give 287.
  const std::vector<CPoint> want{
      {static_cast<int>((3 - 3) * s) + 20, static_cast<int>(-1 * s) + y0},
      {static_cast<int>((3 - 2) * s) + 20, y0},
      {static_cast<int>(3 * s) + 20, y0},
      {static_cast<int>((4 + 3) * s) + 20, static_cast<int>(1 * s) + y0},
  };
  ASSERT_EQ(layout.polyline.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(layout.polyline[i].x, want[i].x) << i;
    EXPECT_EQ(layout.polyline[i].y, want[i].y) << i;
  }
}

// A point may be from -nLeft to nRight, an element from -nLeft to nRight - 1, because n elements
// on a side have n points beyond the centre. With two left elements and no right one, 0 is a valid
// point, but the nearest element is -1. With no elements at all, both become 0.
TEST(ComplexSlopeLayout, TheReferenceStaysInsideTheCrossSection)
{
  const struct {
    int value, nLeft, nRight, point, element;
  } cases[] = {
      {0, 0, 0, 0, 0}, {5, 0, 0, 0, 0},   {-5, 0, 0, 0, 0},  {3, 1, 2, 2, 1},
      {2, 1, 2, 2, 1}, {-3, 1, 2, -1, -1}, {0, 2, 0, 0, -1}, {-2, 2, 0, -2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.nLeft << " left, " << c.nRight << " right");
    EXPECT_EQ(complex_slope::ClampPoint(c.value, c.nLeft, c.nRight), c.point);
    EXPECT_EQ(complex_slope::ClampElement(c.value, c.nLeft, c.nRight), c.element);
  }
}

// Each case clicks the side opposite to the one it starts with, so the returned side can only be
// right if the click was taken. The script is driven directly, because Run accepts just the slope
// dialog.
TEST_F(ComplexSlopeDlgTest, TheStationDialogReturnsTheStationAndTheSide)
{
  const struct {
    bool fromLeft;
    UINT click;
    bool after;
  } cases[] = {{true, CComplexSlopeStationingDlg::kFromRight, false}, {false, CComplexSlopeStationingDlg::kFromLeft, true}};
  for (const auto& c : cases) {
    CComplexSlopeStationingDlg dlg(10.0, 250.0, 40.0, c.fromLeft);
    std::wstring minimum, okText;
    bool minimumEnabled = true;
    m_script.Run({[&] {
                    minimum = UpText(CComplexSlopeStationingDlg::kMinimum);
                    minimumEnabled = ::IsWindowEnabled(Up(CComplexSlopeStationingDlg::kMinimum)) != FALSE;
                    Click(c.click);
                  },
                  [] { TypeInto(CComplexSlopeStationingDlg::kStation, L"125.5"); },
                  [] { Click(CComplexSlopeStationingDlg::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_NE(minimum.find(L"10"), std::wstring::npos) << minimum;
    EXPECT_FALSE(minimumEnabled) << "the range is shown only";
    EXPECT_NEAR(dlg.m_dStation, 125.5, 1e-9);
    EXPECT_EQ(dlg.m_bFromLeft, c.after);
  }
}

// One left and two right elements make three segments, drawn from the left, so element e is
// segment e + 1: -1 is the left one, 0 and 1 the right ones.
TEST_F(ComplexSlopeDlgTest, TheReferenceElementIsDrawnRedOverTheGreenSection)
{
  const CGeoTemplate left = Template({Element(geotemp_Grade, 0, 6)});
  const CGeoTemplate right = Template({Element(geotemp_Grade, 0, 6), Element(geotemp_HVDist, 6, -2)});
  const auto road = Road(left, right, L"Colours");
  references.push_back(L"Colours");
  const struct {
    int element;
    int red; // the segment drawn red, in drawing order
  } cases[] = {{0, 1}, {1, 2}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "element " << c.element);
    SetReference(L"Colours", 0, c.element);
    Dlg dlg(&machine, road.get());
    std::vector<COLORREF> middles;
    ASSERT_EQ(Run(dlg, {[&] {
                const CSize size = dlg.ProfileSize();
                // Laying out the dialog's own templates at its own canvas size gives the points it
                // draws. Reading halfway along a segment keeps clear of the joints, where the
                // colours of two neighbours meet.
                const auto layout = complex_slope::Layout(dlg.m_LeftTemplate, dlg.m_RightTemplate, size.cx, size.cy);
                for (std::size_t i = 0; i + 1 < layout.polyline.size(); ++i) {
                  const CPoint a = layout.polyline[i], b = layout.polyline[i + 1];
                  middles.push_back(dlg.ProfilePixel((a.x + b.x) / 2, (a.y + b.y) / 2));
                }
              }}),
              IDOK);
    // Four points give three segments; the check has to stop the test here, because the loop below
    // indexes `middles` without a bound of its own.
    ASSERT_EQ(middles.size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(middles[i], i == c.red ? RGB(192, 0, 0) : RGB(0, 175, 0)) << "segment " << i;
  }
}

} // namespace complexslopetest
