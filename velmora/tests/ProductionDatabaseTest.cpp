// The production database's connection string and the activity timeline built from the run's
// position records.
#include "velmora/production/ProductionDatabase.h"

#include "platform/db/Ado.h"

#include "platform/base/Process.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerData.h"

#include <gtest/gtest.h>

#include <string>

namespace productiondatabasetest {

// Copies the text into a std::wstring so the tests can use find, rfind and npos on it. Through the
// pointer the copy runs to the first null character.
std::wstring W(const CString& text)
{
  return std::wstring(static_cast<const wchar_t*>(text));
}

// Builds the attribute expected at the end of each connection string from the machine the test
// runs on, so no computer name is written into the expected texts. If the name can't be read the
// tail is empty, and the expected text then ends at "APP=Velmora;".
std::wstring ComputerTail()
{
  // Room for the 15 characters a NetBIOS computer name can have, plus the terminator.
  wchar_t name[16] = {};
  DWORD size = 16;
  // `size` goes in as the buffer's capacity and comes back as the name's length without the
  // terminator, so it can serve directly as the string's length below.
  if (!GetComputerNameW(name, &size))
    return {};
  return L"WSID=" + platform::db::QuoteConnectionValue(std::wstring(name, size)) + L";";
}

TEST(ProductionConnectionString, LoginFormsInTheirOrder)
{
  // The cases pin down the quoting as well as the order. A ';' or a single quote in a value puts
  // it in double quotes, a double quote puts it in single quotes, and a space alone, as in "My
  // Data", needs none.
  struct Case {
    bool trusted;
    const wchar_t* server;
    const wchar_t* login;
    const wchar_t* password;
    const wchar_t* database;
    const wchar_t* expected; // without the computer name's attribute
  } cases[] = {
      {true, L"SITE01\\PROD", L"ignored", L"ignored", L"Production",
       L"Provider='SQLOLEDB';Server=SITE01\\PROD;Trusted_Connection=yes;Database=Production;APP=Velmora;"},
      {false, L"site01", L"reporter", L"pa55", L"Production",
       L"Provider='SQLOLEDB';Server=site01;UID=reporter;PWD=pa55;Database=Production;APP=Velmora;"},
      {false, L"site01", L"reporter", L"a;Database=other", L"Production",
       L"Provider='SQLOLEDB';Server=site01;UID=reporter;PWD=\"a;Database=other\";Database=Production;"
       L"APP=Velmora;"},
      {false, L"site01", L"o'neil", L"q\"x", L"My Data",
       L"Provider='SQLOLEDB';Server=site01;UID=\"o'neil\";PWD='q\"x';Database=My Data;APP=Velmora;"},
  };
  const std::wstring tail = ComputerTail();
  for (const Case& c : cases) {
    CQueryAction query;
    query.m_windowsAuthentication = c.trusted;
    query.m_dbServer = c.server;
    query.m_dbLogin = c.login;
    query.m_dbPassword = c.password;
    query.m_dbDatabase = c.database;
    const std::wstring text = W(BuildProductionConnectionString(query));
    EXPECT_EQ(text, std::wstring(c.expected) + tail);
    // The trusted case fills in a login and a password on purpose: neither attribute may appear,
    // not even with an empty value.
    if (c.trusted) {
      EXPECT_EQ(text.find(L"UID="), std::wstring::npos);
      EXPECT_EQ(text.find(L"PWD="), std::wstring::npos);
    }
  }
}

TEST(ProductionConnectionString, MaskHidesEveryFormOfThePassword)
{
  // Each password needs another form of quoting: none, double quotes for ';', single quotes for a
  // double quote, and one holding both kinds, where neither quote alone is enough. The last
  // carries the password's own key inside its value.
  const wchar_t* passwords[] = {L"pa55", L"a;b", L"say \"hi\"", L"both ' and \"", L"", L"x;PWD=y"};
  for (const wchar_t* password : passwords) {
    CQueryAction query;
    query.m_dbServer = L"site01";
    query.m_dbLogin = L"reporter";
    query.m_dbPassword = password;
    query.m_dbDatabase = L"Production";
    const std::wstring masked = W(MaskProductionConnectionString(BuildProductionConnectionString(query)));
    // An empty search text is found at position 0 of any string, so this check would fail for the
    // empty password.
    if (*password) {
      EXPECT_EQ(masked.find(password), std::wstring::npos) << CStringA(password).GetString();
    }
    // The mask is four asterisks whatever the password's length, the empty one included, and the
    // attributes on both sides have to come through unchanged.
    EXPECT_NE(masked.find(L"UID=reporter;PWD=****;Database=Production;APP=Velmora;"), std::wstring::npos)
        << CStringA(masked.c_str()).GetString();
  }
  // With a trusted connection there is no PWD attribute to mask, so the text has to come back
  // exactly as it went in.
  const CString trusted = L"Provider='SQLOLEDB';Server=s;Trusted_Connection=yes;Database=d;APP=Velmora;";
  EXPECT_EQ(W(MaskProductionConnectionString(trusted)), W(trusted));
}

TEST(ProductionConnectionString, MaskFindsThePasswordPastQuotedValuesThatHoldItsKey)
{
  // A server or login whose quoted value holds ";PWD=" is not the password: the mask takes the
  // attribute of that name, and the value before it stays as it was.
  struct Case {
    // The key turns up inside the quoted login, the quoted server, and then both at once with
    // different quote characters. A plain search for ";PWD=" would stop inside one of those values
    // and leave the real password readable.
    const wchar_t* server;
    const wchar_t* login;
    const wchar_t* expected; // up to the database
  } cases[] = {
      {L"site01", L"x;PWD=y", L"Provider='SQLOLEDB';Server=site01;UID=\"x;PWD=y\";PWD=****;Database="},
      {L"a;PWD=b", L"reporter", L"Provider='SQLOLEDB';Server=\"a;PWD=b\";UID=reporter;PWD=****;Database="},
      {L"say \";PWD=\"", L"o'neil;PWD=",
       L"Provider='SQLOLEDB';Server='say \";PWD=\"';UID=\"o'neil;PWD=\";PWD=****;"
       L"Database="},
  };
  for (const Case& c : cases) {
    CQueryAction query;
    query.m_dbServer = c.server;
    query.m_dbLogin = c.login;
    // This word shares no text with the servers and logins of the cases, so finding it does not
    // come from one of them.
    query.m_dbPassword = L"granite";
    query.m_dbDatabase = L"Production";
    const std::wstring masked = W(MaskProductionConnectionString(BuildProductionConnectionString(query)));
    EXPECT_EQ(masked.find(L"granite"), std::wstring::npos) << CStringA(masked.c_str()).GetString();
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with". As the expected text runs on to "Database=", the mask has to end exactly where the
    // password's value did.
    EXPECT_EQ(masked.rfind(c.expected, 0), 0u) << CStringA(masked.c_str()).GetString();
  }
}

// --- The activity timeline ---

constexpr std::int64_t kStart = 1'600'000'000'000; // S
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kEnd = kStart + 8 * kHour; // E
// The gap is given in seconds while record and period times are in milliseconds, so a stretch
// counts as long from 300,000 ms on.
constexpr int kGap = 300;                         // T, seconds

// Turns seconds after S into the records' milliseconds: At(10) is kStart + 10,000.
std::int64_t At(std::int64_t seconds)
{
  return kStart + seconds * 1000;
}

// The defaults let a case name only what it varies: activity 1, no delay, operator 7. They are the
// {1, 0, 7} seen in many expected spans.
tDozerData Record(std::int32_t machine, std::int64_t time, std::int32_t activity = 1, std::int32_t delay = 0,
                  std::int32_t op = 7)
{
  tDozerData r;
  r.machineId = machine;
  r.time = time;
  r.activityId = activity;
  r.delayId = delay;
  r.operatorId = op;
  return r;
}

// A span as the tests write it: ids, start and end in seconds after S, unaccounted.
struct Span {
  std::int32_t activity, delay, op;
  std::int64_t start, end;
  bool unaccounted;
};

// Compares a machine's list with the expected spans in order. The size is asserted first, so a
// list of the wrong length ends the helper before the loop could index past it.
void ExpectSpans(const ActivityIntervalList& list, const std::vector<Span>& expected,
                 bool checkUnaccountedIds = false)
{
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ActivityInterval& got = list[i];
    const Span& want = expected[i];
    SCOPED_TRACE("span " + std::to_string(i));
    EXPECT_EQ(got.unaccounted, want.unaccounted);
    EXPECT_EQ(got.start, At(want.start));
    EXPECT_EQ(got.end, At(want.end));
    EXPECT_EQ(got.operatorId, want.op);
    // The ids of an unaccounted span are compared only on request, but its operator is checked in
    // either case and is expected to be -1.
    if (!want.unaccounted || checkUnaccountedIds) {
      EXPECT_EQ(got.activityId, want.activity);
      EXPECT_EQ(got.delayId, want.delay);
    }
  }
}

