// A machine client of the site for the tests that run the program against the scripted site
// server: connected to the server (leaving it when it goes), reporting positions; and the
// program's project whose site connection is that server.
#pragma once

#include "project/QJ3File.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace xvfbsite {

// A machine client of the site, connected to the server (the tests publish its host object).
struct MachineClient {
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
  ~MachineClient()
  {
    if (vesk) {
      vesk->LoseInterest(&log);
      vesk->DisconnectFromServer();
    }
  }
};

// A project whose site connection is the server on 127.0.0.1 at `port`, direct (no VPN entry).
inline bool WriteSiteProject(const std::filesystem::path& file, int port)
{
  CQJ3File project;
  project.SetName(L"site");
  project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", port, 30, 0);
  qjfile_Error error{};
  return project.Write(file.wstring().c_str(), &error) != 0;
}

} // namespace xvfbsite
