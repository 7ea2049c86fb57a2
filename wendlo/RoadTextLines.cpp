#include "wendlo/RoadTextLines.h"

#include <cstdlib>
#include <cstring>

namespace {
// Drops a UTF-8 byte-order mark (an editor's "save as UTF-8") from the front of a line.
void DropMark(std::string& line)
{
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
    line.erase(0, 3);
}
} // namespace

bool CRoadTextLines::Next(std::string& line)
{
  line.clear();
  if (m_failed || m_ended)
    return false;
  const bool first = !m_bStarted;
  m_bStarted = true;
  char byte = 0;
  bool any = false;
  while (m_bytes.Next(byte)) {
    // The LF of CR LF (or the CR of LF CR) belongs to the line end before it.
    const char pair = m_lineEnd;
    m_lineEnd = '\0';
    if ((byte == '\n' && pair == '\r') || (byte == '\r' && pair == '\n'))
      continue;
    if (byte == '\r' || byte == '\n') {
      m_lineEnd = byte;
      if (first)
        DropMark(line);
      return true;
    }
    if (line.size() >= kMaxLine) {
      m_failed = true;
      return false;
    }
    // A NUL byte would cut the line short for the C conversions; it stands for a blank.
    line.push_back(byte == '\0' ? ' ' : byte);
    any = true;
  }
  m_ended = true;
  if (m_bytes.Failed()) {
    m_failed = true;
    return false;
  }
  if (first)
    DropMark(line);
  return any && !line.empty();
}

double CRoadFieldCursor::Number(bool* read)
{
  char* end = nullptr;
  const double value = std::strtod(m_p, &end);
  const bool any = end && end != m_p;
  if (read)
    *read = any;
  if (!any)
    return 0.0;
  m_p = end;
  return value;
}

void CRoadFieldCursor::Skip(const char* separators)
{
  while (*m_p && std::strchr(separators, *m_p))
    ++m_p;
}

void CRoadFieldCursor::SkipOne()
{
  if (*m_p)
    ++m_p;
}

std::string CRoadFieldCursor::Rest() const
{
  std::string rest(m_p);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
    rest.pop_back();
  return rest;
}

CString RoadCode(const std::string& text)
{
  CString code(text.c_str(), static_cast<int>(text.size()));
  return code.GetLength() > 32 ? code.Left(32) : code;
}
