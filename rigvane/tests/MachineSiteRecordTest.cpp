// The machine's site record: the 144 bytes as the machine fills them, when a record is sent and
// which record becomes the stored reference, the speed history, the position subscribers, a
// mirrored machine moved from a record, and the as-built settings and shapes.
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "testsupport/FuzzSeeds.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace rigvanetest;

namespace {

using qelv_vesk::VeskMachinePosition;

constexpr double kSiteRecordPi = 3.14159265358979323846;
// Milliseconds. The value is not zero, so a time stamp taken from this clock can be told from the
// zero that marks a record without a time.
constexpr ULONGLONG kSiteRecordStart = 1700000000000ull;

// The clock of the records' time stamps; the test moves it.
class SiteRecordClock : public CSensorClock {
public:
  // The tick count is the low 32 bits of the same counter, so both times move together. It starts
  // at 3487918080 here and wraps to 0 long before the 64-bit time does.
  DWORD TickCount() const override { return static_cast<DWORD>(java.load()); }
  ULONGLONG JavaTime() const override { return java.load(); }
  // The addition is atomic, so a thread that runs passes can move the clock while another thread
  // reads it.
  void Advance(ULONGLONG ms) { java.fetch_add(ms); }
  // The computer's clock set back, as when the receiver's time is taken over.
  void SetBack(ULONGLONG ms) { java.fetch_sub(ms); }
  std::atomic<ULONGLONG> java{kSiteRecordStart};
};

// Keeps every record it is handed.
class SiteRecordSubscriber : public VeskMachinePositionSubscriber {
public:
  // Runs on whichever thread runs the pass. The record is copied because the reference is only
  // good for the length of the call; the machine is kept as a bare pointer, for comparing
  // identity.
  void OnVeskMachinePosition(const VeskMachinePosition& record, CMachine* machine) override
  {
    std::lock_guard<std::mutex> hold(lock);
    records.push_back(record);
    machines.push_back(machine);
  }
  // The way to look at the subscriber while passes run on another thread. The vectors themselves
  // are public and unguarded, so a test reads them directly only when no pass can be running.
  std::size_t Count()
  {
    std::lock_guard<std::mutex> hold(lock);
    return records.size();
  }
  std::mutex lock;
  std::vector<VeskMachinePosition> records;
  std::vector<CMachine*> machines;
};

// The scripted sensor with log flags and a link state.
class SiteRecordSensor : public ScriptedPositionSensor {
public:
  // Adds its bits to those already in `flags` instead of overwriting them, so several contributors
  // can share one word.
  void UpdateVeskLogFlags(UINT& flags) override { flags |= logFlags; }
  bool CommsConnected() override { return connected; }
  // Plain fields without a lock: set them between passes, on the thread that runs the passes.
  UINT logFlags = 0;
  bool connected = true;
};

// The scripted implement with a design-area answer.
class SiteRecordImplement : public GuidanceImplement {
public:
  using GuidanceImplement::GuidanceImplement;
  void SetWithin(bool within) { m_withinDesignArea = within; }
};

// The guidance machine whose site record is the base's, with a scripted point of interest.
class SiteRecordMachine : public GuidanceMachine {
public:
  using GuidanceMachine::GuidanceMachine;
  using CMachine::PrimaryPointOfInterest;
  // With `poi` set, the type and the grid flag are ignored and the point is reported as found.
  // With `poi` empty the question goes to the base machine. Overriding one overload hides the
  // others of that name, which is why the base's are brought in by the using declaration above.
  bool PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid) override
  {
    if (!poi)
      return CMachine::PrimaryPointOfInterest(type, point, grid);
    point = *poi;
    return true;
  }
  // Names the base class explicitly, so a pass runs the logging of CMachine itself and not
  // whatever GuidanceMachine puts in its place. It also makes the step callable from the fixture.
  void DoVeskLogging() override { CMachine::DoVeskLogging(); }
  // Count and name change under one hold of the lock, so a reader that takes the same lock cannot
  // pair a new count with an old name.
  void SetTopoSide(int count, const CString& name)
  {
    CSingleLock hold(&m_topoSideLock, TRUE);
    m_topoSideCount = count;
    m_poiName[3] = name;
  }
  int TopoSideCount()
  {
    CSingleLock hold(&m_topoSideLock, TRUE);
    return m_topoSideCount;
  }
  // Replaces the machine's whole set with one that holds a single configuration, selected by its
  // name. Calling it again therefore leaves nothing of an earlier selection, which the
  // table-driven tests depend on.
  void SelectAsBuilt(AsBuiltUpdateParameters::ElevationPredicate elevation, double limit, const CString& name = L"site")
  {
    AsBuiltUpdateParameters parameters;
    AsBuiltUpdateParameters::Configuration c(name);
    c.elevation = elevation;
    c.limit = limit;
    parameters.AddConfiguration(c);
    parameters.SelectConfiguration(name);
    SetAsBuiltUpdateParameters(parameters);
  }
  // A reference to the machine's own member, not a copy: a later pass that stores a record changes
  // what it shows. Read it between passes.
  const VeskMachinePosition& StoredRecord() const { return m_lastLoggedRecord; }
  std::optional<CGeoPoint> poi;
};

