#include "orbisk/ieObjects/IEXMLParser.h"

#include "platform/base/TrimmedSpace.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

int CIEXMLParser::m_nOpenTags = 0;

namespace {
// The first `c` among the count characters, NULs included.
template <class C> int IndexOfAny(const C* text, int count, C c)
{
  if (count <= 0)
    return -1;
  if constexpr (sizeof(C) == 1) {
    for (int i = 0; i < count; ++i)
      if (text[i] == c)
        return i;
    return -1;
  } else {
    const wchar_t* at = std::wmemchr(text, c, static_cast<std::size_t>(count));
    return at ? static_cast<int>(at - text) : -1;
  }
}

CIEXMLParser::Text Piece(const CIEXMLParser::Text& line, int first, int count)
{
  return count > 0 ? line.Mid(first, count) : CIEXMLParser::Text();
}

// The white space that separates a tag's name and its attributes: writers that lay a tag out
// over several lines, or align its attributes, use tabs as well as spaces.
template <class C> bool IsTagBlank(C c)
{
  return c == C(' ') || c == C('\t') || c == C('\n') || c == C('\r');
}

// The first tag blank among the count characters, NULs included.
template <class C> int IndexOfBlank(const C* text, int count)
{
  for (int i = 0; i < count; ++i)
    if (IsTagBlank(text[i]))
      return i;
  return -1;
}
} // namespace

EIEResult CIEXMLParser::Initialize(const wchar_t* path, CIEXMLParser*& parser)
{
  auto* file = new CITextFile(kBufferSize);
  if (!file->Open(path)) {
    delete file;
    return IER_FILE_OPEN_FAILED;
  }
  parser = new CIEXMLParser(file);
  return parser->IsItXMLFile() ? IER_OK : IER_INCORRECT_FORMAT;
}

CIEXMLParser::~CIEXMLParser()
{
  delete m_pFile;
}

namespace {
// The tokenizer works alike on a line of plain bytes (1 to 127, as CITextFile hands them over)
// and on a decoded wide line: for both, a search stops at a NUL as the string class's Find does
// (a line of bytes has none), and white space is the string class's Trim set.
template <class C> int FindFrom(const C* chars, int length, C c, int start)
{
  if (start < 0 || start >= length)
    return -1;
  if constexpr (sizeof(C) == 1) {
    // Lines are short: a plain loop beats the library call.
    for (int i = start; i < length; ++i)
      if (chars[i] == c)
        return i;
    return -1;
  } else {
    for (int i = start; i < length; ++i) {
      if (chars[i] == c)
        return i;
      if (chars[i] == 0)
        return -1;
    }
    return -1;
  }
}

template <class C> int FindText(const C* chars, int length, const char* what, int start)
{
  if (start < 0 || start > length)
    return -1;
  const int n = static_cast<int>(std::strlen(what));
  for (int at = start;; ++at) {
    int i = 0;
    while (i < n && at + i < length && chars[at + i] == static_cast<C>(what[i]))
      ++i;
    if (i == n)
      return at;
    if (at >= length || chars[at] == 0)
      return -1;
  }
}

template <class C> bool IsSpaceChar(C c)
{
  if constexpr (sizeof(C) == 1)
    return c == ' ' || (c >= 9 && c <= 13); // the Trim set below 128
  else
    return platform::IsTrimmedSpace(c);
}

// The stretch [first, first + count) without the white space at its ends.
template <class C> void TrimStretch(const C* chars, int& first, int& count)
{
  while (count > 0 && IsSpaceChar(chars[first])) {
    ++first;
    --count;
  }
  while (count > 0 && IsSpaceChar(chars[first + count - 1]))
    --count;
}

// Sets `out` to the characters, bytes widened as they stand.
template <class C> void Assign(CIEXMLParser::Text& out, const C* chars, int count)
{
  if constexpr (sizeof(C) == 1) {
    if (count <= 0) {
      if (!out.IsEmpty())
        out.SetString(nullptr, 0);
      return;
    }
    if (count <= 256) {
      // Widened on the stack and copied in with one call: the text's room is used again.
      wchar_t wide[256];
      for (int i = 0; i < count; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(chars[i]));
      out.SetString(wide, count);
      return;
    }
    wchar_t* to = out.GetBufferSetLength(count);
    for (int i = 0; i < count; ++i)
      to[i] = static_cast<wchar_t>(static_cast<unsigned char>(chars[i]));
    out.ReleaseBuffer(count);
  } else {
    out.SetString(chars, count);
  }
}

template <class C> void Append(CIEXMLParser::Text& out, const C* chars, int count)
{
  if constexpr (sizeof(C) == 1) {
    CIEXMLParser::Text widened;
    Assign(widened, chars, count);
    out += widened;
  } else {
    out += CIEXMLParser::Text(chars, count);
  }
}
} // namespace

