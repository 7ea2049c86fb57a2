// The dozer model: what it builds from its file, its records, the slope sources of its blade,
// its sensor-button combinations, its key and its answers, and the factory's dozer row.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <algorithm>


namespace {


// The mount point is worked out from the names of the position-sensor records. An "ebrisk" record
// in first place is passed over, so {"ebrisk", "Body"} gives SMP_BODY, just as if "Body" stood
// alone. The sensor input can overrule the records, as the last row shows.
TEST(BullDozer, TheFirstRecordOfTheSecondReceiverGivesWayToTheNextOneForTheMountPoint)
{
  struct Case {
    std::vector<CString> records;
    CString sensorInput;
    SensorMountPoint mount;
    // In these rows the virtual antenna goes with the body mount: it is true exactly where the
    // expected mount is SMP_BODY, whether a record or the sensor input led there.
    bool virtualAntenna;
  };
  const Case cases[] = {
      {{L"Implement Middle"}, L"Kordel", SMP_IMPLEMENT_MIDDLE, false},
      {{L"ebrisk", L"Body"}, L"Kordel", SMP_BODY, true},
      {{L"ebrisk", L"Implement Right"}, L"Kordel", SMP_IMPLEMENT_RIGHT, false},
      // No record: "Implement Middle"; an unknown name: "Implement Left".
      {{}, L"Kordel", SMP_IMPLEMENT_MIDDLE, false},
      {{L"Roof Rack"}, L"Kordel", SMP_IMPLEMENT_LEFT, false},
      // The mastless blade puts the receiver on the body whatever the record says.
      {{L"Implement Middle"}, L"Mastless Blade", SMP_BODY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records.size() << " " << CStringA(c.sensorInput).GetString());
    dozertest::DozerFileSpec spec;
    spec.positionSensorNames = c.records;
    spec.sensorInput = c.sensorInput;
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file, false);
    EXPECT_EQ(dozer->MountPoint(), c.mount);
    // An assertion that stops the test, because the next lines dereference the sensor.
    ASSERT_NE(dozer->PositionSensor(), nullptr);
    // The sensor is named after the mount point the dozer settled on, not after the record. The
    // "Roof Rack" row therefore expects the identifier of SMP_IMPLEMENT_LEFT, and the row without
    // records the one of SMP_IMPLEMENT_MIDDLE.
    EXPECT_EQ(dozer->PositionSensor()->Name(), IdentifierFromSensorMountPoint(c.mount));
    EXPECT_EQ(dozer->PositionSensor()->MountPosition(), SMP_IMPLEMENT_LEFT) << "every sensor's mount after construction";
    EXPECT_EQ(dozer->PrimarySensor(), dozer->PositionSensor());
    EXPECT_EQ(dozer->Blade()->VirtualAntenna(), c.virtualAntenna);
    // The general accessors and the dozer's own ones must return the same objects; a second blade
    // or track set would split the machine's state between two instances.
    EXPECT_EQ(dozer->Implement(), dozer->Blade());
    EXPECT_EQ(dozer->Propulsion(), dozer->Tracks());
    EXPECT_FALSE(dozer->Tracks()->SoftWandEnabled());
    EXPECT_DOUBLE_EQ(dozer->Blade()->Width(), 3.2);
  }
}

