// The grading report's plug-in, query and query object: entry points and ownership, the
// conditions of a run, saved parameters and their load rules, the run codes, and whole runs
// driven through the hooks over a project with a TIN, their files compared with values worked
// out from the driven positions.
#include "nimqext_plugins/duskel/DuskelPlugin.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"

#include "GradingTestSupport.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/tests/SavedQueries.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ZoneGuard.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

using namespace gra_rpt;
using namespace gradingtest;

// These are declared by hand because no included header is relied on for them. C linkage leaves
// the parameter types out of the symbol, so the linker would not notice a signature here that
// differs from the definition.
extern "C" nimq_ext::Plugin* CreatePlugin();
extern "C" void DestroyPlugin(nimq_ext::Plugin*);

namespace {

using nimq_frame_test::ReadFileBytes;
using plugintest::ReplaceOnce;

// Equals the fixture's m_startTime times 1000: the period is kept in seconds, while the fed
// positions carry milliseconds.
constexpr std::int64_t kRunT0 = 1798617600000; // 2026-12-30 08:00:00 UTC, in milliseconds

// Deleter for the unique_ptr below: units obtained from LocalInstance go back through
// DestroyLocalInstance, not through delete.
struct UnitsRelease {
  void operator()(CQuantityUnits* u) const { CQuantityUnits::DestroyLocalInstance(u); }
};

// The query object over a project and units of the test's own.
class TestQueryObject : public DuskelQueryObject {
public:
  // Borrows the project, which must outlive this object, and takes a units instance of its own.
  TestQueryObject(CQJ3File* project) : m_project(project), m_units(CQuantityUnits::LocalInstance())
  {
    // Metres and square metres let the expected report figures be worked out from the driven
    // coordinates without conversion.
    m_units->SetHorizontalDistance(hdist_Meters);
    m_units->SetArea(area_SquareMeters);
  }
  CQJ3File* Project() const override { return m_project; }
  const CQuantityUnits* Units() const override { return m_units.get(); }

private:
  CQJ3File* m_project;
  // Owning the units this way makes the class non-copyable, so the case tables below change
  // objects through references.
  std::unique_ptr<CQuantityUnits, UnitsRelease> m_units;
};

using plugintest::LoadQuery;
using plugintest::SavedQuery;

// Supplies a project with one TIN and a query object set up so that the hooks can be called
// directly, without Execute and its checks.
class DuskelQueryTest : public ::testing::Test {
protected:
  DuskelQueryTest()
  {
    // The height of 100.0 is the one the on-grade passes are driven at. A pass at 100.5 is 0.5 m
    // off, ten times the 0.05 tolerance set below.
    project.AddTin(SquareTin(-100, 100, 100.0, L"Design Surface"), 0xFFFF, qjfile_Visible, 0, 0);
    object.m_connectionState = nimq_ext::kConnectedToSite;
    object.m_selectedMachines.resize(1);
    object.m_machineNames = {L"Dozer 1"};
    // In seconds. The end lies 30600 s later, which is 8 h 30 min, so a report that starts at
    // 08:00 ends at 16:30.
    object.m_startTime = 1798617600;
    object.m_endTime = 1798648200;
    // An index into m_formats, whose single entry is csv. A new object holds -1, meaning that no
    // format is chosen.
    object.m_formatIndex = 0;
    object.m_fileName = CString((folder.Path() / "grading.csv").wstring().c_str());
    GradingParameters& p = object.Parameters();
    // Written in lower case on purpose. The TIN is called "Design Surface", so finding it depends
    // on a match that ignores case, and the report shows the name as given here.
    p.surfaceName = L"design surface";
    p.onGradeTolerance = 0.05;
    // Also sets the number of pass rows in the report: 3 gives rows for 1, 2 and 3 passes, even
    // where an area is zero.
    p.passCounts = 3;
    p.idleTriggerMs = 10000;
    // The drives below move 1 m in 1 s, which is under 2.0 m/s and so counts in speed range 1.
    p.speedRangeDivide = 2.0f;
    // With 1 m cells each cell covers 1 m², so a count of cells can be compared directly with an
    // area in the report.
    p.cellSize = 1.0f;
  }

