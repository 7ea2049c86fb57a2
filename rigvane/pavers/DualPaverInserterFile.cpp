#include "rigvane/pavers/DualPaver.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "zentha/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A field's text is cut at this length: longer numbers are garbage and only grow the buffer.
constexpr std::size_t kMaxFieldChars = 64;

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
  points = ParseInserterPoints(bytes.data(), bytes.size());
  return true;
}

bool CDualPaver::WriteInserterPointsToInternalFile(const std::vector<InserterPoint>& points)
{
  FileHandle file(CreateFileW(InternalInserterFilePath().GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file.Valid())
    return false;
  CQuantityUnits* units = CQuantityUnits::Instance();
  std::string text;
  for (const InserterPoint& point : points) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%0.3f,f%d\r\n", units->MetresToHDistance(point.station), int(point.code));
    if (n > 0)
      text.append(line, std::size_t(std::min(n, int(sizeof line) - 1)));
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    if (!WriteFile(file.Get(), text.data() + done, DWORD(text.size() - done), &wrote, nullptr) || wrote == 0)
      return false;
    done += wrote;
  }
  return true;
}
