// The Alinco and Arwest UHF set-up channels against a radio of their command language on a
// pseudo-terminal ("COM8:") that hears only at its own rate: the bytes each setting sends, the
// escape and return sequences, the replies they accept, the baud search and move, the channel
// map, the save and the close.
#include "dovrel/radio/AlincoComms.h"
#include "dovrel/radio/ArwestUHFComms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/LinkCommandRadio.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace command_channel_test {

using dovreltest::LinkCommandRadio;
using dovreltest::LinkCommandRadioOnPty;

// One line per channel: its number, a middle field and a value. The numbers have gaps, so a test
// can tell a channel's number from its position: position 1 is channel 5.
const char* const kThreeChannelMap = "1,410.00000,40\r\n5,410.02500,40\r\n81,410.50000,40\r\n";

// `values` are the radio's answers to queries, by command, and `map` its answer to LINK MAP. The
// options not set here keep their defaults, and tests change them on the returned copy.
LinkCommandRadio::Options CommandRadio(std::map<std::string, std::string> values = {},
                                       std::string map = kThreeChannelMap)
{
  LinkCommandRadio::Options options;
  options.values = std::move(values);
  options.map = std::move(map);
  return options;
}

// The radio stores what each read delivered, and a link may split or join commands, so tests that
// care about the byte stream compare the pieces joined together.
std::string Joined(LinkCommandRadio& radio)
{
  std::string all;
  for (const std::string& piece : radio.Raw())
    all += piece;
  return all;
}

// Closes the channel and waits until the radio has heard the return to data mode after
// everything before (it writes and reads nothing back).
bool ClosedWith(CRadioCommandChannel& channel, LinkCommandRadio& radio, const std::string& tail)
{
  // Taken before the close, so just the bytes sent by the close are compared with `tail`.
  const std::size_t before = Joined(radio).size();
  channel.CommsClose();
  return testsupport::WaitForQuickly(
      [&] {
        const std::string all = Joined(radio);
        // The size must match exactly as well as the ending, so extra bytes in front of the return
        // sequence are noticed.
        return all.size() == before + tail.size() && all.compare(before, tail.size(), tail) == 0;
      },
      std::chrono::seconds(5));
}

// Connects a channel to COM8:, which is mapped to a pseudo-terminal. Each test puts a radio on the
// other end of line_, opens a channel with Direct and checks the bytes the radio heard.
class RadioCommandChannelTest : public ::testing::Test {
protected:
  // `readTotal` limits the wait for a reply. Tests where the radio stays silent pass a small
  // value, since every unanswered try costs that wait. The channel is given the radio's address,
  // so the radio must outlive it.
  template <class Channel> std::unique_ptr<Channel> Direct(CGNSSRadio& radio, DWORD readTotal = 1000)
  {
    auto channel = std::make_unique<Channel>(CString(L"COM8:"), &radio, nullptr);
    channel->SetWaits(dovreltest::QuickCommandWaits(readTotal));
    channel->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    return channel;
  }

  testsupport::PtyLine line_;
  // Declared after line_ because its initialiser uses the line's slave path, and members are
  // initialised in the order of their declaration.
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  std::vector<DWORD> tried_;
};

} // namespace command_channel_test

using namespace command_channel_test;

