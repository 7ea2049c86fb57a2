/*
 * Converts between text and the model's columns, areas and numbers, and applies the rules for
 * sheet names. The functions keep no state: they work on their arguments and report bad input by a
 * false, zero, null or -1 result. ParseAddress builds on ParseCell, which builds on ColumnNumber,
 * while CheckSheetName and CopyName both rely on Workbook::Find, so names that differ just in case
 * count as equal.
 */
#include "platform/sheet/Workbook.h"

#include "platform/com/Bstr.h"

#include <charconv>
#include <cmath>
#include <cwctype>

namespace platform::sheet {

bool AlignFromConstant(std::int32_t constant, Align* align)
{
  // There is no default case, so an unlisted value falls out of the switch and `align` is left
  // unchanged.
  switch (static_cast<Align>(constant)) {
  case Align::General:
  case Align::Left:
  case Align::Center:
  case Align::Right:
  case Align::Fill:
  case Align::Justify:
  case Align::CenterAcrossSelection:
  case Align::Distributed:
    *align = static_cast<Align>(constant);
    return true;
  }
  return false;
}

int Workbook::IndexOf(const Sheet* sheet) const
{
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i].get() == sheet)
      return static_cast<int>(i);
  // Callers that use the result as a position must make sure the sheet is still in the book.
  return -1;
}

std::shared_ptr<Sheet> Workbook::Find(std::wstring_view name) const
{
  for (const auto& s : sheets)
    if (platform::com::EqualsNoCase(s->name, name))
      return s;
  return nullptr;
}

std::size_t Workbook::CellCount() const
{
  std::size_t n = 0;
  for (const auto& s : sheets)
    n += s->cells.size();
  return n;
}

