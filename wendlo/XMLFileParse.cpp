// The LandXML reader's value parsers and curve routines: points and point lists from element text,
// angles written as degrees, minutes and seconds, and the checks that complete circular curves.
#include "wendlo/XMLFile.h"

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <numbers>

namespace {

constexpr int kValueBuffer = 518;

// White space and digits as the C library classes them; ASCII, nearly every character of a
// document, is classed without its look-up.
bool IsSpace(wchar_t c)
{
  if (c < 0x80)
    return c == L' ' || (c >= L'\t' && c <= L'\r');
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}
bool IsDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

// The longest a number read without the C library may be.
constexpr int kPlainNumber = 64;

// A plain decimal number ([-] digits [. digits] [exponent]) within the first `limit` characters
// of the text, read as the C library reads it, without its wide-character and locale machinery;
// false leaves the text to the library (a sign "+", "inf", "nan", a hexadecimal number, a value
// out of range, a text too long).
bool ReadPlainNumber(const wchar_t* text, int limit, double& value, const wchar_t** end)
{
  char narrow[kPlainNumber];
  int n = 0;
  for (; n < limit && text[n]; ++n) {
    if (n == kPlainNumber)
      return false;
    const wchar_t c = text[n];
    if (IsDigit(c) || c == L'.' || c == L'-' || c == L'+')
      narrow[n] = static_cast<char>(c);
    else if (c == L'e' || c == L'E' || c == L'd' || c == L'D')
      narrow[n] = 'e';
    else
      break;
  }
  const wchar_t next = n < limit ? text[n] : L'\0';
  if (n == 0 || narrow[0] == '+' || next == L'x' || next == L'X')
    return false;
  // A whole number of up to 15 digits (point ids, face corners) is exact as it is summed.
  const int sign = narrow[0] == '-' ? 1 : 0;
  if (n - sign <= 15 && n > sign) {
    std::uint64_t whole = 0;
    int i = sign;
    for (; i < n && narrow[i] >= '0' && narrow[i] <= '9'; ++i)
      whole = whole * 10 + static_cast<std::uint64_t>(narrow[i] - '0');
    if (i == n) {
      value = sign ? -static_cast<double>(whole) : static_cast<double>(whole);
      if (end)
        *end = text + n;
      return true;
    }
  }
  const auto [stop, error] = std::from_chars(narrow, narrow + n, value, std::chars_format::general);
  if (error != std::errc())
    return false;
  if (end)
    *end = text + (stop - narrow);
  return true;
}

// The leading number of the text as the reference run time reads it: "d" and "D" mark an
// exponent like "e" and "E". Text that holds no number reads 0.0.
double ReadNumber(const wchar_t* text, const wchar_t** end = nullptr)
{
  double plain = 0.0;
  if (ReadPlainNumber(text, INT_MAX, plain, end))
    return plain;
  wchar_t buffer[kValueBuffer];
  int n = 0;
  for (; n < kValueBuffer - 1 && text[n]; ++n)
    buffer[n] = (text[n] == L'd' || text[n] == L'D') ? L'e' : text[n];
  buffer[n] = 0;
  wchar_t* stop = nullptr;
  double v = std::wcstod(buffer, &stop);
  if (end)
    *end = text + (stop - buffer);
  return v;
}

// Reads text[from, to) as a terminated copy of it (cut at the value buffer's size) reads.
double ValueOf(const wchar_t* text, int from, int to)
{
  double plain = 0.0;
  if (ReadPlainNumber(text + from, std::min(to - from, kValueBuffer - 1), plain, nullptr))
    return plain;
  wchar_t buffer[kValueBuffer];
  int n = 0;
  for (int i = from; i < to && n < kValueBuffer - 1; ++i)
    buffer[n++] = text[i];
  buffer[n] = 0;
  return ReadNumber(buffer);
}

} // namespace

unsigned short CXMLFile::ParsePoint(const wchar_t* text, int n, double* out)
{
  return ParseValues(text, n, out, m_linearFactor, m_heightFactor);
}

