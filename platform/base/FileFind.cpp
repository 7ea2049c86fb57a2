/*
 * Runs a directory search that reads one entry ahead. A successful FindFile only fills next_, so
 * the accessors give empty, zero or FALSE results until FindNextFile copies next_ into current_
 * and fetches the entry after it. The current match stays readable after a FALSE result: with a
 * single match, FindFile gives TRUE and the first FindNextFile gives FALSE with that match
 * current. FindFile begins with Close, so even a failed new search drops the old match.
 */
#include "platform/base/FileFind.h"

#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <string>

CFileFind::~CFileFind()
{
  Close();
}

// Resetting find_ makes a second call harmless; current_ keeps its old bytes, hidden by
// hasCurrent_.
void CFileFind::Close()
{
  if (find_ != INVALID_HANDLE_VALUE)
    FindClose(find_);
  find_ = INVALID_HANDLE_VALUE;
  hasNext_ = hasCurrent_ = false;
  root_.Empty();
}

BOOL CFileFind::FindFile(LPCWSTR name, DWORD)
{
  Close();
  const std::wstring pattern = name && *name ? name : L"*.*";
  find_ = FindFirstFileW(pattern.c_str(), &next_);
  if (find_ == INVALID_HANDLE_VALUE)
    return FALSE;
  hasNext_ = true;
  // The root is the full path of the folder part of the pattern.
  const size_t sep = pattern.find_last_of(L"\\/");
  // The separator is kept, so `C:\*.txt` gives the drive root `C:\` and not `C:`.
  std::wstring folder = sep == std::wstring::npos ? std::wstring(L".") : pattern.substr(0, sep + 1);
  wchar_t full[4096];
  // A result of 4096 or more means the buffer was too small; the folder is then used as written.
  const DWORD n = GetFullPathNameW(folder.c_str(), 4096, full, nullptr);
  std::wstring root = n > 0 && n < 4096 ? std::wstring(full) : folder;
  if (root.empty() || !platform::IsPathSeparator(root.back()))
    root += root.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
  root_ = CString(root.c_str());
  return TRUE;
}

BOOL CFileFind::FindNextFile()
{
  if (!hasNext_)
    return FALSE;
  current_ = next_;
  hasCurrent_ = true;
  hasNext_ = ::FindNextFileW(find_, &next_) != FALSE;
  return hasNext_ ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const
{
  return hasCurrent_ ? CString(current_.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
  return hasCurrent_ ? root_ + current_.cFileName : CString();
}

CString CFileFind::GetFileTitle() const
{
  if (!hasCurrent_)
    return CString();
  // The pointer difference is the title's length: `a.tar.gz` has its extension at `.gz`, which
  // leaves `a.tar`.
  LPCWSTR ext = PathFindExtensionW(current_.cFileName);
  return CString(current_.cFileName, static_cast<int>(ext - current_.cFileName));
}

CString CFileFind::GetRoot() const
{
  return hasCurrent_ ? root_ : CString();
}

ULONGLONG CFileFind::GetLength() const
{
  return hasCurrent_ ? (static_cast<ULONGLONG>(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow : 0;
}

namespace {

BOOL TimeOut(bool valid, const FILETIME& source, FILETIME* time)
{
  if (!valid || !time)
    return FALSE;
  *time = source;
  return TRUE;
}

BOOL TimeOut(bool valid, const FILETIME& source, CTime& time)
{
  if (!valid)
    return FALSE;
  time = CTime(source);
  return TRUE;
}

} // namespace

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
  return TimeOut(hasCurrent_, current_.ftLastWriteTime, time);
}
BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
  return TimeOut(hasCurrent_, current_.ftLastWriteTime, time);
}
BOOL CFileFind::GetCreationTime(FILETIME* time) const
{
  return TimeOut(hasCurrent_, current_.ftCreationTime, time);
}
BOOL CFileFind::GetCreationTime(CTime& time) const
{
  return TimeOut(hasCurrent_, current_.ftCreationTime, time);
}
BOOL CFileFind::GetLastAccessTime(FILETIME* time) const
{
  return TimeOut(hasCurrent_, current_.ftLastAccessTime, time);
}
BOOL CFileFind::GetLastAccessTime(CTime& time) const
{
  return TimeOut(hasCurrent_, current_.ftLastAccessTime, time);
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
  // One shared bit is enough; a mask of several attributes need not match in full.
  return hasCurrent_ && (current_.dwFileAttributes & mask) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
  if (!hasCurrent_ || !IsDirectory())
    return FALSE;
  const std::wstring name = current_.cFileName;
  return name == L"." || name == L".." ? TRUE : FALSE;
}
