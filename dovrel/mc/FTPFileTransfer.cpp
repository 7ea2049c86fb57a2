/*
 * Sends files to an FTP server through a small state machine on one worker thread. Upload checks
 * the name and queues a request under m_lock; the worker opens a session, connects it, then makes
 * passes that first report the upload stored by an earlier pass and then send the request at the
 * front. Status codes from the session reach Signal as two event flags, which pace the passes. A
 * changed address only raises m_reconnect, and the worker then builds a new session. Shutdown
 * needs its order: flag, abort, wake, join, and only then dropping the session.
 */
#include "dovrel/mc/FTPFileTransfer.h"

#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "platform/net/FtpClient.h"
#include "runtime_client/RestClient.h"

#include "platform/net/Winsock.h"

#include <chrono>
#include <map>

namespace mc {

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\FileTransfer";
// The user name and password the control box's FTP server is delivered with; an installation
// whose boxes use others sets them in the settings.
constexpr const wchar_t* kDefaultUser = L"ftpclient";
constexpr const wchar_t* kDefaultPassword = L"qerdamvx482";
constexpr int kDefaultPort = 21;
constexpr std::size_t kMaxFileName = 127;
constexpr std::size_t kMaxExtension = 31;

std::wstring ReadText(HKEY key, const wchar_t* name, const wchar_t* fallback)
{
  WCHAR value[256] = {};
  // One character is held back because registry strings need not be stored with a terminator; the
  // zeroed last element then ends the text. A longer value gives the fallback.
  DWORD size = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return fallback;
  return value;
}

int ReadNumber(HKEY key, const wchar_t* name, int fallback)
{
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || value == 0 || value > 65535)
    return fallback;
  return static_cast<int>(value);
}

std::string Narrow(const std::wstring& text)
{
  return platform::PathToUtf8(text);
}

// The file name and extension of a local path (drive and folders dropped), within the lengths
// the box's names allow; empty when it has none or they are too long.
std::wstring RemoteNameOf(const std::wstring& local)
{
  std::size_t start = 0;
  // For C:\jobs\site.dxf start becomes 2 after the colon, then 3 and 8 after the separators,
  // leaving site.dxf. A path ending in a separator leaves an empty name.
  for (std::size_t i = 0; i < local.size(); ++i)
    if (platform::IsPathSeparator(local[i]) || (i == 1 && local[i] == L':'))
      start = i + 1;
  const std::wstring name = local.substr(start);
  const std::size_t dot = name.rfind(L'.');
  // The extension is measured with its dot, so the limit of 31 leaves 30 characters after it.
  // Without a dot the whole name is the stem.
  const std::size_t stem = dot == std::wstring::npos ? name.size() : dot;
  if (name.empty() || stem > kMaxFileName || name.size() - stem > kMaxExtension)
    return std::wstring();
  return name;
}

// A name the box may store: inside the login folder, no control characters.
bool AcceptableRemoteName(const std::wstring& remote)
{
  if (remote.empty() || remote == L"." || remote == L".." || !platform::StaysInsideFolder(remote))
    return false;
  // CR and LF are among these characters; they end an FTP command, so a name holding them would
  // split the command that carries it.
  for (const wchar_t c : remote)
    if (c < 0x20 || c == 0x7F)
      return false;
  return true;
}

} // namespace

FTPFileTransfer::Login FTPFileTransfer::DefaultLogin()
{
  Login login;
  const std::string host = rest::DefaultHost();
  login.server.assign(host.begin(), host.end());
  HKEY key = nullptr;
  // A key that cannot be opened stays null, which makes both readers return their defaults.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    key = nullptr;
  login.port = ReadNumber(key, L"Port", kDefaultPort);
  login.user = ReadText(key, L"User", kDefaultUser);
  login.password = ReadText(key, L"Password", kDefaultPassword);
  if (key)
    RegCloseKey(key);
  return login;
}

FTPFileTransfer::FTPFileTransfer() : FTPFileTransfer(DefaultLogin(), Timing()) {}

FTPFileTransfer::FTPFileTransfer(const std::wstring& server, const std::wstring& user, const std::wstring& password)
    : FTPFileTransfer(Login{server, DefaultLogin().port, user, password}, Timing())
{
}

FTPFileTransfer::FTPFileTransfer(const Login& login, const Timing& timing)
    : m_timing(timing), m_port(login.port), m_user(Narrow(login.user)), m_password(Narrow(login.password)),
      m_server(login.server)
{
  // Started in the body, once every member is constructed: m_worker is declared ahead of the locks
  // and the queue its thread uses.
  StartWorker();
}

