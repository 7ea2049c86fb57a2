// A station deleted while its connect thread runs the sequence (the user picks another station
// as it connects): the connect thread and the read thread it starts call the station's
// overrides, so every station class ends them in its own destructor, before its part of the
// object goes. Each station here is the class itself, as the program makes it, not a test's
// subclass that closes it first; the thread sanitizer build reports a thread's call into a
// station whose parts are being destroyed.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/MireloPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/HalvexZinvorel.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloRoboticTS.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tstest;

namespace {

// The line to the instrument and the machine file with the station's record.
struct Site {
  explicit Site(const wchar_t* link = L"Serial Cable")
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", link));
  }
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  CXMLMachineFile file;
};

// Each round deletes the station once the instrument heard one to three of its commands, so that
// the delete meets the sequence at several places: waiting for a reply, between two commands.
template <class Station, class Heard> void DeleteWhileConnecting(Site& site, Heard heard)
{
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    RecordingClock clock;
    auto station = std::make_unique<Station>(CString(L"TS1"), site.file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
    const std::size_t before = heard();
    station->OpenComms(true);
    const std::size_t commands = 1 + round % 3;
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return heard() >= before + commands || !station->Connecting(); },
                                    kPatience, std::chrono::milliseconds(1)));
    station.reset();
  }
}

template <class Station> void OnTheBasePeer(TotalStationPeer::Model model)
{
  Site site;
  TotalStationPeer peer(site.line, model);
  ZinvorelPeer answers(peer);
  DeleteWhileConnecting<Station>(site, [&] { return peer.Count(""); });
}

template <class Station> void OnTheSisterPeer()
{
  Site site;
  MireloPeer peer(site.line);
  DeleteWhileConnecting<Station>(site, [&] { return peer.Count(""); });
}

} // namespace

TEST(StationGoneWhileConnecting, EachStationEndsItsThreadsBeforeItsPartGoes)
{
  {
    SCOPED_TRACE("conventional station");
    OnTheBasePeer<CHalvexTS>(TotalStationPeer::Model::Conventional);
  }
  {
    SCOPED_TRACE("robotic station");
    OnTheBasePeer<CHalvexRoboticTS>(TotalStationPeer::Model::Robotic);
  }
  {
    SCOPED_TRACE("automatic-positioning station");
    OnTheBasePeer<CHalvexZinvorel>(TotalStationPeer::Model::Robotic);
  }
  {
    SCOPED_TRACE("fan-beam station");
    OnTheBasePeer<CLamvrisk>(TotalStationPeer::Model::Robotic);
  }
  {
    SCOPED_TRACE("sister-brand station");
    OnTheSisterPeer<CMireloTS>();
  }
  {
    SCOPED_TRACE("sister-brand robotic station");
    OnTheSisterPeer<CMireloRoboticTS>();
  }
  {
    SCOPED_TRACE("station on an external link");
    Site site(L"Serial External");
    ExtLinkPeer peer(site.line, ExtLinkPeer::Kind::Instrument);
    peer.SetStopAcknowledged(true);
    DeleteWhileConnecting<CHalvexExtLinkTS>(site, [&] { return peer.Heard().size(); });
  }
}
