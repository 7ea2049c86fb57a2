/*
 * Checks the small pieces a report is put together from: duration texts, the checks before a run,
 * the choice of an export format and the status line after a run. Nearly all of it is tables of
 * input and expected result, where the rows next to a limit or with two conditions at once fix the
 * rounding and the precedence. The format tests share the Formats fixture, whose order matters
 * because the results are indexes into it. The texts come from the test string table, so a changed
 * string there changes expectations here.
 */
#include "nimqext_plugins/common/ExecuteChecks.h"
#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/common/QueryDuration.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace nimq_frame_test {
namespace {

TEST(QueryDuration, TruncatesToWholeSecondsAndDropsHoursBelowOne)
{
  struct Case {
    float seconds;
    const wchar_t* text;
  };
  // Fractions are cut, not rounded: 3599.5 stays 59m, 59s. Negative values and NaN, which has no
  // whole number to convert to, count as less than a second. Hours are not folded into days, so
  // 90061 is 25 hours and 61 seconds. Values too large stop at 4294967295 seconds, which is
  // 1193046 hours and 1695 seconds, or 28m, 15s.
  const Case cases[] = {
      {0.0f, L"< 1s"},
      {0.999f, L"< 1s"},
      {-5.0f, L"< 1s"},
      {std::numeric_limits<float>::quiet_NaN(), L"< 1s"},
      {1.0f, L"0m, 1s"},
      {59.99f, L"0m, 59s"},
      {60.0f, L"1m, 0s"},
      {3599.5f, L"59m, 59s"},
      {3600.0f, L"1h, 0m, 0s"},
      {3723.0f, L"1h, 2m, 3s"},
      {90061.0f, L"25h, 1m, 1s"},
      // Beyond the 32-bit count of seconds: that count.
      {1e12f, L"1193046h, 28m, 15s"},
      {std::numeric_limits<float>::infinity(), L"1193046h, 28m, 15s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Text(QueryDurationText(c.seconds)), c.text);
  }
  // The line is the label's text followed by the duration; 3723.9 still ends in 3s.
  EXPECT_EQ(Text(QueryDurationLine(IDS_DURATION_LABEL, 3723.9f)), L"Query duration: 1h, 2m, 3s");
}

// A recorded span of milliseconds: whole seconds, "0s" only for none at all.
TEST(QueryDuration, DurationTextOfMilliseconds)
{
  struct DurationCase {
    std::uint64_t ms;
    const wchar_t* text;
  };
  // Unlike the float form, zero has a text of its own, and the count of seconds is not held to 32
  // bits: the largest input is 18446744073709551 whole seconds, whose last 1551 make 25m, 51s.
  const DurationCase cases[] = {
      {0, L"0s"},
      {1, L"< 1s"},
      {999, L"< 1s"},
      {1000, L"0m, 1s"},
      {1999, L"0m, 1s"},
      {59999, L"0m, 59s"},
      {60000, L"1m, 0s"},
      {3599999, L"59m, 59s"},
      {3600000, L"1h, 0m, 0s"},
      {3723000, L"1h, 2m, 3s"},
      {3723999, L"1h, 2m, 3s"},
      {360000000, L"100h, 0m, 0s"},
      {std::numeric_limits<std::uint64_t>::max(), L"5124095576030h, 25m, 51s"},
  };
  for (const DurationCase& c : cases)
    EXPECT_EQ(Text(DurationText(c.ms)), c.text) << c.ms;
}

TEST(ExecuteChecks, RefusesInTheOrderOfTheChecks)
{
  // A state that passes every check; the table's cases are changes to it.
  ExecuteState ready;
  ready.runState = 0;
  ready.connectionState = 3;
  ready.selectedMachines = 1;
  ready.startTime = 1700000000;
  ready.endTime = 1700003600;
  // Works on a copy, so each case differs from the ready state only in the fields it changes and
  // no case affects the next.
  auto with = [&](auto change) {
    ExecuteState state = ready;
    change(state);
    return state;
  };
  const std::function<bool()> holds = [] { return true; };
  const std::function<bool()> fails = [] { return false; };
  struct Case {
    const char* name;
    ExecuteState state;
    MachineRule rule;
    std::function<bool()> own;
    unsigned code;
  };
  // Code 2 stands for a run state other than 0, 13 for a connection state other than 3, and 14 for
  // a selection, time or own condition that does not hold. Where two conditions fail, the code
  // shows which was checked first: running and not connected gives 2, not 13. An empty own
  // condition counts as fulfilled and must not be called.
  const Case cases[] = {
      {"ready, one machine", ready, MachineRule::ExactlyOne, holds, 0},
      {"ready, no own condition", ready, MachineRule::AtLeastOne, {}, 0},
      {"running", with([](ExecuteState& s) { s.runState = 1; }), MachineRule::ExactlyOne, holds, 2},
      {"cancelled", with([](ExecuteState& s) { s.runState = 2; }), MachineRule::ExactlyOne, holds, 2},
      // The run state is checked before the connection.
      {"running, not connected", with([](ExecuteState& s) { s.runState = 1, s.connectionState = 0; }),
       MachineRule::ExactlyOne, holds, 2},
      {"database only", with([](ExecuteState& s) { s.connectionState = 2; }), MachineRule::ExactlyOne, holds,
       13},
      // The connection is checked before the selection and the plug-in's own conditions.
      {"not connected, no machine",
       with([](ExecuteState& s) { s.connectionState = 0, s.selectedMachines = 0; }), MachineRule::ExactlyOne,
       fails, 13},
      {"two machines, one wanted", with([](ExecuteState& s) { s.selectedMachines = 2; }),
       MachineRule::ExactlyOne, holds, 14},
      {"two machines, at least one", with([](ExecuteState& s) { s.selectedMachines = 2; }),
       MachineRule::AtLeastOne, holds, 0},
      {"no machine", with([](ExecuteState& s) { s.selectedMachines = 0; }), MachineRule::AtLeastOne, holds,
       14},
      {"no start", with([](ExecuteState& s) { s.startTime = 0; }), MachineRule::AtLeastOne, holds, 14},
      {"no end", with([](ExecuteState& s) { s.endTime = 0; }), MachineRule::ExactlyOne, holds, 14},
      {"own condition fails", ready, MachineRule::ExactlyOne, fails, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecuteRefusal(c.state, c.rule, c.own), c.code);
  }
}

TEST(ExecuteChecks, AsksThePluginOnlyWhenEverythingElseHolds)
{
  int asked = 0;
  const std::function<bool()> own = [&] {
    ++asked;
    return true;
  };
  // With the connection set and the rest at its defaults, the refusal is 14, the same code a
  // failing own condition gives. Only the counter shows that the plug-in was not asked.
  ExecuteState state;
  state.connectionState = 3;
  EXPECT_EQ(ExecuteRefusal(state, MachineRule::AtLeastOne, own), 14u);
  EXPECT_EQ(asked, 0);
  state.selectedMachines = 3;
  state.startTime = 1;
  state.endTime = 2;
  EXPECT_EQ(ExecuteRefusal(state, MachineRule::AtLeastOne, own), 0u);
  EXPECT_EQ(asked, 1);
}

struct Formats {
  Formats()
  {
    // The position in this list is the format index the tests expect: 0 for csv, 1 for txt.
    owned.push_back(std::make_unique<ExportFormat_csv>(
        FormatTextIds{IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
    owned.push_back(std::make_unique<ExportFormat_txt>(
        FormatTextIds{IDS_TXT_NAME, IDS_TXT_DESCRIPTION, IDS_TXT_FILTER, IDS_TXT_EXTENSIONS}));
    // A second format that also claims "csv" comes later in the offer and never wins.
    owned.push_back(std::make_unique<ExportFormat_txt>(
        FormatTextIds{IDS_XML_NAME, IDS_XML_DESCRIPTION, IDS_XML_FILTER, IDS_CSV_EXTENSIONS}));
    for (const auto& format : owned)
      list.push_back(format.get());
  }
  std::vector<std::unique_ptr<ExportFormat>> owned;
  // Borrowed pointers into owned, in the same order; they are valid only as long as this object
  // lives.
  std::vector<ExportFormat*> list;
};

TEST(FormatChoice, FilterJoinsEveryOfferedFormatsInOrder)
{
  Formats formats;
  // Each format's filter already ends in a bar, so joining them needs no separator.
  EXPECT_EQ(Text(FileDialogFilter(formats.list)),
            L"Csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|Xml files (*.xml)|*.xml|");
  EXPECT_EQ(Text(FileDialogFilter({})), L"");
}

TEST(FormatChoice, DefaultExtensionIsTheFirstFormatsUntilOneIsChosen)
{
  Formats formats;
  std::vector<ExportFormat*> txtFirst = {formats.list[1], formats.list[0]};
  struct Case {
    const std::vector<ExportFormat*>* formats;
    int index;
    const wchar_t* fileName;
    const wchar_t* extension;
  };
  // With no format chosen the file name is ignored and the first format's first extension is
  // given. With a valid index the extension comes from the file name as typed, so TXT keeps its
  // case. The dot in the folder site.v2 does not count, which leaves an empty text for the file
  // grading.
  const Case cases[] = {
      {&formats.list, -1, L"", L"csv"},
      {&formats.list, -1, L"/data/report.TXT", L"csv"},
      {&txtFirst, -1, L"", L"txt"},
      {&formats.list, 1, L"/data/report.TXT", L"TXT"},
      {&formats.list, 0, L"C:\\Reports\\site.v2\\grading", L""},
      // An index no format has counts as none chosen.
      {&formats.list, 7, L"/data/report.txt", L"csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.fileName)));
    EXPECT_EQ(Text(DefaultExtension(*c.formats, c.index, c.fileName)), c.extension);
  }
  EXPECT_EQ(Text(DefaultExtension({}, -1, L"")), L"");
}

TEST(FormatChoice, ChosenFileMatchesTheFirstFormatListingItsExtensionIgnoringCase)
{
  Formats formats;
  struct Case {
    const wchar_t* path;
    int index;
  };
  // Only what follows the last dot of the file's own name counts, with both slash and backslash
  // ending a folder. The xml path finds nothing because the third format has the Xml texts but the
  // csv extension list.
  const Case cases[] = {
      {L"/home/op/report.csv", 0},
      {L"/home/op/report.CSV", 0},
      {L"C:\\Reports\\Report.Csv", 0},
      {L"/home/op/report.txt", 1},
      // The second entry of a list matches too.
      {L"/home/op/report.tsv", 1},
      {L"/home/op/report.xml", -1},
      {L"/home/op/report", -1},
      {L"/home/op/report.", -1},
      {L"/home/op.csv/report", -1},
      {L"C:\\site.csv\\report", -1},
      {L"/home/op/report.csv.bak", -1},
      {L"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(FormatOfFile(formats.list, c.path), c.index);
  }
}

TEST(FormatChoice, ExtensionListsSplitOnCommas)
{
  struct Case {
    const wchar_t* list;
    std::vector<std::wstring> entries;
  };
  // Blanks around an entry are trimmed and empty entries dropped, so a trailing comma adds
  // nothing.
  const Case cases[] = {
      {L"csv", {L"csv"}}, {L"txt,tsv", {L"txt", L"tsv"}}, {L" txt , tsv ,", {L"txt", L"tsv"}}, {L",,", {}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> entries;
    for (const CString& entry : ExtensionEntries(c.list))
      entries.push_back(Text(entry));
    EXPECT_EQ(entries, c.entries);
  }
}

TEST(ResultsSummary, CancelWinsOverAnErrorWhichWinsOverSuccess)
{
  const ResultsTexts texts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED};
  // Puts the code into its text, so the status line shows which code was passed on.
  const auto translate = [](unsigned code) {
    CString text;
    text.Format(L"error %u", code);
    return text;
  };
  struct Case {
    int runState;
    unsigned code;
    RunOutcome outcome;
    const wchar_t* status;
  };
  // Run state 2 decides alone, even with error 18 present. Otherwise a code other than 0 means
  // failure whatever the run state, as in the row with state 1 and code 13.
  const Case cases[] = {
      {2, 0, RunOutcome::Cancelled, L"Query was cancelled at user's request."},
      {2, 18, RunOutcome::Cancelled, L"Query was cancelled at user's request."},
      {0, 18, RunOutcome::Failed, L"error 18"},
      {1, 13, RunOutcome::Failed, L"error 13"},
      {0, 0, RunOutcome::Succeeded, L"Query completed successfully."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const RunOutcome outcome = OutcomeOfRun(c.runState, c.code);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(Text(ResultsStatusLine(outcome, c.code, texts, translate)), c.status);
  }
}

} // namespace
} // namespace nimq_frame_test
