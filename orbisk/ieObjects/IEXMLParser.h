// A small tokenizer of XML-like files on a text file: each tag (from "<" to ">") is a token
// with its name and attribute text, and each piece of text between tags a token carrying the
// name of the tag before it. No tree, no entities, no CDATA, no single-quoted attributes;
// comments (one token "<!-- ... -->") and commented-out blocks of tags are passed over. The
// XML declaration is consumed up to its "?>", so content on its line is read; 8-bit files are
// read as UTF-8 unless the declaration names another encoding (lines that are no valid UTF-8 go
// through the ANSI code page). Static helpers format tags and attributes for writers, indented
// by a process-wide depth. Attribute values are neither escaped when written nor decoded when
// read: the two sides are a matched pair.
#pragma once

#include "orbisk/ieObjects/IEResult.h"
#include "orbisk/ieObjects/IETextFile.h"

#include <vector>
#include <string>
#include <string_view>

class CIEXMLParser {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ETagType : int {
    ETT_EMPTY_ELEMENT = 0,       // flag 1: a complete empty element
    ETT_1 = 1,                   // flag 2: no effect
    ETT_OPEN_FOR_ATTRIBUTES = 2, // flag 4: the opening tag stays open for attributes
    ETT_INLINE_VALUE = 3,        // flag 8: value and closing tag on the opening tag's line
  };

  // The byte buffer of the file: large enough that reading costs few calls into the system.
  static constexpr int kBufferSize = 64 * 1024;

  // Opens the file with a kBufferSize buffer. -10 when it cannot be opened (no parser made);
  // otherwise the parser is handed out (the caller destroys it) with 17 for an XML file, -8
  // for another.
  static EIEResult Initialize(const wchar_t* path, CIEXMLParser*& parser);

  CIEXMLParser(const CIEXMLParser&) = delete;
  CIEXMLParser& operator=(const CIEXMLParser&) = delete;
  // Closes and destroys the file.
  virtual ~CIEXMLParser();

  // The next token: a tag gives its name ("/name" for a closing tag, "name/" for an empty one
  // without attributes), its attribute text (from the blank, a space or tab, after the name) and any text
  // after its ">"; a text token gives the latest tag's name and the text. False at the end.
  bool ReadToken(Text& tag, Text& attributes, Text& text);
  // The text of the token ReadToken gave last as the file's bytes, when its line needed no
  // decoding (bytes 1 to 127: what numbers and names of a real file are), so that numbers can be
  // read from the bytes; null data for a token of a decoded line or one joined across lines.
  // Valid until the next ReadToken.
  std::string_view TextBytes() const { return m_textBytes; }
  // The next line of the file as its bytes, trimmed, when every token of the lines before it has
  // been read and the line needs no decoding (bytes 1 to 127): a reader that knows the line's
  // whole form may take it with TakeLine instead of reading its tokens. Otherwise, or when the
  // line is not taken, its tokens are read next as if it had not been looked at. Null when there
  // is no such line. Valid until the next call that reads.
  std::string_view PeekLine();
  // Takes the line PeekLine gave, none of its tokens read; `lastTag`, the name of its last tag,
  // becomes the tag of text that follows, as reading its tokens would have made it.
  void TakeLine(const wchar_t* lastTag);
  // The value of the attribute: the name followed by "=" at the start or after a blank (space,
  // tab or line end) and outside another attribute's quoted value, the value between the next two
  // double quotes; empty when missing.
  Text ReadAttrib(const Text& attributes, const Text& name) const;
  // Passes over a commented-out stretch up to a text "-->" and reads the token after it.
  bool ReadAndMissDisabledTags(Text& tag, Text& attributes, Text& text);
  bool IsEndOfFile() const { return m_pFile->IsEndOfFile(); }
  bool IsUTF8() const { return m_pFile->IsUTF8(); }
  bool IsUTF16() const { return m_pFile->IsUTF16(); }

  // Writers: depth TABs, "<name" and the layout the flags ask for; CloseTag lowers the depth
  // first. FormAttrib gives ` name="value"` (nothing for an empty value unless `always`).
  static Text OpenTag(const Text& name, DWORD flags);
  static Text CloseTag(const Text& name, DWORD flags);
  static Text FormAttrib(const Text& name, const Text& value, bool always);
  static DWORD TagTypeFlag(ETagType type) { return 1u << (static_cast<unsigned>(type) % 32u); }

  // The indentation depth shared by every writer of the process.
  static int m_nOpenTags;

protected:
  explicit CIEXMLParser(CITextFile* file) : m_pFile(file) {}
  // Reads the first line: an XML file names "xml" there (a line without "xml version=" is read
  // again as content, the rest of a declaration's line after its "?>" as well).
  bool IsItXMLFile();
  // Cuts one line into the token queue (the line is kept while its tokens wait).
  void ParseTokens(Text line);

private:
  // The next line: the one PeekLine looked at, else the file's next.
  void NextLine(Text& line, std::string_view& bytes);
  // One token as it stands, without passing over comments.
  bool ReadPlainToken(Text& tag, Text& attributes, Text& text);
  // The first line's declaration names UTF-8 (or no encoding), in an 8-bit file.
  template <class C> bool AsksForUTF8(const C* chars, int length) const;
  // Consumes the declaration of the first line: the rest of its line waits to be read.
  template <class C> bool TakeDeclaration(const C* chars, int length);
  // Queues the tokens of a line: bytes of a plain line (m_bytesLine) or a decoded line.
  template <class C> void CutLine(const C* chars, int length);
  // Writes the token's tag, attribute text and text into the callers' texts.
  template <class C> void SplitToken(const C* chars, int count, Text& tag, Text& attributes, Text& text);

  // A token waiting in the queue: a trimmed stretch of the line, or, when `first` is negative,
  // the text m_ownTokens[-1 - first].
  struct TokenSpan {
    int first = -1;
    int count = 0;
  };

  CITextFile* m_pFile;
  std::vector<TokenSpan> m_lstTokens; // the tokens of one line, m_nNextToken the next to give
  std::size_t m_nNextToken = 0;
  std::vector<Text> m_ownTokens;
  // The line the queued stretches lie in: plain bytes when m_bLineIsBytes, else decoded. Lines
  // of bytes 1 to 127 (nearly every line of a real file) are cut as bytes and only the parts of
  // each token widened; other lines are decoded by the text file first.
  // A line of bytes is the text file's own (valid until its next line, read only when every token
  // of this one is given) or m_pendingLine.
  Text m_strLine;
  std::string_view m_bytesLine;
  bool m_bLineIsBytes = false;
  // Content after the declaration on its line, read before the next line.
  Text m_strPending;
  std::string m_bytesPending;
  std::string m_pendingLine;
  Text m_strCurrentTag;
  Text m_strPrefix;
  // A tag begun at the end of a cut line: the start of the next token's text.
  Text m_strUnfinished;
  std::string_view m_textBytes;
  // The line PeekLine read and no token has been read from yet.
  bool m_bLineHeld = false;
  Text m_heldLine;
  std::string_view m_heldBytes;
};
