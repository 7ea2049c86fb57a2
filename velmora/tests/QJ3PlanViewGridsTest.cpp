// The project plan view's grid and TIN commands on a headless screen: the merge of the visible
// TINs, the removal of grid data outside the selection polygon or the selected closed polyline,
// their update handlers, hints and undo steps; and what the site-database query leaves behind.
#include "velmora/views/QJ3PlanView.h"

#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/PlanViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reaches the base view's selection state the way the mouse tools leave it.
struct GridsViewAccess : CQJ3PlanView {
  static void Polygon(CQJ3PlanView& view, std::vector<geo_nee> points, BOOL closed)
  {
    view.*(&GridsViewAccess::m_cursorMode) = planview_Polygon;
    view.*(&GridsViewAccess::m_polygonPoints) = std::move(points);
    view.*(&GridsViewAccess::m_polygonClosed) = closed;
  }
  static void Rectangle(CQJ3PlanView& view, geo_nee a, geo_nee b)
  {
    view.*(&GridsViewAccess::m_cursorMode) = planview_Select;
    view.*(&GridsViewAccess::m_rectCorner1) = a;
    view.*(&GridsViewAccess::m_rectCorner2) = b;
  }
};

using velmora::test::SquareTin;

class QJ3PlanViewGridsTest : public velmora::test::PlanViewFixture {
protected:
  // A grid of 10 x 10 one-metre cells from (0, 0), every cell holding 5 m.
  static CGeoZGrid* FullGrid()
  {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(0.0, 0.0, 0.0, 1.0, 10, 10);
    const float value = 5.0f;
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 10; ++column)
        grid->SetValue(column, row, &value, nullptr, nullptr, nullptr, nullptr);
    return grid;
  }
  static bool HasValue(CGeoZGrid& grid, int column, int row)
  {
    float value = 0;
    return grid.GetValue(column, row, &value, nullptr, nullptr, nullptr, nullptr);
  }
  static BOOL Enabled(CQJ3PlanView* view, UINT id) { return Update(view, id).enabled; }
  // A project whose one grid, current, is FullGrid's; its plan view.
  CQJ3PlanView* OpenFullGrid(const char* name)
  {
    CQJ3File project;
    project.AddGrid(FullGrid(), 0xFFFF, 0x100, 0, 0, nullptr);
    project.SetCurrentGridIndex(0);
    return Open(project, name);
  }
};

// One visible TIN (and a hidden one) merges into a copy named by the date and time that becomes
// current: the TIN hint rebuilds the view, an undo step is recorded and the user is told.
TEST_F(QJ3PlanViewGridsTest, OneVisibleTinMergesIntoANewCurrentCopy)
{
  CQJ3File project;
  project.AddTin(SquareTin(0, 0, 10, 5), 0xFFFF, 0x100, 0, 0);
  project.AddTin(SquareTin(0, 0, 10, 9), 0xFFFF, 0x200, 0, 0); // hidden, overlapping
  project.SetCurrentTinIndex(0);
  CQJ3PlanView* view = Open(project, "merge.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  EXPECT_TRUE(Enabled(view, ID_TIN_MERGE_VISIBLE));
  const size_t undo = doc->UndoFiles().size();
  const std::uint64_t rebuilds = view->IteratorRebuilds();
  Command(view, ID_TIN_MERGE_VISIBLE);
  CQJ3File& after = *doc->Project();
  ASSERT_EQ(after.NumberOfTins(), 3);
  EXPECT_EQ(after.CurrentTinIndex(), 2);
  CGeoTIN* merged = after.Tin(2);
  EXPECT_EQ(merged->NumberOfTriangles(), 2u);
  EXPECT_EQ(merged->NthPoint(0)->nee.elev, 5.0);
  EXPECT_FALSE(merged->Name().IsEmpty());
  EXPECT_NE(merged->Name(), after.Tin(0)->Name());
  EXPECT_GT(view->IteratorRebuilds(), rebuilds);
  EXPECT_EQ(doc->UndoFiles().size(), undo + 1);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(),
            L"All visible TINs were merged into a new TIN surface (identified by current date/time). "
            L"This TIN surface is now the \"current\" TIN.");
}