template <class C> bool CIEXMLParser::AsksForUTF8(const C* chars, int length) const
{
  const int declaration = FindText(chars, length, "xml version=", 0);
  if (declaration >= 0 && !m_pFile->IsUTF16()) {
    // XML is UTF-8 unless its declaration names another encoding.
    const int end = FindText(chars, length, "?>", declaration);
    const int head = end >= 0 ? end : length;
    const int encoding = FindText(chars, head, "encoding=", 0);
    Text name(L"UTF-8");
    if (encoding >= 0) {
      const int from = std::min(encoding + 10, head);
      int count = head - from;
      // Up to the first quote; a NUL ends the name as it ends the string class's search.
      for (int i = 0; i < count; ++i) {
        if (chars[from + i] == C('"') || chars[from + i] == C('\'') || chars[from + i] == 0) {
          if (chars[from + i] != 0)
            count = i;
          break;
        }
      }
      Assign(name, chars + from, count);
    }
    return name.CompareNoCase(L"UTF-8") == 0 || name.CompareNoCase(L"UTF8") == 0;
  }
  return false;
}

template <class C> bool CIEXMLParser::TakeDeclaration(const C* chars, int length)
{
  const int declaration = FindText(chars, length, "xml version=", 0);
  if (declaration < 0) {
    m_pFile->Reset();
  } else {
    // Only the declaration is consumed: a root on the same line (or a document on one line) is
    // read as content.
    const int end = FindText(chars, length, "?>", declaration);
    if (end >= 0) {
      int first = end + 2, count = length - first;
      TrimStretch(chars, first, count);
      if constexpr (sizeof(C) == 1)
        m_bytesPending.assign(chars + first, static_cast<std::size_t>(count));
      else
        m_strPending.SetString(chars + first, count);
    }
  }
  return FindText(chars, length, "xml", 0) >= 0;
}

bool CIEXMLParser::IsItXMLFile()
{
  Text line;
  std::string_view bytes;
  m_pFile->GetNextLine(line, bytes, true);
  if (bytes.data() ? AsksForUTF8(bytes.data(), static_cast<int>(bytes.size()))
                   : AsksForUTF8(line.GetString(), line.GetLength())) {
    m_pFile->SetDecodeUTF8(true);
    m_pFile->Reset();
    m_pFile->GetNextLine(line, bytes, true);
  }
  return bytes.data() ? TakeDeclaration(bytes.data(), static_cast<int>(bytes.size()))
                      : TakeDeclaration(line.GetString(), line.GetLength());
}

