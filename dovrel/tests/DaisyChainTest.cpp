/*
 * Drives the daisy-chain transport over a pseudo-terminal on which DaisyReceiver plays a receiver
 * that answers at one baud rate. Opening searches the rates until the receiver answers, then sends
 * the tear-down and set-up commands; closing sends the tear-down again. The tests compare the
 * exact bytes heard and the rates set on the line. Bytes arrive with a delay, so each test waits
 * with Hears before comparing, and calls Forget before a step whose bytes it wants to see alone.
 */
#include "dovrel/comms/SerialGPSDaisyComms.h"

#include "dovrel/tests/support/DaisyReceiver.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace daisy_tests {
namespace {

using namespace std::chrono_literals;
using testsupport::PtyLine;
using testsupport::ScopedComName;

// An upper limit only; a wait ends as soon as its condition holds.
constexpr auto kPatience = 10s;
constexpr BYTE kComPort = 14;
// What is sent at each rate tried. Both end marks come first because the receiver's state is
// unknown: the set-up makes "!QUIT!" the mark that ends echo mode, and the tear-down puts "#OFF#"
// back. The print command then asks for an answer.
const std::string kSearch = "#OFF#\n!QUIT!\n\n\n\nprint,/cur/term\n";

XMLComms DaisyRecord(BYTE daisyPort = 1)
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Daisy";
  comms.ComPortNum = kComPort;
  comms.BaudRate = {9600, 19200};
  // Picks 19200 from the list. This is the rate of the device behind the receiver, not the one the
  // search has to find.
  comms.BaudRateIndex = 1;
  comms.DaisyPort = daisyPort;
  return comms;
}

std::string Joined(const std::vector<std::string>& commands)
{
  std::string all;
  for (const std::string& command : commands)
    all += command;
  return all;
}

std::string TearDownBytes(char letter)
{
  // The end mark goes first to take the receiver out of echo mode, so that the commands after it
  // are obeyed and not passed on to the device.
  return "!QUIT!\n\n\n\n" + Joined(CSerialGPSDaisyComms::TearDownCommands(letter));
}

class DaisyChainTest : public ::testing::Test {
protected:
  // `silentRead`: the total read time-out of one search rate, in ms.
  std::unique_ptr<CSerialGPSDaisyComms> Transport(const XMLComms& comms, DWORD silentRead = 300)
  {
    auto transport = std::make_unique<CSerialGPSDaisyComms>(comms);
    CommsWaits waits;
    waits.DaisySearchPause = 1;
    waits.DaisyCommandPause = 0;
    transport->SetWaits(waits);
    // A silent rate costs one read of 300 ms; a reply ends the read 10 ms after its last byte.
    transport->SetCommTimeOuts({10, 0, silentRead, 0, 1000});
    return transport;
  }

  // Waits until the receiver has heard `expected` at the end of what it heard.
  bool Hears(const DaisyReceiver& receiver, const std::string& expected)
  {
    // Only the end is compared, because search bytes may come before the expected ones. The size
    // is checked first, as the subtraction would wrap around if less had been heard than expected.
    return testsupport::WaitForQuickly(
        [&] {
          const std::string heard = receiver.HeardAt();
          return heard.size() >= expected.size() &&
                 heard.compare(heard.size() - expected.size(), expected.size(), expected) == 0;
        },
        kPatience);
  }

  // Must stay declared before the name, which is built from its slave path and is destroyed before
  // it.
  PtyLine line_;
  ScopedComName name_{kComPort, line_.SlavePath()};
};

