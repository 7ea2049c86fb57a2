// The curber's simulator start: the long-link stations replaced by simulators (the rear one
// waking the curber, the front one the machine, the spares silent and 100 m apart, the real ones
// gone), the laser-augmented receivers replaced by a linked pair, and the valves of the
// controller given to the simulated sensors only for the control types that have them.
#include "rigvane/curbers/Curber.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace curbertest;

namespace {

// The receiver simulators' threads wait on this clock for their ticks, which never come: nothing
// moves unless the test moves it.
class HeldClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
};

struct Made {
  CPositionSensor* sensor;
  HANDLE event;
  CGeoPoint point;
  std::size_t group;
};

// A curber that notes each simulator its start makes.
class SimulatedCurber : public CCurber {
public:
  // The clocks outlive the curber (whose destructor stops the simulators waiting on them).
  SimulatedCurber(CXMLMachineFile& file, const HeldClock& clock, const tstest::StepClock& stationClock)
      : CCurber(L"Curber 2", file)
  {
    UpdateParametersFromXML(file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldClock::kTickMs;
    seams.Random = [] { return 0; };
    SetSimulatorSeams(seams);
    TervascSimulatorSeams stationSeams;
    stationSeams.Clock = &stationClock;
    stationSeams.Random = [] { return 0; };
    SetStationSimulatorSeams(stationSeams);
  }
  HANDLE PositionEvent() const { return m_positionEvent; }
  const std::vector<CPositionSensor*>& SensorList() const { return m_positionSensors; }
  std::map<CString, Made> made;

protected:
  void SimulatorMade(CPositionSensor* sensor, HANDLE event, const CGeoPoint& point,
                     const std::vector<CPositionSensorSimulator*>& group) override
  {
    made[sensor->Name()] = Made{sensor, event, point, group.size()};
  }
};

class CurberSimulatorFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<SimulatedCurber> Build(const CurberFileSpec& spec)
  {
    m_file = MakeCurberFile(spec);
    return std::make_unique<SimulatedCurber>(*m_file, m_clock, m_stationClock);
  }
  HeldClock m_clock;
  tstest::StepClock m_stationClock;
  std::unique_ptr<CXMLMachineFile> m_file;
};

bool Listed(const SimulatedCurber& curber, const CPositionSensor* sensor)
{
  const auto& list = curber.SensorList();
  return std::find(list.begin(), list.end(), sensor) != list.end();
}

} // namespace

TEST_F(CurberSimulatorFixture, EveryLongLinkStationIsSimulatedTheSparesSilentAndApart)
{
  // The front station's record first: the others are placed in record order after it.
  auto curber = Build(LongLinkSpec({L"B", L"C", L"A", L"D"}));
  ASSERT_EQ(curber->Stations().size(), 4u);
  for (const auto& [name, station] : curber->Stations())
    ASSERT_FALSE(dynamic_cast<CTervascLPSSimulator*>(station));

  ASSERT_TRUE(curber->StartSimulator());
  ASSERT_EQ(curber->Stations().size(), 4u);
  for (const auto& [name, station] : curber->Stations()) {
    SCOPED_TRACE(CStringA(name).GetString());
    EXPECT_TRUE(dynamic_cast<CTervascLPSSimulator*>(station));
    EXPECT_TRUE(Listed(*curber, station));
  }
  // The real stations are no longer the machine's (they are deleted: a freed one's address may
  // come back as a simulator's, so only the simulators are looked at).
  EXPECT_EQ(curber->SensorList().size(), 4u);

  mc::CLPS* front = curber->Stations().at(L"B");
  mc::CLPS* rear = curber->Stations().at(L"C");
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(front));
  EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(front));
  EXPECT_EQ(curber->RearStation(), rear);
  EXPECT_EQ(curber->SecondaryPositionSensor(), static_cast<CPositionSensor*>(rear));
  EXPECT_EQ(front->MountPosition(), SMP_MOLD);
  EXPECT_EQ(rear->MountPosition(), SMP_BODY);
  EXPECT_EQ(front->GetAuxiliaryLPS(), nullptr);

  // Who wakes whom, where each stands and what it moves with.
  struct Expected {
    const wchar_t* name;
    bool machineEvent;
    bool silent;
    double north, east, up; // from the first station placed
    std::size_t group;
  };
  const Expected expected[] = {
      {L"C", false, false, 0.0, 0.0, 0.0, 0},
      {L"A", false, true, 0.0, 100.0, -0.2, 0},
      {L"D", false, true, 100.0, 100.0, 0.0, 0},
  };
  ASSERT_EQ(curber->made.size(), 4u);
  const CGeoPoint first = curber->made.at(L"C").point;
  for (const Expected& e : expected) {
    SCOPED_TRACE(CStringA(e.name).GetString());
    const Made& m = curber->made.at(e.name);
    EXPECT_EQ(m.event, e.machineEvent ? curber->PositionEvent() : curber->CurberEvent());
    EXPECT_EQ(m.sensor->NoChangeEvent(), e.silent);
    CGeoPoint p = m.point, f = first;
    EXPECT_NEAR(p.Northing() - f.Northing(), e.north, 1e-9);
    EXPECT_NEAR(p.Easting() - f.Easting(), e.east, 1e-9);
    EXPECT_NEAR(p.Elevation() - f.Elevation(), e.up, 1e-9);
    EXPECT_EQ(m.group, e.group);
  }
  // The front one wakes the machine from the origin and moves the other three.
  const Made& b = curber->made.at(L"B");
  EXPECT_EQ(b.event, curber->PositionEvent());
  EXPECT_FALSE(b.sensor->NoChangeEvent());
  CGeoPoint o = b.point;
  EXPECT_EQ(o.Northing(), 0.0);
  EXPECT_EQ(o.Easting(), 0.0);
  EXPECT_EQ(b.group, 3u);
}

