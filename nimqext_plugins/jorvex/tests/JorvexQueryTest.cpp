// The machine status report's query object: construction values and texts, saved parameters and
// their load rules, the run codes of Execute, and runs driven through the hooks whose files are
// compared byte for byte, with the failures of the file on every step.
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"

#include "TimelineTestSupport.h"
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace mst_rpt;
using namespace jorvextest;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kT0 = 1714550400000; // 2024-05-01 08:00:00 UTC, in milliseconds

// The query object whose run the test drives through the hooks itself: the host's Execute is
// never asked to start one.
class DrivenQuery : public JorvexQueryObject {
public:
  // Counts the requests to start, including refused ones, so 0 proves that Execute gave up before
  // it reached the host.
  int hostRuns = 0;
  bool hostAccepts = true;

protected:
  bool StartHostRun() override
  {
    ++hostRuns;
    return hostAccepts;
  }
};

// A writer that fails at the step the test chooses, writing nothing anywhere.
struct FailurePlan {
  bool open = true;
  bool headings = true;
  // With 1, the first record succeeds (0 < 1) and the second fails (1 < 1).
  int recordsBeforeFailure = -1; // -1: never fails
  int created = 0;
  int destroyed = 0;
  int closed = 0;
};

class PlannedWriter : public FileWriter {
public:
  // The plan is held by reference, so it must outlive the writer; the tests read its counts after
  // the writer has been destroyed.
  explicit PlannedWriter(FailurePlan& plan) : m_plan(plan) {}
  bool Open(const CString&) override { return m_plan.open; }
  bool Close() override
  {
    ++m_plan.closed;
    return true;
  }
  bool WriteHeadings(const std::vector<CString>&) override { return m_plan.headings; }
  bool WriteRecord(const std::vector<CString>&) override
  {
    // A negative limit ends the test before the count is touched; otherwise each call counts,
    // including the one that fails.
    return m_plan.recordsBeforeFailure < 0 || m_records++ < m_plan.recordsBeforeFailure;
  }

private:
  FailurePlan& m_plan;
  int m_records = 0;
};

class PlannedFormat : public ExportFormat {
public:
  explicit PlannedFormat(FailurePlan& plan)
      : ExportFormat({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}), m_plan(plan)
  {
  }
  // The caller gets a new writer and has to hand it back through DestroyWriter. Equal created and
  // destroyed counts therefore show that no writer was lost or returned twice.
  FileWriter* CreateWriter() override
  {
    ++m_plan.created;
    return new PlannedWriter(m_plan);
  }
  void DestroyWriter(FileWriter* writer) override
  {
    ++m_plan.destroyed;
    ExportFormat::DestroyWriter(writer);
  }

private:
  FailurePlan& m_plan;
};

using nimq_frame_test::MemoryStream;

std::string SavedQuery(JorvexQueryObject& object)
{
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  // EXPECT is used rather than ASSERT because ASSERT returns without a value, which a function
  // returning a string cannot do.
  EXPECT_TRUE(object.Serialise(root, false));
  MemoryStream out;
  EXPECT_TRUE(document.Save(out, false));
  return out.bytes;
}

