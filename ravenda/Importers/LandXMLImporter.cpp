#include "ravenda/Importers/LandXMLImporter.h"

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "platform/brastel/Brastel.h"
#include "ravenda/Importers/LandXMLText.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <string>
#include <type_traits>
#include <utility>

namespace landxml {

std::vector<Text> SplitBlanks(const Text& text)
{
  std::vector<Text> pieces;
  const wchar_t* s = text.GetString();
  const int length = text.GetLength();
  int i = 0;
  while (i < length) {
    while (i < length && std::iswspace(static_cast<wint_t>(s[i])))
      ++i;
    const int first = i;
    while (i < length && !std::iswspace(static_cast<wint_t>(s[i])))
      ++i;
    if (i > first)
      pieces.emplace_back(s + first, i - first);
  }
  return pieces;
}

Text DecodeEntities(Text text)
{
  if (text.Find(L'&') < 0)
    return text;
  std::wstring out;
  const std::wstring in(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  for (std::size_t i = 0; i < in.size();) {
    if (in[i] != L'&') {
      out += in[i++];
      continue;
    }
    const std::size_t end = in.find(L';', i);
    if (end == std::wstring::npos || end - i > 12) {
      out += in[i++];
      continue;
    }
    const std::wstring name = in.substr(i + 1, end - i - 1);
    wchar_t decoded = 0;
    if (name == L"amp")
      decoded = L'&';
    else if (name == L"lt")
      decoded = L'<';
    else if (name == L"gt")
      decoded = L'>';
    else if (name == L"quot")
      decoded = L'"';
    else if (name == L"apos")
      decoded = L'\'';
    else if (name.size() > 1 && name[0] == L'#') {
      const bool hex = name[1] == L'x' || name[1] == L'X';
      const std::wstring digits = name.substr(hex ? 2 : 1);
      unsigned long code = 0;
      bool good = !digits.empty();
      for (const wchar_t c : digits) {
        const int digit = std::iswdigit(static_cast<wint_t>(c))    ? c - L'0'
                          : hex && c >= L'a' && c <= L'f'          ? c - L'a' + 10
                          : hex && c >= L'A' && c <= L'F'          ? c - L'A' + 10
                                                                   : -1;
        if (digit < 0 || code > 0x10FFFF) {
          good = false;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
      }
      if (good && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
        decoded = static_cast<wchar_t>(code);
    }
    if (decoded == 0) {
      out += in[i++];
      continue;
    }
    out += decoded;
    i = end + 1;
  }
  return Text(out.c_str());
}

namespace {
// A blank between values: the C library's wide white space, asked only beyond ASCII.
inline bool IsValueBlank(wchar_t c)
{
  if (c < 0x80)
    return c == L' ' || (c >= 9 && c <= 13);
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// The same for the bytes 1 to 127 of a line that needed no decoding.
inline bool IsValueBlank(char c)
{
  return c == ' ' || (c >= 9 && c <= 13);
}

locale_t ClassicNumbers()
{
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  return classic;
}

// Calls `take` with each piece's start and its index; returns the number of pieces.
template <class C, class Take> std::size_t ForEachPiece(const C* s, int length, Take take)
{
  std::size_t count = 0;
  for (int i = 0; i < length;) {
    while (i < length && IsValueBlank(s[i]))
      ++i;
    if (i >= length)
      break;
    take(s + i, count++);
    while (i < length && !IsValueBlank(s[i]))
      ++i;
  }
  return count;
}

// A short decimal ("-12.250", "604"): an optional minus, one to fifteen digits with at most one
// point between them; false for anything else. Its digits make an integer below 2^53 and the
// point stands for a power of ten that a double holds exactly, so one division gives the value
// correctly rounded: the same double std::from_chars reads.
bool ShortDecimal(const char* c, std::size_t n, double& value)
{
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = n > 0 && c[0] == '-';
  std::size_t i = negative ? 1 : 0, digits = 0, point = 0;
  std::uint64_t mantissa = 0;
  for (; i < n; ++i) {
    if (c[i] >= '0' && c[i] <= '9') {
      mantissa = mantissa * 10 + static_cast<unsigned>(c[i] - '0');
      ++digits;
    } else if (c[i] == '.' && point == 0 && digits > 0) {
      point = digits;
    } else {
      return false;
    }
  }
  const std::size_t fraction = point ? digits - point : 0;
  if (digits == 0 || digits > 15 || (point && fraction == 0))
    return false;
  const double magnitude = static_cast<double>(mantissa) / kTens[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

// A plain decimal piece ("-12.5", "3e2") of at most `length` characters read without the C
// library's wide conversion; false for anything else, which the wide conversion then reads.
template <class C> bool PlainDecimal(const C* begin, std::size_t length, double& value, bool* number)
{
  if constexpr (sizeof(C) == 1) {
    // Bytes need no narrowing: a short decimal is read where it stands.
    std::size_t n = 0;
    while (n < length && begin[n] && !IsValueBlank(begin[n]))
      ++n;
    if (ShortDecimal(begin, n, value))
      return true;
  }
  char narrow[64];
  std::size_t n = 0;
  for (const C* c = begin; c < begin + length && *c && !IsValueBlank(*c); ++c) {
    const bool allowed =
        (*c >= C('0') && *c <= C('9')) || *c == C('.') || *c == C('-') || *c == C('e') || *c == C('E');
    if (!allowed || n + 1 >= sizeof narrow)
      return false;
    narrow[n++] = static_cast<char>(*c);
  }
  if (n == 0)
    return false;
  if (ShortDecimal(narrow, n, value))
    return true;
  const auto [end, error] = std::from_chars(narrow, narrow + n, value);
  if (error == std::errc::result_out_of_range) {
    value = 0.0;
    if (number)
      *number = false;
    return true;
  }
  // The whole piece must be the number; the wide conversion settles the rest.
  // Results below the normal range go to the wide conversion, which reads them as out of range.
  return error == std::errc() && end == narrow + n && (value == 0.0 || std::fabs(value) >= DBL_MIN);
}

// The piece's number; `length` bounds the piece (the rest of its text). `number`, when given,
// is cleared when the piece is no number or lies beyond the number range (read as 0).
// Bytes are widened one to one (they are 1 to 127 where the reader hands them out).
template <class C> double PieceNumber(const C* begin, std::size_t length, bool* number = nullptr)
{
  double plain = 0.0;
  if (PlainDecimal(begin, length, plain, number))
    return plain;
  // The wide conversion needs a terminated piece.
  std::size_t n = 0;
  while (n < length && begin[n] && !IsValueBlank(begin[n]))
    ++n;
  std::wstring piece(n, L'\0');
  for (std::size_t i = 0; i < n; ++i)
    piece[i] = static_cast<wchar_t>(static_cast<std::make_unsigned_t<C>>(begin[i]));
  wchar_t* end = nullptr;
  errno = 0;
  const double value = wcstod_l(piece.c_str(), &end, ClassicNumbers());
  const bool failed = errno == ERANGE || errno == EINVAL;
  if (number && (failed || n == 0 || end != piece.c_str() + n))
    *number = false;
  return failed ? 0.0 : value;
}

template <class C>
std::size_t ReadNumbersOf(const C* text, int length, double* values, std::size_t most, bool* numbers)
{
  return ForEachPiece(text, length, [text, length, values, most, numbers](const C* piece, std::size_t index) {
    if (index < most)
      values[index] = PieceNumber(piece, static_cast<std::size_t>(text + length - piece), numbers);
  });
}
} // namespace

std::size_t ReadNumbers(const wchar_t* text, int length, double* values, std::size_t most, bool* numbers)
{
  return ReadNumbersOf(text, length, values, most, numbers);
}

std::size_t ReadNumbers(std::string_view bytes, double* values, std::size_t most, bool* numbers)
{
  // The pieces as ForEachPiece finds them; a short decimal is read in the same pass over its bytes
  // (it holds no terminating zero, where the piece reader would stop), any other piece as the
  // wide text reads it.
  const char* const s = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n;) {
    while (i < n && IsValueBlank(s[i]))
      ++i;
    if (i >= n)
      break;
    std::size_t end = i;
    while (end < n && !IsValueBlank(s[end]))
      ++end;
    if (count < most && !ShortDecimal(s + i, end - i, values[count]))
      values[count] = PieceNumber(s + i, n - i, numbers);
    ++count;
    i = end;
  }
  return count;
}

std::size_t ReadNumbers(const Text& text, double* values, std::size_t most)
{
  return ReadNumbers(text.GetString(), text.GetLength(), values, most);
}

std::vector<double> ReadNumbers(const Text& text)
{
  std::vector<double> values;
  const wchar_t* s = text.GetString();
  const int length = text.GetLength();
  ForEachPiece(s, length, [&values, s, length](const wchar_t* piece, std::size_t) {
    values.push_back(PieceNumber(piece, static_cast<std::size_t>(s + length - piece)));
  });
  return values;
}

Text Without(const Text& text, const wchar_t* what)
{
  Text out = text;
  out.Replace(what, L"");
  return out;
}

} // namespace landxml

using landxml::SplitBlanks;

CLandXMLImporter::CLandXMLImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}

CLandXMLImporter::~CLandXMLImporter()
{
  delete m_pLastEndPoint;
  delete m_pParser;
}

bool CLandXMLImporter::Next(Token& token)
{
  if (CIEData::IsStopRequested(m_pData))
    return false;
  if (m_bPushed) {
    // Swapped rather than copied: each keeps the other's room for its next texts.
    m_bPushed = false;
    m_bFromParser = false;
    std::swap(token.tag, m_Pushed.tag);
    std::swap(token.attributes, m_Pushed.attributes);
    std::swap(token.text, m_Pushed.text);
    return true;
  }
  m_bFromParser = true;
  return m_pParser->ReadToken(token.tag, token.attributes, token.text);
}

void CLandXMLImporter::PushBack(const Token& token)
{
  m_Pushed = token;
  m_bPushed = true;
}

CLandXMLImporter::Text CLandXMLImporter::Attr(const Text& attributes, const wchar_t* name) const
{
  return landxml::DecodeEntities(m_pParser->ReadAttrib(attributes, Text(name)));
}

double CLandXMLImporter::Length(const Text& text) const
{
  return IEUtils::StringByStyleToDist(m_eLinearUnit, text) * m_dLinearFactor;
}

double CLandXMLImporter::ToMeters(double value) const
{
  return IEUtils::ToMetersFactor(value, m_eLinearUnit) * m_dLinearFactor;
}

double CLandXMLImporter::FromMeters(double meters) const
{
  return IEUtils::FromMetersFactor(meters / m_dLinearFactor, m_eLinearUnit);
}

double CLandXMLImporter::Height(const Text& text) const
{
  return IEUtils::StringByStyleToDist(m_eHeightUnit, text) * m_dHeightFactor;
}

double CLandXMLImporter::HeightToMeters(double value) const
{
  return IEUtils::ToMetersFactor(value, m_eHeightUnit) * m_dHeightFactor;
}

double CLandXMLImporter::Direction(const Text& text) const
{
  return IEUtils::AngleToDecDeg(IEUtils::StringToDouble(text), m_eDirectionUnit);
}

double CLandXMLImporter::Angle(const Text& text) const
{
  return IEUtils::AngleToDecDeg(IEUtils::StringToDouble(text), m_eAngularUnit);
}

EIEResult CLandXMLImporter::Import()
{
  const EIEResult opened = CIEXMLParser::Initialize(m_strFileName.GetString(), m_pParser);
  if (opened < 0)
    return opened;
  if (!m_pParser || !m_pData)
    return IER_NO_DATA;
  const EIEResult result = ReadDocument();
  LogTinRefusals();
  const TinRefusals& r = m_tinRefusals;
  m_pData->SetRefusals(CIEData::TRefusals{r.points, r.faces, r.endedEarly});
  return CIEData::IsStopRequested(m_pData) ? IER_STOPPED : result;
}

void CLandXMLImporter::LogTinRefusals() const
{
  const TinRefusals& r = m_tinRefusals;
  if (r.points == 0 && r.invisibleFaces == 0 && r.faces == 0)
    return;
  const std::string line = "LandXML import of TIN surfaces: " + std::to_string(r.points) +
                           " points refused (not three finite coordinates within 1e9 m), " +
                           std::to_string(r.invisibleFaces) + " invisible faces left out, " +
                           std::to_string(r.faces) + " faces dropped (a corner names no point taken)";
  qelv_trace(line.c_str());
}

EIEResult CLandXMLImporter::ReadDocument()
{
  m_pDataset = new CIEDataset(Text(L"Import dataset"), 0, false);
  m_pData->AddDataset(m_pDataset);
  EIEResult result = IER_OK;
  bool rootSeen = false;
  int counter = 0;
  Token token;
  bool rootEnded = false;
  for (;;) {
    if (!Next(token)) {
      // A document cut short keeps what was read whole, and the log says so.
      if (rootSeen && !rootEnded && m_pParser->IsEndOfFile() && !CIEData::IsStopRequested(m_pData)) {
        qelv_trace("LandXML file ended before </LandXML>: only what was read whole was kept");
        m_tinRefusals.endedEarly = true;
      }
      return rootSeen && m_pParser->IsEndOfFile() && !m_bPushed ? result : IER_INCORRECT_FORMAT;
    }
    rootEnded = rootEnded || token.tag == L"/LandXML";
    if (counter > 1000) {
      if (!rootSeen)
        return IER_INCORRECT_FORMAT;
      if (qelv_mem::FreeMemory() < 0x600000)
        return IER_OUT_OF_MEMORY;
      counter = 0;
    }
    ++counter;
    if (token.tag.IsEmpty()) {
      // Character data before any tag: only a first token of a UTF-8 or UTF-16 file (its mark).
      if (counter == 1 && (m_pParser->IsUTF8() || m_pParser->IsUTF16()))
        continue;
      return IER_INCORRECT_FORMAT;
    }
    if (!rootSeen) {
      rootSeen = token.tag == L"LandXML";
      continue;
    }
    bool read = true;
    if (token.tag == L"Application")
      ReadApplication(token.attributes);
    else if (token.tag == L"Units")
      read = ReadUnits();
    else if (token.tag == L"CgPoints")
      read = ReadCgPoints(token.attributes, m_pDataset);
    else if (token.tag == L"PlanFeature")
      read = ReadPlanFeature(token.attributes, m_pDataset);
    else if (token.tag == L"Alignment")
      read = ReadAlignment(token.attributes, m_pDataset);
    else if (token.tag == L"GradeSurface" && !m_pData->GetIERoadTemplatesDictionary())
      read = ReadGradeSurface(token.attributes, m_pDataset);
    else if (token.tag == L"Parcels")
      read = ReadParcels(m_pDataset);
    else if (token.tag == L"Surfaces")
      read = ReadSurfaces(m_pDataset);
    if (!read)
      result = kPartlyRead;
  }
}

bool CLandXMLImporter::ReadApplication(const Text& attributes)
{
  const Text name = Attr(attributes, L"name");
  if (name.IsEmpty())
    return false;
  TIEJobInfo info = m_pData->GetCopyOfJobInfo();
  info.m_sTexts[0] = name;
  info.m_sTexts[1] = Attr(attributes, L"manufacturer");
  m_pData->SetJobInfo(info);
  return true;
}

namespace {
// The unit of a linearUnit text and the metres per file unit it leaves to the factor. An inch
// is a plain inch here, not the packed feet-and-inches of a typed distance.
EDIST_UNITS LinearUnitOf(const CIEXMLParser::Text& text, double& factor)
{
  factor = 1.0;
  if (text == L"USSurveyFoot")
    return DIST_US_FEET;
  if (text == L"foot")
    return DIST_INT_FEET;
  if (text == L"mile")
    return DIST_MILES;
  if (text == L"millimeter")
    factor = 0.001;
  else if (text == L"centimeter")
    factor = 0.01;
  else if (text == L"kilometer")
    factor = 1000.0;
  else if (text == L"inch")
    factor = 0.0254;
  return DIST_METERS;
}

// Whether a heightUnit text names a unit of heights; kilometres and miles are none.
bool IsHeightUnit(const CIEXMLParser::Text& text)
{
  return text == L"meter" || text == L"foot" || text == L"USSurveyFoot" || text == L"millimeter" ||
         text == L"centimeter" || text == L"inch";
}

EANGLE_UNITS AngularUnitOf(const CIEXMLParser::Text& text)
{
  if (text == L"grads")
    return ANGLE_GRADS;
  if (text == L"decimal degrees")
    return ANGLE_DEGREES;
  if (text == L"decimal dd.mm.ss")
    return ANGLE_DDDMMSS;
  return ANGLE_RADIANS;
}
} // namespace

bool CLandXMLImporter::ReadUnits()
{
  Token token;
  while (Next(token) && token.tag != L"/Units") {
    if (token.tag != L"Imperial" && token.tag != L"Metric")
      continue;
    m_eLinearUnit = LinearUnitOf(Attr(token.attributes, L"linearUnit"), m_dLinearFactor);
    const Text height = Attr(token.attributes, L"heightUnit");
    if (IsHeightUnit(height)) {
      m_eHeightUnit = LinearUnitOf(height, m_dHeightFactor);
    } else {
      m_eHeightUnit = m_eLinearUnit;
      m_dHeightFactor = m_dLinearFactor;
    }
    m_eAngularUnit = AngularUnitOf(Attr(token.attributes, L"angularUnit"));
    m_eDirectionUnit = AngularUnitOf(Attr(token.attributes, L"directionUnit"));
  }
  return true;
}

bool CLandXMLImporter::IsGeminiApplication() const
{
  return m_pData->GetJobInfo().m_sTexts[0].Find(L"Gemini") >= 0;
}

bool CLandXMLImporter::ReadPointText(CIEPosition3D& position, const Text& given, bool convert,
                                     std::size_t* read, int heightAt)
{
  const Text* text = &given;
  if (given.IsEmpty()) {
    m_Scratch.text.SetString(nullptr, 0);
    if (Next(m_Scratch) && m_Scratch.text.IsEmpty()) {
      // Only character data is the point's text; a tag read here is handed back to the reader
      // of the enclosing element.
      PushBack(m_Scratch);
    }
    text = &m_Scratch.text;
  }
  // Only what comes before a tag left in the text holds the values. The text just read from the
  // file is read from its bytes where the reader has them.
  const std::string_view bytes = text == &m_Scratch.text && m_bFromParser && !text->IsEmpty()
                                     ? m_pParser->TextBytes()
                                     : std::string_view();
  double values[3] = {};
  bool numbers = true;
  std::size_t count = 0;
  if (bytes.data()) {
    count = landxml::ReadNumbers(bytes.substr(0, bytes.find('<')), values, 3, &numbers);
  } else {
    const int open = text->Find(L'<');
    count =
        landxml::ReadNumbers(text->GetString(), open >= 0 ? open : text->GetLength(), values, 3, &numbers);
  }
  if (read)
    *read = numbers ? count : 0;
  if (count > 3)
    return false;
  StoreValues(position, values, count, convert, heightAt);
  return true;
}

void CLandXMLImporter::StoreValues(CIEPosition3D& position, const double* values, std::size_t count,
                                   bool convert, int heightAt) const
{
  double* coordinates[3] = {&position.x, &position.y, &position.z};
  for (std::size_t i = 0; i < count && i < 3; ++i) {
    const bool height = static_cast<int>(i) == heightAt;
    *coordinates[i] = !convert ? values[i] : height ? HeightToMeters(values[i]) : ToMeters(values[i]);
  }
}

bool CLandXMLImporter::ReadPointElement(double* coordinates, int count, const wchar_t* endTag, int heightAt)
{
  m_bMetEndTag = false;
  Token child;
  if (!Next(child) || child.tag.Find(endTag) >= 0) {
    m_bMetEndTag = true;
    return false;
  }
  if (!child.attributes.IsEmpty()) {
    const Text reference = Attr(child.attributes, L"pntRef");
    const CIEObject* object = reference.IsEmpty() ? nullptr : m_pDataset->FindObject(reference);
    if (object && object->GetGroupType() == CIEObject::GROUP_POINTS) {
      const CIEStation& station = static_cast<const CIEDesignPoint*>(object)->GetStation();
      const double values[3] = {station.x, station.y, station.z};
      for (int i = 0; i < count; ++i)
        coordinates[i] = values[i];
      return true;
    }
  }
  Text text = child.text;
  if (text.IsEmpty()) {
    Token data;
    if (!Next(data))
      return false;
    if (data.text.IsEmpty()) {
      // No character data: the tag read belongs to whoever reads on.
      PushBack(data);
      return false;
    }
    text = data.text;
  }
  text.Trim();
  const std::vector<Text> values = SplitBlanks(text);
  if (values.size() < 2)
    return false;
  for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i) {
    const Text& value = values[static_cast<std::size_t>(i)];
    coordinates[i] = i == heightAt ? Height(value) : Length(value);
  }
  const Text childTag = child.tag.Right(1) == L"/" ? child.tag.Left(child.tag.GetLength() - 1) : child.tag;
  if (text.Find(Text(L"/") + childTag) < 0) {
    Token end;
    if (Next(end) && end.tag != Text(L"/") + childTag)
      PushBack(end);
  }
  return true;
}

bool CLandXMLImporter::ReadPointElement3D(CIEPosition3D& position, const wchar_t* endTag)
{
  double coordinates[3] = {position.x, position.y, position.z};
  if (!ReadPointElement(coordinates, 3, endTag, 2))
    return false;
  position = CIEPosition3D(coordinates[0], coordinates[1], coordinates[2]);
  return true;
}

bool CLandXMLImporter::ReadPointElement2D(CIEPosition2D& position, const wchar_t* endTag, bool heightSecond)
{
  double coordinates[2] = {position.x, position.y};
  if (!ReadPointElement(coordinates, 2, endTag, heightSecond ? 1 : -1))
    return false;
  position = CIEPosition2D(coordinates[0], coordinates[1]);
  return true;
}
