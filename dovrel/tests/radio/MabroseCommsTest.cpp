// The dual correction radio's set-up link: the print-reply and channel-list readers as tables,
// the bytes of every exchange against the radio on a pseudo-terminal ("COM8:" direct, the pauses
// counted on the link's clock seam), the port-rate move, and the radio behind the receiver
// simulator's pipes.
#include "dovrel/radio/MabroseComms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/MabroseRadioPeer.h"
#include "dovrel/tests/support/radio/ModemKeyPipeFixture.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

// PrintValue gives false and leaves the caller's value alone unless the named key, an "=", a
// number and then "OK" are all there. Blanks before the number are skipped and text after it is
// ignored, so "mprot=12 PDL" reads 12.
TEST(MabroseReplies, PrintValueIsTheIntegerBetweenTheFirstEqualsAndOK)
{
  struct Case {
    const char* reply;
    const char* name;
    bool read;
    int value;
  };
  const std::vector<Case> cases = {
      {"swmodemfreqimg=1\r\nOK\r\n", "swmodemfreqimg", true, 1},
      {"base=10\r\nOK\r\n", "base", true, 10},
      {"chrx=63\r\nOK", "chrx", true, 63},
      {"type= 2\r\nOK", "type", true, 2}, // blanks before the number
      {"fec=-1\r\nOK", "fec", true, -1},
      {"mprot=12 PDL\r\nOK", "mprot", true, 12},         // the number at the start of the text
      {"base=123456789\r\nOK", "base", true, 123456789}, // nine characters: the whole field
      {"base=1234567890\r\nOK", "base", false, 0},       // ten: over the field
      {"base=99999999999999\r\nOK", "base", false, 0},
      {"OK base=4\r\n", "base", false, 0}, // "OK" before "="
      {"base=4\r\n", "base", false, 0},    // no "OK"
      {"base 4\r\nOK", "base", false, 0},  // no "="
      {"rlink=4\r\nOK", "base", false, 0}, // not the key asked for
      {"base=\r\nOK", "base", false, 0},   // no number
      {"base=OK", "base", false, 0},
      {"base=x4\r\nOK", "base", false, 0},
      {"base=2=3\r\nOK", "base", true, 2}, // the first "=" starts the value
      {"", "base", false, 0},
  };
  for (const Case& c : cases) {
    // No row reads -77, so finding it again after a failed call proves that the value was not
    // written.
    int value = -77;
    EXPECT_EQ(mabrose::PrintValue(c.reply, c.name, value), c.read) << c.reply;
    EXPECT_EQ(value, c.read ? c.value : -77) << c.reply;
    // The index comes from the address of c within the vector, which works because c is a
    // reference; a copy would give a meaningless difference. Each reply is also left as a fuzz
    // seed under that index.
    testsupport::LeaveFuzzSeed("mabrosereply", "print" + std::to_string(&c - cases.data()), c.reply);
  }
}

