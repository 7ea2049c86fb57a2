// The dual paver's construction from the machine file: which position sensors it makes for each
// sensor input, mount point and position input (names, sides, events, standby and heading-only
// roles), the controller each control type makes with its interfaces and propulsion settings,
// the propulsion's body dimensions, and the screed tied to the sensors.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/can/SNet.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/machine_controllers/GandZL.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/PowerPaver.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/machine_controllers/WirtgenLT.h"
#include "dovrel/machine_controllers/WirtgenPLC.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

using namespace pavertest;

// The change event a sensor signals (a protected member of the sensor base).
struct ChangeEventOf : CPositionSensor {
  // Reaches the protected member without a cast or a ChangeEventOf object. Protected access is
  // granted because the member is named through the derived struct, but the pointer formed belongs
  // to the base that declares it, so it can be applied to any CPositionSensor.
  static void* Get(CPositionSensor* sensor)
  {
    auto member = &ChangeEventOf::m_hChangeEvent;
    return (sensor->*member).load();
  }
};

// Compares addresses, so another sensor of the same name does not count as listed.
bool Listed(const TestPaver& paver, const CPositionSensor* sensor)
{
  const auto& list = paver.SensorList();
  return std::find(list.begin(), list.end(), sensor) != list.end();
}

// What a sensor of one role is expected to be: absent (empty name) or its name, side, event
// (true: the right-side event, false: the machine's position event) and roles.
struct SensorExpectation {
  // A null pointer stands for absence, as ExpectSensor tests the pointer itself and not the text's
  // length.
  const wchar_t* name = nullptr;
  // The tables below use 5 for the left side, 6 for the right and 7 for one receiver that covers
  // both.
  int side = 0;
  bool rightEvent = false;
  bool headingOnly = false;
  bool standby = false;
  // False in the tables for a standby station that exists as an object but has been kept out of
  // the paver's sensor list.
  bool listed = true;
};

// Checks one role against its expectation. The fatal assertion in here returns from this helper
// only, so the caller still goes on to the other roles and one wrong sensor does not hide the
// next.
void ExpectSensor(const TestPaver& paver, CPositionSensor* sensor, const SensorExpectation& expected,
                  const char* role)
{
  SCOPED_TRACE(role);
  if (!expected.name) {
    EXPECT_EQ(sensor, nullptr);
    return;
  }
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->Name(), CString(expected.name));
  EXPECT_EQ(sensor->MountPosition(), expected.side);
  // Right-side sensors signal an event of their own, the others the machine's position event; the
  // wrong one of the two fails as well as none.
  EXPECT_EQ(ChangeEventOf::Get(sensor), expected.rightEvent ? paver.RightPositionEvent() : paver.PositionEvent());
  EXPECT_EQ(sensor->IsHeadingOnly(), expected.headingOnly);
  EXPECT_EQ(paver.IsStandby(sensor), expected.standby);
  EXPECT_EQ(Listed(paver, sensor), expected.listed);
}

// One row of the sensor table: the machine file's settings first, then the eight expected roles,
// then the names of the active pair. Rows are filled by position, so a new field has to be added
// to each row in the same place.
struct SensorCase {
  const char* label;
  CString sensorInput;
  SensorMountPoint mount;
  CString positionInput;
  std::vector<ReceiverRecord> receivers;
  std::vector<StationRecord> stations;
  // Expected roles; which member each stands for is in the checks below.
  SensorExpectation primaryGPS, secondaryGPS, primarypzGPS, rightpzGPS, leftTS, leftStandbyTS, rightTS,
      rightStandbyTS;
  // The machine's primary and secondary sensors by role name ("" for the null sensor).
  const char* primaryRole;
  // Empty when the mount gives the machine one active sensor.
  const char* secondaryRole;
};

// Turns a role name from the table into the paver's sensor. Standby stations have no entry,
// because no row starts with one as an active sensor. A name that is not listed, the empty one
// included, gives null.
CPositionSensor* Role(const TestPaver& paver, const std::string& role)
{
  if (role == "primaryGPS")
    return paver.PrimaryGPS();
  if (role == "secondaryGPS")
    return paver.SecondaryGPS();
  if (role == "primarypzGPS")
    return paver.PrimarypzGPS();
  if (role == "rightpzGPS")
    return paver.RightpzGPS();
  if (role == "leftTS")
    return paver.LeftTS();
  if (role == "rightTS")
    return paver.RightTS();
  return nullptr;
}

