// The Alinco and Arwest UHF set-up channels through the receiver: the receiver simulator on
// loopback TCP echoes between its own port and the radio's port ("/dev/ser/b"), behind which a
// radio of the command language answers. The pipes are opened at the radio record's rate, the
// exchanges go through them, and the close returns the radio to data mode and takes both down.
#include "dovrel/radio/AlincoComms.h"
#include "dovrel/radio/ArwestUHFComms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/support/LinkCommandRadio.h"

#include <gtest/gtest.h>

namespace command_pipe_test {

using dovreltest::LinkCommandRadio;

RadioCommandWaits CommandPipeWaits()
{
  // The guard times short. The receiver's stream reader needs no wait before the escape: opening
  // the pipe pair waits for a stream read in progress to end and no other begins while it is open.
  RadioCommandWaits waits;
  waits.EscapeAfter = waits.EscapeRetry = 20;
  waits.EscapeBefore = waits.EscapePipeBefore = 1;
  waits.DataModeGuard = waits.SavePoll = waits.MapWait = waits.CommandWait = 10;
  waits.SearchEnd = 0;
  waits.PipeReply = 1500;
  waits.EscapeReply = 1500;
  waits.EscapePipeReply = 1500;
  waits.MapPipeRead = 300;
  waits.SavePipeRead = 300;
  // The radio peer keeps no guard time: the pauses around the escape are not taken at all.
  waits.Pause = [](DWORD) {};
  return waits;
}

LinkCommandRadio::Options PipeRadio()
{
  LinkCommandRadio::Options options;
  options.values = {{"LINK CHAN", "05"}, {"LINK PWRB", "27"}, {"LINK PROT", "12"}};
  options.map = "1,410.00000,37\r\n5,410.02500,37\r\n";
  return options;
}

class RadioCommandPipe : public radiotest::ReceiverPipeFixture {
protected:
  void SetUp() override { Connect(); }
  // The radio behind the record's receiver port.
  std::string RadioPort(const CGNSSRadio& record)
  {
    const std::string port = CGNSSRadio::ReceiverPortName(record.GNSSPort());
    sim->AttachPortPeer(port, [this](const std::string& bytes) { return radio.Answer(bytes); });
    return port;
  }
  template <class Channel> std::unique_ptr<Channel> Through(CGNSSRadio& record)
  {
    auto channel = std::make_unique<Channel>(nullptr, gps.get(), &record);
    channel->SetWaits(CommandPipeWaits());
    channel->SetProgressSink([this](DWORD baud) { tried.push_back(baud); });
    return channel;
  }

  LinkCommandRadio radio{PipeRadio()};
  std::vector<DWORD> tried;
};

} // namespace command_pipe_test

using namespace command_pipe_test;

TEST_F(RadioCommandPipe, AlincoRadioIsSetThroughThePipesAndReturnedToDataMode)
{
  CRadioAlincoDigital record(L"CMR", 2, 38400);
  const std::string port = RadioPort(record);
  EXPECT_EQ(port, "/dev/ser/c");
  auto channel = Through<CAlincoComms>(record);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  EXPECT_FALSE(channel->Direct());
  EXPECT_EQ(tried, (std::vector<DWORD>{38400}));
  EXPECT_EQ(channel->PortBaudRate(), 38400u);
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/c/rate,38400"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/c/echo,/dev/ser/a"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/a/echo,/dev/ser/c"), 1u);
  int channelNumber = 0, power = 0;
  EXPECT_EQ(channel->GetChannel(channelNumber), 1);
  EXPECT_EQ(channelNumber, 5);
  EXPECT_EQ(channel->GetTxPower(power), 1);
  EXPECT_EQ(power, 27);
  EXPECT_EQ(channel->SetChannel(7), 1);
  EXPECT_EQ(channel->SetUserCode(7), 1);
  EXPECT_EQ(channel->SaveSettings(), 1);
  channel->CommsClose();
  EXPECT_FALSE(gps->PipePairOpen());
  const std::string heard = sim->PeerInput(port);
  EXPECT_EQ(heard, "++++LINK CHAN\r\nLINK PWRB\r\nLINK CHAN 07\r\nLINK UCODE 007\r\nSAVE\r\n++++\r\n");
  EXPECT_FALSE(radio.CommandMode());
  // Commands reach the receiver again.
  EXPECT_TRUE(gps->SendGenericCommand("print,/par/pwr/bat/a", nullptr, 0, 0));
}

TEST_F(RadioCommandPipe, ArwestRadioReadsItsMapThroughThePipes)
{
  CRadioArwestUHF record(L"CMR", 1, 38400);
  const std::string port = RadioPort(record);
  auto channel = Through<CArwestUHFComms>(record);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  EXPECT_EQ(channel->ChannelNumbers(), (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(channel->ChannelValues(), (std::vector<std::int32_t>{37, 37}));
  int index = -1;
  EXPECT_EQ(channel->GetChannel(index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(channel->SetChannel(0), 1);
  EXPECT_EQ(radio.Value("LINK CHAN"), "1");
  channel->KeepAlive();
  channel->CommsClose();
  EXPECT_FALSE(gps->PipePairOpen());
  const std::string heard = sim->PeerInput(port);
  EXPECT_EQ(heard.substr(0, 4), "++++");
  EXPECT_NE(heard.find("LINK MAP\r\n"), std::string::npos);
  EXPECT_TRUE(heard.ends_with("LINK CHAN 1\r\n\r\n\r\nDATAMODE\r\n")) << heard;
}

TEST_F(RadioCommandPipe, ReceiverDownOpensNoPipe)
{
  CRadioArwestUHF record(L"CMR", 1, 38400);
  gps->CloseComms();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps->CommsConnected(); }, gnsstest::kPatience));
  auto channel = Through<CArwestUHFComms>(record);
  EXPECT_EQ(channel->SoftConnect(nullptr), 0);
  EXPECT_TRUE(tried.empty());
  EXPECT_EQ(sim->CountOf("echo"), 0u);
  channel->CommsClose();
}

TEST_F(RadioCommandPipe, SilentRadioIsSearchedForAtEveryOfferedRate)
{
  CRadioAlinco2 record(L"CMR", 4, 38400); // offers 115200 besides its own rate
  sim->AttachPortPeer("/dev/modem/a", [](const std::string&) { return std::string(); });
  auto channel = Through<CAlincoComms>(record);
  // A radio that never answers leaves no answer to wait for: each escape's reply limit can be a
  // few milliseconds.
  auto waits = channel->Waits();
  waits.EscapeReply = 5;
  channel->SetWaits(waits);
  EXPECT_EQ(channel->SoftConnect(nullptr), 0);
  EXPECT_EQ(tried, (std::vector<DWORD>{38400, 115200}));
  // The pipes were reopened for the other rate and stay open until the close.
  EXPECT_EQ(sim->CountOf("set,/par/dev/modem/a/echo,/dev/ser/a"), 2u);
  EXPECT_TRUE(gps->PipePairOpen());
  channel->CommsClose();
  EXPECT_FALSE(gps->PipePairOpen());
  std::string escapes;
  for (int i = 0; i < 2 * CAlincoComms::kEscapeTries; ++i)
    escapes += "++++\r\n";
  EXPECT_EQ(sim->PeerInput("/dev/modem/a"), escapes); // no return to data mode
}