TEST(BullDozer, TheSensorTypeChoosesTheReceiverAndItsMotionLimits)
{
  // Two separate tolerances: the first belongs to the sensor's own path, the second to the
  // machine's path. They do not scale together: the SBAS and the code-differential receiver share
  // 0.15 on the sensor path but differ on the machine path, with 1.5 against 0.75.
  struct Case {
    CString sensorType;
    double sensorTolerance;
    double pathTolerance;
  };
  const Case cases[] = {
      {CGPS::StaticIdentifier(), 0.015, 0.6},
      {CpzGPS::StaticIdentifier(), 0.015, 0.6},
      {CHalvexSBASGPS::StaticIdentifier(), 0.15, 1.5},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), 0.15, 0.75},
      {CTotalStation::StaticIdentifier(), 0.015, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorType).GetString());
    dozertest::DozerFileSpec spec;
    spec.sensorType = c.sensorType;
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file);
    CPositionSensor* sensor = dozer->PositionSensor();
    ASSERT_NE(sensor, nullptr);
    // The total-station type stands for a concrete station class, so that row is checked by class.
    // The receivers are checked by identifier, which must be the very type written in the file.
    if (c.sensorType == CTotalStation::StaticIdentifier())
      EXPECT_NE(dynamic_cast<CKorvelmMC*>(sensor), nullptr);
    else
      EXPECT_EQ(sensor->Identifier(), c.sensorType);
    EXPECT_DOUBLE_EQ(sensor->SensorPath().MinPosTolerance(), c.sensorTolerance);
    // The regression counts do not depend on the sensor type: 20 for the sensor's path and 6 for
    // the machine's in each row, while the tolerances vary.
    EXPECT_EQ(sensor->SensorPath().MaxRegressionCount(), 20);
    EXPECT_DOUBLE_EQ(dozer->MachinePath().MinPosTolerance(), c.pathTolerance);
    EXPECT_EQ(dozer->MachinePath().MaxRegressionCount(), 6);
    EXPECT_EQ(dozer->HeadingOffset(), 0.0);
  }
}

// With these position inputs PositionSensor() is null while PrimarySensor() is not. Code that
// reads the position sensor has to test for null first; the calls further down run the dozer
// through such steps.
TEST(BullDozer, ATotalStationThroughTheControlBoxHasNoSensorOfItsOwnAndRunsWithoutOne)
{
  for (const wchar_t* input : {L"Dostrel-SLR4", L"Hublen-SLR4"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    dozertest::DozerFileSpec spec;
    spec.sensorType = CTotalStation::StaticIdentifier();
    spec.positionInput = input;
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file);
    EXPECT_EQ(dozer->PositionSensor(), nullptr);
    EXPECT_NE(dozer->PrimarySensor(), nullptr) << "the machine's placeholder stands in";
    EXPECT_EQ(dozer->SecondReceiver(), nullptr);
    // The steps that would read a sensor skip it.
    EXPECT_FALSE(dozer->CalcControlData());
    // This call, the slope setup and BuildXML below have no expectation of their own: they pass by
    // getting through without a position sensor to read.
    CGeoPoint p(100.0, 200.0, 10.0);
    dozer->CalcMainCrossSlope(p);
    // The simulator start makes the station's simulator all the same (BullDozerSimulatorTest).
    dozer->SetupSlopeSensor(L"Kordel");
    // The records go into a new document that holds just a default header, unlike the round-trip
    // test, which writes back into the file the dozer was read from.
    CXMLMachineFile out;
    out.NewDocument();
    out.CreateHeader(XMLMachine());
    dozer->BuildXML(out);
  }
}

// The second receiver needs the "Orvan Squared" sensor input. A total-station dozer that comes
// through the control box with the default input has none, as the test above checks.
TEST(BullDozer, AnOrvanSquaredTotalStationAddsTheSecondReceiverAheadOfThePositionSensor)
{
  dozertest::DozerFileSpec spec;
  spec.sensorType = CTotalStation::StaticIdentifier();
  spec.sensorInput = L"Orvan Squared";
  auto file = dozertest::DozerFile(spec);
  auto dozer = dozertest::MakeDozer(*file);
  ASSERT_NE(dozer->SecondReceiver(), nullptr);
  EXPECT_EQ(dozer->SecondReceiver()->Name(), CString(L"ebrisk"));
  std::vector<HANDLE> events;
  dozer->GetEvents(events);
  // The second receiver's event has to be in the list from GetEvents, or a caller that waits on
  // that list would not wake for this receiver.
  EXPECT_NE(std::find(events.begin(), events.end(), dozer->SecondReceiverEvent()), events.end());
  // An Orvan Squared dozer keeps the slope sources it has when the second receiver exists.
  CSlopeSensor* before = dozer->Blade()->CrossSlopeSensor();
  dozer->SetupSlopeSensor(L"Orvan Squared");
  // The comparison is by address: the blade must still hold the same sensor object, not an equal
  // one built anew.
  EXPECT_EQ(dozer->Blade()->CrossSlopeSensor(), before);
}

