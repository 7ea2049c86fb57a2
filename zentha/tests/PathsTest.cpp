/*
 * Checks the process-wide installation paths, the handheld code with the features derived from it,
 * the language number and the operating system table. Path tests run in the test process and set
 * each value before reading it. Tests of the handheld code and the language need untouched state,
 * so each check runs in a child process through EXPECT_EXIT and ends in Finish, which turns the
 * outcome into exit code 0 or 1.
 */
#include "zentha/Paths.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

// The path buffers are process-wide: each test sets the values it reads.

TEST(InstallationPaths, InboxFollowsTheDataFolder)
{
  _setHalvexOrvanPath(const_cast<wchar_t*>(L"D:\\Data"));
  EXPECT_STREQ(_halvexOrvanPath(), L"D:\\Data");
  EXPECT_STREQ(_halvexTarvelloInboxPath(), L"D:\\Data\\Inbox");
  // Changing the data folder must show in the inbox path at once, with no separate setter for the
  // inbox.
  _setHalvexOrvanPath(const_cast<wchar_t*>(L"E:\\Other"));
  EXPECT_STREQ(_halvexTarvelloInboxPath(), L"E:\\Other\\Inbox");
}

TEST(InstallationPaths, SettersStoreTheirOwnBuffers)
{
  _setHalvexRootPath(const_cast<wchar_t*>(L"C:\\Root"));
  _setHalvexExePath(const_cast<wchar_t*>(L"/opt/velmora/bin"));
  _setHalvexApplicationVersion(const_cast<wchar_t*>(L"1.2.3"));
  EXPECT_STREQ(_halvexRootPath(), L"C:\\Root");
  EXPECT_STREQ(_halvexExePath(), L"/opt/velmora/bin");
  EXPECT_STREQ(_halvexApplicationVersion(), L"1.2.3");
  EXPECT_EQ(_halvexRootPath(), _halvexRootPath()); // the buffer itself
  // A null pointer clears the stored path.
  _setHalvexRootPath(nullptr);
  EXPECT_STREQ(_halvexRootPath(), L"");
}

// One place of the buffer is kept for the terminator, hence MAX_PATH - 1. A data folder that
// already fills its buffer leaves no room for the inbox suffix, so that path is cut to the same
// length.
TEST(InstallationPaths, OverlongTextsAreCutToTheBuffer)
{
  const std::wstring longPath(400, L'p');
  _setHalvexRootPath(const_cast<wchar_t*>(longPath.c_str()));
  EXPECT_EQ(std::wcslen(_halvexRootPath()), static_cast<size_t>(MAX_PATH - 1));
  _setHalvexOrvanPath(const_cast<wchar_t*>(longPath.c_str()));
  EXPECT_EQ(std::wcslen(_halvexOrvanPath()), static_cast<size_t>(MAX_PATH - 1));
  EXPECT_EQ(std::wcslen(_halvexTarvelloInboxPath()), static_cast<size_t>(MAX_PATH - 1));
}

TEST(InstallationPaths, TempFolderEndsWithASeparator)
{
  const CString temp = _tempFilePath();
  ASSERT_FALSE(temp.IsEmpty());
  EXPECT_EQ(temp[temp.GetLength() - 1], L'/');
}

