// The report's plug-in, query and query object: entry points and ownership, saved parameters and
// their load rules, the run codes, and runs driven through the hooks whose files are compared
// byte for byte, including failed, cancelled and empty runs and a second run of one object.
#include "nimqext_plugins/fenwar/FenwarPlugin.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"

#include "FenwarTestSupport.h"
#include "nimqext/HostPages.h"
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

using namespace act_rpt;
using namespace fenwartest;
using nimq_frame_test::FolderNames;
using nimq_frame_test::ReadFileBytes;
using nimq_frame_test::Text;
using nimq_frame_test::WriteFileBytes;

// Exercises the report in three ways: through the plug-in's entry points, through its saved XML
// and through its run hooks called directly. A run is OnExecute_Init, OnExecute_ProcessResult for
// each record, OnExecute_PostProcessResults and OnExecute_Done. The writer opens at the first
// event, the summary follows in the post-processing step, and the target file appears only when
// Done ends a run without failure or cancel. MakeReady fills in valid parameters first, so that a
// test then changes just the values it is about.
extern "C" nimq_ext::Plugin* CreatePlugin();
// With C linkage the symbol carries no parameter types, so the linker would not notice a changed
// signature; both declarations have to be kept in step with the definitions by hand.
extern "C" void DestroyPlugin(nimq_ext::Plugin*);

namespace {

// Returns the bytes that a save produces, with the export parameters inside a SavedQuery root. The
// checks are EXPECTs because the function returns a value.
std::string SavedQuery(FenwarQueryObject& object)
{
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  // The flag gives the direction: false writes the object into the element, true in LoadQuery
  // reads it back.
  EXPECT_TRUE(object.Serialise(root, false));
  nimq_frame_test::MemoryStream out;
  EXPECT_TRUE(document.Save(out, false));
  return out.bytes;
}

// Returns false both for text that yields no root element, in which case the object is not
// touched, and for parameters that Serialise refuses.
bool LoadQuery(FenwarQueryObject& object, const std::string& xml)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(xml.data(), xml.size()) || !document.GetRootElement())
    return false;
  return object.Serialise(document.GetRootElement(), true);
}

class FenwarQueryTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    // Makes the object fit to run with `target` as its file; tests change single values after
    // this.
    MakeReady(object, target);
    FillCatalogues(object);
  }

  testsupport::TempFolder folder{"fenwar-query"};
  // Initialised from `folder`, so it has to stay declared after it: members are initialised in the
  // order of their declaration.
  std::filesystem::path target = folder.Path() / "activities.csv";
  FenwarQueryObject object;
};

} // namespace

TEST(FenwarPlugin, EntryPointsOwnershipAndPages)
{
  // Destroying null is allowed and does nothing.
  DestroyPlugin(nullptr);
  nimq_ext::Plugin* plugin = CreatePlugin();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0xAF667E50u);
  EXPECT_EQ(guid.Data2, 0xA713);
  EXPECT_EQ(guid.Data3, 0x4948);
  const BYTE tail[8] = {0xAC, 0xED, 0xE2, 0x74, 0x9C, 0xAA, 0x33, 0x93};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), guid.Data4));

  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  // The plug-in hands out the same query on each call, and the query does the same with its object
  // and its list of pages.
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(query->GetQueryGuid().Data1, 0xAF667E50u);
  EXPECT_EQ(Text(query->GetName()), L"Activities and delays report");
  EXPECT_EQ(Text(query->GetDescription()),
            L"Lists time spent per activity and delay and idle-time for a specified machine.");
  EXPECT_EQ(query->GetVersion(), 65536);
  CString reason;
  EXPECT_TRUE(query->ValidateExecuteConditions(reason)) << "the host's: every state";

  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(dynamic_cast<FenwarQueryObject*>(object), nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);

  std::vector<nimq_ext::CWizardPage*>& pages = query->GetWizardPages();
  EXPECT_EQ(&query->GetWizardPages(), &pages);
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDatabaseConnDlg*>(pages[0]), nullptr);
  ASSERT_NE(dynamic_cast<nimq_ext::CWPMachineOperatorSelectDlg*>(pages[1]), nullptr);
  // Masking first means that all the selection options must be set, while other bits of m_flags
  // are left out of the comparison.
  EXPECT_EQ(pages[1]->m_flags & kFenwarSelectionOptions, kFenwarSelectionOptions);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDateTimeSelectDlg*>(pages[2]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPExecuteStatusDlg*>(pages[4]), nullptr);
  // Positions 3 and 5 hold the report's own pages; the others checked here are host pages.
  for (std::size_t own : {3u, 5u}) {
    EXPECT_EQ(pages[own]->m_flags & 0x8u, 0x8u) << own;
    EXPECT_EQ(pages[own]->Resources(), pages[3]->Resources());
  }
  EXPECT_EQ(Text(pages[3]->GetTitle()), L"Export settings");
  EXPECT_EQ(Text(pages[5]->GetTitle()), L"Results summary");
  const std::vector<nimq_ext::CWizardPage*> first = pages;
  // After this call the earlier object and page pointers must not be used; the getters below
  // supply new ones.
  query->ReleaseObjects();
  EXPECT_NE(query->GetQueryObject(), nullptr);
  EXPECT_EQ(query->GetWizardPages().size(), 6u) << "made afresh";
  DestroyPlugin(plugin);
}

