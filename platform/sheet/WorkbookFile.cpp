// The workbook file: an XML spreadsheet document.
//
//   <Workbook xmlns=NS xmlns:ss=NS>
//     <Styles><Style ss:ID="s21"><Alignment ss:Horizontal="Center"/><Font ss:Bold="1"/>
//       <Interior ss:Color="#RRGGBB" ss:Pattern="Solid"/><NumberFormat ss:Format="0.00"/></Style></Styles>
//     <Worksheet ss:Name="Grid">
//       <Names><NamedRange ss:Name="Print_Area" ss:RefersTo="=Grid!R1C1:R25C11"/></Names>
//       <Table><Row ss:Index="4"><Cell ss:Index="3" ss:StyleID="s21"><Data ss:Type="String">text</Data>
//       </Cell></Row></Table>
//     </Worksheet>
//   </Workbook>
//
// Rows and cells without ss:Index follow the one before; Data types are String, Number, DateTime
// ("YYYY-MM-DDThh:mm:ss.fff", see DateText), Boolean (0/1) and Error. Elements of other namespaces (document
// properties, sheet options) and style properties other than the four above are passed over on
// reading and not written.
#include "platform/sheet/Workbook.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/com/OleDate.h"
#include "platform/xml/MsXml.h"
#include "platform/xml/XmlStreamWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform::sheet {

// Converts between an XML spreadsheet document and the in-memory Workbook. Reading goes from
// ReadWorkbook, which checks the size and parses the file into a DOM, to a Reader that walks the
// tree downwards: styles, sheets, rows, cells. Writing goes from WorkbookXml, which first gathers
// the distinct cell formats and gives them ids, to the Write helpers that stream the elements out;
// SaveWorkbook puts the result on disk. The two directions mirror each other, so a change to how a
// value, colour, date or reference is spelled has to be made on both sides.
const wchar_t* const kSpreadsheetNamespace = L"urn:schemas-microsoft-com:office:spreadsheet";

namespace {

// Serves both directions: ReadStyles searches it by name and WriteStyle by constant. An alignment
// missing here would be refused on reading and written without its ss:Horizontal.
constexpr std::pair<Align, const wchar_t*> kAlignNames[] = {
    {Align::General, L"Automatic"},
    {Align::Left, L"Left"},
    {Align::Center, L"Center"},
    {Align::Right, L"Right"},
    {Align::Fill, L"Fill"},
    {Align::Justify, L"Justify"},
    {Align::CenterAcrossSelection, L"CenterAcrossSelection"},
    {Align::Distributed, L"Distributed"},
};

std::string Utf8(std::wstring_view text)
{
  return platform::com::Utf8FromWide(text);
}

// ---- reading ----------------------------------------------------------------------------------

std::wstring Text(const _bstr_t& b)
{
  return std::wstring(b.view());
}

// Compares the local name and the namespace rather than the prefix, so <ss:Cell> and a plain
// <Cell> under the default namespace both match, while a Cell of another namespace does not.
bool IsElement(IXMLDOMNode* node, const wchar_t* name)
{
  return node->GetnodeType() == NODE_ELEMENT && Text(node->GetbaseName()) == name &&
         Text(node->GetnamespaceURI()) == kSpreadsheetNamespace;
}

// Looks the attribute up by namespace, because a default xmlns does not apply to attributes:
// ss:Index is found, a bare Index is not. A missing attribute gives nullopt and an empty one an
// empty string, and callers tell the two apart.
std::optional<std::wstring> Attribute(IXMLDOMNode* node, const wchar_t* name)
{
  IXMLDOMNamedNodeMapPtr attributes = node->Getattributes();
  // Nodes that are not elements have no attribute map.
  if (!attributes)
    return std::nullopt;
  IXMLDOMNodePtr a = attributes->getQualifiedItem(name, kSpreadsheetNamespace);
  if (!a)
    return std::nullopt;
  return Text(a->Gettext());
}

// Accepts a whole decimal number from 1 to `max`. Zero, an empty string, signs, spaces and
// trailing characters are refused, and `value` is untouched on failure. Callers for which 0 is
// valid must handle it first, as ReadTable does for MergeAcross.
bool ParseUnsigned(const std::wstring& text, std::uint64_t max, std::uint64_t* value)
{
  const std::string s = Utf8(text);
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that is no digit, so the end check is what refuses
  // "12x"; a number too large for 64 bits arrives as an error in `ec`.
  if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > max)
    return false;
  *value = v;
  return true;
}

