// The modem-key set-up links of the internal spread-spectrum and UHF radios: the read rules as
// tables, the bytes of every command against a spread-spectrum modem on a pseudo-terminal
// ("COM8:" direct, the pauses counted on the link's clock seam), and both radios behind the
// receiver simulator's pipes.
#include "dovrel/radio/HalvexSSComms.h"
#include "dovrel/radio/HalvexUHFComms.h"
#include "dovrel/radio/ModemKeys.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/ModemKeyPipeFixture.h"
#include "dovrel/tests/support/radio/ModemKeyRadioPeers.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Match gives the number that the first text found in the value stands for, and the order of
// testing is separate from that number. "FH915 Plus" is tried before "FH915" but yields 1 against
// 0, and "10" is tried before "1" so that channel 10 is not read as channel 1. A value with no
// match yields -1. For the port-rate keys the result is the rate itself, not a position.
TEST(ModemKeyReplies, ReadRulesTakeTheFirstMatchInTestOrder)
{
  struct Case {
    // The key decides what a text means: "19200" is 4 for the Plus link rate but 19200 for the
    // port rate.
    const modem_keys::Key* key;
    const char* value;
    int index; // -1: the read fails
  };
  const std::vector<Case> cases = {
      {&halvex_ss::kBase, "10\r\nOK", 10}, // "10" before "1"
      {&halvex_ss::kBase, "1\r\n", 1},
      {&halvex_ss::kBase, "7", 7},
      {&halvex_ss::kBase, "none", -1},
      {&halvex_ss::kProtocol, "FH915 Plus", 1}, // before "FH915", which it holds
      {&halvex_ss::kProtocol, "FH915", 0},
      {&halvex_ss::kProtocol, "FH9", -1},
      {&halvex_ss::kPower, "1W", 0},
      {&halvex_ss::kPower, "250mW", 1},
      {&halvex_ss::kRtsCts, "none", 0},
      {&halvex_ss::kRtsCts, "RTS/CTS", 1},
      {&halvex_ss::kLinkRate, "51000", 4},
      {&halvex_ss::kPlusLinkRate, "19200", 4},
      {&halvex_ss::kPlusLinkRate, "9600", 3},
      {&halvex_ss::kType, "Repeater", 3},
      {&halvex_ss::kType, "Transmitter", 2},
      {&halvex_ss::kCountry, "New Zealand", 2},
      {&halvex_ss::kCountry, "USA/Canada", 0},
      {&halvex_ss::kPortRate, "19200", 19200},
      {&halvex_uhf::kModulation, "GMSK", 2},
      {&halvex_uhf::kModulation, "4-Level-FSK", 1},
      {&halvex_uhf::kFcsMode, "RxSlave", 1},
      {&halvex_uhf::kFcsMode, "TxMaster", 2},
      {&halvex_uhf::kPower, "2W", 0},
      {&halvex_uhf::kPower, "10mW", 7},
      {&halvex_uhf::kProtocol, "PDL", 1},
      {&halvex_uhf::kGsmMode, "Direct", 3},
      {&halvex_uhf::kPortRate, "115200", 115200},
      {&halvex_uhf::kLinkRate, "2400", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modem_keys::Match(*c.key, c.value), c.index) << c.key->name << " <- " << c.value;
}

// Line ends and the closing OK stay in the value, which is why Match looks for a text inside it
// and not for equality. A reply must hold both an "=" and the name of the key asked for, so an
// answer to another key is not taken.
TEST(ModemKeyReplies, PrintValueIsTheTextAfterTheLastEquals)
{
  struct Case {
    const char* reply;
    const char* key;
    bool read;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"base=10\r\nOK\r\n", "base", true, "10\r\nOK\r\n"},
      {"a=b,base=4", "base", true, "4"},
      {"base 4\r\nOK", "base", false, ""}, // no "="
      {"rlink=3", "base", false, ""},      // not the key asked for
      {"", "base", false, ""},
  };
  for (const Case& c : cases) {
    // Left unset on purpose: the comparison with "" in the failing rows shows that PrintValue
    // terminates the buffer even when it reads nothing.
    char value[modem_keys::kReplySize];
    EXPECT_EQ(modem_keys::PrintValue(c.reply, c.key, value), c.read) << c.reply;
    EXPECT_STREQ(value, c.value) << c.reply;
    testsupport::LeaveFuzzSeed("modemkeyprint", "print" + std::to_string(&c - cases.data()), c.reply);
  }
}

