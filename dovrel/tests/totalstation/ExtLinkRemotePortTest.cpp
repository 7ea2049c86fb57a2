// The extended-link station's remote-controller port while the station's threads use it: the
// quick-lock dialog's port change replaces that port while the read thread reads it and other
// threads write to it. The replacement waits for the read in progress (its close wakes it) and
// never deletes the port under a read or a write, nor shows a port half made.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/HeldTransport.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace tstest;

namespace {

constexpr BYTE kRemotePort = 5;

// What a gated port saw, kept apart from the port so that it outlives it.
struct PortGate {
  std::mutex lock;
  std::condition_variable changed;
  bool holdReads = true; // a read waits inside the port until the test lets it go
  int readsInside = 0;
  int writesInside = 0;
  int reads = 0;
  int writes = 0;
  bool closed = false;
  bool deleted = false;
  bool deletedUnderUse = false; // deleted while a read or a write was inside it
};

// A remote-controller port whose reads wait inside it (as a read of a quiet port waits for its
// time-out) until the test lets them go. A close marks it closed but does not hurry the read
// out: a woken read may take its time to leave, and a deletion that does not wait for it shows.
class GatedRemotePort : public HeldTransport {
public:
  explicit GatedRemotePort(std::shared_ptr<PortGate> gate) : HeldTransport(L"Gated remote port"), m_gate(std::move(gate))
  {
    m_open = true;
  }
  ~GatedRemotePort() override
  {
    std::lock_guard<std::mutex> hold(m_gate->lock);
    m_gate->deleted = true;
    m_gate->deletedUnderUse = m_gate->deletedUnderUse || m_gate->readsInside > 0 || m_gate->writesInside > 0;
    m_gate->changed.notify_all();
  }

  bool ReadAvailable(unsigned char*, DWORD, DWORD* read, int) override
  {
    *read = 0;
    const std::shared_ptr<PortGate> gate = m_gate; // the checks below never read a deleted port
    {
      std::unique_lock<std::mutex> hold(gate->lock);
      ++gate->readsInside;
      ++gate->reads;
      gate->changed.notify_all();
      gate->changed.wait(hold, [&] { return !gate->holdReads; });
      --gate->readsInside;
    }
    // The end of a read looks at the port's own state, as a port's read does.
    return CommsIsOpen();
  }
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    return ReadAvailable(buffer, count, read, timeOut);
  }
  bool WriteBytes(const unsigned char*, DWORD count, DWORD* written) override
  {
    const std::shared_ptr<PortGate> gate = m_gate;
    {
      std::lock_guard<std::mutex> hold(gate->lock);
      ++gate->writesInside;
      ++gate->writes;
    }
    // The write's bytes go out through the port's own state.
    *written = CommsIsOpen() ? count : 0;
    std::lock_guard<std::mutex> hold(gate->lock);
    --gate->writesInside;
    return *written == count;
  }
  bool CommsClose() override
  {
    m_open = false;
    std::lock_guard<std::mutex> hold(m_gate->lock);
    m_gate->closed = true;
    m_gate->changed.notify_all();
    return true;
  }

private:
  std::shared_ptr<PortGate> m_gate;
};

struct RemotePortStation : Exposed<CHalvexExtLinkTS> {
  using Exposed<CHalvexExtLinkTS>::Exposed;
  using CHalvexExtLinkTS::RCRequest;

  // Puts `port` in place of the remote-controller port (the earlier one closed and deleted) and
  // makes it the active one.
  void UseRemotePort(CCommsAbstractionLayer* port)
  {
    {
      PortHold hold(m_rcPort);
      if (m_pRCComms)
        m_pRCComms->CommsClose();
      delete m_pRCComms;
      m_pRCComms = port;
    }
    ActivateRemotePort();
  }
  void ActivateRemotePort() { m_bRCInUse.store(true); }
  const CLinkLock& RemoteReadSide() const { return m_rcPort.read; }
  bool RemotePortInUse() const { return m_bRCInUse.load(); }
};