namespace {

// The device code is process-wide and changes only from an open code (0, 1, 3, 21). Each check
// therefore runs in a fresh copy of the test program (a death test in the "threadsafe" style
// re-executes the binary), where the code starts at 0, and reports by its exit code.
[[noreturn]] void Finish(bool ok, const char* what)
{
  if (!ok)
    std::fprintf(stderr, "mismatch: %s\n", what);
  std::exit(ok ? 0 : 1);
}

struct PredicateCase {
  int code;
  bool wvga, rs1, modem, rtk, defaultFont;
};

// Finish never returns, so the predicates are only read once the code has been accepted. They
// share one exit code; the outer test adds the number of the failing code.
[[noreturn]] void CheckPredicates(const PredicateCase& c)
{
  if (!_setHandheldVersion(c.code))
    Finish(false, "setter refused from a fresh start");
  Finish(_handheldVersion() == c.code && _isWVGADisplay() == c.wvga &&
             _handheldCanHaveInBuildRS1Radio() == c.rs1 && _handheldCanHaveInBuildModem() == c.modem &&
             _handheldCanHaveInBuildHalvexRTK() == c.rtk && _isDefaultFontSize() == c.defaultFont &&
             !_isNewJettOS(),
         "predicates");
}

// The start code 0 is open, so 7 is taken; 21 is then refused and 7 must remain.
[[noreturn]] void SetterFromFreshStart()
{
  const bool first = _setHandheldVersion(7);
  const bool seven = _handheldVersion() == 7;
  const bool refused = !_setHandheldVersion(21); // 7 is not an open code
  Finish(first && seven && refused && _handheldVersion() == 7, "setter");
}

// The order matters: reading the code first runs the detection, which settles on 1. As 1 is an
// open code, 21 can still be set afterwards.
[[noreturn]] void DetectionOnThisPc()
{
  // The firmware table of a build machine names no tablet (or cannot be read): a PC.
  const bool pc = _handheldVersion() == 1 && !_handheldCanHaveInBuildModem();
  const bool tablet = _setHandheldVersion(21) && _handheldCanHaveInBuildModem();
  Finish(pc && tablet, "detection");
}

// Setting 0 means no choice, so the reading returns to 15.
[[noreturn]] void LanguageFromLoad()
{
  const bool initial = _languageVersion() == 15;
  _setLanguageVersion(13);
  const bool set = _languageVersion() == 13;
  _setLanguageVersion(0);
  Finish(initial && set && _languageVersion() == 15, "language");
}

class PlatformDetection : public ::testing::Test {
protected:
  // Set before each test body, since the style must be in place when EXPECT_EXIT starts its child.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_F(PlatformDetection, SetHandheldVersionOnlyFromOpenCodes)
{
  EXPECT_EXIT(SetterFromFreshStart(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PlatformDetection, PcWithoutRecognisedModel)
{
  EXPECT_EXIT(DetectionOnThisPc(), ::testing::ExitedWithCode(0), "");
}

// Each code needs its own process, because most of them cannot be left once set.
TEST_F(PlatformDetection, PredicatesFollowTheCode)
{
  const PredicateCase cases[] = {
      {1, false, false, false, false, true},  {3, false, false, true, false, true},
      {5, false, true, false, false, true},   {6, false, true, false, false, true},
      {7, false, false, true, true, true},    {8, false, true, false, false, false},
      {9, false, false, false, false, false}, {10, false, false, true, false, true},
      {17, true, false, true, false, true},   {19, true, false, true, false, true},
      {20, false, false, true, false, true},  {21, false, false, true, false, true},
  };
  for (const PredicateCase& c : cases)
    EXPECT_EXIT(CheckPredicates(c), ::testing::ExitedWithCode(0), "") << "code " << c.code;
}

TEST_F(PlatformDetection, LanguageReadsFifteenUnlessChosen)
{
  EXPECT_EXIT(LanguageFromLoad(), ::testing::ExitedWithCode(0), "");
}

// The code depends on all three numbers: 4.10 is 3 on platform 1, while 4.0 is 2 there and 5 on
// platform 2. Neighbouring versions can share a code, as 6.2 and 6.3 do, and unknown combinations
// give 0.
TEST_F(PlatformDetection, OperatingSystemCodes)
{
  struct Case {
    DWORD platform, major, minor;
    int code;
  };
  const Case cases[] = {
      {0, 3, 10, 1}, {1, 4, 0, 2},   {1, 4, 10, 3}, {1, 4, 90, 4}, {1, 4, 5, 0},  {2, 4, 0, 5},
      {2, 5, 0, 6},  {2, 5, 1, 7},   {2, 5, 2, 7},  {2, 6, 0, 9},  {2, 6, 1, 10}, {2, 6, 2, 11},
      {2, 6, 3, 11}, {2, 10, 0, 12}, {2, 3, 51, 0}, {3, 10, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qelv_util::OperatingSystemCode(c.platform, c.major, c.minor), c.code)
        << c.platform << " " << c.major << "." << c.minor;
  EXPECT_EQ(_operatingsystem(), 12); // this desktop reports the newest desktop family
  EXPECT_EQ(_operatingsystemversion(), 0);
}

TEST_F(PlatformDetection, DisplayIsUnscaled)
{
  EXPECT_EQ(_checkForHighResolution(), 1.0);
  EXPECT_FALSE(_useHighResolutionButtons());
  EXPECT_EQ(_taskbarheight(), 26);
}
