/*
 * Checks the dozer report's template file in two ways. It first opens a copy through the
 * spreadsheet automation objects and looks for the sheets at the positions the report uses, then
 * reads the template directly and makes sure that the cells listed in kWritten hold no value.
 */
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The cells the dozer production report writes on each kind of sheet: the template leaves them
// empty (a label of its own there would be written over or, worse, left beside the report's).
struct WrittenCells {
  const wchar_t* sheet;
  // One cell or one rectangle each, since the test looks only at the first area of a parsed
  // address.
  std::vector<const wchar_t*> addresses;
};

const WrittenCells kWritten[] = {
    {L"Grid",
     {L"C4", L"C5", L"F5", L"I5", L"C6", L"I6", L"C7", L"C10", L"C11:F12", L"C14:F15", L"H15", L"J15:K15",
      L"A16:K60"}},
    {L"Dozer", {L"C4", L"C5", L"F5", L"I5", L"C6", L"I6", L"C8:F9", L"H9", L"J9:K9", L"A10:K60"}},
    {L"Activities", {L"C3", L"C4", L"C5", L"F5", L"C6", L"A10:K60"}},
};

} // namespace

TEST(DozerTemplate, OpensThroughTheStandInWithItsThreeSheets)
{
  const std::filesystem::path source = VELMORA_DOZER_TEMPLATE;
  testsupport::TempFolder folder("dozer-template");
  // The report works on a copy of the template.
  const auto copy = folder.Path() / "Report_Ending_2026_12_31_23_00_00.xls";
  std::filesystem::copy_file(source, copy);
  // Also leaves the template's bytes as a seed for the fuzz target that reads this format.
  testsupport::LeaveFuzzSeed("spreadsheetxml", "Dozer_Template.xls", sheettest::ReadFile(source));

  IDispatchPtr app;
  ASSERT_TRUE(SUCCEEDED(app.CreateInstance(platform::sheet::kApplicationProgId)));
  _variant_t books, book, sheets, count;
  ASSERT_EQ(platform::com::GetProperty(app, L"Workbooks", &books), S_OK);
  ASSERT_EQ(platform::com::CallMethod(books.pdispVal, L"Open", &book, {sheettest::Wide(copy).c_str(), 0}),
            S_OK);
  ASSERT_EQ(platform::com::GetProperty(book.pdispVal, L"Worksheets", &sheets), S_OK);
  ASSERT_EQ(platform::com::GetProperty(sheets.pdispVal, L"Count", &count), S_OK);
  ASSERT_GE(static_cast<int>(count), 3);
  // Activities is looked up by the count, so it must be the last sheet even if the template has
  // more than three.
  const std::pair<_variant_t, const wchar_t*> positions[] = {
      {1, L"Grid"}, {2, L"Dozer"}, {count, L"Activities"}};
  for (const auto& [index, name] : positions) {
    _variant_t sheet, sheetName;
    ASSERT_EQ(platform::com::GetProperty(sheets.pdispVal, L"Item", &sheet, {index}), S_OK);
    ASSERT_EQ(platform::com::GetProperty(sheet.pdispVal, L"Name", &sheetName), S_OK);
    EXPECT_EQ(sheettest::Text(sheetName), name);
  }
  ASSERT_EQ(platform::com::CallMethod(book.pdispVal, L"Close", nullptr, {false}), S_OK);
  ASSERT_EQ(platform::com::CallMethod(app, L"Quit"), S_OK);

  // Each sheet carries its fixed labels, and none where the report writes.
  platform::sheet::Workbook content;
  std::wstring error;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(source), &content, &error))
      << platform::com::Utf8FromWide(error);
  for (const WrittenCells& w : kWritten) {
    SCOPED_TRACE(platform::com::Utf8FromWide(w.sheet));
    const auto sheet = content.Find(w.sheet);
    ASSERT_TRUE(sheet);
    // Keeps a blank sheet from passing, as the checks below are all met by empty cells.
    EXPECT_GT(sheet->cells.size(), 5u);
    for (const wchar_t* address : w.addresses) {
      std::vector<platform::sheet::Area> areas;
      ASSERT_TRUE(platform::sheet::ParseAddress(address, &areas));
      for (std::uint32_t r = areas[0].top; r <= areas[0].bottom; ++r)
        for (std::uint32_t c = areas[0].left; c <= areas[0].right; ++c) {
          // Keys are row, then column: J15:K15 visits {15, 10} and {15, 11}. A cell may be stored
          // for its format alone, so an entry with an Empty value is accepted too.
          const auto cell = sheet->cells.find({r, c});
          EXPECT_TRUE(cell == sheet->cells.end() ||
                      cell->second.value.kind == platform::sheet::ValueKind::Empty)
              << platform::com::Utf8FromWide(platform::sheet::ColumnName(c)) << r;
        }
    }
  }
}
