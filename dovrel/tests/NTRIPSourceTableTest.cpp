/*
 * Checks the NTRIP source-table parser and the sorting of a caster's first answer, on literal text
 * with no network. Most table tests go through one helper, which also leaves each block as a fuzz
 * seed and hands back a fresh list. The list-limit test calls the parser directly, because it
 * needs the return value and a list that already holds entries.
 */
#include "dovrel/comms/NTRIPSourceTable.h"

#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<CGPSNTRIPMountPoint> Parse(const std::string& block)
{
  // Static, so the count runs on across tests and each block of a run gets its own seed name:
  // block0, block1 and so on.
  static int seeds = 0;
  testsupport::LeaveFuzzSeed("ntrip-table", "block" + std::to_string(seeds++), block);
  std::vector<CGPSNTRIPMountPoint> mountPoints;
  ParseNTRIPSourceTableBlock(block, mountPoints);
  return mountPoints;
}

TEST(NTRIPSourceTable, ARecordGivesItsMountPoint)
{
  const auto found =
      Parse("SOURCETABLE 200 OK\r\nSTR;MP1;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;"
            "none;B;N;5000;\r\nENDSOURCETABLE\r\n");
  // ASSERT ends the test here on a wrong count, before found[0] could read past an empty list.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(found[0].Name, "MP1");
  EXPECT_EQ(found[0].Format, 3);
  EXPECT_EQ(found[0].NMEARequired, 1);
  EXPECT_EQ(found[0].NetworkSolution, 0);
  EXPECT_EQ(found[0].Reserved1, 1);
  EXPECT_EQ(found[0].Reserved2, 1);
}

TEST(NTRIPSourceTable, AFullListTakesNoMoreRecords)
{
  const std::string record =
      "STR;MP%;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;5000;\r\n";
  std::string block;
  // Index 6 of the record is the "%", so the three copies are named MP1, MP2 and MP3.
  for (char n : {'1', '2', '3'})
    block += record.substr(0, 6) + n + record.substr(7);
  const struct {
    size_t already;
    size_t limit;
    bool taken;
    // Entries already in the list count against the limit: with 1 held and a limit of 2, one of
    // the three records is added and the result is false. Exactly filling the list, 3 of 3, is
    // still a success.
    size_t after;
  } cases[] = {{0, 3, true, 3}, {0, 2, false, 2}, {1, 2, false, 2}, {2, 2, false, 2}, {0, 0, false, 0}};
  for (const auto& c : cases) {
    std::vector<CGPSNTRIPMountPoint> mountPoints(c.already);
    EXPECT_EQ(ParseNTRIPSourceTableBlock(block, mountPoints, c.limit), c.taken)
        << c.already << " " << c.limit;
    EXPECT_EQ(mountPoints.size(), c.after) << c.already << " " << c.limit;
  }
}

// A record's name and format field, and the format code they give.
struct FormatCase {
  const char* name;
  const char* format;
  int code;
};

TEST(NTRIPSourceTable, FormatCodesFromTheFormatFieldThenTheName)
{
  // The format field decides when it names a known format; with "RAW" or an empty field the mount
  // point's name does, and 3 is the code when neither helps, as for "B".
  const FormatCase cases[] = {
      {"A", "CMR+", 2},      {"A", "CMR", 0},        {"A", "RTCM 2.3", 1},     {"A", "RTCM2", 1},
      {"A", "RTCM 3.1", 3},  {"A", "RTCM3", 3},      {"A", "RTCM 3.2 MSM", 3}, {"A", "MSM4", 3},
      {"VRS_CMR", "RAW", 0}, {"VRS_CMR+", "RAW", 2}, {"B", "RAW", 3},          {"RTCM2_X", "", 1},
  };
  for (const FormatCase& c : cases) {
    const std::string record = std::string("STR;") + c.name + ";id;" + c.format + ";1;2;3;4;5;6;7;0;1;\r\n";
    const auto found = Parse(record);
    ASSERT_EQ(found.size(), 1u) << record;
    EXPECT_EQ(found[0].Format, c.code) << record;
    EXPECT_EQ(found[0].NMEARequired, 0);
    EXPECT_EQ(found[0].NetworkSolution, 1);
  }
}

TEST(NTRIPSourceTable, ACutRecordSkipsTheRestOfTheBlock)
{
  const std::string whole = "STR;MP1;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;1;\r\n";
  // Even the longest of these stops before the field that precedes the NMEA flag is closed by its
  // ";".
  const char* cut[] = {"STR;MP2", "STR;MP2;Town", "STR;MP2;Town;RTCM 3", "STR;MP2;Town;RTCM 3;1;2;3;4;5;6"};
  for (const char* tail : cut) {
    const auto found = Parse(whole + tail);
    ASSERT_EQ(found.size(), 1u) << tail;
    EXPECT_STREQ(found[0].Name, "MP1");
    EXPECT_EQ(found[0].NetworkSolution, 1);
  }
  // The last field may end the block without its ";".
  EXPECT_EQ(Parse("STR;MP3;id;RTCM 3;1;2;3;4;5;6;7;1").size(), 1u);
  // Here the NMEA flag itself is empty and the network flag is absent, yet the record counts.
  EXPECT_EQ(Parse("STR;MP3;id;RTCM 3;1;2;3;4;5;6;7;").size(), 1u);
}

TEST(NTRIPSourceTable, ANameLongerThanItsFieldIsSkipped)
{
  // kNameSize characters leave no room for the terminating null; one fewer, as in the second
  // record, just fits.
  const std::string longName(CGPSNTRIPMountPoint::kNameSize, 'N');
  const auto found = Parse("STR;" + longName + ";id;RTCM 3;1;2;3;4;5;6;7;0;0;\r\nSTR;" + longName.substr(1) +
                           ";id;CMR;1;2;3;4;5;6;7;0;0;\r\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::string(found[0].Name), longName.substr(1));
  EXPECT_EQ(found[0].Format, 0);
}

TEST(NTRIPSourceTable, CasterAnswers)
{
  for (const char* answer : {"ICY 200 OK\r\n", "SOURCETABLE 200 OK\r\n", "HTTP/1.0 401 Unauthorized\r\n"})
    testsupport::LeaveFuzzSeed("ntrip-answer", std::to_string(std::hash<std::string>()(answer)), answer);
  EXPECT_EQ(ClassifyCasterAnswer("ICY 200 OK\r\n"), NTRIPAnswer::Approved);
  EXPECT_EQ(ClassifyCasterAnswer("SOURCETABLE 200 OK\r\nServer: x\r\n"), NTRIPAnswer::SourceTable);
  EXPECT_EQ(ClassifyCasterAnswer("HTTP/1.0 401 Unauthorized\r\n"), NTRIPAnswer::Other);
  EXPECT_EQ(ClassifyCasterAnswer(""), NTRIPAnswer::Other);
}

} // namespace
