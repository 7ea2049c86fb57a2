// The null position sensor and the null reverse switch: every answer says that nothing is there,
// the sensor never touches the machine file, and the base's position read stays false because it
// never connects.
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/NoReverseSwitch.h"

#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

namespace {

// The sensor is default-constructed with no machine file or window behind it, so every answer
// checked here comes from the object alone.
TEST(NoPositionSensor, AnswersThatNothingIsThere)
{
  CNoPositionSensor sensor;
  EXPECT_EQ(sensor.Identifier(), CString(L"NoPositionSensor"));
  EXPECT_EQ(sensor.GetSensorType(), CString(L"NoPositionSensor"));
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor.CommsConnected());
  EXPECT_FALSE(sensor.CloseComms());
  EXPECT_FALSE(sensor.Simulator());
  EXPECT_FALSE(sensor.Installed());
  EXPECT_FALSE(sensor.IsLocalizationRequiredAndNotAvailable());
  EXPECT_EQ(sensor.StringID(), 0u);
  EXPECT_EQ(sensor.GetSetupMenuFlags(), 0u);
  EXPECT_EQ(sensor.ConnectionDialog(L"Connecting", nullptr), nullptr);
  EXPECT_EQ(sensor.GetButton(nullptr, 1), nullptr);
  EXPECT_EQ(sensor.LockButton(), nullptr);
  // Precision limits and RMS readings share one loop because all must be exactly 0.0; a failure
  // shows the value but not which getter gave it.
  for (double v : {sensor.MaxAllowableStaticHorzPrecisions(), sensor.MaxAllowableStaticVertPrecisions(),
                   sensor.MaxAllowableMovingHorzPrecisions(), sensor.MaxAllowableMovingVertPrecisions(),
                   sensor.MaxAllowableControlHorzPrecisions(), sensor.MaxAllowableControlVertPrecisions(),
                   sensor.PosHorzRMS(), sensor.PosVertRMS()})
    EXPECT_EQ(v, 0.0);
}

// Both overloads get the same point, so the single check after them covers either one writing to
// it.
TEST(NoPositionSensor, BothPositionReadsAnswerFalseAndWriteNothing)
{
  CNoPositionSensor sensor;
  sensor.NewPosition(CGeoPoint(100.0, 200.0, 30.0)); // dropped
  // The northing differs from the dropped 100.0 and from zero, so a read that stored either would
  // fail the check for 1.0.
  CGeoPoint point(1.0, 2.0, 3.0);
  EXPECT_FALSE(sensor.GetPosition(point));
  double time = 42.0;
  EXPECT_FALSE(sensor.GetPosition(point, time));
  EXPECT_EQ(point.Northing(), 1.0);
  EXPECT_EQ(time, 42.0);
  CString reason = L"kept";
  EXPECT_FALSE(sensor.PositionDataValid(reason, true));
  EXPECT_EQ(reason, CString(L"kept"));
}

TEST(NoPositionSensor, LeavesTheMachineFileUnchangedAndReportsNoChange)
{
  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLMachine header;
  header.Name = L"Test";
  ASSERT_TRUE(file.CreateHeader(header));
  // The XPath matches elements at any depth; this snapshot is compared once, after both the build
  // and the update, and so covers both calls.
  const CString before = file.SelectTextNodes(L"//*");
  CNoPositionSensor sensor;
  sensor.BuildXML(file);
  // Starts true so that the later check proves the call clears the flag; starting at false would
  // also pass if it were left untouched.
  bool changed = true;
  sensor.UpdateParametersFromXML(file, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(file.SelectTextNodes(L"//*"), before);
}

TEST(NoReverseSwitch, IsNeitherInstalledNorEnabledAndNeverReportsReversing)
{
  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  CNoReverseSwitch none(file);
  EXPECT_EQ(none.Identifier(), CString(L"None"));
  EXPECT_EQ(CNoReverseSwitch::StaticIdentifier(), CString(L"None"));
  EXPECT_FALSE(none.ReverseSwitchInstalled());
  EXPECT_FALSE(none.ReverseSwitchEnabled());
  EXPECT_FALSE(none.PositionSensorReversing());
  std::vector<MenuTree> menus;
  // The id passed in comes back unchanged, 500 for 500, which together with the empty list shows
  // that no menu id was used up.
  EXPECT_EQ(none.GetControlMenuIDs(500, menus), 500);
  EXPECT_TRUE(menus.empty());
  CNoReverseSwitch copy(none);
  EXPECT_FALSE(copy.ReverseSwitchEnabled());
}

} // namespace
