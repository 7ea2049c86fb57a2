/*
 * Checks an FTP client at two levels. The reply parser is fed lines straight from a table and
 * needs no server. The session tests log in to a local test server over loopback, upload temporary
 * files, and then compare the session's results with the files under the server's root and the
 * commands it recorded. Those tests share a fixture that skips them when the server cannot run. In
 * each, the server must be up before its port goes into the login, and Connect comes before any
 * upload.
 */
#include "platform/net/FtpClient.h"
#include "testsupport/FtpTestServer.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

using platform::net::FtpLogin;
using platform::net::FtpReplyReader;
using platform::net::FtpSession;
using testsupport::FtpTestServer;
using testsupport::FtpTestServerOptions;

namespace {

// One conversation for the parser: the raw lines in order, the status events they should raise,
// and the code the reader should hold afterwards.
struct ReplyCase {
  std::vector<std::string> lines;
  std::vector<int> events;
  int lastCode;
};

class FtpServerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!FtpTestServer::Available())
      GTEST_SKIP() << "python3-pyftpdlib is not installed";
  }

  // The port has to come from the running server, so a login is built per server. Passing another
  // password is how a test provokes a refused login.
  FtpLogin LoginTo(const FtpTestServer& server, const std::string& password = "test-secret")
  {
    FtpLogin login;
    login.host = "127.0.0.1";
    login.port = server.Port();
    login.user = "ftpclient";
    login.password = password;
    login.connectTimeoutMs = 5000;
    return login;
  }

  std::filesystem::path WriteLocal(const std::string& name, const std::string& content)
  {
    const std::filesystem::path path = ::testing::TempDir() + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller hands the path to an upload. Binary mode keeps line ends unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static int Count(const std::vector<std::string>& lines, const std::string& prefix)
  {
    // Searching backwards from position 0 can match only at the start of the line, so a prefix
    // that turns up inside an argument is not counted.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

std::string ReadWhole(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FtpReplyReader, ReportsTheStartAndEndOfEachReply)
{
  // Event 40 marks the first line of a reply and 41 its last. A multi-line reply ends only at its
  // own code followed by a space, so "226 other code" inside the 150 reply raises nothing and the
  // last code stays 150. Lines without exactly three digits in front are ignored, and a bare "226"
  // is a whole reply.
  const std::vector<ReplyCase> cases = {
      {{"220 ready\r\n"}, {40, 41}, 220},
      {{"230-Welcome\r\n", "  more text\r\n", "230-still\r\n", "230 done\r\n"}, {40, 41}, 230},
      {{"226"}, {40, 41}, 226},
      {{"hello\r\n", "22 short\r\n", "2200 long\r\n"}, {}, 0},
      {{"150-a\r\n", "226 other code\r\n", "150 end\r\n"}, {40, 41}, 150},
      {{"331 password\r\n", "230 in\r\n"}, {40, 41, 40, 41}, 230},
  };
  int seed = 0;
  for (const ReplyCase& c : cases) {
    std::string lines;
    for (const std::string& line : c.lines)
      lines += line;
    testsupport::LeaveFuzzSeed("ftp-reply", "case-" + std::to_string(seed++), lines);
    // A new reader for each case, because the last code and an open reply carry over from line to
    // line.
    FtpReplyReader reader;
    std::vector<int> events;
    for (const std::string& line : c.lines)
      reader.Line(line.data(), line.size(), [&](int e) { events.push_back(e); });
    EXPECT_EQ(events, c.events) << c.lines.front();
    EXPECT_EQ(reader.LastCode(), c.lastCode) << c.lines.front();
    EXPECT_FALSE(reader.InReply());
  }
}

TEST_F(FtpServerTest, StoresFilesByteForByteOverOneLoggedInConnection)
{
  FtpTestServer server;
  ASSERT_NE(server.Port(), 0);
  std::string binary;
  // As 7 is odd, i * 7 runs through all 256 byte values every 256 steps, so the content holds NUL,
  // CR and LF. Together with the mixed line ends added below, it would come back changed from a
  // text-mode transfer.
  for (int i = 0; i < 3000; ++i)
    binary.push_back(static_cast<char>(i * 7));
  binary += "\r\n\n\r";
  const auto first = WriteLocal("ftp-plan.xml", binary);
  const auto second = WriteLocal("ftp-second.bin", "second");

  FtpSession session(LoginTo(server));
  std::vector<int> events;
  session.SetStatusFunction([&](int e) { events.push_back(e); });
  ASSERT_TRUE(session.Connect());
  EXPECT_EQ(session.PutFile(first.wstring(), "plan.xml"), FtpSession::PutResult::Stored);
  EXPECT_EQ(session.PutFile(second.wstring(), "second.bin"), FtpSession::PutResult::Stored);
  EXPECT_TRUE(session.Command("PWD"));

  EXPECT_EQ(ReadWhole(server.Root() / "plan.xml"), binary);
  EXPECT_EQ(ReadWhole(server.Root() / "second.bin"), "second");
  const auto commands = server.Commands();
  EXPECT_EQ(Count(commands, "USER ftpclient"), 1) << "the control connection is reused";
  EXPECT_GE(Count(commands, "TYPE I"), 1);
  // Each stored file opens its own passive data connection, while the login above is counted once.
  EXPECT_EQ(Count(commands, "PASV"), 2);
  EXPECT_EQ(Count(commands, "STOR plan.xml"), 1);
  EXPECT_GE(Count(commands, "PWD"), 1);
  EXPECT_EQ(Count(commands, "PASS ****"), 1);
  // Guards the index below: with fewer than two events, size() - 2 would wrap round.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], 40);
  EXPECT_EQ(events.back(), 41);
}

TEST_F(FtpServerTest, RefusedLoginsStoresAndBadInputFail)
{
  FtpTestServerOptions readOnly;
  readOnly.readOnly = true;
  FtpTestServer server(readOnly);
  ASSERT_NE(server.Port(), 0);
  const auto local = WriteLocal("ftp-refused.txt", "data");

  FtpSession wrong(LoginTo(server, "not-the-password"));
  EXPECT_FALSE(wrong.Connect());
  EXPECT_FALSE(wrong.IsConnected());

  FtpSession session(LoginTo(server));
  ASSERT_TRUE(session.Connect());
  // The login succeeds on a read-only server, so the refusal concerns the store itself.
  EXPECT_EQ(session.PutFile(local.wstring(), "refused.txt"), FtpSession::PutResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(server.Root() / "refused.txt"));
  EXPECT_EQ(session.PutFile(L"/nonexistent/folder/file.txt", "x.txt"),
            FtpSession::PutResult::LocalFileUnreadable);
  // Sent as it stands, the line break would end the STOR command and make "DELE b" a command of
  // its own.
  EXPECT_EQ(session.PutFile(local.wstring(), "a\r\nDELE b"), FtpSession::PutResult::BadName);
  EXPECT_EQ(session.PutFile(local.wstring(), ""), FtpSession::PutResult::BadName);
  for (const std::string& line : server.Commands())
    EXPECT_EQ(line.find("test-secret"), std::string::npos) << line;
}

TEST_F(FtpServerTest, AbortEndsAThrottledUploadInFlight)
{
  FtpTestServerOptions slow;
  slow.bytesPerSecond = 2048;
  FtpTestServer server(slow);
  ASSERT_NE(server.Port(), 0);
  const auto local = WriteLocal("ftp-large.bin", std::string(1 << 20, 'x'));

  FtpSession session(LoginTo(server));
  ASSERT_TRUE(session.Connect());
  // Starts as the opposite of the expected outcome, so the check passes only if the upload thread
  // wrote its result.
  FtpSession::PutResult result = FtpSession::PutResult::Stored;
  std::thread upload([&] { result = session.PutFile(local.wstring(), "large.bin"); });
  // Once the server has seen STOR the upload is under way, so the abort meets a running transfer
  // and not an idle session.
  ASSERT_TRUE(testsupport::WaitFor([&] { return server.Received("STOR large.bin"); }, std::chrono::seconds(20)));
  session.Abort();
  upload.join(); // a throttled megabyte would take over eight minutes
  EXPECT_EQ(result, FtpSession::PutResult::Failed);
  EXPECT_FALSE(session.Connect()) << "an aborted session refuses later calls";
}

TEST_F(FtpServerTest, UnreachableServerFailsToConnect)
{
  int port = 0;
  {
    // The server lives only in this block, which leaves a port number that was in use a moment ago
    // and has no server behind it now.
    FtpTestServer server;
    port = server.Port();
  }
  FtpLogin login;
  login.host = "127.0.0.1";
  login.port = port;
  login.user = "u";
  login.password = "p";
  login.connectTimeoutMs = 2000;
  FtpSession session(login);
  EXPECT_FALSE(session.Connect());
  EXPECT_FALSE(session.Command("PWD"));
}
