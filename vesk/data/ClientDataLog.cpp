/*
 * Keeps outgoing work items in dated files on disk until they are acknowledged, so that unsent
 * ones can be found again when a log is opened later. One class handles a single file: a header
 * with the first unacknowledged offset and pending count, then records on an 8-byte grid. The
 * other handles the folder: it appends to one write file, reads the older files first in name
 * order, and gives each record handed out an id that Acknowledge turns back into a file and
 * offset. Opening a log comes first, and it also rebuilds the index and deletes old files.
 */
#include "vesk/data/ClientDataLog.h"

#include "vesk/data/Strings.h"
#include "vesk/protocol/ProtoWorkItem.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/WinError.h"

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <ctime>

namespace qelv_vesk {

namespace {

constexpr std::uint16_t kVersion = 3;
constexpr std::uint32_t kMinHeader = 14;
constexpr std::uint32_t kMaxHeader = 1023;
constexpr std::uint32_t kMaxPayloadBelow3 = 1536;
// The Unix epoch as a Windows file time, in units of 100 ns counted from 1601.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ULL;

// Numbers in the files are big-endian whatever the processor, so they go through these helpers and
// not through a cast of the buffer.
std::uint16_t Be16(const std::uint8_t* p)
{
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t Be32(const std::uint8_t* p)
{
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint64_t Be64(const std::uint8_t* p)
{
  return static_cast<std::uint64_t>(Be32(p)) << 32 | Be32(p + 4);
}
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void Put64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v)
{
  Put32(out, at, static_cast<std::uint32_t>(v >> 32));
  Put32(out, at + 4, static_cast<std::uint32_t>(v));
}
// Rounds up to the 8-byte grid: 23 gives 24, and 24 stays 24. The sum is 64 bits wide so that it
// can't wrap, and a result beyond 32 bits is held at the last multiple of 8 that fits.
std::uint32_t RoundUp8(std::uint64_t n)
{
  const std::uint64_t r = (n + 7) & ~std::uint64_t{7};
  return r > 0xFFFFFFFFu ? 0xFFFFFFF8u : static_cast<std::uint32_t>(r);
}
std::uint32_t Crc(const std::uint8_t* bytes, std::uint32_t count)
{
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, count));
}
std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
  return folder + L"\\" + name;
}
// Kinds that keep no log: for these OpenLogLocked closes whatever files are open and returns
// false.
bool IsNoLogKind(const std::wstring& kind)
{
  return IsAnOfficeClient(kind) || kind == L"Plenvar" || kind == L"iPhone" || kind == L"Default";
}
std::wstring DateText(const DataLogLocalTime& t)
{
  wchar_t text[16];
  std::swprintf(text, 16, L"%04d%02d%02d", t.year, t.month, t.day);
  return text;
}

} // namespace

// The log takes its clocks and its free-space figure from these functions alone, so they can be
// replaced. Local time names the files and decides when a new day starts; UTC milliseconds stamp
// the records and measure file age.
DataLogEnvironment DataLogEnvironment::System()
{
  DataLogEnvironment env;
  env.localNow = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DataLogLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour, local.tm_min, local.tm_sec};
  };
  env.utcNowMillis = [] {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  };
  env.freeSpace = [](const std::wstring& folder, std::uint64_t& freeBytes) {
    ULARGE_INTEGER caller{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &caller, &total, &totalFree))
      return false;
    freeBytes = totalFree.QuadPart;
    return true;
  };
  return env;
}

// ---- one log file ----

CClientDataLogFile::~CClientDataLogFile()
{
  Close();
}