TEST(MabroseReplies, ChannelLinesFillOnlyTheChannelsOfTheTable)
{
  struct Case {
    const char* name;
    std::string reply;
    int stored;
    std::vector<mabrose::Channel> expected; // the entries named, checked by number
    std::vector<int> untouched;             // entries that keep the marker they held
  };
  // A line holds number, frequency, spacing and transmit, each ended by a comma. In
  // "7,451000000,3" the final 3 has no comma, so spacing and transmit both repeat 451000000. In
  // the first case 70 % 64 is 6: channel 70 must be skipped, not wrapped onto entry 6. A frequency
  // too large for an int is held at INT_MAX.
  const std::vector<Case> cases = {
      {"every line to its entry",
       dovreltest::MabroseChannelList(),
       4,
       {{0, 450000000, 0, 1}, {3, 450125000, 1, 0}, {5, 0, 1, 0}, {12, 460500000, 4, 1}},
       {70 % 64, 1, 63}},
      {"above 63 and negative skipped",
       "64,450000000,1,0,\r\n-1,450000000,1,0,\r\n63,455000000,2,0,\r\nOK\r\n",
       1,
       {{63, 455000000, 2, 0}},
       {0, 1}},
      {"a value without a comma repeats the one before",
       "7,451000000,3\r\nOK\r\n",
       1,
       {{7, 451000000, 451000000, 451000000}},
       {}},
      {"no comma: nothing", "OK\r\n", 0, {}, {0}},
      {"the first line is read even with OK in it",
       "2,452000000,1,0,OK\r\n4,0,0,0,\r\nOK\r\n",
       2,
       {{2, 452000000, 1, 0}, {4, 0, 0, 0}},
       {}},
      {"reading stops at the next OK",
       "1,450000000,1,0,\r\nOK\r\n9,450000000,1,0,\r\n",
       1,
       {{1, 450000000, 1, 0}},
       {9}},
      {"line ends of either kind",
       "\r\n\n8,453000000,0,1,\r\r10,454000000,1,0,\nOK",
       2,
       {{8, 453000000, 0, 1}, {10, 454000000, 1, 0}},
       {}},
      {"numbers past 32 bits held", "6,99999999999,1,0,\r\nOK", 1, {{6, INT_MAX, 1, 0}}, {}},
      {"not numbers read 0", "11,abc,,1,\r\nOK", 1, {{11, 0, 0, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries start with numbers from 100 up, which no channel of the table can have, so an entry
    // that was not written is recognised by its number.
    mabrose::Channel table[mabrose::kChannelCount];
    for (int i = 0; i < mabrose::kChannelCount; ++i)
      table[i] = {100 + i, 1, 2, 3};
    EXPECT_EQ(mabrose::ReadChannelLines(c.reply.data(), c.reply.size(), table), c.stored);
    for (const mabrose::Channel& e : c.expected) {
      const mabrose::Channel& got = table[e.number];
      EXPECT_EQ(got.number, e.number);
      EXPECT_EQ(got.frequency, e.frequency) << e.number;
      EXPECT_EQ(got.spacing, e.spacing) << e.number;
      EXPECT_EQ(got.transmit, e.transmit) << e.number;
    }
    for (int n : c.untouched)
      EXPECT_EQ(table[n].number, 100 + n) << n;
    testsupport::LeaveFuzzSeed("mabrosechannellist", "list" + std::to_string(&c - cases.data()), c.reply);
  }
}

TEST(MabroseReplies, EntryTextNamesChannelFrequencyDirectionAndSpacing)
{
  struct Case {
    mabrose::Channel channel;
    const char* text;
  };
  // Frequencies are held in Hz and shown in MHz with three decimals, so 460506250 reads 460.506.
  // The spacing codes 0 to 4 stand for 25.0, 12.5, 20.0, 10.0 and 6.25 kHz; 5 and -1 lie outside
  // and show as "-.-" rather than failing.
  const std::vector<Case> cases = {
      {{3, 450125000, 1, 0}, "3-450.125MHz-RX 12.5kHz"},
      {{0, 450000000, 0, 1}, "0-450.000MHz-TX 25.0kHz"},
      {{12, 460506250, 4, 1}, "12-460.506MHz-TX 6.25kHz"},
      {{63, 438000000, 2, 0}, "63-438.000MHz-RX 20.0kHz"},
      {{1, 438000000, 3, 0}, "1-438.000MHz-RX 10.0kHz"},
      {{1, 438000000, 5, 0}, "1-438.000MHz-RX -.-kHz"},
      {{1, 438000000, -1, 0}, "1-438.000MHz-RX -.-kHz"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mabrose::EntryText(c.channel), c.text);
}

// The pauses the Mabrose links take, in order (the links' clock seam).
std::vector<DWORD>& MabrosePauseLog()
{
  // The log is shared by the link tests and outlives each of them, so it has to be cleared
  // wherever counting starts, as Link does.
  static std::vector<DWORD> pauses;
  return pauses;
}
void RecordMabrosePause(DWORD ms)
{
  // The pause is noted and not slept, so the tests check the waits without spending the time.
  MabrosePauseLog().push_back(ms);
}

std::vector<std::string> MabroseLinesAfter(dovreltest::ModemKeyPtyPeer& peer, std::size_t from)
{
  const auto lines = dovreltest::ModemLines(peer.Heard());
  // A start beyond the end is clamped to the end and gives an empty list instead of an iterator
  // outside the vector.
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

class MabroseLinkTest : public ::testing::Test {
protected:
  // The link goes on using the record it is given, so the record must outlive it. The waits are
  // installed before the link is returned, so the first exchange already uses the short times and
  // the recorded pause.
  std::unique_ptr<CMabroseComms> Link(CGNSSRadio& radio, DWORD readTotal = 150)
  {
    auto link = std::make_unique<CMabroseComms>(CString(L"COM8:"), &radio, nullptr);
    RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits(readTotal);
    waits.Pause = &RecordMabrosePause;
    link->SetWaits(waits);
    MabrosePauseLog().clear();
    return link;
  }

  testsupport::PtyLine line_;
  // com8_ maps the name COM8 to the path of line_, so line_ has to be declared, and thus built,
  // before it.
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioMabrose radio_{L"CMR", 8, 38400};
};

} // namespace

TEST_F(MabroseLinkTest, EveryExchangeGoesOutWholeAsTheRadioExpectsIt)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::MabroseRadio(1));
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(peer.Heard(), std::vector<std::string>{"++++\n"});
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);
  EXPECT_EQ(link->TargetBaudRate(), 38400u);

  struct Case {
    const char* name;
    std::function<int(CMabroseComms&)> run;
    int result;
    std::vector<std::string> sent;
  };
  // Turns a getter into a case that returns 1 when the call succeeds and the value is the one
  // expected. The start value of -1 keeps an unwritten value from matching.
  auto reads = [](int (CMabroseComms::*get)(int&), int expected) {
    return [get, expected](CMabroseComms& l) {
      int value = -1;
      return (l.*get)(value) && value == expected ? 1 : 0;
    };
  };
  // SetHopChannel takes an index from 0 and sends the channel number, index 0 as 1, while
  // GetHopChannel gives the number itself. SelectAntenna counts from 0 as well: 0 sends ANT1 and 1
  // sends ANT2, each between "###i" and "###o", and 2 is refused unsent.
  const std::vector<Case> cases = {
      {"UHF modem on",
       [](CMabroseComms& l) { return l.SetActiveModem(1); },
       1,
       {"%%set,modem/dev/swmodemfreqimg,1\r\n"}},
      {"active modem read",
       reads(&CMabroseComms::GetActiveModem, 1),
       1,
       {"%%print,modem/dev/swmodemfreqimg\r\n"}},
      {"hopping channel read", reads(&CMabroseComms::GetHopChannel, 10), 1, {"%%print,modem/fh/base\r\n"}},
      {"hopping channel 1 from index 0",
       [](CMabroseComms& l) { return l.SetHopChannel(0); },
       1,
       {"%%set,modem/fh/base,1\r\n"}},
      {"FH915 Plus link rate",
       [](CMabroseComms& l) { return l.SetPlusLinkRate(4); },
       1,
       {"%%set,modem/fh/extrlink,4\r\n"}},
      {"UHF protocol",
       [](CMabroseComms& l) { return l.SetUhfProtocol(18); },
       1,
       {"%%set,modem/uhf/mprot,18\r\n"}},
      {"spacing", [](CMabroseComms& l) { return l.SetSpacing(4); }, 1, {"%%set,modem/uhf/spacing,4\r\n"}},
      {"modulation read", reads(&CMabroseComms::GetModulation, 1), 1, {"%%print,modem/uhf/type\r\n"}},
      {"set-only key has no read",
       [](CMabroseComms& l) {
         int value = 0;
         return l.QueryParam(mabrose::kSpacing, value);
       },
       0,
       {}},
      {"antenna 2", [](CMabroseComms& l) { return l.SelectAntenna(1); }, 1, {"###i\n", "ANT2\n", "###o\n"}},
      {"antenna 1", [](CMabroseComms& l) { return l.SelectAntenna(0); }, 1, {"###i\n", "ANT1\n", "###o\n"}},
      {"no third antenna", [](CMabroseComms& l) { return l.SelectAntenna(2); }, 0, {}},
  };
  for (const Case& c : cases) {
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    // Cleared per case so that the pauses can be matched with the lines sent: antenna 2 sends
    // three lines and must log 100 three times, and a case that sends nothing must log none.
    MabrosePauseLog().clear();
    EXPECT_EQ(c.run(*link), c.result) << c.name;
    EXPECT_EQ(MabroseLinesAfter(peer, before), c.sent) << c.name;
    // Direct: the link's pause after each write, before the one read.
    EXPECT_EQ(MabrosePauseLog(), std::vector<DWORD>(c.sent.size(), 100)) << c.name;
  }
  // The modulation read was the last set or print that went out; the refused read of the spacing
  // key and the antenna lines after it do not replace it.
  EXPECT_STREQ(link->LastCommand(), "%%print,modem/uhf/type\r\n");

  // The close leaves command mode, then selects the antenna; a second close sends nothing.
  const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
  link->CommsClose(1);
  EXPECT_EQ(MabroseLinesAfter(peer, before),
            (std::vector<std::string>{"\nato\n", "###i\n", "ANT2\n", "###o\n"}));
  const std::size_t heard = peer.Heard().size();
  link->CommsClose(0);
  link->CommsClose();
  EXPECT_EQ(peer.Heard().size(), heard);
}

TEST_F(MabroseLinkTest, ReadsFailOnARadioThatRefusesOrIsClosed)
{
  auto replies = dovreltest::MabroseRadio(1);
  // Keys match the start of a command, so this one entry refuses SetFec's "%%set,modem/uhf/fec,1"
  // too.
  replies["%%set,modem/"] = "ERROR\r\n";
  replies["%%print,modem/uhf/fec"] = dovreltest::PrintReply("fec", "1"); // answered
  replies["%%print,modem/uhf/scr"] = "scr=1\r\n";                        // no "OK"
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  auto link = Link(radio_);
  int value = -1;
  // Before the connection nothing goes out.
  EXPECT_EQ(link->GetFec(value), 0);
  EXPECT_EQ(link->SetFec(1), 0);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->SetFec(1), 0);
  EXPECT_STREQ(link->KeyReply(), "ERROR\r\n");
  EXPECT_EQ(link->GetScrambler(value), 0);
  // A failed read leaves the caller's variable as it was, and the link is still usable for the
  // next read.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(link->GetFec(value), 1);
  EXPECT_EQ(value, 1);
  link->CommsClose();
  EXPECT_EQ(link->GetFec(value), 0);
  // Plain close: no antenna.
  const auto lines = dovreltest::ModemLines(peer.Heard());
  EXPECT_EQ(lines.back(), "\nato\n");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "###i\n"), 0);
}

