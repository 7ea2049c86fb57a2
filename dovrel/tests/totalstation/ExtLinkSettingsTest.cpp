// The external-link station as the automatic-positioning station on a link: the settings it
// sends in this instrument family's forms (units, sensitivity, indicator, rotation, search window
// and pattern, speed, tilt), the modem links' pauses, what it only stores while not connected,
// stopping the tracking output, closing, the sister brand's prism constant, the opening sequence
// and the copy.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace tstest;

namespace {

struct SettingsStation : Exposed<CHalvexExtLinkTS> {
  using Exposed<CHalvexExtLinkTS>::Exposed;
  using Exposed<CHalvexExtLinkTS>::SetCommsState;
  // Tracking as StartFastPositioning leaves it, without the instrument's part.
  void Track()
  {
    m_bTrackingActive.store(true);
    m_bFastPositioning.store(true);
  }
};

// The sister brand's instrument that cannot change its reflector type.
struct SisterStation : SettingsStation {
  using SettingsStation::SettingsStation;
  bool IsMireloTS() override { return true; }
  bool CanChangeReflectorType() override { return false; }
};

// With a JumpClock the unanswered commands' time-outs pass at once, their resends counted exactly.
template <class Station = SettingsStation, class Clock = RecordingClock> struct SettingsRig {
  explicit SettingsRig(const CString& link, BYTE port = kPort)
      : name(port, line.SlavePath()), peer(line, ExtLinkPeer::Kind::Instrument)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    XMLTotalStation record = Record(L"TS1", link);
    record.Comms.ComPortNum = port;
    file.CreateRecord(record);
    station = std::make_unique<Station>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
  }
  ~SettingsRig()
  {
    station->CloseComms();
    station.reset();
  }
  void OpenConnected()
  {
    ASSERT_TRUE(station->OpenTotalStationComms());
    station->SetCommsState(COMMS_CONNECTED);
  }
  // Whether the line is silent for good while the station stops the tracking output: the
  // instrument leaves only "N" unanswered. After another command the line is silent too once the
  // port has taken the instrument's answer, but the station may not have handled it yet.
  bool SilentOnTheStop() const
  {
    if (!line.Silent())
      return false;
    const auto heard = peer.Heard();
    return !heard.empty() && heard.back() == "N";
  }
  // What the instrument heard after the first `skip` commands.
  std::vector<std::string> HeardFrom(size_t skip)
  {
    const auto all = peer.Heard();
    return skip < all.size() ? std::vector<std::string>(all.begin() + skip, all.end()) : std::vector<std::string>();
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName name;
  ExtLinkPeer peer;
  CXMLMachineFile file;
  Clock clock;
  std::unique_ptr<Station> station;
};

std::string Stars(size_t n) { return std::string(n, '*'); }

} // namespace

TEST(ExtLinkSettings, SettingsGoOutInTheLinksOwnForms)
{
  static_assert(std::is_base_of_v<CHalvexZinvorel, CHalvexExtLinkTS>);
  SettingsRig<> rig(L"Serial External");
  rig.OpenConnected();
  auto& s = *rig.station;
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::vector<std::string> heard;
  } cases[] = {
      {"units gon", [&] { return s.SetUnits(TS_DIST_METRES, TS_ANGLE_GON, TS_ZERO_VERTICAL_ZENITH); },
       {"ZSE****0" + Stars(25) + "g"}},
      {"units mil", [&] { return s.SetUnits(TS_DIST_METRES, static_cast<TS_AngleUnits>(2), TS_ZERO_VERTICAL_ZENITH); },
       {"ZSE****0" + Stars(25) + "m"}},
      {"units degrees", [&] { return s.SetUnits(TS_DIST_METRES, TS_ANGLE_DDDMMSS, TS_ZERO_VERTICAL_ZENITH); },
       {"ZSE****0" + Stars(25) + "d"}},
      {"sensitivity", [&] { return s.SetTrackingSensitivity(3); }, {"ZSE" + Stars(29) + "3*"}},
      {"speed", [&] { return s.SetTrackingSpeed(1); }, {"ZD21"}},
      {"tilt", [&] { return s.SetTilt(TS_TILT_DUAL); }, {"ZB52"}},
      {"indicator off", [&] { return s.SetTrackingIndicator(false); }, {"ZD50"}},
      {"indicator on", [&] { return s.SetTrackingIndicator(true); }, {"ZD51"}},
      {"turn second axis down", [&] { return s.StartRotating(true, false, 0); }, {"T1B-"}},
      {"turn first axis up at speed", [&] { return s.StartRotating(false, true, -12); }, {"T1A+012"}},
      {"stop second axis", [&] { return s.StopRotating(true); }, {"T1B+000"}},
      {"stop first axis", [&] { return s.StopRotating(false); }, {"T1A+000"}},
      {"search wait", [&] { return s.SetSearchWaitTime(12); }, {"ZSE" + Stars(7) + "0012" + Stars(20)}},
      {"zero vertical", [&] { return s.SetZeroVertical(TS_ZERO_VERTICAL_ZENITH); }, {"ZSE****0" + Stars(26)}},
      {"single search window", [&] { return s.SetSearchWindow(0.1, 0.2, 0.3, 0.4, true); },
       {"ZC30", tsformat::SearchRangeCommand(TS_SEARCH_SPIRAL, 0.3, 0.2)}},
      {"other search window", [&] { return s.SetSearchWindow(0.1, 0.2, 0.3, 0.4, false); },
       {"ZC31", tsformat::SearchRangeCommand(TS_SEARCH_OTHER, 0.3, 0.2)}},
  };
  for (const Case& c : cases) {
    const size_t before = rig.peer.Heard().size();
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(rig.HeardFrom(before), c.heard) << c.what;
  }
  EXPECT_TRUE(s.TrackingIndicator());
  EXPECT_EQ(s.TrackingSensitivity(), 3);
  EXPECT_DOUBLE_EQ(s.SearchLimitDown(), 0.3);
  // The sensitivity string is 34 characters, the sensitivity at position 33.
  EXPECT_EQ(extlink::SensitivityCommand(3).size(), 34u);
  EXPECT_EQ(extlink::SensitivityCommand(3)[32], '3');
  EXPECT_EQ(extlink::UnitsCommand(1).size(), 34u);
}