  // Connected, one machine, a period, a file and the project's surface named in other letter cases.
  void ReadyToExecute(TestQueryObject& o) const
  {
    // The format index is left at -1: the Execute cases do not depend on it, and a missing format
    // only shows when the file is written, as code 18.
    o.m_connectionState = nimq_ext::kConnectedToSite;
    o.m_selectedMachines.resize(1);
    o.m_machineNames = {L"Dozer 1"};
    o.m_startTime = object.m_startTime;
    o.m_endTime = object.m_endTime;
    o.m_fileName = object.m_fileName;
    o.Parameters().surfaceName = L"DESIGN SURFACE";
  }

  void Feed(const Nimbrel::cQueryResult& result)
  {
    // The points are passed both separately and inside the result. Taking them from the same
    // result keeps the two in agreement, also when a test has cleared them.
    object.OnExecute_ProcessResult(0, result.pointsOfInterest, result);
  }

  // Members are destroyed in reverse order, so the query object goes first, then the project it
  // points to, and the folder last. Keep the project declared before the object.
  testsupport::TempFolder folder{"duskel-query"};
  CQJ3File project;
  TestQueryObject object{&project};
};

} // namespace

TEST(DuskelPlugin, EntryPointsAndOwnership)
{
  // Destroying a null plug-in must be accepted and do nothing harmful.
  DestroyPlugin(nullptr);
  nimq_ext::Plugin* plugin = CreatePlugin();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x49FBE08Fu);
  EXPECT_EQ(guid.Data2, 0x5272);
  EXPECT_EQ(guid.Data3, 0x446E);
  const BYTE tail[8] = {0x9C, 0xB2, 0x3B, 0x1D, 0xD4, 0xB3, 0x41, 0x15};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), guid.Data4));

  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  // The plug-in keeps one query and hands out the same pointer on each call, so callers do not own
  // it.
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(query->GetQueryGuid().Data1, 0x49FBE08Fu);
  EXPECT_STREQ(query->GetName().GetString(), L"Grading report");
  EXPECT_STREQ(
      query->GetDescription().GetString(),
      L"Provides detailed information about a machine\u2019s productivity relative to a specified surface "
      L"model.");
  EXPECT_EQ(query->GetVersion(), 65536);

  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(dynamic_cast<DuskelQueryObject*>(object), nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  // Compares addresses: the pages must come from one lasting container, not from one built anew
  // for each call.
  EXPECT_EQ(&query->GetWizardPages(), &query->GetWizardPages());
  // The pointer in object must not be used after this call. The query has to stay usable, though,
  // and give a query object again when asked.
  query->ReleaseObjects();
  // Both outcomes are accepted: no pages, or the full set of six.
  EXPECT_TRUE(query->GetWizardPages().empty() || query->GetWizardPages().size() == 6);
  EXPECT_NE(query->GetQueryObject(), nullptr);
  DestroyPlugin(plugin);
}

TEST(DuskelPlugin, RunsOnlyWithAProjectHoldingASurface)
{
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  // The controller is shared by the whole process, and the projects set below are locals of this
  // test. The earlier project is put back at the end so that later tests do not meet a dangling
  // pointer.
  CQJ3File* const before = controller.GetProject();
  DuskelQuery query(kDuskelGuid);
  CString reason;
  const CString refusal =
      L"In order to run this query there must be a valid project containing at least one surface.";

  controller.SetProject(nullptr);
  EXPECT_FALSE(query.ValidateExecuteConditions(reason));
  EXPECT_STREQ(reason.GetString(), refusal.GetString());

  CQJ3File empty;
  controller.SetProject(&empty);
  // Cleared so that the next comparison cannot pass on the text left by the first refusal.
  reason.Empty();
  EXPECT_FALSE(query.ValidateExecuteConditions(reason));
  EXPECT_STREQ(reason.GetString(), refusal.GetString());

  // A single TIN is enough to turn the refusal into acceptance.
  CQJ3File withTin;
  withTin.AddTin(SquareTin(-100, 100, 1.0, L"T"), 0xFFFF, qjfile_Visible, 0, 0);
  controller.SetProject(&withTin);
  EXPECT_TRUE(query.ValidateExecuteConditions(reason));
  controller.SetProject(before);
}

