// The project plan view's context menu on a headless screen: which items a right click offers
// for the selection, the rubber band and the surfaces under the cursor, the menu tracked only in
// the selection modes, and the items carried out through command messages, with undo.
#include "velmora/tests/PlanViewEditFixture.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/LayerName.h"
#include "AsBuiltClientView/tests/support/TinFixtures.h"
#include "AsBuiltCore/Initialize.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/ColorDlgIds.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/resources/LayersResource.h"

#include "velmora/dialogs/ChangeLayersDlg.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/RegionsResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/AsBuiltStackFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>

namespace {

using velmora::test::PumpMessages;

constexpr UINT kSeparator = 0;

class QJ3PlanViewContextMenuTest : public velmora::test::PlanEditFixture {
protected:
  struct Item {
    UINT id;
    std::wstring text;
  };
  static std::vector<Item> MenuOf(CQJ3PlanView* view)
  {
    std::vector<Item> items;
    CMenu menu;
    if (!view->BuildContextMenu(menu))
      return items;
    for (int i = 0; i < ::GetMenuItemCount(menu.m_hMenu); ++i) {
      wchar_t text[128] = {};
      ::GetMenuStringW(menu.m_hMenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      items.push_back({::GetMenuItemID(menu.m_hMenu, i), text});
    }
    menu.DestroyMenu();
    return items;
  }
  static std::vector<UINT> Ids(CQJ3PlanView* view)
  {
    std::vector<UINT> ids;
    for (const Item& item : MenuOf(view))
      ids.push_back(item.id);
    return ids;
  }
  static bool Offers(CQJ3PlanView* view, UINT id)
  {
    const std::vector<UINT> ids = Ids(view);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // A press at a window point and its release `dx` pixels to the east.
  static void DragPixels(CQJ3PlanView* view, int x, int y, int dx)
  {
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y));
  }
  static void PressInActiveWindow(int id)
  {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(::GetActiveWindow(), id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void TypeInActiveWindow(int id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(::GetActiveWindow(), id);
    ::SetFocus(edit);
    PumpMessages();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
    PumpMessages();
  }
  // Carries out the item while the steps drive the dialog it opens; false when a dialog had to be
  // cancelled for them.
  static bool ChooseThrough(CQJ3PlanView* view, UINT id, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    view->SendMessage(WM_COMMAND, id, 0);
    return !script.GaveUp();
  }
  static void Clear(CQJ3File& p)
  {
    p.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    p.ClearControlPointSelection();
    p.CurrentTin()->ClearSelection();
  }
  // A project of the surfaces given (kind, name), each over the 100 m square, in that order.
  std::filesystem::path WriteSurfaces(const char* file,
                                      const std::vector<std::pair<int, std::wstring>>& surfaces)
  {
    CQJ3File project;
    project.SetName(CString(L"Surfaces"));
    for (const auto& [kind, name] : surfaces) {
      if (kind == geosurf_TIN) {
        auto* tin = new CGeoTIN;
        const double corners[] = {0, 0, 10, 100, 0, 10, 100, 100, 10, 0, 100, 10};
        const int triangles[] = {0, 1, 2, 0, 2, 3};
        tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
        tin->SetName(CString(name.c_str()));
        project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
      } else {
        auto* plane = new CGeoPlane;
        plane->SetName(CString(name.c_str()));
        project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
      }
    }
    project.SetCurrentTinIndex(0);
    const std::filesystem::path path = Folder() / file;
    EXPECT_TRUE(project.Write(Wide(path), nullptr));
    return path;
  }
};

// With the pan tool no menu is tracked; in select mode one is, and m_contextMenuOpen is set only
// while it is up.
TEST_F(QJ3PlanViewContextMenuTest, OnlyTheSelectionModesTrackAMenu)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  const struct {
    planview_CursorMode mode;
    bool tracked;
  } cases[] = {
      {planview_Pan, false}, {planview_ZoomWindow, false}, {planview_Select, true}, {planview_Polygon, true}};
  for (const auto& c : cases) {
    view->SetCursorMode(c.mode);
    bool ran = false, active = false, open = false;
    testsupport::ModalScript script(50);
    script.Run({[&] {
      ran = true;
      active = platform::gui::IsMenuActive();
      open = view->m_contextMenuOpen != FALSE;
      ::EndMenu();
    }});
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(200, 200));
    EXPECT_EQ(ran, c.tracked) << c.mode;
    EXPECT_EQ(active, c.tracked) << c.mode;
    EXPECT_EQ(open, c.tracked) << c.mode;
    EXPECT_FALSE(view->m_contextMenuOpen) << c.mode;
    script.Stop();
  }
}

// The items for each selection, in the menu's order (the cursor over the TIN "Ground", so that
// "Select triangles in this region..." (167) and "Properties..." always come).
TEST_F(QJ3PlanViewContextMenuTest, TheItemsFollowTheSelection)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  MoveTo(view, 50, 25);
  const std::vector<UINT> layerItems = {106, 111, 114, 108, 115, 116, 110};
  auto with = [&](std::vector<UINT> tail) {
    std::vector<UINT> ids = layerItems;
    ids.insert(ids.end(), tail.begin(), tail.end());
    return ids;
  };
  struct Case {
    const char* what;
    std::function<void(CQJ3File&)> select;
    std::vector<UINT> ids;
  };
  const Case cases[] = {
      {"nothing", [](CQJ3File&) {}, {102, 167, 125, kSeparator, 109}},
      {"one point", [](CQJ3File& p) { p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection); },
       with({107, 101, 167, 125, kSeparator, 109})},
      {"two points",
       [](CQJ3File& p) {
         p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection);
         p.SelectPoint(Layer(p, L"Survey"), 1, qjfile_MainSelection);
       },
       with({107, 113, 167, 125, kSeparator, 109})},
      {"the open polyline", [](CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 0); },
       with({164, 165, 168, 167, 125, kSeparator, 109})},
      {"the closed square", [](CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 1); },
       with({164, 165, 169, kSeparator, 170, 167, 125, kSeparator, 109})},
      {"two polylines",
       [](CQJ3File& p) {
         p.SelectPLine(Layer(p, L"Lines"), 0);
         p.SelectPLine(Layer(p, L"Lines"), 1);
       },
       with({166, 167, 125, kSeparator, 109})},
      {"a triangle",
       [](CQJ3File& p) { p.CurrentTin()->SelectedTriangles().push_back(0); },
       {102, 112, 167, 125, kSeparator, 109}},
      {"a control point", [](CQJ3File& p) { p.SelectControlPoint(0); }, {102, 167, 125, kSeparator, 109}},
  };
  for (const Case& c : cases) {
    Clear(Project(view));
    c.select(Project(view));
    EXPECT_EQ(Ids(view), c.ids) << c.what;
  }
  Clear(Project(view));
  const std::vector<Item> items = MenuOf(view);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, L"Add point...");
  EXPECT_EQ(items[1].text, L"Select triangles in this region...");
  EXPECT_EQ(items[2].text, L"Set \"Ground\" as active tin");
  EXPECT_EQ(items[4].text, L"Properties...");
}

