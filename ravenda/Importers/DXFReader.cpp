/*
 * Turns the raw code and value pairs from the low-level group reader into TDXFGroup records for
 * the importer. ReadGroup takes one pair, uses StoredAs to pick the field its value goes into,
 * decodes text, and looks string values up in a keyword table shared by all readers. Open has to
 * succeed before groups can be read; without an open file, every read reports the end of the file.
 */
#include "ravenda/Importers/DXFReader.h"

#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/CodePage.h"
#include "platform/farthen/DxfGroupReader.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// The static list of keywords, ended by a pair whose token is 0 ("CIRCLE" stands in it twice).
const struct {
  // Must be upper case, since ReadGroup folds a value to upper case before the lookup.
  const wchar_t* keyword;
  TToken::EToken token;
} kTokens[] = {
    {L"3DLINE", TToken::LINE3D},     {L"ARC", TToken::ARC},
    {L"CIRCLE", TToken::CIRCLE},     {L"ATTDEF", TToken::ATTDEF},
    {L"ATTRIB", TToken::ATTRIB},     {L"BLOCK", TToken::BLOCK},
    {L"BLOCKS", TToken::BLOCKS},     {L"CIRCLE", TToken::CIRCLE},
    {L"CLASS", TToken::CLASS},       {L"CLASSES", TToken::CLASSES},
    {L"ENDBLK", TToken::ENDBLK},     {L"ENDSEC", TToken::ENDSEC},
    {L"SEQEND", TToken::SEQEND},     {L"ENDTAB", TToken::ENDTAB},
    {L"ENTITIES", TToken::ENTITIES}, {L"EOF", TToken::END_OF_FILE},
    {L"HEADER", TToken::HEADER},     {L"INSERT", TToken::INSERT},
    {L"LAYER", TToken::LAYER},       {L"LINE", TToken::LINE},
    {L"LTYPE", TToken::LTYPE},       {L"POINT", TToken::POINT},
    {L"POLYLINE", TToken::POLYLINE}, {L"LWPOLYLINE", TToken::LWPOLYLINE},
    {L"SECTION", TToken::SECTION},   {L"SHAPE", TToken::SHAPE},
    {L"STYLE", TToken::STYLE},       {L"TABLE", TToken::TABLE},
    {L"TABLES", TToken::TABLES},     {L"TEXT", TToken::TEXT},
    {L"VERTEX", TToken::VERTEX},     {L"VIEW", TToken::VIEW},
    {L"$ACADVER", TToken::ACADVER},  {L"$LIMMIN", TToken::LIMMIN},
    {L"$LIMMAX", TToken::LIMMAX},    {L"$EXTMIN", TToken::EXTMIN},
    {L"$EXTMAX", TToken::EXTMAX},    {L"$DIMENSION", TToken::DIMENSION},
    {L"3DFACE", TToken::FACE3D},     {L"$INSUNITS", TToken::INSUNITS},
    {nullptr, TToken::NONE},
};

// The one table of the library, built when it is loaded.
const TTokenTable g_TokenTable;

// How a group code's value is stored.
enum class Stored { TokenString, Real, Integer, String, Nothing };

// Picks the field by group code alone: 8 gives a string with keyword lookup, 10 a real, 62 an
// integer, 330 a plain string without lookup. A code in none of the ranges, such as 1080, stores
// no value.
Stored StoredAs(int n)
{
  const auto in = [n](int low, int high) { return n >= low && n <= high; };
  if (in(0, 9) || n == 100 || n == 102 || n == 105 || in(300, 309) || in(390, 399) || in(410, 419) ||
      in(430, 439) || in(470, 479) || n == 999 || in(1000, 1009) || n >= 1100)
    return Stored::TokenString;
  if (in(10, 59) || in(110, 149) || n == 210 || n == 220 || n == 230 || in(460, 469) || in(1010, 1059))
    return Stored::Real;
  if (in(60, 79) || in(90, 99) || in(170, 179) || in(250, 259) || in(270, 299) || in(370, 389) ||
      in(400, 409) || in(420, 429) || in(450, 459) || in(760, 769) || in(780, 789) || in(1060, 1071))
    return Stored::Integer;
  if (in(310, 369))
    return Stored::String;
  return Stored::Nothing;
}

// Checks lead and continuation bytes only. C3 A9 passes: C3 announces one more byte and A9 has the
// top bits 10. A lone E9 announces two bytes that are not there, so the text counts as code page
// text. Plain ASCII always passes.
bool IsUtf8(std::string_view bytes)
{
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (extra == 9 || i + extra >= bytes.size() + (extra ? 0 : 1))
      return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2)
        return false;
    i += extra + 1;
  }
  return true;
}