TEST_F(DuskelQueryTest, ConstructionValuesAndErrorTexts)
{
  // The class itself rather than the test's subclass, so the values checked are those of plain
  // construction.
  DuskelQueryObject fresh;
  EXPECT_EQ(fresh.m_formatIndex, -1);
  EXPECT_TRUE(fresh.m_fileName.IsEmpty());
  EXPECT_FALSE(fresh.m_exportUtc);
  ASSERT_EQ(fresh.m_formats.size(), 1u);
  EXPECT_STREQ(fresh.m_formats[0]->Extensions().GetString(), L"csv");
  EXPECT_STREQ(fresh.m_formats[0]->Name().GetString(), L"Comma-Separated Values");
  const GradingParameters& p = fresh.Parameters();
  EXPECT_TRUE(p.surfaceName.IsEmpty());
  EXPECT_EQ(p.onGradeTolerance, 0.0);
  EXPECT_EQ(p.elevationOffset, 0.0);
  EXPECT_EQ(p.passCounts, 0);
  EXPECT_EQ(p.idleTriggerMs, 0u);
  EXPECT_EQ(p.speedRangeDivide, 0.0f);
  // The one numeric parameter that does not start at 0. A cell size of 0 would also be refused
  // when a saved query is loaded.
  EXPECT_EQ(p.cellSize, 1.0f);
  EXPECT_EQ(fresh.Totals().totalTime, 0u);
  EXPECT_TRUE(fresh.Totals().passAreas.empty());

  EXPECT_STREQ(fresh.TranslateErrorCode(17).GetString(),
               L"Couldn't find reference surface in current project file.");
  EXPECT_STREQ(fresh.TranslateErrorCode(18).GetString(), L"Failed to write to target file.");
  // Code 13 has no text of the report's own. The qualified call bypasses the override, so the two
  // texts agree only if the override passes the code on to the base class.
  EXPECT_STREQ(fresh.TranslateErrorCode(13).GetString(),
               fresh.nimq_ext::QueryObject::TranslateErrorCode(13).GetString());
}

TEST_F(DuskelQueryTest, SavedParametersLoadBackAndKeepTheirFormats)
{
  object.m_exportUtc = true;
  GradingParameters& p = object.Parameters();
  // The accented letters check the encoding: each é must appear in the saved text as the two UTF-8
  // bytes C3 A9.
  p.surfaceName = L"Sub-grade \u00e9t\u00e9";
  p.elevationOffset = -0.25;
  // The largest 32-bit unsigned value. Written or read as a signed number it would come out as -1.
  p.idleTriggerMs = 4294967295u;
  // 1.5, 0.25 and -0.25 are exact in binary, so the six decimals in the saved text bring back
  // exactly the same values.
  p.speedRangeDivide = 1.5f;
  p.cellSize = 0.25f;
  const std::string xml = SavedQuery(object);
  testsupport::LeaveFuzzSeed("duskelsavedquery", "saved.xml", xml);
  // The file name depends on the temporary folder, so the text is checked up to the opening tag
  // here and from the closing tag on below.
  EXPECT_NE(xml.find("<ExportParams><FileName>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</FileName><Format>0</Format><ExportUTC>1</ExportUTC></ExportParams>"),
            std::string::npos)
      << xml;
  // Checked as one unbroken string, because the order matters as well as the values: loading takes
  // them in this order and stops at the first one it cannot use.
  EXPECT_NE(
      xml.find("<ConfigParams><SurfaceName>Sub-grade \xC3\xA9t\xC3\xA9</SurfaceName>"
               "<OnGradeTolerance>0.050000</OnGradeTolerance><ElevationOffset>-0.250000</ElevationOffset>"
               "<PassCounts>3</PassCounts><IdleTriggerDt>4294967295</IdleTriggerDt>"
               "<SpeedRangeDivide>1.500000</SpeedRangeDivide><AsBuiltCellSize>0.250000</AsBuiltCellSize>"
               "</ConfigParams>"),
      std::string::npos)
      << xml;

  TestQueryObject loaded(&project);
  ASSERT_TRUE(LoadQuery(loaded, xml));
  EXPECT_STREQ(loaded.m_fileName.GetString(), object.m_fileName.GetString());
  EXPECT_EQ(loaded.m_formatIndex, 0);
  EXPECT_TRUE(loaded.m_exportUtc);
  const GradingParameters& q = loaded.Parameters();
  EXPECT_STREQ(q.surfaceName.GetString(), p.surfaceName.GetString());
  ExpectSameNumbers(q, p);
  EXPECT_EQ(loaded.m_startTime, object.m_startTime);
  const std::string again = SavedQuery(loaded);
  // Only the part from the export parameters on is compared. What the frame saves before it is
  // left out.
  EXPECT_EQ(again.substr(again.find("<ExportParams>")), xml.substr(xml.find("<ExportParams>")))
      << "a loaded query saves the same values";
}