TEST(ModemKeyReplies, QuotedChannelAndFirmwareFieldsReadOnlyWhatIsThere)
{
  // Room for 19 characters and the terminator. The 20 digits further down are cut to 19 and still
  // count as read, while a missing closing quote fails and empties the text left by the call
  // before.
  char text[20];
  EXPECT_TRUE(modem_keys::QuotedText("\"0123456789\"\r\nOK", text, sizeof text));
  EXPECT_STREQ(text, "0123456789");
  EXPECT_FALSE(modem_keys::QuotedText("\"0123456789", text, sizeof text)); // no closing quote
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(modem_keys::QuotedText("\"01234567890123456789\"", text, sizeof text));
  EXPECT_EQ(std::strlen(text), sizeof text - 1);

  // Zero stands for no channel and is the result both for an empty value and for a number above
  // the range, such as 15. A line end after the number is optional.
  EXPECT_EQ(modem_keys::ChannelNumber("12\r\n"), 12);
  EXPECT_EQ(modem_keys::ChannelNumber("15\r\n"), 0);
  EXPECT_EQ(modem_keys::ChannelNumber("4"), 4);
  EXPECT_EQ(modem_keys::ChannelNumber(""), 0);

  struct Firmware {
    std::string reply;
    bool read;
    float version;
  };
  // Two outcomes have to be told apart. With no character after the "V" there is no field and the
  // read fails. With characters that give no finite number the read succeeds with version 0. The
  // end of the reply also ends the field, so "V1" needs no line end.
  const std::vector<Firmware> firmware = {
      {"FH915Plus\r\nFirmware version: V1.10\r\n", true, 1.1f},
      {"FH915Plus\r\nFirmware version: V1.00\r\n", true, 1.0f},
      {"Firmware version: V1", true, 1.0f}, // the field ends with the reply
      {"Firmware version: V", false, 0},    // nothing after the label's gap
      {"FH915Plus", false, 0},
      {"Firmware version: Vx.yz\r\n", true, 0}, // no number in the field
      // What the C library reads as no finite number reads as a field without a number.
      {"Firmware version: Vnan\r\n", true, 0},
      {"Firmware version: V-inf\r\n", true, 0},
      {"Firmware version: V1e99\r\n", true, 0}, // beyond a float
  };
  for (const Firmware& f : firmware) {
    // Starts at 0, the value expected from the rows whose read fails.
    float version = 0;
    EXPECT_EQ(modem_keys::FirmwareVersion(f.reply.data(), f.reply.size(), version), f.read) << f.reply;
    EXPECT_FLOAT_EQ(version, f.version) << f.reply;
  }
}

TEST(ModemKeyReplies, ChannelListGivesEachLabelledNumber)
{
  struct Case {
    const char* list;
    std::vector<unsigned> channels;
  };
  // A number ends at the first character that is no digit, so "3-450.125MHz" gives 3. A label with
  // nothing after it counts as channel 0, whereas a signed number is passed over and the search
  // goes on to the next label.
  const std::vector<Case> cases = {
      {"Channel:  0 438.000\r\nChannel: 12 438.300\r\n", {0, 12}},
      {"Channel:  3-450.125MHz-RX 12.5kHz", {3}},
      {"Channel:1", {1}},
      {"no channels\r\nOK", {}},
      {"Channel:", {0}},
      {"Channel:-30Channel:  5", {5}}, // a signed number is no channel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modem_keys::Channels(c.list), c.channels) << c.list;
    testsupport::LeaveFuzzSeed("modemkeychannels", "list" + std::to_string(&c - cases.data()), c.list);
  }
}

