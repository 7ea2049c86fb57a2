// The dual paver's simulator start: for each sensor input and mount point the simulators made,
// their names, mount codes, points, change events and the simulators each moves with; the
// Tervasc stations' placement and links; the standby stations' use carried over; the sensors put
// aside and the stations of an earlier start deleted; the slope system's receiver; the move that
// reaches a total station only as the primary sensor; and the played-back pose.
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace pavertest;

namespace dualpaversimtest {

// The screed's dual calibration: the second sensor stands q = (0.5, 3.1, 0.4) from the first
// (north, east, up) on the 3 m screed.
constexpr double kLA = 0.1, kLH = 0.2, kLR = 0.3, kRA = 0.5, kRH = 0.7, kRR = 0.4;
constexpr double kQN = kRH - kLH, kQE = 3.0 - kLR + kRR, kQZ = kRA - kLA;

// The simulators' threads wait on this clock for their ticks, which never come: nothing moves
// unless the test moves it.
class HeldClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
};

std::string Kind(CPositionSensor* sensor)
{
  if (dynamic_cast<CpzGPSSimulator*>(sensor))
    return "pzGPS";
  if (dynamic_cast<CGPSSimulator*>(sensor))
    return "GNSS";
  if (dynamic_cast<CTervascLPSSimulator*>(sensor))
    return "LPS";
  if (dynamic_cast<CTotalStationSimulator*>(sensor))
    return "TS";
  return "?";
}

// A paver of the case, its screed calibrated, its GNSS simulators on the held clock.
struct Simulated {
  explicit Simulated(PaverFileSpec spec)
  {
    made = MakePaverFromFile(spec);
    made.paver->Screed()->DualCalibrationComplete(kLA, kLH, kLR, kRA, kRH, kRR);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldClock::kTickMs;
    seams.Random = [] { return 0; };
    made.paver->SetSimulatorSeams(seams);
  }
  TestPaver& paver() { return *made.paver; }
  HeldClock clock;
  MadePaver made;
};

PaverFileSpec Spec(const wchar_t* input, SensorMountPoint mount, const wchar_t* position = L"Generic")
{
  PaverFileSpec spec;
  spec.sensorFamily = input;
  spec.mount = mount;
  spec.positionInput = position;
  return spec;
}

