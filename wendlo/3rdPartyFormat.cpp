/*
 * Converts survey point lines between text and coordinates by a user-defined column layout, and
 * loads and stores that layout as a small binary FD3 file. A format is three entry lists (line
 * columns, import rules, export rules), each entry a kind plus a raw payload whose length the kind
 * fixes. Read fills the lists from disk or recognises one of two built-in CAD names, and ToBytes
 * lays them out again for Write. ParseNEZLine and FormatNEZLine both walk the column list in
 * order, so their quoting and padding rules have to stay in step. Both use m_units, which Read
 * clears through Reset, so units have to be set after a format is loaded.
 */
#include "wendlo/3rdPartyFormat.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>

namespace {

constexpr char kSignature[] = "Halvex FD3";
// 98 bytes of fixed fields plus 20 directory entries of 14 bytes: 98 + 280 = 378. The first data
// block starts here.
constexpr std::size_t kHeaderSize = 378;
// Directory entries and list records share one shape: kind (2 bytes), size (4), data offset (4),
// offset of the first or next record (4).
constexpr std::size_t kEntrySize = 14;
constexpr int kEntries = 20;
// The name field runs from offset 30 to 96 (33 units of 2 bytes), right up to the directory count.
constexpr std::uint16_t kNameUnits = 33;
// Ends a record chain, and stands in the directory for an empty list.
constexpr std::uint32_t kNoRecord = 0xFFFFFFFE;
// FD3 files are a few kilobytes; anything far beyond is refused unread.
constexpr std::uint64_t kMaxFileSize = 16u << 20;
constexpr const wchar_t* kDwg = L"Autocad DWG";
constexpr const wchar_t* kDxf = L"Autocad DXF";

// Stores the low byte first whatever the host's byte order. The caller must have sized the string
// to hold both bytes.
void Put16(std::string& out, std::size_t at, std::uint16_t v)
{
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Inverse of Put16 and Put32 for 2 or 4 bytes. It does no bounds check, so callers compare offsets
// with the file size first. The cast to unsigned char keeps bytes above 0x7F from sign-extending
// into the higher bits.
std::uint32_t Get(const std::string& in, std::size_t at, int bytes)
{
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= std::uint32_t(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])) << (8 * i);
  return v;
}

// Kinds that are put in quotes when the column delimiter is a space. The parser and the formatter
// both ask here, so a kind added for one is added for the other.
bool IsTextLike(WORD kind)
{
  return kind == party3_ItemName || kind == party3_ItemDescription || kind == party3_ItemLayer ||
         kind == party3_ItemText || kind == party3_ItemDateTime;
}

// Kinds whose last column may hold spaces.
bool MayHoldSpaces(WORD kind)
{
  return kind == party3_ItemDescription || kind == party3_ItemLayer || kind == party3_ItemText ||
         (kind >= party3_ItemAttribute1 && kind <= party3_ItemAttribute4) || kind == party3_ItemAttribute5 ||
         kind == party3_ItemAttribute6;
}

// Maps an attribute kind to its slot, 0 to 5, in the attribute arrays, or -1 for other kinds,
// which callers must test before indexing.
int AttributeIndex(WORD kind)
{
  switch (kind) {
  case party3_ItemAttribute1:
    return 0;
  case party3_ItemAttribute2:
    return 1;
  case party3_ItemAttribute3:
    return 2;
  case party3_ItemAttribute4:
    return 3;
  case party3_ItemAttribute5:
    return 4;
  case party3_ItemAttribute6:
    return 5;
  default:
    return -1;
  }
}

CString FromAnsiText(const std::string& text, int limit)
{
  const std::wstring wide = platform::FromAnsi(text.data(), text.size());
  return CString(wide.substr(0, static_cast<std::size_t>(limit)).c_str());
}

std::string ToAnsiText(const wchar_t* text, std::size_t limit)
{
  if (!text)
    return {};
  const std::size_t length = std::min(std::wcslen(text), limit);
  return platform::ToAnsi(text, length);
}

bool ReadWholeFile(const wchar_t* path, std::string& bytes)
{
  // Opening at the end lets tellg give the size before anything is allocated. The size is -1 when
  // the position can't be had, hence the sign test before the unsigned comparison.
  std::ifstream in(platform::MapPath(path), std::ios::binary | std::ios::ate);
  if (!in)
    return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileSize)
    return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  return static_cast<bool>(in.read(bytes.data(), size));
}

std::string Printf(const char* format, int precision, double value)
{
  // Large enough for any finite double: 309 digits, a sign, a point and the 20 decimals that
  // FormatNEZLine allows come to 331 characters.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

} // namespace

