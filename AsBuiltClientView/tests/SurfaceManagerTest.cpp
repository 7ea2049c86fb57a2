#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <gtest/gtest.h>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <boost/asio/error.hpp>

#include <sstream>

using asbuilt_client_view::SurfaceManager;
using asbuilt_test::LogRecorder;
using namespace asbuilt_view_test;

namespace {

// A layer manager of its own chunk: its key and one uint32 it can be told to write; reading takes
// the uint32 back or throws.
class ChunkManager : public asbuilt_client_view::LayerManager {
public:
  // Registration goes straight into the manager's map, so a second manager with the same key would
  // replace the first. The destructor erases by key, which means the surface manager has to
  // outlive this object.
  ChunkManager(SurfaceManager& surfaces, std::uint32_t key)
      : LayerManager(surfaces.worker, surfaces), key(key)
  {
    surfaces.layerManagers[key] = this;
  }
  ~ChunkManager() override { surfaces.layerManagers.erase(key); }

  // The key is already consumed when this runs, so only the payload is read here, whereas Save
  // writes both key and payload. The throw comes before any read and leaves `loaded` untouched.
  void Load(Poco::BinaryReader& reader) override
  {
    if (throwOnLoad)
      throw std::runtime_error("TIN layer meta data count longer than the block");
    reader >> loaded;
  }
  void Save(Poco::BinaryWriter& writer) override
  {
    writer << key << payload;
    // The words are already written when the stream goes bad, so the failure can only be noticed
    // from the stream's state, not from an exception here.
    if (failSave)
      writer.stream().setstate(std::ios::badbit);
  }
  void ActivateLayers() override { ++activations; }
  void TileChanged(std::int32_t, std::int32_t, std::int32_t) override {}
  void ClearTileRecords() override { ++clears; }
  void ResetLayer(const std::string&) override {}
  void SetObserverView(const std::string&, const std::shared_ptr<asbuilt_client_view::SurfaceObserver>&,
                       const asbuilt_client_view::ViewMatrix&, const asbuilt_client_view::ViewMotion&,
                       int) override
  {
  }
  void UpdateLayer(const std::string&) override {}

  std::uint32_t key;
  std::uint32_t payload = 0x01020304;
  std::uint32_t loaded = 0;
  bool throwOnLoad = false;
  bool failSave = false;
  int clears = 0;
  int activations = 0;
};

// The as-built key is the smaller number, so its chunk is expected first in the output although
// the fixture registers the TIN manager first.
constexpr std::uint32_t kTinKey = 0x74696E6D, kAsBuiltKey = 0x61626C74;

// Builds a block from 32-bit words. The byte order is fixed to little-endian, so the expected
// bytes do not depend on the host.
std::string Words(std::initializer_list<std::uint32_t> words)
{
  std::ostringstream out;
  Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
  for (std::uint32_t word : words)
    writer << word;
  writer.flush();
  return out.str();
}

// Member order matters: the managers are declared after `surfaces`, so they are destroyed first
// and can still erase themselves from its map.
class SurfaceManagerMetaData : public ::testing::Test {
protected:
  boost::asio::io_context worker;
  SurfaceManager surfaces{worker};
  ChunkManager tin{surfaces, kTinKey};
  ChunkManager asBuilt{surfaces, kAsBuiltKey};
  LogRecorder log{{"AsBuiltClientView.SurfaceManager"}};

  bool Read(const std::string& bytes)
  {
    testsupport::LeaveFuzzSeed("asbuiltview-metadata",
                               ::testing::UnitTest::GetInstance()->current_test_info()->name(), bytes);
    std::istringstream in(bytes);
    Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    return surfaces.ReadUserMetaData(reader);
  }
};

} // namespace

TEST_F(SurfaceManagerMetaData, WritesVersionChunksInKeyOrderAndEndMarker)
{
  std::ostringstream out;
  Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
  ASSERT_TRUE(surfaces.WriteUserMetaData(writer));
  writer.flush();
  // The block is version 9, then a key and payload per manager, then a zero where the next key
  // would be, then the end marker.
  EXPECT_EQ(out.str(), Words({9, kAsBuiltKey, 0x01020304, kTinKey, 0x01020304, 0, 0x656E6466}));
  // The explicit length is needed because the literal holds zero bytes and would otherwise stop
  // after the first character.
  EXPECT_EQ(out.str().substr(0, 4), std::string("\x09\0\0\0", 4));
  // The marker 0x656E6466 is stored low byte first, 66 64 6E 65, which reads as "fdne".
  EXPECT_EQ(out.str().substr(out.str().size() - 4), "fdne");
  EXPECT_TRUE(log.Has("Wrote user meta data", Poco::Message::PRIO_NOTICE));
}

