// The grid update's plug-in, query and query object: entry points, pages and ownership, the
// condition of a run, the saved elevation rule and its load rules, the run codes, and runs driven
// through the hooks over a project whose current grid takes the cells.
#include "nimqext_plugins/lumbrak/LumbrakPlugin.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"

#include "GridTestSupport.h"
#include "nimbrel/GridUpdaterGrid.h"
#include "nimqext/HostPages.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/tests/SavedQueries.h"
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"
#include "nimqext_plugins/lumbrak/ResultsSummaryDlg.h"
#include "project/QJ3File.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>

using namespace grd_upd;
using gridtest::EdgeAt;
using gridtest::kCreated;

// Declared by hand with C linkage, because these tests call the entry points linked into the test
// program instead of looking them up in a loaded module.
extern "C" nimq_ext::Plugin* CreatePlugin();
extern "C" void DestroyPlugin(nimq_ext::Plugin*);

namespace {

// The query object over a project of the test's own.
class TestQueryObject : public LumbrakQueryObject {
public:
  // The project is borrowed and may be null; it must outlive the object.
  explicit TestQueryObject(CQJ3File* project) : m_project(project) {}
  CQJ3File* Project() const override { return m_project; }
  CQJ3File* m_project;
};

using plugintest::LoadQuery;
using plugintest::SavedQuery;

// Gives each test a fresh project with an empty 20 x 20 current grid, and helpers that drive a run
// without a server by calling the hooks directly.
class LumbrakQueryTest : public ::testing::Test {
protected:
  // Assigned in the body, when the project member is already constructed. The project owns the
  // grid, so the fixture never deletes it.
  LumbrakQueryTest() { grid = gridtest::AddCurrentGrid(project); }

  // Fills in all that the tested refusals look at: connection, machines and a period whose end is
  // 30600 after its start. A test can then spoil one condition at a time.
  void ReadyToExecute(TestQueryObject& o) const
  {
    o.m_connectionState = nimq_ext::kConnectedToSite;
    o.m_selectedMachines.resize(2);
    o.m_machineNames = {L"Dozer 1", L"Grader 2"};
    o.m_startTime = 1798617600;
    o.m_endTime = 1798648200;
  }
  // One run through the hooks: the records of one machine.
  void Run(TestQueryObject& o, const std::vector<Nimbrel::cQueryResult>& records)
  {
    // Init has to come first, since it sets up the run's grid and filter; Done has to come last,
    // since it lets the grid go and the project's marks are checked only after it.
    o.OnExecute_Init();
    for (const Nimbrel::cQueryResult& r : records)
      o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
    o.OnExecute_PostProcessResults(0);
    o.OnExecute_Done();
  }
  // Gives steps + 1 records, 1 m and 1000 ms apart. North(6, z) is seven edges from northing 2002
  // to 2008, each from easting 1005 to 1009, so the six steps between them sweep columns 5 to 8
  // and rows 2 to 7.
  static std::vector<Nimbrel::cQueryResult> North(int steps, double z, std::uint64_t t0 = kCreated + 1000)
  {
    std::vector<Nimbrel::cQueryResult> records;
    for (int i = 0; i <= steps; ++i)
      records.push_back(EdgeAt(t0 + 1000u * i, 2.0 + i, z));
    return records;
  }

  CQJ3File project;
  CGeoZGrid* grid = nullptr; // the project's current grid
};

} // namespace