// Date values are the workbook calendar's serial days. From day 61 (1900-03-01) they are the
// automation dates of the same moment; below it the calendar counts one day more than automation
// dates do, as it holds a 1900-02-29 (day 60) that never was: day 1 is 1900-01-01, and times of
// day alone (below 1) fall on its day 0, 1899-12-31.
constexpr double kFirstTrueDay = 61;
constexpr double kFalseLeapDay = 60;

// Turns date text into a serial day by converting the date alone and adding the time as a fraction
// of a day. 1900-01-01T12:00:00 is automation day 2, becomes serial day 1, and gives 1.5.
bool ParseDateTime(const std::wstring& text, double* value)
{
  const std::string s = Utf8(text);
  int y, mo, d, h = 0, mi = 0, se = 0, ms = 0, used = 0;
  // %n stores how many characters were consumed and does not count towards the result, so 6 means
  // that all the numbers were read and `used` is set.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &se, &used) != 6)
    return false;
  std::size_t at = static_cast<std::size_t>(used);
  if (at < s.size() && s[at] == '.') {
    std::size_t digits = 0;
    // Keeps three digits of the fraction and skips the rest: ".1239" gives 123 ms.
    for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++digits)
      if (digits < 3)
        ms = ms * 10 + (s[at] - '0');
    // Pads a short fraction to milliseconds: ".5" leaves ms at 5 after one digit, and two rounds
    // make it 500.
    for (; digits < 3; ++digits)
      ms *= 10;
  }
  if (at != s.size() || y < 100 || y > 9999 || mo < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 ||
      se > 59)
    return false;
  const double fraction = ((h * 60.0 + mi) * 60.0 + se + ms / 1000.0) / 86400.0;
  // This day must be caught before the conversion below, since the system calendar has no
  // 1900-02-29. With a time of 12:00:00 it gives 60.5.
  if (y == 1900 && mo == 2 && d == 29) {
    *value = kFalseLeapDay + fraction;
    return true;
  }
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  DATE day = 0;
  // The calendar starts on 1899-12-31.
  if (!SystemTimeToVariantTime(&st, &day) || day < 1)
    return false;
  *value = (day < kFirstTrueDay ? day - 1 : day) + fraction;
  return IsWorkbookDate(*value);
}

// Parses exactly "#" and six hex digits and swaps the byte order. "#FF8000" is read as 0xFF8000
// and returned as 0x0080FF, that is 255 + 256 * 128 = 33023. ColourText does the reverse.
bool ParseColour(const std::wstring& text, std::uint32_t* colour)
{
  if (text.size() != 7 || text[0] != L'#')
    return false;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    // Characters beyond ASCII become 0 before the narrowing; otherwise U+0141 would be cut to 0x41
    // and pass for "A".
    const int digit = platform::com::HexDigit(static_cast<char>(text[i] < 128 ? text[i] : 0));
    if (digit < 0)
      return false;
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  // #RRGGBB to red + 256 green + 65536 blue.
  *colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return true;
}

// Holds what one pass over one document gathers. Styles, the cell count and the pending print
// areas build up and are not reset, so each document needs a fresh Reader. Its methods return
// false once something fails, with the reason already in the caller's string, and callers pass
// that straight up.
class Reader {
public:
  explicit Reader(std::wstring* error) : error_(error) {}

  bool Read(IXMLDOMNode* root, Workbook* book);

private:
  bool Fail(std::wstring text)
  {
    *error_ = std::move(text);
    return false;
  }
  bool ReadStyles(IXMLDOMNode* styles);
  bool ReadSheet(IXMLDOMNode* worksheet, Workbook* book);
  bool ReadNames(IXMLDOMNode* names, Workbook* book, Sheet* sheet);
  bool ReadTable(IXMLDOMNode* table, Sheet* sheet);
  bool ReadCell(IXMLDOMNode* cell, Sheet* sheet, std::uint32_t row, std::uint32_t column);
  bool ReadPrintArea(const std::wstring& refersTo, Workbook* book, Sheet* sheet);

  // Borrowed from the caller; it must outlive the Reader.
  std::wstring* error_;
  std::map<std::wstring, CellFormat> styles_;
  // Counts stored cells across all sheets, since kMaxCells bounds the workbook and not a single
  // sheet.
  std::size_t cells_ = 0;
  // Print areas of the workbook's own names, placed once every sheet is known.
  std::vector<std::wstring> bookPrintAreas_;
};

