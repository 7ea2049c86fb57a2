// The sister brand's conventional station against the sister-brand instrument peer, through the
// real serial transport on a pseudo-terminal: the bytes of its commands, the lone ACK and NAK
// bytes, the time-outs of each command on a clock that jumps over them, the connection sequence,
// the command set's answers and refusals, measuring, angle reads and angle messages, and
// exchanges asked for from two threads at once.
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/totalstation/MireloTS.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <numbers>
#include <thread>

using namespace tstest;

namespace {

constexpr double kMireloStationDeg = std::numbers::pi / 180.0;

using ConventionalRig = MireloRig<CMireloTS>;

// The conventional station with its connection sequence callable on the test's thread.
class MireloOpening : public CMireloTS {
public:
  using CMireloTS::CMireloTS;
  using CMireloTS::OpenSensorComms;
};

// Every command the instrument heard carried a right checksum where the rule asks for one.
void ExpectChecksumsRight(const MireloPeer& peer)
{
  for (const auto& f : peer.Heard()) {
    EXPECT_EQ(f.hadChecksum, MireloPeer::CarriesChecksum(f.text)) << f.text;
    if (f.hadChecksum) {
      EXPECT_TRUE(f.checksumOk) << f.text;
    }
  }
}

} // namespace

TEST(MireloStationLink, CommandsGoOutAsGoldenBytes)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  struct Case {
    const char* command;
    bool reply;
    std::string raw;
  };
  const Case cases[] = {
      {"*R", false, "*R,A8\r"}, {"/C 2", false, "/C 2,F0\r"}, {"*SJ000000", false, "*SJ000000,13\r"},
      {"*Q", false, "*Q\r"},    {"*ST3", true, "*ST3\r"},     {"Ea", true, "Ea\r"},
  };
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_TRUE(rig.station->Request(c.command, c.reply)) << c.command;
    // The station's own threads may send between the test's commands (a status query): the
    // command is the frame whose text it is, which a command sent without a reply may reach the
    // instrument only after the request returned.
    MireloPeer::Frame sent;
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          for (const auto& f : rig.peer.Heard())
            if (f.text == c.command) {
              sent = f;
              return true;
            }
          return false;
        },
        std::chrono::seconds(10)))
        << c.command;
    EXPECT_EQ(sent.raw, c.raw) << c.command;
  }
}

TEST(MireloStationLink, ALoneAckByteEndsTheWaitAtOnce)
{
  for (bool withCR : {false, true}) {
    JumpClock clock;
    ConventionalRig rig(L"Serial Cable", &clock);
    rig.peer.AckWithCR(withCR);
    ASSERT_TRUE(rig.OpenLink());
    // A wait that is not ended by the ACK times out (the clock jumps) and sends again.
    EXPECT_TRUE(rig.station->Request("Xk", false)) << withCR;
    EXPECT_EQ(rig.peer.Count("Xk"), 1u) << withCR;
  }
}

TEST(MireloStationLink, ALoneNakByteSendsAgainAfterItsPause)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  rig.peer.Script("Xk", MireloPeer::Action::Nak);
  EXPECT_TRUE(rig.station->Request("Xk", false));
  EXPECT_EQ(rig.peer.Count("Xk"), 2u);
  EXPECT_TRUE(rig.recording.Slept(500));
}

TEST(MireloStationLink, EachCommandWaitsAndResendsWithinItsBudget)
{
  // Sends of a command the instrument never answers: the wait per attempt against the budget.
  struct Case {
    const char* command;
    bool reply;
    size_t sends;
  };
  const Case cases[] = {
      {"Xk", false, 4},                                              // 1000 ms per attempt within 4000
      {"*ST0", false, 1},                                            // 3000 within 3000
      {"*ST3", true, 2},                                             // 10000 within 15000
      {"*ST2", true, 1},                                             // 20000 within 15000: one attempt
      {"*SJ000000", false, 1}, {"*TBON", false, 1}, {"Ea", true, 1}, // 10000 within 4000
  };
  for (const Case& c : cases) {
    JumpClock clock;
    ConventionalRig rig(L"Serial Cable", &clock);
    // A muted peer that has heard all the station sent will answer nothing: each attempt's wait
    // then ends at once on the jumping clock instead of after its real cap.
    clock.SetSilent([&] { return rig.peer.Muted() && rig.line.HeardAll(); });
    ASSERT_TRUE(rig.OpenLink());
    rig.peer.SetMute(true);
    EXPECT_FALSE(rig.station->Request(c.command, c.reply)) << c.command;
    EXPECT_EQ(rig.peer.Count(c.command), c.sends) << c.command;
  }
}