TEST(LumbrakPlugin, EntryPointsPagesAndOwnership)
{
  // Destroying null must be harmless.
  DestroyPlugin(nullptr);
  nimq_ext::Plugin* plugin = CreatePlugin();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x32756D39u);
  EXPECT_EQ(guid.Data2, 0x2D4A);
  EXPECT_EQ(guid.Data3, 0x465E);
  const BYTE tail[8] = {0x90, 0x7D, 0xAF, 0x5A, 0xD8, 0x47, 0x81, 0xC5};
  // With the three fields above, this pins the whole GUID.
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), guid.Data4));

  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(query->GetQueryGuid().Data1, 0x32756D39u);
  EXPECT_STREQ(query->GetName().GetString(), L"Grid surface model generation");
  EXPECT_STREQ(
      query->GetDescription().GetString(),
      L"Loads/updates the current selected grid surface with data based on specified filter criteria");
  EXPECT_EQ(query->GetVersion(), 65536);

  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(dynamic_cast<LumbrakQueryObject*>(object), nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);

  std::vector<nimq_ext::CWizardPage*>& pages = query->GetWizardPages();
  // The same vector must come back: a second call may not build the pages again.
  EXPECT_EQ(&query->GetWizardPages(), &pages);
  // Fatal, because the checks below index up to pages[8]. Their order is the order of the wizard.
  ASSERT_EQ(pages.size(), 9u);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDatabaseConnDlg*>(pages[0]), nullptr);
  auto* selection = dynamic_cast<nimq_ext::CWPMachineOperatorSelectDlg*>(pages[1]);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->m_flags & 0xFFFF0000u, 0u) << "several machines, with operators";
  EXPECT_NE(dynamic_cast<nimq_ext::CWPActivityDelaySelectDlg*>(pages[2]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPMaterialSelectDlg*>(pages[3]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDateTimeSelectDlg*>(pages[4]), nullptr);
  auto* flags = dynamic_cast<nimq_ext::CWPFilterFlagsSelectDlg*>(pages[5]);
  ASSERT_NE(flags, nullptr);
  // The two masks together hold exactly the bits the updater tests: 0x4000 | 0x8000 = 0xC000 for
  // the status word and 0x80000 for the positioning word.
  EXPECT_EQ(flags->RequiredMask(), 0x0000C000u);
  EXPECT_EQ(flags->ExcludedMask(), 0x00080000u);
  auto* elevation = dynamic_cast<CWPElevFilterSelectDlg*>(pages[6]);
  ASSERT_NE(elevation, nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPExecuteStatusDlg*>(pages[7]), nullptr);
  auto* results = dynamic_cast<CWPResultsSummaryDlg*>(pages[8]);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(elevation->m_flags & 0x8u, 0x8u);
  EXPECT_EQ(results->m_flags & 0x8u, 0x8u);
  EXPECT_STREQ(elevation->GetTitle().GetString(), L"Elevation Filter");
  EXPECT_STREQ(results->GetTitle().GetString(), L"Results Summary");

  // After a release the query must still hand out an object. Pointers taken before this call are
  // not used again.
  query->ReleaseObjects();
  EXPECT_NE(query->GetQueryObject(), nullptr);
  DestroyPlugin(plugin);
}

TEST(LumbrakPlugin, RunsOnlyWithAProjectHoldingACurrentGrid)
{
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  // The controller is process-wide, so the project found here is restored at the end for the tests
  // that follow.
  CQJ3File* const before = controller.GetProject();
  LumbrakQuery query(kLumbrakGuid);
  const CString refusal =
      L"In order to run this query there must be a valid project with a grid set as the current grid!";

  CQJ3File empty;
  CQJ3File withGrid;
  gridtest::AddCurrentGrid(withGrid);
  // A project alone is not enough: the empty one has no current grid and is refused with the same
  // text as no project.
  const struct {
    CQJ3File* project;
    bool runs;
  } cases[] = {{nullptr, false}, {&empty, false}, {&withGrid, true}};
  for (const auto& c : cases) {
    controller.SetProject(c.project);
    // A fresh string for each case, so that an accepted run is seen to leave no text behind.
    CString reason;
    EXPECT_EQ(query.ValidateExecuteConditions(reason), c.runs);
    EXPECT_STREQ(reason.GetString(), c.runs ? L"" : refusal.GetString());
  }
  controller.SetProject(before);
}

TEST_F(LumbrakQueryTest, TheElevationRuleIsSavedAndLoadedBack)
{
  // The last value is the largest a 32-bit rule can hold; it must be written as an unsigned number
  // and not as -1.
  for (std::uint32_t flags : {9u, 1u, 2u, 4u, 4294967295u}) {
    TestQueryObject source(&project);
    source.SetElevationFlags(flags);
    const std::string xml = SavedQuery(source);
    EXPECT_NE(xml.find("<ElevFilterFlags>" + std::to_string(flags) + "</ElevFilterFlags>"), std::string::npos)
        << xml;
    testsupport::LeaveFuzzSeed("lumbraksavedquery", "saved-" + std::to_string(flags) + ".xml", xml);
    TestQueryObject target(&project);
    // 77 is none of the saved values, so a load that reports success without storing the rule
    // would show.
    target.SetElevationFlags(77);
    EXPECT_TRUE(LoadQuery(target, xml));
    EXPECT_EQ(target.ElevationFlags(), flags);
  }
}

TEST_F(LumbrakQueryTest, ALoadNeedsAReadableElevationRule)
{
  TestQueryObject source(&project);
  source.SetElevationFlags(4);
  const std::string xml = SavedQuery(source);
  const std::string saved = "<ElevFilterFlags>4</ElevFilterFlags>";
  // Fatal, because the replacements below use the position found; without a match, replace would
  // throw.
  ASSERT_NE(xml.find(saved), std::string::npos);
  // The refused texts are a missing element, an empty one, a non-number, a negative, a fraction
  // and 2^32, one past the range. Blanks around the number and unknown elements before it are
  // tolerated. The 77 in the refused cases shows that a failed load leaves the rule as it was.
  const struct {
    const char* to;
    bool loads;
    std::uint32_t flags; // after the load
  } cases[] = {
      {"", false, 77},
      {"<ElevFilterFlags/>", false, 77},
      {"<ElevFilterFlags>x</ElevFilterFlags>", false, 77},
      {"<ElevFilterFlags>-2</ElevFilterFlags>", false, 77},
      {"<ElevFilterFlags>2.5</ElevFilterFlags>", false, 77},
      {"<ElevFilterFlags>4294967296</ElevFilterFlags>", false, 77},
      {"<ElevFilterFlags> 2 </ElevFilterFlags>", true, 2},
      {"<Other>2</Other><ElevFilterFlags>6</ElevFilterFlags>", true, 6},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string edited = xml;
    edited.replace(edited.find(saved), saved.size(), c.to);
    testsupport::LeaveFuzzSeed("lumbraksavedquery", "load-" + std::to_string(n++) + ".xml", edited);
    TestQueryObject target(&project);
    target.SetElevationFlags(77);
    EXPECT_EQ(LoadQuery(target, edited), c.loads) << c.to;
    EXPECT_EQ(target.ElevationFlags(), c.flags) << c.to;
  }
  // The host's values come first: without them nothing of the plug-in's is read.
  std::string noHost = xml;
  // Both tags of the block are renamed, so the document stays well formed and the load fails for
  // the missing host values and not for broken XML. The opening tag's text cannot match the
  // closing one, which has a slash after the bracket.
  for (const std::string tag : {"<QueryHostValues>", "</QueryHostValues>"}) {
    const std::size_t at = noHost.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    noHost.replace(at, tag.size(), tag[1] == '/' ? "</Other>" : "<Other>");
  }
  TestQueryObject target(&project);
  target.SetElevationFlags(77);
  EXPECT_FALSE(LoadQuery(target, noHost));
  EXPECT_EQ(target.ElevationFlags(), 77u);
}

TEST_F(LumbrakQueryTest, ExecuteRefusesWithTheFrameCodes)
{
  // Each case spoils one condition of a ready object, except the last, which spoils two: code 2
  // there shows that a run in progress is tested before the connection.
  const struct {
    const char* what;
    std::function<void(TestQueryObject&)> change;
    unsigned code;
  } cases[] = {
      {"a run going", [](TestQueryObject& o) { o.m_runState = nimq_ext::kRunCancelled; }, 2},
      {"not connected", [](TestQueryObject& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; }, 13},
      {"no machine", [](TestQueryObject& o) { o.m_selectedMachines.clear(); }, 14},
      {"no period start", [](TestQueryObject& o) { o.m_startTime = 0; }, 14},
      {"no period end", [](TestQueryObject& o) { o.m_endTime = 0; }, 14},
      {"cancelled and not connected",
       [](TestQueryObject& o) {
         o.m_runState = nimq_ext::kRunCancelled;
         o.m_connectionState = 0;
       },
       2},
  };
  for (const auto& c : cases) {
    // A new object each time, so that one case's change cannot reach the next.
    TestQueryObject o(&project);
    ReadyToExecute(o);
    c.change(o);
    EXPECT_FALSE(o.Execute()) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), c.code) << c.what;
    EXPECT_FALSE(o.IsRunning());
  }
  // Every condition met, two machines: the host's Execute decides (here: no server to run on).
  TestQueryObject o(&project);
  ReadyToExecute(o);
  EXPECT_FALSE(o.Execute());
  // The same code as the not connected case, although this object's state says it is connected.
  EXPECT_EQ(o.m_errorCode.load(), 13u);
}

