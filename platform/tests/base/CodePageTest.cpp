/*
 * Checks conversion between bytes and wide text, and the Windows-named string, number and printf
 * calls, against literal results. The expectations cover failure as well as success: the return
 * value, the last error and what is left in the buffer. Wide text here holds a whole code point in
 * one wchar_t, so U+1F600 is a single character that turns into a surrogate pair in UTF-16. The
 * tests share no state, and some conversions go through a helper that measures first and then
 * converts.
 */
#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Measures with a null buffer, converts into a string of exactly that size, and expects both calls
// to report the same count. A result of 0 returns the failure marker; empty bytes would end there
// too, since a length of 0 is refused.
std::wstring Decode(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
  const int n =
      MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0)
    return L"<failed>";
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n),
            n);
  return out;
}

} // namespace

TEST(CodePage, Windows1252MapsItsSpecialRange)
{
  struct Case {
    unsigned char byte;
    wchar_t wide;
  };
  // Between 0x80 and 0x9F the code page departs from Latin-1: 0x80 is the euro sign, U+20AC. The
  // five bytes it leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, are expected as the control
  // character of the same value.
  const Case cases[] = {
      {0x41, L'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160},
      {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122},
      {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(1252, std::string(1, static_cast<char>(c.byte))), std::wstring(1, c.wide))
        << int(c.byte);
    EXPECT_EQ(Decode(CP_ACP, std::string(1, static_cast<char>(c.byte))), std::wstring(1, c.wide))
        << int(c.byte);
  }
  // Every byte survives the round trip, the undefined ones included.
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide = 0;
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1), 1);
    char back = 0;
    // Starts as TRUE so that the check below proves the call cleared it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, &wide, 1, &back, 1, nullptr, &usedDefault), 1);
    EXPECT_EQ(back, byte);
    EXPECT_FALSE(usedDefault);
  }
}

TEST(CodePage, UnmappableCharactersBecomeTheDefaultCharacter)
{
  char out[8] = {};
  BOOL usedDefault = FALSE;
  // Omega has no place in 1252 and becomes a question mark, while the euro sign becomes 0x80. One
  // replaced character out of two is enough to set the flag.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u03A9\u20AC", 2, out, 8, nullptr, &usedDefault), 2);
  EXPECT_EQ(std::string(out, 2), "?\x80");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u4E2D", 1, out, 8, "*", &usedDefault), 1);
  EXPECT_EQ(out[0], '*');
  // UTF-8 refuses the default-character arguments, as Windows does.
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", 1, out, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, BufferSizeContractOfMultiByteToWideChar)
{
  const char* text = "h\xC3\xA9llo"; // 6 bytes, 5 characters
  // A length of -1 reads up to the terminator and counts it, so five characters give 6; the
  // explicit 6 bytes give 5.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 6);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 6, nullptr, 0), 5);

  wchar_t out[8];
  std::wmemset(out, L'#', 8);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 6), 6);
  EXPECT_STREQ(out, L"h\u00E9llo");
  std::wmemset(out, L'#', 8);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 6, out, 5), 5);
  EXPECT_EQ(out[5], L'#'); // no terminator written for an explicit length

  struct Failure {
    UINT codePage;
    DWORD flags;
    const char* input;
    int inputLength;
    int outputLength;
    DWORD error;
  };
  const Failure failures[] = {
      {CP_UTF8, 0, text, -1, 5, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, 0, text, 0, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, nullptr, 3, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, text, -2, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, MB_PRECOMPOSED, text, -1, 8, ERROR_INVALID_FLAGS},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3(", 2, 8, ERROR_NO_UNICODE_TRANSLATION},
      {54321, 0, text, -1, 8, ERROR_INVALID_PARAMETER},
  };
  for (const Failure& f : failures) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(f.codePage, f.flags, f.input, f.inputLength, out, f.outputLength), 0);
    EXPECT_EQ(GetLastError(), f.error);
  }
  // A buffer that is too small receives the part that fits, and the call fails.
  std::wmemset(out, L'#', 8);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 3), 0);
  EXPECT_EQ(std::wstring(out, 4), L"h\u00E9l#");
  char narrow[4] = {'#', '#', '#', '#'};
  SetLastError(0);
  // Each character takes two bytes, so the second would need a fourth byte in a space of three and
  // is left out whole.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9\u00E9", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(narrow, 4), "\xC3\xA9##"); // no half sequence
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9\u00E9", -1, nullptr, 0, nullptr, nullptr), 5);
}