// Copies out the name stored in a format, or the standard spelling of a built-in one whatever the
// case of the path. The buffer must hold 33 characters, 32 plus the terminator. On failure it
// returns 0 and leaves the buffer untouched.
int party3_GetInternalName(const wchar_t* path, wchar_t* name)
{
  if (!path || !name)
    return 0;
  for (const wchar_t* builtIn : {kDwg, kDxf})
    if (CString(path).CompareNoCase(builtIn) == 0) {
      std::wcscpy(name, builtIn);
      return 1;
    }
  C3rdPartyFormat format;
  party3_Error error = party3_NoError;
  if (!format.Read(path, &error))
    return 0;
  const CString& formatName = format.Name();
  const int length = std::min(formatName.GetLength(), 32);
  std::wmemcpy(name, formatName.GetString(), static_cast<std::size_t>(length));
  name[length] = 0;
  return 1;
}

C3rdPartyFormat::C3rdPartyFormat(const CString& path)
{
  Reset();
  if (!path.IsEmpty()) {
    party3_Error error = party3_NoError;
    // ReadFd3 appends entries as it goes, so a file refused halfway leaves some behind; the second
    // Reset drops them.
    if (!Read(path.GetString(), &error))
      Reset();
  }
}

C3rdPartyFormat::~C3rdPartyFormat()
{
  AbortConversion();
  Reset();
}

void C3rdPartyFormat::Reset()
{
  // Read gives 0 and 1 to the built-in DWG and DXF formats; 2 stands for the rest, including
  // formats loaded from a file.
  m_kind = 2;
  m_importable = m_exportable = 0;
  m_items.clear();
  m_import.clear();
  m_export.clear();
  m_units = nullptr;
}

void C3rdPartyFormat::SetExtension(const CString& extension)
{
  // Clearing first keeps a shorter extension from inheriting a tail: setting "A" after "DWG" must
  // not give "AWG".
  std::fill(std::begin(m_extension), std::end(m_extension), 0);
  for (int i = 0; i < 3 && i < extension.GetLength(); ++i)
    m_extension[i] = extension[i];
}

// Bytes of payload for a kind; unknown kinds get 0. This is the length used in memory and when
// stepping through a file, so changing a number makes existing files read differently.
int C3rdPartyFormat::PayloadSize(WORD kind)
{
  switch (kind) {
  case 1:
  case 20:
  case 21:
  case 23:
  case 30:
  case 40:
    return 4;
  case 8:
    return 46;
  case 22:
    return 33;
  case 31:
    return 8;
  case 32:
  case 33:
    return 1000;
  default:
    // The 13 bytes of a plain column are width at 0, justification at 4, delimiter at 8 and
    // precision at 9. The 46-byte kind leaves 33 more after them.
    return kind >= 2 && kind <= 19 ? 13 : 0;
  }
}

// Builds an entry whose payload always has the length for its kind. A null payload gives zeros;
// any other pointer must have at least PayloadSize(kind) bytes behind it.
C3rdPartyFormat::Entry C3rdPartyFormat::MakeEntry(WORD kind, const void* payload)
{
  Entry e;
  e.kind = kind;
  e.payload.assign(static_cast<std::size_t>(PayloadSize(kind)), 0);
  if (payload && !e.payload.empty())
    std::memcpy(e.payload.data(), payload, e.payload.size());
  return e;
}

int C3rdPartyFormat::AddNEZLineItem(WORD kind, const void* payload)
{
  m_items.push_back(MakeEntry(kind, payload));
  return 1;
}

int C3rdPartyFormat::AddImportRule(WORD kind, const void* payload)
{
  m_import.push_back(MakeEntry(kind, payload));
  return 1;
}

int C3rdPartyFormat::AddExportRule(WORD kind, const void* payload)
{
  m_export.push_back(MakeEntry(kind, payload));
  return 1;
}

int C3rdPartyFormat::SetNthNEZLineItemType(int n, WORD kind)
{
  if (n < 0 || n >= NumberOfNEZLineItems())
    return 0;
  // The new entry starts with a zeroed payload, so the column's width, justification, delimiter
  // and precision have to be set again afterwards.
  m_items[static_cast<std::size_t>(n)] = MakeEntry(kind, nullptr);
  return 1;
}

void C3rdPartyFormat::DeleteNthNEZLineItem(int n)
{
  if (n >= 0 && n < NumberOfNEZLineItems())
    m_items.erase(m_items.begin() + n);
}

