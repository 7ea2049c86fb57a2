/*
 * Checks the string classes against Windows behaviour: formatting, slicing, searching, conversion
 * between widths, buffer access and string resources. Formatting is tried on two paths, through F
 * and FA, which hand typed arguments straight to Format, and through variadic helpers that end in
 * FormatV. Many checks are tables of a result beside its expected value, and a failing row is
 * reported by index or by text. In formats `l` means 32 bits whatever the size of the host's long,
 * and narrow text is in the ANSI code page unless another one is given.
 */
#include "platform/base/String.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/TrimmedSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Takes the arguments by reference, so literals, numbers and string objects reach Format with
// their own types.
template <class... Args> CString F(const wchar_t* format, const Args&... args)
{
  CString s;
  s.Format(format, args...);
  return s;
}

template <class... Args> CStringA FA(const char* format, const Args&... args)
{
  CStringA s;
  s.Format(format, args...);
  return s;
}

// Formats through a variadic function of our own, as a trace helper would.
CString ViaVaList(const wchar_t* format, ...)
{
  va_list args;
  va_start(args, format);
  CString s;
  // A va_list carries no types, so the format alone tells FormatV how wide each argument is.
  s.FormatV(format, args);
  va_end(args);
  return s;
}

CStringA ViaVaListA(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  CStringA s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

// The actual text is held by value, so it outlives the temporary that F returned.
struct FormatCase {
  const wchar_t* expected;
  CString actual;
};

void ExpectCases(const std::vector<FormatCase>& cases)
{
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_STREQ(cases[i].actual.GetString(), cases[i].expected) << "case " << i;
}

// Collects tokens until Tokenize sets the position to -1; the token returned together with -1 is
// the end mark and is not kept. The guard stops after 100 tokens, so a Tokenize that never ends
// gives a failed comparison and not a hanging test.
std::vector<std::wstring> Tokens(const CString& text, const wchar_t* delimiters)
{
  std::vector<std::wstring> out;
  int pos = 0;
  CString token = text.Tokenize(delimiters, pos);
  for (int guard = 0; pos != -1 && guard < 100; ++guard) {
    out.push_back(token.ToStdString());
    token = text.Tokenize(delimiters, pos);
  }
  return out;
}

} // namespace

TEST(CString, FormatIntegersWithFlagsWidthAndPrecision)
{
  // A precision switches off zero padding, so %05.3d of 7 is two spaces and 007. %.0d of 0 prints
  // nothing, and %#x of 0 has no prefix. The width counts the sign: %+011ld of -123 gives ten
  // digits after the minus. A negative width passed for * means left alignment, so -4 pads 7 on
  // the right.
  ExpectCases({
      {L"   42", F(L"%5d", 42)},
      {L"42   |", F(L"%-5d|", 42)},
      {L"-0042", F(L"%05d", -42)},
      {L"+5", F(L"%+d", 5)},
      {L" 5", F(L"% d", 5)},
      {L"007", F(L"%.3d", 7)},
      {L"    -007", F(L"%8.3d", -7)},
      {L"  007", F(L"%05.3d", 7)},
      {L"", F(L"%.0d", 0)},
      {L"ff FF 0xff 0XFF 0", F(L"%x %X %#x %#X %#x", 255, 255, 255, 255, 0)},
      {L"10 010 0", F(L"%o %#o %#o", 8, 8, 0)},
      {L"0A 12", F(L"%02X %.2X", 10, 0x12)},
      {L"4294967295", F(L"%u", -1)},
      {L"-1", F(L"%d", 0xFFFFFFFFu)},
      {L"-0000000123", F(L"%+011ld", static_cast<LONG>(-123))},
      {L"-0005 +0005", F(L"%05hd %+05hd", static_cast<short>(-5), static_cast<short>(5))},
      {L"007", F(L"%0*i", 3, 7)},
      {L"7   |", F(L"%*d|", -4, 7)},
      {L"A", F(L"%c", 65)},
      {L"%", F(L"%%")},
  });
}

