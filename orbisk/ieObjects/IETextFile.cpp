#include "orbisk/ieObjects/IETextFile.h"

#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IELineScan.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {
constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
bool IsLineEnd(unsigned char byte)
{
  return byte == CR || byte == LF;
}


// The length of the UTF-8 sequence a byte starts (0 for a continuation or invalid byte).
int Utf8Length(unsigned char byte)
{
  if (byte < 0x80)
    return 1;
  if (byte >= 0xC2 && byte <= 0xDF)
    return 2;
  if (byte >= 0xE0 && byte <= 0xEF)
    return 3;
  if (byte >= 0xF0 && byte <= 0xF4)
    return 4;
  return 0;
}

bool IsValidUtf8(const unsigned char* bytes, std::size_t count)
{
  for (std::size_t i = 0; i < count;) {
    const int length = Utf8Length(bytes[i]);
    if (length == 0 || i + static_cast<std::size_t>(length) > count)
      return false;
    for (int k = 1; k < length; ++k)
      if ((bytes[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80)
        return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}
} // namespace

CITextFile::CITextFile(int bufferSize)
    : m_nBufferSize(bufferSize < 2 ? 2 : bufferSize), m_Buffer(static_cast<std::size_t>(m_nBufferSize))
{
  m_LineBytes.reserve(static_cast<std::size_t>(m_nBufferSize));
}

CITextFile::~CITextFile()
{
  Close();
}

int CITextFile::Open(const wchar_t* path)
{
  Close();
  if (!path || !m_File.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
    return 0;
  m_bOpen = true;
  CheckUnicode();
  m_nLength = m_File.GetLength();
  ClearReading();
  return 1;
}

void CITextFile::Close()
{
  if (m_bOpen)
    m_File.Abort();
  m_bOpen = false;
  ClearReading();
}

void CITextFile::ClearReading()
{
  m_nLineCounter = 0;
  m_nReadPos = 0;
  m_nBytesInBuffer = 0;
  m_nBufferFilePos = 0;
  m_bEndMark = false;
  m_bAfterPiece = false;
  m_Carry.clear();
}

namespace {
// Bytes below 0x80 are the same characters in UTF-8 and the ANSI code page: such a line is
// widened as it stands; false, with `out` to be ignored, when a byte is beyond.
bool WidenedAscii(const std::vector<char>& bytes, CITextFile::Text& out)
{
  const int n = static_cast<int>(bytes.size());
  if (n == 0)
    return true;
  wchar_t* chars = out.GetBufferSetLength(n);
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    if (byte >= 0x80) {
      out.ReleaseBuffer(0);
      return false;
    }
    chars[i] = static_cast<wchar_t>(byte);
  }
  out.ReleaseBuffer(n);
  return true;
}
} // namespace

CITextFile::Text CITextFile::DecodeLineBytes(bool piece)
{
  m_bAsciiPiece = false;
  if (m_bKeepAscii && m_Carry.empty() && m_bLinePlain) {
    m_bAsciiPiece = true;
    return Text();
  }
  if (m_Carry.empty()) {
    Text widened;
    if (WidenedAscii(m_LineBytes, widened))
      return widened;
  }
  if (!m_bDecodeUTF8)
    return Text(m_LineBytes.data(), static_cast<int>(m_LineBytes.size()));
  std::vector<char> bytes;
  bytes.swap(m_Carry);
  bytes.insert(bytes.end(), m_LineBytes.begin(), m_LineBytes.end());
  if (piece) {
    // A lead byte among the last three whose sequence runs past the end waits for the next piece.
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
      const auto byte = static_cast<unsigned char>(bytes[n - back]);
      if ((byte & 0xC0) == 0x80)
        continue;
      if (Utf8Length(byte) > static_cast<int>(back)) {
        m_Carry.assign(bytes.end() - static_cast<std::ptrdiff_t>(back), bytes.end());
        bytes.resize(n - back);
      }
      break;
    }
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (IsValidUtf8(data, bytes.size()))
    return Text(platform::FromUtf8(std::string_view(bytes.data(), bytes.size())));
  return Text(bytes.data(), static_cast<int>(bytes.size()));
}

void CITextFile::Reset()
{
  ClearReading();
  if (m_bOpen)
    m_File.SeekToBegin();
}

void CITextFile::CheckUnicode()
{
  m_bUTF8 = IEUtils::IsUTF8File(m_File);
  m_bUTF16 = IEUtils::IsUTF16File(m_File);
  if (!m_bUTF8 && !m_bUTF16) {
    unsigned char first[10];
    if (m_File.Read(first, sizeof first) == sizeof first) {
      int kind = qelv_text::TEXT_UNKNOWN;
      qelv_text::TestText(first, sizeof first, &kind);
      m_bUTF16 = kind == qelv_text::TEXT_UTF16;
    }
  }
  m_File.SeekToBegin(); // a byte-order mark reaches the first line
}

bool CITextFile::IsEndOfFile() const
{
  if (!m_bOpen)
    return true;
  if (m_bUTF16)
    return m_File.GetPosition() >= m_nLength;
  if (m_bEndMark)
    return true;
  // Read to the end, with at most a line end left in the buffer.
  if (m_nBufferFilePos + static_cast<ULONGLONG>(m_nBytesInBuffer) < m_nLength || m_nBytesInBuffer == 0)
    return false;
  return m_nReadPos >= m_nBytesInBuffer ||
         (m_nReadPos == m_nBytesInBuffer - 1 && IsLineEnd(m_Buffer[static_cast<std::size_t>(m_nReadPos)]));
}

void CITextFile::FillBuffer()
{
  m_nBufferFilePos = m_File.GetPosition();
  m_nBytesInBuffer = static_cast<int>(m_File.Read(m_Buffer.data(), static_cast<UINT>(m_nBufferSize)));
  m_nReadPos = 0;
  if (m_nBytesInBuffer == 0)
    m_bEndMark = true;
}

bool CITextFile::PeekByte(unsigned char& byte)
{
  if (m_nReadPos >= m_nBytesInBuffer) {
    if (m_bEndMark || !m_bOpen)
      return false;
    FillBuffer();
    if (m_nBytesInBuffer == 0)
      return false;
  }
  byte = m_Buffer[static_cast<std::size_t>(m_nReadPos)];
  return true;
}

bool CITextFile::NextByte(unsigned char& byte)
{
  if (!PeekByte(byte))
    return false;
  ++m_nReadPos;
  return true;
}

DWORD CITextFile::GetNextLine(unsigned char* /*buffer*/, int size, Text& line, bool& endOfFile,
                              bool skipBlankLines)
{
  m_LineBytes.clear();
  m_bLinePlain = true;
  m_bAsciiPiece = false;
  endOfFile = false;
  const bool continuing = m_bAfterPiece;
  m_bAfterPiece = false;
  unsigned char byte = 0;
  for (;;) {
    if (!PeekByte(byte)) {
      endOfFile = true;
      break;
    }
    // The run of line bytes in the buffer goes over in one piece, up to a line end or the room
    // left in the line.
    const unsigned char* run = m_Buffer.data() + m_nReadPos;
    const int room = size - 1 - static_cast<int>(m_LineBytes.size());
    const int available = std::min(m_nBytesInBuffer - m_nReadPos, room);
    int count = 0;
    // One pass finds the line end and whether the line holds a byte that needs decoding.
    if (ielines::ScanLine(run, available, count))
      m_bLinePlain = false;
    m_LineBytes.insert(m_LineBytes.end(), run, run + count);
    m_nReadPos += count;
    if (static_cast<int>(m_LineBytes.size()) >= size - 1) {
      line = DecodeLineBytes(true);
      m_bAfterPiece = true;
      return 0;
    }
    if (count < available || (count == available && m_nReadPos < m_nBytesInBuffer)) {
      NextByte(byte); // the line end
      unsigned char next = 0;
      const bool twoBytes = PeekByte(next) && IsLineEnd(next);
      if (twoBytes)
        ++m_nReadPos;
      // The line end of a long line handed over in pieces ends that line, even right after a
      // piece.
      if (!m_LineBytes.empty() || continuing)
        break;
      if (skipBlankLines) {
        ++m_nLineCounter; // a passed-over blank line still counts
        continue;
      }
      if (twoBytes)
        break; // an empty line
      // a lone line end on an empty line is passed over
    }
  }
  if (endOfFile && m_LineBytes.empty() && !continuing) {
    line.Empty();
    m_nLineCounter = 0;
    return 0;
  }
  line = DecodeLineBytes(false);
  return static_cast<DWORD>(++m_nLineCounter);
}

DWORD CITextFile::GetNextLine(Text& line, bool skipBlankLines)
{
  if (m_bUTF16) {
    ReadUTF16Line(line, false);
    return IsEndOfFile() ? 0 : 1;
  }
  line.Empty();
  if (!m_bOpen)
    return 0;
  Text piece;
  for (;;) {
    bool endOfFile = false;
    const DWORD result = GetNextLine(m_Buffer.data(), m_nBufferSize, piece, endOfFile, skipBlankLines);
    if (line.IsEmpty())
      line = std::move(piece);
    else
      line += piece;
    // A piece of a long line: joined within the call when blank lines are skipped.
    if (result == 0 && m_bAfterPiece && skipBlankLines)
      continue;
    return result;
  }
}

DWORD CITextFile::GetNextLine(Text& line, std::string_view& ascii, bool skipBlankLines)
{
  ascii = {};
  if (m_bUTF16 || !m_bOpen)
    return GetNextLine(line, skipBlankLines);
  line.Empty();
  // The usual line: plain bytes ended inside the buffer, with the byte after its line end there
  // too (so that no read replaces the buffer), handed over from the buffer itself. The steps
  // are those of the general reading below.
  if (!m_bAfterPiece && m_Carry.empty() && m_nReadPos < m_nBytesInBuffer) {
    const unsigned char* run = m_Buffer.data() + m_nReadPos;
    const int left = m_nBytesInBuffer - m_nReadPos;
    const int available = std::min(left, m_nBufferSize - 1);
    int count = 0;
    if (!ielines::ScanLine(run, available, count) && count > 0 && count < available && count + 1 < left) {
      m_nReadPos += count + 1;
      if (IsLineEnd(m_Buffer[static_cast<std::size_t>(m_nReadPos)]))
        ++m_nReadPos;
      ascii = std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(count));
      return static_cast<DWORD>(++m_nLineCounter);
    }
  }
  // As GetNextLine: the pieces of a long line are joined; the line stays plain bytes while every
  // piece is, and is widened as it stands when a piece needs decoding.
  m_bKeepAscii = true;
  m_AsciiLine.clear();
  bool plain = true;
  Text piece;
  DWORD result = 0;
  for (;;) {
    bool endOfFile = false;
    result = GetNextLine(m_Buffer.data(), m_nBufferSize, piece, endOfFile, skipBlankLines);
    const bool more = result == 0 && m_bAfterPiece && skipBlankLines;
    if (m_bAsciiPiece) {
      if (plain && !more && m_AsciiLine.empty()) {
        // The usual line: one piece, taken from the reading's own bytes.
        m_bKeepAscii = false;
        ascii = std::string_view(m_LineBytes.data(), m_LineBytes.size());
        return result;
      }
      if (plain)
        m_AsciiLine.append(m_LineBytes.data(), m_LineBytes.size());
      else
        line += Text(m_LineBytes.data(), static_cast<int>(m_LineBytes.size()));
    } else {
      if (plain) {
        plain = false;
        line = Text(m_AsciiLine.data(), static_cast<int>(m_AsciiLine.size()));
        m_AsciiLine.clear();
      }
      if (line.IsEmpty())
        line = std::move(piece);
      else
        line += piece;
    }
    if (!more)
      break;
  }
  m_bKeepAscii = false;
  if (plain)
    ascii = std::string_view(m_AsciiLine.data(), m_AsciiLine.size());
  return result;
}

void CITextFile::ReadUTF16Line(Text& line, bool skipBlankLines)
{
  line.Empty();
  if (m_bOpen)
    IEUtils::ReadLine(m_File, line, true, skipBlankLines);
}
