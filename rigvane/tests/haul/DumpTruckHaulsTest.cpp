// The dump truck's load and dump detection: the stand-still reference, the automatic check, the
// duplicate rule, the recording of loads and dumps with their cycles, the zones of a design file
// and the list of the last hauls. Time is the test's clock; the position is a test sensor's.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "project/QJ3File.h"
#include "rigvane/tests/support/KeptLogChannel.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <gtest/gtest.h>

#include "platform/gui/Controls.h"
#include "vesk/data/VeskMachinePosition.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace dumptruck_hauls_test {

constexpr ULONGLONG kStart = 1798000000000ull; // a day in 2026, ms since 1970

// A clock the test moves by hand. Setting the computer's clock back leaves the tick counter
// where it is, as the system's does.
class HandClock : public CSensorClock {
public:
  ULONGLONG JavaTime() const override { return m_now.load(); }
  DWORD TickCount() const override { return m_ticks.load(); }
  void Advance(ULONGLONG ms)
  {
    m_now += ms;
    m_ticks += static_cast<DWORD>(ms);
  }
  void SetBack(ULONGLONG ms) { m_now -= ms; }

private:
  std::atomic<ULONGLONG> m_now{kStart};
  std::atomic<DWORD> m_ticks{static_cast<DWORD>(kStart)};
};

// A primary sensor whose position, connection and validity the test sets.
class PlacedSensor : public sensortest::TestSensor {
public:
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  bool CommsConnected() override { return connected; }
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool PositionDataValid(bool) override { return valid; }
  void UpdateHaulCounts(int counts) override { haulCounts = counts; }

  CGeoPoint position{1000.0, 2000.0, 50.0};
  bool connected = true;
  bool valid = true;
  int haulCounts = -1;
};

class ProbeTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  using CDumpTruck::CheckAutomatedLoadDumpConditions;
  using CDumpTruck::CheckIfTruckInSameArea;
  using CDumpTruck::CheckIfTruckStandsStill;
  using CDumpTruck::CheckVeskLoggingConditions;
  using CDumpTruck::DoLoadDumpZoneCheck;
  void UseSensor(CPositionSensor* sensor) { m_primarySensor = sensor; }
};

class DumpTruckHauls : public ::testing::Test {
protected:
  void SetUp() override
  {
    rigvanetest::MachineFileSpec spec;
    spec.header.Name = L"Truck 9";
    spec.header.Type = CDumpTruck::StaticIdentifier();
    m_file = rigvanetest::MakeMachineFile(spec);
    truck = std::make_unique<ProbeTruck>(L"Truck 9", *m_file);
    truck->UpdateParametersFromXML(*m_file);
    truck->SetEventClock(&clock);
    truck->UseSensor(&sensor);
  }
  void TearDown() override
  {
    if (truck)
      truck->UseSensor(nullptr);
    truck.reset();
  }
  void MoveTo(double north, double east) { sensor.position = CGeoPoint(north, east, 50.0); }
  bool StandsStill()
  {
    CGeoPoint p = sensor.position;
    return truck->CheckIfTruckStandsStill(&p);
  }
  bool MayRecord()
  {
    CGeoPoint p = sensor.position;
    return truck->CheckForDuplicatedEvent(&p);
  }

  HandClock clock;
  PlacedSensor sensor;
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<ProbeTruck> truck;
};

TEST_F(DumpTruckHauls, TheStandStillReferenceHoldsInsideTheToleranceAndMovesBeyondIt)
{
  struct Case {
    double east; // the second position, east of the first (tolerance 10 m)
    bool moved;  // the reference followed the truck
  };
  const Case cases[] = {{10.0, false}, {10.001, true}, {0.0, false}, {-9.999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.east);
    truck->ResetLoadCount(false);
    MoveTo(1000.0, 2000.0);
    EXPECT_FALSE(StandsStill()) << "the first position sets the reference";
    clock.Advance(60000);
    MoveTo(1000.0, 2000.0 + c.east);
    EXPECT_EQ(StandsStill(), !c.moved) << "a full stopping time has passed";
    EXPECT_DOUBLE_EQ(truck->StandStillPosition().Easting(), c.moved ? 2000.0 + c.east : 2000.0);
  }
  // Held for one millisecond less than the stopping time: not yet.
  truck->ResetLoadCount(false);
  EXPECT_FALSE(StandsStill());
  clock.Advance(59999);
  EXPECT_FALSE(StandsStill());
  clock.Advance(1);
  EXPECT_TRUE(StandsStill());
}