// "Add point..." follows a click, not a drag: a rubber band under 4 pixels still counts as a
// click; in polygon mode it is never offered.
TEST_F(QJ3PlanViewContextMenuTest, AddPointFollowsAClickNotADrag)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Offers(view, 102)) << "no rubber band yet";
  const struct {
    int dx;
    bool offered;
  } cases[] = {{0, true}, {3, true}, {5, false}, {40, false}};
  for (const auto& c : cases) {
    DragPixels(view, 300, 300, c.dx);
    EXPECT_EQ(Offers(view, 102), c.offered) << c.dx;
  }
  DragPixels(view, 300, 300, 0);
  view->SetCursorMode(planview_Polygon);
  EXPECT_FALSE(Offers(view, 102));
}

// Eight TINs under the cursor: the first six are listed, in the order of the surfaces; the
// 3D simulation items are not offered (the simulation view does not exist).
TEST_F(QJ3PlanViewContextMenuTest, EightTinsListTheFirstSixInSurfaceOrder)
{
  std::vector<std::pair<int, std::wstring>> surfaces;
  for (int i = 1; i <= 8; ++i)
    surfaces.emplace_back(geosurf_TIN, L"T" + std::to_wstring(i));
  CQJ3PlanView* view = Open(WriteSurfaces("tins.qj3", surfaces));
  ASSERT_NE(view, nullptr);
  MoveTo(view, 50, 25);
  std::vector<Item> tins;
  for (const Item& item : MenuOf(view)) {
    EXPECT_FALSE(item.id >= 118 && item.id <= 123) << item.id;
    if (item.id >= 125 && item.id <= 130)
      tins.push_back(item);
  }
  ASSERT_EQ(tins.size(), 6u);
  for (std::size_t k = 0; k < tins.size(); ++k) {
    EXPECT_EQ(tins[k].id, 125 + k);
    EXPECT_EQ(tins[k].text, L"Set \"T" + std::to_wstring(k + 1) + L"\" as active tin");
  }
  EXPECT_EQ(view->m_menuTins, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
  view->SendMessage(WM_COMMAND, 130, 0);
  EXPECT_EQ(Project(view).CurrentTinIndex(), 5u);
}

// A plane ahead of two TINs: the second TIN's item makes the second TIN (position 1 among the
// TINs, entry 2 of the surfaces) the active one.
TEST_F(QJ3PlanViewContextMenuTest, TheItemOfTheSecondTinBehindAPlaneMakesItActive)
{
  CQJ3PlanView* view =
      Open(WriteSurfaces("mixed.qj3", {{geosurf_Plane, L"Level"}, {geosurf_TIN, L"A"}, {geosurf_TIN, L"B"}}));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Project(view).CurrentTinIndex(), 0u);
  MoveTo(view, 50, 25);
  UINT second = 0;
  for (const Item& item : MenuOf(view))
    if (item.text == L"Set \"B\" as active tin")
      second = item.id;
  ASSERT_EQ(second, 126u);
  view->SendMessage(WM_COMMAND, second, 0);
  EXPECT_EQ(Project(view).CurrentTinIndex(), 1u);
  EXPECT_EQ(CString(Project(view).CurrentTin()->Name()), L"B");
}

