// What the site-database tests share: the program's one cluster (registered once, whichever test
// source comes first), text helpers, and a fixture that collects the trace hook's calls and
// makes a site database of the test's own.
#pragma once

#include "nimbrel/TarvelloServer.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/TraceComError.h"
#include "platform/db/Ado.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace nimbreltest {

inline ::testing::Environment* const g_clusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

inline testsupport::PostgresCluster& Cluster()
{
  return testsupport::PostgresEnvironment::Cluster();
}

// ASCII text widened (the tests' names and SQL are ASCII).
inline std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}
// UTF-8 to wide text (UTF-32 on this platform), for the non-ASCII names tests store.
std::wstring FromUtf8(const std::string& s);
// For messages: ASCII kept, anything else '?'.
inline std::string Narrow(const std::wstring& s)
{
  std::string out;
  for (wchar_t c : s)
    out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The bytes of a machine file holding one machine of that name, as a site would store it.
std::string MachineFileBytes(const wchar_t* name);

struct TraceCall {
  std::wstring where;
  HRESULT hr;
  std::wstring text;
  std::wstring description;
};

class SiteDbTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The server opened on the cluster (peer login) and on the test's site database.
  void OpenSiteDatabase() { Open(server, *db); }
  // The server opened again on the site database with the connection reading result sets in
  // blocks of `rows` (the block size is read by a connection when it opens).
  void ReopenSiteDatabaseInBlocksOf(std::size_t rows)
  {
    const std::size_t before = platform::db::FetchBlockRows();
    platform::db::SetFetchBlockRows(rows);
    server.CloseServer();
    OpenSiteDatabase();
    platform::db::SetFetchBlockRows(before);
  }
  // Another server opened on another site database; the calls and traces of the opening are
  // dropped.
  void Open(Nimbrel::cTarvelloServer& on, const testsupport::sitedb::SiteDatabase& site);
  std::wstring Folder() const { return Wide(Cluster().Folder().string()); }
  int Traced(const wchar_t* where) const;
  // The calls a query made, read once it has let its result set go: the database shows the call
  // of a procedure whose set is still open (a server cursor's) only when the set closes.
  template <class Query> std::vector<testsupport::sitedb::Call> CallsAfter(std::unique_ptr<Query>& query)
  {
    query.reset();
    return db->Calls();
  }

  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  Nimbrel::cTarvelloServer server;
  std::vector<TraceCall> traces;

private:
  Nimbrel::TraceSink m_previous;
};

} // namespace nimbreltest
