// The slope sensor base: its events, reading with and without a controller, lock and design
// slope on its buttons, simulation, the machine-file record, and buttons deleted while producers
// keep calling into them.
#include "dovrel/slope/SlopeSensor.h"

#include "dovrel/sensor/SlopeControlInterface.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/SlopeControlButton.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace slopesensortest {
namespace {

class RecordingSlopeController : public CSlopeControlInterface {
public:
  bool OpenComms() override
  {
    SetControlCommsState(COMMS_CONNECTED);
    return true;
  }
  bool CloseComms() override
  {
    SetControlCommsState(COMMS_DISCONNECTED);
    return true;
  }
  CString Identifier() const override { return L"Recording"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override { return nullptr; }
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>&) override {}
  // One offset serves whatever sensor is passed, so a test that attached two sensors would see
  // them share it.
  void SetSlopeOffset(CSlopeSensor*, double o) override { offset = o; }
  double GetSlopeOffset(CSlopeSensor*, bool) override { return offset; }
  double offset = 0.0;
};

// The zero timeout makes this a poll. The fixture's events reset themselves, so a true answer also
// consumes the signal, and the next call answers false until the event is set again.
bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

class SlopeSensorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The second argument, FALSE, asks for an auto-reset event. With manual reset, the checks that
    // expect no new signal would still see the old one.
    change_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    slopeChange_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    sensor_.SetChangeEvent(change_);
    sensor_.SetSlopeChangeEvent(slopeChange_);
  }
  void TearDown() override
  {
    sensor_.DeleteButton();
    ::CloseHandle(change_);
    ::CloseHandle(slopeChange_);
  }
  CSlopeControlButton* Button(bool second)
  {
    // The cast is unchecked, so it relies on GetButton returning a CSlopeControlButton. First and
    // second buttons get the ids 1 and 2.
    return static_cast<CSlopeControlButton*>(sensor_.GetButton(nullptr, second ? 2 : 1, second));
  }

  CSlopeSensor sensor_{L"Cross", SLOPE_AXIS_CROSS};
  HANDLE change_ = nullptr;
  HANDLE slopeChange_ = nullptr;
};

TEST_F(SlopeSensorTest, AnEqualReportWakesTheMachineButNotTheImplement)
{
  sensor_.NewSlope(0.02);
  EXPECT_TRUE(Signalled(slopeChange_));
  EXPECT_TRUE(Signalled(change_));
  // Both signals of the first report were consumed by the checks above, so what is seen next comes
  // from this equal value alone.
  sensor_.NewSlope(0.02);
  EXPECT_FALSE(Signalled(slopeChange_));
  EXPECT_TRUE(Signalled(change_));
  // NaN compares unequal to every number, so a comparison with the stored 0.02 finds a change.
  sensor_.NewSlope(NAN);
  EXPECT_TRUE(Signalled(slopeChange_)) << "NaN counts as a change";
}

TEST_F(SlopeSensorTest, ReportsAreIgnoredWhileSimulatingButStillWakeTheMachine)
{
  sensor_.EnterSimulationMode(true, false);
  sensor_.SetDynamicSimulatedSlope(0.01);
  ASSERT_TRUE(Signalled(slopeChange_));
  ASSERT_TRUE(Signalled(change_));
  sensor_.SetDynamicSimulatedSlope(0.01);
  EXPECT_FALSE(Signalled(change_)) << "an unchanged simulated value signals nothing";
  // A real report during simulation sets the machine's event only; the reading below still gives
  // the simulated 0.01, not 0.5.
  sensor_.NewSlope(0.5);
  EXPECT_TRUE(Signalled(change_));
  EXPECT_FALSE(Signalled(slopeChange_));
  double slope = 0;
  ASSERT_TRUE(sensor_.GetSlope(slope));
  EXPECT_EQ(slope, 0.01);
  // No controller is attached, so validity and the connected state come from the simulation. The
  // same sensor outside simulation is invalid and disconnected, as the next test shows.
  EXPECT_TRUE(sensor_.SlopeValid());
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_CONNECTED);
  sensor_.SetPlaybackSimulatedSlope(0.3);
  ASSERT_TRUE(sensor_.GetSlope(slope));
  EXPECT_EQ(slope, 0.01) << "playback is not on";
  // The extra slope is added to the dynamic one: 0.01 + 0.001 reads as 0.011. The sum is rounded,
  // hence the comparison with a tolerance.
  sensor_.SetExtraSimulatedSlope(0.001);
  sensor_.SetDynamicSimulatedSlope(0.01);
  ASSERT_TRUE(sensor_.GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.011);
  sensor_.EnterSimulationMode(false, false);
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_CONNECTED) << "leaving simulation keeps the state";
}