// Runs the same records twice on one object: first refused by the filter, then accepted, to show
// that the project is marked only when a cell was written.
TEST_F(LumbrakQueryTest, ARunPaintsTheCurrentGridAndMarksTheProject)
{
  TestQueryObject o(&project);
  // Set before Init, which takes the object's flags over into the run's filter.
  o.m_requiredFlags[1] = kRtkFixed;
  // Both marks are cleared so that only the runs below can account for their state.
  project.SetModifiedFlag(0);
  project.SetGridChanged(false);
  o.OnExecute_Init();
  ASSERT_NE(o.RunGrid(), nullptr);
  EXPECT_EQ(o.RunGrid()->Grid(), grid);
  EXPECT_EQ(o.Grid(), o.RunGrid());
  EXPECT_EQ(o.Filter().required[1], kRtkFixed);
  for (const Nimbrel::cQueryResult& r : North(6, 20.5))
    o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  o.OnExecute_Done();
  // Done gives up the run's view of the grid but keeps the statistics, which are read below.
  EXPECT_EQ(o.RunGrid(), nullptr);
  EXPECT_EQ(o.Grid(), nullptr);
  // Every record lacked the required RTK fixed flag.
  EXPECT_EQ(o.Statistics().totalPositions, 7);
  EXPECT_EQ(o.Statistics().droppedPositions, 7);
  EXPECT_EQ(o.Statistics().dropReasons, kDropRtkFixed);
  EXPECT_EQ(project.IsModified(), 0) << "no cell updated";
  EXPECT_FALSE(project.GridChanged());

  // The next Init picks this up; the refused run must not leave its filter behind.
  o.m_requiredFlags[1] = 0;
  Run(o, North(6, 20.5));
  const UpdateStatistics& s = o.Statistics();
  EXPECT_EQ(s.totalPositions, 7) << "the second run counts itself alone";
  EXPECT_EQ(s.validPositions, 7);
  EXPECT_EQ(s.droppedPositions, 0);
  EXPECT_EQ(s.dropReasons, 0u);
  ASSERT_GT(s.updatedCells, 0);
  // Equality means that each cell was written exactly once, although neighbouring steps share an
  // edge.
  EXPECT_EQ(static_cast<std::uint32_t>(s.updatedCells), grid->DataCount());
  // Cell (7, 4) spans easting 1007 to 1008 and northing 2004 to 2005, well inside the swept area.
  EXPECT_FLOAT_EQ(static_cast<float>(grid->GridElevation(7, 4)), 20.5f);
  EXPECT_EQ(project.IsModified(), 1);
  EXPECT_TRUE(project.GridChanged());
}