// Reads a field by its byte offset and not by its name, so a reordered or resized member shows up
// as a failure. Copying the bytes avoids any alignment or aliasing trouble. Nothing checks the
// range: offset plus the size of T must stay within the record.
template <typename T> T SiteRecordField(const VeskMachinePosition& record, std::size_t offset)
{
  T value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// A machine with a linked primary sensor, no secondary, a 3.6 m implement, a clock the test moves
// and one subscriber. No event thread is started: a record is sent only when a test calls Pass, so
// time, movement and sending happen in exactly the order the test writes them.
class MachineSiteRecordTest : public ::testing::Test {
protected:
  MachineSiteRecordTest()
      : file(PlainMachineFile()), implement(*file, 3.6),
        machine(std::make_unique<SiteRecordMachine>(L"Test", *file))
  {
    // The machine is given plain pointers to the fixture's members from here on; the fixture keeps
    // ownership of all of them.
    machine->SetImplementForTest(&implement);
    secondary.installed = false;
    // Points take northing first, then easting, then elevation: the sensor stands at easting 3000,
    // northing 5000. The point of interest below lies 2 m east and 1 m north of it, and 0.5 m
    // lower, so a swapped field cannot go unnoticed.
    primary.position = CGeoPoint(5000.0, 3000.0, 100.0);
    machine->SetPrimary(&primary);
    machine->SetSecondary(&secondary);
    machine->SetEventClock(&clock);
    machine->poi = CGeoPoint(5001.0, 3002.0, 99.5);
    machine->AddVeskMachinePositionSubscriber(&subscriber);
  }
  // The machine has to go while the clock, file, implement, sensors and subscriber it points to
  // still exist. It is also declared last among the members for the same reason; keep it there.
  ~MachineSiteRecordTest() override { machine.reset(); }

  // One pass's site record, as the event thread runs it.
  void Pass() { machine->DoVeskLogging(); }
  // Moves the point of interest east by `metres`.
  void MovePoi(double metres)
  {
    // `poi` must hold a point. Only the easting changes, so the distance moved is exactly the size
    // of `metres`, and a negative value moves west.
    CGeoPoint& p = *machine->poi;
    p.SetGrid(p.Northing(), p.Easting() + metres, p.Elevation());
  }
  // A fresh record filled from the machine's state now.
  VeskMachinePosition Filled()
  {
    // The zero time stamp makes the machine fill in the clock's time. Filling sends nothing and
    // leaves the time of the last sent record alone, but it is not free of effects: it uses up one
    // of the records counted for the topo side flags.
    VeskMachinePosition record{};
    machine->UpdateVeskMachineData(record);
    return record;
  }

  SiteRecordClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  SiteRecordImplement implement;
  SiteRecordSensor primary, secondary;
  SiteRecordSubscriber subscriber;
  std::unique_ptr<SiteRecordMachine> machine;
};

// ---- The 144 bytes ----

TEST_F(MachineSiteRecordTest, FieldsLieAtTheirOffsets)
{
  // Heading, main slope, cross slope. They come back out at offsets 84, 76 and 72, so the order in
  // the record is not the order of these arguments.
  machine->SetBodyPose(1.25, 0.03, -0.02);
  machine->SetDirection(true);
  primary.logFlags = 0x101;
  VeskMachinePosition record{};
  record.finalValue = 0;
  machine->UpdateVeskMachineData(record);

  EXPECT_EQ(SiteRecordField<std::uint32_t>(record, 0), 0u); // no site client: no client id
  EXPECT_EQ(SiteRecordField<std::uint64_t>(record, 8), kSiteRecordStart);
  EXPECT_EQ(SiteRecordField<std::uint32_t>(record, 16), 0x8000u);
  // The sensor's 0x101 joined with the machine's own 0x10.
  EXPECT_EQ(SiteRecordField<std::uint32_t>(record, 20), 0x111u);
  for (std::size_t idOffset : {24u, 28u, 32u, 36u, 40u})
    EXPECT_EQ(SiteRecordField<std::uint32_t>(record, idOffset), 0u) << idOffset;
  // The sensor's position, easting before northing. The doubles sit on multiples of 8, so this one
  // follows the id at 40 by 8 bytes, and the one at 112 likewise follows the float at 104.
  EXPECT_EQ(SiteRecordField<double>(record, 48), 3000.0);
  EXPECT_EQ(SiteRecordField<double>(record, 56), 5000.0);
  EXPECT_EQ(SiteRecordField<double>(record, 64), 100.0);
  EXPECT_EQ(SiteRecordField<float>(record, 72), -0.02f);
  EXPECT_EQ(SiteRecordField<float>(record, 76), 0.03f);
  EXPECT_EQ(SiteRecordField<float>(record, 80), 0.0f);
  EXPECT_EQ(SiteRecordField<float>(record, 84), 1.25f);
  // The first of these, at 88, is machineValues[4], the rotation that a mirror subtracts from the
  // heading to turn its implement.
  for (std::size_t angle = 88; angle <= 104; angle += 4)
    EXPECT_EQ(SiteRecordField<float>(record, angle), 0.0f) << angle;
  EXPECT_EQ(SiteRecordField<double>(record, 112), 3002.0);
  EXPECT_EQ(SiteRecordField<double>(record, 120), 5001.0);
  EXPECT_EQ(SiteRecordField<double>(record, 128), 99.5);
  EXPECT_EQ(SiteRecordField<std::int32_t>(record, 136), 0);
}

// Only a zero time stamp is filled from the clock; 42 is far from the clock's time, so an
// overwrite would show.
TEST_F(MachineSiteRecordTest, ARecordWithATimeKeepsIt)
{
  VeskMachinePosition record{};
  record.timeStamp = 42;
  machine->UpdateVeskMachineData(record);
  EXPECT_EQ(record.timeStamp, 42u);
}

TEST_F(MachineSiteRecordTest, StateFlagsFollowTheMachine)
{
  // Each case sets one thing and names the complete flag word expected, so a flag that appears
  // without cause fails too. The last case shows that the avoidance flag needs the primary
  // sensor's link as well as the area.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::uint32_t flags;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"reversing", [&] { machine->SetDirection(true); }, 0x8000},
      {"elevation in automatic", [&] { implement.SetElevationAuto(true); }, 0x400},
      {"within the design area, off grade", [&] { implement.SetWithin(true); }, 0x800},
      {"as-built updates", [&] { machine->SetAsBuiltSurfaceUpdatesActive(true); }, 0x4000},
      {"inside an avoidance area", [&] { machine->SetInsideAvoidanceArea(true); }, 0x2000},
      {"avoidance without a linked sensor",
       [&] {
         machine->SetInsideAvoidanceArea(true);
         primary.connected = false;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one machine, so every input a case may have changed is put back first. A new
    // case that touches something else needs its reset added here.
    machine->SetDirection(false);
    implement.SetElevationAuto(false);
    implement.SetWithin(false);
    machine->SetAsBuiltSurfaceUpdatesActive(false);
    machine->SetInsideAvoidanceArea(false);
    primary.connected = true;
    c.set();
    EXPECT_EQ(Filled().statusFlags, c.flags);
  }
}

TEST_F(MachineSiteRecordTest, OnGradeNeedsTheDesignAreaAndTheSelectedTolerance)
{
  // The size of the deviation counts, not its sign, and it must be strictly below the tolerance:
  // -0.02 against 0.03 is on grade, 0.03 against 0.03 is not. Outside the design area even 0.01 is
  // not.
  struct Case {
    bool within;
    double deviation;
    double tolerance;
    bool onGrade;
  } cases[] = {{true, 0.01, 0.03, true},  {true, -0.02, 0.03, true},  {true, 0.03, 0.03, false},
               {true, -0.05, 0.03, false}, {false, 0.01, 0.03, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviation);
    implement.SetWithin(c.within);
    implement.leftDeviation = c.deviation;
    machine->SelectAsBuilt(AsBuiltUpdateParameters::ElevationAlways, c.tolerance);
    // Masks out the one bit, since the design area flag 0x800 is set as well in the cases that lie
    // within.
    EXPECT_EQ((Filled().statusFlags & 0x40000) != 0, c.onGrade);
  }
}

TEST_F(MachineSiteRecordTest, ASelectedConfigurationThatIsMissingIsNeverOnGrade)
{
  // The machine is within the design area, so only the missing configuration can keep the on-grade
  // bit away. The exact comparison with 0x800 shows that the one flag is present and the other is
  // not.
  implement.SetWithin(true);
  AsBuiltUpdateParameters parameters; // "default" selected, no configuration
  machine->SetAsBuiltUpdateParameters(parameters);
  EXPECT_EQ(Filled().statusFlags, 0x800u);
}

TEST_F(MachineSiteRecordTest, TopoSideFlagsLastForTheRecordsOfTheSentPoints)
{
  // The name is searched for its side without regard to case, and a name with both sides gives
  // both bits: 0x80000 and 0x200000 make 0x280000. Each filled record takes one from the count,
  // even when the name matches nothing, as with "Blade tip". At a count of 0 the name is ignored
  // and the count stays at 0.
  struct Case {
    const wchar_t* name;
    int count;
    std::uint32_t flags;
    int left;
  } cases[] = {
      {L"Left edge", 1, 0x80000, 0},
      {L"middle", 2, 0x100000, 1},
      {L"Right", 1, 0x200000, 0},
      {L"LEFT/RIGHT", 3, 0x280000, 1},
      {L"left-right", 1, 0x280000, 0},
      {L"Blade tip", 1, 0, 0},
      {L"Left", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count));
    machine->SetTopoSide(c.count, c.name);
    EXPECT_EQ(Filled().statusFlags, c.flags);
    EXPECT_EQ(machine->TopoSideCount(), c.left);
  }
}

TEST_F(MachineSiteRecordTest, SensorLogFlagsAlwaysCarryTheirMark)
{
  // With no sensor flags at all the mark 0x10 is still there; with 0x3 the result is 0x13.
  EXPECT_EQ(Filled().logFlags, 0x10u);
  primary.logFlags = 0x3;
  EXPECT_EQ(Filled().logFlags, 0x13u);
}

// ---- When a record is sent ----

TEST_F(MachineSiteRecordTest, TheFirstPassSendsAndAnUnchangedMachineWaitsForTheInterval)
{
  Pass();
  ASSERT_EQ(subscriber.Count(), 1u);
  EXPECT_EQ(subscriber.machines[0], machine.get());
  EXPECT_EQ(machine->StoredRecord().timeStamp, kSiteRecordStart);
  // One millisecond short of the interval. The next millisecond completes it, so a gap of exactly
  // 10000 ms is enough to send.
  clock.Advance(9999);
  Pass();
  EXPECT_EQ(subscriber.Count(), 1u);
  clock.Advance(1);
  Pass();
  EXPECT_EQ(subscriber.Count(), 2u);
  // A record sent for time alone is not the stored reference.
  EXPECT_EQ(machine->StoredRecord().timeStamp, kSiteRecordStart);
  clock.Advance(10000);
  Pass();
  EXPECT_EQ(subscriber.Count(), 3u);
}

TEST_F(MachineSiteRecordTest, AClockSetBackRestartsTheIntervalInsteadOfHoldingItBack)
{
  // Sent at the start and 10 s later; then the clock is set back. An unchanged machine must not
  // wait for the clock to pass the record sent last again: it sends at once and every 10 s on.
  const ULONGLONG backs[] = {1, 10000, 3600000};
  for (const ULONGLONG back : backs) {
    SCOPED_TRACE(back);
    // A fresh subscriber per round lets the counts start from 0. It lives only inside the loop
    // body while the machine keeps its pointer, so it must be removed before the round ends.
    SiteRecordSubscriber own;
    machine->RemoveVeskMachinePositionSubscriber(&subscriber);
    machine->AddVeskMachinePositionSubscriber(&own);
    clock.Advance(10000);
    Pass();
    ASSERT_EQ(own.Count(), 1u);
    clock.SetBack(back);
    Pass();
    EXPECT_EQ(own.Count(), 2u);
    // Counted from the record sent just after the clock went back, whose earlier time has become
    // the new start of the interval.
    clock.Advance(9999);
    Pass();
    EXPECT_EQ(own.Count(), 2u);
    clock.Advance(1);
    Pass();
    EXPECT_EQ(own.Count(), 3u);
    machine->RemoveVeskMachinePositionSubscriber(&own);
  }
}

TEST_F(MachineSiteRecordTest, MovesBeyondTheLogDistanceFromTheStoredRecordSend)
{
  // Distance is measured from the stored reference and must exceed 1.0 m. In the last case the
  // steps reach 0.5, 1.0 and then 1.5 m, so the third one sends and becomes the new reference;
  // going back 1.5 m is then 1.5 m from that reference and sends again.
  struct Case {
    const char* what;
    std::vector<double> moves;
    std::vector<bool> sent;
  } cases[] = {
      {"1.2 m", {1.2}, {true}},
      {"exactly 1.0 m", {1.0}, {false}},
      {"two 0.6 m steps", {0.6, 0.6}, {false, true}},
      {"three 0.5 m steps, then back", {0.5, 0.5, 0.5, -1.5}, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine->poi = CGeoPoint(5001.0, 3002.0, 99.5);
    SiteRecordSubscriber own;
    machine->RemoveVeskMachinePositionSubscriber(&subscriber);
    machine->AddVeskMachinePositionSubscriber(&own);
    clock.Advance(20000);
    Pass(); // the interval has passed: a record
    machine->poi = CGeoPoint(5001.0, 3002.0, 99.5);
    clock.Advance(20000);
    // The pass after 20 s would send anyway, but a record sent for time alone would leave the
    // reference where the previous case ended.
    machine->SetDirection(true); // a state change stores this point as the reference
    Pass();
    ASSERT_EQ(own.Count(), 2u);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      // Short enough that even four moves take only 400 ms, so the interval cannot be what sends a
      // record.
      clock.Advance(100);
      MovePoi(c.moves[i]);
      const std::size_t before = own.Count();
      Pass();
      EXPECT_EQ(own.Count() > before, c.sent[i]) << i;
    }
    // Turns the state back so that the next case has a change of direction to store its reference
    // with.
    machine->SetDirection(false);
    machine->RemoveVeskMachinePositionSubscriber(&own);
  }
}

// The reference starts at easting 3002.0. The record sent for time is at 3002.6, and the last move
// reaches 3003.2. Had the record at 3002.6 become the reference, the last move would be only 0.6 m
// and nothing would be sent.
TEST_F(MachineSiteRecordTest, ARecordSentForTimeLeavesTheReferenceWhereItWas)
{
  Pass();
  clock.Advance(100);
  MovePoi(0.6);
  Pass();
  ASSERT_EQ(subscriber.Count(), 1u);
  clock.Advance(10000);
  Pass(); // the interval: sent, not stored
  ASSERT_EQ(subscriber.Count(), 2u);
  clock.Advance(100);
  MovePoi(0.6); // 1.2 m from the reference, 0.6 m from the record sent last
  Pass();
  EXPECT_EQ(subscriber.Count(), 3u);
  EXPECT_DOUBLE_EQ(machine->StoredRecord().poiEasting, 3003.2);
}

TEST_F(MachineSiteRecordTest, AStateChangeSendsAtOnce)
{
  Pass();
  clock.Advance(100);
  machine->SetAsBuiltSurfaceUpdatesActive(true);
  Pass();
  ASSERT_EQ(subscriber.Count(), 2u);
  EXPECT_EQ(subscriber.records[1].statusFlags, 0x4000u);
  clock.Advance(100);
  // The sensor's flags count as state just as the machine's own do; neither the 100 ms nor the
  // unmoved point would send this record.
  primary.logFlags = 0x4;
  Pass();
  EXPECT_EQ(subscriber.Count(), 3u);
}

TEST_F(MachineSiteRecordTest, ConditionsCompareTheIdsButNotTheTask)
{
  // Both records start out equal, points included, so the one changed field alone decides. A send
  // for the interval is the only one here that does not also store.
  struct Case {
    const char* what;
    std::function<void(VeskMachinePosition&)> change;
    bool send;
    bool store;
  } cases[] = {
      {"same", [](VeskMachinePosition&) {}, false, false},
      {"operator", [](VeskMachinePosition& r) { r.operatorId = 7; }, true, true},
      {"activity", [](VeskMachinePosition& r) { r.activityId = 7; }, true, true},
      {"delay", [](VeskMachinePosition& r) { r.delayId = 7; }, true, true},
      {"material", [](VeskMachinePosition& r) { r.materialId = 7; }, true, true},
      {"state", [](VeskMachinePosition& r) { r.statusFlags = 0x800; }, true, true},
      {"sensor flags", [](VeskMachinePosition& r) { r.logFlags = 0x11; }, true, true},
      {"assigned task", [](VeskMachinePosition& r) { r.assignedTaskId = 7; }, false, false},
      {"interval", [](VeskMachinePosition& r) { r.timeStamp += 10000; }, true, false},
  };
  Pass(); // the last sent time is the start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VeskMachinePosition last{};
    last.timeStamp = kSiteRecordStart;
    last.logFlags = 0x10;
    VeskMachinePosition current = last;
    c.change(current);
    // Starts as the opposite of the expected answer, so the check must write the value in every
    // case, also when the answer is false.
    bool store = !c.store;
    EXPECT_EQ(machine->CheckVeskLoggingConditions(current, last, store), c.send);
    EXPECT_EQ(store, c.store);
  }
}

