// The radio types' receiver set-up on a receiver that records what it is sent: the behaviours
// that the receiver driver can carry today, the ones it cannot (which fail instead of claiming
// a link), and the direct network connection's callbacks.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/tests/radio/RadioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using radiotest::RecordingReceiver;

namespace {

// Gives the radio types a recording receiver and the state callback a clock that moves only when a
// test moves it, so the five-second interval can be checked to the millisecond.
class RadioSetup : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The stamp belongs to the namespace, not to a receiver. Left over from an earlier test, it
    // could suppress the first message of this one.
    radio_network::ResetStateStamp();
    radio_network::SetStateClock(&Ticks);
    ticks_.store(100000);
  }
  // A null clock takes the test's own clock out again, so that code run after this fixture does
  // not depend on ticks_.
  void TearDown() override { radio_network::SetStateClock(nullptr); }

  static DWORD Ticks() { return ticks_.load(); }
  // Static because SetStateClock is given a plain function, which has no object to read from.
  // Atomic because the threads of the concurrent test read it.
  static inline std::atomic<DWORD> ticks_{0};

  // Declared before receiver_, which is built on this file and must be destroyed before it.
  std::unique_ptr<CXMLMachineFile> file_ = radiotest::EmptyMachineFile();
  RecordingReceiver receiver_{*file_, radiotest::QuickReceiverWaits()};
};

} // namespace

TEST_F(RadioSetup, TarvelloSerialAsksForGGAEverySecondAndZDAEveryTenOnItsPort)
{
  for (auto [format, wantLink] : {std::pair{L"CMR", false}, std::pair{L"RTCM30", false}}) {
    CRadioTarvelloSerial radio(format, 1);
    // Both outputs start at values the set-up must not leave: link has to become false and port
    // -1, so an untouched output fails the test.
    bool link = true;
    int port = 7;
    EXPECT_TRUE(radio.SetupRTKRover(&receiver_, link, port));
    EXPECT_EQ(link, wantLink);
    EXPECT_EQ(port, -1);
  }
  EXPECT_EQ(receiver_.Sent(), (std::vector<std::string>{"em,/dev/ser/b,/msg/nmea/GGA:1.0\r\n",
                                                        "em,/dev/ser/b,/msg/nmea/ZDA:10.0\r\n",
                                                        "em,/dev/ser/b,/msg/nmea/GGA:1.0\r\n",
                                                        "em,/dev/ser/b,/msg/nmea/ZDA:10.0\r\n"}));
}

TEST_F(RadioSetup, TarvelloSerialSendsBothAndFailsWhenEitherFails)
{
  // Two strings are still sent although the first already failed: the second request does not
  // depend on the first, and one failure is enough to fail the whole set-up.
  receiver_.sendResult_ = false;
  CRadioTarvelloSerial radio(L"CMR", 4);
  bool link = false;
  int port = 0;
  EXPECT_FALSE(radio.SetupRTKRover(&receiver_, link, port));
  EXPECT_EQ(receiver_.Sent().size(), 2u);
  EXPECT_EQ(receiver_.Sent()[0], "em,/dev/modem/a,/msg/nmea/GGA:1.0\r\n");
}

// A port outside the receiver's name table fails rather than reading past it.
TEST_F(RadioSetup, TarvelloSerialOnAPortWithoutANameFails)
{
  // Numbers beyond, below and inside the range are tried; 5 shows that a small number alone does
  // not make a port usable. The outputs are still set, to false and -1, and nothing is sent.
  for (int port : {8, 11, -1, 5}) {
    CRadioTarvelloSerial radio(L"CMR", port);
    bool link = true;
    int index = 3;
    EXPECT_FALSE(radio.SetupRTKRover(&receiver_, link, index)) << port;
    EXPECT_FALSE(link);
    EXPECT_EQ(index, -1);
  }
  EXPECT_TRUE(receiver_.Sent().empty());
}

