// The grid update run by the host's run thread against a site database of the test's own, the
// plug-in loaded by path through the host's query controller as the program has it: a machine
// whose implement edge follows its logged positions drives north across the project's current
// grid, and the cells it left behind hold the elevations, pass counts and times worked out from
// the logged positions. And the grid read as the plan view draws it while a run writes it.
#include "GridTestSupport.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/OffsetMachine.h"
#include "nimqext/MXML.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/tests/SiteCluster.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/lumbrak/LumbrakPlugin.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "project/QJ3File.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
constexpr std::uint64_t kT0 = static_cast<std::uint64_t>(kMay1) * 1000;
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};
// The path: 1 m a second north along easting 1010, from northing 2001.5, rising 0.1 m a step.
constexpr int kSteps = 15;
constexpr double kEasting = 1010.0;
constexpr double kNorthing0 = 2001.5;
// The edge reaches 1.5 m either side: columns 8 to 11.
constexpr int kFirstColumn = 8, kLastColumn = 11;

double PathElevation(int step)
{
  return 100.0 + 0.1 * step;
}

// The implement edge 1.5 m either side of the logged position, across the direction of travel.
CVirtualMachine* EdgeMachine()
{
  return nimbreltest::NewOffsetMachine(
      {{{L"Blade", L"Implement Left"}, -1.5, 0.0, 0.0}, {{L"Blade", L"Implement Right"}, 1.5, 0.0, 0.0}},
      L"");
}

// What the run leaves in the cells of row `row` under the edge (rows 1 to 15): the edge lies in
// row r + 1 at step r, so a row is sampled at the step the edge stands in it and at the step
// that passes it, and written with the mean of the two (row 1, not sampled at the first,
// reference, position, with the second alone) and the time of the step that passed it. Row 16,
// under the edge at the end, is still held.
struct ExpectedCell {
  float elevation;
  std::uint64_t time;
};
ExpectedCell Expected(int row)
{
  const double z = row == 1 ? PathElevation(1) : (PathElevation(row - 1) + PathElevation(row)) / 2;
  return {static_cast<float>(z), kT0 + 1000u * static_cast<std::uint64_t>(row)};
}

// Waits for a flag another thread raises (bounded only against a broken run).
bool WaitFor(const std::atomic<bool>& flag)
{
  return testsupport::WaitFor([&flag] { return flag.load(); }, kRunBound);
}

class LumbrakRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
    db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
    ASSERT_TRUE(db->Ready());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    ASSERT_TRUE(db->AddVersion(28, "v28"));
    ASSERT_TRUE(db->AddSite(3, "North"));
    ASSERT_TRUE(db->AddMachine(3, 12, "Dozer 12", "Dozer"));
    for (int i = 0; i <= kSteps; ++i) {
      testsupport::sitedb::PositionRow row;
      row.machineId = 12;
      row.clientId = 7;
      row.milliseconds = 1000 * i;
      row.x = kEasting;
      row.y = kNorthing0 + i;
      row.z = PathElevation(i);
      row.logFlags = 0x1 | static_cast<int>(grd_upd::kRtkFixed);
      ASSERT_TRUE(testsupport::sitedb::AddPosition(*db, row));
    }
    grid = gridtest::AddCurrentGrid(project);
    // Cell times are kept relative to the creation: ten minutes before the logged positions.
    grid->RestoreTimes(kT0 - 600000, 0);
  }

  // Connected to the test's site, the machine selected, the period around the positions, and
  // the machine's edge points from the test's machine.
  void Prepare(nimq_ext::QueryObject& object)
  {
    const std::string socket = testsupport::PostgresEnvironment::Cluster().Folder().string();
    object.m_serverAddress = std::wstring(socket.begin(), socket.end());
    object.m_databaseName = grd_upd::Utf8ToWide(db->Name().c_str()).GetString();
    object.m_siteId = 3;
    ASSERT_TRUE(object.ConnectToServer()) << object.m_errorCode.load();
    ASSERT_TRUE(object.ConnectToDatabase()) << object.m_errorCode.load();
    ASSERT_TRUE(object.ConnectToSite()) << object.m_errorCode.load();
    ASSERT_TRUE(object.Configure()) << object.m_errorCode.load();
    object.SelectMachines({12});
    object.m_startTime = kMay1 - 3600;
    object.m_endTime = kMay1 + 3600;
    object.SetQuerySetUpForTests([](Nimbrel::cTarvelloQuery& query) {
      query.Impl()->SetMachineLookup([](std::uint32_t, std::int64_t) { return EdgeMachine(); });
    });
  }

  void RunToEnd(nimq_ext::QueryObject& object)
  {
    ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
    ASSERT_TRUE(object.WaitForRun(kRunBound));
    ASSERT_EQ(object.m_errorCode.load(), 0u) << object.TranslateErrorCode(object.m_errorCode).GetString();
    EXPECT_EQ(object.ResultsDelivered(), static_cast<std::uint64_t>(kSteps + 1));
  }

  // Every cell of the grid at `z` with `passes`, stamped `newer` in rows below `firstOlderRow` and
  // `older` from there on.
  void Fill(float z, std::uint32_t passes, int firstOlderRow, std::uint64_t newer, std::uint64_t older)
  {
    for (int column = 0; column < gridtest::kCells; ++column)
      for (int row = 0; row < gridtest::kCells; ++row) {
        const std::uint64_t t = row < firstOlderRow ? newer : older;
        grid->SetValue(column, row, &z, nullptr, &passes, &t, nullptr);
      }
  }

  bool Has(int column, int row)
  {
    return grid->GetValue(column, row, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // The cell (column, row) holds elevation z, pass count n and time t.
  void ExpectCell(int column, int row, float z, std::uint32_t n, std::uint64_t t)
  {
    float elevation = 0;
    std::uint32_t passes = 0;
    std::uint64_t time = 0;
    ASSERT_TRUE(grid->GetValue(column, row, &elevation, nullptr, &passes, &time, nullptr))
        << column << "," << row;
    EXPECT_NEAR(elevation, z, 1e-4) << column << "," << row;
    EXPECT_EQ(passes, n) << column << "," << row;
    EXPECT_EQ(time, t) << column << "," << row;
  }

  testsupport::TempFolder folder{"lumbrak-run"};
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  CQJ3File project;
  CGeoZGrid* grid = nullptr;
};

// The module loaded from a plug-in folder of the test's own through the host's controller, which
// holds the project as the program hands it over.
class LumbrakHostedRun : public LumbrakRun {
protected:
  void SetUp() override
  {
    LumbrakRun::SetUp();
    if (HasFatalFailure())
      return;
    const fs::path plugins = folder.Path() / "plugins";
    ASSERT_TRUE(fs::create_directory(plugins));
    // A copy: the host loads nothing that resolves outside its folder.
    fs::copy_file(LUMBRAK_MODULE, plugins / "Lumbrak.so");
    nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
    ASSERT_TRUE(controller.Init(plugins.wstring(), (folder.Path() / "nimqext_config.xml").wstring()));
    controller.SetProject(&project);
    query = controller.FindQuery(grd_upd::kLumbrakGuid);
    ASSERT_NE(query, nullptr);
    object = query->GetQueryObject();
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override
  {
    nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
    controller.SetProject(nullptr);
    controller.Done();
  }
  // The module's own statistics (its object is a grid update object).
  const grd_upd::UpdateStatistics& Statistics() const
  {
    return dynamic_cast<const grd_upd::LumbrakQueryObject&>(*object).Statistics();
  }
  // The object's saved query with its elevation rule set to `flags`, loaded back into it.
  bool LoadElevationRule(std::uint32_t flags)
  {
    nimq_ext::MXMLDocument saved;
    nimq_ext::MXMLElement* root = saved.AppendElement("SavedQuery");
    if (!root || !object->Serialise(root, false))
      return false;
    nimq_frame_test::MemoryStream bytes;
    if (!saved.Save(bytes, false))
      return false;
    std::string xml = bytes.bytes;
    const std::size_t at = xml.find("<ElevFilterFlags>");
    const std::size_t end = xml.find("</ElevFilterFlags>");
    if (at == std::string::npos || end == std::string::npos)
      return false;
    xml.replace(at, end - at, "<ElevFilterFlags>" + std::to_string(flags));
    nimq_ext::MXMLDocument loaded;
    return loaded.LoadFromMemory(xml.data(), xml.size()) && loaded.GetRootElement() &&
           object->Serialise(loaded.GetRootElement(), true);
  }

  nimq_ext::Query* query = nullptr;
  nimq_ext::QueryObject* object = nullptr;
};

} // namespace

TEST_F(LumbrakHostedRun, TheSweptCellsTakeTheElevationsPassCountsAndTimesOfThePath)
{
  CString reason;
  ASSERT_TRUE(query->ValidateExecuteConditions(reason)) << reason.GetString();
  Prepare(*object);
  RunToEnd(*object);
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    for (int row = 1; row <= kSteps; ++row) {
      const ExpectedCell e = Expected(row);
      ExpectCell(column, row, e.elevation, 1, e.time);
    }
  // Nothing beside the edge's path, before its start or under its last position.
  for (int row = 0; row < gridtest::kCells; ++row) {
    EXPECT_FALSE(Has(kFirstColumn - 1, row)) << row;
    EXPECT_FALSE(Has(kLastColumn + 1, row)) << row;
  }
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    for (int row : {0, kSteps + 1, kSteps + 2})
      EXPECT_FALSE(Has(column, row)) << column << "," << row;
  const int swept = (kLastColumn - kFirstColumn + 1) * kSteps;
  EXPECT_EQ(grid->DataCount(), static_cast<std::uint32_t>(swept));
  const grd_upd::UpdateStatistics& s = Statistics();
  EXPECT_EQ(s.totalPositions, kSteps + 1);
  EXPECT_EQ(s.validPositions, kSteps + 1);
  EXPECT_EQ(s.droppedPositions, 0);
  EXPECT_EQ(s.updatedCells, swept);
  EXPECT_EQ(project.IsModified(), 1);
  EXPECT_TRUE(project.GridChanged());
}

// Under the rule of a new query (flags 9) the rows whose cells hold newer data keep it; a saved
// rule of 1 then lets the same positions change every cell, each a pass more.
TEST_F(LumbrakHostedRun, OnlyRecordsNewerThanACellChangeItUntilTheRuleDropsTheTimeCondition)
{
  const std::uint64_t newer = kT0 + 3600000, older = kT0 - 30000;
  constexpr int kFirstOlderRow = 8;
  Fill(50.0f, 3, kFirstOlderRow, newer, older);
  Prepare(*object);
  RunToEnd(*object);
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    for (int row = 1; row <= kSteps; ++row) {
      if (row < kFirstOlderRow) {
        ExpectCell(column, row, 50.0f, 3, newer);
      } else {
        const ExpectedCell e = Expected(row);
        ExpectCell(column, row, e.elevation, 4, e.time);
      }
    }
  ExpectCell(kFirstColumn, kSteps + 1, 50.0f, 3, older);
  const grd_upd::UpdateStatistics& s = Statistics();
  const int columns = kLastColumn - kFirstColumn + 1;
  EXPECT_EQ(s.droppedCells, columns * (kFirstOlderRow - 1));
  EXPECT_EQ(s.updatedCells, columns * (kSteps - kFirstOlderRow + 1));
  EXPECT_EQ(s.dropReasons, grd_upd::kDropOutdated);
  EXPECT_EQ(s.droppedPositions, 0);

  ASSERT_TRUE(LoadElevationRule(1));
  RunToEnd(*object);
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    for (int row = 1; row <= kSteps; ++row) {
      const ExpectedCell e = Expected(row);
      ExpectCell(column, row, e.elevation, row < kFirstOlderRow ? 4 : 5, e.time);
    }
  EXPECT_EQ(Statistics().droppedCells, 0);
  EXPECT_EQ(Statistics().updatedCells, columns * kSteps);
}

TEST_F(LumbrakHostedRun, ARunThatUpdatesNoCellLeavesTheModifiedFlagAlone)
{
  const std::uint64_t newer = kT0 + 3600000;
  Fill(50.0f, 1, gridtest::kCells, newer, newer);
  project.SetModifiedFlag(0);
  Prepare(*object);
  RunToEnd(*object);
  EXPECT_EQ(Statistics().updatedCells, 0);
  EXPECT_GT(Statistics().droppedCells, 0);
  EXPECT_EQ(project.IsModified(), 0);
  EXPECT_FALSE(project.GridChanged());
  ExpectCell(kFirstColumn, 4, 50.0f, 1, newer);
}

namespace {

// The query object holding its run at the sixth record (midRun raised) until the test lets it go
// on (letGo).
class HeldObject : public grd_upd::LumbrakQueryObject {
public:
  explicit HeldObject(CQJ3File* project) : m_project(project) {}
  ~HeldObject() override { EndRun(); }
  CQJ3File* Project() const override { return m_project; }
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    if (++m_seen == 6) {
      midRun = true;
      WaitFor(letGo);
    }
    grd_upd::LumbrakQueryObject::OnExecute_ProcessResult(machine, points, result);
  }
  std::atomic<bool> midRun{false}, letGo{false};

private:
  CQJ3File* m_project;
  int m_seen = 0;
};

} // namespace