// A failed load does not roll back. Values read before the failing one stay in the object, and
// those after it keep what they held.
TEST_F(DuskelQueryTest, LoadStopsAtTheFirstMissingOrUnreadableValue)
{
  const std::string xml = SavedQuery(object);
  struct LoadCase {
    const char* what;
    std::string from, to;
    bool loads;
    // How far the configuration got: the number of its values taken, in saved order.
    int taken;
  };
  // The last number counts the configuration values taken. With an infinite offset it is 2: name
  // and tolerance are loaded, the offset and all that follows are not. Faults in the export
  // parameters give 0, since these are read first. 4294967296 is one more than 32 bits hold, and
  // 1e39 exceeds the largest float, about 3.4e38. A negative pass count and blanks around a number
  // are accepted.
  const LoadCase cases[] = {
      {"export parameters missing", "<ExportParams>", "<Other>", false, 0},
      {"format missing", "<Format>0</Format>", "", false, 0},
      {"format unreadable", "<Format>0</Format>", "<Format>x</Format>", false, 0},
      {"file name without text", "<FileName>", "<FileName/><Unused>", false, 0},
      {"configuration missing", "<ConfigParams>", "<Other>", false, 0},
      {"surface name missing", "<SurfaceName>", "<Unused>", false, 0},
      {"tolerance unreadable", "<OnGradeTolerance>0.050000", "<OnGradeTolerance>abc", false, 1},
      {"offset not finite", "<ElevationOffset>0.000000", "<ElevationOffset>inf", false, 2},
      {"pass count not an integer", "<PassCounts>3", "<PassCounts>3.5", false, 3},
      {"idle trigger negative", "<IdleTriggerDt>10000", "<IdleTriggerDt>-1", false, 4},
      {"idle trigger beyond 32 bits", "<IdleTriggerDt>10000", "<IdleTriggerDt>4294967296", false, 4},
      {"speed not a number", "<SpeedRangeDivide>2.000000", "<SpeedRangeDivide>nan", false, 5},
      {"speed beyond a float", "<SpeedRangeDivide>2.000000", "<SpeedRangeDivide>1e39", false, 5},
      {"cell size missing", "<AsBuiltCellSize>1.000000</AsBuiltCellSize>", "", false, 6},
      {"cell size of 0", "<AsBuiltCellSize>1.000000", "<AsBuiltCellSize>0.000000", false, 6},
      {"cell size negative", "<AsBuiltCellSize>1.000000", "<AsBuiltCellSize>-1.000000", false, 6},
      {"negative pass count", "<PassCounts>3", "<PassCounts>-4", true, 7},
      {"blanks around numbers", "<OnGradeTolerance>0.050000", "<OnGradeTolerance> 0.050000 ", true, 7},
  };
  for (const LoadCase& c : cases) {
    std::string edited = xml;
    ReplaceOnce(edited, c.from, c.to);
    TestQueryObject target(&project);
    GradingParameters& t = target.Parameters();
    // Starting values that differ from every saved one, so that a value left alone can be told
    // from one loaded. Without them the saved offset of 0 would look loaded in an object that
    // never read it.
    t.surfaceName = L"before";
    t.onGradeTolerance = 9.0;
    t.elevationOffset = 9.0;
    t.passCounts = 9;
    t.idleTriggerMs = 9;
    t.speedRangeDivide = 9.0f;
    t.cellSize = 9.0f;
    // The reference c points into the array, so the subtraction gives the index of the case and
    // each seed gets its own file name, load-0.xml onwards.
    testsupport::LeaveFuzzSeed("duskelsavedquery", std::string("load-") + std::to_string(&c - cases) + ".xml",
                               edited);
    EXPECT_EQ(LoadQuery(target, edited), c.loads) << c.what;
    // One flag for each value in saved order. The pass count is 3 except in the case that loads
    // -4.
    const bool taken[7] = {t.surfaceName == L"design surface",
                           t.onGradeTolerance == 0.05,
                           t.elevationOffset == 0.0,
                           t.passCounts == (c.loads && c.taken == 7 && c.to == "<PassCounts>-4" ? -4 : 3),
                           t.idleTriggerMs == 10000,
                           t.speedRangeDivide == 2.0f,
                           t.cellSize == 1.0f};
    // Exactly the first c.taken flags must be set. For 3 these are name, tolerance and offset,
    // while the other four must still hold their starting values.
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(taken[i], i < c.taken) << c.what << ": value " << i;
  }
}

