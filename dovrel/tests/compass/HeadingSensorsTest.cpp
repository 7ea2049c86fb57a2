// The heading and rotation sensor bases, the "None" slope sensor and the switch interface's
// shared part: when a heading may be used, what the current alignment decides, the zero
// reference, comms opened once per switch-on, rotations only from a connected controller.
#include "dovrel/implement/RotationControlInterface.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace headingsensortest {
namespace {

// Checks the shared behaviour of the heading, rotation, slope and switch classes through small
// subclasses that stub the virtual methods and add a hook, such as an open counter or a way to set
// the comms state. Most tests run a table of cases with a new sensor for each: switches and state
// are set first, then a value is fed, then the result is read. The alignment cases also change the
// site project, which the whole process shares, so a guard object adds the road and takes it out
// again when the case ends.
constexpr double kNoValue = 2e-308;

// A heading source that counts its comms opens.
class CountingHeadingSensor : public CHeadingSensor {
public:
  // Reports success but never calls SetOnline, so the sensor stays offline after an open. The test
  // that counts opens relies on this to see a second one.
  bool OpenComms() override
  {
    ++opens;
    return true;
  }
  int opens = 0;
};

// The site project's current alignment for the length of a test.
class CurrentAlignment {
public:
  // With no project or no road, m_project stays null: the destructor then does nothing and Set()
  // is false.
  explicit CurrentAlignment(CGeoRoad* road)
  {
    CQJ3File* project = CSiteParameters::Instance()->m_pProject;
    if (!project || !road)
      return;
    m_project = project;
    m_before = project->NumberOfAlignments();
    project->AddAlignment(road, 0, 0, 0, static_cast<std::uint16_t>(900 + m_before));
    // The road was added at the end, so the count from before is its index: with 2 alignments
    // already there, the new one is index 2.
    project->SetCurrentAlignmentIndex(m_before);
  }
  ~CurrentAlignment()
  {
    // Removing at the same index takes off whatever was added at the end, and the alignments below
    // m_before are left alone.
    if (m_project)
      while (m_project->NumberOfAlignments() > m_before)
        m_project->RemoveAlignment(m_before);
  }
  // Lets a test assert that its road really became the current one; without that, a case could
  // pass on the user's setting alone.
  bool Set() const { return m_project && m_project->CurrentAlignment(); }

private:
  CQJ3File* m_project = nullptr;
  std::uint16_t m_before = 0;
};

CGeoRoad* SimpleSlope()
{
  return CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 2000, 50), 0.02, CString(L"Simple"));
}

CGeoRoad* DualSlope()
{
  return CGeoRoad::CreateDualSlopeSurface(CGeoPoint(1000, 2000, 50), 0.02, 0.01, CString(L"Dual"));
}

// The program makes the site parameters at start, before any sensor thread asks for them; the
// tests do the same, so that no compass thread is the first to ask.
class SiteParametersEnvironment : public ::testing::Environment {
public:
  void SetUp() override { CSiteParameters::Instance(); }
};
// The variable exists so that its initialiser registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so nothing here deletes it.
const ::testing::Environment* const kSiteParameters =
    ::testing::AddGlobalTestEnvironment(new SiteParametersEnvironment);

} // namespace

TEST(HeadingSensor, HeadingIsZeroUnlessEnabledInUseAndOnline)
{
  const struct {
    bool enabled, inUse, online;
  } cases[] = {
      {true, true, true},  {false, true, true}, {true, false, true}, {true, true, false},
      {false, false, false}, {true, false, false},
  };
  for (const auto& c : cases) {
    CountingHeadingSensor sensor;
    sensor.SetOnline(c.online);
    sensor.SetEnabled(c.enabled);
    sensor.SetInUse(c.inUse);
    // Fed in every case, so a zero result comes from the switches and not from a missing value.
    sensor.SetHeading(1.25);
    const bool usable = c.enabled && c.inUse && c.online;
    EXPECT_DOUBLE_EQ(sensor.GetRawHeading(), usable ? 1.25 : 0.0) << c.enabled << c.inUse << c.online;
    // No zero has been set, so the heading equals the raw one.
    EXPECT_DOUBLE_EQ(sensor.GetHeading(), usable ? 1.25 : 0.0) << c.enabled << c.inUse << c.online;
  }
}