// Builds a paver for each row and checks all eight roles, the expected ones and the absent ones,
// so a sensor made in excess fails too. For "TS+GPS left" that means a station at side 5 as
// primary and a heading-only receiver at side 6, on the right-side event, as secondary.
TEST(DualPaverSensors, EachSensorInputAndMountPointMakesItsSensors)
{
  const SensorExpectation none{};
  // The member names follow the order of the sensors, not the side: with a right mount the single
  // station is still held as leftTS, with the name "Implement Right" and side 6. A standby station
  // takes its main station's name with " Secondary" added, and shares its side and event.
  const std::vector<SensorCase> cases = {
      {"GPS left", L"GPS", SMP_IMPLEMENT_LEFT, L"Generic", {}, {},
       {L"Implement Left", 5}, none, none, none, none, none, none, none, "primaryGPS", ""},
      {"GPS right", L"GPS", SMP_IMPLEMENT_RIGHT, L"Generic", {}, {},
       {L"Implement Right", 6}, none, none, none, none, none, none, none, "primaryGPS", ""},
      // A receiver whose link is a cable gives the right antenna as a second receiver.
      {"GPS both, cable", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Generic",
       {{L"Implement Left and Right", L"Serial"}}, {},
       {L"Implement Left and Right", 7}, {L"Implement Right", 6, true}, none, none, none, none, none, none,
       "primaryGPS", "secondaryGPS"},
      {"GPS both, network", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Generic",
       {{L"Implement Left and Right", L"TCP"}}, {},
       {L"Implement Left and Right", 7}, none, none, none, none, none, none, none, "primaryGPS", ""},
      {"GPS dual", L"GPS", SMP_DUAL_SENSORS, L"Generic", {}, {},
       {L"Implement Left", 5}, {L"Implement Right", 6, true}, none, none, none, none, none, none,
       "primaryGPS", "secondaryGPS"},
      // The standby station joins the sensor list only when its record exists and is in use.
      {"TS left", L"TotalStation", SMP_IMPLEMENT_LEFT, L"Generic", {}, {},
       none, none, none, none, {L"Implement Left", 5}, {L"Implement Left Secondary", 5, false, false, true, false},
       none, none, "leftTS", ""},
      {"TS right, standby in use", L"TotalStation", SMP_IMPLEMENT_RIGHT, L"Generic", {},
       {{L"Implement Right"}, {L"Implement Right Secondary"}},
       none, none, none, none, {L"Implement Right", 6},
       {L"Implement Right Secondary", 6, false, false, true, true}, none, none, "leftTS", ""},
      {"TS right, standby not in use", L"TotalStation", SMP_IMPLEMENT_RIGHT, L"Generic", {},
       {{L"Implement Right"}, {L"Implement Right Secondary", 0, false}},
       none, none, none, none, {L"Implement Right", 6},
       {L"Implement Right Secondary", 6, false, false, true, false}, none, none, "leftTS", ""},
      {"TS dual", L"TotalStation", SMP_DUAL_SENSORS, L"Generic", {}, {{L"Implement Right Secondary"}},
       none, none, none, none, {L"Implement Left", 5}, {L"Implement Left Secondary", 5, false, false, true, false},
       {L"Implement Right", 6, true}, {L"Implement Right Secondary", 6, true, false, true, true}, "leftTS",
       "rightTS"},
      // The other side's receiver of a total station gives only the heading.
      {"TS+GPS left", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Generic", {}, {},
       none, {L"Implement Right", 6, true, true}, none, none, {L"Implement Left", 5},
       {L"Implement Left Secondary", 5, false, false, true, false}, none, none, "leftTS", "secondaryGPS"},
      {"TS+GPS right", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"Generic", {}, {},
       none, {L"Implement Left", 5, true, true}, none, none, {L"Implement Right", 6},
       {L"Implement Right Secondary", 6, false, false, true, false}, none, none, "leftTS", "secondaryGPS"},
      {"pzGPS+GPS dual", L"pzGPS+GPS", SMP_DUAL_SENSORS, L"Generic", {}, {},
       none, {L"Implement Right", 6, true, true}, {L"Implement Left", 5}, none, none, none, none, none,
       "primarypzGPS", "secondaryGPS"},
      {"pzGPS dual", L"pzGPS", SMP_DUAL_SENSORS, L"Generic", {}, {},
       none, none, {L"Implement Left", 5}, {L"Implement Right", 6, true}, none, none, none, none, "primarypzGPS",
       "rightpzGPS"},
      {"pzGPS right", L"pzGPS", SMP_IMPLEMENT_RIGHT, L"Generic", {}, {},
       none, none, {L"Implement Right", 6}, none, none, none, none, none, "primarypzGPS", ""},
      // Any other sensor input makes a pzGPS receiver.
      {"sonic", L"Quolvern", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Generic", {}, {},
       none, none, {L"Implement Left", 5}, none, none, none, none, none, "primarypzGPS", ""},
  };
  for (const SensorCase& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    // The table's sensor input goes into the spec's sensor family, the header field that decides
    // which sensors are made.
    spec.sensorFamily = c.sensorInput;
    spec.mount = c.mount;
    spec.positionInput = c.positionInput;
    spec.receivers = c.receivers;
    spec.stations = c.stations;
    auto paver = MakePaver(spec);
    ExpectSensor(*paver, paver->PrimaryGPS(), c.primaryGPS, "primary receiver");
    ExpectSensor(*paver, paver->SecondaryGPS(), c.secondaryGPS, "secondary receiver");
    ExpectSensor(*paver, paver->PrimarypzGPS(), c.primarypzGPS, "primary pzGPS");
    ExpectSensor(*paver, paver->RightpzGPS(), c.rightpzGPS, "right pzGPS");
    ExpectSensor(*paver, paver->LeftTS(), c.leftTS, "first station");
    ExpectSensor(*paver, paver->LeftStandbyTS(), c.leftStandbyTS, "first standby station");
    ExpectSensor(*paver, paver->RightTS(), c.rightTS, "right station");
    ExpectSensor(*paver, paver->RightStandbyTS(), c.rightStandbyTS, "right standby station");
    CPositionSensor* primary = Role(*paver, c.primaryRole);
    // A fatal assertion in the test body ends the whole test, so the rows after a failing one are
    // not run.
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(paver->Primary(), primary);
    CPositionSensor* secondary = Role(*paver, c.secondaryRole);
    // Without a second sensor Secondary() still returns an object, recognised by its empty name,
    // so this branch may call Name() on it.
    if (secondary)
      EXPECT_EQ(paver->Secondary(), secondary);
    else
      EXPECT_EQ(paver->Secondary()->Name(), CString()); // the machine's null sensor
    // The total station of the first side is also the first side's LPS, the right one the right's.
    EXPECT_EQ(paver->PrimaryLPS(), static_cast<CPositionSensor*>(paver->LeftTS()));
    // In rows without stations both sides are null and the comparison still holds, since casting a
    // null pointer gives null.
    EXPECT_EQ(paver->SecondaryLPS(), static_cast<CPositionSensor*>(paver->RightTS()));
  }
}

