// The external-link station against a radio modem and against the remote-controller unit on a
// pseudo-terminal: the register writes, the channel writes, the version query, the reset, and
// the remote-controller frames of the translated commands, built from the command buffer.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tstest;

namespace {

struct ExtLinkStation : Exposed<CHalvexExtLinkTS> {
  using Exposed<CHalvexExtLinkTS>::Exposed;
  using Exposed<CHalvexExtLinkTS>::SetCommsState;
};

struct ExtLinkRig {
  ExtLinkRig(ExtLinkPeer::Kind kind, const CString& link) : peer(line, kind)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", link));
    station = std::make_unique<ExtLinkStation>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
    // An answer shorter than a chunk ends at the port's read constant: milliseconds here.
    ExtLinkWaits waits;
    waits.ReadChunk = 20;
    station->SetExtLinkWaits(waits);
  }
  ~ExtLinkRig()
  {
    station->CloseComms();
    station.reset();
  }
  bool Open() { return station->OpenTotalStationComms(); }

  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  ExtLinkPeer peer;
  CXMLMachineFile file;
  RecordingClock clock;
  std::unique_ptr<ExtLinkStation> station;
};

} // namespace

TEST(ExtLinkModem, WritesTheRegisterDefaultsAndTheChannel)
{
  ExtLinkRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(rig.station->SetRadioRegistersToDefaults(38400));
  auto heard = rig.peer.Heard();
  ASSERT_EQ(heard.size(), 28u);
  EXPECT_EQ(heard[20], "@REG20:07H");
  EXPECT_EQ(heard[18], "@REG18:C5H");

  ASSERT_TRUE(rig.station->SetRadioChannel(15));
  ASSERT_TRUE(rig.station->SetRadioChannel(8));
  heard = rig.peer.Heard();
  ASSERT_EQ(heard.size(), 32u);
  EXPECT_EQ(std::vector<std::string>(heard.begin() + 28, heard.end()),
            (std::vector<std::string>{"@REG02:0FH", "@REG06:05H", "@REG02:08H", "@REG06:00H"}));

  wchar_t text[65] = {};
  ASSERT_TRUE(rig.station->GetRadioVersionInfo(text, 65));
  EXPECT_EQ(std::wstring(text).find(L"Program Version"), 0u);
}

TEST(ExtLinkModem, LanguageThirteenChangesRegistersAndReset)
{
  ExtLinkRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  rig.station->SetExtLinkSettings(ExtLinkSettings{0, 13});
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(rig.station->SetRadioRegistersToDefaults(38400));
  ASSERT_TRUE(rig.station->ResetRadio(false));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Heard().size() >= 31; }, kPatience,
                                          std::chrono::milliseconds(1)));
  const auto heard = rig.peer.Heard();
  ASSERT_EQ(heard.size(), 31u);
  EXPECT_EQ(heard[20], "@REG20:05H");
  EXPECT_EQ(heard[28], "@REG18:C2H");
  EXPECT_EQ(heard[29], "@RST");
  EXPECT_EQ(heard[30], "@ROF"); // the transmitter off after the reset
}

TEST(ExtLinkRemoteUnit, TranslatesModemCommandsIntoFrames)
{
  ExtLinkRig rig(ExtLinkPeer::Kind::RemoteUnit, L"Serial Quillon Modem");
  rig.peer.SetAnswer("Y", "Y/RC-1.2RC Version 4.1");
  rig.peer.SetAnswer("Kt", "Kt");
  rig.peer.SetAnswer("V307", "V307");
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(rig.station->SetRadioChannel(7)); // "@REG02:07H" → "V307", no answer awaited
  wchar_t text[65] = {};
  ASSERT_TRUE(rig.station->GetRadioVersionInfo(text, 65));
  EXPECT_EQ(std::wstring(text), L"RC Version 4.1");
  ASSERT_TRUE(rig.station->PressVesbrikButtons(2));
  // The frame comes from the command buffer, not from the text passed.
  char other[] = "Zz";
  ASSERT_TRUE(rig.station->SendRCCommandStringWithChecksum(other, false));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Frames().size() >= 5; }, kPatience,
                                          std::chrono::milliseconds(1)));
  const auto frames = rig.peer.Frames();
  EXPECT_EQ(frames[0], "\x02V30742\x03\r\n");
  EXPECT_EQ(frames[1].substr(0, 2), "\x02Y");
  EXPECT_EQ(frames[2], "\x02\x06" "08\x03\r\n"); // the version answer acknowledged
  EXPECT_EQ(frames[3], "\x02Kt93\x03\r\n");
  EXPECT_EQ(frames[4], "\x02Kt93\x03\r\n");
}