TEST(CString, FormatReadsWindowsArgumentSizes)
{
  const LONG negative = -5;
  // Above the largest signed 32-bit value, so reading it as signed would print a negative number.
  const DWORD big = 4000000000u;
  // Needs more than 32 bits, so a 64-bit form that cut its argument would show.
  const long long huge = -9000000000LL;
  const unsigned long long all = std::numeric_limits<unsigned long long>::max();
  // 0x100000005 cut to its low 32 bits is 5, and the 7 after it shows that the next argument is
  // still found. %hd keeps 16 bits: 70000 - 65536 = 4464.
  ExpectCases({
      // `l` is 32-bit, as Windows LONG/DWORD are.
      {L"-5", F(L"%ld", negative)},
      {L"4000000000", F(L"%lu", big)},
      {L"ee6b2800", F(L"%lx", big)},
      // %d and %ld take the low 32 bits of a wider value, as on 64-bit Windows.
      {L"5", F(L"%ld", 0x100000005LL)},
      {L"5|7", F(L"%d|%d", 0x100000005LL, 7)},
      // 64-bit forms.
      {L"-9000000000", F(L"%I64d", huge)},
      {L"-9000000000", F(L"%lld", huge)},
      {L"18446744073709551615", F(L"%I64u", all)},
      {L"18446744073709551615", F(L"%llu", all)},
      {L"fffffffde78ee600", F(L"%I64x", huge)},
      // Pointer-sized forms.
      {L"-9000000000", F(L"%Id", static_cast<INT_PTR>(huge))},
      {L"123456789012", F(L"%zu", static_cast<std::size_t>(123456789012ULL))},
      {L"123456789012", F(L"%Iu", static_cast<std::size_t>(123456789012ULL))},
      // Short forms truncate.
      {L"4464", F(L"%hd", 70000)},
      {L"65535", F(L"%hu", -1)},
  });
}

TEST(CString, FormatFloatingPoint)
{
  // %g changes to an exponent below 1e-4 and from 1e6 on at its default precision, while # keeps
  // trailing zeros and a bare decimal point. %a prints all 13 hex digits of the fraction, where
  // glibc's own printf gives 0x1p+0. Infinity and NaN are words, padded with spaces to the width.
  ExpectCases({
      {L"3.141590", F(L"%f", 3.14159)},
      {L"1.235", F(L"%.3f", 1.23456)},
      {L"0.1", F(L"%0.1f", 0.05)},
      {L"00003.142", F(L"%09.3f", 3.14159)},
      {L"3.14", F(L"%.*f", 2, 3.14159)},
      {L"   2.500", F(L"%8.3lf", 2.5)},
      {L"1.234568e+04 1.234568E+04", F(L"%e %E", 12345.678, 12345.678)},
      {L"1.00000000000000000E+00", F(L"%23.17E", 1.0)},
      {L"0.0001 1e-05 1.23457e+08 100000 1e+06",
       F(L"%g %g %g %g %g", 0.0001, 0.00001, 123456789.0, 1e5, 1e6)},
      {L"0.1", F(L"%.9g", 0.1)},
      {L"1.00000", F(L"%#g", 1.0)},
      {L"1E-10", F(L"%G", 1e-10)},
      {L"0x1.0000000000000p+0", F(L"%a", 1.0)},
      {L"-2.", F(L"%#.0f", -2.0)},
      {L"+1.5", F(L"%+.1f", 1.5)},
      {L"inf -inf INF", F(L"%f %f %F", HUGE_VAL, -HUGE_VAL, HUGE_VAL)},
      {L"  nan", F(L"%5.1f", std::numeric_limits<double>::quiet_NaN())},
      {L"2.5", F(L"%.1f", 2.5f)},
  });
}

TEST(CString, FormatStringsAndCharactersByWidth)
{
  const CString wide(L"wide");
  const CStringA narrow("narrow");
  const char* nullNarrow = nullptr;
  const wchar_t* nullWide = nullptr;
  int untouched = 5;
  // In a wide format %s takes wide text and %S narrow text; h and l fix the width whatever the
  // format. The zero flag pads strings too. Null strings and missing arguments print as (null), a
  // missing number as 0, and an unknown specifier such as %y is copied as it stands.
  ExpectCases({
      {L"abc", F(L"%s", L"abc")},
      {L"abc", F(L"%S", "abc")},
      {L"abc", F(L"%hs", "abc")},
      {L"abc abc", F(L"%ls %ws", L"abc", L"abc")},
      {L"       abc|abc       |", F(L"%10s|%-10s|", L"abc", L"abc")},
      {L"ab", F(L"%.2s", L"abcdef")},
      {L"000ab", F(L"%05s", L"ab")},
      {L"(null) (null)", F(L"%s %S", nullWide, nullNarrow)},
      {L"wide narrow", F(L"%s %S", wide, narrow)},
      {L"\u20AC", F(L"%S", "\x80")},
      {L"x b   y", F(L"%c %C%4c", L'x', 'b', L'y')},
      {L"ab", F(L"ab%n", &untouched)},
      {L"%y", F(L"%y")},
      {L"0000000000001234", F(L"%p", reinterpret_cast<void*>(0x1234))},
      {L"0 (null)", F(L"%d %s")},
  });
  // In standard C, %n would have stored the count 2 here; it is skipped without writing.
  EXPECT_EQ(untouched, 5);
}

