// The site-client manager of the main frame: the program's one receiver of the site client's
// window notifications. It keeps the program's own tables of the site (client records and the
// five id-to-name tables), re-sends every notification to the windows that asked for it and to
// the callbacks registered for its message, and makes the site connection and the VPN follow
// the active project (connect, disconnect, switch the VPN entry, ask for credentials, react to
// the dial-up reports).
//
// VeskClientManagerBase holds the state and the logic; VeskClientManager<T> adds it to a frame
// class T together with the dial-up mix-in and binds the messages.
//
// The site client is the machine-side site client (CSiteMachineClient::Instance): the manager
// connects and disconnects it, reads its lists into the tables and client records, and keeps a
// virtual machine for every machine client. Without an instance no call is made and a connect
// is not available; the states, tables, broadcasts, callbacks and the VPN chain work on their own.
#pragma once

#include "velmora/cameras/CameraProgram.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoPolyLine.h"
#include "vesk/data/VeskMachinePosition.h"
#include "wendlo/CallbackFunctor.h"
#include "platform/vnc/VncViewer.h"
#include "velmora/RasDialDecorator.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/site/VeskConnectionsDlgBar.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class OpenVPNConnectionDlg;
class ChatLogDlgBar;
class CVeskVncViewerDlg;
class CVirtualMachine;
namespace qelv_vesk {
class CVeskClient;
}
namespace Lorvik {
class CChatLog;
}

// The site client's notifications, registered by their names.
struct SiteMessages {
  UINT serverConnected, serverDisconnected, siteAuthRequired, siteAuthResponse, chatLogUpdated, clientListUpdated,
      taskListUpdated, activityListUpdated, delayListUpdated, operatorListUpdated, machinePositionUpdated,
      machineConfigurationUpdated, fileInboxUpdated, sendFileProgress, receiveFileProgress, fileTransfersListUpdated,
      asBuiltNotification, ipProxyNotification, gpsCorrection, cameraListUpdated, machineProjectSettingsUpdated,
      materialListUpdated, queryParametersUpdated;
  // The program's own: the active project's site connection may have changed.
  UINT connectionUpdateFromProject;
};
const SiteMessages& TheSiteMessages();
extern const UINT WM_VESK_SERVER_CONNECTED, WM_VESK_SERVER_DISCONNECTED, WM_VESK_SITE_AUTH_REQUIRED,
    WM_VESK_SITE_AUTH_RESPONSE, WM_VESK_CHAT_LOG_UPDATED, WM_VESK_CLIENT_LIST_UPDATED, WM_VESK_TASK_LIST_UPDATED,
    WM_VESK_ACTIVITY_LIST_UPDATED, WM_VESK_DELAY_LIST_UPDATED, WM_VESK_OPERATOR_LIST_UPDATED,
    WM_VESK_MACHINE_POSITION_UPDATED, WM_VESK_MACHINE_CONFIGURATION_UPDATED, WM_VESK_FILE_INBOX_UPDATED,
    WM_VESK_SEND_FILE_PROGRESS, WM_VESK_RECEIVE_FILE_PROGRESS, WM_VESK_FILE_TRANSFERS_LIST_UPDATED,
    WM_VESK_ASBUILT_NOTIFICATION, WM_VESK_IPPROXY_NOTIFICATION, WM_VESK_GPS_CORRECTION, WM_VESK_CAMERA_LIST_UPDATED,
    WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED, WM_VESK_MATERIAL_LIST_UPDATED, WM_VESK_QUERY_PARAMETERS_UPDATED,
    WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT;