// ---- Time since the last record and the speed history ----

TEST_F(MachineSiteRecordTest, TheRecordCarriesTheTimeSinceTheLastRecordSent)
{
  Pass();
  // Filled does not send, so the time keeps running from the first pass: 2000 ms, then 2000 + 3000
  // = 5000 ms.
  clock.Advance(2000);
  EXPECT_EQ(Filled().finalValue, 2000);
  clock.Advance(3000);
  EXPECT_EQ(Filled().finalValue, 5000);
  // 40 s after the stored record: no time and no speed sample.
  clock.Advance(35000);
  EXPECT_EQ(Filled().finalValue, 0);
}

TEST_F(MachineSiteRecordTest, AClockSetBackGivesNoNegativeTimeAndNoSpeedSample)
{
  // Stored at the start; 10 m east sent for time 10 s later: one sample of 1 m/s.
  Pass();
  clock.Advance(500);
  Pass(); // the first known position
  clock.Advance(9500);
  primary.position = CGeoPoint(5000.0, 3010.0, 100.0);
  Pass();
  ASSERT_EQ(subscriber.Count(), 2u);
  ASSERT_DOUBLE_EQ(machine->GetAverageSpeed(), 1.0);
  // Set back to a time after the stored record but before the record sent last: there is no time
  // since that record, whose unsigned difference would be weeks.
  const ULONGLONG backs[] = {1, 4000, 9999, 10000};
  for (const ULONGLONG back : backs) {
    // Each round fills a record at a time before the last sent one, then restores the clock, so
    // the rounds do not add up. The largest step lands exactly on the time of the stored record.
    clock.SetBack(back);
    EXPECT_EQ(Filled().finalValue, 0) << back;
    clock.Advance(back);
  }
  // The clock now reads 6 s after the start while the last record was sent at 10 s. The sensor has
  // moved 1 m, but with no usable time the move gives no sample and the average keeps its value.
  clock.SetBack(4000);
  primary.position = CGeoPoint(5000.0, 3011.0, 100.0);
  Pass();
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), 1.0);
}