TEST_F(LumbrakQueryTest, ARunThatUpdatesNoCellLeavesTheProjectsMarksAsTheyWere)
{
  // Run with the marks off and on, since a run without updates may neither set nor clear them.
  for (int before : {0, 1}) {
    TestQueryObject o(&project);
    project.SetModifiedFlag(before);
    project.SetGridChanged(before != 0);
    // Records older than every cell: under the rule of a new object (newer only) all are skipped.
    const std::uint64_t newer = kCreated + 600000;
    // The records are stamped kCreated + 1000 to kCreated + 7000, all earlier than the cells'
    // kCreated + 600000. Their height plays no part, as a new object's rule takes every elevation.
    const float z = 10.0f;
    for (int column = 0; column < gridtest::kCells; ++column)
      for (int row = 0; row < gridtest::kCells; ++row)
        grid->SetValue(column, row, &z, nullptr, nullptr, &newer, nullptr);
    Run(o, North(6, 20.5));
    EXPECT_EQ(o.Statistics().updatedCells, 0);
    EXPECT_GT(o.Statistics().droppedCells, 0);
    EXPECT_EQ(o.Statistics().dropReasons, kDropOutdated);
    EXPECT_EQ(project.IsModified(), before);
    EXPECT_EQ(project.GridChanged(), before != 0);
    EXPECT_EQ(grid->GridElevation(7, 4), 10.0);
  }
}

