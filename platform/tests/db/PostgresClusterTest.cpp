#include "testsupport/PostgresCluster.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/WaitFor.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Whether a process still runs (an exited one that nobody reaped yet counts as gone).
bool Alive(int pid)
{
  if (pid <= 0 || ::kill(pid, 0) != 0)
    return false;
  const std::string stat = testsupport::ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The one cluster of this program (shared with the data-access tests).
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

TEST(PostgresCluster, ServesOnlyItsPrivateSocketAndEachTestGetsItsOwnDatabase)
{
  auto& cluster = testsupport::PostgresEnvironment::Cluster();
  ASSERT_TRUE(cluster.Running());
  EXPECT_TRUE(std::filesystem::exists(cluster.Folder() / ".s.PGSQL.5432"));
  EXPECT_LT((cluster.Folder() / ".s.PGSQL.5432").string().size(), 108u);
  std::string out;
  ASSERT_TRUE(cluster.Sql("postgres", "SHOW listen_addresses;", &out)) << out;
  EXPECT_NE(out.find("\n \n"), std::string::npos) << "no TCP listener expected, got:\n" << out;

  // A template with a table, and two databases made from it that do not share rows.
  const std::string templ = testsupport::PostgresCluster::DatabaseNameForTest();
  ASSERT_TRUE(cluster.CreateDatabase(templ));
  ASSERT_TRUE(cluster.Sql(templ, "CREATE TABLE marks(v int); INSERT INTO marks VALUES (7);"));
  const std::string a = testsupport::PostgresCluster::DatabaseNameForTest();
  const std::string b = testsupport::PostgresCluster::DatabaseNameForTest();
  ASSERT_NE(a, b);
  ASSERT_TRUE(cluster.CreateDatabase(a, templ));
  ASSERT_TRUE(cluster.CreateDatabase(b, templ));
  ASSERT_TRUE(cluster.Sql(a, "INSERT INTO marks VALUES (8);"));
  ASSERT_TRUE(cluster.Sql(b, "SELECT count(*) AS n FROM marks;", &out));
  EXPECT_NE(out.find(" 1\n"), std::string::npos) << out;
  EXPECT_FALSE(cluster.Sql(a, "SELECT * FROM missing_table;", &out));
}

// Statements run one after another on a kept psql, but each script sees what a fresh psql
// would: nothing of the session a script before it left (settings, temporary tables, an open
// transaction), and a script that fails ends with its error and leaves the next one working.
TEST(PostgresCluster, EachScriptRunsAsOnAFreshSession)
{
  auto& cluster = testsupport::PostgresEnvironment::Cluster();
  const std::string db = testsupport::PostgresCluster::DatabaseNameForTest();
  ASSERT_TRUE(cluster.CreateDatabase(db));
  ASSERT_TRUE(cluster.Sql(db, "CREATE TABLE marks(v int);"));
  ASSERT_TRUE(cluster.Sql(db, "SET search_path TO nowhere; CREATE TEMP TABLE scratch(v int); "
                              "BEGIN; INSERT INTO public.marks VALUES (1);"));
  std::string out;
  ASSERT_TRUE(cluster.Sql(db, "SHOW search_path; CREATE TEMP TABLE scratch(v int); SELECT count(*) FROM marks;", &out))
      << out;
  EXPECT_NE(out.find("\"$user\", public"), std::string::npos) << out;
  EXPECT_NE(out.find("     0\n"), std::string::npos) << "the open transaction was rolled back:\n" << out;

  EXPECT_FALSE(cluster.Sql(db, "INSERT INTO marks VALUES (2); SELECT * FROM missing_table; INSERT INTO marks VALUES (3);", &out));
  EXPECT_NE(out.find("missing_table"), std::string::npos) << out;
  ASSERT_TRUE(cluster.Sql(db, "SELECT string_agg(v::text, ',') FROM marks;", &out)) << out;
  EXPECT_NE(out.find(" 2\n"), std::string::npos) << "stopped at the error, as psql -f:\n" << out;
  EXPECT_EQ(out.find('3'), std::string::npos) << out;
}

// A kept session whose server connection was ended between two scripts (a server-side
// terminate, as an administrator or a test of lost connections does) costs the next script
// nothing: it runs on a new session. Output larger than a socket's buffer comes through whole.
TEST(PostgresCluster, AKeptSessionsLostConnectionAndLongOutputsStayTransparent)
{
  auto& cluster = testsupport::PostgresEnvironment::Cluster();
  const std::string db = testsupport::PostgresCluster::DatabaseNameForTest();
  ASSERT_TRUE(cluster.CreateDatabase(db));
  std::string out;
  ASSERT_TRUE(cluster.Sql(db, "SELECT 1;", &out)) << out;
  ASSERT_TRUE(cluster.Sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db + "';", &out))
      << out;
  ASSERT_TRUE(testsupport::WaitFor([&] {
    return cluster.Sql("postgres", "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + db + "';", &out) &&
           out.find("     0\n") != std::string::npos;
  }, std::chrono::seconds(10))) << out;
  ASSERT_TRUE(cluster.Sql(db, "SELECT 41 + 1 AS answer;", &out)) << out;
  EXPECT_NE(out.find("42"), std::string::npos) << out;

  ASSERT_TRUE(cluster.Sql(db, "SELECT repeat('x', 100) FROM generate_series(1, 5000);", &out));
  EXPECT_NE(out.find("(5000 rows)"), std::string::npos);
  EXPECT_GT(out.size(), 500000u);
}

// A script that began is never run again, even when its connection goes part way (the
// statements before had taken effect); a script with psql commands of its own (output settings
// here) leaves the next script psql's defaults.
TEST(PostgresCluster, ABegunScriptRunsOnceAndPsqlsOwnSettingsDoNotCarryOver)
{
  auto& cluster = testsupport::PostgresEnvironment::Cluster();
  const std::string db = testsupport::PostgresCluster::DatabaseNameForTest();
  ASSERT_TRUE(cluster.CreateDatabase(db));
  ASSERT_TRUE(cluster.Sql(db, "CREATE TABLE marks(v int);"));
  std::string out;
  EXPECT_FALSE(cluster.Sql(db, "INSERT INTO marks VALUES (1); SELECT pg_terminate_backend(pg_backend_pid());", &out));
  ASSERT_TRUE(cluster.Sql(db, "SELECT count(*) FROM marks;", &out)) << out;
  EXPECT_NE(out.find("     1\n"), std::string::npos) << "the insert ran once:\n" << out;

  ASSERT_TRUE(cluster.Sql(db, "  \\pset format unaligned\nSELECT 7 AS n;", &out)) << out;
  EXPECT_EQ(out.find("---"), std::string::npos) << out;
  ASSERT_TRUE(cluster.Sql(db, "SELECT 8 AS n;", &out)) << out;
  EXPECT_NE(out.find("---"), std::string::npos) << "aligned again:\n" << out;
}

// Tests that run statements from several threads at once each get their own, whole result.
TEST(PostgresCluster, StatementsFromSeveralThreadsEachGetTheirOwnResult)
{
  auto& cluster = testsupport::PostgresEnvironment::Cluster();
  const std::string dbs[] = {testsupport::PostgresCluster::DatabaseNameForTest(),
                             testsupport::PostgresCluster::DatabaseNameForTest()};
  // Each database says which it is by a row of its own.
  for (int t = 0; t < 2; ++t) {
    ASSERT_TRUE(cluster.CreateDatabase(dbs[t]));
    ASSERT_TRUE(cluster.Sql(dbs[t], "CREATE TABLE which(t int); INSERT INTO which VALUES (" + std::to_string(t + 500) + ");"));
  }
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        std::string out;
        const int value = 1000 * t + i;
        if (!cluster.Sql(dbs[t % 2], "SELECT " + std::to_string(value) + " AS v, t FROM which;", &out) ||
            out.find(std::to_string(value)) == std::string::npos ||
            out.find(std::to_string(t % 2 + 500)) == std::string::npos)
          ++wrong[t];
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, (std::vector<int>{0, 0, 0, 0}));
}