FTPFileTransfer::~FTPFileTransfer()
{
  // Set before the session lock is taken. OpenSession stores its session and then tests this flag
  // under that lock, so a session being made just now is aborted by one side or the other.
  m_stop = true;
  {
    std::lock_guard<std::mutex> hold(m_sessionLock);
    if (m_session)
      m_session->Abort();
  }
  {
    // Notifying under the event lock reaches even a worker that has just tested m_stop and is
    // about to sleep.
    std::lock_guard<std::mutex> hold(m_eventLock);
    m_eventChanged.notify_all();
  }
  if (m_worker.joinable())
    m_worker.join();
  // Dropped explicitly after the join: the session's status function calls Signal, and
  // m_eventLock, declared after m_session, would otherwise be destroyed first.
  CloseSession();
  std::lock_guard<std::mutex> hold(m_lock);
  m_queue.clear();
}

void FTPFileTransfer::StartWorker()
{
  if (!m_worker.joinable())
    m_worker = std::thread([this] { Worker(); });
}

void FTPFileTransfer::SetServerAddress(std::uint32_t address)
{
  in_addr in{};
  in.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  if (!inet_ntop(AF_INET, &in, text, sizeof text))
    return;
  const std::string dotted(text);
  std::lock_guard<std::mutex> hold(m_lock);
  const std::wstring wide(dotted.begin(), dotted.end());
  // Setting the same address again leaves a working connection alone. The worker looks at the flag
  // between transfers, so one in flight ends on the old session.
  if (wide != m_server) {
    m_server = wide;
    m_reconnect = true;
  }
}

std::wstring FTPFileTransfer::ServerAddress() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_server;
}

// True means queued, not stored; the outcome comes through the completion. The context is kept as
// a bare pointer and must stay valid until then.
bool FTPFileTransfer::Upload(const wchar_t* local, const wchar_t* remote, int reserved,
                             FileTransferCompletion completion, void* context)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_stop)
    StartWorker();
  if (!local || !*local)
    return false;
  const std::wstring name = remote && *remote ? std::wstring(remote) : RemoteNameOf(local);
  if (!AcceptableRemoteName(name))
    return false;
  Request request;
  request.local = local;
  request.remote = name;
  request.completion = completion;
  request.context = context;
  request.reserved = reserved;
  request.id = m_nextId++;
  m_queue.push_back(std::move(request));
  return true;
}

bool FTPFileTransfer::Download(const wchar_t*, const wchar_t*)
{
  return false;
}

bool FTPFileTransfer::Cancel(bool keepQueued)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // m_current must name the front request or be 0, so it is cleared with the queue. A running
  // transfer is not interrupted, but its completion is not called afterwards.
  if (!keepQueued) {
    m_queue.clear();
    m_current = 0;
  }
  return true;
}

std::size_t FTPFileTransfer::QueuedCount() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_queue.size();
}

std::wstring FTPFileTransfer::StatusName(int code)
{
  static const std::map<int, const wchar_t*> names = {
      {10, L"INTERNET_STATUS_RESOLVING_NAME"},
      {11, L"INTERNET_STATUS_NAME_RESOLVED"},
      {20, L"INTERNET_STATUS_CONNECTING_TO_SERVER"},
      {21, L"INTERNET_STATUS_CONNECTED_TO_SERVER"},
      {30, L"INTERNET_STATUS_SENDING_REQUEST"},
      {31, L"INTERNET_STATUS_REQUEST_SENT"},
      {40, L"INTERNET_STATUS_RECEIVING_RESPONSE"},
      {41, L"INTERNET_STATUS_RESPONSE_RECEIVED"},
      {42, L"INTERNET_STATUS_CTL_RESPONSE_RECEIVED"},
      {43, L"INTERNET_STATUS_PREFETCH"},
      {50, L"INTERNET_STATUS_CLOSING_CONNECTION"},
      {51, L"INTERNET_STATUS_CONNECTION_CLOSED"},
      {60, L"INTERNET_STATUS_HANDLE_CREATED"},
      {70, L"INTERNET_STATUS_HANDLE_CLOSING"},
      {80, L"INTERNET_STATUS_DETECTING_PROXY"},
      {100, L"INTERNET_STATUS_REQUEST_COMPLETE"},
      {120, L"INTERNET_STATUS_INTERMEDIATE_RESPONSE"},
      {140, L"INTERNET_STATUS_USER_INPUT_REQUIRED"},
      {200, L"INTERNET_STATUS_STATE_CHANGE"},
      {320, L"INTERNET_STATUS_COOKIE_SENT"},
      {321, L"INTERNET_STATUS_COOKIE_RECEIVED"},
      {324, L"INTERNET_STATUS_PRIVACY_IMPACTED"},
      {325, L"INTERNET_STATUS_P3P_HEADER"},
      {326, L"INTERNET_STATUS_P3P_POLICYREF"},
      {327, L"INTERNET_STATUS_COOKIE_HISTORY"},
  };
  const auto found = names.find(code);
  return found == names.end() ? std::wstring() : std::wstring(found->second);
}