TEST_F(MabroseLinkTest, ChannelListFillsTheTableAndKeepsItWhenTheReplyFails)
{
  auto replies = dovreltest::MabroseRadio(1);
  // The table belongs to the link and not to the connection, so one link is kept across two peers.
  auto link = Link(radio_);
  {
    // The block ends this peer before the second one takes the same line with other replies.
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    ASSERT_EQ(link->ReadChannelList(), 1);
    EXPECT_EQ(dovreltest::ModemLines(peer.Heard()).back(), "%%print,modem/uhf/addch\r\n");
    // Four entries are stored but three are listed below: channel 5 came with frequency 0 and is
    // left out by the filter.
    EXPECT_EQ(link->ChannelCount(), 4);
    std::vector<std::string> entries;
    for (const mabrose::Channel& channel : link->Channels())
      if (channel.frequency != 0)
        entries.push_back(mabrose::EntryText(channel));
    EXPECT_EQ(entries, (std::vector<std::string>{"0-450.000MHz-TX 25.0kHz", "3-450.125MHz-RX 12.5kHz",
                                                 "12-460.500MHz-TX 6.25kHz"}));
    ASSERT_NE(link->ChannelEntry(12), nullptr);
    EXPECT_EQ(link->ChannelEntry(12)->spacing, 4);
    EXPECT_EQ(link->ChannelEntry(64), nullptr);
    EXPECT_EQ(link->ChannelEntry(-1), nullptr);
    link->CommsClose();
  }

  // A reply without "OK" fails and leaves the table and its count as they were.
  replies["%%print,modem/uhf/addch"] = "3,438000000,0,1,\r\n";
  dovreltest::ModemKeyPtyPeer changed(line_, 38400, replies);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->ReadChannelList(), 0);
  EXPECT_EQ(link->ChannelCount(), 4);
  // A table overwritten by the incomplete reply would show 438000000 here.
  EXPECT_EQ(link->ChannelEntry(3)->frequency, 450125000);
  link->CommsClose();
}

