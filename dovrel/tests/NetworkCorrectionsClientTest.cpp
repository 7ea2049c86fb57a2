#include "dovrel/comms/NetworkCorrectionsClient.h"
#include "dovrel/comms/NTRIPSourceTable.h"

#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/TcpPeer.h"
#include "sabrel/LogFile.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double kDegree = M_PI / 180.0;

// What the client's callbacks saw. The callbacks find it through `g_seen`, since in NTRIP mode
// the context is the receiver the client was opened for.
struct Seen {
  std::mutex lock;
  std::vector<int> states;
  std::vector<int> otherStates; // of the second state callback
  std::string data;
  std::atomic<bool> validPosition{true};
  std::atomic<int> positionCalls{0};

  std::vector<int> States()
  {
    std::lock_guard guard(lock);
    return states;
  }
  bool SawState(int state)
  {
    std::lock_guard guard(lock);
    return std::count(states.begin(), states.end(), state) > 0;
  }
  int CountState(int state)
  {
    std::lock_guard guard(lock);
    return static_cast<int>(std::count(states.begin(), states.end(), state));
  }
  std::string Data()
  {
    std::lock_guard guard(lock);
    return data;
  }
};

Seen* g_seen = nullptr;

bool ExamplePosition(geo_llh& position, SYSTEMTIME& utc, float& dop, int& satellites, int& fix, void*)
{
  ++g_seen->positionCalls;
  if (!g_seen->validPosition)
    return false;
  position = {-35.5 * kDegree, 139.25 * kDegree, 100.0};
  utc = {};
  utc.wHour = 12;
  utc.wMinute = 34;
  utc.wSecond = 56;
  dop = 1.2f;
  satellites = 9;
  fix = 4;
  return true;
}

bool KeepData(const unsigned char* bytes, int count, void*)
{
  std::lock_guard guard(g_seen->lock);
  g_seen->data.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return true;
}

bool KeepState(netrtk_State state, void*)
{
  std::lock_guard guard(g_seen->lock);
  g_seen->states.push_back(state);
  return true;
}

bool KeepOtherState(netrtk_State state, void*)
{
  std::lock_guard guard(g_seen->lock);
  g_seen->otherStates.push_back(state);
  return true;
}

const std::string kExampleGGA =
    "$GPGGA,123456.00,3530.0000000,S,13915.0000000,E,4,09,1.20,100.0000,M,0.0000,M,,*72\r\n";

// The source-table fetch's limits the tests run with: without a byte, and in all.
constexpr auto kTableQuietLimit = std::chrono::milliseconds(150);
constexpr auto kGGAInterval = std::chrono::milliseconds(20); // the pause between two position sentences
constexpr auto kTableLimit = std::chrono::milliseconds(300);

class NetworkCorrectionsClientTest : public ::testing::Test {
protected:
  NetworkCorrectionsClientTest()
  {
    g_seen = &seen_;
    SetTableLimit(static_cast<DWORD>(kTableLimit.count()));
  }

  static CommsWaits TestWaits()
  {
    CommsWaits waits;
    // The retries the tests count follow pauses of 5 ms (each refusal or closed port waited out
    // its retry pause before the next attempt the test waits for).
    waits.NetworkRetryPause = 5;
    // A caster's answer has the pause and a read's time-out to come in, on the wall clock: the
    // read ends as soon as the answer is there.
    waits.AnswerPause = 1;
    waits.RequestRetryPause = 5;
    waits.GGAInterval = static_cast<DWORD>(kGGAInterval.count());
    waits.ReceiveTimeout = 30;
    waits.TableQuietLimit = static_cast<DWORD>(kTableQuietLimit.count());
    waits.TablePollPause = 1;
    waits.LoginRetryPause = 0;
    return waits;
  }
  void SetTableLimit(DWORD ms)
  {
    waits_.TableLimit = ms;
    client_.SetWaits(waits_);
  }

