// A machine built from its machine file: the header keys it reads, the inputs worked out for files
// written before the control type was stored, the body dimensions, the null components it starts
// with, the primary sensor each configuration gets, the prototype, and the project hooks.
#include "rigvane/tests/support/MachineTestSupport.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/GPS.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <gtest/gtest.h>

namespace machine_construction_test {
namespace {

using namespace rigvanetest;

// One machine file to write and the three inputs expected of the machine built from it. An empty
// header value stands for a file that does not store that key.
struct InputCase {
  const char* what;
  CString controlType, positionInput, sensorInput; // header values
  std::vector<CString> controlInterfaces;
  std::vector<CString> slopeSensors;
  int dualMode; // -1: no element, else its value
  CString expectControl, expectPosition, expectSensor;
};

class MachineInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(MachineInputs, HeaderAndLegacyWalkGiveTheInputs)
{
  const InputCase& c = GetParam();
  MachineFileSpec spec;
  spec.header.Name = L"Dozer";
  spec.header.CurrentControlType = c.controlType;
  spec.header.CurrentPositionInput = c.positionInput;
  spec.header.CurrentSensorInput = c.sensorInput;
  spec.controlInterfaces = c.controlInterfaces;
  spec.slopeSensors = c.slopeSensors;
  // The one number covers three files: -1 writes no element, 0 writes it as false and 1 writes it
  // as true.
  spec.hasDualMode = c.dualMode >= 0;
  spec.dualMode = c.dualMode > 0;
  auto file = MakeMachineFile(spec);
  // The inputs are worked out during construction, so they can be read without opening anything.
  RecordingMachine machine(L"Dozer", *file);
  EXPECT_EQ(machine.ControlType(), c.expectControl);
  EXPECT_EQ(machine.PositionInput(), c.expectPosition);
  EXPECT_EQ(machine.SensorInput(), c.expectSensor);
}

// The walk over the records matters when the header has no control type. Kordel records alone give
// Kordel for whatever input is not set, and an enhanced slope sensor turns the sensor input into
// Orvan Squared. The first controller other than Kordel wins: Kordel, Vurmel, SNet gives Vurmel
// and leaves the inputs empty. A dual mode of 1 sets the sensor input even for Vurmel, while 0
// changes nothing. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, MachineInputs,
    ::testing::Values(
        InputCase{"KordelRecordsOnly", L"", L"", L"", {L"Kordel", L"Kordel"}, {}, -1, L"Kordel", L"Kordel", L"Kordel"},
        InputCase{"ImuEnhancedSlope", L"", L"", L"", {L"Kordel"}, {L"Mast", L"IMU Enhanced Kordel"}, -1, L"Kordel",
                  L"Kordel", L"Orvan Squared"},
        InputCase{"OrvanSquaredSlope", L"", L"", L"", {L"Kordel"}, {L"Orvan Squared"}, -1, L"Kordel", L"Kordel",
                  L"Orvan Squared"},
        InputCase{"KordelKeepsSetInputs", L"", L"Generic", L"None", {L"Kordel"}, {L"IMU Enhanced Kordel"}, -1,
                  L"Kordel", L"Generic", L"None"},
        InputCase{"FirstOtherControllerWins", L"", L"", L"", {L"Kordel", L"Vurmel", L"SNet"}, {}, -1, L"Vurmel", L"",
                  L""},
        InputCase{"LegacyDualModeRecord", L"", L"", L"", {L"Vurmel"}, {}, 1, L"Vurmel", L"", L"Orvan Squared"},
        InputCase{"LegacyDualModeOff", L"", L"", L"", {L"Kordel"}, {}, 0, L"Kordel", L"Kordel", L"Kordel"},
        InputCase{"SetControlTypeIgnoresDualMode", L"Vurmel", L"Generic", L"None", {L"Kordel"},
                  {L"IMU Enhanced Kordel"}, 1, L"Vurmel", L"Generic", L"None"},
        InputCase{"NoControllerRecords", L"", L"", L"", {}, {}, -1, L"", L"", L""}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.what); });

TEST(MachineConstruction, HeaderKeysAreRead)
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader";
  spec.header.CurrentSensorType = L"pzGPS";
  spec.header.CurrentMountPoint = L"Cab";
  spec.header.CurrentControlType = L"None";
  auto file = MakeMachineFile(spec);
  ASSERT_TRUE(file->CreateboolElement(L"IsVirtual", true)); // the header writer leaves it out
  RecordingMachine machine(L"Grader", *file);
  EXPECT_EQ(machine.Name(), CString(L"Grader"));
  EXPECT_TRUE(machine.IsVirtualMachine());
  EXPECT_EQ(machine.ControlSystemName(), CString(L"pzGPS"));
  // The header stores the mount as text and the machine keeps the converted value, so the
  // expectation goes through the same conversion.
  EXPECT_EQ(machine.CurrentMountPoint(), SensorMountPointFromIdentifier(L"Cab"));
  EXPECT_EQ(machine.ControlType(), CString(L"None"));
  // Renaming replaces the name read at construction.
  machine.ChangeName(L"Other");
  EXPECT_EQ(machine.Name(), CString(L"Other"));
}