// Fills `book` as it goes, so after a failure the book may hold some of the sheets; ReadWorkbook
// clears it in that case.
bool Reader::Read(IXMLDOMNode* root, Workbook* book)
{
  if (!IsElement(root, L"Workbook"))
    return Fail(
        L"The document is not a spreadsheet workbook (no Workbook element of the spreadsheet namespace).");
  // Children are handled in document order. A Styles element has to come before the worksheets
  // that use it, because ReadCell looks styles up at once and refuses an unknown id.
  for (IXMLDOMNodePtr c = root->GetfirstChild(); c; c = c->GetnextSibling()) {
    if (IsElement(c, L"Styles") && !ReadStyles(c))
      return false;
    if (IsElement(c, L"Worksheet") && !ReadSheet(c, book))
      return false;
    if (IsElement(c, L"Names") && !ReadNames(c, book, nullptr))
      return false;
  }
  if (book->sheets.empty())
    return Fail(L"The workbook has no worksheet.");
  // These run after the sheets' own names, so a workbook-level print area replaces one that the
  // sheet gave itself.
  for (const std::wstring& refersTo : bookPrintAreas_)
    if (!ReadPrintArea(refersTo, book, nullptr))
      return false;
  return true;
}

bool Reader::ReadStyles(IXMLDOMNode* styles)
{
  for (IXMLDOMNodePtr s = styles->GetfirstChild(); s; s = s->GetnextSibling()) {
    if (!IsElement(s, L"Style"))
      continue;
    const auto id = Attribute(s, L"ID");
    if (!id || id->empty())
      return Fail(L"A style has no ss:ID.");
    // Cells refer to styles by id, so a repeated id would make their format ambiguous.
    if (styles_.count(*id))
      return Fail(L"Style \"" + *id + L"\" is defined twice.");
    if (styles_.size() >= kMaxStyles)
      return Fail(L"The workbook has more than " + std::to_wstring(kMaxStyles) + L" styles.");
    CellFormat f;
    for (IXMLDOMNodePtr p = s->GetfirstChild(); p; p = p->GetnextSibling()) {
      if (IsElement(p, L"Alignment")) {
        // No ss:Horizontal leaves the General alignment; a name outside kAlignNames fails the
        // whole read rather than being dropped.
        if (const auto h = Attribute(p, L"Horizontal")) {
          bool known = false;
          for (const auto& [align, name] : kAlignNames)
            if (*h == name) {
              f.align = align;
              known = true;
            }
          if (!known)
            return Fail(L"Style \"" + *id + L"\" has an unknown alignment \"" + *h + L"\".");
        }
      } else if (IsElement(p, L"Font")) {
        const auto bold = Attribute(p, L"Bold");
        f.bold = bold && *bold == L"1";
      } else if (IsElement(p, L"Interior")) {
        // An Interior without ss:Color means no fill, while a colour that cannot be parsed is an
        // error.
        const auto colour = Attribute(p, L"Color");
        std::uint32_t c = 0;
        if (colour && ParseColour(*colour, &c))
          f.interior = c;
        else if (colour)
          return Fail(L"Style \"" + *id + L"\" has a colour that is not #RRGGBB: \"" + *colour + L"\".");
      } else if (IsElement(p, L"NumberFormat")) {
        const auto format = Attribute(p, L"Format");
        // "General" is kept as the empty string, the form CellFormat uses for it. Stored
        // literally, it would make IsDefault false and turn plain cells into formatted ones.
        if (format && *format != L"General")
          f.numberFormat = *format;
        if (f.numberFormat.size() > 255)
          return Fail(L"Style \"" + *id + L"\" has a number format longer than 255 characters.");
      }
    }
    styles_[*id] = f;
  }
  return true;
}

bool Reader::ReadSheet(IXMLDOMNode* worksheet, Workbook* book)
{
  if (book->sheets.size() >= kMaxSheets)
    return Fail(L"The workbook has more than " + std::to_wstring(kMaxSheets) + L" sheets.");
  const auto name = Attribute(worksheet, L"Name");
  if (!name)
    return Fail(L"A worksheet has no ss:Name.");
  std::wstring why;
  // The book holds the sheets read so far, so this also catches a name that repeats an earlier
  // one.
  if (!CheckSheetName(*book, *name, nullptr, &why))
    return Fail(L"Worksheet \"" + *name + L"\": " + why);
  auto sheet = std::make_shared<Sheet>();
  sheet->name = *name;
  // The sheet joins the book before its children are read, because ReadPrintArea finds the sheet
  // by name through the book.
  book->sheets.push_back(sheet);
  bool tableSeen = false;
  for (IXMLDOMNodePtr c = worksheet->GetfirstChild(); c; c = c->GetnextSibling()) {
    if (IsElement(c, L"Names") && !ReadNames(c, book, sheet.get()))
      return false;
    if (IsElement(c, L"Table")) {
      // Each table counts its rows from the top again, so a second one could land on cells already
      // read.
      if (tableSeen)
        return Fail(L"Worksheet \"" + *name + L"\" has two tables.");
      tableSeen = true;
      if (!ReadTable(c, sheet.get()))
        return false;
    }
  }
  return true;
}

