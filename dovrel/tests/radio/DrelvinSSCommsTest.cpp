// The small spread-spectrum radio's set-up link: its numeric read rules as a table, the bytes
// of every command against the radio on a pseudo-terminal ("COM8:" direct, the pauses counted on
// the link's clock seam), the port-rate move, and the radio behind the receiver simulator's pipes.
#include "dovrel/radio/DrelvinSSComms.h"
#include "dovrel/radio/ModemKeys.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/DrelvinRadioPeers.h"
#include "dovrel/tests/support/radio/ModemKeyPipeFixture.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(DrelvinSSReplies, NumericReadRulesTakeTheFirstMatchInTestOrder)
{
  struct Case {
    const modem_keys::Key* key;
    const char* value;
    int index; // -1: the read fails
  };
  const std::vector<Case> cases = {
      {&drelvin_ss::kPower, "0\r\nOK\r\n", 0},
      {&drelvin_ss::kPower, "1\r\nOK\r\n", 1},
      {&drelvin_ss::kPower, "10", 0}, // "0" and "1": "0" is tried first
      {&drelvin_ss::kPower, "01", 0},
      {&drelvin_ss::kPower, "250mW", 0}, // a text holding a "0" counts as "0"
      {&drelvin_ss::kPower, "high", -1},
      {&drelvin_ss::kRtsCts, "1", 1},
      {&drelvin_ss::kBase, "10\r\nOK", 9}, // "10" before "1": channel 10
      {&drelvin_ss::kBase, "1\r\nOK", 0},
      {&drelvin_ss::kBase, "9", 8},
      {&drelvin_ss::kBase, "0", -1},
      {&drelvin_ss::kLinkRate, "4", 4},
      {&drelvin_ss::kLinkRate, "5", -1},
      {&drelvin_ss::kPlusLinkRate, "3", 3},
      {&drelvin_ss::kType, "3", 3},
      {&drelvin_ss::kType, "4", -1},
      {&drelvin_ss::kProtocol, "1", 1},
      {&drelvin_ss::kProtocol, "Plus", -1}, // names are not numbers
      {&drelvin_ss::kCountry, "2", 2},
      {&drelvin_ss::kCountry, "3", -1},
      {&drelvin_ss::kPortRate, "4", 4},
      {&drelvin_ss::kPortRate, "0", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modem_keys::Match(*c.key, c.value), c.index) << c.key->name << " <- " << c.value;
}

TEST(DrelvinSSReplies, RtsCtsReadsAfterTheFirstEqualsAndTheOthersAfterTheLast)
{
  struct Case {
    const char* reply;
    bool afterFirst;
    bool read;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"rcts=1\r\nmode=x\r\nOK", true, true, "1\r\nmode=x\r\nOK"},
      {"rcts=1\r\nmode=x\r\nOK", false, true, "x\r\nOK"},
      {"rcts 1\r\nOK", true, false, ""},
      {"base=1", true, false, ""}, // not the key asked for
  };
  for (const Case& c : cases) {
    char value[modem_keys::kReplySize];
    EXPECT_EQ(modem_keys::PrintValue(c.reply, "rcts", value, c.afterFirst), c.read) << c.reply;
    EXPECT_STREQ(value, c.value) << c.reply;
    testsupport::LeaveFuzzSeed("modemkeyprint", "drelvinss" + std::to_string(&c - cases.data()), c.reply);
  }
  EXPECT_TRUE(drelvin_ss::kRtsCts.afterFirstEquals);
  EXPECT_FALSE(drelvin_ss::kPower.afterFirstEquals);
}

std::vector<DWORD>& DrelvinSSPauses()
{
  static std::vector<DWORD> pauses;
  return pauses;
}
void RecordDrelvinSSPause(DWORD ms) { DrelvinSSPauses().push_back(ms); }

