/*
 * Checks the sheet address, number and naming rules through tables of inputs paired with expected
 * results. The address tests convert in both directions, so that parsing and printing have to
 * agree on the same limits. The naming tests build a small Workbook by hand and ask whether a name
 * is free, or which name a copy would get. Each test makes its own data, so their order does not
 * matter.
 */
#include "platform/sheet/Workbook.h"
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <optional>

using platform::sheet::Area;
using platform::sheet::Workbook;

TEST(SheetAddress, ColumnsCountInLettersBothWays)
{
  // Letters act as digits 1 to 26 with no zero: AA is 1*26 + 1 = 27, and XFD is 24*676 + 6*26 + 4
  // = 16384, the last column.
  const std::pair<std::uint32_t, const wchar_t*> cases[] = {
      {1, L"A"},   {11, L"K"},   {26, L"Z"},    {27, L"AA"},     {52, L"AZ"},
      {53, L"BA"}, {702, L"ZZ"}, {703, L"AAA"}, {16384, L"XFD"},
  };
  for (const auto& [number, letters] : cases) {
    EXPECT_EQ(platform::sheet::ColumnName(number), letters);
    EXPECT_EQ(platform::sheet::ColumnNumber(letters), number);
  }
  // Columns start at 1, which leaves 0 free to mean "no such column". XFE would be 16385, one past
  // the end.
  for (const wchar_t* bad : {L"", L"XFE", L"AAAA", L"A1", L"-"})
    EXPECT_EQ(platform::sheet::ColumnNumber(bad), 0u) << platform::com::Utf8FromWide(bad);
  EXPECT_EQ(platform::sheet::ColumnNumber(L"xfd"), 16384u);
}

TEST(SheetAddress, CellsRangesAndListsParseAndPrint)
{
  struct Case {
    const wchar_t* text;
    std::vector<Area> areas;
  };
  // An Area holds top row, left column, bottom row, right column, so C11:F12 is {11, 3, 12, 6}.
  // Corners given in reverse come out ordered, while a list keeps its order and its neighbouring
  // cells stay separate areas.
  const Case good[] = {
      {L"C5", {{5, 3, 5, 3}}},
      {L"$C$5", {{5, 3, 5, 3}}},
      {L"c5", {{5, 3, 5, 3}}},
      {L"C11:F12", {{11, 3, 12, 6}}},
      {L"F12:C11", {{11, 3, 12, 6}}},
      {L"A25:K25", {{25, 1, 25, 11}}},
      {L"C5,C6,F5,I5,I6", {{5, 3, 5, 3}, {6, 3, 6, 3}, {5, 6, 5, 6}, {5, 9, 5, 9}, {6, 9, 6, 9}}},
      {L"XFD1048576", {{1048576, 16384, 1048576, 16384}}},
  };
  for (const Case& c : good) {
    std::vector<Area> areas;
    ASSERT_TRUE(platform::sheet::ParseAddress(c.text, &areas)) << platform::com::Utf8FromWide(c.text);
    EXPECT_EQ(areas, c.areas) << platform::com::Utf8FromWide(c.text);
  }
  // The whole text has to be an address: a trailing space, an open range, whole columns and a
  // sheet prefix are all refused, as is row 1048577, one past the last.
  for (const wchar_t* bad : {L"", L"C", L"5", L"C0", L"C5:", L"C5,", L"C5 ", L"A1048577", L"XFE1", L"C5:D",
                             L"R1C1", L"C5;D6", L"A:K", L"Grid!A1"}) {
    std::vector<Area> areas;
    EXPECT_FALSE(platform::sheet::ParseAddress(bad, &areas)) << platform::com::Utf8FromWide(bad);
  }
  EXPECT_EQ(platform::sheet::AreaAddress({1, 1, 25, 11}), L"$A$1:$K$25");
  EXPECT_EQ(platform::sheet::AreaAddress({5, 3, 5, 3}), L"$C$5");
  EXPECT_EQ(platform::sheet::AreaAddress({1, 27, 2, 28}, false), L"AA1:AB2");
}