// False means unreadable XML, no root element or a load the object refused. In the last case the
// object may already hold some of the new values.
bool LoadQuery(JorvexQueryObject& object, const std::string& xml)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(xml.data(), xml.size()) || !document.GetRootElement())
    return false;
  return object.Serialise(document.GetRootElement(), true);
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  // Without this check a missing text would make replace throw. The assertion leaves only this
  // helper, so the calling test goes on with the text unedited.
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::string ReadAll(const fs::path& path)
{
  // Binary mode keeps the byte order mark and the CR LF line ends as written. A file that cannot
  // be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a run needs but the host: connected, two machines, a period, a file.
void ReadyToExecute(JorvexQueryObject& o, const fs::path& target)
{
  o.m_connectionState = nimq_ext::kConnectedToSite;
  o.m_selectedMachines.resize(2);
  o.m_machineNames = {L"Dozer 12", L"Roller \u00e4"};
  // The period is in seconds while kT0 is in milliseconds, hence the division. It runs from 07:00
  // to 10:00 UTC and so encloses the records of both machines.
  o.m_startTime = kT0 / 1000 - 3600;
  o.m_endTime = kT0 / 1000 + 7200;
  o.m_formatIndex = 0;
  o.m_fileName = CString(target.wstring().c_str());
  o.m_exportHeadings = true;
  o.m_exportUtc = true;
  o.m_idleTriggerMs = 3000;
}

// The first machine moves 1 m a second for four seconds and then stands for eight, RTK fixed
// throughout and in automatic for records 5 to 8; the second has a record without a point and
// then a single valid record an hour later.
void DriveTwoMachines(JorvexQueryObject& o)
{
  for (int i = 0; i <= 12; ++i) {
    // The position is i up to record 4 and 4.0 from then on, so the machine stands from second 4
    // to second 12, well past the 3000 ms idle trigger.
    const Nimbrel::cQueryResult r =
        PrimaryAt(kT0 + 1000 * i, i <= 4 ? i : 4.0, kRtkGnss, i >= 5 && i <= 8 ? kAutomaticControl : 0);
    o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  }
  // Each machine is closed before the first record of the next one, as the query object has a
  // single timeline for the machine in progress.
  o.OnExecute_PostProcessResults(0);
  // This record lies at 08:58:20, before the valid one. If it counted for the times, the second
  // machine's row would start there instead of at 09:00:00.
  const Nimbrel::cQueryResult dropped = NoPoint(kT0 + 3500000);
  o.OnExecute_ProcessResult(1, dropped.pointsOfInterest, dropped);
  const Nimbrel::cQueryResult single = PrimaryAt(kT0 + 3600000, 7.0);
  o.OnExecute_ProcessResult(1, single.pointsOfInterest, single);
  o.OnExecute_PostProcessResults(1);
  o.OnExecute_Done();
}

const char kHeadingLine[] =
    "MachineName,StartDate,StartTime,StopDate,StopTime,Duration,IdleTime,QelvRtkFixedTime,"
    "PzGpsEnhancedTime,AutomaticTime\r\n";
// The shares are parts of the 12 logged seconds: 8 / 12 is 66.67%, 11 / 12 is 91.67% and 3 / 12 is
// 25.00%. The duration is quoted because it contains a comma.
const char kDozerLine[] =
    "Dozer 12,05/01/24,08:00:00,05/01/24,08:00:12,\"0m, 12s\",66.67%,91.67%,0.00%,25.00%\r\n";
// A single valid record gives equal start and stop times and a total of 0, for which every share
// is 0.00% rather than a division by zero. The name's last letter is two bytes in UTF-8.
const char kRollerLine[] =
    "Roller \xC3\xA4,05/01/24,09:00:00,05/01/24,09:00:00,0s,0.00%,0.00%,0.00%,0.00%\r\n";
// A std::string rather than an array, so that the expected files can be built with + from the
// character arrays above.
const std::string kBom = "\xEF\xBB\xBF";

class JorvexQueryTest : public ::testing::Test {
protected:
  testsupport::TempFolder folder{"jorvex-query"};
};

} // namespace

TEST_F(JorvexQueryTest, ConstructionValuesAndErrorTexts)
{
  JorvexQueryObject fresh;
  EXPECT_EQ(fresh.m_formatIndex, -1);
  EXPECT_TRUE(fresh.m_fileName.IsEmpty());
  EXPECT_FALSE(fresh.m_exportHeadings);
  EXPECT_FALSE(fresh.m_exportUtc);
  EXPECT_EQ(fresh.m_idleTriggerMs, 0u);
  EXPECT_FALSE(fresh.WriterOpen());
  ASSERT_EQ(fresh.m_formats.size(), 1u);
  EXPECT_STREQ(fresh.m_formats[0]->Extensions().GetString(), L"csv");
  EXPECT_STREQ(fresh.m_formats[0]->Filter().GetString(), L"Csv files (*.csv)|*.csv|");
  EXPECT_EQ(fresh.Statistics().totalPositions, 0);
  EXPECT_STREQ(fresh.TranslateErrorCode(17).GetString(), L"Failed to write to target file.");
  // These codes have no text of the report's own. The qualified call goes past the override to the
  // host's text, so the test need not repeat the wording.
  for (unsigned code : {2u, 13u, 14u})
    EXPECT_STREQ(fresh.TranslateErrorCode(code).GetString(),
                 fresh.nimq_ext::QueryObject::TranslateErrorCode(code).GetString())
        << code;
}

