// The framework's directory search, `CFileFind`, over FindFirstFile/FindNextFile.
//
// Usage as in the framework: `FindFile` starts a search, and each `FindNextFile` makes the
// next match current, returning FALSE when that match is the last one.
#pragma once

#include "platform/base/File.h"
#include "platform/base/String.h"
#include "platform/base/WinTime.h"

class CFileFind {
public:
  CFileFind() = default;
  virtual ~CFileFind();
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a search for a pattern (null: "*.*" in the current folder); FALSE if nothing
  // matches.
  virtual BOOL FindFile(LPCWSTR name = nullptr, DWORD unused = 0);
  // Makes the next match current; FALSE when the match made current is the last.
  virtual BOOL FindNextFile();
  void Close();

  CString GetFileName() const;  // name and extension
  CString GetFilePath() const;  // the folder searched + separator + name
  CString GetFileTitle() const; // name without extension
  CString GetRoot() const;      // the folder searched, with a trailing separator
  ULONGLONG GetLength() const;
  BOOL GetLastWriteTime(FILETIME* time) const;
  BOOL GetLastWriteTime(CTime& time) const;
  BOOL GetCreationTime(FILETIME* time) const;
  BOOL GetCreationTime(CTime& time) const;
  BOOL GetLastAccessTime(FILETIME* time) const;
  BOOL GetLastAccessTime(CTime& time) const;

  BOOL MatchesMask(DWORD mask) const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
  // "." or "..".
  BOOL IsDots() const;

private:
  HANDLE find_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW next_{};
  WIN32_FIND_DATAW current_{};
  bool hasNext_ = false;
  bool hasCurrent_ = false;
  CString root_;
};
