// Reading job-history XML files: every table type into the expected context and raw records,
// the conversions, the failure roads (-8, -13, -18) and hostile files that must end with the
// reader's results and leave nothing behind.
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IETSRawData.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "orbisk/tests/FuzzSeedNames.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using Text = qelv_text::CQelvStringT<wchar_t>;
namespace fs = std::filesystem;

namespace {
// One table of a job-history file.
std::string Table(const std::string& type, const std::string& content,
                  const std::string& date = "03/04/2009 10:00:00")
{
  // Date, type and content are all required, and the failure cases write their tables by hand to
  // leave one out. The time of the resection station is compared with the default date, so
  // changing it breaks that check.
  return "<Table>\n<Date>" + date + "</Date>\n<Type>" + type + "</Type>\n<Content>\n" + content +
         "</Content>\n</Table>\n";
}

std::string File(const std::string& tables)
{
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QuorveyJobHistory>\n" + tables +
         "</QuorveyJobHistory>\n";
}

// This table makes no raw record by itself. The surveys and resections that follow it take their
// station from here, and the surveys their codes too, so it has to stand before them in the file.
const std::string kPoint =
    Table("PointAdded", "<Station>Name=\"P7\" X=\"100.5\" Y=\"200.25\" Z=\"10\"</Station>\n"
                        "<Codes>\n<Code>\n<Params>Name=\"TREE\" String=\"12\" Ctrl1=\"S\"</Params>\n"
                        "<Attrib>\n<Params>Name=\"height\" Value=\"3.5\"</Params>\n</Attrib>\n"
                        "</Code>\n</Codes>\n");

class JobHistoryXMLTest : public ::testing::Test {
protected:
  // The stop request is static, so one left set by another test would end the reading of tables
  // here.
  void SetUp() override { CIEData::m_bStopProcess = false; }
  void TearDown() override
  {
    for (const fs::path& path : m_files)
      fs::remove(path);
  }
  // The number of files written so far goes into the name, so two files of one test never share a
  // path; the push_back must therefore follow each write. Binary mode keeps the bytes as given,
  // which the UTF-16 case with its odd length depends on.
  Text Write(const std::string& bytes)
  {
    const fs::path path = fs::temp_directory_path() / ("orbisk-jh-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(m_files.size()) + ".xml");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    orbisk_test::LeaveSeed("orbisk-xmlreader", bytes);
    m_files.push_back(path);
    return Text(path.wstring().c_str());
  }
  std::vector<fs::path> m_files;
};

// Adds up the five kinds of records and leaves out the table list, because the tables read before
// a failure stay while the records do not.
int Count(const CIEJobHistory& history)
{
  return history.GetNumberOfJHElements() + history.GetNumberOfCommonJHRecords() +
         history.GetNumberOfUnitsJHRecords() + history.GetNumberOfBackSightJHRecords() +
         history.GetNumberOfOccupationJHRecords();
}

// Gives null both for a record of another type and for an index past the end, so callers assert
// the pointer before using it. A negative index throws.
template <class T> const T* Element(const CIEJobHistory& history, int index)
{
  return dynamic_cast<const T*>(history.GetJHElementAt(index));
}
} // namespace

TEST_F(JobHistoryXMLTest, EveryTableTypeLoadsIntoItsRecords)
{
  // The dates in the file are UTC, while the CTime expected further down is built from local
  // parts. Only in this zone do the two name the same moment without a shift.
  testsupport::ZoneGuard utc("UTC");
  // The order of the tables is part of the test: each raw record gets the common, units, backsight
  // and occupation records that are current when its table is read.
  const std::string tables =
      Table("InstrumentParams",
            "<Params>T=\"5\" P=\"700\" InstrHeight=\"1.25\"</Params>\n") + // before any JobInfo
      Table("JobInfo", "<Job>Name=\"Site\" Product=\"Field\" Version=\"2.1\" Author=\"Ann\"</Job>\n") +
      Table("JobInfo", "<Job>Name=\"Site\" Product=\"Field\" Version=\"2.1\" Author=\"Ann\"</Job>\n") +
      Table("JobUnits", "<Units>Distance=\"US Feet\" Angles=\"Degrees\" Pressure=\"hPa\" "
                        "Temperature=\"Kelvin\"</Units>\n") +
      Table("InstrumentParams", "<Params>T=\"21.5\" P=\"1013\" InstrHeight=\"1.6\"</Params>\n") +
      Table("BackSightChanged", "<Station>Name=\"BS1\" X=\"1\" Y=\"2\" Z=\"3\"</Station>\n"
                                "<Params>BSAngleCalc=\"90.3000\" BSAngleMeas=\"90.3010\"</Params>\n") +
      Table("OccupationChanged", "<Station>Name=\"STN\" X=\"10\" Y=\"20\" Z=\"30\"</Station>\n") + kPoint +
      Table("ResectionAdded",
            "<Elem>Name=\"R1\" X=\"1\" Y=\"2\" Z=\"3\" HA=\"45.3000\" VA=\"90.0000\" SD=\"12.5\" "
            "RHA=\"0.0010\" "
            "RVA=\"0\" RSD=\"0.002\" RodHt=\"1.5\" Use=\"HV--\"</Elem>\n"
            "<Elem>Name=\"R2\" Use=\"odd\"</Elem>\n"
            "<Params>Scale=\"Yes\" GG=\"0.9996\" SigN=\"0.01\" SigE=\"0.02\" SigU=\"0.03\" SigBS=\"0.0030\" "
            "DimType=\"3D\" BSAngle=\"180.1500\"</Params>\n") +
      Table("StakeoutAdded",
            "<StakeType>Point</StakeType>\n<StakePts>\n"
            "<Pt>PtAddInfo=\"Design\" Name=\"D1\" X=\"5\" Y=\"6\" Z=\"7\"</Pt>\n"
            "<Pt>PtAddInfo=\"Stk\" Name=\"S1\" X=\"5.01\" Y=\"6.02\" Z=\"7\"</Pt>\n"
            "<Pt>PtAddInfo=\"End\" Name=\"E1\" X=\"8\" Y=\"9\" Z=\"7\"</Pt>\n</StakePts>\n"
            "<Ptl>X=\"1\" Y=\"1\" Z=\"1\"</Ptl>\n"
            "<Params>Shot=\"e_HVD\" X=\"10.3000\" Y=\"25\" Z=\"1.5\" RodHt=\"2\"</Params>\n") +
      Table("StakeoutAdded",
            "<StakeType>Line</StakeType>\n<Params>Shot=\"e_NEU\"</Params>\n") + // no StakePts
      Table("RawTSAdded",
            "<Type>ERawMeasShotTsSideShot</Type>\n<Type>ERawMeasShotTsPtlOffset</Type>\n"
            "<Type>ERawMeasShotUnknown</Type>\n"
            "<Data>Shot=\"e_HVS\" X=\"120.1530\" Y=\"88.3000\" Z=\"45.25\" RodHt=\"1.8\"</Data>\n") +
      Table("SomethingElse", "<X>kept</X>\n");
  // Declared before the history so that it outlives it, since the history uses the dictionary
  // without owning it.
  CIEDataDictionary dictionary;
  CIEJobHistory history(&dictionary);
  ASSERT_EQ(history.ParseAndLoadJHData(Write(File(tables))), IER_OK);
  // All 13 tables are kept, even the last one, whose type is unknown and which makes no record.
  ASSERT_EQ(history.GetJHTables().GetSize(), 13);
  EXPECT_EQ(history.GetJHTables()[12].m_sType, Text(L"SomethingElse"));

  // A common record made for the early instrument parameters, then one for the two identical
  // JobInfo tables, which the later parameters fill.
  ASSERT_EQ(history.GetNumberOfCommonJHRecords(), 2);
  EXPECT_EQ(history.GetCommonJHRecordAt(0)->GetTemperature(), 5.0);
  const CIECommonJobHistoryRecord* common = history.GetCommonJHRecordAt(1);
  // The names differ between file and record: Author fills the surveyor name, and Product fills
  // the application name.
  EXPECT_EQ(common->GetSurveyorName(), Text(L"Ann"));
  EXPECT_EQ(common->GetApplicationName(), Text(L"Field"));
  EXPECT_EQ(common->GetTemperature(), 21.5);
  EXPECT_EQ(common->GetPressure(), 1013.0);
  EXPECT_EQ(common->GetInstrHeight(), 1.6);

  ASSERT_EQ(history.GetNumberOfUnitsJHRecords(), 1);
  EXPECT_EQ(history.GetUnitsJHRecordAt(0)->GetDistanceUnits(), DIST_US_FEET);
  // Degrees in the file stands for degrees, minutes and seconds, and Kelvin ends up as Celsius.
  EXPECT_EQ(history.GetUnitsJHRecordAt(0)->GetAngleUnits(), ANGLE_DDDMMSS);
  EXPECT_EQ(history.GetUnitsJHRecordAt(0)->GetPressureUnits(), PRESSURE_HPA);
  EXPECT_EQ(history.GetUnitsJHRecordAt(0)->GetTemperatureUnits(), TEMPERATURE_CELSIUS);

  ASSERT_EQ(history.GetNumberOfBackSightJHRecords(), 1);
  const CIEBackSightJobHistoryRecord* backsight = history.GetBackSightJHRecordAt(0);
  // Angles are written with minutes and seconds after the point: 90.3000 is 90 degrees 30 minutes,
  // so 90.5. In 90.3010 there are 10 seconds more, which adds 10 / 3600; that sum is compared with
  // a tolerance because of rounding.
  EXPECT_DOUBLE_EQ(backsight->GetBSAngleCalc(), 90.5);
  EXPECT_NEAR(backsight->GetBSAngleMeas(), 90.5 + 10.0 / 3600.0, 1e-12);
  EXPECT_EQ(backsight->GetBSStation().GetName(), Text(L"BS1"));
  // Converting the station to a position limits the comparison to its three coordinates.
  EXPECT_EQ(CIEPosition3D(backsight->GetBSStation()), CIEPosition3D(1, 2, 3));

  // The occupation of its own table, then the point table's station read by the resection.
  ASSERT_EQ(history.GetNumberOfOccupationJHRecords(), 2);
  EXPECT_EQ(history.GetOccupationJHRecordAt(0)->GetName(), Text(L"STN"));
  EXPECT_EQ(history.GetOccupationJHRecordAt(1)->GetName(), Text(L"P7"));

  // A resection station, one stakeout (the line stakeout has no staked points), two surveyed
  // points (the unknown measurement type is skipped).
  ASSERT_EQ(history.GetNumberOfJHElements(), 4);
  const auto* station = Element<CIETSRawStn>(history, 0);
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(station->GetJHDataType(), eJHResectionStation);
  EXPECT_EQ(station->GetTime().GetTime(), CTime(2009, 3, 4, 10, 0, 0).GetTime());
  // Each Elem entry becomes a resection of its own with a single shot, hence two resections and
  // shot index 0 in both.
  ASSERT_EQ(station->GetNumberOfTSRawResections(), 2);
  const CIETSRawResShot* shot = station->GetTSRawResectionAt(0)->GetTSResShotAt(0);
  EXPECT_EQ(shot->GetName(), Text(L"R1"));
  EXPECT_EQ(*shot->GetCoords(), CIEPosition3D(1, 2, 3));
  EXPECT_DOUBLE_EQ(shot->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 45.5);
  EXPECT_EQ(shot->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 12.5);
  // The residual angles use the same notation as the angles, so 0.0010 is 10 seconds. The distance
  // residual is a plain number and stays 0.002.
  EXPECT_NEAR(shot->GetTSRawDataResidials()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 10.0 / 3600.0, 1e-12);
  EXPECT_EQ(shot->GetTSRawDataResidials()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 0.002);
  EXPECT_EQ(shot->GetTargetHeight(), 1.5);
  // The letters in Use name the values that count, so HV-- selects the two angles. A text outside
  // the known ones selects nothing, as the second element shows.
  EXPECT_EQ(shot->GetUsedData(), CIETSRawResShot::USED_HV);
  EXPECT_EQ(station->GetTSRawResectionAt(1)->GetTSResShotAt(0)->GetUsedData(), CIETSRawResShot::USED_NONE);
  const CIEAdditionalResectionData* additional = station->GetAdditionalResectionData();
  // The scale number comes from GG and not from the Scale entry, which holds a word.
  EXPECT_EQ(additional->Scale, 0.9996);
  EXPECT_EQ(additional->DimType, 2);
  // 180.1500 is 180 degrees 15 minutes, and 15 / 60 gives the .25.
  EXPECT_DOUBLE_EQ(additional->BSAngle, 180.25);
  EXPECT_EQ(additional->Sigma, CIEPosition3D(0.01, 0.02, 0.03));
  // Equal pointers are wanted here: a loaded raw record shares the history's context records. The
  // occupation is the second one, because reading the resection made P7 the current station.
  EXPECT_EQ(station->GetCommonJHRecord(), common);
  EXPECT_EQ(station->GetJHBackSight(), backsight);
  EXPECT_EQ(station->GetJHOccupation(), history.GetOccupationJHRecordAt(1));

  const auto* stakeout = Element<CIETSRawStakeout>(history, 1);
  ASSERT_NE(stakeout, nullptr);
  EXPECT_EQ(stakeout->GetJHDataType(), eJHStakeoutPoint);
  // PtAddInfo decides which station a point fills, whatever its place in the list. The Ptl entry
  // carries coordinates without a name, so the line station has a position and an empty name.
  EXPECT_EQ(stakeout->GetStation(CIETSRawStakeout::STATION_DESIGN).GetName(), Text(L"D1"));
  EXPECT_EQ(stakeout->GetStation(CIETSRawStakeout::STATION_STAKED).GetName(), Text(L"S1"));
  EXPECT_EQ(stakeout->GetStation(CIETSRawStakeout::STATION_END).GetName(), Text(L"E1"));
  EXPECT_TRUE(stakeout->GetStation(CIETSRawStakeout::STATION_LINE).GetName().IsEmpty());
  EXPECT_EQ(CIEPosition3D(stakeout->GetStation(CIETSRawStakeout::STATION_LINE)), CIEPosition3D(1, 1, 1));
  EXPECT_EQ(stakeout->GetTSRawData()->GetContentsType(), CIETSRawData::e_HVD);
  // 10.3000 is 10 degrees 30 minutes, so 10.5.
  EXPECT_DOUBLE_EQ(stakeout->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 10.5);
  EXPECT_EQ(stakeout->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_1), 25.0);
  EXPECT_EQ(stakeout->GetTargetHeight(), 2.0);