// The plan view draws the grid from the window thread, cell by cell through the grid's reads
// (which take its surface lock), while the run thread writes cells through the same lock.
TEST_F(LumbrakRun, ThePlanViewsReadsOfTheGridMeetTheRunsWritesUnderTheSurfaceLock)
{
  HeldObject object(&project);
  Prepare(object);
  std::atomic<bool> runEnded{false};
  std::atomic<int> passes{0};
  std::thread view([&] {
    if (!WaitFor(object.midRun))
      return;
    do {
      double sum = 0;
      for (int column = 0; column < gridtest::kCells; ++column)
        for (int row = 0; row < gridtest::kCells; ++row) {
          float z = 0;
          std::uint32_t flags = 0, value = 0;
          std::uint64_t updated = 0;
          float attribute = 0;
          if (grid->GetValue(column, row, &z, &flags, &value, &updated, &attribute))
            sum += grid->GridElevation(column, row) - z;
        }
      EXPECT_EQ(sum, 0.0);
      if (passes.fetch_add(1) == 0)
        object.letGo = true;
    } while (!runEnded.load());
  });
  ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
  const bool ended = object.WaitForRun(kRunBound);
  runEnded = true;
  object.letGo = true; // a run that never reached the sixth record lets nothing wait
  object.midRun = true;
  view.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_GE(passes.load(), 1);
  EXPECT_EQ(object.Statistics().updatedCells, (kLastColumn - kFirstColumn + 1) * kSteps);
  EXPECT_EQ(project.IsModified(), 1);
}

