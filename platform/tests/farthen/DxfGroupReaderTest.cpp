/*
 * Feeds small hand-written DXF streams to DxfGroupReader, in text and binary form, and checks the
 * groups that come out and how the stream ends. The helpers drain a reader into a vector of copied
 * groups, so a test can compare results after the reader is gone. One sample drawing is turned
 * into binary by the test support code and serves both the value type test and the truncation
 * test. Some inputs are also left behind as fuzz seeds. The last test checks the number parsers
 * directly, without a reader.
 */
#include "platform/farthen/DxfGroupReader.h"
#include "testsupport/DxfBinary.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace farthen;
using namespace std::string_literals;

namespace {

// A copy of one group that owns its text, so it stays usable after the reader has moved on or been
// destroyed.
struct Seen {
  int code;
  bool valid;
  DxfValueKind kind;
  std::string text;
  double real;
  long long integer;
};

// Every group up to the end or an error; `last` is how the stream ended.
std::vector<Seen> ReadAll(DxfGroupReader& reader, DxfNext& last)
{
  std::vector<Seen> out;
  DxfGroup g;
  // `last` is assigned before it is compared, so callers may pass it uninitialised; an empty
  // stream returns no groups and sets it to End.
  while ((last = reader.Next(g)) == DxfNext::Group)
    out.push_back(Seen{g.code, g.codeValid, g.kind, std::string(g.text), g.real, g.integer});
  return out;
}

std::vector<Seen> ReadBytes(const std::string& bytes, DxfNext& last, std::size_t maxLine = 4096)
{
  DxfGroupReader reader(maxLine);
  reader.OpenMemory(bytes.data(), bytes.size());
  return ReadAll(reader, last);
}

// The process id in the name keeps test programs running at the same time apart. The temporary
// stream closes at the end of its statement, so the bytes are written out before the path is
// returned; the caller removes the file.
std::filesystem::path TempFile(const std::string& name, const std::string& bytes)
{
  const auto path = std::filesystem::temp_directory_path() / ("dxftok_" + std::to_string(::getpid()) + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Fourteen groups whose codes call for different value types. 70000 does not fit in 16 bits and
// 5000000000 does not fit in 32, so reading either at too small a width would change the number.
const std::string kDrawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nRoad\n10\n1.5\n20\n-2.25\n62\n3\n"
                             "90\n70000\n160\n5000000000\n290\n1\n310\nA1B2\n1071\n-7\n0\nENDSEC\n0\nEOF\n";

} // namespace

TEST(DxfGroupReader, AsciiLinesBecomeGroupsWithTheirCodeAndValueLine)
{
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> groups;
    DxfNext end;
    DxfGroupError error;
  };
  // The byte-order mark is a literal of its own because a hex escape would otherwise swallow the
  // following 0 as another digit. The s suffix keeps the text after an embedded NUL. Blanks are
  // dropped around a code but kept in a value, so "X " stays two characters long.
  const std::vector<Case> cases = {
      {"LF lines", "0\nSECTION\n2\nHEADER\n", {{0, "SECTION"}, {2, "HEADER"}}, DxfNext::End, DxfGroupError::None},
      {"CRLF lines and blanks around codes", "  0\r\nSECTION\r\n 2 \r\nX \r\n", {{0, "SECTION"}, {2, "X "}},
       DxfNext::End, DxfGroupError::None},
      {"byte-order mark", "\xEF\xBB\xBF" "0\nEOF\n", {{0, "EOF"}}, DxfNext::End, DxfGroupError::None},
      {"last line without line end", "0\nEOF", {{0, "EOF"}}, DxfNext::End, DxfGroupError::None},
      {"empty value line", "1\n\n0\nEOF\n", {{1, ""}, {0, "EOF"}}, DxfNext::End, DxfGroupError::None},
      {"negative code kept as read", "-5\nx\n", {{-5, "x"}}, DxfNext::End, DxfGroupError::None},
      {"ends after a code", "0\nSECTION\n2\n", {{0, "SECTION"}}, DxfNext::Error, DxfGroupError::Truncated},
      {"NUL byte in a line", "0\nSEC\0TION\n"s, {}, DxfNext::Error, DxfGroupError::NulByte},
      {"empty input", "", {}, DxfNext::End, DxfGroupError::None},
  };
  for (const Case& c : cases) {
    DxfNext last;
    const std::vector<Seen> seen = ReadBytes(c.bytes, last);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(seen.size(), c.groups.size()) << c.name;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].code, c.groups[i].first) << c.name;
      EXPECT_EQ(seen[i].text, c.groups[i].second) << c.name;
      EXPECT_EQ(seen[i].kind, DxfValueKind::Text) << c.name;
    }
    EXPECT_EQ(last, c.end) << c.name;
    // The seed's number is the case's position in the table, from text_0 to text_8, so reordering
    // cases renames seeds.
    testsupport::LeaveFuzzSeed("dxf_group_reader", std::string("text_") + std::to_string(&c - cases.data()), c.bytes);
  }
}