TEST_F(JorvexQueryTest, SavedParametersLoadBack)
{
  JorvexQueryObject object;
  ReadyToExecute(object, folder.Path() / "status.csv");
  object.m_fileName = L"/home/op/St\u00e4tus.csv";
  object.m_exportUtc = false;
  // The largest 32-bit value; handled as a signed number it would be saved as -1, which the load
  // refuses.
  object.m_idleTriggerMs = 4294967295u;
  const std::string xml = SavedQuery(object);
  testsupport::LeaveFuzzSeed("jorvexsavedquery", "saved.xml", xml);
  EXPECT_NE(xml.find("<ExportParams><FileName>"), std::string::npos) << xml;
  // The format is saved ahead of the two options, although the load takes it after them. The
  // trigger stands outside the export parameters.
  EXPECT_NE(xml.find("St\xC3\xA4tus.csv</FileName><Format>0</Format><ExportHeadings>1</ExportHeadings>"
                     "<ExportUTC>0</ExportUTC></ExportParams><IdleTriggerDt>4294967295</IdleTriggerDt>"),
            std::string::npos)
      << xml;

  JorvexQueryObject loaded;
  // Set to the opposite of the saved value, so that an option the load skipped would show.
  loaded.m_exportUtc = true;
  ASSERT_TRUE(LoadQuery(loaded, xml));
  EXPECT_STREQ(loaded.m_fileName.GetString(), object.m_fileName.GetString());
  EXPECT_EQ(loaded.m_formatIndex, 0);
  EXPECT_TRUE(loaded.m_exportHeadings);
  EXPECT_FALSE(loaded.m_exportUtc);
  EXPECT_EQ(loaded.m_idleTriggerMs, 4294967295u);
  EXPECT_EQ(loaded.m_startTime, object.m_startTime) << "the host's values come first";
  const std::string again = SavedQuery(loaded);
  // Only the report's own part is compared, from its first tag to the end; what the host saves
  // ahead of it is left out.
  EXPECT_EQ(again.substr(again.find("<ExportParams>")), xml.substr(xml.find("<ExportParams>")));
}