// A point labelled with its cut to the active TIN: once the menu makes another TIN the active
// one, the label's cut is the one to that TIN.
TEST_F(QJ3PlanViewContextMenuTest, TheItemOfAnotherTinGivesThePointsTheirCutsToIt)
{
  CQJ3PlanView* view = Open(WriteSurfaces("two.qj3", {{geosurf_TIN, L"A"}, {geosurf_TIN, L"B"}}));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  CGeo7PTrans raise;
  velmora::commands::SetElevationShift(raise, 2.0); // B at 12 m, A at 10 m
  p.Tin(1)->GridTransform(raise);
  const std::uint16_t layer = p.CreateNewLayer(L"Stakes", 1, L"1", L"");
  p.SetLayerState(layer, p.LayerState(layer) | qjfile_LayerTinCut);
  CGeoPoint position(geo_nee{30, 70, 15});
  p.AddPointBasic(L"", L"", position, layer, qjfile_PtGrid, 0, 0);
  p.RecalcPointSurfaceCuts(nullptr);
  ASSERT_DOUBLE_EQ(p.PointSurfaceCut(layer, 0), 5.0);
  MoveTo(view, 50, 25);
  UINT second = 0;
  for (const Item& item : MenuOf(view))
    if (item.text == L"Set \"B\" as active tin")
      second = item.id;
  ASSERT_NE(second, 0u);
  view->SendMessage(WM_COMMAND, second, 0);
  ASSERT_EQ(CString(Project(view).CurrentTin()->Name()), L"B");
  EXPECT_DOUBLE_EQ(Project(view).PointSurfaceCut(layer, 0), 3.0);
}

// The context menu over a document with an as-built project: the program's as-built client view
// of the test's own (a worker and a small surface cache in the test folder), with no site.
class QJ3PlanViewContextMenuAsBuiltTest : public QJ3PlanViewContextMenuTest {
protected:
  void SetUp() override
  {
    static std::once_flag once;
    std::call_once(once, [] {
      asbuilt_core::Initialize();
      asbuilt_client_view::Initialize();
    });
    QJ3PlanViewContextMenuTest::SetUp();
    stack.Open(Folder() / "asbuilt", nullptr);
  }
  void TearDown() override
  {
    QJ3PlanViewContextMenuTest::TearDown(); // the documents close their views and as-built projects
    stack.Close();
  }
  // The name of the TIN the document's as-built project takes as its design surface; "<none>"
  // without an as-built project or a design surface.
  static std::wstring DesignSurfaceOf(CQJ3PlanView* view)
  {
    CQJ3Doc* doc = view->GetDocument();
    if (!doc || !doc->m_asBuiltProject || !doc->m_asBuiltProject->project)
      return L"<none>";
    const std::string layer = doc->m_asBuiltProject->project->GetDefaultLayerName();
    if (layer.empty())
      return L"<none>";
    std::uint32_t type = 0, function = 0;
    std::wstring project, surface;
    asbuilt_client_view::ParseLayerName(layer, type, project, surface, function);
    return surface;
  }

  velmora::test::AsBuiltStackFixture stack;
};

// The as-built cut and fill is worked out against the design surface: once the menu makes another
// TIN the active one, the as-built project's design surface is that TIN.
TEST_F(QJ3PlanViewContextMenuAsBuiltTest, TheItemOfAnotherTinMakesItTheAsBuiltDesignSurface)
{
  CQJ3PlanView* view = Open(WriteSurfaces("design.qj3", {{geosurf_TIN, L"A"}, {geosurf_TIN, L"B"}}));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(DesignSurfaceOf(view), L"a");
  MoveTo(view, 50, 25);
  UINT second = 0;
  for (const Item& item : MenuOf(view))
    if (item.text == L"Set \"B\" as active tin")
      second = item.id;
  ASSERT_NE(second, 0u);
  view->SendMessage(WM_COMMAND, second, 0);
  PumpMessages();
  ASSERT_EQ(CString(Project(view).CurrentTin()->Name()), L"B");
  EXPECT_EQ(DesignSurfaceOf(view), L"b");
}