TEST_F(DuskelQueryTest, AnAbsentOrUnreadableOptionKeepsItsValue)
{
  const std::string xml = SavedQuery(object); // ExportUTC 0
  struct OptionCase {
    const char* to;
    bool before, after;
  };
  // Unlike the other export values, this one may be absent or unreadable without failing the load.
  // The first two cases start at true, so that keeping the value differs from a reset to false. A
  // 7 reads as off, so not every non-zero number means on.
  const OptionCase cases[] = {
      {"", true, true},
      {"<ExportUTC>yes</ExportUTC>", true, true},
      {"<ExportUTC>1</ExportUTC>", false, true},
      {"<ExportUTC>7</ExportUTC>", true, false},
      {"<ExportUTC>0</ExportUTC>", true, false},
  };
  for (const OptionCase& c : cases) {
    std::string edited = xml;
    ReplaceOnce(edited, "<ExportUTC>0</ExportUTC>", c.to);
    TestQueryObject target(&project);
    target.m_exportUtc = c.before;
    EXPECT_TRUE(LoadQuery(target, edited)) << c.to;
    EXPECT_EQ(target.m_exportUtc, c.after) << c.to;
  }
}

TEST_F(DuskelQueryTest, ExecuteRefusesWithTheFrameAndReportCodes)
{
  struct ExecuteCase {
    const char* what;
    std::function<void(TestQueryObject&)> change;
    unsigned code;
  };
  // Each change but the last spoils one condition of an object that is otherwise ready. Exactly
  // one machine is needed, so none and two both give 14. "Design" gives 17 because part of a
  // surface's name is no match.
  const ExecuteCase cases[] = {
      {"a run going", [](TestQueryObject& o) { o.m_runState = nimq_ext::kRunCancelled; }, 2},
      {"not connected", [](TestQueryObject& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; }, 13},
      {"two machines", [](TestQueryObject& o) { o.m_selectedMachines.resize(2); }, 14},
      {"no machine", [](TestQueryObject& o) { o.m_selectedMachines.clear(); }, 14},
      {"no period end", [](TestQueryObject& o) { o.m_endTime = 0; }, 14},
      {"no such surface", [](TestQueryObject& o) { o.Parameters().surfaceName = L"Design"; }, 17},
      {"no surface name", [](TestQueryObject& o) { o.Parameters().surfaceName.Empty(); }, 17},
      {"no file", [](TestQueryObject& o) { o.m_fileName.Empty(); }, 14},
      {"no file nor surface",
       [](TestQueryObject& o) {
         // Both the file and the surface are wrong here. The result is 17 and not 14, which fixes
         // that the surface is checked before the file.
         o.m_fileName.Empty();
         o.Parameters().surfaceName = L"x";
       },
       17},
  };
  for (const ExecuteCase& c : cases) {
    TestQueryObject o(&project);
    // Must come before the change, which it would otherwise overwrite.
    ReadyToExecute(o);
    c.change(o);
    EXPECT_FALSE(o.Execute()) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), c.code) << c.what;
  }
  // Every condition of the report met: the host's Execute decides (here: no server to run on).
  TestQueryObject o(&project);
  ReadyToExecute(o);
  EXPECT_FALSE(o.Execute());
  EXPECT_EQ(o.m_errorCode.load(), 13u);
}

