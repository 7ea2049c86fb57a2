/*
 * Gives callers buffered binary and text file access over the Win32 file calls, turning failed
 * calls into thrown CFileException pointers. CFile serves small reads from a block read ahead of
 * the caller, so the handle's pointer can stand past the logical position. Before the handle is
 * used for writing, cutting or flushing, the unread part of that block is given back by seeking
 * backwards. CStdioFile reads through a second buffer of its own, adds line-end and code page
 * conversion, and follows the same rule of giving back unread bytes before it writes or seeks.
 */
#include "platform/base/CFile.h"

#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

// -----------------------------------------------------------------------------------------
// CFileException
// -----------------------------------------------------------------------------------------

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : L"")
{
}

// Looks the code up by linear search. A code missing from the table, 0 included, comes back as
// genericException, so callers must test for success before asking.
int CFileException::OsErrorToException(LONG osError)
{
  static constexpr std::pair<DWORD, int> kCauses[] = {
      {ERROR_FILE_NOT_FOUND, fileNotFound},
      {ERROR_PATH_NOT_FOUND, badPath},
      {ERROR_TOO_MANY_OPEN_FILES, tooManyOpenFiles},
      {ERROR_ACCESS_DENIED, accessDenied},
      {ERROR_INVALID_HANDLE, fileNotFound},
      {ERROR_BAD_FORMAT, invalidFile},
      {ERROR_INVALID_ACCESS, accessDenied},
      {ERROR_INVALID_DRIVE, badPath},
      {ERROR_NOT_SAME_DEVICE, badPath},
      {ERROR_NO_MORE_FILES, fileNotFound},
      {ERROR_WRITE_PROTECT, accessDenied},
      {ERROR_NOT_READY, hardIO},
      {ERROR_CRC, hardIO},
      {ERROR_SEEK, badSeek},
      {ERROR_WRITE_FAULT, accessDenied},
      {ERROR_READ_FAULT, badSeek},
      {ERROR_SHARING_VIOLATION, sharingViolation},
      {ERROR_LOCK_VIOLATION, lockViolation},
      {ERROR_HANDLE_EOF, endOfFile},
      {ERROR_HANDLE_DISK_FULL, diskFull},
      {ERROR_BAD_NETPATH, badPath},
      {ERROR_DEV_NOT_EXIST, badPath},
      {ERROR_NETNAME_DELETED, accessDenied},
      {ERROR_BAD_NET_NAME, badPath},
      {ERROR_FILE_EXISTS, accessDenied},
      {ERROR_CANNOT_MAKE, accessDenied},
      {ERROR_BUFFER_OVERFLOW, badPath},
      {ERROR_DISK_FULL, diskFull},
      {ERROR_INVALID_NAME, badPath},
      {ERROR_NEGATIVE_SEEK, badSeek},
      {ERROR_SEEK_ON_DEVICE, badSeek},
      {ERROR_DIR_NOT_EMPTY, removeCurrentDir},
      {ERROR_BAD_PATHNAME, badPath},
      {ERROR_LOCK_FAILED, lockViolation},
      {ERROR_BUSY, accessDenied},
      {ERROR_ALREADY_EXISTS, accessDenied},
      {ERROR_BAD_EXE_FORMAT, invalidFile},
      {ERROR_FILENAME_EXCED_RANGE, badPath},
      {ERROR_DIRECTORY, badPath},
      {ERROR_OPERATION_ABORTED, hardIO},
      {ERROR_IO_INCOMPLETE, hardIO},
      {ERROR_IO_PENDING, hardIO},
  };
  for (const auto& [error, cause] : kCauses) {
    if (static_cast<LONG>(error) == osError)
      return cause;
  }
  return genericException;
}

// Does nothing for osError 0, so control can return to the caller. Code that must not continue
// after a failure goes through ThrowLastError, which replaces 0. The exception is allocated with
// new and thrown as a pointer, so handlers catch CFileException* and take over the object.
void CFileException::ThrowOsError(LONG osError, LPCWSTR fileName)
{
  if (osError != 0)
    throw new CFileException(OsErrorToException(osError), osError, fileName);
}

