// The project plan view's live as-built layers end to end on a headless screen: the program's
// as-built client view with its site-server client pointed at the fake site service on loopback
// TCP, which serves one pass-count layer; the layer and the render mode chosen in the view's
// "AsBuilt" menu, the pass counts' colours read back from the view's frame buffer inside the
// window rectangles of the served blocks (their world extents through the view's own transform),
// a tile that comes later as exactly one redraw, colours changed in the options dialog or by a
// refresh of the project, the remote updates moving with the active view between two projects, and
// a view destroyed while the site pushes tiles.
#include "velmora/views/QJ3PlanView.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "AsBuiltClientView/tests/support/RemoteFixture.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/AsBuiltStackFixture.h"
#include "velmora/tests/PlanViewMouseFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Named, with the test support's names brought in only here: the test sources share compilation
// batches.
namespace planview_asbuilt {

namespace fs = std::filesystem;
using namespace asbuilt_view_test;
using velmora::test::PumpMessages;

// The site's cells: 102.4 m tiles of 256 cells; the answers carry one block of 64 x 64 cells.
constexpr double kCell = 0.4;
constexpr int kBlock = 64;
constexpr int kTileCells = 256;
constexpr COLORREF kBackground = RGB(1, 2, 3);

// The pass count the site reports in cell (x, y) of a block: bands of 8 x 8 cells counting 0..6.
std::uint16_t PassesAt(int x, int y)
{
  return std::uint16_t((x / 8 + y / 8) % 7);
}

FakeSiteLayer PassLayer()
{
  return {7, L"passes", kTileCells, 2, {{asbuilt_core::kUInt16, 1, 0, kPass}}};
}

// A tile answer of the block at the tile's first cell, with the pass counts above and a new sequence.
FakeAnswer PassBlock()
{
  using asbuilt_client_view::OwnedCellDescription;
  const OwnedCellDescription::CellElement pass{asbuilt_core::kUInt16, 1, 0, kPass};
  const OwnedCellDescription cells = OwnedCellDescription::Copy(&pass, 1, 2);
  ByteWriter values;
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x)
      values.Put(PassesAt(x, y));
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0));
  commands.Put(std::uint8_t(3)).Put(std::uint64_t(5)).Put(std::uint8_t(0));
  return FakeSiteService::TileAnswer(commands.bytes, EncodeSquare(cells.description, values.bytes, kBlock));
}

