#include "SheetTestSupport.h"

#include "platform/com/OleDate.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace {

using platform::com::AutomationError;
using platform::sheet::Area;
using platform::sheet::Workbook;

// Calls by name that must succeed.
_variant_t Get(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args = {})
{
  // A failed call is recorded with its name and description, but the test goes on with whatever
  // the result holds.
  _variant_t result;
  AutomationError error;
  EXPECT_EQ(platform::com::GetProperty(object, name, &result, args, &error), S_OK)
      << platform::com::Utf8FromWide(name) << ": " << platform::com::Utf8FromWide(error.description);
  return result;
}

// Gives a null pointer for anything that is no object, so SetUp can assert on the outcome of Open.
// The returned pointer holds its own reference and outlives the variant.
IDispatchPtr Object(const _variant_t& v)
{
  return v.vt == VT_DISPATCH ? IDispatchPtr(v.pdispVal) : IDispatchPtr();
}

IDispatchPtr GetObject(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args = {})
{
  return Object(Get(object, name, args));
}

void Put(IDispatch* object, const wchar_t* name, const _variant_t& value)
{
  AutomationError error;
  EXPECT_EQ(platform::com::PutProperty(object, name, value, {}, &error), S_OK)
      << platform::com::Utf8FromWide(name) << ": " << platform::com::Utf8FromWide(error.description);
}

_variant_t Call(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args = {})
{
  _variant_t result;
  AutomationError error;
  EXPECT_EQ(platform::com::CallMethod(object, name, &result, args, &error), S_OK)
      << platform::com::Utf8FromWide(name) << ": " << platform::com::Utf8FromWide(error.description);
  return result;
}

// The address may list several areas, such as "C5,C6,F5"; a property put on the range then reaches
// all of them.
IDispatchPtr Range(IDispatch* sheet, const wchar_t* address)
{
  return GetObject(sheet, L"Range", {address});
}

// Positions count from 1, as in the automation model, so the loop includes the count itself.
std::vector<std::wstring> SheetNames(IDispatch* sheets)
{
  std::vector<std::wstring> names;
  const int count = static_cast<int>(Get(sheets, L"Count"));
  for (int i = 1; i <= count; ++i)
    names.push_back(sheettest::Text(Get(GetObject(sheets, L"Item", {i}), L"Name")));
  return names;
}

// The day of the week is left 0, as the conversion ignores it. A DATE counts days, with the time
// as the fraction: 06:00 adds 0.25.
DATE Date(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
  SYSTEMTIME st{year, month, 0, day, hour, minute, 0, 0};
  DATE d = 0;
  SystemTimeToVariantTime(&st, &d);
  return d;
}

// A template of three sheets with one fixed label each, and the workbook the application runs.
class SpreadsheetTest : public testing::Test {
protected:
  void SetUp() override
  {
    Workbook book;
    for (const wchar_t* name : {L"Grid", L"Dozer", L"Activities"}) {
      auto sheet = std::make_shared<platform::sheet::Sheet>();
      sheet->name = name;
      // The key is row, then column, so this is A1. The label tells the tests later which template
      // sheet a copy came from.
      sheet->cells[{1, 1}].value = {platform::sheet::ValueKind::Text, std::wstring(name) + L" report", 0};
      book.sheets.push_back(sheet);
    }
    std::wstring error;
    // The file must be on disk before the application starts, because Open reads it from this
    // path.
    ASSERT_TRUE(platform::sheet::SaveWorkbook(book, sheettest::Wide(path_), &error));
    ASSERT_TRUE(SUCCEEDED(app_.CreateInstance(platform::sheet::kApplicationProgId)));
    books_ = GetObject(app_, L"Workbooks");
    book_ = Object(Call(books_, L"Open", {sheettest::Wide(path_).c_str(), 0}));
    ASSERT_TRUE(book_);
    sheets_ = GetObject(book_, L"Worksheets");
    ASSERT_TRUE(sheets_);
  }

  // The failure of a call expected to fail with an automation exception.
  HRESULT Raised(HRESULT hr, const AutomationError& error)
  {
    // The error is held by reference, so it is read after the call has filled it, even though both
    // stand in one argument list. DISP_E_EXCEPTION only says that the object raised an error; the
    // specific code is in error.code.
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_FALSE(error.description.empty());
    return error.code;
  }