TEST_F(FenwarQueryTest, ConstructionValuesFormatAndErrorTexts)
{
  // A separate object is needed here, since SetUp has already filled in the fixture's own.
  const FenwarQueryObject fresh;
  EXPECT_EQ(fresh.m_formatIndex, -1);
  EXPECT_TRUE(fresh.m_fileName.IsEmpty());
  EXPECT_FALSE(fresh.m_exportHeadings);
  EXPECT_FALSE(fresh.m_exportUtc);
  EXPECT_EQ(fresh.ProcessedMachine(), -1);
  EXPECT_FALSE(fresh.WriterOpen());
  EXPECT_EQ(fresh.Counters().records, 0);
  // The start value -1 equals an id of ~0u read as signed. A first record whose four ids are all
  // ~0u is therefore no change and no event, as a layout case further down shows.
  for (ActivityKind kind : kAllActivityKinds)
    EXPECT_EQ(fresh.Log().LastId(kind), -1);
  ASSERT_EQ(fresh.m_formats.size(), 1u);
  const ExportFormat& csv = *fresh.m_formats[0];
  EXPECT_EQ(Text(csv.Name()), L"Comma-Separated Values");
  EXPECT_EQ(Text(csv.Description()), L"Comma-Separated Values  --  Rows of fields delimeted by commas "
                                     L"(suitable for import into Microsoft Excel)");
  EXPECT_EQ(Text(csv.Filter()), L"Csv files (*.csv)|*.csv|");
  EXPECT_EQ(Text(csv.Extensions()), L"csv");
  EXPECT_EQ(Text(object.TranslateErrorCode(17)), L"Failed to write to target file.");
  nimq_ext::QueryObject host;
  // Codes other than the report's own 17 get the host's text, so a plain host object supplies the
  // expected values.
  for (unsigned code : {2u, 13u, 14u, 18u})
    EXPECT_EQ(Text(object.TranslateErrorCode(code)), Text(host.TranslateErrorCode(code))) << code;
}

TEST_F(FenwarQueryTest, SavedParametersRoundTrip)
{
  // Characters outside ASCII show that the name is saved as UTF-8: U+00E5 becomes C3 A5 and U+00E9
  // becomes C3 A9 in the text expected below.
  object.m_fileName = L"/home/\u00e5sa/r\u00e9sum\u00e9 activities.csv";
  object.m_exportHeadings = true;
  object.m_exportUtc = false;
  const std::string xml = SavedQuery(object);
  // Passes the saved text on as a fuzzing seed; nothing below depends on it.
  testsupport::LeaveFuzzSeed("fenwarsavedquery", "saved.xml", xml);
  const std::size_t params = xml.find("<ExportParams>");
  ASSERT_NE(params, std::string::npos) << xml;
  // Matches the whole element in one piece, which fixes the order of its children and allows no
  // white space between them.
  EXPECT_NE(xml.find("<ExportParams><FileName>/home/\xC3\xA5sa/r\xC3\xA9sum\xC3\xA9 activities.csv</FileName>"
                     "<Format>0</Format><ExportHeadings>1</ExportHeadings><ExportUTC>0</ExportUTC>"
                     "</ExportParams>"),
            std::string::npos)
      << xml;

  FenwarQueryObject loaded;
  // Both flags start as the opposite of what was saved, headings false and UTC true, so each shows
  // that the load really wrote it.
  loaded.m_exportUtc = true;
  ASSERT_TRUE(LoadQuery(loaded, xml));
  EXPECT_EQ(Text(loaded.m_fileName), Text(object.m_fileName));
  EXPECT_EQ(loaded.m_formatIndex, 0);
  EXPECT_TRUE(loaded.m_exportHeadings);
  EXPECT_FALSE(loaded.m_exportUtc);
  // The start time belongs to the host's part of the parameters, so this shows that the load
  // covers that part too.
  EXPECT_EQ(loaded.m_startTime, kPeriodStart);
}