void C3rdPartyFormat::DeleteNthImportRule(int n)
{
  if (n >= 0 && n < NumberOfImportRules())
    m_import.erase(m_import.begin() + n);
}

void C3rdPartyFormat::DeleteNthExportRule(int n)
{
  if (n >= 0 && n < NumberOfExportRules())
    m_export.erase(m_export.begin() + n);
}

// Reads a 32-bit setting from a column's payload byte by byte, since offsets such as 9 are not
// aligned. The index is not checked here. A payload too short to hold the field reads as 0.
std::int32_t C3rdPartyFormat::Field32(int n, int offset) const
{
  const Entry& e = m_items[static_cast<std::size_t>(n)];
  if (e.payload.size() < static_cast<std::size_t>(offset + 4))
    return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= std::uint32_t(e.payload[static_cast<std::size_t>(offset + i)]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

char C3rdPartyFormat::NthNEZLineItemDelimiter(int n) const
{
  const Entry& e = m_items[static_cast<std::size_t>(n)];
  return e.payload.size() > 8 ? static_cast<char>(e.payload[8]) : 0;
}

void C3rdPartyFormat::SetNthNEZLineItem(int n, std::int32_t width, std::int32_t justification, char delimiter,
                                        std::int32_t precision)
{
  Entry& e = m_items[static_cast<std::size_t>(n)];
  // Kinds without the 13 bytes of column settings are left as they are.
  if (e.payload.size() < 13)
    return;
  const auto put = [&e](int offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
      e.payload[static_cast<std::size_t>(offset + i)] =
          static_cast<unsigned char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  };
  // Low byte first, as Field32 reads it: a width of 300 is stored as 2C 01 00 00.
  put(0, width);
  put(4, justification);
  e.payload[8] = static_cast<unsigned char>(delimiter);
  put(9, precision);
}

// Moves a column one place up or down and returns its new index, or -1 when it is already at that
// end or the index is out of range.
int C3rdPartyFormat::SwapLineitems(int n, party3_Swap direction)
{
  const int count = NumberOfNEZLineItems();
  if (count == 0 || n < 0 || n >= count || (direction == party3_SwapDown && n == count - 1) ||
      (direction == party3_SwapUp && n == 0))
    return -1;
  const int other = direction == party3_SwapDown ? n + 1 : n - 1;
  const auto fields = [this](int i) {
    return std::make_tuple(NthNEZLineItemWidth(i), NthNEZLineItemJustification(i), NthNEZLineItemDelimiter(i),
                           NthNEZLineItemPrecision(i));
  };
  // Both sets of settings are copied out before either entry is replaced, because MakeEntry zeroes
  // the payload they come from.
  const auto a = fields(n);
  const auto b = fields(other);
  const WORD kindA = m_items[static_cast<std::size_t>(n)].kind;
  const WORD kindB = m_items[static_cast<std::size_t>(other)].kind;
  m_items[static_cast<std::size_t>(n)] = MakeEntry(kindB, nullptr);
  m_items[static_cast<std::size_t>(other)] = MakeEntry(kindA, nullptr);
  SetNthNEZLineItem(n, std::get<0>(b), std::get<1>(b), std::get<2>(b), std::get<3>(b));
  SetNthNEZLineItem(other, std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a));
  return other;
}

// Serialises the format. Each list becomes a 4-byte block followed by its records back to back,
// with offsets counted from the start of the file. With one 13-byte column, the first block is at
// 378, its record at 382, the payload at 396, and the next section starts at 409.
std::string C3rdPartyFormat::ToBytes() const
{
  std::string out(kHeaderSize, '\0');
  // sizeof counts the terminating zero, so the reader's comparison also rejects a longer signature
  // with the same beginning.
  std::memcpy(out.data(), kSignature, sizeof kSignature);
  Put32(out, 16, 1);
  Put32(out, 20, 1);
  Put16(out, 28, kNameUnits);
  // UTF-16 units, 32 at most: a surrogate pair that does not fit whole is left out.
  std::u16string name = platform::ToUtf16(m_name);
  if (name.size() > 32)
    name.resize(name[31] >= 0xD800 && name[31] <= 0xDBFF ? 31 : 32);
  for (std::size_t i = 0; i < name.size(); ++i)
    Put16(out, 30 + 2 * i, static_cast<std::uint16_t>(name[i]));
  // The count covers all 20 directory slots though only four are filled. The others keep kind 0,
  // which the reader skips.
  Put16(out, 96, kEntries);
  const std::vector<Entry>* lists[] = {&m_items, &m_import, &m_export};
  const WORD sections[] = {1, 20, 30};
  for (int s = 0; s < 3; ++s) {
    const std::size_t entry = 98 + kEntrySize * static_cast<std::size_t>(s);
    const std::size_t block = out.size();
    out.append(4, '\0'); // the data block: a 0
    Put16(out, entry, sections[s]);
    Put32(out, entry + 2, 4);
    Put32(out, entry + 6, static_cast<std::uint32_t>(block));
    // The block has already been appended, so out.size() is where the first record will start.
    Put32(out, entry + 10, lists[s]->empty() ? kNoRecord : static_cast<std::uint32_t>(out.size()));
    for (std::size_t r = 0; r < lists[s]->size(); ++r) {
      const Entry& e = (*lists[s])[r];
      const std::size_t header = out.size();
      out.append(kEntrySize, '\0');
      Put16(out, header, e.kind);
      Put32(out, header + 2, static_cast<std::uint32_t>(e.payload.size()));
      Put32(out, header + 6, static_cast<std::uint32_t>(header + kEntrySize));
      const bool last = r + 1 == lists[s]->size();
      // The next record begins directly after this payload. The offset is known before the payload
      // is appended because its size is.
      Put32(out, header + 10, last ? kNoRecord : static_cast<std::uint32_t>(header + kEntrySize + e.payload.size()));
      out.append(reinterpret_cast<const char*>(e.payload.data()), e.payload.size());
    }
  }
  const std::size_t entry = 98 + kEntrySize * 3;
  Put16(out, entry, 40);
  Put32(out, entry + 2, 4);
  Put32(out, entry + 6, static_cast<std::uint32_t>(out.size()));
  Put32(out, entry + 10, kNoRecord);
  const std::string extension = ToAnsiText(m_extension, 3);
  out += extension;
  // Pads to the 4 bytes announced in the directory; the zeros end an extension shorter than that.
  out.append(4 - extension.size(), '\0');
  return out;
}

int C3rdPartyFormat::Write(const wchar_t* path, party3_Error* err)
{
  const CString target = path ? path : L"";
  // The built-in formats have no file, so writing one succeeds without touching the disk.
  if (target.CompareNoCase(kDwg) == 0 || target.CompareNoCase(kDxf) == 0)
    return 1;
  if (target.IsEmpty() || !platform::WriteFileAtomically(path, ToBytes())) {
    if (err)
      *err = party3_DestinationError;
    return 0;
  }
  // The path is updated only once the write has succeeded, so a failed one keeps the previous
  // path.
  m_path = target;
  return 1;
}

int C3rdPartyFormat::Read(const wchar_t* path, party3_Error* err)
{
  // Happens before anything is checked, so a failed read also loses the entries held until then.
  Reset();
  const CString source = path ? path : L"";
  for (const auto& [builtIn, kind, extension] :
       {std::make_tuple(kDwg, 0, L"DWG"), std::make_tuple(kDxf, 1, L"DXF")}) {
    if (source.CompareNoCase(builtIn) == 0) {
      m_name = m_path = builtIn;
      m_importable = 1;
      m_exportable = 0;
      m_kind = kind;
      SetExtension(extension);
      return 1;
    }
  }
  if (!ReadFd3(path)) {
    if (err)
      *err = party3_SourceError;
    return 0;
  }
  m_path = source;
  m_importable = m_exportable = 1;
  return 1;
}

int C3rdPartyFormat::ReadFd3(const wchar_t* path)
{
  std::string in;
  // 98 bytes cover the signature, the name and the directory count, so the fixed offsets below
  // need no further checks.
  if (!path || !ReadWholeFile(path, in) || in.size() < 98)
    return 0;
  if (std::memcmp(in.data(), kSignature, sizeof kSignature) != 0)
    return 0;
  // The name field: 33 UTF-16 units (32 characters and a terminator), nothing else.
  if (Get(in, 28, 2) != kNameUnits)
    return 0;
  std::u16string name;
  for (std::size_t i = 0; i < 32; ++i) {
    const std::uint32_t unit = Get(in, 30 + 2 * i, 2);
    if (!unit)
      break;
    name.push_back(static_cast<char16_t>(unit));
  }
  m_name = platform::FromUtf16(name);
  const std::size_t count = Get(in, 96, 2);
  // The directory may have any number of entries as long as they fit; the 20 slots the writer uses
  // are not required.
  if (98 + count * kEntrySize > in.size())
    return 0;
  std::vector<Entry>* lists[] = {&m_items, &m_import, &m_export};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 98 + i * kEntrySize;
    const WORD kind = static_cast<WORD>(Get(in, entry, 2));
    const std::uint32_t size = Get(in, entry + 2, 4);
    const std::uint32_t block = Get(in, entry + 6, 4);
    std::uint32_t record = Get(in, entry + 10, 4);
    if (kind == 40) {
      // The offset is tested first so that the subtraction can't wrap; adding offset and size in
      // 32 bits could.
      if (block > in.size() || size > in.size() - block)
        return 0;
      std::wstring extension = platform::FromAnsi(in.data() + block, std::min<std::size_t>(size, 3));
      // A short extension is padded with zeros in the file, so the text is cut at the first one.
      extension = extension.substr(0, extension.find(L'\0'));
      SetExtension(CString(extension.c_str()));
      continue;
    }
    // Other sections are passed over rather than refused.
    if (kind != 1 && kind != 20 && kind != 30)
      continue;
    std::vector<Entry>& list = *lists[kind == 1 ? 0 : kind == 20 ? 1 : 2];
    // A chain that loops or leaves the file is refused.
    std::set<std::uint32_t> visited;
    while (record != kNoRecord) {
      if (!visited.insert(record).second || record > in.size() || in.size() - record < kEntrySize)
        return 0;
      const WORD recordKind = static_cast<WORD>(Get(in, record, 2));
      // The payload length follows from the record's kind; the size stored in the record is not
      // consulted.
      const std::size_t payload = static_cast<std::size_t>(PayloadSize(recordKind));
      if (in.size() - record - kEntrySize < payload)
        return 0;
      list.push_back(MakeEntry(recordKind, in.data() + record + kEntrySize));
      record = Get(in, record + 10, 4);
    }
  }
  return 1;
}

