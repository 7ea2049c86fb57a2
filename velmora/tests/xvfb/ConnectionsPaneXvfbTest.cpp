// The running program on a private X server (Xvfb) against the scripted site server on loopback
// UDP (VELMORA_RAS=none): its site connections pane lists the other clients of the site, and two
// machine clients appear in it at the positions they sent through the server. What the list
// holds is read from the program's log beside it ("listed: ..." lines of "Velmora.Site").
#include "project/QJ3File.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"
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

// The last message of the log that starts with `prefix`; empty when there is none.
std::string LastIn(const std::string& log, const std::string& prefix)
{
  std::string last;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("\"" + prefix);
    const auto end = line.rfind("\" ");
    if (at != std::string::npos && end != std::string::npos && end > at)
      last = line.substr(at + 1, end - at - 1);
  }
  return last;
}

// A client of the site that reports machine positions.
struct PositionClient {
  vesk_test::NotificationLog log;
  std::unique_ptr<qelv_vesk::CVesk> vesk;
  std::uint64_t stamp = 1;

  bool Connect(std::uint16_t port, const wchar_t* name, const wchar_t* kind)
  {
    vesk = vesk_test::ConnectedClient(port, name, kind, log, vesk_test::LeavingClientSettings());
    return vesk != nullptr;
  }
  void SendPosition(double easting, double northing)
  {
    qelv_vesk::VeskMachinePosition position{};
    position.clientId = vesk->ClientId();
    position.timeStamp = qelv_vesk::UtcMilliseconds() + stamp++;
    position.easting = easting;
    position.northing = northing;
    position.elevation = 10.0;
    vesk->SetPosition(position);
  }
  ~PositionClient()
  {
    if (vesk) {
      vesk->LoseInterest(&log);
      vesk->DisconnectFromServer();
    }
  }
};

class ConnectionsPaneOnX : public xvfbprogram::ProgramOnX {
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
    return m_program->Started() && WaitForWindow() &&
           testsupport::WaitFor(
               [&] { return LastIn(Log(), "status:").rfind("status: Connected to Tarvello3D server", 0) == 0; },
               60s, kLook);
  }
  std::string Log() { return testsupport::ReadAll(m_work / "bin" / "AsBuiltClientView.log"); }

  vesk_test::SiteServer m_server;
  fs::path m_project;
  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace

// Two machines connect and report where they are: the pane's list shows both, each at the
// position the server passed on.
TEST_F(ConnectionsPaneOnX, BothMachinesAreListedAtTheServersPositions)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  PositionClient dozer, grader;
  ASSERT_TRUE(dozer.Connect(m_server.Port(), L"Dozer 4", L"Bulldozer"));
  ASSERT_TRUE(grader.Connect(m_server.Port(), L"Grader 7", L"Grader"));
  const std::string both = "listed: \"Dozer 4\" at 1000.000 2000.000; \"Grader 7\" at 1100.000 2100.000";
  const bool listed = xvfbprogram::PressUntil(
      [&] {
        dozer.SendPosition(1000.0, 2000.0);
        grader.SendPosition(1100.0, 2100.0);
      },
      [&] { return testsupport::WaitFor([&] { return LastIn(Log(), "listed:") == both; }, 3s, kLook); }, 10);
  EXPECT_TRUE(listed) << "the list shows: " << LastIn(Log(), "listed:") << "\n" << Log();
  m_xvfb->KeysInto(m_window, "alt+f x", 120);
  EXPECT_EQ(m_program->Wait(60s), 0) << "File > Exit did not end the run cleanly";
}
