// A station connected and closed over and over through the real transports, loopback TCP and a
// pseudo-terminal: every connect writes its commands while the station's read thread waits for
// the instrument's bytes, and each must be done within a second. A read thread that keeps the
// port to itself while it waits makes those writes lose the port again and again, and a connect
// then takes many seconds, or fails.
#include "dovrel/tests/support/totalstation/PtyTcpBridge.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexTS.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tstest;

namespace {

constexpr int kConnects = 50;
constexpr auto kConnectLimit = std::chrono::seconds(1);

struct ReconnectRig {
  explicit ReconnectRig(bool tcp) : peer(line, TotalStationPeer::Model::Conventional)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    XMLTotalStation record = Record(L"TS1", tcp ? L"TCP" : L"Serial Cable");
    if (tcp) {
      bridge.emplace(line.SlavePath());
      record.Comms.IPAddress = PtyTcpBridge::Address();
      record.Comms.Port = bridge->Port();
    }
    file.CreateRecord(record);
    station = std::make_unique<Exposed<CHalvexTS>>(CString(L"TS1"), file, nullptr);
    // The read thread's read waits a tenth of the system's time: a close waits for no more.
    StationWaits waits = FastWaits();
    waits.ReadTimeout = 10;
    station->SetWaits(waits);
    station->SetStationClock(&clock);
  }
  ~ReconnectRig()
  {
    station->CloseComms();
    station.reset();
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  TotalStationPeer peer;
  std::optional<PtyTcpBridge> bridge;
  CXMLMachineFile file;
  RecordingClock clock;
  std::unique_ptr<Exposed<CHalvexTS>> station;
};

void ConnectsAgainAndAgainWithinTheLimit(bool tcp)
{
  ReconnectRig rig(tcp);
  if (tcp) {
    ASSERT_NE(rig.bridge->Port(), 0);
  }
  for (int i = 0; i < kConnects; ++i) {
    rig.peer.ClearHeard();
    const auto start = std::chrono::steady_clock::now();
    rig.station->OpenComms(true);
    const bool connected = testsupport::WaitForQuickly(
        [&] { return rig.station->CommsConnected() && !rig.station->Connecting(); }, kPatience,
        std::chrono::milliseconds(1));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(connected) << "connect " << i;
    ASSERT_LT(took, kConnectLimit) << "connect " << i << " took "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                   << " ms";
    // The connect went through the whole sequence, not a shortcut.
    ASSERT_GE(rig.peer.Count("PMS+000"), 1u) << "connect " << i;
    rig.station->CloseComms();
    ASSERT_EQ(rig.station->GetCommsState(), COMMS_DISCONNECTED) << "connect " << i;
  }
}

} // namespace

TEST(StationReconnects, EveryConnectOverLoopbackTcpIsDoneWithinASecond)
{
  ConnectsAgainAndAgainWithinTheLimit(true);
}

TEST(StationReconnects, EveryConnectOverAPseudoTerminalIsDoneWithinASecond)
{
  ConnectsAgainAndAgainWithinTheLimit(false);
}

// The instrument's link breaks while a message is on its way: the TCP transport connects again by
// itself under the read loop, and the first message of the new connection reaches the station
// whole, not behind the cut one of the broken connection.
TEST(StationReconnects, AMessageCutByABrokenLinkIsNotJoinedToTheNextConnectionsFirst)
{
  ReconnectRig rig(true);
  ASSERT_NE(rig.bridge->Port(), 0);
  rig.station->OpenComms(true);
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return rig.station->CommsConnected() && !rig.station->Connecting(); },
                                  kPatience, std::chrono::milliseconds(1)));
  ASSERT_EQ(rig.bridge->Connections(), 1);
  // The start of a reply, sent on to the station before the link breaks: it reads it before it
  // finds the connection ended.
  const size_t relayed = rig.bridge->Relayed();
  rig.peer.SendRaw("Q99");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.bridge->Relayed() >= relayed + 3; }, kPatience));
  rig.bridge->Drop();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.bridge->Connections() == 2; }, kPatience));
  rig.peer.ClearHeard();
  rig.peer.SendMessage("Q123");
  ASSERT_TRUE(rig.peer.AwaitCount("N", 1));
  EXPECT_EQ(rig.station->ReplyText(), "Q123");
  EXPECT_TRUE(rig.station->CommsConnected());
}