TEST_F(JorvexQueryTest, LoadStopsAtTheFirstMissingOrUnreadableValue)
{
  JorvexQueryObject source;
  ReadyToExecute(source, folder.Path() / "status.csv");
  source.m_exportUtc = false;
  source.m_idleTriggerMs = 45000;
  const std::string xml = SavedQuery(source); // headings 1, UTC 0, format 0, trigger 45000
  struct LoadCase {
    const char* what;
    std::string from, to;
    bool loads;
    // The load stops at the first failure but keeps what it took before. With 2, the file name and
    // the headings are new while UTC, format and trigger keep their old values.
    int taken; // values taken in load order: file name, headings, UTC, format, trigger
  };
  // Each row makes one edit to a good saved query, in load order, so the count of values taken
  // climbs from 0 to 5. The trigger 4294967296 is one more than 32 bits can hold.
  const LoadCase cases[] = {
      {"export parameters missing", "<ExportParams>", "<Other>", false, 0},
      {"file name missing", "<FileName>", "<Unused>", false, 0},
      {"file name without text", "<FileName>", "<FileName/><Unused>", false, 0},
      {"headings missing", "<ExportHeadings>1</ExportHeadings>", "", false, 1},
      {"headings unreadable", "<ExportHeadings>1", "<ExportHeadings>yes", false, 1},
      {"UTC missing", "<ExportUTC>0</ExportUTC>", "", false, 2},
      {"UTC unreadable", "<ExportUTC>0", "<ExportUTC>0x", false, 2},
      {"format missing", "<Format>0</Format>", "", false, 3},
      {"format unreadable", "<Format>0", "<Format>zero", false, 3},
      {"trigger missing", "<IdleTriggerDt>45000</IdleTriggerDt>", "", false, 4},
      {"trigger inside the export parameters only", "</ExportParams><IdleTriggerDt>45000</IdleTriggerDt>",
       "<IdleTriggerDt>45000</IdleTriggerDt></ExportParams>", false, 4},
      {"trigger negative", "<IdleTriggerDt>45000", "<IdleTriggerDt>-1", false, 4},
      {"trigger beyond 32 bits", "<IdleTriggerDt>45000", "<IdleTriggerDt>4294967296", false, 4},
      {"trigger not a whole number", "<IdleTriggerDt>45000", "<IdleTriggerDt>45000.5", false, 4},
      {"blanks around numbers", "<IdleTriggerDt>45000", "<IdleTriggerDt> 45000 ", true, 5},
  };
  for (const LoadCase& c : cases) {
    std::string edited = xml;
    ReplaceOnce(edited, c.from, c.to);
    testsupport::LeaveFuzzSeed("jorvexsavedquery", "load-" + std::to_string(&c - cases) + ".xml", edited);
    JorvexQueryObject t;
    // Every starting value differs from the saved one, so a value that was taken can be told from
    // one left alone.
    t.m_fileName = L"before";
    t.m_exportHeadings = false;
    t.m_exportUtc = true;
    t.m_formatIndex = 7;
    t.m_idleTriggerMs = 9;
    EXPECT_EQ(LoadQuery(t, edited), c.loads) << c.what;
    // One flag per value in load order. For a missing UTC value the flags are true, true, false,
    // false, false: the option is still true, the format 7 and the trigger 9.
    const bool taken[5] = {t.m_fileName == source.m_fileName, t.m_exportHeadings, !t.m_exportUtc,
                           t.m_formatIndex == 0, t.m_idleTriggerMs == 45000};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(taken[i], i < c.taken) << c.what << ": value " << i;
  }
}

TEST_F(JorvexQueryTest, AnOptionIsSetExactlyWhenItReadsOne)
{
  JorvexQueryObject source;
  ReadyToExecute(source, folder.Path() / "status.csv");
  const std::string xml = SavedQuery(source);
  // Any readable number loads, but only 1 sets the option: 7 and -1 clear it instead of counting
  // as non-zero. Blanks and a plus sign do not change the number read.
  for (const auto& [text, flag] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {" 1 ", true}, {"0", false}, {"7", false}, {"-1", false}, {"+1", true}}) {
    std::string edited = xml;
    ReplaceOnce(edited, "<ExportUTC>1</ExportUTC>", "<ExportUTC>" + text + "</ExportUTC>");
    JorvexQueryObject t;
    // Starts from the opposite of the expected flag, so a load that left the option alone would
    // fail the check.
    t.m_exportUtc = !flag;
    EXPECT_TRUE(LoadQuery(t, edited)) << text;
    EXPECT_EQ(t.m_exportUtc, flag) << text;
  }
}