  // The order of these members matters. path_ is built from folder_, and members are destroyed in
  // reverse, so the automation objects are released before the folder goes.
  testsupport::TempFolder folder_{"sheet-automation"};
  std::filesystem::path path_ = folder_.Path() / "Report.xls";
  IDispatchPtr app_, books_, book_, sheets_;
};

} // namespace

// Follows one report from the template to the saved file. Copies are made first and the sheet
// copied from is renamed last, and the cells are filled by position once the order of the sheets
// is settled.
TEST_F(SpreadsheetTest, ReportSheetsAreCopiedNamedFilledAndSaved)
{
  // Three dozers A, B, C and two grids G0, G1, made as the report makes them.
  const wchar_t* dozers[] = {L"A", L"B", L"C"};
  const wchar_t* grids[] = {L"G0", L"G1"};
  IDispatchPtr dozer = GetObject(sheets_, L"Item", {L"Dozer"});
  // Written in lower case to show that sheets are found whatever the case of the name.
  IDispatchPtr grid = GetObject(sheets_, L"Item", {L"grid"});
  // Each copy lands right after the Dozer sheet, at position 3, and pushes earlier copies on. C is
  // made first and moves to 4 when B arrives, so going down from k = 2 leaves the names in rising
  // order.
  for (int k = 2; k >= 1; --k) {
    // The first argument of Copy is the sheet to go before, the second the sheet to go after;
    // vtMissing skips the first.
    Call(dozer, L"Copy", {vtMissing, dozer});
    Put(GetObject(sheets_, L"Item", {3}), L"Name", dozers[k]);
  }
  Put(dozer, L"Name", dozers[0]);
  // Here the copy goes before the first dozer sheet, which was at position 2, so the new grid
  // takes position 2.
  Call(grid, L"Copy", {dozer});
  Put(GetObject(sheets_, L"Item", {2}), L"Name", grids[1]);
  Put(grid, L"Name", grids[0]);
  EXPECT_EQ(SheetNames(sheets_), (std::vector<std::wstring>{L"G0", L"G1", L"A", L"B", L"C", L"Activities"}));

  // Activity sheets for dozers 3, 5, 9 (A, B, C): copies after the activities sheet, taken from
  // the position after the count, in descending order; the last takes the sheet itself.
  IDispatchPtr activities = GetObject(sheets_, L"Item", {L"Activities"});
  // Read once, before the loop: it is 6, and each copy lands at 7. C goes there first and is
  // pushed to 8 by B, which the Index check below confirms.
  const int count = static_cast<int>(Get(sheets_, L"Count"));
  for (const wchar_t* name : {L"C", L"B"}) {
    Call(activities, L"Copy", {vtMissing, activities});
    Put(GetObject(sheets_, L"Item", {count + 1}), L"Name",
        (L"Dozer " + std::wstring(name) + L" Activities").c_str());
  }
  Put(activities, L"Name", L"Dozer A Activities");
  EXPECT_EQ(SheetNames(sheets_),
            (std::vector<std::wstring>{L"G0", L"G1", L"A", L"B", L"C", L"Dozer A Activities",
                                       L"Dozer B Activities", L"Dozer C Activities"}));
  EXPECT_EQ(static_cast<int>(Get(GetObject(sheets_, L"Item", {L"Dozer C Activities"}), L"Index")), 8);

  // Cells of the first grid sheet: text, numbers written as text, dates, formats.
  IDispatchPtr g0 = GetObject(sheets_, L"Item", {1});
  const DATE start = Date(2026, 12, 31, 6, 0);
  Put(Range(g0, L"C4"), L"Value", L"G0");
  // Text that reads as a number is stored as one: the saved cell holds the number 12.5, and the
  // format "0.00" brings back the second decimal.
  Put(Range(g0, L"I6"), L"Value", L"12.50");
  Put(Range(g0, L"I6"), L"NumberFormat", L"0.00");
  Put(Range(g0, L"C5"), L"Value", _variant_t(start, VT_DATE));
  Put(Range(g0, L"C5"), L"NumberFormat", L"hh:mm:ss DD MMM YY");
  // -4108 is the automation value for centred. C6 never gets a value, so it is saved as a cell
  // with a format only.
  Put(Range(g0, L"C5,C6,F5,I5,I6"), L"HorizontalAlignment", -4108);
  // One value put on a range fills each of its cells, here C15 to F15.
  Put(Range(g0, L"C15:F15"), L"Value", L"(bcm)");
  // Durations are fractions of a day: 1.5 hours is 1.5 / 24 = 0.0625. The brackets in [h] let the
  // hours run past 24.
  Put(Range(g0, L"B16"), L"Value", _variant_t(1.5 / 24, VT_DATE));
  Put(Range(g0, L"B16"), L"NumberFormat", L"[h]:mm:ss");
  Put(Range(g0, L"G16"), L"Value", 3);
  IDispatchPtr totals = Range(g0, L"A25:K25");
  Put(GetObject(totals, L"Font"), L"Bold", true);
  Put(GetObject(totals, L"Interior"), L"Color", 16382374);
  Put(Range(g0, L"A25"), L"Value", L"TOTAL");
  IDispatchPtr lastActivities = GetObject(sheets_, L"Item", {8});
  Put(GetObject(lastActivities, L"PageSetup"), L"PrintArea", L"A1:K14");
  // The print area reads back in absolute form, however it was written.
  EXPECT_EQ(sheettest::Text(Get(GetObject(lastActivities, L"PageSetup"), L"PrintArea")), L"$A$1:$K$14");

  // The argument asks for the changes to be saved, here to the file the workbook was opened from.
  Call(book_, L"Close", {true});
  EXPECT_EQ(static_cast<int>(Get(books_, L"Count")), 0);
  // Closing the collection must also succeed when no workbook is open any more.
  Call(books_, L"Close");
  Call(app_, L"Quit");

  // Reads the file afresh, so the checks below see what was saved and not what the application
  // held.
  Workbook saved;
  std::wstring error;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(path_), &saved, &error))
      << platform::com::Utf8FromWide(error);
  ASSERT_EQ(saved.sheets.size(), 8u);
  const auto& cells = saved.sheets[0]->cells;
  using platform::sheet::ValueKind;
  EXPECT_EQ(cells.at({1, 1}).value.text, L"Grid report"); // the template's label, kept by the copy
  EXPECT_EQ(saved.sheets[1]->cells.at({1, 1}).value.text, L"Grid report");
  EXPECT_EQ(saved.sheets[4]->cells.at({1, 1}).value.text, L"Dozer report");
  EXPECT_EQ(saved.sheets[7]->cells.at({1, 1}).value.text, L"Activities report");
  // Row first, then column: C4 is {4, 3} and I6 is {6, 9}.
  EXPECT_EQ(cells.at({4, 3}).value.text, L"G0");
  EXPECT_EQ(cells.at({6, 9}).value.kind, ValueKind::Number);
  EXPECT_EQ(cells.at({6, 9}).value.number, 12.5);
  EXPECT_EQ(cells.at({6, 9}).format.numberFormat, L"0.00");
  EXPECT_EQ(cells.at({6, 9}).format.align, platform::sheet::Align::Center);
  EXPECT_EQ(cells.at({5, 3}).value.kind, ValueKind::Date);
  // The tolerance is in days; 1e-9 of a day is less than a tenth of a millisecond.
  EXPECT_NEAR(cells.at({5, 3}).value.number, start, 1e-9);
  EXPECT_EQ(cells.at({5, 3}).format.numberFormat, L"hh:mm:ss DD MMM YY");
  for (std::pair<std::uint32_t, std::uint32_t> at :
       {std::pair{5u, 3u}, {6u, 3u}, {5u, 6u}, {5u, 9u}, {6u, 9u}})
    EXPECT_EQ(cells.at(at).format.align, platform::sheet::Align::Center);
  for (std::uint32_t c = 3; c <= 6; ++c)
    EXPECT_EQ(cells.at({15, c}).value.text, L"(bcm)");
  EXPECT_NEAR(cells.at({16, 2}).value.number, 1.5 / 24, 1e-9);
  EXPECT_EQ(cells.at({16, 7}).value.number, 3);
  // Columns 1 to 11 are A to K, the whole width of the totals row. Formats put on the row must
  // reach its cells without a value too.
  for (std::uint32_t c = 1; c <= 11; ++c) {
    EXPECT_TRUE(cells.at({25, c}).format.bold);
    EXPECT_EQ(cells.at({25, c}).format.interior, 16382374u);
  }
  EXPECT_EQ(cells.at({25, 1}).value.text, L"TOTAL");
  // Top, left, bottom, right: A1:K14 ends at row 14, column 11.
  EXPECT_EQ(saved.sheets[7]->printArea, (Area{1, 1, 14, 11}));
  // The area was set on the eighth sheet alone and must not show up on another.
  EXPECT_FALSE(saved.sheets[0]->printArea);
}