// The difference is brought into the range from 0 up to one turn: 0.25 less 1.0 is -0.75, which
// reads as 2pi - 0.75, about 5.533.
TEST(HeadingSensor, HeadingIsRawLessZeroWithinOneTurn)
{
  const struct {
    double raw, zero, expected;
  } cases[] = {
      {1.0, 0.25, 0.75},
      {0.25, 1.0, 2 * std::numbers::pi - 0.75},
      {7.0, 0.0, 7.0 - 2 * std::numbers::pi},
      {-0.5, 0.0, 2 * std::numbers::pi - 0.5},
  };
  for (const auto& c : cases) {
    CountingHeadingSensor sensor;
    sensor.SetOnline(true);
    sensor.SetEnabled(true);
    sensor.SetInUse(true);
    // SetZero takes the current heading as its reference, so the zero value is fed first and the
    // raw value after it.
    sensor.SetHeading(c.zero);
    sensor.SetZero();
    sensor.SetHeading(c.raw);
    EXPECT_NEAR(sensor.GetHeading(), c.expected, 1e-12) << c.raw << " less " << c.zero;
    // The raw heading is not wrapped: 7.0 and -0.5 come back as they were fed.
    EXPECT_DOUBLE_EQ(sensor.GetRawHeading(), c.raw);
  }
}

TEST(HeadingSensor, ZeroAtSevenRadiansReadsZero)
{
  CountingHeadingSensor sensor;
  sensor.SetOnline(true);
  sensor.SetEnabled(true);
  sensor.SetInUse(true);
  sensor.SetHeading(7.0);
  sensor.SetZero();
  EXPECT_NEAR(sensor.GetHeading(), 0.0, 1e-12);
  // The stored zero is the normalised 7.0 - 2pi: a quarter turn on reads a quarter turn.
  sensor.SetHeading(7.0 + std::numbers::pi / 2);
  // 7.0 + pi/2 is about 8.571, or 2.288 within one turn; less the stored 0.717 that leaves 1.571,
  // a quarter turn.
  EXPECT_NEAR(sensor.GetHeading(), std::numbers::pi / 2, 1e-12);
}

// In the offline case the first SetInUse(true) opens once and the first SetEnabled(true) opens
// again, while the repeats and the switch-off add nothing, giving 2. When the sensor is online, no
// switch opens anything.
TEST(HeadingSensor, SwitchingOnOpensCommsOnceAndOnlyWhenOffline)
{
  const struct {
    const char* name;
    bool online;
    int expectedOpens;
  } cases[] = {{"offline", false, 2}, {"online", true, 0}};
  for (const auto& c : cases) {
    CountingHeadingSensor sensor;
    // Set before the switches, because each switch-on looks at the online state at that moment.
    sensor.SetOnline(c.online);
    sensor.SetInUse(true);
    sensor.SetInUse(true); // no change: nothing opened
    sensor.SetEnabled(true);
    sensor.SetEnabled(true);
    sensor.SetInUse(false); // switching off opens nothing
    EXPECT_EQ(sensor.opens, c.expectedOpens) << c.name;
    EXPECT_FALSE(sensor.InUse());
    EXPECT_TRUE(sensor.EnabledByUser());
  }
}

// The order of precedence is inhibit first, then the current alignment, then the user's setting. A
// dual slope turns the sensor on although the user has it off, a simple slope turns it off
// although the user has it on, and an inhibit wins over both.
TEST(HeadingSensor, CurrentAlignmentDecidesUnlessInhibited)
{
  const struct {
    const char* name;
    // A function and not a finished road, so a road is made only when its case runs; null stands
    // for no alignment.
    CGeoRoad* (*road)();
    bool user;
    bool inhibited;
    bool expected;
  } cases[] = {
      {"no alignment, user on", nullptr, true, false, true},
      {"no alignment, user off", nullptr, false, false, false},
      {"simple slope overrides the user", SimpleSlope, true, false, false},
      {"dual slope overrides the user", DualSlope, false, false, true},
      {"inhibit beats dual slope", DualSlope, true, true, false},
      {"inhibit without alignment", nullptr, true, true, false},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so its road is removed before the next case looks at the
    // current alignment.
    CurrentAlignment alignment(c.road ? c.road() : nullptr);
    if (c.road)
      ASSERT_TRUE(alignment.Set()) << c.name;
    CountingHeadingSensor sensor;
    sensor.SetOnline(true);
    sensor.SetEnabled(c.user);
    sensor.Inhibit(c.inhibited);
    // The sensor is never put in use here, so Enabled() does not depend on that switch.
    EXPECT_EQ(sensor.Enabled(), c.expected) << c.name;
    // The user's own choice is kept apart and stays as set, whatever overrides it.
    EXPECT_EQ(sensor.EnabledByUser(), c.user) << c.name;
  }
}