// Reads and writes share the handle's single file position, so the seek and the transfer after it
// must run under one hold of m_lock. The callers of ReadAt and WriteAt here hold it.
bool CClientDataLogFile::Seek(std::uint32_t offset)
{
  if (!m_file)
    return false;
  if (SetFilePointer(m_file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != 0) {
    m_lastError = GetLastError();
    return false;
  }
  return true;
}

bool CClientDataLogFile::ReadAt(std::uint32_t offset, void* bytes, std::uint32_t count)
{
  if (!Seek(offset))
    return false;
  DWORD read = 0;
  if (!ReadFile(m_file, bytes, count, &read, nullptr) || read != count) {
    m_lastError = read != count ? ERROR_HANDLE_EOF : GetLastError();
    return false;
  }
  m_lastError = 0;
  return true;
}

bool CClientDataLogFile::WriteAt(std::uint32_t offset, const void* bytes, std::uint32_t count)
{
  if (!Seek(offset))
    return false;
  DWORD written = 0;
  if (!WriteFile(m_file, bytes, count, &written, nullptr) || written != count) {
    m_lastError = GetLastError();
    return false;
  }
  m_lastError = 0;
  return true;
}

bool CClientDataLogFile::OpenHandle(const std::wstring& folder, const std::wstring& name, DWORD disposition)
{
  // Closing first may delete the previous file, and it clears m_name and m_createdHere. That is
  // why Create sets m_createdHere only after this call.
  Close();
  const std::wstring path = Join(folder, name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    m_lastError = GetLastError();
    return false;
  }
  m_file = file;
  m_path = path;
  m_name = name;
  return true;
}

// Makes an empty file and writes nothing yet. The zero version, header length and write position
// mean that the header is still due; the first AppendRecord writes it. CREATE_NEW makes an
// existing name fail, which OpenLogLocked uses to move on to the next number.
bool CClientDataLogFile::Create(const std::wstring& name, const std::wstring& folder, const std::wstring& first,
                                const std::wstring& second, const std::wstring& kind)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!OpenHandle(folder, name, CREATE_NEW))
    return false;
  m_first = first;
  m_second = second;
  m_kind = kind;
  m_createdHere = true;
  m_version = 0;
  m_headerLength = 0;
  m_size = 0;
  m_firstUnacknowledged = 0;
  m_pending = 0;
  m_writePosition = 0;
  m_lastError = 0;
  return true;
}

bool CClientDataLogFile::OpenExisting(const std::wstring& folder, const std::wstring& name)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!OpenHandle(folder, name, OPEN_EXISTING))
    return false;
  // A file opened this way is for reading and acknowledging: AppendRecord refuses it, and Close
  // won't delete it even though its write position is 0.
  m_createdHere = false;
  m_writePosition = 0;
  LARGE_INTEGER size{};
  GetFileSizeEx(m_file, &size);
  // Offsets are 32 bits wide, so a larger file is treated as ending at 0xFFFFFFFF.
  m_size = size.QuadPart > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size.QuadPart);
  if (!ReadHeaderLocked()) {
    Close();
    return false;
  }
  return true;
}

void CClientDataLogFile::Close()
{
  // The mutex is recursive because Create and OpenExisting already hold it when they get here
  // through OpenHandle.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_file) {
    // The handle was opened without delete sharing, so Windows would refuse the deletion below
    // while it is open.
    CloseHandle(m_file);
    m_file = nullptr;
    if (m_createdHere && m_writePosition == 0)
      DeleteFileW(m_path.c_str()); // created and never written: leave nothing behind
  }
  m_name.clear();
  m_createdHere = false;
  m_writePosition = 0;
}

bool CClientDataLogFile::ReadHeader()
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return ReadHeaderLocked();
}

// Loads the header into the members. The layout is version (2 bytes), header length (4), first
// unacknowledged offset (4), from version 2 on the pending count (4), and then three texts, each
// after a 2-byte length. Returning false makes OpenExisting close the file.
bool CClientDataLogFile::ReadHeaderLocked()
{
  std::uint8_t start[6];
  if (!ReadAt(0, start, 6))
    return false;
  const std::uint16_t version = Be16(start);
  const std::uint32_t headerLength = Be32(start + 2);
  // The length comes from the file and sizes the buffer below, so it is bounded first. The minimum
  // of 14 also keeps the fixed fields, which end at byte 14, inside that buffer.
  if (version >= 16 || headerLength < kMinHeader || headerLength > kMaxHeader || headerLength > m_size)
    return false;
  std::vector<std::uint8_t> header(headerLength);
  if (!ReadAt(0, header.data(), headerLength))
    return false;
  m_version = version;
  m_headerLength = headerLength;
  m_firstUnacknowledged = Be32(&header[6]);
  m_pending = version >= 2 ? Be32(&header[10]) : 0;
  // The three texts must lie within the header.
  std::uint32_t at = TextsStart();
  std::wstring* texts[] = {&m_first, &m_second, &m_kind};
  for (std::wstring* text : texts) {
    if (at + 2 > headerLength)
      return false;
    const std::uint32_t n = Be16(&header[at]);
    at += 2;
    if (at + n > headerLength)
      return false;
    *text = Utf8ToString(std::string(reinterpret_cast<const char*>(&header[at]), n));
    at += n;
  }
  // 0 (not set yet) and kNone (nothing left) are special values; any other offset must lie on the
  // grid that starts at the header's end. With a header of 64 bytes, 72 is kept, while 70 is
  // replaced by 64 and the search starts again from the first record.
  if (m_firstUnacknowledged != kNone && m_firstUnacknowledged != 0 &&
      (m_firstUnacknowledged < headerLength || (m_firstUnacknowledged - headerLength) % 8 != 0)) {
    m_firstUnacknowledged = headerLength;
    WriteCountsLocked();
  }
  return true;
}