// Alinco pads its numbers to a width that depends on the command: channel 5 goes out as 05, user
// code 7 as 007, power 3 unpadded. Arwest sends plain numbers. Its SetChannel takes a position in
// the channel map, so 1 sends channel 5, while Alinco's takes the number itself.
TEST_F(RadioCommandChannelTest, SettingsGoOutWithEachRadiosPadding)
{
  LinkCommandRadioOnPty peer(line_, 38400, CommandRadio());
  CRadioAlincoDigital alincoRadio(L"CMR", 8, 38400);
  CRadioArwestUHF arwestRadio(L"CMR", 8, 38400);
  auto alinco = Direct<CAlincoComms>(alincoRadio);
  ASSERT_EQ(alinco->SoftConnect(nullptr), 1);
  // The setters are wrapped as functions, so a row can name a different method and still share one
  // loop.
  struct Case {
    std::function<int()> set;
    const char* bytes;
  };
  const Case alincoCases[] = {
      {[&] { return alinco->SetChannel(5); }, "LINK CHAN 05\r\n"},
      {[&] { return alinco->SetUserCode(7); }, "LINK UCODE 007\r\n"},
      {[&] { return alinco->SetChannelSearch(1); }, "LINK SCAN 01\r\n"},
      {[&] { return alinco->SetFlow(1); }, "LINK FLOW 01\r\n"},
      {[&] { return alinco->SetTxPower(27); }, "LINK PWRB 27\r\n"},
      {[&] { return alinco->SetPower(3); }, "LINK PWR 3\r\n"},
      {[&] { return alinco->SetBufferSize(1024); }, "LINK BUFFSIZE 1024\r\n"},
      {[&] { return alinco->SetLinkProtocol(13); }, "LINK PROT 13\r\n"},
      {[&] { return alinco->SetPortRateCode(7); }, "MPORT RATE 7\r\n"},
  };
  for (const Case& c : alincoCases) {
    EXPECT_EQ(c.set(), 1) << c.bytes;
    // A setter returns after the radio's reply, so its command is already the last piece stored.
    EXPECT_EQ(peer.Radio().Raw().back(), c.bytes);
  }
  // The close is awaited before the second channel opens the same port, so its bytes cannot mix
  // with the Arwest channel's escape.
  EXPECT_TRUE(ClosedWith(*alinco, peer.Radio(), "++++\r\n"));

  auto arwest = Direct<CArwestUHFComms>(arwestRadio);
  ASSERT_EQ(arwest->SoftConnect(nullptr), 1);
  const Case arwestCases[] = {
      {[&] { return arwest->SetChannel(1); }, "LINK CHAN 5\r\n"},
      {[&] { return arwest->SetTxPower(27); }, "LINK PWRB 27\r\n"},
      {[&] { return arwest->SetModulation(5); }, "LINK MOD 5\r\n"},
      {[&] { return arwest->SetLinkProtocol(12); }, "LINK PROT 12\r\n"},
      {[&] { return arwest->SetFec(1); }, "LINK FEC 1\r\n"},
      {[&] { return arwest->SetLinkRtr(0); }, "LINK RTR 0\r\n"},
      {[&] { return arwest->SetScrambling(255); }, "LINK SCRAM 255\r\n"},
      {[&] { return arwest->SetChannelSpacing(1); }, "LINK SPACE 1\r\n"},
      {[&] { return arwest->SetPortRateCode(9); }, "MPORT RATE 9\r\n"},
  };
  for (const Case& c : arwestCases) {
    EXPECT_EQ(c.set(), 1) << c.bytes;
    EXPECT_EQ(peer.Radio().Raw().back(), c.bytes);
  }
  EXPECT_TRUE(ClosedWith(*arwest, peer.Radio(), "\r\nDATAMODE\r\n"));
}

