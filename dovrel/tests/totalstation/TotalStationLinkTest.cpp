// The link of the stations against the instrument peer, through the real serial transport on a
// pseudo-terminal: connecting, resends on NAK and wait replies, STX data, replies that come while
// no command is in flight, the time-outs of each transport on a clock that jumps over them, and
// the read loop's handling of single messages.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

using namespace tstest;
using Peer = TotalStationPeer;

namespace {

const std::string kAck = std::string("\x06" "006\x03");

} // namespace

TEST(TotalStationLink, GenericStationConnectsAndTakesItsStation)
{
  StationRig<CTotalStation> rig(Peer::Model::Conventional);
  Peer::Setup setup;
  setup.angleScale = 10000; // the generic station's reading of the angle field
  setup.northing = 1234.5;
  setup.easting = 2345.25;
  setup.elevation = 99.5;
  rig.peer.SetSetup(setup);
  ASSERT_TRUE(rig.Connect());
  const auto texts = rig.peer.Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Z10");
  EXPECT_EQ(texts[1], "LR1");
  for (const auto& frame : rig.peer.Heard())
    EXPECT_TRUE(frame.checksumOk) << frame.text;
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_NEAR(station.north, 1234.5, 1e-9);
  EXPECT_NEAR(station.east, 2345.25, 1e-9);
  EXPECT_NEAR(station.elev, 99.5, 1e-9);
  EXPECT_DOUBLE_EQ(rig.station->GetInstrumentHeight(), 1.5);
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 1u);
  EXPECT_TRUE(rig.station->CloseComms());
  EXPECT_FALSE(rig.station->CommsConnected());
  EXPECT_EQ(rig.station->StuckThreads(), 0);
}

TEST(TotalStationLink, NakSendsTheCommandAgainAfterItsPause)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  rig.peer.Script("Z34", Peer::Action::Nak);
  EXPECT_TRUE(rig.station->PingConnection());
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"Z34", "Z34"}));
  EXPECT_TRUE(rig.recording.Slept(500));
}

TEST(TotalStationLink, WaitReplyIsAnsweredWithNThenTheCommandAgain)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  rig.peer.Script("Z34", Peer::Action::Wait);
  EXPECT_TRUE(rig.station->PingConnection());
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"Z34", "N", "Z34"}));
}

TEST(TotalStationLink, StxDataIsKeptButNeverCompletesACommand)
{
  JumpClock clock;
  StationRig<CHalvexTS> rig(Peer::Model::Conventional, L"Serial Cable", &clock);
  // STX data completes no command: once the station has taken the instrument's answer, nothing
  // that could complete the wait is on its way, and each wait ends at once on the jumping clock.
  clock.SetSilent([&] { return rig.line.Silent(); });
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  rig.peer.Script("PMR", Peer::Action::StxData, 1000);
  double constant = 0.0;
  EXPECT_FALSE(rig.station->GetPrismConstant(&constant));
  // Every resend within the total time-out got STX data only.
  EXPECT_EQ(rig.peer.Count("PMR"), 8u);
  EXPECT_EQ(rig.station->ReplyText(), "\x02" "DATA");
}

TEST(TotalStationLink, ReplyWhileNoCommandIsInFlightIsAnsweredWithN)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  rig.peer.SendMessage("Q123");
  ASSERT_TRUE(rig.peer.AwaitCount("N", 1));
  EXPECT_EQ(rig.station->ReplyText(), "Q123");
  // An acknowledgement is no reply: it is not answered.
  rig.peer.SendRaw(kAck);
  rig.peer.SendMessage("Q456");
  ASSERT_TRUE(rig.peer.AwaitCount("N", 2));
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"N", "N"}));
}

