// The curber made by the machine factory from curber machine files: its tracks, mold flags and
// controller for each control type, its sensors for each layout, the long-link stations, what it
// writes back, the current mold, the station status message and the machine text.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/SNet.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <typeinfo>

using namespace curbertest;

namespace {

class CurberFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<CCurber> Build(const CurberFileSpec& spec)
  {
    m_file = MakeCurberFile(spec);
    return BuildCurber(*m_file);
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

class ManualClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  std::atomic<DWORD> tick{10000};
};

// A station's comms state as its read thread would set it (the setter is the sensors' own).
struct CommsStateAccess : CPositionSensor {
  static auto Setter() { return &CommsStateAccess::SetCommsState; }
};

void SetConnected(CPositionSensor* sensor, bool connected)
{
  (sensor->*CommsStateAccess::Setter())(connected ? COMMS_CONNECTED : COMMS_DISCONNECTED);
}

std::vector<CString> SensorNames(CCurber& curber)
{
  std::vector<CString> names;
  for (CPositionSensor* sensor : curber.PositionSensors())
    names.push_back(sensor->Name());
  return names;
}

} // namespace

TEST_F(CurberFixture, TheFactoryMakesACurberWithItsAnswers)
{
  const auto curber = Build(CurberFileSpec{});
  ASSERT_TRUE(curber);
  EXPECT_EQ(curber->Identifier(), CString(L"Curber"));
  EXPECT_EQ(curber->StringID(), 13306u);
  EXPECT_EQ(curber->MenuIconID(), 13337u);
  EXPECT_TRUE(curber->SensorCurberMountOK(L"GPS"));
  EXPECT_FALSE(curber->SensorMoldOK(L"GPS"));
  EXPECT_FALSE(curber->ShowTSInPlan());
  EXPECT_TRUE(curber->ExtendRoadBeyondExtents());
  EXPECT_TRUE(curber->Elevation0WhenVelocity0());
  EXPECT_TRUE(curber->Steering0WhenVelocity0());
  EXPECT_EQ(curber->Implement(), static_cast<CImplement*>(curber->Mold()));
  EXPECT_EQ(curber->GetImplement(nullptr), static_cast<CImplement*>(curber->Mold()));
  EXPECT_NE(curber->GetSurveyMenuFlags() & 0x100u, 0u);
}

TEST_F(CurberFixture, ThePropulsionRecordChoosesThreeOrFourTracks)
{
  struct Case {
    std::optional<CString> propulsion;
    bool four;
  };
  const Case cases[] = {{CString(L"4Track"), true}, {CString(L"3Track"), false}, {CString(L"2Track"), false},
                        {std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.propulsion ? CStringA(*c.propulsion).GetString() : "none");
    CurberFileSpec spec;
    spec.propulsion = c.propulsion;
    const auto curber = Build(spec);
    ASSERT_TRUE(curber);
    EXPECT_EQ(curber->HasFourTracks(), c.four);
    EXPECT_EQ(curber->FourTrack() != nullptr, c.four);
    EXPECT_EQ(curber->ThreeTrack() != nullptr, !c.four);
    EXPECT_EQ(curber->GetPropulsion(),
              c.four ? static_cast<CPropulsion*>(curber->FourTrack()) : static_cast<CPropulsion*>(curber->ThreeTrack()));
    if (c.four)
      EXPECT_EQ(curber->FourTrack()->AllowTransitionAutoAdjust(), curber->FourTrack()->IsCrossTrackOnly());
    else
      EXPECT_TRUE(curber->ThreeTrack()->AllowTransitionAutoAdjust());
  }
}