TEST_F(SpreadsheetTest, TheActivitiesSheetIsDeletedWithoutAlerts)
{
  IDispatchPtr activities = GetObject(sheets_, L"Item", {L"Activities"});
  // Set as a number, as the report may do, yet it reads back as a truth value.
  Put(app_, L"DisplayAlerts", 0);
  EXPECT_EQ(static_cast<bool>(Get(app_, L"DisplayAlerts")), false);
  Call(activities, L"Delete");
  Put(app_, L"DisplayAlerts", 1);
  EXPECT_EQ(static_cast<bool>(Get(app_, L"DisplayAlerts")), true);
  EXPECT_EQ(SheetNames(sheets_), (std::vector<std::wstring>{L"Grid", L"Dozer"}));
  // The deleted sheet's object is dead; its name is free again.
  AutomationError error;
  _variant_t out;
  // The pointer itself stays valid, but calls on it must raise an error, since its sheet is gone
  // from the workbook.
  EXPECT_EQ(Raised(platform::com::GetProperty(activities, L"Name", &out, {}, &error), error), E_FAIL);
  IDispatchPtr grid = GetObject(sheets_, L"Item", {1});
  Put(grid, L"Name", L"Activities");
  // Save writes to the path the workbook was opened from, so the result is read from path_ below.
  Call(book_, L"Save");
  Workbook saved;
  std::wstring text;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(sheettest::Wide(path_), &saved, &text));
  ASSERT_EQ(saved.sheets.size(), 2u);
  EXPECT_EQ(saved.sheets[0]->name, L"Activities");
}

