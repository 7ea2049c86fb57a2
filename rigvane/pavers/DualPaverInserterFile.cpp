#include "rigvane/pavers/DualPaver.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Sync.h"
#include "zentha/GeoTypes.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A field's text is cut at this length: longer numbers are garbage and only grow the buffer.
constexpr std::size_t kMaxFieldChars = 64;
// The most stations generated from a start, an end and an interval (a million: over 50 km at the
// smallest interval).
constexpr double kMaxGeneratedInserts = 1e6;

class FileHandle {
public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle()
  {
    if (m_handle != INVALID_HANDLE_VALUE)
      CloseHandle(m_handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }

private:
  HANDLE m_handle;
};

void Append(std::string& text, char c)
{
  if (text.size() < kMaxFieldChars)
    text.push_back(c);
}

double StationMetres(const std::string& text)
{
  const double typed = std::strtod(text.c_str(), nullptr);
  return CQuantityUnits::Instance()->HDistanceToMetres(typed);
}

std::uint8_t LowByte(const std::string& text)
{
  // Digits only: the value is taken modulo 256 as it is read, so no length overflows it.
  unsigned value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      value = (value * 10u + unsigned(c - '0')) & 0xFFu;
    else
      break;
  }
  return std::uint8_t(value);
}

} // namespace

CString CDualPaver::InternalInserterFilePath()
{
  return CString(_halvexOrvanPath()) + L"\\Inserts.txt";
}

std::vector<InserterPoint> CDualPaver::ParseInserterPoints(const char* bytes, std::size_t size)
{
  std::vector<InserterPoint> points;
  std::string station;
  std::string code;
  bool inCode = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      if (inCode)
        points.push_back({StationMetres(station), LowByte(code)});
      inCode = false;
      station.clear();
      code.clear();
    } else if (c == ',' || c == ' ' || c == '\t') {
      if (!inCode) {
        inCode = true;
      } else {
        // A third field: the line is dropped.
        inCode = false;
        station.clear();
        code.clear();
      }
    } else if (c == '-') {
      if (!inCode && station.empty())
        station.push_back(c);
    } else if ((c >= '0' && c <= '9') || c == '.') {
      Append(inCode ? code : station, c);
    }
  }
  // The end of the text ends its last line: a file whose last line has no carriage return
  // (as editors and spreadsheets often leave it) keeps that insert.
  if (inCode)
    points.push_back({StationMetres(station), LowByte(code)});
  return points;
}

bool CDualPaver::ReadInserterPointsFromFile(const CString& path, std::vector<InserterPoint>& points)
{
  if (path.IsEmpty())
    return false;
  FileHandle file(CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.Valid())
    return false;
  std::string bytes;
  char buffer[16384];
  while (bytes.size() < kMaxInserterFileBytes) {
    const DWORD want = DWORD(std::min<std::size_t>(sizeof buffer, kMaxInserterFileBytes - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, want, &got, nullptr) || got == 0)
      break;
    bytes.append(buffer, got);
  }
  // A file cut at the bound ends with its last whole line.
  if (bytes.size() >= kMaxInserterFileBytes) {
    const std::size_t end = bytes.rfind('\r');
    bytes.resize(end == std::string::npos ? 0 : end + 1);
  }
  points = ParseInserterPoints(bytes.data(), bytes.size());
  return true;
}

bool CDualPaver::WriteInserterPointsToInternalFile(const std::vector<InserterPoint>& points)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  std::string text;
  for (const InserterPoint& point : points) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%0.3f,f%d\r\n", units->MetresToHDistance(point.station),
                                int(point.code));
    if (n > 0)
      text.append(line, std::size_t(std::min(n, int(sizeof line) - 1)));
  }
  // The file is replaced as one step: a save that fails part way (a full card, a power cut)
  // leaves the earlier list whole.
  return platform::WriteFileAtomically(InternalInserterFilePath().GetString(), text);
}

void CDualPaver::SetupInserterPoints(const CString& roadName)
{
  if (m_insertAlignment.IsEmpty() || m_insertAlignment != roadName)
    return;
  std::vector<InserterPoint> points;
  if (m_useInsertCSV) {
    if (!ReadInserterPointsFromFile(InternalInserterFilePath(), points)) {
      V21MessageBox(L"", L"Failed to load", MB_ICONERROR);
      return;
    }
  } else {
    if (m_insertStart == GEO_UNSET || m_insertEnd == GEO_UNSET || m_insertInterval == GEO_UNSET ||
        m_insertEnd == m_insertStart || !(m_insertInterval > 0.05))
      return;
    const double lo = std::min(m_insertStart, m_insertEnd);
    const double hi = std::max(m_insertStart, m_insertEnd);
    const auto code = static_cast<std::uint8_t>(m_insertType & 0xFF);
    // The settings come from the machine file: a range that would make more stations than any
    // road holds is refused, as other unusable settings are, instead of filling the memory.
    if (!((hi - lo) / m_insertInterval < kMaxGeneratedInserts))
      return;
    // Counted steps, so that the stations carry no running sum of the interval's rounding.
    for (long i = 0; lo + i * m_insertInterval <= hi; ++i)
      points.push_back({lo + i * m_insertInterval, code});
  }
  SetInsertPoints(points);
}

void CDualPaver::SetInsertPoints(const std::vector<InserterPoint>& points)
{
  // The steering step walks the list: the new one is taken between two passes, and its walk
  // starts over (the first step only finds its place).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_insertPoints = points;
  m_inserter = InserterWalk{};
}
