/*
 * Connects a site client to as many as four servers and tears the connection down again.
 * ConnectToServer is the one place where the sequence runs: it filters the addresses, compares
 * them with those of the last call and then reconnects, disconnects or leaves things alone, all
 * under m_lock. An empty endpoint list stands for "not connected", which is what IsActive reports
 * and what the destructor uses to disconnect.
 */
#include "vesk/client/VeskImpl.h"

#include "vesk/data/Strings.h"

#include <Poco/Logger.h>

#include <chrono>
#include <thread>

namespace qelv_vesk {

namespace {

// Order counts: the same addresses listed in another order are a different connection and lead to
// a reconnect.
bool SameEndpoints(const std::vector<ServerEndpoint>& a, const std::vector<ServerEndpoint>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].host != b[i].host || a[i].port != b[i].port || a[i].group != b[i].group)
      return false;
  return true;
}

void Pause(std::uint32_t ms)
{
  if (ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CVeskImpl::CVeskImpl(const VeskClientSettings& settings, std::wstring clientUnique)
    : transport(settings.transport), behavior(settings), engine(&transport, &behavior, settings.engine),
      m_settings(settings), m_clientUnique(std::move(clientUnique))
{
  // The engine is built last and takes pointers to the other two members, so the pointer back to
  // it can only be set here.
  behavior.SetEngine(&engine);
  behavior.SetServerAddressSource([this] { return transport.GetServerAddress(); });
}

CVeskImpl::~CVeskImpl()
{
  // Four empty addresses leave no endpoints, which selects the disconnecting branch. If nothing
  // was connected that branch does nothing, so the engine and transport are stopped here in any
  // case.
  const std::wstring none[4];
  const int ports[4] = {};
  ConnectToServer(L"", L"", L"", none, ports);
  engine.Stop();
  transport.Close();
}

void CVeskImpl::ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                                const std::wstring& jobsite, const std::wstring (&servers)[4],
                                const int (&ports)[4])
{
  if (behavior.IsEngineThread()) {
    Poco::Logger::get("Vesk.Client")
        .error("a connection change was asked for on the engine's own thread and refused");
    return;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<ServerEndpoint> endpoints;
  VeskConnectParams params{clientName, jobsite, {}};
  for (int i = 0; i < 4; ++i) {
    const std::string address = StringToAnsi(servers[i].c_str());
    if (address.empty() || address == "0.0.0.0")
      continue;
    const auto port = static_cast<std::uint16_t>(ports[i]);
    endpoints.push_back({address, port, m_settings.multicastGroup});
    params.addresses.push_back(servers[i] + L":" + std::to_wstring(port));
  }
  if (!endpoints.empty()) {
    if (!(SameEndpoints(endpoints, m_endpoints) && clientName == m_clientName &&
          clientKind == m_clientKind)) {
      // The old session is ended completely before the endpoints change: the transport is opened
      // again only after the engine has been stopped and restarted, and the behavior is enabled
      // last.
      behavior.Disconnect();
      behavior.SetEnabled(false);
      Pause(m_settings.reconnectPause);
      transport.Close();
      engine.Stop();
      behavior.ForgetEngineThread();
      engine.Start();
      transport.Open(endpoints);
      behavior.ConnectToServer(m_clientUnique, clientKind, params);
      behavior.SetEnabled(true);
    }
  } else if (!m_endpoints.empty()) {
    behavior.Disconnect();
    behavior.SetEnabled(false);
    // The disconnect leaves before the transport closes; the pause is only its limit.
    engine.AwaitBacklogSent(m_settings.disconnectPause);
    transport.Close();
    engine.Stop();
    behavior.ForgetEngineThread();
  }
  m_endpoints = std::move(endpoints);
  m_clientName = clientName;
  m_clientKind = clientKind;
}

bool CVeskImpl::IsActive()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_endpoints.empty();
}

std::wstring CVeskImpl::GetConnectedServerName()
{
  return behavior.IsConnected() ? Utf8ToString(transport.GetServerHost()) : std::wstring();
}

bool CVeskImpl::IsMachine()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return !(IsAnOfficeClient(m_clientKind) || m_clientKind == L"Plenvar" || m_clientKind == L"iPhone");
}

// A new value is stored only; it is handed to the behavior when ConnectToServer next reconnects.
// An empty one is ignored.
void CVeskImpl::SetClientUnique(const std::wstring& clientUnique)
{
  if (clientUnique.empty())
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_clientUnique = clientUnique;
}

} // namespace qelv_vesk