class DrelvinSSLinkTest : public ::testing::Test {
protected:
  std::unique_ptr<CDrelvinSSComms> Link(CGNSSRadio& radio, DWORD readTotal = 150)
  {
    auto link = std::make_unique<CDrelvinSSComms>(CString(L"COM8:"), &radio, nullptr);
    RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits(readTotal);
    waits.Pause = &RecordDrelvinSSPause;
    link->SetWaits(waits);
    DrelvinSSPauses().clear();
    return link;
  }
  static std::vector<std::string> From(const std::vector<std::string>& heard, std::size_t from)
  {
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioDrelvinSS radio_{L"CMR", 8, 38400};
};

} // namespace

TEST_F(DrelvinSSLinkTest, EveryCommandGoesOutAsTheRadioExpectsIt)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio("10"));
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // Command mode is the whole probe: no identity query follows.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"++++\n"}));
  EXPECT_EQ(DrelvinSSPauses(), (std::vector<DWORD>{100}));
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);

  struct Case {
    const char* name;
    std::function<int(CDrelvinSSComms&)> run;
    std::string sent;
    std::vector<DWORD> pauses;
  };
  auto reads = [](int (CDrelvinSSComms::*get)(int&), int expected) {
    return [get, expected](CDrelvinSSComms& l) {
      int index = -1;
      return (l.*get)(index) && index == expected ? 1 : 0;
    };
  };
  const std::vector<Case> cases = {
      {"link rate", [](CDrelvinSSComms& l) { return l.SetLinkRate(3); }, "%%set,modem/fh/rlink,3\n", {100, 100}},
      {"channel 1", [](CDrelvinSSComms& l) { return l.SetChannel(0); }, "%%set,modem/fh/base,1\n", {100, 100}},
      {"country", [](CDrelvinSSComms& l) { return l.SetCountry(2); }, "%%set,modem/fh/loc,2\n", {100, 100}},
      {"channel read", reads(&CDrelvinSSComms::GetChannel, 9), "%%print,modem/fh/base\n", {100, 100}},
      {"protocol read", reads(&CDrelvinSSComms::GetProtocol, 1), "%%print,modem/fh/prot\n", {100, 100}},
      {"power read", reads(&CDrelvinSSComms::GetPower, 1), "%%print,modem/fh/power\n", {100, 100}},
      {"port rate read", reads(&CDrelvinSSComms::GetPortRate, 2), "%%print,modem/fh/brport\n", {100, 100}},
      {"reset", [](CDrelvinSSComms& l) { return l.Reset(); }, "reset\n", {100}},
  };
  for (const Case& c : cases) {
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    DrelvinSSPauses().clear();
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(From(dovreltest::ModemLines(peer.Heard()), before), std::vector<std::string>{c.sent}) << c.name;
    EXPECT_EQ(DrelvinSSPauses(), c.pauses) << c.name;
  }
  // The wake-up reads before a write sequence: three prints of "power", the modem's pause after
  // each.
  const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
  DrelvinSSPauses().clear();
  link->WakeBeforeWrites();
  EXPECT_EQ(From(dovreltest::ModemLines(peer.Heard()), before),
            std::vector<std::string>(3, "%%print,modem/fh/power\n"));
  EXPECT_EQ(DrelvinSSPauses(), (std::vector<DWORD>{100, 100, 100, 100, 100, 100, 100, 100, 100}));
  link->CommsClose();
  EXPECT_EQ(peer.Heard().back(), "\nato\n");
  const std::size_t heard = peer.Heard().size();
  link->CommsClose();
  EXPECT_EQ(peer.Heard().size(), heard); // a second close sends nothing
}

TEST_F(DrelvinSSLinkTest, ALinkGoneWithoutItsCloseFreesThePort)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio());
  {
    auto link = Link(radio_);
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
  }
  // The port opens exclusively: a second link finds it free.
  const std::size_t heard = peer.Heard().size();
  auto again = Link(radio_);
  EXPECT_EQ(again->SoftConnect(nullptr), 1);
  // The first link left without a word: no "\nato\n" came between the two escapes.
  EXPECT_EQ(peer.Heard().size(), heard + 1);
  again->CommsClose();
}

