// The client view's tile cache: the in-memory first level and the SQLite second level, the thread
// that runs the second level's jobs, the periodic write-behind and commit on the worker, the
// registry of layer managers and the outer layout of the cache's user meta data.
#pragma once

#include "SurfaceCache/SurfaceCacheL2.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace surface_cache {
class SurfaceCacheL1;
class SurfaceCacheL2SQLite;
} // namespace surface_cache

namespace asbuilt_client_view {

class LayerManager;

class SurfaceManager : public surface_cache::SurfaceCacheL2::Notify {
public:
  static constexpr std::uint32_t kMetaDataVersion = 9;
  static constexpr std::uint32_t kMetaDataEnd = 0x656E6466; // 'endf'

  struct Config {
    // Fills the defaults; filePath lies in the user's temporary folder.
    Config();

    // Byte limit of the level-2 store, enforced at each periodic commit; 0: no eviction.
    std::uint64_t maxL2Bytes = 0;
    // Base path of the level-2 file.
    std::string filePath;
    int signalPoolSize = 4;
    int mipLevelCount = 3;
    // Tile size of a newly created store file; an existing file keeps its own.
    int tileSizeBytes = 65536;
    int maxL1Tiles = 440;
    int l1FlushHighTiles = 420;
    // Must be smaller than maxL1Tiles.
    int l1FlushLowTiles = 400;
    // Thread priority of the level-2 job thread (0: normal).
    int threadPriority = 0;
    // Time from the start of one write-behind and commit to the start of the next.
    std::chrono::milliseconds commitPeriod{std::chrono::seconds(300)};
  };

  explicit SurfaceManager(boost::asio::io_context& worker);
  SurfaceManager(const SurfaceManager&) = delete;
  SurfaceManager& operator=(const SurfaceManager&) = delete;
  // Closes; errors of the closing are logged.
  virtual ~SurfaceManager();

  // Builds the level-1 cache, opens (or creates) the level-2 file and attaches it, starts the
  // level-2 job thread and the commit timer, then activates every layer manager's layers. Throws
  // std::runtime_error on failure, leaving what it built for Close.
  void Open(const Config& config);
  // Commits (when the level-2 thread runs), detaches and closes the store and joins the level-2
  // thread. Safe when nothing was opened.
  void Close();
  // Ends the periodic commit: a pending wait ends without flushing and is not armed again. Any
  // thread.
  void CancelCommitTimer();

  // Level-2 store notifications.
  void TileChanged(std::int32_t surfaceId, std::int32_t x, std::int32_t y) override;
  void SetSequence(std::int64_t value) override;
  bool ReadUserMetaData(Poco::BinaryReader& reader) override;
  bool WriteUserMetaData(Poco::BinaryWriter& writer) override;

  std::uint64_t StoredBytes() const { return m_storedBytes.load(); }
  int PreCommitPasses() const { return m_preCommitPasses; }
  // Waits of the commit timer that have not yet reached their handler.
  int PendingCommitWaits() const { return m_pendingWaits.load(); }

  boost::asio::io_context& worker;
  // Mip levels of every layer surface; set by Open, read under surfacesLock.
  int mipLevelCount = 0;
  // Layer managers by their FourCC; they enter and leave in their constructors and destructors.
  std::map<std::uint32_t, LayerManager*> layerManagers;
  // Exclusive while the cache is opened, committed or closed and while surfaces are deleted;
  // shared while surfaces are found, created or their tiles locked.
  std::shared_mutex surfacesLock;
  std::unique_ptr<surface_cache::SurfaceCacheL1> level1;

protected:
  // The commit timer's handler, on the worker.
  void OnCommitTimer(const boost::system::error_code& error);

private:
  static std::uint32_t RunL2Jobs(void* self);
  void StartCommit();
  void OnPreCommitFlushed();
  void Commit();
  void ArmCommitTimer();
  void ClearAllTileRecords();
  bool ReadChunks(Poco::BinaryReader& reader);

  std::unique_ptr<surface_cache::SurfaceCacheL2SQLite> m_level2;
  bool m_l2Attached = false;
  bool m_l2ThreadRunning = false;
  void* m_l2Thread = nullptr;
  std::uint64_t m_maxL2Bytes = 0;
  std::atomic<std::uint64_t> m_storedBytes{0};
  int m_preCommitPasses = 0;
  std::chrono::milliseconds m_commitPeriod{0};

  std::mutex m_timerLock;
  bool m_timerCancelled = false;
  std::atomic<int> m_pendingWaits{0};
  boost::asio::steady_timer m_commitTimer;
};

} // namespace asbuilt_client_view
