#include "AsBuiltClientView/tests/support/RemoteFixture.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <shared_mutex>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

// A view at a mip level over the level-0 cells [x0, x1] x [y0, y1] of a layer of one meter per cell.
ViewMatrix ViewOver(double x0, double y0, double x1, double y1)
{
  const double cx = (x0 + x1 + 1) / 2, cy = (y0 + y1 + 1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  return {hx, 0, 0, cx, 0, hy, 0, cy, 0, 0, 1, 0, 0, 0, 0, 1};
}

Bytes Sequence(std::uint64_t value)
{
  return ByteWriter().Put(value).bytes;
}

// edge x edge real32 cells counting up from first.
Bytes Heights(std::uint32_t edge, float first)
{
  ByteWriter cells;
  for (std::uint32_t i = 0; i < edge * edge; ++i)
    cells.Put(first + float(i));
  return cells.bytes;
}

Bytes Coded(const Bytes& cells, std::uint32_t edge)
{
  return EncodeSquare(HeightCells().description, cells, edge);
}

class RemoteTileTest : public UpdaterTest {
protected:
  // Cells of a rectangle of a level of the layer, as 32-bit patterns.
  std::vector<std::uint32_t> Cells(const LayerAsBuilt& layer, int level, int x, int y, int width, int height)
  {
    std::vector<std::uint32_t> cells(std::size_t(width) * height);
    std::shared_lock lock(stack.surfaces->surfacesLock);
    auto& cache = *stack.surfaces->level1;
    auto* read = cache.LockRegion(layer.surfaceIds[level], surface_cache::SurfaceCacheL1::kLockWait, x, y, width, height);
    EXPECT_TRUE(read);
    if (read) {
      EXPECT_TRUE(read->ReadRect(x, y, width, height, x, y, width, height,
                                 reinterpret_cast<unsigned char*>(cells.data())));
      cache.Unlock(read);
    }
    return cells;
  }
  // Layer "a" (id 7) without observers, attached to the updater (which asks for its session).
  std::shared_ptr<LayerAsBuilt> AttachedLayer(bool fedByUpdater)
  {
    return Worker([&] {
      manager->EnsureLayer("a", HeightCells(), 1.0, 1.0, 7);
      if (fedByUpdater)
        manager->SetLayerUpdater("a", updater);
      auto added = manager->FindAsBuiltLayer("a");
      updater->AttachLayer(added);
      return added;
    });
  }
  // A served layer "a" (id 7) without observers.
  std::shared_ptr<LayerAsBuilt> ServedLayer()
  {
    auto layer = AttachedLayer(true);
    EXPECT_TRUE(SessionReady("a", 7));
    return layer;
  }
  std::vector<TileKey> Query(const std::shared_ptr<LayerAsBuilt>& layer, std::vector<TileKey> wanted)
  {
    Worker([&] { updater->QueryTiles(wanted, layer); });
    return wanted;
  }
  std::vector<TileKey> PendingKeys()
  {
    return Worker([&] {
      std::vector<TileKey> keys;
      for (const auto& query : updater->Sessions().begin()->second->queries)
        keys.push_back(query->key);
      return keys;
    });
  }
  // The sequence bytes of the n-th tile query (after the 4-byte length and "session1").
  Bytes SequenceSent(std::size_t n)
  {
    const Bytes request = site.CallsOf("tile_update_stream").at(n).request;
    return Bytes(request.begin() + 12, request.begin() + 20);
  }
  static float Float(std::uint32_t bits)
  {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
};

TEST_F(RemoteTileTest, ABlockAnswerWritesItsCellsAndTellsTheObserversOfItsLevel)
{
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(1)).Put(std::uint8_t(2)).Put(std::uint8_t(3)).Raw(Sequence(77)).Put(std::uint8_t(0));
  site.ScriptTile(1, 256, 512, FakeSiteService::TileAnswer(commands.bytes, Coded(Heights(64, 1000), 64)));
  auto near = std::make_shared<RecordingObserver>();
  auto far = std::make_shared<RecordingObserver>();
  auto layer = ObservedLayer("a", 7, near);
  Worker([&] { manager->AddObserver("a", far, kHeight, asbuilt_core::kReal32, false); });
  ASSERT_TRUE(SessionReady("a", 7));
  Worker([&] {
    manager->SetObserverView("a", near, ViewOver(512, 1024, 1023, 1535), {0, 0}, 1);
    manager->SetObserverView("a", far, ViewOver(0, 0, 100, 100), {0, 0}, 0);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return near->Count() == 1 && far->Count() == 1; }, kWaitLimit))
      << near->Count() << " " << far->Count() << " " << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_EQ(near->Rects(), (std::vector<CellRect>{{640, 1280, 767, 1407}}));
  EXPECT_TRUE(far->Rects().empty());
  EXPECT_EQ(Worker([&] { return layer->tileSequences.at({256, 512, 1}); }), 77u);
  EXPECT_EQ(Worker([&] { return layer->tileSequences.at({0, 0, 0}); }), 0u);

  const auto cells = Cells(*layer, 1, 318, 638, 68, 68);
  for (int y = 0; y < 68; ++y)
    for (int x = 0; x < 68; ++x) {
      const std::uint32_t bits = cells[std::size_t(y) * 68 + x];
      if (x >= 2 && x < 66 && y >= 2 && y < 66) {
        ASSERT_EQ(Float(bits), 1000.0f + float((y - 2) * 64 + (x - 2))) << x << "," << y;
      } else {
        ASSERT_EQ(bits, asbuilt_core::kNoHeightBits) << x << "," << y;
      }
    }
  // The answered tile is not asked for again, and nothing reconnects.
  EXPECT_EQ(site.CountOf("tile_update_stream"), 2u);
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 0u);
  const auto query = site.CallsOf("tile_update_stream");
  ByteWriter request;
  request.Text("session1").Put(std::uint64_t(0));
  EXPECT_EQ(Bytes(query[0].request.begin(), query[0].request.begin() + 20), request.bytes);
}

