#include "dovrel/comms/KorvelmMCServer.h"
#include "dovrel/comms/KorvelmMCServerComms.h"

#include "dovrel/comms/SerialComms.h"
#include "dovrel/tests/support/KorvelmModem.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/ThreadIds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <utility>

namespace mcserver_tests {
namespace {

using namespace std::chrono_literals;
using testsupport::LineSettings;
using testsupport::PtyLine;
using testsupport::ScopedComName;

constexpr auto kPatience = 10s;
constexpr BYTE kModemPort = 16;

XMLComms ServerRecord(BYTE port = kModemPort)
{
  XMLComms comms;
  comms.ConnectionType = L"Zodivo Server";
  comms.ComPortNum = port;
  return comms;
}

CommsWaits QuickWaits()
{
  CommsWaits waits;
  waits.McInitLongPause = 0;
  waits.McInitShortPause = 0;
  // The test's modem hears all the start-up sent before its purge, without a pause.
  waits.McInitPurgePause = 0;
  waits.McReplyLimit = 300;
  waits.McOpenPollPause = 0;
  // A silent read ends within a few milliseconds on the test's line: no pause needed after it.
  waits.McIdlePause = 0;
  return waits;
}

std::unique_ptr<CKorvelmMCServer> Server(BYTE port = kModemPort)
{
  auto server = std::make_unique<CKorvelmMCServer>(ServerRecord(port));
  server->SetWaits(QuickWaits());
  return server;
}

std::string StartUpBytes()
{
  std::string bytes = "@REG18:84H\r\n@RST\r\n@RON\r\n";
  for (const char* n : {"001", "002", "003", "004", "005", "006", "007", "008", "009", "010"})
    bytes += std::string("@TXT") + n + "C4A0006\x03\r\n@TXT" + n + "T30087\x03\r\n";
  return bytes + "@ROF\r\n@BCL\r\n@RST\r\n@ROF\r\n@RON\r\n";
}

std::string Take(CKorvelmMCServer& server, int channel, int timeOut = 0)
{
  unsigned char buffer[CKorvelmMCServer::kQueueLimit + 16];
  const DWORD got = server.ReadChannel(channel, buffer, sizeof buffer, timeOut);
  return std::string(reinterpret_cast<char*>(buffer), got);
}

class MCServerTest : public ::testing::Test {
protected:
  // Opens `server` on the modem, then `transport` on its `channel`.
  static void OpenBoth(CKorvelmMCServer& server, CKorvelmMCServerComms& transport, int channel, bool replies)
  {
    bool resetDone = false;
    ASSERT_TRUE(server.CommsOpen(resetDone));
    transport.SetServer(&server, channel, replies);
    ASSERT_TRUE(transport.CommsOpen());
  }
  static bool Send(CKorvelmMCServerComms& transport, const std::string& command)
  {
    DWORD written = 0;
    return transport.WriteBytes(reinterpret_cast<const unsigned char*>(command.data()),
                                static_cast<DWORD>(command.size()), &written) &&
           written == command.size();
  }

