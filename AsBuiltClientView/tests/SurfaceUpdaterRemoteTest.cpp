/*
 * Runs a surface updater against the fake site service and checks the calls it sends, the sessions
 * it opens and its recovery from failures. Enabling starts a chain: get_site_config, then
 * get_site_layers, then one get_layer_config per layer, ending in a callback that shows up in
 * Reports(). Attached layers get sessions through create_session, shared and counted per layer.
 * The tests read updater and manager state through Worker, and wait for a visible effect before
 * checking that nothing more happened. A scripted answer has to be queued before the call it is
 * meant for.
 */
#include "AsBuiltClientView/tests/support/RemoteFixture.h"

#include <gtest/gtest.h>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

TEST_F(UpdaterTest, ThreeSiteLayersGiveOneCallbackAfterThreeCallsInTurn)
{
  site.layers = {SiteLayer(11, L"default", 256), SiteLayer(12, L"pad", 128), SiteLayer(13, L"road", 512)};
  updater->SetEnabled(true);
  // Enabling twice must not start a second chain; the count of one get_site_config below depends
  // on it.
  updater->SetEnabled(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Reports().size() == 1; }, kWaitLimit));
  const Reported report = Reports()[0];
  ASSERT_EQ(report.layers.size(), 3u);
  EXPECT_EQ(report.layers[0].name, L"default");
  EXPECT_EQ(report.layers[1].layerId, 12);
  // Cell size is the site's tile span divided by the layer's cells per edge: 102.4 / 256 = 0.4,
  // 102.4 / 128 = 0.8 and 102.4 / 512 = 0.2.
  EXPECT_DOUBLE_EQ(report.layers[0].metersPerCell, 102.4 / 256);
  EXPECT_DOUBLE_EQ(report.layers[1].metersPerCell, 102.4 / 128);
  EXPECT_DOUBLE_EQ(report.layers[2].metersPerCell, 102.4 / 512);
  // The site's own cell size divides the span by 1024, giving 0.1, although the finest layer here
  // has 512 cells per edge.
  EXPECT_DOUBLE_EQ(report.siteMetersPerCell, 102.4 / 1024);
  EXPECT_EQ(report.layers[2].cellDescription.description.elementCount, 1u);
  EXPECT_EQ(report.layers[2].cellDescription.description.elements[0].fourcc, kHeight);

  EXPECT_EQ(site.CountOf("get_site_config"), 1u);
  const auto configs = site.CallsOf("get_layer_config");
  ASSERT_EQ(configs.size(), 3u);
  // The request body is the layer id as four little-endian bytes, and the calls follow the order
  // of the site's layer list.
  EXPECT_EQ(configs[0].request, (Bytes{11, 0, 0, 0}));
  EXPECT_EQ(configs[2].request, (Bytes{13, 0, 0, 0}));
  const auto first = site.CallsOf("get_site_config")[0];
  // The query port 4000 is 0x0FA0, sent as two bytes with the low one first.
  EXPECT_EQ(first.request, (Bytes{0xA0, 0x0F}));
  EXPECT_EQ(first.text, "api_token=&service=asbuilt&proc=get_site_config");
  EXPECT_FALSE(Worker([&] { return updater->ChainInFlight(); }));
}

TEST_F(UpdaterTest, ASiteWithoutLayersEndsTheChainWithoutCallback)
{
  updater->SetEnabled(true);
  ASSERT_TRUE(site.WaitForCalls("get_site_layers", 1));
  // The service records a call before it answers, so the call count alone proves too little. Once
  // the chain has ended, a missing callback really means that none is coming.
  ASSERT_TRUE(WaitWorker([&] { return !updater->ChainInFlight(); }));
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(site.CountOf("get_layer_config"), 0u);
}

// An updater let go while its first call waits for an answer that never comes goes at once: the
// call it keeps does not keep it in turn.
TEST_F(UpdaterTest, AnUpdaterLetGoWhileItsCallIsUnansweredGoes)
{
  site.Script("get_site_config", Silent());
  std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote> lone = MakeUpdater();
  lone->SetEnabled(true);
  ASSERT_TRUE(site.WaitForCalls("get_site_config", 1));
  ASSERT_TRUE(WaitWorker([&] { return lone->ChainInFlight(); }));
  // The weak pointer watches the updater without owning it, so it expires as soon as the last
  // owner, possibly the pending call, lets go.
  std::weak_ptr<asbuilt_client_view::SurfaceUpdaterRemote> weak = lone;
  Worker([&] { lone.reset(); });
  EXPECT_TRUE(WaitWorker([&] { return weak.expired(); })) << "the unanswered call keeps the updater";
}