TEST_F(MabroseLinkTest, PortRateMovesOnlyToARateWithACode)
{
  // The radio answers at 115200, the type's one listed rate; the record names the target.
  struct Case {
    DWORD target;
    int result;
    std::vector<std::string> sent; // after the search
  };
  // The codes fall as the rate rises: 9600 is 4, 19200 is 3, 38400 is 2 and 57600 is 1. The
  // radio's own rate needs no command and counts as success, while 4800 has no code and fails
  // before anything is written.
  const std::vector<Case> cases = {
      {115200, 1, {}}, // already there: nothing sent
      {9600, 1, {"%%set,modem/dev/brport,4\r\n"}},
      {19200, 1, {"%%set,modem/dev/brport,3\r\n"}},
      {38400, 1, {"%%set,modem/dev/brport,2\r\n"}},
      {57600, 1, {"%%set,modem/dev/brport,1\r\n"}},
      {4800, 0, {}}, // no code: fails unsent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CRadioMabrose radio(L"CMR", 8, c.target);
    dovreltest::ModemKeyPtyPeer peer(line_, 115200, dovreltest::MabroseRadio(0));
    auto link = Link(radio, 120); // the record's rate is silent
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    EXPECT_EQ(link->CurrentBaudRate(), 115200u);
    EXPECT_EQ(link->TargetBaudRate(), c.target);
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    EXPECT_EQ(link->SetBaudRate(), c.result);
    EXPECT_EQ(MabroseLinesAfter(peer, before), c.sent);
    link->CommsClose();
  }
}

