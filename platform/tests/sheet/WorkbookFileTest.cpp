/*
 * Checks that saving a workbook to a spreadsheet XML file and reading it back loses nothing, and
 * that the reader turns away input it must not accept. Sheets are built in memory as cells keyed
 * by row and column, saved into a temporary folder, then examined through the reader, as raw bytes
 * or through MSXML. Reading tests go the other way: they write hand-made XML and check either the
 * resulting cells or a phrase of the error text. Each test has its own folder and workbooks, so
 * the tests can run in any order.
 */
#include "SheetTestSupport.h"

#include "platform/com/OleDate.h"
#include "platform/xml/MsXml.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

using platform::sheet::Area;
using platform::sheet::Cell;
using platform::sheet::CellFormat;
using platform::sheet::CellValue;
using platform::sheet::Sheet;
using platform::sheet::ValueKind;
using platform::sheet::Workbook;

// Appends an empty sheet and returns a pointer to the same object the workbook holds, so callers
// fill the sheet after adding it. The pointer stays good when later calls grow the vector, since
// the vector stores shared pointers and not the sheets themselves. The order of calls is the order
// of sheets, which the tests rely on when they index them.
std::shared_ptr<Sheet> AddSheet(Workbook& book, const std::wstring& name)
{
  auto sheet = std::make_shared<Sheet>();
  sheet->name = name;
  book.sheets.push_back(sheet);
  return sheet;
}

// A workbook holding every kind of value and format, sparse rows and cells, and print areas on
// sheets whose names need quoting in a reference.
Workbook Sample()
{
  Workbook book;
  auto grid = AddSheet(book, L"Grid");
  // The third field of SYSTEMTIME is the day of the week, so this reads as 31 December 2026,
  // 22:15:30. Whole seconds matter, because the comparison after a round trip allows less than a
  // second of drift.
  SYSTEMTIME st{2026, 12, 0, 31, 22, 15, 30, 0};
  DATE when = 0;
  SystemTimeToVariantTime(&st, &when);
  CellFormat centred;
  centred.align = platform::sheet::Align::Center;
  centred.numberFormat = L"DD MMM hh:mm";
  CellFormat totals;
  totals.bold = true;
  totals.interior = 16382374;
  totals.numberFormat = L"[h]:mm:ss";
  // Keys are row, then column, both counted from 1. The text carries angle brackets, an ampersand
  // and quotes, so a writer that failed to escape them would break the round trip.
  grid->cells[{4, 3}] = Cell{CellValue{ValueKind::Text, L"Pit <north> & \"south\"", 0}, {}};
  grid->cells[{5, 3}] = Cell{CellValue{ValueKind::Date, L"", when}, centred};
  grid->cells[{6, 9}] = Cell{CellValue{ValueKind::Number, L"", 12.25},
                             CellFormat{L"0.00", platform::sheet::Align::General, false, {}}};
  // 25.0 / 24 days is 25 hours: more than one day, so the value has both a day part and a time
  // part under an elapsed-hours format.
  grid->cells[{16, 1}] = Cell{CellValue{ValueKind::Date, L"", 25.0 / 24}, totals};
  grid->cells[{16, 2}] = Cell{CellValue{ValueKind::Number, L"", -0.1}, {}};
  grid->cells[{17, 1}] = Cell{CellValue{ValueKind::Boolean, L"", 1}, {}};
  // A cell without a value still has to survive saving, because its format differs from the
  // default.
  grid->cells[{17, 11}] = Cell{CellValue{}, totals}; // formatted, no value
  // The last row and column the reader accepts, with leading and trailing white space that must
  // not be trimmed. It also gives the file a long gap in rows, and its index is looked up again in
  // the XML test.
  grid->cells[{1048576, 16384}] = Cell{CellValue{ValueKind::Text, L"  spaced  \t", 0}, {}};
  grid->cells[{20, 1}] = Cell{CellValue{ValueKind::Error, L"#N/A", 0}, {}};
  grid->printArea = Area{1, 1, 25, 11};
  auto named = AddSheet(book, L"Dozer it's 2");
  // Accented and Chinese characters check that text outside ASCII passes through the file's
  // encoding unchanged.
  named->cells[{1, 1}] = Cell{CellValue{ValueKind::Text, L"\u00e9t\u00e9 \u6c34", 0}, {}};
  named->printArea = Area{3, 2, 3, 2};
  // A sheet with neither cells nor print area must still be written and counted.
  AddSheet(book, L"Activities");
  return book;
}