  // The client's clock stands until `answered` holds, then moves on by kTick at each reading and
  // no other way: a fetch meets its time limits after a number of its reads once the caster has
  // answered, not after that time has passed. Its reads then end after 2 ms without bytes, as a
  // read that finds none only moves that clock on: what the caster sent has come by then.
  static constexpr DWORD kTick = 50;
  void SteppedTicks(std::shared_ptr<const std::atomic<bool>> answered)
  {
    client_.SetTicks([this, answered] { return *answered ? ticks_.fetch_add(kTick) + kTick : ticks_.load(); });
    waits_.ReceiveTimeout = 2;
    client_.SetWaits(waits_);
  }
  // The client's time that `run` took.
  template <class Run> std::chrono::milliseconds ClientTime(Run run)
  {
    const DWORD start = ticks_.load();
    run();
    return std::chrono::milliseconds(ticks_.load() - start);
  }

  bool OpenNTRIP(std::uint16_t port, const char* user = "", const char* password = "",
                 const char* mount = "MP1")
  {
    return client_.OpenNTRIPConnection("127.0.0.1", port, user, password, mount, ExamplePosition, KeepData,
                                       KeepState, nullptr);
  }

  // Runs `run` with the client logging to a file of its own, closes the client and returns what
  // it logged.
  template <class Run> std::string Logged(Run run)
  {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("ntrip-log-" + std::to_string(::getpid()) + "-" + std::to_string(logs_++) + ".log");
    CLogFile* log = CLogFile::LocalInstance(nullptr, path.wstring().c_str());
    client_.SetLog(log);
    run();
    client_.CloseConnection();
    client_.SetLog(nullptr);
    CLogFile::DestroyLocalInstance(log);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::filesystem::remove(path);
    return text.str();
  }

  bool WaitForState(int state)
  {
    return testsupport::WaitForQuickly([&] { return seen_.SawState(state); }, kCommsPatience);
  }

  Seen seen_;
  CommsWaits waits_ = TestWaits();
  std::atomic<DWORD> ticks_{100000};
  CNetworkCorrectionsClient client_;
  int logs_ = 0;
};

// A caster: it keeps each request, answers it with `answer`, then does `after` (by default
// it keeps the connection until the client closes it).
class Caster {
public:
  explicit Caster(std::string answer, std::function<void(TcpPeer::Link&)> after = WaitForClose)
      : peer_([this, answer, after](TcpPeer::Link& link) {
          std::string request;
          if (!link.ReadUntil("\r\n\r\n", &request))
            return;
          {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
          }
          if (!answer.empty())
            link.Write(answer);
          *answered_ = true;
          if (after)
            after(link);
        })
  {
  }
  static void WaitForClose(TcpPeer::Link& link) { link.WaitClosed(); }

  std::uint16_t Port() const { return peer_.Port(); }
  // Set once the caster has heard a request and written its answer; it outlives the caster.
  std::shared_ptr<const std::atomic<bool>> Answered() const { return answered_; }
  int Connections() const { return peer_.Connections(); }
  std::vector<std::string> Requests()
  {
    std::lock_guard guard(lock_);
    return requests_;
  }

private:
  std::mutex lock_;
  std::vector<std::string> requests_;
  std::shared_ptr<std::atomic<bool>> answered_ = std::make_shared<std::atomic<bool>>(false);
  TcpPeer peer_;
};

TEST_F(NetworkCorrectionsClientTest, TheRequestWithoutAUserHasNoAuthorization)
{
  Caster caster("ICY 200 OK\r\n");
  ASSERT_TRUE(OpenNTRIP(caster.Port()));
  ASSERT_TRUE(WaitForState(netrtk_Connected));
  EXPECT_TRUE(client_.IsConnected());
  ASSERT_EQ(caster.Requests().size(), 1u);
  EXPECT_EQ(
      caster.Requests()[0],
      "GET /MP1 HTTP/1.0\r\nUser-Agent: NTRIP HalvexNtrip/1.0.3\r\nAccept: */*\r\nConnection: close\r\n\r\n");
  client_.CloseConnection();
  EXPECT_FALSE(client_.IsConnected());
  const std::vector<int> states = seen_.States();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), netrtk_Closed);
  EXPECT_EQ(states.back(), netrtk_Closed);
}

