// One record's way through the generic export without a database: the screening by required and
// excluded flags and by area with its counts and reasons, the machine and record counts, the time
// base of TimeDelta, and the texts of every field.
#include "nimqext_plugins/holtrem/ExportRecords.h"

#include "HoltremTestSupport.h"
#include "nimqext_plugins/holtrem/ExportFieldList.h"
#include "pemrin/QuantityUnits.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace gen_exp;
using holtremtest::kT0;
using holtremtest::MetricUnits;

namespace {

// A record with a valid primary point: index 0 into a single coordinate of easting 10, northing 20
// and elevation 100. Tests change only what they are about.
Nimbrel::cQueryResult Record(std::int64_t time, std::uint32_t status = 0, std::uint32_t positioning = 0)
{
  Nimbrel::cQueryResult r;
  r.time = time;
  r.veskFlags = status;
  r.logFlags = positioning;
  r.coordinates = {{10.0, 20.0, 100.0}};
  r.primaryIndex = 0;
  return r;
}

// The list is given the excluded array and reads it again at each Rebuild, so the array is
// declared first and has to live as long as the list. With both words zero, 32 fields are offered:
// the fixed ones at 0 to 23 and the flags at 24 to 31.
struct OfferedFields {
  std::uint32_t excluded[2] = {0, 0};
  ExportFieldList list{kStatusFlagCandidates, kPositioningFlagCandidates, excluded};
  OfferedFields() { list.Rebuild(); }
};

// As standard strings, a whole row can be compared and printed by a single expectation.
std::vector<std::wstring> Texts(const std::vector<CString>& row)
{
  std::vector<std::wstring> texts;
  for (const CString& t : row)
    texts.emplace_back(t.GetString());
  return texts;
}

// A catalogue row of the test's own, as the lookup sees the site's rows.
struct Row {
  std::uint32_t id;
  const wchar_t* name;
  std::uint32_t GetId() const { return id; }
  const wchar_t* GetName() const { return name; }
};

} // namespace