// The Alinco radios share one channel class, so the ending of the escape is decided by the radio
// type passed in. The sequence that leaves command mode is the same for both.
TEST_F(RadioCommandChannelTest, EscapeSequenceEndsWithCrLfOnlyForTheRadio2)
{
  struct Case {
    // A function and not a finished channel, so each channel is created after the radio of its own
    // round is on the line.
    std::function<std::unique_ptr<CRadioCommandChannel>(CGNSSRadio&)> make;
    std::unique_ptr<CGNSSRadio> radio;
    const char* escape;
    const char* leave;
  };
  Case cases[3] = {
      {[this](CGNSSRadio& r) { return Direct<CAlincoComms>(r); },
       std::make_unique<CRadioAlincoDigital>(L"CMR", 8), "++++", "++++\r\n"},
      {[this](CGNSSRadio& r) { return Direct<CAlincoComms>(r); }, std::make_unique<CRadioAlinco2>(L"CMR", 8),
       "++++\r\n", "++++\r\n"},
      {[this](CGNSSRadio& r) { return Direct<CArwestUHFComms>(r); },
       std::make_unique<CRadioArwestUHF>(L"CMR", 8), "++++", "\r\nDATAMODE\r\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.escape);
    LinkCommandRadioOnPty peer(line_, 38400, CommandRadio());
    auto channel = c.make(*c.radio);
    ASSERT_EQ(channel->SoftConnect(nullptr), 1);
    EXPECT_TRUE(channel->CommandMode());
    ASSERT_FALSE(peer.Radio().Raw().empty());
    // The first bytes on the line must be the escape; whatever came earlier would reach the radio
    // in data mode.
    EXPECT_EQ(peer.Radio().Raw().front(), c.escape);
    EXPECT_TRUE(ClosedWith(*channel, peer.Radio(), c.leave));
  }
}

// Arwest tries the escape three times, Alinco five. The number heard is one more than the number
// ignored, up to that limit: 2 ignored gives 3, while 5 ignored leaves Alinco at 5 and the connect
// fails. An ERROR reply uses up a try just as silence does.
TEST_F(RadioCommandChannelTest, EscapeRepliesAndTries)
{
  struct Case {
    const char* reply;
    int ignored;
    bool alinco;
    int result;
    std::size_t escapes; // escape sequences the radio heard
  };
  const Case cases[] = {
      {"@01\r\n", 0, false, 1, 1}, // already in command mode counts
      {"@00\r\n", 2, false, 1, 3}, // the third Arwest try
      {"@00\r\n", 3, false, 0, 3}, // and no fourth
      {"@00\r\n", 4, true, 1, 5},  // the fifth Alinco try
      {"@00\r\n", 5, true, 0, 5},  {"ERROR\r\n", 0, true, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + std::to_string(c.ignored) + (c.alinco ? " alinco" : " arwest"));
    auto options = CommandRadio();
    options.escapeReply = c.reply;
    options.ignoreEscapes = c.ignored;
    LinkCommandRadioOnPty peer(line_, 38400, options);
    CRadioAlincoDigital alincoRadio(L"CMR", 8);
    CRadioArwestUHF arwestRadio(L"CMR", 8);
    std::unique_ptr<CRadioCommandChannel> channel;
    if (c.alinco)
      channel = Direct<CAlincoComms>(alincoRadio, 150);
    else
      channel = Direct<CArwestUHFComms>(arwestRadio, 150);
    EXPECT_EQ(channel->SoftConnect(nullptr), c.result);
    // Counted before the close, since Alinco's return to data mode starts with the same four
    // characters. Tries at other rates do not add to it, as the radio hears only at 38400.
    const auto escapes = peer.Radio().HeardStarting("++++");
    EXPECT_EQ(escapes.size(), c.escapes);
    EXPECT_EQ(channel->CommandMode(), c.result == 1);
    // After a failed connect the radio never entered command mode, so nothing may be sent to leave
    // it.
    EXPECT_TRUE(ClosedWith(*channel, peer.Radio(),
                           !c.result  ? ""
                           : c.alinco ? "++++\r\n"
                                      : "\r\nDATAMODE\r\n"));
  }
}

// The channel keeps the rate the radio was found at apart from the rate wanted. SetBaudRate sends
// the code of the wanted rate, 7 for 38400, at the old rate, and then moves this side of the port.
TEST_F(RadioCommandChannelTest, RadioFoundAt9600IsMovedToThePortRate)
{
  CRadioArwestUHF radio(L"CMR", 8, 38400);
  auto channel = Direct<CArwestUHFComms>(radio, 100);
  {
    // The scope takes the 9600 radio off the line before the 38400 one is put on it.
    LinkCommandRadioOnPty at9600(line_, 9600, CommandRadio());
    ASSERT_EQ(channel->SoftConnect(nullptr), 1);
    EXPECT_EQ(channel->RadioBaudRate(), 9600u);
    EXPECT_EQ(channel->PortBaudRate(), 38400u);
    EXPECT_EQ(tried_, (std::vector<DWORD>{38400, 9600}));
    EXPECT_EQ(channel->ChannelNumbers(), (std::vector<std::int32_t>{1, 5, 81})); // read at the rate found
    EXPECT_EQ(channel->SetBaudRate(), 1);
    const auto raw = at9600.Radio().Raw();
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), "MPORT RATE 7\r\n");
  }
  // This side now works at 38400: a radio there hears the next setting.
  auto options = CommandRadio();
  LinkCommandRadioOnPty at38400(line_, 38400, options);
  // The channel believes it is still in command mode and sends no new escape, so the second radio
  // is put into command mode directly.
  at38400.Radio().Answer("++++"); // the radio kept its command mode across the move
  EXPECT_EQ(channel->SetLinkProtocol(12), 1);
  EXPECT_EQ(at38400.Radio().Raw().back(), "LINK PROT 12\r\n");
}