// One site client as the manager knows it.
struct VeskClientRecord {
  uint32_t ClientId = 0;
  CString Name;
  uint32_t Address = 0;
  CString AddressText;
  uint32_t Type = 0;
  CString TypeText;
  CString SubType;
  uint32_t TaskId = 0, OperatorId = 0, DelayId = 0, ActivityId = 0, MaterialId = 0;
  CString TaskName, OperatorName, DelayName, ActivityName, MaterialName;
  bool Tracked = false;
  CString ProjectName, DesignSurface, Alignment, AsBuiltSurface;
  double DesignSurfaceOffset = 0.0;
  // Seconds since 1970 of the last client-list refresh that saw the client or of its last accepted
  // position; 0 in a new record (its first position is taken however old).
  int64_t Stamp = 0;
  // A machine client: the site client keeps a virtual machine for it (fetched again on each use).
  bool HasVirtualMachine = false;
  // The last accepted machine position, its grid coordinates, and whether one was accepted yet.
  qelv_vesk::VeskMachinePosition Position{};
  geo_nee GridPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  bool HasPosition = false;
  // The machine's avoidance polygon, renewed with every accepted position of a machine client.
  CGeoPolyLine Outline;
};

// A position older than this (milliseconds) is ignored unless it is the record's first.
constexpr int64_t kStalePositionMs = 900000;
// Status bit of a machine position that raises the machine alert; the alert's two sounds.
constexpr uint32_t kMachineAlertFlag = 0x2000;
constexpr int kMachineAlertSound = 8, kMachineAlertEndSound = 13;

// Whether the common-controls library (string 1613) reports major version 6; asked once, false
// when the library or its version call is missing.
bool IsCommonControls6();

// "Unknown", "Orvan", "Tarvello3D" for client types 0 to 2, else empty.
CString ClientTypeText(uint32_t type);
// A client drawn as a site object: a machine client (type 1 of no software sub-type) or type 2.
bool IsTrackedClient(uint32_t type, const CString& subType);

class VeskClientManagerBase {
public:
  VeskClientManagerBase();
  virtual ~VeskClientManagerBase();

  // ----- Offered to other parts ------------------------------------------------------------
  void RegisterCallback(UINT message, CallbackTarget* target);
  void UnregisterCallback(UINT message, CallbackTarget* target);
  void NotifyCallbacks(UINT message, unsigned int value);
  void AddInterestedWindow(CWnd* window);
  void RemoveInterestedWindow(CWnd* window);
  const VeskClientRecord* FindClient(uint32_t clientId) const;
  // Every client record by client id (valid until the next client-list refresh).
  const std::map<uint32_t, VeskClientRecord>& Clients() const { return m_clients; }
  bool HasUnreadMessages(uint32_t clientId) const;
  // The site connections pane (its window is made with the main frame).
  VeskConnectionsDlgBar& ConnectionsPane() { return m_connectionsPane; }
  // Clears the unread-chat mark of a client that has one (the messaging page shows its chat).
  void ClearUnreadMessages(uint32_t clientId);
  // The client's remote view: focuses the open one, or opens one to the client's port 5900,
  // through the site client's TCP proxy when it knows one (else it asks for one and goes
  // directly). False for a client without a record; true once a view is open.
  bool ShowClientVncViewer(uint32_t clientId);
  // Drops the client's open remote view (its view calls this as it goes); true when one was kept.
  bool RemoveVncViewer(uint32_t clientId);
  bool HasVncViewer(uint32_t clientId) const { return m_vncViewers.count(clientId) != 0; }
  // Sends the text to the client through the site client, copies the site's new messages into
  // the chat log and tells the chat-log callbacks (with the tick count).
  bool SendChatMessage(uint32_t clientId, const CString& text);
  // Hides the client's chat pane of the current project, when the manager keeps one.
  void HideChatPane(uint32_t clientId);
  // Shows every chat pane of the current project (as the site server connects).
  void ShowChatPanes();
  // The client's chat pane in the current project: the one kept is shown again (a pane whose
  // view has gone is made anew); else a new one is made on the frame with `title`. Null without
  // a project or a frame window. The manager owns its panes.
  CWnd* CreateChatPane(int clientId, const CString& title);
  // The client's chat pane kept for the current project (null when none).
  ChatLogDlgBar* ChatPane(uint32_t clientId) const;
  // The pane factory: a chat pane made on `frame` for `peerId`, its view registered with
  // `manager`; null (nothing left behind) when its window could not be made.
  static ChatLogDlgBar* CreateChatLogDlgBar(CFrameWnd* frame, const CString& title, uint32_t peerId,
                                            VeskClientManagerBase* manager);
  // The application's chat log (null without one).
  virtual Lorvik::CChatLog* ChatLog();
  bool MachineAlert() const { return m_bMachineAlert; }