std::wstring ColumnName(std::uint32_t column)
{
  std::wstring letters;
  while (column > 0) {
    // Letters count from A = 1 with no zero digit, hence the minus one in both steps. Column 52
    // gives 51 % 26 = 25, a Z, then 51 / 26 = 1, an A: "AZ".
    const std::uint32_t digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<wchar_t>(L'A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

std::uint32_t ColumnNumber(std::wstring_view letters)
{
  // Three letters reach at most 18278, so the sum below cannot overflow.
  if (letters.empty() || letters.size() > 3)
    return 0;
  std::uint32_t n = 0;
  for (wchar_t c : letters) {
    const wchar_t u = static_cast<wchar_t>(std::towupper(c));
    if (u < L'A' || u > L'Z')
      return 0;
    // "AZ" gives 1, then 1 * 26 + 26 = 52.
    n = n * 26 + static_cast<std::uint32_t>(u - L'A' + 1);
  }
  return n <= kMaxColumn ? n : 0;
}

namespace {

// One cell reference at `text[*at]`: optional '$', letters, optional '$', digits.
bool ParseCell(std::wstring_view text, std::size_t* at, std::uint32_t* row, std::uint32_t* column)
{
  std::size_t i = *at;
  if (i < text.size() && text[i] == L'$')
    ++i;
  const std::size_t lettersStart = i;
  // The test against 128 keeps out the accented and other letters that iswalpha may accept.
  while (i < text.size() && std::iswalpha(text[i]) && text[i] < 128)
    ++i;
  *column = ColumnNumber(text.substr(lettersStart, i - lettersStart));
  if (*column == 0)
    return false;
  if (i < text.size() && text[i] == L'$')
    ++i;
  const std::size_t digitsStart = i;
  std::uint64_t r = 0;
  // Stopping after eight digits bounds the number; a ninth digit stays unread and makes
  // ParseAddress refuse the text.
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && i - digitsStart < 8)
    r = r * 10 + static_cast<std::uint64_t>(text[i++] - L'0');
  if (i == digitsStart || r < 1 || r > kMaxRow)
    return false;
  *row = static_cast<std::uint32_t>(r);
  *at = i;
  return true;
}

} // namespace

bool ParseAddress(std::wstring_view text, std::vector<Area>* areas)
{
  // A failure later on can leave the areas read so far in the list, so callers must test the
  // result before using it.
  areas->clear();
  std::size_t at = 0;
  while (true) {
    Area a;
    if (!ParseCell(text, &at, &a.top, &a.left))
      return false;
    a.bottom = a.top;
    a.right = a.left;
    if (at < text.size() && text[at] == L':') {
      ++at;
      std::uint32_t row = 0, column = 0;
      if (!ParseCell(text, &at, &row, &column))
        return false;
      // Corners may come in any order: "B3:A1" becomes rows 1 to 3 and columns 1 to 2, so top <=
      // bottom and left <= right hold for every area.
      a.top = std::min(a.top, row);
      a.bottom = std::max(a.bottom, row);
      a.left = std::min(a.left, column);
      a.right = std::max(a.right, column);
    }
    areas->push_back(a);
    if (at == text.size())
      return true;
    if (text[at] != L',' || areas->size() >= 256)
      return false;
    // After a trailing comma the next ParseCell finds no letters, so "A1," is refused.
    ++at;
  }
}

bool NumberFromText(std::wstring_view text, double* value)
{
  const std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos)
    return false;
  text = text.substr(first, text.find_last_not_of(L' ') - first + 1);
  const std::string s = platform::com::Utf8FromWide(text);
  const char* begin = s.data();
  const char* stop = s.data() + s.size();
  // from_chars does not take a leading plus, so it is skipped here. In "+-5" it is kept, so that
  // the text fails instead of reading as -5.
  if (begin != stop && *begin == '+' && (stop - begin < 2 || begin[1] != '-'))
    ++begin;
  double v = 0;
  auto [end, ec] = std::from_chars(begin, stop, v);
  // Text with anything left over, such as "12 kg", is no number, and neither are "inf" and "nan",
  // which from_chars itself accepts.
  if (ec != std::errc() || end != stop || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

std::wstring AreaAddress(const Area& area, bool absolute)
{
  const wchar_t* d = absolute ? L"$" : L"";
  auto cell = [d](std::uint32_t row, std::uint32_t column) {
    return d + ColumnName(column) + d + std::to_wstring(row);
  };
  std::wstring text = cell(area.top, area.left);
  if (area.bottom != area.top || area.right != area.left)
    text += L":" + cell(area.bottom, area.right);
  return text;
}

bool CheckSheetName(const Workbook& book, std::wstring_view name, const Sheet* self, std::wstring* why)
{
  if (name.empty() || name.size() > kMaxSheetName) {
    *why = L"A sheet name must have 1 to 31 characters.";
    return false;
  }
  if (name.find_first_of(L":\\/?*[]") != std::wstring_view::npos) {
    *why = L"A sheet name cannot contain any of : \\ / ? * [ ].";
    return false;
  }
  // front and back need a non-empty name, which the first check has ensured.
  if (name.front() == L'\'' || name.back() == L'\'') {
    *why = L"A sheet name cannot start or end with an apostrophe.";
    return false;
  }
  if (platform::com::EqualsNoCase(name, L"History")) {
    *why = L"\"History\" is a reserved sheet name.";
    return false;
  }
  for (wchar_t c : name)
    if (c < 0x20) {
      *why = L"A sheet name cannot contain control characters.";
      return false;
    }
  const auto other = book.Find(name);
  if (other && other.get() != self) {
    *why = L"That name is already taken by another sheet.";
    return false;
  }
  return true;
}

std::wstring CopyName(const Workbook& book, const std::wstring& name)
{
  // A copy of "Dozer (2)" is "Dozer (3)": the number counts on from the base name.
  std::wstring base = name;
  const std::size_t open = name.rfind(L" (");
  // The brackets must hold digits and nothing else, at least one of them: "Dozer (2)" is cut to
  // "Dozer", while "Total (net)" and "Dozer ()" are kept whole.
  if (open != std::wstring::npos && name.size() > open + 3 && name.back() == L')' &&
      name.find_first_not_of(L"0123456789", open + 2) == name.size() - 1)
    base = name.substr(0, open);
  // Takes the first free number from 2 up, so a gap is filled: with "Dozer" and "Dozer (3)"
  // present, the copy is "Dozer (2)".
  for (std::size_t n = 2;; ++n) {
    const std::wstring suffix = L" (" + std::to_wstring(n) + L")";
    // The base is shortened, not the number: a 31-character name keeps 27 characters before "
    // (2)". The min keeps the unsigned subtraction from wrapping.
    std::wstring candidate = base.substr(0, kMaxSheetName - std::min(kMaxSheetName, suffix.size())) + suffix;
    if (!book.Find(candidate))
      return candidate;
  }
}

} // namespace platform::sheet