// The as-built view draws its design layer from the current TIN as it is now: triangles deleted
// from it, by the TIN menu, the plan view's context menu or a cut, leave no height where they
// were, on the next drawing of the view, and the ones kept keep theirs.
TEST_F(QJ3PlanViewContextMenuAsBuiltTest, TrianglesDeletedFromTheTinLeaveTheAsBuiltDesignLayer)
{
  using asbuilt_view_test::OnWorker;
  struct Case {
    const char* name;
    UINT command;
    std::vector<geo_nee> deleted; // a point inside each triangle deleted
    std::vector<geo_nee> kept;
  };
  constexpr UINT kDeleteTrianglesItem = 112;
  const geo_nee lower{20, 80, 0}, upper{80, 20, 0};
  const Case cases[] = {
      {"one of two", ID_TIN_DELETE_SELECTED_TRIANGLES, {lower}, {upper}},
      {"both", ID_TIN_DELETE_SELECTED_TRIANGLES, {lower, upper}, {}},
      {"one of two from the context menu", kDeleteTrianglesItem, {lower}, {upper}},
      {"both from the context menu", kDeleteTrianglesItem, {lower, upper}, {}},
      {"one of two cut", ID_EDIT_CUT, {lower}, {upper}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQJ3PlanView* view = Open(WriteSurfaces((std::string(c.name) + ".qj3").c_str(), {{geosurf_TIN, L"A"}}));
    ASSERT_NE(view, nullptr);
    CQJ3Doc* doc = view->GetDocument();
    const std::string layer = doc->m_asBuiltProject->project->GetDefaultLayerName();
    auto& tins = stack.clientView->tinLayers;
    auto observer = std::make_shared<asbuilt_view_test::RecordingObserver>();
    tins.PostAddObserver(layer, observer, asbuilt_client_view::LayerManagerTin::kHeightFourCC,
                         asbuilt_core::kReal32, true);
    // Every job queued so far, and the drawing passes they queue, run; then the height of the
    // design layer's cell under a point, NaN where nothing is drawn.
    auto heightAt = [&](const geo_nee& p) {
      while (OnWorker(stack.worker, [&] { return tins.FindTinLayer(layer)->updatePending; })) {
      }
      return OnWorker(stack.worker, [&] {
        auto found = tins.FindTinLayer(layer);
        auto& cache = *stack.clientView->surfaceManager.level1;
        const auto x = std::int32_t(std::floor(p.east / found->metersPerCell));
        const auto y = std::int32_t(std::floor(p.north / found->metersPerCell));
        auto* lock =
            cache.LockRegion(found->surfaceIds[0], surface_cache::SurfaceCacheL1::kLockWait, x, y, 1, 1);
        std::uint32_t bits = asbuilt_core::kNoHeightBits;
        if (lock) {
          lock->ReadRect(x, y, 1, 1, x, y, 1, 1, reinterpret_cast<unsigned char*>(&bits));
          cache.Unlock(lock);
        }
        return bits == asbuilt_core::kNoHeightBits ? std::nanf("") : asbuilt_view_test::Height(bits);
      });
    };
    auto drawView = [&] {
      tins.PostSetObserverView(layer, observer, asbuilt_view_test::ViewOver(0, 100), {0, 0}, 0);
    };
    drawView();
    for (const geo_nee& p : {lower, upper})
      ASSERT_EQ(heightAt(p), 10.0f);
    for (geo_nee p : c.deleted)
      view->m_tinIterator.SelectTriangle(p, 0);
    ASSERT_EQ(Project(view).CurrentTin()->SelectedTriangles().size(), c.deleted.size());
    Command(view, c.command);
    ASSERT_EQ(Project(view).CurrentTin()->NumberOfActiveTriangles(), 2 - c.deleted.size());
    drawView();
    for (const geo_nee& p : c.deleted)
      EXPECT_TRUE(std::isnan(heightAt(p))) << p.north << " " << p.east;
    for (const geo_nee& p : c.kept)
      EXPECT_EQ(heightAt(p), 10.0f) << p.north << " " << p.east;
    EXPECT_EQ(Project(view).CurrentTin()->NumberOfTriangles(), 2 - c.deleted.size());
    tins.PostRemoveObserver(layer, observer);
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// TINs "A" at 10 m and "B" at 12 m over the 100 m square, grids "G1" at 15 m (current) and "G2"
// at 16 m over 0..50: after the menu makes B the active TIN and then G2 the active grid, the
// surface readout's cut/fill is the active grid's less the active TIN, and only for that grid.
TEST_F(QJ3PlanViewContextMenuTest, TheItemOfAnotherTinOrGridGivesTheCutFillToIt)
{
  CQJ3File project;
  for (const auto& [name, z] : {std::pair{L"A", 10.0}, std::pair{L"B", 12.0}}) {
    CGeoTIN* tin = velmora::test::SquareTin(0, 0, 100, z);
    tin->SetName(name);
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  }
  project.SetCurrentTinIndex(0);
  for (const auto& [name, z] : {std::pair{L"G1", 15.0f}, std::pair{L"G2", 16.0f}}) {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(0, 0, 0, 10, 5, 5, 1.0, 0.0);
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 5; ++column)
        grid->SetValue(column, row, &z, nullptr, nullptr, nullptr, nullptr);
    grid->SetName(name);
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  }
  project.SetCurrentGridIndex(0);
  const std::filesystem::path path = Folder() / "grids.qj3";
  ASSERT_TRUE(project.Write(Wide(path), nullptr));
  // The readout in metres.
  CQuantityUnits* saved = CQuantityUnits::LocalInstance();
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  struct Restore {
    CQuantityUnits* saved;
    ~Restore()
    {
      *CQuantityUnits::Instance() = *saved;
      CQuantityUnits::DestroyLocalInstance(saved);
    }
  } restore{saved};
  CQJ3PlanView* view = Open(path);
  ASSERT_NE(view, nullptr);
  view->m_mouseState = toolSurfaceTips;
  // The readout's cut/fill lines at (25, 25).
  auto cutFill = [&] {
    MoveTo(view, 25, 25);
    std::wstring lines;
    std::wstringstream readout(view->m_toolTipText.GetString());
    for (std::wstring line; std::getline(readout, line);)
      if (line.find(L"(cut/fill)") != std::wstring::npos)
        lines += line.substr(0, line.find(L'\r'));
    return lines;
  };
  ASSERT_EQ(cutFill(), L"Grid \"G1\" (cut/fill) : 5.000m");
  const struct {
    const wchar_t* item;
    const wchar_t* readout;
  } cases[] = {{L"Set \"B\" as active tin", L"Grid \"G1\" (cut/fill) : 3.000m"},
               {L"Set \"G2\" as active grid", L"Grid \"G2\" (cut/fill) : 4.000m"}};
  for (const auto& c : cases) {
    MoveTo(view, 25, 25);
    UINT id = 0;
    for (const Item& item : MenuOf(view))
      if (item.text == c.item)
        id = item.id;
    ASSERT_NE(id, 0u) << CStringA(c.item).GetString();
    view->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
    EXPECT_EQ(cutFill(), c.readout) << CStringA(c.item).GetString();
  }
}

// Revert to the layer colour asks first: Cancel changes nothing, OK clears the own colours.
TEST_F(QJ3PlanViewContextMenuTest, RevertToLayerColourCancelledChangesNothing)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey");
  p.PointSetColorIdx(survey, 0, 9);
  p.SelectPoint(survey, 0, qjfile_MainSelection);
  const CString undoBefore = UndoText(view);
  Answer(IDCANCEL);
  view->SendMessage(WM_COMMAND, 116, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            L"All selected entities will be set to use their default layer color. Press OK to continue.");
  EXPECT_EQ(Project(view).PointIsColorSet(survey, 0), 1);
  EXPECT_EQ(UndoText(view), undoBefore);
  Answer(IDOK);
  view->SendMessage(WM_COMMAND, 116, 0);
  EXPECT_EQ(Project(view).PointIsColorSet(survey, 0), 0);
  EXPECT_EQ(UndoText(view), L"&Undo change color\tCtrl+Z");
}

// Joining polylines of two layers stops at the layer message and changes nothing; two
// polylines that meet become one, selected.
TEST_F(QJ3PlanViewContextMenuTest, JoinStopsAtTheLayerMessageAndJoinsThoseThatMeet)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t lines = Layer(p, L"Lines"), survey = Layer(p, L"Survey");
  const std::uint16_t other = p.CreateNewPLine(survey, 0, 0, 0);
  p.AddPLineVertex(survey, other, geo_nee{60, 60, 1}, 0);
  p.AddPLineVertex(survey, other, geo_nee{60, 40, 1}, 0);
  const std::uint16_t tail = p.CreateNewPLine(lines, 0, 0, 0);
  p.AddPLineVertex(lines, tail, geo_nee{60, 60, 1}, 0);
  p.AddPLineVertex(lines, tail, geo_nee{60, 40, 1}, 0);
  p.SelectPLine(lines, 0);
  p.SelectPLine(survey, other);
  Answer(IDOK);
  view->SendMessage(WM_COMMAND, 166, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], L"All polylines must all be on same layer!");
  EXPECT_EQ(p.NumberOfPLines(lines, 0), 3u);
  EXPECT_EQ(p.NumberOfPLines(survey, 0), 1u);

  Clear(p);
  p.SelectPLine(lines, 0);
  p.SelectPLine(lines, tail);
  asked.clear();
  view->SendMessage(WM_COMMAND, 166, 0);
  EXPECT_TRUE(asked.empty()) << (asked.empty() ? std::wstring() : asked[0]);
  EXPECT_EQ(Project(view).NumberOfPLines(lines, 0), 2u);
  EXPECT_EQ(Project(view).TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(UndoText(view), L"&Undo join polyline\tCtrl+Z");
}

