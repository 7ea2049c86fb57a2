// A cancel given while the connect thread has not yet begun its sequence, or has not yet begun
// its ping, stands: the sequence ends at its next look and the station is not connected. The
// connect's cancel is cleared when the connect is asked for, not by the thread as it starts or
// by the ping, which undid the cancel: the sequence ran on and connected.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexTS.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tstest;

namespace {

enum class HoldAt { TheSequence, ThePing };

// Its first connect holds at the start of its sequence or of its ping until the connect was
// cancelled: a thread that gets there late, as on a loaded machine.
template <class Base> class CancelledOnTheWay : public Base {
public:
  using Base::Base;
  // What the connecting dialog's Cancel does: it sets the station's cancel flag, which it holds.
  void PressCancel() { this->m_bUserCancelled.store(true); }
  HoldAt at = HoldAt::TheSequence;
  std::atomic<bool> holding{false};

protected:
  bool OpenSensorComms(bool flag) override
  {
    if (at == HoldAt::TheSequence)
      Hold();
    return Base::OpenSensorComms(flag);
  }
  bool PingConnection() override
  {
    if (at == HoldAt::ThePing)
      Hold();
    return Base::PingConnection();
  }

private:
  void Hold()
  {
    if (m_held.exchange(true))
      return;
    holding.store(true);
    testsupport::WaitForQuickly([&] { return this->UserCancelled(); }, kPatience, std::chrono::milliseconds(1));
  }
  std::atomic<bool> m_held{false};
};

} // namespace

TEST(StationConnectCancel, ACancelBeforeTheSequenceOrThePingStands)
{
  for (HoldAt at : {HoldAt::TheSequence, HoldAt::ThePing}) {
    SCOPED_TRACE(at == HoldAt::TheSequence ? "cancelled before the sequence" : "cancelled before the ping");
    StationRig<CancelledOnTheWay<CHalvexTS>> rig(TotalStationPeer::Model::Conventional);
    rig.station->at = at;
    rig.station->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->holding.load(); }, kPatience,
                                            std::chrono::milliseconds(1)));
    rig.station->PressCancel();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !rig.station->Connecting(); }, kPatience,
                                            std::chrono::milliseconds(1)));
    EXPECT_FALSE(rig.station->CommsConnected());
    EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 0u);
    if (at == HoldAt::TheSequence) {
      EXPECT_EQ(rig.peer.Count(""), 0u) << "the instrument was asked after the cancel";
    }
    // The next connect asked for is not cancelled by the cancel before it.
    EXPECT_TRUE(rig.Connect());
  }
}
