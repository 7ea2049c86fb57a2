/*
 * Runs HTTP requests one at a time over a single libcurl handle. The four verbs end in Request,
 * which waits for the lock, sets the handle's options, blocks in the transfer and turns its
 * outcome into a Response. During the transfer libcurl calls back into the small functions below,
 * which feed the body, collect the reply and its headers, and poll the cancel flag. Failures are
 * reported through the status and error text of the Response.
 */
#include "runtime_client/RestClient.h"

#include "platform/base/Registry.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace rest {

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\RuntimeClient";
constexpr const char* kFallbackHost = "192.168.100.1";

// The body of the request being sent, fed to libcurl in pieces.
struct Upload {
  const std::string* body;
  std::size_t sent = 0;
};

// Called by libcurl until the body is sent. Each call copies what fits and advances sent, so a
// body of 10 bytes with a buffer of 4 goes out as 4, 4 and 2.
std::size_t ReadBody(char* buffer, std::size_t size, std::size_t count, void* data)
{
  auto* upload = static_cast<Upload*>(data);
  const std::size_t n = std::min(size * count, upload->body->size() - upload->sent);
  std::memcpy(buffer, upload->body->data() + upload->sent, n);
  upload->sent += n;
  return n;
}

std::size_t WriteBody(char* chunk, std::size_t size, std::size_t count, void* data)
{
  auto* body = static_cast<std::string*>(data);
  // Comparing with the room left avoids a sum; the subtraction cannot wrap because the body never
  // grows past the limit. A body of exactly the limit is accepted.
  if (size * count > Client::kMaxBodyBytes - body->size())
    return 0; // a short count ends the transfer with a write error
  body->append(chunk, size * count);
  return size * count;
}

std::size_t WriteHeader(char* line, std::size_t size, std::size_t count, void* data)
{
  ParseHeaderLine(line, size * count, *static_cast<std::map<std::string, std::string>*>(data));
  return size * count;
}

// A non-zero result makes libcurl abort the transfer, which Request then reports as a failed one
// with status 400.
int Progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  return static_cast<const std::atomic<bool>*>(data)->load() ? 1 : 0;
}

} // namespace

void ParseHeaderLine(const char* line, std::size_t length, std::map<std::string, std::string>& headers)
{
  const std::string text(line, length);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    return;
  // The name keeps the case in which it was received, and the map distinguishes case, so a lookup
  // must use the same spelling.
  headers[boost::algorithm::trim_copy(text.substr(0, colon))] =
      boost::algorithm::trim_copy(text.substr(colon + 1));
}

std::string DefaultHost()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kFallbackHost;
  WCHAR value[256] = {};
  // One character is held back from the zero-filled buffer, so the text ends in a zero even when
  // the stored value has none: 510 of 512 bytes are offered. A longer value fails the query and
  // the fallback host is used.
  DWORD size = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, L"RuntimeHost", nullptr, &type, reinterpret_cast<BYTE*>(value),
                                      &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  std::string host;
  // The buffer counts only when the query succeeded with a plain string; characters outside ASCII
  // become "?".
  for (const WCHAR* c = value; found && *c; ++c)
    host.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return host.empty() ? kFallbackHost : host;
}

Client::Client() : Client(DefaultHost(), kDefaultPort) {}

Client::Client(const std::string& host, int port)
{
  Init(host, port);
}

Client::~Client()
{
  curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

void Client::Init(const std::string& host, int port)
{
  curl_global_init(0);
  SetTarget(host, port);
  if (m_handle)
    curl_easy_cleanup(static_cast<CURL*>(m_handle));
  m_handle = curl_easy_init();
}

void Client::SetTarget(const std::string& host, int port)
{
  // Another thread's request reads the base URL under the same lock.
  std::lock_guard<std::mutex> hold(m_lock);
  m_host = host;
  m_port = port;
  // The base ends in "/", so request paths are given without a leading one.
  m_baseUrl = (boost::format("http://%1%:%2%/") % host % port).str();
}

Response Client::Get(const std::string& path)
{
  return Request("GET", path, std::string());
}

Response Client::Put(const std::string& path, const std::string& body)
{
  return Request("PUT", path, body);
}

Response Client::Post(const std::string& path, const std::string& body)
{
  return Request("POST", path, body);
}

Response Client::Delete(const std::string& path)
{
  return Request("DELETE", path, std::string());
}

void Client::Cancel()
{
  // Taking the lock here would wait for the very transfer to be cancelled, since Request holds it
  // throughout; the atomic flag needs none.
  m_cancel = true;
}

Response Client::Request(const char* verb, const std::string& path, const std::string& body)
{
  Response response;
  m_cancel = false;
  // Counted before the lock is taken, so that waiting requests are included.
  ++m_pending;
  std::lock_guard<std::mutex> hold(m_lock);
  // Lowers the count on every way out. Declared after the lock guard, it is destroyed first, while
  // the lock is still held.
  struct Done {
    std::atomic<int>& pending;
    ~Done() { --pending; }
  } done{m_pending};
  // The flag was raised while this request waited for its turn; nothing has been sent yet.
  if (m_cancel) {
    response.status = 408;
    response.error = "Request cancelled by user";
    return response;
  }
  CURL* curl = static_cast<CURL*>(m_handle);
  if (!curl) {
    response.status = 400;
    response.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return response;
  }
  const std::string url = m_baseUrl + path;
  // The handle keeps pointers to this local and to the response, so each request sets them anew
  // before its transfer.
  Upload upload{&body};
  curl_slist* lines = curl_slist_append(nullptr, "Content-Type: application/json");
  // The empty value removes the Expect header that libcurl may add to uploads, and with it the
  // wait for the server's interim reply.
  lines = curl_slist_append(lines, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb);
  // Upload mode sends a body for every verb, an empty one for GET and DELETE; the custom request
  // above replaces just the verb in the request line.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  // A longer announced body is refused before any of it is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Client::kMaxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
  // Without this libcurl would not call the progress function and a running transfer could not be
  // cancelled.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_cancel);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
  const CURLcode code = curl_easy_perform(curl);
  // The write error arises when WriteBody refuses a piece, the other code when the announced
  // length is already too large.
  if (code == CURLE_FILESIZE_EXCEEDED || code == CURLE_WRITE_ERROR) {
    // Nothing of an over-long reply is kept.
    response.status = 400;
    response.body.clear();
    response.error = "Reply body longer than " + std::to_string(Client::kMaxBodyBytes) + " bytes";
  } else if (code != CURLE_OK) {
    // Time-outs and cancelled transfers end here too. Body bytes received before the failure stay
    // in the response.
    response.status = 400;
    response.error = curl_easy_strerror(code);
  } else {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (!IsSuccess(response.status))
      response.error = response.body;
  }
  // The handle keeps the options between requests: the list and the body it points to go now.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(lines);
  return response;
}

} // namespace rest