TEST(DxfGroupReader, ACodeLineThatIsNoIntegerIsMarkedInvalid)
{
  // The group is still delivered, with code 0, so only the valid flag tells it from a real code 0.
  // The last entry is a number too large for a 32-bit int.
  for (const char* line : {"abc", "12x", "", "99999999999"}) {
    DxfNext last;
    const std::vector<Seen> seen = ReadBytes(std::string(line) + "\nvalue\n", last);
    ASSERT_EQ(seen.size(), 1u) << line;
    EXPECT_FALSE(seen[0].valid) << line;
    EXPECT_EQ(seen[0].code, 0) << line;
  }
}

TEST(DxfGroupReader, ALineBeyondTheLimitEndsTheStreamWithAnError)
{
  DxfNext last;
  const std::vector<Seen> seen = ReadBytes("0\n" + std::string(40, 'A') + "\n", last, 32);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(last, DxfNext::Error);
  DxfGroupReader reader(32);
  // Exactly at the limit: 32 characters pass with a limit of 32, and the carriage return is not
  // counted.
  const std::string ok = "0\n" + std::string(32, 'A') + "\r\n";
  reader.OpenMemory(ok.data(), ok.size());
  DxfGroup g;
  ASSERT_EQ(reader.Next(g), DxfNext::Group);
  EXPECT_EQ(g.text.size(), 32u);
}

TEST(DxfGroupReader, BinaryGroupsCarryTheValueTypeTheirCodeCallsFor)
{
  for (const bool wide : {true, false}) {
    const std::string binary = testsupport::AsciiToBinaryDxf(kDrawing, wide);
    testsupport::LeaveFuzzSeed("dxf_group_reader", wide ? "binary_wide" : "binary_r12", binary);
    DxfGroupReader reader;
    reader.OpenMemory(binary.data(), binary.size());
    EXPECT_TRUE(reader.IsBinary());
    DxfNext last;
    const std::vector<Seen> seen = ReadAll(reader, last);
    EXPECT_EQ(last, DxfNext::End);
    ASSERT_EQ(seen.size(), 14u) << wide;
    EXPECT_EQ(seen[0].text, "SECTION");
    EXPECT_EQ(seen[3].code, 8);
    EXPECT_EQ(seen[3].text, "Road");
    EXPECT_EQ(seen[4].kind, DxfValueKind::Real);
    EXPECT_EQ(seen[4].real, 1.5);
    EXPECT_EQ(seen[5].real, -2.25);
    EXPECT_EQ(seen[6].kind, DxfValueKind::Integer);
    EXPECT_EQ(seen[6].integer, 3);
    EXPECT_EQ(seen[7].integer, 70000);
    EXPECT_EQ(seen[8].integer, 5000000000LL);
    EXPECT_EQ(seen[9].integer, 1);
    EXPECT_EQ(seen[10].kind, DxfValueKind::Bytes);
    // The hex digits A1B2 of the drawing arrive as two raw bytes, not four characters.
    EXPECT_EQ(seen[10].text, "\xA1\xB2");
    EXPECT_EQ(seen[11].code, 1071);
    EXPECT_EQ(seen[11].integer, -7);
    EXPECT_EQ(seen[13].text, "EOF");
  }
}

