// The framework's internet client classes on libcurl: a session, an HTTP connection to one
// server and one request on it, for the programs that talk to devices over plain HTTP.
//
// CInternetSession holds the limits every request of the session keeps and a cache of open
// connections: a request to a server the session already talks to goes over the connection
// that the last one left open (HTTP/1.1 keep-alive), also from another CHttpConnection object.
// CHttpConnection names a server, a port and a login and keeps one transfer handle: its
// requests follow one another over the same connection, and once the server has asked for the
// login, the next requests answer its challenge without being asked again. The login is sent
// only after the server's challenge (401), by the strongest scheme it offers: Digest before
// Basic. A session, its connections and their files are used by one thread at a time.
//
// Limits: a connection attempt gives up after the connect time-out; a whole request (sending,
// the server's answer, reading the body) after the request time-out; a body longer than the
// byte cap fails the request (its announced length refuses it before any of it is read). Every
// failure is a false result (SendRequest) or a null object; nothing here throws.
//
// Cancel, the one call another thread may make, ends the session's request under way at once
// and fails every later one: a thread that owns the session stops without waiting out a
// request.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using INTERNET_PORT = std::uint16_t;

// Request flags of OpenRequest (only the meaning kept here: both are the default behaviour).
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80

namespace platform::net {

struct InternetLimits {
  int connectTimeoutMs = 20000;
  int requestTimeoutMs = 60000;
  std::size_t maxBodyBytes = std::size_t{1} << 20;
};

} // namespace platform::net

class CHttpConnection;
class CHttpFile;

class CInternetSession {
public:
  // The agent text is sent as the user agent of every request (none when empty); context and
  // flags are kept for the framework's callers and change nothing.
  explicit CInternetSession(const CString& agent = CString(), DWORD_PTR context = 1, DWORD flags = 0);
  ~CInternetSession();
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  void SetLimits(const platform::net::InternetLimits& limits) { m_limits = limits; }
  const platform::net::InternetLimits& Limits() const { return m_limits; }
  const std::string& Agent() const { return m_agent; }

  // A connection to the server (a name or a dotted address) on the port (0: 80) with the
  // login; null when the session is closed or no transfer handle can be made. No traffic
  // happens here: the first request connects. The caller deletes it (after its files).
  CHttpConnection* GetHttpConnection(const CString& server, INTERNET_PORT port = 0,
                                     const CString& user = CString(), const CString& password = CString());

  // Drops the cached connections; the session's connections are deleted before.
  void Close();

  // From any thread: the request under way fails now, and so does every later one.
  void Cancel();
  bool Cancelled() const { return m_cancelled.load(); }

  // The cache of open connections that the session's requests share (libcurl's share handle).
  void* ConnectionCache() const { return m_share; }

private:
  friend class CHttpFile;
  // The transfer under way (a libcurl multi handle) that Cancel wakes; null between requests.
  void SetActive(void* multi);

  std::string m_agent;
  platform::net::InternetLimits m_limits;
  void* m_share = nullptr;
  bool m_closed = false;
  std::atomic<bool> m_cancelled{false};
  std::mutex m_activeLock;
  void* m_active = nullptr;
};

class CHttpConnection {
public:
  ~CHttpConnection();
  CHttpConnection(const CHttpConnection&) = delete;
  CHttpConnection& operator=(const CHttpConnection&) = delete;

  // A request for the object (path and query, with or without the leading "/", already
  // encoded) with the verb "GET" (the only one here: anything else gives null); referrer,
  // accept types, version, flags and context are the framework's and change nothing. Nothing
  // is sent before SendRequest. The caller deletes it before the connection.
  CHttpFile* OpenRequest(const CString& verb, const CString& object, const wchar_t* referrer = nullptr,
                         DWORD_PTR context = 1, const wchar_t** acceptTypes = nullptr,
                         const wchar_t* version = nullptr, DWORD flags = INTERNET_FLAG_EXISTING_CONNECT);

  const std::string& Server() const { return m_server; }
  INTERNET_PORT Port() const { return m_port; }

  void Close() {}

private:
  friend class CInternetSession;
  friend class CHttpFile;
  CHttpConnection(CInternetSession& session, std::string server, INTERNET_PORT port, std::string user,
                  std::string password);

  CInternetSession& m_session;
  std::string m_server;
  INTERNET_PORT m_port;
  std::string m_user;
  std::string m_password;
  void* m_easy = nullptr;
};

class CHttpFile {
public:
  ~CHttpFile() = default;
  CHttpFile(const CHttpFile&) = delete;
  CHttpFile& operator=(const CHttpFile&) = delete;

  // Sends the request with the extra header lines ("Name: value") and waits for the whole
  // answer within the limits. True when an answer came, whatever its status; false when the
  // server could not be reached, did not answer in time, broke off or sent more than the cap.
  bool SendRequest(const std::vector<std::string>& headers = {});
  // The answer's status code; false before a successful SendRequest.
  bool QueryInfoStatusCode(DWORD& status) const;
  // Copies up to `count` bytes of the body that follow those read before; 0 at its end.
  UINT Read(void* buffer, UINT count);

  const std::string& Object() const { return m_object; }
  void Close() {}

private:
  friend class CHttpConnection;
  CHttpFile(CHttpConnection& connection, std::string object)
      : m_connection(connection), m_object(std::move(object))
  {
  }

  CHttpConnection& m_connection;
  std::string m_object;
  bool m_answered = false;
  DWORD m_status = 0;
  std::string m_body;
  std::size_t m_read = 0;
};
