/*
 * Checks how DXF bytes are split into groups of code, token and value, and how the reader reports
 * an end or unreadable input. Most tests pass bytes to ReadAll, which sends them through a
 * temporary file and a fresh reader and returns the groups, the last having a negative code. The
 * others use the reader without an open file, or query the token table directly.
 */
#include "ravenda/Importers/DXFReader.h"
#include "ravenda/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {

// The closing group is kept in the result, so one pair gives two entries. A file that does not
// open gives an empty vector. The limit of 10000 ends the loop even if the reader never reports an
// end.
std::vector<TDXFGroup> ReadAll(const std::string& bytes)
{
  const auto file = WriteTemp(bytes, "groups");
  CDXFReader reader;
  std::vector<TDXFGroup> out;
  if (reader.Open(file.wstring().c_str())) {
    for (int i = 0; i < 10000; ++i) {
      out.push_back(reader.ReadGroup());
      if (out.back().nCode < 0)
        break;
    }
  }
  // Closed before deleting, since Windows refuses to remove an open file. The whole parent folder
  // goes, so it must hold nothing else.
  reader.Close();
  std::filesystem::remove_all(file.parent_path());
  return out;
}

} // namespace

TEST(DXFReader, ValuesAreStoredByTheirGroupCode)
{
  struct Case {
    const char* pair;
    int code;
    TToken::EToken token;
    double real;
    int integer;
    const wchar_t* text;
  };
  // The code decides which field is filled; the others stay zero or empty. Keywords match in any
  // case while the text keeps its spelling, but a trailing space prevents a match. Code -5 arrives
  // as 5, which keeps it apart from the -1 that marks the end.
  const std::vector<Case> cases = {
      {"0|Section", 0, TToken::SECTION, 0, 0, L"Section"},
      {"0|SECTION ", 0, TToken::NONE, 0, 0, L"SECTION "},
      {"0|eof", 0, TToken::END_OF_FILE, 0, 0, L"eof"},
      {"9|$insunits", 9, TToken::INSUNITS, 0, 0, L"$insunits"},
      {"2|3dface", 2, TToken::FACE3D, 0, 0, L"3dface"},
      {"38|12.5", 38, TToken::NONE, 12.5, 0, L""},
      {"62|-7", 62, TToken::NONE, 0, -7, L""},
      {"330|LINE", 330, TToken::NONE, 0, 0, L"LINE"},
      {"440|7", 440, TToken::NONE, 0, 0, L""},
      {"-5|LINE", 5, TToken::LINE, 0, 0, L"LINE"},
      {"1071|42", 1071, TToken::NONE, 0, 42, L""},
      {"10|abc", 10, TToken::NONE, 0, 0, L""},
      {"1000|ARC", 1000, TToken::ARC, 0, 0, L"ARC"},
  };
  for (const Case& c : cases) {
    const std::vector<TDXFGroup> groups = ReadAll(Dxf({c.pair}));
    // This holds for "0|eof" too: its code is 0, so ReadAll goes on to the group with code -1.
    ASSERT_EQ(groups.size(), 2u) << c.pair;
    const TDXFGroup& g = groups[0];
    EXPECT_EQ(g.nCode, c.code) << c.pair;
    EXPECT_EQ(g.eToken, c.token) << c.pair;
    EXPECT_EQ(g.dValue, c.real) << c.pair;
    EXPECT_EQ(g.nValue, c.integer) << c.pair;
    EXPECT_EQ(g.strValue, CString(c.text)) << c.pair;
    EXPECT_EQ(groups[1].nCode, -1);
    EXPECT_EQ(groups[1].eToken, TToken::END_OF_FILE);
  }
}

TEST(DXFReader, TheEndOfTheFileAndUnreadableGroupsGiveCodeMinusOne)
{
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t groups; // including the last, unread one
    TToken::EToken lastToken;
  };
  // The token tells the two endings apart: END_OF_FILE when the data runs out, even between a code
  // and its value, and NONE when a line cannot be used. The NUL case passes its length, 11,
  // because the string would otherwise stop at the NUL.
  const std::vector<Case> cases = {
      {"ends after a code line", "0\nSECTION\n2\n", 2, TToken::END_OF_FILE},
      {"empty file", "", 1, TToken::END_OF_FILE},
      {"code line no number", "0\nSECTION\nxx\nHEADER\n", 2, TToken::NONE},
      {"NUL in a line", std::string("0\nSEC\0TION\n", 11), 1, TToken::NONE},
      {"line too long", "0\n" + std::string(5000, 'A') + "\n", 1, TToken::NONE},
  };
  for (const Case& c : cases) {
    const std::vector<TDXFGroup> groups = ReadAll(c.bytes);
    ASSERT_EQ(groups.size(), c.groups) << c.name;
    EXPECT_EQ(groups.back().nCode, -1) << c.name;
    EXPECT_EQ(groups.back().eToken, c.lastToken) << c.name;
  }
}

TEST(DXFReader, BinaryFilesGiveTheSameGroupsAsText)
{
  const std::string text = Dxf({"0|SECTION", "2|ENTITIES", "0|LWPOLYLINE", "8|Kerb", "62|5", "90|2", "70|1",
                                "10|1.25", "20|2.5", "42|-0.5", "10|3", "20|4", "370|35", "0|ENDSEC", "0|EOF"});
  // Both settings of the converter's flag must give the same groups as the text.
  for (const bool wide : {true, false}) {
    const std::vector<TDXFGroup> a = ReadAll(text);
    const std::vector<TDXFGroup> b = ReadAll(testsupport::AsciiToBinaryDxf(text, wide));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].nCode, b[i].nCode) << i;
      EXPECT_EQ(a[i].eToken, b[i].eToken) << i;
      EXPECT_EQ(a[i].dValue, b[i].dValue) << i;
      EXPECT_EQ(a[i].nValue, b[i].nValue) << i;
      EXPECT_EQ(a[i].strValue, b[i].strValue) << i;
    }
  }
}

// Reading after a failed Open gives the same code as the end of a file, and Close still succeeds.
TEST(DXFReader, AMissingFileDoesNotOpen)
{
  CDXFReader reader;
  EXPECT_FALSE(reader.Open(L"/no/such/folder/x.dxf"));
  const TDXFGroup g = reader.ReadGroup();
  EXPECT_EQ(g.nCode, -1);
  EXPECT_TRUE(reader.Close());
}

// The table matches exact spelling, so ignoring case, as with "0|Section" above, is the reader's
// work. Unknown words and the empty string give NONE.
TEST(DXFReader, TheTokenTableKnowsEachKeywordInUpperCaseOnly)
{
  const TTokenTable& table = TTokenTable::Instance();
  EXPECT_EQ(table.Lookup(L"CIRCLE"), TToken::CIRCLE);
  EXPECT_EQ(table.Lookup(L"$EXTMAX"), TToken::EXTMAX);
  EXPECT_EQ(table.Lookup(L"VIEW"), TToken::VIEW);
  EXPECT_EQ(table.Lookup(L"circle"), TToken::NONE);
  EXPECT_EQ(table.Lookup(L"MTEXT"), TToken::NONE);
  EXPECT_EQ(table.Lookup(L""), TToken::NONE);
}
