// What the platform's libcurl clients share: the library's one-time start-up, the URL of a host,
// port and path (an IPv6 host in brackets), and a body sink that holds no more than its cap.
// Each client keeps its own transfer loop: they differ in how they end (idle time, cancel, the
// stream's own stop).
#pragma once

#include <cstddef>
#include <string>

namespace platform::net::curl {

// Starts libcurl once per process; safe from any thread.
void Initialise();

// "<scheme>://<host>:<port><path>": a host holding ':' and not yet bracketed is put in brackets,
// a path not starting with '/' gains one.
std::string Url(const std::string& scheme, const std::string& host, unsigned port, const std::string& path);

// A reply body kept up to `cap` bytes: one byte more ends the transfer (a short count is
// libcurl's write error) and sets `over`.
struct CappedBody {
  std::string* body = nullptr;
  std::size_t cap = 0;
  bool over = false;
};

// libcurl write callback for a CappedBody passed as the user pointer.
std::size_t AppendCapped(char* data, std::size_t size, std::size_t count, void* user);

// Sets the easy handle's announced-length limit, so a longer body is refused before any of it
// is read.
void LimitAnnouncedBody(void* easy, std::size_t cap);

} // namespace platform::net::curl