// Clipping the current TIN to a concave selection polygon keeps only the part inside the polygon,
// also when a corner of the polygon was clicked twice.
TEST_F(QJ3PlanViewGridsTest, ClipTinToSelectionFollowsAConcavePolygon)
{
  // An L of 8 x 8 m less its 4 x 4 m upper right quarter (north, east).
  const geo_nee a{1, 1, 0}, b{9, 1, 0}, c{9, 5, 0}, d{5, 5, 0}, e{5, 9, 0}, f{1, 9, 0};
  struct Case {
    const char* name;
    std::vector<geo_nee> polygon; // closed: the last vertex repeats the first
  };
  const Case cases[] = {{"once", {a, b, c, d, e, f, a}},
                        {"inner-twice", {a, b, c, d, d, e, f, a}},
                        {"first-twice", {a, a, b, c, d, e, f, a}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CQJ3File project;
    project.AddTin(SquareTin(0, 0, 10, 5), 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    const std::string file = std::string("clip-") + k.name + ".qj3";
    CQJ3PlanView* view = Open(project, file.c_str());
    ASSERT_NE(view, nullptr);
    GridsViewAccess::Polygon(*view, k.polygon, TRUE);
    Command(view, ID_MENU_TIN_CLIPPED);
    CQJ3File& after = *view->GetDocument()->Project();
    ASSERT_EQ(after.NumberOfTins(), 2);
    const CGeoTIN& clipped = *after.Tin(1);
    double area = 0.0;
    for (std::uint32_t i = 0; i < clipped.NumberOfTriangles(); ++i) {
      const std::uint32_t* p = clipped.NthTriangle(i)->point;
      const geo_nee& u = clipped.NthPoint(p[0])->nee;
      const geo_nee& v = clipped.NthPoint(p[1])->nee;
      const geo_nee& w = clipped.NthPoint(p[2])->nee;
      area +=
          std::fabs((v.east - u.east) * (w.north - u.north) - (w.east - u.east) * (v.north - u.north)) / 2.0;
    }
    EXPECT_NEAR(area, 48.0, 1e-6); // not the 56 m2 of the polygon's hull
  }
}

// Two overlapping visible TINs refuse with the message and leave the project as it was; without
// a visible TIN the command is disabled.
TEST_F(QJ3PlanViewGridsTest, OverlappingTinsRefuseAndHiddenOnesDisableTheMerge)
{
  CQJ3File project;
  project.AddTin(SquareTin(0, 0, 10, 5), 0xFFFF, 0x100, 0, 0);
  project.AddTin(SquareTin(5, 5, 10, 6), 0xFFFF, 0x100, 0, 0);
  project.AddTin(SquareTin(50, 50, 10, 6), 0xFFFF, 0x200, 0, 0);
  project.SetCurrentTinIndex(0);
  CQJ3PlanView* view = Open(project, "overlap.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  const size_t undo = doc->UndoFiles().size();
  Command(view, ID_TIN_MERGE_VISIBLE);
  EXPECT_EQ(doc->Project()->NumberOfTins(), 3);
  EXPECT_EQ(doc->Project()->CurrentTinIndex(), 0);
  EXPECT_EQ(doc->UndoFiles().size(), undo);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), L"Merging of triangle data failed! Make sure TINs do not overlap.");

  CQJ3File hidden;
  hidden.AddTin(SquareTin(0, 0, 10, 5), 0xFFFF, 0x200, 0, 0);
  CQJ3PlanView* none = Open(hidden, "hidden.qj3");
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(Enabled(none, ID_TIN_MERGE_VISIBLE));
}

// One triangle (east, north pairs) at elevation z.
CGeoTIN* TriangleTin(std::initializer_list<double> corners, double z)
{
  auto* tin = new CGeoTIN;
  std::vector<double> points;
  for (auto it = corners.begin(); it != corners.end(); it += 2)
    points.insert(points.end(), {it[0], it[1], z});
  const int triangle[] = {0, 1, 2};
  tin->SetBasicTINData(points.data(), 3, triangle, 1, nullptr);
  return tin;
}

// Overlap is found also where no corner and no centre of either surface lies inside the other:
// two long thin triangles crossing like a plus sign refuse, while squares that only share an edge
// (or a corner) merge into one surface.
TEST_F(QJ3PlanViewGridsTest, CrossingTinsRefuseAndTinsSharingABoundaryMerge)
{
  struct Case {
    const char* name;
    CGeoTIN* first;
    CGeoTIN* second;
    bool merges;
  } cases[] = {
      {"plus sign", TriangleTin({-10, -0.5, -10, 0.5, 10, 0}, 1), TriangleTin({-0.5, -10, 0.5, -10, 0, 10}, 2), false},
      {"shared edge", SquareTin(0, 0, 10, 1), SquareTin(10, 0, 10, 2), true},
      {"shared corner", SquareTin(0, 0, 10, 1), SquareTin(10, 10, 10, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQJ3File project;
    project.AddTin(c.first, 0xFFFF, 0x100, 0, 0);
    project.AddTin(c.second, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    const std::string file = std::string(c.name) + ".qj3";
    CQJ3PlanView* view = Open(project, file.c_str());
    ASSERT_NE(view, nullptr);
    Command(view, ID_TIN_MERGE_VISIBLE);
    CQJ3File& after = *view->GetDocument()->Project();
    EXPECT_EQ(after.NumberOfTins(), c.merges ? 3 : 2);
    if (c.merges) {
      EXPECT_EQ(after.Tin(2)->NumberOfTriangles(), 4u);
    }
  }
}

// "Outside selection polygon" is enabled only in polygon mode with a closed polygon of three
// points or more over a project with a current grid.
TEST_F(QJ3PlanViewGridsTest, OutsideSelectionPolygonNeedsAClosedPolygonOfThreePoints)
{
  CQJ3PlanView* view = OpenFullGrid("grid.qj3");
  ASSERT_NE(view, nullptr);
  const geo_nee a{2, 2, 0}, b{2, 6, 0}, c{6, 6, 0}, d{6, 2, 0};
  struct Case {
    const char* what;
    std::vector<geo_nee> points;
    BOOL closed;
    BOOL enabled;
  } cases[] = {
      {"two points", {a, b}, TRUE, FALSE},
      {"three points, open", {a, b, c}, FALSE, FALSE},
      {"four points, open", {a, b, c, d}, FALSE, FALSE},
      {"closed on its second point", {a, b, a}, TRUE, FALSE},
      {"three points, closed", {a, b, c, a}, TRUE, TRUE},
      {"closed square", {a, b, c, d, a}, TRUE, TRUE},
  };
  for (const Case& k : cases) {
    GridsViewAccess::Polygon(*view, k.points, k.closed);
    EXPECT_EQ(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYGON), k.enabled) << k.what;
  }
  GridsViewAccess::Rectangle(*view, a, c);
  EXPECT_FALSE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYGON)) << "select mode";
  EXPECT_TRUE(Enabled(view, ID_GRID_SAME_AS_CURRENT_UPDATE));
  EXPECT_TRUE(Enabled(view, ID_GRID_SAME_AS_CURRENT));
  // The database query is always offered.
  EXPECT_TRUE(Enabled(view, ID_TARVELLO_DATABASE_QUERY));

  CQJ3File empty;
  CQJ3PlanView* noGrid = Open(empty, "nogrid.qj3");
  ASSERT_NE(noGrid, nullptr);
  GridsViewAccess::Polygon(*noGrid, {a, b, c, d, a}, TRUE);
  EXPECT_FALSE(Enabled(noGrid, ID_GRID_TRIM_OUTSIDE_POLYGON));
  EXPECT_FALSE(Enabled(noGrid, ID_GRID_SAME_AS_CURRENT_UPDATE));
  EXPECT_FALSE(Enabled(noGrid, ID_GRID_SAME_AS_CURRENT));
}

// "Same size/location as current grid...": the grid properties dialog opens on an empty,
// unnamed copy of the current grid's geometry. Named and confirmed, the copy joins the project
// as the current grid with no layer and visible, one undo step; cancelled, nothing changes.
TEST_F(QJ3PlanViewGridsTest, SameAsCurrentAddsAnEmptyGridOfTheSameGeometry)
{
  CQJ3PlanView* view = OpenFullGrid("same.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  doc->Project()->CurrentGrid()->SetName(CString(L"Base"));
  const size_t undo = doc->UndoFiles().size();

  std::wstring caption, nameShown = L"?";
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      wchar_t text[64] = {};
      ::GetWindowTextW(::GetActiveWindow(), text, 64);
      caption = text;
      ::GetWindowTextW(::GetFocus(), text, 64); // the focus starts on the name
      nameShown = text;
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    }});
    Command(view, ID_GRID_SAME_AS_CURRENT);
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(caption, L"New Grid");
  EXPECT_EQ(nameShown, L"");
  EXPECT_EQ(doc->Project()->NumberOfGrids(), 1);
  EXPECT_EQ(doc->UndoFiles().size(), undo);

  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  for (wchar_t c : std::wstring(L"Copy"))
                    platform::gui::InjectChar(c);
                },
                [&] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }});
    Command(view, ID_GRID_SAME_AS_CURRENT);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp());
  }
  CQJ3File& after = *doc->Project();
  ASSERT_EQ(after.NumberOfGrids(), 2);
  EXPECT_EQ(after.CurrentGridIndex(), 1);
  CGeoZGrid* made = after.Grid(1);
  EXPECT_EQ(made->Name(), CString(L"Copy"));
  EXPECT_EQ(made->DataCount(), 0u);
  EXPECT_EQ(made->DimensionX(), 10);
  EXPECT_EQ(made->DimensionY(), 10);
  EXPECT_EQ(made->Interval(), 1.0);
  EXPECT_EQ(after.Grid(0)->Name(), CString(L"Base"));
  EXPECT_NE(after.Grid(0)->DataCount(), 0u) << "the current grid keeps its cells";
  const CQJ3Surface* entry = after.Surface(after.ChildSurfaceIndex(geosurf_Grid, 1));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Layer(), 0xFFFF);
  EXPECT_EQ(entry->Flags() & 0x700, 0x100);
  EXPECT_EQ(doc->UndoFiles().size(), undo + 1);
}

