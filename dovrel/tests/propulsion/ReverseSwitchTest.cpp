// The reverse switches: the asphalt compactor's flags, the software switch's menu toggle, the
// DSR switch's line monitor (on a pseudo-terminal whose DSR line the test sets, paced by the test
// clock), the "ReverseSwitch" record they write, and the switch box.
#include "dovrel/propulsion/AsphaltCompactorReverseSwitch.h"
#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "dovrel/propulsion/SoftReverseSwitch.h"
#include "dovrel/propulsion/SwitchBox.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A machine file holding one machine and the given "ReverseSwitch" records.
std::unique_ptr<CXMLMachineFile> FileWith(const std::vector<XMLReverseSwitch>& records)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->ReadFromString(L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>");
  XMLMachine header;
  // The header is read out for the call's effect on the file; its contents are not used
  // afterwards.
  file->ExtractHeader(header, 0);
  for (const XMLReverseSwitch& record : records)
    file->CreateRecord(record);
  return file;
}

// Reads by rising index until an extraction fails, so the result keeps the file's order and is
// empty for a file without such records.
std::vector<XMLReverseSwitch> Records(CXMLMachineFile& file)
{
  std::vector<XMLReverseSwitch> out;
  for (int i = 0;; ++i) {
    XMLReverseSwitch record;
    if (!file.ExtractRecord(record, i))
      return out;
    out.push_back(record);
  }
}

XMLReverseSwitch Record(const wchar_t* type, int port)
{
  XMLReverseSwitch record;
  record.Type = type;
  record.ComPort = port;
  return record;
}

// A port number whose device does not exist, for as long as it lives.
class MissingPort {
public:
  explicit MissingPort(int number) : m_name(number, "/nonexistent/velmora-reverse-switch") {}

private:
  // The tests declare this before the switch. Locals are destroyed in reverse order, so the name
  // stays mapped until the switch and its monitor are gone.
  testsupport::ScopedComName m_name;
};

// The timeout of zero makes this a poll that does not block. On an auto-reset event a true answer
// also uses up the signal.
bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

