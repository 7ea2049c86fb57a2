#include "platform/net/FtpClient.h"

#include "platform/base/Path.h"
#include "platform/net/CurlSupport.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

// A server that stops answering or stops taking data ends the call after this long.
constexpr long kStallSeconds = 60;

// The longest the session waits between two looks at its exchange. libcurl leaves some steps
// of an FTP exchange without a socket or a timer to wait on (the data connection after the
// passive-mode reply): its own loop then slept a whole second before each such upload went on.
constexpr int kLookAgainMs = 10;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

void FtpReplyReader::Line(const char* data, std::size_t size, const Event& event)
{
  while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
    --size;
  const bool coded = size >= 3 && IsDigit(data[0]) && IsDigit(data[1]) && IsDigit(data[2]) &&
                     (size == 3 || data[3] == ' ' || data[3] == '-');
  if (!m_open) {
    if (!coded)
      return;
    if (event)
      event(kFtpStatusReceivingResponse);
    if (size > 3 && data[3] == '-') {
      m_open = true;
      std::copy(data, data + 3, m_code);
      return;
    }
  } else if (!coded || data[0] != m_code[0] || data[1] != m_code[1] || data[2] != m_code[2] ||
             (size > 3 && data[3] == '-')) {
    return; // the multi-line reply goes on
  }
  m_open = false;
  m_lastCode = (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0');
  if (event)
    event(kFtpStatusResponseReceived);
}

// libcurl's callbacks reach the session's privates through this.
struct FtpSessionAccess {
  static size_t Header(char* data, size_t size, size_t count, void* user)
  {
    auto* session = static_cast<FtpSession*>(user);
    session->m_reader.Line(data, size * count, session->m_status);
    return size * count;
  }
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
  {
    return static_cast<FtpSession*>(user)->m_abort.load() ? 1 : 0;
  }
  // The session's sockets are its own, so an abort can shut them down: libcurl calls its
  // progress function only about once a second while a peer is silent.
  static curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address)
  {
    auto* session = static_cast<FtpSession*>(user);
    std::lock_guard<std::mutex> hold(session->m_socketLock);
    if (session->m_abort)
      return CURL_SOCKET_BAD;
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
      return CURL_SOCKET_BAD;
    session->m_sockets.push_back(fd);
    return fd;
  }
  static int CloseSocket(void* user, curl_socket_t fd)
  {
    auto* session = static_cast<FtpSession*>(user);
    std::lock_guard<std::mutex> hold(session->m_socketLock);
    std::erase(session->m_sockets, fd);
    return ::close(fd);
  }
};

namespace {

size_t ReadLocalFile(char* buffer, size_t size, size_t count, void* user)
{
  return std::fread(buffer, 1, size * count, static_cast<FILE*>(user));
}

} // namespace

FtpSession::FtpSession(FtpLogin login) : m_login(std::move(login))
{
  curl::Initialise();
  m_handle = curl_easy_init();
  m_multi = curl_multi_init();
}

FtpSession::~FtpSession()
{
  // The control connection belongs to the multi handle's cache: closed with it ("QUIT").
  curl_multi_cleanup(static_cast<CURLM*>(m_multi));
  curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

std::string FtpSession::BaseUrl() const
{
  return curl::Url("ftp", m_login.host, static_cast<unsigned>(m_login.port), "/");
}

bool FtpSession::Perform(const std::string& url)
{
  auto* curl = static_cast<CURL*>(m_handle);
  auto* multi = static_cast<CURLM*>(m_multi);
  if (!curl || !multi || m_abort)
    return false;
  // The options of the call before are set again below or belong to that call; a reset keeps
  // the open control connection.
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, m_login.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, m_login.password.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_login.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
  curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, kStallSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &FtpSessionAccess::Header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpSessionAccess::Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &FtpSessionAccess::OpenSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &FtpSessionAccess::CloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
  m_reader = FtpReplyReader();
  CURLcode code = CURLE_FAILED_INIT;
  if (curl_multi_add_handle(multi, curl) == CURLM_OK) {
    // An abort ends the exchange at its next look, whatever the server has said meanwhile (a
    // server may take the shut-down data connection for the end of the file).
    bool aborted = false;
    for (int running = 1; running;) {
      if (m_abort) {
        aborted = true;
        break;
      }
      if (curl_multi_perform(multi, &running) != CURLM_OK || !running)
        break;
      long next = -1;
      curl_multi_timeout(multi, &next);
      const int wait = next < 0 || next > kLookAgainMs ? kLookAgainMs : static_cast<int>(next);
      if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK)
        break;
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &pending))
      if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
        code = message->data.result;
    curl_multi_remove_handle(multi, curl);
    if (aborted || m_abort)
      code = CURLE_ABORTED_BY_CALLBACK;
  }
  curl_easy_reset(curl);
  return code == CURLE_OK;
}

bool FtpSession::Connect()
{
  auto* curl = static_cast<CURL*>(m_handle);
  if (!curl)
    return false;
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  m_connected = Perform(BaseUrl());
  return m_connected;
}

FtpSession::PutResult FtpSession::PutFile(const std::wstring& local, const std::string& remote)
{
  auto* curl = static_cast<CURL*>(m_handle);
  if (!curl || remote.empty())
    return PutResult::BadName;
  for (const char c : remote)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return PutResult::BadName;
  const std::string path = platform::MapPath(local);
  std::unique_ptr<FILE, FileCloser> file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
    return PutResult::LocalFileUnreadable;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
    return PutResult::LocalFileUnreadable;
  char* escaped = curl_easy_escape(curl, remote.c_str(), static_cast<int>(remote.size()));
  if (!escaped)
    return PutResult::BadName;
  const std::string url = BaseUrl() + escaped;
  curl_free(escaped);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadLocalFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  const bool stored = Perform(url);
  m_connected = stored || m_reader.LastCode() != 0;
  return stored ? PutResult::Stored : PutResult::Failed;
}

bool FtpSession::Command(const std::string& command)
{
  auto* curl = static_cast<CURL*>(m_handle);
  if (!curl)
    return false;
  std::unique_ptr<curl_slist, ListDeleter> quote(curl_slist_append(nullptr, command.c_str()));
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_QUOTE, quote.get());
  const bool sent = Perform(BaseUrl());
  if (!sent)
    m_connected = false;
  return sent;
}

void FtpSession::Abort()
{
  std::lock_guard<std::mutex> hold(m_socketLock);
  m_abort = true;
  for (const int fd : m_sockets)
    ::shutdown(fd, SHUT_RDWR);
  // Ends the session's wait between two looks at once; the next look sees the abort.
  if (m_multi)
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void FtpSession::Close()
{
  // Fresh handles have no connection: the old multi handle's control connection is closed with
  // it (libcurl sends "QUIT"). Swapped under the socket lock, which an abort on another thread
  // takes to wake the session; cleaned up outside it, since closing a socket takes it too.
  void* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_socketLock);
    old = m_multi;
    m_multi = curl_multi_init();
  }
  curl_multi_cleanup(static_cast<CURLM*>(old));
  curl_easy_cleanup(static_cast<CURL*>(m_handle));
  m_handle = curl_easy_init();
  m_connected = false;
}

} // namespace platform::net
