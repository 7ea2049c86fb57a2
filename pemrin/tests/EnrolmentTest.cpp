// The client enrolment against an enrolment service the test runs on 127.0.0.1: the requests
// as sent, the result codes of every answer, the installed VPN configuration and the bodies'
// JSON.
#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/TarvelloClientBootStrap.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using testsupport::HttpTestReply;
using testsupport::HttpTestRequest;
using testsupport::HttpTestServer;
namespace fs = std::filesystem;

namespace {

// Holds both forms of line break in vpn_config. Once C++ and JSON escapes are undone, the text
// after "client" is a backslash and an "n", two characters, while the later breaks are real line
// feeds. The names contain '/' and '|' so that building the file name from them has something to
// replace.
const std::string kFullBody = "{\"success\":\"true\",\"organisation_name\":\"C|D\",\"client_full_name\":\"A/B\","
                              "\"client_type\":\"velmora\",\"vpn_config\":\"client\\\\nremote 10.0.0.1 1194\\n"
                              "cipher AES-256-GCM:AES-128-GCM\\nremote fe80::1 1194\\n\"}";

// Reads in binary mode so that CR LF reaches the comparison unchanged. A file that does not exist
// gives an empty string, so it shows up as a text mismatch rather than as an error of its own.
std::string ReadFile(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an empty configuration folder and its own copy of the process-wide client
// settings. Tests may therefore change timeouts or permissions in Settings() without putting them
// back themselves.
class Enrolment : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_saved = TarvelloClientBootStrap::Settings();
    // The process id keeps test programs that run side by side out of each other's folder.
    // Removing the folder first clears what an aborted run with the same id may have left.
    m_folder = fs::path(::testing::TempDir()) / ("velmora-enrolment-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    TarvelloClientBootStrap::Settings().vpnConfigFolder = m_folder.wstring();
    TarvelloClientBootStrap::Settings().connectBackoffMs = 0;
  }
  void TearDown() override
  {
    // GoogleTest calls TearDown after a failed ASSERT too, so changed settings do not leak into
    // the next test.
    TarvelloClientBootStrap::Settings() = m_saved;
    fs::remove_all(m_folder);
  }
  // An enrolment aimed at the server as the command line names it.
  static TarvelloClientBootStrap At(const HttpTestServer& server)
  {
    // The port comes from the running server, so the server has to exist before the client is
    // built, and no port number is fixed in the tests.
    return TarvelloClientBootStrap((L"Velmora.exe -s 127.0.0.1 -p " + std::to_wstring(server.Port())).c_str());
  }
  // The service: `registration` answers the registration, the acknowledgement gets 200.
  static HttpTestServer::Responder Service(HttpTestReply registration)
  {
    // The reply is captured by value because the responder is called long after Service() has
    // returned. Any target other than /register_client gets the 200 with an empty object.
    return [registration](const HttpTestRequest& r) {
      return r.target == "/register_client" ? registration : HttpTestReply{200, "{}"};
    };
  }

  TarvelloBootstrapSettings m_saved;
  fs::path m_folder;
};

} // namespace