BOOL CFileException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
  // Indexed directly by cause: the order must follow the cause values from none to endOfFile, and
  // a cause added to the enumeration needs its text at the same place here.
  static constexpr const wchar_t* kMessages[] = {
      L"No error occurred.",
      L"An unknown error occurred while accessing %1.",
      L"%1 was not found.",
      L"%1 contains an invalid path.",
      L"%1 could not be opened because there are too many open files.",
      L"Access to %1 was denied.",
      L"An invalid file handle was associated with %1.",
      L"%1 could not be removed because it is the current directory.",
      L"%1 could not be created because the directory is full.",
      L"Seek failed on %1",
      L"A hardware I/O error was reported while accessing %1.",
      L"A sharing violation occurred while accessing %1.",
      L"A locking violation occurred while accessing %1.",
      L"Disk full while accessing %1.",
      L"An attempt was made to access %1 past its end.",
  };
  if (helpContext)
    *helpContext = 0;
  // A cause outside the table's range is shown as the generic message instead of indexing past the
  // array.
  const int cause = m_cause >= none && m_cause <= endOfFile ? m_cause : genericException;
  std::wstring text = kMessages[cause];
  const size_t slot = text.find(L"%1");
  // Replaces the two characters of the slot. A sharingViolation on plan.xml gives "A sharing
  // violation occurred while accessing plan.xml."; the text for none has no slot and passes
  // unchanged.
  if (slot != std::wstring::npos)
    text.replace(slot, 2, m_strFileName.IsEmpty() ? L"an unnamed file" : m_strFileName.GetString());
  CopyMessage(text.c_str(), error, maxError);
  return TRUE;
}

// -----------------------------------------------------------------------------------------
// CFile
// -----------------------------------------------------------------------------------------

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The access mode is a value in the low two bits, not a set of independent flags, so it is masked
// and compared whole. Read access is the fallback when neither write mode matches.
DWORD AccessOf(UINT flags)
{
  switch (flags & 3) {
  case CFile::modeWrite:
    return GENERIC_WRITE;
  case CFile::modeReadWrite:
    return GENERIC_READ | GENERIC_WRITE;
  default:
    return GENERIC_READ;
  }
}

// The open flags say what others are denied, while Win32 wants what they are allowed, so the sense
// is turned round: denying writers leaves FILE_SHARE_READ. Flags without a share mode fall to the
// default and open the file exclusively.
DWORD ShareOf(UINT flags)
{
  switch (flags & 0x70) {
  case CFile::shareDenyWrite:
    return FILE_SHARE_READ;
  case CFile::shareDenyRead:
    return FILE_SHARE_WRITE;
  case CFile::shareDenyNone:
    return FILE_SHARE_READ | FILE_SHARE_WRITE;
  default: // shareCompat, shareExclusive
    return 0;
  }
}

DWORD FlagsOf(UINT flags)
{
  DWORD f = FILE_ATTRIBUTE_NORMAL;
  if (flags & CFile::osNoBuffer)
    f |= FILE_FLAG_NO_BUFFERING;
  if (flags & CFile::osWriteThrough)
    f |= FILE_FLAG_WRITE_THROUGH;
  if (flags & CFile::osRandomAccess)
    f |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & CFile::osSequentialScan)
    f |= FILE_FLAG_SEQUENTIAL_SCAN;
  return f;
}

// Falls back to the name as given when the call fails (0) or when the full path does not fit, in
// which case the returned length is 4096 or more and the buffer holds no usable path.
CString FullPath(LPCWSTR name)
{
  wchar_t buffer[4096];
  const DWORD n = GetFullPathNameW(name, 4096, buffer, nullptr);
  return n > 0 && n < 4096 ? CString(buffer) : CString(name);
}

// Does not return: a last error of 0 is replaced by ERROR_INVALID_HANDLE, because ThrowOsError
// would ignore 0. Callers rely on this and have no return or cleanup after the call, so anything
// to be released must be released before it.
void ThrowLastError(const CString& fileName)
{
  const DWORD error = GetLastError();
  CFileException::ThrowOsError(static_cast<LONG>(error ? error : ERROR_INVALID_HANDLE), fileName);
}

// An all-zero FILETIME stands for "no time recorded" and becomes a default CTime instead of being
// converted as a date in 1601.
CTime TimeOf(const FILETIME& ft)
{
  return ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0 ? CTime() : CTime(ft);
}