TEST(CString, NarrowFormatTakesNarrowStringsByDefault)
{
  // The meanings of %s and %S swap against the wide format, while %ls and %hs stay the same.
  EXPECT_STREQ(FA("%s|%S|%ls|%hs", "a", L"b", L"c", "d").GetString(), "a|b|c|d");
  // The euro sign is byte 0x80 in the ANSI code page; the omega has no place there and becomes a
  // question mark.
  EXPECT_STREQ(FA("%S", L"\u20AC\u03A9").GetString(), "\x80?");
  EXPECT_STREQ(FA("%c%C", 'n', L'w').GetString(), "nw");
  EXPECT_STREQ(FA("%ld %I64d", static_cast<LONG>(-1), -1LL).GetString(), "-1 -1");
}

TEST(CString, FormatVReadsWindowsSizesFromVaList)
{
  // 1LL << 40 is 1099511627776, which is lost if %lld reads only 32 bits.
  EXPECT_STREQ(
      ViaVaList(L"%s|%d|%ld|%lld|%.1f|%S", L"x", 5, static_cast<LONG>(-3), 1LL << 40, 2.5, "n").GetString(),
      L"x|5|-3|1099511627776|2.5|n");
  EXPECT_STREQ(ViaVaListA("%s|%hd|%I64u", "a", 70000, 7ULL).GetString(), "a|4464|7");
  // -1 arrives as an int and %hu keeps its low 16 bits, 65535. The null is cast because a variadic
  // call needs a real pointer type for %s.
  EXPECT_STREQ(ViaVaList(L"%lu|%Id|%zu|%hu|%c|%s", static_cast<DWORD>(4000000000u),
                         static_cast<INT_PTR>(-9000000000LL), static_cast<std::size_t>(5), -1, L'q',
                         static_cast<const wchar_t*>(nullptr))
                   .GetString(),
               L"4000000000|-9000000000|5|65535|q|(null)");
}

TEST(CString, StringObjectsPassedThroughEllipsisPrintTheirText)
{
  const CString name(L"Alice");
  const CStringA tag("t1");
  // An ellipsis applies no conversion operator, so the object itself is passed and its text must
  // still be found. The 3 after it checks that the following argument is read from the right
  // place.
  EXPECT_STREQ(ViaVaList(L"[%s] %d", name, 3).GetString(), L"[Alice] 3");
  EXPECT_STREQ(ViaVaList(L"[%S]", tag).GetString(), L"[t1]");
  // A plain stack buffer is still taken as text.
  wchar_t buffer[8] = L"buf";
  EXPECT_STREQ(ViaVaList(L"[%s]", buffer).GetString(), L"[buf]");
}

TEST(CString, AppendFormatAndFormatMessage)
{
  CString s(L"n=");
  s.AppendFormat(L"%d", 12);
  s.AppendFormat(L"/%s", L"x");
  EXPECT_STREQ(s.GetString(), L"n=12/x");

  CString m;
  // Inserts are numbered, with an optional printf format between exclamation marks; a bare %1 is
  // taken as a string. Here %n is a line break, \r\n, unlike in Format.
  m.FormatMessage(L"%1!s! has %2!d! items%n", L"list", 3);
  EXPECT_STREQ(m.GetString(), L"list has 3 items\r\n");
  // The numbers pick the arguments, so they may appear in any order.
  m.FormatMessage(L"%2 before %1", L"a", L"b");
  EXPECT_STREQ(m.GetString(), L"b before a");
  m.FormatMessage(L"%1!s!\\Logs\\%2!s!", CString(L"C:\\Data"), L"sensor.log");
  EXPECT_STREQ(m.GetString(), L"C:\\Data\\Logs\\sensor.log");
  // Width and precision reach the number format: 3.14159 as 5.2f is 3.14 with one leading space,
  // and 0xAB as 04X is 00AB.
  m.FormatMessage(L"%1!5.2f!|%2!04X!", 3.14159, 0xAB);
  EXPECT_STREQ(m.GetString(), L" 3.14|00AB");
  // Formatting from the string itself.
  CString self(L"%d+%d");
  // The target is also the format, so its text must be read to the end before it is replaced.
  self.Format(self, 1, 2);
  EXPECT_STREQ(self.GetString(), L"1+2");
}