TEST(HeadingSensor, ChangeEventIsTheOwnOneUnlessSet)
{
  CountingHeadingSensor sensor;
  ASSERT_NE(sensor.OwnEvent(), nullptr);
  EXPECT_EQ(sensor.ChangeEvent(), sensor.OwnEvent());
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  sensor.SetChangeEvent(event);
  EXPECT_EQ(sensor.ChangeEvent(), event);
  // Going back to the own event comes before the handle is closed, so the sensor is not left with
  // a closed one.
  sensor.RemoveChangeEvent();
  EXPECT_EQ(sensor.ChangeEvent(), sensor.OwnEvent());
  ::CloseHandle(event);
}

namespace {

class TestRotationController : public CRotationControlInterface {
public:
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Rotation"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  CRotationSensor* GetRotationSensor(CString) override { return nullptr; }
  void ReleaseRotationSensor(CString) override {}
  void GetRotationSensors(std::vector<CRotationSensor*>&) override {}
  // The stubbed OpenComms and CloseComms leave the comms state alone, so the tests set it through
  // this.
  void SetState(CommsState state) { SetControlCommsState(state); }
};

} // namespace

// A rotation counts when it is marked valid and comes either from a connected controller or from
// simulator mode. Simulator mode replaces the connection but not the valid mark, as the last case
// shows.
TEST(RotationSensor, RotationCountsOnlyFromAConnectedControllerOrASimulator)
{
  const struct {
    const char* name;
    bool controller;
    CommsState state;
    bool simulator;
    bool valid;
    bool expected;
  } cases[] = {
      {"connected and valid", true, COMMS_CONNECTED, false, true, true},
      {"connected, not valid", true, COMMS_CONNECTED, false, false, false},
      {"not connected", true, COMMS_DISCONNECTED, false, true, false},
      {"connecting", true, COMMS_CONNECTING, false, true, false},
      {"no controller", false, COMMS_CONNECTED, false, true, false},
      {"simulator without controller", false, COMMS_DISCONNECTED, true, true, true},
      {"simulator, not valid", true, COMMS_DISCONNECTED, true, false, false},
  };
  for (const auto& c : cases) {
    // Declared before the sensor, so it is destroyed after the sensor that points to it.
    TestRotationController controller;
    controller.SetState(c.state);
    CRotationSensor sensor;
    // In the cases without a controller the object above exists but is not attached, so its
    // connected state must have no effect.
    if (c.controller)
      sensor.SetControlInterface(&controller);
    sensor.SetSimulatorMode(c.simulator);
    sensor.SetRotationValid(c.valid);
    EXPECT_TRUE(sensor.SetRotationSensorOffset(0.25));
    sensor.NewRotation(1.0);
    double rotation = 0;
    // Only the return value tells whether the rotation may be used, since the output is 1.0 less
    // the offset 0.25 either way.
    EXPECT_EQ(sensor.GetRotation(rotation), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(rotation, 0.75) << c.name << ": the corrected rotation is written in every case";
    // The state is the attached controller's; without one it is disconnected, even in simulator
    // mode.
    EXPECT_EQ(sensor.GetCommsState(), c.controller ? c.state : COMMS_DISCONNECTED) << c.name;
    double offset = 0;
    // The offset's result follows the valid mark alone: in the "not connected" case it is true
    // while GetRotation gives false.
    EXPECT_EQ(sensor.GetRotationSensorOffset(offset), c.valid);
    EXPECT_DOUBLE_EQ(offset, 0.25);
  }
}

TEST(RotationSensor, StandInHasNoRotationAndNoController)
{
  TestRotationController controller;
  controller.SetState(COMMS_CONNECTED);
  CNoRotationSensor sensor;
  sensor.SetControlInterface(&controller);
  sensor.SetSimulatorMode(true);
  sensor.SetRotationValid(true);
  sensor.NewRotation(1.0);
  double rotation = 0;
  EXPECT_FALSE(sensor.GetRotation(rotation));
  // The output is overwritten although the call fails, so a caller's earlier value does not
  // survive.
  EXPECT_EQ(rotation, kNoValue);
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor.OpenComms());
  EXPECT_FALSE(sensor.CloseComms());
}