// Each case screens one record against fresh statistics, so the counts and reasons are the effect
// of that record alone. Screening ends at the first stage that fails: a record that lacks 0x400
// and also carries the excluded 0x800 is put down as missing flags, and excludedFlags stays zero.
TEST(ExportScreening, RequiredThenExcludedThenAreaWithTheirReasons)
{
  // The record's northing of 20 lies within the square, so the easting alone decides: 10 is
  // inside, 60 is beyond the edge at 50.
  const nimq_ext::AreaPolygon square{{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}}};
  const std::vector<nimq_ext::AreaPolygon> areas = {square};
  struct Case {
    const char* what;
    std::uint32_t required[2], excluded[2];
    std::uint32_t status, positioning;
    double easting;
    bool areaTest;
    Screening result;
    // The expected reason bits, status word first. Only the bits at fault are noted: requiring
    // 0x1400 of a record that has 0x400 leaves 0x1000 as missing.
    std::uint32_t missing[2], carried[2];
    bool byArea;
  };
  // One case a line or two, its columns as the struct lists them.
  // clang-format off
  const Case cases[] = {
      {"no filter", {0, 0}, {0, 0}, 0, 0, 10, false, Screening::Exported, {0, 0}, {0, 0}, false},
      {"required present", {0x400, 0x80000}, {0, 0}, 0x1400, 0x80001, 10, false, Screening::Exported, {0, 0}, {0, 0},
       false},
      {"required status bit missing", {0x1400, 0}, {0, 0}, 0x400, 0, 10, false, Screening::MissingRequiredFlags,
       {0x1000, 0}, {0, 0}, false},
      {"required bits of both words missing", {0x400, 0x80000}, {0, 0}, 0, 0x1, 10, false,
       Screening::MissingRequiredFlags, {0x400, 0x80000}, {0, 0}, false},
      {"excluded positioning bit carried", {0, 0}, {0, 0x8000}, 0x8000, 0x8001, 10, false,
       Screening::HasExcludedFlags, {0, 0}, {0, 0x8000}, false},
      // Bit 0x8000 of the status word is no bit of the positioning word.
      {"excluded bit in the other word only", {0, 0}, {0x8000, 0}, 0, 0x8000, 10, false, Screening::Exported,
       {0, 0}, {0, 0}, false},
      {"missing and excluded: counted as missing only", {0x400, 0}, {0x800, 0}, 0x800, 0, 10, false,
       Screening::MissingRequiredFlags, {0x400, 0}, {0, 0}, false},
      {"outside the areas", {0, 0}, {0, 0}, 0, 0, 60, true, Screening::OutsideAreas, {0, 0}, {0, 0}, true},
      {"inside the areas", {0, 0}, {0, 0}, 0, 0, 10, true, Screening::Exported, {0, 0}, {0, 0}, false},
      {"flags tested before the area", {0, 0}, {0x400, 0}, 0x400, 0, 60, true, Screening::HasExcludedFlags, {0, 0},
       {0x400, 0}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    RecordFilters filters;
    filters.required[0] = c.required[0];
    filters.required[1] = c.required[1];
    filters.excluded[0] = c.excluded[0];
    filters.excluded[1] = c.excluded[1];
    // Cases without an area test pass null, not an empty list of areas.
    filters.areas = c.areaTest ? &areas : nullptr;
    ExportStatistics stats;
    Nimbrel::cQueryResult r = Record(kT0, c.status, c.positioning);
    r.coordinates[0].easting = c.easting;
    EXPECT_EQ(ScreenRecord(stats, filters, 0, r), c.result) << c.what;
    // The totals include dropped records, so they are 1 whatever the result.
    EXPECT_EQ(stats.totalRecords, 1) << c.what;
    EXPECT_EQ(stats.totalMachines, 1) << c.what;
    EXPECT_EQ(stats.droppedRecords, c.result == Screening::Exported ? 0 : 1) << c.what;
    EXPECT_EQ(stats.missingFlags[0], c.missing[0]) << c.what;
    EXPECT_EQ(stats.missingFlags[1], c.missing[1]) << c.what;
    EXPECT_EQ(stats.excludedFlags[0], c.carried[0]) << c.what;
    EXPECT_EQ(stats.excludedFlags[1], c.carried[1]) << c.what;
    EXPECT_EQ(stats.filteredByArea, c.byArea) << c.what;
  }
}

TEST(ExportScreening, ReasonsAddUpOverARun)
{
  RecordFilters filters;
  // The two required bits are missed by different records below, and the two excluded bits are
  // carried by different ones, so each expected word can only come from adding up.
  filters.required[0] = 0x400 | 0x1000;
  filters.excluded[1] = 0x80000 | 0x8000;
  ExportStatistics stats;
  EXPECT_EQ(ScreenRecord(stats, filters, 0, Record(kT0, 0x400)), Screening::MissingRequiredFlags);
  EXPECT_EQ(ScreenRecord(stats, filters, 0, Record(kT0, 0x1000)), Screening::MissingRequiredFlags);
  EXPECT_EQ(ScreenRecord(stats, filters, 0, Record(kT0, 0x1400, 0x80000)), Screening::HasExcludedFlags);
  EXPECT_EQ(ScreenRecord(stats, filters, 1, Record(kT0, 0x1400, 0x8000)), Screening::HasExcludedFlags);
  // Both required bits are there, and positioning bit 0x1 is not among the excluded ones.
  EXPECT_EQ(ScreenRecord(stats, filters, 1, Record(kT0, 0x1400, 0x1)), Screening::Exported);
  // The first record lacked 0x1000 and the second 0x400, which together give 0x1400. In the same
  // way 0x80000 and 0x8000 give 0x88000 below.
  EXPECT_EQ(stats.missingFlags[0], 0x1400u);
  EXPECT_EQ(stats.missingFlags[1], 0u);
  EXPECT_EQ(stats.excludedFlags[1], 0x88000u);
  EXPECT_EQ(stats.droppedRecords, 4);
  EXPECT_EQ(stats.totalRecords, 5);
  // Machine 1 counts once, from its first record on, although that record was dropped.
  EXPECT_EQ(stats.totalMachines, 2);
}