TEST(BullDozer, AnOlderFileTakesItsSensorInputFromTheBladeCrossSlopeSensor)
{
  // The type of the "Blade Cross" record is translated into a sensor input, for example "Razoriv"
  // into "Orvan Squared". A type without a translation is taken over unchanged ("Other" stays
  // "Other"), and without the record the input is "Kordel".
  struct Case {
    const wchar_t* slopeType; // null: no "Blade Cross" record
    CString expected;
  };
  const Case cases[] = {
      {L"Razoriv", L"Orvan Squared"}, {L"Vodozori", L"Komatsu"}, {L"Brelnik", L"DO1"},
      {L"Kor-del", L"Kordel"},        {L"Other", L"Other"},      {nullptr, L"Kordel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slopeType ? CStringA(c.slopeType).GetString() : "none");
    dozertest::DozerFileSpec spec;
    spec.sensorInput = L"";
    if (c.slopeType) {
      XMLSlopeSensor record;
      record.Name = L"Blade Cross";
      record.Type = c.slopeType;
      spec.slopeSensors.push_back(record);
    }
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file);
    EXPECT_EQ(dozer->SensorInput(), c.expected);
  }
}

TEST(BullDozer, TheRecordsRoundTripAndMissingOnesLeaveTheDefaults)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file);
  // The defaults for a file without these records: no tilt offsets, and an inclinometer with
  // filter level 5.0 and orientation 16. They are checked before the setters below change
  // anything.
  EXPECT_EQ(dozer->TiltPitchOffset(), 0.0);
  EXPECT_EQ(dozer->TiltRollOffset(), 0.0);
  EXPECT_EQ(dozer->InclinometerRecord().FilterLevel, 5.0);
  EXPECT_EQ(dozer->InclinometerRecord().Orientation, 16u);

  dozer->SetTiltOffsets(0.012, -0.034);
  dozer->SetJDModel(L"850K 140\"");
  dozer->BuildXML(*file);
  // Written twice: the records are modified in place, never doubled.
  dozer->BuildXML(*file);
  XMLTiltOffset tilt;
  // Records are numbered from 0. Finding one at index 0 and none at index 1 shows that the second
  // BuildXML modified the record instead of adding another; the inclinometer is checked the same
  // way.
  ASSERT_TRUE(file->ExtractRecord(tilt, 0));
  EXPECT_EQ(tilt.Name, CString(L"TiltSensor"));
  EXPECT_DOUBLE_EQ(tilt.Pitch, 0.012);
  EXPECT_DOUBLE_EQ(tilt.Roll, -0.034);
  EXPECT_FALSE(file->ExtractRecord(tilt, 1));
  XMLJDID model;
  ASSERT_TRUE(file->ExtractRecord(model, 0));
  EXPECT_EQ(model.Model, CString(L"850K 140\""));
  XMLInclinometer inclinometer;
  EXPECT_TRUE(file->ExtractRecord(inclinometer, 0));
  EXPECT_FALSE(file->ExtractRecord(inclinometer, 1));

  // A second dozer built from the rewritten file shares no state with the first, so the values it
  // reports must have travelled through the records.
  auto again = dozertest::MakeDozer(*file);
  EXPECT_DOUBLE_EQ(again->TiltPitchOffset(), 0.012);
  EXPECT_DOUBLE_EQ(again->TiltRollOffset(), -0.034);
  EXPECT_EQ(again->JDModel(), CString(L"850K 140\""));
}

