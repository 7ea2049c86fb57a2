// The one HTTP client through which the runtime client talks to the component runtime of the
// control box: `rest::IClient` with its four verbs, and `rest::Client`, which runs them one at a
// time over a single kept libcurl handle (so the connection to the runtime stays open between the
// frequent small polls), each with the fixed time-out of 2000 ms. Bodies are JSON text the client
// never parses; callers judge success by `status` alone (200..299).
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace rest {

struct Response {
  Response() = default;
  Response(int status, std::string body, std::map<std::string, std::string> headers)
      : status(status), headers(std::move(headers)), body(std::move(body))
  {
  }

  // The reply's HTTP status; 400 when the transfer failed, 408 when the request was cancelled
  // before its transfer.
  int status = 200;
  std::map<std::string, std::string> headers;
  std::string body;
  // Empty on success; the transfer's error text; a copy of `body` for a status outside 200..299;
  // "Request cancelled by user" for a cancelled request.
  std::string error;
};

// Whether a status counts as success (200..299).
inline bool IsSuccess(int status)
{
  return static_cast<unsigned>(status - 200) <= 99u;
}

class IClient {
public:
  virtual ~IClient() = default;
  virtual Response Get(const std::string& path) = 0;
  virtual Response Put(const std::string& path, const std::string& body) = 0;
  virtual Response Post(const std::string& path, const std::string& body) = 0;
  virtual Response Delete(const std::string& path) = 0;
};

// One received header line ("Name: value\r\n") into the header table: split at the first ":",
// both parts trimmed of white space; lines without ":" (the status line, the closing empty line)
// add nothing. A later line of the same name replaces the earlier.
void ParseHeaderLine(const char* line, std::size_t length, std::map<std::string, std::string>& headers);

// The control box's address when none is given: the setting "RuntimeHost" of the runtime
// client's registry key, "192.168.100.1" when it is not set.
std::string DefaultHost();

class Client : public IClient {
public:
  static constexpr int kDefaultPort = 1100;
  static constexpr int kTimeoutMs = 2000;
  // The longest reply body taken (the runtime's largest replies, all components with their
  // descriptions, are well under a MiB): a longer one fails the request with status 400 as soon
  // as its announced length or the bytes received pass it.
  static constexpr std::size_t kMaxBodyBytes = std::size_t{8} << 20;

  Client();
  Client(const std::string& host, int port);
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Global libcurl initialisation, target, and a new transfer handle (an old one is released).
  void Init(const std::string& host, int port);
  // New host and port; the handle is kept.
  void SetTarget(const std::string& host, int port);
  const std::string& BaseUrl() const { return m_baseUrl; }

  Response Get(const std::string& path) override;
  Response Put(const std::string& path, const std::string& body) override;
  Response Post(const std::string& path, const std::string& body) override;
  Response Delete(const std::string& path) override;

  // Aborts the transfer in flight and cancels the requests waiting for their turn. Any thread.
  void Cancel();

  // The time-out of every request (2000 ms); tests shorten it.
  void SetTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
  int TimeoutMs() const { return m_timeoutMs; }
  // How many requests have cleared the cancel flag and wait for, or hold, the client's turn.
  int PendingRequests() const { return m_pending.load(); }

private:
  Response Request(const char* verb, const std::string& path, const std::string& body);

  std::string m_host;
  int m_port = kDefaultPort;
  std::string m_baseUrl;
  // Written by `Cancel` on any thread, read by libcurl's progress callback on the requesting one.
  std::atomic<bool> m_cancel{false};
  std::atomic<int> m_pending{0};
  std::mutex m_lock;
  void* m_handle = nullptr; // CURL*, kept out of this header
  int m_timeoutMs = kTimeoutMs;
};

} // namespace rest