TEST_F(SpreadsheetTest, CellsReadBackAsWritten)
{
  IDispatchPtr grid = GetObject(sheets_, L"Item", {1});
  // Holds what is written, and the type and value expected back, as the two may differ: the text
  // "-2.5" and the integer 42 both come back as doubles.
  struct Case {
    const wchar_t* cell;
    _variant_t written;
    VARTYPE type;
    _variant_t read;
  };
  const Case cases[] = {
      {L"B2", L"text", VT_BSTR, L"text"},
      {L"B3", L"-2.5", VT_R8, -2.5},
      {L"B4", 42, VT_R8, 42.0},
      {L"B5", true, VT_BOOL, true},
      {L"B6", _variant_t(2.25, VT_DATE), VT_DATE, _variant_t(2.25, VT_DATE)},
      {L"B7", L"=A1+1", VT_BSTR, L"=A1+1"}, // no formulas: text stays text
      {L"A1", L"", VT_EMPTY, _variant_t()}, // clearing the template's label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::com::Utf8FromWide(c.cell));
    Put(Range(grid, c.cell), L"Value", c.written);
    // Asks for a new range object, so the value comes from the sheet and not from the object that
    // wrote it.
    const _variant_t read = Get(Range(grid, c.cell), L"Value");
    EXPECT_EQ(read.vt, c.type);
    EXPECT_TRUE(read == c.read);
  }
  // Cells(row, column) reaches the same cell as its address.
  EXPECT_EQ(sheettest::Text(Get(GetObject(grid, L"Cells", {2, 2}), L"Value")), L"text");
  EXPECT_EQ(sheettest::Text(Get(GetObject(grid, L"Cells", {2, 2}), L"Address")), L"$B$2");
  // Two arguments name opposite corners. B2 to C4 is three rows by two columns, hence the count of
  // 6 below.
  IDispatchPtr span = GetObject(grid, L"Range", {L"B2", L"C4"});
  EXPECT_EQ(sheettest::Text(Get(span, L"Address")), L"$B$2:$C$4");
  EXPECT_EQ(static_cast<double>(Get(span, L"Count")), 6.0);
  EXPECT_EQ(static_cast<int>(Get(span, L"Row")), 2);
  EXPECT_EQ(static_cast<int>(Get(span, L"Column")), 2);

  // Formats of several cells read as their common value, or null when they differ.
  IDispatchPtr both = Range(grid, L"D1:D2");
  // The defaults of untouched cells: the General format, the general alignment (1) and white,
  // 16777215 or 0xFFFFFF, as the colour without a fill.
  EXPECT_EQ(sheettest::Text(Get(both, L"NumberFormat")), L"General");
  EXPECT_EQ(static_cast<int>(Get(both, L"HorizontalAlignment")), 1);
  EXPECT_EQ(static_cast<double>(Get(GetObject(both, L"Interior"), L"Color")), 16777215.0);
  // Only D1 is changed, so D1:D2 now holds mixed formats and has no common value to report.
  Put(Range(grid, L"D1"), L"NumberFormat", L"0.00");
  Put(Range(grid, L"D1"), L"HorizontalAlignment", -4152);
  Put(GetObject(Range(grid, L"D1"), L"Font"), L"Bold", true);
  for (const wchar_t* name : {L"NumberFormat", L"HorizontalAlignment"})
    EXPECT_EQ(Get(both, name).vt, VT_NULL) << platform::com::Utf8FromWide(name);
  EXPECT_EQ(Get(GetObject(both, L"Font"), L"Bold").vt, VT_NULL);
  // Writing to the whole range makes its cells agree again, so a plain value comes back instead of
  // null.
  Put(both, L"HorizontalAlignment", -4131);
  EXPECT_EQ(static_cast<int>(Get(both, L"HorizontalAlignment")), -4131);
  Put(both, L"NumberFormat", L"General");
  EXPECT_EQ(sheettest::Text(Get(Range(grid, L"D1"), L"NumberFormat")), L"General");

  // Opening the open workbook again gives the same workbook.
  IDispatchPtr again = Object(Call(books_, L"Open", {sheettest::Wide(path_).c_str()}));
  EXPECT_EQ(static_cast<int>(Get(books_, L"Count")), 1);
  // B2 was never saved, so finding "text" there shows that Open gave back the workbook in memory
  // and did not read the file again.
  EXPECT_EQ(
      sheettest::Text(Get(Range(GetObject(GetObject(again, L"Worksheets"), L"Item", {1}), L"B2"), L"Value")),
      L"text");
  EXPECT_EQ(sheettest::Text(Get(book_, L"Name")), L"Report.xls");
}