TEST_F(Enrolment, RegistersInstallsTheConfigurationAndAcknowledges)
{
  // 201 is accepted for a registration just like 200, which the other installing tests use; 202 is
  // refused in AnswersMapToTheirCodes.
  HttpTestServer server(Service({201, kFullBody}));
  TarvelloClientBootStrap client = At(server);
  ASSERT_EQ(client.Run(L"123456", L"Kvor_00:1B:21:00:00:19", 0), ClientEnrolmentOk);
  // The requests are fetched after the stop, when no more can arrive, so the count below is final.
  server.Stop();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/register_client");
  // The body is compared as one string, which works because the writer puts the keys out in sorted
  // order: client_type, device_id, token. Kind 0, passed to Run above, appears here as "velmora".
  EXPECT_EQ(requests[0].body, "{\"client_type\":\"velmora\",\"device_id\":\"Kvor_00:1B:21:00:00:19\",\"token\":\"123456\"}");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_EQ(requests[1].target, "/acknowledge_bootstrap");
  EXPECT_EQ(requests[1].body, "{\"token\":\"123456\"}");
  EXPECT_EQ(client.GetRegisteredOrgName(), L"C|D");
  EXPECT_EQ(client.GetRegisteredClientName(), L"A/B");
  EXPECT_EQ(client.GetRegisteredClientType(), L"velmora");
  // The name is built as client, then organisation in parentheses. '/' and '|' become blanks, so
  // "A/B" and "C|D" give "A B (C D).ovpn", while the getters above still return the names as
  // received.
  EXPECT_EQ(client.GetVPNConfigFileName(), L"A B (C D).ovpn");
  EXPECT_EQ(client.GetLastHTTPResponseCode(), 200) << "the acknowledgement's status";
  EXPECT_EQ(ReadFile(m_folder / "A B (C D).ovpn"),
            "client\r\nremote 10.0.0.1 1194\r\ncipher AES-256-GCM:AES-128-GCM\r\nremote fe80::1 1194\r\n")
      << "escaped and literal line breaks both end in CR LF; ':' and ',' stay";
}

TEST_F(Enrolment, ClientKindOutsideTheTableIsNotSent)
{
  // A 404 ends the run at the registration, so no acknowledgement is recorded and the loop over
  // the requests below sees registrations alone.
  HttpTestServer server(Service({404, ""}));
  // The values lie just beyond both ends of the kind table, whose entries 0 and 3 appear in these
  // tests as "velmora" and "modem". The registration still goes out, but without a client_type
  // key.
  for (int kind : {4, -1}) {
    TarvelloClientBootStrap client = At(server);
    EXPECT_EQ(client.Run(L"77", L"Kvor_X", kind), ClientEnrolmentNoRegistration);
  }
  server.Stop();
  for (const auto& r : server.Requests())
    EXPECT_EQ(r.body, "{\"device_id\":\"Kvor_X\",\"token\":\"77\"}");
}

TEST_F(Enrolment, AnswersMapToTheirCodes)
{
  struct Case {
    int status;
    std::string body;
    int code;
    std::wstring serverError;
  };
  // The status is judged before the body: kFullBody would install under 200 or 201, yet fails
  // under 202, 400, 404, 410 and 500. "success" counts as false both as a string and as a JSON
  // boolean. Without a "message" the server error stays empty, and a body of nothing but white
  // space is treated like an empty one.
  const Case cases[] = {
      {200, "{\"success\":\"false\",\"message\":\"Code expired\"}", ClientEnrolmentServerFailure, L"Code expired"},
      {200, "{\"success\":false}", ClientEnrolmentServerFailure, L""},
      {202, kFullBody, ClientEnrolmentUnexpectedStatus, L""},
      {400, kFullBody, ClientEnrolmentUnexpectedStatus, L""},
      {500, kFullBody, ClientEnrolmentUnexpectedStatus, L""},
      {404, kFullBody, ClientEnrolmentNoRegistration, L""},
      {410, kFullBody, ClientEnrolmentRegistrationGone, L""},
      {200, " \r\n ", ClientEnrolmentEmptyResponse, L""},
      {201, "", ClientEnrolmentEmptyResponse, L""},
  };
  for (const Case& c : cases) {
    // A fresh server for each case makes the request count below belong to that case alone.
    HttpTestServer server(Service({c.status, c.body}));
    TarvelloClientBootStrap client = At(server);
    EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), c.code) << c.status << " " << c.body;
    EXPECT_EQ(client.GetServerErrorString(), c.serverError);
    EXPECT_EQ(client.GetLastHTTPResponseCode(), c.status);
    server.Stop();
    EXPECT_EQ(server.Requests().size(), 1u) << "no acknowledgement after a failure";
  }
  // Checked once after the loop: a file left by any of the failures would still be there.
  EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(Enrolment, UnreachableOrSilentServiceFails)
{
  // The port is taken from a server that is destroyed at the end of the inner block. It was valid
  // a moment ago and now has no listener, so the connection fails without relying on a fixed
  // unused port number.
  int closedPort;
  {
    HttpTestServer gone(Service({200, ""}));
    closedPort = gone.Port();
  }
  TarvelloClientBootStrap closed((L"-s 127.0.0.1 -p " + std::to_wstring(closedPort)).c_str());
  EXPECT_EQ(closed.Run(L"1", L"Kvor_X", 0), ClientEnrolmentHttpFailed);
  // With no HTTP answer there is no status to report, and the code is 0.
  EXPECT_EQ(closed.GetLastHTTPResponseCode(), 0);

  // Shortens the wait for a reply that never comes. It is set before Run so that it applies to
  // that request, and TearDown restores the old value.
  TarvelloClientBootStrap::Settings().receiveTimeoutMs = 200;
  HttpTestServer silent(Service({200, "", true}));
  TarvelloClientBootStrap client = At(silent);
  EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentHttpFailed);
}