// Null, empty and all-space lines are blank; a tab makes a line count as not blank.
int C3rdPartyFormat::IsLineBlank(const char* line)
{
  if (!line)
    return 1;
  for (; *line; ++line)
    if (*line != ' ')
      return 0;
  return 1;
}

// Splits one text line into the format's columns and returns 1, or 0 with err set when the line
// doesn't fit. The texts and nee are cleared first, but llh is not, so the caller has to preset
// it. After a mismatch, the columns before the bad one have already been stored.
int C3rdPartyFormat::ParseNEZLine(const char* line, geo_nee& nee, geo_llh& llh, CString& name,
                                  CString& description, CString& layer, party3_Error& err,
                                  CString attributes[6]) const
{
  name.Empty();
  description.Empty();
  layer.Empty();
  for (int i = 0; i < 6; ++i)
    attributes[i].Empty();
  nee.north = nee.east = nee.elev = GEO_UNSET;
  const auto mismatch = [&err]() {
    err = party3_LineMismatch;
    return 0;
  };
  if (!line)
    return mismatch();
  const std::string text(line);
  if (text.size() > static_cast<std::size_t>(kMaxLine))
    return mismatch();
  const std::size_t length = text.size();
  std::size_t pos = 0;
  // Carries over from one delimited column to the next. A fixed-width column doesn't set it, so
  // its quotes are stripped or kept according to the delimited column before it, or as for a space
  // if there is none.
  char current = ' ';
  const int count = NumberOfNEZLineItems();
  for (int i = 0; i < count; ++i) {
    const WORD kind = NthNEZLineItemType(i);
    const std::int32_t width = NthNEZLineItemWidth(i);
    const char delimiter = NthNEZLineItemDelimiter(i);
    // Stepping over a delimiter can take pos one past the end, where substr would throw. With
    // columns name, name, description and the line "1,2", the second takes the rest, pos becomes 4
    // and is brought back to 3, and the description is empty.
    pos = std::min(pos, length);
    std::size_t end;
    if (width == kDelimited) {
      current = delimiter;
      // Blanks before a value are skipped, so several spaces count as one delimiter. A tab is kept
      // when it is itself the delimiter, since it then marks an empty column.
      while (pos < length && (text[pos] == ' ' || (current != '\t' && text[pos] == '\t')))
        ++pos;
      std::size_t found;
      if (current == ' ' && IsTextLike(kind)) {
        // Space-delimited text is ended by its closing quote, searched for from past the opening
        // one. In "OAK TREE" 12.5 with the quotes, the closing quote is at 9, the field is cut
        // from 0 to 9, and pos moves to 10, where the next column skips the space.
        current = '"';
        found = pos + 1 <= length ? text.find('"', pos + 1) : std::string::npos;
      } else {
        found = text.find(current, pos);
      }
      if (found == std::string::npos) {
        if (i == count - 1) {
          // The last column needs no delimiter after it. A kind that may hold spaces runs to a tab
          // or the end of the line; others stop at the first space.
          found = MayHoldSpaces(kind) ? std::string::npos : text.find(' ', pos);
          if (found == std::string::npos)
            found = text.find('\t', pos);
          if (found == std::string::npos)
            found = length;
        } else if (i == count - 2 && NthNEZLineItemType(count - 1) == party3_ItemDescription) {
          // A trailing description may be missing altogether: the column before it then takes the
          // rest of the line.
          found = length;
        } else {
          return mismatch();
        }
      }
      end = found;
    } else {
      // A negative width other than kDelimited, or a line too short for the column, refuses the
      // line.
      if (width < 0 || length - pos < static_cast<std::size_t>(width))
        return mismatch();
      end = pos + static_cast<std::size_t>(width);
    }
    std::string field = text.substr(pos, end - pos);
    // Taken before trimming, because pos has to advance by what the column occupied in the line,
    // not by what is left of its value.
    const std::size_t fieldLength = field.size();
    // The blanks that end a line (the padding field software leaves) are no part of the last
    // delimited value, which may hold blanks of its own.
    if (width == kDelimited && end == length)
      while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.pop_back();
    // A fixed-width column's padding is no part of its value (it is written to the width, after
    // the value when left-justified and before it otherwise).
    if (width != kDelimited) {
      while (!field.empty() && field.back() == ' ')
        field.pop_back();
      field.erase(0, std::min(field.find_first_not_of(' '), field.size()));
    }
    if (current == '"' || current == ' ') {
      while (!field.empty() && field.back() == '"')
        field.pop_back();
      const std::size_t first = field.find_first_not_of('"');
      field = first == std::string::npos ? std::string() : field.substr(first);
    } else {
      const std::size_t first = field.find_first_not_of(' ');
      field = first == std::string::npos ? std::string() : field.substr(first);
    }
    // A number: the whole field up to a space, in display units.
    const auto number = [&field](double& value) {
      const std::size_t first = field.find_first_not_of(" \t");
      if (first == std::string::npos)
        return true; // an empty column leaves the value unset
      const char* start = field.c_str() + first;
      char* stop = nullptr;
      const double d = std::strtod(start, &stop);
      // Rejects text with no number, a number followed by anything but a space, such as "12abc",
      // and the "inf" and "nan" that strtod accepts.
      if (stop == start || (*stop && *stop != ' ') || !std::isfinite(d))
        return false;
      value = d;
      return true;
    };
    double value = GEO_UNSET;
    switch (kind) {
    case party3_ItemName:
      name = FromAnsiText(field, 32);
      break;
    case party3_ItemDescription:
      description = FromAnsiText(field, 64);
      break;
    case party3_ItemLayer:
      layer = FromAnsiText(field, 64);
      break;
    case party3_ItemNorthing:
    case party3_ItemEasting:
    case party3_ItemElevation:
    case party3_ItemHeight:
      if (!number(value))
        return mismatch();
      if (value != GEO_UNSET) {
        const bool horizontal = kind == party3_ItemNorthing || kind == party3_ItemEasting;
        // Horizontal and vertical distances are converted separately because their display units
        // can differ. Without units the number is taken as metres.
        const double metres = !m_units      ? value
                              : horizontal ? m_units->HDistanceToMetres(value)
                                           : m_units->VDistanceToMetres(value);
        (kind == party3_ItemNorthing   ? nee.north
         : kind == party3_ItemEasting  ? nee.east
         : kind == party3_ItemElevation ? nee.elev
                                        : llh.height) = metres;
      }
      break;
    case party3_ItemLatitude:
    case party3_ItemLongitude: {
      // With units set, the units object interprets the text; without them it is decimal degrees,
      // stored as radians, so 180 becomes pi. An angle that isn't a number then leaves llh
      // unchanged instead of refusing the line.
      const CString angle = FromAnsiText(field.substr(0, 20), 20);
      if (m_units)
        (kind == party3_ItemLatitude ? llh.lat : llh.lon) = kind == party3_ItemLatitude
                                                                ? m_units->ParseLatitude(angle.GetString())
                                                                : m_units->ParseLongitude(angle.GetString());
      else if (number(value) && value != GEO_UNSET)
        (kind == party3_ItemLatitude ? llh.lat : llh.lon) = value * M_PI / 180.0;
      break;
    }
    default:
      // Attributes are stored by slot. Columns such as literal text and date are consumed to keep
      // the position right, and their content is dropped.
      if (AttributeIndex(kind) >= 0)
        attributes[AttributeIndex(kind)] = FromAnsiText(field, 64);
      break;
    }
    pos += fieldLength + (delimiter ? 1 : 0);
  }
  return 1;
}