// The layer, polyline and triangle items change the project and record their undo steps; undo
// brings the project back.
TEST_F(QJ3PlanViewContextMenuTest, ItemsRecordUndoSteps)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  struct Case {
    UINT id;
    std::function<void(CQJ3File&)> select;
    std::function<bool(CQJ3File&)> changed;
    const wchar_t* undo;
  };
  const Case cases[] = {
      {106, [](CQJ3File& p) { p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection); },
       [](CQJ3File& p) { return !(p.LayerState(Layer(p, L"Survey")) & qjfile_LayerVisible); },
       L"&Undo hide layers\tCtrl+Z"},
      {111, [](CQJ3File& p) { p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection); },
       [](CQJ3File& p) { return !(p.LayerState(Layer(p, L"Lines")) & qjfile_LayerVisible); },
       L"&Undo isolate layers\tCtrl+Z"},
      {168, [](CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 0); },
       [](CQJ3File& p) { return p.PLineClosed(Layer(p, L"Lines"), 0) != 0; },
       L"&Undo Close Polyline\tCtrl+Z"},
      {169, [](CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 1); },
       [](CQJ3File& p) { return p.PLineClosed(Layer(p, L"Lines"), 1) == 0; },
       L"&Undo Unclose Polyline\tCtrl+Z"},
      {165, [](CQJ3File& p) { p.SelectPLine(Layer(p, L"Lines"), 0); },
       [](CQJ3File& p) { return p.NumberOfPLines(Layer(p, L"Lines"), 0) == 3; },
       L"&Undo explode polyline\tCtrl+Z"},
      {112, [](CQJ3File& p) { p.CurrentTin()->SelectedTriangles().push_back(0); },
       [](CQJ3File& p) { return p.CurrentTin()->NumberOfTriangles() < 2; },
       L"&Undo delete triangles\tCtrl+Z"},
  };
  for (const Case& c : cases) {
    Clear(Project(view));
    c.select(Project(view));
    EXPECT_FALSE(c.changed(Project(view))) << c.id;
    view->SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_TRUE(c.changed(Project(view))) << c.id;
    EXPECT_EQ(UndoText(view), c.undo) << c.id;
    Undo(view);
    EXPECT_FALSE(c.changed(Project(view))) << c.id;
  }
}

// The survey points labelled with their cuts to the TIN: once the menu's Delete triangles has
// deleted the triangles under them they have no cut to it.
TEST_F(QJ3PlanViewContextMenuTest, DeletedTrianglesTakeThePointsCutsToTheTin)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey");
  p.SetLayerState(survey, p.LayerState(survey) | qjfile_LayerTinCut);
  // Off the TIN's diagonal, inside one triangle and then inside the other.
  for (const geo_nee& at : {geo_nee{30, 70, 5}, geo_nee{70, 30, 5}}) {
    CGeoPoint position(at);
    p.AddPointBasic(L"", L"", position, survey, qjfile_PtGrid, 0, 0);
  }
  const std::uint32_t inside[] = {3, 4};
  p.RecalcPointSurfaceCuts(nullptr);
  for (std::uint32_t point : inside)
    ASSERT_DOUBLE_EQ(p.PointSurfaceCut(survey, point), -5.0) << point;
  p.CurrentTin()->SelectedTriangles().push_back(0);
  p.CurrentTin()->SelectedTriangles().push_back(1);
  view->SendMessage(WM_COMMAND, 112, 0);
  for (std::uint32_t t = 0; t < Project(view).CurrentTin()->NumberOfTriangles(); ++t)
    ASSERT_TRUE(Project(view).CurrentTin()->NthTriangle(t)->flags & GEOTIN_TRI_DELETED) << t;
  for (std::uint32_t point : inside)
    EXPECT_EQ(Project(view).PointSurfaceCut(survey, point), GEO_UNSET) << point;
}