TEST_F(RadioCommandChannelTest, SetBaudRateAtThePortRateSendsNothing)
{
  LinkCommandRadioOnPty peer(line_, 38400, CommandRadio());
  CRadioAlincoDigital radio(L"CMR", 8);
  auto channel = Direct<CAlincoComms>(radio);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  // The connect has already sent its escape, so the test compares with this count and not with
  // zero.
  const std::size_t heard = peer.Radio().Raw().size();
  EXPECT_EQ(channel->SetBaudRate(), 1);
  EXPECT_EQ(peer.Radio().Raw().size(), heard);
  // A port rate the radio has no code for: nothing sent, the failure reported.
  channel->SetPortBaudRate(1200);
  EXPECT_EQ(channel->SetBaudRate(), 0);
  EXPECT_EQ(peer.Radio().Raw().size(), heard);
  EXPECT_EQ(CRadioCommandChannel::BaudRateCode(1200), -1);
}

// The configured rate comes first and is not repeated among the others. The radio answers nothing
// at any of the five, so the wait is kept to 20.
TEST_F(RadioCommandChannelTest, SilentRadioFailsAfterEveryOfferedRate)
{
  testsupport::SilentDevice silent(line_);
  CRadioArwestUHF radio(L"CMR", 8, 38400);
  auto channel = Direct<CArwestUHFComms>(radio, 20);
  EXPECT_EQ(channel->SoftConnect(nullptr), 0);
  EXPECT_FALSE(channel->CommandMode());
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400, 9600, 19200, 57600, 115200}));
  channel->CommsClose();
}

TEST_F(RadioCommandChannelTest, MissingPortFailsAtOnce)
{
  CRadioArwestUHF radio(L"CMR", 8, 38400);
  // Maps COM77: to a path that does not exist, so opening the port fails.
  testsupport::ScopedComName missing{77, "/nonexistent/velmora-com77"};
  CArwestUHFComms channel(CString(L"COM77:"), &radio, nullptr);
  channel.SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
  EXPECT_EQ(channel.SoftConnect(nullptr), 0);
  // No rate is reported: the search must not start on a port that did not open.
  EXPECT_TRUE(tried_.empty());
}

