// The small UHF radio's set-up link: its print replies and channel list as tables, the bytes and
// pauses of every command against the radio on a pseudo-terminal ("COM8:" direct, its handshake
// lines and its search from 38400), and the radio behind the receiver simulator's pipes.
#include "dovrel/radio/DrelvinUHFComms.h"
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

TEST(DrelvinUHFReplies, PrintValueIsTheNumberBeforeTheFirstOK)
{
  struct Case {
    const char* reply;
    bool read;
    int value;
  };
  const std::vector<Case> cases = {
      {"chrx=12\r\nOK\r\n", true, 12},
      {"chrx=15\r\nOK\r\n", true, 15}, // any channel number, not only 0 to 14
      {"chrx= 7 \r\nOK", true, 7},
      {"chrx=-3\r\nOK", true, -3},
      {"chrx=123456789\r\nOK", true, 123456789}, // nine characters: the whole field
      {"chrx=1234567890\r\nOK", false, 0},       // ten characters do not fit the field
      {"OK\r\nchrx=3\r\n", false, 0},            // "OK" before "="
      {"chrx=3\r\nOK=4\r\n", true, 3},
      {"chrx 3\r\nOK", false, 0},                // no "="
      {"chrx=3\r\n", false, 0},                  // no "OK"
      {"chtx=3\r\nOK", false, 0},                // not the key asked for
      {"chrx=abc\r\nOK", false, 0},              // no number
      {"chrx=\r\nOK", false, 0},
      {"chrx=OK", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -99, so the check after the call proves that a refused reply leaves the
    // caller's variable untouched. The value column of a refused row is not used.
    int value = -99;
    EXPECT_EQ(drelvin_uhf::PrintValue(c.reply, "chrx", value), c.read) << c.reply;
    EXPECT_EQ(value, c.read ? c.value : -99) << c.reply;
    // The row's index comes from the address difference to the table's start, so the loop variable
    // has to stay a reference; a copy would lie outside the table and the subtraction would mean
    // nothing.
    testsupport::LeaveFuzzSeed("drelvinuhfreply", "print" + std::to_string(&c - cases.data()), c.reply);
  }
  // The internal UHF radio's channel read, by contrast, takes only 0 to 14.
  EXPECT_EQ(modem_keys::ChannelNumber("12\r\nOK"), 12);
  // The refused 15 comes back as 0, which is also a valid channel number, so a caller of
  // ChannelNumber cannot tell the two apart. PrintValue reports a refusal separately from the
  // value.
  EXPECT_EQ(modem_keys::ChannelNumber("15\r\nOK"), 0);
}

TEST(DrelvinUHFReplies, ChannelListFillsTheTableLineByLine)
{
  struct Case {
    const char* name;
    std::string list;
    int stored;
    std::vector<int> filled; // the channel numbers whose entries hold a frequency afterwards
  };
  const std::vector<Case> cases = {
      {"two lines", "3,450125000,1,0,\r\n7,438000000,0,1,\r\nOK\r\n", 2, {3, 7}},
      {"above 63 skipped", "64,450125000,1,0,\r\n63,438000000,0,1,\r\nOK\r\n", 1, {63}},
      {"negative skipped", "-1,450125000,1,0,\r\nOK\r\n", 0, {}},
      {"stops at the next OK line", "1,438000000,0,0,\r\nOK\r\n2,439000000,0,0,\r\n", 1, {1}},
      {"first line read even with OK", "5,438500000,0,0,OK\r\n6,438600000,0,0,\r\nOK", 2, {5, 6}},
      {"line without a comma gives nothing", "addch=\r\n9,438900000,3,0,\r\nOK\r\n", 1, {9}},
      {"frequency 0 stored", "4,0,0,0,\r\nOK\r\n", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is zeroed anew for each row, since a frequency of 0 is what marks an entry as
    // untouched below.
    drelvin_uhf::Channel table[drelvin_uhf::kChannelCount] = {};
    EXPECT_EQ(drelvin_uhf::ReadChannelLines(c.list.data(), c.list.size(), table), c.stored);
    std::vector<int> filled;
    // The number is taken from the entry and not from its place in the table, so a line stored
    // without its own number would show up as 0. An entry stored with frequency 0 is not listed
    // here, which is why the "frequency 0 stored" row counts one stored line but expects no filled
    // channel.
    for (const drelvin_uhf::Channel& entry : table)
      if (entry.frequency != 0)
        filled.push_back(entry.number);
    EXPECT_EQ(filled, c.filled);
    testsupport::LeaveFuzzSeed("drelvinuhfreply", "list" + std::to_string(&c - cases.data()), c.list);
  }
  // A last value with no comma behind it repeats the one before it.
  drelvin_uhf::Channel table[drelvin_uhf::kChannelCount] = {};
  const std::string line = "8,438800000,1,0\r\nOK";
  EXPECT_EQ(drelvin_uhf::ReadChannelLines(line.data(), line.size(), table), 1);
  EXPECT_EQ(table[8].spacing, 1);
  // The line's own last value is 0, so the 1 here is the spacing carried over. A sender has to put
  // a comma after the transmit flag as well, or a receive channel with spacing 1 reads as a
  // transmit channel.
  EXPECT_EQ(table[8].transmit, 1);
}

TEST(DrelvinUHFReplies, EntryTextsAndProtocolFamilies)
{
  // The fields are number, frequency in hertz, spacing code and transmit flag: 450125000 prints as
  // 450.125MHz. Spacing code 1 gives 12.5, code 4 gives 6.25, and a code without a text, such as
  // 5, gives "-.-" and no failure.
  EXPECT_EQ(drelvin_uhf::EntryText({3, 450125000, 1, 0}), "3-450.125MHz-RX 12.5kHz");
  EXPECT_EQ(drelvin_uhf::EntryText({7, 438000000, 4, 1}), "7-438.000MHz-TX 6.25kHz");
  EXPECT_EQ(drelvin_uhf::EntryText({1, 438000000, 5, 0}), "1-438.000MHz-RX -.-kHz");
  // "slfec" is 0 for "Satel 3AS" (2) and for every value 15 to 20, 1 for all others.
  for (int protocol = 0; protocol <= 21; ++protocol) {
    // The loop runs from 0 to 21 so that both edges of the upper range are met: 14 and 21 must
    // give 1, 15 and 20 must give 0.
    const bool satel = protocol == 2 || (protocol >= 15 && protocol <= 20);
    EXPECT_EQ(drelvin_uhf::SatelFecValue(protocol), satel ? 0 : 1) << protocol;
  }
  using drelvin_uhf::Family;
  struct Case {
    int protocol;
    Family family;
  };
  // Neighbouring numbers need not share a family: 3 is Other and 4 is TrimTalk, 10 is Other and 11
  // is TrimTalk again. A simple range test could not replace the mapping.
  for (const Case& c : std::vector<Case>{{0, Family::Own},       {6, Family::Own},        {1, Family::Pdl},
                                         {14, Family::Pdl},      {16, Family::Satel},     {4, Family::TrimTalk},
                                         {11, Family::TrimTalk}, {3, Family::Other},      {9, Family::Other},
                                         {10, Family::Other}})
    EXPECT_EQ(drelvin_uhf::ProtocolFamily(c.protocol), c.family) << c.protocol;
}

// The recording function is a free function with no fixture to write to, so the pauses go into one
// vector that lives as long as the process. What one test leaves in it is still there for the next
// until somebody clears it.
std::vector<DWORD>& DrelvinUHFPauses()
{
  static std::vector<DWORD> pauses;
  return pauses;
}
// The pause is noted and not waited out, so the tests can check exact lengths without spending
// that time.
void RecordDrelvinUHFPause(DWORD ms) { DrelvinUHFPauses().push_back(ms); }

class DrelvinUHFLinkTest : public ::testing::Test {
protected:
  // Waits and progress sink are set here because they must be in place before SoftConnect. The
  // pause record is cleared last, so that it starts with the connect. The sink holds the fixture's
  // address, so the link must not be used after the fixture is gone.
  std::unique_ptr<CDrelvinUHFComms> Link(CGNSSRadio& radio, DWORD readTotal = 150)
  {
    auto link = std::make_unique<CDrelvinUHFComms>(CString(L"COM8:"), &radio, nullptr);
    RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits(readTotal);
    waits.Pause = &RecordDrelvinUHFPause;
    link->SetWaits(waits);
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    DrelvinUHFPauses().clear();
    return link;
  }
  // Gives what the peer heard from position "from" on: with five commands heard and from = 3, the
  // last two. The clamp turns a position past the end into an empty list, where the bare iterator
  // sum would be invalid.
  static std::vector<std::string> From(const std::vector<std::string>& heard, std::size_t from)
  {
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
  }

  // This member must stay in front of com8_, which asks it for its slave path while being built.
  // Members are destroyed in reverse order, so the port name goes before the line it points to.
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  // The record says 115200 while most peers here listen at 38400, so a search that began at the
  // record's rate would show in tried_.
  CRadioDrelvinUHF radio_{L"CMR", 8, 115200};
  std::vector<DWORD> tried_;
};

} // namespace

TEST_F(DrelvinUHFLinkTest, EveryCommandGoesOutAsTheRadioExpectsIt)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio());
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // The search starts at 38400 whatever the record's rate, with RTS and DTR enabled.
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400}));
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);
  EXPECT_TRUE(line_.Rts());
  EXPECT_TRUE(line_.Dtr());
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"++++\r\n"}));
  // An escape answered at the first try costs one pause of 200 ms; the 500 ms pause appears only
  // when a try has to be repeated.
  EXPECT_EQ(DrelvinUHFPauses(), (std::vector<DWORD>{200}));

  struct Case {
    const char* name;
    std::function<int(CDrelvinUHFComms&)> run;
    std::string sent;
  };
  // Wraps a getter so that it fits the same table as the setters. The result is 1 only if the read
  // succeeds and the value matches; the start value -1 differs from both expected numbers, so a
  // getter that reports success without storing anything fails.
  auto reads = [](int (CDrelvinUHFComms::*get)(int&), int expected) {
    return [get, expected](CDrelvinUHFComms& l) {
      int value = -1;
      return (l.*get)(value) && value == expected ? 1 : 0;
    };
  };
  const std::vector<Case> cases = {
      {"protocol 16", [](CDrelvinUHFComms& l) { return l.SetProtocol(16); }, "set,modem/uhf/mprot,16\r\n"},
      {"satel fec", [](CDrelvinUHFComms& l) { return l.SetSatelFec(0); }, "set,modem/uhf/slfec,0\r\n"},
      {"spacing", [](CDrelvinUHFComms& l) { return l.SetSpacing(1); }, "set,modem/uhf/spacing,1\r\n"},
      {"transmit channel", [](CDrelvinUHFComms& l) { return l.SetTxChannel(7); }, "set,modem/uhf/chtx,7\r\n"},
      {"receive channel read", reads(&CDrelvinUHFComms::GetRxChannel, 3), "print,modem/uhf/chrx\r\n"},
      {"power read", reads(&CDrelvinUHFComms::GetPower, 2), "print,modem/uhf/lpower\r\n"},
      {"modulation read", reads(&CDrelvinUHFComms::GetModulation, 2), "print,modem/uhf/type\r\n"},
  };
  for (const Case& c : cases) {
    // The peer's record grows over the whole connection, so its size before the command marks
    // where this command's bytes begin. The pauses are cleared for the same reason.
    const std::size_t before = peer.Heard().size();
    DrelvinUHFPauses().clear();
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(From(peer.Heard(), before), std::vector<std::string>{c.sent}) << c.name;
    EXPECT_EQ(DrelvinUHFPauses(), std::vector<DWORD>{100}) << c.name;
  }
  std::size_t before = peer.Heard().size();
  ASSERT_EQ(link->ReadChannelList(), 1);
  EXPECT_EQ(From(peer.Heard(), before), std::vector<std::string>{"print,modem/uhf/addch\r\n"});
  EXPECT_EQ(link->ChannelCount(), 2);
  // This check has to be fatal, because the next line dereferences the pointer.
  ASSERT_NE(link->ChannelEntry(7), nullptr);
  EXPECT_EQ(link->ChannelEntry(7)->transmit, 1);
  EXPECT_EQ(link->ChannelEntry(3)->frequency, 450125000);
  // The table ends at 63, so 64 gives null. A number within the range whose slot is empty gives an
  // entry with frequency 0 instead, as the test of unreadable replies relies on.
  EXPECT_EQ(link->ChannelEntry(64), nullptr);

  before = peer.Heard().size();
  DrelvinUHFPauses().clear();
  link->CommsClose();
  EXPECT_EQ(From(peer.Heard(), before), std::vector<std::string>{"ato\r\n"});
  EXPECT_EQ(DrelvinUHFPauses(), std::vector<DWORD>{200});
  const std::size_t heard = peer.Heard().size();
  link->CommsClose();
  EXPECT_EQ(peer.Heard().size(), heard); // a second close sends nothing
}