// The tiles an observer's view took in while its layer's session was still being made are asked
// for once the session is there: the view need not move again for them (nor after a reconnect,
// which makes every session anew).
TEST_F(RemoteTileTest, TheTilesSeenBeforeTheSessionOpenedAreAskedForWhenItOpens)
{
  site.Script("create_session", Silent());
  auto observer = std::make_shared<RecordingObserver>();
  auto layer = ObservedLayer("a", 7, observer);
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
  Worker([&] { manager->SetObserverView("a", observer, ViewOver(0, 0, 300, 100), {0, 0}, 0); });
  Worker([] {}); // the layer's update, queued by the view, has run
  EXPECT_EQ(site.CountOf("tile_update_stream"), 0u);

  site.AnswerHeld(site.SessionAnswer());
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 2));
  std::vector<TileKey> keys = PendingKeys();
  std::sort(keys.begin(), keys.end(), [](const TileKey& a, const TileKey& b) { return a.x < b.x; });
  EXPECT_EQ(keys, (std::vector<TileKey>{{0, 0, 0}, {256, 0, 0}}));
}

TEST_F(RemoteTileTest, ASequenceOnlyAnswerStoresItAndReportsAnEmptyRegion)
{
  ByteWriter commands;
  commands.Put(std::uint8_t(9)).Put(std::uint8_t(3)).Raw(Sequence(5)).Put(std::uint8_t(2)).Put(std::uint8_t(0));
  commands.Put(std::uint8_t(0)).Put(std::uint8_t(7)).Put(std::uint8_t(0)).Put(std::uint8_t(0));
  site.ScriptTile(0, 0, 0, FakeSiteService::TileAnswer(commands.bytes, {}));
  auto observer = std::make_shared<RecordingObserver>();
  auto layer = ObservedLayer("a", 7, observer);
  ASSERT_TRUE(SessionReady("a", 7));
  Worker([&] { manager->SetObserverView("a", observer, ViewOver(0, 0, 100, 100), {0, 0}, 0); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() == 1; }, kWaitLimit));
  EXPECT_TRUE(observer->Rects().empty());
  EXPECT_EQ(Worker([&] { return layer->tileSequences.at({0, 0, 0}); }), 5u);
  for (std::uint32_t bits : Cells(*layer, 0, 0, 0, 256, 256))
    ASSERT_EQ(bits, asbuilt_core::kNoHeightBits);
}

