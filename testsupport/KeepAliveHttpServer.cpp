/*
 * One thread accepts connections and starts a serving thread for each one it keeps; that thread
 * reads a request, checks its login, records it and sends what the responder returns, then loops
 * for the next request. A connection ends on a failed read or send, a silent or streamed reply, or
 * Stop(). The threads share the request list, the login, the open sockets and the stop flag under
 * m_lock. A wake pipe ends their polls, while a condition variable ends the wait of a silent
 * reply.
 */
#include "testsupport/KeepAliveHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdio>

namespace testsupport {

namespace {

std::string Md5Hex(const std::string& text)
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Decoding writes three bytes for four characters, so a buffer of the text's length is large
// enough. "YWI=" decodes to three bytes, and the one "=" takes the last off again, leaving "ab".
// Text that does not decode gives an empty string, which matches no login, since "user:password"
// holds at least the colon.
std::string Base64Decode(const std::string& text)
{
  std::string out(text.size(), '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0)
    return {};
  out.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts the padding as bytes.
  for (std::size_t pad = text.size(); pad > 0 && text[pad - 1] == '='; --pad)
    out.pop_back();
  return out;
}

// The parameters of a Digest answer: name=value or name="value", separated by commas.
std::map<std::string, std::string> DigestFields(const std::string& text)
{
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == ','))
      ++at;
    const std::size_t eq = text.find('=', at);
    if (eq == std::string::npos)
      break;
    const std::string name = text.substr(at, eq - at);
    std::string value;
    at = eq + 1;
    // A quoted value runs to its closing quote, so a comma inside it stays part of the value, as
    // in uri="/a?b=1,2". An unquoted one ends at the comma, which the next round skips. An
    // unclosed quote takes the rest of the text.
    if (at < text.size() && text[at] == '"') {
      const std::size_t end = text.find('"', at + 1);
      value = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      at = end == std::string::npos ? text.size() : end + 1;
    } else {
      const std::size_t end = text.find(',', at);
      value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end;
    }
    fields[name] = value;
  }
  return fields;
}

// Both challenges announce this realm and the Digest check compares against it, so the two have to
// stay the same string.
const char kRealm[] = "camera";

} // namespace

KeepAliveHttpServer::KeepAliveHttpServer(Responder responder) : m_responder(std::move(responder))
{
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(a);
  // The port in the zeroed address is 0, which lets the system choose one; getsockname then reads
  // the choice back. On failure no thread starts and Port() stays 0.
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_listener, 16) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return;
  m_port = ntohs(a.sin_port);
  if (::pipe2(m_wake, O_CLOEXEC) != 0)
    return;
  m_listenThread = std::thread([this] { Listen(); });
}

KeepAliveHttpServer::~KeepAliveHttpServer()
{
  Stop();
}

void KeepAliveHttpServer::RequireLogin(std::string user, std::string password, unsigned schemes)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_user = std::move(user);
  m_password = std::move(password);
  m_schemes = schemes;
}

std::vector<KeptHttpRequest> KeepAliveHttpServer::Requests() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

std::vector<KeptHttpRequest> KeepAliveHttpServer::Accepted() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<KeptHttpRequest> accepted;
  // A request's scheme is filled in when its login passes, so a non-empty one marks it as
  // accepted.
  for (const KeptHttpRequest& r : m_requests)
    if (m_schemes == 0 || !r.scheme.empty())
      accepted.push_back(r);
  return accepted;
}

void KeepAliveHttpServer::Stop()
{
  if (!m_listenThread.joinable())
    return;
  {
    // The flag is set under the lock, so a silent reply about to wait cannot miss the
    // notification, and Listen() cannot add a connection after the shutdown loop has run.
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
    // A thread blocked in a send to a client that no longer reads is freed by the shutdown.
    for (int fd : m_open)
      ::shutdown(fd, SHUT_RDWR);
  }
  m_changed.notify_all();
  // This byte is never read out of the pipe, so one write keeps the pipe readable for the polls of
  // all threads, present and later.
  char b = 0;
  (void)!::write(m_wake[1], &b, 1);
  m_listenThread.join();
  // With the listening thread joined, m_serving no longer grows. The threads are moved out and
  // joined without the lock, because Serve() takes it on its way out and would otherwise deadlock
  // with this join.
  std::vector<std::thread> serving;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    serving.swap(m_serving);
  }
  for (std::thread& t : serving)
    t.join();
  ::close(m_listener);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

std::string KeepAliveHttpServer::DigestResponse(const std::string& user, const std::string& realm,
                                                const std::string& password, const std::string& method,
                                                const std::string& uri, const std::string& nonce,
                                                const std::string& nc, const std::string& cnonce)
{
  const std::string ha1 = Md5Hex(user + ":" + realm + ":" + password);
  const std::string ha2 = Md5Hex(method + ":" + uri);
  return Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
}

// Waits without a timeout. The wake pipe wins even when the socket has data too, so no new read
// begins once Stop() has written to it. A closed peer counts as readable, and the recv that
// follows reports it.
bool KeepAliveHttpServer::WaitReadable(int fd)
{
  pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
  return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
}

