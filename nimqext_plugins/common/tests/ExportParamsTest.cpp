/*
 * Checks how a report's export parameters are written into a saved query and read back, and how
 * the decimal reader behind such numbers treats odd text. Saved turns values into XML bytes and
 * Load turns XML into values, so a round trip is one call inside the other. The tables feed Load
 * hand-written XML to fix what is refused and what is merely skipped. The XML of the first two
 * tests is also left as seeds for the fuzz target.
 */
#include "nimqext_plugins/common/ExportParams.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace nimq_frame_test {
namespace {

// Builds a document holding just a Query root, lets SaveExportParams fill it and gives the
// serialized bytes. The flags go in as pointers to the parameters, paired with their element
// names.
std::string Saved(const CString& fileName, int format, bool headings, bool utc)
{
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* query = document.AppendElement("Query");
  EXPECT_NE(query, nullptr);
  EXPECT_TRUE(
      SaveExportParams(*query, fileName, format, {{"ExportHeadings", &headings}, {"ExportUTC", &utc}}));
  MemoryStream stream;
  EXPECT_TRUE(document.Save(stream, false));
  return stream.bytes;
}

// What a load of `xml` gives, starting from the values given.
struct Loaded {
  // What LoadExportParams returned; when it is false, the other fields must still equal the start
  // values.
  bool ok;
  std::wstring fileName;
  int format;
  bool headings;
  bool utc;
};

// The start values differ from those the tables load, so a value the loader left alone can be told
// from one it read: a flag saved as 0 must turn headings from true to false.
Loaded Load(const std::string& xml, Loaded start = {false, L"before.csv", 5, true, false})
{
  nimq_ext::MXMLDocument document;
  EXPECT_TRUE(document.LoadFromMemory(xml.data(), xml.size())) << xml;
  CString fileName = start.fileName.c_str();
  Loaded out = start;
  const nimq_ext::MXMLElement* query = document.GetRootElement();
  EXPECT_NE(query, nullptr);
  out.ok = query != nullptr && LoadExportParams(*query, fileName, out.format,
                                                {{"ExportHeadings", &out.headings}, {"ExportUTC", &out.utc}});
  // Copied back also after a refused load, so that a file name changed by mistake would show.
  out.fileName = Text(fileName);
  return out;
}

TEST(ExportParams, SavesFileNameFormatAndFlagsInOrderAndReadsThemBack)
{
  const std::string xml = Saved(L"/home/op/Höhe report.csv", 2, false, true);
  testsupport::LeaveFuzzSeed("frameexportparams", "saved.xml", xml);
  const std::size_t name = xml.find("<FileName>/home/op/H\xC3\xB6he report.csv</FileName>");
  const std::size_t format = xml.find("<Format>2</Format>");
  const std::size_t headings = xml.find("<ExportHeadings>0</ExportHeadings>");
  const std::size_t utc = xml.find("<ExportUTC>1</ExportUTC>");
  ASSERT_NE(xml.find("<Query><ExportParams>"), std::string::npos) << xml;
  // Each element must be found before the positions are compared: npos is the largest size_t, so a
  // missing ExportUTC would otherwise pass as standing last.
  ASSERT_NE(name, std::string::npos) << xml;
  ASSERT_NE(format, std::string::npos) << xml;
  ASSERT_NE(headings, std::string::npos) << xml;
  ASSERT_NE(utc, std::string::npos) << xml;
  EXPECT_LT(name, format);
  EXPECT_LT(format, headings);
  EXPECT_LT(headings, utc);

  const Loaded back = Load(xml);
  EXPECT_TRUE(back.ok);
  EXPECT_EQ(back.fileName, L"/home/op/Höhe report.csv");
  EXPECT_EQ(back.format, 2);
  EXPECT_FALSE(back.headings);
  EXPECT_TRUE(back.utc);
  // A chosen format of none (-1) survives the round trip.
  EXPECT_EQ(Load(Saved(L"r.csv", -1, true, true)).format, -1);
}

TEST(ExportParams, RequiredValuesRefuseTheLoadAndFlagsKeepTheirValueWhenUnreadable)
{
  // Leaves ExportParams and Query open; each case that uses it closes both.
  const std::string head = "<Query><ExportParams><FileName>new.csv</FileName>";
  struct Case {
    const char* name;
    std::string xml;
    Loaded expected;
  };
  // FileName and Format are required, and the loader looks for ExportParams directly under the
  // root. Flags are optional: 1 sets, another number clears, and text that is no number leaves the
  // start value. So "2" turns headings from true to false, while "yes" leaves it true. In the "no
  // Format" case neither new.csv nor the readable ExportUTC of 1 may arrive, because a refusal is
  // all or nothing.
  const Case cases[] = {
      {"complete",
       head + "<Format>0</Format><ExportHeadings>0</ExportHeadings><ExportUTC>1</ExportUTC></ExportParams></"
              "Query>",
       {true, L"new.csv", 0, false, true}},
      {"no option elements: flags as they were",
       head + "<Format>1</Format></ExportParams></Query>",
       {true, L"new.csv", 1, true, false}},
      {"a flag of another number is cleared",
       head + "<Format>1</Format><ExportHeadings>2</ExportHeadings></ExportParams></Query>",
       {true, L"new.csv", 1, false, false}},
      {"an unreadable flag is kept",
       head + "<Format>1</Format><ExportHeadings>yes</ExportHeadings><ExportUTC></ExportUTC></ExportParams></"
              "Query>",
       {true, L"new.csv", 1, true, false}},
      {"blanks around numbers",
       head + "<Format> 3 </Format><ExportUTC> 1</ExportUTC></ExportParams></Query>",
       {true, L"new.csv", 3, true, true}},
      // Refused loads change nothing.
      {"no Format",
       head + "<ExportUTC>1</ExportUTC></ExportParams></Query>",
       {false, L"before.csv", 5, true, false}},
      {"Format not a number",
       head + "<Format>1x</Format></ExportParams></Query>",
       {false, L"before.csv", 5, true, false}},
      {"Format empty", head + "<Format/></ExportParams></Query>", {false, L"before.csv", 5, true, false}},
      {"Format beyond an int",
       head + "<Format>99999999999</Format></ExportParams></Query>",
       {false, L"before.csv", 5, true, false}},
      {"no FileName",
       "<Query><ExportParams><Format>1</Format></ExportParams></Query>",
       {false, L"before.csv", 5, true, false}},
      {"FileName without text",
       "<Query><ExportParams><FileName/><Format>1</Format></ExportParams></Query>",
       {false, L"before.csv", 5, true, false}},
      {"no ExportParams",
       "<Query><FileName>x.csv</FileName><Format>1</Format></Query>",
       {false, L"before.csv", 5, true, false}},
      {"ExportParams deeper down",
       "<Query><Other><ExportParams><FileName>x.csv</FileName><Format>1</Format></ExportParams></Other></"
       "Query>",
       {false, L"before.csv", 5, true, false}},
  };
  // Numbers the seed files in table order from load0.xml, so a case inserted in the middle renames
  // those after it.
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LeaveFuzzSeed("frameexportparams", "load" + std::to_string(seed++) + ".xml", c.xml);
    const Loaded got = Load(c.xml);
    EXPECT_EQ(got.ok, c.expected.ok);
    EXPECT_EQ(got.fileName, c.expected.fileName);
    EXPECT_EQ(got.format, c.expected.format);
    EXPECT_EQ(got.headings, c.expected.headings);
    EXPECT_EQ(got.utc, c.expected.utc);
  }
}

TEST(ExportParams, DecimalNumbersAreWholeSignedAndWithinAnInt)
{
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Blanks around the number and one leading sign are allowed; anything else left over refuses the
  // text, as in "1x" or "1 2". The lowest int is written as a subtraction because 2147483648 alone
  // does not fit an int.
  const Case cases[] = {
      {"0", true, 0},
      {"-1", true, -1},
      {"+7", true, 7},
      {" 12\n", true, 12},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
      {"--1", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(ReadDecimal(c.text, value), c.ok);
    // The value column of a refused row is only a filler and is not compared.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  int untouched = 9;
  EXPECT_FALSE(ReadDecimal(nullptr, untouched));
  EXPECT_EQ(untouched, 9);
}

} // namespace
} // namespace nimq_frame_test