// Handles the names of a sheet, or of the workbook when `sheet` is null. A sheet's print area is
// resolved at once; a workbook's is queued, since the sheet it names may come later in the
// document. If several apply to one sheet, the last one placed wins.
bool Reader::ReadNames(IXMLDOMNode* names, Workbook* book, Sheet* sheet)
{
  for (IXMLDOMNodePtr n = names->GetfirstChild(); n; n = n->GetnextSibling()) {
    if (!IsElement(n, L"NamedRange"))
      continue;
    const auto name = Attribute(n, L"Name");
    const auto refersTo = Attribute(n, L"RefersTo");
    if (!name || !platform::com::EqualsNoCase(*name, L"Print_Area"))
      continue; // other names are not kept
    if (!refersTo)
      return Fail(L"The print area names no cells.");
    if (!sheet) {
      // Bounds the queue, which would otherwise grow with the file; the limit is one area for each
      // sheet a workbook may have.
      if (bookPrintAreas_.size() >= kMaxSheets)
        return Fail(L"The workbook names too many print areas.");
      bookPrintAreas_.push_back(*refersTo);
    } else if (!ReadPrintArea(*refersTo, book, sheet)) {
      return false;
    }
  }
  return true;
}

// "=Sheet!R1C1:R25C11" or "='Sheet name'!R1C1"; the sheet named must exist, and must be `sheet`
// when one is given (a sheet's own name).
bool Reader::ReadPrintArea(const std::wstring& refersTo, Workbook* book, Sheet* sheet)
{
  const auto bad = [&] {
    return Fail(L"The print area \"" + refersTo + L"\" is not a reference to one range of a sheet.");
  };
  std::size_t at = refersTo.starts_with(L"=") ? 1 : 0;
  std::wstring name;
  if (at < refersTo.size() && refersTo[at] == L'\'') {
    // Inside quotes a doubled apostrophe stands for one and a single one ends the name: 'Q''1'
    // gives Q'1. SheetReference writes this form.
    for (++at; at < refersTo.size(); ++at) {
      if (refersTo[at] == L'\'') {
        if (at + 1 < refersTo.size() && refersTo[at + 1] == L'\'') {
          name += L'\'';
          ++at;
          continue;
        }
        break;
      }
      name += refersTo[at];
    }
    // The text ran out before the closing apostrophe.
    if (at >= refersTo.size())
      return bad();
    ++at;
  } else {
    const std::size_t bang = refersTo.find(L'!', at);
    if (bang == std::wstring::npos)
      return bad();
    name = refersTo.substr(at, bang - at);
    at = bang;
  }
  if (at >= refersTo.size() || refersTo[at] != L'!')
    return bad();
  ++at;
  // The raw pointer stays valid after the temporary shared_ptr goes, because the book's own list
  // still holds the sheet.
  Sheet* target = book->Find(name).get();
  if (!target || (sheet && target != sheet))
    return Fail(L"The print area \"" + refersTo + L"\" names a sheet that is not its own.");
  // R1C1 or R1C1:R2C2.
  std::uint32_t values[4] = {0, 0, 0, 0};
  int parts = 0;
  // Each round reads one R and C pair, filling `values` in the order top, left, bottom, right.
  // "R1C1:R25C11" gives 1, 1, 25, 11.
  while (parts < 4) {
    for (const wchar_t letter : {L'R', L'C'}) {
      if (at >= refersTo.size() || std::towupper(refersTo[at]) != static_cast<wint_t>(letter))
        return bad();
      std::size_t end = ++at;
      // Takes at most eight digits, enough for the largest row. No digits at all gives an empty
      // string, which ParseUnsigned refuses, so relative forms such as "RC" or "R[1]C" fail.
      while (end < refersTo.size() && refersTo[end] >= L'0' && refersTo[end] <= L'9' && end - at < 8)
        ++end;
      std::uint64_t v = 0;
      if (!ParseUnsigned(refersTo.substr(at, end - at), letter == L'R' ? kMaxRow : kMaxColumn, &v))
        return bad();
      values[parts++] = static_cast<std::uint32_t>(v);
      at = end;
    }
    if (at == refersTo.size())
      break;
    // More text is allowed only after the first pair, and only as a colon that starts the second.
    if (parts != 2 || refersTo[at] != L':')
      return bad();
    ++at;
  }
  if (at != refersTo.size())
    return bad();
  // A single cell is both corners of its area.
  if (parts == 2) {
    values[2] = values[0];
    values[3] = values[1];
  }
  // The corners may come in either order: R25C11:R1C1 gives the same area as R1C1:R25C11, which
  // keeps top <= bottom and left <= right as Area::CellCount needs.
  target->printArea = Area{std::min(values[0], values[2]), std::min(values[1], values[3]),
                           std::max(values[0], values[2]), std::max(values[1], values[3])};
  return true;
}