TEST_F(DumpTruckHauls, AClockSetBackWhileTheTruckStandsCountsAFullStoppingTimeFromItsNewTime)
{
  // The receiver sets the computer's clock back by an hour just after the truck stopped: the
  // truck has not stood still for a stopping time until one has passed on the clock's new time.
  MoveTo(1000.0, 2000.0);
  EXPECT_FALSE(StandsStill());
  clock.Advance(1000);
  clock.SetBack(3600000);
  EXPECT_FALSE(StandsStill()) << "just after the clock was set back";
  clock.Advance(59999);
  EXPECT_FALSE(StandsStill());
  clock.Advance(1);
  EXPECT_TRUE(StandsStill());
}

TEST_F(DumpTruckHauls, TheAutomaticCheckNeedsAutoCountAndAFullStoppingTime)
{
  struct Case {
    bool autoCount;
    bool valid;
    bool afterStoppingTime;
  };
  const Case cases[] = {
      {true, true, true},
      {false, true, false},
      {true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoCount << c.valid);
    truck->ResetLoadCount(false);
    truck->SetCheckForAutoHaulCount(c.autoCount);
    sensor.valid = c.valid;
    MoveTo(1000.0, 2000.0);
    EXPECT_FALSE(truck->CheckAutomatedLoadDumpConditions());
    clock.Advance(60000);
    EXPECT_EQ(truck->CheckAutomatedLoadDumpConditions(), c.afterStoppingTime);
    // The reference follows the truck whatever the answer, as long as the position is valid.
    MoveTo(1100.0, 2000.0);
    truck->CheckAutomatedLoadDumpConditions();
    EXPECT_DOUBLE_EQ(truck->StandStillPosition().Northing(), c.valid ? 1100.0 : GEO_UNSET);
  }
}