TEST(TotalStationLink, EachTransportTimesOutAfterItsResends)
{
  struct Case {
    const wchar_t* connection;
    size_t sends;
    DWORD total;
  };
  const Case cases[] = {
      {L"Serial Cable", 8, 4000},
      {L"Serial Remote", 5, 30000},
      {L"Serial External", 10, 8000},
      {L"Serial Modem", 12, 6000},
  };
  for (const Case& c : cases) {
    JumpClock clock;
    StationRig<CHalvexTS> rig(Peer::Model::Conventional, c.connection, &clock);
    clock.SetSilent([&] { return rig.peer.Muted(); });
    ASSERT_TRUE(rig.station->OpenTotalStationComms());
    rig.peer.SetMute(true);
    const DWORD start = clock.TickCount();
    EXPECT_FALSE(rig.station->PingConnection());
    EXPECT_GE(clock.TickCount() - start, c.total);
    ASSERT_TRUE(rig.peer.AwaitCount("Z34", c.sends));
    EXPECT_EQ(rig.peer.Count("Z34"), c.sends) << CStringA(c.connection).GetString();
  }
}

// A clock that shows whether a command, once acknowledged, still waits for its reply. On the thread
// it follows, a wait first looks at its handles; one that finds none set, after an
// acknowledgement came, notes that the command waits. Until told otherwise a wait times out as
// soon as the far end is silent and moves the counter on by its length; then only an answer ends
// the followed thread's waits. Other threads wait for real, at most the cap.
class AnswerWaitClock : public RecordingClock {
public:
  DWORD TickCount() const override { return m_tick.load(); }
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    const bool mine = std::this_thread::get_id() == m_owner.load();
    DWORD r = ::WaitForMultipleObjects(count, handles, FALSE, 0);
    if (r == WAIT_TIMEOUT) {
      if (mine && m_acknowledged.load())
        m_waitsForReply.store(true);
      r = mine && m_answersOnly.load()
              ? ::WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(kPatience.count()))
              : WaitUnlessSilent(m_silent, count, handles, std::min(ms, kAnsweredWaitCap), 0);
    }
    if (mine && r == WAIT_OBJECT_0)
      m_acknowledged.store(true);
    if (mine && r == WAIT_TIMEOUT)
      m_tick.fetch_add(ms);
    return r;
  }
  void Sleep(DWORD ms) const override
  {
    Record(ms);
    if (std::this_thread::get_id() == m_owner.load())
      m_tick.fetch_add(ms);
  }
  // Set before the station runs.
  void SetSilent(std::function<bool()> silent) { m_silent = std::move(silent); }
  // From now on waits end only by an answer, and no thread's are followed until one asks.
  void AnswersOnly()
  {
    m_owner.store(std::thread::id());
    m_acknowledged.store(false);
    m_waitsForReply.store(false);
    m_answersOnly.store(true);
  }
  void FollowThisThread() { m_owner.store(std::this_thread::get_id()); }
  bool WaitsForReply() const { return m_waitsForReply.load(); }

private:
  std::function<bool()> m_silent;
  std::atomic<std::thread::id> m_owner{std::this_thread::get_id()};
  std::atomic<bool> m_answersOnly{false};
  mutable std::atomic<bool> m_acknowledged{false};
  mutable std::atomic<bool> m_waitsForReply{false};
  mutable std::atomic<DWORD> m_tick{100000};
};