// Drawings store text in UTF-8 (2007 format on) or in their 8-bit code page.
Text Decode(std::string_view bytes)
{
  if (IsUtf8(bytes))
    return Text(platform::FromUtf8(bytes));
  const std::wstring wide = platform::FromAnsi(bytes.data(), bytes.size());
  return Text(wide.c_str());
}

} // namespace

struct TTokenTable::Map {
  std::unordered_map<std::wstring, TToken::EToken> tokens;
};

TTokenTable::TTokenTable() : m_pMap(new Map)
{
  // The loop stops at the NONE pair, so that pair has to stay last. emplace ignores a keyword
  // already present, which makes the repeated CIRCLE harmless.
  if (m_pMap->tokens.empty())
    for (int i = 0; kTokens[i].token != TToken::NONE; ++i)
      m_pMap->tokens.emplace(kTokens[i].keyword, kTokens[i].token);
}

TTokenTable::~TTokenTable()
{
  delete m_pMap;
}

// Exact, case-sensitive match; an unknown word gives NONE.
TToken::EToken TTokenTable::Lookup(const Text& keyword) const
{
  const auto found = m_pMap->tokens.find(std::wstring(keyword.GetString(), keyword.GetLength()));
  return found == m_pMap->tokens.end() ? TToken::NONE : found->second;
}

const TTokenTable& TTokenTable::Instance()
{
  return g_TokenTable;
}

CDXFReader::CDXFReader() = default;

CDXFReader::~CDXFReader()
{
  Close();
}

bool CDXFReader::Open(const Text& path)
{
  // Drops a file opened earlier, so one reader can be opened again and again.
  Close();
  m_pReader = new farthen::DxfGroupReader();
  if (!m_pReader->Open(path.GetString())) {
    // Leaves no half-opened reader behind: m_pReader is null again and ReadGroup answers
    // END_OF_FILE.
    Close();
    return false;
  }
  m_bBinary = m_pReader->IsBinary();
  return true;
}

bool CDXFReader::Close()
{
  delete m_pReader;
  m_pReader = nullptr;
  m_bBinary = false;
  return true;
}

TDXFGroup CDXFReader::ReadGroup()
{
  TDXFGroup group;
  if (!m_pReader) {
    group.eToken = TToken::END_OF_FILE;
    return group;
  }
  farthen::DxfGroup g;
  switch (m_pReader->Next(g)) {
  case farthen::DxfNext::End:
    group.eToken = TToken::END_OF_FILE;
    return group;
  case farthen::DxfNext::Error:
    // A file that ends after a code line ends like the file; anything else is a group that
    // cannot be read.
    if (m_pReader->LastError() == farthen::DxfGroupError::Truncated)
      group.eToken = TToken::END_OF_FILE;
    return group;
  case farthen::DxfNext::Group:
    break;
  }
  // A code line that is no number cannot be read; a negative code counts as its positive.
  if (!g.codeValid || g.code == std::numeric_limits<int>::min())
    return group;
  // The lowest int was turned away above because its absolute value does not fit an int.
  const int code = std::abs(g.code);
  const Stored stored = StoredAs(code);
  switch (g.kind) {
  case farthen::DxfValueKind::Text:
    if (stored == Stored::Real)
      group.dValue = IEUtils::StringToDouble(Decode(g.text));
    else if (stored == Stored::Integer)
      group.nValue = IEUtils::StringToInt(Decode(g.text));
    else if (stored != Stored::Nothing)
      group.strValue = Decode(g.text);
    break;
  case farthen::DxfValueKind::Real:
    // The range test comes before the cast because converting an out-of-range real to int is
    // undefined; NaN fails it too. The cast cuts towards zero, so 2.9 becomes 2.
    if (stored == Stored::Real)
      group.dValue = g.real;
    else if (stored == Stored::Integer && g.real > -2147483648.0 && g.real < 2147483648.0)
      group.nValue = static_cast<int>(g.real);
    break;
  case farthen::DxfValueKind::Integer:
    if (stored == Stored::Integer)
      group.nValue = static_cast<int>(g.integer);
    else if (stored == Stored::Real)
      group.dValue = static_cast<double>(g.integer);
    break;
  // Binary data fills no field, but the group still gets its code, so callers can step past it.
  case farthen::DxfValueKind::Bytes:
    break;
  }
  // The lookup ignores the group code, so a layer called "Line" under code 8 also carries the LINE
  // token. Callers that need a real entity start must test for code 0 as well.
  if (stored == Stored::TokenString) {
    Text upper = group.strValue;
    upper.MakeUpper();
    group.eToken = TTokenTable::Instance().Lookup(upper);
  }
  // Set last: every earlier return leaves the code at its initial value, and the importer takes a
  // code below zero as a group that could not be read.
  group.nCode = code;
  return group;
}