bool Reader::ReadTable(IXMLDOMNode* table, Sheet* sheet)
{
  // Row 0 stands for "before the first row", so a first row without an index becomes row 1. With
  // an index of 4 on the first row and none on the second, they are rows 4 and 5.
  std::uint32_t row = 0;
  for (IXMLDOMNodePtr r = table->GetfirstChild(); r; r = r->GetnextSibling()) {
    if (!IsElement(r, L"Row"))
      continue;
    const std::wstring where = L"Worksheet \"" + sheet->name + L"\": ";
    if (const auto index = Attribute(r, L"Index")) {
      std::uint64_t v = 0;
      // Positions must rise strictly. This keeps two elements from claiming the same row, and the
      // column check below does the same for cells.
      if (!ParseUnsigned(*index, kMaxRow, &v) || v <= row)
        return Fail(where + L"row index \"" + *index + L"\" is not a row after row " + std::to_wstring(row) +
                    L".");
      row = static_cast<std::uint32_t>(v);
    } else if (++row > kMaxRow) {
      return Fail(where + L"more rows than a sheet has.");
    }
    std::uint32_t column = 0;
    for (IXMLDOMNodePtr c = r->GetfirstChild(); c; c = c->GetnextSibling()) {
      if (!IsElement(c, L"Cell"))
        continue;
      if (const auto index = Attribute(c, L"Index")) {
        std::uint64_t v = 0;
        if (!ParseUnsigned(*index, kMaxColumn, &v) || v <= column)
          return Fail(where + L"cell index \"" + *index + L"\" in row " + std::to_wstring(row) +
                      L" is not a column after column " + std::to_wstring(column) + L".");
        column = static_cast<std::uint32_t>(v);
      } else if (++column > kMaxColumn) {
        return Fail(where + L"row " + std::to_wstring(row) + L" has more cells than a sheet has columns.");
      }
      if (!ReadCell(c, sheet, row, column))
        return false;
      // A merged cell spans the columns after it too; merges themselves are not kept.
      if (const auto across = Attribute(c, L"MergeAcross")) {
        std::uint64_t v = 0;
        // "0" is let through before ParseUnsigned, which refuses it, and leaves v at 0. The sum is
        // 64-bit, so it cannot wrap.
        if (*across != L"0" && (!ParseUnsigned(*across, kMaxColumn, &v) || column + v > kMaxColumn))
          return Fail(where + L"cell " + ColumnName(column) + std::to_wstring(row) +
                      L" merges past the last column.");
        // A cell in column 3 with MergeAcross 2 covers columns 3 to 5, so the next cell without an
        // index is in column 6.
        column += static_cast<std::uint32_t>(v);
      }
    }
  }
  return true;
}

