// The pages' values apart from their windows: surface entries, the Execute and Save rule, the
// idle trigger's units, and the results page's statistics and reasons for drops.
#include "nimqext_plugins/duskel/GradingPageValues.h"

#include "GradingTestSupport.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <limits>

using namespace gra_rpt;

// Kinds without a text, here 3, 5 and -1, give an empty string instead of failing.
TEST(GradingPageValues, SurfaceEntriesNameEveryKindOfTheProject)
{
  for (const auto& [kind, text] :
       {std::pair{0, L"Tin"}, std::pair{1, L"Plane"}, std::pair{2, L"Road"}, std::pair{3, L""},
        std::pair{4, L"Grid"}, std::pair{5, L""}, std::pair{-1, L""}})
    EXPECT_STREQ(SurfaceTypeText(kind).GetString(), text) << kind;

  // A null project is allowed and has no entries.
  EXPECT_TRUE(SurfaceEntries(nullptr).empty());
  CQJ3File project;
  project.AddTin(gradingtest::SquareTin(0, 10, 1, L"Finish"), 0xFFFF, qjfile_Visible, 0, 0);
  project.AddPlane(gradingtest::SquarePlane(0, 10, 3, L"Sub-base"), 0xFFFF, qjfile_Visible, 0, 0);

  const std::vector<SurfaceEntry> entries = SurfaceEntries(&project);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].type.GetString(), L"Tin");
  EXPECT_STREQ(entries[0].name.GetString(), L"Finish");
  EXPECT_STREQ(entries[1].type.GetString(), L"Plane");
  EXPECT_STREQ(entries[1].name.GetString(), L"Sub-base");
  // The result is an index into the entries, or -1. Case is ignored, but the rest of the name must
  // match: a trailing space is not trimmed, and an empty name finds nothing.
  EXPECT_EQ(FindSurfaceEntry(entries, L"SUB-BASE"), 1);
  EXPECT_EQ(FindSurfaceEntry(entries, L"finish"), 0);
  EXPECT_EQ(FindSurfaceEntry(entries, L"Finish "), -1);
  EXPECT_EQ(FindSurfaceEntry(entries, L""), -1);
}

TEST(GradingPageValues, ExecuteAndSaveNeedEveryValueInRange)
{
  // The lowest values that still enable the buttons: passes, tolerance, idle time and speed may
  // all be zero, while the cell size must be above zero.
  const ExecuteInputs ready{L"/tmp/r.csv", true, 0, 0.0, 0.0, 0.0, 0.01};
  EXPECT_TRUE(ExecuteButtonsEnabled(ready));
  // Each case changes a copy of the ready inputs, so a disabled result comes from that case's
  // change alone.
  struct InputCase {
    const char* what;
    void (*change)(ExecuteInputs&);
    bool enabled;
  };
  // Speed is the one number that may be negative; it only has to be typed. Kept apart from that,
  // kEmptyEditValue marks an edit field with nothing in it.
  const InputCase cases[] = {
      {"no file", [](ExecuteInputs& i) { i.fileName.Empty(); }, false},
      {"no surface", [](ExecuteInputs& i) { i.surfaceSelected = false; }, false},
      {"negative passes", [](ExecuteInputs& i) { i.passCounts = -1; }, false},
      {"negative tolerance", [](ExecuteInputs& i) { i.tolerance = -0.001; }, false},
      {"negative idle", [](ExecuteInputs& i) { i.idleSeconds = -1.0; }, false},
      {"speed not typed", [](ExecuteInputs& i) { i.speedTrigger = kEmptyEditValue; }, false},
      {"negative speed", [](ExecuteInputs& i) { i.speedTrigger = -3.0; }, true},
      {"zero cell size", [](ExecuteInputs& i) { i.cellSize = 0.0; }, false},
      {"negative cell size", [](ExecuteInputs& i) { i.cellSize = -1.0; }, false},
      {"large values",
       [](ExecuteInputs& i) {
         i.passCounts = 50;
         i.tolerance = 2.0;
         i.idleSeconds = 600.0;
         i.cellSize = 5.0;
       },
       true},
  };
  for (const InputCase& c : cases) {
    ExecuteInputs inputs = ready;
    c.change(inputs);
    EXPECT_EQ(ExecuteButtonsEnabled(inputs), c.enabled) << c.what;
  }
}

TEST(GradingPageValues, IdleTriggerSecondsAndMilliseconds)
{
  EXPECT_EQ(IdleTriggerSeconds(0), 0.0);
  EXPECT_EQ(IdleTriggerSeconds(60000), 60.0);
  EXPECT_EQ(IdleTriggerSeconds(1500), 1.5);
  struct MsCase {
    double seconds;
    std::uint32_t ms;
  };
  // Fractions of a millisecond are cut off, not rounded: 1.2345 s is 1234.5 ms and gives 1234.
  // Negative values and NaN give 0, and values past 4294967295 ms stay at that limit. The bounds
  // matter because converting an out-of-range double or a NaN to an integer is undefined in C++.
  const MsCase cases[] = {{0.0, 0},
                          {60.0, 60000},
                          {1.2345, 1234},
                          {0.0009, 0},
                          {-5.0, 0},
                          {4294967.295, 4294967295u},
                          {1e12, 4294967295u},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const MsCase& c : cases)
    EXPECT_EQ(IdleTriggerMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(GradingPageValues, StatisticsAndReasonsForDrops)
{
  GradingTotals totals;
  totals.totalPositions = 120;
  totals.validPositions = 117;
  totals.droppedPositions = 3;
  // The lines come in a fixed order, total, valid, dropped, with two spaces after each colon.
  const std::vector<CString> lines = PositionStatistics(totals);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_STREQ(lines[0].GetString(), L"Total Positions:  120");
  EXPECT_STREQ(lines[1].GetString(), L"Valid Positions:  117");
  EXPECT_STREQ(lines[2].GetString(), L"Dropped Positions:  3");

  struct ReasonCase {
    std::uint32_t bits;
    const wchar_t* text;
  };
  // Reasons are joined by a comma and a space, invalid points first. A bit without a text, such as
  // 0x4, adds neither words nor a stray separator.
  const ReasonCase cases[] = {
      {0, L""},
      {kDropInvalidPoints, L"Invalid POI's"},
      {kDropDistanceTooLarge, L"Distance Too Large"},
      {kDropInvalidPoints | kDropDistanceTooLarge, L"Invalid POI's, Distance Too Large"},
      {0x4 | kDropDistanceTooLarge, L"Distance Too Large"}};
  for (const ReasonCase& c : cases)
    EXPECT_STREQ(DropReasonsText(c.bits).GetString(), c.text) << c.bits;
}

// Compared letter for letter, line break included, so a change to the string resource must be made
// here too.
TEST(GradingPageValues, TheBrowseMessageIsThePluginsOwnString5013)
{
  EXPECT_STREQ(
      LoadPluginString(5013).GetString(),
      L"The selected file name extension is of an unsupported format.\r\nPlease select one of the provided "
      L"format extentsions.");
}