  // One survey table makes a point for each measurement type it knows, in the order of the
  // entries. Both points get the same shot, the same station name and the same codes, so one loop
  // body can check them with only the type differing.
  const int measTypes[] = {CIETSRawFS::MEAS_PLAIN, CIETSRawFS::MEAS_PTL_OFFSET};
  for (int i = 0; i < 2; ++i) {
    const auto* point = Element<CIETSRawFS>(history, 2 + i);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetName(), Text(L"P7"));
    EXPECT_EQ(point->GetMeasType(), measTypes[i]);
    EXPECT_EQ(point->GetJHDataType(), eJHSurveyedPoint);
    EXPECT_EQ(point->GetTSRawData()->GetContentsType(),
              CIETSRawData::e_HVS); // the Data entry replaces the NEU
    // 88.3000 is 88 degrees 30 minutes, so 88.5.
    EXPECT_DOUBLE_EQ(point->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_1), 88.5);
    EXPECT_EQ(point->GetTargetHeight(), 1.8);
    ASSERT_EQ(point->GetNumberOfCodes(), 1);
    const CIECodeValues* code = point->GetCode(0);
    // The expected text is looked up in the same dictionary that the history was given, so the
    // check ties the point's code to the entry for TREE.
    EXPECT_EQ(code->GetDescription(), dictionary.FindCodeDiscription(Text(L"TREE")));
    EXPECT_EQ(code->GetCodeStringAt(0), Text(L"12"));
    EXPECT_EQ(code->GetControlCode(CIECodeValues::CONTROL_CODE_1), Text(L"S"));
    EXPECT_EQ(code->GetAttrByName(Text(L"height")), Text(L"3.5"));
    EXPECT_EQ(point->GetJHUnits(), history.GetUnitsJHRecordAt(0));
  }
  // The dictionary started empty, and two points use the code TREE, yet it ends with one entry.
  EXPECT_EQ(dictionary.GetSize(), 1);
}

