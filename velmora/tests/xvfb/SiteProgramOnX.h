// What the X tests of the program on a site share: the program started on a project whose site
// connection is the scripted server on loopback (no dial-up), its site log read back, and machine
// clients of the site.
#pragma once

#include "project/QJ3File.h"
#include "velmora/tests/MachineFileBytes.h"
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

// A project named `name` whose site connection is the server on 127.0.0.1 at `port`, direct.
inline bool WriteSiteProject(const std::filesystem::path& file, int port, const wchar_t* name)
{
  CQJ3File project;
  project.SetName(name);
  project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", port, 30, 0);
  qjfile_Error error{};
  return project.Write(file.wstring().c_str(), &error) != 0;
}

// A machine client of the site with its machine file published and its received files going to
// `inbox`.
struct SiteMachine {
  vesk_test::NotificationLog log;
  std::unique_ptr<qelv_vesk::CVesk> vesk;
  std::uint64_t stamp = 1;

  bool Connect(std::uint16_t port, const wchar_t* name, const std::filesystem::path& inbox)
  {
    std::filesystem::create_directories(inbox);
    vesk = vesk_test::ConnectedClient(port, name, L"Bulldozer", log, vesk_test::LeavingClientSettings());
    if (!vesk)
      return false;
    vesk->SetInboxPath(inbox.wstring());
    const std::vector<std::uint8_t> file = MachineFileBytes(name);
    return vesk->SetHostObject(file.data(), static_cast<std::uint32_t>(file.size())) == 0;
  }
  std::uint32_t Id() const { return vesk->ClientId(); }
  void SendPosition(double easting, double northing)
  {
    qelv_vesk::VeskMachinePosition position{};
    position.clientId = Id();
    position.timeStamp = qelv_vesk::UtcMilliseconds() + stamp++;
    position.easting = easting;
    position.northing = northing;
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

} // namespace xvfbsite