TEST_F(DaisyChainTest, TheSearchTriesTheRatesInOrderAndStaysAtTheReceiversRate)
{
  // The fifth rate the search tries, so four silent rates come before the answer.
  DaisyReceiver receiver(line_, 38400);
  XMLComms comms = DaisyRecord(7);
  auto daisy = Transport(comms);
  ASSERT_TRUE(daisy->CommsOpen());
  EXPECT_TRUE(daisy->CommsIsOpen());
  // The set-up carries the device's 19200, while the line itself stays at the 38400 found by the
  // search.
  const std::string setUp = Joined(CSerialGPSDaisyComms::SetUpCommands('d', 19200, 0, 0, 8));
  ASSERT_TRUE(Hears(receiver, setUp));
  EXPECT_EQ(line_.RatesSet(), (std::vector<DWORD>{115200, 4800, 9600, 19200, 38400}));
  // Port 7 is clamped to the last port, d; the echo of a mode left on is ended first.
  EXPECT_EQ(receiver.HeardAt(38400), kSearch + TearDownBytes('d') + setUp);
  EXPECT_EQ(line_.Line().baudRate, 38400u);
  // The record keeps its own rates; only the receiver port was clamped.
  comms.DaisyPort = 3;
  EXPECT_EQ(daisy->GetParameters(), comms);
  // Spelled out once in full; elsewhere the expected bytes come from SetUpCommands itself, which
  // could not reveal a change in the commands.
  EXPECT_EQ(setUp, "init,/par/\n"
                   "set,/par/cur/term/eoff,\"!QUIT!\"\n"
                   "set,dev/ser/d/rate,19200\n"
                   "set,dev/ser/d/bits,8\n"
                   "set,dev/ser/d/parity,N\n"
                   "set,dev/ser/d/stops,1\n"
                   "set,dev/ser/d/imode,echo\n"
                   "set,dev/ser/d/echo,/cur/term\n"
                   "set,cur/term/imode,echo\n"
                   "set,cur/term/echo,/dev/ser/d\n");
}

TEST_F(DaisyChainTest, CloseTearsTheChainDownAndTheNextOpenSearchesAgain)
{
  // The first rate tried, so the search ends at once and all its bytes are heard at this one rate.
  DaisyReceiver receiver(line_, 115200);
  auto daisy = Transport(DaisyRecord(0));
  ASSERT_TRUE(daisy->CommsOpen());
  const std::string setUp = Joined(CSerialGPSDaisyComms::SetUpCommands('a', 19200, 0, 0, 8));
  ASSERT_TRUE(Hears(receiver, setUp));

  // An open while the receiver is known repeats only tear-down and set-up.
  receiver.Forget();
  // Opens again without a close in between. The rate is already known, so no search bytes may
  // appear in what is heard.
  ASSERT_TRUE(daisy->CommsOpen());
  ASSERT_TRUE(Hears(receiver, setUp));
  EXPECT_EQ(receiver.HeardAt(), TearDownBytes('a') + setUp);

  receiver.Forget();
  EXPECT_TRUE(daisy->CommsClose());
  EXPECT_FALSE(daisy->CommsIsOpen());
  ASSERT_TRUE(Hears(receiver, TearDownBytes('a')));
  EXPECT_EQ(receiver.HeardAt(), TearDownBytes('a'));
  EXPECT_EQ(TearDownBytes('a'), "!QUIT!\n\n\n\n"
                                "set,dev/ser/a/imode,cmd\n"
                                "set,dev/ser/a/echo,/dev/null\n"
                                "set,dev/ser/b/echo,/dev/null\n"
                                "set,dev/ser/c/echo,/dev/null\n"
                                "set,dev/ser/d/echo,/dev/null\n"
                                "set,cur/term/imode,cmd\n"
                                "set,/par/cur/term/eoff,\"#OFF#\"\n");
  // The port is free for others once closed.
  CSerialComms other(DaisyRecord());
  ASSERT_TRUE(other.CommsOpen());
  other.CommsClose();

  receiver.Forget();
  ASSERT_TRUE(daisy->CommsOpen());
  ASSERT_TRUE(Hears(receiver, setUp));
  // Closing made the transport forget the receiver, so the search bytes are back in front.
  EXPECT_EQ(receiver.HeardAt(), kSearch + TearDownBytes('a') + setUp);
  daisy->CommsClose();
}

TEST_F(DaisyChainTest, ASilentReceiverFailsTheOpenWithThePortClosed)
{
  // Not one of the six rates searched, so the receiver never answers.
  DaisyReceiver receiver(line_, 1200);
  XMLComms comms = DaisyRecord();
  // No rate is ever answered, so every read may end soon.
  auto daisy = Transport(comms, 10);
  EXPECT_FALSE(daisy->CommsOpen());
  EXPECT_FALSE(daisy->CommsIsOpen());
  EXPECT_EQ(daisy->GetParameters(), comms);
  ASSERT_TRUE(Hears(receiver, kSearch));
  // All six rates were tried, with 57600 last.
  EXPECT_EQ(line_.RatesSet(), (std::vector<DWORD>{115200, 4800, 9600, 19200, 38400, 57600}));
  // A second transport can open the port only if the failed open has released it.
  CSerialComms other(comms);
  EXPECT_TRUE(other.CommsOpen());
  other.CommsClose();
}

