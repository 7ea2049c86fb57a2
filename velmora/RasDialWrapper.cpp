#include "velmora/RasDialWrapper.h"

#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>
#include <cwchar>

namespace {

// The handle lock: guards the connection handle the wrapper was last given.
qelv_util::CriticalSectionWrapper& HandleLock()
{
  static qelv_util::CriticalSectionWrapper lock;
  return lock;
}

void CopyInto(WCHAR* target, std::size_t capacity, const CString& text)
{
  std::wcsncpy(target, text, capacity - 1);
  target[capacity - 1] = 0;
}

} // namespace

// ----- MonitorRasConnectionThread -------------------------------------------------------------

MonitorRasConnectionThread::MonitorRasConnectionThread(IRasConnectionClient* client, const RASDIALPARAMSW* params,
                                                       HWND notifyWindow, DWORD pollMs, DWORD hangUpPauseMs)
    : WaitKillStopThread(pollMs), m_client(client), m_notifyWindow(notifyWindow), m_hangUpPauseMs(hangUpPauseMs)
{
  if (params) {
    m_params = *params;
    m_entryName = m_params.szEntryName;
  } else {
    m_params.dwSize = sizeof m_params;
    m_state = disconnected;
  }
}

MonitorRasConnectionThread::MonitorState MonitorRasConnectionThread::State() const
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  return m_state;
}

void MonitorRasConnectionThread::SetState(MonitorState state)
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  m_state = state;
}

bool MonitorRasConnectionThread::Enter(MonitorState to)
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  // Once its end has begun, a connection is never reported up again.
  if (m_state == to || m_state == disconnecting || m_state == disconnected)
    return false;
  m_state = to;
  return true;
}

bool MonitorRasConnectionThread::ThreadEnded()
{
  return !m_handle || Wait(0);
}

void MonitorRasConnectionThread::RequestStop()
{
  if (m_stopRequest)
    ::SetEvent(m_stopRequest->Handle());
}

// Each report is made under the state lock together with its state change, so that the client
// gets the reports of the two threads that change the state (the monitor's and the one that
// hangs up) in the order of the changes.

void MonitorRasConnectionThread::RaiseConnecting()
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  if (Enter(connecting))
    m_client->NotifyConnecting(RasStateRecord(WM_RASDIALEVENT, RASCS_ConnectDevice),
                               RasStateLog::Copy(m_logConnection));
}

void MonitorRasConnectionThread::RaiseConnected()
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  if (Enter(connected))
    m_client->NotifyConnected(RasStateRecord(WM_RASDIALEVENT, RASCS_Connected), RasStateLog::Copy(m_logConnection));
}

void MonitorRasConnectionThread::RaiseDisconnecting()
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  if (Enter(disconnecting))
    m_client->NotifyDisconnecting(RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected),
                                  RasStateLog::Copy(m_logConnection));
}

void MonitorRasConnectionThread::RaiseDisconnected(const RASCONNSTATUSW* status, DWORD error)
{
  const RasStateRecord record(WM_RASDIALEVENT, RASCS_Disconnected, error);
  if (status && status->rasconnstate != 0 && status->rasconnstate != RASCS_Disconnected)
    RasStateLog::Append(m_logConnection, RasStateRecord(WM_RASDIALEVENT, status->rasconnstate, status->dwError));
  {
    qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
    // The end of a connection is reported once, whichever thread sees it first.
    if (m_state != disconnected) {
      const bool wasDisconnecting = m_state == disconnecting;
      m_state = disconnected;
      const RasStateRecords log = RasStateLog::Copy(m_logConnection);
      if (wasDisconnecting)
        m_client->NotifyDisconnected(record, log);
      else
        m_client->NotifyException(record, log);
      RasStateLog::Erase(m_logConnection);
    }
  }
  RequestStop();
}

