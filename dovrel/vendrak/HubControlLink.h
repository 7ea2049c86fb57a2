// The TCP control connection to a sensor hub. Non-blocking throughout: no call waits longer than
// its poll time-out; a broken connection is closed and a later call reopens it, at most one
// attempt per connect interval. Socket errors never leave the link: they are kept in
// GetLastError and callers see false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vendrak {

class HubControlLink {
public:
  struct Settings {
    std::int64_t connectIntervalSeconds = 5; // between attempts, and the connect time-out
    int connectCheckMs = 100;
    int defaultReceiveMs = 300;
    int missedRepliesToClose = 3;
    std::size_t drainChunk = 256;
  };
  // Seconds of the system clock; tests pass their own.
  using SecondsClock = std::function<std::int64_t()>;

  HubControlLink();
  explicit HubControlLink(Settings settings, SecondsClock clock = {});
  ~HubControlLink();
  HubControlLink(const HubControlLink&) = delete;
  HubControlLink& operator=(const HubControlLink&) = delete;

  // `address` is an IPv4 address in network byte order.
  void Open(std::uint32_t address, std::uint16_t port);
  void Close();
  void Connect();
  void CheckConnect();
  bool IsConnected();
  bool Send(const std::uint8_t* data, std::size_t length, std::size_t& sent, bool noReplyExpected);
  void Drain();
  bool Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& received, int waitMs);

  int GetLastError() const;
  bool IsAwaitingReply() const;
  // The connection as last seen, without waiting for the link (another thread may be in an
  // exchange) and without starting an attempt.
  bool IsConnectedNow() const { return m_connected.load(); }

private:
  void CloseLocked();
  // Connected, or a closed link's new attempt started (at most one per interval) and false.
  bool ReadyLocked();
  void StoreError();

  Settings m_settings;
  SecondsClock m_clock;
  // Every operation runs under this lock: the control thread, the data thread and callers'
  // threads reach the link, and the socket must not be closed under another's wait.
  mutable std::recursive_mutex m_lock;
  std::atomic<bool> m_connected{false}; // also read without the lock
  bool m_everStarted = false;
  std::int64_t m_connectStarted = 0;
  bool m_awaitingReply = false;
  int m_missedReplies = 0;
  int m_socket = -1;
  std::uint32_t m_address = 0;
  std::uint16_t m_port = 0;
  int m_lastError = 0;
};

} // namespace vendrak
