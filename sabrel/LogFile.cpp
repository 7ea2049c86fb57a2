#include "sabrel/LogFile.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "sabrel/LogClock.h"
#include "zentha/Conversions.h"
#include "zentha/TextConversions.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Holds an instance's lock for one operation.
class Hold {
public:
  explicit Hold(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~Hold() { LeaveCriticalSection(&m_lock); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

private:
  CRITICAL_SECTION& m_lock;
};

// The characters the line buffer holds besides its terminator.
constexpr std::size_t kLineChars = 256;

// Room for any text of the unit system (65 characters with the terminator).
constexpr int kUnitText = 66;

// An angle as "DD.MMSSSSSSS": degrees with at least two digits, minutes with two, then the
// seconds times 100000 rounded, with at least seven digits ("-" first for a negative angle).
// Seconds that round up to a whole minute stay 6000000: no carry into the minutes.
void AngleText(double radians, wchar_t (&out)[48])
{
  int degrees = 0;
  int minutes = 0;
  double seconds = 0;
  bool positive = true;
  _radtodms(radians, &degrees, &minutes, &seconds, &positive);
  const double scaled = seconds * 100000 + 0.5;
  // A value that is no angle (NaN, infinite) gives zero seconds rather than an undefined
  // conversion.
  const int hundredThousandths = scaled >= 0 && scaled < INT_MAX ? static_cast<int>(scaled) : 0;
  swprintf_s(out, positive ? L"%02i.%02i%07i" : L"-%02i.%02i%07i", degrees, minutes, hundredThousandths);
}

} // namespace

// The local instances still registered when the library unloads are closed (trailer when due)
// and freed. The object that does it is made at the first file a log opens: the platform's
// file and handle tables exist by then, so they are torn down after it, not before.
namespace {
struct LocalsAtUnload {
  LocalsAtUnload() = default;
  ~LocalsAtUnload()
  {
    while (!CLogFile::m_locals.empty())
      CLogFile::DestroyLocalInstance(*CLogFile::m_locals.begin());
  }
  LocalsAtUnload(const LocalsAtUnload&) = delete;
  LocalsAtUnload& operator=(const LocalsAtUnload&) = delete;
};

void CloseLocalsAtUnload()
{
  static LocalsAtUnload atUnload;
}
} // namespace

CLogFile* CLogFile::m_singleton = nullptr;
CQuantityUnits* CLogFile::m_singleton_units = nullptr;
std::set<CLogFile*> CLogFile::m_locals;

CLogFile::CLogFile(CQuantityUnits* units)
    : m_file(INVALID_HANDLE_VALUE), m_units(units), m_clock(&CLogClock::System())
{
  InitializeCriticalSection(&m_lock);
  m_line[0] = '\0';
}

CLogFile::~CLogFile()
{
  if (m_file != INVALID_HANDLE_VALUE)
    CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  DeleteCriticalSection(&m_lock);
}

// --- Lifetime ---

CLogFile* CLogFile::Instance(CQuantityUnits* units)
{
  if (m_singleton == nullptr)
    m_singleton = new CLogFile(units);
  return m_singleton;
}

CLogFile* CLogFile::Instance()
{
  if (m_singleton == nullptr) {
    m_singleton_units = CQuantityUnits::Instance();
    m_singleton = new CLogFile(m_singleton_units);
  }
  return m_singleton;
}

void CLogFile::DestroyInstance()
{
  if (m_singleton == nullptr)
    return;
  m_singleton->Close();
  delete m_singleton;
  m_singleton = nullptr;
}

CLogFile* CLogFile::LocalInstance(CQuantityUnits* units, const wchar_t* path)
{
  CLogFile* log = new CLogFile(units);
  if (path != nullptr)
    log->Open(path, 0, 1);
  log->Text(L"Local CLogFile opened", 1);
  m_locals.insert(log);
  return log;
}

void CLogFile::DestroyLocalInstance(CLogFile* log)
{
  auto it = m_locals.find(log);
  if (it == m_locals.end())
    return;
  m_locals.erase(it);
  // As DestroyInstance does: the trailer is written when the file was opened with a header.
  log->Close();
  delete log;
}

void CLogFile::SetClock(const CLogClock* clock)
{
  Hold hold(m_lock);
  m_clock = clock != nullptr ? clock : &CLogClock::System();
}

// --- Open and close ---

int CLogFile::Open(const wchar_t* path, int overwrite, int header)
{
  Hold hold(m_lock);
  // A file still open is closed first, so its handle is not lost.
  CloseLocked();
  if (path != nullptr)
    m_file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, overwrite ? CREATE_ALWAYS : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  m_frequency = m_clock->Frequency();
  m_ticksPerMs = m_frequency / 1000;
  if (m_file == INVALID_HANDLE_VALUE)
    return 0;
  CloseLocalsAtUnload();
  SetFilePointer(m_file, 0, nullptr, FILE_END);
  m_header = header;
  if (header != 0) {
    WriteNewLines(1);
    WriteText("Logging enabled ");
    wchar_t date[kUnitText] = L"";
    if (m_units != nullptr)
      m_units->FormatSystemTime(m_clock->LocalTime(), date, -1);
    _tchar2char(date, m_line, kLineChars);
    WriteBuf();
    WriteNewLines(1);
  }
  return 1;
}

void CLogFile::Close()
{
  Hold hold(m_lock);
  CloseLocked();
}

void CLogFile::CloseLocked()
{
  if (m_file != INVALID_HANDLE_VALUE) {
    if (m_header != 0) {
      WriteText("Logging disabled ");
      WriteNewLines(1);
    }
    CloseHandle(m_file);
  }
  m_file = INVALID_HANDLE_VALUE;
  m_header = 0;
}

int CLogFile::IsOpen()
{
  Hold hold(m_lock);
  return m_file != INVALID_HANDLE_VALUE ? 1 : 0;
}

// --- Pieces ---

void CLogFile::WriteBuf()
{
  DWORD written = 0;
  WriteFile(m_file, m_line, static_cast<DWORD>(std::strlen(m_line)), &written, nullptr);
}

void CLogFile::WriteText(const char* text)
{
  std::size_t n = 0;
  for (; text != nullptr && n < kLineChars && text[n] != '\0'; ++n)
    m_line[n] = text[n];
  m_line[n] = '\0';
  WriteBuf();
}

void CLogFile::WriteNewLines(WORD count)
{
  for (WORD i = 0; i < count; ++i)
    WriteText("\r\n");
}

void CLogFile::Text(const wchar_t* text, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  _tchar2char(text, m_line, kLineChars);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::SBText(const char* text, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  WriteText(text);
  WriteNewLines(newlines);
}

void CLogFile::Time(WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  m_lastCount = m_clock->Counter();
  const double ms = static_cast<double>(m_lastCount) / static_cast<double>(m_ticksPerMs);
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%.1f", ms);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::NewLine(WORD count)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  WriteNewLines(count);
}

void CLogFile::Space(WORD count)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  for (WORD i = 0; i < count; ++i)
    WriteText(" ");
}

void CLogFile::DWord(DWORD value, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%lu", value);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::Distance(double metres, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  wchar_t text[kUnitText] = L"";
  if (m_units != nullptr)
    m_units->FormatHDistance(metres, 3, text, -1);
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%S", text);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::Angle(double radians, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  wchar_t text[kUnitText] = L"";
  if (m_units != nullptr)
    m_units->FormatHAngle(radians, text, -1);
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%S", text);
  WriteBuf();
  WriteNewLines(newlines);
}

// --- Records ---

void CLogFile::WriteGPSPos(DWORD time, double latitude, double longitude, double height, int fix, int satellites,
                           double rms, double pdop, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  wchar_t lat[48];
  wchar_t lon[48];
  AngleText(latitude, lat);
  AngleText(longitude, lon);
  wchar_t heightText[kUnitText] = L"";
  wchar_t rmsText[kUnitText] = L"";
  if (m_units != nullptr) {
    m_units->FormatVDistance(height, 3, heightText, -1);
    m_units->FormatHDistance(rms, 3, rmsText, -1);
  }
  WriteText("$GPS ");
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%lu %i %i %S %S %S %S %.1f", time / 1000, fix, satellites, lat,
              lon, heightText, rmsText, pdop);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::WriteGPSPosNEZ(DWORD time, double northing, double easting, double elevation, int fix,
                              int satellites, double rms, double pdop, const CString& name, WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  char nameText[kLineChars + 1];
  _tchar2char(name.GetString(), nameText, kLineChars);
  WriteText("$GPS ");
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%lu %i %i %f %f %f %f %.1f %s", time, fix, satellites, northing,
              easting, elevation, rms, pdop, nameText);
  WriteBuf();
  WriteNewLines(newlines);
}

void CLogFile::WriteLPSPosNEZ(DWORD time, double northing, double easting, double elevation, const CString& name,
                              WORD newlines)
{
  Hold hold(m_lock);
  if (m_file == INVALID_HANDLE_VALUE)
    return;
  char nameText[kLineChars + 1];
  _tchar2char(name.GetString(), nameText, kLineChars);
  WriteText("$LPS ");
  _snprintf_s(m_line, sizeof m_line, _TRUNCATE, "%lu %f %f %f %s", time, northing, easting, elevation, nameText);
  WriteBuf();
  WriteNewLines(newlines);
}