unsigned short CXMLFile::ParseValues(const wchar_t* text, int n, double* out, double linear, double height)
{
  if (!text || n <= 0 || n > 516)
    return 0;
  for (int i = 0; i < n; ++i) {
    wchar_t c = text[i];
    if (!IsSpace(c) && !IsDigit(c) && c != L'.' && c != L'+' && c != L'-' && c != L'd' && c != L'D' &&
        c != L'e' && c != L'E')
      return 0;
  }
  int i = 0;
  while (i < n && IsSpace(text[i]))
    ++i;
  if (i == n)
    return 0;
  int start = i;
  while (i < n && !IsSpace(text[i]))
    ++i;
  out[0] = ValueOf(text, start, i) * linear;
  ++i; // the separator
  start = i;
  while (i < n && !IsSpace(text[i]))
    ++i;
  out[1] = (start < n ? ValueOf(text, start, i) : 0.0) * linear;
  ++i;
  if (i >= n || IsSpace(text[i])) {
    out[2] = 0.0;
    return 2;
  }
  start = i;
  while (i < n && !IsSpace(text[i]))
    ++i;
  out[2] = ValueOf(text, start, i) * height;
  return 3;
}

int CXMLFile::ParsePntList2D(const wchar_t* text, int n, double* out, DWORD& count, int heightFlag)
{
  return ParseList(text, n, out, count, 2, heightFlag);
}

int CXMLFile::ParsePntList3D(const wchar_t* text, int n, double* out, DWORD& count)
{
  return ParseList(text, n, out, count, 3, 1);
}

// The walk of both point lists: values of digits, "." and "-" separated by white space, stored in
// groups of `group`; the last value of a group takes the height factor when heightFlag is set.
int CXMLFile::ParseList(const wchar_t* text, int n, double* out, DWORD& count, int group, int heightFlag)
{
  count = 0;
  if (!text || n <= 0)
    return 0;
  int i = 0;
  while (i < n && IsSpace(text[i]))
    ++i;
  if (i == n)
    return 0;
  wchar_t value[kValueBuffer];
  int length = 0; // characters of the value being read
  int slot = 0;   // position of that value in its group
  double pending[3] = {0.0, 0.0, 0.0};
  auto endValue = [&]() {
    value[length] = 0;
    bool last = slot == group - 1;
    pending[slot] = ReadNumber(value) * (last && heightFlag ? m_heightFactor : m_linearFactor);
    length = 0;
    if (++slot == group) {
      for (int k = 0; k < group; ++k)
        out[static_cast<DWORD>(group) * count + static_cast<DWORD>(k)] = pending[k];
      ++count;
      slot = 0;
    }
  };
  for (; i < n; ++i) {
    wchar_t c = text[i];
    if (IsDigit(c) || c == L'.' || c == L'-') {
      if (length >= kValueBuffer - 1)
        break; // a value too long for its buffer ends the walk
      value[length++] = c;
    } else if (IsSpace(c) || i == n - 1) {
      if (length > 0)
        endValue();
      while (i + 1 < n && IsSpace(text[i + 1]))
        ++i;
    }
  }
  bool endedUnpaired = false;
  if (length > 0) {
    // The text ends inside a value: the last value of a group completes it, any other is dropped.
    if (slot == group - 1)
      endValue();
    else
      endedUnpaired = true;
  }
  if (slot > 0) {
    // An incomplete last group is written behind the complete ones with its missing values 0.0.
    for (int k = 0; k < group; ++k)
      out[static_cast<DWORD>(group) * count + static_cast<DWORD>(k)] = k < slot ? pending[k] : 0.0;
    endedUnpaired = true;
  }
  return count >= 2 && !endedUnpaired ? 1 : 0;
}

DWORD CXMLFile::CountPntList2D(const wchar_t* text, int n)
{
  DWORD runs = 0;
  for (int i = 0; text && i < n; ++i)
    if (!IsSpace(text[i]) && (i == 0 || IsSpace(text[i - 1])))
      ++runs;
  return runs / 2;
}

DWORD CXMLFile::CountPntList3D(const wchar_t* text, int n)
{
  DWORD runs = 0;
  for (int i = 0; text && i < n; ++i)
    if (!IsSpace(text[i]) && (i == 0 || IsSpace(text[i - 1])))
      ++runs;
  return runs / 3 + 1;
}

double CXMLFile::Points2DLength(CGeoPoint& a, CGeoPoint& b)
{
  double dn = b.Northing() - a.Northing();
  double de = b.Easting() - a.Easting();
  return std::sqrt(dn * dn + de * de);
}

