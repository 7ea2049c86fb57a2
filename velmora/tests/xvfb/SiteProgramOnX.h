// What the X tests of the program on a site share: the program started on a project whose site
// connection is the scripted server on loopback UDP (no dial-up, VELMORA_RAS=none), its site log
// (logger "Velmora.Site", positions shown with VELMORA_SITE_LOG=information) read back, and
// machine clients of the site.
#pragma once

#include "project/QJ3File.h"
#include "testsupport/WaitFor.h"
#include "velmora/tests/xvfb/PressUntil.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace xvfbsite {

// The messages of the log that start with `prefix`, oldest first. A line of the log is the time,
// the level, the message in quotes, then its source.
inline std::vector<std::string> LinesWith(const std::string& log, const std::string& prefix)
{
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("\"" + prefix);
    const auto end = line.rfind("\" ");
    if (at != std::string::npos && end != std::string::npos && end > at)
      lines.push_back(line.substr(at + 1, end - at - 1));
  }
  return lines;
}

// The last message of the log that starts with `prefix`; empty when there is none.
inline std::string LastIn(const std::string& log, const std::string& prefix)
{
  const std::vector<std::string> lines = LinesWith(log, prefix);
  return lines.empty() ? std::string() : lines.back();
}

// Repeats `act` (a key that saves, a click, a client that joins) until `holds()` is true: a save
// shows only what has arrived by then, so the act is made again every 300 ms, for 30 s at most.
// Whether it held.
template <class Act, class Holds> bool RepeatUntil(Act act, Holds holds)
{
  using namespace std::chrono_literals;
  return testsupport::RepeatUntil(act, holds, 30s, 300ms);
}

// Repeats a client's position (`send`) until `holds()` is true. The program takes a client's
// position only once it knows the client, which it learns from the server a moment after the
// client joins; a position is one small datagram, so it is sent again every 20 ms, for 30 s at
// most, instead of waiting out RepeatUntil's period. Whether it held.
template <class Send, class Holds> bool SendUntil(Send send, Holds holds)
{
  using namespace std::chrono_literals;
  return testsupport::RepeatUntil(send, holds, 30s, 20ms);
}

// A project named `name` whose site connection is the server on 127.0.0.1 at `port`, direct (no
// VPN entry).
inline bool WriteSiteProject(const std::filesystem::path& file, int port, const wchar_t* name)
{
  CQJ3File project;
  project.SetName(name);
  project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", port, 30, 0);
  qjfile_Error error{};
  return project.Write(file.wstring().c_str(), &error) != 0;
}

// A machine client of the site, connected to the server.
struct SiteMachine {
  vesk_test::NotificationLog log;
  std::unique_ptr<qelv_vesk::CVesk> vesk;
  std::uint64_t stamp = 1;

  bool Connect(std::uint16_t port, const wchar_t* name, const wchar_t* kind)
  {
    vesk = vesk_test::ConnectedClient(port, name, kind, log, vesk_test::LeavingClientSettings());
    return vesk != nullptr;
  }
  std::uint32_t Id() const { return vesk->ClientId(); }
  void SendPosition(double easting, double northing)
  {
    qelv_vesk::VeskMachinePosition position{};
    position.clientId = Id();
    position.timeStamp = qelv_vesk::UtcMilliseconds() + stamp++;
    position.easting = easting;
    position.northing = northing;
    position.elevation = 10.0;
    vesk->SetPosition(position);
  }
  ~SiteMachine()
  {
    if (vesk) {
      vesk->LoseInterest(&log);
      vesk->DisconnectFromServer();
    }
  }
};

// The program on the project file `fileName` (named `projectName`) of the scripted server.
class SiteProgramOnX : public xvfbprogram::ProgramOnX {
protected:
  SiteProgramOnX(const char* fileName, const wchar_t* projectName) : m_fileName(fileName), m_projectName(projectName)
  {
  }
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_project = m_work / m_fileName;
    ASSERT_TRUE(WriteSiteProject(m_project, m_server.Port(), m_projectName));
  }
  // Starts the program on the site project, with the positions shown in its log (and `extra`
  // in its environment); true once its window is up and it is connected to the server.
  bool StartConnected(const std::vector<std::string>& extra = {})
  {
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.push_back("VELMORA_RAS=none");
    environment.push_back("VELMORA_SITE_LOG=information");
    environment.insert(environment.end(), extra.begin(), extra.end());
    m_program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), m_project.string()}, environment);
    return m_program->Started() && WaitForWindow(m_program.get()) && WaitForLog([](const std::string& log) {
             return LinesWith(log, "status: Connected to Tarvello3D server 127.0.0.1").size() == 1;
           });
  }
  std::string Log() { return testsupport::ReadAll(m_work / "bin" / "AsBuiltClientView.log"); }
  template <class Holds>
  bool WaitForLog(Holds holds, std::chrono::milliseconds timeout = std::chrono::milliseconds(60000))
  {
    return testsupport::WaitFor([&] { return holds(Log()); }, timeout, kLook);
  }

  vesk_test::SiteServer m_server;
  std::filesystem::path m_project;
  std::unique_ptr<testsupport::ChildProcess> m_program;

private:
  const char* m_fileName;
  const wchar_t* m_projectName;
};

} // namespace xvfbsite