TEST(SheetAddress, NumbersWrittenAsTextAreRecognised)
{
  const std::pair<const wchar_t*, std::optional<double>> cases[] = {
      {L"12.50", 12.5},
      {L"-3", -3.0},
      {L"+4", 4.0},
      {L" 7 ", 7.0},
      {L"1e3", 1000.0},
      {L".5", 0.5},
      {L"12.5%", std::nullopt},
      {L"(bcm)", std::nullopt},
      {L"inf", std::nullopt},
      {L"nan", std::nullopt},
      {L"", std::nullopt},
      {L"1 2", std::nullopt},
      {L"+-5", std::nullopt},
      {L"++5", std::nullopt},
      {L"0x10", std::nullopt},
      {L"1e999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // No case expects -1, so a call that reports success without storing a number fails the
    // comparison below.
    double v = -1;
    EXPECT_EQ(platform::sheet::NumberFromText(text, &v), expected.has_value())
        << platform::com::Utf8FromWide(text);
    if (expected) {
      EXPECT_EQ(v, *expected);
    }
  }
}

TEST(SheetNames, TheProgramsRulesDecideWhichNamesAreTaken)
{
  Workbook book;
  for (const wchar_t* name : {L"Grid", L"Dozer"})
    book.sheets.push_back(
        std::make_shared<platform::sheet::Sheet>(platform::sheet::Sheet{name, {}, {}, false}));
  // The length limit is 31 characters, and an apostrophe is refused only at either end of the
  // name.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"Dozer A Activities", true},
      {L"0123456789012345678901234567890", true},   // 31 characters
      {L"01234567890123456789012345678901", false}, // 32
      {L"", false},
      {L"a:b", false},
      {L"a/b", false},
      {L"a\\b", false},
      {L"a?b", false},
      {L"a*b", false},
      {L"a[b]", false},
      {L"'quoted", false},
      {L"quoted'", false},
      {L"it's", true},
      {L"history", false},
      {L"grid", false}, // another sheet's name, whatever its case
  };
  for (const auto& [name, allowed] : cases) {
    std::wstring why;
    EXPECT_EQ(platform::sheet::CheckSheetName(book, name, nullptr, &why), allowed)
        << platform::com::Utf8FromWide(name);
    // A reason is given exactly when the name is refused.
    EXPECT_EQ(why.empty(), allowed);
  }
  std::wstring why;
  // A sheet may take its own name again, in another case.
  EXPECT_TRUE(platform::sheet::CheckSheetName(book, L"GRID", book.sheets[0].get(), &why));
}

TEST(SheetNames, CopiesAreNumberedFromTheBaseName)
{
  Workbook book;
  auto add = [&](const std::wstring& name) {
    book.sheets.push_back(
        std::make_shared<platform::sheet::Sheet>(platform::sheet::Sheet{name, {}, {}, false}));
  };
  add(L"Dozer");
  EXPECT_EQ(platform::sheet::CopyName(book, L"Dozer"), L"Dozer (2)");
  add(L"Dozer (2)");
  EXPECT_EQ(platform::sheet::CopyName(book, L"Dozer"), L"Dozer (3)");
  // Copying a copy counts on from the base name, so the result is not "Dozer (2) (2)".
  EXPECT_EQ(platform::sheet::CopyName(book, L"Dozer (2)"), L"Dozer (3)");
  const std::wstring longName(31, L'x');
  add(longName);
  const std::wstring copy = platform::sheet::CopyName(book, longName);
  // The suffix " (2)" takes 4 of the 31 characters, so the base is cut to 27.
  EXPECT_EQ(copy, std::wstring(27, L'x') + L" (2)");
  std::wstring why;
  EXPECT_TRUE(platform::sheet::CheckSheetName(book, copy, nullptr, &why)) << platform::com::Utf8FromWide(why);
}