TEST_F(DrelvinUHFLinkTest, CommandModeIsTriedFiveTimesWithItsPause)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio(), 4);
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(peer.Heard(), std::vector<std::string>(5, "++++\r\n"));
  // Each of the five tries has its 200 ms pause, and a 500 ms pause stands only between two tries,
  // four in all. Waited out, this would be 5 * 200 + 4 * 500 = 3000 ms. No 500 follows the try
  // that succeeds.
  EXPECT_EQ(DrelvinUHFPauses(), (std::vector<DWORD>{200, 500, 200, 500, 200, 500, 200, 500, 200}));
  link->CommsClose();
}

TEST_F(DrelvinUHFLinkTest, ARadioSilentAt38400IsSearchedAtItsTypesRates)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 115200, dovreltest::DrelvinUHFRadio());
  // The shorter read time keeps the test quick, since the tries at 38400 get no answer and have to
  // run out before the next rate is used.
  auto link = Link(radio_, 80);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // The sink is told once for each rate, not once for each command sent at it.
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400, 115200}));
  EXPECT_EQ(link->CurrentBaudRate(), 115200u);
  link->CommsClose();
}

TEST_F(DrelvinUHFLinkTest, RepliesTheLinkCannotReadFail)
{
  auto replies = dovreltest::DrelvinUHFRadio();
  // Ten digits are one more than the nine-character field holds, so the read fails although the
  // reply ends in "OK". The next reply has its "OK" in front of the "=" and fails for that.
  replies["print,modem/uhf/fec"] = "fec=1234567890\r\nOK\r\n";
  replies["print,modem/uhf/scr"] = "OK\r\nscr=1\r\n";
  replies["print,modem/uhf/addch"] = "3,450125000,1,0,\r\n";
  // A set is entered under its key without the value, so this answer serves the later
  // "set,modem/uhf/chtx,3" too.
  replies["set,modem/uhf/chtx"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  auto link = Link(radio_);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  int value = 5;
  EXPECT_EQ(link->GetFec(value), 0);
  EXPECT_EQ(link->GetScrambler(value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(link->ReadChannelList(), 0); // no "OK"
  // The line for channel 3 is complete in itself, yet without the closing "OK" nothing of the list
  // reaches the table.
  EXPECT_EQ(link->ChannelEntry(3)->frequency, 0);
  EXPECT_EQ(link->SetTxChannel(3), 0);
  link->CommsClose();
}

namespace {

class DrelvinUHFThroughPipes : public dovreltest::RadioBehindReceiver {
protected:
  // The test reads Heard() from the returned object, so that object has to show the same traffic
  // as the one given to the simulator.
  dovreltest::SlPipePeer AttachToModemPort(dovreltest::SlReplies replies)
  {
    dovreltest::SlPipePeer peer(std::move(replies));
    sim->AttachPortPeer("/dev/modem/a", peer);
    return peer;
  }
};

} // namespace

TEST_F(DrelvinUHFThroughPipes, RadioIsFoundReadWrittenAndLeft)
{
  auto peer = AttachToModemPort(dovreltest::DrelvinUHFRadio());
  CRadioDrelvinUHF radio(L"CMR", 4, 115200);
  // Here the link is given a receiver where the direct tests give a port name, and so it reaches
  // the radio through the receiver's pipes.
  CDrelvinUHFComms link(nullptr, gps.get(), &radio);
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = 1000;
  link.SetWaits(waits);
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_EQ(link.CurrentBaudRate(), 115200u); // the record's rate, where a pipe search starts
  ASSERT_EQ(link.ReadChannelList(), 1);
  EXPECT_EQ(link.ChannelCount(), 2);
  int value = -1;
  EXPECT_EQ(link.GetTxChannel(value), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(link.SetProtocol(16), 1); // its "OK" within the set's five bytes
  link.CommsClose();
  // The pieces are joined first, so the checks do not depend on where the pipe cut the byte
  // stream.
  std::string all;
  for (const std::string& piece : peer.Heard())
    all += piece;
  // A plain command's reply is read without purging what the pipes' opening left behind, so
  // command mode may take a second try.
  const std::string escape = "++++\r\n";
  std::size_t start = 0;
  // Each full escape moves start on by six bytes, so two tries leave it at 12. Only a complete
  // match advances it, which keeps start within the text, as compare() requires. The bounds below,
  // 6 and 30, stand for one to five tries.
  while (all.compare(start, escape.size(), escape) == 0)
    start += escape.size();
  EXPECT_GE(start, escape.size());
  EXPECT_LE(start, 5 * escape.size());
  EXPECT_EQ(all.substr(start), "print,modem/uhf/addch\r\nprint,modem/uhf/chtx\r\nset,modem/uhf/mprot,16\r\nato\r\n");
  // CommsClose must also give the receiver's pipe pair back, not only send "ato".
  EXPECT_FALSE(gps->PipePairOpen());
}