  // ----- The site connection of the active project -----------------------------------------
  bool OnProjectConnectionChanged();
  void ToggleConnection();
  bool ApplyProjectConnection(bool forget);
  bool ConnectToProjectServer();
  void DisconnectFromServer();
  bool ResetConnection();
  bool SyncVpnWithProject();
  bool PromptVpnCredentials(TarvelloConnectionParams& record);
  bool CloseVpnForDocument(const CString& projectKey);

  // ----- Dial-up reports -------------------------------------------------------------------
  bool OnVpnConnecting();
  bool OnVpnConnected();
  bool OnVpnDisconnecting();
  bool OnVpnDisconnected();
  bool OnVpnException(int error, const std::vector<CString>& errors, const std::vector<CString>& details);

  // ----- Site notifications (handlers; -1 while switching) ---------------------------------
  LRESULT OnServerConnected(WPARAM, LPARAM);
  LRESULT OnServerDisconnected(WPARAM, LPARAM);
  LRESULT OnSiteAuthRequired(WPARAM, LPARAM);
  LRESULT OnSiteAuthResponse(WPARAM, LPARAM);
  LRESULT OnChatLogUpdated(WPARAM, LPARAM);
  LRESULT OnClientListUpdated(WPARAM, LPARAM);
  // Entries whose reaction is a broadcast and callbacks only: the message, what the windows
  // get (wParam, lParam), the value the callbacks get, and the handler's result.
  LRESULT Relay(UINT message, WPARAM w, LPARAM l, unsigned int value, LRESULT result = 0);
  // The name tables of the site lists.
  LRESULT OnNameListUpdated(UINT message, std::map<uint32_t, CString>& table);
  // A machine position of the client (lParam): its record and its virtual machine follow it, and
  // the machine alert is worked out again over every machine client.
  LRESULT OnMachinePositionUpdated(WPARAM, LPARAM clientId);
  // The client's (lParam) sub-type and virtual machine are taken again.
  LRESULT OnMachineConfigurationUpdated(WPARAM, LPARAM clientId);
  // The client's (lParam) project settings are copied into a machine client's record.
  LRESULT OnMachineProjectSettingsUpdated(WPARAM, LPARAM clientId);
  // A received file's progress is relayed (the callbacks get the per cent); a progress of 0 that
  // the site client reports for a file it refused or could not store tells the user the file
  // could not be received.
  LRESULT OnReceiveFileProgress(WPARAM percent, LPARAM transferId);

  // The manager's site state and the active project's VPN state, for the status panes.
  int SiteState() const { return m_applied.connectionState; }
  int ActiveVpnState() { return ActiveRecord().vpnState; }
  const TarvelloConnectionParams& Applied() const { return m_applied; }
  bool ConnectAfterVpn() const { return m_bConnectAfterVpn; }
  bool Switching() const { return m_bSwitching; }
  const CString& PendingVpnEntry() const { return m_pendingVpnEntry; }

