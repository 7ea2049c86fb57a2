// The digital UHF 2 radio's set-up link against the radio on a pseudo-terminal ("COM8:", direct)
// and on a port of the receiver simulator through the receiver's pipes: command mode, the set and
// query texts, the named parameters and their limits, the port rate, saving, the keep-alive,
// closing, and the channel map, whose reader is also pinned on its own.
#include "dovrel/radio/DigitalUHF2Comms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/support/DigitalUHF2Peer.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace digital_uhf2_comms_test {
namespace {

using Map = std::vector<DigitalUHF2Channel>;

TEST(DigitalUHF2Map, LinesGiveFrequencyBandwidthAndPower)
{
  // The map is compared only when the reply counts as read.
  struct Case {
    const char* what;
    std::string reply;
    bool read;
    Map map;
  };
  // "@00" may stand anywhere in the reply, even before the channels, but without it nothing is
  // accepted. A line with no comma is passed over, while a line that has one must be complete: one
  // bad line fails the whole map, even after a good one. The frequency is more lenient and falls
  // back to 0, as for 1e400, which overflows to infinity.
  const Case cases[] = {
      {"two channels",
       "438125000,0,30\r\n438250000,1,27\r\n@00\r\n",
       true,
       {{438125000.0, 0, 30}, {438250000.0, 1, 27}}},
      {"lines without a comma are skipped",
       "LINK MAP\r\n450000000,2,33\r\nend\r\n@00",
       true,
       {{450000000.0, 2, 33}}},
      {"no channel at all", "@00\r\n", true, {}},
      {"without @00", "438125000,0,30\r\n", false, {}},
      {"a first comma and no second", "438125000,0,30\r\n438250000,1\r\n@00\r\n", false, {}},
      {"a bandwidth that is no digit", "438125000,x,30\r\n@00\r\n", false, {}},
      {"a comma at the line's end", "438125000,\r\n@00\r\n", false, {}},
      {"the last line without its end", "@00\r\n438125000,1,27", true, {{438125000.0, 1, 27}}},
      {"a frequency that is no number counts as 0", "abc,0,30\r\n@00\r\n", true, {{0.0, 0, 30}}},
      // What the C library reads as no finite number is no frequency either.
      {"a frequency of nan or infinity counts as 0",
       "nan,0,30\r\n-INF,1,27\r\ninfinity,2,33\r\n1e400,0,1\r\n@00\r\n",
       true,
       {{0.0, 0, 30}, {0.0, 1, 27}, {0.0, 2, 33}, {0.0, 0, 1}}},
  };
  for (const Case& c : cases) {
    // Starts with a made-up channel, so that the case with no channel at all proves that the old
    // content is removed.
    Map map = {{1.0, 9, 9}};
    EXPECT_EQ(CDigitalUHF2Comms::ParseChannelMap(c.reply.data(), c.reply.size(), map), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(map, c.map) << c.what;
    }
    testsupport::LeaveFuzzSeed("digitaluhf2map", c.what, c.reply);
  }
}

TEST(DigitalUHF2Map, ReadingStopsAtTheBytesGiven)
{
  // The number after the second comma runs on past the count: only the bytes given count.
  const std::string reply = "@00\n438125000,1,2799";
  Map map;
  // Two bytes fewer end the input after "27", though "99" still follows in memory. A reader that
  // ran on to the first non-digit would report 2799.
  ASSERT_TRUE(CDigitalUHF2Comms::ParseChannelMap(reply.data(), reply.size() - 2, map));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map[0].maxPower, 27u);
  // "@00" cut by the count is not there.
  EXPECT_FALSE(CDigitalUHF2Comms::ParseChannelMap(reply.data(), 2, map));
}