TEST(AsphaltCompactorSwitch, ItsTwoFlagsAreIndependentAndCopiedTogether)
{
  auto file = FileWith({});
  CAsphaltCompactorReverseSwitch fresh(*file);
  EXPECT_FALSE(fresh.ReverseSwitchInstalled());
  EXPECT_FALSE(fresh.ReverseSwitchEnabled());
  EXPECT_FALSE(fresh.PositionSensorReversing());
  EXPECT_EQ(fresh.Identifier(), L"AsphaltCompactorReverseSwitch");
  fresh.SetEnabled(true);
  EXPECT_TRUE(fresh.ReverseSwitchEnabled());
  EXPECT_FALSE(fresh.ReverseSwitchInstalled());
  fresh.SetInstalled(true);
  // Both flags are true by now, the opposite of their initial value, so a copy that dropped one
  // would read false.
  CAsphaltCompactorReverseSwitch copy(fresh);
  EXPECT_TRUE(copy.ReverseSwitchInstalled());
  EXPECT_TRUE(copy.ReverseSwitchEnabled());
  CAsphaltCompactorReverseSwitch assigned(*file);
  assigned = fresh;
  EXPECT_TRUE(assigned.ReverseSwitchInstalled() && assigned.ReverseSwitchEnabled());
  std::vector<MenuTree> menus;
  // Getting back the id passed in means that no id was taken; the software switch below turns 10
  // into 11 for its one entry.
  EXPECT_EQ(fresh.GetControlMenuIDs(500, menus), 500);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT extra = 0;
  bool changed = false;
  EXPECT_FALSE(fresh.MenuRequest(500, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(fresh.EndMenuRequest(500, 1, changed));
}

TEST(SoftSwitch, ItsMenuEntryTogglesTheStateAndOtherIdsAreRefused)
{
  auto file = FileWith({});
  CSoftReverseSwitch soft(*file);
  EXPECT_TRUE(soft.ReverseSwitchInstalled());
  EXPECT_FALSE(soft.ReverseSwitchEnabled());
  std::vector<MenuTree> menus;
  // This call comes before any request, because it gives the switch the id that MenuRequest later
  // compares with.
  EXPECT_EQ(soft.GetControlMenuIDs(10, menus), 11);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 10u);
  EXPECT_EQ(menus[0].text, L"Reversing");
  EXPECT_FALSE(menus[0].ticked);
  CWnd* dialog = nullptr;
  UINT extra = 0;
  EXPECT_TRUE(soft.MenuRequest(10, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr); // no dialog opens
  EXPECT_TRUE(soft.ReverseSwitchEnabled());
  CSoftReverseSwitch copy(soft);
  EXPECT_TRUE(copy.ReverseSwitchEnabled());
  EXPECT_TRUE(copy.MenuRequest(10, &dialog, nullptr, 0, extra)); // the copy keeps the id
  // Emptied so that menus[0] is the entry from the next call. Its tick also shows that toggling
  // the copy, which is now off, left the original on.
  menus.clear();
  soft.GetControlMenuIDs(10, menus);
  EXPECT_TRUE(menus[0].ticked);
  EXPECT_TRUE(soft.MenuRequest(10, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(soft.ReverseSwitchEnabled()); // two requests restore the state
  // 11 is the next free id returned above, so it is the nearest one that does not belong to this
  // switch.
  EXPECT_FALSE(soft.MenuRequest(11, &dialog, nullptr, 0, extra));
  EXPECT_FALSE(soft.ReverseSwitchEnabled());
  bool changed = false;
  EXPECT_TRUE(soft.EndMenuRequest(10, 1, changed));
  EXPECT_FALSE(soft.EndMenuRequest(11, 1, changed));
  EXPECT_FALSE(changed);
}

TEST(ReverseSwitchRecord, OneIsCreatedWhenMissingAndTheFirstIsRewrittenInPlace)
{
  const struct {
    std::vector<XMLReverseSwitch> before, after;
  } cases[] = {
      {{}, {Record(L"I2C", 0)}},
      {{Record(L"DSR", 4), Record(L"Other", 6)}, {Record(L"I2C", 0), Record(L"Other", 6)}},
  };
  // In the second case the first record changes from DSR on port 4 to I2C on port 0, while the
  // second record stays where it is with port 6.
  for (const auto& c : cases) {
    auto file = FileWith(c.before);
    CSoftReverseSwitch soft(*file);
    soft.BuildXML(*file);
    EXPECT_EQ(Records(*file), c.after) << c.before.size();
    // Writing again must leave the text identical; a record appended on each call would make it
    // longer.
    const CString first = file->WriteToStringW(false);
    soft.BuildXML(*file);
    EXPECT_EQ(file->WriteToStringW(false), first);
  }
  auto file = FileWith({});
  CAsphaltCompactorReverseSwitch compactor(*file);
  compactor.BuildXML(*file);
  EXPECT_EQ(Records(*file), (std::vector<XMLReverseSwitch>{Record(L"AsphaltCompactorReverseSwitch", 0)}));
}

TEST(DSRSwitch, AMissingPortReadsNotReversingAndIsTriedFirstThenEveryHundredCycles)
{
  MissingPort port(41);
  auto file = FileWith({Record(L"DSR", 41)});
  dovreltest::SteppedClock clock;
  CDSRReverseSwitch dsr(*file, clock);
  EXPECT_TRUE(dsr.ReverseSwitchInstalled());
  EXPECT_EQ(dsr.ComPort(), 41);
  // The monitor runs on its own thread. Waiting for it to reach its first wait fixes the starting
  // point from which the cycles are counted.
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_EQ(clock.Waits().front(), CDSRReverseSwitch::kPollPeriod);
  EXPECT_EQ(dsr.OpenAttempts(), 0u); // nothing before the first wait ends
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(dsr.OpenAttempts(), 1u);
  // The attempt above was in cycle 1. These are cycles 2 to 100 and make none; the next cycle,
  // 101, is a hundred after the first and tries again.
  for (int i = 0; i < 99; ++i)
    ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(dsr.OpenAttempts(), 1u);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(dsr.OpenAttempts(), 2u);
  EXPECT_FALSE(dsr.ReverseSwitchEnabled());
}

TEST(DSRSwitch, TheStateFollowsTheDsrLineOfTheOpenPort)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name(42, line.SlavePath());
  line.SetModemStatus(MS_CTS_ON | MS_DSR_ON);
  auto file = FileWith({Record(L"DSR", 42)});
  dovreltest::SteppedClock clock;
  CDSRReverseSwitch dsr(*file, clock);
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_FALSE(dsr.ReverseSwitchEnabled()); // false until the first read
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(dsr.OpenAttempts(), 1u);
  EXPECT_TRUE(dsr.ReverseSwitchEnabled());
  // CTS stays on while DSR drops, so a state taken from the wrong line would still read true here.
  // The next step swaps the two.
  line.SetModemStatus(MS_CTS_ON);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_FALSE(dsr.ReverseSwitchEnabled());
  line.SetModemStatus(MS_DSR_ON);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_TRUE(dsr.ReverseSwitchEnabled());
  EXPECT_EQ(dsr.OpenAttempts(), 1u); // the open port is kept
}

TEST(DSRSwitch, ANewPortRestartsTheMonitorOnItAndTheSamePortLeavesItAlone)
{
  MissingPort first(43);
  testsupport::PtyLine line;
  testsupport::ScopedComName third(44, line.SlavePath());
  // DSR is on from the start, but port 43 cannot be opened, so the state can turn true only once
  // the monitor reads port 44.
  line.SetModemStatus(MS_DSR_ON);
  auto file = FileWith({Record(L"DSR", 43)});
  dovreltest::SteppedClock clock;
  CDSRReverseSwitch dsr(*file, clock);
  ASSERT_TRUE(clock.AwaitWaits(1));
  ASSERT_TRUE(clock.Cycle()); // the first attempt on port 43 fails
  EXPECT_EQ(dsr.OpenAttempts(), 1u);

  dsr.UpdateParametersFromXML(*file); // the same port: the monitor runs on
  EXPECT_EQ(dsr.ComPort(), 43);
  // A restarted monitor would try the port in its first cycle and bring the count to 2; staying at
  // 1 shows that the old one is still running.
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(dsr.OpenAttempts(), 1u); // its next attempt is 99 cycles away

  auto emptyFile = FileWith({});
  dsr.UpdateParametersFromXML(*emptyFile); // no record: nothing changes
  EXPECT_EQ(dsr.ComPort(), 43);

  ASSERT_TRUE(file->ModifyRecord(Record(L"DSR", 44), false, 0));
  // Counted before the update, since the update itself adds waits. A count taken afterwards could
  // already include the new monitor's first wait.
  const std::size_t waits = clock.WaitCount();
  dsr.UpdateParametersFromXML(*file);
  EXPECT_EQ(dsr.ComPort(), 44);
  EXPECT_TRUE(dsr.MonitorRunning());
  ASSERT_TRUE(clock.AwaitWaits(waits + 2)); // the join of the old monitor, the new one's first wait
  ASSERT_TRUE(clock.Cycle());
  // The count carries over from the old monitor: one attempt on port 43 plus one on port 44 in the
  // new monitor's first cycle.
  EXPECT_EQ(dsr.OpenAttempts(), 2u);
  EXPECT_TRUE(dsr.ReverseSwitchEnabled());
}

TEST(DSRSwitch, ItsRecordCarriesItsPortAndReadsBackTheSame)
{
  MissingPort port(45);
  auto file = FileWith({Record(L"I2C", 0), Record(L"Other", 2)});
  dovreltest::SteppedClock clock;
  {
    auto missing = FileWith({});
    // The default port is mapped to a missing device as well, so the test does not depend on a
    // real port 1.
    MissingPort defaultPort(1);
    CDSRReverseSwitch unconfigured(*missing, clock);
    EXPECT_EQ(unconfigured.ComPort(), 1); // no record: port 1
  }
  // Turns the leading I2C record into the DSR one that the switch reads its port from; the record
  // behind it must survive the writing below.
  ASSERT_TRUE(file->ModifyRecord(Record(L"DSR", 45), false, 0));
  CDSRReverseSwitch dsr(*file, clock);
  EXPECT_EQ(dsr.ComPort(), 45);
  dsr.BuildXML(*file);
  EXPECT_EQ(Records(*file), (std::vector<XMLReverseSwitch>{Record(L"DSR", 45), Record(L"Other", 2)}));
  const CString first = file->WriteToStringW(false);
  CDSRReverseSwitch again(*file, clock);
  again.BuildXML(*file);
  EXPECT_EQ(file->WriteToStringW(false), first);
  EXPECT_EQ(again.StuckMonitors(), 0u);
}

TEST(DSRSwitch, TheMachineThreadReadsTheStateWhileTheMonitorWritesIt)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name(46, line.SlavePath());
  auto file = FileWith({Record(L"DSR", 46)});
  dovreltest::SteppedClock clock;
  CDSRReverseSwitch dsr(*file, clock);
  std::atomic<bool> stop{false};
  std::thread machine([&] {
    // Reads without pausing, so that reads overlap the monitor's writes. The value is dropped
    // because the test thread does the checking.
    while (!stop.load())
      (void)dsr.ReverseSwitchEnabled();
  });
  ASSERT_TRUE(clock.AwaitWaits(1));
  for (int i = 0; i < 20; ++i) {
    // The line flips on every pass, off for even i and on for odd, so a state left over from the
    // previous cycle fails the check.
    line.SetModemStatus(i % 2 ? MS_DSR_ON : 0);
    ASSERT_TRUE(clock.Cycle());
    EXPECT_EQ(dsr.ReverseSwitchEnabled(), i % 2 == 1);
  }
  // The flag must be set before the join or the reader never ends, and the join must come before
  // the switch it reads is destroyed.
  stop.store(true);
  machine.join();
}

namespace {

// A clock under which a monitor's cycle does not come back until the test releases it, and a
// join's patience runs out at once until then.
class HeldClock : public CSensorClock {
public:
  // Wait recognises a join by this value alone, so the test has to set it as the switch's join
  // limit, and it must differ from the poll period.
  static constexpr DWORD kJoin = 7;
  // A manual-reset event, initially unset: once set it stays set and lets through every monitor
  // held on it, not just one.
  HeldClock() : m_release(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~HeldClock() override { ::CloseHandle(m_release); }
  // Until the release, a join times out at once and any other wait is counted and held. Afterwards
  // the time limit is ignored and the wait lasts until the caller's own event is signalled.
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    if (!m_released.load()) {
      if (ms == kJoin)
        return WAIT_TIMEOUT;
      // Counted before blocking, so a test that sees the count rise knows that the monitor has
      // entered its wait and cannot leave before the release.
      m_polls.fetch_add(1);
      ::WaitForSingleObject(m_release, INFINITE);
    }
    return ::WaitForSingleObject(event, INFINITE);
  }
  void Release()
  {
    // The flag is set before the event, so a thread woken by the event finds it set if it calls
    // Wait again and is not counted a second time.
    m_released.store(true);
    ::SetEvent(m_release);
  }
  std::size_t Polls() const { return m_polls.load(); }

private:
  HANDLE m_release;
  mutable std::atomic<bool> m_released{false};
  // Mutable because Wait is const and still counts; atomic because monitor threads write it while
  // the test thread reads it.
  mutable std::atomic<std::size_t> m_polls{0};
};

} // namespace

TEST(DSRSwitch, AMonitorThatOutlivesTheJoinIsKeptUntilItEndsAndThePortMovesOn)
{
  MissingPort first(47);
  MissingPort second(48);
  auto file = FileWith({Record(L"DSR", 47)});
  // Declared outside the block that holds the switch, so the clock and its event outlive the
  // monitors waiting on them.
  HeldClock clock;
  {
    CDSRReverseSwitch dsr(*file, clock);
    dsr.SetJoinLimit(HeldClock::kJoin);
    // The port is changed only after the first monitor is held; the join inside the update then
    // runs out and the monitor has to be kept.
    ASSERT_TRUE(testsupport::WaitFor([&] { return clock.Polls() >= 1; }, std::chrono::seconds(10),
                                     std::chrono::milliseconds(1)));
    ASSERT_TRUE(file->ModifyRecord(Record(L"DSR", 48), false, 0));
    dsr.UpdateParametersFromXML(*file);
    EXPECT_EQ(dsr.StuckMonitors(), 1u); // still inside its cycle: kept, its port not touched
    EXPECT_TRUE(dsr.MonitorRunning());
    EXPECT_EQ(dsr.ComPort(), 48);
    EXPECT_FALSE(dsr.ReverseSwitchEnabled());
    // The first monitor is still held and cannot count again, so the second poll belongs to the
    // new monitor on port 48.
    ASSERT_TRUE(testsupport::WaitFor([&] { return clock.Polls() >= 2; }, std::chrono::seconds(10),
                                     std::chrono::milliseconds(1)));
    // Without the release the kept monitor could never end, and the destructor waits for it.
    clock.Release();
  } // the destructor stops the new monitor and waits for the kept one
  // One poll from each monitor. After the release their waits last until they are told to stop, so
  // neither starts another counted one.
  EXPECT_EQ(clock.Polls(), 2u);
}

TEST(SwitchBox, ItSignalsOnlyAChangeAndAnswersOnlyWithAConnectedController)
{
  auto file = FileWith({});
  CSwitchBox box(*file);
  // A marker value: it must still be 77 after the refused calls, which shows that a refusal leaves
  // the caller's word alone.
  ULONG word = 77;
  EXPECT_FALSE(box.GetSwitches(word)); // no controller
  EXPECT_EQ(box.GetCommsState(), COMMS_DISCONNECTED);
  box.SetSwitches(0); // the word it holds
  EXPECT_FALSE(Signalled(box.ChangeEvent()));
  box.SetSwitches(0x5);
  EXPECT_TRUE(Signalled(box.ChangeEvent()));
  // The check above used up the signal, so a signal seen now could come only from this call, which
  // sets the same word again.
  box.SetSwitches(0x5);
  EXPECT_FALSE(Signalled(box.ChangeEvent()));

  implementtest::RecordingValveController disconnected(COMMS_DISCONNECTED);
  box.SetControlInterface(&disconnected);
  EXPECT_FALSE(box.GetSwitches(word));
  EXPECT_EQ(word, 77u);
  implementtest::RecordingValveController connected(COMMS_CONNECTED);
  box.SetControlInterface(&connected);
  EXPECT_EQ(box.GetCommsState(), COMMS_CONNECTED);
  // The word was set while no controller was attached; the box kept it and hands it out once a
  // connected one is there.
  ASSERT_TRUE(box.GetSwitches(word));
  EXPECT_EQ(word, 0x5u);
  // The controllers are destroyed before the box, which was declared first, so the pointer is
  // cleared while its target still exists.
  box.SetControlInterface(nullptr);
}
