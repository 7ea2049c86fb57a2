// The PDL radio's set-up link: its frames and answer checks as bytes, its frequency words, and
// the link against a PDL radio on a port of the receiver simulator reached through the
// receiver's pipes (command mode, retries, the baud search and the rate written back, the
// advanced settings and the notices).
#include "dovrel/radio/PdlComms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/support/PdlPeer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pdl_comms_test {
namespace {

// Builds a byte string one value at a time, so zero bytes are kept and values above 0x7F pass
// through the cast. Bytes({0x00, 0x83, 0x00, 0x7C}) has size 4, where a C string literal would
// have ended at its first byte.
std::string Bytes(std::initializer_list<int> values)
{
  std::string s;
  for (int v : values)
    s += static_cast<char>(v);
  return s;
}

// The check byte is the complement of the low byte of the sum of command and payload; the lead
// 0x01 is not counted. Command 3 with payload 5 gives 0x03 + 0x05 = 0x08, complement 0xF7. In the
// last row 0x20 + 0x01 + 0x0B + 0xFF is 0x12B, so the carry is dropped and 0x2B turns into 0xD4.
TEST(PdlFrame, RequestsCarryTheComplementOfTheirSum)
{
  struct Case {
    int command;
    std::vector<BYTE> payload;
    std::string frame;
  };
  const Case cases[] = {
      {2, {}, Bytes({0x01, 0x02, 0xFD})},
      {3, {5}, Bytes({0x01, 0x03, 0x05, 0xF7})},
      {30, {}, Bytes({0x01, 0x1E, 0xE1})},
      {33, {0x01, 0x65}, Bytes({0x01, 0x21, 0x01, 0x65, 0x78})},
      {32, {0x01, 0x0B, 0xFF}, Bytes({0x01, 0x20, 0x01, 0x0B, 0xFF, 0xD4})},
  };
  for (const Case& c : cases) {
    // Six bytes hold the longest request of the table: lead byte, command, three payload bytes and
    // the check byte.
    BYTE frame[6] = {};
    const std::size_t length = CPDLComms::BuildFrame(c.command, c.payload.data(), frame);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame), length), c.frame) << c.command;
  }
  BYTE frame[6] = {};
  // Length 0 is the refusal, both for a command number BuildFrame does not know and for a null
  // payload where the command needs one. A caller has to test for it before sending.
  EXPECT_EQ(CPDLComms::BuildFrame(99, nullptr, frame), 0u);
  EXPECT_EQ(CPDLComms::BuildFrame(3, nullptr, frame), 0u) << "a payload command without its payload";
}

// CheckAnswer has three outcomes because the link treats them differently: Retry sends the command
// again, WrongCommand ends it at once. A good answer to command 2 carries 0x82, and its check byte
// is the complement of the two bytes before it: 0x82 + 0x08 = 0x8A, complement 0x75.
TEST(PdlFrame, AnswersAreFourBytesNamingTheCommandWithBitSeven)
{
  using A = CPDLComms::AnswerCheck;
  struct Case {
    const char* what;
    std::string answer;
    int command;
    A expected;
  };
  // The two WrongCommand rows carry a check byte that fits their own bytes, such as 0x84 + 0x08 =
  // 0x8C with 0x73. The command byte is therefore the sole reason they are turned down. An answer
  // one byte too long counts as damaged, even though its first four bytes are good.
  const Case cases[] = {
      {"good read", Bytes({0x02, 0x82, 0x08, 0x75}), 2, A::Good},
      {"lead byte ignored", Bytes({0xEE, 0x82, 0x08, 0x75}), 2, A::Good},
      {"good write", Bytes({0x00, 0x83, 0x00, 0x7C}), 3, A::Good},
      {"bad check byte", Bytes({0x02, 0x82, 0x08, 0x76}), 2, A::Retry},
      {"three bytes", Bytes({0x02, 0x82, 0x08}), 2, A::Retry},
      {"five bytes", Bytes({0x02, 0x82, 0x08, 0x75, 0x00}), 2, A::Retry},
      {"nothing", std::string(), 2, A::Retry},
      {"another command", Bytes({0x02, 0x84, 0x08, 0x73}), 2, A::WrongCommand},
      {"bit seven missing", Bytes({0x02, 0x02, 0x08, 0xF5}), 2, A::WrongCommand},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        CPDLComms::CheckAnswer(reinterpret_cast<const BYTE*>(c.answer.data()), c.answer.size(), c.command),
        c.expected)
        << c.what;
    // The seed puts the command number in front of the answer, since the same four bytes are good
    // or wrong depending on the command asked.
    testsupport::LeaveFuzzSeed("pdlanswer", c.what, std::string(1, static_cast<char>(c.command)) + c.answer);
  }
}

