#include "zentha/FilePaths.h"

namespace qelv_util {

namespace {

constexpr int kMaxDrive = 2;
constexpr int kMaxPart = 255;

bool IsSeparator(wchar_t c)
{
  return c == L'\\' || c == L'/';
}

bool HasWildcard(const CString& path)
{
  return path.FindOneOf(L"*?") >= 0;
}

// Finds the one entry a path names.
bool FindEntry(const CString& path, WIN32_FIND_DATAW& data)
{
  if (path.IsEmpty())
    return false;
  FindFileHandle find(FindFirstFileW(path.GetString(), &data));
  return find.Get() != INVALID_HANDLE_VALUE;
}

} // namespace

bool SplitPath(const CString& path, CString& drive, CString& dir, CString& name, CString& ext)
{
  drive.Empty();
  dir.Empty();
  name.Empty();
  ext.Empty();
  const int length = path.GetLength();
  if (length == 0)
    return false;
  int start = 0;
  if (length >= 2 && path[1] == L':') {
    drive = path.Left(2);
    start = 2;
  }
  int lastSep = -1;
  for (int i = start; i < length; ++i) {
    if (IsSeparator(path[i]))
      lastSep = i;
  }
  const int nameStart = lastSep >= 0 ? lastSep + 1 : start;
  dir = path.Mid(start, nameStart - start);
  const CString file = path.Mid(nameStart);
  const int dot = file.ReverseFind(L'.');
  name = dot >= 0 ? file.Left(dot) : file;
  ext = dot >= 0 ? file.Mid(dot) : CString();
  if (drive.GetLength() > kMaxDrive || dir.GetLength() > kMaxPart || name.GetLength() > kMaxPart ||
      ext.GetLength() > kMaxPart) {
    drive.Empty();
    dir.Empty();
    name.Empty();
    ext.Empty();
    return false;
  }
  return true;
}

CFilePath::CFilePath(const CString& path) : m_path(path)
{
  Parse();
}

CFilePath& CFilePath::operator=(const CString& path)
{
  m_path = path;
  Parse();
  return *this;
}

void CFilePath::Parse()
{
  if (m_path.IsEmpty())
    return;
  CString dir;
  CString ext;
  SplitPath(m_path, m_drive, dir, m_name, ext);
  if (!dir.IsEmpty() && IsSeparator(dir[0]))
    dir = dir.Mid(1);
  if (!dir.IsEmpty() && IsSeparator(dir[dir.GetLength() - 1]))
    dir = dir.Left(dir.GetLength() - 1);
  m_dir = dir;
  m_ext = (!ext.IsEmpty() && ext[0] == L'.') ? ext.Mid(1) : ext;
  if (!m_name.IsEmpty() && IsDirectory(m_path)) {
    // The whole path is a folder: its last name belongs to the directory (the extension part
    // is kept as split).
    m_dir = m_dir.IsEmpty() ? m_name : m_dir + L"\\" + m_name;
    m_name.Empty();
  }
}

void CFilePath::Combine(const CString& dir, const CString& name)
{
  m_path.Format(L"%s\\%s", dir.GetString(), name.GetString());
  Parse();
}

CString CFilePath::Directory() const
{
  CString result;
  result.Format(L"%s\\%s", m_drive.GetString(), m_dir.GetString());
  return result;
}

CString CFilePath::FileName() const
{
  if (m_name.IsEmpty() || m_ext.IsEmpty())
    return CString();
  CString result;
  result.Format(L"%s.%s", m_name.GetString(), m_ext.GetString());
  return result;
}

void CFilePath::SetExtension(const CString& ext)
{
  m_ext = ext;
  Combine(Directory(), FileName());
}

bool CFilePath::FileExists(const CString& path)
{
  WIN32_FIND_DATAW data{};
  return FindEntry(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CFilePath::IsDirectory(const CString& path)
{
  WIN32_FIND_DATAW data{};
  return FindEntry(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFilePath::GetFileCreationTime(const CString& path, FILETIME* time)
{
  WIN32_FIND_DATAW data{};
  if (HasWildcard(path) || !FindEntry(path, data))
    return false;
  if (time)
    *time = data.ftCreationTime;
  return true;
}

bool CFilePath::GetLastAccessTime(const CString& path, FILETIME* time)
{
  WIN32_FIND_DATAW data{};
  if (HasWildcard(path) || !FindEntry(path, data))
    return false;
  if (time)
    *time = data.ftLastAccessTime;
  return true;
}

FILETIME CFilePath::GetCreationTime() const
{
  FILETIME t{};
  GetFileCreationTime(m_path, &t);
  return t;
}

FILETIME CFilePath::GetLastAccessTime() const
{
  FILETIME t{};
  GetLastAccessTime(m_path, &t);
  return t;
}

std::vector<CString> CFilePath::GetFilesInDirectory(const CString& pattern) const
{
  std::vector<CString> files;
  const CString folder = Directory();
  const CString search = folder + L"\\" + pattern;
  WIN32_FIND_DATAW data{};
  FindFileHandle find(FindFirstFileW(search.GetString(), &data));
  if (find.Get() == INVALID_HANDLE_VALUE)
    return files;
  do {
    files.push_back(folder + L"\\" + data.cFileName);
  } while (FindNextFileW(find, &data));
  return files;
}

Path::Path(const CString& path)
{
  m_valid = !path.IsEmpty() && SplitPath(path, m_drive, m_dir, m_name, m_ext);
}

const CString& Path::GetPath(BYTE parts)
{
  m_result.Empty();
  if (!m_valid)
    return m_result;
  if (parts & DRIVE)
    m_result += m_drive;
  if (parts & DIRECTORY)
    m_result += m_dir;
  if (parts & FILENAME)
    m_result += m_name;
  if (parts & EXTENSION)
    m_result += m_ext;
  return m_result;
}

CString Path::GetPath(const CString& path, BYTE parts)
{
  Path p(path);
  return p.GetPath(parts);
}

} // namespace qelv_util