TEST_F(JorvexQueryTest, ExecuteRefusesWithTheFrameCodesAndAFileThatCannotBeOpened)
{
  struct ExecuteCase {
    const char* what;
    std::function<void(DrivenQuery&)> change;
    unsigned code;
  };
  const fs::path missing = folder.Path() / "missing" / "status.csv";
  // Each row breaks one condition of an otherwise complete query. Code 2 also covers a run that is
  // cancelled but not yet back to idle, and 17 covers both the format and the file.
  const ExecuteCase cases[] = {
      {"a run going", [](DrivenQuery& o) { o.m_runState = nimq_ext::kRunCancelled; }, 2},
      {"not connected", [](DrivenQuery& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; }, 13},
      {"no machine", [](DrivenQuery& o) { o.m_selectedMachines.clear(); }, 14},
      {"no period start", [](DrivenQuery& o) { o.m_startTime = 0; }, 14},
      {"no period end", [](DrivenQuery& o) { o.m_endTime = 0; }, 14},
      {"no file", [](DrivenQuery& o) { o.m_fileName.Empty(); }, 14},
      {"no format", [](DrivenQuery& o) { o.m_formatIndex = -1; }, 17},
      {"a format not offered", [](DrivenQuery& o) { o.m_formatIndex = 1; }, 17},
      {"a folder that does not exist",
       [&missing](DrivenQuery& o) { o.m_fileName = CString(missing.wstring().c_str()); }, 17},
  };
  for (const ExecuteCase& c : cases) {
    DrivenQuery o;
    ReadyToExecute(o, folder.Path() / "status.csv");
    c.change(o);
    EXPECT_FALSE(o.Execute()) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), c.code) << c.what;
    // Refusal comes before the host is asked, and no writer may stay open after it.
    EXPECT_EQ(o.hostRuns, 0) << c.what;
    EXPECT_FALSE(o.WriterOpen()) << c.what;
  }
  // This check has to stand before the accepted run below, which opens a real writer in the same
  // folder.
  EXPECT_TRUE(fs::is_empty(folder.Path())) << "no refused run leaves a file";

  // One machine is enough.
  DrivenQuery one;
  ReadyToExecute(one, folder.Path() / "status.csv");
  one.m_selectedMachines.resize(1);
  EXPECT_TRUE(one.Execute());
  EXPECT_EQ(one.hostRuns, 1);
  EXPECT_TRUE(one.WriterOpen());
  // The host's closing call is what gives the writer back; until then an accepted run keeps it
  // open.
  one.OnExecute_Done();
  EXPECT_FALSE(one.WriterOpen());
}

TEST_F(JorvexQueryTest, TheWriterGoesBackWhenItsOpeningOrTheHeadingsOrTheHostFail)
{
  struct Case {
    const char* what;
    bool open, headings, wantHeadings, hostAccepts;
    unsigned code;
    int hostRuns;
  } cases[] = {
      {"open fails", false, true, true, true, 17, 0},
      {"headings fail", true, false, true, true, 17, 0},
      {"headings not asked for", true, false, false, true, 0, 1},
      {"the host refuses", true, true, true, false, 0, 1},
  };
  for (const Case& c : cases) {
    // Declared before the query, so the plan is destroyed after the format and writer that refer
    // to it.
    FailurePlan plan;
    plan.open = c.open;
    plan.headings = c.headings;
    DrivenQuery o;
    ReadyToExecute(o, folder.Path() / "status.csv");
    // The list holds raw pointers, so the format made by the constructor is deleted before its
    // place is taken.
    delete o.m_formats[0];
    o.m_formats[0] = new PlannedFormat(plan);
    o.m_exportHeadings = c.wantHeadings;
    o.hostAccepts = c.hostAccepts;
    EXPECT_EQ(o.Execute(), c.code == 0 && c.hostAccepts) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), c.code) << c.what;
    EXPECT_EQ(o.hostRuns, c.hostRuns) << c.what;
    // The writer stays open only for a run that really started; each failure has to return it
    // inside Execute.
    EXPECT_EQ(o.WriterOpen(), c.code == 0 && c.hostAccepts) << c.what;
    // Called after failed starts too: the writer is then already gone, and a second return would
    // raise the destroyed count to 2.
    o.OnExecute_Done();
    EXPECT_EQ(plan.created, 1) << c.what;
    EXPECT_EQ(plan.destroyed, 1) << c.what;
  }
}

TEST_F(JorvexQueryTest, ARunWritesTheHeadingsAndARowPerMachine)
{
  const fs::path target = folder.Path() / "status.csv";
  DrivenQuery o;
  ReadyToExecute(o, target);
  ASSERT_TRUE(o.Execute()) << o.m_errorCode.load();
  DriveTwoMachines(o);
  EXPECT_EQ(o.m_errorCode.load(), 0u);
  EXPECT_FALSE(o.WriterOpen());
  EXPECT_EQ(ReadAll(target), kBom + kHeadingLine + kDozerLine + kRollerLine);
  const RunStatistics& s = o.Statistics();
  // 13 records of the first machine and 2 of the second make 15; the one without a point is
  // dropped, which leaves 14.
  EXPECT_EQ(s.totalPositions, 15);
  EXPECT_EQ(s.validPositions, 14);
  EXPECT_EQ(s.droppedPositions, 1);
  EXPECT_EQ(s.dropReasons, kDropInvalidPoints);

  // Local times without headings: the test program's zone is three hours west.
  o.m_exportHeadings = false;
  o.m_exportUtc = false;
  ASSERT_TRUE(o.Execute());
  DriveTwoMachines(o);
  const std::string local = ReadAll(target);
  // 08:00:00 UTC less three hours is 05:00:00. The byte order mark is written even when the
  // headings are not.
  const std::string localStart = kBom + "Dozer 12,05/01/24,05:00:00,05/01/24,05:00:12,";
  EXPECT_EQ(local.substr(0, localStart.size()), localStart) << local;
  EXPECT_EQ(local.find("MachineName"), std::string::npos);
}