TEST_F(CurberFixture, TheControlTypeChoosesTheController)
{
  struct Case {
    const wchar_t* controlType;
    const std::type_info& controller;
  };
  const Case cases[] = {
      {L"Wirtgen", typeid(CWirtgenVAra)},          {L"Wirtgen SP", typeid(CWirtgenSP)},
      {L"VAra J1939", typeid(CSDJ1939)},           {L"Power Curber", typeid(CPowerCurber)},
      {L"Power Curber 7700", typeid(CPowerCurber7700)}, {L"Miller Formless", typeid(CMillerFormless)},
      {L"EasiPour", typeid(CVurmel)},              {L"Gomaco G+", typeid(CGomacoGPlus)},
      {L"VAra", typeid(CSNet)},                    {L"", typeid(CSNet)},
      {L"wirtgen sp", typeid(CSNet)}, // compared whole and case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    CurberFileSpec spec;
    spec.controlType = c.controlType;
    const auto curber = Build(spec);
    ASSERT_TRUE(curber);
    ASSERT_TRUE(curber->Controller());
    EXPECT_EQ(typeid(*curber->Controller()), c.controller);
    ASSERT_TRUE(curber->SteeringInterface());
    EXPECT_EQ(curber->GetPropulsion()->SteeringControlInterface(), curber->SteeringInterface());
    const auto& devices = curber->ControlInterfaces();
    EXPECT_NE(std::find(devices.begin(), devices.end(), dynamic_cast<CControlInterface*>(curber->Controller())),
              devices.end());
  }
}

TEST_F(CurberFixture, WirtgenSPSetsTheMoldFlagCrossTrackOnlyAndItsAnswers)
{
  CurberFileSpec spec;
  spec.controlType = L"Wirtgen SP";
  spec.propulsion = CString(L"4Track");
  const auto curber = Build(spec);
  ASSERT_TRUE(curber);
  EXPECT_TRUE(curber->Mold()->BothSides());
  EXPECT_TRUE(curber->GetPropulsion()->IsCrossTrackOnly());
  EXPECT_FALSE(curber->ExtendRoadBeyondExtents());
  EXPECT_FALSE(curber->Elevation0WhenVelocity0());
  // Reading back sets cross-track-only again.
  curber->GetPropulsion()->SetCrossTrackOnly(false);
  curber->UpdateParametersFromXML(*m_file);
  EXPECT_TRUE(curber->GetPropulsion()->IsCrossTrackOnly());
}

TEST_F(CurberFixture, TheMoldsFirstFlagFollowsUse125kOfAGomacoGPlus)
{
  struct Case {
    const wchar_t* controlType;
    std::optional<bool> use125k;
    bool flag;
  };
  const Case cases[] = {{L"Gomaco G+", false, false}, {L"Gomaco G+", true, true}, {L"Gomaco G+", std::nullopt, false},
                        {L"VAra", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    CurberFileSpec spec;
    spec.controlType = c.controlType;
    spec.use125k = c.use125k;
    const auto curber = Build(spec);
    ASSERT_TRUE(curber);
    EXPECT_EQ(curber->Mold()->BothSides(), c.flag);
  }
}

TEST_F(CurberFixture, TheLongLinkLayoutMakesFrontRearAndSpareStations)
{
  const auto curber = Build(LongLinkSpec());
  ASSERT_TRUE(curber);
  ASSERT_EQ(curber->Stations().size(), 3u);
  mc::CLPS* a = curber->Stations().at(L"A");
  mc::CLPS* b = curber->Stations().at(L"B");
  mc::CLPS* c = curber->Stations().at(L"C");
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(b));
  EXPECT_EQ(curber->RearStation(), c);
  EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(b));
  EXPECT_TRUE(b->IsPrimary());
  EXPECT_FALSE(c->IsPrimary());
  EXPECT_TRUE(curber->IsStandby(a));
  EXPECT_FALSE(curber->IsStandby(b));
  EXPECT_FALSE(curber->IsStandby(c));
  EXPECT_EQ(b->MountPosition(), SMP_MOLD);
  EXPECT_EQ(c->MountPosition(), SMP_BODY);
  EXPECT_EQ(SensorNames(*curber), (std::vector<CString>{L"A", L"B", L"C"}));
  EXPECT_EQ(curber->LeftTransitionRate(), 3.5);
  EXPECT_EQ(curber->RightTransitionRate(), 4.5);

  std::vector<CTotalStation*> listed;
  EXPECT_TRUE(curber->CollectTotalStations(listed));
  EXPECT_EQ(listed, (std::vector<CTotalStation*>{a, b, c})); // the spare too
}

