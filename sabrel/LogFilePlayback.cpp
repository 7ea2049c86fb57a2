// Playback of recorded position logs: the process-wide stream and the values of the last
// record read.
#include "sabrel/LogFile.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "zentha/TextConversions.h"

#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <cstring>

FILE* CLogFile::m_stream = nullptr;
DWORD CLogFile::tickcount = 0;
int CLogFile::fix = 0;
int CLogFile::numSVs = 0;
double CLogFile::m_Northing = 0;
double CLogFile::m_Easting = 0;
double CLogFile::m_Elevation = 0;
double CLogFile::rms = 0;
double CLogFile::pdop = 0;
CString CLogFile::sensorName;

namespace {

// The longest piece of a line read at once; the rest of a longer line follows as lines of
// their own.
constexpr int kLinePiece = 99;
// The tag and twelve fields; further tokens of a line are ignored.
constexpr int kTokens = 13;

// Reads the next line (or piece of a line) into `line`. CR LF, a lone LF and a lone CR end a
// line and belong to no line. False at the end of the file when nothing was read.
bool ReadLine(FILE* stream, char (&line)[kLinePiece + 1])
{
  int n = 0;
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF) {
      line[n] = '\0';
      return n > 0;
    }
    if (c == '\n' || c == '\r') {
      // A CR LF pair is one line end.
      if (c == '\r') {
        const int next = std::getc(stream);
        if (next != '\n' && next != EOF)
          std::ungetc(next, stream);
      }
      break;
    }
    line[n++] = static_cast<char>(c);
    if (n == kLinePiece)
      break;
  }
  line[n] = '\0';
  return true;
}

// A decimal integer as the runtime reads one (leading spaces and a sign, up to the first
// non-digit, 0 when there is none), saturated to [lo, hi] when its text overflows.
long long ReadInteger(const char* token, long long lo, long long hi)
{
  const long long v = _atoi64(token);
  return v < lo ? lo : v > hi ? hi : v;
}

int ReadInt(const char* token)
{
  return static_cast<int>(ReadInteger(token, INT_MIN, INT_MAX));
}

// The record time: any text "%lu" writes reads back exactly; a negative number keeps its
// 32-bit pattern, as the runtime's integer read gives it.
DWORD ReadTime(const char* token)
{
  return static_cast<DWORD>(static_cast<std::uint32_t>(ReadInteger(token, INT_MIN, UINT32_MAX)));
}

// A decimal number in the "C" locale whatever the process locale is; as far as it is valid,
// 0 when nothing is.
double ReadDouble(const char* token)
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(token, nullptr, c);
}

CString Wide(const char* token)
{
  wchar_t text[kLinePiece + 1];
  _char2tchar(token, text, kLinePiece + 1);
  return CString(text);
}

} // namespace

bool CLogFile::OpenSelectedLogFile(const CString& path)
{
  CloseReadFile();
  m_stream = std::fopen(platform::MapPath(path.GetString()).c_str(), "rb");
  return m_stream != nullptr;
}

bool CLogFile::ReadLogPos()
{
  if (m_stream == nullptr)
    return false;
  char line[kLinePiece + 1];
  do {
    if (!ReadLine(m_stream, line))
      return false;
  } while (line[0] != '$');

  // Tokens are runs of characters between spaces; the missing ones are empty.
  const char* tokens[kTokens];
  for (const char*& t : tokens)
    t = "";
  int count = 0;
  for (char* p = line; *p != '\0' && count < kTokens;) {
    while (*p == ' ')
      ++p;
    if (*p == '\0')
      break;
    tokens[count++] = p;
    while (*p != ' ' && *p != '\0')
      ++p;
    if (*p == ' ')
      *p++ = '\0';
  }

  if (std::strcmp(tokens[0], "$GPS") == 0) {
    tickcount = ReadTime(tokens[1]);
    fix = ReadInt(tokens[2]);
    numSVs = ReadInt(tokens[3]);
    m_Northing = ReadDouble(tokens[4]);
    m_Easting = ReadDouble(tokens[5]);
    m_Elevation = ReadDouble(tokens[6]);
    rms = ReadDouble(tokens[7]);
    pdop = ReadDouble(tokens[8]);
    // The second word of a two-word sensor name ("Implement Right" gives "Right").
    sensorName = Wide(tokens[10]);
  } else if (std::strcmp(tokens[0], "$LPS") == 0) {
    tickcount = ReadTime(tokens[1]);
    m_Northing = ReadDouble(tokens[2]);
    m_Easting = ReadDouble(tokens[3]);
    m_Elevation = ReadDouble(tokens[4]);
    sensorName = Wide(tokens[5]);
  }
  return true;
}

double CLogFile::GetNorthing()
{
  return m_Northing;
}

double CLogFile::GetEasting()
{
  return m_Easting;
}

double CLogFile::GetElevation()
{
  return m_Elevation;
}

DWORD CLogFile::GetTimerCount()
{
  return tickcount;
}

CString& CLogFile::GetSensorName()
{
  return sensorName;
}

void CLogFile::CloseReadFile()
{
  CloseLogFile();
}

bool CLogFile::CloseLogFile()
{
  if (m_stream == nullptr)
    return false;
  const bool closed = std::fclose(m_stream) == 0;
  m_stream = nullptr;
  return closed;
}