TEST_F(FenwarQueryTest, LoadRulesOfTheExportParameters)
{
  // Both flags are saved as 1 while a new object has them false, so a true after a load can only
  // come from the text.
  object.m_exportHeadings = true;
  object.m_exportUtc = true;
  const std::string saved = SavedQuery(object);
  // The saved text with every `from` replaced.
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string xml = saved;
    // Without this check, an edit that matched nothing would leave the saved text as it was and
    // test the wrong thing.
    EXPECT_NE(xml.find(from), std::string::npos) << from;
    // The search goes on behind the inserted text, so a replacement that contained `from` could
    // not loop for ever. Replacing "StartTime>" changes the opening and the closing tag alike and
    // keeps the XML well formed.
    for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
      xml.replace(at, from.size(), to);
    return xml;
  };
  // The path lies in a temporary folder and is not known beforehand, so the FileName element is
  // cut out by its position.
  const std::size_t nameStart = saved.find("<FileName>");
  const std::size_t nameEnd = saved.find("</FileName>") + std::string("</FileName>").size();
  ASSERT_NE(nameStart, std::string::npos);
  struct Case {
    const char* name;
    std::string xml;
    bool loads;
    bool headings; // the flags after the load, each false before it
    bool utc;
  };
  // Format, FileName and the host's values are required; the two flags are optional. A flag of 1
  // sets, 0 and 2 clear, and a missing or unreadable one leaves the object's value alone.
  const Case cases[] = {
      {"as saved", saved, true, true, true},
      {"no Format", edited("<Format>0</Format>", ""), false, false, false},
      {"Format no number", edited("<Format>0</Format>", "<Format>first</Format>"), false, false, false},
      {"no FileName", edited(saved.substr(nameStart, nameEnd - nameStart), ""), false, false, false},
      {"FileName without text", edited(saved.substr(nameStart, nameEnd - nameStart), "<FileName/>"), false,
       false, false},
      {"no ExportParams", edited("ExportParams>", "OtherParams>"), false, false, false},
      {"no host value StartTime", edited("StartTime>", "Start>"), false, false, false},
      {"no headings flag: kept", edited("<ExportHeadings>1</ExportHeadings>", ""), true, false, true},
      {"flag 0 clears", edited("<ExportUTC>1</ExportUTC>", "<ExportUTC>0</ExportUTC>"), true, true, false},
      {"flag 2 clears", edited("<ExportUTC>1</ExportUTC>", "<ExportUTC>2</ExportUTC>"), true, true, false},
      {"unreadable flag: kept",
       edited("<ExportHeadings>1</ExportHeadings>", "<ExportHeadings>yes</ExportHeadings>"), true, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FenwarQueryObject loaded;
    EXPECT_EQ(LoadQuery(loaded, c.xml), c.loads);
    if (c.loads) {
      EXPECT_EQ(loaded.m_formatIndex, 0);
      EXPECT_EQ(Text(loaded.m_fileName), Text(object.m_fileName));
    }
    // Checked after refused loads as well: those must leave both flags at false although the text
    // holds 1 for each.
    EXPECT_EQ(loaded.m_exportHeadings, c.headings);
    EXPECT_EQ(loaded.m_exportUtc, c.utc);
  }
}