TEST_F(JobHistoryXMLTest, ConversionsFollowTheirTables)
{
  // The conversions need neither a file nor a dictionary, so one constant history serves all rows.
  const CIEJobHistory history(nullptr);
  const struct {
    const wchar_t* text;
    int distance, angle, pressure, temperature, shot, meas;
  } cases[] = {
      {L"Meters", 0, 3, 0, 1, -1, -1},
      {L"US Feet", 1, 3, 0, 1, -1, -1},
      {L"IFeet and Inches", 4, 3, 0, 1, -1, -1},
      {L"Radians", 0, 0, 0, 1, -1, -1},
      {L"Mils", 0, 2, 0, 1, -1, -1},
      {L"Degrees", 0, 4, 0, 1, -1, -1},
      {L"inHg", 0, 3, 2, 1, -1, -1},
      {L"Fahrenheit", 0, 3, 0, 0, -1, -1},
      {L"e_BRGAZ", 0, 3, 0, 1, 5, -1},
      {L"ERawMeasShotTsPlaneAndCornerOffset", 0, 3, 0, 1, -1, 8},
      {L"ERawMeasShotTsForeSight", 0, 3, 0, 1, -1, 0},
      {L"meters", 0, 3, 0, 1, -1, -1},
  };
  // Every text goes through all six conversions, so a row also checks what the other five give for
  // a text they do not know: 0, 3, 0 and 1 for the units, -1 for the shot and measurement types.
  // The foresight row expects 0, which is why an unknown measurement type has to be -1.
  for (const auto& c : cases) {
    const Text text(c.text);
    EXPECT_EQ(history.DistanceUnitsFromStringToEnum(text), c.distance) << text.GetString();
    EXPECT_EQ(history.AngleUnitsFromStringToEnum(text), c.angle) << text.GetString();
    EXPECT_EQ(history.PressureUnitsFromStringToEnum(text), c.pressure) << text.GetString();
    EXPECT_EQ(history.TemperatureUnitsFromStringToEnum(text), c.temperature) << text.GetString();
    EXPECT_EQ(history.ConvertShotType(text), c.shot) << text.GetString();
    EXPECT_EQ(history.ConvertMeasType(text), c.meas) << text.GetString();
  }
}