bool CClientDataLogFile::WriteHeader()
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return WriteHeaderLocked();
}

bool CClientDataLogFile::WriteHeaderLocked()
{
  if (m_version == 0)
    m_version = kVersion;
  const std::string texts[] = {ToUtf8(m_first), ToUtf8(m_second), ToUtf8(m_kind)};
  // The length is fixed at the first write and kept from then on, because the records start right
  // behind the header. The 6 bytes are the three text lengths. As the size is rounded up before
  // the check, 1016 is the largest header possible: 1017 would become 1024 and be refused.
  if (m_headerLength == 0) {
    std::uint64_t length = TextsStart() + 6;
    for (const std::string& t : texts)
      length += t.size();
    if (RoundUp8(length) > kMaxHeader)
      return false; // texts too long for any header the reader takes
    m_headerLength = RoundUp8(length);
  }
  std::vector<std::uint8_t> header(m_headerLength, 0);
  Put16(header, 0, m_version);
  Put32(header, 2, m_headerLength);
  Put32(header, 6, m_firstUnacknowledged);
  if (m_version >= 2)
    Put32(header, 10, m_pending);
  std::size_t at = TextsStart();
  for (const std::string& t : texts) {
    if (at + 2 + t.size() > header.size())
      return false;
    Put16(header, at, static_cast<std::uint16_t>(t.size()));
    std::memcpy(&header[at + 2], t.data(), t.size());
    at += 2 + t.size();
  }
  if (!WriteAt(0, header.data(), m_headerLength))
    return false;
  if (m_size == 0)
    m_size = m_headerLength;
  // Only the first header write moves the write position; later ones rewrite the header in place
  // and leave it at the end of the records.
  if (m_writePosition == 0)
    m_writePosition = m_headerLength;
  return true;
}

bool CClientDataLogFile::WriteCounts()
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return WriteCountsLocked();
}

bool CClientDataLogFile::WriteCountsLocked()
{
  if (!m_file || m_headerLength == 0)
    return false;
  // Rewrites just the two counters at bytes 6 to 13. Before version 2 the header has no pending
  // count, so only the first four bytes go out.
  std::vector<std::uint8_t> counts(8);
  Put32(counts, 0, m_firstUnacknowledged);
  Put32(counts, 4, m_pending);
  return WriteAt(6, counts.data(), m_version >= 2 ? 8 : 4);
}