TEST(CodePage, InvalidUtf8BecomesReplacementCharacters)
{
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  // The number of U+FFFD depends on how far a sequence was still valid. E2 82 is a good start of a
  // three-byte sequence, so the two bytes give one; ED allows only 80 to 9F next, so ED A0 80
  // breaks at once and gives three.
  const Case cases[] = {
      {"\xC3(", L"\uFFFD("},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // overlong
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
      {"a\xE2\x82", L"a\uFFFD"},                         // cut short
      {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"\xE2\x82\xAC", L"\u20AC"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(CP_UTF8, c.bytes), c.wide);
  EXPECT_EQ(Decode(CP_UTF8, "\xC0\xAF", MB_ERR_INVALID_CHARS), L"<failed>");
  EXPECT_EQ(platform::ToUtf8(L"a\u20AC\U0001F600"), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_STREQ(platform::FromUtf8("\xC3\xA9t\xC3\xA9").GetString(), L"\u00E9t\u00E9");
}

TEST(CodePage, Utf16JoinsAndSplitsSurrogatePairs)
{
  const CString emoji(L"a\U0001F600b");
  EXPECT_EQ(emoji.GetLength(), 3);
  const std::u16string units = platform::ToUtf16(emoji);
  // The literal is split because b is a hex digit and would be read as part of the escape before
  // it.
  EXPECT_EQ(units, std::u16string(u"a\xD83D\xDE00"
                                  u"b"));
  EXPECT_STREQ(platform::FromUtf16(units).GetString(), emoji.GetString());

  struct Case {
    std::u16string units;
    std::wstring wide;
  };
  // A half without its partner becomes U+FFFD and its neighbour is kept. The last row joins to
  // 0x10000 + (0x3FF << 10) + 0x3FF = 0x10FFFF, the highest code point.
  const Case cases[] = {
      {u"\xD800x", L"\uFFFDx"}, // high surrogate without its low half
      {u"x\xDC00", L"x\uFFFD"}, // low surrogate alone
      {u"\xDBFF", L"\uFFFD"},   // high surrogate at the end
      {u"\xDBFF\xDFFF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::FromUtf16(c.units).ToStdString(), c.wide);

  // Wide text holding surrogate halves (read from UTF-16 without joining) converts too.
  const wchar_t halves[] = {0xD83D, 0xDE00, 0xDC00, 0x110000, 0};
  // The first two halves form a pair and pass through; the lone DC00 and the out-of-range 0x110000
  // each become U+FFFD.
  EXPECT_EQ(platform::ToUtf16(halves, 4), std::u16string(u"\xD83D\xDE00\xFFFD\xFFFD"));
  EXPECT_EQ(platform::ToUtf8(halves, 2), "\xF0\x9F\x98\x80");

  const std::string bytes = platform::ToUtf16LeBytes(CString(L"A\u20AC"));
  // The length is given because the high byte of A is zero and would end a plain literal; U+20AC
  // is stored low byte first, as AC 20.
  EXPECT_EQ(bytes, std::string("A\0\xAC\x20", 4));
  EXPECT_STREQ(platform::FromUtf16LeBytes(bytes.data(), bytes.size()).GetString(), L"A\u20AC");
}

TEST(CodePage, KernelStringFunctions)
{
  wchar_t buffer[6];
  lstrcpyn(buffer, L"abcdefgh", 6);
  EXPECT_STREQ(buffer, L"abcde");
  EXPECT_EQ(lstrlen(buffer), 5);
  EXPECT_EQ(lstrlen(nullptr), 0);
  wchar_t joined[16] = L"ab";
  lstrcat(joined, L"cd");
  EXPECT_STREQ(joined, L"abcd");
  EXPECT_LT(lstrcmp(L"a", L"B"), 0); // letters compare case-blind first
  EXPECT_LT(lstrcmp(L"a", L"A"), 0); // then lower case before upper case
  EXPECT_EQ(lstrcmpi(L"MiXed", L"mixED"), 0);
  EXPECT_LT(_wcsicmp(L"apple", L"BANANA"), 0);
  EXPECT_EQ(_wcsnicmp(L"abcX", L"ABCy", 3), 0);
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
}

TEST(CodePage, NumberParsingFollowsTheRuntime)
{
  struct Case {
    const wchar_t* text;
    int value;
  };
  const Case cases[] = {
      {L" 42abc", 42}, {L"-17", -17}, {L"+8", 8}, {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN},
      {L"", 0},        {L"x1", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(_wtoi(c.text), c.value) << c.text;
  EXPECT_EQ(_wtoi64(L"-9000000000"), -9000000000LL);
  EXPECT_DOUBLE_EQ(_wtof(L"2.5"), 2.5);

  wchar_t* end = nullptr;
  const wchar_t* number = L"1.5e3xyz";
  EXPECT_DOUBLE_EQ(_tcstod(number, &end), 1500.0);
  EXPECT_EQ(end, number + 5);
  EXPECT_EQ(_tcstol(L"0x1F", nullptr, 16), 31);
  EXPECT_EQ(_tcstol(L"0x1F", nullptr, 0), 31);
  // The result is clamped to the 32-bit range of a Windows long, even where the host's own long
  // could hold the value.
  EXPECT_EQ(_tcstol(L"99999999999", nullptr, 10), INT_MAX);
  // The minus sign is applied modulo 2^32, giving 4294967295; the input of the next check is one
  // past the range and is clamped to that same number.
  EXPECT_EQ(_tcstoul(L"-1", nullptr, 10), 4294967295u);
  EXPECT_EQ(_tcstoul(L"4294967296", nullptr, 10), 4294967295u);
  const wchar_t* none = L"zz";
  EXPECT_EQ(_tcstoul(none, &end, 10), 0u);
  EXPECT_EQ(end, none);
}

TEST(CodePage, NumbersToText)
{
  wchar_t buffer[72];
  EXPECT_STREQ(_itow(-5, buffer, 10), L"-5");
  // In base 16 a negative number shows its bit pattern: eight f digits for 32 bits, sixteen in the
  // 64-bit call below.
  EXPECT_STREQ(_itow(-1, buffer, 16), L"ffffffff");
  EXPECT_STREQ(_itow(255, buffer, 2), L"11111111");
  EXPECT_STREQ(_i64tow(-1, buffer, 16), L"ffffffffffffffff");
  EXPECT_STREQ(_i64tow(-9000000000LL, buffer, 10), L"-9000000000");
  EXPECT_STREQ(_ultow(4000000000u, buffer, 10), L"4000000000");
  char narrow[8];
  EXPECT_STREQ(_itoa(35, narrow, 36), "z");
  wchar_t small[3];
  EXPECT_EQ(_itow_s(123, small, 3, 10), ERANGE);
  EXPECT_STREQ(small, L"");
  EXPECT_EQ(_itow_s(12, small, 3, 10), 0);
  EXPECT_STREQ(small, L"12");
}

TEST(CodePage, BoundedCopiesNeverOverflow)
{
  // Both arrays hold wchar_t, so the guard starts right after the text and a write to a fifth
  // place would change it.
  struct Guarded {
    wchar_t text[4];
    wchar_t guard[4];
  };
  Guarded g{};
  std::wmemset(g.guard, L'#', 4);
  EXPECT_EQ(wcscpy_s(g.text, L"abc"), 0);
  EXPECT_STREQ(g.text, L"abc");
  // Four letters and the terminator need five places, so the call fails and empties the target. A
  // cut copy has to be asked for with _TRUNCATE, which keeps three letters and returns STRUNCATE.
  EXPECT_EQ(wcscpy_s(g.text, L"abcd"), ERANGE);
  EXPECT_STREQ(g.text, L"");
  EXPECT_EQ(wcsncpy_s(g.text, L"abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(g.text, L"abc");
  EXPECT_EQ(wcsncpy_s(g.text, L"abcdef", 2), 0);
  EXPECT_STREQ(g.text, L"ab");
  EXPECT_EQ(wcscat_s(g.text, L"cd"), ERANGE);
  EXPECT_STREQ(g.text, L"");
  EXPECT_EQ(wcscpy_s(g.text, nullptr), EINVAL);
  EXPECT_EQ(wcscpy_s(nullptr, 4, L"a"), EINVAL);
  EXPECT_EQ(std::wstring(g.guard, 4), L"####");

  char narrow[4];
  EXPECT_EQ(strcpy_s(narrow, "abc"), 0);
  EXPECT_EQ(strcat_s(narrow, "d"), ERANGE);
  unsigned char bytes[4] = {1, 2, 3, 4};
  const unsigned char source[6] = {9, 9, 9, 9, 9, 9};
  // Six bytes do not fit in four; the target is cleared instead, so its first byte goes from 1 to
  // 0.
  EXPECT_EQ(memcpy_s(bytes, sizeof bytes, source, sizeof source), ERANGE);
  EXPECT_EQ(bytes[0], 0);
}

TEST(CodePage, PrintfIntoBuffersUsesWindowsSizesAndBounds)
{
  wchar_t buffer[8];
  EXPECT_EQ(swprintf_s(buffer, L"%ld|%s", static_cast<LONG>(-2), L"ab"), 5);
  EXPECT_STREQ(buffer, L"-2|ab");
  EXPECT_EQ(swprintf_s(buffer, L"%s", L"12345678"), -1);
  EXPECT_STREQ(buffer, L"");
  // The text is cut to the seven characters that fit beside the terminator, yet the result is
  // still -1; the count of 3 in the next call cuts it at three.
  EXPECT_EQ(_snwprintf_s(buffer, _TRUNCATE, L"%d", 123456789), -1);
  EXPECT_STREQ(buffer, L"1234567");
  EXPECT_EQ(_snwprintf_s(buffer, 3, L"%d", 123456), -1);
  EXPECT_STREQ(buffer, L"123");
  EXPECT_EQ(_stprintf_s(buffer, 8, L"%I64d", 5LL), 1);
  char narrow[16];
  // In a narrow format %S takes wide text. The double nearest to 1.005 lies just below it, so two
  // decimals give 1.00.
  EXPECT_EQ(sprintf_s(narrow, "%.2f|%S", 1.005, L"w"), 6);
  EXPECT_STREQ(narrow, "1.00|w");
}
