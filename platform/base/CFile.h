// The framework's file classes: `CFile` (binary files over a file handle), `CStdioFile`
// (lines of ANSI text), `CFileException` and `CFileStatus`.
//
// Failures throw `CFileException*` where the framework throws (construction with a name,
// Read, Write, Seek, SetLength, Flush, Close, Remove, Rename, SetStatus); `Open` and
// `GetStatus` report by their result instead.
//
// CFile reads small requests through a read-ahead block of its own, so that a reader taking a
// few bytes at a time (a line reader, a record walk) makes a system call per block rather than
// per request. The block is invisible to callers: GetPosition, Seek, Write, SetLength, Flush and
// Close see and keep the logical position (the byte after the last one handed out), and a seek
// inside the block moves within it without a system call. Large reads go straight to the caller's
// buffer. Code that moves the handle's own file pointer behind the object's back (a ReadFile on
// m_hFile) must not mix that with CFile::Read.
//
// CStdioFile text mode (the default unless typeBinary is given) stores each "\n" as
// "\r\n", reads "\r\n" back as "\n" and stops at a Ctrl-Z byte, as the Windows C runtime
// does, so the files are exchanged with Windows machines unchanged. Text is converted
// through the ANSI code page (Windows-1252); characters it lacks are written as '?'.
#pragma once

#include "platform/base/Exception.h"
#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

class CFileException : public CException {
public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);

  // "Access to <file> was denied." and the like, with the file name in place.
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

  // The cause for a Windows error code (genericException when none fits).
  static int OsErrorToException(LONG osError);
  // Throws a new CFileException for a Windows error code (nothing when it is 0).
  static void ThrowOsError(LONG osError, LPCWSTR fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

struct CFileStatus {
  CTime m_ctime; // creation time
  CTime m_mtime; // last write time
  CTime m_atime; // last access time
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;
  WCHAR m_szFullName[MAX_PATH] = {};
};

class CFile {
public:
  enum OpenFlags : UINT {
    modeRead = 0x00000,
    modeWrite = 0x00001,
    modeReadWrite = 0x00002,
    shareCompat = 0x00000,
    shareExclusive = 0x00010,
    shareDenyWrite = 0x00020,
    shareDenyRead = 0x00030,
    shareDenyNone = 0x00040,
    modeNoInherit = 0x00080,
    typeUnicode = 0x00400,
    modeCreate = 0x01000,
    modeNoTruncate = 0x02000,
    typeText = 0x04000,
    typeBinary = 0x08000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
  };
  enum Attribute : BYTE {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE file);
  // Opens or throws CFileException*.
  CFile(LPCWSTR fileName, UINT openFlags);
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  // For readers that scan bytes in place (a line reader): the bytes of the read-ahead block from
  // the logical position on, reading the next block when none are left, as a small Read would.
  // Their number; 0 at the end of the file; -1 when the handle keeps no block (a pipe), where
  // Read is the way. SkipBlock(n) takes n of them, as a Read of n would. Only for a CFile
  // object itself: a derived class's Read may hand out other bytes (CStdioFile's text mode).
  int PeekBlock(const unsigned char*& bytes);
  void SkipBlock(UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG newLength);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();

  virtual CString GetFileName() const;  // name and extension
  virtual CString GetFilePath() const;  // the full path
  virtual CString GetFileTitle() const; // name without extension
  virtual void SetFilePath(LPCWSTR newName);

  BOOL GetStatus(CFileStatus& status) const;
  static BOOL GetStatus(LPCWSTR fileName, CFileStatus& status);
  static void SetStatus(LPCWSTR fileName, const CFileStatus& status);
  static void Remove(LPCWSTR fileName);
  static void Rename(LPCWSTR oldName, LPCWSTR newName);

  operator HANDLE() const { return m_hFile; }

  HANDLE m_hFile;
  BOOL m_bCloseOnDelete = FALSE;

  // The read-ahead block's size, and the request size from which a read bypasses it.
  static constexpr UINT kReadAheadSize = 64 * 1024;
  static constexpr UINT kDirectReadSize = 16 * 1024;

protected:
  CString m_strFileName;

private:
  // Puts the handle's file pointer back at the logical position and forgets the block.
  void DropReadAhead();
  // Reads the next block at the logical position; false at the end of the file, for a handle
  // without a file pointer (m_noReadAhead then set) or on a read error (`failed` set).
  bool FillReadAhead(bool& failed);

  std::unique_ptr<unsigned char[]> m_readAhead; // made on the first small read
  UINT m_readAheadEnd = 0;                      // bytes in the block
  UINT m_readAheadPos = 0;                      // the next byte handed out
  ULONGLONG m_readAheadStart = 0;               // the file position of the block's first byte
  bool m_noReadAhead = false;                   // the handle has no file pointer (a pipe)
};

class CStdioFile : public CFile {
public:
  CStdioFile() = default;
  // Opens or throws CFileException*.
  CStdioFile(LPCWSTR fileName, UINT openFlags);
  ~CStdioFile() override;

  BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  // Reads one line without its line end; FALSE at the end of the file.
  virtual BOOL ReadString(CString& line);
  // Reads at most maxChars - 1 characters of a line, keeping its "\n"; null at the end.
  virtual LPWSTR ReadString(LPWSTR buffer, UINT maxChars);
  virtual void WriteString(LPCWSTR text);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG newLength) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

private:
  // Reads the next byte of the file through the buffer; -1 at the end.
  int NextByte();
  int PeekByte();
  // Returns the OS file position to the logical one and forgets the read-ahead.
  void DropReadAhead();
  void WriteRaw(const std::string& bytes);

  bool text_ = true;
  std::string readAhead_;
  size_t readPos_ = 0;
};
