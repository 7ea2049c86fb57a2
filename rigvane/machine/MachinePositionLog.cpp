// The rolling set of position log files: naming, throttling, rolling and the folder's budget.
#include "rigvane/machine/MachinePositionLog.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "platform/base/FileFind.h"
#include "platform/base/Path.h"
#include "rigvane/machine/Machine.h"
#include "zentha/Paths.h"

#include <chrono>

namespace {

// Milliseconds between 1601-01-01 (FILETIME) and 1970-01-01.
constexpr ULONGLONG kFileTimeEpochMs = 11644473600000ull;
constexpr int kMaxNameSuffix = 1000;
// A file name holds at most 255 bytes; the rest is left for the time, the "_n" suffix and the
// extension that follow the machine's name.
constexpr std::size_t kMaxNameBytes = 200;

ULONGLONG SystemNow()
{
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool DiskFreeSpace(const CString& folder, ULONGLONG& freeBytes)
{
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(folder.GetString(), &available, nullptr, nullptr))
    return false;
  freeBytes = available.QuadPart;
  return true;
}

ULONGLONG FileTimeMs(const FILETIME& time)
{
  const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const ULONGLONG ms = ticks / 10000;
  return ms > kFileTimeEpochMs ? ms - kFileTimeEpochMs : 0;
}

bool FileCreationTime(const CString& path, ULONGLONG& created)
{
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.GetString(), GetFileExInfoStandard, &data))
    return false;
  created = FileTimeMs(data.ftCreationTime);
  return true;
}

// The local time of the moment `ms` itself, with the daylight saving in force then (converting
// with the offset in force now would name a winter moment an hour off in summer).
SYSTEMTIME LocalTimeOf(ULONGLONG ms)
{
  const ULONGLONG ticks = (ms + kFileTimeEpochMs) * 10000;
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME out{};
  ::FileTimeToSystemTime(&time, &utc);
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &out))
    out = utc;
  return out;
}

CString WithoutTrailingSeparator(CString folder)
{
  while (folder.GetLength() > 1 && (folder.Right(1) == L"\\" || folder.Right(1) == L"/"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

} // namespace

CMachinePositionLog::CMachinePositionLog(CQuantityUnits* units, const CString& folder, UINT maxFileSize,
                                         UINT maxFolderSize, Seams seams)
    : m_units(units ? units : CQuantityUnits::Instance()),
      m_folder(WithoutTrailingSeparator(folder.IsEmpty() ? _tempFilePath() : folder)),
      m_maxFileSize(maxFileSize ? maxFileSize : kDefaultMaxFileSize),
      m_maxFolderSize(maxFolderSize ? maxFolderSize : kDefaultMaxFolderSize), m_seams(std::move(seams))
{
  if (!m_seams.now)
    m_seams.now = SystemNow;
  if (!m_seams.freeSpace)
    m_seams.freeSpace = DiskFreeSpace;
  if (!m_seams.creationTime)
    m_seams.creationTime = FileCreationTime;
}

CMachinePositionLog::~CMachinePositionLog()
{
  Close();
}

CString CMachinePositionLog::FileNameOfMachine(const CString& name)
{
  CString out;
  // The file system counts a name's bytes as the file layer writes them: the name ends before the
  // first character that would take it past its share, so no character is split.
  std::size_t bytes = 0;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    const bool forbidden = c < 0x20 || wcschr(L"\\/:*?\"<>|", c) != nullptr;
    const wchar_t kept = forbidden ? L'_' : c;
    bytes += platform::PathToUtf8(std::wstring_view(&kept, 1)).size();
    if (bytes > kMaxNameBytes)
      break;
    out += kept;
  }
  // No ".." survives, so a name never climbs out of the folder.
  while (out.Find(L"..") >= 0)
    out.Replace(L"..", L"__");
  return out;
}

CString CMachinePositionLog::CurrentPath()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return IsOpen() ? GetFilePath() : CString();
}

// ---- Opening and closing ----

int CMachinePositionLog::Open(CMachine* machine, UINT interval, CFileException* error)
{
  if (!machine || machine->Name().IsEmpty())
    return 0;
  // Built before the lock: the machine takes its own locks to describe itself.
  const std::string xml = MachineXML(machine);
  std::lock_guard<std::mutex> hold(m_lock);
  m_machineName = machine->Name();
  m_interval = interval;
  CloseLocked();
  return OpenLocked(xml, error);
}