TEST_F(DumpTruckHauls, TheDuplicateRuleKeepsLoadsAndDumpsApartInSpaceTimeAndDistance)
{
  struct Case {
    const char* what;
    bool connected;
    double east;         // the dump's distance east of the load spot
    ULONGLONG after;     // ms after the load
    double haulDistance; // the host's current haul distance; GEO_UNSET leaves the reset value
    double minimumDistance;
    bool allowed;
  };
  const Case cases[] = {
      {"far enough every way", true, 200.0, 30000, 150.0, 100.0, true},
      {"not connected", false, 200.0, 30000, 150.0, 100.0, false},
      {"20 s after", true, 200.0, 20000, 150.0, 100.0, false},
      {"14 m from the load", true, 14.0, 60000, 150.0, 100.0, false},
      {"15 m from the load", true, 15.0, 60000, 150.0, 10.0, true},
      {"100.7 compared as 100", true, 200.0, 60000, 100.0, 100.7, true},
      {"99.9 short of 100", true, 200.0, 60000, 99.9, 100.7, false},
      // The reset value 2e-308 is not 0.0: the straight line is not used and the test fails.
      {"haul distance unset", true, 200.0, 60000, GEO_UNSET, 100.0, false},
      // Exactly 0.0 falls back to the straight line from the load spot.
      {"haul distance zero", true, 200.0, 60000, 0.0, 100.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    truck->ResetLoadCount(true);
    sensor.connected = true;
    MoveTo(1000.0, 2000.0);
    ASSERT_TRUE(MayRecord()) << "the first event after a reset passes";
    ASSERT_TRUE(truck->SendEventLoadOn(false, false));
    clock.Advance(c.after);
    MoveTo(1000.0, 2000.0 + c.east);
    sensor.connected = c.connected;
    // The minimum distance comes in through the file, with the truck's own state around it.
    truck->BuildXML(*m_file);
    XMLDumpTruck stored;
    m_file->ExtractRecord(stored, 0);
    stored.MinimumHaulTrackDistance = c.minimumDistance;
    m_file->ModifyRecord(stored, true, 0);
    truck->UpdateParametersFromXML(*m_file);
    truck->UseSensor(&sensor);
    if (c.haulDistance != GEO_UNSET)
      truck->SetCurrHaulDistance(c.haulDistance);
    EXPECT_EQ(MayRecord(), c.allowed);
    EXPECT_EQ(truck->SendEventLoadOff(false, false), c.allowed);
    EXPECT_EQ(truck->IsLoaded(), !c.allowed);
  }
}

TEST_F(DumpTruckHauls, TheDuplicateRuleCountsTheTimeSinceTheLastEventWhenTheClockIsSetBack)
{
  // The receiver sets the computer's clock back just after a load (or a dump). Far enough away,
  // the next event still waits for the minimum haul time (30 s) to pass since the last one, and
  // no longer than that: not a dump a few seconds after the load, nor a load dropped for the
  // time the clock went back.
  struct Case {
    const char* what;
    ULONGLONG setBack; // ms the clock goes back 1 s after the last event
    ULONGLONG after;   // ms after the last event, on the tick counter
    bool allowed;
  };
  constexpr ULONGLONG kHour = 3600000;
  const Case cases[] = {
      {"an hour back, 5 s after", kHour, 5000, false},  {"an hour back, 29.999 s after", kHour, 29999, false},
      {"an hour back, 30 s after", kHour, 30000, true}, {"10 s back, 20 s after", 10000, 20000, false},
      {"10 s back, 35 s after", 10000, 35000, true},    {"not set back, 20 s after", 0, 20000, false},
      {"not set back, 30 s after", 0, 30000, true},
  };
  for (const bool dumpFirst : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (dumpFirst ? ", from a dump" : ", from a load"));
      truck->ResetLoadCount(true);
      MoveTo(1000.0, 2000.0);
      if (dumpFirst) {
        ASSERT_TRUE(truck->SendEventLoadOn(false, true));
        ASSERT_TRUE(truck->SendEventLoadOff(false, true));
      } else {
        ASSERT_TRUE(truck->SendEventLoadOn(false, false));
      }
      clock.Advance(1000);
      clock.SetBack(c.setBack);
      clock.Advance(c.after - 1000);
      MoveTo(1000.0, 2200.0);
      truck->SetCurrHaulDistance(200.0);
      EXPECT_EQ(MayRecord(), c.allowed);
      const bool recorded =
          dumpFirst ? truck->SendEventLoadOn(false, false) : truck->SendEventLoadOff(false, false);
      EXPECT_EQ(recorded, c.allowed);
      EXPECT_EQ(truck->GetLoadCount(), dumpFirst && c.allowed ? 2 : 1);
    }
  }
}

