#include "testsupport/PostgresCluster.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/WaitFor.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>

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

// Run only inside the child program of the test below: starts a cluster, says where, and dies
// without any destructor or TearDown.
TEST(PostgresClusterChild, StartAndDie)
{
  const char* report = std::getenv("VELMORA_PG_CHILD_REPORT");
  if (!report)
    GTEST_SKIP() << "runs only as the child of DiesWithTheProgramThatStartedIt";
  auto* cluster = new testsupport::PostgresCluster; // never deleted: the program dies
  std::string error;
  if (!cluster->Start(error))
    ::_exit(2);
  std::ofstream(report) << cluster->Folder().string() << "\n" << cluster->ServerPid() << "\n";
  ::_exit(9);
}

TEST(PostgresCluster, DiesWithTheProgramThatStartedIt)
{
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::filesystem::path report = testsupport::PostgresEnvironment::Cluster().Folder().parent_path() /
                                       ("vpg-child-" + std::to_string(::getpid()) + ".txt");
  int status = -1;
  {
    testsupport::ChildProcess child({self, "--gtest_filter=PostgresClusterChild.StartAndDie"},
                                    {"VELMORA_PG_CHILD_REPORT=" + report.string()});
    ASSERT_TRUE(child.Started());
    status = child.Wait(std::chrono::seconds(60));
  }
  ASSERT_EQ(status, 9);
  std::ifstream in(report);
  std::string folder;
  int pid = -1;
  in >> folder >> pid;
  std::filesystem::remove(report);
  ASSERT_FALSE(folder.empty());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(pid) && !std::filesystem::exists(folder); },
                                   std::chrono::seconds(30)))
      << "the server of " << folder << " outlived its program";
}

} // namespace