// "RRGGBBAA,..." as COLORREFs.
std::vector<COLORREF> ParseColours(const std::string& text)
{
  std::vector<COLORREF> colours;
  for (std::size_t at = 0; at + 8 <= text.size(); at += 9) {
    const unsigned long value = std::stoul(text.substr(at, 6), nullptr, 16);
    colours.push_back(RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
  }
  return colours;
}

class QJ3PlanViewAsBuiltTest : public velmora::test::PlanViewMouseFixture {
protected:
  void SetUp() override
  {
    PublishStartUpRegistrations();
    site.layers = {PassLayer()};
    client = std::make_unique<asbuilt_client_view::TarvelloClient>(connection.io, nullptr, LoopbackClient(site.Port()));
    client->SetServer("127.0.0.1", 4000);
    client->Start();
    PlanViewMouseFixture::SetUp();
    stack.Open(Folder() / "asbuilt", client.get());
  }
  // The application's exit order: the documents close their views and projects, the as-built
  // stack closes, and the client view goes before the site client.
  void TearDown() override
  {
    PlanViewMouseFixture::TearDown();
    stack.Close();
    client.reset();
    EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, nullptr);
  }

  static std::shared_ptr<asbuilt_client_view::ClientView::Project> ProjectOf(CQJ3PlanView* view)
  {
    CQJ3Doc* doc = view->GetDocument();
    return doc && doc->m_asBuiltProject ? doc->m_asBuiltProject->project : nullptr;
  }
  // An empty project's view of 600 x 240 pixels at 4 pixels a metre over the site's first two
  // tiles (east -11 .. 139 m, north -17 .. 43 m: the blocks lie below the scale bar), on a
  // background of its own; its project has heard the site's layers.
  CQJ3PlanView* ShowSite(const char* name)
  {
    CQJ3File empty;
    CQJ3PlanView* view = Show(empty, name, 600, 240, 64, 12.8, 4.0);
    if (!view || !ProjectOf(view)) {
      ADD_FAILURE() << "ShowSite: " << (view ? "the view's document has no as-built project" : "no plan view opened");
      return nullptr;
    }
    view->ApplyBackgroundColor(kBackground);
    std::map<std::wstring, asbuilt_client_view::SiteLayerInfo> names;
    const bool heard = testsupport::WaitFor(
        [&] {
          ProjectOf(view)->GetAsBuiltLayerNames(names);
          return names.count(L"passes") == 1;
        },
        kWaitLimit);
    if (!heard) {
      std::wstring heardNames;
      for (const auto& entry : names)
        heardNames += L" \"" + entry.first + L"\"";
      ADD_FAILURE() << "ShowSite: the project never heard the site's layer \"passes\"; it heard:" << heardNames;
    }
    return heard ? view : nullptr;
  }

  // Opens the view's "AsBuilt" menu as the menu bar does (its frame fills the two pop-ups when
  // the menu that holds it opens) and answers the texts and ids of the items of pop-up `which`
  // (0 "Render Mode", 1 "AsBuilt Layer"); none when the menu bar does not hold it.
  static std::vector<std::pair<std::wstring, UINT>> AsBuiltItems(CQJ3PlanView* view, int which)
  {
    std::vector<std::pair<std::wstring, UINT>> items;
    auto* tmpl = dynamic_cast<Qj3DocTemplate*>(view->GetDocument()->GetDocTemplate());
    CMenu* asBuilt = tmpl ? tmpl->AsBuiltMenu() : nullptr;
    CMenu* bar = tmpl ? CMenu::FromHandle(tmpl->m_hMenuShared) : nullptr;
    if (!asBuilt || !bar)
      return items;
    for (UINT i = 0; i < bar->GetMenuItemCount(); ++i) {
      CMenu* menu = bar->GetSubMenu(static_cast<int>(i));
      for (UINT j = 0; menu && j < menu->GetMenuItemCount(); ++j) {
        CMenu* sub = menu->GetSubMenu(static_cast<int>(j));
        if (!sub || sub->m_hMenu != asBuilt->m_hMenu)
          continue;
        view->GetParentFrame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu->m_hMenu),
                                            MAKELPARAM(i, FALSE));
        CMenu* popup = asBuilt->GetSubMenu(which);
        for (UINT k = 0; popup && k < popup->GetMenuItemCount(); ++k) {
          CString item;
          popup->GetMenuString(k, item, MF_BYPOSITION);
          items.emplace_back(static_cast<const wchar_t*>(item), popup->GetMenuItemID(static_cast<int>(k)));
        }
        return items;
      }
    }
    return items;
  }
  // The id of the item of that text in pop-up `which`; 0 when there is none.
  static UINT AsBuiltItem(CQJ3PlanView* view, int which, const CString& text)
  {
    for (const auto& [item, id] : AsBuiltItems(view, which))
      if (text == item.c_str())
        return id;
    return 0;
  }
  // The pop-up's items as "text" "text" ... for a failure message.
  static std::wstring Listed(CQJ3PlanView* view, int which)
  {
    std::wstring list;
    for (const auto& item : AsBuiltItems(view, which))
      list += L" \"" + item.first + L"\"";
    return list.empty() ? L" (none)" : list;
  }
  // Chooses the item of the text in the AsBuilt pop-up; false when the menu does not offer it.
  static bool Choose(CQJ3PlanView* view, int which, const CString& text)
  {
    const UINT id = AsBuiltItem(view, which, text);
    if (id == 0)
      return false;
    view->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
    return true;
  }
  // Chooses the "passes" layer, then, once the render configuration has heard of the change
  // (33768) and the menu offers it, the render mode "Number of Passes".
  // A step that fails says so, with what the menu offered and the project's current layer.
  static bool ShowPasses(CQJ3PlanView* view)
  {
    if (!Choose(view, 1, L"passes")) {
      ADD_FAILURE() << "ShowPasses: the layer pop-up offers no \"passes\"; it offers:" << Listed(view, 1);
      return false;
    }
    const bool offered = testsupport::WaitFor(
        [&] {
          PumpMessages();
          return AsBuiltItem(view, 0, L"Number of Passes") != 0;
        },
        kWaitLimit);
    if (!offered) {
      ADD_FAILURE() << "ShowPasses: the render-mode pop-up never offered \"Number of Passes\"; it offers:"
                    << Listed(view, 0) << "; the current layer is \"" << ProjectOf(view)->GetCurrentAsBuiltLayer().name
                    << "\"";
      return false;
    }
    return Choose(view, 0, L"Number of Passes");
  }
  // The colour of a pass count as the project's stored pass colours give it: the background
  // where the site has no passes, the last colour for counts past the list.
  std::function<COLORREF(int)> StoredPassColours(CQJ3PlanView* view)
  {
    const std::vector<COLORREF> colours = ParseColours(
        ProjectOf(view)->GetConfig()["RenderCache"]["RenderModeConfigs"]["PassCount"]["Colors"].asString());
    return [colours](int passes) {
      if (passes == 0 || colours.empty())
        return kBackground;
      return colours[std::min<std::size_t>(std::size_t(passes), colours.size() - 1)];
    };
  }
  // Pixels of the window rectangle of the block whose first cell is (cellX, cellY) that do not
  // show their cell's colour. The rectangle is the block's world extent through the view's
  // world-to-window transform; each pixel's world point (through the view's inverse) names its
  // cell; pixels within a cell of a band's edge are left out. -1 when no pixel was looked at.
  static int WrongPixels(CQJ3PlanView* view, int cellX, int cellY, const std::function<COLORREF(int)>& colour)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    view->WorldToWindow(cellX * kCell, (cellY + kBlock) * kCell, left, top);
    view->WorldToWindow((cellX + kBlock) * kCell, cellY * kCell, right, bottom);
    int looked = 0, wrong = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        double east = 0, north = 0;
        view->WindowToWorld(x, y, east, north);
        const int cx = static_cast<int>(std::floor(east / kCell)) - cellX;
        const int cy = static_cast<int>(std::floor(north / kCell)) - cellY;
        if (cx < 0 || cy < 0 || cx >= kBlock || cy >= kBlock || cx % 8 == 0 || cx % 8 == 7 || cy % 8 == 0 ||
            cy % 8 == 7)
          continue;
        ++looked;
        wrong += (view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF) != colour(PassesAt(cx, cy));
      }
    return looked == 0 ? -1 : wrong;
  }
  // Posted messages handled and redraw ticks given until the block shows the colours.
  static bool Shows(CQJ3PlanView* view, int cellX, int cellY, const std::function<COLORREF(int)>& colour)
  {
    return testsupport::WaitFor(
        [&] {
          PumpMessages();
          Tick(view);
          return WrongPixels(view, cellX, cellY, colour) == 0;
        },
        kWaitLimit);
  }
  static COLORREF Plain(int)
  {
    return kBackground;
  }
  // A view whose layer shows the first block and whose query of the tile east of it is held.
  CQJ3PlanView* ShowFirstBlock(const char* name)
  {
    site.ScriptTile(0, 0, 0, PassBlock());
    site.ScriptTile(0, kTileCells, 0, Silent());
    CQJ3PlanView* view = ShowSite(name);
    if (!view || !ShowPasses(view))
      return nullptr;
    if (!Shows(view, 0, 0, StoredPassColours(view))) {
      const auto cache = view->m_renderCache;
      const auto [configured, level] =
          OnWorker(worker, [&] { return std::pair{cache && cache->Configured(), cache ? cache->Level() : -2}; });
      ADD_FAILURE() << "ShowFirstBlock: the first block never showed its pass colours; wrong pixels: "
                    << WrongPixels(view, 0, 0, StoredPassColours(view)) << " (render mode " << view->RenderMode()
                    << ", render cache idle " << (cache && cache->Idle()) << ", configured " << configured
                    << ", level " << level << "; layer \"" << ProjectOf(view)->GetCurrentAsBuiltLayer().name
                    << "\", global cell " << ProjectOf(view)->GetGlobalMetersPerCell() << " m; tile streams "
                    << site.CountOf("tile_update_stream") << ", held queries " << site.HeldCount() << ")";
      // Whether the cache holds the block and only its redraw request went missing.
      view->SetView(view->Centre(), view->Scale(), 0);
      testsupport::WaitFor([&] { return cache && cache->Idle(); }, kWaitLimit);
      PumpMessages();
      Tick(view);
      ADD_FAILURE() << "ShowFirstBlock: after a redraw asked for by hand, wrong pixels: "
                    << WrongPixels(view, 0, 0, StoredPassColours(view));
      // Whether the layer holds the block and only the cache missed its change: a configuration
      // applied again evaluates the whole window.
      view->m_renderConfigure->Refresh();
      view->SetView(view->Centre(), view->Scale(), 0);
      ADD_FAILURE() << "ShowFirstBlock: after the configuration applied again, the block shows: "
                    << Shows(view, 0, 0, StoredPassColours(view));
      return nullptr;
    }
    return view;
  }

  FakeSiteService site;
  // Outlives the worker: jobs left on the worker may hold the last reference to the client's
  // multiplexer, which runs here.
  multi_stream_test::IoThread connection;
  std::unique_ptr<asbuilt_client_view::TarvelloClient> client;
  velmora::test::AsBuiltStackFixture stack;
  boost::asio::io_context& worker = stack.worker;
};

