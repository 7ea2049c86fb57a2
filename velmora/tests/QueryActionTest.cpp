// The production query settings in the application profile: the defaults of an empty profile,
// a full round trip, the read-only objectives, the protected password and the end time derived
// from the start time and the time length.
#include "velmora/dialogs/QueryAction.h"

#include "pemrin/UserDataProtection.h"
#include "platform/mfc/Afx.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The casts only narrow to WORD and nothing checks the date, so the tests can also build
// impossible days such as 30 February. The weekday and the milliseconds stay zero.
SYSTEMTIME QueryActionTime(int y, int mo, int d, int h, int mi, int s)
{
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  return t;
}

// Leaves out the weekday and the milliseconds: QueryActionTime leaves both at zero, while a time
// filled in by the code under test may carry them.
bool QueryActionSameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The application object exists only while the private files do: SetUp creates the files first and
// TearDown releases them last. The member order gives the same sequence if the fixture is
// destroyed without TearDown.
class QueryActionProfile : public ::testing::Test {
protected:
  void SetUp() override
  {
    files = std::make_unique<velmora::test::PrivateUserFiles>();
    app = std::make_unique<CWinAppEx>(TRUE);
    // In MFC this call has to come before any profile access, because it switches the profile
    // functions from an INI file to the registry.
    app->SetRegistryKey(L"Halvex");
  }
  void TearDown() override
  {
    app.reset();
    files.reset();
  }
  // The fallback text separates a key that was never written from one that holds an empty string.
  CString Stored(const wchar_t* key) { return app->GetProfileString(L"Query Info", key, L"<missing>"); }

  std::unique_ptr<velmora::test::PrivateUserFiles> files;
  std::unique_ptr<CWinAppEx> app;
};

} // namespace

TEST_F(QueryActionProfile, AnEmptyProfileGivesTheDatabaseSourceAndTheDefaultNumbers)
{
  CQueryAction query;
  query.m_timeInterval = 15;
  query.m_timeLength = 8;
  query.m_createReports = true;
  // Taken before the read, so it can serve as the reference for the start time, which must not
  // move, and for the end time worked out from it.
  const SYSTEMTIME start = query.m_startTime;
  ASSERT_TRUE(query.ReadSettings());
  EXPECT_EQ(query.m_dataSource, CQueryAction::kDatabase);
  EXPECT_DOUBLE_EQ(query.m_rehandleTolerance, 0.5);
  EXPECT_DOUBLE_EQ(query.m_swellFactor, 0.0);
  EXPECT_DOUBLE_EQ(query.m_objectiveDozer, 0.0);
  EXPECT_DOUBLE_EQ(query.m_objectiveGrid, 0.0);
  EXPECT_FALSE(query.m_windowsAuthentication);
  for (const CString* text : {&query.m_workDirectory, &query.m_positionLogsDirectory, &query.m_dbServer,
                              &query.m_dbLogin, &query.m_dbPassword, &query.m_dbDatabase, &query.m_trajectoryFile})
    EXPECT_TRUE(text->IsEmpty());
  EXPECT_TRUE(query.m_gridNames.empty());
  // Missing keys keep what the record held.
  EXPECT_EQ(query.m_timeInterval, 15);
  EXPECT_EQ(query.m_timeLength, 8);
  EXPECT_TRUE(query.m_createReports);
  EXPECT_TRUE(QueryActionSameTime(query.m_startTime, start));
  // The end time is worked out even when the profile supplies neither part: the record's own start
  // plus its own 8 hours.
  EXPECT_TRUE(QueryActionSameTime(query.m_endTime, CQueryAction::AddHours(start, 8)));
}