TEST(MireloStationLink, ExchangesFromTwoThreadsEachGetTheirOwnReply)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  constexpr int kRounds = 40;
  std::atomic<int> wrongUnits{0}, wrongStation{0};
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::string reply;
      if (!rig.station->Request("Da", true, &reply) || reply.rfind("Da ", 0) != 0)
        ++wrongStation;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    std::string reply;
    if (!rig.station->Request("B", true, &reply) || reply.rfind("B ", 0) != 0)
      ++wrongUnits;
  }
  other.join();
  EXPECT_EQ(wrongUnits.load(), 0);
  EXPECT_EQ(wrongStation.load(), 0);
  EXPECT_EQ(rig.peer.Count("Da"), static_cast<size_t>(kRounds));
  EXPECT_EQ(rig.peer.Count("B"), static_cast<size_t>(kRounds));
}

TEST(MireloStationConnection, ConventionalSequenceSetsUnitsReadsTheStationAndSettles)
{
  ConventionalRig rig;
  MireloPeer::Setup setup;
  setup.north = 1234.5;
  setup.east = 2345.25;
  setup.elevation = 99.5;
  setup.instrumentHeight = 1.625;
  rig.peer.SetSetup(setup);
  ASSERT_TRUE(rig.Connect());
  const auto texts = rig.peer.Texts();
  const std::vector<std::string> start = {std::string(1, 0x12), "A", "B", "Da", "De", "*PG"};
  ASSERT_GE(texts.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6), start);
  // The conventional sequence after the base's: units, station, EDM level, circle, prism.
  for (const char* c : {"/B 0,,,,0,,0,,0,0,", "Xa", "Xk", "/B ,,,+00,,,,,,,,"})
    EXPECT_EQ(rig.peer.Count(c), 1u) << c;
  ExpectChecksumsRight(rig.peer);
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_NEAR(station.north, 1234.5, 1e-9);
  EXPECT_NEAR(station.east, 2345.25, 1e-9);
  EXPECT_NEAR(station.elev, 99.5, 1e-9);
  EXPECT_NEAR(rig.station->GetInstrumentHeight(), 1.625, 1e-9);
  EXPECT_EQ(rig.station->StoredReflectorType(), 0);
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 1u);
  EXPECT_TRUE(rig.station->IsConnected());
}

TEST(MireloStationConnection, AStationInFeetEastFirstIsReadBackInMetresNorthFirst)
{
  ConventionalRig rig;
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_USSurveyFeet);
  CQuantityUnits::Instance()->SetCoords(coords_ENE);
  MireloPeer::Setup setup;
  setup.north = 2000.0; // the instrument writes east first: this is the east
  setup.east = 1000.0;
  setup.elevation = 100.0;
  rig.peer.SetSetup(setup);
  ASSERT_TRUE(rig.OpenLink());
  double n = 0, e = 0, z = 0, a = 0, f = 0, h1 = 0, h2 = 0;
  const bool ok = rig.station->GetStationSetupData(n, e, z, a, f, h1, h2);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetCoords(coords_NEE);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(n, 1000.0 * TS_FOOT, 1e-9);
  EXPECT_NEAR(e, 2000.0 * TS_FOOT, 1e-9);
  EXPECT_NEAR(z, 100.0 * TS_FOOT, 1e-9);
  EXPECT_NEAR(h1, 1.5 * TS_FOOT, 1e-9);
  EXPECT_NEAR(h2, 2.0 * TS_FOOT, 1e-9);
}