TEST_F(MabroseLinkTest, RefusedPortRateSetKeepsTheLineWhereItIs)
{
  auto replies = dovreltest::MabroseRadio(0);
  replies["%%set,modem/dev/brport"] = "ERROR\r\n";
  CRadioMabrose radio(L"CMR", 8, 9600);
  dovreltest::ModemKeyPtyPeer peer(line_, 115200, replies);
  auto link = Link(radio, 120);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->SetBaudRate(), 0);
  // Still at the radio's rate: the radio hears the next command.
  int modem = -1;
  // The link may follow to 9600 only after the radio has accepted the set. Had it moved on the
  // refusal, this read would go out at 9600 to a radio listening at 115200 and fail.
  EXPECT_EQ(link->GetActiveModem(modem), 1);
  EXPECT_EQ(modem, 0);
  link->CommsClose();
}

namespace {

class MabroseThroughPipes : public dovreltest::RadioBehindReceiver {};

} // namespace

TEST_F(MabroseThroughPipes, RadioIsFoundReadSetAndLeftOnItsAntenna)
{
  auto peer = Attach(dovreltest::MabroseRadio(1));
  CRadioMabrose radio(L"CMR", 1, 38400);
  CMabroseComms link(nullptr, gps.get(), &radio);
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = 1000;
  waits.Pause = &RecordMabrosePause;
  link.SetWaits(waits);
  // From here three exchanges reach the radio after the connection: the active modem, the channel
  // list and FEC. They log 200 each, against 100 per write on the direct port; the connection and
  // the rate change that sends nothing add no pause.
  MabrosePauseLog().clear();
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_EQ(link.TargetBaudRate(), 38400u);
  int modem = -1;
  EXPECT_EQ(link.GetActiveModem(modem), 1);
  EXPECT_EQ(modem, 1);
  EXPECT_EQ(link.ReadChannelList(), 1);
  EXPECT_EQ(link.ChannelCount(), 4);
  EXPECT_EQ(link.SetFec(0), 1);
  EXPECT_EQ(link.SetBaudRate(), 1); // already at the record's rate
  // The radio's pause between each set or print and its reply.
  EXPECT_EQ(MabrosePauseLog(), (std::vector<DWORD>{200, 200, 200}));
  link.CommsClose(0);
  const auto heard = peer.Heard();
  // The pieces are joined because the pipes need not deliver whole lines. The joined text also
  // proves the order: command mode is left with "ato" before antenna 1 is chosen.
  EXPECT_EQ(std::accumulate(heard.begin(), heard.end(), std::string()),
            "++++\n%%print,modem/dev/swmodemfreqimg\r\n%%print,modem/uhf/addch\r\n"
            "%%set,modem/uhf/fec,0\r\n\nato\n###i\nANT1\n###o\n");
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(MabroseThroughPipes, PassThroughTargetIsTheRecordsRateAtTheSearch)
{
  auto peer = Attach(dovreltest::MabroseRadio(0));
  CRadioMabrose radio(L"CMR", 1, 38400);
  CMabroseComms link(nullptr, gps.get(), &radio);
  link.SetWaits(dovreltest::QuickLinkWaits());
  EXPECT_EQ(link.TargetBaudRate(), 38400u);
  // The record changes after the link was built. SoftConnect must take the rate from the record
  // again, or the target would stay at the 38400 of the construction.
  ASSERT_TRUE(radio.SetGNSSBaudRate(115200));
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_EQ(link.TargetBaudRate(), 115200u);
  EXPECT_EQ(link.CurrentBaudRate(), 115200u);
  link.CommsClose();
}