TEST(ExportScreening, ThePrimaryPointIsTheIndexedCoordinateOrTheSensor)
{
  Nimbrel::cQueryResult r = Record(kT0);
  r.coordinates = {{1, 2, 3}, {4, 5, 6}};
  r.sensorPosition = {7, 8, 9};
  struct Case {
    int index;
    double north, east, elev;
  };
  // With two coordinates, 0 and 1 are valid indices and -1 selects the sensor position; 2 and -2
  // select nothing and give an unset point. Coordinates are written easting first but the columns
  // here start with north, so {1, 2, 3} is expected as 2, 1, 3.
  const Case cases[] = {{0, 2, 1, 3},
                        {1, 5, 4, 6},
                        {-1, 8, 7, 9},
                        {2, GEO_UNSET, GEO_UNSET, GEO_UNSET},
                        {-2, GEO_UNSET, GEO_UNSET, GEO_UNSET}};
  for (const Case& c : cases) {
    r.primaryIndex = c.index;
    const geo_nee p = PrimaryPointOf(r);
    EXPECT_EQ(p.north, c.north) << c.index;
    EXPECT_EQ(p.east, c.east) << c.index;
    EXPECT_EQ(p.elev, c.elev) << c.index;
  }
  // The area test takes the sensor position of index -1, and drops a record without a point.
  const std::vector<nimq_ext::AreaPolygon> areas = {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}};
  RecordFilters filters;
  filters.areas = &areas;
  ExportStatistics stats;
  r.primaryIndex = -1;
  EXPECT_EQ(ScreenRecord(stats, filters, 0, r), Screening::Exported);
  r.primaryIndex = 0;
  EXPECT_EQ(ScreenRecord(stats, filters, 0, r), Screening::Exported);
  // Index 5 is past the two coordinates, and the unset point that results lies in no area.
  r.primaryIndex = 5;
  EXPECT_EQ(ScreenRecord(stats, filters, 0, r), Screening::OutsideAreas);
  r.primaryIndex = -1;
  // Both coordinates are still inside the area; only the sensor has moved out, to easting 70, so
  // the drop shows that index -1 really tests the sensor.
  r.sensorPosition = {70, 8, 9};
  EXPECT_EQ(ScreenRecord(stats, filters, 0, r), Screening::OutsideAreas);
}

