// The total-station base: its defaults, how it reads and writes its machine-file record, what a
// change of the record reports, its menu, and the event thread taking an event added while the
// station is connected.
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

using namespace tstest;

namespace {

// Checks the plain station first on what its constructor and the record code set, with no link
// open, and then on live behaviour against a peer that plays the instrument. The offline tests
// prepare a machine file, build the station from it and read the result back through getters or a
// second record. The connected tests wait for conditions instead of checking at once, because the
// station works on its own threads. EmptyFile hands back the file it was given, so a test can make
// the document inside the station's constructor call.
CXMLMachineFile& EmptyFile(CXMLMachineFile& file)
{
  file.NewDocument();
  return file;
}

} // namespace

TEST(TotalStationBase, NewStationWithoutARecord)
{
  CXMLMachineFile file;
  // No record carries this name, so every value checked below is the station's own default.
  CTotalStation station(L"Nowhere", EmptyFile(file), nullptr);
  geo_nee s;
  station.GetStation(s);
  EXPECT_EQ(s.north, GEO_UNSET);
  EXPECT_EQ(s.east, GEO_UNSET);
  EXPECT_EQ(s.elev, GEO_UNSET);
  EXPECT_EQ(station.Channel(), 6);
  EXPECT_EQ(station.RCChannel(), 1);
  EXPECT_TRUE(station.IsUseRC());
  EXPECT_EQ(station.GetEDMLevel(), TS_EDM_LEVEL_4);
  // The limits are pi/4 to each side and pi/9 up and down, which is 45 and 20 degrees in radians.
  EXPECT_DOUBLE_EQ(station.SearchLimitLeft(), 0.7853981633974483);
  EXPECT_DOUBLE_EQ(station.SearchLimitRight(), 0.7853981633974483);
  EXPECT_DOUBLE_EQ(station.SearchLimitUp(), 0.3490658503988659);
  EXPECT_DOUBLE_EQ(station.SearchLimitDown(), 0.3490658503988659);
  EXPECT_EQ(station.StoredComms().ConnectionType, CString(L"Serial Cable"));
  EXPECT_EQ(station.StoredComms().ComPortNum, 1);
  EXPECT_EQ(station.StoredComms().BaudRate[0], 115200u);
  EXPECT_EQ(station.GetTSBatteryStatus(), TS_INT_UNSET);
  EXPECT_EQ(station.ReflectorType(), TS_INT_UNSET);
  EXPECT_EQ(station.Identifier(), CString(L"TotalStation"));
  EXPECT_EQ(station.StringID(), 15981u);
  EXPECT_EQ(station.GetMcComponentType(), CString(L"total_station"));
  EXPECT_EQ(station.GetSurveyMenuFlags(), 5u);
  EXPECT_EQ(station.GetSetupMenuFlags(), 0x60000u);
  CommsType type = SerialCable;
  // The lookup fails for want of a record. Only its return value is checked, not the type it
  // leaves behind.
  EXPECT_FALSE(CTotalStation::GetConnectionMethodFromXML(L"Nowhere", &file, type));
}

TEST(TotalStationBase, RecordIsReadAndWrittenBack)
{
  CXMLMachineFile file;
  EmptyFile(file);
  XMLTotalStation r = Record(L"TS1", L"Serial Remote");
  r.LastStationNorth = 10.0;
  r.LastStationEast = 20.0;
  r.LastStationElev = 30.0;
  r.SearchLimitR = 0.5;
  r.SearchTimeout = 9;
  r.TrackSpeed = 0;
  r.Channel = 3;
  // The largest 32-bit integer marks a remote channel without a value. The station then reports
  // IsUseRC as false, while the default channel 1 of a station without a record gives true.
  r.RCChannel = 0x7fffffff;
  r.PrismConstant = -0.0175;
  r.EDMLevel = 2;
  r.ElevationOffset = 0.125;
  // Type 1 comes out as the name "quandrel", where a station without a record answers
  // "total_station".
  r.McComponentType = 1;
  r.TransitionNorthingCorrection = 0.01;
  file.CreateRecord(r);
  // Starts as another type than the record holds, so SerialRemote can only have come from the
  // lookup.
  CommsType type = SerialCable;
  EXPECT_TRUE(CTotalStation::GetConnectionMethodFromXML(L"TS1", &file, type));
  EXPECT_EQ(type, SerialRemote);

  // The record has to be in the file by now, because the station takes its settings from it while
  // it is being constructed.
  CHalvexRoboticTS station(L"TS1", file, nullptr);
  geo_nee s;
  station.GetStation(s);
  EXPECT_DOUBLE_EQ(s.north, 10.0);
  EXPECT_DOUBLE_EQ(station.SearchLimitRight(), 0.5);
  EXPECT_EQ(station.GetSearchWaitTime(), 9);
  EXPECT_EQ(station.TrackingSpeed(), 0);
  EXPECT_EQ(station.Channel(), 3);
  EXPECT_FALSE(station.IsUseRC());
  EXPECT_DOUBLE_EQ(station.PrismConstant(), -0.0175);
  EXPECT_EQ(station.GetEDMLevel(), TS_EDM_LEVEL_2);
  EXPECT_DOUBLE_EQ(station.AdditionalElevationOffset(), 0.125);
  EXPECT_EQ(station.GetMcComponentType(), CString(L"quandrel"));
  EXPECT_DOUBLE_EQ(station.GetTransitionNorthingCorrection(), 0.01);
  EXPECT_EQ(station.StoredComms().ConnectionType, CString(L"Serial Remote"));

  // Written back under the robotic identifier, and read again the same.
  station.SetTrackingSpeed(1);
  // The speed was 0 in the record and is now 1 in the station alone. Reading 1 back below shows
  // that the station's current state is written, not the values it once read.
  station.BuildXML(file);
  XMLTotalStation back;
  back.Name = L"TS1";
  back.Type = L"Halvex Robot";
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_TRUE(station.IsSameType(back));
  EXPECT_EQ(back.TrackSpeed, 1);
  EXPECT_DOUBLE_EQ(back.PrismConstant, -0.0175);
  EXPECT_EQ(back.EDMLevel, 2);
  EXPECT_DOUBLE_EQ(back.LastStationElev, 30.0);
  EXPECT_EQ(back.Comms.ConnectionType, CString(L"Serial Remote"));
}