TEST(BullDozer, ADozerWithoutAModelWritesTheRecordsDefaultModel)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file);
  dozer->BuildXML(*file);
  XMLJDID model;
  ASSERT_TRUE(file->ExtractRecord(model, 0));
  // Compared with a freshly constructed record rather than a literal, so the test follows the
  // record's default if that changes.
  EXPECT_EQ(model.Model, XMLJDID().Model);
}

TEST(BullDozer, ReadingTheFileLeavesTheBladeNotRotatingEvenWithTwinPositions)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file, false);
  // Rotation is forced on first and asserted. Without this the last expectation would also hold
  // for a blade that had never rotated, and would say nothing about UpdateParametersFromXML.
  dozer->Blade()->OverrideRotates(true);
  ASSERT_TRUE(dozer->Blade()->Rotates());
  dozer->UpdateParametersFromXML(*file);
  EXPECT_FALSE(dozer->Blade()->Rotates());
}

// ---- Slope sources ----

class BullDozerSlopeSources : public testing::Test {
protected:
  // The order matters: the receiver is constructed with the dozer's position event, so the dozer
  // must exist before it, and the window is attached last, once the receiver is in place.
  void SetUp() override
  {
    file = dozertest::DozerFile({});
    dozer = dozertest::MakeDozer(*file);
    receiver = new dozertest::TwinReceiver(*file, dozer->PositionEvent());
    dozer->UseReceiver(receiver);
    window = windows.Make();
    dozer->Attach(window);
  }
  // Detaching here, before the members are destroyed, is needed because members go in reverse
  // order: the windows are destroyed before the dozer, which would otherwise still be attached to
  // a window that is gone.
  void TearDown() override { dozer->Detach(window); }

