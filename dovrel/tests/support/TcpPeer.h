// A device or server on loopback TCP for the transport tests: it listens on 127.0.0.1 at a port
// the system chooses and runs the test's session for each connection, one at a time, on its own
// thread. Every wait of a session ends when the peer is destroyed, so a failing test never hangs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TcpPeer {
public:
  // One accepted connection, as a session sees it.
  class Link {
  public:
    Link(int fd, int stop, TcpPeer* owner = nullptr) : fd_(fd), stop_(stop), owner_(owner) {}
    // Reads until `needle` is among the bytes heard since the last call that found one; those
    // bytes up to and including it are taken (into `taken` when given). False when the
    // connection or the peer ends first.
    bool ReadUntil(const std::string& needle, std::string* taken = nullptr);
    // The bytes heard and not yet taken by ReadUntil.
    const std::string& Heard() const { return heard_; }
    // False once the connection is gone (a caster that streams until the client leaves).
    bool Write(const std::string& bytes);
    // Waits until the other side closes; false when the peer ends first.
    bool WaitClosed();
    // Ends the connection at once (the session then returns).
    void Close();

  private:
    // Waits for input; false when the peer ends.
    bool WaitReadable();
    // Reads what came; false when the connection or the peer ends.
    bool ReadMore();
    bool Stopping() const;
    int fd_;
    int stop_;
    TcpPeer* owner_;
    std::string heard_;
  };
  using Session = std::function<void(Link&)>;

  explicit TcpPeer(Session session);
  ~TcpPeer();
  TcpPeer(const TcpPeer&) = delete;
  TcpPeer& operator=(const TcpPeer&) = delete;

  std::uint16_t Port() const { return port_; }
  // 127.0.0.1 in network byte order.
  static std::uint32_t Address();
  int Connections() const { return connections_.load(); }
  // Closes the listening socket: connections are refused from then on.
  void StopListening();

  // From its `connection`-th connection on (1: the first), the peer tells the transport under
  // test when it is silent: its session waits for input, none is on its way and no connection
  // waits to be taken. A wait for the peer's input then ends after the quiet pause instead of at
  // its time-out, so a test need not wait out a reply that cannot come. Sessions before that one
  // count as busy (a silent session the test means the transport to wait on).
  void ReportSilenceFrom(int connection);

  // A loopback port that refuses connections (one the system handed out and took back).
  static std::uint16_t RefusingPort();

private:
  class SilenceReport;
  void Run();
  // The session waits for input on `fd` (-1: no longer).
  void Waiting(int fd);

  Session session_;
  int listener_ = -1;
  int stop_ = -1;
  int control_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  std::mutex lock_;
  std::condition_variable changed_;
  bool listening_ = true;
  std::shared_ptr<SilenceReport> silence_; // while silence is reported
  std::thread thread_;
};