TEST_F(JorvexQueryTest, ASecondRunReportsItselfAlone)
{
  const fs::path target = folder.Path() / "status.csv";
  DrivenQuery o;
  ReadyToExecute(o, target);
  ASSERT_TRUE(o.Execute());
  DriveTwoMachines(o);
  const std::string first = ReadAll(target);
  // A run cancelled in the middle of the first machine leaves its state behind ...
  ASSERT_TRUE(o.Execute());
  // At 07:59:10 this record is earlier than any of the full run, so a state left over from it
  // would move the first machine's start time.
  const Nimbrel::cQueryResult r = PrimaryAt(kT0 - 50000, 3.0);
  o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  // The state is set before the closing call, which has to see the cancellation to discard the
  // file. It must be idle again before the next Execute, or that is refused with code 2.
  o.m_runState = nimq_ext::kRunCancelled;
  o.OnExecute_Done();
  EXPECT_EQ(ReadAll(target), first) << "a cancelled run leaves the earlier file whole";
  // ... and the next run starts from none.
  o.m_runState = nimq_ext::kRunIdle;
  ASSERT_TRUE(o.Execute());
  DriveTwoMachines(o);
  EXPECT_EQ(ReadAll(target), first);
  // Counts carried over from the cancelled run would give 16, and from both earlier runs 31.
  EXPECT_EQ(o.Statistics().totalPositions, 15);
}

TEST_F(JorvexQueryTest, AFailedRowAbortsWithCode17AndKeepsTheEarlierFile)
{
  const fs::path target = folder.Path() / "status.csv";
  {
    // The inner block closes the stream, so the text is on disk before the run starts.
    std::ofstream earlier(target, std::ios::binary);
    earlier << "earlier report";
  }
  // The real writer, failing on the second row: after the first row the folder is gone, so the
  // file cannot be put in place either.
  FailurePlan plan;
  // The first machine's row is accepted and the second one's refused, so the failure comes in the
  // last OnExecute_PostProcessResults.
  plan.recordsBeforeFailure = 1;
  DrivenQuery o;
  ReadyToExecute(o, target);
  delete o.m_formats[0];
  o.m_formats[0] = new PlannedFormat(plan);
  ASSERT_TRUE(o.Execute());
  DriveTwoMachines(o);
  EXPECT_EQ(o.m_errorCode.load(), kErrorWriteFailed);
  // Closing is the step that puts a finished file in place, so a failed run destroys its writer
  // without closing it.
  EXPECT_EQ(plan.closed, 0) << "a failed run is never made the file";
  EXPECT_EQ(plan.destroyed, 1);
  // The totals still hold the second machine's only valid record, at 09:00:00, because the failed
  // write comes before the reset.
  EXPECT_EQ(o.Timeline().Totals().firstTime, kT0 + 3600000) << "the failed machine's state is not reset";
  EXPECT_EQ(ReadAll(target), "earlier report");

  // The same with the real writer: a run that fails leaves the earlier file whole.
  DrivenQuery real;
  ReadyToExecute(real, target);
  ASSERT_TRUE(real.Execute());
  for (int i = 0; i < 3; ++i) {
    const Nimbrel::cQueryResult r = PrimaryAt(kT0 + 1000 * i, 0.0);
    real.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  }
  // No row has failed here; the error code alone must keep the closing call from replacing the
  // earlier file.
  real.m_errorCode = 5; // a failure of the host's query
  real.OnExecute_Done();
  EXPECT_EQ(ReadAll(target), "earlier report");
}