FILETIME FileTimeOf(const CTime& t)
{
  // Seconds since 1970 become 100-nanosecond units, counted from the FILETIME epoch. One second
  // after the Unix epoch gives 10000000 plus kFileTimeUnixEpoch; a time before 1970 is negative
  // and still comes out right, as the unsigned addition wraps back.
  return platform::U64ToFileTime(static_cast<ULONGLONG>(t.GetTime() * 10000000LL) +
                                 platform::kFileTimeUnixEpoch);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

// Wraps a handle opened elsewhere. No name is recorded, so errors raised later speak of "an
// unnamed file".
CFile::CFile(HANDLE file) : m_hFile(file) {}

CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(hFileNull)
{
  // Open fills this local object and the values are copied to a heap object, as handlers expect a
  // pointer that outlives the constructor.
  CFileException error;
  if (!Open(fileName, openFlags, &error))
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
  // Abort is used rather than Close because Close can throw, which a destructor must not do.
  if (m_hFile != hFileNull && m_bCloseOnDelete)
    Abort();
}

// Reports failure by returning FALSE and filling `error` when one is given; it does not throw for
// a file that cannot be opened. A file already open in this object is closed first, even if the
// new open then fails.
BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
  if (m_hFile != hFileNull)
    Abort();
  m_strFileName = FullPath(fileName ? fileName : L"");
  // modeNoTruncate counts only together with modeCreate: both open an existing file with its
  // content or create a new one, modeCreate alone empties an existing file, and without modeCreate
  // the file must exist.
  const DWORD disposition =
      (openFlags & modeCreate) ? ((openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;
  HANDLE h = CreateFileW(fileName, AccessOf(openFlags), ShareOf(openFlags), nullptr, disposition,
                         FlagsOf(openFlags), nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Taken before the string assignments below, which could change the last error.
    const LONG osError = static_cast<LONG>(GetLastError());
    if (error) {
      error->m_cause = CFileException::OsErrorToException(osError);
      error->m_lOsError = osError;
      error->m_strFileName = fileName ? fileName : L"";
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// Takes what the block still holds, then makes at most one further read. The result can therefore
// be below `count` before the end of the file: with 10 bytes held, 200 asked and a new block of
// 50, the call gives 60. Callers needing an exact amount must loop until 0. A failure after some
// bytes were delivered is held back so that those bytes are not lost.
UINT CFile::Read(void* buffer, UINT count)
{
  if (count == 0)
    return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  UINT given = 0;
  // What the block holds first.
  if (m_readAheadPos < m_readAheadEnd) {
    given = std::min(count, m_readAheadEnd - m_readAheadPos);
    std::memcpy(out, m_readAhead.get() + m_readAheadPos, given);
    m_readAheadPos += given;
    if (given == count)
      return given;
  }
  const UINT rest = count - given;
  DWORD read = 0;
  if (rest >= kDirectReadSize) {
    // The block, when there was one, is used up: the handle stands right after it.
    m_readAheadEnd = m_readAheadPos = 0;
    m_readAheadStart = 0;
    if (!ReadFile(m_hFile, out + given, rest, &read, nullptr)) {
      if (given > 0)
        return given; // the failure shows again on the next read
      ThrowLastError(m_strFileName);
    }
    return given + read;
  }
  // A small request: the next block is read, and the request served from it; a handle without
  // a file pointer (a pipe, a device) is read as it stands, without a block.
  bool failed = false;
  // The block is used up here, which FillReadAhead needs: it overwrites the buffer and takes the
  // old block's end as the new start.
  if (!FillReadAhead(failed)) {
    if (failed) {
      if (given > 0)
        return given;
      ThrowLastError(m_strFileName);
    }
    if (!m_noReadAhead)
      return given; // at the end: nothing is held, the handle stands at the logical position
    if (!ReadFile(m_hFile, out + given, rest, &read, nullptr)) {
      if (given > 0)
        return given;
      ThrowLastError(m_strFileName);
    }
    return given + read;
  }
  // The new block can be shorter than the request near the end of the file, so the copy is limited
  // to what was read.
  m_readAheadPos = std::min<UINT>(rest, m_readAheadEnd);
  std::memcpy(out + given, m_readAhead.get(), m_readAheadPos);
  return given + m_readAheadPos;
}

// Replaces the block with the next one and leaves the read position at its start. A false result
// has three meanings: `failed` set for a read error, m_noReadAhead set for a handle without a file
// pointer, and neither at the end of the file. Must be called only when no unread bytes are held,
// as they would be discarded.
bool CFile::FillReadAhead(bool& failed)
{
  failed = false;
  // The block's place in the file is where the last one ended, or the handle's pointer.
  ULONGLONG start = m_readAheadStart + m_readAheadEnd;
  // An end of 0 means no block is held, so the handle is asked for its position; otherwise the sum
  // above saves that call. A failed query sets m_noReadAhead, which stays set until Close or
  // Abort, so the query is not repeated for each read.
  if (m_readAheadEnd == 0) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (m_noReadAhead || !SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) {
      m_noReadAhead = true;
      return false;
    }
    start = static_cast<ULONGLONG>(position.QuadPart);
  }
  if (!m_readAhead)
    m_readAhead = std::make_unique<unsigned char[]>(kReadAheadSize);
  // The block is marked empty before the read, so a failure or the end of the file cannot leave
  // old bytes looking valid.
  m_readAheadEnd = m_readAheadPos = 0;
  m_readAheadStart = 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, m_readAhead.get(), kReadAheadSize, &read, nullptr)) {
    failed = true;
    return false;
  }
  if (read == 0)
    return false;
  m_readAheadStart = start;
  m_readAheadEnd = read;
  return true;
}

// Lends the caller the unread part of the block without copying or consuming it; SkipBlock then
// advances. Returns the byte count, 0 at the end of the file, or -1 when the handle cannot be read
// ahead and Read must be used; `bytes` is not set in the last two cases. The bytes hold good only
// until the block is next refilled.
int CFile::PeekBlock(const unsigned char*& bytes)
{
  if (m_readAheadPos == m_readAheadEnd) {
    bool failed = false;
    if (!FillReadAhead(failed)) {
      if (failed)
        ThrowLastError(m_strFileName);
      return m_noReadAhead ? -1 : 0;
    }
  }
  bytes = m_readAhead.get() + m_readAheadPos;
  return static_cast<int>(m_readAheadEnd - m_readAheadPos);
}

// The count is cut to what is unread, so the position cannot pass the block's end.
void CFile::SkipBlock(UINT count)
{
  m_readAheadPos += std::min(count, m_readAheadEnd - m_readAheadPos);
}

// Brings the handle's pointer back to the logical position. If 4096 bytes were read and 100
// consumed, it moves back by 3996. The block is emptied before the seek, so if the seek throws, no
// stale bytes remain to be served.
void CFile::DropReadAhead()
{
  if (m_readAheadEnd == 0)
    return;
  const UINT unread = m_readAheadEnd - m_readAheadPos;
  m_readAheadEnd = m_readAheadPos = 0;
  m_readAheadStart = 0;
  if (unread > 0) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(unread);
    if (!SetFilePointerEx(m_hFile, back, nullptr, FILE_CURRENT))
      ThrowLastError(m_strFileName);
  }
}

void CFile::Write(const void* buffer, UINT count)
{
  if (count == 0)
    return;
  // Without this the data would land after the block read ahead instead of where the caller
  // believes the position is.
  DropReadAhead();
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
    ThrowLastError(m_strFileName);
  // A short write with no reported error is treated as a full disk; -1 marks that there is no
  // system error code behind it.
  if (written != count)
    throw new CFileException(CFileException::diskFull, -1, m_strFileName);
}

// Moves within the block when the target lies there, without touching the handle. With a block
// covering 1000 to 1500 and the position at 1200, Seek(-50, current) gives 1150 and sets
// m_readAheadPos to 150. Other targets, and seeks from the end, drop the block and move the
// handle.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
  if (m_readAheadEnd > 0 && (from == begin || from == current)) {
    // A target inside the block (its end included) moves within it.
    const ULONGLONG logical = m_readAheadStart + m_readAheadPos;
    // Relative offsets are bounded before they are added, since a huge one could overflow the
    // signed sum; one that is not near goes to the system call.
    const bool near =
        from == begin || (offset > -LONGLONG(kReadAheadSize) * 2 && offset < LONGLONG(kReadAheadSize) * 2);
    const LONGLONG target = from == begin ? offset : static_cast<LONGLONG>(logical) + (near ? offset : 0);
    if (near && target >= static_cast<LONGLONG>(m_readAheadStart) &&
        target <= static_cast<LONGLONG>(m_readAheadStart + m_readAheadEnd)) {
      m_readAheadPos = static_cast<UINT>(static_cast<ULONGLONG>(target) - m_readAheadStart);
      return static_cast<ULONGLONG>(target);
    }
  }
  DropReadAhead();
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_hFile, distance, &position, from))
    ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_hFile, &size))
    ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength)
{
  Seek(static_cast<LONGLONG>(newLength), begin);
  // Seek may have moved only inside the block, leaving the handle at the block's end. SetEndOfFile
  // cuts at the handle's pointer, so the block must be dropped first or the file would be cut too
  // late.
  DropReadAhead();
  if (!SetEndOfFile(m_hFile))
    ThrowLastError(m_strFileName);
}