TEST_F(RadioSetup, BaseBehaviourSetsTheLinkFlagOnlyForTheVRSFormat)
{
  CRadioPacificCrestRFM radio;
  bool link = true;
  int port = 5;
  EXPECT_TRUE(radio.SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(link);
  EXPECT_EQ(port, -1);
  EXPECT_TRUE(radio.SetupRTKBase(&receiver_));
}

TEST_F(RadioSetup, ReceiverMissingFailsEveryBehaviourThatNeedsOne)
{
  bool link = false;
  int port = 0;
  // The types are built with their default arguments, since the missing receiver must be noticed
  // before format or port matter.
  std::unique_ptr<CGNSSRadio> radios[] = {
      std::make_unique<CRadioArwestUHF>(), std::make_unique<CRadioInternalSS>(),
      std::make_unique<CRadioAlincoAnalog>(), std::make_unique<CRadioAlincoExternal>(),
      std::make_unique<CRadioSatelInternalUHF>(), std::make_unique<CRadioSatelM3UHF>(),
      std::make_unique<CRadioInternalGSM>(), std::make_unique<CRadioArwestGPRS>(),
      std::make_unique<CRadioAirlinkCDMA>(), std::make_unique<CRadioTarvelloSerial>(),
      std::make_unique<CRadioTarvelloDirect>(), std::make_unique<CRadioDirectNetwork>(),
      std::make_unique<CRadioBTTervasc>(), std::make_unique<CRadioUDPIP2Serial>()};
  for (auto& radio : radios)
    EXPECT_FALSE(radio->SetupRTKRover(nullptr, link, port)) << CStringA(CW2A(radio->Identifier())).GetString();
  EXPECT_FALSE(CRadioAlincoDigital().SetupRTKBase(nullptr));
  EXPECT_FALSE(CRadioAirlinkGPRS().SetupRTKBase(nullptr));
  EXPECT_FALSE(CRadioBTTervasc().SetupRTKBase(nullptr));
}

TEST_F(RadioSetup, PresenceCheckAndCMRLimitsSucceedWithAReceiver)
{
  bool link = false;
  int port = 0;
  EXPECT_TRUE(CRadioMabrose().SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(CRadioDrelvinUHF().SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(CRadioAlincoAnalog().SetupRTKBase(&receiver_));
  EXPECT_TRUE(receiver_.Sent().empty());
}

// On a receiver whose link is down: the port preparation's result is ignored, as the radio
// types want; the PPP link, the tunnel, the UDP relay and the pipes are refused and fail their
// set-ups. (The long-range Bluetooth link is shown on the real receiver driver.)
TEST_F(RadioSetup, ReceiverRefusalsFailTheSetupsThatNeedThem)
{
  // Refuses the correction tunnel. The other refusals need no switch, because this receiver has no
  // real link behind it.
  receiver_.tunnelResult_ = false;
  bool link = false;
  int port = 0;
  EXPECT_TRUE(CRadioArwestUHF(L"CMR", 1).SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(CRadioSatelInternalUHF(L"CMR", 2).SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(CRadioInternalGSM().SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(CRadioDigitalGPRS2().SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(link);
  EXPECT_FALSE(CRadioTarvelloDirect().SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(CRadioUDPIP2Serial().SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(CRadioAirlinkGPRS(L"CMR", 1).SetupRTKBase(&receiver_));
}

namespace {

// A receiver whose cellular data link comes up and whose NTRIP client reports the virtual port
// it takes, as a receiver with a modem does.
class CellularReceiver : public RecordingReceiver {
public:
  using RecordingReceiver::RecordingReceiver;
  bool EnablePPPOverGPRS(int, int, const CString&, const CString&, const CString&, const CString&,
                         const CString&, const CString&) override
  {
    return true;
  }
  bool EnablePPPOverCDMA(int, int, const CString&, const CString&, const CString&, const CString&,
                         const CString&, const CString&) override
  {
    return true;
  }
  bool SetNTRIPConnection(const CString&, int, const CString&, const CString&, const CString&,
                          int& virtualPort, int, bool, int) override
  {
    virtualPort = kNtripPort;
    return true;
  }
  static constexpr int kNtripPort = 15;
};

} // namespace

// The cellular rovers hand the caller the receiver port their caster's corrections arrive on, the
// one the receiver chose for its TCP/IP or NTRIP client, not the radio's own port.
TEST_F(RadioSetup, CellularRoverReportsThePortTheReceiverTookForItsCorrections)
{
  CellularReceiver receiver(*file_, radiotest::QuickReceiverWaits());
  // Asked before any radio is set up. The receiver is shared by the four cases, so the TCP/IP ones
  // rely on it giving the same answer after the earlier set-ups.
  const int tcpPort = receiver.GetBestVirtualCorrectionsPort();
  ASSERT_GE(tcpPort, 0);
  struct Case {
    const char* name;
    std::unique_ptr<CGNSSRadio> radio;
    bool ntrip;
    int want;
  };
  Case cases[] = {
      {"GPRS, TCP/IP", std::make_unique<CRadioArwestGPRS>(L"CMR", 2), false, tcpPort},
      {"CDMA, TCP/IP", std::make_unique<CRadioArwestCDMA>(L"CMR", 2), false, tcpPort},
      {"GPRS, NTRIP", std::make_unique<CRadioArwestGPRS>(L"CMR", 2), true, CellularReceiver::kNtripPort},
      {"CDMA, NTRIP", std::make_unique<CRadioArwestCDMA>(L"CMR", 2), true, CellularReceiver::kNtripPort}};
  for (Case& c : cases) {
    IPModemSettings settings;
    settings.ServerName = L"caster.example";
    settings.ServerPort = 2101;
    // The login, its flag and a mount point are what turn a case into an NTRIP one; server and
    // port are the same for both kinds.
    if (c.ntrip) {
      settings.NTRIPUsername = L"user";
      settings.NTRIPPassword = L"secret";
      settings.NTRIPLogin = true;
      settings.CurrentMountPoint = L"RTCM3";
    }
    c.radio->SetIPModemData(settings);
    bool link = false;
    int port = -1;
    // The set-up's own result is not checked here, as the test is about the two outputs: the link
    // flag and the port of the corrections.
    c.radio->SetupRTKRover(&receiver, link, port);
    EXPECT_TRUE(link) << c.name;
    EXPECT_EQ(port, c.want) << c.name;
  }
}

TEST_F(RadioSetup, AlincoInternalRadioPausesAfterItsSwitch)
{
  // Static because the Pause lambda captures nothing and could not reach a local vector. It is
  // cleared first, since it outlives a single run of the test.
  static std::vector<DWORD> pauses;
  pauses.clear();
  CRadioAlincoDigital radio;
  RadioSetupWaits waits;
  waits.Pause = [](DWORD ms) { pauses.push_back(ms); };
  radio.SetSetupWaits(waits);
  bool link = false;
  int port = 0;
  radio.SetupRTKRover(&receiver_, link, port);
  EXPECT_EQ(pauses, (std::vector<DWORD>{5000}));
}

TEST_F(RadioSetup, DirectNetworkOnOldFirmwareUsesSerialPortC)
{
  // The receiver has reported no firmware version (0.0): not above 3.5.
  receiver_.tunnelResult_ = false;
  CRadioDirectNetwork radio;
  bool link = false;
  int port = -1;
  // The refused tunnel makes the set-up fail, yet by then the link flag and port 2 have been
  // handed out and stored in the radio.
  EXPECT_FALSE(radio.SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(link);
  EXPECT_EQ(port, 2);
  EXPECT_EQ(radio.GNSSPort(), 2);
}

TEST_F(RadioSetup, PositionCallbackAnswersOnlyForAValidFix)
{
  geo_llh position{};
  SYSTEMTIME utc{};
  float dop = 0;
  int satellites = 0, fix = -1;
  EXPECT_FALSE(radio_network::PositionCallback(position, utc, dop, satellites, fix, nullptr));
  // 0x1C has bit 0x02 clear, and without that bit the other bits do not count. 0x1E below is the
  // same value with it set, and is then refused only because the link is down.
  receiver_.fix_ = 0x1C; // qualities without a valid position
  EXPECT_FALSE(radio_network::PositionCallback(position, utc, dop, satellites, fix, &receiver_));
  receiver_.fix_ = 0x1E;
  receiver_.connected_ = false;
  EXPECT_FALSE(radio_network::PositionCallback(position, utc, dop, satellites, fix, &receiver_));
  receiver_.connected_ = true;

  struct Case {
    WORD flags;
    int quality;
  };
  // The highest bit present decides: 0x10 gives 4, otherwise 0x08 gives 5, otherwise 0x04 gives 2,
  // and 0x02 alone gives 1.
  for (const Case& c : {Case{0x1E, 4}, Case{0x0E, 5}, Case{0x06, 2}, Case{0x02, 1}}) {
    receiver_.fix_ = c.flags;
    EXPECT_TRUE(radio_network::PositionCallback(position, utc, dop, satellites, fix, &receiver_)) << c.flags;
    EXPECT_EQ(fix, c.quality) << c.flags;
  }
  EXPECT_EQ(satellites, 12);
  EXPECT_FLOAT_EQ(dop, 1.5f);
  EXPECT_DOUBLE_EQ(position.lat, 0.8);
  EXPECT_EQ(utc.wMinute, 30);

  // A receiver without the time does not make the callback fail; utc must still come back with a
  // plausible year.
  receiver_.hasTime_ = false;
  EXPECT_TRUE(radio_network::PositionCallback(position, utc, dop, satellites, fix, &receiver_));
  EXPECT_GE(utc.wYear, 2024);
  // This height lies just below the smallest normal double, about 2.2e-308. The callback refuses
  // such a position although the fix flags are still valid.
  receiver_.position_.height = 2e-308;
  EXPECT_FALSE(radio_network::PositionCallback(position, utc, dop, satellites, fix, &receiver_));
}

// The first post sets the stamp at 100000. A report after 4999 ms or exactly 5000 ms is dropped,
// and one after 5001 ms is posted. Neither the dropped reports nor the connected message at 4999
// ms moves the stamp, or the last post would be suppressed too. The callback returns true in all
// these cases, also when nothing is posted.
TEST_F(RadioSetup, StateMessagesShareOneStampOfFiveSeconds)
{
  using namespace radio_network;
  EXPECT_TRUE(StateCallback(netrtk_NoSocket, &receiver_));        // 0x840D
  ticks_ += 4999;
  EXPECT_TRUE(StateCallback(netrtk_MountPointRefused, &receiver_)); // suppressed
  EXPECT_TRUE(StateCallback(netrtk_Connected, &receiver_));         // always
  ticks_ += 1;
  EXPECT_TRUE(StateCallback(netrtk_NoAnswer, &receiver_));          // still within 5000 ms
  ticks_ += 1;
  EXPECT_TRUE(StateCallback(netrtk_MountPointRefused, &receiver_)); // 0x840F
  EXPECT_TRUE(StateCallback(netrtk_Closed, &receiver_));            // nothing
  EXPECT_EQ(receiver_.Posted(), (std::vector<UINT>{0x840D, 0x840E, 0x840F}));
  EXPECT_TRUE(StateCallback(netrtk_NoSocket, nullptr));
}

// Network clients of several radios report at once; only one of them posts per interval.
TEST_F(RadioSetup, StateStampHoldsUnderConcurrentReports)
{
  // The clock stands still throughout, so the 800 reports of the four threads fall into one
  // interval. Testing and setting the stamp must be one step; otherwise two threads could both
  // find it free and post.
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i)
    clients.emplace_back([this] {
      for (int n = 0; n < 200; ++n)
        radio_network::StateCallback(netrtk_NoAnswer, &receiver_);
    });
  // The threads are joined before the posts are read, so the list is complete when it is compared.
  for (auto& client : clients)
    client.join();
  EXPECT_EQ(receiver_.Posted(), (std::vector<UINT>{0x840D}));
}

TEST_F(RadioSetup, DataCallbackAcceptsWithoutAReceiver)
{
  const unsigned char bytes[] = {0xD3, 0x00, 0x13};
  // Without a receiver the bytes have nowhere to go, but the callback still reports them as
  // accepted.
  EXPECT_TRUE(radio_network::DataCallback(bytes, 3, nullptr));
  EXPECT_TRUE(radio_network::DataCallback(bytes, 3, &receiver_));
}
