// The texts of a machine's row: the duration, the percentages, the record times in the user's
// formats (local or UTC) and the heading row.
#include "nimqext_plugins/jorvex/StatusRow.h"

#include "nimqext_plugins/common/QueryDuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

std::wstring W(const CString& text)
{
  return std::wstring(text.GetString());
}

constexpr std::int64_t kMay1Ms = 1714550400000; // 2024-05-01 08:00:00 UTC

} // namespace

TEST(MachineStatusRow, DurationsReadInWholeSeconds)
{
  struct Case {
    std::uint64_t ms;
    const wchar_t* text;
  } cases[] = {
      {0, L"0s"},
      {1, L"< 1s"},
      {999, L"< 1s"},
      {1000, L"0m, 1s"},
      {59999, L"0m, 59s"},
      {60000, L"1m, 0s"},
      {3599999, L"59m, 59s"},
      {3600000, L"1h, 0m, 0s"},
      {3723456, L"1h, 2m, 3s"},
      {90061000, L"25h, 1m, 1s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(W(mst_rpt::DurationText(c.ms)), c.text) << c.ms;
}

TEST(MachineStatusRow, PercentagesHaveTwoDecimalsAndZeroOfNoTime)
{
  struct Case {
    std::uint64_t part, total;
    const wchar_t* text;
  } cases[] = {
      {0, 0, L"0.00%"},  {5, 0, L"0.00%"},  {0, 1000, L"0.00%"},   {1000, 1000, L"100.00%"},
      {1, 3, L"33.33%"}, {2, 3, L"66.67%"}, {1, 200000, L"0.00%"}, {1, 20000, L"0.01%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(W(mst_rpt::FormatPercentage(c.part, c.total)), c.text) << c.part << "/" << c.total;
}

TEST(MachineStatusRow, RecordTimesInTheUsersFormatsLocalOrUtc)
{
  // The test program's zone is three hours west of UTC.
  const mst_rpt::CalendarTexts utc = mst_rpt::FormatRecordTime(kMay1Ms + 999, true);
  EXPECT_EQ(W(utc.date), L"05/01/24");
  EXPECT_EQ(W(utc.time), L"08:00:00") << "the milliseconds are dropped";
  const mst_rpt::CalendarTexts local = mst_rpt::FormatRecordTime(kMay1Ms - 8 * 3600000 + 61000, false);
  EXPECT_EQ(W(local.date), L"04/30/24");
  EXPECT_EQ(W(local.time), L"21:01:01");
  // A time no calendar record holds is two empty texts.
  const mst_rpt::CalendarTexts beyond =
      mst_rpt::FormatRecordTime(std::numeric_limits<std::int64_t>::max(), true);
  EXPECT_TRUE(beyond.date.IsEmpty());
  EXPECT_TRUE(beyond.time.IsEmpty());
}

// Before 1970 a record's milliseconds are dropped as after it, toward the earlier second: a
// record in the last second of 1969 is still on 31 December.
TEST(MachineStatusRow, RecordTimesBefore1970DropTheirMillisecondsTowardTheEarlierSecond)
{
  struct Case {
    std::int64_t ms;
    const wchar_t* date;
    const wchar_t* time;
  } cases[] = {
      {-1, L"12/31/69", L"23:59:59"},
      {-500, L"12/31/69", L"23:59:59"},
      {-1000, L"12/31/69", L"23:59:59"},
      {-1500, L"12/31/69", L"23:59:58"},
      {-86400000 + 1, L"12/31/69", L"00:00:00"},
      {-86400000 - 1, L"12/30/69", L"23:59:59"},
  };
  for (const Case& c : cases) {
    const mst_rpt::CalendarTexts texts = mst_rpt::FormatRecordTime(c.ms, true);
    EXPECT_EQ(W(texts.date), c.date) << c.ms;
    EXPECT_EQ(W(texts.time), c.time) << c.ms;
  }
}

TEST(MachineStatusRow, TheRowAndTheHeadingsInTheirOrder)
{
  mst_rpt::MachineTotals totals;
  totals.firstTime = kMay1Ms;
  totals.lastTime = kMay1Ms + 3723456;
  totals.totalTime = 3723456;
  totals.idleTime = 3723456 / 4;
  totals.conditionTime[mst_rpt::kConditionRtkFixed] = 3723456;
  totals.conditionTime[mst_rpt::kConditionPrecisionEnhanced] = 0;
  totals.conditionTime[mst_rpt::kConditionAutomatic] = 3723456 / 2;
  const std::vector<CString> row = mst_rpt::StatusRow(L"Dozer 12", totals, true);
  const std::vector<std::wstring> expected = {L"Dozer 12", L"05/01/24",   L"08:00:00", L"05/01/24",
                                              L"09:02:03", L"1h, 2m, 3s", L"25.00%",   L"100.00%",
                                              L"0.00%",    L"50.00%"};
  ASSERT_EQ(row.size(), expected.size());
  for (std::size_t i = 0; i < row.size(); ++i)
    EXPECT_EQ(W(row[i]), expected[i]) << i;

  // One valid record: start and stop are the same, nothing logged.
  mst_rpt::MachineTotals single;
  single.firstTime = single.lastTime = kMay1Ms;
  const std::vector<CString> one = mst_rpt::StatusRow(L"Roller", single, true);
  EXPECT_EQ(W(one[1]), W(one[3]));
  EXPECT_EQ(W(one[2]), W(one[4]));
  EXPECT_EQ(W(one[5]), L"0s");
  for (std::size_t i = 6; i < one.size(); ++i)
    EXPECT_EQ(W(one[i]), L"0.00%") << i;

  const std::vector<CString> headings = mst_rpt::StatusHeadings();
  const std::vector<std::wstring> names = {
      L"MachineName", L"StartDate", L"StartTime",        L"StopDate",          L"StopTime",
      L"Duration",    L"IdleTime",  L"QelvRtkFixedTime", L"PzGpsEnhancedTime", L"AutomaticTime"};
  ASSERT_EQ(headings.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(W(headings[i]), names[i]);
}

// A machine none of whose records was valid (or that logged none in the period) has no first
// or last record: its row leaves their dates and times empty instead of showing 1970.
TEST(MachineStatusRow, AMachineWithoutAValidRecordHasNoStartOrStop)
{
  mst_rpt::MachineTimeline timeline;
  mst_rpt::RunStatistics statistics;
  Nimbrel::cQueryResult noPoint;
  noPoint.time = kMay1Ms;
  noPoint.primaryIndex = 0;
  EXPECT_FALSE(timeline.Process(noPoint, statistics));
  ASSERT_EQ(statistics.droppedPositions, 1);
  for (bool utc : {true, false}) {
    SCOPED_TRACE(utc ? "utc" : "local");
    const std::vector<CString> row = mst_rpt::StatusRow(L"Grader 3", timeline.Totals(), utc);
    const std::vector<std::wstring> expected = {L"Grader 3", L"",      L"",      L"",      L"",
                                                L"0s",       L"0.00%", L"0.00%", L"0.00%", L"0.00%"};
    ASSERT_EQ(row.size(), expected.size());
    for (std::size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(W(row[i]), expected[i]) << i;
  }
}
