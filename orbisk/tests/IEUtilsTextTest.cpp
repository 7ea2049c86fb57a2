/*
 * Pins down the text helpers of IEUtils: cutting lines into values, laying out report columns,
 * checking names, splitting and joining paths, and converting between wide and 8-bit text. The
 * parsers append to the list they are given, so the tests empty it between calls or use a new one.
 * Values turns such a list into standard strings that can be compared and printed. The conversion
 * tests fill a buffer with a marker letter first, so that a write beyond the stated size shows up.
 */
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/tests/FuzzSeedNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

using namespace IEUtils;

namespace {

// Each text is copied by its length, not up to the first NUL, so a NUL inside a value would show
// in the comparison.
std::vector<std::wstring> Values(const TextList& list)
{
  std::vector<std::wstring> out;
  for (const Text& t : list)
    out.emplace_back(t.GetString(), static_cast<std::size_t>(t.GetLength()));
  return out;
}

using Expect = std::vector<std::wstring>;

} // namespace

TEST(IEUtilsText, ParseValuesCutsTrimsAndStopsAtRefusedCharacters)
{
  TextList list;
  EXPECT_TRUE(ParseValues(Text(L"a, b,,c"), list, L',', Text(), false));
  EXPECT_EQ(Values(list), (Expect{L"a", L"b", L"", L"c"}));
  list.RemoveAll();
  // The last argument drops empty values: the gap between the two commas no longer counts.
  EXPECT_TRUE(ParseValues(Text(L"a, b,,c"), list, L',', Text(), true));
  EXPECT_EQ(Values(list), (Expect{L"a", L"b", L"c"}));
  list.RemoveAll();
  // The line end after "y" is trimmed away like blanks.
  EXPECT_TRUE(ParseValues(Text(L"x;y\r\n;"), list, L';', Text(), false));
  EXPECT_EQ(Values(list), (Expect{L"x", L"y", L""})) << "a final delimiter yields a last, empty value";
  list.RemoveAll();
  // Parsing ends at "b|d", so "later" is never added.
  EXPECT_FALSE(ParseValues(Text(L"ok,b|d,later"), list, L',', Text(L"|"), false));
  EXPECT_EQ(Values(list), (Expect{L"ok"})) << "values before the refused one stay";
  list.RemoveAll();
  EXPECT_TRUE(ParseValues(Text(L""), list, L',', Text(), false));
  EXPECT_EQ(Values(list), (Expect{L""}));
}