// A user's cancel part-way: the run ends as cancelled, and the cells painted before it are the
// project's changed grid all the same.
TEST_F(LumbrakRun, ACancelledRunStillHandsOverTheCellsItPainted)
{
  HeldObject object(&project);
  Prepare(object);
  ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
  const bool held = WaitFor(object.midRun);
  EXPECT_TRUE(held) << "the run never reached its sixth record";
  EXPECT_TRUE(object.Abort()) << "from the test's thread: the user's cancel";
  object.letGo = true;
  ASSERT_TRUE(object.WaitForRun(kRunBound));
  ASSERT_TRUE(held);
  EXPECT_EQ(object.m_runState.load(), nimq_ext::kRunCancelled);
  EXPECT_LT(object.ResultsDelivered(), static_cast<std::uint64_t>(kSteps + 1));
  // Five records went in before the cancel: rows 1 to 4 were left behind.
  const int columns = kLastColumn - kFirstColumn + 1;
  EXPECT_GE(object.Statistics().updatedCells, 4 * columns);
  EXPECT_LT(object.Statistics().updatedCells, kSteps * columns);
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    for (int row = 1; row <= 4; ++row) {
      const ExpectedCell e = Expected(row);
      ExpectCell(column, row, e.elevation, 1, e.time);
    }
  EXPECT_EQ(object.RunGrid(), nullptr);
  EXPECT_EQ(project.IsModified(), 1);
  EXPECT_TRUE(project.GridChanged());
}
