// A station whose connect sequence fails after its port opened closes itself on the connect
// thread. That close must not wait for the thread it runs on: the connect ends, not connected
// and with its port closed, as soon as the unanswered or refused command's time-out has passed
// on the test clock, and the station can be closed and destroyed afterwards.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexZinvorel.h"
#include "dovrel/totalstation/Lamvrisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

using namespace tstest;

namespace {

// Keeps the thread of the first close.
template <class Base> class CloseWatched : public Base {
public:
  using Base::Base;
  bool CloseComms() override
  {
    {
      std::lock_guard<std::mutex> hold(m_closeLock);
      if (m_closedOn == std::thread::id())
        m_closedOn = std::this_thread::get_id();
    }
    return Base::CloseComms();
  }
  // The thread of the first close; none before it.
  std::thread::id ClosedOn() const
  {
    std::lock_guard<std::mutex> hold(m_closeLock);
    return m_closedOn;
  }

private:
  mutable std::mutex m_closeLock;
  std::thread::id m_closedOn;
};

enum class Fault { Silent, Refusing };

// The instrument's fault: it answers nothing, or refuses (NAK) every command.
void Apply(TotalStationPeer& peer, Fault fault)
{
  if (fault == Fault::Silent)
    peer.SetMute(true);
  else
    peer.Script("", TotalStationPeer::Action::Nak, 1000);
}

template <class Station> void FailedConnectEndsOnItsConnectThread(Fault fault)
{
  // Every thread's time-outs pass on the test clock: an unanswered command's 4 s in milliseconds.
  JumpClock clock(5, true);
  StationRig<CloseWatched<Station>> rig(TotalStationPeer::Model::Robotic, L"Serial Cable", &clock);
  // A muted instrument that has heard the station's first command and all it sent since answers
  // nothing more: each wait then ends at once instead of after its real cap. (Before the first
  // command the waits are the opening's own.)
  if (fault == Fault::Silent)
    clock.SetSilent([&] { return rig.peer.Muted() && rig.peer.Count("") > 0 && rig.line.HeardAll(); });
  Apply(rig.peer, fault);
  rig.station->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !rig.station->Connecting(); }, kPatience,
                                          std::chrono::milliseconds(1)))
      << "the failed connect hangs";
  EXPECT_FALSE(rig.station->CommsConnected());
  EXPECT_EQ(rig.station->GetCommsState(), COMMS_DISCONNECTED);
  // The station closed itself, on the connect thread, once the first command's time-out passed.
  ASSERT_NE(rig.station->ClosedOn(), std::thread::id());
  EXPECT_NE(rig.station->ClosedOn(), std::this_thread::get_id());
  ASSERT_NE(rig.station->Comms(), nullptr);
  EXPECT_FALSE(rig.station->Comms()->CommsIsOpen());
  EXPECT_GE(clock.TickCount(), rig.station->GetSendCommandTimeout());
  // The command went: the instrument may take it off the line only after the station's wait for
  // its answer, a few milliseconds of real time, has passed and the port has closed.
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Count("") >= 1; }, kPatience,
                                          std::chrono::milliseconds(1)))
      << "the instrument heard no command";
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 0u);
}

} // namespace

TEST(FailedStationConnect, EndsClosedOnTheConnectThreadWithinTheCommandsTimeOut)
{
  const struct {
    const char* name;
    std::function<void(Fault)> run;
  } stations[] = {
      {"automatic-positioning station", FailedConnectEndsOnItsConnectThread<CHalvexZinvorel>},
      {"fan-beam station", FailedConnectEndsOnItsConnectThread<CLamvrisk>},
  };
  for (const auto& s : stations)
    for (Fault fault : {Fault::Silent, Fault::Refusing}) {
      SCOPED_TRACE(std::string(s.name) +
                   (fault == Fault::Silent ? ", silent instrument" : ", refusing instrument"));
      s.run(fault);
    }
}
