// The external-link station while it tracks, on the clock seam: a tracking record from the
// instrument (with its checksum, as the read thread hands it over) locks the station on, and a
// link that stays silent for its own event time-out loses the lock, locked or not.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tstest;

namespace {

struct TrackingStation : Exposed<CHalvexExtLinkTS> {
  using Exposed<CHalvexExtLinkTS>::Exposed;
};

std::string LockedRecord()
{
  std::string r(66, '0');
  r[0] = 'D';
  r.replace(1, 10, "+000123450");
  r[11] = 'm';
  r.replace(12, 8, "09000000");
  r.replace(20, 9, "004530000");
  r[29] = 'd';
  r[40] = '*';
  r[52] = '3';
  r[54] = '1';
  r[55] = 'l';
  return r;
}

} // namespace

TEST(ExtLinkTracking, LocksOnARecordAndLosesTheLockAfterTheLinksSilence)
{
  struct Case {
    const wchar_t* link;
    CommsType type;
  } cases[] = {{L"Serial External", SerialExternal}, {L"Serial Modem", SerialModem}};
  for (const Case& c : cases) {
    testsupport::PtyLine line;
    testsupport::ScopedComName name{kPort, line.SlavePath()};
    ExtLinkPeer peer(line, ExtLinkPeer::Kind::Instrument);
    peer.SetAnswer("C90", "Q+0010000000+0020000000+0001000000m");
    peer.SetStopAcknowledged(true); // the closing stop is answered: no wait for the clock to end
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CXMLMachineFile file;
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", c.link));
    StepClock clock;
    TrackingStation station(L"TS1", file, nullptr);
    StationWaits waits = FastWaits();
    waits.EventTimeout = CHalvexExtLinkTS::EventTimeoutFor(c.type);
    station.SetWaits(waits);
    station.SetStationClock(&clock);
    station.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station.CommsConnected() && !station.Connecting(); },
                                            kPatience, std::chrono::milliseconds(1)))
        << c.link;
    ASSERT_TRUE(station.StartFastPositioning()) << c.link;
    // The event thread waits for records for exactly the link's time-out.
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          const auto w = clock.Waits();
          return std::find(w.begin(), w.end(), waits.EventTimeout) != w.end();
        },
        kPatience, std::chrono::milliseconds(1)))
        << c.link;

    peer.SendRecord(LockedRecord());
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station.Notified(PSM_TRACKING_GAINED) >= 1; },
                                            kPatience, std::chrono::milliseconds(1)))
        << c.link;
    EXPECT_TRUE(station.TargetLocked());
    EXPECT_EQ(station.Notified(PSM_TRACKING_LOST), 0u);
    TS_Measurement m;
    station.GetTrackHVD(m);
    EXPECT_NEAR(m.slopeDistance, 12.345, 1e-9);

    // No record for the event time-out: the lock is lost.
    const size_t before = clock.Waits().size();
    ASSERT_TRUE(clock.Cycle());
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station.Notified(PSM_TRACKING_LOST) >= 1; },
                                            kPatience, std::chrono::milliseconds(1)))
        << c.link;
    EXPECT_FALSE(station.TargetLocked());
    EXPECT_GT(clock.Waits().size(), before);
    station.CloseComms();
  }
}