template <class C> void CIEXMLParser::CutLine(const C* chars, int length)
{
  int s = 0;
  int e = -1;
  // Queues the stretch trimmed; a stretch of white space only is no token.
  auto queue = [this, chars](int first, int count) {
    TrimStretch(chars, first, count);
    if (count > 0)
      m_lstTokens.push_back(TokenSpan{first, count});
  };
  while (s < length) {
    // The first "<" from s and the first ">" from s, in one pass: a ">" met before the "<" is the
    // close; otherwise the close is the first ">" after the "<".
    int open = -1, close = -1;
    for (int i = s; i < length; ++i) {
      const C c = chars[i];
      if (c == C('<')) {
        open = i;
        if (close < 0)
          close = FindFrom(chars, length, C('>'), i + 1);
        break;
      }
      if (c == C('>') && close < 0)
        close = i;
      if constexpr (sizeof(C) > 1)
        if (c == 0)
          break; // a search stops at a NUL
    }
    if (open > e + 1) {
      queue(e + 1, open - (e + 1));
      e = open;
    }
    if (open >= 0 && close > 0) {
      queue(open, close - open + 1);
      s = close + 1;
      e = close;
    } else if (open >= 0 && close < 0) {
      // A tag begun here and finished on a later line is joined to that line, as a tag begun on
      // a line of its own is; the text before it has been queued already.
      Assign(m_strUnfinished, chars + open, length - open);
      break;
    } else {
      queue(s, length - s);
      break;
    }
  }
}

void CIEXMLParser::ParseTokens(Text line)
{
  m_strLine = std::move(line);
  m_bLineIsBytes = false;
  CutLine(m_strLine.GetString(), m_strLine.GetLength());
}

template <class C> void CIEXMLParser::SplitToken(const C* w, int n, Text& tag, Text& attributes, Text& text)
{
  // The three parts are written into the callers' texts, whose room is used again.
  const int at = n == 0 || w[0] != C('<') ? -1 : IndexOfAny(w, n, C('>'));
  m_textBytes = {};
  if (at < 0) {
    if (!tag.IsEmpty())
      tag.SetString(nullptr, 0);
    if (!attributes.IsEmpty())
      attributes.SetString(nullptr, 0);
    Assign(text, w, n);
    if constexpr (sizeof(C) == 1)
      m_textBytes = std::string_view(w, static_cast<std::size_t>(n));
  } else {
    const int blank = IndexOfBlank(w, at);
    const bool hasAttributes = blank >= 0;
    const int nameEnd = hasAttributes ? blank : at;
    Assign(tag, w + 1, nameEnd - 1);
    if (hasAttributes)
      Assign(attributes, w + blank, at - blank);
    else if (!attributes.IsEmpty())
      attributes.SetString(nullptr, 0);
    Assign(text, w + at + 1, n - (at + 1));
    if constexpr (sizeof(C) == 1)
      m_textBytes = std::string_view(w + at + 1, static_cast<std::size_t>(n - (at + 1)));
  }
  if (tag.IsEmpty())
    tag.SetString(m_strCurrentTag.GetString(), m_strCurrentTag.GetLength());
  else
    m_strCurrentTag.SetString(tag.GetString(), tag.GetLength());
}

void CIEXMLParser::NextLine(Text& line, std::string_view& bytes)
{
  if (!m_bLineHeld) {
    m_pFile->GetNextLine(line, bytes, true);
    return;
  }
  m_bLineHeld = false;
  bytes = m_heldBytes;
  line = std::move(m_heldLine);
  m_heldLine.Empty();
}