ULONGLONG CFile::GetPosition() const
{
  // While a block is held the handle stands at its end, so the logical position is worked out from
  // the block instead.
  if (m_readAheadEnd > 0)
    return m_readAheadStart + m_readAheadPos;
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
    ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
  if (m_hFile != hFileNull)
    DropReadAhead();
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
    ThrowLastError(m_strFileName);
}

// The members are reset before the failure is reported, so the object counts as closed even when
// this throws. The name is copied first because the exception needs it after the member is
// emptied.
void CFile::Close()
{
  m_readAheadEnd = m_readAheadPos = 0;
  m_readAheadStart = 0;
  m_noReadAhead = false;
  bool failed = false;
  if (m_hFile != hFileNull)
    failed = !CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  const CString name = m_strFileName;
  m_strFileName.Empty();
  if (failed)
    ThrowLastError(name);
}

// Closes like Close but ignores a failed CloseHandle, which makes it usable from destructors and
// before reopening.
void CFile::Abort()
{
  m_readAheadEnd = m_readAheadPos = 0;
  m_readAheadStart = 0;
  m_noReadAhead = false;
  if (m_hFile != hFileNull)
    CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
  return CString(PathFindFileNameW(m_strFileName.GetString()));
}

CString CFile::GetFilePath() const
{
  return m_strFileName;
}

