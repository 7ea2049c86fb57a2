/*
 * Drives FTPFileTransfer against a local FTP test server and checks it from three sides: the
 * completions it reports, the commands in the server's log, and the files that land in the
 * server's root. The fixture supplies short timings, a transfer aimed at loopback and helpers to
 * write local files and read back stored ones. Uploads finish in the background, so the tests poll
 * with WaitForQuickly before they assert. Completions gathers the callbacks, each tagged through
 * its context pointer, so that order and outcome can be compared.
 */
#include "dovrel/mc/FTPFileTransfer.h"
#include "dovrel/tests/support/TcpPeer.h"
#include "platform/base/Path.h"
#include "platform/net/Winsock.h"
#include "testsupport/FtpTestServer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

using mc::FTPFileTransfer;
using testsupport::FtpTestServer;
using testsupport::FtpTestServerOptions;
// What the tests wait for (a completion, a line in the server's log, the link's state) follows a
// loopback exchange within a millisecond or so: looked at again after 100 us, backing off.
using testsupport::WaitForQuickly;

namespace {

// Ceiling for one wait, not a delay: a wait ends as soon as its condition holds, so the full time
// is spent only when a test is about to fail.
constexpr std::chrono::seconds kPatience{20};

// The completions a test's uploads reported, in order.
struct Completions {
  // Guards seen, which callbacks fill while the test thread polls it.
  std::mutex lock;
  // Success flag and the tag of the upload it belongs to, in arrival order.
  std::vector<std::pair<bool, std::string>> seen;

  // Static so that it can be passed as a plain function with a void* context. The context must
  // point to a pair of collector and tag, exactly that type, and the pair must still be alive when
  // the completion is reported.
  static void Record(bool success, void* context)
  {
    auto* tagged = static_cast<std::pair<Completions*, std::string>*>(context);
    std::lock_guard<std::mutex> hold(tagged->first->lock);
    tagged->first->seen.emplace_back(success, tagged->second);
  }
  std::size_t Count()
  {
    std::lock_guard<std::mutex> hold(lock);
    return seen.size();
  }
  // Returns a copy made under the lock, so the caller can index it while further completions
  // arrive.
  std::vector<std::pair<bool, std::string>> All()
  {
    std::lock_guard<std::mutex> hold(lock);
    return seen;
  }
};

class FTPFileTransferTest : public ::testing::Test {
protected:
  // Skipping here keeps the test body from running, so the fixture's tests show as skipped, not
  // failed, on a machine lacking the Python server.
  void SetUp() override
  {
    // Asked once: each ask starts an interpreter.
    static const bool available = FtpTestServer::Available();
    if (!available)
      GTEST_SKIP() << "python3-pyftpdlib is not installed";
  }

  // Intervals of a few milliseconds let several retries and idle waits pass within one test. With
  // 10 ms waits the keep-alive falls due at the fourth, since 30 is still below 35 and 40 is past
  // it.
  static FTPFileTransfer::Timing Fast()
  {
    FTPFileTransfer::Timing timing;
    timing.retryMs = 10;
    timing.responseWaitMs = 10;
    timing.keepAliveMs = 35; // "PWD" on every fourth idle wait, as 3000 and 10000 give
    timing.connectTimeoutMs = 2000;
    return timing;
  }

  static std::unique_ptr<FTPFileTransfer> To(int port, const std::wstring& password = L"test-secret",
                                             FTPFileTransfer::Timing timing = Fast())
  {
    return std::make_unique<FTPFileTransfer>(FTPFileTransfer::Login{L"127.0.0.1", port, L"ftpclient", password},
                                             timing);
  }

  // Binary mode keeps the bytes as given. The temporary stream closes at the end of its statement,
  // so the content is on disk before the path is returned. Tests share the folder, and a name used
  // again overwrites the earlier file.
  std::wstring WriteLocal(const std::string& name, const std::string& content)
  {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "ftp-transfer";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << content;
    return (folder / name).wstring();
  }