namespace {

// One table serves two tests: `found` is the exact result expected from FindCommandDirective, and
// whether it is empty decides if the configuration must be refused on installation.
struct ConfigCase {
  std::string config;
  std::string found; // what the check reports; empty: nothing
};

// Configurations as the VPN client reads them: quoted, escaped and dashed names, comments,
// inline files (data, except in "<connection>"), "setenv opt", and the readings of older and
// newer clients.
std::vector<ConfigCase> ConfigCases()
{
  // Two characters plus 253 make 255, the longest line that passes. The last case adds "xup
  // /bin/sh", 11 more, and the line of 266 characters is reported as too long. The line ending
  // does not count, be it LF or CR LF.
  const std::string longest = "# " + std::string(253, 'x'); // 255 characters, read whole
  // Where older and newer clients disagree, a directive found under either reading is reported.
  // With "<ca>", " </ca>", "<key>", "</ca>", "up x", the newer reading ends at the indented tag
  // and then takes "up x" as key data; the older one ends at the second tag and runs "up". A block
  // left open under the older reading alone is not reported, as the case ending in "remote a"
  // shows. script-security is reported for 2 and 3, not for 0 and 1.
  return {
      {"client\nremote a 1194\ncipher AES-256-GCM\n", ""},
      {"client\nup /etc/vpn/up.sh\n", "up"},
      {"\t--script-security 2\r\n", "script-security"},
      {"PLUGIN /lib/x.so\n", "plugin"},
      {"engine /tmp/evil.so\n", "engine"},
      {"config \\\\host\\share\\more.ovpn\n", "config"},
      // Quoted and escaped names.
      {"\"up\" /bin/sh\n", "up"},
      {"'up' /bin/sh\n", "up"},
      {"\"script-security\" 2\n", "script-security"},
      {"script-security '3'\n", "script-security"},
      {"\"--route-up\" x\n", "route-up"},
      {"u\\p x\n", "up"},
      {"\"u\\p\" x\n", "up"},
      {"\"up\"/bin/sh\n", "up"},
      {"\"up /bin/sh\n", ""}, // an unclosed quote takes the rest of the line as one word
      {"'up\n", "up"},
      {"'u\\p' x\n", ""}, // single quotes keep the backslash
      {"up\"\" x\n", ""},
      {"script-security 1\nscript-security 0\n", ""},
      // "setenv opt" makes the rest a directive; other variables are only set.
      {"setenv opt up /bin/sh\n", "up"},
      {"setenv \"opt\" 'plugin' x.so\n", "plugin"},
      {"setenv UP /bin/sh\nsetenv-safe up x\n", ""},
      // Comments.
      {"# up commented\n; down too\nupdate-something\n", ""},
      {"client # up\nremote a ;up\n  #up\n", ""},
      {"\xEF\xBB\xBFup x\n", "up"},            // a byte-order mark before the first line
      {std::string("client\0up x\n", 12), ""}, // the client's line ends at a NUL
      // Inline files.
      {"<tls-auth>\nup\ndown\n</tls-auth>\nroute-up x\n", "route-up"},
      {"<ca> # comment\nup\n</ca>\n", ""},
      {"--<ca>\nup\n</ca>\n", ""},
      {"\"<ca>\"\nup\n</ca>\nplugin x\n", "plugin"},
      {"<ca>\nup\n", "<ca> without its end"},
      {"<ca>\nup\n</ca2>\n", "<ca> without its end"},
      {"<CA>\nx\n</ca>\n", "<CA> without its end"},
      {"<ca>\n</ca> trailing\nup x\n", "up"},
      // Newer clients end an inline file at its closing tag after blanks, older ones do not.
      {"<ca>\n  </ca>\nup x\n", "up"},
      {"<ca>\n </ca>\n<key>\n</ca>\nup x\n</key>\n", "up"},
      {"<ca>\n  data\n  </ca>\nremote a\n", ""},
      {"<up>\n/bin/sh\n</up>\n", "up"},                             // the inline argument of "up"
      {"<connection>\nremote a 1194\nup x\n</connection>\n", "up"}, // directives again
      {"<connection>\nremote a 1194\n<ca>\nup\n</ca>\n</connection>\n", ""},
      // Lines longer than the client reads whole: the rest would be a line of its own.
      {longest + "\n" + longest + "\r\n", ""},
      {longest + "xup /bin/sh\n", "a line of more than 255 characters"},
  };
}

} // namespace