TEST_F(SlopeSensorTest, ReadingDependsOnTheControllersConnection)
{
  sensor_.NewSlope(0.04);
  double slope = 9.0;
  ASSERT_TRUE(sensor_.GetSlope(slope)) << "no controller: the stored value, valid or not";
  EXPECT_EQ(slope, 0.04);
  EXPECT_FALSE(sensor_.SlopeValid());
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_DISCONNECTED);
  RecordingSlopeController controller;
  sensor_.SetControlInterface(&controller);
  // 9.0 is a marker: a refused read must leave the caller's variable as it was.
  slope = 9.0;
  EXPECT_FALSE(sensor_.GetSlope(slope));
  EXPECT_EQ(slope, 9.0);
  controller.OpenComms();
  EXPECT_TRUE(sensor_.GetSlope(slope));
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_CONNECTED) << "no own state: the controller's";
  sensor_.SetCommsState(COMMS_DISCONNECTED);
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_DISCONNECTED) << "an own state wins";
  EXPECT_TRUE(sensor_.SetOffset(0.003));
  EXPECT_EQ(sensor_.GetOffset(false), 0.003);
  // The controller is a local and dies before the fixture's sensor, so it has to be detached
  // before the test ends. From here a set offset is still answered with true but not kept: 0.5
  // goes in and 0.0 comes back.
  sensor_.SetControlInterface(nullptr);
  EXPECT_TRUE(sensor_.SetOffset(0.5));
  EXPECT_EQ(sensor_.GetOffset(false), 0.0);
}

TEST_F(SlopeSensorTest, DefaultsOfTheBase)
{
  // The base accepts valve settings without keeping them, so true does not mean stored: 5 is set
  // and 0 is read.
  EXPECT_TRUE(sensor_.SetSlopeValveGain(5));
  EXPECT_EQ(sensor_.SlopeValveGain(), 0);
  EXPECT_TRUE(sensor_.SetSlopeRaiseValveOffset(5));
  EXPECT_EQ(sensor_.SlopeRaiseValveOffset(), 0);
  EXPECT_FALSE(sensor_.CanSetValveGain());
  EXPECT_FALSE(sensor_.SetMeasuredSlope(0.1));
  EXPECT_TRUE(sensor_.InUse());
  EXPECT_FALSE(sensor_.PassiveSlopeUpdate());
  EXPECT_EQ(std::wstring(sensor_.Identifier()), L"Slope Sensor");
  EXPECT_EQ(sensor_.MountPoint(), SLOPE_MOUNT_ANY);
  EXPECT_FALSE(sensor_.CanSetSlope());
  sensor_.OverrideCanSetSlope(true);
  EXPECT_TRUE(sensor_.CanSetSlope());
  // Removing the fixture's event does not leave the sensor without one; it falls back to the event
  // it owns.
  sensor_.RemoveChangeEvent();
  EXPECT_EQ(sensor_.ChangeEvent(), sensor_.OwnEvent());
  EXPECT_NE(sensor_.ChangeEvent(), nullptr);
}