TEST_F(CurberFixture, AStationNameNotInTheFileFallsBackToTheStationsInNameOrder)
{
  CurberFileSpec spec = LongLinkSpec({L"D", L"E"});
  const auto curber = Build(spec);
  ASSERT_TRUE(curber);
  // Reading back picks the first station as front and the second as rear, and remembers them.
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(curber->Stations().at(L"D")));
  EXPECT_EQ(curber->RearStation(), curber->Stations().at(L"E"));
  EXPECT_EQ(curber->PrimaryStationName(), CString(L"D"));
  EXPECT_EQ(curber->SecondaryStationName(), CString(L"E"));
}

TEST_F(CurberFixture, TheReceiverLayoutsMakeTheirSensors)
{
  struct Case {
    const wchar_t* sensorType;
    const wchar_t* recordType;
    std::vector<CString> names;
    const wchar_t* body; // the body receiver's name, or null
  };
  const Case cases[] = {
      {L"GPS", L"GPS", {L"Implement Left and Right", L"Body Right", L"Body"}, L"Body"},
      {L"pzGPS", L"pzGPS", {L"Mold", L"Body"}, nullptr},
      {L"pzGPS", L"", {L"Mold"}, nullptr},
      {L"TotalStation", L"", {L"Mold"}, nullptr},
      {L"TotalStation+GPS", L"", {L"Mold", L"Body"}, L"Body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorType).GetString());
    CurberFileSpec spec;
    spec.sensorType = c.sensorType;
    XMLPositionSensor record;
    record.Name = L"Front";
    record.Type = c.recordType;
    spec.positionSensor = record;
    const auto curber = Build(spec);
    ASSERT_TRUE(curber);
    EXPECT_EQ(SensorNames(*curber), c.names);
    if (c.body) {
      ASSERT_TRUE(curber->BodyGPS());
      EXPECT_EQ(curber->BodyGPS()->Name(), CString(c.body));
    } else {
      EXPECT_FALSE(curber->BodyGPS());
    }
    // The front sensor is the primary one (a receiver's mount point is its own record's).
    EXPECT_EQ(curber->PrimarySensor()->Name(), c.names.size() == 3 ? c.names[0] : CString(L"Mold"));
  }
}

// A new laser-augmented curber has no receiver record yet; it makes the body receiver the file it
// writes gives it when read back (else its first reopening added a receiver to the file).
TEST_F(CurberFixture, ANewLaserReceiverCurberHasTheBodyReceiverOfItsSavedFile)
{
  CurberFileSpec spec;
  spec.sensorType = L"pzGPS";
  const auto fresh = Build(spec);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(SensorNames(*fresh), (std::vector<CString>{L"Mold", L"Body"}));
  ASSERT_TRUE(fresh->MoldpzGPS());
  ASSERT_TRUE(fresh->BodypzGPS());
  EXPECT_EQ(fresh->MoldpzGPS()->GetAuxiliaryGPS(), static_cast<CGPS*>(fresh->BodypzGPS()));
  EXPECT_FALSE(fresh->BodyGPS());

  // Its written file reads as the same layout.
  fresh->BuildXML(*m_file);
  const auto read = BuildCurber(*m_file);
  ASSERT_TRUE(read);
  EXPECT_EQ(SensorNames(*read), SensorNames(*fresh));
  ASSERT_TRUE(read->BodypzGPS());
}

TEST_F(CurberFixture, MoldsCurrentMoldAndLongLinkValuesSurviveWritingAndReading)
{
  CurberFileSpec spec = LongLinkSpec();
  XMLCurber record;
  record.CurrentMold = L"Gutter";
  record.Molds[L"Barrier"] = Mold(L"Barrier", 0.4, 0.1, 0.0, 1.0, 0.6);
  record.Molds[L"Gutter"] = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 2e-308);
  spec.curber = record;
  XMLTervascLPS tervasc = *spec.tervasc;
  tervasc.TransitionErrors.resize(1);
  tervasc.TransitionErrors[0].Side = L"Left";
  tervasc.TransitionErrors[0].Northing = 12.5;
  spec.tervasc = tervasc;
  const auto first = Build(spec);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->CurrentMold(), CString(L"Gutter"));

  CXMLMachineFile written;
  written.NewDocument();
  first->BuildXML(written);
  XMLCurber back;
  ASSERT_TRUE(written.ExtractRecord(back, 0));
  EXPECT_EQ(back.CurrentMold, CString(L"Gutter"));
  EXPECT_EQ(back.Molds, record.Molds);
  XMLTervascLPS lps;
  ASSERT_TRUE(written.ExtractRecord(lps, 0));
  EXPECT_EQ(lps.PrimaryLPSName, CString(L"B"));
  EXPECT_EQ(lps.SecondaryLPSName, CString(L"C"));
  EXPECT_EQ(lps.LeftLPSTransitionRate, 3.5);
  EXPECT_EQ(lps.RightLPSTransitionRate, 4.5);
  EXPECT_EQ(lps.LPSHorizontalTolerance, 0.01);
  EXPECT_TRUE(lps.TransitionLPSElevation);
  EXPECT_EQ(lps.TransitionErrors, tervasc.TransitionErrors);

  first->UpdateParametersFromXML(written);
  EXPECT_EQ(first->Molds(), record.Molds);
  EXPECT_EQ(first->CurrentMold(), CString(L"Gutter"));
}

