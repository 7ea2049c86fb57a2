// A PostgreSQL server of a test program's own: a fresh cluster in a private temporary folder,
// reached only through the socket in that folder (no TCP listener), so test programs that ctest
// runs side by side never meet. Binaries come from `pg_config --bindir` (they are off the search
// path). As root the folder is handed to the "postgres" account and initdb/pg_ctl run through
// runuser, since initdb refuses root; the cluster's superuser is the test's own login, which logs
// in by peer. The cluster is stopped (fast) and its folder removed by Stop and the destructor;
// a watchdog does the same when the test program dies without either (a crash, a kill).
//
// A benchmark keeps its cluster instead (StartKept): in a folder it names, built on the first
// start, started again as it stands on later ones, and only stopped, never removed, at the end.
//
// One cluster per test program, as a GoogleTest environment, and a database per test made from
// a template:
//   static auto* const env = ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);
//   ... testsupport::PostgresEnvironment::Cluster().CreateDatabase("t1");
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class PsqlSession;

class PostgresCluster {
public:
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // Makes the folder, runs initdb and starts the server. False with the reason (the server's log
  // included when the start failed) in `error`.
  bool Start(std::string& error);
  // Starts the cluster kept in `folder` (made, with initdb, when it holds none yet); Stop, the
  // destructor and the watchdog then stop the server and leave the folder with its databases.
  // The folder's socket path must stay under 108 bytes, and as root every folder on the way
  // must be open to others (the server runs as "postgres"). False with the reason in `error`.
  bool StartKept(const std::filesystem::path& folder, std::string& error);
  // pg_ctl stop -m fast -w, then the folder is removed (a kept one stays). Safe to call twice.
  void Stop();

  bool Running() const { return m_running; }
  // The folder holding the socket: what "Server=" names.
  const std::filesystem::path& Folder() const { return m_folder; }
  // The login the tests use (the cluster's superuser, by peer).
  const std::string& Login() const { return m_login; }
  // The server's process id while it runs (from postmaster.pid), else -1.
  int ServerPid() const { return m_serverPid; }

  // Runs SQL through psql on a database as `psql -f` would; false with psql's output in
  // `output` on failure. The psql of the last databases used is kept running for the next
  // statements (a statement naming a database runs with no other session open, since creating
  // from a template, dropping or closing a database needs that).
  bool Sql(const std::string& database, const std::string& sql, std::string* output = nullptr) const;
  // CREATE DATABASE name [TEMPLATE templateName].
  bool CreateDatabase(const std::string& name, const std::string& templateName = "template1") const;
  // A database name for the running test, unique within this program ("t_<suite>_<test>_<n>").
  static std::string DatabaseNameForTest();

  // An ODBC connection string for the Unicode driver on a database (peer login).
  std::string OdbcConnectionString(const std::string& database) const;

private:
  bool Run(const std::vector<std::string>& argv, std::string& output, bool asServerAccount) const;
  bool FindBinaries(std::string& error);
  // initdb (unless the folder already holds a cluster), the access rules and the server's start.
  bool Boot(std::string& error);
  void StartWatchdog();
  // A psql on `database` for one script: a kept one taken out of the list, else a new one; null
  // when psql cannot be started. KeepSession puts it back (the least recently used one ends
  // when too many are kept).
  std::unique_ptr<PsqlSession> TakeSession(const std::string& database) const;
  void KeepSession(std::unique_ptr<PsqlSession> session) const;
  void EndSessions(const std::string& except = {}) const;

  std::filesystem::path m_folder;
  std::filesystem::path m_bin;
  std::string m_login;
  bool m_asRoot = false;
  bool m_kept = false;
  bool m_running = false;
  int m_serverPid = -1;
  int m_watchdogPid = -1;
  int m_watchdogPipe = -1;
  mutable std::mutex m_sessionsLock;
  mutable std::vector<std::unique_ptr<PsqlSession>> m_sessions; // kept, idle; most recently used last
};

// The one cluster of a test program, started before the first test and stopped after the last.
class PostgresEnvironment : public ::testing::Environment {
public:
  void SetUp() override;
  void TearDown() override;
  static PostgresCluster& Cluster();
};

// The database driver's communication logs of this process ("/tmp/psqlodbc_*<pid>.log").
std::vector<std::filesystem::path> DriverLogsOfThisProcess();

} // namespace testsupport
