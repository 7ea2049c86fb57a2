// The dial-up/VPN mix-in of a frame window: holds the dial wrapper, listens to it and turns
// each of its reports into a registered message posted to the frame, so that the frame
// handles every report on its own thread. It keeps a copy of the state records of the last
// error report for the error queries.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/RasDialWrapper.h"

#include <vector>

// The registered messages of the dial-up layer ("RasDialEvent" is the system's dial event).
extern const UINT WM_RASDIAL_CONNECTING;
extern const UINT WM_RASDIAL_CONNECTED;
extern const UINT WM_RASDIAL_DISCONNECTING;
extern const UINT WM_RASDIAL_DISCONNECTED;
extern const UINT WM_RASDIAL_EXCEPTION;
extern const UINT WM_RASDIAL_EVENT;

// The non-template part: error queries over a list of state records.
namespace ras_records {
// The newest non-zero error, or 0.
DWORD LastError(const RasStateRecords& records);
// The error texts, newest first, without a text whose error repeats the one just before it.
std::vector<CString> ErrorMessages(const RasStateRecords& records);
} // namespace ras_records

template <class T> class RasDialDecorator : public T, public IRasConnectionState {
public:
  explicit RasDialDecorator(DWORD pollMs = MonitorRasConnectionThread::kPollMs,
                            DWORD hangUpPauseMs = MonitorRasConnectionThread::kHangUpPauseMs)
      : m_rasWrapper(pollMs, hangUpPauseMs)
  {
  }

  bool DialRasConnection(const CString& entry, const CString& user, const CString& password)
  {
    {
      qelv_util::AutoCriticalSection guard(m_rasLock);
      m_rasRecords.clear();
    }
    m_rasSuppressed = false;
    return m_rasWrapper.Dial(entry, user, password, this, T::GetSafeHwnd());
  }

  void HangUpRasConnection(bool suppress)
  {
    m_rasSuppressed = suppress;
    m_rasWrapper.HangUp();
    qelv_util::AutoCriticalSection guard(m_rasLock);
    m_rasRecords.clear();
  }

  std::vector<RasEntryInfo> RasPhoneBookEntries() const { return m_rasWrapper.EnumerateEntries(); }

  DWORD LastRasError()
  {
    qelv_util::AutoCriticalSection guard(m_rasLock);
    return ras_records::LastError(m_rasRecords);
  }

  std::vector<CString> RasErrorMessages()
  {
    qelv_util::AutoCriticalSection guard(m_rasLock);
    return ras_records::ErrorMessages(m_rasRecords);
  }

  // A copy of the records of the last error report.
  RasStateRecords RasRecords()
  {
    qelv_util::AutoCriticalSection guard(m_rasLock);
    return m_rasRecords;
  }

  bool IsRasConnecting() const { return m_rasWrapper.Monitor() && m_rasWrapper.Monitor()->IsConnecting(); }
  bool IsRasConnected() const { return m_rasWrapper.Monitor() && m_rasWrapper.Monitor()->IsConnected(); }
  bool IsRasDisconnecting() const { return m_rasWrapper.Monitor() && m_rasWrapper.Monitor()->IsDisconnecting(); }
  bool IsRasDisconnected() const { return m_rasWrapper.Monitor() && m_rasWrapper.Monitor()->IsDisconnected(); }
  RasDialWrapper& RasWrapper() { return m_rasWrapper; }

  virtual LRESULT OnRasDialConnecting(WPARAM, LPARAM) { return -1; }
  virtual LRESULT OnRasDialConnected(WPARAM, LPARAM) { return -1; }
  virtual LRESULT OnRasDialDisconnecting(WPARAM, LPARAM) { return -1; }
  virtual LRESULT OnRasDialException(WPARAM, LPARAM) { return -1; }
  virtual LRESULT OnRasDialDisconnected(WPARAM, LPARAM) { return -1; }
  virtual LRESULT OnRasDialEvent(WPARAM wParam, LPARAM lParam)
  {
    const HRASCONN connection = m_rasWrapper.Connection();
    const auto monitor = m_rasWrapper.Monitor();
    // The system posts its first event from inside the dial call, before the monitor has
    // handed over the handle: such an event is queued again until the handle is known.
    if (monitor && !connection && !monitor->ThreadEnded()) {
      ::PostMessageW(T::m_hWnd, WM_RASDIAL_EVENT, wParam, lParam);
      return 0;
    }
    if (monitor && connection)
      RasStateLog::Append(connection, RasStateRecord(WM_RASDIALEVENT, static_cast<RASCONNSTATE>(wParam),
                                                     static_cast<DWORD>(lParam)));
    return 0;
  }

  void OnRasConnecting() override { Post(WM_RASDIAL_CONNECTING, 0, 0); }
  void OnRasConnected() override { Post(WM_RASDIAL_CONNECTED, 0, 0); }
  void OnRasDisconnecting() override { Post(WM_RASDIAL_DISCONNECTING, 0, 0); }
  void OnRasDisconnected() override { Post(WM_RASDIAL_DISCONNECTED, 0, 0); }
  void OnRasException(const RasStateRecords& records) override
  {
    WPARAM w = 0;
    LPARAM l = 0;
    {
      qelv_util::AutoCriticalSection guard(m_rasLock);
      m_rasRecords = records;
      if (!records.empty() && records.back().state == RASCS_Disconnected) {
        w = records.back().error & 0xFFFF;
        l = records.back().extendedError;
      }
    }
    Post(WM_RASDIAL_EXCEPTION, w, l);
  }

protected:
  DECLARE_MESSAGE_MAP()

private:
  void Post(UINT message, WPARAM w, LPARAM l)
  {
    const HWND window = T::m_hWnd;
    if (window && ::IsWindow(window) && !m_rasSuppressed)
      ::PostMessageW(window, message, w, l);
  }

  RasDialWrapper m_rasWrapper;
  qelv_util::CriticalSectionWrapper m_rasLock;
  RasStateRecords m_rasRecords;
  std::atomic<bool> m_rasSuppressed{false};
};

BEGIN_TEMPLATE_MESSAGE_MAP(RasDialDecorator, T, T)
ON_REGISTERED_MESSAGE(WM_RASDIAL_CONNECTING, &RasDialDecorator::OnRasDialConnecting)
ON_REGISTERED_MESSAGE(WM_RASDIAL_CONNECTED, &RasDialDecorator::OnRasDialConnected)
ON_REGISTERED_MESSAGE(WM_RASDIAL_DISCONNECTING, &RasDialDecorator::OnRasDialDisconnecting)
ON_REGISTERED_MESSAGE(WM_RASDIAL_DISCONNECTED, &RasDialDecorator::OnRasDialDisconnected)
ON_REGISTERED_MESSAGE(WM_RASDIAL_EXCEPTION, &RasDialDecorator::OnRasDialException)
ON_REGISTERED_MESSAGE(WM_RASDIAL_EVENT, &RasDialDecorator::OnRasDialEvent)
END_MESSAGE_MAP()