TEST(DigitalUHF2Reply, KeptTerminatedInsideItsBuffer)
{
  char reply[CDigitalUHF2Comms::kBufferSize];
  const std::string longer(150, '7');
  // The filler makes a missing terminator show, as strlen would then run past the stored text.
  std::memset(reply, 'x', sizeof reply);
  // Of 150 characters 99 are kept and then terminated; the return value is the length stored, not
  // the length offered.
  EXPECT_EQ(CDigitalUHF2Comms::StoreReply(longer.data(), longer.size(), reply, false), 99u);
  EXPECT_EQ(std::strlen(reply), 99u);
  // The literal is split because "\01" would be read as one octal character, and the length is
  // given because the text would otherwise end at the NUL.
  const std::string withNul("@0\0"
                            "1\r\n",
                            6);
  // The NUL is stored as a blank, so the text stays six characters long and can be read as a C
  // string. That blank also keeps "@0" and "1" apart, which is why the reply does not count as
  // done below.
  EXPECT_EQ(CDigitalUHF2Comms::StoreReply(withNul.data(), withNul.size(), reply, true), 6u);
  EXPECT_STREQ(reply, "@0 1\r\n");
  EXPECT_FALSE(CDigitalUHF2Comms::ReplyDone(reply, true));
  EXPECT_TRUE(CDigitalUHF2Comms::ReplyDone("x@01", true));
  EXPECT_FALSE(CDigitalUHF2Comms::ReplyDone("x@01", false));
  // Blanks in front are skipped and reading stops at the first character that is no digit; with no
  // number in front the result is 0.
  EXPECT_EQ(CDigitalUHF2Comms::LeadingNumber(" 500\r\n@00"), 500);
  EXPECT_EQ(CDigitalUHF2Comms::LeadingNumber("@00"), 0);
  // The seed's name joins its length and its first character, so the two four-character replies
  // get different names, "42" and "4 ".
  for (const char* seed : {"500\r\n@00\r\n", "@01\r\n", "25\r\n", "  \r\n"})
    testsupport::LeaveFuzzSeed("digitaluhf2reply", std::to_string(std::strlen(seed)) + seed[0], seed);
}

// The guard times around "DATAMODE" are told apart from the other waits by their length.
constexpr DWORD kDataModeGuard = 7;

// Pauses return at once, but the read timeouts stay above zero because the answers come from a
// peer that needs a moment. With nothing added per byte, a read's limit does not depend on how
// much it asks for.
DigitalUHF2Waits QuickWaits(DWORD readTotal = 150)
{
  DigitalUHF2Waits waits;
  waits.Pause = [](DWORD) {};
  waits.ReadInterval = 5;
  waits.ReadPerByte = 0;
  waits.ReadPerCall = readTotal;
  waits.CommandModeReply = 50;
  waits.SaveRead = 50;
  waits.MapRead = 200;
  waits.PipeReply = 1000;
  waits.KeepAliveReply = 1000;
  waits.DataModeGuard = kDataModeGuard;
  return waits;
}

// The radio's state lives in peer_, and pty_ plays it on the line at 38400, while the record says
// 9600. pty_ is built from line_ and peer_, so it has to be declared after both.
class DigitalUHF2Direct : public ::testing::Test {
protected:
  std::unique_ptr<CDigitalUHF2Comms> Link(DWORD readTotal = 150)
  {
    auto link = std::make_unique<CDigitalUHF2Comms>(CString(L"COM8:"), &radio_, nullptr);
    DigitalUHF2Waits waits = QuickWaits(readTotal);
    // The empty pause is replaced by the peer's own, which is given the same length that
    // QuickWaits sets as the guard time. The two must agree, or the peer could not recognise the
    // guard around DATAMODE.
    waits.Pause = peer_.DataModeGuard(kDataModeGuard);
    link->SetWaits(waits);
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    return link;
  }
  // A link in command mode with the radio's map read.
  std::unique_ptr<CDigitalUHF2Comms> Connected(DWORD readTotal = 150)
  {
    // A fatal assertion cannot be used in a function that returns a value, so a failed connect is
    // recorded and the test goes on with the unconnected link.
    auto link = Link(readTotal);
    EXPECT_EQ(link->SoftConnect(nullptr), 1);
    return link;
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioDigitalUHF2 radio_{L"CMR", 8, 9600};
  dovreltest::DigitalUHF2Peer peer_;
  std::unique_ptr<testsupport::PtyPeer> pty_ = std::make_unique<testsupport::PtyPeer>(
      line_, testsupport::LineSettings{38400, 8, 0, 0}, peer_.Answerer());
  std::vector<DWORD> tried_;
};

} // namespace