TEST(TotalStationBase, ReadingTheRecordAgain)
{
  struct Case {
    const char* what;
    // Applied to the record after the station has read the first version, so the station meets the
    // edit as a difference.
    std::function<void(XMLTotalStation&)> edit;
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](XMLTotalStation&) {}, false},
      {"the channel", [](XMLTotalStation& r) { r.Channel = 9; }, true},
      {"the remote unit's channel", [](XMLTotalStation& r) { r.RCChannel = 4; }, true},
      {"the transport of a closed station", [](XMLTotalStation& r) { r.Comms.ConnectionType = L"TCP"; }, true},
  };
  for (const Case& c : cases) {
    CXMLMachineFile file;
    EmptyFile(file);
    XMLTotalStation r = Record(L"TS1", L"Serial Cable");
    r.LastStationNorth = 1.0;
    r.EDMLevel = 3;
    file.CreateRecord(r);
    CTotalStation station(L"TS1", file, nullptr);
    c.edit(r);
    // A set station and an EDM level of no value are kept.
    r.LastStationNorth = 99.0;
    r.EDMLevel = 0x7fffffff;
    file.ModifyRecord(r, false, 0);
    // Starts as the opposite of the expected answer, so a call that leaves the flag alone fails.
    // In the "nothing" case it goes in true and must come back false.
    bool changed = !c.changed;
    station.UpdateParametersFromXML(file, changed);
    EXPECT_EQ(changed, c.changed) << c.what;
    geo_nee s;
    station.GetStation(s);
    EXPECT_DOUBLE_EQ(s.north, 1.0) << c.what;
    EXPECT_EQ(station.GetEDMLevel(), TS_EDM_LEVEL_3) << c.what;
  }
}