TEST_F(NetworkCorrectionsClientTest, TheRequestCarriesTheCredentialsAndTheLogMasksThem)
{
  Caster caster("ICY 200 OK\r\n");
  const std::string text = Logged([&] {
    ASSERT_TRUE(OpenNTRIP(caster.Port(), "user", "pass"));
    ASSERT_TRUE(WaitForState(netrtk_Connected));
    ASSERT_EQ(caster.Requests().size(), 1u);
    EXPECT_EQ(caster.Requests()[0],
              "GET /MP1 HTTP/1.0\r\nUser-Agent: NTRIP HalvexNtrip/1.0.3\r\n"
              "Authorization: Basic dXNlcjpwYXNz\r\nAccept: */*\r\nConnection: close\r\n\r\n");
  });
  EXPECT_NE(text.find("Authorization: Basic ****"), std::string::npos);
  EXPECT_EQ(text.find("dXNlcjpwYXNz"), std::string::npos);
  EXPECT_NE(text.find("Approved by NTRIP server"), std::string::npos);
  EXPECT_NE(text.find("NTRIP thread exited"), std::string::npos);
}

TEST_F(NetworkCorrectionsClientTest, AnApprovedStreamCarriesDataAndPositions)
{
  std::vector<std::chrono::steady_clock::time_point> ggaTimes;
  std::mutex ggaLock;
  // Bytes that come with the answer are not corrections; the stream follows the first position.
  Caster caster("ICY 200 OK\r\nJUNK", [&](TcpPeer::Link& link) {
    std::string sentence;
    for (int i = 0; i < 2 && link.ReadUntil("\r\n", &sentence); ++i) {
      {
        std::lock_guard guard(ggaLock);
        ggaTimes.push_back(std::chrono::steady_clock::now());
      }
      EXPECT_EQ(sentence, kExampleGGA);
      if (i == 0)
        link.Write(std::string("\xD3\x00\x04RTCM", 7));
    }
    link.WaitClosed();
  });
  ASSERT_TRUE(OpenNTRIP(caster.Port()));
  ASSERT_TRUE(WaitForState(netrtk_Connected));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return seen_.Data().size() >= 7; }, kCommsPatience));
  EXPECT_EQ(seen_.Data(), std::string("\xD3\x00\x04RTCM", 7));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        std::lock_guard guard(ggaLock);
        return ggaTimes.size() == 2;
      },
      kCommsPatience));
  std::lock_guard guard(ggaLock);
  EXPECT_GE(ggaTimes[1] - ggaTimes[0], kGGAInterval - 10ms);
}

TEST_F(NetworkCorrectionsClientTest, NoPositionNoSentenceUntilOneIsValid)
{
  seen_.validPosition = false;
  std::atomic<bool> streaming{false};
  std::atomic<bool> heardGGA{false};
  Caster caster("ICY 200 OK\r\n", [&](TcpPeer::Link& link) {
    testsupport::WaitForQuickly([&] { return streaming.load(); }, kCommsPatience);
    link.Write("RTCM");
    heardGGA = link.ReadUntil("$GPGGA");
    link.WaitClosed();
  });
  ASSERT_TRUE(OpenNTRIP(caster.Port()));
  // The stream runs once the position is asked for; each pass asks again.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return seen_.positionCalls >= 2; }, kCommsPatience));
  streaming = true;
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return seen_.Data() == "RTCM"; }, kCommsPatience));
  EXPECT_FALSE(heardGGA.load());
  // The first valid position goes out at once.
  seen_.validPosition = true;
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return heardGGA.load(); }, kCommsPatience));
}

TEST_F(NetworkCorrectionsClientTest, ASourceTableAnswerRefusesTheMountPointAndIsTriedAgain)
{
  Caster caster("SOURCETABLE 200 OK\r\n", [](TcpPeer::Link& link) { link.Close(); });
  ASSERT_TRUE(OpenNTRIP(caster.Port()));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return seen_.CountState(netrtk_MountPointRefused) >= 2; },
                                          kCommsPatience));
  EXPECT_GE(caster.Requests().size(), 2u);
  EXPECT_FALSE(seen_.SawState(netrtk_Connected));
}