TEST(MachineConstruction, BodyDimensionsDefaultWithoutARecord)
{
  auto plain = PlainMachineFile();
  RecordingMachine defaults(L"Test", *plain);
  EXPECT_EQ(defaults.BodyLength(), 5.0);
  EXPECT_EQ(defaults.BodyWidth(), 2.5);
  EXPECT_EQ(defaults.BodyHeight(), 3.0);

  MachineFileSpec spec;
  spec.header.Name = L"Test";
  spec.hasDimensions = true;
  // Length, width and height in that order; three different values, none of them a default, would
  // reveal a swapped or ignored field.
  spec.dimensions = {7.25, 3.5, 4.0};
  auto file = MakeMachineFile(spec);
  RecordingMachine sized(L"Test", *file);
  EXPECT_EQ(sized.BodyLength(), 7.25);
  EXPECT_EQ(sized.BodyWidth(), 3.5);
  EXPECT_EQ(sized.BodyHeight(), 4.0);
}

TEST(MachineConstruction, StartsWithTheNullComponentsAndOnlyTheAsciiOutput)
{
  auto file = PlainMachineFile();
  RecordingMachine machine(L"Test", *file);
  // A missing component is a null object and not a null pointer, so the machine's code can call it
  // without checking first.
  ASSERT_NE(machine.Implement(), nullptr);
  EXPECT_EQ(machine.Implement(), machine.NullImplement());
  // Asking for a blade by a name the machine does not have gives the same null implement.
  EXPECT_EQ(machine.Implement(L"Any blade"), machine.Implement());
  ASSERT_NE(machine.PrimarySensor(), nullptr);
  // The cast brings both sides to the base type, so that the comparison is between pointers to the
  // same sensor object.
  EXPECT_EQ(machine.PrimarySensor(), static_cast<CPositionSensor*>(machine.NullSensor()));
  EXPECT_EQ(machine.PrimarySensor()->Identifier(), CString(L"NoPositionSensor"));
  EXPECT_EQ(machine.SurveySensor(), machine.PrimarySensor());
  ASSERT_NE(machine.Propulsion(), nullptr);
  EXPECT_EQ(machine.Propulsion(), static_cast<CPropulsion*>(machine.NullPropulsion()));
  EXPECT_EQ(machine.Propulsion()->Identifier(), CString(L"None"));
  ASSERT_EQ(machine.ControlInterfaces().size(), 1u);
  EXPECT_EQ(machine.ControlInterfaces()[0], static_cast<CControlInterface*>(machine.AsciiOutput()));
  EXPECT_EQ(machine.ControlInterfaces()[0]->Identifier(), CAsciiIO::StaticIdentifier());
  EXPECT_TRUE(machine.PositionSensors().empty());
  EXPECT_TRUE(machine.HasEventsToWaitOn());
  EXPECT_FALSE(machine.EventThreadRunning());
  CGeoPoint p(1.0, 2.0, 3.0);
  // The null sensor answers calls but reports that it has no position.
  EXPECT_FALSE(machine.PrimarySensor()->GetPosition(p));
}

TEST(MachineConstruction, APrototypeHasNullComponentsButNoOutputAndNothingToWaitOn)
{
  // The default constructor takes no machine file, so there is no record from which an ASCII
  // output could be made.
  RecordingMachine prototype;
  EXPECT_EQ(prototype.Implement(), prototype.NullImplement());
  EXPECT_EQ(prototype.PrimarySensor()->Identifier(), CString(L"NoPositionSensor"));
  EXPECT_EQ(prototype.Propulsion()->Identifier(), CString(L"None"));
  EXPECT_TRUE(prototype.ControlInterfaces().empty());
  EXPECT_EQ(prototype.AsciiOutput(), nullptr);
  EXPECT_FALSE(prototype.HasEventsToWaitOn());
  // Its event thread ends at once; the shutdown reaps it.
  EXPECT_TRUE(prototype.OpenComms());
  // True although there was nothing for the thread to wait on: ending early does not count as a
  // failed shutdown.
  EXPECT_TRUE(prototype.ShutDownEventThread(false));
  EXPECT_FALSE(prototype.EventThreadRunning());
}

// The two header settings that choose the sensor, and the kind of object they must lead to.
struct SensorCase {
  const char* what;
  CString sensorType, positionInput;
  enum Kind { Receiver, LaserReceiver, Station, HubReceiver } kind;
};

class MachinePrimarySensor : public ::testing::TestWithParam<SensorCase> {};