void FTPFileTransfer::Signal(int status)
{
  if (status != platform::net::kFtpStatusReceivingResponse && status != platform::net::kFtpStatusResponseReceived)
    return;
  std::lock_guard<std::mutex> hold(m_eventLock);
  (status == platform::net::kFtpStatusReceivingResponse ? m_responseStarted : m_responseDone) = true;
  m_eventChanged.notify_all();
}

bool FTPFileTransfer::WaitForResponse(int ms)
{
  std::unique_lock<std::mutex> hold(m_eventLock);
  m_eventChanged.wait_for(hold, std::chrono::milliseconds(ms),
                          [this] { return m_stop.load() || m_responseStarted || m_responseDone; });
  // Auto-reset: the first signalled event is taken, the other stays for the next wait.
  bool& taken = m_responseStarted ? m_responseStarted : m_responseDone;
  const bool signalled = taken;
  taken = false;
  return signalled;
}

void FTPFileTransfer::Pause(int ms)
{
  std::unique_lock<std::mutex> hold(m_eventLock);
  // Response signals notify the same condition, but the predicate tests only the stop, so they do
  // not shorten the pause.
  m_eventChanged.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void FTPFileTransfer::OpenSession()
{
  platform::net::FtpLogin login;
  login.host = Narrow(ServerAddress());
  login.port = m_port;
  login.user = m_user;
  login.password = m_password;
  login.connectTimeoutMs = m_timing.connectTimeoutMs;
  auto session = std::make_unique<platform::net::FtpSession>(std::move(login));
  session->SetStatusFunction([this](int status) { Signal(status); });
  std::lock_guard<std::mutex> hold(m_sessionLock);
  m_session = std::move(session);
  if (m_stop)
    m_session->Abort();
}

void FTPFileTransfer::CloseSession()
{
  std::unique_ptr<platform::net::FtpSession> closing;
  {
    std::lock_guard<std::mutex> hold(m_sessionLock);
    closing = std::move(m_session);
  }
}

// States: 0 start, 1 build a session, 2 connect, 3 connected. m_session is used without its lock
// here, since only this thread replaces it until the join.
void FTPFileTransfer::Worker()
{
  while (!m_stop) {
    switch (m_state.load()) {
    case 0:
      m_state = 1;
      break;
    case 1:
      OpenSession();
      m_state = 2;
      break;
    case 2: {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_reconnect) {
          m_reconnect = false;
          m_state = 1;
          break;
        }
      }
      if (m_session->Connect())
        m_state = 3;
      else
        Pause(m_timing.retryMs);
      break;
    }
    case 3:
      Pass();
      break;
    default:
      m_state = 0;
    }
  }
}

void FTPFileTransfer::Pass()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The flag stays set: state 2 clears it and moves on to build the new session.
    if (m_reconnect) {
      m_state = 2;
      return;
    }
  }
  if (!m_session->IsConnected()) {
    m_state = 2;
    return;
  }
  // The result serves twice: as the success reported for the upload stored earlier, and as a miss
  // counted towards the keep-alive. Upload does not wake this wait.
  const bool success = WaitForResponse(m_timing.responseWaitMs);
  if (m_stop)
    return;
  ++m_passes;
  // With the defaults three misses give 9000, not above 10000, and the fourth gives 12000, so PWD
  // is sent then.
  if (!success && ++m_idleCount * m_timing.responseWaitMs > m_timing.keepAliveMs) {
    m_idleCount = 0;
    if (!m_session->Command("PWD"))
      m_session->Close();
  }

  Request finished;
  Request next;
  bool haveFinished = false;
  bool haveNext = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_queue.empty())
      return;
    // A pending id belongs to the front request, because Upload adds at the back and Cancel clears
    // both.
    if (m_current != 0) {
      finished = m_queue.front();
      haveFinished = true;
      m_queue.pop_front();
      m_current = 0;
    }
  }
  // Called with no lock held, so the completion may itself call Upload or Cancel, which take
  // m_lock.
  if (haveFinished && finished.completion)
    finished.completion(success, finished.context);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_queue.empty() && m_current == 0) {
      next = m_queue.front();
      haveNext = true;
    }
  }
  if (!haveNext || m_stop)
    return;

  using Result = platform::net::FtpSession::PutResult;
  // Sent from a copy and without m_lock, so callers can queue or cancel during a long transfer.
  const Result result = m_session->PutFile(next.local, Narrow(next.remote));
  if (result == Result::Failed)
    return; // stays at the front; tried again next pass (or after the reconnect)
  bool stillFront = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Cancel, perhaps followed by a new Upload, may have changed the front meanwhile; ids are not
    // reused, so they tell the requests apart. A stored request stays at the front until a later
    // pass reports it.
    stillFront = !m_queue.empty() && m_queue.front().id == next.id;
    if (stillFront && result == Result::Stored)
      m_current = next.id;
    else if (stillFront)
      m_queue.pop_front(); // a file that cannot be read will not become readable by waiting
  }
  if (stillFront && result != Result::Stored && next.completion)
    next.completion(false, next.context);
}

} // namespace mc