TEST_F(DuskelQueryTest, RunThroughTheHooksWritesTheReportOfTheDrivenPositions)
{
  // Local time is two hours ahead of UTC here. With the UTC option on, the report must still show
  // 08:00 and not 10:00.
  testsupport::ZoneGuard zone("<+02>-2");
  object.m_exportUtc = true;
  // Creates the grid and the updater for this run, so it has to come before any result is fed.
  object.OnExecute_Init();
  ASSERT_NE(object.RunGrid(), nullptr);
  ASSERT_NE(object.RunUpdater(), nullptr);
  object.OnExecute_PreServerExecute(0);
  object.OnExecute_PreProcessResults(0);

  // First pass on grade: 20 s north at 1 m/s from northing 1; then 15 s still (idle from 10 s).
  std::int64_t t = kRunT0;
  double n = 1.0;
  // The first position has nothing before it to measure from and adds no time. It only starts the
  // stretch.
  Feed(EdgeAt(t, n));
  // Each step is 1 m in 1000 ms, at the surface height and under automatic control. This gives the
  // 20 s reported for speed range 1, for automatic and for on grade.
  for (int i = 0; i < 20; ++i)
    Feed(EdgeAt(t += 1000, n += 1.0, 100.0, kAutomaticControl));
  // Three steps of 5 s without movement. Once the 10 s trigger is reached the whole stand counts
  // as idle, hence 15 s and not 5 s, and none of it counts as on-grade time.
  for (int i = 0; i < 3; ++i)
    Feed(EdgeAt(t += 5000, n));
  // A gap, then 10 s of a second pass over the start of the strip, 0.5 m high and reversing (no
  // speed range while reversing).
  t += 30000;
  n = 1.0;
  // Starts a new stretch: the 30 s gap is not counted, so the total is 20 + 15 + 10 = 45 s.
  // Although this pass is out of tolerance, it still raises the pass number of cells that the
  // first one left on grade.
  Feed(EdgeAt(t, n, 100.5));
  for (int i = 0; i < 10; ++i)
    Feed(EdgeAt(t += 1000, n += 1.0, 100.5, kReversing));

  // The census the report should come to, taken from the grid by a walk of the test's own.
  std::uint64_t onGrade = 0;
  // Indexing a map with a missing key yields 0, so the row for 3 passes can be formatted below
  // even when no cell has that many.
  std::map<int, std::uint64_t> byPasses;
  // This walk has to come before post-processing, which releases the grid. Empty cell slots and
  // cells with value 0 are left out, as they are not on grade.
  for (const auto& [key, block] : object.RunGrid()->Blocks())
    for (const guSparseGrid::Cell* cell : *block)
      if (cell && cell->value != 0) {
        ++onGrade;
        ++byPasses[cell->passes];
      }
  // The lower bounds keep the comparison meaningful: an empty grid would otherwise agree with a
  // report full of zeros.
  ASSERT_GT(onGrade, 30u);
  ASSERT_GT(byPasses[2], 10u) << "the second pass went over cells of the first";
  const GradingTotals& totals = object.Totals();
  // 1 + 20 + 3 for the first pass and the stand, 1 + 10 for the second pass.
  EXPECT_EQ(totals.totalPositions, 35);
  EXPECT_EQ(totals.validPositions, 35);
  EXPECT_EQ(totals.droppedPositions, 0);

  // Writes the file and then lets go of the grid, which the checks that follow rely on.
  object.OnExecute_PostProcessResults(0);
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_EQ(object.RunGrid(), nullptr);
  object.OnExecute_Done();

  const double area = static_cast<double>(onGrade);
  // The rate divides by the total time of 45 s, or 0.0125 h, not by the 20 s on grade. As an
  // example, 40 m² would give 3200 m²/h.
  const double rate = area / (45000.0 / 3600000.0);
  char areaRows[512];
  std::snprintf(areaRows, sizeof areaRows,
                "Total area where machine is within on-grade tolerance:,%.3fm\xC2\xB2\r\n"
                "Average rate where machine is within on-grade tolerance:,%.3fm\xC2\xB2/h\r\n"
                "Total area where machine has made 1 passes on-grade:,%.3fm\xC2\xB2\r\n"
                "Total area where machine has made 2 passes on-grade:,%.3fm\xC2\xB2\r\n"
                "Total area where machine has made 3 passes on-grade:,%.3fm\xC2\xB2\r\n",
                area, rate, static_cast<double>(byPasses[1]), static_cast<double>(byPasses[2]),
                static_cast<double>(byPasses[3]));
  // The file starts with a UTF-8 byte order mark and its rows end in CR LF. Values containing a
  // comma, such as "0m, 45s", are quoted, while a plain 0s is not.
  const std::string expected = std::string("\xEF\xBB\xBF") +
                               "Machine name:,Dozer 1\r\n"
                               "Reference surface name:,design surface\r\n"
                               "Query started:,\"12/30/26,  08:00:00\"\r\n"
                               "Query ended:,\"12/30/26,  16:30:00\"\r\n"
                               "On-grade tolerance:,0.0500m\r\n"
                               "Surface offset:,0.0000m\r\n"
                               "Speed-range trigger:,2.0000m/s\r\n"
                               "\r\n"
                               "Total time:,\"0m, 45s\"\r\n"
                               "\r\n"
                               "Idle time:,\"0m, 15s\"\r\n"
                               "Time in speed range 1:,\"0m, 20s\"\r\n"
                               "Time in speed range 2:,0s\r\n"
                               "Time in automatic:,\"0m, 20s\"\r\n"
                               "Time when machine is within on-grade tolerance:,\"0m, 20s\"\r\n"
                               "Time when machine is out of on-grade tolerance:,\"0m, 10s\"\r\n"
                               "Time when machine is in reverse:,\"0m, 10s\"\r\n" +
                               areaRows;
  EXPECT_EQ(ReadFileBytes(folder.Path() / "grading.csv"), expected);
}

