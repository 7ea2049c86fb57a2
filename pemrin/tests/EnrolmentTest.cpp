// The client enrolment against an enrolment service the test runs on 127.0.0.1: the requests
// as sent, the result codes of every answer, the installed VPN configuration and the bodies'
// JSON.
#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/TarvelloClientBootStrap.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/HttpTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::HttpTestReply;
using testsupport::HttpTestRequest;
using testsupport::HttpTestServer;
namespace fs = std::filesystem;

namespace {

const std::string kFullBody = "{\"success\":\"true\",\"organisation_name\":\"C|D\",\"client_full_name\":\"A/B\","
                              "\"client_type\":\"velmora\",\"vpn_config\":\"client\\\\nremote 10.0.0.1 1194\\n"
                              "cipher AES-256-GCM:AES-128-GCM\\nremote fe80::1 1194\\n\"}";

std::string ReadFile(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Enrolment : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_saved = TarvelloClientBootStrap::Settings();
    m_folder = fs::path(::testing::TempDir()) / ("velmora-enrolment-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    TarvelloClientBootStrap::Settings().vpnConfigFolder = m_folder.wstring();
    TarvelloClientBootStrap::Settings().connectBackoffMs = 0;
  }
  void TearDown() override
  {
    TarvelloClientBootStrap::Settings() = m_saved;
    fs::remove_all(m_folder);
  }
  // An enrolment aimed at the server as the command line names it.
  static TarvelloClientBootStrap At(const HttpTestServer& server)
  {
    return TarvelloClientBootStrap((L"Velmora.exe -s 127.0.0.1 -p " + std::to_wstring(server.Port())).c_str());
  }
  // The service: `registration` answers the registration, the acknowledgement gets 200.
  static HttpTestServer::Responder Service(HttpTestReply registration)
  {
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
  HttpTestServer server(Service({201, kFullBody}));
  TarvelloClientBootStrap client = At(server);
  ASSERT_EQ(client.Run(L"123456", L"Kvor_00:1B:21:00:00:19", 0), ClientEnrolmentOk);
  server.Stop();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/register_client");
  EXPECT_EQ(requests[0].body, "{\"client_type\":\"velmora\",\"device_id\":\"Kvor_00:1B:21:00:00:19\",\"token\":\"123456\"}");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  EXPECT_EQ(requests[1].target, "/acknowledge_bootstrap");
  EXPECT_EQ(requests[1].body, "{\"token\":\"123456\"}");
  EXPECT_EQ(client.GetRegisteredOrgName(), L"C|D");
  EXPECT_EQ(client.GetRegisteredClientName(), L"A/B");
  EXPECT_EQ(client.GetRegisteredClientType(), L"velmora");
  EXPECT_EQ(client.GetVPNConfigFileName(), L"A B (C D).ovpn");
  EXPECT_EQ(client.GetLastHTTPResponseCode(), 200) << "the acknowledgement's status";
  EXPECT_EQ(ReadFile(m_folder / "A B (C D).ovpn"),
            "client\r\nremote 10.0.0.1 1194\r\ncipher AES-256-GCM:AES-128-GCM\r\nremote fe80::1 1194\r\n")
      << "escaped and literal line breaks both end in CR LF; ':' and ',' stay";
}

TEST_F(Enrolment, ClientKindOutsideTheTableIsNotSent)
{
  HttpTestServer server(Service({404, ""}));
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
    HttpTestServer server(Service({c.status, c.body}));
    TarvelloClientBootStrap client = At(server);
    EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), c.code) << c.status << " " << c.body;
    EXPECT_EQ(client.GetServerErrorString(), c.serverError);
    EXPECT_EQ(client.GetLastHTTPResponseCode(), c.status);
    server.Stop();
    EXPECT_EQ(server.Requests().size(), 1u) << "no acknowledgement after a failure";
  }
  EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(Enrolment, UnreachableOrSilentServiceFails)
{
  int closedPort;
  {
    HttpTestServer gone(Service({200, ""}));
    closedPort = gone.Port();
  }
  TarvelloClientBootStrap closed((L"-s 127.0.0.1 -p " + std::to_wstring(closedPort)).c_str());
  EXPECT_EQ(closed.Run(L"1", L"Kvor_X", 0), ClientEnrolmentHttpFailed);
  EXPECT_EQ(closed.GetLastHTTPResponseCode(), 0);

  TarvelloClientBootStrap::Settings().receiveTimeoutMs = 200;
  HttpTestServer silent(Service({200, "", true}));
  TarvelloClientBootStrap client = At(silent);
  EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentHttpFailed);
}