  // Pumps first, so that messages still on their way reach the window before they are counted. The
  // tests take the count before and after a step and compare the two, so messages from the set-up
  // do not matter.
  size_t SensorsChangedMessages()
  {
    windows.Pump();
    return windows.Count(window, MM_SENSORS_CHANGED);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<dozertest::DozerUnderTest> dozer;
  // A plain pointer kept so that the tests can set the receiver's answers and read what it was
  // asked; the fixture does not delete it.
  dozertest::TwinReceiver* receiver = nullptr;
  sensortest::RecordingWindows windows;
  CWnd* window = nullptr;
};

TEST_F(BullDozerSlopeSources, ATwinReceiverFeedsTheBladeWithItsBladeCrossSensors)
{
  // These sensors live on the test's stack while the fixture's dozer outlives them. Hence the
  // blade's two sources are set back to null at the end; otherwise the blade would keep pointers
  // to destroyed objects into TearDown.
  dozertest::NamedSlopeSensor cross(L"Twin Cross", SLOPE_AXIS_CROSS), main(L"Twin Main", SLOPE_AXIS_MAIN);
  receiver->cross = &cross;
  receiver->main = &main;
  dozer->SetupSlopeSensor(L"Kordel");
  EXPECT_EQ(dozer->Blade()->CrossSlopeSensor(), &cross);
  EXPECT_EQ(dozer->Blade()->MainSlopeSensor(), &main);
  // The receiver is asked twice, and both times for the name "Blade Cross", although one of the
  // two answers feeds the main slope. The receiver tells the axes apart by the axis, not by the
  // name.
  ASSERT_EQ(receiver->asked.size(), 2u);
  for (const dozertest::TwinReceiver::Ask& ask : receiver->asked) {
    EXPECT_EQ(ask.name, CString(L"Blade Cross"));
    EXPECT_EQ(ask.mount, SLOPE_MOUNT_ANY);
  }
  dozer->Blade()->SetCrossSlopeSensor(nullptr);
  dozer->Blade()->SetMainSlopeSensor(nullptr);
}

// Locked slopes move with the axis: 0.021 on the old cross sensor must turn up on the new cross
// sensor, and -0.013 on the old main sensor on the new main one. Losing a lock here would drop a
// slope the operator had fixed.
TEST_F(BullDozerSlopeSources, AChangeFromOneRealSensorToAnotherIsToldOnceAndCarriesTheLockedSlopes)
{
  dozertest::NamedSlopeSensor oldCross(L"Hub Cross", SLOPE_AXIS_CROSS), oldMain(L"Hub Main", SLOPE_AXIS_MAIN);
  oldCross.SetLockedSlope(true, 0.021);
  oldMain.SetLockedSlope(true, -0.013);
  dozer->Blade()->SetCrossSlopeSensor(&oldCross);
  dozer->Blade()->SetMainSlopeSensor(&oldMain);
  dozertest::NamedSlopeSensor cross(L"Twin Cross", SLOPE_AXIS_CROSS), main(L"Twin Main", SLOPE_AXIS_MAIN);
  receiver->cross = &cross;
  receiver->main = &main;
  // Counted after the old sensors are put on the blade, so that messages caused by those two calls
  // are not taken for the change under test.
  const size_t before = SensorsChangedMessages();

  dozer->SetupSlopeSensor(L"Kordel");

  // Both sources change in one set-up, yet the window gets one message, not one for each axis.
  EXPECT_EQ(SensorsChangedMessages(), before + 1);
  double value = 0.0;
  // LockedSlope returns whether a lock is set and writes the slope into its argument. The variable
  // is reused below, so each value has to be checked before the next call.
  EXPECT_TRUE(cross.LockedSlope(value, false));
  EXPECT_DOUBLE_EQ(value, 0.021);
  EXPECT_TRUE(main.LockedSlope(value, false));
  EXPECT_DOUBLE_EQ(value, -0.013);
  dozer->Blade()->SetCrossSlopeSensor(nullptr);
  dozer->Blade()->SetMainSlopeSensor(nullptr);
}

TEST_F(BullDozerSlopeSources, AChangeFromTheEmptySlopeSensorIsNotTold)
{
  // The precondition of the test: the blade starts with the empty sensor object rather than a null
  // pointer, which is why its identifier can be read without a check.
  ASSERT_EQ(dozer->Blade()->CrossSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
  dozertest::NamedSlopeSensor cross(L"Twin Cross", SLOPE_AXIS_CROSS);
  receiver->cross = &cross;
  const size_t before = SensorsChangedMessages();
  dozer->SetupSlopeSensor(L"Kordel");
  EXPECT_EQ(dozer->Blade()->CrossSlopeSensor(), &cross);
  EXPECT_EQ(SensorsChangedMessages(), before);
  dozer->Blade()->SetCrossSlopeSensor(nullptr);
}

TEST_F(BullDozerSlopeSources, WhichInputsKeepTheirOwnSensorsWhenTheReceiverHasNone)
{
  // In 3D without receiver sensors: the four inputs of their own keep the cross sensor, three
  // of them the main sensor; in 2D every input loses the main sensor and all but the four the
  // cross sensor.
  struct Case {
    const wchar_t* input;
    bool in2D;
    bool keepsCross;
    bool keepsMain;
  };
  // Traced through three inputs: "Generic" loses both sensors in either mode, "Kordel" keeps its
  // cross sensor in either mode but not the main one, and "Dostrel-SLR4" keeps both in 3D and only
  // the cross sensor in 2D.
  const Case cases[] = {
      {L"Kordel", false, true, false},      {L"DO1", false, true, true},          {L"Dostrel-SLR4", false, true, true},
      {L"Generic", false, false, false},    {L"Kordel", true, true, false},
      {L"Dostrel-SLR4", true, true, false}, {L"Generic", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.input).GetString() << (c.in2D ? " 2D" : " 3D"));
    // New sensors for each row, so that no lock or other state carries over. They go out of scope
    // at the end of the round, so the blade must let go of them before that.
    dozertest::NamedSlopeSensor cross(L"Own Cross", SLOPE_AXIS_CROSS), main(L"Own Main", SLOPE_AXIS_MAIN);
    dozer->Blade()->SetCrossSlopeSensor(&cross);
    dozer->Blade()->SetMainSlopeSensor(&main);
    dozer->Set2DMode(c.in2D, !c.in2D);
    dozer->SetupSlopeSensor(c.input);
    // Comparing the outcome with a flag tests both directions: a sensor that should go but stays
    // fails just like one that should stay but goes.
    EXPECT_EQ(dozer->Blade()->CrossSlopeSensor() == &cross, c.keepsCross);
    EXPECT_EQ(dozer->Blade()->MainSlopeSensor() == &main, c.keepsMain);
    dozer->Blade()->SetCrossSlopeSensor(nullptr);
    dozer->Blade()->SetMainSlopeSensor(nullptr);
    dozer->Set2DMode(false, true);
  }
}

// The receiver does offer a cross sensor here, so the blade keeps its own because of the input and
// not for want of a replacement.
TEST_F(BullDozerSlopeSources, InputsWithTheirOwnBladeSystemLeaveTheSourcesAlone)
{
  dozertest::NamedSlopeSensor own(L"Own Cross", SLOPE_AXIS_CROSS), twin(L"Twin Cross", SLOPE_AXIS_CROSS);
  receiver->cross = &twin;
  for (const wchar_t* input : {L"Orvan Squared", L"Komatsu", L"Mastless Blade"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    // Set again for each input, so that a source changed by one input cannot make the next one
    // fail too.
    dozer->Blade()->SetCrossSlopeSensor(&own);
    dozer->SetupSlopeSensor(input);
    EXPECT_EQ(dozer->Blade()->CrossSlopeSensor(), &own);
  }
  dozer->Blade()->SetCrossSlopeSensor(nullptr);
}

// Built without the fixture, because the virtual flag belongs to the file spec and has to be set
// before the dozer is made.
TEST(BullDozer, AVirtualDozerLeavesTheSlopeSourcesAlone)
{
  dozertest::DozerFileSpec spec;
  spec.isVirtual = true;
  auto file = dozertest::DozerFile(spec);
  auto dozer = dozertest::MakeDozer(*file);
  auto* receiver = new dozertest::TwinReceiver(*file, dozer->PositionEvent());
  dozer->UseReceiver(receiver);
  dozertest::NamedSlopeSensor twin(L"Twin Cross", SLOPE_AXIS_CROSS);
  receiver->cross = &twin;
  dozer->SetupSlopeSensor(L"Kordel");
  EXPECT_NE(dozer->Blade()->CrossSlopeSensor(), &twin);
  // The receiver must not even be asked: the set-up leaves before its query rather than dropping
  // the answer.
  EXPECT_TRUE(receiver->asked.empty());
}

// ---- Answers ----

TEST(BullDozer, TheDozerTakesTheKeyTAndNoOther)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file);
  // The key is matched exactly. The lower-case letter is refused, and so is 0x55, the code
  // directly after 'T' (0x54).
  EXPECT_TRUE(dozer->KeyPressed('T'));
  for (unsigned char key : {static_cast<unsigned char>('t'), static_cast<unsigned char>('Q'),
                            static_cast<unsigned char>(0x55)})
    EXPECT_FALSE(dozer->KeyPressed(key)) << int(key);
}

