/*
 * Tests the manager of layers whose tiles come from a server: how views become tile keys, how
 * layers are kept or replaced, how they are saved and loaded, and how tile sequences are forgotten
 * once cached data is gone. The fixture holds a cache stack and one manager, and most access to
 * layers goes through jobs on the stack's worker, which owns their state. Constructing a manager
 * also takes over the registry entry under its tag, so a test that makes a second one hands the
 * entry back before it ends. Loading happens in two steps, Load and then ActivateLayers.
 */
#include "AsBuiltClientView/LayerManagerAsBuilt.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "SurfaceCache/SurfaceCacheL1.h"
#include "testsupport/AddressSpaceLeft.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

constexpr std::uint32_t kHeight = 0x68676874;

class AsBuiltManagerTest : public ::testing::Test {
protected:
  AsBuiltManagerTest()
  {
    // Member initialisers run before this body, so the manager already exists when the stack is
    // opened.
    stack.Open();
    // The manager refers to the stack's worker and surfaces, so the stack is given the means to
    // drop it while those still exist.
    stack.releaseManagers = [this] { manager.reset(); };
  }
  ~AsBuiltManagerTest() override { stack.ShutDown(); }

  // Runs the function on the worker thread, waits, and hands back its result, which keeps the
  // tests from touching layer state concurrently with queued updates.
  template <typename Fn> auto Worker(Fn fn) { return OnWorker(stack.worker, std::move(fn)); }
  std::shared_ptr<LayerAsBuilt> Ensure(const std::string& name, std::uint32_t id, double metersPerCell = 1.0)
  {
    // Ensuring and finding share one job, so the pointer returned is the layer that EnsureLayer
    // left under that name, whether kept or new.
    return Worker([&] {
      manager->EnsureLayer(name, HeightCells(), metersPerCell, 1.0, id);
      return manager->FindAsBuiltLayer(name);
    });
  }
  // The keys an observer's view at a mip level gives, for level-0 cell bounds.
  std::vector<TileKey> KeysOf(const std::shared_ptr<LayerAsBuilt>& layer, const std::shared_ptr<SurfaceObserver>& observer)
  {
    // Indexing makes an empty entry for an observer that has none, so no keys and no entry look
    // the same to the caller.
    return Worker([&] { return layer->observerTiles[observer]; });
  }
  // Builds the row-major matrix that carries the square from -1 to 1 onto the given rectangle:
  // half the size as scale, the centre as translation. For 0.5 to 255.5 that is a scale of 127.5
  // and an offset of 128.
  static ViewMatrix Over(double x0, double y0, double x1, double y1)
  {
    return {(x1 - x0) / 2, 0, 0, (x0 + x1) / 2, 0, (y1 - y0) / 2, 0, (y0 + y1) / 2, 0, 0, 1, 0, 0, 0, 0, 1};
  }

  // The order matters: the stack is built on the folder and the manager on the stack, and
  // destruction runs the other way round.
  surface_cache_test::TestFolder folder;
  Stack stack{SmallCache(folder.Base())};
  std::unique_ptr<LayerManagerAsBuilt> manager = std::make_unique<LayerManagerAsBuilt>(stack.worker, *stack.surfaces);
};

TEST_F(AsBuiltManagerTest, AViewBecomesThe256AlignedKeysOfItsLevelRowByRow)
{
  auto layer = Ensure("a", 3);
  auto observer = std::make_shared<RecordingObserver>();
  Worker([&] { manager->AddObserver("a", observer, kHeight, asbuilt_core::kReal32, false); });
  struct Case {
    ViewMatrix view;
    int level;
    std::vector<TileKey> keys;
  };
  // Keys are multiples of 256 in the cells of the view's own level. The first view straddles the
  // origin and touches four tiles, with x running fastest. In the last, 1023.5 and 511.5 halve to
  // 511.75 and 255.75, so x reaches the tile at 256 while y stays in the tile at 0.
  const Case cases[] = {
      {Over(-1, -1, 1.5, 1.5), 0, {{-256, -256, 0}, {0, -256, 0}, {-256, 0, 0}, {0, 0, 0}}},
      {Over(0.5, 0.5, 255.5, 255.5), 0, {{0, 0, 0}}},
      {Over(0.5, 0.5, 1023.5, 511.5), 1, {{0, 0, 1}, {256, 0, 1}}},
  };
  for (const Case& c : cases) {
    Worker([&] { manager->SetObserverView("a", observer, c.view, {0, 0}, c.level); });
    EXPECT_EQ(KeysOf(layer, observer), c.keys);
  }
}

