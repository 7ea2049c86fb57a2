// The extended version information: numbers, texts, the build date and the two version forms.
#include "velmora/AppVersionInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the test body with the local time zone set to UTC.
class UtcZone {
public:
  UtcZone()
  {
    if (const char* tz = std::getenv("TZ"))
      m_saved = tz, m_had = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcZone()
  {
    if (m_had)
      ::setenv("TZ", m_saved.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

private:
  std::string m_saved;
  bool m_had = false;
};

TEST(CAppVersionInfo, BuildDatesInLocalTime)
{
  UtcZone utc;
  EXPECT_EQ(FormatBuildDate(1615000000), L"Mar 06, 2021 @ 03:06AM");
  EXPECT_EQ(FormatBuildDate(0), L"Jan 01, 1970 @ 12:00AM");
  EXPECT_EQ(FormatBuildDate(1615039200), L"Mar 06, 2021 @ 02:00PM");
}

TEST(CAppVersionInfo, ReadsTheFileAndShowsTwoVersionForms)
{
  UtcZone utc;
  CAppVersionInfo info;
  ASSERT_TRUE(info.LoadFrom(VELMORA_VERSION_FIXTURE));
  EXPECT_EQ(info.major, 3);
  EXPECT_EQ(info.minor, 4);
  EXPECT_EQ(info.build, 5);
  EXPECT_EQ(info.revision, 6);
  EXPECT_EQ(info.versionText, L"3.4");
  EXPECT_EQ(info.productName, L"Fixture");
  EXPECT_EQ(info.legalCopyright, L"Copyright fixture");
  EXPECT_EQ(info.buildDate, L"Mar 06, 2021 @ 03:06AM");
  EXPECT_EQ(info.FormatExtended(), L"Extended Version Information:\n\nFixture 03.04.05\n\nBuilt: Mar 06, 2021 @ "
                                   L"03:06AM\nBranch: release/3.4\nCommit: 0123456789abcdef\nRelease-line: 3.4\n");
  EXPECT_EQ(info.QueryString(L"GitBranch"), L"release/3.4");
  EXPECT_TRUE(info.QueryString(L"NoSuchEntry").IsEmpty());
}

TEST(CAppVersionInfo, WithoutVersionInformationTheInitialValuesStay)
{
  CAppVersionInfo info;
  EXPECT_FALSE(info.LoadFrom(L"/nonexistent/program"));
  EXPECT_EQ(info.major, 1);
  EXPECT_EQ(info.minor, 0);
  EXPECT_EQ(info.build, 0);
  EXPECT_EQ(info.revision, 1);
  EXPECT_TRUE(info.QueryString(L"ProductName").IsEmpty());
  EXPECT_EQ(info.FormatExtended(),
            L"Extended Version Information:\n\n 01.00.00\n\nBuilt: \nBranch: \nCommit: \nRelease-line: \n");
}

TEST(CAppVersionInfo, TheProgramCarriesTheEntriesTheBuildWrites)
{
  CAppVersionInfo info;
  ASSERT_TRUE(info.Load()); // this test program carries the program's version resource
  EXPECT_EQ(info.productName, L"Velmora");
  EXPECT_FALSE(info.branch.IsEmpty());
  EXPECT_FALSE(info.commit.IsEmpty());
  EXPECT_FALSE(info.releaseLine.IsEmpty());
  EXPECT_FALSE(info.buildDate.IsEmpty());
}

} // namespace

// The version the program writes into its files is the four numbers read, and nothing (not the
// initial numbers) when none were: a file with an empty version counts as one of the oldest.
TEST(CAppVersionInfo, TheApplicationVersionIsTheFourNumbersRead)
{
  CAppVersionInfo read;
  ASSERT_TRUE(read.LoadFrom(VELMORA_VERSION_FIXTURE));
  EXPECT_EQ(read.ApplicationVersionText(), L"3.4.5.6");
  CAppVersionInfo missing;
  EXPECT_FALSE(missing.LoadFrom(L"/nonexistent/program"));
  EXPECT_TRUE(missing.ApplicationVersionText().IsEmpty());
  EXPECT_TRUE(CAppVersionInfo().ApplicationVersionText().IsEmpty());
}
