// HTTP requests in place of the framework's internet classes, on libcurl: one request on a
// connection of its own, answered with the status and the body.
//
// Limits: each connection attempt has its connect time-out; a failed attempt is tried again
// after the back-off pause, up to `connectAttempts` attempts. Once started, an exchange fails
// when nothing moves in either direction for the receive time-out, so a server that accepts the
// connection and then stays silent cannot hold the caller for good; a loopback server with a
// socket peer seam (Winsock.h) that says it will send nothing more ends the exchange in the same
// way after the quiet pause, without the time-out being waited out. A reply body longer than
// `maxBodyBytes` fails the request as soon as its announced length or the bytes received pass
// the limit, so a server cannot make the caller hold more than that; each caller sets what its
// replies can need.
//
// Scheme: "http" (the default) or "https"; over https the server's certificate and name are
// checked against the system's certificate store. Proxies come from the environment
// (http_proxy, https_proxy, no_proxy), as the system's proxy settings. No user agent is sent.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::net {

struct HttpLimits {
  std::string scheme = "http";
  int connectTimeoutMs = 20000;
  int connectAttempts = 1;
  int connectBackoffMs = 1000;
  int receiveTimeoutMs = 60000;
  std::size_t maxBodyBytes = std::size_t{64} << 20;
};

struct HttpRequest {
  std::string method = "GET"; // "GET" or "POST"
  std::string host;           // a name, a dotted IPv4 address or an IPv6 address
  int port = 80;
  std::string path = "/";     // with its query, already encoded
  std::vector<std::string> headers; // "Name: value"
  std::string body;           // sent with POST
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// True when the exchange completed (whatever the status); false when no connection could be
// made, the name did not resolve, the transfer broke, a time-out struck or the body was longer
// than the limit.
bool SendHttpRequest(const HttpRequest& request, const HttpLimits& limits, HttpResponse& response);

} // namespace platform::net