// The header's sensor type names the paver's sensors; its sensor input is the slope system the
// options page chose, whatever text it holds (here, another family's name on purpose).
TEST(DualPaverSensors, TheHeadersSensorTypeChoosesTheSensorsNotItsSensorInput)
{
  struct Case {
    const char* label;
    const wchar_t* sensorType;
    const wchar_t* sensorInput;
    const char* primaryKind; // "GPS", "pzGPS" or "TS"
    // Whether a sensor for the right side is made. All rows use the dual mount, and the sonic
    // system still gets just one sensor.
    bool secondSide;
    bool thickness;
  };
  // Type and input disagree in each row, so a paver that read the wrong field would give another
  // kind of sensor. The last two rows show the same for thickness control: "Quolvern" grants it as
  // the type but not as the input.
  const Case cases[] = {
      {"receivers under a station's name", L"GPS", L"TotalStation", "GPS", true, false},
      {"stations under a receiver's name", L"TotalStation", L"GPS", "TS", true, false},
      {"pz receivers as the wizard writes them", L"pzGPS", L"Dual Sensors", "pzGPS", true, false},
      {"the sonic system under another name", L"Quolvern", L"GPS", "pzGPS", false, true},
      {"receivers under the sonic system's name", L"GPS", L"Quolvern", "GPS", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = c.sensorType;
    spec.slopeSystem = c.sensorInput;
    spec.mount = SMP_DUAL_SENSORS;
    auto paver = MakePaver(spec);
    // The first cast that succeeds names the kind, so the order matters for a receiver that
    // converts to more than one of these types.
    const std::string kind = dynamic_cast<CpzGPS*>(paver->Primary())       ? "pzGPS"
                             : dynamic_cast<CGPS*>(paver->Primary())       ? "GPS"
                             : dynamic_cast<CTotalStation*>(paver->Primary()) ? "TS"
                                                                             : "none";
    EXPECT_EQ(kind, c.primaryKind);
    EXPECT_EQ(paver->Secondary()->Name() == L"Implement Right", c.secondSide);
    EXPECT_EQ(paver->CanDoThicknessControl(), c.thickness);
    EXPECT_EQ(paver->SensorInput(), CString(c.sensorInput)) << "the slope system is kept as it was";
  }
}

// The record names pick the active stations from all the station records. The stations not picked
// are still made, listed and put in standby, ready for a swap.
TEST(DualPaverSensors, TervascStationsFollowTheirRecordNames)
{
  struct Case {
    const char* label;
    SensorMountPoint mount;
    bool secondaryMade;
  };
  // On one side only the secondary name is ignored: the second station waits in standby.
  for (const Case& c : {Case{"dual", SMP_DUAL_SENSORS, true}, Case{"left", SMP_IMPLEMENT_LEFT, false},
                        Case{"right", SMP_IMPLEMENT_RIGHT, false}}) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = L"TotalStation";
    spec.mount = c.mount;
    spec.positionInput = L"Dostrel-SLR4";
    // Five records leave three stations: "Serial Link" is skipped for its prefix and "Layout",
    // with its different second field, goes to the other stations.
    spec.stations = {{L"Serial Link"}, {L"Station A"}, {L"Station B"}, {L"Station C"}, {L"Layout", 1}};
    spec.hasTervasc = true;
    // Neither name is the first usable record, so a choice by record order instead of by name
    // would fail.
    spec.tervasc.PrimaryLPSName = L"Station B";
    spec.tervasc.SecondaryLPSName = L"Station C";
    auto paver = MakePaver(spec);

    // Records beginning with "Serial" are skipped; another instrument's record is kept aside.
    ASSERT_EQ(paver->LPSByName().size(), 3u);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(paver->OtherTotalStations().size(), 1u);
    EXPECT_EQ(paver->OtherTotalStations()[0].Name, CString(L"Layout"));
    // at() throws for an unknown name, where operator[] would add a null entry to the map or not
    // compile on a constant one.
    mc::CLPS* a = paver->LPSByName().at(L"Station A");
    mc::CLPS* b = paver->LPSByName().at(L"Station B");
    mc::CLPS* c3 = paver->LPSByName().at(L"Station C");
    // Standby stations are in the sensor list here as well, unlike the plain standby stations in
    // the table above, which join it only with a record in use.
    for (const auto& [name, lps] : paver->LPSByName()) {
      EXPECT_TRUE(Listed(*paver, lps));
      EXPECT_EQ(paver->LPSStateA().at(name), 0u);
      EXPECT_EQ(paver->LPSStateB().at(name), 0u);
    }
    EXPECT_EQ(paver->PrimaryLPS(), static_cast<CPositionSensor*>(b));
    EXPECT_EQ(paver->Primary(), static_cast<CPositionSensor*>(b));
    EXPECT_TRUE(b->IsPrimary());
    // The primary takes the number of the mount point itself, with the dual mount too, where a
    // plain left station would have 5.
    EXPECT_EQ(b->MountPosition(), static_cast<int>(c.mount));
    EXPECT_EQ(ChangeEventOf::Get(b), paver->PositionEvent());
    // Station A is in standby and still has the right-side event; just the primary signals the
    // machine's position event.
    EXPECT_EQ(ChangeEventOf::Get(a), paver->RightPositionEvent());
    EXPECT_TRUE(paver->IsStandby(a));
    EXPECT_FALSE(paver->IsStandby(b));
    // The dual mount links the pair: the secondary gets side 6, leaves standby and becomes the
    // primary's auxiliary. This is also the mount on which the distance to the transmitter can be
    // displayed.
    if (c.secondaryMade) {
      EXPECT_EQ(paver->SecondaryLPSName(), CString(L"Station C"));
      EXPECT_EQ(paver->SecondaryLPS(), static_cast<CPositionSensor*>(c3));
      EXPECT_EQ(paver->Secondary(), static_cast<CPositionSensor*>(c3));
      EXPECT_EQ(c3->MountPosition(), 6);
      EXPECT_FALSE(paver->IsStandby(c3));
      EXPECT_EQ(b->GetAuxiliaryLPS(), static_cast<CPositionSensor*>(c3));
      EXPECT_TRUE(paver->CanDisplayDistanceToTransmitter());
    } else {
      // The name from the record does not survive on a one-sided mount; it reads back empty, and
      // Station C remains as a spare in standby.
      EXPECT_TRUE(paver->SecondaryLPSName().IsEmpty());
      EXPECT_EQ(paver->SecondaryLPS(), nullptr);
      EXPECT_TRUE(paver->IsStandby(c3));
      EXPECT_EQ(b->GetAuxiliaryLPS(), nullptr);
      EXPECT_FALSE(paver->CanDisplayDistanceToTransmitter());
    }
  }
}