// The pauses the links take, in order (the links' clock seam).
std::vector<DWORD>& Pauses()
{
  // The clock seam takes a plain function, which cannot carry a test's own state, so the list is
  // shared by all tests and has to be cleared before use.
  static std::vector<DWORD> pauses;
  return pauses;
}
void RecordPause(DWORD ms) { Pauses().push_back(ms); }

// Runs the link over a real serial path: the "COM8:" name is mapped to the far end of a
// pseudo-terminal, and a scripted modem answers on the near end.
class HalvexSSLinkTest : public ::testing::Test {
protected:
  std::unique_ptr<CHalvexSSComms> Link()
  {
    auto link = std::make_unique<CHalvexSSComms>(CString(L"COM8:"), &radio_, nullptr);
    RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
    // Replaces the pause with one that only records its length, so the tests can check the exact
    // waits without spending the time.
    waits.Pause = &RecordPause;
    link->SetWaits(waits);
    // Pauses noted by an earlier link would otherwise head the list the test compares.
    Pauses().clear();
    return link;
  }
  static std::vector<std::string> After(const std::vector<std::string>& heard, std::size_t from)
  {
    // Capping the start at the list's size gives an empty result instead of an iterator past the
    // end: with 4 entries and a start of 6, nothing is returned.
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
  }

  // The order of these members matters, because the port name below is bound to this line's slave
  // path when the fixture is built.
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioInternalSS radio_{L"CMR", 8, 38400};
};

} // namespace

TEST_F(HalvexSSLinkTest, EveryCommandGoesOutAsTheModemExpectsIt)
{
  // The modem answers at 38400, the same rate as the radio record, so the first commands heard are
  // those of the connection itself: "++++" for command mode, then "ati" for the identity.
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(true));
  auto link = Link();
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"++++\n", "ati\n"}));
  EXPECT_TRUE(link->IsFH915Plus());
  EXPECT_FLOAT_EQ(link->FirmwareVersion(), 1.1f);
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);

  struct Case {
    const char* name;
    // Returns 1 for success. The read rows fold their check of the value into that result, so one
    // comparison covers both reads and writes.
    std::function<int(CHalvexSSComms&)> run;
    std::string sent;
    std::vector<DWORD> pauses; // the modem's pause between the pieces and before the reply
  };
  // Channels are counted from 0 in the interface and from 1 on the wire: SetChannel(9) sends 10,
  // and index 2 is channel 3. The link rate goes out unchanged. A set or print command is written
  // in pieces and so has two pauses, while "reset" is one piece with a single pause before its
  // reply.
  const std::vector<Case> cases = {
      {"link rate", [](CHalvexSSComms& l) { return l.SetLinkRate(3); }, "%%set,modem/fh/rlink,3\n", {100, 100}},
      {"channel 10", [](CHalvexSSComms& l) { return l.SetChannel(9); }, "%%set,modem/fh/base,10\n", {100, 100}},
      {"channel read",
       [](CHalvexSSComms& l) {
         int index = -1;
         return l.GetChannel(index) && index == 2 ? 1 : 0;
       },
       "%%print,modem/fh/base\n",
       {100, 100}},
      {"protocol read",
       [](CHalvexSSComms& l) {
         int index = -1;
         return l.GetProtocol(index) && index == 1 ? 1 : 0;
       },
       "%%print,modem/fh/prot\n",
       {100, 100}},
      {"reset", [](CHalvexSSComms& l) { return l.Reset(); }, "reset\n", {100}},
  };
  for (const Case& c : cases) {
    // Lines heard so far are counted first, so that After returns just what this row sent.
    // ModemLines puts the pieces back together into whole commands.
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    Pauses().clear();
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(After(dovreltest::ModemLines(peer.Heard()), before), std::vector<std::string>{c.sent}) << c.name;
    EXPECT_EQ(Pauses(), c.pauses) << c.name;
  }
  link->CommsClose();
  EXPECT_EQ(peer.Heard().back(), "\nato\n");
  // Closed: nothing more goes out.
  const std::size_t heard = peer.Heard().size();
  // Closing twice must not send "ato" again, since the modem has already been returned to its data
  // state.
  link->CommsClose();
  EXPECT_EQ(peer.Heard().size(), heard);
}