TEST_F(JobHistoryXMLTest, DatesAreUTCStoredAsLocalTime)
{
  const CIEJobHistory history(nullptr);
  const std::time_t utc = 1236160800; // 2009-03-04 10:00:00 UTC
  // The stored time counts seconds from a fixed moment in UTC, so the zone may change how it is
  // shown but not its value. A conversion that applied the offset twice or not at all would pass
  // in UTC and fail in the other two zones.
  for (const char* zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
    testsupport::ZoneGuard scope(zone);
    EXPECT_EQ(history.GetLocalTimeFromString(Text(L"03/04/2009 10:00:00")).GetTime(), utc) << zone;
  }
  // Text that is no date, a month 13 with a day 45, and an empty string all give 0 and raise no
  // error, so a caller cannot tell these cases apart by the value.
  EXPECT_EQ(history.GetLocalTimeFromString(Text(L"yesterday")).GetTime(), 0);
  EXPECT_EQ(history.GetLocalTimeFromString(Text(L"13/45/2009 10:00")).GetTime(), 0);
  EXPECT_EQ(history.GetLocalTimeFromString(Text()).GetTime(), 0);
}

TEST_F(JobHistoryXMLTest, DatesAroundAChangeOfSummerTimeKeepTheirMoment)
{
  // An hour east of UTC in winter and two in summer; summer time ends at 01:00 UTC on 25 October
  // 2026, when the local hour from 02:00 comes twice, and starts at 01:00 UTC on 29 March.
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  const CIEJobHistory history(nullptr);
  struct Case {
    const wchar_t* text;
    std::time_t utc;
  };
  // The first two rows are 3600 seconds apart but show the same local clock time, so a road
  // through local date parts has to keep track of summer time to tell them apart. The next two are
  // one second apart while the local clock jumps a whole hour. The last two lie far from any
  // change and check the plain offsets of one and two hours.
  const Case cases[] = {
      {L"10/25/2026 00:30:00", 1792888200}, // 02:30 local, summer time
      {L"10/25/2026 01:30:00", 1792891800}, // 02:30 local again, winter time
      {L"03/29/2026 00:59:59", 1774745999}, // 01:59:59 local, the last second of winter time
      {L"03/29/2026 01:00:00", 1774746000}, // 03:00 local, the first of summer time
      {L"01/15/2026 10:00:00", 1768471200}, {L"07/15/2026 10:00:00", 1784109600},
  };
  for (const Case& c : cases)
    EXPECT_EQ(history.GetLocalTimeFromString(Text(c.text)).GetTime(), c.utc) << CStringA(c.text).GetString();
}