TEST_F(DumpTruckHauls, LoadsAndDumpsKeepTheirTimesCyclesAndCount)
{
  MoveTo(1000.0, 2000.0);
  ASSERT_TRUE(truck->SendEventLoadOn(true, false));
  EXPECT_TRUE(truck->IsLoaded());
  EXPECT_EQ(truck->GetLoadCount(), 1);
  EXPECT_EQ(sensor.haulCounts, 1);
  EXPECT_EQ(truck->GetLastLoadTime(), kStart);
  EXPECT_EQ(truck->GetFirstLoadTime(), kStart);
  EXPECT_EQ(truck->GetLastLoadLoadCycle(), CDumpTruck::kUnsetTime) << "no load before";
  EXPECT_TRUE(truck->IsNewHaulStart());
  EXPECT_TRUE(truck->IsNewPositionLogged());

  clock.Advance(90000);
  MoveTo(1000.0, 2300.0);
  truck->SetCurrHaulDistance(300.0);
  ASSERT_TRUE(truck->SendEventLoadOff(true, false));
  EXPECT_FALSE(truck->IsLoaded());
  EXPECT_EQ(truck->GetLoadCount(), 1) << "a dump counts nothing";
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), 90000u);
  EXPECT_EQ(truck->GetCurrHaulDuration(), 0u);
  EXPECT_EQ(truck->GetTotalHaulDuration(), 90000u);

  clock.Advance(70000);
  MoveTo(1000.0, 2000.0);
  ASSERT_TRUE(truck->SendEventLoadOn(false, false));
  EXPECT_EQ(truck->GetLoadCount(), 2);
  EXPECT_EQ(sensor.haulCounts, 2);
  EXPECT_EQ(truck->GetLastDumpLoadCycle(), 70000u);
  EXPECT_EQ(truck->GetLastLoadLoadCycle(), 160000u);
  EXPECT_EQ(truck->GetFirstLoadTime(), kStart);
  clock.Advance(5000);
  EXPECT_EQ(truck->GetCurrHaulDuration(), 5000u);

  EXPECT_TRUE(truck->UpdateTravelledDistances(250.0));
  EXPECT_DOUBLE_EQ(truck->GetLastDumpLoadDistance(), 250.0);
  EXPECT_EQ(truck->GetTotalHaulDistance(), GEO_UNSET + 250.0)
      << "the total starts at the unset value until a reset";

  truck->ResetLoadCount(false);
  EXPECT_EQ(sensor.haulCounts, 0);
  EXPECT_TRUE(truck->UpdateTravelledDistances(40.0));
  EXPECT_DOUBLE_EQ(truck->GetLastLoadDumpDistance(), 40.0);
  EXPECT_DOUBLE_EQ(truck->GetTotalHaulDistance(), 40.0);
  EXPECT_EQ(truck->GetCurrHaulDuration(), CDumpTruck::kUnsetTime);
  EXPECT_EQ(truck->GetTotalHaulDuration(), CDumpTruck::kUnsetTime);

  // A forced event skips the duplicate rule even without a connection.
  sensor.connected = false;
  EXPECT_FALSE(truck->SendEventLoadOn(false, false));
  EXPECT_TRUE(truck->SendEventLoadOn(false, true));
}

TEST_F(DumpTruckHauls, AClockSetBackBetweenEventsGivesNoTimeInsteadOfAWrappedOne)
{
  // The receiver sets the computer's clock back by an hour between two events: the times since
  // the earlier event are not negative, nor wrapped into weeks, but no time at all. The events
  // are forced, past the duplicate rule.
  constexpr ULONGLONG kHour = 3600000;
  MoveTo(1000.0, 2000.0);
  ASSERT_TRUE(truck->SendEventLoadOn(false, true));
  clock.SetBack(kHour);
  EXPECT_EQ(truck->GetCurrHaulDuration(), 0u) << "loaded an hour after now";
  clock.Advance(30000);
  MoveTo(1000.0, 2300.0);
  ASSERT_TRUE(truck->SendEventLoadOff(false, true));
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), 0u);
  EXPECT_EQ(truck->GetTotalHaulDuration(), 0u) << "dumped before the first load's time";

  clock.Advance(40000);
  MoveTo(1000.0, 2000.0);
  ASSERT_TRUE(truck->SendEventLoadOn(false, true));
  EXPECT_EQ(truck->GetLastDumpLoadCycle(), 40000u) << "both on the clock's new time";
  EXPECT_EQ(truck->GetLastLoadLoadCycle(), 0u);
  clock.SetBack(kHour);
  MoveTo(1000.0, 2300.0);
  ASSERT_TRUE(truck->SendEventLoadOff(false, true));
  EXPECT_EQ(truck->GetLastDumpDumpCycle(), 0u);
  EXPECT_EQ(truck->GetLastLoadDumpCycle(), 0u);
  ASSERT_TRUE(truck->AddToHaulList(L"DUMP_2", 300.0));
  EXPECT_EQ(truck->HaulList().back().duration, 0u) << "the haul list's duration of that leg";
}

