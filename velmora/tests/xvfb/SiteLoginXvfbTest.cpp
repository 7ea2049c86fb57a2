// The running program on a private X server against the scripted site server on loopback
// (VELMORA_RAS=none): the server asks for the site password and "Tarvello Login" shows the site's
// name; a wrong password typed is refused and the login asks again; the right one is accepted as
// its digest; when the stored password is refused later the login asks again, and Cancel ends
// the connection.
//
// What the program shows is read from its site log ("login: <site name>", "status: ...").
#include "project/QJ3File.h"
#include "velmora/tests/xvfb/PressUntil.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int CountLines(const std::string& log, const std::string& message)
{
  int n = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    n += line.find("\"" + message + "\"") != std::string::npos;
  return n;
}

class SiteLoginOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_project = m_work / "site.qj3";
    CQJ3File project;
    project.SetName(L"site");
    project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", m_server.Port(), 30, 0);
    qjfile_Error error{};
    ASSERT_NE(project.Write(m_project.wstring().c_str(), &error), 0);
  }
  bool StartConnected()
  {
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.push_back("VELMORA_RAS=none");
    m_program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), m_project.string()}, environment);
    return m_program->Started() && WaitForWindow() && WaitForLog([](const std::string& log) {
             return log.find("status: Connected to Tarvello3D server 127.0.0.1") != std::string::npos;
           });
  }
  std::string Log() { return testsupport::ReadAll(m_work / "bin" / "AsBuiltClientView.log"); }
  template <class Holds> bool WaitForLog(Holds holds, std::chrono::milliseconds timeout = 60s)
  {
    return testsupport::WaitFor([&] { return holds(Log()); }, timeout, kLook);
  }
  bool LoginsShown(int count)
  {
    return WaitForLog([&](const std::string& log) { return CountLines(log, "login: North Quarry") >= count; });
  }
  std::int32_t Program()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    return ids.empty() ? 0 : static_cast<std::int32_t>(ids.back());
  }
  // The server's authentication answers so far, accepted (1) or refused (0).
  std::vector<int> Answers()
  {
    std::vector<int> answers;
    for (const auto& report : m_server.Recorder().Reports())
      if (report.type == 58 && !report.payload.empty())
        answers.push_back(report.payload[0]);
    return answers;
  }
  bool AnswersAre(const std::vector<int>& want)
  {
    return testsupport::WaitFor([&] { return Answers() == want; }, 30s, kLook);
  }
  void TypePassword(const std::string& password)
  {
    XDo("type --delay 5 '" + password + "'");
    Keys("Return");
  }

  vesk_test::SiteServer m_server;
  fs::path m_project;
  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace

TEST_F(SiteLoginOnX, TheSitePasswordIsAskedAgainAfterARefusalAndCancelDisconnects)
{
  m_server.SetPassword("granite", 3600000);
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  const std::string name = "North Quarry";
  m_server.SendTo(Program(), 53,
                  vesk_test::Payload()
                      .U8(static_cast<std::uint8_t>(name.size() + 1))
                      .Raw(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1)
                      .bytes);
  ASSERT_TRUE(m_server.Ping(Program()));
  m_server.SendTo(Program(), 56, vesk_test::Payload().U8(0).bytes);
  ASSERT_TRUE(LoginsShown(1)) << "no login with the site's name\n" << Log();
  Settled();

  TypePassword("gravel");
  ASSERT_TRUE(AnswersAre({0})) << "the wrong password did not reach the server";
  ASSERT_TRUE(LoginsShown(2)) << "the refusal did not ask again\n" << Log();
  Settled();
  TypePassword("granite");
  ASSERT_TRUE(AnswersAre({0, 1})) << "the right password was not accepted as its digest";

  // The server changes the password and asks again: the stored one is refused, the login asks.
  m_server.SetPassword("basalt", 3600000);
  m_server.SendTo(Program(), 56, vesk_test::Payload().U8(0).bytes);
  ASSERT_TRUE(AnswersAre({0, 1, 0}));
  ASSERT_TRUE(LoginsShown(3)) << Log();
  Settled();
  Keys("Escape");
  EXPECT_TRUE(WaitForLog([](const std::string& log) {
    return log.find("status: Disconnected from Tarvello3D server") != std::string::npos;
  })) << "Cancel did not end the connection\n"
      << Log();
  m_xvfb->KeysInto(m_window, "alt+f x", 120);
  EXPECT_EQ(m_program->Wait(60s), 0);
}