// The layer chosen in the AsBuilt menu, then the mode the menu then offers, shows the pass counts
// the site sent in their colours inside the block's window rectangle, with no further view
// request (the layer's session at the site opens after the view asked for its tiles), and the
// layer's item is checked; the tile east of it, still on its way, shows the background.
TEST_F(QJ3PlanViewAsBuiltTest, TheChosenPassLayerShowsItsColoursInTheBlocksWindowRectangle)
{
  site.ScriptTile(0, kTileCells, 0, Silent());
  CQJ3PlanView* view = ShowSite("site.qj3");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(AsBuiltItem(view, 0, L"Number of Passes"), 0u) << "no layer of passes chosen yet";
  site.ScriptTile(0, 0, 0, PassBlock());
  ASSERT_TRUE(ShowPasses(view));
  EXPECT_EQ(ProjectOf(view)->GetCurrentAsBuiltLayer().name, L"passes");
  EXPECT_EQ(Update(view, AsBuiltItem(view, 1, L"passes")).checked, 1);
  EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST).checked, 0);
  EXPECT_EQ(view->RenderMode(), asbuilt_client_view_orvan::kPassCount);
  EXPECT_TRUE(Shows(view, 0, 0, StoredPassColours(view))) << WrongPixels(view, 0, 0, StoredPassColours(view));
  EXPECT_EQ(WrongPixels(view, kTileCells, 0, Plain), 0);
}