TEST(DualPaverSensors, RightEventJoinsTheMachineEventsAndBladeCrossSensorsAreMade)
{
  auto paver = MakePaver(PaverFileSpec{});
  std::vector<HANDLE> events;
  paver->GetEvents(events);
  // Right-side sensors signal this event instead of the position event, so it has to be among the
  // events the machine hands out.
  EXPECT_NE(std::find(events.begin(), events.end(), paver->RightPositionEvent()), events.end());
  ASSERT_NE(paver->LeftBladeCrossSensor(), nullptr);
  ASSERT_NE(paver->RightBladeCrossSensor(), nullptr);
  EXPECT_EQ(paver->LeftBladeCrossSensor()->Identifier(), CSlopeSensor::StaticIdentifier());
  // Alignment steering is allowed only for a one-sided mount.
  EXPECT_FALSE(paver->CurrentPropulsion()->AllowAlignmentSteering());
  PaverFileSpec left;
  left.mount = SMP_IMPLEMENT_LEFT;
  // The paver is a temporary that lives until the end of the full expression, long enough for its
  // propulsion to be asked.
  EXPECT_TRUE(MakePaver(left)->CurrentPropulsion()->AllowAlignmentSteering());
}

// ---- Controllers ----

struct ControllerCase {
  // The control type as written in the machine file.
  const char* text;
  std::function<bool(CImplementControlInterface*)> isKind;
  // Whether the paver offers each of these control interfaces.
  bool steering, slope, valve, switches;
  // flagA is compared with the propulsion's use of the left leg angle only, flagB with its use of
  // the centre leg angle. rightPrimaryOnSide6 applies on the right mount; on the dual mount the
  // answer must be false.
  bool flagA, flagB, crossTrackOnly, rightPrimaryOnSide6;
  bool grey;
};

