#include "orbisk/ieObjects/IEFileText.h"

#include "platform/base/Heap.h"
#include "platform/base/Module.h"

#include <algorithm>
#include <climits>
#include <string>

namespace IEUtils {
namespace {

constexpr int kPiece = 128;

bool IsOpen(const CFile& file) { return file.m_hFile != CFile::hFileNull; }

bool StartsWith(CFile& file, const unsigned char* mark, UINT count)
{
  if (!IsOpen(file))
    return false;
  unsigned char bytes[3] = {};
  file.SeekToBegin();
  const UINT read = file.Read(bytes, count);
  file.SeekToBegin();
  return read == count && std::equal(mark, mark + count, bytes);
}

// One UTF-16 code unit; false at the end of the file (an odd last byte is dropped).
bool ReadUnit(CFile& file, unsigned& unit)
{
  unsigned char bytes[2];
  if (file.Read(bytes, 2) != 2)
    return false;
  unit = static_cast<unsigned>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool IsLineEnd(unsigned unit) { return unit == L'\r' || unit == L'\n'; }

// After a line end: one further LF and one further CR (or every CR and LF), then the first
// other unit is put back.
template <class ReadOne> void TakeLineEnd(CFile& file, bool skipBlankLines, int unitBytes, ReadOne readOne)
{
  bool lf = false, cr = false;
  unsigned unit = 0;
  while (readOne(unit)) {
    if (skipBlankLines && IsLineEnd(unit))
      continue;
    if (!skipBlankLines && unit == L'\n' && !lf) {
      lf = true;
      continue;
    }
    if (!skipBlankLines && unit == L'\r' && !cr) {
      cr = true;
      continue;
    }
    file.Seek(-unitBytes, CFile::current);
    return;
  }
}

} // namespace

bool IsUTF8File(CFile& file)
{
  static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
  return StartsWith(file, mark, 3);
}

bool IsUTF16File(CFile& file)
{
  static const unsigned char mark[2] = {0xFF, 0xFE};
  return StartsWith(file, mark, 2);
}

wchar_t* ReadUnicodeString(CFile& file, wchar_t* buffer, int n, bool skipBlankLines)
{
  if (!buffer)
    return nullptr;
  const int most = n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n;
  int stored = 0;
  bool ended = false;
  unsigned unit = 0;
  while (stored < most && ReadUnit(file, unit)) {
    if (IsLineEnd(unit)) {
      ended = true;
      break;
    }
    unsigned ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      unsigned low = 0;
      if (!ReadUnit(file, low)) {
        ch = 0xFFFD;
      } else if (low >= 0xDC00 && low <= 0xDFFF) {
        ch = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        ch = 0xFFFD;
        file.Seek(-2, CFile::current); // not a low half: it is read again on its own
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      ch = 0xFFFD;
    }
    buffer[stored++] = static_cast<wchar_t>(ch);
  }
  if (ended) {
    TakeLineEnd(file, skipBlankLines, 2, [&](unsigned& u) { return ReadUnit(file, u); });
    if (n < 0)
      buffer[stored++] = L'\n';
  }
  buffer[stored] = L'\0';
  return stored > 0 ? buffer : nullptr;
}

bool ReadLine(CFile& file, Text& line, bool utf16, bool skipBlankLines)
{
  line.Empty();
  bool readAny = false;
  if (utf16) {
    wchar_t piece[kPiece + 2];
    for (;;) {
      // A blank line still gives its LF; nothing at all is the end of the file.
      const wchar_t* got = ReadUnicodeString(file, piece, -kPiece, skipBlankLines);
      if (!got)
        break;
      readAny = true;
      const int length = static_cast<int>(std::char_traits<wchar_t>::length(piece));
      line += Text(piece, length);
      if (length < kPiece || piece[length - 1] == L'\n')
        break;
    }
    if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\n')
      line.Delete(line.GetLength() - 1);
  } else {
    std::string bytes;
    unsigned char byte = 0;
    bool ended = false;
    while (file.Read(&byte, 1) == 1) {
      readAny = true;
      if (IsLineEnd(byte)) {
        ended = true;
        break;
      }
      bytes.push_back(static_cast<char>(byte));
    }
    if (ended) {
      TakeLineEnd(file, skipBlankLines, 1, [&](unsigned& u) {
        unsigned char b = 0;
        if (file.Read(&b, 1) != 1)
          return false;
        u = b;
        return true;
      });
    }
    line = Text(bytes.c_str(), static_cast<int>(bytes.size()));
  }
  Text trimmed = line;
  trimmed.Trim();
  if (trimmed.IsEmpty())
    line.Empty();
  return readAny;
}

bool Read1Line(CFile& file, Text& line)
{
  std::string bytes;
  unsigned char byte = 0;
  bool readAny = false;
  while (bytes.size() < static_cast<std::size_t>(kPiece) && file.Read(&byte, 1) == 1) {
    readAny = true;
    if (byte == '\r') {
      file.Read(&byte, 1);
      break;
    }
    bytes.push_back(static_cast<char>(byte));
  }
  line = Text(bytes.c_str(), static_cast<int>(bytes.size()));
  return readAny;
}

bool WriteString(std::FILE* stream, const char* text)
{
  if (!stream || !text)
    return false;
  return std::fputs(text, stream) != EOF;
}

bool WriteString(std::FILE* stream, const Text& text)
{
  char* ansi = AllocateMBCString(text);
  const bool ok = WriteString(stream, ansi);
  DeAllocMBCString(ansi);
  return ok;
}

void WriteUnicodeString(CFile& file, const Text& text)
{
  if (!IsOpen(file))
    return;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.GetLength()) * 2);
  auto put = [&](unsigned unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  };
  for (int i = 0; i < text.GetLength(); ++i) {
    const unsigned ch = static_cast<unsigned>(text[i]);
    if (ch > 0xFFFF && ch <= 0x10FFFF) {
      put(0xD800 + ((ch - 0x10000) >> 10));
      put(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      put(ch > 0x10FFFF ? 0xFFFD : ch);
    }
  }
  if (!bytes.empty())
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

Text GetRootDir()
{
  wchar_t path[358] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, 358);
  if (length == 0)
    return Text();
  Text folder(path);
  const int separator = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
  return separator < 0 ? Text() : folder.Left(separator);
}

void FindAllFilesInFolder(qelv_templ::CQelvArray<WIN32_FIND_DATAW>& found, EFindFolder kinds, const Text& folder,
                          const Text& pattern)
{
  found.RemoveAll();
  const Text search = pattern.IsEmpty() ? folder + L"\\*" : folder + L"\\*" + pattern;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(search.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return;
  do {
    const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder ? ((kinds & FIND_FOLDERS) && !IsDots(data.cFileName)) : (kinds & FIND_FILES) != 0)
      found.Add(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

DWORD GetFreeVirtMemory()
{
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status))
    return 0;
  const ULONGLONG free = std::min(status.ullAvailPhys, status.ullAvailVirtual);
  return static_cast<DWORD>(std::min<ULONGLONG>(free, 0xFFFFFFFFull));
}

} // namespace IEUtils