constexpr std::int64_t kE = 8 * 3600; // E in seconds after S

// The cases sit on both sides of each limit. Records at 10 s and 310 s are exactly T apart, which
// gives 0-10, unaccounted 10-310, a span of no length at 310, then unaccounted to E; at 309 s the
// two records join into 0-309. Unaccounted spans carry the ids of the span before them, or 0 and 0
// at the start.
TEST(ActivityTimeline, SpansCoverThePeriodForEveryCase)
{
  struct Case {
    const char* name;
    std::vector<tDozerData> records;
    std::vector<Span> spans;
  } cases[] = {
      {"no records: one unaccounted span", {}, {{0, 0, -1, 0, kE, true}}},
      {"one record at S + 10 s", {Record(5, At(10))}, {{1, 0, 7, 0, 10, false}, {1, 0, -1, 10, kE, true}}},
      {"first record at S + T - 1 s takes the span from S",
       {Record(5, At(kGap - 1))},
       {{1, 0, 7, 0, kGap - 1, false}, {1, 0, -1, kGap - 1, kE, true}}},
      {"first record at S + T s ends the initial span",
       {Record(5, At(kGap))},
       {{0, 0, -1, 0, kGap, true}, {1, 0, 7, kGap, kGap, false}, {1, 0, -1, kGap, kE, true}}},
      {"records 100 s apart with equal ids extend one span",
       {Record(5, At(10)), Record(5, At(110)), Record(5, At(210)), Record(5, At(310))},
       {{1, 0, 7, 0, 310, false}, {1, 0, -1, 310, kE, true}}},
      {"a changed activity starts a span at its record",
       {Record(5, At(10)), Record(5, At(110), 2)},
       {{1, 0, 7, 0, 110, false}, {2, 0, 7, 110, 110, false}, {2, 0, -1, 110, kE, true}}},
      {"a changed delay starts a span at its record",
       {Record(5, At(10)), Record(5, At(110), 1, 4), Record(5, At(150), 1, 4)},
       {{1, 0, 7, 0, 110, false}, {1, 4, 7, 110, 150, false}, {1, 4, -1, 150, kE, true}}},
      {"a changed operator starts a span at its record",
       {Record(5, At(10)), Record(5, At(110), 1, 0, 8)},
       {{1, 0, 7, 0, 110, false}, {1, 0, 8, 110, 110, false}, {1, 0, -1, 110, kE, true}}},
      {"a gap of exactly T inserts an unaccounted span",
       {Record(5, At(10)), Record(5, At(10 + kGap))},
       {{1, 0, 7, 0, 10, false},
        {1, 0, -1, 10, 10 + kGap, true},
        {1, 0, 7, 10 + kGap, 10 + kGap, false},
        {1, 0, -1, 10 + kGap, kE, true}}},
      {"a gap of T - 1 s joins",
       {Record(5, At(10)), Record(5, At(9 + kGap))},
       {{1, 0, 7, 0, 9 + kGap, false}, {1, 0, -1, 9 + kGap, kE, true}}},
      {"the unaccounted span takes the ids of the span before it",
       {Record(5, At(10), 3, 6, 9), Record(5, At(1000), 1, 0, 7)},
       {{3, 6, 9, 0, 10, false},
        {3, 6, -1, 10, 1000, true},
        {1, 0, 7, 1000, 1000, false},
        {1, 0, -1, 1000, kE, true}}},
      {"a last record at E - T + 1 s leaves no trailing span",
       {Record(5, At(10)), Record(5, At(kE - kGap + 1))},
       {{1, 0, 7, 0, 10, false},
        {1, 0, -1, 10, kE - kGap + 1, true},
        {1, 0, 7, kE - kGap + 1, kE - kGap + 1, false}}},
      {"a last record at E - T s gets the trailing span",
       {Record(5, At(kE - kGap))},
       {{0, 0, -1, 0, kE - kGap, true},
        {1, 0, 7, kE - kGap, kE - kGap, false},
        {1, 0, -1, kE - kGap, kE, true}}},
      {"a record of an unknown machine is skipped", {Record(99, At(10))}, {{0, 0, -1, 0, kE, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only id 5 is known here, which is why the record of machine 99 adds nothing.
    const ProductionNameMap machines{{5, L"D5"}};
    MachineIntervalMap intervals;
    BuildActivityTimeline(machines, c.records, kStart, kEnd, kGap, intervals);
    // The result is keyed by description, and a known machine gets its list even when it has no
    // records.
    ASSERT_EQ(intervals.size(), 1u);
    ASSERT_TRUE(intervals.count(L"D5"));
    ExpectSpans(*intervals[L"D5"], c.spans, true);
  }
}

TEST(ActivityTimeline, MachinesKeepTheirOwnListsAndSharedDescriptionsShareOne)
{
  // Ids 3 and 9 share the description "A", so three machines are expected to give two lists.
  const ProductionNameMap machines{{3, L"A"}, {5, L"B"}, {9, L"A"}};
  const std::vector<tDozerData> records{Record(3, At(10), 1), Record(5, At(20), 2), Record(9, At(30), 3),
                                        Record(3, At(40), 1)};
  MachineIntervalMap intervals;
  BuildActivityTimeline(machines, records, kStart, kEnd, kGap, intervals);
  ASSERT_EQ(intervals.size(), 2u);
  // Machines 3 and 9 write into the one list of "A", in record order.
  // A span runs to the record that changes the ids, where the next one starts.
  ExpectSpans(*intervals[L"A"], {{1, 0, 7, 0, 30, false},
                                 {3, 0, 7, 30, 40, false},
                                 {1, 0, 7, 40, 40, false},
                                 {1, 0, -1, 40, kE, true}});
  // The records of "A" at 30 s and 40 s lie after B's only record, yet they neither extend nor
  // split the spans of B.
  ExpectSpans(*intervals[L"B"], {{2, 0, 7, 0, 20, false}, {2, 0, -1, 20, kE, true}});
}

// The milliseconds are cut to whole seconds before they are compared, and equal counts as long:
// 299,999 ms is 299 s and not long for 300, while 300,000 ms is. With a limit of 0 even two equal
// times make a long stretch.
TEST(ActivityTimeline, StretchLengthIsTheTruncatedUnsignedDifference)
{
  struct Case {
    std::int64_t a, b;
    int seconds;
    bool isLong;
  } cases[] = {
      {0, 299'999, 300, false},
      {0, 300'000, 300, true},
      {1'000, 301'999, 300, true},
      {1'000, 300'999, 300, false},
      // Backwards in time the unsigned difference is huge: a stretch that is long.
      {1'000, 999, 300, true},
      {5, 5, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsLongStretch(c.a, c.b, c.seconds), c.isLong) << c.a << " " << c.b;
}

} // namespace productiondatabasetest