namespace {
// A history whose parser cannot be made although the file opened.
struct ParserlessHistory : CIEJobHistory {
  ParserlessHistory() : CIEJobHistory(nullptr) {}
  // Success with a null parser is a case of its own: the result alone does not promise a parser,
  // so the loading code has to look at the pointer too. It then ends with IER_NO_DATA.
  EIEResult OpenParser(const Text&, CIEXMLParser*& parser) const override
  {
    parser = nullptr;
    return IER_OK;
  }
};
} // namespace

TEST_F(JobHistoryXMLTest, FailureRoads)
{
  // The tables column counts the complete tables that stay in the list, also after a failure. In
  // the fourth row a full JobInfo table precedes one without a date, so 1 is left. The rows that
  // lack a type or a content, or have an empty date, fail on their first table and leave 0.
  const struct {
    std::string file;
    EIEResult expected;
    int tables;
  } cases[] = {
      {"not xml at all\n", IER_INCORRECT_FORMAT, 0},
      {"<?xml version=\"1.0\"?>\n<Other/>\n", IER_INCORRECT_FORMAT, 0},
      {File(""), IER_OK, 0},
      {File(Table("JobInfo", "<J>Name=\"a\"</J>\n") + "<Table>\n<Type>JobUnits</Type>\n"),
       IER_INCORRECT_FORMAT, 1},
      {File("<Table>\n<Date>1</Date>\n<Content>\n</Content>\n</Table>\n"), IER_INCORRECT_FORMAT, 0},
      {File("<Table>\n<Date>1</Date>\n<Type>JobInfo</Type>\n</Table>\n"), IER_INCORRECT_FORMAT, 0},
      {File("<Table>\n<Date></Date>\n<Type>JobInfo</Type>\n<Content>\n</Content>\n</Table>\n"),
       IER_INCORRECT_FORMAT, 0},
      // A survey before any point table: the result stays -8 and every record goes again.
      {File(Table("JobInfo", "<J>Name=\"a\"</J>\n") +
            Table("OccupationChanged", "<Station>Name=\"S\"</Station>\n") +
            Table("RawTSAdded", "<Type>ERawMeasShotTsSideShot</Type>\n")),
       IER_INCORRECT_FORMAT, 3},
      // A resection before any point table, then a survey after one: the last result counts.
      {File(Table("ResectionAdded", "<Elem>Name=\"R\"</Elem>\n") + kPoint +
            Table("RawTSAdded", "<Type>ERawMeasShotTsSideShot</Type>\n")),
       IER_OK, 3},
      // An unclosed content and a missing end of the history still load.
      {"<?xml "
       "version=\"1.0\"?>\n<QuorveyJobHistory>\n<Table>\n<Date>1</Date>\n<Type>JobInfo</Type>\n<Content>\n"
       "<J>Name=\"open\"</J>\n",
       IER_OK, 1},
  };
  for (const auto& c : cases) {
    // A fresh history for each row, so that the counts below belong to this file alone.
    CIEJobHistory history(nullptr);
    EXPECT_EQ(history.ParseAndLoadJHData(Write(c.file)), c.expected) << c.file;
    EXPECT_EQ(history.GetJHTables().GetSize(), c.tables) << c.file;
    // Records may remain after a good load, so only negative results are held to this. In the
    // survey row the tables stay at 3 while the records made from the first two are deleted again.
    if (c.expected < 0) {
      EXPECT_EQ(Count(history), 0) << c.file;
    }
  }
  CIEJobHistory missing(nullptr);
  // A file that cannot be opened has its own result, distinct from the one for a file that opens
  // but does not hold a job history.
  EXPECT_EQ(missing.ParseAndLoadJHData(Text(L"/nonexistent/history.xml")), IER_JOB_HISTORY_OPEN_FAILED);
  ParserlessHistory parserless;
  EXPECT_EQ(parserless.ParseAndLoadJHData(Write(File(""))), IER_NO_DATA);
}

