/*
 * Checks the render modes against a real client view, render cache and worker thread, with no site
 * client. The fixture opens one project; SiteLayer writes a current layer straight into it, Make
 * builds the configuration over it, and the tests then call Refresh and SetRenderMode themselves.
 * Results are read from the mode documents and the project's stored settings, and CacheVerdict has
 * the cache itself judge a document. A stored mode must be in place before Make, which reads it.
 */
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "SurfaceCache/tests/support/CacheFixtures.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <future>

using namespace asbuilt_client_view;
using namespace asbuilt_client_view_orvan;

namespace {

// The same codes as in the code under test, whose own constants are private to its source file.
constexpr std::uint32_t kHght = 0x68676874, kPass = 0x70617373, kTemp = 0x74656D70;

class RenderModes : public ::testing::Test {
protected:
  RenderModes()
  {
    // Google Test builds the fixture anew for each test, so the flag keeps the two Initialize
    // calls to one run per process.
    static std::once_flag once;
    std::call_once(once, [] {
      asbuilt_core::Initialize();
      asbuilt_client_view::Initialize();
    });
    thread = std::make_unique<AsBuiltIOServiceThread>(worker);
    // The null argument is the site-server client: no layers arrive from outside, and SiteLayer
    // has to supply them.
    view = std::make_unique<ClientView>(worker, folder.path.wstring() + L"/", nullptr);
    cache = std::make_shared<RenderCache>(view->surfaceManager, worker, 64, 4, nullptr);
    project = view->OpenProject(L"job7", true);
  }
  ~RenderModes() override
  {
    // The configuration refers to the cache and goes first. The cache is shut down while the
    // worker still runs, and the view is released after it because the cache was built on the
    // view's surfaceManager.
    configure.reset();
    cache->Shutdown();
    thread->Stop();
    project.reset();
    cache.reset();
    view.reset();
  }

  // The project's current as-built layer "site" carries these functions.
  void SiteLayer(std::vector<std::uint32_t> functions, const std::string& design = "")
  {
    // Heights are real32 and the other functions uint16, matching the component types that the
    // mode documents name.
    std::vector<OwnedCellDescription::CellElement> elements;
    for (std::uint32_t f : functions)
      elements.push_back({f == kHght ? asbuilt_core::kReal32 : asbuilt_core::kUInt16, 1, 0, f});
    // The worker thread is already running, so the project's layer state is written under the
    // project's lock.
    std::lock_guard lock(project->lock);
    project->layerSettings[{L"site", 2}] = {"", 0.5};
    project->siteLayers[L"site"] = {0.5, OwnedCellDescription::Copy(elements.data(), std::uint32_t(elements.size()), 4), 3};
    project->chosenLayer = L"site";
    project->defaultLayerName = design;
    // Differs from the as-built cell size of 0.5, so a document that mixes up the two sizes fails
    // the cut/fill test.
    project->globalMetersPerCell = 0.25;
  }
  RenderCacheConfigureorvan& Make(int bytesPerPixel = 4)
  {
    // Replaces the previous configuration, so a reference returned by an earlier call is no longer
    // valid. SetProject throws on a bad stored mode, and Refresh is left to the test.
    configure = std::make_unique<RenderCacheConfigureorvan>(*cache, bytesPerPixel);
    configure->SetProject(project, [] {});
    return *configure;
  }
  // The lookup adds a "RenderCache" entry when there is none, so this cannot be used to test that
  // the entry is absent.
  Json::Value& Stored() { return project->GetConfig()["RenderCache"]; }
  // What the cache's configuration step says of a document; empty when it takes it.
  std::string CacheVerdict(const Json::Value& document)
  {
    Json::StreamWriterBuilder writer;
    const std::string text = Json::writeString(writer, document);
    // The render modes' documents seed the configuration's fuzz target.
    testsupport::LeaveFuzzSeed("rendercache-configure", "mode-" + std::to_string(std::hash<std::string>()(text)), text);
    // DoConfigure runs on the worker thread, where an exception is turned into its text. The get()
    // below blocks until then, so the worker must be running and the caller must be on another
    // thread.
    std::packaged_task<std::string()> task([&] {
      try {
        cache->DoConfigure(text);
      } catch (const std::exception& error) {
        return std::string(error.what());
      }
      // Both returns must have the same type, because the lambda's return type is deduced from
      // them.
      return std::string();
    });
    auto result = task.get_future();
    boost::asio::post(worker, [&] { task(); });
    return result.get();
  }