TEST_F(NetworkCorrectionsClientTest, ASilentCasterGivesNoAnswer)
{
  Caster caster("");
  ASSERT_TRUE(OpenNTRIP(caster.Port()));
  EXPECT_TRUE(WaitForState(netrtk_NoAnswer));
  EXPECT_FALSE(seen_.SawState(netrtk_Connected));
}

TEST_F(NetworkCorrectionsClientTest, AClosedPortGivesNoSocketAgainAndAgain)
{
  ASSERT_TRUE(OpenNTRIP(TcpPeer::RefusingPort()));
  EXPECT_TRUE(
      testsupport::WaitForQuickly([&] { return seen_.CountState(netrtk_NoSocket) >= 3; }, kCommsPatience));
  EXPECT_FALSE(client_.IsConnected());
}

TEST_F(NetworkCorrectionsClientTest, AReopenStopsTheOldWorkerBeforeTakingTheNewSettings)
{
  Caster first("ICY 200 OK\r\n");
  Caster second("ICY 200 OK\r\n");
  ASSERT_TRUE(OpenNTRIP(first.Port()));
  ASSERT_TRUE(WaitForState(netrtk_Connected));
  ASSERT_TRUE(client_.OpenNTRIPConnection("127.0.0.1", second.Port(), "", "", "MP2", ExamplePosition,
                                          KeepData, KeepOtherState, nullptr));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return second.Requests().size() == 1; }, kCommsPatience));
  EXPECT_NE(second.Requests()[0].find("GET /MP2 "), std::string::npos);
  EXPECT_EQ(first.Requests().size(), 1u);
  client_.CloseConnection();
  std::lock_guard guard(seen_.lock);
  // The old callback heard nothing of the reopen; the new one heard the close first.
  EXPECT_EQ(seen_.states, (std::vector<int>{netrtk_Closed, netrtk_Connected}));
  ASSERT_FALSE(seen_.otherStates.empty());
  EXPECT_EQ(seen_.otherStates.front(), netrtk_Closed);
  EXPECT_EQ(seen_.otherStates.back(), netrtk_Closed);
}

TEST_F(NetworkCorrectionsClientTest, OverlongTextsAreRefused)
{
  const std::string text255(255, 'x');
  const std::string text256(256, 'x');
  struct Case {
    std::string host, user, password, mount;
    bool accepted;
  };
  const Case cases[] = {
      {text256, "", "", "MP1", false},
      {"127.0.0.1", text256, "", "MP1", false},
      {"127.0.0.1", "u", text256, "MP1", false},
      {"127.0.0.1", "", "", text256, false},
      // Fits its field, but the request would pass 255 bytes.
      {"127.0.0.1", "", "", text255, false},
      {"127.0.0.1", std::string(100, 'u'), std::string(100, 'p'), "MP1", false},
      {"127.0.0.1", std::string(30, 'u'), std::string(30, 'p'), std::string(30, 'm'), true},
  };
  for (const Case& c : cases) {
    const bool opened = client_.OpenNTRIPConnection(c.host.c_str(), TcpPeer::RefusingPort(), c.user.c_str(),
                                                    c.password.c_str(), c.mount.c_str(), ExamplePosition,
                                                    KeepData, KeepState, nullptr);
    EXPECT_EQ(opened, c.accepted) << c.host.size() << " " << c.user.size() << " " << c.mount.size();
    client_.CloseConnection();
  }
  EXPECT_FALSE(
      client_.OpenTCPIPConnection(text256.c_str(), 1, ExamplePosition, KeepData, KeepState, nullptr));
}