TEST_F(JobHistoryXMLTest, ASecondLoadReadsOnlyItsOwnTables)
{
  CIEJobHistory history(nullptr);
  const Text path = Write(File(Table("JobInfo", "<J>Name=\"a\" Author=\"x\"</J>\n") +
                               Table("JobInfo", "<J>Name=\"a\" Author=\"y\"</J>\n")));
  ASSERT_EQ(history.ParseAndLoadJHData(path), IER_OK);
  EXPECT_EQ(history.GetNumberOfCommonJHRecords(), 2); // a different author makes a second one
  // Each load starts the table list afresh but adds to the records already there: 2 tables again,
  // but 2 + 2 = 4 common records.
  ASSERT_EQ(history.ParseAndLoadJHData(path), IER_OK);
  EXPECT_EQ(history.GetJHTables().GetSize(), 2);
  // Each table differs from the current record again: x after y, then y after x.
  EXPECT_EQ(history.GetNumberOfCommonJHRecords(), 4);
  EXPECT_EQ(history.GetCommonJHRecordAt(2)->GetSurveyorName(), Text(L"x"));
}

TEST_F(JobHistoryXMLTest, AStopEndsTheTablePassAndLoadsWhatWasRead)
{
  // The request is there before the load begins, so not even the first table is read. The same
  // kind of file loads with IER_OK when nothing stops it, so the result below comes from the stop.
  CIEData::m_bStopProcess = true;
  CIEJobHistory history(nullptr);
  EXPECT_EQ(history.ParseAndLoadJHData(Write(File(Table("JobInfo", "<J>Name=\"a\"</J>\n")))),
            IER_INCORRECT_FORMAT);
  CIEData::m_bStopProcess = false;
  EXPECT_EQ(Count(history), 0);
}

