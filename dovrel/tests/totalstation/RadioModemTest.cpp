// The external-link station's radio modem and remote-controller unit against their peers on a
// pseudo-terminal: the channel and battery queries, the unit's setters that read back, the
// transmitter switch, the connection to the modem on the handheld's internal radio port, the
// modem's connection test and the whole radio set-up.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace tstest;

namespace {

struct RadioStation : Exposed<CHalvexExtLinkTS> {
  using Exposed<CHalvexExtLinkTS>::Exposed;
};

// The station's record names port `recordPort`; the line is reachable as COM`linePort`. A
// JumpClock rig counts the modem test's time by its polls, not by the machine's speed.
template <class Clock = RecordingClock> struct RadioRigOf {
  RadioRigOf(ExtLinkPeer::Kind kind, const CString& link, DWORD baud = 115200, BYTE recordPort = kPort,
           BYTE linePort = kPort)
      : name(linePort, line.SlavePath()), peer(line, kind, baud)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    XMLTotalStation record = Record(L"TS1", link);
    record.Comms.ComPortNum = recordPort;
    record.Comms.BaudRate[0] = baud;
    file.CreateRecord(record);
    station = std::make_unique<RadioStation>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
    ExtLinkWaits waits;
    waits.ChannelLimit = 50;
    waits.RadioTestLimit = 400;
    waits.RadioTestPoll = 5;
    // An answer shorter than a chunk ends at the port's read constant, a test-output read at
    // its own time-out: milliseconds here.
    waits.ReadChunk = 20;
    waits.RadioTestRead = 10;
    station->SetExtLinkWaits(waits);
  }
  ~RadioRigOf()
  {
    station->CloseComms();
    station.reset();
  }
  bool Open() { return station->OpenTotalStationComms(); }
  size_t Count(const std::string& command) const
  {
    const auto heard = peer.Heard();
    return static_cast<size_t>(std::count(heard.begin(), heard.end(), command));
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName name;
  ExtLinkPeer peer;
  CXMLMachineFile file;
  Clock clock;
  std::unique_ptr<RadioStation> station;
};
using RadioRig = RadioRigOf<>;

} // namespace

TEST(RadioModemAnswers, ChannelBatteryAndSensitivityReaders)
{
  EXPECT_EQ(extlink::ParseRadioChannel("0CH\r\n", false), 12);
  EXPECT_EQ(extlink::ParseRadioChannel("P0 0aH", false), 10);
  EXPECT_EQ(extlink::ParseRadioChannel("0C\r\n", false), std::nullopt);
  EXPECT_EQ(extlink::ParseRadioChannel("V512", true), 12);
  EXPECT_EQ(extlink::ParseRadioChannel("V5", true), std::nullopt);
  EXPECT_EQ(extlink::ParseUnitChannel("xV207"), 7);
  EXPECT_EQ(extlink::ParseUnitChannel("V2x"), std::nullopt);
  EXPECT_EQ(extlink::ParseUnitBattery("TB"), 11);
  EXPECT_EQ(extlink::ParseUnitBattery("T"), std::nullopt);
  EXPECT_EQ(extlink::ParseUnitSensitivity("I21"), 1);
  EXPECT_EQ(extlink::ParseUnitSensitivity("I22"), std::nullopt);
  EXPECT_EQ(extlink::ParseRadioVersion("Y/RC-1.2RC 4.1"), std::string("RC 4.1"));
  EXPECT_EQ(extlink::ParseRadioVersion("Program Version 3"), std::string("Program Version 3"));
  EXPECT_EQ(extlink::ParseRadioVersion("Y/RC-1."), std::string());
  EXPECT_EQ(extlink::ParseRadioVersion("P0"), std::nullopt);
  testsupport::LeaveFuzzSeed("radiomodemanswer", "modem-channel", std::string(1, '\0') + "0CH\r\n");
  testsupport::LeaveFuzzSeed("radiomodemanswer", "unit-channel", std::string(1, '\1') + "V512");
  testsupport::LeaveFuzzSeed("radiomodemanswer", "vesbrik-channel", std::string(1, '\2') + "V207");
  testsupport::LeaveFuzzSeed("radiomodemanswer", "battery", std::string(1, '\3') + "T3");
  testsupport::LeaveFuzzSeed("radiomodemanswer", "sensitivity", std::string(1, '\4') + "I21");
  testsupport::LeaveFuzzSeed("radiomodemanswer", "version", std::string(1, '\5') + "Y/RC-1.2RC Version 4.1");
}

TEST(RadioModem, ReadsTheChannelOnAPlainModem)
{
  RadioRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  int channel = -1;
  EXPECT_FALSE(rig.station->GetRadioChannel(channel, false)); // port closed
  ASSERT_TRUE(rig.Open());
  rig.peer.SetRegister(2, 0x0C);
  ASSERT_TRUE(rig.station->GetRadioChannel(channel, true));
  EXPECT_EQ(channel, 12);
  // Channel 0 counts as none.
  rig.peer.SetRegister(2, 0);
  EXPECT_FALSE(rig.station->GetRadioChannel(channel, false));
  EXPECT_EQ(rig.Count("@REG02"), 2u);
}