  PtyLine line_;
  ScopedComName name_{kModemPort, line_.SlavePath()};
};

TEST_F(MCServerTest, OpeningInitialisesTheModemAtItsLineSettings)
{
  KorvelmModem modem(line_);
  auto server = Server();
  bool resetDone = true;
  ASSERT_TRUE(server->CommsOpen(resetDone));
  EXPECT_FALSE(resetDone);
  EXPECT_TRUE(server->IsOpen());
  EXPECT_EQ(modem.Heard(), StartUpBytes());
  EXPECT_EQ(line_.Line(), (LineSettings{38400, 8, NOPARITY, ONESTOPBIT}));
  // Open already: nothing is sent again.
  EXPECT_TRUE(server->CommsOpen(resetDone));
  EXPECT_EQ(modem.Heard(), StartUpBytes());
}

// Which start-up commands the modem acknowledges, and what the open reports.
struct AcknowledgeCase {
  const char* name;
  const char* acknowledged; // the commands answered with "P0", as one text
  bool resetDone;
};

TEST_F(MCServerTest, AnUnacknowledgedStartUpFailsTheOpenAndALaterOneSucceeds)
{
  const AcknowledgeCase cases[] = {
      {"silent modem", "", true},
      {"reset only", "@RST\r\n", false},
      {"no radio on", "@RST\r\n@ROF\r\n", false},
  };
  auto server = Server();
  for (const AcknowledgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string acknowledged = c.acknowledged;
    KorvelmModem modem(line_, [acknowledged](const std::string& line, bool afterClear) {
      return afterClear && acknowledged.find(line) != std::string::npos ? "P0\r\n" : "";
    });
    bool resetDone = !c.resetDone;
    EXPECT_FALSE(server->CommsOpen(resetDone));
    EXPECT_EQ(resetDone, c.resetDone);
    EXPECT_FALSE(server->IsOpen());
  }
  KorvelmModem modem(line_);
  bool resetDone = true;
  EXPECT_TRUE(server->CommsOpen(resetDone));
  EXPECT_TRUE(server->IsOpen());
}

TEST_F(MCServerTest, MissingAndHeldPortsReportTheirTexts)
{
  {
    ScopedComName missing(17, "/nonexistent/velmora-modem");
    auto server = Server(17);
    bool resetDone = false;
    EXPECT_FALSE(server->CommsOpen(resetDone));
    EXPECT_EQ(server->LastErrorStringID(), IDS_COMM_PORT_MISSING);
    EXPECT_EQ(server->GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  KorvelmModem modem(line_);
  auto server = Server();
  XMLComms serial = ServerRecord();
  serial.BaudRate[0] = 9600;
  CSerialComms holder(serial);
  ASSERT_TRUE(holder.CommsOpen());
  bool resetDone = false;
  EXPECT_FALSE(server->CommsOpen(resetDone));
  EXPECT_EQ(server->LastErrorStringID(), IDS_COMM_PORT_IN_USE);
  EXPECT_EQ(server->GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The failed open is over: the next one really opens.
  EXPECT_FALSE(server->CommsOpen(resetDone));
  EXPECT_FALSE(server->IsOpen());
  holder.CommsClose();
  EXPECT_TRUE(server->CommsOpen(resetDone));
  EXPECT_TRUE(server->IsOpen());
}

TEST_F(MCServerTest, ModemLinesReachTheirChannelsThroughTheReadThread)
{
  KorvelmModem modem(line_);
  auto server = Server();
  CKorvelmMCServerComms transport(ServerRecord());
  ASSERT_NO_FATAL_FAILURE(OpenBoth(*server, transport, 3, false));
  server->ClearChannel(3);
  modem.Send("RXT..3ABC\r\nRXT..4XYZ\r\nRXT..xNO\r\nRXT..3DEF\r\n");
  std::string got;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        unsigned char buffer[64];
        DWORD read = 0;
        if (transport.ReadBytes(buffer, sizeof buffer, &read, 10))
          got.append(reinterpret_cast<char*>(buffer), read);
        return got.size() >= 10;
      },
      kPatience, 0ms));
  EXPECT_EQ(got, "ABC\r\nDEF\r\n");
  // The non-digit channel went whole to the general queue; channel 4 had no queue.
  ASSERT_TRUE(testsupport::WaitFor([&] { return server->GeneralQueueSize() == 10; }, kPatience));
  unsigned char buffer[16];
  int channel = -1;
  EXPECT_EQ(server->ReadAnyChannel(buffer, sizeof buffer, channel), 0u);
  EXPECT_EQ(channel, -1);
}

// The port is read in blocks: a burst of modem lines takes a few reads, not one per byte, and
// each line reaches its channel whole and in order, those that straddle two reads among them; a
// line the modem leaves unended goes on at the next silent read as far as it came.
TEST_F(MCServerTest, ABurstOfLinesTakesFewReadsAndEachLineArrivesWhole)
{
  constexpr unsigned kLines = 200;
  std::string burst, expected;
  for (unsigned i = 0; i < kLines; ++i) {
    const std::string text = "line " + std::to_string(i) + "\r\n";
    burst += "RXT..3" + text;
    expected += text;
  }
  burst += "RXT..3unended";
  expected += "unended";
  KorvelmModem modem(line_);
  auto server = Server();
  CKorvelmMCServerComms transport(ServerRecord());
  ASSERT_NO_FATAL_FAILURE(OpenBoth(*server, transport, 3, false));
  server->ClearChannel(3);
  const unsigned reads = server->ReadThreadReads();
  modem.Send(burst);
  std::string got;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        got += Take(*server, 3);
        return got.size() >= expected.size();
      },
      kPatience, 1ms));
  EXPECT_EQ(got, expected);
  // Reads that found the line quiet while the test looked count too.
  const unsigned taken = server->ReadThreadReads() - reads;
  EXPECT_LT(taken, kLines / 4) << burst.size() << " bytes in " << taken << " reads";
}