// Checks the record at an offset and reports its length on the grid. Byte 0 is the kind and byte 1
// the flags, 1 for unacknowledged and 3 for acknowledged; the time follows at byte 2. Kind 1 has a
// 2-byte type at 10 and a 2-byte length at 12, while kind 2 has a 4-byte length at 10.
bool CClientDataLogFile::RecordAt(std::uint32_t offset, std::uint8_t header[14], std::uint32_t& recordLength)
{
  // Set before any check, so that a caller stepping over a damaged record moves on by one grid
  // step.
  recordLength = 8;
  if (offset < m_headerLength || static_cast<std::uint64_t>(offset) + 14 > m_size || !ReadAt(offset, header, 14))
    return false;
  const std::uint8_t kind = header[0];
  const std::uint8_t flags = header[1];
  if ((kind != 1 && kind != 2) || (flags != 1 && flags != 3))
    return false;
  const std::uint32_t n = kind == 1 ? Be16(header + 12) : Be32(header + 10);
  // 14 bytes of header, plus 4 of checksum from version 3 on. The sum is made in 64 bits because a
  // damaged kind 2 length can be close to 4 GB. The padding isn't counted, so a last record
  // without it still passes.
  const std::uint64_t length = static_cast<std::uint64_t>(n) + (m_version >= 3 ? 18 : 14);
  // The payload (and CRC) must lie within the file.
  if (static_cast<std::uint64_t>(offset) + length > m_size)
    return false;
  // Older versions have no checksum, so limits on type and length are the test for kind 1 instead.
  if (m_version < 3) {
    if (kind == 1 && (Be16(header + 10) < 1 || Be16(header + 10) > 108 || n > kMaxPayloadBelow3))
      return false;
    recordLength = RoundUp8(length);
    return true;
  }
  // The checksum covers everything from byte 2 to the end of the payload and leaves out kind and
  // flags. With a 5-byte payload the body is 21 bytes: 17 that are summed, then the stored sum,
  // which is at byte 19 of the record.
  std::vector<std::uint8_t> body(12 + static_cast<std::size_t>(n) + 4);
  if (!ReadAt(offset + 2, body.data(), static_cast<std::uint32_t>(body.size())))
    return false;
  if (Crc(body.data(), 12 + n) != Be32(&body[12 + n]))
    return false;
  recordLength = RoundUp8(length);
  return true;
}

bool CClientDataLogFile::IsValidRecord(std::uint32_t offset)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint8_t header[14];
  std::uint32_t length;
  return RecordAt(offset, header, length);
}

bool CClientDataLogFile::IsUnacknowledged(std::uint32_t offset)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint8_t header[14];
  return ReadAt(offset, header, 14) && (header[1] & 2) == 0;
}

// Looks at the kind and flag bytes alone and doesn't verify the record. GetNextRecordLocked uses
// it to pass over records of another kind as well as acknowledged ones.
bool CClientDataLogFile::IsUnsentItem(std::uint32_t offset)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint8_t header[14];
  return ReadAt(offset, header, 14) && header[0] == 1 && (header[1] & 2) == 0;
}

// Gives out kind 1 records only, and only after the full check in RecordAt. Acknowledged ones are
// returned too; choosing the right offset is up to the caller.
bool CClientDataLogFile::ReadRecord(std::uint32_t offset, std::uint16_t& type, std::uint16_t& length,
                                    std::uint64_t& time, std::vector<std::uint8_t>& payload)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint8_t header[14];
  std::uint32_t recordLength;
  if (!RecordAt(offset, header, recordLength) || header[0] != 1)
    return false;
  time = Be64(header + 2);
  type = Be16(header + 10);
  length = Be16(header + 12);
  payload.resize(length);
  return length == 0 || ReadAt(offset + 14, payload.data(), length);
}

bool CClientDataLogFile::AppendRecord(std::uint64_t time, const CProtoWorkItem& item)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!m_file || !m_createdHere)
    return false;
  // Besides writing the header, this sets the write position to the header's end, where the first
  // record goes. If the texts don't fit, the position stays 0 and Close removes the file.
  if (m_writePosition == 0 && !WriteHeaderLocked())
    return false;
  const std::uint16_t n = item.GetLength();
  const bool withCrc = m_version >= 3;
  // A 5-byte payload needs 14 + 5 + 4 = 23 bytes and takes 24 with the checksum; the spare byte
  // stays zero.
  const std::uint32_t recordLength = RoundUp8(static_cast<std::uint32_t>(n) + (withCrc ? 18 : 14));
  std::vector<std::uint8_t> record(recordLength, 0);
  record[0] = 1;
  record[1] = 1;
  // A time of 0 asks for the current one; without a clock the record keeps 0.
  Put64(record, 2, time ? time : (m_clock ? m_clock() : 0));
  Put16(record, 10, item.GetType());
  Put16(record, 12, n);
  if (n > 0 && item.GetData())
    std::memcpy(&record[14], item.GetData(), n);
  if (withCrc)
    Put32(record, 14 + n, Crc(&record[2], 12u + n));
  // The members change only after the record is written, so after a failed write the next append
  // uses the same place again.
  const std::uint32_t at = m_writePosition;
  if (!WriteAt(at, record.data(), recordLength))
    return false;
  // Only the first pending record sets this. Later ones lie behind it and are reached by stepping.
  if (m_firstUnacknowledged == kNone || m_firstUnacknowledged == 0)
    m_firstUnacknowledged = at;
  m_size = at + recordLength;
  m_writePosition = at + recordLength;
  ++m_pending;
  // Saves the new offset and count after the record itself, so the header on disk doesn't point to
  // a record that hasn't been written.
  return WriteHeaderLocked();
}

