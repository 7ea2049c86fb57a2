// The text file and XML token readers: every line-end and token example, the writers' tag
// layout, and hostile files (truncated, endless lines, megabytes without ">", odd UTF-16 byte
// counts, unclosed and deeply nested comments) that must end with the readers' results.
#include "orbisk/ieObjects/IETextFile.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "orbisk/tests/FuzzSeedNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using Text = qelv_text::CQelvStringT<wchar_t>;
namespace fs = std::filesystem;

namespace {
struct Token;

class TextFileTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    for (const fs::path& path : m_files)
      fs::remove(path);
  }
  // A file of exactly these bytes.
  std::wstring Write(const std::string& bytes)
  {
    const fs::path path = fs::temp_directory_path() / ("orbisk-text-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(m_files.size()) + ".txt");
    std::ofstream(path, std::ios::binary) << bytes;
    orbisk_test::LeaveSeed("orbisk-xmlreader", bytes);
    orbisk_test::LeaveSeed("orbisk-linereaders", bytes);
    m_files.push_back(path);
    return path.wstring();
  }
  // UTF-16 little-endian with its byte-order mark.
  std::wstring WriteUTF16(const std::wstring& text, bool oddByte = false)
  {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    if (oddByte)
      bytes += 'x';
    return Write(bytes);
  }
  // An XML file of its declaration line and then `body` reads as the tokens `expected`.
  void ExpectBodyTokens(const char* body, const std::vector<Token>& expected);

  std::vector<fs::path> m_files;
};

struct Line {
  std::wstring text;
  DWORD result;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
  return out << '"' << fs::path(line.text).string() << "\":" << line.result;
}

// Lines until the call that gives an empty line and 0 (included), at most `limit` calls.
std::vector<Line> ReadAll(CITextFile& file, bool skipBlankLines, int limit = 100)
{
  std::vector<Line> lines;
  for (int i = 0; i < limit; ++i) {
    Text line;
    const DWORD result = file.GetNextLine(line, skipBlankLines);
    lines.push_back({line.GetString(), result});
    if (line.IsEmpty() && result == 0)
      break;
  }
  return lines;
}

struct Token {
  std::wstring tag, attributes, text;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& token)
{
  return out << '[' << fs::path(token.tag).string() << '|' << fs::path(token.attributes).string() << '|'
             << fs::path(token.text).string() << ']';
}

std::vector<Token> Tokens(CIEXMLParser& parser)
{
  std::vector<Token> tokens;
  Text tag, attributes, text;
  while (parser.ReadToken(tag, attributes, text))
    tokens.push_back({tag.GetString(), attributes.GetString(), text.GetString()});
  return tokens;
}

void TextFileTest::ExpectBodyTokens(const char* body, const std::vector<Token>& expected)
{
  CIEXMLParser* parser = nullptr;
  ASSERT_EQ(CIEXMLParser::Initialize(Write(std::string("<?xml version=\"1.0\"?>\n") + body).c_str(), parser),
            IER_OK);
  EXPECT_EQ(Tokens(*parser), expected) << body;
  delete parser;
}
} // namespace

TEST_F(TextFileTest, EightBitLineEnds)
{
  const struct {
    const char* bytes;
    bool skip;
    std::vector<Line> expected;
  } cases[] = {
      {"one line", false, {{L"one line", 1}, {L"", 0}}},
      {"first\r\n\r\nsecond", false, {{L"first", 1}, {L"", 2}, {L"second", 3}, {L"", 0}}},
      {"first\r\n\r\nsecond", true, {{L"first", 1}, {L"second", 3}, {L"", 0}}},
      {"first\n\nsecond", false, {{L"first", 1}, {L"second", 2}, {L"", 0}}},
      {"first\n\nsecond", true, {{L"first", 1}, {L"second", 2}, {L"", 0}}},
      {"a\n\rb\r\rc\r", false, {{L"a", 1}, {L"b", 2}, {L"c", 3}, {L"", 0}}},
      {"a\r\n\nb", false, {{L"a", 1}, {L"b", 2}, {L"", 0}}}, // a lone LF on an empty line is passed over
      {"  kept blanks  \n", false, {{L"  kept blanks  ", 1}, {L"", 0}}},
      {"", false, {{L"", 0}}},
  };
  for (const auto& c : cases) {
    CITextFile file;
    ASSERT_EQ(file.Open(Write(c.bytes).c_str()), 1);
    EXPECT_FALSE(file.IsUTF16());
    EXPECT_EQ(ReadAll(file, c.skip), c.expected) << c.bytes << " skip " << c.skip;
  }
}