TEST_F(NetworkCorrectionsClientTest, ARawServerStreamsWithoutARequest)
{
  TcpPeer server([](TcpPeer::Link& link) {
    link.Write("RAW1");
    link.ReadUntil("$GPGGA");
    link.Write("RAW2");
    link.WaitClosed();
  });
  ASSERT_TRUE(
      client_.OpenTCPIPConnection("127.0.0.1", server.Port(), ExamplePosition, KeepData, KeepState, nullptr));
  ASSERT_TRUE(WaitForState(netrtk_Connected));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return seen_.Data() == "RAW1RAW2"; }, kCommsPatience));
}

const std::string kTable =
    "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
    "STR;MP1;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;5000;\r\n"
    "STR;VRS_CMR;Town;RAW;x;2;GPS;NET;DEU;50.0;8.0;0;1;sNTRIP;none;B;N;5000;\r\n";

TEST_F(NetworkCorrectionsClientTest, TheSourceTableGivesTheMountPoints)
{
  Caster caster(kTable + "ENDSOURCETABLE\r\n");
  std::vector<CGPSNTRIPMountPoint> found(3);
  ASSERT_TRUE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "user", "pass", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[0].Name, "MP1");
  EXPECT_EQ(found[0].Format, 3);
  EXPECT_EQ(found[0].NMEARequired, 1);
  EXPECT_EQ(found[0].NetworkSolution, 0);
  EXPECT_STREQ(found[1].Name, "VRS_CMR");
  EXPECT_EQ(found[1].Format, 0);
  EXPECT_EQ(found[1].NetworkSolution, 1);
  // User and password are not sent for the table.
  ASSERT_EQ(caster.Requests().size(), 1u);
  EXPECT_EQ(
      caster.Requests()[0],
      "GET / HTTP/1.0\r\nUser-Agent: NTRIP HalvexNtrip/1.0.3\r\nAccept: */*\r\nConnection: close\r\n\r\n");
  EXPECT_FALSE(client_.IsConnected());
  EXPECT_TRUE(seen_.States().empty());
}

// The table reaches the client in pieces, each read by itself: the caster sends the next piece
// only once the client has looked at its clock twice since the last one, so one whole read of the
// fetch has taken it. The clock stands until the last piece is out, then moves on at each look.
TEST_F(NetworkCorrectionsClientTest, ASourceTableCutAcrossReadsGivesEveryMountPointWhole)
{
  const std::string table = kTable + "ENDSOURCETABLE\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> before; // the table is cut before each of these texts
  };
  const Case cases[] = {
      {"in a mount point's name", {"P1;Town"}},
      {"in the record mark", {"R;VRS_CMR"}},
      {"before the NMEA flag", {"1;0;sNTRIP"}},
      {"before the network flag", {"1;sNTRIP;none;B;N;5000;\r\nEND"}},
      {"in the end mark", {"TABLE\r\n"}},
      {"a record and the end mark in pieces", {"Town;RAW", "RAW;x", "5000;\r\nEND", "\nEND", "TABLE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> pieces;
    size_t from = 0;
    for (const std::string& next : c.before) {
      const size_t at = table.rfind(next);
      ASSERT_NE(at, std::string::npos);
      ASSERT_GT(at, from);
      pieces.push_back(table.substr(from, at - from));
      from = at;
    }
    pieces.push_back(table.substr(from));

    std::atomic<DWORD> looks{0};
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto looksSinceSent = std::make_shared<std::atomic<DWORD>>(0);
    client_.SetTicks([&looks, sent, looksSinceSent] {
      ++looks;
      return 100000 + (*sent ? ++*looksSinceSent * kTick : 0);
    });
    Caster caster(pieces.front(), [&](TcpPeer::Link& link) {
      for (size_t i = 1; i < pieces.size(); ++i) {
        const DWORD after = looks.load();
        if (!testsupport::WaitForQuickly([&] { return looks.load() >= after + 2; }, kCommsPatience))
          break;
        link.Write(pieces[i]);
      }
      *sent = true;
      link.WaitClosed();
    });
    std::vector<CGPSNTRIPMountPoint> found;
    EXPECT_TRUE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found));
    client_.SetTicks(nullptr);
    EXPECT_EQ(found.size(), 2u);
    if (found.size() != 2)
      continue;
    EXPECT_STREQ(found[0].Name, "MP1");
    EXPECT_EQ(found[0].Format, 3);
    EXPECT_EQ(found[0].NMEARequired, 1);
    EXPECT_EQ(found[0].NetworkSolution, 0);
    EXPECT_STREQ(found[1].Name, "VRS_CMR");
    EXPECT_EQ(found[1].Format, 0);
    EXPECT_EQ(found[1].NMEARequired, 0);
    EXPECT_EQ(found[1].NetworkSolution, 1);
  }
}