// The modem's reply to a written command and what channel 0 holds when the write returns.
struct ReplyCase {
  const char* reply;
  const char* queued;
};

TEST_F(MCServerTest, AWriteCollectsTheModemsReplyIntoChannelZero)
{
  const ReplyCase cases[] = {
      {"P0\r\n", "P0\r\n"},
      {"P1\r\nP0\r\n", "P1\r\nP0\r\n"},
      {"P1\r\n", "P1\r\n"},
      {"", ""},
  };
  KorvelmModem modem(line_);
  auto server = Server();
  CKorvelmMCServerComms transport(ServerRecord());
  ASSERT_NO_FATAL_FAILURE(OpenBoth(*server, transport, 0, true));
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.reply);
    // The modem's thread may still answer a line after this case: it holds its own copy.
    modem.SetAnswer([reply = std::string(c.reply)](const std::string& line, bool) {
      return line == "GET/M/WI\r\n" ? reply : "";
    });
    const std::string command = "GET/M/WI\r\n";
    DWORD written = 0;
    ASSERT_TRUE(transport.WriteBytes(reinterpret_cast<const unsigned char*>(command.data()),
                                     static_cast<DWORD>(command.size()), &written));
    EXPECT_EQ(written, command.size());
    EXPECT_EQ(Take(*server, 0), c.queued);
  }
}

// The read thread reads without pause (no idle pause, reads that end within milliseconds on the
// test's line) and without the port's lock, so every write gets the port at once.
TEST_F(MCServerTest, WritesDoNotWaitForTheReadThreadsReads)
{
  KorvelmModem modem(line_, [](const std::string& line, bool afterClear) {
    return line == "GET/M/WI\r\n" ? std::string("P0\r\n") : KorvelmModem::AcknowledgeStartUp(line, afterClear);
  });
  auto server = Server();
  CKorvelmMCServerComms transport(ServerRecord());
  ASSERT_NO_FATAL_FAILURE(OpenBoth(*server, transport, 0, true));
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(transport, "GET/M/WI\r\n"));
    ASSERT_LT(std::chrono::steady_clock::now() - start, 1s) << "write " << i;
    ASSERT_TRUE(testsupport::WaitFor([&] { return Take(*server, 0) == "P0\r\n"; }, kPatience)) << "write " << i;
  }
}

// The reply limits count the time the modem's silent reads stand for: on a line whose clock
// runs on once the modem is silent, the waits end before the limit has passed on the wall clock,
// which a wait on the clock alone never does. Each silent read stands for 100 ms and takes a few,
// so on a quiet machine each wait takes about a twentieth of the limit: a loaded one still ends
// well within it. A limit of ten silent reads keeps that margin and waits little.
TEST_F(MCServerTest, RepliesThatNeverComeEndAfterTheLimitOfSilentReads)
{
  constexpr auto kPatience = 1s;
  CommsWaits waits = QuickWaits();
  waits.McReplyLimit = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count();
  const auto Took = [](auto call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
  };
  auto server = Server();
  server->SetWaits(waits);
  {
    KorvelmModem silent(line_, [](const std::string&, bool) { return std::string(); });
    bool resetDone = false;
    EXPECT_LT(Took([&] { EXPECT_FALSE(server->CommsOpen(resetDone)); }), kPatience);
    EXPECT_TRUE(resetDone);
  }
  KorvelmModem modem(line_);
  CKorvelmMCServerComms transport(ServerRecord());
  ASSERT_NO_FATAL_FAILURE(OpenBoth(*server, transport, 0, true));
  modem.SetAnswer([](const std::string& line, bool) { return line == "GET/M/WI\r\n" ? "P1\r\n" : ""; });
  EXPECT_LT(Took([&] { EXPECT_TRUE(Send(transport, "GET/M/WI\r\n")); }), kPatience);
  // The first part of the reply is kept; the rest never came.
  EXPECT_EQ(Take(*server, 0), "P1\r\n");
}

