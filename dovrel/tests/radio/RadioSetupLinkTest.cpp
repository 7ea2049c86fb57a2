// The radio set-up link against a radio peer on a pseudo-terminal that answers only at its own
// rate: the baud search, the exchanges, command mode and the close; and pass-through mode on a
// receiver whose own link is down.
#include "dovrel/radio/RadioSetupLink.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "dovrel/tests/support/RadioPeer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A dialect with a command mode ("SL+++" / "SL++O") whose probe asks for the version.
class ProbeLink : public CRadioSetupLink {
public:
  using CRadioSetupLink::CRadioSetupLink;
  using CRadioSetupLink::QueryParam;
  using CRadioSetupLink::SendCommandModeText;
  using CRadioSetupLink::SetParam;

protected:
  // The probe ignores the result of SendCommandModeText and judges the radio by the version
  // exchange alone: it gives 1 when that exchange succeeds and the reply holds "3AS". The && keeps
  // strstr off a buffer that a failed query never filled.
  int Probe() override
  {
    SendCommandModeText("SL+++");
    char reply[kBufferSize] = {};
    return QueryParam("SL!V?", reply) && std::strstr(reply, "3AS") ? 1 : 0;
  }
  // CommsClose ends in this command on a connected link, which is why SecondCloseSendsNothing
  // looks for "SL++O" as the last thing heard.
  void LeaveCommandMode() override { SendCommandModeText("SL++O"); }
};

// With the per-byte share at zero, the time a silent read takes does not depend on the buffer's
// length: it is readTotal. Tests that expect silence pass a small total, the others keep 2000 so
// that a slow machine does not cut a reply.
RadioSetupLinkWaits QuickWaits(DWORD readTotal = 2000)
{
  RadioSetupLinkWaits waits;
  waits.Pause = [](DWORD) {};
  // A reply ends 5 ms after its last byte; silence ends at the total.
  waits.ReadInterval = 5;
  waits.ReadPerByte = 0;
  waits.ReadPerCall = readTotal;
  return waits;
}

// "SL@X=" is answered, but without "OK", so a refused set can be told from an unanswered one.
// "SL**>" holds its "OK" in the middle of the text, which shows that the link searches the reply
// and does not compare it whole.
const std::map<std::string, std::string> kSatel = {
    {"SL+++", "OK\r\n"}, {"SL++O", "OK\r\n"}, {"SL!V?", "Satel 3AS v1.2\r\n"}, {"SL@R=", "OK\r\n"},
    {"SL**>", "Settings OK saved\r\n"}, {"SL@X=", "ERROR\r\n"}};

class RadioSetupLinkTest : public ::testing::Test {
protected:
  // The null third argument makes the link a direct one on COM8. The progress sink writes to the
  // fixture's tried_, so the link must not report progress after the fixture is gone.
  std::unique_ptr<ProbeLink> DirectLink(CGNSSRadio& radio, DWORD readTotal = 2000)
  {
    auto link = std::make_unique<ProbeLink>(CString(L"COM8:"), &radio, nullptr);
    link->SetWaits(QuickWaits(readTotal));
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    return link;
  }

  testsupport::PtyLine line_;
  // Declared after line_, because members are built in order of declaration and this one needs the
  // slave path of a line that already exists.
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  std::vector<DWORD> tried_;
};

} // namespace

TEST_F(RadioSetupLinkTest, RadioAnsweringAtItsOwnRateIsFoundAtOnce)
{
  dovreltest::RadioPeer peer(line_, 9600, kSatel);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  auto link = DirectLink(radio);
  EXPECT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_TRUE(link->Connected());
  EXPECT_EQ(link->CurrentBaudRate(), 9600u);
  EXPECT_EQ(tried_, (std::vector<DWORD>{9600}));
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"SL+++", "SL!V?"}));
}

// The radio's configured 9600 comes first and is left out of the ascending pass that follows. The
// search ends at 38400, the rate that answers, so no higher rate is reported.
TEST_F(RadioSetupLinkTest, SearchTriesTheOtherRatesAscendingAfterTheInitialOne)
{
  dovreltest::RadioPeer peer(line_, 38400, kSatel);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  // The five rates before the right one run into silence, so the read total is cut to 60 ms to
  // keep the search short.
  auto link = DirectLink(radio, 60);
  EXPECT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);
  EXPECT_EQ(tried_, (std::vector<DWORD>{9600, 1200, 2400, 4800, 19200, 38400}));
  EXPECT_GT(peer.Noise(), 0u); // what was sent at the other rates was noise to the radio
}

TEST_F(RadioSetupLinkTest, SilentRadioOnItsOnlyRateFails)
{
  testsupport::SilentDevice silent(line_);
  CRadioTarvelloSerial radio(L"CMR", 8, 115200); // lists 115200 alone
  auto link = DirectLink(radio, 20);
  EXPECT_EQ(link->SoftConnect(nullptr), 0);
  EXPECT_FALSE(link->Connected());
  EXPECT_EQ(tried_, (std::vector<DWORD>{115200}));
  link->CommsClose();
}