TEST_F(NetworkCorrectionsClientTest, AFetchFailsOnTheCastersRefusalAndAtItsLimit)
{
  std::vector<CGPSNTRIPMountPoint> found;
  {
    Caster caster("{22,Unable to authenticate}\r\n");
    EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found));
  }
  {
    Caster caster(kTable);
    SteppedTicks(caster.Answered());
    EXPECT_GE(ClientTime([&] { EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found)); }),
              kTableLimit);
    EXPECT_EQ(found.size(), 2u);
  }
  {
    Caster caster("");
    SteppedTicks(caster.Answered());
    const auto start = std::chrono::steady_clock::now();
    const auto took =
        ClientTime([&] { EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found)); });
    EXPECT_GE(took, kTableQuietLimit);
    // The quiet limit ends it, not the whole one.
    EXPECT_LT(took, kTableLimit);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kCommsPatience);
  }
  EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", TcpPeer::RefusingPort(), "", "", found));
}

// A port beyond the 16 bits of a TCP port is no port: it is refused, not cut to the port it
// would wrap round to (the caster's own port plus 65536 reached the caster).
TEST_F(NetworkCorrectionsClientTest, APortOutsideTheTCPRangeReachesNoCaster)
{
  Caster caster(kTable + "ENDSOURCETABLE\r\n");
  for (const int port : {caster.Port() + 65536, caster.Port() - 65536, caster.Port() + 131072}) {
    SCOPED_TRACE(port);
    std::vector<CGPSNTRIPMountPoint> found;
    EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", port, "", "", found));
    EXPECT_TRUE(found.empty());
  }
  EXPECT_TRUE(caster.Requests().empty());
  std::vector<CGPSNTRIPMountPoint> found;
  EXPECT_TRUE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found));
}

TEST(NetworkCorrectionsSentences, GGAOfAPosition)
{
  struct Case {
    geo_llh position;
    double altitude;
    std::string expected;
  };
  SYSTEMTIME utc{};
  utc.wHour = 12;
  utc.wMinute = 34;
  utc.wSecond = 56;
  const Case cases[] = {
      {{-35.5 * kDegree, 139.25 * kDegree, 100.0}, 100.0, kExampleGGA},
      {{0.0, -0.5 * kDegree, 10.0},
       7.5,
       "$GPGGA,123456.00,0000.0000000,N,00030.0000000,W,4,09,1.20,7.5000,M,2.5000,M,,*"},
  };
  for (const Case& c : cases) {
    const std::string sentence = CNetworkCorrectionsClient::BuildGGASentence(
        c.position, c.altitude, c.position.height - c.altitude, utc, 1.2f, 9, 4);
    EXPECT_EQ(sentence.substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(sentence.size(), sentence.find('*') + 5);
  }
}

} // namespace

namespace {

// A caster whose source table never ends: after its header it sends `line` again and again, in
// batches of `perWrite`, pausing `pause` between writes, until the client leaves (or a bound far
// past the client's limits is reached).
Caster EndlessTable(std::string line, int perWrite, std::chrono::milliseconds pause)
{
  return Caster("SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n", [=](TcpPeer::Link& link) {
    std::string batch;
    for (int i = 0; i < perWrite; ++i)
      batch += line;
    for (int i = 0; i < 200000 && link.Write(batch); ++i)
      std::this_thread::sleep_for(pause); // the caster's own pace
  });
}

} // namespace