  // Members are destroyed in reverse order, so the folder and the worker outlive the thread, view
  // and cache that were built on them.
  surface_cache_test::TestFolder folder;
  boost::asio::io_context worker;
  std::unique_ptr<AsBuiltIOServiceThread> thread;
  std::unique_ptr<ClientView> view;
  std::shared_ptr<RenderCache> cache;
  std::shared_ptr<ClientView::Project> project;
  std::unique_ptr<RenderCacheConfigureorvan> configure;
};

} // namespace

TEST_F(RenderModes, AvailableModesFollowTheCurrentLayersFunctions)
{
  struct Case {
    std::vector<std::uint32_t> functions;
    std::string design;
    std::vector<int> modes;
  };
  // Height (3) is in no list although each row carries hght, and a layer with heights alone offers
  // nothing but None as long as there is no design.
  const Case cases[] = {
      {{kHght, kPass, kTemp}, "", {0, 2, 5}},
      {{kHght, kPass, kTemp}, "mnit\t\tjob7\t\tpad\t\tthgh", {0, 1, 2, 5}},
      {{kHght}, "", {0}},
  };
  for (const Case& c : cases) {
    SiteLayer(c.functions, c.design);
    auto& configure = Make();
    EXPECT_EQ(configure.availableModes, std::vector<int>{0}); // until a refresh
    configure.Refresh();
    EXPECT_EQ(configure.availableModes, c.modes);
  }
}

TEST_F(RenderModes, AModeTheLayerCannotShowTurnsIntoNone)
{
  Stored()["RenderMode"] = "PassCount";
  auto& configure = Make(); // no current layer
  EXPECT_EQ(configure.renderMode, kPassCount);
  configure.Refresh();
  EXPECT_EQ(configure.availableModes, std::vector<int>{0});
  // SetProject took the stored mode unchecked. Refresh finds it unavailable and goes through
  // SetRenderMode, which is why the stored name changes too.
  EXPECT_EQ(configure.renderMode, kNone);
  EXPECT_EQ(Stored()["RenderMode"].asString(), "None");
}

TEST_F(RenderModes, StoredModeNamesAreReadCaseBlind)
{
  const std::pair<const char*, int> cases[] = {{"cutfill", kCutFill}, {"Height", kHeight}, {"TEMPERATURE", kTemperature}};
  for (auto [name, mode] : cases) {
    Stored()["RenderMode"] = name;
    EXPECT_EQ(Make().renderMode, mode) << name;
  }
  // Height parses and counts as supported, but it is never listed as available, so Refresh drops
  // it even on a layer with heights.
  SiteLayer({kHght, kPass});
  Stored()["RenderMode"] = "Height";
  auto& configure = Make();
  configure.Refresh();
  EXPECT_EQ(configure.renderMode, kNone);
  Stored()["RenderMode"] = "Colour";
  EXPECT_THROW(Make(), std::exception);
  // A value of the wrong JSON type fails in the string lookup, before ParseRenderMode sees it,
  // hence the different message.
  Stored()["RenderMode"] = 4;
  try {
    Make();
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Json parse error: Expected value as type string for key: RenderMode");
  }
}