TEST_F(RemoteTileTest, QueriesAreSentOncePerKeyAndOnlyWhileWanted)
{
  auto layer = ServedLayer();
  EXPECT_TRUE(Query(layer, {{1, 2, 0}, {1, 2, 0}, {3, 4, 0}}).size() == 2);
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 2));
  EXPECT_EQ(PendingKeys(), (std::vector<TileKey>{{1, 2, 0}, {3, 4, 0}}));
  // A pending key keeps its query; one no longer wanted is dropped; nothing new is sent.
  EXPECT_TRUE(Query(layer, {{1, 2, 0}}).empty());
  EXPECT_EQ(PendingKeys(), (std::vector<TileKey>{{1, 2, 0}}));
  Worker([] {});
  EXPECT_EQ(site.CountOf("tile_update_stream"), 2u);
}

TEST_F(RemoteTileTest, AKeyAboveTheHighestLevelStopsTheSending)
{
  site.levelCount = 4;
  auto layer = ServedLayer();
  const auto left = Query(layer, {{0, 0, 2}, {0, 0, 4}, {256, 0, 2}});
  EXPECT_EQ(left, (std::vector<TileKey>{{0, 0, 2}, {0, 0, 4}, {256, 0, 2}}));
  EXPECT_EQ(PendingKeys(), (std::vector<TileKey>{{0, 0, 2}}));
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 1));
}

TEST_F(RemoteTileTest, ALayerWhoseSessionIsNotServedGetsNoQueries)
{
  site.Script("create_session", Silent());
  auto layer = AttachedLayer(false);
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
  EXPECT_EQ(Query(layer, {{0, 0, 0}, {0, 0, 0}}), (std::vector<TileKey>{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(site.CountOf("tile_update_stream"), 0u);
}

TEST_F(RemoteTileTest, AStreamEndedBeforeTheTileIsATransportError)
{
  site.ScriptTile(0, 0, 0, {"status=200", {}});
  auto layer = ServedLayer();
  Query(layer, {{0, 0, 0}});
  log.WaitFor("DisconnectAllRequests()");
  ASSERT_TRUE(site.WaitForCalls("get_site_config", 1));
}

TEST_F(RemoteTileTest, WhatFollowsTheTileIsIgnored)
{
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0)).Put(std::uint8_t(0));
  FakeAnswer answer = FakeSiteService::TileAnswer(commands.bytes, Coded(Heights(64, 1), 64));
  answer.lists.push_back({commands.bytes, Deflate(Coded(Heights(64, 500), 64))});
  answer.lists.push_back({Bytes{1}});
  site.ScriptTile(0, 0, 0, answer);
  auto observer = std::make_shared<RecordingObserver>();
  auto layer = ObservedLayer("a", 7, observer);
  ASSERT_TRUE(SessionReady("a", 7));
  Worker([&] { manager->SetObserverView("a", observer, ViewOver(0, 0, 100, 100), {0, 0}, 0); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() == 1; }, kWaitLimit));
  // The stream's end comes after the extra lists; once it was handled nothing else arrives.
  log.WaitFor("query tile");
  Worker([] {});
  EXPECT_EQ(Float(Cells(*layer, 0, 0, 0, 1, 1)[0]), 1.0f);
  EXPECT_EQ(observer->Count(), 1u);
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 0u);
}

TEST_F(RemoteTileTest, HostileAnswersFailWithoutWritingOutsideTheTile)
{
  struct Case {
    const char* name;
    Bytes commands;
    Bytes packed;
    std::uint8_t blockSize;
    const char* message;
  };
  const Bytes block = Deflate(Coded(Heights(64, 1), 64));
  const Bytes sub = Deflate(Coded(Heights(8, 1), 8));
  const Case cases[] = {
      {"block beyond the tile", {1, 4, 0, 0}, block, 64, "square leaves the tile"},
      {"block reaching over the edge", {1, 3, 3, 0}, Deflate(Coded(Heights(65, 1), 65)), 65, "square leaves the tile"},
      {"sub-block beyond the tile", {2, 3, 3, 1, 8, 0, 0, 0}, sub, 64, "square leaves the tile"},
      {"block size 0", {1, 0, 0, 0}, block, 0, "square leaves the tile"},
      {"commands cut short", {1, 0}, block, 64, "Exception: "},
      {"cells not compressed", {1, 0, 0, 0}, Bytes(100, 7), 64, "Exception: "},
      {"cells missing", {1, 0, 0, 0}, Bytes(), 64, "Exception: "},
  };
  auto layer = ServedLayer();
  int answered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.blockSize = c.blockSize;
    Worker([&] {
      updater->CloseAllSessions();
      updater->ConnectSessions();
    });
    ASSERT_TRUE(SessionReady("a", 7));
    site.ScriptTile(0, 256, 256, {"status=200", {{c.commands, c.packed}}});
    Query(layer, {{256, 256, 0}});
    log.WaitFor("Exception: ", std::size_t(++answered));
    EXPECT_NE(log.Lines().back().text.find(c.message), std::string::npos) << log.Lines().back().text;
  }
  // Only cells of the tile (256..511) may have changed.
  const auto around = Cells(*layer, 0, 0, 0, 1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      if (x < 256 || x > 511 || y < 256 || y > 511) {
        ASSERT_EQ(around[std::size_t(y) * 1024 + x], asbuilt_core::kNoHeightBits) << x << "," << y;
      }
    }
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 0u);
}

