// The workbook the spreadsheet automation stand-in fills: sheets of cells with their values and
// formats, each sheet's print area, and the rules the spreadsheet program applies to sheet names
// and cell addresses. `ReadWorkbook` and `SaveWorkbook` keep it as an XML spreadsheet file.
//
// Rows and columns count from 1, as the program counts them; column 1 is "A".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

constexpr std::uint32_t kMaxRow = 1048576;
constexpr std::uint32_t kMaxColumn = 16384;
// Bounds of what a workbook holds, generous for real reports: a file past them is refused.
constexpr std::size_t kMaxSheets = 1000;
constexpr std::size_t kMaxCells = 2000000; // over the whole workbook
constexpr std::size_t kMaxStyles = 10000;
constexpr std::size_t kMaxTextLength = 32767; // characters of one cell's text
constexpr std::size_t kMaxSheetName = 31;
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Horizontal alignment constants of the automation interface.
enum class Align : std::int32_t {
  General = 1,
  Left = -4131,
  Center = -4108,
  Right = -4152,
  Fill = 5,
  Justify = -4130,
  CenterAcrossSelection = 7,
  Distributed = -4117,
};
// The alignment of an automation constant; false for a value that is none.
bool AlignFromConstant(std::int32_t constant, Align* align);

struct CellFormat {
  std::wstring numberFormat; // empty: "General"
  Align align = Align::General;
  bool bold = false;
  // Fill colour as the automation interface gives colours (red + 256 green + 65536 blue);
  // none for no fill.
  std::optional<std::uint32_t> interior;

  bool IsDefault() const { return *this == CellFormat{}; }
  bool operator==(const CellFormat&) const = default;
  auto operator<=>(const CellFormat&) const = default;
};

enum class ValueKind { Empty, Text, Number, Date, Boolean, Error };

struct CellValue {
  ValueKind kind = ValueKind::Empty;
  std::wstring text; // Text and Error
  double number = 0; // Number, Date (see IsWorkbookDate), Boolean (0 or 1)

  bool operator==(const CellValue&) const = default;
};

struct Cell {
  CellValue value;
  CellFormat format;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells, corners included.
struct Area {
  std::uint32_t top = 1, left = 1, bottom = 1, right = 1;
  std::uint64_t CellCount() const { return std::uint64_t(bottom - top + 1) * (right - left + 1); }
  bool operator==(const Area&) const = default;
};

struct Sheet {
  std::wstring name;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> cells; // (row, column)
  std::optional<Area> printArea;
  // Set when the sheet leaves its workbook, so that objects still naming it fail.
  bool deleted = false;
};

struct Workbook {
  std::vector<std::shared_ptr<Sheet>> sheets;

  // 0-based position of a sheet, or -1.
  int IndexOf(const Sheet* sheet) const;
  // The sheet of that name (case-blind), or null.
  std::shared_ptr<Sheet> Find(std::wstring_view name) const;
  std::size_t CellCount() const;
};

// Column letters of a column ("A", "Z", "AA", ... "XFD"), and back (0 when not a column).
std::wstring ColumnName(std::uint32_t column);
std::uint32_t ColumnNumber(std::wstring_view letters);

// Reads a cell reference ("C5", "$C$5", lower case too) or a rectangle ("C11:F12"), or a list of
// them joined by commas ("C5,C6,F5"). False for anything else or a cell beyond the sheet.
bool ParseAddress(std::wstring_view text, std::vector<Area>* areas);
// A number written as text ("12.5", "-3", "1e5"; spaces around it allowed), as the program takes
// text that reads as a number: finite values only.
bool NumberFromText(std::wstring_view text, double* value);

// Whether a date value can be kept: the workbook calendar counts days from 1899-12-31 (day 0,
// where times of day alone fall) to 9999-12-31, and from 1900-03-01 (day 61) on its days are the
// automation dates of the same day. Negative dates have no place in it.
bool IsWorkbookDate(double value);

// "$A$1" or "$A$1:$K$25" (absolute), "A1:K25" when `absolute` is false.
std::wstring AreaAddress(const Area& area, bool absolute = true);

// Whether `name` may name a sheet of `book` (beside `self`, which keeps its own name): 1 to 31
// characters, none of : \ / ? * [ ], not starting or ending with an apostrophe, not the reserved
// "History", and no other sheet of that name (case-blind). False with the reason otherwise.
bool CheckSheetName(const Workbook& book, std::wstring_view name, const Sheet* self, std::wstring* why);
// The name the program gives a copy of sheet `name`: "name (2)", or (3), ... the first that is
// free, the base shortened so the whole stays within 31 characters.
std::wstring CopyName(const Workbook& book, const std::wstring& name);

// Reads an XML spreadsheet file (path as the system's code spells it). False, with the reason in
// `error`, for a missing, oversized or malformed file or one past the bounds above.
bool ReadWorkbook(const std::wstring& path, Workbook* book, std::wstring* error);
// Writes the workbook through the atomic file routine (an earlier file stays whole when the save
// fails). False with the reason in `error`.
bool SaveWorkbook(const Workbook& book, const std::wstring& path, std::wstring* error);
// The file's bytes.
std::string WorkbookXml(const Workbook& book);

// The XML namespace of spreadsheet files in this format.
extern const wchar_t* const kSpreadsheetNamespace;

} // namespace platform::sheet