CString CFile::GetFileTitle() const
{
  const CString name = GetFileName();
  LPCWSTR ext = PathFindExtensionW(name.GetString());
  // The extension pointer is at the last dot, or at the terminator when there is none, so the
  // difference is the title's length: plan.tar.gz gives plan.tar, and a name without a dot is kept
  // whole.
  return CString(name.GetString(), static_cast<int>(ext - name.GetString()));
}

void CFile::SetFilePath(LPCWSTR newName)
{
  m_strFileName = newName ? newName : L"";
}

// Times and size come from the open handle, but attributes are looked up by the stored name; when
// that lookup fails they are reported as 0 and the call still succeeds.
BOOL CFile::GetStatus(CFileStatus& status) const
{
  status = CFileStatus{};
  FILETIME c{}, a{}, w{};
  if (m_hFile == hFileNull || !GetFileTime(m_hFile, &c, &a, &w))
    return FALSE;
  LARGE_INTEGER size{};
  GetFileSizeEx(m_hFile, &size);
  status.m_ctime = TimeOf(c);
  status.m_atime = TimeOf(a);
  status.m_mtime = TimeOf(w);
  status.m_size = static_cast<ULONGLONG>(size.QuadPart);
  const DWORD attributes = GetFileAttributesW(m_strFileName.GetString());
  status.m_attribute = attributes == INVALID_FILE_ATTRIBUTES || attributes == FILE_ATTRIBUTE_NORMAL
                           ? 0
                           : static_cast<BYTE>(attributes);
  // A longer name is cut to MAX_PATH - 1 characters here, while the static overload refuses it.
  // The copy writes no terminator and relies on the status having been reset above.
  const size_t n = std::min<size_t>(static_cast<size_t>(m_strFileName.GetLength()), MAX_PATH - 1);
  std::wmemcpy(status.m_szFullName, m_strFileName.GetString(), n);
  return TRUE;
}

BOOL CFile::GetStatus(LPCWSTR fileName, CFileStatus& status)
{
  status = CFileStatus{};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!fileName || !GetFileAttributesExW(fileName, GetFileExInfoStandard, &data))
    return FALSE;
  const CString full = FullPath(fileName);
  // Checked before anything is filled in, so a refused path leaves the status in its reset state.
  // The copy below includes the terminator.
  if (full.GetLength() >= MAX_PATH)
    return FALSE;
  std::wmemcpy(status.m_szFullName, full.GetString(), static_cast<size_t>(full.GetLength()) + 1);
  status.m_ctime = TimeOf(data.ftCreationTime);
  status.m_atime = TimeOf(data.ftLastAccessTime);
  status.m_mtime = TimeOf(data.ftLastWriteTime);
  status.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // FILE_ATTRIBUTE_NORMAL means "no attributes" and is reported as 0; other values keep only their
  // low byte. SetStatus turns 0 back into FILE_ATTRIBUTE_NORMAL.
  status.m_attribute =
      data.dwFileAttributes == FILE_ATTRIBUTE_NORMAL ? 0 : static_cast<BYTE>(data.dwFileAttributes);
  return TRUE;
}