// Compares two workbooks sheet by sheet and cell by cell. It returns void because the ASSERT
// macros need that; a failed ASSERT leaves this function but not the calling test, which goes on
// with its next line.
void ExpectSameWorkbook(const Workbook& a, const Workbook& b)
{
  ASSERT_EQ(a.sheets.size(), b.sheets.size());
  for (std::size_t i = 0; i < a.sheets.size(); ++i) {
    const Sheet& x = *a.sheets[i];
    const Sheet& y = *b.sheets[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.printArea, y.printArea) << platform::com::Utf8FromWide(x.name);
    // The counts must match before the loop below, which tests only p against its end; with fewer
    // cells in b, q would run past the end of its map.
    ASSERT_EQ(x.cells.size(), y.cells.size()) << platform::com::Utf8FromWide(x.name);
    for (auto p = x.cells.begin(), q = y.cells.begin(); p != x.cells.end(); ++p, ++q) {
      EXPECT_EQ(p->first, q->first);
      EXPECT_EQ(p->second.format, q->second.format)
          << "row " << p->first.first << " column " << p->first.second;
      EXPECT_EQ(p->second.value.kind, q->second.value.kind);
      EXPECT_EQ(p->second.value.text, q->second.value.text);
      // Dates keep whole seconds.
      EXPECT_NEAR(p->second.value.number, q->second.value.number, 0.5 / 86400);
    }
  }
}

} // namespace

// Round trip of the sample: save, read, compare, then save again and compare the two files byte
// for byte.
TEST(WorkbookFile, SavedWorkbookReadsBackWhole)
{
  testsupport::TempFolder folder("sheet-file");
  const auto path = folder.Path() / "report.xls";
  const Workbook book = Sample();
  std::wstring error;
  ASSERT_TRUE(platform::sheet::SaveWorkbook(book, sheettest::Wide(path), &error))
      << platform::com::Utf8FromWide(error);
  testsupport::LeaveFuzzSeed("spreadsheetxml", "sample.xls", sheettest::ReadFile(path));
  Workbook back;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(path), &back, &error))
      << platform::com::Utf8FromWide(error);
  ExpectSameWorkbook(book, back);
  // The date stays the moment written.
  EXPECT_NEAR(back.sheets[0]->cells.at({5, 3}).value.number, book.sheets[0]->cells.at({5, 3}).value.number,
              1e-9);
  // Saving what was read gives the same bytes.
  const auto again = folder.Path() / "again.xls";
  // Equal bytes require the output to depend on the workbook's content alone; a save time or an
  // unstable numbering of styles in the file would fail here.
  ASSERT_TRUE(platform::sheet::SaveWorkbook(back, sheettest::Wide(again), &error));
  EXPECT_EQ(sheettest::ReadFile(again), sheettest::ReadFile(path));
}