TEST_F(SurfaceManagerMetaData, AFailedStreamFailsTheWrite)
{
  tin.failSave = true;
  std::ostringstream out;
  Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
  EXPECT_FALSE(surfaces.WriteUserMetaData(writer));
  EXPECT_TRUE(log.Has("Surface cache meta data write failed - stream error", Poco::Message::PRIO_ERROR));
}

TEST_F(SurfaceManagerMetaData, ReadsEachChunkAndPassesOverUnregisteredKeys)
{
  const std::uint32_t unregistered = 0x12345678;
  // The unregistered key stands alone, without a payload. Only that one word is passed over, so
  // the next word is again taken as a key; skipping one more would make 22 the key and leave the
  // TIN value unread.
  EXPECT_TRUE(Read(Words({9, kAsBuiltKey, 11, unregistered, kTinKey, 22, 0, 0x656E6466})));
  EXPECT_EQ(asBuilt.loaded, 11u);
  EXPECT_EQ(tin.loaded, 22u);
  EXPECT_EQ(tin.clears + asBuilt.clears, 0);
  EXPECT_TRUE(log.Has("Read user meta data", Poco::Message::PRIO_NOTICE));
}

TEST_F(SurfaceManagerMetaData, BadOrDamagedBlocksClearEveryManagersRecords)
{
  struct Case {
    const char* name;
    std::string bytes;
    bool throwOnLoad;
    const char* error;
  };
  // Every case but the first logs the same text. The last block is well formed, so its failure
  // comes solely from the exception thrown by the TIN manager, which must not escape the read.
  const Case cases[] = {
      {"version 8", Words({8, 0, 0x656E6466}), false, "Surface cache meta data read failed - bad version"},
      {"no end marker", Words({9, kTinKey, 1, 0}), false,
       "Surface cache meta data read failed - data invalid"},
      {"wrong end marker", Words({9, 0, 0x656E6465}), false,
       "Surface cache meta data read failed - data invalid"},
      {"ends inside a chunk", Words({9, kTinKey}), false,
       "Surface cache meta data read failed - data invalid"},
      {"empty", "", false, "Surface cache meta data read failed - data invalid"},
      {"chunk a manager cannot read", Words({9, kTinKey, 1, 0, 0x656E6466}), true,
       "Surface cache meta data read failed - data invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The managers and the log live through all cases. Clear counts are reset here, while log
    // messages pile up and are compared with the count taken before the read.
    tin.clears = asBuilt.clears = 0;
    tin.throwOnLoad = c.throwOnLoad;
    const std::size_t before = log.Count(c.error);
    EXPECT_FALSE(Read(c.bytes));
    EXPECT_EQ(tin.clears, 1);
    EXPECT_EQ(asBuilt.clears, 1);
    EXPECT_EQ(log.Count(c.error), before + 1);
  }
}

namespace {

// The folder belongs to the fixture, so it outlives the stacks that the test bodies create in it.
class SurfaceManagerOnCache : public ::testing::Test {
protected:
  surface_cache_test::TestFolder folder;
};

// Reaches the commit timer's handler as the worker would call it.
class TimerProbe : public SurfaceManager {
public:
  using SurfaceManager::OnCommitTimer;
  using SurfaceManager::SurfaceManager;
};

} // namespace

TEST_F(SurfaceManagerOnCache, PreCommitPassesFollowTheWriteBehindShare)
{
  struct Case {
    int maxTiles, high, low, passes;
  };
  // The low mark lies 440 - 400 = 40 tiles under the maximum in the first case and 250 - 185 = 65
  // in the second; 12 and 5 passes are expected.
  for (const Case& c : {Case{440, 420, 400, 12}, Case{250, 240, 185, 5}}) {
    SurfaceManager::Config config = SmallCache(folder.Base("passes" + std::to_string(c.passes)));
    config.maxL1Tiles = c.maxTiles;
    config.l1FlushHighTiles = c.high;
    config.l1FlushLowTiles = c.low;
    Stack stack(config);
    stack.Open();
    EXPECT_EQ(stack.surfaces->PreCommitPasses(), c.passes);
  }
}

TEST_F(SurfaceManagerOnCache, OpenRefusesALowWaterMarkNotBelowTheMaximum)
{
  for (int low : {440, 441}) {
    SurfaceManager::Config config = SmallCache(folder.Base());
    config.l1FlushLowTiles = low;
    Stack stack(config);
    try {
      stack.Open();
      FAIL() << "opened with low-water mark " << low;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "l1FlushLowTiles must be smaller than maxL1Tiles");
    }
    // The refusal has to come before the first-level cache is created.
    EXPECT_FALSE(stack.surfaces->level1);
  }
}