  // The cached state of the site-status pane; 5 makes the next idle update read it again.
  static int& SiteStatePaneCache();

protected:
  // ----- Operations of the frame -----------------------------------------------------------
  virtual CWnd* FrameWindow() = 0;
  virtual void SetConnectionStatusText(const CString& text, const CString& shortText) = 0;
  virtual std::vector<RasEntryInfo> GetRasEntries() = 0;
  virtual bool DialVpn(TarvelloConnectionParams& record) = 0;
  virtual bool HangUpVpn(bool suppress) = 0;
  virtual CString GetRasEntryName() = 0;
  virtual bool IsVpnConnecting() = 0;
  virtual bool IsVpnConnected() = 0;
  virtual bool IsVpnDisconnecting() = 0;
  virtual bool IsVpnDisconnected() = 0;
  // The key of the active project's record (the active document's key).
  virtual CString ActiveProjectKey() = 0;
  // Questions and messages to the user: the message box's answer.
  virtual int AskUser(const CString& text, UINT type);
  // Runs the VPN question; the dialog's button id.
  virtual INT_PTR RunVpnDialog(OpenVPNConnectionDlg& dialog);
  // Runs the site login modally (it sends the password itself); the dialog's button id.
  virtual INT_PTR RunSiteLogin();
  // The frame has an active child window with an active document (positions are taken only then).
  virtual bool HasActiveDocument();
  // Milliseconds since 1970 (the clock of positions and stamps).
  virtual int64_t NowMs();
  // Plays one of the announcer's sounds.
  virtual void Announce(int sound);
  // The sound of a new message to this program.
  virtual void PlayMessageSound();
  // The site's messages newer than the newest copied so far go into the chat log's current
  // project; a message to this program marks its sender unread, with one sound per pass, and
  // its sender waits for its chat pane (OpenSendersChatPanes).
  void CopyNewSiteMessages();
  // Opens the chat pane of every client that sent this program a message since the last call
  // and has no pane in the current project.
  void OpenSendersChatPanes();
  // The title of a client's chat pane: its name as the manager or the chat log knows it.
  CString ChatPaneTitle(uint32_t clientId);
  // The chat log's current project learns each listed client with an address (name, address, id).
  void UpdateChatClients(const std::vector<qelv_vesk::CVeskClient*>& clients);

  TarvelloConnectionParams& ActiveRecord() { return FindTarvelloConnectionParams(ActiveProjectKey()); }
  // Sends the message to every interested window that still exists, in order.
  void Broadcast(UINT message, WPARAM w, LPARAM l);
  // Dials the record's entry with its user name and password (the shared part of DialVpn).
  template <class Dial> bool DialVpnWith(TarvelloConnectionParams& record, Dial&& dial);
  // The tables and records from the site client's lists.
  void RebuildNameTable(UINT message, std::map<uint32_t, CString>& table);
  void RefreshClientRecords();
  // The refresh over a list of clients read under the site's list lock: records made for new
  // clients (not `ownId`, address not 0), refreshed for known ones; a record whose client is not
  // in the list is deleted with its unread flag and its virtual machine.
  void TakeClientList(const std::vector<qelv_vesk::CVeskClient*>& clients, uint32_t ownId);
  // Applies the client's position to its record: the 15-minute filter (not for a record stamped
  // 0), the position and its grid coordinates, the virtual machine and its outline, the cached
  // names. False when the position was not taken.
  bool ApplyMachinePosition(VeskClientRecord& record, qelv_vesk::CVeskClient& client);
  // The machine's project, surfaces, alignment and offset from the client.
  static void CopyProjectSettings(VeskClientRecord& record, const qelv_vesk::CVeskClient& client);
  // Under the site's list lock, hands the record of a listed client with an address and that
  // client to `take`, then stamps the record now; nothing without either.
  template <class F> void WithListedClient(LPARAM clientId, F&& take);
  // The site login, unless one is open already; any answer but OK ends the connection.
  void AskSitePassword();
  // The machine alert from the clients' positions; the sound when it starts or ends.
  void UpdateMachineAlert(const std::vector<qelv_vesk::CVeskClient*>& clients);
  // The client's virtual machine from the site client (made or renewed from its host object);
  // null without one. Owned by the site client; fetched again on each use.
  virtual CVirtualMachine* VirtualMachineOf(qelv_vesk::CVeskClient& client);

  bool m_bConnectAfterVpn = false;
  bool m_bSwitching = false;
  bool m_bMachineAlert = false;
  bool m_bLoginShowing = false;
  TarvelloConnectionParams m_applied;
  std::vector<HWND> m_interestedWindows;
  std::map<uint32_t, VeskClientRecord> m_clients;
  std::map<uint32_t, CString> m_operatorNames, m_taskNames, m_delayNames, m_activityNames, m_materialNames;
  std::map<uint32_t, bool> m_unread;
  std::map<UINT, std::vector<CallbackTarget*>> m_callbacks;
  DWORD m_connectTick = 0, m_clientListTick = 0, m_chatLogTick = 0;
  int64_t m_lastMessageTime = 0;
  // Of the site's messages stamped m_lastMessageTime, how many were copied: messages stamped in
  // the same millisecond (an answer sent as a message arrives) are told apart by their order.
  std::size_t m_copiedAtLastTime = 0;
  // The chat panes by project key and client id (owned; deleted with the manager).
  std::map<CString, std::map<uint32_t, CWnd*>> m_chatPanes;
  std::map<CString, std::map<uint32_t, CWnd*>>::iterator m_currentProject;
  // Clients whose message to this program was copied and whose pane is still to be opened.
  std::vector<uint32_t> m_chatSenders;
  std::map<uint32_t, CVeskVncViewerDlg*> m_vncViewers;
  // The remote views' control settings (time-outs and poll period).
  platform::vnc::VncViewerSettings m_vncSettings;
  CString m_credentialText;
  CString m_pendingVpnEntry;
  VeskConnectionsDlgBar m_connectionsPane;
};