// Runs a table of calls that must fail, each with its expected code, and then checks that they
// changed nothing. The calls are stored as functions so that each runs in the loop, under its own
// trace label.
TEST_F(SpreadsheetTest, RefusedCallsAreAutomationErrors)
{
  IDispatchPtr grid = GetObject(sheets_, L"Item", {L"Grid"});
  IDispatchPtr dozer = GetObject(sheets_, L"Item", {L"Dozer"});
  IDispatchPtr cell = Range(grid, L"A1");
  // Shared by all the cases through reference captures; each call leaves its own error here for
  // Raised to read.
  AutomationError error;
  _variant_t out;
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT code;
  };
  // Several cases sit just past a limit: there are three sheets, so 4 is the first bad index; a
  // sheet name may have 31 characters, so 32 is one too many; "DOZER" is taken because names are
  // compared without case; "Z" is a column with no row. The range up to XFD1048576 covers the
  // whole sheet, and filling it is refused instead of tried.
  const Case cases[] = {
      {"sheet past the last", [&] { return platform::com::GetProperty(sheets_, L"Item", &out, {4}, &error); },
       DISP_E_BADINDEX},
      {"sheet 0", [&] { return platform::com::GetProperty(sheets_, L"Item", &out, {0}, &error); },
       DISP_E_BADINDEX},
      {"unknown sheet", [&] { return platform::com::GetProperty(sheets_, L"Item", &out, {L"Nope"}, &error); },
       DISP_E_BADINDEX},
      {"name too long",
       [&] { return platform::com::PutProperty(grid, L"Name", std::wstring(32, L'x').c_str(), {}, &error); },
       E_INVALIDARG},
      {"reserved character", [&] { return platform::com::PutProperty(grid, L"Name", L"a:b", {}, &error); },
       E_INVALIDARG},
      {"name taken", [&] { return platform::com::PutProperty(grid, L"Name", L"DOZER", {}, &error); },
       E_INVALIDARG},
      {"bad address", [&] { return platform::com::GetProperty(grid, L"Range", &out, {L"Z"}, &error); },
       E_INVALIDARG},
      {"copy nowhere", [&] { return platform::com::CallMethod(grid, L"Copy", nullptr, {}, &error); },
       E_INVALIDARG},
      {"copy both ways",
       [&] {
         // Before and after exclude each other, even when both name the same sheet.
         return platform::com::CallMethod(grid, L"Copy", nullptr, {dozer, dozer}, &error);
       },
       E_INVALIDARG},
      {"copy beside no sheet",
       [&] {
         // The cell is a valid automation object but not a sheet, so being an object is not enough
         // for the place of a copy.
         return platform::com::CallMethod(grid, L"Copy", nullptr, {vtMissing, cell}, &error);
       },
       E_INVALIDARG},
      {"alignment", [&] { return platform::com::PutProperty(cell, L"HorizontalAlignment", 3, {}, &error); },
       E_INVALIDARG},
      {"colour",
       [&] { return platform::com::PutProperty(GetObject(cell, L"Interior"), L"Color", -1, {}, &error); },
       E_INVALIDARG},
      {"print area of two ranges",
       [&] {
         // Areas separated by a comma are fine for a format, but a print area must be a single
         // rectangle.
         return platform::com::PutProperty(GetObject(grid, L"PageSetup"), L"PrintArea", L"A1:B2,D4", {},
                                           &error);
       },
       E_INVALIDARG},
      {"date before the calendar",
       [&] { return platform::com::PutProperty(cell, L"Value", _variant_t(-1.0, VT_DATE), {}, &error); },
       E_INVALIDARG},
      {"values of several cells",
       [&] { return platform::com::GetProperty(Range(grid, L"A1:B2"), L"Value", &out, {}, &error); },
       E_NOTIMPL},
      {"too many cells",
       [&] { return platform::com::PutProperty(Range(grid, L"A1:XFD1048576"), L"Value", 1, {}, &error); },
       E_OUTOFMEMORY},
      {"missing file",
       [&] {
         // Has an error code of its own, so a caller can tell a missing file from an unreadable
         // one, which gives E_FAIL below.
         return platform::com::CallMethod(books_, L"Open", &out,
                                          {sheettest::Wide(folder_.Path() / "missing.xls").c_str()}, &error);
       },
       STG_E_FILENOTFOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Raised(c.call(), error), c.code) << platform::com::Utf8FromWide(error.description);
  }
  // A value with no cell form is a type mismatch of the value.
  EXPECT_EQ(platform::com::PutProperty(cell, L"Value", grid, {}, &error), DISP_E_TYPEMISMATCH);

  // A file that is not a workbook: its reason reaches the caller.
  sheettest::WriteFile(folder_.Path() / "broken.xls", "<Workbook");
  EXPECT_EQ(
      Raised(platform::com::CallMethod(books_, L"Open", &out,
                                       {sheettest::Wide(folder_.Path() / "broken.xls").c_str()}, &error),
             error),
      E_FAIL);
  EXPECT_NE(error.description.find(L"well-formed"), std::wstring::npos);
  // None of the refused renames, copies or opens may have changed the open workbook.
  EXPECT_EQ(SheetNames(sheets_), (std::vector<std::wstring>{L"Grid", L"Dozer", L"Activities"}));

  // The last sheet stays.
  Call(GetObject(sheets_, L"Item", {L"Activities"}), L"Delete");
  // After this Grid is the only sheet left, so its own deletion must be refused.
  Call(dozer, L"Delete");
  EXPECT_EQ(Raised(platform::com::CallMethod(grid, L"Delete", nullptr, {}, &error), error), E_FAIL);
}

