#include "platform/net/CurlSupport.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace platform::net::curl {

void Initialise()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Url(const std::string& scheme, const std::string& host, unsigned port, const std::string& path)
{
  const bool bracket = !host.empty() && host.find(':') != std::string::npos && host.front() != '[';
  return scheme + "://" + (bracket ? "[" + host + "]" : host) + ":" + std::to_string(port) +
         (path.empty() || path.front() != '/' ? "/" : "") + path;
}

std::size_t AppendCapped(char* data, std::size_t size, std::size_t count, void* user)
{
  auto* sink = static_cast<CappedBody*>(user);
  const std::size_t n = size * count;
  if (n > sink->cap - std::min(sink->cap, sink->body->size())) {
    sink->over = true;
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

void LimitAnnouncedBody(void* easy, std::size_t cap)
{
  const auto limit = static_cast<curl_off_t>(
      std::min<std::size_t>(cap, static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())));
  curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_MAXFILESIZE_LARGE, limit);
}

} // namespace platform::net::curl
