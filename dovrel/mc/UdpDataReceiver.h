// The deployment manager's two UDP ends. The receiver waits on its port (at most `selectMs` per
// wait; a stop wakes it at once with an empty datagram to that port) and hands every datagram
// long enough to hold a data id (15 bytes or more) to its dispatcher on its own thread; the
// sender sends input packets to the control box, one datagram each.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mc {

class UdpDataReceiver {
public:
  using Dispatcher = std::function<void(const std::uint8_t* datagram, std::size_t size)>;

  explicit UdpDataReceiver(Dispatcher dispatcher, int selectMs = 250);
  ~UdpDataReceiver();
  UdpDataReceiver(const UdpDataReceiver&) = delete;
  UdpDataReceiver& operator=(const UdpDataReceiver&) = delete;

  // 0: a port the system chooses at the next start.
  void SetLocalPort(std::uint16_t port) { m_localPort = port; }
  std::uint16_t LocalPort() const { return m_localPort.load(); }
  // The port bound by the running receiver; 0 while stopped.
  std::uint16_t BoundPort() const { return m_boundPort.load(); }
  // Stops a previous run, binds any local address at the local port and starts the thread.
  bool Start();
  void Stop();

  // The length below which a datagram holds no data id and is dropped.
  static constexpr std::size_t kMinimumDatagram = 15;

private:
  void Receive();

  Dispatcher m_dispatcher;
  const int m_selectMs;
  std::atomic<std::uint16_t> m_localPort{7001};
  std::atomic<std::uint16_t> m_boundPort{0};
  std::atomic<bool> m_stop{false};
  int m_socket = -1;
  std::thread m_thread;
};

class UdpDataSender {
public:
  UdpDataSender() = default;
  ~UdpDataSender() { Close(); }
  UdpDataSender(const UdpDataSender&) = delete;
  UdpDataSender& operator=(const UdpDataSender&) = delete;

  // Dotted IPv4 address and port of the box's input side.
  void SetDestination(const std::string& address, std::uint16_t port);
  std::uint16_t Port();
  bool Open();
  void Close();
  // One datagram; an empty vector sends nothing. False when it was not sent whole.
  bool Send(const std::vector<std::uint8_t>& bytes);

private:
  std::mutex m_lock; // the socket and destination: callers' threads and the control thread
  std::string m_address = "127.0.0.1";
  std::uint16_t m_port = 7000;
  int m_socket = -1;
};

} // namespace mc