// Builds one line in column order, replacing what the string held. Null texts and coordinates give
// empty columns, so the column count stays the same for each point.
int C3rdPartyFormat::FormatNEZLine(std::string& line, const wchar_t* name, const wchar_t* description,
                                   const wchar_t* layer, const geo_nee* nee, const geo_llh* llh, std::uint64_t time,
                                   const std::vector<CString>* attributes, const wchar_t* extendedCodeFormat) const
{
  line.clear();
  for (int i = 0; i < NumberOfNEZLineItems(); ++i) {
    const WORD kind = NthNEZLineItemType(i);
    // The precision comes from the format's payload and may be any 32-bit number; the clamp bounds
    // the output of Printf.
    const int precision = std::clamp<int>(NthNEZLineItemPrecision(i), 0, 20);
    std::string value;
    // A value the point lacks is an empty column, as the reader takes one: printed, the unset
    // marker would read back as 0.
    const auto distance = [&](double metres, bool horizontal) -> std::string {
      if (metres == GEO_UNSET)
        return {};
      const double shown = !m_units      ? metres
                           : horizontal ? m_units->MetresToHDistance(metres)
                                        : m_units->MetresToVDistance(metres);
      return Printf("%.*f", precision, shown);
    };
    const auto angle = [&](double radians) -> std::string {
      if (radians == GEO_UNSET)
        return {};
      // Gons, degrees and the case without units are written as a decimal number, padded to 14
      // characters: 0.5 radians without units gives 28.647889757 after two spaces.
      if (!m_units || m_units->Angles() == angles_Gons || m_units->Angles() == angles_Degrees) {
        const double shown = m_units ? m_units->RadiansToAngle(radians) : radians * 180.0 / M_PI;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%14.9lf", shown);
        return buffer;
      }
      // Other angle units use degrees, a point, two digits of minutes and seven of seconds scaled
      // by 100000: 12 degrees 34 minutes 56.78 seconds becomes 12.345678000.
      int degrees = 0, minutes = 0;
      double seconds = 0.0;
      bool positive = true;
      _radtodms(radians, &degrees, &minutes, &seconds, &positive);
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, positive ? "%02i.%02i%07i" : "-%02i.%02i%07i", degrees, minutes,
                    static_cast<int>(seconds * 100000.0 + 0.5));
      return buffer;
    };
    switch (kind) {
    case party3_ItemName:
      value = ToAnsiText(name, 32);
      break;
    case party3_ItemDescription:
      value = ToAnsiText(description, 64);
      break;
    case party3_ItemLayer:
      value = ToAnsiText(layer, 64);
      break;
    case party3_ItemText: {
      const Entry& e = m_items[static_cast<std::size_t>(i)];
      // The literal follows the 13 bytes of column settings; strnlen stops at 32 bytes if no
      // terminator comes earlier.
      const char* literal = reinterpret_cast<const char*>(e.payload.data() + 13);
      value.assign(literal, strnlen(literal, 32));
      break;
    }
    case party3_ItemNorthing:
      value = nee ? distance(nee->north, true) : std::string();
      break;
    case party3_ItemEasting:
      value = nee ? distance(nee->east, true) : std::string();
      break;
    case party3_ItemElevation:
      value = nee ? distance(nee->elev, false) : std::string();
      break;
    case party3_ItemHeight:
      value = llh && llh->height != GEO_UNSET ? distance(llh->height, false) : std::string();
      break;
    case party3_ItemSurfaceElevation:
      // The design surface's elevation at the point; empty without a surface or where it has none.
      if (m_surface && nee && nee->north != GEO_UNSET && nee->east != GEO_UNSET) {
        CGeoPoint at(nee->north, nee->east, 0.0);
        const double elevation = m_surface->FastElevation(at);
        if (elevation != GEO_UNSET)
          value = distance(elevation, false);
      }
      break;
    case party3_ItemLatitude:
      value = llh ? angle(llh->lat) : std::string();
      break;
    case party3_ItemLongitude:
      value = llh ? angle(llh->lon) : std::string();
      break;
    case party3_ItemDateTime: {
      // The time is in milliseconds, and 0 means the current time.
      const std::time_t seconds = time ? static_cast<std::time_t>(time / 1000) : std::time(nullptr);
      std::tm local{};
      localtime_r(&seconds, &local);
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%02i/%02i/%02i %02i:%02i:%02i", local.tm_mon + 1, local.tm_mday,
                    local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
      value = buffer;
      break;
    }
    default: {
      const int k = AttributeIndex(kind);
      // The list may have fewer than six attributes; a column beyond its end stays empty.
      if (k >= 0 && attributes && static_cast<std::size_t>(k) < attributes->size()) {
        CString formatted;
        CQJ3File::FormatExtendedCodeForExport(extendedCodeFormat, (*attributes)[static_cast<std::size_t>(k)], k,
                                              formatted);
        value = ToAnsiText(formatted.GetString(), 64);
      }
      break;
    }
    }
    // Applied before quoting and padding, so a quoted column can reach 66 bytes and a wide fixed
    // column is filled up with spaces.
    if (value.size() > 64)
      value.resize(64);
    const std::int32_t width = NthNEZLineItemWidth(i);
    const char delimiter = NthNEZLineItemDelimiter(i);
    if (width == kDelimited) {
      // The parser looks for these quotes to find the end of text that contains spaces.
      if (IsTextLike(kind) && delimiter == ' ')
        value = "\"" + value + "\"";
      line += value;
      if (delimiter)
        line.push_back(delimiter);
    } else {
      const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
      // Cutting to the width keeps later columns at their positions, which is how the parser finds
      // them.
      if (value.size() > w)
        value.resize(w);
      // Only -1 aligns left. At width 6, "12.5" is followed by two spaces when left-justified and
      // preceded by two otherwise.
      if (NthNEZLineItemJustification(i) == -1)
        line += value + std::string(w - value.size(), ' ');
      else
        line += std::string(w - value.size(), ' ') + value;
    }
  }
  return 1;
}