// Loads the saved file with MSXML instead of the project's reader, so a mistake shared by writer
// and reader cannot hide.
TEST(WorkbookFile, WrittenFileIsWellFormedXmlOfTheSpreadsheetNamespace)
{
  testsupport::TempFolder folder("sheet-file");
  const auto path = folder.Path() / "report.xls";
  std::wstring error;
  ASSERT_TRUE(platform::sheet::SaveWorkbook(Sample(), sheettest::Wide(path), &error));
  MSXML2::IXMLDOMDocumentPtr doc;
  ASSERT_TRUE(SUCCEEDED(doc.CreateInstance(MSXML2::CLSID_DOMDocument60)));
  // Must come before load: in asynchronous mode load could return before parsing has finished, and
  // the queries below would see an incomplete document.
  doc->Putasync(VARIANT_FALSE);
  ASSERT_EQ(doc->load(_variant_t(path.c_str())), VARIANT_TRUE)
      << platform::com::Utf8FromWide(std::wstring(doc->GetparseError()->Getreason().view()));
  IXMLDOMElementPtr root = doc->GetdocumentElement();
  EXPECT_EQ(std::wstring(root->GetbaseName().view()), L"Workbook");
  EXPECT_EQ(std::wstring(root->GetnamespaceURI().view()), platform::sheet::kSpreadsheetNamespace);
  // XPath matches an unprefixed name only to elements in no namespace, so the prefix s has to be
  // bound before the queries below can find anything.
  doc->setProperty(
      L"SelectionNamespaces",
      _variant_t((L"xmlns:s='" + std::wstring(platform::sheet::kSpreadsheetNamespace) + L"'").c_str()));
  EXPECT_EQ(doc->selectNodes(L"/s:Workbook/s:Worksheet")->Getlength(), 3);
  // Sparse rows and cells carry their index; the print area refers to its sheet, quoted as needed.
  IXMLDOMNodePtr last = doc->selectSingleNode(L"/s:Workbook/s:Worksheet[1]/s:Table/s:Row[last()]/s:Cell");
  ASSERT_TRUE(last);
  EXPECT_EQ(std::wstring(last->Getattributes()
                             ->getQualifiedItem(L"Index", platform::sheet::kSpreadsheetNamespace)
                             ->Gettext()
                             .view()),
            L"16384");
  // The second sheet's area is the single cell at row 3, column 2, so the reference is R3C2 with
  // no range. The apostrophe in the sheet name is doubled inside the quotes.
  IXMLDOMNodePtr area = doc->selectSingleNode(L"/s:Workbook/s:Worksheet[2]/s:Names/s:NamedRange");
  ASSERT_TRUE(area);
  EXPECT_EQ(std::wstring(area->Getattributes()
                             ->getQualifiedItem(L"RefersTo", platform::sheet::kSpreadsheetNamespace)
                             ->Gettext()
                             .view()),
            L"='Dozer it''s 2'!R3C2");
}

// Pairs day numbers with the exact text expected in the file, then reads them back. For example,
// 59.5 is noon on 28 February 1900, 60.25 falls on the calendar's 29 February, and 61 is 1 March.
TEST(WorkbookFile, DatesFollowTheWorkbookCalendar)
{
  // Times of day alone fall on day 0 (1899-12-31); the calendar's days run one ahead of automation
  // dates until its 1900-02-29, and from 1900-03-01 on they are the same.
  const std::pair<double, const char*> cases[] = {
      {0, "1899-12-31T00:00:00.000"},         {1.5 / 24, "1899-12-31T01:30:00.000"},
      {25.0 / 24, "1900-01-01T01:00:00.000"}, {59.5, "1900-02-28T12:00:00.000"},
      {60.25, "1900-02-29T06:00:00.000"},     {61, "1900-03-01T00:00:00.000"},
      {45658.75, "2025-01-01T18:00:00.000"},  {2958465 + 86399.0 / 86400, "9999-12-31T23:59:59.000"},
  };
  testsupport::TempFolder folder("sheet-file");
  const auto path = folder.Path() / "dates.xls";
  Workbook book;
  auto sheet = AddSheet(book, L"Dates");
  std::uint32_t row = 1;
  for (const auto& [value, text] : cases) {
    EXPECT_TRUE(platform::sheet::IsWorkbookDate(value)) << text;
    sheet->cells[{row++, 1}] = Cell{CellValue{ValueKind::Date, L"", value}, {}};
  }
  std::wstring error;
  ASSERT_TRUE(platform::sheet::SaveWorkbook(book, sheettest::Wide(path), &error));
  const std::string bytes = sheettest::ReadFile(path);
  Workbook back;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(path), &back, &error))
      << platform::com::Utf8FromWide(error);
  // Rows were numbered in the order of the cases, so counting from 1 again pairs each value with
  // its own cell.
  row = 1;
  for (const auto& [value, text] : cases) {
    // The enclosing > and < make the text match as a whole element value, so extra digits or a
    // zone suffix would fail.
    EXPECT_NE(bytes.find(std::string(">") + text + "<"), std::string::npos) << text;
    EXPECT_NEAR(back.sheets[0]->cells.at({row++, 1}).value.number, value, 1e-9) << text;
  }
  // The range is closed at 0 and open at 2958466, the day after 9999-12-31. A value just below
  // zero and one that is not a number are refused too.
  for (double outside : {-1.0, -1e-9, 2958466.0, std::nan("")})
    EXPECT_FALSE(platform::sheet::IsWorkbookDate(outside)) << outside;
}