bool CClientDataLogFile::MarkAcknowledged(std::uint32_t offset)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint8_t header[14];
  if (!ReadAt(offset, header, 14))
    return false;
  // Only the flag byte changes, from 1 to 3. The checksum starts at byte 2, so the record stays
  // valid without a new sum. A record acknowledged twice is counted down once.
  if ((header[1] & 2) == 0) {
    const std::uint8_t flags = 3;
    if (!WriteAt(offset + 1, &flags, 1))
      return false;
    if (m_pending > 0)
      --m_pending;
  }
  return WriteCountsLocked();
}

std::uint32_t CClientDataLogFile::NextRecord(std::uint32_t offset)
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return NextRecordLocked(offset);
}

// Finds the next valid record after an offset, acknowledged or not. Reaching the end has a lasting
// effect: the file is marked as having nothing pending, in memory and on disk, and kNone is
// returned.
std::uint32_t CClientDataLogFile::NextRecordLocked(std::uint32_t offset)
{
  std::uint8_t header[14];
  std::uint32_t length;
  // 64 bits wide, so that stepping near the 4 GB limit passes m_size and doesn't wrap to the
  // file's start.
  std::uint64_t at = offset;
  bool valid = RecordAt(offset, header, length);
  if (!valid && m_version < 3)
    at = m_size; // before version 3 nothing follows a damaged record
  else
    at += length;
  while (at + 14 <= m_size) {
    if (RecordAt(static_cast<std::uint32_t>(at), header, length))
      return static_cast<std::uint32_t>(at);
    if (m_version < 3)
      break;
    at += 8; // a damaged record: go on along the grid
  }
  m_firstUnacknowledged = kNone;
  m_pending = 0;
  WriteCountsLocked();
  return kNone;
}

std::uint32_t CClientDataLogFile::FirstUnacknowledged()
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_firstUnacknowledged == kNone)
    return kNone;
  // The stored offset may be out of date, since MarkAcknowledged doesn't move it. The search
  // starts there, steps over acknowledged records, and saves the new place only if it differs.
  const std::uint32_t stored = m_firstUnacknowledged;
  std::uint32_t at = stored == 0 ? m_headerLength : stored;
  std::uint8_t header[14];
  std::uint32_t length;
  // Stepping from the start: the first valid record at or after `at`.
  if (!RecordAt(at, header, length)) {
    at = NextRecordLocked(at);
    if (at == kNone || at == 0)
      return at;
    RecordAt(at, header, length);
  }
  while (true) {
    if ((header[1] & 2) == 0) {
      m_firstUnacknowledged = at;
      if (at != stored)
        WriteCountsLocked();
      return at;
    }
    at = NextRecordLocked(at);
    if (at == kNone || at == 0)
      return at;
    RecordAt(at, header, length);
  }
}

// ---- the log ----

CClientDataLog::CClientDataLog(DataLogEnvironment environment) : m_env(std::move(environment))
{
  m_writeFile.SetClock(m_env.utcNowMillis);
}

CClientDataLog::~CClientDataLog()
{
  m_writeFile.Close();
  m_readFile.Close();
}

// Join puts in its own backslash, so one at the end is dropped here.
void CClientDataLog::SetFolder(const std::wstring& folder)
{
  m_folder = folder;
  if (!m_folder.empty() && (m_folder.back() == L'\\' || m_folder.back() == L'/'))
    m_folder.pop_back();
}

