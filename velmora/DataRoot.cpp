/*
 * Works out the data folders from plain strings passed in, without reading the environment or the
 * disk. ResolveDataFolders looks for the option first, and OrvanPathFromOption turns its value
 * into a folder, climbing from the executable's folder for leading ".." parts.
 */
#include "velmora/DataRoot.h"

#include <cwctype>

namespace velmora {

namespace {

bool IsSeparator(wchar_t c)
{
  return c == L'\\' || c == L'/';
}

// The separator a path spells its folders with: '/' for a path written with forward
// slashes only (a path of this system), else '\'.
wchar_t SeparatorOf(const CString& path)
{
  return path.Find(L'/') >= 0 && path.Find(L'\\') < 0 ? L'/' : L'\\';
}

} // namespace

bool FindOrvanPathOption(const CString& commandLine, CString& value)
{
  static const wchar_t option[] = L"-orvanPath:";
  const int at = commandLine.Find(option);
  if (at < 0)
    return false;
  int begin = at + static_cast<int>(wcslen(option));
  int end = begin;
  while (end < commandLine.GetLength() && !std::iswspace(static_cast<wint_t>(commandLine[end])))
    ++end;
  // An option followed directly by white space or the end gives an empty value and still counts as
  // present.
  value = commandLine.Mid(begin, end - begin);
  return true;
}

CString OrvanPathFromOption(const CString& value, const CString& exeFolder)
{
  CString result;
  const bool absolute = value.Find(L':') > 0 || (!value.IsEmpty() && value[0] == L'/');
  if (absolute) {
    result = value;
  } else {
    // Drive and directory of the executable folder.
    CString drive, directory = exeFolder;
    // The drive is set aside so that climbing can never remove it.
    if (exeFolder.GetLength() >= 2 && exeFolder[1] == L':') {
      drive = exeFolder.Left(2);
      directory = exeFolder.Mid(2);
    }
    if (value.Left(2) != L"..") {
      result = drive + directory + value;
    } else {
      // Read before the trimming below: a directory of "/" becomes empty, and an empty path would
      // yield a backslash.
      const wchar_t separator = SeparatorOf(directory);
      while (!directory.IsEmpty() && IsSeparator(directory[directory.GetLength() - 1]))
        directory.Truncate(directory.GetLength() - 1);
      CString rest = value;
      // With "C:\Bin\App\" and "..\..\Data" the directory shrinks from "\Bin\App" to "\Bin" to
      // empty, giving "C:\Data\". Further ".." parts leave it empty.
      while (rest.Left(2) == L"..") {
        int last = directory.GetLength() - 1;
        while (last >= 0 && !IsSeparator(directory[last]))
          --last;
        directory.Truncate(last >= 0 ? last : 0);
        rest = rest.Mid(2);
        while (!rest.IsEmpty() && IsSeparator(rest[0]))
          rest = rest.Mid(1);
      }
      result = drive + directory + CString(separator) + rest;
    }
  }
  // A value of just ".." already ends with the separator added above, so none is doubled.
  if (result.IsEmpty() || !IsSeparator(result[result.GetLength() - 1]))
    result += SeparatorOf(result);
  return result;
}

DataFolders ResolveDataFolders(const CString& commandLine, const CString& exeFolder,
                               const CString& halvexVariable, const CString& defaultRoot,
                               const CString& defaultData)
{
  DataFolders folders;
  CString value;
  if (FindOrvanPathOption(commandLine, value)) {
    // A present option wins even when its value is empty; both folders are then the executable's.
    folders.root = folders.data = OrvanPathFromOption(value, exeFolder);
  } else if (!halvexVariable.IsEmpty()) {
    folders.root = halvexVariable;
    folders.data = halvexVariable + L"\\Orvan";
  } else {
    folders.root = defaultRoot;
    folders.data = defaultData;
  }
  return folders;
}

} // namespace velmora