// The two radios accept different powers: 10 is good for Alinco and refused for Arwest, 45 the
// other way round. Text that is no number reads as 0 with success, but blanks or silence are
// failures. Scrambling is kept in one byte, so 300 comes back as 300 - 256 = 44.
TEST_F(RadioCommandChannelTest, QueryRepliesAreJudgedByEachRadio)
{
  struct Case {
    const char* command;
    const char* reply; // "" : the radio says nothing
    bool alinco;
    int result;
    int value;
  };
  const Case cases[] = {
      {"LINK PWRB", "10", true, 1, 10}, // Alinco takes 10
      {"LINK PWRB", "10", false, 0, 0}, // the Arwest radio does not
      {"LINK PWRB", "45", false, 1, 45}, {"LINK PWRB", "45", true, 0, 0},
      {"LINK PWRB", "27", true, 1, 27},  {"LINK UCODE", "007", true, 1, 7},
      {"LINK UCODE", "   ", true, 0, 0},                                              // only white space
      {"LINK CHAN", "", true, 0, 0},                                                  // silence
      {"LINK SCAN", "on", true, 1, 0},                                                // no number reads as 0
      {"LINK MOD", "5", false, 1, 5},    {"LINK SCRAM", "300", false, 1, 300 & 0xFF}, // one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.reply + (c.alinco ? " alinco" : " arwest"));
    std::map<std::string, std::string> values;
    // An empty reply is left out of the map, which makes the radio stay silent on that command.
    if (*c.reply)
      values[c.command] = c.reply;
    LinkCommandRadioOnPty peer(line_, 38400, CommandRadio(values));
    CRadioAlincoDigital alincoRadio(L"CMR", 8);
    CRadioArwestUHF arwestRadio(L"CMR", 8);
    // -1 is not a value in the table, so it shows whether a failed query wrote to the caller's
    // variable.
    int value = -1;
    int result = 0;
    if (c.alinco) {
      auto channel = Direct<CAlincoComms>(alincoRadio, 100);
      ASSERT_EQ(channel->SoftConnect(nullptr), 1);
      const std::string command = c.command;
      if (command == "LINK PWRB")
        result = channel->GetTxPower(value);
      else if (command == "LINK UCODE")
        result = channel->GetUserCode(value);
      else if (command == "LINK CHAN")
        result = channel->GetChannel(value);
      else
        result = channel->GetChannelSearch(value);
    } else {
      auto channel = Direct<CArwestUHFComms>(arwestRadio, 100);
      ASSERT_EQ(channel->SoftConnect(nullptr), 1);
      // The last branch takes every command not named before it, so a row with a new command needs
      // a branch of its own, here and in the Alinco part.
      const std::string command = c.command;
      if (command == "LINK PWRB") {
        result = channel->GetTxPower(value);
      } else if (command == "LINK MOD") {
        unsigned mod = 0;
        result = channel->GetModulation(mod);
        value = static_cast<int>(mod);
      } else {
        std::uint8_t scrambling = 0;
        result = channel->GetScrambling(scrambling);
        value = scrambling;
      }
    }
    EXPECT_EQ(result, c.result);
    if (c.result)
      EXPECT_EQ(value, c.value);
    else
      EXPECT_EQ(value, -1); // a failed query leaves the value alone
    // Each reply becomes a seed named after its command and text.
    testsupport::LeaveFuzzSeed("radiocommandreply", std::string(c.command) + c.reply, c.reply);
  }
}

// The radio sends 2 + 140 = 142 characters. 99 are kept and a terminator follows, so both the
// returned string and the C string from Reply() end at the same place.
TEST_F(RadioCommandChannelTest, LongReplyIsCutAt99BytesAndTerminated)
{
  LinkCommandRadioOnPty peer(line_, 38400, CommandRadio({{"LINK PROT", "12" + std::string(140, 'x')}}));
  CRadioArwestUHF radio(L"CMR", 8);
  auto channel = Direct<CArwestUHFComms>(radio);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  std::string reply;
  ASSERT_EQ(channel->QueryParam("LINK PROT", reply), 1);
  EXPECT_EQ(reply.size(), 99u);
  EXPECT_EQ(std::strlen(channel->Reply()), 99u);
}

// The interface speaks in positions, the radio in channel numbers. The connect reads the map until
// two reads agree; every later channel call is translated through it.
TEST_F(RadioCommandChannelTest, ChannelMapIsReadOnConnectAndChannelsGoByPosition)
{
  LinkCommandRadioOnPty peer(line_, 38400, CommandRadio({{"LINK CHAN", "81"}}));
  CRadioArwestUHF radio(L"CMR", 8);
  auto channel = Direct<CArwestUHFComms>(radio, 200);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  EXPECT_EQ(channel->ChannelNumbers(), (std::vector<std::int32_t>{1, 5, 81}));
  EXPECT_EQ(channel->ChannelValues(), (std::vector<std::int32_t>{40, 40, 40}));
  // The same map twice: the second read confirms the first.
  EXPECT_EQ(peer.Radio().HeardStarting("LINK MAP").size(), 2u);
  int index = -1;
  // The radio answers 81, which is the third entry of the map and so position 2.
  EXPECT_EQ(channel->GetChannel(index), 1);
  EXPECT_EQ(index, 2);
  const std::size_t heard = peer.Radio().Raw().size();
  // Valid positions are 0 to 2. Others are refused before anything is sent, as the unchanged count
  // below shows.
  EXPECT_EQ(channel->SetChannel(3), 0); // the list's length
  EXPECT_EQ(channel->SetChannel(-1), 0);
  EXPECT_EQ(peer.Radio().Raw().size(), heard);
  EXPECT_EQ(channel->SetChannel(0), 1);
  EXPECT_EQ(peer.Radio().Raw().back(), "LINK CHAN 1\r\n");
  // A channel the map does not hold.
  EXPECT_EQ(channel->SetLinkProtocol(1), 1);
  // The radio now reports channel 1, set above, and this is position 0.
  EXPECT_EQ(channel->GetChannel(index), 1);
  EXPECT_EQ(index, 0);
  // The closing "@00" is added by hand because the map text lacks it and ParseChannelMap parses
  // nothing without it.
  testsupport::LeaveFuzzSeed("arwestchannelmap", "three", std::string(kThreeChannelMap) + "@00\r\n");
}