TEST_F(SpreadsheetTest, ClosingDecidesWhatIsSaved)
{
  // The exact bytes, so that later comparisons show whether the file was touched at all.
  const std::string original = sheettest::ReadFile(path_);
  IDispatchPtr grid = GetObject(sheets_, L"Item", {1});
  Put(Range(grid, L"B2"), L"Value", L"changed");
  // A failed save is an automation error and keeps the file and the workbook as they were.
  {
    AutomationError error;
    // Sixteen bytes are too few for any workbook, so the save must fail part way. The block ends
    // the limit before the later steps.
    testsupport::FileSizeLimit limit(16);
    EXPECT_EQ(Raised(platform::com::CallMethod(book_, L"Close", nullptr, {true}, &error), error),
              STG_E_WRITEFAULT);
  }
  EXPECT_EQ(sheettest::ReadFile(path_), original);
  // The failed Close leaves the workbook open with its change, so the user could still save it.
  EXPECT_EQ(sheettest::Text(Get(Range(grid, L"B2"), L"Value")), L"changed");
  // Closed without saving: the change is dropped and the workbook's objects are dead.
  Call(book_, L"Close", {false});
  EXPECT_EQ(sheettest::ReadFile(path_), original);
  AutomationError error;
  _variant_t out;
  EXPECT_EQ(Raised(platform::com::GetProperty(grid, L"Name", &out, {}, &error), error), E_FAIL);
  // Closing ends the sheet collection as well as the single sheets, and the description must name
  // the closed workbook as the reason.
  EXPECT_EQ(Raised(platform::com::GetProperty(sheets_, L"Count", &out, {}, &error), error), E_FAIL);
  EXPECT_NE(error.description.find(L"closed"), std::wstring::npos);
  // Reopened, it is the file's content again; Quit drops unsaved changes too.
  IDispatchPtr book = Object(Call(books_, L"Open", {sheettest::Wide(path_).c_str()}));
  IDispatchPtr first = GetObject(GetObject(book, L"Worksheets"), L"Item", {1});
  // The put of "changed" was never saved, so in the reopened workbook B2 has no value.
  EXPECT_EQ(Get(Range(first, L"B2"), L"Value").vt, VT_EMPTY);
  Put(Range(first, L"B2"), L"Value", L"dropped");
  Call(app_, L"Quit");
  EXPECT_EQ(sheettest::ReadFile(path_), original);
  // The collection object still answers after Quit and reports that nothing is open.
  EXPECT_EQ(static_cast<int>(Get(books_, L"Count")), 0);
}

