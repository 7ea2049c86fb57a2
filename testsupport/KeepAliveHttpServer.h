// An HTTP/1.1 server on 127.0.0.1 (a port the system chooses) that keeps its connections open:
// several requests follow one another on a connection, several connections are served side by
// side, each on a thread of its own. It records every request (the connection it came on, the
// login scheme it carried) and answers each with what the test's responder returns: a body, a
// stream of parts written until the client goes (a camera's Motion-JPEG video), or silence.
//
// With a login set, a request without a valid one is answered 401 with the challenges of the
// schemes allowed (Digest with a nonce of the server's, then Basic); a Digest answer is checked
// as RFC 7616 computes it (MD5, qop "auth").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct KeptHttpRequest {
  std::string method;
  std::string target;                         // path and query as sent
  std::string path;                           // before "?"
  std::string query;                          // after "?", empty without one
  std::map<std::string, std::string> headers; // names in lower case
  int connection = 0;                         // 1 for the first connection accepted, 2 for the next ...
  std::string scheme; // the login scheme that was accepted ("Digest", "Basic"), empty without
};

struct KeptHttpReply {
  KeptHttpReply() = default;
  KeptHttpReply(int status, std::string body) : status(status), body(std::move(body)) {}
  static KeptHttpReply Silent()
  {
    KeptHttpReply r;
    r.silent = true;
    return r;
  }
  static KeptHttpReply Stream(std::string contentType, std::function<bool(std::string& part)> parts)
  {
    KeptHttpReply r;
    r.contentType = std::move(contentType);
    r.stream = std::move(parts);
    return r;
  }

  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  bool silent = false; // take the request and never answer (until the server stops)
  // A stream: after the head (no length), each call's part is written until the call returns
  // false, the client goes or the server stops; the connection then closes.
  std::function<bool(std::string& part)> stream;
};

class KeepAliveHttpServer {
public:
  using Responder = std::function<KeptHttpReply(const KeptHttpRequest&)>;
  enum Scheme : unsigned { kDigest = 1, kBasic = 2 };

  explicit KeepAliveHttpServer(Responder responder);
  ~KeepAliveHttpServer();
  KeepAliveHttpServer(const KeepAliveHttpServer&) = delete;
  KeepAliveHttpServer& operator=(const KeepAliveHttpServer&) = delete;

  int Port() const { return m_port; }
  // Asks every request for this login from now on, by the schemes given (bits of Scheme).
  void RequireLogin(std::string user, std::string password, unsigned schemes = kDigest | kBasic);
  // The requests answered so far, 401s included, in the order they came.
  std::vector<KeptHttpRequest> Requests() const;
  // The requests that passed the login (all of them without one).
  std::vector<KeptHttpRequest> Accepted() const;
  // Connections accepted so far.
  int Connections() const { return m_connections.load(); }
  // Ends the serving threads (open connections are closed); called by the destructor.
  void Stop();

  // The digest a client answers the challenge with (RFC 7616, MD5, qop "auth").
  static std::string DigestResponse(const std::string& user, const std::string& realm,
                                    const std::string& password, const std::string& method,
                                    const std::string& uri, const std::string& nonce, const std::string& nc,
                                    const std::string& cnonce);

private:
  void Listen();
  void Serve(int fd, int connection);
  bool WaitReadable(int fd);
  bool ReadRequest(int fd, std::string& pending, KeptHttpRequest& request);
  bool LoginPasses(KeptHttpRequest& request);
  static bool SendAll(int fd, const std::string& data);

  Responder m_responder;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::thread m_listenThread;
  std::vector<std::thread> m_serving;
  std::vector<int> m_open;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_stopping = false;
  std::atomic<int> m_connections{0};
  std::vector<KeptHttpRequest> m_requests;
  std::string m_user, m_password;
  unsigned m_schemes = 0;
  std::string m_nonce = "5e3c0a11d0c2f3b4";
};

} // namespace testsupport