TEST_F(DigitalUHF2Direct, ConnectsAtItsFirstRateInCommandModeWithTheMapRead)
{
  auto link = Link();
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_TRUE(link->CommandMode());
  EXPECT_TRUE(link->Direct());
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400})) << "direct mode starts at 38400 whatever the record says";
  EXPECT_EQ(link->CurrentBaudRate(), 38400u);
  // One request for command mode is five escapes, so the first request was enough.
  EXPECT_EQ(peer_.Escapes(), 5);
  // The map is asked for twice even when all goes well, because an answer is accepted only once a
  // second one equals it.
  EXPECT_EQ(peer_.Lines(), (std::vector<std::string>{"LINK MAP", "LINK MAP"}));
  EXPECT_EQ(link->ChannelMap(), (Map{{438125000.0, 0, 30}, {438250000.0, 1, 27}}));
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, SetsAndQueriesSendTheNameTheValueAndALineEnd)
{
  auto link = Connected();
  struct Case {
    const char* what;
    std::function<bool()> call;
    const char* sent;
  };
  int value = -1;
  BYTE byte = 0;
  // The order of the rows matters: the peer remembers what was set, and the later reads expect
  // those values, such as protocol 7 and port rate 4. Channel 1 can be set because the map read on
  // connecting has two entries.
  const Case cases[] = {
      {"set", [&] { return link->SetValue("LINK PWRW", 500); }, "LINK PWRW 500\r\n"},
      {"power", [&] { return link->SetPower(200); }, "LINK PWRW 200\r\n"},
      {"protocol", [&] { return link->SetProtocol(7); }, "LINK PROT 7\r\n"},
      {"modulation", [&] { return link->SetModulation(5); }, "LINK MOD 5\r\n"},
      {"fec", [&] { return link->SetFEC(1); }, "LINK FEC 1\r\n"},
      {"scrambling", [&] { return link->SetScrambling(1); }, "LINK SCRAM 1\r\n"},
      {"spacing", [&] { return link->SetChannelSpacing(1); }, "LINK SPACE 1\r\n"},
      {"channel", [&] { return link->SetChannel(1); }, "LINK UCHAN 1\r\n"},
      {"port rate", [&] { return link->SetPortRate(4); }, "MPORT RATE 4\r\n"},
      {"query", [&] { return link->QueryValue("LINK PWRW", nullptr); }, "LINK PWRW\r\n"},
      {"get protocol", [&] { return link->GetProtocol(value) && value == 7; }, "LINK PROT\r\n"},
      {"get modulation", [&] { return link->GetModulation(value) && value == 5; }, "LINK MOD\r\n"},
      {"get fec", [&] { return link->GetFEC(value) && value == 1; }, "LINK FEC\r\n"},
      {"get scrambling", [&] { return link->GetScrambling(byte) && byte == 1; }, "LINK SCRAM\r\n"},
      {"get spacing", [&] { return link->GetChannelSpacing(byte) && byte == 1; }, "LINK SPACE\r\n"},
      {"get channel", [&] { return link->GetChannel(value) && value == 1; }, "LINK UCHAN\r\n"},
      {"get port rate", [&] { return link->GetPortRate(value) && value == 4; }, "MPORT RATE\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.call()) << c.what;
    // Command() still holds the text of the last command, line end included, after its answer has
    // come.
    EXPECT_STREQ(link->Command(), c.sent) << c.what;
  }
  // Power was set twice, to 500 and then to 200, and the later value stands.
  EXPECT_EQ(peer_.Value("LINK PWRW"), 200);
  EXPECT_FALSE(link->SetValue("LINK NONE", 1)) << "an answer without @00";
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, PowerOutsideTheListReadsAsZeroAndABlankAnswerFails)
{
  auto link = Connected();
  struct Case {
    const char* answer;
    bool result;
    int power;
  };
  // A number that is not among the powers, such as 25 or 5000, is a successful read of 0. "10\r\n"
  // shows that a value is taken without "@00". A blank or empty answer fails and leaves the
  // caller's -1 alone.
  const Case cases[] = {{"25\r\n@00\r\n", true, 0}, {"1000\r\n@00\r\n", true, 1000},
                        {"10\r\n", true, 10},       {"5000\r\n@00\r\n", true, 0},
                        {" \r\n", false, -1},       {"", false, -1}};
  for (const Case& c : cases) {
    {
      // The lock is held only in this block: the peer needs the state to answer, so keeping it
      // during GetPower would block the reply.
      std::lock_guard<std::mutex> hold(peer_.state->lock);
      peer_.state->overrides["LINK PWRW"] = c.answer;
    }
    int power = -1;
    EXPECT_EQ(link->GetPower(power), c.result) << c.answer;
    EXPECT_EQ(power, c.power) << c.answer;
  }
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, ChannelsOutsideTheMapAreRefusedUnsent)
{
  auto link = Connected();
  ASSERT_EQ(link->ChannelMap().size(), 2u);
  const auto before = peer_.Lines();
  // The map has two entries, so 0 and 1 are the valid channels and 2 is the first one past the
  // end.
  EXPECT_FALSE(link->SetChannel(2));
  EXPECT_FALSE(link->SetChannel(-1));
  EXPECT_EQ(peer_.Lines(), before);
  // The same limits hold for what the radio reports. The query is answered, but an index without a
  // map entry is refused and the caller's 7 stays.
  for (int reported : {2, -1}) {
    {
      std::lock_guard<std::mutex> hold(peer_.state->lock);
      peer_.state->values["LINK UCHAN"] = reported;
    }
    int index = 7;
    EXPECT_FALSE(link->GetChannel(index)) << reported;
    EXPECT_EQ(index, 7);
  }
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, PortRateIsToldByItsCodeAndARateWithoutOneSendsNothing)
{
  auto link = Connected();
  link->SetTargetBaudRate(38400);
  // The baseline for all three rates below; it remains valid until a command really goes out.
  auto before = peer_.Lines().size();
  EXPECT_TRUE(link->ApplyPortRate());
  EXPECT_EQ(peer_.Lines().size(), before) << "38400 to 38400 sends nothing";

  // No code exists for 31250, so the call fails before anything is sent or the port is touched.
  link->SetTargetBaudRate(31250);
  EXPECT_FALSE(link->ApplyPortRate());
  EXPECT_EQ(peer_.Lines().size(), before);
  EXPECT_EQ(line_.Line().baudRate, 38400u) << "the port keeps its rate";

  // The code has to go out at the old rate, which the radio still listens to; only then does the
  // port move to 115200.
  link->SetTargetBaudRate(115200);
  EXPECT_TRUE(link->ApplyPortRate());
  const auto lines = peer_.Lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "MPORT RATE 9");
  EXPECT_EQ(line_.Line().baudRate, 115200u);
  EXPECT_EQ(link->CurrentBaudRate(), 38400u) << "the caller records the new rate";
  // Back: the code goes out at 115200, which the radio does not hear, and the port returns.
  link->SetCurrentBaudRate(115200);
  link->SetTargetBaudRate(38400);
  // No answer is needed for success here: the call returns true and moves the port although the
  // radio did not hear the code.
  EXPECT_TRUE(link->ApplyPortRate());
  EXPECT_EQ(line_.Line().baudRate, 38400u);
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, CommandModeIsAskedForAtMostFiftyTimes)
{
  auto link = Connected(100); // every ignored request costs one silent read
  // At five escapes a request, fifty escapes are ten requests. With nine ignored the tenth
  // succeeds, with ten ignored the link gives up, and the count is 50 both times.
  for (auto [ignored, result] : {std::pair{9, true}, std::pair{10, false}}) {
    {
      std::lock_guard<std::mutex> hold(peer_.state->lock);
      // The connect has already reached command mode, so the peer is put back and its escape count
      // cleared before each round.
      peer_.state->commandMode = false;
      peer_.state->escapes = 0;
      peer_.state->ignoreRequests = ignored;
    }
    EXPECT_EQ(link->EnterCommandMode(), result) << ignored;
    EXPECT_EQ(peer_.Escapes(), 50) << ignored;
    EXPECT_STREQ(link->Command(), "LINK MAP\r\n") << "the request is no command";
  }
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, ClosingLeavesCommandModeOnlyWhenItWasReached)
{
  {
    // The inner block destroys this link before the second half opens the same port with another
    // one.
    auto link = Connected();
    link->CloseRadioPort();
    EXPECT_FALSE(link->CommandMode());
    EXPECT_EQ(peer_.Lines().back(), "DATAMODE");
    const std::string heard = peer_.Heard();
    // Twelve characters are the eight of DATAMODE with a line end on either side; the leading one
    // closes off whatever the radio had received before.
    EXPECT_EQ(heard.substr(heard.size() - 12), "\r\nDATAMODE\r\n");
    EXPECT_FALSE(peer_.CommandMode());
    const auto count = peer_.Heard().size();
    link->CloseRadioPort();
    EXPECT_EQ(peer_.Heard().size(), count) << "a second close sends nothing";
  }
  // A radio that never answers: the search fails over every rate and the close sends nothing.
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    peer_.state->ignoreRequests = 1000;
    peer_.state->heard.clear();
  }
  // The first connect left 38400 in the list, which would spoil the count of rates below.
  tried_.clear();
  // A short read total, because all requests at all rates run into it.
  auto link = Link(20);
  EXPECT_EQ(link->SoftConnect(nullptr), 0);
  EXPECT_EQ(tried_.size(), radio_.BaudTypes().size());
  const std::string before = peer_.Heard();
  link->CloseRadioPort();
  EXPECT_EQ(peer_.Heard(), before);
  EXPECT_EQ(before.find("DATAMODE"), std::string::npos);
}