TEST_F(MachineSiteRecordTest, AStoredRecordTooOldGivesNoSpeedSample)
{
  Pass();
  clock.Advance(500);
  // This pass sends nothing, as the point of interest has not moved. It only notes 3001 as the
  // known position, from which the next pass measures its 1 m.
  primary.position = CGeoPoint(5000.0, 3001.0, 100.0);
  Pass();
  clock.Advance(500);
  primary.position = CGeoPoint(5000.0, 3002.0, 100.0);
  Pass();
  const double speed = machine->GetAverageSpeed();
  EXPECT_DOUBLE_EQ(speed, 1.0); // one sample: 1 m in the 1 s since the record sent last
  clock.Advance(40000);
  // A jump of 98 m that would change the average at once if it were counted over the 40 s gap.
  primary.position = CGeoPoint(5000.0, 3100.0, 100.0);
  Pass();
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), speed);
}

TEST_F(MachineSiteRecordTest, AverageSpeedIsTakenOverTheLastTenSamples)
{
  // The point of interest moves far enough that every pass sends, so each sample spans 0.5 s.
  Pass();
  // Eleven passes give ten samples, since the first only notes the position. Each sample is 1 m in
  // 0.5 s, so the average is 2 m/s.
  for (int i = 1; i <= 11; ++i) {
    clock.Advance(500);
    primary.position = CGeoPoint(5000.0, 3000.0 + i, 100.0);
    MovePoi(1.5);
    Pass();
  }
  ASSERT_EQ(subscriber.Count(), 12u);
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), 2.0);
  const geo_nee d = machine->GetLastDeltaPos();
  EXPECT_DOUBLE_EQ(d.east, 1.0);
  EXPECT_DOUBLE_EQ(d.north, 0.0);
  EXPECT_DOUBLE_EQ(d.elev, 0.0);
  // Ten more samples standing still bring the average to 0.
  for (int i = 0; i < 10; ++i) {
    clock.Advance(500);
    // Switching the direction on every pass makes each one send, now that neither point moves.
    // After ten zero samples none of the 2 m/s samples is left in the average.
    machine->SetDirection(i % 2 == 0);
    Pass();
  }
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), 0.0);
}