// Drawn with the mouse: a polygon whose third vertex is dragged onto the first closes with two
// points and leaves the command disabled (the trim would do nothing), as does a polygon still
// open with the cursor beside its first vertex; a third point clicked closes an area that trims.
TEST_F(QJ3PlanViewGridsTest, OutsideSelectionPolygonWaitsForAPolygonThatEnclosesAnArea)
{
  CQJ3PlanView* view = OpenFullGrid("drawn.qj3");
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{5, 5, 0}, 20.0, 0);
  view->SetCursorMode(planview_Polygon);
  auto at = [&](double east, double north) {
    int x = 0, y = 0;
    view->WorldToWindow(east, north, x, y);
    return MAKELPARAM(x, y);
  };
  auto click = [&](double east, double north) {
    view->SendMessage(WM_MOUSEMOVE, 0, at(east, north));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(east, north));
    view->SendMessage(WM_LBUTTONUP, 0, at(east, north));
  };
  click(2, 2);
  click(6, 2);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(6, 6));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(2, 2)); // the third vertex dragged onto the first
  view->SendMessage(WM_LBUTTONUP, 0, at(2, 2));
  ASSERT_EQ(view->SelectionBoundary().size(), 2u) << "closed on its second point";
  EXPECT_FALSE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYGON));

  click(2, 2); // a press on the closed polygon starts anew
  click(2, 2);
  click(6, 2);
  click(6, 6);
  view->SendMessage(WM_MOUSEMOVE, 0, at(2, 2)); // beside the first vertex, still open
  EXPECT_FALSE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYGON)) << "open";
  click(2, 2);
  ASSERT_EQ(view->SelectionBoundary().size(), 3u);
  ASSERT_TRUE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYGON));
  Command(view, ID_GRID_TRIM_OUTSIDE_POLYGON);
  CGeoZGrid& grid = *view->GetDocument()->Project()->CurrentGrid();
  EXPECT_TRUE(HasValue(grid, 5, 3));  // centre (5.5, 3.5), inside the triangle
  EXPECT_FALSE(HasValue(grid, 3, 5)); // centre (3.5, 5.5), outside
}