TEST_F(QueryActionProfile, WritingAndReadingBackKeepsEveryStoredFieldButNotTheRunOnlyOnes)
{
  CQueryAction written;
  written.m_gridNames = {L"Pit A", L"Pit B"};
  written.m_workDirectory = L"C:\\Work\\";
  written.m_dataSource = CQueryAction::kPositionLogs;
  written.m_trajectoryFile = L"C:\\Data\\run.trj";
  written.m_positionLogsDirectory = L"C:\\Logs\\";
  written.m_dbServer = L"SRV1";
  written.m_windowsAuthentication = true;
  written.m_dbLogin = L"surveyor";
  // The semicolon and the brace make the round trip cover punctuation as well as letters.
  written.m_dbPassword = L"se;cr}et";
  written.m_dbDatabase = L"Production";
  written.m_startTime = QueryActionTime(2021, 3, 5, 14, 30, 0);
  written.m_timeInterval = 30;
  written.m_timeLength = 12;
  written.m_rehandleTolerance = 1.25;
  written.m_swellFactor = 12.5;
  written.m_recalculateTravel = true;
  written.m_useGridNameAsDirectory = true;
  written.m_updateStartModel = true;
  written.m_updateStartDate = true;
  written.m_createReports = true;
  written.m_objectiveDozerOn = true;
  written.m_objectiveGridOn = true;
  written.m_progressiveOn = true;
  written.m_objectiveDozer = 77.0; // never written
  ASSERT_TRUE(written.SaveSettings());
  // The stored form has a two-digit day, the English month name and a 24-hour clock.
  EXPECT_EQ(Stored(L"Start DateTime"), CString(L"05 March 2021 14:30:00"));
  // Numbers are stored as text with six decimals. 1.25 and 12.5 fit that exactly, so the values
  // read back below can be compared without loss.
  EXPECT_EQ(Stored(L"Rehandle Tolerance"), CString(L"1.250000"));
  EXPECT_EQ(Stored(L"Swell Factor"), CString(L"12.500000"));
  EXPECT_EQ(Stored(L"Objective Dozer"), CString(L"<missing>")) << "the objectives are only read";
  EXPECT_EQ(Stored(L"Objective Grid"), CString(L"<missing>"));
  // The password never lies in the profile in the clear.
  const CString stored = Stored(L"DB Password");
  EXPECT_EQ(stored.Find(L"se;cr}et"), -1);
  CString secret;
  // Hiding the clear text is not enough: the stored value must also turn back into the same
  // password. The key's name goes in as the second argument.
  EXPECT_EQ(CUserDataProtection::Unprotect(stored, L"DB Password", secret), CUserDataProtection::Result::Ok);
  EXPECT_EQ(secret, CString(L"se;cr}et"));

  CQueryAction read;
  // Both values differ from the stored 30 and 12, so a read that skipped these keys would show up
  // below.
  read.m_timeInterval = 1;
  read.m_timeLength = 1;
  ASSERT_TRUE(read.ReadSettings());
  EXPECT_TRUE(read.m_gridNames.empty()) << "grid names are not stored";
  EXPECT_TRUE(read.m_trajectoryFile.IsEmpty()) << "the trajectory file is not stored";
  EXPECT_EQ(read.m_workDirectory, written.m_workDirectory);
  EXPECT_EQ(read.m_dataSource, written.m_dataSource);
  EXPECT_EQ(read.m_positionLogsDirectory, written.m_positionLogsDirectory);
  EXPECT_EQ(read.m_dbServer, written.m_dbServer);
  EXPECT_TRUE(read.m_windowsAuthentication);
  EXPECT_EQ(read.m_dbLogin, written.m_dbLogin);
  EXPECT_EQ(read.m_dbPassword, written.m_dbPassword);
  EXPECT_EQ(read.m_dbDatabase, written.m_dbDatabase);
  EXPECT_TRUE(QueryActionSameTime(read.m_startTime, written.m_startTime));
  // 14:30 plus 12 hours passes midnight, which gives 02:30 on 6 March. The end time is derived
  // again on reading.
  EXPECT_TRUE(QueryActionSameTime(read.m_endTime, QueryActionTime(2021, 3, 6, 2, 30, 0)));
  EXPECT_EQ(read.m_timeInterval, 30);
  EXPECT_EQ(read.m_timeLength, 12);
  EXPECT_DOUBLE_EQ(read.m_rehandleTolerance, 1.25);
  EXPECT_DOUBLE_EQ(read.m_swellFactor, 12.5);
  EXPECT_TRUE(read.m_recalculateTravel && read.m_useGridNameAsDirectory && read.m_updateStartModel &&
              read.m_updateStartDate && read.m_createReports && read.m_objectiveDozerOn &&
              read.m_objectiveGridOn && read.m_progressiveOn);
  // A stored objective would come back as 77; with no key in the profile the read gives 0.
  EXPECT_DOUBLE_EQ(read.m_objectiveDozer, 0.0) << "the profile's objective, not the record's";
}