// A run over three machines: the machine counts, and TimeDelta from each machine's first
// record, counted from the last exported record over dropped ones.
TEST(ExportScreening, TimeDeltaCountsFromTheMachinesLastExportedRecord)
{
  OfferedFields fields;
  RecordFilters filters;
  filters.excluded[0] = 0x8000; // reversing records are dropped
  ExportStatistics stats;
  struct Step {
    int machine;
    std::int64_t offset; // ms after kT0
    std::uint32_t status;
    const wchar_t* delta; // null: dropped
  };
  // The dropped record at 2000 does not move the time base: 4250 is counted from 1500 and gives
  // 2.750. Machine 1 loses its record at 9000, so its base is 9999 and the next record, 1 ms
  // later, gives 0.001.
  const Step steps[] = {
      {0, 0, 0, L"0.000"},     {0, 1500, 0, L"1.500"},     {0, 2000, 0x8000, nullptr},
      {0, 4250, 0, L"2.750"},  {1, 9000, 0x8000, nullptr}, {1, 9999, 0, L"0.000"},
      {1, 10000, 0, L"0.001"}, {2, 0, 0x8000, nullptr},    {2, 500, 0x8000, nullptr},
      {0, 20000, 0, L"0.000"}, // machine 0 again: a new machine as far as the run sees
  };
  const std::vector<int> selected = {kFieldTimeDelta};
  std::vector<CString> row;
  for (const Step& s : steps) {
    const Nimbrel::cQueryResult r = Record(kT0 + s.offset, s.status);
    // The three calls share the statistics and keep this order for each record: screening, the
    // row, then the count. BuildExportRow is not given the machine number, so the time base it
    // needs must already be right in the statistics when it is called.
    const Screening screening = ScreenRecord(stats, filters, s.machine, r);
    // A mismatch ends the test, because the later deltas depend on which of the earlier records
    // were exported.
    ASSERT_EQ(screening == Screening::Exported, s.delta != nullptr) << s.offset;
    if (screening != Screening::Exported)
      continue;
    BuildExportRow(fields.list, selected, RowOptions{}, RecordNames{}, stats, r, row);
    CountExported(stats, s.machine);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_STREQ(row[0].GetString(), s.delta) << s.machine << " at " << s.offset;
  }
  // Changes of machine are counted, not distinct numbers: the sequence 0, 1, 2, 0 makes four.
  // Machine 2 exports nothing, which leaves 0, 1, 0 and a count of three exported.
  EXPECT_EQ(stats.totalMachines, 4);
  EXPECT_EQ(stats.exportedMachines, 3);
  EXPECT_EQ(stats.totalRecords, 10);
  EXPECT_EQ(stats.exportedRecords, 6);
  EXPECT_EQ(stats.droppedRecords, 4);
  EXPECT_EQ(stats.lastMachine, 0);
  EXPECT_EQ(stats.lastExportedMachine, 0);
}

TEST(ExportRow, EveryFieldsTextInSelectionOrder)
{
  // In this notation the sign is reversed: the zone is two hours ahead of UTC. Since kT0 is 08:00
  // UTC, the record 5.25 seconds later has the local time 10:00:05, its fraction dropped.
  testsupport::ZoneGuard zone("<+02>-2");
  OfferedFields fields;
  const auto units = MetricUnits();
  Nimbrel::cQueryResult r = Record(kT0 + 5250);
  // Status bit 0x8000 is the reversing flag, while the same bit of the positioning word is the
  // heading from two antennas. That field must therefore stay 0 in the expected row.
  r.veskFlags = 0x400 | 0x8000;
  // Bit 0x1 belongs to no offered field and leaves no trace in the row.
  r.logFlags = 0x80000 | 0x1;
  // The heading is written in degrees, so a quarter turn reads 90.0000. Roll, pitch, yaw and the
  // numbered angles are written as slopes in percent, the tangent times 100: atan(0.05) reads
  // 5.000000 and atan(1.0) reads 100.000000.
  r.heading = std::numbers::pi / 2;
  r.roll = std::atan(0.05);
  r.pitch = -std::atan(0.125);
  r.yaw = 0;
  r.angle1 = std::atan(0.01);
  r.angle2 = std::atan(-0.02);
  r.angle3 = std::atan(0.5);
  r.angle4 = std::atan(1.0);
  // Small enough to need the later decimals: 0.000001 times 100 is written as 0.000100.
  r.angle5 = std::atan(0.000001);
  r.sensorPosition = {1000.25, 2000.5, 101.125};
  r.coordinates = {{1.0, 2.0, 3.0}, {1001.5, 2002.25, 99.75}};
  // Selects the second coordinate; the first has quite different numbers, so taking the wrong one
  // would show at once.
  r.primaryIndex = 1;
  RecordNames names;
  names.machineName = L"Dozer \u00c5";
  names.machineType = L"Dozer";
  names.operatorName = L"J\u00fcrgen";
  names.activityName = L"Spreading";
  names.materialName = L"Gravel";
  // An empty name still takes up its cell, which keeps the later columns in place.
  names.delayName = L"";
  std::vector<int> selected;
  for (int i = 0; i < static_cast<int>(fields.list.Count()); ++i)
    selected.push_back(i);
  ExportStatistics stats;
  std::vector<CString> row;
  BuildExportRow(fields.list, selected, RowOptions{false, units.get()}, names, stats, r, row);
  // TimeDelta is 0.000 because the fresh statistics hold no earlier exported record.
  const std::vector<std::wstring> expected = {
      L"12/30/26", L"10:00:05", L"0.000", L"Dozer \u00c5", L"Dozer", L"J\u00fcrgen", L"Spreading", L"Gravel",
      L"", L"90.0000", L"5.000000", L"-12.500000", L"0.000000", L"1000.250", L"2000.500", L"101.125",
      L"1001.500", L"2002.250", L"99.750", L"1.000000", L"-2.000000", L"50.000000", L"100.000000",
      L"0.000100",
      // Automatic control, elevation hold, steering, cross-slope, recording, reversing; heading
      // from two antennas, RTK fixed.
      L"1", L"0", L"0", L"0", L"0", L"1", L"0", L"1"};
  EXPECT_EQ(Texts(row), expected);
  // Building a row also stores the record's time, the base for the next TimeDelta.
  EXPECT_EQ(stats.lastRecordTime, kT0 + 5250);

  // Selection order, repeats and numbers outside the list (the first field, Date) as chosen;
  // the UTC option writes the UTC calendar time.
  BuildExportRow(fields.list, {kFieldTime, 99, kFieldTime, -1, 24}, RowOptions{true, units.get()}, names,
                 stats, Record(kT0 + 7000, 0x400), row);
  // Numbers 99 and -1 both give the date, and 24 is the first flag field, automatic control, which
  // 0x400 sets. The vector still held the 32 texts of the first call, so five texts also show that
  // a row is replaced, not appended to.
  EXPECT_EQ(Texts(row),
            (std::vector<std::wstring>{L"08:00:07", L"12/30/26", L"08:00:07", L"12/30/26", L"1"}));
}