// An address is the base 0x010B plus 6 x channel, plus 3 for the transmit word, plus the byte's
// index. For channel 15 that is 0x010B + 0x5A = 0x0165 for the receive word and 0x0168 for the
// transmit word.
TEST(PdlFrequency, ChannelWordsSitSixBytesApartFromTheBase)
{
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CPDLComms::FrequencyAddress(15, false, i), 0x0165u + i);
    EXPECT_EQ(CPDLComms::FrequencyAddress(15, true, i), 0x0168u + i);
  }
  EXPECT_EQ(CPDLComms::FrequencyAddress(0, false, 0), 0x010Bu);
}

// The first two bytes are a big-endian count of 64 steps, and half the third byte is added. A
// receive word is then shown 54.450 MHz lower, so 519.000 becomes 464.550. The highest word gives
// 65535 x 64 + 127 = 4194367 steps, or 52429.5875 MHz before rounding.
TEST(PdlFrequency, WordsTurnIntoMegahertz)
{
  struct Case {
    BYTE b0, b1, b2;
    bool receive;
    const char* shown;
  };
  // 519.000 MHz is 41520 steps of 12.5 kHz: 648 x 64 + 96 / 2.
  const Case cases[] = {
      {0x02, 0x88, 0x60, false, "519.000"}, {0x02, 0x88, 0x60, true, "464.550"},
      {0x02, 0x88, 0x61, true, "464.550"}, // the lowest bit of the last byte is not part of the word
      {0x00, 0x00, 0x00, true, "0.000"},   // an empty receive word is no negative frequency
      {0x00, 0x00, 0x00, false, "0.000"},   {0xFF, 0xFF, 0xFF, false, "52429.588"},
  };
  for (const Case& c : cases) {
    char shown[32];
    // Compared as text with three decimals, so the rounding of the double does not matter to the
    // test.
    std::snprintf(shown, sizeof shown, "%.3f", CPDLComms::WordToMHz(c.b0, c.b1, c.b2, c.receive));
    EXPECT_STREQ(shown, c.shown) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2) << " " << c.receive;
  }
}

// Puts a simulated PDL radio behind the receiver's port /dev/ser/b and records what the link
// reports. A test alters the radio's state through peer_, runs the link, then compares the
// commands the radio heard.
class PdlReceiver : public radiotest::ReceiverPipeFixture {
protected:
  void SetUp() override
  {
    Connect();
    // The radio asks for the port's rate through a callback, so it follows the link when that
    // changes the port during the search or when programming.
    peer_.state->portRate = [this] { return PortRate("/dev/ser/b"); };
    sim->AttachPortPeer("/dev/ser/b", peer_);
  }
  // Makes a link whose pauses take no time and whose reports land in tried_ and notices_. The
  // sinks capture this fixture, and the link is given the address of `radio`, so the tests declare
  // the radio first and the link is destroyed before it.
  std::unique_ptr<CPDLComms> Link(CGNSSRadio& radio)
  {
    auto link = std::make_unique<CPDLComms>(nullptr, gps.get(), &radio);
    PdlWaits waits;
    waits.Pause = [](DWORD) {};
    waits.Answer = 100;
    waits.ProgramAnswer = 100;
    link->SetWaits(waits);
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    link->SetNoticeSink([this](const char* text, UINT icon) { notices_.emplace_back(text, icon); });
    return link;
  }
  // A receive and a transmit word for channel `channel`.
  void StoreChannel(int channel, BYTE b0, BYTE b1, BYTE b2, BYTE t0, BYTE t1, BYTE t2)
  {
    // The radio's memory is shared with the simulator, so it is written under the state's lock.
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    const BYTE bytes[6] = {b0, b1, b2, t0, t1, t2};
    // Receive word first, transmit word three bytes on: the layout that FrequencyAddress computes.
    for (int i = 0; i < 6; ++i)
      peer_.state->memory[CPDLComms::kFrequencyBase + 6 * channel + i] = bytes[i];
  }

  dovreltest::PdlPeer peer_;
  // The rates the search reported, in the order it tried them.
  std::vector<DWORD> tried_;
  // Notice text with its icon; an icon of 0 stands for a notice given without one.
  std::vector<std::pair<std::string, UINT>> notices_;
};

} // namespace

// The plain case: the first rate tried is the right one, so one frame, command 2, is enough. Its
// answer supplies the rate code, 8 for 38400.
TEST_F(PdlReceiver, RadioAtItsConfiguredRateIsInCommandModeAfterTwoEscapes)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_TRUE(link->CommandMode());
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400}));
  EXPECT_EQ(peer_.Escapes(), 2);
  EXPECT_EQ(peer_.Frames(), (std::vector<std::string>{Bytes({0x01, 0x02, 0xFD})}));
  EXPECT_EQ(link->RadioBaudCode(), 8);
  link->CommsClose();
  EXPECT_FALSE(link->CommandMode());
  // Closing has to give both pipes back as well as leave command mode; -1 marks a pipe that is not
  // held.
  EXPECT_EQ(link->SendPipe(), -1);
  EXPECT_EQ(link->ReceivePipe(), -1);
  EXPECT_FALSE(gps->PipePairOpen());
}