TEST_F(FenwarQueryTest, ExecuteRefusalCodes)
{
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(FenwarQueryObject&);
    unsigned code;
  };
  // Each case spoils one value of an object that is otherwise ready: the run state gives code 2,
  // the connection 13, and a missing or surplus parameter 14. Exactly one machine is accepted, so
  // both none and two are refused.
  const Case cases[] = {
      {"a run going", [](FenwarQueryObject& o) { o.m_runState = nimq_ext::kRunCancelled; }, 2},
      {"not connected to a site",
       [](FenwarQueryObject& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; }, 13},
      {"two machines", [](FenwarQueryObject& o) { o.m_selectedMachines.resize(2); }, 14},
      {"no machine", [](FenwarQueryObject& o) { o.m_selectedMachines.clear(); }, 14},
      {"no period start", [](FenwarQueryObject& o) { o.m_startTime = 0; }, 14},
      {"no period end", [](FenwarQueryObject& o) { o.m_endTime = 0; }, 14},
      {"no target file", [](FenwarQueryObject& o) { o.m_fileName.Empty(); }, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FenwarQueryObject o;
    MakeReady(o, target);
    c.change(o);
    EXPECT_FALSE(o.Execute());
    EXPECT_EQ(o.m_errorCode.load(), c.code);
    // Holds for the first case too, whose state was set to kRunCancelled before the call.
    EXPECT_FALSE(o.IsRunning());
  }
  // A refusal comes before any output, so none of the cases has created the file.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(FenwarQueryTest, RunWritesEventsAndSummary)
{
  object.m_exportHeadings = true;
  // With times in UTC the expected bytes do not depend on the time zone of the machine that runs
  // the test.
  object.m_exportUtc = true;
  // The hooks are called one by one instead of through RunHooks, so the writer and the file can be
  // checked between the steps.
  object.OnExecute_Init();
  const std::vector<Nimbrel::cQueryResult> results = ExampleResults();
  for (std::size_t i = 0; i < results.size(); ++i) {
    object.OnExecute_ProcessResult(0, results[i].pointsOfInterest, results[i]);
    EXPECT_TRUE(object.WriterOpen()) << "open from the first event on: " << i;
  }
  EXPECT_EQ(object.ProcessedMachine(), 0);
  object.OnExecute_PostProcessResults(0);
  EXPECT_FALSE(std::filesystem::exists(target)) << "the file is put in place at the run's end";
  object.OnExecute_Done();
  EXPECT_FALSE(object.WriterOpen());
  ASSERT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_EQ(ReadFileBytes(target), kExampleFile);
  const ActivityCounters& c = object.Counters();
  // Five records make only three events: a record that changes none of the current ids is counted
  // but gets no line of its own.
  EXPECT_EQ(c.records, 5);
  EXPECT_EQ(c.events, 3);
  EXPECT_EQ(c.operators, 2);
  EXPECT_EQ(c.activities, 2);
  EXPECT_EQ(c.delays, 2);
  EXPECT_EQ(c.materials, 1);
}

TEST_F(FenwarQueryTest, FileLayoutsOfTheOptions)
{
  // The UTF-8 byte order mark, with which each written file begins.
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    bool headings;
    std::vector<Nimbrel::cQueryResult> results;
    std::string file;
  };
  // Times are in milliseconds from the period start, shown as 08:00:00. In the first case 61000
  // gives "1m, 1s", quoted because of its comma; in the second 500 gives "< 1s", which needs no
  // quotes. In the third the operator changes at 62000, so the event reads 08:01:02; the unnamed
  // operator gets "1m, 2s" and the named one the last second up to 63000, while the other three
  // periods run on to "1m, 3s".
  const Case cases[] = {
      {"nothing changes after the first record: one line, periods up to the last record",
       false,
       {Result(0, 5, 8, 9, 2), Result(61000, 5, 8, 9, 2)},
       bom + "12/30/26,08:00:00,\"Wait, fuel\",Dozing,Ben,Grus\r\n\r\n\r\n\r\nSummary\r\n"
             "Delay,\"Wait, fuel\",\"1m, 1s\"\r\nActivity,Dozing,\"1m, 1s\"\r\nOperator,Ben,\"1m, 1s\"\r\n"
             "Material,Grus,\"1m, 1s\"\r\n"},
      {"ids without rows: empty names, and a line of them leaves no commas behind",
       true,
       {Result(0, 40, 70, 90, 20), Result(500, 40, 70, 90, 20)},
       bom + "Date,Time,Delay,Activity,Operator,Material\r\n12/30/26,08:00:00\r\n\r\n\r\n\r\nSummary\r\n"
             "Delay,,< 1s\r\nActivity,,< 1s\r\nOperator,,< 1s\r\nMaterial,,< 1s\r\n"},
      {"all four ids -1 on the first record: its periods start there; the first change is the event",
       false,
       {Result(0, ~0u, ~0u, ~0u, ~0u), Result(2000, ~0u, ~0u, ~0u, ~0u), Result(62000, 4, ~0u, ~0u, ~0u),
        Result(63000, 4, ~0u, ~0u, ~0u)},
       bom + "12/30/26,08:01:02,,,\xC3\x85sa \xC3\x96"
             "berg\r\n\r\n\r\n\r\nSummary\r\n"
             "Delay,,\"1m, 3s\"\r\nActivity,,\"1m, 3s\"\r\nOperator,,\"1m, 2s\"\r\n"
             "Operator,\xC3\x85sa \xC3\x96"
             "berg,\"0m, 1s\"\r\nMaterial,,\"1m, 3s\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case keeps the ids and counts of one from reaching the next; the
    // target is shared, so each run also replaces the file before it.
    FenwarQueryObject o;
    MakeReady(o, target);
    FillCatalogues(o);
    o.m_exportHeadings = c.headings;
    o.m_exportUtc = true;
    RunHooks(o, c.results);
    EXPECT_EQ(o.m_errorCode.load(), 0u);
    EXPECT_EQ(ReadFileBytes(target), c.file);
  }
}

TEST_F(FenwarQueryTest, ARunWithoutResultsWritesNoFileAndASecondRunReportsItselfAlone)
{
  object.m_exportUtc = true;
  RunHooks(object, ExampleResults());
  ASSERT_EQ(object.m_errorCode.load(), 0u);
  ASSERT_TRUE(std::filesystem::exists(target));
  // Removed so that a file found after the next run could only have come from that run.
  std::filesystem::remove(target);

  RunHooks(object, {});
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_FALSE(std::filesystem::exists(target));
  const ActivityCounters& c = object.Counters();
  EXPECT_EQ(c.records, 0) << "an earlier run's counts are not this run's";
  EXPECT_EQ(c.events, 0);
  EXPECT_EQ(c.operators, 0);
  EXPECT_TRUE(object.Log().Entries(ActivityKind::Operator).empty());

  // The same records once more: the same file, the first record an event again.
  RunHooks(object, {Result(0, 5, 8, 9, 2), Result(61000, 5, 8, 9, 2)});
  EXPECT_EQ(object.Counters().records, 2);
  // Starting a run has forgotten the earlier ids, so the first record counts as a change; the
  // second carries the same ids and adds no event.
  EXPECT_EQ(object.Counters().events, 1);
  EXPECT_EQ(object.Counters().operators, 1);
  const std::string text = ReadFileBytes(target);
  // Neither of these two records leads to this name, so finding it would mean that entries of the
  // earlier run were still in the log.
  EXPECT_EQ(text.find("Trimming"), std::string::npos) << text;
  EXPECT_NE(text.find("Operator,Ben,\"1m, 1s\"\r\n"), std::string::npos) << text;
}

TEST_F(FenwarQueryTest, WriteFailuresEndTheRunWithCode17AndKeepTheEarlierFile)
{
  // The literal is split because a hex escape takes in all the hex digits that follow, and the
  // "ea" of "earlier" would become part of \xBF.
  const std::string earlier = "\xEF\xBB\xBF"
                              "earlier report\r\n";
  struct Case {
    const char* name;
    void (*change)(FenwarQueryObject&, const std::filesystem::path& folder);
    std::size_t sizeLimit; // 0: none
    int recordsSeen;
  };
  // The first two cases fail when the first event tries to open the writer, so the count stays at
  // 1. In the third the records are buffered, all 5 are counted, and the 200-byte limit is met
  // only at the close.
  const Case cases[] = {
      {"the file cannot be created",
       [](FenwarQueryObject& o, const std::filesystem::path& folder) {
         o.m_fileName = CString((folder / "missing" / "activities.csv").wstring().c_str());
       },
       0, 1},
      {"no format chosen", [](FenwarQueryObject& o, const std::filesystem::path&) { o.m_formatIndex = -1; },
       0, 1},
      {"the file does not fit: the close at the run's end fails",
       [](FenwarQueryObject&, const std::filesystem::path&) {}, 200, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(target, earlier);
    FenwarQueryObject o;
    MakeReady(o, target);
    FillCatalogues(o);
    o.m_exportHeadings = true;
    // Has to follow MakeReady, which would otherwise set the spoilt values right again.
    c.change(o, folder.Path());
    if (c.sizeLimit) {
      // The limit ends with this block, so it does not affect the file that the next case writes
      // as its earlier report.
      testsupport::FileSizeLimit limit(c.sizeLimit);
      RunHooks(o, ExampleResults());
    } else {
      RunHooks(o, ExampleResults());
    }
    EXPECT_EQ(o.m_errorCode.load(), kErrorWriteFailed);
    EXPECT_EQ(o.m_runState.load(), nimq_ext::kRunIdle) << "not a user's cancel";
    EXPECT_EQ(o.Counters().records, c.recordsSeen);
    EXPECT_FALSE(o.WriterOpen());
    EXPECT_EQ(ReadFileBytes(target), earlier);
    // The one name left also shows that the failed run has not left a partly written file beside
    // the target.
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"activities.csv"});
  }
}