void MonitorRasConnectionThread::DialCallback(HRASCONN connection, UINT message, RASCONNSTATE state, DWORD error,
                                              DWORD extendedError)
{
  RasStateLog::Append(connection, RasStateRecord(message, state, error, extendedError));
}

bool MonitorRasConnectionThread::OnThreadStart()
{
  if (m_entryName.IsEmpty() || m_hangUpRequested)
    return false;
  if (m_connection)
    ::ResetEvent(m_stopRequest->Handle());
  HRASCONN adopted = nullptr;
  DWORD bytes = 0, count = 0;
  ::RasEnumConnectionsW(nullptr, &bytes, &count);
  if (count > 0) {
    std::vector<RASCONNW> connections(count);
    connections[0].dwSize = sizeof(RASCONNW);
    if (::RasEnumConnectionsW(connections.data(), &bytes, &count) == 0)
      for (DWORD i = 0; i < count && i < connections.size(); ++i)
        if (m_entryName == connections[i].szEntryName)
          adopted = connections[i].hrasconn;
  }
  if (adopted) {
    m_logConnection = adopted;
    m_dialled = false;
    RaiseConnected();
  } else {
    HRASCONN dialled = nullptr;
    const DWORD error =
        m_notifyWindow
            ? ::RasDialW(nullptr, nullptr, &m_params, 0xFFFFFFFFu, m_notifyWindow, &dialled)
            : ::RasDialW(nullptr, nullptr, &m_params, 1, reinterpret_cast<void*>(&DialCallback), &dialled);
    if (error != 0) {
      RASCONNSTATUSW empty{};
      empty.dwSize = sizeof empty;
      RaiseDisconnected(&empty, error);
      return false;
    }
    m_dialled = true;
    m_logConnection = dialled;
    RaiseConnecting();
  }
  // The handle is published (with the state reported already) in one step with the look at
  // the hang-up request: a hang-up that comes before it leaves the end to this thread, one that
  // comes after finds the handle and ends the connection itself, never both.
  if (!PublishConnection(m_logConnection)) {
    EndAfterEarlyHangUp();
    return false;
  }
  m_client->SetConnectionHandle(m_connection.load());
  return true;
}

bool MonitorRasConnectionThread::PublishConnection(HRASCONN connection)
{
  qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
  m_connection = connection;
  return !m_hangUpRequested;
}

void MonitorRasConnectionThread::EndAfterEarlyHangUp()
{
  // Reported as a hang-up is: disconnecting, then disconnected; an adopted connection stays up.
  RaiseDisconnecting();
  if (m_dialled && ::RasHangUpW(m_connection.load()) == 0)
    m_connection = nullptr;
  RaiseDisconnected(nullptr, 0);
  m_client->SetConnectionHandle(nullptr);
}

bool MonitorRasConnectionThread::AddExtraWaitHandles(HANDLE*, unsigned)
{
  return true;
}

int MonitorRasConnectionThread::OnWaitResult(DWORD)
{
  // Polling starts once a state record of the connection is logged, or as soon as a hang-up is
  // under way: the user-interface thread that logs the records waits for this thread to end
  // after a hang-up, so the end must be seen without a record.
  if (!m_recordsSeen && !m_hangUpRequested && State() != disconnecting) {
    if (!RasStateLog::Copy(m_logConnection).empty())
      m_recordsSeen = true;
    return 0;
  }
  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  const DWORD queried = ::RasGetConnectStatusW(m_connection.load(), &status);
  if (queried != 0) {
    RaiseDisconnected(&status, queried);
    return 0;
  }
  if (status.rasconnstate != m_lastRasState) {
    if (!m_dialled)
      RasStateLog::Append(m_logConnection, RasStateRecord(WM_RASDIALEVENT, status.rasconnstate, status.dwError));
    m_lastRasState = status.rasconnstate;
  }
  if (status.dwError != 0) {
    HangUpConnection(true);
    RaiseDisconnected(&status, status.dwError);
    return 0;
  }
  if (State() != disconnecting) {
    switch (status.rasconnstate) {
    case RASCS_OpenPort:
    case RASCS_PortOpened:
    case RASCS_ConnectDevice:
    case RASCS_Authenticate:
      RaiseConnecting();
      break;
    case RASCS_DeviceConnected:
    case RASCS_AllDevicesConnected:
    case RASCS_Connected:
      RaiseConnected();
      break;
    default:
      break;
    }
  } else if (status.rasconnstate == RASCS_Disconnected) {
    RaiseDisconnected(&status, 0);
  }
  return 0;
}

