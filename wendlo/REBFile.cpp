#include "wendlo/REBFile.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

// Only the first columns of a record carry data; the rest of a longer record is passed over.
constexpr std::size_t kUsedColumns = 64;

// The field of `width` columns from `first` (what the record holds of it).
std::string_view Field(std::string_view record, std::size_t first, std::size_t width)
{
  if (first >= record.size())
    return {};
  return record.substr(first, width);
}

// A name field without its leading blanks (trailing blanks stay), in the system code page.
CString Name(std::string_view record, std::size_t first, std::size_t width)
{
  std::string_view field = Field(record, first, width);
  while (!field.empty() && field.front() == ' ')
    field.remove_prefix(1);
  if (field.empty())
    return CString();
  // Narrow text converts through the system code page.
  return CString(field.data(), static_cast<int>(field.size()));
}

// A coordinate field in millimetres as metres; text that is no number counts as 0, and so does
// one the C library reads as no finite number ("nan", "inf", a value beyond a double).
double Metres(std::string_view record, std::size_t first)
{
  const std::string field(Field(record, first, 10));
  const double millimetres = std::strtod(field.c_str(), nullptr);
  return std::isfinite(millimetres) ? millimetres / 1000.0 : 0.0;
}

} // namespace

CREBFile::CREBFile()
{
  m_path[0] = L'\0';
}

CREBFile::~CREBFile()
{
  Close();
}

bool CREBFile::Open(const wchar_t* path)
{
  Close();
  if (!path)
    return false;
  m_endedEarly = false;
  m_bAfterCR = false;
  m_bStarted = false;
  std::wcsncpy(m_path, path, 259);
  m_path[259] = L'\0';
  return m_file.Open(path);
}

int CREBFile::StartLoad(int& count)
{
  count = 0;
  m_endedEarly = false;
  const long long estimate = m_file.Size() / 50;
  count = estimate > INT_MAX ? INT_MAX : static_cast<int>(estimate);
  return 1;
}

int CREBFile::LoadNextEntity(rebfile_EntityType& type)
{
  for (;;) {
    std::string record;
    std::size_t length = 0;
    char byte = 0;
    bool any = false, lineEnd = false;
    while (m_file.Next(byte)) {
      // A record ends at an LF or a CR (old Mac files); the LF of a CR LF belongs to the CR.
      const bool afterCR = m_bAfterCR;
      m_bAfterCR = false;
      if (afterCR && byte == '\n')
        continue;
      any = true;
      if (byte == '\n' || byte == '\r') {
        m_bAfterCR = byte == '\r';
        lineEnd = true;
        break;
      }
      if (length++ < kUsedColumns)
        record.push_back(byte);
    }
    if (m_file.Failed())
      m_endedEarly = true;
    // A UTF-8 byte-order mark ahead of the first record is no part of it.
    if (!m_bStarted && record.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      record.erase(0, 3);
      length -= 3;
    }
    m_bStarted = true;
    if (!any)
      return 0;
    if (length == 0) {
      // An empty record ends the load; records after it are not read, which the caller hears.
      bool more = m_file.Next(byte);
      if (more && m_bAfterCR && byte == '\n')
        more = m_file.Next(byte);
      if (more)
        m_endedEarly = true;
      return 0;
    }
    if (!lineEnd && IsCut(record)) {
      // The file stops inside its last record: what it holds of it is not an entity.
      m_endedEarly = true;
      return 0;
    }
    if (ParseRecord(record.data(), record.size())) {
      type = static_cast<rebfile_EntityType>(m_entityType);
      return 1;
    }
    // A record of another type: the next one is read.
  }
}

bool CREBFile::IsCut(std::string_view record)
{
  if (!record.empty() && record.back() == '\r')
    record.remove_suffix(1);
  if (record.size() < 2)
    return false;
  const std::string_view kind = record.substr(0, 2);
  std::size_t width = 0;
  if (kind == "45")
    width = 40; // name, east, north, elevation
  else if (kind == "49")
    width = 30; // two names
  else if (kind == "58")
    width = 50; // three names
  return record.size() < width;
}

bool CREBFile::ParseRecord(const char* data, std::size_t length)
{
  std::string_view record(data, length);
  // The carriage return of a CR LF line is no part of the last column.
  if (!record.empty() && record.back() == '\r')
    record.remove_suffix(1);
  if (record.size() < 2)
    return false;
  const char tens = record[0] == ' ' ? '0' : record[0];
  const char units = record[1];
  if (tens < '0' || tens > '9' || units < '0' || units > '9')
    return false;
  switch ((tens - '0') * 10 + (units - '0')) {
  case 45:
    m_pointName = Name(record, 2, 7);
    m_point.east = Metres(record, 10);
    m_point.north = Metres(record, 20);
    m_point.elev = Metres(record, 30);
    m_entityType = rebfile_Point;
    return true;
  case 49:
    m_breakFrom = Name(record, 10, 10);
    m_breakTo = Name(record, 20, 10);
    m_entityType = rebfile_Breakline;
    return true;
  case 58:
    m_triangle[0] = Name(record, 20, 10);
    m_triangle[1] = Name(record, 30, 10);
    m_triangle[2] = Name(record, 40, 10);
    m_entityType = rebfile_Triangle;
    return true;
  default:
    return false;
  }
}

int CREBFile::GetPointEntity(geo_nee& point, CString& name) const
{
  if (m_entityType != rebfile_Point)
    return 0;
  point = m_point;
  name = m_pointName;
  return 1;
}

int CREBFile::GetTriangleEntity(CString& first, CString& second, CString& third) const
{
  if (m_entityType != rebfile_Triangle)
    return 0;
  first = m_triangle[0];
  second = m_triangle[1];
  third = m_triangle[2];
  return 1;
}

int CREBFile::GetBreaklineEntity(CString& from, CString& to) const
{
  if (m_entityType != rebfile_Breakline)
    return 0;
  from = m_breakFrom;
  to = m_breakTo;
  return 1;
}

void CREBFile::Close()
{
  m_file.Close();
}