TEST_F(TextFileTest, LongLinesComeInPiecesOrJoined)
{
  const std::string longLine(20, 'x');
  const std::wstring wide(20, L'x');
  const std::wstring path = Write(longLine + "\r\nshort\n" + std::string(7, 'y') + "\n" + "end");
  CITextFile pieces(8); // pieces of 7 bytes
  ASSERT_EQ(pieces.Open(path.c_str()), 1);
  EXPECT_EQ(ReadAll(pieces, false), (std::vector<Line>{{wide.substr(0, 7), 0},
                                                       {wide.substr(7, 7), 0},
                                                       {wide.substr(14), 1},
                                                       {L"short", 2},
                                                       {L"yyyyyyy", 0},
                                                       {L"", 3}, // the line end right after a full piece
                                                       {L"end", 4},
                                                       {L"", 0}}));
  CITextFile joined(8);
  ASSERT_EQ(joined.Open(path.c_str()), 1);
  EXPECT_EQ(ReadAll(joined, true),
            (std::vector<Line>{{wide, 1}, {L"short", 2}, {L"yyyyyyy", 3}, {L"end", 4}, {L"", 0}}));
}

TEST_F(TextFileTest, EndOfFileComesOnlyAfterTheLastLine)
{
  std::string bytes;
  while (bytes.size() < 1024)
    bytes += "line " + std::to_string(bytes.size()) + "\r\n";
  bytes.resize(1022);
  bytes += "\r\n"; // exactly 1024 bytes, two full buffers
  CITextFile file;
  ASSERT_EQ(file.Open(Write(bytes).c_str()), 1);
  Text line;
  int lines = 0;
  while (!file.IsEndOfFile()) {
    ASSERT_GT(file.GetNextLine(line, false), 0u) << lines;
    ++lines;
  }
  EXPECT_EQ(static_cast<std::size_t>(lines),
            static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  EXPECT_EQ(file.GetNextLine(line, false), 0u);
  file.Reset();
  EXPECT_EQ(file.GetNextLine(line, false), 1u);
}

TEST_F(TextFileTest, UTF16LineEnds)
{
  CITextFile file;
  ASSERT_EQ(file.Open(WriteUTF16(L"first\n\nsecond\r\n   \r\nthird").c_str()), 1);
  EXPECT_TRUE(file.IsUTF16());
  Text line;
  // The mark reaches the first line; LF LF is one line end even with blank lines kept.
  EXPECT_EQ(file.GetNextLine(line, false), 1u);
  EXPECT_EQ(line, Text(L"\xFEFF"
                       L"first"));
  EXPECT_EQ(file.GetNextLine(line, false), 1u);
  EXPECT_EQ(line, Text(L"second"));
  EXPECT_EQ(file.GetNextLine(line, false), 1u);
  EXPECT_EQ(line, Text(L"")); // white space only
  EXPECT_EQ(file.GetNextLine(line, false), 0u);
  EXPECT_EQ(line, Text(L"third"));
  EXPECT_TRUE(file.IsEndOfFile());

  CITextFile odd;
  ASSERT_EQ(odd.Open(WriteUTF16(L"ab\ncd", true).c_str()), 1);
  EXPECT_EQ(odd.GetNextLine(line, false), 1u);
  EXPECT_EQ(line, Text(L"\xFEFF"
                       L"ab"));
  odd.GetNextLine(line, false);
  EXPECT_EQ(line, Text(L"cd")); // the odd last byte is dropped
}

TEST_F(TextFileTest, UTF8MarkIsReportedAndReadAsEightBit)
{
  CITextFile file;
  ASSERT_EQ(file.Open(Write("\xEF\xBB\xBFxml").c_str()), 1);
  EXPECT_TRUE(file.IsUTF8());
  EXPECT_FALSE(file.IsUTF16());
  EXPECT_EQ(file.Open(L"/nonexistent/folder/file.txt"), 0);
}

TEST_F(TextFileTest, InitializeTellsMissingFilesAndNonXMLFiles)
{
  CIEXMLParser* parser = nullptr;
  EXPECT_EQ(CIEXMLParser::Initialize(L"/nonexistent/file.xml", parser), IER_FILE_OPEN_FAILED);
  EXPECT_EQ(parser, nullptr);
  EXPECT_EQ(CIEXMLParser::Initialize(Write("plain text\n<a>").c_str(), parser), IER_INCORRECT_FORMAT);
  ASSERT_NE(parser, nullptr);
  // A first line without "xml version=" is read again as content; the text gathered before a
  // tag is a token of its own and the tag stays a tag.
  EXPECT_EQ(Tokens(*parser), (std::vector<Token>{{L"", L"", L"plain text"}, {L"a", L"", L""}}));
  delete parser;
  parser = nullptr;
  EXPECT_EQ(CIEXMLParser::Initialize(Write("<?xml version=\"1.0\"?>\n<a>").c_str(), parser), IER_OK);
  EXPECT_EQ(Tokens(*parser), (std::vector<Token>{{L"a", L"", L""}}));
  delete parser;
}

TEST_F(TextFileTest, TokenExamples)
{
  const struct {
    const char* body;
    std::vector<Token> expected;
  } cases[] = {
      {"<Height>12.5</Height>", {{L"Height", L"", L""}, {L"Height", L"", L"12.5"}, {L"/Height", L"", L""}}},
      {"<Point\n Name=\"P1\"/>", {{L"Point", L" Name=\"P1\"/", L""}}},
      {"<Empty/>", {{L"Empty/", L"", L""}}},
      {"<a>\n<!--\n<b/>\n<c/>\n-->\n<d/>", {{L"a", L"", L""}, {L"d/", L"", L""}}},
      {"<a x=\"1\" y=\"2\">text</a>",
       {{L"a", L" x=\"1\" y=\"2\"", L""}, {L"a", L"", L"text"}, {L"/a", L"", L""}}},
      {"<a>one\ntwo</a>", {{L"a", L"", L""}, {L"a", L"", L"one"}, {L"a", L"", L"two"}, {L"/a", L"", L""}}},
      {"<a>\none\ntwo</a>", {{L"a", L"", L""}, {L"a", L"", L"one two"}, {L"/a", L"", L""}}},
  };
  for (const auto& c : cases)
    ExpectBodyTokens(c.body, c.expected);
}

TEST_F(TextFileTest, AttributesMatchOnlyAtTheStartOrAfterABlank)
{
  CIEXMLParser* parser = nullptr;
  ASSERT_EQ(CIEXMLParser::Initialize(Write("<?xml version=\"1.0\"?>").c_str(), parser), IER_OK);
  const Text attributes(L" ab=\"first\" b=\"second\" c=\"a &amp; b\" d='single'");
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } cases[] = {{L"b", L"second"}, {L"ab", L"first"}, {L"c", L"a &amp; b"}, {L"d", L""}, {L"missing", L""}};
  for (const auto& c : cases)
    EXPECT_EQ(parser->ReadAttrib(attributes, Text(c.name)), Text(c.value)) << Text(c.name).GetString();
  EXPECT_EQ(parser->ReadAttrib(Text(L"x=\"unclosed"), Text(L"x")), Text());
  EXPECT_EQ(parser->ReadAttrib(Text(L"x=\"0\""), Text(L"x")), Text(L"0"));
  delete parser;
}