TEST(MireloStationConnection, NoAnswerToTheUnitsFailsTheSequenceWithNoResponse)
{
  ShortWaitJumpClock clock; // the units' sends go unanswered
  MireloRig<MireloOpening> rig(L"Serial Cable", &clock);
  rig.peer.Script("/B 0,,,,", MireloPeer::Action::Silent, 8);
  EXPECT_FALSE(rig.station->OpenSensorComms(false));
  // Four sends within the units' budget; the station is not read, the level not set.
  EXPECT_EQ(rig.peer.Count("/B 0,,,,"), 4u);
  EXPECT_EQ(rig.peer.Count("Xa"), 0u);
  // The base reads the station before the units are set (again, when its answer came after the
  // clock's real wait on a loaded machine); nothing reads it after the units failed.
  const auto heard = rig.peer.Texts();
  const auto begins = [](const char* head) {
    return [head](const std::string& text) { return text.rfind(head, 0) == 0; };
  };
  const auto units = std::find_if(heard.begin(), heard.end(), begins("/B 0,,,,"));
  ASSERT_NE(units, heard.begin());
  EXPECT_GE(std::count_if(heard.begin(), units, begins("Da")), 1);
  EXPECT_EQ(std::count_if(units, heard.end(), begins("Da")), 0);
}

TEST(MireloStationCommands, PrismConstantsAreSentInWholeMillimetres)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  struct Case {
    double constant;
    SENSOR_SETPRISMCONSTANT_Error result;
    const char* sent; // null: nothing
  };
  const Case cases[] = {
      {0.099, SENSOR_PRISM_CONSTANT_SET, "/B ,,,+99,,,,,,,,"},
      {-0.0305, SENSOR_PRISM_CONSTANT_SET, "/B ,,,-30,,,,,,,,"},
      {0.1, SENSOR_PRISM_CONSTANT_OUT_OF_RANGE, nullptr},
      {-0.2, SENSOR_PRISM_CONSTANT_OUT_OF_RANGE, nullptr},
  };
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_EQ(rig.station->SetPrismConstant(c.constant, true), c.result) << c.constant;
    const auto texts = rig.peer.Texts();
    if (c.sent) {
      EXPECT_EQ(texts, std::vector<std::string>{c.sent}) << c.constant;
      EXPECT_DOUBLE_EQ(rig.station->StoredPrismConstant(), c.constant);
    } else {
      EXPECT_TRUE(texts.empty()) << c.constant;
    }
  }
  ExpectChecksumsRight(rig.peer);
}

TEST(MireloStationCommands, ARefusedPrismConstantFailsUnlessReflectorless)
{
  JumpClock clock;
  ConventionalRig rig(L"Serial Cable", &clock);
  clock.SetSilent([&] { return rig.peer.Muted() && rig.line.HeardAll(); });
  ASSERT_TRUE(rig.OpenLink());
  rig.peer.SetMute(true);
  EXPECT_EQ(rig.station->SetPrismConstant(0.02, true), SENSOR_PRISM_CONSTANT_FAILED);
  // Remembered whatever the exchange gave.
  EXPECT_DOUBLE_EQ(rig.station->StoredPrismConstant(), 0.02);
  rig.peer.SetMute(false);
  ASSERT_TRUE(rig.station->SetReflectorlessMode(true));
  EXPECT_TRUE(rig.station->ReflectorlessMode());
  rig.peer.SetMute(true);
  EXPECT_EQ(rig.station->SetPrismConstant(0.03, false), SENSOR_PRISM_CONSTANT_SET);
}

