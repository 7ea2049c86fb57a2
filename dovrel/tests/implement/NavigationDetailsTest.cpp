// The navigation result record and what the navigation object writes into it outside a
// calculation: the clearing rule, the idle look of method 0, the position's quality texts and
// the values given by the position's source.
#include "dovrel/implement/NavigationData.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace navigationdetailstest {
namespace {

// Marks a field as having no value. It is positive and non-zero, so a real 0.0 stays
// distinguishable from a missing value. It lies below the smallest normal double, and the exact
// comparisons here hold because the marker is copied around, not computed with.
constexpr double kNoValue = 2e-308;

// A record with every field holding a value of its own.
CNavigationDetails Filled()
{
  CNavigationDetails d;
  double next = 1.0;
  // Numbers the fields from 1.0 upward in list order, so SurfaceElevation gets 1, HorizontalRMS
  // 21, VerticalRMS 22 and AntennaHeight 25. No two doubles match, and none equals 0.0 or
  // kNoValue, so a field that was skipped or mixed up with another shows in a comparison. A new
  // double in the record has to be added here to be covered.
  for (double* value : {&d.SurfaceElevation,
                        &d.SurfaceCutFill,
                        &d.Grade,
                        &d.TargetGrade,
                        &d.SurfaceAdditionalOffset,
                        &d.Station,
                        &d.Offset,
                        &d.TargetStation,
                        &d.StationToGo,
                        &d.OffsetToGo,
                        &d.VerticalDelta,
                        &d.HorizontalDistance,
                        &d.Bearing,
                        &d.DeltaNorth,
                        &d.DeltaEast,
                        &d.ReferenceOffset,
                        &d.ReferenceStation,
                        &d.TotalStationBearing,
                        &d.TotalStationOffset,
                        &d.TotalStationStation,
                        &d.HorizontalRMS,
                        &d.VerticalRMS,
                        &d.DaylightValue,
                        &d.DaylightDistance,
                        &d.AntennaHeight})
    *value = next++;
  d.QualityText = L"DGPS";
  d.QualityCount = 12;
  d.AcceptablePositionQuality = true;
  d.TargetGrid = {1, 2, 3};
  d.PositionGrid = {4, 5, 6};
  d.PositionWGS84 = {0.1, 0.2, 7};
  d.TargetText1 = L"A";
  d.TargetText2 = L"B";
  d.TargetText3 = L"C";
  d.TransitionPointType = 7;
  d.TargetNavigationMode = 6;
  return d;
}

// True only when all three coordinates hold the marker; a point with just one coordinate set
// already counts as set.
bool AllUnset(const geo_nee& p)
{
  return p.north == kNoValue && p.east == kNoValue && p.elev == kNoValue;
}

// Copies into a std::wstring so that EXPECT_EQ compares characters, a failure prints the text, and
// several texts can be joined with +.
std::wstring Text(const CString& s)
{
  return s.GetString();
}

} // namespace

TEST(NavigationDetails, ClearingUnsetsTheWorkedOutValuesAndKeepsWhatWasGiven)
{
  CNavigationDetails d = Filled();
  // Copied before Clear runs, so the kept fields are compared with what Filled gave them, such as
  // 21 for HorizontalRMS.
  const CNavigationDetails before = d;
  d.Clear();
  // The doubles from Filled except four: HorizontalRMS, VerticalRMS and AntennaHeight are kept,
  // and DaylightValue clears to a different value. Each is checked below.
  for (double value : {d.SurfaceElevation,
                       d.SurfaceCutFill,
                       d.Grade,
                       d.TargetGrade,
                       d.SurfaceAdditionalOffset,
                       d.Station,
                       d.Offset,
                       d.TargetStation,
                       d.StationToGo,
                       d.OffsetToGo,
                       d.VerticalDelta,
                       d.HorizontalDistance,
                       d.Bearing,
                       d.DeltaNorth,
                       d.DeltaEast,
                       d.ReferenceOffset,
                       d.ReferenceStation,
                       d.TotalStationBearing,
                       d.TotalStationOffset,
                       d.TotalStationStation,
                       d.DaylightDistance})
    EXPECT_EQ(value, kNoValue);
  EXPECT_TRUE(AllUnset(d.TargetGrid));
  EXPECT_TRUE(AllUnset(d.PositionGrid));
  EXPECT_EQ(d.PositionWGS84.lat, kNoValue);
  EXPECT_EQ(d.PositionWGS84.lon, kNoValue);
  EXPECT_EQ(d.PositionWGS84.height, kNoValue);
  // Clears to zero, not to the marker: it goes from 23 to 0.0, so comparing it with kNoValue does
  // not tell whether it was cleared.
  EXPECT_EQ(d.DaylightValue, 0.0);
  EXPECT_EQ(d.TargetNavigationMode, 0);
  // Kept: given to the object, not worked out.
  EXPECT_EQ(d.HorizontalRMS, before.HorizontalRMS);
  EXPECT_EQ(d.VerticalRMS, before.VerticalRMS);
  EXPECT_EQ(Text(d.QualityText), L"DGPS");
  EXPECT_EQ(d.QualityCount, 12);
  EXPECT_TRUE(d.AcceptablePositionQuality);
  // Joining the three texts checks them in one go: a lost text or a swapped pair would give
  // something other than ABC.
  EXPECT_EQ(Text(d.TargetText1) + Text(d.TargetText2) + Text(d.TargetText3), L"ABC");
  EXPECT_EQ(d.TransitionPointType, 7);
  EXPECT_EQ(d.AntennaHeight, before.AntennaHeight);
}

