/*
 * Keeps surfaces and tiles in one SQLite file: a surface table, a tile index with LRU stamps and
 * sizes, a blob table and one meta data row. Create and Open prepare the statements and leave a
 * transaction open; surface and tile calls work inside it, and Commit ends it and begins the next,
 * so writes last only from Commit on. A tile is reached through its index row, which gives the
 * tile id that names its blob. The surface map, the LRU and tile id counters and the stored total
 * mirror the file in memory and are rebuilt from it by Open.
 */
#include "SurfaceCache/SurfaceCacheL2SQLite.h"

#include "SurfaceCache/Log.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>
#include <Poco/MemoryStream.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#define L2_LOG(prio, ...)                                                                                    \
  VELMORA_LOG(L2Logger(), Poco::Message::PRIO_##prio, "SurfaceCache/SurfaceCacheL2SQLite", __VA_ARGS__)

namespace surface_cache {

// The values index both kStatements and m_statements, so an entry added here needs its SQL at the
// same place there, and kStatementCount must stay last.
enum SurfaceCacheL2SQLite::StatementId : int {
  kBegin,
  kCommit,
  kSelectSurfaces,
  kInsertSurface,
  kDeleteSurface,
  kSelectMeta,
  kUpdateMeta,
  kLookupTileId,
  kInsertIndex,
  kUpdateLru,
  kUpdateLruSize,
  kMaxLru,
  kSelectLru,
  kDeleteIndexRow,
  kDeleteIndexOfSurface,
  kDeleteBlob,
  kSumSize,
  kSelectBlob,
  kUpdateBlob,
  kInsertBlob,
  kMaxTileId,
  kDeleteBlobsOfSurface,
  kStatementCount
};

namespace {

// One SQL text for each StatementId, in the same order. Query binds by position, so the order of
// the question marks is the order in which callers must chain their values: kUpdateLru takes the
// stamp first and then the tile's key.
const char* const kStatements[] = {
    "BEGIN;",
    "COMMIT;",
    "SELECT * FROM scSurface;",
    "INSERT INTO scSurface (surface_id, name, level, tileEdgeSize, bytesPerElem, defaultElem, codecFourCC) "
    "VALUES(?, ?, ?, ?, ?, ?, ?);",
    "DELETE FROM scSurface WHERE surface_id=?;",
    "SELECT * FROM scUserMetaData;",
    "UPDATE scUserMetaData SET metadata=?;",
    "SELECT tileId FROM scTileIndex WHERE surfaceId=? AND x=? AND y=?;",
    "INSERT INTO scTileIndex (surfaceId, x, y, tileId, lru, size) VALUES(?,?,?,?,?,?);",
    "UPDATE scTileIndex SET lru=? WHERE surfaceId=? AND x=? AND y=?;",
    "UPDATE scTileIndex SET lru=?, size=? WHERE surfaceId=? AND x=? AND y=?;",
    "SELECT MAX(lru) FROM scTileIndex; ",
    "SELECT surfaceId, x, y, tileId, lru, size FROM scTileIndex ORDER BY lru ASC; ",
    "DELETE FROM scTileIndex WHERE surfaceId=? AND x=? AND y=?;",
    "DELETE FROM scTileIndex WHERE surfaceId=?; ",
    "DELETE FROM scTileBlob WHERE tileId=?;",
    "SELECT SUM(size) FROM scTileIndex ",
    "SELECT * FROM scTileBlob WHERE tileId=?;",
    "UPDATE scTileBlob SET tile=? WHERE tileId=?;",
    "INSERT INTO scTileBlob (tileId, tile) VALUES(?,?);",
    // The last tile id in use: that of a blob, or of an index row whose blob is gone, so that no
    // new tile takes an id an index row still names.
    "SELECT MAX(IFNULL((SELECT MAX(tileId) FROM scTileBlob), 0), IFNULL((SELECT MAX(tileId) FROM "
    "scTileIndex), 0));",
    "DELETE FROM scTileBlob WHERE EXISTS   (SELECT *    FROM scTileIndex    WHERE scTileIndex.tileId = "
    "scTileBlob.tileId      AND scTileIndex.surfaceId = ?); ",
};
// 22 is the value of kStatementCount. This catches a text added or dropped, but two texts in
// swapped places would pass.
static_assert(std::size(kStatements) == 22);

// Run in this order by CreateTables, which relies on index 1 being the meta data table. Rows
// fetched with SELECT * are read by column number, so the column order matters too. No index is
// unique: duplicate rows are possible as far as SQLite is concerned, and the readers check for
// them.
const char* const kTables[] = {
    "CREATE TABLE scSurface  (surface_id int, name varchar(256), level int, tileEdgeSize int, bytesPerElem "
    "int, "
    "defaultElem blob, codecFourCC int);",
    "CREATE TABLE scUserMetaData (metadata blob);",
    "CREATE TABLE scTileIndex  (surfaceId int, x int, y int, tileId int, lru int, size bigint);",
    "CREATE INDEX tileIdx ON scTileIndex (surfaceId ASC, x ASC, y ASC); ",
    "CREATE INDEX lruIdx ON scTileIndex (lru ASC); ",
    "CREATE TABLE scTileBlob  (tileId int, tile blob); ",
    "CREATE INDEX blobIdx ON scTileBlob (tileId ASC); ",
};

} // namespace

// One use of a prepared statement: binds in order, steps, then resets and clears the bindings.
// It has succeeded only if every one of these did.
class SurfaceCacheL2SQLite::Query {
public:
  // A null statement starts the query as failed, so the binds and steps that follow do nothing and
  // Run returns false.
  explicit Query(sqlite3_stmt* statement) : m_statement(statement) { m_ok = statement != nullptr; }
  // Resets the shared prepared statement on early returns and exceptions too, so that its next
  // user finds it ready. The result is dropped here; callers who need it call Finish themselves.
  ~Query() { Finish(); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Int(std::int32_t value)
  {
    // SQLite numbers parameters from 1, hence the increment before use. After a failed bind the
    // later ones are skipped and the failure sticks in m_ok.
    return Bound(m_ok ? sqlite3_bind_int(m_statement, ++m_index, value) : SQLITE_OK);
  }
  Query& Int64(std::int64_t value)
  {
    return Bound(m_ok ? sqlite3_bind_int64(m_statement, ++m_index, value) : SQLITE_OK);
  }
  Query& Text(const std::string& text)
  {
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the string must
    // live until the statement has been stepped and finished.
    return Bound(m_ok
                     ? sqlite3_bind_text(m_statement, ++m_index, text.data(), int(text.size()), SQLITE_STATIC)
                     : SQLITE_OK);
  }
  Query& Blob(const void* data, std::size_t size)
  {
    if (!m_ok)
      return *this;
    // An empty vector or string may give a null pointer, which SQLite would bind as NULL; a
    // zeroblob of length 0 stores an empty blob instead.
    if (size == 0)
      return Bound(sqlite3_bind_zeroblob(m_statement, ++m_index, 0));
    return Bound(sqlite3_bind_blob64(m_statement, ++m_index, data, size, SQLITE_STATIC));
  }

  // The result of one step; a failed bind steps nothing and gives SQLITE_ERROR.
  int Step()
  {
    if (!m_ok)
      return SQLITE_ERROR;
    int result = sqlite3_step(m_statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
      m_ok = false;
    return result;
  }
  // Steps a modifying statement to its end.
  bool Run()
  {
    // A returned row counts as a failure, so this suits only statements that yield none.
    if (Step() != SQLITE_DONE)
      m_ok = false;
    return Finish();
  }
  bool Finish()
  {
    // Runs once; later calls, the destructor's among them, just return the result already found.
    if (m_statement && !m_finished) {
      m_finished = true;
      // sqlite3_reset repeats the error of a failed step. Clearing the bindings also drops the
      // pointers bound as SQLITE_STATIC before the caller's data goes away.
      bool reset = sqlite3_reset(m_statement) == SQLITE_OK;
      bool cleared = sqlite3_clear_bindings(m_statement) == SQLITE_OK;
      m_ok = m_ok && reset && cleared;
    }
    return m_ok;
  }
  sqlite3_stmt* Statement() const { return m_statement; }

private:
  Query& Bound(int result)
  {
    if (result != SQLITE_OK)
      m_ok = false;
    return *this;
  }

  sqlite3_stmt* m_statement;
  int m_index = 0;
  bool m_ok = true;
  bool m_finished = false;
};

SurfaceCacheL2SQLite::SurfaceCacheL2SQLite(Notify& notify) : m_notify(notify), m_codecs(RegisteredCodecs()) {}

SurfaceCacheL2SQLite::~SurfaceCacheL2SQLite()
{
  // Close does not commit, so whatever was written since the last Commit is lost here.
  Close();
}

bool SurfaceCacheL2SQLite::Execute(const char* sql)
{
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs work inside a savepoint nested in the open transaction, so a failure undoes only what work
// did and keeps the earlier uncommitted writes. The name is pasted into the SQL and must be a
// plain identifier.
bool SurfaceCacheL2SQLite::AllOrNone(const char* savepoint, const std::function<bool()>& work)
{
  const std::string name(savepoint);
  if (!Execute(("SAVEPOINT " + name + ";").c_str())) {
    L2_LOG(ERROR, "failed to take savepoint %s", name);
    return false;
  }
  const bool done = work();
  if (!done)
    Execute(("ROLLBACK TO " + name + ";").c_str());
  // Needed on both paths: ROLLBACK TO undoes the changes but leaves the savepoint on the stack.
  // Releasing it inside the outer transaction commits nothing to the file.
  Execute(("RELEASE " + name + ";").c_str());
  return done;
}

SurfaceCacheL2::Codec* SurfaceCacheL2SQLite::FindCodec(std::uint32_t fourcc) const
{
  for (Codec* codec : m_codecs)
    if (codec->GetFourCC() == fourcc)
      return codec;
  return nullptr;
}

namespace {

// The meta data blob: create parameter, start tag, the owner's part, end tag. Returns what the
// owner's writer returned.
bool BuildMetaData(std::int32_t createParameter, SurfaceCacheL2::Notify& notify, std::string& blob)
{
  std::ostringstream out;
  // Numbers are stored in the machine's own byte order, and ReadUserMetaData reads them the same
  // way, so both must change together.
  Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
  writer << createParameter << SurfaceCacheL2SQLite::kMetaStartTag;
  bool written = notify.WriteUserMetaData(writer);
  writer << SurfaceCacheL2SQLite::kMetaEndTag;
  writer.flush();
  blob = out.str();
  return written;
}

// Whether the cache file may be deleted for a new one: there is none, SQLite says it is not a
// database or is corrupt, or it reads and writes it (a cache of another version or shape). One
// that is busy or locked (another program has it open), read-only or cannot be opened is kept,
// with SQLite's reason.
bool MayReplace(const std::string& file, std::string& reason)
{
  std::error_code error;
  // When the existence check itself fails, the answer is no, since the file may well be there.
  if (!std::filesystem::exists(file, error))
    return !error;
  sqlite3* db = nullptr;
  // Opened without SQLITE_OPEN_CREATE, so the check never makes a file. Opening alone may not read
  // the file; the query on sqlite_master forces SQLite to look at its contents.
  int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (code == SQLITE_OK)
    code = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  // SQLite may open a file read-only when it lacks write permission and still report success, so
  // this is asked separately.
  if (code == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1)
    code = SQLITE_READONLY;
  // The message belongs to the handle and has to be copied before the close.
  reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  sqlite3_close(db);
  // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and
  // 267 & 0xFF gives 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return code == SQLITE_OK || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

// Replaces any cache at the path that MayReplace gives up, then builds an empty one. Each step
// runs only if those before it succeeded, and a failure closes the database again and leaves the
// store not open.
bool SurfaceCacheL2SQLite::Create(const std::string& path, std::int32_t createParameter)
{
  if (m_open) {
    L2_LOG(ERROR, "cache already open");
    return false;
  }
  std::string reason;
  if (!MayReplace(path + ".db", reason)) {
    L2_LOG(ERROR, "the surface cache file is in use or cannot be written and is kept: %s", reason);
    return false;
  }
  L2_LOG(NOTICE, "creating surface cache");
  std::error_code ignored;
  // The side files must go with the database: SQLite could take a leftover journal or write-ahead
  // log for the new file's own and replay it.
  std::vector<std::string> stale = {".db", ".db-journal"};
  if (m_wal)
    stale.insert(stale.end(), {".db-wal", ".db-shm"});
  for (const auto& extension : stale)
    std::filesystem::remove(path + extension, ignored);

  m_createParameter = createParameter;
  bool ok = true;
  if (sqlite3_open((path + ".db").c_str(), &m_db) != SQLITE_OK) {
    L2_LOG(ERROR, "failed to create database");
    ok = false;
  }
  if (ok && !Execute(("PRAGMA user_version = " + std::to_string(kUserVersion) + "; ").c_str())) {
    L2_LOG(ERROR, "failed to set user_version");
    ok = false;
  }
  if (ok && !CreateTables()) {
    L2_LOG(ERROR, "unable to create one or more SQL table/s");
    ok = false;
  }
  if (ok && !PrepareStatements()) {
    L2_LOG(ERROR, "failed to prepare (sqlite3_prepare_v2) one or more SQL statements");
    ok = false;
  }
  // The tables and the meta data row were made before this transaction, each committed on its own,
  // so they are in the file even if Commit is never called.
  if (ok && !Query(m_statements[kBegin]).Run()) {
    L2_LOG(ERROR, "failed to begin transaction");
    ok = false;
  }
  if (!ok) {
    L2_LOG(ERROR, "failed to create surface cache L2");
    CloseDatabase();
    m_createParameter = 0;
    return false;
  }
  m_path = path;
  m_lastLru = m_lastTileId = 0;
  m_storedTotal = 0;
  m_open = true;
  return true;
}

bool SurfaceCacheL2SQLite::CreateTables()
{
  // Comes before the first BEGIN because SQLite cannot switch to write-ahead logging inside a
  // transaction.
  if (m_wal && !(Execute("PRAGMA journal_mode=WAL; ") && Execute("PRAGMA locking_mode=EXCLUSIVE; ")))
    return false;
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    if (!Execute(kTables[i]))
      return false;
    // Index 1 has just created the meta data table. Its single row is inserted now because Commit
    // only updates it, and Open fails when there is no row.
    if (i == 1) {
      sqlite3_stmt* insert = nullptr;
      if (sqlite3_prepare_v2(m_db, "INSERT INTO scUserMetaData (metadata)  VALUES(?);", -1, &insert,
                             nullptr) != SQLITE_OK)
        return false;
      std::string blob;
      BuildMetaData(m_createParameter, m_notify, blob);
      bool inserted = Query(insert).Blob(blob.data(), blob.size()).Run();
      sqlite3_finalize(insert);
      if (!inserted)
        return false;
    }
  }
  return true;
}

bool SurfaceCacheL2SQLite::PrepareStatements()
{
  // Filled with nulls first, so that after a failure part way CloseDatabase can finalize every
  // entry; finalizing null does nothing.
  m_statements.assign(kStatementCount, nullptr);
  for (int i = 0; i < kStatementCount; ++i)
    if (sqlite3_prepare_v2(m_db, kStatements[i], -1, &m_statements[i], nullptr) != SQLITE_OK)
      return false;
  return true;
}

// Reads a one-value query. MAX or SUM over an empty table gives NULL, which SQLite converts to 0,
// so an empty cache yields 0 and true. On an error the value is 0 as well and only the result
// tells them apart.
bool SurfaceCacheL2SQLite::QueryInt64(StatementId id, std::int64_t& value)
{
  Query query(m_statements[id]);
  int result = query.Step();
  value = result == SQLITE_ROW ? sqlite3_column_int64(query.Statement(), 0) : 0;
  return query.Finish() && (result == SQLITE_ROW || result == SQLITE_DONE);
}

bool SurfaceCacheL2SQLite::Open(const std::string& path)
{
  if (m_open) {
    L2_LOG(ERROR, "cache already open");
    return false;
  }
  // sqlite3_open does not fail merely because the file is missing: it starts an empty database,
  // which then fails the version check or the preparing of statements, as the tables are not
  // there.
  bool ok = sqlite3_open((path + ".db").c_str(), &m_db) == SQLITE_OK;
  if (!ok)
    L2_LOG(ERROR, "failed to open database");
  if (ok && m_wal)
    ok = Execute("PRAGMA locking_mode=EXCLUSIVE; ");
  if (ok) {
    sqlite3_stmt* pragma = nullptr;
    // -1 stands for a version that could not be read; that case has its own message, so the
    // mismatch message is left out for it.
    int version = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version; ", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW)
      version = sqlite3_column_int(pragma, 0);
    else
      L2_LOG(ERROR, "Failed to get user version");
    sqlite3_finalize(pragma);
    if (version >= 0 && version != kUserVersion)
      L2_LOG(ERROR, "user_version mismatch - current version: %d, database version: %d", kUserVersion,
             version);
    ok = version == kUserVersion;
  }
  if (ok && !PrepareStatements()) {
    L2_LOG(ERROR, "failed to prepare (sqlite3_prepare_v2) one or more SQL statements");
    ok = false;
  }
  // The owner's reader is called from here while m_open is still false, so calls such as
  // GetSurfaces or CreateSurface made from that callback return false.
  ok = ok && LoadSurfaces() && ReadUserMetaData();
  std::int64_t lastLru = 0, lastTileId = 0;
  // The counters go on from the highest values in the file, so new stamps sort after all old ones
  // and new tile ids are unused.
  ok = ok && QueryInt64(kMaxLru, lastLru) && QueryInt64(kMaxTileId, lastTileId) &&
       QueryInt64(kSumSize, m_storedTotal);
  ok = ok && Query(m_statements[kBegin]).Run();
  if (!ok) {
    // LoadSurfaces may have filled part of the map before the failure, so the map is emptied along
    // with the rest.
    CloseDatabase();
    m_surfaces.clear();
    m_createParameter = 0;
    m_storedTotal = 0;
    return false;
  }
  m_lastLru = lastLru;
  m_lastTileId = lastTileId;
  m_path = path;
  m_open = true;
  return true;
}

// Adds the stored surfaces to m_surfaces without emptying it first; callers start with an empty
// map or clear it. One bad row fails the whole load.
bool SurfaceCacheL2SQLite::LoadSurfaces()
{
  Query query(m_statements[kSelectSurfaces]);
  sqlite3_stmt* row = query.Statement();
  int result;
  while ((result = query.Step()) == SQLITE_ROW) {
    SurfaceInfo info;
    info.surface_id = sqlite3_column_int(row, 0);
    if (auto* text = sqlite3_column_text(row, 1))
      info.name.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(row, 1));
    info.level = sqlite3_column_int(row, 2);
    info.tileEdgeSize = sqlite3_column_int(row, 3);
    info.bytesPerElem = sqlite3_column_int(row, 4);
    auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(row, 5));
    // An empty or NULL blob gives a null pointer and length 0, hence an empty vector, which the
    // size check below refuses.
    info.defaultElem.assign(blob, blob + sqlite3_column_bytes(row, 5));
    // Read as 64 bits because a code above 2147483647 does not fit a signed 32-bit integer;
    // CreateSurface binds it with Int64 for the same reason.
    info.codecFourCC = static_cast<std::uint32_t>(sqlite3_column_int64(row, 6));
    if (info.codecFourCC != 0) {
      info.codec = FindCodec(info.codecFourCC);
      if (!info.codec) {
        L2_LOG(ERROR, "surface id %d references non-existing codec fourcc %u", info.surface_id,
               info.codecFourCC);
        return false;
      }
    }
    // Cells are filled from the default element: a surface without whole elements has none.
    if (info.bytesPerElem <= 0 || info.defaultElem.size() != std::size_t(info.bytesPerElem)) {
      L2_LOG(ERROR, "bytes per element mismatch");
      return false;
    }
    m_surfaces[info.surface_id] = std::move(info);
  }
  if (result != SQLITE_DONE || !query.Finish()) {
    L2_LOG(ERROR, "failed reading surface info");
    return false;
  }
  return true;
}

// Reads back the block BuildMetaData wrote. The end tag is checked after the owner's part, so an
// owner that reads a different number of bytes than it wrote is normally noticed here.
bool SurfaceCacheL2SQLite::ReadUserMetaData()
{
  Query query(m_statements[kSelectMeta]);
  if (query.Step() != SQLITE_ROW)
    return false;
  // The bytes belong to the statement's current row and are gone once it is reset, so Finish has
  // to wait until the owner has read its part.
  auto* blob = static_cast<const char*>(sqlite3_column_blob(query.Statement(), 0));
  Poco::MemoryInputStream in(blob ? blob : "", blob ? sqlite3_column_bytes(query.Statement(), 0) : 0);
  Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
  std::int32_t createParameter = 0;
  std::uint32_t tag = 0;
  reader >> createParameter >> tag;
  bool ok = reader.good();
  if (ok)
    m_createParameter = createParameter;
  if (ok && tag == kMetaStartTag) {
    ok = m_notify.ReadUserMetaData(reader);
    reader >> tag;
  }
  if (!ok || !reader.good() || tag != kMetaEndTag) {
    L2_LOG(ERROR, "error reading user meta data");
    return false;
  }
  return query.Finish();
}

// Statements are finalized first, since sqlite3_close refuses to close a connection that still has
// some. Closing rolls back the open transaction. The handle is closed after a failed open as well,
// because SQLite usually hands one out even then.
void SurfaceCacheL2SQLite::CloseDatabase()
{
  for (sqlite3_stmt* statement : m_statements)
    sqlite3_finalize(statement);
  m_statements.clear();
  if (m_db)
    sqlite3_close(m_db);
  m_db = nullptr;
}

// Also works when nothing is open, which the destructor relies on.
bool SurfaceCacheL2SQLite::Close()
{
  m_surfaces.clear();
  m_path.clear();
  m_createParameter = 0;
  m_open = false;
  m_lastLru = m_lastTileId = 0;
  m_storedTotal = 0;
  m_uncommitted.clear();
  CloseDatabase();
  return true;
}

// Appends to the caller's vector without clearing it. The pointers lead into m_surfaces and stay
// owned by the store: deleting the surface, closing, or a commit that was rolled back ends their
// life.
bool SurfaceCacheL2SQLite::GetSurfaces(std::vector<SurfaceInfo*>& surfaces)
{
  if (!m_open)
    return false;
  for (auto& [id, info] : m_surfaces)
    surfaces.push_back(&info);
  return true;
}

// Checks everything before touching the database, and enters the surface in the map only once its
// row is in, so that map and table agree. The positive element size enforced here is what
// FillWithDefaultElement divides by.
bool SurfaceCacheL2SQLite::CreateSurface(const SurfaceInfo& info)
{
  if (!m_open)
    return false;
  if (m_surfaces.count(info.surface_id)) {
    L2_LOG(ERROR, "CreateSurface : duplicate surface");
    return false;
  }
  Codec* codec = nullptr;
  if (info.codecFourCC != 0 && !(codec = FindCodec(info.codecFourCC))) {
    L2_LOG(ERROR, "CreateSurface : surface id %d references non-existing codec fourcc %u", info.surface_id,
           info.codecFourCC);
    return false;
  }
  if (info.bytesPerElem <= 0 || info.defaultElem.size() != std::size_t(info.bytesPerElem)) {
    L2_LOG(ERROR, "bytes per element mismatch");
    return false;
  }
  bool inserted = Query(m_statements[kInsertSurface])
                      .Int(info.surface_id)
                      .Text(info.name)
                      .Int(info.level)
                      .Int(info.tileEdgeSize)
                      .Int(info.bytesPerElem)
                      .Blob(info.defaultElem.data(), info.defaultElem.size())
                      .Int64(info.codecFourCC)
                      .Run();
  if (!inserted) {
    L2_LOG(ERROR, "new surface row insertion failed");
    return false;
  }
  SurfaceInfo& stored = m_surfaces[info.surface_id] = info;
  // The registered codec found by FourCC replaces whatever pointer the caller's info carried.
  stored.codec = codec;
  return true;
}

bool SurfaceCacheL2SQLite::DeleteSurface(std::int32_t surfaceId)
{
  if (!m_open || !m_surfaces.count(surfaceId)) {
    L2_LOG(ERROR, "unknown surface");
    return false;
  }
  // The surface row, its blobs and its index rows go together or not at all: a delete refused part
  // way undoes the others, else the next commit would store a surface without its cells, or cells
  // that a surface given the id later reads as its own.
  const bool ok = AllOrNone("deleteSurface", [&] {
    // The blobs must go before the index rows, because the blob delete finds the surface's tiles
    // through the index. The stored total is not lowered here; Commit sums it anew.
    return Query(m_statements[kDeleteSurface]).Int(surfaceId).Run() &&
           Query(m_statements[kDeleteBlobsOfSurface]).Int(surfaceId).Run() &&
           Query(m_statements[kDeleteIndexOfSurface]).Int(surfaceId).Run();
  });
  if (!ok) {
    L2_LOG(ERROR, "surface row deletion failed.");
    return false;
  }
  m_surfaces.erase(surfaceId);
  return true;
}

// Returns SQLITE_DONE for no row or exactly one, with found telling which. A second row for the
// same key makes it return SQLITE_ROW, which both callers treat as a failure.
int SurfaceCacheL2SQLite::LookupTileId(std::int32_t surfaceId, std::int32_t x, std::int32_t y,
                                       std::int64_t& tileId, bool& found)
{
  Query lookup(m_statements[kLookupTileId]);
  lookup.Int(surfaceId).Int(x).Int(y);
  int result = lookup.Step();
  if (result == SQLITE_ROW) {
    tileId = sqlite3_column_int64(lookup.Statement(), 0);
    found = true;
    result = lookup.Step();
  }
  // A bind or reset that failed must not pass as a finished search.
  if (!lookup.Finish() && result == SQLITE_DONE)
    result = SQLITE_ERROR;
  return result;
}

// Copies up to 256 elements singly, then repeats that block. With size 1202 and 4-byte elements,
// count is 300: 256 are seeded, one run copies the other 44, and the last 2 bytes stay untouched.
// A negative size writes nothing.
void SurfaceCacheL2SQLite::FillWithDefaultElement(std::int32_t size, const SurfaceInfo& surface,
                                                  unsigned char* buffer)
{
  const std::size_t element = std::size_t(surface.bytesPerElem);
  const std::size_t count = std::size_t(std::max(size, 0)) / element;
  const std::size_t seeded = std::min<std::size_t>(count, 256);
  for (std::size_t i = 0; i < seeded; ++i)
    std::memcpy(buffer + i * element, surface.defaultElem.data(), element);
  for (std::size_t done = seeded; done < count;) {
    std::size_t run = std::min<std::size_t>(count - done, 256);
    std::memcpy(buffer + done * element, buffer, run * element);
    done += run;
  }
}

// A tile of a known surface without an index row is no error: the buffer gets the default element
// and the result is true. If there is a row but the tile cannot be restored from it, the buffer is
// filled the same way, the owner gets TileChanged and the result is false. For an unknown surface
// the buffer is left alone.
bool SurfaceCacheL2SQLite::ReadTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y,
                                    unsigned char* buffer, std::int32_t size)
{
  auto surface = m_surfaces.find(surfaceId);
  bool failed = !m_open || surface == m_surfaces.end() || size < 0;
  bool loaded = false;
  if (!failed) {
    // Codecs may throw. The Query objects reset their statements while the stack unwinds, so the
    // next call can use them.
    try {
      std::int64_t tileId = 0;
      bool found = false;
      int result = LookupTileId(surfaceId, x, y, tileId, found);
      if (result != SQLITE_DONE)
        throw std::runtime_error(
            Poco::format("Tile id index lookup failed.  Duplicate?  result: %d", result));
      if (found) {
        // The result is not checked: a stamp that stays old affects only the order of eviction,
        // not the tile's data.
        Query(m_statements[kUpdateLru]).Int64(++m_lastLru).Int(surfaceId).Int(x).Int(y).Run();
        Query blob(m_statements[kSelectBlob]);
        blob.Int64(tileId);
        int result = blob.Step();
        if (result == SQLITE_ROW) {
          // The pointer is valid only until the statement is stepped again, so decoding or copying
          // comes before the second Step.
          auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(blob.Statement(), 1));
          std::size_t length = std::size_t(sqlite3_column_bytes(blob.Statement(), 1));
          if (Codec* codec = surface->second.codec) {
            loaded = codec->Decode(bytes, length, buffer, std::size_t(size));
          } else {
            // A blob of another length than the tile is not this tile.
            loaded = length == std::size_t(size);
            if (loaded && length)
              std::memcpy(buffer, bytes, length);
          }
          // The next step must report SQLITE_DONE; another row would mean two blobs under one tile
          // id.
          result = blob.Step();
        }
        if (result != SQLITE_DONE || !blob.Finish())
          throw std::runtime_error(Poco::format("Tile data lookup failed.  Duplicate?  result: %d", result));
        // An index row without its blob, or a blob that does not restore the tile.
        failed = !loaded;
      }
    } catch (const std::runtime_error& error) {
      L2_LOG(ERROR, "%s - %d,%d,%d", std::string(error.what()), surfaceId, x, y);
      failed = true;
    } catch (...) {
      L2_LOG(ERROR, "Unidentifed exception - %d,%d,%d", surfaceId, x, y);
      failed = true;
    }
  }
  // Filling with the default also overwrites what a failed decode may have left in the buffer.
  if (!loaded) {
    if (failed)
      m_notify.TileChanged(surfaceId, x, y);
    if (surface != m_surfaces.end())
      FillWithDefaultElement(size, surface->second, buffer);
  }
  if (failed)
    L2_LOG(ERROR, "failed to read tile");
  return !failed;
}

// Stores the tile in the open transaction, encoded if the surface has a codec. An exception from
// the codec passes on to the caller, before any row has changed.
bool SurfaceCacheL2SQLite::WriteTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y,
                                     const unsigned char* data, std::int32_t size)
{
  auto surface = m_surfaces.find(surfaceId);
  if (!m_open || surface == m_surfaces.end() || size < 0) {
    L2_LOG(ERROR, "failed to write tile");
    return false;
  }
  const unsigned char* stored = data;
  std::size_t storedSize = std::size_t(size);
  std::unique_ptr<unsigned char[]> encoded;
  bool ok = true;
  if (Codec* codec = surface->second.codec) {
    std::size_t encodedSize = 0;
    ok = codec->Encode(data, storedSize, encoded, encodedSize);
    stored = encoded.get();
    storedSize = encodedSize;
  }
  std::int64_t tileId = 0;
  bool found = false;
  ok = ok && LookupTileId(surfaceId, x, y, tileId, found) == SQLITE_DONE;
  if (ok && !found) {
    // The counter moves on even if the inserts fail, so an id is not handed out twice while the
    // store is open.
    tileId = ++m_lastTileId;
    ok = Query(m_statements[kInsertIndex])
             .Int(surfaceId)
             .Int(x)
             .Int(y)
             .Int64(tileId)
             .Int64(++m_lastLru)
             .Int64(std::int64_t(storedSize))
             .Run() &&
         Query(m_statements[kInsertBlob]).Int64(tileId).Blob(stored, storedSize).Run();
  } else if (ok) {
    ok = Query(m_statements[kUpdateLruSize])
             .Int64(++m_lastLru)
             .Int64(std::int64_t(storedSize))
             .Int(surfaceId)
             .Int(x)
             .Int(y)
             .Run() &&
         Query(m_statements[kUpdateBlob]).Blob(stored, storedSize).Int64(tileId).Run();
    // An index row whose blob is gone (its insert failed after the row went in) changes no blob
    // row: the tile's bytes are stored as a new one, else the write would store nothing.
    if (ok && sqlite3_changes(m_db) == 0)
      ok = Query(m_statements[kInsertBlob]).Int64(tileId).Blob(stored, storedSize).Run();
  }
  if (!ok) {
    L2_LOG(ERROR, "failed to write tile");
    return false;
  }
  m_uncommitted.emplace(surfaceId, x, y);
  // Each write adds its full size, even over an existing tile: a 100-byte tile rewritten as 80
  // bytes adds 180 in all, while the index sums to 80. Commit brings the total back to the index's
  // sum.
  m_storedTotal += std::int64_t(storedSize);
  m_notify.SetSequence(m_storedTotal);
  return true;
}

// Drops the oldest tiles until the index's sizes sum to at most limit bytes. With sizes 40, 30 and
// 50, oldest first, and a limit of 60, the total falls from 120 to 80 to 50, so two tiles go. The
// deletes reach the file with the next Commit.
bool SurfaceCacheL2SQLite::EvictLRU(std::int64_t limit)
{
  L2_LOG(NOTICE, "evicting LRU");
  if (!m_open)
    return false;
  std::int64_t total = 0;
  if (!QueryInt64(kSumSize, total))
    return false;
  if (total <= limit)
    return true;
  struct Victim {
    std::int32_t surfaceId, x, y;
    std::int64_t tileId;
  };
  // Victims are gathered first, so the scan of the index is finished before rows are deleted from
  // the same table.
  std::vector<Victim> victims;
  {
    Query scan(m_statements[kSelectLru]);
    sqlite3_stmt* row = scan.Statement();
    int result;
    while ((result = scan.Step()) == SQLITE_ROW) {
      victims.push_back({sqlite3_column_int(row, 0), sqlite3_column_int(row, 1), sqlite3_column_int(row, 2),
                         sqlite3_column_int64(row, 3)});
      total -= sqlite3_column_int64(row, 5);
      if (total <= limit)
        break;
    }
    // SQLITE_ROW is fine here: it is what the early break leaves behind.
    if ((result != SQLITE_ROW && result != SQLITE_DONE) || !scan.Finish()) {
      L2_LOG(ERROR, "failed lru search for evict");
      return false;
    }
  }
  // The victims' index rows and blobs go together or not at all: a delete refused part way undoes
  // the others, else the next commit would store tiles without index rows that no one was told of.
  const bool deleted = AllOrNone("evict", [&] {
    for (const Victim& victim : victims)
      if (!Query(m_statements[kDeleteIndexRow]).Int(victim.surfaceId).Int(victim.x).Int(victim.y).Run())
        return false;
    for (const Victim& victim : victims)
      if (!Query(m_statements[kDeleteBlob]).Int64(victim.tileId).Run())
        return false;
    return true;
  });
  if (!deleted) {
    L2_LOG(ERROR, "the eviction failed and was undone: %s", std::string(sqlite3_errmsg(m_db)));
    return false;
  }
  // The owner hears of the tiles only after the deletes have succeeded as a group.
  for (const Victim& victim : victims)
    m_notify.TileChanged(victim.surfaceId, victim.x, victim.y);
  return true;
}

bool SurfaceCacheL2SQLite::Commit()
{
  L2_LOG(NOTICE, "sqlite commit");
  if (!m_open)
    return false;
  std::string blob;
  // Built before the database is touched: if the owner's writer refuses, the transaction stays
  // open with its writes still pending.
  if (!BuildMetaData(m_createParameter, m_notify, blob)) {
    L2_LOG(ERROR, "failed to writer user meta data");
    return false;
  }
  // The meta data goes into the same transaction as the tiles, so the two reach the file together.
  bool committed = Query(m_statements[kUpdateMeta]).Blob(blob.data(), blob.size()).Run() &&
                   Query(m_statements[kCommit]).Run();
  // Autocommit is on only when no transaction is open, so after a failure it shows that SQLite has
  // rolled back rather than merely refused the commit.
  if (!committed && sqlite3_get_autocommit(m_db)) {
    // SQLite undid the transaction (a full disk, an I/O error): what it wrote since the last
    // commit is gone. The surfaces and the stored total are read back from the file, the owner
    // is told of each tile lost, and a new transaction takes the next writes.
    L2_LOG(ERROR, "commit failed and was rolled back: %s", std::string(sqlite3_errmsg(m_db)));
    m_surfaces.clear();
    if (!LoadSurfaces() || !QueryInt64(kSumSize, m_storedTotal) || !Query(m_statements[kBegin]).Run())
      L2_LOG(ERROR, "failed to go on after the rolled back commit");
    m_notify.SetSequence(m_storedTotal);
    // Moved out before the callbacks, so that an owner writing tiles from TileChanged adds to a
    // fresh record and not to the one being walked. The clear is there because a moved-from
    // container has no specified contents.
    const auto lost = std::move(m_uncommitted);
    m_uncommitted.clear();
    for (const auto& [surfaceId, x, y] : lost)
      m_notify.TileChanged(surfaceId, x, y);
    return false;
  }
  // The transaction is still open, as when the file is busy: the writes and m_uncommitted are
  // kept, and a later Commit can try again.
  if (!committed)
    return false;
  m_uncommitted.clear();
  // False here can also follow a commit that did reach the file, when the total could not be read
  // or the next transaction could not begin.
  return QueryInt64(kSumSize, m_storedTotal) && Query(m_statements[kBegin]).Run();
}

} // namespace surface_cache