// Builds the cell locally and stores it only when style and value have both been accepted. The
// format is a copy of the style, so cells do not depend on the Reader's style table afterwards.
bool Reader::ReadCell(IXMLDOMNode* node, Sheet* sheet, std::uint32_t row, std::uint32_t column)
{
  const std::wstring where =
      L"Worksheet \"" + sheet->name + L"\", cell " + ColumnName(column) + std::to_wstring(row) + L": ";
  Cell cell;
  if (const auto style = Attribute(node, L"StyleID")) {
    const auto found = styles_.find(*style);
    if (found == styles_.end())
      return Fail(where + L"style \"" + *style + L"\" is not defined.");
    cell.format = found->second;
  }
  for (IXMLDOMNodePtr d = node->GetfirstChild(); d; d = d->GetnextSibling()) {
    if (!IsElement(d, L"Data"))
      continue;
    // An accepted Data element sets a kind other than Empty, even for an empty string, so this
    // test notices a second one.
    if (cell.value.kind != ValueKind::Empty)
      return Fail(where + L"two values.");
    const auto type = Attribute(d, L"Type");
    const std::wstring text = Text(d->Gettext());
    if (text.size() > kMaxTextLength)
      return Fail(where + L"a value longer than " + std::to_wstring(kMaxTextLength) + L" characters.");
    CellValue& v = cell.value;
    if (!type)
      return Fail(where + L"a value without ss:Type.");
    if (*type == L"String") {
      v.kind = ValueKind::Text;
      v.text = text;
    } else if (*type == L"Number") {
      v.kind = ValueKind::Number;
      if (!NumberFromText(text, &v.number))
        return Fail(where + L"\"" + text + L"\" is not a finite number.");
    } else if (*type == L"DateTime") {
      v.kind = ValueKind::Date;
      if (!ParseDateTime(text, &v.number))
        return Fail(where + L"\"" + text +
                    L"\" is not a date and time of the workbook calendar (1899-12-31 to 9999-12-31).");
    } else if (*type == L"Boolean") {
      v.kind = ValueKind::Boolean;
      if (text != L"0" && text != L"1")
        return Fail(where + L"\"" + text + L"\" is not a boolean (0 or 1).");
      v.number = text == L"1" ? 1 : 0;
    } else if (*type == L"Error") {
      v.kind = ValueKind::Error;
      v.text = text;
    } else {
      return Fail(where + L"unknown value type \"" + *type + L"\".");
    }
  }
  // A cell with neither value nor format is dropped and not counted. Sheet::cells therefore holds
  // just the cells that carry something, and a formatted blank cell is one of them.
  if (cell.value.kind == ValueKind::Empty && cell.format.IsDefault())
    return true;
  if (++cells_ > kMaxCells)
    return Fail(L"The workbook has more than " + std::to_wstring(kMaxCells) + L" cells.");
  sheet->cells[{row, column}] = std::move(cell);
  return true;
}

// ---- writing ----------------------------------------------------------------------------------

std::string NumberText(double v)
{
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// The reverse of ParseDateTime, to whole seconds. Day 60 is spelled by hand, days below it are
// moved up by one to become automation dates, and from day 61 the value is used as it is.
std::string DateText(double value)
{
  char buffer[96];
  // 60.5 gives 43200 seconds and so 1900-02-29T12:00:00.
  if (value >= kFalseLeapDay && value < kFirstTrueDay) {
    const long long seconds = std::llround((value - kFalseLeapDay) * 86400);
    // Rounding can reach the full day: 60.999999 gives 86400 seconds, which would print as hour
    // 24. Such a value moves on to midnight of 1900-03-01 instead.
    if (seconds < 86400) {
      std::snprintf(buffer, sizeof buffer, "1900-02-29T%02lld:%02lld:%02lld.000", seconds / 3600,
                    seconds / 60 % 60, seconds % 60);
      return buffer;
    }
    value = kFirstTrueDay;
  }
  SYSTEMTIME st{};
  // Serial day 59 becomes automation day 60, 1900-02-28, and 0.25 becomes 1.25, six o'clock on
  // 1899-12-31.
  if (!VariantTimeToSystemTime(value < kFalseLeapDay ? value + 1 : value, &st))
    return "1899-12-31T00:00:00.000";
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.000", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
  return buffer;
}

std::string ColourText(std::uint32_t colour)
{
  // Seven characters and the terminator; the masks keep each part to two digits.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF,
                colour >> 16 & 0xFF);
  return buffer;
}

// The sheet part of a reference: quoted unless it is a plain word.
std::wstring SheetReference(const std::wstring& name)
{
  // A name that starts with a digit is quoted as well, so 2024 becomes '2024'.
  bool plain = !name.empty() && !(name[0] >= L'0' && name[0] <= L'9');
  for (wchar_t c : name)
    plain = plain &&
            ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_');
  if (plain)
    return name;
  std::wstring quoted = L"'";
  // Apostrophes within the name are doubled, which ReadPrintArea undoes.
  for (wchar_t c : name) {
    quoted += c;
    if (c == L'\'')
      quoted += c;
  }
  return quoted + L"'";
}

// Writes just the properties that differ from a default CellFormat. The reader starts each style
// from that default, so the ones left out come back unchanged.
void WriteStyle(platform::xml::XmlStreamWriter& w, const CellFormat& f, const std::string& id)
{
  w.StartElement("Style");
  w.Attribute("ss:ID", id);
  if (f.align != Align::General) {
    w.StartElement("Alignment");
    for (const auto& [align, name] : kAlignNames)
      if (align == f.align)
        w.Attribute("ss:Horizontal", Utf8(name));
    w.EndElement();
  }
  if (f.bold) {
    w.StartElement("Font");
    w.Attribute("ss:Bold", "1");
    w.EndElement();
  }
  if (f.interior) {
    w.StartElement("Interior");
    w.Attribute("ss:Color", ColourText(*f.interior));
    w.Attribute("ss:Pattern", "Solid");
    w.EndElement();
  }
  if (!f.numberFormat.empty()) {
    w.StartElement("NumberFormat");
    w.Attribute("ss:Format", Utf8(f.numberFormat));
    w.EndElement();
  }
  w.EndElement();
}