TEST(PostgresCluster, StopEndsTheServerAndRemovesTheFolder)
{
  testsupport::PostgresCluster own;
  std::string error;
  ASSERT_TRUE(own.Start(error)) << error;
  const std::filesystem::path folder = own.Folder();
  const int pid = own.ServerPid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(Alive(pid));
  EXPECT_NE(folder, testsupport::PostgresEnvironment::Cluster().Folder());
  own.Stop();
  EXPECT_FALSE(own.Running());
  EXPECT_FALSE(Alive(pid)) << "the server of " << folder << " still runs";
  EXPECT_FALSE(std::filesystem::exists(folder));
  own.Stop(); // twice is harmless
}

TEST(PostgresCluster, DestructorStopsARunningServer)
{
  int pid = -1;
  std::filesystem::path folder;
  {
    testsupport::PostgresCluster own;
    std::string error;
    ASSERT_TRUE(own.Start(error)) << error;
    pid = own.ServerPid();
    folder = own.Folder();
  }
  EXPECT_FALSE(Alive(pid));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A folder for a kept cluster beside the program's own cluster (open to the server account as
// that one's is), removed at the end of the test.
class KeptFolder {
public:
  KeptFolder()
      : m_path(testsupport::PostgresEnvironment::Cluster().Folder().parent_path() /
               ("vpg-kept-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++)))
  {
  }
  ~KeptFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& Path() const { return m_path; }

private:
  static inline int s_count = 0;
  std::filesystem::path m_path;
};

TEST(PostgresCluster, AKeptClusterIsOnlyStoppedAndStartsAgainWithItsDatabases)
{
  KeptFolder folder;
  std::string error, out;
  int pid = -1;
  {
    testsupport::PostgresCluster kept;
    ASSERT_TRUE(kept.StartKept(folder.Path(), error)) << error;
    EXPECT_EQ(kept.Folder(), folder.Path());
    ASSERT_TRUE(kept.CreateDatabase("kept"));
    ASSERT_TRUE(kept.Sql("kept", "CREATE TABLE marks(v int); INSERT INTO marks VALUES (41);"));
    pid = kept.ServerPid();
    // A second start on the folder while its server runs is refused and leaves that server be.
    testsupport::PostgresCluster second;
    EXPECT_FALSE(second.StartKept(folder.Path(), error));
    EXPECT_NE(error.find("already runs"), std::string::npos) << error;
    second.Stop();
    EXPECT_TRUE(Alive(pid));
    kept.Stop();
  }
  EXPECT_FALSE(Alive(pid));
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "data" / "PG_VERSION"));
  testsupport::PostgresCluster again;
  ASSERT_TRUE(again.StartKept(folder.Path(), error)) << error;
  ASSERT_TRUE(again.Sql("kept", "SELECT sum(v) FROM marks;", &out)) << out;
  EXPECT_NE(out.find(" 41\n"), std::string::npos) << out;
  again.Stop();
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "PG_VERSION"));
}

