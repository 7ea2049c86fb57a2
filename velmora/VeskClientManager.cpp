#include "velmora/VeskClientManager.h"

#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VpnConnectionDlg.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>

namespace {

UINT Register(const wchar_t* name)
{
  return ::RegisterWindowMessageW(name);
}

} // namespace

const UINT WM_VESK_SERVER_CONNECTED = Register(L"QelvVeskServerConnected");
const UINT WM_VESK_SERVER_DISCONNECTED = Register(L"QelvVeskServerDisconnected");
const UINT WM_VESK_SITE_AUTH_REQUIRED = Register(L"QelvVeskSiteAuthRequired");
const UINT WM_VESK_SITE_AUTH_RESPONSE = Register(L"QelvVeskSiteAuthResponse");
const UINT WM_VESK_CHAT_LOG_UPDATED = Register(L"QelvVeskChatLogUpdated");
const UINT WM_VESK_CLIENT_LIST_UPDATED = Register(L"QelvVeskClientListUpdated");
const UINT WM_VESK_TASK_LIST_UPDATED = Register(L"QelvVeskTaskListUpdated");
const UINT WM_VESK_ACTIVITY_LIST_UPDATED = Register(L"QelvVeskActivityListUpdated");
const UINT WM_VESK_DELAY_LIST_UPDATED = Register(L"QelvVeskDelayListUpdated");
const UINT WM_VESK_OPERATOR_LIST_UPDATED = Register(L"QelvVeskOperatorListUpdated");
const UINT WM_VESK_MACHINE_POSITION_UPDATED = Register(L"QelvVeskMachinePositionUpdated");
const UINT WM_VESK_MACHINE_CONFIGURATION_UPDATED = Register(L"QelvVeskMachineConfigUpdated");
const UINT WM_VESK_FILE_INBOX_UPDATED = Register(L"QelvVeskFileInboxUpdated");
const UINT WM_VESK_SEND_FILE_PROGRESS = Register(L"QelvVeskSendFileProgress");
const UINT WM_VESK_RECEIVE_FILE_PROGRESS = Register(L"QelvVeskReceiveFileProgress");
const UINT WM_VESK_FILE_TRANSFERS_LIST_UPDATED = Register(L"QelvVeskFileTransfersListUpdated");
const UINT WM_VESK_ASBUILT_NOTIFICATION = Register(L"QelvVeskAsBuiltNotification");
const UINT WM_VESK_IPPROXY_NOTIFICATION = Register(L"QelvVeskIpProxyNotification");
const UINT WM_VESK_GPS_CORRECTION = Register(L"QelvVeskGpsCorrection");
const UINT WM_VESK_CAMERA_LIST_UPDATED = Register(L"QelvVeskCameraListUpdated");
const UINT WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED = Register(L"QelvVeskMachineProjectSettingsUpdated");
const UINT WM_VESK_MATERIAL_LIST_UPDATED = Register(L"QelvVeskMaterialListUpdated");
const UINT WM_VESK_QUERY_PARAMETERS_UPDATED = Register(L"QelvVeskQueryParametersUpdated");
const UINT WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT = Register(L"ZavrConnectionUpdateFromProject");

namespace {

struct CommonControlsVersion {
  DWORD cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
};
using DllGetVersionFunction = HRESULT (*)(CommonControlsVersion*);

} // namespace

bool IsCommonControls6()
{
  static int major = -1;
  if (major < 0) {
    major = 0;
    if (HMODULE library = ::LoadLibraryW(velmora::ResourceString(IDS_COMMON_CONTROLS_LIBRARY))) {
      if (auto get = reinterpret_cast<DllGetVersionFunction>(::GetProcAddress(library, "DllGetVersion"))) {
        CommonControlsVersion version{};
        version.cbSize = sizeof version;
        if (SUCCEEDED(get(&version)))
          major = static_cast<int>(version.dwMajorVersion);
      }
      ::FreeLibrary(library);
    }
  }
  return major == 6;
}

CString ClientTypeText(uint32_t type)
{
  switch (type) {
  case 0:
    return L"Unknown";
  case 1:
    return L"Orvan";
  case 2:
    return L"Tarvello3D";
  default:
    return CString();
  }
}

bool IsTrackedClient(uint32_t type, const CString& subType)
{
  if (type == 2)
    return true;
  return type == 1 && subType != L"Velmora" && subType != L"Plenvar" && subType != L"iPhone";
}

VeskClientManagerBase::VeskClientManagerBase() : m_currentProject(m_chatPanes.end()) {}