TEST_P(MachinePrimarySensor, CreatePositionMakesTheSensorTheSettingsCallFor)
{
  const SensorCase& c = GetParam();
  MachineFileSpec spec;
  spec.header.Name = L"Test";
  spec.header.CurrentSensorType = c.sensorType;
  spec.header.CurrentPositionInput = c.positionInput;
  spec.header.CurrentControlType = L"None";
  auto file = MakeMachineFile(spec);
  RecordingMachine machine(L"Test", *file);
  // CreatePosition hands the sensor to the caller, who has to delete it, while the machine keeps
  // bare pointers to it as primary sensor and in its list.
  std::unique_ptr<CPositionSensor> sensor(machine.CreatePosition(*file, SensorMountPoint(9)));
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(machine.PrimarySensor(), sensor.get());
  ASSERT_EQ(machine.PositionSensors().size(), 1u);
  EXPECT_EQ(machine.PositionSensors()[0], sensor.get());
  EXPECT_EQ(machine.CurrentMountPoint(), SensorMountPoint(9));
  // The sensor is named after the mount point it was created for, not after its type.
  EXPECT_EQ(sensor->Name(), IdentifierFromSensorMountPoint(SensorMountPoint(9)));
  // The concrete class is found by dynamic_cast, because the machine hands out each kind as a
  // plain CPositionSensor.
  switch (c.kind) {
  case SensorCase::LaserReceiver:
    EXPECT_NE(dynamic_cast<CpzGPS*>(sensor.get()), nullptr);
    break;
  case SensorCase::Station:
    EXPECT_NE(dynamic_cast<CKorvelmMC*>(sensor.get()), nullptr);
    break;
  case SensorCase::HubReceiver:
    EXPECT_NE(dynamic_cast<vendrak::CGPS*>(sensor.get()), nullptr);
    break;
  // The identifier alone does not rule out the laser and hub receivers, so the plain receiver is
  // also checked not to be one of them.
  case SensorCase::Receiver:
    EXPECT_EQ(sensor->Identifier(), CGPS::StaticIdentifier());
    EXPECT_EQ(dynamic_cast<CpzGPS*>(sensor.get()), nullptr);
    EXPECT_EQ(dynamic_cast<vendrak::CGPS*>(sensor.get()), nullptr);
    break;
  }
  // The machine's pointers go back to the null sensor before the sensor is freed.
  machine.AddPositionSensor(machine.NullSensor(), true);
  // Communications are closed while the sensor is still whole; the unique_ptr frees it at the end
  // of the test, before the machine goes.
  sensor->CloseComms();
}

// The sensor type decides first: pzGPS and TotalStation get their own classes although the
// position input is Vendrak. For GPS the position input chooses between the hub's receiver and the
// plain one. An unknown type falls back to the plain receiver and not to a null pointer.
INSTANTIATE_TEST_SUITE_P(
    Types, MachinePrimarySensor,
    ::testing::Values(SensorCase{"LaserAugmented", L"pzGPS", L"Vendrak", SensorCase::LaserReceiver},
                      SensorCase{"TotalStation", L"TotalStation", L"Vendrak", SensorCase::Station},
                      SensorCase{"SensorHub", L"GPS", L"Vendrak", SensorCase::HubReceiver},
                      SensorCase{"Receiver", L"GPS", L"Generic", SensorCase::Receiver},
                      SensorCase{"UnknownType", L"Quolvern", L"Kordel", SensorCase::Receiver}),
    [](const ::testing::TestParamInfo<SensorCase>& info) { return std::string(info.param.what); });

// A sensor that records the order of the project-change calls across sensors.
class ProjectSensor : public CNoPositionSensor {
public:
  // The log is kept by reference, so it must outlive the sensors; the test declares it before
  // them.
  ProjectSensor(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void ProjectChanged() override { m_log.push_back(m_name + " told"); }
  void WaitForProjectChangeFinish() override { m_log.push_back(m_name + " waited"); }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST(MachineConstruction, ProjectChangeTellsEverySensorBeforeWaitingForAny)
{
  auto file = PlainMachineFile();
  RecordingMachine machine(L"Test", *file);
  std::vector<std::string> log;
  // Both sensors write to one log, which is what makes the order between them visible.
  ProjectSensor a(log, "a"), b(log, "b");
  // Added as plain members of the list, so the machine's null primary stays in place.
  machine.AddPositionSensor(&a, false);
  machine.AddPositionSensor(&b, false);
  machine.ProjectChanged();
  // Both calls run through the sensors in the order they were added. Telling and waiting sensor by
  // sensor would log "a told", "a waited" first, and "b" could not start its change until "a" had
  // finished.
  EXPECT_EQ(log, (std::vector<std::string>{"a told", "b told", "a waited", "b waited"}));
}

} // namespace
} // namespace machine_construction_test
