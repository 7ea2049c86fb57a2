// A report built on the frame, run by the host against a site database of the test's own: the
// checks before the run, a file written record by record through the frame's writer, a write
// failure that ends the run with the report's code while the earlier file stays whole, and the
// results page's outcome of each.
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/TempFolder.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include "nimqext_plugins/common/tests/SiteRun.h"
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace nimq_frame_test {
namespace {

::testing::Environment* const g_cluster =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

namespace fs = std::filesystem;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
constexpr unsigned kWriteFailure = 18;
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};

// A report of one line per recorded state, on the frame's pieces as a plug-in uses them.
class LineReport : public nimq_ext::QueryObject {
public:
  // The run ends before the writer and the format go.
  ~LineReport() override
  {
    EndRun();
    m_format.DestroyWriter(m_writer);
  }

  bool Execute() override
  {
    return ExecuteChecked(*this, MachineRule::AtLeastOne, [this] { return !m_target.IsEmpty(); });
  }

  void OnExecute_Init() override
  {
    m_writer = m_format.CreateWriter();
    if (m_bufferLimit)
      static_cast<DelimitedFileWriter*>(m_writer)->SetBufferLimit(*m_bufferLimit);
    if (!m_writer->Open(m_target) || !m_writer->WriteHeadings({L"Machine", L"Time (ms)", L"Easting"}))
      AbortOnWriteFailure(*this, kWriteFailure);
    QueryObject::OnExecute_Init();
  }
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    CString time;
    time.Format(L"%llu", static_cast<unsigned long long>(result.time - kMay1 * 1000));
    CString easting;
    easting.Format(L"%.1f", result.sensorPosition.easting);
    if (m_errorCode == 0 &&
        !m_writer->WriteRecord({m_machineNames[static_cast<std::size_t>(machine)].c_str(), time, easting}))
      AbortOnWriteFailure(*this, kWriteFailure);
    QueryObject::OnExecute_ProcessResult(machine, points, result);
  }
  void OnExecute_Done() override
  {
    if (m_writer != nullptr && m_errorCode == 0 && m_runState != nimq_ext::kRunCancelled &&
        !m_writer->Close())
      m_errorCode = kWriteFailure;
    m_format.DestroyWriter(m_writer);
    m_writer = nullptr;
    QueryObject::OnExecute_Done();
  }

  CString m_target;
  std::optional<std::size_t> m_bufferLimit;

private:
  ExportFormat_csv m_format{
      FormatTextIds{IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}};
  FileWriter* m_writer = nullptr;
};

// Site 3 with machines 12 ("Dozer 12") and 14 ("Grader 14") and two logged positions of each.
class FrameRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    ASSERT_NO_FATAL_FAILURE(plugintest::MakeSiteWithDozer(db));
    ASSERT_TRUE(db->AddMachine(3, 14, "Grader 14", "Grader"));
    const fs::path machineFile = fs::path(NIMQEXT_TEST_DATA) / "PlainMachine.xml";
    ASSERT_TRUE(db->AddMachineObjectFromFile(3, 12, 7, "2024-01-01 00:00:00", machineFile));
    ASSERT_TRUE(db->AddMachineObjectFromFile(3, 14, 8, "2024-01-01 00:00:00", machineFile));
    for (const auto& [machine, client, ms, x] :
         {std::tuple{12, 7, 100, 10.5}, std::tuple{14, 8, 500, 30.0}, std::tuple{12, 7, 1000, 50.25},
          std::tuple{14, 8, 2000, 70.0}}) {
      testsupport::sitedb::PositionRow row;
      row.machineId = machine;
      row.clientId = client;
      row.milliseconds = ms;
      row.x = x;
      row.y = 1000.0;
      ASSERT_TRUE(testsupport::sitedb::AddPosition(*db, row));
    }
  }

  void Prepare(LineReport& report)
  {
    plugintest::PointAtTestSite(report, *db);
    ASSERT_NO_FATAL_FAILURE(plugintest::ConnectAndConfigure(report));
    report.SelectMachines({12, 14});
    report.m_startTime = kMay1 - 3600;
    report.m_endTime = kMay1 + 3600;
    report.m_target = WidePath(target);
  }

  testsupport::TempFolder folder{"frame-run"};
  fs::path target = folder.Path() / "report.csv";
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
};

TEST_F(FrameRun, RunWritesEveryResultAsARecordAndEndsInSuccess)
{
  LineReport report;
  Prepare(report);
  ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
  ASSERT_TRUE(report.WaitForRun(kRunBound));
  EXPECT_EQ(report.m_errorCode.load(), 0u);
  EXPECT_EQ(OutcomeOfRun(report.m_runState, report.m_errorCode), RunOutcome::Succeeded);
  EXPECT_EQ(ReadFileBytes(target), kUtf8Bom + "Machine,Time (ms),Easting\r\n"
                                              "Dozer 12,100,10.5\r\n"
                                              "Dozer 12,1000,50.2\r\n"
                                              "Grader 14,500,30.0\r\n"
                                              "Grader 14,2000,70.0\r\n");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});
}

TEST_F(FrameRun, WriteFailureEndsTheRunWithTheReportsCodeAndKeepsTheEarlierFile)
{
  const std::string earlier = kUtf8Bom + "earlier report\r\n";
  struct Case {
    const char* name;
    std::optional<std::size_t> bufferLimit;
    bool abortedInRun;
  };
  // Line by line the record's write fails and the report ends the run from its hook; buffered,
  // the failure shows when the report closes its file at the end of the run.
  for (const Case& c : {Case{"unbuffered", 0, true}, Case{"buffered", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(target, earlier);
    LineReport report;
    Prepare(report);
    report.m_bufferLimit = c.bufferLimit;
    {
      // Room for the headings and one line: the second record's bytes do not fit.
      testsupport::FileSizeLimit limit(kUtf8Bom.size() + 27 + 19 + 5);
      ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
      ASSERT_TRUE(report.WaitForRun(kRunBound));
    }
    EXPECT_EQ(report.m_errorCode.load(), kWriteFailure);
    // The run ended at the report's request, not the user's.
    EXPECT_EQ(report.m_runState.load(), nimq_ext::kRunIdle);
    EXPECT_EQ(OutcomeOfRun(report.m_runState, report.m_errorCode), RunOutcome::Failed);
    EXPECT_EQ(report.ResultsDelivered() < 4u, c.abortedInRun);
    EXPECT_EQ(ReadFileBytes(target), earlier);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"report.csv"});
  }
}

TEST_F(FrameRun, RefusedRunStartsNothingAndWritesNothing)
{
  struct Case {
    const char* name;
    void (*change)(LineReport&);
    unsigned code;
  };
  const Case cases[] = {
      {"no end", [](LineReport& r) { r.m_endTime = 0; }, 14},
      {"no machine", [](LineReport& r) { r.SelectMachines({}); }, 14},
      {"no target (the report's own condition)", [](LineReport& r) { r.m_target.Empty(); }, 14},
      {"not connected to a site", [](LineReport& r) { r.m_connectionState = nimq_ext::kConnectedToDatabase; },
       13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReport report;
    Prepare(report);
    c.change(report);
    EXPECT_FALSE(report.Execute());
    EXPECT_EQ(report.m_errorCode.load(), c.code);
    EXPECT_FALSE(report.IsRunning());
    EXPECT_EQ(report.ResultsDelivered(), 0u);
    EXPECT_FALSE(fs::exists(target));
  }
}

} // namespace
} // namespace nimq_frame_test