TEST_F(RadioSetupLinkTest, MissingPortFailsAtOnce)
{
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  ProbeLink link(CString(L"COM77:"), &radio, nullptr);
  // COM77 is mapped to a path that does not exist, so opening the port fails before a probe could
  // be sent.
  testsupport::ScopedComName missing{77, "/nonexistent/velmora-com77"};
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
}

TEST_F(RadioSetupLinkTest, LongReplyIsCutAt99BytesAndTerminated)
{
  auto replies = kSatel;
  // 3 + 117 makes 120 bytes, of which the last 21 must be dropped. "3AS" stands at the front so
  // that the cut reply still passes the probe during SoftConnect.
  replies["SL!V?"] = "3AS" + std::string(117, 'x');
  dovreltest::RadioPeer peer(line_, 9600, replies);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  auto link = DirectLink(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // The pseudo-terminal may hand the 120-byte reply over in pieces, further apart than the
  // quick 5 ms gap on a loaded machine: the gap that ends this reply is wider.
  RadioSetupLinkWaits waits = QuickWaits();
  waits.ReadInterval = 100;
  link->SetWaits(waits);
  char reply[CRadioSetupLink::kBufferSize];
  // The buffer is filled without a terminator, so a length of 99 shows that the link itself wrote
  // the zero after the last byte.
  std::memset(reply, '#', sizeof(reply));
  ASSERT_EQ(link->QueryParam("SL!V?", reply), 1);
  EXPECT_EQ(std::strlen(reply), 99u);
  EXPECT_EQ(std::strlen(link->Reply()), 99u);
  testsupport::LeaveFuzzSeed("radiosetupreply", "long", reply);
}

TEST_F(RadioSetupLinkTest, SetSucceedsOnlyWhenTheReplyHoldsOK)
{
  dovreltest::RadioPeer peer(line_, 9600, kSatel);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  auto link = DirectLink(radio, 200);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->SetParam("SL@R=", "438.125"), 1);
  EXPECT_STREQ(link->Command(), "SL@R=438.125");
  EXPECT_EQ(link->SetParam("SL@X=", "1"), 0);
  EXPECT_EQ(link->SaveSettings(), 1); // "OK" inside a longer text
  // The failed query below must leave the caller's buffer as it was, hence a text that can be
  // recognised afterwards.
  char reply[CRadioSetupLink::kBufferSize] = "kept";
  EXPECT_EQ(link->QueryParam("SL?unknown", reply), 0);
  EXPECT_STREQ(reply, "kept");
  // The seeds are named by their lengths, 19, 7 and 16, which differ, so none takes another's
  // name.
  for (const char* seed : {"Settings OK saved\r\n", "ERROR\r\n", "Satel 3AS v1.2\r\n"})
    testsupport::LeaveFuzzSeed("radiosetupreply", std::to_string(std::strlen(seed)), seed);
}

TEST_F(RadioSetupLinkTest, CommandModeIsEnteredAtTheFifthTryAndNotAfter)
{
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  auto link = DirectLink(radio, 100);
  {
    // This peer lives in its own scope, so it has left the line before the peers of the loop start
    // to read it.
    dovreltest::RadioPeer awake(line_, 9600, kSatel);
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
  }
  // A peer that ignores 4 commands answers the fifth and the call succeeds. One that ignores 5
  // makes it fail, and the count of 5 heard in both cases shows that there is no sixth try.
  for (auto [ignored, result] : {std::pair{4, 1}, std::pair{5, 0}}) {
    dovreltest::RadioPeer waking(line_, 9600, kSatel, ignored);
    EXPECT_EQ(link->SendCommandModeText("SL+++"), result) << ignored;
    EXPECT_EQ(waking.Heard().size(), 5u) << ignored;
  }
}

TEST_F(RadioSetupLinkTest, SecondCloseSendsNothing)
{
  dovreltest::RadioPeer peer(line_, 9600, kSatel);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  auto link = DirectLink(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  link->CommsClose();
  EXPECT_FALSE(link->Connected());
  const auto heard = peer.Heard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "SL++O");
  link->CommsClose();
  EXPECT_EQ(peer.Heard().size(), heard.size());
}

TEST_F(RadioSetupLinkTest, PassThroughWithTheReceiverDownOpensNoPipe)
{
  auto file = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver receiver(*file);
  receiver.connected_ = false;
  CRadioSatel3AS radio(L"CMR", 1, 9600);
  ProbeLink link(nullptr, &receiver, &radio);
  link.SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
  // No rate was reported, so the connect gave up on the receiver's missing link before the baud
  // search began.
  EXPECT_TRUE(tried_.empty());
  EXPECT_FALSE(link.Direct());
  link.CommsClose();
}