TEST_F(AsBuiltManagerTest, TwoObserversOfOneViewListEveryKeyTwice)
{
  auto layer = Ensure("a", 3);
  auto first = std::make_shared<RecordingObserver>(), second = std::make_shared<RecordingObserver>();
  Worker([&] {
    manager->AddObserver("a", first, kHeight, asbuilt_core::kReal32, false);
    manager->AddObserver("a", second, kHeight, asbuilt_core::kReal32, false);
    // Cells 0 to 300 across touch the tiles at 0 and 256, so one observer contributes two keys and
    // both together four. Duplicates are kept, not merged.
    manager->SetObserverView("a", first, Over(0.5, 0.5, 300, 10), {0, 0}, 0);
    manager->SetObserverView("a", second, Over(0.5, 0.5, 300, 10), {0, 0}, 0);
  });
  // The view changes queue their update on the worker. This empty job returns after the work
  // queued before it has run.
  Worker([] {});
  EXPECT_EQ(Worker([&] { return layer->visibleTiles.size(); }), 4u);
  EXPECT_FALSE(Worker([&] { return layer->updatePending; }));
}

TEST_F(AsBuiltManagerTest, ALayerWithoutServerLayerFollowsNoView)
{
  // The layer id 0 stands for a layer without a server layer.
  auto layer = Ensure("t", 0);
  auto observer = std::make_shared<RecordingObserver>();
  Worker([&] {
    // No "cell not found" for an element the layer lacks: the layer has no server layer.
    manager->AddObserver("t", observer, 0x70617373, asbuilt_core::kUInt16, false);
    manager->SetObserverView("t", observer, Over(0.5, 0.5, 10, 10), {0, 0}, 0);
  });
  EXPECT_TRUE(KeysOf(layer, observer).empty());
  EXPECT_FALSE(Worker([&] { return layer->updatePending; }));
  // A level of -1 marks an observer that has no view, so the view set above was not even stored.
  EXPECT_EQ(Worker([&] { return layer->observers.at(observer).mipLevel; }), -1);
}

TEST_F(AsBuiltManagerTest, EnsuringKeepsALayerOfTheSameIdAndReplacesOneOfAnother)
{
  auto first = Ensure("a", 3);
  // The sequence serves as a mark: it survives if the layer is kept and is missing from a layer
  // made anew.
  Worker([&] { first->tileSequences[{0, 0, 0}] = 4; });
  EXPECT_EQ(Ensure("a", 3), first);
  EXPECT_EQ(first->tileSequences.size(), 1u);
  // A different id makes a new layer without the old sequences, because those numbers belonged to
  // another server layer. The surfaces go by name and are reused.
  auto other = Ensure("a", 4);
  EXPECT_NE(other, first);
  EXPECT_TRUE(other->tileSequences.empty());
  EXPECT_EQ(other->surfaceIds, first->surfaceIds);
  // The id is unchanged here, so a different cell size alone is enough to replace the layer.
  auto resized = Ensure("a", 4, 2.0);
  EXPECT_NE(resized, other);
}

