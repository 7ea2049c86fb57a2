// Logging around the receiver: the receiver's own log files (opened, filled, listed and closed by
// commands), the dozer recording on the receiver with its own file name of the day, and the raw
// copy of the receiver's messages into a file of the data folder for the dozer diagnostics.
#include "dovrel/gnss/GPS.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/WinTime.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string NarrowText(const CString& text, std::size_t most)
{
  std::string out;
  for (int i = 0; i < text.GetLength() && out.size() < most; ++i) {
    const wchar_t c = text[i];
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

bool IdentifierCharacter(std::uint8_t c)
{
  return (c >= '0' && c <= 'Z') || c == '>' || c == '~';
}

int HexDigit(std::uint8_t c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace

// --- The receiver's own log files ---

bool CGPS::OpenLogFile(const CString& name)
{
  return SendOn(0x0F4, {NarrowText(name, 32)});
}

bool CGPS::EnableLogging(float intervalSeconds)
{
  return SendOn(0x0F5, {static_cast<double>(intervalSeconds)});
}

bool CGPS::SetLogFileElevationMask(int degrees)
{
  return SendOn(0x0F6, {static_cast<long long>(degrees)});
}

void CGPS::CloseLogFile()
{
  SendJCommand(0x0F7);
}

bool CGPS::IsLogging()
{
  if (!Connected() || !SendJCommand(0x0F8))
    return false;
  std::lock_guard lock(m_answerValueLock);
  return !m_strCurrentLogFile.IsEmpty();
}

bool CGPS::RefreshLogFileList()
{
  // The list is emptied when its exchange starts and fills from the answers.
  return SendJCommand(0x0FA);
}

bool CGPS::GetAFRMMode()
{
  return RetryJCommand(0x1D1, 5) && AnswerValues().LogRotation;
}

int CGPS::GetAFRMRunningCounter()
{
  return RetryJCommand(0x1D5, 5) ? AnswerValues().LogRotationCount : 0;
}

// --- The dozer recording on the receiver ---

bool CGPS::StartRazorivLogging()
{
  // The day is the sensor clock's, as everywhere in the sensor.
  const SYSTEMTIME now = Clock().UtcTime();
  bool created = false;
  for (int number = 1; number <= 100 && !created; ++number) {
    char name[64];
    std::snprintf(name, sizeof name, "Orvan2Log_%02d%02d%02d_%04d", now.wYear % 100, now.wMonth, now.wDay, number);
    created = SendOn(0x19C, {std::string(name)});
  }
  if (!created) {
    m_bRazorivLogging.store(false);
    return false;
  }
  for (jgps_CommandType c : {0x19D, 0x19E, 0x19F, 0x1A0, 0x1A1})
    SendJCommand(c);
  m_bRazorivLogging.store(true);
  return true;
}

bool CGPS::StopRazorivLogging()
{
  m_bRazorivLogging.store(false);
  return SendJCommand(0x1A2);
}

// --- The raw copy on the control computer ---

bool CGPS::LogFromGPS(bool on)
{
  CCommsAbstractionLayer* comms = Comms();
  auto write = [&](const char* text) { SendBytes(text, static_cast<DWORD>(std::strlen(text))); };
  if (comms && comms->CommsIsOpen()) {
    write("dm,/cur/file/a\r\n");
    if (on) {
      write("em,,nelq/DL\r\n");
      write("em,,nelq:1.0\r\n");
    }
  }
  if (!on) {
    std::lock_guard lock(m_rawCopyLock);
    m_strGPSLogFile.Empty(); // switching on again starts a new file
  }
  m_bLoggingFromGPS.store(on);
  return on;
}

void CGPS::SetRawCopyFolder(const CString& folder)
{
  std::lock_guard lock(m_rawCopyLock);
  m_strRawCopyFolder = folder;
  if (!m_strRawCopyFolder.IsEmpty() && m_strRawCopyFolder.Right(1) != L"\\" && m_strRawCopyFolder.Right(1) != L"/")
    m_strRawCopyFolder += L"\\";
  m_strGPSLogFile.Empty();
}

CString CGPS::GPSLogFilename() const
{
  std::lock_guard lock(m_rawCopyLock);
  return m_strGPSLogFile;
}

bool CGPS::SetGPSLogFilename()
{
  std::lock_guard lock(m_rawCopyLock);
  const DWORD attributes = ::GetFileAttributesW(m_strRawCopyFolder);
  if (m_strRawCopyFolder.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    m_strGPSLogFile.Empty();
    return false;
  }
  const SYSTEMTIME now = Clock().UtcTime();
  CString pattern;
  pattern.Format(L"%sOrvan2_GPSLog_%02d%02d%02d_????.dat", m_strRawCopyFolder.GetString(), now.wYear % 100,
                 now.wMonth, now.wDay);
  int existing = 0;
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) {
    do
      ++existing;
    while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  // With earlier files of the day deleted, the count can name one still there: the session goes
  // on to a number of its own, never into an earlier session's file.
  do
    m_strGPSLogFile.Format(L"%sOrvan2_GPSLog_%02d%02d%02d_%04d.dat", m_strRawCopyFolder.GetString(),
                           now.wYear % 100, now.wMonth, now.wDay, existing++);
  while (existing <= 9999 && ::GetFileAttributesW(m_strGPSLogFile) != INVALID_FILE_ATTRIBUTES);
  return true;
}

void CGPS::LogGPSMessage(const std::uint8_t* bytes, std::size_t length)
{
  if (!m_bLoggingFromGPS.load() || !bytes || length == 0)
    return;
  if (GPSLogFilename().IsEmpty() && !SetGPSLogFilename())
    return;
  const std::string path = platform::MapPath(std::wstring(GPSLogFilename().GetString()));
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    // The folder went missing: the next message chooses a file again.
    std::lock_guard lock(m_rawCopyLock);
    m_strGPSLogFile.Empty();
    return;
  }
  // Stored as a text file of the control computer: every line feed as CR LF.
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == '\n')
      std::fputc('\r', file);
    std::fputc(bytes[i], file);
  }
  std::fclose(file);
}

bool CGPS::ReadSecondLinkMessage(const std::function<bool(std::uint8_t&)>& readByte)
{
  std::uint8_t header[5];
  std::size_t have = 0;
  // Skip to two identifier characters and three length digits.
  while (have < 5) {
    std::uint8_t c = 0;
    if (!readByte(c))
      return false;
    const bool fits = have < 2 ? IdentifierCharacter(c) : HexDigit(c) >= 0;
    if (fits) {
      header[have++] = c;
    } else {
      // The byte may start a new header.
      have = IdentifierCharacter(c) ? 1 : 0;
      if (have)
        header[0] = c;
    }
  }
  const std::size_t length = static_cast<std::size_t>(HexDigit(header[2]) * 256 + HexDigit(header[3]) * 16 +
                                                      HexDigit(header[4]));
  std::string message(reinterpret_cast<const char*>(header), 5);
  message.reserve(5 + length);
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t c = 0;
    if (!readByte(c))
      return false; // a body cut short is not copied
    message += static_cast<char>(c);
  }
  LogGPSMessage(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  return true;
}