// Makes a test for one controller class. A dynamic_cast also accepts classes derived from T, which
// is why the plain network controller has a stricter test of its own.
template <typename T>
std::function<bool(CImplementControlInterface*)> Kind()
{
  return [](CImplementControlInterface* c) { return dynamic_cast<T*>(c) != nullptr; };
}

// The network controller itself, none of its variants.
std::function<bool(CImplementControlInterface*)> PlainNet()
{
  return [](CImplementControlInterface* c) {
    return dynamic_cast<CSNet*>(c) && !dynamic_cast<CSDJ1939*>(c) && !dynamic_cast<CZuzizoru*>(c) &&
           !dynamic_cast<CWirtgenVAra*>(c);
  };
}

// Runs each control type on two mounts and checks the controller, the interfaces it offers, the
// propulsion flags it sets and its place in the machine's controller list.
TEST(DualPaverControllers, EachControlTypeMakesItsControllerRowByRow)
{
  // The nine booleans follow the order of the struct. "Wirtgen" reads: steering and slope, no
  // valve or switches, no leg angle flags, not cross track only, right primary on side 6, grey.
  // The last row shows that a text no controller answers to gives the plain network controller.
  const std::vector<ControllerCase> cases = {
      {"Wirtgen", Kind<CWirtgenVAra>(), true, true, false, false, false, false, false, true, true},
      {"Guntert and Zimmerman", Kind<CGandZL>(), true, true, true, false, true, false, false, false, true},
      {"Roadtec", Kind<CRoadtec>(), true, false, true, true, true, false, false, false, true},
      {"CMI", Kind<CVurmel>(), true, true, true, true, true, false, false, false, true},
      {"Power Paver", Kind<CPowerPaver>(), true, false, true, false, false, true, false, false, true},
      {"Power Curber", Kind<CPowerCurber>(), true, false, true, false, false, false, false, false, true},
      {"Power Curber 7700", Kind<CPowerCurber7700>(), true, false, true, false, false, false, false, false, false},
      {"VAra J1939", Kind<CSDJ1939>(), true, false, false, false, false, false, false, true, false},
      {"Zuzizoru", Kind<CZuzizoru>(), true, false, false, false, false, false, false, true, false},
      {"Navitronic", Kind<CNavitronic>(), true, true, false, false, false, false, false, false, false},
      {"NavitronicCAN", Kind<CNavitronicCAN>(), true, true, false, false, false, false, false, false, false},
      {"Niveltronic3D", Kind<CNiveltronic3D>(), true, true, false, false, false, false, false, false, false},
      {"Wirtgen SP", Kind<CWirtgenSP>(), true, true, false, false, false, false, true, false, true},
      {"Wirtgen PLC", Kind<CWirtgenPLC>(), true, false, true, false, false, false, false, false, true},
      {"WirtgenR", Kind<CWirtgenLT>(), false, true, false, false, false, false, false, false, false},
      {"Gomaco G+", Kind<CGomacoGPlus>(), true, true, true, false, false, true, false, false, false},
      {"Unknown Controller", PlainNet(), true, false, false, false, false, false, false, true, false},
  };
  for (const ControllerCase& c : cases) {
    // The right mount is needed for the primary side flag, and the dual mount shows that the same
    // controller leaves it off there.
    for (SensorMountPoint mount : {SMP_DUAL_SENSORS, SMP_IMPLEMENT_RIGHT}) {
      SCOPED_TRACE(std::string(c.text) + (mount == SMP_IMPLEMENT_RIGHT ? " on the right" : " dual"));
      PaverFileSpec spec;
      spec.controlType = c.text;
      spec.mount = mount;
      auto paver = MakePaver(spec);
      CImplementControlInterface* controller = paver->PaverController();
      ASSERT_NE(controller, nullptr);
      EXPECT_TRUE(c.isKind(controller));
      // A cast across to the common control interface, so that the separate interfaces below can
      // be compared as one object.
      auto* object = dynamic_cast<CControlInterface*>(controller);
      EXPECT_EQ(paver->SteeringControl() != nullptr, c.steering);
      EXPECT_EQ(paver->SlopeControl() != nullptr, c.slope);
      EXPECT_EQ(paver->ValveControl() != nullptr, c.valve);
      // A switch interface that belongs to some other object counts as none: the column asks
      // whether the controller itself does the switching.
      EXPECT_EQ(paver->SwitchControl() && paver->SwitchControl() == dynamic_cast<CSwitchControlInterface*>(object),
                c.switches);
      // The guard is for "WirtgenR", the one row without steering.
      if (paver->SteeringControl()) {
        EXPECT_EQ(dynamic_cast<CControlInterface*>(paver->SteeringControl()), object);
      }
      // No "Source2D" names the controller: no 2D elevation interface.
      EXPECT_EQ(paver->ElevationControl2D(), nullptr);
      CPropulsion* propulsion = paver->CurrentPropulsion();
      EXPECT_EQ(propulsion->UseLeftLegAngleOnly(), c.flagA);
      EXPECT_EQ(propulsion->UseCentreLegAngle(), c.flagB);
      EXPECT_EQ(propulsion->IsCrossTrackOnly(), c.crossTrackOnly);
      // Cross track only, set by "Wirtgen SP" alone, also turns off extending the road beyond its
      // ends.
      EXPECT_EQ(paver->ExtendRoadBeyondExtents(), !c.crossTrackOnly);
      // Null for a controller without a primary side setting; the && below then gives false, as
      // the table expects for those rows.
      auto* side = dynamic_cast<DualPaverPrimarySide*>(controller);
      EXPECT_EQ(side && side->RightPrimary(), c.rightPrimaryOnSide6 && mount == SMP_IMPLEMENT_RIGHT);
      EXPECT_EQ(paver->IsGrey(), c.grey);
      // The controller joins the machine's controllers once; the screed sends through it.
      const auto& list = paver->Controllers();
      // Counted instead of searched, so that a controller registered twice, for instance once for
      // each interface, would fail.
      EXPECT_EQ(std::count(list.begin(), list.end(), object), 1);
      EXPECT_EQ(paver->CurrentImplement(), static_cast<CImplement*>(paver->Screed()));
    }
  }
}