TEST(RadioModem, TheRemoteUnitsQueriesAndSetters)
{
  RadioRig rig(ExtLinkPeer::Kind::RemoteUnit, L"Serial Quillon Modem");
  rig.peer.SetAnswer("V4", "V512");
  rig.peer.SetAnswer("V1", "V207");
  rig.peer.SetAnswer("T", "T3");
  rig.peer.SetAnswer("I1", "I21");
  rig.peer.SetAnswer("V07", "V07");
  rig.peer.SetAnswer("V09", "V09");
  rig.peer.SetAnswer("I01", "I01");
  ASSERT_TRUE(rig.Open());
  int radio = 0, unit = 0, level = 0, sensitivity = 0;
  ASSERT_TRUE(rig.station->GetRadioAndVesbrikChannel(radio, unit, false));
  EXPECT_EQ(radio, 12);
  EXPECT_EQ(unit, 7);
  ASSERT_TRUE(rig.station->GetVesbrikBatteryStatus(level, false));
  EXPECT_EQ(level, 3);
  ASSERT_TRUE(rig.station->GetVesbrikSensitivity(sensitivity, false));
  EXPECT_EQ(sensitivity, 1);
  // Setters read the value back: channel 7 is what the unit reports, 9 is not.
  EXPECT_TRUE(rig.station->SetVesbrikChannel(7));
  EXPECT_FALSE(rig.station->SetVesbrikChannel(9));
  EXPECT_TRUE(rig.station->SetVesbrikSensitivity(1));
  // The station's acknowledgements of the values it read may still be on their way to the peer:
  // only the commands count.
  auto commands = [&] {
    const auto heard = rig.peer.Heard();
    return std::count_if(heard.begin(), heard.end(), [](const std::string& c) { return c != "\x06"; });
  };
  const auto before = commands();
  EXPECT_FALSE(rig.station->SetVesbrikSensitivity(2)); // nothing sent for a value but 0 or 1
  EXPECT_EQ(commands(), before);
  // Every value found was acknowledged with the acknowledgement frame (radio, unit, battery,
  // sensitivity and the three read-backs).
  auto acks = [&] {
    const auto frames = rig.peer.Frames();
    return std::count(frames.begin(), frames.end(), std::string("\x02\x06" "08\x03\r\n"));
  };
  EXPECT_TRUE(
      testsupport::WaitForQuickly([&] { return acks() >= 7; }, kPatience, std::chrono::milliseconds(1)));
  EXPECT_EQ(acks(), 7);
}

TEST(RadioModem, AnInstrumentAnswerInTheWayIsAskedAgainWithinTheLimit)
{
  RadioRig rig(ExtLinkPeer::Kind::RemoteUnit, L"Serial Quillon Modem");
  rig.peer.SetAnswer("V4", "Q+0001");
  ASSERT_TRUE(rig.Open());
  int channel = 0;
  EXPECT_FALSE(rig.station->GetRadioChannel(channel, true));
  EXPECT_GE(rig.Count("V4"), 2u);
}

TEST(RadioModem, TransmitterSwitch)
{
  RadioRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  EXPECT_FALSE(rig.station->EnableRadioTransmission(true));
  ASSERT_TRUE(rig.Open());
  EXPECT_TRUE(rig.station->EnableRadioTransmission(true));
  EXPECT_TRUE(rig.station->EnableRadioTransmission(false));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Heard().size() >= 2; }, kPatience,
                                          std::chrono::milliseconds(1)));
  EXPECT_EQ(rig.peer.Heard(), (std::vector<std::string>{"@RON", "@ROF"}));
}

TEST(RadioModem, ConnectsOnTheHandheldsInternalRadioPort)
{
  // The record names port 14; the modem sits on port 3, the handheld's own radio port.
  RadioRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem", 115200, kPort, 3);
  wchar_t com1[] = L"COM1:";
  ASSERT_TRUE(rig.station->ConnectToRadio(com1, 38400, false));
  EXPECT_TRUE(rig.station->IsConnectedToRadio());
  EXPECT_EQ(rig.station->Comms()->GetParameters().ComPortNum, 3);
  EXPECT_EQ(rig.Count("@VER"), 1u);
  EXPECT_TRUE(rig.station->DisconnectFromRadio());
  EXPECT_FALSE(rig.station->IsConnectedToRadio());
  EXPECT_FALSE(rig.station->CommsConnected());
  // A modem that does not answer its version query is not connected.
  rig.peer.SetVersionAnswered(false);
  EXPECT_FALSE(rig.station->ConnectToRadio(com1, 38400, false));
}

TEST(RadioModem, EstablishesTheSerialConnectionAtTheRateTheModemAnswers)
{
  RadioRig rig(ExtLinkPeer::Kind::Modem, L"Serial Modem");
  ASSERT_TRUE(rig.station->EstablishSerialConnection());
  EXPECT_TRUE(rig.station->IsConnectedToRadio());
  EXPECT_GE(rig.Count("@VER"), 1u);
  EXPECT_TRUE(rig.station->EstablishSerialConnection()); // already open
}