TEST_F(SpreadsheetTest, ACopyIsAWholeSheetOfItsOwn)
{
  IDispatchPtr grid = GetObject(sheets_, L"Item", {L"Grid"});
  Put(GetObject(grid, L"PageSetup"), L"PrintArea", L"$A$1:$K$30");
  Put(Range(grid, L"B2"), L"NumberFormat", L"0.00");
  // Placed after its source, this copy is named "Grid (2)". The next one goes before the source
  // and becomes "Grid (3)", since the number follows the names in use and not the position.
  Call(grid, L"Copy", {vtMissing, grid});
  Call(grid, L"Copy", {grid});
  EXPECT_EQ(SheetNames(sheets_),
            (std::vector<std::wstring>{L"Grid (3)", L"Grid", L"Grid (2)", L"Dozer", L"Activities"}));
  IDispatchPtr copy = GetObject(sheets_, L"Item", {L"Grid (2)"});
  EXPECT_EQ(sheettest::Text(Get(GetObject(copy, L"PageSetup"), L"PrintArea")), L"$A$1:$K$30");
  EXPECT_EQ(sheettest::Text(Get(Range(copy, L"A1"), L"Value")), L"Grid report");
  EXPECT_EQ(sheettest::Text(Get(Range(copy, L"B2"), L"NumberFormat")), L"0.00");
  // Changing the copy leaves the sheet it came from as it was.
  Put(Range(copy, L"A1"), L"Value", L"copy only");
  // An empty text removes the print area, and only from the copy.
  Put(GetObject(copy, L"PageSetup"), L"PrintArea", L"");
  EXPECT_EQ(sheettest::Text(Get(Range(grid, L"A1"), L"Value")), L"Grid report");
  EXPECT_EQ(sheettest::Text(Get(GetObject(grid, L"PageSetup"), L"PrintArea")), L"$A$1:$K$30");
  EXPECT_EQ(sheettest::Text(Get(GetObject(copy, L"PageSetup"), L"PrintArea")), L"");
  // The sheet objects follow their sheets, wherever the copies put them.
  EXPECT_EQ(static_cast<int>(Get(grid, L"Index")), 2);
  // Sheets must list the same sheets, in the same order, as Worksheets.
  EXPECT_EQ(sheettest::Text(Get(GetObject(GetObject(book_, L"Sheets"), L"Item", {1}), L"Name")), L"Grid (3)");
}