  // Counts logged commands that start with the prefix; rfind from position 0 can match only at the
  // start of the line. A short prefix such as "USER " therefore matches whatever argument follows.
  static int Count(const FtpTestServer& server, const std::string& prefix)
  {
    const auto lines = server.Commands();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  // A file that is absent reads as an empty string, so comparing with non-empty content also
  // proves that the file exists.
  static std::string Stored(const FtpTestServer& server, const std::string& name)
  {
    std::ifstream in(server.Root() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

} // namespace

// A plain TEST outside the fixture: the lookup needs no server, so it runs even where the others
// are skipped.
TEST(FTPFileTransfer, StatusNamesAreTheInternetConstants)
{
  EXPECT_EQ(FTPFileTransfer::StatusName(10), L"INTERNET_STATUS_RESOLVING_NAME");
  EXPECT_EQ(FTPFileTransfer::StatusName(40), L"INTERNET_STATUS_RECEIVING_RESPONSE");
  EXPECT_EQ(FTPFileTransfer::StatusName(41), L"INTERNET_STATUS_RESPONSE_RECEIVED");
  EXPECT_EQ(FTPFileTransfer::StatusName(100), L"INTERNET_STATUS_REQUEST_COMPLETE");
  EXPECT_EQ(FTPFileTransfer::StatusName(327), L"INTERNET_STATUS_COOKIE_HISTORY");
  EXPECT_EQ(FTPFileTransfer::StatusName(110), L"");
  EXPECT_EQ(FTPFileTransfer::StatusName(0), L"");
}

TEST_F(FTPFileTransferTest, UploadQueuesOnlyNamesThatStayInTheBoxFolder)
{
  const int closed = TcpPeer::RefusingPort();
  ASSERT_NE(closed, 0);
  auto transfer = To(closed);
  struct Case {
    const wchar_t* local;
    const wchar_t* remote;
    bool queued;
  };
  // A stem of 128 characters and an extension of 31 after the dot are both expected to be refused.
  const std::wstring longStem = L"C:\\data\\" + std::wstring(128, L'a') + L".xml";
  const std::wstring longExtension = L"C:\\data\\plan." + std::wstring(31, L'x');
  // With a null or empty remote name the local path must supply one, so a path ending in a
  // separator is refused. Remote names that climb with ".." or start at the root are refused,
  // while a subfolder is accepted. A line break is refused because CR LF ends an FTP command, and
  // the rest would be sent as a DELE of its own.
  const Case cases[] = {
      {L"C:\\Machine\\Jobs\\plan.xml", nullptr, true},
      {L"/home/user/plan.xml", L"", true},
      {L"plan", nullptr, true},
      {nullptr, L"plan.xml", false},
      {L"", L"plan.xml", false},
      {L"C:\\Machine\\", nullptr, false},
      {longStem.c_str(), nullptr, false},
      {longExtension.c_str(), nullptr, false},
      {L"C:\\plan.xml", L"..\\..\\etc\\passwd", false},
      {L"C:\\plan.xml", L"/etc/passwd", false},
      {L"C:\\plan.xml", L"a\r\nDELE b", false},
      {L"C:\\plan.xml", L"jobs\\plan.xml", true},
  };
  // Ends at 4, the number of rows marked true.
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(transfer->Upload(c.local, c.remote, 0, nullptr, nullptr), c.queued)
        << (c.local ? platform::PathToUtf8(c.local) : "(null)");
    expected += c.queued ? 1 : 0;
  }
  EXPECT_EQ(transfer->QueuedCount(), expected);
  EXPECT_FALSE(transfer->IsConnected()) << "the box is unreachable: the queue waits";
  EXPECT_TRUE(transfer->Cancel(true));
  EXPECT_EQ(transfer->QueuedCount(), expected) << "Cancel(true) keeps every request";
  EXPECT_TRUE(transfer->Cancel(false));
  EXPECT_EQ(transfer->QueuedCount(), 0u);
  EXPECT_FALSE(transfer->Download(L"a", L"b"));
}

TEST_F(FTPFileTransferTest, PlanArrivesByteForByteUnderItsOwnNameAndCompletesWithItsContext)
{
  FtpTestServer server;
  ASSERT_NE(server.Port(), 0);
  // 13 is odd, so the pattern runs through all 256 byte values before it repeats. The 5000 bytes
  // thus hold NUL, CR and LF many times over, and a text-mode transfer or a string cut at NUL
  // would show.
  std::string content;
  for (int i = 0; i < 5000; ++i)
    content.push_back(static_cast<char>(i * 13 + 1));
  const std::wstring local = WriteLocal("plan.xml", content);
  Completions completions;
  std::pair<Completions*, std::string> context{&completions, "plan"};

  auto transfer = To(server.Port());
  ASSERT_TRUE(transfer->Upload(local.c_str(), nullptr, 7, &Completions::Record, &context));
  ASSERT_TRUE(WaitForQuickly([&] { return completions.Count() == 1; }, kPatience));
  EXPECT_EQ(completions.All().front(), std::make_pair(true, std::string("plan")));
  EXPECT_EQ(Stored(server, "plan.xml"), content);
  EXPECT_TRUE(transfer->IsConnected());
  EXPECT_GE(Count(server, "TYPE I"), 1);
  EXPECT_GE(Count(server, "PASV"), 1);
  EXPECT_EQ(Count(server, "EPSV"), 0);
  EXPECT_EQ(Count(server, "STOR plan.xml"), 1);
  // Read with no further wait, so the request has to be off the queue by the time its completion
  // is recorded.
  EXPECT_EQ(transfer->QueuedCount(), 0u);
}

TEST_F(FTPFileTransferTest, TwoUploadsGoInQueueOrderOverOneLogin)
{
  FtpTestServer server;
  ASSERT_NE(server.Port(), 0);
  Completions completions;
  std::pair<Completions*, std::string> first{&completions, "first"};
  std::pair<Completions*, std::string> second{&completions, "second"};
  auto transfer = To(server.Port());
  ASSERT_TRUE(transfer->Upload(WriteLocal("a.txt", "A").c_str(), L"first.txt", 0, &Completions::Record, &first));
  ASSERT_TRUE(transfer->Upload(WriteLocal("b.txt", "B").c_str(), L"second.txt", 0, &Completions::Record, &second));
  ASSERT_TRUE(WaitForQuickly([&] { return completions.Count() == 2; }, kPatience));
  const auto seen = completions.All();
  EXPECT_EQ(seen[0], std::make_pair(true, std::string("first")));
  EXPECT_EQ(seen[1], std::make_pair(true, std::string("second")));
  // One snapshot of the log, so that both iterators below belong to the same sequence and can be
  // compared.
  const auto lines = server.Commands();
  const auto stor1 = std::find(lines.begin(), lines.end(), "STOR first.txt");
  const auto stor2 = std::find(lines.begin(), lines.end(), "STOR second.txt");
  ASSERT_NE(stor1, lines.end());
  ASSERT_NE(stor2, lines.end());
  EXPECT_LT(stor1, stor2);
  // A single USER line shows that the second upload reused the session of the first.
  EXPECT_EQ(Count(server, "USER "), 1);
  EXPECT_EQ(Stored(server, "second.txt"), "B");
}

TEST_F(FTPFileTransferTest, AWrongPasswordKeepsTheQueueWaitingUntilTheServerTakesTheLogin)
{
  FtpTestServerOptions other;
  other.password = "another-password";
  // Held by pointer so that the server can be shut down midway through the test.
  auto refusing = std::make_unique<FtpTestServer>(other);
  const int port = refusing->Port();
  ASSERT_NE(port, 0);
  Completions completions;
  std::pair<Completions*, std::string> context{&completions, "late"};
  auto transfer = To(port);
  ASSERT_TRUE(transfer->Upload(WriteLocal("late.txt", "late").c_str(), nullptr, 0, &Completions::Record, &context));
  // Two PASS lines prove that a refused login did not end the attempts.
  ASSERT_TRUE(WaitForQuickly([&] { return Count(*refusing, "PASS ****") >= 2; }, kPatience))
      << "logins are retried";
  EXPECT_FALSE(transfer->IsConnected());
  EXPECT_EQ(transfer->QueuedCount(), 1u);
  EXPECT_EQ(completions.Count(), 0u);

  // The old server must be gone before the new one starts, because both use the same port, the one
  // the transfer keeps dialling.
  refusing.reset(); // and the box comes back with the right login
  FtpTestServerOptions same;
  same.port = port;
  FtpTestServer server(same);
  ASSERT_EQ(server.Port(), port);
  ASSERT_TRUE(WaitForQuickly([&] { return completions.Count() == 1; }, kPatience));
  EXPECT_TRUE(completions.All().front().first);
  EXPECT_EQ(Stored(server, "late.txt"), "late");
}

TEST_F(FTPFileTransferTest, ARefusedStoreIsRetriedUntilCancelledWithoutACompletion)
{
  FtpTestServerOptions readOnly;
  readOnly.readOnly = true;
  FtpTestServer server(readOnly);
  ASSERT_NE(server.Port(), 0);
  Completions completions;
  std::pair<Completions*, std::string> context{&completions, "refused"};
  auto transfer = To(server.Port());
  ASSERT_TRUE(transfer->Upload(WriteLocal("r.txt", "r").c_str(), nullptr, 0, &Completions::Record, &context));
  ASSERT_TRUE(WaitForQuickly([&] { return Count(server, "STOR r.txt") >= 3; }, kPatience));
  EXPECT_EQ(transfer->QueuedCount(), 1u);
  EXPECT_TRUE(transfer->Cancel(false));
  EXPECT_EQ(transfer->QueuedCount(), 0u);
  // Read after Cancel, so the passes waited for come later than the cancellation and a stray
  // completion has time to appear.
  const int passes = transfer->Passes();
  ASSERT_TRUE(WaitForQuickly([&] { return transfer->Passes() >= passes + 3; }, kPatience));
  // Destroyed before the count is checked, so the check also covers a completion reported during
  // destruction.
  transfer.reset();
  EXPECT_EQ(completions.Count(), 0u);
}

TEST_F(FTPFileTransferTest, AnUnreadableLocalFileFailsAtOnceAndTheQueueMovesOn)
{
  FtpTestServer server;
  ASSERT_NE(server.Port(), 0);
  Completions completions;
  std::pair<Completions*, std::string> missing{&completions, "missing"};
  std::pair<Completions*, std::string> present{&completions, "present"};
  auto transfer = To(server.Port());
  ASSERT_TRUE(transfer->Upload(L"/nonexistent/missing.txt", nullptr, 0, &Completions::Record, &missing));
  ASSERT_TRUE(transfer->Upload(WriteLocal("present.txt", "p").c_str(), nullptr, 0, &Completions::Record, &present));
  ASSERT_TRUE(WaitForQuickly([&] { return completions.Count() == 2; }, kPatience));
  const auto seen = completions.All();
  // The failure is reported first, in queue order, and no STOR for it reaches the server.
  EXPECT_EQ(seen[0], std::make_pair(false, std::string("missing")));
  EXPECT_EQ(seen[1], std::make_pair(true, std::string("present")));
  EXPECT_EQ(Count(server, "STOR missing.txt"), 0);
}

TEST_F(FTPFileTransferTest, AnIdleConnectionSendsPwdOnEveryFourthQuietWait)
{
  FtpTestServer server;
  ASSERT_NE(server.Port(), 0);
  auto transfer = To(server.Port());
  // No upload is queued: constructing the transfer is enough to make it connect.
  ASSERT_TRUE(WaitForQuickly([&] { return transfer->IsConnected(); }, kPatience));
  // Taken as a baseline because the login may itself send PWD; only a later one counts as
  // keep-alive.
  const int atLogin = Count(server, "PWD");
  ASSERT_TRUE(WaitForQuickly([&] { return Count(server, "PWD") > atLogin; }, kPatience));
  EXPECT_GE(transfer->Passes(), 4);
  EXPECT_TRUE(transfer->IsConnected());
}

TEST_F(FTPFileTransferTest, DestructionMidUploadReturnsBeforeTheUploadEnds)
{
  FtpTestServerOptions slow;
  slow.bytesPerSecond = 4096;
  FtpTestServer server(slow);
  ASSERT_NE(server.Port(), 0);
  // 1048576 bytes at 4096 a second take 256 seconds, far beyond any wait here.
  const std::size_t size = 1 << 20; // over four minutes at that rate
  Completions completions;
  std::pair<Completions*, std::string> context{&completions, "big"};
  auto transfer = To(server.Port());
  ASSERT_TRUE(transfer->Upload(WriteLocal("big.bin", std::string(size, 'b')).c_str(), nullptr, 0,
                               &Completions::Record, &context));
  // The STOR line shows that the upload has begun, so the reset below interrupts it midway.
  ASSERT_TRUE(WaitForQuickly([&] { return Count(server, "STOR big.bin") == 1; }, kPatience));
  transfer.reset();
  // A destructor that waited for the upload would leave the whole file, so a shorter one proves
  // the early return.
  EXPECT_LT(Stored(server, "big.bin").size(), size);
  EXPECT_EQ(completions.Count(), 0u);
}

TEST_F(FTPFileTransferTest, ANewServerAddressReconnectsThere)
{
  FtpTestServer server; // on 127.0.0.1 only
  ASSERT_NE(server.Port(), 0);
  // Starts at a loopback address where the server does not listen, so the upload stays queued
  // until the address changes.
  auto transfer = std::make_unique<FTPFileTransfer>(
      FTPFileTransfer::Login{L"127.0.0.2", server.Port(), L"ftpclient", L"test-secret"}, Fast());
  Completions completions;
  std::pair<Completions*, std::string> context{&completions, "moved"};
  ASSERT_TRUE(transfer->Upload(WriteLocal("moved.txt", "m").c_str(), nullptr, 0, &Completions::Record, &context));
  EXPECT_FALSE(transfer->IsConnected());
  in_addr loopback{};
  ASSERT_EQ(inet_pton(AF_INET, "127.0.0.1", &loopback), 1);
  // s_addr is in network byte order; reading the address back as text would expose swapped bytes.
  // The request queued earlier must survive the change and go to the new address.
  transfer->SetServerAddress(loopback.s_addr);
  EXPECT_EQ(transfer->ServerAddress(), L"127.0.0.1");
  ASSERT_TRUE(WaitForQuickly([&] { return completions.Count() == 1; }, kPatience));
  EXPECT_EQ(Stored(server, "moved.txt"), "m");
}