// "Select all on layer" selects every point, polyline and label of the selected entities'
// layers; items that lost their entity (a stale command) do nothing and end the program never.
TEST_F(QJ3PlanViewContextMenuTest, SelectAllOnLayerAndStaleItems)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection);
  view->SendMessage(WM_COMMAND, 110, 0);
  EXPECT_EQ(p.TotalNumberSelectedPoints(), 3u);
  EXPECT_EQ(p.TotalNumberSelectedPLines(), 0u);
  Clear(p);
  for (UINT stale : {101u, 165u, 166u, 168u, 130u, 145u})
    view->SendMessage(WM_COMMAND, stale, 0);
  EXPECT_EQ(Project(view).NumberOfPoints(qjfile_AllLayers, 0), 3u);
  EXPECT_EQ(Project(view).NumberOfPLines(qjfile_AllLayers, 0), 2u);
}

// The menu chosen with the keyboard: the first item of a point's menu hides its layer.
TEST_F(QJ3PlanViewContextMenuTest, TheChosenItemIsCarriedOut)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  p.SelectPoint(Layer(p, L"Survey"), 0, qjfile_MainSelection);
  testsupport::ModalScript script(50);
  script.Run({[] {
    platform::gui::InjectKeyPress(VK_DOWN);
    platform::gui::InjectKeyPress(VK_RETURN);
  }});
  view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(200, 200));
  PumpMessages();
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(Project(view).LayerState(Layer(Project(view), L"Survey")) & qjfile_LayerVisible);
  EXPECT_EQ(UndoText(view), L"&Undo hide layers\tCtrl+Z");
}

// Edit point keeps the point as confirmed; Add point adds the named point at the cursor, at
// elevation 0; Cancel records nothing.
TEST_F(QJ3PlanViewContextMenuTest, EditAndAddPointGoThroughThePointDialog)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  const CString before = UndoText(view);
  EXPECT_TRUE(ChooseThrough(view, 102, {[] { PressInActiveWindow(IDCANCEL); }}));
  EXPECT_EQ(Project(view).NumberOfPoints(qjfile_AllLayers, 0), 3u);
  EXPECT_EQ(UndoText(view), before);

  MoveTo(view, 55, 45);
  EXPECT_TRUE(ChooseThrough(
      view, 102,
      {[] { TypeInActiveWindow(IDC_PD_NAME, L"N1"); }, [] { PressInActiveWindow(IDOK); }}));
  CQJ3File& p = Project(view);
  ASSERT_EQ(p.NumberOfPoints(qjfile_AllLayers, 0), 4u);
  const std::uint32_t added = p.NumberOfPoints(0, 0) - 1; // on layer 0, the last
  EXPECT_EQ(CString(p.PointName(0, added)), L"N1");
  EXPECT_NEAR(p.PointNEZ(0, added).east, 55.0, 0.5);
  EXPECT_NEAR(p.PointNEZ(0, added).north, 45.0, 0.5);
  EXPECT_DOUBLE_EQ(p.PointNEZ(0, added).elev, 0.0);
  EXPECT_EQ(p.PointFlags(0, added) & 0x40009u, 0x40009u);
  EXPECT_EQ(UndoText(view), L"&Undo edit point\tCtrl+Z");
  Undo(view);
  EXPECT_EQ(Project(view).NumberOfPoints(qjfile_AllLayers, 0), 3u);

  CQJ3File& q = Project(view);
  q.SelectPoint(Layer(q, L"Survey"), 1, qjfile_MainSelection);
  EXPECT_TRUE(ChooseThrough(view, 101, {[] { PressInActiveWindow(IDOK); }}));
  EXPECT_EQ(Project(view).NumberOfPoints(Layer(Project(view), L"Survey"), 0), 3u);
  EXPECT_EQ(CString(Project(view).PointName(Layer(Project(view), L"Survey"), 1)), L"S2");
  EXPECT_EQ(UndoText(view), L"&Undo edit point\tCtrl+Z");
}

// A point labelled with its cut to the TIN, given another elevation in Edit point: its label's
// cut is the one from the new elevation.
TEST_F(QJ3PlanViewContextMenuTest, EditPointGivesThePointTheCutOfItsNewElevation)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey");
  p.SetLayerState(survey, p.LayerState(survey) | qjfile_LayerTinCut);
  CGeoPoint position(geo_nee{30, 70, 5});
  p.AddPointBasic(L"S4", L"", position, survey, qjfile_PtGrid, 0, 0);
  const std::uint32_t point = 3;
  p.RecalcPointSurfaceCuts(nullptr);
  ASSERT_DOUBLE_EQ(p.PointSurfaceCut(survey, point), -5.0);
  p.SelectPoint(survey, point, qjfile_MainSelection);
  // The elevation typed into its edit in metres, not through the keypad.
  CQuantityUnits* saved = CQuantityUnits::LocalInstance();
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  CQuantityUnits::Instance()->SetDimension(dimension_3D);
  EXPECT_TRUE(ChooseThrough(
      view, 101, {[] { TypeInActiveWindow(IDC_PD_ELEVATION, L"8"); }, [] { PressInActiveWindow(IDOK); }}));
  *CQuantityUnits::Instance() = *saved;
  CQuantityUnits::DestroyLocalInstance(saved);
  ASSERT_DOUBLE_EQ(Project(view).PointNEZ(survey, point).elev, 8.0);
  EXPECT_DOUBLE_EQ(Project(view).PointSurfaceCut(survey, point), -2.0);
}