TEST_F(FenwarQueryTest, ACancelledRunLeavesTheEarlierFileWhole)
{
  const std::string earlier = "\xEF\xBB\xBF"
                              "earlier report\r\n";
  WriteFileBytes(target, earlier);
  // The post-processing hook is left out: this run goes from its records straight to Done with its
  // writer still open.
  object.OnExecute_Init();
  for (const Nimbrel::cQueryResult& r : ExampleResults())
    object.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  object.m_runState = nimq_ext::kRunCancelled; // the user's cancel, as the host marks it
  object.OnExecute_Done();
  EXPECT_FALSE(object.WriterOpen());
  // A cancel is told by the run state alone and is not reported as an error.
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_EQ(ReadFileBytes(target), earlier);
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"activities.csv"});
}

TEST_F(FenwarQueryTest, ASummaryThatIsNotWrittenFailsTheRun)
{
  // Enough operators for the summary to overflow the writer's buffer: the file may take the
  // event lines but no more, so the summary's write fails before the run's end.
  std::vector<Nimbrel::cQueryResult> results;
  // Each record brings a new operator, ids 1000 to 4999, one second apart, so each is an event and
  // the summary gets 4000 operator lines. The largest time, 3,999,000, fits the 32-bit type
  // easily.
  for (std::uint32_t i = 0; i < 4000; ++i)
    results.push_back(Result(1000 * i, 1000 + i, 7, 9, 2));
  // A first run without a limit gives the sizes from which the limit of the second is worked out.
  RunHooks(object, results);
  ASSERT_EQ(object.m_errorCode.load(), 0u);
  const std::string whole = ReadFileBytes(target);
  const std::size_t events = whole.find("\r\n\r\n\r\n\r\nSummary\r\n");
  ASSERT_NE(events, std::string::npos);
  // A shorter summary could wait in the buffer until the close, and the failure would then come in
  // Done instead of the post-processing step.
  ASSERT_GT(whole.size() - events, 64u * 1024) << "the summary outgrows the writer's buffer";
  std::filesystem::remove(target);

  object.OnExecute_Init();
  for (const Nimbrel::cQueryResult& r : results)
    object.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  ASSERT_EQ(object.m_errorCode.load(), 0u);
  {
    // `events` is the offset of the line end that closes the last event line; adding 2 lets those
    // two bytes in and leaves no room for the summary.
    testsupport::FileSizeLimit limit(events + 2);
    object.OnExecute_PostProcessResults(0);
    EXPECT_EQ(object.m_errorCode.load(), kErrorWriteFailed) << "at the summary, before the run's end";
    // Done runs while the limit still holds, so the missing part cannot be written at the close
    // after all.
    object.OnExecute_Done();
  }
  EXPECT_EQ(object.m_errorCode.load(), kErrorWriteFailed);
  EXPECT_EQ(object.Counters().operators, 4000);
  EXPECT_FALSE(std::filesystem::exists(target));
  // An empty folder means that neither the target nor a partly written file remains.
  EXPECT_TRUE(FolderNames(folder.Path()).empty());
}