bool MonitorRasConnectionThread::HangUpConnection(bool silent)
{
  if (m_connection && m_dialled && !silent) {
    const MonitorState state = State();
    if (state == connected || state == connecting)
      RaiseDisconnecting();
  }
  if (!m_connection)
    return false;
  if (::RasHangUpW(m_connection.load()) != 0)
    return false;
  m_connection = nullptr;
  ::Sleep(m_hangUpPauseMs);
  return true;
}

bool MonitorRasConnectionThread::HangUp()
{
  // From here on the thread polls without waiting for a dial event (the user-interface thread
  // that would log it now waits for this thread) and ends a connection its dial start makes.
  bool published = false;
  {
    qelv_util::AutoCriticalSection guard(RasStateLog::Lock());
    m_hangUpRequested = true;
    published = m_connection != nullptr;
  }
  if (!published) {
    // The dial start has not made its connection yet (or there is none): it ends the
    // connection itself as soon as it has one, and the thread stops.
    if (!ThreadEnded())
      RequestStop();
    return true;
  }
  if (m_dialled) {
    HangUpConnection(false);
    m_dialled = false;
  } else {
    RequestStop();
    RaiseDisconnecting();
    RASCONNSTATUSW empty{};
    empty.dwSize = sizeof empty;
    // Reported as a plain end, the adopted connection itself stays up.
    RaiseDisconnected(&empty, 0);
    m_connection = nullptr;
  }
  m_client->SetConnectionHandle(m_connection.load());
  return true;
}

// ----- RasDialWrapper -------------------------------------------------------------------------

RasDialWrapper::RasDialWrapper(DWORD pollMs, DWORD hangUpPauseMs) : m_pollMs(pollMs), m_hangUpPauseMs(hangUpPauseMs)
{
  m_params.dwSize = sizeof m_params;
}

RasDialWrapper::~RasDialWrapper()
{
  HangUp();
}

template <class F> void RasDialWrapper::ForEachListener(F&& call)
{
  qelv_util::AutoCriticalSection guard(m_listenerLock);
  for (IRasConnectionState* listener : m_listeners)
    call(listener);
}

HRASCONN RasDialWrapper::Connection() const
{
  qelv_util::AutoCriticalSection guard(HandleLock());
  return m_connection;
}

void RasDialWrapper::ReleaseMonitor(bool hangUp)
{
  if (!m_monitor)
    return;
  if (hangUp)
    m_monitor->HangUp();
  while (!m_monitor->ThreadEnded())
    ::Sleep(kJoinCheckMs);
  m_monitor.reset();
}