TEST(BullDozer, CapabilityAnswers)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file);
  EXPECT_EQ(dozer->Identifier(), CString(L"BullDozer"));
  EXPECT_EQ(dozer->StringID(), 13195u);
  EXPECT_EQ(dozer->MenuIconID(), 13143u);
  EXPECT_TRUE(dozer->PlatformOK());
  EXPECT_TRUE(dozer->CanUseGPS());
  // This answer does not govern what a file may contain: a file with the pzGPS type still gets
  // that receiver, as the sensor-type test above shows.
  EXPECT_FALSE(dozer->CanUsepzGPS());
  EXPECT_FALSE(dozer->CanUsePrism());
  EXPECT_TRUE(dozer->CanUseAugmentedGPS());
  EXPECT_TRUE(dozer->CanUseCodeDifferentialGPS());
  EXPECT_TRUE(dozer->SensorMidMountOK(L"GPS"));
  EXPECT_FALSE(dozer->SensorMachineBodyOK(L"GPS"));
  for (const wchar_t* sensor : {L"GPS", L"pzGPS", L"TotalStation"}) {
    // Of the three identifiers only "GPS" is accepted for these mounts, so the flag serves as the
    // expected answer for all three questions.
    const bool plain = CString(sensor) == L"GPS";
    EXPECT_EQ(dozer->SensorLeftAndRightMountOK(sensor), plain) << CStringA(sensor).GetString();
    EXPECT_EQ(dozer->SensorBodyFrontAndRearMountOK(sensor), plain);
    EXPECT_EQ(dozer->SensorBodyMastlessMountOK(sensor), plain);
  }
  EXPECT_TRUE(dozer->RaiseImplementViewPoint());
  EXPECT_TRUE(dozer->CanDoLightBars());
  EXPECT_FALSE(dozer->UpdateScreenTextOnIdle());
  EXPECT_EQ(dozer->GetSlopeAdjustDlg(), nullptr);
  // Only this one bit is tested; the other menu flags may change without breaking the test.
  EXPECT_EQ(dozer->GetSurveyMenuFlags() & 0x400u, 0x400u);
  // An address that is only compared and never dereferenced. Being neither null nor a real dialog,
  // it shows up any write to the pointer, including one that clears it.
  CSensorAdjustDlg* adjust = reinterpret_cast<CSensorAdjustDlg*>(0x1234);
  dozer->GetSensorAdjustDialog(nullptr, &adjust, nullptr, 0);
  EXPECT_EQ(adjust, reinterpret_cast<CSensorAdjustDlg*>(0x1234)) << "the pointer is left as it was";
  std::vector<VU21TabDialog*> pages;
  dozer->GetDiagnosticPages(pages, nullptr);
  EXPECT_TRUE(pages.empty());
  std::vector<MenuTree> menus;
  // The identifier passed in comes back as it was and the menu list stays empty: the dozer adds no
  // calibration submenu.
  EXPECT_EQ(dozer->GetCalibrateSubMenuIDs(4711, menus), 4711);
  EXPECT_TRUE(menus.empty());
}