// The first pass sends and the second only notes the position, giving no sample. The third moves
// 0.5 m, 1 s after the record sent last, so the average is 0.5 m/s; a zero sample from the second
// pass would have pulled it lower.
TEST_F(MachineSiteRecordTest, TheFirstSampleMeasuresFromTheFirstKnownPosition)
{
  // 3000 m east of the grid origin: the first sample must not count the way from the origin.
  Pass();
  clock.Advance(500);
  Pass();
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), 0.0);
  clock.Advance(500);
  primary.position = CGeoPoint(5000.0, 3000.5, 100.0);
  Pass();
  EXPECT_DOUBLE_EQ(machine->GetAverageSpeed(), 0.5);
}

// ---- Subscribers ----

TEST_F(MachineSiteRecordTest, SubscribersAreHeldOnceAndCalledInOrder)
{
  std::vector<int> order;
  struct Ordered : VeskMachinePositionSubscriber {
    Ordered(std::vector<int>& o, int i) : out(o), id(i) {}
    void OnVeskMachinePosition(const VeskMachinePosition&, CMachine*) override { out.push_back(id); }
    std::vector<int>& out;
    int id;
  } first(order, 1), second(order, 2);
  machine->RemoveVeskMachinePositionSubscriber(&subscriber);
  machine->AddVeskMachinePositionSubscriber(&first);
  machine->AddVeskMachinePositionSubscriber(&second);
  // Adding a subscriber already held neither calls it twice nor moves it to the end of the order.
  machine->AddVeskMachinePositionSubscriber(&first);
  Pass();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  machine->RemoveVeskMachinePositionSubscriber(&first);
  machine->RemoveVeskMachinePositionSubscriber(&first); // not held: nothing
  clock.Advance(10000);
  Pass();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  // The subscribers are locals of this test, while the machine lives until the fixture is torn
  // down, so none may still be registered when the test returns.
  machine->RemoveVeskMachinePositionSubscriber(&second);
}