TEST_F(CurberFixture, SelectingAMoldSetsItsDimensionsAndAnUnknownOneNeutralOnes)
{
  CurberFileSpec spec;
  XMLCurber record;
  record.Molds[L"Gutter"] = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45);
  record.Molds[L"Barrier"] = Mold(L"Barrier", 0.3, 0.0, 0.1, 0.8, 0.3);
  spec.curber = record; // no current mold and two molds: none selected on reading
  const auto curber = Build(spec);
  ASSERT_TRUE(curber);
  EXPECT_TRUE(curber->CurrentMold().IsEmpty());

  EXPECT_TRUE(curber->SetCurrentMold(L"Gutter"));
  EXPECT_EQ(curber->CurrentMold(), CString(L"Gutter"));
  EXPECT_EQ(curber->Mold()->Length(), 1.2);
  EXPECT_EQ(curber->Mold()->Width(), 0.45);

  EXPECT_FALSE(curber->SetCurrentMold(L"Slab"));
  EXPECT_TRUE(curber->CurrentMold().IsEmpty());
  EXPECT_EQ(curber->Mold()->Length(), 0.01);
  EXPECT_EQ(curber->Mold()->Width(), 2e-308);
}

TEST_F(CurberFixture, TheOnlyStoredMoldIsSelectedWhenTheCurrentOneIsMissing)
{
  CurberFileSpec spec;
  XMLCurber record;
  record.CurrentMold = L"Gone";
  record.Molds[L"Gutter"] = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45);
  spec.curber = record;
  const auto curber = Build(spec);
  ASSERT_TRUE(curber);
  EXPECT_EQ(curber->CurrentMold(), CString(L"Gutter"));
}