VeskClientManagerBase::~VeskClientManagerBase() = default;

int& VeskClientManagerBase::SiteStatePaneCache()
{
  static int cache = 5;
  return cache;
}

int VeskClientManagerBase::AskUser(const CString& text, UINT type)
{
  return AfxMessageBox(text, type);
}

INT_PTR VeskClientManagerBase::RunVpnDialog(OpenVPNConnectionDlg& dialog)
{
  return dialog.DoModal();
}

// ----- Callbacks, interested windows, records ------------------------------------------------

void VeskClientManagerBase::RegisterCallback(UINT message, CallbackTarget* target)
{
  m_callbacks[message].push_back(target);
}

void VeskClientManagerBase::UnregisterCallback(UINT message, CallbackTarget* target)
{
  const auto it = m_callbacks.find(message);
  if (it == m_callbacks.end())
    return;
  const auto at = std::find(it->second.begin(), it->second.end(), target);
  if (at != it->second.end())
    it->second.erase(at);
}

void VeskClientManagerBase::NotifyCallbacks(UINT message, unsigned int value)
{
  const auto it = m_callbacks.find(message);
  if (it == m_callbacks.end())
    return;
  // A target may unregister itself while it is called: walk a copy.
  const std::vector<CallbackTarget*> targets = it->second;
  for (CallbackTarget* target : targets)
    target->Invoke(value);
}

void VeskClientManagerBase::AddInterestedWindow(CWnd* window)
{
  if (!window)
    return;
  const HWND handle = window->GetSafeHwnd();
  if (std::find(m_interestedWindows.begin(), m_interestedWindows.end(), handle) == m_interestedWindows.end())
    m_interestedWindows.push_back(handle);
}

void VeskClientManagerBase::RemoveInterestedWindow(CWnd* window)
{
  if (!window)
    return;
  std::erase(m_interestedWindows, window->GetSafeHwnd());
}

void VeskClientManagerBase::Broadcast(UINT message, WPARAM w, LPARAM l)
{
  const std::vector<HWND> windows = m_interestedWindows;
  for (HWND handle : windows)
    if (::IsWindow(handle) && CWnd::FromHandlePermanent(handle))
      ::SendMessageW(handle, message, w, l);
}

const VeskClientRecord* VeskClientManagerBase::FindClient(uint32_t clientId) const
{
  const auto it = m_clients.find(clientId);
  return it == m_clients.end() ? nullptr : &it->second;
}

bool VeskClientManagerBase::HasUnreadMessages(uint32_t clientId) const
{
  const auto it = m_unread.find(clientId);
  return it != m_unread.end() && it->second;
}

// ----- Site notifications --------------------------------------------------------------------

LRESULT VeskClientManagerBase::Relay(UINT message, WPARAM w, LPARAM l, unsigned int value, LRESULT result)
{
  Broadcast(message, w, l);
  NotifyCallbacks(message, value);
  return result;
}

LRESULT VeskClientManagerBase::OnNameListUpdated(UINT message, std::map<uint32_t, CString>& table)
{
  // The site client's lists are not available to the program yet: the table stays empty.
  table.clear();
  return Relay(message, 0, 0, 0);
}

LRESULT VeskClientManagerBase::OnServerConnected(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  m_connectTick = ::GetTickCount() - m_connectTick;
  Relay(WM_VESK_SERVER_CONNECTED, 0, 0, m_connectTick);
  TarvelloConnectionParams& active = ActiveRecord();
  CString text, shortText;
  text.Format(L"Connected to Tarvello3D server %s : %d", L"", active.serverPort[0]);
  shortText.Format(L"Connected to %s", L"");
  SetConnectionStatusText(text, shortText);
  m_applied.connectionState = 2;
  active.connectionState = 2;
  m_bMachineAlert = false;
  return 0;
}

LRESULT VeskClientManagerBase::OnServerDisconnected(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  if (m_applied.connectionState != 1)
    m_applied.Clear();
  m_clients.clear();
  m_operatorNames.clear();
  m_delayNames.clear();
  m_activityNames.clear();
  m_materialNames.clear();
  Relay(WM_VESK_SERVER_DISCONNECTED, 0, 0, 0);
  ActiveRecord().connectionState = 4;
  SetConnectionStatusText(L"Disconnected from Tarvello3D server", L"Disconnected");
  m_bMachineAlert = false;
  return 0;
}

LRESULT VeskClientManagerBase::OnSiteAuthRequired(WPARAM, LPARAM)
{
  // The site login dialog is not part of the program yet.
  return m_bSwitching ? -1 : 0;
}