TEST_F(MachineSiteRecordTest, SubscribersComeAndGoWhilePassesRun)
{
  // The event thread sends while the user interface adds and removes subscribers, reads the
  // speed and switches the as-built updates (a data race here fails under the thread checker).
  std::atomic<bool> stop{false};
  std::thread passes([&] {
    while (!stop.load()) {
      // A full interval per round, so every pass has a record to send and walks the subscriber
      // list.
      clock.Advance(10000);
      Pass();
    }
  });
  SiteRecordSubscriber other;
  double seen = 0.0;
  for (int i = 0; i < 200; ++i) {
    machine->AddVeskMachinePositionSubscriber(&other);
    seen += machine->GetAverageSpeed() + machine->GetLastDeltaPos().east;
    machine->SetAsBuiltSurfaceUpdatesActive(i % 2 == 0);
    machine->RemoveVeskMachinePositionSubscriber(&other);
  }
  // Without this wait the loop above could finish before the other thread had run a single pass,
  // and nothing would have overlapped.
  ASSERT_TRUE(testsupport::WaitFor([&] { return subscriber.Count() >= 3; }, kPatience));
  stop.store(true);
  // The thread uses the machine and the clock, so it must have ended before the fixture takes them
  // down.
  passes.join();
  EXPECT_GE(seen, 0.0);
}