// Appends the pieces of text to parts without clearing it and returns how many a split added. When
// the separator doesn't occur, the whole text is appended but the result is 0, so callers should
// look at parts. "A--7" split at "-" gives three pieces, or two with skipEmpty.
int C3rdPartyFormat::SplitString(const CString& text, const CString& separator, std::vector<CString>& parts,
                                 bool skipEmpty)
{
  if (text.IsEmpty() || separator.IsEmpty())
    return 0;
  int start = 0;
  int found = text.Find(separator.GetString(), 0);
  if (found < 0) {
    parts.push_back(text);
    return 0;
  }
  int added = 0;
  while (found >= 0) {
    const CString piece = text.Mid(start, found - start);
    if (!piece.IsEmpty() || !skipEmpty) {
      parts.push_back(piece);
      ++added;
    }
    start = found + separator.GetLength();
    found = text.Find(separator.GetString(), start);
  }
  const CString rest = text.Mid(start);
  if (!rest.IsEmpty() || !skipEmpty) {
    parts.push_back(rest);
    ++added;
  }
  return added;
}

// Derives the next name in a numbered series; it does not check whether that name is already
// taken. "PT" gives "PT-0", "PT-0" gives "PT-1", "PT-9" gives "PT-10" and "PT-B" gives "PT-B-0".
CString C3rdPartyFormat::GenerateUniqueName(const CString& name)
{
  std::vector<CString> parts;
  SplitString(name, L"-", parts, true);
  // A name made only of hyphens leaves no pieces, and parts.back() below needs at least one.
  if (name.Find(L'-') < 0 || parts.empty()) {
    CString out;
    out.Format(L"%s-%i", name.GetString(), 0);
    return out;
  }
  const CString& last = parts.back();
  CString head;
  // Empty pieces were skipped, so repeated hyphens collapse: "A--7" becomes "A-8".
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    head += parts[i] + L"-";
  // The leading digits of the last piece.
  long long k = 0;
  int digits = 0;
  // The bound on k stops the loop after at most ten significant digits, well before a long long
  // could overflow.
  while (digits < last.GetLength() && last[digits] >= L'0' && last[digits] <= L'9' && k < 1000000000LL)
    k = k * 10 + (last[digits++] - L'0');
  CString out;
  // A zero value is left to the branches below: a single "0" counts on to 1, while "00" is treated
  // as text and gets "-0" appended.
  if (digits > 0 && k != 0)
    out.Format(L"%s%lld", head.GetString(), k + 1);
  else if (last == L"0")
    out.Format(L"%s%i", head.GetString(), 1);
  else
    out.Format(L"%s%s-%i", head.GetString(), last.GetString(), 0);
  return out;
}