PaverFileSpec TervascSpec(const wchar_t* input, SensorMountPoint mount)
{
  PaverFileSpec spec = Spec(input, mount, L"Dostrel-SLR4");
  spec.stations = {{L"P"}, {L"S"}, {L"T"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"P";
  spec.tervasc.SecondaryLPSName = L"S";
  return spec;
}

// One simulator expected: kind, name, mount code (0: not checked), point ("o", "q", "q'" or
// "q+east": 100 m east of q, 0.2 m lower), event ("machine", "right" or "none") and how many of
// the simulators made just before it it moves with.
struct Expected {
  const char* kind;
  const wchar_t* name;
  int code;
  const char* point;
  const char* event;
  std::size_t group;
};

CGeoPoint PointOf(const std::string& name)
{
  if (name == "q")
    return CGeoPoint(kQN, kQE, kQZ);
  if (name == "q'")
    return CGeoPoint(-kQN, -kQE, kQZ);
  if (name == "q+east")
    return CGeoPoint(kQN, kQE + 100.0, kQZ - 0.2);
  return CGeoPoint(0.0, 0.0, 0.0);
}

std::vector<CString> Names(const std::vector<CPositionSensor*>& sensors)
{
  std::vector<CString> names;
  for (CPositionSensor* sensor : sensors)
    names.push_back(sensor->Name());
  return names;
}

} // namespace dualpaversimtest

using namespace dualpaversimtest;

TEST(DualPaverSimulator, EachSensorInputAndMountMakesTheSimulatorsOfItsConfiguration)
{
  const wchar_t* L = L"Implement Left";
  const wchar_t* R = L"Implement Right";
  const wchar_t* LR = L"Implement Left and Right";
  struct Case {
    const char* label;
    PaverFileSpec spec;
    std::vector<Expected> made;
    const wchar_t* primary;
    const wchar_t* secondary; // null: the placeholder
    std::vector<CString> list;
    bool headingOnly = false;
  };
  PaverFileSpec cable = Spec(L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT);
  cable.receivers = {{LR, L"Serial"}};
  PaverFileSpec network = Spec(L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT);
  network.receivers = {{LR, L"TCP"}};
  const Case cases[] = {
      {"GNSS, dual sensors",
       Spec(L"GPS", SMP_DUAL_SENSORS),
       {{"GNSS", R, 6, "q", "right", 0}, {"GNSS", L, 5, "o", "machine", 1}},
       L,
       R,
       {L, R}},
      {"GNSS, left", Spec(L"GPS", SMP_IMPLEMENT_LEFT), {{"GNSS", L, 5, "o", "machine", 0}}, L, nullptr, {L}},
      {"GNSS, right",
       Spec(L"GPS", SMP_IMPLEMENT_RIGHT),
       {{"GNSS", R, 6, "o", "machine", 0}},
       R,
       nullptr,
       {R}},
      {"GNSS, both sides on the network", network, {{"GNSS", LR, 7, "o", "machine", 0}}, LR, nullptr, {LR}},
      {"GNSS, both sides on a cable",
       cable,
       {{"GNSS", R, 6, "q'", "right", 0}, {"GNSS", LR, 7, "o", "machine", 1}},
       LR,
       R,
       {LR, R}},
      {"Quolvern, dual sensors",
       Spec(L"Quolvern", SMP_DUAL_SENSORS),
       {{"GNSS", R, 6, "q", "right", 0}, {"GNSS", L, 5, "o", "machine", 1}},
       L,
       R,
       {L, R}},
      {"Quolvern, left",
       Spec(L"Quolvern", SMP_IMPLEMENT_LEFT),
       {{"GNSS", L, 5, "o", "machine", 0}},
       L,
       nullptr,
       {L}},
      {"pzGPS, dual sensors",
       Spec(L"pzGPS", SMP_DUAL_SENSORS),
       {{"pzGPS", R, 6, "q", "right", 0}, {"pzGPS", L, 5, "o", "machine", 1}},
       L,
       R,
       {L, R}},
      {"pzGPS, left",
       Spec(L"pzGPS", SMP_IMPLEMENT_LEFT),
       {{"pzGPS", L, 5, "o", "machine", 0}},
       L,
       nullptr,
       {L}},
      {"pzGPS, right",
       Spec(L"pzGPS", SMP_IMPLEMENT_RIGHT),
       {{"pzGPS", R, 6, "o", "machine", 0}},
       R,
       nullptr,
       {R}},
      {"pzGPS, both sides",
       Spec(L"pzGPS", SMP_IMPLEMENT_LEFT_AND_RIGHT),
       {{"pzGPS", LR, 7, "o", "machine", 0}},
       LR,
       nullptr,
       {LR}},
      {"total stations, dual sensors",
       Spec(L"TotalStation", SMP_DUAL_SENSORS),
       {{"TS", R, 6, "q", "right", 0},
        {"TS", L, 5, "o", "machine", 1},
        {"TS", L"Implement Right Secondary", 6, "q", "right", 0},
        {"TS", L"Implement Left Secondary", 5, "o", "machine", 1}},
       L,
       R,
       {L, R, L"Implement Left Secondary", L"Implement Right Secondary"}},
      {"station and receiver, left",
       Spec(L"TotalStation+GPS", SMP_IMPLEMENT_LEFT),
       {{"GNSS", R, 6, "q", "right", 0}, {"TS", L, 5, "o", "machine", 1}},
       L,
       R,
       {R, L},
       true},
      {"station and receiver, right",
       Spec(L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT),
       {{"GNSS", L, 5, "q'", "right", 0}, {"TS", R, 6, "o", "machine", 1}},
       R,
       L,
       {L, R},
       true},
      {"pzGPS and receiver, left",
       Spec(L"pzGPS+GPS", SMP_IMPLEMENT_LEFT),
       {{"GNSS", R, 6, "q", "right", 0}, {"pzGPS", L, 5, "o", "machine", 1}},
       L,
       R,
       {L, R},
       true},
      {"pzGPS and receiver, right",
       Spec(L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT),
       {{"GNSS", L, 5, "q'", "right", 0}, {"pzGPS", R, 6, "o", "machine", 1}},
       R,
       L,
       {R, L},
       true},
      // The primary station is made last, the secondary stands at q, the third 100 m east of
      // it and 0.2 m lower; the primary moves the others, which move none.
      {"Tervasc stations",
       TervascSpec(L"TotalStation", SMP_DUAL_SENSORS),
       {{"LPS", L"S", 6, "q", "right", 0},
        {"LPS", L"T", 0, "q+east", "right", 0},
        {"LPS", L"P", 13, "o", "machine", 2}},
       L"P",
       L"S",
       {L"S", L"T", L"P"}},
      // On one side the file's secondary station is not the paver's: the receiver stays the
      // second sensor.
      {"Tervasc stations and a receiver",
       TervascSpec(L"TotalStation+GPS", SMP_IMPLEMENT_LEFT),
       {{"GNSS", R, 6, "q", "right", 0},
        {"LPS", L"S", 0, "q", "right", 0},
        {"LPS", L"T", 0, "q+east", "right", 0},
        {"LPS", L"P", 5, "o", "machine", 3}},
       L"P",
       R,
       {R, L"S", L"T", L"P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulated s(c.spec);
    TestPaver& paver = s.paver();
    ASSERT_TRUE(paver.StartSimulator());
    ASSERT_EQ(paver.made.size(), c.made.size());
    for (std::size_t i = 0; i < c.made.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& e = c.made[i];
      const TestPaver::Made& m = paver.made[i];
      EXPECT_EQ(Kind(m.sensor), e.kind);
      EXPECT_EQ(m.sensor->Name(), CString(e.name));
      if (e.code != 0) {
        EXPECT_EQ(m.sensor->MountPosition(), e.code);
      }
      CGeoPoint point = PointOf(e.point);
      CGeoPoint at = m.point;
      EXPECT_NEAR(at.Northing(), point.Northing(), 1e-12);
      EXPECT_NEAR(at.Easting(), point.Easting(), 1e-12);
      EXPECT_NEAR(at.Elevation(), point.Elevation(), 1e-12);
      const std::string event = e.event;
      EXPECT_EQ(m.event, event == "machine" ? paver.PositionEvent()
                         : event == "right" ? paver.RightPositionEvent()
                                            : nullptr);
      // It moves with the simulators made just before it, in their order.
      ASSERT_EQ(m.group.size(), e.group);
      for (std::size_t k = 0; k < e.group; ++k)
        EXPECT_EQ(m.group[k], dynamic_cast<CPositionSensorSimulator*>(paver.made[i - e.group + k].sensor));
    }
    EXPECT_EQ(paver.Primary()->Name(), CString(c.primary));
    EXPECT_NE(dynamic_cast<CPositionSensorSimulator*>(paver.Primary()), nullptr);
    if (c.secondary) {
      EXPECT_EQ(paver.Secondary()->Name(), CString(c.secondary));
    } else {
      EXPECT_NE(dynamic_cast<CNoPositionSensor*>(paver.Secondary()), nullptr);
    }
    EXPECT_EQ(paver.Secondary()->IsHeadingOnly(), c.headingOnly);
    EXPECT_EQ(Names(paver.SensorList()), c.list);
    EXPECT_FALSE(paver.OwnedObjects().empty()) << "the real primary sensor is kept";
    EXPECT_EQ(paver.AuxiliaryGPS(), nullptr);
  }
}

TEST(DualPaverSimulator, TheTervascPrimaryIsLinkedToTheSecondary)
{
  Simulated s(TervascSpec(L"TotalStation", SMP_DUAL_SENSORS));
  TestPaver& paver = s.paver();
  ASSERT_TRUE(paver.StartSimulator());
  auto* primary = dynamic_cast<mc::CLPS*>(paver.PrimaryLPS());
  auto* secondary = dynamic_cast<mc::CLPS*>(paver.SecondaryLPS());
  ASSERT_TRUE(primary && secondary);
  EXPECT_EQ(primary->Name(), CString(L"P"));
  EXPECT_EQ(primary->GetAuxiliaryLPS(), static_cast<CPositionSensor*>(secondary));
  const geo_vector vector = primary->GetDualLPSVector();
  EXPECT_DOUBLE_EQ(vector.x, kQE);
  EXPECT_DOUBLE_EQ(vector.y, kRH - kLH);
  EXPECT_DOUBLE_EQ(vector.z, kRA - kLA);
  // Every station but the secondary and the primary stands by.
  const auto& stations = paver.LPSByName();
  ASSERT_EQ(stations.size(), 3u);
  EXPECT_TRUE(paver.IsStandby(stations.at(L"T")));
  EXPECT_FALSE(paver.IsStandby(stations.at(L"S")));
  EXPECT_FALSE(paver.IsStandby(stations.at(L"P")));
  EXPECT_TRUE(paver.OnlineTimes().empty());
  EXPECT_TRUE(paver.OfflineTimes().empty());
}

TEST(DualPaverSimulator, NoSimulatorForSingleNonTervascStations)
{
  for (SensorMountPoint mount : {SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_RIGHT}) {
    SCOPED_TRACE(mount);
    Simulated s(Spec(L"TotalStation", mount));
    TestPaver& paver = s.paver();
    CPositionSensor* before = paver.Primary();
    ASSERT_TRUE(paver.StartSimulator());
    EXPECT_TRUE(paver.made.empty());
    // The station stays the primary sensor, set aside with the machine's other real sensors.
    EXPECT_EQ(paver.Primary(), before);
    EXPECT_TRUE(paver.SensorList().empty());
    EXPECT_NE(std::find(paver.OwnedObjects().begin(), paver.OwnedObjects().end(), before),
              paver.OwnedObjects().end());
  }
}

TEST(DualPaverSimulator, StandbyStationsKeepTheirUseUnlessTheyHadTakenOver)
{
  struct Case {
    const char* label;
    bool leftStandbyInUse, rightStandbyInUse;
    bool leftSwapped; // the left standby station had taken over
    bool leftExpected, rightExpected;
  };
  const Case cases[] = {
      {"both in use", true, true, false, true, true},
      {"neither in use", false, false, false, false, false},
      {"left in use", true, false, false, true, false},
      {"the left one had taken over", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = Spec(L"TotalStation", SMP_DUAL_SENSORS);
    spec.stations = {{L"Implement Left Secondary", 0, c.leftStandbyInUse},
                     {L"Implement Right Secondary", 0, c.rightStandbyInUse}};
    Simulated s(spec);
    TestPaver& paver = s.paver();
    if (c.leftSwapped) {
      paver.SetStandby(paver.LeftTS(), true);
      paver.SetStandby(paver.LeftStandbyTS(), false);
      paver.SwapActivePositionSensors();
      ASSERT_EQ(paver.Primary(), static_cast<CPositionSensor*>(paver.LeftStandbyTS()));
    }
    ASSERT_TRUE(paver.StartSimulator());
    ASSERT_TRUE(paver.LeftStandbyTS() && paver.RightStandbyTS());
    EXPECT_EQ(paver.LeftStandbyTS()->InUse(), c.leftExpected);
    EXPECT_EQ(paver.RightStandbyTS()->InUse(), c.rightExpected);
    EXPECT_TRUE(paver.IsStandby(paver.LeftStandbyTS()));
    EXPECT_TRUE(paver.IsStandby(paver.RightStandbyTS()));
    EXPECT_FALSE(paver.IsStandby(paver.LeftTS()));
    EXPECT_FALSE(paver.IsStandby(paver.RightTS()));
  }
}

TEST(DualPaverSimulator, ASecondStartDeletesTheStationsOfTheFirst)
{
  struct Case {
    const char* label;
    PaverFileSpec spec;
  };
  const Case cases[] = {
      {"total stations, dual sensors", Spec(L"TotalStation", SMP_DUAL_SENSORS)},
      {"Tervasc stations", TervascSpec(L"TotalStation", SMP_DUAL_SENSORS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulated s(c.spec);
    TestPaver& paver = s.paver();
    ASSERT_TRUE(paver.StartSimulator());
    std::vector<CPositionSensor*> first;
    for (const TestPaver::Made& m : paver.made)
      first.push_back(m.sensor);
    const CPositionSensor* primary = paver.Primary();
    const CPositionSensor* secondary = paver.Secondary();
    paver.made.clear();
    ASSERT_TRUE(paver.StartSimulator());
    ASSERT_EQ(paver.made.size(), first.size());
    const auto& owned = paver.OwnedObjects();
    std::vector<CPositionSensor*> second;
    for (const TestPaver::Made& m : paver.made)
      second.push_back(m.sensor);
    for (CPositionSensor* sensor : first) {
      const bool active = sensor == primary || sensor == secondary;
      const bool isOwned = std::find(owned.begin(), owned.end(), sensor) != owned.end();
      // The first start's active stations are kept with the replaced sensors.
      EXPECT_EQ(isOwned, active);
      if (active)
        continue;
      // The others are deleted: the second start may have been given their memory; if not,
      // the paver names them nowhere (the sanitizer build sees them leak otherwise).
      if (std::find(second.begin(), second.end(), sensor) != second.end())
        continue;
      EXPECT_EQ(std::count(paver.SensorList().begin(), paver.SensorList().end(), sensor), 0);
      for (auto& [name, lps] : paver.LPSByName())
        EXPECT_NE(static_cast<CPositionSensor*>(lps), sensor);
      for (CPositionSensor* member :
           {static_cast<CPositionSensor*>(paver.LeftTS()), static_cast<CPositionSensor*>(paver.RightTS()),
            static_cast<CPositionSensor*>(paver.LeftStandbyTS()),
            static_cast<CPositionSensor*>(paver.RightStandbyTS())})
        EXPECT_NE(member, sensor);
    }
  }
}

TEST(DualPaverSimulator, ATotalStationOnTheSlopeSystemSimulatesItsReceiver)
{
  struct Case {
    const char* label;
    const wchar_t* input;
    const wchar_t* slopeSystem;
    bool ebrisk;
  };
  const Case cases[] = {
      {"station on the slope system", L"TotalStation", L"Orvan Squared", true},
      {"station without it", L"TotalStation", L"None", false},
      {"receiver on the slope system", L"GPS", L"Orvan Squared", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = Spec(c.input, SMP_DUAL_SENSORS);
    spec.slopeSystem = c.slopeSystem;
    Simulated s(spec);
    TestPaver& paver = s.paver();
    ASSERT_TRUE(paver.StartSimulator());
    if (!c.ebrisk) {
      EXPECT_EQ(paver.AuxiliaryGPS(), nullptr);
      continue;
    }
    CGPS* receiver = paver.AuxiliaryGPS();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->Name(), CString(L"ebrisk"));
    EXPECT_EQ(Kind(receiver), "GNSS");
    EXPECT_EQ(paver.SensorList().back(), static_cast<CPositionSensor*>(receiver));
    const TestPaver::Made& m = paver.made.back();
    EXPECT_EQ(m.sensor, static_cast<CPositionSensor*>(receiver));
    EXPECT_EQ(m.event, nullptr);
    // It moves with the last group: the two standby stations.
    ASSERT_EQ(m.group.size(), 2u);
    EXPECT_EQ(m.group[0], dynamic_cast<CPositionSensorSimulator*>(paver.RightStandbyTS()));
    EXPECT_EQ(m.group[1], dynamic_cast<CPositionSensorSimulator*>(paver.LeftStandbyTS()));
  }
}

namespace dualpaversimtest {

// A station that records the simulator moves it is given.
class MovedStation : public CKorvelmMC {
public:
  MovedStation(const CString& name, CXMLMachineFile& file) : CKorvelmMC(name, file, nullptr) {}
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  void ChangeSimulatorPos(CGeoPoint& point) override
  {
    ++moves;
    moved = point;
  }
  void SetSimulatorHeightOffset(double offset) override { height = offset; }
  CGeoPoint position{10.0, 20.0, 30.0};
  CGeoPoint moved;
  int moves = 0;
  double height = 2e-308;
};

} // namespace dualpaversimtest

TEST(DualPaverSimulator, TheUsersMoveReachesATotalStationOnlyAsThePrimarySensor)
{
  struct Case {
    const char* label;
    int primary;      // 0 the first station, 1 its standby, 2 the receiver
    int movedStation; // -1 none
  };
  const Case cases[] = {
      {"the first station is primary", 0, 0},
      {"its standby station is primary", 1, 1},
      {"a receiver is primary", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = Spec(L"GPS", SMP_IMPLEMENT_LEFT);
    Simulated s(spec);
    TestPaver& paver = s.paver();
    auto* first = new MovedStation(L"Implement Left", *s.made.file);
    auto* standby = new MovedStation(L"Implement Left Secondary", *s.made.file);
    standby->position = CGeoPoint(1.0, 2.0, 3.0);
    paver.UseLeftStations(first, standby, c.primary == 0 ? first : c.primary == 1 ? standby : nullptr);
    paver.SetSimulatorActive(true);
    CGeoPoint target(100.0, 200.0, 50.0);
    paver.ChangePosition(target);
    MovedStation* stations[2] = {first, standby};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      if (i != c.movedStation) {
        EXPECT_EQ(stations[i]->moves, 0);
        continue;
      }
      // Placed where the machine's move put it, at the screed's sensor height.
      EXPECT_GE(stations[i]->moves, 1);
      EXPECT_DOUBLE_EQ(stations[i]->moved.Northing(), stations[i]->position.Northing());
      EXPECT_DOUBLE_EQ(stations[i]->moved.Easting(), stations[i]->position.Easting());
      EXPECT_DOUBLE_EQ(stations[i]->height, paver.Screed()->SensorOffsetAbove());
    }
    paver.SetSimulatorActive(false);
  }
}

TEST(DualPaverSimulator, APlayedBackPoseSetsTheBodySlopesAndOneSensorPlacement)
{
  Simulated s(Spec(L"GPS", SMP_DUAL_SENSORS));
  TestPaver& paver = s.paver();
  paver.Screed()->SetSinglePositionSensorControl(false);
  CGeoPoint point(1000.0, 2000.0, 100.0);
  paver.UpdatePosition(point, 0.5, 0.0, 0.02, -0.03);
  EXPECT_DOUBLE_EQ(paver.BodyCrossSlope(), 0.02);
  EXPECT_DOUBLE_EQ(paver.BodyMainSlope(), -0.03);
  EXPECT_TRUE(paver.Screed()->SinglePositionSensorControl());
}

namespace dualpaversimtest {

// A sonic sensor of the test's that keeps whether it was told it is connected.
class SonicSensor : public C2DElevationSensor {
public:
  SonicSensor() : C2DElevationSensor(L"Sonic", SMP_IMPLEMENT_LEFT) {}
  void SetConnected(bool on) override { connected = on; }
  bool connected = false;
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return L"Sonic"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }
};

} // namespace dualpaversimtest

TEST(DualPaverSimulator, TheQuolvernSensorsAreConnectedAtOnceUnlessKordelTakesThem)
{
  struct Case {
    const char* label;
    const wchar_t* input;
    const wchar_t* controller;
    bool connected;
  };
  const Case cases[] = {
      {"Quolvern on a controller with valves", L"Quolvern", L"Gomaco G+", true},
      {"Quolvern on a controller without valves", L"Quolvern", L"Zuzizoru", true},
      {"Quolvern on Kordel", L"Quolvern", L"Kordel", false},
      {"a receiver", L"GPS", L"Gomaco G+", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = Spec(c.input, SMP_IMPLEMENT_LEFT);
    spec.controlType = c.controller;
    Simulated s(spec);
    TestPaver& paver = s.paver();
    SonicSensor sonic;
    paver.Add2DSensor(&sonic);
    ASSERT_TRUE(paver.StartSimulator());
    EXPECT_EQ(sonic.connected, c.connected);
    // The sensor drives the controller's valves when there are any.
    EXPECT_EQ(sonic.ValveControlInterface(), c.connected ? paver.ValveControl() : nullptr);
  }
}

TEST(DualPaverSimulator, AStartedSimulatorDrawsItsReceiversAtTheScreedsOffsets)
{
  Simulated s(Spec(L"GPS", SMP_DUAL_SENSORS));
  TestPaver& paver = s.paver();
  // As the user starts it: the real sensors close, the simulators come in between two passes.
  paver.SimulatorRequested();
  auto* primary = dynamic_cast<CGPSSimulator*>(paver.Primary());
  ASSERT_TRUE(primary);
  {
    // One tick of the simulation, which moves the simulators it leads along with it.
    CSingleLock hold(&primary->ThreadSync(), TRUE);
    primary->UpdatePosition();
  }
  CGeoPoint first, second;
  ASSERT_TRUE(paver.Primary()->GetPosition(first));
  ASSERT_TRUE(paver.Secondary()->GetPosition(second));
  EXPECT_NEAR(second.Northing() - first.Northing(), kQN, 1e-9);
  EXPECT_NEAR(second.Easting() - first.Easting(), kQE, 1e-9);

  // 20 pixels a metre about the middle of the two: both receivers' red crosses.
  drawtest::Canvas canvas(400, 400, RGB(0, 0, 0));
  drawtest::PlanView view;
  view.scale = 20.0;
  view.x0 = view.y0 = 200;
  view.north0 = kQN / 2;
  view.east0 = kQE / 2;
  paver.DrawPlanToDC(canvas.Dc(), RGB(0, 0, 0), &drawtest::PlanView::Map, &view);
  for (const CGeoPoint& at : {first, second}) {
    POINT p{};
    drawtest::PlanView::Map(&view, at, nullptr, p);
    for (int d : {-9, -5, 5, 9}) {
      EXPECT_TRUE(canvas.Is(p.x + d, p.y, RGB(255, 0, 0))) << p.x << "," << p.y << " " << d;
      EXPECT_TRUE(canvas.Is(p.x, p.y + d, RGB(255, 0, 0))) << p.x << "," << p.y << " " << d;
    }
  }
  paver.StopSimulator();
}

TEST(DualPaverSimulator, RunningSimulatorsStopBeforeTheMachineGoes)
{
  // Every simulator opened, as the machine's comms open them all: the leaders run threads that
  // move the simulators made before them. The machine goes with them running (the sanitizer
  // builds see a follower used after it went).
  for (PaverFileSpec spec : {Spec(L"GPS", SMP_DUAL_SENSORS), Spec(L"TotalStation", SMP_DUAL_SENSORS),
                             TervascSpec(L"TotalStation", SMP_DUAL_SENSORS)}) {
    SCOPED_TRACE(CStringA(spec.sensorFamily).GetString());
    spec.slopeSystem = L"Orvan Squared";
    Simulated s(spec);
    ASSERT_TRUE(s.paver().StartSimulator());
    for (CPositionSensor* sensor : s.paver().SensorList())
      sensor->OpenComms(true);
    s.made.paver.reset();
  }
}