TEST(MireloStationCommands, ReflectorTypesAndTheirConstants)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  struct Case {
    int type;
    double constant;
    const char* sent;
    bool reflectorless;
  };
  const Case cases[] = {
      {1, 0.03, "*/PG 1,,34", false},
      {7, 0.01, "*/PG 3,10,34", false},
      {2, 0.0, "*/PG 2,,34", true},
      {0, -0.0305, "*/PG 0,-30,34", false},
  };
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_TRUE(rig.station->SetReflectorType(c.type, c.constant, true)) << c.type;
    EXPECT_EQ(rig.peer.Texts(), std::vector<std::string>{c.sent}) << c.type;
    EXPECT_EQ(rig.station->StoredReflectorType(), c.type);
    EXPECT_EQ(rig.station->ReflectorlessMode(), c.reflectorless) << c.type;
  }
  ExpectChecksumsRight(rig.peer);
  // A constant out of range is no reflector change: true, nothing sent.
  rig.peer.ClearHeard();
  EXPECT_TRUE(rig.station->SetReflectorType(0, 0.2, true));
  EXPECT_TRUE(rig.peer.Texts().empty());
}

// A prism constant the instrument cannot take (one a machine file gives) sends no reflector type,
// so leaving the reflectorless mode cannot go that way: the instrument is told by the mode's own
// command, instead of measuring on without a prism while the station reports the mode off.
TEST(MireloStationCommands, LeavingReflectorlessWithAConstantOutOfRangeSwitchesTheInstrument)
{
  for (double constant : {0.15, -0.1}) {
    ConventionalRig rig;
    XMLTotalStation r = Record(L"TS1", L"Serial Cable");
    r.PrismConstant = constant;
    rig.file.ModifyRecord(r, false, 0);
    bool changed = false;
    rig.station->UpdateParametersFromXML(rig.file, changed);
    ASSERT_DOUBLE_EQ(rig.station->StoredPrismConstant(), constant);
    ASSERT_TRUE(rig.OpenLink());
    ASSERT_TRUE(rig.station->SetReflectorlessMode(true));
    rig.peer.ClearHeard();
    EXPECT_TRUE(rig.station->SetReflectorlessMode(false)) << constant;
    EXPECT_FALSE(rig.station->ReflectorlessMode()) << constant;
    const auto texts = rig.peer.Texts();
    ASSERT_FALSE(texts.empty()) << constant;
    EXPECT_EQ(texts.back(), "/C 0") << constant;
  }
}

TEST(MireloStationCommands, RepliesTheStationCannotReadAnswerFalse)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  rig.peer.Override("*PG", "*PG 5,0,0");
  EXPECT_FALSE(rig.station->GetReflectorType());
  rig.peer.Override("B", "X  1,,,,1,,,,,,1");
  EXPECT_FALSE(rig.station->GetUnits());
  rig.peer.Override("B", "B  1,,,,1,,,,,,1");
  EXPECT_TRUE(rig.station->GetUnits());
  EXPECT_TRUE(rig.station->InstrumentFeet());
  EXPECT_EQ(rig.station->InstrumentAngleUnits(), 1);
  EXPECT_TRUE(rig.station->InstrumentEastFirst());
  rig.peer.Override("Da", "Dx 1,2,3");
  double n = 0, e = 0, z = 0, a = 0, f = 0, h1 = 0, h2 = 0;
  EXPECT_FALSE(rig.station->GetStationSetupData(n, e, z, a, f, h1, h2));
}

TEST(MireloStationCommands, HeightsLevelsAndCircle)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  EXPECT_FALSE(rig.station->SetInstrumentHeight(GEO_UNSET, GEO_UNSET));
  EXPECT_TRUE(rig.peer.Texts().empty());
  EXPECT_TRUE(rig.station->SetInstrumentHeight(GEO_UNSET, 1.8));
  EXPECT_FALSE(rig.station->SetEDMLevel(static_cast<TS_EDMLevel>(6)));
  EXPECT_FALSE(rig.station->SetEDMLevel(5));
  EXPECT_TRUE(rig.station->SetEDMLevel(TS_EDM_LEVEL_TRACKING));
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_TRACKING);
  EXPECT_TRUE(rig.station->SetHorizontalCircle(90 * kMireloStationDeg));
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"/De ,1.800,,", "Xe", "/Dc 90.0000"}));
  // Single and repeat levels.
  ASSERT_TRUE(rig.station->SetEDMLevel(TS_EDM_LEVEL_3));
  EXPECT_TRUE(rig.station->ChangeSingleRepeatMode());
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_4);
  EXPECT_TRUE(rig.station->ChangeToSingleMeasurement());
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_3);
  EXPECT_TRUE(rig.station->ChangeEDMMode(1));
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_1);
  EXPECT_FALSE(rig.station->ChangeEDMMode(3));
  ExpectChecksumsRight(rig.peer);
}