std::string_view CIEXMLParser::PeekLine()
{
  const bool waiting = m_nNextToken < m_lstTokens.size() || !m_bytesPending.empty() ||
                       !m_strPending.IsEmpty() || !m_strUnfinished.IsEmpty();
  if (waiting)
    return {};
  if (!m_bLineHeld) {
    m_heldBytes = {};
    m_pFile->GetNextLine(m_heldLine, m_heldBytes, true);
    m_bLineHeld = true;
  }
  if (!m_heldBytes.data())
    return {};
  int first = 0, count = static_cast<int>(m_heldBytes.size());
  TrimStretch(m_heldBytes.data(), first, count);
  return m_heldBytes.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

void CIEXMLParser::TakeLine(const wchar_t* lastTag)
{
  m_bLineHeld = false;
  m_heldBytes = {};
  m_textBytes = {};
  m_strCurrentTag.SetString(lastTag);
}

bool CIEXMLParser::ReadPlainToken(Text& tag, Text& attributes, Text& text)
{
  // The text gathered from lines without a tag for this token (kept as a member for its room).
  Text& prefix = m_strPrefix;
  if (!prefix.IsEmpty())
    prefix.SetString(nullptr, 0);
  if (m_nNextToken == m_lstTokens.size()) {
    m_lstTokens.clear();
    m_ownTokens.clear();
    m_nNextToken = 0;
  }
  while (m_lstTokens.empty()) {
    if (!m_strUnfinished.IsEmpty()) {
      prefix += m_strUnfinished;
      prefix += L" ";
      m_strUnfinished.Empty();
    }
    Text line;
    std::string_view bytes;
    if (!m_bytesPending.empty()) {
      m_pendingLine.swap(m_bytesPending);
      m_bytesPending.clear();
      bytes = m_pendingLine;
    } else if (!m_strPending.IsEmpty()) {
      line = m_strPending;
      m_strPending.Empty();
    } else {
      NextLine(line, bytes);
      if ((bytes.data() ? bytes.empty() : line.IsEmpty()) && m_pFile->IsEndOfFile())
        return false;
    }
    if (bytes.data()) {
      int first = 0, count = static_cast<int>(bytes.size());
      TrimStretch(bytes.data(), first, count);
      bytes = bytes.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    } else {
      line.Trim();
    }
    const bool closes = bytes.data() ? bytes.find('>') != std::string_view::npos : line.Find(L'>') >= 0;
    if (closes) {
      // Text gathered from lines without a tag is a token of its own when a tag follows it; only
      // an unfinished tag is joined to what completes it.
      const bool startsTag = bytes.data() ? bytes[0] == '<' : line[0] == L'<';
      if (!prefix.IsEmpty() && prefix[0] != L'<' && startsTag) {
        m_ownTokens.push_back(prefix);
        m_ownTokens.back().TrimRight();
        m_lstTokens.push_back(TokenSpan{-1 - static_cast<int>(m_ownTokens.size() - 1), 0});
        prefix.Empty();
      }
      if (bytes.data()) {
        m_bytesLine = bytes;
        m_bLineIsBytes = true;
        CutLine(m_bytesLine.data(), static_cast<int>(m_bytesLine.size()));
      } else {
        ParseTokens(std::move(line));
      }
    } else {
      if (bytes.data())
        Append(prefix, bytes.data(), static_cast<int>(bytes.size()));
      else
        prefix += line;
      prefix += L" ";
    }
  }
  const TokenSpan front = m_lstTokens[m_nNextToken++];
  if (prefix.IsEmpty() && front.first >= 0) {
    // The token's characters in the line itself.
    if (m_bLineIsBytes)
      SplitToken(m_bytesLine.data() + front.first, front.count, tag, attributes, text);
    else
      SplitToken(m_strLine.GetString() + front.first, front.count, tag, attributes, text);
  } else {
    // Joined to the text gathered before it.
    Text joined = prefix;
    if (front.first < 0)
      joined += m_ownTokens[static_cast<std::size_t>(-1 - front.first)];
    else if (m_bLineIsBytes)
      Append(joined, m_bytesLine.data() + front.first, front.count);
    else
      Append(joined, m_strLine.GetString() + front.first, front.count);
    SplitToken(joined.GetString(), joined.GetLength(), tag, attributes, text);
  }
  return true;
}

namespace {
// A tag that starts with "!--" (inlined where the tokens are read).
inline bool StartsComment(const CIEXMLParser::Text& tag)
{
  const wchar_t* c = tag.GetString();
  return tag.GetLength() >= 3 && c[0] == L'!' && c[1] == L'-' && c[2] == L'-';
}
} // namespace

namespace {
// A comment that closes in its own token ("<!-- note -->", also when its lines were joined).
bool IsWholeComment(const CIEXMLParser::Text& tag, const CIEXMLParser::Text& attributes)
{
  const CIEXMLParser::Text& last = attributes.IsEmpty() ? tag : attributes;
  return tag.GetLength() + attributes.GetLength() >= 5 && last.Right(2) == L"--";
}
} // namespace

// A token that opens a comment starts a skip: tokens are read until a text "-->", and the token
// after it is the result. Tokens read inside a skip may open a skip of their own. The nesting is
// counted here rather than followed by calls, so that no file can exhaust the stack.
bool CIEXMLParser::ReadToken(Text& tag, Text& attributes, Text& text)
{
  long long skips = 0;
  for (;;) {
    if (!ReadPlainToken(tag, attributes, text))
      return false;
    if (StartsComment(tag)) {
      if (!IsWholeComment(tag, attributes))
        ++skips;
      continue;
    }
    if (skips == 0)
      return true;
    if (text == L"-->" || (text.GetLength() > 3 && text.Right(3) == L"-->"))
      --skips; // the next token is the result of the skip that ends here
  }
}

bool CIEXMLParser::ReadAndMissDisabledTags(Text& tag, Text& attributes, Text& text)
{
  for (;;) {
    if (!ReadToken(tag, attributes, text))
      return false;
    if (text == L"-->")
      return ReadToken(tag, attributes, text);
  }
}

CIEXMLParser::Text CIEXMLParser::ReadAttrib(const Text& attributes, const Text& name) const
{
  // The name followed by "=", looked for without making that key as a text of its own. A match
  // inside another attribute's quoted value (a note reading "see name=x") is none: the quotes
  // before it are counted as the search goes, an odd count being inside a value.
  const int length = name.GetLength();
  const int size = attributes.GetLength();
  const wchar_t* chars = attributes.GetString();
  int counted = 0;
  bool quoted = false;
  for (int from = 0;;) {
    const int at = length == 0 ? attributes.Find(L'=', from) : attributes.Find(name.GetString(), from);
    if (at < 0)
      return Text();
    for (; counted < at; ++counted)
      if (chars[counted] == L'"')
        quoted = !quoted;
    if (!quoted && at + length < size && chars[at + length] == L'=' &&
        (at == 0 || IsTagBlank(chars[at - 1]))) {
      const int first = attributes.Find(L'"', at);
      const int second = first < 0 ? -1 : attributes.Find(L'"', first + 1);
      return second < 0 ? Text() : Piece(attributes, first + 1, second - first - 1);
    }
    from = at + 1;
  }
}

CIEXMLParser::Text CIEXMLParser::OpenTag(const Text& name, DWORD flags)
{
  Text out;
  for (int i = 0; i < m_nOpenTags; ++i)
    out += L"\t";
  out += L"<";
  out += name;
  if (flags & TagTypeFlag(ETT_EMPTY_ELEMENT)) {
    out += L"/>\r\n";
    return out;
  }
  const bool forAttributes = (flags & TagTypeFlag(ETT_OPEN_FOR_ATTRIBUTES)) != 0;
  if (!forAttributes)
    out += L">";
  if (!forAttributes && !(flags & TagTypeFlag(ETT_INLINE_VALUE)))
    out += L"\r\n";
  ++m_nOpenTags;
  return out;
}

CIEXMLParser::Text CIEXMLParser::CloseTag(const Text& name, DWORD flags)
{
  --m_nOpenTags;
  Text out;
  if (flags & TagTypeFlag(ETT_INLINE_VALUE)) {
    out += L"</";
    out += name;
  } else if (flags & TagTypeFlag(ETT_OPEN_FOR_ATTRIBUTES)) {
    out += L"/";
  } else {
    for (int i = 0; i < m_nOpenTags; ++i)
      out += L"\t";
    out += L"</";
    out += name;
  }
  out += L">\r\n";
  return out;
}

CIEXMLParser::Text CIEXMLParser::FormAttrib(const Text& name, const Text& value, bool always)
{
  if (value.IsEmpty() && !always)
    return Text();
  return L" " + name + L"=\"" + value + L"\"";
}