TEST(EnrolmentConfig, FindsWhatRunsCodeAsTheClientReadsIt)
{
  // The check is a static function on plain text, so the whole table runs without a server or a
  // folder. The configuration is printed on a mismatch because the cases have no names.
  for (const ConfigCase& c : ConfigCases())
    EXPECT_EQ(TarvelloClientBootStrap::FindCommandDirective(c.config), c.found) << c.config;
}

TEST_F(Enrolment, ConfigurationThatRunsProgramsIsRefusedUnlessAllowed)
{
  std::string config;
  // The responder refers to `config` instead of copying it, so one server can serve the whole
  // table. `config` is declared first and thus outlives the server, and it is changed only between
  // runs.
  HttpTestServer server([&config](const HttpTestRequest& r) {
    if (r.target != "/register_client")
      return HttpTestReply{200, "{}"};
    // Format_Json escapes the quotes, backslashes and line breaks of the configuration, so it
    // arrives exactly as in the table. The reply has no "success" key, and its absence does not
    // count as a failure.
    return HttpTestReply{
        200, TarvelloClientBootStrap::Format_Json(
                 {{"organisation_name", "O"}, {"client_full_name", "C"}, {"vpn_config", config}})};
  });
  for (const ConfigCase& c : ConfigCases()) {
    // Configurations with nothing to report would be installed in both runs and are left out. The
    // count of `refused` below repeats this condition; the two have to stay alike or the final
    // comparison fails.
    if (c.found.empty() || c.config.find('\0') != std::string::npos)
      continue;
    config = c.config;
    TarvelloClientBootStrap::Settings().allowConfigCommands = false;
    TarvelloClientBootStrap client = At(server);
    EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentVpnConfigNotInstalled) << c.config;
    // A refused configuration does not undo the registration: the names from the reply are kept
    // although nothing is written.
    EXPECT_EQ(client.GetRegisteredOrgName(), L"O") << "the registration stands";
    EXPECT_TRUE(fs::is_empty(m_folder)) << c.config;
    // The same client runs again after the change, which shows that the permission is read at the
    // time of Run and not when the client is built.
    TarvelloClientBootStrap::Settings().allowConfigCommands = true;
    EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentOk) << c.config;
    // remove() returns true only if the file was there, so this proves the installation. It also
    // empties the folder again for the next case's check.
    EXPECT_TRUE(fs::remove(m_folder / "C (O).ovpn")) << c.config;
  }
  server.Stop();
  std::size_t acknowledged = 0;
  // Adds the comparison's result as 0 or 1. Each case registers twice, refused and then allowed,
  // but should acknowledge once.
  for (const HttpTestRequest& r : server.Requests())
    acknowledged += r.target == "/acknowledge_bootstrap";
  std::size_t refused = 0;
  for (const ConfigCase& c : ConfigCases())
    refused += !c.found.empty() && c.config.find('\0') == std::string::npos;
  EXPECT_EQ(acknowledged, refused) << "only the installed configurations are acknowledged";
}