// A second run of the same query object over the same positions writes the same report: its
// times, areas and pass-count rows are its own, not added to the first run's.
TEST_F(DuskelQueryTest, ASecondRunReportsItselfAlone)
{
  // Drives the same 10 s pass through all the hooks and returns the bytes of the file, which the
  // second call overwrites.
  auto run = [&] {
    object.OnExecute_Init();
    object.OnExecute_PreServerExecute(0);
    object.OnExecute_PreProcessResults(0);
    std::int64_t t = kRunT0;
    double n = 1.0;
    Feed(EdgeAt(t, n));
    for (int i = 0; i < 10; ++i)
      Feed(EdgeAt(t += 1000, n += 1.0, 100.0, kAutomaticControl));
    object.OnExecute_PostProcessResults(0);
    object.OnExecute_Done();
    EXPECT_EQ(object.m_errorCode.load(), 0u);
    return ReadFileBytes(folder.Path() / "grading.csv");
  };
  const std::string first = run();
  // A copy, because Totals returns a reference to values that the second run replaces. Binding a
  // reference here would compare the totals with themselves.
  const GradingTotals once = object.Totals();
  // Makes sure that the first report holds real figures, so that two equal but empty reports
  // cannot pass.
  ASSERT_NE(first.find("Total time:,\"0m, 10s\""), std::string::npos) << first;
  EXPECT_EQ(run(), first);
  const GradingTotals& twice = object.Totals();
  EXPECT_EQ(twice.totalTime, once.totalTime);
  EXPECT_EQ(twice.withinToleranceTime, once.withinToleranceTime);
  EXPECT_EQ(twice.onGradeArea, once.onGradeArea);
  EXPECT_EQ(twice.passAreas, once.passAreas);
}

TEST_F(DuskelQueryTest, ARunWhoseResultsNeverPassWritesZeroRowsAndAPassRowPerCount)
{
  // Local time is one hour ahead of UTC and the UTC option is off, so the 08:00 UTC start is
  // reported as 09:00.
  testsupport::ZoneGuard zone("<+01>-1");
  object.OnExecute_Init();
  Nimbrel::cQueryResult noPoints = EdgeAt(kRunT0, 5.0);
  // An otherwise good result with its points removed, the first of two ways for a result to be
  // dropped.
  noPoints.pointsOfInterest.clear();
  Feed(noPoints);
  // Both ends of the edge lie on the same point, so it has no width to cover ground with.
  Feed(EdgeResult(kRunT0 + 1000, {10, 6, 100}, {10, 6, 100}));
  object.OnExecute_PostProcessResults(0);
  object.OnExecute_Done();
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_EQ(object.Totals().droppedPositions, 2);
  // Compared for equality, so no other reason may have been recorded alongside.
  EXPECT_EQ(object.Totals().dropReasons, kDropInvalidPoints);

  // With no result accepted, the area and the total time are both 0. The rate must then come out
  // as 0.000 rather than as the result of dividing by zero.
  const std::string head = std::string("\xEF\xBB\xBF") +
                           "Machine name:,Dozer 1\r\n"
                           "Reference surface name:,design surface\r\n"
                           "Query started:,\"12/30/26,  09:00:00\"\r\n"
                           "Query ended:,\"12/30/26,  17:30:00\"\r\n"
                           "On-grade tolerance:,0.0500m\r\n"
                           "Surface offset:,0.0000m\r\n"
                           "Speed-range trigger:,2.0000m/s\r\n"
                           "\r\n"
                           "Total time:,0s\r\n"
                           "\r\n"
                           "Idle time:,0s\r\n"
                           "Time in speed range 1:,0s\r\n"
                           "Time in speed range 2:,0s\r\n"
                           "Time in automatic:,0s\r\n"
                           "Time when machine is within on-grade tolerance:,0s\r\n"
                           "Time when machine is out of on-grade tolerance:,0s\r\n"
                           "Time when machine is in reverse:,0s\r\n"
                           "Total area where machine is within on-grade tolerance:,0.000m\xC2\xB2\r\n"
                           "Average rate where machine is within on-grade tolerance:,0.000m\xC2\xB2/h\r\n";
  const std::string passRows = "Total area where machine has made 1 passes on-grade:,0.000m\xC2\xB2\r\n"
                               "Total area where machine has made 2 passes on-grade:,0.000m\xC2\xB2\r\n"
                               "Total area where machine has made 3 passes on-grade:,0.000m\xC2\xB2\r\n";
  EXPECT_EQ(ReadFileBytes(folder.Path() / "grading.csv"), head + passRows);

  // The next run of the same object lists its own pass-count areas only, not the first run's
  // again before them; with no pass counts it adds none.
  object.Parameters().passCounts = 1;
  object.OnExecute_Init();
  object.OnExecute_PostProcessResults(0);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "grading.csv"),
            head + "Total area where machine has made 1 passes on-grade:,0.000m\xC2\xB2\r\n");

  TestQueryObject fresh(&project);
  fresh.m_machineNames = object.m_machineNames;
  fresh.m_startTime = object.m_startTime;
  fresh.m_endTime = object.m_endTime;
  // Needed because a new object has no format chosen, and the write would fail.
  fresh.m_formatIndex = 0;
  fresh.m_fileName = object.m_fileName;
  fresh.Parameters() = object.Parameters();
  // Has to follow the copy of the parameters, which would otherwise bring the pass count of 1
  // back.
  fresh.Parameters().passCounts = 0;
  fresh.OnExecute_Init();
  fresh.OnExecute_PostProcessResults(0);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "grading.csv"), head) << "the report ends after the rate";
}

