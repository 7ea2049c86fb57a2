// The XML token reader cuts plain lines as bytes: on every file it must give the tokens, the
// declaration's verdict and the end-of-file state that the reader of decoded lines gave
// (LineTokenReader, kept as the reference), whatever the encoding, line ends or odd bytes.
#include "orbisk/ieObjects/IEXMLParser.h"
#include "orbisk/tests/support/LineTokenReader.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Text = CIEXMLParser::Text;

struct Token {
  std::wstring tag, attributes, text;
  bool end = false;
  bool operator==(const Token&) const = default;
};

std::wstring Wide(const Text& t)
{
  return std::wstring(t.GetString(), static_cast<std::size_t>(t.GetLength()));
}

std::string Printable(const std::wstring& w)
{
  std::string out;
  for (wchar_t c : w)
    out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(static_cast<unsigned>(c));
  return out;
}

std::ostream& operator<<(std::ostream& out, const Token& t)
{
  return out << "[" << Printable(t.tag) << "|" << Printable(t.attributes) << "|" << Printable(t.text) << "|"
             << (t.end ? "end" : "") << "]";
}

class XMLParserBytesTest : public ::testing::Test {
protected:
  std::wstring Store(const std::string& bytes)
  {
    const std::string path = (m_folder.Path() / ("doc" + std::to_string(m_files++) + ".xml")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return std::wstring(path.begin(), path.end());
  }

  // Every token of a reader with the end-of-file state after it (at most 200,000 tokens); with
  // `peek`, the next line is looked at (and left) before every token.
  template <class Reader> static std::vector<Token> Tokens(Reader& reader, bool peek = false)
  {
    std::vector<Token> tokens;
    Text tag, attributes, text;
    for (;;) {
      if constexpr (std::is_same_v<Reader, CIEXMLParser>)
        if (peek)
          reader.PeekLine();
      if (tokens.size() >= 200000 || !reader.ReadToken(tag, attributes, text))
        break;
      tokens.push_back({Wide(tag), Wide(attributes), Wide(text), reader.IsEndOfFile()});
    }
    return tokens;
  }
  static std::vector<Token> ByteReader(const std::wstring& path, int& result, bool peek = false)
  {
    CIEXMLParser* made = nullptr;
    result = CIEXMLParser::Initialize(path.c_str(), made);
    std::unique_ptr<CIEXMLParser> parser(made);
    return parser ? Tokens(*parser, peek) : std::vector<Token>();
  }
  static std::vector<Token> Reference(const std::wstring& path, int& result)
  {
    bool xml = false;
    auto reader = LineTokenReader::Open(path.c_str(), xml);
    result = !reader ? IER_FILE_OPEN_FAILED : xml ? IER_OK : IER_INCORRECT_FORMAT;
    return reader ? Tokens(*reader) : std::vector<Token>();
  }

  void ExpectSameAsReference(const std::string& bytes, const std::string& what)
  {
    const std::wstring path = Store(bytes);
    int result = 0, expectedResult = 0;
    const std::vector<Token> got = ByteReader(path, result);
    const std::vector<Token> expected = Reference(path, expectedResult);
    EXPECT_EQ(result, expectedResult) << what;
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << what << ": token " << i;
    // A line looked at and left is read as if it had not been looked at.
    const std::vector<Token> peeked = ByteReader(path, result, true);
    ASSERT_EQ(peeked.size(), expected.size()) << what << " (peeking)";
    for (std::size_t i = 0; i < peeked.size(); ++i)
      ASSERT_EQ(peeked[i], expected[i]) << what << ": token " << i << " (peeking)";
  }

  testsupport::TempFolder m_folder{"orbisk-xmlbytes"};
  int m_files = 0;
};

// A LandXML surface as producers write it: the tokens pinned one by one.
TEST_F(XMLParserBytesTest, LandXmlSurfaceGivesItsTokens)
{
  const std::wstring path = Store("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<LandXML version=\"1.2\">\r\n"
                                  "<Surface name=\"Ground\">\r\n"
                                  "  <P id=\"1\">6650000.000 600000.000 100.000</P>\r\n"
                                  "  <F>1 2 3</F>\r\n"
                                  "  <!-- a note -->\r\n"
                                  "  <Feature name=\"a b\"/>\r\n"
                                  "</Surface></LandXML>\r\n");
  int result = 0;
  const std::vector<Token> got = ByteReader(path, result);
  EXPECT_EQ(result, IER_OK);
  const std::vector<Token> expected = {
      {L"LandXML", L" version=\"1.2\"", L"", false},
      {L"Surface", L" name=\"Ground\"", L"", false},
      {L"P", L" id=\"1\"", L"", false},
      {L"P", L"", L"6650000.000 600000.000 100.000", false},
      {L"/P", L"", L"", false},
      {L"F", L"", L"", false},
      {L"F", L"", L"1 2 3", false},
      {L"/F", L"", L"", false},
      {L"Feature", L" name=\"a b\"/", L"", false},
      {L"/Surface", L"", L"", true},
      {L"/LandXML", L"", L"", true},
  };
  EXPECT_EQ(got, expected);
}

// A reader may take a plain line whole: its tokens are not read, the next line's are, and text
// after it carries the tag it names. Lines that need decoding, and lines while tokens of an
// earlier one wait, are not offered.
TEST_F(XMLParserBytesTest, ALineTakenWholeIsPassedOverAndNamesTheTagOfTheTextAfterIt)
{
  const std::wstring path = Store("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "<Pnts>\r\n"
                                  "  <P id=\"1\">1 2 3</P>\t\r\n"
                                  "loose text\r\n"
                                  "<P id=\"2\">4 5 6</P><P id=\"3\">7 8 9</P>\r\n"
                                  "<P id=\"4\">\xC3\xA9</P>\r\n"
                                  "</Pnts>\r\n");
  CIEXMLParser* made = nullptr;
  ASSERT_EQ(CIEXMLParser::Initialize(path.c_str(), made), IER_OK);
  std::unique_ptr<CIEXMLParser> parser(made);
  Text tag, attributes, text;
  ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Wide(tag), L"Pnts");
  EXPECT_EQ(parser->PeekLine(), "<P id=\"1\">1 2 3</P>") << "trimmed, and the same when asked again";
  EXPECT_EQ(parser->PeekLine(), "<P id=\"1\">1 2 3</P>");
  parser->TakeLine(L"/P");
  ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Token({Wide(tag), Wide(attributes), Wide(text)}), Token({L"/P", L"", L"loose text"}));
  // Text without a tag is read with the line after it, whose tokens then wait.
  EXPECT_EQ(parser->PeekLine().data(), nullptr);
  ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Wide(attributes), L" id=\"2\"");
  EXPECT_EQ(parser->PeekLine().data(), nullptr);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Wide(tag), L"/P");
  EXPECT_EQ(parser->PeekLine().data(), nullptr) << "a line that needs decoding";
  ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Wide(attributes), L" id=\"4\"");
  ASSERT_TRUE(parser->ReadToken(tag, attributes, text));
  EXPECT_EQ(Wide(text), L"\u00E9");
}

