// Bluetooth sockets for the tests: each socket the transport creates is one end of a local
// stream socket pair, the other end standing for the device; connects are recorded (address
// record and channel) and succeed only on the channels the test lets accept. So the RFCOMM
// transport's reads, writes and closes run on a real stream without a Bluetooth adapter.
#pragma once

#include "platform/net/Bluetooth.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace dovreltest {

class SocketPairBluetooth : public platform::net::BluetoothSockets {
public:
  ~SocketPairBluetooth() override
  {
    for (int device : m_devices)
      ::close(device);
  }

  // Channels whose connects succeed.
  void Accept(std::set<int> channels)
  {
    std::lock_guard hold(m_lock);
    m_accepting = std::move(channels);
  }
  void RefuseSockets(bool refuse) { m_refuseSockets = refuse; }

  SOCKET Socket() override
  {
    std::lock_guard hold(m_lock);
    if (m_refuseSockets) {
      WSASetLastError(EAFNOSUPPORT);
      return INVALID_SOCKET;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      return INVALID_SOCKET;
    m_devices.push_back(ends[1]);
    ++m_created;
    return ends[0];
  }
  int Connect(SOCKET, const platform::net::RfcommAddress& address) override
  {
    std::lock_guard hold(m_lock);
    m_connects.push_back(address);
    if (m_accepting.count(address.rc_channel))
      return 0;
    WSASetLastError(ECONNREFUSED);
    return SOCKET_ERROR;
  }

  std::vector<int> ConnectedChannels() const
  {
    std::lock_guard hold(m_lock);
    std::vector<int> channels;
    for (const platform::net::RfcommAddress& a : m_connects)
      channels.push_back(a.rc_channel);
    return channels;
  }
  std::vector<platform::net::RfcommAddress> Connects() const
  {
    std::lock_guard hold(m_lock);
    return m_connects;
  }
  int Created() const
  {
    std::lock_guard hold(m_lock);
    return m_created;
  }
  // The device's end of the newest socket.
  int Device() const
  {
    std::lock_guard hold(m_lock);
    return m_devices.empty() ? -1 : m_devices.back();
  }
  void DeviceWrite(const std::string& bytes) const { (void)!::write(Device(), bytes.data(), bytes.size()); }
  // Up to `max` bytes the transport wrote, waiting at most `ms` for the first.
  std::string DeviceRead(size_t max, int ms) const
  {
    pollfd p{Device(), POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
      return {};
    std::string bytes(max, '\0');
    const ssize_t n = ::read(Device(), bytes.data(), max);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
  }
  // The device hangs up.
  void DeviceClose()
  {
    std::lock_guard hold(m_lock);
    if (!m_devices.empty()) {
      ::close(m_devices.back());
      m_devices.pop_back();
    }
  }

private:
  mutable std::mutex m_lock;
  std::set<int> m_accepting;
  bool m_refuseSockets = false;
  std::vector<int> m_devices;
  std::vector<platform::net::RfcommAddress> m_connects;
  int m_created = 0;
};

} // namespace dovreltest