// A report kept in a folder named in the user's language opens, and opened again is the same
// workbook.
TEST(SpreadsheetApplication, OpensAWorkbookWhosePathIsBeyondASCII)
{
  testsupport::TempFolder folder{"sheet-automation"};
  const std::filesystem::path dir = folder.Path() / "Baustelle S\u00fcd";
  std::filesystem::create_directories(dir);
  // The same wide path is used to save and to open, so the file is found only if both turn it back
  // into the same name on disk.
  const std::wstring path = sheettest::Wide(dir / "Stra\u00dfe.xls");
  Workbook book;
  auto sheet = std::make_shared<platform::sheet::Sheet>();
  sheet->name = L"Grid";
  book.sheets.push_back(sheet);
  std::wstring error;
  ASSERT_TRUE(platform::sheet::SaveWorkbook(book, path, &error)) << error;
  IDispatchPtr app;
  ASSERT_TRUE(SUCCEEDED(app.CreateInstance(platform::sheet::kApplicationProgId)));
  IDispatchPtr books = GetObject(app, L"Workbooks");
  IDispatchPtr first = Object(Call(books, L"Open", {path.c_str(), 0}));
  ASSERT_TRUE(first);
  // The second Open must recognise the path as that of the open workbook; the count below would
  // otherwise be 2.
  IDispatchPtr again = Object(Call(books, L"Open", {path.c_str(), 0}));
  EXPECT_TRUE(again);
  EXPECT_EQ(static_cast<int>(Get(books, L"Count")), 1);
  EXPECT_EQ(platform::com::CallMethod(app, L"Quit"), S_OK);
}

TEST(SpreadsheetApplication, StartsByItsProgIdAsALocalServer)
{
  // As reports start it: the class of the ProgID, created as a local server for its base
  // interface, then asked for its automation interface.
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(platform::sheet::kApplicationProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, platform::sheet::CLSID_SpreadsheetApplication);
  wchar_t* progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(clsid, &progId), S_OK);
  // Compared without case, because ProgIDs are not case-sensitive.
  EXPECT_TRUE(platform::com::EqualsNoCase(progId, platform::sheet::kApplicationProgId));
  // ProgIDFromCLSID allocates the string and leaves it to the caller to free with this function.
  CoTaskMemFree(progId);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IUnknown),
                             reinterpret_cast<void**>(&unknown)),
            S_OK);
  IDispatch* app = nullptr;
  // The query adds a reference for app, so the first pointer can be released while the application
  // lives on.
  ASSERT_EQ(unknown->QueryInterface(&app), S_OK);
  unknown->Release();
  _variant_t books, count;
  EXPECT_EQ(platform::com::GetProperty(app, L"Workbooks", &books), S_OK);
  EXPECT_EQ(platform::com::GetProperty(books.pdispVal, L"Count", &count), S_OK);
  EXPECT_EQ(static_cast<int>(count), 0);
  // Each start is an application of its own.
  IDispatchPtr other;
  ASSERT_TRUE(SUCCEEDED(other.CreateInstance(platform::sheet::kApplicationProgId)));
  // Compares the interface pointers: a second start must not hand back the application that is
  // already running.
  EXPECT_NE(other.GetInterfacePtr(), app);
  EXPECT_EQ(platform::com::CallMethod(app, L"Quit"), S_OK);
  // A raw pointer has to be released by hand, while other and the variants release theirs when
  // they go out of scope.
  app->Release();
}