LRESULT VeskClientManagerBase::OnSiteAuthResponse(WPARAM, LPARAM)
{
  return m_bSwitching ? -1 : 0;
}

LRESULT VeskClientManagerBase::OnChatLogUpdated(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  const DWORD now = ::GetTickCount();
  const DWORD since = m_chatLogTick ? now - m_chatLogTick : 0;
  m_chatLogTick = now;
  return Relay(WM_VESK_CHAT_LOG_UPDATED, 0, 0, since);
}

LRESULT VeskClientManagerBase::OnClientListUpdated(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  const DWORD now = ::GetTickCount();
  const DWORD since = m_clientListTick ? now - m_clientListTick : 0;
  m_clientListTick = now;
  return Relay(WM_VESK_CLIENT_LIST_UPDATED, 0, 0, since);
}

// ----- The site connection of the active project ---------------------------------------------

bool VeskClientManagerBase::OnProjectConnectionChanged()
{
  const CString key = ActiveProjectKey();
  if (key.IsEmpty())
    return false;
  auto entry = m_chatPanes.try_emplace(key).first;
  if (entry != m_currentProject) {
    if (m_currentProject != m_chatPanes.end())
      for (auto& [client, pane] : m_currentProject->second)
        if (pane && ::IsWindow(pane->GetSafeHwnd()))
          pane->ShowWindow(SW_HIDE);
    m_currentProject = entry;
  }
  const TarvelloConnectionParams& active = ActiveRecord();
  if (!active.vpnConnectionName.IsEmpty() && active.vpnConnectionName != GetRasEntryName()) {
    const auto entries = GetRasEntries();
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const RasEntryInfo& e) { return e.name == active.vpnConnectionName; });
    if (!known) {
      m_applied.vpnState = 0;
      CString first;
      first.Format(L"VPN Network Connection %s, not available on this computer",
                   static_cast<LPCWSTR>(active.vpnConnectionName));
      AskUser(first + L"\nTo use this connection you will need to add a new Network Connection\n"
                      L"This will required knowledge of the VPN server IP address and protocols along with a "
                      L"valid account on the server",
              MB_OK);
      return false;
    }
  }
  ApplyProjectConnection(false);
  return true;
}

void VeskClientManagerBase::ToggleConnection()
{
  const int state = m_applied.connectionState;
  if (state == 1 || state == 2 || state == 3) {
    // The disconnection itself is the site client's (not part of the program yet).
    AskUser(L"Tarvello3D is connected. Do you want to disconnect from this site?", MB_YESNO | MB_ICONQUESTION);
    return;
  }
  ApplyProjectConnection(false);
}

bool VeskClientManagerBase::ApplyProjectConnection(bool forget)
{
  SiteStatePaneCache() = 5;
  TarvelloConnectionParams& active = ActiveRecord();
  if (forget) {
    m_applied.Clear();
    active.UpdateValid();
  }
  const int state = m_applied.connectionState;
  if ((state == 1 || state == 2 || state == 3) && TarvelloConnectionParams::SameServerSettings(active, m_applied) &&
      active.vpnConnectionName == GetRasEntryName())
    return false;
  m_bConnectAfterVpn = false;
  m_bSwitching = true;
  m_applied = active;
  m_applied.connectionState = 1;
  SyncVpnWithProject();
  if (active.vpnState == 6) {
    active.connectionState = 0;
    m_applied.connectionState = 0;
    return false;
  }
  m_applied.vpnState = 1;
  active.connectionState = 1;
  return ConnectToProjectServer();
}

bool VeskClientManagerBase::ConnectToProjectServer()
{
  TarvelloConnectionParams& active = ActiveRecord();
  if (!active.valid) {
    active.connectionState = 0;
    m_applied.connectionState = 0;
    return false;
  }
  if (m_bConnectAfterVpn)
    return true;
  m_bSwitching = false;
  // The connect is the site client's, which is not part of the program yet: until it is, no
  // connect goes out, so the connection is not available (false) and its states stay as they are.
  return false;
}

void VeskClientManagerBase::DisconnectFromServer()
{
  m_applied.serverAddress[0] = L"0.0.0.0";
  m_applied.serverPort[0] = 0;
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
}

bool VeskClientManagerBase::ResetConnection()
{
  ActiveRecord().connectionState = 0;
  DisconnectFromServer();
  m_applied.connectionState = 0;
  return true;
}