// The 2D elevation interface depends on Source2D being the same text as the control type, not on
// Source2D being filled in.
TEST(DualPaverControllers, SourceTwoDNamingTheControllerGivesItsElevationSensors)
{
  for (const wchar_t* text : {L"Wirtgen", L"NavitronicCAN", L"Niveltronic3D"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    PaverFileSpec spec;
    spec.controlType = text;
    spec.hasPaver = true;
    spec.paver.Source2D = text;
    auto paver = MakePaver(spec);
    EXPECT_NE(paver->ElevationControl2D(), nullptr);
  }
  // The control type is left at the spec's default here, and Source2D names a different
  // controller, so there must be no elevation interface.
  PaverFileSpec gomaco;
  gomaco.hasPaver = true;
  gomaco.paver.Source2D = L"Wirtgen";
  EXPECT_EQ(MakePaver(gomaco)->ElevationControl2D(), nullptr);
}

TEST(DualPaverControllers, WirtgenNetworkRegistersItsFourSlopeChannels)
{
  PaverFileSpec spec;
  spec.controlType = L"Wirtgen";
  auto paver = MakePaver(spec);
  const auto& channels = paver->ControllerSlopeChannels();
  // Fatal and exact: a channel too many fails as well as one too few, and the lookups by name
  // follow only when the count is right.
  ASSERT_EQ(channels.size(), 4u);
  for (const wchar_t* name : {L"Left Long", L"Left Croos", L"Right Long", L"Right Cross"})
    EXPECT_NE(channels.at(name), nullptr) << CStringA(name).GetString();
  // Left and right, and long and cross on the left side, must be separate objects and not one
  // channel registered under several names.
  EXPECT_NE(channels.at(L"Left Long"), channels.at(L"Right Long"));
  EXPECT_NE(channels.at(L"Left Croos"), channels.at(L"Left Long"));
}

// ---- Propulsion and body ----

TEST(DualPaverBody, PropulsionGivesTheBodyEdgesAndSize)
{
  // A two-track: legs 1.5 ahead, no lateral offset (the record's defaults).
  auto two = MakePaver(PaverFileSpec{});
  ASSERT_NE(two->TwoTrack(), nullptr);
  EXPECT_EQ(two->FourTrack(), nullptr);
  // The two-track's body starts at the screed: the rear edge is 0 and the front edge is the leg's
  // distance ahead, so with a leg 1.5 ahead the length is 1.5 - 0 = 1.5.
  EXPECT_DOUBLE_EQ(two->ScreedFrontOffset(), two->TwoTrack()->LeftLeg().ahead);
  EXPECT_DOUBLE_EQ(two->ScreedRearOffset(), 0.0);
  EXPECT_DOUBLE_EQ(two->Length(), two->TwoTrack()->LeftLeg().ahead);
  // Twice one leg's lateral offset, as the two legs stand symmetrically. The absolute value is
  // needed because a left leg can have a negative offset to the right. With the default record the
  // width is 0.
  EXPECT_DOUBLE_EQ(two->Width(), 2.0 * std::fabs(two->TwoTrack()->LeftLeg().right));

  PaverFileSpec spec;
  spec.propulsion = L"4Track";
  auto four = MakePaver(spec);
  ASSERT_NE(four->FourTrack(), nullptr);
  EXPECT_EQ(four->TwoTrack(), nullptr);
  const C4Track& t = *four->FourTrack();
  EXPECT_TRUE(t.LegImagesRotate());
  EXPECT_DOUBLE_EQ(four->ScreedFrontOffset(), t.FrontLeftLeg().ahead);
  // With four tracks the rear edge comes from the rear leg, and the length is the difference of
  // the two. Legs 2 ahead and -1 ahead, for instance, would give 2 - (-1) = 3.
  EXPECT_DOUBLE_EQ(four->ScreedRearOffset(), t.RearLeftLeg().ahead);
  EXPECT_DOUBLE_EQ(four->Length(), t.FrontLeftLeg().ahead - t.RearLeftLeg().ahead);
  // Measured between the two front legs, not as twice one of them, so it also holds when they
  // stand unevenly about the centre.
  EXPECT_DOUBLE_EQ(four->Width(), std::fabs(t.FrontRightLeg().right - t.FrontLeftLeg().right));
}

// ---- Screed ----

TEST(DualPaverScreed, ScreedIsTiedToTheSensorsByMountPoint)
{
  struct Case {
    const char* label;
    CString sensorInput;
    SensorMountPoint mount;
    // Whether the screed is controlled from a single position sensor.
    bool single;
  };
  // The number of sensors decides, not the number of sides. "heading only" has a one-sided mount
  // but a second receiver for the heading, so it is not single; "both antennas" covers two sides
  // with one receiver and is.
  for (const Case& c : {Case{"dual", L"GPS", SMP_DUAL_SENSORS, false}, Case{"left", L"GPS", SMP_IMPLEMENT_LEFT, true},
                        Case{"right", L"GPS", SMP_IMPLEMENT_RIGHT, true},
                        Case{"heading only", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, false},
                        Case{"both antennas", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, true}}) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = c.sensorInput;
    spec.mount = c.mount;
    auto paver = MakePaver(spec);
    ASSERT_NE(paver->Screed(), nullptr);
    EXPECT_EQ(paver->Screed()->SinglePositionSensorControl(), c.single);
    EXPECT_EQ(paver->GetImplementName(), CString(L"Screed"));
  }
}

