// The XML token reader as it read before it cut lines of bytes: every line decoded into a wide
// text first and cut there. Kept for tests and fuzzing only, as the reference that the byte
// reader must match token for token on any file.
#pragma once

#include "orbisk/ieObjects/IETextFile.h"
#include "platform/base/TrimmedSpace.h"

#include <cwchar>
#include <deque>
#include <memory>
#include <utility>

class LineTokenReader {
public:
  using Text = CITextFile::Text;

  // Opens the file with the reader's 64 KiB buffer; null when it cannot be opened. `xml` tells
  // whether the first line names "xml".
  static std::unique_ptr<LineTokenReader> Open(const wchar_t* path, bool& xml)
  {
    auto file = std::make_unique<CITextFile>(64 * 1024);
    if (!file->Open(path))
      return nullptr;
    std::unique_ptr<LineTokenReader> reader(new LineTokenReader(std::move(file)));
    xml = reader->IsItXMLFile();
    return reader;
  }

  bool ReadToken(Text& tag, Text& attributes, Text& text);
  bool IsEndOfFile() const { return m_pFile->IsEndOfFile(); }

private:
  explicit LineTokenReader(std::unique_ptr<CITextFile> file) : m_file(std::move(file)), m_pFile(m_file.get()) {}
  bool IsItXMLFile();
  void ParseTokens(Text line);
  bool ReadPlainToken(Text& tag, Text& attributes, Text& text);
  static bool OpensComment(const Text& tag);

  struct TokenSpan {
    int first = -1;
    int count = 0;
    Text own;
  };

  std::unique_ptr<CITextFile> m_file;
  CITextFile* m_pFile;
  std::deque<TokenSpan> m_lstTokens;
  Text m_strLine;
  Text m_strPending;
  Text m_strCurrentTag;
  Text m_unfinished;
};

inline bool LineTokenReader::IsItXMLFile()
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

namespace reference_detail {
inline int IndexOf(const wchar_t* text, int count, wchar_t c)
{
  const wchar_t* at = count > 0 ? std::wmemchr(text, c, static_cast<std::size_t>(count)) : nullptr;
  return at ? static_cast<int>(at - text) : -1;
}
} // namespace reference_detail

inline void LineTokenReader::ParseTokens(Text line)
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
    } else if (open >= 0 && close < 0) {
      // A tag begun here and finished on a later line starts the text of the next line's token.
      m_unfinished = m_strLine.Mid(open);
      break;
    } else {
      queue(s, length - s);
      break;
    }
  }
}

inline bool LineTokenReader::ReadPlainToken(Text& tag, Text& attributes, Text& text)
{
  Text prefix;
  while (m_lstTokens.empty()) {
    if (!m_unfinished.IsEmpty()) {
      prefix += m_unfinished + L" ";
      m_unfinished.Empty();
    }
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
  const int close = reference_detail::IndexOf(w, n, L'>');
  if (n == 0 || w[0] != L'<' || close < 0) {
    text.SetString(w, n);
  } else {
    int blank = -1;
    for (int i = 0; i < n && blank < 0; ++i)
      if (w[i] == L' ' || w[i] == L'\t' || w[i] == L'\n' || w[i] == L'\r')
        blank = i;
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

inline bool LineTokenReader::OpensComment(const Text& tag)
{
  return tag.GetLength() >= 3 && tag.Left(3) == L"!--";
}

namespace reference_detail {
// A comment that closes in its own token ("<!-- note -->", also when its lines were joined).
inline bool IsWholeComment(const LineTokenReader::Text& tag, const LineTokenReader::Text& attributes)
{
  const LineTokenReader::Text& last = attributes.IsEmpty() ? tag : attributes;
  return tag.GetLength() + attributes.GetLength() >= 5 && last.Right(2) == L"--";
}
} // namespace reference_detail

// A token that opens a comment starts a skip: tokens are read until a text "-->", and the token
// after it is the result. Tokens read inside a skip may open a skip of their own. The nesting is
// counted here rather than followed by calls, so that no file can exhaust the stack.
inline bool LineTokenReader::ReadToken(Text& tag, Text& attributes, Text& text)
{
  long long skips = 0;
  for (;;) {
    if (!ReadPlainToken(tag, attributes, text))
      return false;
    if (OpensComment(tag)) {
      if (!reference_detail::IsWholeComment(tag, attributes))
        ++skips;
      continue;
    }
    if (skips == 0)
      return true;
    if (text == L"-->" || (text.GetLength() > 3 && text.Right(3) == L"-->"))
      --skips; // the next token is the result of the skip that ends here
  }
}