TEST_F(RemoteTileTest, TheAnswerOfADroppedQueryIsIgnored)
{
  site.ScriptTile(0, 0, 0, Silent());
  auto layer = ServedLayer();
  Query(layer, {{0, 0, 0}});
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
  Query(layer, {});
  site.ReleaseHeld("status=500");
  log.WaitFor("answer of a dropped call ignored");
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), 0u);
}

TEST_F(RemoteTileTest, ARequeriedTileGoesOutWithTheSequenceItHasNow)
{
  ByteWriter commands;
  commands.Put(std::uint8_t(3)).Raw(Sequence(9)).Put(std::uint8_t(0));
  site.ScriptTile(0, 0, 0, FakeSiteService::TileAnswer(commands.bytes, {}));
  auto layer = ServedLayer();
  Query(layer, {{0, 0, 0}});
  ASSERT_TRUE(WaitWorker([&] { return layer->tileSequences[{0, 0, 0}] == 9; }));
  Worker([&] { updater->RequeryTile({0, 0, 0}, layer); });
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 2));
  EXPECT_EQ(SequenceSent(1), Sequence(9));
  // A key the manager forgot goes out as 0.
  Worker([&] {
    layer->tileSequences.erase({0, 0, 0});
    updater->RequeryTile({0, 0, 0}, layer);
  });
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 3));
  EXPECT_EQ(SequenceSent(2), Sequence(0));
  EXPECT_EQ(PendingKeys().size(), 1u);
}

// The site's side of a session made again while the tile's first query was on its way: the view
// of layer "a" asks for tile (0, 0, 0); once the site has taken that query, and before the worker
// can handle its answer, the layer's only observer goes and comes back (a render configuration
// applied again does this), which closes the session with its query and makes a new one. The new
// session's query holds nothing for the tile (sequence 0).
class SessionMadeAgainTest : public RemoteTileTest {
protected:
  // Layer "a" observed by `observer`, its session made again once the site has taken the first
  // query of the tile, which the site answers with `first`.
  std::shared_ptr<LayerAsBuilt> LayerWhoseSessionIsMadeAgain(const FakeAnswer& first)
  {
    site.ScriptTile(0, 0, 0, first);
    auto layer = ObservedLayer("a", 7, observer);
    EXPECT_TRUE(SessionReady("a", 7));
    const ViewMatrix view = ViewOver(0, 0, 100, 100);
    Worker([&] {
      manager->SetObserverView("a", observer, view, {0, 0}, 0);
      manager->UpdateLayer("a");
      EXPECT_TRUE(site.WaitForCalls("tile_update_stream", 1));
      manager->RemoveObserver("a", observer);
      manager->AddObserver("a", observer, kHeight, asbuilt_core::kReal32, false);
      manager->SetObserverView("a", observer, view, {0, 0}, 0);
    });
    EXPECT_TRUE(site.WaitForCalls("tile_update_stream", 2));
    EXPECT_EQ(site.CountOf("create_session"), 2u);
    EXPECT_EQ(SequenceSent(1), Sequence(0));
    return layer;
  }
  // The block (64 x 64 heights from 1000) at the tile's first cell, with sequence 5.
  static FakeAnswer Block()
  {
    ByteWriter commands;
    commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0)).Put(std::uint8_t(3)).Raw(Sequence(5));
    commands.Put(std::uint8_t(0));
    return FakeSiteService::TileAnswer(commands.bytes, Coded(Heights(64, 1000), 64));
  }
  void ExpectTheBlock(const std::shared_ptr<LayerAsBuilt>& layer)
  {
    ASSERT_TRUE(WaitWorker([&] {
      auto found = layer->tileSequences.find({0, 0, 0});
      return found != layer->tileSequences.end() && found->second == 5;
    }));
    const auto cells = Cells(*layer, 0, 0, 0, 64, 64);
    EXPECT_EQ(Float(cells.front()), 1000.0f);
    EXPECT_EQ(Float(cells.back()), 1000.0f + 64 * 64 - 1);
  }

  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
};