void CFile::SetStatus(LPCWSTR fileName, const CFileStatus& status)
{
  const DWORD current = GetFileAttributesW(fileName);
  if (current == INVALID_FILE_ATTRIBUTES)
    ThrowLastError(fileName);
  // A modification time of 0 means the file's times are left alone. When it is set but the access
  // time is not, the modification time serves for both; the creation time is not changed.
  if (status.m_mtime.GetTime() != 0) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets Win32 open a folder this way, so its times can be
    // set too.
    HANDLE h = CreateFileW(fileName, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      ThrowLastError(fileName);
    const FILETIME w = FileTimeOf(status.m_mtime);
    const FILETIME a = status.m_atime.GetTime() != 0 ? FileTimeOf(status.m_atime) : w;
    const BOOL ok = SetFileTime(h, nullptr, &a, &w);
    // Saved before CloseHandle, which may replace the last error.
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (!ok)
      CFileException::ThrowOsError(static_cast<LONG>(error), fileName);
  }
  // Brought to the form m_attribute uses, so that the comparison skips the call when nothing would
  // change.
  const DWORD currentByte = current == FILE_ATTRIBUTE_NORMAL ? 0 : (current & 0xFF);
  if (static_cast<DWORD>(status.m_attribute) != currentByte &&
      !SetFileAttributesW(fileName, status.m_attribute ? status.m_attribute : FILE_ATTRIBUTE_NORMAL))
    ThrowLastError(fileName);
}

void CFile::Remove(LPCWSTR fileName)
{
  if (!DeleteFileW(fileName))
    ThrowLastError(fileName);
}

void CFile::Rename(LPCWSTR oldName, LPCWSTR newName)
{
  if (!MoveFileW(oldName, newName))
    ThrowLastError(oldName);
}

// -----------------------------------------------------------------------------------------
// CStdioFile
// -----------------------------------------------------------------------------------------

CStdioFile::CStdioFile(LPCWSTR fileName, UINT openFlags)
{
  // The file is opened here rather than through CFile's opening constructor, which would run
  // CFile::Open and so not set text_ from the flags.
  CFileException error;
  if (!Open(fileName, openFlags, &error))
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
  if (m_hFile != hFileNull && m_bCloseOnDelete)
    Abort();
}

BOOL CStdioFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
  readAhead_.clear();
  readPos_ = 0;
  // Text mode is the default: only typeBinary turns it off. The type flags are then removed, as
  // they concern this class and not the underlying open.
  text_ = !(openFlags & typeBinary);
  return CFile::Open(fileName, openFlags & ~static_cast<UINT>(typeText | typeBinary | typeUnicode), error);
}

// Returns the next byte without consuming it, refilling the buffer when it is used up, or -1 at
// the end. In text mode a Ctrl-Z is not consumed either, so later calls keep reporting the end.
// The refill uses ReadFile directly and leaves CFile's own block out of it.
int CStdioFile::PeekByte()
{
  if (readPos_ >= readAhead_.size()) {
    readAhead_.resize(4096);
    readPos_ = 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, readAhead_.data(), static_cast<DWORD>(readAhead_.size()), &read, nullptr)) {
      readAhead_.clear();
      ThrowLastError(m_strFileName);
    }
    readAhead_.resize(read);
    if (read == 0)
      return -1;
  }
  const int c = static_cast<unsigned char>(readAhead_[readPos_]);
  return text_ && c == 0x1A ? -1 : c; // Ctrl-Z ends a text file
}

int CStdioFile::NextByte()
{
  const int c = PeekByte();
  if (c < 0)
    return c;
  ++readPos_;
  // The carriage return is consumed before peeking, so a pair split between two buffer fills is
  // still joined into one newline. A carriage return followed by anything else is passed on as it
  // is.
  if (text_ && c == '\r' && PeekByte() == '\n') {
    ++readPos_;
    return '\n';
  }
  return c;
}