void CXMLFile::CalcCurveDirAndRadius(CGeoPoint& start, CGeoPoint& centre, CGeoPoint& end)
{
  m_curveDirStart = std::atan2(start.Easting() - centre.Easting(), start.Northing() - centre.Northing());
  m_curveDirEnd = std::atan2(end.Easting() - centre.Easting(), end.Northing() - centre.Northing());
  double delta = m_curveDirEnd - m_curveDirStart;
  if (std::wcscmp(m_curveRot, L"ccw") == 0)
    delta = -delta;
  if (delta <= 0.0)
    delta += 2.0 * std::numbers::pi;
  m_curveDelta = delta;
  m_curveRadius = (Points2DLength(centre, start) + Points2DLength(centre, end)) / 2.0;
}

int CXMLFile::ValidateCurveCoordinates(CGeoPoint& start, CGeoPoint& centre, CGeoPoint& end)
{
  double rs = Points2DLength(centre, start);
  double re = Points2DLength(centre, end);
  if (std::fabs(rs - re) > 0.02)
    return 1;
  if (std::fabs(start.Northing() - end.Northing()) >= 0.001 || std::fabs(start.Easting() - end.Easting()) >= 0.001)
    return 0;
  if (m_curveLength != GEO_UNSET && std::fabs((rs + re) * std::numbers::pi - m_curveLength) > 0.02)
    return 2;
  if (m_curveRadius != GEO_UNSET && std::fabs(rs - m_curveRadius) > 0.02)
    return 2;
  return 0;
}

double CXMLFile::CalcCLElev(double station)
{
  if (!m_road)
    return GEO_UNSET;
  CGeoRoadIterator it;
  it.Set(m_road);
  double elevation = GEO_UNSET, grade = GEO_UNSET;
  it.VerticalCurveDeltas(station, elevation, grade);
  return elevation;
}

double CXMLFile::CalcGrade(double dx, double dz)
{
  if (dx < 0.0001)
    return dz > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
  return std::atan(dz / dx);
}

double CXMLFile::DMS2RAD(const wchar_t* text, int n)
{
  if (!text || n <= 0 || n >= kValueBuffer)
    return GEO_UNSET;
  wchar_t whole[kValueBuffer];
  for (int i = 0; i < n; ++i)
    whole[i] = text[i];
  whole[n] = 0;
  const wchar_t* end = nullptr;
  ReadNumber(whole, &end);
  while (*end && IsSpace(*end))
    ++end;
  if (end == whole || *end)
    return GEO_UNSET;
  wchar_t degrees[8];
  int d = 0;
  int i = 0;
  for (; i < n && whole[i] != L'.'; ++i) {
    if (whole[i] == L' ')
      continue;
    if (d >= 6)
      return GEO_UNSET;
    degrees[d++] = whole[i];
  }
  if (i == n)
    return GEO_UNSET; // no "."
  degrees[d] = 0;
  const wchar_t* degEnd = nullptr;
  double deg = ReadNumber(degrees, &degEnd);
  if (d == 0 || *degEnd)
    return GEO_UNSET;
  // The digits after the ".", blanks skipped.
  wchar_t rest[8];
  int r = 0;
  for (int k = i + 1; k < n && r < 4; ++k) {
    if (whole[k] == L' ')
      continue;
    rest[r++] = whole[k];
  }
  if (r < 3)
    return GEO_UNSET;
  wchar_t mm[3] = {rest[0], rest[1], 0};
  wchar_t ss[3] = {rest[2], r > 3 ? rest[3] : L'\0', 0};
  const wchar_t* e1 = nullptr;
  const wchar_t* e2 = nullptr;
  double minutes = ReadNumber(mm, &e1);
  double seconds = ReadNumber(ss, &e2);
  if (e1 == mm || e2 == ss || seconds == GEO_UNSET)
    return GEO_UNSET;
  double value = (std::fabs(deg) + minutes / 60.0 + seconds / 3600.0) * std::numbers::pi / 180.0;
  // A degree part written with a minus is negative, also when it is zero.
  if (deg < 0.0 || degrees[0] == L'-')
    value = -value;
  return value;
}