TEST_F(JobHistoryXMLTest, HostileFilesEndWithTheReadersResultsAndLeaveNothing)
{
  // The name alone is 100,000 characters without a line break, which no line buffer of fixed size
  // would hold.
  std::string endless = File(Table("JobInfo", "<J>Name=\"" + std::string(100000, 'n') + "\"</J>\n"));
  // All 2000 surveys lack a point table before them, so the load goes through many failing tables
  // and still has to end with the ordinary result.
  std::string manyTables;
  for (int i = 0; i < 2000; ++i)
    manyTables += Table("RawTSAdded", "<Type>ERawMeasShotTsSideShot</Type>\n");
  // The first row is cut right after the month and its slash, so the date never closes. The last
  // row gives its length of 15 explicitly, because the text contains zero bytes and would
  // otherwise end at the first of them. Its final line break lacks its second byte, which makes
  // the length odd.
  const struct {
    std::string file;
    EIEResult expected;
  } cases[] = {
      {File(kPoint).substr(0, File(kPoint).find("03/04") + 3), IER_INCORRECT_FORMAT}, // truncated in a date
      {File(kPoint).substr(0, 150), IER_OK}, // truncated inside the content: what was read loads
      {"<?xml version=\"1.0\"?>\n<QuorveyJobHistory>" + std::string(2 << 20, 'x'),
       IER_OK},          // megabytes without ">"
      {endless, IER_OK}, // a 100,000-character line
      {File("<!--\n<Table>\n<Date>x</Date>\n" + Table("JobInfo", "<J/>\n")), IER_OK}, // an unclosed comment
      {File(manyTables), IER_INCORRECT_FORMAT}, // surveys without a point table
      {std::string("\xFF\xFE<\0?\0x\0m\0l\0>\0\n", 15), IER_INCORRECT_FORMAT}, // UTF-16, odd byte count
  };
  for (const auto& c : cases) {
    CIEJobHistory history(nullptr);
    // Only the first 60 characters go into the message, since one row holds 2 << 20 = 2097152
    // filler characters.
    EXPECT_EQ(history.ParseAndLoadJHData(Write(c.file)), c.expected) << c.file.substr(0, 60);
    // The rows with IER_OK may keep what was read before the damage, so the count is checked for
    // failures only.
    if (c.expected < 0) {
      EXPECT_EQ(Count(history), 0);
    }
  }
}