TEST(NoSlopeSensor, HoldsItsOwnSlopeUntilASimulationRuns)
{
  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  CNoSlopeSensor sensor(file);
  EXPECT_EQ(std::wstring(sensor.Identifier()), L"None");
  EXPECT_EQ(std::wstring(CNoSlopeSensor::StaticIdentifier()), L"None");
  EXPECT_EQ(std::wstring(sensor.Name()), L"None");
  EXPECT_EQ(sensor.Axis(), SLOPE_AXIS_NONE);
  EXPECT_FALSE(sensor.CanSetSlope());
  EXPECT_FALSE(sensor.InUse());

  double slope = 1;
  EXPECT_TRUE(sensor.GetSlope(slope));
  // This value is below the smallest normal double, so it is not equal to 0.0 but would become 0.0
  // where tiny values are flushed to zero.
  EXPECT_EQ(slope, kNoValue);

  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  sensor.SetChangeEvent(change);
  sensor.NewSlope(0.03);
  EXPECT_EQ(::WaitForSingleObject(change, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "no event for the own slope";
  EXPECT_TRUE(sensor.GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.03);

  // A simulation reads the base's simulated slope; leaving it reads the own one again.
  sensor.EnterSimulationMode(true, false);
  // The simulated slope is kept apart from the own one, so the 0.03 fed earlier is still there
  // once the simulation ends.
  sensor.SetDynamicSimulatedSlope(-0.01);
  EXPECT_TRUE(sensor.GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, -0.01);
  sensor.EnterSimulationMode(false, false);
  EXPECT_TRUE(sensor.GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.03);
  // The sensor lives to the end of the test, so it drops the event before the handle is closed.
  sensor.SetChangeEvent(nullptr);
  ::CloseHandle(change);
}

TEST(NoSlopeSensor, IsNeverWrittenToTheMachineFile)
{
  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  CNoSlopeSensor sensor(file);
  sensor.BuildXML(file);
  XMLSlopeSensor record;
  // The document was new and empty, so finding no slope record at index 0 shows that BuildXML
  // added none.
  EXPECT_FALSE(file.ExtractRecord(record, 0, nullptr));
}

namespace {

// Declares no copy operations, so copying it runs those of the base class, which is what the copy
// test needs.
class TestSwitchController : public CSwitchControlInterface {
public:
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Switches"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  SwitchData ReverseSwitch() override { return {}; }
  SwitchData AutoLeftSwitch() override { return {}; }
  SwitchData AutoRightSwitch() override { return {}; }
  SwitchData AutoSideShiftSwitch() override { return {}; }
  SwitchData RaiseLeftSwitch() override { return {}; }
  SwitchData RaiseRightSwitch() override { return {}; }
  SwitchData LowerLeftSwitch() override { return {}; }
  SwitchData LowerRightSwitch() override { return {}; }
  SwitchData MomentaryLeftSwitch() override { return {}; }
  SwitchData MomentaryRightSwitch() override { return {}; }
  SwitchData SurveyLeftSwitch() override { return {}; }
  SwitchData SurveyRightSwitch() override { return {}; }
  bool SetSwitchConfiguration(SwitchConfiguration) override { return true; }
  ULONG GetSwitchConfiguration() override { return SWITCH_CONFIG_SMARTKNOB; }
  void SetSimpleSwitchTypeDual(bool) override {}
  void SetSwitchChangeEvent(HANDLE) override {}
  bool SwitchDataIsValid() override { return true; }
  void SetState(CommsState state) { SetControlCommsState(state); }
};

} // namespace

TEST(SwitchControlInterface, CopiesCarryTheSharedControlPart)
{
  TestSwitchController original;
  original.SetState(COMMS_CONNECTED);
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  original.SetSensorDataEvent(event);
  original.CancelCommsOpenAttempt();

  const TestSwitchController copy(original);
  TestSwitchController assigned;
  // Assigned to an object that already exists, so the assignment operator is tested as well as the
  // copy constructor above.
  assigned = original;
  // The cast gives both list entries the same pointer-to-const type; without it the braced list
  // has no single element type.
  for (const TestSwitchController* c : {&copy, static_cast<const TestSwitchController*>(&assigned)}) {
    EXPECT_EQ(c->ControlCommsState(), COMMS_CONNECTED);
    // The handle value itself is copied, so all three objects refer to one event, and the test
    // closes it once.
    EXPECT_EQ(c->SensorDataEvent(), event);
    EXPECT_TRUE(c->CommsOpenCancelled());
  }
  ::CloseHandle(event);
}

TEST(SwitchControlInterface, SwitchDataIsTwoWordsWithTheNamedFlagBytes)
{
  SwitchData data;
  EXPECT_FALSE(data.Available());
  EXPECT_FALSE(data.On());
  data.State[0] = 1;
  data.State[2] = 1;
  data.Count = -3;
  EXPECT_TRUE(data.Available());
  EXPECT_TRUE(data.On());
  // Pins the size, so a field that is added or widened fails here.
  EXPECT_EQ(sizeof(SwitchData), 8u);
  EXPECT_EQ(static_cast<ULONG>(SWITCH_CONFIG_SMART_MOMENTARY_DUAL), 8u);
}

} // namespace headingsensortest