// Feeds the reader one broken document per case and checks that it fails with a message naming the
// cause, so a refusal for some other reason does not pass.
TEST(WorkbookFile, MalformedFilesAreRefusedWithTheirReason)
{
  testsupport::TempFolder folder("sheet-file");
  const std::string ns = platform::com::Utf8FromWide(platform::sheet::kSpreadsheetNamespace);
  const std::string sheetOpen = "<Worksheet ss:Name=\"A\"><Table>";
  const std::string sheetClose = "</Table></Worksheet>";
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* reason; // a part of the message
  };
  // Several cases sit right on a limit. Row 1048577 is one past the last row; a cell without an
  // index after column 16384 would land on 16385; a repeated cell index is refused like a smaller
  // one. The names A and a clash, so sheet names are compared without regard to case. Noon on
  // 1899-12-30 lies before day 0, and 1e999 is too large for a double.
  const Case cases[] = {
      {"empty", "", L"well-formed"},
      {"not-xml", "this is not a workbook", L"well-formed"},
      {"unclosed", "<Workbook xmlns=\"" + ns + "\"><Worksheet>", L"well-formed"},
      {"other-root", "<Report xmlns=\"" + ns + "\"/>", L"not a spreadsheet workbook"},
      {"no-namespace", "<Workbook><Worksheet Name=\"A\"/></Workbook>", L"not a spreadsheet workbook"},
      {"no-sheet", sheettest::WorkbookDocument(""), L"no worksheet"},
      {"unnamed-sheet", sheettest::WorkbookDocument("<Worksheet/>"), L"no ss:Name"},
      {"same-names", sheettest::WorkbookDocument("<Worksheet ss:Name=\"A\"/><Worksheet ss:Name=\"a\"/>"),
       L"already taken"},
      {"bad-name", sheettest::WorkbookDocument("<Worksheet ss:Name=\"a/b\"/>"), L"cannot contain"},
      {"rows-backwards",
       sheettest::WorkbookDocument(sheetOpen + "<Row ss:Index=\"5\"/><Row ss:Index=\"3\"/>" + sheetClose),
       L"row index \"3\""},
      {"row-past-sheet", sheettest::WorkbookDocument(sheetOpen + "<Row ss:Index=\"1048577\"/>" + sheetClose),
       L"row index"},
      {"row-not-number", sheettest::WorkbookDocument(sheetOpen + "<Row ss:Index=\"x\"/>" + sheetClose),
       L"row index"},
      {"cells-backwards",
       sheettest::WorkbookDocument(sheetOpen + "<Row><Cell ss:Index=\"2\"/><Cell ss:Index=\"2\"/></Row>" +
                                   sheetClose),
       L"cell index \"2\""},
      {"column-past-sheet",
       sheettest::WorkbookDocument(sheetOpen + "<Row><Cell ss:Index=\"16384\"/><Cell/></Row>" + sheetClose),
       L"more cells than"},
      {"unknown-style",
       sheettest::WorkbookDocument(sheetOpen + "<Row><Cell ss:StyleID=\"s9\"/></Row>" + sheetClose),
       L"style \"s9\""},
      {"bad-number",
       sheettest::WorkbookDocument(
           sheetOpen + "<Row><Cell><Data ss:Type=\"Number\">1e999</Data></Cell></Row>" + sheetClose),
       L"not a finite number"},
      {"bad-date",
       sheettest::WorkbookDocument(
           sheetOpen + "<Row><Cell><Data ss:Type=\"DateTime\">2026-13-01T00:00:00</Data></Cell></Row>" +
           sheetClose),
       L"not a date"},
      {"before-the-calendar",
       sheettest::WorkbookDocument(
           sheetOpen + "<Row><Cell><Data ss:Type=\"DateTime\">1899-12-30T12:00:00</Data></Cell></Row>" +
           sheetClose),
       L"not a date"},
      {"bad-type",
       sheettest::WorkbookDocument(sheetOpen + "<Row><Cell><Data ss:Type=\"Formula\">1</Data></Cell></Row>" +
                                   sheetClose),
       L"unknown value type"},
      {"two-values",
       sheettest::WorkbookDocument(
           sheetOpen +
           "<Row><Cell><Data ss:Type=\"String\">a</Data><Data ss:Type=\"String\">b</Data>"
           "</Cell></Row>" +
           sheetClose),
       L"two values"},
      {"bad-colour",
       sheettest::WorkbookDocument(
           "<Styles><Style ss:ID=\"s1\"><Interior ss:Color=\"red\"/></Style></Styles>" + sheetOpen +
           sheetClose),
       L"#RRGGBB"},
      {"style-twice",
       sheettest::WorkbookDocument("<Styles><Style ss:ID=\"s1\"/><Style ss:ID=\"s1\"/></Styles>" + sheetOpen +
                                   sheetClose),
       L"defined twice"},
      {"print-area-elsewhere",
       sheettest::WorkbookDocument("<Worksheet ss:Name=\"A\"><Names><NamedRange ss:Name=\"Print_Area\" "
                                   "ss:RefersTo=\"=B!R1C1\"/></Names></Worksheet><Worksheet ss:Name=\"B\"/>"),
       L"not its own"},
      {"print-area-garbled",
       sheettest::WorkbookDocument("<Worksheet ss:Name=\"A\"><Names><NamedRange ss:Name=\"Print_Area\" "
                                   "ss:RefersTo=\"=A!R1C1:R2\"/></Names></Worksheet>"),
       L"not a reference"},
      {"entity-bomb",
       "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;\">]>"
       "<Workbook xmlns=\"" +
           ns + "\"/>",
       L"well-formed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.Path() / (std::string(c.name) + ".xls");
    sheettest::WriteWorkbookFile(path, c.bytes, (std::string(c.name) + ".xls").c_str());
    // A fresh workbook and message for each case keep one case's result from satisfying the checks
    // of the next.
    Workbook book;
    std::wstring error;
    EXPECT_FALSE(platform::sheet::ReadWorkbook(sheettest::Wide(path), &book, &error));
    EXPECT_NE(error.find(c.reason), std::wstring::npos) << platform::com::Utf8FromWide(error);
    // A refused file must leave no partial result, even where a valid sheet came before the fault,
    // as in the case of the clashing names.
    EXPECT_TRUE(book.sheets.empty());
  }
  Workbook book;
  std::wstring error;
  EXPECT_FALSE(platform::sheet::ReadWorkbook(sheettest::Wide(folder.Path() / "missing.xls"), &book, &error));
  EXPECT_NE(error.find(L"could not be found"), std::wstring::npos);
}

