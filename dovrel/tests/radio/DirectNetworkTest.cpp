// The direct network radio against a caster peer on loopback TCP: an NTRIP login when both the
// user name and the password are set, a plain TCP stream otherwise, the corrections reaching
// the receiver's tunnel, and the shutdown closing connection and tunnel.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "dovrel/tests/support/CasterPeer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dovreltest::CasterPeer;

namespace {

const std::string kCorrections("\xD3\x00\x04\x3E\xD0\x00\x01\x02", 8);

class DirectNetwork : public ::testing::Test {
protected:
  void SetUp() override { radio_network::ResetStateStamp(); }

  std::unique_ptr<CRadioDirectNetwork> Radio(std::uint16_t port, const wchar_t* user, const wchar_t* password)
  {
    auto radio = std::make_unique<CRadioDirectNetwork>(L"RTCM30", 1, 115200);
    IPModemSettings settings;
    settings.ServerName = L"127.0.0.1";
    settings.ServerPort = port;
    settings.NTRIPUsername = user;
    settings.NTRIPPassword = password;
    settings.NTRIPLogin = !settings.NTRIPUsername.IsEmpty() && !settings.NTRIPPassword.IsEmpty();
    settings.CurrentMountPoint = L"RTCM3";
    radio->SetIPModemData(settings);
    CommsWaits waits;
    waits.AnswerPause = 20;
    waits.NetworkRetryPause = 20;
    waits.RequestRetryPause = 20;
    waits.ReceiveTimeout = 20;
    radio->SetWaits(waits);
    return radio;
  }

  std::unique_ptr<CXMLMachineFile> file_ = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver receiver_{*file_, radiotest::QuickReceiverWaits()};
};

} // namespace

TEST_F(DirectNetwork, LoginOpensAnNTRIPStreamIntoTheTunnel)
{
  CasterPeer caster(CasterPeer::Mode::NTRIP, "RTCM3", kCorrections);
  auto radio = Radio(caster.Port(), L"user", L"secret");
  bool link = false;
  int port = -1;
  ASSERT_TRUE(radio->SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(link);
  EXPECT_EQ(port, 2); // no firmware version above 3.5 reported
  EXPECT_EQ(receiver_.Tunnels(), (std::vector<int>{2}));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return receiver_.Tunnelled().find(kCorrections) != std::string::npos; }, 10s));
  const auto requests = caster.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET /RTCM3 HTTP/1.0\r\n", 0), 0u);
  EXPECT_NE(requests[0].find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        const auto posted = receiver_.Posted();
        return std::find(posted.begin(), posted.end(), 0x840Eu) != posted.end();
      },
      10s));
  radio->ShutdownRTKRover(&receiver_);
  EXPECT_EQ(receiver_.Tunnels(), (std::vector<int>{2, -102}));
}

TEST_F(DirectNetwork, UserWithoutPasswordOpensAPlainTCPStream)
{
  CasterPeer server(CasterPeer::Mode::PlainTCP, "", kCorrections);
  auto radio = Radio(server.Port(), L"user", L"");
  bool link = false;
  int port = -1;
  ASSERT_TRUE(radio->SetupRTKRover(&receiver_, link, port));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return receiver_.Tunnelled().find(kCorrections) != std::string::npos; }, 10s));
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(receiver_.RTKResets(), 0) << "a plain TCP stream leaves the RTK engine alone";
  radio->ShutdownRTKRover(&receiver_);
}

// Each NTRIP source the rover is switched to starts with a reset RTK engine, so no solution of
// the previous base lingers into the new one.
TEST_F(DirectNetwork, EverySwitchOfCasterResetsTheRTKEngine)
{
  CasterPeer first(CasterPeer::Mode::NTRIP, "RTCM3", kCorrections);
  CasterPeer second(CasterPeer::Mode::NTRIP, "RTCM3", kCorrections);
  int resets = 0;
  for (CasterPeer* caster : {&first, &second}) {
    auto radio = Radio(caster->Port(), L"user", L"secret");
    bool link = false;
    int port = -1;
    const std::size_t heard = caster->Requests().size();
    ASSERT_TRUE(radio->SetupRTKRover(&receiver_, link, port));
    EXPECT_EQ(receiver_.RTKResets(), ++resets);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return caster->Requests().size() > heard; }, 10s))
        << "the new caster was not asked";
    radio->ShutdownRTKRover(&receiver_);
  }
}

TEST_F(DirectNetwork, RefusedTunnelClosesTheConnectionAndFails)
{
  CasterPeer caster(CasterPeer::Mode::NTRIP, "RTCM3", kCorrections);
  receiver_.tunnelResult_ = false;
  auto radio = Radio(caster.Port(), L"user", L"secret");
  bool link = false;
  int port = -1;
  EXPECT_FALSE(radio->SetupRTKRover(&receiver_, link, port));
  EXPECT_FALSE(radio->IsConnected());
}
