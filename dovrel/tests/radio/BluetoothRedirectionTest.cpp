// The Bluetooth redirection: a radio on the controller's COM port 8 relays what that port
// receives into the receiver, on a relay thread that a close stops cooperatively.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

namespace {

class BluetoothRedirection : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver receiver_{*file_, radiotest::QuickReceiverWaits()};
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
};

} // namespace

TEST_F(BluetoothRedirection, StandardRadioOnPortEightRelaysTheComPortAt38400)
{
  CRadioArwestUHF radio(L"CMR", 8, 115200);
  radio.SetRelayReadTimeouts(0, 5);
  bool link = true;
  int port = -1;
  ASSERT_TRUE(radio.SetupRTKRover(&receiver_, link, port));
  EXPECT_EQ(port, 1);
  EXPECT_TRUE(link); // left as the caller set it
  EXPECT_TRUE(radio.BTRedirectionOpen());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayListening(); }, 10s));
  EXPECT_EQ(line_.Line().baudRate, 38400u);
  line_.Write(std::string("\xD3\x00\x13" "correction", 13));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayedBytes() == 13; }, 10s));
  EXPECT_EQ(receiver_.Tunnelled(), std::string("\xD3\x00\x13" "correction", 13));
  radio.ShutdownRTKRover(&receiver_);
  // The tunnel into "/dev/ser/b" is renewed on opening and ended on closing.
  EXPECT_EQ(receiver_.Tunnels(), (std::vector<int>{-101, 1, -101}));
  EXPECT_FALSE(radio.BTRedirectionOpen());
  EXPECT_FALSE(radio.RelayListening());
  // Closed twice: nothing more happens.
  radio.CloseBTRedirection();
}

TEST_F(BluetoothRedirection, SecondOpenKeepsTheRunningRelay)
{
  CRadioDigitalUHF2 radio(L"CMR", 8);
  radio.SetRelayReadTimeouts(0, 5);
  radio.OpenBTRedirection(8, &receiver_);
  radio.OpenBTRedirection(8, &receiver_);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayListening(); }, 10s));
  line_.Write("xy");
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayedBytes() == 2; }, 10s));
  // The destructor stops and joins the relay.
}

TEST_F(BluetoothRedirection, UnopenablePortIsReportedAndCloseDoesNothing)
{
  testsupport::ScopedComName missing{8, "/nonexistent/velmora-com8"};
  std::atomic<int> reports{0};
  CRadioInternalSS radio(L"CMR", 8);
  radio.SetPortFailureReport([&] { reports.fetch_add(1); });
  bool link = false;
  int port = 0;
  EXPECT_TRUE(radio.SetupRTKRover(&receiver_, link, port)); // the set-up still succeeds
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return reports.load() == 1; }, 10s));
  radio.CloseBTRedirection();
  EXPECT_EQ(radio.RelayedBytes(), 0u);
}

// A relay whose port would not open has ended: the redirection counts as closed, and the next
// rover set-up, once the port is there, relays again.
TEST_F(BluetoothRedirection, RelayWhosePortWouldNotOpenStartsAgainOnTheNextSetup)
{
  std::atomic<int> reports{0};
  CRadioInternalSS radio(L"CMR", 8);
  radio.SetRelayReadTimeouts(0, 5);
  radio.SetPortFailureReport([&] { reports.fetch_add(1); });
  bool link = false;
  int port = 0;
  {
    testsupport::ScopedComName missing{8, "/nonexistent/velmora-com8"};
    ASSERT_TRUE(radio.SetupRTKRover(&receiver_, link, port));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return reports.load() == 1; }, 10s));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !radio.BTRedirectionOpen(); }, 10s));
  }
  ASSERT_TRUE(radio.SetupRTKRover(&receiver_, link, port));
  EXPECT_TRUE(radio.BTRedirectionOpen());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayListening(); }, 10s));
  line_.Write("rtcm");
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayedBytes() == 4; }, 10s));
  EXPECT_EQ(receiver_.Tunnelled(), "rtcm");
  EXPECT_EQ(reports.load(), 1);
}

TEST_F(BluetoothRedirection, ShutdownOfARadioOnAReceiverPortLeavesNoRelay)
{
  CRadioAlincoExternal radio(L"CMR", 1);
  radio.ShutdownRTKRover(&receiver_);
  EXPECT_FALSE(radio.BTRedirectionOpen());
}

// A copy of a relaying radio has settings only; the original alone stops its relay.
TEST_F(BluetoothRedirection, CopyOfARelayingRadioOwnsNoRelay)
{
  CRadioArwestUHF radio(L"CMR", 8);
  radio.SetRelayReadTimeouts(0, 5);
  radio.OpenBTRedirection(8, &receiver_);
  {
    CRadioArwestUHF copy(radio);
    EXPECT_FALSE(copy.BTRedirectionOpen());
    EXPECT_EQ(copy.GNSSPort(), 8);
  }
  EXPECT_TRUE(radio.BTRedirectionOpen());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayListening(); }, 10s));
  line_.Write("z");
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return radio.RelayedBytes() == 1; }, 10s));
}
