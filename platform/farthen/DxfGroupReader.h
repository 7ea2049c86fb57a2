// The one tokenizer of drawing-exchange (DXF) files: it hands out the file as a stream of groups
// (a group code and its value), from the ASCII form (a code line and a value line) or from the
// binary form ("AutoCAD Binary DXF" followed by 1- or 2-byte codes and typed values). Every
// reader of DXF files in the system (the drawing reader of this library, the field-data DXF
// importer and the import library's DXF reader) takes its groups from here and decides itself
// what a value means.
//
// Files are read through a bounded buffer of a few chunks, never whole into memory. Input is
// untrusted: a line or string longer than the limit, a NUL byte in an ASCII line, a file that ends
// inside a group or a binary group that does not fit end the stream with an error, never a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace farthen {

// How a group's value arrives. ASCII files give Text for every group; binary files give the
// type the group code calls for.
enum class DxfValueKind : unsigned char {
  Text,    // `text`: the value line or the string
  Real,    // `real`: an 8-byte floating-point value
  Integer, // `integer`: a 1-, 2-, 4- or 8-byte integer
  Bytes,   // `text`: a binary chunk (codes 310-319 and 1004 of binary files)
};

struct DxfGroup {
  int code = -1;
  // ASCII: the code line held nothing but an integer (blanks around it allowed); when false,
  // `code` is 0. Binary codes are always well formed.
  bool codeValid = false;
  DxfValueKind kind = DxfValueKind::Text;
  // The value (Text, Bytes); valid until the next call of Next or Close.
  std::string_view text;
  double real = 0.0;
  long long integer = 0;
  // ASCII: the 1-based line of the code; binary: the byte offset of the group.
  std::size_t line = 0;
};

enum class DxfNext {
  Group, // a group was read
  End,   // the file ended between groups
  Error, // see LastError
};

enum class DxfGroupError {
  None,
  CannotOpen,  // the file could not be opened
  ReadFailed,  // reading the file failed
  LineTooLong, // a line or string beyond the limit
  NulByte,     // an ASCII line holds a NUL byte
  Truncated,   // the file ends inside a group (after a code, inside a binary value)
};

class DxfGroupReader {
public:
  // The sentinel that starts every binary DXF file.
  static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
  static constexpr std::size_t kBinarySentinelSize = 22; // with its closing NUL
  static constexpr std::size_t kChunk = std::size_t(1) << 16;

  explicit DxfGroupReader(std::size_t maxLineChars = 4096);
  DxfGroupReader(const DxfGroupReader&) = delete;
  DxfGroupReader& operator=(const DxfGroupReader&) = delete;
  ~DxfGroupReader();

  // Opens a file (the path as the file layer takes it, `\` separators and case-blind names);
  // false when it cannot be opened (LastError CannotOpen). Decides between ASCII and binary.
  bool Open(const wchar_t* path);
  // Reads bytes the caller keeps alive until Close.
  void OpenMemory(const char* data, std::size_t size);
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsBinary() const { return m_binary; }

  // The next group.
  DxfNext Next(DxfGroup& group);

  DxfGroupError LastError() const { return m_error; }
  // The line (ASCII) or byte offset (binary) where the error was met.
  std::size_t ErrorLine() const { return m_errorLine; }
  static const char* ErrorText(DxfGroupError error);

  // Bytes consumed so far and the size of the input (0 when unknown), for progress.
  std::uint64_t Offset() const { return m_base + m_pos; }
  std::uint64_t Size() const { return m_size; }

  // Up to `count` bytes from the current position, without consuming them (fewer at the end);
  // valid until the next call.
  std::string_view Lookahead(std::size_t count);

  // True when the bytes begin like a binary DXF file.
  static bool LooksBinary(const char* data, std::size_t size);

private:
  std::size_t Available() const { return m_end - m_pos; }
  // Makes at least `want` bytes available from the current position when the input has them;
  // returns the bytes available. Sets ReadFailed on a read error.
  std::size_t Fill(std::size_t want);
  bool NextLine(std::string_view& out);
  DxfNext Fail(DxfGroupError error, std::size_t where);
  DxfNext NextText(DxfGroup& group);
  DxfNext NextBinary(DxfGroup& group);
  bool TakeBytes(std::size_t count, const char*& at);
  void Start();

  std::size_t m_maxLine;
  std::FILE* m_file = nullptr;
  bool m_eof = true;
  const char* m_data = nullptr; // the buffer or the caller's memory
  std::vector<char> m_buffer;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  std::uint64_t m_base = 0; // file offset of m_data[0]
  std::uint64_t m_size = 0;
  bool m_open = false;
  bool m_binary = false;
  bool m_wideCodes = true; // binary: 2-byte codes (R13 on); 1-byte codes with 255 escape before
  std::size_t m_line = 0;
  DxfGroupError m_error = DxfGroupError::None;
  std::size_t m_errorLine = 0;
};

// The value of a text without blanks, tabs or a carriage return around it.
std::string_view DxfTrim(std::string_view text);
// Strict number readers: the whole trimmed text must be the number (a leading '+' allowed);
// reals must be finite.
bool DxfParseReal(std::string_view text, double& value);
bool DxfParseInteger(std::string_view text, long long& value);

} // namespace farthen
