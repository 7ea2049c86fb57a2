// The null implement's one point and fixed answers, the reverse switch base and its record, and
// the navigation store with its "Navigation" record.
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <thread>

using namespace implementtest;

namespace {

// The base switch with the identifier every kind must give.
class NullTestReverseSwitch : public CReverseSwitch {
public:
  using CReverseSwitch::CReverseSwitch;
  // BuildXML stores this text as the record's Type, which is why the record test below looks for
  // the same string.
  CString Identifier() const override { return L"TestSwitch"; }
};

} // namespace

TEST(NoImplement, ItsOnePointIsThePrimaryAtTheNegatedSensorOffset)
{
  auto file = MachineFileWith(L"");
  CNoImplement implement(*file);
  EXPECT_EQ(implement.Identifier(), CString(L"None"));
  EXPECT_EQ(CNoImplement::StaticIdentifier(), CString(L"None"));
  EXPECT_EQ(implement.Name(), CString());

  // The offset arguments come as height, ahead and right, while a point is read as northing,
  // easting and elevation. So (1.8, 0.4, -0.6) becomes northing -0.4, easting 0.6 and elevation
  // -1.8 once the signs are turned.
  implement.ChangeSensorOffset(1.8, 0.4, -0.6);
  EXPECT_EQ(implement.GetPrimaryPOIName(), CString(L"Primary"));
  EXPECT_EQ(implement.GetPrimaryPOIStringID(), 15658u);
  CGeoPoint point;
  // False asks for the point in the implement's own frame. No position or heading has been given
  // yet, so the bare offsets must come back, and negation alone does not round, which allows the
  // exact comparisons.
  ASSERT_TRUE(implement.GetPOI(L"Primary", point, false));
  EXPECT_EQ(point.Northing(), -0.4);
  EXPECT_EQ(point.Easting(), 0.6);
  EXPECT_EQ(point.Elevation(), -1.8);
  std::vector<CString> names;
  implement.GetPOINames(names);
  EXPECT_EQ(names, std::vector<CString>{L"Primary"});
}

TEST(NoImplement, ItsFrameSitsOnThePositionWithTheMachineHeading)
{
  auto file = MachineFileWith(L"");
  CNoImplement implement(*file);
  implement.ChangeSensorOffset(2.0, 0.0, 0.0);
  // The heading is kept between calls: the second UpdateTrans further down gets no new CalcHeading
  // and still expects the machine to face east.
  implement.CalcHeading(kPi / 2); // facing grid east
  CGeoPoint antenna(500.0, 300.0, 80.0);
  implement.UpdateTrans(antenna, L"", 0.0, 0.0, false, 0.0, 0.0);
  CGeoPoint foot;
  ASSERT_TRUE(implement.GetPrimaryPOI(foot, true));
  EXPECT_NEAR(foot.Northing(), 500.0, 1e-9);
  EXPECT_NEAR(foot.Easting(), 300.0, 1e-9);
  // The sensor sits 2.0 above the foot, so 80.0 - 2.0 gives 78.0. With no offset ahead or to the
  // right, the heading has nothing to swing and the foot stays under the antenna.
  EXPECT_NEAR(foot.Elevation(), 78.0, 1e-9);

  // An antenna ahead of the foot: the foot lies behind the antenna along the heading.
  implement.ChangeSensorOffset(0.0, 1.0, 0.0);
  implement.UpdateTrans(antenna, L"", 0.0, 0.0, false, 0.0, 0.0);
  ASSERT_TRUE(implement.GetPrimaryPOI(foot, true));
  EXPECT_NEAR(foot.Northing(), 500.0, 1e-9);
  // At a heading of kPi / 2 ahead means increasing easting, so a foot 1.0 behind the antenna lies
  // at 300.0 - 1.0 = 299.0 and the northing does not move. The tolerance leaves room for the
  // rounding of the trigonometry.
  EXPECT_NEAR(foot.Easting(), 299.0, 1e-9);
}