TEST_F(AsBuiltManagerTest, SavedLayersComeBackWithTheirTileSequences)
{
  auto layer = Ensure("b", 9, 0.5);
  Worker([&] {
    // A negative coordinate and a level above 0 show that the signs and the three parts of a key
    // survive saving.
    layer->tileSequences[{256, -256, 1}] = 12;
    layer->tileSequences[{0, 0, 0}] = 3;
    manager->serverCacheId = "c7";
  });
  std::stringstream chunk;
  {
    Poco::BinaryWriter writer(chunk, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    Worker([&] { manager->Save(writer); });
  }
  LayerManagerAsBuilt loaded(stack.worker, *stack.surfaces);
  std::istringstream saved(chunk.str());
  Poco::BinaryReader reader(saved, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
  std::uint32_t tag = 0;
  // Save writes the tag in front of the data, but Load expects it to have been consumed already,
  // so the caller has to read it first.
  reader >> tag;
  EXPECT_EQ(tag, LayerManagerAsBuilt::kFourCC);
  Worker([&] {
    // Load keeps the layers aside in loadedLayers, and ActivateLayers puts them into service and
    // empties that list.
    loaded.Load(reader);
    loaded.ActivateLayers();
  });
  auto back = Worker([&] { return loaded.FindAsBuiltLayer("b"); });
  ASSERT_TRUE(back);
  EXPECT_EQ(loaded.serverCacheId, "c7");
  EXPECT_EQ(back->layerId, 9u);
  // 0.5 and the other sizes used here are exact in binary, so comparing for equality is sound.
  EXPECT_EQ(back->metersPerCell, 0.5);
  EXPECT_EQ(back->tileSequences, layer->tileSequences);
  EXPECT_TRUE(asbuilt_core::InterleavedCellDescription::Equals(back->cellDescription.description,
                                                               layer->cellDescription.description));
  EXPECT_TRUE(loaded.loadedLayers.empty());
  // The manager made last owns the registry entry; give it back to the fixture's.
  stack.surfaces->layerManagers[LayerManagerAsBuilt::kFourCC] = manager.get();
}

TEST_F(AsBuiltManagerTest, HostileChunksFailBeforeTakingTheirSize)
{
  // Writes the meta data of one layer with freely chosen counts. No more than 12 elements and no
  // sequences follow, whatever the counts claim, so a reader that trusted them would run past the
  // end.
  auto chunk = [](std::uint32_t elements, std::uint32_t sequences) {
    std::stringstream bytes;
    Poco::BinaryWriter writer(bytes, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    writer << std::string("id") << std::uint32_t(1) << std::string("n") << 1.0 << 1.0 << std::uint32_t(1)
           << std::uint32_t(4) << elements;
    for (std::uint32_t e = 0; e < std::min(elements, 12u); ++e)
      writer << std::uint32_t(4) << std::uint32_t(1) << std::uint32_t(0) << kHeight;
    writer << sequences;
    writer.flush();
    return bytes.str();
  };
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The third case is a string length in groups of 7 bits: 21 one bits and then 15, which is
  // 33554431 characters in a block of 4 bytes. In the last, the fields before the element take 37
  // bytes, so a cut at 45 falls 8 bytes into its 16.
  const Case cases[] = {
      {chunk(13, 0), "too many cell elements"},
      {chunk(1, 1000000), "as-built layer meta data count longer than the block"},
      {std::string("\xff\xff\xff\x0f", 4), "as-built layer meta data name longer than the block"},
      {chunk(1, 0).substr(0, 45), "as-built layer meta data ended early"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    LayerManagerAsBuilt loaded(stack.worker, *stack.surfaces);
    try {
      loaded.Load(reader);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  stack.surfaces->layerManagers[LayerManagerAsBuilt::kFourCC] = manager.get();
}

TEST_F(AsBuiltManagerTest, ASavedCellLargerThanTheCacheTilesIsRefusedBeforeItIsMade)
{
  // Meta data of a few bytes naming a layer of one height per cell in a cell of gigabytes.
  for (const std::uint32_t stride : {0xFFFFFFF0u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(stride);
    std::stringstream bytes;
    Poco::BinaryWriter writer(bytes, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    writer << std::string("id") << std::uint32_t(1) << std::string("n") << 1.0 << 1.0 << std::uint32_t(1)
           << stride << std::uint32_t(1) << std::uint32_t(asbuilt_core::kReal32) << std::uint32_t(1)
           << std::uint32_t(0) << kHeight << std::uint32_t(0);
    writer.flush();
    LayerManagerAsBuilt loaded(stack.worker, *stack.surfaces);
    // Read and brought into service in a child with 256 MB of address space left, so that a cell
    // of the stride cannot be made.
    const int code = testsupport::ExitCodeWithAddressSpaceLeft(256ull << 20, [&] {
      // The exit code tells the outcomes apart: 0 for the expected refusal, 2 if the layer was
      // accepted, 3 if memory ran out because the cell was attempted, and 4 for another error.
      try {
        std::istringstream in(bytes.str());
        Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
        loaded.Load(reader);
        loaded.ActivateLayers();
        return 2;
      } catch (const std::bad_alloc&) {
        return 3;
      } catch (const std::runtime_error& error) {
        return std::string(error.what()) == "could not create surface cache surface" ? 0 : 4;
      }
    });
    // Done before the skip below, which returns from the test and would leave the entry with the
    // local manager.
    stack.surfaces->layerManagers[LayerManagerAsBuilt::kFourCC] = manager.get();
    if (code == -1)
      GTEST_SKIP() << "the address space cannot be limited here";
    // Codes above 255 carry a signal number raised by 256, so 267 would mean signal 11.
    EXPECT_EQ(code, 0) << (code > 255 ? "ended by signal " : "exit code ")
                       << (code > 255 ? code - 256 : code);
  }
}

TEST_F(AsBuiltManagerTest, DamagedMetaDataForgetsTheSequencesOfTheLayersItHeld)
{
  // The store that refuses such meta data starts empty, so the layers read before the damage
  // come into service holding none of the tiles their sequences name.
  auto first = Ensure("b", 9), second = Ensure("c", 9);
  // Both layers need sequences, to show that the one read completely before the damage forgets
  // them as well as the one being read.
  Worker([&] {
    first->tileSequences[{0, 0, 0}] = 3;
    second->tileSequences[{256, 0, 0}] = 5;
    second->tileSequences[{512, 0, 0}] = 6;
  });
  std::stringstream saved;
  {
    Poco::BinaryWriter writer(saved, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    // ReadUserMetaData reads the block from its version onwards, so the version comes before what
    // the manager saves.
    writer << SurfaceManager::kMetaDataVersion;
    Worker([&] { manager->Save(writer); });
  }
  const std::string chunk = saved.str();
  auto words = [](std::uint32_t a, std::uint32_t b) {
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    writer << a << b;
    writer.flush();
    return out.str();
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The first case breaks only the end marker, after both layers have been read in full. The
  // second drops the last 4 bytes.
  const Case cases[] = {
      {"wrong end marker", chunk + words(0, SurfaceManager::kMetaDataEnd + 1)},
      // Inside the last sequence of the second layer.
      {"cut inside the second layer", chunk.substr(0, chunk.size() - 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Constructing this manager registers it, so ReadUserMetaData passes the layers to it and not
    // to the fixture's manager.
    LayerManagerAsBuilt loaded(stack.worker, *stack.surfaces);
    std::istringstream in(c.bytes);
    Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    EXPECT_FALSE(Worker([&] { return stack.surfaces->ReadUserMetaData(reader); }));
    // Activation still goes ahead after the failed read: the layers themselves are kept and lose
    // just their sequences, which would otherwise claim tiles that the empty store does not have.
    Worker([&] { loaded.ActivateLayers(); });
    for (const char* name : {"b", "c"}) {
      auto back = Worker([&] { return loaded.FindAsBuiltLayer(name); });
      ASSERT_TRUE(back) << name;
      EXPECT_TRUE(back->tileSequences.empty()) << name;
    }
  }
  stack.surfaces->layerManagers[LayerManagerAsBuilt::kFourCC] = manager.get();
}

TEST_F(AsBuiltManagerTest, ADroppedCacheTileForgetsTheServerTilesOverIt)
{
  // Cache tiles of this cache hold 128 x 128 height cells.
  auto layer = Ensure("a", 3);
  Worker([&] {
    for (int level = 0; level < 2; ++level)
      for (int y = -256; y <= 256; y += 256)
        for (int x = -256; x <= 256; x += 256)
          layer->tileSequences[{x, y, level}] = 1;
  });
  // Three columns, three rows and two levels.
  const std::size_t all = 18;
  // Cache tile (2, -1) covers cells 256 to 383 across and -128 to -1 down, which lie in the server
  // tile at (256, -256). The surface index picks level 1, so the same key at level 0 stays.
  Worker([&] { manager->InvalidateTile(layer->surfaceIds[1], 2, -1); });
  EXPECT_EQ(Worker([&] { return layer->tileSequences.size(); }), all - 1);
  EXPECT_FALSE(Worker([&] { return layer->tileSequences.count({256, -256, 1}); }));
  // A surface that belongs to no layer is ignored and is not an error.
  Worker([&] { manager->InvalidateTile(12345, 0, 0); });
  EXPECT_EQ(Worker([&] { return layer->tileSequences.size(); }), all - 1);
  // Called from the test's thread, unlike InvalidateTile above, so the empty job that follows is
  // needed before looking. Cache tile (-1, 0) starts at cell -128, inside the server tile at -256.
  manager->TileChanged(layer->surfaceIds[0], -1, 0);
  Worker([] {});
  EXPECT_FALSE(Worker([&] { return layer->tileSequences.count({-256, 0, 0}); }));
  EXPECT_EQ(Worker([&] { return layer->tileSequences.size(); }), all - 2);
}

TEST_F(AsBuiltManagerTest, ResettingEmptiesTheSurfacesAndTheSequences)
{
  auto layer = Ensure("a", 3);
  const auto before = layer->surfaceIds;
  Worker([&] {
    layer->tileSequences[{0, 0, 0}] = 1;
    manager->ResetLayer("a");
    // Resetting a name without a layer must pass silently, since an exception here would fail the
    // test.
    manager->ResetLayer("unknown");
  });
  EXPECT_TRUE(layer->tileSequences.empty());
  // After the reset the layer must hold the ids that the cache finds under its name. This cache
  // has three levels, and the slot after them stays at -1.
  for (int level = 0; level < 3; ++level)
    EXPECT_EQ(stack.surfaces->level1->FindSurface("a", level), layer->surfaceIds[level]);
  EXPECT_EQ(layer->surfaceIds[3], -1);
  (void)before;
}

TEST(LayerTemplates, AnUnknownIdIsNamedInTheError)
{
  LayerTemplates templates;
  templates["grid"].elements = {{asbuilt_core::kReal32, 1, 0, kHeight}};
  // Comparing addresses shows that the template in the map itself is returned and not a copy.
  EXPECT_EQ(&FindLayerTemplate(templates, "grid"), &templates["grid"]);
  try {
    FindLayerTemplate(templates, "none");
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "No layer template found matching id: none");
  }
}

} // namespace