std::vector<std::pair<std::wstring, std::uint64_t>> CClientDataLog::FolderFiles(const std::wstring& pattern) const
{
  std::vector<std::pair<std::wstring, std::uint64_t>> files;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Join(m_folder, pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return files;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      continue;
    const std::uint64_t size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    files.emplace_back(data.cFileName, size);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return files;
}

bool CClientDataLog::OpenLog(const std::wstring& kind, const std::wstring& first, const std::wstring& second)
{
  Lock guard(*this);
  return OpenLogLocked(kind, first, second);
}

bool CClientDataLog::OpenLogLocked(const std::wstring& kind, const std::wstring& first, const std::wstring& second)
{
  // Compared before the members are overwritten. WriteItem passes those same members in, so for it
  // nothing has changed and a new file is made only because it closed the old one or none was
  // open.
  const bool changed = kind != m_kind || first != m_first || second != m_second;
  m_kind = kind;
  m_first = first;
  m_second = second;
  if (!(m_writeFile.IsOpen() && !changed)) {
    m_writeFile.Close();
    m_readFile.Close();
    if (m_folder.empty() || IsNoLogKind(kind))
      return false;
    const DataLogLocalTime now = m_env.localNow();
    const std::wstring date = DateText(now);
    unsigned long largest = 0;
    for (const auto& [name, size] : FolderFiles(date + L"_????*.dat")) {
      (void)size;
      // The counter starts at index 9, after eight date digits and an underscore. From "0007.dat"
      // the conversion reads 7 and stops at the dot, so 8 is the first number tried.
      if (name.size() > 9)
        largest = std::max(largest, std::wcstoul(name.c_str() + 9, nullptr, 10));
    }
    bool created = false;
    for (unsigned long counter = largest + 1; counter < largest + 10000 && !created; ++counter) {
      wchar_t number[16];
      std::swprintf(number, 16, L"%04lu", counter);
      const std::wstring name = date + L"_" + number + L".dat";
      if (m_writeFile.Create(name, m_folder, first, second, kind)) {
        created = true;
        m_writeFileName = name;
        // Only a name that is already taken leads on to the next number; any other error, such as
        // a missing folder, would come back for each one.
        m_writeFileCreated = now;
      } else if (m_writeFile.LastError() != ERROR_FILE_EXISTS && m_writeFile.LastError() != ERROR_ALREADY_EXISTS) {
        return false;
      }
    }
    if (!created)
      return false;
  }
  RebuildFileIndex();
  PurgeOldFiles();
  return true;
}

// Gives a file name its number, or updates the count of one already known. A name keeps its number
// when the index is rebuilt, and m_sent relies on that to identify files.
std::uint32_t CClientDataLog::RegistryNumber(const std::wstring& name, std::int32_t pending)
{
  auto it = m_registry.find(name);
  if (it == m_registry.end())
    it = m_registry.emplace(name, std::make_pair(m_nextFileNumber++, pending)).first;
  else
    it->second.second = pending;
  return it->second.first;
}

// Scans the folder for files that still have records to send, deletes finished ones and picks
// where reading starts. Files with another second text are left out of the index and aren't
// deleted here.
void CClientDataLog::RebuildFileIndex()
{
  if (m_folder.empty())
    return;
  Index index;
  for (const auto& [name, size] : FolderFiles(L"????????_????*.dat")) {
    if (size == 0 || name == m_writeFileName)
      continue;
    CClientDataLogFile file;
    if (!file.OpenExisting(m_folder, name))
      continue;
    std::uint32_t first = file.FirstUnacknowledgedOffset();
    // Any value but kNone keeps the file from being deleted below, so finished files of the write
    // file's day stay. The first eight characters are the date.
    if (m_writeFile.IsOpen() && name.compare(0, 8, m_writeFileName, 0, 8) == 0)
      first = first == CClientDataLogFile::kNone ? 1 : first; // a file of the write file's day counts as pending
    const std::wstring second = file.SecondText();
    const std::int32_t pending = static_cast<std::int32_t>(file.PendingCount());
    // Closed before the deletion below, which Windows would refuse while this handle is open.
    file.Close();
    if (second != m_second)
      continue;
    if (first == CClientDataLogFile::kNone) {
      DeleteFileW(Join(m_folder, name).c_str());
      continue;
    }
    RegistryNumber(name, pending);
    index[name] = m_registry[name];
  }
  m_readFileName.clear();
  m_readCursor = 0;
  // The index is sorted by name, that is by date and then counter, so the first file with
  // something unacknowledged is the oldest.
  for (const auto& [name, entry] : index) {
    (void)entry;
    if (!OpenAsReadFile(name))
      continue;
    const std::uint32_t first = m_readFile.FirstUnacknowledged();
    if (first != 0 && first != CClientDataLogFile::kNone) {
      m_readFileName = name;
      m_readCursor = first;
      break;
    }
  }
  if (m_writeFile.IsOpen()) {
    RegistryNumber(m_writeFileName, static_cast<std::int32_t>(m_writeFile.PendingCount()));
    index[m_writeFileName] = m_registry[m_writeFileName];
    if (m_readFileName.empty()) {
      m_readFileName = m_writeFileName;
      m_readCursor = 0;
    }
  }
  m_index.swap(index);
  // Ids handed out before a rebuild are no longer known, and Acknowledge returns false for them.
  // Their records are found again and get new ids.
  m_sent.clear();
}

void CClientDataLog::PurgeOldFiles()
{
  if (m_folder.empty())
    return;
  std::uint64_t freeBytes = 0;
  const bool known = m_env.freeSpace(m_folder, freeBytes);
  // Files are kept 14 days, or 1 day if space is low. Failing to learn the free space counts as
  // low.
  const std::uint64_t days = known && freeBytes >= kLowFreeSpace ? 14 : 1;
  const std::uint64_t now = m_env.utcNowMillis();
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Join(m_folder, L"????????_????*.dat").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return;
  std::vector<std::wstring> doomed;
  do {
    const std::wstring name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == m_writeFileName)
      continue;
    const std::uint64_t size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    const std::uint64_t fileTime =
        static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    // 10000 units of 100 ns make a millisecond. A time before 1970 becomes 0 and so counts as very
    // old; one later than now isn't deleted for its age.
    const std::uint64_t written = fileTime > kFileTimeOf1970 ? (fileTime - kFileTimeOf1970) / 10000 : 0;
    if (size == 0 || (now > written && now - written > days * 86400000ULL))
      doomed.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  for (const std::wstring& name : doomed) {
    // The read file's handle would block its deletion. The name may stay in m_index;
    // GetNextRecordLocked moves on when it can't open such a file.
    if (name == m_readFileName)
      m_readFile.Close();
    DeleteFileW(Join(m_folder, name).c_str());
  }
}

bool CClientDataLog::WriteItem(std::uint64_t time, const CProtoWorkItem& item)
{
  Lock guard(*this);
  if (m_writeFile.IsOpen()) {
    const DataLogLocalTime now = m_env.localNow();
    // Each date has its own files: the same day of another month or year is another date.
    const bool otherDate = now.day != m_writeFileCreated.day || now.month != m_writeFileCreated.month ||
                           now.year != m_writeFileCreated.year;
    // The size is checked before the append, so a file can pass the limit by the record that
    // follows. Closing first is what makes OpenLogLocked create a new file, as the names haven't
    // changed.
    if (otherDate || m_writeFile.WritePosition() > kRolloverSize) {
      m_writeFile.Close();
      if (!OpenLogLocked(m_kind, m_first, m_second))
        return false;
    }
  } else if (!OpenLogLocked(m_kind, m_first, m_second)) {
    return false;
  }
  const bool ok = m_writeFile.AppendRecord(time, item);
  // Keeps the figure that GetPendingCount adds up in step with the file.
  auto it = m_index.find(m_writeFileName);
  if (it != m_index.end())
    it->second.second = static_cast<std::int32_t>(m_writeFile.PendingCount());
  return ok;
}

// There is one read file at a time. Asking for another name closes the current one, even if the
// new one can't be opened.
bool CClientDataLog::OpenAsReadFile(const std::wstring& name)
{
  if (m_readFile.IsOpen() && m_readFile.Name() == name)
    return true;
  return m_readFile.OpenExisting(m_folder, name);
}

bool CClientDataLog::GetNextRecord(std::uint16_t& type, std::uint16_t& length, std::uint64_t& time,
                                   std::vector<std::uint8_t>& payload, std::uint32_t& recordId)
{
  Lock guard(*this);
  return GetNextRecordLocked(type, length, time, payload, recordId);
}

// Finds the oldest unsent item without using it up: until it is acknowledged, repeated calls
// return the same record. Older files are searched from the cursor on, and the write file comes
// last.
bool CClientDataLog::GetNextRecordLocked(std::uint16_t& type, std::uint16_t& length, std::uint64_t& time,
                                         std::vector<std::uint8_t>& payload, std::uint32_t& recordId)
{
  CClientDataLogFile* file = nullptr;
  std::uint32_t at = 0;
  if (m_readFileName != m_writeFileName) {
    if (m_readCursor == 0)
      return false;
    std::wstring name = m_readFileName;
    at = m_readCursor;
    while (true) {
      if (OpenAsReadFile(name)) {
        while (at != 0 && at != CClientDataLogFile::kNone && !m_readFile.IsUnsentItem(at))
          at = m_readFile.NextRecord(at);
        if (at == 0)
          return false;
        if (at != CClientDataLogFile::kNone) {
          file = &m_readFile;
          m_readFileName = name;
          break;
        }
        m_readFile.Close();
      }
      // Goes to the next name in order, or to the first one if the current name has left the
      // index.
      auto next = m_index.upper_bound(name);
      if (m_index.find(name) == m_index.end())
        next = m_index.begin();
      if (next == m_index.end())
        return false;
      name = next->first;
      if (name == m_writeFileName) {
        m_readFileName = name;
        break;
      }
      OpenAsReadFile(name);
      at = m_readFile.FirstUnacknowledged();
    }
  }
  if (!file) {
    if (!m_writeFile.IsOpen())
      return false;
    at = m_writeFile.FirstUnacknowledged();
    if (at == CClientDataLogFile::kNone || at == 0)
      return false;
    file = &m_writeFile;
  }
  if (!file->ReadRecord(at, type, length, time, payload))
    return false;
  m_readCursor = at;
  auto reg = m_registry.find(file == &m_writeFile ? m_writeFileName : m_readFileName);
  if (reg == m_registry.end())
    return false;
  const auto key = std::make_pair(reg->second.first, at);
  // A record that is already out keeps its id, so sending it again doesn't leave several ids for
  // one place.
  for (const auto& [id, place] : m_sent)
    if (place == key) {
      recordId = id;
      return true;
    }
  recordId = m_nextRecordId++;
  m_sent[recordId] = key;
  return true;
}

bool CClientDataLog::Acknowledge(std::uint32_t recordId)
{
  Lock guard(*this);
  auto sent = m_sent.find(recordId);
  if (sent == m_sent.end())
    return false;
  const auto [number, offset] = sent->second;
  const std::wstring* name = nullptr;
  // The registry is keyed by name, so the number is looked up by going through it.
  for (const auto& [n, entry] : m_registry)
    if (entry.first == number)
      name = &n;
  if (!name)
    return false;
  const std::wstring fileName = *name;
  CClientDataLogFile* file = nullptr;
  if (fileName == m_writeFileName && m_writeFile.IsOpen()) {
    file = &m_writeFile;
  } else {
    if (!OpenAsReadFile(fileName))
      return false;
    file = &m_readFile;
  }
  const bool ok = file->MarkAcknowledged(offset);
  if (ok) {
    // The cursor moves only if the acknowledged record is the one it stands on; one acknowledged
    // out of order is skipped later through its flag.
    if (fileName == m_readFileName && offset == m_readCursor)
      m_readCursor = file->NextRecord(offset);
    auto it = m_index.find(fileName);
    if (it != m_index.end())
      it->second.second = static_cast<std::int32_t>(file->PendingCount());
    m_registry[fileName].second = static_cast<std::int32_t>(file->PendingCount());
  }
  // The id is used up even if marking failed, and a second call with it returns false.
  m_sent.erase(sent);
  return ok;
}

// Fetches the record as GetNextRecord does, so it can move the cursor and assign an id. The next
// GetNextRecord then returns the same record under that id.
std::uint64_t CClientDataLog::GetOldestPendingTime()
{
  Lock guard(*this);
  std::uint16_t type = 0, length = 0;
  std::uint64_t time = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t id = 0;
  return GetNextRecordLocked(type, length, time, payload, id) ? time : 0;
}

// Adds the counts held in the index and opens no file. Counts of zero or below add nothing.
std::uint32_t CClientDataLog::GetPendingCount() const
{
  std::uint32_t sum = 0;
  for (const auto& [name, entry] : m_index)
    if (entry.second > 0)
      sum += static_cast<std::uint32_t>(entry.second);
  return sum;
}

// Looks only at the write file's stored offset, without searching its records or the older files.
bool CClientDataLog::HasPendingRecords()
{
  Lock guard(*this);
  return m_writeFile.IsOpen() && m_writeFile.FirstUnacknowledgedOffset() != CClientDataLogFile::kNone &&
         m_writeFile.FirstUnacknowledgedOffset() != 0;
}

} // namespace qelv_vesk