TEST(DxfGroupReader, ABinaryFileCutAnywhereEndsWithAnErrorOrBetweenGroups)
{
  const std::string binary = testsupport::AsciiToBinaryDxf(kDrawing);
  // Cut 0 is an empty input; the longest part lacks only the final byte.
  for (std::size_t cut = 0; cut < binary.size(); ++cut) {
    const std::string part = binary.substr(0, cut);
    DxfNext last;
    const std::vector<Seen> seen = ReadBytes(part, last);
    EXPECT_LE(seen.size(), 14u);
    EXPECT_NE(last, DxfNext::Group);
  }
  // A string without its NUL at the end of the file.
  DxfNext last;
  // The first 22 bytes are the binary signature. Two zero bytes then form a two-byte code 0, whose
  // string runs into the end of the input.
  ReadBytes(binary.substr(0, 22) + "\0\0SECTI"s, last);
  EXPECT_EQ(last, DxfNext::Error);
}

TEST(DxfGroupReader, AFileIsReadInChunksWithTheSameGroupsAsFromMemory)
{
  // Many groups, so that lines straddle the chunk boundaries.
  std::string text;
  // Multiples of 0.125 need at most three decimals, so the six that to_string prints are exact: i
  // = 3 gives 0.375000. Two groups a round make the 40000 expected below.
  for (int i = 0; i < 20000; ++i)
    text += "10\n" + std::to_string(i * 0.125) + "\n999\ncomment " + std::to_string(i) + "\n";
  for (const bool binary : {false, true}) {
    const std::string bytes = binary ? testsupport::AsciiToBinaryDxf(text) : text;
    const auto path = TempFile(binary ? "b.dxf" : "a.dxf", bytes);
    DxfGroupReader fromFile;
    // The wide string is a temporary that lives until this statement ends, so its pointer is good
    // only during the call.
    ASSERT_TRUE(fromFile.Open(path.wstring().c_str()));
    EXPECT_EQ(fromFile.Size(), bytes.size());
    DxfNext lastFile, lastMemory;
    const std::vector<Seen> a = ReadAll(fromFile, lastFile);
    EXPECT_EQ(fromFile.Offset(), bytes.size());
    const std::vector<Seen> b = ReadBytes(bytes, lastMemory);
    EXPECT_EQ(lastFile, DxfNext::End);
    EXPECT_EQ(lastMemory, DxfNext::End);
    ASSERT_EQ(a.size(), 40000u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].code, b[i].code);
      ASSERT_EQ(a[i].text, b[i].text);
      ASSERT_EQ(a[i].real, b[i].real);
    }
    std::filesystem::remove(path);
  }
}

TEST(DxfGroupReader, AMissingFileDoesNotOpen)
{
  DxfGroupReader reader;
  EXPECT_FALSE(reader.Open(L"/nonexistent/folder/x.dxf"));
  EXPECT_EQ(reader.LastError(), DxfGroupError::CannotOpen);
  DxfGroup g;
  // After a failed open the stream reports End, not Error, so a caller that looks at Next alone
  // would take a missing file for an empty one.
  EXPECT_EQ(reader.Next(g), DxfNext::End);
  EXPECT_EQ(g.code, -1);
}

TEST(DxfGroupReader, NumbersAreReadStrictly)
{
  struct Case {
    const char* text;
    bool real;
    double value;
    bool integer;
  };
  // "1e3" is a real but no integer, while "+2" is both. "1e999" is refused because it exceeds the
  // range of a double.
  const std::vector<Case> cases = {
      {" 1.5 ", true, 1.5, false},
      {"+2", true, 2.0, true},
      {"-3", true, -3.0, true},
      {"1e3", true, 1000.0, false},
      {"nan", false, 0.0, false},
      {"1.5x", false, 0.0, false},
      {"", false, 0.0, false},
      {"1e999", false, 0.0, false},
      // One sign only: a '+' followed by another sign is no number.
      {"+-5", false, 0.0, false},
      {"+-1.5", false, 0.0, false},
      {"++5", false, 0.0, false},
      {"+", false, 0.0, false},
      {" +-0 ", false, 0.0, false},
  };
  for (const Case& c : cases) {
    double d = 0.0;
    long long i = 0;
    EXPECT_EQ(DxfParseReal(c.text, d), c.real) << c.text;
    if (c.real) {
      EXPECT_EQ(d, c.value) << c.text;
    }
    EXPECT_EQ(DxfParseInteger(c.text, i), c.integer) << c.text;
  }
}