TEST_F(SlopeSensorTest, LockAnd2DModeDecideTheTargetAndTheSetPointShown)
{
  // Both buttons exist before the first change, so the checks below see updates pushed to them
  // rather than values given at creation.
  CSlopeControlButton* first = Button(false);
  CSlopeControlButton* second = Button(true);
  sensor_.SetLockedSlope(true, 0.02);
  EXPECT_TRUE(first->SlopeState().own.setPoint == 0.02 && second->SlopeState().own.slopeLocked);
  sensor_.SetDesignSlope(0.05);
  EXPECT_EQ(first->SlopeState().own.setPoint, 0.02) << "ignored while locked";
  double value = 0;
  // With true as second argument the answer covers the lock alone; with false, 2D mode counts as
  // locked too. That is why the two calls differ once 2D mode is on and the lock is off.
  EXPECT_TRUE(sensor_.LockedSlope(value, true));
  sensor_.SetLockedSlope(false);
  EXPECT_FALSE(sensor_.LockedSlope(value, false));
  EXPECT_EQ(value, 0.02);
  sensor_.SetDesignSlope(0.05);
  EXPECT_EQ(second->SlopeState().own.setPoint, 0.05);
  sensor_.Set2DMode(true);
  EXPECT_TRUE(sensor_.LockedSlope(value, false));
  EXPECT_FALSE(sensor_.LockedSlope(value, true));
  // The locked slope outlives the unlocking, so 2D mode shows the earlier 0.02 and neither 0.05
  // nor 0.06.
  sensor_.SetDesignSlope(0.06);
  EXPECT_EQ(second->SlopeState().own.setPoint, 0.02) << "2D mode shows the locked slope";
  sensor_.SetSlopeDisplayOffset(0.01);
  EXPECT_EQ(first->State().slopeOffset, 0.0);
  sensor_.Set2DMode(false);
  // Leaving 2D mode is followed by another GetButton call, and it is the button returned here that
  // must show the offset held back above.
  CSlopeControlButton* again = Button(false);
  EXPECT_EQ(again->State().slopeOffset, 0.01) << "the stored offset reappears on a refresh";
}

TEST_F(SlopeSensorTest, ASecondButtonReplacesTheOldSecondOnly)
{
  CSlopeControlButton* first = Button(false);
  // The result is dropped on purpose: the next call replaces this button, so a kept pointer would
  // be stale.
  Button(true);
  CSlopeControlButton* second = Button(true);
  sensor_.SetSlopeValid(true);
  EXPECT_TRUE(first->SlopeState().own.slopeValid);
  EXPECT_TRUE(second->SlopeState().own.slopeValid);
}

TEST_F(SlopeSensorTest, ButtonModesFollowTheSlopeMode)
{
  // The mode is set before any button exists, so a new button must pick up the current mode. The
  // later changes must reach a button already made.
  sensor_.SetGPSMode();
  CSlopeControlButton* first = Button(false);
  EXPECT_EQ(first->DisplayMode(), SLOPE_MODE_GPS);
  sensor_.SetTSMode();
  EXPECT_EQ(first->DisplayMode(), SLOPE_MODE_TS);
  sensor_.SetSlopeMode(false);
  EXPECT_EQ(first->DisplayMode(), SLOPE_MODE_SLOPE);
  EXPECT_EQ(sensor_.SlopeModeValue(), CSlopeSensor::MODE_SLOPE);
}

