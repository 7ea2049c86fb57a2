// Point names, the dictionaries of descriptions, extended-code formats and code values, and the
// drilled-depth column of extended codes.
#include "project/QJ3File.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3FileInternal.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>

using namespace qjfile_detail;

namespace {

// The leading number of an extended code, 0 when it holds none; what the C library reads as no
// finite number ("nan", "inf", beyond a double) holds none either.
double CodeNumber(const CString& code)
{
  const double value = std::wcstod(code.GetString(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

// Adds one to a run of decimal digits keeping at least its width ("0099" -> "0100").
std::wstring IncrementDigits(std::wstring digits)
{
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != L'9') {
      ++digits[i];
      return digits;
    }
    digits[i] = L'0';
  }
  return L"1" + digits;
}

// The column whose format field begins with `token` (its first occurrence at a multiple of five),
// or -1.
int TokenColumn(const wchar_t* format, const wchar_t* token)
{
  if (!format)
    return -1;
  const wchar_t* at = std::wcsstr(format, token);
  if (!at)
    return -1;
  const std::ptrdiff_t offset = at - format;
  return offset % 5 == 0 ? static_cast<int>(offset / 5) : -1;
}

} // namespace

void CQJ3File::SetPtName(const wchar_t* name, qjfile_Point& point)
{
  if (!point.SetName(name))
    throw std::bad_alloc();
}

// The name is advanced as a whole text, whatever its length: the first run of digits grows by one
// keeping its width, else the last letter moves to the next character code.
const wchar_t* CQJ3File::IncrementPtName(CString& name)
{
  if (name.IsEmpty())
    return name.GetString();
  const std::wstring text(name.GetString());
  const std::size_t first =
      std::find_if(text.begin(), text.end(), [](wchar_t c) { return std::iswdigit(c) != 0; }) - text.begin();
  if (first < text.size()) {
    std::size_t end = first;
    while (end < text.size() && std::iswdigit(text[end]))
      ++end;
    const std::wstring next = text.substr(0, first) + IncrementDigits(text.substr(first, end - first)) + text.substr(end);
    name = next.c_str();
    return name.GetString();
  }
  for (std::size_t i = text.size(); i-- > 0;) {
    if (std::iswalpha(text[i])) {
      std::wstring next = text;
      next[i] = static_cast<wchar_t>(next[i] + 1);
      name = next.c_str();
      break;
    }
  }
  return name.GetString();
}

bool CQJ3File::AssignNextPtName(std::uint16_t layer, qjfile_Point& point)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return false;
  SetPtName(m_layers[layer]->nextPtName.GetString(), point);
  IncrementPtName(m_layers[layer]->nextPtName);
  return true;
}

std::uint16_t CQJ3File::AddPointExtendedCode(std::uint16_t table, const wchar_t* text, std::uint64_t time)
{
  Lock lock(*this);
  if (m_tables.size() <= table)
    m_tables.resize(static_cast<std::size_t>(table) + 1);
  m_modified = 1;
  StringTable& t = m_tables[table];
  if (!text || !*text) {
    t.last.Empty();
    return qjfile_None16;
  }
  if (time == 0)
    time = NowJava();
  const CString key(text);
  std::uint16_t position;
  auto found = t.index.find(key);
  if (found == t.index.end()) {
    // Entries are numbered in 16 bits with 0xFFFF for none: a dictionary that full takes no
    // further text, and a number past it would name another point's text.
    if (t.texts.size() >= qjfile_None16) {
      t.last = key;
      return qjfile_None16;
    }
    position = static_cast<std::uint16_t>(t.texts.size());
    t.texts.push_back(key);
    t.index.emplace(key, std::make_pair(position, time));
  } else {
    position = found->second.first;
    if (time > found->second.second)
      found->second.second = time;
  }
  t.last = key;
  return position;
}

std::uint64_t CQJ3File::StringTableTime(std::uint16_t table, const CString& text) const
{
  if (table >= m_tables.size())
    return 0;
  auto found = m_tables[table].index.find(text);
  return found == m_tables[table].index.end() ? 0 : found->second.second;
}

qelv_lib::tlVector<CString> CQJ3File::GetPointDescriptions() const
{
  qelv_lib::tlVector<CString> out;
  for (const auto& entry : m_tables[0].index)
    out.push_back(entry.first);
  return out;
}

qelv_lib::tlVector<CString> CQJ3File::GetExtendedPointCodes(std::uint16_t column) const
{
  qelv_lib::tlVector<CString> out;
  const std::size_t table = static_cast<std::size_t>(column) + 2;
  if (table < m_tables.size())
    for (const auto& entry : m_tables[table].index)
      out.push_back(entry.first);
  return out;
}

qelv_lib::tlVector<CString> CQJ3File::GetControlPointDescriptions()
{
  std::vector<CString> all;
  for (int i = 0; i < m_transformation.NumberOfPoints(); ++i) {
    const morvath_CalibrationPoint* p = m_transformation.NthPoint(i);
    if (p && p->description[0])
      all.emplace_back(p->description);
  }
  std::sort(all.begin(), all.end(), [](const CString& a, const CString& b) { return a.Compare(b.GetString()) < 0; });
  all.erase(std::unique(all.begin(), all.end()), all.end());
  qelv_lib::tlVector<CString> out;
  for (const CString& text : all)
    out.push_back(text);
  return out;
}

bool CQJ3File::IsControlPointNameUnique(const CString& name)
{
  CString wanted = name;
  wanted.MakeLower();
  for (int i = 0; i < m_transformation.NumberOfPoints(); ++i) {
    const morvath_CalibrationPoint* p = m_transformation.NthPoint(i);
    if (!p)
      continue;
    CString have(p->name);
    have.MakeLower();
    if (have == wanted)
      return false;
  }
  return true;
}

const wchar_t* CQJ3File::FormatExtendedCodeForExport(const wchar_t* format, const CString& value, int column,
                                                     CString& out)
{
  out.Empty();
  if (value.IsEmpty())
    return out.GetString();
  out = value;
  if (!format || !*format)
    return out.GetString();
  const CQuantityUnits* units = CQuantityUnits::Instance();
  if (!units)
    return out.GetString();
  wchar_t buffer[65] = {};
  const double number = CodeNumber(value);
  if (TokenColumn(format, L"%06") == column) {
    out = units->FormatVDistanceForEdit(number, static_cast<int>(units->DistancePrecision()), buffer, 65);
  } else if (TokenColumn(format, L"%07") == column || TokenColumn(format, L"%08") == column) {
    out = units->FormatAngleForEdit(number, buffer, 65);
  }
  return out.GetString();
}

// The format is searched as a whole text, so a format of any length is read without a copy.
double CQJ3File::ExtractDrilledDepthData(const wchar_t* format, const std::vector<CString>* codes,
                                         std::uint16_t layer)
{
  Lock lock(*this);
  if (!format || !codes || layer >= m_layers.size())
    return 0.0;
  const wchar_t* at = std::wcsstr(format, L"%06");
  if (!at)
    return 0.0;
  const std::size_t column = static_cast<std::size_t>(at - format) / 5;
  if (column >= codes->size())
    return 0.0;
  return CodeNumber((*codes)[column]);
}