// Trimming outside the closed polygon keeps the cells inside and empties the rest; the grids hint
// renews the view's working grid and the undo step is recorded. The rubber-band rectangle of
// select mode trims the same way.
TEST_F(QJ3PlanViewGridsTest, TrimOutsideThePolygonKeepsTheCellsInside)
{
  CQJ3File project;
  project.AddGrid(FullGrid(), 0xFFFF, 0x100, 0, 0, nullptr);
  project.SetCurrentGridIndex(0);
  CQJ3PlanView* view = Open(project, "trim.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  CGeoZGrid& grid = *doc->Project()->CurrentGrid();
  const geo_nee a{2, 2, 0}, b{2, 6, 0}, c{6, 6, 0}, d{6, 2, 0};
  GridsViewAccess::Polygon(*view, {a, b, c, d, a}, TRUE);
  const size_t undo = doc->UndoFiles().size();
  const std::uint64_t rebuilds = view->IteratorRebuilds();
  Command(view, ID_GRID_TRIM_OUTSIDE_POLYGON);
  EXPECT_TRUE(HasValue(grid, 3, 3)); // centre (3.5, 3.5)
  EXPECT_TRUE(HasValue(grid, 4, 4));
  EXPECT_FALSE(HasValue(grid, 0, 0));
  EXPECT_FALSE(HasValue(grid, 8, 3));
  EXPECT_FALSE(HasValue(grid, 3, 8));
  EXPECT_GT(view->IteratorRebuilds(), rebuilds);
  EXPECT_EQ(doc->UndoFiles().size(), undo + 1);

  EXPECT_TRUE(view->TrimCurrentGrid([&] {
    GridsViewAccess::Rectangle(*view, geo_nee{3, 3, 0}, geo_nee{5, 5, 0});
    return view->SelectionBoundary();
  }()));
  EXPECT_TRUE(HasValue(grid, 3, 3));
  EXPECT_FALSE(HasValue(grid, 2, 3));
  EXPECT_EQ(doc->UndoFiles().size(), undo + 2);
  EXPECT_FALSE(view->TrimCurrentGrid({a, b}));
}

// "Outside selected closed polyline" trims to exactly one selected closed polyline; an open one or
// none leaves the command disabled.
TEST_F(QJ3PlanViewGridsTest, TrimOutsideTheSelectedClosedPolyline)
{
  CQJ3File project;
  project.AddGrid(FullGrid(), 0xFFFF, 0x100, 0, 0, nullptr);
  project.SetCurrentGridIndex(0);
  const std::uint16_t layer = project.CreateNewLayer(L"Lines", 1, L"1", L"");
  const geo_nee square[] = {{1, 1, 0}, {1, 4, 0}, {4, 4, 0}, {4, 1, 0}};
  for (std::uint16_t closed : {1, 0}) {
    const std::uint16_t pline = project.CreateNewPLine(layer, 0, closed, 1);
    for (const geo_nee& vertex : square)
      project.AddPLineVertex(layer, pline, vertex, 0.0);
  }
  CQJ3PlanView* view = Open(project, "pline.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3File& file = *view->GetDocument()->Project();
  EXPECT_FALSE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYLINE)) << "nothing selected";
  file.SelectPLine(layer, 1);
  EXPECT_FALSE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYLINE)) << "open";
  file.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  file.SelectPLine(layer, 0);
  ASSERT_TRUE(Enabled(view, ID_GRID_TRIM_OUTSIDE_POLYLINE));
  Command(view, ID_GRID_TRIM_OUTSIDE_POLYLINE);
  CGeoZGrid& grid = *file.CurrentGrid();
  EXPECT_TRUE(HasValue(grid, 2, 2));
  EXPECT_FALSE(HasValue(grid, 6, 6));
}

} // namespace

