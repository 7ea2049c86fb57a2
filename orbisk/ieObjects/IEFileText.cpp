#include "orbisk/ieObjects/IEFileText.h"

#include "platform/base/Heap.h"
#include "platform/base/Module.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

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

// A file read through a block buffer for the length of one reader call. A system read per byte
// made reading a line cost a call per character; this reads blocks (small first, growing while a
// long line goes on) and, when the reader ends, gives what it read past its last byte back with
// one seek, so that the file's position is exactly after the last byte taken, for the Seek,
// GetPosition and Read calls that callers mix with the readers.
class BlockReader {
public:
  explicit BlockReader(CFile& file) : m_file(file) {}
  ~BlockReader()
  {
    // Not after a failed read, whose exception is on its way out.
    if (m_end == m_pos || m_failed)
      return;
    try {
      m_file.Seek(-static_cast<LONGLONG>(m_end - m_pos), CFile::current);
    } catch (CException* e) { // a file that cannot seek back keeps its position past the block
      e->Delete();
    }
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  bool Byte(unsigned char& byte)
  {
    if (m_pos == m_end && !Fill())
      return false;
    byte = m_block[m_pos++];
    return true;
  }
  // One UTF-16 code unit; false at the end of the file (an odd last byte is dropped).
  bool Unit(unsigned& unit)
  {
    unsigned char low = 0, high = 0;
    if (!Byte(low) || !Byte(high))
      return false;
    unit = static_cast<unsigned>(low | (high << 8));
    return true;
  }
  // Puts back the last n bytes taken (n at most kKept).
  void PutBack(std::size_t n) { m_pos -= n; }

private:
  static constexpr std::size_t kKept = 4, kFirst = 256, kMost = 64 * 1024;

  bool Fill()
  {
    // The last bytes taken stay in front of the new block, so that they can be put back.
    const std::size_t kept = std::min(kKept, m_end);
    std::copy(m_block.begin() + static_cast<std::ptrdiff_t>(m_end - kept),
              m_block.begin() + static_cast<std::ptrdiff_t>(m_end), m_block.begin());
    m_size = m_size == 0 ? kFirst : std::min(m_size * 2, kMost);
    m_block.resize(kKept + m_size);
    m_failed = true;
    const UINT got = m_file.Read(m_block.data() + kept, static_cast<UINT>(m_size));
    m_failed = false;
    m_pos = kept;
    m_end = kept + got;
    return got > 0;
  }

  CFile& m_file;
  std::vector<unsigned char> m_block;
  std::size_t m_pos = 0, m_end = 0, m_size = 0;
  bool m_failed = false;
};

bool IsLineEnd(unsigned unit) { return unit == L'\r' || unit == L'\n'; }

// After a line end: one further LF and one further CR (or every CR and LF), then the first
// other unit is put back.
template <class ReadOne>
void TakeLineEnd(BlockReader& reader, bool skipBlankLines, int unitBytes, ReadOne readOne)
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
    reader.PutBack(static_cast<std::size_t>(unitBytes));
    return;
  }
}

wchar_t* ReadUnicode(BlockReader& reader, wchar_t* buffer, int n, bool skipBlankLines)
{
  const int most = n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n;
  int stored = 0;
  bool ended = false;
  unsigned unit = 0;
  while (stored < most && reader.Unit(unit)) {
    if (IsLineEnd(unit)) {
      ended = true;
      break;
    }
    unsigned ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      unsigned low = 0;
      if (!reader.Unit(low)) {
        ch = 0xFFFD;
      } else if (low >= 0xDC00 && low <= 0xDFFF) {
        ch = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        ch = 0xFFFD;
        reader.PutBack(2); // not a low half: it is read again on its own
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      ch = 0xFFFD;
    }
    buffer[stored++] = static_cast<wchar_t>(ch);
  }
  if (ended) {
    TakeLineEnd(reader, skipBlankLines, 2, [&](unsigned& u) { return reader.Unit(u); });
    if (n < 0)
      buffer[stored++] = L'\n';
  }
  buffer[stored] = L'\0';
  return stored > 0 ? buffer : nullptr;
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
  BlockReader reader(file);
  return ReadUnicode(reader, buffer, n, skipBlankLines);
}

bool ReadLine(CFile& file, Text& line, bool utf16, bool skipBlankLines)
{
  line.Empty();
  bool readAny = false;
  BlockReader reader(file);
  if (utf16) {
    wchar_t piece[kPiece + 2];
    for (;;) {
      // A blank line still gives its LF; nothing at all is the end of the file.
      const wchar_t* got = ReadUnicode(reader, piece, -kPiece, skipBlankLines);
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
    while (reader.Byte(byte)) {
      readAny = true;
      if (IsLineEnd(byte)) {
        ended = true;
        break;
      }
      bytes.push_back(static_cast<char>(byte));
    }
    if (ended) {
      TakeLineEnd(reader, skipBlankLines, 1, [&](unsigned& u) {
        unsigned char b = 0;
        if (!reader.Byte(b))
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
  BlockReader reader(file);
  while (bytes.size() < static_cast<std::size_t>(kPiece) && reader.Byte(byte)) {
    readAny = true;
    if (byte == '\r') {
      reader.Byte(byte);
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