TEST(SlopeSensorRecord, BuildXMLReadsBackEveryField)
{
  const struct {
    SlopeSensorAxis axis;
    SlopeSensorMountPoint mount;
    const wchar_t* axisText;
    const wchar_t* mountText;
  } cases[] = {
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY, L"MainSlope", L"Body"},
      {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT_SECONDARY, L"CrossSlope", L"Implement Secondary"},
      {static_cast<SlopeSensorAxis>(7), SLOPE_MOUNT_ANY, L"NoAxis", L"Any"},
  };
  for (const auto& c : cases) {
    CXMLMachineFile file;
    ASSERT_TRUE(file.ReadFromString(L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>"));
    XMLMachine header;
    file.ExtractHeader(header, 0);
    {
      // This sensor lives in its own block, so the checks after it depend on the file and not on
      // its state.
      CSlopeSensor sensor(L"Blade", c.axis);
      sensor.SetMountPoint(c.mount);
      sensor.SetLockedSlope(true, 0.0125);
      sensor.BuildXML(file);
      // The middle write stores other values, unlocked and 0.5, so the last one has to overwrite a
      // record that differs. Appending instead would leave a second record for the check at index
      // 1 to find.
      sensor.SetLockedSlope(false, 0.5);
      sensor.BuildXML(file); // modifies the record in place
      sensor.SetLockedSlope(true, 0.0125);
      sensor.BuildXML(file);
    }
    XMLSlopeSensor record;
    // Name, axis and mount point identify the wanted record; type, lock and slope are then read
    // from the file.
    record.Name = L"Blade";
    record.Axis = c.axisText;
    record.MountPoint = c.mountText;
    ASSERT_TRUE(file.ExtractRecord(record, 0, nullptr)) << c.axisText;
    EXPECT_EQ(std::wstring(record.Type), L"Slope Sensor");
    EXPECT_TRUE(record.Locked);
    EXPECT_EQ(record.LockedSlope, 0.0125);
    XMLSlopeSensor second = record;
    EXPECT_FALSE(file.ExtractRecord(second, 1, nullptr)) << "one record only";

    CSlopeSensor reader(L"Blade", c.axis, file);
    // The constructor ran before the mount point was set, when it was still the default. Reading
    // again afterwards lets the record of this mount match.
    reader.SetMountPoint(c.mount);
    reader.UpdateParametersFromXML(file);
    double value = 0;
    EXPECT_TRUE(reader.LockedSlope(value, true)) << c.axisText;
    EXPECT_EQ(value, 0.0125);
    EXPECT_TRUE(reader.CanSetSlope());

    CSlopeSensor stranger(L"Other", c.axis);
    stranger.SetLockedSlope(true, 0.3);
    stranger.UpdateParametersFromXML(file);
    EXPECT_TRUE(stranger.LockedSlope(value, true));
    EXPECT_EQ(value, 0.3) << "no matching record: unchanged";
  }
}

TEST(SlopeSensorButtons, DeletingButtonsWhileProducersCallIntoThemIsSafe)
{
  CSlopeSensor sensor(L"Cross", SLOPE_AXIS_CROSS);
  std::atomic<bool> stop{false};
  // The producer calls into the buttons without pause while the main thread creates and deletes
  // them. The remainders by 2, 3 and 10 vary the combinations, and the slope differs from the one
  // before on each pass, so every report is a change.
  std::thread producer([&] {
    int i = 0;
    while (!stop.load()) {
      sensor.SetCommsState(i % 2 ? COMMS_CONNECTED : COMMS_DISCONNECTED);
      sensor.Set2DMode(i % 3 == 0);
      sensor.Update3DSensorConnection(i % 2 == 0);
      sensor.UpdatePosFix(static_cast<unsigned short>(i & 0xF), true);
      sensor.SetSlopeValid(i % 2 == 0);
      sensor.NewSlope(0.001 * (i % 10));
      ++i;
    }
  });
  // There is no expectation to fail here: trouble would show as a crash, a hang or a sanitizer
  // report.
  for (int round = 0; round < 200; ++round) {
    sensor.GetButton(nullptr, 1, false);
    sensor.GetButton(nullptr, 2, true);
    sensor.DeleteButton();
  }
  // The flag must be set before the join, or the join would wait forever. The join must come
  // before the sensor goes out of scope, as the thread holds a reference to it.
  stop.store(true);
  producer.join();
}

} // namespace
} // namespace slopesensortest
