// The level-2 store on one SQLite file (path + ".db"), used in write-ahead-log mode with an
// exclusive lock; everything written between two commits shares one transaction.
#pragma once

#include "SurfaceCache/SurfaceCacheL2.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>

struct sqlite3;
struct sqlite3_stmt;

namespace surface_cache {

class SurfaceCacheL2SQLite : public SurfaceCacheL2 {
public:
  static constexpr int kUserVersion = 2;
  static constexpr std::uint32_t kMetaStartTag = 0x53435553;
  static constexpr std::uint32_t kMetaEndTag = 0x53435545;

  // Takes the registered codec list as it is now.
  explicit SurfaceCacheL2SQLite(Notify& notify);
  ~SurfaceCacheL2SQLite() override;

  bool Create(const std::string& path, std::int32_t createParameter) override;
  bool Open(const std::string& path) override;
  // What was written since the last Commit is lost.
  bool Close() override;
  bool IsOpen() const override { return m_open; }
  std::int32_t GetCreateParameter() const override { return m_createParameter; }
  bool GetSurfaces(std::vector<SurfaceInfo*>& surfaces) override;
  bool CreateSurface(const SurfaceInfo& info) override;
  bool DeleteSurface(std::int32_t surfaceId) override;
  // A tile never written, or one that cannot be read, is filled with the default element; the
  // latter is reported through TileChanged and fails.
  bool ReadTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y, unsigned char* buffer,
                std::int32_t size) override;
  bool WriteTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y, const unsigned char* data,
                 std::int32_t size) override;
  bool EvictLRU(std::int64_t limit) override;
  bool Commit() override;

private:
  enum StatementId : int;
  class Query;

  bool CreateTables();
  bool PrepareStatements();
  bool Execute(const char* sql);
  // Runs `work` inside a savepoint of the given name: when it fails, everything it did is undone.
  // False when the savepoint could not be taken (and `work` did not run) or `work` failed.
  bool AllOrNone(const char* savepoint, const std::function<bool()>& work);
  bool LoadSurfaces();
  bool ReadUserMetaData();
  bool QueryInt64(StatementId id, std::int64_t& value);
  // The tile id of a key: SQLITE_DONE when the lookup went through (found says whether a row
  // was there), another result for an error or a second row.
  int LookupTileId(std::int32_t surfaceId, std::int32_t x, std::int32_t y, std::int64_t& tileId, bool& found);
  Codec* FindCodec(std::uint32_t fourcc) const;
  static void FillWithDefaultElement(std::int32_t size, const SurfaceInfo& surface, unsigned char* buffer);
  void CloseDatabase();

  Notify& m_notify;
  std::map<std::int32_t, SurfaceInfo> m_surfaces;
  std::string m_path;
  std::int32_t m_createParameter = 0;
  // The use order of the tiles, carried on in the file from one session to the next.
  std::int64_t m_lastLru = 0;
  // The last tile id given; ids are never reused, so they too are carried on in 64 bits.
  std::int64_t m_lastTileId = 0;
  std::int64_t m_storedTotal = 0;
  // The tiles written since the last commit, lost if SQLite undoes it.
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> m_uncommitted;
  bool m_open = false;
  sqlite3* m_db = nullptr;
  std::vector<sqlite3_stmt*> m_statements;
  bool m_wal = true;
  std::vector<Codec*> m_codecs;
};

} // namespace surface_cache