TEST(MireloStationCommands, ALevelRefusedByTheInstrumentIsNotStored)
{
  // The connection is answered (its waits may last long on a loaded machine); once the peer is
  // muted each wait for the refused level ends at once.
  JumpClock clock(kAnsweredWaitCap, true);
  ConventionalRig rig(L"Serial Cable", &clock);
  clock.SetSilent([&] { return rig.peer.Muted(); });
  ASSERT_TRUE(rig.Connect());
  ASSERT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_3);
  rig.peer.SetMute(true);
  EXPECT_FALSE(rig.station->SetEDMLevel(TS_EDM_LEVEL_1));
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_3);
}

TEST(MireloStationMeasuring, ADistanceReplyIsMeasuredAndTheOutputStopped)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.Connect());
  MireloPeer::Target t;
  t.horizontal = 123.5 * kMireloStationDeg;
  t.vertical = 90.25 * kMireloStationDeg;
  t.distance = 25.345;
  rig.peer.SetTarget(t);
  rig.peer.ClearHeard();
  TS_Measurement m;
  ASSERT_TRUE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_3));
  EXPECT_NEAR(m.slopeDistance, 25.345, 1e-9);
  EXPECT_NEAR(m.horizontalAngle, t.horizontal, 1e-9);
  EXPECT_NEAR(m.verticalAngle, t.vertical, 1e-9);
  EXPECT_EQ(m.target, 't');
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"Ea", std::string(1, 0x12), "*TBSP"}));
}

TEST(MireloStationMeasuring, ATiltErrorMarksTheMeasurementAndPostsTilt)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.Connect());
  MireloPeer::Target t;
  t.errorField = "E115";
  rig.peer.SetTarget(t);
  TS_Measurement m;
  EXPECT_FALSE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_3));
  EXPECT_EQ(m.target, '?');
  EXPECT_TRUE(m.HasAngles());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->Notified(PSM_TILT) >= 1; }, kPatience,
                                          std::chrono::milliseconds(1)));
}

TEST(MireloStationMeasuring, AngleReadsTakeTheirStatusAndBattery)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  rig.station->SetBatteryForTest(50);
  MireloPeer::Target t;
  t.battery = 5;
  rig.peer.SetTarget(t);
  TS_Measurement m;
  m.status = 'x';
  ASSERT_TRUE(rig.station->ReadAngles(m));
  EXPECT_EQ(m.status, '1'); // status number 5
  EXPECT_FALSE(m.HasDistance());
  EXPECT_NEAR(m.horizontalAngle, t.horizontal, 1e-4);
  EXPECT_EQ(rig.station->GetTSBatteryStatus(), 5);
  EXPECT_EQ(rig.station->Notified(PSM_BATTERY_STATE), 1u);
  // The same level again is no crossing.
  ASSERT_TRUE(rig.station->ReadAngles(m));
  EXPECT_EQ(rig.station->Notified(PSM_BATTERY_STATE), 1u);
  // A status number of 1 leaves the status as it was.
  rig.peer.Override("*ST1", "*ST1 1,5,30.0000,90.0000");
  m.status = 'x';
  ASSERT_TRUE(rig.station->ReadAngles(m));
  EXPECT_EQ(m.status, 'x');
  // The output is stopped after every read.
  EXPECT_TRUE(rig.peer.AwaitCount(std::string(1, 0x12), 3));
}

