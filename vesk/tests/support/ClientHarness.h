// Test helpers around the site client: settings that run it in milliseconds on loopback, and a
// receiver that records every notification and lets a test wait for the one it expects.
#pragma once

#include "vesk/client/ClientSettings.h"
#include "vesk/protocol/MessageProducer.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qelv_vesk {
class CVesk;
}

namespace vesk_test {

// A free base port, a 10 ms transport poll, a 1 ms engine cycle, no multicast group and no
// pauses around reconnection. The client's state machine takes one step per engine cycle (a
// connect reply, a list, a host object or a file block each waits for the next tick), so the
// cycle is what a test's exchange waits; the transport's poll is woken by every datagram.
qelv_vesk::VeskClientSettings FastClientSettings();
// FastClientSettings with the system's pause before a disconnection closes the transport, so the
// client's disconnect goes out and the server sees the client leave.
qelv_vesk::VeskClientSettings LeavingClientSettings();

class NotificationLog : public qelv_vesk::CVeskMessageReceiver {
public:
  void OnNotification(const qelv_vesk::VeskNotificationRecord* record) override;
  // Waits until a notification that `match` accepts has been seen.
  bool WaitFor(const std::function<bool(const qelv_vesk::VeskNotificationRecord&)>& match,
               int timeoutMs = 10000);
  bool WaitForIndex(int index, int timeoutMs = 10000);
  // Waits until `count` notifications of the index have been seen.
  bool WaitForCount(int index, int count, int timeoutMs = 10000);
  // Every notification seen, or those of one index.
  std::vector<qelv_vesk::VeskNotificationRecord> All();
  std::vector<qelv_vesk::VeskNotificationRecord> Of(int index);
  int Count(int index) { return static_cast<int>(Of(index).size()); }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<qelv_vesk::VeskNotificationRecord> m_seen;
};

// A client made with `settings` (FastClientSettings unless given), its notifications going to
// `log`, connected to a server on 127.0.0.1; null when the connection did not come within ten
// seconds.
std::unique_ptr<qelv_vesk::CVesk>
ConnectedClient(std::uint16_t serverPort, const std::wstring& name, const std::wstring& kind,
                NotificationLog& log, const qelv_vesk::VeskClientSettings& settings = FastClientSettings());

} // namespace vesk_test