// A tile that comes from the site after the view has drawn is posted as 33237 once: one redraw
// request and one drawing pass, after which the tile shows beside the first.
TEST_F(QJ3PlanViewAsBuiltTest, ATileThatComesLaterIsExactlyOneRedraw)
{
  CQJ3PlanView* view = ShowFirstBlock("site.qj3");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
  ASSERT_TRUE(testsupport::WaitFor([&] { return view->m_renderCache->Idle(); }, kWaitLimit));
  PumpMessages();
  Tick(view);
  const std::uint64_t requests = view->RequestedChange(), passes = view->DrawPasses();

  site.AnswerHeld(PassBlock());
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        PumpMessages();
        return view->RequestedChange() > requests;
      },
      kWaitLimit));
  // Whatever the cache does after its pass (the view's request sets its viewport again) posts
  // nothing more.
  ASSERT_TRUE(testsupport::WaitFor([&] { return view->m_renderCache->Idle(); }, kWaitLimit));
  PumpMessages();
  EXPECT_EQ(view->RequestedChange(), requests + 1);
  Tick(view);
  Tick(view);
  EXPECT_EQ(view->DrawPasses(), passes + 1);
  EXPECT_EQ(WrongPixels(view, kTileCells, 0, StoredPassColours(view)), 0);
  EXPECT_EQ(WrongPixels(view, 0, 0, StoredPassColours(view)), 0);
}

// Colours changed in "Configure render modes..." are drawn once the dialog is confirmed: one
// colour fewer gives six passes the colour of five.
TEST_F(QJ3PlanViewAsBuiltTest, ColoursChangedInTheOptionsDialogAreRedrawn)
{
  CQJ3PlanView* view = ShowFirstBlock("site.qj3");
  ASSERT_NE(view, nullptr);
  const std::function<COLORREF(int)> before = StoredPassColours(view);
  ASSERT_NE(before(6), before(5));
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDC_ASBUILT_REMOVE, BN_CLICKED), 0); },
              [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }});
  Command(view, ID_CONFIGURE_RENDER_MODES);
  EXPECT_FALSE(script.GaveUp());
  const std::function<COLORREF(int)> after = StoredPassColours(view);
  EXPECT_EQ(after(6), before(5));
  EXPECT_EQ(after(4), before(4));
  EXPECT_TRUE(Shows(view, 0, 0, after)) << WrongPixels(view, 0, 0, after);
}

