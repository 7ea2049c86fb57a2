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
}

FtpSession::~FtpSession()
{
  curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

std::string FtpSession::BaseUrl() const
{
  return curl::Url("ftp", m_login.host, static_cast<unsigned>(m_login.port), "/");
}

bool FtpSession::Perform(const std::string& url)
{
  auto* curl = static_cast<CURL*>(m_handle);
  if (!curl || m_abort)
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
  const CURLcode code = curl_easy_perform(curl);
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
}

void FtpSession::Close()
{
  // A fresh handle has no connection: the old one's control connection is closed with it
  // (libcurl sends "QUIT").
  curl_easy_cleanup(static_cast<CURL*>(m_handle));
  m_handle = curl_easy_init();
  m_connected = false;
}

} // namespace platform::net
