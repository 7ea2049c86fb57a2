// FTP uploads in place of the framework's internet FTP calls, on libcurl: one session keeps one
// logged-in control connection and reuses it for every upload and command, passive data
// connections ("PASV"), binary transfers ("TYPE I").
//
// Reply events: every reply line the server sends passes through an FtpReplyReader, which tells
// the session's status function when a reply begins (40, "receiving response") and when it is
// complete (41, "response received"), as the framework's status callback does.
//
// The password is handed to libcurl only; the session never writes it anywhere, and no verbose
// trace is enabled.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::net {

// The framework's status codes the reply reader reports.
inline constexpr int kFtpStatusReceivingResponse = 40;
inline constexpr int kFtpStatusResponseReceived = 41;

// Splits the server's reply lines into replies: "ddd-" opens a multi-line reply that ends at a
// line starting with the same code and a space; "ddd " (or a bare "ddd") is a whole reply. Any
// other line inside a multi-line reply continues it; outside one it is ignored.
class FtpReplyReader {
public:
  using Event = std::function<void(int status)>;

  // One line as received (its CR/LF may be there or not).
  void Line(const char* data, std::size_t size, const Event& event);
  bool InReply() const { return m_open; }
  // The code of the last complete reply; 0 before the first.
  int LastCode() const { return m_lastCode; }

private:
  bool m_open = false;
  char m_code[3] = {};
  int m_lastCode = 0;
};

struct FtpLogin {
  std::string host; // a name or a dotted IPv4 address
  int port = 21;
  std::string user;
  std::string password;
  int connectTimeoutMs = 20000;
};

class FtpSession {
public:
  explicit FtpSession(FtpLogin login);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Called with 40 and 41 on the thread that runs the session's calls.
  void SetStatusFunction(FtpReplyReader::Event status) { m_status = std::move(status); }

  // Connects and logs in; false when the server cannot be reached or refuses the login.
  bool Connect();
  bool IsConnected() const { return m_connected; }
  enum class PutResult { Stored, LocalFileUnreadable, BadName, Failed };
  // Stores the local file (a path as the system spells it) under `remote` in the login folder.
  // Failed: the server refused, or the transfer broke or was aborted. The two other failures
  // are found before anything is sent.
  PutResult PutFile(const std::wstring& local, const std::string& remote);
  // Sends one command (no data connection); false when it could not be sent or the reply is an
  // error (4xx, 5xx).
  bool Command(const std::string& command);
  // Drops the control connection.
  void Close();
  // Any thread: aborts a transfer in flight at once (its connections are shut down, so no wait
  // of libcurl's runs on) and refuses every later call.
  void Abort();

private:
  friend struct FtpSessionAccess;
  bool Perform(const std::string& url);
  std::string BaseUrl() const;

  FtpLogin m_login;
  void* m_handle = nullptr; // CURL*, kept out of this header
  // CURLM*: the handle's transfers run in the session's own loop, and its cache keeps the
  // control connection from one call to the next. Replaced (by Close) under m_socketLock.
  void* m_multi = nullptr;
  bool m_connected = false;
  std::atomic<bool> m_abort{false};
  // The sockets libcurl has open for the session, which an abort shuts down.
  std::mutex m_socketLock;
  std::vector<int> m_sockets;
  FtpReplyReader m_reader;
  FtpReplyReader::Event m_status;
};

} // namespace platform::net