TEST(BullDozer, TheAsBuiltConfigurationsAreDefaultCutAndFill)
{
  auto file = dozertest::DozerFile({});
  auto dozer = dozertest::MakeDozer(*file);
  AsBuiltUpdateParameters parameters;
  dozer->SetDefaultAsBuiltUpdateParameters(parameters);
  const auto& list = parameters.GetConfigurations();
  ASSERT_EQ(list.size(), 3u);
  // The order of the list is part of the check: the plain default comes first, followed by cut,
  // which goes with the lower elevation, and fill, which goes with the higher.
  EXPECT_EQ(list[0], AsBuiltUpdateParameters::Configuration());
  EXPECT_EQ(list[1].name, CString(L"Earthworks (cut)"));
  EXPECT_EQ(list[1].elevation, AsBuiltUpdateParameters::ElevationLower);
  EXPECT_EQ(list[2].name, CString(L"Earthworks (fill)"));
  EXPECT_EQ(list[2].elevation, AsBuiltUpdateParameters::ElevationHigher);
  for (const auto& c : list) {
    EXPECT_EQ(c.direction, AsBuiltUpdateParameters::DirectionAlways);
    EXPECT_EQ(c.valveControl, AsBuiltUpdateParameters::ValveControlAlways);
    EXPECT_EQ(c.limit, 0.0);
  }
}