TEST_F(DigitalUHF2Direct, SaveTakesTheFirstAnswerAndKeepAliveIsABareAT)
{
  auto link = Connected();
  EXPECT_TRUE(link->SaveSettings());
  EXPECT_STREQ(link->Command(), "SAVE\r\n");
  EXPECT_EQ(peer_.With([&](auto& s) { return s.saves; }), 1);
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    // An answer does arrive, but it is not "@00", so saving reports failure.
    peer_.state->overrides["SAVE"] = "@07\r\n";
  }
  EXPECT_FALSE(link->SaveSettings());
  link->SendKeepAlive();
  // The kept command has no line end, unlike the others, yet the radio receives a complete line.
  EXPECT_STREQ(link->Command(), "AT");
  EXPECT_EQ(peer_.Lines().back(), "AT");
  EXPECT_STREQ(link->Reply(), "@00\r\n");
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, LongAnswerStaysTerminatedInItsBuffer)
{
  auto link = Connected();
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    // The answer is 147 characters long, so its "@00" falls outside the 99 that are kept.
    peer_.state->overrides["LINK PROT"] = std::string(140, '8') + "\r\n@00\r\n";
  }
  char out[CDigitalUHF2Comms::kBufferSize];
  std::memset(out, 'x', sizeof out);
  // QueryValue may fill the whole buffer, so the caller's array must have kBufferSize characters.
  // The caller's copy and the link's own are cut at the same length.
  ASSERT_TRUE(link->QueryValue("LINK PROT", out));
  EXPECT_EQ(std::strlen(out), 99u);
  EXPECT_EQ(std::strlen(link->Reply()), 99u);
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Direct, MapThatCannotBeReadIsAskedForAgainAndLeavesNoChannel)
{
  auto link = Connected();
  ASSERT_EQ(link->ChannelMap().size(), 2u);
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    // The second line lacks its second comma, which makes the whole map unreadable although the
    // first line is good. The recorded lines are cleared so that only the new queries are counted.
    peer_.state->map = "438125000,0,30\r\n438250000,1\r\n@00\r\n";
    peer_.state->lines.clear();
  }
  EXPECT_EQ(link->GetChannelMap(), 0);
  // The two channels read on connecting are dropped too, so channel 0, valid until now, is refused
  // below.
  EXPECT_TRUE(link->ChannelMap().empty());
  // Each of the five attempts asks twice: the second answer equals the first.
  EXPECT_EQ(peer_.Lines(), std::vector<std::string>(10, "LINK MAP"));
  EXPECT_FALSE(link->SetChannel(0));
  link->CloseRadioPort();
}

