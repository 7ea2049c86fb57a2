// The grading report run by the host's run thread against a site database of the test's own: a
// machine whose implement edge follows its logged positions drives a strip over the project's
// TIN, and the written report has the times worked out from the logged positions and the same
// areas as the same results handed to the hooks directly.
#include "GradingTestSupport.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/OffsetMachine.h"
#include "nimqext/tests/SiteCluster.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/TempFolder.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/SiteRun.h"
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace {

using nimq_frame_test::ReadFileBytes;

namespace fs = std::filesystem;

// Seconds, while result times are milliseconds: the direct replay uses kMay1 * 1000 + 1000 * i.
// Being 64-bit, it keeps that product from overflowing.
constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};
// The loops run from 0 to kSteps inclusive, so there are 13 positions but only 12 one-second
// intervals. Position counts are therefore checked against kSteps + 1 and times against 1000 *
// kSteps.
constexpr int kSteps = 12;

// Units obtained from LocalInstance go back through DestroyLocalInstance, not through delete.
struct UnitsFree {
  void operator()(CQuantityUnits* u) const { CQuantityUnits::DestroyLocalInstance(u); }
};

// The report over the test's project, in metric units.
class RunReport : public gra_rpt::DuskelQueryObject {
public:
  // The project is only borrowed and must outlive the report. The tests keep it in the fixture and
  // the report in the test body, so the report goes first.
  explicit RunReport(CQJ3File* project) : m_project(project), m_units(CQuantityUnits::LocalInstance())
  {
    m_units->SetHorizontalDistance(hdist_Meters);
    m_units->SetArea(area_SquareMeters);
  }
  // The run thread calls this object's virtual methods, so the run is ended here, while the
  // overrides and m_units still exist. In the base class destructor they would already be gone.
  ~RunReport() override { EndRun(); }
  CQJ3File* Project() const override { return m_project; }
  const CQuantityUnits* Units() const override { return m_units.get(); }

private:
  CQJ3File* m_project;
  std::unique_ptr<CQuantityUnits, UnitsFree> m_units;
};

// A flag one thread raises and another waits for (bounded only against a broken run).
class Flag {
public:
  // The flag changes under the lock, so a waiter cannot miss it between its check and its sleep.
  // It is never lowered: a Wait that comes after Raise returns at once.
  void Raise()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_raised = true;
    m_changed.notify_all();
  }
  // The predicate covers both an early Raise and a spurious wakeup. False means that kRunBound
  // passed without a Raise.
  bool Wait()
  {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, kRunBound, [this] { return m_raised; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_raised = false;
};

// The report holding its first result's hook until the test lets it go.
class HeldReport : public RunReport {
public:
  using RunReport::RunReport;
  // Needed besides the one in ~RunReport: the two flags and m_held are destroyed before that
  // destructor runs, and the hook uses them.
  ~HeldReport() override { EndRun(); }
  // Runs on the run thread. The first result is held before it reaches the base class, so the test
  // can act at a known point of the run; later results pass straight through.
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    if (!m_held) {
      m_held = true;
      inHook.Raise();
      letGo.Wait();
    }
    RunReport::OnExecute_ProcessResult(machine, points, result);
  }
  void OnExecute_Done() override
  {
    // Looked at before the base class finishes the run, because the grid is expected to be gone
    // afterwards. The test reads the value only after WaitForRun.
    sweptBeforeDone = RunGrid() != nullptr;
    RunReport::OnExecute_Done();
  }
  Flag inHook, letGo;
  bool sweptBeforeDone = false;

private:
  bool m_held = false;
};

// The implement edge 1 m either side of the logged position, across the direction of travel.
CVirtualMachine* EdgeMachine()
{
  // Heading north along easting 50, the offsets of -1 and 1 put the edge at eastings 49 and 51,
  // the coordinates that the direct replay hands over.
  return nimbreltest::NewOffsetMachine(
      {{{L"Blade", L"Implement Left"}, -1.0, 0.0, 0.0}, {{L"Blade", L"Implement Right"}, 1.0, 0.0, 0.0}},
      L"");
}

class DuskelRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    // A fatal assertion inside a helper returns only from the helper. This wrapper ends SetUp as
    // well, before db is dereferenced in the loop.
    ASSERT_NO_FATAL_FAILURE(plugintest::MakeSiteWithDozer(db));
    // North at 1 m/s along easting 50 from northing 20, on the surface, RTK fixed; the middle
    // third in automatic.
    for (int i = 0; i <= kSteps; ++i) {
      testsupport::sitedb::PositionRow row;
      row.machineId = 12;
      row.clientId = 7;
      row.milliseconds = 1000 * i;
      row.x = 50.0;
      row.y = 20.0 + i;
      row.z = 100.0;
      row.logFlags = static_cast<int>(gra_rpt::kGnssPosition | gra_rpt::kRtkFixed);
      // True for i = 5, 6, 7 and 8: four positions of one second each, hence the 4000 ms of
      // automatic time expected below.
      row.veskFlags = i > 4 && i <= 8 ? static_cast<int>(gra_rpt::kAutomaticControl) : 0;
      ASSERT_TRUE(testsupport::sitedb::AddPosition(*db, row));
    }
    project.AddTin(gradingtest::SquareTin(0, 200, 100, L"Finish"), 0xFFFF, qjfile_Visible, 0, 0);
  }

  // Gives a report everything a run needs, so that each test changes only the value it is about,
  // between this call and Execute.
  void Prepare(RunReport& report, const fs::path& target)
  {
    plugintest::PointAtTestSite(report, *db);
    ASSERT_NO_FATAL_FAILURE(plugintest::ConnectAndConfigure(report));
    report.SelectMachines({12});
    // The period is 07:00 to 09:00 UTC, which takes in all the positions and gives the two query
    // times looked for in the file.
    report.m_startTime = kMay1 - 3600;
    report.m_endTime = kMay1 + 3600;
    report.m_exportUtc = true;
    report.m_formatIndex = 0;
    report.m_fileName = CString(target.wstring().c_str());
    gra_rpt::GradingParameters& p = report.Parameters();
    // Lower case on purpose: the TIN is named "Finish", so a run that starts shows that the
    // surface is found regardless of case.
    p.surfaceName = L"finish";
    p.onGradeTolerance = 0.05;
    p.passCounts = 2;
    p.speedRangeDivide = 0.5f;
    report.SetQuerySetUpForTests([](Nimbrel::cTarvelloQuery& query) {
      // The lookup ignores the machine and the time it is asked for and answers with the edge
      // machine, so the edge positions depend only on the logged ones.
      query.Impl()->SetMachineLookup([](std::uint32_t, std::int64_t) { return EdgeMachine(); });
    });
  }

  testsupport::TempFolder folder{"duskel-run"};
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  CQJ3File project;
};

} // namespace