TEST(NavigationDetails, ANewObjectHoldsClearedCurrentAndStakeRecords)
{
  CNavigationData navigation;
  // Both records start full, so the checks below pass only if the getters overwrite them. A getter
  // that left Station alone would show 6 here.
  CNavigationDetails current = Filled(), stake = Filled();
  navigation.GetNavigationDetails(current);
  navigation.GetLastStakeDeltas(stake);
  for (const CNavigationDetails* d : {&current, &stake}) {
    EXPECT_EQ(d->Station, kNoValue);
    EXPECT_EQ(d->VerticalDelta, kNoValue);
    EXPECT_TRUE(AllUnset(d->TargetGrid));
    EXPECT_EQ(d->DaylightValue, 0.0);
    // Clear alone would leave this text in place, so the emptiness has to come from the new
    // object's own record.
    EXPECT_TRUE(d->QualityText.IsEmpty());
  }
  EXPECT_EQ(navigation.GetNavigationMethod(), NAVIGATION_METHOD_ROAD);
  EXPECT_TRUE(AllUnset(navigation.GetTargetPointAsSet()));
  EXPECT_TRUE(AllUnset(navigation.GetReferencePoint()));
  EXPECT_TRUE(AllUnset(navigation.GetTotalStationPoint()));
}

TEST(NavigationDetails, MethodZeroReturnsTheObjectToItsIdleLookAndOtherMethodsOnlyStoreTheMethod)
{
  CNavigationData navigation;
  // Gives the object a non-idle value for everything the return to idle must undo, plus an antenna
  // height that must survive it. Acceptability is set to false because its idle value is true;
  // otherwise the reset could not be seen.
  const auto give = [&] {
    navigation.SetRMSValues(0.02, 0.03);
    navigation.SetAcceptablePositionQuality(false);
    navigation.SetGPSQuality(0x06, 20, 9);
    navigation.SetTargetPoint(CGeoPoint(100.0, 200.0, 30.0), L"Stake", L"12+00", L"Left");
    navigation.SetDaylightPointOffsets(0.5, 0.25, 3.0);
    navigation.UseDaylightAsTargetPoint(true);
    navigation.SetAntennaHeight(2.0);
  };
  give();
  // The inputs are given once, before the loop, so each switch of method must also preserve what
  // the earlier switches left behind.
  for (NAVIGATION_METHOD method : {NAVIGATION_METHOD_SURFACE, NAVIGATION_METHOD_POINT,
                                   NAVIGATION_METHOD_STEERING, NAVIGATION_METHOD_STEERING_TARGET}) {
    navigation.SetNavigationMethod(method);
    EXPECT_EQ(navigation.GetNavigationMethod(), method);
    CNavigationDetails d;
    navigation.GetNavigationDetails(d);
    EXPECT_EQ(d.HorizontalRMS, 0.02) << method;
    EXPECT_EQ(Text(d.QualityText), L"DGPS") << method;
    EXPECT_EQ(Text(d.TargetText2), L"12+00") << method;
    EXPECT_TRUE(navigation.UsesDaylightAsTargetPoint()) << method;
    EXPECT_EQ(navigation.GetTargetPointAsSet().north, 100.0) << method;
  }

  navigation.SetNavigationMethod(NAVIGATION_METHOD_ROAD);
  CNavigationDetails d;
  navigation.GetNavigationDetails(d);
  EXPECT_TRUE(d.TargetText1.IsEmpty() && d.TargetText2.IsEmpty() && d.TargetText3.IsEmpty());
  // Clear keeps the RMS values, the quality and the target texts, so going idle has to reset these
  // in addition to what Clear does.
  EXPECT_EQ(d.HorizontalRMS, kNoValue);
  EXPECT_EQ(d.VerticalRMS, kNoValue);
  EXPECT_TRUE(d.QualityText.IsEmpty());
  // The idle count is the largest 32-bit signed integer, not zero, so code reading it must not
  // take a large count for a good fix.
  EXPECT_EQ(d.QualityCount, 2147483647);
  EXPECT_TRUE(d.AcceptablePositionQuality);
  EXPECT_EQ(d.AntennaHeight, 2.0) << "not part of the idle look";
  // Start at zero so that finding the marker afterwards proves the getter wrote all three.
  double h = 0, v = 0, third = 0;
  navigation.GetDaylightPointOffsets(h, v, third);
  EXPECT_EQ(h, kNoValue);
  EXPECT_EQ(v, kNoValue);
  EXPECT_EQ(third, kNoValue);
  EXPECT_FALSE(navigation.UsesDaylightAsTargetPoint());
  EXPECT_TRUE(AllUnset(navigation.GetTargetPointAsSet()));
}

