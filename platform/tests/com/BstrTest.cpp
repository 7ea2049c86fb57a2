/*
 * Checks the raw BSTR functions and the wrappers _bstr_t, CComBSTR and the COM smart pointers. Raw
 * strings are freed by hand with SysFreeString, while the wrappers free what they own, so the
 * tests follow who owns a string after each detach, copy or address call.
 */
#include "platform/base/String.h"
#include "platform/com/Com.h"

#include <gtest/gtest.h>

TEST(Bstr, LengthIsStoredAndEmbeddedNullsSurvive)
{
  const wchar_t text[] = L"ab\0cd";
  // The explicit 5 is needed because a search for the terminator would stop after "ab".
  BSTR b = SysAllocStringLen(text, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(SysStringByteLen(b), 5u * sizeof(wchar_t));
  EXPECT_EQ(b[5], L'\0');
  EXPECT_EQ(std::wstring(b, 5), std::wstring(text, 5));
  SysFreeString(b);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, ReAllocReplacesAndFreesTheOldString)
{
  BSTR b = SysAllocString(L"first");
  // The call frees the old string and stores the new pointer in b, so only the final value is
  // freed below.
  ASSERT_TRUE(SysReAllocString(&b, L"second text"));
  EXPECT_EQ(std::wstring(b), L"second text");
  EXPECT_EQ(SysStringLen(b), 11u);
  ASSERT_TRUE(SysReAllocStringLen(&b, L"abcdef", 3));
  EXPECT_EQ(std::wstring(b), L"abc");
  SysFreeString(b);
}

TEST(BstrT, ConvertsBetweenWideAndUtf8)
{
  // The literal is split because a hex escape takes in every hex digit that follows, and the e
  // would become part of \x9F.
  _bstr_t fromNarrow("Gr\xC3\xBC\xC3\x9F"
                     "e \xE2\x82\xAC");
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(fromNarrow)), L"Gr\u00FC\u00DFe \u20AC");
  EXPECT_EQ(fromNarrow.length(), 7u);
  _bstr_t fromWide(L"\U0001F600x");
  EXPECT_STREQ(static_cast<const char*>(fromWide), "\xF0\x9F\x98\x80x");
  // Invalid UTF-8 becomes the replacement character rather than being dropped or crashing.
  _bstr_t broken("a\xFF"
                 "b");
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(broken)), L"a\uFFFDb");
}

TEST(BstrT, WideToUtf8JoinsSurrogatePairsAndReplacesStrayOnes)
{
  struct Case {
    const wchar_t* wide;
    const char* utf8;
  };
  // 0xD83D and 0xDE00 join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. In reverse order they are
  // two strays and give two replacements. 0x110000 is one past the last Unicode code point.
  const Case cases[] = {
      {L"a\xD83D\xDE00"
       L"b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {L"a\xD83D"
       L"b",
       "a\xEF\xBF\xBD"
       "b"},
      {L"a\xDE00\xD83D", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {L"\x110000", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    _bstr_t text(c.wide);
    EXPECT_STREQ(static_cast<const char*>(text), c.utf8);
  }
}

TEST(BstrT, EachByteOfATruncatedUtf8SequenceBecomesAReplacementCharacter)
{
  // Two bytes are left of the first sequence and three of the second, so there are 2 + 3
  // replacements around the A.
  _bstr_t cut("\xE2\x82"
              "A\xF0\x9F\x98");
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(cut)), L"\uFFFD\uFFFDA\uFFFD\uFFFD\uFFFD");
}

TEST(BstrT, CopiesShareUntilChangedAndCompareByContent)
{
  _bstr_t a(L"text");
  _bstr_t b = a;
  // Equal pointers show that the copy shares one buffer; the append below must give b its own, or
  // a would change too.
  EXPECT_EQ(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));
  b += L" more";
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(a)), L"text");
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(b)), L"text more");
  EXPECT_TRUE(a == L"text");
  EXPECT_TRUE(a < b);
  // A null string equals an empty one in comparison, but operator! still tells them apart.
  EXPECT_TRUE(_bstr_t() == _bstr_t(L""));
  EXPECT_TRUE(!_bstr_t());
  EXPECT_FALSE(!_bstr_t(L""));
  std::wstring asString = b;
  EXPECT_EQ(asString, L"text more");
}

TEST(BstrT, DetachHandsOverOwnershipAndGetAddressFreesFirst)
{
  _bstr_t a(L"owned");
  BSTR raw = a.Detach();
  EXPECT_EQ(std::wstring(raw), L"owned");
  EXPECT_EQ(a.length(), 0u);
  SysFreeString(raw);

  _bstr_t b(L"old");
  // The old string is released and the slot is null, ready for a function that returns a BSTR
  // through it. b owns whatever is stored there.
  BSTR* slot = b.GetAddress();
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(L"new");
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(b)), L"new");
}

TEST(CComBSTR, OwnsItsStringAndAppends)
{
  CComBSTR s(L"abc");
  s.Append(L"def");
  s += CComBSTR("ghi");
  s.Append(L'!');
  EXPECT_EQ(std::wstring(s.m_str), L"abcdefghi!");
  EXPECT_EQ(s.Length(), 10u);
  CComBSTR copy = s;
  // Unlike _bstr_t, a copy has its own buffer at once, so ToUpper on it leaves s alone.
  EXPECT_NE(copy.m_str, s.m_str);
  EXPECT_TRUE(copy == s);
  copy.ToUpper();
  EXPECT_EQ(std::wstring(copy.m_str), L"ABCDEFGHI!");
  BSTR out = nullptr;
  // CopyTo hands out a separate string, which the caller has to free.
  ASSERT_EQ(s.CopyTo(&out), S_OK);
  EXPECT_EQ(std::wstring(out), L"abcdefghi!");
  SysFreeString(out);
  s.Empty();
  EXPECT_TRUE(!s);
}

TEST(BstrT, ConvertsToAndFromTheFrameworkString)
{
  CString text(L"Machine \u00E9");
  _bstr_t b(text);
  CComBSTR c(text);
  CString back = b;
  CString fromC = c;
  EXPECT_EQ(back, text);
  EXPECT_EQ(fromC, text);
  auto takesString = [](const CString& s) { return s.GetLength(); };
  EXPECT_EQ(takesString(b), 9);
}

TEST(ComPtr, NullAndZeroAreTheNullPointer)
{
  // Much of this test is that it compiles: NULL, 0 and nullptr must each pick a constructor and a
  // comparison without ambiguity.
  IUnknownPtr a = NULL;
  IUnknownPtr b = 0;
  IUnknownPtr c = nullptr;
  auto takesPtr = [](IUnknownPtr p) { return p == NULL; };
  EXPECT_TRUE(takesPtr(NULL));
  EXPECT_TRUE(a == NULL && b == 0 && c == nullptr);
  CComPtr<IUnknown> d = NULL;
  EXPECT_TRUE(!d);
}