// A command the instrument acknowledged but whose reply came only after the command had timed out:
// the instrument answers in order, so that late reply comes before the next command's
// acknowledgement and is no answer to it. The next command waits for its own reply.
TEST(TotalStationLink, AReplyToACommandThatTimedOutIsNotTheNextCommandsAnswer)
{
  AnswerWaitClock clock;
  StationRig<CHalvexTS> rig(Peer::Model::Conventional, L"Serial Cable", &clock);
  clock.SetSilent([&] { return rig.line.Silent(); });
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  Peer::Setup setup;
  setup.northing = 1234.5;
  rig.peer.SetSetup(setup);
  const std::string setupLine = rig.peer.StationSetupLine();
  // The first PMR is acknowledged, its reply comes with the LR1 after it, before LR1's own
  // acknowledgement; LR1's reply comes when the test sends it.
  std::atomic<int> prismAsked{0};
  rig.peer.SetExtraAnswers([&](const std::string& command) -> std::optional<std::string> {
    if (command == "PMR" && prismAsked.fetch_add(1) == 0)
      return std::string();
    if (command == "LR1") {
      rig.peer.SendMessage("PMR+030");
      return std::string();
    }
    return std::nullopt;
  });
  double constant = 0.0;
  EXPECT_FALSE(rig.station->GetPrismConstant(&constant)) << "its reply did not come in time";
  ASSERT_EQ(rig.peer.Count("PMR"), 1u) << "an acknowledged command is not sent again";

  std::atomic<bool> done{false};
  bool answered = false;
  double n = 0, e = 0, z = 0, angle = 0, spare = 0, h1 = 0, h2 = 0;
  clock.AnswersOnly();
  std::thread asker([&] {
    clock.FollowThisThread();
    answered = rig.station->GetStationSetupData(n, e, z, angle, spare, h1, h2);
    done.store(true);
  });
  // The station either took the late reply as LR1's answer and is done, or waits for LR1's own.
  const bool settled = testsupport::WaitFor([&] { return done.load() || clock.WaitsForReply(); }, kPatience);
  rig.peer.SendMessage(setupLine);
  asker.join();
  ASSERT_TRUE(settled);
  EXPECT_TRUE(answered);
  EXPECT_DOUBLE_EQ(n, 1234.5);
  EXPECT_EQ(rig.peer.Count("LR1"), 1u);
}

// A clock whose waits begin only once an answer has been read (or the wait's time has passed), so
// that every answer is read before the engine waits for it: the event the answer set is taken
// here and set again, as it stood when the reader set it, for the engine's own wait.
class LateWaitClock : public RecordingClock {
public:
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    const DWORD came = ::WaitForMultipleObjects(count, handles, FALSE, ms);
    if (came - WAIT_OBJECT_0 < count)
      ::SetEvent(handles[came - WAIT_OBJECT_0]);
    return CStationClock::WaitAny(count, handles, ms);
  }
};

TEST(TotalStationLink, AnAnswerReadBeforeTheWaitStillCompletesTheCommand)
{
  LateWaitClock clock;
  StationRig<CHalvexTS> rig(Peer::Model::Conventional, L"Serial Cable", &clock);
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(rig.station->PingConnection()) << i;
  // Each acknowledged at its first send: none was lost and sent again.
  EXPECT_EQ(rig.peer.Count("Z34"), 20u);
}

// A transport whose reads do not return until the test lets them.
class HeldReadComms : public CCommsAbstractionLayer {
public:
  HeldReadComms() : CCommsAbstractionLayer(XMLComms{}) {}
  bool CommsOpen() override { return m_open = true; }
  bool CommsClose() override
  {
    m_open = false;
    return true;
  }
  bool CycleComms(bool&, bool) override { return true; }
  bool ReadBytes(unsigned char*, DWORD, DWORD* read, int) override
  {
    *read = 0;
    std::unique_lock<std::mutex> hold(m_lock);
    m_reading = true;
    m_changed.notify_all();
    m_changed.wait(hold, [&] { return m_released; });
    return false;
  }
  bool WriteBytes(const unsigned char*, DWORD count, DWORD* written) override
  {
    *written = count;
    return true;
  }
  CString Identifier() const override { return L"Held"; }
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 0; }
  bool AwaitReading()
  {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, kPatience, [&] { return m_reading; });
  }
  void Release()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
    m_changed.notify_all();
  }

protected:
  void ChangeCommsParameters(const XMLComms&, bool&) override {}

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_reading = false;
  bool m_released = false;
};

TEST(TotalStationLink, AThreadThatDoesNotEndIsReportedAndKeptUntilItEnds)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto station = std::make_unique<Exposed<CHalvexTS>>(CString(L"TS1"), file, nullptr);
  StationWaits waits = FastWaits();
  waits.ThreadJoin = 50;
  station->SetWaits(waits);
  auto* held = new HeldReadComms;
  CCommsAbstractionLayer* previous = station->Comms();
  station->SetComms(held);
  delete previous;
  ASSERT_TRUE(station->OpenTotalStationComms());
  ASSERT_TRUE(held->AwaitReading());
  station->CloseComms();
  EXPECT_EQ(station->StuckThreads(), 1);
  // The read thread still runs on the transport: it ends once its read returns, and the station
  // goes only after it.
  held->Release();
  EXPECT_TRUE(station->ReapStuckThreads(20000));
  station.reset();
}