template <class Dial> bool VeskClientManagerBase::DialVpnWith(TarvelloConnectionParams& record, Dial&& dial)
{
  if (record.vpnState == 0) {
    CString question;
    question.Format(L"VPN connection %s is not currently available.\nDo you wish to attempt to reconnect?",
                    static_cast<LPCWSTR>(record.vpnConnectionName));
    if (AskUser(question, MB_OKCANCEL) == IDCANCEL) {
      ResetConnection();
      return false;
    }
  }
  if (!dial(record.vpnConnectionName, record.vpnUserName, record.vpnPassword))
    return false;
  m_bConnectAfterVpn = true;
  return true;
}

template <class T> class VeskClientManager : public RasDialDecorator<T>, public VeskClientManagerBase {
public:
  explicit VeskClientManager(DWORD pollMs = MonitorRasConnectionThread::kPollMs) : RasDialDecorator<T>(pollMs) {}

  LRESULT OnRasDialConnecting(WPARAM, LPARAM) override { return OnVpnConnecting() ? 0 : -1; }
  LRESULT OnRasDialConnected(WPARAM, LPARAM) override { return OnVpnConnected() ? 0 : -1; }
  LRESULT OnRasDialDisconnecting(WPARAM, LPARAM) override { return OnVpnDisconnecting() ? 0 : -1; }
  LRESULT OnRasDialDisconnected(WPARAM, LPARAM) override { return OnVpnDisconnected() ? 0 : -1; }
  LRESULT OnRasDialException(WPARAM wParam, LPARAM) override
  {
    const RasStateRecords records = this->RasRecords();
    std::vector<CString> details;
    for (const RasStateRecord& r : records)
      if (r.error != 0)
        details.push_back(r.stateName + L": " + r.errorText);
    const DWORD last = ras_records::LastError(records);
    return OnVpnException(static_cast<int>(records.empty() ? wParam : last), ras_records::ErrorMessages(records),
                          details)
               ? 0
               : -1;
  }

protected:
  CWnd* FrameWindow() override { return this; }
  std::vector<RasEntryInfo> GetRasEntries() override { return this->RasPhoneBookEntries(); }
  bool DialVpn(TarvelloConnectionParams& record) override
  {
    return DialVpnWith(record, [this](const CString& entry, const CString& user, const CString& password) {
      return this->DialRasConnection(entry, user, password);
    });
  }
  bool HangUpVpn(bool suppress) override
  {
    this->HangUpRasConnection(suppress);
    if (auto monitor = this->RasWrapper().Monitor())
      monitor->SetState(MonitorRasConnectionThread::disconnected);
    return true;
  }
  CString GetRasEntryName() override { return this->RasWrapper().EntryName(); }
  bool IsVpnConnecting() override { return this->IsRasConnecting(); }
  bool IsVpnConnected() override { return this->IsRasConnected(); }
  bool IsVpnDisconnecting() override { return this->IsRasDisconnecting(); }
  bool IsVpnDisconnected() override { return this->IsRasDisconnected(); }

  LRESULT OnConnectionUpdateFromProject(WPARAM, LPARAM)
  {
    OnProjectConnectionChanged();
    return 0;
  }
  void OnToggleConnection() { ToggleConnection(); }
  void OnConnectionsPaneCommand() {}
  LRESULT OnVeskServerConnected(WPARAM w, LPARAM l)
  {
    const LRESULT result = OnServerConnected(w, l);
    velmora::cameras::RefreshSiteCameras();
    return result;
  }
  LRESULT OnVeskServerDisconnected(WPARAM w, LPARAM l) { return OnServerDisconnected(w, l); }
  LRESULT OnVeskSiteAuthRequired(WPARAM w, LPARAM l) { return OnSiteAuthRequired(w, l); }
  LRESULT OnVeskSiteAuthResponse(WPARAM w, LPARAM l) { return OnSiteAuthResponse(w, l); }
  LRESULT OnVeskChatLogUpdated(WPARAM w, LPARAM l) { return OnChatLogUpdated(w, l); }
  LRESULT OnVeskClientListUpdated(WPARAM w, LPARAM l)
  {
    const LRESULT result = OnClientListUpdated(w, l);
    velmora::cameras::RefreshSiteCameras();
    return result;
  }
  LRESULT OnVeskTaskList(WPARAM, LPARAM) { return OnNameListUpdated(WM_VESK_TASK_LIST_UPDATED, m_taskNames); }
  LRESULT OnVeskActivityList(WPARAM, LPARAM)
  {
    return OnNameListUpdated(WM_VESK_ACTIVITY_LIST_UPDATED, m_activityNames);
  }
  LRESULT OnVeskDelayList(WPARAM, LPARAM) { return OnNameListUpdated(WM_VESK_DELAY_LIST_UPDATED, m_delayNames); }
  LRESULT OnVeskOperatorList(WPARAM, LPARAM)
  {
    return OnNameListUpdated(WM_VESK_OPERATOR_LIST_UPDATED, m_operatorNames);
  }
  LRESULT OnVeskMaterialList(WPARAM, LPARAM)
  {
    OnNameListUpdated(WM_VESK_MATERIAL_LIST_UPDATED, m_materialNames);
    return 1;
  }
  LRESULT OnVeskMachinePosition(WPARAM w, LPARAM l)
  {
    OnMachinePositionUpdated(w, l);
    return Relay(WM_VESK_MACHINE_POSITION_UPDATED, 0, l, static_cast<unsigned>(l));
  }
  LRESULT OnVeskMachineConfiguration(WPARAM w, LPARAM l)
  {
    OnMachineConfigurationUpdated(w, l);
    return Relay(WM_VESK_MACHINE_CONFIGURATION_UPDATED, 0, l, static_cast<unsigned>(l));
  }
  LRESULT OnVeskFileInbox(WPARAM, LPARAM l) { return Relay(WM_VESK_FILE_INBOX_UPDATED, 0, l, static_cast<unsigned>(l)); }
  LRESULT OnVeskSendProgress(WPARAM w, LPARAM)
  {
    return Relay(WM_VESK_SEND_FILE_PROGRESS, w, 0, static_cast<unsigned>(w));
  }
  LRESULT OnVeskReceiveProgress(WPARAM w, LPARAM l) { return OnReceiveFileProgress(w, l); }
  LRESULT OnVeskTransfers(WPARAM, LPARAM) { return Relay(WM_VESK_FILE_TRANSFERS_LIST_UPDATED, 0, 0, 0); }
  LRESULT OnVeskAsBuilt(WPARAM, LPARAM) { return Relay(WM_VESK_ASBUILT_NOTIFICATION, 0, 0, 0); }
  LRESULT OnVeskIpProxy(WPARAM, LPARAM) { return Relay(WM_VESK_IPPROXY_NOTIFICATION, 0, 0, 0); }
  LRESULT OnVeskGpsCorrection(WPARAM w, LPARAM) { return Relay(WM_VESK_GPS_CORRECTION, w, 0, static_cast<unsigned>(w), 1); }
  LRESULT OnVeskCameraList(WPARAM, LPARAM)
  {
    velmora::cameras::OnSiteCameraList();
    return Relay(WM_VESK_CAMERA_LIST_UPDATED, 0, 0, 0, 1);
  }
  LRESULT OnVeskMachineProjectSettings(WPARAM w, LPARAM l)
  {
    OnMachineProjectSettingsUpdated(w, l);
    return Relay(WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED, 0, l, static_cast<unsigned>(l));
  }
  LRESULT OnVeskQueryParameters(WPARAM w, LPARAM)
  {
    return Relay(WM_VESK_QUERY_PARAMETERS_UPDATED, w, 0, static_cast<unsigned>(w));
  }
  void OnUpdateToggleConnection(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(VeskClientManager, T, RasDialDecorator<T>)
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_CONNECTED, &VeskClientManager::OnVeskServerConnected)
ON_REGISTERED_MESSAGE(WM_VESK_SERVER_DISCONNECTED, &VeskClientManager::OnVeskServerDisconnected)
ON_REGISTERED_MESSAGE(WM_VESK_SITE_AUTH_REQUIRED, &VeskClientManager::OnVeskSiteAuthRequired)
ON_REGISTERED_MESSAGE(WM_VESK_SITE_AUTH_RESPONSE, &VeskClientManager::OnVeskSiteAuthResponse)
ON_REGISTERED_MESSAGE(WM_VESK_CHAT_LOG_UPDATED, &VeskClientManager::OnVeskChatLogUpdated)
ON_REGISTERED_MESSAGE(WM_VESK_CLIENT_LIST_UPDATED, &VeskClientManager::OnVeskClientListUpdated)
ON_REGISTERED_MESSAGE(WM_VESK_TASK_LIST_UPDATED, &VeskClientManager::OnVeskTaskList)
ON_REGISTERED_MESSAGE(WM_VESK_ACTIVITY_LIST_UPDATED, &VeskClientManager::OnVeskActivityList)
ON_REGISTERED_MESSAGE(WM_VESK_DELAY_LIST_UPDATED, &VeskClientManager::OnVeskDelayList)
ON_REGISTERED_MESSAGE(WM_VESK_OPERATOR_LIST_UPDATED, &VeskClientManager::OnVeskOperatorList)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_POSITION_UPDATED, &VeskClientManager::OnVeskMachinePosition)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_CONFIGURATION_UPDATED, &VeskClientManager::OnVeskMachineConfiguration)
ON_REGISTERED_MESSAGE(WM_VESK_FILE_INBOX_UPDATED, &VeskClientManager::OnVeskFileInbox)
ON_REGISTERED_MESSAGE(WM_VESK_SEND_FILE_PROGRESS, &VeskClientManager::OnVeskSendProgress)
ON_REGISTERED_MESSAGE(WM_VESK_RECEIVE_FILE_PROGRESS, &VeskClientManager::OnVeskReceiveProgress)
ON_REGISTERED_MESSAGE(WM_VESK_FILE_TRANSFERS_LIST_UPDATED, &VeskClientManager::OnVeskTransfers)
ON_REGISTERED_MESSAGE(WM_VESK_ASBUILT_NOTIFICATION, &VeskClientManager::OnVeskAsBuilt)
ON_REGISTERED_MESSAGE(WM_VESK_IPPROXY_NOTIFICATION, &VeskClientManager::OnVeskIpProxy)
ON_REGISTERED_MESSAGE(WM_VESK_GPS_CORRECTION, &VeskClientManager::OnVeskGpsCorrection)
ON_REGISTERED_MESSAGE(WM_VESK_CAMERA_LIST_UPDATED, &VeskClientManager::OnVeskCameraList)
ON_REGISTERED_MESSAGE(WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED, &VeskClientManager::OnVeskMachineProjectSettings)
ON_REGISTERED_MESSAGE(WM_VESK_MATERIAL_LIST_UPDATED, &VeskClientManager::OnVeskMaterialList)
ON_REGISTERED_MESSAGE(WM_VESK_QUERY_PARAMETERS_UPDATED, &VeskClientManager::OnVeskQueryParameters)
ON_REGISTERED_MESSAGE(WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, &VeskClientManager::OnConnectionUpdateFromProject)
ON_COMMAND(33140, &VeskClientManager::OnToggleConnection)
ON_COMMAND(33106, &VeskClientManager::OnConnectionsPaneCommand)
ON_UPDATE_COMMAND_UI(33140, &VeskClientManager::OnUpdateToggleConnection)
END_MESSAGE_MAP()