TEST(ExportRow, DatesAndTimesLocalOrUtc)
{
  OfferedFields fields;
  struct Case {
    const char* zone;
    std::int64_t ms;
    bool utc;
    const wchar_t *date, *time;
  };
  // The number in a zone string counts hours behind UTC, so "<-05>5" is five hours behind: nine
  // hours before kT0 is 23:00 UTC and 18:00 there, both on the day before. Years have two digits,
  // which is why 30827 reads 27.
  const Case cases[] = {
      {"<+02>-2", kT0, false, L"12/30/26", L"10:00:00"},
      {"<+02>-2", kT0, true, L"12/30/26", L"08:00:00"},
      {"<-05>5", kT0 - 9 * 3600000LL, false, L"12/29/26", L"18:00:00"},
      {"<-05>5", kT0 - 9 * 3600000LL, true, L"12/29/26", L"23:00:00"},
      // Under daylight saving the UTC texts are still the UTC calendar time, not an hour off.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719820800000LL, false, L"07/01/24", L"10:00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719820800000LL, true, L"07/01/24", L"08:00:00"},
      // The milliseconds are dropped, not rounded.
      {"UTC0", 999, true, L"01/01/70", L"00:00:00"},
      {"UTC0", -1000, true, L"12/31/69", L"23:59:59"},
      // Before 1970 as well, toward the earlier second: the last second of 1969 stays in 1969.
      {"UTC0", -1, true, L"12/31/69", L"23:59:59"},
      {"UTC0", -500, true, L"12/31/69", L"23:59:59"},
      {"UTC0", -1500, true, L"12/31/69", L"23:59:58"},
      // The last second a calendar record holds (30827-12-31) and the one after it: empty texts.
      {"UTC0", 1000LL * 910670515199LL, true, L"12/31/27", L"23:59:59"},
      {"UTC0", 1000LL * 910670515200LL, true, L"", L""},
      {"UTC0", 1000LL * 940000000000LL, true, L"", L""},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so that each zone is in force while its own case builds the row
    // and its guard ends before the next case.
    testsupport::ZoneGuard zone(c.zone);
    ExportStatistics stats;
    std::vector<CString> row;
    // Neither field is a quantity, so the row can be built without units.
    BuildExportRow(fields.list, {kFieldDate, kFieldTime}, RowOptions{c.utc, nullptr}, RecordNames{}, stats,
                   Record(c.ms), row);
    // Ends the test before the cells are indexed if the row is too short.
    ASSERT_EQ(row.size(), 2u);
    EXPECT_STREQ(row[0].GetString(), c.date) << c.zone << " " << c.ms << (c.utc ? " UTC" : " local");
    EXPECT_STREQ(row[1].GetString(), c.time) << c.zone << " " << c.ms << (c.utc ? " UTC" : " local");
  }
}