const std::string kRecord =
    "STR;MP1;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;5000;\r\n";

// A caster that keeps sending, slowly, is stopped at the table's time limit (kTableLimit here).
TEST_F(NetworkCorrectionsClientTest, ASlowEndlessSourceTableEndsAtTheTimeLimit)
{
  Caster caster = EndlessTable(kRecord, 1, 5ms);
  SteppedTicks(caster.Answered());
  std::vector<CGPSNTRIPMountPoint> found;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::milliseconds took{};
  const std::string log = Logged([&] {
    took = ClientTime([&] { EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found)); });
  });
  EXPECT_NE(log.find("NTRIP source table not complete within its time limit"), std::string::npos);
  EXPECT_GE(took, kTableLimit);
  // An unbounded fetch would run for the caster's whole bound (over 15 minutes).
  EXPECT_LT(std::chrono::steady_clock::now() - start, kCommsPatience / 2);
  EXPECT_FALSE(found.empty());
  EXPECT_FALSE(client_.IsConnected());
}

// A caster that sends fast, with a time limit long enough that only the table's bounds in entries
// and bytes can end the fetch.
TEST_F(NetworkCorrectionsClientTest, AFastEndlessSourceTableEndsAtItsBounds)
{
  SetTableLimit(static_cast<DWORD>(std::chrono::milliseconds(kCommsPatience * 6).count()));
  const struct {
    const char* name;
    std::string line;
    size_t entries;
  } cases[] = {
      {"records", kRecord, kMaxSourceTableEntries},
      {"comment lines", std::string(200, '#') + "\r\n", 0},
  };
  for (const auto& c : cases) {
    Caster caster = EndlessTable(c.line, 400, 0ms);
    std::vector<CGPSNTRIPMountPoint> found;
    const auto start = std::chrono::steady_clock::now();
    const std::string log = Logged([&] {
      EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found)) << c.name;
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, kCommsPatience * 3) << c.name;
    EXPECT_EQ(found.size(), c.entries) << c.name;
    EXPECT_NE(log.find("NTRIP source table longer than its limit"), std::string::npos) << c.name;
  }
}

TEST_F(NetworkCorrectionsClientTest, ASourceTablePastItsEntryLimitFailsWithTheFirstEntries)
{
  SetTableLimit(static_cast<DWORD>(std::chrono::milliseconds(kCommsPatience * 6).count()));
  // More records than the list may take.
  std::string table;
  for (size_t i = 0; i < kMaxSourceTableEntries * 11 / 10; ++i)
    table += kRecord;
  Caster caster("SOURCETABLE 200 OK\r\n\r\n" + table + "ENDSOURCETABLE\r\n");
  std::vector<CGPSNTRIPMountPoint> found;
  EXPECT_FALSE(client_.GetNTRIPMountpoints("127.0.0.1", caster.Port(), "", "", found));
  EXPECT_EQ(found.size(), kMaxSourceTableEntries);
}

TEST_F(NetworkCorrectionsClientTest, ARefusedLoginIsReportedAndTriedAgain)
{
  for (const char* answer : {"HTTP/1.1 401 Unauthorized\r\n\r\n", "HTTP/1.1 404 Not Found\r\n\r\n",
                             "ERROR - Bad Password\r\n", "220 welcome\r\n"}) {
    Caster caster(answer, [](TcpPeer::Link& link) { link.Close(); });
    {
      std::lock_guard guard(seen_.lock);
      seen_.states.clear();
    }
    ASSERT_TRUE(OpenNTRIP(caster.Port(), "user", "wrong"));
    EXPECT_TRUE(
        testsupport::WaitForQuickly([&] { return seen_.CountState(netrtk_Refused) >= 2; }, kCommsPatience))
        << answer;
    EXPECT_GE(caster.Requests().size(), 2u) << answer;
    EXPECT_FALSE(seen_.SawState(netrtk_Connected)) << answer;
    EXPECT_FALSE(seen_.SawState(netrtk_MountPointRefused)) << answer;
    client_.CloseConnection();
  }
}