TEST_F(DuskelQueryTest, AFileThatCannotBeWrittenEndsTheRunWithCode18)
{
  struct WriteCase {
    const char* what;
    std::function<void(TestQueryObject&)> change;
  };
  // Two cases spoil the path and two the format. Index 1 is one past the only entry in m_formats.
  const WriteCase cases[] = {
      {"folder missing",
       [&](TestQueryObject& o) {
         o.m_fileName = CString((folder.Path() / "none" / "r.csv").wstring().c_str());
       }},
      {"a folder's name",
       [&](TestQueryObject& o) { o.m_fileName = CString(folder.Path().wstring().c_str()); }},
      {"no format chosen", [](TestQueryObject& o) { o.m_formatIndex = -1; }},
      {"no such format", [](TestQueryObject& o) { o.m_formatIndex = 1; }},
  };
  for (const WriteCase& c : cases) {
    TestQueryObject o(&project);
    o.m_formatIndex = 0;
    o.m_fileName = object.m_fileName;
    o.Parameters().surfaceName = L"Design Surface";
    // Applied to a setup that could be written, so the single change is what causes the failure.
    c.change(o);
    o.OnExecute_Init();
    o.OnExecute_PostProcessResults(0);
    EXPECT_EQ(o.m_errorCode.load(), kErrorWriteFailed) << c.what;
    // A failed write ends the run through the error code alone. The run state must not read as
    // cancelled.
    EXPECT_EQ(o.m_runState.load(), nimq_ext::kRunIdle) << c.what << ": no user's cancel";
    o.OnExecute_Done();
  }
  // The two format cases still had this path as their target, so this shows that nothing is
  // created when there is no format to write with.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "grading.csv"));
}

TEST_F(DuskelQueryTest, DoneReleasesTheRunObjectsOfARunThatNeverPostProcessed)
{
  object.OnExecute_Init();
  Feed(EdgeAt(kRunT0, 5.0));
  ASSERT_NE(object.RunGrid(), nullptr);
  // Done is called without post-processing. It must free the run objects by itself and must not
  // write a report.
  object.OnExecute_Done();
  EXPECT_EQ(object.RunGrid(), nullptr);
  EXPECT_EQ(object.RunUpdater(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "grading.csv"));

  // A surface the project no longer holds: the run still counts, nothing is on grade.
  object.Parameters().surfaceName = L"gone";
  // The hooks are called directly, so the check in Execute that gives 17 for an unknown surface
  // does not apply, and the run starts without one.
  object.OnExecute_Init();
  Feed(EdgeAt(kRunT0, 5.0));
  Feed(EdgeAt(kRunT0 + 1000, 6.0));
  // Only the second position adds time, 1000 ms after the first. With no surface to compare
  // against, all of it counts as out of tolerance.
  EXPECT_EQ(object.Totals().outsideToleranceTime, 1000u);
  object.OnExecute_Done();
}
