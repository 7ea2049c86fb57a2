#include "vesk/tests/support/ClientHarness.h"

#include "vesk/client/Vesk.h"
#include "vesk/tests/support/SitePeer.h"

#include <algorithm>
#include <chrono>

namespace vesk_test {

using namespace qelv_vesk;

VeskClientSettings FastClientSettings()
{
  VeskClientSettings settings;
  settings.transport.basePort = FreeUdpPort();
  settings.transport.pollInterval = 10;
  settings.engine.wakeInterval = 1;
  settings.multicastGroup = 0;
  settings.reconnectPause = 0;
  settings.disconnectPause = 0;
  return settings;
}

VeskClientSettings LeavingClientSettings()
{
  VeskClientSettings settings = FastClientSettings();
  settings.disconnectPause = VeskClientSettings().disconnectPause;
  return settings;
}

std::unique_ptr<CVesk> ConnectedClient(std::uint16_t serverPort, const std::wstring& name,
                                       const std::wstring& kind, NotificationLog& log,
                                       const VeskClientSettings& settings)
{
  auto client = std::make_unique<CVesk>(settings, L"unit-" + name);
  client->RegisterInterest(&log);
  client->ConnectToServer(name, kind, L"", L"127.0.0.1", serverPort);
  if (!log.WaitForIndex(1)) {
    client->LoseInterest(&log);
    return nullptr;
  }
  return client;
}

void NotificationLog::OnNotification(const VeskNotificationRecord* record)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_seen.push_back(*record);
  m_changed.notify_all();
}

bool NotificationLog::WaitFor(const std::function<bool(const VeskNotificationRecord&)>& match, int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [&] { return std::any_of(m_seen.begin(), m_seen.end(), match); });
}

bool NotificationLog::WaitForIndex(int index, int timeoutMs)
{
  return WaitFor([index](const VeskNotificationRecord& r) { return r.index == index; }, timeoutMs);
}

bool NotificationLog::WaitForCount(int index, int count, int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    return std::count_if(m_seen.begin(), m_seen.end(),
                         [&](const VeskNotificationRecord& r) { return r.index == index; }) >= count;
  });
}

std::vector<VeskNotificationRecord> NotificationLog::All()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_seen;
}

std::vector<VeskNotificationRecord> NotificationLog::Of(int index)
{
  std::vector<VeskNotificationRecord> out;
  for (const VeskNotificationRecord& r : All())
    if (r.index == index)
      out.push_back(r);
  return out;
}

} // namespace vesk_test