TEST(CString, SlicesClampAsTheFrameworkDoes)
{
  const CString s(L"Hello");
  struct Case {
    CString actual;
    const wchar_t* expected;
  };
  // Negative counts give an empty string and too large ones stop at the end. A negative start in
  // Mid moves to 0 but keeps the count, so Mid(-1, 3) is Hel and not He. SpanIncluding stops at
  // the first character outside the set, SpanExcluding at the first one inside it.
  const Case cases[] = {
      {s.Left(-1), L""},
      {s.Left(0), L""},
      {s.Left(3), L"Hel"},
      {s.Left(10), L"Hello"},
      {s.Right(-1), L""},
      {s.Right(2), L"lo"},
      {s.Right(10), L"Hello"},
      {s.Mid(-2), L"Hello"},
      {s.Mid(2), L"llo"},
      {s.Mid(5), L""},
      {s.Mid(7), L""},
      {s.Mid(1, 2), L"el"},
      {s.Mid(-1, 3), L"Hel"},
      {s.Mid(3, 10), L"lo"},
      {s.Mid(2, -1), L""},
      {s.Mid(6, 1), L""},
      {s.SpanIncluding(L"Hel"), L"Hell"},
      {s.SpanExcluding(L"lo"), L"He"},
      {CString(L"123abc").SpanIncluding(L"0123456789"), L"123"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.actual.GetString(), c.expected);
}

TEST(CString, SearchFindsPositionsOrMinusOne)
{
  const CString s(L"Hello");
  struct Case {
    int actual;
    int expected;
  };
  // The start position is included in the search. A start at the length finds no character, and a
  // negative one gives -1, where Mid would clamp it to 0. Empty search text is found at the start
  // position itself.
  const Case cases[] = {
      {s.Find(L'l'), 2},        {s.Find(L'l', 3), 3},      {s.Find(L'l', 4), -1},    {s.Find(L'H', 5), -1},
      {s.Find(L'x'), -1},       {s.Find(L'H', -1), -1},    {s.Find(L"lo"), 3},       {s.Find(L"l", 5), -1},
      {s.Find(L"", 2), 2},      {s.Find(L"He", -1), -1},   {s.Find(L"lol"), -1},     {s.Find(L"llo", 1), 2},
      {s.ReverseFind(L'l'), 3}, {s.ReverseFind(L'z'), -1}, {s.FindOneOf(L"xyo"), 4}, {s.FindOneOf(L""), -1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(CString, ReplaceRemoveInsertDeleteReportCounts)
{
  CString s(L"a,b,,c");
  EXPECT_EQ(s.Replace(L',', L';'), 3);
  EXPECT_STREQ(s.GetString(), L"a;b;;c");
  EXPECT_EQ(s.Replace(L";", L"--"), 3);
  EXPECT_STREQ(s.GetString(), L"a--b----c");
  // Empty search text matches nowhere and changes nothing.
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
  // A null replacement deletes the matches. The four dashes between b and c count as two, which
  // makes three in all.
  EXPECT_EQ(s.Replace(L"--", nullptr), 3);
  EXPECT_STREQ(s.GetString(), L"abc");
  CString a(L"aaaa");
  // Matches do not overlap: aa is found at 0 and at 2, not at 1.
  EXPECT_EQ(a.Replace(L"aa", L"b"), 2);
  EXPECT_STREQ(a.GetString(), L"bb");
  // Replacing a character by itself counts as no change, though the text holds two of them.
  EXPECT_EQ(a.Replace(L'b', L'b'), 0);

  CString r(L"banana");
  EXPECT_EQ(r.Remove(L'a'), 3);
  EXPECT_STREQ(r.GetString(), L"bnn");
  // Insert returns the new length and clamps the index: -5 means the front, 99 the end.
  EXPECT_EQ(r.Insert(-5, L'x'), 4);
  EXPECT_EQ(r.Insert(99, L"yz"), 6);
  EXPECT_STREQ(r.GetString(), L"xbnnyz");

  struct Case {
    int index, count;
    const wchar_t* expected;
  };
  // A count past the end stops there, and an index past the end deletes nothing. Index -1 becomes
  // 0 with the count kept, so only H goes; a negative count deletes nothing.
  const Case deletes[] = {
      {1, 2, L"Hlo"}, {3, 10, L"Hel"}, {10, 1, L"Hello"}, {-1, 1, L"ello"}, {0, -3, L"Hello"}};
  for (const Case& c : deletes) {
    CString h(L"Hello");
    EXPECT_EQ(h.Delete(c.index, c.count), static_cast<int>(std::wcslen(c.expected)));
    EXPECT_STREQ(h.GetString(), c.expected);
  }
}

// Keeps IsTrimmedSpace in step with Trim: for each character, the predicate must hold exactly when
// Trim cuts c, x, c down to x.
TEST(CString, TrimmedSpaceIsWhatTrimRemoves)
{
  for (const wchar_t c : {L' ', L'\t', L'\r', L'\n', L'\v', L'\f', L'\u00A0', L'\u2003', L'\u3000', L'a', L'_', L'\u00F8'}) {
    const wchar_t text[] = {c, L'x', c, 0};
    EXPECT_EQ(platform::IsTrimmedSpace(c), CString(text).Trim() == CString(L"x")) << static_cast<int>(c);
  }
}

TEST(CString, TrimRemovesWhitespaceCharactersOrSets)
{
  EXPECT_STREQ(CString(L"  \t hi \r\n").Trim().GetString(), L"hi");
  EXPECT_STREQ(CString(L"  hi  ").TrimLeft().GetString(), L"hi  ");
  EXPECT_STREQ(CString(L"  hi  ").TrimRight().GetString(), L"  hi");
  EXPECT_STREQ(CString(L"xxhixx").Trim(L'x').GetString(), L"hi");
  EXPECT_STREQ(CString(L"xyhiyx").Trim(L"xy").GetString(), L"hi");
  // An empty set removes nothing; it does not fall back to whitespace.
  EXPECT_STREQ(CString(L"xyhi").TrimLeft(L"").GetString(), L"xyhi");
  EXPECT_STREQ(CString(L"   ").Trim().GetString(), L"");
}

TEST(CString, TokenizeSkipsLeadingDelimitersAndEnds)
{
  struct Case {
    const wchar_t* text;
    const wchar_t* delimiters;
    std::vector<std::wstring> tokens;
  };
  // Runs of delimiters count as one, so no empty tokens appear, and text made only of delimiters
  // has none at all.
  const Case cases[] = {
      {L"a,b,,c", L",", {L"a", L"b", L"c"}},
      {L",,a,,", L",", {L"a"}},
      {L"", L",", {}},
      {L",,,", L",", {}},
      {L"a b;c", L" ;", {L"a", L"b", L"c"}},
      // No delimiters: the whole text is one token, and the loop ends.
      {L"abc", L"", {L"abc"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Tokens(c.text, c.delimiters), c.tokens) << CW2A(c.text).c_str();

  // A position already past the end gives an empty token and the end mark.
  int pos = 7;
  EXPECT_TRUE(CString(L"abc").Tokenize(L",", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
}

TEST(CString, ComparisonsAreOrdinalAndCaseFoldsAsciiOnly)
{
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_GT(CString(L"abd").Compare(L"abc"), 0);
  EXPECT_EQ(CString(L"abc").Compare(L"abc"), 0);
  EXPECT_LT(CString(L"ab").Compare(L"abc"), 0);
  EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
  // Case-blind comparison folds to lower case: '_' sorts before letters.
  EXPECT_LT(CString(L"_").CompareNoCase(L"A"), 0);
  // By plain code the underscore (0x5F) comes after A (0x41), but before a (0x61), so the two
  // comparisons order this pair differently.
  EXPECT_GT(CString(L"_").Compare(L"A"), 0);
  // Letters outside ASCII are not folded, so the two umlauts stay different; MakeUpper below
  // leaves them alone as well.
  EXPECT_NE(CString(L"\u00C4").CompareNoCase(L"\u00E4"), 0);
  // A null pointer is accepted and sorts before this text.
  EXPECT_EQ(CString(L"x").Compare(nullptr), 1);

  EXPECT_STREQ(CString(L"stra\u00DFe \u00FC").MakeUpper().GetString(), L"STRA\u00DFE \u00FC");
  EXPECT_STREQ(CString(L"MiXeD").MakeLower().GetString(), L"mixed");
  EXPECT_STREQ(CString(L"abc").MakeReverse().GetString(), L"cba");

  const CString s(L"abc");
  EXPECT_TRUE(s == L"abc");
  EXPECT_TRUE(L"abc" == s);
  EXPECT_TRUE(s == "abc");
  EXPECT_TRUE(s != L"abd");
  EXPECT_TRUE(s < CString(L"abd"));
  EXPECT_TRUE(CString(L"b") > s);
  EXPECT_TRUE(CString(L"x") == L'x');
}

TEST(CString, ConcatenationMixesWidthsAndCharacters)
{
  CString s = CString(L"a") + L"b" + "c" + 'd' + L'e';
  EXPECT_STREQ(s.GetString(), L"abcde");
  // Narrow text is converted on appending, so byte 0x80 arrives as the euro sign.
  s += "\x80";
  s += L'!';
  s += CStringA("z");
  EXPECT_STREQ(s.GetString(), L"abcde\u20AC!z");
  EXPECT_STREQ((L"<" + CString(L"x") + L">").GetString(), L"<x>");
  EXPECT_STREQ(CString('x', 3).GetString(), L"xxx");
  EXPECT_STREQ(CString(L'y', 2).GetString(), L"yy");
  // With a length given, only that many characters are taken.
  EXPECT_STREQ(CString(L"abcdef", 3).GetString(), L"abc");
  EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}

TEST(CString, WidthConversionsUseTheAnsiCodePage)
{
  const CStringA narrow(CString(L"\u20AC\u00E9\u03A9"));
  EXPECT_STREQ(narrow.GetString(), "\x80\xE9?");
  const CString wide(CStringA("\x80\xE9"));
  EXPECT_STREQ(wide.GetString(), L"\u20AC\u00E9");
  EXPECT_STREQ(CW2A(L"\u00E9", CP_UTF8), "\xC3\xA9");
  EXPECT_STREQ(CA2W("\xC3\xA9", CP_UTF8), L"\u00E9");
  EXPECT_STREQ(CA2W("\xE9"), L"\u00E9");
  // The converter hands a null pointer on as null, whereas a CString built from null is empty.
  EXPECT_EQ(static_cast<const char*>(CW2A(nullptr)), nullptr);
  EXPECT_EQ(CString(std::wstring(L"std")).ToStdString(), L"std");
  // An embedded zero character counts towards the length and does not end the text.
  EXPECT_EQ(CStringA(std::string("a\0b", 3)).GetLength(), 3);
}

TEST(CString, BuffersFollowTheReleaseContract)
{
  CString s;
  // Writing through the pointer does not update the length; ReleaseBuffer finds it from the
  // terminator.
  wchar_t* p = s.GetBuffer(10);
  std::wcscpy(p, L"abc");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_GE(s.GetAllocLength(), 10);

  // Sets the length to 5 at once and keeps abc in front. ReleaseBuffer(4) then cuts the text to
  // four characters, dropping the e.
  p = s.GetBufferSetLength(5);
  EXPECT_EQ(s.GetLength(), 5);
  p[3] = L'd';
  p[4] = L'e';
  s.ReleaseBuffer(4);
  EXPECT_STREQ(s.GetString(), L"abcd");

  // A buffer filled without a terminator keeps at most its capacity.
  CString t;
  p = t.GetBuffer(4);
  // Read back because the string may have allocated more than the 4 asked for. The loop also fills
  // the terminator's place, so ReleaseBuffer finds no zero and must stop at the capacity.
  const int capacity = t.GetAllocLength();
  for (int i = 0; i <= capacity; ++i)
    p[i] = L'x';
  t.ReleaseBuffer();
  EXPECT_EQ(t.GetLength(), capacity);

  CString u(L"lock");
  wchar_t* locked = u.LockBuffer();
  locked[0] = L'L';
  u.UnlockBuffer();
  EXPECT_STREQ(u.GetString(), L"Lock");
  u.Preallocate(100);
  EXPECT_GE(u.GetAllocLength(), 100);
  // May give back the reserved space but must keep the text.
  u.FreeExtra();
  EXPECT_STREQ(u.GetString(), L"Lock");
  u.Truncate(2);
  EXPECT_STREQ(u.GetString(), L"Lo");
  u.Empty();
  EXPECT_TRUE(u.IsEmpty());
}

TEST(CString, OperationsOnItsOwnTextAreSafe)
{
  CString s(L"abcdef");
  s = s.Mid(1);
  EXPECT_STREQ(s.GetString(), L"bcdef");
  // The source lies inside the string's own buffer, so it must survive the change of that buffer.
  s.SetString(s.GetString() + 2);
  EXPECT_STREQ(s.GetString(), L"def");
  s += s;
  EXPECT_STREQ(s.GetString(), L"defdef");
  s.Append(s.GetString() + 3);
  EXPECT_STREQ(s.GetString(), L"defdefdef");
  s.Insert(0, s);
  EXPECT_EQ(s.GetLength(), 18);
  // Each round doubles the text, 18 * 2^10 characters in the end, so the source is the string
  // itself while it grows.
  for (int i = 0; i < 10; ++i)
    s.Append(s);
  EXPECT_EQ(s.GetLength(), 18 * 1024);
}

TEST(CString, HashStreamsAndStandardContainers)
{
  std::ostringstream out;
  // Wide text goes to the stream as UTF-8, two bytes for the accented e, not in the ANSI code
  // page. Narrow text goes out byte for byte with its zero: 2 + 1 + 1 + 3 = 7 bytes.
  out << CString(L"\u00E9!") << '|' << CStringA("a\0b", 3);
  EXPECT_EQ(out.str(), std::string("\xC3\xA9!|a\0b", 7));
  std::unordered_set<CString> set{CString(L"a"), CString(L"b"), CString(L"a")};
  EXPECT_EQ(set.size(), 2u);
  // Two separate objects with equal text must hash alike, or the set above could keep both.
  EXPECT_EQ(std::hash<CString>()(CString(L"k")), std::hash<CString>()(CString(L"k")));
}

TEST(CString, StringResourcesLoadByIdAndFormat)
{
  const std::wstring longText(300, L'z');
  platform::RegisterModuleStrings(platform::ProgramModule(),
                                  {{0x7E01, L"resource text"}, {0x7E02, L"%s=%d"}, {0x7E03, longText}});
  // MAKEINTRESOURCE packs an id into a pointer, which the constructor must take as a resource to
  // load and not as text to read.
  EXPECT_STREQ(CString(MAKEINTRESOURCE(0x7E01)).GetString(), L"resource text");
  EXPECT_STREQ(CStringA(MAKEINTRESOURCE(0x7E01)).GetString(), "resource text");
  CString s;
  // An id in place of the format loads the format from the resources.
  s.Format(0x7E02, L"x", 5);
  EXPECT_STREQ(s.GetString(), L"x=5");
  EXPECT_TRUE(s.LoadString(0x7E03));
  EXPECT_EQ(s.ToStdString(), longText);
  EXPECT_TRUE(s.LoadString(platform::ProgramModule(), 0x7E03));
  EXPECT_EQ(s.ToStdString(), longText);

  // A missing id leaves the string as it was.
  EXPECT_FALSE(s.LoadString(0x7FF1));
  // Still the 300 characters loaded before; a constructor given a missing id has nothing to keep
  // and is empty.
  EXPECT_EQ(s.GetLength(), 300);
  EXPECT_TRUE(CString(MAKEINTRESOURCE(0x7FF1)).IsEmpty());
}

TEST(CStringDeathTest, IndexOutsideTheTextEndsTheProcess)
{
  const CString s(L"abc");
  // The position just past the text may be read and gives the terminator, but SetAt below refuses
  // it, since writing there would remove the terminator.
  EXPECT_EQ(s.GetAt(3), L'\0');
  // The statement runs in a child process, so the test itself carries on after the expected end.
  EXPECT_DEATH(s.GetAt(4), "index out of range");
  EXPECT_DEATH(s.GetAt(-1), "index out of range");
  CString t(L"abc");
  EXPECT_DEATH(t.SetAt(3, L'x'), "out of range");
}