// The layer colour starts from the first selected polyline's layer (over the point's) and the
// chosen colour goes to every selected entity's layer; the entity colour to the entities.
TEST_F(QJ3PlanViewContextMenuTest, ColourItemsGoThroughTheColourDialog)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey"), lines = Layer(p, L"Lines");
  p.SelectPoint(survey, 0, qjfile_MainSelection);
  p.SelectPLine(lines, 0);
  EXPECT_TRUE(ChooseThrough(view, 108, {[] { PressInActiveWindow(IDC_COLOR_OK); }}));
  EXPECT_EQ(Project(view).LayerColorIdx(survey), Project(view).LayerColorIdx(lines))
      << "the polyline's colour";
  EXPECT_EQ(Project(view).LayerColorIdx(lines), 2u);
  EXPECT_EQ(UndoText(view), L"&Undo change color\tCtrl+Z");
  EXPECT_TRUE(ChooseThrough(
      view, 115, {[] { PressInActiveWindow(10202 + 3); }, [] { PressInActiveWindow(IDC_COLOR_OK); }}));
  CQJ3File& q = Project(view);
  EXPECT_EQ(q.PointIsColorSet(survey, 0), 1);
  EXPECT_EQ(q.PLineIsColorSet(lines, 0), 1);
  EXPECT_EQ(q.PointColorIdx(survey, 0), q.PLineColorIdx(lines, 0));
  EXPECT_EQ(q.PointIsColorSet(survey, 1), 0) << "not selected";
  EXPECT_EQ(q.LayerColorIdx(lines), 2u) << "the layer keeps its colour";
}

} // namespace

// "Change layer...": the list of the project's layers opens on the default layer; OK without a
// chosen row moves nothing and keeps the dialog; a double click on a layer moves the selected
// point there, clears the selection and records the step, which undo takes back.
TEST_F(QJ3PlanViewContextMenuTest, ChangeLayerMovesTheSelectedPointToTheChosenLayer)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey"), lines = Layer(p, L"Lines");
  const std::uint32_t onSurvey = p.NumberOfPoints(survey, 0), onLines = p.NumberOfPoints(lines, 0);
  p.SelectPoint(survey, 0, qjfile_MainSelection);
  std::vector<std::wstring> rows;
  int opened = -1;
  bool stayed = false;
  // The dialog's own list control (bound to the template's list).
  auto list = [] {
    return static_cast<CListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(::GetActiveWindow(), IDC_PD_LAYER_LIST)));
  };
  EXPECT_TRUE(ChooseThrough(
      view, 114,
      {[&] {
         CListCtrl* l = list();
         for (int i = 0; i < l->GetItemCount(); ++i)
           rows.push_back(l->GetItemText(i, 0).GetString());
         opened = l->GetNextItem(-1, LVNI_SELECTED);
         l->SetItemState(-1, 0, LVIS_SELECTED);
         PressInActiveWindow(IDOK);
       },
       [&] {
         stayed = list() != nullptr;
         CRect r;
         list()->GetItemRect(lines, &r, LVIR_LABEL);
         const LPARAM at = MAKELPARAM(r.left + 4, r.CenterPoint().y);
         list()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
         list()->SendMessage(WM_LBUTTONUP, 0, at);
         list()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
       }}));
  ASSERT_EQ(rows.size(), p.NumberOfLayers());
  for (std::uint16_t l = 0; l < p.NumberOfLayers(); ++l)
    EXPECT_EQ(rows[l], p.LayerName(l));
  EXPECT_EQ(opened, p.DefaultLayer());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Project(view).NumberOfPoints(survey, 0), onSurvey - 1);
  EXPECT_EQ(Project(view).NumberOfPoints(lines, 0), onLines + 1);
  EXPECT_EQ(Project(view).TotalNumberSelectedPoints(), 0u);
  EXPECT_EQ(UndoText(view), L"&Undo change layer\tCtrl+Z");
  Undo(view);
  EXPECT_EQ(Project(view).NumberOfPoints(survey, 0), onSurvey);
}

// "Point labels..." on the first selected point's layer: its six label bits replaced from the
// dialog (opened on them) and its other bits kept, the other layers untouched; one undo step.
TEST_F(QJ3PlanViewContextMenuTest, PointLabelsReplaceTheLabelBitsOfThePointsLayer)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t survey = Layer(p, L"Survey"), lines = Layer(p, L"Lines");
  const std::uint16_t surveyOpened = p.LayerState(survey);
  p.SetLayerState(survey, 0x2E0F); // visible, names and descriptions, avoidance bits
  const std::uint16_t linesBefore = p.LayerState(lines);
  p.SelectPoint(survey, 0, qjfile_MainSelection);
  bool namesShown = false;
  EXPECT_TRUE(ChooseThrough(view, 107,
                            {[&] {
                               namesShown = ::IsDlgButtonChecked(::GetActiveWindow(), IDC_PL_NAMES) == BST_CHECKED;
                               PressInActiveWindow(IDC_PL_NAMES);      // off
                               PressInActiveWindow(IDC_PL_ELEVATIONS); // on
                               PressInActiveWindow(IDOK);
                             }}));
  EXPECT_TRUE(namesShown) << "the dialog did not open on the layer's labels";
  EXPECT_EQ(Project(view).LayerState(survey), 0x2E1B);
  EXPECT_EQ(Project(view).LayerState(lines), linesBefore);
  EXPECT_EQ(UndoText(view), L"&Undo point labels\tCtrl+Z");
  Undo(view); // back to the project as it was before the labels (its last undo step)
  EXPECT_EQ(Project(view).LayerState(survey), surveyOpened);
}