// The Plus modem is recognised by the text "FH915Plus" in its identity, and the firmware is a
// separate matter: a Plus modem whose version field is empty still counts as Plus, with version 0.
// For the plain modem the version stays 0.
TEST_F(HalvexSSLinkTest, IdentityTellsThePlusModemAndItsFirmware)
{
  struct Case {
    const char* identity;
    bool plus;
    float firmware;
  };
  const std::vector<Case> cases = {
      {"Halvex FH915 modem\r\nOK\r\n", false, 0},
      {"FH915Plus\r\nFirmware version: V1.00\r\n", true, 1.0f},
      {"FH915Plus\r\nFirmware version: V1.10\r\n", true, 1.1f},
      {"FH915Plus Firmware version: V", true, 0}, // the field lies past the reply's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    auto replies = dovreltest::SpreadSpectrumModem(false);
    // Only the identity reply is exchanged; the other answers stay those of the plain modem.
    replies["ati\n"] = c.identity;
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
    auto link = Link();
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    EXPECT_EQ(link->IsFH915Plus(), c.plus);
    EXPECT_FLOAT_EQ(link->FirmwareVersion(), c.firmware);
    // The identity's wait follows command mode's exchange.
    EXPECT_EQ(Pauses(), (std::vector<DWORD>{100, 2000}));
    // The link lets go of the line before the next row puts a new peer on it.
    link->CommsClose();
  }
}

// The peer leaves the first three "++++" unanswered and replies to the fourth. Each failed try
// costs its 100 reply pause and a further 500 before the next one, so three failures give three
// such pairs. The fourth try adds 100 and the identity 2000.
TEST_F(HalvexSSLinkTest, CommandModeIsTriedFiveTimesWithItsPause)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(false), 3);
  auto link = Link();
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  const auto heard = peer.Heard();
  // Fatal on purpose, because the next line steps four entries into the list.
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 4), std::vector<std::string>(4, "++++\n"));
  EXPECT_EQ(Pauses(), (std::vector<DWORD>{100, 500, 100, 500, 100, 500, 100, 2000}));
  link->CommsClose();
}