TEST_F(DrelvinSSLinkTest, AReadThatMatchesNoRuleFailsAndLeavesTheValue)
{
  auto replies = dovreltest::DrelvinSSRadio();
  replies["%%print,modem/fh/type"] = dovreltest::PrintReply("type", "Rover");
  replies["%%print,modem/fh/loc"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  int index = 7;
  EXPECT_EQ(link->GetRadioMode(index), 0);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(link->GetCountry(index), 0);
  EXPECT_EQ(index, 7);
  link->CommsClose();
}

TEST_F(DrelvinSSLinkTest, PortRateMovesOnlyToARateWithACode)
{
  // The radio answers at 115200, its type's only listed rate; the search starts at the record's
  // rate, which is also the target.
  struct Case {
    DWORD record;
    int result;
    std::vector<std::string> sent; // after the search
  };
  const std::vector<Case> cases = {
      {115200, 1, {}},                             // already there: nothing sent
      {9600, 1, {"%%set,modem/fh/brport,4\n"}},    // the radio then runs at 9600
      {57600, 1, {"%%set,modem/fh/brport,1\n"}},
      {4800, 0, {}},                               // no code: fails unsent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    CRadioDrelvinSS radio(L"CMR", 8, c.record);
    ASSERT_EQ(radio.GNSSBaudRate(), c.record);
    dovreltest::ModemKeyPtyPeer peer(line_, 115200, dovreltest::DrelvinSSRadio());
    auto link = Link(radio, 120); // the record's rate is silent unless it is the radio's
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    EXPECT_EQ(link->CurrentBaudRate(), 115200u);
    EXPECT_EQ(link->TargetBaudRate(), c.record);
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    EXPECT_EQ(link->SetBaudRate(), c.result);
    EXPECT_EQ(From(dovreltest::ModemLines(peer.Heard()), before), c.sent);
    link->CommsClose();
  }
}

namespace {

// The radio types sit on the receiver's modem port.
class DrelvinSSThroughPipes : public dovreltest::RadioBehindReceiver {
protected:
  dovreltest::SlPipePeer AttachToModemPort(dovreltest::SlReplies replies)
  {
    dovreltest::SlPipePeer peer(std::move(replies));
    sim->AttachPortPeer("/dev/modem/a", peer);
    return peer;
  }
};

RadioSetupLinkWaits DrelvinSSPipeWaits()
{
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = 1000;
  return waits;
}

} // namespace

TEST_F(DrelvinSSThroughPipes, RadioIsFoundReadAndLeftAndItsTargetIsTheRecordsRate)
{
  auto peer = AttachToModemPort(dovreltest::DrelvinSSRadio("10"));
  CRadioDrelvinSS radio(L"CMR", 4, 57600);
  ASSERT_EQ(radio.GNSSPort(), 4);
  CDrelvinSSComms link(nullptr, gps.get(), &radio);
  link.SetWaits(DrelvinSSPipeWaits());
  EXPECT_EQ(link.TargetBaudRate(), 38400u);
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_EQ(link.TargetBaudRate(), 57600u); // read when the search started
  int channel = -1;
  EXPECT_EQ(link.GetChannel(channel), 1);
  EXPECT_EQ(channel, 9);
  EXPECT_EQ(link.SetRadioMode(2), 1);
  EXPECT_EQ(link.SetBaudRate(), 1); // the radio runs at the target already: nothing sent
  link.CommsClose();
  std::string all;
  for (const std::string& piece : peer.Heard())
    all += piece;
  EXPECT_EQ(all, "++++\n%%print,modem/fh/base\n%%set,modem/fh/type,2\n\nato\n");
  EXPECT_FALSE(gps->PipePairOpen());
}
