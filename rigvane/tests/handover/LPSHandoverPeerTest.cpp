// The hand-over dialog with its pair's second instrument a robotic station on the instrument peer
// over a pseudo-terminal: the info button shows the station's own lock on the prism, and Reset
// closes the station's serial link and connects it again through its connect thread (the peer
// hears the new connection's set-up).
#include "rigvane/handover/LPSHandoverDlg.h"
#include "rigvane/tests/handover/HandoverTestSupport.h"

#include "dovrel/tests/support/totalstation/StationRig.h"

#include <gtest/gtest.h>

namespace lpshandoverpeertest {
namespace {

using namespace handovertest;

class HandoverOnPeer : public HandoverFixture {};

TEST_F(HandoverOnPeer, InfoShowsTheStationsLockAndResetReconnectsIt)
{
  tstest::StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.SetTrackingPeriod(std::chrono::milliseconds(10));
  ASSERT_TRUE(rig.station->StartFastPositioning());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->IsTracking(); }, tstest::kPatience,
                                          std::chrono::milliseconds(1)));
  rig.station->SetNoChangeEvent(true); // on standby: A is the one in use
  auto a = Station(L"A", {100.0, 200.0, 10.0}, 3);
  TestStatusWindow statusA, statusB;
  CLPSHandoverDlg dlg(nullptr, a.get(), &statusA, rig.station.get(), &statusB, nullptr, 0);
  dlg.SetPollPeriod(3600000);
  Open(dlg);
  Tick(dlg);
  EXPECT_EQ(TextOf(dlg.Button(CLPSHandoverDlg::kInfoB)), L"Tracking");
  EXPECT_EQ(TextOf(dlg.Button(CLPSHandoverDlg::kActivateB)), L"Activate");

  rig.peer.ClearHeard();
  Click(dlg.Button(CLPSHandoverDlg::kResetFirst));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        return rig.station->CommsConnected() && !rig.station->Connecting() && !rig.peer.Heard().empty();
      },
      tstest::kPatience, std::chrono::milliseconds(1)))
      << "the station connected again";
  EXPECT_FALSE(rig.station->IsTracking()) << "a new connection starts without the stream";
  Tick(dlg);
  EXPECT_EQ(TextOf(dlg.Button(CLPSHandoverDlg::kInfoB)), L"Not Tracking");
  EXPECT_EQ(a->closes.load(), 0);
  Close(dlg);
}

} // namespace
} // namespace lpshandoverpeertest