TEST_F(DumpTruckHauls, TheSameAreaTestExpectsTheTruckBackWhereItLastChangedState)
{
  MoveTo(1000.0, 2000.0);
  ASSERT_TRUE(truck->SendEventLoadOn(false, false)); // loaded at (1000, 2000)
  clock.Advance(60000);
  MoveTo(1000.0, 2500.0);
  truck->SetCurrHaulDistance(500.0);
  ASSERT_TRUE(truck->SendEventLoadOff(false, false)); // dumped at (1000, 2500), empty
  struct Case {
    bool check;
    double east;
    bool expected;
  };
  const Case cases[] = {
      {false, 2300.0, true}, {true, 2010.0, true}, {true, 2010.001, false}, {true, 2500.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.east);
    truck->SetCheckForSameArea(c.check);
    CGeoPoint p(1000.0, c.east, 50.0);
    EXPECT_EQ(truck->CheckIfTruckInSameArea(&p), c.expected);
  }
}

TEST_F(DumpTruckHauls, ZonesAreTheClosedPolylinesOfMoreThanTwoVerticesOfTheirLayers)
{
  CQJ3File design;
  const auto addLine = [&](std::uint16_t layer, std::vector<geo_nee> points, bool closed) {
    const std::uint16_t pline = design.CreateNewPLine(layer, 0, 0, 0);
    for (const geo_nee& v : points)
      design.AddPLineVertex(layer, pline, v, 0);
    if (closed)
      design.ClosePLine(layer, pline);
  };
  EXPECT_FALSE(truck->SetLoadDumpPolygon(nullptr));
  EXPECT_FALSE(truck->SetLoadDumpPolygon(&design)) << "neither layer";

  const std::uint16_t load = design.CreateNewLayer(L"LOAD", 1, L"1", L"");
  const std::uint16_t dump = design.CreateNewLayer(L"DUMP", 2, L"1", L"");
  const std::vector<geo_nee> loadSquare{{900, 1900, 0}, {1100, 1900, 0}, {1100, 2100, 0}, {900, 2100, 0}};
  const std::vector<geo_nee> dumpSquare{{900, 2400, 0}, {1100, 2400, 0}, {1100, 2600, 0}, {900, 2600, 0}};
  addLine(load, loadSquare, true);
  addLine(load, {{0, 0, 0}, {10, 0, 0}}, true);                           // two vertices: no zone
  addLine(dump, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false); // open: no zone
  addLine(dump, dumpSquare, true);
  ASSERT_TRUE(truck->SetLoadDumpPolygon(&design));
  EXPECT_EQ(truck->LoadZones().size(), 1u);
  EXPECT_EQ(truck->DumpZones().size(), 1u);

  struct Case {
    bool check;
    bool loaded;
    double east;
    bool expected;
  };
  const Case cases[] = {
      {false, false, 5000.0, true}, // the check off: anywhere
      {true, false, 2000.0, true},  // empty in the load zone
      {true, false, 2500.0, false}, // empty in the dump zone
      {true, true, 2500.0, true},   // loaded in the dump zone
      {true, true, 2000.0, false},  // loaded in the load zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loaded << " " << c.east);
    truck->ResetLoadCount(false);
    if (c.loaded)
      truck->SendEventLoadOn(false, true);
    truck->SetCheckForPolygon(c.check);
    CGeoPoint p(1000.0, c.east, 50.0);
    EXPECT_EQ(truck->DoLoadDumpZoneCheck(&p), c.expected);
  }
  truck->SetCheckForPolygon(true);
  CGeoPoint unset;
  EXPECT_FALSE(truck->DoLoadDumpZoneCheck(&unset));
}