// A link whose transport never reports the end of its rate cycle (a link type the library has no
// transport for): the search still ends after the openings of five cycles of a port's rate table.
// The version check that never answers counts the openings and ends the search itself once it has
// run far past that bound, so that the test fails instead of hanging.
TEST(RadioModem, TheSerialSearchEndsOnALinkWhoseRateCycleNeverWraps)
{
  struct Station : Exposed<CHalvexExtLinkTS> {
    using Exposed<CHalvexExtLinkTS>::Exposed;
    bool CheckRadioVersion() override { return ++checks > 1000; }
    int checks = 0;
  };
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Undefined"));
  Station station(CString(L"TS1"), file, nullptr);
  station.SetWaits(FastWaits());
  station.EstablishSerialConnection();
  EXPECT_FALSE(station.IsConnectedToRadio());
  EXPECT_EQ(station.checks, 51);
  station.CloseComms();
}

TEST(RadioModem, ConnectionTestReadsTheModemsOutput)
{
  struct Case {
    const char* output;
    DWORD baud;
    bool result;
  } cases[] = {{"P0\r\nConnect\r\n", 38400, true},
               {"P0\r\n", 38400, true},
               {"N7\r\nP0\r\n", 38400, false},
               {"", 38400, false},
               {"P0\r\nConnect\r\n", 115200, false}}; // a plain modem runs the test at 38400 only
  for (const Case& c : cases) {
    RadioRigOf<JumpClock> rig(ExtLinkPeer::Kind::Modem, L"Serial Modem", c.baud);
    ExtLinkWaits waits;
    waits.RadioTestPoll = 50; // ten polls within the test's 500 ms
    waits.ReadChunk = 20;
    waits.RadioTestRead = 10;
    rig.station->SetExtLinkWaits(waits);
    rig.peer.SetTestOutput(c.output);
    // Opened as the radio set-up opens it: without the station's read thread.
    ASSERT_TRUE(rig.station->EstablishSerialConnection());
    const size_t before = rig.peer.Heard().size();
    EXPECT_EQ(rig.station->IsRadioInitialised(), c.result) << c.output;
    EXPECT_FALSE(rig.station->RadioTestMode());
    if (c.baud != 38400) {
      EXPECT_EQ(rig.peer.Heard().size(), before);
      continue;
    }
    // The test, the transmitter on, then the reset (language register, reset) and off.
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.Count("@ROF") == 1; }, kPatience,
                                            std::chrono::milliseconds(1)))
        << c.output;
    const auto heard = rig.peer.Heard();
    EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<long>(before), heard.end()),
              (std::vector<std::string>{"@DI2", "@RON", "@REG18:C5H", "@RST", "@ROF"}))
        << c.output;
  }
}

TEST(RadioModem, InitialisesTheModemAndCorrectsItsChannel)
{
  {
    // The modem answers at once and passes its test: only the channel is corrected.
    RadioRigOf<JumpClock> rig(ExtLinkPeer::Kind::Modem, L"Serial Modem", 38400, kPort, 3);
    rig.peer.SetRegister(2, 0x00);
    EXPECT_TRUE(rig.station->InitialiseRadio(25)); // outside 1 to 20: channel 1
    EXPECT_EQ(rig.peer.Register(2), 1);
    EXPECT_EQ(rig.Count("@REG20:07H"), 0u);
    EXPECT_FALSE(rig.station->IsConnectedToRadio());
  }
  {
    // The modem fails its test: the defaults for 38400, a reset, and the channel again.
    RadioRigOf<JumpClock> rig(ExtLinkPeer::Kind::Modem, L"Serial Modem", 38400, kPort, 3);
    rig.peer.SetRegister(2, 0x00);
    rig.peer.SetTestOutput("N7\r\n");
    EXPECT_TRUE(rig.station->InitialiseRadio(9));
    EXPECT_EQ(rig.Count("@REG20:07H"), 1u);
    EXPECT_EQ(rig.peer.Register(2), 9);
    EXPECT_GE(rig.Count("@RST"), 2u);
    EXPECT_FALSE(rig.station->IsConnectedToRadio());
  }
}

// Queries of the remote unit from two threads: each gets its own answer, never the other's.
TEST(RadioModem, UnitQueriesFromTwoThreadsKeepTheirAnswers)
{
  RadioRig rig(ExtLinkPeer::Kind::RemoteUnit, L"Serial Quillon Modem");
  rig.peer.SetAnswer("V1", "V207");
  rig.peer.SetAnswer("T", "T2");
  ASSERT_TRUE(rig.Open());
  std::atomic<int> wrong{0};
  std::thread a([&] {
    for (int i = 0; i < 5; ++i) {
      int channel = 0;
      if (!rig.station->GetVesbrikChannel(channel, false) || channel != 7)
        ++wrong;
    }
  });
  std::thread b([&] {
    for (int i = 0; i < 5; ++i) {
      int level = 0;
      if (!rig.station->GetVesbrikBatteryStatus(level, false) || level != 2)
        ++wrong;
    }
  });
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}