// Reads a document with features the writer's sample lacks: elements of other namespaces, merged
// cells, a plus sign before a number, and a print area named at workbook level with its corners
// swapped.
TEST(WorkbookFile, SparseMergedAndForeignContentReads)
{
  testsupport::TempFolder folder("sheet-file");
  const auto path = folder.Path() / "template.xls";
  sheettest::WriteWorkbookFile(
      path,
      sheettest::WorkbookDocument(
          "<DocumentProperties xmlns=\"urn:other\"><Title>t</Title></DocumentProperties>"
          "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"Sans\"/></Style>"
          "<Style ss:ID=\"h\"><Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Top\"/><NumberFormat "
          "ss:Format=\"General\"/></Style></Styles>"
          "<Names><NamedRange ss:Name=\"Print_Area\" ss:RefersTo=\"='A b'!R2C1:R1C3\"/></Names>"
          "<Worksheet ss:Name=\"A b\"><Table ss:ExpandedColumnCount=\"99\"><Column ss:Width=\"80\"/>"
          "<Row><Cell ss:MergeAcross=\"2\"><Data ss:Type=\"String\">wide</Data></Cell><Cell ss:StyleID=\"h\">"
          "<Data ss:Type=\"Number\">+4</Data></Cell></Row>"
          "<Row ss:Index=\"7\"><Cell ss:Index=\"2\"><Data ss:Type=\"String\"> </Data></Cell><Cell/>"
          "<Cell ss:StyleID=\"Default\"/></Row></Table>"
          "<WorksheetOptions xmlns=\"urn:other\"/></Worksheet>"),
      "sparse.xls");
  Workbook book;
  std::wstring error;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(path), &book, &error))
      << platform::com::Utf8FromWide(error);
  ASSERT_EQ(book.sheets.size(), 1u);
  const Sheet& s = *book.sheets[0];
  // The three are row 1 columns 1 and 4, and row 7 column 2. The last two cells of row 7 have
  // neither a value nor a format of their own, so they are not stored.
  ASSERT_EQ(s.cells.size(), 3u);
  EXPECT_EQ(s.cells.at({1, 1}).value.text, L"wide");
  // The merge covers columns 1 to 3, so the next cell is column 4.
  EXPECT_EQ(s.cells.at({1, 4}).value.number, 4.0);
  EXPECT_EQ(s.cells.at({1, 4}).format.align, platform::sheet::Align::Right);
  // The format named General reads as the empty string, the same as having no number format.
  EXPECT_EQ(s.cells.at({1, 4}).format.numberFormat, L"");
  EXPECT_EQ(s.cells.at({7, 2}).value.text, L" ");
  // R2C1:R1C3 comes back as rows 1 to 2 and columns 1 to 3, so the corners are put in order. The
  // extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(s.printArea, (Area{1, 1, 2, 3}));
}