TEST(NoImplement, ItClaimsNoMenuAndSendsNothing)
{
  auto file = MachineFileWith(L"");
  CNoImplement implement(*file);
  std::vector<MenuTree> menus;
  // The id passed in is the first one the implement may use. Getting 700 back with no tree added
  // means it took none, so the next claimant can start at the same number.
  EXPECT_EQ(implement.GetToolMenuIDs(700, menus), 700);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT extra = 0;
  bool changed = false;
  // A refused request returns false and must leave the caller's dialog pointer as it was, here
  // still null, so that no caller tries to open a dialog that was not made.
  EXPECT_FALSE(implement.MenuRequest(700, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(implement.EndMenuRequest(700, 1, changed));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_TRUE(implement.SlopeFixed());
  EXPECT_TRUE(implement.SingleEdge());
  EXPECT_EQ(implement.OffsetFromMidPoint(), 0.0);
  // No controller: the elevation is kept, reported as taken, and goes nowhere.
  EXPECT_TRUE(implement.SetElevation(0.037));
  EXPECT_EQ(implement.ElevationError(), 0.037);
}

TEST(ReverseSwitch, TheBaseAnswersAsAMachineWithoutASwitch)
{
  auto file = MachineFileWith(L"");
  NullTestReverseSwitch reverse(*file);
  EXPECT_FALSE(reverse.ReverseSwitchInstalled());
  EXPECT_FALSE(reverse.ReverseSwitchEnabled());
  EXPECT_FALSE(reverse.PositionSensorReversing());
  std::vector<MenuTree> menus;
  EXPECT_EQ(reverse.GetControlMenuIDs(500, menus), 500);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT extra = 0;
  bool changed = false;
  EXPECT_FALSE(reverse.MenuRequest(500, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(reverse.EndMenuRequest(500, 1, changed));
  // Copy construction and assignment are both used, so a member added to the base that cannot be
  // copied would stop this test from compiling.
  NullTestReverseSwitch copy(reverse);
  copy = reverse;
  EXPECT_FALSE(copy.ReverseSwitchEnabled());
}

TEST(ReverseSwitch, ItsRecordCarriesItsIdentifierAndNoPort)
{
  // A file that held another kind of switch with a port: the record is rewritten in place.
  auto file = MachineFileWith(L"");
  XMLReverseSwitch old;
  old.Type = L"DSR";
  old.ComPort = 3;
  // The foreign record has to be in the file before BuildXML runs. That makes the write a
  // replacement, and neither the type DSR nor port 3 may survive it.
  ASSERT_TRUE(file->CreateRecord(old));
  NullTestReverseSwitch reverse(*file);
  reverse.UpdateParametersFromXML(*file); // reads nothing
  // Writing twice checks that the record is not appended a second time: index 0 holds the switch's
  // own record and index 1 finds nothing.
  reverse.BuildXML(*file);
  reverse.BuildXML(*file);
  XMLReverseSwitch record;
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_EQ(record.Type, CString(L"TestSwitch"));
  EXPECT_EQ(record.ComPort, 0);
  EXPECT_FALSE(file->ExtractRecord(record, 1));

  // The other path: this file got no switch record beforehand, so BuildXML has to create one
  // instead of rewriting it.
  auto fresh = MachineFileWith(L"");
  reverse.BuildXML(*fresh);
  ASSERT_TRUE(fresh->ExtractRecord(record, 0));
  EXPECT_EQ(record.Type, CString(L"TestSwitch"));
}

TEST(NavigationData, TheCallerStoreKeepsWhatWasSetUntilReset)
{
  CNavigationData data;
  // The outputs start at 9.0 and true, so the zeros and the false checked below can only have been
  // written by Get. An empty store must fill them in, not leave the caller's old values standing.
  double station = 9.0, crossTrack = 9.0, value = 9.0;
  bool stored = true;
  data.Get(station, crossTrack, value, stored);
  EXPECT_EQ(station, 0.0);
  EXPECT_EQ(crossTrack, 0.0);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(data.m_filled);

  data.Set(120.5, -0.25, 0.03);
  // m_filled is a public flag that the test raises by hand. Reset has to lower it together with
  // clearing the three values and the stored mark.
  data.m_filled = true;
  data.Get(station, crossTrack, value, stored);
  EXPECT_EQ(station, 120.5);
  EXPECT_EQ(crossTrack, -0.25);
  EXPECT_EQ(value, 0.03);
  EXPECT_TRUE(stored);

  data.Reset();
  data.Get(station, crossTrack, value, stored);
  EXPECT_EQ(station, 0.0);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(data.m_filled);
}

TEST(NavigationData, AReaderSeesWholeSetsWhileAWriterStores)
{
  CNavigationData data;
  // The lambda holds the store by reference, so the store must outlive the thread. The join below
  // sees to that before the locals are destroyed.
  std::thread writer([&] {
    for (int i = 1; i <= 2000; ++i)
      data.Set(i, -i, 2.0 * i);
  });
  // The finding is collected and checked after the join. A fatal assertion inside the loop would
  // leave the function with the thread still joinable, and destroying such a std::thread ends the
  // whole program.
  bool torn = false;
  for (int i = 0; i < 2000; ++i) {
    double s = 0.0, x = 0.0, v = 0.0;
    bool stored = false;
    data.Get(s, x, v, stored);
    // The writer keeps one relation in each set: i = 7 stores 7, -7 and 14. A read of 7, -7 and 12
    // would mix two sets and be reported. The zeros held before the first Set fit the relation
    // too, so an early read passes.
    torn = torn || x != -s || v != 2.0 * s;
  }
  writer.join();
  EXPECT_FALSE(torn);
}

TEST(NavigationData, DefaultsOfTheSettings)
{
  CNavigationData data;
  EXPECT_EQ(data.GetTargetNavigationMode(), NAVIGATION_MODE_RUNNING_STATION);
  EXPECT_EQ(data.GetElevationMode(), NAVIGATION_ELEVATION_SURFACE);
  EXPECT_TRUE(data.SteeringEqualsStationing());
  EXPECT_EQ(data.GetTargetStation(), kUnset);
  EXPECT_EQ(data.SteeringFeatureVerticalOffset(), kUnset);
  EXPECT_EQ(data.UserdefinedGrade(), 0.0);
  EXPECT_TRUE(data.UserdefinedGradeAddedToCL());
  EXPECT_EQ(data.ExtendFeatureOffset(), 0.1);
  // These are the values a store holds before any record is read. The missing-record check in the
  // next test leans on them: type 29 there shows that the feature was not touched.
  const CNavigationData::RoadFeature feature = data.ExtendFeature();
  EXPECT_EQ(feature.name, CString(L"CL###"));
  EXPECT_EQ(feature.index, -1);
  EXPECT_EQ(feature.side, 3);
  EXPECT_EQ(feature.type, 29);
}

TEST(NavigationData, TheRecordComesBackAsItWasWrittenAndAMissingOneChangesNothing)
{
  auto file = MachineFileWith(L"");
  CNavigationData written;
  // The settings changed here all move away from their defaults, so a field lost in writing or
  // reading would show up as its default. Target station and grade are left alone, to check that
  // kUnset and 0.0 come through the file as well.
  written.SetTargetNavigationMode(NAVIGATION_MODE_CLOSEST_STATION);
  written.SetElevationMode(NAVIGATION_ELEVATION_EXTEND_GRADE);
  written.SetSteeringEqualsStationing(false);
  written.SetSteeringFeatureVerticalOffset(-0.15);
  // The name has 40 characters and the setter cuts it at once, so the store already holds 33
  // before anything is written. The comparison with the name read back is therefore between two
  // cut names.
  written.SetExtendFeature({L"0123456789012345678901234567890123456789", 3, 1, 25});
  written.SetExtendFeatureOffset(0.4);
  EXPECT_EQ(written.ExtendFeature().name.GetLength(), 33);
  written.BuildXML(*file);
  written.BuildXML(*file);
  XMLNavigation record;
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_FALSE(file->ExtractRecord(record, 1));
  EXPECT_EQ(record.Feature.ApplysTo, CString());

  CNavigationData read;
  read.UpdateParametersFromXML(*file);
  EXPECT_EQ(read.GetTargetNavigationMode(), NAVIGATION_MODE_CLOSEST_STATION);
  EXPECT_EQ(read.GetElevationMode(), NAVIGATION_ELEVATION_EXTEND_GRADE);
  EXPECT_FALSE(read.SteeringEqualsStationing());
  EXPECT_EQ(read.SteeringFeatureVerticalOffset(), -0.15);
  EXPECT_EQ(read.GetTargetStation(), kUnset);
  EXPECT_EQ(read.UserdefinedGrade(), 0.0);
  EXPECT_EQ(read.ExtendFeatureOffset(), 0.4);
  EXPECT_EQ(read.ExtendFeature().name, written.ExtendFeature().name);
  EXPECT_EQ(read.ExtendFeature().index, 3);
  EXPECT_EQ(read.ExtendFeature().side, 1);
  EXPECT_EQ(read.ExtendFeature().type, 25);

  CNavigationData untouched;
  // Setting 0.7 beforehand tells a value that was kept from one put back to its default of 0.1.
  // The propulsion behaves differently: there a missing record brings in the record's defaults.
  untouched.SetExtendFeatureOffset(0.7);
  auto empty = MachineFileWith(L"");
  untouched.UpdateParametersFromXML(*empty);
  EXPECT_EQ(untouched.ExtendFeatureOffset(), 0.7);
  EXPECT_EQ(untouched.ExtendFeature().type, 29);
}

TEST(NavigationData, AFeatureNameInTheFileIsCut)
{
  auto file = MachineFileWith(L"");
  XMLNavigation record;
  // The record is made directly, without the store's setter, so the cut must happen on reading. Of
  // the 40 characters the first 33 remain: three runs of a to j and then abc.
  record.Feature.Name = L"abcdefghijabcdefghijabcdefghijabcdefghij";
  ASSERT_TRUE(file->CreateRecord(record));
  CNavigationData data;
  data.UpdateParametersFromXML(*file);
  EXPECT_EQ(data.ExtendFeature().name, CString(L"abcdefghijabcdefghijabcdefghijabc"));
}
