/*
 * Checks how CREBFile turns records of fixed columns into points, triangles and breaklines. The
 * helpers build records column by column; a test passes one straight to ParseRecord, or writes a
 * file and walks it with Open and LoadNextEntity. Either way the reader holds one current entity,
 * and a getter answers 1 when its kind matches that entity and 0 otherwise, so each entity has to
 * be read out before the next load. The later tests cover where loading ends and whether
 * EndedEarly reports that something was left unread.
 */
#include "wendlo/REBFile.h"
#include "testsupport/FuzzSeeds.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// `text` right-aligned in a field of `width` columns.
std::string Right(const std::string& text, std::size_t width)
{
  // The comparison comes first because the sizes are unsigned: a text longer than the field would
  // make the difference wrap to a huge count. Such a text is returned whole, without blanks.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// A point record as the field software writes it: name in columns 2-8, millimetres in 10-19,
// 20-29 and 30-39.
std::string PointRecord(const std::string& name, const std::string& east, const std::string& north,
                        const std::string& elevation)
{
  // Columns count from 0. The type takes 0-1, the name 2-8 and a blank column 9, so a full record
  // is 40 characters long.
  return "45" + Right(name, 7) + " " + Right(east, 10) + Right(north, 10) + Right(elevation, 10);
}

std::string TriangleRecord(const std::string& a, const std::string& b, const std::string& c)
{
  // The 18 blanks bring the first name to column 20; the three names fill 20-29, 30-39 and 40-49,
  // which makes 50 characters.
  return "58" + std::string(18, ' ') + Right(a, 10) + Right(b, 10) + Right(c, 10);
}

std::string BreaklineRecord(const std::string& from, const std::string& to)
{
  // The names fill columns 10-19 and 20-29.
  return "49" + std::string(8, ' ') + Right(from, 10) + Right(to, 10);
}

std::string Utf8(const CString& text)
{
  return std::string(CStringA(text));
}

} // namespace

static_assert(!std::is_copy_constructible_v<CREBFile> && !std::is_copy_assignable_v<CREBFile>,
              "a copy would close the reader's file handle a second time");

// The record holds millimetres, the expected values are metres: 12345 gives 12.345.
struct RebPointCase {
  std::string record;
  double east, north, elevation;
  const char* name;
};

