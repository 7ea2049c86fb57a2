/*
 * Runs a two-level tile cache from Open to Close: an in-memory level, an attached SQLite level and
 * a thread for that level's jobs. In between, a timer on the worker repeats one cycle: flush level
 * 1 in several passes, then post a commit, which takes surfacesLock exclusively. m_timerLock
 * guards only the timer and its cancelled flag, so the cycle can be stopped without waiting for a
 * commit. The store's notifications also end here: changed tiles go to the layer managers, and the
 * user meta data is one keyed chunk per manager.
 */
#include "AsBuiltClientView/SurfaceManager.h"

#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/Log.h"
#include "SurfaceCache/SurfaceCacheL1.h"
#include "SurfaceCache/SurfaceCacheL2SQLite.h"
#include "platform/base/Path.h"
#include "platform/base/Thread.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <boost/asio/post.hpp>

#include <cmath>
#include <stdexcept>

// prio is pasted onto PRIO_ unexpanded, so it must be a bare Poco priority name; a macro of the
// same name, such as the Windows ERROR, does not get in the way.
#define SM_LOG(prio, ...)                                                                                    \
  VELMORA_LOG(SurfaceManagerLogger(), Poco::Message::PRIO_##prio, "SurfaceManager", __VA_ARGS__)

namespace asbuilt_client_view {

namespace {

std::string TemporaryFolder()
{
  char buffer[MAX_PATH] = {};
  DWORD length = GetTempPathA(MAX_PATH, buffer);
  // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; both give
  // an empty string here, which then becomes a lone backslash.
  std::string folder(buffer, length < MAX_PATH ? length : 0);
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
    folder += '\\';
  return folder;
}

} // namespace

SurfaceManager::Config::Config() : filePath(TemporaryFolder() + "ClientViewSurfaceCache") {}

SurfaceManager::SurfaceManager(boost::asio::io_context& worker) : worker(worker), m_commitTimer(worker) {}

SurfaceManager::~SurfaceManager()
{
  try {
    Close();
  } catch (const std::exception& error) {
    SM_LOG(ERROR, "closing the surface cache failed: %s", std::string(error.what()));
  }
  if (m_l2Thread)
    CloseHandle(m_l2Thread);
  m_level2.reset();
  level1.reset();
}

void SurfaceManager::Open(const Config& config)
{
  // The write-behind limit is the difference, and the number of passes divides by it.
  if (config.l1FlushLowTiles >= config.maxL1Tiles)
    throw std::runtime_error("l1FlushLowTiles must be smaller than maxL1Tiles");
  {
    std::unique_lock lock(surfacesLock);
    mipLevelCount = config.mipLevelCount;
    m_maxL2Bytes = config.maxL2Bytes;
    m_commitPeriod = config.commitPeriod;
    const int writeBehind = config.maxL1Tiles - config.l1FlushLowTiles;
    // With the defaults, 440 - 400 leaves 40 tiles of write-behind, and the passes come to
    // ceil(440 / 40) + 1 = 12.
    m_preCommitPasses = int(std::ceil(float(config.maxL1Tiles) / float(writeBehind))) + 1;
    level1 = std::make_unique<surface_cache::SurfaceCacheL1>(config.signalPoolSize, config.maxL1Tiles,
                                                             config.l1FlushHighTiles, config.l1FlushLowTiles,
                                                             writeBehind);
    m_level2 = std::make_unique<surface_cache::SurfaceCacheL2SQLite>(*this);
    if (!m_level2->Open(config.filePath)) {
      SM_LOG(WARNING, "Failed to open surface cache L2.  Attempting to create");
      if (!m_level2->Create(config.filePath, config.tileSizeBytes))
        throw std::runtime_error("Failed to create surface cache L2");
    }
    m_l2Attached = level1->AttachL2(m_level2.get());
    if (!m_l2Attached)
      throw std::runtime_error("Failed to attach surface cache L2 to L1");
    m_l2Thread = CreateThread(nullptr, 0, &SurfaceManager::RunL2Jobs, this, 0, nullptr);
    if (!m_l2Thread)
      throw std::runtime_error("could not start the surface cache thread");
    if (!SetThreadPriority(m_l2Thread, config.threadPriority))
      throw std::runtime_error("could not set thread priority");
    // Set only after the priority call: if that fails, the flag stays false and Close skips the
    // final commit but still detaches and joins the thread.
    m_l2ThreadRunning = true;
    {
      std::lock_guard timer(m_timerLock);
      m_timerCancelled = false;
    }
    ArmCommitTimer();
  }
  // Runs after surfacesLock is released: a manager that takes it, even shared, would otherwise
  // deadlock on this thread's exclusive hold.
  for (auto& [key, manager] : layerManagers)
    manager->ActivateLayers();
}

std::uint32_t SurfaceManager::RunL2Jobs(void* self)
{
  static_cast<SurfaceManager*>(self)->level1->RunL2Jobs();
  return 0;
}

void SurfaceManager::Close()
{
  // Comes first, so that the cycle arms no further wait while the cache closes.
  CancelCommitTimer();
  std::unique_lock lock(surfacesLock);
  if (m_level2 && m_level2->IsOpen()) {
    // Detaching ends the level-2 loop, so it needs the thread that runs it.
    if (m_l2Attached && m_l2Thread) {
      // A limit of 0 means no eviction, so the last commit only saves.
      if (m_l2ThreadRunning)
        level1->Commit(0);
      m_l2Attached = false;
      level1->DetachL2();
    }
    m_level2->Close();
  }
  if (m_l2Thread) {
    WaitForSingleObject(m_l2Thread, INFINITE);
    CloseHandle(m_l2Thread);
    m_l2Thread = nullptr;
  }
  m_l2ThreadRunning = false;
}

void SurfaceManager::CancelCommitTimer()
{
  std::lock_guard timer(m_timerLock);
  // cancel() cannot recall a wait whose handler is already queued with success; the flag keeps
  // that handler from arming the next one.
  m_timerCancelled = true;
  m_commitTimer.cancel();
}

void SurfaceManager::ArmCommitTimer()
{
  std::lock_guard timer(m_timerLock);
  if (m_timerCancelled)
    return;
  m_commitTimer.expires_after(m_commitPeriod);
  // Counted before the wait starts and uncounted first thing in the handler, aborted or not. The
  // handler holds a bare this, so the manager must outlive it.
  ++m_pendingWaits;
  m_commitTimer.async_wait([this](const boost::system::error_code& error) {
    --m_pendingWaits;
    OnCommitTimer(error);
  });
}

void SurfaceManager::OnCommitTimer(const boost::system::error_code& error)
{
  if (error == boost::asio::error::operation_aborted)
    return;
  StartCommit();
  ArmCommitTimer();
}

void SurfaceManager::StartCommit()
{
  level1->PreCommitFlush([this] { OnPreCommitFlushed(); }, m_preCommitPasses);
}

void SurfaceManager::OnPreCommitFlushed()
{
  // Posting moves the commit to the worker, whatever thread the flush ends on, and lets the
  // callback return without waiting for surfacesLock.
  boost::asio::post(worker, [this] { Commit(); });
}

void SurfaceManager::Commit()
{
  std::unique_lock lock(surfacesLock);
  // A commit queued before the cache was closed finds nothing to commit.
  if (!m_l2Attached || !m_l2ThreadRunning)
    return;
  const auto start = std::chrono::steady_clock::now();
  level1->Commit(m_maxL2Bytes);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  SM_LOG(INFORMATION, "Surface cache commit took %d milliseconds", int(elapsed.count()));
}

void SurfaceManager::TileChanged(std::int32_t surfaceId, std::int32_t x, std::int32_t y)
{
  for (auto& [key, manager] : layerManagers)
    manager->TileChanged(surfaceId, x, y);
}

void SurfaceManager::SetSequence(std::int64_t value)
{
  m_storedBytes = std::uint64_t(value);
}

bool SurfaceManager::WriteUserMetaData(Poco::BinaryWriter& writer)
{
  writer << kMetaDataVersion;
  for (auto& [key, manager] : layerManagers)
    manager->Save(writer);
  // Key 0 ends the chunk list, so no manager may use it as its key.
  writer << std::uint32_t(0) << kMetaDataEnd;
  if (!writer.good()) {
    SM_LOG(ERROR, "Surface cache meta data write failed - stream error");
    return false;
  }
  SM_LOG(NOTICE, "Wrote user meta data");
  return true;
}

void SurfaceManager::ClearAllTileRecords()
{
  for (auto& [key, manager] : layerManagers)
    manager->ClearTileRecords();
}

// The chunks carry no length at this level: each Load must consume exactly what Save wrote, or the
// next key is read from the wrong place.
bool SurfaceManager::ReadChunks(Poco::BinaryReader& reader)
{
  std::uint32_t key = 0;
  reader >> key;
  while (reader.good() && key != 0) {
    auto found = layerManagers.find(key);
    if (found != layerManagers.end())
      found->second->Load(reader);
    reader >> key;
  }
  std::uint32_t end = 0;
  reader >> end;
  return reader.good() && end == kMetaDataEnd;
}

bool SurfaceManager::ReadUserMetaData(Poco::BinaryReader& reader)
{
  std::uint32_t version = 0;
  reader >> version;
  // A failed read of the version itself passes this test and is reported below as invalid data.
  if (reader.good() && version != kMetaDataVersion) {
    ClearAllTileRecords();
    SM_LOG(ERROR, "Surface cache meta data read failed - bad version");
    return false;
  }
  bool valid = false;
  // A damaged block (a chunk a manager cannot read, data that ends early) is invalid data: the
  // records are forgotten and the cache stays usable.
  try {
    valid = reader.good() && ReadChunks(reader);
  } catch (const std::exception& error) {
    SM_LOG(ERROR, "Surface cache meta data chunk unreadable: %s", std::string(error.what()));
  }
  if (valid) {
    SM_LOG(NOTICE, "Read user meta data");
    return true;
  }
  // Chunks loaded before the damage are dropped too, so no manager keeps records from a partial
  // read.
  ClearAllTileRecords();
  SM_LOG(ERROR, "Surface cache meta data read failed - data invalid");
  return false;
}

} // namespace asbuilt_client_view