// SetBaudRate compares the rate found by the search with the one in the radio record and sends a
// command only when they differ. What is sent is the rate's code: 9600 goes out as 4 and 57600 as
// 1.
TEST_F(HalvexSSLinkTest, PortRateMovesOnlyToARateWithACode)
{
  // The modem answers at 38400; the record asks for the target rate.
  struct Case {
    DWORD target;
    int result;
    std::vector<std::string> sent; // after the search
  };
  const std::vector<Case> cases = {
      {38400, 1, {}}, // already there: nothing sent
      {9600, 1, {"%%set,modem/fh/brport,4\n"}},
      {57600, 1, {"%%set,modem/fh/brport,1\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CRadioInternalSS radio(L"CMR", 8, c.target);
    // Makes sure the record took the rate as given, since the link has no other source for the
    // target.
    ASSERT_EQ(radio.GNSSBaudRate(), c.target);
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(false));
    CHalvexSSComms link(CString(L"COM8:"), &radio, nullptr);
    link.SetWaits(dovreltest::QuickLinkWaits(120)); // the rates below the modem's are silent
    ASSERT_EQ(link.SoftConnect(nullptr), 1);
    // The search must settle on the modem's rate whatever the record asks for; otherwise the row
    // would not test a change from 38400.
    EXPECT_EQ(link.CurrentBaudRate(), 38400u);
    const std::size_t before = dovreltest::ModemLines(peer.Heard()).size();
    EXPECT_EQ(link.SetBaudRate(), c.result);
    EXPECT_EQ(After(dovreltest::ModemLines(peer.Heard()), before), c.sent);
    link.CommsClose();
  }
  // PortRateCode returns 0 for a rate the modem has no code for, which includes 115200 although
  // that is a usual serial rate.
  for (DWORD uncoded : {115200u, 4800u, 0u})
    EXPECT_EQ(halvex_ss::PortRateCode(uncoded), 0) << uncoded;
}

namespace {

// Adjusts only the wait for a reply through the receiver's pipes. The UHF tests below pass a
// shorter one than the default.
RadioSetupLinkWaits ModemPipeWaits(DWORD reply = 1000)
{
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = reply;
  return waits;
}

class ModemKeysThroughPipes : public dovreltest::RadioBehindReceiver {
protected:
  // The commands heard, the pieces of one text joined as the modem's parser joins them.
  static std::string Joined(const std::vector<std::string>& heard)
  {
    // Where one command is split does not matter here, so the tests compare the joined text and
    // with it the order of the whole exchange.
    std::string all;
    for (const std::string& piece : heard)
      all += piece;
    return all;
  }
};

} // namespace

TEST_F(ModemKeysThroughPipes, SpreadSpectrumModemIsFoundReadAndLeft)
{
  // The simulated modem reports firmware 1.00 and channel 10, which the link must hand out as 1.0
  // and index 9.
  auto peer = Attach(dovreltest::SpreadSpectrumModem(true, "1.00", "10"));
  CRadioInternalSS radio(L"CMR", 1, 38400);
  CHalvexSSComms link(nullptr, gps.get(), &radio);
  link.SetWaits(ModemPipeWaits());
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_TRUE(link.IsFH915Plus());
  EXPECT_FLOAT_EQ(link.FirmwareVersion(), 1.0f);
  int channel = -1;
  EXPECT_EQ(link.GetChannel(channel), 1);
  EXPECT_EQ(channel, 9); // channel 10
  EXPECT_EQ(link.SetRadioMode(2), 1);
  link.CommsClose();
  // The complete exchange in order: command mode and identity, the channel read, the mode change
  // and the return to data mode. The line feed before "ato" belongs to the closing command.
  EXPECT_EQ(Joined(peer.Heard()),
            "++++\nati\n%%print,modem/fh/base\n%%set,modem/fh/type,2\n\nato\n");
  // Closing the link must also release the receiver's pipes, not just send the modem's last
  // command.
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(ModemKeysThroughPipes, InternalUHFReadsEveryKeyAndItsGsmSettings)
{
  auto peer = Attach(dovreltest::InternalUHFRadio());
  CRadioInternalUHF radio(L"CMR", 1, 38400);
  CHalvexUHFComms link(nullptr, gps.get(), &radio);
  link.SetWaits(ModemPipeWaits(200));
  ASSERT_EQ(link.SoftConnect(nullptr), 1);

  // Channel 0 is part of the list here, and the receive channel 12 comes back as 12: unlike the
  // spread-spectrum link, this one does not shift channel numbers.
  std::vector<unsigned> channels;
  EXPECT_EQ(link.GetChannels(channels), 1);
  EXPECT_EQ(channels, (std::vector<unsigned>{0, 3, 7, 12}));
  int value = -1;
  EXPECT_EQ(link.GetProtocol(value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(link.GetRxChannel(value), 1);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(link.GetPower(value), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(link.GetModulation(value), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(link.GetFcsMode(value), 1);
  EXPECT_EQ(value, 2);
  // The timeout is shifted by one: the value 29 read here is the same one that SetFcsTimeout(29)
  // sends below as 30.
  EXPECT_EQ(link.GetFcsTimeout(value), 1);
  EXPECT_EQ(value, 29);
  unsigned char seconds = 0;
  EXPECT_EQ(link.GetGsmSendTime(seconds), 1);
  EXPECT_EQ(seconds, 20);
  char text[CHalvexUHFComms::kTextSize];
  EXPECT_EQ(link.GetGsmDial(text, sizeof text), 1);
  EXPECT_STREQ(text, "0123456789");
  EXPECT_EQ(link.GetGsmPin(text, sizeof text), 1);
  EXPECT_STREQ(text, "4711");

  // Leaves out the connection and all the reads above, so only the two set commands and the
  // closing are compared.
  const std::size_t before = peer.Heard().size();
  EXPECT_EQ(link.SetGsmPin("1234"), 1);
  EXPECT_STREQ(link.KeyCommand(), ""); // the PIN does not stay behind
  EXPECT_EQ(link.SetFcsTimeout(29), 1);
  link.CommsClose();
  const auto heard = peer.Heard();
  EXPECT_EQ(Joined({heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()}),
            "%%set,modem/uhf/gsmpin,1234\n%%set,modem/uhf/fcstimeout,30\n\nato\n");
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(ModemKeysThroughPipes, InternalUHFRefusesWhatItCannotRead)
{
  // Starts from a working radio and spoils single answers: a channel out of range, a number
  // without its closing quote, an unknown modulation and a list with no "Channel:" label.
  auto replies = dovreltest::InternalUHFRadio();
  replies["%%print,modem/uhf/chrx"] = dovreltest::PrintReply("chrx", "15");
  replies["%%print,modem/uhf/gsmdial"] = dovreltest::PrintReply("gsmdial", "\"0123");
  replies["%%print,modem/uhf/type"] = dovreltest::PrintReply("type", "FM");
  // Both forms of the list command get the same useless text, so whichever one the link sends, it
  // finds no channel.
  replies["%%print,modem/uhf/allch\n"] = replies["allch\n"] = "no list\r\nOK\r\n";
  auto peer = Attach(replies);
  CRadioInternalUHF radio(L"CMR", 1, 38400);
  CHalvexUHFComms link(nullptr, gps.get(), &radio);
  link.SetWaits(ModemPipeWaits(200));
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  int value = -1;
  // A channel out of range is a successful read with the value 0. An unknown modulation, by
  // contrast, is a failed read that leaves the caller's value at -1.
  EXPECT_EQ(link.GetRxChannel(value), 1);
  EXPECT_EQ(value, 0); // 15 is no channel
  value = -1;
  EXPECT_EQ(link.GetModulation(value), 0);
  EXPECT_EQ(value, -1);
  // Starts with text in it, so the check for "" proves that a failed read clears the caller's
  // buffer.
  char text[CHalvexUHFComms::kTextSize] = "x";
  EXPECT_EQ(link.GetGsmDial(text, sizeof text), 0); // no closing quote
  EXPECT_STREQ(text, "");
  // Starts with an entry for the same reason: when no list can be read, the caller gets an empty
  // one, not the old one.
  std::vector<unsigned> channels{1};
  EXPECT_EQ(link.GetChannels(channels), 0);
  EXPECT_TRUE(channels.empty());
  link.CommsClose();
}

// The radio takes a GSM number to dial or PIN as one bare field, which ends at a ',' and whose
// command ends at a line end: a number with a dialling pause ("0,5550100") would be set to its
// part before the comma. Such a text is refused and nothing of it is sent; a text that fits goes
// out as before.
TEST_F(ModemKeysThroughPipes, InternalUHFRefusesAGsmTextThatWouldSplitItsField)
{
  auto peer = Attach(dovreltest::InternalUHFRadio());
  CRadioInternalUHF radio(L"CMR", 1, 38400);
  CHalvexUHFComms link(nullptr, gps.get(), &radio);
  link.SetWaits(ModemPipeWaits(200));
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  // Taken after the connection, so that anything sent for a refused text would appear in the
  // comparison at the end.
  const std::size_t before = peer.Heard().size();
  // Both setters are tried with a comma and with a line end, once as a line feed and once as a
  // carriage return, since each of these would end the field or the command early.
  EXPECT_EQ(link.SetGsmDial("0,5550100"), 0);
  EXPECT_EQ(link.SetGsmDial("555\n0100"), 0);
  EXPECT_EQ(link.SetGsmPin("12,4"), 0);
  EXPECT_EQ(link.SetGsmPin("12\r4"), 0);
  EXPECT_EQ(link.SetGsmDial("05550100"), 1);
  link.CommsClose();
  const auto heard = peer.Heard();
  // Only the accepted number and the closing command may appear. The number is sent bare, although
  // the radio puts quotes around it when it is read back.
  EXPECT_EQ(Joined({heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()}),
            "%%set,modem/uhf/gsmdial,05550100\n\nato\n");
}