TEST(ExtLinkSettings, ModemLinksPauseAfterSettingsAndTheRemoteAfterSensitivity)
{
  struct Case {
    const wchar_t* link;
    bool modemPause;
    bool remotePause;
  } cases[] = {{L"Serial Modem", true, false},
               {L"Serial Quillon Modem", true, false},
               {L"Serial External", false, false},
               {L"Serial Remote", false, true}};
  for (const Case& c : cases) {
    SettingsRig<> rig(c.link);
    rig.OpenConnected();
    auto& s = *rig.station;
    auto pausedAfter = [&](const std::function<bool()>& call, DWORD ms) {
      const size_t before = rig.clock.Sleeps().size();
      call();
      const auto sleeps = rig.clock.Sleeps();
      return std::find(sleeps.begin() + static_cast<long>(before), sleeps.end(), ms) != sleeps.end();
    };
    EXPECT_EQ(pausedAfter([&] { return s.SetTilt(TS_TILT_SINGLE); }, 100), c.modemPause) << c.link;
    EXPECT_EQ(pausedAfter([&] { return s.SetTrackingSpeed(0); }, 100), c.modemPause) << c.link;
    EXPECT_EQ(pausedAfter([&] { return s.SetUnits(TS_DIST_METRES, TS_ANGLE_GON, TS_ZERO_VERTICAL_ZENITH); }, 100),
              c.modemPause)
        << c.link;
    EXPECT_EQ(pausedAfter([&] { return s.SetTrackingSensitivity(2); }, 100), c.modemPause) << c.link;
    EXPECT_EQ(pausedAfter([&] { return s.SetTrackingSensitivity(2); }, 2000), c.remotePause) << c.link;
  }
}

TEST(ExtLinkSettings, NotConnectedItOnlyStores)
{
  SettingsRig<> rig(L"Serial Modem");
  auto& s = *rig.station;
  // The port is closed: the indicator is not sent and counts as done.
  EXPECT_TRUE(s.SetTrackingIndicator(false));
  ASSERT_TRUE(s.OpenTotalStationComms()); // open, but not connected
  EXPECT_TRUE(s.SetSearchWindow(0.5, 0.6, 0.7, 0.8, false));
  EXPECT_TRUE(s.SetUnits(TS_DIST_METRES, TS_ANGLE_GON, TS_ZERO_VERTICAL_ZENITH));
  EXPECT_TRUE(s.SetTrackingSensitivity(4));
  EXPECT_DOUBLE_EQ(s.SearchLimitLeft(), 0.5);
  EXPECT_DOUBLE_EQ(s.SearchLimitUp(), 0.8);
  EXPECT_FALSE(s.IsSearchSpiral());
  EXPECT_EQ(s.TrackingSensitivity(), 4);
  EXPECT_TRUE(rig.peer.Heard().empty());
}