TEST_F(DumpTruckHauls, TheHaulListKeepsTheLastTwentyAndShowsOnlyTheNewest)
{
  for (int i = 0; i < 21; ++i)
    truck->AddToHaulList(i % 2 ? CString(L"DUMP_") + CString(std::to_wstring(i).c_str())
                               : CString(L"HAUL_") + CString(std::to_wstring(i).c_str()),
                         10.0 * i);
  std::vector<CDumpTruck::HaulItem> list{CDumpTruck::HaulItem{}};
  ASSERT_TRUE(truck->GetHaulList(list));
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front().name, CString(L"DUMP_1")) << "the oldest dropped";
  EXPECT_FALSE(list.front().full);
  EXPECT_EQ(list.back().name, CString(L"HAUL_20"));
  EXPECT_TRUE(list.back().full);
  EXPECT_DOUBLE_EQ(list.back().distance, 200.0);
  for (size_t i = 0; i + 1 < list.size(); ++i)
    EXPECT_FALSE(list[i].visible) << i;
  EXPECT_TRUE(list.back().visible);

  truck->SetHaulListVisibility(3, true);
  truck->SetHaulListVisibility(-1, true);
  truck->SetHaulListVisibility(20, true);
  list = truck->HaulList();
  EXPECT_TRUE(list[3].visible);
  EXPECT_FALSE(list[4].visible);

  truck->SetShowAllHaulTracks(true);
  truck->AddToHaulList(L"HAUL_21", 5.0);
  list = truck->HaulList();
  EXPECT_TRUE(list[list.size() - 2].visible) << "every track shown: the last stays visible";
  EXPECT_TRUE(list.back().visible);
}

// The logging hook with the question on a queue the test runs as the UI thread.
class DumpTruckQuestion : public DumpTruckHauls {
protected:
  void SetUp() override
  {
    DumpTruckHauls::SetUp();
    truck->SetCheckForAutoHaulCount(true);
    truck->SetQuestionSeams(
        [this](std::function<void()> task) {
          if (!uiTakes)
            return false;
          uiQueue.push_back(std::move(task));
          return true;
        },
                            [this](const CString& text, UINT style, DWORD timeout) {
                              asked.push_back(text);
                              EXPECT_EQ(style, 0x24u);
                              EXPECT_EQ(timeout, 5000u);
                              return answer;
                            });
  }
  bool Pass()
  {
    qelv_vesk::VeskMachinePosition current{};
    qelv_vesk::VeskMachinePosition last{};
    bool store = false;
    return truck->CheckVeskLoggingConditions(current, last, store);
  }
  void RunUi()
  {
    while (!uiQueue.empty()) {
      auto task = std::move(uiQueue.front());
      uiQueue.pop_front();
      task();
    }
  }

  std::deque<std::function<void()>> uiQueue;
  std::vector<CString> asked;
  int answer = IDYES;
  bool uiTakes = true; // false: the UI thread's window is gone and takes nothing
};

TEST_F(DumpTruckQuestion, AQuestionTheUiThreadDidNotTakeIsAskedAgainLater)
{
  MoveTo(1000.0, 2000.0);
  Pass(); // sets the stand-still reference
  clock.Advance(60000);
  uiTakes = false;
  Pass();
  EXPECT_TRUE(uiQueue.empty());
  EXPECT_FALSE(truck->ConfirmationOpen()) << "a question nobody took is not open";
  uiTakes = true;
  clock.Advance(60000);
  Pass();
  Pass();
  EXPECT_EQ(uiQueue.size(), 1u) << "a later pass asks";
}

