// A file-system path with its parts (root, directory, file name, extension) and the questions
// the chat log asks about it.
#pragma once

#include "platform/base/File.h"

#include <string>
#include <vector>

// Owns a directory-search handle for one search and closes it when it goes out of scope.
struct FindFileHandleCloser {
  static void Close(HANDLE handle) { FindClose(handle); }
};

template <class Closer> class HANDLEScoperBase {
public:
  explicit HANDLEScoperBase(HANDLE handle) : m_handle(handle) {}
  virtual ~HANDLEScoperBase()
  {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE)
      Closer::Close(m_handle);
    m_handle = nullptr;
  }
  HANDLEScoperBase(const HANDLEScoperBase&) = delete;
  HANDLEScoperBase& operator=(const HANDLEScoperBase&) = delete;
  HANDLE Get() const { return m_handle; }

private:
  HANDLE m_handle;
};

class PathWrapper {
public:
  PathWrapper() = default;
  PathWrapper(const std::wstring& path);
  PathWrapper(const PathWrapper&) = default;
  PathWrapper& operator=(const PathWrapper&) = default;
  PathWrapper& operator=(const std::wstring& path);

  // Joins a folder and a relative path as the shell does; on failure nothing changes.
  void Combine(const std::wstring& folder, const std::wstring& relative);

  const std::wstring& Drive() const { return m_drive; }
  const std::wstring& Directory() const { return m_directory; }
  const std::wstring& FileName() const { return m_fileName; }
  const std::wstring& Extension() const { return m_extension; }
  void SetExtension(const std::wstring& extension) { m_extension = extension; }

  operator const wchar_t*() const { return m_path.c_str(); }
  operator const std::wstring&() const { return m_path; }

  bool IsDirectory() const;
  bool DirectoryExists() const;
  bool FileExists() const;
  bool IsFile() const { return FileExists(); }
  // Creates the directory part with every missing parent.
  bool CreateDirectoryW() const;

  static bool GetFileCreationTime(const std::wstring& path, FILETIME& time);
  static bool GetLastAccessTime(const std::wstring& path, FILETIME& time);
  FILETIME GetCreationTime() const;
  FILETIME GetLastAccessTime() const;

  // Full paths of the directory part's entries matching `pattern`, in file-system order.
  std::vector<std::wstring> GetFilesInDirectory(const std::wstring& pattern) const;

private:
  bool ExtractPathInfo();
  const wchar_t* GetPath() const { return m_path.c_str(); }
  const wchar_t* GetDrive() const { return m_drive.c_str(); }
  const wchar_t* GetDir() const { return m_directory.c_str(); }
  const wchar_t* GetFileName() const { return m_fileName.c_str(); }
  const wchar_t* GetExt() const { return m_extension.c_str(); }

  std::wstring m_path;
  std::wstring m_drive;
  std::wstring m_directory;
  std::wstring m_fileName;
  std::wstring m_extension;
};