TEST_F(DuskelRun, TheHostsRunWritesTheReportOfTheLoggedPositions)
{
  RunReport report(&project);
  Prepare(report, folder.Path() / "grading.csv");
  // Execute only starts the run. Totals, error code and file are read after WaitForRun has
  // returned.
  ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
  ASSERT_TRUE(report.WaitForRun(kRunBound));
  ASSERT_EQ(report.m_errorCode.load(), 0u) << report.TranslateErrorCode(report.m_errorCode).GetString();
  EXPECT_EQ(report.ResultsDelivered(), static_cast<std::uint64_t>(kSteps + 1));
  const gra_rpt::GradingTotals& totals = report.Totals();
  EXPECT_EQ(totals.totalPositions, kSteps + 1);
  EXPECT_EQ(totals.validPositions, kSteps + 1);
  EXPECT_EQ(totals.droppedPositions, 0);
  EXPECT_EQ(totals.totalTime, 1000u * kSteps);
  EXPECT_EQ(totals.withinToleranceTime, 1000u * kSteps);
  EXPECT_EQ(totals.automaticTime, 4000u);
  EXPECT_EQ(totals.speedRange2Time, 1000u * kSteps) << "1 (m/s)^2 is not below 0.5";
  EXPECT_GT(totals.onGradeArea, 0.0);

  // The same positions handed to the hooks directly give the same areas.
  RunReport direct(&project);
  // The parameters do not include the period, the file, the format or the UTC choice, so these are
  // set separately. Any difference in a written value would break the byte comparison below.
  direct.Parameters() = report.Parameters();
  direct.m_formatIndex = 0;
  direct.m_fileName = CString((folder.Path() / "direct.csv").wstring().c_str());
  // This report selects no machines of its own, so it takes the names from the one that ran.
  direct.m_machineNames = report.m_machineNames;
  direct.m_startTime = report.m_startTime;
  direct.m_endTime = report.m_endTime;
  direct.m_exportUtc = true;
  direct.OnExecute_Init();
  for (int i = 0; i <= kSteps; ++i) {
    Nimbrel::cQueryResult r;
    r.time = kMay1 * 1000 + 1000 * i;
    r.logFlags = gra_rpt::kGnssPosition | gra_rpt::kRtkFixed;
    r.veskFlags = i > 4 && i <= 8 ? gra_rpt::kAutomaticControl : 0;
    r.pointsOfInterest = {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}};
    // Coordinates match the points of interest by index: left edge first, then right.
    r.coordinates = {{49.0, 20.0 + i, 100.0}, {51.0, 20.0 + i, 100.0}};
    direct.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  }
  direct.OnExecute_PostProcessResults(0);
  direct.OnExecute_Done();
  // Compared exactly, without a tolerance, since equal positions must go through the same
  // arithmetic in both reports.
  EXPECT_EQ(direct.Totals().onGradeArea, totals.onGradeArea);
  EXPECT_EQ(direct.Totals().passAreas, totals.passAreas);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "direct.csv"), ReadFileBytes(folder.Path() / "grading.csv"));

  const std::string text = ReadFileBytes(folder.Path() / "grading.csv");
  for (const char* row :
       {"Machine name:,Dozer 12\r\n", "Reference surface name:,finish\r\n",
        "Query started:,\"05/01/24,  07:00:00\"\r\n", "Query ended:,\"05/01/24,  09:00:00\"\r\n",
        "Total time:,\"0m, 12s\"\r\n", "Time in automatic:,\"0m, 4s\"\r\n",
        "Time when machine is within on-grade tolerance:,\"0m, 12s\"\r\n"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
}

// Execute accepts the path although its folder does not exist; the failure shows only when the run
// ends. The last check makes sure that the folder was not created on the way.
TEST_F(DuskelRun, AReportThatCannotBeWrittenEndsTheRunWithItsCode)
{
  RunReport report(&project);
  Prepare(report, folder.Path() / "missing" / "grading.csv");
  ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
  ASSERT_TRUE(report.WaitForRun(kRunBound));
  EXPECT_EQ(report.m_errorCode.load(), gra_rpt::kErrorWriteFailed);
  EXPECT_EQ(report.m_runState.load(), nimq_ext::kRunIdle) << "not a user's cancel";
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST_F(DuskelRun, ARunIsRefusedWithoutTheReferenceSurfaceOrTheFile)
{
  RunReport report(&project);
  Prepare(report, folder.Path() / "grading.csv");
  report.Parameters().surfaceName = L"Subgrade";
  EXPECT_FALSE(report.Execute());
  EXPECT_EQ(report.m_errorCode.load(), gra_rpt::kErrorNoReferenceSurface);
  // The surface is put right before the file name is emptied, so the second refusal can come only
  // from the file name.
  report.Parameters().surfaceName = L"Finish";
  report.m_fileName.Empty();
  EXPECT_FALSE(report.Execute());
  EXPECT_EQ(report.m_errorCode.load(), 14u);
  EXPECT_FALSE(report.IsRunning());
  EXPECT_EQ(report.ResultsDelivered(), 0u);
}

// The order matters: wait until the run is inside its first hook, cancel, then release it. Without
// the hold, the 13 positions could all be done before Abort is called.
TEST_F(DuskelRun, AUsersCancelEndsTheRunWithoutAReport)
{
  HeldReport report(&project);
  Prepare(report, folder.Path() / "grading.csv");
  ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
  ASSERT_TRUE(report.inHook.Wait());
  EXPECT_TRUE(report.Abort()) << "from the test's thread: the user's cancel";
  report.letGo.Raise();
  ASSERT_TRUE(report.WaitForRun(kRunBound));
  EXPECT_EQ(report.m_runState.load(), nimq_ext::kRunCancelled);
  EXPECT_LT(report.ResultsDelivered(), static_cast<std::uint64_t>(kSteps + 1));
  EXPECT_TRUE(report.sweptBeforeDone) << "no census: the run objects were still there at the end";
  EXPECT_EQ(report.RunGrid(), nullptr);
  EXPECT_FALSE(fs::exists(folder.Path() / "grading.csv"));
}