// The receiver type picks the word: the machine control box reads the receive word, the base the
// transmit word. The stored transmit word 02 80 00 is 640 x 64 = 40960 steps of 12.5 kHz, or
// 512.000 MHz, with nothing taken off.
TEST_F(PdlReceiver, ChannelFifteenReadsItsReceiveOrTransmitWord)
{
  peer_.With([&](auto& s) { s.registers[4] = 15; });
  StoreChannel(15, 0x02, 0x88, 0x60, 0x02, 0x80, 0x00);
  struct Case {
    const wchar_t* gnssType;
    std::vector<unsigned> addresses;
    const char* shown;
  };
  const Case cases[] = {
      {L"Machine Control Box", {0x0165, 0x0166, 0x0167}, "464.550"},
      {L"Turvane Base", {0x0168, 0x0169, 0x016A}, "512.000"},
  };
  for (const Case& c : cases) {
    CRadioPacificCrestPDL radio(L"CMR", 1, 38400, c.gnssType);
    auto link = Link(radio);
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    // Cleared after the connect, so the list holds just the three single-byte reads made by
    // GetChannel.
    peer_.With([&](auto& s) { s.memoryReads.clear(); });
    int channel = -1;
    double frequency = 0.0;
    ASSERT_EQ(link->GetChannel(channel, frequency), 1);
    EXPECT_EQ(channel, 15);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3f", frequency);
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(peer_.With([&](auto& s) { return s.memoryReads; }), c.addresses);
    link->CommsClose();
  }
}

TEST_F(PdlReceiver, ABadCheckByteIsRetriedAfterTheEscapeAndAWrongEchoFailsAtOnce)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  const int escapes = peer_.Escapes();
  // One answer is spoiled. Command 29 is then heard twice, with two more escapes on top of those
  // from the connect.
  peer_.With([&](auto& s) { s.spoilChecks = 1; });
  EXPECT_EQ(link->ResetRadio(), 1);
  EXPECT_EQ(peer_.Commands(), (std::vector<int>{2, 29, 29}));
  EXPECT_EQ(peer_.Escapes(), escapes + 2);

  // An answer naming another command is not tried again: command 4 is heard once, and `channel`
  // keeps the -1 it came with.
  peer_.With([&](auto& s) { s.wrongEcho = true; });
  int channel = -1;
  double frequency = 0.0;
  EXPECT_EQ(link->GetChannel(channel, frequency), 0);
  EXPECT_EQ(peer_.Commands(), (std::vector<int>{2, 29, 29, 4}));
  EXPECT_EQ(channel, -1);
  link->CommsClose();
}

TEST_F(PdlReceiver, UnreadableFrequencyIsReportedAndAChannelNotProgrammedIsWarnedOf)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // The radio accepts the command but reports result 2 for the channel. SetChannel still returns
  // 1; the warning notice is the one sign that the channel is not programmed.
  peer_.With([&](auto& s) { s.channelResult = 2; });
  EXPECT_EQ(link->SetChannel(3, nullptr), 1);
  EXPECT_EQ(peer_.Frames().back(), Bytes({0x01, 0x03, 0x03, 0xF9}));
  peer_.With([&](auto& s) { s.wrongEcho = true; });
  double frequency = -1.0;
  EXPECT_EQ(link->GetChannelFrequency(3, frequency), 0);
  // A failed read leaves the caller's value as it was instead of setting it to zero.
  EXPECT_EQ(frequency, -1.0);
  EXPECT_EQ(notices_, (std::vector<std::pair<std::string, UINT>>{
                          {"Channel not programmed !", MB_ICONEXCLAMATION}, {"get frequency error", 0}}));
  link->CommsClose();
}