TEST_F(RenderModes, CutFillDefaultsMakeARampOfSevenBandsAroundTheOffset)
{
  SiteLayer({kHght, kPass}, "mnit\t\tjob7\t\tpad\t\tthgh");
  auto& configure = Make();
  configure.Refresh();
  configure.SetRenderMode(kCutFill);
  EXPECT_EQ(Stored()["RenderMode"].asString(), "CutFill");
  const Json::Value& document = configure.modeDocuments[kCutFill];
  const Json::Value& map = document["expr"]["color_map"];
  ASSERT_EQ(map.size(), 7u);
  const double keys[] = {-0.7, -0.5, -0.3, -0.1, 0.1, 0.3, 0.5};
  const char* colours[] = {"0000FFFF", "008CFFFF", "00FFFFFF", "40FF00FF", "FFFF00FF", "FF8C00FF", "FF0000FF"};
  for (Json::ArrayIndex i = 0; i < 7; ++i) {
    // The keys come from adding 0.2 repeatedly, which binary floating point cannot hold exactly,
    // so they are compared with a tolerance.
    EXPECT_NEAR(map[i]["key"].asDouble(), keys[i], 1e-12);
    EXPECT_EQ(map[i]["color"].asString(), colours[i]);
  }
  EXPECT_EQ(document["expr"]["type"].asString(), "colorize32");
  EXPECT_EQ(document["expr"]["color_key"].asString(), "000000FF");
  const Json::Value& difference = document["expr"]["expr"];
  EXPECT_EQ(difference["operator"].asString(), "-");
  EXPECT_EQ(difference["expr1"]["type"].asString(), "asbuilt");
  EXPECT_EQ(difference["expr1"]["layerName"].asString(), project->GetAsBuiltLayerName(kHght));
  EXPECT_EQ(difference["expr1"]["metersPerCell"].asDouble(), 0.5);
  EXPECT_EQ(difference["expr2"]["type"].asString(), "tin");
  EXPECT_EQ(difference["expr2"]["layerName"].asString(), "mnit\t\tjob7\t\tpad\t\tthgh");
  EXPECT_EQ(difference["expr2"]["metersPerCell"].asDouble(), 0.25);
  EXPECT_EQ(document["minGlobalMetersPerCell"].asDouble(), 0.25);
  // The defaults were stored as a side effect.
  EXPECT_EQ(Stored()["RenderModeConfigs"]["CutFill"]["Interval"].asDouble(), 0.2);
  // The grammar takes the document (the layers themselves do not exist here).
  EXPECT_EQ(CacheVerdict(document), "");
}

TEST_F(RenderModes, PassCountKeysAreUnsignedIndicesAndOneColourIsRefusedByTheCache)
{
  SiteLayer({kPass});
  Stored()["ColorKey"] = "10203040";
  // A depth of 2 selects the colorize16 documents.
  auto& configure = Make(2);
  configure.Refresh();
  configure.SetRenderMode(kPassCount);
  const Json::Value& map = configure.modeDocuments[kPassCount]["expr"]["color_map"];
  ASSERT_EQ(map.size(), 7u);
  for (Json::ArrayIndex i = 0; i < 7; ++i) {
    EXPECT_TRUE(map[i]["key"].isUInt());
    EXPECT_EQ(map[i]["key"].asUInt(), i);
  }
  EXPECT_EQ(configure.modeDocuments[kPassCount]["expr"]["type"].asString(), "colorize16");
  EXPECT_EQ(configure.modeDocuments[kPassCount]["expr"]["color_key"].asString(), "10203040");
  // The defaults of pass count consist of the colours alone.
  EXPECT_FALSE(Stored()["RenderModeConfigs"]["PassCount"].isMember("Offset"));

  // One colour makes one control point. The mode is unchanged, yet Refresh builds the document
  // again without throwing; the refusal comes from the cache's own configuration step.
  Stored()["RenderModeConfigs"]["PassCount"]["Colors"] = "FF0000FF";
  configure.Refresh();
  EXPECT_EQ(CacheVerdict(configure.modeDocuments[kPassCount]), "\"color_map\" requires at least 2 control points");
}