TEST(ExportRow, UnsetQuantitiesAndAMissingPrimaryPointAreEmpty)
{
  OfferedFields fields;
  const auto units = MetricUnits();
  Nimbrel::cQueryResult r = Record(kT0);
  r.heading = GEO_UNSET;
  r.roll = GEO_UNSET;
  // The record has a single coordinate, so index 4 finds no point and all three of its coordinates
  // are unset.
  r.primaryIndex = 4;
  ExportStatistics stats;
  std::vector<CString> row;
  BuildExportRow(fields.list,
                 {kFieldHeading, kFieldRoll, kFieldPrimaryPoiX, kFieldPrimaryPoiY, kFieldPrimaryPoiZ},
                 RowOptions{false, units.get()}, RecordNames{}, stats, r, row);
  // Five empty cells, not an empty row: an unset value keeps its column.
  EXPECT_EQ(Texts(row), (std::vector<std::wstring>{L"", L"", L"", L"", L""}));
}

TEST(ExportRow, NamesByIdTakeTheFirstMatchingRow)
{
  // Id 3 appears twice to show that the earlier row wins. Id 0 has a row too, yet looking it up
  // gives an empty name: zero stands for no entry, whatever the catalogue holds.
  const std::vector<Row> rows = {{3, L"Anna"}, {0, L"Nobody"}, {7, L"\u00d8ystein"}, {3, L"Second Anna"}};
  struct Case {
    std::uint32_t id;
    const wchar_t* name;
  };
  const Case cases[] = {{3, L"Anna"}, {7, L"\u00d8ystein"}, {0, L""}, {8, L""}, {0xFFFFFFFF, L""}};
  for (const Case& c : cases)
    EXPECT_STREQ(NameOfId(rows, c.id), c.name) << c.id;
  // Having no rows at all also gives an empty string, not null.
  EXPECT_STREQ(NameOfId(std::vector<Row>{}, 3), L"");
}

TEST(ExportRow, FieldNamesAsXmlAttributeNames)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* xml;
  };
  // A character that a name cannot hold becomes one underscore, with no merging of neighbours: the
  // space, the multiplication sign and the second space in the eighth case give three. A digit or
  // hyphen is kept except in first place, where no XML name may have it. The empty name becomes a
  // single underscore, since an attribute needs a name.
  const Case cases[] = {
      {L"TimeDelta", L"TimeDelta"},
      {L"RTK fixed", L"RTK_fixed"},
      {L"Local positioning (optical)", L"Local_positioning__optical_"},
      {L"As-built recording on", L"As-built_recording_on"},
      {L"Cross-slope control", L"Cross-slope_control"},
      {L"2nd.axis", L"_nd.axis"},
      {L"-x", L"_x"},
      {L"H\u00f6he \u00d7 2", L"H\u00f6he___2"},
      {L"", L"_"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(XmlFieldName(c.name).GetString(), c.xml) << ::testing::PrintToString(std::wstring(c.name));
}