// After the site-database query's wizard: a grid it filled (the project's grid-changed flag) gets
// its colour ramp centred on its elevation range with a tenth of the range as interval, the grid
// hint and one undo step; a wizard that filled nothing leaves the grid and the undo list alone
// and gives back a flag that was set before it.
TEST_F(QJ3PlanViewGridsTest, SiteQueryRecoloursTheGridItFilledAndKeepsAnEarlierFlag)
{
  CQJ3PlanView* view = OpenFullGrid("query.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  CQJ3File& project = *doc->Project();
  CGeoZGrid& grid = *project.CurrentGrid();
  const float low = 1.0f, high = 9.0f;
  grid.SetValue(0, 0, &low, nullptr, nullptr, nullptr, nullptr);
  grid.SetValue(9, 9, &high, nullptr, nullptr, nullptr, nullptr);
  grid.SetBaseValue(-3);
  grid.SetColorInterval(7);
  const size_t undo = doc->UndoFiles().size();

  struct Case {
    bool before, byWizard;
    bool changed, flagAfter;
  };
  for (const Case& c : {Case{false, false, false, false}, Case{true, false, false, true}}) {
    project.SetGridChanged(c.byWizard);
    EXPECT_EQ(view->ApplySiteQueryGridChange(c.before), c.changed);
    EXPECT_EQ(project.GridChanged(), c.flagAfter) << c.before;
    EXPECT_EQ(grid.BaseValue(), -3);
    EXPECT_EQ(grid.ColorInterval(), 7);
    EXPECT_EQ(doc->UndoFiles().size(), undo);
  }

  project.SetGridChanged(true);
  EXPECT_TRUE(view->ApplySiteQueryGridChange(false));
  EXPECT_DOUBLE_EQ(grid.BaseValue(), 5.0);
  EXPECT_DOUBLE_EQ(grid.ColorInterval(), 0.8);
  EXPECT_EQ(doc->UndoFiles().size(), undo + 1);
}