TEST_F(DumpTruckQuestion, TheAnswerIsTakenOnTheNextPassAndATimeOutRecordsTheEvent)
{
  struct Case {
    int answer;
    bool recorded;
  };
  // IDOK: the box closed by its time-out.
  const Case cases[] = {{IDYES, true}, {IDOK, true}, {IDNO, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    truck->ResetLoadCount(true);
    uiQueue.clear();
    asked.clear();
    answer = c.answer;
    MoveTo(1000.0, 2000.0);
    Pass(); // sets the stand-still reference
    clock.Advance(60000);
    Pass();
    ASSERT_EQ(uiQueue.size(), 1u) << "the question went to the UI thread";
    EXPECT_TRUE(truck->ConfirmationOpen());
    EXPECT_EQ(truck->GetLoadCount(), 0) << "nothing before the answer";
    Pass();
    EXPECT_EQ(uiQueue.size(), 1u) << "an open confirmation asks no second question";
    RunUi();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], CDumpTruck::ConfirmLoadDumpMsg());
    const bool logged = Pass();
    EXPECT_FALSE(truck->ConfirmationOpen());
    EXPECT_EQ(truck->GetLoadCount(), c.recorded ? 1 : 0);
    EXPECT_EQ(truck->IsLoaded(), c.recorded);
    if (c.recorded) {
      EXPECT_TRUE(logged) << "the position is logged at once after an event";
    }
  }
}

TEST_F(DumpTruckQuestion, NoAsksAgainOnlyAfterAnotherFullStoppingTime)
{
  answer = IDNO;
  MoveTo(1000.0, 2000.0);
  Pass();
  clock.Advance(60000);
  Pass();
  RunUi();
  Pass(); // the No restarts the reference here
  ASSERT_EQ(asked.size(), 1u);
  clock.Advance(59999);
  Pass();
  EXPECT_TRUE(uiQueue.empty()) << "not yet a full stopping time since the No";
  clock.Advance(1);
  Pass();
  EXPECT_EQ(uiQueue.size(), 1u);
}

TEST_F(DumpTruckQuestion, ChecksAndEventsAreTracedAtDebugLevelOnTheMachineLog)
{
  Poco::Logger& log = Poco::Logger::get("Rigvane.Machine");
  Poco::AutoPtr<rigvanetest::KeptLogChannel> kept(new rigvanetest::KeptLogChannel);
  Poco::AutoPtr<Poco::Channel> previous(log.getChannel(), true);
  const int level = log.getLevel();
  log.setChannel(kept);
  log.setLevel(Poco::Message::PRIO_DEBUG);
  MoveTo(1000.0, 2000.0);
  truck->CheckAutomatedLoadDumpConditions();
  truck->SendEventLoadOn(false, false);
  log.setLevel(level);
  log.setChannel(previous);
  const std::vector<std::string> texts = kept->Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(
      texts[0].find(", CheckForLoad, 1000.000, 2000.000, 50.000, -1.000, -1.000, 0.000, auto yes, still no"),
      std::string::npos)
      << texts[0];
  EXPECT_NE(texts[1].find(" , Load , 1000.000 , 2000.000 , 50.000"), std::string::npos) << texts[1];
}

TEST_F(DumpTruckQuestion, WithNoWayToTheUiThreadNothingIsAsked)
{
  truck->SetQuestionSeams(nullptr, nullptr);
  MoveTo(1000.0, 2000.0);
  Pass();
  clock.Advance(60000);
  Pass();
  EXPECT_FALSE(truck->ConfirmationOpen());
  EXPECT_EQ(truck->GetLoadCount(), 0);
}

// A truck that goes while its question still waits on the UI thread: the answer, when the
// question comes back, goes nowhere (the address checker reports a write into the freed truck).
TEST_F(DumpTruckQuestion, AQuestionAnsweredAfterTheTruckWentLeavesItsAnswerNowhere)
{
  MoveTo(1000.0, 2000.0);
  Pass();
  clock.Advance(60000);
  Pass();
  ASSERT_EQ(uiQueue.size(), 1u);
  truck->UseSensor(nullptr);
  truck.reset();
  RunUi();
  EXPECT_EQ(asked.size(), 1u) << "the question was still put";
}

} // namespace dumptruck_hauls_test