// ---- A mirrored machine ----

TEST_F(MachineSiteRecordTest, AReceivedRecordPlacesTheMachine)
{
  // The implement's heading is the machine's heading less the rotation. The last two cases leave
  // the circle: 0.1 - 0.3 is below zero and 6.0 + 1.0 = 7.0 is above a full turn of about 6.283,
  // so both need normalising.
  struct Case {
    float heading;
    float rotation;
    bool reversing;
  } cases[] = {{0.5f, 0.0f, false}, {0.5f, 0.2f, true}, {0.1f, 0.3f, false}, {6.0f, -1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    VeskMachinePosition record{};
    record.easting = 3100.0;
    record.northing = 5200.0;
    record.elevation = 101.5;
    record.machineValues[0] = 0.01f;  // cross slope
    record.machineValues[1] = -0.02f; // main slope
    record.machineValues[3] = c.heading;
    record.machineValues[4] = c.rotation;
    record.statusFlags = c.reversing ? 0x8000 : 0;
    // Emptied for each case, so that a heading found afterwards must come from this record. The
    // check for an empty list comes before back(), which is undefined on an empty vector.
    implement.setHeadings.clear();
    machine->UpdateFromVeskMachineData(record);
    EXPECT_DOUBLE_EQ(machine->Bearing(), static_cast<double>(c.heading));
    EXPECT_EQ(machine->IsReversing(), c.reversing);
    // The slopes travel as floats, and 0.01f widened to double is not 0.01. The expected value
    // takes the same path, or the comparison would fail.
    EXPECT_DOUBLE_EQ(machine->CrossSlope(), static_cast<double>(0.01f));
    EXPECT_DOUBLE_EQ(machine->MainSlope(), static_cast<double>(-0.02f));
    ASSERT_FALSE(implement.setHeadings.empty());
    EXPECT_DOUBLE_EQ(implement.setHeadings.back(),
                     geo_normalised_bearing(static_cast<double>(c.heading) - static_cast<double>(c.rotation)));
    CGeoPoint at;
    double bearing = 0.0;
    machine->GetPositionAndBearing(at, bearing);
    EXPECT_DOUBLE_EQ(at.Easting(), 3100.0);
    EXPECT_DOUBLE_EQ(at.Northing(), 5200.0);
    EXPECT_DOUBLE_EQ(at.Elevation(), 101.5);
    // The loop variable is a reference into the table, so the pointer difference is the case's
    // index, 0 to 3.
    testsupport::LeaveFuzzSeed("veskmachinedata", "placed" + std::to_string(&c - cases) + ".bin",
                               std::string(reinterpret_cast<const char*>(&record), sizeof record));
  }
}

TEST_F(MachineSiteRecordTest, AMachinesOwnRecordMovesItsMirrorToTheSamePlace)
{
  machine->SetBodyPose(2.0, 0.01, 0.02);
  Pass();
  ASSERT_EQ(subscriber.Count(), 1u);
  const VeskMachinePosition sent = subscriber.records[0];
  testsupport::LeaveFuzzSeed("veskmachinedata", "sent.bin",
                             std::string(reinterpret_cast<const char*>(&sent), sizeof sent));
  // Declared before the mirror so that it outlives it. The test gives the mirror no sensors,
  // implement or point of interest: the place can come only from the record.
  auto mirrorFile = PlainMachineFile();
  SiteRecordMachine mirror(L"Mirror", *mirrorFile);
  mirror.UpdateFromVeskMachineData(sent);
  CGeoPoint at;
  double bearing = 0.0;
  mirror.GetPositionAndBearing(at, bearing);
  EXPECT_DOUBLE_EQ(at.Easting(), 3000.0);
  EXPECT_DOUBLE_EQ(at.Northing(), 5000.0);
  EXPECT_NEAR(mirror.Bearing(), 2.0, 1e-6);
}

// ---- As-built settings and shapes ----

TEST_F(MachineSiteRecordTest, AsBuiltSettingsAreCopiedInAndOut)
{
  machine->SelectAsBuilt(AsBuiltUpdateParameters::ElevationHigher, 0.04, L"fill");
  AsBuiltUpdateParameters out;
  machine->GetAsBuiltUpdateParameters(out);
  ASSERT_EQ(out.GetConfigurations().size(), 1u);
  EXPECT_EQ(out.GetSelectedConfigurationName(), CString(L"fill"));
  EXPECT_EQ(out.GetConfigurations()[0].elevation, AsBuiltUpdateParameters::ElevationHigher);

  AsBuiltUpdateParameters defaults;
  // Gives one configuration equal to a default-constructed one, not an empty set. A set without
  // configurations would leave the selected name pointing at nothing.
  machine->SetDefaultAsBuiltUpdateParameters(defaults);
  ASSERT_EQ(defaults.GetConfigurations().size(), 1u);
  EXPECT_EQ(defaults.GetConfigurations()[0], AsBuiltUpdateParameters::Configuration());
}

TEST_F(MachineSiteRecordTest, AsBuiltShapesFollowTheSelectedKind)
{
  struct Case {
    AsBuiltUpdateParameters::ElevationPredicate elevation;
    WORD shape;
  } cases[] = {{AsBuiltUpdateParameters::ElevationAlways, 0},
               {AsBuiltUpdateParameters::ElevationLower, 0x80},
               {AsBuiltUpdateParameters::ElevationHigher, 0x100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    machine->SelectAsBuilt(c.elevation, 0.0);
    // Left-over values on purpose: the call must replace the caller's list, not append to it.
    std::vector<WORD> shapes{1, 2, 3};
    std::vector<CGeoPoint> points;
    EXPECT_TRUE(machine->GetAsBuiltShapes(shapes, points, false, true));
    EXPECT_EQ(shapes, std::vector<WORD>{c.shape});
    ASSERT_EQ(points.size(), 2u);
    CGeoPoint left, right;
    implement.LeftEdge(left, false, false);
    implement.RightEdge(right, false, false);
    EXPECT_DOUBLE_EQ(points[0].Easting(), left.Easting());
    EXPECT_DOUBLE_EQ(points[1].Easting(), right.Easting());
    // The points come as left edge, then right edge, and lie apart by the width the fixture gave
    // its implement.
    EXPECT_DOUBLE_EQ(points[1].Easting() - points[0].Easting(), 3.6);
  }
}

TEST_F(MachineSiteRecordTest, WithoutAnImplementThereAreNoShapesOrEdges)
{
  machine->SelectAsBuilt(AsBuiltUpdateParameters::ElevationLower, 0.0);
  machine->SetImplementForTest(nullptr);
  std::vector<WORD> shapes;
  std::vector<CGeoPoint> points{CGeoPoint(1.0, 2.0, 3.0)};
  // False does not mean that the outputs were left alone. The shape is still reported, and the
  // caller's one point is replaced by two without a grid position, so a caller has to look at the
  // result before using the points.
  EXPECT_FALSE(machine->GetAsBuiltShapes(shapes, points, true, false));
  EXPECT_EQ(shapes, std::vector<WORD>{0x80});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FALSE(points[0].Ok2DGrid());
  EXPECT_FALSE(points[1].Ok2DGrid());
  CGeoPoint edge;
  EXPECT_FALSE(machine->AsBuiltEdgeLeft(edge, true));
  EXPECT_FALSE(machine->AsBuiltEdgeRight(edge, true));
  EXPECT_EQ(machine->AsBuiltReferenceFrame(), nullptr);
  machine->SetImplementForTest(&implement);
  // The frame is the implement's own transform, not a copy, so the pointer is good only as long as
  // that implement lives.
  EXPECT_EQ(machine->AsBuiltReferenceFrame(), &implement.Trans());
}

} // namespace
