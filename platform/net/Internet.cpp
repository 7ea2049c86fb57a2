#include "platform/net/Internet.h"

#include "platform/base/CodePage.h"
#include "platform/net/CurlSupport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Narrow(const CString& text)
{
  return platform::ToUtf8(text);
}

} // namespace

// ----- CInternetSession ---------------------------------------------------------------------------

CInternetSession::CInternetSession(const CString& agent, DWORD_PTR, DWORD) : m_agent(Narrow(agent))
{
  platform::net::curl::Initialise();
  CURLSH* share = curl_share_init();
  if (share)
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  m_share = share;
}

CInternetSession::~CInternetSession()
{
  Close();
}

void CInternetSession::Close()
{
  m_closed = true;
  if (m_share) {
    // Handles made before still hold the share: they are told to let go of it when they go
    // (CHttpConnection's destructor), and the cache itself goes once nothing uses it.
    if (curl_share_cleanup(static_cast<CURLSH*>(m_share)) == CURLSHE_OK)
      m_share = nullptr;
  }
}

void CInternetSession::Cancel()
{
  m_cancelled = true;
  std::lock_guard<std::mutex> hold(m_activeLock);
  if (m_active)
    curl_multi_wakeup(static_cast<CURLM*>(m_active));
}

void CInternetSession::SetActive(void* multi)
{
  std::lock_guard<std::mutex> hold(m_activeLock);
  m_active = multi;
}

CHttpConnection* CInternetSession::GetHttpConnection(const CString& server, INTERNET_PORT port,
                                                     const CString& user, const CString& password)
{
  if (m_closed)
    return nullptr;
  auto* connection = new CHttpConnection(*this, Narrow(server), port == 0 ? INTERNET_DEFAULT_HTTP_PORT : port,
                                         Narrow(user), Narrow(password));
  if (!connection->m_easy) {
    delete connection;
    return nullptr;
  }
  return connection;
}

// ----- CHttpConnection ----------------------------------------------------------------------------

CHttpConnection::CHttpConnection(CInternetSession& session, std::string server, INTERNET_PORT port,
                                 std::string user, std::string password)
    : m_session(session), m_server(std::move(server)), m_port(port), m_user(std::move(user)),
      m_password(std::move(password))
{
  CURL* easy = curl_easy_init();
  if (!easy)
    return;
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  if (session.ConnectionCache())
    curl_easy_setopt(easy, CURLOPT_SHARE, session.ConnectionCache());
  if (!session.Agent().empty())
    curl_easy_setopt(easy, CURLOPT_USERAGENT, session.Agent().c_str());
  if (!m_user.empty() || !m_password.empty()) {
    // The login goes out only in answer to the server's challenge; of the schemes it offers,
    // libcurl picks the stronger one (Digest before Basic).
    curl_easy_setopt(easy, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST | CURLAUTH_BASIC));
  }
  m_easy = easy;
}

CHttpConnection::~CHttpConnection()
{
  if (m_easy)
    curl_easy_cleanup(static_cast<CURL*>(m_easy));
}

CHttpFile* CHttpConnection::OpenRequest(const CString& verb, const CString& object, const wchar_t*, DWORD_PTR,
                                        const wchar_t**, const wchar_t*, DWORD)
{
  if (verb.CompareNoCase(L"GET") != 0)
    return nullptr;
  std::string path = Narrow(object);
  if (path.empty() || path[0] != '/')
    path = std::string(1, '/') + path;
  // What a request line cannot hold (a blank, a line break, a control character) is the
  // caller's fault: such a request is not sent.
  if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    return nullptr;
  return new CHttpFile(*this, std::move(path));
}

// ----- CHttpFile ----------------------------------------------------------------------------------

bool CHttpFile::SendRequest(const std::vector<std::string>& headers)
{
  m_answered = false;
  m_status = 0;
  m_body.clear();
  m_read = 0;
  CURL* e = static_cast<CURL*>(m_connection.m_easy);
  const platform::net::InternetLimits& limits = m_connection.m_session.Limits();
  const std::string url =
      platform::net::curl::Url("http", m_connection.m_server, m_connection.m_port, m_object);
  curl_slist* list = nullptr;
  for (const std::string& h : headers)
    list = curl_slist_append(list, h.c_str());
  platform::net::curl::CappedBody received{&m_body, limits.maxBodyBytes};
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, platform::net::curl::AppendCapped);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, limits.connectTimeoutMs)));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, limits.requestTimeoutMs)));
  platform::net::curl::LimitAnnouncedBody(e, limits.maxBodyBytes);
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  CInternetSession& session = m_connection.m_session;
  if (CURLM* multi = session.Cancelled() ? nullptr : curl_multi_init()) {
    curl_multi_add_handle(multi, e);
    session.SetActive(multi);
    // A Cancel from now on wakes the wait below; one that came just before is seen by the look
    // at the flag before the first wait.
    int running = 1;
    while (running && !session.Cancelled()) {
      if (curl_multi_perform(multi, &running) != CURLM_OK || !running)
        break;
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    session.SetActive(nullptr);
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &pending))
      if (message->msg == CURLMSG_DONE)
        result = message->data.result;
    curl_multi_remove_handle(multi, e);
    curl_multi_cleanup(multi);
    if (session.Cancelled())
      result = CURLE_ABORTED_BY_CALLBACK;
  }
  // The handle outlives this request: nothing of it may point at this call's locals.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
  curl_slist_free_all(list);
  if (result != CURLE_OK) {
    m_body.clear();
    return false;
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  m_status = static_cast<DWORD>(status);
  m_answered = true;
  return true;
}

bool CHttpFile::QueryInfoStatusCode(DWORD& status) const
{
  if (!m_answered)
    return false;
  status = m_status;
  return true;
}

UINT CHttpFile::Read(void* buffer, UINT count)
{
  const std::size_t n = std::min<std::size_t>(count, m_body.size() - m_read);
  if (n)
    std::memcpy(buffer, m_body.data() + m_read, n);
  m_read += n;
  return static_cast<UINT>(n);
}