TEST(ChangeLayersColours, AWhiteLayerIsDrawnInBlack)
{
  EXPECT_EQ(CChangeLayersDlg::TextColour(RGB(255, 255, 255)), RGB(0, 0, 0));
  EXPECT_EQ(CChangeLayersDlg::TextColour(RGB(200, 10, 10)), RGB(200, 10, 10));
}

// "Create region from polygon..." on the closed square: the project holds a region "New region"
// of the square's outline on its layer when the regions dialog opens on a copy, with that
// region current; OK keeps it as one undo step, Cancel takes it out again and records nothing.
TEST_F(QJ3PlanViewContextMenuTest, ARegionFromTheClosedPolylineOpensTheRegionsDialogOnIt)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  const std::uint16_t lines = Layer(p, L"Lines");
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    p.SetRegions({});
    Clear(p);
    p.SelectPLine(lines, 1);
    const CString undoBefore = UndoText(view);
    std::wstring caption, selectedName;
    std::size_t inProject = 0;
    int rows = -1;
    EXPECT_TRUE(ChooseThrough(view, 170, {[&] {
                                HWND dialog = ::GetActiveWindow();
                                wchar_t text[64] = {};
                                ::GetWindowTextW(dialog, text, 64);
                                caption = text;
                                inProject = p.GetRegions().size();
                                HWND list = ::GetDlgItem(dialog, IDC_REGIONS_LIST);
                                rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                                const int row = static_cast<int>(
                                    ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                                wchar_t name[64] = {};
                                LVITEMW item{};
                                item.iSubItem = 0;
                                item.pszText = name;
                                item.cchTextMax = 64;
                                ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                               reinterpret_cast<LPARAM>(&item));
                                selectedName = name;
                                PressInActiveWindow(ok ? IDOK : IDCANCEL);
                              }}));
    EXPECT_EQ(caption, L"Regions");
    EXPECT_EQ(inProject, 1u) << "the region is the project's before the dialog opens";
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(selectedName, L"New region");
    if (!ok) {
      EXPECT_TRUE(p.GetRegions().empty()) << "Cancel left the new region in the project";
      EXPECT_EQ(UndoText(view), undoBefore) << "Cancel recorded an undo step";
      continue;
    }
    ASSERT_EQ(p.GetRegions().size(), 1u);
    const CQJ3Region& region = p.GetRegions()[0];
    EXPECT_EQ(region.name, CString(L"New region"));
    EXPECT_EQ(region.layer, lines);
    EXPECT_EQ(region.vertices.size(), 4u);
    EXPECT_NE(region.id, 0);
    EXPECT_EQ(UndoText(view), L"&Undo create region\tCtrl+Z");
    Undo(view);
    EXPECT_TRUE(p.GetRegions().empty()) << "the undo step goes back to before the region";
  }
}

// The region made from the closed polyline is drawn at once, as one made in Project > Regions:
// the views rebuild their region triangulations for it.
TEST_F(QJ3PlanViewContextMenuTest, ARegionFromTheClosedPolylineIsTriangulatedForTheDrawing)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  CQJ3File& p = Project(view);
  p.SetRegions({});
  view->GetDocument()->UpdateAllViews(nullptr, qj3hint_Regions, nullptr);
  ASSERT_TRUE(view->m_regionTins.empty());
  Clear(p);
  p.SelectPLine(Layer(p, L"Lines"), 1);
  EXPECT_TRUE(ChooseThrough(view, 170, {[] { PressInActiveWindow(IDOK); }}));
  PumpMessages();
  ASSERT_EQ(p.GetRegions().size(), 1u);
  ASSERT_EQ(view->m_regionTins.size(), 1u) << "the new region is not drawn";
  ASSERT_NE(view->m_regionTins[0], nullptr);
  EXPECT_GE(view->m_regionTins[0]->NumberOfTriangles(), 2u);
}

// "Select triangles in this region...": the value dialog on the largest grade change, then the
// current TIN isolates the region around the cursor; Cancel isolates nothing.
TEST_F(QJ3PlanViewContextMenuTest, TrianglesOfARegionIsolateAroundTheCursorAfterTheGradeDialog)
{
  CQJ3PlanView* view = Open(WriteSiteProject("site.qj3", L"Site"));
  ASSERT_NE(view, nullptr);
  MoveTo(view, 50, 25);
  ASSERT_TRUE(Offers(view, 167));
  CGeoTIN* tin = Project(view).CurrentTin();
  ASSERT_NE(tin, nullptr);
  EXPECT_TRUE(ChooseThrough(view, 167, {[] { PressInActiveWindow(IDCANCEL); }}));
  EXPECT_FALSE(tin->SurfaceIsIsolated());
  EXPECT_TRUE(ChooseThrough(view, 167, {[] { PressInActiveWindow(IDOK); }}));
  EXPECT_TRUE(tin->SurfaceIsIsolated());
  EXPECT_TRUE(Messages().empty());
}