TEST(MireloStationMeasuring, AnAngleMessageFillsTheTrackingRecordAndIsAcknowledged)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.OpenLink());
  rig.peer.SendLine(std::string("<") + "90.1500" + "123.4530" + "25345" + "xxx3l*" + ",AB");
  ASSERT_TRUE(rig.peer.AwaitCount("ACK", 1));
  TS_Measurement m;
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        rig.station->GetTrackHVD(m);
        return m.HasDistance();
      },
      kPatience, std::chrono::milliseconds(1)));
  EXPECT_NEAR(m.slopeDistance, 25.345, 1e-9);
  EXPECT_EQ(m.status, '3');
  EXPECT_EQ(m.target, '*');
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->Face() == 0; }, kPatience,
                                          std::chrono::milliseconds(1)));
  // A message of another length asks for a single-measurement level without waiting.
  ASSERT_TRUE(rig.station->SetEDMLevel(TS_EDM_LEVEL_4));
  rig.peer.SendLine("<short");
  EXPECT_TRUE(rig.peer.AwaitCount("ACK", 2));
}

TEST(MireloStationCommands, SetStationAddsTheHeightAndZeroesTheInstrumentHeight)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  geo_nee point{100.0, 200.0, 10.0};
  EXPECT_TRUE(rig.station->SetStation(point, 1.5));
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"/Da 100.000,200.000,11.500", "/De 0.000,,,"}));
  geo_nee stored;
  rig.station->GetStation(stored);
  EXPECT_DOUBLE_EQ(stored.elev, 11.5);
  EXPECT_DOUBLE_EQ(rig.station->GetInstrumentHeight(), 0.0);
}

TEST(MireloStationObservations, AnObservationMeasuresAndAFailureIsShown)
{
  ConventionalRig rig;
  ASSERT_TRUE(rig.Connect());
  SensorObservation observation;
  ASSERT_TRUE(rig.station->MakeObservation(observation));
  EXPECT_EQ(observation.sensor, rig.station.get());
  geo_nee expected;
  const MireloPeer::Target t = rig.peer.GetTarget();
  ASSERT_TRUE(rig.station->ReduceToGrid({t.horizontal, t.vertical, t.distance}, expected));
  // The instrument's angles are whole seconds: a few millimetres at 25 m.
  EXPECT_NEAR(observation.point.Grid().north, expected.north, 0.005);
  EXPECT_NEAR(observation.point.Grid().east, expected.east, 0.005);
  EXPECT_FALSE(rig.station->Measuring());
  EXPECT_TRUE(rig.station->Boxes().empty());
  // Without a distance the observation fails and says so.
  MireloPeer::Target none = t;
  none.hasDistance = false;
  rig.peer.SetTarget(none);
  EXPECT_FALSE(rig.station->MakeObservation(observation));
  EXPECT_EQ(rig.station->Boxes(), std::vector<UINT>{tsstrings::kMeasurementFailed});
  EXPECT_FALSE(rig.station->Measuring());
}

TEST(MireloStationObservations, NotConnectedObservesNothing)
{
  ConventionalRig rig;
  SensorObservation observation;
  EXPECT_FALSE(rig.station->MakeObservation(observation));
  EXPECT_TRUE(rig.peer.Heard().empty());
}

TEST(MireloStationLink, RepliesThatCarryTheirByteSumAreReadWithoutIt)
{
  ConventionalRig rig;
  rig.peer.ChecksumReplies(true);
  MireloPeer::Setup setup;
  setup.reflectorType = 4;
  setup.unitsOrder = 0;
  rig.peer.SetSetup(setup);
  ASSERT_TRUE(rig.OpenLink());
  std::string reply;
  ASSERT_TRUE(rig.station->Request("*PG", true, &reply));
  EXPECT_EQ(reply, "*PG 4,0,0");
  EXPECT_TRUE(rig.station->GetReflectorType());
  EXPECT_EQ(rig.station->StoredReflectorType(), 4);
  ASSERT_TRUE(rig.station->GetUnits());
  EXPECT_FALSE(rig.station->InstrumentEastFirst());
  TS_Measurement m;
  ASSERT_TRUE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_3));
  EXPECT_NEAR(m.horizontalAngle, rig.peer.GetTarget().horizontal, 1e-4);
}