// Files whose lines need decoding, odd line ends, text across lines, white space beyond ASCII,
// declarations of every kind and lines longer than the buffer: each read as the reference reads it.
TEST_F(XMLParserBytesTest, EveryKindOfFileReadsAsTheReference)
{
  const std::string longText(70000, 'x');
  std::string longUtf8;
  for (int i = 0; i < 30000; ++i)
    longUtf8 += "\xC3\xA9<a>";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"plain", "<?xml version=\"1.0\"?>\n<a x=\"1\">t</a>\n"},
      {"no declaration", "<a>\n<b>text</b>\n</a>"},
      {"not xml", "hello\nworld\n"},
      {"empty", ""},
      {"declaration alone", "<?xml version=\"1.0\"?>"},
      {"one-line document", "<?xml version=\"1.0\"?><a><b>1 2</b><c/></a>"},
      {"latin-1 declared", "<?xml version=\"1.0\" encoding='ISO-8859-1'?>\n<a>caf\xE9 \xA0x\xA0</a>\n"},
      {"utf-8 text", "<?xml version=\"1.0\" encoding=\"utf8\"?>\n<a n=\"\xC3\xA9t\xC3\xA9\">\xE2\x80\x83 "
                     "h\xC3\xA9 \xC2\xA0</a>\n"},
      {"invalid utf-8", "<?xml version=\"1.0\"?>\n<a>\xC3(\xFF\xFE</a>\n<b>\xA0 ok \xA0</b>\n"},
      {"nbsp around ascii in utf-8", "<?xml version=\"1.0\"?>\n\xC2\xA0<a>\xC2\xA0x\xC2\xA0</a>\xC2\xA0\n"},
      {"nul bytes", std::string("<?xml version=\"1.0\"?>\n<a>x\0y</a>\n<b\0c>z</b>\n", 44)},
      {"nul in declaration", std::string("<?xml version=\"1.0\" encoding=\"UT\0F-8\"?>\n<a>\xE9</a>\n", 50)},
      {"text across lines", "<a>\nfirst line\n  second line  \n<b>after</b>\n"},
      {"blank lines of spaces", "<a>\n   \n\t\n<b>x</b>\n   \n"},
      {"tag across lines", "<a\n x=\"1\"\n y=\"2\">v</a>\n"},
      {"tag begun after a tag", "<a><b\n x=\"1\"\n y=\"2\">v</b>t <c\n/></a>\n"},
      {"cr line ends", "<a>\r<b>1</b>\r\r\r<c/>\r"},
      {"trailing line ends", "<a>x</a>\n\n\n\n"},
      {"trailing line end pair", "<a>x</a>\r\n\r"},
      {"comments", "<a><!-- one --><b>1</b><!--\n<c>2</c>\n-->\n<d>3</d></a>"},
      {"stray brackets", "a>b<c>d<<e>>f>\n> <\n<>\n"},
      {"long plain line", "<a>" + longText + "</a>\n<b>" + longText + "\n</b>"},
      {"long utf-8 line", "<?xml version=\"1.0\"?>\n<r>" + longUtf8 + "</r>\n"},
      {"long latin-1 line", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>" +
                                std::string(65534, 'y') + "\xE9\xA0<q>" + longText + "</r>"},
      {"utf-16", std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0\r\0\n\0\r\0\n\0<\0b\0/\0>\0", 34)},
      {"bom utf-8", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a>\xC3\xA9</a>\n"},
  };
  for (const auto& c : cases)
    ExpectSameAsReference(c.bytes, c.what);
}

// Documents made at random from the pieces that trouble a line tokenizer.
TEST_F(XMLParserBytesTest, RandomDocumentsReadAsTheReference)
{
  static const char* const kPieces[] = {
      "<a>", "</a>", "<b x=\"1\">", "<c/>", "text", " ", "\t", "\r", "\n", "\r\n", "\n\n", "<", ">",
      "<!--", "-->", "<!-- c -->", "\xC3\xA9", "\xC2\xA0", "\xA0", "\xE9", "\xFF", "\x85", "\xE2\x80\x83",
      "<?xml version=\"1.0\"?>", "encoding=\"UTF-8\"", "\"", "'", "?>", "1.5 2.5 3.5",
  };
  std::mt19937 random(4242);
  for (int doc = 0; doc < 400; ++doc) {
    std::string bytes;
    if (random() % 2)
      bytes = random() % 3 ? "<?xml version=\"1.0\"?>" : "<?xml version=\"1.0\" encoding=\"latin1\"?>";
    const int pieces = static_cast<int>(random() % 60);
    for (int i = 0; i < pieces; ++i)
      bytes += kPieces[random() % std::size(kPieces)];
    ExpectSameAsReference(bytes, "document " + std::to_string(doc));
  }
}

} // namespace