// A refresh of the project (the site's layers heard again) reaches the view as 33768: the view
// re-applies its configuration, and colours the project has stored since are drawn.
TEST_F(QJ3PlanViewAsBuiltTest, TheRenderConfigurationChangeRedrawsInTheStoredColours)
{
  CQJ3PlanView* view = ShowFirstBlock("site.qj3");
  ASSERT_NE(view, nullptr);
  const auto project = ProjectOf(view);
  project->GetConfig()["RenderCache"]["RenderModeConfigs"]["PassCount"]["Colors"] =
      "000000FF,FF0000FF,00FF00FF,0000FFFF";
  project->Refresh();
  EXPECT_TRUE(Shows(view, 0, 0, StoredPassColours(view))) << WrongPixels(view, 0, 0, StoredPassColours(view));
  EXPECT_EQ(StoredPassColours(view)(6), RGB(0, 0, 0xFF));
}

// Choosing "None" in the layer pop-up takes the pass colours off the view.
TEST_F(QJ3PlanViewAsBuiltTest, ChoosingNoLayerTakesTheColoursOff)
{
  CQJ3PlanView* view = ShowFirstBlock("site.qj3");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Choose(view, 1, L"None"));
  EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST).checked, 1);
  EXPECT_TRUE(Shows(view, 0, 0, Plain)) << WrongPixels(view, 0, 0, Plain);
  EXPECT_EQ(view->RenderMode(), asbuilt_client_view_orvan::kNone);
}

// Each project's remote updater talks to the site while its view is the active one: switching
// to the other project's view turns the first one's off and the other's on, and back.
TEST_F(QJ3PlanViewAsBuiltTest, SwitchingViewsMovesTheRemoteUpdatesBetweenProjects)
{
  CQJ3PlanView* first = ShowSite("first.qj3");
  ASSERT_NE(first, nullptr);
  CQJ3PlanView* second = ShowSite("second.qj3");
  ASSERT_NE(second, nullptr);
  auto enabled = [&](CQJ3PlanView* view) {
    const auto project = ProjectOf(view);
    return OnWorker(worker, [&] {
      std::lock_guard lock(project->lock);
      return project->remoteUpdater && project->remoteUpdater->Enabled();
    });
  };
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  EXPECT_FALSE(enabled(first));
  EXPECT_TRUE(enabled(second));

  const std::size_t chains = site.CountOf("get_site_config");
  frame->MDIActivate(first->GetParentFrame());
  PumpMessages();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, first);
  EXPECT_TRUE(enabled(first));
  EXPECT_FALSE(enabled(second));
  // The updater switched on asks the site for its configuration again.
  EXPECT_TRUE(site.WaitForCalls("get_site_config", chains + 1));

  frame->MDIActivate(second->GetParentFrame());
  PumpMessages();
  EXPECT_FALSE(enabled(first));
  EXPECT_TRUE(enabled(second));
}

// Tiles pushed by the site while the view is destroyed: the render cache's passes post 33237 to a
// window that goes; the posts are dropped and nothing reaches the freed view (clean under TSan).
TEST_F(QJ3PlanViewAsBuiltTest, AViewDestroyedWhileTheSitePushesTilesIsClean)
{
  for (int x : {-kTileCells, kTileCells})
    for (int y : {-kTileCells, 0})
      site.ScriptTile(0, x, y, Silent());
  site.ScriptTile(0, 0, -kTileCells, Silent());
  CQJ3PlanView* view = ShowFirstBlock("site.qj3");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 5; }, kWaitLimit));
  const HWND window = view->GetSafeHwnd();
  std::weak_ptr<asbuilt_client_view::RenderCache> cache = view->m_renderCache;
  const std::size_t before = site.CountOf("tile_update_stream");
  site.AnswerHeld(PassBlock());
  view->GetParentFrame()->SendMessage(WM_CLOSE); // while the tiles are written and drawn
  PumpMessages();
  EXPECT_FALSE(::IsWindow(window));
  // Every job the tiles left on the worker has run; the cache went with the view, or ends the
  // pass a tile handled just before the view went had started (a worker round does not wait for
  // the pass).
  OnWorker(worker, [] {});
  OnWorker(worker, [] {});
  PumpMessages();
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        const auto held = cache.lock();
        return !held || held->Idle();
      },
      kWaitLimit));
  EXPECT_EQ(site.CountOf("tile_update_stream"), before);
}

} // namespace planview_asbuilt