void WriteValue(platform::xml::XmlStreamWriter& w, const CellValue& v)
{
  // Indexed by ValueKind, so the order must follow the enum. The empty first entry fills the place
  // of Empty, which WriteSheet does not pass here.
  static const char* const kTypes[] = {"", "String", "Number", "DateTime", "Boolean", "Error"};
  w.StartElement("Data");
  w.Attribute("ss:Type", kTypes[static_cast<int>(v.kind)]);
  switch (v.kind) {
  case ValueKind::Text:
  case ValueKind::Error:
    w.Text(Utf8(v.text));
    break;
  case ValueKind::Number:
    w.Text(NumberText(v.number));
    break;
  case ValueKind::Date:
    w.Text(DateText(v.number));
    break;
  case ValueKind::Boolean:
    w.Text(v.number != 0 ? "1" : "0");
    break;
  case ValueKind::Empty:
    break;
  }
  w.EndElement();
}

// Relies on the cells being sorted by row and then column: one pass can open and close the rows,
// and the positions rise as ReadTable demands. `ids` must hold each non-default format of the
// sheet, or the lookup throws.
void WriteSheet(platform::xml::XmlStreamWriter& w, const Sheet& sheet,
                const std::map<CellFormat, std::string>& ids)
{
  w.StartElement("Worksheet");
  w.Attribute("ss:Name", Utf8(sheet.name));
  if (sheet.printArea) {
    const Area& a = *sheet.printArea;
    std::wstring refersTo =
        L"=" + SheetReference(sheet.name) + L"!R" + std::to_wstring(a.top) + L"C" + std::to_wstring(a.left);
    // One cell is written as R1C1 alone, which the reader expands to both corners.
    if (a.bottom != a.top || a.right != a.left)
      refersTo += L":R" + std::to_wstring(a.bottom) + L"C" + std::to_wstring(a.right);
    w.StartElement("Names");
    w.StartElement("NamedRange");
    w.Attribute("ss:Name", "Print_Area");
    w.Attribute("ss:RefersTo", Utf8(refersTo));
    w.EndElement();
    w.EndElement();
  }
  w.StartElement("Table");
  // The extent is found in a pass of its own because it goes into attributes of Table, ahead of
  // the first row. The last key gives the last row, but the widest column may be in any row.
  std::uint32_t rows = 0, columns = 0;
  for (const auto& [at, cell] : sheet.cells) {
    rows = std::max(rows, at.first);
    columns = std::max(columns, at.second);
  }
  if (!sheet.cells.empty()) {
    w.Attribute("ss:ExpandedColumnCount", std::to_string(columns));
    w.Attribute("ss:ExpandedRowCount", std::to_string(rows));
  }
  // Row 0 means that no Row element is open yet; the closing tests here and after the loop depend
  // on it.
  std::uint32_t row = 0, column = 0;
  for (const auto& [at, cell] : sheet.cells) {
    if (at.first != row) {
      if (row != 0)
        w.EndElement();
      w.StartElement("Row");
      // The index is written only where a gap precedes the row. Cells in rows 4 and 5 give
      // ss:Index="4" on the first and none on the second, matching how ReadTable counts.
      if (at.first != row + 1)
        w.Attribute("ss:Index", std::to_string(at.first));
      row = at.first;
      // Cell positions start afresh in each row.
      column = 0;
    }
    w.StartElement("Cell");
    if (at.second != column + 1)
      w.Attribute("ss:Index", std::to_string(at.second));
    column = at.second;
    if (!cell.format.IsDefault())
      w.Attribute("ss:StyleID", ids.at(cell.format));
    if (cell.value.kind != ValueKind::Empty)
      WriteValue(w, cell.value);
    w.EndElement();
  }
  if (row != 0)
    w.EndElement();
  w.EndElement(); // Table
  w.EndElement(); // Worksheet
}

} // namespace

// Days below 61 need no conversion to be valid. From there the system routine decides, which sets
// the upper end at 9999-12-31. Testing for finite first keeps NaN and infinity away from it.
bool IsWorkbookDate(double value)
{
  SYSTEMTIME st{};
  return std::isfinite(value) && value >= 0 &&
         (value < kFirstTrueDay || VariantTimeToSystemTime(value, &st) != FALSE);
}