TEST_F(MCServerTest, CloseJoinsTheReadThreadAndFreesThePort)
{
  KorvelmModem modem(line_);
  const std::set<long> threadsBefore = testsupport::ThreadIds();
  auto server = Server();
  bool resetDone = false;
  ASSERT_TRUE(server->CommsOpen(resetDone));
  const std::set<long> readThread = testsupport::ThreadsAdded(threadsBefore);
  EXPECT_EQ(readThread.size(), 1u);
  CKorvelmMCServerComms transport(ServerRecord());
  transport.SetServer(server.get(), 2, false);
  ASSERT_TRUE(transport.CommsOpen());
  EXPECT_TRUE(transport.CommsClose());
  EXPECT_FALSE(transport.CommsIsOpen());
  EXPECT_TRUE(server->IsOpen());

  EXPECT_TRUE(server->CommsClose());
  EXPECT_FALSE(server->IsOpen());
  EXPECT_TRUE(testsupport::ThreadsEnd(readThread));
  DWORD written = 0;
  const unsigned char byte = 'x';
  EXPECT_FALSE(server->Write(&byte, 1, &written, 0));
  CSerialComms other(ServerRecord());
  EXPECT_TRUE(other.CommsOpen());
  other.CommsClose();
}

// The read thread's cut of its blocks into lines: the same lines wherever a read ends, a CR LF
// split between two reads among them; a line ends at its CR LF or at the line limit.
std::vector<std::string> CutInTwoReads(const std::string& bytes, size_t split)
{
  std::vector<std::string> lines;
  std::string line;
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const auto& [from, to] : {std::pair<size_t, size_t>{0, split}, {split, bytes.size()}}) {
    for (size_t at = from; at < to;) {
      bool ended = false;
      const size_t take = CKorvelmMCServer::LineSpan(
          raw + at, to - at, line.size(), line.empty() ? 0 : static_cast<unsigned char>(line.back()), ended);
      line.append(bytes, at, take);
      at += take;
      if (ended || line.size() == CKorvelmMCServer::kLineLimit)
        lines.push_back(std::exchange(line, {}));
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

TEST(MCServerLines, ReadsCutTheSameLinesWhereverTheyEnd)
{
  const std::string limit(CKorvelmMCServer::kLineLimit, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"lines", "RXT..3AB\r\nP0\r\n", {"RXT..3AB\r\n", "P0\r\n"}},
      {"a lone CR or LF ends nothing", "A\rB\nC\r\n", {"A\rB\nC\r\n"}},
      {"an unended line", "A\r\nBC", {"A\r\n", "BC"}},
      {"a line at the limit, its CR LF the next line's", limit + "\r\nD\r\n", {limit, "\r\n", "D\r\n"}},
      {"a CR at the limit and its LF after", limit.substr(1) + "\r\n", {limit.substr(1) + "\r", "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t split = 0; split <= c.bytes.size(); ++split)
      ASSERT_EQ(CutInTwoReads(c.bytes, split), c.lines) << "split at " << split;
  }
}

// A modem line and where it goes: the channel whose queue holds the bytes, or -1 for the
// general queue, or -2 for nowhere (a channel without a queue).
struct DispatchCase {
  std::string line;
  int channel;
  std::string queued;
};

TEST(MCServerLines, EachLineGoesToItsQueue)
{
  const DispatchCase cases[] = {
      {"RXT..3ABC\r\n", 3, "ABC\r\n"},
      {"RXTab9Q\r\n", 9, "Q\r\n"},
      {"RXT..0\x01\x02", 0, "\x01\x02"},
      {"RXT..4XYZ\r\n", -2, ""},
      {"RXT..xABC\r\n", -1, "RXT..xABC\r\n"},
      {"RXT..3", -1, "RXT..3"},
      {"rxt..3ABC\r\n", -1, "rxt..3ABC\r\n"},
      {"P0\r\n", -1, "P0\r\n"},
      {std::string("RXT..\0ABC\r\n", 11), -1, std::string("RXT..\0ABC\r\n", 11)},
  };
  int seed = 0;
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::LeaveFuzzSeed("mcserverline", "line" + std::to_string(seed++), c.line);
    CKorvelmMCServer server(ServerRecord());
    for (int channel : {0, 3, 9})
      server.ClearChannel(channel);
    server.DispatchLine(c.line);
    EXPECT_EQ(server.GeneralQueueSize(), c.channel == -1 ? c.queued.size() : 0u);
    for (int channel : {0, 3, 9})
      EXPECT_EQ(Take(server, channel), channel == c.channel ? c.queued : "") << channel;
  }
}

TEST(MCServerLines, AFullQueueKeepsItsNewestBytes)
{
  CKorvelmMCServer server(ServerRecord());
  server.ClearChannel(3);
  std::string sent;
  for (int i = 0; sent.size() < CKorvelmMCServer::kQueueLimit; ++i) {
    const std::string payload =
        std::string(1000, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\r\n";
    server.DispatchLine("RXT..3" + payload);
    server.DispatchLine("GENERAL" + payload);
    sent += payload;
  }
  sent = sent.substr(sent.size() - CKorvelmMCServer::kQueueLimit);
  EXPECT_EQ(server.GeneralQueueSize(), CKorvelmMCServer::kQueueLimit);
  // One byte more into a full queue: the length stays, the oldest byte goes.
  server.DispatchLine("RXT..3Z");
  EXPECT_EQ(Take(server, 3), sent.substr(1) + "Z");
}

TEST(MCServerLines, AChannelReadPausesBetweenItsLooks)
{
  CKorvelmMCServer server(ServerRecord());
  server.ClearChannel(5);
  timespec before{}, after{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  EXPECT_EQ(Take(server, 5, 30), "");
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  const double used = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
  // Looking without a pause would keep the thread busy for the whole 30 ms.
  EXPECT_LT(used, 0.010);
  // No time-out: one look.
  EXPECT_EQ(Take(server, 5, 0), "");
}

TEST(MCServerTransport, WithoutAServerEverythingFails)
{
  CKorvelmMCServerComms transport(ServerRecord());
  unsigned char byte = 0;
  DWORD count = 7;
  EXPECT_FALSE(transport.CommsOpen());
  EXPECT_FALSE(transport.CommsClose());
  EXPECT_FALSE(transport.ReadBytes(&byte, 1, &count, 0));
  EXPECT_EQ(count, 7u);
  EXPECT_FALSE(transport.WriteBytes(&byte, 1, &count));
  transport.PurgeTXRX();
  transport.PurgeTX();
  transport.PurgeRX();
  bool wrapped = true;
  EXPECT_TRUE(transport.CycleComms(wrapped, true));
  EXPECT_TRUE(wrapped);
}

TEST(MCServerTransport, OpensOnlyOnAnOpenServerAndReadsItsChannel)
{
  CKorvelmMCServer server(ServerRecord());
  server.SetWaits(QuickWaits());
  CKorvelmMCServerComms transport(ServerRecord());
  transport.SetWaits(QuickWaits());
  transport.SetServer(&server, 3, false);
  EXPECT_FALSE(transport.CommsOpen());
  EXPECT_FALSE(transport.CommsIsOpen());
  server.ClearChannel(3);
  unsigned char buffer[16];
  DWORD read = 9;
  EXPECT_FALSE(transport.ReadBytes(buffer, sizeof buffer, &read, 0));
  EXPECT_EQ(read, 0u);
  server.DispatchLine("RXT..3ABC\r\n");
  EXPECT_TRUE(transport.ReadBytes(buffer, sizeof buffer, &read, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "ABC\r\n");
  // A purge empties every channel queue.
  server.ClearChannel(4);
  server.DispatchLine("RXT..3ABC\r\n");
  server.DispatchLine("RXT..4ABC\r\n");
  transport.PurgeRX();
  int channel = -1;
  EXPECT_EQ(server.ReadAnyChannel(buffer, sizeof buffer, channel), 0u);
}

TEST(MCServerTransport, IdentityAndFactory)
{
  CCommsAbstractionLayer* made = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(ServerRecord(), &made);
  std::unique_ptr<CCommsAbstractionLayer> transport(made);
  ASSERT_NE(dynamic_cast<CKorvelmMCServerComms*>(made), nullptr);
  EXPECT_EQ(made->Identifier(), CString(L"Zodivo Server"));
  EXPECT_EQ(CKorvelmMCServerComms::StaticIdentifier(), made->Identifier());
  EXPECT_EQ(made->CurrentSpeed(), 0u);
  EXPECT_EQ(made->GetCommsType(), SerialCable);
  EXPECT_FALSE(made->CommsIsOpen());
}

} // namespace
} // namespace mcserver_tests