TEST(ExtLinkModem, ExchangesFromTwoThreadsStayWhole)
{
  ExtLinkRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  ASSERT_TRUE(rig.Open());
  std::atomic<int> failures{0};
  auto channels = [&](int first) {
    for (int i = 0; i < 5; ++i)
      if (!rig.station->SetRadioChannel(first + i))
        ++failures;
  };
  std::thread a(channels, 1);
  std::thread b(channels, 11);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  // Every register-2 write is followed by its own register-6 write: no exchange cut another.
  const auto heard = rig.peer.Heard();
  ASSERT_EQ(heard.size(), 20u);
  for (size_t i = 0; i < heard.size(); i += 2) {
    const int channel = std::stoi(heard[i].substr(7, 2), nullptr, 16);
    EXPECT_EQ(heard[i + 1], extlink::ChannelHighCommand(channel).substr(0, 10)) << heard[i];
  }
}

TEST(ExtLinkConnection, SerialRemoteGivesUpAfterTheFifthKt)
{
  ExtLinkRig rig(ExtLinkPeer::Kind::RemoteUnit, L"Serial Remote");
  ASSERT_TRUE(rig.Open());
  ExtLinkWaits waits;
  waits.PingAnswer = 1;
  waits.PingRetry = 1;
  rig.station->SetExtLinkWaits(waits);
  EXPECT_FALSE(rig.station->PingConnection());
  const std::string probe = "\x02Kt93\x03";
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Raw().size() >= 5 * probe.size(); },
                                          kPatience, std::chrono::milliseconds(1)));
  const std::string raw = rig.peer.Raw();
  size_t count = 0;
  for (size_t at = raw.find(probe); at != std::string::npos; at = raw.find(probe, at + 1))
    ++count;
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(raw.size(), 5 * probe.size()); // nothing else: no "O" once the unit stays silent
  EXPECT_GE(rig.station->Notified(PSM_RADIO_LINK_STATE), 5u);
}

// An instrument that never locks: the measurement gives up at its bound instead of reading the
// angles for ever.
TEST(ExtLinkMeasurement, TrackAndReadEndsWhenTheInstrumentNeverLocks)
{
  // The bound passes on the test's clock (made before the rig, which outlives it otherwise): each
  // pause between two readings of the angles moves it on by a quarter of the bound.
  JumpClock clock;
  ExtLinkRig rig(ExtLinkPeer::Kind::Instrument, L"Serial Modem");
  rig.peer.SetAnswer("C50", "Q100");
  rig.peer.SetAnswer("C12", "Q+*********m09000000004530000dt301l");
  rig.peer.SetAnswer("C31", "Q09000000004530000000000d03l0");
  ASSERT_TRUE(rig.Open());
  rig.station->SetCommsState(COMMS_CONNECTED);
  rig.station->SetStationClock(&clock);
  ExtLinkWaits waits;
  waits.MeasurePause = 1;
  waits.AnglesPause = 1;
  waits.AnglesRepeat = 50;
  waits.TrackReadLimit = 200;
  rig.station->SetExtLinkWaits(waits);
  TS_Measurement m;
  EXPECT_FALSE(rig.station->TrackAndReadHVD(m, TS_EDMLevel{}));
  EXPECT_FALSE(m.HasDistance());
  EXPECT_EQ(m.status, '3');
  EXPECT_GE(rig.peer.Heard().size(), 3u);
}
