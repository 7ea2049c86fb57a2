#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IELineScan.h"

#include "platform/base/Heap.h"
#include "platform/base/Module.h"
#include "platform/base/TrimmedSpace.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace IEUtils {
namespace {

constexpr int kPiece = 128;

bool IsOpen(const CFile& file)
{
  return file.m_hFile != CFile::hFileNull;
}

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

// A file read a block at a time for the length of one reader call. A plain CFile is scanned in
// place in its own read-ahead block, so a line costs no copy and no seek. Any other file (a
// CStdioFile, a handle without a file pointer) is read through a block of the reader's own
// (small first, growing while a long line goes on); when the reader ends, what it read past its
// last byte is given back with one seek. Either way the file's position is exactly after the last
// byte taken, for the Seek, GetPosition and Read calls that callers mix with the readers.
class BlockReader {
public:
  explicit BlockReader(CFile& file) : m_file(file), m_inPlace(typeid(file) == typeid(CFile)) {}
  ~BlockReader()
  {
    if (m_inPlace) {
      Sync();
      return;
    }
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
    if (m_pos == m_end && !More())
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
  // The bytes left in the block (a new block read when none are): false at the end of the file.
  // Take(n) then takes the first n of them.
  bool Rest(const unsigned char*& bytes, std::size_t& count)
  {
    if (m_pos == m_end && !More())
      return false;
    bytes = m_block + m_pos;
    count = m_end - m_pos;
    return true;
  }
  void Take(std::size_t n) { m_pos += n; }
  // Puts back the last n bytes taken (n at most kKept).
  void PutBack(std::size_t n)
  {
    if (!m_inPlace || m_pos >= n) {
      m_pos -= n;
      return;
    }
    // Bytes of the file's previous block: the file moves back to them.
    Sync();
    m_file.Seek(-static_cast<LONGLONG>(n), CFile::current);
    m_block = nullptr;
    m_pos = m_end = m_synced = 0;
  }

private:
  static constexpr std::size_t kKept = 4, kFirst = 128, kMost = 64 * 1024;

  // The next bytes: the file's block in place, or a block of the reader's own.
  bool More()
  {
    if (m_inPlace) {
      Sync();
      const unsigned char* bytes = nullptr;
      const int held = m_file.PeekBlock(bytes);
      if (held >= 0) {
        m_block = bytes;
        m_pos = m_synced = 0;
        m_end = static_cast<std::size_t>(held);
        return held > 0;
      }
      m_inPlace = false; // the file keeps no block (a pipe): the reader's own
      m_block = m_first;
      m_pos = m_end = 0;
    }
    return Fill();
  }

  // Tells the file what was taken of its block in place.
  void Sync()
  {
    if (m_pos > m_synced)
      m_file.SkipBlock(static_cast<UINT>(m_pos - m_synced));
    m_synced = m_pos;
  }

  bool Fill()
  {
    // The last bytes taken stay in front of the new block, so that they can be put back. The
    // first block lies in the reader itself: most calls read one short line and need no more.
    const std::size_t kept = std::min(kKept, m_end);
    unsigned char keep[kKept];
    std::memcpy(keep, m_block + (m_end - kept), kept);
    m_size = m_size == 0 ? kFirst : std::min(m_size * 2, kMost);
    unsigned char* next = m_first;
    if (kKept + m_size > sizeof m_first) {
      if (m_more.size() < kKept + m_size)
        m_more.resize(kKept + m_size);
      next = m_more.data();
    }
    std::memcpy(next, keep, kept);
    m_block = next;
    m_failed = true;
    const UINT got = m_file.Read(next + kept, static_cast<UINT>(m_size));
    m_failed = false;
    m_pos = kept;
    m_end = kept + got;
    return got > 0;
  }

  CFile& m_file;
  bool m_inPlace;
  unsigned char m_first[kKept + kFirst];
  std::vector<unsigned char> m_more;
  const unsigned char* m_block = m_first;
  std::size_t m_pos = 0, m_end = 0, m_size = 0;
  std::size_t m_synced = 0; // bytes of the file's block already skipped in the file
  bool m_failed = false;
};

bool IsLineEnd(unsigned unit)
{
  return unit == L'\r' || unit == L'\n';
}

// The bytes of a line, gathered on the stack while the line is short.
class LineBytes {
public:
  // `plain`: the bytes are known to be 1 to 127.
  void Append(const unsigned char* bytes, std::size_t n, bool plain)
  {
    m_plain = m_plain && plain;
    if (m_count + n <= sizeof m_local) {
      std::memcpy(m_local + m_count, bytes, n);
    } else {
      if (m_count <= sizeof m_local)
        m_long.assign(m_local, m_count);
      m_long.append(reinterpret_cast<const char*>(bytes), n);
    }
    m_count += n;
  }
  std::size_t Size() const { return m_count; }
  // The line as text through the ANSI code page; bytes 1 to 127 are the same characters there
  // and are widened as they stand.
  // Written into `text`, whose room is used again.
  void ToText(Text& text) const
  {
    const char* bytes = m_count <= sizeof m_local ? m_local : m_long.data();
    const int n = static_cast<int>(m_count);
    if (!m_plain && !ielines::AllPlain(reinterpret_cast<const unsigned char*>(bytes), m_count)) {
      text = Text(bytes, n);
      return;
    }
    if (n == 0) {
      text.SetString(nullptr, 0); // its room kept for the next line
      return;
    }
    wchar_t* wide = text.GetBufferSetLength(n);
    for (int i = 0; i < n; ++i)
      wide[i] = static_cast<wchar_t>(bytes[i]);
    text.ReleaseBuffer(n);
  }

private:
  char m_local[512];
  std::size_t m_count = 0;
  bool m_plain = true;
  std::string m_long;
};

// A line of white space only (as Trim sees it) becomes empty.
void EmptyIfBlank(Text& line)
{
  const wchar_t* chars = line.GetString();
  for (int i = 0; i < line.GetLength(); ++i)
    if ((chars[i] > L' ' && chars[i] < 0x7F) || !platform::IsTrimmedSpace(chars[i]))
      return; // printable ASCII is never white space
  line.Empty();
}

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

bool IsSurrogate(unsigned unit)
{
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// The character a code unit starts: a high half with the low half after it is one character, a
// lone half U+FFFD.
unsigned Character(BlockReader& reader, unsigned unit)
{
  if (unit >= 0xDC00 && unit <= 0xDFFF)
    return 0xFFFD;
  if (unit < 0xD800 || unit > 0xDBFF)
    return unit;
  unsigned low = 0;
  if (!reader.Unit(low))
    return 0xFFFD;
  if (low >= 0xDC00 && low <= 0xDFFF)
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  reader.PutBack(2); // not a low half: it is read again on its own
  return 0xFFFD;
}

// Stores the run's whole code units as they stand up to a line end, a surrogate half or `room`
// characters, and takes them; the number stored.
int PlainUnits(BlockReader& reader, const unsigned char* run, std::size_t available, wchar_t* out, int room)
{
  const int units = static_cast<int>(std::min<std::size_t>(available / 2, static_cast<std::size_t>(room)));
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four units at a time while none of them is a line end or a surrogate half.
    constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHighs = 0x8000800080008000ull;
    auto hasZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    for (; i + 4 <= units; i += 4) {
      std::uint64_t w;
      std::memcpy(&w, run + 2 * i, 8);
      if (hasZero(w ^ (kOnes * L'\r')) | hasZero(w ^ (kOnes * L'\n')) |
          hasZero((w & (kOnes * 0xF800)) ^ (kOnes * 0xD800)))
        break;
      for (int k = 0; k < 4; ++k)
        out[i + k] = static_cast<wchar_t>((w >> (16 * k)) & 0xFFFF);
    }
  }
  for (; i < units; ++i) {
    const unsigned unit = run[2 * i] | (static_cast<unsigned>(run[2 * i + 1]) << 8);
    if (IsLineEnd(unit) || IsSurrogate(unit))
      break;
    out[i] = static_cast<wchar_t>(unit);
  }
  reader.Take(2 * static_cast<std::size_t>(i));
  return i;
}

wchar_t* ReadUnicode(BlockReader& reader, wchar_t* buffer, int n, bool skipBlankLines)
{
  const int most = n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n;
  int stored = 0;
  bool ended = false;
  const unsigned char* run = nullptr;
  std::size_t available = 0;
  while (stored < most && reader.Rest(run, available)) {
    // The block's plain units at once; a line end, a surrogate half or a unit cut by the block's
    // end one at a time.
    const int plain = PlainUnits(reader, run, available, buffer + stored, most - stored);
    stored += plain;
    const bool runUsed = static_cast<std::size_t>(plain) == available / 2;
    if (stored == most || (runUsed && available >= 2))
      continue;
    unsigned unit = 0;
    if (!reader.Unit(unit))
      break;
    if (IsLineEnd(unit)) {
      ended = true;
      break;
    }
    buffer[stored++] = static_cast<wchar_t>(Character(reader, unit));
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
  line.SetString(nullptr, 0); // empty, its room kept for the line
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
    LineBytes bytes;
    bool ended = false;
    const unsigned char* run = nullptr;
    std::size_t available = 0;
    // The line's bytes go over a run of the block at a time, up to the line end.
    while (!ended && reader.Rest(run, available)) {
      readAny = true;
      const int most = static_cast<int>(std::min<std::size_t>(available, INT_MAX));
      int scanned = 0;
      const bool decode = ielines::ScanLine(run, most, scanned);
      const auto n = static_cast<std::size_t>(scanned);
      bytes.Append(run, n, !decode);
      ended = n < available;
      reader.Take(ended ? n + 1 : n);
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
    bytes.ToText(line);
  }
  EmptyIfBlank(line);
  return readAny;
}

bool Read1Line(CFile& file, Text& line)
{
  LineBytes bytes;
  unsigned char byte = 0;
  bool readAny = false;
  BlockReader reader(file);
  const unsigned char* run = nullptr;
  std::size_t available = 0;
  // At most kPiece bytes, a run of the block at a time, up to a CR, which is taken with the byte
  // after it.
  while (bytes.Size() < static_cast<std::size_t>(kPiece) && reader.Rest(run, available)) {
    readAny = true;
    const std::size_t most = std::min(available, static_cast<std::size_t>(kPiece) - bytes.Size());
    const void* cr = std::memchr(run, '\r', most);
    const std::size_t n = cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - run) : most;
    bytes.Append(run, n, false);
    if (n < most) {
      reader.Take(n + 1);
      reader.Byte(byte);
      break;
    }
    reader.Take(n);
  }
  bytes.ToText(line);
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

void FindAllFilesInFolder(qelv_templ::CQelvArray<WIN32_FIND_DATAW>& found, EFindFolder kinds,
                          const Text& folder, const Text& pattern)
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