TEST_F(CurberSimulatorFixture, AFrontStationNamedInNoRecordIsSimulatedWithAnEmptyName)
{
  // A machine built from its file always names one of its stations as the front one. A reload
  // of records naming another front station ("Z", which the machine has not) under a header
  // that is no longer the dual-station mount changes the names but chooses no stations: the
  // machine keeps its front and rear stations, and no record carries the front one's name.
  auto curber = Build(LongLinkSpec());
  ASSERT_EQ(curber->PrimaryStationName(), L"B");
  CurberFileSpec reload = LongLinkSpec();
  reload.mount = SMP_MOLD;
  reload.tervasc->PrimaryLPSName = L"Z";
  const auto file = MakeCurberFile(reload);
  curber->UpdateParametersFromXML(*file);
  ASSERT_EQ(curber->PrimaryStationName(), L"Z");
  ASSERT_NE(curber->RearStation(), nullptr);

  ASSERT_TRUE(curber->StartSimulator());
  // Every record is a station simulator (B now a spare among them), and the front one has no
  // name: it stands at the origin, wakes the machine and moves the other three.
  ASSERT_EQ(curber->made.size(), 4u);
  const auto front = curber->made.find(L"");
  ASSERT_NE(front, curber->made.end());
  EXPECT_EQ(front->second.event, curber->PositionEvent());
  EXPECT_EQ(front->second.group, 3u);
  ASSERT_NE(curber->FrontStation(), nullptr);
  EXPECT_EQ(curber->FrontStation()->Name(), L"");
  EXPECT_EQ(curber->Stations().count(L""), 1u);
  EXPECT_EQ(curber->Stations().size(), 4u);
  EXPECT_TRUE(curber->made.at(L"B").sensor->NoChangeEvent());
  mc::CLPS* rear = curber->Stations().at(L"C");
  EXPECT_EQ(curber->RearStation(), rear);
  EXPECT_EQ(curber->made.at(L"C").event, curber->CurberEvent());
}

TEST_F(CurberSimulatorFixture, TheBodyLaserReceiverIsTheMoldReceiversAuxiliary)
{
  CurberFileSpec spec;
  spec.sensorType = L"pzGPS";
  XMLPositionSensor record;
  record.Name = L"Front";
  record.Type = L"pzGPS";
  spec.positionSensor = record;
  auto curber = Build(spec);
  ASSERT_TRUE(curber->BodypzGPS());
  ASSERT_TRUE(curber->StartSimulator());
  auto* body = dynamic_cast<CpzGPSSimulator*>(curber->BodypzGPS());
  auto* mold = dynamic_cast<CpzGPSSimulator*>(curber->MoldpzGPS());
  ASSERT_TRUE(body && mold);
  EXPECT_EQ(body->Name(), CString(L"Body"));
  EXPECT_EQ(mold->Name(), CString(L"Mold"));
  EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(mold));
  EXPECT_EQ(curber->SecondaryPositionSensor(), static_cast<CPositionSensor*>(body));
  EXPECT_EQ(mold->GetAuxiliaryGPS(), static_cast<CGPS*>(body));
  EXPECT_EQ(mold->MountPosition(), SMP_MOLD);
  EXPECT_EQ(body->MountPosition(), SMP_BODY);
  // The body one wakes the curber and moves alone; the mold one wakes the machine and moves it.
  EXPECT_EQ(curber->made.at(L"Body").event, curber->CurberEvent());
  EXPECT_EQ(curber->made.at(L"Body").group, 0u);
  EXPECT_EQ(curber->made.at(L"Mold").event, curber->PositionEvent());
  EXPECT_EQ(curber->made.at(L"Mold").group, 1u);
  EXPECT_TRUE(Listed(*curber, mold));
  EXPECT_TRUE(Listed(*curber, body));
  EXPECT_EQ(curber->SensorList().size(), 2u);
}

TEST_F(CurberSimulatorFixture, OnlyControllersWithValvesGiveThemToTheSimulatedSensors)
{
  struct Case {
    const wchar_t* controlType;
    bool valves;
  };
  const Case cases[] = {
      {L"Gomaco G+", true},
      {L"VAra", false},
      {L"Wirtgen SP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    CurberFileSpec spec;
    spec.sensorType = L"pzGPS";
    spec.controlType = c.controlType;
    XMLPositionSensor record;
    record.Name = L"Front";
    record.Type = L"pzGPS";
    spec.positionSensor = record;
    auto curber = Build(spec);
    ASSERT_TRUE(curber->StartSimulator());
    EXPECT_EQ(curber->PrimarySensor()->HasElevationValveControl(), c.valves);
    EXPECT_EQ(curber->SecondaryPositionSensor()->HasElevationValveControl(), c.valves);
  }
}
