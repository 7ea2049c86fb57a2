#include "platform/net/HttpClient.h"

#include "platform/net/CurlSupport.h"
#include "platform/net/Winsock.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

namespace platform::net {

namespace {

using Clock = std::chrono::steady_clock;

// What one exchange tracks: the body received, its limit and the last moment data moved.
struct Transfer {
  std::string body;
  curl::CappedBody sink{&body};
  curl_off_t lastDown = -1;
  curl_off_t lastUp = -1;
  Clock::time_point lastActivity = Clock::now();
  // The connection's socket while it is open, for its peer seam.
  curl_socket_t socket = CURL_SOCKET_BAD;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  const size_t kept = curl::AppendCapped(data, size, count, &t->sink);
  t->lastActivity = Clock::now();
  return kept;
}

int Progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
  auto* t = static_cast<Transfer*>(user);
  if (down != t->lastDown || up != t->lastUp) {
    t->lastDown = down;
    t->lastUp = up;
    t->lastActivity = Clock::now();
  }
  return 0;
}

int SocketOpened(void* user, curl_socket_t socket, curlsocktype)
{
  static_cast<Transfer*>(user)->socket = socket;
  return CURL_SOCKOPT_OK;
}

int CloseSocket(void* user, curl_socket_t socket)
{
  auto* t = static_cast<Transfer*>(user);
  if (t->socket == socket)
    t->socket = CURL_SOCKET_BAD;
  return ::close(socket);
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

enum class Attempt { Done, ConnectFailed, Failed };

Attempt Exchange(const HttpRequest& request, const HttpLimits& limits, HttpResponse& response)
{
  // Declared first, so that it outlives both handles: the multi handle's cleanup closes a kept-
  // alive connection through the close callback, which writes to it.
  Transfer transfer;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi)
    return Attempt::Failed;
  CURL* e = easy.get();
  transfer.sink.cap = limits.maxBodyBytes;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& h : request.headers)
    headers.reset(curl_slist_append(headers.release(), h.c_str()));
  // No "Expect: 100-continue" round trip before a body.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  const std::string url = curl::Url(limits.scheme, request.host, request.port, request.path);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, limits.scheme.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, limits.connectTimeoutMs)));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  // A longer announced body is refused before any of it is read.
  curl::LimitAnnouncedBody(e, limits.maxBodyBytes);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, SocketOpened);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  curl_multi_add_handle(multi.get(), e);
  const auto receiveLimit = std::chrono::milliseconds(std::max(1, limits.receiveTimeoutMs));
  bool timedOut = false;
  for (int running = 1; running;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
      break;
    if (!running)
      break;
    const auto idle = Clock::now() - transfer.lastActivity;
    if (idle >= receiveLimit) {
      timedOut = true;
      break;
    }
    // A loopback peer with a seam (a test's server) tells where it stands: one that will send
    // nothing more ends the exchange as the receive time-out would, once nothing has moved for
    // the quiet pause, instead of waiting the time-out out; a busy one is looked at each
    // millisecond. Without a seam the time-out runs.
    const SocketPeerSeam::FarEnd farEnd =
        transfer.socket == CURL_SOCKET_BAD ? SocketPeerSeam::FarEnd::Unknown : PeerFarEnd(transfer.socket);
    const auto quiet = std::chrono::milliseconds(kSocketQuietPauseMs);
    if (farEnd == SocketPeerSeam::FarEnd::Silent && idle >= quiet) {
      timedOut = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(receiveLimit - idle).count();
    long long wait = std::min<long long>(left + 1, 100);
    if (farEnd == SocketPeerSeam::FarEnd::Busy)
      wait = std::min<long long>(wait, 1);
    else if (farEnd == SocketPeerSeam::FarEnd::Silent)
      wait = std::min<long long>(wait, kSocketQuietPauseMs);
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait), nullptr);
  }
  CURLcode result = CURLE_OPERATION_TIMEDOUT;
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
    if (message->msg == CURLMSG_DONE)
      result = message->data.result;
  }
  curl_multi_remove_handle(multi.get(), e);
  if (timedOut || result != CURLE_OK) {
    // A connect refused, or one that ran out of time before it was made (so nothing of the
    // request was sent), is one failed connection attempt; anything later is not tried again.
    curl_off_t connected = 0;
    curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected);
    const bool connectFailed =
        result == CURLE_COULDNT_CONNECT || (result == CURLE_OPERATION_TIMEDOUT && connected == 0);
    return connectFailed ? Attempt::ConnectFailed : Attempt::Failed;
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  response.body = std::move(transfer.body);
  return Attempt::Done;
}

} // namespace

bool SendHttpRequest(const HttpRequest& request, const HttpLimits& limits, HttpResponse& response)
{
  if (limits.scheme != "http" && limits.scheme != "https")
    return false;
  curl::Initialise();
  const int attempts = std::max(1, limits.connectAttempts);
  for (int attempt = 1;; ++attempt) {
    const Attempt outcome = Exchange(request, limits, response);
    if (outcome == Attempt::Done)
      return true;
    if (outcome != Attempt::ConnectFailed || attempt >= attempts)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, limits.connectBackoffMs)));
  }
}

} // namespace platform::net
