// The line reading the CLIP, InRoads and ISPOL road files share, and the field scanning of their
// grammars. A line ends at a carriage return or a line feed, CR LF and LF CR being one line end;
// an unfinished line at the end of the file is the last line when it is not empty. A UTF-8
// byte-order mark ahead of the first line is no part of it. A line longer than 1024 bytes, or a
// read error, ends the reading as a failure.
#pragma once

#include "platform/base/String.h"
#include "wendlo/FileBytes.h"

#include <string>

class CRoadTextLines {
public:
  static constexpr std::size_t kMaxLine = 1024;

  bool Open(const wchar_t* path) { return m_bytes.Open(path); }
  // The next line; false at the end of the file or on a failure (Succeeded() tells which).
  bool Next(std::string& line);
  // True once the file was read to its end without a failure.
  bool Succeeded() const { return !m_failed; }

private:
  CFileBytes m_bytes;
  bool m_failed = false;
  bool m_ended = false;
  char m_lineEnd = '\0'; // the CR or LF that ended the line before, else NUL
  bool m_bStarted = false; // the first line was read (a byte-order mark before it is dropped)
};

// A position in one line, moved field by field. Numbers are read as the C library's strtod reads
// them (leading white space allowed); text that is no number counts as 0 and is not consumed.
class CRoadFieldCursor {
public:
  explicit CRoadFieldCursor(const std::string& line) : m_p(line.c_str()) {}
  // The number at the cursor; `read` (when given) tells whether any was there.
  double Number(bool* read = nullptr);
  // Skips a run of the characters in `separators` (a NUL-ended set of bytes).
  void Skip(const char* separators);
  // Skips one byte unless at the end.
  void SkipOne();
  char Peek() const { return *m_p; }
  bool AtEnd() const { return *m_p == '\0'; }
  // The rest of the line without its trailing blanks and tabs.
  std::string Rest() const;
  const char* Position() const { return m_p; }
  void MoveTo(const char* p) { m_p = p; }

private:
  const char* m_p;
};

// A code of the system code page as wide text, at most 32 characters.
CString RoadCode(const std::string& text);