int CMachinePositionLog::OpenLocked(const std::string& xml, CFileException* error)
{
  ULONGLONG freeBytes = 0;
  if (m_seams.freeSpace(m_folder, freeBytes) && freeBytes < kMinFreeSpace)
    return 0;
  const CString path = NextFileName();
  if (path.IsEmpty() ||
      !CMachinePositionLogFile::Open(path, modeCreate | modeReadWrite | shareExclusive, error))
    return 0;
  m_lastLogged = m_seams.now();
  if (!SetMachineInfo(xml)) {
    // A log without its machine cannot be replayed.
    CloseLocked();
    ::DeleteFileW(path.GetString());
    return 0;
  }
  return 1;
}

void CMachinePositionLog::Close()
{
  std::lock_guard<std::mutex> hold(m_lock);
  CloseLocked();
}

void CMachinePositionLog::CloseLocked()
{
  if (!IsOpen())
    return;
  try {
    CFile::Close();
  } catch (CException* failure) {
    failure->Delete();
    Abort();
  }
}

CString CMachinePositionLog::NextFileName()
{
  CString time;
  m_units->FormatLogTime(LocalTimeOf(m_seams.now()), time);
  const CString base = m_folder + L"\\" + FileNameOfMachine(m_machineName) + L"_" + time;
  CString path = base + L".ml3";
  for (int suffix = 2; ::GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES; ++suffix) {
    if (suffix > kMaxNameSuffix)
      return CString();
    path.Format(L"%s_%i.ml3", base.GetString(), suffix);
  }
  return path;
}

// ---- Writing ----

int CMachinePositionLog::WritePosition(const mblog_Position& position, CMachine* machine)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!IsOpen())
    return 0;
  // A position before the last one comes after the clock was set back (the receiver sets it):
  // it is no repeat for the throttle to skip, and it starts a new file, as a file's records keep
  // their time order.
  const bool clockSetBack = position.time < m_lastLogged;
  if (!clockSetBack && position.time + kIntervalSlack < m_lastLogged + m_interval)
    return 0;
  try {
    const ULONGLONG first = GetFirstPosRecordTime();
    const bool spanFull = first != 0 && position.time > first && position.time - first > kMaxTimeOffset;
    // A file without a record has nothing to hand on: it takes the position whatever its size.
    if (first != 0 && (GetLength() + kRollMargin > m_maxFileSize || spanFull || clockSetBack)) {
      Roll();
      if (!IsOpen())
        return 0;
    }
  } catch (CException* failure) {
    failure->Delete();
    return 0;
  }
  if (!CMachinePositionLogFile::WritePosition(position, machine))
    return 0;
  m_lastLogged = position.time;
  return 1;
}

// The next file takes the configuration the current one carries; when that cannot be read the
// current file goes on growing.
void CMachinePositionLog::Roll()
{
  DeleteOldFiles();
  std::string xml;
  if (!GetMachineInfo(xml) || xml.empty())
    return;
  CloseLocked();
  OpenLocked(xml, nullptr);
}

void CMachinePositionLog::DeleteOldFiles()
{
  const ULONGLONG current = GetLength();
  ULONGLONG total = 0;
  CString oldest;
  CheckFolderContents(total, oldest);
  while (total + current >= m_maxFolderSize && !oldest.IsEmpty()) {
    // A file that cannot go (read-only, in use) ends the clean-up.
    if (!::DeleteFileW(oldest.GetString()))
      return;
    CheckFolderContents(total, oldest);
  }
}

void CMachinePositionLog::CheckFolderContents(ULONGLONG& total, CString& oldest)
{
  total = 0;
  oldest.Empty();
  ULONGLONG earliest = m_seams.now();
  CFileFind finder;
  BOOL more = finder.FindFile((m_folder + L"\\*.ml3").GetString());
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDirectory())
      continue;
    const CString path = finder.GetFilePath();
    // Files open elsewhere (the one being written among them) are left out.
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareExclusive))
      continue;
    total += file.GetLength();
    file.Abort();
    ULONGLONG created = 0;
    if (m_seams.creationTime(path, created) && created < earliest) {
      earliest = created;
      oldest = path;
    }
  }
}
