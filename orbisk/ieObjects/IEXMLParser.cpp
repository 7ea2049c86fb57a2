#include "orbisk/ieObjects/IEXMLParser.h"

#include "platform/base/TrimmedSpace.h"

#include <cwchar>
#include <utility>

int CIEXMLParser::m_nOpenTags = 0;

namespace {
CIEXMLParser::Text Piece(const CIEXMLParser::Text& line, int first, int count)
{
  return count > 0 ? line.Mid(first, count) : CIEXMLParser::Text();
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

bool CIEXMLParser::IsItXMLFile()
{
  Text line;
  m_pFile->GetNextLine(line, true);
  const int declaration = line.Find(L"xml version=");
  if (declaration >= 0 && !m_pFile->IsUTF16()) {
    // XML is UTF-8 unless its declaration names another encoding.
    const int end = line.Find(L"?>", declaration);
    Text head = end >= 0 ? line.Left(end) : line;
    const int encoding = head.Find(L"encoding=");
    Text name = encoding >= 0 ? head.Mid(encoding + 10) : Text(L"UTF-8");
    const int quote = name.FindOneOf(L"\"'");
    if (quote >= 0)
      name = name.Left(quote);
    if (name.CompareNoCase(L"UTF-8") == 0 || name.CompareNoCase(L"UTF8") == 0) {
      m_pFile->SetDecodeUTF8(true);
      m_pFile->Reset();
      m_pFile->GetNextLine(line, true);
    }
  }
  if (line.Find(L"xml version=") < 0) {
    m_pFile->Reset();
  } else {
    // Only the declaration is consumed: a root on the same line (or a document on one line) is
    // read as content.
    const int end = line.Find(L"?>", line.Find(L"xml version="));
    if (end >= 0)
      m_strPending = line.Mid(end + 2);
    m_strPending.Trim();
  }
  return line.Find(L"xml") >= 0;
}

namespace {
int IndexOf(const wchar_t* text, int count, wchar_t c)
{
  const wchar_t* at = count > 0 ? std::wmemchr(text, c, static_cast<std::size_t>(count)) : nullptr;
  return at ? static_cast<int>(at - text) : -1;
}
} // namespace

void CIEXMLParser::ParseTokens(Text line)
{
  m_strLine = std::move(line);
  const wchar_t* chars = m_strLine.GetString();
  const int length = m_strLine.GetLength();
  int s = 0;
  int e = -1;
  // Queues the stretch trimmed; a stretch of white space only is no token.
  auto queue = [this, chars](int first, int count) {
    while (count > 0 && platform::IsTrimmedSpace(chars[first])) {
      ++first;
      --count;
    }
    while (count > 0 && platform::IsTrimmedSpace(chars[first + count - 1]))
      --count;
    if (count > 0)
      m_lstTokens.push_back(TokenSpan{first, count, Text()});
  };
  while (s < length) {
    const int open = m_strLine.Find(L'<', s);
    if (open > e + 1) {
      queue(e + 1, open - (e + 1));
      e = open;
    }
    const int close = m_strLine.Find(L'>', s);
    if (open >= 0 && close > 0) {
      queue(open, close - open + 1);
      s = close + 1;
      e = close;
    } else {
      queue(s, length - s);
      break;
    }
  }
}

bool CIEXMLParser::ReadPlainToken(Text& tag, Text& attributes, Text& text)
{
  Text prefix;
  while (m_lstTokens.empty()) {
    Text line;
    if (!m_strPending.IsEmpty()) {
      line = m_strPending;
      m_strPending.Empty();
    } else {
      m_pFile->GetNextLine(line, true);
      if (line.IsEmpty() && m_pFile->IsEndOfFile())
        return false;
    }
    line.Trim();
    if (line.Find(L'>') >= 0) {
      // Text gathered from lines without a tag is a token of its own when a tag follows it; only
      // an unfinished tag is joined to what completes it.
      if (!prefix.IsEmpty() && prefix[0] != L'<' && line[0] == L'<') {
        TokenSpan gathered;
        gathered.own = prefix;
        gathered.own.TrimRight();
        m_lstTokens.push_back(std::move(gathered));
        prefix.Empty();
      }
      ParseTokens(std::move(line));
    } else {
      prefix += line;
      prefix += L" ";
    }
  }
  TokenSpan front = std::move(m_lstTokens.front());
  m_lstTokens.pop_front();
  // The token's characters: in the line itself, or joined to the text gathered before it.
  Text joined;
  const wchar_t* w = nullptr;
  int n = 0;
  if (prefix.IsEmpty() && front.first >= 0) {
    w = m_strLine.GetString() + front.first;
    n = front.count;
  } else {
    joined = prefix + (front.first >= 0 ? Text(m_strLine.GetString() + front.first, front.count) : front.own);
    w = joined.GetString();
    n = joined.GetLength();
  }
  // The three parts are written into the callers' texts, whose room is used again.
  tag.SetString(nullptr, 0);
  attributes.SetString(nullptr, 0);
  text.SetString(nullptr, 0);
  const int close = IndexOf(w, n, L'>');
  if (n == 0 || w[0] != L'<' || close < 0) {
    text.SetString(w, n);
  } else {
    const int blank = IndexOf(w, n, L' ');
    const bool hasAttributes = blank >= 0 && blank < close;
    const int nameEnd = hasAttributes ? blank : close;
    tag.SetString(w + 1, nameEnd - 1);
    if (hasAttributes)
      attributes.SetString(w + blank, close - blank);
    text.SetString(w + close + 1, n - (close + 1));
  }
  if (tag.IsEmpty())
    tag.SetString(m_strCurrentTag.GetString(), m_strCurrentTag.GetLength());
  else
    m_strCurrentTag.SetString(tag.GetString(), tag.GetLength());
  return true;
}

bool CIEXMLParser::OpensComment(const Text& tag)
{
  return tag.GetLength() >= 3 && tag.Left(3) == L"!--";
}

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
    if (OpensComment(tag)) {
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
  // The name followed by "=", looked for without making that key as a text of its own.
  const int length = name.GetLength();
  const int size = attributes.GetLength();
  const wchar_t* chars = attributes.GetString();
  for (int from = 0;;) {
    const int at = length == 0 ? attributes.Find(L'=', from) : attributes.Find(name.GetString(), from);
    if (at < 0)
      return Text();
    if (at + length < size && chars[at + length] == L'=' && (at == 0 || chars[at - 1] == L' ')) {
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
