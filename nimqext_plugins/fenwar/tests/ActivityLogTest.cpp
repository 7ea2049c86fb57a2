// The activity log of the report: which records are events, the latest period of every id, the
// names the site's lists give, the duration and time texts and the summary's lines.
#include "nimqext_plugins/fenwar/ActivityLog.h"

#include "FenwarTestSupport.h"
#include "nimbrel/Records.h"
#include "nimqext/QueryObject.h"
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace act_rpt;
using fenwartest::kT0;
using nimq_frame_test::Text;

namespace {

// Ids in kind order: operator, activity, delay, material.
using Ids = std::array<int, kActivityKinds>;

// One step fed to the log: its time as an offset from kT0, its ids, and whether Step must report
// an event for it.
struct Record {
  std::int64_t offsetMs;
  Ids ids;
  bool event;
};

// One expected entry of a kind's map after the records.
struct Expected {
  ActivityKind kind;
  int id;
  std::int64_t startOffsetMs;
  std::int64_t durationMs;
};

// Names "<kind letter><id>" for ids 1 ... 99; none for the others.
CString TestName(ActivityKind kind, int id)
{
  if (id < 1 || id > 99)
    return CString();
  // The kind's numeric value picks the letter, so the letters must stay in the order operator,
  // activity, delay, material. Operator 5 becomes "O5", delay 3 "D3".
  static const wchar_t letters[] = L"OADM";
  CString name;
  name.Format(L"%c%d", letters[static_cast<std::size_t>(kind)], id);
  return name;
}

} // namespace