TEST_F(UpdaterTest, SwitchingOffAnUpdaterThatIsOffDoesNothing)
{
  updater->SetEnabled(false);
  // An empty job queued behind earlier work on the worker returns after that work has run, so the
  // checks below see its effects.
  Worker([] {});
  EXPECT_FALSE(Worker([&] { return updater->Enabled() || updater->RetryPending(); }));
  EXPECT_TRUE(site.Calls().empty());
}

TEST_F(UpdaterTest, AFailingCurrentCallClosesEverythingAndAsksAgain)
{
  site.layers = {SiteLayer(1, L"default", 256)};
  // One failure is scripted, so the second get_site_config gets the model's normal answer and the
  // chain can finish. The count of 2 below is the failed call plus its retry.
  site.Script("get_site_config", {"status=500", {}});
  updater->SetEnabled(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Reports().size() == 1; }, kWaitLimit));
  EXPECT_EQ(site.CountOf("get_site_config"), 2u);
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 1u);
}

TEST_F(UpdaterTest, UnusableSiteConfigurationsEndTheChainWithoutRetry)
{
  asbuilt_core::LayerConfig wrongClass;
  wrongClass.tileConfig = new asbuilt_core::TileConfig;
  asbuilt_core::SiteConfig noSpan;
  noSpan.tileSideLength = 0;
  asbuilt_core::SiteConfig notANumber;
  notANumber.tileSideLength = std::nan("");
  // Four unusable answers: an object of another class, a span of zero, a span that is not a
  // number, and two bytes that are too short for an object. The first three are rejected after
  // reading, the last one while reading, which is why the log counts below split into 3 and 1.
  const Bytes answers[] = {ObjectBytes(wrongClass), ObjectBytes(noSpan), ObjectBytes(notANumber), Bytes{1, 2}};
  std::size_t n = 0;
  for (const Bytes& answer : answers) {
    site.Script("get_site_config", {"status=200", {{answer}}});
    updater->SetEnabled(true);
    // The count is cumulative, so n rises by one per answer; a retry would push the total of 4
    // checked at the end too high.
    ASSERT_TRUE(site.WaitForCalls("get_site_config", ++n));
    ASSERT_TRUE(WaitWorker([&] { return !updater->ChainInFlight(); }));
    // Switching off lets the next SetEnabled(true) start a new chain. It also accounts for one
    // DisconnectAllRequests() per round, four in all.
    updater->SetEnabled(false);
  }
  Worker([] {});
  EXPECT_EQ(site.CountOf("get_site_layers"), 0u);
  // The short body fails as a stream exception; the call was answered, so nothing is retried.
  EXPECT_EQ(log.Count("no usable site configuration"), 3u);
  EXPECT_EQ(log.Count("Exception: "), 1u);
  EXPECT_EQ(site.CountOf("get_site_config"), 4u);
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 4u);
}

TEST_F(UpdaterTest, AnAnswerAfterTheDisconnectChangesNothing)
{
  site.Script("get_site_config", Silent());
  updater->SetEnabled(true);
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
  Worker([&] { updater->DisconnectAllRequests(false); });
  // A failing status is used because it would schedule a retry if the call were still current.
  site.ReleaseHeld("status=500");
  // Waits until the late answer has been handled; without this the checks below could pass before
  // it arrives.
  log.WaitFor("answer of a dropped call ignored");
  EXPECT_FALSE(Worker([&] { return updater->RetryPending(); }));
  EXPECT_EQ(site.CountOf("get_site_config"), 1u);
}