namespace {

// The same peer sits behind the receiver's port "/dev/ser/b" here, so commands and answers pass
// through the receiver's pipes.
class DigitalUHF2Piped : public radiotest::ReceiverPipeFixture {
protected:
  void SetUp() override
  {
    // Connect has to come first, since the simulator is used right after it. The peer is then told
    // how to look up the port's present rate, so that it can compare that with its own before it
    // is attached.
    Connect();
    peer_.state->portRate = [this] { return PortRate("/dev/ser/b"); };
    sim->AttachPortPeer("/dev/ser/b", peer_);
  }
  std::unique_ptr<CDigitalUHF2Comms> Link(CGNSSRadio& radio)
  {
    // Without a COM name the link is not direct and reaches the radio through the receiver. It is
    // given a pointer to the radio, so the tests declare the radio first and it outlives the link.
    auto link = std::make_unique<CDigitalUHF2Comms>(nullptr, gps.get(), &radio);
    link->SetWaits(QuickWaits());
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    return link;
  }

  dovreltest::DigitalUHF2Peer peer_;
  std::vector<DWORD> tried_;
};

} // namespace

TEST_F(DigitalUHF2Piped, MapLongerThanOneChunkIsReadThroughThePipes)
{
  std::string map;
  Map expected;
  // A line is 16 characters, as in "430000000,0,20" and its line end, so 14 lines and the closing
  // "@00" make 229. The cast to an integer keeps to_string from adding decimals to the frequency.
  for (int i = 0; i < 14; ++i) {
    const double hz = 430000000.0 + 12500.0 * i;
    map += std::to_string(static_cast<long long>(hz)) + "," + std::to_string(i % 3) + "," +
           std::to_string(20 + i) + "\r\n";
    expected.push_back({hz, i % 3, static_cast<unsigned>(20 + i)});
  }
  map += "@00\r\n";
  // Guards the premise of the test: if the map were shortened, the read would no longer have to
  // join several chunks.
  ASSERT_GT(map.size(), 200u);
  peer_.With([&](auto& s) { s.map = map; });
  CRadioDigitalUHF2 radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_FALSE(link->Direct());
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400}));
  EXPECT_EQ(link->ChannelMap(), expected);
  link->SendKeepAlive();
  EXPECT_NE(sim->PeerInput("/dev/ser/b").find("AT\r\n"), std::string::npos);
  link->CloseRadioPort();
  EXPECT_NE(sim->PeerInput("/dev/ser/b").find("\r\nDATAMODE\r\n"), std::string::npos);
  // Closing also gives up the pipe pair, not just command mode.
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(DigitalUHF2Piped, RadioFoundAtAnotherRateIsMovedBackToTheRecordsRate)
{
  // The radio listens at 9600 while the record says 38400, so the first rate tried finds nobody.
  peer_.With([&](auto& s) { s.rate = 9600; });
  CRadioDigitalUHF2 radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400, 9600}));
  // After the connect the current rate is the one that worked and the target is still the
  // record's; ApplyPortRate works from this difference.
  EXPECT_EQ(link->CurrentBaudRate(), 9600u);
  EXPECT_EQ(link->TargetBaudRate(), 38400u);
  // Code 7 goes out at 9600, then the radio and the receiver's port both change to 38400. If only
  // one of them moved, the protocol query below would go unanswered.
  ASSERT_TRUE(link->ApplyPortRate());
  EXPECT_EQ(peer_.Lines().back(), "MPORT RATE 7");
  EXPECT_EQ(peer_.With([&](auto& s) { return s.rate; }), 38400u);
  EXPECT_EQ(PortRate("/dev/ser/b"), 38400u);
  int protocol = 0;
  EXPECT_TRUE(link->GetProtocol(protocol)) << "the radio answers at the new rate";
  EXPECT_EQ(protocol, 15);
  link->CloseRadioPort();
}