// Writers that lay tags out differently: attributes aligned with tabs, one to a line, or a note
// whose text reads like another attribute; each value is the attribute's own.
TEST_F(TextFileTest, AttributesOfOtherLayoutsAreReadAsTheirOwnValues)
{
  CIEXMLParser* parser = nullptr;
  ASSERT_EQ(CIEXMLParser::Initialize(Write("<?xml version=\"1.0\"?>").c_str(), parser), IER_OK);
  const struct {
    const wchar_t* attributes;
    const wchar_t* name;
    const wchar_t* value;
  } cases[] = {
      {L" name=\"Trees\"\tactive=\"1\"", L"active", L"1"},
      {L"\tname=\"Trees\"", L"name", L"Trees"},
      {L" notes=\"see name=x\" name=\"Trees\"", L"name", L"Trees"},
      {L" notes=\"see name=x\" name=\"Trees\"", L"notes", L"see name=x"},
      {L" a=\"x b=1\" b=\"2\" c=\" b=3\"", L"b", L"2"},
      {L" notes=\"only name=x here\"", L"name", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parser->ReadAttrib(Text(c.attributes), Text(c.name)), Text(c.value))
        << fs::path(c.attributes).string() << " / " << fs::path(c.name).string();
  delete parser;
}

TEST_F(TextFileTest, ATagNameEndsAtATabOrTheEndOfItsLine)
{
  const struct {
    const char* body;
    std::vector<Token> expected;
  } cases[] = {
      {"<Layer\tname=\"T\"/>", {{L"Layer", L"\tname=\"T\"/", L""}}},
      {"\t<Layer\tname=\"T\">\t</Layer>", {{L"Layer", L"\tname=\"T\"", L""}, {L"/Layer", L"", L""}}},
      {"<Layer\r\n\tname=\"T\"\r\n\tactive=\"1\">", {{L"Layer", L" name=\"T\" active=\"1\"", L""}}},
  };
  for (const auto& c : cases)
    ExpectBodyTokens(c.body, c.expected);
}

// A tag begun after a complete one on its line is joined to the lines that finish it, as one begun
// on a line of its own is; text before it on that line stays a token of its own, given once.
TEST_F(TextFileTest, ATagBegunAfterAnotherOnItsLineIsJoinedToItsEnd)
{
  const struct {
    const char* body;
    std::vector<Token> expected;
  } cases[] = {
      {"<Layers><Layer\nname=\"T\">", {{L"Layers", L"", L""}, {L"Layer", L" name=\"T\"", L""}}},
      {"<Layers><Layer\n\tname=\"T\"\n\tactive=\"1\">",
       {{L"Layers", L"", L""}, {L"Layer", L" name=\"T\" active=\"1\"", L""}}},
      {"<Notes>see <Layer\nname=\"T\"/>",
       {{L"Notes", L"", L""}, {L"Notes", L"", L"see"}, {L"Layer", L" name=\"T\"/", L""}}},
  };
  for (const auto& c : cases)
    ExpectBodyTokens(c.body, c.expected);
}

TEST_F(TextFileTest, WrittenTagsFollowTheDepthAndFlags)
{
  using P = CIEXMLParser;
  ASSERT_EQ(P::m_nOpenTags, 0);
  EXPECT_EQ(P::OpenTag(Text(L"Job"), 0), Text(L"<Job>\r\n"));
  EXPECT_EQ(P::m_nOpenTags, 1);
  EXPECT_EQ(P::OpenTag(Text(L"Name"), P::TagTypeFlag(P::ETT_INLINE_VALUE)), Text(L"\t<Name>"));
  EXPECT_EQ(P::CloseTag(Text(L"Name"), P::TagTypeFlag(P::ETT_INLINE_VALUE)), Text(L"</Name>\r\n"));
  EXPECT_EQ(P::OpenTag(Text(L"Pt"), P::TagTypeFlag(P::ETT_OPEN_FOR_ATTRIBUTES)), Text(L"\t<Pt"));
  EXPECT_EQ(P::FormAttrib(Text(L"N"), Text(L"a<b"), false), Text(L" N=\"a<b\"")); // not escaped
  EXPECT_EQ(P::FormAttrib(Text(L"N"), Text(), false), Text());
  EXPECT_EQ(P::FormAttrib(Text(L"N"), Text(), true), Text(L" N=\"\""));
  EXPECT_EQ(P::CloseTag(Text(L"Pt"), P::TagTypeFlag(P::ETT_OPEN_FOR_ATTRIBUTES)), Text(L"/>\r\n"));
  EXPECT_EQ(P::OpenTag(Text(L"E"), P::TagTypeFlag(P::ETT_EMPTY_ELEMENT)), Text(L"\t<E/>\r\n"));
  EXPECT_EQ(P::OpenTag(Text(L"F"), P::TagTypeFlag(P::ETT_1)), Text(L"\t<F>\r\n"));
  EXPECT_EQ(P::CloseTag(Text(L"F"), 0), Text(L"\t</F>\r\n"));
  EXPECT_EQ(P::CloseTag(Text(L"Job"), 0), Text(L"</Job>\r\n"));
  EXPECT_EQ(P::m_nOpenTags, 0);
  EXPECT_EQ(P::TagTypeFlag(static_cast<P::ETagType>(35)), 8u);
}

TEST_F(TextFileTest, HostileFilesEndWithTheReadersResults)
{
  const std::string header = "<?xml version=\"1.0\"?>\n";
  const struct {
    std::string bytes;
    std::size_t tokens;
  } cases[] = {
      {header + "<a b=\"1", 0},                                  // truncated inside a tag
      {header + std::string(3 << 20, 'z'), 0},                   // megabytes without ">"
      {header + "<v>" + std::string(100000, 'q') + "</v>\n", 3}, // a 100,000-character line
      {header + "<a>\n<!--\n<b/>\n", 1},                         // an unclosed comment
      {header + "<a>\n" +
           [] {
             std::string nested;
             for (int i = 0; i < 200000; ++i)
               nested += "<!--x>";
             return nested;
           }(),
       1},                                       // comments opened two hundred thousand deep
      {std::string("\xFF\xFE<\0a\0>\0x", 9), 2}, // UTF-16 with an odd byte count: the mark, then <a>
  };
  for (const auto& c : cases) {
    CIEXMLParser* parser = nullptr;
    const EIEResult result = CIEXMLParser::Initialize(Write(c.bytes).c_str(), parser);
    ASSERT_NE(parser, nullptr);
    EXPECT_TRUE(result == IER_OK || result == IER_INCORRECT_FORMAT);
    EXPECT_EQ(Tokens(*parser).size(), c.tokens) << c.bytes.substr(0, 40);
    EXPECT_TRUE(parser->IsEndOfFile());
    delete parser;
  }
}

TEST_F(TextFileTest, TheDeclarationIsConsumedAloneAndItsEncodingDecidesTheText)
{
  // "<n>" and the letters fill the first piece of the long line but one byte: "ø" is cut.
  const int before = CIEXMLParser::kBufferSize - 5;
  const std::string longName = std::string(static_cast<std::size_t>(before), 'a') + "\xC3\xB8";
  const struct {
    std::string bytes;
    std::vector<Token> expected;
  } cases[] = {
      // The root on the declaration's line, and a whole document on one line.
      {"<?xml version=\"1.0\"?><a x=\"1\">t</a>", {{L"a", L" x=\"1\"", L""}, {L"a", L"", L"t"}, {L"/a", L"", L""}}},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n</a>", {{L"a", L"", L""}, {L"/a", L"", L""}}},
      // UTF-8 by default and when declared; another declared encoding goes through the code page.
      {"<?xml version=\"1.0\"?>\n<n>\xC3\xB8\xC3\x9F\xC2\xB0</n>", {{L"n", L"", L""}, {L"n", L"", L"\u00F8\u00DF\u00B0"}, {L"/n", L"", L""}}},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<n>\xC3\xB8</n>", {{L"n", L"", L""}, {L"n", L"", L"\u00F8"}, {L"/n", L"", L""}}},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<n>\xF8</n>", {{L"n", L"", L""}, {L"n", L"", L"\u00F8"}, {L"/n", L"", L""}}},
      // A line that is no UTF-8 is read through the code page.
      {"<?xml version=\"1.0\"?>\n<n>\xF8</n>", {{L"n", L"", L""}, {L"n", L"", L"\u00F8"}, {L"/n", L"", L""}}},
      {"<?xml version=\"1.0\"?>\n<n>" + longName + "</n>",
       {{L"n", L"", L""}, {L"n", L"", std::wstring(static_cast<std::size_t>(before), L'a') + L"\u00F8"}, {L"/n", L"", L""}}},
      // Comments closed in their own token, on one line or several, hide nothing after them.
      {"<?xml version=\"1.0\"?>\n<a>\n<!-- note -->\n<b/>\n<!-- two\nlines -->\n<c/>\n</a>",
       {{L"a", L"", L""}, {L"b/", L"", L""}, {L"c/", L"", L""}, {L"/a", L"", L""}}},
      // Text on lines of its own before an end tag leaves the end tag a token.
      {"<?xml version=\"1.0\"?>\n<p>\n1 2\n3 4\n</p>\n<q/>",
       {{L"p", L"", L""}, {L"p", L"", L"1 2 3 4"}, {L"/p", L"", L""}, {L"q/", L"", L""}}},
  };
  for (const auto& c : cases) {
    CIEXMLParser* parser = nullptr;
    ASSERT_EQ(CIEXMLParser::Initialize(Write(c.bytes).c_str(), parser), IER_OK) << c.bytes;
    EXPECT_EQ(Tokens(*parser), c.expected) << c.bytes;
    delete parser;
  }
}