TEST(IEUtilsText, ParseValuesInQuotesKeepsDelimitersInsideQuotes)
{
  struct Case {
    const wchar_t* line;
    wchar_t delimiter;
    bool leading;
    Expect values;
  };
  // Quotes stay on the value. With a blank as delimiter a run of blanks counts as one cut. The
  // flag decides about a delimiter at the very start: with it ",a,b" begins with an empty value,
  // without it the whole text comes back uncut. A value whose quote never closes is dropped.
  const Case cases[] = {
      {L"\"a,b\",x", L',', false, {L"\"a,b\"", L"x"}},
      {L"x,\"a,b\",y", L',', false, {L"x", L"\"a,b\"", L"y"}},
      {L"p  q   r", L' ', false, {L"p", L"q", L"r"}},
      {L",a,b", L',', true, {L"", L"a", L"b"}},
      {L",a,b", L',', false, {L",a,b"}},
      {L"a,\"open,never closed", L',', false, {L"a"}},
      {L"a,b,", L',', false, {L"a", L"b", L""}},
      {L"  a , b  ", L',', false, {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    orbisk_test::LeaveValueParserSeed(c.line, c.leading ? 4 : 0);
    TextList list;
    ParseValuesInQuotes(Text(c.line), list, c.delimiter, c.leading);
    EXPECT_EQ(Values(list), c.values) << Text(c.line).GetString();
  }
  Text quoted(L"\"a,b\"");
  RemoveBorderQuotes(quoted);
  EXPECT_EQ(quoted, L"a,b");
  Text inner(L"\"a\"b\"");
  RemoveBorderQuotes(inner);
  EXPECT_EQ(inner, L"a\"b\"") << "the end quote goes only when it is the first one left";
}

TEST(IEUtilsText, FixedCountParsersTakeAtMostTheirValues)
{
  TextList list;
  // The result is true although the sixth and seventh values are left out.
  EXPECT_TRUE(ParseValuesForAPAFormat(Text(L"1,2,3,4,5,6,7"), list, 0, Text()));
  EXPECT_EQ(Values(list), (Expect{L"1", L"2", L"3", L"4", L"5"}));
  list.RemoveAll();
  EXPECT_TRUE(ParseValuesForSIMAFormat(Text(L"1, 2 ,3,4,5,6,7"), list, 0, Text()));
  EXPECT_EQ(Values(list), (Expect{L"1", L"2", L"3", L"4", L"5", L"6"}));
}

TEST(IEUtilsText, ReportColumnsAndDelimiters)
{
  struct Case {
    wchar_t fill;
    int width;
    bool right;
    const wchar_t* text;
    const wchar_t* column;
  };
  // A text that is too long is cut to one less than the width, so a fill character still parts it
  // from its neighbour: "abcdef" in 5 gives "abcd" and a blank, on the left when aligned right.
  // Width 1 therefore holds only the fill, and zero or less gives an empty text.
  const Case cases[] = {
      {L' ', 5, false, L"abcdef", L"abcd "}, {L' ', 5, true, L"abcdef", L" abcd"}, {L'.', 6, false, L"ab", L"ab...."},
      {L'.', 6, true, L"ab", L"....ab"},     {L' ', 0, false, L"ab", L""},         {L' ', -3, true, L"ab", L""},
      {L'*', 1, false, L"ab", L"*"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetReportString(c.fill, c.width, c.right, Text(c.text)), c.column) << c.text << " " << c.width;

  // Delimiters at both ends go, and a run between values shrinks to one.
  Text t(L",,a,,,b,,");
  RemoveUnnecessaryDelimiters(t, L',');
  EXPECT_EQ(t, L"a,b");
  Text only(L",,,");
  RemoveUnnecessaryDelimiters(only, L',');
  EXPECT_EQ(only, L"");
  EXPECT_EQ(GetStringOfSpaces(3), L"   ");
  EXPECT_EQ(GetStringOfSpaces(-1), L"");
  TextList list;
  list.Add(Text(L"a"));
  list.Add(Text(L"B"));
  EXPECT_EQ(StringArrayToString(list), L"a,B");
  EXPECT_TRUE(IsStringInStringArray(list, Text(L"B")));
  EXPECT_FALSE(IsStringInStringArray(list, Text(L"b")));
}

TEST(IEUtilsText, NamesAreCheckedAgainstTheirRefusedCharacters)
{
  EXPECT_TRUE(IsValidName(Text(L"PT-100_a.b")));
  EXPECT_FALSE(IsValidName(Text(L"PT 100")));
  // The limit is 50 characters, and the next check shows that 50 itself is accepted.
  EXPECT_FALSE(IsValidName(Text(L'a', 51)));
  EXPECT_TRUE(IsValidName(Text(L'a', 50)));
  EXPECT_FALSE(IsValidName(Text(L"")));
  for (wchar_t c : std::wstring(L"! ,?%*@#$^&'\"\\/|~;[]{}()<>`\t\r\n+="))
    EXPECT_FALSE(IsAdmisiblePointNameCharacter(c)) << int(c);
  EXPECT_TRUE(IsAdmisiblePointNameCharacter(L'-'));
  for (wchar_t c : std::wstring(L",|{}\t\r\n"))
    EXPECT_FALSE(IsAdmisibleCodeNameCharacter(c)) << int(c);
  EXPECT_TRUE(IsAdmisibleCodeNameCharacter(L' '));
  EXPECT_TRUE(IsValidCodeName(Text(L"EDGE OF ROAD")));
  EXPECT_FALSE(IsValidCodeName(Text(L"A|B")));
  // Unlike IsValidName, this check and IsValidFileName accept an empty text.
  EXPECT_TRUE(CheckName(Text(L"")));
  EXPECT_FALSE(CheckName(Text(L"a{b")));
  EXPECT_TRUE(IsValidFileName(Text(L"")));
  EXPECT_TRUE(IsValidFileName(Text(L"set 1.csv")));
  EXPECT_FALSE(IsValidFileName(Text(L"a/b")));
  EXPECT_FALSE(IsValidFileName(Text(L"a`b")));
}

TEST(IEUtilsText, FileNamesSplitAtTheLastSeparatorAndPoint)
{
  // 11 is the index of the last point; the one in the folder name, at 4, is passed over. Without a
  // point the result is the text's length, as the next check shows.
  EXPECT_EQ(GetFileExtStart(Text(L"C:\\a.b\\file.txt")), 11);
  EXPECT_EQ(GetFileExtStart(Text(L"file")), 4);
  EXPECT_EQ(ExtractPathNameWithoutExtFromPathName(Text(L"C:\\d\\f.txt")), L"C:\\d\\f");
  EXPECT_EQ(ExtractPathNameWithoutExtFromPathName(Text(L"C:\\d\\f")), L"C:\\d\\f");
  // Only the last extension is removed.
  EXPECT_EQ(ExtractFileNameWithoutExtFromPathName(Text(L"C:\\d\\f.t.txt")), L"f.t");
  EXPECT_EQ(ExtractFileNameWithoutExtFromPathName(Text(L"/home/u/f.txt")), L"f");
  EXPECT_EQ(CreateNameFromFile(Text(L"C:\\d\\name.csv")), L"name");
  EXPECT_EQ(GetNameFromFileName(Text(L"name")), L"name");
  EXPECT_EQ(IsDots(L"."), 1);
  EXPECT_EQ(IsDots(L".."), 1);
  EXPECT_EQ(IsDots(L"..."), 0);
  EXPECT_EQ(IsDots(nullptr), 0);
  // With true the first text is a folder, and a separator is added only if it lacks one. With
  // false it is a file's path whose last part is replaced, so "old.txt", having no folder, leaves
  // just the new name.
  EXPECT_EQ(CreateFileName(Text(L"C:\\d"), Text(L"f.txt"), true), L"C:\\d\\f.txt");
  EXPECT_EQ(CreateFileName(Text(L"C:\\d\\"), Text(L"f.txt"), true), L"C:\\d\\f.txt");
  EXPECT_EQ(CreateFileName(Text(L""), Text(L"f.txt"), true), L"f.txt");
  EXPECT_EQ(CreateFileName(Text(L"C:\\d\\old.txt"), Text(L"f.txt"), false), L"C:\\d\\f.txt");
  EXPECT_EQ(CreateFileName(Text(L"old.txt"), Text(L"f.txt"), false), L"f.txt");
}

TEST(IEUtilsText, EightBitConversionsNeverWritePastTheBuffer)
{
  char buffer[8];
  std::memset(buffer, 'Z', sizeof buffer);
  // The size counts the closing NUL: 5 leaves room for four letters, and the marker at index 5
  // must survive.
  ts_tchar2char(L"abcdefghijkl", buffer, 5);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], 'Z');
  std::memset(buffer, 'Z', sizeof buffer);
  String2char(Text(L"abcdefghijkl"), buffer, 3, sizeof buffer);
  EXPECT_STREQ(buffer, "abc");
  std::memset(buffer, 'Z', sizeof buffer);
  // The count asks for 100 characters but the buffer size of 4 wins: three letters and the NUL.
  String2char(Text(L"abcdefghijkl"), buffer, 100, 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'Z');
  std::memset(buffer, 'Z', sizeof buffer);
  CString2ASCII(Text(L"\x0141xyz"), buffer, 3, sizeof buffer);
  EXPECT_STREQ(buffer, "\x41xy") << "the low byte of each character";
  std::memset(buffer, 'Z', sizeof buffer);
  CString2ASCII(Text(L"abcdefghijkl"), buffer, 100, 3);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(buffer[3], 'Z');
  // The buffer still holds "ab" from the call before, so an unchanged first letter proves that
  // nothing was written, not even a NUL.
  ts_tchar2char(L"abc", buffer, 0);
  EXPECT_EQ(buffer[0], 'a') << "a zero size writes nothing";
  wchar_t wide[4];
  ts_wchar2tchar(L"abcdef", wide, 4);
  EXPECT_STREQ(wide, L"abc");
  // A null source gives an empty text, replacing the "abc" left in the buffer.
  ts_tchar2wchar(nullptr, wide, 4);
  EXPECT_STREQ(wide, L"");

  EXPECT_EQ(MakeAfxString("abc"), L"abc");
  EXPECT_EQ(GetMBCSLength(Text(L"abcd")), 4);
  char* copy = AllocateMBCString(Text(L"copy"));
  EXPECT_STREQ(copy, "copy");
  // The copy belongs to the caller, who hands it back through this matching call.
  DeAllocMBCString(copy);
  Text text(L"abcdef");
  int rest = -1;
  // The piece is taken off the front of the text itself, and the last argument receives the bytes
  // left unused: 4 - 4 = 0 here, then 5 - 2 = 3 once only "ef" remains.
  EXPECT_EQ(StrExtractToFitMBCSBytes(text, 4, rest), L"abcd");
  EXPECT_EQ(text, L"ef");
  EXPECT_EQ(rest, 0);
  EXPECT_EQ(StrExtractToFitMBCSBytes(text, 5, rest), L"ef");
  EXPECT_EQ(text, L"");
  EXPECT_EQ(rest, 3);
}
