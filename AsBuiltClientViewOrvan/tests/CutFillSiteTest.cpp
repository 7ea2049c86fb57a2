// A plan view's cut/fill mode end to end: a project opened in a client view that the fake site
// service feeds over the loopback tunnel, its design surface drawn from a sloping plane, the view's
// render-mode configuration in Cut/Fill with the stored defaults, and the render cache's image,
// whose every cell must show the colour band of the as-built height sent minus the design height.
#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/tests/support/FrontImage.h"
#include "AsBuiltClientView/tests/support/ViewFixture.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"

#include <gtest/gtest.h>

#include <algorithm>

// Named, and with the test support's names brought in only here: the test sources share
// compilation batches.
namespace cutfill_site {

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;
using asbuilt_client_view_orvan::RenderCacheConfigureorvan;

constexpr double kSiteCell = 0.4; // 102.4 m of a site tile over its 256 cells

// The design plane, in world meters.
double DesignAt(double x, double y)
{
  return 10.0 + 0.05 * x + 0.02 * y;
}

// The cut/fill the site reports in column x of its cells: bands of 8 columns from -0.8 to 0.6 m,
// each in the middle of a colour band of the default ramp (keys -0.7 .. 0.5, 0.2 apart).
double CutFillOfColumn(int x)
{
  return -0.8 + 0.2 * (x / 8);
}

// The default ramp's colours as pixels (alpha, red, green, blue from the high byte down), lowest
// band first; values below the lowest key take the first colour, at or above the highest the last.
std::uint32_t ExpectedPixel(int x)
{
  static const std::uint32_t ramp[] = {0xFF0000FF, 0xFF008CFF, 0xFF00FFFF, 0xFF40FF00,
                                       0xFFFFFF00, 0xFFFF8C00, 0xFFFF0000};
  return ramp[std::max(0, x / 8 - 1)];
}

class CutFillSite : public ViewFixture {
protected:
  ~CutFillSite() override
  {
    configure.reset();
    if (cache) {
      cache->Shutdown();
      Worker([] {}); // the empty configuration releases the expression and its cycle
    }
    project.reset();
    cache.reset();
  }

  std::shared_ptr<ClientView::Project> project;
  std::shared_ptr<RenderCache> cache;
  std::unique_ptr<RenderCacheConfigureorvan> configure;
};

TEST_F(CutFillSite, ACutFillViewShowsTheBandsOfAsBuiltMinusDesign)
{
  // One block of 64 x 64 as-built heights at the site's origin: the design at each cell's centre
  // plus the column's cut/fill.
  site->layers = {SiteLayer(4, L"default", 256)};
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0));
  commands.Put(std::uint8_t(3)).Put(std::uint64_t(7)).Put(std::uint8_t(0));
  ByteWriter heights;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      heights.Put(float(DesignAt((x + 0.5) * kSiteCell, (y + 0.5) * kSiteCell) + CutFillOfColumn(x)));
  site->ScriptTile(0, 0, 0, FakeSiteService::TileAnswer(commands.bytes, EncodeSquare(HeightCells().description, heights.bytes, 64)));
  Make(true);

  project = view->OpenProject(L"job7", true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return project->GetCurrentAsBuiltLayer().name == L"default"; }, kWaitLimit));
  project->SetDesignSurfaceName(L"pad");
  const std::string design = project->GetDefaultLayerName();
  auto mesh = std::make_shared<DesignMesh>();
  for (auto [x, y] : {std::pair{-50.0, -50.0}, {150.0, -50.0}, {150.0, 150.0}, {-50.0, 150.0}})
    mesh->vertices.push_back({x, y, DesignAt(x, y)});
  mesh->triangles = {{0, 1, 2}, {0, 2, 3}};
  view->tinLayers.PostSetDesignSurface(design);
  view->tinLayers.PostUpdateMesh(mesh, design);

  // The plan view's order: its render cache, the configuration over it, the project, a refresh.
  cache = std::make_shared<RenderCache>(view->surfaceManager, worker, 64, 4, nullptr);
  configure = std::make_unique<RenderCacheConfigureorvan>(*cache, 4);
  configure->SetProject(project, [] {});
  configure->Refresh();
  ASSERT_NE(std::find(configure->availableModes.begin(), configure->availableModes.end(),
                      asbuilt_client_view_orvan::kCutFill),
            configure->availableModes.end());
  configure->SetRenderMode(asbuilt_client_view_orvan::kCutFill);
  // A view of the block's 25.6 m square: the window is its 64 x 64 cells.
  auto show = [&] { cache->SetViewport(0, 0, 12.8, 12.8, 0, 25, 25); };
  show();

  // The leaf's observer registration opens the layer's session; the view's next move (here the
  // same view again) then asks for the tiles it sees.
  const std::string asBuilt = project->GetAsBuiltLayerName(0x68676874);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        return Worker([&] {
          auto layer = view->asBuiltLayers.FindAsBuiltLayer(asBuilt);
          if (!layer || !layer->updater)
            return false;
          const auto& sessions = layer->updater->Sessions();
          return !sessions.empty() && !sessions.begin()->second->sessionId.empty();
        });
      },
      kWaitLimit));
  show();

  auto pixel = [&](int x, int y) { return OriginWindowPixel(*cache, x, y); };
  auto shown = [&] {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (pixel(x, y) != ExpectedPixel(x))
          return false;
    return true;
  };
  EXPECT_TRUE(testsupport::WaitFor(shown, kWaitLimit)) << std::hex << pixel(0, 0) << " " << pixel(20, 5) << " "
                                                       << pixel(63, 63);
  EXPECT_EQ(site->CountOf("tile_update_stream"), 1u);

  // Height has settings but no expression: chosen directly, it hands the cache an empty text and
  // the view shows nothing.
  configure->SetRenderMode(asbuilt_client_view_orvan::kHeight);
  show();
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        RenderCache::FrontReadLock front(*cache);
        return front.Extent()[2] < front.Extent()[0];
      },
      kWaitLimit));
  EXPECT_EQ(project->GetConfig()["RenderCache"]["RenderModeConfigs"]["Height"]["Interval"].asDouble(), 0.2);
}

} // namespace cutfill_site