TEST_F(LumbrakQueryTest, WithoutAGridOnlyTheTotalIsCounted)
{
  CQJ3File noGrid;
  // The cast gives both list entries the same type; a bare nullptr beside a project pointer would
  // not compile here.
  for (CQJ3File* p : {static_cast<CQJ3File*>(nullptr), &noGrid}) {
    TestQueryObject o(p);
    o.OnExecute_Init();
    EXPECT_EQ(o.RunGrid(), nullptr);
    for (const Nimbrel::cQueryResult& r : North(4, 20.0)) {
      o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
      EXPECT_EQ(o.LastStatus(), Nimbrel::guLumbrakr::kNoGrid);
    }
    o.OnExecute_Done();
    EXPECT_EQ(o.Statistics().totalPositions, 5);
    // No grid is neither a valid nor a dropped position, so the five records show up in the total
    // alone.
    EXPECT_EQ(o.Statistics().validPositions + o.Statistics().droppedPositions, 0);
  }
  EXPECT_EQ(noGrid.IsModified(), 0);
}

// Two machines in one run: the second machine's first record is its own first position, not a
// step from where the first machine stopped, so no cell between the two paths is painted.
TEST_F(LumbrakQueryTest, EachMachineStartsItsOwnPathInARunOfSeveral)
{
  TestQueryObject o(&project);
  // The first machine ends with its edge in row 5; the second starts 4 m farther north (within
  // a step) in row 9, earlier in the period, and drives on to row 12.
  const std::vector<Nimbrel::cQueryResult> machines[2] = {
      North(3, 20.0, kCreated + 100000),
      {EdgeAt(kCreated + 1000, 9.0, 21.0), EdgeAt(kCreated + 2000, 10.0, 21.0),
       EdgeAt(kCreated + 3000, 11.0, 21.0), EdgeAt(kCreated + 4000, 12.0, 21.0)}};
  o.OnExecute_Init();
  for (int machine = 0; machine < 2; ++machine) {
    // The hooks around each machine's records have to end the previous path. Without that, the
    // move from northing 2005 to 2009 would count as a step and paint the rows in between.
    o.OnExecute_PreServerExecute(machine);
    o.OnExecute_PreProcessResults(machine);
    for (std::size_t i = 0; i < machines[machine].size(); ++i) {
      const Nimbrel::cQueryResult& r = machines[machine][i];
      o.OnExecute_ProcessResult(machine, r.pointsOfInterest, r);
      // Only a path's first record is checked: it sets the reference from which the following ones
      // sweep.
      if (i == 0) {
        EXPECT_EQ(o.LastStatus(), Nimbrel::guLumbrakr::kFirstPosition) << machine;
      }
    }
    o.OnExecute_PostProcessResults(machine);
  }
  o.OnExecute_Done();
  // Looks across the full width of the grid, so a stray cell outside the edge's columns 5 to 8
  // would be found too.
  for (int column = 0; column < gridtest::kCells; ++column)
    for (int row = 6; row <= 8; ++row)
      EXPECT_FALSE(grid->GetValue(column, row, nullptr, nullptr, nullptr, nullptr, nullptr))
          << column << "," << row;
  // Each machine's own path: rows 2 to 4 of the first, 9 to 11 of the second.
  EXPECT_FLOAT_EQ(static_cast<float>(grid->GridElevation(7, 3)), 20.0f);
  // Row 10 lies between northing 2010 and 2011, on the second path from 2009 to 2012, and so
  // carries that machine's height.
  EXPECT_FLOAT_EQ(static_cast<float>(grid->GridElevation(7, 10)), 21.0f);
  // Init ran once for both machines, so the counts add up: four records each, eight in all, with
  // both first positions counted as valid.
  const UpdateStatistics& s = o.Statistics();
  EXPECT_EQ(s.totalPositions, 8) << "the statistics are the run's, over both machines";
  EXPECT_EQ(s.validPositions, 8);
  EXPECT_EQ(s.droppedPositions, 0);
}