bool RasDialWrapper::Dial(const CString& entryName, const CString& userName, const CString& password,
                          IRasConnectionState* listener, HWND notifyWindow)
{
  m_entryName = entryName;
  if (entryName.IsEmpty()) {
    ReleaseMonitor(true);
    m_monitor = std::make_shared<MonitorRasConnectionThread>(this, nullptr, nullptr, m_pollMs, m_hangUpPauseMs);
    return true;
  }
  m_params = RASDIALPARAMSW{};
  m_params.dwSize = sizeof m_params;
  CopyInto(m_params.szEntryName, RAS_MaxEntryName + 1, entryName);
  BOOL passwordSaved = FALSE;
  const DWORD error = ::RasGetEntryDialParamsW(nullptr, &m_params, &passwordSaved);
  if (error != 0) {
    if (listener)
      listener->OnRasException(RasStateRecords{RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, error)});
    return false;
  }
  if (!userName.IsEmpty() && userName != velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME))
    CopyInto(m_params.szUserName, UNLEN + 1, userName);
  if (!passwordSaved)
    CopyInto(m_params.szPassword, PWLEN + 1, password);
  else if (!password.IsEmpty() && password != velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD))
    CopyInto(m_params.szPassword, PWLEN + 1, password);
  if (listener) {
    qelv_util::AutoCriticalSection guard(m_listenerLock);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
      m_listeners.push_back(listener);
  }
  if (!m_params.szEntryName[0] || !m_params.szUserName[0] || !m_params.szPassword[0])
    return false;
  ReleaseMonitor(true);
  m_monitor = std::make_shared<MonitorRasConnectionThread>(this, &m_params, notifyWindow, m_pollMs,
                                                           m_hangUpPauseMs);
  m_monitor->Start(nullptr, 0, 0);
  return true;
}

void RasDialWrapper::HangUp()
{
  if (m_monitor && !m_entryName.IsEmpty()) {
    m_monitor->HangUp();
    m_entryName.Empty();
    if (m_monitor->Connection())
      m_monitor->RequestStop();
  }
  ReleaseMonitor(false);
  qelv_util::AutoCriticalSection guard(m_listenerLock);
  m_listeners.clear();
}

std::vector<RasEntryInfo> RasDialWrapper::EnumerateEntries() const
{
  std::vector<RasEntryInfo> list;
  DWORD bytes = 0, count = 0;
  ::RasEnumEntriesW(nullptr, nullptr, nullptr, &bytes, &count);
  if (count == 0)
    return list;
  std::vector<RASENTRYNAMEW> entries(count);
  entries[0].dwSize = sizeof(RASENTRYNAMEW);
  if (::RasEnumEntriesW(nullptr, nullptr, entries.data(), &bytes, &count) != 0)
    return list;
  for (DWORD i = 0; i < count && i < entries.size(); ++i) {
    RasEntryInfo info;
    info.name = entries[i].szEntryName;
    RASDIALPARAMSW params{};
    params.dwSize = sizeof params;
    CopyInto(params.szEntryName, RAS_MaxEntryName + 1, info.name);
    BOOL saved = FALSE;
    if (::RasGetEntryDialParamsW(nullptr, &params, &saved) == 0) {
      info.userName = params.szUserName;
      info.passwordSaved = saved != FALSE;
    }
    std::fill(std::begin(params.szPassword), std::end(params.szPassword), L'\0');
    list.push_back(info);
  }
  return list;
}

void RasDialWrapper::NotifyConnecting(const RasStateRecord&, const RasStateRecords&)
{
  ForEachListener([](IRasConnectionState* l) { l->OnRasConnecting(); });
}

void RasDialWrapper::NotifyConnected(const RasStateRecord&, const RasStateRecords&)
{
  ForEachListener([](IRasConnectionState* l) { l->OnRasConnected(); });
}

void RasDialWrapper::NotifyDisconnecting(const RasStateRecord&, const RasStateRecords&)
{
  ForEachListener([](IRasConnectionState* l) { l->OnRasDisconnecting(); });
}

void RasDialWrapper::NotifyDisconnected(const RasStateRecord&, const RasStateRecords&)
{
  ForEachListener([](IRasConnectionState* l) { l->OnRasDisconnected(); });
}

void RasDialWrapper::NotifyException(const RasStateRecord& record, const RasStateRecords& log)
{
  RasStateRecords records = log;
  records.push_back(record);
  ForEachListener([&](IRasConnectionState* l) { l->OnRasException(records); });
}

void RasDialWrapper::SetConnectionHandle(HRASCONN connection)
{
  qelv_util::AutoCriticalSection guard(HandleLock());
  m_connection = connection;
}
