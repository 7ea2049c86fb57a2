// Dialling and watching one dial-up/VPN connection.
//
// MonitorRasConnectionThread dials a phone-book entry (or adopts its connection when it is up
// already) and polls the connection every 200 ms, reporting connecting, connected,
// disconnecting, disconnected and errors to its client. RasDialWrapper owns the dial parameters
// and the monitor of the last dial and fans the monitor's reports out to its listeners. The
// dial parameters, password included, live only in memory.
#pragma once

#include "platform/ras/Ras.h"
#include "velmora/KernelWrappers.h"
#include "velmora/RasStateRecord.h"

#include <atomic>
#include <memory>
#include <vector>

struct RasEntryInfo {
  CString name;
  CString userName;
  bool passwordSaved = false;
};

class IRasConnectionClient {
public:
  virtual ~IRasConnectionClient() = default;
  virtual void NotifyConnecting(const RasStateRecord& record, const RasStateRecords& log) = 0;
  virtual void NotifyConnected(const RasStateRecord& record, const RasStateRecords& log) = 0;
  virtual void NotifyDisconnecting(const RasStateRecord& record, const RasStateRecords& log) = 0;
  virtual void NotifyDisconnected(const RasStateRecord& record, const RasStateRecords& log) = 0;
  virtual void NotifyException(const RasStateRecord& record, const RasStateRecords& log) = 0;
  virtual void SetConnectionHandle(HRASCONN connection) = 0;
};

class IRasConnectionState {
public:
  virtual ~IRasConnectionState() = default;
  virtual void OnRasConnecting() = 0;
  virtual void OnRasConnected() = 0;
  virtual void OnRasDisconnecting() = 0;
  virtual void OnRasDisconnected() = 0;
  virtual void OnRasException(const RasStateRecords& records) = 0;
};

class MonitorRasConnectionThread : public qelv_util::WaitKillStopThread {
public:
  enum MonitorState { connecting = 0, connected = 1, disconnecting = 2, disconnected = 3, idle = 4 };
  static constexpr DWORD kPollMs = 200;
  static constexpr DWORD kHangUpPauseMs = 100;

  // `params` null: an idle monitor without dial parameters or thread, standing disconnected.
  MonitorRasConnectionThread(IRasConnectionClient* client, const RASDIALPARAMSW* params, HWND notifyWindow,
                             DWORD pollMs = kPollMs, DWORD hangUpPauseMs = kHangUpPauseMs);

  bool OnThreadStart() override;
  int OnWaitResult(DWORD result) override;
  bool AddExtraWaitHandles(HANDLE* handles, unsigned firstIndex) override;

  bool HangUp();
  bool HangUpConnection(bool silent);
  bool IsConnecting() const { return State() == connecting; }
  bool IsConnected() const { return State() == connected; }
  bool IsDisconnecting() const { return State() == disconnecting; }
  bool IsDisconnected() const { return State() == disconnected; }
  void SetState(MonitorState state);
  MonitorState State() const;
  HRASCONN Connection() const { return m_connection; }
  // The thread has ended or never started.
  bool ThreadEnded();
  // Asks the thread to stop (without waiting).
  void RequestStop();

private:
  void RaiseConnecting();
  void RaiseConnected();
  void RaiseDisconnecting();
  void RaiseDisconnected(const RASCONNSTATUSW* status, DWORD error);
  // Sets `to` unless the state is `to` already or the connection's end has begun; true when it
  // changed.
  bool Enter(MonitorState to);
  // Hands the dial start's connection over to the other threads; false when a hang-up came
  // before it.
  bool PublishConnection(HRASCONN connection);
  // Ends the dial start's connection after a hang-up that came while it was being made.
  void EndAfterEarlyHangUp();
  static void DialCallback(HRASCONN connection, UINT message, RASCONNSTATE state, DWORD error,
                                    DWORD extendedError);

  IRasConnectionClient* m_client;
  std::atomic<HRASCONN> m_connection{nullptr};
  HRASCONN m_logConnection = nullptr; // the handle of the dial start, kept after a hang-up
  HWND m_notifyWindow;
  RASDIALPARAMSW m_params{};
  CString m_entryName;
  MonitorState m_state = idle;
  std::atomic<bool> m_dialled{false};
  // A hang-up has been asked for (read and set with the handle under the state lock).
  std::atomic<bool> m_hangUpRequested{false};
  DWORD m_lastRasState = RASCS_Disconnected;
  bool m_recordsSeen = false;
  DWORD m_hangUpPauseMs;
};

class RasDialWrapper : public IRasConnectionClient {
public:
  static constexpr DWORD kJoinCheckMs = 10;

  explicit RasDialWrapper(DWORD pollMs = MonitorRasConnectionThread::kPollMs,
                          DWORD hangUpPauseMs = MonitorRasConnectionThread::kHangUpPauseMs);
  ~RasDialWrapper() override;

  // True when a monitor was started, and for an empty entry name.
  bool Dial(const CString& entryName, const CString& userName, const CString& password,
            IRasConnectionState* listener, HWND notifyWindow);
  void HangUp();
  std::vector<RasEntryInfo> EnumerateEntries() const;

  const CString& EntryName() const { return m_entryName; }
  HRASCONN Connection() const;
  std::shared_ptr<MonitorRasConnectionThread> Monitor() const { return m_monitor; }

  void NotifyConnecting(const RasStateRecord& record, const RasStateRecords& log) override;
  void NotifyConnected(const RasStateRecord& record, const RasStateRecords& log) override;
  void NotifyDisconnecting(const RasStateRecord& record, const RasStateRecords& log) override;
  void NotifyDisconnected(const RasStateRecord& record, const RasStateRecords& log) override;
  void NotifyException(const RasStateRecord& record, const RasStateRecords& log) override;
  void SetConnectionHandle(HRASCONN connection) override;

private:
  template <class F> void ForEachListener(F&& call);
  // Hangs the monitor up (when asked), waits for its thread and releases it.
  void ReleaseMonitor(bool hangUp);

  HRASCONN m_connection = nullptr;
  CString m_entryName;
  std::vector<IRasConnectionState*> m_listeners;
  qelv_util::CriticalSectionWrapper m_listenerLock;
  std::shared_ptr<MonitorRasConnectionThread> m_monitor;
  RASDIALPARAMSW m_params{};
  DWORD m_pollMs;
  DWORD m_hangUpPauseMs;
};
