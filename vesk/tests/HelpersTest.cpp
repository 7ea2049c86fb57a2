// Text, time, file and unit helpers of the site-connectivity library.
#include "vesk/data/FileHelpers.h"
#include "vesk/data/JavaTime.h"
#include "vesk/data/Strings.h"
#include "vesk/data/UnitText.h"

#include "platform/base/File.h"
#include "platform/base/WinTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace qelv_vesk;

TEST(VeskStrings, Utf8AndWideConvertBothWays)
{
  EXPECT_EQ(Utf8ToString("\xC3\xA9"), std::wstring(1, L'\u00E9'));
  EXPECT_EQ(Utf8ToStringW("\xC3\xA9"), std::wstring(1, L'\u00E9'));
  EXPECT_EQ(ToUtf8(std::wstring(1, L'\u00E9')), "\xC3\xA9");
  EXPECT_EQ(StringToUtf8(L"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80"); // beyond the BMP: one wide character here

  std::wstring wide;
  Convert(std::string("\xC3\xA9"), wide);
  EXPECT_EQ(wide, std::wstring(1, L'\u00E9'));
  std::string narrow;
  Convert(std::wstring(L"caf\u00E9"), narrow);
  EXPECT_EQ(narrow, "caf\xC3\xA9");
}

TEST(VeskStrings, AnsiFormsUseTheAnsiCodePage)
{
  EXPECT_EQ(StringToAnsi(L"\u00E9\u20AC"), "\xE9\x80"); // e-acute and the euro sign in 1252
  EXPECT_EQ(Utf8ToStringA("\xC3\xA9"), "\xE9");
  EXPECT_EQ(StringToAnsi("as is \xC3\xA9"), "as is \xC3\xA9"); // narrow input is copied
  EXPECT_EQ(StringToUtf8("as is"), "as is");
}

TEST(VeskStrings, NullEmptyAndInnerNulGiveWhatATextHolds)
{
  EXPECT_EQ(Utf8ToString(static_cast<const char*>(nullptr)), L"");
  EXPECT_EQ(StringToUtf8(static_cast<const wchar_t*>(nullptr)), "");
  EXPECT_EQ(StringToAnsi(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(Utf8ToStringA(nullptr), "");
  EXPECT_EQ(ToUtf8(L""), "");
  EXPECT_EQ(Utf8ToString(std::string("ab\0cd", 5)), L"ab");
  std::string narrow = "stale";
  Convert(std::wstring(L"ab\0cd", 5), narrow);
  EXPECT_EQ(narrow, "ab");
}

TEST(VeskStrings, OfficeClientKinds)
{
  struct Case {
    const wchar_t* kind;
    bool office;
  };
  const Case cases[] = {
      {L"Velmora", true},     {L"VELMORA", true},      {L"vElMoRa", true}, {L"Velmora2", false},
      {L"Site Office", true}, {L"myOFFICEtool", true}, {L"Obrenza", true}, {L"x-kuvandel-y", true},
      {L"", false},           {L"iPhone", false},      {L"Dozer", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAnOfficeClient(c.kind), c.office) << std::string(c.kind, c.kind + wcslen(c.kind));
}

TEST(VeskStrings, GuidTextIsThirtyTwoLowerCaseDigits)
{
  VeskGuid_t g{0x12, 0x34, 0x56, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(GuidToString(g), "00000012003400560102030405060708");
  VeskGuid_t h{0xDEADBEEF, 0xABCD, 0xEF01, {0xFF, 0xFE, 0, 0x10, 0xA0, 0x0B, 0xC0, 0x0D}};
  EXPECT_EQ(GuidToString(h), "deadbeefabcdef01fffe0010a00bc00d");
}

TEST(VeskTime, SystemTimeToJavaTimeCountsMillisecondsFrom1970)
{
  struct Case {
    WORD y, mo, d, h, mi, s, ms;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0, 0},        {1970, 1, 1, 0, 0, 1, 0, 1000},
      {1970, 1, 1, 0, 0, 0, 1, 1},        {1969, 6, 15, 12, 0, 0, 0, 0},
      {1969, 12, 31, 23, 59, 59, 999, 0}, {2021, 3, 6, 3, 6, 40, 0, 1615000000000ull},
      {2000, 2, 30, 0, 0, 0, 0, 0}, // no such day
  };
  for (const Case& c : cases) {
    SYSTEMTIME st{c.y, c.mo, 0, c.d, c.h, c.mi, c.s, c.ms};
    EXPECT_EQ(SystemTimeToJavaTime(st), c.expected) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(VeskTime, NowFollowsTheSystemClock)
{
  using namespace std::chrono;
  const std::uint64_t before =
      static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  std::uint64_t stamp = 0;
  const std::uint64_t now = GetJavaTimeNow(stamp);
  const std::uint64_t after =
      static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  EXPECT_EQ(stamp, now);
  EXPECT_GE(now + 1, before);
  EXPECT_LE(now, after + 1);
  EXPECT_GE(GetJavaTimeNow(), now);
}

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_path = std::filesystem::temp_directory_path() /
             ("vesk_filehelpers_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove(m_path); }
  HANDLE Open(DWORD access, DWORD disposition)
  {
    return CreateFileA(m_path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  std::vector<unsigned char> Bytes()
  {
    std::ifstream in(m_path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path m_path;
};

} // namespace

TEST_F(FileHelpersTest, WriteFileStringWritesCountAndBytesOrNothing)
{
  HANDLE f = Open(GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileString(4, "abcde", f));
  EXPECT_TRUE(WriteFileString(4, "abc", f));
  EXPECT_TRUE(WriteFileString(4, "", f));
  CloseHandle(f);
  EXPECT_EQ(Bytes(), (std::vector<unsigned char>{0x03, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00}));
}

TEST_F(FileHelpersTest, ReadFileStringRefusesCountsAboveTheMaximumAndShortFiles)
{
  {
    std::ofstream out(m_path, std::ios::binary);
    std::string text(64, 'x');
    out.put(64).put(0).write(text.data(), 64);
    out.put(3).put(0).write("ab", 2); // declares 3, holds 2
  }
  HANDLE f = Open(GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buffer[65 + 1];
  EXPECT_FALSE(ReadFileString(buffer, f, 63));
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(ReadFileString(buffer, f, 64));
  EXPECT_EQ(std::string(buffer), std::string(64, 'x'));
  EXPECT_FALSE(ReadFileString(buffer, f, 64)); // short read
  EXPECT_FALSE(ReadFileString(buffer, f, 64)); // end of file
  CloseHandle(f);
}

TEST_F(FileHelpersTest, ExactReadsAndWritesMoveEveryByteOrFail)
{
  HANDLE f = Open(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  const unsigned char data[5] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(WriteFileExact(data, f, 5));
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  unsigned char back[8] = {};
  EXPECT_TRUE(ReadFileExact(back, f, 3));
  EXPECT_EQ(back[2], 3);
  EXPECT_FALSE(ReadFileExact(back, f, 3)); // two bytes left
  CloseHandle(f);
  EXPECT_FALSE(WriteFileExact(data, INVALID_HANDLE_VALUE, 5));
}

TEST(VeskUnitText, UnitCodesInEveryForm)
{
  struct Case {
    std::uint16_t code;
    std::uint32_t flags;
    const wchar_t* text;
  };
  const Case cases[] = {
      {834, 0, L"cubic meter per hr"},
      {834, UnitText_Abbreviated, L"cu m/hr"},
      {834, UnitText_Superscript, L"meter\u00B3 per hr"},
      {834, UnitText_Superscript | UnitText_Abbreviated, L"m\u00B3/hr"},
      {834, UnitText_UpperCase, L"CUBIC METER PER HR"},
      {834, UnitText_UpperCase | UnitText_Abbreviated, L"cu m/hr"}, // upper case ignored
      {834, UnitText_UpperCase | UnitText_Superscript, L"METER\u00B3 PER HR"},
      {0x60, 0, L"n/a"},                   // power 3
      {2048, 0, L"n/a"},                   // bits 11-15 not zero
      {0x04, 0, L"n/a"},                   // metric length 4
      {0x84, 0, L"miles per millisecond"}, // imperial length 4
      {0x85, 0, L"n/a"},
      {16 + 768, 0, L"hectare per hr"},
      {16 + 768 + 0x40 + 2, UnitText_Superscript, L"hectare per hr"}, // power and length do not show
      {16 + 0x80 + 0x100, UnitText_Abbreviated, L"ac/sec"},
      {0x0723, 0, L"square kilometer per year"},
      {0x01A1, UnitText_Abbreviated, L"sq in/sec"},
      {0x0620, UnitText_Superscript | UnitText_Abbreviated, L"mm\u00B2/month"},
      {0x0500, 0, L"millimeter per week"},
      {0x0400 + 0x80 + 3, UnitText_Abbreviated, L"yd/day"},
      {0x0200 + 0x80 + 2 + 0x40, 0, L"cubic feet per min"},
      {0x0080, UnitText_Abbreviated, L"th/ms"},
  };
  for (const Case& c : cases) {
    std::wstring got = UnitToString(c.code, c.flags);
    EXPECT_EQ(got, c.text) << "code " << c.code << " flags " << c.flags;
  }
}