TEST_F(UpdaterTest, AttachingCountsALayerIntoOneSession)
{
  auto observer = std::make_shared<RecordingObserver>();
  auto second = std::make_shared<RecordingObserver>();
  updater->SetEnabled(true);
  ObservedLayer("a", 7, observer);
  // The second observer asks for the same function and data type on the same layer, so it raises
  // the use count to 2 instead of opening another session.
  Worker([&] { manager->AddObserver("a", second, kHeight, asbuilt_core::kReal32, false); });
  ASSERT_TRUE(SessionReady("a", 7));
  EXPECT_EQ(SessionOf("a", 7)->useCount, 2);
  const auto sessions = site.CallsOf("create_session");
  ASSERT_EQ(sessions.size(), 1u);
  const std::string json =
      R"({"version":"1.0","alpha":false,"expr":{"type":"asbuilt_live","layer_id":7,"function":"hght","data_type":"real32"}})";
  ByteWriter body;
  // The body is the query port and 256 as four bytes each, then the JSON behind a four-byte
  // length. The port takes four bytes here but two in get_site_config.
  body.Put(std::uint32_t(4000)).Put(std::uint32_t(256)).Text(json);
  EXPECT_EQ(sessions[0].request, body.bytes);
  EXPECT_EQ(SessionOf("a", 7)->blockSize, 64);
  // The service reports three levels, numbered from 0, so the highest mip is 2.
  EXPECT_EQ(SessionOf("a", 7)->highestMip, 2);
  EXPECT_EQ(Worker([&] { return manager->serverCacheId; }), "cache1");

  Worker([&] { manager->RemoveObserver("a", second); });
  EXPECT_EQ(SessionOf("a", 7)->useCount, 1);
  Worker([&] { manager->RemoveObserver("a", observer); });
  // Removing the last observer brings the use count to zero and drops the session.
  EXPECT_FALSE(SessionOf("a", 7));
}

TEST_F(UpdaterTest, ANewServerCacheIdForgetsTheTileSequencesOnce)
{
  auto layer = ObservedLayer("a", 7, std::make_shared<RecordingObserver>());
  ASSERT_TRUE(SessionReady("a", 7));
  Worker([&] {
    // Plants a sequence to watch. Reconnecting under the unchanged cache id must keep it, since
    // the tiles held locally still match the server's; the later change to cache2 must clear it.
    layer->tileSequences[{0, 0, 0}] = 5;
    updater->CloseAllSessions();
    updater->ConnectSessions();
  });
  ASSERT_TRUE(SessionReady("a", 7));
  EXPECT_EQ(Worker([&] { return layer->tileSequences.size(); }), 1u);
  site.cacheId = "cache2";
  Worker([&] {
    updater->CloseAllSessions();
    updater->ConnectSessions();
  });
  ASSERT_TRUE(SessionReady("a", 7));
  EXPECT_TRUE(Worker([&] { return layer->tileSequences.empty(); }));
  EXPECT_EQ(Worker([&] { return manager->serverCacheId; }), "cache2");
}

TEST_F(UpdaterTest, AFailingCreateSessionEmptiesTheSessions)
{
  // The failure is scripted once, so the create_session that follows the second AttachLayer gets a
  // normal answer.
  site.Script("create_session", {"status=500", {}});
  auto layer = ObservedLayer("a", 7, std::make_shared<RecordingObserver>());
  ASSERT_TRUE(WaitWorker([&] { return updater->Sessions().empty(); }));
  ASSERT_TRUE(site.WaitForCalls("get_site_config", 1));
  // Attaching again gives a session that is served.
  Worker([&] { updater->AttachLayer(layer); });
  EXPECT_TRUE(SessionReady("a", 7));
}

TEST_F(UpdaterTest, ALayerAttachedWhileARetryWaitsGetsItsSessionWithTheRetry)
{
  SurfaceUpdaterRemote::Options slow;
  // With an hour's delay the retry cannot fire during the test, so the updater stays in the
  // waiting state while the layer is attached.
  slow.retryDelay = std::chrono::hours(1);
  updater = MakeUpdater(slow);
  site.Script("get_site_config", {"status=500", {}});
  updater->SetEnabled(true);
  ASSERT_TRUE(WaitWorker([&] { return updater->RetryPending(); }));
  ObservedLayer("a", 7, std::make_shared<RecordingObserver>());
  ASSERT_TRUE(SessionOf("a", 7));
  // The session exists and is counted, but no create_session goes out while the site configuration
  // is still outstanding.
  EXPECT_FALSE(SessionOf("a", 7)->createCall);
  EXPECT_EQ(site.CountOf("create_session"), 0u);
  // The next request of the site configuration connects the waiting sessions.
  updater->SetEnabled(false);
  // Switching off and on asks for the site configuration at once instead of after the hour. The
  // scripted failure is used up, so this request succeeds and the waiting session is created.
  updater->SetEnabled(true);
  EXPECT_TRUE(SessionReady("a", 7));
}

} // namespace