// A station on a cable link whose main port is one pseudo-terminal, with a gated port as its
// remote-controller port; the port change opens the remote-controller unit's pseudo-terminal.
struct RemotePortRig {
  RemotePortRig() : unit(remoteLine, ExtLinkPeer::Kind::RemoteUnit, 9600)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<RemotePortStation>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
    station->UseRemotePort(new GatedRemotePort(gate));
  }
  ~RemotePortRig()
  {
    LetReadsGo();
    station->CloseComms();
    station.reset();
  }
  void LetReadsGo()
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->holdReads = false;
    gate->changed.notify_all();
  }
  // Opens the main port, which starts the read thread, and waits until that thread is held
  // inside a read of the gated port. The read loop starts with the remote-controller port
  // inactive, so the port is made active again until the loop reads it.
  bool OpenAndHoldARead()
  {
    if (!station->OpenTotalStationComms())
      return false;
    return testsupport::RepeatUntil(
        [&] { station->ActivateRemotePort(); },
        [&] {
          std::lock_guard<std::mutex> hold(gate->lock);
          return gate->readsInside > 0;
        },
        kPatience, std::chrono::milliseconds(1));
  }

  std::shared_ptr<PortGate> gate = std::make_shared<PortGate>();
  testsupport::PtyLine mainLine;
  testsupport::ScopedComName mainName{kPort, mainLine.SlavePath()};
  testsupport::PtyLine remoteLine;
  testsupport::ScopedComName remoteName{kRemotePort, remoteLine.SlavePath()};
  ExtLinkPeer unit;
  CXMLMachineFile file;
  RecordingClock clock;
  std::unique_ptr<RemotePortStation> station;
};

} // namespace

TEST(ExtLinkRemotePort, APortChangeDuringAReadWaitsForTheReadBeforeDeletingThePort)
{
  RemotePortRig rig;
  ASSERT_TRUE(rig.OpenAndHoldARead());
  std::atomic<bool> opened{false};
  std::thread change([&] { opened.store(rig.station->OpenDaskoPort(kRemotePort)); });
  // The change closes the port the read is inside, then either deletes it at once or waits for
  // the read to leave it; the read is let go only then.
  const bool seen = testsupport::WaitForQuickly(
      [&] {
        std::lock_guard<std::mutex> hold(rig.gate->lock);
        return rig.gate->deleted || (rig.gate->closed && rig.station->RemoteReadSide().Waiting() > 0);
      },
      kPatience, std::chrono::milliseconds(1));
  rig.LetReadsGo();
  change.join();
  ASSERT_TRUE(seen);
  {
    std::lock_guard<std::mutex> hold(rig.gate->lock);
    EXPECT_TRUE(rig.gate->closed);
    EXPECT_TRUE(rig.gate->deleted);
    EXPECT_FALSE(rig.gate->deletedUnderUse);
  }
  // The new port is the active one: a remote-controller command goes out on it.
  ASSERT_TRUE(opened.load());
  EXPECT_TRUE(rig.station->RemotePortInUse());
  ASSERT_TRUE(rig.station->RCRequest("Kt", false));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return !rig.unit.Frames().empty(); }, kPatience,
                                          std::chrono::milliseconds(1)));
  EXPECT_EQ(rig.unit.Frames().front(), "\x02Kt93\x03\r\n");
}

TEST(ExtLinkRemotePort, WritesFromOtherThreadsNeverMeetAPortBeingReplaced)
{
  // Commands are written to the remote-controller port from another thread while the port is
  // changed back and forth between the gated port and the unit's; each change deletes the port
  // the writes may be inside.
  RemotePortRig rig;
  rig.LetReadsGo();
  ASSERT_TRUE(rig.station->OpenTotalStationComms());
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop.load())
      rig.station->RCRequest("Kt", false);
  });
  std::vector<std::shared_ptr<PortGate>> gates{rig.gate};
  bool reached = true;
  for (int round = 0; reached && round < 20; ++round) {
    EXPECT_TRUE(rig.station->OpenDaskoPort(kRemotePort));
    auto gate = std::make_shared<PortGate>();
    gate->holdReads = false;
    gates.push_back(gate);
    rig.station->UseRemotePort(new GatedRemotePort(gate));
    // The writer reaches the new port before it is changed again.
    reached = testsupport::WaitForQuickly(
        [&] {
          std::lock_guard<std::mutex> hold(gate->lock);
          return gate->writes > 0;
        },
        kPatience, std::chrono::milliseconds(1));
  }
  stop.store(true);
  writer.join();
  EXPECT_TRUE(reached);
  for (const auto& gate : gates) {
    std::lock_guard<std::mutex> hold(gate->lock);
    EXPECT_FALSE(gate->deletedUnderUse);
  }
}