// Exceeds each of three limits by exactly one: bytes in the file, characters in a cell, and sheets
// in a workbook.
TEST(WorkbookFile, BoundsOfTheReaderHold)
{
  testsupport::TempFolder folder("sheet-file");
  // A file past the size bound is refused before it is parsed.
  const auto big = folder.Path() / "big.xls";
  sheettest::WriteFile(big, "<");
  // Extends the one-byte file to one byte over the limit without building that much data in
  // memory. The content is not valid XML either, so the message about size shows that the size
  // check came first.
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(platform::sheet::kMaxFileBytes + 1)), 0);
  Workbook book;
  std::wstring error;
  EXPECT_FALSE(platform::sheet::ReadWorkbook(sheettest::Wide(big), &book, &error));
  EXPECT_NE(error.find(L"larger than"), std::wstring::npos) << platform::com::Utf8FromWide(error);

  // A cell text past the program's length.
  const auto longText = folder.Path() / "long.xls";
  sheettest::WriteFile(longText,
                       sheettest::WorkbookDocument("<Worksheet ss:Name=\"A\"><Table><Row><Cell><Data "
                                                   "ss:Type=\"String\">" +
                                                   std::string(platform::sheet::kMaxTextLength + 1, 'x') +
                                                   "</Data></Cell></Row></Table></Worksheet>"));
  EXPECT_FALSE(platform::sheet::ReadWorkbook(sheettest::Wide(longText), &book, &error));
  EXPECT_NE(error.find(L"longer than"), std::wstring::npos) << platform::com::Utf8FromWide(error);

  // More sheets than a workbook holds.
  std::string sheets;
  // The <= yields one sheet more than the limit. Numbered names keep them distinct, so the check
  // for names already taken cannot be what refuses the file.
  for (std::size_t i = 0; i <= platform::sheet::kMaxSheets; ++i)
    sheets += "<Worksheet ss:Name=\"S" + std::to_string(i) + "\"/>";
  const auto many = folder.Path() / "many.xls";
  sheettest::WriteFile(many, sheettest::WorkbookDocument(sheets));
  EXPECT_FALSE(platform::sheet::ReadWorkbook(sheettest::Wide(many), &book, &error));
  EXPECT_NE(error.find(L"sheets"), std::wstring::npos) << platform::com::Utf8FromWide(error);
}

// Makes a save fail partway over an existing file and checks that the old content survives.
TEST(WorkbookFile, FailedSaveLeavesTheEarlierFileWhole)
{
  testsupport::TempFolder folder("sheet-file");
  const auto path = folder.Path() / "report.xls";
  Workbook small;
  AddSheet(small, L"Grid")->cells[{1, 1}] = Cell{CellValue{ValueKind::Text, L"kept", 0}, {}};
  std::wstring error;
  ASSERT_TRUE(platform::sheet::SaveWorkbook(small, sheettest::Wide(path), &error));
  const std::string before = sheettest::ReadFile(path);

  Workbook large = small;
  // Copying a workbook copies pointers to its sheets. Without this separate copy of the sheet, the
  // rows added below would also appear in small.
  large.sheets = {std::make_shared<Sheet>(*small.sheets[0])};
  for (std::uint32_t r = 1; r <= 2000; ++r)
    large.sheets[0]->cells[{r, 2}] =
        Cell{CellValue{ValueKind::Text, L"a row of text that makes the file grow", 0}, {}};
  {
    // The 2000 texts of 38 characters need at least 76,000 bytes, far beyond the earlier file's
    // size plus 100, so the save runs out of room. The block ends the limit before the checks that
    // follow.
    testsupport::FileSizeLimit limit(before.size() + 100);
    EXPECT_FALSE(platform::sheet::SaveWorkbook(large, sheettest::Wide(path), &error));
  }
  EXPECT_NE(error.find(L"could not be saved"), std::wstring::npos);
  EXPECT_EQ(sheettest::ReadFile(path), before);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}