TEST(PostgresCluster, AKeptClusterRefusesAFolderTooLongForItsSocket)
{
  testsupport::PostgresCluster kept;
  std::string error;
  EXPECT_FALSE(kept.StartKept(std::filesystem::path("/tmp") / std::string(110, 'k'), error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("/tmp") / std::string(110, 'k')));
}

// Run only inside the child program of the test below: starts a cluster (kept in the folder
// VELMORA_PG_CHILD_KEPT names, when it is set), says where, and dies without any destructor or
// TearDown.
TEST(PostgresClusterChild, StartAndDie)
{
  const char* report = std::getenv("VELMORA_PG_CHILD_REPORT");
  if (!report)
    GTEST_SKIP() << "runs only as the child of DiesWithTheProgramThatStartedIt";
  auto* cluster = new testsupport::PostgresCluster; // never deleted: the program dies
  std::string error;
  const char* kept = std::getenv("VELMORA_PG_CHILD_KEPT");
  if (!(kept ? cluster->StartKept(kept, error) : cluster->Start(error)))
    ::_exit(2);
  std::ofstream(report) << cluster->Folder().string() << "\n" << cluster->ServerPid() << "\n";
  ::_exit(9);
}

// Runs the child above and returns the folder and the server process it reported.
void RunDyingChild(const std::vector<std::string>& environment, std::string& folder, int& pid)
{
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::filesystem::path report = testsupport::PostgresEnvironment::Cluster().Folder().parent_path() /
                                       ("vpg-child-" + std::to_string(::getpid()) + ".txt");
  std::vector<std::string> variables = environment;
  variables.push_back("VELMORA_PG_CHILD_REPORT=" + report.string());
  int status = -1;
  {
    testsupport::ChildProcess child({self, "--gtest_filter=PostgresClusterChild.StartAndDie"}, variables);
    ASSERT_TRUE(child.Started());
    status = child.Wait(std::chrono::seconds(60));
  }
  ASSERT_EQ(status, 9);
  std::ifstream in(report);
  in >> folder >> pid;
  std::filesystem::remove(report);
  ASSERT_FALSE(folder.empty());
  ASSERT_GT(pid, 0);
}

TEST(PostgresCluster, DiesWithTheProgramThatStartedIt)
{
  std::string folder;
  int pid = -1;
  ASSERT_NO_FATAL_FAILURE(RunDyingChild({}, folder, pid));
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(pid) && !std::filesystem::exists(folder); },
                                   std::chrono::seconds(30)))
      << "the server of " << folder << " outlived its program";
}

TEST(PostgresCluster, AKeptClustersServerDiesWithItsProgramAndItsFolderStays)
{
  KeptFolder kept;
  std::string folder;
  int pid = -1;
  ASSERT_NO_FATAL_FAILURE(RunDyingChild({"VELMORA_PG_CHILD_KEPT=" + kept.Path().string()}, folder, pid));
  EXPECT_EQ(folder, kept.Path().string());
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(pid); }, std::chrono::seconds(30)))
      << "the server of " << folder << " outlived its program";
  EXPECT_TRUE(std::filesystem::exists(kept.Path() / "data" / "PG_VERSION"));
}

} // namespace