// The number of a line is stored before its value is looked for. The second line therefore leaves
// 5 in the numbers and nothing in the values, and the third line, channel 9, is not reached.
TEST_F(RadioCommandChannelTest, MapLineWithOneCommaEndsThePass)
{
  LinkCommandRadioOnPty peer(line_, 38400,
                             CommandRadio({}, "1,410.00000,40\r\n5,410.02500\r\n9,410.05000,37\r\n"));
  CRadioArwestUHF radio(L"CMR", 8);
  auto channel = Direct<CArwestUHFComms>(radio, 200);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1); // the map's result is not the connect's
  // A bad map fails this call but not the connect, so a caller who needs the channels must check
  // this result.
  EXPECT_EQ(channel->GetChannelMap(), 0);
  // What the last pass parsed: two numbers, one value.
  EXPECT_EQ(channel->ChannelNumbers(), (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(channel->ChannelValues(), (std::vector<std::int32_t>{40}));
  // Five passes of two reads each, at the connect and again.
  EXPECT_EQ(peer.Radio().HeardStarting("LINK MAP").size(), 20u);
  int index = 0;
  EXPECT_EQ(channel->GetChannel(index), 0);
}

// The reply is parsed line by line up to "@00". Blanks around a number are allowed and fields
// after the third are ignored. A line that fails ends the parse with 0 but keeps what was read so
// far, so the two lists can differ in length.
TEST_F(RadioCommandChannelTest, MapParseTable)
{
  struct Case {
    const char* reply;
    int result;
    std::vector<std::int32_t> numbers;
    std::vector<std::int32_t> values;
  };
  const Case cases[] = {
      {"1,410.0,40\n2,410.1,33\n@00\n", 1, {1, 2}, {40, 33}},
      {"1,410.0,40\r\n@00\r\n", 1, {1}, {40}},
      {"@00\r\n", 1, {}, {}},
      {"1,410.0,40\r\n", 0, {}, {}}, // no "@00": nothing parsed
      {"", 0, {}, {}},
      {"1,410.0\n@00\n", 0, {1}, {}},   // one comma
      {"1,410.0,x\n@00\n", 0, {1}, {}}, // a value that is no number
      {"a,410.0,40\n@00\n", 0, {}, {}}, // a channel that is no number
      {"7,410.0,40,extra\n@00\n", 1, {7}, {40}},
      {"  3 ,410.0, 27\n@00\n", 1, {3}, {27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Filled with 99 to tell the two failures apart: without "@00" the lists are left as they
    // were, with it they are emptied before the parse.
    std::vector<std::int32_t> numbers{99}, values{99};
    EXPECT_EQ(CArwestUHFComms::ParseChannelMap(c.reply, numbers, values), c.result);
    // For rows without "@00" the expected lists of the table are not used.
    if (*c.reply && std::strstr(c.reply, "@00")) {
      EXPECT_EQ(numbers, c.numbers);
      EXPECT_EQ(values, c.values);
    } else {
      EXPECT_EQ(numbers, (std::vector<std::int32_t>{99})); // untouched
    }
    testsupport::LeaveFuzzSeed(
        "arwestchannelmap", std::to_string(std::strlen(c.reply)) + "-" + std::to_string(c.result), c.reply);
  }
}

// A refusal and silence both count as a failed save. The command goes out in all three rows, so
// the result depends on the reply alone.
TEST_F(RadioCommandChannelTest, SaveIsDecidedByTheFirstReply)
{
  struct Case {
    const char* reply;
    int result;
  };
  for (const Case& c : {Case{"@00\r\n", 1}, Case{"@02\r\n", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.reply);
    auto options = CommandRadio();
    options.saveReply = c.reply;
    LinkCommandRadioOnPty peer(line_, 38400, options);
    CRadioAlincoDigital radio(L"CMR", 8);
    auto channel = Direct<CAlincoComms>(radio, 30);
    // The quick waits are taken over and one field changed; a fresh object would bring back the
    // other default waits. Three reads of 30 keep the silent row short.
    auto waits = channel->Waits();
    waits.SaveReads = 3;
    channel->SetWaits(waits);
    ASSERT_EQ(channel->SoftConnect(nullptr), 1);
    EXPECT_EQ(channel->SaveSettings(), c.result);
    EXPECT_EQ(peer.Radio().Raw().back(), "SAVE\r\n");
  }
}

TEST_F(RadioCommandChannelTest, KeepAliveRawCommandsAndClose)
{
  LinkCommandRadioOnPty peer(line_, 38400, CommandRadio());
  CRadioArwestUHF radio(L"CMR", 8);
  auto channel = Direct<CArwestUHFComms>(radio, 200);
  ASSERT_EQ(channel->SoftConnect(nullptr), 1);
  channel->KeepAlive();
  channel->SendLineEnd();
  // Neither call waits for a reply, so the test has to wait for the bytes. Each sends a bare line
  // end, which makes two after the LINK MAP of the connect.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return Joined(peer.Radio()).ends_with("LINK MAP\r\n\r\n\r\n"); }, std::chrono::seconds(5)));
  // The radio takes a bare line end as an empty command.
  EXPECT_EQ(peer.Radio().Heard().back(), "");
  EXPECT_EQ(channel->SendRadioCommand("LINK FEC 1\r\n"), 1);
  EXPECT_EQ(channel->SendRadioCommand("SAVE\r\n"), 1);
  // SendRadioCommand succeeds on the radio's "@00" acknowledgement, so a query sent through it
  // fails even when the radio answers properly.
  EXPECT_EQ(channel->SendRadioCommand("LINK FEC\r\n"), 0); // a value, no "@00"
  EXPECT_TRUE(ClosedWith(*channel, peer.Radio(), "\r\nDATAMODE\r\n"));
  EXPECT_FALSE(channel->CommandMode());
  EXPECT_FALSE(peer.Radio().CommandMode());
  const std::size_t heard = peer.Radio().Raw().size();
  // The first close already left command mode, so a second one must find nothing to do and can be
  // called freely.
  channel->CommsClose(); // no second return to data mode
  EXPECT_EQ(peer.Radio().Raw().size(), heard);
}

// The return to data mode belongs to a channel that entered command mode. A failed connect must
// not send it.
TEST_F(RadioCommandChannelTest, CloseWithoutCommandModeSendsNoReturn)
{
  CRadioAlincoAnalog radio(L"CMR", 8);
  auto options = CommandRadio();
  // Far more than Alinco's five tries, so no escape is ever answered.
  options.ignoreEscapes = 100;
  LinkCommandRadioOnPty peer(line_, 38400, options);
  auto channel = Direct<CAlincoComms>(radio, 20);
  EXPECT_EQ(channel->SoftConnect(nullptr), 0);
  channel->CommsClose();
  // Only escape attempts reached the radio (a link may deliver two of them in one read).
  const std::string heard = Joined(peer.Radio());
  // An escape is four plus signs, so the length stays a multiple of four however the reads were
  // joined. A return sequence, "++++\r\n", would add six bytes and break both this check and the
  // next.
  EXPECT_EQ(heard.size() % 4, 0u) << heard;
  EXPECT_EQ(heard.find_first_not_of('+'), std::string::npos) << heard;
}