namespace {

// The parent sets these two variables for the child process, and the child test skips itself if
// either is missing.
constexpr const char* kChildPortVariable = "VELMORA_ENROLMENT_CHILD_PORT";
constexpr const char* kChildFolderVariable = "VELMORA_ENROLMENT_CHILD_FOLDER";

// ru_maxrss is a high-water mark, in KiB on Linux, and never falls during the life of a process. A
// rise can therefore be measured only in a process whose earlier work has not already pushed the
// peak higher.
long PeakKiB()
{
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace

// Run by the hostile-service test as a child process, so that its peak memory is its own: two
// enrolments against the service on the port named, the first answered with an endless reply,
// the second with a proper one. Reports both results and how far the peak rose in the first.
TEST(EnrolmentChild, EnrolsTwiceAgainstTheParentsService)
{
  const char* port = std::getenv(kChildPortVariable);
  const char* folder = std::getenv(kChildFolderVariable);
  if (!port || !folder)
    GTEST_SKIP() << "runs only as the child of the hostile-service test";
  // Settings made by the parent's fixture do not reach this process, so the folder has to be set
  // again from the environment.
  TarvelloClientBootStrap::Settings().vpnConfigFolder = fs::path(folder).wstring();
  TarvelloClientBootStrap client((L"-s 127.0.0.1 -p " + fs::path(port).wstring()).c_str());
  // Taken after the client is built, so the difference covers the first enrolment alone and not
  // the start of the program.
  const long before = PeakKiB();
  const int first = client.Run(L"1", L"Kvor_X", 0);
  const long rise = PeakKiB() - before;
  // Uses the same client object on purpose: a failed request must not leave it unable to enrol.
  const int second = client.Run(L"1", L"Kvor_X", 0);
  // The stream is a temporary and is closed at the end of the statement, so the report is complete
  // before the process exits. The parent looks the values up by the names before '='.
  std::ofstream(fs::path(folder) / "report")
      << "first=" << first << "\nsecond=" << second << "\nrise=" << rise << "\n";
}

TEST_F(Enrolment, EndlessReplyFailsTheRequestWithinBoundedMemory)
{
  // 512 MiB of reply, with its length announced or not: the request fails as any failed request
  // does (code 4), the process never holds much beyond the 1 MiB reply limit, and the next
  // enrolment goes through.
  constexpr long kBoundKiB = 32 * 1024;
  for (const bool announced : {true, false}) {
    // Counts within one pass: the first registration gets the endless reply and later ones the
    // proper reply. Being declared inside the loop, it starts at 0 again for the second pass.
    int registrations = 0;
    HttpTestServer server([&](const HttpTestRequest& r) {
      if (r.target != "/register_client")
        return HttpTestReply{200, "{}"};
      if (++registrations > 1)
        return HttpTestReply{200, kFullBody};
      // The body is 1 MiB of blanks sent 512 times, which makes 512 MiB without the test holding
      // that much itself. The bound of 32 MiB is a sixteenth of it, so a client that collected the
      // whole reply would clearly exceed it.
      HttpTestReply endless{200, std::string(std::size_t{1} << 20, ' ')};
      endless.repeat = 512;
      endless.announceLength = announced;
      return endless;
    });
    // /proc/self/exe starts this same test program again, and the filter limits it to the child
    // test.
    testsupport::ChildProcess child({"/proc/self/exe", "--gtest_filter=EnrolmentChild.*"},
                                    {std::string(kChildPortVariable) + "=" + std::to_string(server.Port()),
                                     std::string(kChildFolderVariable) + "=" + m_folder.string()});
    ASSERT_EQ(child.Wait(std::chrono::minutes(2)), 0);
    const auto report = testsupport::ReadReport(m_folder / "report");
    // A skipped test also exits with 0, so the exit code alone does not show that the child
    // enrolled; the report does.
    ASSERT_EQ(report.count("rise"), 1u) << "the child reported";
    EXPECT_EQ(report.at("first"), std::to_string(ClientEnrolmentHttpFailed)) << announced;
    EXPECT_LT(std::stol(report.at("rise")), kBoundKiB) << "peak rise in KiB, length announced: " << announced;
    EXPECT_EQ(report.at("second"), std::to_string(ClientEnrolmentOk));
    EXPECT_TRUE(fs::exists(m_folder / "A B (C D).ovpn"));
    // Without the removal, the file from the first pass would satisfy the existence check of the
    // second.
    fs::remove(m_folder / "A B (C D).ovpn");
  }
}

TEST_F(Enrolment, MissingNamesStillInstall)
{
  HttpTestServer server(Service({200, "{\"client_full_name\":\"Dozer 12\",\"vpn_config\":\"client\"}"}));
  TarvelloClientBootStrap client = At(server);
  ASSERT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentOk);
  // The missing organisation leaves empty parentheses in the file name. The configuration has no
  // line break, and none is added at its end.
  EXPECT_EQ(ReadFile(m_folder / "Dozer 12 ().ovpn"), "client");
}

TEST(EnrolmentCommandLine, ReadsHostAndPortWhereverTheyStand)
{
  struct Case {
    const wchar_t* line;
    std::string host;
    int port;
  };
  // Read from the settings instead of being written out, so the cases follow a change of the
  // default host.
  const std::string standard = TarvelloClientBootStrap::Settings().defaultHost;
  // A missing value falls back to the default: "-p" with nothing after it gives port 80. Digits
  // are read up to the first other character, so "12ab" is 12. In "/dir-shelf/x.exe" the "-s" of
  // "-shelf" counts as the option, and the text after it becomes the host.
  const Case cases[] = {
      {L"Velmora.exe -s site.example -p 8080", "site.example", 8080},
      {L"-p", standard, 80},
      {L"-s   far  -p 12ab", "far", 12},
      {L"/dir-shelf/x.exe", "helf/x.exe", 80}, // the options are found inside words too
      {nullptr, standard, 80},
  };
  for (const Case& c : cases) {
    TarvelloClientBootStrap client(c.line);
    EXPECT_EQ(client.GetProperties().host, c.host);
    EXPECT_EQ(client.GetProperties().port, c.port);
  }
}

TEST_F(Enrolment, QueryAsksWithTheEncodedToken)
{
  struct Case {
    int status;
    std::string body;
    int code;
    int kind;
  };
  // 99 is the value `kind` holds before the call, so it marks the answers that leave the caller's
  // variable alone. An unknown type is still a successful query and gives -1. Unlike the
  // registration, the query does not accept 201, and a reply without client_type counts as empty.
  const Case cases[] = {
      {200, "{\"client_type\":\"modem\"}", ClientEnrolmentOk, 3},
      {200, "{\"client_type\":\"tractor\"}", ClientEnrolmentOk, -1},
      {200, "{\"other\":\"x\"}", ClientEnrolmentEmptyResponse, 99},
      {200, "{\"success\":\"false\",\"message\":\"no\"}", ClientEnrolmentServerFailure, 99},
      {201, "{\"client_type\":\"modem\"}", ClientEnrolmentUnexpectedStatus, 99},
      {410, "", ClientEnrolmentRegistrationGone, 99},
  };
  for (const Case& c : cases) {
    HttpTestServer server([&](const HttpTestRequest&) { return HttpTestReply{c.status, c.body}; });
    TarvelloClientBootStrap client = At(server);
    int kind = 99;
    EXPECT_EQ(client.QueryClientType(L"a b+c", kind), c.code) << c.body;
    EXPECT_EQ(kind, c.kind) << c.body;
    server.Stop();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    // The blank becomes %20 and the plus %2B. A bare '+' in a query is commonly decoded as a
    // blank, which would change the token.
    EXPECT_EQ(server.Requests()[0].target, "/bootstrap_client_type?token=a%20b%2Bc");
  }
}

TEST(EnrolmentJson, WriterKeepsPlainValuesAndEscapesTheRest)
{
  using Map = TarvelloClientBootStrap::StringMap;
  // An empty map gives an empty string, not "{}".
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json({}), "");
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json(Map{{"token", "9"}, {"device_id", "Kvor_1"}}),
            "{\"device_id\":\"Kvor_1\",\"token\":\"9\"}");
  // The quote, the backslash and the line feed are escaped, in keys as well as values, while the
  // UTF-8 bytes of the accented letter pass through unchanged.
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json(Map{{"a\"b", "c\\d\n"}, {"n", "Caf\xc3\xa9"}}),
            "{\"a\\\"b\":\"c\\\\d\\n\",\"n\":\"Caf\xc3\xa9\"}");
}