TEST_F(RenderModes, SettingTheCurrentModeAgainDoesNothing)
{
  asbuilt_test::LogRecorder log({"AsBuilClientViewOrvan.RenderCacheConfigureorvan"});
  SiteLayer({kPass});
  auto& configure = Make();
  configure.Refresh();
  configure.SetRenderMode(kPassCount);
  // Make logged None, the mode of a project that has none stored, so this counts the change alone.
  EXPECT_EQ(log.Count("Asbuilt render mode: PassCount"), 1u);
  Stored()["RenderMode"] = "Stiffness"; // would be overwritten by a store
  configure.SetRenderMode(kPassCount);
  EXPECT_EQ(Stored()["RenderMode"].asString(), "Stiffness");
  EXPECT_EQ(log.Count("Asbuilt render mode: PassCount"), 1u);
}

TEST_F(RenderModes, ColourKeysNeedAProjectAndNamesTheirRange)
{
  // Without a project the colour key is dropped. The check has to come before Make, whose
  // SetProject creates the "RenderCache" entry.
  RenderCacheConfigureorvan alone(*cache, 4);
  alone.SetColorKey("FFFFFFFF");
  EXPECT_FALSE(project->GetConfig().isMember("RenderCache"));
  auto& configure = Make();
  configure.SetColorKey("123456FF");
  EXPECT_EQ(Stored()["ColorKey"].asString(), "123456FF");

  try {
    RenderCacheConfigureorvan bad(*cache, 3);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "unsupported diplay depth");
  }
  // Mode names cover 0 to 5, so 6 is the first number past them.
  EXPECT_THROW(RenderCacheConfigureorvan::RenderModeName(6), std::exception);
  EXPECT_EQ(RenderCacheConfigureorvan::ParseRenderMode("passcount"), kPassCount);
  // A text that merely begins with a mode's name is refused.
  EXPECT_THROW(RenderCacheConfigureorvan::ParseRenderMode("PassCounts"), std::exception);
  EXPECT_EQ(RenderCacheConfigureorvan::RenderModeDisplayName(kCutFill), L"Cut/Fill to Design");
  EXPECT_EQ(RenderCacheConfigureorvan::RenderModeDisplayName(kHeight), L"Absolute Height");
  // Modes 4 and 5 have names but no display text, so they throw just as -1 does.
  for (int mode : {4, 5, -1}) {
    try {
      RenderCacheConfigureorvan::RenderModeDisplayName(mode);
      ADD_FAILURE() << mode;
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "Invalid render mode specified");
    }
  }
}

TEST_F(RenderModes, DefaultsFillOnlyWhatIsMissingUnlessForced)
{
  Json::Value settings;
  // Only the interval is present, so the unforced call keeps 1.5 and adds the offset, while the
  // forced one puts the interval back to 0.2.
  settings["RenderModeConfigs"]["Stiffness"]["Interval"] = 1.5;
  RenderCacheConfigureorvan::SetRenderModeConfigDefaults(false, kStiffness, settings);
  EXPECT_EQ(settings["RenderModeConfigs"]["Stiffness"]["Interval"].asDouble(), 1.5);
  EXPECT_EQ(settings["RenderModeConfigs"]["Stiffness"]["Offset"].asDouble(), 0.0);
  RenderCacheConfigureorvan::SetRenderModeConfigDefaults(true, kStiffness, settings);
  EXPECT_EQ(settings["RenderModeConfigs"]["Stiffness"]["Interval"].asDouble(), 0.2);
  // Looking up None creates its entry, but nothing is written into it, not even with force.
  RenderCacheConfigureorvan::SetRenderModeConfigDefaults(true, kNone, settings);
  EXPECT_TRUE(settings["RenderModeConfigs"]["None"].isNull());
}
