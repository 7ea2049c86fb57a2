// A text file read line by line. 8-bit files go through a fixed-size byte buffer (lines longer
// than the buffer come in pieces); UTF-16 files (by their byte-order mark or the text test of
// their first bytes) are read straight from the file. Line ends are CR or LF, and a CR or LF
// directly after one belongs to the same line end.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/base/CFile.h"

#include <string>
#include <string_view>
#include <vector>

class CITextFile {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  explicit CITextFile(int bufferSize = 512);
  CITextFile(const CITextFile&) = delete;
  CITextFile& operator=(const CITextFile&) = delete;
  virtual ~CITextFile();

  // Opens for reading, others may read and write meanwhile; 1 on success, else 0.
  int Open(const wchar_t* path);
  void Close();
  // Back to the first line.
  void Reset();
  // 8-bit files: the line number delivered (0 for a piece of a long line and at the end of the
  // file, with an empty line). UTF-16 files: 1 while data follows the line, else 0.
  DWORD GetNextLine(Text& line, bool skipBlankLines);
  // The same line, with a line of 8-bit bytes 1 to 127 only (no decoding changes those) handed
  // over as those bytes in `ascii` (valid until the next call) and `line` left empty; any other
  // line is decoded into `line` as GetNextLine does, with `ascii` null.
  DWORD GetNextLine(Text& line, std::string_view& ascii, bool skipBlankLines);
  // A UTF-16 line straight from the file; a line of white space becomes empty.
  void ReadUTF16Line(Text& line, bool skipBlankLines);
  bool IsUTF8() const { return m_bUTF8; }
  // 8-bit lines are UTF-8 (as an XML declaration may say); a line that is no valid UTF-8 is still
  // read through the ANSI code page. A character cut by a piece of a long line reaches the next
  // piece whole. Off by default: 8-bit lines go through the ANSI code page.
  void SetDecodeUTF8(bool decode) { m_bDecodeUTF8 = decode; }
  bool IsDecodingUTF8() const { return m_bDecodeUTF8; }
  bool IsUTF16() const { return m_bUTF16; }
  bool IsEndOfFile() const;

protected:
  // One step of the 8-bit reading into `line`: the line number, or 0 for a piece that filled
  // the buffer (and at the end of the file, with `endOfFile` set).
  DWORD GetNextLine(unsigned char* buffer, int size, Text& line, bool& endOfFile, bool skipBlankLines);
  void CheckUnicode();

private:
  bool NextByte(unsigned char& byte);
  bool PeekByte(unsigned char& byte);
  void FillBuffer();
  void ClearReading();
  // The line bytes as text; `piece` keeps an unfinished UTF-8 character for the next piece.
  // While m_bKeepAscii is set, bytes 1 to 127 without a carried character are not decoded:
  // m_bAsciiPiece tells the caller to take m_LineBytes as they stand.
  Text DecodeLineBytes(bool piece);

  CFile m_File;
  bool m_bOpen = false;
  int m_nBufferSize;
  std::vector<unsigned char> m_Buffer;
  int m_nBytesInBuffer = 0;
  int m_nReadPos = 0;
  ULONGLONG m_nBufferFilePos = 0;
  bool m_bEndMark = false;    // a fill read nothing
  bool m_bAfterPiece = false; // the previous step handed over a piece of a long line
  int m_nLineCounter = 0;
  std::vector<char> m_LineBytes;
  bool m_bUTF8 = false;
  bool m_bUTF16 = false;
  bool m_bDecodeUTF8 = false;
  std::vector<char> m_Carry; // bytes of a UTF-8 character cut at the end of a piece
  bool m_bKeepAscii = false;
  bool m_bAsciiPiece = false;
  bool m_bLinePlain = true; // m_LineBytes hold bytes 1 to 127 only
  std::string m_AsciiLine; // the pieces of a long line of plain bytes, joined
  ULONGLONG m_nLength = 0;
};