TEST_F(CurberFixture, SpareStationsAreReportedOnlineOrOfflineForTwoSeconds)
{
  const auto curber = Build(LongLinkSpec({L"A", L"B", L"C", L"D", L"E"}));
  ASSERT_TRUE(curber);
  ManualClock clock;
  curber->SetEventClock(&clock);
  CGeoPoint point;
  auto& stations = curber->Stations();
  // First pass at 10000: B, C, A and D connected, E not.
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
    SetConnected(stations.at(name), true);
  curber->CalcMainCrossSlope(point);
  EXPECT_EQ(curber->StationMessage(), CString(L"A, D: Now Online, E: Now Offline"));
  // A goes offline at 11000; D stays online, its mark kept.
  clock.tick = 11000;
  SetConnected(stations.at(L"A"), false);
  curber->CalcMainCrossSlope(point);
  EXPECT_EQ(curber->StationOnlineTicks().at(L"D"), 10000u);
  EXPECT_EQ(curber->StationOfflineTicks().at(L"A"), 11000u);
  EXPECT_EQ(curber->StationMessage(), CString(L"A, D: Now Online, A, E: Now Offline"));
  // 2000 ms after the first pass only A's going offline is young enough.
  clock.tick = 12000;
  curber->CalcMainCrossSlope(point);
  EXPECT_EQ(curber->StationMessage(), CString(L"A: Now Offline"));
  clock.tick = 13000;
  EXPECT_EQ(curber->StationMessage(), CString());
  curber->SetEventClock(nullptr);
}

TEST_F(CurberFixture, TheSameSpareInBothListsReportsNothing)
{
  const auto curber = Build(LongLinkSpec({L"A", L"B", L"C"}));
  ASSERT_TRUE(curber);
  ManualClock clock;
  curber->SetEventClock(&clock);
  CGeoPoint point;
  curber->CalcMainCrossSlope(point); // A offline at 10000
  clock.tick = 10500;
  SetConnected(curber->Stations().at(L"A"), true);
  curber->CalcMainCrossSlope(point); // A online at 10500
  EXPECT_EQ(curber->StationMessage(), CString());
  curber->SetEventClock(nullptr);
}

TEST_F(CurberFixture, ViewSixBeginsWithFiveEntriesOfTheMachineText)
{
  const auto curber = Build(CurberFileSpec{});
  ASSERT_TRUE(curber);
  for (int view : {6, 1}) {
    SCOPED_TRACE(view);
    std::vector<CString*> base;
    curber->CMachine::GetMachineText(base, static_cast<ContextSource>(view));
    std::vector<CString*> out{nullptr};
    curber->GetMachineText(out, static_cast<ContextSource>(view));
    const std::size_t lead = view == 6 ? 5u : 0u;
    ASSERT_EQ(out.size(), base.size() + lead);
    for (std::size_t i = 0; i < lead; ++i) {
      ASSERT_TRUE(out[i]);
      EXPECT_EQ(out[i], out[0]);
      EXPECT_TRUE(out[i]->IsEmpty());
    }
    for (std::size_t i = 0; i < base.size(); ++i)
      EXPECT_EQ(out[lead + i], base[i]);
  }
}

TEST_F(CurberFixture, AMoldReceiverOnACableIsReadThroughTheBodyReceiver)
{
  CurberFileSpec spec;
  spec.sensorType = L"pzGPS+GPS";
  m_file = MakeCurberFile(spec);
  XMLGPS mold;
  mold.Name = L"Mold";
  mold.Type = L"pzGPS";
  mold.MountedOn = L"Mold";
  mold.Comms.ConnectionType = L"Serial Cable";
  mold.Comms.ComPortNum = 3;
  mold.Comms.BaudRate = {};
  mold.Comms.BaudRate[0] = 115200;
  mold.Comms.BaudRateIndex = 0;
  m_file->CreateRecord(mold);
  const auto curber = BuildCurber(*m_file);
  ASSERT_TRUE(curber);
  ASSERT_TRUE(curber->MoldpzGPS());
  ASSERT_TRUE(curber->BodyGPS());
  // Exactly the body receiver, then the mold receiver; the mold stays the primary sensor.
  EXPECT_EQ(SensorNames(*curber), (std::vector<CString>{L"Body", L"Mold"}));
  EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(curber->MoldpzGPS()));
  EXPECT_EQ(curber->SecondaryPositionSensor(), static_cast<CPositionSensor*>(curber->BodyGPS()));
}