TEST(REBFile, PointRecordsGiveMetresAndNamesWithoutLeadingBlanks)
{
  // In the record with trailing blanks the name takes columns 4-8 and the numbers start one column
  // early, in 9-18 instead of 10-19. Each number then has a blank behind it in its field, which
  // must not change its value. In the last record 1e400 is too large for a double and so counts as
  // not finite.
  const std::vector<RebPointCase> cases = {
      {PointRecord("P1", "12345", "67890", "1500"), 12.345, 67.89, 1.5, "P1"},
      {PointRecord("1234567", "-250", "0", "-12"), -0.25, 0.0, -0.012, "1234567"},
      // Trailing blanks of a name stay.
      {"45  A1   " + Right("1000", 10) + Right("2000", 10) + Right("3000", 10), 1.0, 2.0, 3.0, "A1   "},
      // A short record: what it lacks counts as 0.
      {"45     P9 " + Right("5", 10), 0.005, 0.0, 0.0, "P9"},
      // The carriage return of a CR LF line is not part of the last column.
      {PointRecord("Q", "1", "2", "3") + "\r", 0.001, 0.002, 0.003, "Q"},
      // What the C library reads as no finite number counts as 0 as well.
      {PointRecord("N", "nan", "-INF", "infinity"), 0.0, 0.0, 0.0, "N"},
      {PointRecord("R", "1e400", "NaN", "7"), 0.0, 0.0, 0.007, "R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    CREBFile reb;
    ASSERT_TRUE(reb.ParseRecord(c.record.data(), c.record.size()));
    geo_nee point{};
    CString name;
    ASSERT_EQ(reb.GetPointEntity(point, name), 1);
    EXPECT_DOUBLE_EQ(point.east, c.east);
    EXPECT_DOUBLE_EQ(point.north, c.north);
    EXPECT_DOUBLE_EQ(point.elev, c.elevation);
    EXPECT_EQ(Utf8(name), c.name);
    CString a, b, t;
    // A point record must not answer as another kind.
    EXPECT_EQ(reb.GetTriangleEntity(a, b, t), 0);
    EXPECT_EQ(reb.GetBreaklineEntity(a, b), 0);
  }
}

TEST(REBFile, TriangleAndBreaklineNamesRightAlignedInTheirColumns)
{
  CREBFile reb;
  // The third name fills all ten columns, so there is no blank to separate it from the second.
  const std::string triangle = TriangleRecord("1", "22", "3333333333");
  ASSERT_TRUE(reb.ParseRecord(triangle.data(), triangle.size()));
  CString a, b, c;
  ASSERT_EQ(reb.GetTriangleEntity(a, b, c), 1);
  EXPECT_EQ(Utf8(a), "1");
  EXPECT_EQ(Utf8(b), "22");
  EXPECT_EQ(Utf8(c), "3333333333");
  geo_nee point{};
  EXPECT_EQ(reb.GetPointEntity(point, a), 0);

  // Parsing the next record on the same reader replaces the triangle.
  const std::string breakline = BreaklineRecord("P7", "P8");
  ASSERT_TRUE(reb.ParseRecord(breakline.data(), breakline.size()));
  ASSERT_EQ(reb.GetBreaklineEntity(a, b), 1);
  EXPECT_EQ(Utf8(a), "P7");
  EXPECT_EQ(Utf8(b), "P8");
}

TEST(REBFile, RecordsOfOtherTypesAreSkippedSoNoEntityIsReportedTwice)
{
  wendlo::test::ScratchFolder folder;
  // CR LF lines; a type-12 record, a record without a type and a one-byte record between them.
  const std::string bytes = PointRecord("1", "1000", "2000", "300") + "\r\n" + "12 header of the job\r\n" +
                            PointRecord("2", "3000", "2000", "300") + "\r\n" + "xx\r\n" + "7\r\n" +
                            PointRecord("3", "2000", "4000", "300") + "\r\n" + TriangleRecord("1", "2", "3") +
                            "\r\n" + BreaklineRecord("1", "3") + "\r\n";
  testsupport::LeaveFuzzSeed("wendlo-reb", "tin.reb", bytes);
  const auto path = folder.Write("tin.reb", bytes);
  CREBFile reb;
  ASSERT_TRUE(reb.Open(path.wstring().c_str()));
  std::vector<int> types;
  std::vector<std::string> names;
  rebfile_EntityType type{};
  // One call passes over as many foreign records as it takes to reach the next entity, so the nine
  // records give five turns of this loop.
  while (reb.LoadNextEntity(type) == 1) {
    types.push_back(type);
    geo_nee point{};
    CString name;
    if (reb.GetPointEntity(point, name))
      names.push_back(Utf8(name));
  }
  EXPECT_EQ(types, (std::vector<int>{rebfile_Point, rebfile_Point, rebfile_Point, rebfile_Triangle,
                                     rebfile_Breakline}));
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(REBFile, RecordsOfAnyLengthAndTheEndOfTheFile)
{
  wendlo::test::ScratchFolder folder;
  // A record far longer than any buffer of fixed size, a last record without a line feed, and
  // an empty record that ends the loading before the record behind it.
  const std::string bytes = PointRecord("LONG", "1000", "2000", "3000") + std::string(70000, 'z') + "\n" +
                            PointRecord("LAST", "4000", "5000", "6000");
  const auto path = folder.Write("long.reb", bytes);
  CREBFile reb;
  ASSERT_TRUE(reb.Open(path.wstring().c_str()));
  rebfile_EntityType type{};
  geo_nee point{};
  CString name;
  ASSERT_EQ(reb.LoadNextEntity(type), 1);
  ASSERT_EQ(reb.GetPointEntity(point, name), 1);
  EXPECT_EQ(Utf8(name), "LONG");
  EXPECT_DOUBLE_EQ(point.elev, 3.0);
  ASSERT_EQ(reb.LoadNextEntity(type), 1);
  ASSERT_EQ(reb.GetPointEntity(point, name), 1);
  EXPECT_EQ(Utf8(name), "LAST");
  EXPECT_DOUBLE_EQ(point.north, 5.0);
  EXPECT_EQ(reb.LoadNextEntity(type), 0);

  const auto stop = folder.Write("stop.reb", PointRecord("A", "1", "1", "1") + "\n\n" +
                                                 PointRecord("B", "1", "1", "1") + "\n");
  // The reader is opened again without a Close, and loading starts at the new file's first record.
  ASSERT_TRUE(reb.Open(stop.wstring().c_str()));
  EXPECT_EQ(reb.LoadNextEntity(type), 1);
  // The empty record between A and B ends the load, so B is not handed out.
  EXPECT_EQ(reb.LoadNextEntity(type), 0);
}

// Whether the load stopped short of the file's end, and which entities it handed out before.
TEST(REBFile, ALoadThatStopsBeforeTheEndSaysSoAndACutLastRecordIsNoEntity)
{
  wendlo::test::ScratchFolder folder;
  const std::string a = PointRecord("A", "1000", "2000", "3000"),
                    b = PointRecord("B", "4000", "5000", "6000");
  // An empty record ends the load in each of these files that has one, but it counts as early just
  // when a record follows it. A last record without a line end is taken if it is complete. Cut at
  // 25 characters, point B stops inside its northing (20-29); cut at 44, the triangle stops inside
  // its third name (40-49). Neither is handed out, unlike a short record given to ParseRecord,
  // whose lacking columns count as 0.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> points;
    bool early;
  } cases[] = {
      {"every record read, CR LF ended", a + "\r\n" + b + "\r\n", {"A", "B"}, false},
      {"a whole last record without a line end", a + "\n" + b, {"A", "B"}, false},
      {"a trailing empty record", a + "\n" + b + "\n\n", {"A", "B"}, false},
      {"an empty record with records after it", a + "\n\n" + b + "\n", {"A"}, true},
      {"every record read, lone CR ended", a + "\r" + b + "\r", {"A", "B"}, false},
      {"a trailing empty record, lone CR ended", a + "\r" + b + "\r\r", {"A", "B"}, false},
      {"an empty record with records after it, lone CR ended", a + "\r\r" + b + "\r", {"A"}, true},
      {"an empty record with records after it, CR LF ended", a + "\r\n\r\n" + b + "\r\n", {"A"}, true},
      {"a trailing empty record, CR LF ended", a + "\r\n" + b + "\r\n\r\n", {"A", "B"}, false},
      {"the file cut inside its last point", a + "\n" + b.substr(0, 25), {"A"}, true},
      {"the file cut inside its last triangle",
       a + "\n" + TriangleRecord("A", "B", "C").substr(0, 44),
       {"A"},
       true},
      {"a short record of another type at the end", a + "\n12 job", {"A"}, false},
      {"an empty file", "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = folder.Write("early.reb", c.bytes);
    CREBFile reb;
    ASSERT_TRUE(reb.Open(path.wstring().c_str()));
    int estimate = 0;
    // Called between Open and the first load; the estimate itself doesn't matter here.
    reb.StartLoad(estimate);
    std::vector<std::string> points;
    rebfile_EntityType type{};
    while (reb.LoadNextEntity(type) == 1) {
      geo_nee point{};
      CString name;
      if (reb.GetPointEntity(point, name))
        points.push_back(Utf8(name));
    }
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(reb.EndedEarly(), c.early);
  }
}

TEST(REBFile, EstimateIsTheFileSizeOverFifty)
{
  wendlo::test::ScratchFolder folder;
  // The division drops the remainder: 149 / 50 is 2 and 49 / 50 is 0. The files hold nothing but
  // blanks, so the estimate comes from the size and not from counted records.
  const std::vector<std::pair<std::size_t, int>> cases = {{500, 10}, {0, 0}, {49, 0}, {149, 2}};
  for (const auto& [size, estimate] : cases) {
    SCOPED_TRACE(size);
    const auto path = folder.Write("size.reb", std::string(size, ' '));
    CREBFile reb;
    ASSERT_TRUE(reb.Open(path.wstring().c_str()));
    int count = -1;
    EXPECT_EQ(reb.StartLoad(count), 1);
    EXPECT_EQ(count, estimate);
  }
}

TEST(REBFile, MissingFileAndClosedReader)
{
  wendlo::test::ScratchFolder folder;
  CREBFile reb;
  // After a failed Open the reader stays usable: loads and getters answer 0, and Close may be
  // called more than once.
  EXPECT_FALSE(reb.Open((folder.Path() / "none.reb").wstring().c_str()));
  rebfile_EntityType type{};
  EXPECT_EQ(reb.LoadNextEntity(type), 0);
  geo_nee point{};
  CString name;
  EXPECT_EQ(reb.GetPointEntity(point, name), 0);
  reb.Close();
  reb.Close();
}

// A UTF-8 byte-order mark (an editor's "save as UTF-8") is no part of the first record.
TEST(REBFile, AByteOrderMarkIsNoPartOfTheFirstRecord)
{
  wendlo::test::ScratchFolder folder;
  // If the three bytes of the mark counted as columns, the type "45" would stand in columns 3-4
  // and the first point would be lost. The easting checked below shows that the columns count from
  // behind the mark.
  const auto path = folder.Write("mark.reb", "\xEF\xBB\xBF" + PointRecord("A", "1000", "2000", "3000") +
                                                 "\r\n" + PointRecord("B", "4000", "5000", "6000") + "\r\n");
  CREBFile reb;
  ASSERT_TRUE(reb.Open(path.wstring().c_str()));
  std::vector<std::string> points;
  rebfile_EntityType type{};
  while (reb.LoadNextEntity(type) == 1) {
    geo_nee point{};
    CString name;
    ASSERT_EQ(reb.GetPointEntity(point, name), 1);
    points.push_back(Utf8(name));
    if (points.size() == 1) {
      EXPECT_DOUBLE_EQ(point.east, 1.0);
    }
  }
  EXPECT_EQ(points, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(reb.EndedEarly());
}