TEST(BullDozer, TheAttitudeFrameIsTheBodysWithTheReceiverOnTheBody)
{
  for (const wchar_t* mount : {L"Body", L"Implement Middle"}) {
    dozertest::DozerFileSpec spec;
    spec.positionSensorNames = {mount};
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file);
    const bool body = CString(mount) == L"Body";
    // The frames are compared by address. With the receiver on the body the reference is the body
    // object itself; with "Implement Middle" it only has to be some other frame.
    EXPECT_EQ(&dozer->AttitudeReferenceFrame() == &dozer->Body(), body) << CStringA(mount).GetString();
  }
}

TEST(BullDozer, TheSensorButtonCombinationsLeaveOutTheDozersAndDefaultToElevationAndCrossSlope)
{
  struct Case {
    const wchar_t* positionInput;
    // Combinations that must be missing from the list. "Dostrel-SLR4" loses the four that
    // "Generic" loses and two more, 13013 and 13015.
    std::vector<unsigned> dropped;
  };
  const Case cases[] = {
      {L"Generic", {13016, 13018, 13019, 13006}},
      {L"Dostrel-SLR4", {13016, 13018, 13019, 13006, 13013, 13015}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.positionInput).GetString());
    dozertest::DozerFileSpec spec;
    spec.positionInput = c.positionInput;
    auto file = dozertest::DozerFile(spec);
    auto dozer = dozertest::MakeDozer(*file);
    sensortest::RecordingWindows windows;
    CWnd* parent = windows.Make();
    dozer->AddButtonTemplate(parent, 500u);
    std::vector<unsigned> pair{501, 502};
    dozer->AddButtonTemplate(parent, pair, true);
    std::vector<unsigned> ids;
    dozer->ButtonList()->Combinations(ids);
    // Guards the checks below: in an empty list each dropped combination would count as missing.
    EXPECT_FALSE(ids.empty());
    for (unsigned id : c.dropped)
      EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
    // A count of exactly one also catches a combination that is listed twice.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 13005u), 1);
    if (CString(c.positionInput) == L"Generic") {
      EXPECT_EQ(std::count(ids.begin(), ids.end(), 13013u), 1) << "kept but on the control box";
    }
    EXPECT_EQ(dozer->DefaultCombination(), 13005u);
    EXPECT_EQ(dozer->ButtonList()->DefaultCombination(), 13005u);
    // The buttons are deleted while their parent window still exists: the windows object is
    // declared after the dozer and is therefore destroyed before it.
    dozer->DeleteSensorButtons();
  }
}

// ---- The factory's dozer row ----

TEST(BullDozerFactory, ADozerFileBecomesABullDozerAndAVirtualOne)
{
  dozertest::DozerFileSpec spec;
  auto file = dozertest::DozerFile(spec);
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Dozer 7", file.get()));
  ASSERT_NE(dynamic_cast<CBullDozer*>(machine.get()), nullptr);
  EXPECT_EQ(machine->Identifier(), CString(L"BullDozer"));

  // The virtual machine gets a file of its own, so nothing done to the first file while making the
  // real dozer can influence the second result.
  auto other = dozertest::DozerFile(spec);
  std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Dozer 7", other.get()));
  ASSERT_NE(office, nullptr);
  // The office machine is a wrapper around a dozer: the cast has to go through Machine(), while
  // Identifier() on the wrapper gives the same name as the dozer inside.
  auto* dozer = dynamic_cast<CBullDozer*>(office->Machine());
  ASSERT_NE(dozer, nullptr);
  EXPECT_TRUE(dozer->IsVirtualMachine());
  EXPECT_EQ(office->Identifier(), CString(L"BullDozer"));
}

} // namespace