TEST_F(Enrolment, ConfigurationThatRunsProgramsIsRefusedUnlessAllowed)
{
  const std::string body = "{\"organisation_name\":\"O\",\"client_full_name\":\"C\","
                           "\"vpn_config\":\"client\\n<ca>\\nup\\n</ca>\\n  --up /bin/sh\\n\"}";
  HttpTestServer server(Service({200, body}));
  TarvelloClientBootStrap client = At(server);
  EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentVpnConfigNotInstalled);
  EXPECT_EQ(client.GetRegisteredOrgName(), L"O") << "the registration stands";
  EXPECT_TRUE(fs::is_empty(m_folder));
  TarvelloClientBootStrap::Settings().allowConfigCommands = true;
  EXPECT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentOk);
  EXPECT_TRUE(fs::exists(m_folder / "C (O).ovpn"));
  server.Stop();
  EXPECT_EQ(server.Requests().size(), 3u) << "only the installed configuration is acknowledged";
}

TEST(EnrolmentConfig, FindsCommandDirectivesOutsideInlineFiles)
{
  struct Case {
    const char* config;
    const char* directive;
  };
  const Case cases[] = {
      {"client\nremote a 1194\ncipher AES-256-GCM\n", ""},
      {"client\nup /etc/vpn/up.sh\n", "up"},
      {"\t--script-security 2\r\n", "script-security"},
      {"PLUGIN /lib/x.so\n", "plugin"},
      {"# up commented\n; down too\nupdate-something\n", ""},
      {"<tls-auth>\nup\ndown\n</tls-auth>\nroute-up x\n", "route-up"},
      {"<ca>\nup\n", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TarvelloClientBootStrap::FindCommandDirective(c.config), c.directive) << c.config;
}

TEST_F(Enrolment, MissingNamesStillInstall)
{
  HttpTestServer server(Service({200, "{\"client_full_name\":\"Dozer 12\",\"vpn_config\":\"client\"}"}));
  TarvelloClientBootStrap client = At(server);
  ASSERT_EQ(client.Run(L"1", L"Kvor_X", 0), ClientEnrolmentOk);
  EXPECT_EQ(ReadFile(m_folder / "Dozer 12 ().ovpn"), "client");
}

TEST(EnrolmentCommandLine, ReadsHostAndPortWhereverTheyStand)
{
  struct Case {
    const wchar_t* line;
    std::string host;
    int port;
  };
  const std::string standard = TarvelloClientBootStrap::Settings().defaultHost;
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
    EXPECT_EQ(server.Requests()[0].target, "/bootstrap_client_type?token=a%20b%2Bc");
  }
}

TEST(EnrolmentJson, WriterKeepsPlainValuesAndEscapesTheRest)
{
  using Map = TarvelloClientBootStrap::StringMap;
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json({}), "");
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json(Map{{"token", "9"}, {"device_id", "Kvor_1"}}),
            "{\"device_id\":\"Kvor_1\",\"token\":\"9\"}");
  EXPECT_EQ(TarvelloClientBootStrap::Format_Json(Map{{"a\"b", "c\\d\n"}, {"n", "Caf\xc3\xa9"}}),
            "{\"a\\\"b\":\"c\\\\d\\n\",\"n\":\"Caf\xc3\xa9\"}");
}

TEST(EnrolmentJson, ReaderDecodesAndKeepsWholeValues)
{
  TarvelloClientBootStrap::StringMap values{{"stale", "x"}};
  const std::string body = "{ \"cipher\" : \"AES-256-GCM:AES-128-GCM,CHACHA20\", \"host\":\"fe80::1\","
                           "\"name\":\"Caf\\u00e9 \\\"Nord\\\"\", \"count\": 3, \"ok\": false, \"nested\": {\"a\":1},"
                           "\"\":\"empty key\" }";
  testsupport::LeaveFuzzSeed("pemrin-json", "reply", body);
  TarvelloClientBootStrap::Unformat_Json(body, values);
  EXPECT_EQ(values.at("cipher"), "AES-256-GCM:AES-128-GCM,CHACHA20");
  EXPECT_EQ(values.at("host"), "fe80::1");
  EXPECT_EQ(values.at("name"), "Caf\xc3\xa9 \"Nord\"");
  EXPECT_EQ(values.at("count"), "3");
  EXPECT_EQ(values.at("ok"), "false");
  EXPECT_EQ(values.count("nested"), 0u);
  EXPECT_EQ(values.count(""), 0u);
  EXPECT_EQ(values.at("stale"), "x") << "the reader adds to the map";
  TarvelloClientBootStrap::StringMap none;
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
  EXPECT_EQ(TarvelloClientBootStrap::UriEncode("aZ9-._~ \xc3\xa9"), "aZ9%2D%2E%5F%7E%20%C3%A9");
  EXPECT_EQ(TarvelloClientBootStrap::UriEncode(""), "");
}
