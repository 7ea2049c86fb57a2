// An HTTP/1.1 server on 127.0.0.1 (a port the system chooses) standing in for the control box's
// component runtime: each connection is served on its own thread and kept open between requests
// (as the runtime client's one kept handle expects); every request is recorded, and the handler
// decides each reply: an answer, silence (the request stays unanswered until the client gives up
// or the server stops), or a reset of the connection.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rctest {

struct HttpRequest {
  std::string method;
  std::string target;                         // path as sent, with its leading "/"
  std::map<std::string, std::string> headers; // names in lower case
  std::string body;
  // Another request was being handled when this one arrived.
  bool overlapped = false;
};

struct HttpReply {
  enum class Kind { Answer, Silence, Reset };
  int status = 200;
  std::string body;
  Kind kind = Kind::Answer;
};

class HttpPeer {
public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  explicit HttpPeer(Handler handler);
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  int Port() const { return m_port; }
  // Closes every connection and joins every thread.
  void Stop();

  std::vector<HttpRequest> Requests() const;
  void ClearRequests();
  // Requests received but not yet answered (silent ones included).
  int InFlight() const { return m_inFlight.load(); }
  // Connections accepted so far.
  int Connections() const { return m_connections.load(); }

private:
  void Accept();
  void Serve(int socket);
  bool WaitReadable(int socket);
  bool ReadMore(int socket, std::string& buffer);
  bool ReadRequest(int socket, std::string& buffer, HttpRequest& request);

  Handler m_handler;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_inFlight{0};
  std::atomic<int> m_connections{0};
  mutable std::mutex m_lock;
  std::vector<HttpRequest> m_requests;
  std::vector<std::thread> m_threads; // connection threads, joined by Stop
  std::thread m_acceptor;
};

} // namespace rctest