TEST_F(DigitalUHF2Piped, ConnectWhosePipeToTheRadioIsRefusedLeavesTheRadiosPortAsItWas)
{
  // The pipe from the radio's port opens; the one to it does not: the receiver refuses to tell
  // its own port's input mode, which the pipe gives back when it closes.
  sim->FailText("print,/par" + gps->Port() + "/imode");
  CRadioDigitalUHF2 radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  EXPECT_EQ(link->SoftConnect(nullptr), 0);
  EXPECT_EQ(sim->EchoOf("/dev/ser/b"), "") << "the radio's port still echoes to the receiver's own";
  EXPECT_EQ(sim->CommandPortEcho(), "");
  EXPECT_FALSE(gps->PipePairOpen());
  // Closing after a failed connect must be harmless: the port's echo is still empty afterwards.
  link->CloseRadioPort();
  EXPECT_EQ(sim->EchoOf("/dev/ser/b"), "");
}

TEST(DigitalUHF2Link, ReceiverWithoutItsLinkEndsTheConnectAtOnce)
{
  // The shared check takes the link and radio types as parameters and builds what it needs itself,
  // so no fixture is used.
  radiotest::ExpectConnectEndsAtOnceWithTheReceiverDown<CDigitalUHF2Comms, CRadioDigitalUHF2>();
}

} // namespace digital_uhf2_comms_test