bool VeskClientManagerBase::SyncVpnWithProject()
{
  TarvelloConnectionParams& active = ActiveRecord();
  const CString inUse = GetRasEntryName();
  if ((IsVpnConnected() || IsVpnConnecting()) && active.vpnConnectionName != inUse) {
    m_pendingVpnEntry = active.vpnConnectionName;
    m_bConnectAfterVpn = true;
    if (HangUpVpn(false))
      return true;
  } else if (!IsVpnConnected() && active.vpnConnectionName != inUse && !active.vpnConnectionName.IsEmpty() &&
             PromptVpnCredentials(active)) {
    // DialVpn marks the connect as waiting for the VPN once the dial has started; a dial that
    // cannot start leaves the mark unset.
    if (DialVpn(active))
      return true;
  }
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return false;
}

bool VeskClientManagerBase::PromptVpnCredentials(TarvelloConnectionParams& record)
{
  const CString& userMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME);
  const CString& passwordMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD);
  if (record.vpnUserName == userMarker || !record.vpnPassword.IsEmpty())
    return true;
  m_credentialText.Empty();
  OpenVPNConnectionDlg dialog(record, GetRasEntries(), m_credentialText, FrameWindow());
  if (RunVpnDialog(dialog) != IDOK) {
    record.vpnState = 6;
    return false;
  }
  const RasEntryInfo& entry = dialog.SelectedEntry();
  if (entry.name.IsEmpty() || entry.userName.IsEmpty())
    return false;
  record.vpnConnectionName = entry.name;
  if (dialog.UseEntryUserName()) {
    record.vpnUserName = userMarker;
    record.vpnPassword = entry.passwordSaved ? passwordMarker : dialog.Password();
  } else {
    record.vpnUserName = dialog.UserName();
    record.vpnPassword = dialog.Password();
    record.UpdateValid();
  }
  if (dialog.ApplyToProject())
    SaveVpnLoginToProject(record);
  return true;
}

bool VeskClientManagerBase::CloseVpnForDocument(const CString& projectKey)
{
  if (!IsCurrentTarvelloProject(projectKey))
    return false;
  HangUpVpn(true);
  m_applied = TarvelloConnectionParams();
  return true;
}

// ----- Dial-up reports -----------------------------------------------------------------------

bool VeskClientManagerBase::OnVpnConnecting()
{
  ActiveRecord().vpnState = 1;
  m_applied.vpnState = 1;
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return true;
}

bool VeskClientManagerBase::OnVpnConnected()
{
  NotifyCallbacks(WM_RASDIAL_CONNECTED, 0);
  ActiveRecord().vpnState = 2;
  if (m_bConnectAfterVpn && m_pendingVpnEntry.IsEmpty()) {
    m_bConnectAfterVpn = false;
    ConnectToProjectServer();
  }
  return true;
}

bool VeskClientManagerBase::OnVpnDisconnecting()
{
  return true;
}

bool VeskClientManagerBase::OnVpnDisconnected()
{
  TarvelloConnectionParams& active = ActiveRecord();
  if (!m_pendingVpnEntry.IsEmpty()) {
    if (!PromptVpnCredentials(active))
      return true;
    m_pendingVpnEntry.Empty();
    DialVpn(active);
    return true;
  }
  if (m_bConnectAfterVpn) {
    m_bConnectAfterVpn = false;
    ConnectToProjectServer();
  }
  return true;
}

bool VeskClientManagerBase::OnVpnException(int error, const std::vector<CString>& errors,
                                           const std::vector<CString>&)
{
  CString text = L"VPN connection error";
  if (!errors.empty())
    text += L"\n" + (error == 6 ? CString(L"The VPN connection has been broken.") : errors.front());
  TarvelloConnectionParams& active = ActiveRecord();
  active.vpnState = 0;
  active.connectionState = 0;
  m_applied.vpnState = 0;
  m_applied.connectionState = 0;
  const CString& userMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME);
  const CString& passwordMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD);
  if (error == 691) {
    if (!(active.vpnUserName == userMarker && active.vpnPassword == passwordMarker)) {
      if (AskUser(text + L"\nDo you want to re-enter user name and password?", MB_OKCANCEL) == IDOK) {
        active.vpnUserName.Empty();
        active.vpnPassword.Empty();
        if (PromptVpnCredentials(active) && DialVpn(active))
          return true;
      }
    } else {
      AskUser(text, MB_OK);
    }
  } else {
    AskUser(text, MB_OK);
  }
  HangUpVpn(true);
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return false;
}