TEST(DualPaverAnswers, CapabilityAnswers)
{
  auto paver = MakePaver(PaverFileSpec{});
  EXPECT_TRUE(paver->PlatformOK());
  EXPECT_TRUE(paver->CanUsepzGPS());
  EXPECT_TRUE(paver->SensorLeftAndRightMountOK(L"GPS"));
  EXPECT_TRUE(paver->SensorLeftAndRightMountOK(L"Quolvern"));
  EXPECT_FALSE(paver->SensorLeftAndRightMountOK(L"TotalStation"));
  EXPECT_TRUE(paver->SensorDualOK(L"TotalStation"));
  EXPECT_TRUE(paver->SensorDualOK(L"pzGPS"));
  // This answer does not bind the construction: the sensor table above builds two receivers for a
  // GPS on the dual mount.
  EXPECT_FALSE(paver->SensorDualOK(L"GPS"));
  EXPECT_FALSE(paver->CanDoThicknessControl());
  EXPECT_FALSE(paver->AllowPrismSearch());
  EXPECT_EQ(paver->SlopeControlBitmapID(), 13055u);

  PaverFileSpec sonic;
  sonic.sensorFamily = L"Quolvern";
  // Thickness control comes with the sonic sensor input; the paver above, made from the default
  // spec, has to refuse it.
  EXPECT_TRUE(MakePaver(sonic)->CanDoThicknessControl());
  // A single total station may search for its prism; with a heading receiver beside it too.
  PaverFileSpec station;
  station.sensorFamily = L"TotalStation";
  station.mount = SMP_IMPLEMENT_LEFT;
  EXPECT_TRUE(MakePaver(station)->AllowPrismSearch());
  // The same spec is changed and built again. Two stations rule the search out.
  station.mount = SMP_DUAL_SENSORS;
  EXPECT_FALSE(MakePaver(station)->AllowPrismSearch());
  station.sensorFamily = L"TotalStation+GPS";
  // The mount has to go back to one side: the heading receiver is added beside a single station,
  // and that is what keeps the search allowed.
  station.mount = SMP_IMPLEMENT_LEFT;
  EXPECT_TRUE(MakePaver(station)->AllowPrismSearch());
}

} // namespace