TEST(ExtLinkSettings, StoppingTheOutputDependsOnItsAcknowledgementAndThePort)
{
  {
    // Acknowledged: the stop is noted (later records answer "N") and tracking goes off.
    SettingsRig<> rig(L"Serial Modem");
    rig.OpenConnected();
    rig.peer.SetStopAcknowledged(true);
    rig.station->Track();
    EXPECT_TRUE(rig.station->StopFastPositioning());
    EXPECT_TRUE(rig.station->Stopping());
    EXPECT_FALSE(rig.station->TrackingActive());
    EXPECT_EQ(rig.HeardFrom(0), (std::vector<std::string>{"N", "T30"}));
    EXPECT_TRUE(rig.clock.Slept(300));
    // A new start forgets the stop: its records are not answered with "N".
    rig.station->StartFastPositioning();
    EXPECT_FALSE(rig.station->Stopping());
  }
  {
    // Not acknowledged on another port: resent for the whole command time-out (6000 ms in steps
    // of 500 ms), then the error; tracking stays on.
    SettingsRig<SettingsStation, JumpClock> rig(L"Serial Modem");
    std::atomic<bool> stopping{false}; // from here on the instrument answers nothing
    rig.clock.SetSilent([&] { return stopping.load() && rig.SilentOnTheStop(); });
    rig.OpenConnected();
    rig.station->Track();
    stopping = true;
    EXPECT_FALSE(rig.station->StopFastPositioning());
    EXPECT_TRUE(rig.station->TrackingActive());
    EXPECT_EQ(rig.HeardFrom(0), std::vector<std::string>(12, "N"));
  }
  {
    // Not acknowledged on the handheld's internal radio port: stopped here.
    SettingsRig<SettingsStation, JumpClock> rig(L"Serial Modem", 3);
    std::atomic<bool> stopping{false};
    rig.clock.SetSilent([&] { return stopping.load() && rig.SilentOnTheStop(); });
    rig.OpenConnected();
    rig.station->Track();
    stopping = true;
    EXPECT_TRUE(rig.station->StopFastPositioning());
    EXPECT_FALSE(rig.station->TrackingActive());
    EXPECT_FALSE(rig.station->Stopping());
  }
  {
    // Not tracking: nothing to stop, nothing sent.
    SettingsRig<> rig(L"Serial Modem");
    rig.OpenConnected();
    EXPECT_FALSE(rig.station->StopFastPositioning());
    EXPECT_TRUE(rig.peer.Heard().empty());
  }
}

TEST(ExtLinkSettings, ClosingWhileTrackingClearsTheTrackingStateEvenWhenTheStopFails)
{
  SettingsRig<SettingsStation, JumpClock> rig(L"Serial Remote");
  std::atomic<bool> stopping{false}; // from here on the instrument answers nothing
  rig.clock.SetSilent([&] { return stopping.load() && rig.SilentOnTheStop(); });
  rig.OpenConnected();
  rig.station->Track();
  stopping = true;
  EXPECT_TRUE(rig.station->CloseComms());
  EXPECT_FALSE(rig.station->TrackingActive());
  EXPECT_FALSE(rig.station->SearchRequested());
  EXPECT_FALSE(rig.station->Stopping());
  EXPECT_FALSE(rig.station->FastPositioningActive());
  // The serial remote resends "N" for its 30 s in steps of 6 s, then switches the tracking mode
  // off without waiting.
  EXPECT_EQ(rig.HeardFrom(0), (std::vector<std::string>{"N", "N", "N", "N", "N", "T30"}));
}

TEST(ExtLinkSettings, SisterBrandWithoutReflectorTypesSendsThePrismConstant)
{
  SettingsRig<SisterStation> rig(L"Serial External");
  rig.OpenConnected();
  EXPECT_TRUE(rig.station->SetReflectorType(0, -0.030, true));
  EXPECT_EQ(rig.HeardFrom(0), (std::vector<std::string>{"ZP1-30"}));
  EXPECT_DOUBLE_EQ(rig.station->PrismConstant(), -0.030);
  // The maker's own instrument sends nothing for a reflector type.
  SettingsRig<> own(L"Serial External");
  own.OpenConnected();
  EXPECT_TRUE(own.station->SetReflectorType(0, -0.030, true));
  EXPECT_TRUE(own.peer.Heard().empty());
}

TEST(ExtLinkSettings, OpensThroughTheRoboticSequence)
{
  SettingsRig<> rig(L"Serial External");
  rig.peer.SetAnswer("C90", "Q+0010000000+0020000000+0001000000m");
  rig.station->OpenComms(true);
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return rig.station->CommsConnected() && !rig.station->Connecting(); },
                                  kPatience, std::chrono::milliseconds(1)));
  const auto heard = rig.peer.Heard();
  ASSERT_GE(heard.size(), 5u);
  // This link's connection test first, the tracking mode off, the full settings, the prism
  // constant, the station.
  EXPECT_EQ(heard[0], "ZBA0");
  EXPECT_EQ(heard[1], "T30");
  EXPECT_EQ(heard[2].substr(0, 3), "ZSE");
  EXPECT_EQ(heard[3], "ZP1+00");
  EXPECT_EQ(heard[4], "C90");
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_NEAR(station.north, 1000.0, 1e-6);
  EXPECT_TRUE(rig.station->IsConnected());
}

TEST(ExtLinkSettings, CopyTakesTheLinkStateAndTheSetUp)
{
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Serial Quillon Modem"));
  CHalvexExtLinkTS a(L"TS1", file, nullptr), b(L"TS1", file, nullptr);
  b.DisconnectFromRadio();
  b.SetSearchWindow(0.25, 0.5, 0.75, 1.0, false);
  ExtLinkSettings settings;
  settings.handheldModel = 6;
  b.SetExtLinkSettings(settings);
  ASSERT_TRUE(a.RadioLinkUp());
  a = b;
  EXPECT_FALSE(a.RadioLinkUp());
  EXPECT_DOUBLE_EQ(a.SearchLimitRight(), 0.5);
  EXPECT_EQ(a.Settings().handheldModel, 6);
  EXPECT_EQ(a.InternalRadioPort(), 2);
  a.CloseComms();
  b.CloseComms();
}
