// The project plan view's new polyline, from the Linework menu item and the context menu: the
// drawn polygon with one elevation for its vertices, or the selected points with theirs, through
// the dialog with real input; the default layer and elevation kept, and one undo step.
#include "velmora/views/QJ3PlanView.h"

#include "project/QJ3File.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/tests/PlanViewEditFixture.h"
#include "velmora/tests/PolylineDialogsFixture.h"

#include <gtest/gtest.h>

namespace {

using velmora::test::ActiveItem;
using velmora::test::PressItem;
using velmora::test::TypeInto;

constexpr UINT kNewPolylineItem = 113;

class QJ3PlanViewPolylines : public velmora::test::PlanEditFixture {
protected:
  void SetUp() override
  {
    PlanEditFixture::SetUp();
    units = std::make_unique<velmora::test::MetresTypedIn>();
  }
  void TearDown() override
  {
    units.reset();
    PlanEditFixture::TearDown();
  }
  // Clicks the polygon's corners in polygon mode, the first again to close it.
  static void DrawPolygon(CQJ3PlanView* view, std::initializer_list<std::pair<double, double>> corners)
  {
    view->SetCursorMode(planview_Polygon);
    for (const auto& [e, n] : corners) {
      int x = 0, y = 0;
      view->WorldToWindow(e, n, x, y);
      view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
  }
  static bool Through(CQJ3PlanView* view, UINT id, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    view->SendMessage(WM_COMMAND, id, 0);
    velmora::test::PumpMessages();
    return script.Done() && !script.GaveUp();
  }
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// A closed polygon of three corners drawn with no point selected: the dialog asks for the one
// elevation, starting from the last one given; the polyline goes closed onto the chosen layer,
// which becomes the default, every vertex at the elevation; the polygon is gone and Ctrl+Z takes
// the polyline back.
TEST_F(QJ3PlanViewPolylines, TheDrawnPolygonBecomesAPolylineAtTheGivenElevation)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& project = Project(view);
  const std::uint16_t lines = Layer(project, L"Lines");
  EXPECT_FALSE(Enabled(view, ID_MENU_NEW_POLYLINE)) << "no polygon and no points";
  view->m_featureLineHeight = 3.25;
  DrawPolygon(view, {{10, 60}, {50, 60}, {50, 90}, {10, 60}});
  ASSERT_TRUE(Enabled(view, ID_MENU_NEW_POLYLINE));
  std::wstring shownElevation;
  ASSERT_TRUE(Through(view, ID_MENU_NEW_POLYLINE,
                      {[&] {
                         wchar_t text[64] = {};
                         ::GetWindowTextW(ActiveItem(IDC_FL_ELEVATION), text, 64);
                         shownElevation = text;
                         ::SendMessageW(ActiveItem(IDC_FL_LAYER), CB_SETCURSEL, lines, 0);
                         TypeInto(IDC_FL_ELEVATION, L"12.5");
                       },
                       [] { PressItem(IDOK); }}));
  EXPECT_NE(shownElevation.find(L"3.25"), std::wstring::npos) << "shown: " << shownElevation;
  ASSERT_EQ(project.NumberOfPLines(lines, 1), 3);
  EXPECT_NE(project.PLineClosed(lines, 2), 0);
  ASSERT_EQ(project.PLineVCount(lines, 2), 3);
  for (std::uint16_t v = 0; v < 3; ++v)
    EXPECT_EQ(project.PLineNEZ(lines, 2, v).elev, 12.5) << v;
  EXPECT_NEAR(project.PLineNEZ(lines, 2, 1).east, 50, 0.5);
  EXPECT_EQ(project.DefaultLayer(), lines);
  EXPECT_EQ(view->m_featureLineHeight, 12.5);
  EXPECT_FALSE(Enabled(view, ID_MENU_NEW_POLYLINE)) << "the polygon is forgotten";
  EXPECT_EQ(UndoText(view), L"&Undo polyline\tCtrl+Z");
  Undo(view);
  EXPECT_EQ(Project(view).NumberOfPLines(Layer(Project(view), L"Lines"), 1), 2);
}

// Two selected points (of grid coordinates): the context menu's "New polyline..." opens the dialog without
// its elevation; the polyline joins them in selection order at their own elevations on the default layer.
// Cancel adds nothing and takes no undo step.
TEST_F(QJ3PlanViewPolylines, SelectedPointsBecomeAPolylineWithTheirOwnElevations)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& project = Project(view);
  const std::uint16_t survey = Layer(project, L"Survey");
  CGeoPoint low(geo_nee{10, 15, 4}), high(geo_nee{30, 35, 6});
  project.AddPointBasic(L"G1", L"", low, survey, qjfile_PtGrid, 0, 0);
  project.AddPointBasic(L"G2", L"", high, survey, qjfile_PtGrid, 0, 0);
  project.SelectPoint(survey, 4, qjfile_MainSelection);
  project.SelectPoint(survey, 3, qjfile_MainSelection);
  ASSERT_TRUE(Enabled(view, ID_MENU_NEW_POLYLINE));
  ASSERT_TRUE(Through(view, kNewPolylineItem, {[] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(project.NumberOfPLines(survey, 1), 0);

  bool elevationHidden = false;
  ASSERT_TRUE(Through(view, kNewPolylineItem, {[&] {
                        elevationHidden = !::IsWindowVisible(ActiveItem(IDC_FL_ELEVATION));
                        PressItem(IDOK);
                      }}));
  EXPECT_TRUE(elevationHidden);
  const std::uint16_t layer = project.DefaultLayer();
  ASSERT_EQ(project.NumberOfPLines(layer, 1), layer == Layer(project, L"Lines") ? 3 : 1);
  const std::uint16_t made = static_cast<std::uint16_t>(project.NumberOfPLines(layer, 1) - 1);
  ASSERT_EQ(project.PLineVCount(layer, made), 2);
  EXPECT_EQ(project.PLineNEZ(layer, made, 0).north, 30.0); // G2 first, as selected
  EXPECT_EQ(project.PLineNEZ(layer, made, 0).elev, 6.0);
  EXPECT_EQ(project.PLineNEZ(layer, made, 1).east, 15.0);
  EXPECT_EQ(project.PLineNEZ(layer, made, 1).elev, 4.0);
  EXPECT_EQ(UndoText(view), L"&Undo polyline\tCtrl+Z");
}

// A polyline needs two vertices: with one corner drawn and no point selected, or one point
// selected (which the command would take before the drawn corners), the Linework item is off,
// and the command sent all the same opens no dialog, adds no polyline and takes no undo step.
TEST_F(QJ3PlanViewPolylines, OneVertexMakesNoPolylineAndNoUndoStep)
{
  const struct {
    const char* what;
    const char* file;
    bool selectPoint;
    std::initializer_list<std::pair<double, double>> corners;
  } cases[] = {
      {"one corner drawn", "corner.qj3", false, {{10, 60}}},
      {"one point selected beside a drawn line", "point.qj3", true, {{10, 60}, {50, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3PlanView* view = Open(WriteSiteProject(c.file, L"Site"));
    ASSERT_NE(view, nullptr);
    CQJ3File& project = Project(view);
    auto polylines = [&project] {
      int n = 0;
      for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
        n += project.NumberOfPLines(l, 1);
      return n;
    };
    const int before = polylines();
    const CString undo = UndoText(view);
    DrawPolygon(view, c.corners);
    if (c.selectPoint)
      project.SelectPoint(Layer(project, L"Survey"), 0, qjfile_MainSelection);
    EXPECT_FALSE(Enabled(view, ID_MENU_NEW_POLYLINE));
    EXPECT_FALSE(Through(view, ID_MENU_NEW_POLYLINE, {[] { PressItem(IDOK); }})) << "no dialog";
    EXPECT_EQ(polylines(), before);
    EXPECT_EQ(UndoText(view), undo);
    view->GetDocument()->OnCloseDocument();
  }
}

// The context menu's "Offset polyline...": offsets of 0 and 0 are taken, the copy lies on the
// source and is the one selected, as one undo step.
TEST_F(QJ3PlanViewPolylines, OffsetItemCopiesTheSelectedPolyline)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& project = Project(view);
  const std::uint16_t lines = Layer(project, L"Lines");
  project.SelectPLine(lines, 0);
  constexpr UINT kOffsetItem = 164;
  ASSERT_TRUE(Through(view, kOffsetItem, {[] { PressItem(IDOK); }}));
  ASSERT_EQ(project.NumberOfPLines(lines, 1), 3);
  ASSERT_EQ(project.PLineVCount(lines, 2), 3);
  for (std::uint16_t v = 0; v < 3; ++v) {
    // The copy's corners are worked out again by the offset: equal to rounding.
    EXPECT_NEAR(project.PLineNEZ(lines, 2, v).north, project.PLineNEZ(lines, 0, v).north, 1e-5) << v;
    EXPECT_NEAR(project.PLineNEZ(lines, 2, v).east, project.PLineNEZ(lines, 0, v).east, 1e-5) << v;
  }
  const CQJ3SelectionSet& selected = *project.Selection(qjfile_MainSelection);
  ASSERT_EQ(selected.plines.GetSize(), 1);
  EXPECT_EQ(selected.plines[0], 2);
  EXPECT_EQ(UndoText(view), L"&Undo offset polyline\tCtrl+Z");
}