// A tile the site answered to the closed session comes whole to the new one.
TEST_F(SessionMadeAgainTest, TheTileAnsweredToTheClosedSessionComesToTheNewOne)
{
  auto layer = LayerWhoseSessionIsMadeAgain(Block());
  ExpectTheBlock(layer);
  // Asked again at the sequence it holds, the tile is unchanged: an answer without squares.
  const std::size_t answers = observer->Count(), rects = observer->Rects().size();
  Worker([&] { updater->RequeryTile({0, 0, 0}, layer); });
  ASSERT_TRUE(site.WaitForCalls("tile_update_stream", 3));
  EXPECT_EQ(SequenceSent(2), Sequence(5));
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() > answers; }, kWaitLimit));
  EXPECT_EQ(observer->Rects().size(), rects);
  EXPECT_EQ(Worker([&] { return layer->tileSequences.at({0, 0, 0}); }), 5u);
}

// A tile the site held for the closed session holds the new session's query, and the tile that
// comes later reaches the client through it.
TEST_F(SessionMadeAgainTest, ATileHeldForTheClosedSessionIsHeldForTheNewOneAndComesThere)
{
  auto layer = LayerWhoseSessionIsMadeAgain(Silent());
  ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldEndedCount() == 1 && site.HeldCount() == 1; }, kWaitLimit))
      << site.HeldEndedCount() << " ended, " << site.HeldCount() << " held";
  site.AnswerHeld(Block());
  ExpectTheBlock(layer);
}

} // namespace

namespace {

// Each way a call is dropped while the server holds it unanswered.
enum class Drop { ChainOnSwitchingOff, CreateSessionOnDetach, QueryNoLongerWanted };

class DroppedCallTest : public RemoteTileTest, public ::testing::WithParamInterface<Drop> {};

std::string DropName(const ::testing::TestParamInfo<Drop>& info)
{
  static const char* const names[] = {"ChainOnSwitchingOff", "CreateSessionOnDetach", "QueryNoLongerWanted"};
  return names[int(info.param)];
}

} // namespace

// A dropped call's request stream is closed: the server lets go of it without answering, and the
// call's handler runs at once, is ignored, and so no longer holds the updater, instead of waiting
// for an answer that may never come.
TEST_P(DroppedCallTest, ClosesItsStreamAndItsAnswerIsIgnored)
{
  switch (GetParam()) {
  case Drop::ChainOnSwitchingOff:
    site.Script("get_site_config", Silent());
    updater->SetEnabled(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
    updater->SetEnabled(false);
    break;
  case Drop::CreateSessionOnDetach: {
    site.Script("create_session", Silent());
    auto layer = AttachedLayer(false);
    ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
    Worker([&] { updater->DetachLayer(layer); });
    break;
  }
  case Drop::QueryNoLongerWanted: {
    site.ScriptTile(0, 0, 0, Silent());
    auto layer = ServedLayer();
    Query(layer, {{0, 0, 0}});
    ASSERT_TRUE(testsupport::WaitFor([&] { return site.HeldCount() == 1; }, kWaitLimit));
    Query(layer, {});
    break;
  }
  }
  EXPECT_TRUE(testsupport::WaitFor([&] { return site.HeldEndedCount() == 1; }, kWaitLimit));
  log.WaitFor("answer of a dropped call ignored");
  EXPECT_FALSE(Worker([&] { return updater->RetryPending(); }));
  EXPECT_EQ(log.Count("DisconnectAllRequests()"), GetParam() == Drop::ChainOnSwitchingOff ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Drops, DroppedCallTest,
                         ::testing::Values(Drop::ChainOnSwitchingOff, Drop::CreateSessionOnDetach,
                                           Drop::QueryNoLongerWanted),
                         DropName);