void CStdioFile::DropReadAhead()
{
  // Counts raw file bytes: line ends are converted only as bytes are taken, so the distance back
  // is right in text mode too.
  const size_t unread = readAhead_.size() - readPos_;
  readAhead_.clear();
  readPos_ = 0;
  if (unread > 0) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(unread);
    SetFilePointerEx(m_hFile, back, nullptr, FILE_CURRENT);
  }
}

// Gives the next line without its newline. An empty line returns TRUE with empty text, and only
// the end of the file returns FALSE: "a\n\nb" gives a, an empty line, b, then FALSE. Bytes are
// gathered for the whole line before conversion, so a multi-byte character is not split.
BOOL CStdioFile::ReadString(CString& line)
{
  std::string bytes;
  int c = NextByte();
  if (c < 0) {
    line.Empty();
    return FALSE;
  }
  for (; c >= 0 && c != '\n'; c = NextByte())
    bytes.push_back(static_cast<char>(c));
  const std::wstring wide = platform::FromAnsi(bytes.data(), bytes.size());
  line = CString(wide.c_str(), static_cast<int>(wide.size()));
  return TRUE;
}

// Works like fgets: the newline is kept, and reading stops after maxChars - 1 bytes, so 10 allows
// 9 bytes and the terminator. The copy relies on the conversion giving no more characters than
// bytes. Null means nothing was read, which is also the result for maxChars 1.
LPWSTR CStdioFile::ReadString(LPWSTR buffer, UINT maxChars)
{
  if (!buffer || maxChars == 0)
    return nullptr;
  std::string bytes;
  int c = 0;
  while (bytes.size() + 1 < maxChars && (c = NextByte()) >= 0) {
    bytes.push_back(static_cast<char>(c));
    if (c == '\n')
      break;
  }
  if (bytes.empty()) {
    buffer[0] = 0;
    return nullptr;
  }
  const std::wstring wide = platform::FromAnsi(bytes.data(), bytes.size());
  std::wmemcpy(buffer, wide.c_str(), wide.size());
  buffer[wide.size()] = 0;
  return buffer;
}

void CStdioFile::WriteRaw(const std::string& bytes)
{
  DropReadAhead();
  CFile::Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void CStdioFile::WriteString(LPCWSTR text)
{
  if (!text)
    throw new CFileException(CFileException::genericException, static_cast<LONG>(ERROR_INVALID_PARAMETER),
                             m_strFileName);
  const std::string ansi = platform::ToAnsi(text, std::wcslen(text));
  // Goes through this class's Write, so newlines in the text are expanded in text mode.
  Write(ansi.data(), static_cast<UINT>(ansi.size()));
}

// Counts bytes after line-end conversion, so in text mode the file position can advance further
// than the returned number.
UINT CStdioFile::Read(void* buffer, UINT count)
{
  auto* out = static_cast<char*>(buffer);
  UINT n = 0;
  for (int c = 0; n < count && (c = NextByte()) >= 0;)
    out[n++] = static_cast<char>(c);
  return n;
}

// In text mode each newline gains a carriage return: "a\nb" is written as four bytes. Callers pass
// a bare newline, since "\r\n" would become "\r\r\n".
void CStdioFile::Write(const void* buffer, UINT count)
{
  const auto* in = static_cast<const char*>(buffer);
  std::string bytes;
  bytes.reserve(count + count / 16);
  for (UINT i = 0; i < count; ++i) {
    if (text_ && in[i] == '\n')
      bytes.push_back('\r');
    bytes.push_back(in[i]);
  }
  WriteRaw(bytes);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
  // The handle stands past the bytes the caller has taken, so a relative seek would start from the
  // wrong place. With 4096 bytes buffered from the file's start and 10 taken, this returns to 10
  // and Seek(5, current) gives 15.
  DropReadAhead();
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
  // Subtracts the buffered bytes not yet taken: 4096 read with 10 taken gives 4096 - 4086 = 10.
  // The handle itself is not moved.
  return CFile::GetPosition() - (readAhead_.size() - readPos_);
}

ULONGLONG CStdioFile::GetLength() const
{
  return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG newLength)
{
  DropReadAhead();
  CFile::SetLength(newLength);
}

void CStdioFile::Flush()
{
  CFile::Flush();
}

void CStdioFile::Close()
{
  // The buffer is discarded without seeking back, as the handle is about to close.
  readAhead_.clear();
  readPos_ = 0;
  CFile::Close();
}

void CStdioFile::Abort()
{
  readAhead_.clear();
  readPos_ = 0;
  CFile::Abort();
}