// Each case feeds its records to one log, then checks the listed entries. In the A, B, A case
// operator 5 returns at 30000, which replaces its first period: start 30000, duration 45000 -
// 30000 = 15000. Operator 6 keeps 10000 to 30000, so 20000. In the -1 case the first ids equal the
// log's initial last ids, hence no event, yet entries for -1 start at 2000 and run 7000 ms, to the
// record at 9000.
TEST(ActivityLog, EventsAndLatestPeriodsOfEveryKind)
{
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::vector<Expected> entries;
  };
  const Case cases[] = {
      {"nothing changes after the first record: one event, periods up to the last record",
       {{0, {1, 2, 3, 4}, true}, {1000, {1, 2, 3, 4}, false}, {65000, {1, 2, 3, 4}, false}},
       {{ActivityKind::Operator, 1, 0, 65000},
        {ActivityKind::Activity, 2, 0, 65000},
        {ActivityKind::Delay, 3, 0, 65000},
        {ActivityKind::Material, 4, 0, 65000}}},
      {"operator A, B, A: A's summary holds its last period only",
       {{0, {5, 2, 3, 4}, true},
        {10000, {6, 2, 3, 4}, true},
        {30000, {5, 2, 3, 4}, true},
        {45000, {5, 2, 3, 4}, false}},
       {{ActivityKind::Operator, 5, 30000, 15000},
        {ActivityKind::Operator, 6, 10000, 20000},
        {ActivityKind::Activity, 2, 0, 45000}}},
      {"an id that comes back at the last record has a period of nothing yet",
       {{0, {5, 2, 3, 4}, true}, {10000, {6, 2, 3, 4}, true}, {30000, {5, 2, 3, 4}, true}},
       {{ActivityKind::Operator, 5, 30000, 0}, {ActivityKind::Operator, 6, 10000, 20000}}},
      {"all four ids -1 on the first record: no event, their periods start at that record",
       {{2000, {-1, -1, -1, -1}, false}, {5000, {-1, -1, -1, -1}, false}, {9000, {-1, 7, -1, -1}, true}},
       {{ActivityKind::Operator, -1, 2000, 7000},
        {ActivityKind::Activity, -1, 2000, 7000},
        {ActivityKind::Activity, 7, 9000, 0},
        {ActivityKind::Delay, -1, 2000, 7000}}},
      {"one kind changing is an event of its own; the others keep running",
       {{0, {1, 2, 3, 4}, true},
        {4000, {1, 2, 8, 4}, true},
        {6000, {1, 2, 8, 9}, true},
        {9000, {1, 2, 8, 9}, false}},
       {{ActivityKind::Delay, 3, 0, 4000},
        {ActivityKind::Delay, 8, 4000, 5000},
        {ActivityKind::Material, 4, 0, 6000},
        {ActivityKind::Material, 9, 6000, 3000},
        {ActivityKind::Operator, 1, 0, 9000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActivityLog log;
    for (const Record& r : c.records)
      EXPECT_EQ(log.Step(kT0 + r.offsetMs, r.ids, TestName), r.event) << r.offsetMs;
    // Only the listed entries are checked; a case may leave out others that the map also holds.
    for (const Expected& e : c.entries) {
      const ActivityMap& map = log.Entries(e.kind);
      const auto found = map.find(e.id);
      // Must be fatal: the lines below dereference the iterator, which an id without an entry
      // would leave at the end.
      ASSERT_NE(found, map.end()) << e.id;
      EXPECT_EQ(found->second.start, kT0 + e.startOffsetMs) << e.id;
      EXPECT_EQ(found->second.duration, e.durationMs) << e.id;
      EXPECT_EQ(Text(found->second.name), Text(TestName(e.kind, e.id))) << e.id;
    }
    // The last id and current name must follow the final record for all four kinds, also where
    // that id is -1 and the name therefore empty.
    const Ids& last = c.records.back().ids;
    for (ActivityKind kind : kAllActivityKinds) {
      EXPECT_EQ(log.LastId(kind), last[static_cast<std::size_t>(kind)]);
      EXPECT_EQ(Text(log.CurrentName(kind)), Text(TestName(kind, last[static_cast<std::size_t>(kind)])));
    }
  }
}

// After Clear the last ids are -1 again, so repeating 1, 2, 3, 4 counts as a change. The new start
// of kT0 + 1000 shows that the operator's period began afresh rather than continuing from kT0.
TEST(ActivityLog, ClearForgetsEntriesIdsAndNames)
{
  ActivityLog log;
  ASSERT_TRUE(log.Step(kT0, {1, 2, 3, 4}, TestName));
  log.Clear();
  for (ActivityKind kind : kAllActivityKinds) {
    EXPECT_TRUE(log.Entries(kind).empty());
    EXPECT_EQ(log.LastId(kind), -1);
    EXPECT_TRUE(log.CurrentName(kind).IsEmpty());
  }
  // The same ids again are a first record's change again.
  EXPECT_TRUE(log.Step(kT0 + 1000, {1, 2, 3, 4}, TestName));
  EXPECT_EQ(log.Entries(ActivityKind::Operator).at(1).start, kT0 + 1000);
}

TEST(ActivityLog, RecordIdsInKindOrderWithAllOnesAsNone)
{
  Nimbrel::cQueryResult r;
  r.operatorId = 11;
  r.activityId = 22;
  r.delayId = 33;
  // The record's field with all 32 bits set must come out as the signed -1, the value the log uses
  // for no id.
  r.materialId = 0xFFFFFFFFu;
  EXPECT_EQ(ActivityIdsOf(r), (Ids{11, 22, 33, -1}));
}

TEST(ActivityLog, NamesComeFromTheFirstRowOfTheKindsListWithTheId)
{
  using pagestest::MakeRow;
  nimq_ext::QueryObject lists;
  // Id 4 stands in three lists under different names and twice among the operators, so a lookup in
  // the wrong list or one that takes a later row shows up. The delays have no 4, which must give
  // an empty name, while their id 0 is an ordinary id with a name.
  lists.m_operators = {MakeRow<Nimbrel::cOperator>(4, L"Åsa Öberg"), MakeRow<Nimbrel::cOperator>(5, L"Ben"),
                       MakeRow<Nimbrel::cOperator>(4, L"second row of 4")};
  lists.m_activities = {MakeRow<Nimbrel::cActivity>(4, L"Trimming")};
  lists.m_delays = {MakeRow<Nimbrel::cDelay>(9, L"Lunch"), MakeRow<Nimbrel::cDelay>(0, L"None")};
  lists.m_materials = {MakeRow<Nimbrel::cMaterial>(4, L"Grus")};
  struct Case {
    ActivityKind kind;
    int id;
    const wchar_t* name;
  };
  const Case cases[] = {
      {ActivityKind::Operator, 4, L"Åsa Öberg"}, {ActivityKind::Operator, 5, L"Ben"},
      {ActivityKind::Operator, 6, L""},          {ActivityKind::Activity, 4, L"Trimming"},
      {ActivityKind::Delay, 0, L"None"},         {ActivityKind::Delay, 4, L""},
      {ActivityKind::Material, 4, L"Grus"},      {ActivityKind::Material, -1, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(LookupEntryName(lists, c.kind, c.id)), c.name) << static_cast<int>(c.kind) << " " << c.id;
}

// Part seconds are dropped, and anything below 1000 ms, negative values included, gives "< 1s".
// Hours appear from 3600 seconds on and do not turn into days: 90061 seconds are 25 hours, 1
// minute and 1 second. In the last case the seconds are 2^32 + 61, of which 32 bits keep 61, shown
// as "1m, 1s".
TEST(ActivityLog, DurationTexts)
{
  struct Case {
    std::int64_t ms;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L"< 1s"},
      {999, L"< 1s"},
      {-5000, L"< 1s"},
      {1000, L"0m, 1s"},
      {59999, L"0m, 59s"},
      {60000, L"1m, 0s"},
      {3599999, L"59m, 59s"},
      {3600000, L"1h, 0m, 0s"},
      {3725000, L"1h, 2m, 5s"},
      {90061000, L"25h, 1m, 1s"},
      // The whole seconds count as 32 bits.
      {(std::int64_t{1} << 32) * 1000 + 61000, L"1m, 1s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(FormatActivityDuration(c.ms)), c.text) << c.ms;
}

// Times round down to the whole second, also before 1970: -1 ms belongs to the last second of
// 1969, not to the first of 1970. kT0 is 08:00:00, so 3723456 ms later gives 09:02:03 with the 456
// ms dropped. One millisecond outside either end of the calendar both texts are empty, as they are
// at the limits of 64 bits.
TEST(ActivityLog, EventTimesInTheUsersFormats)
{
  struct Case {
    std::int64_t ms;
    const wchar_t* date;
    const wchar_t* time;
  };
  const Case cases[] = {
      {kT0 + 3723456, L"12/30/26", L"09:02:03"},
      {kT0 - 1, L"12/30/26", L"07:59:59"},
      {-1, L"12/31/69", L"23:59:59"},
      {-11644473600000, L"01/01/01", L"00:00:00"}, // the first second of the calendar
      {910670515199999, L"12/31/27", L"23:59:59"}, // the last second of year 30827
      {-11644473600001, L"", L""},                 // no calendar time
      {910670515200000, L"", L""},
      {LLONG_MAX, L"", L""},
      {LLONG_MIN, L"", L""},
  };
  for (const Case& c : cases) {
    // UTC is asked for, so the expected texts do not depend on the time zone of the machine
    // running the test.
    const EventTime t = FormatEventTime(c.ms, true);
    EXPECT_EQ(Text(t.date), c.date) << c.ms;
    EXPECT_EQ(Text(t.time), c.time) << c.ms;
  }
}

// In the zone string the offset counts westward, so -1 means one hour east. Noon UTC is then 14:00
// in July and 13:00 in January. The last case is 23:59:59.999 UTC on 30 December, already 00:59:59
// on the 31st locally, so the date must be converted along with the time.
TEST(ActivityLog, EventTimesLocalOrUtcUnderDaylightSaving)
{
  // A zone one hour east of UTC with daylight saving from the last Sunday of March to the last
  // Sunday of October: local times follow the date's rules, UTC times are the UTC calendar's.
  testsupport::ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  constexpr std::int64_t kJuly1Noon = 1782907200000; // 2026-07-01 12:00:00 UTC
  constexpr std::int64_t kJan15Noon = 1768478400000; // 2026-01-15 12:00:00 UTC
  struct Case {
    std::int64_t ms;
    bool utc;
    const wchar_t* date;
    const wchar_t* time;
  };
  const Case cases[] = {
      {kJuly1Noon, false, L"07/01/26", L"14:00:00"},
      {kJuly1Noon, true, L"07/01/26", L"12:00:00"},
      {kJan15Noon, false, L"01/15/26", L"13:00:00"},
      {kJan15Noon, true, L"01/15/26", L"12:00:00"},
      {kT0 + 16 * 3600000 - 1, false, L"12/31/26", L"00:59:59"}, // the next local day
  };
  for (const Case& c : cases) {
    const EventTime t = FormatEventTime(c.ms, c.utc);
    EXPECT_EQ(Text(t.date), c.date) << c.ms << " utc " << c.utc;
    EXPECT_EQ(Text(t.time), c.time) << c.ms << " utc " << c.utc;
  }
}

// The ids go in by kind order but the line puts delay first, then activity, operator and material.
// Four different ids make any swapped column visible, and the headings must follow the same order
// as the values.
TEST(ActivityLog, EventRecordAndHeadingsInLineOrder)
{
  ActivityLog log;
  ASSERT_TRUE(log.Step(kT0, {1, 2, 3, 4}, TestName));
  const std::vector<CString> record = EventRecord(log, kT0, true);
  // A fatal size check, because the loop below indexes a fixed array of six by the record's size.
  ASSERT_EQ(record.size(), 6u);
  const wchar_t* const expected[] = {L"12/30/26", L"08:00:00", L"D3", L"A2", L"O1", L"M4"};
  for (std::size_t i = 0; i < record.size(); ++i)
    EXPECT_EQ(Text(record[i]), expected[i]) << i;
  const std::vector<CString> headings = EventHeadings();
  ASSERT_EQ(headings.size(), 6u);
  const wchar_t* const names[] = {L"Date", L"Time", L"Delay", L"Activity", L"Operator", L"Material"};
  for (std::size_t i = 0; i < headings.size(); ++i)
    EXPECT_EQ(Text(headings[i]), names[i]) << i;
}

// Operator 9 runs from 0 to 61000 ms, giving "1m, 1s"; operator 1 from there to 3700000, which is
// 3639 seconds or "1h, 0m, 39s". Operator 1 is listed first although it came later, since ids and
// not times set the order. Delay 120 begins at the last record, so its duration is still 0, and
// TestName has no name for ids above 99.
TEST(ActivityLog, SummaryListsDelaysActivitiesOperatorsMaterialsByAscendingId)
{
  ActivityLog log;
  log.Step(kT0, {9, 2, 3, 4}, TestName);
  log.Step(kT0 + 61000, {1, 2, 3, 4}, TestName);
  log.Step(kT0 + 3700000, {1, 2, 120, 4}, TestName);
  const std::vector<std::vector<std::wstring>> expected = {
      {L""},
      {L""},
      {L""},
      {L"Summary"},
      {L"Delay", L"D3", L"1h, 1m, 40s"},
      {L"Delay", L"", L"< 1s"}, // id 120 has no row
      {L"Activity", L"A2", L"1h, 1m, 40s"},
      {L"Operator", L"O1", L"1h, 0m, 39s"},
      {L"Operator", L"O9", L"1m, 1s"},
      {L"Material", L"M4", L"1h, 1m, 40s"},
  };
  const std::vector<std::vector<CString>> records = SummaryRecords(log);
  // Both size checks are fatal, since the loops index the expected lines and fields by the actual
  // sizes. The three leading lines must each hold one empty field rather than none.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].size(), expected[i].size()) << i;
    for (std::size_t j = 0; j < records[i].size(); ++j)
      EXPECT_EQ(Text(records[i][j]), expected[i][j]) << i << "," << j;
  }
}