TEST(EnrolmentJson, ReaderDecodesAndKeepsWholeValues)
{
  // Starts with an entry that is not in the body, to show that reading merges into the map without
  // clearing it. A caller that reuses a map keeps its old entries.
  TarvelloClientBootStrap::StringMap values{{"stale", "x"}};
  const std::string body = "{ \"cipher\" : \"AES-256-GCM:AES-128-GCM,CHACHA20\", \"host\":\"fe80::1\","
                           "\"name\":\"Caf\\u00e9 \\\"Nord\\\"\", \"count\": 3, \"ok\": false, \"nested\": {\"a\":1},"
                           "\"\":\"empty key\" }";
  testsupport::LeaveFuzzSeed("pemrin-json", "reply", body);
  TarvelloClientBootStrap::Unformat_Json(body, values);
  EXPECT_EQ(values.at("cipher"), "AES-256-GCM:AES-128-GCM,CHACHA20");
  EXPECT_EQ(values.at("host"), "fe80::1");
  EXPECT_EQ(values.at("name"), "Caf\xc3\xa9 \"Nord\"");
  // Numbers and booleans are stored as their JSON text. Nested objects and empty keys are dropped
  // without affecting the other entries.
  EXPECT_EQ(values.at("count"), "3");
  EXPECT_EQ(values.at("ok"), "false");
  EXPECT_EQ(values.count("nested"), 0u);
  EXPECT_EQ(values.count(""), 0u);
  EXPECT_EQ(values.at("stale"), "x") << "the reader adds to the map";
  TarvelloClientBootStrap::StringMap none;
  // One map collects the results of all four inputs, so a single check afterwards covers broken
  // text, a top-level array, a cut-off object and an empty body.
  for (const char* bad : {"not json", "[\"a\"]", "{\"a\":", ""})
    TarvelloClientBootStrap::Unformat_Json(bad, none);
  EXPECT_TRUE(none.empty());
  // Nesting deeper than the JSON reader's limit makes it throw: a reply like that is no reply.
  const std::string deep = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  TarvelloClientBootStrap::Unformat_Json(deep, none);
  EXPECT_TRUE(none.empty());
}

TEST(EnrolmentJson, UriEncodingKeepsOnlyLettersAndDigits)
{
  // Stricter than URLs require: '-', '.', '_' and '~' are encoded too. Encoding goes byte by byte
  // in upper-case hex, so the two UTF-8 bytes of the accented letter give %C3%A9.
  EXPECT_EQ(TarvelloClientBootStrap::UriEncode("aZ9-._~ \xc3\xa9"), "aZ9%2D%2E%5F%7E%20%C3%A9");
  EXPECT_EQ(TarvelloClientBootStrap::UriEncode(""), "");
}