// The link keeps the configured rate (38400) apart from the rate found (code 2, for 4800).
// SetBaudRate has to come before ProgramRadio so that the programming also covers the new rate. At
// the end both the radio and the receiver's port are at 38400.
TEST_F(PdlReceiver, RadioFoundAtAnotherRateIsMovedToTheConfiguredRateBeforeProgramming)
{
  peer_.With([&](auto& s) { s.rate = 4800; });
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(tried_, (std::vector<DWORD>{38400, 4800}));
  EXPECT_FALSE(link->CommandMode()) << "found by the search, the radio's rate is not yet the configured one";
  EXPECT_EQ(link->BaudRate(), 38400u);
  EXPECT_EQ(link->RadioBaudCode(), 2);
  ASSERT_EQ(link->SetChannel(5, nullptr), 1);
  ASSERT_EQ(link->SetBaudRate(), 1);
  ASSERT_EQ(link->ProgramRadio(nullptr), 1);
  std::vector<int> after;
  const auto commands = peer_.Commands();
  // Command 2 reads the rate and is left out, so the comparison covers what was written and not
  // how often the link asked.
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (commands[i] != 2)
      after.push_back(commands[i]);
  EXPECT_EQ(after, (std::vector<int>{3, 1, 30, 29}));
  EXPECT_EQ(peer_.With([&](auto& s) { return s.registers[2]; }), 8) << "command 1 carried the code of 38400";
  EXPECT_EQ(peer_.With([&](auto& s) { return s.rate; }), 38400u);
  EXPECT_EQ(PortRate("/dev/ser/b"), 38400u);
  link->CommsClose();
}

// The counterpart of the test above: code 8 read at the connect already stands for 38400, so
// SetBaudRate reports success without sending a frame.
TEST_F(PdlReceiver, RadioAlreadyAtTheConfiguredRateIsNotToldItAgain)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  EXPECT_EQ(link->SetBaudRate(), 1);
  EXPECT_EQ(peer_.Commands(), (std::vector<int>{2}));
  link->CommsClose();
}

// In this radio a setting is written with the command number one below the one that reads it: 7
// writes what 8 reads, 43 what 44 reads. The simulated radio files its values under the read
// number, which is why the writes are checked in registers 8 and 16.
TEST_F(PdlReceiver, AdvancedSettingsAreReadInOrderAndWrittenWithTheProtocolFirst)
{
  // Read command and stored value, listed in the order GetAdvanced is expected to ask.
  const std::pair<int, BYTE> stored[] = {{42, 1}, {12, 1}, {21, 255}, {16, 7}, {8, 6}, {23, 2},
                                         {6, 3},  {10, 1}, {14, 5},   {85, 1}, {44, 1}};
  for (auto [command, value] : stored)
    peer_.With([&](auto& s) { s.registers[command] = value; });
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  auto link = Link(radio);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  pdl_advanced read;
  ASSERT_EQ(link->GetAdvanced(read, nullptr), 1) << ::testing::PrintToString(peer_.Commands());
  EXPECT_EQ(peer_.Commands(), (std::vector<int>{2, 42, 12, 21, 16, 8, 23, 6, 10, 14, 85, 44}));
  pdl_advanced expected;
  expected.squelch = 1;
  expected.scrambler = 1;
  expected.remoteAddress = 255;
  expected.localAddress = 7;
  expected.protocol = 6;
  expected.parity = 2;
  expected.linkRate = 3;
  expected.fec = 1;
  expected.eotTimeout = 5;
  expected.csma = 1;
  expected.modulation = 1;
  EXPECT_EQ(read, expected);

  // Writing the protocol takes the radio out of command mode; the escape after it brings it back.
  pdl_advanced changed = read;
  changed.protocol = 2;
  changed.localAddress = 9;
  // The frame count serves as an index into Commands(), which works because each frame yields one
  // command.
  const int before = static_cast<int>(peer_.Frames().size());
  ASSERT_EQ(link->SetAdvanced(changed, nullptr), 1);
  std::vector<int> written;
  const auto commands = peer_.Commands();
  written.assign(commands.begin() + before, commands.end());
  EXPECT_EQ(written, (std::vector<int>{7, 43, 11, 15, 20, 22, 9, 13, 84, 5, 41}));
  EXPECT_EQ(peer_.With([&](auto& s) { return s.registers[8]; }), 2);
  EXPECT_EQ(peer_.With([&](auto& s) { return s.registers[16]; }), 9);
  EXPECT_TRUE(notices_.empty());

  // Every refused write is reported and the others still run.
  peer_.With([&](auto& s) { s.writeResult = 1; });
  // One refused write makes the result 0 but does not stop the other ten. The notices come in the
  // order of the writes, so a change to that order must be made in both lists.
  EXPECT_EQ(link->SetAdvanced(changed, nullptr), 0);
  std::vector<std::string> texts;
  for (const auto& [text, icon] : notices_)
    texts.push_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"cannot set prot", "cannot set modulation", "cannot set scram",
                                             "cannot set local", "cannot set remote", "cannot set parity",
                                             "cannot set fec", "cannot set eot", "cannot set csma",
                                             "cannot set link", "cannot set squelch"}));
  link->CommsClose();
}

// Runs the check shared by the radio links with this link and radio type: without the receiver's
// link the connect must end without waiting.
TEST(PdlLink, ReceiverWithoutItsLinkEndsTheConnectAtOnce)
{
  radiotest::ExpectConnectEndsAtOnceWithTheReceiverDown<CPDLComms, CRadioPacificCrestPDL>();
}

} // namespace pdl_comms_test