TEST(TotalStationBase, ChangingTheLinkOfAnOpenStationReopensItAndReportsNoChange)
{
  StationRig<CTotalStation> rig(TotalStationPeer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  XMLTotalStation r = Record(L"TS1", L"Serial Cable");
  r.Comms.BaudRate[0] = 57600;
  rig.file.ModifyRecord(r, false, 0);
  // Forgets the commands of the first connection, so the "Z10" counted below belongs to the
  // second. This has to precede the update, which may start the new connection at once.
  rig.peer.ClearHeard();
  // Starts true so that false must be written. The same kind of edit on a closed station reports a
  // change, as the transport case of the previous test shows.
  bool changed = true;
  rig.station->UpdateParametersFromXML(rig.file, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(rig.station->StoredComms().BaudRate[0], 57600u);
  // Opened again: the ping of the new connection reaches the instrument.
  ASSERT_TRUE(rig.peer.AwaitCount("Z10", 1));
  EXPECT_TRUE(testsupport::WaitForQuickly(
      [&] { return rig.station->CommsConnected() && !rig.station->Connecting(); }, kPatience));
}

TEST(TotalStationBase, ToolMenuHasTheRadioEntryOnlyWithARadio)
{
  CXMLMachineFile file;
  CTotalStation station(L"TS1", EmptyFile(file), nullptr);
  std::vector<MenuTree> tree;
  // One ID is used up even though no entry is added: 300 stays kept for the radio command and the
  // next free ID is 301. The control menu below takes none and returns 300 unchanged.
  EXPECT_EQ(station.GetToolMenuIDs(300, tree), 301);
  EXPECT_TRUE(tree.empty());
  EXPECT_EQ(station.GetControlMenuIDs(300, tree), 300);
  bool done = false;
  // No radio dialog was requested, so even an OK result is not accepted. After a MenuRequest the
  // same call succeeds, as the next test shows.
  EXPECT_FALSE(station.EndMenuRequest(300, 1, done));
  EXPECT_FALSE(done);
}

// The radio menu command makes the control-box station's radio dialog, anew for each request;
// its end reports a change only for OK.
TEST(TotalStationBase, RadioMenuCommandMakesTheRadioDialog)
{
  CXMLMachineFile file;
  CTotalStation station(L"TS1", EmptyFile(file), nullptr);
  std::vector<MenuTree> tree;
  // Numbers the radio command 300, so the request for 301 below is refused and leaves the dialog
  // pointer null.
  station.GetToolMenuIDs(300, tree);
  CWnd* dialog = nullptr;
  UINT message = 0;
  EXPECT_FALSE(station.MenuRequest(301, &dialog, nullptr, 0, message));
  EXPECT_EQ(dialog, nullptr);
  for (int request = 0; request < 2; ++request) {
    ASSERT_TRUE(station.MenuRequest(300, &dialog, nullptr, 0, message));
    EXPECT_NE(dynamic_cast<CKorvelmMCRadioDlg*>(dialog), nullptr);
  }
  bool done = false;
  // Result 2 is IDCANCEL and 1 is IDOK. The cancel leaves the flag false, and the OK after it is
  // still accepted.
  EXPECT_FALSE(station.EndMenuRequest(300, 2, done));
  EXPECT_FALSE(done);
  EXPECT_TRUE(station.EndMenuRequest(300, 1, done));
  EXPECT_TRUE(done);
}

namespace {

// Makes AddEvent callable from the test and counts one chosen event. The override does not pass
// events on to CTotalStation.
class EventCountingStation : public CTotalStation {
public:
  using CTotalStation::AddEvent;
  using CTotalStation::CTotalStation;
  void EventOccurred(HANDLE event) override
  {
    // Other events of the station arrive here too, so only the watched handle may count. Both
    // members are atomic because the test's thread uses them while the event thread runs this.
    if (event == watched.load())
      occurred.fetch_add(1);
  }
  std::atomic<HANDLE> watched{nullptr};
  std::atomic<int> occurred{0};
};

} // namespace

TEST(TotalStationBase, AnEventAddedWhileConnectedIsWaitedOnAtOnce)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name(kPort, line.SlavePath());
  TotalStationPeer peer(line, TotalStationPeer::Model::Conventional);
  CXMLMachineFile file;
  EmptyFile(file);
  file.CreateRecord(Record(L"TS1", L"Serial Cable"));
  EventCountingStation station(L"TS1", file, nullptr);
  station.SetWaits(FastWaits());
  station.OpenComms(true);
  // The event thread must already be running, since the test is about an event that joins its
  // waits late.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station.CommsConnected() && !station.Connecting(); },
                                          kPatience));
  // Auto-reset and unsignalled: one SetEvent releases one wait, so the count can be expected to be
  // exactly 1.
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Stored before the event is added and set, or its first occurrence could pass uncounted.
  station.watched.store(event);
  station.AddEvent(event);
  ::SetEvent(event);
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return station.occurred.load() == 1; }, kPatience));
  // Closing the station first ends its waits on the event before the handle is closed.
  station.CloseComms();
  ::CloseHandle(event);
}

// Reading the angles takes the instrument's answer to this read, never a reply stored before it:
// the late answer of an earlier read, or an angle message the instrument sent of its own, carries
// the angles of a moment gone. Here the instrument acknowledges the first "C" without answering
// it and answers the next one with where it points now.
TEST(TotalStationBase, ReadingTheAnglesTakesNoReplyStoredBeforeIt)
{
  StationRig<CTotalStation> rig(TotalStationPeer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  constexpr double kOneDegree = std::numbers::pi / 180.0;
  TotalStationPeer::Target before;
  before.horizontal = 10 * kOneDegree;
  before.vertical = 80 * kOneDegree;
  rig.peer.SetTarget(before);
  rig.peer.ClearHeard();
  rig.peer.SendMessage(rig.peer.AngleReply(27));
  // Taken and stored: the station answers "N" to a reply that came with no command waiting.
  ASSERT_TRUE(rig.peer.AwaitCount("N", 1));
  // Differs from the stored reply by 90 degrees horizontally and 15 vertically, far more than the
  // 1e-6 tolerance, so stale angles cannot pass.
  TotalStationPeer::Target now = before;
  now.horizontal = 100 * kOneDegree;
  now.vertical = 95 * kOneDegree;
  rig.peer.SetTarget(now);
  std::atomic<int> asked{0};
  rig.peer.SetExtraAnswers([&](const std::string& command) -> std::optional<std::string> {
    // fetch_add returns the count before the call, so only the first "C" gets the empty answer.
    // For later ones nullopt leaves the reply to the peer, which uses the new target.
    if (command == "C" && asked.fetch_add(1) == 0)
      return std::string(); // acknowledged, not answered
    return std::nullopt;
  });
  TS_Measurement m;
  ASSERT_TRUE(rig.station->ReadAngles(m));
  EXPECT_NEAR(m.horizontalAngle, now.horizontal, 1e-6);
  EXPECT_NEAR(m.verticalAngle, now.vertical, 1e-6);
  // The first request got no answer, so fresh angles need a second one. More attempts are allowed.
  EXPECT_GE(asked.load(), 2);
}