// `book` is emptied at the start and again when reading its content fails, so a caller does not
// see half a workbook.
bool ReadWorkbook(const std::wstring& path, Workbook* book, std::wstring* error)
{
  *book = Workbook{};
  const std::string mapped = platform::MapPath(path);
  std::error_code ec;
  // The size is checked before parsing, because the DOM holds the whole document in memory. The
  // error_code overload reports a missing file without throwing.
  const std::uintmax_t size = std::filesystem::file_size(mapped, ec);
  if (ec) {
    *error = L"'" + path + L"' could not be found.";
    return false;
  }
  if (size > kMaxFileBytes) {
    *error = L"'" + path + L"' is larger than a workbook may be (" + std::to_wstring(kMaxFileBytes >> 20) +
             L" MB).";
    return false;
  }
  // The generated COM wrappers throw _com_error for failed calls; the handler below turns that
  // into the usual false with a reason.
  try {
    MSXML2::IXMLDOMDocumentPtr doc;
    if (FAILED(doc.CreateInstance(MSXML2::CLSID_DOMDocument60))) {
      *error = L"The XML reader is not available.";
      return false;
    }
    // Loading synchronously means the document is complete, or has failed, when load returns.
    doc->Putasync(VARIANT_FALSE);
    // Cell texts keep their spaces.
    doc->PutpreserveWhiteSpace(VARIANT_TRUE);
    if (doc->load(_variant_t(path.c_str())) != VARIANT_TRUE) {
      MSXML2::IXMLDOMParseErrorPtr e = doc->GetparseError();
      *error = L"'" + path + L"' is not a well-formed XML document (line " + std::to_wstring(e->Getline()) +
               L", column " + std::to_wstring(e->Getlinepos()) + L"): " + Text(e->Getreason());
      return false;
    }
    IXMLDOMElementPtr root = doc->GetdocumentElement();
    Reader reader(error);
    // When Read fails it has already set the reason; only the missing root needs one here.
    if (!root || !reader.Read(root, book)) {
      if (!root)
        *error = L"The document is empty.";
      *book = Workbook{};
      return false;
    }
    return true;
  } catch (const _com_error& e) {
    *error = L"'" + path + L"' could not be read: " + std::wstring(e.ErrorMessage());
    *book = Workbook{};
    return false;
  }
}

// Works in two passes: the styles come before the sheets in the document, so the distinct formats
// must be known before the first cell is written. The book's sheet pointers must not be null.
std::string WorkbookXml(const Workbook& book)
{
  std::map<CellFormat, std::string> ids;
  for (const auto& sheet : book.sheets)
    for (const auto& [at, cell] : sheet->cells)
      if (!cell.format.IsDefault() && !ids.count(cell.format))
        ids.emplace(cell.format, std::string());
  int next = 21;
  // Numbered after collecting, in the order of the map, so the ids depend on which formats occur
  // and not on where. Two formats become s21 and s22.
  for (auto& [format, id] : ids) {
    id = 's';
    id += std::to_string(next++);
  }

  platform::xml::XmlStreamWriter::Format format;
  format.newline = "\n";
  format.indentUnit = " ";
  platform::xml::XmlStreamWriter w(format);
  w.StartElement("Workbook");
  w.Attribute("xmlns", Utf8(kSpreadsheetNamespace));
  w.Attribute("xmlns:ss", Utf8(kSpreadsheetNamespace));
  w.StartElement("Styles");
  // Written even when no cell is formatted. Cells of the default format carry no ss:StyleID and so
  // do not refer to it by id.
  w.StartElement("Style");
  w.Attribute("ss:ID", "Default");
  w.Attribute("ss:Name", "Normal");
  w.EndElement();
  for (const auto& [f, id] : ids)
    WriteStyle(w, f, id);
  w.EndElement();
  for (const auto& sheet : book.sheets)
    WriteSheet(w, *sheet, ids);
  w.EndElement();
  return w.Take();
}

bool SaveWorkbook(const Workbook& book, const std::wstring& path, std::wstring* error)
{
  // The whole document is built in memory before the disk is touched.
  const std::string bytes = WorkbookXml(book);
  if (!platform::WriteFileAtomically(path, bytes)) {
    *error = L"The workbook could not be saved as '" + path + L"' (error " + std::to_wstring(GetLastError()) +
             L").";
    return false;
  }
  return true;
}

} // namespace platform::sheet