TEST_F(SurfaceManagerOnCache, CloseOfANeverOpenedManagerDoesNothing)
{
  boost::asio::io_context worker;
  SurfaceManager surfaces(worker);
  surfaces.Close();
  surfaces.Close();
  EXPECT_FALSE(surfaces.level1);
}

TEST_F(SurfaceManagerOnCache, ARefusedThreadPriorityLeavesAStoreThatCloseDetachesWithoutCommitting)
{
  LogRecorder log({"SurfaceCache.L1"});
  SurfaceManager::Config config = SmallCache(folder.Base());
  config.threadPriority = 99;
  {
    Stack stack(config);
    try {
      stack.Open();
      FAIL() << "opened with priority 99";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "could not set thread priority");
    }
    stack.ShutDown();
  }
  EXPECT_EQ(log.Count("commit"), 0u);
  // The file was closed: it opens again.
  Stack again(SmallCache(folder.Base()));
  LogRecorder managerLog({"AsBuiltClientView.SurfaceManager"});
  again.Open();
  // This message marks the fallback to creating a store. Its absence shows that the files left by
  // the refused start were opened again as they were.
  EXPECT_EQ(managerLog.Count("Failed to open surface cache L2.  Attempting to create"), 0u);
}

TEST_F(SurfaceManagerOnCache, TheTimerCommitsPeriodicallyAndACancelledWaitNeitherFlushesNorRearms)
{
  LogRecorder log({"AsBuiltClientView.SurfaceManager", "SurfaceCache.L1"});
  SurfaceManager::Config config = SmallCache(folder.Base());
  config.commitPeriod = std::chrono::milliseconds(2);
  Stack stack(config);
  stack.Open();
  // Waiting for a pending wait as well as three flushes makes sure the timer is armed again, so
  // the cancel below has something to cancel.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return log.Count("l1 pre-commit flush") >= 3 && stack.surfaces->PendingCommitWaits() == 1; },
      kWaitLimit));
  stack.surfaces->CancelCommitTimer();
  ASSERT_TRUE(testsupport::WaitFor([&] { return stack.surfaces->PendingCommitWaits() == 0; }, kWaitLimit));
  // Counting on the worker puts the reading in line with the timer handlers, so none is halfway
  // through a flush. After the thread stops, the same count proves that nothing flushed later.
  const std::size_t flushes = OnWorker(stack.worker, [&] { return log.Count("l1 pre-commit flush"); });
  stack.thread->Stop();
  EXPECT_EQ(log.Count("l1 pre-commit flush"), flushes);
  EXPECT_EQ(stack.surfaces->PendingCommitWaits(), 0);
}

TEST_F(SurfaceManagerOnCache, AnAbortedWaitReturnsAtOnce)
{
  LogRecorder log({"SurfaceCache.L1"});
  PublishStartUpRegistrations();
  boost::asio::io_context worker;
  asbuilt_client_view::AsBuiltIOServiceThread thread(worker);
  TimerProbe surfaces(worker);
  surfaces.Open(SmallCache(folder.Base()));
  ASSERT_EQ(surfaces.PendingCommitWaits(), 1);
  // The handler is called directly, so the real wait armed by Open stays pending and the count
  // must remain 1.
  OnWorker(worker, [&] { surfaces.OnCommitTimer(boost::asio::error::operation_aborted); });
  EXPECT_EQ(surfaces.PendingCommitWaits(), 1);
  EXPECT_EQ(log.Count("l1 pre-commit flush"), 0u);
  // An empty error code means the wait ran out normally, so this call flushes once and arms the
  // timer again.
  OnWorker(worker, [&] { surfaces.OnCommitTimer({}); });
  // Re-arming cancels the wait that was pending; its handler runs aborted.
  EXPECT_TRUE(testsupport::WaitFor([&] { return surfaces.PendingCommitWaits() == 1; }, kWaitLimit));
  // An exact count of one holds only while the configured commit period does not run out during
  // the test.
  EXPECT_EQ(log.Count("l1 pre-commit flush"), 1u);
  surfaces.CancelCommitTimer();
  // No stack does the shutdown here: the timer is cancelled and the worker stopped before the
  // manager closes, so no handler can run during Close.
  thread.Stop();
  surfaces.Close();
}