TEST_F(DaisyChainTest, TheDeviceLineSettingsReachTheSetUp)
{
  DaisyReceiver receiver(line_, 115200);
  // Receiver ports count from 0, so 2 means port c.
  XMLComms comms = DaisyRecord(2);
  comms.BaudRate = {4800, 57600, 9600};
  // Selects 57600, the middle entry, so a transport that took the first or last rate would be
  // caught.
  comms.BaudRateIndex = 1;
  comms.DataBits = 7;
  comms.Parity = 2;
  comms.StopBits = 2;
  auto daisy = Transport(comms);
  ASSERT_TRUE(daisy->CommsOpen());
  const std::string setUp = Joined(CSerialGPSDaisyComms::SetUpCommands('c', 57600, 2, 2, 7));
  ASSERT_TRUE(Hears(receiver, setUp));
  EXPECT_NE(setUp.find("set,dev/ser/c/rate,57600\nset,dev/ser/c/bits,7\nset,dev/ser/c/parity,even\n"
                       "set,dev/ser/c/stops,2\n"),
            std::string::npos);
  daisy->CommsClose();
}

// The parity and stop-bit codes of the device's line and the texts the set-up gives them.
TEST(DaisyChainCommands, ParityAndStopBitTexts)
{
  // Codes 2, 3 and 4 all give "even"; only 0 and 1 have texts of their own.
  const std::pair<int, const char*> parities[] = {
      {0, "N"}, {1, "odd"}, {2, "even"}, {3, "even"}, {4, "even"}};
  for (const auto& [code, text] : parities) {
    const auto commands = CSerialGPSDaisyComms::SetUpCommands('b', 9600, code, 0, 8);
    // Index 4 is the parity line, after init, the end mark, rate and bits; the stop bits follow at
    // index 5.
    EXPECT_EQ(commands[4], std::string("set,dev/ser/b/parity,") + text + "\n") << code;
  }
  // Codes 0 and 1 both mean one stop bit in the command.
  const std::pair<int, const char*> stops[] = {{0, "1"}, {1, "1"}, {2, "2"}};
  for (const auto& [code, text] : stops) {
    const auto commands = CSerialGPSDaisyComms::SetUpCommands('b', 9600, 0, code, 8);
    EXPECT_EQ(commands[5], std::string("set,dev/ser/b/stops,") + text + "\n") << code;
  }
}

TEST(DaisyChainCommands, TheAnswerMarkerAnywhereInTheReply)
{
  // The marker is "RE00", matched with its case and at any position. The explicit length of 5
  // keeps the leading zero byte, at which a plain literal would end; the search must not stop
  // there either.
  const std::pair<std::string, bool> replies[] = {
      {"RE00%%/dev/ser/a\r\n", true},
      {"\n\nxxRE00", true},
      {std::string("\0RE00", 5), true},
      {"RE0", false},
      {"re00", false},
      {"", false},
  };
  int seed = 0;
  for (const auto& [reply, answered] : replies) {
    testsupport::LeaveFuzzSeed("daisyanswer", "reply" + std::to_string(seed++), reply);
    EXPECT_EQ(CSerialGPSDaisyComms::ReceiverAnswered(reinterpret_cast<const unsigned char*>(reply.data()),
                                                     reply.size()),
              answered)
        << reply;
  }
}

TEST(DaisyChainIdentity, FactoryAndValues)
{
  CCommsAbstractionLayer* made = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(DaisyRecord(), &made);
  // Takes ownership before the first check, so a failing assertion does not leak the transport.
  std::unique_ptr<CCommsAbstractionLayer> transport(made);
  ASSERT_NE(dynamic_cast<CSerialGPSDaisyComms*>(made), nullptr);
  EXPECT_EQ(made->Identifier(), CString(L"Serial Daisy"));
  EXPECT_EQ(CSerialGPSDaisyComms::StaticIdentifier(), made->Identifier());
  EXPECT_EQ(made->GetCommsType(), SerialDaisy);
  EXPECT_TRUE(made->AllowAutoBaudRateCycling());
  EXPECT_FALSE(made->CommsIsOpen());
}

} // namespace
} // namespace daisy_tests
