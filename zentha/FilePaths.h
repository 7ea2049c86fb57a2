// File paths kept together with their parts:
//  - `CFilePath`: a full path with its drive, directory, file name and extension, and
//    existence, time and directory-listing queries;
//  - `Path`: a path split into its parts that can be reassembled from any selection of them;
//  - `HANDLEScoperBase` over `FindFileHandleCloser`: closes a directory search when it goes out
//    of scope.
// Paths may use `\` separators and drive letters; the file layer maps them.
#pragma once

#include "platform/base/File.h"
#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <vector>

namespace qelv_util {

// The parts of a path as the C runtime's path splitter gives them: drive "X:", directory with
// its trailing separator, name, extension with its dot. False when the path is empty or a part
// exceeds its limit (drive 2, the others 255 characters).
bool SplitPath(const CString& path, CString& drive, CString& dir, CString& name, CString& ext);

// Closing policy for directory-search handles.
struct FindFileHandleCloser {
  static void Close(HANDLE h) { FindClose(h); }
};

template <class Closer> class HANDLEScoperBase {
public:
  explicit HANDLEScoperBase(HANDLE h = nullptr) : m_handle(h) {}
  virtual ~HANDLEScoperBase()
  {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE)
      Closer::Close(m_handle);
  }
  HANDLEScoperBase(const HANDLEScoperBase&) = delete;
  HANDLEScoperBase& operator=(const HANDLEScoperBase&) = delete;
  HANDLE Get() const { return m_handle; }
  operator HANDLE() const { return m_handle; }

private:
  HANDLE m_handle;
};

using FindFileHandle = HANDLEScoperBase<FindFileHandleCloser>;

class CFilePath {
public:
  CFilePath() = default;
  CFilePath(const CString& path);

  CFilePath& operator=(const CString& path);
  operator const CString&() const { return m_path; }
  const CString& FullPath() const { return m_path; }

  // The full path becomes dir + "\" + name.
  void Combine(const CString& dir, const CString& name);

  const CString& Drive() const { return m_drive; }
  // Without leading or trailing separator.
  const CString& DirectoryOnly() const { return m_dir; }
  const CString& FileNameOnly() const { return m_name; }
  // Without its dot.
  const CString& Extension() const { return m_ext; }
  // Drive + "\" + directory (a path without drive gives a directory that begins with "\").
  CString Directory() const;
  // Name + "." + extension when both are present, else empty.
  CString FileName() const;
  // Replaces the extension and rebuilds the full path from Directory() and FileName().
  void SetExtension(const CString& ext);

  bool FileExists() const { return FileExists(m_path); }
  bool IsFile() const { return FileExists(m_path); }
  bool IsDirectory() const { return IsDirectory(m_path); }
  static bool FileExists(const CString& path);
  static bool IsDirectory(const CString& path);

  // Times of the one file the path names (wildcards are refused); false when not found.
  static bool GetFileCreationTime(const CString& path, FILETIME* time);
  static bool GetLastAccessTime(const CString& path, FILETIME* time);
  // Zero when the file is not found.
  FILETIME GetCreationTime() const;
  FILETIME GetLastAccessTime() const;

  // Every entry matching Directory() + "\" + pattern, as full paths, in the order the system
  // gives them ("." and ".." and folders included when the pattern matches them).
  std::vector<CString> GetFilesInDirectory(const CString& pattern) const;

private:
  void Parse();

  CString m_path;
  CString m_drive;
  CString m_dir;
  CString m_name;
  CString m_ext;
};

class Path {
public:
  enum Parts : BYTE { DRIVE = 1, DIRECTORY = 2, FILENAME = 4, EXTENSION = 8 };

  Path() = default;
  explicit Path(const CString& path);

  // The selected parts in the order drive, directory, name, extension; empty when the split
  // failed.
  const CString& GetPath(BYTE parts);
  static CString GetPath(const CString& path, BYTE parts);
  bool IsValid() const { return m_valid; }

private:
  CString m_drive;
  CString m_dir;
  CString m_name;
  CString m_ext;
  CString m_result;
  bool m_valid = false;
};

} // namespace qelv_util