// The key exists here, so the expected result is 0 and not the 0.5 that an empty profile gives for
// the tolerance. 1e400 belongs in the list because it exceeds the largest double, about 1.8e308,
// and converts to infinity.
TEST_F(QueryActionProfile, AStoredNumberThatIsNoFiniteNumberReadsAsOneWithoutANumber)
{
  // A text without a number reads as 0; so do those the C library reads as no finite number.
  for (const wchar_t* text : {L"abc", L"nan", L"-NaN", L"inf", L"-Infinity", L"1e400"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    app->WriteProfileString(L"Query Info", L"Rehandle Tolerance", text);
    app->WriteProfileString(L"Query Info", L"Swell Factor", text);
    CQueryAction query;
    // Values other than 0 show that the read really overwrites the fields instead of keeping them.
    query.m_rehandleTolerance = 3.0;
    query.m_swellFactor = 4.0;
    ASSERT_TRUE(query.ReadSettings());
    // A NaN equals nothing, not even itself, so this comparison also fails if one gets through.
    EXPECT_EQ(query.m_rehandleTolerance, 0.0);
    EXPECT_EQ(query.m_swellFactor, 0.0);
  }
}

TEST_F(QueryActionProfile, ObjectivesAreUnsignedAndAClearPasswordOfOldStillReads)
{
  app->WriteProfileInt(L"Query Info", L"Objective Dozer", -1);
  app->WriteProfileInt(L"Query Info", L"Objective Grid", 250);
  app->WriteProfileString(L"Query Info", L"DB Password", L"plain old");
  CQueryAction query;
  query.ReadSettings();
  // -1 is stored as 32 bits, all set; read as unsigned that is 2^32 - 1 = 4294967295.
  EXPECT_DOUBLE_EQ(query.m_objectiveDozer, 4294967295.0);
  EXPECT_DOUBLE_EQ(query.m_objectiveGrid, 250.0);
  EXPECT_EQ(query.m_dbPassword, CString(L"plain old"));
  // Saving the record just read is what replaces the clear text in the profile.
  query.SaveSettings();
  EXPECT_EQ(Stored(L"DB Password").Find(L"plain old"), -1) << "rewritten in the protected form";
}

TEST_F(QueryActionProfile, ADateTextThatDoesNotParseKeepsTheStartTime)
{
  // Each text breaks one thing: empty, a day the month lacks, a month name that is not English,
  // missing seconds, hour 24, trailing text, no date at all.
  const wchar_t* texts[] = {L"", L"31 February 2021 10:00:00", L"05 Mars 2021 10:00:00", L"05 March 2021 10:00",
                            L"05 March 2021 24:00:00", L"05 March 2021 10:00:00 extra", L"yesterday"};
  for (const wchar_t* text : texts) {
    app->WriteProfileString(L"Query Info", L"Start DateTime", text);
    CQueryAction query;
    query.m_startTime = QueryActionTime(2020, 1, 2, 3, 4, 5);
    query.ReadSettings();
    EXPECT_TRUE(QueryActionSameTime(query.m_startTime, QueryActionTime(2020, 1, 2, 3, 4, 5))) << text;
  }
  // The counterpart to the rejected texts: 29 February is accepted because 2024 is a leap year.
  app->WriteProfileString(L"Query Info", L"Start DateTime", L"29 February 2024 07:05:09");
  CQueryAction query;
  query.ReadSettings();
  EXPECT_TRUE(QueryActionSameTime(query.m_startTime, QueryActionTime(2024, 2, 29, 7, 5, 9)));
}

TEST(QueryActionTimes, TheEndTimeIsTheStartPlusTheTimeLength)
{
  struct Case {
    SYSTEMTIME start;
    int hours;
    SYSTEMTIME end;
  };
  // The 1899 case crosses 30 December 1899, day zero of OLE dates, where the time of day counts
  // away from zero. 29 December 12:00 is -1.5, so plainly adding 36 hours (1.5) would give 0,
  // which is 30 December, a day short. A start that is no valid date gives an all-zero end.
  const Case cases[] = {
      {QueryActionTime(2021, 3, 5, 23, 30, 0), 2, QueryActionTime(2021, 3, 6, 1, 30, 0)},
      {QueryActionTime(2021, 12, 31, 23, 0, 0), 1, QueryActionTime(2022, 1, 1, 0, 0, 0)},
      {QueryActionTime(2024, 2, 28, 12, 0, 0), 24, QueryActionTime(2024, 2, 29, 12, 0, 0)},
      {QueryActionTime(2021, 3, 5, 10, 15, 59), 0, QueryActionTime(2021, 3, 5, 10, 15, 59)},
      {QueryActionTime(2021, 3, 5, 1, 0, 0), -3, QueryActionTime(2021, 3, 4, 22, 0, 0)},
      {QueryActionTime(1899, 12, 29, 12, 0, 0), 36, QueryActionTime(1899, 12, 31, 0, 0, 0)},
      {QueryActionTime(2021, 2, 30, 10, 0, 0), 2, SYSTEMTIME{}},
      {SYSTEMTIME{}, 2, SYSTEMTIME{}},
  };
  for (const Case& c : cases) {
    CQueryAction query;
    query.m_startTime = c.start;
    query.m_timeLength = c.hours;
    // Assigning the fields does not move the end time; this call derives it from them.
    query.UpdateEndTime();
    EXPECT_TRUE(QueryActionSameTime(query.m_endTime, c.end))
        << c.start.wYear << "-" << c.start.wMonth << "-" << c.start.wDay << " " << c.start.wHour << " + "
        << c.hours << " gave " << query.m_endTime.wYear << "-" << query.m_endTime.wMonth << "-"
        << query.m_endTime.wDay << " " << query.m_endTime.wHour << ":" << query.m_endTime.wMinute;
  }
}

TEST_F(QueryActionProfile, SavingTheStartTimeAfterARunStartsTheNextQueryAtItsEnd)
{
  CQueryAction run;
  run.m_startTime = QueryActionTime(2021, 3, 5, 23, 30, 0);
  run.m_timeLength = 2;
  run.UpdateEndTime();
  run.m_timeInterval = 45;
  // The run lasts from 23:30 to 01:30 the next day, and it is that end which is stored as the
  // start time.
  ASSERT_TRUE(run.SaveStartTime());
  EXPECT_EQ(Stored(L"Time Interval"), CString(L"<missing>")) << "only the start time is written";
  CQueryAction next;
  next.ReadSettings();
  EXPECT_TRUE(QueryActionSameTime(next.m_startTime, QueryActionTime(2021, 3, 6, 1, 30, 0)));
}

TEST(QueryActionCopy, ACopyTakesEveryMemberAndACopyOntoItselfChangesNothing)
{
  CQueryAction source;
  // Deliberately not in alphabetical order, so the checks below notice a copy that sorts.
  source.m_gridNames = {L"B", L"A"};
  source.m_trajectoryFile = L"run.trj";
  source.m_dbPassword = L"pw";
  source.m_startTime = QueryActionTime(2021, 3, 5, 23, 30, 0);
  source.m_timeLength = 2;
  source.m_objectiveGrid = 12.0;
  source.m_progressiveOn = true;
  CQueryAction target;
  // Longer than the source's list, so a copy that appended or left old names behind would fail the
  // size check.
  target.m_gridNames = {L"old", L"older", L"oldest"};
  target.CopyFrom(source);
  ASSERT_EQ(target.m_gridNames.size(), 2u);
  EXPECT_EQ(target.m_gridNames[0], CString(L"B"));
  EXPECT_EQ(target.m_gridNames[1], CString(L"A"));
  EXPECT_EQ(target.m_trajectoryFile, CString(L"run.trj"));
  EXPECT_EQ(target.m_dbPassword, CString(L"pw"));
  EXPECT_DOUBLE_EQ(target.m_objectiveGrid, 12.0);
  EXPECT_TRUE(target.m_progressiveOn);
  // The source never called UpdateEndTime, so the copy has to derive the end itself: 23:30 plus 2
  // hours.
  EXPECT_TRUE(QueryActionSameTime(target.m_endTime, QueryActionTime(2021, 3, 6, 1, 30, 0)));
  // A copy that cleared the target's list before reading the source would lose the names here, as
  // both are the same object.
  target.CopyFrom(target);
  EXPECT_EQ(target.m_gridNames.size(), 2u);
}