TEST(TotalStationLink, MessagesReachTheReplyBufferAsTheReadLoopCutsThem)
{
  struct Case {
    std::string message;
    std::string reply; // what the reply buffer holds afterwards
  };
  const Case cases[] = {
      {"\r\nQ12000\x03", "Q12"},
      {"\x02" "DATAxx\x03", "\x02" "DATA"},
      {"AB\x03", "AB"},
      {kAck, "before"},
      {std::string("\x15" "021\x03"), "before"},
      {"\nW\x03", "before"},
      {"no delimiter in it", "before"},
  };
  CXMLMachineFile file;
  file.NewDocument();
  Exposed<CHalvexTS> station(L"TS1", file, nullptr);
  for (const Case& c : cases) {
    station.HandleMessage("before000\x03");
    ASSERT_EQ(station.ReplyText(), "before");
    station.HandleMessage(c.message);
    EXPECT_EQ(station.ReplyText(), c.reply) << c.message;
  }
}

TEST(TotalStationLink, ClosingEndsTheReadLoopAndFailsTheNextCommandAtOnce)
{
  JumpClock clock;
  StationRig<CHalvexTS> rig(Peer::Model::Conventional, L"Serial Cable", &clock);
  ASSERT_TRUE(rig.Connect());
  EXPECT_TRUE(rig.station->CloseComms());
  const DWORD start = clock.TickCount();
  EXPECT_FALSE(rig.station->PingConnection());
  EXPECT_LT(clock.TickCount() - start, 500u);
  EXPECT_EQ(rig.station->StuckThreads(), 0);
}

TEST(TotalStationLink, GenericStationTakesTheAnglesOfAContinuousMessage)
{
  testsupport::PtyLine line;
  Peer peer(line);
  Peer::Target t;
  t.horizontal = 0.75;
  t.vertical = 1.25;
  t.status = '2';
  peer.SetTarget(t);
  CXMLMachineFile file;
  file.NewDocument();
  Exposed<CTotalStation> station(L"TS1", file, nullptr);
  for (int length : {22, 27}) {
    const std::string reply = peer.AngleReply(length);
    station.HandleMessage(reply + Peer::Checksum(reply) + "\x03");
    TS_Measurement m;
    station.GetTrackHVD(m);
    EXPECT_NEAR(m.horizontalAngle, 0.75, 1e-4) << length;
    EXPECT_NEAR(m.verticalAngle, 1.25, 1e-4) << length;
    // Angles and status only: no distance bit without a distance.
    EXPECT_EQ(m.flags, TS_ANGLES_VALID | TS_STATUS_VALID) << length;
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.target, 't');
    // And the message became the reply, without its checksum.
    EXPECT_EQ(station.ReplyText(), reply);
  }
}

TEST(TotalStationLink, RoboticCommandsHaveTheirOwnTimeOutsOverTheCable)
{
  struct Case {
    const char* command;
    bool replyExpected;
    size_t sends; // every 500 ms until the command's time-out
  };
  const Case cases[] = {
      {"Z34", false, 12},          // 6000 ms
      {"C", true, 16},             // 8000 ms for a measurement
      {"C50", true, 6},            // at most 3000 ms
      {"TTA+0000000+0000000d", false, 20}, // at least 10000 ms for a turn
  };
  for (const Case& c : cases) {
    JumpClock clock(5); // nothing answers: once the peer is muted, each resend's wait ends at once
    StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic, L"Serial Cable", &clock);
    clock.SetSilent([&] { return rig.peer.Muted(); });
    ASSERT_TRUE(rig.station->OpenTotalStationComms());
    rig.peer.SetMute(true);
    EXPECT_FALSE(rig.station->Request(c.command, c.replyExpected));
    ASSERT_TRUE(rig.peer.AwaitCount(c.command, c.sends));
    EXPECT_EQ(rig.peer.Count(c.command), c.sends) << c.command;
  }
}