// Each text is the library's string-table entry of its id.
TEST(NavigationDetails, TheQualityTextFollowsTheFixFlags)
{
  // Status 0x02 alone leaves the choice to the other two inputs. When acceptable, it reads
  // Autonomous for both 9 and 20; when not, 20 waits for corrections and 9 waits to initialize.
  // Adding 0x08 gives Initializing, 0x10 on top of that turns it into Initialized, and 0x20
  // selects the pzGPS wording of either.
  const struct {
    unsigned short status;
    int value;
    bool acceptable;
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {0x00, 20, true, 15610, L"Waiting for satellites..."},
      {0x0A, 20, false, 15310, L"Initializing..."},
      {0x2A, 20, false, 15311, L"Initializing + pzGPS..."},
      {0x1A, 20, false, 15307, L"Initialized !"},
      {0x3A, 20, false, 15308, L"Initialized + pzGPS !"},
      {0x06, 20, false, 15245, L"DGPS"},
      {0x02, 20, false, 15055, L"Waiting for corrections..."},
      {0x02, 9, false, 15315, L"Waiting to initialize..."},
      {0x02, 9, true, 15316, L"Autonomous"},
      {0x02, 20, true, 15316, L"Autonomous"},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, so no text or flag carries over from the row before.
    CNavigationData navigation;
    // Set ahead of the fix because the text depends on it: for 0x02 with 20, this flag alone
    // decides between two texts.
    navigation.SetAcceptablePositionQuality(c.acceptable);
    navigation.SetGPSQuality(c.status, c.value, 5);
    CNavigationDetails d;
    navigation.GetNavigationDetails(d);
    EXPECT_EQ(Text(d.QualityText), c.text) << std::hex << c.status << " " << std::dec << c.value;
    // Ties the id to the literal as well, so a changed string-table entry fails here separately
    // from a wrong choice of text.
    CString entry;
    entry.LoadString(c.id);
    EXPECT_EQ(Text(entry), c.text) << "string " << c.id;
    EXPECT_EQ(d.QualityCount, 5);
  }
}

TEST(NavigationDetails, AnUnknownQualityEmptiesTheTextAndThePositionGrid)
{
  // A calculation first gives the record a position grid, so that its unsetting is seen.
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  // Built from the machine file, which is declared first and therefore destroyed after the track.
  C2Track track{*file};
  implementtest::Design flat{0.0, 0.0, 100.0, 100.0, [](double, double) { return 10.0; }};
  ASSERT_TRUE(flat.Ok());
  CNavigationData navigation;
  navigation.SetNavigationMethod(NAVIGATION_METHOD_POINT);
  navigation.SetTargetPoint(CGeoPoint(60.0, 50.0, 10.0), L"", L"", L"");
  // Position and target differ by 10 in north and not at all in east, which gives the horizontal
  // distance of 10 checked at the end.
  ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(50.0, 50.0, 11.0), &track, 0.0,
                                                      flat.Iterator(), false));
  navigation.SetGPSQuality(0x06, 20, 3);
  CNavigationDetails d;
  navigation.GetNavigationDetails(d);
  // Confirms the starting state: a known quality left the grid from the calculation in place, so
  // its later unsetting can only come from the unknown one.
  ASSERT_EQ(d.PositionGrid.north, 50.0);
  ASSERT_EQ(Text(d.QualityText), L"DGPS");

  // 0xFFFF has every fix flag set: only its own rule gives no text rather than a fix's.
  navigation.SetGPSQuality(0xFFFF, 20, 4);
  navigation.GetNavigationDetails(d);
  EXPECT_TRUE(d.QualityText.IsEmpty()) << Text(d.QualityText);
  EXPECT_TRUE(AllUnset(d.PositionGrid));
  EXPECT_EQ(d.QualityCount, 4) << "the count is always taken";
  // Still 60 - 50 from the calculation, so an unknown quality must not be handled by clearing the
  // whole record.
  EXPECT_EQ(d.HorizontalDistance, 10.0) << "the rest of the record stays";
}

} // namespace navigationdetailstest