void KeepAliveHttpServer::Listen()
{
  while (WaitReadable(m_listener)) {
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    const int connection = ++m_connections;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stopping) {
      ::close(fd);
      break;
    }
    m_open.push_back(fd);
    m_serving.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

// A send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client into
// an error return instead of a SIGPIPE that would end the test program. Empty data succeeds
// without a send.
bool KeepAliveHttpServer::SendAll(int fd, const std::string& data)
{
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 1024 * 1024;
} // namespace

// What was received beyond this request stays in `pending` for the next call: when two requests
// arrive in one recv, the second is found there without waiting on the socket. False means the
// connection is to be closed without an answer.
bool KeepAliveHttpServer::ReadRequest(int fd, std::string& pending, KeptHttpRequest& request)
{
  char chunk[4096];
  std::size_t headEnd;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    if (!WaitReadable(fd))
      return false;
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
      return false;
    pending.append(chunk, static_cast<std::size_t>(n));
    if (pending.size() > kMaxHead)
      return false; // no request head of these clients is that long
  }
  const std::string head = pending.substr(0, headEnd);
  pending.erase(0, headEnd + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const std::size_t s1 = first.find(' ');
  const std::size_t s2 = first.find(' ', s1 + 1);
  if (s1 == std::string::npos || s2 == std::string::npos)
    return false;
  // For "GET /v?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
  // 4, "/v?x=1", which splits into path "/v" and query "x=1".
  request.method = first.substr(0, s1);
  request.target = first.substr(s1 + 1, s2 - s1 - 1);
  const std::size_t q = request.target.find('?');
  request.path = request.target.substr(0, q);
  request.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
  // lineEnd stands at the line break before the header to be read. The head was cut before its
  // blank line, so the last header has no break after it; `next` is then npos and ends the loop.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers[name] = value;
    }
    lineEnd = next;
  }
  // GET requests of these clients carry no body; one announced is read past.
  const auto length = request.headers.find("content-length");
  std::size_t want = 0;
  if (length != request.headers.end()) {
    const std::string& text = length->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), want);
    if (error != std::errc() || want > kMaxBody)
      return false; // a length that is no number, or more than any of these clients sends
  }
  while (pending.size() < want) {
    if (!WaitReadable(fd))
      return false;
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
      return false;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
  // The body is dropped unseen, but it has to leave `pending`, or its bytes would be parsed as the
  // next request's first line.
  pending.erase(0, want);
  return true;
}

bool KeepAliveHttpServer::LoginPasses(KeptHttpRequest& request)
{
  std::string user, password;
  unsigned schemes;
  {
    // The three are copied together, so a RequireLogin() from the test's thread cannot mix an old
    // user with a new password, and the hashing runs without the lock.
    std::lock_guard<std::mutex> hold(m_lock);
    user = m_user;
    password = m_password;
    schemes = m_schemes;
  }
  if (schemes == 0)
    return true;
  const auto header = request.headers.find("authorization");
  if (header == request.headers.end())
    return false;
  const std::string& value = header->second;
  if ((schemes & kBasic) && value.rfind("Basic ", 0) == 0) {
    if (Base64Decode(value.substr(6)) != user + ":" + password)
      return false;
    request.scheme = "Basic";
    return true;
  }
  if ((schemes & kDigest) && value.rfind("Digest ", 0) == 0) {
    auto f = DigestFields(value.substr(7));
    // A field the client left out reads as empty here and so fails its comparison. The uri has to
    // equal the target, query included, which ties the digest to this very request.
    if (f["username"] != user || f["realm"] != kRealm || f["nonce"] != m_nonce ||
        f["uri"] != request.target || f["qop"] != "auth")
      return false;
    if (f["response"] !=
        DigestResponse(user, kRealm, password, request.method, f["uri"], f["nonce"], f["nc"], f["cnonce"]))
      return false;
    request.scheme = "Digest";
    return true;
  }
  return false;
}

void KeepAliveHttpServer::Serve(int fd, int connection)
{
  std::string pending;
  for (;;) {
    KeptHttpRequest request;
    request.connection = connection;
    if (!ReadRequest(fd, pending, request))
      break;
    // Checked before the request is recorded, so that the stored copy carries the scheme
    // LoginPasses() fills in.
    const bool passes = LoginPasses(request);
    unsigned schemes;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_requests.push_back(request);
      schemes = m_schemes;
    }
    if (!passes) {
      std::string challenge = "HTTP/1.1 401 Unauthorized\r\n";
      if (schemes & kDigest)
        challenge += std::string("WWW-Authenticate: Digest realm=\"") + kRealm + "\", nonce=\"" + m_nonce +
                     "\", qop=\"auth\", algorithm=MD5\r\n";
      if (schemes & kBasic)
        challenge += std::string("WWW-Authenticate: Basic realm=\"") + kRealm + "\"\r\n";
      const std::string body = "login needed\n";
      challenge +=
          "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      if (!SendAll(fd, challenge))
        break;
      // The connection stays open after a 401, so a client can repeat the request with its login
      // on it; both are recorded with the same connection number.
      continue;
    }
    // Called without m_lock, so the responder may call Requests() itself. Several connections can
    // be in it at once, so state it shares needs its own protection.
    const KeptHttpReply reply = m_responder(request);
    if (reply.silent) {
      std::unique_lock<std::mutex> hold(m_lock);
      m_changed.wait(hold, [this] { return m_stopping; });
      break;
    }
    if (reply.stream) {
      std::string part;
      bool going = SendAll(fd, "HTTP/1.1 " + std::to_string(reply.status) + " OK\r\nContent-Type: " +
                                   reply.contentType + "\r\nConnection: close\r\n\r\n");
      while (going) {
        {
          std::lock_guard<std::mutex> hold(m_lock);
          if (m_stopping)
            break;
        }
        part.clear();
        going = reply.stream(part) && SendAll(fd, part);
      }
      break;
    }
    const std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                             " Status\r\nContent-Type: " + reply.contentType +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    if (!SendAll(fd, head + reply.body))
      break;
  }
  // The descriptor leaves m_open and is closed under one hold of the lock. Otherwise Stop() could
  // shut down a number the system had already given to another socket.
  std::lock_guard<std::mutex> hold(m_lock);
  m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
  ::close(fd);
}

} // namespace testsupport
